// ASCII number reading against a plain reference reader: random number
// texts (well formed, malformed, long, tiny, huge), in runs of plain values
// and as separate values, read by every number read and by the array reads,
// must give exactly the reference's values, bit for bit.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace {

// --- the reference: the straightforward reader the fast paths must match ---

const char* RefSkipBlanksAndSign(const char* p, const char* end, bool* negative)
{
    // Blanks are taken only in front of the sign, so in "- 5" the blank stays and the callers find
    // no digit there. At most one sign is consumed, and *negative is left as it was when there is
    // none, which is why the callers start it at false.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    if (p < end && (*p == '+' || *p == '-')) {
        *negative = *p == '-';
        ++p;
    }
    return p;
}

// Clamps to the int64_t range instead of wrapping, and yields 0 where no digit follows the blanks
// and sign. Text behind the digits is ignored, so "12.9" gives 12 and "7e3" gives 7.
int64_t RefInteger(const char* text, size_t n)
{
    const char* end = text + n;
    bool negative = false;
    const char* p = RefSkipBlanksAndSign(text, end, &negative);
    // The magnitude is parsed unsigned because 9223372036854775808, valid behind a minus, does not
    // fit int64_t. An unsigned from_chars also refuses a minus, so "--17" fails here and ends up
    // as 0.
    uint64_t value = 0;
    const auto r = std::from_chars(p, end, value);
    if (r.ec == std::errc::result_out_of_range)
        return negative ? INT64_MIN : INT64_MAX;
    if (r.ec != std::errc())
        return 0;
    // A magnitude of exactly 2^63 takes the INT64_MIN branch, which is its correct value;
    // converting it to int64_t and negating would overflow.
    if (negative)
        return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MIN : -static_cast<int64_t>(value);
    return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
}

// A 32-bit integer read: the low 32 bits of the 64-bit one.
int32_t RefInt32(const std::string& text)
{
    // Truncates after the 64-bit clamp, so 4294967297 becomes 1, a text clamped to INT64_MAX
    // becomes -1, and one clamped to INT64_MIN becomes 0.
    return static_cast<int32_t>(static_cast<uint32_t>(RefInteger(text.data(), text.size())));
}

// 1e22 is the largest power of ten a double holds exactly. RefDecimal relies on every entry being
// exact, so that its one multiplication or division is the only rounding.
const double kRefPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool RefDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gathers the digits into an integer m and a decimal scale, so "1.25e2" gives m = 125 and scale =
// -2 + 2 = 0. False does not mean "no number": it means the value cannot be settled exactly here,
// and RefReal then asks from_chars. Text behind the number is ignored.
bool RefDecimal(const char* p, const char* end, double* value)
{
    uint64_t m = 0;
    int digits = 0, scale = 0;
    bool any = false;
    // Leading zeros mark the text as a number but do not use up the 19 digits allowed below.
    while (p < end && *p == '0') {
        ++p;
        any = true;
    }
    for (; p < end && RefDigit(*p); ++p) {
        // Nineteen digits stay below 10^19, which fits in 64 bits, so m cannot overflow.
        if (++digits > 19)
            return false;
        m = m * 10 + static_cast<unsigned>(*p - '0');
        any = true;
    }
    if (p < end && *p == '.') {
        ++p;
        // While m is still 0, zeros behind the point only lower the scale: "0.0012" reaches scale
        // -2 here and ends with m = 12, scale = -4. Once a nonzero digit was seen, zeros count as
        // digits.
        if (m == 0)
            for (; p < end && *p == '0'; ++p) {
                if (--scale < -400)
                    return false;
                any = true;
            }
        for (; p < end && RefDigit(*p); ++p) {
            if (++digits > 19)
                return false;
            m = m * 10 + static_cast<unsigned>(*p - '0');
            --scale;
            any = true;
        }
    }
    // Catches texts such as ".", "inf" and "e5", where neither side of the point had a digit.
    if (!any)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        bool negative = false;
        if (e < end && (*e == '+' || *e == '-')) {
            negative = *e == '-';
            ++e;
        }
        // An "e" without digits is not an exponent. from_chars then reads "5e+" as 5, stopping in
        // front of the "e".
        if (e >= end || !RefDigit(*e))
            return false;
        int x = 0;
        for (; e < end && RefDigit(*e); ++e) {
            // Tested before each further digit, so x stays at or below 100009 and cannot overflow
            // an int, however long the exponent is.
            if (x > 10000)
                return false;
            x = x * 10 + (*e - '0');
        }
        scale += negative ? -x : x;
    }
    // Zero is settled before the scale is checked, so "0e99999" is a plain zero whatever its
    // exponent. RefReal adds the sign, which makes "-0" a negative zero.
    if (m == 0) {
        *value = 0.0;
        return true;
    }
    // Up to 2^53 the conversion of m to double is exact, and within 22 either way so is the power.
    // One operation on two exact operands is correctly rounded, so the result equals the nearest
    // double.
    if (m > (uint64_t(1) << 53) || scale < -22 || scale > 22)
        return false;
    *value = scale >= 0 ? static_cast<double>(m) * kRefPow10[scale] : static_cast<double>(m) / kRefPow10[-scale];
    return true;
}

