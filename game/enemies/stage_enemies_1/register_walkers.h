#pragma once
// The turret walkers that run in register form: the type-131 walker with the
// overlay that draws it and the emitter that trails exhaust puffs, the
// type-133 walker, two walkers started elsewhere in the game, and the
// unscaled overlay, emitter and puffs. The walkers share the object-form
// walker's record, aim test, gun turning and six-shot burst.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "native/tq_native_rows.h"

// Exhaust emitter and puffs: the newest puff heads the emitter's list.
inline constexpr uint32_t EXHAUST_COUNTDOWN = OBJ_AUX;  // u8 frames to the next puff
inline constexpr uint32_t EXHAUST_PREV = 80;       // u32 newer puff, or the emitter
inline constexpr uint32_t EXHAUST_NEXT = 84;       // u32 older puff (the emitter's head), negative: none
inline constexpr uint32_t EXHAUST_DRIFT = 12;      // s32 16.16 leftward drift of a scaled puff
inline constexpr uint32_t EXHAUST_ATTACHED = 34;   // u8 a scaled puff follows the walker's height

// The STARTs of either overlay and either emitter (the emitter's raises A7
// itself), `main` their next state.
void Walker_OverlayStart(native_ctx_t* ctx, native_regs_t* regs, uint32_t main);
void Walker_EmitterStart(native_ctx_t* ctx, native_regs_t* regs, uint32_t main);
// One frame of either emitter, spawning puffs with state `puff`; the walk of
// its list declines when it does not end within the pool. With `escape_puff`
// (the depth vehicles' trails) a release into a list that already had a head
// is followed by one of those too while the parent escapes (sub-state 5).
int Walker_EmitterTick(native_ctx_t* ctx, native_regs_t* regs, uint32_t puff, uint32_t escape_puff = 0);
// A puff whose behaviour table has run out leaves the list and ends.
void Walker_PuffEnds(native_ctx_t* ctx, native_regs_t* regs, uint32_t puff);
// A scaled puff's frame after its height: it drifts left by its speed (left
// in D0), steps its behaviour table and ends at the table's end.
void Walker_PuffDrifts(native_ctx_t* ctx, native_regs_t* regs, uint32_t puff);

int Fn_0E2EAC(native_ctx_t* ctx, native_regs_t* regs);  // walker MAIN
int Fn_0E33A4(native_ctx_t* ctx, native_regs_t* regs);  // unscaled overlay START
int Fn_0E33C0(native_ctx_t* ctx, native_regs_t* regs);  // unscaled overlay MAIN
int Fn_0E343C(native_ctx_t* ctx, native_regs_t* regs);  // unscaled emitter START
int Fn_0E3462(native_ctx_t* ctx, native_regs_t* regs);  // unscaled emitter MAIN
int Fn_0E34FE(native_ctx_t* ctx, native_regs_t* regs);  // unscaled puff START
int Fn_0E353A(native_ctx_t* ctx, native_regs_t* regs);  // unscaled puff MAIN

int Fn_0E405C(native_ctx_t* ctx, native_regs_t* regs);  // type-131 walker START
int Fn_0E40DE(native_ctx_t* ctx, native_regs_t* regs);  // type-131 walker MAIN
int Fn_0E4310(native_ctx_t* ctx, native_regs_t* regs);  // overlay START
int Fn_0E432C(native_ctx_t* ctx, native_regs_t* regs);  // overlay MAIN
int Fn_0E437E(native_ctx_t* ctx, native_regs_t* regs);  // emitter START
int Fn_0E43A4(native_ctx_t* ctx, native_regs_t* regs);  // emitter MAIN
int Fn_0E4440(native_ctx_t* ctx, native_regs_t* regs);  // puff START
int Fn_0E44A6(native_ctx_t* ctx, native_regs_t* regs);  // puff MAIN
int Fn_0E4560(native_ctx_t* ctx, native_regs_t* regs);  // walker MAIN
int Fn_0E48B8(native_ctx_t* ctx, native_regs_t* regs);  // type-133 walker START
int Fn_0E48FA(native_ctx_t* ctx, native_regs_t* regs);  // type-133 walker MAIN

// Shared by both files: the walker MAIN of every register-form walker.
struct walker_kind_t {
    uint32_t anim_set;    // direction animations
    bool zoomed_hits;     // registers for collisions only at zoom 0
    bool draws;           // draws itself (else its overlay does, or nothing)
    bool scaled_blast;    // explosion follows the zoom
    bool own_decoder;     // the script decoder that never declines on a bad opcode
};
int Walker_RegisterTick(native_ctx_t* ctx, native_regs_t* regs, const walker_kind_t& kind);
// Direction-animation sets of the walkers.
inline constexpr uint32_t WALKER_ANIMS_A = 0x0E31BC;
inline constexpr uint32_t WALKER_ANIMS_B = 0x0E470E;
inline constexpr uint32_t OVERLAY_BEHAVIOUR = 0x0E3400;
inline constexpr uint32_t PUFF_BEHAVIOUR = 0x0E356A;

extern const tq_native_group_t tq_rows_fn_0E2EAC;
extern const tq_native_group_t tq_rows_fn_0E405C;
