#pragma once
// Initialisers and small routines the object classes share. A spawned record
// keeps its previous occupant's fields, so every class's first state fills
// its record from a parameter record in ROM or from its spawn parameter;
// the shared ways of doing that are here, with the reset of the scripted
// bosses' block, colour and rank scaling, boss parts placed around an anchor,
// a pseudo-3D projection, multi-sprite objects and rings of parts drawn in
// depth order, the alternative sound set and a few memory routines.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "native/vq_native.h"

inline constexpr uint32_t ROM_WORK_BLOCKS = 0x0CECE4;   // 64 longs: group 5 by slot, others by slot + 32
inline constexpr uint32_t ROM_CARRIED_ITEM_COLOURS = 0x0CEE40;  // byte per carried item
inline constexpr uint32_t ROM_RANK_HP_BONUS = 0x1849E6;  // byte per rank sixteenth
inline constexpr uint32_t ROM_PART_TABLES = 0x0D8446;   // multi-sprite objects: long per table index
inline constexpr uint32_t ROM_PART_LISTS = 0x0D83E6;    // their frame lists: long per list index
inline constexpr uint32_t ROM_RING_FRAMES = 0x1171D0;   // 8 x 4 rows x 4 tilts of longs
inline constexpr uint32_t OBJ_STATE_SPLIT_MINE = 0x11B3D2;

// ---- initialisers --------------------------------------------------------------------------

// The mover initialisation (the game's 0x0CEC4C) from spawn record R, with
// the record's work block, which becomes `param`; returns the work block.
uint32_t Obj_InitMover(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
inline uint32_t Obj_SeedFromParams(native_ctx_t* ctx, uint32_t obj, uint32_t rec) { return Obj_InitMover(ctx, obj, rec); }
// The same without the work block; the _Regs form leaves A1 = R + 28.
void Obj_InitMoverB(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
inline void Obj_0CEDE4(native_ctx_t* ctx, uint32_t obj, uint32_t rec) { Obj_InitMoverB(ctx, obj, rec); }
void Obj_0CEDE4_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t rec);

void Obj_InitPalette(native_ctx_t* ctx, uint32_t obj);
inline void Obj_ClassColour(native_ctx_t* ctx, uint32_t obj) { Obj_InitPalette(ctx, obj); }
void Obj_ResetFields(native_ctx_t* ctx, uint32_t obj);
void Obj_11B2F6(native_ctx_t* ctx, uint32_t obj);
void Obj_17A7FA(native_ctx_t* ctx, uint32_t obj);
void Obj_113652(native_ctx_t* ctx, uint32_t obj);
void Obj_184888(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
void Obj_1848D6(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
void Obj_18495E(native_ctx_t* ctx, uint32_t obj);
// Returns the address after the 8-byte record.
uint32_t Obj_InitPosBox(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
void Boss_ResetGlobals(native_ctx_t* ctx, uint32_t obj);

// ---- shared class routines -------------------------------------------------------------------
// Routines that draw return 0, or -1 when a draw or a walk declines.

int Obj_11B09A(native_ctx_t* ctx, uint32_t obj);
// The same for register-form callers: a sprite drawn leaves the registers
// of the sprite routine (Obj_DrawSprite_Regs); an off-screen part, none.
int Obj_11B09A_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
uint32_t Obj_11B39A(native_ctx_t* ctx, uint32_t obj);
// Ends a scene object; the line-RAM band is blanked only when the context
// has video RAM.
int Obj_11AE2C(native_ctx_t* ctx, uint32_t obj);
void Obj_BossMapScreenPos(native_ctx_t* ctx, uint32_t obj);
uint32_t Obj_13E4D0(native_ctx_t* ctx, uint32_t obj, uint32_t value);
int Obj_0D8294(native_ctx_t* ctx, uint32_t obj);
int Obj_0D8318(native_ctx_t* ctx, uint32_t obj, uint32_t frame, int16_t dx, int16_t dy);
void Obj_0D8378(native_ctx_t* ctx, uint32_t obj);
void Obj_0D825E(native_ctx_t* ctx, uint32_t obj);
void Obj_116BE6(native_ctx_t* ctx, uint32_t obj);
int Obj_117102(native_ctx_t* ctx, uint32_t obj);
void Obj_117186(native_ctx_t* ctx, uint32_t obj, uint16_t rotation, uint16_t row);
int Obj_116F12(native_ctx_t* ctx, uint32_t ring);
int Obj_116FB0(native_ctx_t* ctx, uint32_t ring);

void Boss_UploadPalettes(native_ctx_t* ctx);
int16_t Sound_PreCmdHook(native_ctx_t* ctx, int16_t command);
void Sound_PlayHooked(native_ctx_t* ctx, int16_t command);

void Mem_WritePair64(native_ctx_t* ctx, uint32_t a, uint32_t b, uint32_t value1, uint32_t value2);
void Obj_16AB26(native_ctx_t* ctx, uint32_t a, uint32_t value1, uint32_t value2);
void Mem_CopyLongs(native_ctx_t* ctx, uint32_t from, uint32_t to, uint16_t n);
void Video_ClearRect(native_ctx_t* ctx, uint32_t header, uint32_t start);
