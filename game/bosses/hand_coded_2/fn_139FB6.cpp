// The core of the boss 0x1373FC, the part that finally kills it. It lies
// dormant, unseen and out of the collision lists until the hatch has gone
// and the phase has passed 10; then it sits at its offset from the anchor
// under four orbiting sprites and passes every hit on to the boss's hit
// points, an eighth of a kind-1 shot and a sixteenth of the kinds above,
// leaving a hit spark for each hit the spark throttle lets through.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_1387B2.h"
#include "game/bosses/hand_coded_2/fn_139FB6.h"
#include "game/bosses/hand_coded_2/hand_boss_2.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


// The ROM record is {s16 dx, s16 dy, s8 box left, top, right, bottom}; the
// core keeps the address behind it.
// The two orbit phases, stepped by 1 and by 2 a frame.
constexpr uint32_t ORBIT_A = 32, ORBIT_B = 33;
constexpr uint8_t BOMB_WHILE_TRIGGERED = 0x10;

// Dormant up to this phase: the hatch's destruction passes it.
constexpr int16_t LAST_DORMANT_PHASE = 10;
constexpr uint32_t KIND1_SHIFT = 3, OTHER_SHIFT = 4;

constexpr uint32_t ORBS = 4;
constexpr uint8_t ORB_SPACING_A = 51, ORB_SPACING_B = 32;
constexpr int16_t ORBIT_CENTRE_X = 24, ORBIT_CENTRE_Y = 20;

// A ship's or a bomb's hit puts its spark at random in the box, which has
// no point to draw in a box of no width or height.
bool spark_undefined(native_ctx_t* c, uint32_t core) {
    if (!HandBoss_SparkComing(c, core) || !HandBoss2_SparkAtRandom(c, core)) return false;
    return rd16(c, core + OBJ_BOX_BOTTOM) == rd16(c, core + OBJ_BOX_TOP) ||
           rd16(c, core + OBJ_BOX_RIGHT) == rd16(c, core + OBJ_BOX_LEFT);
}

}  // namespace

int Fn_139FB6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0];
    const uint32_t rec = rd32(c, core + OBJ_PARAM);
    Obj_11B2F6(c, core);
    wr32(c, core + OBJ_PARAM, Obj_InitPosBox(c, core, rec));
    wr8(c, core + OBJ_COLL_FLAGS, rd8(c, core + OBJ_COLL_FLAGS) | BOMB_WHILE_TRIGGERED);
    wr8(c, core + ORBIT_A, 0);
    wr8(c, core + ORBIT_B, 0);
    Obj_SetState(c, core, BOSS_CORE_STATE);
    return 0;
}

// The core has no end of its own: hits after the boss's hit points have
// run out stay in its +36, and the end check ends the fight.
int Fn_139FE4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0];
    const uint32_t parent = rd32(c, core + OBJ_PARENT);
    if (rd8(c, parent + B1373FC_DEATH_FLAG)) {
        Obj_Free(c, core);
        return 0;
    }
    if (s16at(c, B1373FC_PHASE) <= LAST_DORMANT_PHASE) return 0;
    wr16(c, core + OBJ_X, uint16_t(HandBoss_AnchorX(c) + s16at(c, core + BOSS_PART_X)));
    wr16(c, core + OBJ_Y, uint16_t(HandBoss_AnchorY(c) + s16at(c, core + BOSS_PART_Y)));
    if (spark_undefined(c, core)) return -1;
    HandBoss2_RelayDamageShifted(c, core, KIND1_SHIFT, OTHER_SHIFT);
    HandBoss_HitSpark(c, core, HandBoss2_SparkPoint);
    wr8(c, core + OBJ_HIT_BY, 0);
    Obj_11B06E_Regs(c, r, core);
    wr8(c, core + OBJ_COLOUR, rd8(c, parent + OBJ_COLOUR));

    wr32(c, core + OBJ_FRAME, BODY_PART_PINCER_JAW);
    uint8_t a = rd8(c, core + ORBIT_A), b = rd8(c, core + ORBIT_B);
    for (uint32_t i = 0; i < ORBS; i++, a = uint8_t(a + ORB_SPACING_A), b = uint8_t(b + ORB_SPACING_B)) {
        const uint16_t x = rd16(c, core + OBJ_X), y = rd16(c, core + OBJ_Y);
        add_word(c, core + OBJ_X, ((3 * int32_t(HandBoss_Sine(c, a))) >> 11) - ORBIT_CENTRE_X);
        add_word(c, core + OBJ_Y, (int32_t(HandBoss_Sine(c, b)) >> 12) - ORBIT_CENTRE_Y);
        if (Obj_DrawSprite_Regs(c, r, core) < 0) return -1;
        wr16(c, core + OBJ_X, x);
        wr16(c, core + OBJ_Y, y);
    }
    wr8(c, core + ORBIT_A, uint8_t(rd8(c, core + ORBIT_A) + 1));
    wr8(c, core + ORBIT_B, uint8_t(rd8(c, core + ORBIT_B) + 2));
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(139FB6)
TQ_WRAP_FN(139FE4)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(139FB6), TQ_ROW_FN(139FE4)};

}  // namespace

const tq_native_group_t tq_rows_fn_139FB6 = {"fn_139FB6", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
