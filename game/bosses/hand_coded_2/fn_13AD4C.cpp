// The pop-up turrets of the boss 0x1373FC, out only in phase 2, while the
// inner shield is bare. A turret waits hidden at its offset from the anchor,
// grows out of the body, flares, opens, then turns its barrel toward the
// target player within the left-facing quarter and fires bursts while the
// movement script holds cmd0 bit 1. Destroyed, it pays 30000 points and
// waits a delay that shortens as the rank rises before it can come out again.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13AD4C.h"
#include "game/bosses/hand_coded_2/hand_boss_2.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t WAITING = 0x13AD8A, EMERGING = 0x13ADD4, GLOW = 0x13AE20, OPENING = 0x13AEB2, AIMING = 0x13AEFC;

// Turret fields: +34 the size of the emerging overlay (its high byte,
// negated, is the drawing offset).
constexpr uint32_t OVERLAY = 34;
constexpr int16_t OUT_PHASE = 2;

constexpr uint8_t OWN_COLOUR = 0xDE, BASE_COLOUR = 222, GLOW_COLOUR = 200;
constexpr int16_t BOX = 6;
constexpr uint16_t ATTACK = 1;
constexpr uint16_t HIT_POINTS = 15;

constexpr uint16_t EMERGE_ZOOM = 0x8080, EMERGE_ZOOM_STEP = 0x404, EMERGE_LAST = 0x403;
constexpr uint16_t EMERGE_OVERLAY = 1024, EMERGE_OVERLAY_STEP = 32;
constexpr uint16_t GLOW_OVERLAY = 0x800, GLOW_OVERLAY_STEP = 64, GLOW_ZOOM_STEP = 0x808, GLOW_LAST = 0xF7F8;
constexpr int16_t BASE_DRAW = -8, OPEN_DRAW = -24;

constexpr uint32_t OPEN_LIST = 0x13B070;
// The barrel turns at most two byte angles a frame within 96..160.
constexpr uint16_t AIM_LEFT = 0x8000, AIM_MIN = 0x6000, AIM_MAX = 0xA000, AIM_FRAME_BASE = 0x5C00;
constexpr int16_t TURN_MAX = 512;

// Bursts of eight shots one period apart, then eight periods of rest.
constexpr uint32_t BURST_K = 1, BURST_S = 5;
constexpr uint16_t BURST_CYCLE = 15, BURST_SHOTS = 7;

constexpr uint32_t POINTS = 30000;
constexpr uint32_t DEBRIS_KIND = 2;
constexpr int16_t DELAY = 200;
constexpr int16_t DELAY_RANK_BASE = 3072, DELAY_RANK_SCALE = 1600;

void draw_offset(native_ctx_t* c, uint32_t t, int16_t d) {
    wr16(c, t + BOSS_PART_DRAW_X, uint16_t(d));
    wr16(c, t + BOSS_PART_DRAW_Y, uint16_t(d));
}
int16_t overlay_offset(native_ctx_t* c, uint32_t t) { return int16_t(-s8at(c, t + OVERLAY)); }

// Every state after the start frees the turret once the phase has passed 2
// or boss parts are told to end.
bool ended(native_ctx_t* c, uint32_t t) {
    if (!HandBoss_Shutdown(c) && s16at(c, B1373FC_PHASE) <= OUT_PHASE) return false;
    Obj_Free(c, t);
    return true;
}

// Destroyed: the points, debris and the delay before it may come out again;
// a delay of 0 sends it straight back to waiting.
int destroyed(native_ctx_t* c, native_regs_t* r, uint32_t t) {
    const uint32_t scorer = Obj_0CBDDE(c, t);
    wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + POINTS);
    r->d[0] = Obj_Spawn(c, t, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_KIND);
    Sound_PlayHooked(c, SOUND_DESTROYED);
    const int16_t scaled = int16_t(rd16(c, RAM_RANK_WORD) * 8 + DELAY_RANK_BASE);
    const int16_t q = int16_t((int32_t(scaled) * DELAY_RANK_SCALE) >> 16);
    wr16(c, t + OBJ_TIMER, uint16_t(DELAY - q));
    Obj_SetState(c, t, q == DELAY ? WAITING : POPUP_TURRET_RESPAWN_DELAY);
    return 0;
}

}  // namespace

