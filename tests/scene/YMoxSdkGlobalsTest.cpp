#include <gtest/gtest.h>

#include "scene/YMoxSdkGlobals.h"

namespace {

// No manager lives in this program, so the tests see the state stopped.
int& HookRuns()
{
    static int runs = 0;
    return runs;
}

int& OtherRuns()
{
    static int runs = 0;
    return runs;
}

void CountingHook() { ++HookRuns(); }
void OtherHook() { ++OtherRuns(); }

TEST(YMoxSdkGlobals, StartupHooksRunOnEveryFirstStart)
{
    ASSERT_EQ(GetSdkGlobalsUseCount(), 0);
    HookRuns() = 0;
    EXPECT_TRUE(AddSdkStartupHook(&CountingHook));
    EXPECT_EQ(HookRuns(), 0); // stopped: it waits for the start
    EXPECT_TRUE(InitializeSdkGlobals());
    EXPECT_TRUE(InitializeSdkGlobals());
    EXPECT_EQ(HookRuns(), 1); // a second use is no start
    TerminateSdkGlobals();
    TerminateSdkGlobals();
    // A restart registers again: the class registry came down meanwhile.
    EXPECT_TRUE(InitializeSdkGlobals());
    EXPECT_EQ(HookRuns(), 2);
    // Added while started, it runs at once; added twice, it is listed once.
    EXPECT_TRUE(AddSdkStartupHook(&CountingHook));
    EXPECT_EQ(HookRuns(), 2);
    EXPECT_TRUE(AddSdkStartupHook(&OtherHook));
    EXPECT_EQ(OtherRuns(), 1);
    EXPECT_FALSE(AddSdkStartupHook(nullptr));
    TerminateSdkGlobals();
    EXPECT_TRUE(InitializeSdkGlobals());
    EXPECT_EQ(HookRuns(), 3);
    EXPECT_EQ(OtherRuns(), 2);
    TerminateSdkGlobals();
    EXPECT_EQ(GetSdkGlobalsUseCount(), 0);
}

} // namespace
