// The carrier craft and its two riding pods. The carrier's script sets its
// sub-state: it cruises, opens (the pods ride further out), fires along the
// heading its animation gives while open, closes, and then drops pairs of
// projectiles at random moments while its script allows. Destroyed it is
// worth 6000 points; its pods then break away and fly their own scripts.
// The vortex pulls the carrier toward (144, 100) and draws in the pods that
// fly alone; a pod still riding follows its carrier.
#include "game/enemies/stage_enemies_3/fn_105356.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_3/obj_10252E.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DROP_FORE = 0x0DB426, DROP_AFT = 0x0DB80E;
constexpr uint32_t SHOT_LAUNCH = 16, DROP_WORD = 54;  // words of what it fires

enum : uint32_t {
    CARRIER_STATE = OBJ_TIMER,   // byte +6, below; 0 tells the pods it is gone
    CARRIER_DROP = OBJ_AUX,      // u8 frames to the next drop test
    CARRIER_SPREAD = OBJ_SPEED,  // u16 0 closed .. 8 open
    POD_STATE = OBJ_TIMER,       // byte +6, below
};
enum : uint8_t { GONE, CRUISING, OPENING, CLOSING, FIRING, DROPPING };
enum : uint8_t { RIDING, BREAKING_AWAY, ALONE };
constexpr uint8_t FLAG_MAY_DROP = 0x20;  // set and cleared by its script

constexpr uint32_t POINTS = 6000;
constexpr int16_t BLAST_OFFSET = 16, SHOT_OFFSET = 16, SHOT_AHEAD = 14;
constexpr uint16_t SPREAD_OPEN = 8, SPEED_LIMIT = 50;
constexpr uint16_t DROP_ABOVE = 249, DROP_LAUNCH = 16, DROP_FORE_WORD = uint16_t(-6), DROP_AFT_WORD = 37;
constexpr uint8_t DROP_PAUSE = 20;
constexpr uint8_t FLASH = 112;
constexpr int16_t PULL_X = 144, PULL_Y = 100;  // the vortex pulls toward this point
constexpr uint16_t RIDE_GAP = 14;  // pixels from the carrier's y when closed
constexpr int16_t RIDE_DX = -16, POD_BLAST_DX = 32;

uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }

// Destroyed or cleared: one large explosion, and the pods' signal.
int destroyed(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    r->d[0] = Ground_Explode(c, obj, EXPL_STATE_EXPLOSION_SPREAD, BLAST_OFFSET, BLAST_OFFSET,
                             rd16(c, obj + MOVE_HEADING), rd16(c, obj + MOVE_SPEED));
    if (r->d[0] != OBJ_NONE) r->a[1] = r->d[0];
    wr8(c, obj + CARRIER_STATE, GONE);
    Obj_StartDying(c, obj);
    return 0;
}

// While open: a shot along the heading of the animation's fire word, 14
// units ahead of the point (16, 16) off the carrier.
void fire(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    const int16_t heading = s16at(c, obj + OBJ_FIRE_POINT);
    if (heading < 0) return;
    const uint32_t shot = Enemy_Spawn_Regs(c, r, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + pixels(SHOT_OFFSET));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + pixels(SHOT_OFFSET));
    wr16(c, shot + MOVE_HEADING, uint16_t(heading));
    wr16(c, shot + SHOT_LAUNCH, uint16_t(SHOT_AHEAD));
    wr8(c, obj + OBJ_BASE_COLOUR, FLASH);
}

