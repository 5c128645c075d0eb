// Checked arithmetic on 64-bit tick counts.
//
// Times are int64_t ticks, and sums of them (spans, extrapolation limits,
// periods times counts) reach past the 64-bit range at the ends of the
// time line, where a wrapped sum would turn a long span into a negative
// one. These helpers saturate at the ends of the range, or compute
// exactly in a 128-bit value built from two 64-bit words, in standard C++.
#pragma once

#include <cmath>
#include <cstdint>

#include "kernel/YCompiler.h"

namespace ytick {

constexpr int64_t kTicksPerSecond = 46186158000LL;

// a + b and a - b, held at the ends of the 64-bit range.
inline int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (Y_LIKELY(!ybits::AddOverflows(a, b, &sum)))
        return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

inline int64_t SaturatingSub(int64_t a, int64_t b)
{
    int64_t difference;
    if (Y_LIKELY(!ybits::SubOverflows(a, b, &difference)))
        return difference;
    return b < 0 ? INT64_MAX : INT64_MIN;
}

// to - from for to >= from: every such distance fits 64 unsigned bits.
inline uint64_t Distance(int64_t from, int64_t to) { return static_cast<uint64_t>(to) - static_cast<uint64_t>(from); }

// from + d, for a distance that lands inside the range.
inline int64_t Advance(int64_t from, uint64_t d) { return static_cast<int64_t>(static_cast<uint64_t>(from) + d); }
// from - d, likewise.
inline int64_t Retreat(int64_t from, uint64_t d) { return static_cast<int64_t>(static_cast<uint64_t>(from) - d); }

// How many times from start to stop, inclusive, lie period apart starting
// at start: 0 when stop is before start or period or cap is not positive,
// at most cap. Sampling loops walk that many steps instead of comparing a
// growing time with stop, which could wrap at the end of the range.
inline int64_t CountSteps(int64_t start, int64_t stop, int64_t period, int64_t cap)
{
    if (stop < start || period <= 0 || cap <= 0)
        return 0;
    const uint64_t steps = Distance(start, stop) / static_cast<uint64_t>(period);
    return steps >= static_cast<uint64_t>(cap) ? cap : static_cast<int64_t>(steps) + 1;
}

// a / b toward zero for b != 0, held at INT64_MAX for INT64_MIN / -1.
inline int64_t SaturatingDivide(int64_t a, int64_t b)
{
    if (b == -1 && a == INT64_MIN)
        return INT64_MAX;
    return a / b;
}

// A signed 128-bit integer for exact sums of products of ticks and counts.
class Wide {
public:
    constexpr Wide() = default;
    constexpr Wide(int64_t v) : mHigh(v < 0 ? -1 : 0), mLow(static_cast<uint64_t>(v)) {} // NOLINT: a widening

    static Wide FromUnsigned(uint64_t v)
    {
        Wide w;
        w.mLow = v;
        return w;
    }
    // a * b, exactly.
    static Wide Product(int64_t a, int64_t b) { return Product(a, Wide(b)); }
    // a * b for a b of magnitude below 2^64 (a difference of two ticks).
    static Wide Product(int64_t a, const Wide& b)
    {
        const bool negative = (a < 0) != b.IsNegative();
        const uint64_t magnitude = b.IsNegative() ? (-b).mLow : b.mLow;
        Wide w = UnsignedProduct(Magnitude(a), magnitude);
        return negative ? -w : w;
    }

    Wide operator-() const
    {
        Wide w;
        // In unsigned words, so that -2^127 wraps to itself as the words would.
        w.mLow = ~mLow + 1;
        w.mHigh = static_cast<int64_t>(~static_cast<uint64_t>(mHigh) + (w.mLow == 0 ? 1 : 0));
        return w;
    }
    Wide& operator+=(const Wide& o)
    {
        // The high words add as unsigned words: a carry into a high word of
        // INT64_MAX must not overflow when the sum itself fits.
        const uint64_t low = mLow + o.mLow;
        mHigh = static_cast<int64_t>(static_cast<uint64_t>(mHigh) + static_cast<uint64_t>(o.mHigh) + (low < mLow ? 1 : 0));
        mLow = low;
        return *this;
    }
    Wide& operator-=(const Wide& o) { return *this += -o; }
    // The product modulo 2^128: exact whenever the true product fits.
    Wide& operator*=(const Wide& o)
    {
        Wide w = UnsignedProduct(mLow, o.mLow);
        w.mHigh = static_cast<int64_t>(static_cast<uint64_t>(w.mHigh) + static_cast<uint64_t>(mHigh) * o.mLow +
                                       mLow * static_cast<uint64_t>(o.mHigh));
        return *this = w;
    }
    friend Wide operator+(Wide a, const Wide& b) { return a += b; }
    friend Wide operator-(Wide a, const Wide& b) { return a -= b; }
    friend Wide operator*(Wide a, const Wide& b) { return a *= b; }

    friend bool operator<(const Wide& a, const Wide& b)
    {
        return a.mHigh != b.mHigh ? a.mHigh < b.mHigh : a.mLow < b.mLow;
    }
    friend bool operator>(const Wide& a, const Wide& b) { return b < a; }
    friend bool operator<=(const Wide& a, const Wide& b) { return !(b < a); }
    friend bool operator>=(const Wide& a, const Wide& b) { return !(a < b); }
    friend bool operator==(const Wide& a, const Wide& b) { return a.mHigh == b.mHigh && a.mLow == b.mLow; }
    friend bool operator!=(const Wide& a, const Wide& b) { return !(a == b); }

