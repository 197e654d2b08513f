// The curve-riding mover and the depth-scaled vehicles of types 128 and 130.
// Both ride a movement script and bob on the curve of their work block; the
// vehicles scale the bob by their zoom, which their script changes, and can
// be hit only at full size. Neither draws itself: a companion does.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/depth_vehicles.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0DE96C.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/objects/fn_0CEFF8.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t GUN_CHILD = 0x0DFC1A;
constexpr uint32_t SCRIPT = 0x0DFBA8;
constexpr uint32_t SCRIPT_STEPS = 19, ESCAPE_STEPS = 3;
constexpr uint32_t HANDLERS = 0x0DFB3A;  // u32 68k handler by sub-state
constexpr uint32_t POINTS = 300;
constexpr uint16_t LEFTWARD = 180;

constexpr uint32_t SUBSTATE = OBJ_TIMER;  // byte +6
constexpr uint32_t EXPLOSION_ZOOM = 16;

enum : uint8_t { GONE = 0, IDLE = 1, START_RECOIL = 2, RECOILING = 3, START_ESCAPE = 4, ESCAPING = 5 };

struct vehicle_kind_t {
    uint32_t companion;  // both children spawn with it; the first becomes the gun
    uint32_t emitter;
    uint32_t record;
};
constexpr vehicle_kind_t TYPE_128{0x0DFF8C, 0x0E0008, 0x0DEAF4};
constexpr vehicle_kind_t TYPE_130{0x0E0266, 0x0E029E, 0x0E022E};

uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + SUBSTATE); }
void set_sub(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + SUBSTATE, s); }

void ends(native_ctx_t* c, uint32_t obj) {
    set_sub(c, obj, GONE);
    Obj_StartDying(c, obj);
}

// The vortex caught it: 300 points to the scoring player and the pull-in.
int caught(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const int pulled = Ground_Caught(c, obj, POINTS);
    r->d[0] = POINTS;
    return pulled;
}

// The work of a sub-state (the gun child sets 2 and 4); any other value does none.
void substate_work(native_ctx_t* c, uint32_t obj, uint8_t s) {
    switch (s) {
    case IDLE:
    case ESCAPING: Obj_StepScript(c, obj); break;
    case START_RECOIL:
        Obj_StartBehaviour(c, obj, ROM_VEHICLE_RECOIL_LIST);
        set_sub(c, obj, RECOILING);
        break;
    case RECOILING:
        Obj_StepScript(c, obj);
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
            Obj_StartBehaviour(c, obj, ROM_VEHICLE_IDLE_LIST);
            set_sub(c, obj, IDLE);
        }
        break;
    case START_ESCAPE:
        Obj_StartScript(c, obj, DEPTH_VEHICLE_ESCAPE_SCRIPT);
        Obj_StartBehaviour(c, obj, ROM_VEHICLE_IDLE_LIST);
        set_sub(c, obj, ESCAPING);
        break;
    default: break;
    }
}

// The vehicle picks its sub-state's work through a table of 68k handlers;
// an address other than the four it knows does no work.
uint8_t work_of_handler(uint32_t handler) {
    switch (handler) {
    case 0x0DFB52: return IDLE;
    case 0x0DFB5A: return START_RECOIL;
    case 0x0DFB6C: return RECOILING;
    case 0x0DFB8C: return START_ESCAPE;
    default: return GONE;
    }
}

// Whether the script step is one of the `steps` instructions of `script`.
bool on_step(uint32_t cursor, uint32_t script, uint32_t steps) {
    const uint32_t off = cursor - script;  // below the script it wraps far above
    return off % MOVE_OP_SIZE == 0 && off / MOVE_OP_SIZE < steps;
}

