// The brood carrier, worth 3000: while active it flies its script and can be
// hit; caught, destroyed, cleared or past the left edge it retreats, stops
// drawing and releases a brood index every 3 frames, and ends once its whole
// brood is gone. Caught by the vortex it leaves a ghost to be pulled in. Its
// brood members, worth 500 and 5000 for the last of a brood none escaped
// from, arm on screen, wait for their index to be released and attack by a
// script chosen by the index's parity.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/carrier_broods.h"
#include "game/enemies/stage_enemies_2/fn_0F3984.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t GHOST = 0x0F4060;

// The two attack patterns, by the parity of the launch index.
struct Pattern {
    uint32_t waiting_table, script, table;
};
constexpr Pattern ODD{0x0F3F0C, 0x0F3EC4, 0x0F3F60};
constexpr Pattern EVEN{0x0F3FB4, 0x0F3EE8, 0x0F4008};

constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t BROOD_COUNT = FORM_MEMBER_COUNT;  // u8, the carrier's
constexpr uint32_t LAUNCH_INDEX = 34;                // u8, a member's
constexpr uint32_t RELEASE_COUNTDOWN = OBJ_AUX;           // u8, the carrier's
constexpr uint32_t RELEASED = OBJ_ITEM;                    // u8, the carrier's: indices released so far
constexpr uint32_t FRAME_FIRE_POINT_OF = 6;

constexpr uint32_t CARRIER_POINTS = 3000, BROOD_POINTS = 500, BROOD_BONUS = 5000;
constexpr uint16_t BLAST_LEFT = 180;
constexpr int16_t LEFT_EDGE = -32, CARRIER_BLAST_OFFSET = 16, BROOD_OFFSET = 8;
constexpr uint8_t LAST_INDEX = 9, RELEASE_PERIOD = 3;

enum : uint8_t { RETREATED = 0 };
enum : uint8_t { ARMING = 0, WAITING = 1, ATTACKING = 2 };

void show_script_position(native_ctx_t* c, uint32_t o) {
    wr32(c, o + OBJ_X, rd32(c, o + OBJ_POS_X));
    wr32(c, o + OBJ_Y, rd32(c, o + OBJ_POS_Y));
}

// Invisible, one more brood index every 3 frames until all ten are out.
void release(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + BROOD_COUNT) == 0) {
        Obj_StartDying(c, obj);
        return;
    }
    const uint8_t released = rd8(c, obj + RELEASED);
    if (released == LAST_INDEX) return;
    const uint8_t left = rd8(c, obj + RELEASE_COUNTDOWN);
    wr8(c, obj + RELEASE_COUNTDOWN, uint8_t(left - 1));
    if (left != 1) return;
    wr8(c, obj + RELEASE_COUNTDOWN, RELEASE_PERIOD);
    wr8(c, obj + RELEASED, uint8_t(released + 1));
}

void retreat(native_ctx_t* c, uint32_t obj) {
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return;
    }
    wr8(c, obj + RELEASE_COUNTDOWN, 1);
    wr8(c, obj + SUB, RETREATED);
}

// The carrier's explosion; its spawn leaves no register the game keeps.
void carrier_blast(native_ctx_t* c, uint32_t obj) {
    Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, CARRIER_BLAST_OFFSET, CARRIER_BLAST_OFFSET, BLAST_LEFT,
                   rd16(c, obj + MOVE_SPEED));
}

const Pattern& pattern_of(native_ctx_t* c, uint32_t obj) { return (rd8(c, obj + LAUNCH_INDEX) & 1) ? ODD : EVEN; }

// False for a sub-state the member does not know.
bool brood_moves(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    switch (rd8(c, obj + SUB)) {
    case ARMING:
        Obj_ArmOnScreen(c, obj);
        if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return true;
        Obj_SetAnim_Regs(c, r, obj, pattern_of(c, obj).waiting_table);
        wr8(c, obj + SUB, WAITING);
        return true;
    case WAITING: {
        const uint32_t carrier = rd32(c, obj + OBJ_PARENT);
        if (rd8(c, carrier + RELEASED) < rd8(c, obj + LAUNCH_INDEX)) return true;
        const Pattern& p = pattern_of(c, obj);
        Obj_StartScript(c, obj, p.script);
        Obj_SetAnim_Regs(c, r, obj, p.table);
        wr8(c, obj + SUB, ATTACKING);
        return true;
    }
    case ATTACKING:
        return true;
    default:
        return false;
    }
}

