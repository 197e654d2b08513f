// The movement script of the boss 0x1373FC: 37 states on the main object
// that move the anchor through an intro and six phases and raise the attack
// bits the parts read. Each state is a row of one table over a few building
// blocks run in a fixed order (gate, track, steer, ease, carry, its own
// extra, count) and what it does when its count ends; the phase word and a
// zone timer cleared at every phase change decide when a loop moves on.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr int16_t LATE_AFTER = 3000;
constexpr uint32_t PLAYER_Y = 24, PLAYER_X = 20;
constexpr int16_t TRACK_Y_BELOW = 16;  // the boss lines up 16 pixels above the player's y
constexpr uint16_t HEADING_RIGHT = 0x0000, HEADING_DOWN = 0x4000, HEADING_LEFT = 0x8000;

// Main object: +80/+82 the aim point, +84 the target speed, +86 the 8.8 speed.
constexpr uint32_t AIM_X = BOSS_STEER_TARGET_X, AIM_Y = BOSS_STEER_TARGET_Y;
constexpr uint32_t TARGET_SPEED = BOSS_STEER_TARGET_SPEED, SPEED_88 = BOSS_STEER_SPEED;

// The rank interval of the phase-2 beam: bits 8-23 of (384 - rank) x 300.
constexpr uint16_t BEAM_RANK_K = 300;
constexpr uint16_t RANK_TOP = 384;

// Phase-3 wing swing: the mounts follow the player's x by a speed that
// steps by 64 within -512..511, then fold back.
constexpr int16_t WING_REACH = 405, WING_ACCEL = 64, WING_SPEED_MAX = 512, WING_SPEED_MIN = -511;
constexpr int16_t WING_FOLD_SPEED = 1024;

constexpr int16_t RELEASE_SWEEP_FRAMES = 3071;  // 3072 frames from 3071 down to 0

// ---- the building blocks ----------------------------------------------------------------------

enum class Count : uint8_t {
    none,       // no count: `done` tests its own condition every frame
    over,       // ends when the value before was 1 or less
    at_zero,    // ends when the new value is exactly 0
    not_above,  // ends at 0 or below 0: `done` sees which
    below_zero, // ends when the new value is negative
};

struct state_t {
    uint32_t addr;
    int8_t gate;          // -1: none; else the phase word above it sends the script to `gate_to`
    uint32_t gate_to;
    int8_t track;         // 0: none; else the speed of the vertical tracking
    bool steer;
    uint8_t eases;
    bool carry;
    // Every frame after the carry, with the timer value before the count; a
    // state it returns is installed at once and the frame ends.
    uint32_t (*extra)(native_ctx_t* c, uint32_t obj, uint16_t t);
    Count count;
    // When the count ends, or every frame without a count; the next state or
    // 0 to stay. `after` is the timer's new value.
    uint32_t (*done)(native_ctx_t* c, uint32_t obj, int16_t after);
};

bool late(native_ctx_t* c) { return s16at(c, RAM_ZONE_TIMER) > LATE_AFTER; }
int16_t phase(native_ctx_t* c) { return s16at(c, B1373FC_PHASE); }
void set_phase(native_ctx_t* c, int16_t p) { wr16(c, B1373FC_PHASE, uint16_t(p)); }
void clear_zone_timer(native_ctx_t* c) { wr16(c, RAM_ZONE_TIMER, 0); }


void put_word(native_ctx_t* c, uint32_t at, int16_t v) { wr16(c, at, uint16_t(v)); }

void aim(native_ctx_t* c, uint32_t obj, int16_t x, int16_t y) {
    put_word(c, obj + AIM_X, x);
    put_word(c, obj + AIM_Y, y);
}
void target_speed(native_ctx_t* c, uint32_t obj, int8_t s) { wr8(c, obj + TARGET_SPEED, uint8_t(s)); }
void timer(native_ctx_t* c, uint32_t obj, int16_t t) { put_word(c, obj + OBJ_TIMER, t); }
void heading(native_ctx_t* c, uint32_t obj, uint16_t h) { wr16(c, obj + OBJ_ANGLE, h); }
void track_player(native_ctx_t* c) { wr32(c, HB.target_player, rd32(c, RAM_TARGET_PLAYER)); }

