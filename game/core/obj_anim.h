#pragma once
// Animation of objects from ROM tables, in four forms:
//  - behaviour tables: 12-byte entries {s16 frames, u16 attribute, u32 frame,
//    u32 fire point} shown for a number of frames, ending in a marker that
//    holds or jumps back;
//  - frame lists: 6-byte steps {s16 frames, u32 frame} counted upward, looping
//    (Obj_Animate) or one-shot (Obj_AnimFrameStep);
//  - the typed controller: an animation type 0..16 picks a timed list or a
//    direction table indexed by the byte angle; timed lists chain to lists
//    of any type;
//  - the part controller of the part state 0x179628, the same kind of
//    controller with three more timed types.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "native/tq_native_rows.h"

// Fields of the object record the controllers use.
enum : uint32_t {
    OBJ_ANIM_LIST = 58,         // u32 current timed entry or direction table; a byte offset (word) for frame lists
    OBJ_ANIM_TIMER = 62,        // s16
    OBJ_ANIM_TYPE = 64,         // u16
    OBJ_BEHAVIOUR = 72,         // u32 cursor in a behaviour table
    OBJ_OWN_COLOUR = 34,        // part state: the part's colour between hit flashes; a shot's kind
    OBJ_EFFECT_VEL_X = 80,      // one-shot effects: s32 16.16 velocity
    OBJ_EFFECT_VEL_Y = 84,
};

inline constexpr uint32_t ANIM_KEY = 40;             // u32 in the work block `param` points to
inline constexpr uint32_t ROM_FRAME_SET_OFFS = 0x0CFA96;  // s16 per frame index
inline constexpr uint32_t ROM_ANIM_DIR_OFFS = 0x0D00B4;   // s16 per direction index
inline constexpr uint32_t ROM_ANIM_LIST_A = 0x179B3A;
inline constexpr uint32_t ROM_ANIM_LIST_B = 0x179B8C;
inline constexpr uint32_t OBJ_STATE_SPARK = 0x17A122;

// ---- behaviour tables ----------------------------------------------------------------
// The _Regs forms leave D0's low word and A1 as the 68k routines do: a start
// on T gives D0.w = T's attribute, A1 = T + 8; a step that loads E the same
// for E; a step that stops on a hold marker H gives D0.w = H's frames word and
// A1 = H + 2; a step whose timer did not run out changes neither.

void Obj_SetAnim(native_ctx_t* ctx, uint32_t obj, uint32_t entry);
inline void Obj_StartBehaviour(native_ctx_t* ctx, uint32_t obj, uint32_t entry) { Obj_SetAnim(ctx, obj, entry); }
void Obj_SetAnim_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t entry);

void Obj_StepScript(native_ctx_t* ctx, uint32_t obj);
inline void Obj_AnimStep(native_ctx_t* ctx, uint32_t obj) { Obj_StepScript(ctx, obj); }
void Obj_StepScript_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

// The game's 0x0CFA86: a 10-byte frame entry {u16 attribute, u32 frame, u32 fire point}.
void Obj_SetFrame(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
// Frame entry n of a set; returns the entry's address (the 68k routine leaves
// its first word in D0 and entry + 6 in an address register).
uint32_t Obj_0CFA7C(native_ctx_t* ctx, uint32_t obj, uint32_t base, uint16_t n);
// Starts the behaviour table of direction n from a table set, unless it is the
// one the work block's key names already.
void Obj_SetAnimByDir(native_ctx_t* ctx, uint32_t obj, uint32_t set, uint16_t n);
void Obj_ResetAnimKey(native_ctx_t* ctx, uint32_t obj);

// One-shot effect: moves by its velocity against the scroll, steps its
// behaviour table and dies at a holding end marker.
int Obj_E8B72_Tick(native_ctx_t* ctx, uint32_t obj);

// ---- frame lists -----------------------------------------------------------------------

// Looping list; 0, or -1 when the list shows no frame before restarting twice.
int Obj_Animate(native_ctx_t* ctx, uint32_t obj, uint32_t list);
// One-shot list: 1 when a frame was set or the end was reached in this call,
// 0 when it had ended before, -1 when the walk found no end; `counter` gets
// the frame count of the current step.
int Obj_AnimFrameStepD1(native_ctx_t* ctx, uint32_t obj, uint32_t list, uint16_t* counter);
int Obj_AnimFrameStep(native_ctx_t* ctx, uint32_t obj, uint32_t list);

// ---- typed controller ------------------------------------------------------------------

// 0, or -1 for a type the controller does not handle (13, above 16; and for
// ticks 3 and 11) or a chain into one.
int Obj_AnimInit(native_ctx_t* ctx, uint32_t obj, uint16_t type);
int Obj_AnimTick(native_ctx_t* ctx, uint32_t obj, uint16_t type);
inline int Obj_AnimTick0(native_ctx_t* ctx, uint32_t obj) { return Obj_AnimTick(ctx, obj, 0); }
// Starts one of two fixed lists at random.
int Obj_AnimList179B06(native_ctx_t* ctx, uint32_t obj);

// Frame-apply routines on the entry or table at anim_list.
int Obj_179550_Tick(native_ctx_t* ctx, uint32_t obj);  // T6: timer, frame
int Obj_17955E_Tick(native_ctx_t* ctx, uint32_t obj);  // T8: and attribute
int Obj_179572_Tick(native_ctx_t* ctx, uint32_t obj);  // T14: timer, frame, box
int Obj_179588_Tick(native_ctx_t* ctx, uint32_t obj);  // T16A: timer, frame, attribute, box
int Obj_1795A4_Tick(native_ctx_t* ctx, uint32_t obj);  // T16: timer, frame, box, offset
int Obj_1795CA_Tick(native_ctx_t* ctx, uint32_t obj);  // T18: all of them
int Obj_1795F6_Tick(native_ctx_t* ctx, uint32_t obj);  // type 1 start
int Obj_179600_Tick(native_ctx_t* ctx, uint32_t obj);  // D6 by 16 sectors
int Obj_17960A_Tick(native_ctx_t* ctx, uint32_t obj);  // D4 by 32 sectors
int Obj_179614_Tick(native_ctx_t* ctx, uint32_t obj);  // D6 by 32 sectors
int Obj_17961E_Tick(native_ctx_t* ctx, uint32_t obj);  // D12 by 16 sectors
int Obj_179632_Tick(native_ctx_t* ctx, uint32_t obj);  // D14 by 16 sectors
int Obj_17963C_Tick(native_ctx_t* ctx, uint32_t obj);  // D16 by 16 sectors
int Obj_179646_Tick(native_ctx_t* ctx, uint32_t obj);  // D14 by 32 sectors
int Obj_179650_Tick(native_ctx_t* ctx, uint32_t obj);  // D16 by 32 sectors

// ---- part controller and part state ---------------------------------------------------

int scr_init(native_ctx_t* ctx, uint32_t obj, uint16_t type);
int scr_tick(native_ctx_t* ctx, uint32_t obj, uint16_t type);
int Obj_179628_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_anim;