// Tries RefDecimal first and falls back to from_chars for long digits and large exponents. The
// sign is kept apart and applied at the end, so zeros and infinities carry it too.
double RefReal(const char* text, size_t n)
{
    const char* end = text + n;
    bool negative = false;
    const char* p = RefSkipBlanksAndSign(text, end, &negative);
    double value = 0.0;
    // from_chars accepts a minus of its own, so without this test "--5" would be read as -5 and
    // then negated to 5.
    if (p < end && (*p == '-' || *p == '+'))
        return 0.0; // a second sign: no number
    if (RefDecimal(p, end, &value))
        return negative ? -value : value;
    const auto r = std::from_chars(p, end, value);
    // from_chars reports overflow and underflow with the same error and leaves value unchanged, so
    // the direction has to be worked out from the text.
    if (r.ec == std::errc::result_out_of_range) {
        // The decimal exponent of the first nonzero digit tells the ends
        // of the range apart.
        const char* q = p;
        while (q < r.ptr && *q != 'e' && *q != 'E')
            ++q;
        const std::string mantissa(p, q);
        const size_t dot = mantissa.find('.');
        // The count of digits before the point gives the first digit's decimal exponent as whole -
        // 1, and each zero passed lowers it by one. In "0.000001e-320" whole is 1 and six zeros
        // precede the 1, so first = -6.
        const long long whole = static_cast<long long>(dot == std::string::npos ? mantissa.size() : dot);
        long long digit = 0, first = 0, exponent = 0;
        for (char c : mantissa) {
            if (c == '.')
                continue;
            if (c != '0') {
                first = whole - 1 - digit;
                break;
            }
            ++digit;
        }
        if (q < r.ptr)
            exponent = std::strtoll(std::string(q + 1, r.ptr).c_str(), nullptr, 10);
        // The sign of the sum is enough, as a value out of range lies far from 1. "0.000001e-320"
        // gives -6 - 320 = -326, so 0; a 1 with 400 zeros and "e-5" gives 400 - 5 = 395, so
        // infinity.
        value = first + exponent < 0 ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return 0.0; // no number: no sign either
    }
    return negative ? -value : value;
}

// A subnormal result becomes a positive zero even when the text is negative, while a true negative
// zero keeps its sign because it is not classed as subnormal.
double RefDouble(const std::string& t)
{
    const double v = RefReal(t.data(), t.size());
    return std::fpclassify(v) == FP_SUBNORMAL ? 0.0 : v;
}

// Narrows the double result, so the text is rounded to double first and to float second. The
// subnormal test comes after the narrowing: 1e-40 is a normal double but a subnormal float, and
// becomes 0.
float RefFloat(const std::string& t)
{
    const float v = static_cast<float>(RefReal(t.data(), t.size()));
    return std::fpclassify(v) == FP_SUBNORMAL ? 0.0f : v;
}

// Comparing bits tells 0.0 from -0.0, which == treats as equal, and lets a NaN match an identical
// NaN, which == never does.
uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

// --- random number texts -----------------------------------------------------

std::string Digits(std::mt19937_64& rng, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + rng() % 10);
    return s;
}

