#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kernel/YBitSet.h"
#include "kernel/YMemory.h"
#include "kernel/YString.h"

namespace {

// The library's start-up makes the pool list before any bit set is used
// (except in the child process of PoolIsMadeOnceTheListExists).
class PoolListEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("MOX_BITSET_LATE_START"))
            CreateMemoryPoolList();
    }
    // The library's clean-up: pooled blocks go back to the heap, so a run of
    // a single test leaves nothing behind for the leak checker.
    void TearDown() override { DestroyMemoryPoolList(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PoolListEnvironment);

struct Range {
    int first;
    int count;
    bool operator==(const Range& o) const { return first == o.first && count == o.count; }
};

std::vector<Range> Segments(const YBitSet& set)
{
    std::vector<Range> result;
    for (int i = 0; i < set.GetSegmentCount(); ++i) {
        Range r;
        set.GetSegmentRange(i, r.first, r.count);
        result.push_back(r);
    }
    return result;
}

std::set<int> Bits(const YBitSet& set)
{
    std::set<int> bits;
    const unsigned char one = 1;
    set.ForEachBit(
        [](int index, bool value, void* context) {
            EXPECT_TRUE(value);
            static_cast<std::set<int>*>(context)->insert(index);
            return true;
        },
        nullptr, nullptr, &one, &bits);
    return bits;
}

YBitSet Make(const std::set<int>& bits)
{
    YBitSet set;
    for (int b : bits)
        set.SetBit(b);
    return set;
}

std::string StatsPrefix(const YBitSet& set)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "this:%p, ", static_cast<const void*>(&set));
    return buffer;
}

TEST(YBitSet, NearbyBitsGrowASegmentInsteadOfAddingOne)
{
    YBitSet set;
    set.SetBit(0);
    set.SetBit(1000);
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 1}, {31, 1}}));
    set.SetBit(288); // word 9: within 9 words of word 0
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 10}, {31, 1}}));
    set.SetBit(320); // word 10
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 11}, {31, 1}}));
    EXPECT_EQ(Bits(set), (std::set<int>{0, 288, 320, 1000}));

    // A far word gets a segment of its own, at its sorted position.
    set.SetBit(20 * 32);
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 11}, {20, 1}, {31, 1}}));
    EXPECT_EQ(set.GetSlotCount(), 4); // the directory doubled: 1, 2, 4
    // A word within reach of two segments merges them both with it.
    set.SetBit(25 * 32);
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 11}, {20, 12}}));
    EXPECT_EQ(Bits(set), (std::set<int>{0, 288, 320, 640, 800, 1000}));

    set.SetBit(100000);
    set.SetBit(50000);
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 11}, {20, 12}, {1562, 1}, {3125, 1}}));
    EXPECT_EQ(set.GetCount(), 8);
    EXPECT_EQ(set.GetHighestBit(), 100000);
}

TEST(YBitSet, ClearedBitsKeepTheirSegments)
{
    YBitSet set = Make({5, 40});
    set.ClearBit(5);
    set.ClearBit(7000); // outside every segment: nothing
    set.ClearBit(-1);
    EXPECT_FALSE(set.GetBit(5));
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 2}}));
    EXPECT_FALSE(set.SetBit(-3));
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(YBitSet, CopiesShareUntilOneOfThemChanges)
{
    YBitSet original = Make({1, 2, 3, 500});
    YBitSet copy(original);
    EXPECT_TRUE(copy.SharesStorageWith(original));

    copy.SetBit(4);
    copy.ClearBit(500);
    EXPECT_FALSE(copy.SharesStorageWith(original));
    EXPECT_EQ(Bits(original), (std::set<int>{1, 2, 3, 500}));
    EXPECT_EQ(Bits(copy), (std::set<int>{1, 2, 3, 4}));

    YBitSet assigned;
    assigned = original;
    assigned.Combine(YBitSet::kOr, Make({9000}));
    assigned.Combine(YBitSet::kAnd, Make({1, 9000}));
    EXPECT_EQ(Bits(original), (std::set<int>{1, 2, 3, 500}));
    EXPECT_EQ(Bits(assigned), (std::set<int>{1, 9000}));
    EXPECT_EQ(original.GetCount(), 4);

    // Setting a bit that is already set writes nothing.
    YBitSet again(original);
    again.SetBit(2);
    EXPECT_TRUE(again.SharesStorageWith(original));
}

