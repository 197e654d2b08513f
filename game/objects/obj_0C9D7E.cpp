// Player missiles: starts 0x0C9D7E and 0x0C9DEC, tick 0x0C9F2E, blast 0x0CA28C,
// and the boss hit mark 0x11819A.
#include "game/objects/obj_0C9D7E.h"

#include <array>

#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/flow/obj_11800C.h"
#include "game/objects/obj_0CABAC.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"

namespace {

// Flies a player missile from launch to its end. A start state places it by the ship and its
// launch record and takes one from the ship's allowance; the tick then moves, draws and steers it
// until it is hit, meets terrain or leaves the play area. It ends as a blast that goes on hitting,
// as a spark, or by being freed, and each of these ways returns the allowance once. Ticks give -1
// when a draw, an animation or the target list declines, and the hit sound waits until that can no
// longer happen. Spark fields reuse the offsets of the curve and frame table.
enum : uint32_t {
    MSL_KIND = 34,                     // u8 at start; then the word holds the direction index
    MSL_TURN = 68,                     // s16 turn rate of the launch curve
    MSL_CURVE = 70,                    // u16 frames of the curve flown
    MSL_FRAMES = 72,                   // u32 frame table by direction
    MSL_HOMING = OBJ_BEHAVIOUR_TIMER,  // u8
    MSL_BLAST = 77,                    // u8 blast size
    MSL_GROUND = OBJ_ITEM,             // u8
    SPARK_X = 68,                      // the spark's centre, 16.16
    SPARK_Y = 72,
    SPARK_ANIM = 54,
    BLAST_TIMER = 6,
};
enum : uint32_t {
    SHIP_INPUT = 68,
    SHIP_MISSILE_LEVEL = 86,
    SHIP_ALLOWANCE = 92,
    SHIP_FLAGS = 101,
};
constexpr uint32_t ROM_LAUNCH = 0x0C9E86;        // {u16 heading, s16 turn} by direction AND 3
constexpr uint32_t ROM_HOMING_HEADINGS = 0x0CA204;
constexpr uint32_t ROM_FRAMES_PLAIN = 0x0CA910, ROM_FRAMES_BLAST = 0x0CA930, ROM_FRAMES_GROUND = 0x0CA950;
constexpr uint32_t ROM_EXHAUST_ANIM = 0x0CA116;
constexpr uint32_t ROM_BLAST_TABLE = 0x0CA2EC;   // {s8 near, s8 far, u8 zoom, spare} by size AND 7
constexpr uint32_t ROM_BLAST_ANIM = 0x0CA2CC;
constexpr uint32_t ROM_SPARK_DEFLECTED = 0x0CAB02, ROM_SPARK_PLAIN = 0x0CAAE8;
constexpr uint32_t TARGET_CAP = 150;

// Must run exactly once for each missile that was launched: at once for a spark or a missile
// leaving the play area, but only after the last blast tick for a blast, which therefore holds its
// place longer.
void give_back(native_ctx_t* c, uint32_t obj) {
    const uint32_t ship = rd32(c, obj + OBJ_PARENT);
    wr16(c, ship + SHIP_ALLOWANCE, uint16_t(rd16(c, ship + SHIP_ALLOWANCE) + 1));
}

// The hit mark without its sound; true when the sound is due. The tick plays
// it once nothing of its frame can decline any more.
bool add_hit_mark(native_ctx_t* c, uint32_t obj, uint16_t x, uint16_t y) {
    const uint16_t count = rd16(c, RAM_HIT_MARK_COUNT);
    // A full list refuses the mark, so the highest index written is HIT_MARK_MAX - 1.
    if (rd8(c, RAM_HAND_BOSS.damaged) == 0 || count > HIT_MARK_MAX - 1) return false;
    const int16_t dx = int16_t(x - rd16(c, RAM_HAND_BOSS.anchor_x));
    const int16_t dy = int16_t(y - rd16(c, RAM_HAND_BOSS.anchor_y));
    // One mark is allowed per 16-pixel cell, y in the high word and x in the low. Division rounds
    // toward zero, so dx = -20 gives -1 where a shift would give -2; with dy = 37 the cell is
    // 0x0002FFFF.
    const uint32_t cell = uint32_t(uint16_t(int16_t(dy / 16))) << 16 | uint16_t(int16_t(dx / 16));
    for (uint32_t i = 0; i < count; i++)
        if (rd32(c, RAM_HIT_MARKS + 4 * i) == cell) return false;
    wr32(c, RAM_HIT_MARKS + 4 * count, cell);
    // The follower gets the exact offset, not the cell. If it cannot be spawned the count stays as
    // it was, so the cell just written is not in the list and the next mark overwrites it.
    if (Obj_Spawn(c, obj, OBJ_STATE_FOLLOWER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, uint32_t(uint16_t(dx)) << 16 | uint16_t(dy)) == OBJ_NONE)
        return false;
    wr16(c, RAM_HIT_MARK_COUNT, uint16_t(count + 1));
    const uint32_t f = rd32(c, obj + OBJ_FRAME);
    // Two words of the missile's current frame, each times 8 and cut to a byte, fill the top
    // bytes. Words of 2 and 2 give 0x10100002. A failed fragment does not undo the mark.
    const uint32_t param = ((8u * rd16(c, f + 2)) & 0xFF) << 24 | ((8u * rd16(c, f)) & 0xFF) << 16 | 2;
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, param);
    return true;
}

