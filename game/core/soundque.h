#pragma once
// The serial sound queue: short messages queued byte by byte in work RAM and
// sent as 10-bit frames on two bits of an output port, one byte per frame
// from the frame tick, or all at once by the two flushing messages.
#include <cstdint>

#include "game/core/hw.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_SNDQ = HW_WORK_RAM;  // u8[128], the first bytes of work RAM
inline constexpr uint32_t RAM_SNDQ_HEAD = 0x400080;    // u16, where the next byte is stored
inline constexpr uint32_t RAM_SNDQ_TAIL = 0x400082;    // u16, the next byte to send
inline constexpr uint32_t RAM_SNDQ_DIGITS = 0x400084;  // digits of the number being converted
inline constexpr uint32_t RAM_SND_SERIAL = 0x402236;   // shadow of the output port
inline constexpr uint32_t ROM_REGION_WORD = 0x1FFFFE;
inline constexpr uint32_t SNDQ_LAST = 127;  // indices run 0-127

// Bits of the output port that carry the line.
enum : uint8_t { SND_SERIAL_DATA = 0x01, SND_SERIAL_CLOCK = 0x02 };

// The 10-bit frame of one byte: start bit 0, the byte, stop bit 1.
constexpr uint16_t snd_serial_frame(uint8_t b) { return uint16_t(b * 2 + 0x200); }

// Sends the low 10 bits of w at once, least significant first.
void Sound_EnqueueExact(native_ctx_t* ctx, uint16_t w);
// The per-frame step: sends the byte at tail; 1 when one was sent, 0 on an empty queue.
uint32_t Sound_PushCmd(native_ctx_t* ctx);
// The line's start-up at boot; -1 declines (a region word of unknown sign).
int sound_init_000BA2(native_ctx_t* ctx, native_regs_t* regs);
// Whether sound_init_000BA2 declines; reads only, for a caller that must
// settle it before a write of its own that no decline undoes.
bool Sound_InitDeclines(native_ctx_t* ctx);

int Fn_000910(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000944(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000978(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0009AC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0009E0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000A22(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000A44(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000AC6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000B30(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000B4E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000B76(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000B8C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000C30(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000C8A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_000CB4(native_ctx_t* ctx, native_regs_t* regs);

int rts_native_000BF6(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_soundque;
