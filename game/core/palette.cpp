/*
 * Brings colours into palette RAM by two routes. Ramps, the animation stream and the background
 * blends append uploads through queue_push, and Fn_00161E later copies them out and empties the
 * queue. The bank loaders built on Kernel_SoundRelay skip the queue and copy a whole list at once,
 * despite their sound names. State lives in the game's own RAM, reached through ctx. The queue
 * keeps source addresses, not colours, so a buffer must hold its contents until the flush.
 * Routines returning int give 0 when done and -1 when they decline.
 */
#include <array>

#include "game/core/palette.h"

#include "game/core/ram.h"
#include "native/tq_wrappers.h"

namespace {

// A ramp slot: u16 colour count (0 = free), u16 frames left, u16 palette offset.
constexpr uint32_t RAMP_SLOT_SIZE = 6;
// Byte offsets of the three fields within a slot.
constexpr uint32_t RAMP_COUNT = 0, RAMP_FRAMES = 2, RAMP_OFFSET = 4;
// 32 colours of 12 bytes each. With the 128 bytes of results (32 longs) below, this sets
// PAL_RAMP_MAX_COLOURS: one colour more would run into the next slot's data.
constexpr uint32_t RAMP_COLOURS_PER_SLOT = 384;
constexpr uint32_t RAMP_RESULTS_PER_SLOT = 128;
// A colour state: u16 red, green, blue in 8.8, then their s16 steps.
constexpr uint32_t COLOUR_STATE_SIZE = 12;
// Byte offset of the steps: they follow the three u16 channel values.
constexpr uint32_t COLOUR_STEPS = 6;

// A queued upload: u16 colour count, u32 source, u16 palette offset.
constexpr uint32_t UPLOAD_SIZE = 8;
constexpr uint16_t FLUSH_PENDING = 2;

// A bank item: u16 longs, u16 source offset, u16 palette offset.
constexpr uint32_t BANK_ITEM_SIZE = 6;
// A bank list copies longs into 32 KB of palette RAM; more than 65,536 in all
// can only come from a broken list.
constexpr uint32_t BANK_LIST_MAX_LONGS = 65536;

uint32_t ramp_slot(uint32_t s) { return PAL_RAMPS + RAMP_SLOT_SIZE * s; }

// The queue rule shared by every form of the upload call.
void queue_push(native_ctx_t* ctx, uint32_t source, uint16_t offset, uint16_t count) {
    const int16_t queued = s16at(ctx, PAL_QUEUE_COUNT);
    // The caller gets no sign that its upload was dropped; a full queue is left exactly as it was.
    if (queued >= int16_t(PAL_QUEUE_SLOTS)) return;
    // With two uploads already queued the new entry goes to PAL_QUEUE + 16.
    const uint32_t e = PAL_QUEUE + uint32_t(int32_t(queued) * int32_t(UPLOAD_SIZE));
    wr16(ctx, e, count);
    wr32(ctx, e + 2, source);
    wr16(ctx, e + 6, offset);
    wr16(ctx, PAL_QUEUE_PENDING, FLUSH_PENDING);
    wr16(ctx, PAL_QUEUE_COUNT, uint16_t(queued + 1));
}

// A 68k word write to a data register leaves the upper half alone; the register results below
// depend on that.
uint32_t set_low_word(uint32_t reg, uint32_t v) { return (reg & 0xFFFF0000u) | (v & 0xFFFF); }

// divu.w of the low byte of D0: quotient in the low word, remainder in the
// high word. The remainder picks the list.
uint32_t divide_byte(uint32_t d0, uint32_t divisor) {
    // A low byte of 20 with divisor 6 gives 0x00020003: quotient 3, remainder 2, so the callers'
    // shift by 16 picks list 2.
    const uint32_t b = d0 & 0xFF;
    return (b % divisor) << 16 | (b / divisor);
}

}  // namespace

void Pal_QueueUpload(native_ctx_t* ctx, uint32_t source, uint16_t offset, uint16_t count) {
    queue_push(ctx, source, offset, count);
}

