/*
 * Drives scripted bosses through numbered phases kept in the shared SB_ block. A phase's first
 * frame is caught by BossPhase_Starting, which lets it pick a list script; list_step then runs
 * that script a frame at a time, and its end moves the boss to another phase. Running out of hit
 * points forces the defeat phase, whose script ends in SB_PHASE_END, where BossPhase_Over hands
 * the object its end state. The script operations that move, home and raise attack bits are here
 * too, and many helpers also leave results in the caller's registers.
 */
#include "game/bosses/scripted/boss_phases.h"

#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_init.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/objects/obj_13E9E8.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


enum : uint32_t {
};

constexpr uint32_t PLAYER_SCORE = 72;
constexpr uint32_t DEFEAT_EFFECT = 12;  // u32 the explosions object of the defeat phase
constexpr uint32_t DEFEAT_POINTS = 100000;
constexpr uint16_t START_HIT_POINTS = 1000, EXPLOSIONS_PARAM = 0x4020;

// The 68k's 16-bit absolute value: -32768 stays negative.

int16_t operand(native_ctx_t* c, uint32_t entry, uint32_t at) { return s16at(c, entry + at); }

// Callers without registers pass null. With them, the two displacements and the sine table's
// address are left behind as results.
void move(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const BossMove m = BossOps_Move(c, obj);
    if (!r) return;
    r->d[0] = m.x;
    r->d[1] = m.y;
    r->a[1] = ROM_SINE;
}

// One frame's share of the way to the target point is taken off it, so that
// the entry's frames end on the point; the entry itself ends at once.
void target_point(native_ctx_t* c, uint32_t obj, uint32_t entry) {
    const int16_t tx = operand(c, entry, E_O1), ty = operand(c, entry, E_O2);
    int16_t x = tx, y = ty;
    const int16_t g = s16at(c, obj + OBJ_SCRIPT_TIMER);
    // The timer holds the entry's frame count; zero or less skips the division and keeps the raw
    // point. With 4 frames, target x 100 and the boss at 40, the share is 60 / 4 = 15 and x 85 is
    // stored.
    if (g > 0) {
        x = int16_t(tx - int16_t(tx - s16at(c, obj + OBJ_WORLD_X)) / g);
        y = int16_t(ty - int16_t(ty - s16at(c, obj + OBJ_WORLD_Y)) / g);
    }
    wr16(c, obj + OBJ_TARGET, uint16_t(x));
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(y));
    wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
}

// Heads for the target point until both distances are within the speed's
// high byte; the turning form turns by operand 2 a frame, the fixed form
// takes one of the directions the operand's mask allows.
void home(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry, bool fixed) {
    // The speed's high byte, read signed, doubles as the arrival distance: speed 0x0340 arrives
    // within 3 pixels on both axes. A negative speed stops the boss and ends the entry without a
    // move.
    const int8_t e = s8at(c, obj + OBJ_SPEED);
    if (e < 0) {
        wr16(c, obj + OBJ_SPEED, 0);
        wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
        return;
    }
    const int16_t dx = int16_t(rd16(c, obj + OBJ_TARGET) - rd16(c, obj + OBJ_WORLD_X));
    const int16_t dy = int16_t(rd16(c, obj + OBJ_TARGET + 2) - rd16(c, obj + OBJ_WORLD_Y));
    if (r) {
        tq_set_low_word(&r->d[0], uint16_t(dx));
        tq_set_low_word(&r->d[1], uint16_t(dy));
    }
    if (e >= abs16(dx) && e >= abs16(dy)) {
        wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
        return;
    }
    const uint8_t a = uint8_t(Obj_Atan2(c, dx, dy));
    // The speed changes only after the arrival test, so this frame's test used the old speed and
    // the move below uses the new one.
    add_word(c, obj + OBJ_SPEED, uint16_t(operand(c, entry, E_O1)));
    const uint8_t angle = rd8(c, obj + OBJ_ANGLE);
    if (fixed) {
        // The operand's low byte is the mask and its high byte an offset added afterwards: with
        // 0x10E0, a bearing of 0x37 becomes 0x20 + 0x10 = 0x30.
        wr8(c, obj + OBJ_ANGLE, uint8_t((a & rd8(c, entry + E_O2 + 1)) + rd8(c, entry + E_O2)));
    } else if (a != angle) {
        const uint16_t turn = rd16(c, entry + E_O2);
        // The signed byte difference picks the shorter way round: from 0xF0 to 0x10 it is +0x20,
        // so the angle grows through zero. A difference of exactly 128 counts as negative. The
        // turn is added to the whole word, so its low byte builds up fractions of an angle step.
        add_word(c, obj + OBJ_ANGLE, int8_t(uint8_t(a - angle)) < 0 ? uint16_t(-turn) : turn);
    }
    move(c, r, obj);
}

