// The steering states of the movement-script boss, 0x1292A8-0x129BB2: one
// table row a state, run by the hand-coded bosses' chain engine. The chain
// goes on in the states from 0x129C02 and 0x129D80
// (game/bosses/hand_coded_1/fn_129C02.cpp).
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

// Steers the boss through its opening and its first two attack patterns. Each entry function
// stores its own address as the object's state and runs the table row with that address: from the
// fly-in on, steer moves the anchor in the shared boss block each frame, and when the timer ends
// the row changes attack bits, target, speed and timer and names the next state. Some rows carry a
// gate that tests the hit points and can jump to a later pattern. The body's controller in
// fn_12A606.cpp reads the attack bits written here.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Half of the 0x10000 heading circle; the move gets only its high byte, 0x80.
constexpr uint16_t FACE_LEFT = 0x8000;
constexpr uint32_t C0 = HB.cmd0, C1 = HB.cmd1;

struct level_t {
    int16_t below;  // the hp word below which the boss moves on
    uint32_t state;
};
// Highest mark first, since cut_short stops at the first mark not passed. The states are the
// entries of pattern 1, pattern 2 and the final pattern, whose row stands in fn_129C02.cpp. The
// gates pass an index into this array, so inserting a mark shifts what they test.
constexpr level_t LEVELS[] = {{1400, 0x1293FA}, {1000, 0x129768}, {500, 0x129D80}};
// Every cut lands on the same leg: speed 6 toward (250, 120) for 60 frames.
constexpr int8_t CUT_SPEED = 6;
constexpr int16_t CUT_X = 250, CUT_Y = 120;
constexpr uint16_t CUT_FRAMES = 60;

// The hit-point check from level `first` on: below a level's mark the boss
// skips to that level's state, with sound 19 once for each level passed,
// all in this frame; the pattern goes on when the hp word is at or above
// the first mark.
hand_chain_exit_t cut_short(native_ctx_t* c, uint32_t obj, size_t first) {
    // The high word of the 32-bit total, whole points without the fraction. It is signed, so a
    // total below zero lies under every mark and leads to the last state.
    const int16_t h = s16at(c, HB.hp);
    if (h >= LEVELS[first].below) return hand_chain_exit_t::go_on;
    uint32_t next = 0;
    // With 900 points and first 0, the marks 1400 and 1000 are passed and 500 is not: two sounds,
    // and next ends as 0x129768. With 450 points and first 1, the result is two sounds and
    // 0x129D80. The test above ensures at least one pass, so next cannot stay 0.
    for (size_t i = first; i < std::size(LEVELS) && h < LEVELS[i].below; i++) {
        Sound_PlayHooked(c, SOUND_BOSS_ALERT);
        next = LEVELS[i].state;
    }
    // One long write lowers all bits of cmd0 and of cmd1 right behind it, along with the two bytes
    // that follow, so weapons held by the abandoned pattern do not carry over into the next.
    wr32(c, HB.cmd0, 0);
    // The rest of the calling row is skipped, so the leg is set up here. The new state starts with
    // this target, speed and timer, and its own row applies only after the 60 frames.
    HandChain_Apply(c, obj, speed(CUT_SPEED));
    HandChain_Apply(c, obj, point(CUT_X, CUT_Y));
    HandChain_Apply(c, obj, timer(CUT_FRAMES));
    // Replaces the address the entry function stored at the start of the frame. The row's own
    // successor must not be written after this, which is what the result left is for.
    Obj_SetState(c, obj, next);
    return hand_chain_exit_t::left;
}

hand_chain_exit_t opening(native_ctx_t* c, uint32_t obj) { return cut_short(c, obj, 0); }
// Pattern 1 is entered below 1400, so its check starts at 1000. Checked from mark 0, a boss with
// 1200 points would be sent back to 0x1293FA at each gate instead of looping.
hand_chain_exit_t exit_1(native_ctx_t* c, uint32_t obj) { return cut_short(c, obj, 1); }

// Turn, speed, move, as the framework's three steering calls; the move leaves
// the heading byte in D0, the two steps in D1 and D2 and the sine table in A3.
bool steer(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    ObjHelper_11B288(c, obj);
    ObjHelper_11B2CA(c, obj);
    // The move works on an object's own position, while the boss's place is the shared anchor. The
    // script object therefore borrows the anchor as two longs, fraction included, and writes it
    // back after the step. Without this copy, changes made to the anchor elsewhere, as by the
    // tuning display, would be lost.
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    tq_set_low_word(&r->d[0], rd8(c, obj + OBJ_ANGLE));
    FnAuto_MoveByAngle(c, r);
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
    return true;
}

