// The chain boss's orb stream: an emitter placed off the body releases eight
// orbs along one line, four frames apart, the last being itself. An orb flies
// straight, hurts the player, and bounces off section B of the arm chain,
// mirrored about the direction of the link it meets.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/fn_12B934.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The emitter takes its place from its parent and its offsets and heading from its parameter,
// spawns a first orb and then waits, spawning more as its timer runs out. Each spawned orb begins
// in a start state that copies position, box and heading from the emitter, so the emitter must
// keep these unchanged until it turns into an orb itself. Both routes meet in orb_defaults, which
// enters the flight state. Flight then handles the hazard, the bounce, the move, the draw and the
// removal outside the play area, in that order.
constexpr uint32_t EMITTER_WAIT = 0x12B9B2, ORB_START = 0x12B9C2;

// Emitter: +34 the releases left, +6 the frames to the next one.
constexpr uint32_t RELEASES = 34;
// Setup spawns one orb, counts 7 down to 2 spawn six more, and at 1 the emitter becomes the
// eighth.
constexpr uint16_t RELEASE_FRAMES = 4, RELEASES_AFTER_FIRST = 7;
constexpr int16_t BOX_NEAR = 3, BOX_FAR = 12;
constexpr int16_t CENTRE = 8;

// Orb: byte +6 the bounce cool-down.
constexpr uint32_t COOL_DOWN = OBJ_TIMER;
constexpr uint8_t COOL_DOWN_FRAMES = 8;
// Hit points and attack are longs with the whole number in the high word.
constexpr int32_t ORB_HP = 100 << 16, ONE = 0x10000;
constexpr int16_t ORB_SPEED = 14;

constexpr uint32_t ORB_FRAMES = 0x12BAEC;  // 16 frame records by direction

void release(native_ctx_t* c, native_regs_t* r, uint32_t emitter) {
    r->d[0] = Obj_Spawn(c, emitter, ORB_START, SHOT_GROUP_FIRST, GROUP_PAIR, rd32(c, emitter + OBJ_PARAM));
    wr16(c, emitter + OBJ_TIMER, RELEASE_FRAMES);
}

// Sets only what both kinds of orb share. Position, box and heading must already be in place, and
// the cool-down reuses the first byte of the emitter's timer, so it has to be cleared here.
void orb_defaults(native_ctx_t* c, uint32_t orb) {
    wr16(c, orb + OBJ_ZOOM, 0);
    wr16(c, orb + OBJ_FLIP, 0);
    wr32(c, orb + OBJ_HP, ORB_HP);
    wr32(c, orb + OBJ_ATTACK, ONE);
    wr16(c, orb + OBJ_SPEED, uint16_t(ORB_SPEED));
    wr16(c, orb + OBJ_COLL_FLAGS, 0);
    wr8(c, orb + COOL_DOWN, 0);
    Obj_SetState(c, orb, ORB_STREAM_FLIGHT);
}

// Edges in the same coordinates as the object's position, not relative to it.
struct box_t {
    int16_t left, right, top, bottom;
};
box_t box_of(native_ctx_t* c, uint32_t obj) {
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    return {int16_t(x + s16at(c, obj + OBJ_BOX_LEFT)), int16_t(x + s16at(c, obj + OBJ_BOX_RIGHT)),
            int16_t(y + s16at(c, obj + OBJ_BOX_TOP)), int16_t(y + s16at(c, obj + OBJ_BOX_BOTTOM))};
}

// The first element of section B, in chain order, whose box overlaps the
// orb's; 0 for none; -1 when the walk reaches its cap.
int64_t link_hit(native_ctx_t* c, uint32_t orb) {
    const box_t o = box_of(c, orb);
    uint32_t e = rd32(c, ARM_SECTION_B);
    // The walk ends at a link of 0 or one with its top bit set. The 64-bit result keeps -1 apart
    // from any 32-bit address.
    for (uint32_t n = 0; int32_t(e) > 0; n++) {
        if (n == ARM_WALK_CAP) return -1;
        const box_t l = box_of(c, e);
        // The comparisons are strict, so boxes that only share an edge do not meet: a right edge
        // of 20 against a left edge of 20 is no hit.
        if (o.left < l.right && l.left < o.right && o.top < l.bottom && l.top < o.bottom) return e;
        e = rd32(c, e + ARM_ELEM_NEXT);
    }
    return 0;
}

// Sixteen frames of 8 units cover half a turn, and opposite headings share one: 72 and 200 both
// give frame 9. The flip, chosen by quadrant, tells them apart.
uint32_t frame_for(native_ctx_t* c, uint32_t a) { return rd32(c, ORB_FRAMES + 4 * ((a >> 3) & 15)); }

}  // namespace

// ---- emitter --------------------------------------------------------------------------------------

int Fn_12B934(native_ctx_t* c, native_regs_t* r) {
    const uint32_t emitter = r->a[0];
    const uint32_t parent = rd32(c, emitter + OBJ_PARENT);
    wr32(c, emitter + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, emitter + OBJ_Y, rd32(c, parent + OBJ_Y));
    // The parameter's first two bytes are signed offsets from the parent and the third is the
    // heading.
    add_word(c, emitter + OBJ_X, s8at(c, emitter + OBJ_PARAM));
    add_word(c, emitter + OBJ_Y, s8at(c, emitter + OBJ_PARAM + 1));
    // The heading lands in the low byte of the angle word, unlike a link's, which sits in the high
    // byte.
    wr16(c, emitter + OBJ_ANGLE, rd8(c, emitter + OBJ_PARAM + 2));
    wr16(c, emitter + OBJ_BOX_LEFT, uint16_t(BOX_NEAR));
    wr16(c, emitter + OBJ_BOX_RIGHT, uint16_t(BOX_FAR));
    wr16(c, emitter + OBJ_BOX_TOP, uint16_t(BOX_NEAR));
    wr16(c, emitter + OBJ_BOX_BOTTOM, uint16_t(BOX_FAR));
    add_word(c, emitter + OBJ_X, -CENTRE);
    add_word(c, emitter + OBJ_Y, -CENTRE);
    wr16(c, emitter + RELEASES, RELEASES_AFTER_FIRST);
    release(c, r, emitter);
    Obj_SetState(c, emitter, EMITTER_WAIT);
    return 0;
}

