#pragma once
// The object lifecycle driver: runs one object frame by frame through the
// rows of whatever state its +0 holds, one snapshot per frame, until it
// reaches a state that has no row, a call declines, the object is freed or
// the frame cap is reached. Tests then check the states it went through and
// what each frame left.
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace tq_test {

struct LifecycleFrame {
    uint32_t state;    // the state whose row ran
    RowResult result;  // what the call left
    GameObj after;     // the record after the call
};

enum class LifecycleEnd { no_row, declined, freed, frame_cap };

struct Lifecycle {
    std::vector<LifecycleFrame> frames;
    LifecycleEnd end = LifecycleEnd::frame_cap;
    uint32_t last_state = 0;  // +0 when the run stopped

    // The states in the order they ran, one entry per frame.
    std::vector<uint32_t> states() const;
};

// Calls the row at addr with these registers (a test's call_row with its stack).
using RowCaller = std::function<RowResult(uint32_t addr, const native_regs_t& regs)>;

// Runs the object at obj for at most max_frames frames, entering each row with
// `regs` and A0 = obj.
Lifecycle run_obj_lifecycle(const HandMachine& hm, const RowCaller& call, uint32_t obj, uint32_t max_frames,
                            native_regs_t regs = entry_regs());

}  // namespace tq_test
