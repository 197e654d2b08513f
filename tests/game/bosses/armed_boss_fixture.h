#pragma once
// Set-up shared by the tests of the nine-armed boss's chain, crown and arms:
// the controller with its anchor, the boss's words by name, one-tile frames
// whose tiles name them, and the sound commands the parts play.
#include <cstdint>
#include <vector>

#include "game/bosses/scripted/armed_boss.h"
#include "game/core/obj_common.h"
#include "tests/game/bosses/boss_fixture.h"  // the machine words every boss test shares
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace armed_boss_test {

using namespace tq_test;

inline constexpr uint8_t CTL_EXTEND = 0x40, CTL_SCRIPTED = 0x01;

// The controller: group 2, slot 0, anchored at (200, 60).
inline constexpr uint32_t CTRL = obj_addr(2, 0);
inline constexpr int16_t CTRL_X = 200, CTRL_Y = 60;

// Frames: a one-tile frame (1 x 1 cells) and a grid of 2 down, 3 across.
inline constexpr uint32_t TILE_FRAME = 0x1C2000, GRID_FRAME = 0x1C2100;
inline constexpr uint16_t TILE = 0x6A1, GRID_TILE = 0x6B0;

// A record with one more field set.
template <class T> GameObj with(GameObj o, uint32_t off, T v) {
    o.put<T>(off, v);
    return o;
}

class ArmedBossTest : public ScriptBossTest {
protected:
    ArmedBossTest() {
        put_tile_frame(hm, TILE_FRAME, TILE, 0x0015);
        put_grid_frame(hm, GRID_FRAME, 2, 3, GRID_TILE);
        put_sound_commands(hm, {SOUND_DEFLECT, SOUND_EXPLOSION, SOUND_AIM, SOUND_EXTEND, SOUND_RELEASE,
                                SOUND_DEFLECT + SOUND_ALT_SHIFT, SOUND_EXPLOSION + SOUND_ALT_SHIFT,
                                SOUND_AIM + SOUND_ALT_SHIFT, SOUND_EXTEND + SOUND_ALT_SHIFT,
                                SOUND_RELEASE + SOUND_ALT_SHIFT});
        put_obj(hm, 2, 0, GameObj{}.handler(0x193096).world_x(fixed(CTRL_X, 0x4000)).world_y(fixed(CTRL_Y, 0x8000)));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(SB_RNG2_SEED, 0x31415926);
    }
    static native_regs_t regs(uint32_t obj) {
        native_regs_t r = entry_regs();
        r.a[0] = obj;
        return r;
    }
    RowResult run(uint32_t row, uint32_t obj) { return call_row(row, StackCall{}, regs(obj)); }
    uint8_t angle_of(int16_t dx, int16_t dy) { return uint8_t(Obj_Atan2(&ctx, dx, dy)); }
    // What the generator gives for n from `seed` (the seed moves on in RAM).
    int16_t rand_from(uint32_t seed, uint16_t n) {
        hm.put32(SB_RNG2_SEED, seed);
        return Obj_RandRange(&ctx, n);
    }
    // A seed whose first draw for n is `want`, with the bit just above n's
    // mask set in the drawn word, so that a wider mask would draw otherwise.
    uint32_t seed_drawing(uint16_t n, int16_t want) {
        int k = 15;
        while (k > 0 && !(n >> k & 1)) k--;
        for (uint32_t i = 0; i < 4096; i++) {
            const uint32_t s = 0x10203040 + i * 0x00010003;
            if (k < 15 && !(s >> (17 + k) & 1)) continue;
            if (rand_from(s, n) == want) return s;
        }
        ADD_FAILURE() << "no seed draws " << want;
        return 0;
    }
    // The registers Obj_DrawSprite leaves after a one-tile draw of obj.
    native_regs_t drawn_tile(native_regs_t want, uint32_t obj) const {
        const GameObj o = obj_of(obj);
        const uint16_t flip = uint16_t(o.get<uint16_t>(28) & 0xFF00);
        uint16_t attr = uint16_t(0x0015 ^ flip);
        if (o.colour() != 0) attr = uint16_t((attr & 0xFF00) | o.colour());
        want.d[0] = uint32_t(uint16_t(o.pixel_x()) & 0xFFF) << 16 | attr;
        want.d[1] = (want.d[1] & 0xFFFF0000u) | flip;
        want.a[1] = hm.ram32(RAM_SPRITE_PTR);
        return want;
    }
    GameObj obj_of(uint32_t a) const { return obj(a); }
};

}  // namespace armed_boss_test