    bool IsNegative() const { return mHigh < 0; }

    // The value held at the ends of the 64-bit range.
    int64_t Saturated() const
    {
        if (mHigh > 0 || (mHigh == 0 && mLow > static_cast<uint64_t>(INT64_MAX)))
            return INT64_MAX;
        if (mHigh < -1 || (mHigh == -1 && mLow < static_cast<uint64_t>(INT64_MIN)))
            return INT64_MIN;
        return static_cast<int64_t>(mLow);
    }

    // The value modulo 2^64, as a 64-bit sum of ticks wraps.
    int64_t Wrapped() const { return static_cast<int64_t>(mLow); }

    // The quotient toward zero by a divisor of 1 to 2^32 - 1.
    Wide DividedBy(uint32_t divisor) const
    {
        const bool negative = IsNegative();
        const Wide m = negative ? -*this : *this;
        const uint64_t words[4] = {static_cast<uint64_t>(m.mHigh) >> 32, static_cast<uint64_t>(m.mHigh) & 0xFFFFFFFFu,
                                   m.mLow >> 32, m.mLow & 0xFFFFFFFFu};
        uint64_t quotient[4];
        uint64_t remainder = 0;
        for (int i = 0; i < 4; ++i) {
            const uint64_t current = (remainder << 32) | words[i];
            quotient[i] = current / divisor;
            remainder = current % divisor;
        }
        Wide q;
        q.mHigh = static_cast<int64_t>((quotient[0] << 32) | quotient[1]);
        q.mLow = (quotient[2] << 32) | quotient[3];
        return negative ? -q : q;
    }
    // What is left after DividedBy: it takes the sign of the value.
    Wide RemainderBy(uint32_t divisor) const { return *this - DividedBy(divisor) * Wide(divisor); }

    // The nearest double (ties to even), as a conversion of the exact value.
    double ToDouble() const
    {
        if (IsNegative())
            return -(-*this).ToDouble();
        const uint64_t high = static_cast<uint64_t>(mHigh);
        if (high == 0)
            return static_cast<double>(mLow);
        // The top 64 bits, with every bit shifted out folded into the lowest
        // one: it lies far below the double's rounding position, so the one
        // conversion rounds as the exact value would.
        const int shift = 64 - ybits::CountLeadingZeros64(high);
        const uint64_t top = (high << (64 - shift)) | (mLow >> shift);
        const uint64_t lost = mLow & ((uint64_t(1) << shift) - 1);
        return std::ldexp(static_cast<double>(top | (lost != 0 ? 1 : 0)), shift);
    }

private:
    static uint64_t Magnitude(int64_t v) { return v < 0 ? ~static_cast<uint64_t>(v) + 1 : static_cast<uint64_t>(v); }
    static Wide UnsignedProduct(uint64_t a, uint64_t b)
    {
        const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
        const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
        Wide w;
        w.mLow = (middle << 32) | (p00 & 0xFFFFFFFFu);
        w.mHigh = static_cast<int64_t>(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32));
        return w;
    }

    int64_t mHigh = 0;
    uint64_t mLow = 0;
};

// Seconds from `from` to `to` (to - from), the exact tick difference
// converted to double and divided by the ticks of a second.
inline double SecondsBetween(int64_t from, int64_t to)
{
    int64_t d;
    if (Y_LIKELY(!ybits::SubOverflows(to, from, &d)))
        return static_cast<double>(d) / static_cast<double>(kTicksPerSecond);
    return (Wide(to) - Wide(from)).ToDouble() / static_cast<double>(kTicksPerSecond);
}

// The exact difference to - from as a double.
inline double DifferenceToDouble(int64_t from, int64_t to)
{
    int64_t d;
    if (Y_LIKELY(!ybits::SubOverflows(to, from, &d)))
        return static_cast<double>(d);
    return (Wide(to) - Wide(from)).ToDouble();
}

// Whole periods from start to stop (start <= stop, period > 0); `remainder`
// tells whether a part period is left over.
inline uint64_t SpanCount(int64_t start, int64_t stop, int64_t period, bool* remainder = nullptr)
{
    const uint64_t span = Distance(start, stop);
    const uint64_t p = static_cast<uint64_t>(period);
    if (remainder)
        *remainder = span % p != 0;
    return span / p;
}

// Periods needed to cover start to stop (start <= stop, period > 0): the
// span count, plus one for a part period.
inline uint64_t CoveringSpanCount(int64_t start, int64_t stop, int64_t period)
{
    bool part;
    const uint64_t whole = SpanCount(start, stop, period, &part);
    return whole + (part ? 1 : 0);
}

// a + n * p held at the ends of the range.
inline int64_t SaturatingMultiplyAdd(int64_t a, int64_t n, int64_t p) { return (Wide(a) + Wide::Product(n, p)).Saturated(); }

// to - from, exactly.
inline Wide Difference(int64_t from, int64_t to) { return Wide(to) - Wide(from); }

// (stop - start) / period toward zero, exactly; period must not be 0.
inline Wide SpanQuotient(int64_t start, int64_t stop, int64_t period)
{
    const bool forward = stop >= start;
    const uint64_t span = forward ? Distance(start, stop) : Distance(stop, start);
    const uint64_t divisor = period < 0 ? ~static_cast<uint64_t>(period) + 1 : static_cast<uint64_t>(period);
    const Wide q = Wide::FromUnsigned(span / divisor);
    return forward == (period > 0) ? q : -q;
}

} // namespace ytick