int missile_start(native_ctx_t* c, uint32_t obj, bool ground) {
    const uint32_t ship = rd32(c, obj + OBJ_PARENT);
    const uint32_t p = rd32(c, obj + OBJ_PARAM);
    wr32(c, obj + OBJ_X, rd32(c, ship + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, ship + OBJ_Y));
    // The launch record holds a signed x and y offset from the ship, the direction byte and the
    // blast size.
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + s8at(c, p)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + s8at(c, p + 1)));

    const uint32_t d = rd8(c, p + 2) & 3;
    wr8(c, obj + MSL_BLAST, rd8(c, p + 3));
    uint16_t heading = rd16(c, ROM_LAUNCH + 4 * d);
    int16_t turn = s16at(c, ROM_LAUNCH + 4 * d + 2);

    // Steering at launch; left wins when both are held.
    const uint8_t input = rd8(c, rd32(c, ship + SHIP_INPUT));
    int16_t o = 0, r = 0;
    bool steer = false;
    // The input bits are 0 while held. Left shifts the heading by 12 of 256 steps and adds a
    // quarter to the turn rate; right shifts it by 16 the other way and adds an eighth.
    if (!(input & 0x04)) {
        o = 3072;
        r = int16_t(turn >> 2);
        steer = true;
    } else if (!(input & 0x08)) {
        o = -4096;
        r = int16_t(turn >> 3);
        steer = true;
    }
    if (steer) {
        turn = int16_t(turn + r);
        // The sign of the heading mirrors the shift, so upper and lower launches bend to the same
        // side. With left held, 0x4000 becomes 0x4C00 and 0xC000 becomes 0xB400, both nearer to
        // 0x8000.
        heading = s16(heading) >= 0 ? uint16_t(heading + o) : uint16_t(heading - o);
    }
    wr16(c, obj + OBJ_ANGLE, heading);
    wr16(c, obj + MSL_TURN, uint16_t(turn));
    wr16(c, obj + OBJ_SPEED, 8);
    wr8(c, obj + MSL_HOMING, 0);
    wr8(c, obj + MSL_GROUND, ground ? 0xFF : 0);

    const uint16_t allowance = rd16(c, ship + SHIP_ALLOWANCE);
    const uint16_t left = uint16_t(allowance - 1);
    wr16(c, ship + SHIP_ALLOWANCE, left);
    // With an allowance of 0 both forms refuse: the ground form sees left as 0xFFFF, the plain one
    // tests the old value. The old value is written back here, so a refused missile must not go
    // through give_back.
    const bool refused = ground ? (left & 0x8000) != 0 : s16(allowance) <= 0;
    if (refused || (rd8(c, ship + SHIP_FLAGS) & 1)) {
        wr16(c, ship + SHIP_ALLOWANCE, allowance);
        Obj_Free(c, obj);
        return 0;
    }

    wr8(c, obj + MSL_KIND, 4);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr16(c, obj + OBJ_BOX_LEFT, 2);
    wr16(c, obj + OBJ_BOX_RIGHT, 13);
    wr16(c, obj + OBJ_BOX_TOP, 2);
    wr16(c, obj + OBJ_BOX_BOTTOM, 13);
    wr32(c, obj + OBJ_HP, 0x10000);
    // Each missile level adds 1024, so 64 levels add 0x10000, as much as the hit points set above.
    wr32(c, obj + OBJ_ATTACK, 0x18000 + uint32_t(rd16(c, ship + SHIP_MISSILE_LEVEL)) * 1024);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    // The ground frames win even when the launch record has a blast size.
    const uint32_t frames = ground ? ROM_FRAMES_GROUND : rd8(c, obj + MSL_BLAST) ? ROM_FRAMES_BLAST : ROM_FRAMES_PLAIN;
    wr32(c, obj + MSL_FRAMES, frames);
    wr16(c, obj + MSL_CURVE, 0);
    Obj_SetState(c, obj, OBJ_STATE_MISSILE_TICK);
    return 0;
}

