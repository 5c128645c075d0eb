// Field file: writing records and values, reading fields, blocks and values.
#include "fileio/native/YMoxFieldFile.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <limits>

#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxFieldBlock.h"
#include "fileio/native/YMoxFieldFileInternal.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxStream.h"
#include "kernel/YCompiler.h"
#include "kernel/YFile.h"
#include "kernel/YNumberText.h"
#include "kernel/YPath.h"

namespace {

const char kNotClosed[] = "Begin Field error last field not closed";
const char kNotOpened[] = "Write field error : Field not opened";
const char kNullValue[] = "Write field error : Y_NULL value";
const char kNameTooLong[] = "Write field error : field name longer than 255 bytes";
const char kTooDeep[] = "Write field error : blocks nested more than 199 deep";
const char kNoBlock[] = "Write field error : no block open";
const char kTooLarge[] = "Write field error : file passes the 2 GiB limit of record offsets";
const char kRawIncomplete[] = "Write field error : raw value shorter than its length";
const char kTooDeepRead[] = "blocks nested more than 199 deep";


// Largest end offset a record may carry (the stream's position limit).
constexpr uint64_t kMaxOffset = YMoxStream::kMaxPosition;

const char* SkipLeadingBlanks(const char* text, const char* end)
{
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r'))
        ++text;
    return text;
}

// Leading blanks and an optional sign; negative tells whether it was '-'.
const char* SkipBlanksAndSign(const char* text, const char* end, bool* negative)
{
    const char* p = SkipLeadingBlanks(text, end);
    if (p < end && (*p == '+' || *p == '-')) {
        *negative = *p == '-';
        ++p;
    }
    return p;
}

inline bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

const uint64_t kPow10Int[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many of the eight characters at p are decimal digits before the
// first that is not one (0 to 8), with their value in *value. The eight
// bytes are taken as one 64-bit word, which reads a number's digits without
// a branch for each one (a loop over digits mispredicts where each number
// ends).
inline unsigned LeadingDigits(const char* p, uint64_t* value)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first character is the low byte");
    uint64_t w;
    std::memcpy(&w, p, 8);
    // A digit byte (0x30..0x39) has high nibble 3, and so has the byte plus
    // 6. A carry out of a byte only happens above 0xF9, which is no digit,
    // and only changes bytes after it: the first non-digit is found exactly.
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    constexpr uint64_t kThrees = 0x3030303030303030ull;
    const uint64_t other = ((w & kHigh) ^ kThrees) | (((w + 0x0606060606060606ull) & kHigh) ^ kThrees);
    const unsigned n = other != 0 ? static_cast<unsigned>(ybits::CountTrailingZeros64(other)) / 8 : 8;
    if (n == 0) {
        *value = 0;
        return 0;
    }
    // The n digits moved to the top of the word: the bytes below them read
    // as leading zeros. The digit bytes minus '0' borrow nothing.
    uint64_t v = (w - kThrees) << (8 * (8 - n));
    // Neighbouring digits into two-digit numbers (bytes 0, 2, 4 and 6; no
    // byte passes 99, so nothing carries), then those four into one.
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >> 32;
    *value = v;
    return n;
}

const double kPow10[23] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// Whether text[0, n) holds a zero byte. Most strings are short: they are
// tested here a word at a time (the last word overlapping the one before)
// rather than through a library call.
inline bool HasZeroByte(const char* text, size_t n)
{
    if (n < 8) {
        for (size_t i = 0; i < n; ++i)
            if (text[i] == 0)
                return true;
        return false;
    }
    if (n > 64)
        return std::memchr(text, 0, n) != nullptr;
    bool found = false;
    for (size_t i = 0;; i += 8) {
        const size_t at = i + 8 <= n ? i : n - 8;
        uint64_t w;
        std::memcpy(&w, text + at, 8);
        found |= moxcodec::HasZeroByte(w);
        if (at != i || i + 8 == n)
            break;
    }
    return found;
}

// The digits from p on, appended to m (which may wrap: callers count the
// digits and give up past 19); where they end.
inline const char* TakeDigits(const char* p, const char* end, uint64_t* m)
{
    uint64_t v = *m;
    while (end - p >= 8) {
        uint64_t digits;
        const unsigned n = LeadingDigits(p, &digits);
        v = v * kPow10Int[n] + digits;
        p += n;
        if (n < 8) {
            *m = v;
            return p;
        }
    }
    for (; p < end && IsDigit(*p); ++p)
        v = v * 10 + static_cast<unsigned>(*p - '0');
    *m = v;
    return p;
}

// Decimal integer at the start of a text, as the C run time's conversion
// reads it (blanks, sign, digits; 0 when there is no number). Values
// beyond 64 bits saturate.
inline int64_t ParseInteger(const char* text, size_t n, const char** stop = nullptr)
{
    const char* end = text + n;
    bool negative = false;
    const char* p = SkipBlanksAndSign(text, end, &negative);
    uint64_t value = 0;
    // Up to 19 digits cannot pass 64 bits: they are read here; longer
    // numbers and texts without a digit take the library's conversion.
    const char* const limit = end - p > 19 ? p + 19 : end;
    const char* const q = TakeDigits(p, limit, &value);
    std::from_chars_result r{q, std::errc()};
    if (q == p || (q < end && IsDigit(*q)))
        r = std::from_chars(p, end, value);
    if (stop)
        *stop = r.ptr;
    if (r.ec == std::errc::result_out_of_range)
        return negative ? INT64_MIN : INT64_MAX;
    if (r.ec != std::errc())
        return 0;
    if (negative)
        return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MIN
                                                        : -static_cast<int64_t>(value);
    return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
}

// A plain decimal ("12.5", "0.001", "3e-7") whose digits make an integer
// of at most 2^53 and whose scale is within 10^22: that integer and the
// power of ten are exact doubles, so one multiplication or division rounds
// the value correctly, as a full conversion does. False for anything else
// (more than 19 significant digits, large exponents, "inf", a dangling
// 'e'): the full conversion reads those.
inline bool ParseDecimalFast(const char* p, const char* end, double* value, const char** stop)
{
    const char* const begin = p;
    while (p < end && *p == '0')
        ++p;
    uint64_t m = 0;
    const char* const significant = p;
    p = TakeDigits(p, end, &m);
    ptrdiff_t digits = p - significant;
    ptrdiff_t scale = 0;
    bool any = p != begin;
    if (p < end && *p == '.') {
        ++p;
        const char* fraction = p;
        if (digits == 0) {
            // Zeros right behind the point only scale the digits after them.
            while (p < end && *p == '0')
                ++p;
            scale = fraction - p;
            if (scale < -400)
                return false;
            any = any || p != fraction;
            fraction = p;
        }
        p = TakeDigits(p, end, &m);
        digits += p - fraction;
        scale -= p - fraction;
        any = any || p != fraction;
    }
    if (!any || digits > 19)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        bool negative = false;
        if (e < end && (*e == '+' || *e == '-')) {
            negative = *e == '-';
            ++e;
        }
        if (e >= end || !IsDigit(*e))
            return false;
        int x = 0;
        for (; e < end && IsDigit(*e); ++e) {
            if (x > 10000)
                return false;
            x = x * 10 + (*e - '0');
        }
        scale += negative ? -x : x;
        p = e;
    }
    if (m == 0) {
        *value = 0.0;
        *stop = p;
        return true;
    }
    if (m > (uint64_t(1) << 53) || scale < -22 || scale > 22)
        return false;
    const double d = static_cast<double>(m);
    *value = scale >= 0 ? d * kPow10[scale] : d / kPow10[-scale];
    *stop = p;
    return true;
}

// m / 10^k for the up to 19 digits of a number with k of them behind the
// point, when m is too large for a double to hold exactly (17-digit texts
// of full-precision values): in extended precision m and 10^k (k <= 19) are
// exact, so the quotient is rounded once, to 64 significant bits. Rounding
// that again to 53 bits gives the correctly rounded double unless the
// quotient lies exactly halfway between two doubles (its low 11 bits
// 0x400), where the true value may lie on either side: false then, and
// where extended precision is not at hand, for the full conversion.
inline bool DivideExtended(uint64_t m, ptrdiff_t k, double* value)
{
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
    static const long double kPow10Extended[20] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                   1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                   1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};
    if (k < 0 || k > 19)
        return false;
    const long double q = static_cast<long double>(m) / kPow10Extended[k];
    uint64_t significand;
    std::memcpy(&significand, &q, sizeof significand);
    if ((significand & 0x7FF) == 0x400)
        return false;
    *value = static_cast<double>(q);
    return true;
#else
    static_cast<void>(m);
    static_cast<void>(k);
    static_cast<void>(value);
    return false;
#endif
}

// The number as the writer writes most of them: an optional '-', digits,
// optionally '.' and more digits, 19 digits at most, no blank and no
// exponent, of a value that one exact division or none gives (as in
// ParseDecimalFast). Where it ends, the value in *value; null for any other
// text, which ParseRealText then reads.
inline const char* ParsePlainDecimal(const char* p, const char* end, double* value)
{
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    const char* const start = p;
    uint64_t m = 0;
    p = TakeDigits(p, end, &m);
    ptrdiff_t digits = p - start;
    ptrdiff_t scale = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        p = TakeDigits(p, end, &m);
        scale = fraction - p;
        digits -= scale;
    }
    // At most 19 digits: the scale is within 10^-19, an exact power.
    if (digits == 0 || digits > 19 || (p < end && (*p == 'e' || *p == 'E')))
        return nullptr;
    double d;
    if (m <= (uint64_t(1) << 53)) {
        d = static_cast<double>(m);
        if (scale != 0)
            d /= kPow10[-scale];
    } else if (!DivideExtended(m, -scale, &d)) {
        return nullptr;
    }
    *value = negative ? -d : d;
    return p;
}

double ParseRealText(const char* text, size_t n, const char** stop);

