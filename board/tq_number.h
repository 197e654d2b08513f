#pragma once
// Decimal numbers as the program takes them from its arguments, its environment
// variables, scripted presses and settings.ini.
#include <cstdint>

// What atoi reads of `text`: leading blanks, an optional sign, then the digits up to the
// first other character. Held in 64 bits and saturating at their limits, so no text,
// however long, wraps round to another number.
struct tq_number_t {
    int64_t value;    // 0 when no digit was read
    const char* end;  // the first character after the digits; `text` when none was read
    bool digits;      // at least one digit was read
};
tq_number_t tq_number_read(const char* text);

// The number saturated at the int32 limits.
int32_t tq_number_i32(tq_number_t number);
// atoi of `text` saturated at the int32 limits: 0 for text that does not begin with a
// number, INT32_MAX for "99999999999".
int32_t tq_atoi(const char* text);

// True when `text` is a whole decimal number and nothing else (blanks around it
// allowed) from lo to hi; its value then goes to *out. Where a typo must not pass for a
// number: "12x", "1e9", "0x10" and "" are none.
bool tq_number_whole(const char* text, int64_t lo, int64_t hi, int64_t* out);
