// Curve key storage under random edits while the block pool runs short:
// every block a curve takes goes back when the curve goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveBlockPool.h"
#include "support/CountingAllocator.h"

namespace {

using yfcurve::BlockPool;

// The table's entries hold blocks from the first to the last block and
// none after it, and the count's keys lie in those blocks: -1 when so,
// else the first entry that breaks it (the last block's when the keys
// reach past it).
int BrokenEntry(const YFCurve& c)
{
    const int entries = c.GetCapacity() / YFCurve::kKeysPerBlock;
    if (c.KeyGetCount() > c.KeyGetRoom())
        return c.GetLastBlock();
    for (int b = 0; b < entries; ++b) {
        if ((c.GetBlock(b) != nullptr) != (b <= c.GetLastBlock()))
            return b;
    }
    return -1;
}

// Holds every block the shared pool can hand out without growing its slab
// tables (allocations fail meanwhile) and lends some back: the pool then
// has just those to give.
class ShortPool {
public:
    ShortPool()
    {
        mHeld.reserve(kMost + 1024);
        mHeld.resize(kMost);
        // The pool's first slab makes its tables.
        if (BlockPool::Get().Take(mHeld.data(), 1) == 1)
            BlockPool::Get().Give(mHeld.data(), 1);
        gFailAllocations = true;
        size_t n = 0;
        while (n < mHeld.size()) {
            const int taken = BlockPool::Get().Take(mHeld.data() + n, 1024);
            n += static_cast<size_t>(taken);
            if (taken < 1024)
                break;
        }
        mHeld.resize(n);
    }
    ~ShortPool()
    {
        BlockPool::Get().Give(mHeld.data(), static_cast<int>(mHeld.size()));
        gFailAllocations = false;
    }
    bool Drained() const { return !mHeld.empty() && mHeld.size() < kMost; }
    // Lends `count` held blocks back to the pool (or as many as are held).
    void Lend(size_t count)
    {
        count = std::min(count, mHeld.size());
        BlockPool::Get().Give(mHeld.data() + mHeld.size() - count, static_cast<int>(count));
        mHeld.resize(mHeld.size() - count);
    }
    // Takes up to `count` blocks back from the pool.
    void Hold(int count)
    {
        const size_t n = mHeld.size();
        if (n + static_cast<size_t>(count) > mHeld.capacity())
            return;
        mHeld.resize(n + static_cast<size_t>(count));
        mHeld.resize(n + static_cast<size_t>(BlockPool::Get().Take(mHeld.data() + n, count)));
    }

private:
    static constexpr size_t kMost = 1 << 16;
    std::vector<void*> mHeld;
};

// False when the storage had no room for a key.
bool Append(YFCurve& c, int n)
{
    int64_t t = c.KeyGetCount() > 0 ? c.KeyGetTime(c.KeyGetCount() - 1).Get() : 0;
    for (int i = 0; i < n; ++i) {
        t += 1000;
        if (c.KeyAppend(YTime(t), static_cast<float>(i)) < 0)
            return false;
    }
    return true;
}

void Load(YFCurve& c, int n)
{
    const int had = c.KeyGetCount();
    c.ReserveKeys(had + n);
    const int room = c.KeyGetRoom();
    const int total = std::min(had + n, room);
    int64_t t = had > 0 ? c.KeyGetTime(had - 1).Get() : 0;
    for (int i = had; i < total; ++i) {
        c.GetKey(i).SetTime(YTime(t += 1000));
        c.GetKey(i).SetValue(1.0f);
    }
    c.KeySetCount(total);
}

} // namespace

