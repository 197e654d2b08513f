/*
 * Interprets movement scripts in two halves that meet in the object record. ObjScript_CF1E4
 * applies instructions until one ends the pass, leaving its opcode in MOVE_OPCODE and the work
 * still to do in MOVE_REM_X and MOVE_REM_Y. ObjScript_CF4B8 and its variants then run one frame of
 * that opcode through execute, which updates heading, speed and position and sets OBJ_FL_STEP_DONE
 * at the end of the motion. The owner has to decode before it executes, and decode again once that
 * flag is set; nothing here clears the flag.
 */
#include "game/core/obj_shared.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"

namespace {

// Fields of the object record's common view that scripts use.
namespace rec {
constexpr uint32_t TIMER_BYTE = OBJ_TIMER;   // op 26 writes it
}  // namespace rec

enum : uint8_t {
    // Lives only within a decode pass: decode_op's result sets it, and the decoder tests and
    // clears it after each instruction.
    FL_CONTINUE = 0x04,
    FL_CLASS5 = 0x20,
    FL_CLASS6 = 0x40,
};
constexpr uint8_t COLL_NO_DAMAGE = 0x02;

constexpr uint32_t PLAYER_RECS[2] = {PLAYER1_REC, PLAYER2_REC};
constexpr uint32_t PLAYER_X_WORD = 20, PLAYER_Y_WORD = 24;
constexpr int16_t PLAYER_AIM_DX = 23, PLAYER_AIM_DY = 15;  // the ship's centre from its corner

constexpr uint32_t FULL_TURN = 360u << 16;
// Enforced only while accelerating; ops 8 and 9 store their speed unclamped, so a script has to
// keep it in range for the turn lists.
constexpr int32_t MAX_SPEED = 50;

// A pass of continuing instructions ends at a motion; loops of ops 17, 24 and
// 25 repeat at most 256 times each. A script that jumps back over its loop
// counter (or zooms by 0 in a loop) never does.
constexpr uint32_t DECODE_CAP = 0x10000;

// There is no range check: the degree must be 0..359, which wrap_heading and home maintain for the
// stored heading.
uint32_t table_long(native_ctx_t* c, uint32_t table, uint32_t degree) { return rd32(c, table + 4 * degree); }

// One instruction's decode effect; true when the pass goes on.
bool decode_op(native_ctx_t* c, uint32_t obj, uint32_t op, uint8_t code) {
    const uint32_t flags = obj + OBJ_FLAGS;
    switch (code) {
    case 0:  // halt
        // Code 0 has no motion and does not set the done flag, so an owner that waits for that
        // flag stays halted until Obj_SetScript.
        clear_bits(c, flags, OBJ_FL_WAIT_ONSCREEN);
        return false;
    case 1: set_bits(c, flags, OBJ_FL_WAIT_ONSCREEN); return true;
    // Ops 2 and 3 are opposites: each changes the damage bit and FL_CLASS6 together, so that one
    // is set while the other is clear.
    case 2:
        clear_bits(c, obj + OBJ_COLL_FLAGS, COLL_NO_DAMAGE);
        set_bits(c, flags, FL_CLASS6);
        return true;
    case 3:
        set_bits(c, obj + OBJ_COLL_FLAGS, COLL_NO_DAMAGE);
        clear_bits(c, flags, FL_CLASS6);
        return true;
    case 4: set_bits(c, flags, FL_CLASS5); return true;
    case 5: clear_bits(c, flags, FL_CLASS5); return true;
    case 6: wr32(c, obj + MOVE_HEADING, rd32(c, op + 2)); return true;
    case 7: wr32(c, obj + MOVE_TURN_RATE, rd32(c, op + 2)); return true;
    case 8: wr32(c, obj + MOVE_SPEED, rd32(c, op + 2)); return true;
    case 9: {  // n units scaled by rank from 0.75 to 1.0
        const uint32_t rank = rd8(c, RAM_RANK_BYTE);
        // The operand is in whole units, unlike the 16.16 one of op 8. For n = 10 at rank 255,
        // 4096 * 10 << 4 is exactly 10.0; at rank 0 the factor is 3076 / 4096, giving about 7.5.
        wr32(c, obj + MOVE_SPEED, ((rank * 4 + 3076) * rd16(c, op + 2)) << 4);
        return true;
    }
    case 10: wr32(c, obj + MOVE_ACCEL, rd32(c, op + 2)); return true;
    case 11: {  // scaled by rank, rounded toward zero
        const uint32_t n = rd32(c, op + 2);
        const uint32_t p = n * (((rd8(c, RAM_RANK_BYTE) + 1) >> 2) + 192);
        // The factor runs from 192 / 256 to 256 / 256. A negative product is negated around the
        // shift: n = -3 at rank 0 gives -576, which becomes -2, where a plain arithmetic shift
        // would give -3.
        wr32(c, obj + MOVE_ACCEL, int32_t(n) >= 0 ? p >> 8 : 0u - ((0u - p) >> 8));
        return true;
    }
    case MOVE_OP_TRAVEL: {
        const uint32_t d = rd16(c, obj + MOVE_HEADING);
        const uint32_t n = rd16(c, op + 2);
        // The distance is put together from two tables: n = 120 is 2 * 50 + 20, so twice the
        // fifty-unit entry plus 20 times the one-unit entry. The heading is read now, so it must
        // be set before this op.
        const uint32_t q = n / 50, r = n % 50;
        wr32(c, obj + MOVE_REM_X, table_long(c, MOVE_DIR_X1, d) * r + table_long(c, MOVE_DIR_X50, d) * q);
        wr32(c, obj + MOVE_REM_Y, table_long(c, MOVE_DIR_Y1, d) * r + table_long(c, MOVE_DIR_Y50, d) * q);
        return false;
    }
    case MOVE_OP_TURN: {
        // The rate depends on the speed at decode time, so the speed must be set first. A negative
        // index takes the same entry with its sign reversed.
        const uint32_t list = rd32(c, MOVE_TURN_LISTS + 4 * rd16(c, obj + MOVE_SPEED));
        const int32_t n = s16at(c, op + 2);
        const uint32_t rate = n >= 0 ? rd32(c, list + 4 * uint32_t(n)) : 0u - rd32(c, list + 4 * uint32_t(-n));
        wr32(c, obj + MOVE_TURN_RATE, rate);
        // Whole degrees still to turn, kept as 16.16 without a sign because execute subtracts the
        // size of the rate.
        wr32(c, obj + MOVE_REM_X, uint32_t(rd16(c, op + 4)) << 16);
        return false;
    }
    case MOVE_OP_ACCELERATE:
    case MOVE_OP_HOME:
    case MOVE_OP_WAIT: wr16(c, obj + MOVE_REM_X, rd16(c, op + 2)); return false;
    case 16: wr8(c, obj + MOVE_COUNTER, rd8(c, op + 3)); return true;
    case 17: {
        const uint8_t left = uint8_t(rd8(c, obj + MOVE_COUNTER) - 1);
        wr8(c, obj + MOVE_COUNTER, left);
        // With a counter of 3 it goes 2, 1, 0 and jumps back twice, so the body runs three times.
        // There is one counter per object, so such loops cannot be nested.
        if (left != 0) wr32(c, obj + MOVE_SCRIPT, rd32(c, obj + MOVE_SCRIPT) - rd16(c, op + 4));
        return true;
    }
    case 18: set_bits(c, flags, OBJ_FL_OFFSCREEN_CHECK); return true;
    case 19:
        wr8(c, flags, uint8_t((rd8(c, flags) & ~OBJ_FL_WAIT_ONSCREEN) | OBJ_FL_OFFSCREEN));
        return false;
    case 21: wr16(c, obj + OBJ_ZOOM_Y, rd16(c, op + 2)); return true;
    case 22:
    // The new value comes from the Y byte and is copied to X. With z = 20 and n = 8, op 24 goes
    // 12, 4 and then stores 0 and falls through. Landing exactly on 0 still jumps back once more.
    // Without a motion in its body, the loop finishes within one decode pass.
    case 24: {  // zoom down; 24 loops until it reaches 0
        const uint8_t z = rd8(c, obj + OBJ_ZOOM_Y), n = rd8(c, op + 2);
        if (z < n) {
            wr16(c, obj + OBJ_ZOOM_Y, 0);
        } else {
            wr8(c, obj + OBJ_ZOOM_Y, uint8_t(z - n));
            wr8(c, obj + OBJ_ZOOM_X, uint8_t(z - n));
            if (code == 24) wr32(c, obj + MOVE_SCRIPT, rd32(c, obj + MOVE_SCRIPT) - rd16(c, op + 4));
        }
        return true;
    }
    case 23:
    case 25: {  // zoom up; 25 loops until it reaches 0xFF
        // The sum is held in 32 bits so that passing 255 shows: 250 + 10 = 260 saturates, while
        // exactly 255 still loops once more for op 25.
        const uint32_t z = rd8(c, obj + OBJ_ZOOM_Y) + rd8(c, op + 2);
        if (z > 255) {
            wr16(c, obj + OBJ_ZOOM_Y, 0xFFFF);
        } else {
            wr8(c, obj + OBJ_ZOOM_Y, uint8_t(z));
            wr8(c, obj + OBJ_ZOOM_X, uint8_t(z));
            if (code == 25) wr32(c, obj + MOVE_SCRIPT, rd32(c, obj + MOVE_SCRIPT) - rd16(c, op + 4));
        }
        return true;
    }
    case 26: wr8(c, obj + rec::TIMER_BYTE, rd8(c, op + 2)); return true;
    case 27: wr8(c, obj + OBJ_PLAYER_INDEX, rd8(c, op + 2)); return true;
    case 28: wr8(c, obj + OBJ_AUX, rd8(c, op + 2)); return true;
    }
    // Each code from 0 to 28 has a case above, and the decoder rejects larger ones before it calls
    // here.
    return false;
}

// heading + delta, its integer word brought back into 0..359 once.
uint32_t wrap_heading(uint32_t h) {
    if (int32_t(h) < 0) return h + FULL_TURN;
    if ((h >> 16) >= 360) return h - FULL_TURN;
    return h;
}

void turn_by_rate(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + MOVE_HEADING, wrap_heading(rd32(c, obj + MOVE_HEADING) + rd32(c, obj + MOVE_TURN_RATE)));
}