// The decimal number at the start of a text, as the C run time's
// conversion reads it (0 when there is none); stop, when given, gets where
// the number ended. The common plain form is read inline, in the caller's
// loop.
inline double ParseReal(const char* text, size_t n, const char** stop = nullptr)
{
    double value;
    if (const char* q = ParsePlainDecimal(text, text + n, &value)) {
        if (stop)
            *stop = q;
        return value;
    }
    return ParseRealText(text, n, stop);
}

// Every text ParsePlainDecimal leaves: blanks, '+', exponents, long or
// exotic numbers, no number at all.
Y_NOINLINE double ParseRealText(const char* text, size_t n, const char** stop)
{
    const char* end = text + n;
    bool negative = false;
    const char* p = SkipBlanksAndSign(text, end, &negative);
    double value = 0.0;
    if (p < end && (*p == '-' || *p == '+')) {
        // A second sign: no number (the conversion below would take a '-').
        if (stop)
            *stop = text;
        return 0.0;
    }
    const char* after = p;
    if (ParseDecimalFast(p, end, &value, &after)) {
        if (stop)
            *stop = after;
        return negative ? -value : value;
    }
    const auto r = std::from_chars(p, end, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small 0 (from_chars leaves the
        // value), told by where the first nonzero digit stands.
        value = IsNumberTextOverflow(p, r.ptr) ? HUGE_VAL : 0.0;
    } else if (r.ec != std::errc()) {
        // No number: 0 without the sign, as the C run time answers.
        if (stop)
            *stop = r.ptr;
        return 0.0;
    }
    if (stop)
        *stop = r.ptr;
    return negative ? -value : value;
}

// The next ASCII value read as a number by parse (text, length, stop).
// Inside a run of plain values the number is read straight from the run,
// whose next ',' it ends at, instead of looking for that ',' first.
template <class Parse>
bool NextAsciiNumber(YMoxFieldBlock& block, Parse parse)
{
    const char* p;
    const char* e;
    if (block.PeekRun(&p, &e) || (block.EnterRun() && block.PeekRun(&p, &e))) {
        const char* stop = p;
        parse(p, static_cast<size_t>(e - p), &stop);
        block.TakeRunValue(stop);
        return true;
    }
    const char* text;
    uint32_t n;
    if (!block.NextText(&text, &n))
        return false;
    parse(text, n, nullptr);
    return true;
}

// Subnormal values: nonzero, with a binary exponent (as frexp reports it,
// value = m * 2^e with 0.5 <= |m| < 1) below -1021 for a double and below
// -125 for a float, which is where the stored exponent field is zero.
inline bool IsSubnormal(double value)
{
    const uint64_t bits = moxcodec::DoubleBits(value);
    return (bits & 0x7FF0000000000000ull) == 0 && (bits & 0x000FFFFFFFFFFFFFull) != 0;
}

inline bool IsSubnormal(float value)
{
    const uint32_t bits = moxcodec::FloatBits(value);
    return (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
}

// The value of an ASCII number read as a double or a float: subnormal
// values (frexp exponent under -1021 for a double, -125 for a float) read
// as 0; the smallest normal values are kept.
template <class T>
T AsciiNumber(double value);

template <>
inline double AsciiNumber<double>(double value)
{
    return IsSubnormal(value) ? 0.0 : value;
}

template <>
inline float AsciiNumber<float>(double value)
{
    const float v = static_cast<float>(value);
    return IsSubnormal(v) ? 0.0f : v;
}

// An ASCII number text read as a value of T, the one conversion of the
// typed reads and the array reads: doubles and floats as AsciiNumber takes
// them, 32-bit integers as the low 32 bits of the 64-bit integer read.
// stop, when given, gets where the number ended.
template <class T>
T AsciiValue(const char* text, size_t n, const char** stop);

template <>
inline double AsciiValue<double>(const char* text, size_t n, const char** stop)
{
    return AsciiNumber<double>(ParseReal(text, n, stop));
}

template <>
inline float AsciiValue<float>(const char* text, size_t n, const char** stop)
{
    return AsciiNumber<float>(ParseReal(text, n, stop));
}

template <>
inline int32_t AsciiValue<int32_t>(const char* text, size_t n, const char** stop)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ParseInteger(text, n, stop))));
}

// The binary value kind that an array of T takes in one loop: its letter,
// payload size and decoding, as the typed read of T decodes its own kind.
template <class T>
struct FixedKind;

template <>
struct FixedKind<double> {
    static constexpr char kLetter = moxfmt::kDouble;
    static constexpr uint32_t kSize = 8;
    static double Load(const unsigned char* p, bool swap) { return moxcodec::BitsDouble(moxcodec::Load64(p, swap)); }
};

template <>
struct FixedKind<float> {
    static constexpr char kLetter = moxfmt::kFloat;
    static constexpr uint32_t kSize = 4;
    static float Load(const unsigned char* p, bool swap) { return moxcodec::BitsFloat(moxcodec::Load32(p, swap)); }
};

template <>
struct FixedKind<int32_t> {
    static constexpr char kLetter = moxfmt::kInt;
    static constexpr uint32_t kSize = 4;
    static int32_t Load(const unsigned char* p, bool swap) { return static_cast<int32_t>(moxcodec::Load32(p, swap)); }
};

// Characters that end or split an unquoted ASCII value: the reader takes a
// character value of one of them only when it is quoted.
inline bool SplitsAsciiValue(char c)
{
    return c == '"' || c == ',' || c == ':' || c == '@' || c == '{' || c == '}' || c == ' ' ||
           c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text between the quotes of a quoted ASCII text: the text itself, each
// quote doubled.
std::string DoubleQuotes(const char* text, size_t n)
{
    std::string out;
    out.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        out += text[i];
        if (text[i] == '"')
            out += '"';
    }
    return out;
}

// Seconds to ticks without overflowing the 64-bit count.
YTime SecondsToTime(double seconds)
{
    if (std::isnan(seconds))
        return YTime(0);
    const double limit = 9.2e18 / static_cast<double>(YTime::kTicksPerSecond);
    if (seconds >= limit)
        return YTime(YTime::kInfinite);
    if (seconds <= -limit)
        return YTime(YTime::kMinusInfinite);
    YTime t;
    t.SetSecondDouble(seconds);
    return t;
}

// "%.15g" by the standard conversion at that precision: exact, and slower.
size_t FormatPrecise(double value, char* out, size_t size)
{
    return static_cast<size_t>(std::to_chars(out, out + size, value, std::chars_format::general, 15).ptr - out);
}

// The significant digits of a decimal number, its sign and the decimal
// exponent of its first digit.
struct DecimalDigits {
    char digits[24];
    size_t count = 0;
    int exponent = 0;
    bool negative = false;
};

// Reads the scientific form to_chars writes ("-d.ddde-XX"); false when it
// has no exponent.
bool ReadScientific(const char* p, const char* end, DecimalDigits& d)
{
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    while (p < end && *p != 'e') {
        if (*p != '.') {
            if (d.count == sizeof d.digits)
                break;
            d.digits[d.count++] = *p;
        }
        ++p;
    }
    if (p >= end)
        return false;
    const char* e = p + 1;
    const bool negativeExponent = e < end && *e == '-';
    if (e < end && (*e == '+' || *e == '-'))
        ++e;
    while (e < end)
        d.exponent = d.exponent * 10 + (*e++ - '0');
    if (negativeExponent)
        d.exponent = -d.exponent;
    return true;
}

// 16 or 17 digits rounded to 15, trailing zeros dropped. Rounding them gives
// the digits of the exact value unless they lie within a few units of the
// midpoint: false then, and the exact value must decide.
bool RoundTo15Digits(DecimalDigits& d)
{
    const int rest = (d.digits[15] - '0') * 10 + (d.count > 16 ? d.digits[16] - '0' : 0);
    if (rest >= 48 && rest <= 52)
        return false;
    d.count = 15;
    if (rest > 50) {
        int i = 14;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits[0] = '1';
            for (int k = 1; k < 15; ++k)
                d.digits[k] = '0';
            ++d.exponent;
        }
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return true;
}

// "%g" uses the scientific form below 1e-4 and from 1e15 on.
bool TakesScientificForm(int exponent) { return exponent < -4 || exponent >= 15; }

// "d.ddde+XX" as "%g" writes it (at least two exponent digits).
size_t WriteScientific(const DecimalDigits& d, char* out)
{
    size_t k = 0;
    if (d.negative)
        out[k++] = '-';
    out[k++] = d.digits[0];
    if (d.count > 1) {
        out[k++] = '.';
        for (size_t i = 1; i < d.count; ++i)
            out[k++] = d.digits[i];
    }
    out[k++] = 'e';
    out[k++] = d.exponent < 0 ? '-' : '+';
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    if (e >= 100)
        out[k++] = static_cast<char>('0' + e / 100);
    out[k++] = static_cast<char>('0' + (e / 10) % 10);
    out[k++] = static_cast<char>('0' + e % 10);
    return k;
}

// "ddd.ddd" or "0.000ddd" as "%g" writes it.
size_t WriteFixed(const DecimalDigits& d, char* out)
{
    size_t k = 0;
    if (d.negative)
        out[k++] = '-';
    if (d.exponent >= 0) {
        const size_t whole = static_cast<size_t>(d.exponent) + 1;
        for (size_t i = 0; i < whole; ++i)
            out[k++] = i < d.count ? d.digits[i] : '0';
        if (d.count > whole) {
            out[k++] = '.';
            for (size_t i = whole; i < d.count; ++i)
                out[k++] = d.digits[i];
        }
    } else {
        out[k++] = '0';
        out[k++] = '.';
        for (int i = -1; i > d.exponent; --i)
            out[k++] = '0';
        for (size_t i = 0; i < d.count; ++i)
            out[k++] = d.digits[i];
    }
    return k;
}

