#pragma once
// Set-up of the homing weapon tests: their animation lists and frames, the
// debris records behind the shared pointers (each names its own sound), the
// missile's frame table and the quadrant flips, all asymmetric so that a
// wrong index shows.
#include <cstdint>

#include "game/core/sounds.h"

#include "tests/game/bosses/boss_fixture.h"

namespace tq_test {

inline constexpr uint32_t MINE_START = 0x11B3D2, MINE = 0x11B472, MINE_ANIM = 0x11B5D8;
inline constexpr uint32_t MISSILE_START = 0x11B5E6, MISSILE_TARGET = 0x11B656, MISSILE = 0x11B668;
inline constexpr uint32_t MISSILE_FRAMES = 0x11B76C, QUADRANT_FLIPS = 0x0CC10E, CAUGHT_FRAME = 0x05D84C;
inline constexpr uint32_t POD_START = 0x11B78C, POD_WAKE = 0x11B7DC, POD_TARGET = 0x11BA46, POD_GLIDE = 0x11BA5C;
inline constexpr uint32_t POD_OPENING = 0x11BAD6, POD_TURRET = 0x11BB3C, OPENING_ANIM = 0x11BC28, TURRET_ANIM = 0x11BC48;
inline constexpr uint32_t DEBRIS_STATE = 0x0CD412, VORTEX_CAPTURE = 0x0CBB2C, POD_SHOT = 0x0CD124;
inline constexpr uint32_t DEBRIS_PTRS = 0x0CD444;  // three pointers: the mine's, one unused here, the missile's and pod's
inline constexpr uint32_t DEBRIS_RECS = 0x1D4000;  // record k at + 0x40 k: {sound 40 + k, list}
inline constexpr uint32_t WEAPON_FRAMES = 0x1E2000;
constexpr uint32_t weapon_frame(uint32_t i) { return WEAPON_FRAMES + 8 * i; }
constexpr uint32_t debris_rec(uint32_t k) { return DEBRIS_RECS + 0x40 * k; }
constexpr uint8_t quadrant_flip(uint32_t q) { return uint8_t(0x10 + 0x21 * q); }

class HomingTest : public BossTest {
protected:
    HomingTest() {
        for (uint32_t i = 0; i < 24; i++) put_tile_frame(hm, weapon_frame(i), uint16_t(0x0B00 + i), 0x0005);
        put_grid_frame(hm, CAUGHT_FRAME, 2, 3, 0x0C00);
        put_anim_list(hm, MINE_ANIM, {{3, weapon_frame(0)}, {3, weapon_frame(1)}, {-1, 0}});
        rom_longs(hm, MISSILE_FRAMES, 8, [](uint32_t i) { return weapon_frame(8 + i); });
        rom_bytes(hm, QUADRANT_FLIPS, 4, quadrant_flip);
        for (uint32_t k = 0; k < 3; k++) {
            hm.poke_rom32(DEBRIS_PTRS + 4 * k, debris_rec(k));
            hm.poke_rom16(debris_rec(k), uint16_t(40 + k));
        }
        put_sound_commands(hm, {SOUND_HIT, SOUND_HIT + SOUND_ALT_SHIFT, 40, 123, SOUND_BEAM,
                                SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_DESTROYED,
                                SOUND_DESTROYED + SOUND_ALT_SHIFT});
        hm.put16(RAM_RANK_WORD, 128);
    }
};

}  // namespace tq_test
