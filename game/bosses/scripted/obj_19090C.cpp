// The hanging-chain boss's chain: a head and eleven links in a list through
// +98 (toward the head) and +102 (toward the tail). The head does the
// kinematics for all of them: a bending impulse runs from the tail and from
// the head along the chain, dying away from link to link; each object then
// hangs one segment on from the one before at the sum of its bend, the spin
// and its fixed angle; and the whole chain is shifted so that the pinned
// object follows the controller's script. The links pass their hits on to
// the controller, bounce player shots back while the chain spins, and fire
// volleys in the patterns of a ROM table.
#include <array>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_19090C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_19090C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1909B2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_190AA6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_190B1A_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t SHOT_RING = 0x181AEC, SHOT_VOLLEY = 0x18048A;

constexpr uint32_t ROM_LINKS = 0x190F8E;         // by link index: {u32 animation, u8 length, u8 angle offset}
constexpr uint32_t ROM_VOLLEY_PATTERNS = 0x190EE6;  // u32 per pattern: twelve u16 masks of the links that fire

// The head's own segment and angle, and the bend defaults it sets.
constexpr uint16_t HEAD_LENGTH = 0x5A00, HEAD_ANGLE_OFFSET = 0xC600;
constexpr uint16_t LAST_LINK = 10, BEND_SHIFT = 2, BEND_FULL = 512;
constexpr int16_t BEND_LIMIT = 4096;  // how far a link may bend from its neighbour
constexpr uint8_t EXT_BEND_RESET = 0x80;

// Shot kinds a spinning chain does not bounce back.
constexpr uint32_t SHOT_KIND = 34, SHOT_VEL_X = 72, SHOT_VEL_Y = OBJ_BEHAVIOUR_TIMER;

constexpr uint8_t ATK_AIMED = 0x02, ATK_VOLLEYS = 0x04, ATK_TIP_OPEN = 0x10;
constexpr uint8_t CTL_RING = 0x40, CTL_TIP_SHOT = 0x80;
constexpr uint8_t VOLLEY_STEPS = 12;
constexpr int16_t WATER_TOP = 186, WATER_BOTTOM = 300;

// The links carrying decorations, and their records.
constexpr uint32_t DECORATIONS_7_9[] = {0x1911A2, 0x1911B2, 0x1911C2};
constexpr uint32_t DECORATIONS_TIP[] = {0x1911D2, 0x1911E6, 0x1911FA};

uint8_t high(native_ctx_t* c, uint32_t at) { return rd8(c, at); }
uint32_t prev(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + CB_PREV); }
uint32_t next_link(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + CB_NEXT); }

// The 68k's asr.w by a register: counts of 16 and more leave the sign.
int16_t asr16(int16_t v, uint16_t n) {
    n &= 63;
    return int16_t(n >= 16 ? (v < 0 ? -1 : 0) : v >> n);
}

// ---- bending and placing ------------------------------------------------------------

// The counts the walks take from the block, each capped at the chain's
// length: a longer walk is left to the 68k.
bool walks_fit(native_ctx_t* c) {
    const uint16_t pin = rd16(c, CB_PIN_INDEX), last = rd16(c, CB_LAST_LINK);
    const int16_t tail_walk = int16_t(last - pin), head_walk = s16at(c, CB_BEND_FWD_COUNT);
    return pin < CB_CHAIN_OBJECTS && last < CB_CHAIN_OBJECTS - 1 && tail_walk < int16_t(CB_CHAIN_OBJECTS) &&
           head_walk < int16_t(CB_CHAIN_OBJECTS);
}

