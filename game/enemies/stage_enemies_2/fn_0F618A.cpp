// The retaliating formation: members worth 300 points (3000 for the group)
// that fly their script until hit and then fire a three-way spread back, and
// the leader that waits until none is left. Both run in register form.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/fn_0F618A.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_0F618A(native_ctx_t* ctx, native_regs_t* regs);  // leader wait
int Fn_0F61C8(native_ctx_t* ctx, native_regs_t* regs);  // member MAIN

namespace {

constexpr uint32_t FLYING_TABLE = 0x0F6590, HIT_TABLE = 0x0F65CC, HIT_SCRIPT = 0x0F6554;
constexpr uint32_t SHOT_LAUNCH = 16;       // the shot's launch distance word

constexpr uint32_t VALUE = 300, BONUS = 3000;
constexpr int16_t SPREAD = 20;

constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6, below
enum : uint8_t { WAITING = 0, FLYING = 1, FIRING_BACK = 2, COOLING = 3 };

uint32_t leader_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

// The item the member carries, its parameter's upper bits from `upper`;
// the spawn's result, or `upper` when it carries none.
uint32_t drop(native_ctx_t* c, uint32_t obj, uint32_t upper) {
    const uint8_t item = rd8(c, obj + OBJ_ITEM);
    if (item == 0) return upper;
    return Obj_Spawn(c, obj, OBJ_STATE_ITEM, ITEM_GROUP, 1, (upper & 0xFFFFFF00) | item);
}

uint32_t bonus_popup(native_ctx_t* c, uint32_t obj) { return Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS); }

// The vortex caught it: nothing but the end under the clear-all flag,
// otherwise its item and the group bonus when it was the last; D0 is what
// the item's parameter was made from or spawned.
void caught(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, VALUE);
    r->d[0] = VALUE;
    r->a[1] = leader_of(c, obj);
    const bool group_done = Enemy_CountDown(c, obj, 1);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return;
    }
    uint32_t upper = VALUE & 0xFFFFFF00;
    if (group_done) {
        Obj_RelayTimer(c, BONUS);
        upper = bonus_popup(c, obj);
    }
    r->d[0] = drop(c, obj, upper);
    Obj_SetState(c, obj, RETALIATOR_STATE_GONE);
}

// Destroyed or cleared: the explosion, the count-down, then the item, or for
// the last member of a group none of which escaped the bonus with its popup.
void dies(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    r->d[0] = Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, 8, 20, rd16(c, obj + MOVE_HEADING),
                             rd16(c, obj + MOVE_SPEED));
    r->a[1] = leader_of(c, obj);
    const bool group_done = Enemy_CountDown(c, obj, 1);
    if (!Enemy_ClearAll(c)) {
        uint32_t upper = 0;
        if (group_done) {
            Obj_0D0E04(c, obj, BONUS);
            upper = r->d[0] = bonus_popup(c, obj);
        }
        if (rd8(c, obj + OBJ_ITEM) != 0) r->d[0] = drop(c, obj, upper);
    }
    Obj_StartDying(c, obj);
}

uint16_t spread(int16_t a, int16_t by) {
    const int16_t s = int16_t(a + by);
    return uint16_t(s < 0 ? s + 360 : s >= 360 ? s - 360 : s);
}

// Hit: a spread of three shots back at the nearer player, each only while
// the one before found a record.
void fire_back(native_ctx_t* c, uint32_t obj) {
    Obj_AimAtPlayers(c, obj, RETALIATOR_RECORD);
    if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return;
    wr8(c, obj + ENEMY_COOLDOWN, 0);
    const int16_t aim = s16at(c, obj + ENEMY_AIM_ANGLE);
    for (const int16_t by : {int16_t(0), int16_t(-SPREAD), SPREAD}) {
        const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) return;
        wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (8u << 16));
        wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (8u << 16));
        wr16(c, shot + SHOT_LAUNCH, 0);
        wr16(c, shot + MOVE_HEADING, spread(aim, by));
    }
}

int act(native_ctx_t* c, uint32_t obj) {
    switch (rd8(c, obj + SUB_STATE)) {
    case WAITING:
        Wave_ArmOnRow(c, obj);
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            Obj_SetAnim(c, obj, FLYING_TABLE);
            wr8(c, obj + SUB_STATE, FLYING);
        }
        return 0;
    case FLYING:
        if (rd8(c, obj + OBJ_HIT_BY) != 0) {
            Obj_StartScript(c, obj, HIT_SCRIPT);
            Obj_SetAnim(c, obj, HIT_TABLE);
            wr8(c, obj + SUB_STATE, FIRING_BACK);
        }
        return 0;
    case FIRING_BACK:
        fire_back(c, obj);
        wr8(c, obj + SUB_STATE, COOLING);
        return 0;
    case COOLING:
        wr8(c, obj + SUB_STATE, FLYING);
        return 0;
    default:
        return -1;
    }
}

}  // namespace

// The 68k routine returns past its caller's frame itself.
int Fn_0F618A(native_ctx_t* c, native_regs_t* r) {
    Enemy_WaitForMembers(c, r->a[0]);
    r->a[7] += 4;
    return 0;
}

int Fn_0F61C8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        caught(c, r, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, VALUE);
        dies(c, r, obj);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        dies(c, r, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Enemy_StepScript(c, nullptr, obj, RETALIATOR_RECORD) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Enemy_Escape(c, obj, 1);
        r->a[1] = leader_of(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (act(c, obj) < 0) return -1;
    Obj_StepScript(c, obj);
    Obj_0D0DE4(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

TQ_WRAP_FN(0F618A)
TQ_WRAP_FN(0F61C8)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0F618A), TQ_ROW_FN(0F61C8)};

}  // namespace

const tq_native_group_t tq_rows_fn_0F618A = {"fn_0F618A", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
