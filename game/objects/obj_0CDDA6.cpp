// Homing segment chains: the emitter and the segment states.
#include <array>

#include "game/objects/obj_0CDDA6.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a chain of projectile segments whose head steers toward a target while each follower
// replays the path of the one ahead. An emitter placed at its parent spawns one segment a tick and
// hands it the previous one, which links them. The tail's tick then walks up to the head, moving,
// recording and drawing each segment. Place and end flags travel down the chain in packed ring
// entries, so an ending spreads by the same route as the motion.
constexpr uint32_t OBJ_COLL_WORD = OBJ_COLL_FLAGS;  // word: the flags and OBJ_HIT_BY
constexpr uint32_t EMIT_OFFSET_X = 80, EMIT_OFFSET_Y = 82;
constexpr uint32_t EMIT_ANIM = 0x0CE118;
constexpr uint32_t SEG_FRAMES = 0x0CE0D8;  // 16 frames by direction
constexpr uint32_t HEAD_BOUNDS = 0x0CE1AA;
constexpr int16_t DEATH_BURST = 1;
constexpr uint8_t END_BY_LEVEL = 0x01, END_ENDING = 0x02;

struct entry_t {
    int16_t x, y;
    uint8_t dir;
    uint16_t attack_bit;
    uint8_t flags;
    uint32_t turn;
};

// Reverses Seg_Pack. The signed shifts restore negative values, so x survives from -512 to 511 and
// y from -256 to 255; an x of 600 would come back as -424.
entry_t unpack(uint32_t m) {
    return {int16_t(int32_t(m) >> 22), int16_t(int32_t(m << 10) >> 23), uint8_t(m >> 5), uint16_t((m >> 4) & 1),
            uint8_t((m >> 2) & 3), m & 3};
}

void ring_write(native_ctx_t* c, uint32_t seg, uint32_t m) {
    const uint16_t k = rd16(c, seg + SEG_CURSOR);
    wr32(c, seg + SEG_RING + 4 * (k & 3), m);
    wr16(c, seg + SEG_CURSOR, uint16_t((k + 1) & 3));
}

// The entry the predecessor wrote two updates before its latest.
uint32_t ring_behind(native_ctx_t* c, uint32_t pred) {
    // In the tail's walk the predecessor has not yet written this tick's entry. With a cursor of 2
    // its newest entry is in slot 1 and slot 0 is read, which is two behind once slot 2 is filled.
    return rd32(c, pred + SEG_RING + 4 * ((rd16(c, pred + SEG_CURSOR) - 2) & 3));
}

uint32_t pack_own(native_ctx_t* c, uint32_t seg, uint32_t turn) {
    return Seg_Pack(s16at(c, seg + OBJ_X), s16at(c, seg + OBJ_Y), rd8(c, seg + OBJ_ANGLE + 1),
                    rd16(c, seg + OBJ_ATTACK), rd8(c, seg + SEG_END_FLAGS), turn);
}

// Takes the predecessor's old place; returns its turn bits.
uint32_t follow(native_ctx_t* c, uint32_t seg, uint32_t pred) {
    const entry_t e = unpack(ring_behind(c, pred));
    wr16(c, seg + OBJ_X, uint16_t(e.x));
    wr16(c, seg + OBJ_Y, uint16_t(e.y));
    wr16(c, seg + OBJ_ANGLE, e.dir);
    wr16(c, seg + OBJ_ATTACK, e.attack_bit);
    // Merged rather than copied, so an end flag already set here outlasts an entry without one.
    wr8(c, seg + SEG_END_FLAGS, uint8_t(rd8(c, seg + SEG_END_FLAGS) | e.flags));
    return e.turn;
}

int16_t box_sum(native_ctx_t* c, uint32_t obj, uint32_t lo, uint32_t hi) {
    return int16_t(rd16(c, obj + lo) + rd16(c, obj + hi));
}

