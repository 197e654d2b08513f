// The segmented arms of the boss 0x1373FC: chains of up to eleven links with
// a claw at the tip, mounted at fixed offsets from the anchor. An arm rests
// folded until the movement script raises its attack bit, then grows link by
// link while the claw turns toward the target player and each link eases
// after the next, holds at full length for 100 frames and folds back. Only
// the claw has a hit box. Shot down, it sheds its links one every four frames
// and closes its socket in the body's tilemap; past phase 1 it simply goes.
//
// The game copies the chain layout (0x13B55A) and the centred draw (0x13B654)
// into each arm routine; here each is written once.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13B214.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t REST = 0x13B25E, GROWING = 0x13B2B0, FOLDING = 0x13B3A6, DESTROYED = 0x13B498,
                   SHEDDING = 0x13B4EA;

// arm_rec_t, the ROM record at +12.
constexpr uint32_t REC_MOUNT_X = 0, REC_MOUNT_Y = 2, REC_REACH = 4, REC_ATTACK_BIT = 6, REC_REST_ANGLE = 8;
constexpr uint32_t REC_SHORT_FLIP = 9, REC_SOCKET = 10, REC_SHORT_FRAMES = 14;
// socket_strip_rec_t: {s16 column, s16 row, u32 tilemap}.
constexpr uint32_t SOCKET_COLUMN = 0, SOCKET_ROW = 2, SOCKET_MAP = 4;

// Arm fields: +34 the growth word (high byte the signed link count, low
// byte the growth of the next link), +80 + i the byte angle of link i, the
// byte after the last link the claw's.
constexpr uint32_t GROWTH = 34, LINKS = 34, NEXT_GROWTH = OBJ_AUX, ANGLES = 80;

// The socket is drawn into the layer of the first body strip.

constexpr int16_t LINK_SPEED = 32;
constexpr int16_t BOX = 10;
constexpr uint16_t HIT_POINTS = 100, ATTACK = 1;
constexpr uint32_t POINTS = 30000;
constexpr int8_t FULL_LINKS = 10;  // more than this is full length
constexpr int16_t HOLD_FRAMES = 100;
constexpr uint16_t SHORT_GROWTH = 16, LONG_GROWTH = 128, FOLD_STEP = 64;
constexpr uint16_t FOLDED = 64, FOLD_WRAPPED = 32832;
constexpr int8_t CLAW_TURN = 3, GROW_EASE = 6, FOLD_EASE = 2;
constexpr int16_t LAST_ARM_PHASE = 1;

constexpr uint32_t DEBRIS_DESTROYED = 2, DEBRIS_LINK = 1, DEBRIS_END = 5;
constexpr int16_t DESTROYED_FRAMES = 20, LINK_FRAMES = 4;

uint32_t rec_of(native_ctx_t* c, uint32_t arm) { return rd32(c, arm + OBJ_PARAM); }
int8_t links(native_ctx_t* c, uint32_t arm) { return s8at(c, arm + LINKS); }
uint32_t angle_at(uint32_t arm, int32_t i) { return arm + ANGLES + uint32_t(i); }
void count_event(native_ctx_t* c) { wr8(c, B1373FC_ARM_EVENTS, uint8_t(rd8(c, B1373FC_ARM_EVENTS) + 1)); }

int8_t clamp(int8_t v, int8_t limit) { return v > limit ? limit : (v < -limit ? int8_t(-limit) : v); }
// Moves the angle byte at `at` toward `goal` by the signed difference, clamped.
void ease(native_ctx_t* c, uint32_t at, uint8_t goal, int8_t limit) {
    const uint8_t a = rd8(c, at);
    wr8(c, at, uint8_t(a + clamp(int8_t(uint8_t(goal - a)), limit)));
}

