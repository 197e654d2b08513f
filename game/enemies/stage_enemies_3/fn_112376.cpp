// The fade target: as its counter runs down it darkens the picture in up to
// eight steps by writing one value into 232 words of line RAM each frame.
#include <algorithm>

#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/fn_112376.h"
#include "game/enemies/stage_enemies_3/scenery_sprites.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t LINES = 232;
constexpr uint16_t BRIGHTEST = 0xBFB7, STEP = 255;
constexpr int16_t DARKEST = 8;

}  // namespace

int Fn_112376(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t t = s16at(c, obj + SCENERY_COUNTER);
    const int16_t m = t >= 0 ? int16_t(DARKEST - t / 16) : int16_t((uint16_t(~t) >> 4) + DARKEST + 1);
    tq_set_low_word(&r->d[0], uint16_t(m));
    tq_set_low_word(&r->d[1], 4);
    const int16_t k = std::min<int16_t>(m & 15, DARKEST);
    // Without video RAM the fade still counts down and ends on time; only
    // the picture stays as it is.
    if (c->video_ram) {
        const uint32_t lines = HW_LINE_BLEND + ext_l(rd16(c, RAM_LINE_OFFSET));
        for (uint32_t i = LINES; i-- > 0;) wr16(c, lines + 2 * i, uint16_t(BRIGHTEST - STEP * k));
    }
    wr16(c, obj + SCENERY_COUNTER, uint16_t(t - 1));
    if (int16_t(t - 1) < 0)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, SCENERY_FADE_STATE_FADING);
    return 0;
}
