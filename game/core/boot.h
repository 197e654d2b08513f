#pragma once
// The game's start-up and main-task services: default scroll bases, the
// rank reset, the halt and screen-reset entries, the credit line the main
// task draws every frame and the service-switch reset.
#include <cstdint>

#include "game/core/input.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_VREG_BASE = 0x402242;  // u16[10]
inline constexpr uint32_t RAM_VREG_END = RAM_VREG_BASE + 20;  // the word after them

// ROM texts.
inline constexpr uint32_t ROM_TEXT_FREE_PLAY = 0x010402;
inline constexpr uint32_t ROM_TEXT_CREDIT = 0x01040C;
inline constexpr uint32_t ROM_TEXT_READY = 0x010416;

inline constexpr uint32_t CREDIT_LINE_CELL = 0x61CE3E;
inline constexpr uint32_t CREDIT_COUNT_CELL = 0x61CE4C;
inline constexpr uint32_t HALT_TEXT_CELL = 0x61C792;

// The 68k call of 0x005666: colour word, cell and string pushed, then JSR,
// its frame below; D0 = the cell after the text. The call's own return
// address is not reproduced. -1 for a text longer than the text layer.
int boot_draw_text(native_ctx_t* ctx, native_regs_t* regs, uint32_t str, uint32_t cell, uint16_t colour);

int Fn_001C2C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_004216(native_ctx_t* ctx, native_regs_t* regs);
int Fn_01010A(native_ctx_t* ctx, native_regs_t* regs);
// Whether the halt can show `message`: its scroll upload needs sprite RAM and
// the text must fit the text layer.
bool boot_halt_fits(native_ctx_t* ctx, uint32_t message);
int Fn_01014E(native_ctx_t* ctx, native_regs_t* regs);
// A service input pressed this frame: bit 3 or bit 4 of the system
// channel's pressed edges at 0.
bool boot_service_edge(native_ctx_t* ctx);
// The credit line; declines on a service input edge, and before any write
// at its cap, for a text of it without its end within the text layer.
int Fn_01033C(native_ctx_t* ctx, native_regs_t* regs);
// The short credit line; declines only for a credit text without its end
// within the text layer.
int Kernel_CreditLine010352(native_ctx_t* ctx, const native_regs_t* regs);
// The service-switch reset; declines, before any write, only for a palette
// bank list over its cap.
int Kernel_CoinStart010420(native_ctx_t* ctx);

extern const tq_native_group_t tq_rows_boot;

// ---- RAM test and boot ----------------------------------------------------------------

enum ramtest_width : uint32_t { RAMTEST_BYTES = 0, RAMTEST_WORDS = 1, RAMTEST_LONGS = 2 };

struct ramtest_block_t {
    uint32_t base;
    uint32_t name;  // ROM address of the block's name text
    uint32_t size;  // bytes
    uint32_t ret;   // where the 68k test goes on after the block (kept in A6)
    uint32_t width;
};
inline constexpr uint32_t RAMTEST_BLOCKS = 11;
inline constexpr uint32_t RAMTEST_EARLY_BLOCKS = 3;
extern const ramtest_block_t RAMTEST_TABLE[RAMTEST_BLOCKS];

// Reads back a unit of `width` at addr; the test's seam for a failing cell.
using ramtest_read_fn = uint32_t (*)(native_ctx_t* ctx, uint32_t addr, uint32_t width);
uint32_t ramtest_read(native_ctx_t* ctx, uint32_t addr, uint32_t width);
// One block: 1 on the first bad unit (A0 the unit, D0 the bytes to the end,
// D1 the pattern, D2 the value read, A2 the 68k report routine), else 0 with
// A0 = base + size and D0 = 0.
int RamTest_Block(native_ctx_t* ctx, native_regs_t* regs, const ramtest_block_t& b, ramtest_read_fn read);
// Blocks [0, count) in table order; on a failure the error screen of that
// block. 1 on a failure, 0 when all pass, -1 when the screen cannot be drawn.
int RamTest_Blocks(native_ctx_t* ctx, native_regs_t* regs, uint32_t count, ramtest_read_fn read);
int RamTest_000402(native_ctx_t* ctx, native_regs_t* regs);
// Row 0x000402: blocks 0-2; declines on a failing block.
int Fn_000402_Early(native_ctx_t* ctx, native_regs_t* regs);

void reset_hw_init(native_ctx_t* ctx, native_regs_t* regs);
// Row 0x010000: the hardware initialisation only.
int Fn_010000_Init(native_ctx_t* ctx, native_regs_t* regs);
// The whole boot routine: 0 done, 1 when the RAM test failed (its error
// screen stays and the boot ends there), -1 declined before its first write.
int Fn_010000(native_ctx_t* ctx, native_regs_t* regs);
extern const tq_native_group_t tq_rows_ramtest;

// The main task's segments from a resume point in 0x010174-0x010476 to its
// next kernel request: that request's TRAP address, or 0xFFFFFFFF to decline.
uint32_t Seg_Task0_Main(native_ctx_t* ctx, native_regs_t* regs, uint32_t pc);
extern const tq_native_group_t tq_rows_task0;
