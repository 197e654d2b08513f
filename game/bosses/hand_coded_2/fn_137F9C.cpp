// The segment chain of the boss 0x1373FC: a head hinged to the body swings
// back and forth and five segments follow it, each lagging behind the one
// before. In the last phase the release bits let them go tail first: a
// released segment spins up, aims once at the target player, flies off
// firing opposed pairs of shots and goes when it leaves the screen. A
// destroyed segment sets off the one behind it ten frames later.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_137F9C.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t DESTROYED = 0x1381E0;
constexpr uint32_t FLYING = 0x138334, GONE = 0x138382;
constexpr uint16_t DEBRIS_KIND = 2;
constexpr uint32_t SEGMENTS_BEHIND_HEAD = 5;

// Segment fields: +34 the chain index (after release, bit 0 of its high
// byte: aimed; its low byte +35: the flight direction), +58/+62 the head's
// swing direction and counter, +68/+72 the links back and forward, +80/+82
// the head's hinge offset from the anchor, +6 the spin rate in flight.
constexpr uint32_t INDEX = 34, AIMED = 34, FLIGHT_DIR = OBJ_AUX, SWING_UP = 58, SWING = 62, PREV = 68, NEXT = 72;
constexpr uint32_t HINGE_X = 80, HINGE_Y = 82, SPIN = OBJ_TIMER;
constexpr uint8_t AIMED_BIT = 0x01;
// The head's ROM record: {s16 dx, s16 dy, u16 start heading}.
constexpr uint32_t REC_DX = 0, REC_DY = 2, REC_HEADING = 4;

constexpr uint16_t POINTS = 5000;
constexpr uint16_t HEAD_HP = 100, SEGMENT_HP = 40, ATTACK = 1;
constexpr int16_t BOX = 9;
constexpr int16_t ATTACHED_SPEED = 48;
constexpr uint16_t DESTROYED_FRAMES = 10;

constexpr uint16_t SWING_STEP = 0x80;
constexpr int16_t SWING_LIMIT = 4095;
constexpr uint32_t FOLLOW_SHIFT = 3;  // a segment turns 1/8 of the way to the one before it

constexpr int16_t SPIN_STEP = 16, SPIN_FULL = 2048;
constexpr uint32_t SHOT_RANK_K = 5, SHOT_RANK_S = 6;
constexpr uint16_t HEADING_BYTE = 0xFF00, OPPOSITE = 0x8000;
// The head leaves the screen by a box of its own in its release frame.
constexpr uint16_t HEAD_OUT_X = 352, HEAD_OUT_Y = 264, HEAD_OUT_MARGIN = 32;
// s16 x min 0x0CC112, x max 0x0CC114, y min 0x0CC116, y max 0x0CC118.

// Frames and flips by heading: sixteen frames, four flips.
constexpr uint16_t HEADING_ROUND = 1024;
// Drawn at the pixel position less 16, when that lies on the screen.
constexpr int16_t DRAW_SHIFT = 16;
constexpr int16_t DRAW_MIN = -31, DRAW_MAX_X = 319, DRAW_MAX_Y = 231;

// Move by angle as the register form does it: D1 keeps the x step.
void move(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t angle) {
    native_regs_t m = *r;
    m.a[0] = obj;
    m.d[0] = angle & 0xFF;
    FnAuto_MoveByAngle(c, &m);
    r->d[1] = m.d[1];
}

void start_fields(native_ctx_t* c, uint32_t obj, uint16_t hp) {
    wr16(c, obj + OBJ_HP, hp);
    wr16(c, obj + OBJ_ATTACK, ATTACK);
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(-BOX));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(BOX));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(-BOX));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(BOX));
    wr16(c, obj + OBJ_SPEED, uint16_t(ATTACHED_SPEED));
}

uint32_t frame_for(native_ctx_t* c, uint16_t heading) {
    return rd32(c, SEG_CHAIN_ROM_FRAMES + 4 * ((uint32_t(heading + HEADING_ROUND) >> 11) & 15));
}

