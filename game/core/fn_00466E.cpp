// The EEPROM image: the bit-banged driver of the serial EEPROM, the block
// checksum, defaults from the game ROM, the settings reload and the
// high-score copies.
#include <array>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/settings.h"
#include "game/core/sprite.h"
#include "game/core/nested_call.h"

namespace {

// Keeps the settings and high-score image in work RAM in step with a serial EEPROM. At the bottom,
// Port drives the pins bit by bit and the word helpers build read, erase and write commands from
// it. Above that, rows load, store or compare a whole image, put the checksums in place and fill
// in defaults from ROM. A change goes into the RAM image first, then the checksums are renewed,
// then the image is written; a reload runs the other way and unpacks the image into the game's own
// variables.
enum : uint8_t { PIN_DI = 0x04, PIN_CLK = 0x08, PIN_CS = 0x10 };

// Each frame holds the start bit and opcode, with the word number ORed in below them. Reading word
// 5 sends 0x185 as ten bits, 0110000101, highest bit first.
enum : uint32_t {
    FRAME_EWEN = 0x130,
    FRAME_EWDS = 0x100,
    FRAME_READ = 0x180,
    FRAME_ERASE = 0x1C0,
    // The write frame carries the word number from bit 16 up and the data below it: word 5 with
    // 0x1234 becomes 0x1451234.
    FRAME_WRITE = 0x1400000,
};
constexpr uint32_t SHORT_FRAME_BITS = 10, WRITE_FRAME_BITS = 26;

constexpr uint32_t FAIL_TEXT_CELL = 0x61C81A;
constexpr uint16_t FAIL_TEXT_COLOUR = 8;

// ---- the driver ----------------------------------------------------------------------

struct Port {
    native_ctx_t* c;
    uint8_t s;  // the pin byte as last written

    // The only way the driver changes the pins: s, the shadow and the port get the same byte, so
    // the next command can start from the shadow. The chip's time moves on before the port
    // changes.
    void pin(uint8_t b) {
        s = b;
        wr8(c, RAM_EEP_SHADOW, b);
        vq_eeprom_advance(c, EEP_PIN_NS);
        wr8(c, HW_IO_PORT13, b);
    }
    uint32_t sample() {
        vq_eeprom_advance(c, EEP_PIN_NS);
        return rd8(c, HW_EEP_DO) & 1;
    }
    void frame(uint32_t bits, uint32_t n) {
        // Three writes send one bit: data with the clock low, then chip select high, then the
        // clock high, the edge on which the chip takes the bit. The mask 0xF3 clears only data and
        // clock, so chip select stays up between bits.
        for (uint32_t i = n; i-- > 0;) {
            const uint8_t b = uint8_t((s & 0xF3) | (((bits >> i) & 1) ? PIN_DI : 0));
            pin(b);
            pin(uint8_t(b | PIN_CS));
            pin(uint8_t(b | PIN_CS | PIN_CLK));
        }
    }
};

// Every command starts from the shadow and notes the status register.
Port begin(native_ctx_t* c, const native_regs_t* r) {
    // Drops the low four bits, the 68k's N, Z, V and C flags, and keeps the rest of the status
    // register.
    wr16(c, RAM_EEP_SR, uint16_t(r->sr & 0xFFF0));
    return {c, rd8(c, RAM_EEP_SHADOW)};
}

void enable_command(native_ctx_t* c, const native_regs_t* r, uint32_t frame, uint8_t drop_cs) {
    Port p = begin(c, r);
    p.frame(frame, SHORT_FRAME_BITS);
    // Deselects the chip with the clock high. Both drop_cs masks give the same byte, since the
    // clock bit is set again at once: 0x1C becomes 0x0C either way.
    p.pin(uint8_t((p.s & drop_cs) | PIN_CLK));
    for (int i = 0; i < 3; i++) {
        p.pin(uint8_t(p.s & ~PIN_CLK));
        p.pin(uint8_t(p.s | PIN_CLK));
    }
    p.pin(uint8_t(p.s | PIN_CLK));
}

void ewen(native_ctx_t* c, const native_regs_t* r) { enable_command(c, r, FRAME_EWEN, 0xEF); }
void ewds(native_ctx_t* c, const native_regs_t* r) { enable_command(c, r, FRAME_EWDS, 0xE7); }

uint16_t read_word(native_ctx_t* c, const native_regs_t* r, uint32_t n) {
    Port p = begin(c, r);
    p.frame(FRAME_READ | n, SHORT_FRAME_BITS);
    // The frame ends with the clock high, so it is lowered here with the chip still selected
    // before the data bits are clocked out.
    p.pin(uint8_t((p.s & ~PIN_CLK) | PIN_CS));
    uint16_t v = 0;
    for (int i = 0; i < 16; i++) {
        p.pin(uint8_t(p.s | PIN_CLK));
        p.pin(uint8_t(p.s & ~PIN_CLK));
        // Sampled after the falling edge, the bits arrive highest first and each shifts the
        // earlier ones up.
        v = uint16_t(v << 1 | p.sample());
    }
    p.pin(uint8_t(p.s & ~(PIN_CS | PIN_CLK)));
    return v;
}

// A chip that never signals ready costs the poll budget and no error; the
// read-back decides.
void wait_ready(Port& p) {
    // Dropping chip select after the last bit starts the chip's own erase or write cycle; raising
    // it again makes the data output show busy as 0 and ready as 1.
    p.pin(uint8_t(p.s & 0xE3));
    p.pin(uint8_t(p.s | PIN_CS));
    for (uint32_t i = 0; i < EEP_READY_POLLS; i++)
        if (p.sample()) break;
    p.pin(uint8_t(p.s & ~PIN_CS));
}

void erase_word(native_ctx_t* c, const native_regs_t* r, uint32_t n) {
    Port p = begin(c, r);
    p.frame(FRAME_ERASE | n, SHORT_FRAME_BITS);
    wait_ready(p);
}

void write_word(native_ctx_t* c, const native_regs_t* r, uint32_t n, uint16_t v) {
    Port p = begin(c, r);
    p.frame(FRAME_WRITE | n << 16 | v, WRITE_FRAME_BITS);
    wait_ready(p);
}

uint16_t image_word(native_ctx_t* c, uint32_t image, uint32_t n) { return rd16(c, image + 2 * n); }

// ---- nested calls ----------------------------------------------------------------------

int checksum(native_ctx_t* c, native_regs_t* r, uint32_t block, uint32_t length) {
    return nested_call(c, r, Fn_004BD2, nested_long_args({block, length}));
}

void checksum_both(native_ctx_t* c, native_regs_t* r) {
    checksum(c, r, RAM_SETTINGS, SETTINGS_BYTES);
    checksum(c, r, RAM_HISCORE_IMAGE, HISCORE_BLOCK_BYTES);
}

void copy_bytes(native_ctx_t* c, uint32_t from, uint32_t to, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) wr8(c, to + i, rd8(c, from + i));
}

