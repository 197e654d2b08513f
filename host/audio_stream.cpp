/*
 * Queues 16-bit frames from a producer and plays them through an SDL callback at an adjustable
 * speed. The resampler keeps them in a ring: put writes behind the last queued frame, pull
 * interpolates from head on and drops what it has passed. The stream functions wrap this with a
 * device and a mutex, since the callback pulls on SDL's audio thread while the producer puts,
 * measures or changes the ratio. A stream opens paused and has to be resumed before anything is
 * consumed.
 */
#include "host/audio_stream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

uint32_t capacity_frames(const TqResampler& r) { return uint32_t(r.ring.size() / size_t(r.channels)); }

const int16_t* frame_at(const TqResampler& r, uint32_t i) {
    // The mask works as a modulo only because the capacity is a power of two: with 8 frames and
    // head 6, frame 3 sits in slot 1.
    const uint32_t mask = capacity_frames(r) - 1;
    return &r.ring[size_t((r.head + i) & mask) * size_t(r.channels)];
}

// Unwraps the ring into one of the next power of two that holds `needed` frames.
void grow(TqResampler& r, uint32_t needed) {
    const uint32_t capacity = std::bit_ceil(needed);
    std::vector<int16_t> bigger(size_t(capacity) * size_t(r.channels));
    // Copies oldest first, so the queue starts at slot 0 afterwards. pos stays valid because the
    // first frame is still the same one.
    for (uint32_t i = 0; i < r.count; ++i)
        std::memcpy(&bigger[size_t(i) * size_t(r.channels)], frame_at(r, i),
                    sizeof(int16_t) * size_t(r.channels));
    r.ring.swap(bigger);
    r.head = 0;
}

// b - a is computed as int, so even the widest step of 65535 does not overflow, and with t below 1
// the result stays between a and b.
int16_t lerp(int16_t a, int16_t b, double t) { return int16_t(std::lround(a + (b - a) * t)); }

}  // namespace

TqResampler tq_resampler_make(int channels, uint32_t capacity_frames) {
    TqResampler r;
    r.channels = channels;
    r.ring.assign(size_t(std::bit_ceil(capacity_frames < 2 ? 2u : capacity_frames)) * size_t(channels), 0);
    return r;
}

void tq_resampler_put(TqResampler& r, const int16_t* samples, uint32_t frames) {
    if (r.count + frames > capacity_frames(r)) grow(r, r.count + frames);
    // Taken after grow, which may have changed the capacity.
    const uint32_t mask = capacity_frames(r) - 1;
    for (uint32_t i = 0; i < frames; ++i)
        std::memcpy(&r.ring[size_t((r.head + r.count + i) & mask) * size_t(r.channels)],
                    samples + size_t(i) * size_t(r.channels), sizeof(int16_t) * size_t(r.channels));
    r.count += frames;
}

uint32_t tq_resampler_pull(TqResampler& r, int16_t* out, uint32_t frames) {
    const uint32_t mask = capacity_frames(r) - 1;
    uint32_t made = 0;
    for (; made < frames && r.count > 0; ++made) {
        // The last queued frame has no successor yet: hold it rather than wait.
        const int16_t* a = frame_at(r, 0);
        const int16_t* b = r.count > 1 ? frame_at(r, 1) : a;
        for (int c = 0; c < r.channels; ++c)
            out[size_t(made) * size_t(r.channels) + size_t(c)] = lerp(a[c], b[c], r.pos);
        // With ratio 1.5, the first output sits on frame 0 and pos becomes 1.5, so one frame is
        // dropped and 0.5 kept. The next falls halfway between frames 1 and 2, then pos reaches
        // 2.0 and two more go: three frames in, two out.
        r.pos += r.ratio;
        // A high ratio can step past the end of the queue. The step is cut to what is there, and
        // the excess is forgotten when pos returns to 0.
        const uint32_t step = std::min<uint32_t>(uint32_t(r.pos), r.count);
        r.head = (r.head + step) & mask;
        r.count -= step;
        r.pos = r.count ? r.pos - std::floor(r.pos) : 0.0;
    }
    std::memset(out + size_t(made) * size_t(r.channels), 0,
                sizeof(int16_t) * size_t(frames - made) * size_t(r.channels));
    return made;
}

