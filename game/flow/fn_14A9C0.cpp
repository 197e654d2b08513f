// Palette programs of the zone backgrounds.
#include <array>

#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/bg_palette.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {

// Palette blocks of ram_bg_state, 64 bytes (16 colours) each.
constexpr uint32_t BLOCK_SIZE = 64;
constexpr uint16_t BLOCK_COLOURS = 16;

// Ramp slots: {count, frames, offset}; per colour {r, g, b, r step, g step, b step}.
constexpr uint32_t RAMP_SLOT = 6;
// Byte offsets inside a slot; the count sits at offset 0 and also marks the slot as taken when it
// is not zero.
constexpr uint32_t RAMP_FRAMES = 2, RAMP_OFFSET = 4;
// 384 bytes are 32 colours of 12 bytes, so a ramp of more than 32 colours would run into the next
// slot's state.
constexpr uint32_t RAMP_SLOT_COLOURS = 384;
constexpr uint32_t RAMP_COLOUR = 12, RAMP_STEPS = 6;

// The two queue calls differ in what they get: the fn_auto one is also handed the register file.
// Programs on the upload path set D7 themselves.
enum class Queue { upload, fn_auto };

// Block k of `blocks` blended from a and b with weight(k), then queued to
// offset + 64k.
template <class Weight>
void banded(native_ctx_t* c, native_regs_t* r, Queue q, uint32_t blocks, uint32_t n, uint32_t a, uint32_t b,
            uint16_t offset, Weight weight) {
    // Both sources stay the same for the n blocks; the weight and the destination change. Blending
    // comes first, since the queued source is the blended block.
    for (uint32_t k = 0; k < n; k++) {
        const uint32_t block = blocks + BLOCK_SIZE * k;
        Pal_Blend64(c, block, a, b, weight(k));
        const uint16_t to = uint16_t(offset + BLOCK_SIZE * k);
        if (q == Queue::fn_auto)
            FnAuto_QueuePalette(c, r, block, to, BLOCK_COLOURS, 0);
        else
            Pal_QueueUpload(c, block, to, BLOCK_COLOURS);
    }
}

// Mem_CopyLongs takes the number of longs minus one, so 128 bytes pass 31. The size must be a
// multiple of 4 and not 0, which would wrap to 0xFFFF.
void copy_bytes(native_ctx_t* c, uint32_t from, uint32_t to, uint16_t bytes) {
    Mem_CopyLongs(c, from, to, uint16_t(bytes / 4 - 1));
}

uint32_t ramp_or_none(uint32_t slot) { return slot == 0 ? 0xFFFFFFFF : slot; }

// Falls by 0x1100 a block and stays at 0 for the last three. Fn_15CD38 indexes it by block, so it
// needs one entry for each of its 18 blocks.
constexpr uint16_t WEIGHTS_15CD38[18] = {0xFF00, 0xEE00, 0xDD00, 0xCC00, 0xBB00, 0xAA00, 0x9900, 0x8800, 0x7700,
                                         0x6600, 0x5500, 0x4400, 0x3300, 0x2200, 0x1100, 0x0000, 0x0000, 0x0000};

int fixed_fade(native_regs_t* r, native_ctx_t* c, void (*fade)(native_ctx_t*)) {
    fade(c);
    tq_set_low_word(&r->d[7], 0xFFFF);
    return 0;
}

}  // namespace

// Takes the first slot whose count is 0 and sets up a ramp of 128 frames. With no free slot it
// returns 0xFFFFFFFF and writes nothing. A count of 0 would leave the slot looking free.
uint32_t Pal_ClaimRamp128(native_ctx_t* c, uint32_t from, uint32_t to, uint16_t offset, uint16_t count) {
    uint32_t s = 0;
    while (s < PAL_RAMP_SLOTS && rd16(c, PAL_RAMPS + RAMP_SLOT * s) != 0) s++;
    if (s == PAL_RAMP_SLOTS) return 0xFFFFFFFF;
    const uint32_t slot = PAL_RAMPS + RAMP_SLOT * s;
    wr16(c, slot, count);
    wr16(c, slot + RAMP_FRAMES, 128);
    wr16(c, slot + RAMP_OFFSET, offset);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t state = PAL_RAMP_COLOURS + RAMP_SLOT_COLOURS * s + RAMP_COLOUR * i;
        for (uint32_t ch = 0; ch < 3; ch++) {
            // Colours are 4 bytes with the first one skipped. Channels are held as 8.8 fixed
            // point, so a step can be a fraction of a level.
            const int32_t current = int32_t(rd8(c, from + 4 * i + 1 + ch)) << 8;
            const int32_t target = int32_t(rd8(c, to + 4 * i + 1 + ch)) << 8;
            wr16(c, state + 2 * ch, uint16_t(current));
            // Twice the difference in levels, which over 128 frames adds up to the difference
            // times 256. From 0x10 to 0x50 the step is 128, and 128 * 128 = 0x4000, exactly 0x40
            // levels.
            wr16(c, state + RAMP_STEPS + 2 * ch, uint16_t(uint32_t((target - current) >> 8) << 1));
        }
    }
    return slot;
}

