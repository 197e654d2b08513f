// The pattern chain of the boss 0x125DC2's main object: 43 timed states that
// each steer the anchor toward a target point and, when their timer runs
// out, change the attack bits the parts read and pick the next leg. One
// table row a state, run by the hand-coded bosses' chain engine.
#include <array>

#include "game/bosses/hand_coded_1/boss_125DC2.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/hand_chain.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

using namespace hand_chain;

// The members of HB are addresses in the game's memory, not values, so they are read and written
// only through the rd, wr and s16at helpers or the table's write_t entries.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Whole hit points, compared with the upper word of the 16.16 total. The head starts that total at
// 3000, so each phase covers 1000 points.
constexpr int16_t PHASE_2_HP = 2000, PHASE_3_HP = 1000;
// The leg into the first state must aim at an x at least this large. Both the entry's FIRST_X and
// row 0x126670 aim at 304; a smaller target could keep the first state waiting for good.
constexpr int16_t WAIT_FOR_X = 304;  // the first state's leg ends only here
// Byte offset in the main object. salvo() fills the word on the way into the loop and salvo_over
// counts it down, so nothing else may use it while the loop runs.
constexpr uint32_t SALVO_COUNT = 62; // s16 passes of the phase-2 salvo loop
// The low six bits of the timer are zero once in 64 frames.
constexpr uint16_t PULSE_MASK = 0x3F;

// Both must be addresses of rows in CHAIN: leave stores them as the object's state and jump looks
// them up. The phase 3 rows carry no exit test, so they repeat until the head's defeat puts the
// main object in another state.
constexpr uint32_t PHASE_2 = 0x1266C2, PHASE_3 = 0x126976;
// Also the next state of row 0x12687E, which loads the counter and so has to run before the loop
// is entered.
constexpr uint32_t SALVO_FIRST = 0x1268D4;
// A timer is set by whoever enters a state, not by the state itself. These are the frames the
// transition state gets from leave, and those of each of the two salvo states.
constexpr uint16_t PHASE_FRAMES = 120, SALVO_FRAMES = 30;

// Bit b of cmd`n`; set_if: the same when chain_flags bit `flag` is set.
constexpr write_t set_bit(uint8_t n, uint8_t b) { return set(HB.cmd0 + n, uint8_t(1u << b)); }
// Bytes count up from cmd0 while the parts may read cmd0 and cmd1 as one word, so bit 5 of byte 1
// is 0x0020 there, the bit that fires the gun's spread.
constexpr write_t clear_bit(uint8_t n, uint8_t b) { return clear(HB.cmd0 + n, uint8_t(1u << b)); }
// The flag comes first, then byte and bit: set_if(1, 1, 4) sets bit 4 of cmd1 if chain flag 1 is
// set. With the flag clear the command bit keeps its value; it is not cleared.
constexpr write_t set_if(uint8_t flag, uint8_t n, uint8_t b) {
    return only_if(set_bit(n, b), RAM_CHAIN_FLAGS, uint8_t(1u << flag));
}
// The value is the number of passes. With 12, salvo_over reads 12 down to 1 and ends the loop on
// the twelfth pass, after 12 x 2 x 30 = 720 frames.
constexpr write_t salvo(uint16_t n) { return word(SALVO_COUNT, n); }

// The upper word of the 16.16 total, which drops the fraction: 0x0BB80000 reads as 3000, and
// 2000.5 already counts as 2000. It is signed, so a total below zero still passes the "or below"
// tests.
int16_t hp_word(native_ctx_t* c) { return s16at(c, HB.hp); }
// The shift binds tighter than the mask, so this is (flags >> bit) & 1. Just the first byte of the
// flags is read, which limits bit to 0 to 7.
bool chain_flag(native_ctx_t* c, uint8_t bit) { return rd8(c, RAM_CHAIN_FLAGS) >> bit & 1; }

// Declared ahead of CHAIN because the two depend on each other: jump looks up a row, and the rows
// point to exit functions that call jump.
const hand_chain_state_t& find(uint32_t addr);

// The frames belong to the state being entered. Without the timer write, that state would count on
// from whatever the last one left behind.
void go(native_ctx_t* c, uint32_t obj, uint32_t state, uint16_t frames) {
    HandChain_Apply(c, obj, timer(frames));
    Obj_SetState(c, obj, state);
}

