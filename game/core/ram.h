#pragma once
// The game's work-RAM variables that routine groups share, each named once
// with its width and meaning. A variable that one service owns is named in
// that service's header: the task kernel's in kernel.h, the collision lists
// and the terrain map in collision.h, the palette queue and ramps in
// palette.h, the sound tables in sound_cmd.h and soundque.h, the sprite list
// in sprite.h, the input channels in input.h, the coin counters in
// devboard.h, the EEPROM image and the settings unpacked from it in
// settings.h, the object pool in obj_pool.h, the two boss blocks in
// boss_blocks.h. Variables first shared above this folder are named in the
// folder that shares them (game/objects/objects_ram.h, ...).
//
// Where a routine uses a cell for its own purpose (a per-boss scratch word,
// a background program's state), it names the cell for that use beside the
// routine and says that the name is an overlay of the address.
#include <cstdint>

#include "native/tq_game_ram.h"

// A5 while the game runs: the base its routines address most globals from.
inline constexpr uint32_t RAM_A5_BASE = 0x408000;

// ---- display --------------------------------------------------------------------

// Scroll shadows: {x, y} s32 16.16 of playfields 1-4 and of the text layer, in
// this order, copied from the layer positions; the frame tick copies them into
// RAM_PF_SCROLL_COMMIT for the next vblank upload.
// The cells of an {x, y}-per-layer array such as these, playfields 1-4 then the
// text layer (RAM_SCROLL_PREV + PF2_Y).
enum : uint32_t {
    PF1_X = 0, PF1_Y = 4,
    PF2_X = 8, PF2_Y = 12,
    PF3_X = 16, PF3_Y = 20,
    PF4_X = 24, PF4_Y = 28,
    TEXT_X = 32, TEXT_Y = 36,
};
inline constexpr uint32_t RAM_PF_SCROLL = 0x402258;
inline constexpr uint32_t RAM_PF1_SCROLL_X = RAM_PF_SCROLL + PF1_X;
inline constexpr uint32_t RAM_PF1_SCROLL_Y = RAM_PF_SCROLL + PF1_Y;
inline constexpr uint32_t RAM_PF2_SCROLL_X = RAM_PF_SCROLL + PF2_X;
inline constexpr uint32_t RAM_PF2_SCROLL_Y = RAM_PF_SCROLL + PF2_Y;
inline constexpr uint32_t RAM_PF3_SCROLL_X = RAM_PF_SCROLL + PF3_X;
inline constexpr uint32_t RAM_PF3_SCROLL_Y = RAM_PF_SCROLL + PF3_Y;
inline constexpr uint32_t RAM_PF4_SCROLL_X = RAM_PF_SCROLL + PF4_X;
inline constexpr uint32_t RAM_PF4_SCROLL_Y = RAM_PF_SCROLL + PF4_Y;
inline constexpr uint32_t RAM_TEXT_SCROLL_X = RAM_PF_SCROLL + TEXT_X;
inline constexpr uint32_t RAM_TEXT_SCROLL_Y = RAM_PF_SCROLL + TEXT_Y;
inline constexpr uint32_t RAM_PF_SCROLL_LONGS = 10;
inline constexpr uint32_t RAM_PF_SCROLL_COMMIT = 0x402280;  // the same ten longs, as the vblank uploads them

inline constexpr uint32_t RAM_FLIP_SCREEN = 0x4022A8;  // u16, non-zero: the picture is upside down
inline constexpr uint32_t RAM_LINE_OFFSET = 0x4022AA;  // s16 line-RAM offset of the first visible line: 0 or 0x30 by the flip

// ---- system ---------------------------------------------------------------------

// u8: the GAME_FLAG_ bits (native/tq_game_ram.h) the game sets during a frame;
// RAM_GAME_FLAGS takes them over once a frame.
inline constexpr uint32_t RAM_SYS_FLAGS = 0x406BB4;

// ---- frame and rank -------------------------------------------------------------

