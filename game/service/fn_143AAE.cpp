// Developer pause: the inspector object.
#include "game/service/fn_143AAE.h"

#include <array>

#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t OBJ_STATE = 0, OBJ_FRAME = 16, OBJ_FLIP = 28, OBJ_ZOOM = 30, OBJ_HP = 36, OBJ_ATTACK = 40,
                   OBJ_WORD_52 = 52, OBJ_ANIM_CURSOR = 58, OBJ_ANIM_TIMER = 62;
// The object's fields are cleared by a subroutine that returns here.
constexpr uint32_t CLEAR_RETURN = 0x143AB4;
constexpr uint32_t MARK_FRAME = 0x05A4E8;
constexpr uint32_t STATE_MAIN = 0x143AC4;

}  // namespace

int Fn_143AAE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, r->a[7] - 4, CLEAR_RETURN);
    for (uint32_t field : {OBJ_FLIP, OBJ_ZOOM, OBJ_WORD_52, OBJ_ANIM_CURSOR, OBJ_ANIM_TIMER}) wr16(c, obj + field, 0);
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0);
    wr32(c, obj + OBJ_FRAME, MARK_FRAME);
    wr32(c, obj + OBJ_STATE, STATE_MAIN);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(143AAE)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(143AAE)};

}  // namespace

const tq_native_group_t tq_rows_fn_143AAE = {"fn_143AAE", 13, ROWS, std::size(ROWS), nullptr, 0};