// Every branch that leaves a phase clears all four command bytes.
hand_chain_exit_t leave(native_ctx_t* c, uint32_t obj, uint32_t phase) {
    // One long write covers cmd0 and the three bytes after it. The gun never clears its bits 5 and
    // 4 of cmd1, so a volley left on here would go on firing into the next phase.
    wr32(c, HB.cmd0, 0);
    // The transition state sets its own target and speed only when it expires, so this speed of 0
    // applies during its 120 frames.
    HandChain_Apply(c, obj, speed(0));
    go(c, obj, phase, PHASE_FRAMES);
    // Tells the engine that state and timer are already chosen, so the row's own last writes and
    // next state must not follow.
    return hand_chain_exit_t::left;
}

// The same, with the transition state's own expiry taken at once.
hand_chain_exit_t jump(native_ctx_t* c, uint32_t obj, uint32_t phase) {
    // Unlike leave, this writes neither a speed nor the phase's own state; both come from the
    // expiry below.
    wr32(c, HB.cmd0, 0);
    // Runs the transition row's end without its 120-frame wait. For phase 2 that means the alert
    // sound, target (64, 64), speed 8, and state 0x126710 with 120 frames.
    HandChain_Expire(c, obj, find(phase));
    return hand_chain_exit_t::left;
}

// The phase goes on: the row's last writes and its next state apply.
constexpr hand_chain_exit_t GO_ON = hand_chain_exit_t::go_on;

// The tests that end a phase: hit points at 2000 or 1000 or below, some
// with a chain flag too.
hand_chain_exit_t decline_at_2000(native_ctx_t* c, uint32_t) {
    // Unlike the tests below, this one changes nothing itself: commands, speed, timer and state
    // stay as they are, and only the result differs.
    return hp_word(c) <= PHASE_2_HP ? hand_chain_exit_t::decline : GO_ON;
}
hand_chain_exit_t exit_2(native_ctx_t* c, uint32_t obj) {
    // Tested only when a row that names it runs out, so a phase can outlast its limit. If the
    // total drops to 2000 just after 0x1263BE ends, the next test comes at the end of 0x12645E, 20
    // + 100 + 180 = 300 frames later.
    return hp_word(c) <= PHASE_2_HP ? leave(c, obj, PHASE_2) : GO_ON;
}
hand_chain_exit_t exit_2_or_flag_4(native_ctx_t* c, uint32_t obj) {
    // Either condition is enough, as || binds tighter than ?:. With chain flag 4 set, phase 2 can
    // therefore begin with more than 2000 points left, a case salvo_end has to handle.
    return hp_word(c) <= PHASE_2_HP || chain_flag(c, 4) ? leave(c, obj, PHASE_2) : GO_ON;
}
hand_chain_exit_t exit_2_or_flag_2(native_ctx_t* c, uint32_t obj) {
    // The same test one row later in the chain, with flag 2 in place of flag 4.
    return hp_word(c) <= PHASE_2_HP || chain_flag(c, 2) ? leave(c, obj, PHASE_2) : GO_ON;
}
hand_chain_exit_t jump_2(native_ctx_t* c, uint32_t obj) {
    // Row 0x126608 uses this before its last writes, so a boss at 2000 or below starts toward
    // phase 2 without the volley bits those writes would set.
    return hp_word(c) <= PHASE_2_HP ? jump(c, obj, PHASE_2) : GO_ON;
}
hand_chain_exit_t exit_3(native_ctx_t* c, uint32_t obj) {
    // The salvo loop has no such test inside it. A total that falls to 1000 there is acted on only
    // at the end of 0x126936, after the remaining passes and 60 more frames.
    return hp_word(c) <= PHASE_3_HP ? leave(c, obj, PHASE_3) : GO_ON;
}
hand_chain_exit_t jump_3(native_ctx_t* c, uint32_t obj) {
    // Used by row 0x126772 alone; the boss goes straight for (192, 48) at speed 8 instead of
    // pausing first.
    return hp_word(c) <= PHASE_3_HP ? jump(c, obj, PHASE_3) : GO_ON;
}

