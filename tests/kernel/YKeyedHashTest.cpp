#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The function in its plainest form: every block put together byte by
// byte, the length on top of the last.
uint64_t PlainSipHash13(const YHashKey& key, const unsigned char* bytes, size_t size)
{
    ykeyedhash::State s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                        key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
    for (size_t block = 0; block <= size / 8; ++block) {
        uint64_t m = block == size / 8 ? static_cast<uint64_t>(size) << 56 : 0;
        for (size_t i = 0; i < 8 && block * 8 + i < size; ++i)
            m |= static_cast<uint64_t>(bytes[block * 8 + i]) << (8 * i);
        s.Absorb<1>(m);
    }
    s.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i)
        s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// Every length up to two blocks and a few bytes: the hash is the plain
// form's, reads exactly the bytes it is given (a block of that size alone
// on the heap, as the sanitizers watch it), and depends on the key and on
// the length.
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
        EXPECT_EQ(PlainSipHash13(key, larger.data(), size), hash) << size;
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

// The name hasher is the keyed hash of the name's bytes, through a string
// or a view alike, under the key it was made with (the process key by
// default); a zero byte inside a name counts like any other.
TEST(YKeyedHash, NameHasherHashesTheBytesUnderItsKey)
{
    YHashKey key;
    key.k0 = 0x0123456789abcdefULL;
    key.k1 = 0xfedcba9876543210ULL;
    YHashKey other = key;
    other.k0 ^= 1;
    const std::string names[] = {"", "a", "Cube", "Cube1234", "Model::Cube_ncl1_12", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        const uint64_t expected = KeyedHash(key, name.data(), name.size());
        EXPECT_EQ(YKeyedNameHash(key)(name), static_cast<size_t>(expected)) << name;
        EXPECT_EQ(YKeyedNameHash(key)(std::string_view(name)), static_cast<size_t>(expected)) << name;
        EXPECT_NE(YKeyedNameHash(other)(name), static_cast<size_t>(expected)) << name;
        EXPECT_EQ(YKeyedNameHash()(name), static_cast<size_t>(KeyedHash(ProcessHashKey(), name.data(), name.size())))
            << name;
    }
}

// The hash without regard to ASCII case is the hash of the text with its
// capitals made small, in whole blocks and in the last one alike: every
// byte value in turn at every position of texts of 1 to 19 bytes, next to
// the letters and the bytes just outside 'A'..'Z', and with the top bit set.
TEST(YKeyedHash, LowerAsciiHashIsTheHashOfTheLowerCasedBytes)
{
    const YHashKey key = ProcessHashKey();
    const char kAround[] = "@AZ[`az{\xc1\xda\x80\xff\x00Mx";
    const std::string around(kAround, sizeof kAround - 1);
    for (size_t size = 1; size <= 19; ++size) {
        for (size_t at = 0; at < size; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(size, ' ');
                for (size_t i = 0; i < size; ++i)
                    text[i] = around[i % around.size()];
                text[at] = static_cast<char>(byte);
                std::string lower = text;
                for (char& c : lower)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                ASSERT_EQ(KeyedHashLowerAscii(key, text.data(), size), KeyedHash(key, lower.data(), size))
                    << size << " " << at << " " << byte;
            }
        }
    }
    EXPECT_EQ(KeyedHashLowerAscii(key, "", 0), KeyedHash(key, "", 0));
}

// Largest bucket of a map.
template <class Map>
size_t LargestBucket(const Map& map)
{
    size_t largest = 0;
    for (size_t i = 0; i < map.bucket_count(); ++i)
        largest = std::max(largest, map.bucket_size(i));
    return largest;
}

// Names crafted to share one bucket of a map under the standard library's
// unkeyed hash (found by trying names in turn, as an attacker would) spread
// over the buckets of the name tables' maps, with string keys and with
// views alike: no bucket holds more than a few.
TEST(YKeyedHash, NamesCraftedForOneBucketSpreadOut)
{
    const size_t count = 1000;
    std::unordered_map<std::string, int> plain;
    plain.reserve(count);
    const size_t target = plain.bucket(std::string("node"));
    std::vector<std::string> crafted;
    for (int i = 0; crafted.size() < count; ++i) {
        std::string name = "node" + std::to_string(i);
        if (plain.bucket(name) == target)
            crafted.push_back(std::move(name));
    }

    std::unordered_map<std::string, int, YKeyedNameHash> byName;
    std::unordered_map<std::string_view, int, YKeyedNameHash> byView;
    byName.reserve(count);
    byView.reserve(count);
    for (const std::string& name : crafted) {
        plain.emplace(name, 0);
        byName.emplace(name, 0);
        byView.emplace(name, 0);
    }
    ASSERT_EQ(plain.bucket_size(target), count); // the names do all share one bucket there
    EXPECT_LE(LargestBucket(byName), 16u);
    EXPECT_LE(LargestBucket(byView), 16u);
}

} // namespace