// The head moves on and turns by at most 2 toward its target's box centre (away under the vortex).
uint32_t steer(native_ctx_t* c, uint32_t q) {
    Obj_MoveByAngle(c, q, rd16(c, q + OBJ_ANGLE));
    const uint32_t t = rd32(c, q + 12);
    // Half the difference of the box sums is the offset between the box centres: an own box of -4
    // to 3 and a target box of 0 to 31 add (31 + 1) >> 1 = 16 pixels.
    const int16_t dx = int16_t(rd16(c, t + OBJ_X) +
                               (int16_t(box_sum(c, t, OBJ_BOX_LEFT, OBJ_BOX_RIGHT) - box_sum(c, q, OBJ_BOX_LEFT, OBJ_BOX_RIGHT)) >> 1) -
                               rd16(c, q + OBJ_X));
    const int16_t dy = int16_t(rd16(c, t + OBJ_Y) +
                               (int16_t(box_sum(c, t, OBJ_BOX_TOP, OBJ_BOX_BOTTOM) - box_sum(c, q, OBJ_BOX_TOP, OBJ_BOX_BOTTOM)) >> 1) -
                               rd16(c, q + OBJ_Y));
    uint8_t a = uint8_t(Polar_Angle256(c, dx, dy));
    if (Bomb_VortexOpen(c)) a = uint8_t(a - 128);
    // The signed byte difference picks the shorter way round the 256-step circle: from angle 250
    // to bearing 5 it is 11, not -245, so the head turns by 2 to 252.
    const int8_t d = int8_t(a - rd8(c, q + OBJ_ANGLE + 1));
    const int8_t s = d < -2 ? -2 : d > 2 ? 2 : d;
    wr8(c, q + OBJ_ANGLE + 1, uint8_t(rd8(c, q + OBJ_ANGLE + 1) + s));
    const int16_t speed = s16at(c, q + OBJ_SPEED);
    // Within 31 steps of the bearing the head gains 2 a tick, from the starting 21 up to 25. Until
    // it has faced the bearing once it slows by 2 a tick down to 4; after that a wide miss no
    // longer slows it.
    if (d >= -31 && d <= 31) {
        wr8(c, q + SEG_FACED, 0xFF);
        if (speed <= 23) wr16(c, q + OBJ_SPEED, uint16_t(speed + 2));
    } else if (rd8(c, q + SEG_FACED) == 0) {
        const int16_t slower = int16_t(speed - 2);
        wr16(c, q + OBJ_SPEED, uint16_t(slower <= 4 ? 4 : slower));
    }
    return uint32_t(s) & 3;
}

int draw_segment(native_ctx_t* c, uint32_t q) {
    const uint16_t x = rd16(c, q + OBJ_X), y = rd16(c, q + OBJ_Y);
    wr16(c, q + OBJ_X, uint16_t(x - 8));
    wr16(c, q + OBJ_Y, uint16_t(y - 8));
    // Adding 3 roughly centres each 8-step frame, so angles 253 to 4 share frame 0. The sixteen
    // frames cover half the circle and the top two bits choose the flip: angle 70 becomes 73,
    // frame 9, quadrant 1.
    const uint32_t w = (rd16(c, q + OBJ_ANGLE) + 3) & 0xFF;
    wr32(c, q + OBJ_FRAME, rd32(c, SEG_FRAMES + 4 * ((w >> 3) & 15)));
    wr8(c, q + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + (w >> 6)));
    if (Obj_DrawSprite(c, q) < 0) return -1;
    wr16(c, q + OBJ_X, x);
    wr16(c, q + OBJ_Y, y);
    return 0;
}

void start_ending(native_ctx_t* c, uint32_t seg) {
    wr8(c, seg + SEG_END_FLAGS, uint8_t(rd8(c, seg + SEG_END_FLAGS) | END_ENDING));
    // The delay gives the successor time to read the end flags from the ring before the link to it
    // is cut.
    wr16(c, seg + OBJ_TIMER, 4);
    Obj_SetState(c, seg, SEG_STATE_ENDING);
}

bool outside_head_bounds(native_ctx_t* c, uint32_t seg) {
    const int16_t x = s16at(c, seg + OBJ_X), y = s16at(c, seg + OBJ_Y);
    return x < s16at(c, HEAD_BOUNDS) || x > s16at(c, HEAD_BOUNDS + 2) || y < s16at(c, HEAD_BOUNDS + 4) ||
           y > s16at(c, HEAD_BOUNDS + 6);
}

int start_emitter(native_ctx_t* c, uint32_t obj, uint16_t segments) {
    wr16(c, obj + OBJ_TIMER, segments);
    Sound_PlayHooked(c, SOUND_LAUNCH);
    // The bias shifts the emitter 16 pixels up and left, and the segment start adds 16 back for
    // the head. A parameter offset of 5 puts the emitter at -11 and the head at 5 from the parent.
    Launch_PlaceAtParent(c, obj, 16);
    wr16(c, obj + SEG_CURSOR, 0);
    wr16(c, obj + 62, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr8(c, obj + OBJ_COLOUR, 42);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + EMIT_RELEASED, 0);
    wr32(c, obj + EMIT_LAST, 0);
    Obj_SetState(c, obj, EMIT_STATE_TICK);
    return 0;
}

}  // namespace

