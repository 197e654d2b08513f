// The stage-table multi-part enemy: the body's entry through the table of
// entries by stage, its set-up with the parts it spawns, the armour parts
// that pass their hits on halved, and the core with its own hit points,
// which, once destroyed, is knocked off the body.
#include <algorithm>
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_112BEE.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Control starts at the body and is then shared through its status byte. Obj_112BEE_Tick accepts
// the stage and Obj_113DA8 fills the body and spawns its parts, which find the body again through
// their parent field. Armour and core each run a start state once to load their record, then a
// tick that reads the body's status before doing anything else. Armour sends its damage to the
// body's hit points, while the core counts its own and reports its loss by setting MP_CORE_LOST. A
// tick that returns -1 does so before it sets the next state.
constexpr uint32_t SCORE = coll_rec::SCORE;

constexpr uint32_t GUNS = 7;

constexpr uint32_t DRAW_ANIMATED = 0x1140A6, DRAW_FIXED = 0x1140B4;  // the record's drawing routine

constexpr int16_t BODY_X = 160, BODY_Y = -40, BODY_SPEED = 4, BODY_ANGLE = 48;
// Hit points are 16.16 longs, with the whole points in the high word. The core therefore sets its
// points through the word at OBJ_HP but compares the full long.
constexpr uint32_t BODY_HP = 250u << 16;
constexpr uint16_t BODY_STEER_FRAMES = 900, BODY_FIRST_FIRE = 180;
constexpr int16_t BODY_TARGET_X = 160, BODY_TARGET_Y = 70;
constexpr uint32_t ONE = 0x10000;
constexpr int16_t CORE_HP_MIN = 20, CORE_HP_MAX = 200;
constexpr uint16_t CORE_COLOUR_COUNT = 32;
constexpr uint32_t CORE_POINTS = 10000;
constexpr int16_t CORE_DEATH_RAMP_FRAMES = 30;
constexpr uint16_t DEBRIS_KIND = 3;
constexpr uint8_t BOMB_IMMUNE = 0x20;
constexpr int16_t KNOCKED_OFF_SPEED = 5, KNOCKED_OFF_ANGLE = 192;

// The body starts unhit, taking damage, in its frame's own colours.
constexpr uint32_t BODY_CLEARED_BYTES[] = {OBJ_COLL_FLAGS, OBJ_HIT_BY, OBJ_COLOUR, OBJ_BASE_COLOUR};

uint32_t spawn_part(native_ctx_t* c, uint32_t body, uint32_t state, uint32_t arg) {
    return Obj_Spawn(c, body, state, PART_GROUP_FIRST, PART_GROUP_COUNT, arg);
}

void spawn_debris(native_ctx_t* c, uint32_t part) {
    spawn_part(c, part, OBJ_STATE_FRAGMENT, Obj_13E4D0(c, part, DEBRIS_KIND));
}

// The core keeps its record cursor on the colours long.
uint32_t core_record(native_ctx_t* c, uint32_t core) { return rd32(c, core + PART_RECORD) - CORE_COLOURS; }

// One tick of a core that still has hit points. The frame is animated before the core is placed,
// because Obj_113400_FollowParent reads the frame's width when the body is captured.
int core_alive(native_ctx_t* c, uint32_t core) {
    Coll_AddEnemyHazard(c, core);
    if (Obj_Animate(c, core, ROM_CORE_ANIM) < 0) return -1;
    Obj_113400_FollowParent(c, core);
    Obj_BlinkColour(c, core);
    if (Obj_DrawSprite(c, core) < 0) return -1;
    Obj_SetState(c, core, STAGE_MP_STATE_CORE_TICK);
    return 0;
}

