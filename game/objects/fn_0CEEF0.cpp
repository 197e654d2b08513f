// End-of-life chains, the trail-buffer allocator and the frame-set selector.
#include <array>

#include "game/objects/fn_0CEEF0.h"

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

// Ends objects, hands out trail buffers and picks frames by direction. Two chains of three states
// do nothing but move on to the next state, and the last one frees the object; one chain takes it
// in A0, the other as an argument. The buffer and frame routines are separate from the chains and
// leave results in registers for their callers.
int Fn_0CEEF0(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], END_STATE_2);
    return 0;
}

int Fn_0CEEF8(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], END_STATE_3);
    return 0;
}

int Fn_0CEF00(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

int Obj_CEF44_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, DIE_STATE_2);
    return 0;
}

int Obj_CEF4C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, DIE_STATE_3);
    return 0;
}

int Obj_CEF54_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

int Fn_0CEF62(native_ctx_t* c, native_regs_t* r) {
    // The tables have an entry for every pattern of taken buffers; the caller
    // has checked that one is free, and the routine itself does not.
    const uint8_t v = rd8(c, RAM_SLOT_BITS);
    // The buffer table is 64 bytes, sixteen longs, so the slot byte must be below 16; beyond that
    // the read runs into the number table.
    const uint32_t buffer = rd32(c, ROM_TRAIL_BUFFERS + 4u * v);
    const uint16_t n = rd16(c, ROM_TRAIL_NUMBERS + 2u * v);
    const uint32_t d = rd32(c, r->a[0] + OBJ_PARAM);
    wr16(c, d + TRAIL_CLEARED, 0);
    wr8(c, d + TRAIL_NUMBER, uint8_t(n));
    wr32(c, d + TRAIL_BUFFER, buffer);
    // Marks the buffer as taken; buffer 2 sets bit 2, so 0x03 becomes 0x07.
    wr8(c, RAM_SLOT_BITS, uint8_t(v | (1u << (n & 7))));
    for (uint32_t i = 0; i < TRAIL_BUFFER_BYTES; i += 4) wr32(c, buffer + i, 0xFFFFFFFF);
    r->d[0] = 0x0000FFFF;
    r->d[1] = 0xFFFFFFFF;
    r->a[1] = buffer;
    return 0;
}

int Fn_0CFD66(native_ctx_t* c, native_regs_t* r) {
    const int16_t i = int16_t(r->d[0]);
    // The offset is a signed word relative to the frame set, and the direction index is signed
    // too. An entry is a flip word, then the frame and fire point longs.
    const uint32_t e = r->a[1] + ext_l(rd16(c, ROM_FRAME_SET_DIR_OFFS + uint32_t(2 * int32_t(i))));
    const uint16_t first = rd16(c, e);
    wr8(c, r->a[0] + OBJ_FLIP, uint8_t(first));
    wr32(c, r->a[0] + OBJ_FRAME, rd32(c, e + 2));
    wr32(c, r->a[0] + OBJ_FIRE_POINT, rd32(c, e + 6));
    tq_set_low_word(&r->d[0], first);
    r->a[1] = e + 6;
    return 0;
}

TQ_WRAP_FN(0CEEF0)
TQ_WRAP_FN(0CEEF8)
TQ_WRAP_FN(0CEF00)
TQ_WRAP_OBJ(0CEF44, Obj_CEF44_Tick)
TQ_WRAP_OBJ(0CEF4C, Obj_CEF4C_Tick)
TQ_WRAP_OBJ(0CEF54, Obj_CEF54_Tick)
TQ_WRAP_FN(0CEF62)
TQ_WRAP_FN(0CFD66)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0CEEF0), TQ_ROW_FN(0CEEF8),  TQ_ROW_FN(0CEF00), TQ_ROW_OBJ(0CEF44),
    TQ_ROW_OBJ(0CEF4C), TQ_ROW_OBJ(0CEF54), TQ_ROW_FN(0CEF62), TQ_ROW_FN(0CFD66),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0CEEF0 = {"fn_0CEEF0", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
