// The start of the developer zone-select task, up to its loop.
#include <array>

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/zone_effects.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"

namespace {
// A colour holds red, green and blue in bytes 1 to 3, so this long is a dark blue.
constexpr uint32_t BACKDROP = 0x00000060;
}  // namespace

int Fn_13F436(native_ctx_t* c, native_regs_t* r) {
    wr8(c, COLL_TERRAIN_OFF, 0xFF);
    wr32(c, PAL_RAM, BACKDROP);
    Gfx_ClearPf3(c);
    Gfx_InitLineRam_Regs(c, r);
    // The frozen flag is ored in, which keeps the other system flags.
    wr8(c, RAM_SYS_FLAGS, rd8(c, RAM_SYS_FLAGS) | GAME_FLAG_FROZEN);
    // Both off flags are dropped in one write, so player controls and the panel are on when the
    // task reaches its loop.
    wr8(c, RAM_PLAYER_FLAGS, rd8(c, RAM_PLAYER_FLAGS) & ~uint8_t(PLAYER_FLAG_CONTROLS_OFF | PLAYER_FLAG_PANEL_OFF));
    return 0;
}

namespace {
TQ_WRAP_FIXED(13F436, Fn_13F436)
constexpr native_entry_t ROWS[] = {
    tq_row(0x13F436, NATIVE_KIND_PC, native_13F436, "Fn 0x13F436 auto", TQ_MASKS_ARGS),
};
}  // namespace

const tq_native_group_t tq_rows_fn_13F436 = {"fn_13F436", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
