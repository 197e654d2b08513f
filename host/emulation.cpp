/*
 * Runs the machine in real time: every pass of the loop measures the time gone by, runs the frames
 * that are due and sleeps until shortly before the next one. A frame latches the inputs with
 * scripted presses laid over them, runs the board, stores its sprite RAM in SH, then hands on its
 * sound and a picture. The length of the sound queue steers the stream's ratio, and those figures
 * are shared with the status line under audio_mutex. Within a pass the pacer calls must run in the
 * order begin, take until false, sleep, end, because begin measures from the start time that end
 * stored.
 */
#include "host/emulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/tq_number.h"
#include "board/vq.h"
#include "host/audio_remaster.h"
#include "host/render_view.h"
#include "native/vq_native.h"

SpriteHistory SH;

// ---------------------------------------------------------------------------
// Scripted presses

namespace {

enum class PressField : uint8_t { in0, in1, system_in };

struct PressKey {
    char key;
    PressField field;
    uint8_t bit;
};

// The keys a script can press and the active-low bit each one clears.
constexpr PressKey kPressKeys[] = {
    {'1', PressField::in0, 12},       // player 1 start
    {'2', PressField::in0, 13},       // player 2 start
    {'z', PressField::in0, 0},        // player 1 button 1
    {'x', PressField::in0, 1},        // player 1 button 2
    {'u', PressField::in1, 0},        // player 1 up
    {'d', PressField::in1, 1},        // player 1 down
    {'l', PressField::in1, 2},        // player 1 left
    {'r', PressField::in1, 3},        // player 1 right
    {'5', PressField::system_in, 4},  // coin slot A
};

// Inputs are active low, so pressing means clearing a bit: '5' clears bit 4 and turns a system_in
// of 0xFE into 0xEE. Bits already clear stay clear, and a key missing from the table falls through
// without effect.
void press_key(char key, BoardInputs& inputs) {
    for (const PressKey& k : kPressKeys) {
        if (k.key != key) continue;
        switch (k.field) {
            case PressField::in0: inputs.in0 &= uint16_t(~(1u << k.bit)); break;
            case PressField::in1: inputs.in1 &= uint16_t(~(1u << k.bit)); break;
            case PressField::system_in: inputs.system_in &= uint8_t(~(1u << k.bit)); break;
        }
    }
}

}  // namespace

bool tq_press_key_known(char key) {
    for (const PressKey& k : kPressKeys)
        if (k.key == key) return true;
    return false;
}

const char* tq_press_key_list() {
    // Built once, on the first call, and kept for the life of the program, so the returned pointer
    // stays valid.
    static const std::string list = [] {
        std::string keys;
        for (const PressKey& k : kPressKeys) keys += std::string(keys.empty() ? "" : " ") + k.key;
        return keys;
    }();
    return list.c_str();
}

bool tq_press_parse(const char* text, Press* out) {
    // What sscanf's "%c:%d-%d" takes, with numbers that saturate rather than wrap: any one
    // key character, a colon, a number, a dash and a number; whatever follows is ignored.
    if (text[0] == '\0' || text[1] != ':') return false;
    // Parsing starts after the key and colon; for "z:10-20" it stops at the dash, and the second
    // number is read from just past it.
    const tq_number_t from = tq_number_read(text + 2);
    if (!from.digits || *from.end != '-') return false;
    const tq_number_t to = tq_number_read(from.end + 1);
    if (!to.digits) return false;
    *out = Press{text[0], tq_number_i32(from), tq_number_i32(to)};
    return true;
}

bool tq_press_parse_exact(const char* text, Press* out) {
    // The empty string is tested first so that text[1] is never read beyond the terminator.
    if (text[0] == '\0' || text[1] != ':') return false;
    const tq_number_t from = tq_number_read(text + 2);
    // Comparing the value with its saturated form rejects what the lenient parser would clamp:
    // 3000000000 saturates to 2147483647, differs and fails.
    if (!from.digits || *from.end != '-' || from.value != tq_number_i32(from)) return false;
    int64_t to = 0;
    if (!tq_number_whole(from.end + 1, INT32_MIN, INT32_MAX, &to)) return false;
    *out = Press{text[0], int32_t(from.value), int32_t(to)};
    return true;
}

