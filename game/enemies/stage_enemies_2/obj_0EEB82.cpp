// The 0x0EEBB0 members, worth 300 and their group 3000, and their charge:
// the first member to stay near a player for 12 frames fixes a line at its
// own x and switches the leader to charging; from then on every member that
// passes left of that line starts the leader's charge script once. A member
// reaching x 39 before that closes the charge for good.
#include <cstdlib>
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/aimed_shooters.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0EEB82.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SCRIPT = 0x0EEFC4;
constexpr uint32_t DIRECTION_ANIMS = 0x0EF222;
constexpr Squadron MEMBER{300, 16, 16};
constexpr int16_t SHOT_OFFSET = 16;

// Member and leader fields of the charge.
constexpr uint32_t JOINED = 33;        // u8, the member started the charge script
constexpr uint32_t CHARGE_STATE = OBJ_TIMER;  // byte +6 of the leader: 0 idle, 1 charging, 2 closed
constexpr uint32_t CHARGE_SCRIPT = 68;  // u32 leader
constexpr uint32_t CHARGE_LINE = 80;   // s16 leader, pixel x
enum : uint8_t { IDLE = 0, CHARGING = 1, CLOSED = 2 };

constexpr int16_t LAST_FIRING_X = 39;
constexpr uint8_t CHARGE_HOLD = 12;
constexpr int32_t NEAR = 24;
constexpr uint8_t FL_MAY_FIRE = 0x20;

uint32_t leader_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

void charge_line_test(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, obj + OBJ_X) > LAST_FIRING_X) return;
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) & ~FL_MAY_FIRE);
    const uint32_t leader = leader_of(c, obj);
    if (rd8(c, leader + CHARGE_STATE) == IDLE) wr8(c, leader + CHARGE_STATE, CLOSED);
}

void charge_wait(native_ctx_t* c, uint32_t obj) {
    const uint32_t leader = leader_of(c, obj);
    if (rd8(c, leader + CHARGE_STATE) != IDLE) {
        wr8(c, obj + ENEMY_COOLDOWN, 0);
        wr8(c, obj + SHOOTER_FIRE_STATE, SHOOTER_AIMING);
        return;
    }
    if (!Timer8_ReachedZero(c, obj + ENEMY_COOLDOWN)) return;
    wr16(c, leader + CHARGE_LINE, rd16(c, obj + OBJ_X));
    wr8(c, leader + CHARGE_STATE, CHARGING);
    wr8(c, obj + SHOOTER_FIRE_STATE, SHOOTER_AIMING);
}

bool player_near(native_ctx_t* c, uint32_t obj, uint32_t player) {
    if (rd16(c, player + PLAYER_LIVES) & 0x8000) return false;
    const int16_t dy = int16_t(s16at(c, obj + OBJ_Y) - s16at(c, player + OBJ_Y) + 1);
    if (std::abs(int32_t(dy)) <= NEAR) return true;
    const int16_t dx = int16_t(s16at(c, obj + OBJ_X) - s16at(c, player + OBJ_X) - 7);
    return std::abs(int32_t(dx)) <= NEAR;
}

void charge_check(native_ctx_t* c, uint32_t obj) {
    const uint32_t leader = leader_of(c, obj);
    switch (rd8(c, leader + CHARGE_STATE)) {
    case CHARGING:
        if (rd8(c, obj + JOINED) == 0 && s16at(c, obj + OBJ_X) < s16at(c, leader + CHARGE_LINE)) {
            Obj_StartScript(c, obj, rd32(c, leader + CHARGE_SCRIPT));
            wr8(c, obj + JOINED, 1);
        }
        return;
    case IDLE:
        if (!(rd8(c, obj + OBJ_FLAGS) & FL_MAY_FIRE)) return;
        if (rd8(c, obj + SHOOTER_FIRE_STATE) == SHOOTER_CHARGE_WAIT) return;
        if (!player_near(c, obj, PLAYER1_REC) && !player_near(c, obj, PLAYER2_REC)) return;
        wr8(c, obj + ENEMY_COOLDOWN, CHARGE_HOLD);
        wr8(c, obj + SHOOTER_FIRE_STATE, SHOOTER_CHARGE_WAIT);
        return;
    default: return;
    }
}

}  // namespace

int Obj_EEB82_Tick(native_ctx_t* c, uint32_t obj) {
    Shooter_Start(c, obj, CHARGER_MOVER, SCRIPT, 0, CHARGER_MAIN);
    return 0;
}

int Obj_EEBB0_Tick(native_ctx_t* c, uint32_t obj) {
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, MEMBER, destroyed);
        return 0;
    }
    if (const int flown = Enemy_MemberFlies(c, obj, CHARGER_MOVER, Obj_ArmOnScreen); flown != ENEMY_FLIES_ON)
        return flown;
    charge_line_test(c, obj);
    if (rd8(c, obj + SHOOTER_FIRE_STATE) == SHOOTER_CHARGE_WAIT) charge_wait(c, obj);
    else if (!Shooter_FireCycle(c, obj, CHARGER_MOVER, DIRECTION_ANIMS, 0, SHOT_OFFSET)) return -1;
    charge_check(c, obj);
    if (Shooter_Show(c, obj, DIRECTION_ANIMS) < 0) return -1;
    if (!Obj_InVortex(c, obj)) return 0;
    return Squadron_Caught(c, obj, MEMBER);
}

TQ_WRAP_OBJ(0EEB82, Obj_EEB82_Tick)
TQ_WRAP_OBJ(0EEBB0, Obj_EEBB0_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0EEB82), TQ_ROW_OBJ(0EEBB0)};

}  // namespace

const tq_native_group_t tq_rows_obj_0EEB82 = {"obj_0EEB82", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
