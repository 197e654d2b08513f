#include "host/headless.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "board/vq.h"
#include "tests/host/host_machine.h"
#include "tests/host/test_tessarine_scratch.h"
#include "tests/support/argv.h"
#include "tests/support/device_node.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_path.h"

namespace fs = std::filesystem;

namespace {

using tq_test::Argv;
using tq_test::command_line;
using tq_test::TempPath;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

std::vector<uint8_t> read_file(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(HeadlessArgs, ReadsFramesOutScaleWavAndPresses)
{
    struct Case {
        std::vector<std::string> words;
        bool found;
        int32_t frames;
        int32_t scale;
        size_t presses;
        const char* wav;
    };
    // Command lines that pass tq_startup_check_args; what it refuses is tested with it.
    const Case cases[] = {
        {{"--headless", "600", "out.ppm"}, true, 600, 1, 0, nullptr},
        {{"--headless", "10", "o.ppm", "3"}, true, 10, 3, 0, nullptr},
        {{"--headless", "10", "o.ppm", "4"}, true, 10, 4, 0, nullptr},
        // A word after OUT that begins with '-' and is no number is not a SCALE.
        {{"--headless", "10", "o.ppm", "-x"}, true, 10, 1, 0, nullptr},
        // Nor is the ROM set's path, which may follow OUT.
        {{"--headless", "10", "o.ppm", "sets/quelmor.zip"}, true, 10, 1, 0, nullptr},
        {{"--headless", "10", "o.ppm", "--wav", "a.wav"}, true, 10, 1, 0, "a.wav"},
        {{"--wav", "a.wav", "--headless", "0", "o.ppm", "--wav", "b.wav"}, true, 0, 1, 0, "b.wav"},
        {{"--headless", "9", "o.ppm", "--press", "1:100-110", "--press", "z:1-2"}, true, 9, 1, 2, nullptr},
        // A press whose FROM is above its TO would press nothing: it is not taken.
        {{"--headless", "9", "o.ppm", "--press", "1:5-3", "--press", "2:4-4"}, true, 9, 1, 1, nullptr},
        // Only "--press" takes a press: after another option the same word is that option's.
        {{"--headless", "9", "o.ppm", "--wav", "1:100-110"}, true, 9, 1, 0, "1:100-110"},
        {{"--headless", "2147483647", "o.ppm"}, true, INT32_MAX, 1, 0, nullptr},
        {{"--headless", "10"}, false, 0, 0, 0, nullptr},
        {{"game.zip", "--headless", "10"}, false, 0, 0, 0, nullptr},
        {{"--headles", "10", "o.ppm"}, false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        Argv a = command_line(c.words);
        HeadlessArgs h;
        const std::string line = ::testing::PrintToString(c.words);
        ASSERT_EQ(tq_headless_parse(a.argc(), a.argv(), &h), c.found) << line;
        if (!c.found) continue;
        EXPECT_EQ(h.frames, c.frames) << line;
        EXPECT_STREQ(h.out, c.words[size_t(std::find(c.words.begin(), c.words.end(), "--headless") - c.words.begin()) + 2].c_str())
            << line;
        EXPECT_EQ(h.scale, c.scale) << line;
        EXPECT_EQ(h.presses.size(), c.presses) << line;
        if (c.wav)
            EXPECT_STREQ(h.wav, c.wav) << line;
        else
            EXPECT_EQ(h.wav, nullptr) << line;
    }
}

TEST(Wav, HeaderFields)
{
    for (uint32_t d : {0u, 1954528u, uint32_t(TQ_WAV_MAX_DATA)}) {
        uint8_t h[TQ_WAV_HEADER_SIZE];
        tq_wav_header(h, d);
        EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
        EXPECT_EQ(le32(h + 4), d + 36);
        EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(le32(h + 16), 16u);
        EXPECT_EQ(le16(h + 20), 1);
        EXPECT_EQ(le16(h + 22), 2);
        EXPECT_EQ(le32(h + 24), 48000u);
        EXPECT_EQ(le32(h + 28), 192000u);
        EXPECT_EQ(le16(h + 32), 4);
        EXPECT_EQ(le16(h + 34), 16);
        EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
        EXPECT_EQ(le32(h + 40), d);
    }
    // The largest data chunk still leaves the RIFF size unwrapped and whole frames.
    EXPECT_LE(TQ_WAV_MAX_DATA + 36, 0xFFFFFFFFull);
    EXPECT_EQ(TQ_WAV_MAX_DATA % 4, 0u);
}

int16_t sample_at(const std::vector<uint8_t>& wav, size_t i)
{
    return int16_t(le16(wav.data() + TQ_WAV_HEADER_SIZE + 2 * i));
}

TEST(SoundCapture, FramesGoToTheFileAsTheyComeAndItTakesThePlaceOfTheOldOneWhenComplete)
{
    tq_entry_test::ScratchDir dir;
    const fs::path path = dir.path() / "capture.wav";
    dir.write("capture.wav", "an older capture");
    SoundCapture c;
    ASSERT_TRUE(tq_wav_begin(c, path.c_str(), 600));
    int calls = 0;
    for (int i = 0; i < 600; ++i) {
        tq_capture_frame(c, [&](int16_t* dst, int32_t n) {
            ++calls;
            // The ring delivers only half; the rest must stay silent.
            for (int32_t k = 0; k < n; ++k) dst[k] = 1000;
            if (i == 0) dst[0] = 1, dst[1] = -2, dst[2] = 0x1234, dst[3] = -32768;
        });
        // Written as it comes: the file holds every frame so far, memory only the last.
        ASSERT_EQ(::lseek(c.out.fd, 0, SEEK_CUR), off_t(TQ_WAV_HEADER_SIZE + c.data_bytes)) << i;
        ASSERT_LE(c.frame.size(), 2u * 815) << i;
    }
    EXPECT_EQ(calls, 600);
    EXPECT_EQ(c.data_bytes, 4u * 488632);
    EXPECT_EQ(read_file(path), std::vector<uint8_t>({'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 'c', 'a', 'p',
                                                     't', 'u', 'r', 'e'}))
        << "the old file stays until the new one is complete";
    ASSERT_TRUE(tq_wav_finish(c));
    EXPECT_EQ(c.out.fd, -1);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"capture.wav"}) << "no temporary left";

    const std::vector<uint8_t> wav = read_file(path);
    ASSERT_EQ(wav.size(), TQ_WAV_HEADER_SIZE + 4u * 488632);
    uint8_t header[TQ_WAV_HEADER_SIZE];
    tq_wav_header(header, 4 * 488632);
    EXPECT_EQ(std::memcmp(wav.data(), header, sizeof header), 0);
    const uint8_t little_endian[] = {0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80};
    EXPECT_EQ(std::memcmp(wav.data() + TQ_WAV_HEADER_SIZE, little_endian, 8), 0);
    EXPECT_EQ(sample_at(wav, 813), 1000);
    EXPECT_EQ(sample_at(wav, 814), 0);
    EXPECT_EQ(sample_at(wav, 1627), 0);
    EXPECT_EQ(sample_at(wav, 1628), 1000) << "the second frame starts after the first's 814";
    EXPECT_EQ(sample_at(wav, 2 * 488632 - 1), 0);
}

TEST(SoundCapture, StopsAtTheLargestSizeAWavHolds)
{
    const TempPath path("capped.wav");
    SoundCapture c;
    c.limit_bytes = 10000;  // three frames' worth
    ASSERT_TRUE(tq_wav_begin(c, path.c_str(), 10));
    int calls = 0;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 10; ++i) tq_capture_frame(c, [&](int16_t*, int32_t) { ++calls; });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(c.full);
    EXPECT_EQ(calls, 3) << "the sound ring is not read past the limit";
    const uint32_t data = 4 * (814 + 815 + 814);
    EXPECT_EQ(c.data_bytes, data);
    EXPECT_LE(c.data_bytes, c.limit_bytes);
    EXPECT_NE(err.find("headless: sound stops at 9772 bytes, the most a WAV file can hold"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once: " << err;
    ASSERT_TRUE(tq_wav_finish(c));
    const std::vector<uint8_t> wav = read_file(path.s);
    ASSERT_EQ(wav.size(), TQ_WAV_HEADER_SIZE + data);
    EXPECT_EQ(le32(wav.data() + 40), data);
    EXPECT_EQ(le32(wav.data() + 4), data + 36);
}

// The sizes in the header are the run's from the start: what the capture loop adds up,
// frame by frame, for any length of run and limit.
TEST(SoundCapture, TheHeaderKnowsTheSizesBeforeTheFirstFrame)
{
    const struct {
        int32_t frames;
        uint64_t limit;
        uint64_t bytes;
    } cases[] = {
        {0, TQ_WAV_MAX_DATA, 0},
        {-3, TQ_WAV_MAX_DATA, 0},
        {1, TQ_WAV_MAX_DATA, 4 * 814},
        {600, TQ_WAV_MAX_DATA, 4 * 488632},
        {10, 9772, 9772},
        {10, 9771, 4 * (814 + 814)},
    };
    for (const auto& c : cases) EXPECT_EQ(tq_wav_data_bytes(c.frames, c.limit), c.bytes) << c.frames << " " << c.limit;
    // A day of frames stops at the largest file a WAV header can describe, on a whole
    // frame's share.
    const uint64_t day = tq_wav_data_bytes(59 * 3600 * 24, TQ_WAV_MAX_DATA);
    EXPECT_LE(day, TQ_WAV_MAX_DATA);
    EXPECT_GT(day, TQ_WAV_MAX_DATA - 4 * 815);
    EXPECT_EQ(day % 4, 0u);
}

// A device, a FIFO: what cannot take a file's place gets the bytes as they come, or,
// when it cannot take them at once, fails at once instead of holding the run.
TEST(SoundCapture, DevicesAndFifosAreWrittenIntoOrRefusedAtOnce)
{
    tq_entry_test::ScratchDir dir;
    const fs::path full = tq_test::full_device(dir.path());
    const fs::path fifo = dir.path() / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const fs::path& path;
        std::string said;
    } cases[] = {
        {full, "cannot write wav '" + full.string() + "': No space left on device\n"},
        {fifo, "cannot write wav '" + fifo.string() + "': it is a FIFO that nothing reads\n"},
    };
    for (const auto& c : cases) {
        SoundCapture capture;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(tq_wav_begin(capture, c.path.c_str(), 3));
        int calls = 0;
        for (int i = 0; i < 3; ++i) tq_capture_frame(capture, [&](int16_t*, int32_t) { ++calls; });
        EXPECT_FALSE(tq_wav_finish(capture));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said) << "said once, naming the file";
        EXPECT_TRUE(capture.failed);
        EXPECT_EQ(capture.out.fd, -1) << "closed";
        EXPECT_EQ(calls, 0);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A FIFO with a reader gets the whole file, sizes first, as a file would.
    std::future<std::vector<uint8_t>> read = std::async(std::launch::async, [&] { return read_file(fifo); });
    SoundCapture capture;
    bool begun = false;
    for (int i = 0; i < 500 && !begun; ++i) {
        ::testing::internal::CaptureStderr();
        begun = tq_wav_begin(capture, fifo.c_str(), 2);
        ::testing::internal::GetCapturedStderr();
        if (!begun) capture = SoundCapture{}, std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(begun);
    for (int i = 0; i < 2; ++i) tq_capture_frame(capture, [](int16_t* dst, int32_t) { dst[0] = 7; });
    ASSERT_TRUE(tq_wav_finish(capture));
    const std::vector<uint8_t> wav = read.get();
    ASSERT_EQ(wav.size(), TQ_WAV_HEADER_SIZE + 4u * (814 + 814));
    EXPECT_EQ(le32(wav.data() + 40), 4u * (814 + 814));
    EXPECT_EQ(sample_at(wav, 2 * 814), 7);
}

TEST(SoundCapture, NoFileNoCapture)
{
    SoundCapture c;
    int calls = 0;
    for (int i = 0; i < 3; ++i) tq_capture_frame(c, [&](int16_t*, int32_t) { ++calls; });
    EXPECT_EQ(calls, 0) << "without a WAV file the sound ring is not read";
    EXPECT_TRUE(tq_wav_finish(c));
}

TEST(Ppm, HeaderThenRgbRows)
{
    const uint32_t px[] = {0x11223344, 0xAABBCCDD, 0x000000FF, 0xFFFFFF00};
    const std::vector<uint8_t> ppm = tq_ppm_bytes(px, 2, 2);
    const char want[] = "P6\n2 2\n255\n\x11\x22\x33\xAA\xBB\xCC\x00\x00\x00\xFF\xFF\xFF";
    ASSERT_EQ(ppm.size(), sizeof want - 1);
    EXPECT_EQ(std::memcmp(ppm.data(), want, ppm.size()), 0);
}

// ---------------------------------------------------------------------------
// The runner on the self-test ROM set

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"TQ_BENCH", "TQ_PROF", "TQ_AUDIO_PENDING", "TQ_SPRLAG"}) unsetenv(v);
        SH = SpriteHistory{};
    }

    // Runs the mode on a fresh machine; returns the exit code and keeps stdout and stderr.
    int run(std::vector<std::string> words)
    {
        machine = tq_host_test::start_machine();
        vq_machine_t* m = machine.get();
        if (!m) return -1;
        Argv a = command_line(std::move(words));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int rc = tq_headless_main(m, a.argc(), a.argv());
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        freed = m->sound == nullptr && m->regions[0].data == nullptr;
        frames_run = m->frame_count;
        return rc;
    }

    std::string path(const char* name) const { return (dir / name).string(); }

    tq_entry_test::ScratchDir scratch;
    const fs::path& dir = scratch.path();
    uint64_t frames_run = 0;
    tq_host_test::MachinePtr machine;  // the last run's, freed by the run: its fields and RAM stay readable
    std::string out, err;
    bool freed = false;
};

