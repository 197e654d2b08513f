#pragma once
// The work-RAM variables of the player side and the shared objects that the
// routine groups from here up share, each named once; the game's lower-level
// variables are in game/core/ram.h.
#include <cstdint>

#include "game/core/ram.h"

inline constexpr uint32_t RAM_DEMO_INPUT = 0x40889C;   // u8 bits 4-5: the direction the attract mode presses
// u8 bit n: the ship of player index n is driven by the autopilot; bit 7: demo
// play. The autopilot's input channels follow at +1 and +5.
inline constexpr uint32_t RAM_AUTOPILOT = 0x4088A0;
inline constexpr uint8_t AUTOPILOT_DEMO = 0x80;

inline constexpr uint32_t RAM_PLAYER_INIT = 0x409D1E;  // u8 bit 0: the control frame or the scene set-up has run once
// Screen shake, s32 16.16 x then y; their integer words are added when the
// ships are drawn.
inline constexpr uint32_t RAM_SHAKE = 0x409D20;
inline constexpr uint32_t RAM_SHAKE_Y = RAM_SHAKE + 4;
inline constexpr uint32_t RAM_TARGET_PLAYER = 0x409D28;           // u32 the ship record enemies aim at, 0 when none is in play
inline constexpr uint32_t RAM_PLAYERS_IN_PLAY = 0x409D2C;         // u32[2] the ship records in play ...
inline constexpr uint32_t RAM_PLAYERS_IN_PLAY_COUNT = 0x409D34;   // s16 ... and their count
inline constexpr uint32_t RAM_PLAYER_FLAGS = 0x409D36;  // u8, the PLAYER_FLAG_ bits
enum : uint8_t {
    PLAYER_FLAG_SHIP_COLL = 0x02,     // copied into the ships' coll_flags bit 0 every frame
    PLAYER_FLAG_CONTROLS_OFF = 0x04,  // the ships take no input and do not fire
    PLAYER_FLAG_NO_STEERING = 0x08,
    PLAYER_FLAG_JITTER = 0x10,        // the ships' positions jitter
    PLAYER_FLAG_PANEL_OFF = 0x80,     // the player panel is not drawn (set for the last stage's end)
};
inline constexpr uint32_t RAM_CONTINUE_TIMER = 0x409D3E;  // u16
inline constexpr uint32_t RAM_AUTOFIRE_RATE = 0x409D40;   // u16 added to a ship's autofire accumulator while button 1 is held
// ram_hud_anim: the HUD's animation cursors and counters, a word each.
inline constexpr uint32_t RAM_HUD_ROW2_CURSOR = 0x409D42;
inline constexpr uint32_t RAM_HUD_ROW2_COUNT = 0x409D44;
inline constexpr uint32_t RAM_HUD_ROW1_CURSOR = 0x409D46;
inline constexpr uint32_t RAM_HUD_ROW1_COUNT = 0x409D48;
inline constexpr uint32_t RAM_SHIP_PHASE = 0x409D4A;   // u16 ship transition counter, 0 = normal flight
inline constexpr uint32_t RAM_TARGET_SCAN = 0x409D4C;  // u32 set to the start of the target list every frame
inline constexpr uint32_t RAM_LINK_OBJ = 0x409D54;     // u32 object a controller hands to the objects it spawns (their +54)
inline constexpr uint32_t RAM_BOMB_WORD = 0x409D5A;    // u16 cleared when a bomb starts
// u32[10] child objects of a pair or chain spawn; a negative long ends a short list.
inline constexpr uint32_t RAM_CHILD_LIST = 0x40A862;
// Hit marks left on a hand-coded boss: their count, then u32[32] {s16 dy / 16, s16 dx / 16}.
inline constexpr uint32_t RAM_HIT_MARK_COUNT = 0x40B0C0;  // u16
inline constexpr uint32_t RAM_HIT_MARKS = 0x41B50E;
inline constexpr uint32_t HIT_MARK_MAX = 32;
inline constexpr uint32_t RAM_SHIP_SPRITE = 0x41B2A4;  // object-shaped scratch record for sprites attached to the ships