// The missile's end: a blast when its launch record has a size, else a spark.
void missile_end(native_ctx_t* c, uint32_t obj, bool deflect) {
    const uint8_t size = rd8(c, obj + MSL_BLAST);
    if (size) {
        // The size byte as a whole decides whether there is a blast, its low three bits which one:
        // size 8 still bursts, with table entry 0.
        const uint32_t n = size & 7;
        wr8(c, obj + MSL_KIND, 5);
        // The missile may arrive here with no hit points left, and Obj_CA28C_Tick ends a blast
        // that has none, so they are refilled far beyond what a hit is likely to take.
        wr32(c, obj + OBJ_HP, 10000u << 16);
        wr16(c, obj + OBJ_ZOOM, 0);
        wr32(c, obj + OBJ_ATTACK, n * 256 + 0x1400);
        const uint32_t t = ROM_BLAST_TABLE + 4 * n;
        // Both are signed, so the hit box can reach left of and above the object's position.
        const uint16_t near = uint16_t(s8at(c, t)), far = uint16_t(s8at(c, t + 1));
        wr16(c, obj + OBJ_BOX_LEFT, near);
        wr16(c, obj + OBJ_BOX_TOP, near);
        wr16(c, obj + OBJ_BOX_RIGHT, far);
        wr16(c, obj + OBJ_BOX_BOTTOM, far);
        const uint8_t z = rd8(c, t + 2);
        wr8(c, obj + OBJ_ZOOM + 1, z);
        wr8(c, obj + OBJ_ZOOM, z);
        // A zoom of 255 moves the blast by 7 pixels, 127 by 7 - 8 = -1.
        const uint16_t shift = uint16_t(7 - ((255 - z) >> 4));  // keeps the shrunken blast centred
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + shift));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + shift));
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        wr16(c, obj + BLAST_TIMER, 20);
        Obj_SetState(c, obj, OBJ_STATE_MISSILE_BLAST);
        return;
    }
    give_back(c, obj);
    // In flight the heading's whole steps are in the high byte. Here they move to the low byte,
    // because Obj_MoveByAngle is given an angle of 0 to 255.
    wr8(c, obj + OBJ_ANGLE + 1, rd8(c, obj + OBJ_ANGLE));
    wr8(c, obj + OBJ_ANGLE, 0);
    wr16(c, obj + OBJ_SPEED, 16);
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    // Overwrites the turn rate, the curve counter and, with SPARK_Y, the frame table, so the
    // object cannot go back to the missile tick after this. 0x80000 is 8 pixels.
    wr32(c, obj + SPARK_X, rd32(c, obj + OBJ_X) + 0x80000);
    wr32(c, obj + SPARK_Y, rd32(c, obj + OBJ_Y) + 0x80000);
    wr8(c, obj + OBJ_COLOUR, 0);
    if (deflect) {
        wr32(c, obj + SPARK_ANIM, ROM_SPARK_DEFLECTED);
        const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
        wr32(c, RAM_RNG_SEED, seed);
        // Adds 96 to 159 steps, a half turn give or take 32, so the spark goes roughly back the
        // way the missile came. The byte wraps: heading 200 plus 96 is 40.
        wr8(c, obj + OBJ_ANGLE + 1, uint8_t(rd8(c, obj + OBJ_ANGLE + 1) + ((seed >> 16) & 0x3F) + 96));
    } else {
        wr32(c, obj + SPARK_ANIM, ROM_SPARK_PLAIN);
    }
    wr16(c, obj + OBJ_SPEED, 0);
    wr8(c, obj + MSL_HOMING, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    Obj_SetState(c, obj, OBJ_STATE_SHOT_SPARK);
}

