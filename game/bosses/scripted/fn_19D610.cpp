// The segmented boss's sortie: an object that waits hidden just above the
// anchor until the boss's scripts raise attack bit 0, flies its out script
// (wandering, aiming at the player, or turning toward it at a speed the rank
// raises) while the bit stays raised, and then flies home to the anchor
// and waits again. It ends with the fight.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_19D610.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/segment_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19D610(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19D640(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19D686(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19D6FA(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t WAITING = 0x19D640, OUT = 0x19D686, RETURNING = 0x19D6FA;
constexpr uint32_t ANIM_ENTRY = 0x19D770;  // {u16 timer, u32 frame} and what follows
constexpr int16_t ABOVE_ANCHOR = 9;  // pixels the waiting sortie keeps above the anchor
constexpr uint8_t ATK_SORTIE = 0x80;  // attack bit 0

bool fight_over(native_ctx_t* c) { return s16at(c, SB_PHASE) == SB_PHASE_END; }
bool sortie_called(native_ctx_t* c) { return rd8(c, SB_ATTACK_BITS) & ATK_SORTIE; }

// Counts down two frames and frees itself.
void linger(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, STATE_LINGER);
}

void begin_script(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t script) {
    ScriptBoss_BeginScript(c, obj, script);
    r->a[1] = script;
}

// ---- the out script's operations --------------------------------------------------------------

// The heading byte takes a random turn within the operand's low byte.
void wander(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const int16_t turn = Obj_RandRange(c, rd8(c, entry + E_O2 + 1));
    const uint8_t angle = uint8_t(rd8(c, obj + OBJ_ANGLE) + turn);
    wr8(c, obj + OBJ_ANGLE, angle);
    add_word(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
    const BossMove m = BossOps_Move(c, obj);
    tq_set_low_word(&r->d[0], angle);
    r->d[1] = m.x;
}

// v raised by the rank's per-cent factor k, kept to a word.
uint16_t ranked(int16_t v, uint8_t k) {
    const int32_t per_cent = int32_t(uint32_t(uint16_t(v)) << 16) / 100;
    const uint32_t product = uint32_t(int64_t(k) * per_cent);
    return uint16_t(v + (product >> 16));
}

// Turns toward the target object by a rate that grows with the rank, at a
// speed that grows with it too.
void turn_ranked(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const uint32_t target = rd32(c, obj + OBJ_TARGET);
    if (int32_t(target) <= 0) return;
    const int16_t dx = int16_t(rd16(c, target + OBJ_X) + 24 - rd16(c, obj + OBJ_WORLD_X));
    const int16_t dy = int16_t(rd16(c, target + OBJ_Y) + 16 - rd16(c, obj + OBJ_WORLD_Y));
    const uint8_t a = uint8_t(Obj_Atan2(c, dx, dy));
    const uint8_t k = rd8(c, ROM_RANK_SPEED_BONUS + ((rd16(c, RAM_RANK_WORD) >> 4) & 15));
    wr16(c, obj + OBJ_SPEED, ranked(s16at(c, entry + E_O1), k));
    const uint16_t turn = ranked(s16at(c, entry + E_O2), k);
    const uint8_t angle = rd8(c, obj + OBJ_ANGLE);
    if (a != angle) add_word(c, obj + OBJ_ANGLE, int8_t(uint8_t(a - angle)) < 0 ? uint16_t(-turn) : turn);
    const BossMove m = BossOps_Move(c, obj);
    r->d[0] = m.x;
    r->d[1] = m.y;
}

bool out_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    switch (op) {
    case SCRIPT_OP_SET_SPEED: Obj_Script10_SetHeading(c, obj); return true;
    case SCRIPT_OP_WANDER: wander(c, r, obj, entry); return true;
    case SCRIPT_OP_TURN_TO_OBJECT: SegBoss_AimAndMove(c, r, obj); return true;
    case SCRIPT_OP_TURN_RANKED: turn_ranked(c, r, obj, entry); return true;
    default: return false;
    }
}

