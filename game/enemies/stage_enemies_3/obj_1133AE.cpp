// What every multi-part enemy shares: the part record loader, the placement
// of a part on its body, the two damage relays and the small steps around
// the body's status byte.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "native/vqmem_shim.h"

namespace {

// Holds the helpers that parts use to reach their body. A part loads its record once, then each
// tick places itself from the body's position and hands over its hits. Part and segment hit points
// start at or return to zero and work as a damage tally, added to the body's and emptied. A body
// brought to zero or below pays the credited scorer and gets MP_ARMOUR_KILL.
constexpr uint32_t KIND = coll_rec::KIND, SCORE = coll_rec::SCORE;

// What a part clears before it loads its record.
constexpr uint32_t CLEARED_WORDS[] = {OBJ_FLIP, OBJ_ZOOM, OBJ_COLL_FLAGS, OBJ_ANIM_LIST, OBJ_ANIM_TIMER};

// The player the kill is credited to gets the points.
void pay_kill(native_ctx_t* c, uint32_t scorer, uint32_t body) {
    add_long(c, scorer + SCORE, MP_KILL_POINTS);
    Mp_Set(c, body, MP_ARMOUR_KILL);
}

}  // namespace

uint32_t Mp_Body(native_ctx_t* c, uint32_t part) { return rd32(c, part + OBJ_PARENT); }
uint8_t Mp_Status(native_ctx_t* c, uint32_t body) { return uint8_t(rd8(c, body + MP_STATUS)); }
bool Mp_Has(native_ctx_t* c, uint32_t body, uint8_t bits) { return (Mp_Status(c, body) & bits) != 0; }
void Mp_Set(native_ctx_t* c, uint32_t body, uint8_t bits) { wr8(c, body + MP_STATUS, Mp_Status(c, body) | bits); }

uint16_t Mp_Random(native_ctx_t* c) { return uint16_t(Rng_Next(c)); }

// PART_RECORD must point at the record's start. Six signed bytes are widened to words, so 0xF8
// becomes -8, and the cursor then moves past them; a second call would read the wrong bytes.
void Obj_1133AE_LoadPart(native_ctx_t* c, uint32_t part) {
    wr32(c, part + OBJ_HP, 0);
    for (const uint32_t w : CLEARED_WORDS) wr16(c, part + w, 0);
    const uint32_t rec = rd32(c, part + PART_RECORD);
    constexpr uint32_t to[6] = {PART_DX, PART_DY, OBJ_BOX_LEFT, OBJ_BOX_TOP, OBJ_BOX_RIGHT, OBJ_BOX_BOTTOM};
    for (uint32_t i = 0; i < 6; i++) wr16(c, part + to[i], uint16_t(s8at(c, rec + i)));
    wr32(c, part + PART_RECORD, rec + 6);
}

void Obj_113400_FollowParent(native_ctx_t* c, uint32_t part) {
    const uint32_t body = Mp_Body(c, part);
    const int16_t bx = s16at(c, body + OBJ_X);
    const int16_t dx = s16at(c, part + PART_DX);
    if (Mp_Has(c, body, MP_CAPTURED)) {
        wr8(c, part + OBJ_FLIP, 1);
        const uint16_t cells = rd16(c, rd32(c, part + OBJ_FRAME) + 2);
        // Mirrors the part about the body's x, with the frame width counted in 16-pixel cells. For
        // a body at 200, dx 10 and 3 cells, the part covers 142 to 190 instead of 210 to 258.
        wr16(c, part + OBJ_X, uint16_t(bx - dx - 16 * cells));
    } else {
        wr16(c, part + OBJ_X, uint16_t(bx + dx));
    }
    wr16(c, part + OBJ_Y, uint16_t(rd16(c, body + OBJ_Y) + rd16(c, part + PART_DY)));
}

void Mp_PassHit(native_ctx_t* c, uint32_t part, uint32_t body) {
    wr8(c, body + OBJ_HIT_BY, rd8(c, body + OBJ_HIT_BY) | rd8(c, part + OBJ_HIT_BY));
    wr8(c, part + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
}

bool Mp_HitsWhole(native_ctx_t* c, uint32_t hitter) {
    const uint8_t kind = uint8_t(rd8(c, hitter + KIND));
    return kind == 0 || kind == 4 || kind == 5;
}

// The tally is negative after a hit: -6 points from a hitter that is not whole takes 3 off the
// body. The caller must stop relaying once the body is at zero, or the kill is paid again.
void Mp_RelayArmour(native_ctx_t* c, uint32_t part, uint32_t body) {
    int32_t damage = int32_t(rd32(c, part + OBJ_HP));
    wr32(c, part + OBJ_HP, 0);
    if (!Mp_HitsWhole(c, rd32(c, part + OBJ_HIT_PARTNER))) damage >>= 1;
    const int32_t hp = int32_t(rd32(c, body + OBJ_HP) + uint32_t(damage));
    wr32(c, body + OBJ_HP, uint32_t(hp));
    if (hp <= 0)
        pay_kill(c, Obj_0CBDDE(c, part), body);
    else
        Coll_AddEnemyHazard(c, part);
}

// Unlike armour, a segment passes its damage on unhalved, credits the kill from the body's own hit
// data and registers no hazard.
void Mp_RelaySegment(native_ctx_t* c, uint32_t segment, uint32_t body) {
    wr8(c, body + OBJ_HIT_BY, rd8(c, body + OBJ_HIT_BY) | rd8(c, segment + OBJ_HIT_BY));
    const uint32_t damage = rd32(c, segment + OBJ_HP);
    wr32(c, segment + OBJ_HP, 0);
    const int32_t hp = int32_t(rd32(c, body + OBJ_HP) + damage);
    wr32(c, body + OBJ_HP, uint32_t(hp));
    if (hp <= 0) pay_kill(c, Obj_0CBDDE(c, body), body);
}
