// The guns of the boss 0x123FCA — cannon, core, fan, spreader and zoom part —
// and the seed shot the core fires. Each part sits at its offset from the
// anchor, takes the head's colour and frees itself when the head ends its parts.
#include <array>

#include "game/bosses/hand_coded_1/boss_123FCA.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/fn_0CC2DE.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t CANNON = 0x125046, CORE = 0x1250E4, FAN = 0x1253D0, SPREADER = 0x12554E;
constexpr uint32_t ZOOM = 0x125D44, ZOOM_HIDDEN = 0x125DAA;
constexpr uint32_t SEED = 0x125B0C, SEED_FLIGHT = 0x125B88, SEED_BURST = 0x125CA8, SEED_DEATH = 0x125CFA;
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR;
constexpr uint16_t RANK_TOP = 384;
constexpr uint8_t NO_DAMAGE_NO_HOMING = 0x02 | 0x08;

// Cannon.
constexpr uint32_t CANNON_ARG = 0x16108000;
constexpr uint32_t CANNON_RATE = 8704;

// Core: +36 the damage taken since the last frame, +62 a hold countdown, +58
// the offset into its word list at +12.
constexpr uint32_t CORE_FRAME = 0x039960;
constexpr uint32_t KILL_POINTS = 100000;
constexpr uint8_t CORE_FLAGS = 16;
constexpr uint32_t BOMB_DRAIN = 0x4000;  // a quarter hit point a frame
constexpr int16_t CORE_AIM_X = 14, CORE_AIM_Y = 10;
constexpr uint32_t SEEDS_AIMED = 0x0E0A0028;
constexpr uint32_t SEEDS_FAN[] = {0x0E0AB01E, 0x0E0A981E, 0x0E0A801E, 0x0E0A681E, 0x0E0A501E};
constexpr uint32_t SEEDS_SPREAD = 0x0E0A0014;
constexpr uint32_t SPREAD_ANGLE = 0x20;
constexpr uint32_t CORE_RATE_A = 3840, CORE_RATE_B = 1536;

// Fan and spreader: byte +52 their hold flag.
constexpr uint32_t HOLD = 52;
constexpr uint32_t FAN_LIST = 0x125D08, FAN_FRAME = 0x03A210, SPREADER_FRAME = 0x03A0F8;
constexpr uint32_t FAN_ARG = 0x06070000;
constexpr uint32_t FAN_RATE = 2304;
constexpr uint16_t FAN_HEADINGS[] = {0x7000, 0x6400, 0x7C00, 0x7000};
constexpr uint16_t FAN_FLASH_HEADING = 0x6400;
constexpr uint32_t SPREADER_ARGS[] = {0x2801E000, 0x2A05F000, 0x2C0B0000, 0x29111000, 0x27152000};
constexpr uint32_t WALK_CAP = 64;  // entries the spreader's second walk may pass

// Zoom part: +34 its zoom counter, the high byte the zoom.
constexpr uint32_t ZOOM_COUNTER = 34;
constexpr uint32_t ZOOM_FRAME = 0x04F1C8;
constexpr uint16_t ZOOM_STEP = 1024, ZOOM_TOP = 64511;
constexpr int16_t ZOOM_X = -112, ZOOM_Y = -56;

// Seed shot.
constexpr int16_t SEED_SPEED = 10, SEED_BASE = -12;
constexpr uint16_t SEED_SCORE = 200;
constexpr uint32_t SEED_HP = 0x50000, ONE = 0x10000;
constexpr uint32_t SEED_SHOT_ARG = 0x10100000;
constexpr uint16_t SEED_BURST_TURN = 0x1380, SEED_BURST_STEP = 0xD00;

// cmd bits.
constexpr uint8_t CMD0_SWEEP = 0x01, CMD0_CANNON = 0x02, CMD0_SPREAD3 = 0x10, CMD0_SEEDS = 0x20, CMD0_SPREAD = 0x40,
                  CMD0_CHARGE = 0x80;
