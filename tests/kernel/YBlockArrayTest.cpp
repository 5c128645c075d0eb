/*
 * Exercises a growable array whose storage comes in whole blocks, first its growth, shrinking and
 * zeroing, then the searching, copying and set-like calls of the typed form. Count and capacity
 * are separate: removing or emptying elements lowers the count and keeps the storage, while Resize
 * and SetCapacity can give blocks back. Old values may therefore remain beyond the count, and
 * several tests check that elements handed out as zeroed do not show them.
 */
#include "kernel/YBlockArray.h"
#include "kernel/YVector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Copies just the elements within the count, so spare capacity never enters a comparison.
std::vector<int> Values(const YTypedArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// Fills through Add, so the blocks are those of ordinary growth; with the default size of 16 the
// short lists used here fit in one block.
YTypedArray<int> Make(std::initializer_list<int> values, int blockSize = 16)
{
    YTypedArray<int> array(blockSize);
    for (int v : values)
        array.Add(v);
    return array;
}

TEST(YBlockArray, BlockSizeBelowOneBecomesOne)
{
    for (int size : {0, -5}) {
        YBlockArray array(size, 4);
        EXPECT_EQ(array.GetBlockSize(), 1);
    }
}

TEST(YBlockArray, GrowsOneBlockAtATimeWhileSmall)
{
    YTypedArray<int> array;
    EXPECT_EQ(array.GetArray(), nullptr);
    for (int i = 0; i < 16; ++i)
        array.Add(i);
    EXPECT_EQ(array.GetBlockCount(), 1);
    // The 17th element is the first that does not fit into one block of 16, and the 33rd, added by
    // the loop below, opens the third block.
    array.Add(16);
    EXPECT_EQ(array.GetBlockCount(), 2);
    for (int i = 17; i < 33; ++i)
        array.Add(i);
    EXPECT_EQ(array.GetBlockCount(), 3);
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(array[i], i);
}

TEST(YBlockArray, LargeArraysGrowGeometrically)
{
    // Filling a large array must not re-allocate once per block.
    YTypedArray<int> array(1);
    int reallocations = 0;
    int lastCapacity = 0;
    for (int i = 0; i < 100000; ++i) {
        array.Add(i);
        // Each change of capacity counts as one reallocation. Growing by a single block of size 1
        // would give 100000 of them, so the limit of 100 can be met only if the steps grow with
        // the array.
        if (array.GetCapacity() != lastCapacity) {
            ++reallocations;
            lastCapacity = array.GetCapacity();
        }
    }
    EXPECT_LT(reallocations, 100);
    EXPECT_EQ(array.GetCapacity() % array.GetBlockSize(), 0);
    EXPECT_EQ(array.GetLast(), 99999);
}

TEST(YBlockArray, InsertPastCountAppends)
{
    YTypedArray<int> array = Make({1, 2});
    // Index 10 lies past the count of 2, so the value is appended and the index it really got, 2,
    // is returned.
    EXPECT_EQ(array.InsertAt(10, 3), 2);
    EXPECT_EQ(array.InsertAt(0, 0), 0);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2, 3}));
}

TEST(YBlockArray, EmptyThenAddZeroedGivesZeros)
{
    YTypedArray<int> array = Make({7, 8, 9, 10});
    array.Empty();
    EXPECT_EQ(array.GetBlockCount(), 1);
    // The slots may still hold 7, 8 and 9 after Empty, so they have to be cleared when they are
    // handed out again.
    EXPECT_EQ(array.AddZeroed(3), 3);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(array.AddZeroed(0), 0);
}

TEST(YBlockArray, RemovalLeavesStorageAndAddZeroedClearsIt)
{
    YTypedArray<int> array = Make({1, 2, 3});
    EXPECT_EQ(array.RemoveAt(0), 1);
    EXPECT_EQ(Values(array), (std::vector<int>{2, 3}));
    EXPECT_EQ(array.GetBlockCount(), 1);
    // Moving 2 and 3 down can leave the old 3 in the third slot, where the new element would show
    // it if it were not cleared.
    array.AddZeroed(1);
    EXPECT_EQ(Values(array), (std::vector<int>{2, 3, 0}));
}

