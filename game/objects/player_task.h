#pragma once
// The player task: the two ship records and everything that runs on them.
// The control frame, the scene set-up, the live ship with its fire and
// movement, the HUD rows and gauges, the coin checks and panel texts of a
// ship out of play, high-score insertion, the death and respawn sequence
// with its entry effect, and the companion object that moves the ships.
//
// Routines that return int give 0 when done and -1 when they decline; a
// decline is decided before any write that reaches the sound hardware.
#include <cstdint>

#include "game/core/obj_common.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

// player_rec_t: two records of 138 bytes; the first 108 bytes are the object
// layout, so the sprite, collision and movement routines work on them.
inline constexpr uint32_t PLAYER_RECORD[2] = {0x41B190, 0x41B21A};
inline constexpr uint32_t PLAYER_RECORD_SIZE = 138;

enum : uint32_t {
    PL_STATE = 0,             // u32 68k state routine
    PL_GROUP = 4,             // u8
    PL_TIMER = 6,             // u16 companion blink counter; death delay
    PL_SHIP_COLOUR = 12,      // u8 palette bank of the ship sprites
    PL_ENTRY_BYTE = 13,       // u8 second byte of the player's start entry
    PL_FRAME = 16,            // u32
    PL_X = 20,                // s32 16.16, integer word = pixel x
    PL_Y = 24,                // s32 16.16
    PL_FLIP = 28,             // u8
    PL_DRAW_COLOUR = 29,      // u8
    PL_ZOOM = 30,             // u16
    PL_HEADING = 32,          // s16, -1 = no direction
    PL_INDEX = 34,            // u16 player index
    PL_BOX_LR = 44,           // s16 left, right
    PL_BOX_TB = 48,           // s16 top, bottom
    PL_TILT = 58,             // s32 16.16; the dying state's animation cursor
    PL_FX_CURSOR = 62,        // u16 muzzle-script offset; the dying state's frame counter
    PL_FX_COUNT = 64,         // s16
    PL_SPEED = OBJ_SPEED,     // s16
    PL_INPUT = 68,            // u32 input channel
    PL_SCORE = 72,            // u32
    PL_LIVES = PLAYER_LIVES,  // s16, negative = not in play
    PL_SHIELD = OBJ_ITEM,     // s16
    PL_ENTRY_TIMER = 80,      // s16
    PL_AUTOFIRE = 82,         // u16 accumulator
    PL_SHOT_LEVEL = 84,       // u16
    PL_MISSILE_LEVEL = 86,    // u16, gauge A's target
    PL_ARM_LEVEL = 88,        // u16, gauge B's target
    PL_SHOT_ALLOWANCE = 90,   // s16
    PL_MISSILE_ALLOWANCE = 92,
    PL_SHIELD_TIMER = 94,     // s16
    PL_BOMBS = 96,            // s16
    PL_CONTINUE = 98,         // s16, negative = not joined / no continue running
    PL_ARM_BITS = 100,        // u8
    PL_PFLAGS = 101,          // u8
    PL_DEFEAT = 102,          // u8 bit 7
    PL_BYTE_103 = 103,
    PL_STAGE = 104,           // u8
    PL_BYTE_105 = 105,
    PL_GAUGE_A = 106,         // gauge fields, see GAUGE_*
    PL_GAUGE_B = 122,
    PL_HUD_PHASE = 129,       // u8
};

// Bits of PL_PFLAGS.
enum : uint8_t { PL_DESTROYED = 0x01, PL_FIRE_LOCKED = 0x02, PL_HIDDEN = 0x04 };

// A gauge's four fields from its base.
enum : uint32_t { GAUGE_SHOWN = 0, GAUGE_STEP = 2, GAUGE_FLASH = 4, GAUGE_BYTE = 6 };

// Ship states.
inline constexpr uint32_t SHIP_CLEAR_ICONS = 0x0C7480;
inline constexpr uint32_t SHIP_WAITING = 0x0C74CC;
inline constexpr uint32_t SHIP_ARMING = 0x0C793E;
inline constexpr uint32_t SHIP_ALIVE = 0x0C7946;
inline constexpr uint32_t SHIP_DYING = 0x0C7B48;
inline constexpr uint32_t SHIP_DEATH = 0x0C7B7C;

// Objects of the player task.
inline constexpr uint32_t COMPANION_START = 0x0C685A;
inline constexpr uint32_t COMPANION_TICK = 0x0C6866;
inline constexpr uint32_t ENTRY_EFFECT_START = 0x0C95DE;
inline constexpr uint32_t ENTRY_EFFECT_ZOOM = 0x0C966E;
inline constexpr uint32_t ENTRY_EFFECT_ANIM = 0x0C96EE;
inline constexpr uint32_t ENTRY_EFFECT_END = 0x0C9752;

