#pragma once
// Formation members that leap, pop up or follow their kind: the type-5
// leapers with their trail drops and splashes, the type-41 flyers that turn
// toward the nearer player after each approach, the type-42 pop-ups whose
// animation drives their hit box and shot, the shooter released by a
// player's approach, and the kind-driven flyer.
#include <cstdint>

#include "native/tq_native_rows.h"

// Type 5.
int Obj_ECA04_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_ECAC8_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_ECB3A_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN
int Obj_ECF0C_Tick(native_ctx_t* ctx, uint32_t obj);  // launch splash
int Obj_ECF3E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_ECFAE_Tick(native_ctx_t* ctx, uint32_t obj);  // trail drop
int Obj_ECFDA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_ED124_Tick(native_ctx_t* ctx, uint32_t obj);  // re-entry splash
int Obj_ED156_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0ECA04;
// Type 41.
int Obj_ED214_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_ED2A0_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_ED2D8_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN
// Type 42.
int Obj_EF366_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_EF400_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_EF434_Tick(native_ctx_t* ctx, uint32_t obj);  // its second start frame
int Obj_EF44E_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN
// The shooter released by a player's approach.
int Obj_EF904_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EF938_Tick(native_ctx_t* ctx, uint32_t obj);
// The kind-driven flyer.
int Obj_EFEDE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EFF34_Tick(native_ctx_t* ctx, uint32_t obj);

// The nearer player in play seen from the object's fire point, moved by
// (`dx`, `dy`): its angle, 180 with nobody in play. Player 2 only when
// strictly nearer by the larger axis distance.
uint16_t Leaper_TurnAngle(native_ctx_t* ctx, uint32_t obj, int16_t dx, int16_t dy);
// The vortex catch of a member that pays `value` and `bonus` to the scoring
// player: the not-last member leaves its item with `not_last` in the upper
// bytes, the last the popup's (`last_popup`) or `bonus` itself.
int Leaper_Caught(native_ctx_t* ctx, uint32_t obj, uint32_t value, uint32_t bonus, uint32_t not_last, bool last_popup);

extern const tq_native_group_t tq_rows_obj_0ED214;
extern const tq_native_group_t tq_rows_obj_0EF366;
extern const tq_native_group_t tq_rows_obj_0EF904;
extern const tq_native_group_t tq_rows_obj_0EFEDE;
