#pragma once
// Palette services of the game program. During play the game never writes
// palette RAM directly: it queues uploads of colour runs, which the vblank
// flush copies into palette RAM; it runs ramps that move up to 32 colours
// from one palette to another over a number of frames; it plays
// palette-animation streams; and it loads whole palette banks from lists in
// ROM. Colours are palette longs {0, red, green, blue}.
#include <cstdint>

#include "native/tq_native_rows.h"

// Work RAM.
inline constexpr uint32_t PAL_QUEUE = 0x4018B0;          // 32 uploads of {u16 count, u32 source, u16 offset}
inline constexpr uint32_t PAL_QUEUE_COUNT = 0x402210;    // u16
inline constexpr uint32_t PAL_QUEUE_PENDING = 0x402212;  // u16: 2 = flush at the next vblank
inline constexpr uint32_t PAL_QUEUE_SLOTS = 32;
inline constexpr uint32_t PAL_RAMPS = 0x4019B0;          // 16 slots of {u16 count, u16 frames, u16 offset}
inline constexpr uint32_t PAL_RAMP_SLOTS = 16;
inline constexpr uint32_t PAL_RAMP_COLOURS = 0x4000B0;   // per slot 32 states of {u16 r, g, b; s16 steps}
inline constexpr uint32_t PAL_RAMP_RESULTS = 0x401A10;   // per slot 32 palette longs
inline constexpr uint32_t PAL_ANIM_PTR = 0x402214;       // u32 stream pointer
inline constexpr uint32_t PAL_ANIM_LEFT = 0x402218;      // u16 items left
inline constexpr uint32_t PAL_ANIM_SELECT = 0x40221A;    // u16: 0 = bank table A's sources
inline constexpr uint32_t PAL_RAM = 0x440000;
// Blend buffers of the background programs (in ram_bg_state): blocks of 64
// bytes of blended colours that wait for their upload. PAL_BLEND_B lies over
// the last two blocks of a 16-block PAL_BLEND_A.
inline constexpr uint32_t PAL_BLEND_A = 0x40B3AE;
inline constexpr uint32_t PAL_BLEND_B = 0x40B72E;
inline constexpr uint32_t PAL_BLEND_C = 0x40B7AE;

// ROM: bank tables of {u32 item list, u32 item count - 1}; items {u16 longs,
// u16 source offset, u16 palette offset}.
inline constexpr uint32_t PAL_BANK_TABLE_A = 0x16890;
inline constexpr uint32_t PAL_BANK_BASE_A = 0x16900;
inline constexpr uint32_t PAL_BANK_TABLE_B = 0x168C0;
inline constexpr uint32_t PAL_BANK_BASE_B = 0x1FB40;
inline constexpr uint32_t PAL_FIXED = 0x190E;  // the palette fades start from or end on

// Appends {count, source, offset} to the upload queue and asks for a flush;
// dropped when the queue already holds 32 uploads.
void Pal_QueueUpload(native_ctx_t* ctx, uint32_t source, uint16_t offset, uint16_t count);
// The same call as the 68k code makes it from inside a routine: the three
// arguments (zero-extended), the return address and the saved D0-D2, A0, A2,
// A6 go below A7 as the call sequence stores them; A7 and the registers stay.
// Callers without a 68k return address pass 0.
void FnAuto_QueuePalette(native_ctx_t* ctx, native_regs_t* regs, uint32_t source, uint16_t offset, uint16_t count,
                         uint32_t ret68k);

// The vblank flush: copies the queued runs into palette RAM when a flush is
// pending. Declines on a pending word other than 0 or 2, or more than 32 uploads.
int Fn_00161E(native_ctx_t* ctx, native_regs_t* regs);
// Whether the flush would decline now. The frame tick asks before the coin
// handler, which can write shared sound RAM that no decline undoes.
bool Pal_FlushDeclines(native_ctx_t* ctx);

// A ramp slot holds at most 32 colours (its colour states and its results);
// a longer ramp comes only from broken data.
inline constexpr uint16_t PAL_RAMP_MAX_COLOURS = 32;
// What Pal_QueueRamp returns for such a ramp: nothing written, the calling
// routine declines and leaves it to the game's own code.
inline constexpr uint32_t PAL_RAMP_DECLINED = 1;

