/*
 * Runs enemy shots as pairs of states driven by constant tables. A start handler passes its
 * ShotStart to shot_start, which picks speed and position, loads the shot record, stores the
 * velocity in OBJ_WORLD_X/Y, draws the shot and switches the object to the flight named in `next`.
 * From then on shot_flight, steered by a ShotFlight, adds that velocity to OBJ_POS_X/Y, takes off
 * the stage scroll, copies the result to OBJ_X/Y and registers the hazard. Positions are corners,
 * 8 pixels up and left of the point tested against terrain.
 */
#include <array>

#include "game/objects/obj_0D901A.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Where the hit points lie in the shared initialiser's record.
constexpr uint32_t MOVER_REC_HP = 20;

// A launch faster or farther than this is left to the interpreter.
constexpr uint16_t LAUNCH_LIMIT = 50;

enum class Place { spawner, parent };  // where position and heading come from
// The rank and random speeds are written back to MOVE_SPEED. The two spawner speeds leave that
// word as the spawner set it, so the extra 5 of spawner5 reaches only the velocity.
enum class Speed { rank13, rank15, spawner, spawner5, random };

// The differences between the starts. The rows below fill it by position, so a field added in the
// middle shifts the values after it.
struct ShotStart {
    Place place;
    Speed speed;
    bool distance;         // reads the launch distance from word +16
    bool speed_limit;      // declines for a speed above the limit
    bool distance_limit;   // declines for a distance above the limit
    uint32_t record;
    bool single_frame;     // `sprite` is a frame entry, not a behaviour list
    uint32_t sprite;
    bool scroll_x;         // the x scroll is subtracted at launch too
    bool homing_target;    // marked as a preferred homing target
    uint32_t next;
};

constexpr uint32_t REC_SHOT = 0x0D91DC, LIST_SHOT = 0x0D91E8;

constexpr ShotStart START_D901A{Place::parent, Speed::rank13, false, true, false, REC_SHOT, false, LIST_SHOT, false, false, 0x0D9116};
// A start that takes off the x scroll hands over to a flight that does the same, so the shot keeps
// one frame of reference from launch on.
constexpr ShotStart START_D9056{Place::parent, Speed::rank13, false, true, false, REC_SHOT, false, LIST_SHOT, true, false, 0x0D92B4};
constexpr ShotStart START_D9092{Place::spawner, Speed::rank13, true, false, false, REC_SHOT, false, LIST_SHOT, false, false, 0x0D9116};
constexpr ShotStart START_D9224{Place::spawner, Speed::rank13, true, true, true, REC_SHOT, false, LIST_SHOT, true, false, 0x0D92B4};
constexpr ShotStart START_D9C88{Place::spawner, Speed::spawner, false, true, false, REC_SHOT, true, 0x0D9D94, false, false, 0x0D9CE8};
constexpr ShotStart START_D9D9E{Place::spawner, Speed::spawner5, false, true, false, 0x0D9ECC, false, 0x0D9ED8, false, true, 0x0D9E06};
constexpr ShotStart START_DB074{Place::spawner, Speed::rank15, true, true, true, 0x0DA08E, false, 0x0DA09A, false, false, 0x0D9FC8};
// Needs no speed limit: 28 plus 0..7 is at most 35.
constexpr ShotStart START_DBC1A{Place::spawner, Speed::random, true, false, true, REC_SHOT, false, 0x0DBD72, true, false, 0x0DBCAE};

