// Runs alone in its process: it looks at the first plugs of the process and
// ends the registry.
#include <gtest/gtest.h>

#include "object/YClassId.h"
#include "object/YHandleTable.h"
#include "object/YPlug.h"
#include "object/YPlugFilter.h"

namespace {

TEST(YClassIdLifetimeTest, FirstRegistrationMadeTheFirstPlug)
{
    // The "None" filter is the first plug of the process.
    YClassIdFilter* all = YClassId::GetFilter(kNoClassId);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetSerial(), 1u);
    // It was made before any filter existed, so it has none of its own.
    EXPECT_EQ(all->GetClassFilter(), nullptr);
    EXPECT_EQ(YClassId::GetFilter(kPlugClassId)->GetClassFilter(), all);
    EXPECT_EQ(YClassId::GetFilter(kPlugClassId)->GetSerial(), 2u);
}

TEST(YClassIdLifetimeTest, BalancedTerminateDropsEveryFilterAndTheTable)
{
    YClassId::Initialize();
    YClassId::Initialize();
    EXPECT_EQ(YClassId::GetUseCount(), 2);
    // The plugs alive hold one use of the table, the registry another.
    EXPECT_EQ(GetHandleTableUseCount(), 2);
    YClassId::Terminate();
    EXPECT_NE(YClassId::GetFilter(kNoClassId), nullptr);
    YClassId::Terminate();
    EXPECT_EQ(YClassId::GetUseCount(), 0);
    EXPECT_EQ(YClassId::GetFilter(kNoClassId), nullptr);
    EXPECT_EQ(YClassId::GetFilter(kPlugClassId), nullptr);
    EXPECT_EQ(YPlug::StaticClassInfo().filter, nullptr);
    EXPECT_EQ(YClassIdFilter::StaticClassInfo().filter, nullptr);
    // The filters were the only plugs: the handle table is gone.
    EXPECT_EQ(GetLivePlugCount(), 0);
    EXPECT_EQ(GetHandleTableUseCount(), 0);
    // Names are forgotten with the map.
    EXPECT_EQ(YClassId::FindByName("YPlug"), 0);

    // An unbalanced Terminate does nothing.
    YClassId::Terminate();
    EXPECT_EQ(YClassId::GetUseCount(), 0);

    // A new registration rebuilds the "None" entry and its filter.
    static YClassInfo late("AfterTerminate", &YPlug::StaticClassInfo(), kNoClassId);
    ASSERT_NE(YClassId::GetFilter(kNoClassId), nullptr);
    EXPECT_EQ(YClassId::GetFilter(late.classId), late.filter);
    EXPECT_EQ(YClassId::FindByName("afterterminate"), late.classId);
    EXPECT_GT(GetLivePlugCount(), 0);
}

} // namespace
