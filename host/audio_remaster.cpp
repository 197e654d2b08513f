/*
 * Turns blocks of interleaved 16-bit stereo into gained, limited and optionally processed sound,
 * in place. The constructor settles the rate, derives the fade and envelope steps from it, designs
 * the filters and then clears their memory. After that, process moves the crossfade once per frame
 * and hands the frame to process_frame, which filters each channel, widens the pair, adds reverb
 * and compresses the result. Filters, delay lines and envelope carry state from frame to frame, so
 * frames must arrive in playing order.
 */
#include "host/audio_remaster.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

void tq_flush_denormals() {
#if defined(__SSE__) || defined(_M_X64)
    constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    // The register is read first so that its other bits, such as the rounding mode, stay as they
    // were.
    _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
    uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr | (uint64_t{1} << 24)));
#endif
}

namespace {

constexpr int kDefaultRate = 48000;
constexpr int kMinRate = 8000;  // rates at or below this are not usable and fall back
constexpr float kFadeSeconds = 0.02f;

// Lengths in samples at 48 kHz; other rates scale them.
constexpr int kCombLengths[2][AudioRemaster::kCombsPerSide] = {{1217, 1361, 1493, 1619},
                                                               {1246, 1390, 1522, 1648}};
// The right side's lines are 19 samples longer than the left's (260 against 241), and its combs 29
// longer, so one mono input gives two different tails.
constexpr int kAllpassLengths[2][AudioRemaster::kAllpassesPerSide] = {{241, 521}, {260, 540}};
constexpr float kCombFeedback = 0.74f;
constexpr float kCombDamping = 0.32f;
constexpr float kAllpassGain = 0.5f;

// Not scaled with the rate, so the corner moves with it: about 31 Hz at 48 kHz.
constexpr float kDcPole = 0.996f;
constexpr float kExciterAmount = 0.14f;
constexpr float kExciterDrive = 2.2f;
constexpr float kSideLow = 0.85f;
constexpr float kSideHigh = 1.38f;
constexpr float kReverbSend = 0.14f;
constexpr float kCompThreshold = 0.35f;
constexpr float kCompSlope = -0.52f;
constexpr float kCompMakeup = 1.08f;

constexpr float kKnee = 27851.951f;
constexpr float kKneeRange = 4915.049f;  // knee + range = 32767, the curve's asymptote

// At 44100 Hz a length of 1217 becomes 1118. At 96000 Hz it would be 2434 and is cut to hi, which
// keeps a delay index inside its fixed array.
int scaled_length(int at_48k, int rate, int lo, int hi) {
    const int64_t n = int64_t{at_48k} * rate / kDefaultRate;
    return static_cast<int>(std::clamp<int64_t>(n, lo, hi));
}

// w0, alpha and A, the terms every standard second-order design starts from.
struct SectionTerms {
    float cosw, alpha, a;
    SectionTerms(int rate, float freq, float gain_db, float q) {
        const float w0 = 2.0f * std::numbers::pi_v<float> * freq / static_cast<float>(rate);
        cosw = std::cos(w0);
        alpha = std::sin(w0) / (2.0f * q);
        // Dividing by 40 gives the square root of the linear gain. The designs apply it once in
        // the numerator and once inverted in the denominator, so the full gain in dB results.
        a = std::pow(10.0f, gain_db / 40.0f);
    }
};

AudioRemaster::Biquad normalised(float b0, float b1, float b2, float a0, float a1, float a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0, 0.0f, 0.0f};
}

}  // namespace

float AudioRemaster::Biquad::run(float in) {
    const float out = b0 * in + z1;
    // z1 takes the old z2, so it must be updated before z2 is overwritten.
    z1 = z2 + (b1 * in - a1 * out);
    z2 = b2 * in - a2 * out;
    return out;
}

void AudioRemaster::Comb::clear() {
    std::fill(std::begin(line), std::end(line), 0.0f);
    index = 0;
    store = 0.0f;
}

float AudioRemaster::Comb::run(float in) {
    // Read before the slot is rewritten, which makes the delay exactly length samples. The
    // low-pass passes at most unity, so the loop gain stays within feedback (0.74) and the tail
    // dies away.
    const float out = line[index];
    store = out * (1.0f - damping) + store * damping;
    line[index] = in + store * feedback;
    if (++index >= length) index = 0;
    return out;
}

void AudioRemaster::Allpass::clear() {
    std::fill(std::begin(line), std::end(line), 0.0f);
    index = 0;
}