constexpr uint8_t CMD1_HIDE = 0x01, CMD1_SHOT_A = 0x02, CMD1_SHOT_B = 0x04, CMD1_FAN = 0x08, CMD1_FAN_FIRE = 0x10;

uint32_t parent(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

// ((384 - rank) x k) >> 16 frames, 1 when that is 0.
bool firing_frame(native_ctx_t* c, uint32_t k) {
    uint16_t n = uint16_t((uint32_t(uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD))) * k) >> 16);
    if (n == 0) n = 1;
    return rd16(c, RAM_GAME_FRAME) % n == 0;
}

// Tests and clears a bit of an attack byte.
bool take_bit(native_ctx_t* c, uint32_t at, uint8_t bit) {
    const uint8_t v = rd8(c, at);
    wr8(c, at, v & uint8_t(~bit));
    return v & bit;
}

bool bit_set(native_ctx_t* c, uint32_t at, uint8_t bit) { return rd8(c, at) & bit; }

void spawn_shot(native_ctx_t* c, uint32_t obj, uint32_t handler, uint32_t arg) {
    Obj_Spawn(c, obj, handler, SHOT_GROUP, SHOT_GROUPS, arg);
}

// Starts of the parts with a record: offsets and box from it, +12 past it.
void part_start(native_ctx_t* c, uint32_t obj, uint32_t state) {
    Obj_11B2F6(c, obj);
    wr32(c, obj + OBJ_PARAM, Obj_InitPosBox(c, obj, rd32(c, obj + OBJ_PARAM)));
    Obj_SetState(c, obj, state);
}

// Joins the lists and flashes, takes the head's colour and is drawn at the anchor.
int place(native_ctx_t* c, uint32_t obj) {
    Obj_11B06E(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, parent(c, obj) + OBJ_COLOUR));
    return Obj_11B09A(c, obj);
}

// The count word at the part's own list plus the cursor of the list it steps.
int16_t held_count(native_ctx_t* c, uint32_t obj) {
    return s16at(c, rd32(c, obj + OBJ_PARAM) + ext_l(rd16(c, obj + OBJ_ANIM_LIST)));
}

// A hold of the animation starts with a sound once.
void hold(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + HOLD) != 0) return;
    wr8(c, obj + HOLD, 0xFF);
    Sound_PlayHooked(c, SOUND_HOLD);
}

void release(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + HOLD, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
}

// The list's hold marker: a negative count ends the hold; a zero count holds,
// bursts, and steps past the marker once the part's command bit is gone.
template <class Burst>
void hold_marker(native_ctx_t* c, uint32_t obj, uint32_t cmd, uint8_t bit, Burst burst) {
    const int16_t n = held_count(c, obj);
    if (n < 0) {
        release(c, obj);
    } else if (n == 0) {
        hold(c, obj);
        burst();
        if (!bit_set(c, cmd, bit)) wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 2));
    }
}

}  // namespace

// ---- cannon ---------------------------------------------------------------------------------------

int Obj_125016_Tick(native_ctx_t* c, uint32_t obj) {
    part_start(c, obj, CANNON);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | NO_DAMAGE_NO_HOMING);
    return 0;
}

int Obj_125046_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_Animate(c, obj, rd32(c, obj + OBJ_PARAM)) < 0) return -1;
    if (place(c, obj) < 0) return -1;
    if (bit_set(c, HB.cmd0, CMD0_CANNON) && firing_frame(c, CANNON_RATE)) spawn_shot(c, obj, PROJ_STATE_CHARGE_LONG, CANNON_ARG);
    Obj_SetState(c, obj, CANNON);
    return 0;
}

// ---- core -----------------------------------------------------------------------------------------

int Obj_1250BC_Tick(native_ctx_t* c, uint32_t obj) {
    part_start(c, obj, CORE);
    return 0;
}

