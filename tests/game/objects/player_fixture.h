#pragma once
// What the player task's tests share: the ship record by field name, the ROM
// records of the player code filled with values that name the entry they
// came from, panel strings, and reads of the text layer.
#include <array>
#include <cstdint>
#include <string>

#include "game/objects/player_task.h"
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
inline constexpr uint32_t T_GAME_FRAME = 0x408878, T_RANK_ACCUM = 0x40887A, T_RANK_AUX = 0x408882,
                          T_RANK_FIRE = 0x408886, T_RANK_DEATHS = 0x40888A, T_DEMO_INPUT = 0x40889C,
                          T_AUTOPILOT = 0x4088A0, T_PLAYER_INIT = 0x409D1E, T_SHAKE = 0x409D20,
                          T_TARGET_PLAYER = 0x409D28, T_IN_PLAY = 0x409D2C, T_IN_PLAY_COUNT = 0x409D34,
                          T_PLAYER_FLAGS = 0x409D36, T_IN_GAME = 0x409D38, T_START_LIVES = 0x409D3A,
                          T_START_BOMBS = 0x409D3C, T_CONTINUE_TIMER = 0x409D3E, T_AUTOFIRE_RATE = 0x409D40,
                          T_ROW2_CURSOR = 0x409D42, T_ROW2_COUNT = 0x409D44, T_ROW1_CURSOR = 0x409D46,
                          T_ROW1_COUNT = 0x409D48, T_SHIP_PHASE = 0x409D4A, T_BOMB_STATE = 0x409D58,
                          T_SHIP_SPRITE = 0x41B2A4, T_HISCORES = 0x406CD4, T_ZONE_TIMER = 0x40B318,
                          T_STAGE = 0x40B2DE, T_GAME_FLAGS = 0x406BB5, T_SYS_FLAGS = 0x406BB4,
                          T_RNG_SEED = 0x406BAA, T_SND_ALT = 0x40B306, T_BOMB_POWER = 0x41A980,
                          T_TEXT = 0x61C000, T_TERRAIN_BITS = 0x40891C, T_TERRAIN_SCROLL = 0x408918,
                          T_SCROLL_VEL = 0x40C224;
// Input channels of the tests.
inline constexpr uint32_t CHANNEL[2] = {0x40A100, 0x40A104};

// ROM strings of the panel: each a few letters that name it.
inline constexpr uint32_t S_CREDIT = 0x0C951E, S_INSERT = 0x0C950B, S_BEFORE = 0x0C9531, S_ONE = 0x0C9539,
                          S_MANY = 0x0C9543, S_BLANK = 0x0C9599, S_DEMO = 0x0C954D, S_OVER = 0x0C9586,
                          S_CONTINUE = 0x0C9560, S_ICONS = 0x0C95D3;

inline constexpr uint32_t PANEL_POS = 0x0C94BA;

class PlayerTaskTest : public EffectTest {
protected:
    PlayerTaskTest() {
        rom_geometry(hm);
        set_slots({.dpram = true, .sprite_ram = false, .video_ram = true, .eeprom = true});
        put_string(S_CREDIT, "GO");
        put_string(S_INSERT, "INS");
        put_string(S_BEFORE, "NEED");
        put_string(S_ONE, "COIN");
        put_string(S_MANY, "COINS");
        put_string(S_BLANK, "___");
        put_string(S_DEMO, "DEMO");
        put_string(S_OVER, "OVER");
        put_string(S_CONTINUE, "CONT");
        put_string(S_ICONS, "..");
        // Panel places by player index: {column, row}.
        rom_words(hm, PANEL_POS, 4, [](uint32_t i) { return std::array<uint16_t, 4>{3, 21, 40, 5}[i]; });
        rom_words(hm, 0x0C915A, 2, [](uint32_t i) { return uint16_t(0x0700 + 0x0100 * i + 6); });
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
        return text_at(T_TEXT + 128u * row + 2u * column, n);
    }
    uint8_t colour_at(uint16_t column, uint16_t row) const { return hm.ram8(T_TEXT + 128u * row + 2u * column); }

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
