/*
 * Checks the list of reset functions: a full reset runs them in reverse order of registration, a
 * single one can be run by name, and the kernel's own entries put flags and time settings back to
 * their start values.
 */
#include "kernel/YProcessState.h"

#include <string>

#include <gtest/gtest.h>

#include "kernel/YSystem.h"
#include "kernel/YTime.h"

namespace {

std::string gOrder;

void ResetA() { gOrder += 'a'; }
void ResetB() { gOrder += 'b'; }

TEST(ProcessState, ResetsRunLastRegisteredFirstAndByName)
{
    const int before = GetProcessStateResetCount();
    EXPECT_GE(before, 4); // the kernel's own
    EXPECT_TRUE(RegisterProcessStateReset("test a", &ResetA));
    EXPECT_TRUE(RegisterProcessStateReset("test b", &ResetB));
    EXPECT_TRUE(RegisterProcessStateReset("test null", nullptr)); // ignored
    EXPECT_TRUE(RegisterProcessStateReset(nullptr, &ResetA));      // kept without a name
    // Three of the four calls count: the null function is accepted with true but adds no entry.
    EXPECT_EQ(GetProcessStateResetCount(), before + 3);

    gOrder.clear();
    ResetProcessState();
    // The nameless entry came last, so it adds the first "a", then "test b" adds "b" and "test a"
    // the final "a".
    EXPECT_EQ(gOrder, "aba");
    gOrder.clear();
    EXPECT_TRUE(ResetProcessStateOf("test a")); // looks past the nameless one
    EXPECT_FALSE(ResetProcessStateOf("no such values"));
    EXPECT_FALSE(ResetProcessStateOf(nullptr));
    EXPECT_EQ(gOrder, "a");
}

TEST(ProcessState, KernelValuesGoBackToTheirStart)
{
    SetSystemFlag(true);
    SetSystemFlag2(true);
    YTime::SetGlobalTimeMode(YTime::eFrames24);
    YTime::SetGlobalTimeProtocol(YTime::eTimeCode);
    ResetProcessState();
    EXPECT_FALSE(IsAnySystemFlagSet());
    EXPECT_EQ(YTime::GetGlobalTimeMode(), YTime::eFrames30);
    EXPECT_EQ(YTime::GetGlobalTimeProtocol(), YTime::eFrameCount);
}

} // namespace
