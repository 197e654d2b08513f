#pragma once
// Builders of the game's ROM tables, which the tests cannot take from a ROM
// set: the geometry tables at their addresses, made from the formulas they
// stand for, and tables of values that reveal the index they were read
// from, so that a routine reading the wrong entry or swapping two indices fails.
#include <cstdint>
#include <functional>

#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_shared.h"
#include "game/objects/objects_rom.h"

#include "tests/support/hand_machine.h"

namespace tq_test {

// Sine by byte angle, 256 entries and 64 more; COS[a] = SIN[a + 64]. 16384 is 1.
inline constexpr uint32_t SIN_ENTRIES = 320;
inline constexpr int32_t SIN_ONE = 16384;
// Arctangent tables (64 x 64 bytes) and their four quadrant base words.
inline constexpr uint32_t ROM_ATAN_DEG = 0x0D0EBC;
// Square roots, 512 words: entry t is 4096 x sqrt(t / 2).
inline constexpr uint32_t ROOT_ENTRIES = 512;
// Direction components by degree, 16.16, for one and for 50 units: X[d] at
// entry d, Y[d] at entry d + 90.
inline constexpr uint32_t DIR_Y_OFFSET = 90;
inline constexpr uint32_t DIR_ENTRIES = 360 + DIR_Y_OFFSET;

// Motion per unit of speed by degree, 16.16: X[d] at entry d, Y[d] at entry
// d + 90 (0x0D3034 and 0x0D3304 are entries 90 and 270 of the Y view). Signed
// entries that name their index.
constexpr int32_t motion_step_entry(uint32_t i) { return (i % 4 == 2 ? -1 : 1) * int32_t(0x200 + 3 * i); }

int16_t sin_entry(uint32_t a);
// Byte angle of the vector (col, row): the entry at row x 64 + col.
uint8_t atan_byte_entry(uint32_t row, uint32_t col);
// Degrees of the vector (row, col): the entry at row x 64 + col.
uint8_t atan_deg_entry(uint32_t row, uint32_t col);
uint16_t root_entry(uint32_t t);
// cos(i degrees) x units in 16.16.
int32_t dir_entry(uint32_t units, uint32_t i);

void rom_sine(HandMachine& hm);
// The byte-angle table with the quadrant bases 0, 64, 192, 128.
void rom_atan_byte(HandMachine& hm);
// The degree table with the quadrant bases 0, 90, 270, 180.
void rom_atan_deg(HandMachine& hm);
void rom_roots(HandMachine& hm);
void rom_directions(HandMachine& hm);
void rom_motion_steps(HandMachine& hm);
// Every table above.
void rom_geometry(HandMachine& hm);

// ---- object tables ------------------------------------------------------------------

// Work blocks of the movers: 64 longs, entry e the RAM block at WORK_BLOCK_RAM + 0x40 e
// (group 5 slot n takes entry n, any other group slot n entry 32 + n).
inline constexpr uint32_t WORK_BLOCK_RAM = 0x40A000;
constexpr uint32_t work_block(uint32_t group, uint32_t slot) {
    return WORK_BLOCK_RAM + 0x40 * (group == 5 ? slot : slot + 32);
}
void rom_work_blocks(HandMachine& hm);
// Colour by item code, 256 bytes that differ from their index.
constexpr uint8_t item_colour(uint32_t item) { return uint8_t(0x80 + item * 3); }
void rom_item_colours(HandMachine& hm);
// Depth scale by zoom byte: 256 16.16 longs, each naming its index.
constexpr uint32_t depth_scale(uint32_t zoom) { return 0x00010000 - zoom * 0xF1; }
void rom_depth_scale(HandMachine& hm);

// ---- tables of any shape ---------------------------------------------------------

void rom_bytes(HandMachine& hm, uint32_t addr, uint32_t n, const std::function<uint8_t(uint32_t)>& value);
void rom_words(HandMachine& hm, uint32_t addr, uint32_t n, const std::function<uint16_t(uint32_t)>& value);
void rom_longs(HandMachine& hm, uint32_t addr, uint32_t n, const std::function<uint32_t(uint32_t)>& value);

// A word that names its table (tag 0-15) and its index (0-4095).
constexpr uint16_t index_word(uint32_t tag, uint32_t i) { return uint16_t(tag << 12 | (i & 0xFFF)); }
// A byte of a two-index table that differs from the byte with the indices swapped (indices below 64).
constexpr uint8_t asym_byte(uint32_t row, uint32_t col) { return uint8_t(row * 7 + col * 3 + 1); }
// Words index_word(tag, i) for i = 0..n-1.
void rom_index_words(HandMachine& hm, uint32_t addr, uint32_t n, uint32_t tag);

}  // namespace tq_test