void bend(native_ctx_t* c, uint32_t head) {
    const uint16_t shift = rd16(c, CB_BEND_SHIFT);
    int16_t step = s16at(c, CB_BEND_FULL);
    if (!(rd8(c, SB_FLAGS_EXT) & EXT_BEND_RESET)) step = asr16(s16at(c, CB_BEND_STEP), shift);
    wr16(c, CB_BEND_STEP, uint16_t(step));
    const uint8_t dir = rd8(c, CB_BEND_DIR);

    const int16_t tail_walk = int16_t(rd16(c, CB_LAST_LINK) - rd16(c, CB_PIN_INDEX));
    if (tail_walk >= 0) {
        const uint32_t last = prev(c, head);
        const int16_t d = (dir & 0x80) ? step : dir != 0 ? int16_t(-step) : ChainBoss_Straighten(c, last, step);
        ChainBoss_BendPass(c, last, uint32_t(tail_walk) + 1, CB_PREV, d, shift);
    }
    const int16_t head_walk = s16at(c, CB_BEND_FWD_COUNT);
    if (head_walk >= 0) {
        const int16_t d = (dir & 0x80) ? int16_t(-step) : dir != 0 ? step : ChainBoss_Straighten(c, head, step);
        ChainBoss_BendPass(c, head, uint32_t(head_walk) + 1, CB_NEXT, d, shift);
    }
}

// ---- links ------------------------------------------------------------------------------

void spawn_decorations(native_ctx_t* c, uint32_t link, uint8_t i) {
    if (i >= 7 && i <= 9) Obj_Spawn(c, link, CB_CHAIN_STATE_DECORATION, ENEMY_GROUP_FIRST, GROUP_PAIR, DECORATIONS_7_9[i - 7]);
    if (i != CB_TIP) return;
    for (const uint32_t rec : DECORATIONS_TIP) Obj_Spawn(c, link, CB_CHAIN_STATE_DECORATION, ENEMY_GROUP_FIRST + 1, 1, rec);
    Obj_Spawn(c, link, CB_CHAIN_STATE_MOUTH, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
}

// The tip dies with the boss, and opens when asked while it hangs straight.
// The sound of the opening is left in `sound` for the end of the frame.
int tip(native_ctx_t* c, uint32_t obj, int16_t* sound) {
    if (int32_t(rd32(c, SB_HP)) <= 0) return ScriptBoss_StartAnim(c, obj, CB_CHAIN_ANIM_TIP_DEAD);
    const uint8_t attack = rd8(c, SB_ATTACK_BITS);
    if (rd8(c, obj + OBJ_ANGLE) != 0 || !(attack & ATK_TIP_OPEN)) return 0;
    wr8(c, SB_ATTACK_BITS, attack & ~ATK_TIP_OPEN);
    if (ScriptBoss_StartAnim(c, obj, CB_CHAIN_ANIM_TIP_OPEN) < 0) return -1;
    *sound = SOUND_AIM;
    return 0;
}

// Volleys: on each firing frame the links whose bit is set in the pattern's
// current mask fire, aimed at the player in a fan across the links or
// straight out of the chain's side.
int volley(native_ctx_t* c, uint32_t obj, uint8_t i) {
    if (!(rd8(c, SB_ATTACK_BITS) & ATK_VOLLEYS)) {
        wr16(c, obj + CB_VOLLEY_STEP, 0);
        return 0;
    }
    const int fire = ScriptBoss_RankFire(c, 348, 7, 8, RankProduct::word);
    if (fire <= 0) return fire;
    const uint16_t step = rd16(c, obj + CB_VOLLEY_STEP);
    const uint32_t pattern = rd32(c, ROM_VOLLEY_PATTERNS + 4 * rd16(c, CB_VOLLEY_PATTERN));
    if (rd16(c, pattern + 2 * step) & (1u << i)) {
        uint8_t angle;
        if (rd8(c, SB_ATTACK_BITS) & ATK_AIMED) {
            const uint32_t aim = Obj_AimAtPlayer17AF9A(c, rd32(c, RAM_TARGET_PLAYER), s16at(c, obj + OBJ_WORLD_X),
                                                       s16at(c, obj + OBJ_WORLD_Y));
            angle = uint8_t(aim + 4 * i - 20);
        } else {
            angle = uint8_t(rd8(c, obj + OBJ_ANGLE) - 64);
        }
        Obj_Spawn(c, obj, SHOT_VOLLEY, SHOT_GROUP_FIRST, GROUP_PAIR, angle);
    }
    wr16(c, obj + CB_VOLLEY_STEP, step + 1 >= VOLLEY_STEPS ? 0 : uint16_t(step + 1));
    return 0;
}

}  // namespace

