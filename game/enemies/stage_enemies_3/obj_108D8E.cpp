// The twin-gun formations of enemy types 52 and 53: both leaders, both craft
// starts and the craft tick they share. A craft is worth 200; the one whose
// end leaves the formation empty with none escaped pays the group's 2000.
#include "game/enemies/stage_enemies_3/obj_108D8E.h"

#include <algorithm>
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
#include "game/enemies/stage_enemies_3/formation_craft.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t START_52 = 0x108DFC, START_53 = 0x109514;
constexpr uint32_t FIRE_WINDOW = 0x109306;
constexpr uint32_t AIM_POINT = 0x10947A;  // {s16 dx, s16 dy}
constexpr uint32_t FRAME_SET = 0x1093DA;

constexpr uint8_t PERIOD = 20;
constexpr uint32_t POINTS = 200, BONUS = 2000;
constexpr int16_t EXPLOSION_OFFSET = 16;
constexpr Craft_Kind KIND = {
    TWIN_GUN_CRAFT_RECORD, EXPL_STATE_DESTROYED_SPREAD, EXPLOSION_OFFSET, EXPLOSION_OFFSET, POINTS, BONUS};
constexpr int16_t SPREAD_MASK = 0x3F, SPREAD_HALF = 32;

// Entry: the x edge and heading by type; the craft looks from (320, 116) to
// pick the edge; it faces 180 with nobody in play.
constexpr uint32_t HEADING_LEFT = 0x00B40000, HEADING_RIGHT = 0;
constexpr uint32_t RIGHT_EDGE = 0x01400000, LEFT_EDGE = 0xFFC00000;
constexpr uint32_t TOP_EDGE = 0xFFE00000, BOTTOM_EDGE = 0x00E80000;
constexpr uint32_t LOOK_X = 0x01400000, LOOK_Y = 0x00740000;
constexpr uint16_t NO_PLAYER_FACING = 180, BOTTOM_BELOW = 180;

// Craft fields.
constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t VARIANT = 34;   // u8: 1 holds fire until engaged
constexpr uint32_t SHOT_LAUNCH = 16;
enum : uint8_t { APPROACHING = 0, ENGAGED = 1 };
// The fire record of a frame: {u16 heading, s16 dx1, s16 dy1, s16 dx2, s16 dy2}.
enum : uint32_t { FIRE_HEADING = 0, FIRE_MUZZLES = 2 };

uint16_t magnitude(int16_t v) { return uint16_t(v < 0 ? -v : v); }

struct Look {
    bool in_play;
    uint16_t angle, reach;
};

// The angle from one player's aim point to the craft's aim point, and how
// far that is along the longer axis.
Look aim_player(native_ctx_t* c, uint32_t obj, uint32_t player) {
    if (s16at(c, player + PLAYER_LIVES) < 0) return {false, 0, 0};
    const int16_t dx = s16(rd16(c, obj + OBJ_X) + rd16(c, AIM_POINT) - rd16(c, player + OBJ_X) - 23);
    const int16_t dy = s16(rd16(c, obj + OBJ_Y) + rd16(c, AIM_POINT + 2) - rd16(c, player + OBJ_Y) - 15);
    return {true, uint16_t(Angle360(c, dx, dy)), std::max(magnitude(dx), magnitude(dy))};
}

// +66 = the angle toward the nearer player in play (player 1 on a tie), or
// 180 with nobody in play.
void face_nearer(native_ctx_t* c, uint32_t obj) {
    const Look p1 = aim_player(c, obj, PLAYER1_REC), p2 = aim_player(c, obj, PLAYER2_REC);
    uint16_t angle = NO_PLAYER_FACING;
    if (p1.in_play && (!p2.in_play || p1.reach <= p2.reach)) angle = p1.angle;
    else if (p2.in_play) angle = p2.angle;
    wr16(c, obj + ENEMY_AIM_ANGLE, angle);
}

struct Entry {
    uint32_t heading, x;
    uint32_t top_script, bottom_script;
    uint8_t variant;
};
constexpr Entry ENTRY_52 = {HEADING_LEFT, RIGHT_EDGE, TWIN_GUN_TOP_SCRIPT_52, TWIN_GUN_BOTTOM_SCRIPT_52, 0};
constexpr Entry ENTRY_53 = {HEADING_RIGHT, LEFT_EDGE, TWIN_GUN_TOP_SCRIPT_53, TWIN_GUN_BOTTOM_SCRIPT_53, 1};

void start_craft(native_ctx_t* c, uint32_t obj, const Entry& e) {
    Obj_InitMover(c, obj, TWIN_GUN_CRAFT_RECORD);
    Obj_InitPalette(c, obj);
    wr32(c, obj + MOVE_HEADING, e.heading);
    if (e.variant) wr8(c, obj + VARIANT, e.variant);
    Obj_StartScript(c, obj, e.top_script);
    wr32(c, obj + OBJ_POS_X, e.x);
    wr32(c, obj + OBJ_POS_Y, TOP_EDGE);
    wr32(c, obj + OBJ_X, LOOK_X);
    wr32(c, obj + OBJ_Y, LOOK_Y);
    wr32(c, obj + OBJ_FIRE_POINT, AIM_POINT);
    face_nearer(c, obj);
    if (rd16(c, obj + ENEMY_AIM_ANGLE) < BOTTOM_BELOW) {
        wr32(c, obj + OBJ_POS_Y, BOTTOM_EDGE);
        Obj_StartScript(c, obj, e.bottom_script);
    }
    const int16_t spread = int16_t(Obj_Next4Way(c) & SPREAD_MASK) - SPREAD_HALF;
    wr16(c, obj + OBJ_POS_Y, uint16_t(rd16(c, obj + OBJ_POS_Y) + spread));
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & 0xF9) | 0x04));
    Obj_SetState(c, obj, TWIN_GUN_STATE_CRAFT);
}