uint32_t Seg_Pack(int16_t x, int16_t y, uint8_t dir, uint32_t attack_bit, uint32_t flags, uint32_t turn) {
    // The masks keep a negative position out of the neighbouring fields. With x 1, y 2, direction
    // 3, the attack bit set and the rest 0, the entry is 0x404070.
    return (uint32_t(uint16_t(x)) & 0x3FF) << 22 | (uint32_t(uint16_t(y)) & 0x1FF) << 13 | uint32_t(dir) << 5 |
           (attack_bit & 1) << 4 | (flags & 3) << 2 | (turn & 3);
}

void Launch_PlaceAtParent(native_ctx_t* c, uint32_t obj, int16_t bias) {
    wr16(c, obj + EMIT_OFFSET_X, uint16_t(-bias + s8at(c, obj + OBJ_PARAM)));
    wr16(c, obj + EMIT_OFFSET_Y, uint16_t(-bias + s8at(c, obj + OBJ_PARAM + 1)));
    wr16(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_PARAM + 2));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    wr16(c, obj + OBJ_COLL_WORD, 0);
    wr32(c, obj + OBJ_ATTACK, 0x10000);
    add_word(c, obj + OBJ_X, s16at(c, obj + EMIT_OFFSET_X));
    add_word(c, obj + OBJ_Y, s16at(c, obj + EMIT_OFFSET_Y));
}

int Obj_CDDA6_Tick(native_ctx_t* c, uint32_t obj) { return start_emitter(c, obj, 4); }
int Obj_CDDB0_Tick(native_ctx_t* c, uint32_t obj) { return start_emitter(c, obj, 8); }

int Obj_CDDF8_Tick(native_ctx_t* c, uint32_t obj) {
    // The list and the frame are the game's; these declines are their caps.
    if (Obj_Animate(c, obj, EMIT_ANIM) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (!Timer_WentNegative(c, obj + OBJ_TIMER)) {
        const uint32_t r = Obj_Spawn(c, obj, SEG_STATE_START, ENEMY_GROUP_FIRST, GROUP_PAIR, rd32(c, obj + EMIT_LAST));
        wr32(c, obj + EMIT_LAST, r);
        // A failed spawn clears the count, so the next tick finds it negative and the chain stays
        // at the length it reached.
        if (int32_t(r) <= 0) wr16(c, obj + OBJ_TIMER, 0);
    }
    if (s16at(c, obj + OBJ_TIMER) < -7)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, EMIT_STATE_TICK);
    return 0;
}

int Obj_CDE50_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t pred = rd32(c, obj + OBJ_PARAM);
    if (pred) wr32(c, pred + SEG_SUCC, obj);
    wr32(c, obj + SEG_PRED, pred);
    wr32(c, obj + SEG_SUCC, 0);
    const uint32_t emitter = rd32(c, obj + OBJ_PARENT);
    const uint16_t i = rd16(c, emitter + EMIT_RELEASED);
    wr16(c, emitter + EMIT_RELEASED, uint16_t(i + 1));
    wr16(c, obj + EMIT_RELEASED, i);

    uint32_t turn = 0;
    if (i != 0) {
        turn = follow(c, obj, pred);
    } else {
        wr16(c, obj + OBJ_ANGLE, rd16(c, emitter + OBJ_ANGLE));
        wr32(c, obj + OBJ_X, rd32(c, emitter + OBJ_X) + (16u << 16));
        wr32(c, obj + OBJ_Y, rd32(c, emitter + OBJ_Y) + (16u << 16));
    }
    const uint32_t m = pack_own(c, obj, turn);
    // Fills the whole ring with the starting place, because a follower may read a slot before four
    // real updates have been written.
    for (int k = 0; k < 4; k++) ring_write(c, obj, m);

    wr32(c, obj + OBJ_ATTACK, 0x10000);
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(-4));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(-4));
    wr16(c, obj + OBJ_BOX_RIGHT, 3);
    wr16(c, obj + OBJ_BOX_BOTTOM, 3);
    wr16(c, obj + OBJ_SPEED, 21);
    wr8(c, obj + SEG_FACED, 0);
    wr8(c, obj + SEG_END_FLAGS, 0);
    // The colour rises by 2 with the index and wraps into a byte: 176 for the head, 182 for the
    // fourth segment, 190 for the eighth.
    wr8(c, obj + OBJ_COLOUR, uint8_t(2 * i - 80));
    wr32(c, obj + OBJ_PARAM, rd32(c, RAM_TARGET_PLAYER));
    return Obj_CDEF4_Tick(c, obj);
}

