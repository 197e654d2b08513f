#pragma once
// What the tests of object state rows share: one-tile frame records, behaviour
// entries in ROM, a free pool, an empty sprite list, a stage scroll, and one
// call of an object row as the game's per-frame loop makes it.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace tq_test {

inline constexpr uint32_t TEST_FRAMES = 0x180000;  // one-tile frame records, 16 bytes apart
inline constexpr uint32_t SPRITE_START = SPRITE_BANK0 + SPRITE_LIST_START;
inline constexpr uint32_t SCROLL_X = 0x00003000, SCROLL_Y = 0x00005000;

// Frame record i shows tile 0x0100 + i with attribute 0x0A30 + i.
constexpr uint32_t frame_rec(uint32_t i) { return TEST_FRAMES + 16 * i; }

class ObjectRowTest : public GameTest {
protected:
    ObjectRowTest() {
        for (uint32_t i = 0; i < 16; i++) {
            hm.poke_rom32(frame_rec(i), 0x00010001);
            hm.poke_rom16(frame_rec(i) + 4, uint16_t(0x0100 + i));
            hm.poke_rom16(frame_rec(i) + 6, uint16_t(0x0A30 + i));
        }
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);
        hm.put32(RAM_SCROLL_VEL + 4, SCROLL_Y);
    }

    // A behaviour entry {frames, attribute, frame record, fire point}.
    void entry(uint32_t at, int16_t frames, uint16_t attr, uint32_t frame, uint32_t fire) {
        hm.poke_rom16(at, uint16_t(frames));
        hm.poke_rom16(at + 2, attr);
        hm.poke_rom32(at + 4, frame);
        hm.poke_rom32(at + 8, fire);
    }

    // The row called with A0 = obj; a state that is done returns like RTS
    // and, unless it is a register form, leaves every register as it was.
    RowResult call_obj(uint32_t row, uint32_t obj, bool register_form = false) {
        return call_obj_row(row, obj, register_form ? RegsAfter::any : RegsAfter::kept);
    }
};

}  // namespace tq_test