// A failed EEPROM write: the game's failure screen, the two latches, and a
// decline so that the game program's routine runs again from its start.
// RAM is undone; the latch writes stay, and writing them again is harmless.
int write_failed(native_ctx_t* c) {
    Gfx_ClearAllLayers(c);
    uint32_t next = 0;
    Text_DrawString(c, nullptr, ROM_EEP_FAIL_TEXT, FAIL_TEXT_CELL, FAIL_TEXT_COLOUR, &next);
    wr8(c, HW_IO_LATCH1, 0);
    wr8(c, HW_IO_LATCH5, 0);
    Sprite_ClearAll(c);
    Gfx_ClearAllLayers(c);
    return -1;
}

// Stores the image that starts at RAM_SETTINGS and judges it by d0, where Fn_0046C0 leaves 0 for
// success. The nested call's own return value is not looked at, so callers test eeprom_reachable
// first.
int write_image(native_ctx_t* c, native_regs_t* r) {
    nested_call(c, r, Fn_0046C0, nested_long_args({RAM_SETTINGS}));
    return r->d[0] != 0 ? write_failed(c) : 0;
}

uint16_t block_sum(native_ctx_t* c, uint32_t block, uint32_t words) {
    uint16_t sum = 0;
    for (uint32_t i = 0; i < words; i++) sum = uint16_t(sum + rd16(c, block + 2 * i));
    return sum;
}

bool image_valid(native_ctx_t* c) {
    for (uint32_t i = 0; i < 5; i++)
        if (rd8(c, RAM_SETTINGS + SET_IDENT + i) != rd8(c, ROM_SETTINGS_DEFAULTS + i)) return false;
    if (rd8(c, RAM_SETTINGS + SET_REGION) != rd8(c, ROM_REGION_BYTE)) return false;
    // The last word of a block is the negated sum of the others, so an intact block adds up to 0
    // in 16 bits.
    if (block_sum(c, RAM_SETTINGS, SETTINGS_BYTES / 2) != 0) return false;
    if (rd32(c, RAM_SETTINGS + SET_MAGIC) != SETTINGS_MAGIC) return false;
    if (rd16(c, RAM_SETTINGS + SET_VERSION) != rd16(c, ROM_VERSION)) return false;
    return block_sum(c, RAM_HISCORE_IMAGE, HISCORE_BLOCK_BYTES / 2) == 0;
}

