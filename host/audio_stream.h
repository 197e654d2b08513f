// Audio output as a stream bound to the playback device: the producer puts 16-bit
// samples in, the device's callback pulls them out through a linear resampler whose
// frequency ratio the producer steers (above 1 the queue drains faster than real time,
// below 1 slower). SDL2 only offers a callback device, so the FIFO and the resampler
// are ours.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// The FIFO and resampler on their own, without a device or a lock.
struct TqResampler {
    int channels = 2;
    std::vector<int16_t> ring;  // interleaved frames; capacity a power of two frames
    uint32_t head = 0;          // first unconsumed frame
    uint32_t count = 0;         // unconsumed frames
    double pos = 0;             // position between the first two frames, 0 <= pos < 1
    double ratio = 1.0;         // input frames consumed per output frame
};

TqResampler tq_resampler_make(int channels, uint32_t capacity_frames);
// Appends whole frames, growing the ring when needed.
void tq_resampler_put(TqResampler& r, const int16_t* samples, uint32_t frames);
// Produces `frames` output frames; once the input runs dry the rest is silence.
// Returns how many frames came from input.
uint32_t tq_resampler_pull(TqResampler& r, int16_t* out, uint32_t frames);
// Bytes of input not yet consumed.
int64_t tq_resampler_queued_bytes(const TqResampler& r);

struct TqAudioStream;

// Opens the default playback device for signed 16-bit little-endian samples at `freq`
// with `channels` channels; SDL converts to whatever the device wants. The device
// starts paused. Null on failure, with SDL_GetError saying why.
TqAudioStream* tqsdl_open_audio_stream(int freq, int channels);
// Closes the device (stopping its callback) and frees the stream; null is allowed.
void tqsdl_destroy_audio_stream(TqAudioStream* stream);

void tqsdl_pause_audio_stream_device(TqAudioStream* stream);
void tqsdl_resume_audio_stream_device(TqAudioStream* stream);

// Input bytes put in and not yet consumed by the device.
int64_t tqsdl_audio_stream_queued(TqAudioStream* stream);
// False, ratio unchanged, for a ratio that is not a finite number above 0.
bool tqsdl_set_audio_stream_ratio(TqAudioStream* stream, float ratio);
// Appends `bytes` of interleaved samples; false for a size that is not whole frames.
bool tqsdl_put_audio_stream_data(TqAudioStream* stream, const void* data, int bytes);

// The running audio driver's name, "?" when none runs.
const char* tqsdl_current_audio_driver();
