// The posing boss's parts. The weapon body and the weak point choose their
// pose record the same way: the pieces' fixed pose n while one is set, else
// the rest pose, the attack animation while cmd0 bit 7 runs it, or the rest
// pose held while cmd0 bit 5 is set. A fixed or attack pose marks +52 0xFF:
// the body then takes no hits and its parent's colour, and the weak point,
// which flips its +52 each frame, joins the collision lists.
#include "game/bosses/hand_coded_1/fn_11FB0A.h"

#include <array>

#include "game/bosses/hand_coded_1/fn_12001C.h"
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
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t GUN = 0x11FB0A, WEAPON_BODY = 0x11FBEC, WEAK_POINT = 0x11FEDE;
constexpr uint32_t ROCK = 0x120A9C;
constexpr uint16_t EFFECT_GROUP = ENEMY_GROUP_FIRST, SHOT_GROUP = SHOT_GROUP_FIRST, PARTICLE_GROUP = EXPLOSION_GROUP_FIRST, GROUPS = GROUP_PAIR;

// The part record at +12 of the weapon body and the weak point.
enum : uint32_t {
    PART_ANIM = 16,       // the attack animation {s16 count, u32 pose record}
    PART_REST_POSE = 18,  // u32 pose record; the fixed poses 1, 2 ... from offset 0
    ANIM_POINTER = 12,    // + the cursor: the pointer of the entry before the current one
};
// The gun's pose record.
enum : uint32_t { GUN_FRAME = 0, GUN_BOX = 4 };

enum : uint32_t {
    BODY_PAID = 34,  // u8 0xFF once its kill is paid
    HITTER_KIND = 34,  // u8 of the hitting object: its damage class, bit 2 aside
};
constexpr uint8_t POSE_SHOWN = 0xFF, CAN_BE_HIT = 0x10;
constexpr uint8_t KIND_IGNORED = 0x04, KIND_WHOLE = 0, KIND_QUARTER = 1, KIND_SPARK_SPREAD = 6;
constexpr uint8_t HIT_BY_SHIP = 2;

constexpr uint16_t RANK_TOP = 384;
constexpr uint32_t MISSILE_RANK_SCALE = 5, MISSILE_RANK_SHIFT = 7;
constexpr uint32_t POD_RANK_SHIFT = 6, ROCK_RANK_SHIFT = 7, GRENADE_RANK_SHIFT = 7;
constexpr uint32_t POD_ARG = 0x10106000, ROCK_ARG = 0x1810A000, DRONE_ARG = 0x0E105000, GRENADE_ARG = 0x10148800;
constexpr uint32_t BODY_DEBRIS = 3;
constexpr uint32_t BODY_POINTS = 30000, WEAK_POINT_POINTS = 100000;
constexpr uint32_t DESTROYED_PART_RANK = 76895;  // to ram_rank_aux
constexpr uint32_t WEAK_POINT_D1 = 2;
constexpr int16_t PULL_DX = 8, PULL_DY = 12, PULL_MIN = 6;
constexpr uint32_t PLAYERS_CAP = 2;  // the list holds two records

// cmd0 and cmd1 bits.
constexpr uint8_t CMD0_ROCKS = 0x01, CMD0_CHARGE = 0x02, CMD0_PULL = 0x04, CMD0_MISSILES = 0x10;
constexpr uint8_t CMD0_REST_POSE = 0x20, CMD0_RUN_ON = 0x40, CMD0_ATTACK = 0x80;
constexpr uint8_t CMD1_DRONE = 0x20, CMD1_PODS = 0x40, CMD1_GRENADES = 0x80;