// v with the given significant digits, as "%g" prints it under the C
// locale (the tests run under one with a ',' decimal point).
std::string Print(double v, int precision)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, precision);
    return std::string(buffer, r.ptr);
}

// Half of the draws fall to the default case, which builds mostly irregular texts. No result may
// be empty or contain a comma or a line break, since the caller joins the texts with commas and
// counts the values afterwards.
std::string NumberText(std::mt19937_64& rng)
{
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
    std::string s;
    switch (pick(10)) {
    case 0:
    case 1: { // a double as the writer prints it, or with all its digits
        std::uniform_real_distribution<double> d(-1e6, 1e6);
        double v = d(rng);
        // A third of these are scaled by 1e-40 to 1e39, which carries some past both ends of the
        // float range while they remain ordinary doubles.
        if (pick(3) == 0)
            v *= std::pow(10.0, pick(80) - 40);
        return Print(v, pick(2) ? 15 : 17);
    }
    case 2: { // raw bits: any finite double, subnormals included
        uint64_t b = rng();
        double v;
        std::memcpy(&v, &b, 8);
        if (!std::isfinite(v))
            v = 1.0;
        // Printing with few digits can round a value near the largest double up past the range, as
        // "2e+308".
        return Print(v, 1 + pick(18));
    }
    case 3: // an integer, up to past 64 bits
        // 64 bits hold at most 20 decimal digits, so lengths up to 24 reach both the clamped and
        // the exact results.
        s = (pick(3) == 0 ? "-" : pick(5) == 0 ? "+" : "") + Digits(rng, 1 + pick(24));
        return s;
    case 4: // a short decimal
        // Either side may be empty, which yields texts such as ".5", "12." and a lone ".".
        return Digits(rng, pick(4)) + "." + Digits(rng, pick(12));
    default: {
        // Pieces: sign, zeros, digits, point, zeros, digits, exponent, tail.
        static const char* const kSigns[] = {"", "", "-", "+", "--", "-+"};
        // e22 and e-22 are the last powers in kRefPow10 and e23 the first beyond it; the larger
        // exponents lie at or past the ends of the double range. The bare "e" forms lack the
        // digits an exponent needs.
        static const char* const kExponents[] = {"", "", "e", "E", "e+", "e-", "e5", "E-7", "e22", "e-22", "e23",
                                                 "e308", "e-308", "e-324", "e309", "e-400", "e99999", "e-99999",
                                                 "e0", "e+03"};
        // Bytes just below '0' and above '9', and high bytes (0xFA and up
        // carry when 6 is added to them), right behind the digits.
        static const char* const kTails[] = {"",  "",      "",        "abc", ".",    "e",   "x1",
                                             "inf", "0x1", "/",       "\xFA" "7", "\xFF", "\x80", "9\xFA" "12345678", "?", "=5"};
        // The bounds given to pick in this case must equal the array lengths; an entry added
        // without raising its bound is never drawn.
        s = kSigns[pick(6)];
        if (pick(8) == 0) {
            static const char* const kWords[] = {"inf", "nan", "infinity", "INF", "x", ".", "e5", "0x1p3", "-"};
            return s + kWords[pick(9)];
        }
        s += std::string(static_cast<size_t>(pick(4) == 0 ? pick(30) : 0), '0');
        // Up to 25 digits, so a third of the draws can pass the 19 that RefDecimal accepts.
        s += Digits(rng, pick(3) == 0 ? pick(26) : pick(10));
        if (pick(3) != 0) {
            s += '.';
            if (pick(3) == 0)
                s += std::string(static_cast<size_t>(pick(3) == 0 ? 380 + pick(40) : pick(30)), '0');
            s += Digits(rng, pick(3) == 0 ? pick(26) : pick(10));
        }
        s += kExponents[pick(20)];
        // A tail can extend the piece before it: "e" followed by "9\xFA..." becomes the exponent
        // 9. The literals in kTails are split behind \xFA because a hex escape would otherwise
        // swallow the digits that follow.
        s += kTails[pick(16)];
        return s.empty() ? "7" : s; // an empty value is no value

    }
    }
}

