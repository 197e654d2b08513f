// Leaves of the stage flow: the stage of the zone and the zoom-view scroll.
#include "game/core/leaf.h"
#include "game/core/ram.h"
#include "native/tq_wrappers.h"

namespace {
constexpr uint32_t ZONE_STAGES = 0x13D600;  // one byte per zone

// The zoom-view table at A0.
constexpr uint32_t VIEW_X_OFFSET = 0, VIEW_Y_OFFSET = 2, VIEW_X_REF = 4, VIEW_Y_REF = 6;

}  // namespace

void Leaf_13CAAE(native_ctx_t* c, native_regs_t*) {
    const int16_t zone = s16at(c, RAM_ZONE);
    wr16(c, RAM_STAGE, rd8(c, ZONE_STAGES + uint32_t(int32_t(zone))));
}

// D0 zoom, D1 centre, A0 view table: D0 = the 16.16 x scroll.
void Leaf_13E994(native_ctx_t* c, native_regs_t* r) {
    tq_set_low_word(&r->d[2], 256 - (r->d[0] & 0xFFFF));
    tq_set_low_word(&r->d[1], rd16(c, r->a[0] + VIEW_X_REF) - (r->d[1] & 0xFFFF));
    r->d[2] = uint32_t(int32_t(int16_t(r->d[1])) * int32_t(r->d[2] & 0xFFFF)) << 8;
    const int32_t offset = s16at(c, r->a[0] + VIEW_X_OFFSET);
    r->d[0] = swap_halves(swap_halves(r->d[2]) + uint32_t(offset));
}

// The same inputs: D0 = the 16.16 y scroll.
void Leaf_13E9B0(native_ctx_t* c, native_regs_t* r) {
    tq_set_low_word(&r->d[0], r->d[0] + 1);
    tq_set_low_word(&r->d[1], rd16(c, r->a[0] + VIEW_Y_REF) - (r->d[1] & 0xFFFF));
    const int32_t product = int32_t(int16_t(r->d[0])) * int32_t(int16_t(r->d[1]));
    r->d[0] = (uint32_t(product) << 9) + (uint32_t(rd16(c, r->a[0] + VIEW_Y_OFFSET)) << 16);
}
