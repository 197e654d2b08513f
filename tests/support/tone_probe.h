#pragma once
// Measures a recorded tone: its strongest frequency and its level, for tests that
// check what the machine plays without keeping a recording to compare against.
#include <cmath>
#include <numbers>
#include <vector>

namespace tq_test {

// Power of frequency f in the signal sampled at rate (Goertzel).
inline double power_at(const std::vector<double>& x, double f, double rate) {
    const double w = 2 * std::numbers::pi * f / rate;
    const double k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s = v + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The strongest frequency from 100 Hz to 4 kHz, in 2 Hz steps.
inline double dominant_hz(const std::vector<double>& x, double rate) {
    double best_f = 0, best_p = -1;
    for (double f = 100; f <= 4000; f += 2) {
        const double p = power_at(x, f, rate);
        if (p > best_p) {
            best_p = p;
            best_f = f;
        }
    }
    return best_f;
}

inline double rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

}  // namespace tq_test
