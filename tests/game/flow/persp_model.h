#pragma once
// The perspective row of the floor and ceiling effects written out again from
// its definition, in 64-bit arithmetic with the 68k's wraps made explicit.
#include <cmath>
#include <cstdint>

namespace persp_model {

inline int32_t wrap16(int64_t v) { return int32_t(int16_t(uint16_t(uint64_t(v)))); }
inline int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

struct Row {
    uint16_t z, word;
};
inline Row model_row(int32_t y, int32_t k) {
    const int32_t d = wrap16(int64_t(y) + 160);
    uint16_t z = 0x6100;
    if (d != 0) {
        const double exact = -40960.0 / d;
        const int64_t q = int64_t(std::trunc(exact));
        if (q >= -32768 && q <= 32767) z = uint16_t(q + 256);
    }
    const int64_t m = wrap32(int64_t(wrap16(36 - int64_t(k))) * wrap16(z) * 64);
    const int64_t r = int64_t(std::trunc(double(m) / 50.0));
    const int64_t v = (r >= -32768 && r <= 32767) ? r : m;
    return {z, uint16_t(uint16_t(uint64_t(v)) ^ 0x3F)};
}

}  // namespace persp_model
