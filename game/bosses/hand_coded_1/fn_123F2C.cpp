// The palette cycler of the boss 0x121AC0: a window of eight colours that
// steps back through the colour table by one colour every three frames, and
// that clears away the objects its start listed once the scene is over.
#include <array>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/boot.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CYCLER = 0x123F2C;
constexpr uint32_t POSITION = 58;         // s32 16.16 colour index
constexpr uint32_t POSITION_STEP = 0x5555;  // a third of a colour a frame
constexpr uint16_t LAST_COLOUR = 7;
constexpr uint32_t COLOURS = 0x24E40;  // longs
constexpr uint16_t WINDOW = 8;
constexpr uint16_t OFFSET_A = 0x1784, OFFSET_B = 0x17A4;
// The objects to free, longs from +68 ended by one that is 0 or negative;
// the list is the record's own, so it holds at most ten.
constexpr uint32_t LIST = 68, LIST_CAP = (OBJ_SIZE - LIST) / 4;

}  // namespace

int Fn_123F2C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const bool scene_over = rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_SCENE_END;
    uint32_t listed = 0;
    if (scene_over) {
        while (int32_t(rd32(c, obj + LIST + 4 * listed)) > 0)
            if (++listed == LIST_CAP) return -1;
    }
    const uint32_t pos = rd32(c, obj + POSITION) - POSITION_STEP;
    wr32(c, obj + POSITION, pos);
    if (int32_t(pos) < 0) wr16(c, obj + POSITION, LAST_COLOUR);
    const uint32_t window = COLOURS + 4 * ext_l(rd16(c, obj + POSITION));
    Pal_QueueUpload(c, window, OFFSET_A, WINDOW);
    Pal_QueueUpload(c, window, OFFSET_B, WINDOW);
    if (!scene_over) {
        Obj_SetState(c, obj, CYCLER);
        return 0;
    }
    for (uint32_t i = 0; i < listed; i++) Obj_Free(c, rd32(c, obj + LIST + 4 * i));
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(123F2C)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(123F2C)};

}  // namespace

const tq_native_group_t tq_rows_fn_123F2C = {"fn_123F2C", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