struct step_t {
    uint32_t x, y;
};

// Moves by the speed along the heading and gives the step taken.
step_t move(native_ctx_t* c, uint32_t obj) {
    const uint32_t s = rd16(c, obj + MOVE_SPEED);
    const uint32_t d = rd16(c, obj + MOVE_HEADING);
    const step_t step{table_long(c, MOVE_STEP_X, d) * s, table_long(c, MOVE_STEP_Y, d) * s};
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + step.x);
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + step.y);
    return step;
}

void finish(native_ctx_t* c, uint32_t obj) { set_bits(c, obj + OBJ_FLAGS, OBJ_FL_STEP_DONE); }

void count_down(native_ctx_t* c, uint32_t obj) {
    // A count of 0 wraps to 65535, so it lasts 65536 frames rather than none.
    const uint16_t left = uint16_t(rd16(c, obj + MOVE_REM_X) - 1);
    wr16(c, obj + MOVE_REM_X, left);
    if (left == 0) finish(c, obj);
}

// Travel ends once the remaining distance has passed zero in the step's direction.
bool passed(uint32_t rem, uint32_t step) {
    return int32_t(step) >= 0 ? int32_t(rem) < 0 : int32_t(rem) >= 0;
}

struct aim_t {
    int16_t dx, dy;
};

