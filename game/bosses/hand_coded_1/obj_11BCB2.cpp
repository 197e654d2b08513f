// The orbiting wave. The leader enters from the right edge, below the screen
// when its player is in the upper half and above it otherwise, and turns a
// sixteenth of the way toward its player each frame. The members take the
// leader's position and sit at their place on a ring that turns four phase
// units a frame; the ring's vertical radius follows the sine of each
// member's own pulse phase. Every loss lowers the leader's count, the last
// one to -1, which ends the leader.
#include "game/bosses/hand_coded_1/obj_11BCB2.h"

#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t LEADER = 0x11BD48, LEADER_DELAY = 0x11BD96;
constexpr uint32_t MEMBER_START = 0x11BDAA, MEMBER = 0x11BE14, MEMBER_END = 0x11BEF6;

// Leader fields.
enum : uint32_t {
    LEADER_PLAYER = 12,   // u32 the player record it homes in on
    LEADER_HEADING = 32,  // u16 byte angle in the high byte
    LEADER_MEMBERS = 34,  // s16 live members; negative ends the leader
    RING_PHASE = 58,      // u8
    RING_TURN = 62,       // s8 +4 or -4
};
// Member fields.
enum : uint32_t {
    MEMBER_PLACE = 15,          // u8 low byte of the argument: 0-5
    MEMBER_PULSE = OBJ_TIMER,   // u16, its low byte counts up a frame
    MEMBER_RADIUS = OBJ_SPEED,  // s16
};

constexpr int16_t ENTRY_X = 320, ENTRY_BELOW_Y = 296, ENTRY_ABOVE_Y = -64, UPPER_HALF = 128;
constexpr uint16_t HEADING_UP = 0xC000, HEADING_DOWN = 0x4000;
constexpr int8_t RING_TURN_UP = 4, RING_TURN_DOWN = -4;
constexpr uint32_t MEMBERS = 6;
constexpr uint16_t MEMBER_GROUP = ENEMY_GROUP_FIRST, MEMBER_GROUPS = GROUP_PAIR;
constexpr int16_t LEADER_SPEED = 8, LEADER_END_DELAY = 2;
constexpr int16_t TURN_SCALE = 16;  // a sixteenth of the angle difference a frame, in heading units

constexpr int16_t MEMBER_HIDDEN = -50;
constexpr int16_t MEMBER_BOX_NEAR = 2, MEMBER_BOX_FAR = 13;
constexpr uint32_t MEMBER_ATTACK = 0x27100000;  // 10000.0
constexpr uint32_t MEMBER_HP = 0x10000;         // 1.0
constexpr int16_t RING_RADIUS = 140;
constexpr uint32_t RING_SPACING = 32;  // byte-angle units between two places
constexpr uint32_t DEBRIS_KIND = 1;

// One member fewer; the loss that leaves none (or comes when none are
// counted) takes one more, so the count ends below 0.
void member_lost(native_ctx_t* c, uint32_t member) {
    const uint32_t count = rd32(c, member + OBJ_PARENT) + LEADER_MEMBERS;
    int16_t n = int16_t(s16at(c, count) - 1);
    if (n <= 0) n = int16_t(n - 1);
    wr16(c, count, uint16_t(n));
}

}  // namespace

// ---- leader ---------------------------------------------------------------------------------------

int Obj_11BCB2_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t player = rd32(c, obj + LEADER_PLAYER);
    if (s16at(c, player + OBJ_Y) < UPPER_HALF) {
        wr16(c, obj + OBJ_Y, uint16_t(ENTRY_BELOW_Y));
        wr16(c, obj + LEADER_HEADING, HEADING_UP);
        wr8(c, obj + RING_TURN, uint8_t(RING_TURN_UP));
    } else {
        wr16(c, obj + OBJ_Y, uint16_t(ENTRY_ABOVE_Y));
        wr16(c, obj + LEADER_HEADING, HEADING_DOWN);
        wr8(c, obj + RING_TURN, uint8_t(RING_TURN_DOWN));
    }
    wr16(c, obj + OBJ_X, uint16_t(ENTRY_X));
    for (uint32_t place = MEMBERS; place-- > 0;) Obj_Spawn(c, obj, MEMBER_START, MEMBER_GROUP, MEMBER_GROUPS, place);
    wr16(c, obj + LEADER_MEMBERS, 0);
    // The leader never joins a collision list: its box words only shift
    // the point it aims at, by comparing box centres with its player's.
    const uint16_t x_shift = HandBoss_Rand(c) & 0xF;
    wr16(c, obj + OBJ_BOX_LEFT, x_shift);
    wr16(c, obj + OBJ_BOX_RIGHT, x_shift);
    const uint16_t y_shift = HandBoss_Rand(c) & 0xF;
    wr16(c, obj + OBJ_BOX_TOP, y_shift);
    wr16(c, obj + OBJ_BOX_BOTTOM, y_shift);
    wr16(c, obj + RING_PHASE, 0);
    wr16(c, obj + OBJ_SPEED, uint16_t(LEADER_SPEED));
    Obj_SetState(c, obj, LEADER);
    return 0;
}

