/*
 * Checks the 64-bit tick arithmetic at its edges: the ends of the int64_t range, zero and negative
 * periods, and results that need more than 64 bits. The saturating helpers must clamp, while Wide
 * must hold the exact value until it is turned into an int64_t or a double. The span helpers at
 * the end are checked against exact unsigned distances and Wide quotients. No test sets shared
 * state, so they can run in any order.
 */
#include "kernel/YTickMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/YTime.h"

namespace {

using ytick::Wide;

TEST(YTickMathTest, SaturatingSumsHoldAtTheEnds)
{
    struct Case {
        int64_t a, b, sum, difference;
    };
    // Sum and difference clamp separately, so one row can be exact in the first and saturated in
    // the second: INT64_MAX and INT64_MIN add up to -1, while their difference of 2^64 - 1 becomes
    // INT64_MAX.
    const Case cases[] = {
        {1, 2, 3, -1},
        {INT64_MAX, 1, INT64_MAX, INT64_MAX - 1},
        {INT64_MIN, -1, INT64_MIN, INT64_MIN + 1},
        {INT64_MAX, INT64_MIN, -1, INT64_MAX},
        {INT64_MIN, INT64_MAX, -1, INT64_MIN},
        {-5, INT64_MIN, INT64_MIN, INT64_MAX - 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ytick::SaturatingAdd(c.a, c.b), c.sum) << c.a << " " << c.b;
        EXPECT_EQ(ytick::SaturatingSub(c.a, c.b), c.difference) << c.a << " " << c.b;
    }
    // The quotient here is 2^63, one above INT64_MAX; a plain int64_t division of these operands
    // is undefined in C++.
    EXPECT_EQ(ytick::SaturatingDivide(INT64_MIN, -1), INT64_MAX);
    EXPECT_EQ(ytick::SaturatingDivide(-7, 2), -3);
    // The first argument is the addend: INT64_MAX - 10 + 3 x 4 would be INT64_MAX + 2 and clamps,
    // while -10 + 3 x -4 is simply -22.
    EXPECT_EQ(ytick::SaturatingMultiplyAdd(INT64_MAX - 10, 3, 4), INT64_MAX);
    EXPECT_EQ(ytick::SaturatingMultiplyAdd(-10, 3, -4), -22);
    EXPECT_EQ(ytick::SaturatingMultiplyAdd(0, INT64_MIN, 2), INT64_MIN);
}

TEST(YTickMathTest, CountStepsNeverWrapsAndKeepsItsCap)
{
    struct Case {
        int64_t start, stop, period, cap, steps;
    };
    // Both ends count, so 0 to 10 by 10 gives two steps. A stop before the start, a period of zero
    // or less, or a cap of zero gives none. The full range is 2 x INT64_MAX + 1 ticks long, so a
    // period of INT64_MAX gives three steps, although that length does not fit an int64_t.
    const Case cases[] = {
        {0, 0, 10, 100, 1},
        {0, 9, 10, 100, 1},
        {0, 10, 10, 100, 2},
        {5, 4, 10, 100, 0},
        {0, 10, 0, 100, 0},
        {0, 10, -1, 100, 0},
        {0, 10, 1, 0, 0},
        {INT64_MIN, INT64_MAX, INT64_MAX, 100, 3},
        {INT64_MIN, INT64_MAX, 1, 100, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ytick::CountSteps(c.start, c.stop, c.period, c.cap), c.steps) << c.start << " " << c.period;
}

TEST(YTickMathTest, WideIsExact)
{
    const Wide big = Wide::Product(INT64_MAX, INT64_MAX); // 2^126 - 2^64 + 1
    EXPECT_GT(big, Wide(INT64_MAX));
    EXPECT_EQ(big.Saturated(), INT64_MAX);
    EXPECT_EQ((-big).Saturated(), INT64_MIN);
    EXPECT_EQ(Wide::Product(INT64_MIN, -1) - Wide(1), Wide(INT64_MAX));
    EXPECT_EQ(Wide::Product(-3, 5), Wide(-15));
    // Clamping midway would end at INT64_MIN + 1, so this passes only if INT64_MIN - 1 is held
    // exactly.
    EXPECT_EQ((Wide(INT64_MIN) - Wide(1) + Wide(1)).Saturated(), INT64_MIN);
    EXPECT_LT(Wide(-1), Wide(0));
    EXPECT_EQ(ytick::Difference(INT64_MIN, INT64_MAX), Wide::FromUnsigned(UINT64_MAX));
    EXPECT_EQ(Wide::Product(3, ytick::Difference(INT64_MIN, INT64_MAX)).DividedBy(3),
              Wide::FromUnsigned(UINT64_MAX));
    EXPECT_EQ(Wide(-7).DividedBy(2), Wide(-3)); // toward zero
    EXPECT_EQ(big.DividedBy(1), big);
    // Conversions round as the exact value would: doubles are 4,096 apart
    // just above 2^64, so 2^64 + 2,049 rounds up, 2^64 + 2,048 and
    // 2^64 + 6,144 are ties that go to the even neighbour.
    const Wide twoTo64 = Wide::FromUnsigned(UINT64_MAX) + Wide(1);
    const double d64 = 18446744073709551616.0;
    EXPECT_EQ((twoTo64 + Wide(1)).ToDouble(), d64);
    EXPECT_EQ((twoTo64 + Wide(2049)).ToDouble(), d64 + 4096.0);
    EXPECT_EQ((twoTo64 + Wide(2048)).ToDouble(), d64);
    EXPECT_EQ((twoTo64 + Wide(6144)).ToDouble(), d64 + 8192.0);
    EXPECT_EQ(Wide(-5).ToDouble(), -5.0);
    // Doubles just below 2^126 are 2^73 apart, so the missing 2^64 - 1 is rounded away.
    EXPECT_EQ((-big).ToDouble(), -std::ldexp(1.0, 126));
}

TEST(YTickMathTest, WideProductsAndRemaindersAreExact)
{
    const Wide twoTo64 = Wide::FromUnsigned(UINT64_MAX) + Wide(1);
    // (2^64 + 1) x 2^32 = 2^96 + 2^32: the high words take part.
    const Wide twoTo96 = Wide::Product(INT64_C(1) << 48, INT64_C(1) << 48);
    EXPECT_EQ((twoTo64 + Wide(1)) * Wide(INT64_C(1) << 32), twoTo96 + Wide(INT64_C(1) << 32));
    EXPECT_EQ(-(twoTo64 + Wide(1)) * Wide(-(INT64_C(1) << 32)), twoTo96 + Wide(INT64_C(1) << 32));
    EXPECT_EQ(-twoTo64 * Wide(3), -(twoTo64 + twoTo64 + twoTo64));
    EXPECT_EQ(Wide(1000000000000000LL) * Wide(1000000000000000LL),
              Wide::Product(1000000000000000000LL, 1000000000000LL)); // 10^30
    EXPECT_EQ(Wide(-3) * Wide(5), Wide(-15));
    const Wide big = Wide::Product(INT64_MAX, INT64_MAX); // 2^126 - 2^64 + 1
    EXPECT_EQ(big * Wide(-1), -big);
    // Remainders take the value's sign, as the quotient goes toward zero.
    EXPECT_EQ(Wide(17).RemainderBy(10), Wide(7));
    EXPECT_EQ(Wide(-17).RemainderBy(10), Wide(-7));
    // INT64_MAX ends in 7 and 7 x 7 is 49, so its square ends in 9.
    EXPECT_EQ(big.RemainderBy(10), Wide(9));
    EXPECT_EQ((-big).RemainderBy(10), Wide(-9));
    // The low 64 bits, as a sum of ticks wraps.
    EXPECT_EQ((twoTo64 + Wide(5)).Wrapped(), 5);
    EXPECT_EQ((Wide(INT64_MAX) + Wide(1)).Wrapped(), INT64_MIN);
    EXPECT_EQ(Wide(-1).Wrapped(), -1);
}

TEST(YTickMathTest, WideIsExactAtTheEndsOfItsRange)
{
    const Wide twoTo126 = Wide::Product(INT64_MIN, INT64_MIN);
    // The 1 comes off before the second 2^126 is added, because 2^127 itself is out of range.
    const Wide highest = twoTo126 - Wide(1) + twoTo126; // 2^127 - 1
    const Wide lowest = -highest - Wide(1);             // -2^127
    // A carry into a high word of INT64_MAX, the sum still in range.
    EXPECT_EQ(Wide(-1) + highest, twoTo126 - Wide(2) + twoTo126);
    EXPECT_EQ(highest - Wide(1), twoTo126 - Wide(2) + twoTo126);
    // Here the minus applies to the remainder, in the next check to the value; both must agree.
    // 2^127 - 1 ends in 7.
    EXPECT_EQ(-highest.RemainderBy(10), Wide(-7));
    EXPECT_EQ((-highest).RemainderBy(10), Wide(-7));
    // -2^127 has no positive counterpart, yet its quotients and remainders do.
    EXPECT_EQ(lowest.DividedBy(2), -twoTo126);
    EXPECT_EQ(lowest.RemainderBy(10), Wide(-8));
    EXPECT_EQ(lowest.DividedBy(1), lowest);
}

TEST(YTickMathTest, SecondsAndSpans)
{
    EXPECT_EQ(ytick::kTicksPerSecond, YTime::kTicksPerSecond);
    EXPECT_EQ(ytick::SecondsBetween(0, 3 * ytick::kTicksPerSecond), 3.0);
    EXPECT_EQ(ytick::SecondsBetween(INT64_MIN, INT64_MAX), 18446744073709551615.0 / ytick::kTicksPerSecond);
    EXPECT_EQ(ytick::SecondsBetween(INT64_MAX, INT64_MIN), -18446744073709551615.0 / ytick::kTicksPerSecond);
    EXPECT_EQ(ytick::DifferenceToDouble(-1, INT64_MAX), 9223372036854775808.0);
    EXPECT_EQ(ytick::Distance(INT64_MIN, INT64_MAX), UINT64_MAX);
    EXPECT_EQ(ytick::Advance(INT64_MIN, UINT64_MAX), INT64_MAX);
    EXPECT_EQ(ytick::Retreat(INT64_MAX, UINT64_MAX), INT64_MIN);
    struct Case {
        int64_t start, stop, period;
        uint64_t whole;
        bool part;
    };
    const Case cases[] = {
        {0, 10, 3, 3, true}, {0, 9, 3, 3, false}, {5, 5, 7, 0, false}, {INT64_MIN, INT64_MAX, 1, UINT64_MAX, false},
        {INT64_MIN, INT64_MAX, INT64_MAX, 2, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a call that never writes it fails.
        bool part = !c.part;
        EXPECT_EQ(ytick::SpanCount(c.start, c.stop, c.period, &part), c.whole) << c.start << " " << c.period;
        EXPECT_EQ(part, c.part);
        // Covering rounds up: 0 to 10 by 3 holds three whole spans and a part, so four are needed.
        EXPECT_EQ(ytick::CoveringSpanCount(c.start, c.stop, c.period), c.whole + (c.part ? 1 : 0)) << c.start;
    }
    EXPECT_EQ(ytick::SpanQuotient(10, 0, 3), Wide(-3));
    EXPECT_EQ(ytick::SpanQuotient(0, 10, -3), Wide(-3));
    EXPECT_EQ(ytick::SpanQuotient(INT64_MIN, INT64_MAX, 1), Wide::FromUnsigned(UINT64_MAX));
    // Both operands are negative: -(2^64 - 1) over -2^63 is just under 2 and is cut to 1.
    EXPECT_EQ(ytick::SpanQuotient(INT64_MAX, INT64_MIN, INT64_MIN), Wide(1));
}

} // namespace