// The vector runs from the player to the object, the order in which home passes it to Angle360.
// Sums are cut to 16 bits at each stage.
aim_t aim_at(native_ctx_t* c, uint32_t obj, const ObjScriptHoming& homing, uint32_t player) {
    const int16_t x = int16_t(rd16(c, obj + OBJ_POS_X) + uint16_t(homing.dx));
    const int16_t y = int16_t(rd16(c, obj + OBJ_POS_Y) + uint16_t(homing.dy));
    return {int16_t(x - int16_t(rd16(c, player + PLAYER_X_WORD) + PLAYER_AIM_DX)),
            int16_t(y - int16_t(rd16(c, player + PLAYER_Y_WORD) + PLAYER_AIM_DY))};
}

// The larger axis stands in for the distance: (40, 5) counts as 40 and (35, 35) as 35, so home
// picks the second although it is farther in a straight line.
int axis_distance(aim_t a) { return std::max(std::abs(int(a.dx)), std::abs(int(a.dy))); }

// Turns the heading toward the nearer player in play, by at most the block's limit.
void home(native_ctx_t* c, uint32_t obj, const ObjScriptHoming& homing) {
    // Zero lives still count as in play; only a negative count rules a player out. With neither in
    // play the heading stays and the object moves straight on.
    const bool in_play[2] = {s16at(c, PLAYER_RECS[0] + PLAYER_LIVES) >= 0,
                             s16at(c, PLAYER_RECS[1] + PLAYER_LIVES) >= 0};
    if (!in_play[0] && !in_play[1]) return;
    aim_t aim;
    if (in_play[0] && in_play[1]) {
        const aim_t a1 = aim_at(c, obj, homing, PLAYER_RECS[0]);
        const aim_t a2 = aim_at(c, obj, homing, PLAYER_RECS[1]);
        aim = axis_distance(a1) > axis_distance(a2) ? a2 : a1;  // a tie goes to player 1
    } else {
        aim = aim_at(c, obj, homing, PLAYER_RECS[in_play[0] ? 0 : 1]);
    }
    uint32_t wanted = Angle360(c, aim.dx, aim.dy);
    // The direction tables end at degree 359, so a full turn has to be stored as 0.
    if (wanted == 360) wanted = 0;

    const uint32_t heading = rd32(c, obj + MOVE_HEADING);
    int32_t d = int32_t(wanted) - int32_t(heading >> 16);
    // Now d is the upward turn from 0 to 359: heading 350 and wanted 10 give 20. Up to 180 the
    // heading rises, above that it falls by way of 360 - d.
    if (d < 0) d += 360;
    const uint32_t limit = homing.max_turn;
    const int32_t limit_deg = int16_t(limit >> 16);
    uint32_t h;
    if (d <= 180 && limit_deg < d) h = wrap_heading(heading + limit);
    else if (d > 180 && limit_deg < 360 - d) h = wrap_heading(heading - limit);
    else h = wanted << 16 | (heading & 0xFFFF);
    wr32(c, obj + MOVE_HEADING, h);
}