// The 68k subroutine 0x138390: frame and flip by heading, hit flash, then
// drawn and listed for collisions while on the screen (listed only while
// the boss can be hit). -1 when the draw declines.
int frame_draw_collide(native_ctx_t* c, native_regs_t* r, uint32_t seg) {
    const uint16_t heading = rd16(c, seg + OBJ_ANGLE);
    wr32(c, seg + OBJ_FRAME, frame_for(c, heading));
    wr8(c, seg + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + ((uint32_t(heading + HEADING_ROUND) >> 14) & 3)));
    Obj_11C32C(c, seg);
    add_word(c, seg + OBJ_X, int16_t(-DRAW_SHIFT));
    add_word(c, seg + OBJ_Y, int16_t(-DRAW_SHIFT));
    const int16_t x = s16at(c, seg + OBJ_X), y = s16at(c, seg + OBJ_Y);
    if (x >= DRAW_MIN && x <= DRAW_MAX_X && y >= DRAW_MIN && y <= DRAW_MAX_Y) {
        if (Obj_DrawSprite_Regs(c, r, seg) < 0) return -1;
        if (HandBoss_CanBeHit(c)) Coll_AddEnemyHazard_Regs(c, r, seg);
    }
    add_word(c, seg + OBJ_X, DRAW_SHIFT);
    add_word(c, seg + OBJ_Y, DRAW_SHIFT);
    return 0;
}

// Debris, the break sound and the end state: a segment shot down or
// ended with the boss parts.
void break_up(native_ctx_t* c, native_regs_t* r, uint32_t seg) {
    r->d[0] = Obj_Spawn(c, seg, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_KIND);
    Sound_PlayHooked(c, SOUND_BREAK);
    Obj_SetState(c, seg, GONE);
}

void unlink_behind(native_ctx_t* c, uint32_t seg) {
    const uint32_t prev = rd32(c, seg + PREV);
    if (prev) wr32(c, prev + NEXT, 0);
}

// One frame of flight. `head_release` marks the head's own release frame,
// which leaves by a box of its own and ends in the end state.
int fly(native_ctx_t* c, native_regs_t* r, uint32_t seg, bool head_release) {
    if (HandBoss_Shutdown(c)) {
        break_up(c, r, seg);
        return 0;
    }
    if (int32_t(rd32(c, seg + OBJ_HP)) <= 0) {
        add_long(c, Obj_0CBDDE(c, seg) + coll_rec::SCORE, rd16(c, seg + BOSS_OBJ_SCORE));
        break_up(c, r, seg);
        return 0;
    }
    if (Obj_InVortex(c, seg)) {
        wr8(c, seg + OBJ_COLOUR, rd8(c, seg + OBJ_BASE_COLOUR));
        add_long(c, rd32(c, RAM_SCORING_PLAYER) + coll_rec::SCORE, rd16(c, seg + BOSS_OBJ_SCORE));
        if (Obj_ExplodeTick(c, seg) < 0) return -1;
        if (rd32(c, seg + OBJ_HANDLER) == COLL_STATE_VORTEX) Obj_DrawSpriteResults(c, r, seg);
        return 0;
    }
    // Spin up; at full spin it speeds up and, the first time, aims.
    int16_t rate = int16_t(s16at(c, seg + SPIN) + SPIN_STEP);
    if (rate > SPIN_FULL) {
        rate = SPIN_FULL;
        add_word(c, seg + OBJ_SPEED, 1);
        if (!(rd8(c, seg + AIMED) & AIMED_BIT)) {
            wr8(c, seg + AIMED, rd8(c, seg + AIMED) | AIMED_BIT);
            wr8(c, seg + FLIGHT_DIR, uint8_t(Obj_0CC3C6(c, seg, rd32(c, RAM_TARGET_PLAYER))));
        }
    }
    wr16(c, seg + SPIN, uint16_t(rate));
    move(c, r, seg, rd8(c, seg + FLIGHT_DIR));
    add_word(c, seg + OBJ_ANGLE, rate);
    if (frame_draw_collide(c, r, seg) < 0) return -1;
    if (HandBoss_RankFires(c, SHOT_RANK_K, SHOT_RANK_S)) {
        const uint16_t h = rd16(c, seg + OBJ_ANGLE) & HEADING_BYTE;
        Obj_Spawn(c, seg, PROJ_STATE_SLOW, SHOT_GROUP_FIRST, GROUP_PAIR, h);
        r->d[0] = Obj_Spawn(c, seg, PROJ_STATE_SLOW, SHOT_GROUP_FIRST, GROUP_PAIR, uint16_t(h + OPPOSITE));
    }
    const int16_t x = s16at(c, seg + OBJ_X), y = s16at(c, seg + OBJ_Y);
    if (head_release) {
        const bool inside = uint16_t(x + HEAD_OUT_MARGIN) <= HEAD_OUT_X && uint16_t(y + HEAD_OUT_MARGIN) <= HEAD_OUT_Y;
        Obj_SetState(c, seg, inside ? FLYING : GONE);
        return 0;
    }
    const bool inside = x >= s16at(c, ROM_PLAY_AREA) && x <= s16at(c, ROM_PLAY_AREA + 2) &&
                        y >= s16at(c, ROM_PLAY_AREA + 4) && y <= s16at(c, ROM_PLAY_AREA + 6);
    if (inside) {
        Obj_SetState(c, seg, FLYING);
    } else {
        Obj_Free(c, seg);
    }
    return 0;
}