bool return_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
    if (op != SCRIPT_OP_SET_SPEED && op != SCRIPT_OP_HOME_FIXED) return false;
    return BossOps_Shared(c, r, obj, op, entry, sounds);
}

constexpr ListStepCopy OUT_STEP{out_op, ListUnlisted::hand_over, ListReads::bus, 0};
constexpr ListStepCopy RETURN_STEP{return_op, ListUnlisted::hand_over, ListReads::bus, 0};

// The sortie is drawn centred on its frame and 4 pixels right and down.
int draw(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    sprite_centre(c, obj);
    add_word(c, obj + OBJ_X, 4);
    add_word(c, obj + OBJ_Y, 4);
    return Obj_DrawSprite_Regs(c, r, obj);
}

void sprite_at_anchor(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

// The animation types the out state's tick does not decline on.
bool out_type_ticks(uint16_t t) { return t != 3 && t != 11 && t != 13 && t <= 16; }

}  // namespace

int Fn_19D610(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    wr32(c, obj + OBJ_TARGET, rd32(c, RAM_TARGET_PLAYER));
    const uint16_t t = rd16(c, SEG_SORTIE_ANIM_TYPE);
    wr16(c, obj + OBJ_ANIM_TYPE, t);
    r->d[0] = t;
    wr32(c, obj + OBJ_ANIM_LIST, ANIM_ENTRY);
    wr16(c, obj + OBJ_ANIM_TIMER, rd16(c, ANIM_ENTRY));
    wr32(c, obj + OBJ_FRAME, rd32(c, ANIM_ENTRY + 2));
    r->a[1] = ANIM_ENTRY + 6;
    Obj_SetState(c, obj, WAITING);
    return 0;
}

int Fn_19D640(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (fight_over(c)) {
        linger(c, obj);
        return 0;
    }
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    r->a[4] = p;
    wr16(c, obj + OBJ_WORLD_X, rd16(c, p + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, p + OBJ_WORLD_Y) - ABOVE_ANCHOR));
    if (!sortie_called(c)) {
        Obj_SetState(c, obj, WAITING);
        return 0;
    }
    begin_script(c, r, obj, SEG_SORTIE_SCRIPT_OUT);
    Obj_SetState(c, obj, OUT);
    return 0;
}

int Fn_19D686(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (fight_over(c)) {
        linger(c, obj);
        return 0;
    }
    const uint16_t t = rd16(c, obj + OBJ_ANIM_TYPE);
    if (!out_type_ticks(t)) return -1;
    ScriptSounds sounds;
    if (list_step(c, r, obj, OUT_STEP, &sounds) < 0) return -1;
    sprite_at_anchor(c, obj);
    if (SegBoss_AnimTick(c, obj) < 0) return -1;
    if (draw(c, r, obj) < 0) return -1;
    if (sortie_called(c)) {
        Obj_SetState(c, obj, OUT);
    } else {
        begin_script(c, r, obj, SEG_SORTIE_SCRIPT_RETURN);
        Obj_SetState(c, obj, RETURNING);
    }
    script_play_sounds(c, sounds);
    return 0;
}

int Fn_19D6FA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (fight_over(c)) {
        linger(c, obj);
        return 0;
    }
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    r->a[4] = p;
    wr16(c, obj + OBJ_TARGET, rd16(c, p + OBJ_WORLD_X));
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(rd16(c, p + OBJ_WORLD_Y) - ABOVE_ANCHOR));
    ScriptSounds sounds;
    if (list_step(c, r, obj, RETURN_STEP, &sounds) < 0) return -1;
    sprite_at_anchor(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    if (draw(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED ? WAITING : RETURNING);
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_FN(19D610)
TQ_WRAP_FN(19D640)
TQ_WRAP_FN(19D686)
TQ_WRAP_FN(19D6FA)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19D610), TQ_ROW_FN(19D640), TQ_ROW_FN(19D686), TQ_ROW_FN(19D6FA)};

}  // namespace

const tq_native_group_t tq_rows_fn_19D610 = {"fn_19D610", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