// Knocked off: 10000 points, the core's colours ramp toward its death
// colours (skipped when no ramp slot is free) and the body stops steering.
// A ramp longer than a slot holds declines, before the sound.
int core_destroyed(native_ctx_t* c, uint32_t core, uint32_t body) {
    const uint32_t scorer = Obj_0CBDDE(c, core);
    wr32(c, scorer + SCORE, rd32(c, scorer + SCORE) + CORE_POINTS);
    spawn_part(c, core, OBJ_STATE_SCORE_POPUP, CORE_POINTS);
    const uint32_t rec = core_record(c, core);
    if (Pal_QueueRamp(c, rd32(c, rec + CORE_COLOURS), ROM_CORE_DEATH_COLOURS, rd16(c, rec + CORE_PALETTE),
                      CORE_DEATH_RAMP_FRAMES, rd16(c, rec + CORE_RAMP_COUNT)) == PAL_RAMP_DECLINED)
        return -1;
    // The body learns of the loss only through this bit, so it is set after the ramp call has been
    // accepted.
    Mp_Set(c, body, MP_CORE_LOST);
    Sound_PlayHooked(c, SOUND_SMALL_BURST);
    spawn_debris(c, core);
    wr8(c, core + OBJ_HIT_BY, 0);
    wr8(c, core + OBJ_COLL_FLAGS, rd8(c, core + OBJ_COLL_FLAGS) | BOMB_IMMUNE);
    // From here the core deals no damage, and the blink colour that core_alive may have left is
    // replaced by the base colour.
    wr32(c, core + OBJ_ATTACK, 0);
    wr8(c, core + OBJ_COLOUR, rd8(c, core + OBJ_BASE_COLOUR));
    wr16(c, core + OBJ_SPEED, uint16_t(KNOCKED_OFF_SPEED));
    wr16(c, core + OBJ_ANGLE, uint16_t(KNOCKED_OFF_ANGLE));
    Obj_SetState(c, core, MP_STATE_CORE_KNOCKED_OFF);
    return 0;
}

}  // namespace

// Looks up the entry routine by stage, four bytes each, so stage 3 reads STAGE_MP_ENTRIES + 12.
// When the entry is not the set-up routine it returns -1 with nothing written.
int Obj_112BEE_Tick(native_ctx_t* c, uint32_t obj) {
    const int32_t stage = s16at(c, RAM_STAGE);
    if (rd32(c, STAGE_MP_ENTRIES + uint32_t(4 * stage)) != STAGE_MP_STATE_SET_UP) return -1;
    Obj_113DA8(c, obj);
    return 0;
}

// Sets up the body in one go: position and hit points, then the parts, then attack, timers and
// target. It ends by switching the body to BODY_STATE_STAGE_TABLE, so it runs once per body.
void Obj_113DA8(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + MP_STATUS, 0);
    wr8(c, obj + MP_FIRE, 0);
    wr16(c, obj + OBJ_X, uint16_t(BODY_X));
    wr16(c, obj + OBJ_Y, uint16_t(BODY_Y));
    wr16(c, obj + OBJ_SPEED, uint16_t(BODY_SPEED));
    wr32(c, obj + OBJ_HP, BODY_HP);
    wr16(c, obj + MP_STEER_LEFT, BODY_STEER_FRAMES);
    // The body frees its fade object when it leaves; a failed spawn leaves
    // 0xFFFFFFFF there, which frees nothing.
    wr32(c, obj + OBJ_PARENT, spawn_part(c, obj, FADE_STATE_START_A, STAGE_MP_FADE_RECORD));
    spawn_part(c, obj, STAGE_MP_STATE_CORE_START, STAGE_MP_CORE_RECORD);
    spawn_part(c, obj, STAGE_MP_STATE_ARMOUR_START, STAGE_MP_ARMOUR_FRONT);
    // Each gun gets its index, 0 to 6, as its argument instead of a record address.
    for (uint32_t i = 0; i < GUNS; i++) spawn_part(c, obj, STAGE_MP_STATE_GUN_START, i);
    spawn_part(c, obj, STAGE_MP_STATE_ARMOUR_START, STAGE_MP_ARMOUR_BACK);
    spawn_part(c, obj, MP_STATE_SMOKE, 0);
    // Armour copies the body's attack, collision flags and base colour in its start state, so a
    // change to these values reaches the armour too.
    wr32(c, obj + OBJ_ATTACK, ONE);
    for (const uint32_t b : BODY_CLEARED_BYTES) wr8(c, obj + b, 0);
    wr16(c, obj + OBJ_ANGLE, uint16_t(BODY_ANGLE));
    wr16(c, obj + OBJ_TIMER, BODY_FIRST_FIRE);
    // The random part is 0 to 127, so the target x lies between 160 and 287. A draw of 0x1234
    // masks to 52 and gives 212.
    wr16(c, obj + MP_TARGET_X, uint16_t((Mp_Random(c) & 127) + BODY_TARGET_X));
    wr16(c, obj + MP_TARGET_Y, uint16_t(BODY_TARGET_Y));
    Obj_SetState(c, obj, BODY_STATE_STAGE_TABLE);
}

