#include "host/headless.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "board/tq_file.h"
#include "board/tq_number.h"
#include "board/tq_prof.h"
#include "board/vq.h"
#include "host/render_view.h"
#include "host/rom_search.h"
#include "host/startup.h"
#include "host/tq_format.h"
#include "native/vq_native_profile.h"

// ---------------------------------------------------------------------------
// Arguments

namespace {

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

}  // namespace

bool tq_headless_frames(const char* text, int32_t* frames) {
    int64_t n = 0;
    if (!tq_number_whole(text, 0, INT32_MAX, &n)) return false;
    *frames = int32_t(n);
    return true;
}

bool tq_headless_scale(const char* text, int32_t* scale) {
    int64_t s = 0;
    if (!tq_number_whole(text, 1, 4, &s)) return false;
    *scale = int32_t(s);
    return true;
}

bool tq_word_may_be_number(const char* word) {
    return word[0] != '-' || std::isdigit(static_cast<unsigned char>(word[1]));
}

bool tq_headless_has_scale(int argc, char** argv, int at) {
    const int word = at + 3;
    return word < argc && tq_word_may_be_number(argv[word]) && word != tq_startup_rom_arg(argc, argv);
}

int tq_headless_at(int argc, char** argv) {
    for (int i = 1; i <= argc - 3; ++i)
        if (is(argv[i], "--headless")) return i;
    return 0;
}

bool tq_headless_parse(int argc, char** argv, HeadlessArgs* out) {
    const int at = tq_headless_at(argc, argv);
    if (!at) return false;

    HeadlessArgs a;
    tq_headless_frames(argv[at + 1], &a.frames);
    a.out = argv[at + 2];
    if (tq_headless_has_scale(argc, argv, at)) tq_headless_scale(argv[at + 3], &a.scale);
    for (int i = 1; i <= argc - 2; ++i) {
        Press p;
        if (is(argv[i], "--press") && tq_press_parse_exact(argv[i + 1], &p) && p.from <= p.to)
            a.presses.push_back(p);
        if (is(argv[i], "--wav")) a.wav = argv[i + 1];
    }
    // Read by the rule of the other native options, which start-up has applied already.
    const NativeOptions native = tq_startup_native_options(argc, argv);
    a.native_report = native.report;
    a.native_profile_out = native.profile_out;
    *out = std::move(a);
    return true;
}

// ---------------------------------------------------------------------------
// WAV and PPM

namespace {

void put_u16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t* p, uint32_t v) {
    put_u16(p, uint16_t(v));
    put_u16(p + 2, uint16_t(v >> 16));
}

}  // namespace

void tq_wav_header(uint8_t out[TQ_WAV_HEADER_SIZE], uint32_t data_bytes) {
    std::memcpy(out, "RIFF", 4);
    put_u32(out + 4, data_bytes + 36);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    put_u32(out + 16, 16);
    put_u16(out + 20, 1);  // PCM
    put_u16(out + 22, 2);  // channels
    put_u32(out + 24, TQ_AUDIO_RATE);
    put_u32(out + 28, TQ_AUDIO_RATE * 4);
    put_u16(out + 32, 4);   // bytes per stereo frame
    put_u16(out + 34, 16);  // bits per sample
    std::memcpy(out + 36, "data", 4);
    put_u32(out + 40, data_bytes);
}

uint64_t tq_wav_data_bytes(int32_t frames, uint64_t limit_bytes) {
    // The same steps as the capture takes, frame by frame; a run long enough to reach
    // the limit stops there, so this never takes long.
    double carry = 0;
    uint64_t bytes = 0;
    for (int32_t i = 0; i < frames; ++i) {
        const uint64_t after = bytes + 4 * uint64_t(tq_audio_frames_for_frame(carry));
        if (after > limit_bytes) break;
        bytes = after;
    }
    return bytes;
}

namespace {

// Says why, drops the unfinished file (an older one stays as it was) and ends the capture.
bool wav_failed(SoundCapture& c) {
    std::fprintf(stderr, "cannot write wav '%s': %s\n", tq_shown_path(c.path).c_str(),
                 tq_file_strerror(errno));
    tq_output_abort(c.out);
    c.failed = true;
    return false;
}

}  // namespace

bool tq_wav_begin(SoundCapture& c, const char* path, int32_t frames) {
    c.path = path;
    if (tq_output_open(c.out, path) != 0) {
        std::fprintf(stderr, "cannot write wav '%s': %s\n", tq_shown_path(path).c_str(),
                     tq_file_strerror(errno));
        c.failed = true;
        return false;
    }
    uint8_t header[TQ_WAV_HEADER_SIZE];
    tq_wav_header(header, uint32_t(tq_wav_data_bytes(frames, c.limit_bytes)));
    return tq_output_write(c.out, header, sizeof header) == 0 || wav_failed(c);
}

