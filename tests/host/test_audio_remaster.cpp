/*
 * Tests a stereo effects chain from its limiter curve and filter design up to whole runs on noise,
 * impulses and silence. Samples are interleaved and processed in place, so a test copies its input
 * when it needs it again. The chain blends processed with dry sound by mix, which starts at 0 and
 * moves by one step per frame; a test that needs the full effect has to run 961 enabled frames
 * first. Several tests read or set the chain's members directly, such as mix, the delay lengths
 * and the filter sections, instead of judging by the output alone.
 */
#include "host/audio_remaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Samples = std::vector<int16_t>;

std::unique_ptr<AudioRemaster> make_chain(int rate = 48000)
{
    return std::make_unique<AudioRemaster>(rate);
}

Samples noise(uint64_t frames, int amplitude, uint32_t seed = 7)
{
    // The generator is seeded explicitly, so equal arguments give equal samples and a failure can
    // be repeated; tests that need a different signal pass another seed. The amplitude has to fit
    // a 16-bit sample.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(-amplitude, amplitude);
    Samples s(2 * frames);
    for (int16_t& v : s) v = int16_t(dist(rng));
    return s;
}

void run(AudioRemaster& chain, Samples& s, bool enabled, float gain = 1.0f)
{
    chain.process(s.data(), s.size() / 2, enabled, gain);
}

std::vector<unsigned char> bytes_of(const AudioRemaster& chain)
{
    // Takes the raw bytes of the object, padding included. That suits comparing one chain with
    // itself at two moments, but not two separate chains, whose padding may differ.
    std::vector<unsigned char> b(sizeof chain);
    std::memcpy(b.data(), &chain, sizeof chain);
    return b;
}

TEST(AudioRemasterLimit, BypassAppliesGainAndSoftLimit)
{
    // Gain acts before the limiter: 20000 at gain 2 is 40000 and comes out as 32697. Even at gain
    // 1 the sample 32767 bends down to 31595, since it lies above the knee. At high gain the
    // negative end stops at -32767, not at -32768.
    struct Case { int16_t in; float gain; int16_t out; };
    const Case cases[] = {
        {0, 1.0f, 0},          {27851, 1.0f, 27851},   {-27851, 1.0f, -27851},
        {32767, 1.0f, 31595},  {-32768, 1.0f, -31596}, {20000, 2.0f, 32697},
        {-20000, 2.0f, -32697}, {1000, 0.5f, 500},
        {3, 0.5f, 2},          {5, 0.5f, 2},           {-5, 0.5f, -2},  // ties go to even
        {32767, 15.85f, 32767}, {-32768, 15.85f, -32767},
    };
    auto chain = make_chain();
    for (const Case& c : cases) {
        Samples s = {c.in, c.in};
        run(*chain, s, false, c.gain);
        EXPECT_EQ(s[0], c.out) << c.in << " at gain " << c.gain;
        EXPECT_EQ(s[1], c.out) << c.in << " at gain " << c.gain;
    }
}

TEST(AudioRemasterLimit, CurveIsMonotonicBoundedAndStraightBelowKnee)
{
    int prev = AudioRemaster::soft_limit(-1.0e6f);
    // The step 7.25 is exact in a float over this range, so x does not drift. The last value
    // visited is 999999.5, so the upper end point needs its own check after the loop.
    for (float x = -1.0e6f; x <= 1.0e6f; x += 7.25f) {
        const int y = AudioRemaster::soft_limit(x);
        ASSERT_GE(y, prev) << x;
        ASSERT_LE(std::abs(y), 32767) << x;
        if (std::fabs(x) <= 27851.0f) {
            ASSERT_EQ(y, int(std::nearbyint(x))) << x;
        }
        prev = y;
    }
    EXPECT_EQ(AudioRemaster::soft_limit(-1.0e6f), -32767);
    EXPECT_EQ(AudioRemaster::soft_limit(1.0e6f), 32767);
}

