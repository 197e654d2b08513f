// Zone select set-up and zone run start.
#include "game/service/fn_1781F6.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/service/fn_0B71E0.h"
#include "game/service/fn_1439BC.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Zone select: the box and the call that draws it.
constexpr uint16_t BOX_W = 10, BOX_H = 3, BOX_COLOUR = 4;
constexpr uint32_t BOX_RETURN = 0x178212;

// Zone run start.
constexpr uint32_t LINE_SECTIONS_UPRIGHT = HW_LINE_SEC4 + 0x30;  // the visible lines start at line 24
constexpr uint32_t LINE_SECTION_COUNT = 8, LINE_SECTION_STEP = 0x1000;
constexpr uint32_t LINE_BLOCKS = 4, LINE_BLOCK_STEP = 0x200, LINE_BLOCK_WORDS = 232;
constexpr uint32_t LINE_ENABLE_BLOCKS = 8, LINE_ENABLE_WORDS = 256;
constexpr uint16_t LINE_ENABLE_FIRST = 0x100F, LINE_ENABLE_STEP = 0x400;

// The four words that depend on which way up the screen is: set or ORed, in
// row 0 or row 255 of their tables.
struct flip_word_t {
    uint32_t upright, flipped;
    uint16_t value;
    bool ored;
};
constexpr uint32_t LINE_ROW_255 = 0x1FE;
constexpr flip_word_t FLIP_WORDS[] = {
    {HW_LINE_MODES, HW_LINE_MODES + LINE_ROW_255, 0x0800, false},
    {HW_LINE_SPRITE_CTRL + LINE_ROW_255, HW_LINE_SPRITE_CTRL, 0x0080, true},
    {HW_LINE_CLIP3 + LINE_ROW_255, HW_LINE_CLIP3, 0x6E00, false},
    {HW_LINE_ROWSEL_PF4 + LINE_ROW_255, HW_LINE_ROWSEL_PF4, 0x8000, true},
};

struct task_t {
    uint32_t entry, slot;
};
// Stage background, collision, player scene, stage timeline from the RAM
// table, and the two system tasks.
constexpr task_t ZONE_TASKS[] = {{0x144B60, 2}, {0x0C63E8, 3}, {0x0C6A64, 5},
                                 {0x13F2B6, 6}, {0x010488, 4}, {0x010502, 14}};

// movem.l D0-D7/A0-A4 to -(A7) from s.
void save_regs(native_ctx_t* c, const native_regs_t* r, uint32_t s) {
    for (int i = 4; i >= 0; i--) wr32(c, s -= 4, r->a[i]);
    for (int i = 7; i >= 0; i--) wr32(c, s -= 4, r->d[i]);
}

}  // namespace

int Fn_1781F6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    save_regs(c, r, s);
    const uint32_t record = rd32(c, ZSEL_RECORD_PTR);
    const uint32_t top = s - 52;
    // The box call: record, colour, height and width pushed, then the return.
    wr32(c, top - 4, record);
    wr16(c, top - 6, BOX_COLOUR);
    wr16(c, top - 8, BOX_H);
    wr16(c, top - 10, BOX_W);
    wr32(c, top - 14, BOX_RETURN);
    Tst_DrawBox(c, BOX_W, BOX_H, BOX_COLOUR, rd16(c, record), rd16(c, record + 2));
    // The box's arguments are popped; the record stays on top for the loop.
    r->a[7] = top - 4;
    return 0;
}

int Fn_1783A8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    wr8(c, RAM_GAME_FLAGS, 0);

    const uint32_t base = rd8(c, RAM_FLIP_SCREEN) ? HW_LINE_SEC4 : LINE_SECTIONS_UPRIGHT;
    wr16(c, RAM_LINE_OFFSET, base & 0xFF);
    for (uint32_t sec = 0; sec < LINE_SECTION_COUNT; sec++) {
        for (uint32_t k = 0; k < LINE_BLOCKS; k++) {
            const uint16_t fill = rd16(c, ROM_LINE_WORDS + 2 * (LINE_BLOCKS * sec + k));
            const uint32_t block = base + LINE_SECTION_STEP * sec + LINE_BLOCK_STEP * k;
            for (uint32_t w = 0; w < LINE_BLOCK_WORDS; w++) wr16(c, block + 2 * w, fill);
        }
    }
    for (uint32_t k = 0; k < LINE_ENABLE_BLOCKS; k++)
        for (uint32_t w = 0; w < LINE_ENABLE_WORDS; w++)
            wr16(c, HW_LINE_RAM + LINE_BLOCK_STEP * k + 2 * w, uint16_t(LINE_ENABLE_FIRST + LINE_ENABLE_STEP * k));

    const bool flipped = rd16(c, RAM_FLIP_SCREEN) != 0;
    for (const flip_word_t& f : FLIP_WORDS) {
        const uint32_t at = flipped ? f.flipped : f.upright;
        wr16(c, at, f.ored ? uint16_t(rd16(c, at) | f.value) : f.value);
    }

    // The bank load keeps A1, as it does for the developer pause.
    const uint32_t a1 = r->a[1];
    if (Kernel_SoundBank0_0014DA_Regs(c, r) < 0) return -1;
    r->a[1] = a1;
    Gfx_ClearTextLayer(c);

    for (const task_t& t : ZONE_TASKS) Dev_CreateTask(c, r, s - 16, t.entry, t.slot);
    wr16(c, ZRUN_FRAMES, 0);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FIXED(1781F6, Fn_1781F6)
TQ_WRAP_FIXED(1783A8, Fn_1783A8)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(1781F6, "auto", TQ_MASKS_ARGS),
    TQ_ROW_FIXED(1783A8, "auto", TQ_MASKS_ARGS),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1781F6 = {"fn_1781F6", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};
