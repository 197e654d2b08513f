/*
 * Computes table entries from formulas and pokes them into the hand-made machine's ROM. The entry
 * functions give single values, and the named builders pass them to rom_bytes, rom_words or
 * rom_longs, which call back once per index and space the results by element size.
 */
#include "tests/support/rom_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tq_test {

namespace {

constexpr double PI = std::numbers::pi;

int32_t nearest(double v) { return int32_t(std::lround(v)); }

}  // namespace

// A full turn is 256 steps: a = 64 gives 16384, a = 192 gives -16384.
int16_t sin_entry(uint32_t a) { return int16_t(nearest(SIN_ONE * std::sin(2 * PI * a / 256))); }

// Half a turn is 128, so row = col (not 0) gives 32 and col = 0 with a positive row gives 64.
uint8_t atan_byte_entry(uint32_t row, uint32_t col) { return uint8_t(nearest(std::atan2(row, col) * 128 / PI)); }

// The arguments are the other way round from the byte table: row 0 with a positive col gives 90,
// col 0 gives 0.
uint8_t atan_deg_entry(uint32_t row, uint32_t col) { return uint8_t(nearest(std::atan2(col, row) * 180 / PI)); }

// t = 2 gives 4096; the last table entry, t = 511, gives 65472, still below the cap.
uint16_t root_entry(uint32_t t) { return uint16_t(std::min(nearest(4096 * std::sqrt(t / 2.0)), 0xFFFF)); }

int32_t dir_entry(uint32_t units, uint32_t i) { return nearest(units * 65536.0 * std::cos(i * PI / 180)); }

void rom_bytes(HandMachine& hm, uint32_t addr, uint32_t n, const std::function<uint8_t(uint32_t)>& value) {
    for (uint32_t i = 0; i < n; i++) hm.poke_rom8(addr + i, value(i));
}

// n counts words, not bytes, and value receives the index, not the address.
void rom_words(HandMachine& hm, uint32_t addr, uint32_t n, const std::function<uint16_t(uint32_t)>& value) {
    for (uint32_t i = 0; i < n; i++) hm.poke_rom16(addr + 2 * i, value(i));
}

void rom_longs(HandMachine& hm, uint32_t addr, uint32_t n, const std::function<uint32_t(uint32_t)>& value) {
    for (uint32_t i = 0; i < n; i++) hm.poke_rom32(addr + 4 * i, value(i));
}

// Tag 3 at index 5 is stored as 0x3005.
void rom_index_words(HandMachine& hm, uint32_t addr, uint32_t n, uint32_t tag) {
    rom_words(hm, addr, n, [&](uint32_t i) { return index_word(tag, i); });
}

void rom_work_blocks(HandMachine& hm) {
    rom_longs(hm, ROM_WORK_BLOCKS, 64, [](uint32_t e) { return WORK_BLOCK_RAM + 0x40 * e; });
}

void rom_item_colours(HandMachine& hm) { rom_bytes(hm, ROM_CARRIED_ITEM_COLOURS, 256, item_colour); }

void rom_depth_scale(HandMachine& hm) { rom_longs(hm, ROM_DEPTH_SCALE, 256, depth_scale); }

void rom_sine(HandMachine& hm) {
    rom_words(hm, ROM_SINE, SIN_ENTRIES, [](uint32_t a) { return uint16_t(sin_entry(a)); });
}

void rom_atan_byte(HandMachine& hm) {
    rom_bytes(hm, ROM_ATAN_TABLE, 64 * 64, [](uint32_t i) { return atan_byte_entry(i / 64, i % 64); });
    // Indexed by quadrant number, whose last two bases are not in ascending order.
    const uint16_t bases[] = {0, 64, 192, 128};
    rom_words(hm, ROM_ATAN_BASE, 4, [&](uint32_t q) { return bases[q]; });
}

void rom_atan_deg(HandMachine& hm) {
    rom_bytes(hm, ROM_ATAN_DEG, 64 * 64, [](uint32_t i) { return atan_deg_entry(i / 64, i % 64); });
    const uint16_t bases[] = {0, 90, 270, 180};
    rom_words(hm, ROM_ATAN_DEG_BASE, 4, [&](uint32_t q) { return bases[q]; });
}

void rom_roots(HandMachine& hm) { rom_words(hm, ROM_SQRT_TABLE, ROOT_ENTRIES, root_entry); }

void rom_directions(HandMachine& hm) {
    // Each table is rounded on its own: at 1 degree they hold 65526 and 3276301, not 50 times
    // 65526.
    rom_longs(hm, MOVE_DIR_X1, DIR_ENTRIES, [](uint32_t i) { return uint32_t(dir_entry(1, i)); });
    rom_longs(hm, MOVE_DIR_X50, DIR_ENTRIES, [](uint32_t i) { return uint32_t(dir_entry(50, i)); });
}

// Negative entries are stored as two's complement: entry 2 is -0x206, written as 0xFFFFFDFA.
void rom_motion_steps(HandMachine& hm) {
    rom_longs(hm, MOVE_STEP_X, DIR_ENTRIES, [](uint32_t i) { return uint32_t(motion_step_entry(i)); });
}

void rom_geometry(HandMachine& hm) {
    rom_sine(hm);
    rom_atan_byte(hm);
    rom_atan_deg(hm);
    rom_roots(hm);
    rom_directions(hm);
}

}  // namespace tq_test