void tq_wav_append_frame(SoundCapture& c) {
    // Byte by byte, so the file is little-endian whatever the host is.
    c.bytes.resize(2 * c.frame.size());
    for (size_t k = 0; k < c.frame.size(); ++k) put_u16(&c.bytes[2 * k], uint16_t(c.frame[k]));
    if (tq_output_write(c.out, c.bytes.data(), c.bytes.size()) != 0) {
        wav_failed(c);
        return;
    }
    c.data_bytes += c.bytes.size();
}

bool tq_wav_finish(SoundCapture& c) {
    if (c.failed) return false;
    if (c.out.fd < 0) return true;
    return tq_output_commit(c.out) == 0 || wav_failed(c);
}

std::vector<uint8_t> tq_ppm_bytes(const uint32_t* pixels, int32_t width, int32_t height) {
    char header[64];
    const int n = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> out(header, header + n);
    out.reserve(out.size() + size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        out.push_back(uint8_t(pixels[i] >> 24));
        out.push_back(uint8_t(pixels[i] >> 16));
        out.push_back(uint8_t(pixels[i] >> 8));
    }
    return out;
}

// ---------------------------------------------------------------------------
// The runner

namespace {

// The first frame the bench times: the picture settles after start-up.
constexpr int32_t kBenchFirstFrame = 300;
constexpr int32_t kPendingEvery = 3600;

struct RenderTimes {
    int32_t count = 0;
    double sum_ms = 0;
    double max_ms = 0;
};

void render_picture(const vq_machine_t* m, int32_t scale, std::vector<uint32_t>& pixels) {
    const vqv_view_t view = tq_view_from_machine(m, tq_sprite_history_lagged(SH, tq_sprite_lag_from_env()));
    vqv_render(&view, pixels.data(), scale);
}

void bench_frame(const vq_machine_t* m, int32_t scale, std::vector<uint32_t>& pixels, RenderTimes& t) {
    const int64_t t0 = tq_prof_now();
    render_picture(m, scale, pixels);
    const double ms = double(tq_prof_now() - t0) / 1e6;
    ++t.count;
    t.sum_ms += ms;
    t.max_ms = std::max(t.max_ms, ms);
}

void print_profile(int32_t frames, int64_t t0) {
    // With no frame run there is nothing to average.
    if (frames <= 0) return;
    const double per = 1e6 * frames;
    std::fprintf(stderr,
                 "prof per frame (ms): main CPU %.2f | qj_run %.2f (sound CPU %.2f, sync_audio %.2f "
                 "= ES5505 %.2f + ES5510 %.2f) | total frame loop %.2f\n",
                 tq_prof_ns[TQ_PROF_MAIN_CPU] / per, tq_prof_ns[TQ_PROF_SOUND_STEP] / per,
                 tq_prof_ns[TQ_PROF_SOUND_CPU] / per, tq_prof_ns[TQ_PROF_SOUND_SYNC] / per,
                 tq_prof_ns[TQ_PROF_WAVETABLE] / per, tq_prof_ns[TQ_PROF_DSP] / per,
                 double(tq_prof_now() - t0) / per);
}

// The run's files: each opened before the first frame, so one that cannot be written
// fails the run before it starts, and put in place together after the last frame, so
// a run that fails on one of them leaves every other one's old file as it was.
struct RunOutputs {
    TqOutput picture;
    SoundCapture capture;
    TqOutput profile;
};

// Leaves every old file as it was, frees the machine and gives the exit code of a failed run.
int fail_run(vq_machine_t* m, RunOutputs& o) {
    tq_output_abort(o.picture);
    tq_output_abort(o.capture.out);
    tq_output_abort(o.profile);
    vq_free(m);
    return 1;
}

// Says why the output `what` at `path` failed, from errno; false.
bool output_failed(const char* what, const char* path) {
    std::fprintf(stderr, "cannot write %s '%s': %s\n", what, tq_shown_path(path).c_str(),
                 tq_file_strerror(errno));
    return false;
}

// Opens every output the command line asks for, each said when it cannot be. False
// when any cannot: the run would end without it.
bool open_outputs(RunOutputs& o, const HeadlessArgs& a) {
    bool ok = tq_output_open(o.picture, a.out) == 0 || output_failed("picture", a.out);
    // Opened before the first frame so the sound can go out as it is made.
    if (a.wav && !tq_wav_begin(o.capture, a.wav, a.frames)) ok = false;
    if (a.native_profile_out && tq_output_open(o.profile, a.native_profile_out) != 0)
        ok = output_failed("profile", a.native_profile_out);
    return ok;
}

bool write_picture(TqOutput& out, const char* path, const vq_machine_t* m, int32_t scale) {
    const int32_t w = VQV_WIDTH * scale;
    const int32_t h = VQV_HEIGHT * scale;
    std::vector<uint32_t> pixels(size_t(w) * h, 0);
    render_picture(m, scale, pixels);
    const std::vector<uint8_t> ppm = tq_ppm_bytes(pixels.data(), w, h);
    return tq_output_write(out, ppm.data(), ppm.size()) == 0 || output_failed("picture", path);
}

// Puts the picture and the profile in place, the sound having gone first.
bool commit_outputs(RunOutputs& o, const HeadlessArgs& a) {
    if (!tq_wav_finish(o.capture)) return false;
    if (tq_output_commit(o.picture) != 0) return output_failed("picture", a.out);
    if (a.native_profile_out && tq_output_commit(o.profile) != 0)
        return output_failed("profile", a.native_profile_out);
    return true;
}

}  // namespace