// 0x13B654: drawn with the frame's middle on the position, which is kept.
int centred_draw(native_ctx_t* c, native_regs_t* r, uint32_t arm) {
    const uint32_t x = rd32(c, arm + OBJ_X), y = rd32(c, arm + OBJ_Y);
    const uint32_t frame = rd32(c, arm + OBJ_FRAME);
    wr16(c, arm + OBJ_Y, uint16_t(rd16(c, arm + OBJ_Y) - 8 * rd16(c, frame)));
    wr16(c, arm + OBJ_X, uint16_t(rd16(c, arm + OBJ_X) - 8 * rd16(c, frame + 2)));
    const int drawn = Obj_DrawSprite_Regs(c, r, arm);
    wr32(c, arm + OBJ_X, x);
    wr32(c, arm + OBJ_Y, y);
    return drawn;
}

uint32_t link_frame(native_ctx_t* c, uint8_t a) { return rd32(c, CLAW_ARM_ROM_LINK_FRAMES + 4 * ((uint32_t(a + 4) >> 3) & 15)); }

uint32_t claw_frame(native_ctx_t* c, uint32_t arm, uint32_t rec) {
    const int8_t n = links(c, arm);
    if (n < 2) return rd32(c, rec + REC_SHORT_FRAMES + 4 * ((rd16(c, arm + GROWTH) >> 6) & 7));
    return rd32(c, CLAW_ARM_ROM_CLAW_FRAMES + 4 * ((uint32_t(rd8(c, angle_at(arm, n)) + 68) >> 3) & 15));
}

// Whether every frame the layout would draw now fits the sprite list: the
// paths that sound first decide their decline with it.
bool layout_fits(native_ctx_t* c, uint32_t arm) {
    for (int32_t i = 0; i < links(c, arm); i++)
        if (!Sprite_FrameFits(c, link_frame(c, rd8(c, angle_at(arm, i))))) return false;
    return int32_t(rd32(c, arm + OBJ_HP)) <= 0 || Sprite_FrameFits(c, claw_frame(c, arm, rec_of(c, arm)));
}

// 0x13B55A: the links from the mount out, each drawn at its middle, then,
// while the arm has hit points, the claw; the position ends at the claw.
int layout(native_ctx_t* c, native_regs_t* r, uint32_t arm) {
    Obj_11C32C(c, arm);
    const uint32_t rec = rec_of(c, arm);
    wr16(c, arm + OBJ_X, uint16_t(HandBoss_AnchorX(c) + s16at(c, rec + REC_MOUNT_X)));
    wr16(c, arm + OBJ_Y, uint16_t(HandBoss_AnchorY(c) + s16at(c, rec + REC_MOUNT_Y)));
    wr16(c, arm + OBJ_SPEED, uint16_t(LINK_SPEED));
    const int8_t n = links(c, arm);
    for (int32_t i = 0; i < n; i++) {
        const uint8_t a = rd8(c, angle_at(arm, i));
        wr8(c, arm + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + ((uint32_t(a + 4) >> 6) & 3)) ^ 2);
        wr32(c, arm + OBJ_FRAME, link_frame(c, a));
        ArmChain_Move(c, r, arm, a);
        if (centred_draw(c, r, arm) < 0) return -1;
        ArmChain_Move(c, r, arm, a);
    }
    if (int32_t(rd32(c, arm + OBJ_HP)) <= 0) return 0;
    if (n < 2) {
        wr8(c, arm + OBJ_FLIP, rd8(c, rec + REC_SHORT_FLIP));
    } else {
        const uint8_t t = rd8(c, angle_at(arm, n));
        wr8(c, arm + OBJ_FLIP, (uint8_t(t - 60) & 0x80) ? 1 : 2);
    }
    wr32(c, arm + OBJ_FRAME, claw_frame(c, arm, rec));
    wr16(c, arm + OBJ_SPEED, uint16_t(rd8(c, arm + NEXT_GROWTH) / 4 + rd16(c, rec + REC_REACH)));
    ArmChain_Move(c, r, arm, rd8(c, angle_at(arm, n)));
    return centred_draw(c, r, arm);
}

// Into the target and hazard lists directly, as the game writes them.
void join_lists(native_ctx_t* c, native_regs_t* r, uint32_t arm) { Coll_AddEnemyHazard_Regs(c, r, arm); }