// The frames the vehicle's translation covers: a decode only at a step of
// its two scripts, otherwise one of the motions its scripts hold.
bool script_known(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_STEP_DONE) {
        const uint32_t cursor = rd32(c, obj + MOVE_SCRIPT);
        return on_step(cursor, SCRIPT, SCRIPT_STEPS) ||
               on_step(cursor, DEPTH_VEHICLE_ESCAPE_SCRIPT, ESCAPE_STEPS);
    }
    switch (rd8(c, obj + MOVE_OPCODE)) {
    case MOVE_OP_HALT:
    case MOVE_OP_TRAVEL:
    case MOVE_OP_ACCELERATE:
    case MOVE_OP_MARK_OFFSCREEN: return true;
    default: return false;
    }
}

// The pending decode, whose result the game does not test; only a run of
// instructions that never ends declines (a bad opcode leaves the cursor on it).
int decode_if_due(native_ctx_t* c, uint32_t obj) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0 &&
        rd16(c, rd32(c, obj + MOVE_SCRIPT)) <= MOVE_OP_LAST)
        return -1;
    return 0;
}

// Arms and tests the off-screen exit; true when the object left and ended.
bool left_screen(native_ctx_t* c, uint32_t obj) {
    Obj_ArmOnScreen(c, obj);
    Obj_FlagOffscreen(c, obj);
    if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN)) return false;
    ends(c, obj);
    return true;
}

void show_script_position(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

int start_vehicle(native_ctx_t* c, native_regs_t* r, const vehicle_kind_t& kind) {
    const uint32_t obj = r->a[0];
    // The first child hangs on the vehicle, the second on the first.
    uint32_t children[2];
    uint32_t parent = obj;
    for (uint32_t i = 0; i < 2; i++) {
        children[i] = Obj_Spawn(c, parent, kind.companion, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        wr32(c, RAM_CHILD_LIST + 4 * i, children[i]);
        if (children[i] == OBJ_NONE) {
            // Not all of it could come: what did is freed and the vehicle never shows.
            for (uint32_t j = 0; j < i; j++) Obj_Free(c, rd32(c, RAM_CHILD_LIST + 4 * j));
            Obj_StartDying(c, obj);
            r->d[0] = OBJ_NONE;
            r->d[1] = 1 - i;  // the spawn loop's count left
            r->a[1] = kind.companion;
            return 0;
        }
        wr8(c, children[i] + OBJ_ITEM, 0);
        parent = children[i];
    }
    wr8(c, children[1] + OBJ_ITEM, rd8(c, obj + OBJ_ITEM));
    Obj_SetState(c, children[0], GUN_CHILD);
    const uint32_t emitter = Obj_Spawn(c, obj, kind.emitter, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    Obj_InitMover(c, obj, kind.record);
    Obj_SetScript(c, obj, SCRIPT);
    Obj_SetAnim(c, obj, ROM_VEHICLE_IDLE_LIST);
    set_sub(c, obj, IDLE);
    Obj_SetState(c, obj, DEPTH_VEHICLE_MAIN);
    r->d[0] = emitter & 0xFFFF0000;
    r->d[1] = 0x0000FFFF;
    r->a[1] = ROM_VEHICLE_IDLE_LIST + 8;
    return 0;
}

// Destroyed or cleared: the explosion at the zoom-scaled offset, which
// takes the vehicle's zoom, and the end.
void vehicle_explodes(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t t = Enemy_DepthScale(c, obj);
    const uint32_t blast = Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_ZOOMED, int16_t(t >> 12), int16_t(t >> 13),
                                          LEFTWARD, rd16(c, obj + MOVE_SPEED));
    r->d[0] = blast;
    if (blast != OBJ_NONE) {
        wr16(c, blast + EXPLOSION_ZOOM, rd16(c, obj + OBJ_ZOOM));
        r->d[0] = t << 20 | ((t >> 12) & 0xFFFF);
        r->d[1] = t << 19 | ((t >> 13) & 0xFFFF);
        r->a[1] = blast;
    }
    ends(c, obj);
}

// The curve's vertical part, its whole pixels scaled by the zoom; D0 and D1
// as the game's multiply and swaps leave them.
void bob(native_ctx_t* c, native_regs_t* r, uint32_t obj, int32_t dy) {
    const int16_t n = int16_t(dy >> 16);
    const uint16_t size = uint16_t(n < 0 ? -n : n);
    const uint32_t product = uint32_t(size) * Enemy_DepthScale(c, obj);
    const uint16_t px = uint16_t(product >> 16);
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + (dy < 0 ? -px : px)));
    r->d[0] = swap_halves(product);
    r->d[1] = swap_halves(uint32_t(dy));
    if (dy < 0) tq_set_low_word(&r->d[1], size);
}

}  // namespace

