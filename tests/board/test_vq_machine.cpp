// The whole machine built from the self-test ROM set: creation, the sound
// module in lock-step with the main CPU, resets and the end of the machine.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "board/vexmor_qj.h"
#include "board/vq.h"
#include "cpu/m68k.h"
#include "tests/support/selftest_program.h"

namespace {

using namespace tq_selftest;

// The sound module has run exactly the main CPU's cycles scaled by the ratio
// of the two clocks, the remainder waiting in the board.
void expect_sound_in_step(const vq_machine_t* m) {
    const int64_t scaled = m->total_cycles * VQ_SOUND_HZ;
    EXPECT_EQ(m->sound->time_base, uint64_t(scaled / VQ_MAIN_HZ));
    EXPECT_EQ(m->sound_clock_rem, scaled % VQ_MAIN_HZ);
}

class VqMachine : public testing::Test {
protected:
    std::unique_ptr<vq_machine_t> m = std::make_unique<vq_machine_t>();
    char err[256] = "";

    void SetUp() override { ASSERT_EQ(vq_init(m.get(), TQ_SELFTEST_ZIP, err, sizeof err), 0) << err; }
    void TearDown() override { vq_free(m.get()); }

    void run_frames(int n) {
        for (int i = 0; i < n; i++) vq_run_frame(m.get());
    }
};

TEST_F(VqMachine, StartsWithTheSoundCpuHeldAndTheInputsReleased) {
    ASSERT_NE(m->sound, nullptr);
    EXPECT_EQ(m->sound_ctx, m->sound);
    EXPECT_EQ(m->sound->reset_held, 1);
    EXPECT_EQ(m->in0, 0xFFFF);
    EXPECT_EQ(m->in1, 0xFFFF);
    EXPECT_EQ(m->system_in, 0xFE);
    EXPECT_EQ(m->eeprom.words[0], 0xFFFF);
    EXPECT_EQ(m->eeprom.words[63], 0xFFFF);
    EXPECT_EQ(m->total_cycles, 0);
    EXPECT_EQ(m->regions[0].size, 0x200000u);
    // The reset vector came from program ROM through the bus.
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_PC), bus_long(m.get(), 4));
}

TEST_F(VqMachine, SelfTestProgramBootsAndTheSoundCpuAnswersThroughSharedRam) {
    run_frames(30);
    EXPECT_EQ(bus_long(m.get(), R_BOOT_MARK), BOOT_MARK);
    EXPECT_EQ(bus_long(m.get(), R_BOOT_COUNT), 1u);
    EXPECT_EQ(bus_long(m.get(), R_EXCEPTION), 0u);
    EXPECT_EQ(m->sound->reset_held, 0);
    EXPECT_EQ(vq_bus_rd8(m.get(), R_SOUND_READY), SOUND_READY);
    EXPECT_EQ(vq_bus_rd8(m.get(), 0xC00000), SOUND_READY);  // the shared byte itself

    // About 814 stereo frames of 48 kHz sound per video frame.
    const int32_t pending = vq_audio_pending(m.get());
    EXPECT_GT(pending, 30 * 800);
    EXPECT_LT(pending, 30 * 830);
    std::vector<int16_t> pcm(2 * 100);
    EXPECT_EQ(vq_audio_render(m.get(), pcm.data(), 100), 100);
    EXPECT_EQ(vq_audio_pending(m.get()), pending - 100);

    // Set-up ran with interrupts masked; from then on every vblank is taken.
    const uint32_t vblanks = bus_long(m.get(), R_IRQ2);
    run_frames(10);
    EXPECT_EQ(bus_long(m.get(), R_IRQ2), vblanks + 10);
}

TEST_F(VqMachine, SoundClockKeepsStepOverUnevenSlices) {
    run_frames(3);
    expect_sound_in_step(m.get());
    // Budgets that leave odd remainders and partial slices.
    for (int32_t n : {1, 7, 333, 999, 1001, 1234, 4097, 65521}) {
        run_cycles(m.get(), n);
        expect_sound_in_step(m.get());
    }
    run_frames(5);
    expect_sound_in_step(m.get());
}

