#pragma once
// The game data the boot and title flow and the title background read,
// fabricated at the addresses they read it from: region word, texts,
// tilemaps, palette bank and stream lists, the intro lists and a scroll
// script. Each text names where it was read from, so a wrong string shows.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/palette.h"
#include "game/core/soundque.h"
#include "game/flow/seg_0B8404.h"
#include "game/flow/seg_0B935A.h"

#include "tests/support/game_kit.h"
#include "tests/support/rom_tables.h"

namespace title_test {

using namespace tq_test;

inline constexpr uint32_t NOTICE_LINES = 0x0B86AC;
inline constexpr uint32_t TITLE_TEXT = 0x0B8D94;
inline constexpr uint32_t TITLE_LINE2 = 0x0B8E06;
inline constexpr uint32_t CAPTION_PRESS = 0x0B8F4C, CAPTION_BLANK = 0x0B8F70;
inline constexpr uint32_t CAPTION_CREDIT = 0x0B8F58, CAPTION_FREE = 0x0B8F64;
inline constexpr uint32_t REGION_STRING = 0x0B9682;
inline constexpr uint32_t LOGO_MAP = 0x66FAC, REGION2_MAP = 0x66DDE;
inline constexpr uint32_t LOGO_CELL_VALUE = 0x11110001, REGION2_CELL_VALUE = 0x22220002;

// Palette bank lists {list, count - 1}: list A's two records and list B's one.
inline constexpr uint32_t BANK_A_RECORDS = 0x016A00, BANK_B_RECORDS = 0x016B00;
// Stream list entries the flow starts: list A entry 5 and list B entry 7.
inline constexpr uint32_t STREAM_A5 = 0x017100, STREAM_B7 = 0x017000;
inline constexpr uint32_t STREAM_A5_COUNT = 4, STREAM_B7_COUNT = 9;

// Intro lists.
inline constexpr int16_t NEVER = 0x7FFF;

inline void rom_string(HandMachine& hm, uint32_t at, const std::string& s) {
    for (size_t i = 0; i < s.size(); i++) hm.poke_rom8(at + uint32_t(i), uint8_t(s[i]));
    hm.poke_rom8(at + uint32_t(s.size()), 0);
}

// The text-layer characters from `cell` on, up to a cell whose character is 0.
inline std::string text_at(const HandMachine& hm, uint32_t cell, uint32_t max = 64) {
    std::string out;
    for (uint32_t i = 0; i < max && hm.ram8(cell + 2 * i + 1); i++) out.push_back(char(hm.ram8(cell + 2 * i + 1)));
    return out;
}

// A one-cell tilemap stream: 1 row, 1 column, one literal cell.
inline void rom_one_cell_map(HandMachine& hm, uint32_t at, uint32_t cell) {
    hm.poke_rom8(at, 1);
    hm.poke_rom8(at + 1, 1);
    hm.poke_rom16(at + 2, 0);
    hm.poke_rom32(at + 4, cell);
}

struct Timed {
    int16_t time;
    uint32_t value;
};

// Entries {s16 time, u32 routine} from `at`.
inline void rom_timed_longs(HandMachine& hm, uint32_t at, const std::vector<Timed>& entries) {
    for (const Timed& e : entries) {
        hm.poke_rom16(at, uint16_t(e.time));
        hm.poke_rom32(at + 2, e.value);
        at += 6;
    }
}

// Entries {s16 time, u16 level} from `at`.
inline void rom_timed_words(HandMachine& hm, uint32_t at, const std::vector<Timed>& entries) {
    for (const Timed& e : entries) {
        hm.poke_rom16(at, uint16_t(e.time));
        hm.poke_rom16(at + 2, uint16_t(e.value));
        at += 4;
    }
}

// Everything but the intro lists, for region word `region`.
inline void title_rom(HandMachine& hm, uint16_t region) {
    hm.poke_rom16(ROM_REGION_WORD, region);
    for (uint32_t i = 0; i < 10; i++) rom_string(hm, NOTICE_LINES + 31 * i, "NOTICE " + std::to_string(i));
    for (uint32_t i = 0; i < 12; i++) rom_string(hm, TITLE_NOTICE_LINES_REGION2 + 31 * i, "R2 NOTICE " + std::to_string(i));
    rom_string(hm, TITLE_TEXT, "TITLE");
    rom_string(hm, TITLE_TEXT_REGION2, "TITLE R2");
    rom_string(hm, TITLE_TEXT_REGION3, "TITLE R3");
    rom_string(hm, TITLE_LINE2, "LINE2");
    rom_string(hm, CAPTION_PRESS, "PRESS!");
    rom_string(hm, CAPTION_BLANK, "......");
    rom_string(hm, CAPTION_CREDIT, "CREDIT");
    rom_string(hm, CAPTION_FREE, "FREE!!");
    rom_string(hm, REGION_STRING, "REGION");
    rom_one_cell_map(hm, LOGO_MAP, LOGO_CELL_VALUE);
    rom_one_cell_map(hm, REGION2_MAP, REGION2_CELL_VALUE);

    hm.poke_rom32(PAL_BANK_TABLE_A, BANK_A_RECORDS);
    hm.poke_rom32(PAL_BANK_TABLE_A + 4, 1);
    rom_words(hm, BANK_A_RECORDS, 6, [](uint32_t i) { return uint16_t(i % 3 == 0 ? 3 + 2 * i : 0x100 * (i + 1) + i); });
    hm.poke_rom32(PAL_BANK_TABLE_B, BANK_B_RECORDS);
    hm.poke_rom32(PAL_BANK_TABLE_B + 4, 0);
    rom_words(hm, BANK_B_RECORDS, 3, [](uint32_t i) { return uint16_t(i == 0 ? 9 : 0x700 + 0x11 * i); });
    hm.poke_rom32(PAL_BANK_TABLE_A + 8 * 5, STREAM_A5);
    hm.poke_rom32(PAL_BANK_TABLE_A + 8 * 5 + 4, STREAM_A5_COUNT);
    hm.poke_rom32(PAL_BANK_TABLE_B + 8 * 7, STREAM_B7);
    hm.poke_rom32(PAL_BANK_TABLE_B + 8 * 7 + 4, STREAM_B7_COUNT);

    // Zone 0's scroll script: one step of 11 frames, then a last step.
    hm.poke_rom32(0x16ABCE, 0x16AC00);
    hm.poke_rom32(0x16AC00, 0x00010000);
    hm.poke_rom16(0x16AC04, 0);
    hm.poke_rom16(0x16AC06, 10);
    hm.poke_rom32(0x16AC08, 0x00008000);
    hm.poke_rom16(0x16AC0C, 0x0010);
    hm.poke_rom16(0x16AC0E, 0x8000);
}

}  // namespace title_test