// What the script does on entering the first state of a phase through a gate.
void enter(native_ctx_t* c, uint32_t obj, uint32_t entry) {
    switch (entry) {
    case 0x137726:
        heading(c, obj, HEADING_LEFT);
        target_speed(c, obj, 4);
        break;
    case 0x137868:
        target_speed(c, obj, 4);
        aim(c, obj, 736, 128);
        timer(c, obj, 100);
        break;
    case 0x137B52:
        target_speed(c, obj, 2);
        aim(c, obj, 464, 120);
        timer(c, obj, 300);
        break;
    case 0x137C5C:
        target_speed(c, obj, 2);
        aim(c, obj, 312, 120);
        timer(c, obj, 300);
        break;
    }
}

// Up or down after the player, lined up 16 pixels above it.
void track(native_ctx_t* c, uint32_t obj, int8_t k) {
    const int16_t py = int16_t(rd16(c, rd32(c, HB.target_player) + PLAYER_Y) + TRACK_Y_BELOW);
    target_speed(c, obj, py < HandBoss_AnchorY(c) ? int8_t(-k) : k);
}

// The anchor moves with the object as its carrier; D1 keeps the x step.
void carry(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    native_regs_t move = *r;
    move.a[0] = obj;
    move.d[0] = rd8(c, obj + OBJ_ANGLE);
    FnAuto_MoveByAngle(c, &move);
    r->d[1] = move.d[1];
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
}

// The timer's new value, and whether the count ends by its kind.
bool count_ends(native_ctx_t* c, uint32_t obj, Count kind, int16_t* after) {
    const int16_t before = s16at(c, obj + OBJ_TIMER);
    *after = int16_t(before - 1);
    put_word(c, obj + OBJ_TIMER, *after);
    switch (kind) {
    case Count::over: return before <= 1;
    case Count::at_zero: return *after == 0;
    case Count::not_above: return *after <= 0;
    case Count::below_zero: return *after < 0;
    case Count::none: break;
    }
    return true;
}

// ---- what the states do -----------------------------------------------------------------------------

// Intro: right by 10 a frame to 1040, back by 1 to 850.
uint32_t intro_right(native_ctx_t* c, uint32_t, uint16_t) {
    add_word(c, HB.anchor_x, 10);
    return 0;
}
uint32_t intro_right_done(native_ctx_t* c, uint32_t, int16_t) { return HandBoss_AnchorX(c) >= 1040 ? 0x137558 : 0; }
uint32_t intro_back(native_ctx_t* c, uint32_t, uint16_t) {
    add_word(c, HB.anchor_x, -1);
    return 0;
}
uint32_t intro_back_done(native_ctx_t* c, uint32_t obj, int16_t) {
    if (HandBoss_AnchorX(c) > 850) return 0;
    wr8(c, HB.no_hit, 0);
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    wr16(c, obj + SPEED_88, 0);
    heading(c, obj, HEADING_LEFT);
    target_speed(c, obj, 4);
    return 0x137594;
}

// Phase 0.
uint32_t drift_done(native_ctx_t* c, uint32_t obj, int16_t) {
    if (HandBoss_AnchorX(c) > 820) return 0;
    target_speed(c, obj, 0);
    timer(c, obj, 10);
    return 0x1375C6;
}
uint32_t stop0_done(native_ctx_t* c, uint32_t obj, int16_t) {
    track_player(c);
    heading(c, obj, HEADING_DOWN);
    timer(c, obj, 300);
    return 0x1375FC;
}
// The three bursts in turn, by bits 6-7 of the timer.
uint32_t bursts(native_ctx_t* c, uint32_t, uint16_t t) {
    const uint32_t which = (t >> 6) & 3;
    if (which != 0) set_bits(c, HB.cmd0, uint8_t(0x80 >> which));
    return 0;
}
uint32_t track0_done(native_ctx_t* c, uint32_t obj, int16_t) {
    wr16(c, obj + SPEED_88, 2048);
    target_speed(c, obj, 0);
    heading(c, obj, HEADING_RIGHT);
    timer(c, obj, 80);
    return 0x137678;
}
uint32_t dash_done(native_ctx_t* c, uint32_t obj, int16_t) {
    wr16(c, obj + SPEED_88, 0);
    track_player(c);
    heading(c, obj, HEADING_DOWN);
    timer(c, obj, 480);
    set_bits(c, HB.cmd0, 0x80);
    return 0x1376B8;
}
uint32_t track0_fast_done(native_ctx_t* c, uint32_t obj, int16_t) {
    const bool moves_on = late(c);
    if (moves_on) {
        set_phase(c, 1);
        clear_zone_timer(c);
    }
    heading(c, obj, HEADING_LEFT);
    target_speed(c, obj, 4);
    return moves_on ? 0x137726 : 0x137594;
}

