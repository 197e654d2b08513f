/*
 * Runs tables of strings through the number functions and names the string when a row fails. The
 * first table gives each string to both tq_number_read, which clamps at 64 bits, and tq_atoi,
 * which clamps at 32, so 99999999999 comes back whole from one and as INT32_MAX from the other.
 * The second table holds tq_number_whole to a stricter rule: blanks may surround the number, but
 * other text or a value out of range refuses it. Rows share no state, so their order is free.
 */
#include "board/tq_number.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Number, ReadsLikeAtoiButSaturatesInsteadOfWrapping) {
    const struct {
        const char* text;
        int64_t value;
        bool digits;
        int end;  // characters consumed
        int32_t atoi;
    } cases[] = {
        {"600", 600, true, 3, 600},
        {"  \t+42", 42, true, 6, 42},
        {"-7", -7, true, 2, -7},
        {"0", 0, true, 1, 0},
        // Past 32 bits: glibc's atoi gives 1215752191 and 1 for the first two.
        {"99999999999", 99999999999, true, 11, INT32_MAX},
        {"4294967297", 4294967297, true, 10, INT32_MAX},
        {"-4294967297", -4294967297, true, 11, INT32_MIN},
        {"2147483647", INT32_MAX, true, 10, INT32_MAX},
        {"2147483648", 2147483648, true, 10, INT32_MAX},
        {"-2147483648", INT32_MIN, true, 11, INT32_MIN},
        // Past 64 bits the reading itself saturates.
        {"9223372036854775807", INT64_MAX, true, 19, INT32_MAX},
        {"9223372036854775808", INT64_MAX, true, 19, INT32_MAX},
        {"-9223372036854775808", INT64_MIN, true, 20, INT32_MIN},
        {"184467440737095516170000000000000000", INT64_MAX, true, 36, INT32_MAX},
        {"-184467440737095516170000000000000000", INT64_MIN, true, 37, INT32_MIN},
        // Trailing text ends the number; text before the digits means there is none.
        {"12abc", 12, true, 2, 12},
        {"3-4", 3, true, 1, 3},
        {"abc12", 0, false, 0, 0},
        {"x:5", 0, false, 0, 0},
        {"- 5", 0, false, 0, 0},
        {"+", 0, false, 0, 0},
        {"  ", 0, false, 0, 0},
        {"", 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        const tq_number_t n = tq_number_read(c.text);
        EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(n.digits, c.digits) << '"' << c.text << '"';
        // The end is compared as a pointer into the text, so skipped blanks and the sign count:
        // two blanks, a tab and +42 end at 6. Without digits it must point back at the start, even
        // after blanks or a lone sign.
        EXPECT_EQ(n.end, c.text + c.end) << '"' << c.text << '"';
        EXPECT_EQ(tq_atoi(c.text), c.atoi) << '"' << c.text << '"';
    }
}

TEST(Number, AWholeNumberInRangeAndNothingElse) {
    const struct {
        const char* text;
        // Both bounds are inclusive: with 1 to 4, "4" is accepted while "5" and "0" are refused.
        int64_t lo, hi;
        bool whole;
        int64_t value;
    } cases[] = {
        {"600", 0, INT32_MAX, true, 600},
        {" +42\t", 0, 100, true, 42},
        {"-5", INT32_MIN, INT32_MAX, true, -5},
        {"0", 0, 0, true, 0},
        {"4", 1, 4, true, 4},
        {"5", 1, 4, false, 0},
        {"0", 1, 4, false, 0},
        {"-1", 0, 100, false, 0},
        // Saturated at INT64_MAX, still out of a 32-bit range.
        {"99999999999999999999", INT32_MIN, INT32_MAX, false, 0},
        {"2147483648", INT32_MIN, INT32_MAX, false, 0},
        // Typos that atoi reads as numbers.
        {"abc", INT32_MIN, INT32_MAX, false, 0},
        {"1e9", INT32_MIN, INT32_MAX, false, 0},
        {"0x10", INT32_MIN, INT32_MAX, false, 0},
        {"12x", INT32_MIN, INT32_MAX, false, 0},
        {"1 2", INT32_MIN, INT32_MAX, false, 0},
        {"", INT32_MIN, INT32_MAX, false, 0},
        {" ", INT32_MIN, INT32_MAX, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -99, so it shows whether the call wrote its result. A refused string must
        // leave it in place.
        int64_t value = -99;
        EXPECT_EQ(tq_number_whole(c.text, c.lo, c.hi, &value), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(value, c.whole ? c.value : -99) << '"' << c.text << '"';
    }
}

}  // namespace
