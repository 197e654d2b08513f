/*
 * Decodes line-table and palette state from RAM into plain values a test can compare, and fills
 * ROM with a pattern computed from the address. The RAM readers change nothing; lines, queue and
 * slots are read by the game's own control words, such as the flip flag and the counts.
 * ramp_colour takes the slot index that ramp_slots reports.
 */
#include "tests/support/game_views.h"
#include "game/core/palette.h"

namespace tq_test {

namespace {
constexpr uint32_t PAL_QUEUE_SLOTS = 32;
constexpr uint32_t PAL_RAMP_SLOTS = 16;
constexpr uint32_t RAMP_COLOUR_SIZE = 12, RAMP_SLOT_BYTES = 384;
}  // namespace

uint16_t line_word(const HandMachine& hm, uint32_t table, uint32_t line) {
    const uint32_t row = hm.ram16(RAM_FLIP_SCREEN) ? LINE_TABLE_WORDS - 1 - line : line;
    return hm.ram16(table + hm.ram16(RAM_LINE_OFFSET) + 2 * row);
}

std::vector<uint16_t> line_words(const HandMachine& hm, uint32_t table, uint32_t first, uint32_t count) {
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < count; i++) out.push_back(line_word(hm, table, first + i));
    return out;
}

std::vector<PalUpload> pal_uploads(const HandMachine& hm) {
    std::vector<PalUpload> out;
    const uint32_t n = hm.ram16(PAL_QUEUE_COUNT);
    for (uint32_t i = 0; i < n && i < PAL_QUEUE_SLOTS; i++) {
        const uint32_t at = PAL_QUEUE + 8 * i;
        out.push_back({hm.ram16(at), hm.ram32(at + 2), hm.ram16(at + 6)});
    }
    return out;
}

std::vector<RampSlot> ramp_slots(const HandMachine& hm) {
    std::vector<RampSlot> out;
    for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) {
        const uint32_t at = PAL_RAMPS + 6 * s;
        // Slots with a zero count are skipped, so a result's position can differ from its slot
        // number, which index keeps.
        if (hm.ram16(at)) out.push_back({s, hm.ram16(at), hm.ram16(at + 2), hm.ram16(at + 4)});
    }
    return out;
}

RampColour ramp_colour(const HandMachine& hm, uint32_t slot, uint32_t i) {
    // Colour 3 of slot 2 lies 2 * 384 + 3 * 12 = 804 bytes in; a slot has room for 32 colours.
    const uint32_t at = PAL_RAMP_COLOURS + slot * RAMP_SLOT_BYTES + i * RAMP_COLOUR_SIZE;
    return {hm.ram16(at),          hm.ram16(at + 2),          hm.ram16(at + 4),
            int16_t(hm.ram16(at + 6)), int16_t(hm.ram16(at + 8)), int16_t(hm.ram16(at + 10))};
}

uint8_t rom_pattern_byte(uint32_t addr) {
    // The XOR can come out 0, as at address 0x5A, and the byte is then 0xA5.
    const uint8_t v = uint8_t(addr ^ (addr >> 8) ^ (addr >> 16) ^ 0x5A);
    return v ? v : 0xA5;
}

void fill_rom_pattern(HandMachine& hm, uint32_t lo, uint32_t hi) {
    for (uint32_t a = lo; a <= hi; a++) hm.poke_rom8(a, rom_pattern_byte(a));
}

}  // namespace tq_test
