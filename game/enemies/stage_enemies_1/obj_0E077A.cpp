// The flat and the depth gunner, the depth gunner's START without a trail,
// and the companions that draw the gunners.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/obj_0E077A.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "game/enemies/stage_enemies_1/script_gunners.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs two kinds of gunner, flat and depth, through one shared tick, plus the companion objects
// that put them on screen. A gunner follows its movement script, animates and fires, but leaves
// drawing to its companion, which finds it through the parent link. The depth kind scales its
// offsets by Enemy_DepthScale, and its companion copies the zoom first. The ALIVE byte joins the
// two: a gunner sets it to 0 on its way out, and the companion then ends as well.
constexpr uint32_t COMPANION_FRAME = 0x0E1068;

constexpr uint32_t ALIVE = OBJ_TIMER;  // byte +6: 0 tells the companion and the emitter the gunner is gone
constexpr uint32_t SHOT_KIND = 16;       // word of a shot just spawned
constexpr uint32_t EXPLOSION_ZOOM = 16;  // word of a scaled explosion
constexpr uint16_t POINTS = 300;
constexpr uint16_t LEFTWARD = 180;
constexpr uint16_t SLOW = 10;          // script speeds below this draw the gunner higher
constexpr uint16_t SHOT_KIND_VALUE = 18;
constexpr int16_t SHOT_DX = 8, SHOT_DY = 32, SHOT_MOVING_DX = 16;
constexpr int16_t BLAST_DX = 16, BLAST_DY = 36;
constexpr uint16_t COMPANION_DROP = 32;

// The shifts build the flat offsets into the scale: a scale of 0x10000 gives 16 and 36, the same
// as BLAST_DX and BLAST_DY, and 0x8000 gives 8 and 18.
void explode(native_ctx_t* c, uint32_t obj, bool depth) {
    const uint16_t speed = rd16(c, obj + MOVE_SPEED);
    if (!depth) {
        Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST, BLAST_DX, BLAST_DY, LEFTWARD, speed);
        return;
    }
    const uint32_t t = Enemy_DepthScale(c, obj);
    const uint32_t e = Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_ZOOMED, int16_t(t >> 12), int16_t((9 * t) >> 14),
                                      LEFTWARD, speed);
    // Ground_Explode passes OBJ_NONE through when nothing was spawned, so the result must be
    // tested before its zoom is written.
    if (e != OBJ_NONE) wr16(c, e + EXPLOSION_ZOOM, rd16(c, obj + OBJ_ZOOM));
}

// The shot's offsets are the same at every zoom.
void fire(native_ctx_t* c, uint32_t obj) {
    // A negative word in the current animation entry means no shot on this frame; otherwise it is
    // the shot's heading.
    const int16_t angle = s16at(c, obj + OBJ_FIRE_POINT);
    if (angle < 0) return;
    const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (uint32_t(SHOT_DX) << 16));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(SHOT_DY) << 16));
    wr16(c, shot + MOVE_HEADING, uint16_t(angle));
    wr16(c, shot + SHOT_KIND, SHOT_KIND_VALUE);
    // With a non-zero heading the shot starts 24 pixels to the right of the gunner instead of 8.
    if (rd16(c, obj + MOVE_HEADING) != 0) add_word(c, shot + OBJ_X, SHOT_MOVING_DX);
}

// One frame of either gunner. The endings come first, then script movement, then animation, firing
// and collision; -1 reports a script failure.
int gunner_tick(native_ctx_t* c, uint32_t obj, bool depth) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        wr8(c, obj + ALIVE, 0);
        return Obj_0CEF0E(c, obj);
    }
    // Kept in a variable because both endings share the code below, while the call that is given
    // POINTS belongs to destruction alone, not to a clear-all.
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Obj_0D0E04(c, obj, POINTS);
        explode(c, obj, depth);
        wr8(c, obj + ALIVE, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Just the vertical scroll is applied here; x is left to the script services.
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    // The flat gunner's code treats any non-zero result of the script
    // services as a failure, the depth gunner's only a negative one.
    const auto failed = [depth](int result) { return depth ? result < 0 : result != 0; };
    // Works from a saved copy and clears the flag first, so a flag raised by the script services
    // lasts until the next frame.
    const uint8_t pending = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, uint8_t(pending & ~OBJ_FL_STEP_DONE));
    if ((pending & OBJ_FL_STEP_DONE) && failed(ObjScript_CF1E4(c, obj))) return -1;
    if (rd8(c, obj + MOVE_OPCODE) != 0 && failed(ObjScript_CF4B8(c, obj, GUNNER_RECORD))) return -1;

    Obj_ArmOnScreen(c, obj);
    Obj_FlagOffscreen(c, obj);
    // Leaving the screen ends the gunner without explosion or points, but ALIVE must still drop or
    // its companion would stay behind.
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        wr8(c, obj + ALIVE, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    // Until it has come on screen the gunner only rides its script.
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return 0;

    const uint16_t speed = rd16(c, obj + MOVE_SPEED);
    // Speed 4 lifts the gunner 6 pixels, or 3 at a depth scale of 0x8000; from 10 up there is no
    // lift. It can't build up, because OBJ_Y is copied afresh from OBJ_POS_Y on each frame. The
    // shot below starts from the lifted position.
    if (speed < SLOW) {
        uint32_t rise = uint32_t(SLOW - speed);
        if (depth) rise = (Enemy_DepthScale(c, obj) * rise) >> 16;
        add_word(c, obj + OBJ_Y, uint32_t(-rise));
    }
    // The step has to come before firing, which reads the entry it leaves.
    Obj_StepScript(c, obj);
    fire(c, obj);
    if (depth) {
        Obj_BlinkColour(c, obj);
        // The depth gunner joins the collision list just while the high byte of its zoom word is
        // zero, that is up to 0x00FF.
        if (rd8(c, obj + OBJ_ZOOM) == 0) Coll_AddEnemyHazard(c, obj);
    } else {
        Coll_AddEnemyHazard(c, obj);
        Obj_BlinkColour(c, obj);
    }
    return 0;
}

