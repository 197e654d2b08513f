#pragma once
// What the tests of the turning enemy projectiles share: per-degree velocity
// longs that name their entry, a rank speed word, sounds that name their
// command, the two player records, a terrain cell setter and the call of a
// register-form row whose D0, D1 and A1 are its results.
#include <cstdint>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/sound_cmd.h"
#include "game/objects/obj_0D901A.h"
#include "tests/game/objects/object_rows.h"
#include "tests/support/rom_tables.h"

namespace tq_test {

// Velocity long of table entry i; the y table is the x table read 90 entries on.
constexpr uint32_t velocity_long(uint32_t i) { return 0x00004000 + i * 0x0203; }
constexpr uint32_t vel_x(uint32_t degrees) { return velocity_long(degrees); }
constexpr uint32_t vel_y(uint32_t degrees) { return velocity_long(degrees + 90); }

class LaunchTest : public ObjectRowTest {
protected:
    LaunchTest() {
        rom_longs(hm, MOVE_STEP_X, 450, velocity_long);
        set_rank_speed(10);
        hm.poke_rom16(ROM_SND_LAST, 200);
        hm.put32(RAM_SND_TABLE, 0x1C5000);
        for (uint32_t cmd : {17u, 42u, 17u + 83, 42u + 83}) {  // and as the alternative set raises them
            hm.poke_rom32(0x1C5000 + 4 * cmd, 0x1C6000 + 4 * cmd);
            hm.poke_rom_bytes(0x1C6000 + 4 * cmd, {0, uint8_t(cmd), uint8_t(cmd)});
        }
        put_coll_list(hm, COLL_HAZARDS, {});
        players(-1, -1);
    }
    // Every rank byte reads the same rank speed word.
    void set_rank_speed(uint16_t w) { rom_words(hm, ROM_RANK_SPEED, 32, [&](uint32_t) { return w; }); }
    // Players at pixel positions; a negative lives word is not in play.
    void players(int16_t lives1, int16_t lives2, int16_t x1 = 0, int16_t y1 = 0, int16_t x2 = 0, int16_t y2 = 0) {
        put_player(hm, 0, PlayerRec().lives(lives1).pixel_x(x1).pixel_y(y1));
        put_player(hm, 1, PlayerRec().lives(lives2).pixel_x(x2).pixel_y(y2));
    }
    void terrain_at(int16_t x, int16_t y, bool on = true) {
        const uint32_t at = COLL_TERRAIN_BITS + 80 * ((y >> 3) & 63) + ((x >> 6) & 0x7F);
        const uint8_t bit = uint8_t(0x80 >> ((x >> 3) & 7));
        hm.put8(at, on ? uint8_t(hm.ram8(at) | bit) : uint8_t(hm.ram8(at) & ~bit));
    }
    // The commands a call played, from their {4, 0x86, channel, command} messages.
    static std::vector<uint8_t> sounds(const RowResult& r) {
        std::vector<uint8_t> out;
        for (const auto& m : r.sound_msgs)
            if (m.size() == 4 && m[1] == 0x86) out.push_back(m[3]);
        return out;
    }
    uint16_t sprite_tile(uint32_t n) const { return hm.ram16(SPRITE_START + 16 * n); }
    int16_t sprite_x_at(uint32_t n) const { return int16_t(hm.ram16(SPRITE_START + 16 * n + 4) << 4) >> 4; }
    int16_t sprite_y_at(uint32_t n) const { return int16_t(hm.ram16(SPRITE_START + 16 * n + 6) << 4) >> 4; }
    uint32_t sprites_drawn() const { return (hm.ram32(RAM_SPRITE_PTR) - SPRITE_START) / 16; }
    // A register-form row: every register but D0, D1 and A1 as the caller left it.
    RowResult call_regs(uint32_t row, uint32_t obj) { return call_obj_row(row, obj, RegsAfter::scratch); }
};

}  // namespace tq_test
