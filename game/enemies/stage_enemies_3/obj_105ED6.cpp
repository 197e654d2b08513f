// The two-legged walker's body: its gait, which the legs carry out, its gun,
// which aims and fires bursts or a fan of three, and the drawing of the whole
// walker in depth order.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_3/biped_walker.h"
#include "game/enemies/stage_enemies_3/obj_105ED6.h"
#include "game/objects/fn_0CEEF0.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Aim windows of the 0x0D07B4 layout; the gun's turn rate is the long at
// 0x1069BE, +4 into the first.
constexpr uint32_t GUN_WINDOW = 0x1069BA, FAN_WINDOW = 0x1069F2;
constexpr uint32_t GUN_FRAMES = 0x106A12;    // {u16 attribute, u32 frame, u32 fire point} by degree
constexpr uint32_t FIRING_LISTS = 0x106B52;  // u32 behaviour list by degree
constexpr uint32_t ROM_FIRING_LIST_OFFS = 0x0D03A8;  // s16 by degree
constexpr uint32_t FAN_LIST = 0x10700A;
constexpr uint32_t FLASHES = 0x10695A;  // {s16 dx, s16 dy, u32 frame} by flash index
constexpr uint32_t HOMING_SHOT = 0x108624;
constexpr uint32_t SHOT_LAUNCH = 16;  // words of the shots

constexpr uint32_t POINTS = 6000;
constexpr uint16_t FAN_ANGLE = 180;
constexpr uint16_t FAN_HEADINGS[3] = {120, 95, 60};
constexpr uint32_t WORK_ANGLE = 8;  // the curve's first angle in the work block at +12

enum : uint8_t { GUN_READY, GUN_BURST, GUN_SWING, GUN_FAN, GUN_COOL };

uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }
uint8_t flags(native_ctx_t* c, uint32_t body) { return rd8(c, body + BIPED_FLAGS); }

uint32_t ring_piece(native_ctx_t* c, uint32_t body, uint32_t n) {
    uint32_t p = rd32(c, body + BIPED_RING);
    for (uint32_t i = 1; i < n; i++) p = rd32(c, p + BIPED_RING);
    return p;
}

// ---- gait ----------------------------------------------------------------------

bool segments_set(native_ctx_t* c, uint32_t body) {
    return (flags(c, body) & BIPED_SEGMENTS_SET) == BIPED_SEGMENTS_SET;
}

// The foot of the leg that stands (or swings) is on the ground.
bool standing_foot_down(native_ctx_t* c, uint32_t body) {
    const uint8_t f = flags(c, body);
    return f & (f & BIPED_LEG2_STANDS ? BIPED_FOOT2_DOWN : BIPED_FOOT1_DOWN);
}
bool swinging_foot_down(native_ctx_t* c, uint32_t body) {
    const uint8_t f = flags(c, body);
    return f & (f & BIPED_LEG2_STANDS ? BIPED_FOOT1_DOWN : BIPED_FOOT2_DOWN);
}

// A touch-down: the body dips on its next frame and the sound is due.
int16_t touch_down(native_ctx_t* c, uint32_t body, int16_t sound) {
    set_bits(c, body + BIPED_FLAGS, BIPED_BOB);
    return sound;
}