int tq_headless_run(vq_machine_t* m, const HeadlessArgs& a) {
    const bool bench = std::getenv("TQ_BENCH") != nullptr;
    const bool show_pending = std::getenv("TQ_AUDIO_PENDING") != nullptr;
    std::vector<uint32_t> bench_pixels;
    if (bench) bench_pixels.resize(size_t(VQV_WIDTH) * a.scale * VQV_HEIGHT * a.scale);
    tq_prof_on = std::getenv("TQ_PROF") ? 1 : 0;
    const int64_t t0 = tq_prof_now();

    RenderTimes times;
    RunOutputs o;
    // An output that was asked for and cannot be kept fails the run before it starts,
    // rather than after every frame, or in a success without the file.
    if (!open_outputs(o, a)) return fail_run(m, o);
    SoundCapture& capture = o.capture;
    // Once the sound cannot be kept the run has failed; the frames left would be for nothing.
    for (int32_t i = 0; i < a.frames && !capture.failed; ++i) {
        tq_run_frame_with(m, BoardInputs{0xFFFF, 0xFFFF, 0xFE}, a.presses, i);
        if (bench && i >= kBenchFirstFrame) bench_frame(m, a.scale, bench_pixels, times);
        if (show_pending && i % kPendingEvery == kPendingEvery - 1)
            std::fprintf(stderr, "frame %d: sound ring pending %d, cycles/frame %.1f\n", i + 1,
                         vq_audio_pending(m), double(m->total_cycles) / (i + 1));
        tq_capture_frame(capture, [m](int16_t* dst, int32_t n) { vq_audio_render(m, dst, n); });
    }
    if (capture.failed) return fail_run(m, o);
    if (tq_prof_on) print_profile(a.frames, t0);
    // A diagnostic like the others: stdout carries only the native report.
    if (bench && times.count > 0)
        std::fprintf(stderr, "render x%d: %d frames, avg %.2f ms, max %.2f ms\n", a.scale, times.count,
                     times.sum_ms / times.count, times.max_ms);

    // Without its picture the run failed: no report and no profile come of it.
    if (!write_picture(o.picture, a.out, m, a.scale)) return fail_run(m, o);
    // The report reads the machine's cycle counters, so it comes before the machine goes.
    // A report that did not reach stdout (a full disk, a closed stream) was asked for and
    // is lost, so the run failed.
    if (a.native_report) {
        vq_native_report(stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "cannot write native report: %s\n", std::strerror(errno));
            return fail_run(m, o);
        }
    }
    if (a.native_profile_out) {
        const std::string profile = vq_native_profile_text();
        if (tq_output_write(o.profile, profile.data(), profile.size()) != 0) {
            output_failed("profile", a.native_profile_out);
            return fail_run(m, o);
        }
    }
    if (!commit_outputs(o, a)) return fail_run(m, o);
    // Freed on every path: the machine's worker threads end before the process does.
    vq_free(m);
    return 0;
}

int tq_headless_main(vq_machine_t* m, int argc, char** argv) {
    HeadlessArgs args;
    const std::string bad = tq_startup_check_args(argc, argv);
    if (!bad.empty()) std::fprintf(stderr, "Tessarine: %s\n", bad.c_str());
    if (!bad.empty() || !tq_headless_parse(argc, argv, &args)) {
        vq_free(m);
        return 1;
    }
    return tq_headless_run(m, args);
}