// The window tests look from the craft's aim point, not from its muzzles.
void aim_from_aim_point(native_ctx_t* c, uint32_t obj, uint32_t window) {
    const uint32_t kept = rd32(c, obj + OBJ_FIRE_POINT);
    wr32(c, obj + OBJ_FIRE_POINT, AIM_POINT);
    Obj_AimAtPlayers(c, obj, window);
    wr32(c, obj + OBJ_FIRE_POINT, kept);
}

// A shot from each muzzle of the frame shown last, along that frame's
// heading; no room for the first leaves out the second.
void fire_pair(native_ctx_t* c, uint32_t obj) {
    aim_from_aim_point(c, obj, FIRE_WINDOW);
    if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return;
    const uint32_t rec = rd32(c, obj + OBJ_FIRE_POINT);
    const uint16_t heading = rd16(c, rec + FIRE_HEADING);
    for (uint32_t m = 0; m < 2; m++) {
        const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) return;
        const uint32_t muzzle = rec + FIRE_MUZZLES + 4 * m;
        wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (uint32_t(rd16(c, muzzle)) << 16));
        wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(rd16(c, muzzle + 2)) << 16));
        wr16(c, shot + MOVE_HEADING, heading);
        wr16(c, shot + SHOT_LAUNCH, 0);
    }
}

void fire_countdown(native_ctx_t* c, uint32_t obj) {
    if (Craft_FireDue(c, obj)) fire_pair(c, obj);
}

// A player inside the engage window moves the script on; the countdown is
// borrowed for the test.
void engage_test(native_ctx_t* c, uint32_t obj) {
    const uint8_t delay = rd8(c, obj + ENEMY_COOLDOWN);
    wr8(c, obj + ENEMY_COOLDOWN, 0);
    aim_from_aim_point(c, obj, TWIN_GUN_CRAFT_RECORD);
    if (rd8(c, obj + ENEMY_COOLDOWN) != 0) {
        wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
        wr8(c, obj + SUB, ENGAGED);
    }
    wr8(c, obj + ENEMY_COOLDOWN, delay);
}

void no_placing(native_ctx_t*, uint32_t, uint32_t) {}

}  // namespace

int Obj_108D8E_Tick(native_ctx_t* c, uint32_t obj) {
    if ((rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_ATTRACT) || rd8(c, obj + FORM_MEMBER_COUNT) == 0) return 0;
    if (rd8(c, obj + FORM_SPAWN_COUNT) == 0) return 0;
    if (!Timer8_ReachedZero(c, obj + FORM_SPAWN_INTERVAL)) return 0;
    const uint8_t left = uint8_t(rd8(c, obj + FORM_SPAWN_COUNT) - 1);
    wr8(c, obj + FORM_SPAWN_COUNT, left);
    wr8(c, obj + FORM_SPAWN_INTERVAL, PERIOD);
    // A refused spawn is not counted off: that formation can no longer pay its bonus.
    const uint32_t craft = Obj_Spawn(c, obj, START_52, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (craft != OBJ_NONE) wr8(c, craft + OBJ_ITEM, left == 0 ? rd8(c, obj + OBJ_ITEM) : 0);
    return 0;
}

int Obj_1094A6_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, START_53, PERIOD, no_placing);
    return 0;
}

int Obj_108DFC_Tick(native_ctx_t* c, uint32_t obj) {
    start_craft(c, obj, ENTRY_52);
    return 0;
}

int Obj_109514_Tick(native_ctx_t* c, uint32_t obj) {
    start_craft(c, obj, ENTRY_53);
    return 0;
}

int Obj_108E8E_Tick(native_ctx_t* c, uint32_t obj) {
    if (const int flown = Craft_Flies(c, obj, KIND); flown != ENEMY_FLIES_ON) return flown;
    // The game tests the sub-state before it copies the position; a decline
    // undoes the frame's writes, so the order does not show.
    const uint8_t sub = rd8(c, obj + SUB);
    if (sub > ENGAGED) return -1;
    if (sub == ENGAGED) {
        fire_countdown(c, obj);
    } else {
        engage_test(c, obj);
        if (rd8(c, obj + VARIANT) == 0) fire_countdown(c, obj);
    }
    wr32(c, obj + OBJ_FIRE_POINT, AIM_POINT);
    face_nearer(c, obj);
    Obj_0CFA7C(c, obj, FRAME_SET, rd16(c, obj + ENEMY_AIM_ANGLE));
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Caught after drawing: the craft shows once more in the vortex's frame.
    if (Obj_InVortex(c, obj)) return Craft_Caught(c, obj, KIND);
    return 0;
}

TQ_WRAP_OBJ(108D8E, Obj_108D8E_Tick)
TQ_WRAP_OBJ(108DFC, Obj_108DFC_Tick)
TQ_WRAP_OBJ(108E8E, Obj_108E8E_Tick)
TQ_WRAP_OBJ(1094A6, Obj_1094A6_Tick)
TQ_WRAP_OBJ(109514, Obj_109514_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(108D8E), TQ_ROW_OBJ(108DFC), TQ_ROW_OBJ(108E8E), TQ_ROW_OBJ(1094A6),
                                   TQ_ROW_OBJ(109514)};

}  // namespace

const tq_native_group_t tq_rows_obj_108D8E = {"obj_108D8E", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
