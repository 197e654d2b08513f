#pragma once
// Task segments run frame by frame as the game runs them. The program's own
// native kernel schedules the tasks on the test machine; program ROM holds
// what the kernel needs of the game program: the interrupt and TRAP
// vectors, the return-from-exception instructions its continuations end
// in, a TRAP #3 at the end-of-task entry (a row that hands the CPU a new PC
// leaves the first instruction there to the interpreter), the slots' stack
// tops and an idle loop that stops the CPU until the next interrupt. At every wait PC of the segments a test names, ROM holds
// the game's two-byte wait: the sleep (TRAP #4, its count pushed by the
// segment) followed by the pop of that count, or the yield (TRAP #5). The
// resume rows 2 bytes later are then reached through the kernel, exactly
// as in the game: no row is called by hand.
//
// Tasks the scenario does not follow (started by a segment but outside the
// test) are given stand-in bodies that yield every frame, and their rows are
// filtered out so that the stand-in runs instead.
//
// After each frame every task is parked in the kernel, and the frame's
// record holds each slot's resume PC, so that a test measures how long a
// task stays at each point.
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace tq_test {

struct ScenarioFrame {
    uint32_t active = 0;       // the kernel's active-slot mask after the frame
    uint32_t resume[16] = {};  // each active slot's resume PC (0 for an inactive slot)
};

class SegmentScenario : public GameTest {
protected:
    // The kernel's ROM, every context slot set, no task yet.
    SegmentScenario();

    // The game's wait instructions at the wait PCs of a segment.
    void sleep_at(uint32_t pc);
    void yield_at(uint32_t pc);
    void sleeps_at(std::initializer_list<uint32_t> pcs);
    void yields_at(std::initializer_list<uint32_t> pcs);
    // A task body the scenario does not follow: it yields every frame.
    void stand_in_task(uint32_t start);
    // Slot n holds a task that starts at pc in the next frame, its frame
    // built as the kernel's create service builds it.
    void start_task(uint32_t slot, uint32_t pc);

    // Runs frames; `before` runs ahead of each one with the frame's number
    // (counted from 0 over the scenario's life).
    std::vector<ScenarioFrame> run(uint32_t frames, const std::function<void(uint32_t)>& before = {});
    // Runs frames until `slot` is parked at `pc` after one (that frame
    // included), at most max_frames; the frames are appended to `into`.
    // False when the cap came first.
    bool run_until(uint32_t slot, uint32_t pc, uint32_t max_frames, std::vector<ScenarioFrame>* into,
                   const std::function<void(uint32_t)>& before = {});

    // Rows that ran and rows that declined over the scenario's frames.
    uint64_t row_calls() const { return calls_; }
    uint64_t row_declines() const { return declines_; }
    uint32_t frames_run() const { return frame_; }

private:
    std::vector<uint32_t> stand_ins_;
    bool started_ = false;
    uint32_t frame_ = 0;
    uint64_t calls_ = 0, declines_ = 0;
};

// The number of frames after which `slot` was parked at `pc`, over a run.
uint32_t frames_at(const std::vector<ScenarioFrame>& frames, uint32_t slot, uint32_t pc);
// The first frame (index into the run) at which `slot` was parked at `pc`, or -1.
int32_t first_frame_at(const std::vector<ScenarioFrame>& frames, uint32_t slot, uint32_t pc, uint32_t from = 0);

}  // namespace tq_test
