// The segment chains of the boss 0x121AC0: segments linked behind a chain
// root, each following the one before it with the root's bend, firing
// sideways while the root allows it and breaking up into debris one after
// the other once one of them is shot through.
#include <array>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SEGMENT = 0x12314C, BREAKING = 0x12325A;

// Segment: +8 its root, +68 the link before it (the root for the first),
// +72 the segment after it (0 at the end), +34 its index in the chain, the
// word +12 its easing divisor and bit 1 of the long +12 its fire side, the
// word +58 its flash cursor (negative: no flash).
constexpr uint32_t PREV = 68, NEXT = 72, INDEX = 34, DIVISOR = 12, FLASH = 58;
constexpr uint32_t FIRE_SIDE = 0x2;
// Root fields read besides the firing bits and the bend.
constexpr uint32_t ROOT_POINTS = OBJ_BEHAVIOUR_TIMER, ROOT_NEXT_INDEX = 34;

constexpr uint16_t START_HEADING = 0x8000;
constexpr uint8_t SEGMENT_COLL_FLAGS = 0x14;
constexpr uint8_t CHAIN_BROKEN = 2;
constexpr uint16_t BREAK_FRAMES = 3;

constexpr uint32_t SIDE_SHOT_ARG = 0x08080000;
constexpr uint16_t SIDE_TURN = 0x4000;
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR;
constexpr uint32_t FLASH_FRAMES = 0x1232B4;  // eight longs
constexpr uint32_t FLASH_STEP = 0x8000;      // a flash frame every 2 frames
constexpr int16_t LAST_FLASH_FRAME = 7;
constexpr uint32_t DEBRIS_KIND = 1;

// No chain of the game is longer than the object pool.
constexpr uint32_t CHAIN_CAP = OBJ_GROUPS * OBJ_PER_GROUP;

uint32_t root_of(native_ctx_t* c, uint32_t seg) { return rd32(c, seg + OBJ_PARENT); }

// The segment's heading eases toward its target by 1/divisor of the gap; a
// divisor of 0 snaps, and so does the quotient 32768 that only -32768 / -1
// gives (the division overflows).
void ease_heading(native_ctx_t* c, uint32_t seg, uint16_t target) {
    const int16_t h = s16at(c, seg + DIVISOR);
    const uint16_t heading = rd16(c, seg + OBJ_ANGLE);
    if (h == 0) {
        wr16(c, seg + OBJ_ANGLE, target);
        return;
    }
    const int32_t q = int32_t(int16_t(target - heading)) / h;
    wr16(c, seg + OBJ_ANGLE, q == 32768 ? target : uint16_t(heading + q));
}

}  // namespace

int Fn_123550(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0];
    const uint32_t root = root_of(c, seg);
    // The segment's own link reads as cleared: the walk stops at it.
    uint32_t last = root;
    uint32_t links = 0;
    for (uint32_t next; (next = last == seg ? 0 : rd32(c, last + NEXT)) != 0; last = next)
        if (++links > CHAIN_CAP) return -1;
    wr16(c, seg + OBJ_ANGLE, START_HEADING);
    const uint16_t index = rd16(c, root + ROOT_NEXT_INDEX);
    wr16(c, seg + INDEX, index);
    wr16(c, root + ROOT_NEXT_INDEX, uint16_t(index + 1));
    wr32(c, seg + PREV, 0);
    wr32(c, seg + NEXT, 0);
    wr32(c, seg + PREV, last);
    wr32(c, last + NEXT, seg);
    wr16(c, seg + OBJ_COLL_FLAGS, 0);
    wr8(c, seg + OBJ_COLL_FLAGS, SEGMENT_COLL_FLAGS);
    wr16(c, seg + OBJ_ZOOM, 0);
    wr16(c, seg + OBJ_FLIP, 0);
    wr8(c, seg + OBJ_BASE_COLOUR, 0);
    r->d[0] = 0;
    r->a[1] = last;
    return 0;
}

