// The wall crawler: dormant until it comes on screen, then it looks for the
// nearest wall along the four axes, flies to it and crawls along the terrain
// outline, turning at inner corners and swinging round outer ones, or
// reversing at both when its spawn says so. While it crawls it fires single
// shots away from the wall at a player in its aiming window. 500 points.
// It declines in an unknown state, and otherwise only where its frame is too
// large for the sprite list.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_3/obj_10C966.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_10C966_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Aim window in the layout of the stage enemies' aim records: the words from
// 0x10D076 on are its distances, arc, fire bias and shot pause.
constexpr uint32_t AIM_WINDOW = 0x10D06E;
constexpr uint32_t SHOT_LAUNCH = 16;  // words of the shot

enum : uint32_t {
    CRAWL_STATE = OBJ_TIMER,  // byte +6: 0-4
    CRAWL_DORMANT = 8,        // u16 state 0: frames it waits at most
    CRAWL_VEL = 8,            // s32 16.16 x and y from state 1 on
    CRAWL_HAND = 34,          // u8 0 or 1: which way a quarter turn goes
    CRAWL_PAUSE = OBJ_AUX,    // u8 frames to the next shot test
    CRAWL_WALL = OBJ_SPEED,   // s16 degrees toward the wall
    CRAWL_DIR = 68,           // s16 degrees of travel
    CRAWL_GOAL = 70,          // s16 degrees of travel after an outer corner
    CRAWL_ROUND = OBJ_ITEM,   // u8 bit 0: go round corners rather than reverse
    CRAWL_PIVOT = 80,         // s32 16.16 x and y of the corner swung round
    CRAWL_PROBE = 88,         // s32 x and y: 8 pixels toward the wall
    CRAWL_CONTACT = 96,       // s32 x and y: 10 pixels toward the wall
};
enum : uint8_t { DORMANT, SEEKING, FLYING, CRAWLING, ROUNDING };
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;

constexpr uint32_t POINTS = 500;
constexpr uint32_t FLY_SPEED = 15, CRAWL_SPEED = 10;
constexpr uint16_t PROBE_GIVE_UP = 168, NO_WALL = 0xFFFF;
constexpr int16_t CORNER_STEP = 15;
constexpr int16_t CENTRE = 16;  // the probes start from the sprite's middle

// Probe directions in the order they are tried, which is the order ties are kept in.
struct Probe {
    int16_t dx, dy;
    int16_t angle;
};
constexpr Probe PROBES[4] = {{1, 0, 0}, {0, -1, 90}, {-1, 0, 180}, {0, 1, 270}};

int16_t degrees(int32_t a) { return int16_t(a < 0 ? a + 360 : a >= 360 ? a - 360 : a); }
int16_t word(native_ctx_t* c, uint32_t obj, uint32_t at) { return s16at(c, obj + at); }
uint8_t sub_state(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + CRAWL_STATE); }
void set_sub_state(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + CRAWL_STATE, s); }

// Whether there is terrain (dx, dy) pixels from the crawler's middle.
bool terrain_at(native_ctx_t* c, uint32_t obj, int32_t dx, int32_t dy) {
    const uint16_t x = uint16_t(rd16(c, obj + OBJ_POS_X) + dx + CENTRE);
    const uint16_t y = uint16_t(rd16(c, obj + OBJ_POS_Y) + dy + CENTRE);
    return Terrain_TestPoint(c, x, y) != 0;
}
// Whole pixels of 8 steps along a degree: the direction long >> 13.
int32_t eight_x(native_ctx_t* c, int16_t a) { return int32_t(rd32(c, MOVE_DIR_X1 + 4u * uint16_t(a))) >> 13; }
int32_t eight_y(native_ctx_t* c, int16_t a) { return int32_t(rd32(c, MOVE_DIR_Y1 + 4u * uint16_t(a))) >> 13; }

// A quarter turn the way the crawler's hand goes.
int16_t quarter(native_ctx_t* c, uint32_t obj, int16_t a) {
    return degrees(rd8(c, obj + CRAWL_HAND) ? a + 90 : a - 90);
}

