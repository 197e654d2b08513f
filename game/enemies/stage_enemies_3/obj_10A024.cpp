// The vertical chaser (400 points, 4000 for its group) and the scripted heavy
// craft (4000, 40000 for its group) with the parent of its group.
#include "game/enemies/stage_enemies_3/obj_10A024.h"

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
#include "game/enemies/stage_enemies_3/obj_109AEC.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DA64C.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs two group enemies, a chaser that steers by its own arithmetic and a heavy craft driven by a
// movement script. Each has a start tick that fills the record, sets the palette and hands over to
// a main tick by changing the object's state. The chaser keeps its position in OBJ_X and OBJ_Y,
// while the heavy craft moves in OBJ_POS_X and OBJ_POS_Y and copies that across before its cues
// run. Both leave through Rammer_MemberDies, Rammer_MemberCaught or Enemy_Escape, so a main tick
// must return right after any of them.
constexpr uint32_t CHASER_FRAMES = 0x10A33A;
constexpr uint32_t HEAVY_SCRIPTS = 0x10A712;
constexpr uint32_t HEAVY_LIST = 0x10AA22;

constexpr uint32_t CHASER_POINTS = 400, CHASER_BONUS = 4000;
constexpr uint32_t HEAVY_POINTS = 4000, HEAVY_BONUS = 40000;

// Chaser fields and motion: its heading word is 90 (up) or 270 (down).
constexpr uint16_t UP = 90, DOWN = 270, HALF_TURN = 180, FULL_TURN = 360;
constexpr uint32_t START_HEADING = uint32_t(DOWN) << 16;
// Added to a 16.16 speed each frame: about 0.92 a frame when speeding up and about 1.02 when
// braking.
constexpr uint32_t ACCEL = 60000, BRAKE = 67000;
constexpr int16_t TOP_SPEED = 25;
constexpr uint32_t DRIFT = 0x10000;  // one pixel left a frame
constexpr int16_t LOST_X = -32;
constexpr int16_t PLAYER_LEVEL = 2;
constexpr uint16_t LONE_REACH = 500;
constexpr int16_t CHASER_MUZZLE_DX = 15, CHASER_MUZZLE_DY = 17;

// Heavy craft fields.
constexpr uint32_t HEAVY_STATE = OBJ_TIMER;  // byte +6
constexpr uint32_t SHOT_REQUEST = OBJ_PLAYER_INDEX;  // u8, set by its script
constexpr uint32_t SCRIPT_INDEX = 16;    // u16 at the start
// The code here stores 1 at the start, 5 after the animation cue and 0 at an end; 2 and 3 it only
// tests for. Other values fall to the default of heavy_cues.
enum : uint8_t { ENDED = 0, APPROACHING = 1, SHOT_CUE = 2, ANIM_CUE = 3, AFTER_CUE = 5 };
// The shot's fields the heavy craft sets.
constexpr uint32_t LEFT_SHOT_A = 16, LEFT_SHOT_B = 54;
constexpr uint16_t LEFT_SHOT_A_VALUE = 16, LEFT_SHOT_B_VALUE = 20;
constexpr uint16_t HOLD_REACH = 150;
constexpr int16_t HOLD_DX = 1;
constexpr int16_t HEAVY_BLAST_DX = 22, HEAVY_BLAST_DY = 16;
// Its executor's homing block: every field 0.
constexpr ObjScriptHoming NO_HOMING = {0, 0, 0};

uint16_t magnitude(int16_t v) { return uint16_t(v < 0 ? -v : v); }
bool in_play(native_ctx_t* c, uint32_t player) { return s16at(c, player + PLAYER_LIVES) >= 0; }

// The heading the chaser wants: toward the nearer live player vertically,
// player 1 on a tie; down with nobody in play.
uint16_t wanted_heading(native_ctx_t* c, uint32_t obj) {
    const uint16_t y = rd16(c, obj + OBJ_Y);
    // A positive difference means the chaser is below the player and has to go up; the added 2
    // shifts the level at which it changes its mind.
    const int16_t dy1 = s16(y - rd16(c, PLAYER1_REC + OBJ_Y) + PLAYER_LEVEL);
    const int16_t dy2 = s16(y - rd16(c, PLAYER2_REC + OBJ_Y) + PLAYER_LEVEL);
    const bool p1 = in_play(c, PLAYER1_REC), p2 = in_play(c, PLAYER2_REC);
    if (!p1 && !p2) return DOWN;
    // The unsigned cast folds two tests into one: a negative difference becomes 32768 or more and
    // so also gives DOWN. At exactly 500 this says DOWN, while the player 1 line below still says
    // UP.
    if (!p1) return uint16_t(dy2) >= LONE_REACH ? DOWN : UP;
    if (!p2) return (dy1 < 0 || magnitude(dy1) > LONE_REACH) ? DOWN : UP;
    // With both in play the smaller distance wins. For dy1 = -30, a dy2 of 30 is a tie and goes
    // down to player 1, while 29 goes up to player 2.
    if (dy1 < 0) return (dy2 < 0 || dy2 >= s16(uint32_t(-dy1))) ? DOWN : UP;
    return (dy2 < 0 && s16(uint32_t(-dy2)) < dy1) ? DOWN : UP;
}

