#pragma once
// The boss whose head starts at 0x123FCA: a 250-hit-point boss on the hand-
// coded boss block. The head sets the block, its palettes, a line-RAM band
// and playfield 2 up, spawns the main object and its seventeen parts, then
// watches the hit points and the zone timer; beaten or timed out, it sends
// the main object drifting off and throws sparks and debris for 200 frames.
// The main object is the controller: a chain of small states that sweeps the
// anchor across the screen and sets the attack bits the guns read, and that
// breaks off once the hit points have fallen far enough.
#include <cstdint>

#include "native/tq_native_rows.h"

// Head: start, every frame, defeat start, defeat. The defeat's last frame
// blanks line RAM only when the context has video RAM.
int Obj_123FCA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1242EC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12431E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124358_Tick(native_ctx_t* ctx, uint32_t obj);
// Controller chain of the main object.
int Obj_124404_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12442A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124438_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124466_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1244A2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1244DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124524_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124532_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124550_Tick(native_ctx_t* ctx, uint32_t obj);
// Break-off drift (object in A0; D0, D1 and A1 stay as they came).
int Fn_124B68(native_ctx_t* ctx, native_regs_t* regs);
// Mode part; every mode but 0 is left to the game's own code (declines).
int Obj_124D64_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124D78_Tick(native_ctx_t* ctx, uint32_t obj);
// Gun part.
int Obj_124E00_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_124E30_Tick(native_ctx_t* ctx, uint32_t obj);

// Breaks the controller off its pattern: the attack bits cleared but the
// break-off bit of cmd1, the boss untouchable, and the drift 0x124B68 that
// goes on at `then` afterwards.
void Boss123FCA_BreakOff(native_ctx_t* ctx, uint32_t obj, uint32_t then);

extern const tq_native_group_t tq_rows_obj_123FCA;
extern const tq_native_group_t tq_rows_obj_124D64;

// Later patterns of the main object and the developers' tuning display, in
// register form (object in A0). D0, D1 and A1 stay as they came, except that
// the display leaves the cursor value of its value adjust in D0 and D1.
int Fn_1245E0(native_ctx_t* ctx, native_regs_t* regs);  // chase until 120 hit points
int Fn_12477E(native_ctx_t* ctx, native_regs_t* regs);  // wait
int Fn_12478C(native_ctx_t* ctx, native_regs_t* regs);  // entry leg
int Fn_1247BA(native_ctx_t* ctx, native_regs_t* regs);  // wait, then the waypoints
int Fn_124800(native_ctx_t* ctx, native_regs_t* regs);  // waypoints until 200 hit points
int Fn_124C10(native_ctx_t* ctx, native_regs_t* regs);  // tuning display

extern const tq_native_group_t tq_rows_fn_1245E0;

// Parts of the boss that turn its attack bits into fire: the cannon, the core
// (which also relays the damage it takes to the boss's hit points), the fan,
// the spreader, the zoom part, and the seed shot the core fires. None declines
// but with a callee.
int Obj_125016_Tick(native_ctx_t* ctx, uint32_t obj);  // cannon
int Obj_125046_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1250BC_Tick(native_ctx_t* ctx, uint32_t obj);  // core
int Obj_1250E4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1253B0_Tick(native_ctx_t* ctx, uint32_t obj);  // fan
int Obj_1253D0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12552E_Tick(native_ctx_t* ctx, uint32_t obj);  // spreader
int Obj_12554E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_125D22_Tick(native_ctx_t* ctx, uint32_t obj);  // zoom part
int Obj_125D44_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_125DAA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_125B0C_Tick(native_ctx_t* ctx, uint32_t obj);  // seed shot
int Obj_125B88_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_125CA8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_125CFA_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_125016;
