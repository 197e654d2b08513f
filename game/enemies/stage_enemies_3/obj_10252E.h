#pragma once
// The turret carrier and its mirrored twin. Five objects move as one: an
// invisible body on a movement script that carries the hit box and the
// score, three pieces hanging on it in a chain, each copying its parent's
// position, colour and alive byte every frame, and at the chain's end a gun
// block that draws the whole assembly in depth order, animates ten guns and
// fires aimed shots from five of them. A gun's shot starts here and hands
// over to the shared enemy bullet. The first carrier runs as object states,
// its twin, which enters from the left, as register forms with the object
// in A0; both share the pieces, the gun block and the shot start below.
// Beside the bodies' script steps (and the twin's curved step under the
// vortex) and the flap's unknown sub-state, only the gun block and the shot
// decline, where a frame they draw is too large for the sprite list.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

// Where a gun's shot hands over to the shared enemy bullet.
inline constexpr uint32_t CARRIER_STATE_ENEMY_BULLET = 0x102FE6;
// The gun block's record and its guns' first work records, a shot's record.
inline constexpr uint32_t CARRIER_GUN_RECORD = 0x102C76;
inline constexpr uint32_t CARRIER_GUN_START_RECORDS = 0x102CAE;
inline constexpr uint32_t CARRIER_SHOT_RECORD = 0x103110;
// Shared with the twin: a shot's direction index by top phase, and the muzzle.
inline constexpr uint32_t CARRIER_SHOT_DIRECTIONS = 0x102D5E;
inline constexpr uint32_t CARRIER_MUZZLE = 0x102F4E;

// Fields of the assembly beyond the shared ones.
enum : uint32_t {
    TURRET_BODY_ALIVE = OBJ_TIMER,  // byte +6: the body's, watched by the first piece
    TURRET_PIECE_ALIVE = 34,        // u8: each piece's copy, watched by the next
    TURRET_FLAP_SUB = OBJ_TIMER,    // byte +6: 0..5
    TURRET_FLAP_HOLD = OBJ_AUX,     // u8
    TURRET_GUNS = 12,               // u32: the gun block's work block, ten {base timer, base phase, top timer, top phase}
    TURRET_BASE_PHASE = 68,         // u16: of the gun drawn last
    TURRET_TOP_PHASE = 70,          // u16
    TURRET_COOLDOWN = OBJ_AUX,      // u8
    TURRET_SHOT_DIRECTION = 16,     // u16: a shot's direction index, from its gun
};

// The turret carrier.
int Obj_10252E_Tick(native_ctx_t* ctx, uint32_t obj);  // body
int Obj_102798_Tick(native_ctx_t* ctx, uint32_t obj);  // start of the first piece
int Obj_1027B4_Tick(native_ctx_t* ctx, uint32_t obj);  // first piece
int Obj_102844_Tick(native_ctx_t* ctx, uint32_t obj);  // start of the second piece
int Obj_102860_Tick(native_ctx_t* ctx, uint32_t obj);  // second piece
int Obj_10290C_Tick(native_ctx_t* ctx, uint32_t obj);  // start of the flap
int Obj_102928_Tick(native_ctx_t* ctx, uint32_t obj);  // flap
int Obj_102A70_Tick(native_ctx_t* ctx, uint32_t obj);  // start of the gun block
int Obj_102A9A_Tick(native_ctx_t* ctx, uint32_t obj);  // gun block
int Obj_102F52_Tick(native_ctx_t* ctx, uint32_t obj);  // start of a shot

// The mirrored turret carrier, register forms with the object in A0.
int Fn_1031A2(native_ctx_t* ctx, native_regs_t* regs);  // body
int Fn_103428(native_ctx_t* ctx, native_regs_t* regs);  // first piece
int Fn_1034DA(native_ctx_t* ctx, native_regs_t* regs);  // second piece
int Fn_1035A2(native_ctx_t* ctx, native_regs_t* regs);  // flap
int Fn_103714(native_ctx_t* ctx, native_regs_t* regs);  // gun block
int Fn_103BAA(native_ctx_t* ctx, native_regs_t* regs);  // start of a shot

// ---- what both carriers share --------------------------------------------------------
// With `regs` null nothing but memory changes; otherwise the registers are
// left as the register-form twin leaves them.

// The body's script: decoded when a step is done, then run; A1 = the homing
// point whenever the run is made. Negative when either declines.
int Turret_ScriptSteps(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t homing);
// The vortex's hold on a register-form body: it sways on its checked curved
// step while its world position is drawn toward the point (x, y), measured
// with the arguments of the angle the other way round. A1 = the work block,
// D0 and D1 = the pull. Negative when the curved step declines.
int Turret_VortexPull(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, int16_t x, int16_t y);
// The body's three explosions at the x offsets given, 20 pixels down, each
// carrying the body's heading and speed, stopping at the first failed spawn;
// then the body's alive byte goes to 0 and it ends. D0 = the last spawn's
// result, D1 = the body's y plus 20 pixels, A1 = the last explosion.
void Turret_Explode(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const int16_t (&dx)[3]);

// A piece takes its parent's colour and alive byte (`watched`); at 0 it ends
// and the result is false. Otherwise its base position is its parent's long
// pair at `base`. A1 = the parent.
bool Turret_PieceFollows(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t watched, uint32_t base);
// A hanging piece: follows, is placed (dx, dy) pixels from its base and
// steps its behaviour list.
int Turret_PieceHangs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t watched, uint32_t base,
                      int16_t dx, int16_t dy);
// The flap: follows, is placed `dx` pixels right of its base, and flips
// between its upper (y - 5) and lower (y + 23) place by its zoom. Negative
// for a sub-state above 5.
int Turret_Flap(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, int16_t dx, uint32_t lower_frame,
                uint32_t upper_frame);

// Where a gun block finds its guns' offsets, frames and aim.
struct TurretGunLayout {
    uint32_t positions;        // {s16 dx, s16 dy} of gun i at positions - 4i
    uint32_t base_frames[2];   // frame records by base phase: guns 0-4, guns 5-9
    uint32_t top_frames[2];    // by top phase
    uint32_t top_offsets[2];   // {s16 dx, s16 dy} of the top sprite by base phase
    uint32_t window;           // aim window of guns 5-9
    uint32_t shot;             // their shot's first state
};
// The gun block's frame; ends with A0 = the first piece (drawn last).
int Turret_GunBlock(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const TurretGunLayout& layout);

// Where a shot finds what its direction index selects.
struct TurretShotLayout {
    uint32_t headings;  // u16 degrees
    uint32_t probes;    // u32: two s16 terrain probe offsets
    uint32_t boxes;     // four s16 a direction
    uint32_t frames;    // frame records
};
int Turret_ShotStart(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, const TurretShotLayout& layout);

extern const tq_native_group_t tq_rows_obj_10252E;
extern const tq_native_group_t tq_rows_fn_1031A2;