void set_velocity(native_ctx_t* c, uint32_t obj, uint32_t speed, int16_t a) {
    wr32(c, obj + CRAWL_VEL, speed * rd32(c, MOVE_STEP_X + 4u * uint16_t(a)));
    wr32(c, obj + CRAWL_VEL + 4, speed * rd32(c, MOVE_STEP_Y + 4u * uint16_t(a)));
}
void step(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + CRAWL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + CRAWL_VEL + 4));
}

// The probe and contact offsets toward the wall at `angle`.
void update_probes(native_ctx_t* c, uint32_t obj, int16_t angle) {
    const uint32_t x = rd32(c, MOVE_DIR_X1 + 4u * uint16_t(angle)), y = rd32(c, MOVE_DIR_Y1 + 4u * uint16_t(angle));
    wr32(c, obj + CRAWL_PROBE, 8 * x);
    wr32(c, obj + CRAWL_PROBE + 4, 8 * y);
    wr32(c, obj + CRAWL_CONTACT, 10 * x);
    wr32(c, obj + CRAWL_CONTACT + 4, 10 * y);
}

bool contact(native_ctx_t* c, uint32_t obj) {
    return terrain_at(c, obj, word(c, obj, CRAWL_CONTACT), word(c, obj, CRAWL_CONTACT + 4));
}

// Reversal at a corner: the other hand, the other animation, back the way it came.
void sub_10CDAE(native_ctx_t* c, uint32_t obj) {
    const uint8_t hand = rd8(c, obj + CRAWL_HAND);
    wr8(c, obj + CRAWL_HAND, hand ^ 1);
    Obj_SetAnim(c, obj, hand & 1 ? CRAWLER_TURN_ANIM_CW : CRAWLER_TURN_ANIM_CCW);
    const int16_t dir = degrees(word(c, obj, CRAWL_DIR) - 180);
    wr16(c, obj + CRAWL_DIR, uint16_t(dir));
    set_velocity(c, obj, CRAWL_SPEED, dir);
    step(c, obj);
}

// Round an outer corner: crawling again along `angle` with the wall a
// quarter turn on; with no wall at the new contact point it looks again.
void sub_10CFD8(native_ctx_t* c, uint32_t obj, int16_t angle) {
    set_velocity(c, obj, CRAWL_SPEED, angle);
    const int16_t wall = word(c, obj, CRAWL_WALL);
    const int16_t turned = degrees(rd8(c, obj + CRAWL_HAND) ? wall - 90 : wall + 90);
    wr16(c, obj + CRAWL_WALL, uint16_t(turned));
    update_probes(c, obj, turned);
    set_sub_state(c, obj, CRAWLING);
    if (!contact(c, obj)) set_sub_state(c, obj, SEEKING);
}

// ---- states ------------------------------------------------------------------------

void dormant(native_ctx_t* c, uint32_t obj) {
    const uint16_t left = rd16(c, obj + CRAWL_DORMANT);
    wr16(c, obj + CRAWL_DORMANT, uint16_t(left - 1));
    if (left == 1) set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN);
    const uint8_t f = rd8(c, obj + OBJ_FLAGS);
    if ((f & OBJ_FL_WAIT_ONSCREEN) && uint16_t(rd16(c, obj + OBJ_POS_X) + 64) <= 399 &&
        uint16_t(rd16(c, obj + OBJ_POS_Y) + 64) <= 311)
        wr8(c, obj + OBJ_FLAGS, uint8_t((f & ~OBJ_FL_WAIT_ONSCREEN) | OBJ_FL_STEP_DONE));
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return;
    set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN_CHECK);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
    set_sub_state(c, obj, SEEKING);
}

// Distance to terrain along a probe direction, 8 pixels at a time up to 160.
uint16_t distance(native_ctx_t* c, uint32_t obj, const Probe& p) {
    for (uint16_t d = 8; d != PROBE_GIVE_UP; d = uint16_t(d + 8))
        if (terrain_at(c, obj, p.dx * d, p.dy * d)) return d;
    return NO_WALL;
}

