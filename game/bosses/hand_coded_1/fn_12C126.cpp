// Scales shed by the chain boss's arm: a scale blinks on its link for 50
// frames, then flies off spinning on a curve with growing speed until it
// leaves the screen, is shot, the boss ends or the bomb vortex takes it. The
// boss block counts the scales in flight, and a sound object repeats the
// scales' sound while that count is not 0.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t ATTACHED = 0x12C15C, DETACHED = 0x12C1D0, SOUND_IDLE = 0x12C2EA, SOUND_WAIT = 0x12C31E;
// The stacked sound request leaves two return addresses below A7, where
// nothing reads them back; which addresses the game leaves there is not known,
// so they are written as 0.
constexpr uint32_t SOUND_RETURN = 0;

constexpr uint8_t SCALE_COLOUR = 6;
constexpr uint16_t ATTACHED_FRAMES = 50;
constexpr uint8_t BLINK_BIT = 0x01;  // of the countdown's low byte
constexpr uint16_t QUARTER_TURN = 0x4000;
constexpr uint32_t TURN_SHIFT = 6;

// Detached: +6 counts up from 2048 by 8, its high byte the speed; +34 the turn
// per frame; the high byte of +62 the spin phase; +12 the link's direction table.
constexpr uint32_t SPEED_CLOCK = OBJ_TIMER, TURN = 34, SPIN = OBJ_ANIM_TIMER, TABLE = OBJ_PARAM;
constexpr uint16_t SPEED_CLOCK_START = 2048, SPEED_CLOCK_STEP = 8;
constexpr uint8_t SPIN_STEP = 16;
constexpr uint8_t SPIN_MIRRORED = 128;
constexpr uint32_t DIR_RECORDS = 4, DIR_RECORD_SIZE = 8, DIR_FLIP = 4;
constexpr uint32_t SCALE_AREA = 0x12C2DA;  // s16 x min, x max, y min, y max
constexpr int16_t EXPLOSION = 1;            // the record behind the long at 0x0CD448

constexpr uint16_t SOUND_REPEAT = 20;

void scales_out(native_ctx_t* c, int d) { wr8(c, ARM_SCALES_OUT, uint8_t(rd8(c, ARM_SCALES_OUT) + d)); }

}  // namespace

// ---- scale ----------------------------------------------------------------------------------------

int Fn_12C126(native_ctx_t* c, native_regs_t* r) {
    const uint32_t scale = r->a[0];
    const uint32_t link = rd32(c, scale + OBJ_PARENT);
    Obj_ResetFields(c, scale);
    wr32(c, scale + OBJ_BOX_LEFT, rd32(c, link + OBJ_BOX_LEFT));
    wr32(c, scale + OBJ_BOX_TOP, rd32(c, link + OBJ_BOX_TOP));
    wr16(c, scale + OBJ_ATTACK, 1);
    wr16(c, scale + OBJ_HP, 1);
    wr8(c, scale + OBJ_COLOUR, SCALE_COLOUR);
    wr16(c, scale + OBJ_TIMER, ATTACHED_FRAMES);
    Obj_SetState(c, scale, ATTACHED);
    return 0;
}

// A scale that ends here on the boss-over flag lowers the count it never
// raised; the count is a byte and wraps.
int Fn_12C15C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t scale = r->a[0];
    if (HandBoss_Shutdown(c)) {
        scales_out(c, -1);
        Obj_Free(c, scale);
        return 0;
    }
    const uint32_t link = rd32(c, scale + OBJ_PARENT);
    wr32(c, scale + OBJ_X, rd32(c, link + OBJ_X));
    wr32(c, scale + OBJ_Y, rd32(c, link + OBJ_Y));
    wr32(c, scale + OBJ_FRAME, rd32(c, link + OBJ_FRAME));
    wr8(c, scale + OBJ_FLIP, rd8(c, link + OBJ_FLIP));
    if (!(rd8(c, scale + OBJ_FLAGS) & BLINK_BIT) && Obj_DrawSprite_Regs(c, r, scale) < 0) return -1;
    if (!Timer_WasAtMostOne(c, scale + OBJ_TIMER)) return 0;
    scales_out(c, +1);
    const uint16_t g = rd16(c, link + OBJ_ANGLE);
    wr16(c, scale + SPIN, g);
    wr16(c, scale + OBJ_ANGLE, uint16_t(g - QUARTER_TURN));
    wr16(c, scale + TURN, uint16_t(int16_t(QUARTER_TURN - g) >> TURN_SHIFT));
    wr16(c, scale + OBJ_SPEED, 0);
    wr16(c, scale + SPEED_CLOCK, SPEED_CLOCK_START);
    Obj_SetState(c, scale, DETACHED);
    return 0;
}

