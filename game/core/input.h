#pragma once
// Input channels: once a frame the input ports become six 4-byte channels
// with edge bytes, all active low (0 = pressed, or an edge present).
#include <cstdint>

#include "native/tq_game_ram.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_INPUT = 0x40221C;         // input_channel_t[6]
inline constexpr uint32_t RAM_INPUT_REPEAT = 0x407370;  // hold counters of channels 2 and 3
inline constexpr uint32_t IO_PORT_BYTES = 32;
inline constexpr uint32_t INPUT_CHANNELS = 6;

// Byte offsets inside one channel record.
enum : uint32_t {
    INPUT_CURRENT = 0,
    INPUT_PRESSED = 1,   // NOT previous OR current
    INPUT_PREVIOUS = 2,
    INPUT_RELEASED = 3,  // NOT current OR previous
};

inline constexpr uint32_t input_channel_addr(uint32_t k) { return RAM_INPUT + 4 * k; }

// The channel bytes the game reads by address: channel 0 the system inputs
// (service, test), channel 1 the coin slots, channels 2 and 3 players 1 and 2.
inline constexpr uint32_t RAM_SYS_HELD = input_channel_addr(0) + INPUT_CURRENT;
inline constexpr uint32_t RAM_SYS_PRESSED = input_channel_addr(0) + INPUT_PRESSED;
inline constexpr uint32_t RAM_COIN_HELD = input_channel_addr(1) + INPUT_CURRENT;
inline constexpr uint32_t RAM_COIN_RELEASED = input_channel_addr(1) + INPUT_RELEASED;
inline constexpr uint32_t RAM_P1_HELD = input_channel_addr(2) + INPUT_CURRENT;
inline constexpr uint32_t RAM_P1_PRESSED = input_channel_addr(2) + INPUT_PRESSED;
inline constexpr uint32_t RAM_P2_HELD = input_channel_addr(3) + INPUT_CURRENT;
inline constexpr uint32_t RAM_P2_PRESSED = input_channel_addr(3) + INPUT_PRESSED;

// The six current bytes packed from the 32-byte image of the ports.
void IO_PollPack(const uint8_t* io, uint8_t out[INPUT_CHANNELS]);
// The frame's poll: current moves to previous, the new bytes and both edges are stored.
void IO_PollInputs(native_ctx_t* ctx, const uint8_t* io);

// 0x001A78: polls the ports it reads itself; D0 = channel 5's released edges.
int Fn_001A78(native_ctx_t* ctx, native_regs_t* regs);
// 0x00391A: the hold counters of the two player channels; D0 = channel 3's current byte.
int Fn_00391A(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_input;