// Aims whenever the fire delay has run out, and fires at once when the aim
// says so. D0's low word keeps the fire point as far as the window test read it.
void brood_fires(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t point = rd32(c, obj + OBJ_FIRE_POINT);
    if (point == 0) return;
    const uint8_t delay = rd8(c, obj + ENEMY_COOLDOWN);
    if (delay != 0) {
        wr8(c, obj + ENEMY_COOLDOWN, uint8_t(delay - 1));
        if (delay != 1) return;
    }
    const uint16_t fx = uint16_t(rd16(c, obj + OBJ_X) + rd16(c, point));
    tq_set_low_word(&r->d[0], fx);
    if (uint16_t(fx - 40) < 256) tq_set_low_word(&r->d[0], uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, point + 2)));
    r->a[1] = BROOD_RECORD;
    Enemy_Aim(c, obj, BROOD_RECORD);
    if (rd8(c, obj + ENEMY_COOLDOWN) != 0) Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, BROOD_OFFSET, BROOD_OFFSET);
}

// A member's item parameter is D0 with the item code as its low byte; D0 keeps it.
uint32_t with_item(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t value) {
    r->d[0] = (value & 0xFFFFFF00) | rd8(c, obj + OBJ_ITEM);
    return r->d[0];
}

int brood_caught(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Score_AddCurrent_Regs(c, r, BROOD_POINTS);
    const bool bonus = Enemy_CountDown(c, obj, 1);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    uint32_t value = BROOD_POINTS;
    if (bonus) {
        Score_AddCurrent_Regs(c, r, BROOD_BONUS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BROOD_BONUS);
        value = BROOD_BONUS;
    }
    return Obj_DieWithBonusDbg(c, obj, with_item(c, r, obj, value));
}

void brood_dies(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, BROOD_OFFSET, BROOD_OFFSET, rd16(c, obj + MOVE_HEADING),
                   rd16(c, obj + MOVE_SPEED));
    const bool bonus = Enemy_CountDown(c, obj, 1);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return;
    }
    if (bonus) {
        Obj_0D0E04(c, obj, BROOD_BONUS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BROOD_BONUS);
        Obj_DieWithBonus(c, obj, with_item(c, r, obj, BROOD_BONUS));
        return;
    }
    if (rd8(c, obj + OBJ_ITEM) != 0) with_item(c, r, obj, r->d[0]);
    Obj_DieWithBonus(c, obj, r->d[0]);
}

}  // namespace

int Fn_0F3984(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (rd8(c, obj + SUB) == RETREATED) {
        release(c, obj);
        return 0;
    }
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, CARRIER_POINTS);
        const uint32_t ghost = Obj_Spawn(c, obj, GHOST, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (ghost != OBJ_NONE) {
            wr32(c, ghost + OBJ_X, rd32(c, obj + OBJ_X));
            wr32(c, ghost + OBJ_Y, rd32(c, obj + OBJ_Y));
        }
        r->d[0] = CARRIER_POINTS;
        retreat(c, obj);
        return 0;
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit_Regs(c, r, obj, CARRIER_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        carrier_blast(c, obj);
        retreat(c, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Carrier_ScriptSteps(c, r, obj, ROM_GUNSHIP_RECORD) < 0) return -1;
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE) {
        retreat(c, obj);
        return 0;
    }
    show_script_position(c, obj);
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0F4060(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, ROM_RECORD_0F8214);
    Obj_SetFrame(c, obj, BROOD_GHOST_FRAME);
    tq_set_low_word(&r->d[0], rd16(c, BROOD_GHOST_FRAME));
    r->a[1] = BROOD_GHOST_FRAME + FRAME_FIRE_POINT_OF;
    return Obj_0CEF0E(c, obj);
}

int Fn_0F3BB4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) return brood_caught(c, r, obj);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit_Regs(c, r, obj, BROOD_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        brood_dies(c, r, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Carrier_ScriptSteps(c, r, obj, BROOD_RECORD) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    show_script_position(c, obj);
    if (!brood_moves(c, r, obj)) return -1;
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemy_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    brood_fires(c, r, obj);
    return 0;
}

TQ_WRAP_FN(0F3984)
TQ_WRAP_FN(0F3BB4)
TQ_WRAP_FN(0F4060)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0F3984), TQ_ROW_FN(0F3BB4), TQ_ROW_FN(0F4060)};

}  // namespace

const tq_native_group_t tq_rows_fn_0F3984 = {"fn_0F3984", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
