#include "sound_harness.h"

namespace {

using namespace sound_test;

constexpr uint64_t kPeriod32 = 24576738;  // 32 voices
constexpr uint64_t kPeriod25 = 19200113;  // 25 voices
constexpr uint64_t kFrame = QJ_UNITS_PER_OUT_FRAME;

TEST(SoundAudio, FirstSampleFrameGivesTwoOutputFrames) {
    init_main_cpu();
    Module m(assemble_program("bra ."));
    // 512 cycles are 24,576,000 units: just short of the first sample frame.
    qj_run(m.b, 512);
    EXPECT_EQ(qj_audio_pending(m.b), 0u);
    EXPECT_EQ(m.b->next_sample_time, kPeriod32);
    qj_run(m.b, 1);
    EXPECT_EQ(m.b->prev_sample_time, kPeriod32);
    EXPECT_EQ(m.b->next_sample_time, 2 * kPeriod32);
    EXPECT_EQ(qj_audio_pending(m.b), 2u);
    EXPECT_EQ(m.b->out.next_out_time, 2 * kFrame);
    int16_t frames[4] = {1, 1, 1, 1};
    EXPECT_EQ(qj_render(m.b, frames, 4), 2);
    EXPECT_EQ(frames[0], 0);  // at time 0: the silent history
    EXPECT_EQ(frames[1], 0);
}

TEST(SoundAudio, FewerVoicesShortenTheSamplePeriodFromTheWriteOn) {
    init_main_cpu();
    Module m(assemble_program("bra ."));
    qj_run(m.b, 1000);
    const uint64_t prev = m.b->prev_sample_time;
    // A bus write at cycle 1000, as from a CPU standing there between slices.
    m.b->cpu_cycles = m.b->time_base;
    qj_musashi_bus.write16(m.b, 0x20001A, 24);
    EXPECT_EQ(m.b->es5505.active, 24);
    EXPECT_EQ(m.b->prev_sample_time, prev);
    EXPECT_EQ(m.b->next_sample_time, 1000 * 48000 + kPeriod25);
    qj_run(m.b, 1000);
    EXPECT_EQ(m.b->next_sample_time - m.b->prev_sample_time, kPeriod25);
    EXPECT_EQ(m.b->prev_sample_time % kPeriod25, (1000 * 48000) % kPeriod25);
    EXPECT_EQ(qj_audio_pending(m.b), (m.b->prev_sample_time / kFrame) + 1);
    EXPECT_EQ(m.b->out.next_out_time % kFrame, 0u);
}

TEST(SoundAudio, FullOutputRingKeepsTheNewestFrames) {
    init_main_cpu();
    Module m(assemble_program("bra ."));
    for (int i = 0; i < 40; ++i) qj_run(m.b, 1000000);  // 2.6 s: 126,000 frames
    EXPECT_EQ(qj_audio_pending(m.b), QJ_OUT_FRAMES);
    std::vector<int16_t> dst(2 * QJ_OUT_FRAMES + 8, 7);
    EXPECT_EQ(qj_render(m.b, dst.data(), -1), 0);
    EXPECT_EQ(qj_render(m.b, dst.data(), 0), 0);
    EXPECT_EQ(dst[0], 7);
    EXPECT_EQ(qj_render(m.b, dst.data(), 100), 100);
    EXPECT_EQ(qj_audio_pending(m.b), QJ_OUT_FRAMES - 100);
    EXPECT_EQ(qj_render(m.b, dst.data(), int32_t(QJ_OUT_FRAMES) + 4), int32_t(QJ_OUT_FRAMES) - 100);
    EXPECT_EQ(dst[2 * (QJ_OUT_FRAMES - 100)], 7);  // nothing written past what was there
    EXPECT_EQ(qj_audio_pending(m.b), 0u);
}

// The tone program played with and without the worker thread, rendered in
// uneven pieces along the way as the host does.
std::vector<int16_t> play_tone(Mode mode) {
    Module m(tone_program(), mode);
    EXPECT_EQ(m.b->dsp.threaded, mode == Mode::Threaded ? 1 : 0);
    qj_set_reset(m.b, 0);
    std::vector<int16_t> all;
    for (int frame = 0; frame < 40; ++frame) {
        for (int slice = 0; slice < 20; ++slice) qj_run(m.b, 12843);
        std::vector<int16_t> part(2 * 900);
        const int32_t n = qj_render(m.b, part.data(), 900);
        all.insert(all.end(), part.begin(), part.begin() + 2 * n);
    }
    const auto rest = m.render_all();
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(m.b->es5510.halt, 0);  // the program set the DSP's run line
    return all;
}

TEST(SoundAudio, ThreadedAndInlinePipelinesGiveIdenticalOutput) {
    init_main_cpu();
    const auto inline_out = play_tone(Mode::Inline);
    const auto threaded_out = play_tone(Mode::Threaded);
    ASSERT_EQ(inline_out.size(), threaded_out.size());
    EXPECT_TRUE(inline_out == threaded_out);
    // 40 x 256,860 cycles of sound: 32,366 frames, far from silent.
    EXPECT_EQ(inline_out.size() / 2, 40ull * 20 * 12843 * 48000 / kPeriod32 * kPeriod32 / kFrame + 1);
    int loud = 0;
    for (int16_t s : inline_out) loud += (s > 256 || s < -256);
    EXPECT_GT(loud, int(inline_out.size() / 4));
}

// A read of a latched host register drains the worker first, so it sees the
// write queued just before it.
TEST(SoundAudio, DspHostReadSeesTheWriteBeforeIt) {
    init_main_cpu();
    Module m(assemble_program(R"(
        moveq   #0,%d1
1:      move.b  %d1,0x260005            | coefficient latch, low byte
        move.b  0x260005,%d0
        lea     0x9000,%a0
        move.b  %d0,0(%a0,%d1.w)
        addq.w  #1,%d1
        cmp.w   #200,%d1
        bne     1b
        bra     .
)"),
             Mode::Threaded);
    ASSERT_EQ(m.b->dsp.threaded, 1);
    qj_set_reset(m.b, 0);
    qj_run(m.b, 200000);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(m.b->ram[0x9000 + i], i) << i;
}

// The output port's run line reaches the DSP at the sample frame of the write: the
// frames due before it are made first. Instruction 0 adds 1 to register 1, so that
// register counts the passes run, one per frame between the two writes.
TEST(SoundAudio, OutputPortStartsAndHaltsTheDspAtTheFrameOfTheWrite) {
    init_main_cpu();
    Module m(assemble_program(R"(
        .equ    DSP, 0x260001           | host register r at DSP + 2r
        move.b  #0x00,DSP+2*3           | D 0, C 0, B 252 (0xFFFFFF), A 1
        move.b  #0x00,DSP+2*4
        move.b  #0xFC,DSP+2*5
        move.b  #0x01,DSP+2*6
        move.b  #0x30,DSP+2*7           | op 3: A = A - B, modulo 2^24
        move.b  #0x00,DSP+2*8
        move.b  #0,DSP+2*192            | store as instruction 0
        move.w  #2999,%d0               | about 30,000 cycles halted
1:      dbra    %d0,1b
        move.b  #0x40,0x28001D          | set output bit 6: run
        move.w  #999,%d0                | about 10,000 cycles running
2:      dbra    %d0,2b
        move.b  #0x40,0x28001F          | clear it: halt
        bra     .
)"),
             Mode::Threaded);
    EXPECT_EQ(m.b->es5510.halt, 1);  // halted at power-on
    qj_set_reset(m.b, 0);
    // Up to the middle of the running stretch, then on past the halt: the ends of the
    // runs bring the audio up to their time as well.
    qj_run(m.b, 35000);
    qj_audio_pending(m.b);
    EXPECT_EQ(m.b->es5510.halt, 0);
    qj_run(m.b, 25000);
    qj_audio_pending(m.b);
    EXPECT_EQ(m.b->es5510.halt, 1);
    EXPECT_NEAR(double(m.b->es5510.gpr[1]), 10000.0 * 48000 / kPeriod32, 2.0);
}

}  // namespace