bool ChainBoss_Deflect(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_HIT_BY) != 1) return false;
    const uint32_t shot = rd32(c, obj + OBJ_HIT_PARTNER);
    const uint8_t kind = rd8(c, shot + SHOT_KIND);
    if (kind == 0 || (kind >= 4 && kind <= 6)) return false;
    const int32_t vx = int32_t(rd32(c, shot + SHOT_VEL_X));
    if (vx >= 0) wr32(c, shot + SHOT_VEL_X, uint32_t(-vx));
    add_word(c, shot + SHOT_VEL_Y, Obj_RandRange(c, 4));
    wr8(c, shot + OBJ_FLIP, rd8(c, shot + OBJ_FLIP) | 0x01);
    wr8(c, shot + OBJ_COLOUR, 4);
    wr32(c, shot + OBJ_ATTACK, 0);
    return true;
}

void ChainBoss_Wobble(native_ctx_t* c, uint32_t obj, uint8_t n) {
    if (rd8(c, SB_CTL_BITS) & CB_CTL_STILL) return;
    const uint32_t row = CB_CHAIN_ROM_WOBBLE + 4 * ((n + (rd16(c, RAM_GAME_FRAME) >> 3)) & 7);
    add_word(c, obj + OBJ_X, s16at(c, row));
    add_word(c, obj + OBJ_Y, s16at(c, row + 2));
}

// The adjustment that brings a bend back toward straight.
int16_t ChainBoss_Straighten(native_ctx_t* c, uint32_t obj, int16_t step) {
    const uint8_t bend = high(c, obj + CB_BEND);
    return (bend & 0x80) ? step : bend != 0 ? int16_t(-step) : 0;
}

// One pass of the impulse over `count` objects from `from`, each compared
// with its neighbour along `toward` (the next object of the pass): a link
// that would end up more than BEND_LIMIT from it keeps its bend, and the
// impulse carries on from the difference the pass leaves.
void ChainBoss_BendPass(native_ctx_t* c, uint32_t from, uint32_t count, uint32_t toward, int16_t d, uint16_t shift) {
    uint32_t obj = from;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t other = rd32(c, obj + toward);
        const uint16_t bend = rd16(c, obj + CB_BEND), theirs = rd16(c, other + CB_BEND);
        int16_t gap = int16_t(uint16_t(bend + d) - theirs);
        if (gap < 0) gap = int16_t(-gap);
        if (gap <= BEND_LIMIT) {
            uint16_t bent = uint16_t(bend + d);
            if ((bent >> 8) == 0xFF) bent = 0;
            wr16(c, obj + CB_BEND, bent);
        }
        d = asr16(int16_t(rd16(c, obj + CB_BEND) - theirs), shift);
        obj = other;
    }
}

// Each object hangs one segment on from the one before it.
void ChainBoss_Place(native_ctx_t* c, uint32_t head) {
    wr8(c, head + OBJ_ANGLE, uint8_t(high(c, head + CB_BEND) + high(c, head + CB_SPIN)));
    uint32_t obj = head;
    for (uint32_t i = 0; i <= rd16(c, CB_LAST_LINK); i++) {
        const uint8_t a = uint8_t(high(c, obj + CB_BEND) + high(c, obj + CB_SPIN) + high(c, obj + CB_ANGLE_OFFSET));
        const int32_t length = high(c, obj + CB_LENGTH);
        const int32_t cos = s16at(c, ROM_COSINE + 2 * a), sin = s16at(c, ROM_SINE + 2 * a);
        const uint32_t n = next_link(c, obj);
        wr32(c, n + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + uint32_t(cos * length));
        wr32(c, n + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + uint32_t(sin * length));
        wr8(c, n + OBJ_ANGLE, uint8_t(high(c, n + CB_BEND) + high(c, n + CB_SPIN)));
        obj = n;
    }
}

