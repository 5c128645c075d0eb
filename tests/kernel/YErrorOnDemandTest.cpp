/*
 * Checks an error holder that comes into being with the first error set: until then queries answer
 * code -1 and empty text and make nothing.
 */
#include "kernel/YErrorOnDemand.h"

#include <gtest/gtest.h>

namespace {

const char* const kMessages[] = {"zero", "one", "two", "three", "four"};

TEST(YErrorOnDemand, AnswersAsAFreshHolderUntilTheFirstErrorMakesIt)
{
    static const YErrorTable kTable{kMessages, 5};
    YErrorOnDemand error(kTable);
    EXPECT_FALSE(error.IsMade());
    EXPECT_EQ(error.GetLastErrorID(), -1);
    // A text answered before the holder is made stays readable after.
    const char* before = error.GetLastErrorString();
    EXPECT_STREQ(before, "");
    EXPECT_FALSE(error.IsMade());

    error.SetLastErrorID(3);
    ASSERT_TRUE(error.IsMade());
    EXPECT_EQ(error.GetLastErrorID(), 3);
    EXPECT_STREQ(error.GetLastErrorString(), "three");
    EXPECT_STREQ(before, "");
    YError& made = error.Get();
    // Get answers the same object again, so the reference also shows the error set through the
    // wrapper below.
    EXPECT_EQ(&made, &error.Get());
    EXPECT_EQ(made.GetErrorCount(), 5);
    error.SetLastError(1, "own text");
    EXPECT_EQ(made.GetLastErrorID(), 1);
    EXPECT_STREQ(error.GetLastErrorString(), "own text");
}

} // namespace
