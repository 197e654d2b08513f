#pragma once
// The emulation thread and the pieces it shares with the headless runner: scripted
// presses, the sprite-RAM history, frame pacing, the per-frame audio share, the audio
// rate control and the 10-second status line.
//
// Everything that decides a number is a plain function on a plain record, so the
// pacing, the audio accounting and the rate control can be driven by tests with an
// injected clock; the thread body only strings them together around the board calls.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct vq_machine_t;
struct RenderHandoff;

// ---------------------------------------------------------------------------
// Scripted presses

// One scripted press: `key` held for the frames `from` to `to`, both inclusive.
struct Press {
    char key;
    int32_t from;
    int32_t to;
};

// Reads one press written "%c:%d-%d"; false (out untouched) unless all three values read.
// Frame numbers beyond the int32 range saturate.
bool tq_press_parse(const char* text, Press* out);
// The same for a press given on the command line, where a typo must not pass: the
// frames are whole numbers within the int32 range and nothing follows them.
bool tq_press_parse_exact(const char* text, Press* out);
// Reads a comma-separated list of presses; items that do not read are skipped.
std::vector<Press> tq_press_parse_list(const char* text);
// Whether `key` is one a script can press (case counts).
bool tq_press_key_known(char key);
// The keys a script can press, as the messages list them: "1 2 z x u d l r 5".
const char* tq_press_key_list();

// The three active-low inputs of the board as the runner and the thread latch them.
struct BoardInputs {
    uint16_t in0;
    uint16_t in1;
    uint8_t system_in;
};

// Clears the bit of every press whose range holds `frame`, in list order. Keys outside
// the press table change nothing.
void tq_press_apply(const std::vector<Press>& presses, int32_t frame, BoardInputs& inputs);

// One machine frame as the thread and the headless runner run it: `inputs` with the
// presses due at `frame` latched into the machine, the frame, and its sprite RAM pushed
// into the history `SH`.
void tq_run_frame_with(vq_machine_t* m, BoardInputs inputs, const std::vector<Press>& presses, int32_t frame);

// ---------------------------------------------------------------------------
// Sprite history

inline constexpr int32_t TQ_SPRITE_RAM_SIZE = 0x10000;
inline constexpr int32_t TQ_SPRITE_SLOTS = 4;
inline constexpr int32_t TQ_SPRITE_LAG_DEFAULT = 2;

// The last four frames' sprite RAM: `head` is the slot of the newest copy.
struct SpriteHistory {
    uint8_t slot[TQ_SPRITE_SLOTS][TQ_SPRITE_RAM_SIZE];
    int32_t head;
    bool primed;
};

// The program's one history, shared by the emulation thread and the headless runner;
// zero (head 0, not primed) before main runs.
extern SpriteHistory SH;

// Stores a new frame's sprite RAM; the first one fills every slot so that a lag never
// shows memory older than the first frame.
void tq_sprite_history_push(SpriteHistory& history, const uint8_t* sprite_ram);
// The copy `lag` frames behind the newest; any lag works, taken modulo four.
const uint8_t* tq_sprite_history_lagged(const SpriteHistory& history, int32_t lag);
// atoi of TQ_SPRLAG (saturating), or 2 when the variable is not set.
int32_t tq_sprite_lag_from_env();

// ---------------------------------------------------------------------------
// Pacing

inline constexpr double TQ_FRAME_RATE = 58.94;
inline constexpr double TQ_FRAME_PERIOD_NS = 1e9 / TQ_FRAME_RATE;
// At most this many frames of catch-up after a stall.
inline constexpr int32_t TQ_CATCH_UP_FRAMES = 5;

// Wall-clock pacing of the emulation thread; times are nanoseconds of one monotonic clock.
struct EmuPacer {
    double period;
    double accumulator;
    int64_t prev;
};

EmuPacer tq_pacer_start(int64_t now, double period = TQ_FRAME_PERIOD_NS);
// Top of a pass: fills the accumulator with the time since the previous pass (capped at
// the catch-up limit), or empties it while paused so that resuming brings no burst.
void tq_pacer_begin(EmuPacer& pacer, int64_t start, bool paused);
// True (and one period used up) while a frame is due.
bool tq_pacer_take_frame(EmuPacer& pacer);
// How long to sleep at the end of a pass that began at `start`: until about 1 ms before
// the next frame, or a 0.2 ms nap when less than 2 ms remain.
int64_t tq_pacer_sleep_ns(const EmuPacer& pacer, int64_t start, int64_t now);
void tq_pacer_end(EmuPacer& pacer, int64_t start);

// ---------------------------------------------------------------------------
// Audio accounting and rate control

inline constexpr int32_t TQ_AUDIO_RATE = 48000;
inline constexpr double TQ_AUDIO_FRAMES_PER_FRAME = 814.3875127248049;  // 48000 / 58.94

// Stereo frames of sound one video frame owns; the fraction is carried in `carry`.
int32_t tq_audio_frames_for_frame(double& carry);