// ---- head ---------------------------------------------------------------------------------

int Obj_19090C_Tick(native_ctx_t* c, uint32_t obj) {
    uint32_t last = obj;
    for (uint32_t i = 0; i <= LAST_LINK; i++) {
        const uint32_t link = Obj_Spawn(c, obj, CB_CHAIN_STATE_LINK_START, ENEMY_GROUP_FIRST + 1, 1, i);
        wr32(c, link + CB_PREV, last);
        wr32(c, last + CB_NEXT, link);
        last = link;
    }
    wr32(c, obj + CB_PREV, last);
    Obj_17A7FA(c, obj);
    wr16(c, obj + CB_LENGTH, HEAD_LENGTH);
    wr16(c, obj + CB_ANGLE_OFFSET, HEAD_ANGLE_OFFSET);
    wr16(c, obj + CB_SPIN, 0);
    wr16(c, obj + CB_BEND, 0);
    wr16(c, CB_LAST_LINK, LAST_LINK);
    wr16(c, CB_BEND_SHIFT, BEND_SHIFT);
    wr16(c, CB_BEND_FULL, BEND_FULL);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, parent + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y)));
    if (!walks_fit(c)) return -1;
    bend(c, obj);
    ChainBoss_Place(c, obj);
    Obj_SetState(c, obj, CB_CHAIN_STATE_HEAD);
    return 0;
}

int Obj_1909B2_Tick(native_ctx_t* c, uint32_t obj) {
    if (!walks_fit(c)) return -1;
    const uint32_t controller = rd32(c, obj + OBJ_PARENT);

    // The pinned object goes wherever the controller's script moved it.
    uint32_t pin = obj;
    for (uint16_t k = rd16(c, CB_PIN_INDEX); k > 0; k--) pin = next_link(c, pin);
    wr32(c, CB_PIN_OBJ, pin);
    const int16_t pin_x = int16_t(rd16(c, controller + OBJ_WORLD_X) + rd16(c, pin + OBJ_WORLD_X) - rd16(c, SB_PREV_ANCHOR_X));
    const int16_t pin_y = int16_t(rd16(c, controller + OBJ_WORLD_Y) + rd16(c, pin + OBJ_WORLD_Y) - rd16(c, SB_SAVED_ANCHOR_Y));
    wr16(c, CB_PIN_X, uint16_t(pin_x));
    wr16(c, CB_PIN_Y, uint16_t(pin_y));
    wr16(c, CB_PIN_ANGLE, rd16(c, pin + CB_BEND));

    ScriptBoss_FollowParent(c, obj);
    wr16(c, obj + CB_SPIN, rd16(c, CB_SPIN_ANGLE));
    bend(c, obj);
    ChainBoss_Place(c, obj);

    const int16_t dx = int16_t(pin_x - rd16(c, pin + OBJ_WORLD_X)), dy = int16_t(pin_y - rd16(c, pin + OBJ_WORLD_Y));
    uint32_t o = obj;
    for (uint32_t i = 0; i < CB_CHAIN_OBJECTS; i++) {
        add_word(c, o + OBJ_WORLD_X, dx);
        add_word(c, o + OBJ_WORLD_Y, dy);
        o = next_link(c, o);
    }
    wr16(c, controller + OBJ_WORLD_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, controller + OBJ_WORLD_Y, rd16(c, obj + OBJ_WORLD_Y));
    return 0;
}

// ---- links --------------------------------------------------------------------------------

