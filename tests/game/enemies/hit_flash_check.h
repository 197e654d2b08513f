#pragma once
// The hit flash of an object that lives through its frame, seen from three
// colour states: hit and not yet flashing, hit and flashing, and no longer
// hit. The object's base colour must differ from both flash colours.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace tq_test {

// Calls the row on the object once (a test's call_obj_row).
using ObjRowCall = std::function<RowResult(uint32_t row, uint32_t obj)>;

inline void expect_hit_flash(const HandMachine& hm, const ObjRowCall& call, uint32_t row, uint32_t group, uint32_t slot,
                             const GameObj& o) {
    const struct {
        uint8_t hit_by, colour, colour_after, hit_by_after;
    } steps[] = {{1, 0x33, 0x40, 1}, {2, 0x40, 0x42, 0}, {0, 0x42, o.base_colour(), 0}};
    ASSERT_NE(o.base_colour(), 0x40);
    ASSERT_NE(o.base_colour(), 0x42);
    for (const auto& k : steps) {
        SCOPED_TRACE("flash from " + hex(k.colour));
        const uint32_t at = put_obj(hm, group, slot, GameObj(o).hit_by(k.hit_by).colour(k.colour));
        ASSERT_TRUE(call(row, at).done());
        const GameObj after = GameObj::at(hm, at);
        EXPECT_EQ(after.handler(), row);
        EXPECT_EQ(after.colour(), k.colour_after);
        EXPECT_EQ(after.hit_by(), k.hit_by_after);
    }
}

}  // namespace tq_test
