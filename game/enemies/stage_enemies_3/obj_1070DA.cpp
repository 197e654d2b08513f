// The two-legged walker's leg pieces: per leg a foot on the terrain, a lower
// segment pivoting on the foot, an upper segment on the lower one's end whose
// own end is the hip, and a hip piece drawn there. The two legs run separate
// 68k routines that differ in a few points, gathered in `Leg` below.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/biped_walker.h"
#include "game/enemies/stage_enemies_3/obj_1070DA.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Parameter records as Obj_0CEDE4 reads them, behaviour lists and frame sets.
constexpr uint32_t FOOT_STANDING = 0x10741E, FOOT_AIRBORNE = 0x10744E;
constexpr uint32_t LOWER_TABLES = 0x107A12, UPPER_TABLES = 0x107FAC;  // 7 by mode standing, 7 swinging
constexpr uint32_t LOWER_FRAMES = 0x107A6A, UPPER_FRAMES = 0x108004, HIP_FRAMES = 0x108420;
constexpr uint32_t LOWER_CENTRES = 0x1079D2;  // {s16 dx, s16 dy} by degree through ROM_ANIM_DIR_OFFS

// Piece fields.
enum : uint32_t {
    PIECE_SUB = OBJ_TIMER,       // byte +6: 0 debris, 1 attached (foot: on the ground or walking), 2 rising, 3 falling
    FOOT_VEL = 58,               // s32 16.16 x and y while jumping or flying off
    SEG_EXHAUST = 12,            // u32 lower segment: exhaust frame, 0 for none
    SEG_EXHAUST_ON = OBJ_SPEED,  // u16 lower segment
    SEG_END = 68,                // s32 16.16 x and y of the far end
    SEG_EXHAUST_PHASE = OBJ_BEHAVIOUR_TIMER,
    SEG_MOUNT = 80,              // u32 while attached: the piece it pivots on
    SEG_VEL = 80,                // s32 16.16 x and y once debris
    SEG_ANGLE = 88,              // s32 16.16 degrees
};
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;

constexpr uint32_t GRAVITY = 14000;
constexpr uint32_t SPARE_HP = 30u << 16;
constexpr uint32_t DEBRIS_DIR_FIRST = 58;  // degrees 58..121
constexpr uint32_t JUMP_SPEED = 30, JUMP_LEFT_DIR = 110, JUMP_RIGHT_DIR = 50;
constexpr uint32_t PULL_SPEED = 7;
constexpr int16_t PULL_X = 145, PULL_Y = 160;

// What tells the two legs apart. Leg 1's routines and leg 2's differ beyond
// their bits: leg 1 keeps its own colour under an uncoloured body, its foot
// jumps only from the ground and with a sound, and holds in mid-air when the
// body walks again. Leg 1's lower segment and leg 2's upper one skip a frame
// whose angle table is missing and decline on an unknown sub-state, and so
// do leg 1's foot and hip piece.
struct Leg {
    bool first;
    uint8_t colour;
    uint8_t foot_down, lower_set, upper_set;
    uint32_t hip;  // the body's field the upper segment's end goes to
};
constexpr Leg LEG1{true, 94, BIPED_FOOT1_DOWN, BIPED_LOWER1_SET, BIPED_UPPER1_SET, BIPED_HIP1};
constexpr Leg LEG2{false, 0, BIPED_FOOT2_DOWN, BIPED_LOWER2_SET, BIPED_UPPER2_SET, BIPED_HIP2};

struct Segment {
    bool lower;
    uint32_t tables, frames;
    uint32_t length;  // pixels from the pivot to the middle, and again to the end
    int16_t left_edge;  // debris past it is gone
};
constexpr Segment LOWER{true, LOWER_TABLES, LOWER_FRAMES, 13, -48};
constexpr Segment UPPER{false, UPPER_TABLES, UPPER_FRAMES, 12, -32};

uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }

uint32_t body_of(native_ctx_t* c, uint32_t piece) { return rd32(c, piece + OBJ_PARENT); }
uint8_t sub(native_ctx_t* c, uint32_t piece) { return rd8(c, piece + PIECE_SUB); }
void set_sub(native_ctx_t* c, uint32_t piece, uint8_t s) { wr8(c, piece + PIECE_SUB, s); }
uint8_t mode_of(native_ctx_t* c, uint32_t body) { return rd8(c, body + BIPED_MODE); }

