// The sprite chains of the boss with the two arms. A chain is drawn by
// walking a short steering script from one of the boss's parts toward
// another, all in one frame, and leaving a sprite at every step, so the
// path is built again from scratch every frame. Chain 1 links the two arms
// while the core's attack bit says so; its steps aim with a random spread,
// so the line flickers. Chain 2 (two of them) links parts of arm A while
// a bit of the arms byte is set; its steps take fixed directions, and each
// step shows its sprite only one time in a few.
#include <array>

#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_198CD2.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/return_frame.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/ring_enemy.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint16_t CHAIN1_ANIM = 9, CHAIN2_ANIM = 16;
constexpr uint8_t CHAIN1_COLOUR = 176;

// Chain 1: from arm A to arm B, offsets from their anchors.
constexpr int16_t HEAD_DX = 30, HEAD_DY = 2, END_DX = 12, END_DY = 2;

// Chain 2's record: {u32 bit index from 0x40CBA8, s16 start dx, dy from the
// part in 0x40CBB4, u32 RAM long holding the end part, s16 end dx, dy}.
enum : uint32_t { REC_BIT = 0, REC_START = 4, REC_END_OBJ = 8, REC_END = 12 };

// Return addresses the 68k calls leave below A7.
constexpr uint32_t RET_STEP1 = 0x198D4E, RET_FRAME_PICK = 0x198D62, RET_ANIM1 = 0x198D7A;
constexpr uint32_t RET_STEP2 = 0x19B6C6, RET_ANIM2 = 0x19B6F6, RET_SHOW = 0x19B712;
constexpr uint32_t RET_ANGLE_SPREAD = 0x17914E, RET_SPREAD = 0x179164, RET_ANGLE_TURNING = 0x179012;

// The game's loop ends only at the script's end; a damaged script that never
// ends would hold the frame for ever. The game's own chains take a few dozen.
constexpr uint32_t CHAIN_STEP_CAP = 256;

bool fight_over(native_ctx_t* c) { return s16at(c, SB_PHASE) == SB_PHASE_END; }

void leave(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, STATE_LINGER);
}

// The ranged random generator as the game calls it: it keeps D1 and D2 in
// the two longs below its return address.
int16_t rand_range(native_ctx_t* c, native_regs_t* r, uint32_t ret, uint16_t range, bool sign) {
    const ReturnFrame call(c, r, ret);
    stack_below(c, r->a[7], {r->d[2], r->d[1]});
    return sign ? Obj_RandRange(c, range) : int16_t(Obj_RandRangeU(c, range));
}

// ---- steering ---------------------------------------------------------------------------

// How a step heads for the end point once it is out of reach: chain 1's
// 0x17910A aims straight with a random spread, its other operations turn
// toward it by a rate (0x178FCE); chain 2's take one of the directions a
// mask allows (0x179074).
enum class Steer { spread, turning, fixed };

// Where the angle routine returns to in each form's 68k code.
uint32_t angle_return(Steer how) {
    switch (how) {
    case Steer::spread: return RET_ANGLE_SPREAD;
    case Steer::turning: return RET_ANGLE_TURNING;
    case Steer::fixed: return LIST_RET_HOME_ATAN;
    }
    return 0;
}

