// Setting labels.
#include "game/service/fn_19F684.h"

#include <array>

#include "game/core/gfx.h"
#include "native/tq_wrappers.h"

namespace {

// Tests a setting byte against a mask and draws one of two texts, each in its own colour. Both
// entry points share draw_label and differ only in the pair passed. It also writes the 68k
// routine's stack frame to memory, because registers are read back from there after the text call.
struct label_pair_t {
    uint32_t set_text;
    uint16_t set_colour;
    uint32_t clear_text;
    uint16_t clear_colour;
    uint32_t draw_return;  // where the 68k routine's text call returns to
};

constexpr label_pair_t STATE_LABELS = {0x1A1F1C, 4, 0x1A1F18, 5, 0x19F6BE};
constexpr label_pair_t SWITCH_LABELS = {0x1A1F20, 8, 0x1A1F24, 10, 0x19F700};

int draw_label(native_ctx_t* c, native_regs_t* r, const label_pair_t& l) {
    const uint32_t s = r->a[7];
    const uint32_t setting = tq_arg_long(c, r, 4), cell = tq_arg_long(c, r, 8);
    r->a[0] = setting;
    r->d[1] = ext_l(tq_arg_word(c, r, 12));
    // One matching bit is enough, and only the mask's low eight bits can match a byte.
    const bool set = (rd8(c, setting) & r->d[1]) != 0;
    const uint32_t text = set ? l.set_text : l.clear_text;
    const uint16_t colour = set ? l.set_colour : l.clear_colour;
    // LINK A6, then the text call's arguments and return address.
    wr32(c, s - 4, r->a[6]);
    wr16(c, s - 6, colour);
    wr32(c, s - 10, cell);
    wr32(c, s - 14, text);
    wr32(c, s - 18, l.draw_return);
    // The call gets a copy, so its A6 and A7 never replace the caller's.
    native_regs_t call = *r;
    call.a[6] = s - 4;
    call.a[7] = s - 18;
    uint32_t next = 0;
    if (Kernel_005666(c, &call, text, cell, colour, &next) < 0) return -1;
    r->d[0] = next;
    // The text routine's saves come back, then UNLK and RTS.
    r->d[7] = rd32(c, s - 34);
    // These slots lie below the return address at s - 18, so they can be read only after the call.
    r->a[0] = rd32(c, s - 30);
    r->a[1] = rd32(c, s - 26);
    r->a[6] = rd32(c, s - 4);
    // Pops the return address alone; the arguments stay on the stack.
    r->a[7] = s + 4;
    return 0;
}

}  // namespace

int Fn_19F684(native_ctx_t* c, native_regs_t* r) { return draw_label(c, r, STATE_LABELS); }
int Fn_19F6C6(native_ctx_t* c, native_regs_t* r) { return draw_label(c, r, SWITCH_LABELS); }

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(19F684)
TQ_WRAP_FN(19F6C6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19F684), TQ_ROW_FN(19F6C6)};

}  // namespace

const tq_native_group_t tq_rows_fn_19F684 = {"fn_19F684", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};
