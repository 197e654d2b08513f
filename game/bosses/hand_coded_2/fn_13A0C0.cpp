// The beam emitter of the boss 0x1373FC, a fixed place before the anchor.
// While the movement script holds cmd2 bit 2 it charges for 60 frames with a
// growing, blinking glow, then fires a beam from its mouth to the left edge
// of the screen: one hazard whose box is widened by each segment drawn.
// Letting the bit go stops the beam at once and restarts the charge.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13A0C0.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/flow/fn_164654.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t EMITTER = 0x13A0EE;
constexpr uint8_t FIRE_BIT = 0x04;  // of cmd2

// Emitter fields: +58 the beam animation (its high byte runs 0, 1, 2), +62
// the charge: 0 idle, 1-60 charging, 61 firing.
constexpr uint32_t BEAM_ANIM = 58, BEAM_FRAME = 58, CHARGE = 62;
constexpr int16_t CHARGED = 60, FIRING = 61;
constexpr uint16_t BEAM_ANIM_STEP = 64;
constexpr int8_t BEAM_FRAMES_LAST = 2;

constexpr uint16_t ATTACK = 1;
constexpr int16_t BOX_TOP = 8, BOX_BOTTOM = 71, BOX_MOUTH = 32;
constexpr uint8_t MIRRORED = 1;

constexpr uint8_t GLOW_ZOOM = 52, GLOW_COLOUR = 234;
constexpr int16_t GLOW_X = -104, GLOW_Y = -32;

constexpr uint8_t BEAM_ZOOM_Y = 43, BEAM_COLOUR = 200;
constexpr int16_t MOUTH_X = -133, MOUTH_Y = -40;
constexpr int16_t SEGMENT = 48, LEFT_EDGE = -47;

constexpr uint32_t NO_RETURN = 0;  // the sound request's stacked return addresses

void place(native_ctx_t* c, uint32_t e, int16_t x, int16_t y) {
    wr16(c, e + BOSS_PART_X, uint16_t(x));
    wr16(c, e + BOSS_PART_Y, uint16_t(y));
}

uint32_t beam_frame(native_ctx_t* c, uint32_t i) { return rd32(c, BEAM_ROM_FRAMES + 4 * i); }

// The frames a firing frame draws, checked before its sound.
bool beam_fits(native_ctx_t* c, uint32_t i) {
    if (!Sprite_FrameFits(c, rd32(c, BEAM_ROM_MOUTH_FRAMES + 4 * i))) return false;
    for (uint32_t k = 0; k <= uint32_t(BEAM_FRAMES_LAST); k++)
        if (!Sprite_FrameFits(c, beam_frame(c, k))) return false;
    return true;
}

int fire(native_ctx_t* c, native_regs_t* r, uint32_t e) {
    uint16_t anim = uint16_t(rd16(c, e + BEAM_ANIM) + BEAM_ANIM_STEP);
    if (int8_t(anim >> 8) > BEAM_FRAMES_LAST) anim &= 0x00FF;
    if (s16at(c, e + CHARGE) == CHARGED) {
        if (!beam_fits(c, anim >> 8)) return -1;
        FnAuto_PlayHooked(c, r, SOUND_FIRE, NO_RETURN, NO_RETURN);
        wr16(c, e + CHARGE, uint16_t(FIRING));
    }
    wr16(c, e + BEAM_ANIM, anim);
    wr8(c, e + OBJ_ZOOM + 1, 0);
    wr8(c, e + OBJ_ZOOM, BEAM_ZOOM_Y);
    place(c, e, MOUTH_X, MOUTH_Y);
    wr8(c, e + OBJ_COLOUR, BEAM_COLOUR);
    uint32_t i = rd8(c, e + BEAM_FRAME);
    wr32(c, e + OBJ_FRAME, beam_frame(c, i));
    if (Obj_11B09A_Regs(c, r, e) < 0) return -1;
    wr32(c, e + OBJ_FRAME, rd32(c, BEAM_ROM_MOUTH_FRAMES + 4 * i));
    if (Obj_11B09A_Regs(c, r, e) < 0) return -1;
    // Segment after segment to the left edge, the box's right side widening
    // with each, so that it ends spanning from the last one to the mouth.
    wr16(c, e + OBJ_BOX_LEFT, 0);
    wr16(c, e + OBJ_BOX_RIGHT, uint16_t(BOX_MOUTH));
    for (;;) {
        const int16_t x = int16_t(s16at(c, e + OBJ_X) - SEGMENT);
        wr16(c, e + OBJ_X, uint16_t(x));
        wr16(c, e + OBJ_BOX_RIGHT, uint16_t(s16at(c, e + OBJ_BOX_RIGHT) + SEGMENT));
        if (x < LEFT_EDGE) break;
        i = i == uint32_t(BEAM_FRAMES_LAST) ? 0 : i + 1;
        wr32(c, e + OBJ_FRAME, beam_frame(c, i));
        if (Obj_DrawSprite_Regs(c, r, e) < 0) return -1;
    }
    Coll_AddHazard(c, e);
    return 0;
}

}  // namespace

int Fn_13A0C0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0];
    Obj_ResetFields(c, e);
    wr16(c, e + BOSS_PART_DRAW_X, 0);
    wr16(c, e + BOSS_PART_DRAW_Y, 0);
    wr16(c, e + OBJ_BOX_TOP, uint16_t(BOX_TOP));
    wr16(c, e + OBJ_BOX_BOTTOM, uint16_t(BOX_BOTTOM));
    wr16(c, e + OBJ_ATTACK, ATTACK);
    wr8(c, e + OBJ_FLIP, MIRRORED);
    Obj_SetState(c, e, EMITTER);
    return 0;
}

int Fn_13A0EE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0];
    if (rd8(c, rd32(c, e + OBJ_PARENT) + B1373FC_DEATH_FLAG)) {
        FnAuto_FreeObject(c, e);
        return 0;
    }
    if (!(rd8(c, HB.cmd2) & FIRE_BIT)) {
        wr16(c, e + CHARGE, 0);
        return 0;
    }
    const int16_t charge = s16at(c, e + CHARGE);
    if (charge >= CHARGED) return fire(c, r, e);
    wr16(c, e + CHARGE, uint16_t(charge + 1));
    if ((charge + 1) & 1) return 0;
    // The glow shows on every second frame, drawn further left as it grows.
    wr8(c, e + OBJ_ZOOM + 1, GLOW_ZOOM);
    wr8(c, e + OBJ_ZOOM, GLOW_ZOOM);
    place(c, e, int16_t(GLOW_X - ((charge + 1) >> 3)), GLOW_Y);
    wr8(c, e + OBJ_COLOUR, GLOW_COLOUR);
    wr32(c, e + OBJ_FRAME, BEAM_GLOW_FRAME);
    return Obj_11B09A_Regs(c, r, e) < 0 ? -1 : 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13A0C0)
TQ_WRAP_FN(13A0EE)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13A0C0), TQ_ROW_FN(13A0EE)};

}  // namespace

const tq_native_group_t tq_rows_fn_13A0C0 = {"fn_13A0C0", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
