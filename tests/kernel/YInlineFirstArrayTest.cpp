#include "kernel/YInlineFirstArray.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/YListenerList.h"

namespace {

struct Pair {
    int a;
    void* b;
};

std::string Text(const YInlineFirstArray<char>& array)
{
    return std::string(array.begin(), array.end());
}

TEST(YInlineFirstArray, HoldsOneElementInTheSizeOfAVector)
{
    static_assert(sizeof(YInlineFirstArray<Pair>) == sizeof(std::vector<Pair>), "no larger than a vector");
    YInlineFirstArray<Pair> array;
    EXPECT_TRUE(array.empty());
    int target = 0;
    array.push_back({7, &target});
    // The element sits inside the array: nothing was allocated.
    EXPECT_EQ(static_cast<const void*>(array.begin()), static_cast<const void*>(&array));
    EXPECT_EQ(array.capacity(), 1u);
    EXPECT_EQ(array[0].a, 7);
    EXPECT_EQ(array[0].b, &target);
}

TEST(YInlineFirstArray, GrowsKeepingOrderAndErasesAnywhere)
{
    YInlineFirstArray<char> array;
    for (char c : std::string("ABCDE"))
        array.push_back(c);
    EXPECT_EQ(Text(array), "ABCDE");
    EXPECT_EQ(array.capacity(), 8u);
    array.erase(array.begin() + 2);
    EXPECT_EQ(Text(array), "ABDE");
    array.erase(array.begin());
    array.erase(array.end() - 1);
    EXPECT_EQ(Text(array), "BD");
    array.erase(array.begin());
    array.erase(array.begin());
    EXPECT_TRUE(array.empty());
    array.push_back('Z');
    EXPECT_EQ(Text(array), "Z");

    YInlineFirstArray<char> one;
    one.push_back('Q');
    one.erase(one.begin());
    EXPECT_TRUE(one.empty());
}

TEST(YInlineFirstArray, SwapAndMoveCarryInlineAndHeapElements)
{
    YInlineFirstArray<char> inlineOne;
    inlineOne.push_back('I');
    YInlineFirstArray<char> heap;
    for (char c : std::string("XYZ"))
        heap.push_back(c);
    inlineOne.swap(heap);
    EXPECT_EQ(Text(inlineOne), "XYZ");
    EXPECT_EQ(Text(heap), "I");

    YInlineFirstArray<char> moved(std::move(inlineOne));
    EXPECT_EQ(Text(moved), "XYZ");
    EXPECT_TRUE(inlineOne.empty());
    moved = std::move(heap);
    EXPECT_EQ(Text(moved), "I");
    EXPECT_TRUE(heap.empty());
}

TEST(YInlineFirstArray, ServesAListenerListThroughAWalkThatChangesIt)
{
    YListenerList<char, YInlineFirstArray<char>> list;
    list.Add('A');
    std::string seen;
    // The only entry removes itself and adds two: the walk ends, the next
    // one sees the added entries, one of which takes all out.
    EXPECT_TRUE(list.Walk(YWalkOrder::kOldestFirst, [&](char c) {
        seen += c;
        list.RemoveAt(0);
        list.Add('B');
        list.Add('C');
        return true;
    }));
    EXPECT_TRUE(list.Walk(YWalkOrder::kNewestFirst, [&](char c) {
        seen += c;
        if (c == 'C') {
            EXPECT_EQ(list.TakeAll().size(), 2u);
        }
        return true;
    }));
    EXPECT_EQ(seen, "AC");
    EXPECT_TRUE(list.IsEmpty());
}

TEST(YInlineFirstArray, MovingIntoItselfKeepsTheElements)
{
    for (const char* letters : {"I", "XYZ"}) {
        YInlineFirstArray<char> array;
        for (const char* c = letters; *c; ++c)
            array.push_back(*c);
        YInlineFirstArray<char>& same = array;
        array = std::move(same);
        EXPECT_EQ(Text(array), letters);
    }
}

// A listener list over the array answers every walk exactly as one over a
// std::vector, whatever the visitors do to it: each step of the script runs
// on both, and every visit and count is compared. The entries cross between
// the inline slot and the heap block in both directions, also while walks run.
template <class Storage>
class Scripted {
public:
    explicit Scripted(uint32_t seed) : mSeed(seed) {}

    std::string Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            Step(0);
            mLog += '|' + std::to_string(mList.GetCount());
        }
        return mLog;
    }

private:
    uint32_t Next(uint32_t bound)
    {
        mSeed = mSeed * 1103515245u + 12345u;
        return (mSeed >> 16) % bound;
    }
    // One change, or a walk whose visits make changes (and nested walks).
    void Step(int depth)
    {
        const uint32_t choice = Next(depth < 2 ? 8 : 5);
        if (choice < 2) {
            mList.Add(mNextValue++);
        } else if (choice < 4) {
            if (!mList.IsEmpty())
                mLog += 'r' + std::to_string(mList.RemoveAt(static_cast<int>(Next(static_cast<uint32_t>(mList.GetCount())))));
        } else if (choice == 4) {
            if (Next(4) == 0)
                mLog += 't' + std::to_string(mList.TakeAll().size());
        } else {
            const YWalkOrder order = choice == 5 ? YWalkOrder::kNewestFirst : YWalkOrder::kOldestFirst;
            const bool lived = mList.Walk(order, [&](int value) {
                mLog += 'v' + std::to_string(value);
                for (uint32_t n = Next(3); n > 0; --n)
                    Step(depth + 1);
                return Next(6) != 0;
            });
            mLog += lived ? 'w' : 'x';
        }
    }

    YListenerList<int, Storage> mList;
    std::string mLog;
    uint32_t mSeed;
    int mNextValue = 0;
};

TEST(YInlineFirstArray, AListenerListOverItWalksAsOneOverAVector)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const std::string expected = Scripted<std::vector<int>>(seed).Run(40);
        EXPECT_EQ(Scripted<YInlineFirstArray<int>>(seed).Run(40), expected) << "seed " << seed;
    }
}

TEST(YInlineFirstArray, GivesBackItsHeapBlockWhenEmptied)
{
    YInlineFirstArray<char> array;
    for (char c : std::string("ABC"))
        array.push_back(c);
    EXPECT_EQ(array.capacity(), 4u);
    array.erase(array.begin() + 1);
    array.erase(array.begin());
    EXPECT_EQ(array.capacity(), 4u); // kept while an element is left
    array.erase(array.begin());
    EXPECT_EQ(array.capacity(), 1u);
    array.push_back('Z');
    EXPECT_EQ(static_cast<const void*>(array.begin()), static_cast<const void*>(&array));
    EXPECT_EQ(Text(array), "Z");
}

} // namespace
