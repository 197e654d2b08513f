// Parent movers of the scripted bosses: small objects that fly a list script
// and move their parent, the boss's main object, by as much as the script
// moved them. One is started from a boss's list script, one runs a fixed
// script, and one carries the boss off after its defeat.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17933A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179354_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AC7E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17ACA2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AD18_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AD56_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t FIXED_SCRIPT = 0x17ACFA;
constexpr uint32_t KILLER = OBJ_BEHAVIOUR_TIMER;        // u32 the post-defeat mover's killer, or -1
constexpr uint8_t PARENT_CARRIED = 0x40;  // parent's +35 bit the fixed-script mover clears at its end

void begin(native_ctx_t* c, uint32_t obj, uint32_t script, uint32_t state) {
    ScriptBoss_BeginScript(c, obj, script);
    Obj_SetState(c, obj, state);
}

void to_parent(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_WORLD_X, rd32(c, parent + OBJ_WORLD_X));
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, parent + OBJ_WORLD_Y));
}

// One step of the script from where the mover is; the parent's anchor moves
// by the same whole pixels. -1 when the engine declines.
int step_and_carry(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_WORLD_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_WORLD_Y));
    if (Obj_Script10(c, obj) < 0) return -1;
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint16_t dx = uint16_t(rd16(c, obj + OBJ_WORLD_X) - rd16(c, obj + OBJ_X));
    const uint16_t dy = uint16_t(rd16(c, obj + OBJ_WORLD_Y) - rd16(c, obj + OBJ_Y));
    wr16(c, parent + OBJ_WORLD_X, uint16_t(rd16(c, parent + OBJ_WORLD_X) + dx));
    wr16(c, parent + OBJ_WORLD_Y, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + dy));
    return 0;
}

bool script_ended(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED; }

}  // namespace

// ---- started from a list script ----------------------------------------------------------

int Obj_17933A_Tick(native_ctx_t* c, uint32_t obj) {
    begin(c, obj, rd32(c, obj + OBJ_PARAM), 0x179354);
    return 0;
}

// The end of the fight (flags bit 2) stops it at once.
int Obj_179354_Tick(native_ctx_t* c, uint32_t obj) {
    if (!(rd8(c, SB_FLAGS) & SB_FLAG_FIGHT_OVER)) {
        to_parent(c, obj);
        if (step_and_carry(c, obj) < 0) return -1;
        if (!script_ended(c, obj)) return 0;
    }
    Obj_Free(c, obj);
    return 0;
}

// ---- fixed script ----------------------------------------------------------------------

int Obj_17AC7E_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_SPEED, rd16(c, obj + OBJ_PARAM + 2));
    begin(c, obj, FIXED_SCRIPT, 0x17ACA2);
    return 0;
}

int Obj_17ACA2_Tick(native_ctx_t* c, uint32_t obj) {
    to_parent(c, obj);
    if (step_and_carry(c, obj) < 0) return -1;
    if (!script_ended(c, obj)) return 0;
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr8(c, parent + SBO_BODY_FLAGS, rd8(c, parent + SBO_BODY_FLAGS) & ~PARENT_CARRIED);
    Obj_Free(c, obj);
    return 0;
}

// ---- after the defeat --------------------------------------------------------------------

// Takes the defeat's hit over from the block, so that whoever scores from it
// later finds the killer here.
int Obj_17AD18_Tick(native_ctx_t* c, uint32_t obj) {
    to_parent(c, obj);
    wr16(c, obj + SBO_HIT_WORD, rd16(c, SB_LAST_HIT_KIND));
    wr32(c, obj + OBJ_HIT_PARTNER, rd32(c, SB_LAST_HITTER));
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    wr32(c, obj + KILLER, by == 1 || by == 2 ? ScriptBoss_Killer(c, obj) : 0xFFFFFFFF);
    begin(c, obj, rd32(c, obj + OBJ_PARAM), 0x17AD56);
    return 0;
}

// Steps from the anchor it keeps itself.
int Obj_17AD56_Tick(native_ctx_t* c, uint32_t obj) {
    if (step_and_carry(c, obj) < 0) return -1;
    if (script_ended(c, obj)) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(17933A, Obj_17933A_Tick)
TQ_WRAP_OBJ(179354, Obj_179354_Tick)
TQ_WRAP_OBJ(17AC7E, Obj_17AC7E_Tick)
TQ_WRAP_OBJ(17ACA2, Obj_17ACA2_Tick)
TQ_WRAP_OBJ(17AD18, Obj_17AD18_Tick)
TQ_WRAP_OBJ(17AD56, Obj_17AD56_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17933A), TQ_ROW_OBJ(179354), TQ_ROW_OBJ(17AC7E),
    TQ_ROW_OBJ(17ACA2), TQ_ROW_OBJ(17AD18), TQ_ROW_OBJ(17AD56),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17933A = {"obj_17933A", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
