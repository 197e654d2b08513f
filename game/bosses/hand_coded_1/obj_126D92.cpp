// The hull parts of the boss 0x125DC2: four damage relays that pass the
// damage they take on to the boss's common hit points (the hull launches
// pods, the claw drones, the gun fires three rank-timed volleys), a jointed
// part that moves along a joint table, and a part that plays an attack
// animation when the pattern chain triggers it. Each sits at its offset from
// the anchor and shows the head's colour, so the whole boss flashes at once.
#include <array>

#include "game/bosses/hand_coded_1/boss_125DC2.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/bosses/hand_coded_1/obj_126D92.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t HULL = 0x126DEC, CLAW = 0x126EB4, SPARK = 0x126FF6, GUN = 0x1270BE;

constexpr uint32_t ONE = 0x10000;
constexpr uint8_t BOMB_ONLY_WHEN_TRIGGERED = 0x10;  // +52: bomb power only while the bomb is triggered

// The three relays made from constants: offset, box and first frame (0 for
// the relays whose animation gives it).
struct relay_start_t {
    int16_t x, y;
    int16_t left, top, right, bottom;
    uint32_t frame;
};
constexpr relay_start_t HULL_START = {-136, -48, 20, 16, 191, 76, 0x042F6C};
constexpr relay_start_t SPARK_START = {-36, 22, 7, 4, 22, 34, 0};
constexpr relay_start_t GUN_START = {56, -40, 0, 38, 75, 54, 0};

constexpr uint32_t SPARK_ANIM = 0x127052, GUN_ANIM = 0x12725C;

// Damage is scaled down by the hitting shot's kind: whole for kind 0, by
// the first shift for kind 1, by the second for the others. The hull takes
// less of the weaker kinds; the other relays first quarter every hit.
constexpr uint32_t HULL_SHIFT_1 = 5, HULL_SHIFT_2 = 6;
constexpr uint32_t PART_SHIFT_1 = 3, PART_SHIFT_2 = 4;
constexpr uint32_t PART_QUARTER = 2;
constexpr uint8_t SHOT_KIND_MASK = 0xFB;  // bit 2 does not change a shot's kind
constexpr uint32_t SHOT_KIND = 34;
constexpr uint32_t DEFEAT_POINTS = 100000;

// Hull: a pod for each of cmd1 bits 3 and 2, at two places of the hull.
constexpr uint16_t POD_GROUP = 2, POD_GROUPS = 3;
constexpr uint8_t CMD1_POD_LOW = 0x08, CMD1_POD_HIGH = 0x04;
constexpr uint32_t POD_LOW_ARG = 0xFF80001C, POD_HIGH_ARG = 0xFF79FFF2;  // x -128, y 28; x -135, y -14

// Claw: it opens while cmd0 bit 7 is set; bit 6 lets it go on past a hold.
constexpr uint32_t CLAW_REST_FRAME = 0x043204;
constexpr uint8_t CMD0_CLAW_OPEN = 0x80, CMD0_CLAW_GO_ON = 0x40;
constexpr uint32_t HOLD_MARKER_SIZE = 2;
constexpr uint32_t DRONE_ARG = 0x14F80000;  // x +20, y -8
constexpr uint16_t DRONE_GROUP = 2, DRONE_GROUPS = 3;
constexpr uint8_t CMD1_DRONE = 0x01;

// Gun: three volleys on bits of cmd1, each at its own rank-scaled period.
constexpr uint16_t CMD_WORD_BIT_SPREAD = 0x0020, CMD_WORD_BIT_PAIR = 0x0010, CMD_WORD_BIT_MISSILES = 0x0008;
constexpr uint16_t SPREAD_PERIOD = 12, PAIR_PERIOD = 60, MISSILE_PERIOD = 14;  // x (384 - rank) / 256 frames
constexpr uint16_t GUN_GROUP = 2, SPREAD_GROUPS = 9, PAIR_GROUPS = 5, MISSILE_GROUPS = 5;
constexpr int16_t PAIR_HOLD = -20;  // the current step shows 20 frames longer
constexpr uint32_t MISSILE_ARG_A = 0x0F28D800, MISSILE_ARG_B = 0x002EE800;