// Attack bits are numbered from the word's top bit.
void attack_bits(native_ctx_t* c, native_regs_t* r, uint32_t entry, bool set) {
    for (const uint32_t at : {E_O1, E_O2}) {
        const int16_t n = operand(c, entry, at);
        // A negative operand names no bit, so an entry can change one bit, two or none. Operand 3
        // gives 0x8000 >> 3 = 0x1000.
        if (n < 0) continue;
        const uint16_t bit = uint16_t(0x8000 >> (n & 15));
        const uint16_t w = rd16(c, SB_ATTACK_BITS);
        wr16(c, SB_ATTACK_BITS, set ? uint16_t(w | bit) : uint16_t(w & ~bit));
    }
    if (r) r->d[0] = uint32_t(int32_t(operand(c, entry, E_O2)));
}

// The operations every copy lists.
bool common_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry) {
    switch (op) {
    case SCRIPT_OP_SET_SPEED_ANGLE:
        wr16(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
        wr16(c, obj + OBJ_ANGLE, rd16(c, entry + E_O2));
        return true;
    case SCRIPT_OP_SET_SPEED: Obj_Script10_SetHeading(c, obj); return true;
    case SCRIPT_OP_SET_TARGET_POINT: target_point(c, obj, entry); return true;
    case SCRIPT_OP_TURN:
        add_word(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
        add_word(c, obj + OBJ_ANGLE, rd16(c, entry + E_O2));
        move(c, r, obj);
        return true;
    case SCRIPT_OP_HOME_TURNING: home(c, r, obj, entry, false); return true;
    case SCRIPT_OP_HOME_FIXED: home(c, r, obj, entry, true); return true;
    case SCRIPT_OP_WAIT: return true;
    default: return false;
    }
}

// The register argument is ignored and null goes down to common_op, which is why the helpers above
// test r before writing to it.
bool local_op(native_ctx_t* c, native_regs_t*, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    switch (op) {
    case SCRIPT_OP_SET_ANGLE: wr16(c, obj + OBJ_ANGLE, rd16(c, entry + E_O2)); return true;
    case SCRIPT_OP_TARGET_PLAYER: wr32(c, obj + OBJ_TARGET, rd32(c, RAM_TARGET_PLAYER)); return true;
    case SCRIPT_OP_WANDER: {
        const int16_t turn = Obj_RandRange(c, rd8(c, entry + E_O2 + 1));
        // The random turn goes into the angle's high byte alone and wraps at 256; the fraction
        // byte stays as it was.
        wr8(c, obj + OBJ_ANGLE, uint8_t(rd8(c, obj + OBJ_ANGLE) + turn));
        add_word(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
        move(c, nullptr, obj);
        return true;
    }
    case SCRIPT_OP_STEER_TO_OBJECT: Obj_Script10_SteerTo(c, obj); return true;
    default: return common_op(c, nullptr, obj, op, entry);
    }
}

constexpr ListStepCopy LOCAL{local_op, ListUnlisted::decline, ListReads::bus, 0};

}  // namespace

BossMove BossOps_MoveStep(native_ctx_t* c, uint32_t obj) {
    // Adding 32 before the shift rounds the speed to the nearest 64th: 31 gives 0, 32 gives 1 and
    // 256 gives 4. The sum is cut to 16 bits first, so speeds from 0x7FE0 up turn negative. Sine
    // and cosine entries are words, hence 2 * h.
    const int32_t n = int16_t(rd16(c, obj + OBJ_SPEED) + 32) >> 6;
    const uint32_t h = rd8(c, obj + OBJ_ANGLE);
    return {uint32_t(n * s16at(c, ROM_COSINE + 2 * h)), uint32_t(n * s16at(c, ROM_SINE + 2 * h))};
}

BossMove BossOps_Move(native_ctx_t* c, uint32_t obj) {
    const BossMove m = BossOps_MoveStep(c, obj);
    // Displacements are signed values carried as unsigned, so a step left or up is added by
    // wrapping around.
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + m.x);
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + m.y);
    return m;
}

