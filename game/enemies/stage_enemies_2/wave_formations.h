#pragma once
// Formations whose members fly a movement script with a vertical wave laid
// over it (the type-43 group and the dispatcher's default type 3), the
// break-up member that splits in two when destroyed, and the one-line states
// in which leaders wait for members that other code spawned.
#include <cstdint>

#include "native/tq_native_rows.h"

// Type 43.
int Obj_EC65E_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_EC6FC_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_EC734_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN
// The member's flight, which the break-up member's replacements fly too.
inline constexpr uint32_t WAVE_STATE_MEMBER = 0x0EC734;
// Type 3.
int Obj_EBA96_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EBB12_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EBB4A_Tick(native_ctx_t* ctx, uint32_t obj);
// Break-up: the leader's wait state and the member, both with A0 = the object.
int Fn_0EBEF0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0EBF44(native_ctx_t* ctx, native_regs_t* regs);
// Leaders waiting for their member count to reach 0.
int Obj_EB2B0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_ED76E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EDBFE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EE42E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EEB76_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EF8F8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EFE92_Tick(native_ctx_t* ctx, uint32_t obj);

// The wave both families lay over their script position: steps the work
// block's four pairs and adds the offset to +24. `amplitude_cap` bounds pair
// 1's integer word; `split_all` takes every product in split form (type 3)
// where type 43 takes the amplitude's in plain form.
void Wave_Offset(native_ctx_t* ctx, uint32_t obj, uint16_t amplitude_cap, bool split_all);

// The START of both wave families: mover fields from `mover`, item colour,
// script, first animation, takes damage as a preferred homing target, MAIN.
void Wave_Start(native_ctx_t* ctx, uint32_t obj, uint32_t mover, uint32_t script, uint32_t anim, uint32_t main);
// A member waiting to come on screen is armed, and steps its script, once its
// row lies within -64..247.
void Wave_ArmOnRow(native_ctx_t* ctx, uint32_t obj);

// The end of a wave member: destroyed (with `points` to the killer) or
// cleared; `offset` moves the explosion's pixel words, `drift_dir` is its
// +88 (the member's own when negative).
void Wave_MemberDeath(native_ctx_t* ctx, uint32_t obj, bool destroyed, int16_t offset, int32_t drift_dir);
// The vortex path of both wave families.
int Wave_MemberCaught(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_wave_formations;