// The text must not be null, since it is copied into a std::string. An empty text yields one empty
// item, which does not parse, so the result is an empty list.
std::vector<Press> tq_press_parse_list(const char* text) {
    std::vector<Press> presses;
    const std::string all = text;
    size_t begin = 0;
    // For "1:5-9,x:20-30" (13 characters) the items begin at 0 and 6; the last ends at 13, which
    // sets begin to 14 and stops the loop.
    while (begin <= all.size()) {
        size_t end = all.find(',', begin);
        if (end == std::string::npos) end = all.size();
        Press p;
        if (tq_press_parse(all.substr(begin, end - begin).c_str(), &p)) presses.push_back(p);
        begin = end + 1;
    }
    return presses;
}

// Presses can only clear bits, so overlapping ranges combine and their order does not alter the
// result. A press whose `from` is above its `to` matches no frame.
void tq_press_apply(const std::vector<Press>& presses, int32_t frame, BoardInputs& inputs) {
    for (const Press& p : presses)
        if (p.from <= frame && frame <= p.to) press_key(p.key, inputs);
}

// ---------------------------------------------------------------------------
// Sprite history

void tq_sprite_history_push(SpriteHistory& history, const uint8_t* sprite_ram) {
    // The head moves before the copy, wrapping from 3 to 0, so it names the newest slot once the
    // push is done and the oldest copy is the one overwritten.
    history.head = (history.head + 1) % TQ_SPRITE_SLOTS;
    std::memcpy(history.slot[history.head], sprite_ram, TQ_SPRITE_RAM_SIZE);
    if (history.primed) return;
    for (auto& slot : history.slot) std::memcpy(slot, sprite_ram, TQ_SPRITE_RAM_SIZE);
    history.primed = true;
}

// Returns a pointer into the history itself, so the bytes change when a later push comes round to
// that slot. With head 1 and lag 2 the difference is -1, which the added slot count turns into
// slot 3.
const uint8_t* tq_sprite_history_lagged(const SpriteHistory& history, int32_t lag) {
    // Reduce the lag first: head - lag could overflow for a lag near INT32_MIN.
    const int32_t slot =
        ((history.head - lag % TQ_SPRITE_SLOTS) % TQ_SPRITE_SLOTS + TQ_SPRITE_SLOTS) % TQ_SPRITE_SLOTS;
    return history.slot[slot];
}

int32_t tq_sprite_lag_from_env() {
    const char* v = std::getenv("TQ_SPRLAG");
    return v ? tq_atoi(v) : TQ_SPRITE_LAG_DEFAULT;
}

// ---------------------------------------------------------------------------
// Pacing

EmuPacer tq_pacer_start(int64_t now, double period) { return EmuPacer{period, 0.0, now}; }

// Leftover time from the last pass counts towards the cap. Five periods are about 84.8 ms, so a
// stall of half a second is followed by five frames and the rest of the lost time is forgotten.
void tq_pacer_begin(EmuPacer& pacer, int64_t start, bool paused) {
    if (paused) {
        pacer.accumulator = 0;
        return;
    }
    pacer.accumulator =
        std::min(TQ_CATCH_UP_FRAMES * pacer.period, pacer.accumulator + double(start - pacer.prev));
}

bool tq_pacer_take_frame(EmuPacer& pacer) {
    // The clock counts whole nanoseconds; what is missing below half of one is only the
    // rounding of the repeated subtractions (five periods less four would otherwise come
    // out a hair short of the fifth).
    constexpr double kRoundingNs = 0.5;
    // The tolerance can leave the accumulator up to half a nanosecond below zero, which the next
    // pass adds back.
    if (pacer.accumulator + kRoundingNs < pacer.period) return false;
    pacer.accumulator -= pacer.period;
    return true;
}

// The accumulator holds the part of the next period already earned, and the time spent in this
// pass is taken off too. With a period of 16.97 ms, 3 ms accumulated and 4 ms spent, 9.97 ms
// remain and the sleep is 8.97 ms.
int64_t tq_pacer_sleep_ns(const EmuPacer& pacer, int64_t start, int64_t now) {
    const double remaining = pacer.period - pacer.accumulator - double(now - start);
    return remaining > 2'000'000 ? int64_t(remaining - 1'000'000) : 200'000;
}