// Speeds up toward the player, else brakes and turns about once the speed
// has gone below zero; the y step of the frame.
int32_t chase(native_ctx_t* c, uint32_t obj) {
    const uint16_t heading = rd16(c, obj + MOVE_HEADING);
    uint32_t speed = rd32(c, obj + MOVE_SPEED);
    if (wanted_heading(c, obj) == heading) {
        speed += ACCEL;
        // Only the whole part is capped and the fraction stays, so the speed can stand just under
        // 26.
        if (s16(speed >> 16) > TOP_SPEED) speed = uint32_t(TOP_SPEED) << 16 | (speed & 0xFFFF);
    } else {
        speed -= BRAKE;
        if (int32_t(speed) < 0) {
            // Drops the sign but keeps the fraction: braking from 0 gives -67000, which becomes
            // 64072. The whole part is then 0, so the frame of the turn has no vertical step.
            speed &= 0xFFFF;
            int16_t turned = int16_t(heading - HALF_TURN);
            // Keeps the heading usable as a table index: 270 turns to 90, and 90 turns to -90 and
            // then 270.
            if (turned < 0) turned = int16_t(turned + FULL_TURN);
            wr16(c, obj + MOVE_HEADING, uint16_t(turned));
        }
    }
    wr32(c, obj + MOVE_SPEED, speed);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - DRIFT);
    // The table holds one long per degree and is read with the heading after any turn. It is
    // multiplied by the whole part of the speed alone; the fraction only builds up for later
    // frames.
    const uint32_t step = rd32(c, MOVE_STEP_Y + 4u * rd16(c, obj + MOVE_HEADING));
    const int32_t v = int32_t(step * ext_l(speed >> 16));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(v));
    return v;
}

// The countdown runs to 0, then each frame the aim may re-arm it and fire.
void chaser_fire(native_ctx_t* c, uint32_t obj) {
    const uint8_t delay = rd8(c, obj + ENEMY_COOLDOWN);
    if (delay != 0) {
        wr8(c, obj + ENEMY_COOLDOWN, uint8_t(delay - 1));
        // A countdown of 1 falls through, so the aim runs in the same frame that reaches 0.
        if (delay != 1) return;
    }
    Obj_AimAtPlayers(c, obj, GROUP_CRAFT_CHASER_RECORD);
    if (rd8(c, obj + ENEMY_COOLDOWN) != 0)
        Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, CHASER_MUZZLE_DX, CHASER_MUZZLE_DY);
}

void chaser_ends(native_ctx_t* c, uint32_t obj) {
    // The explosion takes its heading and speed from the craft, so it must be spawned before the
    // member is put to death.
    Ground_Explode(c, obj, EXPL_STATE_FLASH_SPREAD, CHASER_MUZZLE_DX, CHASER_MUZZLE_DY, rd16(c, obj + MOVE_HEADING),
                   rd16(c, obj + MOVE_SPEED));
    Rammer_MemberDies(c, obj, CHASER_BONUS);
}

// A live player within reach horizontally holds the script where it is.
bool player_alongside(native_ctx_t* c, uint32_t obj) {
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        if (!in_play(c, player)) continue;
        // The offset makes the reach lopsided: the script holds from 149 pixels left of the player
        // to 151 right.
        const int16_t dx = s16(rd16(c, obj + OBJ_X) - rd16(c, player + OBJ_X) - HOLD_DX);
        if (magnitude(dx) <= HOLD_REACH) return true;
    }
    return false;
}

void heavy_ends(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + HEAVY_STATE, ENDED);
    Ground_Explode(c, obj, EXPL_STATE_FLASH_SPREAD, HEAVY_BLAST_DX, HEAVY_BLAST_DY, rd16(c, obj + MOVE_HEADING),
                   rd16(c, obj + MOVE_SPEED));
    Rammer_MemberDies(c, obj, HEAVY_BONUS);
}

