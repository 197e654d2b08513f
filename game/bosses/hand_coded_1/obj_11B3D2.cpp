// The splitting mine and the homing missile of the hand-coded bosses.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0CBC78.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Splitting mine: +32 heading (byte angle in the high byte), +34 split
// count, +6 split timer, +80/+82 the point it flies toward.
constexpr uint32_t MINE = 0x11B472;
constexpr uint32_t MINE_ANIM = 0x11B5D8;
constexpr uint32_t MINE_SPLITS = 34;
constexpr uint32_t MINE_TARGET_X = 80, MINE_TARGET_Y = 82;
constexpr uint16_t MINE_GROUP = ENEMY_GROUP_FIRST, MINE_GROUPS = GROUP_PAIR;
constexpr uint16_t MINE_SPREAD = 0x3FFF, MINE_SPREAD_HALF = 0x2000;  // random heading change
constexpr int16_t MINE_SPEED = 20, MINE_MIN_SPEED = 7;
constexpr uint16_t MINE_TURN = 0x200;  // two byte-angle units a frame
constexpr uint16_t MINE_TARGET_MASK = 0x3F, MINE_TARGET_X0 = 148, MINE_TARGET_Y0 = 76, MINE_TIMER0 = 70;
constexpr uint16_t MINE_SCORE = 100;
constexpr uint32_t MINE_ATTACK = 0x27100000;  // 10000.0
constexpr int16_t MINE_DEBRIS = 0;  // the effect behind 0x0CD444

// Homing missile: +58 the 8.8 speed, +62 the turn rate in heading units.
constexpr uint32_t MISSILE_TARGET = 0x11B656, MISSILE = 0x11B668;
constexpr uint32_t MISSILE_FRAMES = 0x11B76C;  // eight frame records by direction
constexpr uint32_t MISSILE_SPEED = 58, MISSILE_TURN = 62;
constexpr uint32_t OFFSET_X = 80, OFFSET_Y = 82;
constexpr int16_t MISSILE_BASE_OFFSET = -8;
constexpr uint16_t MISSILE_SCORE = 20;
constexpr uint16_t MISSILE_TURN_BASE = 896, MISSILE_SPEED_BASE = 1536;
constexpr uint16_t MISSILE_TURN_DECAY = 12;
constexpr int16_t MISSILE_DEBRIS = 2;  // the effect behind 0x0CD44C

constexpr uint32_t ONE = 0x10000;

void set_box(native_ctx_t* c, uint32_t obj, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(right));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(top));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(bottom));
}

// A new point to fly toward and a new split timer, three draws in this order.
void mine_new_target(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + MINE_TARGET_X, uint16_t((HandBoss_Rand(c) & MINE_TARGET_MASK) + MINE_TARGET_X0));
    wr16(c, obj + MINE_TARGET_Y, uint16_t((HandBoss_Rand(c) & MINE_TARGET_MASK) + MINE_TARGET_Y0));
    wr16(c, obj + OBJ_TIMER, uint16_t((HandBoss_Rand(c) & MINE_TARGET_MASK) + MINE_TIMER0));
}

// Two mines from this one: one with `count` splits left heading 0, one with
// none left heading `heading`; the start adds each its own spread.
void mine_split(native_ctx_t* c, uint32_t obj, int16_t count, uint16_t heading) {
    Obj_Spawn(c, obj, OBJ_STATE_SPLIT_MINE, MINE_GROUP, MINE_GROUPS, uint32_t(uint16_t(count)) << 16);
    Obj_Spawn(c, obj, OBJ_STATE_SPLIT_MINE, MINE_GROUP, MINE_GROUPS, heading);
}

bool in_play_area(native_ctx_t* c, int16_t x, int16_t y) {
    const auto bound = [&](uint32_t i) { return s16at(c, ROM_PLAY_AREA + 2 * i); };
    return x >= bound(0) && x <= bound(1) && y >= bound(2) && y <= bound(3);
}

// The hand-over to the debris state; the heading keeps only its byte angle.
void to_debris(native_ctx_t* c, uint32_t obj, int16_t effect) {
    wr16(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_ANGLE));
    Obj_StartDeathEffect(c, obj, effect);
}

}  // namespace

// ---- splitting mine -------------------------------------------------------------------------------

