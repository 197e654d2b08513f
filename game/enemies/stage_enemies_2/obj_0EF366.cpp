// Type 42: pop-up members at random screen positions. Their animation does
// the work: its entries' events open and close the hit box, fire and nudge
// the member, and its end is the member's leaving (an escape).
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/leaping_formations.h"
#include "game/enemies/stage_enemies_2/obj_0EF366.h"
#include "game/objects/fn_0D9622.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CAUGHT_FRAME = 0x05BBAC;
constexpr uint8_t PERIOD = 38;
constexpr uint32_t POINTS = 300, BONUS = 3000;

constexpr uint32_t REGISTERED = 34;  // u8
constexpr uint32_t EVENT = 104;      // high word of the animation entry's data long
enum : uint16_t { EV_NONE, EV_RIGHT, EV_OPEN, EV_FIRE, EV_CLOSE, EV_LEFT };
constexpr int16_t NUDGE = 8;
constexpr int16_t BOX[4] = {12, 25, 7, 24};  // left, right, top, bottom
constexpr uint8_t COLL_HARMLESS = 0x01, COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

void place_member(native_ctx_t* c, uint32_t, uint32_t member) {
    wr32(c, member + OBJ_X, ((Obj_Next4Way(c) & 0x7F) + 145) << 16);
    wr32(c, member + OBJ_Y, ((Obj_Next4Way(c) & 0x7F) + 44) << 16);
}

void dies(native_ctx_t* c, uint32_t obj, bool destroyed) {
    if (destroyed) Obj_0D0E04(c, obj, POINTS);
    const uint32_t blast = Obj_Spawn(c, obj, EXPL_STATE_BREAK_UP_SCROLLED, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (blast != OBJ_NONE) {
        wr32(c, blast + OBJ_X, rd32(c, obj + OBJ_X) + (20u << 16));
        wr32(c, blast + OBJ_Y, rd32(c, obj + OBJ_Y) + (16u << 16));
        wr16(c, blast + MOVE_HEADING, 0);
        wr16(c, blast + MOVE_SPEED, 0);
    }
    if (!Enemy_CountDown(c, obj, 1)) {
        Obj_DieWithBonusChk(c, obj, 0);
        return;
    }
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return;
    }
    Obj_0D0E04(c, obj, BONUS);
    Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS);
    Obj_DieWithBonus(c, obj, BONUS);
}

// False for an event this member does not know.
bool run_event(native_ctx_t* c, uint32_t obj) {
    switch (rd16(c, obj + EVENT)) {
    case EV_NONE: return true;
    case EV_RIGHT: add_word(c, obj + OBJ_X, NUDGE); return true;
    case EV_OPEN:
        for (uint32_t i = 0; i < 4; i++) wr16(c, obj + OBJ_BOX_LEFT + 2 * i, uint16_t(BOX[i]));
        wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~(COLL_HARMLESS | COLL_NO_DAMAGE));
        wr8(c, obj + REGISTERED, 1);
        return true;
    case EV_FIRE: {
        const uint32_t shot = Obj_Spawn(c, obj, SWERVE_STATE_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) return true;
        wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (24u << 16));
        wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (16u << 16));
        return true;
    }
    case EV_CLOSE: wr8(c, obj + REGISTERED, 0); return true;
    case EV_LEFT: add_word(c, obj + OBJ_X, -NUDGE); return true;
    default: return false;
    }
}

}  // namespace

int Obj_EF366_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, POPUP_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_EF400_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, POPUP_MOVER);
    Obj_InitPalette(c, obj);
    Obj_SetAnim(c, obj, POPUP_ANIM);
    // Bit 1 stays: no damage, and it does not hurt its hitter, until it opens.
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED | COLL_HARMLESS);
    Coll_AddHazard(c, obj);
    Obj_SetState(c, obj, POPUP_MEMBER_SECOND);
    return 0;
}

int Obj_EF434_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_HIT_BY) != 0) Obj_SetAnim(c, obj, POPUP_ANIM_HIT_AT_START);
    Obj_SetState(c, obj, POPUP_MEMBER_MAIN);
    return 0;
}

int Obj_EF44E_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        wr32(c, obj + OBJ_FRAME, CAUGHT_FRAME);
        return Leaper_Caught(c, obj, POINTS, BONUS, 0, false);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        dies(c, obj, destroyed);
        return 0;
    }
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    Obj_AnimStep(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    if (!run_event(c, obj)) return -1;
    if (rd8(c, obj + REGISTERED) != 0) Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(0EF366, Obj_EF366_Tick)
TQ_WRAP_OBJ(0EF400, Obj_EF400_Tick)
TQ_WRAP_OBJ(0EF434, Obj_EF434_Tick)
TQ_WRAP_OBJ(0EF44E, Obj_EF44E_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0EF366), TQ_ROW_OBJ(0EF400), TQ_ROW_OBJ(0EF434), TQ_ROW_OBJ(0EF44E)};

}  // namespace

const tq_native_group_t tq_rows_obj_0EF366 = {"obj_0EF366", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
