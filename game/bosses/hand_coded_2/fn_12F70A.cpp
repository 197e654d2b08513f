// The kind steps of the members of the boss 0x12CB72: how each kind moves
// (the lead along the chain heading, the followers behind their predecessor,
// the stretched neck between its two neighbours, all of them spinning away in
// the ending) and what it fires and drops on the attack bits of the boss block.
// Event bits are cleared by the member that acts on them, so one member of
// the kind takes each; level bits fire every member of the kind at a rate
// that follows the rank.

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_12F70A.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0CDDA6.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint8_t MEMBER_COLL_FLAGS = 0x1A;  // takes no damage, off-screen tests
constexpr uint8_t NECK_COLL_FLAGS = 0x3B;
constexpr uint32_t POOL_SIZE = OBJ_GROUPS * OBJ_PER_GROUP;

// The stretched neck: drawn in pieces between its near end, where its
// predecessor is, and its far end toward its successor.
constexpr uint8_t NECK_BASE_COLOUR = 64;
constexpr uint32_t NECK_RAISE = 0xC000;  // 0.75
constexpr int16_t NECK_LENGTH = 20;
constexpr uint16_t NECK_PIECE = 22;      // extra length a further piece takes
constexpr uint32_t NECK_FRAME = 0x0316CC;

// Spin-away.
constexpr uint16_t SPIN_STEP = 0x1000;
constexpr int16_t SPIN_DRIFT = 20;
constexpr uint8_t SPIN_FIRST_ANGLE = 48, SPIN_ANGLE_STEP = 8;

// Rank intervals {k, s}.
struct interval_t {
    uint32_t k, s;
};
constexpr interval_t R1{3, 7}, R2{1, 4}, R3{60, 8}, R4{5, 6}, R5{1, 6};
bool fires(native_ctx_t* c, interval_t i) { return HandBoss_RankFires(c, i.k, i.s); }

// Attack bits.
constexpr uint8_t CMD0_BURSTS = 0x80, CMD0_BEAM = 0x40, CMD0_SHOT = 0x20, CMD0_TURRET = 0x10;
constexpr uint8_t CMD0_TURRET_B = 0x08, CMD0_TURRET_RING = 0x04, CMD0_ESCORTS_HOLD = 0x02, CMD0_ESCORTS = 0x01;
constexpr uint8_t CMD1_TURRET_TRIO = 0x80, CMD1_VOLLEY = 0x10, CMD1_LEAD_SHOTS = 0x08;
constexpr uint8_t CMD1_GUNNER_A = 0x04, CMD1_GUNNER_B = 0x02, CMD1_AIMED = 0x01;
constexpr uint8_t CMD2_GUNNER = 0x80, CMD2_SCATTER = 0x40, CMD2_DROPS = 0x20;

// What they launch.
constexpr uint32_t BEAM_ARG = 0x38560000;
constexpr uint32_t LEAD_GUN = 0x130838, GUNNER_SHOT = 0x130C76, VOLLEY_SHOT = 0x13103A, SCATTER = 0x1319D6;
constexpr uint32_t DROP = 0x1309CE;
constexpr uint32_t TURRET_B = 0x131758, TURRET_RING = 0x1317C4, TURRET_TRIO = 0x13180A;
constexpr uint32_t AIMED_FLIPPED = 0x4920E000, AIMED_PLAIN = 0x2820A000, GUNNER_AIMED = 0x3A15D000;
constexpr uint32_t SINGLE_SHOT_ARG = 0x24620000;
constexpr int16_t SINGLE_SHOT_MIN_RANK = 16;

struct burst_row_t {
    uint8_t base;
    uint32_t arg;
};
constexpr burst_row_t LEAD_BURST[] = {
    {0x80, 0x0A2A0000}, {0x70, 0x023A0000}, {0x60, 0x044A0000}, {0x50, 0x045A0000}, {0x40, 0x066A0000},
};
constexpr uint32_t VOLLEY[2][4] = {
    {0x1A18D000, 0x1A443000, 0x3D0DE800, 0x34471800},  // flip bit 0 clear
    {0x2518B000, 0x25445000, 0x020D9800, 0x0B476800},
};
constexpr uint32_t SCATTER_ARGS[] = {0x131AF8, 0x131B8E, 0x131C24, 0x131CBA, 0x131D50};

// Drop lists: a u32 a member index points at {u16 key, u32 parameter}
// entries, ended by a key with bit 15 set.
constexpr uint32_t DROP_ENTRY_SIZE = 6;
constexpr int8_t DROP_LAST_KEY = 12;


