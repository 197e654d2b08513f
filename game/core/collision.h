#pragma once
// Collision and hit handling. Each frame every object that can be hit or can
// hurt appends its address to lists in work RAM; once a frame the collision
// task tests the player shots against the targets and the ships against the
// hazards, applies damage both ways, spreads bomb power over the hazards,
// marks who hit whom and empties the lists. The objects react on their next
// frame with the routines here: hit flashes, score credit, item drops, death
// and the pull into the bomb vortex. The terrain bitmap test is here too.
#include <cstdint>

#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "native/tq_native_rows.h"

// The three lists: entries from a fixed start up to an end pointer.
inline constexpr uint32_t COLL_TARGET_LIST = 0x41A988;  // 150 entries
inline constexpr uint32_t COLL_SHOT_LIST = 0x41ABE0;    // 64
inline constexpr uint32_t COLL_HAZARD_LIST = 0x41ACE0;  // 300
inline constexpr uint32_t COLL_LIST_AREA_END = 0x41B190;
inline constexpr uint32_t COLL_TARGET_END = 0x4088FE;
inline constexpr uint32_t COLL_SHOT_END = 0x408902;
inline constexpr uint32_t COLL_HAZARD_END = 0x408906;
inline constexpr uint32_t COLL_PREV_ENDS = 0x40890A;  // the three ends of the previous frame
inline constexpr uint32_t COLL_PASS = 0x408916;       // byte; copied to the next byte at each pass
inline constexpr uint32_t COLL_BOMB_POWER = 0x41A980; // s32 16.16 per player
inline constexpr uint32_t COLL_TERRAIN_SCROLL = 0x408918;  // x word, y word
inline constexpr uint32_t COLL_TERRAIN_BITS = 0x40891C;    // 64 rows of 80 bytes
inline constexpr uint32_t COLL_TERRAIN_OFF = 0x409D1C;     // byte: no terrain while non-zero

// Fields of the object record that collision and its reactions use, beside
// the shared ones of the pool and geometry headers.
namespace coll_rec {
constexpr uint32_t KIND = 34;     // a shot's kind, read through a part's hit partner
constexpr uint32_t ORBIT_RADIUS = 44;  // vortex pull: excess distance << 6
constexpr uint32_t ORBIT_ANGLE = 46;   // 8.8 byte angle
constexpr uint32_t ORBIT_SCALE = 48;
constexpr uint32_t FRAME_SELECT = 50;  // vortex pull entered past its clearing
constexpr uint32_t SCORE = 72;     // player records
constexpr uint32_t RELAY = 80;     // parents of relayed parts
constexpr uint32_t MIRROR = 100;   // bit 0 mirrors x, bit 1 y
constexpr uint32_t PLAYER_FLAGS = 101;
}  // namespace coll_rec

// States the vortex pull and the deaths hand an object to.
inline constexpr uint32_t COLL_STATE_VORTEX = 0x0CBC78;
inline constexpr uint32_t COLL_STATE_VORTEX_END = 0x0CBC88;
inline constexpr uint32_t COLL_STATE_OFF_VORTEX = 0x0CEEF0;
inline constexpr uint32_t COLL_STATE_DYING_OFF_VORTEX = 0x0CEF44;
inline constexpr uint32_t OBJ_STATE_ITEM = 0x117C28;  // the power-up item (Obj_117C28_Tick)
inline constexpr uint32_t COLLISION_TASK_YIELD = 0x0C63F0;  // where the collision task yields each frame

// The bomb's vortex is open.
inline bool Bomb_VortexOpen(native_ctx_t* c) { return rd8(c, RAM_BOMB_STATE) & BOMB_VORTEX; }
// The open vortex holds an object whose pixel x lies within -10..284: x + 10
// compared unsigned with 294.
inline bool Obj_InVortex(native_ctx_t* c, uint32_t obj) {
    return Bomb_VortexOpen(c) && uint16_t(rd16(c, obj + OBJ_X) + 10) <= 294;
}

