#include "kernel/YInlineFirstArray.h"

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
        if (c == 'C')
            EXPECT_EQ(list.TakeAll().size(), 2u);
        return true;
    }));
    EXPECT_EQ(seen, "AC");
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