// The head moves from +80/+84 toward the end point +76/+78 until both
// distances are within the speed's high byte; then the entry ends.
void steer(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry, Steer how) {
    if (!BossOps_OutOfReach(c, r, obj)) return;
    uint8_t a;
    {
        const ReturnFrame call(c, r, angle_return(how));
        FnAuto_Angle(c, r);
        a = uint8_t(r->d[0]);
    }
    const uint16_t o1 = rd16(c, entry + E_O1);
    switch (how) {
    case Steer::spread: {
        wr8(c, obj + OBJ_ANGLE, a);
        add_word(c, obj + OBJ_SPEED, o1);
        tq_set_low_word(&r->d[2], o1);
        const int16_t spread = rand_range(c, r, RET_SPREAD, rd8(c, entry + E_O2 + 1), true);
        wr8(c, obj + OBJ_ANGLE, uint8_t(rd8(c, obj + OBJ_ANGLE) + spread));
        break;
    }
    case Steer::turning: {
        add_word(c, obj + OBJ_SPEED, o1);
        const uint8_t angle = rd8(c, obj + OBJ_ANGLE);
        if (a != angle) {
            const uint16_t turn = rd16(c, entry + E_O2);
            add_word(c, obj + OBJ_ANGLE, int8_t(uint8_t(a - angle)) < 0 ? uint16_t(-turn) : turn);
        }
        break;
    }
    case Steer::fixed:
        add_word(c, obj + OBJ_SPEED, o1);
        wr8(c, obj + OBJ_ANGLE, uint8_t((a & rd8(c, entry + E_O2 + 1)) + rd8(c, entry + E_O2)));
        break;
    }
    const BossMove m = BossOps_Move(c, obj);
    r->d[0] = m.x;
    r->d[1] = m.y;
    tq_set_low_word(&r->d[2], rd8(c, obj + OBJ_ANGLE));
    r->a[1] = ROM_SINE;
}

// Every operation of a chain's script that does not set the speed steers.
bool chain1_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    if (op == SCRIPT_OP_SET_SPEED_ANGLE) return BossOps_Shared(c, r, obj, op, entry, nullptr);
    steer(c, r, obj, entry, op == SCRIPT_OP_HOME_SPREAD ? Steer::spread : Steer::turning);
    return true;
}

bool chain2_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    if (op == SCRIPT_OP_SET_SPEED) return BossOps_Shared(c, r, obj, op, entry, nullptr);
    steer(c, r, obj, entry, Steer::fixed);
    return true;
}

constexpr ListStepCopy CHAIN1_STEP{chain1_op, ListUnlisted::nothing, ListReads::bus, LIST_RET_OPERATION};
constexpr ListStepCopy CHAIN2_STEP{chain2_op, ListUnlisted::nothing, ListReads::bus, LIST_RET_OPERATION};

// One step of the chain's script, its call returning to `ret`. 0, or -1 to decline.
int chain_step(native_ctx_t* c, native_regs_t* r, uint32_t obj, const ListStepCopy& copy, uint32_t ret) {
    const ReturnFrame call(c, r, ret);
    ScriptSounds none;
    return list_step(c, r, obj, copy, &none);
}

bool path_ended(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED; }

// The sprite at the head, its frame centred there: D0 = 8 x width, D1's low
// word = 8 x height, A1 = the frame's cells.
void centre(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    r->d[0] = 8u * rd16(c, frame + 2);
    tq_set_low_word(&r->d[1], uint16_t(8 * rd16(c, frame)));
    r->a[1] = frame + 4;
    sprite_centre(c, obj);
}

void sprite_at_head(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

int draw(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t ret) {
    const ReturnFrame call(c, r, ret);
    return Obj_DrawSprite_Regs(c, r, obj);
}

// Chain 2's condition: bit (7 - b % 8) of the byte b / 8 from the arms byte.
bool chain2_shown(native_ctx_t* c, uint32_t b) { return rd8(c, ARMS_BYTE + b / 8) & (0x80 >> (b % 8)); }

}  // namespace

int Fn_198CD2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    wr16(c, obj + OBJ_ANIM_TYPE, CHAIN1_ANIM);
    wr8(c, obj + OBJ_COLOUR, CHAIN1_COLOUR);
    Obj_SetState(c, obj, ARMS_CHAIN1);
    return 0;
}