int Fn_13AD4C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t t = r->a[0];
    Obj_ResetFields(c, t);
    wr8(c, t + OBJ_BASE_COLOUR, OWN_COLOUR);
    const uint32_t param = rd32(c, t + OBJ_PARAM);
    wr16(c, t + BOSS_PART_X, uint16_t(param >> 16));
    wr16(c, t + BOSS_PART_Y, uint16_t(param));
    wr16(c, t + OBJ_ATTACK, ATTACK);
    wr16(c, t + OBJ_BOX_LEFT, uint16_t(-BOX));
    wr16(c, t + OBJ_BOX_TOP, uint16_t(-BOX));
    wr16(c, t + OBJ_BOX_RIGHT, uint16_t(BOX));
    wr16(c, t + OBJ_BOX_BOTTOM, uint16_t(BOX));
    Obj_SetState(c, t, WAITING);
    return 0;
}

// Hidden, nothing drawn, until phase 2.
int Fn_13AD8A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t t = r->a[0];
    if (ended(c, t)) return 0;
    if (s16at(c, B1373FC_PHASE) != OUT_PHASE) return 0;
    wr16(c, t + OBJ_COLL_FLAGS, 0);
    wr32(c, t + OBJ_HP, uint32_t(HIT_POINTS) << 16);
    wr16(c, t + OBJ_ZOOM, EMERGE_ZOOM);
    wr16(c, t + OVERLAY, EMERGE_OVERLAY);
    wr8(c, t + OBJ_COLOUR, GLOW_COLOUR);
    wr32(c, t + OBJ_FRAME, POPUP_TURRET_GLOW_FRAME);
    Obj_SetState(c, t, EMERGING);
    return 0;
}

// 32 frames of growing out of the body, drawn at the zoom of the frame before.
int Fn_13ADD4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t t = r->a[0];
    if (ended(c, t)) return 0;
    draw_offset(c, t, overlay_offset(c, t));
    if (Obj_11B09A_Regs(c, r, t) < 0) return -1;
    wr16(c, t + OVERLAY, uint16_t(rd16(c, t + OVERLAY) + EMERGE_OVERLAY_STEP));
    const uint16_t zoom = rd16(c, t + OBJ_ZOOM);
    wr16(c, t + OBJ_ZOOM, uint16_t(zoom - EMERGE_ZOOM_STEP));
    if (zoom > EMERGE_LAST) return 0;
    wr16(c, t + OBJ_ZOOM, 0);
    wr16(c, t + OVERLAY, GLOW_OVERLAY);
    Obj_SetState(c, t, GLOW);
    return 0;
}

// 32 frames of a flare over the full-size base.
int Fn_13AE20(native_ctx_t* c, native_regs_t* r) {
    const uint32_t t = r->a[0];
    if (ended(c, t)) return 0;
    wr8(c, t + OBJ_COLOUR, BASE_COLOUR);
    wr32(c, t + OBJ_FRAME, POPUP_TURRET_BASE_FRAME);
    const uint16_t zoom = rd16(c, t + OBJ_ZOOM);
    wr16(c, t + OBJ_ZOOM, 0);
    draw_offset(c, t, BASE_DRAW);
    if (Obj_11B09A_Regs(c, r, t) < 0) return -1;
    wr16(c, t + OBJ_ZOOM, zoom);
    wr8(c, t + OBJ_COLOUR, GLOW_COLOUR);
    wr32(c, t + OBJ_FRAME, POPUP_TURRET_GLOW_FRAME);
    draw_offset(c, t, overlay_offset(c, t));
    if (Obj_11B09A_Regs(c, r, t) < 0) return -1;
    wr16(c, t + OVERLAY, uint16_t(rd16(c, t + OVERLAY) - GLOW_OVERLAY_STEP));
    wr16(c, t + OBJ_ZOOM, uint16_t(zoom + GLOW_ZOOM_STEP));
    if (zoom < GLOW_LAST) return 0;
    wr16(c, t + OBJ_ZOOM, 0);
    wr16(c, t + OBJ_ANIM_LIST, 0);
    wr16(c, t + OBJ_ANIM_TIMER, 0);
    draw_offset(c, t, OPEN_DRAW);
    Obj_SetState(c, t, OPENING);
    return 0;
}