// The framework's word countdown on the salvo counter: true once the value
// read was 1 or less (but not -32768).
bool salvo_over(native_ctx_t* c, uint32_t obj) {
    // Unsigned, so that the subtractions below wrap instead of overflowing.
    const uint16_t old = rd16(c, obj + SALVO_COUNT);
    // Stored on every call, the last one included, so each call uses up one pass and there must be
    // exactly one call per pass.
    wr16(c, obj + SALVO_COUNT, uint16_t(old - 1));
    // One unsigned compare covers the signed range: 2 gives 0 and goes on, 1 gives 0xFFFF and
    // ends, 0 gives 0xFFFE and ends, while 0x8000 gives 0x7FFE and goes on.
    return uint16_t(old - 2) >= 0x7FFF;
}

// The salvo loop runs back to its first state until the counter is over;
// then the hit points are tested against 2000.
hand_chain_exit_t salvo_end(native_ctx_t* c, uint32_t obj) {
    // Must be called before the hit points are looked at, since the call itself does the counting.
    if (!salvo_over(c, obj)) {
        // Bypasses the row's own timer of 60 and its next state 0x126936, which are meant for the
        // end of the loop.
        go(c, obj, SALVO_FIRST, SALVO_FRAMES);
        return hand_chain_exit_t::left;
    }
    // More than 2000 points can remain here when a chain flag ended phase 1 early; the boss then
    // changes to phase 3. Otherwise the row goes on to 0x126936, whose exit_3 decides between
    // phase 3 and another round of phase 2.
    return hp_word(c) > PHASE_2_HP ? leave(c, obj, PHASE_3) : GO_ON;
}

// The register pointer is unused, and run_chain passes nullptr for it, so a steering function in
// this table must not rely on it.
bool steer(native_ctx_t* c, native_regs_t*, uint32_t obj) {
    ObjHelper_11B288(c, obj);
    ObjHelper_11B2CA(c, obj);
    // The rise calls this same helper after writing heading and speed by hand; here it comes last,
    // behind the other two steering helpers.
    ObjHelper_11B262(c, obj);
    return true;
}

// Read after the steering: the boss follows the player a frame late.
bool steer_follow(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // Uses the target stored on the frame before. Setting the new point first would remove the
    // one-frame lag.
    steer(c, r, obj);
    const uint32_t player = rd32(c, HB.target_player);
    // The target lies 24 to the side of the player's position and 16 along y: a player at (100,
    // 150) gives (124, 166). It is rewritten each frame, so it replaces any point set earlier.
    HandChain_Apply(c, obj, point(int16_t(rd16(c, player + OBJ_X) + 24), int16_t(rd16(c, player + OBJ_Y) + 16)));
    return true;
}

// cmd1 bit 0 whenever the timer is a multiple of 64, before the countdown.
bool steer_pulse(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    steer(c, r, obj);
    // Row 0x12681E enters this state with 200 frames, so the bit is set at 192, 128 and 64: three
    // times. The claw relay clears it as it spawns a drone, which makes each pulse a separate
    // request.
    if ((rd16(c, obj + OBJ_TIMER) & PULSE_MASK) == 0) HandChain_Apply(c, obj, set_bit(1, 0));
    return true;
}

// The plain end test of a row, used by all rows but the first.
constexpr auto countdown = HandChain_TimerRanOut;

// The first state's expiry also waits for the anchor to reach x 304.
bool countdown_at_x(native_ctx_t* c, uint32_t obj) {
    // The timer test stands first so that it runs every frame. With the operands swapped, && would
    // skip it until the anchor reached x 304, and the countdown would start only then.
    return Timer_Expired(c, obj + OBJ_TIMER) && HandBoss_AnchorX(c) >= WAIT_FOR_X;
}

