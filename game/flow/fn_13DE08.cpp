// The zone-clear flash and its jingle.
#include <array>

#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/flow_rom.h"
#include "game/flow/zone_effects.h"
#include "native/tq_wrappers.h"

namespace {
constexpr uint32_t FLASH_TO = 0x200C0;
constexpr uint16_t FLASH_OFFSET = 0xA30, FLASH_COLOURS = 20;
constexpr int16_t FLASH_FRAMES = 8;
constexpr uint16_t LAST_STAGE = 7;
}  // namespace

int Fn_13DE08(native_ctx_t* c, native_regs_t* r) {
    const uint32_t slot = Pal_QueueRamp(c, ROM_FLASH_COLOURS, FLASH_TO, FLASH_OFFSET, FLASH_FRAMES, FLASH_COLOURS);
    // A zero result from Pal_QueueRamp reaches the caller as D0 = 0xFFFFFFFF and a nonzero slot
    // passes unchanged. The sound plays and the return value is 0 in both cases, so D0 alone tells
    // them apart.
    r->d[0] = slot ? slot : 0xFFFFFFFF;
    // Only stage 7 takes the bomb burst; the ramp is the same for it.
    Sound_PlayHooked(c, rd16(c, RAM_STAGE) == LAST_STAGE ? SOUND_BOMB_BURST : SOUND_EXPLOSION);
    return 0;
}

namespace {
TQ_WRAP_FN(13DE08)
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13DE08)};
}  // namespace

const tq_native_group_t tq_rows_fn_13DE08 = {"fn_13DE08", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
