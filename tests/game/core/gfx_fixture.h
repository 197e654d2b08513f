#pragma once
// Shared pieces of the tests of the tilemap, text-layer and print routines:
// strings in ROM and RAM, text cells, and the font fixture.
#include <string>
#include <vector>

#include "game/core/gfx.h"
#include "tests/support/game_kit.h"
#include "tests/support/rom_tables.h"

namespace gfx_test {

using namespace tq_test;


// Every font long tells its index: high word the index, low word 0x8000 + index.
inline void rom_font(HandMachine& hm) {
    rom_longs(hm, GFX_FONT, 2048, [](uint32_t i) { return i << 16 | (0x8000 + i); });
}
// Font long i as character RAM gets it, halves exchanged.
constexpr uint32_t font_long_swapped(uint32_t i) { return (0x8000 + i) << 16 | i; }

// A text cell at row y, cell x.
constexpr uint32_t cell(uint32_t y, uint32_t x) { return GFX_TEXT_RAM + 128 * y + 2 * x; }

inline std::vector<uint8_t> bytes_of(const std::string& s, bool terminated = true) {
    std::vector<uint8_t> out(s.begin(), s.end());
    if (terminated) out.push_back(0);
    return out;
}

class GfxTest : public GameTest {
protected:
    void rom_string(uint32_t a, const std::string& s) { hm.poke_rom_bytes(a, bytes_of(s)); }
    void ram_string(uint32_t a, const std::string& s) { hm.put_bytes(a, bytes_of(s)); }
    std::string ram_text(uint32_t a, uint32_t n) const {
        std::string out;
        for (uint32_t i = 0; i < n; i++) out += char(hm.ram8(a + i));
        return out;
    }
    // The characters of n text cells, and their attribute bytes.
    std::string cell_chars(uint32_t a, uint32_t n) const {
        std::string out;
        for (uint32_t i = 0; i < n; i++) out += char(hm.ram8(a + 2 * i + 1));
        return out;
    }
    std::vector<uint8_t> cell_attrs(uint32_t a, uint32_t n) const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(hm.ram8(a + 2 * i));
        return out;
    }
    void fill_ram16(uint32_t a, uint32_t words, uint16_t first, uint16_t step) {
        for (uint32_t i = 0; i < words; i++) hm.put16(a + 2 * i, uint16_t(first + step * i));
    }
};

}  // namespace gfx_test