// "%.15g" of any double, whatever the locale. The shortest text that reads
// back as the value has the same digits as "%.15g" whenever it has at most
// 15 of them (15-digit decimals lie farther apart than doubles); longer ones
// are rounded to 15 digits unless they lie next to a rounding midpoint,
// where the exact conversion decides.
size_t FormatDouble15Slow(double value, char* out, size_t size)
{
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    // Subnormal values carry fewer digits: they take the precision path.
    if (r.ec != std::errc() || !std::isfinite(value) || (value != 0.0 && std::fabs(value) < 2.2250738585072014e-308))
        return FormatPrecise(value, out, size);
    DecimalDigits d;
    if (!ReadScientific(sci, r.ptr, d))
        return FormatPrecise(value, out, size);
    if (d.count > 15) {
        if (!RoundTo15Digits(d))
            return FormatPrecise(value, out, size);
        if (TakesScientificForm(d.exponent))
            return WriteScientific(d, out);
    } else if (TakesScientificForm(d.exponent)) {
        // The scientific form is the same text as "%.15g" gives.
        const size_t n = static_cast<size_t>(r.ptr - sci);
        std::memcpy(out, sci, n);
        return n;
    }
    return WriteFixed(d, out);
}

// Powers of ten that a 64-bit significand holds exactly (5^27 < 2^64).
const long double kPow10L[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline uint64_t DigitPair(uint32_t v)
{
    uint16_t pair;
    std::memcpy(&pair, kDigitPairs + 2 * v, 2);
    return pair;
}

// Eight decimal digits of v (below 10^8) as characters, the first in the
// low byte.
inline uint64_t EightDigits(uint32_t v)
{
    const uint32_t high = v / 10000u, low = v % 10000u;
    return DigitPair(high / 100u) | (DigitPair(high % 100u) << 16) | (DigitPair(low / 100u) << 32) |
           (DigitPair(low % 100u) << 48);
}

// Stores 16 bytes: the digit characters of (w0, w1) from digit `from` on
// (0 .. 15), the places past the 16th filled with zero bytes.
inline void StoreDigitsFrom(char* out, uint64_t w0, uint64_t w1, size_t from)
{
    uint64_t a, b;
    if (from == 0) {
        a = w0;
        b = w1;
    } else if (from < 8) {
        const unsigned shift = static_cast<unsigned>(from) * 8;
        a = (w0 >> shift) | (w1 << (64 - shift));
        b = w1 >> shift;
    } else {
        a = w1 >> ((from - 8) * 8);
        b = 0;
    }
    std::memcpy(out, &a, 8);
    std::memcpy(out + 8, &b, 8);
}

// The 15 significant digits of a positive normal double as "%.15g" rounds
// them (an integer in [1e14, 1e15)) and the decimal exponent of the first.
// The value is scaled by an exact power of ten in extended precision, which
// rounds once (relative error below 2^-64, under 1e-4 on the scaled value):
// unless the scaled value lies that close to a rounding midpoint, rounding
// it to an integer gives the digits of the exact decimal expansion. False
// when the value is out of the exactly scaled range or near a midpoint.
bool Digits15(double a, uint64_t* digits, int* exponent)
{
    // The x87 extended format: 64-bit significand in the low 8 bytes.
    if (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10)
        return false;
    const int e2 = static_cast<int>((moxcodec::DoubleBits(a) >> 52) & 0x7FF) - 1023;
    // floor(e2 * log10(2)), possibly one low; the scaling below corrects it.
    const int e10 = e2 >= 0 ? (e2 * 78913) >> 18 : -((-e2 * 78913 + 262143) >> 18);
    int k = 14 - e10;
    for (int tries = 0; tries < 3; ++tries) {
        if (k > 27 || k < -27)
            return false;
        const long double s = k >= 0 ? static_cast<long double>(a) * kPow10L[k]
                                     : static_cast<long double>(a) / kPow10L[-k];
        if (s < 1e14L) {
            ++k;
            continue;
        }
        if (s >= 1e15L) {
            --k;
            continue;
        }
        // Adding 2^63 leaves a unit in the last place of 1: the sum is s
        // rounded to the nearest integer, and its significand (the low 8
        // bytes of the extended format) is 2^63 plus that integer. This
        // avoids a conversion instruction that switches rounding modes.
        const long double rounded = s + 9223372036854775808.0L;
        const long double off = s - (rounded - 9223372036854775808.0L); // exact, in [-0.5, 0.5]
        if (off > 0.499L || off < -0.499L)
            return false;
        uint64_t m;
        std::memcpy(&m, &rounded, sizeof m);
        m -= 9223372036854775808ull;
        int x = 14 - k;
        if (m == 1000000000000000ull) {
            m = 100000000000000ull;
            ++x;
        }
        *digits = m;
        *exponent = x;
        return true;
    }
    return false;
}

// "%.15g" of a double, whatever the locale: the digits from Digits15 laid
// out as "%g" does (fixed for exponents -4 .. 14, else d.ddde+XX; trailing
// zeros dropped). Other values take the slow path.
size_t FormatDouble15(double value, char* out, size_t size)
{
    const double a = std::fabs(value);
    uint64_t m;
    int exponent;
    if (!(a >= 2.2250738585072014e-308 && a <= 1.7976931348623157e308) || !Digits15(a, &m, &exponent))
        return FormatDouble15Slow(value, out, size);
    // The digits as characters in two words, byte i of the pair being
    // digit i (the 16th is '0'): they are moved as words, never stored
    // piecewise and loaded back, which would stall the store buffer.
    const uint32_t u = static_cast<uint32_t>(m / 10000000u); // digits 0-7
    const uint32_t v = static_cast<uint32_t>(m % 10000000u); // digits 8-14
    const uint64_t w0 = EightDigits(u);
    const uint64_t w1 = EightDigits(v * 10u);
    size_t nd;
    if (const uint64_t x = w1 ^ 0x3030303030303030ull)
        nd = 16 - static_cast<size_t>(ybits::CountLeadingZeros64(x) / 8);
    else
        nd = 8 - static_cast<size_t>(ybits::CountLeadingZeros64(w0 ^ 0x3030303030303030ull) / 8); // digit 0 is never '0'
    if (size < 32)
        return FormatDouble15Slow(value, out, size);
    size_t k = 0;
    if (std::signbit(value))
        out[k++] = '-';
    if (exponent < -4 || exponent >= 15) {
        out[k] = static_cast<char>(w0);
        out[k + 1] = '.';
        StoreDigitsFrom(out + k + 2, w0, w1, 1);
        k += nd > 1 ? nd + 1 : 1;
        out[k++] = 'e';
        out[k++] = exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        if (e >= 100)
            out[k++] = static_cast<char>('0' + e / 100);
        out[k++] = static_cast<char>('0' + (e / 10) % 10);
        out[k++] = static_cast<char>('0' + e % 10);
        return k;
    }
    if (exponent >= 0) {
        // Whole part (zeros past the digits), then '.' and the rest.
        const size_t whole = static_cast<size_t>(exponent) + 1;
        StoreDigitsFrom(out + k, w0, w1, 0);
        if (nd > whole) {
            StoreDigitsFrom(out + k + whole + 1, w0, w1, whole);
            out[k + whole] = '.';
            return k + nd + 1;
        }
        return k + whole;
    }
    // "0.", -exponent - 1 zeros, the digits.
    std::memcpy(out + k, "0.000000", 8);
    k += 2 + static_cast<size_t>(-exponent - 1);
    StoreDigitsFrom(out + k, w0, w1, 0);
    return k + nd;
}

const char kEmpty[] = "";

} // namespace

// --- writing: output buffer -------------------------------------------------------

void YMoxFieldFile::BeginOutputAt(uint64_t position)
{
    mOutSize = 0;
    SetOutputBase(position);
}

void YMoxFieldFile::SetOutputBase(uint64_t position)
{
    mOutBase = position;
    mOutLimit = kOutputChunk - static_cast<size_t>(position % kOutputChunk) + kOutputSlack;
}

void YMoxFieldFile::Put(const void* data, size_t n)
{
    if (n > kOutputChunk) {
        if (!FlushOutput())
            return;
        const size_t written = mStream->Write(data, n);
        SetOutputBase(mOutBase + written);
        if (written != n || mStream->IsError())
            mError.SetLastErrorID(eNoSpace);
        return;
    }
    unsigned char* o = Reserve(n);
    if (o)
        std::memcpy(o, data, n);
}

void YMoxFieldFile::Put32(uint32_t v)
{
    unsigned char b[4];
    moxcodec::Store32(b, v, mSwapped);
    Put(b, 4);
}

bool YMoxFieldFile::FlushOutput()
{
    if (mWindow)
        SettleWriter();
    if (mOutSize == 0 || !mStream)
        return true;
    // Reading (in read-write mode) may have moved the stream meanwhile.
    if (mStream->Tell() != static_cast<int64_t>(mOutBase) &&
        mStream->SetPosition(static_cast<int64_t>(mOutBase)) != 0) {
        mOutSize = 0;
        mError.SetLastErrorID(eNoSpace);
        return false;
    }
    const size_t written = mStream->Write(mOut.Data(), mOutSize);
    const bool ok = written == mOutSize && !mStream->IsError();
    SetOutputBase(mOutBase + written);
    mOutSize = 0;
    if (!ok && mError.GetLastErrorID() != eNoSpace)
        mError.SetLastErrorID(eNoSpace);
    return ok;
}

void YMoxFieldFile::PatchAt(uint64_t offset, const unsigned char* bytes, size_t n)
{
    if (mWindow)
        SettleWriter();
    if (offset >= mOutBase) {
        if (offset - mOutBase + n <= mOutSize)
            std::memcpy(mOut.Data() + (offset - mOutBase), bytes, n);
        return;
    }
    if (!FlushOutput())
        return;
    bool ok = mStream->SetPosition(static_cast<int64_t>(offset)) == 0;
    ok = ok && mStream->Write(bytes, n) == n;
    ok = mStream->SetPosition(static_cast<int64_t>(mOutBase)) == 0 && ok;
    if (!ok || mStream->IsError())
        mError.SetLastErrorID(eNoSpace);
}