int Fn_12B9B2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t emitter = r->a[0];
    const int16_t t = s16at(c, emitter + OBJ_TIMER);
    wr16(c, emitter + OBJ_TIMER, uint16_t(t - 1));
    // The old value is tested, so a timer of 4 is read as 4, 3, 2 and 1, and the release comes on
    // the fourth call.
    if (t >= 2) return 0;
    const int16_t left = s16at(c, emitter + RELEASES);
    wr16(c, emitter + RELEASES, uint16_t(left - 1));
    if (left >= 2) {
        release(c, r, emitter);
        return 0;
    }
    // The emitter already has the position, box and heading of an orb, so it skips the start state
    // and goes straight into flight.
    orb_defaults(c, emitter);
    return 0;
}

// ---- orb ------------------------------------------------------------------------------------------

int Fn_12B9C2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t orb = r->a[0];
    const uint32_t parent = rd32(c, orb + OBJ_PARENT);
    wr32(c, orb + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, orb + OBJ_Y, rd32(c, parent + OBJ_Y));
    wr32(c, orb + OBJ_BOX_LEFT, rd32(c, parent + OBJ_BOX_LEFT));
    wr32(c, orb + OBJ_BOX_TOP, rd32(c, parent + OBJ_BOX_TOP));
    wr16(c, orb + OBJ_ANGLE, rd16(c, parent + OBJ_ANGLE));
    orb_defaults(c, orb);
    return 0;
}

// The bounce sound goes out only once the frame to be drawn is known to fit,
// so that nothing can decline after it.
int Fn_12BA12(native_ctx_t* c, native_regs_t* r) {
    const uint32_t orb = r->a[0];
    if (int32_t(rd32(c, orb + OBJ_HP)) <= 0) {
        Obj_Free(c, orb);
        return 0;
    }
    Coll_AddHazard(c, orb);
    bool bounced = false;
    const uint8_t cool = rd8(c, orb + COOL_DOWN);
    // No links are tested while the cool-down runs. An orb still overlapping the link it has just
    // met would otherwise be turned again on the next frame.
    if (cool) {
        wr8(c, orb + COOL_DOWN, uint8_t(cool - 1));
    } else {
        const int64_t hit = link_hit(c, orb);
        if (hit < 0) return -1;
        if (hit) {
            wr8(c, orb + COOL_DOWN, COOL_DOWN_FRAMES);
            const uint8_t d = rd8(c, orb + OBJ_ANGLE + 1);
            // Mirrors the heading as twice the link's minus the orb's, modulo 256. A link at 80
            // turns an orb from 32 to 128; a link at 10 turns one from 50 to 226.
            wr8(c, orb + OBJ_ANGLE + 1, uint8_t(2 * rd8(c, uint32_t(hit) + OBJ_ANGLE) - d));
            bounced = true;
        }
    }
    const uint16_t dir = rd16(c, orb + OBJ_ANGLE);
    // Adding 4 rounds to the nearest 8-unit frame, and 252 to 255 wrap to frame 0. Only the
    // picture is rounded; the move uses the exact heading.
    const uint32_t a = (dir + 4u) & 0xFF;
    if (bounced) {
        if (!Sprite_FrameFits(c, frame_for(c, a))) return -1;
        Sound_PlayHooked(c, SOUND_DEFLECT);
    }
    ArmChain_Move(c, r, orb, dir);
    wr32(c, orb + OBJ_FRAME, frame_for(c, a));
    wr8(c, orb + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + (a >> 6)));
    if (Obj_InVortex(c, orb)) {
        if (Obj_ExplodeTick(c, orb) < 0) return -1;
        // The tick may have changed the orb's state, so it is drawn only if it is still in the
        // vortex state.
        if (rd32(c, orb + OBJ_HANDLER) == COLL_STATE_VORTEX) Obj_DrawSpriteResults(c, r, orb);
        return 0;
    }
    if (Obj_DrawSprite_Regs(c, r, orb) < 0) return -1;
    const int16_t x = s16at(c, orb + OBJ_X), y = s16at(c, orb + OBJ_Y);
    // The limits themselves count as inside. The test follows the draw, so an orb that has just
    // left is drawn once more before it is freed.
    const bool inside = x >= s16at(c, ROM_PLAY_X_MIN) && x <= s16at(c, ROM_PLAY_X_MAX) &&
                        y >= s16at(c, ROM_PLAY_Y_MIN) && y <= s16at(c, ROM_PLAY_Y_MAX);
    if (!inside) Obj_Free(c, orb);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12B934)
TQ_WRAP_FN(12B9B2)
TQ_WRAP_FN(12B9C2)
TQ_WRAP_FN(12BA12)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(12B934), TQ_ROW_FN(12B9B2), TQ_ROW_FN(12B9C2), TQ_ROW_FN(12BA12)};

}  // namespace

const tq_native_group_t tq_rows_fn_12B934 = {"fn_12B934", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