float AudioRemaster::Allpass::run(float in) {
    const float b = line[index];
    line[index] = in + b * gain;
    if (++index >= length) index = 0;
    // With a gain of 0.5, a single 1 comes out as -1 at once, 1 after length samples, 0.5 after
    // twice that, and so on by halves.
    return b - in;
}

AudioRemaster::Biquad AudioRemaster::make_low_shelf(int rate, float freq, float gain_db, float q) {
    const SectionTerms k(rate, freq, gain_db, q);
    const float a = k.a, c = k.cosw, s = 2.0f * std::sqrt(a) * k.alpha;
    return normalised(a * ((a + 1) - (a - 1) * c + s), 2 * a * ((a - 1) - (a + 1) * c),
                      a * ((a + 1) - (a - 1) * c - s), (a + 1) + (a - 1) * c + s,
                      -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - s);
}

AudioRemaster::Biquad AudioRemaster::make_high_shelf(int rate, float freq, float gain_db, float q) {
    const SectionTerms k(rate, freq, gain_db, q);
    const float a = k.a, c = k.cosw, s = 2.0f * std::sqrt(a) * k.alpha;
    return normalised(a * ((a + 1) + (a - 1) * c + s), -2 * a * ((a - 1) + (a + 1) * c),
                      a * ((a + 1) + (a - 1) * c - s), (a + 1) - (a - 1) * c + s, 2 * ((a - 1) - (a + 1) * c),
                      (a + 1) - (a - 1) * c - s);
}

AudioRemaster::Biquad AudioRemaster::make_peaking(int rate, float freq, float gain_db, float q) {
    const SectionTerms k(rate, freq, gain_db, q);
    return normalised(1 + k.alpha * k.a, -2 * k.cosw, 1 - k.alpha * k.a, 1 + k.alpha / k.a, -2 * k.cosw,
                      1 - k.alpha / k.a);
}

AudioRemaster::Biquad AudioRemaster::make_highpass(int rate, float freq, float q) {
    const SectionTerms k(rate, freq, 0.0f, q);
    const float c = k.cosw;
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + k.alpha, -2 * c, 1 - k.alpha);
}

AudioRemaster::AudioRemaster(int rate_hz) {
    rate = rate_hz <= kMinRate ? kDefaultRate : rate_hz;
    mix = 0.0f;
    const float r = static_cast<float>(rate);
    // At 48 kHz this is 1/960, so a full fade takes 960 frames.
    mix_step = 1.0f / (kFadeSeconds * r);
    // One-pole coefficients for time constants of 8 ms (attack) and 120 ms (release): the envelope
    // covers about 63% of a step in that time.
    attack = 1.0f - std::exp(-1.0f / (0.008f * r));
    release = 1.0f - std::exp(-1.0f / (0.12f * r));
    design_filters();
    // Needed after the design, which sets lengths and gains but leaves the delay lines, their
    // indices and the envelope unset.
    reset();
}

void AudioRemaster::design_filters() {
    for (int ch = 0; ch < 2; ++ch) {
        biquads[kLowShelfL + ch] = make_low_shelf(rate, 85.0f, 3.5f, 0.72f);
        biquads[kPeakL + ch] = make_peaking(rate, 480.0f, -1.2f, 0.85f);
        biquads[kHighShelfL + ch] = make_high_shelf(rate, 6200.0f, 4.2f, 0.7f);
        biquads[kExciterL + ch] = make_highpass(rate, 3600.0f, 0.707f);
        for (int k = 0; k < kCombsPerSide; ++k) {
            Comb& c = combs[ch * kCombsPerSide + k];
            c.length = scaled_length(kCombLengths[ch][k], rate, 64, kCombLine - 1);
            c.feedback = kCombFeedback;
            c.damping = kCombDamping;
        }
        for (int k = 0; k < kAllpassesPerSide; ++k) {
            Allpass& a = allpasses[ch * kAllpassesPerSide + k];
            a.length = scaled_length(kAllpassLengths[ch][k], rate, 32, kAllpassLine - 1);
            a.gain = kAllpassGain;
        }
    }
    biquads[kSideHighpass] = make_highpass(rate, 150.0f, 0.707f);
}

// Leaves mix alone, so a crossfade under way carries on from where it was.
void AudioRemaster::reset() {
    std::fill(std::begin(dc), std::end(dc), 0.0f);
    for (Biquad& b : biquads) b.z1 = b.z2 = 0.0f;
    for (Comb& c : combs) c.clear();
    for (Allpass& a : allpasses) a.clear();
    envelope = 0.0f;
}

