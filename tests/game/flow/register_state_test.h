#pragma once
// Background states in register form: the row entered with A0 = the record
// by a caller's JSR, and the registers a state that changes none would leave.
#include "tests/game/objects/effect_fixture.h"

namespace tq_test {

class RegisterStateTest : public EffectTest {
protected:
    // A done call is checked to have returned to its caller; `want` gets the
    // entry registers as returned, for the test to set what the state changes.
    RowResult run_state(uint32_t row, uint32_t obj, native_regs_t* want) {
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        const StackCall stack;
        RowResult r = call_row(row, stack, regs);
        if (r.done()) { EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row); }
        *want = returned_regs(stack, regs);
        return r;
    }
};

}  // namespace tq_test
