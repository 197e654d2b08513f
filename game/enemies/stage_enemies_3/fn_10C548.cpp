// The downward cannon of type 59 and its weak point: the upward cannon's
// bodies with its own records, offsets and aim tie rule.
#include <array>

#include "game/enemies/stage_enemies_3/cannons.h"
#include "native/tq_wrappers.h"

namespace {

constexpr cannon_kind_t DOWNWARD = {
    .upward = false,
    .record = 0x10C734,
    .attack_anim = 0x10C784,
    .muzzle = 0x10C7FC,
    .shell_dx = 25,
    .shell_dy = 7,
    .shell_heading = 288,
    .blast_dx = 24,
    .blast_dy = 7,
    .caught_dy = -8,
    .wp_record = 0x10C8C2,
    .wp_main = 0x10C818,
    .wp_boxes = 0x10C89A,
    .wp_return = 0x10C898,
};

}  // namespace

int Fn_10C548(native_ctx_t* c, native_regs_t* r) { return Cannon_Main(c, r, DOWNWARD); }
int Fn_10C800(native_ctx_t* c, native_regs_t* r) { return Cannon_WeakPointStart(c, r, DOWNWARD); }
int Fn_10C818(native_ctx_t* c, native_regs_t* r) { return Cannon_WeakPoint(c, r, DOWNWARD); }

TQ_WRAP_FN(10C548)
TQ_WRAP_FN(10C800)
TQ_WRAP_FN(10C818)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(10C548), TQ_ROW_FN(10C800), TQ_ROW_FN(10C818)};

}  // namespace

const tq_native_group_t tq_rows_fn_10C548 = {"fn_10C548", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