void FnAuto_QueuePalette(native_ctx_t* ctx, native_regs_t* regs, uint32_t source, uint16_t offset, uint16_t count,
                         uint32_t ret68k) {
    const uint32_t sp = regs->a[7];
    // Arguments go on last first, each as a long. The four longs take 16 bytes and the six saved
    // registers 24 more, which is why the register block starts at sp - 40.
    wr32(ctx, sp - 4, count);
    wr32(ctx, sp - 8, offset);
    wr32(ctx, sp - 12, source);
    wr32(ctx, sp - 16, ret68k);
    // movem.l d0-d2/a0/a2/a6,-(sp) inside the queue routine
    const uint32_t saved[] = {regs->d[0], regs->d[1], regs->d[2], regs->a[0], regs->a[2], regs->a[6]};
    for (uint32_t i = 0; i < 6; i++) wr32(ctx, sp - 40 + 4 * i, saved[i]);
    queue_push(ctx, source, offset, count);
    // Reloads the registers from the stack image, as the routine's closing movem does, so the
    // caller sees them unchanged.
    regs->d[0] = rd32(ctx, sp - 40);
    regs->d[1] = rd32(ctx, sp - 36);
    regs->d[2] = rd32(ctx, sp - 32);
    regs->a[0] = rd32(ctx, sp - 28);
    regs->a[2] = rd32(ctx, sp - 24);
    regs->a[6] = rd32(ctx, sp - 20);
}

bool Pal_FlushDeclines(native_ctx_t* ctx) {
    const uint16_t pending = rd16(ctx, PAL_QUEUE_PENDING);
    // Any bit other than bit 1 declines: 0 and 2 pass, 3 does not. The count matters only while a
    // flush is pending, because with 0 the flush returns before reading it.
    if (pending & ~FLUSH_PENDING) return true;
    // A count past the queue is not one the game writes.
    return pending == FLUSH_PENDING && rd16(ctx, PAL_QUEUE_COUNT) > PAL_QUEUE_SLOTS;
}

int Fn_00161E(native_ctx_t* ctx, native_regs_t* regs) {
    // Checked before the first write, so a decline leaves queue and palette RAM untouched.
    if (Pal_FlushDeclines(ctx)) return -1;
    if (rd16(ctx, PAL_QUEUE_PENDING) == 0) {
        regs->d[0] = 0;
        return 0;
    }
    const uint16_t queued = rd16(ctx, PAL_QUEUE_COUNT);
    wr16(ctx, PAL_QUEUE_PENDING, 0);
    uint32_t e = PAL_QUEUE;
    for (uint32_t i = 0; i < queued; i++, e += UPLOAD_SIZE) {
        const uint16_t longs = rd16(ctx, e);
        const uint32_t source = rd32(ctx, e + 2);
        uint16_t offset = rd16(ctx, e + 6);
        // The u16 offset wraps within 64 KB: after 0xFFFC the next long goes to offset 0. The
        // source address is a full 32-bit value and does not wrap that way.
        for (uint32_t k = 0; k < longs; k++, offset += 4) wr32(ctx, PAL_RAM + offset, rd32(ctx, source + 4 * k));
    }
    wr16(ctx, PAL_QUEUE_COUNT, 0);
    regs->a[0] = PAL_RAM;
    // A2 ends just past the last upload copied, PAL_QUEUE + 24 after three.
    regs->a[2] = e;
    return 0;
}

uint32_t Pal_QueueRamp(native_ctx_t* ctx, uint32_t from, uint32_t to, uint16_t offset, int16_t frames,
                       uint16_t count) {
    uint32_t s = 0;
    while (s < PAL_RAMP_SLOTS && rd16(ctx, ramp_slot(s) + RAMP_COUNT) != 0) s++;
    // A full slot table is tested before the colour count, so an oversized ramp returns 0, not
    // PAL_RAMP_DECLINED, when no slot is free.
    if (s == PAL_RAMP_SLOTS) return 0;
    if (frames > 0 && count > PAL_RAMP_MAX_COLOURS) return PAL_RAMP_DECLINED;
    const uint32_t slot = ramp_slot(s);
    // Written even when frames is 0 or negative. The slot still counts as free, because only its
    // colour count marks it as used.
    wr16(ctx, slot + RAMP_FRAMES, uint16_t(frames));
    if (frames <= 0) return 0;  // the slot stays free
    wr16(ctx, slot + RAMP_COUNT, count);
    if (count == 0) return 0;
    wr16(ctx, slot + RAMP_OFFSET, offset);
    uint32_t state = PAL_RAMP_COLOURS + RAMP_COLOURS_PER_SLOT * s;
    for (uint32_t k = 0; k < count; k++, state += COLOUR_STATE_SIZE) {
        for (uint32_t c = 0; c < 3; c++) {
            // The + 1 skips the zero byte that leads each palette long; the shift turns the 8-bit
            // channel into 8.8.
            const int32_t start = rd8(ctx, from + 4 * k + 1 + c) << 8;
            const int32_t target = rd8(ctx, to + 4 * k + 1 + c) << 8;
            wr16(ctx, state + 2 * c, uint16_t(start));
            // Division truncates toward zero, so a ramp can stop just short of its target: 0 to
            // 0x10 over 48 frames steps by 85 and ends at 4080 (0x0FF0), shown as 0x0F. With
            // frames = 1 a step can exceed s16, but the 16-bit add in Fn_001738 wraps it back to
            // the right value.
            wr16(ctx, state + COLOUR_STEPS + 2 * c, uint16_t((target - start) / frames));
        }
    }
    return slot;
}

