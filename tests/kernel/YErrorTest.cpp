/*
 * Checks an error holder that keeps a last code and a text, which comes from a message table
 * unless the caller gave one. Code -1 means no error.
 */
#include "kernel/YError.h"

#include <gtest/gtest.h>

namespace {

const char* const kMessages[] = {"zero", "one", "two", "three", "four"};

TEST(YError, NewHolderHasNoError)
{
    YError error(kMessages, 5);
    EXPECT_EQ(error.GetLastErrorID(), -1);
    EXPECT_STREQ(error.GetLastErrorString(), "");
    EXPECT_EQ(error.GetErrorCount(), 5);
}

TEST(YError, TableTextForCode)
{
    YError error(kMessages, 5);
    error.SetLastErrorID(2);
    EXPECT_EQ(error.GetLastErrorID(), 2);
    EXPECT_STREQ(error.GetLastErrorString(), "two");
    EXPECT_STREQ(error.GetErrorString(4), "four");
}

TEST(YError, CallerTextWins)
{
    YError error(kMessages, 5);
    error.SetLastError(3, "Unable to open a.mox");
    EXPECT_EQ(error.GetLastErrorID(), 3);
    EXPECT_STREQ(error.GetLastErrorString(), "Unable to open a.mox");

    error.SetLastErrorID(2);
    // Replaces the text alone; the code stays 2.
    error.SetLastErrorString("replaced");
    EXPECT_EQ(error.GetLastErrorID(), 2);
    EXPECT_STREQ(error.GetLastErrorString(), "replaced");
}

TEST(YError, CodesOutsideTheTableGiveEmptyText)
{
    // A table of two entries followed by other data: code 2 must not read it.
    const char* const table[] = {"a", "b", "not part of the table"};
    YError error(table, 2);
    // One code below the table, the first one past its end and one far beyond.
    for (int code : {-1, 2, 1000}) {
        EXPECT_STREQ(error.GetErrorString(code), "");
        error.SetLastErrorID(code);
        // The code is kept as given even though the table has no text for it.
        EXPECT_EQ(error.GetLastErrorID(), code);
        EXPECT_STREQ(error.GetLastErrorString(), "");
    }
}

TEST(YError, ClearAndNullText)
{
    YError error(kMessages, 5);
    // A null text gives an empty one, not the table's "one".
    error.SetLastError(1, nullptr);
    EXPECT_EQ(error.GetLastErrorID(), 1);
    EXPECT_STREQ(error.GetLastErrorString(), "");
    error.ClearLastError();
    EXPECT_EQ(error.GetLastErrorID(), -1);
    EXPECT_STREQ(error.GetLastErrorString(), "");
}

} // namespace