TEST(AudioRemasterDesign, DelayLengthsFollowTheRate)
{
    // The lengths at 48000 are scaled by the rate and the fraction is dropped: 1493 x 44100 /
    // 48000 = 1371.7 gives 1371. At 96000 the doubled lengths are held at 2047 for a comb and 639
    // for an allpass. Rates 8000 and 0 get the lengths of 48000, while 8001 is kept as given.
    struct Case { int rate; int combs[8]; int allpasses[4]; };
    const Case cases[] = {
        {48000, {1217, 1361, 1493, 1619, 1246, 1390, 1522, 1648}, {241, 521, 260, 540}},
        {44100, {1118, 1250, 1371, 1487, 1144, 1277, 1398, 1514}, {221, 478, 238, 496}},
        {96000, {2047, 2047, 2047, 2047, 2047, 2047, 2047, 2047}, {482, 639, 520, 639}},
        {8000, {1217, 1361, 1493, 1619, 1246, 1390, 1522, 1648}, {241, 521, 260, 540}},
        {0, {1217, 1361, 1493, 1619, 1246, 1390, 1522, 1648}, {241, 521, 260, 540}},
    };
    for (const Case& c : cases) {
        auto chain = make_chain(c.rate);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(chain->combs[k].length, c.combs[k]) << c.rate << " comb " << k;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(chain->allpasses[k].length, c.allpasses[k]) << c.rate << " allpass " << k;
    }
    EXPECT_EQ(make_chain(8000)->rate, 48000);
    EXPECT_EQ(make_chain(8001)->rate, 8001);
}

// Magnitude of a section's transfer function at a frequency, in dB.
double response_db(const AudioRemaster::Biquad& q, double freq, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * freq / rate), z2 = z1 * z1;
    // The denominator starts with 1 because the coefficients are normalised. At DC z1 is 1 and at
    // Nyquist it is -1, so there the gain reduces to sums and differences of the coefficients.
    const std::complex<double> h = (double(q.b0) + double(q.b1) * z1 + double(q.b2) * z2) /
                                   (1.0 + double(q.a1) * z1 + double(q.a2) * z2);
    return 20.0 * std::log10(std::abs(h));
}

