// The part routines of the hand-coded bosses: collision join and anchor-
// relative draw, the steering of the main object, and the generic
// destructible part with the recoil its destruction gives the anchor.
#include <algorithm>
#include <iterator>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/obj_11B06E.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Moves the anchor in HB, the shared point the boss's parts are drawn relative to, and runs the
// parts that can be shot off. Three steering helpers turn the main object's heading, ease its
// speed and carry the anchor along. A part sets itself up, then joins the collision lists and
// draws until its hit points run out; it then spawns smoke and a recoil object and goes to its
// wreck state. The recoil pushes the anchor away from the lost part, then brings it back. Steering
// and recoil both build on the anchor's current value, so their moves add up.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t RECOIL_PUSH = 0x11B1FA, RECOIL_RETURN = 0x11B23A;
constexpr uint16_t SMOKE_GROUP = ENEMY_GROUP_FIRST, SMOKE_GROUPS = GROUP_PAIR;

// Each part kind has its animation and the offset, from the part's corner,
// of the point its recoil pushes from and its smoke rises at.
struct part_kind_t {
    // Compared with the first long of the part's kept ROM data; a value that has no row makes
    // Obj_11B17C_Tick return -1.
    uint32_t kind;
    uint32_t anim;
    uint32_t debris;  // x in the high word, y in the low
};
constexpr part_kind_t PART_KINDS[] = {
    {0x12573E, 0x12580C, 0x00180010},
    {0x125756, 0x125846, 0x00180018},
    {0x12576E, 0x125874, 0x00080034},
    {0x125786, 0x1258AE, 0x0010001C},
};

constexpr uint32_t DESTROYED_PART_RANK = 76895;  // to ram_rank_aux
constexpr uint8_t PART_COLL_FLAGS = 0x14;        // preferred homing target, bomb only while triggered

// The two steering limits: a heading turns at most this far a call, and the
// speed eases up faster than it eases down.
constexpr int8_t TURN_STEP = 2;
// In 1/256 of a speed unit: a whole unit takes 8 calls going up, 16 going down.
constexpr int16_t SPEED_UP = 32, SPEED_DOWN = 16;

constexpr uint16_t RECOIL_PUSH_FRAMES = 16, RECOIL_RETURN_FRAMES = 64;
// Tied to RECOIL_RETURN_FRAMES: 64 steps of 1/64 give the whole push back, so the two change
// together.
constexpr uint32_t RECOIL_RETURN_SHIFT = 6;  // back by 1/64 of the push a frame

}  // namespace

// ---- steering -----------------------------------------------------------------------------------

void ObjHelper_11B288(native_ctx_t* c, uint32_t obj) {
    const int16_t dx = int16_t(rd16(c, obj + BOSS_STEER_TARGET_X) - uint16_t(HandBoss_AnchorX(c)));
    const int16_t dy = int16_t(rd16(c, obj + BOSS_STEER_TARGET_Y) - uint16_t(HandBoss_AnchorY(c)));
    const uint8_t target = uint8_t(Obj_AtanByte(c, dx, dy));
    const uint8_t heading = rd8(c, obj + OBJ_ANGLE);
    // The difference wraps at 256 and is read as signed, which picks the shorter way round:
    // heading 250 and target 4 give +10, cut to +2, so the new heading is 252. Exactly opposite
    // gives -128 and turns by -2.
    int8_t turn = int8_t(target - heading);
    if (turn > TURN_STEP) turn = TURN_STEP;
    if (turn < -TURN_STEP) turn = -TURN_STEP;
    wr8(c, obj + OBJ_ANGLE, uint8_t(heading + turn));
}

// BOSS_STEER_SPEED is an 8.8 word whose high byte is the whole speed, and only that byte is
// compared with the target. Both steps are below 256, so no whole value is skipped. From 0x0600
// toward 5 a single step to 0x05F0 already matches, and the fraction stays.
void ObjHelper_11B2CA(native_ctx_t* c, uint32_t obj) {
    const int8_t target = s8at(c, obj + BOSS_STEER_TARGET_SPEED);
    const int8_t whole = s8at(c, obj + BOSS_STEER_SPEED);
    uint16_t speed = rd16(c, obj + BOSS_STEER_SPEED);
    if (target != whole) {
        speed = uint16_t(target > whole ? speed + SPEED_UP : speed - SPEED_DOWN);
        wr16(c, obj + BOSS_STEER_SPEED, speed);
    }
    wr16(c, obj + OBJ_SPEED, uint16_t(int16_t(speed) >> 8));
}

