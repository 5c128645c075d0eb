/*
 * Checks a map from pointer to pointer that finds pairs by the key's address and hands them out by
 * index in key order. Keys and most values are addresses of elements of one static array, so a
 * higher element number sorts later and the tests can state which index a pair must have. SetValue
 * and the removals answer 0 on success and 1 when they find nothing to act on. Additions are mixed
 * with lookups because the moment at which new pairs get sorted must not show in the results.
 */
#include "kernel/YPairSet.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

int gObjects[8];
void* Obj(int i) { return &gObjects[i]; }

TEST(YPairSetTest, FindsPairsByKeyAddress)
{
    YPairSet set;
    EXPECT_EQ(set.Add(Obj(5), Obj(0)), 0);
    ASSERT_EQ(set.Add(Obj(1), Obj(2)), 0);
    ASSERT_EQ(set.Add(Obj(3), Obj(4)), 0);
    int index = -2;
    EXPECT_EQ(set.Get(Obj(3), &index), Obj(4));
    // Keys 5, 1, 3 went in, but the index follows key order 1, 3, 5, so key 3 is at 1.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(set.Get(Obj(2), &index), nullptr);
    EXPECT_EQ(index, -1);
    void* key = nullptr;
    EXPECT_EQ(set.GetFromIndex(0, &key), Obj(2));
    EXPECT_EQ(key, Obj(1));
    EXPECT_EQ(set.GetFromIndex(3, &key), nullptr);
    EXPECT_EQ(key, nullptr);
}

TEST(YPairSetTest, SetValueAndRemove)
{
    YPairSet set;
    ASSERT_EQ(set.Add(Obj(1), nullptr), 0);
    ASSERT_EQ(set.Add(Obj(2), Obj(5)), 0);
    EXPECT_EQ(set.SetValue(Obj(2), Obj(6)), 0);
    EXPECT_EQ(set.Get(Obj(2)), Obj(6));
    EXPECT_EQ(set.SetValue(Obj(3), Obj(6)), 1);
    // A null value counts as absent.
    EXPECT_EQ(set.Remove(Obj(1)), 1);
    // The pair with the null value still counts, although Remove has just answered that it is
    // absent.
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.Remove(Obj(2)), 0);
    EXPECT_EQ(set.GetCount(), 1);
    // One pair is left at index 0, so 1 and -1 are the nearest indexes outside the range.
    EXPECT_EQ(set.RemoveAt(1), 1);
    EXPECT_EQ(set.RemoveAt(-1), 1);
    EXPECT_EQ(set.RemoveAt(0), 0);
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(YPairSetTest, RemoveValueRemovesEveryPairHoldingIt)
{
    YPairSet set(2);
    ASSERT_EQ(set.Add(Obj(0), Obj(7)), 0);
    ASSERT_EQ(set.Add(Obj(4), Obj(6)), 0);
    ASSERT_EQ(set.Add(Obj(2), Obj(7)), 0);
    ASSERT_EQ(set.Add(Obj(1), Obj(7)), 0);
    // In key order the values are 7, 7, 7, 6. A removal that skips the pair after an erased one
    // would leave a 7 behind.
    EXPECT_EQ(set.RemoveValue(Obj(7)), 0);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.Get(Obj(4)), Obj(6));
    EXPECT_EQ(set.RemoveValue(Obj(7)), 1);
}

TEST(YPairSetTest, SwapKeysAndValuesRekeysTheSet)
{
    YPairSet set;
    ASSERT_EQ(set.Add(Obj(0), Obj(6)), 0);
    ASSERT_EQ(set.Add(Obj(1), Obj(3)), 0);
    EXPECT_EQ(set.SwapKeysAndValues(), 0);
    EXPECT_EQ(set.Get(Obj(6)), Obj(0));
    EXPECT_EQ(set.Get(Obj(3)), Obj(1));
    EXPECT_EQ(set.Get(Obj(0)), nullptr);
    void* key = nullptr;
    // The swapped keys are 6 and 3, so index 0 must now hold 3: the set has to be sorted again.
    set.GetFromIndex(0, &key);
    EXPECT_EQ(key, Obj(3));
}

TEST(YPairSetTest, PairsOfOneKeyKeepTheOrderTheyWereAddedIn)
{
    YPairSet set(3);
    for (int i = 0; i < 200; ++i) {
        // The value 100 + i records when the pair was added; odd i goes under key 3, even i under
        // key 5.
        ASSERT_EQ(set.Add(Obj(i % 2 ? 3 : 5), reinterpret_cast<void*>(static_cast<intptr_t>(100 + i))), 0);
        if (i > 150 && i % 4 == 0)
            set.Get(Obj(0)); // sorts and merges what was added so far
    }
    int index = -1;
    EXPECT_EQ(set.Get(Obj(3), &index), reinterpret_cast<void*>(101));
    EXPECT_EQ(index, 0);
    for (int i = 0; i < 100; ++i) {
        // Key 3 fills indexes 0 to 99 with 101, 103 up to 299, and key 5 follows with 100, 102 up
        // to 298.
        ASSERT_EQ(set.GetFromIndex(i), reinterpret_cast<void*>(static_cast<intptr_t>(101 + 2 * i)));
        ASSERT_EQ(set.GetFromIndex(100 + i), reinterpret_cast<void*>(static_cast<intptr_t>(100 + 2 * i)));
    }
}

TEST(YPairSetTest, LookupsBetweenAdditionsSeeEveryPair)
{
    // Get, SetValue and Remove right after additions may answer without
    // sorting; they act on the pair a sorted lookup finds (the first added).
    YPairSet set;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(set.Get(Obj(i)), nullptr);
        ASSERT_EQ(set.Add(Obj(i), Obj(7 - i)), 0);
        EXPECT_EQ(set.Get(Obj(i)), Obj(7 - i));
    }
    ASSERT_EQ(set.Add(Obj(2), Obj(0)), 0);
    EXPECT_EQ(set.Get(Obj(2)), Obj(5));
    // Key 2 holds 5 and then 0. SetValue turns the 5 into 1 and Remove takes that pair, which
    // leaves the 0.
    EXPECT_EQ(set.SetValue(Obj(2), Obj(1)), 0);
    EXPECT_EQ(set.Remove(Obj(2)), 0);
    EXPECT_EQ(set.Get(Obj(2)), Obj(0));
    int index = -1;
    EXPECT_EQ(set.Get(Obj(2), &index), Obj(0));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(set.GetCount(), 8);
}

TEST(YPairSetTest, CopiesTakeThePairsAndTheBlockSize)
{
    YPairSet set(5);
    for (int i = 7; i >= 0; --i)
        ASSERT_EQ(set.Add(Obj(i), Obj(7 - i)), 0);
    const YPairSet copy(set);
    EXPECT_EQ(copy.GetBlockSize(), 5);
    EXPECT_EQ(copy.GetCount(), 8);
    YPairSet assigned(1);
    ASSERT_EQ(assigned.Add(Obj(0), Obj(0)), 0);
    assigned = copy;
    // Self-assignment must not clear the pairs before they are copied.
    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        void* key = nullptr;
        EXPECT_EQ(assigned.GetFromIndex(i, &key), Obj(7 - i));
        EXPECT_EQ(key, Obj(i));
    }
    // Emptying the source shows that the assigned set holds pairs of its own.
    set.Clear();
    EXPECT_EQ(assigned.Get(Obj(2)), Obj(5));
}

} // namespace