void drop_one(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t state, uint16_t word) {
    const uint32_t d = Enemy_Spawn_Regs(c, r, obj, state, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (d == OBJ_NONE) return;
    wr16(c, d + SHOT_LAUNCH, DROP_LAUNCH);
    wr16(c, d + DROP_WORD, word);
}

// Closed: after each pause, while the script allows, a random byte raised
// by the rank decides whether a pair of projectiles drops.
void drop(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint8_t left = rd8(c, obj + CARRIER_DROP);
    if (left != 0) {
        wr8(c, obj + CARRIER_DROP, uint8_t(left - 1));
        if (left != 1) return;
    }
    if (!(rd8(c, obj + OBJ_FLAGS) & FLAG_MAY_DROP)) return;
    const uint16_t rank = rd8(c, RAM_RANK_BYTE) >> 3;
    r->d[0] = Obj_Next4Way(c);
    const uint16_t chance = uint16_t((r->d[0] & 0xFF) + rank);
    tq_set_low_word(&r->d[0], chance);
    tq_set_low_word(&r->d[1], rank);
    if (chance <= DROP_ABOVE) return;
    drop_one(c, r, obj, DROP_FORE, DROP_FORE_WORD);
    wr8(c, obj + CARRIER_DROP, DROP_PAUSE);
    drop_one(c, r, obj, DROP_AFT, DROP_AFT_WORD);
}

// The sub-state's frame; negative for one it does not know.
int act(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint8_t s = rd8(c, obj + CARRIER_STATE);
    tq_set_low_word(&r->d[0], s);
    const uint16_t spread = rd16(c, obj + CARRIER_SPREAD);
    switch (s) {
    case CRUISING: break;
    case OPENING:
        wr16(c, obj + CARRIER_SPREAD, uint16_t(spread + 1));
        if (spread == SPREAD_OPEN - 1) {
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
            wr8(c, obj + CARRIER_STATE, FIRING);
        }
        break;
    case CLOSING:
        wr8(c, obj + OBJ_BASE_COLOUR, 0);
        wr16(c, obj + CARRIER_SPREAD, uint16_t(spread - 1));
        if (spread == 1) {
            wr8(c, obj + CARRIER_DROP, 0);
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
            wr8(c, obj + CARRIER_STATE, DROPPING);
        }
        break;
    case FIRING: fire(c, r, obj); break;
    case DROPPING: drop(c, r, obj); break;
    default: return -1;
    }
    return 0;
}

// ---- pods ------------------------------------------------------------------------------

struct PodLayout {
    bool lower;             // rides below and draws the carrier and the upper pod
    int16_t blast_dy;       // of its clear-all explosion, 32 pixels right
    uint32_t script, list;  // its own, once it flies alone
    uint32_t homing;
};
constexpr PodLayout UPPER_POD = {false, 20, 0x105A36, 0x105AC0, 0x1059FE};
constexpr PodLayout LOWER_POD = {true, 11, 0x105D16, 0x105DA0, 0x105CDE};

// At the carrier: 16 pixels left of it, (spread + 14) pixels above or below.
int ride(native_ctx_t* c, native_regs_t* r, uint32_t pod, uint32_t upper, uint32_t carrier, const PodLayout& l) {
    wr8(c, pod + OBJ_COLOUR, rd8(c, carrier + OBJ_COLOUR));
    const uint16_t gap = uint16_t(rd16(c, carrier + CARRIER_SPREAD) + RIDE_GAP);
    tq_set_low_word(&r->d[0], gap);
    wr32(c, pod + OBJ_X, rd32(c, carrier + OBJ_X) + pixels(RIDE_DX));
    wr32(c, pod + OBJ_Y, rd32(c, carrier + OBJ_Y) + (l.lower ? pixels(gap) : -pixels(gap)));
    if (!l.lower) return 0;
    if (Obj_DrawSprite(c, carrier) < 0) return -1;
    return Obj_DrawSprite(c, upper);
}

// The pod breaks away where it rode last and flies its own script.
void break_away(native_ctx_t* c, uint32_t pod, const PodLayout& l) {
    wr8(c, pod + OBJ_FLAGS, rd8(c, pod + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    wr8(c, pod + OBJ_COLOUR, 0);
    wr32(c, pod + OBJ_POS_X, rd32(c, pod + OBJ_X));
    wr32(c, pod + OBJ_POS_Y, rd32(c, pod + OBJ_Y));
    wr8(c, pod + POD_STATE, ALONE);
    Obj_StartScript(c, pod, l.script);
    Obj_StartBehaviour(c, pod, l.list);
}

int pod_tick(native_ctx_t* c, native_regs_t* r, const PodLayout& l) {
    const uint32_t pod = r->a[0];
    if (Enemy_ClearAll(c)) {
        r->d[0] = Ground_Explode(c, pod, EXPL_STATE_EXPLOSION, POD_BLAST_DX, l.blast_dy, 0, 0);
        if (r->d[0] != OBJ_NONE) r->a[1] = r->d[0];
        Obj_StartDying(c, pod);
        return 0;
    }
    const uint32_t upper = l.lower ? rd32(c, pod + OBJ_PARENT) : pod;
    const uint32_t carrier = rd32(c, upper + OBJ_PARENT);
    uint8_t s = rd8(c, pod + POD_STATE);
    if (s != RIDING || rd8(c, carrier + CARRIER_STATE) == GONE) {
        if (s == RIDING) wr8(c, pod + POD_STATE, s = BREAKING_AWAY);
        if (Obj_InVortex(c, pod)) {
            wr8(c, pod + OBJ_COLOUR, rd8(c, pod + OBJ_BASE_COLOUR));
            if (Obj_ExplodeTick(c, pod) < 0) return -1;
            if (rd32(c, pod + OBJ_HANDLER) == COLL_STATE_VORTEX) Obj_DrawSpriteResults(c, r, pod);
            return 0;
        }
    }
    tq_set_low_word(&r->d[0], s);
    switch (s) {
    case RIDING:
        if (ride(c, r, pod, upper, carrier, l) < 0) return -1;
        break;
    case BREAKING_AWAY: break_away(c, pod, l); break;
    case ALONE:
        if (Enemy_StepScript(c, nullptr, pod, l.homing) < 0) return -1;
        Obj_FlagOffscreen(c, pod);
        wr32(c, pod + OBJ_X, rd32(c, pod + OBJ_POS_X));
        wr32(c, pod + OBJ_Y, rd32(c, pod + OBJ_POS_Y));
        break;
    default: return -1;
    }
    // The upper pod is drawn by the lower one while it rides.
    if ((l.lower || s != RIDING) && Obj_DrawSprite_Regs(c, r, pod) < 0) return -1;
    if (rd8(c, pod + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, pod);
        return 0;
    }
    Obj_StepScript_Regs(c, r, pod);
    Coll_AddEnemyHazard_Regs(c, r, pod);
    return 0;
}

}  // namespace

int Fn_105356(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, POINTS);
        return destroyed(c, r, obj);
    }
    if (Enemy_ClearAll(c)) return destroyed(c, r, obj);
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (!Obj_InVortex(c, obj)) {
        if (Turret_ScriptSteps(c, r, obj, POD_CARRIER_HOMING) < 0) return -1;
        // Its own travel step reads the direction tables no further than a speed of 50.
        const uint8_t op = rd8(c, obj + OBJ_ANGLE);
        if (op >= MOVE_OP_TRAVEL && op <= MOVE_OP_HOME && rd16(c, obj + MOVE_SPEED) > SPEED_LIMIT) return -1;
    }
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        wr8(c, obj + CARRIER_STATE, GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (act(c, r, obj) < 0) return -1;
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_InVortex(c, obj) && Turret_VortexPull(c, r, obj, PULL_X, PULL_Y) < 0) return -1;
    return 0;
}

int Fn_105898(native_ctx_t* c, native_regs_t* r) { return pod_tick(c, r, UPPER_POD); }

int Fn_105B54(native_ctx_t* c, native_regs_t* r) { return pod_tick(c, r, LOWER_POD); }

TQ_WRAP_FN(105356)
TQ_WRAP_FN(105898)
TQ_WRAP_FN(105B54)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(105356), TQ_ROW_FN(105898), TQ_ROW_FN(105B54)};

}  // namespace

const tq_native_group_t tq_rows_fn_105356 = {"fn_105356", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
