// The zone's palette stream and the dimming of its palettes to 11/16 for the
// boss sequence and back.
#include <array>

#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "game/flow/stage_timeline.h"
#include "game/flow/zone_effects.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t ROM_ZONE_STREAM = 0x13D61C;  // u8 per zone: its stream of list B
constexpr uint32_t ROM_DIM_LISTS = 0x13D226;    // u32 per zone: {palette, offset} entries
constexpr uint32_t DIM_ENTRY = 6;
constexpr uint16_t DIM_END = 0x8000;
// No zone dims more palettes than the palette has banks of 32; a longer list has lost its end.
constexpr uint32_t DIM_LIST_CAP = 64;
constexpr uint32_t PAL_SCRATCH = 0x41B58E;
constexpr uint32_t PAL_COLOURS = 32;
constexpr int16_t DIM_FRAMES = 60;

int16_t zone(native_ctx_t* c) { return s16at(c, RAM_ZONE); }

uint32_t dim_list(native_ctx_t* c) { return rd32(c, ROM_DIM_LISTS + uint32_t(int32_t(zone(c)) * 4)); }

// Calls each(entry) for the entries of a dim list up to its end flag; -1 when
// the cap comes first. The walk writes work RAM only, which a decline undoes.
template <class Each> int each_dim_entry(native_ctx_t* c, uint32_t list, Each&& each) {
    for (uint32_t i = 0; !(rd16(c, list) & DIM_END); i++, list += DIM_ENTRY) {
        if (i == DIM_LIST_CAP) return -1;
        each(list);
    }
    return 0;
}

uint8_t dimmed(uint8_t v) { return uint8_t((v * 11) >> 4); }

// Red, green and blue of each colour; byte 0 of the destination stays.
void dim_palette(native_ctx_t* c, native_regs_t* r) {
    for (int32_t i = PAL_COLOURS - 1; i >= 0; i--) {
        const uint32_t at = 4 * uint32_t(i);
        for (uint32_t k = 1; k < 4; k++) {
            r->d[1] = dimmed(rd8(c, r->a[2] + at + k));
            wr8(c, r->a[1] + at + k, uint8_t(r->d[1]));
        }
    }
    tq_set_low_word(&r->d[0], 0xFFFF);
}

}  // namespace

int Fn_13CB3A(native_ctx_t* c, native_regs_t* r) {
    Fx_StartB_Regs(c, r, rd8(c, ROM_ZONE_STREAM + uint32_t(int32_t(zone(c)))));
    return 0;
}

int Fn_13D1E6(native_ctx_t* c, native_regs_t* r) {
    dim_palette(c, r);
    return 0;
}

int Fn_13D156(native_ctx_t* c, native_regs_t* r) {
    const native_regs_t saved = *r;
    // MOVEM.L D0-D1/A0-A2,-(A7)
    const uint32_t saves[5] = {r->d[0], r->d[1], r->a[0], r->a[1], r->a[2]};
    r->a[7] -= 20;
    for (uint32_t i = 0; i < 5; i++) wr32(c, r->a[7] + 4 * i, saves[i]);
    r->a[1] = PAL_SCRATCH;
    const int walked = each_dim_entry(c, dim_list(c), [&](uint32_t entry) {
        r->a[2] = rd32(c, entry);
        dim_palette(c, r);
        Pal_QueueRamp(c, r->a[2], PAL_SCRATCH, rd16(c, entry + 4), DIM_FRAMES, PAL_COLOURS);
    });
    *r = saved;
    return walked;
}

int Fn_13D19E(native_ctx_t* c, native_regs_t* r) {
    native_regs_t work = *r;
    work.a[1] = PAL_SCRATCH;
    return each_dim_entry(c, dim_list(c), [&](uint32_t entry) {
        work.a[2] = rd32(c, entry);
        dim_palette(c, &work);
        Pal_QueueRamp(c, PAL_SCRATCH, work.a[2], rd16(c, entry + 4), DIM_FRAMES, PAL_COLOURS);
    });
}

namespace {

TQ_WRAP_FN(13CB3A)
TQ_WRAP_FN(13D156)
TQ_WRAP_FN(13D19E)
TQ_WRAP_FN(13D1E6)

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13CB3A), TQ_ROW_FN(13D156), TQ_ROW_FN(13D19E), TQ_ROW_FN(13D1E6)};

}  // namespace

const tq_native_group_t tq_rows_fn_13CB3A = {"fn_13CB3A", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