// The driver's registers after EWDS.
void driver_result(native_regs_t* r, uint32_t result) {
    r->d[0] = r->a[0] = result;
    r->d[1] = 0xFFFF;
}

void put_flag(native_ctx_t* c, uint32_t addr, bool set) { wr8(c, addr, set ? 1 : 0); }

// Spreads the packed image into the game's variables. With word A 0x6009 the flip word is 0,
// attract mute 0, continue text 1, the one-player field 2 and difficulty 1; with word B 0x1B00
// lives and bombs are both 3.
void unpack_settings(native_ctx_t* c) {
    const uint16_t a = rd16(c, RAM_SETTINGS + SET_WORD_A), b = rd16(c, RAM_SETTINGS + SET_WORD_B);
    wr16(c, RAM_FLIP_SCREEN, (a & 0x8000) ? 0xFFFF : 0);
    // The stored bit has the opposite sense to the RAM flag: a set bit means not muted.
    put_flag(c, RAM_ATTRACT_MUTE, !(a & 0x4000));
    put_flag(c, RAM_CONTINUE_TEXT, a & 0x2000);
    wr8(c, RAM_ONE_PLAYER, uint8_t((a >> 2) & 7));
    wr8(c, RAM_DIFFICULTY, uint8_t(a & 3));
    wr8(c, RAM_CFG, rd8(c, RAM_SETTINGS + SET_COIN_A));
    wr8(c, RAM_CFG + 1, rd8(c, RAM_SETTINGS + SET_COIN_B));
    wr16(c, RAM_VOLUME, rd8(c, RAM_SETTINGS + SET_BYTE_14));
    put_flag(c, RAM_FREE_PLAY, b & 0x8000);
    put_flag(c, RAM_RANDOM_START, b & 0x4000);
    wr16(c, RAM_START_LIVES, uint16_t((b >> 11) & 7));
    wr16(c, RAM_START_BOMBS, uint16_t((b >> 8) & 7));
}

}  // namespace

// Fills the image at the caller's address from the last word down to the first. The caller's
// buffer must hold EEP_WORDS words.
int Fn_00466E(native_ctx_t* ctx, native_regs_t* regs) {
    if (!eeprom_reachable(ctx)) return -1;
    const uint32_t image = tq_arg_long(ctx, regs, 4);
    ewen(ctx, regs);
    for (uint32_t n = EEP_WORDS; n-- > 0;) wr16(ctx, image + 2 * n, read_word(ctx, regs, n));
    ewds(ctx, regs);
    driver_result(regs, image);
    // Must follow driver_result, which puts the image address in d0 as well as a0.
    regs->d[0] = 0x400;
    return 0;
}

// Stores an image but erases and writes only the words that differ from the chip, then reads each
// one back. The first mismatch ends the loop, and words stored before it stay changed. The result
// goes to d0, so the return value is 0 even when a word fails.
int Fn_0046C0(native_ctx_t* ctx, native_regs_t* regs) {
    if (!eeprom_reachable(ctx)) return -1;
    const uint32_t image = tq_arg_long(ctx, regs, 4);
    uint32_t result = 0;
    ewen(ctx, regs);
    for (uint32_t n = EEP_WORDS; n-- > 0;) {
        const uint16_t want = image_word(ctx, image, n);
        if (read_word(ctx, regs, n) == want) continue;
        erase_word(ctx, regs, n);
        write_word(ctx, regs, n, want);
        if (read_word(ctx, regs, n) != want) {
            result = EEP_WRITE_FAILED;
            break;
        }
    }
    // Reached after a break as well, so writing is disabled again on failure too.
    ewds(ctx, regs);
    driver_result(regs, result);
    return 0;
}

// Compares the chip with an image and stores nothing; d0 is 0 when they match and 0xFFFFFFFF from
// the first difference.
int Fn_004762(native_ctx_t* ctx, native_regs_t* regs) {
    if (!eeprom_reachable(ctx)) return -1;
    const uint32_t image = tq_arg_long(ctx, regs, 4);
    uint32_t result = 0;
    ewen(ctx, regs);
    for (uint32_t n = EEP_WORDS; n-- > 0;) {
        if (read_word(ctx, regs, n) != image_word(ctx, image, n)) {
            result = 0xFFFFFFFF;
            break;
        }
    }
    ewds(ctx, regs);
    driver_result(regs, result);
    return 0;
}

