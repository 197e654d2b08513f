#pragma once
// What the player task's tests share: the ship record by field name, the ROM
// records of the player code filled with values that name the entry they
// came from, panel strings, and reads of the text layer.
#include <array>
#include <cstdint>
#include <string>

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/objects/objects_ram.h"
#include "game/objects/player_task.h"
#include "game/objects/player_task_detail.h"
#include "native/tq_game_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/rom_tables.h"

namespace tq_test {

// player_rec_t by field name.
struct Ship : ObjFields<Ship, PLAYER_REC_SIZE> {
    using Self = Ship;
    TQ_RECORD_FIELD(ship_colour, uint8_t, 12)
    TQ_RECORD_FIELD(entry_byte, uint8_t, 13)
    TQ_RECORD_FIELD(heading_word, int16_t, 32)
    TQ_RECORD_FIELD(index, uint16_t, 34)
    TQ_RECORD_FIELD(tilt, int32_t, 58)
    TQ_RECORD_FIELD(fx_cursor, uint16_t, 62)
    TQ_RECORD_FIELD(fx_count, int16_t, 64)
    TQ_RECORD_FIELD(input, uint32_t, 68)
    TQ_RECORD_FIELD(score, uint32_t, 72)
    TQ_RECORD_FIELD(lives, int16_t, 76)
    TQ_RECORD_FIELD(shield, int16_t, 78)
    TQ_RECORD_FIELD(entry_timer, int16_t, 80)
    TQ_RECORD_FIELD(autofire, uint16_t, 82)
    TQ_RECORD_FIELD(shot_level, uint16_t, 84)
    TQ_RECORD_FIELD(missile_level, uint16_t, 86)
    TQ_RECORD_FIELD(arm_level, uint16_t, 88)
    TQ_RECORD_FIELD(shot_allowance, int16_t, 90)
    TQ_RECORD_FIELD(missile_allowance, int16_t, 92)
    TQ_RECORD_FIELD(shield_timer, int16_t, 94)
    TQ_RECORD_FIELD(bombs, int16_t, 96)
    TQ_RECORD_FIELD(continue_timer, int16_t, 98)
    TQ_RECORD_FIELD(arm_bits, uint8_t, 100)
    TQ_RECORD_FIELD(pflags, uint8_t, 101)
    TQ_RECORD_FIELD(defeat, uint8_t, 102)
    TQ_RECORD_FIELD(byte_103, uint8_t, 103)
    TQ_RECORD_FIELD(stage_reached, uint8_t, 104)
    TQ_RECORD_FIELD(byte_105, uint8_t, 105)
    TQ_RECORD_FIELD(gauge_a_shown, uint16_t, 106)
    TQ_RECORD_FIELD(gauge_a_step, int16_t, 108)
    TQ_RECORD_FIELD(gauge_a_flash, int16_t, 110)
    TQ_RECORD_FIELD(gauge_a_byte, uint8_t, 112)
    TQ_RECORD_FIELD(gauge_b_shown, uint16_t, 122)
    TQ_RECORD_FIELD(gauge_b_step, int16_t, 124)
    TQ_RECORD_FIELD(gauge_b_flash, int16_t, 126)
    TQ_RECORD_FIELD(gauge_b_byte, uint8_t, 128)
    TQ_RECORD_FIELD(hud_phase, uint8_t, 129)

    static Ship at(const HandMachine& hm, uint32_t addr) {
        Ship s;
        s.load(hm, addr);
        return s;
    }
};

// Work RAM the tests set or read.
// Input channels of the tests.
inline constexpr uint32_t CHANNEL[2] = {0x40A100, 0x40A104};

// ROM strings of the panel: each a few letters that name it.


class PlayerTaskTest : public EffectTest {
protected:
    PlayerTaskTest() {
        rom_geometry(hm);
        set_slots({.dpram = true, .sprite_ram = false, .video_ram = true, .eeprom = true});
        put_string(player_task::TXT_CREDIT, "GO");
        put_string(player_task::TXT_INSERT_COIN, "INS");
        put_string(player_task::TXT_BEFORE_COUNT, "NEED");
        put_string(player_task::TXT_ONE_COIN, "COIN");
        put_string(player_task::TXT_COINS, "COINS");
        put_string(player_task::TXT_BLANK, "___");
        put_string(player_task::TXT_DEMO, "DEMO");
        put_string(player_task::TXT_GAME_OVER, "OVER");
        put_string(player_task::TXT_CONTINUE, "CONT");
        put_string(player_task::ROM_BLANK_ICONS, "..");
        // Panel places by player index: {column, row}.
        rom_words(hm, player_task::ROM_PANEL_POS, 4, [](uint32_t i) { return std::array<uint16_t, 4>{3, 21, 40, 5}[i]; });
        rom_words(hm, 0x0C915A, 2, [](uint32_t i) { return uint16_t(0x0700 + 0x0100 * i + 6); });
    }