void YMoxFieldFile::CheckStreamError()
{
    if (mStream && mStream->IsError() && !mError.HasError())
        mError.SetLastErrorID(eNoSpace);
}

bool YMoxFieldFile::FlushWholeChunk()
{
    // The bytes up to the file's next multiple of kOutputChunk go out; the
    // few after it move to the front of the buffer. Once the output stands
    // at such a multiple, every full buffer hands the stream one whole
    // piece at its place, in one call.
    const uint64_t boundary = (mOutBase / kOutputChunk + 1) * kOutputChunk;
    if (mOutBase + mOutSize <= boundary)
        return FlushOutput();
    const size_t head = static_cast<size_t>(boundary - mOutBase);
    const size_t tail = mOutSize - head;
    mOutSize = head;
    if (!FlushOutput())
        return false;
    std::memmove(mOut.Data(), mOut.Data() + head, tail);
    mOutSize = tail;
    return true;
}

unsigned char* YMoxFieldFile::ReserveSlow(size_t n)
{
    if (mOutSize + n > mOutLimit && (!FlushWholeChunk() || (mOutSize + n > kOutputCapacity && !FlushOutput())))
        return nullptr;
    if (!mOut.Data()) {
        if (!mOut.Allocate(kOutputCapacity)) {
            mError.SetLastError(eNoSpace, "No space left on device : no memory for the output buffer");
            return nullptr;
        }
    }
    unsigned char* p = mOut.Data() + mOutSize;
    mOutSize += n;
    return p;
}

void YMoxFieldFile::ValueListTooLong()
{
    mError.SetLastError(eInvalidData, kTooLarge);
}

// --- writing: records -----------------------------------------------------------------

void YMoxFieldFile::PatchRecordHeader(uint64_t end)
{
    // The counts patched in must hold the values still in an open window.
    if (mWindow)
        SettleWriter();
    Slot& slot = mSlots[mDepth];
    if (slot.start == 0)
        return;
    slot.end = static_cast<uint32_t>(end);
    unsigned char b[12];
    moxcodec::Store32(b, slot.end, mSwapped);
    moxcodec::Store32(b + 4, slot.count, mSwapped);
    moxcodec::Store32(b + 8, slot.length, mSwapped);
    PatchAt(slot.start, b, 12);
}

void YMoxFieldFile::WriteNullRecord()
{
    if (mWindow)
        SettleWriter();
    const uint64_t p = OutputPosition();
    if (p + moxfmt::kNullRecordSize > kMaxOffset) {
        mError.SetLastError(eInvalidData, kTooLarge);
        return;
    }
    PatchRecordHeader(p);
    // A null record is never patched: the slot is emptied at once.
    mSlots[mDepth] = Slot();
    static const unsigned char zeros[moxfmt::kNullRecordSize] = {};
    Put(zeros, sizeof zeros);
}

bool YMoxFieldFile::CheckOpenFieldSlow()
{
    if (mRawRemaining != 0) {
        mError.SetLastError(eInvalidData, kRawIncomplete);
        return false;
    }
    if (mOpenFieldCount == 0)
        mError.SetLastError(eInvalidData, kNotOpened);
    return true;
}

void YMoxFieldFile::RawValueShort()
{
    mError.SetLastError(eInvalidData, kRawIncomplete);
}

void YMoxFieldFile::CountValue(uint32_t encodedSize)
{
    Slot& slot = mSlots[mDepth];
    if (static_cast<uint64_t>(slot.length) + encodedSize > kMaxOffset) {
        mError.SetLastError(eInvalidData, kTooLarge);
        return;
    }
    ++slot.count;
    slot.length += encodedSize;
    ++mOpenFieldCount;
}

void YMoxFieldFile::PutValueHeader(char letter, uint32_t payload)
{
    PutByte(static_cast<unsigned char>(letter));
    CountValue(1 + payload);
}

void YMoxFieldFile::FieldWriteBegin(const char* name)
{
    if (!CanWrite())
        return;
    if (!name) {
        mError.SetLastError(eInvalidData, kNullValue);
        return;
    }
    if (mRawRemaining != 0) {
        mError.SetLastError(eInvalidData, kRawIncomplete);
        return;
    }
    if (mOpenFieldCount != 0)
        mError.SetLastError(eInvalidData, kNotClosed);

    size_t n = std::strlen(name);
    if (!mBinary) {
        mContinuationIndent = mDepth * mDepth + 4;
        mColumn = mContinuationIndent;
        AsciiIndent(mDepth);
        AsciiQuoteName(name);
        Put(": ", 2);
        mOpenFieldCount = 1;
        return;
    }
    // A quoted name is stored without its quotes.
    if (n > 0 && name[0] == '"') {
        ++name;
        n = n >= 2 ? n - 2 : 0;
    }
    if (n > static_cast<size_t>(moxfmt::kMaxNameLength)) {
        mError.SetLastError(eInvalidData, kNameTooLong);
        return;
    }
    const uint64_t p = OutputPosition();
    if (p + moxfmt::kRecordHeaderSize + n > kMaxOffset) {
        mError.SetLastError(eInvalidData, kTooLarge);
        return;
    }
    PatchRecordHeader(p);
    Slot& slot = mSlots[mDepth];
    slot.start = static_cast<uint32_t>(p);
    slot.end = slot.count = slot.length = 0;
    // The header's end, counts and lengths are filled in when the record
    // ends (PatchRecordHeader).
    if (unsigned char* o = Reserve(moxfmt::kRecordHeaderSize + n)) {
        std::memset(o, 0, moxfmt::kRecordHeaderSize - 1);
        o[moxfmt::kRecordHeaderSize - 1] = static_cast<unsigned char>(n);
        std::memcpy(o + moxfmt::kRecordHeaderSize, name, n);
    }
    mOpenFieldCount = 1;
    // The field's fixed-size values go straight into the buffer.
    OpenWriterWindow(mOwnWindow);
}

void YMoxFieldFile::AsciiWriteFloat(float value)
{
    // "%f" with its trailing zeros and then a trailing '.' removed.
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::fixed, 6);
    size_t n = static_cast<size_t>(r.ptr - text);
    if (std::memchr(text, '.', n)) {
        while (n > 0 && text[n - 1] == '0')
            --n;
        if (n > 0 && text[n - 1] == '.')
            --n;
    }
    // Six decimals lose small values (FLT_MIN and everything under 5e-7
    // would read back as 0) and the low digits of others. A normal value
    // whose text reads back as another float is written as the shortest text
    // that reads back as it, in exponent form where that is shorter. The
    // reader rounds the text to a double first: the rare text that rounds
    // twice to a neighbour is replaced by the double's own text, exact.
    const auto readsBack = [value](const char* t, size_t k) {
        return static_cast<float>(ParseReal(t, k)) == value;
    };
    if (std::isnormal(value) && !readsBack(text, n)) {
        n = static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
        if (!readsBack(text, n))
            n = static_cast<size_t>(std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr - text);
    }
    AsciiValueText(text, n, false);
}

void YMoxFieldFile::AsciiWriteInteger(int64_t value)
{
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value);
    AsciiValueText(text, static_cast<size_t>(r.ptr - text), false);
}

void YMoxFieldFile::AsciiWriteChar(char value)
{
    if (!SplitsAsciiValue(value)) {
        AsciiValueText(&value, 1, false);
        return;
    }
    // A character that would end or split the value is written as a
    // one-character quoted text, still behind a ',' like any character.
    const std::string quoted = '"' + DoubleQuotes(&value, 1) + '"';
    AsciiValueText(quoted.data(), quoted.size(), false);
}

void YMoxFieldFile::AsciiWriteDouble(double value)
{
    char text[48];
    size_t n = FormatDouble15(value, text, sizeof text);
    // Fifteen digits of a normal value next to DBL_MIN can round below it,
    // and the reader takes such a text as subnormal and reads 0; next to
    // DBL_MAX they can round past it, which reads as infinity. Those values
    // are written with 17 digits, which always read back exactly.
    const double a = std::fabs(value);
    const bool nearMin = a >= DBL_MIN && a < 2 * DBL_MIN;
    const bool nearMax = a > DBL_MAX / 2 && a <= DBL_MAX;
    if ((nearMin && std::fabs(ParseReal(text, n)) < DBL_MIN) || (nearMax && std::isinf(ParseReal(text, n))))
        n = static_cast<size_t>(
            std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr - text);
    AsciiValueText(text, n, false);
}

void YMoxFieldFile::WriteStringValue(const char* bytes, size_t n, bool pack)
{
    if (!mBinary) {
        // Between its quotes a text is written as it is, line ends and
        // backslashes included; only a quote of its own is doubled, so that
        // it does not close the text.
        if (!std::memchr(bytes, '"', n)) {
            AsciiValueText(bytes, n, true);
            return;
        }
        const std::string doubled = DoubleQuotes(bytes, n);
        AsciiValueText(doubled.data(), doubled.size(), true);
        return;
    }
    if (n > kMaxOffset) {
        mError.SetLastError(eInvalidData, kTooLarge);
        return;
    }
    // The first "::" of a packed text.
    const char* split = nullptr;
    for (const char* c = bytes; pack && c + 1 < bytes + n;) {
        c = static_cast<const char*>(std::memchr(c, ':', static_cast<size_t>(bytes + n - 1 - c)));
        if (!c)
            break;
        if (c[1] == ':') {
            split = c;
            break;
        }
        ++c;
    }
    // Letter, length and text in one piece of the buffer when they fit it.
    unsigned char* o = n <= kOutputChunk - 5 ? Reserve(5 + n) : nullptr;
    if (!o) {
        WriteLongString(bytes, n, split);
        return;
    }
    o[0] = static_cast<unsigned char>(moxfmt::kString);
    moxcodec::Store32(o + 1, static_cast<uint32_t>(n), mSwapped);
    if (!split) {
        std::memcpy(o + 5, bytes, n);
    } else {
        // "Class::Name" is stored as "Name", 0x00, 0x01, "Class".
        const size_t before = static_cast<size_t>(split - bytes);
        std::memcpy(o + 5, split + 2, n - before - 2);
        o[5 + n - before - 2] = 0x00;
        o[5 + n - before - 1] = moxfmt::kPackMark;
        std::memcpy(o + 5 + n - before, bytes, before);
    }
    CountValue(5 + static_cast<uint32_t>(n));
}