// Phase 1.
uint32_t run_in_done(native_ctx_t* c, uint32_t obj, int16_t) {
    if (HandBoss_AnchorX(c) > 800) return 0;
    target_speed(c, obj, 0);
    timer(c, obj, 10);
    return 0x137758;
}
uint32_t stop1_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd0, 0x08);
    track_player(c);
    heading(c, obj, HEADING_DOWN);
    timer(c, obj, 100);
    return 0x137794;
}
uint32_t track1_done(native_ctx_t* c, uint32_t obj, int16_t) {
    target_speed(c, obj, 0);
    timer(c, obj, 10);
    return 0x1377E8;
}
uint32_t halt1_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd0, 0x04);
    timer(c, obj, 60);
    return 0x13781A;
}
uint32_t bursts1_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd0, 0x70);
    uint32_t then = 0x137794;
    if (!late(c)) {
        track_player(c);
        heading(c, obj, HEADING_DOWN);
    } else {
        set_phase(c, 2);
        clear_zone_timer(c);
        target_speed(c, obj, 4);
        aim(c, obj, 736, 128);
        then = 0x137868;
    }
    timer(c, obj, 100);
    return then;
}

// Phase 2.
uint32_t steer2_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd0, 0x03);
    timer(c, obj, 1);
    return 0x13789C;
}
// The beam at a rank-timed interval, tested for 0 before the division.
uint32_t beam_done(native_ctx_t* c, uint32_t obj, int16_t) {
    if (phase(c) < 3) {
        const uint32_t left = uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD));
        const uint16_t n = uint16_t((left * BEAM_RANK_K) >> 8);
        if (n == 0 || rd16(c, RAM_GAME_FRAME) % n == 0) set_bits(c, HB.cmd1, 0x80);
    }
    if (!late(c)) {
        timer(c, obj, 1);
        return 0x13789C;
    }
    set_phase(c, 3);
    clear_zone_timer(c);
    timer(c, obj, 240);
    return 0x1378F6;
}

// Phase 3.
uint32_t still3_done(native_ctx_t* c, uint32_t obj, int16_t) {
    target_speed(c, obj, 2);
    aim(c, obj, 608, 120);
    timer(c, obj, 300);
    return 0x13791E;
}
uint32_t steer3_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd1, 0x20);
    timer(c, obj, 60);
    return 0x13794C;
}
uint32_t pause3_done(native_ctx_t* c, uint32_t obj, int16_t after) {
    set_bits(c, HB.cmd0, 0x08);
    if (after == 0) {
        clear_bits(c, HB.cmd0, 0x04);
        Sound_PlayHooked(c, SOUND_RELEASE);
        timer(c, obj, 60);
        return 0x137996;
    }
    timer(c, obj, 30);
    return 0x137968;
}
uint32_t pause3b_done(native_ctx_t* c, uint32_t obj, int16_t) {
    clear_bits(c, HB.cmd1, 0x20);
    Sound_PlayHooked(c, SOUND_RELEASE);
    timer(c, obj, 60);
    return 0x137996;
}
uint32_t wings_lower(native_ctx_t* c, uint32_t, uint16_t) {
    add_word(c, B1373FC_WING_LEFT_Y, -1);
    add_word(c, B1373FC_WING_RIGHT_Y, 1);
    return 0;
}
uint32_t wings_lowered_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd1, 0x08);
    track_player(c);
    timer(c, obj, 240);
    put_word(c, obj + OBJ_SPEED, 0);
    return 0x1379CC;
}
// The mounts reach for a point 405 pixels right of the player.
uint32_t wings_reach(native_ctx_t* c, uint32_t obj, uint16_t) {
    const int16_t d = int16_t(rd16(c, rd32(c, HB.target_player) + PLAYER_X) + WING_REACH - HandBoss_AnchorX(c) -
                              rd16(c, B1373FC_WING_LEFT_X));
    const int16_t v = s16at(c, obj + OBJ_SPEED);
    if (d > 0) {
        if (v < WING_SPEED_MAX) put_word(c, obj + OBJ_SPEED, int16_t(v + WING_ACCEL));
    } else if (v >= WING_SPEED_MIN) {
        put_word(c, obj + OBJ_SPEED, int16_t(v - WING_ACCEL));
    }
    const int8_t s = s8at(c, obj + OBJ_SPEED);
    add_word(c, B1373FC_WING_LEFT_X, s);
    add_word(c, B1373FC_WING_RIGHT_X, s);
    return 0;
}
uint32_t wings_reach_done(native_ctx_t* c, uint32_t obj, int16_t) {
    timer(c, obj, 30);
    return 0x137A38;
}
uint32_t wings_hold_done(native_ctx_t* c, uint32_t obj, int16_t) {
    put_word(c, obj + OBJ_SPEED, WING_FOLD_SPEED);
    return 0x137A4C;
}
uint32_t wings_fold(native_ctx_t* c, uint32_t obj, uint16_t) {
    const int8_t s = s8at(c, obj + OBJ_SPEED);
    add_word(c, obj + OBJ_SPEED, int16_t(-WING_ACCEL));
    add_word(c, B1373FC_WING_RIGHT_Y, s);
    add_word(c, B1373FC_WING_LEFT_Y, int16_t(-s));
    return 0;
}
uint32_t wings_fold_done(native_ctx_t* c, uint32_t obj, int16_t) {
    if (s16at(c, B1373FC_WING_LEFT_Y) < 0) return 0;
    put_word(c, B1373FC_WING_LEFT_Y, 0);
    put_word(c, B1373FC_WING_RIGHT_Y, 0);
    Sound_PlayHooked(c, SOUND_RELEASE);
    timer(c, obj, 60);
    return 0x137A92;
}
uint32_t wings_folded_done(native_ctx_t* c, uint32_t obj, int16_t) {
    timer(c, obj, 180);
    put_word(c, obj + OBJ_SPEED, 0);
    return 0x137AAA;  // interpreted: the rest of phase 3 is the game's own
}

