// The colour-ring cycler of the boss 0x12CB72: an 8-colour window slides
// round a ROM ring of 16 steps, one a frame, until the encounter is over.
#include <array>

#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CYCLE = 0x131414;
constexpr uint32_t RING = 0x131462;
constexpr uint16_t WINDOW_OFFSET = 0x5E04, WINDOW_COLOURS = 8;
constexpr uint16_t STEP = 4, RING_BYTES = 64;

}  // namespace

int Obj_131408_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    Obj_SetState(c, obj, CYCLE);
    return 0;
}

int Obj_131414_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, rd32(c, obj + OBJ_PARENT) + B12CB72_START_OVER) != 0) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint16_t at = rd16(c, obj + OBJ_ANIM_LIST);
    Pal_QueueUpload(c, RING + ext_l(at), WINDOW_OFFSET, WINDOW_COLOURS);
    const uint16_t after = uint16_t(at + STEP);
    wr16(c, obj + OBJ_ANIM_LIST, after == RING_BYTES ? 0 : after);
    Obj_SetState(c, obj, CYCLE);
    return 0;
}

TQ_WRAP_OBJ(131408, Obj_131408_Tick)
TQ_WRAP_OBJ(131414, Obj_131414_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(131408), TQ_ROW_OBJ(131414)};

}  // namespace

const tq_native_group_t tq_rows_obj_131408 = {"obj_131408", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