uint32_t Pal_FadeOut001866(native_ctx_t* ctx, uint32_t palette, uint16_t offset, int16_t frames, uint16_t count) {
    // Runs from PAL_FIXED to `palette`; Pal_FadeIn001890 swaps the two ends.
    return Pal_QueueRamp(ctx, PAL_FIXED, palette, offset, frames, count);
}

uint32_t Pal_FadeIn001890(native_ctx_t* ctx, uint32_t palette, uint16_t offset, int16_t frames, uint16_t count) {
    return Pal_QueueRamp(ctx, palette, PAL_FIXED, offset, frames, count);
}

void Pal_ClearRamps(native_ctx_t* ctx) {
    // A zero count is enough to free a slot; its other fields are rewritten by the next ramp that
    // starts there. Uploads already queued stay queued.
    for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) wr16(ctx, ramp_slot(s) + RAMP_COUNT, 0);
    wr16(ctx, PAL_ANIM_LEFT, 0);
}

int Fn_001738(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t states = regs->a[2], results = regs->a[3];
    const uint32_t count = regs->d[6] & 0xFFFF;
    if (count > PAL_RAMP_MAX_COLOURS) return -1;
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t st = states + COLOUR_STATE_SIZE * k;
        uint32_t colour = 0;
        for (uint32_t c = 0; c < 3; c++) {
            // The step is added before the colour is packed, so the first frame already shows one
            // step away from the start palette.
            const uint16_t v = uint16_t(rd16(ctx, st + 2 * c) + rd16(ctx, st + COLOUR_STEPS + 2 * c));
            wr16(ctx, st + 2 * c, v);
            // Keeps the whole part of each 8.8 channel: 0x1234, 0x5678, 0x9ABC pack to 0x0012569A.
            colour = colour << 8 | v >> 8;
        }
        wr32(ctx, results + 4 * k, colour);
    }
    return 0;
}

