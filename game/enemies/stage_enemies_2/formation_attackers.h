#pragma once
// Formation attackers that turn to fire on a player level with them, the
// aimed swarm of enemy type 122, breakable ground targets that shake when
// hit and break into fragments, and the debris flyers and fragments leave.
#include <cstddef>
#include <cstdint>

#include "native/tq_native_rows.h"

// Formation: the leader's wait state, the member's START and MAIN.
int Obj_EACDE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EACEA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_EAD28_Tick(native_ctx_t* ctx, uint32_t obj);
// Aimed swarm: spawner, flyer START and MAIN.
int Obj_E8494_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E81A0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E8240_Tick(native_ctx_t* ctx, uint32_t obj);
// Ground targets (fragment kinds 0-4 and 5-9), fragment START and MAIN.
int Obj_E598C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E70CE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E5C2A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E5CBC_Tick(native_ctx_t* ctx, uint32_t obj);
// Debris START and MAIN.
int Obj_E6082_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E60EA_Tick(native_ctx_t* ctx, uint32_t obj);

// What these families share.
enum : uint32_t {
    ATTACK_VEL_X = 80,  // s32 16.16 a frame
    ATTACK_VEL_Y = 84,
};
inline constexpr uint32_t ATTACK_DEBRIS = 0x0E6082;  // groups 9-10
inline constexpr uint32_t ATTACK_DEBRIS_MAIN = 0x0E60EA;  // its drift; a shot-down piece's blast runs it too

// Velocity of `speed` along heading h (degrees) from the motion tables.
void Attack_Velocity(native_ctx_t* ctx, uint32_t obj, uint16_t speed, int16_t h);
// A fragment's offset from the object breaking up, its direction (+88) and
// kind (+16 word).
struct attack_piece_t {
    int16_t dx, dy;
    uint16_t heading, kind;
};
inline constexpr size_t ATTACK_PIECES = 5;
// Breaks the object up: fragments of `fragment` (groups 5-6, speed 1) in table
// order up to the first spawn that fails, then sound 37 (hooked), +6 = 0 and
// the end.
void Attack_BreakUp(native_ctx_t* ctx, uint32_t obj, uint32_t fragment, const attack_piece_t (&pieces)[ATTACK_PIECES]);
// One frame of the shake after a hit: +35 counts down, the sub-state byte +6
// goes back to 1 on the last frame, and this frame's +24 takes the y part of
// the curve step. Negative when the curve step declines.
int Attack_Shake(native_ctx_t* ctx, uint32_t obj);
// A heading with a random spread of -32..31 degrees, folded once into 0..359.
int16_t Attack_Spread(native_ctx_t* ctx, int16_t heading);
// The spawned object at the object's position moved by `offset` pixels on
// both axes; with `drift` its +88 and +96 words copied too.
void Attack_PlaceAt(native_ctx_t* ctx, uint32_t spawned, uint32_t obj, int16_t offset, bool drift);
// Debris at the object moved by `offset` pixels, with its heading and speed.
void Attack_Debris(native_ctx_t* ctx, uint32_t obj, int16_t offset);

extern const tq_native_group_t tq_rows_formation_attackers;
