/*
 * Scans a decimal number in one pass with saturation. tq_number_read does the reading; the other
 * functions clamp its value to 32 bits, or check its range and what follows the digits.
 */
#include "board/tq_number.h"

#include <algorithm>
#include <cctype>

tq_number_t tq_number_read(const char* text) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The magnitude stops one past INT64_MAX, which is exactly INT64_MIN's.
    constexpr uint64_t kLimit = uint64_t(INT64_MAX) + 1;
    uint64_t magnitude = 0;
    const char* first = p;
    // Testing against kLimit / 10 first keeps the product within 64 bits: 922337203685477580 times
    // 10 plus 9 still fits and is then capped. Once at kLimit the magnitude stays there while the
    // remaining digits are skipped.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        magnitude = magnitude > kLimit / 10 ? kLimit
                                            : std::min(magnitude * 10 + uint64_t(*p - '0'), kLimit);
    if (p == first) return {0, text, false};
    // The magnitude kLimit has no positive int64_t counterpart, so it is picked out before the
    // negation.
    const int64_t value = negative ? (magnitude == kLimit ? INT64_MIN : -int64_t(magnitude))
                                   : int64_t(std::min(magnitude, kLimit - 1));
    return {value, p, true};
}

int32_t tq_number_i32(tq_number_t number) {
    return int32_t(std::clamp<int64_t>(number.value, INT32_MIN, INT32_MAX));
}

int32_t tq_atoi(const char* text) {
    return tq_number_i32(tq_number_read(text));
}

bool tq_number_whole(const char* text, int64_t lo, int64_t hi, int64_t* out) {
    const tq_number_t n = tq_number_read(text);
    const char* rest = n.end;
    while (std::isspace(static_cast<unsigned char>(*rest))) ++rest;
    // Saturated readings lie outside any range narrower than int64's own.
    if (!n.digits || *rest != '\0' || n.value < lo || n.value > hi) return false;
    *out = n.value;
    return true;
}