TEST_F(HeadlessRun, NoFramesGivesTheStartPictureAndAnEmptyWav)
{
    ASSERT_EQ(run({"--headless", "0", path("p.ppm"), "--wav", path("s.wav")}), 0) << err;
    EXPECT_TRUE(freed);
    const std::vector<uint8_t> ppm = read_file(dir / "p.ppm");
    const std::string header = "P6\n320 232\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + 320 * 232 * 3);
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + long(header.size())), header);
    const std::vector<uint8_t> wav = read_file(dir / "s.wav");
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(le32(wav.data() + 40), 0u);
    EXPECT_EQ(le32(wav.data() + 4), 36u);
}

// The file the whole run wrote, byte for byte: the same 600 frames run through the board
// on a fresh machine, their sound kept in memory and laid out as a WAV file here.
std::vector<uint8_t> wav_of_frames_in_memory(int32_t frames)
{
    tq_host_test::MachinePtr m = tq_host_test::start_machine();
    if (!m) return {};
    std::vector<int16_t> samples;
    double carry = 0;
    for (int32_t i = 0; i < frames; ++i) {
        tq_run_frame_with(m.get(), BoardInputs{0xFFFF, 0xFFFF, 0xFE}, {}, i);
        carry += 814.3875127248049;
        const int32_t n = int32_t(carry);
        carry -= n;
        const size_t first = samples.size();
        samples.resize(first + 2 * size_t(n), 0);
        vq_audio_render(m.get(), samples.data() + first, n);
    }
    std::vector<uint8_t> wav(TQ_WAV_HEADER_SIZE);
    tq_wav_header(wav.data(), uint32_t(2 * samples.size()));
    for (int16_t s : samples) {
        wav.push_back(uint8_t(uint16_t(s)));
        wav.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return wav;
}

TEST_F(HeadlessRun, SixHundredFramesOfSound)
{
    ASSERT_EQ(run({"--headless", "600", path("p.ppm"), "--wav", path("s.wav")}), 0) << err;
    const std::vector<uint8_t> wav = read_file(dir / "s.wav");
    ASSERT_EQ(wav.size(), 44u + 1954528u);
    uint8_t want[44];
    tq_wav_header(want, 1954528);
    EXPECT_EQ(std::memcmp(wav.data(), want, 44), 0);
    EXPECT_EQ(frames_run, 600u);

    SH = SpriteHistory{};
    const std::vector<uint8_t> in_memory = wav_of_frames_in_memory(600);
    ASSERT_EQ(in_memory.size(), wav.size());
    // Not silence: a file of zeros would match a run that lost its sound.
    EXPECT_NE(std::count(in_memory.begin() + 44, in_memory.end(), 0), long(in_memory.size() - 44));
    EXPECT_TRUE(in_memory == wav) << "the streamed file differs from the one built in memory";
}

TEST_F(HeadlessRun, PictureSizeFollowsTheScale)
{
    for (int scale = 1; scale <= 4; ++scale) {
        const std::string p = path("p.ppm");
        ASSERT_EQ(run({"--headless", "2", p, std::to_string(scale)}), 0) << err;
        const std::vector<uint8_t> ppm = read_file(p);
        const std::string header =
            "P6\n" + std::to_string(320 * scale) + " " + std::to_string(232 * scale) + "\n255\n";
        ASSERT_GE(ppm.size(), header.size());
        EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + long(header.size())), header) << scale;
        EXPECT_EQ(ppm.size(), header.size() + size_t(320 * scale) * (232 * scale) * 3) << scale;
    }
}