int destroy(native_ctx_t* c, native_regs_t* r, uint32_t arm) {
    wr32(c, arm + OBJ_HP, 0xFFFFFFFF);
    if (!layout_fits(c, arm)) return -1;
    r->d[0] = Obj_Spawn(c, arm, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_DESTROYED);
    Sound_PlayHooked(c, SOUND_BREAK);
    wr16(c, arm + OBJ_TIMER, uint16_t(DESTROYED_FRAMES));
    if (layout(c, r, arm) < 0) return -1;
    Obj_SetState(c, arm, DESTROYED);
    return 0;
}

// The tests every state of an arm that is out or at rest makes first: true
// when the arm was ended or destroyed, with the result in *out.
bool ended(native_ctx_t* c, native_regs_t* r, uint32_t arm, int* out) {
    *out = 0;
    if (HandBoss_Shutdown(c)) {
        *out = destroy(c, r, arm);
        return true;
    }
    if (s16at(c, B1373FC_PHASE) > LAST_ARM_PHASE) {
        count_event(c);
        Obj_Free(c, arm);
        return true;
    }
    if (int32_t(rd32(c, arm + OBJ_HP)) <= 0) {
        const uint32_t scorer = Obj_0CBDDE(c, arm);
        wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + POINTS);
        *out = destroy(c, r, arm);
        return true;
    }
    return false;
}

// Shot down: +6 counts to the next link lost; past the last link the arm
// ends, closing its socket while the body still shows it.
int destroyed(native_ctx_t* c, native_regs_t* r, uint32_t arm, uint32_t self) {
    const int16_t t = s16at(c, arm + OBJ_TIMER);
    wr16(c, arm + OBJ_TIMER, uint16_t(t - 1));
    uint32_t then = self;
    if (t <= 1) {
        const int8_t n = int8_t(links(c, arm) - 1);
        wr8(c, arm + LINKS, uint8_t(n));
        if (n < 0) {
            if (s16at(c, B1373FC_PHASE) < 2) {
                r->d[0] = Obj_Spawn(c, arm, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_END);
                Sound_PlayHooked(c, SOUND_EXPLOSION);
                const uint32_t socket = rd32(c, rec_of(c, arm) + REC_SOCKET);
                const uint32_t base = rd32(c, B1373FC_LAYER_WINDOWS + 4 * rd16(c, B1373FC_FRONT_STRIP));
                B1373FC_DrawMapAt(c, base, rd16(c, socket + SOCKET_COLUMN), rd16(c, socket + SOCKET_ROW),
                                  rd32(c, socket + SOCKET_MAP));
            }
            count_event(c);
            Obj_Free(c, arm);
            return 0;
        }
        if (!layout_fits(c, arm)) return -1;
        r->d[0] = Obj_Spawn(c, arm, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_LINK);
        Sound_PlayHooked(c, SOUND_DESTROYED);
        wr16(c, arm + OBJ_TIMER, uint16_t(LINK_FRAMES));
        then = SHEDDING;
    }
    if (layout(c, r, arm) < 0) return -1;
    Obj_SetState(c, arm, then);
    return 0;
}

}  // namespace

int Fn_13B214(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    count_event(c);
    Obj_ResetFields(c, arm);
    wr16(c, arm + OBJ_BOX_LEFT, uint16_t(-BOX));
    wr16(c, arm + OBJ_BOX_TOP, uint16_t(-BOX));
    wr16(c, arm + OBJ_BOX_RIGHT, uint16_t(BOX));
    wr16(c, arm + OBJ_BOX_BOTTOM, uint16_t(BOX));
    wr16(c, arm + OBJ_ATTACK, ATTACK);
    wr16(c, arm + OBJ_HP, HIT_POINTS);
    wr8(c, arm + OBJ_BASE_COLOUR, 0);
    wr8(c, angle_at(arm, 0), rd8(c, rec_of(c, arm) + REC_REST_ANGLE));
    wr16(c, arm + GROWTH, 0);
    Obj_SetState(c, arm, REST);
    return 0;
}