uint16_t rank_left(native_ctx_t* c) { return uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD)); }
uint16_t game_frame(native_ctx_t* c) { return rd16(c, RAM_GAME_FRAME); }
uint32_t parent(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

// Every frame once the period is 0, else on its multiples of the game frame.
bool due(native_ctx_t* c, uint16_t period) { return period == 0 || game_frame(c) % period == 0; }

// The pose record the object shows, loaded as the pieces load theirs. 0, or
// -1 when the attack animation's walk declines.
int select_pose(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    const uint8_t n = rd8(c, RAM_PIECES_POSE);
    uint32_t pose = 0;
    if (n != 0) {
        wr8(c, obj + OBJ_COLL_FLAGS, POSE_SHOWN);
        pose = rd32(c, rec + 4 * (n - 1u));
    } else {
        wr32(c, obj + OBJ_FRAME, rd32(c, rec + PART_REST_POSE));
        if (rd8(c, HB.cmd0) & CMD0_REST_POSE) {
            wr8(c, obj + OBJ_COLL_FLAGS, POSE_SHOWN);
            pose = rd32(c, obj + OBJ_FRAME);
        } else if (rd8(c, HB.cmd0) & CMD0_ATTACK) {
            if (Obj_AnimFrameStep(c, obj, rec + PART_ANIM) < 0) return -1;
            const int16_t count = s16at(c, rec + PART_ANIM + rd16(c, obj + OBJ_ANIM_LIST));
            // At a hold or the end the entry before stays shown; with cmd0
            // bit 6 a hold is stepped over.
            if (count <= 0) {
                if (count < 0) clear_bits(c, HB.cmd0, CMD0_ATTACK | CMD0_RUN_ON);
                else if (rd8(c, HB.cmd0) & CMD0_RUN_ON) wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 2));
                wr32(c, obj + OBJ_FRAME, rd32(c, rec + rd16(c, obj + OBJ_ANIM_LIST) + ANIM_POINTER));
            }
            wr8(c, obj + OBJ_COLL_FLAGS, POSE_SHOWN);
            pose = rd32(c, obj + OBJ_FRAME);
        } else {
            wr8(c, obj + OBJ_COLL_FLAGS, 0);
            pose = rd32(c, rec + PART_REST_POSE);
            wr16(c, obj + OBJ_ANIM_LIST, 0);
            wr16(c, obj + OBJ_ANIM_TIMER, 0);
        }
    }
    r->a[1] = pose;
    return Fn_12048C(c, r);
}

// A random point of the weak point's box, or the middle of where the two
// boxes overlap.
void spark_point(native_ctx_t* c, uint32_t obj, int16_t* x, int16_t* y) {
    const uint32_t hitter = rd32(c, obj + OBJ_HIT_PARTNER);
    const int16_t ox = s16at(c, obj + OBJ_X), oy = s16at(c, obj + OBJ_Y);
    const int16_t left = s16at(c, obj + OBJ_BOX_LEFT), right = s16at(c, obj + OBJ_BOX_RIGHT);
    const int16_t top = s16at(c, obj + OBJ_BOX_TOP), bottom = s16at(c, obj + OBJ_BOX_BOTTOM);
    if (rd8(c, hitter + HITTER_KIND) == KIND_SPARK_SPREAD || rd8(c, obj + OBJ_HIT_BY) == HIT_BY_SHIP) {
        const auto spread = [&](uint16_t draw, int16_t lo, int16_t hi) {
            const uint16_t span = uint16_t(hi - lo);
            return int16_t(lo + (span != 0 ? draw % span : draw));
        };
        *y = int16_t(oy + spread(HandBoss_Rand(c), top, bottom));
        *x = int16_t(ox + spread(HandBoss_Rand(c), left, right));
        return;
    }
    const int16_t hx = s16at(c, hitter + OBJ_X), hy = s16at(c, hitter + OBJ_Y);
    const auto middle = [](int16_t own_lo, int16_t other_lo, int16_t other_hi, int16_t own_hi) {
        const int16_t lo = own_lo > other_lo ? own_lo : other_lo, hi = other_hi < own_hi ? other_hi : own_hi;
        return int16_t(int16_t(lo + hi) >> 1);
    };
    *x = middle(int16_t(ox + left), int16_t(hx + s16at(c, hitter + OBJ_BOX_LEFT)),
                int16_t(hx + s16at(c, hitter + OBJ_BOX_RIGHT)), int16_t(ox + right));
    *y = middle(int16_t(oy + top), int16_t(hy + s16at(c, hitter + OBJ_BOX_TOP)),
                int16_t(hy + s16at(c, hitter + OBJ_BOX_BOTTOM)), int16_t(oy + bottom));
}

