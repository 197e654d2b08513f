#pragma once
// Set-up shared by the tests of the boss 0x121AC0: its main object under the
// head, the two chain roots in the boss block, and a call of a register-form
// row that checks the registers the row leaves.
#include <cstdint>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/core/boss_blocks.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"

namespace tq_test {

class Boss121AC0Test : public BossTest {
protected:
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    static constexpr uint32_t ROOT_A = obj_addr(4, 0), ROOT_B = obj_addr(4, 1);

    Boss121AC0Test() {
        put_sound_commands(hm, {SOUND_SMOKE, SOUND_SMOKE + SOUND_ALT_SHIFT, SOUND_BOSS_ALERT,
                                SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_CHARGE_HUM,
                                SOUND_CHARGE_HUM + SOUND_ALT_SHIFT, SOUND_BEAM, SOUND_BEAM + SOUND_ALT_SHIFT,
                                SOUND_GROW, SOUND_GROW + SOUND_ALT_SHIFT, SOUND_DESTROYED,
                                SOUND_DESTROYED + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 1, GameObj{}.handler(0x121AC0).parent(HEAD));
        put_obj(hm, 4, 0, GameObj{}.handler(0x1E0000).parent(HEAD));
        put_obj(hm, 4, 1, GameObj{}.handler(0x1E0004).parent(HEAD));
        hm.put32(RAM_CHAIN_ROOT_A, ROOT_A);
        hm.put32(RAM_CHAIN_ROOT_B, ROOT_B);
        block().main_obj(MAIN).write(hm);
    }

    // A register-form row with A0 = obj from a plain JSR: a completed call has
    // returned to its caller with every register as it came but those in `want`.
    RowResult run(uint32_t row, uint32_t obj, native_regs_t* out = nullptr) {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        const RowResult r = call_row(row, StackCall{}, in);
        if (r.done()) {
            if (out) *out = r.regs;
            else EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in))) << hex(row);
        }
        return r;
    }
    // The registers a row that changed none leaves.
    static native_regs_t kept(uint32_t obj) {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        return returned_regs(StackCall{}, in);
    }
};

}  // namespace tq_test