// Jointed part: its list's frames index the joint table.
constexpr uint32_t JOINT_TABLE = 0x128098;  // {s16 x, s16 y, u32 frame}
constexpr uint32_t JOINT_ROW = 8;
constexpr uint8_t CMD1_JOINT = 0x04;
constexpr uint32_t HOLD = 52;  // u8 jointed and triggered parts: 0xFF while held at a marker

// Triggered part: +53 the bit of the command word it follows (0xFF idle),
// +54 the attack routine the game's own code runs with it.
constexpr uint32_t TRIGGER_BIT = 53, TRIGGER_ATTACK = 54;
constexpr uint8_t TRIGGER_IDLE = 0xFF;
struct trigger_t {
    uint16_t cmd_bit;  // in the word at cmd0
    uint8_t follow;    // the bit index it then follows
    uint32_t attack, list;
    bool clears_angle_and_timer;
};
constexpr trigger_t TRIGGERS[] = {
    {0x0020, 18, 0x1276BE, 0x128100, false},
    {0x0010, 19, 0x127724, 0x128134, false},
    {0x0008, 20, 0x1277CC, 0x128168, true},
};

uint32_t parent_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

void show_head_colour(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, parent_of(c, obj) + OBJ_COLOUR));
}

void bomb_only_when_triggered(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | BOMB_ONLY_WHEN_TRIGGERED);
}

uint16_t cmd_word(native_ctx_t* c) { return rd16(c, HB.cmd0); }

void relay_start(native_ctx_t* c, uint32_t obj, const relay_start_t& s, uint32_t state) {
    Obj_ResetFields(c, obj);
    wr16(c, obj + OBJ_HP, 0);
    wr16(c, obj + OBJ_ATTACK, ONE >> 16);
    wr16(c, obj + BOSS_PART_X, uint16_t(s.x));
    wr16(c, obj + BOSS_PART_Y, uint16_t(s.y));
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s.left));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s.top));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s.right));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s.bottom));
    if (s.frame) wr32(c, obj + OBJ_FRAME, s.frame);
    wr16(c, obj + BOSS_PART_DRAW_X, 0);
    wr16(c, obj + BOSS_PART_DRAW_Y, 0);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    bomb_only_when_triggered(c, obj);
    Obj_SetState(c, obj, state);
}

// The parts made from a ROM record at +12, which then points past its offset and box.
void record_start(native_ctx_t* c, uint32_t obj, uint32_t state) {
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    Obj_11B2F6(c, obj);
    wr32(c, obj + OBJ_PARAM, Obj_InitPosBox(c, obj, rec));
    Obj_SetState(c, obj, state);
}

// The damage collected since the last frame goes to the boss, scaled by the
// hitting shot's kind, while the boss has hit points left; the relay whose
// damage ends them pays the shooter (or a shot's owner) the defeat bonus.
void relay_damage(native_ctx_t* c, uint32_t obj, uint32_t shift_1, uint32_t shift_2) {
    const int32_t hp = int32_t(rd32(c, HB.hp));
    const int32_t d = int32_t(rd32(c, obj + OBJ_HP));
    if (hp <= 0 || d == 0) return;
    wr32(c, obj + OBJ_HP, 0);
    const uint32_t hitter = rd32(c, obj + OBJ_HIT_PARTNER);
    const uint8_t kind = rd8(c, hitter + SHOT_KIND) & SHOT_KIND_MASK;
    const int32_t taken = kind == 0 ? d : kind == 1 ? d >> shift_1 : d >> shift_2;
    const int32_t left = int32_t(uint32_t(hp) + uint32_t(taken));
    wr32(c, HB.hp, uint32_t(left));
    if (left > 0) return;
    const uint8_t how = rd8(c, obj + OBJ_HIT_BY);
    const uint32_t scorer = how == 1 || how == 2 ? rd32(c, hitter + OBJ_PARENT) : hitter;
    wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + DEFEAT_POINTS);
}

