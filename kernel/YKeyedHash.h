// A keyed hash of byte strings, for tables whose keys come from outside.
//
// Names in a scene come from files, so a table that places them by an
// unkeyed hash lets a crafted file choose names that all land in one probe
// run, and every insert and lookup then costs as much as the table. Under a
// secret random key the hashes cannot be predicted, so no file can aim at
// the slots. The hash is SipHash with one round per 8-byte block and three
// to finish (KeyedHash), a function made for exactly this use; the same
// code with two and four rounds is the function's published reference
// form, which the tests check against its published values.
//
// The process key (ProcessHashKey) is drawn once from the system's random
// source; a table copies it when it is made and keeps it for its life.
// Hashes are for tables in memory only, never stored: they differ from run
// to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kernel/YAscii.h"
#include "kernel/YByteOrder.h"

struct YHashKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
};

// The process's key: random, drawn on first use (thread-safe). Should the
// system's random source fail, the key falls back to bits of the clock and
// of addresses the loader chose, which a file cannot know either.
const YHashKey& ProcessHashKey();

namespace ykeyedhash {

inline uint64_t RotateLeft(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct State {
    uint64_t v0, v1, v2, v3;
    void Round()
    {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    }
    template <int kRounds>
    void Absorb(uint64_t m)
    {
        v3 ^= m;
        for (int i = 0; i < kRounds; ++i)
            Round();
        v0 ^= m;
    }
};

// The last 1 to 7 bytes as a little-endian word, read with at most two
// loads that stay within the bytes: the 8 bytes ending at the end when
// there are 8 bytes in all, else two overlapping words or three bytes.
inline uint64_t Tail(const unsigned char* bytes, size_t size, size_t left)
{
    const unsigned char* end = bytes + size;
    if (size >= 8)
        return LoadLittle64(end - 8) >> (64 - 8 * left);
    if (left >= 4)
        return LoadLittle32(bytes) | (static_cast<uint64_t>(LoadLittle32(end - 4)) << (8 * (left - 4)));
    return static_cast<uint64_t>(bytes[0]) | (static_cast<uint64_t>(bytes[left / 2]) << (8 * (left / 2))) |
           (static_cast<uint64_t>(end[-1]) << (8 * (left - 1)));
}

// SipHash-c-d of the bytes under the key; of the bytes with their ASCII
// capitals made small when kLowerAscii is set.
template <int kBlockRounds, int kFinalRounds, bool kLowerAscii = false>
inline uint64_t SipHash(const YHashKey& key, const void* data, size_t size)
{
    const auto word = [](uint64_t w) { return kLowerAscii ? LowerAsciiWord(w) : w; };
    // The function's initial constants ("somepseudorandomlygeneratedbytes").
    State s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
            key.k1 ^ 0x7465646279746573ULL};
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const size_t whole = size & ~size_t(7);
    for (size_t at = 0; at < whole; at += 8)
        s.Absorb<kBlockRounds>(word(LoadLittle64(bytes + at)));
    // The last block: the bytes left, the length's low byte on top.
    uint64_t last = static_cast<uint64_t>(size) << 56;
    if (const size_t left = size & 7)
        last |= word(Tail(bytes, size, left));
    s.Absorb<kBlockRounds>(last);
    s.v2 ^= 0xff;
    for (int i = 0; i < kFinalRounds; ++i)
        s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace ykeyedhash

// The keyed hash of the bytes.
inline uint64_t KeyedHash(const YHashKey& key, const void* data, size_t size)
{
    return ykeyedhash::SipHash<1, 3>(key, data, size);
}

// The keyed hash of the bytes with their ASCII capitals made small: texts
// equal without regard to ASCII case hash alike.
inline uint64_t KeyedHashLowerAscii(const YHashKey& key, const void* data, size_t size)
{
    return ykeyedhash::SipHash<1, 3, true>(key, data, size);
}

// The hasher of unordered tables keyed by names (std::string or
// std::string_view keys): the keyed hash of the name's bytes under a copy
// of the process key, taken when the table makes its hasher and kept for
// the table's life. A std::string key reaches it as a view of its bytes.
//
// The call is deliberately not noexcept: a standard library that keeps an
// entry's hash beside it only for hashers it takes to be slow then does so,
// and walking a bucket or growing the table compares stored hashes instead
// of hashing every name again.
class YKeyedNameHash {
public:
    YKeyedNameHash() : mKey(ProcessHashKey()) {}
    explicit YKeyedNameHash(const YHashKey& key) : mKey(key) {}

    size_t operator()(std::string_view name) const
    {
        return static_cast<size_t>(KeyedHash(mKey, name.data(), name.size()));
    }

private:
    YHashKey mKey;
};
