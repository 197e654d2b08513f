#pragma once
// Shared set-up of the effect object tests: one-tile and grid frame records,
// animation lists in ROM, a sound command table whose commands each send a
// message naming themselves, and seeds chosen for the draws a test needs.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "game/core/sound_cmd.h"
#include "game/core/sprite.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"

namespace tq_test {

inline constexpr uint32_t SPRITE_FIRST = SPRITE_BANK0 + SPRITE_LIST_START;
inline constexpr uint32_t PARENT_RETURN_A7 = STACK_TOP - 4;

// A one-tile frame record whose tile word names it.
inline void put_tile_frame(HandMachine& hm, uint32_t at, uint16_t tile, uint16_t attr = 0x0005) {
    hm.poke_rom32(at, 0x00010001);
    hm.poke_rom16(at + 4, tile);
    hm.poke_rom16(at + 6, attr);
}

// A grid frame of `down` x `across` cells, tiles numbered from `tile`.
inline void put_grid_frame(HandMachine& hm, uint32_t at, uint16_t down, uint16_t across, uint16_t tile) {
    hm.poke_rom16(at, down);
    hm.poke_rom16(at + 2, across);
    for (uint32_t i = 0; i < uint32_t(down) * across; i++) {
        hm.poke_rom16(at + 4 + 4 * i, uint16_t(tile + i));
        hm.poke_rom16(at + 6 + 4 * i, 0x0003);
    }
}

// A sprite entry as tests compare it: tile word, position and zoom word.
struct SpriteDrawn {
    uint16_t tile;
    int x, y;
    uint16_t zoom;
    bool operator==(const SpriteDrawn&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const SpriteDrawn& d) {
    return os << "{" << hex(d.tile) << " " << d.x << "," << d.y << " z" << hex(d.zoom) << "}";
}
// The entries appended from `from` up to the sprite list pointer.
inline std::vector<SpriteDrawn> drawn_sprites(const HandMachine& hm, uint32_t from = SPRITE_FIRST) {
    std::vector<SpriteDrawn> out;
    for (uint32_t a = from; a < hm.ram32(RAM_SPRITE_PTR); a += 16)
        out.push_back({hm.ram16(a), hm.ram16(a + 4), hm.ram16(a + 6), hm.ram16(a + 2)});
    return out;
}

// An animation list of {frames, frame record} steps.
inline void put_anim_list(HandMachine& hm, uint32_t at, std::initializer_list<std::pair<int16_t, uint32_t>> steps) {
    for (const auto& [n, frame] : steps) {
        hm.poke_rom16(at, uint16_t(n));
        hm.poke_rom32(at + 2, frame);
        at += 6;
    }
}

// Commands play {0, channel = command AND 0x7F, command}: the messages
// {3, 0x81, channel} and {4, 0x86, channel, command}.
inline void put_sound_commands(HandMachine& hm, std::initializer_list<uint16_t> commands) {
    constexpr uint32_t table = 0x1C5000, records = 0x1C6000;
    hm.poke_rom16(ROM_SND_LAST, 250);
    hm.put32(RAM_SND_TABLE, table);
    for (uint16_t cmd : commands) {
        hm.poke_rom32(table + 4 * cmd, records + 4 * cmd);
        hm.poke_rom_bytes(records + 4 * cmd, {0, uint8_t(cmd & 0x7F), uint8_t(cmd)});
    }
}
// The commands a call played, from the messages it added to the ring.
inline std::vector<uint8_t> played(const RowResult& r) {
    std::vector<uint8_t> out;
    for (const auto& m : r.sound_msgs)
        if (m.size() == 4 && m[1] == 0x86) out.push_back(m[3]);
    return out;
}

// The first seed from `from` on whose next draws of the main generator satisfy
// `want` (each draw is the new seed with its halves swapped).
inline std::vector<uint32_t> draws(uint32_t seed, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; i++) out.push_back(tq_test::halves_swapped(seed = tq_test::step_main(seed)));
    return out;
}
inline uint32_t seed_where(int n, const std::function<bool(const std::vector<uint32_t>&)>& want,
                           uint32_t from = 0x12345678) {
    // Seeds spread over all bits: neighbouring seeds draw related numbers.
    for (uint32_t i = 0; i < (1u << 22); i++) {
        const uint32_t s = from + i * 0x9E3779B9u;
        if (want(draws(s, n))) return s;
    }
    ADD_FAILURE() << "no seed gives the draws wanted";
    return from;
}

// Object rows are entered with the object in A0 by a caller's JSR.
class EffectTest : public GameTest {
protected:
    EffectTest() {
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    }
    // The effects' states are not register forms: each keeps every register.
    RowResult run_obj(uint32_t row, uint32_t obj) { return call_obj_row(row, obj, RegsAfter::kept); }
    // The tile words of the sprite entries drawn since `from`.
    std::vector<uint16_t> tiles_from(uint32_t from) const {
        std::vector<uint16_t> out;
        for (uint32_t a = from; a < hm.ram32(RAM_SPRITE_PTR); a += 16) out.push_back(hm.ram16(a));
        return out;
    }
};

}  // namespace tq_test
