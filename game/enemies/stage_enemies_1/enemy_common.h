#pragma once
// What the stage enemies share: the ROM parameter record their movers start
// from, the per-slot work block, the fields a formation leader keeps for its
// members, the tests every MAIN state makes (bomb vortex, clear-all flag), the
// aim, measure and turn subroutines, the formation protocol between a leader
// and its members, and the registers the shared steps leave for the states
// that run in register form.
#include <cstdint>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/ram.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "native/vq_native.h"

// mover_record: the 56-byte ROM record of a family.
enum : uint32_t {
    MOVER_AIM_DX = 0,       // s16, steering point of homing
    MOVER_AIM_DY = 2,       // s16
    MOVER_TURN_STEP = 4,    // u32 16.16 degrees a frame
    MOVER_AIM_MIN = 8,      // u16
    MOVER_AIM_MAX = 10,     // u16, per axis
    MOVER_ARC_LOW = 12,     // u16 degrees
    MOVER_ARC_HIGH = 14,    // u16; below the low one the arc wraps through 0
    MOVER_FIRE_BIAS = 16,   // s16
    MOVER_FIRE_DELAY = 18,  // u16, its low byte goes to +35
    MOVER_HP = 20,          // u16
    MOVER_ATTACK = 22,      // u16
    MOVER_BOX_X = 24,       // u32 left and right
    MOVER_BOX_Y = 28,       // u32 top and bottom
    MOVER_PAIRS = 32,       // 4 x {u16 value, u32 rate}
};

// work_block: four {s32 value, s32 rate} 16.16 pairs and the animation key.
enum : uint32_t {
    WORK_PAIR0 = 8,
    WORK_PAIR1 = 16,
    WORK_PAIR2 = 24,
    WORK_PAIR3 = 32,
    WORK_PAIR_RATE = 4,  // from a pair's value to its rate
    WORK_ANIM_KEY = 40,
};

// Fields of a formation leader, of a member, and of the stage enemies in general.
enum : uint32_t {
    FORM_SPAWN_COUNT = 33,          // u8 members still to spawn
    FORM_MEMBER_COUNT = 34,         // u8 members spawned and not gone
    FORM_SPAWN_INTERVAL = OBJ_AUX,  // u8 frames to the next spawn
    ENEMY_COOLDOWN = OBJ_AUX,       // u8 fire delay of an aiming member
    ENEMY_AIM_ANGLE = OBJ_SPEED,    // s16 degrees
};
inline constexpr uint8_t FORM_ESCAPED = 0x01;  // leader's +7: a member left the screen


// ROM the families of more than one stage share.
inline constexpr uint32_t ROM_RISE_FACTORS = 0x0D3034;  // s32 16.16 by unit of speed, rising
inline constexpr uint32_t ROM_FALL_FACTORS = 0x0D3304;  // and falling
inline constexpr uint32_t ROM_BLAST_LIST = 0x0E612A;    // the animation list of a small blast
inline constexpr uint32_t ROM_DRIP_LISTS = 0x10238C;    // u32 by a random 0-3: spark and drip animation lists

// Mover records and lists that families of more than one object read (a
// record named by its address is read by families that use it differently).
inline constexpr uint32_t ROM_PART_RECORD = 0x0DC84E;          // the walkers' parts, seeds and emitters
inline constexpr uint32_t ROM_VEHICLE_PARAMS = 0x0DEAF4;       // the movement executor's block of the vehicles
inline constexpr uint32_t ROM_VEHICLE_IDLE_LIST = 0x0DEC56, ROM_VEHICLE_RECOIL_LIST = 0x0DEC7A;
inline constexpr uint32_t ROM_EFFECT_MOVER = 0x0EABAA;         // the drawers' and pods' effects
inline constexpr uint32_t ROM_LEADER_RECORD = 0x0EABE2;        // the generic leader and carrier
inline constexpr uint32_t ROM_MOVER_0EC8EE = 0x0EC8EE;
inline constexpr uint32_t ROM_MEMBER_RECORD = 0x0F16AC, ROM_MEMBER_TABLE = 0x0F1762;
inline constexpr uint32_t ROM_GUNSHIP_RECORD = 0x0F3AF0;
inline constexpr uint32_t ROM_SHOOTER_RECORD = 0x0F51F2, ROM_SHOOTER_SCRIPTS = 0x0F522A;  // scripts: four longs
inline constexpr uint32_t ROM_RECORD_0F8214 = 0x0F8214;       // leaders of types 10 and 29, capsules, ghosts
inline constexpr uint32_t ROM_RECORD_0F824C = 0x0F824C;       // heads, pieces and debris
inline constexpr uint32_t ROM_SHARED_RECORD = 0x1086FC;       // drops, craters, pods, the small explosion
inline constexpr uint32_t ROM_PIECE_RECORD = 0x10C8E2;        // detachable pieces, small fragments (hp 0x10C8F6)

