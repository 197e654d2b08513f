// A turret walker started elsewhere in the game, drawn by its overlay, and the
// unscaled overlay, exhaust emitter and puffs: the parts of the type-131
// walker at a fixed scale of 1.0.
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0E2EAC.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SINGLE_TILE = 0x00010001;

uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + GROUND_SUBSTATE); }

// This overlay's drawer leaves the short form of the draw's registers.
int draw_short(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // A failed draw is passed up at once, before the frame is read or D0 and D1 are trimmed.
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const uint32_t head = rd32(c, rd32(c, obj + OBJ_FRAME));
    if (head == SINGLE_TILE) {
        r->d[0] &= 0xFFFF;
        r->d[1] &= 0xFFFF;
    } else {
        // Only the low word of the frame's first long survives the shift: 0x00020003 gives
        // 0x0002FFFF, one less than that word above a low half of 0xFFFF. D0 stays as the draw
        // left it.
        r->d[1] = (head - 1) << 16 | 0xFFFF;
    }
    return 0;
}

}  // namespace

int Fn_0E2EAC(native_ctx_t* c, native_regs_t* r) {
    static constexpr walker_kind_t KIND{WALKER_ANIMS_A, false, false, false, false};
    return Walker_RegisterTick(c, r, KIND);
}

int Fn_0E33A4(native_ctx_t* c, native_regs_t* r) {
    Walker_OverlayStart(c, r, FLAT_WALKER_OVERLAY_MAIN);
    return 0;
}

// The parent's sub-state is tested first, because the parent is drawn from here: once it reads 0
// the overlay starts dying and neither sprite is drawn.
int Fn_0E33C0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], parent = rd32(c, obj + OBJ_PARENT);
    if (sub_of(c, parent) == 0) {
        Obj_StartDying(c, obj);
        r->a[1] = parent;
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    // The long copies bring the fraction along and the word adds move whole pixels only, so an X
    // of 0x00648000 becomes 0x00758000.
    add_word(c, obj + OBJ_X, 17);
    add_word(c, obj + OBJ_Y, 23);
    if (draw_short(c, r, parent) < 0) return -1;
    // The step sits between the two draws, so the overlay shows its newly stepped frame over the
    // parent; if the parent's draw fails, the animation does not advance.
    Obj_AnimStep(c, obj);
    return draw_short(c, r, obj);
}

int Fn_0E343C(native_ctx_t* c, native_regs_t* r) {
    Walker_EmitterStart(c, r, FLAT_WALKER_EMITTER_MAIN);
    return 0;
}

int Fn_0E3462(native_ctx_t* c, native_regs_t* r) { return Walker_EmitterTick(c, r, FLAT_WALKER_PUFF_START); }

int Fn_0E34FE(native_ctx_t* c, native_regs_t* r) {
    // Two parent links up: the puff hangs on its emitter, and the emitter on the walker. The
    // walker's position is read only here; afterwards the puff drifts by itself.
    const uint32_t obj = r->a[0], walker = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT);
    Obj_InitMoverB(c, obj, ROM_PART_RECORD);
    Obj_SetAnim(c, obj, PUFF_BEHAVIOUR);
    wr32(c, obj + OBJ_X, rd32(c, walker + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, walker + OBJ_Y));
    add_word(c, obj + OBJ_X, 14);
    add_word(c, obj + OBJ_Y, 22);
    Obj_SetState(c, obj, FLAT_WALKER_PUFF_MAIN);
    r->d[0] = rd16(c, PUFF_BEHAVIOUR + 2);
    r->a[1] = walker;
    return 0;
}

int Fn_0E353A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    add_word(c, obj + OBJ_X, -2);
    // Read before the step, which changes the timer: a count of 1 means this step runs the current
    // entry out, and only then is D0's high half cleared.
    const bool loads = rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 1;
    Obj_StepScript_Regs(c, r, obj);
    if (loads) r->d[0] &= 0xFFFF;
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) Walker_PuffEnds(c, r, obj);
    return 0;
}

TQ_WRAP_FN(0E2EAC)
TQ_WRAP_FN(0E33A4)
TQ_WRAP_FN(0E33C0)
TQ_WRAP_FN(0E343C)
TQ_WRAP_FN(0E3462)
TQ_WRAP_FN(0E34FE)
TQ_WRAP_FN(0E353A)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0E2EAC), TQ_ROW_FN(0E33A4), TQ_ROW_FN(0E33C0), TQ_ROW_FN(0E343C),
                                   TQ_ROW_FN(0E3462), TQ_ROW_FN(0E34FE), TQ_ROW_FN(0E353A)};

}  // namespace

const tq_native_group_t tq_rows_fn_0E2EAC = {"fn_0E2EAC", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
