/*
 * Checks the table of handle cells through which references tell a live plug from a dead one: a
 * reference pairs a cell with a serial, and ending the plug changes the serial in the cell. The
 * table, the live count and the serial counter are shared by the whole process, so counts are
 * compared with values read at the start of a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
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
    // The counter holds the serial given out last, not the next one.
    EXPECT_EQ(ref.GetSerial(), GetPlugSerialCounter());
    delete first;
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(cell->serial, YHandleTable::kDeadSerial);

    YPlug second;
    // The cell freed last is taken first, so no other plug may be made between the delete and this
    // line.
    EXPECT_EQ(second.GetHandle(), cell);
    EXPECT_EQ(second.GetSerial(), ref.GetSerial() + 1);
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(ref.Get(), nullptr);
    const YPlugRef now(&second);
    // Both references name the same cell; their serials, n and n + 1, keep them apart.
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
    // With one page and 5 live plugs this makes kPageCells - 5 more, which takes the last free
    // cell but adds no page; the plug after them does.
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
        // The next serial in turn would be kDeadSerial, so it is passed over and kDeadSerial + 1
        // is given.
        EXPECT_EQ(a.GetSerial(), YHandleTable::kDeadSerial - 1 + 2);
    }
    // One more wraps to 0, the serial of an empty reference, so the plug gets 1.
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

TEST(YHandleTableTest, ThreadsMakingAndEndingPlugsAtOnceGetCellsOfTheirOwn)
{
    const int live = GetLivePlugCount();
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr int kBatch = 64;
    // Each thread adds to its own element, and the sums are read after the joins, so no lock is
    // needed.
    std::vector<int> sharedCells(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &sharedCells] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::unique_ptr<YPlug>> plugs;
                std::set<YHandleCell*> cells;
                // The batch stays alive together, so 64 plugs must show 64 different cells; a
                // repeat makes the set smaller.
                for (int i = 0; i < kBatch; ++i) {
                    plugs.emplace_back(new YPlug);
                    cells.insert(plugs.back()->GetHandle());
                }
                // A cell another thread took as well would be owned twice.
                sharedCells[t] += kBatch - static_cast<int>(cells.size());
                // If two threads shared a cell, its plug pointer could name just one of the two
                // plugs, and the other would count as a mismatch.
                for (const std::unique_ptr<YPlug>& plug : plugs)
                    sharedCells[t] += plug->GetHandle()->plug != plug.get();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(sharedCells[t], 0) << "thread " << t;
    EXPECT_EQ(GetLivePlugCount(), live);
}

} // namespace