TEST(YFCurveStorageTest, RandomEditsOnAShortPoolGiveEveryBlockBack)
{
    const int64_t inUse = BlockPool::Get().GetBlocksInUse();
    const int64_t keyMemory = YFCurve::GetKeyMemory();
    std::mt19937 random(20261216);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Made before the pool runs short: the curves' own parts are not key
    // storage.
    std::vector<std::unique_ptr<YFCurve>> curves;
    for (int i = 0; i < 3; ++i)
        curves.emplace_back(new YFCurve);
    {
        ShortPool pool;
        ASSERT_TRUE(pool.Drained());
        pool.Lend(150);
        int refused = 0;
        for (int step = 0; step < 3000; ++step) {
            const size_t at = static_cast<size_t>(below(3));
            YFCurve& c = *curves[at];
            const int count = c.KeyGetCount();
            switch (below(10)) {
            case 0:
                refused += !Append(c, 1 + below(below(4) == 0 ? 4000 : 60));
                break;
            case 1:
                Load(c, 1 + below(below(4) == 0 ? 4000 : 60));
                break;
            case 2:
                if (count > 0) {
                    const int first = below(count);
                    static_cast<void>(c.KeyRemove(first, first + below(count - first)));
                }
                break;
            case 3:
                if (count > 0)
                    static_cast<void>(c.KeyRemoveAt(below(count)));
                break;
            case 4:
                c.KeyShrink();
                break;
            case 5:
                c.CopyFrom(*curves[static_cast<size_t>(below(3))], below(4) != 0);
                break;
            case 6:
                if (below(4) == 0) {
                    c.KeyClear();
                } else {
                    const int wanted = count + 1 + below(3000);
                    c.KeyGrow(wanted);
                    refused += c.KeyGetRoom() < wanted;
                }
                break;
            case 7:
                pool.Lend(static_cast<size_t>(below(80)));
                break;
            case 8:
                pool.Hold(below(120));
                break;
            default:
                // A curve destroyed and made again mid-sequence.
                if (below(3) == 0) {
                    gFailAllocations = false;
                    curves[at].reset(new YFCurve);
                    gFailAllocations = true;
                }
                break;
            }
            for (const auto& each : curves) {
                const int broken = BrokenEntry(*each);
                if (broken != -1) {
                    gFailAllocations = false; // for the message
                    FAIL() << "step " << step << ": entry " << broken << " of "
                           << each->GetCapacity() / YFCurve::kKeysPerBlock << ", last block " << each->GetLastBlock()
                           << ", " << each->KeyGetCount() << " keys";
                }
            }
        }
        gFailAllocations = false;
        curves.clear();
        EXPECT_GT(refused, 50); // the pool ran dry again and again
    }
    EXPECT_EQ(BlockPool::Get().GetBlocksInUse(), inUse);
    EXPECT_EQ(YFCurve::GetKeyMemory(), keyMemory);
}

namespace {

// The key memory a curve's storage counts: 1,024 bytes a block and 4 a
// table entry (whatever a pointer takes), however little a short curve
// holds.
int64_t SpecifiedKeyMemory(const YFCurve& c)
{
    return (c.GetLastBlock() + 1) * int64_t{1024} + c.GetCapacity() / YFCurve::kKeysPerBlock * int64_t{4};
}

// Keys numbered from the curve's count on: key i at 1000 (i + 1) ticks
// with value i, appended one by one or loaded together; false when the
// storage had no room for them all.
bool AddNumbered(YFCurve& c, int n, bool oneByOne)
{
    const int had = c.KeyGetCount();
    if (!oneByOne)
        c.ReserveKeys(had + n);
    for (int i = had; i < had + n; ++i) {
        if (oneByOne) {
            if (c.KeyAppend(YTime(1000 * (i + 1)), static_cast<float>(i)) < 0)
                return false;
        } else if (i < c.KeyGetRoom()) {
            c.GetKey(i).SetTime(YTime(1000 * (i + 1)));
            c.GetKey(i).SetValue(static_cast<float>(i));
        }
    }
    if (!oneByOne)
        c.KeySetCount(had + n);
    return c.KeyGetCount() == had + n;
}

// The pool's own tables are made by its first block.
void WarmPool()
{
    YFCurve warm;
    warm.KeyGrow(YFCurve::kKeysPerBlock + 1);
}

void ExpectKeys(const YFCurve& c, int count)
{
    ASSERT_EQ(c.KeyGetCount(), count);
    ASSERT_TRUE(c.KeyCheckStorage());
    ASSERT_LE(count, c.KeyGetRoom());
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(c.KeyGetTime(i).Get(), 1000 * (i + 1)) << i;
        ASSERT_EQ(c.KeyGetValue(i), static_cast<float>(i)) << i;
    }
}

} // namespace

TEST(YFCurveStorageTest, GrowingAndShrinkingKeepsTheKeysAndTheSpecifiedKeyMemory)
{
    struct Step {
        int count, lastBlock, capacity;
    };
    // Up from one key, then down again (removing keys and shrinking).
    const Step steps[] = {{1, 0, 1600},  {3, 0, 1600},     {16, 0, 1600},   {17, 0, 1600},  {30, 1, 1600},
                          {2000, 79, 3200}, {30, 1, 1600}, {17, 0, 1600}, {3, 0, 1600}, {1, 0, 1600}};
    for (const bool oneByOne : {true, false}) {
        SCOPED_TRACE(oneByOne ? "appended" : "loaded");
        const int64_t before = YFCurve::GetKeyMemory();
        {
            YFCurve c;
            for (const Step& s : steps) {
                SCOPED_TRACE(s.count);
                const int had = c.KeyGetCount();
                if (s.count > had) {
                    ASSERT_TRUE(AddNumbered(c, s.count - had, oneByOne));
                } else {
                    ASSERT_TRUE(c.KeyRemove(s.count, had - 1));
                    c.KeyShrink();
                }
                ExpectKeys(c, s.count);
                EXPECT_EQ(c.GetLastBlock(), s.lastBlock);
                EXPECT_EQ(c.GetCapacity(), s.capacity);
                EXPECT_EQ(YFCurve::GetKeyMemory() - before, SpecifiedKeyMemory(c));
            }
        }
        EXPECT_EQ(YFCurve::GetKeyMemory(), before);
    }
}