// Whether the release frame's draw would decline: it comes after the
// release sound, so it is decided first. The frame drawn is the vortex's
// current one or the one for the heading after the first spin step.
bool release_frame_fits(native_ctx_t* c, uint32_t seg) {
    if (HandBoss_Shutdown(c) || int32_t(rd32(c, seg + OBJ_HP)) <= 0) return true;
    if (Obj_InVortex(c, seg)) return Sprite_FrameFits(c, rd32(c, seg + OBJ_FRAME));
    return Sprite_FrameFits(c, frame_for(c, uint16_t(rd16(c, seg + OBJ_ANGLE) + SPIN_STEP)));
}

// Whether any of the bits 22 .. 22 + n - 1 of the command bit string is
// set, n being the chain index + 1 taken modulo 32 (0 as 32).
bool released(native_ctx_t* c, uint32_t seg) {
    uint32_t n = uint32_t(rd16(c, seg + INDEX) + 1) % 32;
    if (n == 0) n = 32;
    for (uint32_t b = B1373FC_RELEASE_BIT; b < B1373FC_RELEASE_BIT + n; b++)
        if (B1373FC_CmdBit(c, b)) return true;
    return false;
}

// A frame of a segment on the chain, the head's or one of the others'.
int attached(native_ctx_t* c, native_regs_t* r, bool head) {
    const uint32_t seg = r->a[0];
    const uint8_t dead = rd8(c, rd32(c, seg + OBJ_PARENT) + B1373FC_DEATH_FLAG);
    wr8(c, seg + B1373FC_DEATH_FLAG, dead);
    if (dead) {
        Obj_Free(c, seg);
        return 0;
    }
    if (int32_t(rd32(c, seg + OBJ_HP)) <= 0) {
        add_long(c, Obj_0CBDDE(c, seg) + coll_rec::SCORE, rd16(c, seg + BOSS_OBJ_SCORE));
        r->d[0] = Obj_Spawn(c, seg, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_KIND);
        Sound_PlayHooked(c, SOUND_BREAK);
        unlink_behind(c, seg);
        wr16(c, seg + OBJ_TIMER, DESTROYED_FRAMES);
        Obj_SetState(c, seg, DESTROYED);
        return 0;
    }
    if (released(c, seg)) {
        if (!release_frame_fits(c, seg)) return -1;
        Sound_PlayHooked(c, SOUND_RELEASE);
        wr16(c, seg + INDEX, 0);
        wr16(c, seg + SPIN, 0);
        wr16(c, seg + OBJ_SPEED, 0);
        unlink_behind(c, seg);
        return fly(c, r, seg, head);
    }
    if (head) {
        const uint16_t h = rd16(c, seg + OBJ_ANGLE);
        const int16_t swing = s16at(c, seg + SWING);
        if (rd8(c, seg + SWING_UP) == 0) {
            wr16(c, seg + OBJ_ANGLE, uint16_t(h - SWING_STEP));
            wr16(c, seg + SWING, uint16_t(swing - SWING_STEP));
            if (int16_t(swing - SWING_STEP) < -SWING_LIMIT) wr8(c, seg + SWING_UP, 0xFF);
        } else {
            wr16(c, seg + OBJ_ANGLE, uint16_t(h + SWING_STEP));
            wr16(c, seg + SWING, uint16_t(swing + SWING_STEP));
            if (int16_t(swing + SWING_STEP) > SWING_LIMIT) wr8(c, seg + SWING_UP, 0);
        }
        wr32(c, seg + OBJ_X, rd32(c, HB.anchor_x));
        wr32(c, seg + OBJ_Y, rd32(c, HB.anchor_y));
        add_word(c, seg + OBJ_X, s16at(c, seg + HINGE_X));
        add_word(c, seg + OBJ_Y, s16at(c, seg + HINGE_Y));
        move(c, r, seg, rd8(c, seg + OBJ_ANGLE));
    } else {
        const uint32_t prev = rd32(c, seg + PREV);
        const uint16_t h = rd16(c, seg + OBJ_ANGLE);
        wr16(c, seg + OBJ_ANGLE, uint16_t(h + (int16_t(rd16(c, prev + OBJ_ANGLE) - h) >> FOLLOW_SHIFT)));
        wr32(c, seg + OBJ_X, rd32(c, prev + OBJ_X));
        wr32(c, seg + OBJ_Y, rd32(c, prev + OBJ_Y));
        move(c, r, seg, rd8(c, prev + OBJ_ANGLE));
        move(c, r, seg, rd8(c, seg + OBJ_ANGLE));
    }
    if (frame_draw_collide(c, r, seg) < 0) return -1;
    Obj_SetState(c, seg, head ? SEG_CHAIN_HEAD : SEG_CHAIN_SEGMENT);
    return 0;
}

}  // namespace

