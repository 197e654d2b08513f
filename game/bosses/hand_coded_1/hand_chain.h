#pragma once
// The state chains of the hand-coded bosses' main objects. Such a chain is a
// run of small 68k state routines that all do the same thing: some work every
// frame (steering the anchor, a climb, a circle), a test of whether the state
// has run out, and on expiry a few writes (attack bits, target point and
// speed, mode, the next timer) and the next state into +0. Some states test
// the hit points between two groups of writes and may leave their pattern
// there. A boss describes each state as one row of its own table; the rows'
// work, expiry and exit are the boss's own functions where they are not the
// common ones below.
#include <cstddef>
#include <cstdint>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

// Where a state's exit test leaves the frame.
enum class hand_chain_exit_t : uint8_t {
    go_on,    // the test did not hold: the state's own continuation follows
    left,     // the exit installed another state; the routine returns 0
    decline,  // left to the game's own code
};

enum class hand_chain_op_t : uint8_t { none, bits, byte, field8, field16, point, copy32, sound, call };

// One write of an expiry. `at` is a RAM address for bits, byte and copy32,
// a field offset of the object for field8, field16. With `if_mask` set the
// write happens only while the byte at `if_at` has one of those bits.
struct hand_chain_write_t {
    hand_chain_op_t op = hand_chain_op_t::none;
    uint32_t at = 0;
    uint16_t a = 0, b = 0;  // bits: keep, set; point: x, y; byte, field, sound: the value
    uint32_t from = 0;      // copy32: the long copied
    uint32_t if_at = 0;
    uint8_t if_mask = 0;
    void (*call)(native_ctx_t* ctx, uint32_t obj) = nullptr;
};

inline constexpr size_t HAND_CHAIN_WRITES = 7;

// One state. `work` runs first every frame (null: none) and returns false when
// it has already left the state; `expires` counts the timer or tests the
// state's condition; on expiry `before` runs, then `exit` (null: none), then,
// unless the exit left, `after` and the next state.
struct hand_chain_state_t {
    uint32_t addr;
    bool (*work)(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
    bool (*expires)(native_ctx_t* ctx, uint32_t obj);
    hand_chain_write_t before[HAND_CHAIN_WRITES];
    hand_chain_exit_t (*exit)(native_ctx_t* ctx, uint32_t obj);
    hand_chain_write_t after[HAND_CHAIN_WRITES];
    uint32_t next;
};

// The row of `addr` in a boss's table; every state its routines run has one.
constexpr const hand_chain_state_t& HandChain_Find(const hand_chain_state_t* chain, uint32_t addr) {
    while (chain->addr != addr) ++chain;
    return *chain;
}

void HandChain_Apply(native_ctx_t* ctx, uint32_t obj, const hand_chain_write_t& w);
void HandChain_ApplyAll(native_ctx_t* ctx, uint32_t obj, const hand_chain_write_t (&writes)[HAND_CHAIN_WRITES]);
// A state's expiry taken at once, its exit test left out: before, after, next.
void HandChain_Expire(native_ctx_t* ctx, uint32_t obj, const hand_chain_state_t& s);
// One frame of the state `s` for the object `obj`; `regs` goes to the row's
// work (null for object-form states). 0, or -1 when the exit declines.
int HandChain_Run(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const hand_chain_state_t& s);

// The two timer tests the chains' states make on +6 (see Timer_Expired and
// Timer_WasAtMostOne): the word after the decrement is 0 or less, or the word
// before it was at most 1, signed.
bool HandChain_TimerRanOut(native_ctx_t* ctx, uint32_t obj);
bool HandChain_TimerWasAtMostOne(native_ctx_t* ctx, uint32_t obj);

// The words of a chain table.
namespace hand_chain {

using write_t = hand_chain_write_t;
using op_t = hand_chain_op_t;

// The byte at `at` = (byte AND keep) OR set, one read and one write.
constexpr write_t bits(uint32_t at, uint8_t keep, uint8_t set) { return {op_t::bits, at, keep, set}; }
constexpr write_t set(uint32_t at, uint8_t m) { return bits(at, 0xFF, m); }
constexpr write_t clear(uint32_t at, uint8_t m) { return bits(at, uint8_t(~m), 0); }
constexpr write_t keep(uint32_t at, uint8_t m) { return bits(at, m, 0); }

constexpr write_t byte(uint32_t at, uint8_t v) { return {op_t::byte, at, v}; }
constexpr write_t word(uint32_t field, uint16_t v) { return {op_t::field16, field, v}; }
constexpr write_t timer(uint16_t t) { return word(OBJ_TIMER, t); }
constexpr write_t speed(int8_t s) { return {op_t::field8, BOSS_STEER_TARGET_SPEED, uint8_t(s)}; }
constexpr write_t point(int16_t x, int16_t y) { return {op_t::point, 0, uint16_t(x), uint16_t(y)}; }
constexpr write_t mode(uint8_t m) { return byte(RAM_HAND_BOSS.mode, m); }
// The boss's parts join the collision lists from the next frame.
constexpr write_t open() { return byte(RAM_HAND_BOSS.no_hit, 0); }
constexpr write_t sound(int16_t code) { return {op_t::sound, 0, uint16_t(code)}; }
constexpr write_t aim_player() {
    return {op_t::copy32, RAM_HAND_BOSS.target_player, 0, 0, RAM_TARGET_PLAYER};
}
constexpr write_t call(void (*fn)(native_ctx_t* ctx, uint32_t obj)) {
    write_t w{op_t::call};
    w.call = fn;
    return w;
}
constexpr write_t only_if(write_t w, uint32_t at, uint8_t mask) {
    w.if_at = at;
    w.if_mask = mask;
    return w;
}

}  // namespace hand_chain