void seek(native_ctx_t* c, uint32_t obj) {
    uint16_t best = distance(c, obj, PROBES[0]);
    int16_t angle = PROBES[0].angle;
    for (uint32_t i = 1; i < 4; i++) {
        const uint16_t d = distance(c, obj, PROBES[i]);
        if (d < best) {
            best = d;
            angle = PROBES[i].angle;
        }
    }
    if (best == NO_WALL) set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN);
    wr16(c, obj + CRAWL_WALL, uint16_t(angle));
    set_sub_state(c, obj, FLYING);
    set_velocity(c, obj, FLY_SPEED, angle);
    update_probes(c, obj, angle);
}

void fly(native_ctx_t* c, uint32_t obj) {
    step(c, obj);
    if (!terrain_at(c, obj, word(c, obj, CRAWL_PROBE), word(c, obj, CRAWL_PROBE + 4))) return;
    const int16_t dir = quarter(c, obj, word(c, obj, CRAWL_WALL));
    wr16(c, obj + CRAWL_DIR, uint16_t(dir));
    set_velocity(c, obj, CRAWL_SPEED, dir);
    set_sub_state(c, obj, CRAWLING);
}

// The shot test of a free crawling frame: once the pause has run out and
// the crawler is well on screen, a player in the window may draw a shot,
// which leaves away from the wall.
void shot_test(native_ctx_t* c, uint32_t obj) {
    const uint8_t pause = rd8(c, obj + CRAWL_PAUSE);
    if (pause != 0) {
        wr8(c, obj + CRAWL_PAUSE, uint8_t(pause - 1));
        if (pause != 1) return;
    }
    if (uint16_t(rd16(c, obj + OBJ_POS_X) - 32) > 256 || uint16_t(rd16(c, obj + OBJ_POS_Y) + 16) > 232) return;
    AimMeasure m[2]{};
    const bool passed[2] = {
        Obj_AimWindowTest(c, obj, PLAYER1_REC, AIM_WINDOW, AimOrder::dy_dx, &m[0]) == 0,
        Obj_AimWindowTest(c, obj, PLAYER2_REC, AIM_WINDOW, AimOrder::dy_dx, &m[1]) == 0,
    };
    const int chosen = Enemy_ChoosePlayer(m, passed, AimTie::larger_axis);
    if (chosen >= 0) {
        // The aim angle stands in the wall direction's place for the draw only.
        const uint16_t wall = rd16(c, obj + CRAWL_WALL);
        wr16(c, obj + CRAWL_WALL, m[chosen].angle);
        const int16_t chance = s16(rd16(c, AIM_WINDOW + MOVER_FIRE_BIAS) +
                                   rd16(c, ROM_AIM_FIRE_CHANCE + 2u * (rd8(c, RAM_RANK_BYTE) >> 3)));
        if (int16_t(Obj_Next4Way(c) & 0xFF) < chance)
            wr8(c, obj + CRAWL_PAUSE, rd8(c, AIM_WINDOW + MOVER_FIRE_DELAY + 1));
        wr16(c, obj + CRAWL_WALL, wall);
    }
    if (rd8(c, obj + CRAWL_PAUSE) == 0) return;
    const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_POS_X) + (uint32_t(CENTRE) << 16));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_POS_Y) + (uint32_t(CENTRE) << 16));
    wr16(c, shot + SHOT_LAUNCH, 0);
    const int32_t spread = int32_t(Rng_Mix1D60(c) & 0x7F);
    wr16(c, shot + MOVE_HEADING, uint16_t(degrees(word(c, obj, CRAWL_WALL) + spread - 244)));
}

