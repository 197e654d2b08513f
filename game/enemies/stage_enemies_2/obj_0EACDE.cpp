// Formation attackers: members fly their movement script until a player is
// level with them, then switch to an attack script and fire aimed shots
// between reloads. The last member destroyed with nobody escaped pays the
// group bonus. The leader spawns them under the interpreter, giving each its
// script in +16 and a variant byte in +54, then waits here.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_2/obj_0EACDE.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t MEMBER_MAIN = 0x0EAD28;
constexpr uint32_t LISTS[2] = {0x0EB0BC, 0x0EB17C};           // by variant
constexpr uint32_t ATTACK_SCRIPTS[2] = {0x0EB08C, 0x0EB0A2};  // by variant
constexpr uint32_t SHOT_LAUNCH = 16;  // the shot's launch distance word
constexpr uint32_t POINTS = 200, BONUS = 2000;
constexpr int16_t SPAWN_OFFSET = 8;
constexpr uint16_t LOWEST_ARMING_ROW = 247;
constexpr int16_t LEVEL_REACH = 30;
constexpr int16_t LEVEL_OFFSET = 7;

constexpr uint32_t VARIANT = 34;  // u8, from the byte at +54
constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6, below
enum : uint8_t { WAITING = 0, WATCHING = 1, ATTACKING = 2 };

uint32_t variant(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + VARIANT) != 0 ? 1 : 0; }

bool player_level(native_ctx_t* c, uint32_t obj, uint32_t player) {
    if (s16at(c, player + PLAYER_LIVES) < 0) return false;
    const int16_t d = s16(rd16(c, obj + OBJ_Y) - LEVEL_OFFSET - rd16(c, player + OBJ_Y));
    return (d < 0 ? -d : d) <= LEVEL_REACH;
}

// Retries the aim every frame its cooldown is out, and fires in the frame
// a chance draw reloads it.
void fire(native_ctx_t* c, uint32_t obj) {
    uint8_t cooldown = rd8(c, obj + ENEMY_COOLDOWN);
    if (cooldown != 0) wr8(c, obj + ENEMY_COOLDOWN, --cooldown);
    if (cooldown != 0) return;
    Obj_AimAtPlayers(c, obj, ATTACKER_MOVER, ROM_FIRE_CHANCE);
    if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return;
    const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    Attack_PlaceAt(c, shot, obj, SPAWN_OFFSET, false);
    wr16(c, shot + MOVE_HEADING, rd16(c, obj + ENEMY_AIM_ANGLE));
    wr16(c, shot + SHOT_LAUNCH, 0);
}

int by_sub_state(native_ctx_t* c, uint32_t obj) {
    switch (rd8(c, obj + SUB_STATE)) {
    case WAITING: {
        const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
        // Unsigned: a member still above the screen does not arm.
        if ((flags & OBJ_FL_WAIT_ONSCREEN) && rd16(c, obj + OBJ_POS_Y) <= LOWEST_ARMING_ROW)
            wr8(c, obj + OBJ_FLAGS, uint8_t((flags & ~OBJ_FL_WAIT_ONSCREEN) | OBJ_FL_STEP_DONE));
        if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return 0;
        Obj_SetAnim(c, obj, LISTS[variant(c, obj)]);
        wr8(c, obj + SUB_STATE, WATCHING);
        return 0;
    }
    case WATCHING:
        if (player_level(c, obj, PLAYER1_REC) || player_level(c, obj, PLAYER2_REC)) {
            Obj_StartScript(c, obj, ATTACK_SCRIPTS[variant(c, obj)]);
            wr8(c, obj + SUB_STATE, ATTACKING);
        }
        return 0;
    case ATTACKING:
        fire(c, obj);
        return 0;
    default:
        return -1;
    }
}

// Destroyed or cleared: the explosion, then the count-down, the group bonus
// and the item as due.
int destruction(native_ctx_t* c, uint32_t obj) {
    const uint32_t explosion =
        Obj_Spawn(c, obj, EXPL_STATE_BREAK_UP_SPREAD, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (explosion != OBJ_NONE) Attack_PlaceAt(c, explosion, obj, SPAWN_OFFSET, true);
    Enemy_MemberDies(c, obj, explosion, BONUS);
    return 0;
}

}  // namespace

int Obj_EACDE_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }

int Obj_EACEA_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ATTACKER_MOVER);
    Obj_InitPalette(c, obj);
    Obj_StartScript(c, obj, rd32(c, obj + OBJ_FRAME));
    wr8(c, obj + VARIANT, rd8(c, obj + OBJ_HIT_PARTNER));
    Obj_SetAnim(c, obj, ATTACKER_FIRST_ENTRY);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02) | 0x04));
    Obj_SetState(c, obj, MEMBER_MAIN);
    return 0;
}

int Obj_EAD28_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return Enemy_MemberCaught(c, obj, POINTS, BONUS);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        return destruction(c, obj);
    }
    if (Enemy_ClearAll(c)) return destruction(c, obj);

    if (const int flown = Enemy_MemberFlies(c, obj, ATTACKER_MOVER); flown != ENEMY_FLIES_ON) return flown;
    if (by_sub_state(c, obj) < 0) return -1;
    Obj_StepScript(c, obj);
    Obj_0D0DE4(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}
