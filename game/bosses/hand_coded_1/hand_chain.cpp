/*
 * Runs object states described as data: a record supplies optional work, an expiry test, two lists
 * of writes and a next state. HandChain_Run does the work, tests expiry, applies the first list,
 * lets the exit choose, then applies the second list and enters the next state. HandChain_Expire
 * takes the expiring path alone, with no work, test or exit.
 */
#include "game/bosses/hand_coded_1/hand_chain.h"

#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "native/vqmem_shim.h"

void HandChain_Apply(native_ctx_t* c, uint32_t obj, const hand_chain_write_t& w) {
    // A zero mask makes the write unconditional; otherwise one common bit is enough.
    if (w.if_mask && !(rd8(c, w.if_at) & w.if_mask)) return;
    switch (w.op) {
    case hand_chain_op_t::none: break;
    // The first operand masks the bits kept, the second sets bits: 0x35 with 0xF0 and 0x01 becomes
    // 0x31.
    case hand_chain_op_t::bits: wr8(c, w.at, uint8_t((rd8(c, w.at) & w.a) | w.b)); break;
    case hand_chain_op_t::byte: wr8(c, w.at, uint8_t(w.a)); break;
    case hand_chain_op_t::field8: wr8(c, obj + w.at, uint8_t(w.a)); break;
    case hand_chain_op_t::field16: wr16(c, obj + w.at, w.a); break;
    case hand_chain_op_t::point:
        wr16(c, obj + BOSS_STEER_TARGET_X, w.a);
        wr16(c, obj + BOSS_STEER_TARGET_Y, w.b);
        break;
    case hand_chain_op_t::copy32: wr32(c, w.at, rd32(c, w.from)); break;
    case hand_chain_op_t::sound: Sound_PlayHooked(c, int16_t(w.a)); break;
    case hand_chain_op_t::call: w.call(c, obj); break;
    }
}

void HandChain_ApplyAll(native_ctx_t* c, uint32_t obj, const hand_chain_write_t (&writes)[HAND_CHAIN_WRITES]) {
    for (const hand_chain_write_t& w : writes) HandChain_Apply(c, obj, w);
}

void HandChain_Expire(native_ctx_t* c, uint32_t obj, const hand_chain_state_t& s) {
    HandChain_ApplyAll(c, obj, s.before);
    HandChain_ApplyAll(c, obj, s.after);
    Obj_SetState(c, obj, s.next);
}

int HandChain_Run(native_ctx_t* c, native_regs_t* r, uint32_t obj, const hand_chain_state_t& s) {
    if (s.work && !s.work(c, r, obj)) return 0;
    if (!s.expires(c, obj)) return 0;
    HandChain_ApplyAll(c, obj, s.before);
    // The first writes already stand when the exit decides, even if it declines. With left, the
    // object keeps whatever state it then holds.
    switch (s.exit ? s.exit(c, obj) : hand_chain_exit_t::go_on) {
    case hand_chain_exit_t::go_on: break;
    case hand_chain_exit_t::left: return 0;
    case hand_chain_exit_t::decline: return -1;
    }
    HandChain_ApplyAll(c, obj, s.after);
    Obj_SetState(c, obj, s.next);
    return 0;
}

bool HandChain_TimerRanOut(native_ctx_t* c, uint32_t obj) { return Timer_Expired(c, obj + OBJ_TIMER); }
bool HandChain_TimerWasAtMostOne(native_ctx_t* c, uint32_t obj) { return Timer_WasAtMostOne(c, obj + OBJ_TIMER); }
