#include "board/qj_pipeline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/tq_number.h"
#include "board/tq_prof.h"

// ---- command ring and worker -------------------------------------------------
//
// One producer (the thread stepping the module) and one consumer (the worker).
// cmd_head and cmd_tail each have a single writer; a slot is written only while
// it lies outside the worker's range. The mutex guards nothing but sleeping and
// waking. The producer's "publish head, then look at worker_idle" and the
// worker's "set worker_idle, then look at head" are both sequentially
// consistent, so at least one side sees the other and no wake-up is lost.

namespace {

uint32_t pending(const qj_dspq_t* q) {
    return q->cmd_head.load(std::memory_order_relaxed) - q->cmd_tail.load(std::memory_order_acquire);
}

// Sleeps until there is work or the worker is told to end. Returns false to end.
bool worker_wait(qj_dspq_t* q, uint32_t t) {
    std::unique_lock<std::mutex> lk(q->lock);
    for (;;) {
        q->worker_idle.store(1);
        q->idle_cond.notify_all();
        if (q->cmd_head.load() != t || q->worker_quit.load()) break;
        q->work_cond.wait(lk);
    }
    q->worker_idle.store(0);
    return !(q->worker_quit.load() && q->cmd_head.load() == t);
}

void dsp_worker(qj_dspq_t* q) {
    uint32_t t = q->cmd_tail.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t h = q->cmd_head.load(std::memory_order_acquire);
        if (t == h) {
            if (!worker_wait(q, t)) return;
            continue;
        }
        const bool prof = tq_prof_on.load(std::memory_order_relaxed);
        const int64_t t0 = prof ? tq_prof_now() : 0;
        for (uint32_t i = t; i != h; ++i) q->apply(q->ctx, q->cmds[i % QJ_CMD_SLOTS]);
        if (prof) q->worker_ns.fetch_add(tq_prof_now() - t0, std::memory_order_relaxed);
        t = h;
        q->cmd_tail.store(h, std::memory_order_release);
    }
}

void wake_worker(qj_dspq_t* q) {
    std::lock_guard<std::mutex> lk(q->lock);
    q->work_cond.notify_one();
}

}  // namespace

void qj_dspq_start(qj_dspq_t* q, qj_apply_fn apply, void* ctx, bool want_thread) {
    q->apply = apply;
    q->ctx = ctx;
    q->threaded = 0;
    if (!want_thread) return;
    try {
        q->worker = std::thread(dsp_worker, q);
        q->threaded = 1;
    } catch (...) {
        // Without a worker every command is applied on the producer's thread.
    }
}

void qj_dspq_stop(qj_dspq_t* q) {
    if (!q->threaded) return;
    {
        std::lock_guard<std::mutex> lk(q->lock);
        q->worker_quit.store(1);
        q->work_cond.notify_all();
    }
    q->worker.join();
    q->threaded = 0;
}

dsp_cmd_t* qj_dspq_slot(qj_dspq_t* q) {
    if (!q->threaded) return &q->inline_ev;
    while (pending(q) >= QJ_CMD_SLOTS) {
        wake_worker(q);
        std::this_thread::yield();
    }
    return &q->cmds[q->cmd_head.load(std::memory_order_relaxed) % QJ_CMD_SLOTS];
}

void qj_dspq_commit(qj_dspq_t* q) {
    if (!q->threaded) {
        tq_prof_scope_t prof(TQ_PROF_DSP);
        q->apply(q->ctx, q->inline_ev);
        return;
    }
    q->cmd_head.fetch_add(1);
    if (q->worker_idle.load() && pending(q) >= QJ_WAKE_BATCH) wake_worker(q);
}

void qj_dspq_drain(qj_dspq_t* q) {
    if (!q->threaded) return;
    const uint32_t h0 = q->cmd_head.load(std::memory_order_relaxed);
    if (q->cmd_tail.load(std::memory_order_acquire) != h0) {
        std::unique_lock<std::mutex> lk(q->lock);
        q->work_cond.notify_one();
        q->idle_cond.wait(lk, [&] { return q->cmd_tail.load(std::memory_order_acquire) == h0; });
    }
    if (tq_prof_on) tq_prof_ns[TQ_PROF_DSP] += q->worker_ns.exchange(0, std::memory_order_relaxed);
}