// The gait of one frame. -1 for a mode or step it has no handling for; a
// touch-down sound is handed back in *sound rather than played, as nothing
// sent to the sound CPU is undone when a later step of the frame declines.
int gait(native_ctx_t* c, uint32_t body, int16_t* sound) {
    const uint8_t mode = rd8(c, body + BIPED_MODE), step = rd8(c, body + BIPED_STEP);
    switch (mode) {
    case BIPED_CAUGHT:
        if (!Obj_InVortex(c, body)) {
            wr8(c, body + BIPED_STEP, 0);
            wr8(c, body + BIPED_MODE, BIPED_SETTLING);
        }
        return 0;
    case BIPED_SETTLING:
        if (step == 0) {
            const uint8_t both = BIPED_FOOT1_DOWN | BIPED_FOOT2_DOWN;
            if ((flags(c, body) & both) == both) {
                wr8(c, body + BIPED_STEP, 1);
                *sound = touch_down(c, body, SOUND_SMOKE);
            }
        } else if (step == 1) {
            if (segments_set(c, body) && s16at(c, body + OBJ_X) <= 250) wr8(c, body + BIPED_STEP, 2);
        } else if (step == 2) {
            if (segments_set(c, body)) Biped_Decide(c, body, 0);
        } else {
            return -1;
        }
        return 0;
    case BIPED_WALK_LEFT:
    case BIPED_WALK_RIGHT:
        if (step == 0) {
            if (segments_set(c, body)) wr8(c, body + BIPED_STEP, 1);
        } else if (step == 1) {
            if (swinging_foot_down(c, body)) {
                wr8(c, body + BIPED_FLAGS, uint8_t(flags(c, body) - BIPED_LEG2_STANDS));
                Biped_Decide(c, body, 0);
                *sound = touch_down(c, body, SOUND_HOLD);
            } else if (segments_set(c, body)) {
                // The swinging foot found no ground in time: the step becomes a jump.
                wr8(c, body + BIPED_MODE, mode == BIPED_WALK_LEFT ? BIPED_JUMP_LEFT : BIPED_JUMP_RIGHT);
                wr8(c, body + BIPED_STEP, 0);
            }
        } else {
            return -1;
        }
        return 0;
    case BIPED_JUMP_LEFT:
    case BIPED_JUMP_RIGHT:
        if (step == 3) {
            if (standing_foot_down(c, body)) {
                wr8(c, body + BIPED_STEP, 4);
                *sound = touch_down(c, body, SOUND_SMOKE);
            }
        } else if (step < 3) {
            if (segments_set(c, body)) wr8(c, body + BIPED_STEP, uint8_t(step + 1));
        } else if (step == 4) {
            if (segments_set(c, body)) {
                wr8(c, body + BIPED_STEP, 5);
                Biped_Decide(c, body, 0);
            }
        } else {
            return -1;
        }
        return 0;
    default:
        return -1;
    }
}

// ---- gun -----------------------------------------------------------------------

uint16_t gun_angle(native_ctx_t* c, uint32_t body) { return rd16(c, body + BIPED_GUN_ANGLE); }

// The walker's own copy of the aim routine measures the angle with the
// vector's components exchanged, as (dy, dx); both players in reach go to the
// one nearer along his larger axis.
void aim(native_ctx_t* c, uint32_t body, uint32_t window) {
    Enemy_AimTest(c, body, window, AimOrder::dx_dy, AimTie::larger_axis);
}
void turn(native_ctx_t* c, uint32_t body) { Obj_TurnToAim(c, body, GUN_WINDOW); }

// The gun's frame, flip and fire point for its angle.
void frame_gun(native_ctx_t* c, uint32_t body) {
    const int16_t at = s16at(c, ROM_FRAME_SET_DIR_OFFS + 2u * gun_angle(c, body));
    Obj_SetFrame(c, body, GUN_FRAMES + uint32_t(int32_t(at)));
}

// The fire word of the current behaviour entry: a shot's heading, 0 for the
// homing shot, negative for none.
int16_t fire_word(native_ctx_t* c, uint32_t body) { return s16at(c, body + OBJ_FIRE_POINT); }

