#pragma once
// The boss whose head starts at 0x125DC2: a 3000-hit-point boss on the hand-
// coded boss block. The head sets the block and the boss palette up, spawns
// the main object and seventeen further objects, and watches the hit points
// and the zone timer; beaten or timed out, it sends the main object drifting
// off and throws debris around the anchor for 200 frames. The main object
// rises from below the screen and then runs a chain of small timed states in
// three phases (above 2000 hit points, above 1000, to the end): each state
// steers the anchor toward its target point and, when its timer runs out,
// sets or clears the attack bits the parts turn into fire.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlay of the hand-coded boss block's scratch cell 0x40B272, as this boss
// uses it: u32; bits 0, 1, 2 and 4 of its first byte pick branches.
inline constexpr uint32_t RAM_CHAIN_FLAGS = RAM_HAND_BOSS.scratch + 0x1C;

// Head: start, watch, defeat start, defeat. The defeat's last frame blanks
// line RAM only when the context has video RAM.
int Obj_125DC2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12601C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12604C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_126086_Tick(native_ctx_t* ctx, uint32_t obj);
// Main object: below the screen, wait, rise.
int Obj_126132_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_126158_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1261AA_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_125DC2;

// The pattern chain of the main object, in chain order: phase 1, phase 2
// (from 0x1266C2) and phase 3 (from 0x126976).
#define BOSS_125DC2_CHAIN(X)                                                                                     \
    X(1261FE) X(126254) X(126282) X(1262B0) X(126310) X(126364) X(126390) X(1263BE) X(126402) X(126430)         \
    X(12645E) X(12649C) X(1264CA) X(1264F8) X(12652C) X(126562) X(126590) X(1265BE) X(126608) X(126670)         \
    X(1266C2) X(126710) X(126744) X(126772) X(1267BC) X(1267F0) X(12681E) X(126844) X(12687E) X(1268D4)         \
    X(126902) X(126936)                                                                                          \
    X(126976) X(1269C4) X(1269F2) X(126A2A) X(126A7A) X(126AB4) X(126AE2) X(126B10) X(126B3E) X(126B7E)         \
    X(126BAA)

// Every state returns 0, but 0x1261FE, which declines when its timer runs out
// with the hit points at 2000 or below.
#define BOSS_125DC2_DECLARE(hex) int Obj_##hex##_Tick(native_ctx_t* ctx, uint32_t obj);
BOSS_125DC2_CHAIN(BOSS_125DC2_DECLARE)
#undef BOSS_125DC2_DECLARE

extern const tq_native_group_t tq_rows_obj_1261FE;

// Hull parts, each at its offset from the anchor and freed with the head's
// parts. Four are damage relays that pass their hits on to the boss's hit
// points; the relays that leave a hit spark to the game's own code decline
// when a hit calls for one, and the jointed and triggered parts decline at
// the hold markers of their lists, where the game's own code goes on.
int Obj_126D92_Tick(native_ctx_t* ctx, uint32_t obj);  // hull relay: start, main (launches pods)
int Obj_126DEC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_126E84_Tick(native_ctx_t* ctx, uint32_t obj);  // claw relay (launches drones)
int Obj_126EB4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_126FA4_Tick(native_ctx_t* ctx, uint32_t obj);  // spark relay
int Obj_126FF6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12706C_Tick(native_ctx_t* ctx, uint32_t obj);  // gun: relay with three volleys
int Obj_1270BE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12737E_Tick(native_ctx_t* ctx, uint32_t obj);  // jointed part
int Obj_12739E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_127560_Tick(native_ctx_t* ctx, uint32_t obj);  // triggered attack part
int Obj_127584_Tick(native_ctx_t* ctx, uint32_t obj);
// The hit-spark rule of the spark and gun relays up to the slot search: -1
// when the hit calls for a spark and a slot is free, else 0.
int Obj_126FF6_HitSpark(native_ctx_t* ctx, uint32_t obj);

// Pods launched by the hull, drones by the claw (a bud that hands itself over
// to a companion), and the homing missile a boss routine starts. They
// decline only where an animation list or a frame record is broken.
int Obj_1281C4_Tick(native_ctx_t* ctx, uint32_t obj);  // pod: start, sliding out, free flight
int Obj_128226_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1282B4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1289EA_Tick(native_ctx_t* ctx, uint32_t obj);  // drone bud: start, launch
int Obj_128A84_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_128B44_Tick(native_ctx_t* ctx, uint32_t obj);  // drone: start, wait for the bud, flight
int Obj_128B9E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_128BB2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_128D4A_Tick(native_ctx_t* ctx, uint32_t obj);  // frees the object
int Obj_128D6C_Tick(native_ctx_t* ctx, uint32_t obj);  // missile: start, launch, homing
int Obj_128E44_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_128E8C_Tick(native_ctx_t* ctx, uint32_t obj);

// The debris argument the pod, the drone and the splash drop hand the debris
// fragment: 8 x the height and width words of their frame record, the
// height shifted into the argument's kind word as the game builds it.
uint32_t Boss125DC2_DebrisArg(native_ctx_t* ctx, uint32_t obj);

// Rays and falling bombs that boss routines start, the splash drops of a
// bomb's burst and the debris thrown up when the boss rises. They decline
// only where a frame record is broken.
int Obj_128476_Tick(native_ctx_t* ctx, uint32_t obj);  // ray: start, run
int Obj_1284D4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1285FC_Tick(native_ctx_t* ctx, uint32_t obj);  // bomb: start, growing, falling, end
int Obj_128660_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1286E2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1287A4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1287C4_Tick(native_ctx_t* ctx, uint32_t obj);  // splash drop: start, flight
int Obj_12886A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_128924_Tick(native_ctx_t* ctx, uint32_t obj);  // rising debris: start, flight
int Obj_1289A6_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_126D92;
extern const tq_native_group_t tq_rows_obj_1281C4;
extern const tq_native_group_t tq_rows_obj_128476;
