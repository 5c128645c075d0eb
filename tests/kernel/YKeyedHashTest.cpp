#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/YKeyedHash.h"

namespace {

// The function's reference form (two rounds per block, four to finish)
// under the key 00 01 .. 0f, against its published values for the messages
// 00 01 .. of lengths 0 and 15: the length-only last block, and a whole
// block with seven bytes left.
TEST(YKeyedHash, ReferenceFormGivesThePublishedValues)
{
    YHashKey key;
    key.k0 = 0x0706050403020100ULL;
    key.k1 = 0x0f0e0d0c0b0a0908ULL;
    unsigned char message[15];
    for (int i = 0; i < 15; ++i)
        message[i] = static_cast<unsigned char>(i);
    EXPECT_EQ((ykeyedhash::SipHash<2, 4>(key, message, 0)), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ((ykeyedhash::SipHash<2, 4>(key, message, 15)), 0xa129ca6149be45e5ULL);
}

// Every length up to two blocks and a few bytes: the hash reads exactly
// the bytes it is given (a block of that size alone on the heap, as the
// sanitizers watch it, hashes as the same bytes inside a larger one), and
// depends on the key and on the length.
TEST(YKeyedHash, ReadsOnlyItsBytesAndDependsOnKeyAndLength)
{
    const YHashKey key = ProcessHashKey();
    YHashKey other = key;
    other.k1 ^= 1;
    std::vector<unsigned char> larger(64, 0x5a);
    for (size_t size = 0; size <= 19; ++size) {
        std::unique_ptr<unsigned char[]> alone(new unsigned char[size == 0 ? 1 : size]);
        for (size_t i = 0; i < size; ++i)
            alone[i] = larger[i] = static_cast<unsigned char>(i * 37 + 1);
        const uint64_t hash = KeyedHash(key, alone.get(), size);
        EXPECT_EQ(KeyedHash(key, larger.data(), size), hash) << size;
        EXPECT_NE(KeyedHash(other, alone.get(), size), hash) << size;
        EXPECT_NE(KeyedHash(key, larger.data(), size + 1), hash) << size;
    }
}

// The process key is drawn once: every table of the process shares it.
TEST(YKeyedHash, TheProcessKeyIsDrawnOnce)
{
    const YHashKey& key = ProcessHashKey();
    EXPECT_EQ(&ProcessHashKey(), &key);
    EXPECT_TRUE(key.k0 != 0 || key.k1 != 0);
}

} // namespace