namespace {

// The damage the core took goes to the boss: whole from shots of kind 0, half
// from kind 1, a quarter from the rest; the kill pays 100000.
void relay_damage(native_ctx_t* c, uint32_t obj) {
    const int32_t d = int32_t(rd32(c, obj + OBJ_HP));
    if (int32_t(rd32(c, HB.hp)) <= 0 || d == 0) return;
    wr32(c, obj + OBJ_HP, 0);
    const uint32_t by = rd32(c, obj + OBJ_HIT_PARTNER);
    const uint8_t kind = rd8(c, by + 34) & 0xFB;
    const int32_t taken = kind == 0 ? d : kind == 1 ? d >> 1 : d >> 2;
    const int32_t hp = int32_t(rd32(c, HB.hp)) + taken;
    wr32(c, HB.hp, uint32_t(hp));
    if (hp > 0) return;
    const uint32_t player = rd8(c, obj + OBJ_HIT_BY) == 1 ? rd32(c, by + OBJ_PARENT) : by;
    wr32(c, player + coll_rec::SCORE, rd32(c, player + coll_rec::SCORE) + KILL_POINTS);
}

// Step 4: the charge hold on its word list. True when the core goes straight
// to passing its hit on, without the bomb's burn.
bool charge_hold(native_ctx_t* c, uint32_t obj) {
    if (!bit_set(c, HB.cmd0, CMD0_CHARGE)) {
        wr32(c, obj + OBJ_FRAME, CORE_FRAME);
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        return false;
    }
    const int16_t t = s16at(c, obj + OBJ_ANIM_TIMER);
    if (t > 0) {
        wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(t - 1));
        return false;
    }
    if (t < 0) {
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~(CMD0_CHARGE | CMD0_SPREAD)));
        return false;
    }
    if (held_count(c, obj) != 0) return false;
    if (!bit_set(c, HB.cmd0, CMD0_SPREAD)) wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 2));
    return true;
}

}  // namespace

int Obj_1250E4_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    relay_damage(c, obj);
    wr8(c, obj + OBJ_COLL_FLAGS, CORE_FLAGS);
    if (!charge_hold(c, obj)) {
        wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | NO_DAMAGE_NO_HOMING);
        wr8(c, obj + OBJ_HIT_BY, 0);
        if (HandBoss_CanBeHit(c) && (rd8(c, RAM_BOMB_STATE) & BOMB_BURST)) {
            wr8(c, obj + OBJ_HIT_BY, 1);
            wr32(c, obj + OBJ_HIT_PARTNER, rd32(c, RAM_LINK_OBJ));
            wr32(c, obj + OBJ_HP, rd32(c, obj + OBJ_HP) - BOMB_DRAIN);
        }
    }
    const uint8_t hit = rd8(c, obj + OBJ_HIT_BY);
    if (hit != 0) {
        const uint32_t head = parent(c, obj);
        wr8(c, head + OBJ_HIT_BY, rd8(c, head + OBJ_HIT_BY) | hit);
        if (!(rd8(c, obj + OBJ_COLL_FLAGS) & 0x02)) wr8(c, obj + OBJ_HIT_BY, 0);
    }
    if (place(c, obj) < 0) return -1;

    uint32_t player = 0;
    const uint32_t a = Aim_0CC33A(c, obj, CORE_AIM_X, CORE_AIM_Y, &player) & 0xFF;
    wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~CMD0_SPREAD));
    if (bit_set(c, HB.cmd0, CMD0_SEEDS)) {
        spawn_shot(c, obj, SEED, SEEDS_AIMED | a << 8);
        for (uint32_t arg : SEEDS_FAN) spawn_shot(c, obj, SEED, arg);
    }
    if (take_bit(c, HB.cmd0, CMD0_SPREAD3)) {
        spawn_shot(c, obj, SEED, SEEDS_SPREAD | a << 8);
        spawn_shot(c, obj, SEED, SEEDS_SPREAD | ((a + SPREAD_ANGLE) & 0xFF) << 8);
        spawn_shot(c, obj, SEED, SEEDS_SPREAD | ((a - SPREAD_ANGLE) & 0xFF) << 8);
    }
    const auto aimed = [&](uint32_t handler) {
        const uint32_t jitter = rd16(c, RAM_RNG_SEED) & 0x3F00;  // the seed's high word, not stepped
        spawn_shot(c, obj, handler, (jitter + 256 * a - 8192) & 0xFFFF);
    };
    if (take_bit(c, HB.cmd1, CMD1_SHOT_A) && firing_frame(c, CORE_RATE_A)) aimed(RAM_STATE_START);
    if (take_bit(c, HB.cmd1, CMD1_SHOT_B) && firing_frame(c, CORE_RATE_B)) aimed(PROJ_STATE_MEDIUM);
    Obj_SetState(c, obj, CORE);
    return 0;
}