void YMoxFieldFile::WriteLongString(const char* bytes, size_t n, const char* split)
{
    // Longer than the buffer, or the buffer failed: piece by piece.
    PutValueHeader(moxfmt::kString, 4 + static_cast<uint32_t>(n));
    Put32(static_cast<uint32_t>(n));
    if (!split) {
        Put(bytes, n);
        return;
    }
    const size_t before = static_cast<size_t>(split - bytes);
    Put(split + 2, n - before - 2);
    const unsigned char mark[2] = {0x00, moxfmt::kPackMark};
    Put(mark, 2);
    Put(bytes, before);
}

void YMoxFieldFile::FieldWriteString(const char* text)
{
    if (!CanWrite())
        return;
    if (!text) {
        mError.SetLastError(eInvalidData, kNullValue);
        return;
    }
    if (!CheckOpenField())
        return;
    WriteStringValue(text, std::strlen(text), true);
    if (mBinary)
        OpenWriterWindow(mOwnWindow);
}

void YMoxFieldFile::FieldWriteTime(YTime time)
{
    if (GetCurrentSectionVersion() > moxfmt::kTicksTimeVersion)
        FieldWriteInt64(time.Get());
    else
        FieldWriteDouble(time.GetSecondDouble());
}

void YMoxFieldFile::FieldWriteTimeSpan(const YTimeSpan& span)
{
    FieldWriteTime(span.GetStart());
    FieldWriteTime(span.GetStop());
}

// --- writing: the value writer's window ---------------------------------------------------

void YMoxFieldFile::OpenWriterWindow(YMoxValueWindow& window)
{
    // Called after a field's name, a text or a checked value was written:
    // unless that failed, the field is open, no raw value is unfinished and
    // the buffer exists. CanWrite also settles another window. A
    // byte-swapped file (one appended to in its own order) takes the
    // checked writes.
    if (!CanWrite() || !mBinary || mSwapped)
        return;
    const Slot& slot = mSlots[mDepth];
    const size_t listRoom = slot.length < kMaxValueListLength ? kMaxValueListLength - slot.length : 0;
    const size_t bufferRoom = mOutLimit > mOutSize ? mOutLimit - mOutSize : 0;
    window.start = window.at = mOut.Data() + mOutSize;
    window.end = window.at + (listRoom < bufferRoom ? listRoom : bufferRoom);
    window.count = 0;
    mWindow = &window;
}

void YMoxFieldFile::SettleWriter()
{
    YMoxValueWindow& w = *mWindow;
    mWindow = nullptr;
    mOutSize = static_cast<size_t>(w.at - mOut.Data());
    Slot& slot = mSlots[mDepth];
    slot.count += w.count;
    slot.length += static_cast<uint32_t>(w.at - w.start);
    mOpenFieldCount += static_cast<int>(w.count);
    w = YMoxValueWindow();
}

void YMoxFieldFile::WriteValueSlow(YMoxValueWindow& window, char type, uint64_t bits)
{
    // The checked write settles the open window (through CanWrite), then
    // flushes, formats or fails as it always does.
    WriteTypedValue(type, bits);
    OpenWriterWindow(window);
}

void YMoxFieldFile::WriteTypedValue(char type, uint64_t bits)
{
    if (!CanWrite() || !CheckOpenField())
        return;
    if (!mBinary) {
        switch (type) {
        case moxfmt::kChar: AsciiWriteChar(static_cast<char>(bits)); break;
        case moxfmt::kInt: AsciiWriteInteger(static_cast<int32_t>(static_cast<uint32_t>(bits))); break;
        case moxfmt::kInt64: AsciiWriteInteger(static_cast<int64_t>(bits)); break;
        case moxfmt::kFloat: AsciiWriteFloat(moxcodec::BitsFloat(static_cast<uint32_t>(bits))); break;
        default: AsciiWriteDouble(moxcodec::BitsDouble(bits)); break;
        }
        return;
    }
    unsigned char b[8];
    if (type == moxfmt::kChar) {
        b[0] = static_cast<unsigned char>(bits);
        WriteFixedValue(type, b, 1);
    } else if (type == moxfmt::kInt || type == moxfmt::kFloat) {
        moxcodec::Store32(b, static_cast<uint32_t>(bits), mSwapped);
        WriteFixedValue(type, b, 4);
    } else {
        moxcodec::Store64(b, bits, mSwapped);
        WriteFixedValue(type, b, 8);
    }
}

bool YMoxFieldFile::FieldWriteRawHeader(uint32_t length)
{
    if (!CanWrite())
        return false;
    if (mRawRemaining != 0) {
        mError.SetLastError(eInvalidData, kRawIncomplete);
        return false;
    }
    if (mOpenFieldCount == 0) {
        mError.SetLastError(eInvalidData, kNotOpened);
        return false;
    }
    if (!mBinary) {
        ++mOpenFieldCount; // counts as a value, writes nothing
        return true;
    }
    if (static_cast<uint64_t>(length) + 5 > kMaxOffset) {
        mError.SetLastError(eInvalidData, kTooLarge);
        return false;
    }
    PutValueHeader(moxfmt::kRaw, 4 + length);
    Put32(length);
    mRawRemaining = length;
    return !mError.HasError();
}

bool YMoxFieldFile::FieldWriteRawBytes(const void* data, uint32_t length)
{
    if (!CanWrite())
        return false;
    if (!data) {
        mError.SetLastError(eInvalidData, kNullValue);
        return false;
    }
    if (!mBinary)
        return true;
    if (length > mRawRemaining) {
        mError.SetLastError(eInvalidData, kRawIncomplete);
        return false;
    }
    Put(data, length);
    mRawRemaining -= length;
    return !mError.HasError();
}

void YMoxFieldFile::FieldWriteRaw(const void* data, uint32_t length)
{
    if (!CanWrite())
        return;
    if (!data) {
        mError.SetLastError(eInvalidData, kNullValue);
        return;
    }
    // A failure stays in the error holder, which the caller reads.
    if (FieldWriteRawHeader(length))
        static_cast<void>(FieldWriteRawBytes(data, length));
}

bool YMoxFieldFile::FieldWriteEmbeddedFile(const char* path, const char* alternativePath)
{
    if (!CanWrite() || !mBinary)
        return false;
    // A relative name belongs to the project, not to whatever folder the
    // process runs in.
    const std::string first = ProjectPath(path);
    const std::string second = ProjectPath(alternativePath);
    YFile file;
    const std::string* opened = nullptr;
    if (!first.empty() && file.Open(first.c_str(), "rb"))
        opened = &first;
    else if (!second.empty() && file.Open(second.c_str(), "rb"))
        opened = &second;
    if (!opened)
        return false;
    std::string key(*opened);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (!mMediaNames.insert(key).second)
        return true; // embedded before
    if (!file.Seek(YFile::kFromEnd, 0))
        return false;
    const int64_t size = file.Tell();
    file.SeekSet(0);
    if (size < 0 || static_cast<uint64_t>(size) + 5 > kMaxOffset) {
        mError.SetLastError(eInvalidData, kTooLarge);
        return false;
    }
    if (!FieldWriteRawHeader(static_cast<uint32_t>(size)))
        return false;
    std::vector<unsigned char> chunk(static_cast<size_t>(
        size < moxfmt::kEmbedCopyChunk ? (size > 0 ? size : 1) : moxfmt::kEmbedCopyChunk));
    uint64_t left = static_cast<uint64_t>(size);
    while (left > 0) {
        const size_t want = static_cast<size_t>(left < chunk.size() ? left : chunk.size());
        const size_t got = file.Read(chunk.data(), want);
        if (got == 0)
            break;
        // A failed write stays in the error holder, answered below; the
        // copy goes on so that a short file is still told apart.
        static_cast<void>(FieldWriteRawBytes(chunk.data(), static_cast<uint32_t>(got)));
        left -= got;
    }
    if (left != 0) {
        // The file shrank while it was copied: the value would be short.
        mError.SetLastError(eReadError, "Read error : embedded file shorter than its size");
        return false;
    }
    return !mError.HasError();
}

std::string YMoxFieldFile::ProjectPath(const char* path) const
{
    if (!path || !*path)
        return std::string();
    if (!IsRelativePath(path) || mProjectFolder.empty())
        return path;
    const YString full = MakeAbsolutePath(mProjectFolder.c_str(), path);
    return std::string(full.GetBuffer());
}

void YMoxFieldFile::FieldWriteEnd()
{
    if (!CanWrite())
        return;
    if (mRawRemaining != 0) {
        mError.SetLastError(eInvalidData, kRawIncomplete);
        return;
    }
    if (!mBinary)
        Put("\n", 1);
    mOpenFieldCount = 0;
}

void YMoxFieldFile::FieldWriteBlockBegin()
{
    if (!CanWrite())
        return;
    if (mRawRemaining != 0) {
        mError.SetLastError(eInvalidData, kRawIncomplete);
        return;
    }
    if (mOpenFieldCount == 0)
        mError.SetLastError(eInvalidData, kNotOpened);
    if (mDepth + 1 >= moxfmt::kMaxDepth) {
        mError.SetLastError(eInvalidData, kTooDeep);
        return;
    }
    mOpenFieldCount = 0;
    if (!mBinary) {
        Put(" {\n", 3);
        ++mDepth;
        return;
    }
    ++mDepth;
    mSlots[mDepth] = Slot();
}