// ---- banded blends ---------------------------------------------------------------

int Fn_14A9C0(native_ctx_t* c, native_regs_t* r) {
    // Weights run from 0xBA00 down to 0x6000. Fn_14AD62 carries on at 0x5A00 and ends at 0, and
    // its palette offset 0x2000 follows the 0x400 bytes written here, so the two form one series
    // of 32 bands.
    banded(c, r, Queue::fn_auto, PAL_BLEND_A, 16, 0x0234C0, 0x16A290, 0x1C00,
           [](uint32_t k) { return uint16_t(0xBA00 - 0x600 * k); });
    return 0;
}

int Fn_14AD62(native_ctx_t* c, native_regs_t* r) {
    banded(c, r, Queue::upload, PAL_BLEND_C, 16, 0x0234C0, 0x16A290, 0x2000,
           [](uint32_t k) { return uint16_t(0x5A00 - 0x600 * k); });
    r->d[7] = 0x0000FFFF;
    return 0;
}

// Eighteen blocks; the weight stops rising after the sixteenth.
int Fn_14C04E(native_ctx_t* c, native_regs_t* r) {
    // Block 15 gets 0x7800, and blocks 16 and 17 both get 0x8000.
    banded(c, r, Queue::fn_auto, PAL_BLEND_B, 18, 0x0232C0, 0x16A290, 0x1D00,
           [](uint32_t k) { return uint16_t(k < 16 ? 0x800 * k : 0x8000); });
    return 0;
}

int Fn_15CD38(native_ctx_t* c, native_regs_t* r) {
    banded(c, r, Queue::fn_auto, PAL_BLEND_B, 18, 0x023B40, 0x15D5A4, 0x1C00,
           [](uint32_t k) { return WEIGHTS_15CD38[k]; });
    return 0;
}

int Fn_15E0DA(native_ctx_t* c, native_regs_t* r) {
    // Weights rise from 0 to 0x7800, filling palette offsets 0x3C00 to 0x3FFF.
    banded(c, r, Queue::upload, PAL_BLEND_A, 16, 0x023FC0, 0x16A290, 0x3C00,
           [](uint32_t k) { return uint16_t(0x800 * k); });
    tq_set_low_word(&r->d[7], 0xFFFF);
    return 0;
}

// Even blocks from the palette, odd ones from the 64 bytes after it.
int Fn_14FD34(native_ctx_t* c, native_regs_t* r) {
    pal_blend_upload_16(c, 0x150F3C, 0x150DBC, PAL_BLEND_A, 0, 0x3000);
    r->d[7] = 0x0000FFFF;
    return 0;
}

// ---- fixed fades -------------------------------------------------------------------

int Fn_150156(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade150156); }
int Fn_150578(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade150578); }
int Fn_15099A(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade15099A); }
int Fn_15458C(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade15458C); }
int Fn_1549AE(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade1549AE); }
int Fn_154DD0(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade154DD0); }
int Fn_1551F2(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade1551F2); }
int Fn_163D1A(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade163D1A); }
int Fn_16413C(native_ctx_t* c, native_regs_t* r) { return fixed_fade(r, c, Pal_UploadFade16413C); }

// ---- copies and ramps ----------------------------------------------------------------

// 32 colours copied, 25 of them queued.
int Fn_14C464(native_ctx_t* c, native_regs_t*) {
    // The copy has to come first, because the upload is queued from it.
    copy_bytes(c, 0x14C4B6, PAL_BLEND_A, 128);
    Pal_QueueUpload(c, PAL_BLEND_A, 0xE00, 25);
    return 0;
}

int Fn_151640(native_ctx_t* c, native_regs_t*) {
    constexpr uint32_t TO = PAL_BLEND_A + 0x80;
    copy_bytes(c, 0x14E19A, TO, 64);
    Pal_QueueUpload(c, TO, 0xB80, 16);
    return 0;
}

// The first upload is queued from ROM, not from the copy.
int Fn_15F172(native_ctx_t* c, native_regs_t* r) {
    copy_bytes(c, 0x025240, PAL_BLEND_A, 128);
    Pal_QueueUpload(c, 0x025240, 0xF00, 24);
    Pal_QueueRamp(c, 0x15F994, 0x0256C0, 0x1380, 256, 27);
    Pal_QueueRamp(c, 0x15FA00, 0x025A40, 0x1700, 256, 9);
    Pal_QueueRamp(c, 0x15FA40, 0x025A80, 0x1740, 256, 10);
    r->d[0] = ramp_or_none(Pal_QueueRamp(c, 0x15FABC, 0x15FA78, 0x1310, 128, 13));
    // The copied range starts 16 bytes before 0x15FA78, so it holds the 13 target colours of the
    // ramp queued just above.
    copy_bytes(c, 0x15FA68, PAL_BLEND_A + 0x180, 128);
    return 0;
}