// The players drift toward the point (x + 8, y + 12), each by its own
// random 6-13 table units.
void pull_players(native_ctx_t* c, int16_t x, int16_t y) {
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    for (int16_t i = 0; i < n; i++) {
        const uint32_t player = rd32(c, RAM_PLAYERS_IN_PLAY + 4u * uint32_t(i));
        const uint8_t e = uint8_t(Obj_Atan2(c, int16_t(x + PULL_DX - s16at(c, player + OBJ_X)),
                                            int16_t(y - s16at(c, player + OBJ_Y) + PULL_DY)));
        const int32_t g = (HandBoss_Rand(c) & 7) + PULL_MIN;
        wr32(c, player + OBJ_X, rd32(c, player + OBJ_X) + uint32_t(g * HandBoss_Cosine(c, e)));
        wr32(c, player + OBJ_Y, rd32(c, player + OBJ_Y) + uint32_t(g * HandBoss_Sine(c, e)));
    }
}

}  // namespace

// ---- gun ----------------------------------------------------------------------------------------------

int Fn_11FB0A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t pose = rd32(c, rd32(c, obj + OBJ_PARAM) + 4u * rd8(c, RAM_PIECES_POSE));
    wr32(c, obj + OBJ_FRAME, rd32(c, pose + GUN_FRAME));
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, pose + GUN_BOX)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, pose + GUN_BOX + 1)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, pose + GUN_BOX + 2)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, pose + GUN_BOX + 3)));
    if (rd8(c, HB.cmd0) & CMD0_MISSILES) {
        // One missile a period, the eight arguments in turn by the period count.
        const uint16_t period = uint16_t((uint32_t(rank_left(c)) * MISSILE_RANK_SCALE) >> MISSILE_RANK_SHIFT);
        const uint16_t frame = game_frame(c);
        if (period == 0) {
            Obj_Spawn(c, obj, HOMING_STATE_MISSILE, SHOT_GROUP, GROUPS,
                      rd32(c, POSING_ROM_MISSILE_ARGS + 4u * (frame & 7)));
        } else {
            const uint16_t turn = frame / period, rest = frame % period;
            r->d[0] = uint32_t(turn) << 16 | rest;
            if (rest == 0)
                Obj_Spawn(c, obj, HOMING_STATE_MISSILE, SHOT_GROUP, GROUPS,
                          rd32(c, POSING_ROM_MISSILE_ARGS + 4u * (turn & 7)));
        }
    }
    Obj_11B06E(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, parent(c, obj) + OBJ_COLOUR));
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, GUN);
    return 0;
}

// ---- weapon body --------------------------------------------------------------------------------------

// Destroyed, it shows its destroyed frame for good but goes on throwing
// what the attack bits ask for.
int Fn_11FBEC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const bool pulls = !HandBoss_Shutdown(c) && (rd8(c, HB.cmd0) & CMD0_PULL) && !Bomb_VortexOpen(c);
    if (pulls && s16at(c, RAM_PLAYERS_IN_PLAY_COUNT) > int16_t(PLAYERS_CAP)) return -1;
    if (select_pose(c, r, obj) < 0) return -1;
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        set_bits(c, HB.cmd0, CMD0_REST_POSE);
        wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
        if (rd8(c, obj + BODY_PAID) == 0) {
            // The draw's decline must come before the sound, which is not undone.
            if (!Sprite_FrameFits(c, ROM_FRAME_BLANK)) return -1;
            Sound_PlayHooked(c, SOUND_EXPLOSION);
            Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, EFFECT_GROUP, GROUPS, Obj_13E4D0(c, obj, BODY_DEBRIS));
            wr8(c, obj + BODY_PAID, 0xFF);
            add_long(c, Obj_0CBDDE(c, obj) + coll_rec::SCORE, BODY_POINTS);
            wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + DESTROYED_PART_RANK);
        }
    } else if (rd8(c, obj + OBJ_COLL_FLAGS) != 0) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, parent(c, obj) + OBJ_COLOUR));
    } else {
        set_bits(c, obj + OBJ_COLL_FLAGS, CAN_BE_HIT);
        if (HandBoss_CanBeHit(c) && rd32(c, obj + OBJ_BOX_LEFT) != 0) HandBoss_CollJoin(c, obj);
        Obj_11C32C(c, obj);
    }
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;

    const uint16_t left = rank_left(c);
    if ((rd8(c, HB.cmd1) & CMD1_PODS) && due(c, left >> POD_RANK_SHIFT))
        Obj_Spawn(c, obj, POSING_HOMING_POD, EFFECT_GROUP, GROUPS, ((HandBoss_Rand(c) & 63u) << 8) + POD_ARG);
    if ((rd8(c, HB.cmd0) & CMD0_ROCKS) && due(c, left >> ROCK_RANK_SHIFT)) {
        Obj_Spawn(c, obj, ROCK, SHOT_GROUP, GROUPS, ((HandBoss_Rand(c) & 31u) << 8) + ROCK_ARG);
        Sound_PlayHooked(c, SOUND_DROP);
    }
    if (!HandBoss_Shutdown(c)) {
        if (pulls) pull_players(c, s16at(c, obj + OBJ_X), s16at(c, obj + OBJ_Y));
        if (rd8(c, HB.cmd0) & CMD0_CHARGE)
            Obj_Spawn(c, obj, POSING_CHARGE_PARTICLE, PARTICLE_GROUP, GROUPS, 0);
    }
    const uint8_t cmd1 = rd8(c, HB.cmd1);
    clear_bits(c, HB.cmd1, CMD1_DRONE);
    if (cmd1 & CMD1_DRONE)
        Obj_Spawn(c, obj, POSING_DRONE, EFFECT_GROUP, GROUPS,
                  (((HandBoss_Rand(c) >> 8) & 127u) << 8) + DRONE_ARG);
    if ((rd8(c, HB.cmd1) & CMD1_GRENADES) && due(c, left >> GRENADE_RANK_SHIFT)) {
        Obj_Spawn(c, obj, POSING_GRENADE, EFFECT_GROUP, GROUPS,
                  (((HandBoss_Rand(c) >> 8) & 63u) << 8) + GRENADE_ARG);
        Sound_PlayHooked(c, SOUND_DROP);
    }
    Obj_SetState(c, obj, WEAPON_BODY);
    return 0;
}