// Registration. Appends past a list's capacity are dropped.
void Coll_AddEnemy(native_ctx_t* ctx, uint32_t obj);  // not while flags bit 7 (wait_onscreen)
inline void Obj_0D0DE4(native_ctx_t* ctx, uint32_t obj) { Coll_AddEnemy(ctx, obj); }
void Coll_AddEnemyHazard(native_ctx_t* ctx, uint32_t obj);
inline void Obj_0D0DC2(native_ctx_t* ctx, uint32_t obj) { Coll_AddEnemyHazard(ctx, obj); }
void Coll_AddHazard(native_ctx_t* ctx, uint32_t obj);
void Coll_AddTarget(native_ctx_t* ctx, uint32_t obj);  // can be shot, never hurts
// Register forms: after registering in both lists A1 = the new hazard end.
void Coll_AddEnemy_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
void Coll_AddEnemyHazard_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
// A boss part: registers while the boss can be hit and the part has a box,
// then its hit flash.
int Obj_11B06E(native_ctx_t* ctx, uint32_t obj);

// The pass, in the collision task's order.
void Coll_PlayerShotsVsEnemies(native_ctx_t* ctx);
void Coll_PlayersVsHazards(native_ctx_t* ctx);
void Terrain_SyncScroll(native_ctx_t* ctx);
void Coll_ResetLists(native_ctx_t* ctx);
void TaskCollision_Init(native_ctx_t* ctx);
void TaskCollision_Frame(native_ctx_t* ctx);

// 1 when the 8 x 8 cell under the screen point is terrain.
uint32_t Terrain_TestPoint(native_ctx_t* ctx, uint16_t x, uint16_t y);
// The same leaving D0 and D1 as the 68k probe: D1 = row x 640, D0 = D1 +
// column with its low byte 0xFF on terrain, else 0; with terrain off only D0's
// low byte changes (to 0).
uint32_t Terrain_TestPoint_Regs(native_ctx_t* ctx, native_regs_t* regs, uint16_t x, uint16_t y);
// Point (px, py) of the object's 80 x 64 frame, mirrored by bits 0 and 1 of +100.
uint32_t Obj_0D70AE(native_ctx_t* ctx, uint32_t obj, uint16_t px, uint16_t py);

// Hit reactions.
void Obj_HitFlash(native_ctx_t* ctx, uint32_t obj);  // colours 0x40, 0x42
inline void Obj_BlinkColour(native_ctx_t* ctx, uint32_t obj) { Obj_HitFlash(ctx, obj); }
void Obj_11C32C(native_ctx_t* ctx, uint32_t obj);   // colours 6, 8
// Points to the player responsible for the object's last hit.
void Score_OnHit(native_ctx_t* ctx, uint32_t obj, uint32_t points);
inline void Obj_0D0E04(native_ctx_t* ctx, uint32_t obj, uint32_t points) { Score_OnHit(ctx, obj, points); }
// Points to the player ram_scoring_player points at.
void Score_AddCurrent(native_ctx_t* ctx, uint32_t points);
inline void Obj_RelayTimer(native_ctx_t* ctx, uint32_t points) { Score_AddCurrent(ctx, points); }
// Register forms of the score routines: D0 = the points.
void Score_OnHit_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t points);
void Score_AddCurrent_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t points);
// The object credited with the last hit: the partner, or a shot's owner.
uint32_t Obj_0CBDDE(native_ctx_t* ctx, uint32_t obj);

// Deaths with an item drop; `value`'s bits 8-31 go into the item's param.
int Obj_DieWithBonus(native_ctx_t* ctx, uint32_t obj, uint32_t value);
int Obj_DieWithBonusChk(native_ctx_t* ctx, uint32_t obj, uint32_t value);
int Obj_DieWithBonusDbg(native_ctx_t* ctx, uint32_t obj, uint32_t value);
int Obj_DieWithBonusDbgChk(native_ctx_t* ctx, uint32_t obj, uint32_t value);
int Obj_0CEE48(native_ctx_t* ctx, uint32_t obj);
int Obj_0CEF0E(native_ctx_t* ctx, uint32_t obj);

// One frame of the pull into the bomb vortex. `past_clear` enters past the
// clearing of byte +50, whose frame selection then sets +16 on each circling
// frame. 0, or negative when drawing declines.
int Obj_OrbitDebug(native_ctx_t* ctx, uint32_t obj, bool past_clear = false);
int Obj_ExplodeTick(native_ctx_t* ctx, uint32_t obj, bool past_clear = false);

// Parts passing their hit (and, for 0x117058, their damage) to their parent.
void Obj_1170EE(native_ctx_t* ctx, uint32_t part, uint32_t parent);
void Obj_117058(native_ctx_t* ctx, uint32_t part, uint32_t parent);

extern const tq_native_group_t tq_rows_collision;