// The homing target: the first entry not preferred-only, else the last preferred one.
int pick_target(native_ctx_t* c, uint32_t* target) {
    const uint32_t end = rd32(c, COLL_TARGET_END);
    // More than 150 entries declines the tick. An end at or before the start is an empty list and
    // leaves the target 0.
    if (end > COLL_TARGET_LIST && end - COLL_TARGET_LIST > 4 * TARGET_CAP) return -1;
    *target = 0;
    for (uint32_t p = COLL_TARGET_LIST; p < end; p += 4) {
        const uint32_t t = rd32(c, p);
        const uint8_t f = rd8(c, t + OBJ_COLL_FLAGS);
        // Entries with 0x08 are never aimed at. With flags 0x04, 0x08, 0x04, 0x00 the fourth entry
        // is taken; without that last one, the third.
        if (f & 0x08) continue;
        *target = t;
        if (!(f & 0x04)) break;
    }
    return 0;
}

}  // namespace

// For callers that need no delay, the sound follows the mark at once. The missile tick calls
// add_hit_mark itself to hold the sound back.
void Boss_AddHitMark(native_ctx_t* c, uint32_t obj, uint16_t x, uint16_t y) {
    if (add_hit_mark(c, obj, x, y)) Sound_PlayHooked(c, SOUND_SMALL_BURST);
}

int Obj_C9D7E_Tick(native_ctx_t* c, uint32_t obj) { return missile_start(c, obj, false); }
int Obj_C9DEC_Tick(native_ctx_t* c, uint32_t obj) { return missile_start(c, obj, true); }