// ---- fan ------------------------------------------------------------------------------------------

int Obj_1253B0_Tick(native_ctx_t* c, uint32_t obj) {
    part_start(c, obj, FAN);
    return 0;
}

// While cmd1 bit 3 holds it, the fan plays its list and at the list's hold
// marker bursts five shots on rank-scaled frames while cmd1 bit 4 is set.
int Obj_1253D0_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const bool active = bit_set(c, HB.cmd1, CMD1_FAN) || rd8(c, obj + HOLD) != 0;
    if (active) {
        if (Obj_AnimFrameStep(c, obj, FAN_LIST) < 0) return -1;
    } else {
        wr32(c, obj + OBJ_FRAME, FAN_FRAME);
    }
    // Its one draw is decided before any sound goes out.
    if (!Sprite_FrameFits(c, rd32(c, obj + OBJ_FRAME))) return -1;
    if (active) {
        hold_marker(c, obj, HB.cmd1, CMD1_FAN, [&] {
            if (!bit_set(c, HB.cmd1, CMD1_FAN_FIRE) || !firing_frame(c, FAN_RATE)) return;
            const uint16_t l = HandBoss_Rand(c) & 0x1F00;
            for (uint16_t h : FAN_HEADINGS) spawn_shot(c, obj, PROJ_STATE_PAIRED, FAN_ARG | uint16_t(l + h));
            spawn_shot(c, obj, SPARK_STATE_START, FAN_ARG | uint16_t(l + FAN_FLASH_HEADING));
            Sound_PlayHooked(c, SOUND_VOLLEY);
        });
    }
    if (place(c, obj) < 0) return -1;
    Obj_SetState(c, obj, FAN);
    return 0;
}

// ---- spreader -------------------------------------------------------------------------------------

int Obj_12552E_Tick(native_ctx_t* c, uint32_t obj) {
    part_start(c, obj, SPREADER);
    return 0;
}

// As the fan, on cmd0 bit 6 and its own list; its burst is two five-way
// spreads on cmd0 bit 5, which it clears.
int Obj_12554E_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t list = rd32(c, obj + OBJ_PARAM);
    const bool active = bit_set(c, HB.cmd0, CMD0_SPREAD) || rd8(c, obj + HOLD) != 0;
    if (active) {
        if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
        // A second walk of the same counters that leaves the frame alone.
        uint32_t walked = 0;
        for (;;) {
            const int16_t n = held_count(c, obj);
            if (n <= 0) break;
            const uint16_t t = uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) + 1);
            wr16(c, obj + OBJ_ANIM_TIMER, t);
            if (n >= int16_t(t)) break;
            if (++walked > WALK_CAP) return -1;
            wr16(c, obj + OBJ_ANIM_TIMER, 0);
            wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 6));
        }
    } else {
        wr32(c, obj + OBJ_FRAME, SPREADER_FRAME);
    }
    if (!Sprite_FrameFits(c, rd32(c, obj + OBJ_FRAME))) return -1;
    if (active) {
        hold_marker(c, obj, HB.cmd0, CMD0_SPREAD, [&] {
            if (!take_bit(c, HB.cmd0, CMD0_SEEDS)) return;
            for (uint32_t arg : SPREADER_ARGS) spawn_shot(c, obj, DART_STATE_START, arg);
            for (uint32_t arg : SPREADER_ARGS) spawn_shot(c, obj, SPARK_STATE_START, arg);
            Sound_PlayHooked(c, SOUND_CHARGE_HUM);
        });
    }
    if (place(c, obj) < 0) return -1;
    Obj_SetState(c, obj, SPREADER);
    return 0;
}

