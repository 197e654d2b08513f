// The collapse of the boss 0x12CB72's beam under the bomb vortex: the beam
// keeps its row, flicker and palette window but thins by 8 a frame and
// never enters a collision list; once thin it stops its sound and is freed.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint8_t THINNEST = 248, THIN_STEP = 8;

void end_beam(native_ctx_t* c, uint32_t obj) {
    Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_FIRING));
    Obj_Free(c, obj);
}

}  // namespace

int Fn_1305C2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_Shutdown(c)) {
        end_beam(c, obj);
        return 0;
    }
    if (B12CB72_BeamRow(c, r, obj) < 0 || B12CB72_BeamBase(c, r, obj) < 0) return -1;
    const uint8_t zoom = rd8(c, obj + OBJ_ZOOM);
    if (zoom < THINNEST) {
        wr8(c, obj + OBJ_ZOOM, uint8_t(zoom + THIN_STEP));
        Obj_SetState(c, obj, B12CB72_STATE_BEAM_COLLAPSE);
        return 0;
    }
    end_beam(c, obj);
    return 0;
}

TQ_WRAP_FN(1305C2)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1305C2)};

}  // namespace

const tq_native_group_t tq_rows_fn_1305C2 = {"fn_1305C2", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