// A short curve's keys and its table's one entry take one small heap block
// (the counting allocator sees it), and no block of the pool.
TEST(YFCurveStorageTest, AShortCurveHoldsLessThanABlock)
{
    struct Case {
        int keys;
        bool loaded;
        size_t most; // heap bytes at most
    };
    WarmPool();
    const size_t key = sizeof(YFCurveKey), entry = sizeof(void*);
    const Case cases[] = {{1, true, entry + key},       {3, true, entry + 3 * key},   {3, false, entry + 4 * key},
                          {16, true, entry + 16 * key}, {16, false, entry + 16 * key}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.keys << (k.loaded ? " loaded" : " appended"));
        const int64_t inUse = BlockPool::Get().GetBlocksInUse();
        const long long live = gLiveBytes;
        const int64_t memory = YFCurve::GetKeyMemory();
        {
            YFCurve c;
            const long long bare = gLiveBytes;
            ASSERT_TRUE(AddNumbered(c, k.keys, !k.loaded));
            ExpectKeys(c, k.keys);
            EXPECT_EQ(BlockPool::Get().GetBlocksInUse(), inUse);
            EXPECT_LE(static_cast<size_t>(gLiveBytes - bare), k.most);
            EXPECT_LT(static_cast<size_t>(gLiveBytes - bare), static_cast<size_t>(YFCurve::kBlockBytes));
            EXPECT_EQ(YFCurve::GetKeyMemory() - memory, SpecifiedKeyMemory(c));
            // A seventeenth key takes a whole block and gives the short one back.
            ASSERT_TRUE(AddNumbered(c, YFCurve::kMostShortKeys + 1 - k.keys, true));
            EXPECT_EQ(BlockPool::Get().GetBlocksInUse(), inUse + 1);
            EXPECT_LE(static_cast<size_t>(gLiveBytes - bare), 64 * entry);
            EXPECT_EQ(YFCurve::GetKeyMemory() - memory, SpecifiedKeyMemory(c));
        }
        EXPECT_EQ(gLiveBytes, live);
        EXPECT_EQ(YFCurve::GetKeyMemory(), memory);
    }
}

// Growing a short block without heap memory takes a whole block instead; a
// curve that can have neither keeps what it held.
TEST(YFCurveStorageTest, AShortBlockThatCannotGrowKeepsItsKeys)
{
    WarmPool();
    const int64_t memory = YFCurve::GetKeyMemory();
    {
        YFCurve c;
        ASSERT_TRUE(AddNumbered(c, 3, true));
        const int64_t inUse = BlockPool::Get().GetBlocksInUse();
        gFailAllocations = true;
        const bool grown = AddNumbered(c, 2, true);
        gFailAllocations = false;
        ASSERT_TRUE(grown);
        ExpectKeys(c, 5);
        EXPECT_EQ(BlockPool::Get().GetBlocksInUse(), inUse + 1); // a whole block in its place
        EXPECT_EQ(c.KeyGetRoom(), YFCurve::kKeysPerBlock);
        EXPECT_EQ(YFCurve::GetKeyMemory() - memory, SpecifiedKeyMemory(c));
    }
    {
        YFCurve c;
        ASSERT_TRUE(AddNumbered(c, 3, true));
        ShortPool pool; // holds every block: the pool has none to give
        ASSERT_TRUE(pool.Drained());
        gFailAllocations = true;
        const bool grown = AddNumbered(c, 20, true);
        c.KeyGrow(20);
        gFailAllocations = false;
        EXPECT_FALSE(grown);
        EXPECT_EQ(c.KeyGetRoom(), 4);
        ExpectKeys(c, 4);
        EXPECT_EQ(YFCurve::GetKeyMemory() - memory, SpecifiedKeyMemory(c));
    }
    EXPECT_EQ(YFCurve::GetKeyMemory(), memory);
}

// Copies between short and whole first blocks bring the keys and leave the
// places past them zero.
TEST(YFCurveStorageTest, CopiesBetweenShortAndWholeBlocksBringTheKeys)
{
    const int counts[] = {0, 1, 3, 16, 17, 30};
    for (const int from : counts) {
        for (const int to : counts) {
            SCOPED_TRACE(::testing::Message() << from << " onto " << to);
            YFCurve source, target;
            ASSERT_TRUE(AddNumbered(source, from, false));
            ASSERT_TRUE(AddNumbered(target, to, to % 2 == 0));
            if (to > 0)
                target.KeySetValue(0, 99.0f); // differs from the source's
            target.CopyFrom(source, true);
            ExpectKeys(target, from);
            if (from == 0)
                continue;
            const int last = (from - 1) / YFCurve::kKeysPerBlock, used = from - last * YFCurve::kKeysPerBlock;
            const auto* tail = reinterpret_cast<const unsigned char*>(target.GetBlock(last) + used);
            const size_t tailBytes = static_cast<size_t>(target.GetBlockRoom(last) - used) * sizeof(YFCurveKey);
            EXPECT_EQ(static_cast<size_t>(std::count(tail, tail + tailBytes, 0)), tailBytes);
        }
    }
}