// Makes the same arrival test as home but never moves the boss, and needs real registers. False
// means the entry is over, whether by arrival or by a negative speed, so the caller should move
// only on true.
bool BossOps_OutOfReach(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const int8_t reach = s8at(c, obj + OBJ_SPEED);
    r->d[2] = uint32_t(int32_t(reach));
    if (reach < 0) {
        wr16(c, obj + OBJ_SPEED, 0);
        wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
        return false;
    }
    const int16_t dx = int16_t(rd16(c, obj + OBJ_TARGET) - rd16(c, obj + OBJ_WORLD_X));
    const int16_t dy = int16_t(rd16(c, obj + OBJ_TARGET + 2) - rd16(c, obj + OBJ_WORLD_Y));
    tq_set_low_word(&r->d[0], uint16_t(dx));
    tq_set_low_word(&r->d[1], uint16_t(dy));
    const bool far_x = reach < abs16(dx);
    // Holds the distance compared last: the x distance if that alone settled the test, otherwise
    // the y distance.
    tq_set_low_word(&r->d[3], uint16_t(far_x ? abs16(dx) : abs16(dy)));
    if (!far_x && reach >= abs16(dy)) {
        wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
        return false;
    }
    return true;
}

bool BossOps_Shared(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry,
                    ScriptSounds* sounds) {
    switch (op) {
    case SCRIPT_OP_SET_POS:
        wr16(c, obj + OBJ_WORLD_X, rd16(c, entry + E_O1));
        wr16(c, obj + OBJ_WORLD_X + 2, 0);
        wr16(c, obj + OBJ_WORLD_Y, rd16(c, entry + E_O2));
        wr16(c, obj + OBJ_WORLD_Y + 2, 0);
        return true;
    case SCRIPT_OP_ATTACK_BITS_SET: attack_bits(c, r, entry, true); return true;
    case SCRIPT_OP_ATTACK_BITS_CLEAR: attack_bits(c, r, entry, false); return true;
    case SCRIPT_OP_SOUND: BossOps_Sounds(c, r, entry, false, sounds); return true;
    case SCRIPT_OP_MOVER: {
        // The spawn argument is one 32-bit value read from operand 1 onwards, not a separate word.
        const uint32_t mover = Obj_Spawn(c, obj, OBJ_STATE_PARENT_MOVER, ITEM_GROUP, 1, rd32(c, entry + E_O1));
        wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_SCRIPT_SELECTED);
        if (r) r->d[0] = mover;
        return true;
    }
    default: return common_op(c, r, obj, op, entry);
    }
}

void BossOps_Sounds(native_ctx_t* c, native_regs_t* r, uint32_t entry, bool forced, ScriptSounds* sounds) {
    for (const uint32_t at : {E_O1, E_O2}) {
        const int16_t n = operand(c, entry, at);
        // Zero is a valid sound number; only negative operands are skipped. Sounds are just queued
        // here, so a walk that is declined later can still stay silent.
        if (n >= 0) sounds->cmds.push_back({n, forced});
    }
    if (r) r->d[0] = uint32_t(int32_t(operand(c, entry, E_O2)));
}

bool BossOps_Local(native_ctx_t* c, uint32_t obj, uint32_t op, uint32_t entry) {
    return local_op(c, nullptr, obj, op, entry, nullptr);
}

int script10_local(native_ctx_t* c, uint32_t obj) {
    // No operation of this copy sends a sound.
    ScriptSounds none;
    return list_step(c, nullptr, obj, LOCAL, &none) < 0 ? -1 : 0;
}

// ---- phases ----------------------------------------------------------------------------

void BossPhase_Set(native_ctx_t* c, int16_t phase) {
    wr16(c, SB_PHASE, uint16_t(phase));
    // Clearing the started flag is what makes the next BossPhase_Starting return true. A phase
    // number written without it would skip the new phase's set-up.
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_PHASE_STARTED);
}

// Answers true once per phase, since asking also sets the flag. Call it once a frame and keep the
// result if two places need it.
bool BossPhase_Starting(native_ctx_t* c) {
    const uint8_t f = rd8(c, SB_FLAGS);
    if (f & SB_FLAG_PHASE_STARTED) return false;
    wr8(c, SB_FLAGS, f | SB_FLAG_PHASE_STARTED);
    return true;
}