int shot_start(native_ctx_t* c, uint32_t obj, const ShotStart& k) {
    // Every decline is settled on what the spawner left, before anything is
    // written or the random seed steps.
    const uint16_t distance = k.distance ? rd16(c, obj + OBJ_FRAME) : 0;
    // Has to come before the speed switch: the random speed steps the seed, and a launch declined
    // after that would hand the interpreter an altered sequence.
    if (k.distance_limit && distance > LAUNCH_LIMIT) return -1;
    uint16_t s = 0;
    switch (k.speed) {
    case Speed::rank13: s = uint16_t(Shot_RankSpeed(c) + 13); break;
    case Speed::rank15: s = uint16_t(Shot_RankSpeed(c) + 15); break;
    case Speed::spawner: s = rd16(c, obj + MOVE_SPEED); break;
    case Speed::spawner5: s = uint16_t(rd16(c, obj + MOVE_SPEED) + 5); break;
    case Speed::random: s = uint16_t((Obj_Next4Way(c) & 7) + 28); break;
    }
    if (k.speed_limit && s > LAUNCH_LIMIT) return -1;
    if (k.speed != Speed::spawner && k.speed != Speed::spawner5) wr16(c, obj + MOVE_SPEED, s);

    if (k.place == Place::parent) {
        const uint32_t parent = rd32(c, obj + OBJ_PARENT);
        wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
        wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
        // Signed offsets in whole pixels. The word add touches the upper half of the 16.16
        // position, so the parent's fraction is kept.
        add_word(c, obj + OBJ_X, uint16_t(s8at(c, obj + OBJ_PARAM)));
        add_word(c, obj + OBJ_Y, uint16_t(s8at(c, obj + OBJ_PARAM + 1)));
        // The aim byte divides the circle into 256 steps and runs opposite to the degree headings:
        // 64 becomes 192, and 192 * 360 >> 8 gives 270. The mask turns 256 back into 0, which
        // keeps the heading within 0..358.
        const uint32_t aim = (256u - rd8(c, obj + OBJ_PARAM + 2)) & 0xFF;
        wr16(c, obj + MOVE_HEADING, uint16_t((aim * 360) >> 8));
        wr16(c, obj + OBJ_FRAME, 0);
    }
    const uint32_t h = rd16(c, obj + MOVE_HEADING);
    if (k.distance) {
        // The product wraps modulo 2^32, so negative table entries work unsigned: distance 10 with
        // entry 0xFFFF8000 (-0.5) moves the shot 5 pixels left.
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + distance * rd32(c, MOVE_DIR_X1 + 4 * h));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + distance * rd32(c, MOVE_DIR_Y1 + 4 * h));
    }
    // From the centre to the sprite's corner; terrain_hit adds the same 8 back.
    add_word(c, obj + OBJ_X, uint16_t(-8));
    add_word(c, obj + OBJ_Y, uint16_t(-8));

    // The position must be final by now, because the set-up makes the world position equal to it.
    Shot_Setup(c, obj, k.record);
    // Must follow Shot_Setup, which zeroes these flags.
    if (k.homing_target) wr8(c, obj + OBJ_COLL_FLAGS, 0x04);
    Shot_SetVelocity(c, obj, s, h);
    if (k.single_frame)
        Obj_SetFrame(c, obj, k.sprite);
    else
        Obj_StartBehaviour(c, obj, k.sprite);

    // World and drawn position shift together, so they still agree when the flight begins.
    if (k.scroll_x) {
        const uint32_t vx = rd32(c, RAM_SCROLL_VEL);
        sub_long(c, obj + OBJ_POS_X, vx);
        sub_long(c, obj + OBJ_X, vx);
    }
    const uint32_t vy = rd32(c, RAM_SCROLL_VEL + 4);
    sub_long(c, obj + OBJ_POS_Y, vy);
    sub_long(c, obj + OBJ_Y, vy);

    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, k.next);
    return 0;
}

struct ShotFlight {
    bool scroll_x;      // the x scroll is subtracted from the motion
    uint32_t impact;
    bool animated;      // steps its behaviour list
    bool can_be_shot;   // also enters the target list
    bool falling;       // the bending shot: terrain before the copy, colour, gravity
};

constexpr ShotFlight FLIGHT_D9116{false, IMPACT_SMALL, true, false, false};
constexpr ShotFlight FLIGHT_D92B4{true, IMPACT_SCROLLED, true, false, false};
constexpr ShotFlight FLIGHT_D9CE8{false, IMPACT_SMALL, false, false, false};
constexpr ShotFlight FLIGHT_D9E06{false, IMPACT_TARGET, true, true, false};
constexpr ShotFlight FLIGHT_DBCAE{true, IMPACT_SCROLLED, true, false, true};

// Gravity of the falling shot, 16.16 pixels per frame per frame.
constexpr uint32_t FALL_STEP = 14000;

// x_at and y_at choose between world and drawn position; the upper word of either is the pixel.
bool terrain_hit(native_ctx_t* c, uint32_t obj, uint32_t x_at, uint32_t y_at) {
    return Terrain_TestPoint(c, uint16_t(rd16(c, obj + x_at) + 8), uint16_t(rd16(c, obj + y_at) + 8)) != 0;
}

int shot_flight(native_ctx_t* c, uint32_t obj, const ShotFlight& k) {
    // Tested before the hit points, so a shot in the vortex goes to the explosion tick even when
    // it has none left.
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj);
    // Signed, so damage that overshoots below zero still ends the shot. This is the one ending
    // here that spawns an impact object; leaving the screen and hitting terrain do not.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL)) {
        Obj_Spawn(c, obj, k.impact, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    // OBJ_WORLD_X/Y hold the velocity written by Shot_SetVelocity, not a position.
    uint32_t dx = rd32(c, obj + OBJ_WORLD_X);
    if (k.scroll_x) dx -= rd32(c, RAM_SCROLL_VEL);
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + dx);
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + OBJ_WORLD_Y) - rd32(c, RAM_SCROLL_VEL + 4));

    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Both branches test the same point. They differ in what a shot that hits is left with: the
    // falling one keeps last frame's drawn position, the others already have the new one.
    if (k.falling) {
        if (terrain_hit(c, obj, OBJ_POS_X, OBJ_POS_Y)) {
            Obj_StartDying(c, obj);
            return 0;
        }
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    } else {
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        if (terrain_hit(c, obj, OBJ_X, OBJ_Y)) {
            Obj_StartDying(c, obj);
            return 0;
        }
    }
    if (k.animated) Obj_StepScript(c, obj);
    // Written after the list step, so that step cannot replace the colour this frame.
    if (k.falling) wr8(c, obj + OBJ_COLOUR, rd8(c, obj + SHOT_COLOUR_SRC));

    if (k.can_be_shot)
        Coll_AddEnemyHazard(c, obj);
    else
        Coll_AddHazard(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Added after the move, so the first frame flies at launch velocity. Five frames add 70000,
    // just over one pixel per frame of downward speed.
    if (k.falling) wr32(c, obj + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + FALL_STEP);
    return 0;
}

}  // namespace

