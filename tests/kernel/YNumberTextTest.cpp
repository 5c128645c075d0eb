#include "kernel/YNumberText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Each text with the value read and how many of its bytes the number takes
// (0: no number, the value is 0).
TEST(YNumberTextTest, ReadsNumbersAsTheCRunTimeWithoutLocale)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* text;
        double value;
        int length;
    };
    const Row rows[] = {
        {"3.5", 3.5, 3},
        {" \t-2.5e1xyz", -25.0, 8},
        {"+.5", 0.5, 3},
        {"7.", 7.0, 2},
        {"1,5", 1.0, 1}, // "," is no decimal point, whatever the locale
        {"abc", 0.0, 0},
        {"", 0.0, 0},
        {"   ", 0.0, 0},
        {"--5", 0.0, 0},
        {"+-5", 0.0, 0},
        {"- 5", 0.0, 0},
        {"0x10", 16.0, 4},
        {"0X1.8p1", 3.0, 7},
        {"0x", 0.0, 1},
        {"0xg", 0.0, 1},
        {"0x.8", 0.5, 4},
        {"1e999", inf, 5},
        {"-1e999", -inf, 6},
        {"1e-999", 0.0, 6},
        {"0.000001e-400", 0.0, 13},
        {"1e", 1.0, 1},
        {"INF", inf, 3},
        {"-infinity", -inf, 9},
        {"0x1p5000", inf, 8},
        {"0x.01p-2000", 0.0, 11},
        {"0x1P-1074", std::ldexp(1.0, -1074), 9},
        {"12abc", 12.0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const char* end = row.text + std::strlen(row.text);
        double value = 99.0;
        EXPECT_EQ(ReadNumberText(row.text, end, &value) - row.text, row.length);
        EXPECT_EQ(value, row.value);
    }
    double value = 99.0;
    const char nan[] = "nan";
    EXPECT_EQ(ReadNumberText(nan, nan + 3, &value), nan + 3);
    EXPECT_TRUE(std::isnan(value));
}

// The number ends where the given range ends, terminator or not.
TEST(YNumberTextTest, StopsAtTheEndOfTheRange)
{
    const char text[] = "12345";
    double value = 0.0;
    EXPECT_EQ(ReadNumberText(text, text + 2, &value), text + 2);
    EXPECT_EQ(value, 12.0);
    const char hex[] = "0x1f";
    EXPECT_EQ(ReadNumberText(hex, hex + 2, &value), hex + 1);
    EXPECT_EQ(value, 0.0);
}

} // namespace
