#pragma once
// What the projectile and chain tests share: one-tile frames that show their
// index in the tile word, frame tables of them, the quadrant flip table, a
// sine table, the projectile bounds and a death-effect table with a silent and
// a sounding record, and sound commands that show which one played.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/sound_cmd.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "tests/game/objects/object_rows.h"  // SPRITE_START, frame_rec
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace tq_test {

inline constexpr uint32_t FRAMES = 0x180000;      // frame i: tile 0x0100 + i
inline constexpr uint32_t FRAME_TABLE = 0x181000; // 32 longs: frame i at entry i
inline constexpr uint32_t SND_TABLE = 0x185000;
inline constexpr uint8_t FLIPS[4] = {0x00, 0x01, 0x03, 0x02};

constexpr uint16_t frame_tile(uint32_t i) { return uint16_t(0x0100 + i); }

// Death effects: 0 silent, 1 sounds command 9, 2 sounds command 5 and ends at once.
inline constexpr uint32_t DEATH_RECS = 0x183000;
constexpr uint32_t death_rec(uint32_t i) { return DEATH_RECS + 0x40 * i; }

class ProjTest : public GameTest {
protected:
    ProjTest() {
        pool_all_free(hm);
        rom_sine(hm);
        for (uint32_t i = 0; i < 32; i++) {
            hm.poke_rom32(frame_rec(i), 0x00010001);
            hm.poke_rom16(frame_rec(i) + 4, frame_tile(i));
            hm.poke_rom32(FRAME_TABLE + 4 * i, frame_rec(i));
        }
        for (uint32_t q = 0; q < 4; q++) hm.poke_rom8(ROM_QUADRANT_FLIP + q, FLIPS[q]);
        // Bounds x -20..300, y -30..250.
        hm.poke_rom16(ROM_PLAY_AREA, uint16_t(-20));
        hm.poke_rom16(ROM_PLAY_AREA + 2, 300);
        hm.poke_rom16(ROM_PLAY_AREA + 4, uint16_t(-30));
        hm.poke_rom16(ROM_PLAY_AREA + 6, 250);
        const uint16_t sounds[3] = {0, 9, 5};
        for (uint32_t i = 0; i < 3; i++) {
            hm.poke_rom32(ROM_DEATH_EFFECTS + 4 * i, death_rec(i));
            hm.poke_rom16(death_rec(i), sounds[i]);
            // Steps {frames, frame}: two steps of 2 and 3 frames, then the end.
            const int16_t steps[3] = {i == 2 ? int16_t(0) : int16_t(2), 3, 0};
            for (uint32_t s = 0; s < 3; s++) {
                hm.poke_rom16(death_rec(i) + 2 + 6 * s, uint16_t(steps[s]));
                hm.poke_rom32(death_rec(i) + 4 + 6 * s, frame_rec(20 + 4 * i + s));
            }
        }
        hm.poke_rom16(ROM_SND_LAST, 200);
        hm.put32(RAM_SND_TABLE, SND_TABLE);
        // And the same four raised by 83, as the alternative sound set plays them.
        for (uint32_t cmd : {5u, 9u, 17u, 42u, 88u, 92u, 100u, 125u}) {
            hm.poke_rom32(SND_TABLE + 4 * cmd, SND_TABLE + 0x400 + 16 * cmd);
            hm.poke_rom_bytes(SND_TABLE + 0x400 + 16 * cmd, {0, uint8_t(cmd & 15), uint8_t(0x30 + cmd)});
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }

    // The value byte each command's messages carry.
    static uint8_t sound_value(uint32_t cmd) { return uint8_t(0x30 + cmd); }
    static bool played(const RowResult& r, uint32_t cmd) {
        for (const auto& m : r.sound_msgs)
            if (m.size() == 4 && m[3] == sound_value(cmd)) return true;
        return false;
    }

    RowResult call_obj(uint32_t row, uint32_t obj) { return call_obj_row(row, obj, RegsAfter::kept); }
    uint16_t sprite_tile(uint32_t n) const { return hm.ram16(SPRITE_START + 16 * n); }
    int16_t sprite_x(uint32_t n) const { return int16_t(hm.ram16(SPRITE_START + 16 * n + 4) << 4) >> 4; }
    int16_t sprite_y(uint32_t n) const { return int16_t(hm.ram16(SPRITE_START + 16 * n + 6) << 4) >> 4; }
    uint32_t sprites() const { return (hm.ram32(RAM_SPRITE_PTR) - SPRITE_START) / 16; }
};

}  // namespace tq_test