// Stores the start of the pass, not its end, so the time spent working and sleeping is counted by
// the next tq_pacer_begin.
void tq_pacer_end(EmuPacer& pacer, int64_t start) { pacer.prev = start; }

// ---------------------------------------------------------------------------
// Audio accounting and rate control

int32_t tq_audio_frames_for_frame(double& carry) {
    // Whole frames are handed out and the fraction is kept, so rounding does not build up: from a
    // carry of 0 the first three calls give 814, 814 and 815, leaving about 0.16.
    carry += TQ_AUDIO_FRAMES_PER_FRAME;
    const int32_t n = int32_t(carry);
    carry -= n;
    return n;
}

AudioRateControl tq_rate_control_from_env(const char* audio_ctrl, const char* target_ms) {
    AudioRateControl rc;
    if (audio_ctrl) rc.enabled = tq_atoi(audio_ctrl) != 0;
    // Depends on `enabled`, so it has to come after the switch has been read.
    rc.cap_ms = rc.enabled ? TQ_AUDIO_CAP_MS : TQ_AUDIO_CAP_MS_UNCONTROLLED;
    if (target_ms) {
        const double t = std::atof(target_ms);
        // Text that is no number reads as 0 and fails the second test; "inf" and "nan" are numbers
        // to atof and fail the first.
        if (std::isfinite(t) && t > 0) rc.target_ms = t;
    }
    return rc;
}

// A stereo frame takes four bytes, hence the 0.25: 19200 bytes are 4800 frames, or 100 ms.
double tq_audio_queue_ms(int64_t bytes) { return double(bytes) * 0.25 * 1000.0 / TQ_AUDIO_RATE; }

bool tq_rate_control_step(AudioRateControl& rc, int64_t queued_bytes) {
    const double q_ms = tq_audio_queue_ms(queued_bytes);
    if (rc.enabled) {
        // With a target of 80 ms, a queue of 100 ms asks for 1.005, and one step from 1.0 moves
        // the ratio to 1.00025. The clamp is reached at 40 and 120 ms, so the ratio stays within
        // one percent of normal.
        const double r = std::clamp(1.0 + 0.02 * (q_ms - rc.target_ms) / rc.target_ms, 0.99, 1.01);
        rc.ratio += (r - rc.ratio) * 0.05;
    }
    // An empty queue counts as an underrun only once some sound has been accepted, so the silence
    // before the first frame is not counted. `started` is therefore set after this test.
    if (queued_bytes == 0 && rc.started) ++rc.underruns;
    const bool queue = q_ms <= rc.cap_ms;
    if (queue)
        rc.started = true;
    else
        ++rc.drops;
    // Dropped frames are measured too, so the average and maximum include the queue lengths that
    // caused the drops.
    ++rc.samples;
    rc.sum_ms += q_ms;
    rc.min_ms = std::min(rc.min_ms, q_ms);
    rc.max_ms = std::max(rc.max_ms, q_ms);
    return queue;
}

float tq_audio_gain(int32_t volume, int32_t boost_db) {
    return float(volume) * std::pow(10.0f, float(boost_db) / 20.0f) / 100.0f;
}

// ---------------------------------------------------------------------------
// Status line

namespace {

double average(double sum, uint64_t count) { return count ? sum / double(count) : 0.0; }

}  // namespace