int Fn_004BD2(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t block = tq_arg_long(ctx, regs, 4), length = tq_arg_long(ctx, regs, 8);
    // The 68k loop counts words with a DBRA; a length the callers never pass declines.
    if (length < 4 || length > 0x20000 || (length & 1)) return -1;
    const uint32_t last = block + length - 2;
    const uint16_t sum = block_sum(ctx, block, (length - 2) / 2);
    // Uses the old last word, so it must come before the write below; d0 is 0 when the block was
    // already correct. For words 1, 2, 3 the new last word is 0xFFFA.
    regs->d[0] = uint16_t(sum + rd16(ctx, last));
    regs->d[1] = uint16_t(-sum);
    wr16(ctx, last, uint16_t(regs->d[1]));
    regs->a[1] = block;
    return 0;
}

int Fn_004C12(native_ctx_t* ctx, native_regs_t* regs) {
    copy_bytes(ctx, RAM_HISCORE_IMAGE, RAM_HISCORES, HISCORE_ENTRY_BYTES);
    regs->d[0] = 0;
    return 0;
}

int Fn_004C42(native_ctx_t* ctx, native_regs_t* regs) {
    if (!eeprom_reachable(ctx)) return -1;
    copy_bytes(ctx, RAM_HISCORES, RAM_HISCORE_IMAGE, HISCORE_ENTRY_BYTES);
    // The checksums must be renewed after the copy and before the write, or the chip would hold
    // scores that fail image_valid.
    checksum_both(ctx, regs);
    return write_image(ctx, regs);
}

int Fn_004C78(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t difficulty = rd8(ctx, RAM_SETTINGS + SET_WORD_A + 1) & 3;
    // Gives 48, 64, 80 or 96. At difficulty 1 the byte 0x3A yields (3 + 1) * 64 = 256 and then (10
    // + 1) * 64 = 704, high nibble first.
    const uint32_t factor = 48 + 16 * difficulty;
    for (uint32_t i = 0; i < DERIVED_COUNT; i++) {
        const uint8_t byte = rd8(ctx, RAM_SETTINGS + SET_NIBBLES + i / 2);
        const uint32_t nibble = (i & 1) ? byte & 0x0F : byte >> 4;
        wr16(ctx, RAM_DERIVED + 2 * i, uint16_t((nibble + 1) * factor));
    }
    regs->a[0] = RAM_SETTINGS;
    regs->a[1] = RAM_DERIVED;
    regs->d[1] = 48;
    return 0;
}

int Fn_004D06(native_ctx_t* ctx, native_regs_t* regs) {
    if (!eeprom_reachable(ctx)) return -1;
    const uint32_t a2 = regs->a[2];
    // The image has to be loaded first, because the three steps after it all read from it.
    nested_call(ctx, regs, Fn_00466E, nested_long_args({RAM_SETTINGS}));
    unpack_settings(ctx);
    nested_call(ctx, regs, Fn_004C78);
    nested_call(ctx, regs, Fn_004C12);
    regs->a[2] = a2;
    return 0;
}

int Fn_004E46(native_ctx_t* ctx, native_regs_t* regs) {
    copy_bytes(ctx, ROM_SETTINGS_DEFAULTS + SET_IDENT, RAM_SETTINGS + SET_IDENT, 5);
    wr8(ctx, RAM_SETTINGS + SET_REGION, rd8(ctx, ROM_REGION_BYTE));
    checksum(ctx, regs, RAM_SETTINGS, SETTINGS_BYTES);
    // The word starts one byte before the region byte, so the region byte ends up as the low byte
    // of d0.
    tq_set_low_word(&regs->d[0], rd16(ctx, ROM_REGION_BYTE - 1));
    return 0;
}

int Fn_004E84(native_ctx_t* ctx, native_regs_t* regs) {
    copy_bytes(ctx, ROM_SETTINGS_DEFAULTS + SET_MAGIC, RAM_SETTINGS + SET_MAGIC, 12);
    checksum(ctx, regs, RAM_SETTINGS, SETTINGS_BYTES);
    return 0;
}