// Frame records: a small enemy (or a boss's missile) caught by the bomb's
// vortex, a large body caught by it, and a beam.
inline constexpr uint32_t ROM_FRAME_VORTEX_CAUGHT = 0x05D84C, ROM_FRAME_BODY_CAUGHT = 0x05DA8C;
inline constexpr uint32_t ROM_FRAME_BEAM = 0x05ED24;
inline constexpr uint32_t ROM_FRAME_TURNED = 0x06423C;  // a gun turned toward the player
// A compressed tilemap of blank cells, drawn over what is gone.
inline constexpr uint32_t ROM_MAP_BLANK = 0x066D20;
// The cores and segments of stage 3: the segments' records by kind {u32 speed,
// s16 x adjust, s16 y adjust, u32 frame set}, the cores' animation and the
// colours they die in.
inline constexpr uint32_t ROM_SEGMENT_RECORDS = 0x10FC90;
inline constexpr uint32_t ROM_CORE_ANIM = 0x1131B8, ROM_CORE_DEATH_COLOURS = 0x1136EA;


bool Enemy_ClearAll(native_ctx_t* ctx);
// 16.16 scale of pixel offsets at the object's zoom byte +30.
uint32_t Enemy_DepthScale(native_ctx_t* ctx, uint32_t obj);

// ---- aiming ------------------------------------------------------------------------

// The aim subroutine 0x0D07B4: Obj_AimAtPlayers with the stage enemies' own
// rank table of fire chances. Its copies that measure (dy, dx) or choose by
// the smaller axis aim through Enemy_AimTest instead.
void Enemy_Aim(native_ctx_t* ctx, uint32_t obj, uint32_t rec);

// Argument order of the angle routine of an aim test, which each family keeps
// its own: the vector as (dx, dy) or as (dy, dx).
enum class AimOrder { dx_dy, dy_dx };

struct AimMeasure {
    uint16_t angle;
    uint16_t adx, ady;
};

// 0x0D07E4: the player is in range and arc of the record; -1 when not (or out
// of play), else 0 with the measure.
int Obj_AimWindowTest(native_ctx_t* ctx, uint32_t obj, uint32_t player, uint32_t rec, AimOrder order,
                      AimMeasure* out);
// 0x0D06E0: the same without any window.
int Obj_AimMeasure(native_ctx_t* ctx, uint32_t obj, uint32_t player, AimOrder order, AimMeasure* out);
// The rule a caller picks between both players with: the smaller of the
// larger axis distances, or of the smaller ones; ties go to player 1.
enum class AimTie { larger_axis, smaller_axis };
// Index 0 or 1 of the chosen player, -1 when neither passed.
int Enemy_ChoosePlayer(const AimMeasure m[2], const bool passed[2], AimTie rule);

// The aim of the families that test each player with Obj_AimWindowTest:
// from a fire point (+104) within x 40..295 and y 16..223, the player `rule`
// picks, its angle to +66, and on a random draw under the fire bias of `rec`
// plus the rank word of `chance_table` the fire value to +35. With `regs`,
// the draw leaves its byte in D0's low word. False when no player was picked;
// the generator is not stepped then.
bool Enemy_AimByWindow(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t rec, AimOrder order,
                       AimTie rule, uint32_t chance_table);
// The same inline test of the families that read ROM_AIM_FIRE_CHANCE.
bool Enemy_AimTest(native_ctx_t* ctx, uint32_t obj, uint32_t rec, AimOrder order, AimTie rule);

// 0x0D0BBC: turns the heading (+8) toward +66 by the record's step (+4).
void Obj_TurnToAim(native_ctx_t* ctx, uint32_t obj, uint32_t rec);
// The same turn on values: a 16.16 heading toward whole degrees `target` by
// `step`; `reached` (when given) tells whether the step covered the rest of
// the way, so that the whole part was set to the target.
uint32_t Enemy_TurnToward(uint32_t heading, uint16_t target, uint32_t step, bool* reached = nullptr);

// ---- formations --------------------------------------------------------------------

