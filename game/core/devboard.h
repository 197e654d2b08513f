#pragma once
// Coins and credits: the two coin slots and the service switch become
// credits by the operator's coinage, with the coin sound, the serial sound
// bytes of each coin, and, while the coin mechanism is on, the switch
// debounce, the counter pulses and the lock-out bits.
#include <cstdint>

#include "game/core/input.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_CREDITS = 0x400090;      // u16, at most 9 through coins
inline constexpr uint32_t RAM_COUNT_A = 0x400092;      // u16 coins toward slot A's next set
inline constexpr uint32_t RAM_COUNT_B = 0x400094;      // u16, when slot B counts on its own
inline constexpr uint32_t RAM_SLOT_A = 0x400096;       // coin_slot_t
inline constexpr uint32_t RAM_SLOT_B = 0x40009A;
inline constexpr uint32_t RAM_COUNT_B_PTR = 0x40009E;  // u32: RAM_COUNT_A or RAM_COUNT_B
inline constexpr uint32_t RAM_COINS_FIRST = 0x4000A2;  // u16 coins before the first credit, or 0
inline constexpr uint32_t RAM_SET_A = 0x4000A4;        // coin_set_t
inline constexpr uint32_t RAM_SET_B = 0x4000A8;
inline constexpr uint32_t RAM_SERVICE_GIVEN = 0x4000AC;  // u16
inline constexpr uint32_t RAM_COIN_EVENTS = 0x4000AE;    // u8 completed events waiting for their sound
inline constexpr uint32_t RAM_COIN_DELAY = 0x4000AF;     // u8 frames until the next sound
inline constexpr uint32_t RAM_COIN_OUT = 0x402234;       // lock-out and counter bits
inline constexpr uint32_t RAM_COIN_MECH = 0x402239;      // the coin-mechanism flag

// Offsets in a slot's three state bytes.
enum : uint32_t { COIN_SLOT_DEBOUNCE = 0, COIN_SLOT_PULSES = 1, COIN_SLOT_PHASE = 2 };
// Offsets in a coin set's two words.
enum : uint32_t { COIN_SET_COINS = 0, COIN_SET_CREDITS = 2 };

// Bits of the coin channel (active low) and of the output byte.
enum : uint8_t {
    COIN_CH_ENABLE = 0,  // must read 1 for the native handler while the mechanism is on
    COIN_CH_SERVICE = 1,
    COIN_CH_SLOT_A = 4,
    COIN_CH_SLOT_B = 5,
};
enum : uint8_t { COIN_OUT_LOCK_A = 0, COIN_OUT_LOCK_B = 1, COIN_OUT_COUNTER_A = 2, COIN_OUT_COUNTER_B = 3 };

inline constexpr uint8_t COIN_MAX_CREDITS = 9;
inline constexpr uint8_t COIN_DEBOUNCE_MAX = 30;

// The coin-mechanism service: 1 when it completed, 0 when the caller declines.
int DevBoard_ServiceTask(native_ctx_t* ctx);
// One slot step without serial bytes or D0; -1 when the debounce passes 30.
int Dev_StepChannel(native_ctx_t* ctx, uint32_t slot, uint32_t set, uint32_t count, uint32_t bit, uint32_t channel,
                    uint32_t released);
// One frame of a counter pulse on bit n (0-7) of the byte at out.
void Dev_PulseFrame(native_ctx_t* ctx, uint32_t slot, uint32_t out, uint32_t n);
// Where slot B counts.
uint32_t Dev_CountB(native_ctx_t* ctx);

int Fn_000DFA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000E00(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000ECA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000F04(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000F1C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000FA8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_001016(native_ctx_t* ctx, native_regs_t* regs);
int Fn_001034(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_coins;