// Every output failure fails the run with one line naming the file and the reason, and
// leaves what stood at every output's name as it was: an older picture, sound or profile
// stays whole, a FIFO nobody reads is refused at once instead of holding the run for
// ever. An output that cannot be made at all is found before the first frame, so no
// frame runs for nothing and no other output is replaced.
TEST_F(HeadlessRun, OutputsThatCannotBeWrittenAreNamedAndKeepWhatWasThere)
{
    const fs::path full = tq_test::full_device(dir);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string old_picture = "P6\n1 1\n255\nabc", old_sound = "RIFF an older sound", old_profile = "# mine\n";
    // As many frames as a run may ask for: a check after the frames would take hours.
    const std::string all_frames = "2147483647";
    const struct {
        const char* name;
        std::vector<std::string> args;
        rlim_t size_limit;  // 0: none
        std::string said;
        uint64_t frames_run;  // UINT64_MAX: some, fewer than the run asked for
    } cases[] = {
        {"no folder", {"--headless", all_frames, path("no/dir/p.ppm")}, 0,
         "cannot write picture '" + path("no/dir/p.ppm") + "': No such file or directory\n", 0},
        {"FIFO picture", {"--headless", all_frames, path("fifo")}, 0,
         "cannot write picture '" + path("fifo") + "': it is a FIFO that nothing reads\n", 0},
        // Each output that cannot be made is said, and none of the others is replaced.
        {"no folder for the picture, an old sound",
         {"--headless", all_frames, path("no/p.ppm"), "--wav", path("old.wav"), "--native-profile-out",
          path("old.tsv")},
         0, "cannot write picture '" + path("no/p.ppm") + "': No such file or directory\n", 0},
        {"no folder for the profile",
         {"--headless", all_frames, path("old.ppm"), "--wav", path("old.wav"), "--native-profile-out",
          path("no/p.tsv")},
         0, "cannot write profile '" + path("no/p.tsv") + "': No such file or directory\n", 0},
        {"picture and sound FIFOs",
         {"--headless", all_frames, path("fifo"), "--wav", path("fifo")}, 0,
         "cannot write picture '" + path("fifo") + "': it is a FIFO that nothing reads\n"
         "cannot write wav '" + path("fifo") + "': it is a FIFO that nothing reads\n", 0},
        // An empty name is shown as one, within its quotes.
        {"empty sound name", {"--headless", all_frames, path("old.ppm"), "--wav", ""}, 0,
         "cannot write wav '': No such file or directory\n", 0},
        // Found only when the bytes go out, after the last frame.
        {"full device", {"--headless", "1", full.string(), "--wav", path("old.wav")}, 0,
         "cannot write picture '" + full.string() + "': No space left on device\n", 1},
        // The disk fills up while the picture is written.
        {"full disk picture", {"--headless", "1", path("old.ppm"), "--native-profile-out", path("old.tsv")}, 100000,
         "cannot write picture '" + path("old.ppm") + "': File too large\n", 1},
        // A failed sound file ends the run: the frames after it would be for nothing,
        // and no picture comes of a failed run.
        {"full disk sound", {"--headless", "600", path("old.ppm"), "--wav", path("old.wav")}, 100000,
         "cannot write wav '" + path("old.wav") + "': File too large\n", UINT64_MAX},
        {"full device sound", {"--headless", "1", path("old.ppm"), "--wav", full.string()}, 0,
         "cannot write wav '" + full.string() + "': No space left on device\n", UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.write("old.ppm", old_picture);
        scratch.write("old.wav", old_sound);
        scratch.write("old.tsv", old_profile);
        const std::vector<std::string> before = scratch.listing();
        int rc = 0;
        {
            std::unique_ptr<tq_test::FileSizeLimit> limit;
            if (c.size_limit) limit = std::make_unique<tq_test::FileSizeLimit>(c.size_limit);
            rc = run(c.args);
        }
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(err, c.said);
        EXPECT_TRUE(freed) << "the machine's threads end before the exit";
        if (c.frames_run == UINT64_MAX) {
            EXPECT_LT(frames_run, 600u);
        } else {
            EXPECT_EQ(frames_run, c.frames_run);
        }
        EXPECT_EQ(scratch.listing(), before) << "no temporary, no output of a failed run";
        const std::vector<uint8_t> picture = read_file(dir / "old.ppm"), sound = read_file(dir / "old.wav"),
                                   profile = read_file(dir / "old.tsv");
        EXPECT_EQ(std::string(picture.begin(), picture.end()), old_picture);
        EXPECT_EQ(std::string(sound.begin(), sound.end()), old_sound);
        EXPECT_EQ(std::string(profile.begin(), profile.end()), old_profile);
        EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    }
}

TEST_F(HeadlessRun, ABadCommandLineRunsNothing)
{
    EXPECT_EQ(run({"--headless", "abc", path("p.ppm")}), 1);
    EXPECT_EQ(err, "Tessarine: --headless: N 'abc' is not a whole number of frames from 0 to 2147483647\n");
    EXPECT_FALSE(fs::exists(dir / "p.ppm"));
    EXPECT_TRUE(freed);
}

TEST_F(HeadlessRun, WavThatCannotBeCreatedFailsBeforeTheRun)
{
    const std::string wav = path("no/dir/s.wav");
    EXPECT_EQ(run({"--headless", "1", path("p.ppm"), "--wav", wav}), 1);
    EXPECT_EQ(err.rfind("cannot write wav '" + wav + "': ", 0), 0u) << err;
    EXPECT_FALSE(fs::exists(dir / "p.ppm")) << "no picture from a run that did not start";
    EXPECT_TRUE(freed);
}

TEST_F(HeadlessRun, BenchTimesOnlyFramesAfterThe300th)
{
    setenv("TQ_BENCH", "1", 1);
    ASSERT_EQ(run({"--headless", "300", path("p.ppm")}), 0) << err;
    EXPECT_EQ(err.find("render x"), std::string::npos) << err;
    ASSERT_EQ(run({"--headless", "303", path("p.ppm"), "2"}), 0) << err;
    EXPECT_EQ(err.rfind("render x2: 3 frames, avg ", 0), 0u) << err;
    EXPECT_EQ(out, "") << "a diagnostic, not part of stdout";
    // One timed frame is its own average and maximum.
    ASSERT_EQ(run({"--headless", "301", path("p.ppm")}), 0) << err;
    double avg = -1, max = -2;
    ASSERT_EQ(std::sscanf(err.c_str(), "render x1: 1 frames, avg %lf ms, max %lf ms\n", &avg, &max), 2) << err;
    EXPECT_EQ(avg, max) << err;
}

TEST_F(HeadlessRun, ProfileLineAndNoDivisionByZero)
{
    setenv("TQ_PROF", "1", 1);
    ASSERT_EQ(run({"--headless", "0", path("p.ppm")}), 0) << err;
    EXPECT_EQ(err.find("prof per frame"), std::string::npos) << err;
    ASSERT_EQ(run({"--headless", "3", path("p.ppm")}), 0) << err;
    // Numbers only, so no nan or inf either.
    const std::string number = "[0-9]+\\.[0-9]{2}";
    EXPECT_TRUE(std::regex_match(err, std::regex("prof per frame \\(ms\\): main CPU " + number + " \\| qj_run " + number +
                                                 " \\(sound CPU " + number + ", sync_audio " + number + " = ES5505 " +
                                                 number + " \\+ ES5510 " + number + "\\) \\| total frame loop " +
                                                 number + "\n")))
        << err;
}

TEST_F(HeadlessRun, PressesReachTheGamesInputPort)
{
    tq_host_test::MachinePtr m = tq_host_test::start_machine();
    ASSERT_TRUE(m);
    const std::vector<Press> presses = {{'1', 100, 110}, {'q', 0, 200}, {'x', 500, 600}};
    int seen = 0;
    for (int32_t i = 0; i < 150; ++i) {
        tq_run_frame_with(m.get(), BoardInputs{0xFFFF, 0xFFFF, 0xFE}, presses, i);
        // Bit 12 of in0 is bit 4 of the byte the game reads at 0x4A0002.
        if (!(vq_bus_rd8(m.get(), 0x4A0002) & 0x10)) ++seen;
        EXPECT_EQ(vq_bus_rd8(m.get(), 0x4A0003), 0xFF) << i;
    }
    EXPECT_EQ(seen, 11);
    // The self-test program's vblank handler counts the frames it saw player 1 start held.
    const auto counted = [](const vq_machine_t* machine) {
        uint32_t n = 0;
        for (uint32_t a = 0x18; a < 0x1C; ++a) n = n << 8 | machine->wram[a];
        return n;
    };
    EXPECT_EQ(counted(m.get()), 11u);

    // The runner: every frame starts from released inputs, the command line's presses on
    // top; the last frame run still holds start, and no longer the stick's up.
    ASSERT_EQ(run({"--headless", "111", path("p.ppm"), "--press", "1:100-110", "--press", "u:0-50"}), 0) << err;
    EXPECT_EQ(counted(machine.get()), 11u);
    EXPECT_EQ(machine->in0, 0xEFFF);
    EXPECT_EQ(machine->in1, 0xFFFF);
    EXPECT_EQ(machine->system_in, 0xFE);
}

TEST_F(HeadlessRun, AudioPendingLineEvery3600Frames)
{
    setenv("TQ_AUDIO_PENDING", "1", 1);
    ASSERT_EQ(run({"--headless", "3600", path("p.ppm")}), 0) << err;
    EXPECT_EQ(err.rfind("frame 3600: sound ring pending ", 0), 0u) << err;
    EXPECT_NE(err.find(", cycles/frame "), std::string::npos) << err;
}

}  // namespace
