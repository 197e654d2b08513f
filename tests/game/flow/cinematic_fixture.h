#pragma once
// Shared set-up of the cinematic sprite tests: one object run frame by frame
// through its rows, and the sprites one frame drew.
#include <utility>

#include "tests/game/objects/effect_fixture.h"
#include "tests/support/obj_lifecycle.h"

namespace tq_test {

class CinematicSpriteTest : public EffectTest {
protected:
    explicit CinematicSpriteTest(uint32_t obj) : obj_(obj) {}

    Lifecycle run_life(uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, obj_,
            frames);
    }
    // The x and y words of sprite entry i.
    std::pair<int16_t, int16_t> drawn_at(uint32_t i) const {
        return {int16_t(hm.ram16(SPRITE_FIRST + 16 * i + 4)), int16_t(hm.ram16(SPRITE_FIRST + 16 * i + 6))};
    }
    // One frame of the object with the sprite list emptied first; the sprites it drew.
    size_t frame(uint32_t state) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        EXPECT_TRUE(call_obj_row(state, obj_).done()) << hex(state);
        return tiles_from(SPRITE_FIRST).size();
    }

private:
    uint32_t obj_;
};

}  // namespace tq_test