// The claw, spark and gun take a quarter of each hit before relaying it.
void quarter_then_relay(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_HP, uint32_t(int32_t(rd32(c, obj + OBJ_HP)) >> PART_QUARTER));
    relay_damage(c, obj, PART_SHIFT_1, PART_SHIFT_2);
}

// Clears a bit of cmd1 and tells whether it was set.
bool take_cmd1(native_ctx_t* c, uint8_t bit) {
    const uint8_t v = rd8(c, HB.cmd1);
    wr8(c, HB.cmd1, v & uint8_t(~bit));
    return v & bit;
}

// The count word of the list step the object stands on.
int16_t current_count(native_ctx_t* c, uint32_t obj, uint32_t list) {
    return s16at(c, list + rd16(c, obj + OBJ_ANIM_LIST));
}

void restart_list(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + HOLD, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
}

// The spark and gun relays: one frame up to their own weapons. -1 when a hit
// calls for a spark the game's own code makes.
int spark_relay_frame(native_ctx_t* c, uint32_t obj, uint32_t list, uint32_t state) {
    quarter_then_relay(c, obj);
    if (Obj_126FF6_HitSpark(c, obj) < 0) return -1;
    if (Obj_Animate(c, obj, list) < 0) return -1;
    Obj_11B06E(c, obj);
    show_head_colour(c, obj);
    if (Obj_11B09A(c, obj) < 0) return -1;
    Obj_SetState(c, obj, state);
    return 0;
}

// A volley fires on every frame of its period at the current rank; when the
// period is 0, on every frame.
bool volley_due(native_ctx_t* c, uint16_t period) { return (Rand_0CC2BC(c, period) & 0xFFFF) == 0; }

}  // namespace

int Obj_126FF6_HitSpark(native_ctx_t* c, uint32_t obj) { return HandBoss_HitSpark(c, obj, nullptr) ? -1 : 0; }

// ---- hull relay -----------------------------------------------------------------------------------

int Obj_126D92_Tick(native_ctx_t* c, uint32_t obj) {
    relay_start(c, obj, HULL_START, HULL);
    return 0;
}

// The hull relays what reaches its hit points but joins no collision list itself.
int Obj_126DEC_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    relay_damage(c, obj, HULL_SHIFT_1, HULL_SHIFT_2);
    Obj_11C32C(c, obj);
    show_head_colour(c, obj);
    if (Obj_11B09A(c, obj) < 0) return -1;
    if (take_cmd1(c, CMD1_POD_LOW)) Obj_Spawn(c, obj, HULL_POD, POD_GROUP, POD_GROUPS, POD_LOW_ARG);
    if (take_cmd1(c, CMD1_POD_HIGH)) Obj_Spawn(c, obj, HULL_POD, POD_GROUP, POD_GROUPS, POD_HIGH_ARG);
    Obj_SetState(c, obj, HULL);
    return 0;
}

// ---- claw relay -----------------------------------------------------------------------------------

int Obj_126E84_Tick(native_ctx_t* c, uint32_t obj) {
    record_start(c, obj, CLAW);
    return 0;
}