int Fn_0016AA(native_ctx_t* ctx, native_regs_t* regs) {
    // All slots are checked before any is stepped, so a decline never leaves some ramps a frame
    // ahead. It also means the Fn_001738 call below cannot decline, and its result is ignored.
    for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++)
        if (rd16(ctx, ramp_slot(s) + RAMP_COUNT) > PAL_RAMP_MAX_COLOURS) return -1;
    // Works on a copy, so the caller's registers keep their values.
    native_regs_t work = *regs;
    for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) {
        const uint32_t slot = ramp_slot(s);
        const uint16_t count = rd16(ctx, slot + RAMP_COUNT);
        if (count == 0) continue;
        work.a[2] = PAL_RAMP_COLOURS + RAMP_COLOURS_PER_SLOT * s;
        // Results have their own block per slot because the queue only stores this address; the
        // colours must survive until the flush.
        work.a[3] = PAL_RAMP_RESULTS + RAMP_RESULTS_PER_SLOT * s;
        work.d[6] = set_low_word(work.d[6], count);
        Fn_001738(ctx, &work);
        // The game's call leaves its return address below A7, but which
        // address inside this routine that is is not known, so it is written
        // as 0; nothing reads it back.
        FnAuto_QueuePalette(ctx, &work, work.a[3], rd16(ctx, slot + RAMP_OFFSET), count, 0);
        const uint16_t frames = rd16(ctx, slot + RAMP_FRAMES);
        wr16(ctx, slot + RAMP_FRAMES, uint16_t(frames - 1));
        // The last step is queued before the slot is freed, so a ramp of 48 frames steps 48 times.
        // A step counts even if the full queue dropped its upload.
        if (frames == 1) wr16(ctx, slot + RAMP_COUNT, 0);
    }

    int16_t left = s16at(ctx, PAL_ANIM_LEFT);
    // Runs after the ramps, which therefore get queue entries first; the stream takes what is
    // left.
    if (left > 0) {
        const uint32_t base = rd16(ctx, PAL_ANIM_SELECT) == 0 ? PAL_BANK_BASE_A : PAL_BANK_BASE_B;
        uint32_t item = rd32(ctx, PAL_ANIM_PTR);
        // At most one item per free queue entry, so at most 32 a frame.
        while (s16at(ctx, PAL_QUEUE_COUNT) < int16_t(PAL_QUEUE_SLOTS)) {
            queue_push(ctx, base + rd16(ctx, item + 2), rd16(ctx, item + 4), rd16(ctx, item));
            item += BANK_ITEM_SIZE;
            left = int16_t(left - 1);
            // Pointer and count are saved after each item, so a stream cut off by a full queue
            // resumes at the next item on a later call.
            wr32(ctx, PAL_ANIM_PTR, item);
            wr16(ctx, PAL_ANIM_LEFT, uint16_t(left));
            if (left == 0) break;
        }
    }
    return 0;
}

int Fn_001608(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t entry = regs->a[0] + 8 * regs->d[0];
    const uint32_t list = rd32(ctx, entry);
    const uint32_t n = rd32(ctx, entry + 4);
    // The entry stores the item count less one, so 5 arms 6 items. Zero or a negative value leaves
    // the current stream running, whereas Kernel_SoundRelay loads one item for zero.
    // PAL_ANIM_SELECT, which picks the source base, is not set here.
    if (int32_t(n) > 0) {
        regs->d[1] = set_low_word(n, n + 1);
        wr16(ctx, PAL_ANIM_LEFT, uint16_t(n + 1));
        wr32(ctx, PAL_ANIM_PTR, list);
    } else {
        regs->d[1] = n;
    }
    return 0;
}

bool Pal_BankListFits(native_ctx_t* ctx, uint32_t table, uint32_t index) {
    const uint32_t entry = table + 8 * (index & 0xFF);
    const uint32_t list = rd32(ctx, entry);
    const uint32_t n = rd32(ctx, entry + 4);
    // A negative count makes the loader copy nothing, so there is nothing to refuse.
    if (int32_t(n) < 0) return true;
    // The item loop counts down the low word of the count (dbra).
    const uint32_t items = (n & 0xFFFF) + 1;
    // Cannot overflow: the loop leaves as soon as the total passes 65,536, and one item adds at
    // most 65,535.
    uint32_t total = 0;
    for (uint32_t i = 0; i < items; i++) {
        total += rd16(ctx, list + BANK_ITEM_SIZE * i);
        if (total > BANK_LIST_MAX_LONGS) return false;
    }
    return true;
}

bool Pal_BankListsFit_0014DA(native_ctx_t* ctx) {
    return Pal_BankListFits(ctx, PAL_BANK_TABLE_A, 0) && Pal_BankListFits(ctx, PAL_BANK_TABLE_B, 0);
}

