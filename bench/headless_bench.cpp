// Prints how fast the built `tessarine` runs the self-test ROM set headless: the whole
// process from start to exit for 3000 frames, as frames per second and as a multiple of
// the board's own 58.94 frames per second. Then the peak resident memory of long runs
// with and without sound capture, which should not grow with the run's length. The
// program runs in an empty folder of its own, so no settings.ini or eeprom.nv of the
// caller's changes the figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFrames = 3000;
constexpr int kRuns = 3;  // the best run is shown: the others lost time to the machine
constexpr double kBoardFrameRate = 58.94;

struct Run {
    double seconds;  // negative when the run failed
    double peak_mb;  // the process's peak resident memory
};

// One process run of `frames` in `dir`.
Run run_once(const std::filesystem::path& dir, int frames, const std::vector<std::string>& words)
{
    std::vector<std::string> args = words;
    args.insert(args.begin(), {"tessarine", TQ_SELFTEST_ZIP, "--headless", std::to_string(frames),
                               "out.ppm"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        execv(TQ_TESSARINE_EXE, argv.data());
        _exit(127);
    }
    if (pid < 0) return {-1, 0};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
            usage.ru_maxrss / 1024.0};  // Linux counts it in kilobytes
}

void report(const std::filesystem::path& dir, const char* what,
            const std::vector<std::string>& words)
{
    double best = -1;
    for (int i = 0; i < kRuns; ++i) {
        const double s = run_once(dir, kFrames, words).seconds;
        if (s < 0) {
            std::printf("%-28s failed\n", what);
            return;
        }
        if (best < 0 || s < best) best = s;
    }
    const double fps = kFrames / best;
    std::printf("%-28s %d frames in %.2f s: %.0f frames/s, %.1fx real time\n", what, kFrames,
                best, fps, fps / kBoardFrameRate);
}

// Peak memory of one run of `frames`; with `wav` the sound goes to out.wav, which is
// removed afterwards (a long run's file is large).
void report_memory(const std::filesystem::path& dir, int frames, bool wav)
{
    const Run r = run_once(dir, frames, wav ? std::vector<std::string>{"--wav", "out.wav"}
                                            : std::vector<std::string>{});
    const std::string what = "--headless " + std::to_string(frames) + (wav ? " --wav" : "");
    if (r.seconds < 0) {
        std::printf("%-28s failed\n", what.c_str());
        return;
    }
    std::error_code ec;
    const uintmax_t wav_bytes = wav ? std::filesystem::file_size(dir / "out.wav", ec) : 0;
    std::filesystem::remove(dir / "out.wav", ec);
    std::printf("%-28s peak %.1f MB in %.1f s", what.c_str(), r.peak_mb, r.seconds);
    if (wav) std::printf(", WAV %.1f MB", double(wav_bytes) / (1 << 20));
    std::printf("\n");
}

}  // namespace

int main()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tq_headless_bench_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("headless_bench: mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = tmpl;
    std::printf("tessarine --headless %d, whole process, best of %d runs\n", kFrames, kRuns);
    report(dir, "native (built-in profile)", {});
    report(dir, "interpreter", {"--interpreter"});
    report(dir, "native --wav", {"--wav", "out.wav"});
    report(dir, "native x4 --wav", {"4", "--wav", "out.wav"});
    std::printf("\npeak resident memory, native, one run each\n");
    for (int frames : {20000, 200000}) {
        report_memory(dir, frames, false);
        report_memory(dir, frames, true);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