// The entry wait runs out when the timer was 0 before its decrement.
bool was_0(native_ctx_t* c, uint32_t obj) {
    // A timer of 3 is found as 3, 2, 1 and 0, so the fourth call ends the wait. The decrement then
    // leaves 0xFFFF, which the row's timer(10) replaces.
    const uint16_t before = rd16(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(before - 1));
    return before == 0;
}

// A row reads: address, step for each frame, end test, actions before the gate, gate, actions
// after it, successor. The timer a row sets is the wait of its successor, not its own: 0x129338
// raises 0xB0 in cmd0 and sets 200, then 0x12937E waits that time, drops the same bits with the
// mask 0x4F and sets the 60 that 0x129338 waits.
constexpr auto ran_out = HandChain_TimerRanOut, below_2 = HandChain_TimerWasAtMostOne;
// Pattern 2 tests the last mark in four of its rows. Between them the boss can fall below 500 and
// still play out its current attack.
constexpr auto exit_2 = MoveBoss_FinalGate;

// clang-format off
constexpr hand_chain_state_t CHAIN[] = {
    // entry, fly-in and opening
    {0x1292A8, nullptr, was_0,   {},                                               nullptr, {timer(10)},                                                   0x1292BE},
    {0x1292BE, nullptr, ran_out, {},                                               nullptr, {word(OBJ_ANGLE, FACE_LEFT), point(200, 100), word(OBJ_SPEED, 0), word(BOSS_STEER_SPEED, 0), speed(3), timer(260)}, 0x1292F4},
    {0x1292F4, steer,   ran_out, {},                                               nullptr, {open(), sound(SOUND_BOSS_ALERT), speed(0), timer(60)},           0x129338},
    {0x129338, steer,   ran_out, {},                                               nullptr, {speed(2), mode(0), set(C0, 0xB0), timer(200)},                0x12937E},
    {0x12937E, steer,   ran_out, {keep(C0, 0x4F)},                                 opening, {speed(0), timer(60)},                                         0x129338},
    // pattern 1
    {0x1293FA, steer,   below_2, {},                                               exit_1,  {speed(3), point(210, 120), mode(3), timer(40)},               0x129444},
    {0x129444, steer,   below_2, {},                                               nullptr, {speed(0), timer(30)},                                         0x129470},
    {0x129470, steer,   below_2, {},                                               nullptr, {set(C0, 0x08), timer(20)},                                    0x12949E},
    {0x12949E, steer,   below_2, {},                                               nullptr, {set(C0, 0x04), timer(80)},                                    0x1294CC},
    {0x1294CC, steer,   below_2, {},                                               nullptr, {set(C0, 0x80), set(C0, 0x10), timer(300)},                    0x129500},
    {0x129500, steer,   below_2, {},                                               nullptr, {keep(C0, 0xFB), timer(60)},                                   0x12952E},
    {0x12952E, steer,   below_2, {keep(C0, 0xF7), keep(C0, 0x7F), keep(C0, 0xEF)}, exit_1,  {speed(3), point(200, 120), mode(7), timer(60)},               0x12958A},
    {0x12958A, steer,   below_2, {},                                               nullptr, {set(C1, 0x40), set(C0, 0x10), timer(500)},                    0x1295BE},
    {0x1295BE, steer,   below_2, {keep(C1, 0xBF), keep(C0, 0xEF)},                 exit_1,  {speed(8), point(250, 120), mode(5), timer(80)},               0x129614},
    {0x129614, steer,   below_2, {},                                               nullptr, {set(C1, 0x04), timer(1)},                                     0x129642},
    {0x129642, steer,   below_2, {},                                               nullptr, {keep(C1, 0xFB), speed(0), timer(100)},                        0x129674},
    {0x129674, steer,   below_2, {},                                               nullptr, {set(C0, 0x08), timer(20)},                                    0x1296A2},
    {0x1296A2, steer,   below_2, {},                                               nullptr, {set(C0, 0x02), timer(40)},                                    0x1296D0},
    {0x1296D0, steer,   below_2, {},                                               nullptr, {keep(C0, 0xF7), timer(160)},                                  0x1296FE},
    {0x1296FE, steer,   below_2, {},                                               exit_1,  {speed(3), point(210, 120), mode(3), timer(40)},               0x129444},
    // pattern 2
    {0x129768, steer,   below_2, {},                                               exit_2,  {speed(3), point(210, 120), mode(3), timer(40)},               0x1297B2},
    {0x1297B2, steer,   below_2, {},                                               nullptr, {speed(0), timer(30)},                                         0x1297DE},
    {0x1297DE, steer,   below_2, {},                                               nullptr, {set(C0, 0x08), timer(20)},                                    0x12980C},
    {0x12980C, steer,   below_2, {},                                               nullptr, {set(C0, 0x04), timer(80)},                                    0x12983A},
    {0x12983A, steer,   below_2, {},                                               nullptr, {set(C0, 0x80), set(C0, 0x10), timer(300)},                    0x12986E},
    {0x12986E, steer,   below_2, {},                                               nullptr, {keep(C0, 0xFB), timer(50)},                                   0x12989C},
    {0x12989C, steer,   below_2, {},                                               nullptr, {keep(C0, 0xF7), keep(C0, 0x7F), keep(C0, 0xEF), timer(60)},   0x1298D6},
    {0x1298D6, steer,   below_2, {},                                               exit_2,  {speed(2), point(240, 110), aim_player(), mode(8), timer(60)}, 0x129926},
    {0x129926, steer,   below_2, {},                                               nullptr, {set(C1, 0x20), timer(90)},                                    0x129954},
    {0x129954, steer,   below_2, {},                                               nullptr, {set(C1, 0x08), speed(0), timer(180)},                         0x129986},
    {0x129986, steer,   below_2, {},                                               nullptr, {set(C1, 0x80), timer(20)},                                    0x1299B4},
    {0x1299B4, steer,   below_2, {},                                               nullptr, {set(C1, 0x10), set(C1, 0x80), timer(20)},                     0x1299E8},
    {0x1299E8, steer,   below_2, {},                                               nullptr, {set(C1, 0x80), timer(20)},                                    0x129A16},
    {0x129A16, steer,   below_2, {},                                               nullptr, {set(C1, 0x80), timer(80)},                                    0x129A44},
    {0x129A44, steer,   below_2, {},                                               exit_2,  {speed(3), point(240, 120), mode(4), timer(40)},               0x129A8E},
    {0x129A8E, steer,   below_2, {},                                               nullptr, {speed(0), timer(30)},                                         0x129ABA},
    {0x129ABA, steer,   below_2, {},                                               nullptr, {set(C0, 0x08), timer(20)},                                    0x129AE8},
    {0x129AE8, steer,   below_2, {},                                               nullptr, {set(C0, 0x04), timer(80)},                                    0x129B16},
    {0x129B16, steer,   below_2, {},                                               nullptr, {set(C0, 0x80), set(C0, 0x10), timer(300)},                    0x129B4A},
    {0x129B4A, steer,   below_2, {},                                               nullptr, {keep(C0, 0xFB), timer(50)},                                   0x129B78},
    {0x129B78, steer,   below_2, {},                                               nullptr, {keep(C0, 0xF7), keep(C0, 0x7F), keep(C0, 0xEF), timer(60)},   0x129BB2},
    {0x129BB2, steer,   below_2, {},                                               exit_2,  {speed(2), point(240, 110), aim_player(), mode(8), timer(60)}, 0x129C02},
};
// clang-format on

}  // namespace