// Eight neighbouring rank values share a table word: ranks 16..23 read index 2, and 255 reads the
// last index, 31.
uint16_t Shot_RankSpeed(native_ctx_t* c) { return rd16(c, ROM_RANK_SPEED + 2u * (rd8(c, RAM_RANK_BYTE) >> 3)); }

// The shot record is the tail of the mover record the shared initialiser
// reads from +20 on; shots take damage.
void Shot_Setup(native_ctx_t* c, uint32_t obj, uint32_t rec, bool offscreen_check) {
    Obj_0CEDE4(c, obj, rec - MOVER_REC_HP);
    // After the initialiser, so its own value for these flags does not survive.
    wr8(c, obj + OBJ_COLL_FLAGS, 0);
    if (offscreen_check) wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
}

// The degrees index the tables directly and are not reduced here, so the caller must pass a
// heading the tables cover. Negative components come out right through unsigned wraparound.
void Shot_SetVelocity(native_ctx_t* c, uint32_t obj, uint16_t speed, uint32_t degrees) {
    wr32(c, obj + OBJ_WORLD_X, speed * rd32(c, MOVE_STEP_X + 4 * degrees));
    wr32(c, obj + OBJ_WORLD_Y, speed * rd32(c, MOVE_STEP_Y + 4 * degrees));
}

bool Shot_PlayerInPlay(native_ctx_t* c, uint32_t player) { return s16at(c, player + PLAYER_LIVES) >= 0; }

int Obj_D901A_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_D901A); }
int Obj_D9056_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_D9056); }
int Obj_D9092_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_D9092); }
int Obj_D9224_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_D9224); }
int Obj_D9C88_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_D9C88); }
int Obj_D9D9E_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_D9D9E); }
int Obj_DB074_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_DB074); }
int Obj_DBC1A_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, START_DBC1A); }

int Obj_D9116_Tick(native_ctx_t* c, uint32_t obj) { return shot_flight(c, obj, FLIGHT_D9116); }
int Obj_D92B4_Tick(native_ctx_t* c, uint32_t obj) { return shot_flight(c, obj, FLIGHT_D92B4); }
int Obj_D9CE8_Tick(native_ctx_t* c, uint32_t obj) { return shot_flight(c, obj, FLIGHT_D9CE8); }
int Obj_D9E06_Tick(native_ctx_t* c, uint32_t obj) { return shot_flight(c, obj, FLIGHT_D9E06); }
// Shares the table of 0D9116, so a change to FLIGHT_D9116 also alters the shots started by 0DB074.
int Obj_D9FC8_Tick(native_ctx_t* c, uint32_t obj) { return shot_flight(c, obj, FLIGHT_D9116); }
int Obj_DBCAE_Tick(native_ctx_t* c, uint32_t obj) { return shot_flight(c, obj, FLIGHT_DBCAE); }

TQ_WRAP_OBJ(0D901A, Obj_D901A_Tick)
TQ_WRAP_OBJ(0D9056, Obj_D9056_Tick)
TQ_WRAP_OBJ(0D9092, Obj_D9092_Tick)
TQ_WRAP_OBJ(0D9116, Obj_D9116_Tick)
TQ_WRAP_OBJ(0D9224, Obj_D9224_Tick)
TQ_WRAP_OBJ(0D92B4, Obj_D92B4_Tick)
TQ_WRAP_OBJ(0D9C88, Obj_D9C88_Tick)
TQ_WRAP_OBJ(0D9CE8, Obj_D9CE8_Tick)
TQ_WRAP_OBJ(0D9D9E, Obj_D9D9E_Tick)
TQ_WRAP_OBJ(0D9E06, Obj_D9E06_Tick)
TQ_WRAP_OBJ(0D9FC8, Obj_D9FC8_Tick)
TQ_WRAP_OBJ(0DB074, Obj_DB074_Tick)
TQ_WRAP_OBJ(0DBC1A, Obj_DBC1A_Tick)
TQ_WRAP_OBJ(0DBCAE, Obj_DBCAE_Tick)

namespace {

// A handler needs a row here as well as its wrapper above; the two lists name the same 14 states.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0D901A), TQ_ROW_OBJ(0D9056), TQ_ROW_OBJ(0D9092), TQ_ROW_OBJ(0D9116), TQ_ROW_OBJ(0D9224),
    TQ_ROW_OBJ(0D92B4), TQ_ROW_OBJ(0D9C88), TQ_ROW_OBJ(0D9CE8), TQ_ROW_OBJ(0D9D9E), TQ_ROW_OBJ(0D9E06),
    TQ_ROW_OBJ(0D9FC8), TQ_ROW_OBJ(0DB074), TQ_ROW_OBJ(0DBC1A), TQ_ROW_OBJ(0DBCAE),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0D901A = {"obj_0D901A", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