void BossPhase_PickScript(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t count, uint32_t list,
                          uint32_t table) {
    BossPhase_PickScriptQuiet(c, r, obj, count, list, table);
    set_bits(c, SB_FLAGS, SB_FLAG_SCRIPT_SELECTED);
}

void BossPhase_PickScriptQuiet(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t count, uint32_t list,
                               uint32_t table) {
    int16_t k = s16at(c, obj + SBO_LAST_PATTERN);
    // The stored word is the next position in the list, not the last one used. With count 3 the
    // picks run 0, 1, 2, then 3 wraps to 0. Testing on reading also catches a position left by a
    // longer set.
    if (k >= count) {
        k = 0;
        wr16(c, obj + SBO_LAST_PATTERN, 0);
    }
    // Two look-ups: the list of words gives a script number, and that number selects a 32-bit
    // address in the table.
    const int16_t i = s16at(c, list + uint32_t(2 * int32_t(k)));
    const uint32_t script = rd32(c, table + uint32_t(4 * int32_t(i)));
    BossPhase_BeginScript(c, obj, script);
    wr16(c, obj + SBO_LAST_PATTERN, uint16_t(k + 1));
    tq_set_low_word(&r->d[0], uint16_t(i));
    r->a[1] = script;
}

void BossPhase_End(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t end_state) {
    r->d[0] = Obj_Spawn(c, obj, STATE_END_OBJECT, ITEM_GROUP, 1, 0);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, end_state);
}

void BossPhase_BeginScript(native_ctx_t* c, uint32_t obj, uint32_t script) { ScriptBoss_BeginScript(c, obj, script); }

bool BossPhase_ScriptEnded(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED; }

int BossPhase_Defeat(native_ctx_t* c, native_regs_t* r, uint32_t obj, const ListStepCopy& copy, ScriptSounds* sounds) {
    if (BossPhase_Starting(c)) {
        BossPhase_BeginScript(c, obj, ROM_DEFEAT_SCRIPT);
        r->a[1] = ROM_DEFEAT_SCRIPT;
        // The explosions start where the boss's offsets point, packed as bytes.
        const uint32_t at = uint32_t(rd8(c, obj + OBJ_REL_X + 1)) << 24 | uint32_t(rd8(c, obj + OBJ_REL_Y + 1)) << 16;
        // The offsets' low bytes fill the top half of the argument and the burst parameter the
        // bottom half: offsets 16 and -16 with 0x4020 give 0x10F04020. The object is remembered so
        // that BossPhase_DefeatFreeing can free it.
        wr32(c, obj + DEFEAT_EFFECT, Obj_Spawn(c, obj, STATE_BURST_EMITTER, ENEMY_GROUP_FIRST, GROUP_PAIR, at | rd16(c, SB_BURST_PARAM)));
        set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        set_bits(c, RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
        set_bits(c, SB_FLAGS, SB_FLAG_SCRIPT_SELECTED);
        r->d[1] = rd16(c, SB_CLEAR_PARAM);
        r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_RAY_EMITTER, ITEM_GROUP, 1, r->d[1]);
    }
    if (list_step(c, r, obj, copy, sounds) < 0) return -1;
    // The focus follows the boss's offset point each frame, after the script has moved it.
    wr16(c, RAM_FOCUS, uint16_t(rd16(c, obj + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X)));
    const uint16_t y = uint16_t(rd16(c, obj + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y));
    wr16(c, RAM_FOCUS + 2, y);
    tq_set_low_word(&r->d[1], y);
    if (BossPhase_ScriptEnded(c, obj)) BossPhase_Set(c, SB_PHASE_END);
    return 0;
}

int BossPhase_DefeatFreeing(native_ctx_t* c, native_regs_t* r, uint32_t obj, const ListStepCopy& copy,
                            ScriptSounds* sounds) {
    if (BossPhase_Defeat(c, r, obj, copy, sounds) < 0) return -1;
    // BossPhase_Defeat has already changed the phase here, but that leaves the script pointer
    // alone, so the end can still be seen.
    if (BossPhase_ScriptEnded(c, obj)) Obj_Free(c, rd32(c, obj + DEFEAT_EFFECT));
    return 0;
}

