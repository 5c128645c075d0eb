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
    if (c.KeyGetCount() > (c.GetLastBlock() + 1) * YFCurve::kKeysPerBlock)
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
    const int room = (c.GetLastBlock() + 1) * YFCurve::kKeysPerBlock;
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
                    refused += (c.GetLastBlock() + 1) * YFCurve::kKeysPerBlock < wanted;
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
