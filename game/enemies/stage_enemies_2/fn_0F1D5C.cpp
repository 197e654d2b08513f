// Type 45, a gunship worth 3000 that, once destroyed, goes on in the same
// record as the invisible leader of a type-27 squadron; and that squadron:
// members released every 10 frames at the right edge at a random height,
// worth 400 each and 4000 for the last of a group none escaped from. A
// member aims first only to pick its attack animation, then aims again
// before every shot.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/carrier_broods.h"
#include "game/enemies/stage_enemies_2/fn_0F1D5C.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t LEADER = 0x0F1E84;

constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t GUNSHIP_POINTS = 3000, MEMBER_POINTS = 400, GROUP_BONUS = 4000;
constexpr uint16_t BLAST_LEFT = 180;
constexpr int16_t LEFT_EDGE = -32;
constexpr uint8_t EXTRA_MEMBERS = 4, PERIOD = 10;
constexpr uint32_t MEMBER_X = 320u << 16, MEMBER_Y = 116u << 16;
constexpr int16_t SHOT_OFFSET = 16;
constexpr uint8_t TAKES_NO_DAMAGE = 0x02, HOMING_PREFERRED = 0x04;

enum : uint8_t { WATCHING = 0, ATTACKING = 1 };

void show_script_position(native_ctx_t* c, uint32_t o) {
    wr32(c, o + OBJ_X, rd32(c, o + OBJ_POS_X));
    wr32(c, o + OBJ_Y, rd32(c, o + OBJ_POS_Y));
}

// Members come in at the right edge, at most 128 pixels above or 127 below the middle.
void place_member(native_ctx_t* c, uint32_t, uint32_t member) {
    wr32(c, member + OBJ_X, MEMBER_X);
    wr32(c, member + OBJ_Y, MEMBER_Y);
    const int16_t r = int16_t(int32_t(Obj_Next4Way(c) & 0xFF) - 128);
    wr16(c, member + OBJ_Y, uint16_t(rd16(c, member + OBJ_Y) + r));
}

// The gunship destroyed or cleared: its explosion and item drop, then the
// record starts over as the squadron's leader.
void gunship_ends(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t blast = Carrier_Blast(c, r, obj, EXPL_STATE_DESTROYED_SPREAD, BLAST_LEFT);
    Obj_DieWithBonusChk(c, obj, blast);
    Obj_SeedFromParams(c, obj, GUNSHIP_LEADER_RECORD);
    const uint8_t n = uint8_t(Disp_RankCount(c) + EXTRA_MEMBERS);
    wr8(c, obj + FORM_SPAWN_COUNT, n);
    wr8(c, obj + FORM_MEMBER_COUNT, n);
    wr8(c, obj + FORM_SPAWN_INTERVAL, 1);
    // Replaces the dying state the item drop has just set.
    Obj_SetState(c, obj, LEADER);
    r->a[1] = GUNSHIP_LEADER_RECORD;
}

// The type-27 member caught by the vortex: its value, the count-down and,
// for the last of a group none escaped from, the bonus with its popup.
int member_caught(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Score_AddCurrent_Regs(c, r, MEMBER_POINTS);
    r->a[1] = rd32(c, obj + OBJ_PARENT);
    if (!Enemy_CountDown(c, obj, 1)) return Obj_DieWithBonusDbgChk(c, obj, MEMBER_POINTS);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Score_AddCurrent_Regs(c, r, GROUP_BONUS);
    const uint32_t popup = Enemy_Spawn_Regs(c, r, obj, OBJ_STATE_SCORE_POPUP, 0, 1, GROUP_BONUS);
    return Obj_DieWithBonusDbg(c, obj, popup);
}