// The five spawns are not tested: a full group gives 0xFFFFFFFF, which
// becomes the next segment's link, and what is written through it lands in
// the program ROM.
int Fn_137F9C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t head = r->a[0];
    Obj_ResetFields(c, head);
    wr8(c, head + OBJ_BASE_COLOUR, 0);
    wr16(c, head + BOSS_OBJ_SCORE, POINTS);
    const uint32_t rec = rd32(c, head + OBJ_PARAM);
    wr16(c, head + HINGE_X, rd16(c, rec + REC_DX));
    wr16(c, head + HINGE_Y, rd16(c, rec + REC_DY));
    wr16(c, head + OBJ_ANGLE, rd16(c, rec + REC_HEADING));
    wr32(c, head + PREV, 0);
    wr32(c, head + NEXT, 0);
    wr16(c, head + INDEX, 0);
    uint32_t prev = head;
    for (uint32_t i = 0; i < SEGMENTS_BEHIND_HEAD; i++) prev = Obj_Spawn(c, head, SEG_CHAIN_SEGMENT_START, EXPLOSION_GROUP_FIRST, GROUP_PAIR, prev);
    r->d[0] = prev;
    start_fields(c, head, HEAD_HP);
    Obj_SetState(c, head, SEG_CHAIN_HEAD);
    return 0;
}

int Fn_13801E(native_ctx_t* c, native_regs_t* r) { return attached(c, r, true); }

// Links itself behind the segment spawned before it.
int Fn_1380B4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0];
    Obj_ResetFields(c, seg);
    wr8(c, seg + OBJ_BASE_COLOUR, 0);
    wr16(c, seg + BOSS_OBJ_SCORE, POINTS);
    wr16(c, seg + OBJ_ANGLE, rd16(c, rd32(c, seg + OBJ_PARENT) + OBJ_ANGLE));
    const uint32_t prev = rd32(c, seg + OBJ_PARAM);
    wr32(c, seg + PREV, prev);
    wr32(c, prev + NEXT, seg);
    wr32(c, seg + NEXT, 0);
    wr16(c, seg + INDEX, uint16_t(rd16(c, prev + INDEX) + 1));
    start_fields(c, seg, SEGMENT_HP);
    Obj_SetState(c, seg, SEG_CHAIN_SEGMENT);
    return 0;
}

int Fn_13811A(native_ctx_t* c, native_regs_t* r) { return attached(c, r, false); }

// Ten frames after its destruction the segment destroys the one behind it,
// credited to the same player.
int Fn_1381E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0];
    const int16_t t = s16at(c, seg + OBJ_TIMER);
    wr16(c, seg + OBJ_TIMER, uint16_t(t - 1));
    if (t > 1) {
        Obj_SetState(c, seg, DESTROYED);
        return 0;
    }
    const uint32_t behind = rd32(c, seg + NEXT);
    if (behind) {
        wr32(c, behind + OBJ_HP, 0);
        wr8(c, behind + OBJ_HIT_BY, rd8(c, seg + OBJ_HIT_BY));
        wr32(c, behind + OBJ_HIT_PARTNER, rd32(c, seg + OBJ_HIT_PARTNER));
    }
    Obj_Free(c, seg);
    return 0;
}

int Fn_138334(native_ctx_t* c, native_regs_t* r) { return fly(c, r, r->a[0], false); }

int Fn_138382(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(137F9C)
TQ_WRAP_FN(13801E)
TQ_WRAP_FN(1380B4)
TQ_WRAP_FN(13811A)
TQ_WRAP_FN(1381E0)
TQ_WRAP_FN(138334)
TQ_WRAP_FN(138382)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(137F9C), TQ_ROW_FN(13801E), TQ_ROW_FN(1380B4), TQ_ROW_FN(13811A),
    TQ_ROW_FN(1381E0), TQ_ROW_FN(138334), TQ_ROW_FN(138382),
};

}  // namespace

const tq_native_group_t tq_rows_fn_137F9C = {"fn_137F9C", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
