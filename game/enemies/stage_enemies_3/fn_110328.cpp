// The pulsing pod of type 67: the pod of type 66 with its own burst rows.
#include <array>

#include "game/enemies/stage_enemies_3/serpent_pod.h"
#include "game/enemies/stage_enemies_3/tilemap_enemy.h"
#include "native/tq_wrappers.h"

namespace {

// Its pieces take the second six piece records and start faster.
constexpr pod_piece_t POD67_PIECES[6] = {
    {16, -3, 75, 6}, {-17, -1, 105, 7}, {6, 1, 95, 8}, {-1, 0, 100, 9}, {18, -3, 80, 10}, {16, 34, 85, 11},
};
constexpr pod_kind_t POD67 = {POD67_PIECES, 20, 1, 0};

}  // namespace

int Fn_110328(native_ctx_t* c, native_regs_t* r) { return Pod_Tick(c, r, POD67); }

TQ_WRAP_FN(110328)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(110328)};

}  // namespace

const tq_native_group_t tq_rows_fn_110328 = {"fn_110328", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