int Obj_11BD48_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, obj + LEADER_MEMBERS) < 0 || HandBoss_Shutdown(c)) {
        wr16(c, obj + OBJ_TIMER, uint16_t(LEADER_END_DELAY));
        Obj_Free(c, obj);
        return 0;
    }
    wr8(c, obj + RING_PHASE, uint8_t(rd8(c, obj + RING_PHASE) + rd8(c, obj + RING_TURN)));
    const uint32_t p = rd32(c, obj + LEADER_PLAYER);
    const auto sum = [&](uint32_t a, uint32_t b) { return s16at(c, p + a) + s16at(c, p + b) - s16at(c, obj + a) - s16at(c, obj + b); };
    const int16_t sx = int16_t(sum(OBJ_BOX_LEFT, OBJ_BOX_RIGHT)), sy = int16_t(sum(OBJ_BOX_TOP, OBJ_BOX_BOTTOM));
    const int16_t dx = int16_t(s16at(c, p + OBJ_X) + (sx >> 1) - s16at(c, obj + OBJ_X));
    const int16_t dy = int16_t(s16at(c, p + OBJ_Y) + (sy >> 1) - s16at(c, obj + OBJ_Y));
    const uint8_t a = uint8_t(Obj_Atan2(c, dx, dy));
    const int8_t diff = int8_t(a - rd8(c, obj + LEADER_HEADING));
    wr16(c, obj + LEADER_HEADING, uint16_t(rd16(c, obj + LEADER_HEADING) + TURN_SCALE * diff));
    Obj_MoveByAngle(c, obj, rd8(c, obj + LEADER_HEADING));
    Obj_SetState(c, obj, LEADER);
    return 0;
}

// No state of the wave leads here; the leader frees itself at once.
int Obj_11BD96_Tick(native_ctx_t* c, uint32_t obj) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SetState(c, obj, LEADER_DELAY);
    return 0;
}

// ---- members --------------------------------------------------------------------------------------

int Obj_11BDAA_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t count = rd32(c, obj + OBJ_PARENT) + LEADER_MEMBERS;
    wr16(c, count, uint16_t(rd16(c, count) + 1));
    wr32(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_POS_X, 0);
    wr16(c, obj + OBJ_POS_Y, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr16(c, obj + OBJ_X, uint16_t(MEMBER_HIDDEN));
    wr16(c, obj + OBJ_Y, uint16_t(MEMBER_HIDDEN));
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(MEMBER_BOX_NEAR));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(MEMBER_BOX_NEAR));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(MEMBER_BOX_FAR));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(MEMBER_BOX_FAR));
    wr32(c, obj + OBJ_ATTACK, MEMBER_ATTACK);
    wr32(c, obj + OBJ_HP, MEMBER_HP);
    wr16(c, obj + MEMBER_RADIUS, uint16_t(RING_RADIUS));
    wr16(c, obj + MEMBER_PULSE, 0);
    Obj_SetState(c, obj, MEMBER);
    return 0;
}

int Obj_11BE14_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || HandBoss_Shutdown(c)) {
        Sound_PlayCmd(c, Sound_PreCmdHook(c, SOUND_DESTROYED));
        Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, Obj_13E4D0(c, obj, DEBRIS_KIND));
        Obj_SetState(c, obj, MEMBER_END);
        return 0;
    }
    if (Obj_Animate(c, obj, ORBIT_WAVE_ROM_MEMBER_ANIM) < 0) return -1;
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        member_lost(c, obj);
        return Obj_ExplodeTick(c, obj);
    }
    HandBoss_CollJoin(c, obj);
    const uint32_t leader = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_X, rd16(c, leader + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, leader + OBJ_Y));
    const uint32_t a = (RING_SPACING * rd8(c, obj + MEMBER_PLACE) + rd8(c, leader + RING_PHASE)) & 0xFF;
    const uint16_t pulse = rd16(c, obj + MEMBER_PULSE);
    wr8(c, obj + MEMBER_PULSE + 1, uint8_t(pulse + 1));
    const int32_t radius = s16at(c, obj + MEMBER_RADIUS);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(radius * HandBoss_Cosine(c, a)));
    const int16_t height = int16_t((radius * HandBoss_Sine(c, pulse) * 4) >> 16);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(int32_t(HandBoss_Sine(c, a)) * height));
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, MEMBER);
    return 0;
}

int Obj_11BEF6_Tick(native_ctx_t* c, uint32_t obj) {
    member_lost(c, obj);
    Obj_Free(c, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(11BCB2, Obj_11BCB2_Tick)
TQ_WRAP_OBJ(11BD48, Obj_11BD48_Tick)
TQ_WRAP_OBJ(11BD96, Obj_11BD96_Tick)
TQ_WRAP_OBJ(11BDAA, Obj_11BDAA_Tick)
TQ_WRAP_OBJ(11BE14, Obj_11BE14_Tick)
TQ_WRAP_OBJ(11BEF6, Obj_11BEF6_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(11BCB2), TQ_ROW_OBJ(11BD48), TQ_ROW_OBJ(11BD96),
    TQ_ROW_OBJ(11BDAA), TQ_ROW_OBJ(11BE14), TQ_ROW_OBJ(11BEF6),
};

}  // namespace

const tq_native_group_t tq_rows_obj_11BCB2 = {"obj_11BCB2", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