void BossPhase_Award(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t points) {
    // With 1 the hit partner is an object whose parent is the player; with 2 it is the player
    // itself. Any other value earns nobody points, and neither does an address with its top bit
    // set.
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by != 1 && by != 2) return;
    uint32_t player = rd32(c, obj + OBJ_HIT_PARTNER);
    if (by == 1) {
        r->a[1] = player;
        player = rd32(c, player + OBJ_PARENT);
    }
    if (int32_t(player) < 0) return;
    r->a[1] = player;
    wr32(c, player + PLAYER_SCORE, rd32(c, player + PLAYER_SCORE) + points);
}

void BossPhase_MarkRule(native_ctx_t* c, native_regs_t* r, uint32_t mark) {
    // Cleared on every call, so the flag stands only after a call that lowered the mark. With 590
    // hit points, mark 600 and step 100, the mark drops to 500; the next call finds 590 above it
    // and leaves the flag down. One call lowers it by a single step, however far the hit points
    // fell.
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_MARK_LOWERED);
    const uint32_t m = rd32(c, mark);
    r->d[0] = m;
    if (int32_t(rd32(c, SB_HP)) >= int32_t(m)) return;
    const uint32_t step = rd32(c, SB_HP_STEP);
    wr32(c, mark, m - step);
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_MARK_LOWERED);
    r->d[0] = step;
}

// ---- starts ----------------------------------------------------------------------------

bool BossPhase_GateOpen(native_ctx_t* c, uint32_t obj, uint32_t start, bool palettes) {
    // Until the timer runs out the object is kept in its start state, and false tells the caller
    // to do nothing more this frame.
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, start);
        return false;
    }
    Boss_ResetGlobals(c, obj);
    if (palettes) Boss_UploadPalettes(c);
    return true;
}

void BossPhase_Setup(native_ctx_t* c, uint32_t obj, const BossStart& start) {
    wr32(c, obj + SBO_PHASE_TABLE, start.phase_table);
    wr16(c, SB_PHASE, uint16_t(start.phase));
    // As in BossPhase_Set, so the first phase also gets its starting frame.
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_PHASE_STARTED);
    wr16(c, obj + SBO_LAST_PATTERN, 0);
    wr16(c, SB_PCT_SHOT1, start.pct_shot1);
    wr16(c, SB_PCT_SHOT2, start.pct_shot2);
    wr16(c, SB_BURST_PARAM, EXPLOSIONS_PARAM);
    wr16(c, SB_CLEAR_PARAM, start.clear_param);
    ScriptBoss_StartHitPoints(c, obj, START_HIT_POINTS, 3);
    wr32(c, SB_HP_MARK_B, rd32(c, SB_HP_MARK_B) - rd32(c, SB_HP_STEP));
}

// ---- the controllers' frame ------------------------------------------------------------

void BossPhase_TimeOut(native_ctx_t* c, uint32_t obj, int16_t limit) {
    // A time-out empties the object's own hit points instead of changing the phase. BossPhase_Over
    // copies them to SB_HP and BossPhase_OutOfHitPoints acts on that copy, so calling the three in
    // this order brings the defeat in the same frame.
    if (s16at(c, RAM_ZONE_TIMER) > limit) wr32(c, obj + OBJ_HP, 0);
}

bool BossPhase_Over(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t end_state) {
    // The copy is made even when the fight goes on; the mark tests and the defeat test read SB_HP,
    // not the object.
    wr32(c, SB_HP, rd32(c, obj + OBJ_HP));
    if (s16at(c, SB_PHASE) != SB_PHASE_END) return false;
    BossPhase_End(c, r, obj, end_state);
    return true;
}

bool BossPhase_OutOfHitPoints(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t defeat_phase) {
    const int16_t phase = s16at(c, SB_PHASE);
    // Excluding the defeat phase keeps the points from being awarded again on each of its frames,
    // while the hit points remain at zero.
    if (phase <= 0 || phase == defeat_phase || int32_t(rd32(c, SB_HP)) > 0) return false;
    BossPhase_Set(c, defeat_phase);
    BossPhase_Award(c, r, obj, DEFEAT_POINTS);
    return true;
}

void BossPhase_AnswerDefeatReport(native_ctx_t* c, uint32_t obj) {
    if (!(rd8(c, SB_FLAGS) & SB_FLAG_DEFEAT_REPORTED)) return;
    // Taking the report down first gives one spawned object per report.
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_DEFEAT_REPORTED);
    Obj_Spawn(c, obj, STATE_POST_DEFEAT, ITEM_GROUP, 1, ROM_POST_DEFEAT_SCRIPT);
}

