// The weapon arm of the boss 0x12CB72: four segments hanging from the
// second body member that open out of it, swing toward the target player's
// height, fire one of three weapons from the head once fully extended, ease
// back to rest and fold in again. Register form, A0 = the arm.
//
// The arm's +12 is the member it hangs on, and that member's +62 is the
// arm's signal to it: 0xFF while the opening or closing shows a frame of
// the arm other than the closed one.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_12EF86.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t EXTENDED = 0x12EFFE, RETRACTING = 0x12F0A8, CLOSING = 0x12F13C;

// Arm fields.
enum : uint32_t {
    MEMBER = 12,     // u32 the member it hangs on
    PHASE = 68,      // 8.8 segment animation phase; the high byte picks frames
    RATE = 70,       // s16 added to the phase each frame
    REACH = 72,      // s16 extension
    SEGMENTS = 74,   // four {u16 angle, u16 length}
};
constexpr uint32_t SEGMENT_COUNT = 4, SEGMENT_SIZE = 4;

constexpr uint8_t ARM_COLOUR = 64;
constexpr uint8_t CMD1_RETRACT = 0x20;
constexpr uint8_t SIGNAL_OPEN = 0xFF;

// ROM.
constexpr uint32_t CLOSING_LIST = 0x12F1D8;
constexpr uint32_t SEGMENT_FRAMES = 0x12F45C, WEAPONS = 0x12F494;
constexpr uint32_t HOMING_BURST = 0x12F4A0, RANDOM_SPREAD = 0x12F53A, SIX_SHOT_FAN = 0x12F5C6;
constexpr uint32_t HEAD_FRAME = 0x0315A8;

// Geometry.
constexpr int16_t HANG_DX = 16, HANG_DY = 32;                     // opening and closing
constexpr int16_t BASE_DX = 25, BASE_DX_FLIPPED = 70, BASE_DY = 120;
constexpr int16_t HEAD_BACK = 8, HEAD_SPEED = 68;
constexpr uint8_t HEAD_ANGLE = 201;
constexpr int16_t FULL_REACH = 32, REACH_STEP = 2, BARREL_DY = 6, BARREL_GAP = 3, SECOND_BARREL = 13;
constexpr int16_t BARREL_SECOND_DX = 16;
constexpr int16_t RATE_MAX = 128, RATE_FALL = 4;

// The aim: the segments swing toward the target's height, by 1/32 of the
// difference when it is more than 0x200 off.
constexpr int16_t AIM_SCALE = 4, AIM_LIMIT = 64;
constexpr uint16_t AIM_SLACK = 0x200, MIRROR = 0x8000;
enum : uint32_t { PLAYER_Y = 24 };

// Weapon 0: bursts of homing shots, 60 frames firing and 60 resting.
constexpr int16_t BURST_NEAR_DX = -12, BURST_FAR_DX = -28;
constexpr uint32_t HOMING_ARG = 0xE40E8000;
constexpr uint16_t BURST_PHASE_FRAMES = 60, BURST_EVERY = 4;
// Weapon 1.
constexpr int16_t GUN_DX = -28;
constexpr uint32_t SPREAD_ARG = 0xE4000000;
constexpr uint32_t SPREAD_DY = 10, SPREAD_ANGLE = 0x70;
// Weapon 2.
constexpr int16_t FAN_DY = -10;
constexpr uint32_t FAN_ARGS[] = {0xECFE8000, 0xEC1D8000, 0xF1067000, 0xF1169000, 0xF50D6000, 0xF50FA000};

void put16(native_ctx_t* c, uint32_t at, int32_t v) { wr16(c, at, uint16_t(v)); }
uint32_t member(native_ctx_t* c, uint32_t arm) { return rd32(c, arm + MEMBER); }
bool flipped(native_ctx_t* c, uint32_t arm) { return rd8(c, member(c, arm) + OBJ_FLIP) & 1; }
bool ending(native_ctx_t* c) { return rd8(c, HB.mode) & B12CB72_ENDING; }
uint32_t angle_at(uint32_t i) { return SEGMENTS + SEGMENT_SIZE * i; }
uint32_t length_at(uint32_t i) { return SEGMENTS + SEGMENT_SIZE * i + 2; }

