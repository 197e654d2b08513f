#pragma once
// The boss with the two arms: its core in group 2, the arms' records and
// the arms' scripts in ROM where the game keeps them, and the words of the
// boss block it gives meanings of its own.
#include <cstdint>

#include "tests/game/bosses/boss_fixture.h"  // the machine words every boss test shares
#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/fn_19853C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace tq_arms_boss {

using namespace tq_test;

inline constexpr uint32_t CORE = obj_addr(2, 0);
inline constexpr uint8_t GUN_FIRE = 0x02, HOME_LATCH = 0x04, B_AWAY = 0x08, A_AWAY = 0x10, BIT_10_GATE = 0x20;

// The arms' script entries: 60 of 10 bytes.
inline constexpr uint32_t arm_entry(uint32_t i) { return ARMS_ARM_SCRIPTS_FIRST + 10 * i; }


inline constexpr uint16_t bit(uint32_t n) { return uint16_t(0x8000 >> n); }

// A test of the boss's objects: a free pool, the core at (150, 90) in
// group 2, both players, and the block as the reset leaves it.
class ArmsBossTest : public ScriptBossTest {
protected:
    ArmsBossTest() { put_sound_commands(hm, {SOUND_LANDING, SOUND_EXPLOSION, SOUND_RELEASE,
                                             SOUND_RELEASE + SOUND_ALT_SHIFT}); }

    void scene() {
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_player(hm, 0, PlayerRec{}.score(1000).pixel_x(100).pixel_y(100));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 2, 0, GameObj{}.handler(0x1982DE).hp(fixed(300)).world_x(fixed(150)).world_y(fixed(90)));
        ScriptBossBlock::after_reset().place(hm);
        hm.put16(ARMS_BYTE, 0);  // the arms' bits, which the boss's start clears
    }
    RowResult call(uint32_t row, uint32_t obj, native_regs_t regs = entry_regs()) {
        regs.a[0] = obj;
        return call_row(row, StackCall{}, regs);
    }
    native_regs_t after(uint32_t obj) const {
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        return returned_regs(StackCall{}, regs);
    }
    uint16_t attack_bits() const { return hm.ram16(SB_ATTACK_BITS); }
};

}  // namespace tq_arms_boss