// The opening list; at its end the barrel points left and aiming starts,
// nothing drawn in that frame.
int Fn_13AEB2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t t = r->a[0];
    if (ended(c, t)) return 0;
    if (int32_t(rd32(c, t + OBJ_HP)) <= 0) return destroyed(c, r, t);
    if (Obj_AnimFrameStep(c, t, OPEN_LIST) < 0) return -1;
    if (s16at(c, OPEN_LIST + uint32_t(int32_t(s16at(c, t + OBJ_ANIM_LIST)))) < 0) {
        wr16(c, t + OBJ_ANGLE, AIM_LEFT);
        Obj_SetState(c, t, AIMING);
        return 0;
    }
    Obj_11B06E_Regs(c, r, t);
    return Obj_11B09A_Regs(c, r, t) < 0 ? -1 : 0;
}

int Fn_13AEFC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t t = r->a[0];
    if (ended(c, t)) return 0;
    if (int32_t(rd32(c, t + OBJ_HP)) <= 0) return destroyed(c, r, t);
    const uint8_t aim = uint8_t(Obj_0CC3C6(c, t, rd32(c, HB.target_player)));
    const uint16_t barrel = rd16(c, t + OBJ_ANGLE);
    int16_t turn = int16_t(uint16_t(aim << 8) - barrel);
    if (turn < -TURN_MAX) turn = -TURN_MAX;
    if (turn > TURN_MAX) turn = TURN_MAX;
    uint16_t now = uint16_t(barrel + turn);
    if (now < AIM_MIN) now = AIM_MIN;
    if (now > AIM_MAX) now = AIM_MAX;
    wr16(c, t + OBJ_ANGLE, now);
    wr32(c, t + OBJ_FRAME, rd32(c, POPUP_TURRET_AIM_FRAMES + 4 * (uint16_t(now - AIM_FRAME_BASE) >> 11)));
    Obj_11B06E_Regs(c, r, t);
    if (Obj_11B09A_Regs(c, r, t) < 0) return -1;
    if (rd8(c, HB.cmd0) & 0x02) {
        uint16_t period = uint16_t(HandBoss_RankInterval(c, BURST_K, BURST_S));
        if (period == 0) period = 1;
        const uint16_t frame = rd16(c, RAM_GAME_FRAME);
        if (frame % period == 0 && ((frame / period) & BURST_CYCLE) <= BURST_SHOTS) {
            // From the muzzle, three pixels per 2048 of the sine along the barrel.
            const uint8_t a = uint8_t(((now >> 8) + 4) & 0xF8);
            const uint8_t dx = uint8_t((3 * int32_t(HandBoss_Cosine(c, a))) >> 11);
            const uint8_t dy = uint8_t((3 * int32_t(HandBoss_Sine(c, a))) >> 11);
            r->d[0] = Obj_Spawn(c, t, PROJ_STATE_CHARGE, SHOT_GROUP_FIRST, GROUP_PAIR, uint32_t(dx) << 24 | uint32_t(dy) << 16 | uint32_t(a) << 8);
            Sound_PlayHooked(c, SOUND_BEAM);
        }
    }
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13AD4C)
TQ_WRAP_FN(13AD8A)
TQ_WRAP_FN(13ADD4)
TQ_WRAP_FN(13AE20)
TQ_WRAP_FN(13AEB2)
TQ_WRAP_FN(13AEFC)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13AD4C), TQ_ROW_FN(13AD8A), TQ_ROW_FN(13ADD4),
                                   TQ_ROW_FN(13AE20), TQ_ROW_FN(13AEB2), TQ_ROW_FN(13AEFC)};

}  // namespace

const tq_native_group_t tq_rows_fn_13AD4C = {"fn_13AD4C", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
