// The check of a binary record's value list: the fast walk (a run of the
// first letter, then fixed-size values eight at a time) answers exactly as
// a walk of one value at a time with every check does, over random lists,
// lists of the repeating shape of curve keys, and those lists cut, padded,
// miscounted or with a byte changed anywhere: the same message, the same
// offset of the value at fault, the same letter of a list of one kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldBlock.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Verdict {
    std::string why; // empty when the list is whole
    uint64_t bad = 0; // kept only with a fault
    unsigned char run = 0;
    bool operator==(const Verdict& o) const { return why == o.why && bad == o.bad && run == o.run; }
};

std::ostream& operator<<(std::ostream& os, const Verdict& v)
{
    return os << "'" << v.why << "' at " << v.bad << " run " << static_cast<int>(v.run);
}

uint32_t LoadLength(const unsigned char* p, bool swapped)
{
    uint32_t n = 0;
    for (int b = 0; b < 4; ++b)
        n |= static_cast<uint32_t>(p[swapped ? 3 - b : b]) << (8 * b);
    return n;
}

// The reference: one value at a time, every check on every value.
Verdict WalkOneByOne(const Bytes& list, uint32_t length, uint32_t count, bool swapped)
{
    const unsigned char* p = list.data();
    const unsigned char first = count != 0 && length != 0 ? p[0] : 0;
    bool mixed = YMoxFieldBlock::kFixedPayload[first] == 0;
    uint64_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos >= length)
            return {"value list shorter than its count", pos, 0};
        const unsigned char letter = p[pos];
        uint64_t size = YMoxFieldBlock::kFixedPayload[letter];
        if (size == 0) {
            if (letter != 'S' && letter != 'R')
                return {"unknown value letter", pos, 0};
            if (length - pos < 5)
                return {"value length cut short", pos, 0};
            size = 4 + static_cast<uint64_t>(LoadLength(p + pos + 1, swapped));
        }
        if (size > length - pos - 1)
            return {"value longer than its value list", pos, 0};
        mixed |= letter != first;
        pos += 1 + size;
    }
    return {"", 0, mixed ? static_cast<unsigned char>(0) : first};
}

// The checker under test, over a copy of exactly length bytes: a read past
// the list is a read past the allocation.
Verdict Check(const Bytes& list, uint32_t length, uint32_t count, bool swapped)
{
    std::unique_ptr<unsigned char[]> exact(new unsigned char[length == 0 ? 1 : length]);
    if (length != 0)
        std::memcpy(exact.get(), list.data(), length);
    uint64_t bad = 0;
    unsigned char run = 0xEE;
    const char* why = YMoxFieldBlock::CheckValueList(exact.get(), length, count, swapped, &bad, &run);
    return {why ? why : "", why ? bad : 0, run};
}

struct List {
    Bytes bytes;
    uint32_t count = 0;
};

void PutValue(List& list, char letter, std::mt19937& rng, bool swapped)
{
    list.bytes.push_back(static_cast<unsigned char>(letter));
    ++list.count;
    uint32_t n = YMoxFieldBlock::kFixedPayload[static_cast<unsigned char>(letter)];
    if (letter == 'S' || letter == 'R') {
        const uint32_t text = rng() % 12;
        for (int b = 0; b < 4; ++b)
            list.bytes.push_back(static_cast<unsigned char>(text >> (8 * (swapped ? 3 - b : b))));
        n = text;
    }
    for (uint32_t b = 0; b < n; ++b)
        list.bytes.push_back(static_cast<unsigned char>(rng()));
}

// Values of random kinds, or the values of keys (a shape picked per key
// from a few, as a curve writes them), or one kind with a stray value.
List MakeList(std::mt19937& rng, bool swapped)
{
    static const char kLetters[] = "CDFILSRDDLC";
    static const char* const kKeyShapes[] = {"LDCC", "LDCCDDC", "LDCCDDCD", "LDC", "LDCCDDD"};
    List list;
    const uint32_t n = rng() % 3 == 0 ? rng() % 12 : rng() % 400;
    switch (rng() % 4) {
    case 0:
        for (uint32_t i = 0; i < n; ++i)
            PutValue(list, kLetters[rng() % (sizeof(kLetters) - 1)], rng, swapped);
        break;
    case 1:
        while (list.count < n)
            for (const char* c = kKeyShapes[rng() % 5]; *c; ++c)
                PutValue(list, *c, rng, swapped);
        break;
    case 2: {
        const char one = "CDFIL"[rng() % 5];
        const uint32_t stray = rng() % (n + 1);
        for (uint32_t i = 0; i < n; ++i)
            PutValue(list, i == stray ? kLetters[rng() % (sizeof(kLetters) - 1)] : one, rng, swapped);
        break;
    }
    default:
        // Only repeating key shapes: the walk's branches see one pattern.
        while (list.count < n)
            PutValue(list, "LDCC"[list.count % 4], rng, swapped);
        break;
    }
    return list;
}

