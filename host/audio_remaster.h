#pragma once
// The "remaster" effects chain of the sound output: gain and soft limiter always,
// and, while the setting is on, DC blocker, three-band equaliser, exciter, stereo
// width, a small comb/allpass reverb and a compressor, crossfaded over 20 ms.
// Everything is single precision and lives in one fixed-size record, so the
// emulation thread never allocates while it processes a block.
#include <cstdint>

// Sets flush-to-zero and denormals-are-zero on the calling thread. The emulation
// thread calls it once before its first block: decaying reverb tails would
// otherwise end in denormal floats and make silence dearer than sound.
void tq_flush_denormals();

class AudioRemaster {
  public:
    // One second-order section in transposed direct form II, coefficients over a0.
    struct Biquad {
        float b0, b1, b2, a1, a2;
        float z1, z2;
        float run(float in);
    };

    static constexpr int kCombLine = 2048;
    static constexpr int kAllpassLine = 640;

    struct Comb {
        float line[kCombLine];
        int length;  // 64..kCombLine - 1
        int index;
        float feedback;
        float damping;
        float store;  // one-pole low-pass inside the feedback path
        void clear();
        float run(float in);
    };

    struct Allpass {
        float line[kAllpassLine];
        int length;  // 32..kAllpassLine - 1
        int index;
        float gain;
        void clear();
        float run(float in);
    };

    // Order of the sections in `biquads`.
    enum BiquadSlot {
        kLowShelfL,
        kLowShelfR,
        kPeakL,
        kPeakR,
        kHighShelfL,
        kHighShelfR,
        kExciterL,
        kExciterR,
        kSideHighpass,
        kBiquadCount
    };
    static constexpr int kCombsPerSide = 4;
    static constexpr int kAllpassesPerSide = 2;

    explicit AudioRemaster(int rate);

    void design_filters();
    void reset();
    // Processes `frames` interleaved stereo frames (left first) in place.
    void process(int16_t* samples, uint64_t frames, bool enabled, float gain);
    // Limits a value in 16-bit units to the signed 16-bit range with a tanh knee.
    static int soft_limit(float x);

    static Biquad make_low_shelf(int rate, float freq, float gain_db, float q);
    static Biquad make_high_shelf(int rate, float freq, float gain_db, float q);
    static Biquad make_peaking(int rate, float freq, float gain_db, float q);
    static Biquad make_highpass(int rate, float freq, float q);

    int rate;
    float mix;       // 0 = dry, 1 = processed
    float mix_step;  // change of mix per stereo frame
    float dc[4];     // previous input L, R, previous output L, R
    Biquad biquads[kBiquadCount];
    Comb combs[2 * kCombsPerSide];             // left ones first
    Allpass allpasses[2 * kAllpassesPerSide];  // left pair first, each pair in series
    float envelope;
    float attack;
    float release;

  private:
    void process_frame(int16_t* frame, float gain);
    float reverb(int side, float in);
};