TEST(YBlockArray, AddZeroedClearsOnlyUpToTheBlocksInUse)
{
    // A large array holds a reserve of blocks; repeated small AddZeroed calls
    // must not clear that whole reserve each time (that would make filling
    // the array quadratic).
    YTypedArray<int> array(4);
    for (int i = 0; i < 49; ++i)
        array.Add(i);
    const int capacity = array.GetCapacity();
    // With blocks of 4, 49 elements reach into the 13th block, which ends at 52. A capacity of at
    // least 57 puts the last slot in a later block, as the marker below needs.
    ASSERT_GE(capacity, 49 + 8); // at least two spare blocks
    array.GetArray()[capacity - 1] = 1234;
    // The result is the number of elements added, not an index. The new element is slot 49, in the
    // 13th block, so the marker in the last slot must survive this call and be zeroed by the
    // larger one.
    EXPECT_EQ(array.AddZeroed(1), 1);
    EXPECT_EQ(array.GetLast(), 0);
    EXPECT_EQ(array.GetArray()[capacity - 1], 1234);
    // Once those elements come into use they read as zero.
    const int more = capacity - array.GetCount();
    EXPECT_EQ(array.AddZeroed(more), more);
    for (int i = 49; i < capacity; ++i)
        EXPECT_EQ(array[i], 0) << i;
    // Slot 48 shares its block with slots that were cleared, so clearing has to begin at the count
    // and not at the start of the block.
    EXPECT_EQ(array[48], 48);
}

TEST(YBlockArray, ResizeGrowthWithinABlockGivesZeroedElements)
{
    YTypedArray<int> array;
    array.Add(7);
    EXPECT_EQ(array.Resize(5), 5);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 0, 0, 0, 0}));
}

TEST(YBlockArray, SetCountGrowsZeroedOrShrinksKeepingStorage)
{
    YTypedArray<int> array = Make({5, 6});
    // Growing returns the number of elements added, 5 - 2 = 3, whereas the shrink to 1 below
    // returns the new count.
    EXPECT_EQ(array.SetCount(5), 3);
    EXPECT_EQ(Values(array), (std::vector<int>{5, 6, 0, 0, 0}));
    EXPECT_EQ(array.SetCount(1), 1);
    EXPECT_EQ(array.GetBlockCount(), 1);
    EXPECT_EQ(Values(array), (std::vector<int>{5}));
}

TEST(YBlockArray, ResizeKeepsOneBlockAndShrinksStorage)
{
    YTypedArray<int> array(4);
    EXPECT_EQ(array.Resize(0), 0);
    EXPECT_EQ(array.GetBlockCount(), 1);
    EXPECT_EQ(array.Resize(10), 10);
    // Ten elements in blocks of 4 need three blocks; the later Resize to 2 gives two of them back.
    EXPECT_EQ(array.GetBlockCount(), 3);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(array[i], 0);
    array[1] = 11;
    EXPECT_EQ(array.Resize(2), 2);
    EXPECT_EQ(array.GetBlockCount(), 1);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 11}));
    // Within the same block, the bytes beyond the old count were cleared.
    EXPECT_EQ(array.Resize(4), 4);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 11, 0, 0}));
}

TEST(YBlockArray, SetCapacityReturnsCapacity)
{
    YTypedArray<int> array(4);
    EXPECT_EQ(array.SetCapacity(0), 0);
    // Capacity is rounded up to whole blocks, so 9 becomes 12, and the count stays 0 because no
    // elements are made.
    EXPECT_EQ(array.SetCapacity(9), 12);
    EXPECT_EQ(array.GetCount(), 0);
    for (int i = 0; i < 9; ++i)
        array.Add(i);
    // A capacity below the count drops elements. The storage is rounded up to 4, but the count
    // follows the number asked for, so three of the nine values stay.
    EXPECT_EQ(array.SetCapacity(3), 4);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2}));
}

TEST(YTypedArray, UniqueAndRemoveArray)
{
    YTypedArray<int> target = Make({2});
    // The result 3 is the length of the source, although only one element is added: the second 1
    // already finds the first in the target.
    EXPECT_EQ(target.AddArrayUnique(Make({1, 1, 2})), 3);
    EXPECT_EQ(Values(target), (std::vector<int>{2, 1}));

    YTypedArray<int> from = Make({1, 2, 1});
    // Takes out the first match for the single 1 in the argument, so the 1 at the end stays.
    from.RemoveArray(Make({1}));
    EXPECT_EQ(Values(from), (std::vector<int>{2, 1}));
    // A value already present is not added again, and its index comes back.
    EXPECT_EQ(from.AddUnique(2), 0);
    EXPECT_TRUE(from.Remove(2));
    EXPECT_FALSE(from.Remove(2));
}