TEST(YBitSet, CombinesLikeSetAlgebra)
{
    const std::set<int> a = {0, 1, 31, 32, 100, 640, 5000, 5001, 70000};
    const std::set<int> b = {1, 32, 33, 300, 5001, 9999, 70000, 200000};
    struct Case {
        int operation;
        std::set<int> expected;
    } cases[] = {
        {YBitSet::kAnd, {1, 32, 5001, 70000}},
        {YBitSet::kAndNot, {0, 31, 100, 640, 5000}},
        {YBitSet::kOr, {0, 1, 31, 32, 33, 100, 300, 640, 5000, 5001, 9999, 70000, 200000}},
        {YBitSet::kXor, {0, 31, 33, 100, 300, 640, 5000, 9999, 200000}},
    };
    for (const Case& c : cases) {
        YBitSet left = Make(a);
        const YBitSet right = Make(b);
        EXPECT_TRUE(left.Combine(c.operation, right));
        EXPECT_EQ(Bits(left), c.expected) << "operation " << c.operation;
        EXPECT_EQ(left.GetCount(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Bits(right), b);

        // A copy of the left operand sharing its segments is not disturbed.
        YBitSet base = Make(a);
        YBitSet shared(base);
        shared.SetBit(2); // copies the directory, segments still shared
        base.Combine(c.operation, right);
        std::set<int> expectedShared = a;
        expectedShared.insert(2);
        EXPECT_EQ(Bits(shared), expectedShared);
    }
}

TEST(YBitSet, CombineWithItselfOrAnEmptySet)
{
    const std::set<int> a = {3, 77};
    struct Case {
        int operation;
        bool withEmpty; // else with a copy sharing the directory
        std::set<int> expected;
    } cases[] = {
        {YBitSet::kAnd, false, a},  {YBitSet::kAndNot, false, {}}, {YBitSet::kOr, false, a},
        {YBitSet::kXor, false, {}}, {YBitSet::kAnd, true, {}},     {YBitSet::kAndNot, true, a},
        {YBitSet::kOr, true, a},    {YBitSet::kXor, true, a},
    };
    for (const Case& c : cases) {
        YBitSet set = Make(a);
        YBitSet other;
        if (!c.withEmpty)
            other = set;
        set.Combine(c.operation, other);
        EXPECT_EQ(Bits(set), c.expected) << c.operation << " " << c.withEmpty;
    }
    YBitSet set = Make(a);
    set.Combine(YBitSet::kXor, set);
    EXPECT_TRUE(Bits(set).empty());
    YBitSet empty;
    empty.Combine(YBitSet::kOr, Make(a));
    EXPECT_EQ(Bits(empty), a);
}

TEST(YBitSet, FindsClearBitsInGapsAndSetBitsInRanges)
{
    YBitSet set;
    for (int b = 0; b < 40; ++b)
        set.SetBit(b);
    set.SetBit(1000);
    const unsigned char zero = 0;
    const unsigned char one = 1;
    int found = 0;
    EXPECT_EQ(set.FindBit(&found, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(found, 40);

    const int from = 41, to = 999;
    EXPECT_EQ(set.FindBit(&found, &from, nullptr, &one), 0);
    EXPECT_EQ(found, 1000);
    EXPECT_EQ(set.FindBit(&found, &from, &to, &one), 1);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(set.FindBit(&found, &from, &to, nullptr), 0);
    EXPECT_EQ(found, 41);

    // Every bit up to the end of the last segment set: no clear bit inside.
    YBitSet full;
    for (int b = 0; b < 64; ++b)
        full.SetBit(b);
    EXPECT_EQ(full.FindBit(&found, nullptr, nullptr, &zero), 1);
    EXPECT_EQ(found, -1);
    const int farLimit = 100;
    EXPECT_EQ(full.FindBit(&found, nullptr, &farLimit, &zero), 0);
    EXPECT_EQ(found, 64);

    // A segment not starting at word 0 leaves the bits before it clear.
    YBitSet late = Make({700});
    EXPECT_EQ(late.FindBit(&found, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(found, 0);

    YBitSet empty;
    EXPECT_EQ(empty.FindBit(&found, nullptr, nullptr, &zero), 1);
}

TEST(YBitSet, ForEachBitWalksInOrderAndStops)
{
    YBitSet set = Make({2, 3, 64, 900});
    std::vector<int> seen;
    const unsigned char one = 1;
    set.ForEachBit(
        [](int index, bool, void* context) {
            auto* list = static_cast<std::vector<int>*>(context);
            list->push_back(index);
            return list->size() < 3;
        },
        nullptr, nullptr, &one, &seen);
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 64}));

    // Any value over a range: every bit with its value.
    std::string values;
    const int from = 0, to = 5;
    set.ForEachBit(
        [](int, bool value, void* context) {
            *static_cast<std::string*>(context) += value ? '1' : '0';
            return true;
        },
        &from, &to, nullptr, &values);
    EXPECT_EQ(values, "001100");
}

TEST(YBitSet, StatisticsAndDumpTexts)
{
    YBitSet set = Make({1, 3});
    YString text;
    set.Dump(text);
    const std::string expected = StatsPrefix(set) + "SegmentsCount:1, BitsCount:2, MemUsage:40 bytes {\n0101"
                                 + std::string(28, '0') + "\n}";
    EXPECT_EQ(std::string(text.Buffer()), expected);

    // Two slots, segments of 1 and 2 words: 12 + 8 + 8 + (12 + 4) + (12 + 8).
    YBitSet two = Make({0, 1000, 1040});
    YString stats("prefix ");
    two.GetStatsText(stats);
    EXPECT_EQ(std::string(stats.Buffer()),
              "prefix " + StatsPrefix(two) + "SegmentsCount:2, BitsCount:3, MemUsage:64 bytes");

    YBitSet empty;
    YString emptyDump;
    empty.Dump(emptyDump);
    EXPECT_EQ(std::string(emptyDump.Buffer()),
              StatsPrefix(empty) + "SegmentsCount:0, BitsCount:0, MemUsage:0 bytes {\n\n}");
}

TEST(YBitSet, ManyDenseBitsStayInOneSegment)
{
    YBitSet set;
    for (int b = 0; b < 100000; ++b)
        ASSERT_TRUE(set.SetBit(b));
    EXPECT_EQ(set.GetSegmentCount(), 1);
    EXPECT_EQ(set.GetCount(), 100000);
    const unsigned char zero = 0;
    int found;
    set.ClearBit(77777);
    EXPECT_EQ(set.FindBit(&found, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(found, 77777);
}

// The lowest clear bit of a model set of the same bits.
int LowestClear(const std::set<int>& bits)
{
    int n = 0;
    while (bits.count(n))
        ++n;
    return n;
}

TEST(YBitSet, FirstClearBitFollowsEveryKindOfChange)
{
    // Takes, releases, copies and combinations in a fixed pseudo-random
    // order; after each step the first clear bit is the model's.
    YBitSet set;
    std::set<int> model;
    const unsigned char zero = 0;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 4000; ++step) {
        const uint32_t what = next(100);
        if (what < 60) {
            int id = -1;
            if (set.FindBit(&id, nullptr, nullptr, &zero) != 0)
                id = set.GetHighestBit() + 1;
            ASSERT_EQ(id, LowestClear(model)) << "step " << step;
            ASSERT_TRUE(set.SetBit(id));
            model.insert(id);
        } else if (what < 90 && !model.empty()) {
            const int bit = static_cast<int>(next(static_cast<uint32_t>(LowestClear(model) + 40)));
            set.ClearBit(bit);
            model.erase(bit);
        } else if (what < 94) {
            const YBitSet copy = set; // a shared copy keeps what it saw
            set.ClearBit(5);
            model.erase(5);
            EXPECT_EQ(Bits(copy).size() >= Bits(set).size(), true);
        } else if (what < 97) {
            // Removing a few low bits through a difference.
            set.Combine(YBitSet::kAndNot, Make({1, 2, 3}));
            for (int b : {1, 2, 3})
                model.erase(b);
        } else {
            set.Combine(YBitSet::kOr, Make({0, 7}));
            model.insert(0);
            model.insert(7);
        }
        int found = -1;
        const int clearFrom = 0;
        if (set.FindBit(&found, &clearFrom, nullptr, &zero) != 0)
            found = set.GetHighestBit() + 1;
        ASSERT_EQ(found, LowestClear(model)) << "step " << step;
        ASSERT_EQ(Bits(set), model) << "step " << step;
    }
    set.Clear();
    int found = -1;
    EXPECT_EQ(set.FindBit(&found, nullptr, nullptr, &zero), 1);
    set.SetBit(3);
    EXPECT_EQ(set.FindBit(&found, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(found, 0);
}

TEST(YBitSet, SearchesFromLaterBitsOrWithinLimitsKeepTheirAnswers)
{
    YBitSet set;
    for (int b = 0; b < 200; ++b)
        set.SetBit(b);
    set.ClearBit(70);
    const unsigned char zero = 0;
    int found = -1;
    const int from = 100, to = 150, low = 60;
    // Bits 200 to 223 are the clear rest of the last segment's word.
    EXPECT_EQ(set.FindBit(&found, &from, nullptr, &zero), 0);
    EXPECT_EQ(found, 200);
    EXPECT_EQ(set.FindBit(&found, &low, &low, &zero), 1);
    EXPECT_EQ(set.FindBit(&found, nullptr, &low, &zero), 1);
    EXPECT_EQ(set.FindBit(&found, nullptr, &to, &zero), 0);
    EXPECT_EQ(found, 70);
    EXPECT_EQ(set.FindBit(&found, &from, &to, &zero), 1);
    EXPECT_EQ(set.FindBit(&found, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(found, 70);
}

TEST(YBitSet, DenseBitsGrowOneSegmentInPlace)
{
    // The layout is the one a copying merge gives: one segment covering
    // exactly the words reached, whatever the block behind it holds.
    YBitSet set;
    for (int b = 0; b < 32 * 33; ++b)
        ASSERT_TRUE(set.SetBit(b));
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 33}}));
    YString stats;
    set.GetStatsText(stats);
    EXPECT_NE(std::string(stats.Buffer()).find("MemUsage:" + std::to_string(12 + 4 + 8 + 12 + 4 * 33) + " bytes"),
              std::string::npos);
    // A shared copy grows privately; the original keeps its words.
    YBitSet copy = set;
    ASSERT_TRUE(copy.SetBit(32 * 33));
    EXPECT_EQ(Segments(set), (std::vector<Range>{{0, 33}}));
    EXPECT_EQ(Segments(copy), (std::vector<Range>{{0, 34}}));
    EXPECT_FALSE(set.GetBit(32 * 33));
    EXPECT_EQ(copy.GetCount(), 32 * 33 + 1);
    // A word eight words away still joins the segment, with zeros between.
    ASSERT_TRUE(copy.SetBit(32 * 42));
    EXPECT_EQ(Segments(copy), (std::vector<Range>{{0, 43}}));
    EXPECT_FALSE(copy.GetBit(32 * 40));
}

TEST(YBitSet, HandingOutManyIdsStaysLinear)
{
    // Half a million lowest-free searches and sets; a scan from bit 0 each
    // time would take minutes here.
    YBitSet set;
    const unsigned char zero = 0;
    for (int i = 0; i < 500000; ++i) {
        int id = -1;
        if (set.FindBit(&id, nullptr, nullptr, &zero) != 0)
            id = set.GetHighestBit() + 1;
        ASSERT_EQ(id, i);
        ASSERT_TRUE(set.SetBit(id));
    }
    set.ClearBit(1234);
    int id = -1;
    ASSERT_EQ(set.FindBit(&id, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(id, 1234);
    EXPECT_EQ(set.GetSegmentCount(), 1);
}

TEST(YBitSet, HandlesTheHighestBitNumber)
{
    YBitSet set;
    ASSERT_TRUE(set.SetBit(INT32_MAX));
    EXPECT_TRUE(set.GetBit(INT32_MAX));
    EXPECT_EQ(set.GetHighestBit(), INT32_MAX);
    EXPECT_EQ(set.GetCount(), 1);
    const unsigned char zero = 0, one = 1;
    const int from = INT32_MAX - 40;
    int found;
    EXPECT_EQ(set.FindBit(&found, &from, nullptr, &one), 0);
    EXPECT_EQ(found, INT32_MAX);
    EXPECT_EQ(set.FindBit(&found, &from, nullptr, &zero), 0);
    EXPECT_EQ(found, from);
    int visits = 0;
    set.ForEachBit([](int, bool, void* c) { return ++*static_cast<int*>(c) > 0; }, &from, nullptr, &one, &visits);
    EXPECT_EQ(visits, 1);
}

// The second half of PoolIsMadeOnceTheListExists: runs only in the child
// process that test starts, where no pool list exists at first.
TEST(YBitSetLateStart, UsesThePoolOnceTheListExists)
{
    if (!std::getenv("MOX_BITSET_LATE_START"))
        GTEST_SKIP() << "runs only as the child of PoolIsMadeOnceTheListExists";
    ASSERT_EQ(GetFirstMemoryPool(), nullptr);
    YBitSet early = Make({1, 5000}); // straight from the heap
    EXPECT_EQ(YBitSet::GetMemoryPool(), nullptr);
    ASSERT_TRUE(CreateMemoryPoolList());
    YBitSet late = Make({3, 7000});
    YMemoryPool* pool = YBitSet::GetMemoryPool();
    ASSERT_NE(pool, nullptr);
    const int64_t held = pool->GetBlocksHeld();
    EXPECT_GT(held, 0);
    early.Clear(); // its blocks go back to the heap, not to the pool's count
    EXPECT_EQ(pool->GetBlocksHeld(), held);
    late.Clear();
    DestroyMemoryPoolList();
}

TEST(YBitSetPool, PoolIsMadeOnceTheListExists)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "MOX_BITSET_LATE_START=1 '" + self
                                + "' --gtest_filter=YBitSetLateStart.UsesThePoolOnceTheListExists"
                                  " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs last in this program: the bit sets' pool is made once per process.
TEST(YBitSetPool, SetsOutliveThePoolList)
{
    YBitSet set = Make({1, 5000});
    YMemoryPool* pool = YBitSet::GetMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetMaximumSize(), 131072);
    EXPECT_EQ(pool->GetClassShift(), 2);
    EXPECT_EQ(pool->GetCap(), 2097152);
    EXPECT_GT(pool->GetBlocksHeld(), 0);

    DestroyMemoryPoolList();
    EXPECT_EQ(YBitSet::GetMemoryPool(), nullptr);
    // The blocks made from the pool are still valid and are released
    // straight to the heap (ASan checks both).
    set.SetBit(2);
    set.SetBit(900000);
    EXPECT_EQ(Bits(set), (std::set<int>{1, 2, 5000, 900000}));
    set.Clear();
    YBitSet later = Make({4});
    EXPECT_EQ(later.GetCount(), 1);
}

} // namespace