// The steps that leave registers behind, as the game's own copies leave them.
int draw(native_ctx_t* c, native_regs_t* r, uint32_t obj) { return Obj_DrawSprite_Regs(c, r, obj); }
void move(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint8_t angle) {
    native_regs_t m = *r;
    m.a[0] = obj;
    m.d[0] = angle;
    FnAuto_MoveByAngle(c, &m);
    r->d[1] = m.d[1];
}
void spawn(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t handler, uint16_t group, uint32_t arg) {
    r->d[0] = Obj_Spawn(c, obj, handler, group, 2, arg);
}

void signal(native_ctx_t* c, uint32_t arm, uint8_t v) { wr8(c, member(c, arm) + B12CB72_ARM_OPEN, v); }
void signal_frame(native_ctx_t* c, uint32_t arm) {
    signal(c, arm, rd32(c, arm + OBJ_FRAME) != ROM_FRAME_BLANK ? SIGNAL_OPEN : 0);
}
void free_arm(native_ctx_t* c, uint32_t arm) {
    signal(c, arm, 0);
    Obj_Free(c, arm);
}

// The rest angle of a segment, mirrored for a member that faces the other way.
uint16_t rest_angle(native_ctx_t* c, uint32_t arm, uint32_t i) {
    const uint16_t a = rd16(c, WEAPON_ARM_REST_SEGMENTS + SEGMENT_SIZE * i);
    return flipped(c, arm) ? uint16_t(MIRROR - a) : a;
}

// Hangs the arm on its member in the member's pose, coloured with the boss's flash.
void frame_set_up(native_ctx_t* c, uint32_t arm) {
    const uint32_t m = member(c, arm);
    wr8(c, arm + OBJ_FLIP, rd8(c, m + OBJ_FLIP));
    wr16(c, arm + OBJ_ZOOM, rd16(c, m + OBJ_ZOOM));
    wr32(c, arm + OBJ_X, rd32(c, m + OBJ_X));
    wr32(c, arm + OBJ_Y, rd32(c, m + OBJ_Y));
    wr8(c, arm + OBJ_BASE_COLOUR, ARM_COLOUR);
    const uint32_t b = rd32(c, B12CB72_BOSS_OBJ);
    const uint8_t flash = rd8(c, b + OBJ_COLOUR);
    wr8(c, arm + OBJ_COLOUR, flash != rd8(c, b + OBJ_BASE_COLOUR) ? flash : ARM_COLOUR);
}

// Steps a frame list once; true while the step under the cursor has frames.
int list_runs(native_ctx_t* c, uint32_t arm, uint32_t list, bool* runs) {
    if (Obj_AnimFrameStep(c, arm, list) < 0) return -1;
    *runs = s16at(c, list + uint32_t(int32_t(s16at(c, arm + OBJ_ANIM_LIST)))) > 0;
    return 0;
}

// The closing list from its start: closing, or parked at once when it has no frame.
int start_closing(native_ctx_t* c, uint32_t arm) {
    wr16(c, arm + OBJ_ANIM_LIST, 0);
    wr16(c, arm + OBJ_ANIM_TIMER, 0);
    bool runs = false;
    if (list_runs(c, arm, CLOSING_LIST, &runs) < 0) return -1;
    if (runs) {
        signal_frame(c, arm);
        Obj_SetState(c, arm, CLOSING);
    } else {
        signal(c, arm, 0);
        Obj_SetState(c, arm, B12CB72_STATE_ARM_PARKED);
    }
    return 0;
}

// One step less reach: retracting while any is left, then the closing list.
int pull_in(native_ctx_t* c, uint32_t arm) {
    const int16_t reach = int16_t(s16at(c, arm + REACH) - 1);
    put16(c, arm + REACH, reach);
    if (reach >= 0) {
        Obj_SetState(c, arm, RETRACTING);
        return 0;
    }
    return start_closing(c, arm);
}

// The extended state's end step: the ending frees the arm; a retract
// command (taken whether set or not) pulls it in by one.
int end_step(native_ctx_t* c, uint32_t arm) {
    if (ending(c)) {
        free_arm(c, arm);
        return 0;
    }
    const uint8_t cmd = rd8(c, HB.cmd1);
    wr8(c, HB.cmd1, cmd & uint8_t(~CMD1_RETRACT));
    if (!(cmd & CMD1_RETRACT)) {
        Obj_SetState(c, arm, EXTENDED);
        return 0;
    }
    return pull_in(c, arm);
}

// ---- weapons ------------------------------------------------------------------------------------

