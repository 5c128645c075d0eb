// Curve import settings and the time-warp table.
#include <gtest/gtest.h>

#include <cstdint>

#include "animation/YFCurveSettings.h"
#include "kernel/YPairSet.h"
#include "kernel/YProcessState.h"

namespace {

// Checks the process-wide curve import settings through their free getters and setters, and the
// time-warp table in both directions, id to node and node to id. The settings outlive a test, so
// each test that changes them puts the defaults back, by hand or through the process state reset.
// The defaults test relies on that when it runs after the others.
TEST(YFCurveSettingsTest, FreshProcessHasTheDefaults)
{
    EXPECT_EQ(GetCurveSamplingPeriod().Get(), 1539538600LL);
    // One period is a thirtieth of a second with no remainder: 1539538600 * 30 = 46186158000
    // ticks.
    EXPECT_EQ(GetCurveSamplingPeriod().Get() * 30, YTime::kTicksPerSecond);
    EXPECT_EQ(GetImportRotationFilter(), 2);
    EXPECT_EQ(GetUnrollThreshold(), 0.25);
    EXPECT_FALSE(GetUnrollUseThreshold());
    EXPECT_TRUE(GetImportConstantKeyReducer());
    EXPECT_FALSE(GetTcbLeftDerivativeSwitch());
}

TEST(YFCurveSettingsTest, SettersChangeWhatGettersReport)
{
    SetCurveSamplingPeriod(YTime(5));
    SetImportRotationFilter(1);
    SetUnrollThreshold(0.5);
    SetUnrollUseThreshold(true);
    SetImportConstantKeyReducer(false);
    SetTcbLeftDerivativeSwitch(true);
    EXPECT_EQ(GetCurveSamplingPeriod().Get(), 5);
    EXPECT_EQ(GetImportRotationFilter(), 1);
    EXPECT_EQ(GetUnrollThreshold(), 0.5);
    EXPECT_TRUE(GetUnrollUseThreshold());
    EXPECT_FALSE(GetImportConstantKeyReducer());
    EXPECT_TRUE(GetTcbLeftDerivativeSwitch());
    // Without these restores, a shuffled or repeated run in one process would fail the defaults
    // test.
    SetCurveSamplingPeriod(YTime(1539538600LL));
    SetImportRotationFilter(2);
    SetUnrollThreshold(0.25);
    SetUnrollUseThreshold(false);
    SetImportConstantKeyReducer(true);
    SetTcbLeftDerivativeSwitch(false);
}

TEST(YFCurveSettingsTest, TimeWarpLookupsWithoutATable)
{
    int id = -7;
    // No node lives at this address; it is only a value to search for.
    auto* node = reinterpret_cast<YFCurveNode*>(static_cast<intptr_t>(0x1000));
    EXPECT_EQ(FindTimeWarpById(1), nullptr);
    EXPECT_FALSE(FindTimeWarpId(id, node));
    SetTimeWarpSet(nullptr);
    EXPECT_EQ(FindTimeWarpById(1), nullptr);
    // Failed lookups must leave the caller's id as it was.
    EXPECT_EQ(id, -7);
}

TEST(YFCurveSettingsTest, TimeWarpLookupsFindTheFirstEntry)
{
    // Static ints lend distinct addresses as nodes. Node 2 is never added, so it serves as the
    // miss.
    static int nodes[3];
    auto node = [](int i) { return reinterpret_cast<YFCurveNode*>(&nodes[i]); };
    auto key = [](int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); };
    YPairSet set;
    set.Add(key(7), node(0));
    set.Add(key(3), node(1));
    set.Add(key(9), node(1));
    SetTimeWarpSet(&set);
    EXPECT_EQ(FindTimeWarpById(7), node(0));
    EXPECT_EQ(FindTimeWarpById(3), node(1));
    EXPECT_EQ(FindTimeWarpById(4), nullptr);
    int id = 0;
    // Two entries name node 1: the lower index (id 3 sorts first) wins.
    EXPECT_TRUE(FindTimeWarpId(id, node(1)));
    EXPECT_EQ(id, 3);
    EXPECT_FALSE(FindTimeWarpId(id, node(2)));
    EXPECT_FALSE(FindTimeWarpId(id, nullptr));
    // The set is local, so it is detached before it goes out of scope.
    SetTimeWarpSet(nullptr);
    EXPECT_EQ(FindTimeWarpById(7), nullptr);
}

TEST(YFCurveSettingsTest, ProcessStateResetRestoresTheDefaults)
{
    static int warp;
    YPairSet set;
    set.Add(reinterpret_cast<void*>(static_cast<intptr_t>(1)), &warp);
    // Each value differs from its default, so a setting the reset skipped would show.
    SetCurveSamplingPeriod(YTime(5));
    SetImportRotationFilter(0);
    SetUnrollThreshold(0.5);
    SetUnrollUseThreshold(true);
    SetImportConstantKeyReducer(false);
    SetTcbLeftDerivativeSwitch(true);
    SetTimeWarpSet(&set);
    // Proves the table was in place; otherwise the final null check could pass without a reset.
    ASSERT_NE(FindTimeWarpById(1), nullptr);
    EXPECT_TRUE(ResetProcessStateOf("curve settings"));
    EXPECT_EQ(GetCurveSamplingPeriod().Get(), 1539538600LL);
    EXPECT_EQ(GetImportRotationFilter(), 2);
    EXPECT_EQ(GetUnrollThreshold(), 0.25);
    EXPECT_FALSE(GetUnrollUseThreshold());
    EXPECT_TRUE(GetImportConstantKeyReducer());
    EXPECT_FALSE(GetTcbLeftDerivativeSwitch());
    EXPECT_EQ(FindTimeWarpById(1), nullptr); // the table is forgotten
}

} // namespace