// Phase 4.
uint32_t steer4_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd1, 0x04);
    timer(c, obj, 60);
    return 0x137B80;
}
uint32_t open4_done(native_ctx_t* c, uint32_t obj, int16_t after) {
    if (after == 0) {
        set_bits(c, HB.cmd0, 0x03);
        timer(c, obj, 300);
        return 0x137BB6;
    }
    set_bits(c, HB.cmd0, 0x01);
    timer(c, obj, 120);
    return 0x137B9C;
}
uint32_t open4b_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd0, 0x02);
    timer(c, obj, 300);
    return 0x137BB6;
}
uint32_t circle4_done(native_ctx_t* c, uint32_t obj, int16_t) {
    clear_bits(c, HB.cmd2, 0x40);
    set_bits(c, HB.cmd1, 0x01);
    timer(c, obj, 200);
    return 0x137BF2;
}
// Past phase 4 the loop gives way to phase 5, straight into its sweep or
// first to the core's point.
uint32_t to_phase5_sweep(native_ctx_t* c, uint32_t obj, uint16_t) {
    if (phase(c) <= 4) return 0;
    clear_zone_timer(c);
    target_speed(c, obj, 2);
    aim(c, obj, 312, 120);
    set_bits(c, HB.cmd2, 0x20);
    timer(c, obj, 159);
    return 0x137CA4;
}
uint32_t hatch4_done(native_ctx_t* c, uint32_t obj, int16_t) {
    clear_bits(c, HB.cmd1, 0x01);
    timer(c, obj, 120);
    return 0x137C16;
}
uint32_t enter_phase5(native_ctx_t* c, uint32_t obj) {
    clear_zone_timer(c);
    target_speed(c, obj, 2);
    aim(c, obj, 312, 120);
    timer(c, obj, 300);
    return 0x137C5C;
}
uint32_t to_phase5(native_ctx_t* c, uint32_t obj, uint16_t) { return phase(c) > 4 ? enter_phase5(c, obj) : 0; }
uint32_t loop4_done(native_ctx_t* c, uint32_t obj, int16_t) {
    if (late(c)) {
        set_phase(c, 5);
        return enter_phase5(c, obj);
    }
    set_bits(c, HB.cmd2, 0x40);
    timer(c, obj, 300);
    return 0x137BB6;
}