// Once one segment has broken every segment takes the root's hit points, so
// a root at 0 or below breaks the whole chain, one segment at a time.
int Fn_12314C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0];
    if (HandBoss_PartsEnd(c, seg)) {
        Obj_Free(c, seg);
        return 0;
    }
    const uint32_t root = root_of(c, seg);
    if (rd8(c, RAM_CHAIN_BROKEN) != 0) wr32(c, seg + OBJ_HP, rd32(c, root + OBJ_HP));
    if (int32_t(rd32(c, seg + OBJ_HP)) <= 0) {
        wr8(c, RAM_CHAIN_BROKEN, CHAIN_BROKEN);
        wr16(c, seg + OBJ_TIMER, BREAK_FRAMES);
        Obj_SetState(c, seg, BREAKING);
        return 0;
    }
    const uint32_t prev = rd32(c, seg + PREV);
    wr32(c, seg + OBJ_X, rd32(c, prev + OBJ_X));
    wr32(c, seg + OBJ_Y, rd32(c, prev + OBJ_Y));
    ease_heading(c, seg, uint16_t(rd16(c, root + CHAIN_ROOT_BEND) + rd16(c, prev + OBJ_ANGLE)));
    Obj_MoveByAngle(c, seg, rd8(c, seg + OBJ_ANGLE));
    wr8(c, seg + OBJ_BASE_COLOUR, 0);

    const uint16_t period = uint16_t((uint32_t(uint16_t(384 - rd16(c, RAM_RANK_WORD))) * 14) >> 8);
    const bool on_period = period == 0 || rd16(c, RAM_GAME_FRAME) % period == 0;
    if ((rd8(c, root + CHAIN_ROOT_FIRE) & 1) && (rd16(c, seg + INDEX) & 3) == 1 && on_period) {
        const uint16_t heading = rd16(c, seg + OBJ_ANGLE);
        const uint16_t aim = rd32(c, seg + OBJ_PARAM) & FIRE_SIDE ? uint16_t(heading + SIDE_TURN)
                                                                  : uint16_t(heading - SIDE_TURN);
        Obj_Spawn(c, seg, PROJ_STATE_SLOW, SHOT_GROUP, SHOT_GROUPS, SIDE_SHOT_ARG + aim);
        wr32(c, seg + FLASH, 0);
    }

    const int16_t flash = s16at(c, seg + FLASH);
    if (flash < 0) {
        wr32(c, seg + OBJ_FRAME, rd32(c, root + OBJ_FRAME));
    } else {
        wr32(c, seg + OBJ_FRAME, rd32(c, FLASH_FRAMES + 4 * uint32_t(flash)));
        wr32(c, seg + FLASH, rd32(c, seg + FLASH) + FLASH_STEP);
        if (s16at(c, seg + FLASH) > LAST_FLASH_FRAME) wr16(c, seg + FLASH, 0xFFFF);
    }

    if (int32_t(rd32(c, root + OBJ_HP)) <= 0) {
        wr8(c, seg + OBJ_FLIP, uint8_t(rd16(c, seg + INDEX) & 3));
        wr8(c, seg + OBJ_COLOUR, rd8(c, seg + OBJ_BASE_COLOUR));
    } else {
        Obj_11B06E(c, seg);
    }
    if (Obj_DrawSprite_Regs(c, r, seg) < 0) return -1;
    Obj_SetState(c, seg, SEGMENT);
    return 0;
}

// After three frames the segment doubles its root's points, hands its end to
// the next segment with the same scorer, and becomes a debris fragment.
// Without a next segment the hand-over writes land in the program ROM and
// are dropped.
int Fn_12325A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0];
    if (!Timer_Expired(c, seg + OBJ_TIMER)) return 0;
    const uint32_t root = root_of(c, seg);
    wr16(c, root + ROOT_POINTS, uint16_t(rd16(c, root + ROOT_POINTS) * 2));
    const uint32_t next = rd32(c, seg + NEXT);
    wr32(c, next + OBJ_HP, 0);
    wr32(c, next + OBJ_HIT_PARTNER, rd32(c, seg + OBJ_HIT_PARTNER));
    wr8(c, next + OBJ_HIT_BY, rd8(c, seg + OBJ_HIT_BY));
    Sound_PlayHooked(c, SOUND_DESTROYED);
    wr32(c, seg + OBJ_PARENT, seg);
    wr32(c, seg + OBJ_PARAM, Obj_13E4D0(c, seg, DEBRIS_KIND));
    (void)r;
    return Obj_13E4EE_Tick(c, seg);
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12314C)
TQ_WRAP_FN(12325A)
TQ_WRAP_FN(123550)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(12314C),
    TQ_ROW_FN(12325A),
    TQ_ROW_FN(123550),
};

}  // namespace

const tq_native_group_t tq_rows_fn_12314C = {"fn_12314C", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
