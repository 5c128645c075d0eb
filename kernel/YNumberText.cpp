#include "kernel/YNumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "kernel/YAscii.h"

// Whether a number text [p, end) that does not fit a double is too large
// (rather than too small): its scale is positive. The scale counts the
// mantissa's integer digits (or minus its leading fraction zeros) plus the
// exponent, both in powers of ten, or of two for hexadecimal texts.
bool IsNumberTextOverflow(const char* p, const char* end, bool hex)
{
    const int unitsPerDigit = hex ? 4 : 1;
    int64_t scale = 0;
    const char* q = p;
    while (q < end && *q == '0')
        ++q;
    int64_t integerDigits = 0;
    while (q < end && (hex ? IsHexDigitAscii(*q) : (*q >= '0' && *q <= '9'))) {
        ++q;
        ++integerDigits;
    }
    if (integerDigits > 0) {
        scale = integerDigits * unitsPerDigit;
    } else if (q < end && *q == '.') {
        for (++q; q < end && *q == '0'; ++q)
            scale -= unitsPerDigit;
        scale -= unitsPerDigit;
    }
    const char mark = hex ? 'p' : 'e';
    while (q < end && LowerAscii(*q) != mark)
        ++q;
    if (q < end) {
        ++q;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-'))
            negative = *q++ == '-';
        int64_t exponent = 0;
        for (; q < end && *q >= '0' && *q <= '9'; ++q)
            exponent = std::min<int64_t>(exponent * 10 + (*q - '0'), INT32_MAX);
        scale += negative ? -exponent : exponent;
    }
    return scale > 0;
}

const char* ReadNumberText(const char* text, const char* end, double* value)
{
    *value = 0.0;
    const char* p = SkipSpaceAscii(text, end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // The conversion below would take a second sign.
    if (p == end || *p == '-' || *p == '+')
        return text;
    const bool hex = end - p >= 2 && p[0] == '0' && LowerAscii(p[1]) == 'x' &&
                     ((end - p >= 3 && IsHexDigitAscii(p[2])) ||
                      (end - p >= 4 && p[2] == '.' && IsHexDigitAscii(p[3])));
    const char* start = hex ? p + 2 : p;
    double magnitude = 0.0;
    std::from_chars_result r = std::from_chars(
        start, end, magnitude, hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return text;
    if (r.ec == std::errc::result_out_of_range)
        magnitude = IsNumberTextOverflow(start, r.ptr, hex) ? HUGE_VAL : 0.0;
    *value = negative ? -magnitude : magnitude;
    return r.ptr;
}
