#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "object/YHandleTable.h"
#include "object/YPlug.h"

namespace {

TEST(YHandleTableTest, ReusedCellGetsAFreshSerialAndOldReferencesGoStale)
{
    YPlug* first = new YPlug;
    const YPlugRef ref(first);
    YHandleCell* cell = first->GetHandle();
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(ref.Get(), first);
    EXPECT_EQ(ref.GetSerial(), GetPlugSerialCounter());
    delete first;
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(cell->serial, YHandleTable::kDeadSerial);

    YPlug second;
    EXPECT_EQ(second.GetHandle(), cell);
    EXPECT_EQ(second.GetSerial(), ref.GetSerial() + 1);
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(ref.Get(), nullptr);
    const YPlugRef now(&second);
    EXPECT_FALSE(ref.IsEqual(now));
    EXPECT_EQ(now.Get(), &second);
    // A stale reference still equals a copy of itself.
    const YPlugRef copy = ref;
    EXPECT_TRUE(copy.IsEqual(ref));
}

TEST(YHandleTableTest, EmptyReference)
{
    YPlugRef empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.GetSerial(), 0u);
    EXPECT_EQ(empty.GetCell(), nullptr);
    YPlug plug;
    YPlugRef ref(&plug);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_TRUE(empty.IsEqual(YPlugRef().Set(nullptr)));
    EXPECT_FALSE(empty.IsEqual(ref));
    ref.Clear();
    EXPECT_TRUE(ref.IsEqual(empty));
}

TEST(YHandleTableTest, PagesAreAddedWhenFullAndKeptAfterThePlugsDie)
{
    const int pages = GetHandleTable()->GetPageCount();
    ASSERT_GE(pages, 1);
    // Every cell is either in use or free.
    const int free = pages * YHandleTable::kPageCells - GetLivePlugCount();
    std::vector<std::unique_ptr<YPlug>> plugs;
    for (int i = 0; i < free; ++i)
        plugs.emplace_back(new YPlug);
    EXPECT_EQ(GetHandleTable()->GetPageCount(), pages);
    plugs.emplace_back(new YPlug);
    EXPECT_EQ(GetHandleTable()->GetPageCount(), pages + 1);
    plugs.clear();
    EXPECT_EQ(GetHandleTable()->GetPageCount(), pages + 1);
}

TEST(YHandleTableTest, SerialsSkipTheDeadValueAndZero)
{
    SetPlugSerialCounter(YHandleTable::kDeadSerial - 1);
    {
        YPlug a;
        EXPECT_EQ(a.GetSerial(), YHandleTable::kDeadSerial - 1 + 2);
    }
    SetPlugSerialCounter(0xFFFFFFFFu);
    YPlug* b = new YPlug;
    const YPlugRef ref(b);
    EXPECT_EQ(b->GetSerial(), 1u);
    delete b;
    // The freed cell holds the dead value, which no reference can carry.
    EXPECT_FALSE(ref.IsValid());
}

TEST(YHandleTableTest, LivePlugsHoldOneUseOfTheTable)
{
    const int live = GetLivePlugCount();
    EXPECT_GT(live, 0); // the registry's filters
    EXPECT_EQ(GetHandleTableUseCount(), 1);
    {
        YPlug plug;
        EXPECT_EQ(GetLivePlugCount(), live + 1);
        EXPECT_EQ(GetHandleTableUseCount(), 1);
    }
    EXPECT_EQ(GetLivePlugCount(), live);
    ASSERT_NE(GetHandleTable()->GetLock(), nullptr);
}

} // namespace