// clang-format off
constexpr hand_chain_state_t CHAIN[] = {
    // phase 1
    {0x1261FE, steer,        countdown_at_x, {clear_bit(0, 4), clear_bit(1, 6), clear_bit(1, 5)},          decline_at_2000,  {speed(0), set_bit(0, 7), timer(10)},                                                        0x126254},
    {0x126254, steer,        countdown,      {set_bit(1, 1)},                                              nullptr,          {timer(300)},                                                                                0x126282},
    {0x126282, steer,        countdown,      {clear_bit(1, 1)},                                            nullptr,          {timer(20)},                                                                                 0x1262B0},
    {0x1262B0, steer,        countdown,      {set_bit(0, 6)},                                              exit_2_or_flag_4, {point(224, 112), speed(5), set_bit(2, 7), set_bit(0, 2), timer(300)},                       0x126310},
    {0x126310, steer,        countdown,      {clear_bit(2, 7), clear_bit(0, 2)},                           exit_2_or_flag_2, {point(256, 72), timer(100)},                                                                0x126364},
    {0x126364, steer,        countdown,      {speed(0)},                                                   nullptr,          {timer(30)},                                                                                 0x126390},
    {0x126390, steer,        countdown,      {set_bit(0, 0)},                                              nullptr,          {timer(250)},                                                                                0x1263BE},
    {0x1263BE, steer,        countdown,      {},                                                           exit_2,           {point(208, 80), speed(5), timer(20)},                                                       0x126402},
    {0x126402, steer,        countdown,      {set_bit(0, 5)},                                              nullptr,          {timer(100)},                                                                                0x126430},
    {0x126430, steer,        countdown,      {set_bit(0, 1)},                                              nullptr,          {timer(180)},                                                                                0x12645E},
    {0x12645E, steer,        countdown,      {},                                                           exit_2,           {point(288, 112), timer(80)},                                                                0x12649C},
    {0x12649C, steer,        countdown,      {set_bit(1, 3)},                                              nullptr,          {timer(60)},                                                                                 0x1264CA},
    {0x1264CA, steer,        countdown,      {set_bit(1, 2)},                                              nullptr,          {timer(80)},                                                                                 0x1264F8},
    {0x1264F8, steer,        countdown,      {point(256, 112)},                                            nullptr,          {timer(120)},                                                                                0x12652C},
    {0x12652C, steer,        countdown,      {speed(0)},                                                   exit_2,           {timer(80)},                                                                                 0x126562},
    {0x126562, steer,        countdown,      {set_bit(0, 4)},                                              nullptr,          {timer(30)},                                                                                 0x126590},
    {0x126590, steer,        countdown,      {set_bit(0, 3)},                                              nullptr,          {timer(160)},                                                                                0x1265BE},
    {0x1265BE, steer,        countdown,      {},                                                           exit_2,           {set_bit(0, 3), point(80, 176), speed(5), timer(200)},                                       0x126608},
    {0x126608, steer,        countdown,      {speed(0)},                                                   jump_2,           {set_bit(1, 7), set_if(1, 1, 4), set_bit(1, 6), set_if(0, 1, 5), set_bit(2, 7), timer(300)}, 0x126670},
    {0x126670, steer,        countdown,      {clear_bit(1, 7), clear_bit(1, 4), clear_bit(2, 7)},          exit_2,           {point(304, 96), speed(5), timer(40)},                                                       0x1261FE},
    // phase 2
    {0x1266C2, steer,        countdown,      {sound(SOUND_BOSS_ALERT), point(64, 64), speed(8)},                nullptr,          {timer(120)},                                                                                0x126710},
    {0x126710, steer,        countdown,      {speed(4), set_bit(1, 4)},                                    nullptr,          {timer(200)},                                                                                0x126744},
    {0x126744, steer,        countdown,      {set_bit(0, 1)},                                              nullptr,          {timer(400)},                                                                                0x126772},
    {0x126772, steer,        countdown,      {clear_bit(1, 4)},                                            jump_3,           {point(256, 64), speed(8), timer(120)},                                                      0x1267BC},
    {0x1267BC, steer,        countdown,      {speed(3), set_bit(2, 6)},                                    nullptr,          {timer(140)},                                                                                0x1267F0},
    {0x1267F0, steer,        countdown,      {set_bit(1, 7)},                                              nullptr,          {timer(30)},                                                                                 0x12681E},
    {0x12681E, steer,        countdown,      {},                                                           nullptr,          {timer(200)},                                                                                0x126844},
    {0x126844, steer_pulse,  countdown,      {},                                                           nullptr,          {timer(20)},                                                                                 0x12687E},
    {0x12687E, steer,        countdown,      {set_bit(0, 6), clear_bit(2, 6)},                             exit_3,           {point(304, 112), speed(6), salvo(12), timer(SALVO_FRAMES)},                                 SALVO_FIRST},
    {0x1268D4, steer,        countdown,      {set_bit(1, 3)},                                              nullptr,          {timer(SALVO_FRAMES)},                                                                       0x126902},
    {0x126902, steer,        countdown,      {set_bit(1, 2)},                                              salvo_end,        {timer(60)},                                                                                 0x126936},
    {0x126936, steer,        countdown,      {},                                                           exit_3,           {point(64, 64), speed(8), timer(120)},                                                       0x126710},
    // phase 3
    {0x126976, steer,        countdown,      {sound(SOUND_BOSS_ALERT), point(192, 48), speed(8)},               nullptr,          {timer(120)},                                                                                0x1269C4},
    {0x1269C4, steer,        countdown,      {speed(0)},                                                   nullptr,          {timer(60)},                                                                                 0x1269F2},
    {0x1269F2, steer,        countdown,      {aim_player(), set_bit(2, 5), speed(3)},                      nullptr,          {timer(600)},                                                                                0x126A2A},
    {0x126A2A, steer_follow, countdown,      {clear_bit(2, 5), speed(0)},                                  nullptr,          {timer(120)},                                                                                0x126A7A},
    {0x126A7A, steer,        countdown,      {point(160, 120), speed(8)},                                  nullptr,          {timer(120)},                                                                                0x126AB4},
    {0x126AB4, steer,        countdown,      {speed(0)},                                                   nullptr,          {timer(60)},                                                                                 0x126AE2},
    {0x126AE2, steer,        countdown,      {set_bit(2, 7)},                                              nullptr,          {timer(60)},                                                                                 0x126B10},
    {0x126B10, steer,        countdown,      {set_bit(2, 3)},                                              nullptr,          {timer(400)},                                                                                0x126B3E},
    {0x126B3E, steer,        countdown,      {point(208, 112), speed(4)},                                  nullptr,          {timer(120)},                                                                                0x126B7E},
    {0x126B7E, steer,        countdown,      {set_bit(2, 4)},                                              nullptr,          {timer(600)},                                                                                0x126BAA},
    {0x126BAA, steer,        countdown,      {clear_bit(2, 4), clear_bit(2, 7), point(192, 48), speed(8)}, nullptr,          {timer(120)},                                                                                0x1269C4},
};
// clang-format on