struct AudioRateControl {
    bool enabled = true;
    bool started = false;
    double target_ms = 80;
    double cap_ms = 300;
    double ratio = 1.0;
    double sum_ms = 0;
    double min_ms = 1e9;
    double max_ms = 0;
    uint64_t samples = 0;
    uint64_t drops = 0;
    uint64_t underruns = 0;
    uint64_t total_drops = 0;
    uint64_t total_underruns = 0;
};

inline constexpr double TQ_AUDIO_TARGET_MS_DEFAULT = 80;
inline constexpr double TQ_AUDIO_CAP_MS = 300;
inline constexpr double TQ_AUDIO_CAP_MS_UNCONTROLLED = 200;

// The rate control as the environment asks for it (either value may be null when its
// variable is not set). A target that is not a positive number keeps the default: it
// divides every step and would otherwise turn the ratio into NaN for good.
AudioRateControl tq_rate_control_from_env(const char* audio_ctrl, const char* target_ms);

// Milliseconds of sound in `bytes` of 16-bit stereo at 48 kHz.
double tq_audio_queue_ms(int64_t bytes);

// One measurement of the queue before a frame's sound goes in. Moves the ratio a
// twentieth of the way towards the one the queue length asks for (when enabled), counts
// underruns and drops and keeps the interval figures. True when the sound should be
// queued; false when the queue is above the cap and the frame's sound is dropped.
bool tq_rate_control_step(AudioRateControl& rc, int64_t queued_bytes);

// Single-precision output gain from the volume (0..100) and the boost (dB).
float tq_audio_gain(int32_t volume, int32_t boost_db);

// ---------------------------------------------------------------------------
// Shared record of the emulation thread

// The audio stream the thread feeds; every operation is set when a stream exists.
struct EmuAudioStream {
    std::function<void()> pause_device;
    std::function<void()> resume_device;
    std::function<int64_t()> queued_bytes;
    std::function<void(float)> set_ratio;
    std::function<void(const int16_t*, int32_t)> put;  // samples, byte count
};

// The monotonic clock and the sleep the thread paces itself with.
struct EmuClock {
    std::function<int64_t()> now_ns;
    std::function<void(int64_t)> delay_ns;
};

// Wall-clock time the thread spent emulating, per pass with frames (audio mutex).
struct EmuTiming {
    double sum_ms = 0;
    double max_ms = 0;
    uint64_t count = 0;
};

struct EmulationShared {
    std::atomic<bool> quit{false};
    double period = TQ_FRAME_PERIOD_NS;
    std::atomic<bool> paused{false};
    EmuAudioStream* audio_stream = nullptr;
    std::atomic<uint32_t> input_word{0xFFFFFFFFu};  // in0 low half, in1 high half
    std::atomic<uint8_t> coin_byte{0xFE};
    std::vector<Press> presses;
    std::atomic<int32_t> frame_counter{0};
    // Steps the bezel's telemetry from work RAM and publishes it under its own mutex;
    // set by the entry, which owns the telemetry records. May be empty.
    std::function<void(const uint8_t* wram)> telemetry_step;
    std::atomic<int32_t> volume{100};
    std::atomic<int32_t> boost{0};
    std::atomic<bool> remaster{false};
    std::mutex audio_mutex;
    AudioRateControl rate_control;  // audio mutex
    EmuTiming timing;               // audio mutex
    RenderHandoff* render = nullptr;
    std::atomic<int32_t> render_scale{1};
    std::atomic<bool> hd{false};
    std::atomic<int32_t> sound_ring_level{0};
    std::atomic<uint64_t> native_calls{0};
    std::atomic<uint64_t> native_bailouts{0};
    std::atomic<bool> force_render{true};
};

// The thread body: paces, runs frames on `m` and feeds sound and pictures until quit is
// seen at the top of a pass.
void tq_emulation_thread(EmulationShared& shared, vq_machine_t* m, const EmuClock& clock);

// ---------------------------------------------------------------------------
// Status line

// The main loop's figures of one status interval.
struct StatusInterval {
    uint64_t pictures = 0;
    double render_sum_ms = 0, render_max_ms = 0;
    double upload_sum_ms = 0, upload_max_ms = 0;
    uint64_t presented = 0;
    double present_sum_ms = 0, present_max_ms = 0;
};

// The figures the status line shows beside the interval records.
struct StatusFigures {
    double seconds;  // since start-up
    double fps;
    int64_t interval_ns;  // length of the interval
    int32_t render_scale;
    int32_t sound_ring;
    uint64_t native_calls;
    uint64_t native_bailouts;
};

// Formats the line (ending in a newline) and starts a new interval: the interval's drops
// and underruns go into the totals, the interval fields of `rc`, `timing` and `main` are
// reset.
std::string tq_status_line(const StatusFigures& figures, AudioRateControl& rc, EmuTiming& timing,
                           StatusInterval& main);
// The same under the audio mutex of `shared`; the caller prints the text after the
// mutex is released, so a slow console never holds up the emulation thread.
std::string tq_status_line_take(EmulationShared& shared, const StatusFigures& figures, StatusInterval& main);