// Phase 5.
uint32_t steer5_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd2, 0x20);
    timer(c, obj, 200);
    return 0x137C8A;
}
uint32_t core5_done(native_ctx_t* c, uint32_t obj, int16_t) {
    target_speed(c, obj, 2);
    timer(c, obj, 159);
    return 0x137CA4;
}
// The phase word rises by one every 32 frames: the body parts' last stages.
uint32_t phase_steps(native_ctx_t* c, uint32_t, uint16_t t) {
    if ((t & 0x1F) == 0) set_phase(c, int16_t(phase(c) + 1));
    return 0;
}
uint32_t stages5_done(native_ctx_t* c, uint32_t obj, int16_t) {
    clear_zone_timer(c);
    set_bits(c, HB.cmd2, 0x04);
    target_speed(c, obj, 3);
    aim(c, obj, -64, 120);
    timer(c, obj, RELEASE_SWEEP_FRAMES);
    return 0x137CF6;
}
// One release bit per 512 frames, from 27 (the tail's) down to 22 (the head's).
uint32_t release_bit(native_ctx_t* c, uint32_t, uint16_t t) {
    B1373FC_SetCmdBit(c, (t >> 8) / 2 + B1373FC_RELEASE_BIT);
    return 0;
}
uint32_t sweep5_done(native_ctx_t* c, uint32_t obj, int16_t) {
    target_speed(c, obj, 3);
    aim(c, obj, -32, 160);
    set_bits(c, HB.cmd2, 0x10);
    return 0x137D3E;
}
uint32_t creep_left(native_ctx_t* c, uint32_t, uint16_t) {
    add_word(c, HB.anchor_x, -1);
    return 0;
}
uint32_t creep_left_done(native_ctx_t* c, uint32_t obj, int16_t) {
    if (HandBoss_AnchorX(c) >= -239) return 0;
    timer(c, obj, 180);
    return 0x137D5A;
}
uint32_t idle_done(native_ctx_t* c, uint32_t obj, int16_t) {
    wr8(c, HB.cmd0, uint8_t((rd8(c, HB.cmd0) | 0x04) & ~0x02u));
    timer(c, obj, 480);
    return 0x137D3E;
}
uint32_t idle_fire_done(native_ctx_t* c, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd2, 0x08);
    timer(c, obj, 480);
    return 0x137DA4;
}
uint32_t idle_fire_end_done(native_ctx_t* c, uint32_t, int16_t) {
    wr8(c, HB.cmd2, uint8_t((rd8(c, HB.cmd2) & ~0x08u) | 0x10));
    return 0x137D3E;
}

// ---- the table -------------------------------------------------------------------------------------

constexpr int8_t NO_GATE = -1;
constexpr bool STEER = true, CARRY = true;

