/*
 * Spawns, scrolls and moves objects for the pod, carrier, dropper and diver families, and tests
 * whether a player is close in x. Pod_ScriptedMove joins the motion steps in a fixed order,
 * working on the position at +58/+62 and copying it to +20/+24 only while the object stays on
 * screen. The rest of the code registers the families' tick handlers.
 */
#include "game/enemies/stage_enemies_2/gun_pods.h"

#include <array>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

uint32_t Pod_SpawnAt(native_ctx_t* c, uint32_t obj, uint32_t state, int16_t dx, int16_t dy) {
    const uint32_t o = Obj_Spawn(c, obj, state, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (o == OBJ_NONE) return o;
    // The 16-bit cast keeps a negative dx in the high word, so the sum moves left by whole pixels
    // and the parent's fraction survives.
    wr32(c, o + OBJ_X, rd32(c, obj + OBJ_X) + (uint32_t(uint16_t(dx)) << 16));
    wr32(c, o + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(uint16_t(dy)) << 16));
    return o;
}

uint32_t Pod_Explosion(native_ctx_t* c, uint32_t obj, uint32_t state, int16_t dx, int16_t dy, uint16_t dir,
                       uint16_t speed) {
    const uint32_t o = Obj_Spawn(c, obj, state, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    // Callers get OBJ_NONE when the spawn fails, and must test for it before writing further
    // fields.
    if (o == OBJ_NONE) return o;
    wr32(c, o + OBJ_X, rd32(c, obj + OBJ_X) + (uint32_t(uint16_t(dx)) << 16));
    wr32(c, o + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(uint16_t(dy)) << 16));
    wr16(c, o + MOVE_HEADING, dir);
    wr16(c, o + MOVE_SPEED, speed);
    return o;
}

// The y long must lie 4 bytes after the x long, since at_x serves for both: 58 reaches 62, and 20
// reaches 24.
void Pod_Scroll(native_ctx_t* c, uint32_t obj, uint32_t at_x, bool both) {
    if (both) wr32(c, obj + at_x, rd32(c, obj + at_x) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + at_x + 4, rd32(c, obj + at_x + 4) - rd32(c, RAM_SCROLL_VEL_Y));
}

int Pod_ScriptedMove(native_ctx_t* c, uint32_t obj, uint32_t mover, bool both) {
    Pod_Scroll(c, obj, OBJ_POS_X, both);
    // The scroll is already applied when this fails, so a -1 return still leaves +58/+62 changed.
    if (Enemy_StepScript(c, nullptr, obj, mover) < 0) return -1;
    Obj_ArmOnScreen(c, obj);
    Obj_FlagOffscreen(c, obj);
    // The flag is read after Obj_FlagOffscreen so that this frame's result decides. Leaving here
    // keeps the previous +20/+24.
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) return 1;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    return 0;
}

bool Pod_PlayerWithin(native_ctx_t* c, uint32_t obj, int16_t bias, int16_t reach) {
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        // Only a negative count rules a player out; one with 0 lives left is still tested.
        if (s16at(c, player + PLAYER_LIVES) < 0) continue;
        // Whole pixels only, as the high words are read. The bias shifts the window: with own x
        // 200, bias 16 and reach 40, a player from 144 to 224 passes.
        const int16_t d = s16(rd16(c, obj + OBJ_X) - rd16(c, player + OBJ_X) - uint16_t(bias));
        if ((d < 0 ? -d : d) <= reach) return true;
    }
    return false;
}

TQ_WRAP_OBJ(0E8516, Obj_E8516_Tick)
TQ_WRAP_OBJ(0E8B26, Obj_E8B26_Tick)
TQ_WRAP_OBJ(0E8BEA, Obj_E8BEA_Tick)
TQ_WRAP_OBJ(0E8C36, Obj_E8C36_Tick)
TQ_WRAP_OBJ(0E8CAE, Obj_E8CAE_Tick)
TQ_WRAP_OBJ(0E8D12, Obj_E8D12_Tick)
TQ_WRAP_OBJ(0E8DFE, Obj_E8DFE_Tick)
TQ_WRAP_OBJ(0E940A, Obj_E940A_Tick)
TQ_WRAP_OBJ(0E9426, Obj_E9426_Tick)
TQ_WRAP_OBJ(0E949E, Obj_E949E_Tick)
TQ_WRAP_OBJ(0E94BC, Obj_E94BC_Tick)
TQ_WRAP_OBJ(0E953A, Obj_E953A_Tick)
TQ_WRAP_OBJ(0E9556, Obj_E9556_Tick)
TQ_WRAP_OBJ(0E96C8, Obj_E96C8_Tick)
TQ_WRAP_OBJ(0E9DE0, Obj_E9DE0_Tick)
TQ_WRAP_OBJ(0EA28C, Obj_EA28C_Tick)
TQ_WRAP_OBJ(0EA29E, Obj_EA29E_Tick)
TQ_WRAP_OBJ(0EA418, Obj_EA418_Tick)
TQ_WRAP_OBJ(0EA45E, Obj_EA45E_Tick)
TQ_WRAP_OBJ(0EA836, Obj_EA836_Tick)
TQ_WRAP_OBJ(0EA848, Obj_EA848_Tick)
TQ_WRAP_OBJ(0EA8EE, Obj_EA8EE_Tick)

namespace {

// Lists the same handlers as the wrappers above; keep both in step when adding one.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0E8516), TQ_ROW_OBJ(0E8B26), TQ_ROW_OBJ(0E8BEA), TQ_ROW_OBJ(0E8C36), TQ_ROW_OBJ(0E8CAE),
    TQ_ROW_OBJ(0E8D12), TQ_ROW_OBJ(0E8DFE), TQ_ROW_OBJ(0E940A), TQ_ROW_OBJ(0E9426), TQ_ROW_OBJ(0E949E),
    TQ_ROW_OBJ(0E94BC), TQ_ROW_OBJ(0E953A), TQ_ROW_OBJ(0E9556), TQ_ROW_OBJ(0E96C8), TQ_ROW_OBJ(0E9DE0),
    TQ_ROW_OBJ(0EA28C), TQ_ROW_OBJ(0EA29E), TQ_ROW_OBJ(0EA418), TQ_ROW_OBJ(0EA45E), TQ_ROW_OBJ(0EA836),
    TQ_ROW_OBJ(0EA848), TQ_ROW_OBJ(0EA8EE),
};

}  // namespace

// The row count comes from the array itself, so a new row needs no change here.
const tq_native_group_t tq_rows_gun_pods = {"gun_pods", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