int Kernel_SoundRelay(native_ctx_t* ctx, uint32_t table, uint32_t base, uint32_t index, native_regs_t* regs) {
    const uint32_t entry = table + 8 * (index & 0xFF);
    const uint32_t list = rd32(ctx, entry);
    const uint32_t n = rd32(ctx, entry + 4);
    // An empty list counts as success: palette RAM stays as it is and only the registers set up
    // before the copy change.
    if (int32_t(n) < 0) {
        regs->a[0] = table;
        regs->a[1] = base;
        regs->a[2] = list;
        regs->d[3] = n;
        return 0;
    }
    // Comes before the first palette write, so a declined list loads nothing at all.
    if (!Pal_BankListFits(ctx, table, index)) return -1;
    const uint32_t items = (n & 0xFFFF) + 1;
    uint32_t end = 0;  // source offset past the last item; items continue in its 64 KB page
    uint16_t pal = 0;
    uint32_t item = list;
    for (uint32_t i = 0; i < items; i++, item += BANK_ITEM_SIZE) {
        const uint16_t longs = rd16(ctx, item);
        // Only the low word of the source is replaced. If one item ends at 0x10000 and the next
        // gives offset 0x0020, reading goes on at 0x10020, not 0x0020; the order of items
        // therefore matters.
        const uint32_t src = (end & 0xFFFF0000u) | rd16(ctx, item + 2);
        pal = rd16(ctx, item + 4);
        for (uint32_t k = 0; k < longs; k++, pal += 4)
            wr32(ctx, PAL_RAM + ext_l(pal), rd32(ctx, base + src + 4 * k));
        end = src + 4 * longs;
    }
    regs->a[0] = PAL_RAM;
    regs->a[1] = base;
    regs->a[2] = item;
    regs->d[0] = end;
    regs->d[1] = set_low_word(regs->d[1], pal);
    // The low words of D2 and D3 are the loop counters, which dbra leaves at -1.
    regs->d[2] = set_low_word(regs->d[2], 0xFFFF);
    regs->d[3] = set_low_word(n, 0xFFFF);
    return 0;
}

int Kernel_SoundBank0_0014DA(native_ctx_t* ctx) {
    // The register results are discarded; zeroing them gives set_low_word defined upper halves to
    // keep. Unlike Fn_0014DA, this loads table A's list only.
    native_regs_t scratch{};
    return Kernel_SoundRelay(ctx, PAL_BANK_TABLE_A, PAL_BANK_BASE_A, 0, &scratch);
}

int Kernel_SoundBank1_001504(native_ctx_t* ctx) {
    native_regs_t scratch{};
    return Kernel_SoundRelay(ctx, PAL_BANK_TABLE_B, PAL_BANK_BASE_B, 0, &scratch);
}

int Fn_0014E8(native_ctx_t* ctx, native_regs_t* regs) {
    // Table A has room for six 8-byte entries before table B starts (0x16890 + 48 = 0x168C0), and
    // table B for eight before PAL_BANK_BASE_A, hence 6 here and 8 in Fn_001504.
    regs->d[0] = divide_byte(regs->d[0], 6);
    return Kernel_SoundRelay(ctx, PAL_BANK_TABLE_A, PAL_BANK_BASE_A, regs->d[0] >> 16, regs);
}

int Fn_001504(native_ctx_t* ctx, native_regs_t* regs) {
    regs->d[0] = divide_byte(regs->d[0], 8);
    return Kernel_SoundRelay(ctx, PAL_BANK_TABLE_B, PAL_BANK_BASE_B, regs->d[0] >> 16, regs);
}

int Kernel_SoundBank0_0014DA_Regs(native_ctx_t* ctx, native_regs_t* regs) {
    // If table B's list then declines, table A's is already in palette RAM.
    // Pal_BankListsFit_0014DA does not cover this case, as it tests list 0 of table A and not the
    // list D0 selects.
    if (Fn_0014E8(ctx, regs) < 0) return -1;
    return Kernel_SoundRelay(ctx, PAL_BANK_TABLE_B, PAL_BANK_BASE_B, 0, regs);
}

int Fn_0014DA(native_ctx_t* ctx, native_regs_t* regs) {
    // Table A is loaded before table B is checked, so a caller that needs both or neither asks
    // Pal_BankListsFit_0014DA first.
    if (Kernel_SoundRelay(ctx, PAL_BANK_TABLE_A, PAL_BANK_BASE_A, 0, regs) < 0) return -1;
    return Kernel_SoundRelay(ctx, PAL_BANK_TABLE_B, PAL_BANK_BASE_B, 0, regs);
}

int Fn_001520(native_ctx_t* ctx, native_regs_t* regs) {
    return Kernel_SoundRelay(ctx, regs->a[0], regs->a[1], regs->d[0], regs);
}