// Takes an event bit: true when it was set, which clears it.
bool take(native_ctx_t* c, uint32_t at, uint8_t bit) {
    const uint8_t v = rd8(c, at);
    if (!(v & bit)) return false;
    wr8(c, at, v & uint8_t(~bit));
    return true;
}
bool level(native_ctx_t* c, uint32_t at, uint8_t bit) { return rd8(c, at) & bit; }

void spawn_n(native_ctx_t* c, uint32_t obj, uint32_t n, uint32_t handler, uint16_t group, uint16_t groups,
             uint32_t arg) {
    for (uint32_t i = 0; i < n; i++) Obj_Spawn(c, obj, handler, group, groups, arg);
}

// Moves the 3-D position by a length along a byte angle: x by its cosine, depth by its sine.
void move_3d(native_ctx_t* c, uint32_t obj, int32_t length, uint8_t angle) {
    wr32(c, obj + B12CB72_X3, rd32(c, obj + B12CB72_X3) + uint32_t(length * HandBoss_Cosine(c, angle)));
    wr32(c, obj + B12CB72_Z3, rd32(c, obj + B12CB72_Z3) + uint32_t(length * HandBoss_Sine(c, angle)));
}

void mark_member(native_ctx_t* c, uint32_t obj, uint8_t flags) {
    set_bits(c, obj + OBJ_COLL_FLAGS, flags);
    wr8(c, obj + OBJ_HIT_BY, 0);
}

// ---- motion -----------------------------------------------------------------------------------

void lead_step(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANGLE, rd16(c, B12CB72_CHAIN_HEADING));
    wr16(c, obj + OBJ_SPEED, rd16(c, B12CB72_CHAIN_SPEED));
    move_3d(c, obj, s16at(c, obj + OBJ_SPEED), rd8(c, obj + OBJ_ANGLE));
    mark_member(c, obj, MEMBER_COLL_FLAGS);
}

// The game's seg_head: turn part of the way toward the predecessor's heading
// plus the curl, stand where it stands and step back by the spacing. A shift
// of 16 or more leaves only the sign of the turn.
void follow_step(native_ctx_t* c, uint32_t obj) {
    mark_member(c, obj, MEMBER_COLL_FLAGS);
    const uint32_t p = rd32(c, obj + B12CB72_PREV);
    const uint16_t own = rd16(c, obj + OBJ_ANGLE);
    const int16_t t = int16_t(rd16(c, p + OBJ_ANGLE) + rd16(c, B12CB72_CHAIN_CURL) - own);
    const uint32_t shift = rd16(c, B12CB72_CHAIN_FOLLOW) % 64;
    wr16(c, obj + OBJ_ANGLE, uint16_t(own + (int32_t(t) >> (shift < 31 ? shift : 31))));
    for (uint32_t f : {B12CB72_X3, B12CB72_Y3, B12CB72_Z3}) wr32(c, obj + f, rd32(c, p + f));
    move_3d(c, obj, -int32_t(s16at(c, obj + B12CB72_SPACING)), rd8(c, obj + OBJ_ANGLE));
}