TEST_F(VqMachine, HardResetClearsWorkRamButKeepsVideoAndEeprom) {
    run_frames(10);
    m->video.palette[0] = 0x42;
    m->ctrl[3] = 0x1234;
    m->eeprom.words[7] = 0x0707;
    vq_reset(m.get());
    EXPECT_EQ(bus_long(m.get(), R_BOOT_MARK), 0u);
    EXPECT_EQ(m->frame_count, 0u);
    EXPECT_EQ(m->watchdog_armed, 0u);
    EXPECT_EQ(m->sound->reset_held, 1);
    EXPECT_EQ(m->video.palette[0], 0x42);
    EXPECT_EQ(m->ctrl[3], 0x1234u);
    EXPECT_EQ(m->eeprom.words[7], 0x0707);

    run_frames(10);
    EXPECT_EQ(bus_long(m.get(), R_BOOT_COUNT), 1u);  // counted afresh in cleared RAM
    EXPECT_EQ(bus_long(m.get(), R_BOOT_MARK), BOOT_MARK);
}

TEST_F(VqMachine, SoftResetKeepsWorkRam) {
    run_frames(10);
    vq_soft_reset(m.get());
    EXPECT_EQ(m->sound->reset_held, 1);
    EXPECT_EQ(m->watchdog_armed, 0u);
    run_frames(10);
    EXPECT_EQ(bus_long(m.get(), R_BOOT_COUNT), 2u);
    EXPECT_EQ(m->sound->reset_held, 0);  // the program released it again
}

TEST_F(VqMachine, EepromFileGoesThroughTheMachine) {
    char path[] = "/tmp/tq_vq_eeprom_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(vq_eeprom_save(m.get(), path), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, std::string(128, '\xFF'));

    m->eeprom.words[1] = 0x1234;
    ASSERT_EQ(vq_eeprom_save(m.get(), path), 0);
    m->eeprom.words[1] = 0;
    ASSERT_EQ(vq_eeprom_load(m.get(), path), 0);
    EXPECT_EQ(m->eeprom.words[1], 0x1234);
    std::remove(path);
}

TEST_F(VqMachine, FreedMachineNoLongerReachesTheSoundModule) {
    run_frames(2);
    vq_free(m.get());
    EXPECT_EQ(m->sound, nullptr);
    EXPECT_EQ(m->sound_ctx, nullptr);
    EXPECT_EQ(m->dpram_read, nullptr);
    EXPECT_EQ(m->dpram_write, nullptr);
    EXPECT_EQ(m->sound_reset, nullptr);
    for (const vq_region_t& r : m->regions) {
        EXPECT_EQ(r.data, nullptr);
        EXPECT_EQ(r.size, 0u);
    }
    // The ports of the module that was are now plain unmapped space.
    testing::internal::CaptureStderr();
    vq_bus_wr8(m.get(), 0xC00000, 1);
    vq_bus_wr8(m.get(), 0xC80000, 1);
    EXPECT_EQ(vq_bus_rd8(m.get(), 0xC00000), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vq: read unmapped C00000\n");
    EXPECT_EQ(vq_audio_pending(m.get()), 0);
    vq_free(m.get());  // a second end finds nothing to release
}

TEST(VqInit, FailsWithTheLoadersMessageAndNothingAllocated) {
    auto m = std::make_unique<vq_machine_t>();
    char err[256] = "";
    EXPECT_EQ(vq_init(m.get(), "/nonexistent/quelmor.zip", err, sizeof err), -1);
    EXPECT_EQ(std::string(err).rfind("cannot open zip '/nonexistent/quelmor.zip'", 0), 0u) << err;
    for (const vq_region_t& r : m->regions) EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(m->sound, nullptr);
    EXPECT_EQ(vq_init(m.get(), "/nonexistent/quelmor.zip", nullptr, 0), -1);  // no buffer: no message
}

}  // namespace