// Starting at the last mark leaves two outcomes: go_on at 500 points or more, or one sound and the
// jump to 0x129D80. It stands outside the unnamed namespace because fn_129C02.cpp uses it as a
// gate too.
hand_chain_exit_t MoveBoss_FinalGate(native_ctx_t* c, uint32_t obj) { return cut_short(c, obj, 2); }

namespace {

// Each state names itself in +0 again while it goes on; an expiry writes its
// successor over it.
int run_chain(native_ctx_t* c, native_regs_t* r, uint32_t addr) {
    // Must come before the run. Stored afterwards, it would overwrite the successor or the target
    // of a cut, and the script would never leave this state.
    Obj_SetState(c, r->a[0], addr);
    return HandChain_Run(c, r, r->a[0], HandChain_Find(CHAIN, addr));
}

}  // namespace

// The digits of a list entry form both the function's name and the address looked up, so the two
// cannot drift apart. A new entry needs its row in CHAIN as well.
#define MOVE_STATE(hex) \
    int Fn_##hex(native_ctx_t* c, native_regs_t* r) { return run_chain(c, r, 0x##hex); }
MOVE_BOSS_STATES(MOVE_STATE)
#undef MOVE_STATE

// ---- rows -----------------------------------------------------------------------------------------

MOVE_BOSS_STATES(TQ_WRAP_FN)

namespace {

#define MOVE_ROW(hex) TQ_ROW_FN(hex),
constexpr native_entry_t ROWS[] = {MOVE_BOSS_STATES(MOVE_ROW)};
#undef MOVE_ROW

}  // namespace

const tq_native_group_t tq_rows_fn_1292A8 = {"fn_1292A8", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