std::string tq_status_line(const StatusFigures& f, AudioRateControl& rc, EmuTiming& timing,
                           StatusInterval& main) {
    // Added before formatting, so the totals in the line already include this interval.
    rc.total_drops += rc.drops;
    rc.total_underruns += rc.underruns;
    // With no samples the minimum is still its start value of 1e9, so 0 is shown instead.
    const double min_ms = rc.samples ? rc.min_ms : 0.0;
    char line[512];
    // Render and upload times are averaged over pictures, present times over presented frames. The
    // 1 added to the interval length prevents a division by zero.
    std::snprintf(line, sizeof line,
                  "[%6.0fs] fps %.1f | audio queue ms min/avg/max %.0f/%.0f/%.0f ratio %.4f drops %llu "
                  "underruns %llu (total %llu/%llu) | sound ring %d | x%d shown %.1f/s ms avg/max emu "
                  "%.1f/%.1f render %.1f/%.1f upload %.1f/%.1f present %.1f/%.1f | native calls %llu bail "
                  "%llu\n",
                  f.seconds, f.fps, min_ms, average(rc.sum_ms, rc.samples), rc.max_ms, rc.ratio,
                  (unsigned long long)rc.drops, (unsigned long long)rc.underruns,
                  (unsigned long long)rc.total_drops, (unsigned long long)rc.total_underruns, f.sound_ring,
                  f.render_scale, double(main.presented) * 1e9 / (double(f.interval_ns) + 1),
                  average(timing.sum_ms, timing.count), timing.max_ms,
                  average(main.render_sum_ms, main.pictures), main.render_max_ms,
                  average(main.upload_sum_ms, main.pictures), main.upload_max_ms,
                  average(main.present_sum_ms, main.presented), main.present_max_ms,
                  (unsigned long long)f.native_calls, (unsigned long long)f.native_bailouts);

    // Only interval figures are cleared; the ratio, target, cap, `started` and the totals carry on
    // into the next interval.
    rc.sum_ms = 0;
    rc.min_ms = 1e9;
    rc.max_ms = 0;
    rc.samples = rc.drops = rc.underruns = 0;
    timing = EmuTiming{};
    main = StatusInterval{};
    return line;
}

std::string tq_status_line_take(EmulationShared& shared, const StatusFigures& figures, StatusInterval& main) {
    // The lock covers reading and resetting together, so a measurement from the emulation thread
    // cannot fall between the two and be lost.
    std::lock_guard lock(shared.audio_mutex);
    return tq_status_line(figures, shared.rate_control, shared.timing, main);
}

// ---------------------------------------------------------------------------
// The thread

void tq_run_frame_with(vq_machine_t* m, BoardInputs inputs, const std::vector<Press>& presses,
                       int32_t frame) {
    // `inputs` is a copy, so the scripted bits do not leak into the caller's record and a press
    // ends with its last frame.
    tq_press_apply(presses, frame, inputs);
    m->in0 = inputs.in0;
    m->in1 = inputs.in1;
    m->system_in = inputs.system_in;
    vq_run_frame(m);
    // Must follow the frame, so that lag 0 means the sprite RAM this frame left behind.
    tq_sprite_history_push(SH, m->video.sprite);
}

namespace {

// What lives as long as the thread.
struct EmuThread {
    EmuThread(EmulationShared& shared, vq_machine_t* machine, const EmuClock& c)
        : s(shared), m(machine), clock(c) {}

