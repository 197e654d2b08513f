// The busy frame on the kernel fixture (tests/fixtures/kernel/busy.s): a few
// hundred effect objects spawned, stepped, moved, drawn and freed each frame,
// with palette uploads queued and text printed, through the pool, effect,
// palette and text routines at their table addresses. The fixture's 68k
// bodies of those routines and the native rows must do the same work: the
// native run and the interpreted run agree on work RAM and video memory after
// every frame.
#include <cstring>

#include "kernel_fixture.h"
#include "native/vq_native_state.h"

namespace {

using namespace kernel_test;

constexpr AddrRange SCRATCH = {0x407F00, 0x407FFF};  // the 68k bodies' temporaries
constexpr uint32_t SPAWNED = 0x408004, FULL = 0x408008, PASS = 0x40800C, LIVE = 0x408010;
constexpr int FRAMES = 40;
constexpr int32_t WORK_CYCLES = 250000;

struct Frame {
    std::vector<uint8_t> wram, video;
};

class KernelBusy : public KernelTest {
protected:
    // Boots the program and runs the frames; returns the memory after each,
    // taken once the task has done the frame's work: it wakes at the vertical
    // blank and works into the next frame, so each frame is followed by enough
    // cycles for the work, in which no interrupt comes.
    std::vector<Frame> run(const std::vector<uint8_t>& image, bool native) {
        boot(image, native);
        std::memset(&hm.m->video, 0, sizeof hm.m->video);  // a reset keeps it; the other run drew there
        std::vector<Frame> out;
        const auto* video = reinterpret_cast<const uint8_t*>(&hm.m->video);
        for (int f = 0; f < FRAMES; f++) {
            vq_run_frame(hm.m.get());
            run_cycles(hm.m.get(), WORK_CYCLES);
            out.push_back({std::vector<uint8_t>(hm.m->wram, hm.m->wram + 0x20000),
                           std::vector<uint8_t>(video, video + sizeof hm.m->video)});
        }
        return out;
    }

    static uint32_t long_at(const Frame& f, uint32_t a) {
        const uint8_t* p = &f.wram[a - 0x400000];
        return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }

    // The first few differences between two frames' memory, as text.
    static std::string differences(const Frame& a, const Frame& b) {
        std::string out;
        int shown = 0;
        auto note = [&](uint32_t addr, int x, int y) {
            if (shown++ < 12) out += hex(addr) + " native " + std::to_string(x) + " interpreted " + std::to_string(y) + "\n";
        };
        for (uint32_t i = 0; i < a.wram.size(); i++) {
            const uint32_t addr = 0x400000 + i;
            if (addr >= SCRATCH.lo && addr <= SCRATCH.hi) continue;
            if (a.wram[i] != b.wram[i]) note(addr, a.wram[i], b.wram[i]);
        }
        for (uint32_t i = 0; i < a.video.size(); i++)
            if (a.video[i] != b.video[i]) note(0x800000 + i, a.video[i], b.video[i]);  // offset in the video image
        return out;
    }
};

TEST_F(KernelBusy, NativeRowsAndTheirBodiesLeaveTheSameMemoryEveryFrame) {
    const std::vector<uint8_t> image = kernel_program("busy.s");
    ASSERT_FALSE(image.empty());

    native_stats_t s0;
    vq_native_stats(&s0);
    const std::vector<Frame> native = run(image, true);
    native_stats_t s1;
    vq_native_stats(&s1);
    const std::vector<Frame> interp = run(image, false);

    for (int f = 0; f < FRAMES; f++) {
        const std::string diff = differences(native[f], interp[f]);
        ASSERT_TRUE(diff.empty()) << "frame " << f + 1 << ":\n" << diff;
        ASSERT_EQ(long_at(interp[f], PASS), uint32_t(f + 1)) << "the work of frame " << f + 1 << " is not done";
    }

    // The work happened: one pass a frame, the pool full enough for spawns to
    // fail, a few hundred records run in the last pass.
    const Frame& last = interp.back();
    EXPECT_EQ(long_at(last, PASS), uint32_t(FRAMES));
    EXPECT_GT(long_at(last, LIVE), 300u);
    EXPECT_GT(long_at(last, FULL), 0u);
    EXPECT_GT(long_at(last, SPAWNED), 400u);
    // Each record run is a native call (and so is each spawn), and only the vblank entry and the
    // preemption declined (the test context has no sprite RAM for the frame
    // tick), once each a frame.
    uint64_t runs = 0;
    for (const Frame& f : native) runs += long_at(f, LIVE);
    EXPECT_GT(s1.calls - s0.calls, runs + long_at(last, SPAWNED));
    EXPECT_EQ(s1.bailouts - s0.bailouts, 2u * FRAMES);
}

}  // namespace