uint32_t shoot(native_ctx_t* c, uint32_t body, uint32_t state, int32_t dx, int32_t dy, uint16_t heading,
               uint16_t launch) {
    const uint32_t shot = Obj_Spawn(c, body, state, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return shot;
    wr32(c, shot + OBJ_X, rd32(c, body + OBJ_X) + pixels(dx));
    wr32(c, shot + OBJ_Y, rd32(c, body + OBJ_Y) + pixels(dy));
    wr16(c, shot + MOVE_HEADING, heading);
    wr16(c, shot + SHOT_LAUNCH, launch);
    return shot;
}

// Draws `obj` with another frame at the pixel position (x, y), then puts
// its frame and position back.
int draw_as(native_ctx_t* c, uint32_t obj, uint32_t frame, uint16_t x, uint16_t y) {
    const uint32_t kept_frame = rd32(c, obj + OBJ_FRAME), kept_x = rd32(c, obj + OBJ_X), kept_y = rd32(c, obj + OBJ_Y);
    wr32(c, obj + OBJ_FRAME, frame);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
    const int r = Obj_DrawSprite(c, obj);
    wr32(c, obj + OBJ_FRAME, kept_frame);
    wr32(c, obj + OBJ_X, kept_x);
    wr32(c, obj + OBJ_Y, kept_y);
    return r;
}

// The flash of the current entry: the body drawn with the flash's frame at
// the flash's offset.
int muzzle_flash(native_ctx_t* c, uint32_t body) {
    const int16_t index = s16at(c, body + OBJ_FIRE_POINT + 2);
    if (index < 0) return 0;
    const uint32_t rec = FLASHES + 8u * uint32_t(int32_t(index));
    return draw_as(c, body, rd32(c, rec + 4), uint16_t(rd16(c, body + OBJ_X) + rd16(c, rec)),
                   uint16_t(rd16(c, body + OBJ_Y) + rd16(c, rec + 2)));
}

int gun(native_ctx_t* c, uint32_t body) {
    switch (rd8(c, body + BIPED_GUN_STATE)) {
    case GUN_READY: {
        const uint8_t mode = rd8(c, body + BIPED_MODE);
        if (mode < BIPED_WALK_LEFT || mode > BIPED_JUMP_RIGHT) return 0;
        aim(c, body, GUN_WINDOW);
        turn(c, body);
        frame_gun(c, body);
        if (rd8(c, body + BIPED_GUN_COUNT) != 0) {
            const int16_t at = s16at(c, ROM_FIRING_LIST_OFFS + 2u * gun_angle(c, body));
            Obj_StartBehaviour(c, body, rd32(c, FIRING_LISTS + uint32_t(int32_t(at))));
            wr8(c, body + BIPED_GUN_STATE, GUN_BURST);
            return 0;
        }
        // The fan's window only decides; the gun keeps turning toward the first aim.
        const uint16_t kept = rd16(c, body + BIPED_AIM);
        aim(c, body, FAN_WINDOW);
        wr16(c, body + BIPED_AIM, kept);
        if (rd8(c, body + BIPED_GUN_COUNT) != 0) {
            wr16(c, body + BIPED_AIM, FAN_ANGLE);
            wr8(c, body + BIPED_GUN_STATE, GUN_SWING);
        }
        return 0;
    }
    case GUN_BURST: {
        Obj_StepScript(c, body);
        if (rd16(c, body + OBJ_BEHAVIOUR_TIMER) == 0) {
            frame_gun(c, body);
            wr8(c, body + BIPED_GUN_STATE, GUN_COOL);
            return 0;
        }
        const int16_t w = fire_word(c, body);
        if (w > 0) shoot(c, body, SHOT_STATE_LAUNCHED_SCROLLED, 40, 40, uint16_t(w), 40);
        else if (w == 0) shoot(c, body, HOMING_SHOT, 40, 40, gun_angle(c, body), 20);
        return muzzle_flash(c, body);
    }
    case GUN_SWING:
        turn(c, body);
        frame_gun(c, body);
        if (gun_angle(c, body) == FAN_ANGLE) {
            Obj_StartBehaviour(c, body, FAN_LIST);
            wr8(c, body + BIPED_GUN_STATE, GUN_FAN);
        }
        return 0;
    case GUN_FAN:
        Obj_StepScript(c, body);
        if (rd16(c, body + OBJ_BEHAVIOUR_TIMER) == 0) {
            frame_gun(c, body);
            wr8(c, body + BIPED_GUN_STATE, GUN_COOL);
            return 0;
        }
        if (fire_word(c, body) >= 0)
            for (const uint16_t heading : FAN_HEADINGS)
                if (shoot(c, body, SHOT_STATE_RANDOM, 52, 31, heading, 10) == OBJ_NONE) break;
        return muzzle_flash(c, body);
    case GUN_COOL: {
        const uint8_t left = uint8_t(rd8(c, body + BIPED_GUN_COUNT) - 1);
        wr8(c, body + BIPED_GUN_COUNT, left);
        if (left == 0) {
            wr8(c, body + BIPED_GUN_STATE, GUN_READY);
            return 0;
        }
        // It keeps following the players; a new fire request would cut the cool-down short.
        aim(c, body, GUN_WINDOW);
        wr8(c, body + BIPED_GUN_COUNT, left);
        turn(c, body);
        frame_gun(c, body);
        return 0;
    }
    default:
        return -1;
    }
}

// ---- the whole walker ---------------------------------------------------------

// The leg that swings hangs wherever its own segments put it: it is moved so
// that its hip meets the standing leg's.
void join_legs(native_ctx_t* c, uint32_t body) {
    const bool leg2_stands = flags(c, body) & BIPED_LEG2_STANDS;
    const uint32_t to = body + (leg2_stands ? BIPED_HIP2 : BIPED_HIP1);
    const uint32_t from = body + (leg2_stands ? BIPED_HIP1 : BIPED_HIP2);
    const uint32_t dx = rd32(c, to) - rd32(c, from), dy = rd32(c, to + 4) - rd32(c, from + 4);
    uint32_t piece = ring_piece(c, body, leg2_stands ? 1 : 5);
    for (uint32_t i = 0; i < 4; i++) {
        add_long(c, piece + OBJ_X, dx);
        add_long(c, piece + OBJ_Y, dy);
        if (i == 2) {  // the lower segment's exhaust goes along
            add_long(c, piece + OBJ_POS_X, dx);
            add_long(c, piece + OBJ_POS_Y, dy);
        }
        piece = rd32(c, piece + BIPED_RING);
    }
}

// A lower segment's exhaust: the segment drawn with the exhaust frame at the
// exhaust's position.
int draw_exhaust(native_ctx_t* c, uint32_t piece) {
    const uint32_t exhaust = rd32(c, piece + OBJ_PARAM);
    if (exhaust == 0) return 0;
    return draw_as(c, piece, exhaust, rd16(c, piece + OBJ_POS_X), rd16(c, piece + OBJ_POS_Y));
}

// Leg 1 behind the body, leg 2 in front; in each leg the hip piece, the foot,
// the lower segment with its exhaust, then the upper segment.
int draw_walker(native_ctx_t* c, uint32_t body) {
    uint32_t piece = rd32(c, body + BIPED_RING);
    for (uint32_t n = 1; n <= 8; n++) {
        if (Obj_DrawSprite(c, piece) < 0) return -1;
        if (n == 3 || n == 7) {
            if (draw_exhaust(c, piece) < 0) return -1;
        }
        if (n == 4 && Obj_DrawSprite(c, rd32(c, piece + OBJ_PARENT)) < 0) return -1;
        piece = rd32(c, piece + BIPED_RING);
    }
    return 0;
}

// Destroyed or cleared: the explosion, and the pieces see the mode 0.
int blow_up(native_ctx_t* c, uint32_t body) {
    Ground_Explode(c, body, EXPL_STATE_EXPLOSION_SCROLLED, 32, 40, 0, 0);
    wr8(c, body + BIPED_MODE, BIPED_GONE);
    Obj_StartDying(c, body);
    return 0;
}

}  // namespace

