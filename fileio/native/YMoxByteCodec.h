// Fixed-width values in the byte order of a native file.
//
// Native files are little-endian; a file whose header says otherwise holds
// every record word, length and numeric payload with its bytes reversed.
// These helpers load and store such values from and into byte buffers
// without ever laying a struct over bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernel/YByteOrder.h"

namespace moxcodec {

inline uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

inline uint64_t Swap64(uint64_t v)
{
    return (static_cast<uint64_t>(Swap32(static_cast<uint32_t>(v))) << 32) |
           Swap32(static_cast<uint32_t>(v >> 32));
}

// Little-endian file order unless swap is set (big-endian file). On a
// little-endian host the bytes are moved as one word.
inline uint32_t Load32(const unsigned char* p, bool swap)
{
    const uint32_t v = LoadLittle32(p);
    return swap ? Swap32(v) : v;
}

inline uint64_t Load64(const unsigned char* p, bool swap)
{
    const uint64_t v = LoadLittle64(p);
    return swap ? Swap64(v) : v;
}

inline void Store32(unsigned char* p, uint32_t v, bool swap)
{
    if (swap)
        v = Swap32(v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(p, &v, 4);
#else
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
#endif
}

inline void Store64(unsigned char* p, uint64_t v, bool swap)
{
    if (swap)
        v = Swap64(v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(p, &v, 8);
#else
    Store32(p, static_cast<uint32_t>(v), false);
    Store32(p + 4, static_cast<uint32_t>(v >> 32), false);
#endif
}

inline uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline uint64_t DoubleBits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

inline double BitsDouble(uint64_t u)
{
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Whether one of the eight bytes of w is zero.
inline bool HasZeroByte(uint64_t w)
{
    return ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
}

} // namespace moxcodec
