// The hook of the boss 0x12CB72's weapon arm: the arm finds the second body
// member to hang on and waits there, parked, for the open command.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

enum : uint32_t { MEMBER = 12 };  // the member the arm hangs on
constexpr uint16_t HOOK_INDEX = 1;
constexpr uint32_t LINK_CAP = 65537;  // the chain reaches a member of index 1 long before
constexpr uint8_t CMD1_OPEN = 0x40;

}  // namespace

int Obj_12EF24_Tick(native_ctx_t* c, uint32_t obj) {
    uint32_t n = rd32(c, B12CB72_BOSS_OBJ);
    for (uint32_t links = 0;; links++) {
        if (links == LINK_CAP) return -1;
        n = rd32(c, n + B12CB72_NEXT);
        if (rd16(c, n + B12CB72_INDEX) == HOOK_INDEX) break;
    }
    wr32(c, obj + MEMBER, n);
    Obj_SetState(c, obj, B12CB72_STATE_ARM_PARKED);
    return 0;
}

int Obj_12EF40_Tick(native_ctx_t* c, uint32_t obj) {
    const uint8_t cmd = rd8(c, HB.cmd1);
    wr8(c, HB.cmd1, cmd & uint8_t(~CMD1_OPEN));
    if (!(cmd & CMD1_OPEN)) {
        Obj_SetState(c, obj, B12CB72_STATE_ARM_PARKED);
        return 0;
    }
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    const uint32_t member = rd32(c, obj + MEMBER);
    if (rd8(c, HB.mode) & B12CB72_ENDING) {
        wr8(c, member + B12CB72_ARM_OPEN, 0);
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_AnimFrameStep(c, obj, B12CB72_ARM_OPENING_LIST) < 0) return -1;
    if (s16at(c, B12CB72_ARM_OPENING_LIST) > 0) {
        wr8(c, member + B12CB72_ARM_OPEN, rd32(c, obj + OBJ_FRAME) != ROM_FRAME_BLANK ? 0xFF : 0);
        Obj_SetState(c, obj, B12CB72_STATE_ARM_OPENING);
        return 0;
    }
    // An opening list without a frame: the arm is open at once.
    return B12CB72_ArmOpened(c, obj);
}

// ---- rows -------------------------------------------------------------------------------------

TQ_WRAP_OBJ(12EF24, Obj_12EF24_Tick)
TQ_WRAP_OBJ(12EF40, Obj_12EF40_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(12EF24), TQ_ROW_OBJ(12EF40)};

}  // namespace

const tq_native_group_t tq_rows_obj_12EF24 = {"obj_12EF24", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