// Every number read of the file, and the array reads (doubles, floats and
// integers), against the reference, over fields of random texts.
TEST(YMoxFieldFileAsciiNumberTest, ReadsEveryNumberTextAsTheReferenceDoes)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("numbers.mox");
    // A fixed seed repeats the same texts on every run of a build, so a failure can be reproduced.
    std::mt19937_64 rng(20261214);
    constexpr int kFields = 3750;
    std::vector<std::vector<std::string>> fields(kFields);
    std::string text = "; MOX 6.0.0 project file\n";
    for (int f = 0; f < kFields; ++f) {
        const int n = 1 + static_cast<int>(rng() % 40);
        text += "N" + std::to_string(f) + ": ";
        for (int i = 0; i < n; ++i) {
            fields[static_cast<size_t>(f)].push_back(NumberText(rng));
            // Blanks and line breaks around the comma belong to the separator. They vary so that a
            // value is followed by a comma in some places and by a line break in others.
            if (i > 0)
                text += rng() % 5 == 0 ? ", " : rng() % 9 == 0 ? "\n ," : ",";
            text += fields[static_cast<size_t>(f)].back();
        }
        text += "\n";
    }
    // Binary mode keeps "\n" as one byte on every platform. The temporary stream is closed at the
    // end of this statement, so the file is complete before ProjectOpen reads it.
    std::ofstream(path, std::ios::binary) << text;

    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    std::vector<double> doubles;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    for (int f = 0; f < kFields; ++f) {
        const std::vector<std::string>& values = fields[static_cast<size_t>(f)];
        const std::string name = "N" + std::to_string(f);
        const int n = static_cast<int>(values.size());
        // Of every five fields, one goes to each of the three array reads and two are read value
        // by value.
        switch (f % 5) {
        case 0:
            doubles.assign(static_cast<size_t>(n), -1.0);
            file.FieldReadNamedDoubleArray(name.c_str(), doubles.data(), nullptr, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(Bits(doubles[static_cast<size_t>(i)]), Bits(RefDouble(values[static_cast<size_t>(i)])))
                    << name << " value " << i << ": " << values[static_cast<size_t>(i)];
            break;
        case 1:
            floats.assign(static_cast<size_t>(n), -1.0f);
            file.FieldReadNamedFloatArray(name.c_str(), floats.data(), nullptr, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(Bits(floats[static_cast<size_t>(i)]), Bits(RefFloat(values[static_cast<size_t>(i)])))
                    << name << " value " << i << ": " << values[static_cast<size_t>(i)];
            break;
        case 2:
            ints.assign(static_cast<size_t>(n), -1);
            file.FieldReadNamedIntArray(name.c_str(), ints.data(), nullptr, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(ints[static_cast<size_t>(i)], RefInt32(values[static_cast<size_t>(i)]))
                    << name << " value " << i << ": " << values[static_cast<size_t>(i)];
            break;
        default:
            ASSERT_TRUE(file.FieldReadBegin(name.c_str()));
            ASSERT_EQ(file.FieldReadGetValueCount(), n);
            for (int i = 0; i < n; ++i) {
                const std::string& t = values[static_cast<size_t>(i)];
                // The kind of read is drawn anew for each value, so a read must leave the position
                // right for a different kind to follow.
                switch (rng() % 4) {
                case 0:
                    ASSERT_EQ(Bits(file.FieldReadDouble()), Bits(RefDouble(t))) << name << " " << i << ": " << t;
                    break;
                case 1:
                    ASSERT_EQ(Bits(file.FieldReadFloat()), Bits(RefFloat(t))) << name << " " << i << ": " << t;
                    break;
                case 2:
                    ASSERT_EQ(file.FieldReadInt(), RefInt32(t)) << name << " " << i << ": " << t;
                    break;
                default:
                    ASSERT_EQ(file.FieldReadInt64(), RefInteger(t.data(), t.size())) << name << " " << i << ": " << t;
                    break;
                }
            }
            // Each read has to consume exactly one value, malformed ones included; otherwise the
            // count left is not 0.
            ASSERT_EQ(file.FieldReadGetRemainingCount(), 0);
            file.FieldReadEnd();
            break;
        }
    }
    // A malformed number reads as a value and must not leave an error behind.
    EXPECT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
}

} // namespace

namespace {

// Numbers past either end of the range read as 0 or infinity by where
// their first nonzero digit stands, with or without an exponent.
TEST(YMoxFieldFileAsciiNumberTest, NumbersOutOfRangeReadAsZeroOrInfinity)
{
    // 400 zeros pass both ends of the double range, which lie near 1e308 and 1e-324, even with the
    // small exponents appended below.
    const std::string zeros(400, '0');
    const struct {
        std::string text;
        double expected;
    } kCases[] = {
        {"0." + zeros + "1", 0.0},
        {"-0." + zeros + "1", -0.0},
        {"0." + zeros + "1e50", 0.0},
        {"1" + zeros, HUGE_VAL},
        {"1" + zeros + "e-5", HUGE_VAL},
        {"-1" + zeros + ".5e-50", -HUGE_VAL},
        {"1e-400", 0.0},
        {"1e400", HUGE_VAL},
        {"0.000001e-320", 0.0},
        {"--5", 0.0},
        {"-+5", 0.0},
        {"-x", 0.0},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("range.mox");
    std::string text = "; MOX 6.0.0 project file\nOne: ";
    // The same texts are written twice: all in the field "One" for the array read, and each in a
    // field of its own for the named reads.
    for (size_t i = 0; i < std::size(kCases); ++i)
        text += (i ? "," : "") + kCases[i].text;
    text += "\n";
    for (size_t i = 0; i < std::size(kCases); ++i)
        text += "V" + std::to_string(i) + ": " + kCases[i].text + "\n";
    std::ofstream(path, std::ios::binary) << text;

    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    // 7.0 is none of the expected results, so an element left unwritten shows up. The named reads
    // below pass 7 as their second argument, where it stands out in the same way.
    std::vector<double> run(std::size(kCases), 7.0);
    file.FieldReadNamedDoubleArray("One", run.data(), nullptr, static_cast<int>(run.size()));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const double expected = kCases[i].expected;
        EXPECT_EQ(Bits(run[i]), Bits(expected)) << kCases[i].text.substr(0, 12);
        // Holds the reference to the handwritten results as well, so it cannot share a mistake
        // with the reader unnoticed.
        EXPECT_EQ(Bits(RefDouble(kCases[i].text)), Bits(expected)) << kCases[i].text.substr(0, 12);
        const std::string name = "V" + std::to_string(i);
        EXPECT_EQ(Bits(file.FieldReadNamedDouble(name.c_str(), 7.0)), Bits(expected)) << kCases[i].text.substr(0, 12);
    }
    YMoxFieldFile floats;
    ASSERT_TRUE(floats.ProjectOpen(path.c_str())) << floats.GetLastErrorString();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const std::string name = "V" + std::to_string(i);
        // One table serves both types, because its zeros and infinities keep their value and sign
        // when narrowed to float.
        EXPECT_EQ(Bits(floats.FieldReadNamedFloat(name.c_str(), 7.0f)), Bits(static_cast<float>(kCases[i].expected)))
            << kCases[i].text.substr(0, 12);
    }
}

} // namespace

