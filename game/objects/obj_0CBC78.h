#pragma once
// The formation spawner (a parent that spawns a group of members at once and
// lives until every member has ended), the swarm flyer member that enters,
// loops toward the target player and flies past firing, with a group bonus
// when the whole group is shot down; the vortex capture that enemies circle
// in while the bomb vortex pulls them; and a few small end states.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_rows.h"

// Spawner fields.
enum : uint32_t {
    FORM_TO_SPAWN = 34,     // u16
    FORM_MEMBER_STATE = 54, // u32
    FORM_TARGET = 80,       // u32 the targeted ship record when the group started
    FORM_ALIVE = 84,        // u16
    FORM_SPAWNED = 86,      // u16
    FORM_BONUS_LEFT = 88,   // s16 counts down as members die
};

// Swarm flyer fields.
enum : uint32_t {
    SWARM_POINTS = OBJ_BEHAVIOUR_TIMER,  // u16
    SWARM_PHASES = 80,                   // u32 table of phase markers
    SWARM_VEL_X = 84,                    // s32 16.16
    SWARM_VEL_Y = 88,
    SWARM_PHASE = 92,                    // s16 index into the table
    SWARM_RATE = 96,                     // u16 turn and acceleration rate
    SWARM_SPEED_ACC = 98,                // s16 speed x 64
    SWARM_MIRROR = 100,                  // u8 bit 0 flip toggle, bit 1 mirror the vertical velocity
    SWARM_SOUND = 101,                   // u8 destruction sound
};

// Vortex capture fields.
enum : uint32_t {
    CAPTURE_RADIUS = 44,  // u16 radius x 64
    CAPTURE_ANGLE = 46,   // u16, high byte the byte angle
    CAPTURE_TIMER = 48,   // s16
    CAPTURE_FRAMES = 50,  // u8 frame mode
};

inline constexpr uint32_t OBJ_STATE_FORM_WAIT = 0x0CBF04;
inline constexpr uint32_t OBJ_STATE_FORM_ALIVE = 0x0CBF5E;
inline constexpr uint32_t OBJ_STATE_FORM_FREE = 0x0CBF6C;
inline constexpr uint32_t OBJ_STATE_SWARM = 0x0CBF8A;
inline constexpr uint32_t OBJ_STATE_MEMBER_CLEARED = 0x0CC05A;
inline constexpr uint32_t OBJ_STATE_MEMBER_DOWN = 0x0CC0F4;
inline constexpr uint32_t OBJ_STATE_DELAYED_TEXT = 0x0CC1A2;
inline constexpr uint32_t OBJ_STATE_CAPTURE_END2 = 0x0CBC90;
inline constexpr uint32_t OBJ_STATE_CAPTURE_END3 = 0x0CBC98;
// Interpreted: the capture that carries a boss's mine or bomb through the vortex.
inline constexpr uint32_t OBJ_STATE_VORTEX_CAPTURE = 0x0CBB2C;

// The swarm flyer's phase markers.
inline constexpr uint32_t SWARM_ENTER = 0x0D54DC, SWARM_LOOP = 0x0D550A, SWARM_FIRE = 0x0D5594;
inline constexpr uint32_t ROM_SWARM_FLY_ANIM = 0x0D53C8, ROM_SWARM_LOOP_ANIM = 0x0D53E2;
inline constexpr uint32_t ROM_SWARM_CLOSE = 0x0CC242;  // s16 dx min, dx max, dy min, dy max

int Obj_CBEEA(native_ctx_t* ctx, uint32_t obj, uint16_t count, uint32_t member_state);
int Obj_CBF04_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CBF5E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CBF6C_Tick(native_ctx_t* ctx, uint32_t obj);
// 0, or -1 on a phase marker it does not know (or when an animation or draw declines).
int Obj_CBF8A_Tick(native_ctx_t* ctx, uint32_t obj);
// The swarm flyer's fire test; with regs it leaves D0, D1 and A1 as the 68k routine.
void Obj_CBF8A_0D5620(native_ctx_t* ctx, uint32_t obj, native_regs_t* regs);
int Obj_CC05A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CC0F4_Tick(native_ctx_t* ctx, uint32_t obj);
int Fn_0CC0F8(native_ctx_t* ctx, native_regs_t* regs);
// The vortex capture: 0, or -1 only when its frame is too large for the sprite list.
int Obj_CBC78_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CBC88_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CBC90_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CBC98_Tick(native_ctx_t* ctx, uint32_t obj);
// The delayed text: 0, or -1 only at its cap, when the text runs on past the
// text layer without its end.
int Fn_0CC1A2(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_obj_0CBC78;