inline constexpr uint32_t RAM_GAME_FRAME = 0x408878;                // u16 in-game frame counter
inline constexpr uint32_t RAM_GAME_FRAME_LOW = RAM_GAME_FRAME + 1;  // its low byte
inline constexpr uint32_t RAM_RANK_ACCUM = 0x40887A;                // s32 16.16 rank accumulator
inline constexpr uint32_t RAM_RANK_WORD = 0x40887E;                 // u16 the difficulty rank
inline constexpr uint32_t RAM_RANK_BYTE = RAM_RANK_WORD + 1;        // u8 its low byte, what most routines scale by
// ram_rank_aux, the rank counters: a long set to 0x990000 at a ship death, a
// long that fire presses, score pop-ups, defeats and destroyed parts raise,
// and a word raised at a ship death and by every item lost.
inline constexpr uint32_t RAM_RANK_DEATH = 0x408882;   // u32
inline constexpr uint32_t RAM_RANK_AUX = 0x408886;     // s32
inline constexpr uint32_t RAM_RANK_DEATHS = 0x40888A;  // u16

// ---- players and bombs ----------------------------------------------------------

inline constexpr uint32_t RAM_IN_GAME = 0x409D38;          // u16 in free play: 0 when player 1's start began the game, 1 player 2's
inline constexpr uint32_t RAM_SCORING_PLAYER = 0x409D50;   // u32 the ship record credited by relays and score objects
inline constexpr uint32_t RAM_BOMB_STATE = 0x409D58;       // u8, the BOMB_ bits
enum : uint8_t {
    BOMB_RUNNING = 0x01,     // a bomb is running: hazards take bomb power and cannot touch the ships
    BOMB_VORTEX = 0x02,      // the bomb's vortex is open
    BOMB_BURST = 0x04,       // the bomb's burst is active
    BOMB_BURST_OVER = 0x80,  // the burst is over
};
inline constexpr uint32_t RAM_VORTEX_RADIUS = 0x409D5C;    // u16 radius of the bomb vortex
inline constexpr uint32_t RAM_SLOT_BITS = 0x409D5E;        // u8 allocation bits of the four shared trail buffers
inline constexpr uint32_t RAM_RNG3_SEED = 0x409D60;        // u16 seed of the byte generator (Rng_Mix1D60, Obj_Next4Way)

// ---- rings of the multi-part enemies ---------------------------------------------

inline constexpr uint32_t RAM_RING_ROTATION = 0x40B0BA;  // u16
inline constexpr uint32_t RAM_RING_TILT = 0x40B0BE;      // u16

// ---- zone -----------------------------------------------------------------------

inline constexpr uint32_t RAM_ZONE = 0x40B2DC;          // u16 the zone being played, 0..27
inline constexpr uint32_t RAM_STAGE = 0x40B2DE;         // u16 the stage 1..7 of that zone
inline constexpr uint32_t RAM_ROUTE_BITS = 0x40B2E0;    // route bits, one per zone passed (ram_route)
inline constexpr uint32_t RAM_FOCUS = 0x40B2FA;         // s16 x of the effect centre point ...
inline constexpr uint32_t RAM_FOCUS_Y = RAM_FOCUS + 2;  // s16 ... and its y
inline constexpr uint32_t RAM_SND_ALT = 0x40B306;       // u8 non-zero: sound commands 1..64 play as command + 83
// RAM_TIMELINE_EVENT (native/tq_game_ram.h) is the long before this one.
inline constexpr uint32_t RAM_TIMELINE_POS = 0x40B30C;  // s32 16.16 the stage-timeline position
inline constexpr uint32_t RAM_ZONE_TIMER = 0x40B318;    // u16 frames into the zone; the bosses time out on it

// ---- stage background -----------------------------------------------------------

inline constexpr uint32_t RAM_BG_PHASE = 0x40B384;  // u16 phase counter of the zone's background program