namespace {

// Integers at the edge of 64 bits, with leading zeros past 19 digits and
// with signs, in a run and as values of their own.
TEST(YMoxFieldFileAsciiNumberTest, IntegersAtTheEdgeOfSixtyFourBits)
{
    // 18446744073709551615 still fits uint64_t and is clamped by comparison, while
    // 18446744073709551616 makes from_chars fail with a range error; both must give INT64_MAX. The
    // zero-padded entries show that length alone does not mean overflow.
    const struct {
        const char* text;
        int64_t expected;
    } kCases[] = {
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"9999999999999999999", INT64_MAX},
        {"18446744073709551615", INT64_MAX},
        {"18446744073709551616", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", INT64_MIN},
        {"-99999999999999999999999", INT64_MIN},
        {"0000000000000000000000000012", 12},
        {"-000000000000000000009223372036854775807", -INT64_MAX},
        {"1234567890123456789", 1234567890123456789},
        {"+17", 17},
        {"--17", 0},
        {"+-17", 0},
        {"-", 0},
        {"12.9", 12},
        {"7e3", 7},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("integers.mox");
    std::string text = "; MOX 6.0.0 project file\nRun: ";
    for (size_t i = 0; i < std::size(kCases); ++i)
        text += std::string(i ? "," : "") + kCases[i].text;
    text += "\nApart: ";
    for (size_t i = 0; i < std::size(kCases); ++i)
        text += std::string(i ? ", " : "") + kCases[i].text;
    text += "\n";
    std::ofstream(path, std::ios::binary) << text;

    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    // "Run" separates its values with bare commas and "Apart" with a comma and a blank; both must
    // give the same results.
    for (const char* name : {"Run", "Apart"}) {
        ASSERT_TRUE(file.FieldReadBegin(name));
        ASSERT_EQ(file.FieldReadGetValueCount(), static_cast<int>(std::size(kCases)));
        for (const auto& c : kCases) {
            EXPECT_EQ(file.FieldReadInt64(), c.expected) << name << ": " << c.text;
            EXPECT_EQ(RefInteger(c.text, std::strlen(c.text)), c.expected) << c.text;
        }
        file.FieldReadEnd();
    }
}

} // namespace

namespace {

// Full-precision values as a modelling tool writes them (17 to 19
// significant digits), read in a run and one by one: exactly the nearest
// double. The first texts lie so close to a point halfway between two
// doubles that rounding them first to 64 significant bits lands on that
// point, and rounding again would go the wrong way.
TEST(YMoxFieldFileAsciiNumberTest, ReadsFullPrecisionTextsExactly)
{
    // The first three texts pair by position with expected, so new texts belong behind them.
    // 9007199254740993 is 2^53 + 1, exactly halfway between two doubles, and goes to the even
    // neighbour, 9007199254740992; 9007199254740995 goes up to 9007199254740996.
    std::vector<std::string> texts = {"83024.90143607448408", "146683944.6050682813", "6407.60518374740559",
                                      "9007199254740993", "9007199254740995", "-0.12345678901234567"};
    const double expected[] = {0x1.4450e6c483bb5p+16, 0x1.17c705135cb83p+27, 0x1.9079aed52732dp+12};
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> d(-1000.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        char buffer[40];
        const double v = d(rng);
        // Odd rounds print the shortest text that reads back as v; even rounds print 15 to 19
        // decimals. The longest fixed form, a sign, three digits, a point and 19 decimals, takes
        // 24 characters of the buffer.
        const auto r = i % 2 ? std::to_chars(buffer, buffer + sizeof buffer, v)
                             : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 15 + i % 5);
        texts.emplace_back(buffer, r.ptr);
    }
    moxtest::TempDir dir;
    const std::string path = dir.File("full.mox");
    std::string text = "; MOX 6.0.0 project file\nRun: ";
    for (size_t i = 0; i < texts.size(); ++i)
        text += (i ? "," : "") + texts[i];
    text += "\nApart: ";
    for (size_t i = 0; i < texts.size(); ++i)
        text += (i ? ", " : "") + texts[i];
    text += "\n";
    std::ofstream(path, std::ios::binary) << text;

    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    std::vector<double> run(texts.size());
    file.FieldReadNamedDoubleArray("Run", run.data(), nullptr, static_cast<int>(run.size()));
    ASSERT_TRUE(file.FieldReadBegin("Apart"));
    for (size_t i = 0; i < texts.size(); ++i) {
        double reference = 0;
        // Here from_chars is the reference directly, without RefReal. It takes a leading minus but
        // no plus or blank, so the texts must have neither.
        std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), reference);
        // Pins from_chars itself to known bits for the three near-halfway texts before its results
        // are used to judge the reader.
        if (i < std::size(expected)) {
            ASSERT_EQ(Bits(reference), Bits(expected[i])) << texts[i];
        }
        EXPECT_EQ(Bits(run[i]), Bits(reference)) << texts[i];
        // Reads the next value of "Apart" in step with i, so this call must run exactly once per
        // round.
        EXPECT_EQ(Bits(file.FieldReadDouble()), Bits(reference)) << texts[i];
    }
}

} // namespace
