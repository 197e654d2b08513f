/*
 * Wraps the wave formation ticks for native calls and gathers them in one table, which leaves the
 * file only through the group at the end.
 */
#include "game/enemies/stage_enemies_2/wave_formations.h"

#include <array>

#include "native/tq_wrappers.h"

// The OBJ form names its tick function beside the address; the FN form is given the address alone.
TQ_WRAP_OBJ(0EC65E, Obj_EC65E_Tick)
TQ_WRAP_OBJ(0EC6FC, Obj_EC6FC_Tick)
TQ_WRAP_OBJ(0EC734, Obj_EC734_Tick)
TQ_WRAP_OBJ(0EBA96, Obj_EBA96_Tick)
TQ_WRAP_OBJ(0EBB12, Obj_EBB12_Tick)
TQ_WRAP_OBJ(0EBB4A, Obj_EBB4A_Tick)
TQ_WRAP_FN(0EBEF0)
TQ_WRAP_FN(0EBF44)
TQ_WRAP_OBJ(0EB2B0, Obj_EB2B0_Tick)
TQ_WRAP_OBJ(0ED76E, Obj_ED76E_Tick)
TQ_WRAP_OBJ(0EDBFE, Obj_EDBFE_Tick)
TQ_WRAP_OBJ(0EE42E, Obj_EE42E_Tick)
TQ_WRAP_OBJ(0EEB76, Obj_EEB76_Tick)
TQ_WRAP_OBJ(0EF8F8, Obj_EF8F8_Tick)
TQ_WRAP_OBJ(0EFE92, Obj_EFE92_Tick)

namespace {

// Rows mirror the wrappers above, so a new entry needs both.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0EC65E), TQ_ROW_OBJ(0EC6FC), TQ_ROW_OBJ(0EC734), TQ_ROW_OBJ(0EBA96), TQ_ROW_OBJ(0EBB12),
    TQ_ROW_OBJ(0EBB4A), TQ_ROW_FN(0EBEF0),  TQ_ROW_FN(0EBF44),  TQ_ROW_OBJ(0EB2B0), TQ_ROW_OBJ(0ED76E),
    TQ_ROW_OBJ(0EDBFE), TQ_ROW_OBJ(0EE42E), TQ_ROW_OBJ(0EEB76), TQ_ROW_OBJ(0EF8F8), TQ_ROW_OBJ(0EFE92),
};

}  // namespace

// The count follows the array, now 15. A namespace-scope const needs an earlier extern declaration
// to be linkable from other files.
const tq_native_group_t tq_rows_wave_formations = {"wave_formations", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