void heavy_cues(native_ctx_t* c, uint32_t obj) {
    switch (rd8(c, obj + HEAVY_STATE)) {
    case SHOT_CUE: {
        if (rd8(c, obj + SHOT_REQUEST) == 0) break;
        // Cleared before the spawn, so a refused spawn loses this shot instead of retrying it. The
        // state stays at SHOT_CUE, and a new request fires again.
        wr8(c, obj + SHOT_REQUEST, 0);
        const uint32_t shot = Obj_Spawn(c, obj, CHARGED_STATE_START_FAST, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) break;
        wr16(c, shot + LEFT_SHOT_A, LEFT_SHOT_A_VALUE);
        wr16(c, shot + LEFT_SHOT_B, LEFT_SHOT_B_VALUE);
        break;
    }
    case ANIM_CUE:
        Obj_SetAnim(c, obj, GROUP_CRAFT_HEAVY_CUE_LIST);
        // Moving on to 5 lets the animation start once; staying at 3 would restart it every frame.
        wr8(c, obj + HEAVY_STATE, AFTER_CUE);
        break;
    case APPROACHING:
        // The tick runs ObjScript_CF1E4 only when it finds this bit set, so clearing it here keeps
        // the next frame from advancing the script.
        if (player_alongside(c, obj)) wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) & ~OBJ_FL_STEP_DONE);
        break;
    default: break;
    }
}

}  // namespace

int Obj_10A024_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, GROUP_CRAFT_CHASER_RECORD);
    Obj_InitPalette(c, obj);
    wr32(c, obj + MOVE_HEADING, START_HEADING);
    wr32(c, obj + MOVE_SPEED, 0);
    // Clears bits 1 and 2 and then sets bit 2, leaving the rest alone: 0x03 becomes 0x05.
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & 0xF9) | 0x04));
    Obj_SetState(c, obj, GROUP_CRAFT_STATE_CHASER);
    return 0;
}

int Obj_10A054_Tick(native_ctx_t* c, uint32_t obj) {
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    // Only a craft shot down earns its 400; one removed by Enemy_ClearAll ends the same way
    // without them.
    if (destroyed) Score_OnHit(c, obj, CHASER_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        chaser_ends(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    const int32_t v = chase(c, obj);
    // Tested after the drift: at -32 the craft still flies, at -33 it counts as escaped.
    if (s16at(c, obj + OBJ_X) < LOST_X) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    // The frame tilts with the vertical speed.
    Obj_0CFA7C(c, obj, CHASER_FRAMES, uint16_t(Angle360(c, 1, s16(uint32_t(-(v >> 16))))));
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Tested after drawing, so a caught craft is still shown this frame, but it returns before it
    // can fire.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return Rammer_MemberCaught(c, obj, CHASER_POINTS, CHASER_BONUS);
    }
    chaser_fire(c, obj);
    return 0;
}

int Obj_10A42C_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }

int Obj_10A438_Tick(native_ctx_t* c, uint32_t obj) {
    // The index is valid only at the start, so the script address is fetched before the
    // initialisers run. Index 3 reads the long at 0x10A71E.
    const uint32_t script = rd32(c, HEAVY_SCRIPTS + 4u * rd16(c, obj + SCRIPT_INDEX));
    Obj_InitMover(c, obj, GROUP_CRAFT_HEAVY_RECORD);
    Obj_InitPalette(c, obj);
    Obj_StartScript(c, obj, script);
    Obj_StartBehaviour(c, obj, HEAVY_LIST);
    wr8(c, obj + HEAVY_STATE, APPROACHING);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & 0xF9) | 0x04));
    Obj_SetState(c, obj, GROUP_CRAFT_STATE_HEAVY);
    return 0;
}

int Obj_10A484_Tick(native_ctx_t* c, uint32_t obj) {
    // The vortex comes before the hit points here, so a craft both caught and shot to 0 in one
    // frame counts as caught; the chaser decides the other way round.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        wr8(c, obj + HEAVY_STATE, ENDED);
        return Rammer_MemberCaught(c, obj, HEAVY_POINTS, HEAVY_BONUS);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit(c, obj, HEAVY_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        heavy_ends(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    // The bit is cleared before the script runs and the old value is tested from the local copy.
    // Clearing it afterwards would wipe out a bit raised during this frame.
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0) return -1;
    // OBJ_ANGLE is read only after the script step, so a value that step stores already counts in
    // this frame.
    if (rd8(c, obj + OBJ_ANGLE) != 0 && ObjScript_CF4B8_With(c, obj, NO_HOMING) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        wr8(c, obj + HEAVY_STATE, ENDED);
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    // Must precede heavy_cues, whose player_alongside measures from OBJ_X.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    heavy_cues(c, obj);
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(10A024, Obj_10A024_Tick)
TQ_WRAP_OBJ(10A054, Obj_10A054_Tick)
TQ_WRAP_OBJ(10A42C, Obj_10A42C_Tick)
TQ_WRAP_OBJ(10A438, Obj_10A438_Tick)
TQ_WRAP_OBJ(10A484, Obj_10A484_Tick)

namespace {

// A new tick needs both a wrapper above and a row here; the group below takes its count from the
// array.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(10A024), TQ_ROW_OBJ(10A054), TQ_ROW_OBJ(10A42C), TQ_ROW_OBJ(10A438),
                                   TQ_ROW_OBJ(10A484)};

}  // namespace

const tq_native_group_t tq_rows_obj_10A024 = {"obj_10A024", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