int Obj_11B3D2_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_X, rd16(c, parent + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, parent + OBJ_Y));
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + OBJ_ANGLE, uint16_t(arg));
    wr16(c, obj + MINE_SPLITS, uint16_t(arg >> 16));
    wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + (HandBoss_Rand(c) & MINE_SPREAD) - MINE_SPREAD_HALF));
    wr16(c, obj + OBJ_SPEED, uint16_t(MINE_SPEED));
    set_box(c, obj, 2, 13, 2, 13);
    wr16(c, obj + BOSS_OBJ_SCORE, MINE_SCORE);
    wr32(c, obj + OBJ_ATTACK, MINE_ATTACK);
    mine_new_target(c, obj);
    Obj_SetState(c, obj, MINE);
    return 0;
}

namespace {

// A mine neither shot nor shut down: it joins the lists, slows, turns toward
// its point, moves and, unless the vortex takes it, draws itself and counts
// down to its next split.
int mine_flight(native_ctx_t* c, uint32_t obj) {
    HandBoss_CollJoin(c, obj);
    const int16_t speed = s16at(c, obj + OBJ_SPEED);
    if (speed > MINE_MIN_SPEED && (rd16(c, RAM_GAME_FRAME) & 3) == 0) wr16(c, obj + OBJ_SPEED, uint16_t(speed - 1));
    const uint8_t toward = uint8_t(Obj_AtanByte(c, int16_t(rd16(c, obj + MINE_TARGET_X) - rd16(c, obj + OBJ_X)),
                                                int16_t(rd16(c, obj + MINE_TARGET_Y) - rd16(c, obj + OBJ_Y))));
    const int8_t off = int8_t(toward - rd8(c, obj + OBJ_ANGLE));
    if (off != 0) wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + (off > 0 ? MINE_TURN : -MINE_TURN)));
    Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE));
    if (Obj_Animate(c, obj, MINE_ANIM) < 0) return -1;
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + coll_rec::FRAME_SELECT, 0);
        wr8(c, obj + OBJ_COLL_FLAGS, 0xFF);
        Obj_SetState(c, obj, OBJ_STATE_VORTEX_CAPTURE);
        return 0;
    }
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint16_t timer = rd16(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(timer - 1));
    const int16_t left = int16_t(rd16(c, obj + MINE_SPLITS) - 1);
    if (timer == 1 && left >= 0) {
        wr16(c, obj + MINE_SPLITS, uint16_t(left));
        mine_split(c, obj, left, rd16(c, obj + OBJ_ANGLE));
        mine_new_target(c, obj);
    }
    Obj_SetState(c, obj, MINE);
    return 0;
}

// A mine shot (it splits while it has a split left, whether or not it can
// spawn the two, and pays its shooter) or shut down breaks up and is drawn
// once more; that draw is decided before the sounds go out.
int mine_break_up(native_ctx_t* c, uint32_t obj) {
    if (!Sprite_FrameFits(c, rd32(c, obj + OBJ_FRAME))) return -1;
    if (!HandBoss_Shutdown(c)) {
        const int16_t left = int16_t(rd16(c, obj + MINE_SPLITS) - 1);
        wr16(c, obj + MINE_SPLITS, uint16_t(left));
        if (left >= 0) mine_split(c, obj, left, 0);
        add_long(c, Obj_0CBDDE(c, obj) + coll_rec::SCORE, rd16(c, obj + BOSS_OBJ_SCORE));
    }
    Sound_PlayHooked(c, SOUND_HIT);
    to_debris(c, obj, MINE_DEBRIS);
    return Obj_DrawSprite(c, obj);
}

}  // namespace

int Obj_11B472_Tick(native_ctx_t* c, uint32_t obj) {
    if (!HandBoss_Shutdown(c) && rd8(c, obj + OBJ_HIT_BY) == 0) return mine_flight(c, obj);
    return mine_break_up(c, obj);
}

// ---- homing missile -------------------------------------------------------------------------------