// Sub-state 0 aims only to decide when to turn to the attack animation;
// sub-state 1 aims again whenever the fire delay has run out and fires when
// that aim says so.
void member_gun(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint8_t s = rd8(c, obj + SUB);
    if (s == WATCHING) {
        r->a[1] = GUNSHIP_MEMBER_RECORD;
        Obj_AimAtPlayers(c, obj, GUNSHIP_MEMBER_RECORD);
        if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return;
        r->a[1] = GUNSHIP_ATTACK_TABLE;
        Obj_SetAnim_Regs(c, r, obj, GUNSHIP_ATTACK_TABLE);
        wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
        wr8(c, obj + SUB, ATTACKING);
        return;
    }
    if (s != ATTACKING) return;
    const uint8_t delay = rd8(c, obj + ENEMY_COOLDOWN);
    if (delay != 0) {
        wr8(c, obj + ENEMY_COOLDOWN, uint8_t(delay - 1));
        if (delay != 1) return;
    }
    r->a[1] = GUNSHIP_SHOT_RECORD;
    Obj_AimAtPlayers(c, obj, GUNSHIP_SHOT_RECORD);
    if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return;
    const uint32_t shot = Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, SHOT_OFFSET, SHOT_OFFSET);
    r->d[0] = shot;
    if (shot != OBJ_NONE) r->a[1] = shot;
}

}  // namespace

int Fn_0F1D5C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent_Regs(c, r, GUNSHIP_POINTS);
        return Obj_DieWithBonusDbgChk(c, obj, 0);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit_Regs(c, r, obj, GUNSHIP_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        gunship_ends(c, r, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Carrier_ScriptSteps(c, r, obj, ROM_GUNSHIP_RECORD) < 0) return -1;
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    show_script_position(c, obj);
    return Carrier_ShowFixed(c, r, obj);
}

int Fn_0F1E84(native_ctx_t* c, native_regs_t* r) {
    const uint32_t leader = r->a[0];
    const uint32_t member = Enemy_LeaderTick(c, leader, GUNSHIP_MEMBER_START, PERIOD, place_member);
    if (member == 0) return 0;
    r->d[0] = member;
    if (member == OBJ_NONE) return 0;
    r->a[1] = member;
    // The random offset is what the game leaves in D0's low word.
    tq_set_low_word(&r->d[0], uint16_t(rd16(c, member + OBJ_Y) - (MEMBER_Y >> 16)));
    return 0;
}

int Fn_0F1F10(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_SeedFromParams(c, obj, GUNSHIP_MEMBER_RECORD);
    Obj_ClassColour(c, obj);
    Obj_StartScript(c, obj, GUNSHIP_MEMBER_SCRIPT);
    Obj_SetAnim_Regs(c, r, obj, GUNSHIP_MEMBER_TABLE);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~TAKES_NO_DAMAGE) | HOMING_PREFERRED));
    Obj_SetState(c, obj, GUNSHIP_MEMBER_MAIN);
    return 0;
}

int Fn_0F1F48(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) return member_caught(c, r, obj);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit_Regs(c, r, obj, MEMBER_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        const uint32_t blast = Carrier_Blast(c, r, obj, EXPL_STATE_FLASH_SPREAD, rd16(c, obj + MOVE_HEADING));
        r->a[1] = rd32(c, obj + OBJ_PARENT);
        r->d[0] = Enemy_MemberDies(c, obj, blast, GROUP_BONUS);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Carrier_ScriptSteps(c, r, obj, GUNSHIP_MEMBER_RECORD) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        r->a[1] = rd32(c, obj + OBJ_PARENT);
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    show_script_position(c, obj);
    tq_set_low_word(&r->d[0], rd8(c, obj + SUB));
    member_gun(c, r, obj);
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_HitFlash(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

TQ_WRAP_FN(0F1D5C)
TQ_WRAP_FN(0F1E84)
TQ_WRAP_FN(0F1F10)
TQ_WRAP_FN(0F1F48)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0F1D5C), TQ_ROW_FN(0F1E84), TQ_ROW_FN(0F1F10), TQ_ROW_FN(0F1F48)};

}  // namespace

const tq_native_group_t tq_rows_fn_0F1D5C = {"fn_0F1D5C", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