void Pal_Blend64(native_ctx_t* ctx, uint32_t dst, uint32_t a, uint32_t b, uint16_t w) {
    for (int i = 63; i >= 0; i--) {
        const uint64_t va = rd8(ctx, a + i), vb = rd8(ctx, b + i);
        // 0xFFFF00 is 65535 x 256, so the 256 factors cancel. Weight 0 gives a, 65535 gives b, and
        // fractions are cut: a = 0, b = 255, w = 0x8000 gives 127.
        wr8(ctx, dst + i, uint8_t((va * 256 * (65535 - w) + vb * 256 * w) / 0xFFFF00));
    }
}

void pal_blend_upload_16(native_ctx_t* ctx, uint32_t pal_a, uint32_t pal_b, uint32_t dst, uint16_t weight,
                         uint16_t offset) {
    for (uint32_t i = 0; i < 16; i++) {
        // Banks go in pairs of equal weight, the even one from the first 64 bytes of pal_a and the
        // odd one from the next 64. Over the 16 banks the weight rises by 7 x 1920 = 13440.
        const uint16_t w = uint16_t(weight + 1920 * (i / 2));
        Pal_Blend64(ctx, dst + 64 * i, pal_a + 64 * (i % 2), pal_b, w);
        // One call takes 16 of the 32 queue entries. Blocks that find the queue full are still
        // blended but never uploaded.
        queue_push(ctx, dst + 64 * i, uint16_t(offset + 64 * i), 16);
    }
}

namespace {

// Each _A palette is read for 128 bytes, each _B palette for 64.
constexpr uint32_t FADE_PAL_A = 0x247C0, FADE_PAL_B = 0x155898;
constexpr uint32_t FADE2_PAL_A = 0x150F3C, FADE2_PAL_B = 0x150DBC;

// Block i weighs palette `to` with 15 + 0x1110 i and the 64 bytes after it
// with the rest: block 0 is almost all the second half, block 15 all `to`.
void gradient_upload_16(native_ctx_t* ctx, uint32_t to, uint16_t offset) {
    for (uint32_t i = 0; i < 16; i++) {
        // The last block reaches 15 + 15 x 4368 = 65535, the full weight, without wrapping.
        const uint16_t w = uint16_t(15 + 0x1110 * i);
        // These 16 blocks cover the last two of PAL_BLEND_A and the first 14 of PAL_BLEND_C, so
        // blends waiting in those buffers must be flushed before this runs.
        Pal_Blend64(ctx, PAL_BLEND_B + 64 * i, to + 64, to, w);
        queue_push(ctx, PAL_BLEND_B + 64 * i, uint16_t(offset + 64 * i), 16);
    }
}

}  // namespace

// The next four calls form one long fade: each start weight is 8 x 1920 (0x3C00) above the last
// and each offset 16 x 64 bytes (0x400) further on. Neighbours alternate between PAL_BLEND_A and
// PAL_BLEND_C, which do not overlap, so two can wait for the same flush and just fill an empty
// queue.
void Pal_UploadFade15458C(native_ctx_t* ctx) { pal_blend_upload_16(ctx, FADE_PAL_A, FADE_PAL_B, PAL_BLEND_A, 0x0000, 0x3000); }
void Pal_UploadFade1549AE(native_ctx_t* ctx) { pal_blend_upload_16(ctx, FADE_PAL_A, FADE_PAL_B, PAL_BLEND_C, 0x3C00, 0x3400); }
void Pal_UploadFade154DD0(native_ctx_t* ctx) { pal_blend_upload_16(ctx, FADE_PAL_A, FADE_PAL_B, PAL_BLEND_A, 0x7800, 0x3800); }
void Pal_UploadFade1551F2(native_ctx_t* ctx) { pal_blend_upload_16(ctx, FADE_PAL_A, FADE_PAL_B, PAL_BLEND_C, 0xB400, 0x3C00); }
// The second palette pair uses the same weights and offsets as the first, without the step at
// 0x3000.
void Pal_UploadFade150156(native_ctx_t* ctx) { pal_blend_upload_16(ctx, FADE2_PAL_A, FADE2_PAL_B, PAL_BLEND_C, 0x3C00, 0x3400); }
void Pal_UploadFade150578(native_ctx_t* ctx) { pal_blend_upload_16(ctx, FADE2_PAL_A, FADE2_PAL_B, PAL_BLEND_A, 0x7800, 0x3800); }
void Pal_UploadFade15099A(native_ctx_t* ctx) { pal_blend_upload_16(ctx, FADE2_PAL_A, FADE2_PAL_B, PAL_BLEND_C, 0xB400, 0x3C00); }
// Both gradients build in PAL_BLEND_B, so the first must be flushed before the second is made.
// Their sources are adjacent 128-byte pairs.
void Pal_UploadFade163D1A(native_ctx_t* ctx) { gradient_upload_16(ctx, 0x164B2A, 0x3800); }
void Pal_UploadFade16413C(native_ctx_t* ctx) { gradient_upload_16(ctx, 0x164BAA, 0x3C00); }