// Folded at the mount, out of the collision lists; its attack bit is taken
// (and cleared) only here.
int Fn_13B25E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    int out;
    if (ended(c, r, arm, &out)) return out;
    if (layout(c, r, arm) < 0) return -1;
    const uint16_t n = rd16(c, rec_of(c, arm) + REC_ATTACK_BIT);
    const uint32_t at = HB.cmd0 + (n >> 3);
    const uint8_t mask = uint8_t(0x80 >> (n & 7));
    const uint8_t cmd = rd8(c, at);
    wr8(c, at, cmd & uint8_t(~mask));
    if (!(cmd & mask)) return 0;
    Sound_PlayHooked(c, SOUND_EXTEND);
    wr16(c, arm + OBJ_TIMER, 0);
    Obj_SetState(c, arm, GROWING);
    return 0;
}

int Fn_13B2B0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    int out;
    if (ended(c, r, arm, &out)) return out;
    if (layout(c, r, arm) < 0) return -1;
    const int8_t n = links(c, arm);
    if (n > 1) {
        const uint32_t target = rd32(c, HB.target_player);
        const uint8_t aim = uint8_t(Obj_Atan2(c, int16_t(s16at(c, target + OBJ_X) + 24 - s16at(c, arm + OBJ_X)),
                                              int16_t(s16at(c, target + OBJ_Y) + 16 - s16at(c, arm + OBJ_Y))));
        ease(c, angle_at(arm, n), aim, CLAW_TURN);
    }
    wr8(c, angle_at(arm, n + 1), rd8(c, angle_at(arm, n)));
    for (int32_t i = 0; i <= n; i++) ease(c, angle_at(arm, i), rd8(c, angle_at(arm, i + 1)), GROW_EASE);
    if (n > FULL_LINKS) {
        const int16_t held = int16_t(s16at(c, arm + OBJ_TIMER) + 1);
        wr16(c, arm + OBJ_TIMER, uint16_t(held));
        if (held == HOLD_FRAMES) {
            wr16(c, arm + OBJ_TIMER, 0);
            Obj_SetState(c, arm, FOLDING);
            return 0;
        }
    } else {
        wr16(c, arm + GROWTH, uint16_t(rd16(c, arm + GROWTH) + (n < 2 ? SHORT_GROWTH : LONG_GROWTH)));
    }
    join_lists(c, r, arm);
    return 0;
}

int Fn_13B3A6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    int out;
    if (ended(c, r, arm, &out)) return out;
    if (layout(c, r, arm) < 0) return -1;
    const uint8_t rest = rd8(c, rec_of(c, arm) + REC_REST_ANGLE);
    ease(c, angle_at(arm, 0), rest, FOLD_EASE);
    const int8_t n = links(c, arm);
    wr8(c, angle_at(arm, n + 1), rd8(c, angle_at(arm, n)));
    for (int32_t i = n + 1; i >= 1; i--) ease(c, angle_at(arm, i), rd8(c, angle_at(arm, i - 1)), FOLD_EASE);
    const uint16_t growth = rd16(c, arm + GROWTH);
    wr16(c, arm + GROWTH, uint16_t(growth - FOLD_STEP));
    if (growth <= FOLDED || growth >= FOLD_WRAPPED) {
        wr8(c, angle_at(arm, 0), rest);
        wr16(c, arm + GROWTH, 0);
        Obj_SetState(c, arm, REST);
        return 0;
    }
    join_lists(c, r, arm);
    return 0;
}

int Fn_13B498(native_ctx_t* c, native_regs_t* r) { return destroyed(c, r, r->a[0], DESTROYED); }
int Fn_13B4EA(native_ctx_t* c, native_regs_t* r) { return destroyed(c, r, r->a[0], SHEDDING); }

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13B214)
TQ_WRAP_FN(13B25E)
TQ_WRAP_FN(13B2B0)
TQ_WRAP_FN(13B3A6)
TQ_WRAP_FN(13B498)
TQ_WRAP_FN(13B4EA)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13B214), TQ_ROW_FN(13B25E), TQ_ROW_FN(13B2B0),
                                   TQ_ROW_FN(13B3A6), TQ_ROW_FN(13B498), TQ_ROW_FN(13B4EA)};

}  // namespace

const tq_native_group_t tq_rows_fn_13B214 = {"fn_13B214", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