const hand_chain_state_t& find(uint32_t addr) { return HandChain_Find(CHAIN, addr); }

// The object's state is not consulted: the address passed in selects the row, so each tick
// function must pass its own.
int run_chain(native_ctx_t* c, uint32_t obj, uint32_t addr) { return HandChain_Run(c, nullptr, obj, find(addr)); }

}  // namespace

// The pasted digits serve as both function name and row address, so a state in the list also needs
// a row in CHAIN with the same address.
#define CHAIN_STATE(hex) \
    int Obj_##hex##_Tick(native_ctx_t* c, uint32_t obj) { return run_chain(c, obj, 0x##hex); }
// This one list also generates the wrappers and the rows below. A new state needs an entry in it
// and a table row, and nothing else in this file.
BOSS_125DC2_CHAIN(CHAIN_STATE)
#undef CHAIN_STATE

// ---- rows -----------------------------------------------------------------------------------------

#define CHAIN_WRAP(hex) TQ_WRAP_OBJ(hex, Obj_##hex##_Tick)
BOSS_125DC2_CHAIN(CHAIN_WRAP)
#undef CHAIN_WRAP

namespace {

// The comma is part of the macro because the list puts nothing between its entries.
#define CHAIN_ROW(hex) TQ_ROW_OBJ(hex),
// The rows take the order of the list, not that of CHAIN.
constexpr native_entry_t ROWS[] = {BOSS_125DC2_CHAIN(CHAIN_ROW)};
#undef CHAIN_ROW

}  // namespace

// A const at namespace scope is local to its file unless an earlier declaration makes it extern,
// so other files can link to this name only with such a declaration in an included header.
const tq_native_group_t tq_rows_obj_1261FE = {"obj_1261FE", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
