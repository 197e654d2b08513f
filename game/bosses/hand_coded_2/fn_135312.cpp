// The behaviours of the jointed boss's parts that are not joint placements:
// the core that passes its damage on to the boss and leaves hit sparks, a
// shield piece worth 30000 points, two pieces animated by the command bits,
// a spinning three-way gun, two guns that turn toward the player and two
// twin guns. Each runs inside the part frame and leaves in +16 the address
// of the frame record the frame's common steps then draw.
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_133720.h"
#include "game/bosses/hand_coded_2/fn_135312.h"
#include "game/bosses/hand_coded_2/hand_boss_2.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_13E4EE.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t LIST_LUNGE = 0x135B08;
constexpr uint32_t LIST_LOOP = 0x135CC2;
constexpr uint32_t SHOT_SPINNER = 0x134EAE;
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR, DEBRIS_GROUP = EXPLOSION_GROUP_FIRST, DEBRIS_GROUPS = GROUP_PAIR;
constexpr uint32_t DEBRIS_KIND = 2;

constexpr uint32_t SHIELD_POINTS = 30000;
constexpr uint32_t SHIELD_WRECK = 128, LUNGE_HOLD = 48;

constexpr int16_t SPIN_FULL = 127;
constexpr uint8_t SPIN_FRAMES = 3;  // the high byte of the spin cursor wraps after 2

uint32_t parent_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }
bool cmd0(native_ctx_t* c, uint8_t bit) { return rd8(c, HB.cmd0) & (1u << bit); }

// +16 = the frame record at `offset` from the part's base.
void frame_record(native_ctx_t* c, uint32_t part, uint32_t offset) {
    wr32(c, part + OBJ_FRAME, rd32(c, part + B133720_PART_FRAMES) + offset);
}
// The part flashes with the boss.
void boss_colour(native_ctx_t* c, uint32_t part) {
    wr8(c, part + OBJ_COLOUR, rd8(c, parent_of(c, part) + OBJ_COLOUR));
}
int16_t list_count(native_ctx_t* c, uint32_t part, uint32_t list) {
    return s16at(c, list + rd16(c, part + OBJ_ANIM_LIST));
}
uint32_t list_value(native_ctx_t* c, uint32_t part, uint32_t list) {
    return rd32(c, list + rd16(c, part + OBJ_ANIM_LIST) + 2);
}
void spawn(native_ctx_t* c, uint32_t part, uint32_t handler, uint16_t group, uint16_t groups, uint32_t param,
           b133720_behaviour_t* out) {
    out->spawn_result = Obj_Spawn(c, part, handler, group, groups, param);
    out->spawned = true;
}
uint32_t shot_param(int8_t dx, int8_t dy, uint8_t direction) {
    return uint32_t(uint8_t(dx)) << 24 | uint32_t(uint8_t(dy)) << 16 | uint32_t(direction) << 8;
}

// ---- core --------------------------------------------------------------------------------------------

int core(native_ctx_t* c, uint32_t part) {
    HandBoss2_RelayDamage(c, part);
    HandBoss_HitSpark(c, part, HandBoss2_SparkPoint);
    wr8(c, part + OBJ_HIT_BY, 0);
    boss_colour(c, part);
    frame_record(c, part, 0);
    return 0;
}

// ---- animated pieces ------------------------------------------------------------------------------

// Runs its list while cmd0 bit 7 is set, holds at the list's marker until
// bit 6 lets it go on, and at the end clears both bits.
int lunge_piece(native_ctx_t* c, uint32_t part) {
    boss_colour(c, part);
    if (cmd0(c, 7)) {
        if (Obj_AnimFrameStep(c, part, LIST_LUNGE) < 0) return -1;
        const int16_t count = list_count(c, part, LIST_LUNGE);
        if (count > 0) {
            frame_record(c, part, list_value(c, part, LIST_LUNGE));
            return 0;
        }
        if (count == 0) {
            if (cmd0(c, 6)) wr16(c, part + OBJ_ANIM_LIST, uint16_t(rd16(c, part + OBJ_ANIM_LIST) + 2));
            frame_record(c, part, LUNGE_HOLD);
            return 0;
        }
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & 0x3F);
    }
    wr16(c, part + OBJ_ANIM_LIST, 0);
    wr16(c, part + OBJ_ANIM_TIMER, 0);
    frame_record(c, part, 0);
    return 0;
}