void YMoxFieldFile::FieldWriteBlockEnd()
{
    if (!CanWrite())
        return;
    if (mDepth == 0) {
        mError.SetLastError(eInvalidData, kNoBlock);
        return;
    }
    if (!mBinary) {
        --mDepth;
        AsciiIndent(mDepth);
        Put("}", 1);
        mOpenFieldCount = 0;
        return;
    }
    WriteNullRecord();
    --mDepth;
    mOpenFieldCount = 0;
}

void YMoxFieldFile::FieldWriteObjectBegin(const char* name, const char* value, const char* type)
{
    FieldWriteBegin(name);
    FieldWriteString(value);
    FieldWriteBlockBegin();
    if (type) {
        FieldWriteBegin("Type");
        FieldWriteString(type);
        FieldWriteEnd();
    }
}

void YMoxFieldFile::FieldWriteObjectEnd()
{
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

void YMoxFieldFile::FieldWriteComment(const char* text)
{
    if (!mStream || !mStream->IsOpen()) {
        if (!mError.HasError())
            mError.SetLastErrorID(eNotOpened);
        return;
    }
    if (!CanWrite() || mBinary)
        return;
    // Inside an open field the comment goes on lines of its own, and the
    // values after it continue on a continuation line: behind the values,
    // the ';' and the text would be read as more values.
    const bool inField = mOpenFieldCount > 0;
    if (inField)
        Put("\n", 1);
    if (!text || !*text) {
        AsciiIndent(mDepth);
        Put("\n", 1);
    } else {
        // Each line of the text is a comment line of its own: a line end
        // inside it would otherwise start a line that is read as fields.
        for (;;) {
            const char* lineEnd = std::strchr(text, '\n');
            const size_t n = lineEnd ? static_cast<size_t>(lineEnd - text) : std::strlen(text);
            AsciiIndent(mDepth);
            Put(";", 1);
            Put(text, n);
            Put("\n", 1);
            if (!lineEnd)
                break;
            text = lineEnd + 1;
        }
    }
    if (inField) {
        for (int left = mContinuationIndent; left > 0; --left)
            Put(" ", 1);
        mColumn = mContinuationIndent;
        // The first value behind the comment takes a separator as later
        // ones do: first on its line, a ';' character would start a comment.
        if (mOpenFieldCount == 1)
            mOpenFieldCount = 2;
    }
}

// --- writing: named values ---------------------------------------------------------------

namespace {

// A field of one value written by the given member.
template <class T, class Arg>
void WriteNamed(YMoxFieldFile& file, const char* name, T value, void (YMoxFieldFile::*write)(Arg))
{
    file.FieldWriteBegin(name);
    (file.*write)(value);
    file.FieldWriteEnd();
}

template <class T>
void WriteNamedArray(YMoxFieldFile& file, const char* name, const T* values, int count,
                     void (YMoxFieldFile::*write)(T))
{
    file.FieldWriteBegin(name);
    for (int i = 0; values && i < count; ++i)
        (file.*write)(values[i]);
    file.FieldWriteEnd();
}

} // namespace

void YMoxFieldFile::WriteField(const char* name, char value)
{
    WriteNamed(*this, name, value, &YMoxFieldFile::FieldWriteChar);
}

void YMoxFieldFile::WriteField(const char* name, int32_t value)
{
    WriteNamed(*this, name, value, &YMoxFieldFile::FieldWriteInt);
}

void YMoxFieldFile::WriteField(const char* name, int64_t value)
{
    WriteNamed(*this, name, value, &YMoxFieldFile::FieldWriteInt64);
}

void YMoxFieldFile::WriteField(const char* name, float value)
{
    WriteNamed(*this, name, value, &YMoxFieldFile::FieldWriteFloat);
}

void YMoxFieldFile::WriteField(const char* name, double value)
{
    WriteNamed(*this, name, value, &YMoxFieldFile::FieldWriteDouble);
}

void YMoxFieldFile::WriteField(const char* name, const char* text)
{
    WriteNamed(*this, name, text, &YMoxFieldFile::FieldWriteString);
}

void YMoxFieldFile::WriteField(const char* name, const YTimeSpan& span)
{
    WriteNamed<const YTimeSpan&>(*this, name, span, &YMoxFieldFile::FieldWriteTimeSpan);
}

void YMoxFieldFile::WriteFieldArray(const char* name, const int32_t* values, int count)
{
    WriteNamedArray(*this, name, values, count, &YMoxFieldFile::FieldWriteInt);
}

void YMoxFieldFile::WriteFieldArray(const char* name, const double* values, int count)
{
    WriteNamedArray(*this, name, values, count, &YMoxFieldFile::FieldWriteDouble);
}

// --- ASCII text output ------------------------------------------------------------------

void YMoxFieldFile::AsciiIndent(int depth)
{
    static const char blanks[] = "                                                                ";
    size_t n = static_cast<size_t>(depth) * moxfmt::kAsciiIndent;
    while (n > 0) {
        const size_t piece = n < sizeof blanks - 1 ? n : sizeof blanks - 1;
        Put(blanks, piece);
        n -= piece;
    }
}

void YMoxFieldFile::AsciiValueText(const char* text, size_t n, bool isString)
{
    const bool first = mOpenFieldCount <= 1;
    // Separator, text and closing quote in one piece of the output.
    const size_t opening = isString ? (first ? 1 : 3) : (first ? 0 : 1);
    const size_t added = opening + n + (isString ? 1 : 0);
    if (added <= kOutputChunk) {
        unsigned char* o = Reserve(added);
        if (!o)
            return;
        if (isString) {
            if (!first) {
                *o++ = ',';
                *o++ = ' ';
            }
            *o++ = '"';
        } else if (!first) {
            *o++ = ',';
        }
        std::memcpy(o, text, n);
        if (isString)
            o[n] = '"';
    } else {
        if (isString)
            Put(first ? "\"" : ", \"", opening);
        else if (!first)
            Put(",", 1);
        Put(text, n);
        if (isString)
            Put("\"", 1);
    }
    ++mOpenFieldCount;
    mColumn += static_cast<int>(added > 0x3FFFFFFF ? 0x3FFFFFFF : added);
    if (mColumn > moxfmt::kAsciiLineWidth) {
        // Continuation lines are indented by the continuation count of blanks.
        Put("\n", 1);
        static const char blanks[] = "                                                                ";
        size_t left = static_cast<size_t>(mContinuationIndent);
        while (left > 0) {
            const size_t piece = left < sizeof blanks - 1 ? left : sizeof blanks - 1;
            Put(blanks, piece);
            left -= piece;
        }
        mColumn = mContinuationIndent;
    }
}

void YMoxFieldFile::AsciiQuoteName(const char* name)
{
    const size_t n = std::strlen(name);
    if (n == 0) {
        // Written bare, the ':' alone would be no name at all, and the
        // values would join the field before.
        Put("\"\"", 2);
        return;
    }
    const bool startsQuoted = name[0] == '"';
    const bool endsQuoted = name[n - 1] == '"';
    // The name as read back: without the quotes it is taken to be quoted
    // with. A quote inside it is doubled, so that it does not end the name.
    const size_t innerStart = startsQuoted ? 1 : 0;
    const size_t innerEnd = (endsQuoted && n > innerStart) ? n - 1 : n;
    if (innerEnd > innerStart && std::memchr(name + innerStart, '"', innerEnd - innerStart)) {
        const std::string inner = DoubleQuotes(name + innerStart, innerEnd - innerStart);
        Put("\"", 1);
        Put(inner.data(), inner.size());
        Put("\"", 1);
        return;
    }
    if (startsQuoted) {
        Put(name, n);
        if (n == 1 || !endsQuoted)
            Put("\"", 1);
        return;
    }
    if (endsQuoted) {
        Put("\"", 1);
        Put(name, n);
        return;
    }
    // Braces too: unquoted, they would open or close a block. Vertical tab
    // and form feed are blanks to the reader: unquoted, they would be cut
    // off the ends of the name.
    if (std::strpbrk(name, "@:;, \t\n\r\v\f{}")) {
        Put("\"", 1);
        Put(name, n);
        Put("\"", 1);
        return;
    }
    Put(name, n);
}

// --- reading: fields and blocks -------------------------------------------------------------

int YMoxFieldFile::FieldReadRewind()
{
    if (!mCurrent)
        return 0;
    mCurrent->Rewind();
    return mCurrent->GetNameCount();
}

int YMoxFieldFile::FieldReadGetNameCount() const
{
    return mCurrent ? mCurrent->GetNameCount() : 0;
}

int YMoxFieldFile::FieldReadGetInstanceCount(const char* name)
{
    if (!mCurrent)
        return 0;
    const YMoxFieldEntry* f = mCurrent->Find(name);
    return f ? f->InstanceCount() : 0;
}

const char* YMoxFieldFile::FieldReadGetName(int index)
{
    if (!mCurrent)
        return kEmpty;
    const YMoxFieldEntry* f = mCurrent->GetSorted(index);
    return f ? f->name.c_str() : kEmpty;
}

bool YMoxFieldFile::ReadBeginRefused()
{
    if (mCurrent->TakeWindowFault())
        RecordDamage(*mCurrent);
    return false;
}

bool YMoxFieldFile::FieldReadBeginInstance(const char* name, int occurrence)
{
    if (!mCurrent)
        return false;
    YMoxFieldEntry* f = mCurrent->Find(name);
    if (!f || occurrence < 0 || occurrence >= f->InstanceCount()) {
        mCurrent->Deselect();
        return false;
    }
    f->readCursor = occurrence;
    return mCurrent->Select(f, occurrence) || ReadBeginRefused();
}

bool YMoxFieldFile::FieldReadBeginByIndex(int nameIndex, int occurrence)
{
    if (!mCurrent)
        return false;
    YMoxFieldEntry* f = mCurrent->GetSorted(nameIndex);
    if (!f || occurrence < 0 || occurrence >= f->InstanceCount()) {
        mCurrent->Deselect();
        return false;
    }
    f->readCursor = occurrence;
    return mCurrent->Select(f, occurrence) || ReadBeginRefused();
}

bool YMoxFieldFile::FieldReadIsBlock() const
{
    return mCurrent && mCurrent->GetSelected() && mCurrent->GetSelected()->nested != 0;
}

bool YMoxFieldFile::FieldReadBlockBegin()
{
    // A field without a block leaves the reader where it is: entering the
    // current block again would let a recursive walker recurse forever.
    if (!FieldReadIsBlock())
        return false;
    const YMoxFieldOccurrence& occ = *mCurrent->GetSelected();
    const uint64_t limit = mCurrent->IsBinary() ? occ.recordEnd : mCurrent->GetSource()->End();
    mCurrent = mCurrent->OpenChild(occ.nested, limit);
    // Every refusal leaves the new (empty) child current, as a failed parse
    // does, so that the caller's FieldReadBlockEnd returns to this level.
    if (mCurrent->GetDepth() >= moxfmt::kMaxDepth) {
        RecordDamage(kTooDeepRead, occ.nested, mCurrent->GetOwnerName());
        return false;
    }
    if (!mCurrent->Parse()) {
        RecordDamage(*mCurrent);
        return false;
    }
    return true;
}

void YMoxFieldFile::RecordDamage(const char* why, uint64_t offset, const std::string& field)
{
    std::string message = mError.GetErrorString(eCorrupted);
    message += " : ";
    message += why;
    message += " at byte ";
    message += std::to_string(offset);
    if (!field.empty()) {
        // Control bytes of a damaged name would cut or garble the text.
        message += " in '";
        for (const char c : field)
            message += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
        message += '\'';
    }
    mError.SetLastError(eCorrupted, message.c_str());
}

void YMoxFieldFile::RecordDamage(const YMoxFieldBlock& block)
{
    const YMoxFieldDamage& damage = block.GetDamage();
    RecordDamage(damage.why ? damage.why : "block unreadable", damage.offset, damage.field);
}

void YMoxFieldFile::FieldReadBlockEnd()
{
    if (!mCurrent || !mCurrent->GetParent())
        return;
    YMoxFieldBlock* parent = mCurrent->GetParent();
    mCurrent = parent;
    parent->CloseChild();
    if (!parent->ResumeValues() && parent->TakeWindowFault())
        RecordDamage(*parent);
}

int YMoxFieldFile::FieldReadGetValueCount() const
{
    return mCurrent && mCurrent->GetSelected() ? static_cast<int>(mCurrent->GetSelected()->count) : 0;
}

int YMoxFieldFile::FieldReadGetRemainingCount() const
{
    return mCurrent ? mCurrent->GetRemaining() : 0;
}

bool YMoxFieldFile::FieldReadCountFits(int64_t count, int64_t bytesPerItem)
{
    const bool reading = mImage && mCurrent;
    const uint64_t end = reading ? mImage->End() : 0;
    const uint64_t start = reading ? mCurrent->GetStart() : 0;
    const int64_t left = static_cast<int64_t>(start < end ? end - start : 0);
    int64_t needed = 0;
    if (reading && count >= 0 && bytesPerItem >= 1 && !ybits::MulOverflows(count, bytesPerItem, &needed) &&
        needed <= left)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "Count error : %lld items of %lld bytes, %lld bytes left in the file",
                  static_cast<long long>(count), static_cast<long long>(bytesPerItem), static_cast<long long>(left));
    mError.SetLastError(eCountError, text);
    return false;
}

