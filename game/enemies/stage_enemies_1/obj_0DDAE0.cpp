// Projector turrets of types 98 and 123: every firing frame of their list
// places a visible hazard 50 px and an invisible one 25 px out along the
// entry's angle. The hazards stay where they were placed and end with their lists.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/gun_turrets.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


// Drives turrets that loop a single list and drop pairs of short-lived hazards from it.
// Turret_Tick calls projector_work, which steps the list and lets project spawn the pair, passing
// the angle in each child's MOVE_HEADING. On its first tick a hazard places itself from its parent
// turret in hazard_start, then switches to hazard_main, which no longer looks at the turret and
// runs until the hazard's own list ends. A Hazard record holds what differs between the four
// kinds.
struct Hazard {
    uint32_t init;  // Obj_0CEDE4 record
    uint32_t list;
    uint32_t main;
    int16_t drop;     // pixels below the turret's point
    uint32_t reach;   // pixels out along the direction
    bool visible;
};

constexpr Hazard VISIBLE_98{0x0DE0E4, 0x0DE104, 0x0DE0B6, 32, 50, true};
constexpr Hazard HIDDEN_98{0x0DE1B4, 0x0DE1D4, 0x0DE18C, 32, 25, false};
constexpr Hazard VISIBLE_123{0x0DE80E, 0x0DE82E, 0x0DE7E0, 0, 50, true};
constexpr Hazard HIDDEN_123{0x0DE8D8, 0x0DE1D4, 0x0DE8B0, 0, 25, false};  // the type-98 list

struct Pair {
    uint32_t visible, hidden;  // START states
};