// The neck: projected at its predecessor, raised a little, and again at its
// far end; with extra length it is drawn as Q + 1 pieces from the far end
// back, their zoom stepping from the far end's toward the near end's.
int neck_step(native_ctx_t* c, uint32_t obj) {
    const uint32_t b = rd32(c, B12CB72_BOSS_OBJ);
    wr8(c, obj + OBJ_BASE_COLOUR, NECK_BASE_COLOUR);
    const uint8_t flash = rd8(c, b + OBJ_COLOUR);
    wr8(c, obj + OBJ_COLOUR, flash != rd8(c, b + OBJ_BASE_COLOUR) ? flash : rd8(c, obj + OBJ_BASE_COLOUR));
    mark_member(c, obj, NECK_COLL_FLAGS);

    const uint32_t p = rd32(c, obj + B12CB72_PREV);
    wr16(c, obj + OBJ_ANGLE, rd16(c, p + OBJ_ANGLE));
    wr32(c, obj + B12CB72_X3, rd32(c, p + B12CB72_X3));
    wr32(c, obj + B12CB72_Y3, rd32(c, p + B12CB72_Y3) + NECK_RAISE);
    wr32(c, obj + B12CB72_Z3, rd32(c, p + B12CB72_Z3));
    B12CB72_Project(c, obj);
    const uint32_t near_x = rd32(c, obj + OBJ_X), near_y = rd32(c, obj + OBJ_Y);
    const uint8_t near_zoom = rd8(c, obj + OBJ_ZOOM_Y);

    const uint32_t succ = rd32(c, obj + B12CB72_NEXT);
    const uint16_t extra = rd16(c, B12CB72_NECK_EXTRA);
    move_3d(c, obj, -int32_t(int16_t(extra + NECK_LENGTH)), rd8(c, succ + OBJ_ANGLE));
    B12CB72_Project(c, obj);

    if (extra >= NECK_PIECE) {
        if (!Sprite_FrameFits(c, NECK_FRAME)) return -1;
        wr32(c, obj + OBJ_FRAME, NECK_FRAME);
        const uint32_t far_x = rd32(c, obj + OBJ_X), far_y = rd32(c, obj + OBJ_Y);
        const uint8_t far_zoom = rd8(c, obj + OBJ_ZOOM_Y);
        const uint16_t q = extra / NECK_PIECE;
        const int32_t span = (int32_t(near_zoom) - far_zoom) << 8;
        const int32_t quotient = span / int32_t(q);
        const int32_t zoom_step = quotient == int16_t(quotient) ? quotient : span;
        int32_t s = near_zoom * 256;
        for (uint32_t i = 0; i <= q; i++) {
            s += zoom_step;
            Obj_DrawSprite(c, obj);
            wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(int32_t(near_x - far_x) / q));
            wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(int32_t(near_y - far_y) / q));
            wr8(c, obj + OBJ_ZOOM_Y, uint8_t(s >> 8));
            wr8(c, obj + OBJ_ZOOM_X, uint8_t(s >> 8));
        }
    }
    const uint8_t back = rd8(c, succ + OBJ_ANGLE);
    move_3d(c, obj, NECK_LENGTH, back);
    wr32(c, obj + B12CB72_Y3, rd32(c, obj + B12CB72_Y3) - NECK_RAISE);
    return 0;
}

// ---- attacks ----------------------------------------------------------------------------------

// The game's subroutine 0x12FF56: one drop a frame among all members, taking
// the turns of the key the boss block holds. -1 for a list that does not end.
int drop_step(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, B12CB72_DROP_DONE) != 0 || !level(c, HB.cmd2, CMD2_DROPS)) return 0;
    if (!fires(c, R5)) return 0;
    const uint8_t key = rd8(c, B12CB72_DROP_INDEX);
    uint32_t e = rd32(c, KIND_STEP_ROM_DROP_LISTS + uint32_t(4 * int32_t(s16at(c, obj + B12CB72_INDEX))));
    for (uint32_t n = 0;; n++, e += DROP_ENTRY_SIZE) {
        if (n == POOL_SIZE) return -1;
        const uint16_t k = rd16(c, e);
        if (k & 0x8000) return 0;
        if (uint8_t(k) == key) break;
    }
    const int8_t after = int8_t(key + 1);
    wr8(c, B12CB72_DROP_INDEX, after > DROP_LAST_KEY ? 0 : uint8_t(after));
    wr8(c, B12CB72_DROP_DONE, 0xFF);
    Obj_Spawn(c, obj, DROP, ENEMY_GROUP_FIRST, GROUP_PAIR, rd32(c, e + 2));
    Sound_PlayHooked(c, SOUND_DROP);
    return 0;
}