// The object's own position is just a work area here: it is loaded from the anchor first, so
// pushes other objects gave the anchor since the last call are kept.
void ObjHelper_11B262(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE));
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
}

int Obj_11B262_Tick(native_ctx_t* c, uint32_t obj) {
    ObjHelper_11B262(c, obj);
    return 0;
}

int Obj_11B288_Tick(native_ctx_t* c, uint32_t obj) {
    ObjHelper_11B288(c, obj);
    return 0;
}

int Obj_11B2CA_Tick(native_ctx_t* c, uint32_t obj) {
    ObjHelper_11B2CA(c, obj);
    return 0;
}

// ---- destructible part ----------------------------------------------------------------------------

int Obj_11B14C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    Obj_11B2F6(c, obj);
    Obj_InitPosBox(c, obj, rec);
    // Fills the high word of the long that Obj_11B17C_Tick tests, so the hit points count in units
    // of 0x10000.
    wr16(c, obj + OBJ_HP, rd16(c, rec + PART_REC_HP));
    wr16(c, obj + BOSS_OBJ_SCORE, rd16(c, rec + PART_REC_SCORE));
    // From here on OBJ_PARAM points past the start-up fields, so later reads subtract
    // PART_REC_KEPT from their record offsets.
    wr32(c, obj + OBJ_PARAM, rec + PART_REC_KEPT);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | PART_COLL_FLAGS);
    Obj_SetState(c, obj, BOSS_PART_MAIN);
    return 0;
}

int Obj_11B17C_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t kept = rd32(c, obj + OBJ_PARAM);
    const uint32_t kind = rd32(c, kept);
    const part_kind_t* k = std::find_if(std::begin(PART_KINDS), std::end(PART_KINDS),
                                        [&](const part_kind_t& p) { return p.kind == kind; });
    // Tested before the animation advances, so an unknown kind is turned down with the part's
    // fields not yet changed here.
    if (k == std::end(PART_KINDS)) return -1;
    if (Obj_Animate(c, obj, k->anim) < 0) return -1;

    // Signed test: exactly 0 and anything below it both count as destroyed.
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) {
        Obj_11B06E(c, obj);
        if (Obj_11B09A(c, obj) < 0) return -1;
        Obj_SetState(c, obj, BOSS_PART_MAIN);
        return 0;
    }
    // Both objects get the same packed offset: 0x00180010 means 24 right and 16 down from the
    // part's corner. On this frame the part neither joins the lists nor draws itself.
    Obj_Spawn(c, obj, BOSS_RECOIL_STATE_START, ITEM_GROUP, 1, k->debris);
    Obj_Spawn(c, obj, BOSS_SMOKE_STATE_START, SMOKE_GROUP, SMOKE_GROUPS, k->debris);
    wr32(c, obj + OBJ_FRAME, rd32(c, kept + PART_REC_WRECK - PART_REC_KEPT));
    const uint32_t player = Obj_0CBDDE(c, obj);
    wr32(c, player + coll_rec::SCORE, rd32(c, player + coll_rec::SCORE) + rd16(c, obj + BOSS_OBJ_SCORE));
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + DESTROYED_PART_RANK);
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    Obj_SetState(c, obj, BOSS_PART_STATE_WRECK);
    return 0;
}

// Draws without calling Obj_11B06E, so this state does not put the part on the collision lists. It
// installs no next state and lasts until HandBoss_PartsEnd holds.
int Obj_11B12C_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    return Obj_11B09A(c, obj);
}

// ---- recoil ---------------------------------------------------------------------------------------