int Fn_004F58(native_ctx_t* ctx, native_regs_t* regs) {
    copy_bytes(ctx, ROM_VERSION, RAM_SETTINGS + SET_VERSION, 2);
    copy_bytes(ctx, ROM_SETTINGS_DEFAULTS + SET_NIBBLES, RAM_SETTINGS + SET_NIBBLES, 10);
    checksum(ctx, regs, RAM_SETTINGS, SETTINGS_BYTES);
    return 0;
}

int Fn_005030(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t a2 = regs->a[2];
    copy_bytes(ctx, ROM_HISCORE_DEFAULTS, RAM_HISCORE_IMAGE, HISCORE_ENTRY_BYTES);
    // Marks the spare words before the checksum is taken, since they are part of the summed block.
    for (uint32_t i = 0; i < HISCORE_SPARE_COUNT; i++) wr16(ctx, RAM_HISCORE_IMAGE + HISCORE_SPARE_WORDS + 2 * i, 0xFFFF);
    checksum(ctx, regs, RAM_HISCORE_IMAGE, HISCORE_BLOCK_BYTES);
    regs->a[2] = a2;
    return 0;
}

// Rebuilds the whole image from ROM, stores it, then reloads it from the chip so that the game's
// variables follow the new settings. When the write fails the reload is not run.
int Fn_005080(native_ctx_t* ctx, native_regs_t* regs) {
    if (!eeprom_reachable(ctx)) return -1;
    nested_call(ctx, regs, Fn_004E46);
    nested_call(ctx, regs, Fn_004E84);
    nested_call(ctx, regs, Fn_004F58);
    nested_call(ctx, regs, Fn_005030);
    checksum_both(ctx, regs);
    if (write_image(ctx, regs) < 0) return -1;
    return nested_call(ctx, regs, Fn_004D06);
}

int Fn_00509A(native_ctx_t* ctx, native_regs_t* regs) {
    if (!eeprom_reachable(ctx)) return -1;
    // Reading the chip first keeps the stored settings: unsaved changes in the RAM image are
    // replaced, and only the score entries take their defaults.
    nested_call(ctx, regs, Fn_00466E, nested_long_args({RAM_SETTINGS}));
    copy_bytes(ctx, ROM_HISCORE_DEFAULTS, RAM_HISCORE_IMAGE, HISCORE_ENTRY_BYTES);
    checksum_both(ctx, regs);
    return write_image(ctx, regs);
}

int Fn_0050DC(native_ctx_t* ctx, native_regs_t* regs) {
    if (!image_valid(ctx)) return -1;
    native_regs_t kept = *regs;
    // On a valid image this stores the same checksum words again; it is run for its effect on the
    // registers, of which d2-d5 and a2-a4 are then put back.
    checksum_both(ctx, regs);
    for (uint32_t i = 2; i <= 5; i++) regs->d[i] = kept.d[i];
    for (uint32_t i = 2; i <= 4; i++) regs->a[i] = kept.a[i];
    regs->d[0] = 0;
    return 0;
}

TQ_WRAP_FN(00466E)
TQ_WRAP_FN(0046C0)
TQ_WRAP_FN(004762)
TQ_WRAP_FN(004BD2)
TQ_WRAP_FN(004C12)
TQ_WRAP_FN(004C42)
TQ_WRAP_FN(004C78)
TQ_WRAP_FN(004D06)
TQ_WRAP_FN(004E46)
TQ_WRAP_FN(004E84)
TQ_WRAP_FN(004F58)
TQ_WRAP_FN(005030)
TQ_WRAP_FN(005080)
TQ_WRAP_FN(00509A)
TQ_WRAP_FN(0050DC)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN_AS(00466E, "EEPROM read", TQ_MASKS_REGS),
    TQ_ROW_FN_AS(0046C0, "EEPROM write", TQ_MASKS_REGS),
    TQ_ROW_FN(004762),
    TQ_ROW_FN(004BD2),
    TQ_ROW_FN(004C12),
    TQ_ROW_FN_AS(004C42, "high-score restore", TQ_MASKS_REGS),
    TQ_ROW_FN(004C78),
    TQ_ROW_FN_AS(004D06, "settings reload", TQ_MASKS_REGS),
    TQ_ROW_FN(004E46),
    TQ_ROW_FN(004E84),
    TQ_ROW_FN(004F58),
    TQ_ROW_FN(005030),
    TQ_ROW_FN_AS(005080, "settings defaults", TQ_MASKS_REGS),
    TQ_ROW_FN_AS(00509A, "high-score defaults", TQ_MASKS_REGS),
    TQ_ROW_FN(0050DC),
};
}  // namespace

const tq_native_group_t tq_rows_settings = {"settings", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
