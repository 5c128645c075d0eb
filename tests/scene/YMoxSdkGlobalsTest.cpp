#include <gtest/gtest.h>

#include "object/YClassId.h"
#include "scene/YMoxInitialize.h"
#include "scene/YMoxSdkGlobals.h"

namespace {

// No manager lives in this program, so the tests see the state stopped.
TEST(YMoxSdkGlobals, TheFirstStartAndTheLastEndCount)
{
    ASSERT_EQ(GetSdkGlobalsUseCount(), 0);
    const int classUses = YClassId::GetUseCount();
    EXPECT_TRUE(InitializeSdkGlobals());
    EXPECT_TRUE(InitializeSdkGlobals());
    EXPECT_EQ(GetSdkGlobalsUseCount(), 2);
    EXPECT_EQ(YClassId::GetUseCount(), classUses + 1); // a second use is no start
    TerminateSdkGlobals();
    EXPECT_EQ(YClassId::GetUseCount(), classUses + 1);
    TerminateSdkGlobals();
    EXPECT_EQ(YClassId::GetUseCount(), classUses);
    TerminateSdkGlobals(); // an end without a start
    EXPECT_EQ(GetSdkGlobalsUseCount(), 0);
    EXPECT_EQ(YClassId::GetUseCount(), classUses);
}

// The layers registered while the library loaded, before any start, and
// an end of the state takes none of it back.
TEST(YMoxSdkGlobals, RegistrationOutlivesTheState)
{
    EXPECT_TRUE(YMoxIsInitialized());
    EXPECT_TRUE(InitializeSdkGlobals());
    TerminateSdkGlobals();
    EXPECT_TRUE(YMoxIsInitialized());
}

} // namespace