    // The HUD's ROM: panel places, palette bases and the two gauge
    // descriptors, whose tile blocks are one row of two words naming
    // {gauge, segment or unit, player index}. Gauge A has 4 units a segment,
    // gauge B 5.
    void rom_hud() {
        for (uint32_t n = 0; n < 2; n++) {
            hm.poke_rom16(0x0C914A + 4 * n, uint16_t(2 + 32 * n));  // column
            hm.poke_rom16(0x0C914C + 4 * n, 26);                     // row
            hm.poke_rom16(0x0C9160 + 4 * n, uint16_t(0x1000 + 0x200 * n));  // gauge palette base
            hm.poke_rom16(0x0C915E + 4 * n, uint16_t(0x1800 + 0x200 * n));  // bar palette base
        }
        gauge_desc(GAUGE_A_DESC, 0xA, 4, 2, 1);
        gauge_desc(GAUGE_B_DESC, 0xB, 5, 7, 9);
    }
    static constexpr uint32_t HUD_DATA = 0x1E0000;
    static uint32_t block_addr(uint32_t tag, uint32_t i, uint32_t n) { return HUD_DATA + 0x8000 * (tag - 0xA) + 0x10 * (2 * i + n); }
    static uint16_t block_word(uint32_t tag, uint32_t i, uint32_t n) { return uint16_t(tag << 12 | i << 4 | n); }
    // Pointers of a descriptor's tables; "unit" blocks are tagged + 2.
    static uint32_t blocks_table(uint32_t tag) { return HUD_DATA + 0x8000 * (tag - 0xA) + 0x4000; }
    void gauge_desc(uint32_t desc, uint32_t tag, uint16_t units, uint16_t slot, uint16_t column) {
        hm.poke_rom16(desc, units);
        hm.poke_rom16(desc + 2, slot);
        hm.poke_rom16(desc + 4, column);
        const uint32_t table = blocks_table(tag);
        hm.poke_rom32(desc + 6, table + 0x1000);   // tile uploads
        hm.poke_rom32(desc + 10, table);           // segment blocks
        hm.poke_rom32(desc + 14, 0x1F0000 + 0x100 * (tag - 0xA));  // lit colours
        hm.poke_rom32(desc + 18, table + 0x2000);  // start blocks
        hm.poke_rom32(desc + 22, table + 0x3000);  // unit blocks
        for (uint32_t i = 0; i < 16; i++)
            for (uint32_t n = 0; n < 2; n++) {
                const uint32_t b = block_addr(tag, i, n);
                hm.poke_rom16(b, 1);
                hm.poke_rom16(b + 2, 2);
                hm.poke_rom16(b + 4, block_word(tag, i, n));
                hm.poke_rom16(b + 6, block_word(tag, i, n) | 0x0800);
                hm.poke_rom32(table + 8 * i + 4 * n, b);
            }
        for (uint32_t n = 0; n < 2; n++) {
            const uint32_t b = block_addr(tag + 2, n, 0);
            hm.poke_rom16(b, 1);
            hm.poke_rom16(b + 2, 1);
            hm.poke_rom16(b + 4, block_word(tag + 2, 0, n));
            hm.poke_rom8(b + 5, uint8_t(0x30 + n));  // the glyph slot the start block names
            hm.poke_rom32(table + 0x2000 + 4 * n, b);
        }
        for (uint32_t l = 0; l < 4; l++) {
            const uint32_t b = block_addr(tag + 2, 8 + l, 0);
            hm.poke_rom16(b, 1);
            hm.poke_rom16(b + 2, 1);
            hm.poke_rom16(b + 4, block_word(tag + 2, 8 + l, 0));
            hm.poke_rom32(table + 0x3000 + 4 * l, b);
        }
    }
    // The panel cell of a gauge: row 26, column 2 + 32n + the descriptor's column.
    static uint32_t gauge_cell(uint32_t n, uint16_t column) { return GFX_TEXT_RAM + 128 * 26 + 2 * (2 + 32 * n + column); }

    // One-tile frames for the ship's tilts and the row-2 sprite, so a live ship can be drawn.
    void rom_ship_frames() {
        for (int t = -2; t <= 2; t++) {
            const uint32_t f = uint32_t(0x1D8000 + 8 * (t + 2));
            put_tile_frame(hm, f, uint16_t(0x0F00 + t + 2));
            hm.poke_rom32(uint32_t(0x0C927E + 4 * t), f);
        }
        put_tile_frame(hm, 0x1D8040, 0x0F10);
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom32(0x0C8884 + 6 * i, 0x1D8040);
    }

    void put_string(uint32_t at, const std::string& s) {
        for (size_t i = 0; i <= s.size(); i++) hm.poke_rom8(at + uint32_t(i), i < s.size() ? uint8_t(s[i]) : 0);
    }
    // The characters of a text-layer row from a cell, up to n cells.
    std::string text_at(uint32_t cell, uint32_t n) const {
        std::string out;
        for (uint32_t i = 0; i < n; i++) {
            const uint8_t ch = hm.ram8(cell + 2 * i + 1);
            out += ch ? char(ch) : ' ';
        }
        return out;
    }
    std::string text_row(uint16_t column, uint16_t row, uint32_t n) const {
        return text_at(GFX_TEXT_RAM + 128u * row + 2u * column, n);
    }
    uint8_t colour_at(uint16_t column, uint16_t row) const { return hm.ram8(GFX_TEXT_RAM + 128u * row + 2u * column); }

    // A register-form row called from a plain JSR; a completed call returned like RTS.
    RowResult reg_row(uint32_t row, native_regs_t regs, const StackCall& stack = StackCall()) {
        RowResult r = call_row(row, stack, regs);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack));
        }
        return r;
    }

    // A ship in play with its own channel, player index = record number.
    Ship ship(uint32_t n) const {
        Ship s;
        s.index(uint16_t(n)).input(CHANNEL[n]).lives(2).ship_colour(uint8_t(3 + n)).x(100 << 16).y(80 << 16);
        return s;
    }
    void put_ship(uint32_t n, const Ship& s) const { s.write(hm, PLAYER_RECS[n]); }
    Ship ship_at(uint32_t n) const { return Ship::at(hm, PLAYER_RECS[n]); }
    // A channel byte image {current, edges, previous, released}, active low.
    void channel(uint32_t n, uint8_t current, uint8_t edges) const {
        hm.put8(CHANNEL[n], current);
        hm.put8(CHANNEL[n] + 1, edges);
    }
};

}  // namespace tq_test