// Loops while cmd0 bit 1 is set and stops at the list's end once it is
// clear. A list that would start over twice in one frame never shows a
// frame: the part declines rather than loop.
int loop_piece(native_ctx_t* c, uint32_t part) {
    if (Obj_AnimFrameStep(c, part, LIST_LOOP) < 0) return -1;
    bool restarted = false;
    uint32_t offset = 0;
    for (;;) {
        if (list_count(c, part, LIST_LOOP) > 0) {
            offset = list_value(c, part, LIST_LOOP);
            break;
        }
        if (!cmd0(c, 1)) break;
        if (restarted) return -1;
        restarted = true;
        wr16(c, part + OBJ_ANIM_LIST, 0);
        if (Obj_AnimFrameStep(c, part, LIST_LOOP) < 0) return -1;
    }
    boss_colour(c, part);
    frame_record(c, part, offset);
    return 0;
}

// ---- shield piece ----------------------------------------------------------------------------------

// Destroyed, it stays in its wreck frame and pays every new hitter again.
int shield_piece(native_ctx_t* c, uint32_t part, b133720_behaviour_t* out) {
    if (int32_t(rd32(c, part + OBJ_HP)) < 1) {
        if (rd32(c, part + OBJ_HIT_PARTNER)) {
            const uint32_t scorer = Obj_0CBDDE(c, part);
            wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + SHIELD_POINTS);
            spawn(c, part, OBJ_STATE_FRAGMENT, DEBRIS_GROUP, DEBRIS_GROUPS, DEBRIS_KIND, out);
            wr32(c, part + OBJ_HIT_PARTNER, 0);
            wr8(c, part + OBJ_COLOUR, rd8(c, part + OBJ_BASE_COLOUR));
        }
        frame_record(c, part, SHIELD_WRECK);
        return 0;
    }
    Obj_11C32C(c, part);
    if (rd8(c, part + B133720_PART_SHIELD_HIT) == 0 && rd8(c, part + OBJ_HIT_BY) == 0) {
        if (Obj_Animate(c, part, BEHAVIOUR_LIST_SHIELD_IDLE) < 0) return -1;
    } else {
        if (rd8(c, part + B133720_PART_SHIELD_HIT) == 0) {
            wr8(c, part + B133720_PART_SHIELD_HIT, 0xFF);
            wr16(c, part + OBJ_ANIM_LIST, 0);
            wr16(c, part + OBJ_ANIM_TIMER, 0);
        }
        if (Obj_AnimFrameStep(c, part, BEHAVIOUR_LIST_SHIELD_HIT) < 0) return -1;
        if (list_count(c, part, BEHAVIOUR_LIST_SHIELD_HIT) <= 0) {
            wr16(c, part + OBJ_ANIM_LIST, 0);
            wr16(c, part + OBJ_ANIM_TIMER, 0);
            wr8(c, part + B133720_PART_SHIELD_HIT, 0);
            if (Obj_Animate(c, part, BEHAVIOUR_LIST_SHIELD_IDLE) < 0) return -1;
        }
    }
    frame_record(c, part, rd32(c, part + OBJ_FRAME));
    return 0;
}

// ---- guns ----------------------------------------------------------------------------------------------

// Spins up over 128 frames while cmd0 bit 1 is set, then fires three ways
// at the rank's interval; winds down a step a frame once the bit clears.
int spinner(native_ctx_t* c, uint32_t part, b133720_behaviour_t* out) {
    const int16_t spin = s16at(c, part + OBJ_ANIM_TIMER);
    if (cmd0(c, 1)) {
        if (spin <= SPIN_FULL) {
            wr16(c, part + OBJ_ANIM_TIMER, uint16_t(spin + 1));
        } else if (HandBoss_RankFires(c, 1, 5)) {
            uint8_t a = uint8_t(2 * rd16(c, RAM_GAME_FRAME));
            for (int i = 0; i < 3; i++, a = uint8_t(a + 85)) {
                const int8_t dx = int8_t((int32_t(HandBoss_Cosine(c, a)) * 24 >> 16) + 16);
                const int8_t dy = int8_t((int32_t(HandBoss_Sine(c, a)) * 24 >> 16) + 8);
                spawn(c, part, SHOT_SPINNER, SHOT_GROUP, SHOT_GROUPS, shot_param(dx, dy, a), out);
            }
            out->sound = SOUND_CHARGE_HUM;
        }
    } else if (spin != 0) {
        wr16(c, part + OBJ_ANIM_TIMER, uint16_t(spin - 1));
    }
    wr16(c, part + OBJ_ANIM_LIST, uint16_t(rd16(c, part + OBJ_ANIM_LIST) + rd16(c, part + OBJ_ANIM_TIMER)));
    if (rd8(c, part + OBJ_ANIM_LIST) >= SPIN_FRAMES) wr8(c, part + OBJ_ANIM_LIST, 0);
    boss_colour(c, part);
    frame_record(c, part, 16 * uint32_t(rd8(c, part + OBJ_ANIM_LIST)));
    return 0;
}

