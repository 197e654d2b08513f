#pragma once
// ROM tables that the objects read and the stages, enemies and bosses read
// as well.
#include <cstdint>

// u8[4] sprite flip bits by quarter of the heading.
inline constexpr uint32_t ROM_QUADRANT_FLIP = 0x0CC10E;

// The play area, s16 x min, x max, y min, y max: what leaves it is gone.
inline constexpr uint32_t ROM_PLAY_AREA = 0x0CC112;
inline constexpr uint32_t ROM_PLAY_X_MIN = ROM_PLAY_AREA, ROM_PLAY_X_MAX = ROM_PLAY_AREA + 2;
inline constexpr uint32_t ROM_PLAY_Y_MIN = ROM_PLAY_AREA + 4, ROM_PLAY_Y_MAX = ROM_PLAY_AREA + 6;

// u32 by zone: the address of the zone's list of terrain runs.
inline constexpr uint32_t ROM_TERRAIN_RUNS = 0x16AD1E;

// 32 colours of the title picture, which fades in from PAL_FIXED.
inline constexpr uint32_t ROM_LOGO_COLOURS = 0x0201C0;

// u8 by player index: the colour bank of the player's ship, panel row and markers.
inline constexpr uint32_t ROM_PLAYER_BANKS = 0x0C8548;
// u32 by player index: the ship's palette; the palettes it blends to follow.
inline constexpr uint32_t ROM_SHIP_PALETTES = 0x0C92DA;

// Frame records that objects of more than one kind take: the one they show
// while they have no frame of their own (emptied slots, closed and spent
// parts, the bomb's burst), and the swell of charging shots and particles.
inline constexpr uint32_t ROM_FRAME_BLANK = 0x028740;
inline constexpr uint32_t ROM_FRAME_SWELL = 0x062D98;

// u32 16.16 scale by zoom byte: how large a thing at that depth is drawn.
inline constexpr uint32_t ROM_DEPTH_SCALE = 0x0D4A5A;