int Fn_198CEC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (fight_over(c)) {
        leave(c, obj);
        return 0;
    }
    if (!(rd16(c, SB_ATTACK_BITS) & ATK_CHAIN_1)) {
        Obj_SetState(c, obj, ARMS_CHAIN1);
        return 0;
    }
    // The frame lists are known to animate by heading only for this type.
    if (rd16(c, obj + OBJ_ANIM_TYPE) != CHAIN1_ANIM) return -1;

    const uint32_t arm_a = rd32(c, ARM_A_OBJ), arm_b = rd32(c, ARM_B_OBJ);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, arm_a + OBJ_WORLD_X) + HEAD_DX));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, arm_a + OBJ_WORLD_Y) + HEAD_DY));
    wr16(c, obj + OBJ_TARGET, uint16_t(rd16(c, arm_b + OBJ_WORLD_X) + END_DX));
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(rd16(c, arm_b + OBJ_WORLD_Y) + END_DY));
    ScriptBoss_BeginScript(c, obj, ARMS_CHAIN1_SCRIPT);

    for (uint32_t n = 0;; n++) {
        if (n == CHAIN_STEP_CAP) return -1;
        if (chain_step(c, r, obj, CHAIN1_STEP, RET_STEP1) < 0) return -1;
        sprite_at_head(c, obj);
        const uint16_t pick = uint16_t(rand_range(c, r, RET_FRAME_PICK, 3, false));
        wr32(c, obj + OBJ_ANIM_LIST, rd32(c, ARMS_CHAIN1_FRAMES + 4u * pick));
        {
            // Type 9 turns by the heading and cannot fail.
            const ReturnFrame call(c, r, RET_ANIM1);
            Obj_AnimTick(c, obj, CHAIN1_ANIM);
        }
        centre(c, r, obj);
        if (draw(c, r, obj, ARMS_CHAIN_RET_DRAW1) < 0) return -1;
        if (path_ended(c, obj)) break;
    }
    Obj_SetState(c, obj, ARMS_CHAIN1);
    return 0;
}

int Fn_19B646(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    wr16(c, obj + OBJ_ANIM_TYPE, CHAIN2_ANIM);
    Obj_SetState(c, obj, ARMS_CHAIN2);
    return 0;
}

int Fn_19B65A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (fight_over(c)) {
        leave(c, obj);
        return 0;
    }
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    const uint32_t b = rd32(c, rec + REC_BIT);
    r->d[0] = b;
    if (!chain2_shown(c, b)) {
        r->a[1] = rec + REC_START;
        Obj_SetState(c, obj, ARMS_CHAIN2);
        return 0;
    }

    const uint32_t start = rd32(c, ARM_A_PART_1), end = rd32(c, rd32(c, rec + REC_END_OBJ));
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, start + OBJ_WORLD_X) + rd16(c, rec + REC_START)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, start + OBJ_WORLD_Y) + rd16(c, rec + REC_START + 2)));
    wr16(c, obj + OBJ_TARGET, uint16_t(rd16(c, end + OBJ_WORLD_X) + rd16(c, rec + REC_END)));
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(rd16(c, end + OBJ_WORLD_Y) + rd16(c, rec + REC_END + 2)));
    ScriptBoss_BeginScript(c, obj, ARMS_CHAIN2_SCRIPT);

    // The whole path is walked even on frames that show none of it: the
    // random generator steps once a link either way.
    for (uint32_t n = 0;; n++) {
        if (n == CHAIN_STEP_CAP) return -1;
        if (chain_step(c, r, obj, CHAIN2_STEP, RET_STEP2) < 0) return -1;
        sprite_at_head(c, obj);
        wr32(c, obj + OBJ_ANIM_LIST, rd32(c, ARMS_CHAIN2_FRAMES + 4u * (rd16(c, RAM_GAME_FRAME) % 3u)));
        {
            const ReturnFrame call(c, r, RET_ANIM2);
            Obj_AnimTick(c, obj, CHAIN2_ANIM);
        }
        centre(c, r, obj);
        const uint16_t shown = uint16_t(rand_range(c, r, RET_SHOW, 4, true));
        r->d[0] = shown;
        if (shown == 0 && draw(c, r, obj, ARMS_CHAIN_RET_DRAW2) < 0) return -1;
        if (path_ended(c, obj)) break;
    }
    Obj_SetState(c, obj, ARMS_CHAIN2);
    return 0;
}

TQ_WRAP_FN(198CD2)
TQ_WRAP_FN(198CEC)
TQ_WRAP_FN(19B646)
TQ_WRAP_FN(19B65A)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(198CD2), TQ_ROW_FN(198CEC), TQ_ROW_FN(19B646), TQ_ROW_FN(19B65A)};

}  // namespace

const tq_native_group_t tq_rows_fn_198CD2 = {"fn_198CD2", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