int Obj_126EB4_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    quarter_then_relay(c, obj);
    Obj_HitFlash(c, obj);
    wr8(c, obj + OBJ_COLL_FLAGS, 0);
    if (!(rd8(c, HB.cmd0) & CMD0_CLAW_OPEN)) {
        wr32(c, obj + OBJ_FRAME, CLAW_REST_FRAME);
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        bomb_only_when_triggered(c, obj);
    } else {
        const uint32_t list = rd32(c, obj + OBJ_PARAM);
        if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
        const int16_t n = current_count(c, obj, list);
        if (n < 0) {
            wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~CMD0_CLAW_OPEN));
            wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~CMD0_CLAW_GO_ON));
        } else if (n == 0) {
            if (rd8(c, HB.cmd0) & CMD0_CLAW_GO_ON)
                wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + HOLD_MARKER_SIZE));
            bomb_only_when_triggered(c, obj);
        }
    }
    Obj_11B06E(c, obj);
    show_head_colour(c, obj);
    if (Obj_11B09A(c, obj) < 0) return -1;
    if (take_cmd1(c, CMD1_DRONE)) Obj_Spawn(c, obj, HULL_DRONE, DRONE_GROUP, DRONE_GROUPS, DRONE_ARG);
    Obj_SetState(c, obj, CLAW);
    return 0;
}

// ---- spark relay ----------------------------------------------------------------------------------

int Obj_126FA4_Tick(native_ctx_t* c, uint32_t obj) {
    relay_start(c, obj, SPARK_START, SPARK);
    return 0;
}

int Obj_126FF6_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    return spark_relay_frame(c, obj, SPARK_ANIM, SPARK);
}

// ---- gun part -------------------------------------------------------------------------------------

int Obj_12706C_Tick(native_ctx_t* c, uint32_t obj) {
    relay_start(c, obj, GUN_START, GUN);
    return 0;
}

// The volleys read cmd1 through the command word and leave its bits set:
// the pattern chain ends them.
int Obj_1270BE_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (spark_relay_frame(c, obj, GUN_ANIM, GUN) < 0) return -1;
    if ((cmd_word(c) & CMD_WORD_BIT_SPREAD) && volley_due(c, SPREAD_PERIOD))
        Obj_Spawn(c, obj, PROJ_STATE_SLOW, GUN_GROUP, SPREAD_GROUPS, PROJ_STATE_SLOW);
    if ((cmd_word(c) & CMD_WORD_BIT_PAIR) && volley_due(c, PAIR_PERIOD)) {
        wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(PAIR_HOLD));
        Obj_Spawn(c, obj, EMIT_STATE_START8, GUN_GROUP, PAIR_GROUPS, EMIT_STATE_START8);
        Obj_Spawn(c, obj, EMIT_STATE_START8, GUN_GROUP, PAIR_GROUPS, EMIT_STATE_START8);
    }
    if ((cmd_word(c) & CMD_WORD_BIT_MISSILES) && volley_due(c, MISSILE_PERIOD)) {
        Obj_Spawn(c, obj, HOMING_STATE_MISSILE, GUN_GROUP, MISSILE_GROUPS, MISSILE_ARG_A);
        Obj_Spawn(c, obj, HOMING_STATE_MISSILE, GUN_GROUP, MISSILE_GROUPS, MISSILE_ARG_B);
    }
    return 0;
}

// ---- jointed part ---------------------------------------------------------------------------------

int Obj_12737E_Tick(native_ctx_t* c, uint32_t obj) {
    record_start(c, obj, HULL_JOINTED);
    return 0;
}

// While cmd1 bit 2 is set the part plays its list, which names joints; a
// hold marker keeps it there until the bit is cleared, and what it does then
// is left to the game's own code. Idle, it stands at joint 0.
int Obj_12739E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t list = rd32(c, obj + OBJ_PARAM);
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const bool moving = cmd_word(c) & CMD1_JOINT;
    if (moving || rd8(c, obj + HOLD) != 0) {
        if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
        const int16_t n = current_count(c, obj, list);
        if (n < 0) {
            restart_list(c, obj);
        } else if (n == 0) {
            wr8(c, obj + HOLD, 0xFF);
            if (!moving) return -1;
        }
    } else {
        wr32(c, obj + OBJ_FRAME, 0);
    }
    const uint32_t index = rd32(c, obj + OBJ_FRAME);
    const uint32_t joint = JOINT_TABLE + JOINT_ROW * (index & 0xFFFF);
    wr16(c, obj + BOSS_PART_X, rd16(c, joint));
    wr16(c, obj + BOSS_PART_Y, rd16(c, joint + 2));
    wr32(c, obj + OBJ_FRAME, rd32(c, joint + 4));
    show_head_colour(c, obj);
    if (Obj_11B09A(c, obj) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, index);
    Obj_SetState(c, obj, HULL_JOINTED);
    return 0;
}

