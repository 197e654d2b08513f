#pragma once
// Explosions, and the steps the impact sprites share with them: a start state
// sounds, places the sprite, picks one of three animations at random and sets
// a drift; a tick state moves the sprite, steps its behaviour table and draws
// it until the table ends, then starts the dying sequence.
#include <cstdint>

#include "game/core/obj_shared.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_rows.h"

// The starts, by the sound they play (SOUND_ names of sounds.h) and how they
// move: SCROLLED ones take the x scroll off too, SPREAD ones draw a second
// random spread of the direction, the ZOOMED one scales with its zoom.
inline constexpr uint32_t EXPL_STATE_SILENT = 0x0DC076;
inline constexpr uint32_t EXPL_STATE_SMALL_BURST = 0x0DC328;
inline constexpr uint32_t EXPL_STATE_EXPLOSION = 0x0DC340;  // register form (Fn_0DC340)
inline constexpr uint32_t EXPL_STATE_DESTROYED_SCROLLED = 0x0DC358;
inline constexpr uint32_t EXPL_STATE_BREAK_UP_SCROLLED = 0x0DC43E;
inline constexpr uint32_t EXPL_STATE_SMALL_BURST_SCROLLED = 0x0DC456;
inline constexpr uint32_t EXPL_STATE_EXPLOSION_SCROLLED = 0x0DC46E;
inline constexpr uint32_t EXPL_STATE_DESTROYED_SPREAD = 0x0DC486;
inline constexpr uint32_t EXPL_STATE_SILENT_SPREAD = 0x0DC49A;
inline constexpr uint32_t EXPL_STATE_FLASH_SPREAD = 0x0DC56E;
inline constexpr uint32_t EXPL_STATE_BREAK_UP_SPREAD = 0x0DC586;
inline constexpr uint32_t EXPL_STATE_EXPLOSION_SPREAD = 0x0DC5B6;
inline constexpr uint32_t EXPL_STATE_SMALL_BURST_ZOOMED = 0x0DC6D0;

// An explosion drifts along the MOVE_HEADING and MOVE_SPEED its spawner gives it.

inline constexpr uint32_t EXPL_SPAWN_RECORD = 0x0D8FE2;
inline constexpr uint32_t EXPL_TABLE1 = 0x0DC124, EXPL_TABLE2 = 0x0DC1CC, EXPL_TABLE3 = 0x0DC238;

// Where a looping entry's back offset o lands, E being the marker entry:
// at E - o, at E + 2 - o, or at E + 2 - o within the low 16 bits of a 24-bit
// cursor (the bits above turn 0xFF when the subtraction borrows).
enum class ExplLanding { entry, offset_word, offset_word_24 };

// One behaviour step of these effects (o signed except in the 24-bit form).
void Expl_StepTable(native_ctx_t* ctx, uint32_t obj, ExplLanding landing);
// One tick: move by the velocity less the scroll (x scroll when asked), step,
// draw while the timer runs, else start dying. 0, or -1 when the draw declines.
int Expl_Tick(native_ctx_t* ctx, uint32_t obj, bool scroll_x, ExplLanding landing);

int Obj_DC076_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC328_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_0DC340(native_ctx_t* ctx, native_regs_t* regs);
int Obj_DC358_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC43E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC456_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC46E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC486_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC49A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC56E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC586_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC5B6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC6D0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC0F8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC3F6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC542_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_DC674_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0DC076;
