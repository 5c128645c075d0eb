// Byte classes and case folding of the "C" locale, for texts whose meaning
// must not change with the process locale (names, keys, numbers in files).
// Only ASCII bytes are classed or folded; every other byte stays as it is.
#pragma once

#include <cstdint>

inline constexpr unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

inline constexpr char LowerAscii(char c)
{
    return static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
}

// LowerAscii on each byte of a word, eight bytes at once: a byte
// whose top bit is clear and that lies in 'A'..'Z' gains 0x20. Adding to the
// low seven bits of each byte never carries into the next byte.
inline constexpr uint64_t LowerAsciiWord(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    const uint64_t low = word & (0x7f * kOnes);
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;       // top bit: at least 'A'
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;   // top bit: past 'Z'
    const uint64_t capitals = fromA & ~pastZ & ~word & (0x80 * kOnes);
    return word | (capitals >> 2);
}

inline constexpr unsigned char UpperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline constexpr char UpperAscii(char c)
{
    return static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
}

// The blanks of the C run time's isspace: ' ', '\t', '\n', '\v', '\f', '\r'.
inline constexpr bool IsSpaceAscii(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline constexpr bool IsHexDigitAscii(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The first byte of [p, end) that is not a blank, or end.
inline const char* SkipSpaceAscii(const char* p, const char* end)
{
    while (p < end && IsSpaceAscii(*p))
        ++p;
    return p;
}

// The order of the C run time's strcasecmp in the "C" locale: ASCII letters
// fold to lower case, bytes compare unsigned; -1, 0 or 1. A null text
// counts as empty.
inline int CompareLowerAscii(const char* a, const char* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++pa, ++pb) {
        const unsigned char ca = LowerAscii(*pa);
        const unsigned char cb = LowerAscii(*pb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}