TEST(YTypedArray, SearchesStopAtTheEnds)
{
    YTypedArray<int> array = Make({4, 5, 4, 6});
    EXPECT_EQ(array.Find(4), 0);
    // Both searches leave out the index they are given. FindBefore walks down from it, so an index
    // of 4, one past the end, starts at the last element.
    EXPECT_EQ(array.FindAfter(0, 4), 2);
    EXPECT_EQ(array.FindAfter(3, 6), -1);
    EXPECT_EQ(array.FindBefore(0, 4), -1);
    EXPECT_EQ(array.FindBefore(2, 4), 0);
    EXPECT_EQ(array.FindBefore(4, 6), 3);
    EXPECT_EQ(array.Find(9), -1);
    // Extreme indices are answered without overflow.
    EXPECT_EQ(array.FindAfter(INT_MAX, 4), -1);
    // An index below the array lets FindAfter search all of it and leaves FindBefore nothing. One
    // far above lets FindBefore start at the last element, so it meets the 4 at index 2 before the
    // one at 0.
    EXPECT_EQ(array.FindAfter(INT_MIN, 4), 0);
    EXPECT_EQ(array.FindBefore(INT_MIN, 4), -1);
    EXPECT_EQ(array.FindBefore(INT_MAX, 4), 2);
}

TEST(YTypedArray, CopyTakesSourceBlockSize)
{
    YTypedArray<double> source(256);
    source.Add(1.5);
    source.Add(-2.0);
    YTypedArray<double> copy(source);
    EXPECT_EQ(copy.GetBlockSize(), 256);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetAtValue(1), -2.0);
    EXPECT_NE(copy.GetArray(), source.GetArray());
}

TEST(YTypedArray, AddArrayAppendsItself)
{
    // Three elements need two blocks of 2, and six need three, so the append may have to move the
    // very storage it reads from.
    YTypedArray<int> array = Make({1, 2, 3}, 2);
    EXPECT_EQ(array.AddArray(array), 3);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    YTypedArray<int> none;
    EXPECT_EQ(array.AddArray(none), 0);
}

TEST(YTypedArray, PointerElementsAreNotOwned)
{
    int value = 3;
    {
        // The array goes out of scope still holding the address of a local variable, which must
        // not be deleted with it.
        YTypedArray<int*> array;
        array.Add(&value);
        EXPECT_EQ(array.RemoveLast(), &value);
        array.Add(&value);
    }
    EXPECT_EQ(value, 3);
}

struct Triple {
    int a, b, c;
};

TEST(YTypedArray, RecordsInsertAndRead)
{
    YTypedArray<Triple> array;
    array.Add({1, 2, 3});
    array.InsertAt(0, {4, 5, 6});
    // Three ints of 4 bytes each, with no padding between them.
    EXPECT_EQ(array.GetElementSize(), 12);
    EXPECT_EQ(array.GetAt(0).a, 4);
    EXPECT_EQ(array.GetAt(1).c, 3);
}

TEST(YTypedArray, HoldsColoursThatClampOnAssignment)
{
    YTypedArray<YMoxColor> colours;
    // All components lie between 0 and 1, so clamping must not alter them. The exact comparison
    // with 0.4 would fail if the value had been rounded to float on the way.
    colours.Add(YMoxColor(0.5, 0.25, 1.0, 1.0));
    colours.AddZeroed(1);
    colours.SetAt(1, YMoxColor(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(colours.GetCount(), 2);
    EXPECT_EQ(colours.GetAt(0).green, 0.25);
    EXPECT_EQ(colours.GetAt(1).alpha, 0.4);
}

} // namespace

TEST(YBlockArray, DropLastShortensByOneAndLeavesAnEmptyArrayEmpty)
{
    YTypedArray<int> array(4);
    array.Add(1);
    array.Add(2);
    array.DropLast();
    ASSERT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetLast(), 1);
    array.DropLast();
    EXPECT_EQ(array.GetCount(), 0);
    // Dropping from an empty array must leave the count at 0 and not at -1, so that the next Add
    // lands in the first slot.
    array.DropLast();
    EXPECT_EQ(array.GetCount(), 0);
    array.Add(3);
    ASSERT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetFirst(), 3);
}