bool qj_audio_thread_wanted() {
    const char* v = std::getenv("TQ_AUDIO_THREAD");
    return v == nullptr || tq_atoi(v) != 0;
}

// ---- sample frames ---------------------------------------------------------

namespace {

constexpr int32_t kSumMax = 524287;  // the wavetable sums are 20-bit signals
constexpr double kInputScale = 0.01125;

}  // namespace

uint64_t qj_sample_period(unsigned active_voice_reg) {
    const uint64_t rate = uint64_t(QJ_UNITS_PER_OUT_FRAME) / (16 * ((active_voice_reg & 31) + 1));
    return QJ_UNITS_PER_OUT_FRAME * QJ_UNITS_PER_CYCLE / rate;
}

int16_t qj_saturate16(double v) {
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return int16_t(v);
}

void qj_pack_sample(dsp_cmd_t* cmd, const int32_t sums[8], const double gain[2],
                    uint64_t prev_time, uint64_t cur_time) {
    cmd->kind = DSP_CMD_SAMPLE;
    double s[8];
    for (int i = 0; i < 8; ++i)
        s[i] = double(std::clamp(sums[i], -kSumMax - 1, kSumMax)) * kInputScale * gain[i & 1];
    cmd->dry[0] = s[0];
    cmd->dry[1] = s[1];
    for (int i = 0; i < 6; ++i) cmd->dsp_in[i] = qj_saturate16(s[2 + i]);
    cmd->gain[0] = gain[0];
    cmd->gain[1] = gain[1];
    cmd->prev_time = prev_time;
    cmd->cur_time = cur_time;
}

// ---- output ring -----------------------------------------------------------

void qj_out_push(qj_out_t* out, int16_t left, int16_t right) {
    uint32_t idx;
    if (out->count == QJ_OUT_FRAMES) {
        // Full: the oldest frame gives way.
        idx = out->read;
        out->read = (out->read + 1) % QJ_OUT_FRAMES;
    } else {
        idx = (out->read + out->count) % QJ_OUT_FRAMES;
        out->count += 1;
    }
    const int16_t frame[2] = {left, right};
    std::memcpy(&out->ring[idx], frame, sizeof frame);
}

void qj_out_mix(qj_out_t* out, const dsp_cmd_t& cmd, int16_t dsp_left, int16_t dsp_right) {
    const double o[2] = {(dsp_left + cmd.dry[0]) * 0.5 * cmd.gain[0],
                         (dsp_right + cmd.dry[1]) * 0.5 * cmd.gain[1]};
    const double span = double(cmd.cur_time - cmd.prev_time);
    while (out->next_out_time <= cmd.cur_time) {
        const double f = double(out->next_out_time - cmd.prev_time) / span;
        qj_out_push(out, qj_saturate16(out->last_out[0] + f * (o[0] - out->last_out[0])),
                    qj_saturate16(out->last_out[1] + f * (o[1] - out->last_out[1])));
        out->next_out_time += QJ_UNITS_PER_OUT_FRAME;
    }
    out->last_out[0] = o[0];
    out->last_out[1] = o[1];
}

int32_t qj_out_take(qj_out_t* out, int16_t* dst, int32_t n) {
    if (n <= 0 || out->count == 0) return 0;
    const uint32_t k = std::min(uint32_t(n), out->count);
    const uint32_t first = std::min(k, QJ_OUT_FRAMES - out->read);
    std::memcpy(dst, &out->ring[out->read], first * sizeof(uint32_t));
    std::memcpy(dst + 2 * first, &out->ring[0], (k - first) * sizeof(uint32_t));
    out->count -= k;
    out->read = (out->read + k) % QJ_OUT_FRAMES;
    return int32_t(k);
}