uint32_t weapon_routine(native_ctx_t* c) {
    return rd32(c, WEAPONS + uint32_t(4 * int32_t(s16at(c, B12CB72_ARM_WEAPON))));
}
void at(native_ctx_t* c, uint32_t arm, int16_t x, int16_t y) {
    put16(c, arm + OBJ_X, x);
    put16(c, arm + OBJ_Y, y);
}

int homing_burst(native_ctx_t* c, native_regs_t* r, uint32_t arm, int16_t hx, int16_t hy) {
    at(c, arm, hx + BURST_NEAR_DX, hy + BARREL_DY);
    wr32(c, arm + OBJ_FRAME, WEAPON_ARM_BURST_BARREL_NEAR);
    if (draw(c, r, arm) < 0) return -1;
    put16(c, arm + OBJ_X, hx + BURST_FAR_DX);
    wr32(c, arm + OBJ_FRAME, WEAPON_ARM_BURST_BARREL_FAR);
    if (draw(c, r, arm) < 0) return -1;
    HandBoss_Rand(c);
    if (rd16(c, arm + OBJ_ANIM_LIST) == 0) {
        const uint16_t t = rd16(c, arm + OBJ_ANIM_TIMER);
        if (t == 0) {
            // The head's draw, still to come, must be able to decline before the sound.
            if (!Sprite_FrameFits(c, HEAD_FRAME)) return -1;
            Sound_PlayHooked(c, SOUND_FIRE);
            wr32(c, HB.target_player, rd32(c, RAM_TARGET_PLAYER));
            spawn(c, r, arm, WEAPON_ARM_HOMING_SHOT, 9, HOMING_ARG);
        } else if (t % BURST_EVERY == 0) {
            spawn(c, r, arm, WEAPON_ARM_HOMING_SHOT, 9, HOMING_ARG);
        }
    }
    const uint16_t t = uint16_t(rd16(c, arm + OBJ_ANIM_TIMER) + 1);
    wr16(c, arm + OBJ_ANIM_TIMER, t);
    if (t == BURST_PHASE_FRAMES) {
        wr16(c, arm + OBJ_ANIM_LIST, uint16_t(~rd16(c, arm + OBJ_ANIM_LIST)));
        wr16(c, arm + OBJ_ANIM_TIMER, 0);
    }
    return 0;
}

int random_spread(native_ctx_t* c, native_regs_t* r, uint32_t arm, int16_t hx, int16_t hy) {
    at(c, arm, hx + GUN_DX, hy + BARREL_DY);
    if (Obj_Animate(c, arm, WEAPON_ARM_SPREAD_BARREL_LIST) < 0 || draw(c, r, arm) < 0) return -1;
    if (!HandBoss_RankFires(c, 1, 6)) return 0;
    const uint32_t s1 = rd32(c, RAM_RNG_SEED) * 7 + 5, s2 = s1 * 7 + 5;
    wr32(c, RAM_RNG_SEED, s2);
    const uint32_t arg = SPREAD_ARG + ((SPREAD_DY + ((s2 >> 16) & 7)) << 16) + ((SPREAD_ANGLE + ((s1 >> 24) & 0x1F)) << 8);
    spawn(c, r, arm, PROJ_STATE_SLOW, 9, arg);
    return 0;
}

int six_shot_fan(native_ctx_t* c, native_regs_t* r, uint32_t arm, int16_t hx, int16_t hy) {
    at(c, arm, hx + GUN_DX, hy + FAN_DY);
    if (Obj_AnimFrameStep(c, arm, WEAPON_ARM_FAN_BARREL_LIST) < 0) return -1;
    const auto count = [&] { return s16at(c, WEAPON_ARM_FAN_BARREL_LIST + uint32_t(int32_t(s16at(c, arm + OBJ_ANIM_LIST)))); };
    if (count() < 0) {
        wr16(c, arm + OBJ_ANIM_LIST, 0);
        if (Obj_AnimFrameStep(c, arm, WEAPON_ARM_FAN_BARREL_LIST) < 0) return -1;
    }
    if (count() == 0) {
        // The hold: the barrel keeps the frame of the step before it and fires.
        const uint32_t hold = WEAPON_ARM_FAN_BARREL_LIST + uint32_t(int32_t(s16at(c, arm + OBJ_ANIM_LIST)));
        wr32(c, arm + OBJ_FRAME, rd32(c, hold - 4));
        if (HandBoss_RankFires(c, 5, 7)) {
            for (uint32_t arg : FAN_ARGS) spawn(c, r, arm, PROJ_STATE_PAIRED, 5, arg);
            // The barrel's and the head's draws follow: either may decline, before the sound.
            if (!Sprite_FrameFits(c, rd32(c, arm + OBJ_FRAME)) || !Sprite_FrameFits(c, HEAD_FRAME)) return -1;
            Sound_PlayHooked(c, SOUND_VOLLEY);
        }
    }
    return draw(c, r, arm);
}