// Starts a ramp of `count` colours from one palette to another over `frames`
// frames in the first free slot; the slot's address, or 0 when none is free,
// frames <= 0 or count = 0, or PAL_RAMP_DECLINED for a count past
// PAL_RAMP_MAX_COLOURS that a slot would otherwise start.
uint32_t Pal_QueueRamp(native_ctx_t* ctx, uint32_t from, uint32_t to, uint16_t offset, int16_t frames,
                       uint16_t count);
uint32_t Pal_FadeOut001866(native_ctx_t* ctx, uint32_t palette, uint16_t offset, int16_t frames, uint16_t count);
uint32_t Pal_FadeIn001890(native_ctx_t* ctx, uint32_t palette, uint16_t offset, int16_t frames, uint16_t count);
// Frees every ramp slot and stops the palette-animation stream.
void Pal_ClearRamps(native_ctx_t* ctx);

// Once a frame: steps every ramp and queues its colours, then feeds the
// palette-animation stream into the queue. Declines, before any write, when
// a slot in use counts more colours than a slot holds.
int Fn_0016AA(native_ctx_t* ctx, native_regs_t* regs);
// Steps D6 colour states at A2 and packs them into palette longs at A3;
// declines on a count past PAL_RAMP_MAX_COLOURS.
int Fn_001738(native_ctx_t* ctx, native_regs_t* regs);
// Arms the palette-animation stream with list D0 of the bank table at A0.
int Fn_001608(native_ctx_t* ctx, native_regs_t* regs);

// Loads bank list `index` of `table` into palette RAM and leaves in `regs`
// the registers the 68k loader leaves. Declines when the list's items
// together copy more than 65,536 longs.
int Kernel_SoundRelay(native_ctx_t* ctx, uint32_t table, uint32_t base, uint32_t index, native_regs_t* regs);
// Whether bank list `index` of `table` loads without declining; reads only, so
// a caller can decide before its first sound or video write.
bool Pal_BankListFits(native_ctx_t* ctx, uint32_t table, uint32_t index);
// Whether Fn_0014DA's two lists load without declining.
bool Pal_BankListsFit_0014DA(native_ctx_t* ctx);
int Kernel_SoundBank0_0014DA(native_ctx_t* ctx);
int Kernel_SoundBank1_001504(native_ctx_t* ctx);
// List (low byte of D0) mod 6 of table A, then list 0 of table B.
int Kernel_SoundBank0_0014DA_Regs(native_ctx_t* ctx, native_regs_t* regs);
// List 0 of table A, then list 0 of table B.
int Fn_0014DA(native_ctx_t* ctx, native_regs_t* regs);
// List (low byte of D0) mod 6 of table A.
int Fn_0014E8(native_ctx_t* ctx, native_regs_t* regs);
// List (low byte of D0) AND 7 of table B.
int Fn_001504(native_ctx_t* ctx, native_regs_t* regs);
// List D0 of the table at A0 with the sources at A1.
int Fn_001520(native_ctx_t* ctx, native_regs_t* regs);

// Blends 64 bytes: (a x (65535 - w) + b x w) / 65535 per byte.
void Pal_Blend64(native_ctx_t* ctx, uint32_t dst, uint32_t a, uint32_t b, uint16_t w);
// Fills 16 consecutive palette banks with blends of palette A's two halves
// and palette B, weights rising by 1920 every second bank, and queues them.
void pal_blend_upload_16(native_ctx_t* ctx, uint32_t pal_a, uint32_t pal_b, uint32_t dst, uint16_t weight,
                         uint16_t offset);
void Pal_UploadFade15458C(native_ctx_t* ctx);
void Pal_UploadFade1549AE(native_ctx_t* ctx);
void Pal_UploadFade154DD0(native_ctx_t* ctx);
void Pal_UploadFade1551F2(native_ctx_t* ctx);
void Pal_UploadFade150156(native_ctx_t* ctx);
void Pal_UploadFade150578(native_ctx_t* ctx);
void Pal_UploadFade15099A(native_ctx_t* ctx);
// 16-step gradients from the 64 bytes after a palette to the palette itself.
void Pal_UploadFade163D1A(native_ctx_t* ctx);
void Pal_UploadFade16413C(native_ctx_t* ctx);

// The background ramps chosen by the background phase.
void Stage_Fade146006(native_ctx_t* ctx);

// Start of the slot-15 task: no ramps, no stream.
void TaskSlot15_Init(native_ctx_t* ctx);

extern const tq_native_group_t tq_rows_palette;
