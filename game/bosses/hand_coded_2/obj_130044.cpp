// The body palette cycler of the boss 0x12CB72: two counters ramp colours
// of a ROM block back and forth, one over 80 frames, one over 65 with a
// flash at its 60th; it ends with the dying and leaving bits.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t CYCLE = 0x130054;
// +12 the ROM block: colours at +0 and +12 swapped by counter A, +24 to +28
// by counter B, and the flash colour at +32. The counters are the position words.
enum : uint32_t { COUNTER_A = 20, COUNTER_B = 24 };
constexpr uint32_t A_FROM = 0, A_TO = 12, B_FROM = 24, B_TO = 28, B_FLASH = 32;
constexpr uint16_t A_BACK = 40, A_CYCLE = 80, B_FLASH_AT = 60, B_LAST = 64;
constexpr int16_t A_FRAMES = 40, B_FRAMES = 60;

struct ramp_t {
    uint16_t offset, colours;
};
constexpr ramp_t A_RAMPS[] = {{0x5178, 1}, {0x50EC, 4}, {0x506C, 4}};
constexpr uint16_t B_OFFSETS[] = {0x517C, 0x50F8, 0x5078};

}  // namespace

int Obj_130044_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + COUNTER_A, 0);
    wr16(c, obj + COUNTER_B, 0);
    Obj_SetState(c, obj, CYCLE);
    return 0;
}

int Obj_130054_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, HB.mode) & (B12CB72_DYING | B12CB72_LEFT)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t k = rd32(c, obj + OBJ_PARAM);
    const uint16_t a = rd16(c, obj + COUNTER_A);
    if (a == 0 || a == A_BACK) {
        const uint32_t from = k + (a == 0 ? A_FROM : A_TO), to = k + (a == 0 ? A_TO : A_FROM);
        for (const ramp_t& ramp : A_RAMPS) Pal_QueueRamp(c, from, to, ramp.offset, A_FRAMES, ramp.colours);
    }
    wr16(c, obj + COUNTER_A, a + 1 == A_CYCLE ? 0 : uint16_t(a + 1));

    const uint16_t b = rd16(c, obj + COUNTER_B);
    if (b == 0)
        for (uint16_t offset : B_OFFSETS) Pal_QueueRamp(c, k + B_FROM, k + B_TO, offset, B_FRAMES, 1);
    if (b == B_FLASH_AT)
        for (uint16_t offset : B_OFFSETS) Pal_QueueUpload(c, k + B_FLASH, offset, 1);
    wr16(c, obj + COUNTER_B, b + 1 > B_LAST ? 0 : uint16_t(b + 1));
    Obj_SetState(c, obj, CYCLE);
    return 0;
}

TQ_WRAP_OBJ(130044, Obj_130044_Tick)
TQ_WRAP_OBJ(130054, Obj_130054_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(130044), TQ_ROW_OBJ(130054)};

}  // namespace

const tq_native_group_t tq_rows_obj_130044 = {"obj_130044", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
