#pragma once
// Set-up of the homing weapon tests: their animation lists and frames, the
// debris records behind the shared pointers (each names its own sound), the
// missile's frame table and the quadrant flips, all asymmetric so that a
// wrong index shows.
#include <cstdint>

#include "game/bosses/hand_coded_1/fn_11FB0A.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/obj_init.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0CBC78.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/objects_rom.h"

#include "tests/game/bosses/boss_fixture.h"

namespace tq_test {

inline constexpr uint32_t MINE = 0x11B472, MINE_ANIM = 0x11B5D8;
inline constexpr uint32_t MISSILE_TARGET = 0x11B656, MISSILE = 0x11B668;
inline constexpr uint32_t MISSILE_FRAMES = 0x11B76C;
inline constexpr uint32_t POD_WAKE = 0x11B7DC, POD_TARGET = 0x11BA46, POD_GLIDE = 0x11BA5C;
inline constexpr uint32_t POD_OPENING = 0x11BAD6, POD_TURRET = 0x11BB3C, OPENING_ANIM = 0x11BC28, TURRET_ANIM = 0x11BC48;
inline constexpr uint32_t DEBRIS_RECS = 0x1D4000;  // record k at + 0x40 k: {sound 40 + k, list}
inline constexpr uint32_t WEAPON_FRAMES = 0x1E2000;
constexpr uint32_t weapon_frame(uint32_t i) { return WEAPON_FRAMES + 8 * i; }
constexpr uint32_t debris_rec(uint32_t k) { return DEBRIS_RECS + 0x40 * k; }
constexpr uint8_t quadrant_flip(uint32_t q) { return uint8_t(0x10 + 0x21 * q); }

class HomingTest : public BossTest {
protected:
    HomingTest() {
        for (uint32_t i = 0; i < 24; i++) put_tile_frame(hm, weapon_frame(i), uint16_t(0x0B00 + i), 0x0005);
        put_grid_frame(hm, ROM_FRAME_VORTEX_CAUGHT, 2, 3, 0x0C00);
        put_anim_list(hm, MINE_ANIM, {{3, weapon_frame(0)}, {3, weapon_frame(1)}, {-1, 0}});
        rom_longs(hm, MISSILE_FRAMES, 8, [](uint32_t i) { return weapon_frame(8 + i); });
        rom_bytes(hm, ROM_QUADRANT_FLIP, 4, quadrant_flip);
        for (uint32_t k = 0; k < 3; k++) {
            hm.poke_rom32(ROM_DEATH_EFFECTS + 4 * k, debris_rec(k));
            hm.poke_rom16(debris_rec(k), uint16_t(40 + k));
        }
        put_sound_commands(hm, {SOUND_HIT, SOUND_HIT + SOUND_ALT_SHIFT, 40, 123, SOUND_BEAM,
                                SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_DESTROYED,
                                SOUND_DESTROYED + SOUND_ALT_SHIFT});
        hm.put16(RAM_RANK_WORD, 128);
    }
};

}  // namespace tq_test