// ---- zoom part ------------------------------------------------------------------------------------

int Obj_125D22_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_FRAME, ZOOM_FRAME);
    wr16(c, obj + BOSS_PART_DRAW_X, 0);
    wr16(c, obj + BOSS_PART_DRAW_Y, 0);
    wr16(c, obj + ZOOM_COUNTER, 0);
    Obj_SetState(c, obj, ZOOM);
    return 0;
}

// Grows a step a frame while cmd0 bit 0 is set, kept centred on its point;
// full grown it hides.
int Obj_125D44_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (bit_set(c, HB.cmd0, CMD0_SWEEP)) {
        const uint16_t counter = rd16(c, obj + ZOOM_COUNTER);
        if (counter > ZOOM_TOP) {
            Obj_SetState(c, obj, ZOOM_HIDDEN);
            return 0;
        }
        wr16(c, obj + ZOOM_COUNTER, uint16_t(counter + ZOOM_STEP));
    }
    wr16(c, obj + BOSS_PART_X, uint16_t(ZOOM_X));
    wr16(c, obj + BOSS_PART_Y, uint16_t(ZOOM_Y));
    const uint8_t z = rd8(c, obj + ZOOM_COUNTER);
    wr8(c, obj + OBJ_ZOOM, z);
    wr8(c, obj + OBJ_ZOOM + 1, z);
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const int32_t h = s16at(c, frame), w = s16at(c, frame + 2);
    wr16(c, obj + BOSS_PART_Y, uint16_t(rd16(c, obj + BOSS_PART_Y) + ((int8_t(z) * h) >> 5)));
    wr16(c, obj + BOSS_PART_X, uint16_t(rd16(c, obj + BOSS_PART_X) + ((int8_t(z) * w) >> 5)));
    if (Obj_11B09A(c, obj) < 0) return -1;
    Obj_SetState(c, obj, ZOOM);
    return 0;
}

int Obj_125DAA_Tick(native_ctx_t* c, uint32_t obj) {
    if (bit_set(c, HB.cmd1, CMD1_HIDE)) {
        Obj_SetState(c, obj, ZOOM_HIDDEN);
        return 0;
    }
    wr16(c, obj + ZOOM_COUNTER, 0);
    Obj_SetState(c, obj, ZOOM);
    return 0;
}

// ---- seed shot ------------------------------------------------------------------------------------

// Argument: s8 x and s8 y offsets from the core's point, the heading byte
// and the flight time in frames.
int Obj_125B0C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + OBJ_BOX_LEFT, 2);
    wr16(c, obj + OBJ_BOX_RIGHT, 22);
    wr16(c, obj + OBJ_BOX_TOP, 2);
    wr16(c, obj + OBJ_BOX_BOTTOM, 22);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr16(c, obj + OBJ_SPEED, uint16_t(SEED_SPEED));
    wr16(c, obj + BOSS_PART_X, uint16_t(SEED_BASE + int8_t(arg >> 24)));
    wr16(c, obj + BOSS_PART_Y, uint16_t(SEED_BASE + int8_t(arg >> 16)));
    const uint32_t core = parent(c, obj);
    wr32(c, obj + OBJ_X, rd32(c, core + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, core + OBJ_Y));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + BOSS_PART_X)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, obj + BOSS_PART_Y)));
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr32(c, obj + OBJ_ATTACK, ONE);
    wr16(c, obj + BOSS_OBJ_SCORE, SEED_SCORE);
    wr16(c, obj + OBJ_ANGLE, uint16_t(arg & 0xFF00));
    const uint8_t heading = uint8_t(arg >> 8);
    wr8(c, obj + OBJ_FLIP, heading < 0x40 || heading >= 0xC0 ? 1 : 0);  // pointing right
    wr16(c, obj + OBJ_TIMER, uint16_t(arg & 0xFF));
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr32(c, obj + OBJ_HP, SEED_HP);
    Obj_SetState(c, obj, SEED_FLIGHT);
    return 0;
}