void lead_attacks(native_ctx_t* c, uint32_t obj) {
    if (level(c, HB.cmd0, CMD0_BURSTS) && fires(c, R1)) {
        for (const burst_row_t& row : LEAD_BURST) {
            const uint8_t angle = uint8_t((HandBoss_Rand(c) & 0x3F) + row.base);
            Obj_Spawn(c, obj, PROJ_STATE_RANKED, ENEMY_GROUP_FIRST, GROUP_PAIR, uint32_t(angle) << 8 | row.arg);
        }
    }
    if (take(c, HB.cmd0, CMD0_BEAM)) Obj_Spawn(c, obj, B12CB72_STATE_BEAM, EXPLOSION_GROUP_FIRST, GROUP_PAIR, BEAM_ARG);
    if (level(c, HB.cmd1, CMD1_LEAD_SHOTS) && fires(c, R2)) {
        Obj_Spawn(c, obj, LEAD_GUN, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    }
}

int gunner_attacks(native_ctx_t* c, uint32_t obj) {
    if (take(c, HB.cmd1, CMD1_AIMED))
        Obj_Spawn(c, obj, EMIT_STATE_START8, ENEMY_GROUP_FIRST, GROUP_PAIR, (rd8(c, obj + OBJ_FLIP) & 1) ? AIMED_FLIPPED : AIMED_PLAIN);
    if (level(c, HB.cmd1, CMD1_GUNNER_A) && fires(c, R1)) Obj_Spawn(c, obj, GUNNER_SHOT, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (take(c, HB.cmd2, CMD2_SCATTER))
        for (uint32_t arg : SCATTER_ARGS) Obj_Spawn(c, obj, SCATTER, ITEM_GROUP, 1, arg);
    if (level(c, HB.cmd2, CMD2_GUNNER) && fires(c, R3)) Obj_Spawn(c, obj, EMIT_STATE_START8, ENEMY_GROUP_FIRST, GROUP_PAIR, GUNNER_AIMED);
    if (level(c, HB.cmd1, CMD1_GUNNER_B) && fires(c, R4)) Obj_Spawn(c, obj, GUNNER_SHOT, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    return drop_step(c, obj);
}

int turret_attacks(native_ctx_t* c, uint32_t obj) {
    if (take(c, HB.cmd0, CMD0_SHOT) && s16at(c, RAM_RANK_WORD) >= SINGLE_SHOT_MIN_RANK)
        Obj_Spawn(c, obj, BEAM_STATE_START, ENEMY_GROUP_FIRST, GROUP_PAIR, SINGLE_SHOT_ARG);
    if (take(c, HB.cmd0, CMD0_TURRET)) Obj_Spawn(c, obj, B12CB72_STATE_TURRET, EXPLOSION_GROUP_FIRST, GROUP_PAIR, B12CB72_TURRET_AIMED_SPREAD);
    if (take(c, HB.cmd0, CMD0_TURRET_B)) Obj_Spawn(c, obj, B12CB72_STATE_TURRET, EXPLOSION_GROUP_FIRST, GROUP_PAIR, TURRET_B);
    if (take(c, HB.cmd0, CMD0_TURRET_RING)) {
        wr8(c, HB.cmd0, uint8_t((rd8(c, HB.cmd0) | CMD0_ESCORTS_HOLD) & ~CMD0_ESCORTS));
        spawn_n(c, obj, 4, B12CB72_STATE_TURRET, 3, 2, TURRET_RING);
    }
    if (take(c, HB.cmd1, CMD1_TURRET_TRIO)) spawn_n(c, obj, 3, B12CB72_STATE_TURRET, 3, 2, TURRET_TRIO);
    return drop_step(c, obj);
}

void volley_attacks(native_ctx_t* c, uint32_t obj) {
    if (!take(c, HB.cmd1, CMD1_VOLLEY)) return;
    Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    for (uint32_t arg : VOLLEY[rd8(c, obj + OBJ_FLIP) & 1]) Obj_Spawn(c, obj, VOLLEY_SHOT, SHOT_GROUP_FIRST, GROUP_PAIR, arg);
}

}  // namespace

bool B12CB72_KnownKind(uint32_t kind) {
    switch (kind) {
        case B12CB72_KIND_LEAD:
        case B12CB72_KIND_GUNNER:
        case B12CB72_KIND_TURRETS:
        case B12CB72_KIND_DROPPER:
        case B12CB72_KIND_VOLLEY:
        case B12CB72_KIND_NECK:
            return true;
        default:
            return false;
    }
}

int B12CB72_KindStep(native_ctx_t* c, uint32_t obj, uint32_t kind) {
    switch (kind) {
        case B12CB72_KIND_LEAD:
            lead_step(c, obj);
            lead_attacks(c, obj);
            return 0;
        case B12CB72_KIND_GUNNER:
            follow_step(c, obj);
            return gunner_attacks(c, obj);
        case B12CB72_KIND_TURRETS:
            follow_step(c, obj);
            return turret_attacks(c, obj);
        case B12CB72_KIND_DROPPER:
            follow_step(c, obj);
            return drop_step(c, obj);
        case B12CB72_KIND_VOLLEY:
            follow_step(c, obj);
            volley_attacks(c, obj);
            return 0;
        case B12CB72_KIND_NECK:
            return neck_step(c, obj);
        default:
            return -1;
    }
}

// The game's subroutine 0x12FF04: each member drifts out in its own direction.
void B12CB72_SpinAway(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + SPIN_STEP));
    const uint8_t h = uint8_t(SPIN_ANGLE_STEP * rd16(c, obj + B12CB72_INDEX) + SPIN_FIRST_ANGLE);
    move_3d(c, obj, SPIN_DRIFT, h);
}