// The left gun covers the lower left quarter, the right gun the lower right
// one, in sectors of 16; each turns a quarter of the way a frame.
int aimed_gun(native_ctx_t* c, uint32_t part, bool left, b133720_behaviour_t* out) {
    const uint32_t p = rd32(c, HB.target_player);
    const int16_t dx = int16_t(rd16(c, p + OBJ_X) - HandBoss_AnchorX(c) + (left ? 28 : -27));
    const int16_t dy = int16_t(rd16(c, p + OBJ_Y) - HandBoss_AnchorY(c) + 24);
    const uint8_t a = uint8_t(Obj_AtanByte(c, dx, dy));
    uint8_t target;
    if (left) {
        target = a > 192 ? 192 : a >= 128 ? uint8_t(a & 0xF0) : 128;
    } else {
        const int8_t s = int8_t(a);
        target = s >= 1 ? 0 : s < -64 ? uint8_t(-64) : uint8_t(a & 0xF0);
    }
    const uint16_t dir = rd16(c, part + OBJ_ANGLE);
    const int16_t turn = int16_t(int16_t(uint16_t((target - rd8(c, part + OBJ_ANGLE)) << 8)) >> 2);
    const uint16_t now = uint16_t(dir + turn);
    wr16(c, part + OBJ_ANGLE, now);
    if (cmd0(c, left ? 5 : 4) && HandBoss_RankFires(c, 5, 7)) {
        const uint32_t muzzle = left ? BEHAVIOUR_ROM_MUZZLE_LEFT + 2 * (uint16_t(now + 0x8000) >> 12)
                                     : BEHAVIOUR_ROM_MUZZLE_RIGHT + 2 * (((now >> 12) + 4) & 15);
        spawn(c, part, PROJ_STATE_PAIRED, SHOT_GROUP, SHOT_GROUPS, uint32_t(rd16(c, muzzle)) << 16 | (now & 0xF000), out);
        out->sound = SOUND_VOLLEY;
    }
    const uint32_t n = (now >> 12) & 15;
    boss_colour(c, part);
    frame_record(c, part, left ? (uint32_t(-16 * int32_t(n) - 64) & 0xFF) : ((16 * n + 64) & 0xFF));
    return 0;
}

struct twin_gun_t {
    uint8_t bit;
    uint32_t shots[2];
};
constexpr twin_gun_t TWIN_LOW = {3, {0x0507A000, 0x0C03B000}};
constexpr twin_gun_t TWIN_HIGH = {2, {0x1A07E000, 0x1303D000}};

int twin_gun(native_ctx_t* c, uint32_t part, const twin_gun_t& g, b133720_behaviour_t* out) {
    if (cmd0(c, g.bit) && HandBoss_RankFires(c, 60, 8))
        for (uint32_t param : g.shots) spawn(c, part, EMIT_STATE_START4, SHOT_GROUP, SHOT_GROUPS, param, out);
    boss_colour(c, part);
    frame_record(c, part, 0);
    return 0;
}

}  // namespace

int B133720_RunPartBehaviour(native_ctx_t* c, uint32_t part, uint32_t code, b133720_behaviour_t* out) {
    switch (code) {
    case 0x135312: return core(c, part);
    case 0x135AA0: return lunge_piece(c, part);
    case 0x135B54: return shield_piece(c, part, out);
    case 0x135C82: return loop_piece(c, part);
    case 0x135CEA: return spinner(c, part, out);
    case 0x135E24: return aimed_gun(c, part, true, out);
    case 0x135F16: return aimed_gun(c, part, false, out);
    case 0x136008: return twin_gun(c, part, TWIN_LOW, out);
    case 0x136076: return twin_gun(c, part, TWIN_HIGH, out);
    default: return 1;
    }
}