int64_t tq_resampler_queued_bytes(const TqResampler& r) {
    return int64_t(r.count) * r.channels * int64_t(sizeof(int16_t));
}

// ---------------------------------------------------------------------------

struct TqAudioStream {
    SDL_AudioDeviceID device = 0;
    std::mutex mutex;  // guards the resampler against the device's callback
    TqResampler resampler;
};

namespace {

// SDL calls this on its own thread and plays whatever the buffer holds, so pull's silence padding
// matters when the queue is short. For stereo, 1920 bytes are 480 frames.
void SDLCALL device_callback(void* user, Uint8* out, int len) {
    auto* s = static_cast<TqAudioStream*>(user);
    const uint32_t frame_bytes = uint32_t(s->resampler.channels) * sizeof(int16_t);
    std::lock_guard lock(s->mutex);
    tq_resampler_pull(s->resampler, reinterpret_cast<int16_t*>(out), uint32_t(len) / frame_bytes);
}

// 10 ms per callback at 48 kHz keeps the queue measurement fine-grained; a whole number
// of milliseconds, because drivers without a hardware clock (disk, dummy) pace their
// callbacks with millisecond sleeps.
constexpr Uint16 kDeviceFrames = 480;

}  // namespace

TqAudioStream* tqsdl_open_audio_stream(int freq, int channels) {
    auto* s = new TqAudioStream;
    // One second of headroom before the ring ever has to grow.
    s->resampler = tq_resampler_make(channels, uint32_t(freq));
    SDL_AudioSpec want{};
    want.freq = freq;
    want.format = AUDIO_S16LSB;
    want.channels = Uint8(channels);
    want.samples = kDeviceFrames;
    // The callback gets the stream's address, so the stream must be complete before the device
    // opens and outlive it.
    want.callback = device_callback;
    want.userdata = s;
    // No allowed changes: SDL converts to the device's own format behind the callback.
    s->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (s->device == 0) {
        delete s;
        return nullptr;
    }
    return s;
}

void tqsdl_destroy_audio_stream(TqAudioStream* stream) {
    if (!stream) return;
    // Must come before the delete: closing ends the callback, which uses the mutex and the ring.
    SDL_CloseAudioDevice(stream->device);
    delete stream;
}

// The queue is kept while paused, and puts made meanwhile add to it.
void tqsdl_pause_audio_stream_device(TqAudioStream* stream) { SDL_PauseAudioDevice(stream->device, 1); }

void tqsdl_resume_audio_stream_device(TqAudioStream* stream) { SDL_PauseAudioDevice(stream->device, 0); }

int64_t tqsdl_audio_stream_queued(TqAudioStream* stream) {
    std::lock_guard lock(stream->mutex);
    return tq_resampler_queued_bytes(stream->resampler);
}

bool tqsdl_set_audio_stream_ratio(TqAudioStream* stream, float ratio) {
    // The finite test is needed as well, because NaN passes the comparison with 0.
    if (!std::isfinite(ratio) || ratio <= 0.0f) {
        SDL_SetError("frequency ratio must be a finite number above 0");
        return false;
    }
    std::lock_guard lock(stream->mutex);
    stream->resampler.ratio = ratio;
    return true;
}

bool tqsdl_put_audio_stream_data(TqAudioStream* stream, const void* data, int bytes) {
    const int frame_bytes = stream->resampler.channels * int(sizeof(int16_t));
    // The sign is tested separately, since -4 % 4 is also 0 and would turn into a huge frame
    // count. Zero bytes are accepted and add nothing.
    if (bytes < 0 || bytes % frame_bytes != 0) {
        SDL_SetError("audio data must be whole frames");
        return false;
    }
    std::lock_guard lock(stream->mutex);
    tq_resampler_put(stream->resampler, static_cast<const int16_t*>(data), uint32_t(bytes / frame_bytes));
    return true;
}

const char* tqsdl_current_audio_driver() {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "?";
}