int AudioRemaster::soft_limit(float x) {
    const float mag = std::fabs(x);
    // Up to the knee the value is only rounded. Above it the curve starts with the same slope, so
    // there is no kink: 40000 becomes 32697, and no finite input passes 32767.
    if (mag <= kKnee) return static_cast<int>(std::nearbyint(x));
    const float bent = kKnee + kKneeRange * std::tanh((mag - kKnee) / kKneeRange);
    return static_cast<int>(std::nearbyint(std::copysign(bent, x)));
}

// The mean of one side's combs, diffused by that side's allpasses in series.
float AudioRemaster::reverb(int side, float in) {
    Comb* c = &combs[side * kCombsPerSide];
    float v = (c[0].run(in) + c[1].run(in) + c[2].run(in) + c[3].run(in)) * 0.25f;
    for (int k = 0; k < kAllpassesPerSide; ++k) v = allpasses[side * kAllpassesPerSide + k].run(v);
    return v;
}

void AudioRemaster::process_frame(int16_t* frame, float gain) {
    constexpr float kIn = 1.0f / 32768.0f;
    const float dry[2] = {frame[0] * gain * kIn, frame[1] * gain * kIn};
    float v[2];
    for (int ch = 0; ch < 2; ++ch) {
        // Uses the previous input and output, so both dc entries are overwritten only afterwards.
        const float y = kDcPole * dc[2 + ch] + (dry[ch] - dc[ch]);
        dc[ch] = dry[ch];
        dc[2 + ch] = y;
        float e = biquads[kLowShelfL + ch].run(y);
        e = biquads[kPeakL + ch].run(e);
        e = biquads[kHighShelfL + ch].run(e);
        const float h = biquads[kExciterL + ch].run(e);
        v[ch] = e + kExciterAmount * std::tanh(kExciterDrive * h);
    }

    const float mid = 0.5f * (v[0] + v[1]);
    float side = 0.5f * (v[0] - v[1]);
    const float hs = biquads[kSideHighpass].run(side);
    // Splits the side signal at about 150 Hz: what lies below is narrowed to 0.85, what lies above
    // is widened to 1.38.
    side = kSideLow * (side - hs) + kSideHigh * hs;

    // The side terms cancel and leave half of mid, so sound that is opposite in the two channels
    // sends nothing to the reverb.
    const float send = 0.25f * ((mid - side) + (mid + side));
    const float wl = mid + side + kReverbSend * reverb(0, send);
    const float wr = mid - side + kReverbSend * reverb(1, send);

    // One envelope follows the louder channel and one gain serves both, so compression does not
    // shift the stereo image.
    const float peak = std::max(std::fabs(wl), std::fabs(wr));
    envelope += (peak - envelope) * (envelope < peak ? attack : release);
    // The power is 1 at the threshold, so the gain has no jump there. At an envelope of 0.7, twice
    // the threshold, it is 1.08 * 2^-0.52, about 0.75.
    const float g = envelope > kCompThreshold ? kCompMakeup * std::pow(envelope / kCompThreshold, kCompSlope)
                                              : kCompMakeup;

    // The dry part already carries the gain, so at mix 0 this matches the bypass path in process
    // and switching between them makes no step.
    frame[0] = static_cast<int16_t>(soft_limit((wl * g * mix + (1.0f - mix) * dry[0]) * 32768.0f));
    frame[1] = static_cast<int16_t>(soft_limit(((1.0f - mix) * dry[1] + g * wr * mix) * 32768.0f));
}

void AudioRemaster::process(int16_t* samples, uint64_t frames, bool enabled, float gain) {
    // Taken only once a fade-out has finished. The filter, reverb and envelope state stands still
    // meanwhile and resumes when the effects are enabled again.
    if (!enabled && mix <= 0.0f) {
        for (uint64_t i = 0; i < 2 * frames; ++i)
            samples[i] = static_cast<int16_t>(soft_limit(samples[i] * gain));
        return;
    }
    const float target = enabled ? 1.0f : 0.0f;
    for (uint64_t f = 0; f < frames; ++f) {
        // The clamp lands exactly on 0 or 1, which the bypass test above relies on; at the target,
        // mix stays put.
        mix = target > mix ? std::min(mix + mix_step, target) : std::max(mix - mix_step, target);
        process_frame(samples + 2 * f, gain);
    }
}