// The segment tick body at 0x0CDEF4: a label inside the start, not a state of its own.
int Obj_CDEF4_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_BOSS_DEFEATED) {
        wr8(c, obj + SEG_END_FLAGS, uint8_t(rd8(c, obj + SEG_END_FLAGS) | END_BY_LEVEL));
        start_ending(c, obj);
        return 0;
    }
    if (rd32(c, obj + SEG_SUCC) == 0) {
        // The links are RAM; a chain that does not reach a head in time is not ours to walk.
        uint32_t n = 0;
        // Counted first, so an overlong chain declines before the walk moves any segment; 384
        // segments pass, 385 do not.
        for (uint32_t q = obj; q; q = rd32(c, q + SEG_PRED))
            if (++n > SEG_MAX_CHAIN) return -1;
        // Goes from tail to head so that each follower reads the ring before its predecessor adds
        // an entry; the reverse order would shorten the spacing.
        for (uint32_t q = obj; q; q = rd32(c, q + SEG_PRED)) {
            const uint32_t pred = rd32(c, q + SEG_PRED);
            const uint32_t turn = pred ? follow(c, q, pred) : steer(c, q);
            ring_write(c, q, pack_own(c, q, turn));
            if (draw_segment(c, q) < 0) return -1;  // a frame past the sprite list's cap
        }
    }
    if (rd32(c, obj + SEG_PRED) == 0) {
        if (rd8(c, RAM_BOMB_STATE) & BOMB_BURST) {
            wr8(c, obj + SEG_END_FLAGS, uint8_t(rd8(c, obj + SEG_END_FLAGS) | END_BY_LEVEL));
            start_ending(c, obj);
            return 0;
        }
        if (outside_head_bounds(c, obj)) {
            start_ending(c, obj);
            return 0;
        }
    }
    // Followers end here on flags that follow brought from the predecessor. The by-level flag is
    // passed on too, so those followers burst as well, while a chain whose head left the bounds
    // ends without bursts.
    if (rd8(c, obj + SEG_END_FLAGS) & (END_BY_LEVEL | END_ENDING)) {
        start_ending(c, obj);
        return 0;
    }
    if (!Bomb_VortexOpen(c)) Coll_AddHazard(c, obj);
    Obj_SetState(c, obj, SEG_STATE_TICK);
    return 0;
}

int Obj_CDF68_Tick(native_ctx_t* c, uint32_t obj) { return Obj_CDEF4_Tick(c, obj); }

int Obj_CDF84_Tick(native_ctx_t* c, uint32_t obj) {
    // The turn bits of an ending segment come from its object group.
    uint32_t turn = 0;
    if (obj >= OBJ_POOL && obj < OBJ_POOL + 11 * OBJ_GROUP_SIZE) turn = (10 - (obj - OBJ_POOL) / OBJ_GROUP_SIZE) & 3;
    ring_write(c, obj, pack_own(c, obj, turn));
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    const uint32_t succ = rd32(c, obj + SEG_SUCC);
    // Cut before this slot is given up, or the successor would go on following it; the successor
    // now counts as the head.
    if (succ) wr32(c, succ + SEG_PRED, 0);
    add_word(c, obj + OBJ_X, -8);
    add_word(c, obj + OBJ_Y, -8);
    wr16(c, obj + OBJ_SPEED, 10);
    if (rd8(c, obj + SEG_END_FLAGS) & END_BY_LEVEL)
        Obj_StartDeathEffect(c, obj, DEATH_BURST);
    else
        Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0CDDA6, Obj_CDDA6_Tick)
TQ_WRAP_OBJ(0CDDB0, Obj_CDDB0_Tick)
TQ_WRAP_OBJ(0CDDF8, Obj_CDDF8_Tick)
TQ_WRAP_OBJ(0CDE50, Obj_CDE50_Tick)
TQ_WRAP_OBJ(0CDF68, Obj_CDF68_Tick)
TQ_WRAP_OBJ(0CDF84, Obj_CDF84_Tick)

namespace {

// Holds the handlers wrapped above; Obj_CDEF4_Tick has no row because the segment start and tick
// call it directly.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0CDDA6), TQ_ROW_OBJ(0CDDB0), TQ_ROW_OBJ(0CDDF8),
    TQ_ROW_OBJ(0CDE50), TQ_ROW_OBJ(0CDF68), TQ_ROW_OBJ(0CDF84),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0CDDA6 = {"obj_0CDDA6", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