int Obj_11B5E6_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    set_box(c, obj, 1, 14, 1, 14);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_SPEED, 0);
    wr16(c, obj + OFFSET_X, uint16_t(MISSILE_BASE_OFFSET + int8_t(arg >> 24)));
    wr16(c, obj + OFFSET_Y, uint16_t(MISSILE_BASE_OFFSET + int8_t(arg >> 16)));
    wr16(c, obj + OBJ_ANGLE, uint16_t(arg >> 8 & 0xFF));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr32(c, obj + OBJ_ATTACK, ONE);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + OFFSET_X)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, obj + OFFSET_Y)));
    wr16(c, obj + BOSS_OBJ_SCORE, MISSILE_SCORE);
    wr32(c, obj + OBJ_HP, ONE);
    // The direction moves into the heading's high byte.
    wr8(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_ANGLE + 1));
    wr8(c, obj + OBJ_ANGLE + 1, 0);
    const uint16_t rank = rd16(c, RAM_RANK_WORD);
    wr16(c, obj + MISSILE_TURN, uint16_t(rank / 2 + MISSILE_TURN_BASE));
    wr16(c, obj + MISSILE_SPEED, uint16_t(2 * rank + MISSILE_SPEED_BASE));
    Obj_SetState(c, obj, MISSILE_TARGET);
    return 0;
}

int Obj_11B656_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + OBJ_PARAM, player);
    if (player == 0) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SetState(c, obj, MISSILE);
    return 0;
}

namespace {

// The turn rate shrinks by 12 a frame and stops turning the missile once it
// is exactly 0; from a rate that is no multiple of 12 it passes 0, wraps to a
// large rate and keeps turning, now away from the target.
int missile_flight(native_ctx_t* c, uint32_t obj) {
    const uint8_t toward = uint8_t(Obj_0CC3C6(c, obj, rd32(c, obj + OBJ_PARAM)));
    const uint16_t turn = rd16(c, obj + MISSILE_TURN);
    if (turn != 0) {
        const uint8_t heading = rd8(c, obj + OBJ_ANGLE);
        const uint16_t angle = rd16(c, obj + OBJ_ANGLE);
        if (uint8_t(toward - heading) & 0x80)
            wr16(c, obj + OBJ_ANGLE, uint16_t(angle - turn));
        else if (toward != heading)
            wr16(c, obj + OBJ_ANGLE, uint16_t(angle + turn));
        wr16(c, obj + MISSILE_TURN, uint16_t(turn - MISSILE_TURN_DECAY));
    }
    // Only the low byte of the speed word takes the new integer speed.
    const uint16_t speed = rd16(c, obj + MISSILE_SPEED);
    wr8(c, obj + OBJ_SPEED + 1, uint8_t(speed >> 8));
    wr16(c, obj + MISSILE_SPEED, uint16_t(speed + speed / 64));
    const uint8_t h = rd8(c, obj + OBJ_ANGLE);
    Obj_MoveByAngle(c, obj, h);
    wr32(c, obj + OBJ_FRAME, rd32(c, MISSILE_FRAMES + 4 * ((uint32_t(h + 8) >> 4) & 7)));
    wr8(c, obj + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + uint8_t(h + 8) / 64));
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        wr32(c, obj + OBJ_FRAME, ROM_FRAME_VORTEX_CAUGHT);
        Obj_RelayTimer(c, rd16(c, obj + BOSS_OBJ_SCORE));
        return Obj_ExplodeTick(c, obj);
    }
    HandBoss_CollJoin(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (in_play_area(c, s16at(c, obj + OBJ_X), s16at(c, obj + OBJ_Y)))
        Obj_SetState(c, obj, MISSILE);
    else
        Obj_Free(c, obj);
    return 0;
}

}  // namespace

// Destroyed (its shooter paid) or shut down, the missile breaks up undrawn.
int Obj_11B668_Tick(native_ctx_t* c, uint32_t obj) {
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) add_long(c, Obj_0CBDDE(c, obj) + coll_rec::SCORE, rd16(c, obj + BOSS_OBJ_SCORE));
    if (!destroyed && !HandBoss_Shutdown(c)) return missile_flight(c, obj);
    to_debris(c, obj, MISSILE_DEBRIS);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(11B3D2, Obj_11B3D2_Tick)
TQ_WRAP_OBJ(11B472, Obj_11B472_Tick)
TQ_WRAP_OBJ(11B5E6, Obj_11B5E6_Tick)
TQ_WRAP_OBJ(11B656, Obj_11B656_Tick)
TQ_WRAP_OBJ(11B668, Obj_11B668_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(11B3D2), TQ_ROW_OBJ(11B472), TQ_ROW_OBJ(11B5E6), TQ_ROW_OBJ(11B656), TQ_ROW_OBJ(11B668),
};

}  // namespace

const tq_native_group_t tq_rows_obj_11B3D2 = {"obj_11B3D2", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