int Obj_C9F2E_Tick(native_ctx_t* c, uint32_t obj) {
    bool sound = false;
    const uint32_t partner = rd32(c, obj + OBJ_HIT_PARTNER);
    if (rd8(c, obj + OBJ_HIT_BY)) {
        const uint8_t group = rd8(c, partner + OBJ_GROUP);
        if (group == 3 || group == 4) {
            // The mark goes to the middle of the hit box: with the launch box of 2 to 13 that is
            // 15 >> 1, 7 pixels in. Clearing OBJ_HIT_BY afterwards keeps this hit from being
            // marked again next tick.
            const uint16_t x = uint16_t(rd16(c, obj + OBJ_X) +
                                        (int16_t(rd16(c, obj + OBJ_BOX_LEFT) + rd16(c, obj + OBJ_BOX_RIGHT)) >> 1));
            const uint16_t y = uint16_t(rd16(c, obj + OBJ_Y) +
                                        (int16_t(rd16(c, obj + OBJ_BOX_TOP) + rd16(c, obj + OBJ_BOX_BOTTOM)) >> 1));
            sound = add_hit_mark(c, obj, x, y);
            wr8(c, obj + OBJ_HIT_BY, 0);
        }
    }
    // The returns of -1 below bypass this, so a declined tick stays silent.
    const auto finish = [&](int result) {
        if (result == 0 && sound) Sound_PlayHooked(c, SOUND_SMALL_BURST);
        return result;
    };
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        missile_end(c, obj, (rd8(c, partner + OBJ_COLL_FLAGS) & 0x02) != 0);
        return finish(0);
    }

    const uint8_t a = rd8(c, obj + OBJ_ANGLE);
    // Rounds to the nearest of 16 directions and folds opposite ones together, since the flip by
    // quadrant tells them apart. Angle 64 gives 72 >> 4 = 4, and 192 gives 12, which also folds to
    // 4.
    const uint16_t dir = ((a + 8) >> 4) & 7;
    wr16(c, obj + MSL_KIND, dir);
    wr32(c, obj + OBJ_FRAME, rd32(c, rd32(c, obj + MSL_FRAMES) + 4 * dir));
    wr8(c, obj + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + a / 64));
    // Moves by the heading the last tick stored; the steering below takes effect from the next
    // tick.
    Obj_MoveByAngle(c, obj, a);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (Terrain_TestPoint(c, uint16_t(rd16(c, obj + OBJ_X) + 8), uint16_t(rd16(c, obj + OBJ_Y) + 8))) {
        missile_end(c, obj, true);
        return finish(0);
    }
    // Comes after the terrain test, so a missile that has just ended is not entered as a shot.
    Shot_AppendPlayerShot(c, obj);

    uint16_t heading = rd16(c, obj + OBJ_ANGLE);
    if (rd8(c, obj + MSL_HOMING)) {
        // The exhaust: drawn behind the missile, then the missile is put back.
        const uint32_t x = rd32(c, obj + OBJ_X), y = rd32(c, obj + OBJ_Y), motion = rd32(c, obj + OBJ_SPEED);
        if (Obj_Animate(c, obj, ROM_EXHAUST_ANIM) < 0) return -1;
        // The animation leaves a table of frames by direction in OBJ_FRAME, and this picks the
        // entry matching the missile. The field is not put back, as the next tick sets it before
        // drawing.
        wr32(c, obj + OBJ_FRAME, rd32(c, rd32(c, obj + OBJ_FRAME) + 4 * uint32_t(rd16(c, obj + MSL_KIND))));
        // A negative speed along the same heading steps backward, to behind the missile.
        wr16(c, obj + OBJ_SPEED, uint16_t(-56));
        Obj_MoveByAngle(c, obj, heading >> 8);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        wr32(c, obj + OBJ_SPEED, motion);
        wr32(c, obj + OBJ_Y, y);
        wr32(c, obj + OBJ_X, x);

        uint32_t target = 0;
        if (pick_target(c, &target) < 0) return -1;
        if (target) {
            // Cast to 16 bits, the difference is the shorter way round: from 0xF000 to 0x1000 it
            // is +0x2000. The turn is at most 512, two of 256 steps, per tick, and smaller
            // differences are halved so the heading settles instead of swinging.
            const int16_t turn = int16_t((Shot_AimAtTarget(c, obj, target) << 8) - heading);
            if (turn >= 512) heading = uint16_t(heading + 512);
            else if (turn < -511) heading = uint16_t(heading - 512);
            else heading = uint16_t(heading + (turn >> 1));
        }
    } else if (rd16(c, obj + MSL_CURVE) <= 35) {
        // The launch curve lasts 36 ticks, each turning by five quarters of the rate: a rate of
        // 100 gives 125 per tick and 4500 in all. After that the missile flies straight.
        wr16(c, obj + MSL_CURVE, uint16_t(rd16(c, obj + MSL_CURVE) + 1));
        const int16_t turn = s16at(c, obj + MSL_TURN);
        heading = uint16_t(heading + turn);
        heading = uint16_t(heading + (turn >> 2));
    }
    wr16(c, obj + OBJ_ANGLE, heading);

    uint16_t speed = rd16(c, obj + OBJ_SPEED);
    if (rd8(c, obj + MSL_GROUND)) {
        // Look twice the speed ahead for terrain or the bottom and top of the screen.
        const int32_t s = s16(uint16_t(speed * 2));
        const uint32_t ah = heading >> 8;
        const int16_t ly = s16((uint32_t(s16at(c, ROM_SINE + 2 * ah) * s) + rd32(c, obj + OBJ_Y)) >> 16);
        const int16_t lx = s16((uint32_t(s16at(c, ROM_COSINE + 2 * ah) * s) + rd32(c, obj + OBJ_X)) >> 16);
        // The unsigned compare checks both edges at once: ly from -7 to 223 passes, while -8 wraps
        // to 65535 and counts as outside.
        if (uint16_t(ly + 7) > 230 || Terrain_TestPoint(c, uint16_t(lx + 8), uint16_t(ly + 8))) {
            // The only place that turns homing on, so plain missiles never home. The new heading
            // has to be stored after the steering result above, which would otherwise replace it.
            wr8(c, obj + MSL_HOMING, 0xFF);
            wr8(c, obj + MSL_GROUND, 0);
            speed = uint16_t(speed >> 2);
            wr16(c, obj + OBJ_ANGLE, rd16(c, ROM_HOMING_HEADINGS + 2 * rd8(c, rd32(c, obj + OBJ_PARAM) + 2)));
        }
    }
    // Speed climbs by one per tick from 8 to 32. A ground missile that turns at 32 drops to 8 and
    // leaves this line at 9.
    if (s16(speed) <= 31) speed = uint16_t(speed + 1);
    wr16(c, obj + OBJ_SPEED, speed);

    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    if (x >= s16at(c, ROM_PLAY_X_MIN) && x <= s16at(c, ROM_PLAY_X_MAX) && y >= s16at(c, ROM_PLAY_Y_MIN) &&
        y <= s16at(c, ROM_PLAY_Y_MAX)) {
        Obj_SetState(c, obj, OBJ_STATE_MISSILE_TICK);
        return finish(0);
    }
    give_back(c, obj);
    Obj_Free(c, obj);
    return finish(0);
}

