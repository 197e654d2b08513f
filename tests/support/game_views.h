#pragma once
// Views of the game's video-side state in work and line RAM as tests read
// them back: line-RAM words by display line, the palette upload queue, the
// palette ramp slots; and a ROM fill that makes an unwritten table entry show.
#include <cstdint>
#include <vector>

#include "game/core/obj_init.h"
#include "game/core/sprite.h"
#include "tests/support/hand_machine.h"

namespace tq_test {

// ---- line RAM -------------------------------------------------------------------

using ::RAM_LINE_OFFSET;  // u16 added to every table address
using ::RAM_FLIP_SCREEN;  // u16, non-zero when the screen is flipped
inline constexpr uint32_t LINE_TABLE_WORDS = 256;

// The word of a 0x200-byte line table for display line `line`, at the table
// address plus the line offset; on a flipped screen the lines run from the
// table's last word up.
uint16_t line_word(const HandMachine& hm, uint32_t table, uint32_t line);
// Lines first .. first + count - 1 of a table.
std::vector<uint16_t> line_words(const HandMachine& hm, uint32_t table, uint32_t first, uint32_t count);

// ---- palette queue and ramps ---------------------------------------------------------

struct PalUpload {
    uint16_t count;
    uint32_t source;
    uint16_t offset;
    bool operator==(const PalUpload&) const = default;
};
// The queued uploads, as many as the queue's count word says (at most 32).
std::vector<PalUpload> pal_uploads(const HandMachine& hm);

struct RampSlot {
    uint32_t index;  // 0..15
    uint16_t count, frames, offset;
    bool operator==(const RampSlot&) const = default;
};
// The ramp slots in use (count word non-zero), by slot.
std::vector<RampSlot> ramp_slots(const HandMachine& hm);
// Colour state i of a ramp slot: the current red, green and blue as 8.8
// words and the step added to each per frame.
struct RampColour {
    uint16_t r, g, b;
    int16_t step_r, step_g, step_b;
    bool operator==(const RampColour&) const = default;
};
RampColour ramp_colour(const HandMachine& hm, uint32_t slot, uint32_t i);

// ---- ROM pattern -----------------------------------------------------------------------

// Fills program ROM from lo to hi (inclusive) with a byte pattern derived
// from each address and never 0, so that a routine reading a table at a
// wrong address gets values that show it. Call it before placing the tables.
void fill_rom_pattern(HandMachine& hm, uint32_t lo = 0, uint32_t hi = 0x1FFFFF);
uint8_t rom_pattern_byte(uint32_t addr);

}  // namespace tq_test