// Places a member just spawned by its leader.
using Enemy_PlaceFn = void (*)(native_ctx_t* ctx, uint32_t leader, uint32_t member);

// One frame of a leader of the ticking kind: ends it under the clear-all flag
// or with no member left, else spawns its next member `period` frames after
// the last (a failed spawn loses that member), places it, and gives the last
// one the leader's item. The spawn's result, or 0 on a frame without one.
uint32_t Enemy_LeaderTick(native_ctx_t* ctx, uint32_t leader, uint32_t member_start, uint8_t period,
                      Enemy_PlaceFn place);
// A leader whose members some other code spawns: ends once none is left.
int Enemy_WaitForMembers(native_ctx_t* ctx, uint32_t leader);

// A member ends one way or another: the leader's count goes down by `n`.
// True when that made it 0 with no member escaped (the group bonus is due).
bool Enemy_CountDown(native_ctx_t* ctx, uint32_t member, uint8_t n);
// A member left the screen: counts down, cancels the group bonus, ends.
void Enemy_Escape(native_ctx_t* ctx, uint32_t member, uint8_t n);

// The off-screen test, on which a member escapes, and its drawn position from
// the world one: 0 when it escaped (the MAIN's result then), else
// ENEMY_FLIES_ON.
inline constexpr int ENEMY_FLIES_ON = 1;
int Enemy_LeavesOrShows(native_ctx_t* ctx, uint32_t member);
// A member's own arming test, run between its script step and the off-screen test.
using Enemy_ArmFn = void (*)(native_ctx_t* ctx, uint32_t member);
// The opening of a scripted member's MAIN once its end tests are passed: the
// y scroll (x is not compensated), the script's decode and motion toward the
// homing point of `mover`, the member's `arm` test when it has one, then
// Enemy_LeavesOrShows. The MAIN's result when its frame ends here (negative
// when a script step declines, 0 when the member escaped), else
// ENEMY_FLIES_ON.
int Enemy_MemberFlies(native_ctx_t* ctx, uint32_t member, uint32_t mover, Enemy_ArmFn arm = nullptr);

// The end of a member destroyed (or cleared) after its explosion was spawned
// (`last` = that spawn's result): the count-down, then the item drop and the
// group bonus of `bonus` points with its popup as due. The spawn result it
// held last: the popup's when the bonus was paid, else `last`.
uint32_t Enemy_MemberDies(native_ctx_t* ctx, uint32_t member, uint32_t last, uint32_t bonus);
// A member the vortex caught (+29 restored): `value` to the scoring player,
// the count-down, the group bonus, the item drop and the pull-in. A member
// that is not the last drops its item with `drop` in the upper bytes.
// Negative when the pull-in declines.
int Enemy_MemberCaught(native_ctx_t* ctx, uint32_t member, uint32_t value, uint32_t bonus, uint32_t drop = 0);
// A shot of `state` (groups 9-10) `dx`, `dy` pixels from the shooter, heading
// along the shooter's aim angle with its launch distance 0. The shot, or
// OBJ_NONE when no record was free.
uint32_t Enemy_FireAlongAim(native_ctx_t* ctx, uint32_t obj, uint32_t state, int16_t dx, int16_t dy);

// ---- parts -------------------------------------------------------------------------

// A hit on a part counts on its body while the body, still alive, has none
// of its own this frame; a part worn out by it ends the body and is given
// `spare_hp` again.
void Enemy_RelayHit(native_ctx_t* ctx, uint32_t part, uint32_t body, uint32_t spare_hp);

// ---- registers the shared steps leave ----------------------------------------------

// Random draw: D0 = the generator's whole result (the byte drawn in the low
// word, the product's bits above 16 in the high word); the byte is returned.
uint32_t Enemy_Next4Way_Regs(native_ctx_t* ctx, native_regs_t* regs);
// Spawn: D0 = the result.
uint32_t Enemy_Spawn_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t parent, uint32_t state,
                          uint16_t first_group, uint16_t group_count, uint32_t param);
// Curved motion: D0 and D1 = the displacement; negative when it declines.
int Enemy_Curve_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, int32_t* dx, int32_t* dy);
// The movement script's decode when a step is done, then its motion while one
// runs; with `regs` the motion leaves its step in D0 and D1. Negative when
// either declines.
int Enemy_StepScript(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, uint32_t mover);
// Scroll compensation of the y long at `at` alone (+24 or +62): D0 = the velocity.
void Enemy_ScrollY_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t at);