// Scroll layers, one cell per playfield, playfields 1-4 in order. ram_layer_pos:
// the accumulated positions {x, y}, s32 16.16; ram_scroll_vel: the stage's
// velocity x and y (playfield 1), s32 16.16 a frame; ram_layer_vel: playfields
// 2-4's own velocities, or their parallax factors (8.8 in bits 8..23) while
// their flag bit 1 is set.
inline constexpr uint32_t RAM_SCROLL_PREV = 0x40C1E4;  // {x, y} s32 per playfield: the scroll shadows of the previous frame
inline constexpr uint32_t RAM_LAYER_POS = 0x40C204;
inline constexpr uint32_t RAM_PF1_POS_X = RAM_LAYER_POS + PF1_X;
inline constexpr uint32_t RAM_PF1_POS_Y = RAM_LAYER_POS + PF1_Y;
inline constexpr uint32_t RAM_PF2_POS_X = RAM_LAYER_POS + PF2_X;
inline constexpr uint32_t RAM_PF2_POS_Y = RAM_LAYER_POS + PF2_Y;
inline constexpr uint32_t RAM_PF3_POS_X = RAM_LAYER_POS + PF3_X;
inline constexpr uint32_t RAM_PF3_POS_Y = RAM_LAYER_POS + PF3_Y;
inline constexpr uint32_t RAM_PF4_POS_X = RAM_LAYER_POS + PF4_X;
inline constexpr uint32_t RAM_PF4_POS_Y = RAM_LAYER_POS + PF4_Y;
inline constexpr uint32_t RAM_SCROLL_VEL = 0x40C224;
inline constexpr uint32_t RAM_SCROLL_VEL_Y = RAM_SCROLL_VEL + 4;
inline constexpr uint32_t RAM_LAYER_VEL = 0x40C22C;
inline constexpr uint32_t RAM_PF2_VEL_X = RAM_LAYER_VEL + 0;
inline constexpr uint32_t RAM_PF2_VEL_Y = RAM_LAYER_VEL + 4;
inline constexpr uint32_t RAM_PF3_VEL_X = RAM_LAYER_VEL + 8;
inline constexpr uint32_t RAM_PF3_VEL_Y = RAM_LAYER_VEL + 12;
inline constexpr uint32_t RAM_PF4_VEL_X = RAM_LAYER_VEL + 16;
inline constexpr uint32_t RAM_PF4_VEL_Y = RAM_LAYER_VEL + 20;
// s16 per playfield: the largest x pixel position it may reach.
inline constexpr uint32_t RAM_LAYER_LIMIT = 0x40C25C;
inline constexpr uint32_t RAM_PF1_LIMIT = RAM_LAYER_LIMIT + 0;
inline constexpr uint32_t RAM_PF2_LIMIT = RAM_LAYER_LIMIT + 2;
inline constexpr uint32_t RAM_PF3_LIMIT = RAM_LAYER_LIMIT + 4;
inline constexpr uint32_t RAM_PF4_LIMIT = RAM_LAYER_LIMIT + 6;
// Per playfield the two source tables of the block streamer: u32 block index
// table address, u32 block table address.
inline constexpr uint32_t RAM_LAYER_STREAM = 0x40C264;
inline constexpr uint32_t RAM_PF1_STREAM = RAM_LAYER_STREAM + 0;
inline constexpr uint32_t RAM_PF2_STREAM = RAM_LAYER_STREAM + 8;
inline constexpr uint32_t RAM_PF3_STREAM = RAM_LAYER_STREAM + 16;
inline constexpr uint32_t RAM_PF4_STREAM = RAM_LAYER_STREAM + 24;
// u8 per playfield: bit 1 parallax (playfields 2-4), bit 2 stream blocks.
inline constexpr uint32_t RAM_LAYER_FLAGS = 0x40C284;
inline constexpr uint32_t RAM_PF1_FLAGS = RAM_LAYER_FLAGS + 0;
inline constexpr uint32_t RAM_PF2_FLAGS = RAM_LAYER_FLAGS + 1;
inline constexpr uint32_t RAM_PF3_FLAGS = RAM_LAYER_FLAGS + 2;
inline constexpr uint32_t RAM_PF4_FLAGS = RAM_LAYER_FLAGS + 3;
// The zone's scroll script: the current step's address, its countdown and the
// stop word, 0xFFFF once the script has ended.
inline constexpr uint32_t RAM_SCROLL_SCRIPT = 0x40C288;            // u32
inline constexpr uint32_t RAM_SCROLL_SCRIPT_COUNTDOWN = 0x40C292;  // u16
inline constexpr uint32_t RAM_SCROLL_SCRIPT_STOP = 0x40C294;       // u16
// Tile blocks decoded into work RAM: u16 width, u16 height, then the cells.
inline constexpr uint32_t RAM_TILEDEC = 0x406D10;
