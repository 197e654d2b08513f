#pragma once
// Movement scripts: many enemies move along a list of 6-byte instructions in
// ROM (set heading, speed, turn rate or acceleration; travel, turn,
// accelerate, home, wait; loops, zoom and flags). The decoder reads
// instructions until one of them starts a motion; the executor carries that
// motion out once a frame and sets `step_done` when it has finished, so that
// the owner decodes again. Headings are 16.16 degrees 0..359; motion comes
// from the game's per-degree tables in ROM.
#include <cstdint>

#include "native/tq_native_rows.h"

// ROM tables, s32 16.16 by integer degree d at +4d.
inline constexpr uint32_t MOVE_DIR_X1 = 0x0D1EDC;   // one unit of travel
inline constexpr uint32_t MOVE_DIR_Y1 = 0x0D2044;
inline constexpr uint32_t MOVE_DIR_X50 = 0x0D263C;  // fifty units
inline constexpr uint32_t MOVE_DIR_Y50 = 0x0D27A4;
inline constexpr uint32_t MOVE_STEP_X = 0x0D2D64;   // motion per unit of speed
inline constexpr uint32_t MOVE_STEP_Y = 0x0D2ECC;
inline constexpr uint32_t MOVE_TURN_LISTS = 0x0D348E;  // u32 list of turn rates per speed index

// Instructions: 6 bytes, the u16 opcode first; an opcode above MOVE_OP_LAST is
// none. The motions (travel to wait) are what the executor carries out.
inline constexpr uint32_t MOVE_OP_SIZE = 6;
inline constexpr uint16_t MOVE_OP_LAST = 28;
enum : uint8_t {
    MOVE_OP_HALT = 0,
    MOVE_OP_TRAVEL = 12,
    MOVE_OP_TURN = 13,
    MOVE_OP_ACCELERATE = 14,
    MOVE_OP_HOME = 15,
    MOVE_OP_MARK_OFFSCREEN = 19,
    MOVE_OP_WAIT = 20,
};

// The mover fields of the object record's common view. The owners read them
// too: the opcode to know whether a motion runs, the heading and speed to hand
// them to what they spawn. The zoom bytes (OBJ_ZOOM), the byte +34
// (OBJ_PLAYER_INDEX) and OBJ_AUX are the record's own fields, which ops 21-28
// write.
enum : uint32_t {
    MOVE_OPCODE = 32,     // u8 opcode decoded last, the executor's motion; the high byte of OBJ_ANGLE
    MOVE_COUNTER = 33,    // u8 loop counter of ops 16 and 17
    MOVE_SCRIPT = 68,     // u32 next instruction to decode
    MOVE_REM_X = 80,      // s32 16.16 travel left (op 12); ops 14, 15, 20 count frames in its word,
                          // op 13 keeps the angle left
    MOVE_REM_Y = 84,      // s32 16.16
    MOVE_HEADING = 88,    // s32 16.16 degrees, the integer word 0..359
    MOVE_TURN_RATE = 92,  // s32 16.16 degrees a frame
    MOVE_SPEED = 96,      // s32 16.16, the integer word the speed index 0..50
    MOVE_ACCEL = 100,     // s32 16.16 added to the speed each frame of op 14
};

// Decodes the object's script up to the next motion. 0, or -1 on an opcode
// above 28 (or a pass that never reaches a motion).
int ObjScript_CF1E4(native_ctx_t* ctx, uint32_t obj);
// One frame of the decoded motion; `homing` is the owner's block {s16 dx,
// s16 dy, u32 largest turn a frame}. 0, or -1 on a motion above 28.
int ObjScript_CF4B8(native_ctx_t* ctx, uint32_t obj, uint32_t homing);
// The same with the block given by value, for owners that keep none in memory.
struct ObjScriptHoming {
    int16_t dx, dy;
    uint32_t max_turn;
};
int ObjScript_CF4B8_With(native_ctx_t* ctx, uint32_t obj, const ObjScriptHoming& homing);
// The executor as register-form callers see it: after a travel, turn,
// accelerate or homing frame D0 and D1 hold the x and y step just taken.
int ObjScript_CF4B8_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t homing);

// Starts a script: the owner decodes its first instruction on its next frame.
void Obj_SetScript(native_ctx_t* ctx, uint32_t obj, uint32_t script);
inline void Obj_StartScript(native_ctx_t* ctx, uint32_t obj, uint32_t script) { Obj_SetScript(ctx, obj, script); }

extern const tq_native_group_t tq_rows_obj_shared;