// --- reading: values ------------------------------------------------------------------------

namespace {

// A binary value of any letter read as each typed read takes it: as a
// character only a 'C' value, as an integer of 64 bits the number of any
// fixed-size kind (and the first four payload bytes of the others), as a
// double only a 'D' or 'F' value; 0 otherwise.
char BinaryChar(char letter, const unsigned char* p)
{
    return letter == moxfmt::kChar ? static_cast<char>(p[0]) : 0;
}

int64_t BinaryInt64(char letter, const unsigned char* p, bool swap)
{
    switch (letter) {
    case moxfmt::kChar:
        return static_cast<unsigned char>(p[0]);
    case moxfmt::kInt:
        return static_cast<int32_t>(moxcodec::Load32(p, swap));
    case moxfmt::kInt64:
    case moxfmt::kDouble:
        return static_cast<int64_t>(moxcodec::Load64(p, swap));
    default:
        return moxcodec::Load32(p, swap);
    }
}

double BinaryDouble(char letter, const unsigned char* p, bool swap)
{
    if (letter == moxfmt::kDouble)
        return moxcodec::BitsDouble(moxcodec::Load64(p, swap));
    if (letter == moxfmt::kFloat)
        return moxcodec::BitsFloat(moxcodec::Load32(p, swap));
    return 0.0;
}

} // namespace

char YMoxFieldFile::FieldReadCharSlow()
{
    if (!mCurrent)
        return 0;
    if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kChar, 1))
        return static_cast<char>(p[0]);
    if (mCurrent->IsBinary()) {
        char letter;
        const unsigned char* p;
        uint32_t size;
        if (!mCurrent->NextBinary(&letter, &p, &size))
            return 0;
        return BinaryChar(letter, p);
    }
    const char* text;
    uint32_t n;
    if (!mCurrent->NextText(&text, &n))
        return 0;
    return n > 0 ? text[0] : 0;
}

const char* YMoxFieldFile::FieldReadString()
{
    if (!mCurrent)
        return kEmpty;
    uint32_t n;
    const unsigned char* p = mCurrent->NextString(&n);
    if (!p) {
        if (!mCurrent->IsBinary()) {
            const char* text;
            bool pairs = false;
            if (!mCurrent->NextText(&text, &n, &pairs))
                return kEmpty;
            char* kept = mCurrent->ScratchText(n);
            if (!kept)
                return kEmpty;
            std::memcpy(kept, text, n);
            kept[pairs ? UndoubleQuotes(kept, n) : n] = 0;
            return kept;
        }
        // A value of another kind is passed over.
        char letter;
        uint32_t size;
        mCurrent->NextBinary(&letter, &p, &size);
        return kEmpty;
    }
    if (n == 0)
        return kEmpty;
    if (const char* kept = mCurrent->KeepShortString(p, n))
        return kept;
    const char* bytes = reinterpret_cast<const char*>(p);
    if (!HasZeroByte(bytes, n))
        return mCurrent->KeepString(bytes, n);
    const void* zero = std::memchr(bytes, 0, n);
    const size_t z = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
    if (z + 1 < n && static_cast<unsigned char>(bytes[z + 1]) == moxfmt::kPackMark) {
        // "after", 0x00, 0x01, "before" holds "before::after".
        const char* before = bytes + z + 2;
        const size_t rest = n - z - 2;
        const void* end = std::memchr(before, 0, rest);
        const size_t beforeLength =
            end ? static_cast<size_t>(static_cast<const char*>(end) - before) : rest;
        char* text = mCurrent->ScratchText(beforeLength + 2 + z);
        if (!text)
            return kEmpty;
        std::memcpy(text, before, beforeLength);
        std::memcpy(text + beforeLength, "::", 2);
        std::memcpy(text + beforeLength + 2, bytes, z);
        text[beforeLength + 2 + z] = 0;
        return text;
    }
    return mCurrent->KeepString(bytes, z);
}

int32_t YMoxFieldFile::FieldReadIntSlow()
{
    if (!mCurrent)
        return 0;
    if (!mCurrent->IsBinary()) {
        int32_t v = 0;
        NextAsciiNumber(*mCurrent, [&v](const char* t, size_t n, const char** stop) { v = AsciiValue<int32_t>(t, n, stop); });
        return v;
    }
    if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kInt, 4))
        return static_cast<int32_t>(moxcodec::Load32(p, mCurrent->IsSwapped()));
    char letter;
    const unsigned char* p;
    uint32_t size;
    if (!mCurrent->NextBinary(&letter, &p, &size))
        return 0;
    const bool swap = mCurrent->IsSwapped();
    switch (letter) {
    case moxfmt::kChar:
        return static_cast<unsigned char>(p[0]);
    case moxfmt::kInt64:
    case moxfmt::kDouble:
        return static_cast<int32_t>(static_cast<uint32_t>(moxcodec::Load64(p, swap)));
    default:
        // 'I', 'F' and the length of 'S' and 'R': the first four payload bytes.
        return static_cast<int32_t>(moxcodec::Load32(p, swap));
    }
}

int64_t YMoxFieldFile::FieldReadInt64Slow()
{
    if (!mCurrent)
        return 0;
    if (!mCurrent->IsBinary()) {
        int64_t v = 0;
        NextAsciiNumber(*mCurrent, [&v](const char* t, size_t n, const char** stop) { v = ParseInteger(t, n, stop); });
        return v;
    }
    if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kInt64, 8))
        return static_cast<int64_t>(moxcodec::Load64(p, mCurrent->IsSwapped()));
    char letter;
    const unsigned char* p;
    uint32_t size;
    if (!mCurrent->NextBinary(&letter, &p, &size))
        return 0;
    return BinaryInt64(letter, p, mCurrent->IsSwapped());
}

double YMoxFieldFile::FieldReadDoubleSlow()
{
    if (!mCurrent)
        return 0.0;
    if (!mCurrent->IsBinary()) {
        double v = 0.0;
        NextAsciiNumber(*mCurrent, [&v](const char* t, size_t n, const char** stop) { v = AsciiValue<double>(t, n, stop); });
        return v;
    }
    char letter;
    const unsigned char* p;
    uint32_t size;
    if (!mCurrent->NextBinary(&letter, &p, &size))
        return 0.0;
    return BinaryDouble(letter, p, mCurrent->IsSwapped());
}

