#pragma once
// What the tests of the scripted bosses share: the geometry tables, a sound
// table whose commands name themselves, the boss block as the reset leaves
// it, a free pool, and the records of a state among the live objects.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_init.h"
#include "game/core/rng.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "native/tq_native_groups.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/game/objects/group_rows.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"
#include "tests/support/rng_kit.h"
#include "tests/support/script_boss.h"

namespace tq_test {

inline int32_t fixed(int32_t whole, uint32_t fraction = 0) { return int32_t(uint32_t(whole) << 16 | fraction); }

// A seed of the ranged generator whose next Obj_RandRange(m) (Obj_RandRangeU
// without the sign) gives `want`: the mask of m's top bit over the seed's
// high word, folded once when above m, negated when bit 24 is set. The seed
// also has the bit just above the mask set (unless that is the sign bit), so
// a wider mask draws otherwise.
inline uint32_t ranged_seed(uint16_t m, int32_t want, bool with_sign = true) {
    const DrawOf32 draw = [=](uint32_t seed) {
        int k = 15;
        while (!(m >> k & 1)) k--;
        const bool next_is_sign = with_sign && k == 7;
        if (k < 15 && !next_is_sign && !(seed >> (17 + k) & 1)) return 0xFFFFFFFFu;  // never a wanted draw
        uint16_t v = uint16_t((0xFFFF >> (15 - k)) & (seed >> 16));
        if (int16_t(v) > int16_t(m)) v = uint16_t(v - m);
        return uint32_t(uint16_t(with_sign && (seed >> 24 & 1) ? -v : v));
    };
    return seed_ranged_for(draw, uint16_t(want));
}

// The channels a call stopped, from the silencing messages it added to the ring.
inline std::vector<uint8_t> stopped(const RowResult& r) {
    std::vector<uint8_t> out;
    for (const auto& m : r.sound_msgs)
        if (m.size() == 3 && m[1] == 0x82) out.push_back(m[2]);
    return out;
}

class ScriptBossTest : public EffectTest {
protected:
    ScriptBossTest() {
        rom_sine(hm);
        rom_atan_byte(hm);
        // The bosses' sounds and their alternatives (+83).
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_EXPLOSION, SOUND_LANDING, SOUND_RUMBLE,
                                SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_EXPLOSION + SOUND_ALT_SHIFT,
                                SOUND_LANDING + SOUND_ALT_SHIFT, SOUND_RUMBLE + SOUND_ALT_SHIFT});
        // The masks of the ranged generator, by the range's highest bit.
        rom_words(hm, 0x179530, 16, [](uint32_t j) { return uint16_t(0xFFFF >> j); });
        ScriptBossBlock::after_reset().place(hm);
    }

    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    ScriptBossBlock block() const { return ScriptBossBlock::at(hm); }

    // The live records of `state` in `count` groups from `first`, by group and slot.
    std::vector<uint32_t> live(uint32_t first, uint32_t count, uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t g = first; g < first + count; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s) && hm.ram32(obj_addr(g, s)) == state) out.push_back(obj_addr(g, s));
        return out;
    }

    // Takes every record of a group (records that run no state).
    void fill_group(uint32_t group) {
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
            obj_set_free(hm, group, s, false);
            hm.put32(obj_addr(group, s), 0);
        }
    }
    bool group_empty(uint32_t group) const {
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, group, s)) return false;
        return true;
    }

    Lifecycle run_life(uint32_t obj, uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, obj,
            frames);
    }
};

}  // namespace tq_test
