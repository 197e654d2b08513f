#pragma once
// The swarm launchers: the first states of the members a swarm formation
// spawner creates, which load a member's stats, wait a delay that grows with
// its index and hand it over to the swarm flyer; the register subroutines the
// flyer's sub-states call (fire tests, animation steps); the terrain crawler;
// and two tiny register routines of the same stretch of code.
#include <cstdint>

#include "game/core/ram.h"
#include "native/tq_native_rows.h"

// The screen window of box centres, x then y, each {s16 low, s16 high}.

// The object's box centre lies within the screen window; *tested = the
// coordinate tested last (x, or y once x passed).
bool Swarm_CentreOnScreen(native_ctx_t* ctx, uint32_t obj, int16_t* tested);
// A player in play is within the near window of the object's box centre: 1,
// else 0; -1 when the player count is past the list's room.
int Swarm_PlayerNear(native_ctx_t* ctx, uint32_t obj);
// The crawler's bob: the bob word (+92) swings by a fixed step between its
// limits and the y position follows it.
void Crawler_Bob(native_ctx_t* ctx, uint32_t obj);

// Launchers (START) and their wait states.
int Obj_D540A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D5464_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D56C6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D572C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D5974_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D59F0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D5C64_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D5CD0_Tick(native_ctx_t* ctx, uint32_t obj);

// The flyer's fire tests and animation steps, A0 = the member.
int Fn_0D5620(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D58BE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D5880(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D588C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D5DE6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D5E02(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D5E1E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0D5E3A(native_ctx_t* ctx, native_regs_t* regs);

// The terrain crawler's MAIN and its end state.
int Obj_D7A86_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_0D7C66(native_ctx_t* ctx, native_regs_t* regs);

// The formation size word of the current rank into D0's low word.
int Fn_0D0C7A(native_ctx_t* ctx, native_regs_t* regs);
// An empty subroutine: returns.
int Fn_0D4FF6(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_swarm_launchers;