void crawl(native_ctx_t* c, uint32_t obj) {
    step(c, obj);
    wr16(c, obj + CRAWL_PIVOT, uint16_t(rd16(c, obj + OBJ_POS_X) + word(c, obj, CRAWL_CONTACT) + CENTRE));
    wr16(c, obj + CRAWL_PIVOT + 4, uint16_t(rd16(c, obj + OBJ_POS_Y) + word(c, obj, CRAWL_CONTACT + 4) + CENTRE));
    const bool round = rd8(c, obj + CRAWL_ROUND) & 1;
    const int16_t dir = word(c, obj, CRAWL_DIR);
    if (!contact(c, obj)) {  // the wall ends: an outer corner
        if (!round) return sub_10CDAE(c, obj);
        wr16(c, obj + CRAWL_GOAL, uint16_t(degrees(rd8(c, obj + CRAWL_HAND) ? dir - 90 : dir + 90)));
        set_sub_state(c, obj, ROUNDING);
        return;
    }
    if (terrain_at(c, obj, eight_x(c, dir), eight_y(c, dir))) {  // an inner corner
        if (!round) return sub_10CDAE(c, obj);
        const int16_t turned = quarter(c, obj, dir);
        wr16(c, obj + CRAWL_DIR, uint16_t(turned));
        set_velocity(c, obj, CRAWL_SPEED, turned);
        const int16_t wall = quarter(c, obj, word(c, obj, CRAWL_WALL));
        wr16(c, obj + CRAWL_WALL, uint16_t(wall));
        update_probes(c, obj, wall);
        return;
    }
    shot_test(c, obj);
}

// Swinging round an outer corner 15 degrees a frame on a circle about the pivot.
void round_corner(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + CRAWL_PIVOT, rd32(c, obj + CRAWL_PIVOT) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + CRAWL_PIVOT + 4, rd32(c, obj + CRAWL_PIVOT + 4) - rd32(c, RAM_SCROLL_VEL_Y));
    const int16_t goal = word(c, obj, CRAWL_GOAL);
    int16_t dir = word(c, obj, CRAWL_DIR);
    const int16_t t = degrees(goal - dir);
    if (t <= 180) dir = t <= CORNER_STEP ? goal : degrees(dir + CORNER_STEP);
    else dir = t >= 360 - CORNER_STEP ? goal : degrees(dir - CORNER_STEP);
    wr16(c, obj + CRAWL_DIR, uint16_t(dir));

    const int16_t side = quarter(c, obj, word(c, obj, CRAWL_WALL));
    if (terrain_at(c, obj, eight_x(c, side), eight_y(c, side))) {  // a wall blocks the swing
        wr16(c, obj + CRAWL_WALL, uint16_t(degrees(word(c, obj, CRAWL_WALL) + 180)));
        const int16_t back = degrees(goal + 180);
        wr16(c, obj + CRAWL_GOAL, uint16_t(back));
        wr16(c, obj + CRAWL_DIR, uint16_t(back));
        return sub_10CFD8(c, obj, back);
    }
    const int16_t out = quarter(c, obj, dir);
    wr16(c, obj + OBJ_POS_X, uint16_t(rd16(c, obj + CRAWL_PIVOT) + eight_x(c, out) - CENTRE));
    wr16(c, obj + OBJ_POS_Y, uint16_t(rd16(c, obj + CRAWL_PIVOT + 4) + eight_y(c, out) - CENTRE));
    if (dir == goal) sub_10CFD8(c, obj, dir);
}

int run_state(native_ctx_t* c, uint32_t obj) {
    switch (sub_state(c, obj)) {
    case DORMANT: dormant(c, obj); return 0;
    case SEEKING: seek(c, obj); return 0;
    case FLYING: fly(c, obj); return 0;
    case CRAWLING: crawl(c, obj); return 0;
    case ROUNDING: round_corner(c, obj); return 0;
    default: return -1;
    }
}

}  // namespace

int Obj_10C966_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, POINTS);
        return Obj_0CEF0E(c, obj);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Score_OnHit(c, obj, POINTS);
        Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, CENTRE, CENTRE, 0, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (run_state(c, obj) < 0) return -1;

    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_AnimStep(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(10C966, Obj_10C966_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(10C966)};

}  // namespace

const tq_native_group_t tq_rows_obj_10C966 = {"obj_10C966", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
