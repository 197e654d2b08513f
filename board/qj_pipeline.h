#pragma once
// The sound module's sample pipeline, apart from the chips themselves:
// the DSP command ring with its worker thread, the packing of a wavetable
// sample frame into a command, and the resampler that fills the 48 kHz
// output ring.
//
// Audio time is counted in units of 1 / (15,238,090 x 48,000) s, so a
// sound-CPU cycle is 48,000 units and a 48 kHz output frame 15,238,090 units,
// and every scheduling step is exact integer arithmetic in 64 bits.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

inline constexpr uint64_t QJ_UNITS_PER_CYCLE = 48000;
inline constexpr uint64_t QJ_UNITS_PER_OUT_FRAME = 15238090;
inline constexpr uint32_t QJ_CMD_SLOTS = 8192;
inline constexpr uint32_t QJ_OUT_FRAMES = 65536;
// An idle worker is woken only once this many commands wait, or by a drain.
inline constexpr uint32_t QJ_WAKE_BATCH = 64;

enum : uint8_t { DSP_CMD_SAMPLE = 0, DSP_CMD_HOST_WRITE = 1, DSP_CMD_HALT = 2 };

struct dsp_cmd_t {
    uint8_t kind;
    uint8_t reg;        // host write: host register number
    uint8_t value;      // host write: the byte; halt: 1 halts, 0 runs
    int16_t dsp_in[6];  // sample: pairs 1-3 for the DSP, left then right
    double dry[2];      // sample: pair 0, scaled
    double gain[2];     // sample: the output gains when the frame was made
    uint64_t prev_time;
    uint64_t cur_time;
};

// ---- command ring and worker -------------------------------------------------

using qj_apply_fn = void (*)(void* ctx, const dsp_cmd_t& cmd);

struct qj_dspq_t {
    qj_apply_fn apply = nullptr;
    void* ctx = nullptr;
    uint8_t threaded = 0;
    std::thread worker;
    std::mutex lock;
    std::condition_variable work_cond;
    std::condition_variable idle_cond;
    std::atomic<uint32_t> cmd_head{0};  // commands produced (written by the producer only)
    std::atomic<uint32_t> cmd_tail{0};  // commands applied (written by the worker only)
    std::atomic<uint8_t> worker_idle{0};
    std::atomic<uint8_t> worker_quit{0};
    std::atomic<int64_t> worker_ns{0};
    dsp_cmd_t inline_ev{};  // the only slot while no worker runs
    dsp_cmd_t cmds[QJ_CMD_SLOTS]{};
};

// Sets the apply function and, when want_thread, starts the worker.
// Returns with `threaded` telling whether a worker runs.
void qj_dspq_start(qj_dspq_t* q, qj_apply_fn apply, void* ctx, bool want_thread);
// Ends and joins the worker after it has applied every queued command.
void qj_dspq_stop(qj_dspq_t* q);
// A slot to fill; waits while the ring is full. Commit it with qj_dspq_commit.
dsp_cmd_t* qj_dspq_slot(qj_dspq_t* q);
void qj_dspq_commit(qj_dspq_t* q);
// Returns once every command committed before the call has been applied.
void qj_dspq_drain(qj_dspq_t* q);

// Whether TQ_AUDIO_THREAD asks for the worker: unset, or a leading integer other than 0.
bool qj_audio_thread_wanted();

// ---- sample frames ---------------------------------------------------------

// ES5505 sample period in audio units for an active-voice register v (v + 1 voices).
uint64_t qj_sample_period(unsigned active_voice_reg);

// 16-bit saturation of a scaled value, truncating toward zero inside the range.
int16_t qj_saturate16(double v);

// Fills a sample command from the wavetable chip's four stereo sums.
void qj_pack_sample(dsp_cmd_t* cmd, const int32_t sums[8], const double gain[2],
                    uint64_t prev_time, uint64_t cur_time);

// ---- output ring -----------------------------------------------------------

struct qj_out_t {
    uint64_t next_out_time;
    double last_out[2];
    uint32_t ring[QJ_OUT_FRAMES];  // left in the lower-addressed half, right in the upper
    uint32_t read;
    uint32_t count;
};

// Mixes one sample frame with the DSP's output words and resamples it into the ring.
void qj_out_mix(qj_out_t* out, const dsp_cmd_t& cmd, int16_t dsp_left, int16_t dsp_right);
void qj_out_push(qj_out_t* out, int16_t left, int16_t right);
// Copies up to n frames, oldest first, as interleaved 16-bit stereo; returns how many.
int32_t qj_out_take(qj_out_t* out, int16_t* dst, int32_t n);