void Stage_Fade146006(native_ctx_t* ctx) {
    constexpr uint32_t SKY = 0x2131C, GLOW = 0x1BCF4;
    constexpr int16_t FRAMES = 48;
    constexpr uint16_t GLOW_OFFSETS[] = {0x77F4, 0x45F4, 0x40F4, 0x4174};
    // The phase repeats every 128: ramps start at 17 and return at 81. The 64 phases between
    // exceed the 48 frames a ramp lasts, if the phase rises by one a frame. A second call in the
    // same phase would start the ramps again.
    const uint32_t phase = rd16(ctx, RAM_BG_PHASE) & 0x7F;
    if (phase != 0x11 && phase != 0x51) return;
    const bool back = phase == 0x51;  // the same ramps, back from the fixed palette
    auto ramp = [&](uint32_t pal, uint16_t offset, uint16_t count) {
        if (back) Pal_QueueRamp(ctx, PAL_FIXED, pal, offset, FRAMES, count);
        else Pal_QueueRamp(ctx, pal, PAL_FIXED, offset, FRAMES, count);
    };
    ramp(SKY, 0x18DC, 7);
    // With the sky ramp this takes five of the 16 slots. Results are ignored, so a ramp that finds
    // no free slot is skipped.
    for (uint16_t offset : GLOW_OFFSETS) ramp(GLOW, offset, 3);
}

void TaskSlot15_Init(native_ctx_t* ctx) { Pal_ClearRamps(ctx); }

// ---- rows -----------------------------------------------------------------------

TQ_WRAP_FN(0014DA)
TQ_WRAP_FN(0014E8)
TQ_WRAP_FN(001504)
TQ_WRAP_FN(001520)
TQ_WRAP_FN(001608)
TQ_WRAP_FN(00161E)
TQ_WRAP_FN(0016AA)
TQ_WRAP_FN(001738)

// The 68k routine saves D0-D2, A0, A2 and A6 below its return address.
int rts_native_001660(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] {
        const uint32_t sp = r->a[7];
        const uint32_t saved[] = {r->d[0], r->d[1], r->d[2], r->a[0], r->a[2], r->a[6]};
        // A7 already points at the return address here, so the block starts at sp - 24, not sp -
        // 40 as in FnAuto_QueuePalette. Source, offset and count lie above it at 4, 8 and 12.
        for (uint32_t i = 0; i < 6; i++) wr32(c, sp - 24 + 4 * i, saved[i]);
        Pal_QueueUpload(c, tq_arg_long(c, r, 4), uint16_t(tq_arg_long(c, r, 8)), uint16_t(tq_arg_long(c, r, 12)));
    });
}

int rts_native_146006(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Stage_Fade146006(c); });
}

int rts_ad_task_d15_init(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { TaskSlot15_Init(c); });
}

namespace {
// The three tq_row entries stand for void functions that take no registers, so they go through the
// hand-written wrappers above.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0014DA),
    TQ_ROW_FN(0014E8),
    TQ_ROW_FN(001504),
    TQ_ROW_FN(001520),
    TQ_ROW_FN(001608),
    TQ_ROW_FN(00161E),
    tq_row(0x001660, NATIVE_KIND_RTS, rts_native_001660, "Fn 0x001660 Pal_QueueUpload", TQ_MASKS_NONE),
    TQ_ROW_FN(0016AA),
    TQ_ROW_FN(001738),
    tq_row(0x003912, NATIVE_KIND_RTS, rts_ad_task_d15_init, "Task 0x003912 Slot15 init", TQ_MASKS_NONE),
    tq_row(0x146006, NATIVE_KIND_RTS, rts_native_146006, "Fn 0x146006 Stage_Fade146006", TQ_MASKS_NONE),
};
}  // namespace

const tq_native_group_t tq_rows_palette = {"palette", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