ObjScriptHoming homing_at(native_ctx_t* c, uint32_t at) {
    return {s16at(c, at), s16at(c, at + 2), rd32(c, at + 4)};
}

// One frame of the motion; *step gets the step when the object moved. The
// homing block is read only by a homing frame: from `given`, else from memory.
int execute(native_ctx_t* c, uint32_t obj, uint32_t homing, const ObjScriptHoming* given, step_t* step) {
    const uint8_t code = rd8(c, obj + MOVE_OPCODE);
    if (code > MOVE_OP_LAST) return -1;
    switch (code) {
    case MOVE_OP_TRAVEL: {
        *step = move(c, obj);
        const uint32_t rem_x = rd32(c, obj + MOVE_REM_X) - step->x;
        wr32(c, obj + MOVE_REM_X, rem_x);
        // Either axis passing its end finishes the travel, and the overshoot stays in the
        // position. An axis with no remainder and no step does not count as passed, so the other
        // one decides.
        if (passed(rem_x, step->x)) {
            finish(c, obj);
            break;
        }
        const uint32_t rem_y = rd32(c, obj + MOVE_REM_Y) - step->y;
        wr32(c, obj + MOVE_REM_Y, rem_y);
        if (passed(rem_y, step->y)) finish(c, obj);
        break;
    }
    case MOVE_OP_TURN: {
        // Turning comes before moving, so this frame's step already follows the new heading.
        turn_by_rate(c, obj);
        *step = move(c, obj);
        const int32_t rate = int32_t(rd32(c, obj + MOVE_TURN_RATE));
        const uint32_t left = rd32(c, obj + MOVE_REM_X) - (rate < 0 ? 0u - uint32_t(rate) : uint32_t(rate));
        wr32(c, obj + MOVE_REM_X, left);
        // The turn ends below zero, not at it: 90 degrees at 30 a frame leaves 60, 30, 0, -30 and
        // takes four frames.
        if (int32_t(left) < 0) finish(c, obj);
        break;
    }
    case MOVE_OP_ACCELERATE: {
        turn_by_rate(c, obj);
        uint32_t speed = rd32(c, obj + MOVE_SPEED) + rd32(c, obj + MOVE_ACCEL);
        if (int32_t(speed) < 0) speed = 0;
        else if (int32_t(speed >> 16) > MAX_SPEED) speed = uint32_t(MAX_SPEED) << 16 | (speed & 0xFFFF);
        wr32(c, obj + MOVE_SPEED, speed);
        *step = move(c, obj);
        count_down(c, obj);
        break;
    }
    case MOVE_OP_HOME:
        home(c, obj, given ? *given : homing_at(c, homing));
        *step = move(c, obj);
        count_down(c, obj);
        break;
    case MOVE_OP_WAIT: count_down(c, obj); break;
    default: break;  // the other instructions have no motion
    }
    return 0;
}

}  // namespace

