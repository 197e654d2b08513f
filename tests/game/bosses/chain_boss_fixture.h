#pragma once
// Set-up shared by the tests of the chain boss: its script object and body
// under a head, the body's direction table and the muzzle table in ROM with
// entries that name their index, the sound commands the boss plays, and a
// row call that checks the registers no routine of the boss may change.
#include <cstdint>
#include <optional>
#include <string>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/fn_12A290.h"
#include "game/bosses/hand_coded_1/fn_12A606.h"
#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/boss_blocks.h"
#include "game/core/input.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"

namespace tq_test {

// Script object fields.
inline constexpr uint32_t CB_TX = 80, CB_TY = 82, CB_TS = 84, CB_SPEED88 = 86;

// The body's direction table: boxes {left, top, right, bottom} of sector s
// are {-10 - s, -20 - s, 11 + s, 22 + s}; frame record s is {0x1B1000 + 16 s,
// flip s AND 3, x 30 + s, y -40 - s}.
inline constexpr uint32_t CB_DIR_TABLE = 0x1B0000, CB_DIR_BOXES = 0x1B0100;
constexpr int8_t cb_box_left(uint32_t s) { return int8_t(-10 - int(s)); }
constexpr int8_t cb_box_top(uint32_t s) { return int8_t(-20 - int(s)); }
constexpr int8_t cb_box_right(uint32_t s) { return int8_t(11 + s); }
constexpr int8_t cb_box_bottom(uint32_t s) { return int8_t(22 + s); }
constexpr uint32_t cb_frame(uint32_t s) { return 0x1B1000 + 16 * s; }
constexpr uint8_t cb_flip(uint32_t s) { return uint8_t(s & 3); }
constexpr int8_t cb_draw_x(uint32_t s) { return int8_t(30 + s); }
constexpr int8_t cb_draw_y(uint32_t s) { return int8_t(-40 - int(s)); }

// Muzzle record i: {0xA100 + 2 + i, 0xB200 + 0x40 + i}; only the low bytes count.
constexpr uint8_t cb_muzzle_x(uint32_t i) { return uint8_t(2 + i); }
constexpr uint8_t cb_muzzle_y(uint32_t i) { return uint8_t(0x40 + i); }
constexpr uint32_t cb_muzzle(uint32_t i, uint16_t dir) {
    return uint32_t(cb_muzzle_x(i)) << 24 | uint32_t(cb_muzzle_y(i)) << 16 | dir;
}

class ChainBossTest : public BossTest {
protected:
    static constexpr uint32_t SCRIPT = obj_addr(3, 1), BODY = obj_addr(3, 2);

    ChainBossTest() {
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_RELEASE,
                                SOUND_RELEASE + SOUND_ALT_SHIFT, SOUND_EXPLOSION,
                                SOUND_EXPLOSION + SOUND_ALT_SHIFT, SOUND_ZONE_CLEAR,
                                SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT});
        hm.poke_rom32(CB_DIR_TABLE, CB_DIR_BOXES);
        for (uint32_t s = 0; s < 16; s++) {
            hm.poke_rom_bytes(CB_DIR_BOXES + 4 * s, {uint8_t(cb_box_left(s)), uint8_t(cb_box_top(s)),
                                                    uint8_t(cb_box_right(s)), uint8_t(cb_box_bottom(s))});
            const uint32_t f = CB_DIR_TABLE + 4 + 8 * s;
            hm.poke_rom32(f, cb_frame(s));
            hm.poke_rom_bytes(f + 4, {cb_flip(s), uint8_t(cb_draw_x(s)), uint8_t(cb_draw_y(s)), 0xEE});
        }
        for (uint32_t i = 0; i < 32; i++) {
            hm.poke_rom16(CHAIN_ROM_MUZZLES + 4 * i, uint16_t(0xA100 | cb_muzzle_x(i)));
            hm.poke_rom16(CHAIN_ROM_MUZZLES + 4 * i + 2, uint16_t(0xB200 | cb_muzzle_y(i)));
        }
        block().main_obj(SCRIPT).write(hm);
    }

    // The registers a register-form row returns with when it changes none
    // but those given: A0 = obj on entry.
    static native_regs_t entry(uint32_t obj) {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        return in;
    }
    // One frame of a row on obj from a plain JSR; a completed call is checked
    // to return to its caller with every register as it came but D0, D1, A0
    // and A1, which hold what the game's routine leaves there and no rule of
    // the boss names.
    RowResult run(uint32_t row, uint32_t obj) {
        const native_regs_t in = entry(obj);
        const RowResult r = call_row(row, StackCall{}, in);
        if (r.done()) {
            native_regs_t want = returned_regs(StackCall{}, in);
            want.d[0] = r.regs.d[0];
            want.d[1] = r.regs.d[1];
            want.a[0] = r.regs.a[0];
            want.a[1] = r.regs.a[1];
            EXPECT_TRUE(same_regs(r.regs, want)) << hex(row);
        }
        return r;
    }
    RowResult step(uint32_t row, uint32_t obj) { return run(row, obj); }
    std::string text(uint32_t cell, uint32_t n) const {
        std::string s;
        for (uint32_t i = 0; i < n; i++) s += char(hm.ram8(cell + 2 * i + 1));
        return s;
    }
};

}  // namespace tq_test