// The hazard pair of one firing frame; the hidden one only after the visible one.
void project(native_ctx_t* c, uint32_t obj, const Pair& p) {
    const uint16_t angle = uint16_t(rd32(c, obj + OBJ_FIRE_POINT) >> 16);
    // A negative angle marks a frame that places nothing.
    if (int16_t(angle) < 0) return;
    const uint32_t seen = Obj_Spawn(c, obj, p.visible, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (seen == OBJ_NONE) return;
    // Has to be set before the child's first tick, when hazard_start reads it to find the place.
    wr16(c, seen + MOVE_HEADING, angle);
    const uint32_t hidden = Obj_Spawn(c, obj, p.hidden, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (hidden == OBJ_NONE) return;
    wr16(c, hidden + MOVE_HEADING, angle);
}

// When the list runs out it is loaded again in the same tick, and nothing is placed on that tick.
// The sub-state stays at 1, which Turret_Tick requires of turrets with a list.
int projector_work(native_ctx_t* c, uint32_t obj, const Turret& t, const Pair& p) {
    Obj_StepScript(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) project(c, obj, p);
    else Obj_SetAnim(c, obj, t.list);
    return 0;
}

int work_98(native_ctx_t* c, uint32_t obj, const Turret& t) {
    // These are the start states run by Obj_DE064_Tick and Obj_DE140_Tick, the visible one first.
    return projector_work(c, obj, t, {0x0DE064, 0x0DE140});
}
int work_123(native_ctx_t* c, uint32_t obj, const Turret& t) {
    return projector_work(c, obj, t, {0x0DE794, 0x0DE86A});
}

// The non-zero list is loaded by Turret_Tick when the turret arms and by projector_work at each
// repeat.
constexpr Turret TYPE_98{0x0DDC86, 300, 0x05C6BC, {8, 25}, 300, {24, 40}, {0, 0}, 0x0DDCC8, work_98};
constexpr Turret TYPE_123{0x0DE3B6, 300, 0x05C6BC, {8, -8}, 300, {24, 7}, {0, 0}, 0x0DE3F8, work_123};

int hazard_start(native_ctx_t* c, uint32_t obj, const Hazard& h) {
    const uint32_t turret = rd32(c, obj + OBJ_PARENT);
    // The base point is 16 px right of the turret's drawn position and h.drop px below it; the
    // reach is added to that.
    wr32(c, obj + OBJ_X, rd32(c, turret + OBJ_X) + (16u << 16));
    wr32(c, obj + OBJ_Y, rd32(c, turret + OBJ_Y) + (uint32_t(int32_t(h.drop)) << 16));
    const uint32_t e = rd16(c, obj + MOVE_HEADING);
    // The unsigned product wraps, so negative directions work too: 0xFFFF8000, minus a half in
    // 16.16, times 50 gives 0xFFE70000, which is 25 px back.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(h.reach) * rd32(c, MOVE_DIR_X1 + 4 * e));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(h.reach) * rd32(c, MOVE_DIR_Y1 + 4 * e));
    Obj_0CEDE4(c, obj, h.init);
    Obj_SetAnim(c, obj, h.list);
    // A declined draw returns before the state changes, so the object is not moved on to its main
    // state.
    if (h.visible && Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, h.main);
    return 0;
}

// Follows the scroll so that the hazard keeps its place on the ground.
int hazard_main(native_ctx_t* c, uint32_t obj, bool visible) {
    Obj_SubScrollVel(c, obj);
    Obj_StepScript(c, obj);
    // Tested before the collision call, so a hazard whose list has just ended can no longer hit on
    // that tick.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Coll_AddHazard(c, obj);
    // The hidden kind is registered for collision all the same; only the drawing is left out.
    return visible ? Obj_DrawSprite(c, obj) : 0;
}

}  // namespace

int Obj_DDAE0_Tick(native_ctx_t* c, uint32_t obj) { return Turret_Tick(c, obj, TYPE_98); }
int Obj_DE214_Tick(native_ctx_t* c, uint32_t obj) { return Turret_Tick(c, obj, TYPE_123); }
int Obj_DE064_Tick(native_ctx_t* c, uint32_t obj) { return hazard_start(c, obj, VISIBLE_98); }
int Obj_DE140_Tick(native_ctx_t* c, uint32_t obj) { return hazard_start(c, obj, HIDDEN_98); }
int Obj_DE794_Tick(native_ctx_t* c, uint32_t obj) { return hazard_start(c, obj, VISIBLE_123); }
int Obj_DE86A_Tick(native_ctx_t* c, uint32_t obj) { return hazard_start(c, obj, HIDDEN_123); }
// The flag repeats the visible field of the matching Hazard record, since hazard_main does not get
// the record; the two must agree.
int Obj_DE0B6_Tick(native_ctx_t* c, uint32_t obj) { return hazard_main(c, obj, true); }
int Obj_DE7E0_Tick(native_ctx_t* c, uint32_t obj) { return hazard_main(c, obj, true); }
int Obj_DE18C_Tick(native_ctx_t* c, uint32_t obj) { return hazard_main(c, obj, false); }
int Obj_DE8B0_Tick(native_ctx_t* c, uint32_t obj) { return hazard_main(c, obj, false); }

TQ_WRAP_OBJ(0DDAE0, Obj_DDAE0_Tick)
TQ_WRAP_OBJ(0DE214, Obj_DE214_Tick)
TQ_WRAP_OBJ(0DE064, Obj_DE064_Tick)
TQ_WRAP_OBJ(0DE0B6, Obj_DE0B6_Tick)
TQ_WRAP_OBJ(0DE140, Obj_DE140_Tick)
TQ_WRAP_OBJ(0DE18C, Obj_DE18C_Tick)
TQ_WRAP_OBJ(0DE794, Obj_DE794_Tick)
TQ_WRAP_OBJ(0DE7E0, Obj_DE7E0_Tick)
TQ_WRAP_OBJ(0DE86A, Obj_DE86A_Tick)
TQ_WRAP_OBJ(0DE8B0, Obj_DE8B0_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0DDAE0), TQ_ROW_OBJ(0DE214), TQ_ROW_OBJ(0DE064), TQ_ROW_OBJ(0DE0B6), TQ_ROW_OBJ(0DE140),
    TQ_ROW_OBJ(0DE18C), TQ_ROW_OBJ(0DE794), TQ_ROW_OBJ(0DE7E0), TQ_ROW_OBJ(0DE86A), TQ_ROW_OBJ(0DE8B0),
};

}  // namespace

// The count comes from the array itself, so adding a row above needs no change here.
const tq_native_group_t tq_rows_obj_0DDAE0 = {"obj_0DDAE0", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