int Obj_11B1BE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t part = rd32(c, obj + OBJ_PARENT);
    const uint32_t offset = rd32(c, obj + OBJ_PARAM);
    const uint16_t px = uint16_t(rd16(c, part + OBJ_X) + (offset >> 16));
    // Adding the whole long is fine because the cast keeps the low 16 bits, which drops the x
    // half.
    const uint16_t py = uint16_t(rd16(c, part + OBJ_Y) + offset);
    // Anchor minus push point, so the angle leads from the lost part toward the anchor and the
    // push drives the boss away from it.
    const uint32_t away = Obj_AtanByte(c, int16_t(uint16_t(HandBoss_AnchorX(c)) - px),
                                       int16_t(uint16_t(HandBoss_AnchorY(c)) - py));
    wr16(c, obj + OBJ_ANGLE, uint16_t(away));
    wr32(c, obj + OBJ_X, 0);
    wr32(c, obj + OBJ_Y, 0);
    wr16(c, obj + OBJ_TIMER, RECOIL_PUSH_FRAMES);
    Obj_SetState(c, obj, RECOIL_PUSH);
    return 0;
}

// +20/+24 total what the push added to the anchor, for the return to take back.
int Obj_11B1FA_Tick(native_ctx_t* c, uint32_t obj) {
    // The timer doubles as the strength and is read before Timer_Expired counts it down: 16 on the
    // first frame, 1 on the last, 136 times the cosine and sine in total.
    const int32_t d = s16at(c, obj + OBJ_TIMER);
    const uint32_t angle = rd16(c, obj + OBJ_ANGLE);
    const uint32_t e = uint32_t(d * HandBoss_Cosine(c, angle)), f = uint32_t(d * HandBoss_Sine(c, angle));
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + e);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + f);
    HandBoss_MoveAnchor(c, e, f);
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        wr16(c, obj + OBJ_TIMER, RECOIL_RETURN_FRAMES);
        Obj_SetState(c, obj, RECOIL_RETURN);
    }
    return 0;
}

int Obj_11B23A_Tick(native_ctx_t* c, uint32_t obj) {
    // The totals stay unchanged during the return, so the step is the same for all 64 frames. The
    // shift rounds down: a total of 100 gives steps of 1 and returns 64, leaving the anchor off by
    // less than 64/65536 of a pixel.
    const int32_t x = int32_t(rd32(c, obj + OBJ_X)) >> RECOIL_RETURN_SHIFT;
    const int32_t y = int32_t(rd32(c, obj + OBJ_Y)) >> RECOIL_RETURN_SHIFT;
    HandBoss_MoveAnchor(c, uint32_t(-x), uint32_t(-y));
    if (Timer_Expired(c, obj + OBJ_TIMER)) Obj_Free(c, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(11B06E, Obj_11B06E)
TQ_WRAP_OBJ(11B09A, Obj_11B09A)
TQ_WRAP_OBJ(11B12C, Obj_11B12C_Tick)
TQ_WRAP_OBJ(11B14C, Obj_11B14C_Tick)
TQ_WRAP_OBJ(11B17C, Obj_11B17C_Tick)
TQ_WRAP_OBJ(11B1BE, Obj_11B1BE_Tick)
TQ_WRAP_OBJ(11B1FA, Obj_11B1FA_Tick)
TQ_WRAP_OBJ(11B23A, Obj_11B23A_Tick)
TQ_WRAP_OBJ(11B262, Obj_11B262_Tick)
TQ_WRAP_OBJ(11B288, Obj_11B288_Tick)
TQ_WRAP_OBJ(11B2CA, Obj_11B2CA_Tick)

namespace {

// The subroutine rows carry the address in seven digits.
#define SUBROUTINE_ROW(hex) tq_row(0x##hex, NATIVE_KIND_RTS, rts_native_obj_##hex, "Obj 0x0" #hex, TQ_MASKS_NONE)

// The join, the draw and the three steering helpers are entered as subroutines, the six object
// states through object rows. Each address here has its TQ_WRAP_OBJ line above.
constexpr native_entry_t ROWS[] = {
    SUBROUTINE_ROW(11B06E), SUBROUTINE_ROW(11B09A), TQ_ROW_OBJ(11B12C),     TQ_ROW_OBJ(11B14C),
    TQ_ROW_OBJ(11B17C),     TQ_ROW_OBJ(11B1BE),     TQ_ROW_OBJ(11B1FA),     TQ_ROW_OBJ(11B23A),
    SUBROUTINE_ROW(11B262), SUBROUTINE_ROW(11B288), SUBROUTINE_ROW(11B2CA),
};

#undef SUBROUTINE_ROW

}  // namespace

const tq_native_group_t tq_rows_obj_11B06E = {"obj_11B06E", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