constexpr state_t STATES[] = {
    // addr     gate     to        track steer  eases carry  extra            count               done
    {0x137542, NO_GATE, 0, 0, false, 0, false, intro_right, Count::none, intro_right_done},
    {0x137558, NO_GATE, 0, 0, false, 0, false, intro_back, Count::none, intro_back_done},
    {0x137594, 0, 0x137726, 0, false, 1, CARRY, nullptr, Count::none, drift_done},
    {0x1375C6, 0, 0x137726, 0, false, 1, CARRY, nullptr, Count::over, stop0_done},
    {0x1375FC, 0, 0x137726, 3, false, 1, CARRY, bursts, Count::over, track0_done},
    {0x137678, 0, 0x137726, 0, false, 1, CARRY, nullptr, Count::over, dash_done},
    {0x1376B8, 0, 0x137726, 5, false, 2, CARRY, nullptr, Count::over, track0_fast_done},
    {0x137726, 1, 0x137868, 0, false, 1, CARRY, nullptr, Count::none, run_in_done},
    {0x137758, 1, 0x137868, 0, false, 1, CARRY, nullptr, Count::over, stop1_done},
    {0x137794, 1, 0x137868, 4, false, 1, CARRY, nullptr, Count::over, track1_done},
    {0x1377E8, 1, 0x137868, 0, false, 1, CARRY, nullptr, Count::over, halt1_done},
    {0x13781A, NO_GATE, 0, 0, false, 0, false, nullptr, Count::over, bursts1_done},
    {0x137868, NO_GATE, 0, 0, STEER, 1, CARRY, nullptr, Count::over, steer2_done},
    {0x13789C, NO_GATE, 0, 0, STEER, 1, CARRY, nullptr, Count::over, beam_done},
    {0x1378F6, NO_GATE, 0, 0, false, 0, false, nullptr, Count::over, still3_done},
    {0x13791E, NO_GATE, 0, 0, STEER, 1, CARRY, nullptr, Count::over, steer3_done},
    {0x13794C, NO_GATE, 0, 0, false, 0, false, nullptr, Count::not_above, pause3_done},
    {0x137968, NO_GATE, 0, 0, false, 0, false, nullptr, Count::at_zero, pause3b_done},
    {0x137996, 3, 0x137B52, 0, false, 0, false, wings_lower, Count::over, wings_lowered_done},
    {0x1379CC, 3, 0x137B52, 0, false, 0, false, wings_reach, Count::over, wings_reach_done},
    {0x137A38, NO_GATE, 0, 0, false, 0, false, nullptr, Count::over, wings_hold_done},
    {0x137A4C, NO_GATE, 0, 0, false, 0, false, wings_fold, Count::none, wings_fold_done},
    {0x137A92, NO_GATE, 0, 0, false, 0, false, nullptr, Count::over, wings_folded_done},
    {0x137B52, NO_GATE, 0, 0, STEER, 1, CARRY, nullptr, Count::over, steer4_done},
    {0x137B80, NO_GATE, 0, 0, false, 0, false, nullptr, Count::not_above, open4_done},
    {0x137B9C, NO_GATE, 0, 0, false, 0, false, nullptr, Count::at_zero, open4b_done},
    {0x137BB6, 4, 0x137C5C, 0, STEER, 1, CARRY, nullptr, Count::over, circle4_done},
    {0x137BF2, NO_GATE, 0, 0, false, 0, false, to_phase5_sweep, Count::over, hatch4_done},
    {0x137C16, NO_GATE, 0, 0, false, 0, false, to_phase5, Count::over, loop4_done},
    {0x137C5C, NO_GATE, 0, 0, STEER, 1, CARRY, nullptr, Count::over, steer5_done},
    {0x137C8A, NO_GATE, 0, 0, false, 0, false, nullptr, Count::over, core5_done},
    {0x137CA4, NO_GATE, 0, 0, STEER, 1, CARRY, phase_steps, Count::below_zero, stages5_done},
    {0x137CF6, NO_GATE, 0, 0, STEER, 1, CARRY, release_bit, Count::below_zero, sweep5_done},
    {0x137D3E, NO_GATE, 0, 0, false, 0, false, creep_left, Count::none, creep_left_done},
    {0x137D5A, NO_GATE, 0, 0, false, 0, false, nullptr, Count::over, idle_done},
    {0x137D76, NO_GATE, 0, 0, STEER, 1, CARRY, nullptr, Count::over, idle_fire_done},
    {0x137DA4, NO_GATE, 0, 0, STEER, 1, CARRY, nullptr, Count::over, idle_fire_end_done},
};

constexpr const state_t* state_of(uint32_t addr) {
    for (const state_t& s : STATES)
        if (s.addr == addr) return &s;
    return nullptr;
}

// One frame of a state: its blocks in order, then the state it goes to
// installed (its own address while its condition does not hold).
int run(native_ctx_t* c, native_regs_t* r, uint32_t addr) {
    const state_t& s = *state_of(addr);
    const uint32_t obj = r->a[0];
    uint32_t then = 0;
    if (s.gate != NO_GATE && phase(c) > s.gate) {
        clear_zone_timer(c);
        enter(c, obj, s.gate_to);
        then = s.gate_to;
    } else {
        if (s.track) track(c, obj, s.track);
        if (s.steer) ObjHelper_11B288(c, obj);
        for (uint8_t i = 0; i < s.eases; i++) ObjHelper_11B2CA(c, obj);
        if (s.carry) carry(c, r, obj);
        const uint16_t t = rd16(c, obj + OBJ_TIMER);
        if (s.extra) then = s.extra(c, obj, t);
        if (!then) {
            int16_t after = int16_t(t);
            if (s.count == Count::none || count_ends(c, obj, s.count, &after)) then = s.done(c, obj, after);
        }
    }
    Obj_SetState(c, obj, then ? then : addr);
    return 0;
}

}  // namespace

#define SCRIPT_STATE(hex) \
    int Fn_##hex(native_ctx_t* c, native_regs_t* r) { return run(c, r, 0x##hex); }