// Background object: section-7 words, playfield 1 and the stage scroll
// stopped, and two ramps toward the zone's colours.
int Fn_1671C4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sec7 = HW_LINE_SPRITE_PRIO + rd16(c, RAM_LINE_OFFSET);
    for (uint32_t line = 0; line <= 231; line++) wr16(c, sec7 + 2 * line, 0xDDDD);
    wr32(c, RAM_PF1_SCROLL_Y, 0);
    wr32(c, RAM_PF1_POS_Y, 0);
    // Keeps the top seven bits, which rounds the pixel position down to a multiple of 512 and
    // drops the fraction: 564 (0x0234) becomes 512. Scroll and position get the same treatment.
    wr32(c, RAM_PF1_SCROLL_X, rd32(c, RAM_PF1_SCROLL_X) & 0xFE000000);
    wr32(c, RAM_PF1_POS_X, rd32(c, RAM_PF1_POS_X) & 0xFE000000);
    wr32(c, RAM_SCROLL_VEL, 0);
    wr32(c, RAM_SCROLL_VEL_Y, 0);
    // 192 bytes are 48 colours, the 32 and 16 target colours of the two ramps below, which lie
    // back to back in ROM.
    copy_bytes(c, 0x167FEE, PAL_BLEND_A + 0x80, 192);
    Pal_QueueRamp(c, 0x023AC0, 0x167FEE, 0xF80, 128, 32);
    r->d[0] = ramp_or_none(Pal_QueueRamp(c, 0x023F40, 0x16806E, 0x1400, 128, 16));
    Obj_SetState(c, r->a[0], 0x1672A8);
    return 0;
}

// Ramps the palette ranges at 0xF80 and 0x1400 toward 0x023AC0 and 0x023F40, the colours Fn_1671C4
// started from, and adds a third range. The target colours are first copied to PAL_BLEND_A. D0
// reports the third claim alone, 0xFFFFFFFF when no slot was free.
int Fn_167A04(native_ctx_t* c, native_regs_t* r) {
    copy_bytes(c, 0x023AC0, PAL_BLEND_A + 0x80, 128);
    copy_bytes(c, 0x023F40, PAL_BLEND_A + 0x100, 64);
    copy_bytes(c, 0x01BB80, PAL_BLEND_A + 0x180, 128);
    Pal_ClaimRamp128(c, 0x167F2E, 0x023AC0, 0xF80, 32);
    Pal_ClaimRamp128(c, 0x167FAE, 0x023F40, 0x1400, 16);
    r->d[0] = Pal_ClaimRamp128(c, 0x1680AE, 0x01BB80, 0x7680, 32);
    return 0;
}

TQ_WRAP_FN(14A9C0)
TQ_WRAP_FN(14AD62)
TQ_WRAP_FN(14C04E)
TQ_WRAP_FN(14C464)
TQ_WRAP_FN(14FD34)
TQ_WRAP_FN(150156)
TQ_WRAP_FN(150578)
TQ_WRAP_FN(15099A)
TQ_WRAP_FN(151640)
TQ_WRAP_FN(15458C)
TQ_WRAP_FN(1549AE)
TQ_WRAP_FN(154DD0)
TQ_WRAP_FN(1551F2)
TQ_WRAP_FN(15CD38)
TQ_WRAP_FN(15E0DA)
TQ_WRAP_FN(15F172)
TQ_WRAP_FN(163D1A)
TQ_WRAP_FN(16413C)
TQ_WRAP_FN(1671C4)
TQ_WRAP_FN(167A04)

namespace {
// Rows and wrappers go in pairs; std::size below picks up the new length.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(14A9C0), TQ_ROW_FN(14AD62), TQ_ROW_FN(14C04E), TQ_ROW_FN(14C464), TQ_ROW_FN(14FD34),
    TQ_ROW_FN(150156), TQ_ROW_FN(150578), TQ_ROW_FN(15099A), TQ_ROW_FN(151640), TQ_ROW_FN(15458C),
    TQ_ROW_FN(1549AE), TQ_ROW_FN(154DD0), TQ_ROW_FN(1551F2), TQ_ROW_FN(15CD38), TQ_ROW_FN(15E0DA),
    TQ_ROW_FN(15F172), TQ_ROW_FN(163D1A), TQ_ROW_FN(16413C), TQ_ROW_FN(1671C4), TQ_ROW_FN(167A04),
};
}  // namespace

const tq_native_group_t tq_rows_bg_palette = {"bg_palette", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
