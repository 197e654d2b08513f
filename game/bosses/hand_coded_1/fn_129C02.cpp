// The chain boss's movement script from 0x129C02 on: one table row a state,
// run by the hand-coded bosses' chain engine. The states before it (from
// 0x1292A8) hand over at 0x129C02 and take the middle phase back at 0x1297B2.
#include "game/bosses/hand_coded_1/fn_129C02.h"

#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/hand_chain.h"
#include "game/bosses/hand_coded_1/move_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

using namespace hand_chain;

// Plays the last part of the boss's movement script: the end of the middle phase and the final
// pattern. Each entry function finds its row by address and hands it to the chain engine, which
// steers the shared anchor and, when the timer ends, applies the row's changes. Row 0x129D20 holds
// the single gate: at 500 points or more it returns to the middle phase in fn_1292A8.cpp, below
// that it goes to 0x129D80. From there on no row tests the hit points, and 0x12A1FA leads back to
// 0x129DC0.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// The state that follows 0x129768 in the other table. Row 0x129D20 sets the same target, speed,
// mode and 40 frames as that entry row, so the loop closes without running it again.
constexpr uint32_t MIDDLE_LOOP = 0x1297B2;
// Bits the script holds for a time need a row at both ends: 0x129DC0 raises 0x04 of cmd1 with a
// timer of 1 and 0x129E0C drops it. Bit 0x08 of cmd1 has no clearing row, because the body's
// controller lowers it when it fires.
constexpr uint32_t C0 = HB.cmd0, C1 = HB.cmd1;

// The three steering helpers' work, done in place: turn, ease the speed,
// move the anchor. The move leaves its x step in D1.
bool steer(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    ObjHelper_11B288(c, obj);
    ObjHelper_11B2CA(c, obj);
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    // The copy absorbs the move's register changes, so the caller's D0, D2 and A3 stay as they
    // were. The steer in fn_1292A8.cpp passes the caller's registers themselves and lets them
    // change.
    native_regs_t move = *r;
    move.d[0] = rd8(c, obj + OBJ_ANGLE);
    FnAuto_MoveByAngle(c, &move);
    r->d[1] = move.d[1];
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
    return true;
}

// Ends a wait on a timer of 1 or 0, so timer(1) lasts one frame. The twelve rows from 0x129EDE to
// 0x12A0D8 set waits of 16, 16 and 120 in four groups of 152 frames, 608 in all. One pass of the
// final loop adds up to 1949 frames.
constexpr auto below_2 = HandChain_TimerWasAtMostOne;
// Below the mark, the final pattern's entry instead of the rest of the row.
constexpr auto gate = MoveBoss_FinalGate;

// clang-format off
constexpr hand_chain_state_t CHAIN[] = {
    // the end of the middle phase: slow to a stop and fire the one-shot weapons
    {0x129C02, steer, below_2, {}, nullptr, {set(C1, 0x20), timer(90)},                                                                         0x129C30},
    {0x129C30, steer, below_2, {}, nullptr, {set(C1, 0x08), speed(0), timer(180)},                                                              0x129C62},
    {0x129C62, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(20)},                                                                         0x129C90},
    {0x129C90, steer, below_2, {}, nullptr, {set(C1, 0x10), set(C1, 0x80), timer(20)},                                                          0x129CC4},
    {0x129CC4, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(20)},                                                                         0x129CF2},
    {0x129CF2, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(80)},                                                                         0x129D20},
    {0x129D20, steer, below_2, {}, gate,    {point(210, 120), speed(3), mode(3), timer(40)},                                                    MIDDLE_LOOP},
    // the final pattern
    {0x129D80, steer, below_2, {}, nullptr, {point(220, 120), speed(2), mode(1), timer(80)},                                                    0x129DC0},
    {0x129DC0, steer, below_2, {}, nullptr, {only_if(sound(SOUND_RELEASE), C1, 0x02), set(C1, 0x04), timer(1)},                                            0x129E0C},
    {0x129E0C, steer, below_2, {}, nullptr, {clear(C1, 0x04), speed(0), timer(180)},                                                            0x129E3E},
    {0x129E3E, steer, below_2, {}, nullptr, {timer(60)},                                                                                        0x129E66},
    {0x129E66, steer, below_2, {}, nullptr, {point(220, 140), speed(4), mode(6), timer(60)},                                                    0x129EA6},
    {0x129EA6, steer, below_2, {}, nullptr, {set(C0, 0x20), set(C0, 0x10), speed(0), timer(400)},                                               0x129EDE},
    {0x129EDE, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x129F0C},
    {0x129F0C, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x129F3A},
    {0x129F3A, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(120)},                                                                        0x129F68},
    {0x129F68, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x129F96},
    {0x129F96, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x129FC4},
    {0x129FC4, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(120)},                                                                        0x129FF2},
    {0x129FF2, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x12A020},
    {0x12A020, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x12A04E},
    {0x12A04E, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(120)},                                                                        0x12A07C},
    {0x12A07C, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x12A0AA},
    {0x12A0AA, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(16)},                                                                         0x12A0D8},
    {0x12A0D8, steer, below_2, {}, nullptr, {set(C1, 0x80), timer(120)},                                                                        0x12A106},
    {0x12A106, steer, below_2, {}, nullptr, {clear(C0, 0xC0), clear(C0, 0x10), timer(60)},                                                      0x12A13A},
    {0x12A13A, steer, below_2, {}, nullptr, {point(200, 110), speed(3), sound(SOUND_RELEASE), mode(2), timer(100)},                                        0x12A18E},
    {0x12A18E, steer, below_2, {}, nullptr, {set(C1, 0x02), set(C0, 0x40), set(C0, 0x80), speed(0), timer(100)},                                0x12A1CC},
    {0x12A1CC, steer, below_2, {}, nullptr, {set(C1, 0x40), timer(300)},                                                                        0x12A1FA},
    {0x12A1FA, steer, below_2, {}, nullptr, {clear(C0, 0x40), clear(C1, 0x40), clear(C0, 0x80), point(220, 120), speed(2), mode(1), timer(80)}, 0x129DC0},
};
// clang-format on

int run_state(native_ctx_t* c, native_regs_t* r, uint32_t addr) {
    return HandChain_Run(c, r, r->a[0], HandChain_Find(CHAIN, addr));
}

}  // namespace

// The assertion stops the build when a listed address has no row of its own, instead of letting a
// wrong lookup show up in play.
#define CHAIN_STATE(hex)                                                                  \
    static_assert(HandChain_Find(CHAIN, 0x##hex).addr == 0x##hex);                       \
    int Fn_##hex(native_ctx_t* c, native_regs_t* r) { return run_state(c, r, 0x##hex); }
CHAIN_BOSS_STATES(CHAIN_STATE)
#undef CHAIN_STATE

// ---- rows -----------------------------------------------------------------------------------------

CHAIN_BOSS_STATES(TQ_WRAP_FN)

namespace {

#define CHAIN_ROW(hex) TQ_ROW_FN(hex),
constexpr native_entry_t ROWS[] = {CHAIN_BOSS_STATES(CHAIN_ROW)};
#undef CHAIN_ROW

// The assertions above give each listed address its row, and listing one twice would define a
// function twice. Equal counts therefore rule out a row that no entry function reaches.
static_assert(std::size(ROWS) == std::size(CHAIN));

}  // namespace

// A const object at namespace scope is local to its file by default; the extern declaration in
// fn_129C02.h makes this one visible to others.
const tq_native_group_t tq_rows_fn_129C02 = {"fn_129C02", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
