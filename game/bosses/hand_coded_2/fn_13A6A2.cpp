// The spinning fragments the vent of the boss 0x1373FC throws out. Their
// start (0x13A7C4) runs as 68k code; the frame here moves them under a steady pull to
// the left, spins their frame ever slower, lets the player shoot them and
// lets the bomb's vortex take them.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13A6A2.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


// Fragment fields: +58 the spin angle (0-0x7FF, its high byte the frame),
// +62 the spin rate, +68/+72 the 16.16 velocity.
constexpr uint32_t SPIN = 58, SPIN_RATE = 62, VEL_X = 68, VEL_Y = 72;
constexpr uint16_t SPIN_MASK = 0x7FF;
constexpr int16_t SPIN_SLOWING = 16, SPIN_MIN = 64;
constexpr uint32_t PULL_LEFT = 0x2000;
constexpr int16_t LEFT_EDGE = -31;

constexpr uint32_t DEBRIS_KIND = 0x10100002;

// Debris and sound; the record goes on the next frame.
int burst(native_ctx_t* c, native_regs_t* r, uint32_t f) {
    r->d[0] = Obj_Spawn(c, f, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_KIND);
    Sound_PlayHooked(c, SOUND_DESTROYED);
    Obj_SetState(c, f, FRAGMENT_BURST);
    return 0;
}

int fly(native_ctx_t* c, native_regs_t* r) {
    const uint32_t f = r->a[0];
    if (HandBoss_Shutdown(c)) return burst(c, r, f);
    if (int32_t(rd32(c, f + OBJ_HP)) <= 0) {
        const uint32_t scorer = Obj_0CBDDE(c, f);
        wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + rd16(c, f + BOSS_OBJ_SCORE));
        return burst(c, r, f);
    }
    const uint16_t spin = rd16(c, f + SPIN);
    wr32(c, f + OBJ_FRAME, rd32(c, FRAGMENT_ROM_FRAMES + 4 * (spin >> 8)));
    const int16_t rate = s16at(c, f + SPIN_RATE);
    wr16(c, f + SPIN, uint16_t(spin + rate) & SPIN_MASK);
    const int16_t slower = int16_t(rate - SPIN_SLOWING);
    wr16(c, f + SPIN_RATE, uint16_t(slower < SPIN_MIN ? SPIN_MIN : slower));
    if (Obj_InVortex(c, f)) {
        wr8(c, f + OBJ_COLOUR, rd8(c, f + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, rd16(c, f + BOSS_OBJ_SCORE));
        return Obj_ExplodeTick(c, f) < 0 ? -1 : 0;
    }
    add_long(c, f + OBJ_X, rd32(c, f + VEL_X));
    add_long(c, f + OBJ_Y, rd32(c, f + VEL_Y));
    add_long(c, f + VEL_X, 0u - PULL_LEFT);
    Obj_11C32C(c, f);
    if (Obj_DrawSprite_Regs(c, r, f) < 0) return -1;
    Coll_AddEnemyHazard_Regs(c, r, f);
    if (s16at(c, f + OBJ_X) < LEFT_EDGE)
        Obj_Free(c, f);
    else
        Obj_SetState(c, f, FRAGMENT_FLYING);
    return 0;
}

}  // namespace

int Fn_13A6A2(native_ctx_t* c, native_regs_t* r) { return fly(c, r); }
int Fn_13A748(native_ctx_t* c, native_regs_t* r) { return fly(c, r); }

int Fn_13A796(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13A6A2)
TQ_WRAP_FN(13A748)
TQ_WRAP_FN(13A796)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13A6A2), TQ_ROW_FN(13A748), TQ_ROW_FN(13A796)};

}  // namespace

const tq_native_group_t tq_rows_fn_13A6A2 = {"fn_13A6A2", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