// ---- the extended chain ---------------------------------------------------------------------------

// Steps 1-6 of the extended and retracting states: the chain from its base,
// the head, the weapon or the barrel, and the head sprite.
int chain(native_ctx_t* c, native_regs_t* r, uint32_t arm) {
    frame_set_up(c, arm);
    wr8(c, arm + OBJ_FLIP, 0);
    add_word(c, arm + OBJ_X, flipped(c, arm) ? BASE_DX_FLIPPED : BASE_DX);
    add_word(c, arm + OBJ_Y, BASE_DY);
    const uint8_t o = rd8(c, arm + PHASE);
    for (uint32_t i = 0; i < SEGMENT_COUNT; i++) {
        const uint32_t k = (i & 1) ? o : 7u - o;
        wr32(c, arm + OBJ_FRAME, rd32(c, SEGMENT_FRAMES + 4 * k));
        wr16(c, arm + OBJ_SPEED, rd16(c, arm + length_at(i)));
        move(c, r, arm, rd8(c, arm + angle_at(i)));
        if (draw(c, r, arm) < 0) return -1;
    }
    add_word(c, arm + OBJ_X, -HEAD_BACK);
    add_word(c, arm + OBJ_Y, -HEAD_BACK);
    put16(c, arm + OBJ_SPEED, HEAD_SPEED);
    move(c, r, arm, HEAD_ANGLE);
    const int16_t hx = s16at(c, arm + OBJ_X), hy = s16at(c, arm + OBJ_Y);

    const int16_t reach = s16at(c, arm + REACH);
    const int32_t w = s16at(c, B12CB72_ARM_WEAPON);
    if (reach > FULL_REACH) {
        // A table entry that names none of the three weapons fires nothing.
        int fired = 0;
        switch (weapon_routine(c)) {
            case HOMING_BURST: fired = homing_burst(c, r, arm, hx, hy); break;
            case RANDOM_SPREAD: fired = random_spread(c, r, arm, hx, hy); break;
            case SIX_SHOT_FAN: fired = six_shot_fan(c, r, arm, hx, hy); break;
            default: break;
        }
        if (fired < 0) return -1;
    } else {
        const uint32_t barrels = WEAPON_ARM_BARREL_FRAMES + uint32_t(8 * w);
        wr32(c, arm + OBJ_FRAME, rd32(c, barrels));
        at(c, arm, int16_t(hx - (reach - BARREL_GAP)), hy + BARREL_DY);
        if (draw(c, r, arm) < 0) return -1;
        if (reach - BARREL_GAP > SECOND_BARREL) {
            wr32(c, arm + OBJ_FRAME, rd32(c, barrels + 4));
            add_word(c, arm + OBJ_X, BARREL_SECOND_DX);
            if (draw(c, r, arm) < 0) return -1;
        }
    }
    at(c, arm, hx, hy);
    wr32(c, arm + OBJ_FRAME, HEAD_FRAME);
    return draw(c, r, arm);
}

// The segment frames cycle by the phase; only its high byte's low 3 bits count.
void advance_phase(native_ctx_t* c, uint32_t arm, int16_t rate) {
    add_word(c, arm + PHASE, rate);
    wr8(c, arm + PHASE, rd8(c, arm + PHASE) & 7);
}

// Turns a segment by 1/32 of how far it is from `to`, unless it lies within the slack.
void swing(native_ctx_t* c, uint32_t at, uint16_t to) {
    const int16_t e = int16_t(rd16(c, at) - to);
    if (uint16_t(e + AIM_SLACK) > 2 * AIM_SLACK) wr16(c, at, uint16_t(rd16(c, at) - (e >> 5)));
}

}  // namespace

// ---- states ---------------------------------------------------------------------------------------