int Fn_12C1D0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t scale = r->a[0];
    if (HandBoss_Shutdown(c) || int32_t(rd32(c, scale + OBJ_HP)) < 1) {
        scales_out(c, -1);
        wr8(c, scale + OBJ_ANGLE + 1, rd8(c, scale + OBJ_ANGLE));
        wr8(c, scale + OBJ_ANGLE, 0);
        Obj_StartDeathEffect(c, scale, EXPLOSION);
        return 0;
    }
    if (Obj_InVortex(c, scale)) {
        scales_out(c, -1);
        if (Obj_ExplodeTick(c, scale) < 0) return -1;
        if (rd32(c, scale + OBJ_HANDLER) == COLL_STATE_VORTEX) Obj_DrawSpriteResults(c, r, scale);
        return 0;
    }
    wr8(c, scale + OBJ_SPEED + 1, rd8(c, scale + SPEED_CLOCK));
    ArmChain_Move(c, r, scale, rd8(c, scale + OBJ_ANGLE));
    wr16(c, scale + OBJ_ANGLE, uint16_t(rd16(c, scale + OBJ_ANGLE) - rd16(c, scale + TURN)));
    Coll_AddHazard(c, scale);

    const uint8_t s = rd8(c, scale + SPIN);
    wr8(c, scale + SPIN, uint8_t(s + SPIN_STEP));
    wr8(c, scale + OBJ_FLIP, s >= SPIN_MIRRORED ? 0x03 : 0x00);
    const uint32_t i = (s >> 3) & 15;
    const uint32_t table = rd32(c, scale + TABLE);
    const uint32_t box = rd32(c, table) + 4 * i;
    wr16(c, scale + OBJ_BOX_LEFT, uint16_t(s8at(c, box)));
    wr16(c, scale + OBJ_BOX_TOP, uint16_t(s8at(c, box + 1)));
    wr16(c, scale + OBJ_BOX_RIGHT, uint16_t(s8at(c, box + 2)));
    wr16(c, scale + OBJ_BOX_BOTTOM, uint16_t(s8at(c, box + 3)));
    const uint32_t rec = table + DIR_RECORDS + DIR_RECORD_SIZE * i;
    wr32(c, scale + OBJ_FRAME, rd32(c, rec));
    wr8(c, scale + OBJ_FLIP, rd8(c, scale + OBJ_FLIP) ^ rd8(c, rec + DIR_FLIP));
    if (Obj_DrawSprite_Regs(c, r, scale) < 0) return -1;

    const int16_t x = s16at(c, scale + OBJ_X), y = s16at(c, scale + OBJ_Y);
    if (x < s16at(c, SCALE_AREA) || x > s16at(c, SCALE_AREA + 2) || y < s16at(c, SCALE_AREA + 4) ||
        y > s16at(c, SCALE_AREA + 6)) {
        scales_out(c, -1);
        Obj_Free(c, scale);
        return 0;
    }
    wr16(c, scale + SPEED_CLOCK, uint16_t(rd16(c, scale + SPEED_CLOCK) + SPEED_CLOCK_STEP));
    return 0;
}

// ---- sound object ---------------------------------------------------------------------------------

int Fn_12C2EA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (rd8(c, ARM_SCALES_OUT) == 0) return 0;
    FnAuto_PlayHooked(c, r, SOUND_AIM, SOUND_RETURN, SOUND_RETURN);
    wr16(c, obj + OBJ_TIMER, SOUND_REPEAT);
    Obj_SetState(c, obj, SOUND_WAIT);
    return 0;
}

int Fn_12C31E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Timer_WasAtMostOne(c, obj + OBJ_TIMER)) Obj_SetState(c, obj, SOUND_IDLE);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12C126)
TQ_WRAP_FN(12C15C)
TQ_WRAP_FN(12C1D0)
TQ_WRAP_FN(12C2EA)
TQ_WRAP_FN(12C31E)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(12C126), TQ_ROW_FN(12C15C), TQ_ROW_FN(12C1D0), TQ_ROW_FN(12C2EA),
                                   TQ_ROW_FN(12C31E)};

}  // namespace

const tq_native_group_t tq_rows_fn_12C126 = {"fn_12C126", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