namespace {

// Destroyed or shut down: a crack and one fragment, whose argument carries the
// frame's size where the fragment reads its kind.
int seed_death(native_ctx_t* c, uint32_t obj) {
    Sound_PlayHooked(c, SOUND_DESTROYED);
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint32_t h = (8u * rd16(c, frame)) & 0xF8, w = (8u * rd16(c, frame + 2)) & 0xF8;
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, h << 8 | w);
    Obj_SetState(c, obj, SEED_DEATH);
    return 0;
}

}  // namespace

// Flies its time or until it leaves the screen, then bursts into four shots
// fanned around the player.
int Obj_125B88_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) return seed_death(c, obj);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        uint32_t by = rd32(c, obj + OBJ_HIT_PARTNER);
        const uint8_t hit = rd8(c, obj + OBJ_HIT_BY);
        if (hit == 1 || hit == 2) by = rd32(c, by + OBJ_PARENT);
        wr32(c, by + coll_rec::SCORE, rd32(c, by + coll_rec::SCORE) + rd16(c, obj + BOSS_OBJ_SCORE));
        return seed_death(c, obj);
    }
    if (Obj_Animate(c, obj, FAN_LIST) < 0) return -1;
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        const uint32_t scorer = rd32(c, RAM_SCORING_PLAYER);
        wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + rd16(c, obj + BOSS_OBJ_SCORE));
        if (Obj_ExplodeTick(c, obj) < 0) return -1;
    }
    Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE));
    HandBoss_CollJoin(c, obj);
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    const bool on_screen = x + 32 >= 0 && y + 32 >= 0 && x <= 320 && y <= 232;
    if (on_screen && !Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    uint32_t player = 0;
    const uint16_t m = uint16_t((Aim_0CC33A(c, obj, 16, 16, &player) << 8) + SEED_BURST_TURN);
    for (uint32_t j = 0; j < 4; j++) spawn_shot(c, obj, PROJ_STATE_FAST, SEED_SHOT_ARG | uint16_t(m - SEED_BURST_STEP * j));
    Obj_SetState(c, obj, SEED_BURST);
    return 0;
}

int Obj_125CA8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

int Obj_125CFA_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(125016, Obj_125016_Tick)
TQ_WRAP_OBJ(125046, Obj_125046_Tick)
TQ_WRAP_OBJ(1250BC, Obj_1250BC_Tick)
TQ_WRAP_OBJ(1250E4, Obj_1250E4_Tick)
TQ_WRAP_OBJ(1253B0, Obj_1253B0_Tick)
TQ_WRAP_OBJ(1253D0, Obj_1253D0_Tick)
TQ_WRAP_OBJ(12552E, Obj_12552E_Tick)
TQ_WRAP_OBJ(12554E, Obj_12554E_Tick)
TQ_WRAP_OBJ(125B0C, Obj_125B0C_Tick)
TQ_WRAP_OBJ(125B88, Obj_125B88_Tick)
TQ_WRAP_OBJ(125CA8, Obj_125CA8_Tick)
TQ_WRAP_OBJ(125CFA, Obj_125CFA_Tick)
TQ_WRAP_OBJ(125D22, Obj_125D22_Tick)
TQ_WRAP_OBJ(125D44, Obj_125D44_Tick)
TQ_WRAP_OBJ(125DAA, Obj_125DAA_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(125016), TQ_ROW_OBJ(125046), TQ_ROW_OBJ(1250BC), TQ_ROW_OBJ(1250E4), TQ_ROW_OBJ(1253B0),
    TQ_ROW_OBJ(1253D0), TQ_ROW_OBJ(12552E), TQ_ROW_OBJ(12554E), TQ_ROW_OBJ(125B0C), TQ_ROW_OBJ(125B88),
    TQ_ROW_OBJ(125CA8), TQ_ROW_OBJ(125CFA), TQ_ROW_OBJ(125D22), TQ_ROW_OBJ(125D44), TQ_ROW_OBJ(125DAA),
};

}  // namespace

const tq_native_group_t tq_rows_obj_125016 = {"obj_125016", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