void body_bit(native_ctx_t* c, uint32_t body, uint8_t bit, bool on) {
    const uint8_t f = rd8(c, body + BIPED_FLAGS);
    wr8(c, body + BIPED_FLAGS, on ? f | bit : f & ~bit);
}

// The piece `n` links on along the body's ring.
uint32_t ring_ahead(native_ctx_t* c, uint32_t piece, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) piece = rd32(c, piece + BIPED_RING);
    return piece;
}

void place(native_ctx_t* c, uint32_t piece, uint32_t from, int32_t dx, int32_t dy) {
    wr32(c, piece + OBJ_X, rd32(c, from + OBJ_X) + pixels(dx));
    wr32(c, piece + OBJ_Y, rd32(c, from + OBJ_Y) + pixels(dy));
}

void take_damage(native_ctx_t* c, uint32_t piece) {
    wr8(c, piece + OBJ_COLL_FLAGS, rd8(c, piece + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
}

// ---- the head of every tick ------------------------------------------------------

// The leg's colour, the body's flash and the hit relay while the body lives;
// once it is gone, the launch as debris at 28..35 units, 58..121 degrees,
// with the velocity kept at `vel`.
void head(native_ctx_t* c, uint32_t piece, const Leg& leg, bool relays, uint32_t vel) {
    wr8(c, piece + OBJ_COLOUR, leg.colour);
    if (sub(c, piece) == 0) return;
    const uint32_t body = body_of(c, piece);
    if (mode_of(c, body) != BIPED_GONE) {
        const uint8_t colour = rd8(c, body + OBJ_COLOUR);
        if (!leg.first || colour != 0) wr8(c, piece + OBJ_COLOUR, colour);
        if (relays) Enemy_RelayHit(c, piece, body, SPARE_HP);
        return;
    }
    const uint32_t speed = 28 + (Obj_Next4Way(c) & 7);
    const uint32_t dir = DEBRIS_DIR_FIRST + (Obj_Next4Way(c) & 0x3F);
    wr32(c, piece + vel, speed * rd32(c, MOVE_STEP_X + 4 * dir));
    wr32(c, piece + vel + 4, speed * rd32(c, MOVE_STEP_Y + 4 * dir));
    set_sub(c, piece, 0);
}

// A piece flying off: it moves, falls and shows until it leaves past the
// left edge or the bottom, when its end is flagged.
int fly_off(native_ctx_t* c, uint32_t piece, uint32_t vel, int16_t left_edge) {
    add_long(c, piece + OBJ_X, rd32(c, piece + vel));
    add_long(c, piece + OBJ_Y, rd32(c, piece + vel + 4));
    if (s16at(c, piece + OBJ_X) < left_edge || s16at(c, piece + OBJ_Y) > 232) {
        wr8(c, piece + OBJ_FLAGS, rd8(c, piece + OBJ_FLAGS) | OBJ_FL_OFFSCREEN);
        return 0;
    }
    add_long(c, piece + vel + 4, GRAVITY);
    return Obj_DrawSprite(c, piece);
}

bool ends(native_ctx_t* c, uint32_t piece) {
    if (!(rd8(c, piece + OBJ_FLAGS) & OBJ_FL_OFFSCREEN)) return false;
    Obj_StartDying(c, piece);
    return true;
}

// ---- foot ------------------------------------------------------------------------

uint16_t px(native_ctx_t* c, uint32_t o) { return rd16(c, o + OBJ_X); }
uint16_t py(native_ctx_t* c, uint32_t o) { return rd16(c, o + OBJ_Y); }

bool ground(native_ctx_t* c, uint32_t foot, int32_t dx, int32_t dy) {
    return Terrain_TestPoint(c, uint16_t(px(c, foot) + dx), uint16_t(py(c, foot) + dy)) != 0;
}

// The body's jump starts at its step 2: the foot leaps up-left (mode 5) or
// up-right.
void jump(native_ctx_t* c, uint32_t foot, uint32_t body, const Leg& leg) {
    const uint8_t mode = mode_of(c, body);
    if (mode <= BIPED_WALK_RIGHT || rd8(c, body + BIPED_STEP) != 2) return;
    const uint32_t dir = mode == BIPED_JUMP_LEFT ? JUMP_LEFT_DIR : JUMP_RIGHT_DIR;
    wr32(c, foot + FOOT_VEL, JUMP_SPEED * rd32(c, MOVE_STEP_X + 4 * dir));
    wr32(c, foot + FOOT_VEL + 4, JUMP_SPEED * rd32(c, MOVE_STEP_Y + 4 * dir));
    Obj_StartBehaviour(c, foot, FOOT_AIRBORNE);
    body_bit(c, body, leg.foot_down, false);
    set_sub(c, foot, 2);
    if (leg.first) Sound_PlayHooked(c, SOUND_LAUNCH);
}

// On the ground it follows the terrain: over a one-pixel edge sideways, up
// out of terrain it sinks into, down into a gap.
void stand(native_ctx_t* c, uint32_t foot, uint32_t body, const Leg& leg) {
    body_bit(c, body, leg.foot_down, false);
    if (mode_of(c, body) == BIPED_CAUGHT) return;
    if (ground(c, foot, 20, 10)) {
        if (rd16(c, foot + OBJ_FIRE_POINT) != 0) Obj_StartBehaviour(c, foot, FOOT_STANDING);
        body_bit(c, body, leg.foot_down, true);
        const bool left = ground(c, foot, 19, 10), right = ground(c, foot, 21, 10);
        if (left && !right) add_word(c, foot + OBJ_X, -1);
        else if (!left && right) add_word(c, foot + OBJ_X, 1);
        if (ground(c, foot, 20, 7)) add_word(c, foot + OBJ_Y, -2);
        jump(c, foot, body, leg);
        return;
    }
    add_word(c, foot + OBJ_Y, 2);
    if (s16at(c, foot + OBJ_FIRE_POINT) >= 0) Obj_StartBehaviour(c, foot, FOOT_AIRBORNE);
    if (!leg.first) jump(c, foot, body, leg);
}

void leap(native_ctx_t* c, uint32_t foot) {
    add_long(c, foot + OBJ_X, rd32(c, foot + FOOT_VEL));
    add_long(c, foot + OBJ_Y, rd32(c, foot + FOOT_VEL + 4));
    add_long(c, foot + FOOT_VEL + 4, GRAVITY);
}

// The vortex drags a foot on the ground along with the body.
void pulled(native_ctx_t* c, uint32_t foot) {
    const uint32_t h = Angle360(c, s16(px(c, foot) - PULL_X), s16(py(c, foot) - PULL_Y));
    add_long(c, foot + OBJ_X, PULL_SPEED * rd32(c, MOVE_STEP_X + 4 * h));
    add_long(c, foot + OBJ_Y, PULL_SPEED * rd32(c, MOVE_STEP_Y + 4 * h));
}

int foot_start(native_ctx_t* c, uint32_t foot, uint32_t main) {
    place(c, foot, body_of(c, foot), 0, 0);
    Obj_0CEDE4(c, foot, BIPED_LEGS_FOOT_RECORD);
    set_sub(c, foot, 1);
    Obj_StartBehaviour(c, foot, FOOT_STANDING);
    take_damage(c, foot);
    Obj_SetState(c, foot, main);
    return 0;
}

int foot_tick(native_ctx_t* c, uint32_t foot, const Leg& leg) {
    head(c, foot, leg, true, FOOT_VEL);
    Obj_SubScrollVel(c, foot);
    const uint32_t body = body_of(c, foot);
    const uint8_t mode = mode_of(c, body);
    switch (sub(c, foot)) {
    case 1:
        stand(c, foot, body, leg);
        break;
    case 2:
        if (mode > BIPED_WALK_RIGHT) {
            leap(c, foot);
            if (int32_t(rd32(c, foot + FOOT_VEL + 4)) >= 0) set_sub(c, foot, 3);
        } else if (!leg.first) {
            set_sub(c, foot, 1);
        }
        break;
    case 3:
        if (mode < BIPED_JUMP_LEFT) {
            set_sub(c, foot, 1);
        } else {
            leap(c, foot);
            if (ground(c, foot, 20, 14)) {
                Obj_StartBehaviour(c, foot, FOOT_STANDING);
                body_bit(c, body, leg.foot_down, true);
                set_sub(c, foot, 1);
            }
        }
        break;
    case 0:
        if (fly_off(c, foot, FOOT_VEL, -32) < 0) return -1;
        break;
    default:
        if (leg.first) return -1;
        break;
    }
    if (ends(c, foot)) return 0;
    const uint8_t s = sub(c, foot);
    if (s >= 1 && s <= 3) {
        Obj_0D0DC2(c, foot);
        Obj_StepScript(c, foot);
        if (mode == BIPED_CAUGHT) pulled(c, foot);
    }
    return 0;
}

// ---- segments --------------------------------------------------------------------

// The routines of leg 1's lower and leg 2's upper segment are the careful ones.
bool careful(const Leg& leg, const Segment& seg) { return leg.first == seg.lower; }

// A segment placed along its angle from its pivot, with its far end.
void extend(native_ctx_t* c, uint32_t obj, uint32_t pivot_x, uint32_t pivot_y, uint32_t length, uint16_t a) {
    const uint32_t ux = length * rd32(c, MOVE_DIR_X1 + 4u * a), uy = length * rd32(c, MOVE_DIR_Y1 + 4u * a);
    wr32(c, obj + OBJ_X, pivot_x + ux);
    wr32(c, obj + OBJ_Y, pivot_y + uy);
    wr32(c, obj + SEG_END, pivot_x + 2 * ux);
    wr32(c, obj + SEG_END + 4, pivot_y + 2 * uy);
}

// Sub-state 1: turn toward the angle of the body's mode and step, report
// reaching it, and hang from the mount. False when a careful segment found
// no table: the frame ends there.
bool follow(native_ctx_t* c, uint32_t obj, const Leg& leg, const Segment& seg) {
    const uint32_t body = body_of(c, obj);
    const bool swinging = bool(rd8(c, body + BIPED_FLAGS) & BIPED_LEG2_STANDS) == leg.first;
    const uint32_t table = rd32(c, seg.tables + 4u * mode_of(c, body) + (swinging ? 28 : 0));
    if (table == 0 && careful(leg, seg)) return false;
    const uint32_t entry = table + 8u * rd8(c, body + BIPED_STEP);
    if (seg.lower) wr16(c, obj + SEG_EXHAUST_ON, rd16(c, entry));
    const uint16_t target = rd16(c, entry + 2);
    wr32(c, obj + SEG_ANGLE, Enemy_TurnToward(rd32(c, obj + SEG_ANGLE), target, rd32(c, entry + 4)));
    const uint16_t a = rd16(c, obj + SEG_ANGLE);
    body_bit(c, body, seg.lower ? leg.lower_set : leg.upper_set, a == target);

    const uint32_t mount = rd32(c, obj + SEG_MOUNT);
    if (seg.lower) {
        extend(c, obj, rd32(c, mount + OBJ_X) + pixels(20), rd32(c, mount + OBJ_Y) + pixels(4), seg.length, a);
        const uint32_t centre = LOWER_CENTRES + ext_l(rd16(c, ROM_ANIM_DIR_OFFS + 2u * a));
        add_word(c, obj + OBJ_X, -s16at(c, centre));
        add_word(c, obj + OBJ_Y, -s16at(c, centre + 2));
        Obj_0CFA7C(c, obj, seg.frames, a);
        const uint32_t exhaust = rd32(c, obj + OBJ_FIRE_POINT);
        if (rd16(c, obj + SEG_EXHAUST_ON) != 0 && exhaust != 0) {
            wr16(c, obj + OBJ_POS_X, uint16_t(px(c, obj) + s16at(c, exhaust)));
            wr16(c, obj + OBJ_POS_Y, uint16_t(py(c, obj) + s16at(c, exhaust + 2)));
            wr32(c, obj + SEG_EXHAUST, rd32(c, exhaust + 4 + 4u * rd16(c, obj + SEG_EXHAUST_PHASE)));
        }
    } else {
        extend(c, obj, rd32(c, mount + SEG_END), rd32(c, mount + SEG_END + 4), seg.length, a);
        // The far end is the hip the body hangs from.
        wr32(c, body + leg.hip, rd32(c, obj + SEG_END));
        wr32(c, body + leg.hip + 4, rd32(c, obj + SEG_END + 4));
        Obj_0CFA7C(c, obj, seg.frames, a);
        add_word(c, obj + OBJ_X, -s16at(c, obj + OBJ_FIRE_POINT));
        add_word(c, obj + OBJ_Y, -s16at(c, obj + OBJ_FIRE_POINT + 2));
    }
    Obj_0D0DC2(c, obj);
    return true;
}

int segment_start(native_ctx_t* c, uint32_t obj, const Segment& seg, uint32_t main) {
    if (seg.lower) place(c, obj, body_of(c, obj), 9, -14);
    else place(c, obj, rd32(c, obj + SEG_MOUNT), 5, -35);
    Obj_0CEDE4(c, obj, seg.lower ? BIPED_LEGS_LOWER_RECORD : BIPED_LEGS_UPPER_RECORD);
    set_sub(c, obj, 1);
    const uint16_t a = seg.lower ? 45 : 135;
    wr32(c, obj + SEG_ANGLE, uint32_t(a) << 16);
    Obj_0CFA7C(c, obj, seg.frames, a);
    if (seg.lower) wr32(c, obj + SEG_EXHAUST, 0);
    take_damage(c, obj);
    Obj_SetState(c, obj, main);
    return 0;
}

int segment_tick(native_ctx_t* c, uint32_t obj, const Leg& leg, const Segment& seg) {
    head(c, obj, leg, true, SEG_VEL);
    if (seg.lower) {
        wr32(c, obj + SEG_EXHAUST, 0);
        wr16(c, obj + SEG_EXHAUST_PHASE, uint16_t((rd16(c, obj + SEG_EXHAUST_PHASE) + 1) & 3));
    }
    switch (sub(c, obj)) {
    case 1:
        if (!follow(c, obj, leg, seg)) return 0;
        break;
    case 0:
        Obj_SubScrollVel(c, obj);
        if (fly_off(c, obj, SEG_VEL, seg.left_edge) < 0) return -1;
        break;
    default:
        if (careful(leg, seg)) return -1;
        break;
    }
    ends(c, obj);
    return 0;
}

// ---- hip piece -------------------------------------------------------------------

// The piece at the hip is drawn toward the body's gun.
int hip_start(native_ctx_t* c, uint32_t hip, uint32_t main) {
    place(c, hip, ring_ahead(c, hip, 3), -26, 9);
    Obj_0CEDE4(c, hip, BIPED_LEGS_HIP_RECORD);
    set_sub(c, hip, 1);
    wr32(c, hip + SEG_ANGLE, 135u << 16);
    Obj_0CFA7C(c, hip, HIP_FRAMES, 135);
    Obj_SetState(c, hip, main);
    return 0;
}

int hip_tick(native_ctx_t* c, uint32_t hip, const Leg& leg) {
    head(c, hip, leg, false, SEG_VEL);
    switch (sub(c, hip)) {
    case 1: {
        const uint32_t upper = ring_ahead(c, hip, 3);
        wr32(c, hip + OBJ_X, rd32(c, upper + SEG_END));
        wr32(c, hip + OBJ_Y, rd32(c, upper + SEG_END + 4));
        wr16(c, hip + SEG_ANGLE, rd16(c, upper + SEG_ANGLE));
        int16_t b = s16(rd16(c, body_of(c, hip) + BIPED_GUN_ANGLE) - 48);
        if (b < 0) b = int16_t(b + 360);
        add_long(c, hip + OBJ_X, 10 * rd32(c, MOVE_DIR_X1 + 4u * uint32_t(b)));
        add_long(c, hip + OBJ_Y, 10 * rd32(c, MOVE_DIR_Y1 + 4u * uint32_t(b)));
        add_word(c, hip + OBJ_X, -26);
        add_word(c, hip + OBJ_Y, -5);
        Obj_0CFA7C(c, hip, HIP_FRAMES, rd16(c, hip + SEG_ANGLE));
        break;
    }
    case 0:
        Obj_SubScrollVel(c, hip);
        if (fly_off(c, hip, SEG_VEL, -32) < 0) return -1;
        break;
    default:
        if (leg.first) return -1;
        break;
    }
    ends(c, hip);
    return 0;
}

}  // namespace

int Obj_1070DA_Tick(native_ctx_t* c, uint32_t obj) { return foot_start(c, obj, BIPED_LEGS_STATE_FOOT_MAIN1); }
int Obj_107112_Tick(native_ctx_t* c, uint32_t obj) { return foot_tick(c, obj, LEG1); }
int Obj_10747E_Tick(native_ctx_t* c, uint32_t obj) { return foot_start(c, obj, BIPED_LEGS_STATE_FOOT_MAIN2); }
int Obj_1074B6_Tick(native_ctx_t* c, uint32_t obj) { return foot_tick(c, obj, LEG2); }
int Obj_107786_Tick(native_ctx_t* c, uint32_t obj) {
    return segment_start(c, obj, LOWER, BIPED_LEGS_STATE_LOWER_MAIN1);
}
int Obj_1077DA_Tick(native_ctx_t* c, uint32_t obj) { return segment_tick(c, obj, LEG1, LOWER); }
int Obj_107B6E_Tick(native_ctx_t* c, uint32_t obj) {
    return segment_start(c, obj, LOWER, BIPED_LEGS_STATE_LOWER_MAIN2);
}
int Obj_107BC2_Tick(native_ctx_t* c, uint32_t obj) { return segment_tick(c, obj, LEG2, LOWER); }
int Obj_107DB2_Tick(native_ctx_t* c, uint32_t obj) {
    return segment_start(c, obj, UPPER, BIPED_LEGS_STATE_UPPER_MAIN1);
}
int Obj_107E00_Tick(native_ctx_t* c, uint32_t obj) { return segment_tick(c, obj, LEG1, UPPER); }
int Obj_1080A4_Tick(native_ctx_t* c, uint32_t obj) {
    return segment_start(c, obj, UPPER, BIPED_LEGS_STATE_UPPER_MAIN2);
}
int Obj_1080F2_Tick(native_ctx_t* c, uint32_t obj) { return segment_tick(c, obj, LEG2, UPPER); }
int Obj_108294_Tick(native_ctx_t* c, uint32_t obj) { return hip_start(c, obj, BIPED_LEGS_STATE_HIP_MAIN1); }
int Obj_1082E6_Tick(native_ctx_t* c, uint32_t obj) { return hip_tick(c, obj, LEG1); }
int Obj_1084C0_Tick(native_ctx_t* c, uint32_t obj) { return hip_start(c, obj, BIPED_LEGS_STATE_HIP_MAIN2); }
int Obj_108512_Tick(native_ctx_t* c, uint32_t obj) { return hip_tick(c, obj, LEG2); }

TQ_WRAP_OBJ(1070DA, Obj_1070DA_Tick)
TQ_WRAP_OBJ(107112, Obj_107112_Tick)
TQ_WRAP_OBJ(10747E, Obj_10747E_Tick)
TQ_WRAP_OBJ(1074B6, Obj_1074B6_Tick)
TQ_WRAP_OBJ(107786, Obj_107786_Tick)
TQ_WRAP_OBJ(1077DA, Obj_1077DA_Tick)
TQ_WRAP_OBJ(107B6E, Obj_107B6E_Tick)
TQ_WRAP_OBJ(107BC2, Obj_107BC2_Tick)
TQ_WRAP_OBJ(107DB2, Obj_107DB2_Tick)
TQ_WRAP_OBJ(107E00, Obj_107E00_Tick)
TQ_WRAP_OBJ(1080A4, Obj_1080A4_Tick)
TQ_WRAP_OBJ(1080F2, Obj_1080F2_Tick)
TQ_WRAP_OBJ(108294, Obj_108294_Tick)
TQ_WRAP_OBJ(1082E6, Obj_1082E6_Tick)
TQ_WRAP_OBJ(1084C0, Obj_1084C0_Tick)
TQ_WRAP_OBJ(108512, Obj_108512_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1070DA), TQ_ROW_OBJ(107112), TQ_ROW_OBJ(10747E), TQ_ROW_OBJ(1074B6),
    TQ_ROW_OBJ(107786), TQ_ROW_OBJ(1077DA), TQ_ROW_OBJ(107B6E), TQ_ROW_OBJ(107BC2),
    TQ_ROW_OBJ(107DB2), TQ_ROW_OBJ(107E00), TQ_ROW_OBJ(1080A4), TQ_ROW_OBJ(1080F2),
    TQ_ROW_OBJ(108294), TQ_ROW_OBJ(1082E6), TQ_ROW_OBJ(1084C0), TQ_ROW_OBJ(108512),
};

}  // namespace

const tq_native_group_t tq_rows_obj_1070DA = {"obj_1070DA", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