TEST(AudioRemasterDesign, SectionsHaveTheirNominalGains)
{
    using R = AudioRemaster;
    auto chain = make_chain();
    const double nyquist = 24000.0;
    struct Case { const char* what; R::BiquadSlot slot; double freq; double db; };
    const Case cases[] = {
        {"low shelf at DC", R::kLowShelfL, 0.0, 3.5},
        {"low shelf at Nyquist", R::kLowShelfR, nyquist, 0.0},
        {"peak at its centre", R::kPeakL, 480.0, -1.2},
        {"peak at DC", R::kPeakR, 0.0, 0.0},
        {"peak at Nyquist", R::kPeakR, nyquist, 0.0},
        {"high shelf at Nyquist", R::kHighShelfL, nyquist, 4.2},
        {"high shelf at DC", R::kHighShelfR, 0.0, 0.0},
        {"exciter high-pass at Nyquist", R::kExciterL, nyquist, 0.0},
        {"exciter high-pass at its corner", R::kExciterR, 3600.0, 20.0 * std::log10(0.707)},
        {"side high-pass at its corner", R::kSideHighpass, 150.0, 20.0 * std::log10(0.707)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(response_db(chain->biquads[c.slot], c.freq, 48000.0), c.db, 0.01) << c.what;
    // Measured at 1 Hz because the gain at DC itself is zero or mere rounding residue, which has
    // no useful level in dB. For a second-order section with its corner at 150 Hz, 1 Hz lies about
    // 87 dB down.
    for (R::BiquadSlot hp : {R::kExciterL, R::kSideHighpass})
        EXPECT_LT(response_db(chain->biquads[hp], 1.0, 48000.0), -60.0) << "high-pass lets DC through";
}

TEST(AudioRemasterDesign, SectionSettlesToItsTransferFunction)
{
    // A constant and an alternating input settle at the DC and Nyquist gains,
    // which ties the running form of the section to its coefficients.
    AudioRemaster::Biquad low = AudioRemaster::make_low_shelf(48000, 85.0f, 3.5f, 0.72f);
    AudioRemaster::Biquad high = AudioRemaster::make_high_shelf(48000, 6200.0f, 4.2f, 0.7f);
    float dc_out = 0.0f, alt_out = 0.0f;
    for (int n = 0; n < 48000; ++n) {
        dc_out = low.run(1.0f);
        // An input alternating between +1 and -1 is a signal at Nyquist, where the high shelf has
        // its full 4.2 dB, a factor of about 1.62. The output alternates too, hence the fabs
        // below.
        alt_out = high.run(n % 2 ? -1.0f : 1.0f);
    }
    EXPECT_NEAR(dc_out, std::pow(10.0f, 3.5f / 20.0f), 1e-3f);
    EXPECT_NEAR(std::fabs(alt_out), std::pow(10.0f, 4.2f / 20.0f), 1e-3f);
}

TEST(AudioRemasterDesign, CombAndAllpassImpulseResponses)
{
    // Short lines and power-of-two gains keep every value exact.
    AudioRemaster::Comb comb{};
    comb.length = 3;
    comb.feedback = 0.5f;
    comb.damping = 0.25f;
    AudioRemaster::Allpass allpass{};
    allpass.length = 2;
    allpass.gain = 0.5f;
    // The impulse returns after 3 samples. Its next pass is scaled by the feedback 0.5 and the
    // 0.75 that the damping lets through, giving 0.375; the damping filter then leaves a quarter
    // of that per sample, 0.09375 and 0.0234375.
    const float comb_out[] = {0, 0, 0, 1, 0, 0, 0.375f, 0.09375f, 0.0234375f};
    // The input passes at once with its sign turned, the stored impulse follows after 2 samples,
    // and each further round is halved by the gain.
    const float allpass_out[] = {-1, 0, 1, 0, 0.5f, 0, 0.25f, 0, 0.125f};
    for (int n = 0; n < 9; ++n) {
        const float in = n == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(comb.run(in), comb_out[n]) << "comb, sample " << n;
        EXPECT_EQ(allpass.run(in), allpass_out[n]) << "allpass, sample " << n;
    }
}

TEST(AudioRemasterCrossfade, EnablingRampsMixByOneStepPerFrame)
{
    auto chain = make_chain();
    EXPECT_EQ(chain->mix, 0.0f);
    EXPECT_EQ(chain->mix_step, 1.0f / 960.0f);
    Samples one = {1000, -1000};
    run(*chain, one, true);
    EXPECT_EQ(chain->mix, 1.0f / 960.0f);

    // Adding 1/960 in single precision falls just short of 1 after 960 frames,
    // so mix reaches 1 at the 961st and stays there.
    int frames = 1;
    while (chain->mix < 1.0f && frames < 2000) {
        run(*chain, one, true);
        ++frames;
    }
    EXPECT_EQ(frames, 961);
    run(*chain, one, true);
    EXPECT_EQ(chain->mix, 1.0f);
}

TEST(AudioRemasterCrossfade, DisablingFadesToDryThenBypasses)
{
    auto chain = make_chain();
    Samples warm = noise(3000, 12000);
    run(*chain, warm, true, 1.5f);
    ASSERT_EQ(chain->mix, 1.0f);

    const Samples input = noise(1200, 12000, 11);
    Samples faded = input;
    chain->process(faded.data(), 480, false, 1.5f);
    EXPECT_NEAR(chain->mix, 0.5f, 1e-4f) << "half way after 10 ms";
    chain->process(faded.data() + 2 * 480, 1200 - 480, false, 1.5f);
    EXPECT_EQ(chain->mix, 0.0f);

    Samples dry = input;
    // The reference comes from a fresh chain that was never enabled, so it is gain and limiter
    // alone. The comparison below starts at frame 970, a little after the 961 frames a full fade
    // takes.
    make_chain()->process(dry.data(), 1200, false, 1.5f);
    EXPECT_NE(faded[0], dry[0]) << "the first frames still carry the processed sound";
    for (size_t i = 2 * 970; i < faded.size(); ++i)
        ASSERT_EQ(faded[i], dry[i]) << "sample " << i << " after the fade ended";

    // A call that starts with mix 0 is the bypass: the effects' state stays as it was.
    const std::vector<unsigned char> before = bytes_of(*chain);
    Samples later = input;
    run(*chain, later, false, 1.5f);
    EXPECT_EQ(later, dry);
    EXPECT_EQ(bytes_of(*chain), before);
}

TEST(AudioRemasterCrossfade, EmptyBlockChangesNothing)
{
    auto chain = make_chain();
    const std::vector<unsigned char> before = bytes_of(*chain);
    chain->process(nullptr, 0, true, 1.0f);
    EXPECT_EQ(bytes_of(*chain), before);
}

TEST(AudioRemasterChain, ReverbEchoesEachCombOnItsOwnSide)
{
    auto chain = make_chain();
    Samples settle(2 * 2000, 0);
    run(*chain, settle, true);  // mix reaches 1 on silence, the state stays zero

    Samples s(2 * 1800, 0);
    s[0] = s[1] = 16000;
    run(*chain, s, true);
    for (int f = 0; f < 1217; ++f) ASSERT_EQ(s[2 * f], s[2 * f + 1]) << "frame " << f;

    const int left[] = {1217, 1361, 1493, 1619}, right[] = {1246, 1390, 1522, 1648};
    for (int side = 0; side < 2; ++side)
        for (int delay : side == 0 ? left : right) {
            // Comparing neighbouring samples picks out the sudden onset of an echo from the slow
            // tail of the filters. The same step on the other channel has to stay small, or the
            // comb would be feeding both sides.
            const int jump = s[2 * delay + side] - s[2 * (delay - 1) + side];
            const int other = s[2 * delay + 1 - side] - s[2 * (delay - 1) + 1 - side];
            EXPECT_GT(jump, 300) << "side " << side << " delay " << delay;
            EXPECT_LT(std::abs(other), 20) << "side " << side << " delay " << delay;
        }
}

TEST(AudioRemasterChain, OppositeChannelsStayOpposite)
{
    // Pure side signal: nothing reaches the reverb and the width stage treats both
    // channels alike, so the output keeps L = -R exactly.
    auto chain = make_chain();
    Samples s = noise(4000, 9000);
    // The noise stays within 9000, so negating a sample cannot overflow 16 bits. Exact equality at
    // the end also needs rounding and limiting to treat both signs alike.
    for (size_t f = 0; f < s.size(); f += 2) s[f + 1] = int16_t(-s[f]);
    run(*chain, s, true, 2.0f);
    for (size_t f = 0; f < s.size(); f += 2) ASSERT_EQ(s[f], -s[f + 1]) << "frame " << f / 2;
}

TEST(AudioRemasterChain, ConstantInputIsBlocked)
{
    auto chain = make_chain();
    Samples s(2 * 48000, 10000);
    run(*chain, s, true);
    for (size_t i = s.size() - 2 * 4800; i < s.size(); ++i) ASSERT_LE(std::abs(s[i]), 2) << i;
}

TEST(AudioRemasterChain, ResetClearsSignalStateButKeepsMix)
{
    auto used = make_chain();
    Samples warm = noise(5000, 15000);
    run(*used, warm, true);
    used->reset();

    auto fresh = make_chain();
    // A fresh chain starts at mix 0 and would still be fading in, while the reset one kept its mix
    // at 1. With mix copied, a difference can come just from signal state that survived the reset.
    fresh->mix = used->mix;
    const Samples input = noise(4000, 15000, 3);
    Samples a = input, b = input;
    run(*used, a, true);
    run(*fresh, b, true);
    EXPECT_EQ(a, b);
}

TEST(AudioRemasterDenormals, FlushAppliesToTheCallingThreadOnly)
{
    // Volatile keeps the product from being computed at compile time, where the thread's mode
    // would have no effect. The result 1e-40 lies below the smallest normal float, about 1.18e-38,
    // but is not zero unless it is flushed.
    volatile float tiny = 1e-30f, scale = 1e-10f;
    bool flushed = false;
    std::thread([&] {
        tq_flush_denormals();
        flushed = tiny * scale == 0.0f;
    }).join();
    EXPECT_TRUE(flushed);
    EXPECT_NE(tiny * scale, 0.0f);
}

TEST(AudioRemasterDenormals, SilenceAfterSoundBecomesSilence)
{
    // Each pass round a comb loses at least a quarter, so three seconds of
    // silence leave nothing audible; the emulation thread runs with denormals flushed.
    Samples tail(2 * 48000, 0);
    // Runs on its own thread so that the flush mode ends with it and does not leak into other
    // tests. After one second of noise and two of silence, the third second must be exactly zero.
    std::thread([&] {
        tq_flush_denormals();
        auto chain = make_chain();
        Samples loud = noise(48000, 20000);
        run(*chain, loud, true);
        Samples quiet(2 * 48000 * 2, 0);
        run(*chain, quiet, true);
        run(*chain, tail, true);
    }).join();
    EXPECT_EQ(tail, Samples(2 * 48000, 0));
}

}  // namespace
