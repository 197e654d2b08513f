#pragma once
// What the tests of the service mode share: ROM texts, the formatter's ROM
// tables, and reading back the text layer.
#include <string>
#include <utility>
#include <vector>

#include "game/core/gfx.h"
#include "tests/support/game_kit.h"
#include "tests/support/rom_tables.h"

namespace service_test {

using namespace tq_test;

constexpr uint32_t cell(uint32_t row, uint32_t x) { return GFX_TEXT_RAM + 128 * row + 2 * x; }

inline std::vector<uint8_t> bytes_of(const std::string& s, bool terminated = true) {
    std::vector<uint8_t> out(s.begin(), s.end());
    if (terminated) out.push_back(0);
    return out;
}

class ServiceTest : public GameTest {
protected:
    void rom_string(uint32_t a, const std::string& s) { hm.poke_rom_bytes(a, bytes_of(s)); }
    void ram_string(uint32_t a, const std::string& s) { hm.put_bytes(a, bytes_of(s)); }
    // The characters of the cells from `at` on, up to a cell whose character is 0.
    std::string text_at(uint32_t at, uint32_t max = 64) const {
        std::string out;
        for (uint32_t i = 0; i < max && hm.ram8(at + 2 * i + 1); i++) out.push_back(char(hm.ram8(at + 2 * i + 1)));
        return out;
    }
    uint8_t attr_at(uint32_t at) const { return hm.ram8(at); }
    // Every cell of the text layer, as words.
    std::vector<uint16_t> text_layer() const {
        std::vector<uint16_t> out;
        for (uint32_t a = GFX_TEXT_RAM; a < GFX_TEXT_RAM + 0x2000; a += 2) out.push_back(hm.ram16(a));
        return out;
    }

    // The formatter's tables as a printf-like format uses them; the handler
    // values are what the formatter keys on.
    void rom_formatter_tables() {
        const std::pair<char, uint16_t> handlers[] = {
            {' ', 192}, {'#', 200}, {'*', 208}, {'+', 266}, {'-', 274}, {'.', 282}, {'0', 310}, {'h', 318},
            {'l', 326}, {'L', 330}, {'b', 404}, {'o', 490}, {'c', 576}, {'s', 590}, {'x', 648}, {'X', 748},
            {'p', 848}, {'P', 896}, {'n', 944}, {'d', 968}, {'u', 1116}, {'k', 1222}, {'f', 1354}, {'%', 1582},
        };
        for (const auto& [ch, v] : handlers) hm.poke_rom16(0x5C74 + 2 * uint8_t(ch), v);
        for (char d = '1'; d <= '9'; d++) hm.poke_rom16(0x5C74 + 2 * d, 334);
        // Layouts by (flags AND 0x0E): zero fill 0x02, left 0x04, precision 0x08.
        set_layouts({74, 114, 212, 212, 16, 114, 154, 154});
        hm.poke_rom_bytes(0x5F8E, bytes_of("0123456789abcdef0x", false));
        hm.poke_rom_bytes(0x5FF2, bytes_of("0123456789ABCDEF0X", false));
        hm.poke_rom_bytes(0x6102, bytes_of("2147483648-+ ", true));
    }
    void set_layouts(const std::vector<uint16_t>& layouts) {
        for (uint32_t i = 0; i < layouts.size(); i++) hm.poke_rom16(0x6306 + 2 * i, layouts[i]);
    }
};

}  // namespace service_test