int Obj_CA28C_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) {
        if (Obj_Animate(c, obj, ROM_BLAST_ANIM) < 0) return -1;
        Shot_AppendPlayerShot(c, obj);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        const uint16_t t = rd16(c, obj + BLAST_TIMER);
        wr16(c, obj + BLAST_TIMER, uint16_t(t - 1));
        // True while the lowered timer is still above zero as a signed word. From 20 the blast is
        // drawn on twenty ticks, and the one that finds 1 frees it.
        if (t >= 2 && t <= 32768) {
            Obj_SetState(c, obj, OBJ_STATE_MISSILE_BLAST);
            return 0;
        }
    }
    give_back(c, obj);
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0C9D7E, Obj_C9D7E_Tick)
TQ_WRAP_OBJ(0C9DEC, Obj_C9DEC_Tick)
TQ_WRAP_OBJ(0C9F2E, Obj_C9F2E_Tick)
TQ_WRAP_OBJ(0CA28C, Obj_CA28C_Tick)

namespace {
// Only the object states have rows; Boss_AddHitMark is reached by a direct call.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0C9D7E),
    TQ_ROW_OBJ(0C9DEC),
    TQ_ROW_OBJ(0C9F2E),
    TQ_ROW_OBJ(0CA28C),
};
}  // namespace

const tq_native_group_t tq_rows_obj_0C9D7E = {"obj_0C9D7E", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