SCRIPT_STATE(137542)
SCRIPT_STATE(137558)
SCRIPT_STATE(137594)
SCRIPT_STATE(1375C6)
SCRIPT_STATE(1375FC)
SCRIPT_STATE(137678)
SCRIPT_STATE(1376B8)
SCRIPT_STATE(137726)
SCRIPT_STATE(137758)
SCRIPT_STATE(137794)
SCRIPT_STATE(1377E8)
SCRIPT_STATE(13781A)
SCRIPT_STATE(137868)
SCRIPT_STATE(13789C)
SCRIPT_STATE(1378F6)
SCRIPT_STATE(13791E)
SCRIPT_STATE(13794C)
SCRIPT_STATE(137968)
SCRIPT_STATE(137996)
SCRIPT_STATE(1379CC)
SCRIPT_STATE(137A38)
SCRIPT_STATE(137A4C)
SCRIPT_STATE(137A92)
SCRIPT_STATE(137B52)
SCRIPT_STATE(137B80)
SCRIPT_STATE(137B9C)
SCRIPT_STATE(137BB6)
SCRIPT_STATE(137BF2)
SCRIPT_STATE(137C16)
SCRIPT_STATE(137C5C)
SCRIPT_STATE(137C8A)
SCRIPT_STATE(137CA4)
SCRIPT_STATE(137CF6)
SCRIPT_STATE(137D3E)
SCRIPT_STATE(137D5A)
SCRIPT_STATE(137D76)
SCRIPT_STATE(137DA4)

#undef SCRIPT_STATE

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(137542)
TQ_WRAP_FN(137558)
TQ_WRAP_FN(137594)
TQ_WRAP_FN(1375C6)
TQ_WRAP_FN(1375FC)
TQ_WRAP_FN(137678)
TQ_WRAP_FN(1376B8)
TQ_WRAP_FN(137726)
TQ_WRAP_FN(137758)
TQ_WRAP_FN(137794)
TQ_WRAP_FN(1377E8)
TQ_WRAP_FN(13781A)
TQ_WRAP_FN(137868)
TQ_WRAP_FN(13789C)
TQ_WRAP_FN(1378F6)
TQ_WRAP_FN(13791E)
TQ_WRAP_FN(13794C)
TQ_WRAP_FN(137968)
TQ_WRAP_FN(137996)
TQ_WRAP_FN(1379CC)
TQ_WRAP_FN(137A38)
TQ_WRAP_FN(137A4C)
TQ_WRAP_FN(137A92)
TQ_WRAP_FN(137B52)
TQ_WRAP_FN(137B80)
TQ_WRAP_FN(137B9C)
TQ_WRAP_FN(137BB6)
TQ_WRAP_FN(137BF2)
TQ_WRAP_FN(137C16)
TQ_WRAP_FN(137C5C)
TQ_WRAP_FN(137C8A)
TQ_WRAP_FN(137CA4)
TQ_WRAP_FN(137CF6)
TQ_WRAP_FN(137D3E)
TQ_WRAP_FN(137D5A)
TQ_WRAP_FN(137D76)
TQ_WRAP_FN(137DA4)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(137542), TQ_ROW_FN(137558), TQ_ROW_FN(137594), TQ_ROW_FN(1375C6), TQ_ROW_FN(1375FC), TQ_ROW_FN(137678),
    TQ_ROW_FN(1376B8), TQ_ROW_FN(137726), TQ_ROW_FN(137758), TQ_ROW_FN(137794), TQ_ROW_FN(1377E8), TQ_ROW_FN(13781A),
    TQ_ROW_FN(137868), TQ_ROW_FN(13789C), TQ_ROW_FN(1378F6), TQ_ROW_FN(13791E), TQ_ROW_FN(13794C), TQ_ROW_FN(137968),
    TQ_ROW_FN(137996), TQ_ROW_FN(1379CC), TQ_ROW_FN(137A38), TQ_ROW_FN(137A4C), TQ_ROW_FN(137A92), TQ_ROW_FN(137B52),
    TQ_ROW_FN(137B80), TQ_ROW_FN(137B9C), TQ_ROW_FN(137BB6), TQ_ROW_FN(137BF2), TQ_ROW_FN(137C16), TQ_ROW_FN(137C5C),
    TQ_ROW_FN(137C8A), TQ_ROW_FN(137CA4), TQ_ROW_FN(137CF6), TQ_ROW_FN(137D3E), TQ_ROW_FN(137D5A), TQ_ROW_FN(137D76),
    TQ_ROW_FN(137DA4),
};

}  // namespace

const tq_native_group_t tq_rows_fn_137542 = {"fn_137542", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