int ObjScript_CF1E4(native_ctx_t* c, uint32_t obj) {
    for (uint32_t n = 0; n < DECODE_CAP; n++) {
        const uint32_t op = rd32(c, obj + MOVE_SCRIPT);
        const uint16_t code = rd16(c, op);
        wr8(c, obj + MOVE_OPCODE, uint8_t(code));
        // The full word is tested, so 0x0105 fails although its low byte is 5. On failure the
        // opcode byte has already been stored and MOVE_SCRIPT still points at the bad instruction.
        if (code > MOVE_OP_LAST) return -1;
        if (decode_op(c, obj, op, uint8_t(code))) set_bits(c, obj + OBJ_FLAGS, FL_CONTINUE);
        // The pointer is read again because a loop op may have moved it during decode_op.
        wr32(c, obj + MOVE_SCRIPT, rd32(c, obj + MOVE_SCRIPT) + MOVE_OP_SIZE);
        const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
        wr8(c, obj + OBJ_FLAGS, flags & ~FL_CONTINUE);
        if (!(flags & FL_CONTINUE)) return 0;
    }
    return -1;
}

int ObjScript_CF4B8(native_ctx_t* c, uint32_t obj, uint32_t homing) {
    step_t step{};
    return execute(c, obj, homing, nullptr, &step);
}

int ObjScript_CF4B8_With(native_ctx_t* c, uint32_t obj, const ObjScriptHoming& homing) {
    step_t step{};
    // The zero address is not read, because execute prefers the block it is given.
    return execute(c, obj, 0, &homing, &step);
}

int ObjScript_CF4B8_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj, uint32_t homing) {
    const uint8_t code = rd8(c, obj + MOVE_OPCODE);
    step_t step{};
    if (execute(c, obj, homing, nullptr, &step) < 0) return -1;
    // The motions 12 to 15 lie together and are the ones that move the object; a wait, code 20,
    // leaves both registers as the caller had them.
    if (code >= MOVE_OP_TRAVEL && code <= MOVE_OP_HOME) {
        regs->d[0] = step.x;
        regs->d[1] = step.y;
    }
    return 0;
}

// Raising the done flag makes the owner decode next. The old opcode stays in the record until
// then, so executing before decoding would go on with the old motion.
void Obj_SetScript(native_ctx_t* c, uint32_t obj, uint32_t script) {
    wr32(c, obj + MOVE_SCRIPT, script);
    set_bits(c, obj + OBJ_FLAGS, OBJ_FL_STEP_DONE);
}

// ---- rows -----------------------------------------------------------------------

int rts_native_obj_0CF1E4(native_ctx_t* c, native_regs_t* r) { return tq_wrap_obj(ObjScript_CF1E4, c, r); }

// The object address arrives in A0 and the homing block's address in A1.
int rts_native_obj_0CF4B8(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_obj_call(r, [&] { return ObjScript_CF4B8(c, r->a[0], r->a[1]); });
}

namespace {
constexpr native_entry_t ROWS[] = {
    tq_row(0x0CF1E4, NATIVE_KIND_RTS, rts_native_obj_0CF1E4, "ObjScript 0x0CF1E4", TQ_MASKS_NONE),
    tq_row(0x0CF4B8, NATIVE_KIND_RTS, rts_native_obj_0CF4B8, "ObjMove 0x0CF4B8", TQ_MASKS_NONE),
};
}  // namespace

const tq_native_group_t tq_rows_obj_shared = {"obj_shared", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