uint32_t Biped_Decide(native_ctx_t* c, uint32_t body, uint32_t d0) {
    wr8(c, body + BIPED_STEP, 0);
    if (rd16(c, body + BIPED_TIMER) == 0) {
        wr8(c, body + BIPED_MODE, BIPED_WALK_LEFT);
        return d0;
    }
    const int16_t x = s16at(c, body + OBJ_X);
    d0 = (d0 & 0xFFFF0000) | uint16_t(x);
    if (x < 60) {
        wr8(c, body + BIPED_MODE, BIPED_JUMP_RIGHT);
    } else if (x < 120) {
        wr8(c, body + BIPED_MODE, BIPED_WALK_RIGHT);
        d0 = Obj_Next4Way(c);
        if (uint16_t(d0) <= 50) wr8(c, body + BIPED_MODE, BIPED_JUMP_RIGHT);
    } else if (x <= 220) {
        if (rd8(c, body + BIPED_MODE) == BIPED_SETTLING) wr8(c, body + BIPED_MODE, BIPED_WALK_RIGHT);
    } else {
        wr8(c, body + BIPED_MODE, BIPED_WALK_LEFT);
        d0 = Obj_Next4Way(c);
        if (uint16_t(d0) >= 100) wr8(c, body + BIPED_MODE, BIPED_WALK_RIGHT);
        else if (uint16_t(d0) >= 50) wr8(c, body + BIPED_MODE, BIPED_JUMP_LEFT);
    }
    return d0;
}