uint32_t BossPhase_Handler(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const int16_t phase = s16at(c, SB_PHASE);
    // The table holds 32-bit handler addresses, so phase 3 is read at offset 12.
    r->a[1] = rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + uint32_t(4 * int32_t(phase)));
    return r->a[1];
}

int BossPhase_Stay(native_ctx_t* c, uint32_t obj, uint32_t self, const ScriptSounds& sounds) {
    Obj_SetState(c, obj, self);
    // Sounds go out here, once the caller's script step has succeeded.
    script_play_sounds(c, sounds);
    return 0;
}

void BossPhase_Clamp(native_ctx_t* c, uint32_t at, int16_t low, int16_t high) {
    const int16_t v = s16at(c, at);
    if (v < low) wr16(c, at, uint16_t(low));
    else if (v > high) wr16(c, at, uint16_t(high));
}

// ---- scenes and attack sets ------------------------------------------------------------

bool BossPhase_SceneStarts(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t script) {
    if (!BossPhase_Starting(c)) return false;
    BossPhase_BeginScript(c, obj, script);
    r->a[1] = script;
    return true;
}

PhaseStep BossPhase_SceneFrame(native_ctx_t* c, native_regs_t* r, uint32_t obj, const ListStepCopy& copy,
                               ScriptSounds* sounds, int16_t next) {
    // A declined step returns before the phase is touched; `next` is set only on the frame the
    // script ends.
    if (list_step(c, r, obj, copy, sounds) < 0) return PhaseStep::declined;
    if (!BossPhase_ScriptEnded(c, obj)) return PhaseStep::running;
    BossPhase_Set(c, next);
    return PhaseStep::ended;
}

PhaseStep BossPhase_SetFrame(native_ctx_t* c, native_regs_t* r, uint32_t obj, const AttackSet& set,
                             const SetStart& start, const ListStepCopy& copy, ScriptSounds* sounds) {
    if (BossPhase_Starting(c)) {
        if (start.raises_selected) BossPhase_PickScript(c, r, obj, set.count, set.list, set.scripts);
        else BossPhase_PickScriptQuiet(c, r, obj, set.count, set.list, set.scripts);
        // The bits are cleared before the script's first step, so bits that step raises survive.
        clear_bits16(c, SB_ATTACK_BITS, start.cleared_bits);
    }
    if (list_step(c, r, obj, copy, sounds) < 0) return PhaseStep::declined;
    // The phase is left alone at the end of a script; the caller picks the next one, for example
    // with BossPhase_SetMovesOn.
    return BossPhase_ScriptEnded(c, obj) ? PhaseStep::ended : PhaseStep::running;
}

bool BossPhase_BelowMark(native_ctx_t* c) { return int32_t(rd32(c, SB_HP)) < int32_t(rd32(c, SB_HP_MARK_A)); }

uint32_t BossPhase_LowerMark(native_ctx_t* c, uint32_t steps) {
    const uint32_t by = steps * rd32(c, SB_HP_STEP);
    // With mark 600, step 100 and steps 2, the mark becomes 400.
    wr32(c, SB_HP_MARK_A, rd32(c, SB_HP_MARK_A) - by);
    return by;
}

uint32_t BossPhase_SetMovesOn(native_ctx_t* c, uint32_t obj, const AttackSet& set, bool mark_passed) {
    if (!mark_passed) {
        // Without a passed mark the list position is kept, so the set's next visit goes on with
        // the following script. Passing the mark lowers it, and rewinds the list only if the set
        // asks for a restart.
        BossPhase_Set(c, set.next);
        return 0;
    }
    BossPhase_Set(c, set.passed);
    const uint32_t by = BossPhase_LowerMark(c, set.mark_steps);
    if (set.restart) wr16(c, obj + SBO_LAST_PATTERN, 0);
    return by;
}

void BossPhase_SetMovesOnAtMark(native_ctx_t* c, uint32_t obj, const AttackSet& set) {
    // A set with no mark steps has no mark to pass and always goes to `next`.
    BossPhase_SetMovesOn(c, obj, set, set.mark_steps != 0 && BossPhase_BelowMark(c));
}