void ExpectSame(const Bytes& bytes, uint32_t length, uint32_t count, bool swapped, const std::string& what)
{
    const Verdict want = WalkOneByOne(bytes, length, count, swapped);
    const Verdict got = Check(bytes, length, count, swapped);
    ASSERT_EQ(got, want) << what << ": length " << length << " count " << count << (swapped ? " swapped" : "");
}

} // namespace

TEST(YMoxValueListCheckTest, TellsEachFaultAndTheKindOfAList)
{
    const struct {
        const char* bytes;
        uint32_t length;
        uint32_t count;
        Verdict want;
    } cases[] = {
        {"", 0, 0, {"", 0, 0}},
        {"", 0, 1, {"value list shorter than its count", 0, 0}},
        {"Cx", 2, 1, {"", 0, 'C'}},
        {"CxCyCz", 6, 3, {"", 0, 'C'}},
        {"CxIabcdCz", 9, 3, {"", 0, 0}},
        {"CxCy", 4, 3, {"value list shorter than its count", 4, 0}},
        {"CxXy", 4, 2, {"unknown value letter", 2, 0}},
        {"Iabc", 4, 1, {"value longer than its value list", 0, 0}},
        {"S\x02\0\0\0ab", 7, 1, {"", 0, 0}},
        {"CxS\x02\0", 5, 2, {"value length cut short", 2, 0}},
        {"S\x09\0\0\0ab", 7, 1, {"value longer than its value list", 0, 0}},
        {"S\xff\xff\xff\xff", 5, 1, {"value longer than its value list", 0, 0}},
    };
    for (const auto& c : cases) {
        const Bytes bytes(c.bytes, c.bytes + c.length);
        EXPECT_EQ(Check(bytes, c.length, c.count, false), c.want) << c.bytes;
        EXPECT_EQ(WalkOneByOne(bytes, c.length, c.count, false), c.want) << c.bytes;
    }
}

TEST(YMoxValueListCheckTest, AnswersAsAWalkOfOneValueAtATime)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 3000; ++round) {
        const bool swapped = rng() % 2 == 0;
        List list = MakeList(rng, swapped);
        Bytes& b = list.bytes;
        const uint32_t full = static_cast<uint32_t>(b.size());
        // Whole, padded, and counted too few or too many.
        ExpectSame(b, full, list.count, swapped, "whole");
        Bytes padded = b;
        padded.insert(padded.end(), 80, static_cast<unsigned char>('D'));
        ExpectSame(padded, full + 80, list.count, swapped, "padded");
        ExpectSame(padded, full + 80, list.count + 1 + rng() % 9, swapped, "counted too many");
        if (list.count != 0)
            ExpectSame(b, full, list.count - 1 - rng() % list.count, swapped, "counted too few");
        // Cut anywhere.
        if (full != 0)
            ExpectSame(b, static_cast<uint32_t>(rng() % full), list.count, swapped, "cut");
        // A byte changed anywhere: to a letter of each kind, an unknown
        // one, or a length that runs past the list.
        if (full != 0) {
            Bytes changed = b;
            const size_t at = rng() % full;
            static const unsigned char kInto[] = {'C', 'D', 'F', 'I', 'L', 'S', 'R', 'X', 0, 0xFF};
            changed[at] = kInto[rng() % sizeof(kInto)];
            ExpectSame(changed, full, list.count, swapped, "byte " + std::to_string(at) + " changed");
        }
    }
}

TEST(YMoxValueListCheckTest, AnswersAsAWalkOfOneValueAtATimeAtEveryCutAndLetter)
{
    // A long list of key shapes with a stray string: every length it may be
    // cut to, every count near its own, every byte made an unknown letter.
    std::mt19937 rng(7);
    List list;
    for (int k = 0; k < 40; ++k)
        for (const char* c = k == 17 ? "LDSCC" : (k % 3 ? "LDCC" : "LDCCDDC"); *c; ++c)
            PutValue(list, *c, rng, false);
    const Bytes& b = list.bytes;
    const uint32_t full = static_cast<uint32_t>(b.size());
    for (uint32_t length = 0; length <= full; ++length)
        for (const uint32_t count : {list.count - 1, list.count, list.count + 1})
            ExpectSame(b, length, count, false, "cut");
    for (uint32_t at = 0; at < full; ++at) {
        Bytes changed = b;
        changed[at] = 'X';
        ExpectSame(changed, full, list.count, false, "unknown letter at " + std::to_string(at));
    }
}