int B12CB72_ArmOpened(native_ctx_t* c, uint32_t arm) {
    for (uint32_t f : {uint32_t(OBJ_ANIM_LIST), uint32_t(OBJ_ANIM_TIMER), uint32_t(PHASE), uint32_t(RATE),
                       uint32_t(REACH)})
        wr16(c, arm + f, 0);
    for (uint32_t i = 0; i < SEGMENT_COUNT; i++) {
        wr16(c, arm + angle_at(i), rest_angle(c, arm, i));
        wr16(c, arm + length_at(i), rd16(c, WEAPON_ARM_REST_SEGMENTS + SEGMENT_SIZE * i + 2));
    }
    return end_step(c, arm);
}

namespace {

// Opening and closing: the arm hangs below its member while its list runs.
enum class Hang { stays, ended, failed };
Hang hang(native_ctx_t* c, native_regs_t* r, uint32_t arm, uint32_t list, uint32_t state) {
    frame_set_up(c, arm);
    add_word(c, arm + OBJ_X, HANG_DX);
    add_word(c, arm + OBJ_Y, HANG_DY);
    if (draw(c, r, arm) < 0) return Hang::failed;
    if (ending(c)) {
        free_arm(c, arm);
        return Hang::stays;
    }
    bool runs = false;
    if (list_runs(c, arm, list, &runs) < 0) return Hang::failed;
    if (!runs) return Hang::ended;
    signal_frame(c, arm);
    Obj_SetState(c, arm, state);
    return Hang::stays;
}

}  // namespace

int Fn_12EF86(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    switch (hang(c, r, arm, B12CB72_ARM_OPENING_LIST, B12CB72_STATE_ARM_OPENING)) {
        case Hang::failed: return -1;
        case Hang::stays: return 0;
        case Hang::ended: break;
    }
    return B12CB72_ArmOpened(c, arm);
}

int Fn_12F13C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    switch (hang(c, r, arm, CLOSING_LIST, CLOSING)) {
        case Hang::failed: return -1;
        case Hang::stays: return 0;
        case Hang::ended: break;
    }
    signal(c, arm, 0);
    Obj_SetState(c, arm, B12CB72_STATE_ARM_PARKED);
    return 0;
}

// Extended: grows to full reach, fires, and swings toward the target's height.
int Fn_12EFFE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    if (chain(c, r, arm) < 0) return -1;
    const int16_t hy = s16at(c, arm + OBJ_Y);
    if (s16at(c, arm + REACH) <= FULL_REACH) add_word(c, arm + REACH, REACH_STEP);
    const int16_t rate = s16at(c, arm + RATE);
    if (rate < RATE_MAX) put16(c, arm + RATE, rate + 1);
    advance_phase(c, arm, rate);

    const int16_t ty = s16at(c, rd32(c, HB.target_player) + PLAYER_Y);
    int16_t d = int16_t(AIM_SCALE * int16_t(ty - hy));
    if (d < -AIM_LIMIT) d = -AIM_LIMIT;
    if (d > AIM_LIMIT) d = AIM_LIMIT;
    const uint16_t g = uint16_t(d * 256);
    for (uint32_t i = 0; i < SEGMENT_COUNT - 1; i++) swing(c, arm + angle_at(i), g);
    swing(c, arm + angle_at(SEGMENT_COUNT - 1), uint16_t(MIRROR - g));
    return end_step(c, arm);
}

// Retracting: the chain eases back to rest while the reach runs down, then folds in.
int Fn_12F0A8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    if (chain(c, r, arm) < 0) return -1;
    const int16_t rate = s16at(c, arm + RATE);
    if (rate > 0) put16(c, arm + RATE, rate - RATE_FALL);
    advance_phase(c, arm, rate);
    for (uint32_t i = 0; i < SEGMENT_COUNT; i++) {
        const uint16_t a = rd16(c, arm + angle_at(i));
        wr16(c, arm + angle_at(i), uint16_t(a + (int16_t(rest_angle(c, arm, i) - a) >> 4)));
    }
    if (ending(c)) {
        free_arm(c, arm);
        return 0;
    }
    return pull_in(c, arm);
}

// ---- rows -------------------------------------------------------------------------------------

TQ_WRAP_FN(12EF86)
TQ_WRAP_FN(12EFFE)
TQ_WRAP_FN(12F0A8)
TQ_WRAP_FN(12F13C)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(12EF86), TQ_ROW_FN(12EFFE), TQ_ROW_FN(12F0A8), TQ_ROW_FN(12F13C),
};

}  // namespace

const tq_native_group_t tq_rows_fn_12EF86 = {"fn_12EF86", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
