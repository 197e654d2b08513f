#pragma once
// The core with four extending arms: it flies in on a movement script,
// opens, and shoots its arms out along the diagonals until their tips meet
// terrain or the screen edge; hazard segments stream back along each arm.
// Register form, object in A0. The game program spawns and links the core
// and its arms.
// Beside the declines of their steps (a script step, a state they do not
// know, the caps below), the core declines only where a frame it draws, its
// own, an arm's or a link's, is too large for the sprite list.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

int Fn_10D18A(native_ctx_t* ctx, native_regs_t* regs);  // core
int Fn_10D672(native_ctx_t* ctx, native_regs_t* regs);  // arm
int Fn_10DA5E(native_ctx_t* ctx, native_regs_t* regs);  // arm segment start
int Fn_10DAB2(native_ctx_t* ctx, native_regs_t* regs);  // arm segment

// Core state +6 and arm state +6.
enum : uint8_t { CORE_ENDED = 0, CORE_DORMANT = 1, CORE_FLYING = 2, CORE_OPENING = 3, CORE_ARMS_OUT = 4 };
enum : uint8_t { ARM_GONE = 0, ARM_WAITING = 1, ARM_EXTENDING = 2, ARM_EXTENDED = 3 };
inline constexpr uint32_t XARM_STATE = OBJ_TIMER;  // byte +6
inline constexpr uint32_t XARM_LOST = 34;  // core: a bit per arm destroyed or gone
inline constexpr uint32_t XARM_NEXT = 84;  // core: the first arm; arm: the next
inline constexpr uint32_t XARM_INDEX = OBJ_SPEED;
inline constexpr uint32_t XARM_DATA = 104;  // the frame's data long; an arm's high word is its angle

// Links drawn along one arm at most, and explosions in one arm's chain; a
// longer arm comes only from positions no arm reaches, and is left to the
// interpreter.
inline constexpr uint32_t XARM_LINK_CAP = 64;
inline constexpr uint32_t XARM_BLAST_CAP = 64;

// One arm and its links, the arm found at `previous`'s +84; returns that arm.
// -1 through *declined when a draw declines or the links pass the cap.
uint32_t draw_arm_chain(native_ctx_t* ctx, native_regs_t* regs, uint32_t core, uint32_t previous, uint32_t link_frame,
                        int16_t first_dx, int16_t first_dy, int16_t step_dx, int16_t step_dy, bool left_side,
                        int* declined);
// The explosion chain from a destroyed arm's tip to the core; -1 at the cap.
int spawn_arm_explosions(native_ctx_t* ctx, native_regs_t* regs, uint32_t arm, uint32_t core);

extern const tq_native_group_t tq_rows_fn_10D18A;
extern const tq_native_group_t tq_rows_fn_10D672;
