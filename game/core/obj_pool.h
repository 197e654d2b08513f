#pragma once
// The object pool: 384 records of 108 bytes in 12 groups of 32, with one free
// bit per record, and the services that spawn, free and reset them, the shared
// three-frame dying sequence and the off-screen tests of the record.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"
#include "native/vqmem_shim.h"

inline constexpr uint32_t OBJ_FREE_BITS = 0x410000;  // u32[12], bit 31 - j = record j free
inline constexpr uint32_t OBJ_RUN_BITS = 0x410030;   // u32[12], copy taken when a run starts
inline constexpr uint32_t OBJ_POOL = 0x410060;
inline constexpr uint32_t OBJ_GROUPS = 12;
inline constexpr uint32_t OBJ_PER_GROUP = 32;
inline constexpr uint32_t OBJ_SIZE = 108;
inline constexpr uint32_t OBJ_GROUP_SIZE = OBJ_SIZE * OBJ_PER_GROUP;  // 3456
inline constexpr uint32_t OBJ_NONE = 0xFFFFFFFF;                     // a spawn that found every group full

// The group ranges spawns name. Most take a pair of groups: 3-4 (explosions and
// effects), 5-6 (stage enemies, their members and children) or 9-10 (enemy
// shots and small effects); carried items and bosses' own records take group 0
// alone, and group 11 is run by a task of its own rather than the object loop.
// The players' own objects take 1-2 (a bomb and its stock icon) and 7-8 (the
// ship and what it carries).
inline constexpr uint32_t ITEM_GROUP = 0;
inline constexpr uint32_t BOMB_GROUP_FIRST = 1;
inline constexpr uint32_t PLAYER_GROUP_FIRST = 7;
inline constexpr uint32_t EXPLOSION_GROUP_FIRST = 3;
inline constexpr uint32_t ENEMY_GROUP_FIRST = 5;
inline constexpr uint32_t SHOT_GROUP_FIRST = 9;
inline constexpr uint32_t TASK_GROUP = 11;
inline constexpr uint32_t GROUP_PAIR = 2;

// game_obj_t: field offsets of the record that every class shares. Fields
// overlap: the word OBJ_TIMER (+6) holds the byte OBJ_FLAGS (+7) as its low
// half, and OBJ_POS_X/OBJ_POS_Y (+58, +62) are the animation's list cursor and
// timer (OBJ_ANIM_LIST, OBJ_ANIM_TIMER) in the classes that animate. Many
// routines use the byte +6 alone (a sub-state, a delay); such a routine names
// it for its role from the shared field
// (`constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6`), so that a search
// for OBJ_TIMER finds every use.
enum : uint32_t {
    OBJ_HANDLER = 0,  // u32 68k address of the current state routine
    OBJ_GROUP = 4,    // u8
    OBJ_SLOT = 5,     // u8 record index in its group
    OBJ_TIMER = 6,    // u16 per-frame countdown; its low byte is OBJ_FLAGS
    OBJ_FLAGS = 7,    // u8
    OBJ_PARENT = 8,   // u32
    OBJ_PARAM = 12,   // u32
    OBJ_FRAME = 16,   // u32
    OBJ_X = 20,       // s32 16.16
    OBJ_Y = 24,       // s32 16.16
    OBJ_POS_X = 58,   // s32 16.16, common view
    OBJ_POS_Y = 62,   // s32 16.16, common view
};

// Bits of OBJ_FLAGS.
enum : uint8_t {
    OBJ_FL_STEP_DONE = 0x02,
    OBJ_FL_OFFSCREEN = 0x08,
    OBJ_FL_OFFSCREEN_CHECK = 0x10,
    OBJ_FL_WAIT_ONSCREEN = 0x80,
};

// State routines of the dying sequence.
inline constexpr uint32_t OBJ_DYING1 = 0x0CEE7C;
inline constexpr uint32_t OBJ_DYING2 = 0x0CEE84;
inline constexpr uint32_t OBJ_DYING3 = 0x0CEE8C;

inline constexpr uint32_t obj_record(uint32_t group, uint32_t slot) {
    return OBJ_POOL + OBJ_GROUP_SIZE * group + OBJ_SIZE * slot;
}

// The object's next state: the 68k address of the routine that runs it from
// the next frame on, written into the record's first long.
inline void Obj_SetState(native_ctx_t* c, uint32_t obj, uint32_t state) { wr32(c, obj + OBJ_HANDLER, state); }

// The 68k address of the new record, or OBJ_NONE when every searched group is full.
uint32_t Obj_Spawn(native_ctx_t* c, uint32_t parent, uint32_t handler, uint16_t first_group, uint16_t group_count,
                   uint32_t param);
void Obj_Free(native_ctx_t* c, uint32_t obj);
void Obj_ResetGroups(native_ctx_t* c, uint16_t first_group, uint16_t group_count);
void Obj_ResetPools(native_ctx_t* c);
void Obj_ResetGroup11(native_ctx_t* c);

void Obj_StartDying(native_ctx_t* c, uint32_t obj);
int Obj_Dying1_Tick(native_ctx_t* c, uint32_t obj);
int Obj_Dying2_Tick(native_ctx_t* c, uint32_t obj);
int Obj_Dying3_Tick(native_ctx_t* c, uint32_t obj);

void Obj_FlagOffscreen(native_ctx_t* c, uint32_t obj);
void Obj_ArmOnScreen(native_ctx_t* c, uint32_t obj);

// Register forms of the pool resets (first group and count as words at A7+4, A7+6 for 0x01060E).
int Fn_01060E(native_ctx_t* c, native_regs_t* r);
int Fn_010638(native_ctx_t* c, native_regs_t* r);
int Fn_010672(native_ctx_t* c, native_regs_t* r);

extern const tq_native_group_t tq_rows_obj_pool;