// ---- armour parts ------------------------------------------------------------------

int Obj_112C1A_Tick(native_ctx_t* c, uint32_t part) {
    // The loader clears the collision flags, so the values copied from the body have to be written
    // after it.
    Obj_1133AE_LoadPart(c, part);
    const uint32_t body = Mp_Body(c, part);
    wr8(c, part + OBJ_COLL_FLAGS, rd8(c, body + OBJ_COLL_FLAGS));
    wr8(c, part + OBJ_BASE_COLOUR, rd8(c, body + OBJ_BASE_COLOUR));
    wr32(c, part + OBJ_ATTACK, rd32(c, body + OBJ_ATTACK));
    Obj_SetState(c, part, STAGE_MP_STATE_ARMOUR_TICK);
    return 0;
}

// Frees the part once the body is gone. While the body is being captured the part is neither drawn
// nor able to pass hits on, and just keeps its state.
int Obj_112C3C_Tick(native_ctx_t* c, uint32_t part) {
    const uint32_t body = Mp_Body(c, part);
    const uint8_t status = Mp_Status(c, body);
    if (status & MP_GONE) {
        Obj_Free(c, part);
        return 0;
    }
    if (!(status & MP_CAPTURING)) {
        const uint32_t drawing = rd32(c, rd32(c, part + PART_RECORD));
        // Checked before anything is written, so a record with another drawing routine leaves the
        // part and the body untouched.
        if (drawing != DRAW_ANIMATED && drawing != DRAW_FIXED) return -1;
        if (!(status & (MP_CORE_TOUCHED | MP_CAPTURED | MP_DYING))) {
            Mp_PassHit(c, part, body);
            // The test on the body's hit points keeps a second armour part from paying the kill
            // again after the first has brought them to zero. A part whose record leaves the long
            // at OBJ_BOX_LEFT zero relays no damage.
            if (rd32(c, part + OBJ_BOX_LEFT) != 0 && int32_t(rd32(c, body + OBJ_HP)) > 0) Mp_RelayArmour(c, part, body);
        }
        // Cleared after Mp_PassHit has read it, otherwise the same hit would be passed to the body
        // again next tick.
        wr8(c, part + OBJ_HIT_BY, 0);
        if (drawing == DRAW_ANIMATED) {
            if (Obj_Animate(c, part, STAGE_MP_ARMOUR_ANIM) < 0) return -1;
        } else {
            wr32(c, part + OBJ_FRAME, STAGE_MP_ARMOUR_FRAME);
        }
        Obj_113400_FollowParent(c, part);
        wr8(c, part + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
        if (Obj_DrawSprite(c, part) < 0) return -1;
    }
    Obj_SetState(c, part, STAGE_MP_STATE_ARMOUR_TICK);
    return 0;
}

// ---- the core ----------------------------------------------------------------------

int Obj_112D1A_Tick(native_ctx_t* c, uint32_t core) {
    Obj_1133AE_LoadPart(c, core);
    wr32(c, core + OBJ_ATTACK, ONE);
    wr8(c, core + OBJ_BASE_COLOUR, 0);
    // The loader has moved the cursor past the placement bytes. This steps it back to the base the
    // CORE_ offsets count from; it is then parked on the colours, where core_record expects it.
    const uint32_t rec = rd32(c, core + PART_RECORD) - PART_REC_KIND;
    wr16(c, core + OBJ_HP, rd16(c, rec + CORE_HP));
    wr32(c, core + PART_RECORD, rec + CORE_COLOURS);
    Pal_QueueUpload(c, rd32(c, rec + CORE_COLOURS), rd16(c, rec + CORE_PALETTE), CORE_COLOUR_COUNT);
    // Twice the rank is added and the sum held within 20 to 200: a record value of 50 at rank 10
    // gives 70, and one of 5 at rank 0 gives 20.
    const int16_t hp = int16_t(rd16(c, core + OBJ_HP) + 2 * rd16(c, RAM_RANK_WORD));
    wr16(c, core + OBJ_HP, uint16_t(std::clamp(hp, CORE_HP_MIN, CORE_HP_MAX)));
    // Starts equal to the hit points, so the first tick sees no damage.
    wr32(c, core + PART_HP_SEEN, rd32(c, core + OBJ_HP));
    Obj_SetState(c, core, STAGE_MP_STATE_CORE_TICK);
    return 0;
}

// Dying is tested before gone, so a body with both bits set still gets the core's sound and
// debris. Otherwise the damage since the last tick is settled first, and the result decides
// between core_alive and core_destroyed.
int Obj_112D88_Tick(native_ctx_t* c, uint32_t core) {
    const uint32_t body = Mp_Body(c, core);
    if (Mp_Has(c, body, MP_DYING)) {
        Sound_PlayHooked(c, SOUND_DESTROYED);
        spawn_debris(c, core);
        Obj_SetState(c, core, MP_STATE_CORE_FREE);
        return 0;
    }
    if (Mp_Has(c, body, MP_GONE)) {
        Obj_SetState(c, core, MP_STATE_CORE_FREE);
        return 0;
    }
    // Only the hitters that hurt armour whole hurt the core whole.
    int32_t hp = int32_t(rd32(c, core + OBJ_HP));
    const int32_t seen = int32_t(rd32(c, core + PART_HP_SEEN));
    if (hp != seen && !Mp_HitsWhole(c, rd32(c, core + OBJ_HIT_PARTNER))) {
        // Gives back half of what was lost since the last tick. From 100 down to 93 it becomes
        // 96.5, the half kept in the low word; from 10 down to -4 it becomes 3, so the core
        // survives.
        hp = int32_t(uint32_t(hp) + uint32_t(int32_t(uint32_t(seen) - uint32_t(hp)) >> 1));
        wr32(c, core + OBJ_HP, uint32_t(hp));
    }
    wr32(c, core + PART_HP_SEEN, uint32_t(hp));
    if (hp > 0) return core_alive(c, core);
    return core_destroyed(c, core, body);
}

int Obj_1131A0_Tick(native_ctx_t* c, uint32_t core) {
    Obj_Free(c, core);
    return 0;
}

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_OBJ(112BEE, Obj_112BEE_Tick)
TQ_WRAP_OBJ(112C1A, Obj_112C1A_Tick)
TQ_WRAP_OBJ(112C3C, Obj_112C3C_Tick)
TQ_WRAP_OBJ(112D1A, Obj_112D1A_Tick)
TQ_WRAP_OBJ(112D88, Obj_112D88_Tick)
TQ_WRAP_FN(112EC0)
TQ_WRAP_FN(112F42)
TQ_WRAP_FN(112FF6)
TQ_WRAP_OBJ(1131A0, Obj_1131A0_Tick)
TQ_WRAP_FN(1131EA)
TQ_WRAP_FN(11320A)
TQ_WRAP_FN(113300)
TQ_WRAP_OBJ(1134B2, Obj_1134B2_Tick)
TQ_WRAP_OBJ(1134BA, Obj_1134BA_Tick)
TQ_WRAP_OBJ(1134E6, Obj_1134E6_Tick)
TQ_WRAP_OBJ(113644, Obj_113644_Tick)

namespace {

// Each row pairs with a TQ_WRAP_ line above for the same address, so a new routine needs both.
// Obj_113DA8 has no row and is reached here through Obj_112BEE_Tick.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(112BEE), TQ_ROW_OBJ(112C1A), TQ_ROW_OBJ(112C3C), TQ_ROW_OBJ(112D1A),
    TQ_ROW_OBJ(112D88), TQ_ROW_FN(112EC0),  TQ_ROW_FN(112F42),  TQ_ROW_FN(112FF6),
    TQ_ROW_OBJ(1131A0), TQ_ROW_FN(1131EA),  TQ_ROW_FN(11320A),  TQ_ROW_FN(113300),
    TQ_ROW_OBJ(1134B2), TQ_ROW_OBJ(1134BA), TQ_ROW_OBJ(1134E6), TQ_ROW_OBJ(113644),
};

}  // namespace

const tq_native_group_t tq_rows_obj_112BEE = {"obj_112BEE", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