float YMoxFieldFile::FieldReadFloatSlow()
{
    if (!mCurrent)
        return 0.0f;
    if (!mCurrent->IsBinary()) {
        float v = 0.0f;
        NextAsciiNumber(*mCurrent, [&v](const char* t, size_t n, const char** stop) { v = AsciiValue<float>(t, n, stop); });
        return v;
    }
    if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kFloat, 4))
        return moxcodec::BitsFloat(moxcodec::Load32(p, mCurrent->IsSwapped()));
    char letter;
    const unsigned char* p;
    uint32_t size;
    if (!mCurrent->NextBinary(&letter, &p, &size))
        return 0.0f;
    const bool swap = mCurrent->IsSwapped();
    if (letter == moxfmt::kFloat)
        return moxcodec::BitsFloat(moxcodec::Load32(p, swap));
    if (letter == moxfmt::kDouble)
        return static_cast<float>(moxcodec::BitsDouble(moxcodec::Load64(p, swap)));
    return 0.0f;
}

YTime YMoxFieldFile::FieldReadTime()
{
    if (!mCurrent)
        return YTime(0);
    if (mCurrent->IsBinary()) {
        if (mCurrent->PeekLetter() == moxfmt::kInt64 && mCurrent->GetRemaining() > 0)
            return YTime(FieldReadInt64());
        return SecondsToTime(FieldReadDouble());
    }
    const char* text;
    uint32_t n;
    if (!mCurrent->NextText(&text, &n))
        return YTime(0);
    if (GetCurrentSectionVersion() > moxfmt::kTicksTimeVersion)
        return YTime(ParseInteger(text, n));
    return SecondsToTime(ParseReal(text, n));
}

bool YMoxFieldFile::FieldReadHeld(YMoxHeldValues& values)
{
    if (!mCurrent)
        return false;
    const YMoxFieldOccurrence* occ = mCurrent->GetSelected();
    if (!occ || static_cast<uint32_t>(mCurrent->GetRemaining()) != occ->count)
        return false;
    // With no value read, the cursor stands on the list's first byte, which
    // the block holds with the whole list while the field is selected (no
    // place in an ASCII file or an empty list).
    const unsigned char* at = mCurrent->PeekValueBytes();
    if (!at)
        return false;
    values = YMoxHeldValues(at, at + occ->length, occ->count, mCurrent->IsSwapped());
    return true;
}

bool YMoxHeldValues::Next(char* letter, const unsigned char** payload)
{
    const unsigned char* p = mAt;
    const size_t room = static_cast<size_t>(mEnd - p);
    if (mLeft == 0 || room == 0) {
        mLeft = 0;
        return false;
    }
    uint64_t n = YMoxFieldBlock::kFixedPayload[p[0]];
    if (p[0] == static_cast<unsigned char>(moxfmt::kString) || p[0] == static_cast<unsigned char>(moxfmt::kRaw))
        n = room >= 5 ? 4 + static_cast<uint64_t>(moxcodec::Load32(p + 1, mSwapped)) : room;
    if (n >= room) {
        // Not whole in the list: nothing more is read from it.
        mLeft = 0;
        return false;
    }
    *letter = static_cast<char>(p[0]);
    *payload = p + 1;
    mAt = p + 1 + n;
    --mLeft;
    return true;
}

void YMoxHeldValues::Skip()
{
    char letter;
    const unsigned char* p;
    static_cast<void>(Next(&letter, &p));
}

char YMoxHeldValues::CharSlow()
{
    char letter;
    const unsigned char* p;
    if (!Next(&letter, &p))
        return 0;
    return BinaryChar(letter, p);
}

int64_t YMoxHeldValues::Int64Slow()
{
    char letter;
    const unsigned char* p;
    if (!Next(&letter, &p))
        return 0;
    return BinaryInt64(letter, p, mSwapped);
}

double YMoxHeldValues::DoubleSlow()
{
    char letter;
    const unsigned char* p;
    if (!Next(&letter, &p))
        return 0.0;
    return BinaryDouble(letter, p, mSwapped);
}

YTime YMoxHeldValues::TimeSlow()
{
    // As FieldReadTime: ticks only from a whole 'L' value, else seconds.
    return SecondsToTime(Double());
}

YTimeSpan YMoxFieldFile::FieldReadTimeSpan()
{
    const YTime start = FieldReadTime();
    const YTime stop = FieldReadTime();
    return YTimeSpan(start, stop);
}

const void* YMoxFieldFile::FieldReadRaw(uint32_t* length)
{
    if (length)
        *length = 0;
    if (!mCurrent || !mCurrent->IsBinary())
        return nullptr;
    char letter;
    const unsigned char* p;
    uint32_t size;
    if (!mCurrent->NextBinary(&letter, &p, &size))
        return nullptr;
    if ((letter != moxfmt::kString && letter != moxfmt::kRaw) || size <= 4)
        return nullptr;
    // The bytes handed out stay in place while the file is open, also when
    // the file is read again after this object wrote to it.
    const unsigned char* lent = mCurrent->GetSource()->Lend(p + 4, size - 4);
    if (length && lent)
        *length = size - 4;
    return lent;
}

// --- reading: named values -----------------------------------------------------------------

namespace {

// The first value of the named field of the current block, read by the
// given member, or the default when the field is absent; the field is
// finished either way.
template <class T, class Read>
T ReadNamed(YMoxFieldFile& file, const char* name, T defaultValue, Read read)
{
    if (!file.FieldReadBegin(name))
        return defaultValue;
    const T v = (file.*read)();
    file.FieldReadEnd();
    return v;
}

// count values of the named field read by the given member into
// destination, or the defaults (when given) when the field is absent. The
// leading run of binary values of T's own kind is decoded in one loop, the
// rest value by value.
template <class T>
void ReadNamedArray(YMoxFieldFile& file, YMoxFieldBlock* (YMoxFieldFile::*current)() const, const char* name,
                    T* destination, const T* defaults, int count, T (YMoxFieldFile::*read)())
{
    if (!destination || count <= 0)
        return;
    if (!file.FieldReadBegin(name)) {
        if (defaults)
            std::memcpy(destination, defaults, sizeof(T) * static_cast<size_t>(count));
        return;
    }
    YMoxFieldBlock* block = (file.*current)();
    const bool binary = block->IsBinary();
    int i = 0;
    if (binary) {
        const bool swap = block->IsSwapped();
        i = block->TakeFixedRun(static_cast<unsigned char>(FixedKind<T>::kLetter), FixedKind<T>::kSize, destination,
                                count, [swap](const unsigned char* p) { return FixedKind<T>::Load(p, swap); });
    }
    // ASCII: the numbers of each run of plain values are read one after the
    // other straight from its text. The general read takes every other
    // value.
    while (i < count) {
        if (!binary && block->EnterRun()) {
            const int taken = block->TakeRunValues(destination + i, count - i,
                                                   [](const char* p, const char* e, const char** stop) {
                                                       return AsciiValue<T>(p, static_cast<size_t>(e - p), stop);
                                                   });
            if (taken > 0) {
                i += taken;
                continue;
            }
        }
        destination[i++] = (file.*read)();
    }
    file.FieldReadEnd();
}

} // namespace

char YMoxFieldFile::FieldReadNamedChar(const char* name, char defaultValue)
{
    return ReadNamed(*this, name, defaultValue, &YMoxFieldFile::FieldReadChar);
}

const char* YMoxFieldFile::FieldReadNamedString(const char* name, const char* defaultValue)
{
    return ReadNamed<const char*>(*this, name, defaultValue, &YMoxFieldFile::FieldReadString);
}

int32_t YMoxFieldFile::FieldReadNamedInt(const char* name, int32_t defaultValue)
{
    return ReadNamed(*this, name, defaultValue, &YMoxFieldFile::FieldReadInt);
}

int64_t YMoxFieldFile::FieldReadNamedInt64(const char* name, int64_t defaultValue)
{
    return ReadNamed(*this, name, defaultValue, &YMoxFieldFile::FieldReadInt64);
}

float YMoxFieldFile::FieldReadNamedFloat(const char* name, float defaultValue)
{
    return ReadNamed(*this, name, defaultValue, &YMoxFieldFile::FieldReadFloat);
}

double YMoxFieldFile::FieldReadNamedDouble(const char* name, double defaultValue)
{
    return ReadNamed(*this, name, defaultValue, &YMoxFieldFile::FieldReadDouble);
}

YTime YMoxFieldFile::FieldReadNamedTime(const char* name)
{
    return ReadNamed(*this, name, YTime(0), &YMoxFieldFile::FieldReadTime);
}

YTimeSpan YMoxFieldFile::FieldReadNamedTimeSpan(const char* name)
{
    if (!FieldReadBegin(name))
        return YTimeSpan();
    const YTimeSpan v = FieldReadTimeSpan();
    FieldReadEnd();
    return v;
}

void YMoxFieldFile::FieldReadNamedFloatArray(const char* name, float* destination,
                                             const float* defaults, int count)
{
    ReadNamedArray(*this, &YMoxFieldFile::Current, name, destination, defaults, count, &YMoxFieldFile::FieldReadFloat);
}

void YMoxFieldFile::FieldReadNamedDoubleArray(const char* name, double* destination,
                                              const double* defaults, int count)
{
    ReadNamedArray(*this, &YMoxFieldFile::Current, name, destination, defaults, count, &YMoxFieldFile::FieldReadDouble);
}

void YMoxFieldFile::FieldReadNamedIntArray(const char* name, int32_t* destination,
                                           const int32_t* defaults, int count)
{
    ReadNamedArray(*this, &YMoxFieldFile::Current, name, destination, defaults, count, &YMoxFieldFile::FieldReadInt);
}

const void* YMoxFieldFile::FieldReadNamedRaw(const char* name, uint32_t* length)
{
    if (length)
        *length = 0;
    if (!FieldReadBegin(name))
        return nullptr;
    const void* v = FieldReadRaw(length);
    FieldReadEnd();
    return v;
}