// ROM gauge descriptors.
inline constexpr uint32_t GAUGE_A_DESC = 0x0C9008;
inline constexpr uint32_t GAUGE_B_DESC = 0x0C9022;
// The item carrier a defeated player's record spawns.
inline constexpr uint32_t PLAYER_DEFEAT_OBJECT = 0x11A956;

// ---- control frame and scene set-up ----------------------------------------------------

// The frame of both ships: autopilot input, HUD rows, ship states, target
// choice, gauges. Declines on its first run, for a ship state it does not run,
// with the waiting handler, when drawing is needed without the video slot,
// and when no ship is in play afterwards.
int PlayerControl_RunFrame(native_ctx_t* ctx);
int Fn_0C6A64(native_ctx_t* ctx, native_regs_t* regs);
// Clears the per-scene player globals and queues the HUD palette; -1 after its writes.
int Player_SceneInit(native_ctx_t* ctx);
void Player_PickActive(native_ctx_t* ctx);

// ---- ship record and live ship ----------------------------------------------------------

int Player_AliveShipTick(native_ctx_t* ctx, uint32_t rec, uint32_t input);
void Player_MoveAndBounds(native_ctx_t* ctx, uint32_t rec);
// The field writes of a respawn; -1 after them. `spawned` (may be null) gets the entry effect.
int Player_Respawn(native_ctx_t* ctx, uint32_t rec, uint32_t* spawned = nullptr);
void Player_ArmRespawn(native_ctx_t* ctx, uint32_t rec);
void Player_ShotPoolReset(native_ctx_t* ctx);
// Draws the record moved by the screen shake; 0, or -1 when the draw declines.
int player_draw_shaken(native_ctx_t* ctx, uint32_t obj);
int Fn_0C793E(native_ctx_t* ctx, native_regs_t* regs);

// ---- HUD --------------------------------------------------------------------------------

int Player_Hud(native_ctx_t* ctx);
// One gauge toward its target; declines where it must draw without the video slot.
int hud_bar_update(native_ctx_t* ctx, uint32_t rec, uint32_t desc, uint32_t gauge, uint16_t target);
int hud_draw_bar_step(native_ctx_t* ctx, uint32_t rec, uint32_t desc, uint16_t remainder, uint16_t quotient);
int Player_HudRow1(native_ctx_t* ctx);
void hud_row1_player(native_ctx_t* ctx, uint32_t rec, uint32_t ring, uint16_t colour_index);
void Player_HudRow2(native_ctx_t* ctx);
int Fn_0C8AB4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C8B48(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C8BCE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C8C64(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C8E1A(native_ctx_t* ctx, native_regs_t* regs);

// ---- coins, panel texts, defeat and high scores ------------------------------------------

// 0 when a start is possible, -1 when nothing is inserted, else the word of
// the slot-A coin set with its low byte the coins still missing. Reads only.
int32_t Coin_CheckStartReady(native_ctx_t* ctx);
// Coins still needed before the first credit: 0 when none are (or credits
// exist), -1 without credits in the configuration that needs no first coins.
int32_t Coin_CoinsNeeded(native_ctx_t* ctx);
int32_t Player_CoinCheckA(native_ctx_t* ctx, uint32_t rec);
uint8_t Player_CoinCheckB(native_ctx_t* ctx);
// The text-layer address after the string, or -1 when the string has no end.
int32_t Player_PanelText(native_ctx_t* ctx, uint32_t str, uint16_t column, uint16_t row);
int32_t Player_FailText(native_ctx_t* ctx, int32_t code, uint16_t column, uint16_t row);
// Puts the record's score into the high-score table: the rank 0..4 and the
// entry in *entry, or -1 and the address one past the table.
int32_t Hiscore_Insert(native_ctx_t* ctx, uint32_t rec, uint32_t* entry);
int Player_DefeatBookKeeping(native_ctx_t* ctx, uint32_t rec);
int Player_StageFail(native_ctx_t* ctx);

// ---- death, respawn and entry effect -------------------------------------------------------

// These decline only at the caps that broken data reach: a frame too large
// for the sprite list (the dying ship unless it is hidden, the entry effect's
// zoom-in and animation) and an entry-effect animation list that shows no
// frame; the death state also declines with a gauge descriptor of no units
// (a division by 0) and where the message or text routine it calls declines.
int Fn_0C7B48(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C7B7C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C95DE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C966E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C96EE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C9752(native_ctx_t* ctx, native_regs_t* regs);

// ---- companion and waiting panel -------------------------------------------------------------

int Obj_C685A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C6866_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C7480_Tick(native_ctx_t* ctx, uint32_t rec);
int Obj_C74CC_Tick(native_ctx_t* ctx, uint32_t rec);

extern const tq_native_group_t tq_rows_player_task;
