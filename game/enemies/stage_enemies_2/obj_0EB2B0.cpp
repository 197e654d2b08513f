// The states leaders sit in while members that other code spawned live on:
// each lies just before its members' START and ends the leader once no
// member is left.
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"

int Obj_EB2B0_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
int Obj_ED76E_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
int Obj_EDBFE_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
int Obj_EE42E_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
int Obj_EEB76_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
int Obj_EF8F8_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
int Obj_EFE92_Tick(native_ctx_t* c, uint32_t obj) { return Enemy_WaitForMembers(c, obj); }
