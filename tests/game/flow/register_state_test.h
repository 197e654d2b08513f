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
        *want = obj_row_returned_regs(obj);
        return call_obj_row(row, obj);
    }
};

}  // namespace tq_test