void companion_start(native_ctx_t* c, uint32_t obj, uint32_t main) {
    Obj_SeedFromParams(c, obj, ROM_PART_RECORD);
    Obj_SetFrame(c, obj, COMPANION_FRAME);
    Obj_SetState(c, obj, main);
}

// The companion's entries go before the gunner's, so the gunner lies on top.
int companion_tick(native_ctx_t* c, uint32_t obj, bool depth) {
    const uint32_t gunner = rd32(c, obj + OBJ_PARENT);
    // Copied ahead of the scale call below, which works on the companion's own zoom.
    if (depth) wr16(c, obj + OBJ_ZOOM, rd16(c, gunner + OBJ_ZOOM));
    if (rd8(c, gunner + ALIVE) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Takes the script position, not the drawn one, so the companion stays put when a slow gunner
    // is lifted.
    wr32(c, obj + OBJ_X, rd32(c, gunner + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, gunner + OBJ_POS_Y));
    // At a scale of 0x10000 the shift gives 32, equal to the flat drop; at 0x8000 it gives 16.
    add_word(c, obj + OBJ_Y, depth ? Enemy_DepthScale(c, obj) >> 11 : COMPANION_DROP);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return Obj_DrawSprite(c, gunner);
}

}  // namespace

// One random bit indexes both tables, so script and animation list stay a pair: an odd byte picks
// the second entry, 4 bytes on. ALIVE must be 1 before the companion's main tick looks at it, or
// the companion would end at once. The chosen list is returned for the caller's use.
uint32_t Gunner_DepthBegin(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, GUNNER_RECORD);
    const uint32_t odd = Obj_Next4Way(c) & 1;
    const uint32_t list = rd32(c, GUNNER_LISTS + 4 * odd);
    Obj_StartScript(c, obj, rd32(c, GUNNER_SCRIPTS + 4 * odd));
    Obj_StartBehaviour(c, obj, list);
    wr8(c, obj + ALIVE, 1);
    Obj_SetState(c, obj, GUNNER_DEPTH_MAIN);
    return list;
}

int Obj_E077A_Tick(native_ctx_t* c, uint32_t obj) { return gunner_tick(c, obj, false); }
int Obj_E1328_Tick(native_ctx_t* c, uint32_t obj) { return gunner_tick(c, obj, true); }

int Obj_E1B36_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_Spawn(c, obj, GUNNER_DEPTH_COMPANION, ENEMY_GROUP_FIRST, GROUP_PAIR, 0) == OBJ_NONE) {
        // Nothing could ever draw it.
        Obj_StartDying(c, obj);
        return 0;
    }
    Gunner_DepthBegin(c, obj);
    return 0;
}

// Seeds the companion once; from the next state on it runs the drawing tick.
int Obj_E101A_Tick(native_ctx_t* c, uint32_t obj) {
    companion_start(c, obj, GUNNER_COMPANION_MAIN);
    return 0;
}

int Obj_E186A_Tick(native_ctx_t* c, uint32_t obj) {
    companion_start(c, obj, GUNNER_DEPTH_COMPANION_MAIN);
    return 0;
}

int Obj_E1036_Tick(native_ctx_t* c, uint32_t obj) { return companion_tick(c, obj, false); }
int Obj_E1886_Tick(native_ctx_t* c, uint32_t obj) { return companion_tick(c, obj, true); }

TQ_WRAP_OBJ(0E077A, Obj_E077A_Tick)
TQ_WRAP_OBJ(0E1328, Obj_E1328_Tick)
TQ_WRAP_OBJ(0E1B36, Obj_E1B36_Tick)
TQ_WRAP_OBJ(0E101A, Obj_E101A_Tick)
TQ_WRAP_OBJ(0E1036, Obj_E1036_Tick)
TQ_WRAP_OBJ(0E186A, Obj_E186A_Tick)
TQ_WRAP_OBJ(0E1886, Obj_E1886_Tick)

namespace {

// Holds the seven ticks wrapped above, so a new state needs an entry in both places.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0E077A), TQ_ROW_OBJ(0E1328), TQ_ROW_OBJ(0E1B36), TQ_ROW_OBJ(0E101A),
                                   TQ_ROW_OBJ(0E1036), TQ_ROW_OBJ(0E186A), TQ_ROW_OBJ(0E1886)};

}  // namespace

const tq_native_group_t tq_rows_obj_0E077A = {"obj_0E077A", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
