// The core boss's two palette flashes: each ramps the background's 16-colour
// buffer and a second palette toward flash colours over 64 and 128 frames,
// waits 64 frames, reloads the buffer with its resting colours and ramps it
// back from the flash colour.
#include <array>

#include "game/bosses/scripted/obj_189D2A.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_189D2A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189D8A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A0CC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A12C_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// The 16-colour buffer of the zone background, and where it shows in the palette.
constexpr uint16_t BG_OFFSET = 0xB80, SECOND_OFFSET = 0xC80;
constexpr uint16_t COLOURS = 16;
// ROM palettes: the flash colours of A and B, the buffer's resting colours,
// the second palette's start and its flash colours.
constexpr uint32_t FLASH_A = 0x14E11A, FLASH_B = 0x14E15A, BG_REST = 0x14E21A;
constexpr uint32_t SECOND_A_FROM = 0x020740, SECOND_A_TO = 0x14E29A, SECOND_B_TO = 0x14E2DA;
constexpr uint16_t HOLD = 64;

int start(native_ctx_t* c, uint32_t obj, uint32_t flash, uint32_t second_from, uint32_t second_to, uint32_t then) {
    Pal_QueueRamp(c, CORE_FLASH_BG_PALETTE, flash, BG_OFFSET, 64, COLOURS);
    Pal_QueueRamp(c, second_from, second_to, SECOND_OFFSET, 128, COLOURS);
    wr16(c, obj + OBJ_TIMER, HOLD);
    Obj_SetState(c, obj, then);
    return 0;
}

int settle(native_ctx_t* c, uint32_t obj, uint32_t flash) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    Mem_CopyLongs(c, BG_REST, CORE_FLASH_BG_PALETTE, COLOURS - 1);
    Pal_QueueRamp(c, flash, CORE_FLASH_BG_PALETTE, BG_OFFSET, 64, COLOURS);
    Obj_Free(c, obj);
    return 0;
}

}  // namespace

int Obj_189D2A_Tick(native_ctx_t* c, uint32_t obj) {
    return start(c, obj, FLASH_A, SECOND_A_FROM, SECOND_A_TO, 0x189D8A);
}
int Obj_189D8A_Tick(native_ctx_t* c, uint32_t obj) { return settle(c, obj, FLASH_A); }
// B ramps the second palette on from where A left it.
int Obj_18A0CC_Tick(native_ctx_t* c, uint32_t obj) {
    return start(c, obj, FLASH_B, SECOND_A_TO, SECOND_B_TO, 0x18A12C);
}
int Obj_18A12C_Tick(native_ctx_t* c, uint32_t obj) { return settle(c, obj, FLASH_B); }

TQ_WRAP_OBJ(189D2A, Obj_189D2A_Tick)
TQ_WRAP_OBJ(189D8A, Obj_189D8A_Tick)
TQ_WRAP_OBJ(18A0CC, Obj_18A0CC_Tick)
TQ_WRAP_OBJ(18A12C, Obj_18A12C_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(189D2A), TQ_ROW_OBJ(189D8A), TQ_ROW_OBJ(18A0CC), TQ_ROW_OBJ(18A12C)};

}  // namespace

const tq_native_group_t tq_rows_obj_189D2A = {"obj_189D2A", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