int Obj_190AA6_Tick(native_ctx_t* c, uint32_t obj) {
    const uint8_t i = uint8_t(rd32(c, obj + OBJ_PARAM));
    Obj_17A7FA(c, obj);
    wr8(c, obj + CB_LINK_INDEX, i);
    for (const uint32_t f : {CB_LENGTH, CB_ANGLE_OFFSET, CB_SPIN, CB_BEND}) wr16(c, obj + f, 0);
    const uint32_t row = ROM_LINKS + 6 * i;
    if (ScriptBoss_StartAnim(c, obj, rd32(c, row)) < 0) return -1;
    wr8(c, obj + CB_LENGTH, rd8(c, row + 4));
    wr8(c, obj + CB_ANGLE_OFFSET, rd8(c, row + 5));
    wr8(c, obj + OBJ_COLL_FLAGS, 16);
    wr16(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0x10000);
    wr32(c, obj + OBJ_PARENT, rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT));
    spawn_decorations(c, obj, i);
    Obj_SetState(c, obj, CB_CHAIN_STATE_LINK);
    return 0;
}

int Obj_190B1A_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint8_t i = rd8(c, obj + CB_LINK_INDEX);
    ScriptBoss_RelayHit(c, obj);

    // Sounds wait for the end of the frame, after everything that can decline.
    int16_t sounds[2] = {0, 0};
    if (rd16(c, CB_SPIN_SPEED) != 0) {
        if (ChainBoss_Deflect(c, obj)) sounds[0] = SOUND_DEFLECT;
    } else if (rd8(c, obj + OBJ_HIT_BY) != 0) {
        const uint32_t at = Obj_17BA76(c, obj);
        if (ScriptBoss_HasSparkPoint(at)) Obj_Spawn(c, obj, STATE_FLASH_PIECE, ENEMY_GROUP_FIRST + 1, 1, at);
    }
    if (!(rd8(c, SB_CTL_BITS) & SB_CTL_SCRIPTED)) Obj_0D0DC2(c, obj);
    if (i == CB_TIP && tip(c, obj, &sounds[1]) < 0) return -1;

    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    ChainBoss_Wobble(c, obj, i);
    wr16(c, obj + CB_SPIN, rd16(c, CB_SPIN_ANGLE));

    if (i >= 1 && i <= 9) {
        if (rd8(c, SB_CTL_BITS) & CTL_RING) {
            Obj_Spawn(c, obj, SHOT_RING, EXPLOSION_GROUP_FIRST, GROUP_PAIR, uint8_t(rd8(c, obj + OBJ_ANGLE) - 16));
            if (i == 9) wr8(c, SB_CTL_BITS, rd8(c, SB_CTL_BITS) & ~CTL_RING);
        }
        if (volley(c, obj, i) < 0) return -1;
    }
    if (i == CB_TIP && (rd8(c, SB_CTL_BITS) & CTL_TIP_SHOT)) {
        Obj_Spawn(c, obj, CB_CHAIN_SHOT_TIP, SHOT_GROUP_FIRST, GROUP_PAIR, 60);
        wr8(c, SB_CTL_BITS, rd8(c, SB_CTL_BITS) & ~CTL_TIP_SHOT);
    }
    ScriptBoss_FlashStep(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;

    const int16_t y = s16at(c, obj + OBJ_WORLD_Y);
    if (!(rd8(c, SB_CTL_BITS) & CB_CTL_STILL) && y >= WATER_TOP && y <= WATER_BOTTOM && Obj_RandRange(c, 8) == 0)
        Obj_Spawn(c, obj, CB_CHAIN_STATE_SPLASH, ENEMY_GROUP_FIRST + 1, 1, 0x20000000);
    for (const int16_t s : sounds)
        if (s != 0) Sound_PlayHooked(c, s);
    return 0;
}

TQ_WRAP_OBJ(19090C, Obj_19090C_Tick)
TQ_WRAP_OBJ(1909B2, Obj_1909B2_Tick)
TQ_WRAP_OBJ(190AA6, Obj_190AA6_Tick)
TQ_WRAP_OBJ(190B1A, Obj_190B1A_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(19090C), TQ_ROW_OBJ(1909B2), TQ_ROW_OBJ(190AA6), TQ_ROW_OBJ(190B1A),
};

}  // namespace

const tq_native_group_t tq_rows_obj_19090C = {"obj_19090C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