int Fn_0DF972(native_ctx_t* c, native_regs_t* r) { return start_vehicle(c, r, TYPE_128); }
int Fn_0E0424(native_ctx_t* c, native_regs_t* r) { return start_vehicle(c, r, TYPE_130); }

int Fn_0DF9D8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        if (caught(c, r, obj) < 0) return -1;
        // Once the pull-in draws, the game's routine returns eight bytes up
        // its caller's stack, which a row cannot; the interpreter runs that
        // frame. Nothing but RAM has been written, and RAM is put back.
        return rd32(c, obj + OBJ_HANDLER) == COLL_STATE_VORTEX ? -1 : 0;
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) < 1;
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Score_OnHit_Regs(c, r, obj, POINTS);
        vehicle_explodes(c, r, obj);
        return 0;
    }
    const uint8_t sub = sub_of(c, obj);
    if (sub < IDLE || sub > ESCAPING || !script_known(c, obj)) return -1;

    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (decode_if_due(c, obj) < 0) return -1;
    if (rd8(c, obj + MOVE_OPCODE) != 0) ObjScript_CF4B8(c, obj, ROM_VEHICLE_PARAMS);
    if (left_screen(c, obj)) return 0;
    show_script_position(c, obj);
    substate_work(c, obj, work_of_handler(rd32(c, HANDLERS + 4u * sub)));

    int32_t dx, dy;
    // A curve step off its tables leaves no displacement to bob by.
    if (Obj_0CF898(c, obj, &dx, &dy) < 0) return -1;
    bob(c, r, obj, dy);
    Obj_BlinkColour(c, obj);
    // Zoomed out, the vehicle is off the playfield plane: it neither hurts nor can be hit.
    if (rd8(c, obj + OBJ_ZOOM) == 0) Coll_AddEnemyHazard_Regs(c, r, obj);
    else r->a[1] = rd32(c, obj + OBJ_PARAM);
    return 0;
}

int Fn_0DE96C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) return caught(c, r, obj);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Obj_0D0E04(c, obj, POINTS);
        const uint32_t blast =
            Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST, 16, 8, LEFTWARD, rd16(c, obj + MOVE_SPEED));
        r->d[0] = blast;
        if (blast != OBJ_NONE) r->a[1] = blast;
        ends(c, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0) return -1;
    if (rd8(c, obj + MOVE_OPCODE) != 0 && ObjScript_CF4B8(c, obj, ROM_VEHICLE_PARAMS) < 0) return -1;
    if (left_screen(c, obj)) return 0;
    show_script_position(c, obj);
    substate_work(c, obj, sub_of(c, obj));

    int32_t dx, dy;
    if (Enemy_Curve_Regs(c, r, obj, &dx, &dy) < 0) return -1;
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    return 0;
}

TQ_WRAP_FN(0DE96C)
TQ_WRAP_FN(0DF972)
TQ_WRAP_FN(0DF9D8)
TQ_WRAP_FN(0E0424)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0DE96C), TQ_ROW_FN(0DF972), TQ_ROW_FN(0DF9D8), TQ_ROW_FN(0E0424)};

}  // namespace

const tq_native_group_t tq_rows_fn_0DE96C = {"fn_0DE96C", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