// ---- weak point ---------------------------------------------------------------------------------------

// The damage class of the hitter passes the damage whole, a quarter or an
// eighth; the kill pays 100000 points.
int Fn_11FEDE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    r->d[0] = WEAK_POINT_POINTS;
    r->d[1] = WEAK_POINT_D1;
    const int32_t damage = int32_t(rd32(c, obj + OBJ_HP));
    if (int32_t(rd32(c, HB.hp)) > 0 && damage != 0) {
        wr32(c, obj + OBJ_HP, 0);
        const uint8_t kind = rd8(c, rd32(c, obj + OBJ_HIT_PARTNER) + HITTER_KIND) & uint8_t(~KIND_IGNORED);
        const int32_t passed = kind == KIND_WHOLE ? damage : kind == KIND_QUARTER ? damage >> 2 : damage >> 3;
        const int32_t hp = int32_t(rd32(c, HB.hp) + uint32_t(passed));
        wr32(c, HB.hp, uint32_t(hp));
        if (hp <= 0) add_long(c, Obj_0CBDDE(c, obj) + coll_rec::SCORE, WEAK_POINT_POINTS);
    }
    HandBoss_HitSpark(c, obj, spark_point);
    if (select_pose(c, r, obj) < 0) return -1;
    const uint8_t flags = uint8_t(~rd8(c, obj + OBJ_COLL_FLAGS));
    wr8(c, obj + OBJ_COLL_FLAGS, flags);
    if (flags != 0) {
        wr8(c, obj + OBJ_COLOUR, 0);
    } else {
        wr8(c, obj + OBJ_COLL_FLAGS, CAN_BE_HIT);
        if (HandBoss_CanBeHit(c) && rd32(c, obj + OBJ_BOX_LEFT) != 0) Coll_AddEnemyHazard_Regs(c, r, obj);
        Obj_11C32C(c, obj);
    }
    wr16(c, obj + OBJ_X, uint16_t(s16at(c, obj + BOSS_PART_X) + HandBoss_AnchorX(c)));
    const uint16_t y = uint16_t(s16at(c, obj + BOSS_PART_Y) + HandBoss_AnchorY(c));
    wr16(c, obj + OBJ_Y, y);
    tq_set_low_word(&r->d[0], y);
    Obj_SetState(c, obj, WEAK_POINT);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(11FB0A)
TQ_WRAP_FN(11FBEC)
TQ_WRAP_FN(11FEDE)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(11FB0A), TQ_ROW_FN(11FBEC), TQ_ROW_FN(11FEDE)};

}  // namespace

const tq_native_group_t tq_rows_fn_11FB0A = {"fn_11FB0A", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