    EmulationShared& s;
    vq_machine_t* m;
    // Held by reference, as is the shared record, so both must outlive the thread.
    const EmuClock& clock;
    std::unique_ptr<AudioRemaster> remaster = std::make_unique<AudioRemaster>(TQ_AUDIO_RATE);
    std::vector<int16_t> samples;
    double carry = 0;
    // The state last passed to the device, compared so that pause and resume are called only on a
    // change.
    bool device_paused = false;
    bool refused = true;  // so that the first pass offers a picture
};

void follow_pause(EmuThread& t, bool paused) {
    EmuAudioStream* a = t.s.audio_stream;
    if (!a || paused == t.device_paused) return;
    if (paused)
        a->pause_device();
    else
        a->resume_device();
    t.device_paused = paused;
}

bool offer_picture(EmuThread& t) {
    // Without a renderer the offer counts as taken, otherwise the loop would retry it on every
    // pass.
    if (!t.s.render) return true;
    const uint8_t* sprites = tq_sprite_history_lagged(SH, tq_sprite_lag_from_env());
    return tq_render_offer(*t.s.render, t.m, sprites, t.s.render_scale.load(), t.s.hd.load());
}

// Takes the frame's sound out of the board; queues it, under rate control, when there is
// a stream. Without one the ring is still drained so that it never overflows.
void feed_audio(EmuThread& t) {
    const int32_t n = tq_audio_frames_for_frame(t.carry);
    // Two samples per frame, left and right.
    t.samples.assign(2 * size_t(n), 0);
    const int32_t got = vq_audio_render(t.m, t.samples.data(), n);
    EmuAudioStream* a = t.s.audio_stream;
    if (!a || got <= 0) return;
    t.remaster->process(t.samples.data(), uint64_t(got), t.s.remaster.load(),
                        tq_audio_gain(t.s.volume.load(), t.s.boost.load()));
    // Read before this frame's sound is put in, so the measurement shows what was left to play.
    const int64_t queued = a->queued_bytes();
    std::lock_guard lock(t.s.audio_mutex);
    AudioRateControl& rc = t.s.rate_control;
    const bool queue = tq_rate_control_step(rc, queued);
    if (rc.enabled) a->set_ratio(float(rc.ratio));
    // Four bytes per stereo frame, so 814 frames are 3256 bytes. Frames actually rendered are
    // counted, not those asked for.
    if (queue) a->put(t.samples.data(), got * 4);
}

void run_one_frame(EmuThread& t) {
    // Both halves come from a single load, so in0 and in1 belong to the same moment.
    const uint32_t word = t.s.input_word.load();
    const BoardInputs inputs{uint16_t(word), uint16_t(word >> 16), t.s.coin_byte.load()};
    // The frames run so far, as the scripts count them.
    tq_run_frame_with(t.m, inputs, t.s.presses, int32_t(t.m->frame_count));
    t.s.frame_counter.fetch_add(1);
    if (t.s.telemetry_step) t.s.telemetry_step(t.m->wram);
    feed_audio(t);
    // When several frames catch up in one pass, the result of the last offer decides whether the
    // loop retries.
    t.refused = !offer_picture(t);
}

void publish_pass(EmuThread& t, int64_t start) {
    // Covers the whole pass, including sound and picture offers, so a catch-up pass of five frames
    // counts as one long entry.
    const double ms = double(t.clock.now_ns() - start) / 1e6;
    {
        std::lock_guard lock(t.s.audio_mutex);
        t.s.timing.sum_ms += ms;
        t.s.timing.max_ms = std::max(t.s.timing.max_ms, ms);
        ++t.s.timing.count;
    }
    t.s.sound_ring_level.store(vq_audio_pending(t.m));
    // The runtime's counters are read on this thread only; the status line gets copies.
    native_stats_t stats;
    vq_native_stats(&stats);
    t.s.native_calls.store(stats.calls);
    t.s.native_bailouts.store(stats.bailouts);
}

}  // namespace

void tq_emulation_thread(EmulationShared& shared, vq_machine_t* m, const EmuClock& clock) {
    tq_flush_denormals();
    EmuThread t{shared, m, clock};
    // Room for 815 stereo frames, the largest share the carry can produce, so the buffer need not
    // grow while running.
    t.samples.reserve(2 * size_t(TQ_AUDIO_FRAMES_PER_FRAME + 1));
    // Starting from the current time means the first pass finds almost no time elapsed and
    // normally runs no frame.
    EmuPacer pacer = tq_pacer_start(clock.now_ns(), shared.period);

    while (!shared.quit.load()) {
        const int64_t start = clock.now_ns();
        const bool paused = shared.paused.load();
        tq_pacer_begin(pacer, start, paused);
        follow_pause(t, paused);

        bool ran = false;
        // At most five frames because of the cap in tq_pacer_begin; quit is not looked at until
        // the next pass.
        while (tq_pacer_take_frame(pacer)) {
            run_one_frame(t);
            ran = true;
        }
        if (ran) publish_pass(t, start);
        // A refused picture is offered again with newer state; a forced one (new scale)
        // is taken only once the worker has accepted the last offer.
        if (t.refused || shared.force_render.exchange(false)) t.refused = !offer_picture(t);

        // The clock is read again here so that the time spent on frames and offers shortens the
        // sleep.
        clock.delay_ns(tq_pacer_sleep_ns(pacer, start, clock.now_ns()));
        tq_pacer_end(pacer, start);
    }
}
