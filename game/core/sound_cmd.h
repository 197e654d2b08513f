#pragma once
// Sound messages: the game asks for music and effects by command number; the
// command's record says which length-prefixed messages go into the 1 KB ring
// in shared sound RAM, where the sound CPU's program reads them. Channels and
// tracks a command started are remembered so that a later request can stop them.
#include <cstdint>

#include "native/vq_native.h"

inline constexpr uint32_t SND_RING = 0xC00000;
inline constexpr uint32_t SND_RING_MASK = 0x3FF;
inline constexpr uint32_t SND_INDEX = 0xC00480;   // the write index, doubled
inline constexpr uint32_t SND_VOLUME = 0xC007F8;  // four bytes
inline constexpr uint32_t SND_DPRAM_SIZE = 0x800;

inline constexpr uint32_t ROM_SND_TABLE = 0x0064E8;  // u32 record address per command
inline constexpr uint32_t ROM_SND_LAST = 0x006750;   // s16 highest command number

inline constexpr uint32_t RAM_SND_TABLE = 0x406BB8;     // the command table in use
inline constexpr uint32_t RAM_SND_MUTE = 0x406BBC;
inline constexpr uint32_t RAM_SND_CHANNELS = 0x406BBE;  // u8[128]: channel byte last started
inline constexpr uint32_t RAM_SND_MSG = 0x406C3E;       // length, command, arguments
inline constexpr uint32_t RAM_SND_MARKER = 0x407410;    // "VEXMOR  " once the work-RAM table is built
inline constexpr uint32_t RAM_SND_ENTRIES = 0x407418;   // u32[256]
inline constexpr uint32_t RAM_SND_RECORDS = 0x407818;   // copied records, up to RAM_SND_TRACKS
inline constexpr uint32_t RAM_SND_TRACKS = 0x408818;    // u8[4][8]: track value last started

void Sound_PlayCmd(native_ctx_t* ctx, int16_t command);
// Stops what `command` started and forgets it; no mute or range test.
void Sound_PlayCmdForced(native_ctx_t* ctx, int16_t command);
// The channel volume message of Fn_003CE0 with plain arguments, for callers
// that hold no stack frame: sent only while the command's channel is active, a
// volume byte with bit 7 set standing for the command's own value.
void Sound_ChannelVolume(native_ctx_t* ctx, int16_t command, uint8_t level, uint8_t volume1, uint8_t volume2);
void Sound_StopAll(native_ctx_t* ctx);
// The track half of Sound_StopAll; the track cells keep their values.
void Sound_StopAllPart2(native_ctx_t* ctx);
void Sound_SetVolume(native_ctx_t* ctx, uint8_t v0, uint8_t v1, uint8_t v2, uint8_t v3);
void Sound_ResetDpram(native_ctx_t* ctx);

// The message at RAM_SND_MSG into the ring at `base` from *index, which
// advances. Returns the message length, or -1 (nothing written) for a length
// byte of 0, whose copy loop would run 65535 times.
int Sound_WriteScratchBase(native_ctx_t* ctx, uint32_t base, uint16_t* index);
int Sound_WriteScratch(native_ctx_t* ctx, uint16_t* index);
// The count-prefixed block at `block` into the ring at `base`; returns count + 1.
uint32_t Sound_CopyToRing(native_ctx_t* ctx, uint32_t block, uint32_t base, uint16_t* index);

// Register forms of the 68k routines with rows.
int Fn_003960(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003998(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0039B8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003B4E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003B66(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003C12(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003C24(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003CBA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003CE0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003D54(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003DB0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003E00(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003E5E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003EBC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003F1E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003F80(native_ctx_t* ctx, native_regs_t* regs);
int Fn_003FD8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004030(native_ctx_t* ctx, native_regs_t* regs);
// Builds the work-RAM command table. Declines on a record kind above 4, a
// count above 255, or records that would run past their area.
int Fn_004088(native_ctx_t* ctx, native_regs_t* regs);
// Whether Fn_004088 would decline now, asked before a caller's first sound.
bool Sound_TableWouldDecline(native_ctx_t* ctx);
