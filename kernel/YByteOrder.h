// Little-endian words read from bytes on any host, without laying a type
// over the bytes: native files and hashes that must give the same values on
// every host read their words this way.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t LoadLittle32(const unsigned char* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
#else
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
#endif
}

inline uint64_t LoadLittle64(const unsigned char* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
#else
    return static_cast<uint64_t>(LoadLittle32(p)) | (static_cast<uint64_t>(LoadLittle32(p + 4)) << 32);
#endif
}