// ---- triggered attack part ------------------------------------------------------------------------

int Obj_127560_Tick(native_ctx_t* c, uint32_t obj) {
    record_start(c, obj, HULL_TRIGGERED);
    wr8(c, obj + HOLD, 0);
    wr8(c, obj + TRIGGER_BIT, TRIGGER_IDLE);
    return 0;
}

// Idle, it waits for one of cmd1 bits 5, 4, 3 and then plays that attack's
// list while cmd0's bit of the same number stays set; at a hold marker the
// game's own code takes over.
int Obj_127584_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (rd8(c, obj + HOLD) == 0 && (rd8(c, obj + TRIGGER_BIT) & 0x80)) {
        for (const trigger_t& t : TRIGGERS) {
            if (!(cmd_word(c) & t.cmd_bit)) continue;
            wr8(c, obj + TRIGGER_BIT, t.follow);
            wr32(c, obj + TRIGGER_ATTACK, t.attack);
            wr32(c, obj + OBJ_PARAM, t.list);
            if (t.clears_angle_and_timer) {
                wr16(c, obj + OBJ_ANGLE, 0);
                wr16(c, obj + OBJ_TIMER, 0);
            }
            break;
        }
    }
    const uint32_t follow = 15 - (rd8(c, obj + TRIGGER_BIT) & 15);
    const bool held = (cmd_word(c) >> follow) & 1;
    if (held || rd8(c, obj + HOLD) != 0) {
        const uint32_t list = rd32(c, obj + OBJ_PARAM);
        if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
        const int16_t n = current_count(c, obj, list);
        if (n == 0) return -1;
        if (n < 0) restart_list(c, obj);
    } else {
        wr8(c, obj + TRIGGER_BIT, TRIGGER_IDLE);
        wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
    }
    show_head_colour(c, obj);
    if (Obj_11B09A(c, obj) < 0) return -1;
    Obj_SetState(c, obj, HULL_TRIGGERED);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(126D92, Obj_126D92_Tick)
TQ_WRAP_OBJ(126DEC, Obj_126DEC_Tick)
TQ_WRAP_OBJ(126E84, Obj_126E84_Tick)
TQ_WRAP_OBJ(126EB4, Obj_126EB4_Tick)
TQ_WRAP_OBJ(126FA4, Obj_126FA4_Tick)
TQ_WRAP_OBJ(126FF6, Obj_126FF6_Tick)
TQ_WRAP_OBJ(12706C, Obj_12706C_Tick)
TQ_WRAP_OBJ(1270BE, Obj_1270BE_Tick)
TQ_WRAP_OBJ(12737E, Obj_12737E_Tick)
TQ_WRAP_OBJ(12739E, Obj_12739E_Tick)
TQ_WRAP_OBJ(127560, Obj_127560_Tick)
TQ_WRAP_OBJ(127584, Obj_127584_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(126D92), TQ_ROW_OBJ(126DEC), TQ_ROW_OBJ(126E84), TQ_ROW_OBJ(126EB4),
    TQ_ROW_OBJ(126FA4), TQ_ROW_OBJ(126FF6), TQ_ROW_OBJ(12706C), TQ_ROW_OBJ(1270BE),
    TQ_ROW_OBJ(12737E), TQ_ROW_OBJ(12739E), TQ_ROW_OBJ(127560), TQ_ROW_OBJ(127584),
};

}  // namespace

const tq_native_group_t tq_rows_obj_126D92 = {"obj_126D92", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