int Fn_1065B6(native_ctx_t* c, native_regs_t* r) {
    r->d[0] = Biped_Decide(c, r->a[0], r->d[0]);
    return 0;
}

int Obj_105ED6_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, BIPED_STATE_BODY_MAIN);
    return 0;
}

int Obj_105EDE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t timer = rd16(c, obj + BIPED_TIMER);
    if (timer != 0) wr16(c, obj + BIPED_TIMER, uint16_t(timer - 1));
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, POINTS);
        return blow_up(c, obj);
    }
    if (Enemy_ClearAll(c)) return blow_up(c, obj);

    // The body hangs from the hip of the standing leg.
    const uint32_t hip = obj + (flags(c, obj) & BIPED_LEG2_STANDS ? BIPED_HIP2 : BIPED_HIP1);
    wr16(c, obj + OBJ_POS_X, uint16_t(rd16(c, hip) - 39));
    wr16(c, obj + OBJ_POS_Y, uint16_t(rd16(c, hip + 4) - 45));
    if (s16at(c, obj + OBJ_POS_X) < -100 || s16at(c, obj + OBJ_POS_Y) > 240) {
        wr8(c, obj + BIPED_MODE, BIPED_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));

    const uint32_t curve_angle = rd32(c, obj + OBJ_PARAM) + WORK_ANGLE;
    if (flags(c, obj) & BIPED_BOB) {
        wr8(c, obj + BIPED_FLAGS, flags(c, obj) & ~BIPED_BOB);
        wr16(c, curve_angle, 360);
    }
    if (rd16(c, curve_angle) != 0) {
        int32_t dx = 0, dy = 0;
        if (Obj_0CF898(c, obj, &dx, &dy) < 0) return -1;
        add_long(c, obj + OBJ_Y, uint32_t(dy));
    }
    if (rd8(c, obj + BIPED_MODE) != BIPED_CAUGHT && Obj_InVortex(c, obj)) {
        wr8(c, obj + BIPED_MODE, BIPED_CAUGHT);
        wr8(c, obj + BIPED_STEP, 0);
    }

    int16_t sound = 0;
    if (gait(c, obj, &sound) < 0 || gun(c, obj) < 0) return -1;
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    join_legs(c, obj);
    if (draw_walker(c, obj) < 0) return -1;
    if (sound != 0) Sound_PlayHooked(c, sound);
    return 0;
}

TQ_WRAP_OBJ(105ED6, Obj_105ED6_Tick)
TQ_WRAP_OBJ(105EDE, Obj_105EDE_Tick)
TQ_WRAP_FN(1065B6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(105ED6), TQ_ROW_OBJ(105EDE), TQ_ROW_FN(1065B6)};

}  // namespace

const tq_native_group_t tq_rows_obj_105ED6 = {"obj_105ED6", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
