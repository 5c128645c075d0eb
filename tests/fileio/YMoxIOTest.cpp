// The front ends' shared part: progress reports reach the current options'
// callback with the detail joined to the message, and nothing happens
// without current options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/YMoxIO.h"
#include "fileio/YStreamOptionsMox.h"

namespace {

// Reports travel from YMoxIO::Status through the options' callback to Record, which keeps them as
// Heard values in Reports for the tests to compare. The text is a std::string, so a check made
// after the call does not depend on how long the callback's pointer stays valid.
struct Heard {
    int level;
    std::string text;
    float percentage;
};

std::vector<Heard>& Reports()
{
    static std::vector<Heard> reports;
    return reports;
}

void Record(int level, const char* text, float percentage)
{
    // A std::string must not be built from a null pointer, so null is stored as "(null)". This
    // also tells a null message from an empty one.
    Reports().push_back({level, text ? text : "(null)", percentage});
}

TEST(YMoxIO, StatusJoinsANonEmptyDetailToTheMessage)
{
    YMoxIO io(nullptr);
    auto options = YStreamOptionsMox::Create();
    options->SetProgressCallback(&Record);
    struct Case {
        const char* message;
        const char* detail;
        const char* text;
    } cases[] = {
        {"Storing models", nullptr, "Storing models"},
        {"Storing models", "", "Storing models"},
        {"Storing take", "Walk", "Storing take - Walk"},
        {nullptr, nullptr, "(null)"},
    };
    io.Status(0, "not heard", nullptr, 1.0f);
    io.SetCurrentOptions(options.get());
    Reports().clear();
    for (const Case& c : cases)
        io.Status(2, c.message, c.detail, 25.0f);
    // The loop below runs over the reports but also indexes cases, so a fifth report would read
    // past the array.
    ASSERT_EQ(Reports().size(), 4u);
    for (size_t i = 0; i < Reports().size(); ++i) {
        EXPECT_EQ(Reports()[i].level, 2);
        EXPECT_EQ(Reports()[i].text, cases[i].text);
        EXPECT_EQ(Reports()[i].percentage, 25.0f);
    }
    // The options were declared after io and are destroyed first; detaching them also keeps io
    // from holding a dead pointer.
    io.SetCurrentOptions(nullptr);
    io.Status(0, "not heard", nullptr, 1.0f);
    EXPECT_EQ(Reports().size(), 4u);
}

TEST(YMoxIO, ErrorTableAndFileName)
{
    YMoxIO io(nullptr);
    EXPECT_EQ(io.GetLastErrorID(), -1);
    io.GetError().SetLastErrorID(YMoxIO::eOptionsNotSet);
    EXPECT_STREQ(io.GetLastErrorString(), "Stream options not set");
    EXPECT_STREQ(YMoxIO::GetErrorText(YMoxIO::eOutOfDiskSpace), "Out of disk space");
    EXPECT_STREQ(YMoxIO::GetErrorText(11), "");
    EXPECT_TRUE(io.Initialize("a.mox"));
    EXPECT_STREQ(io.GetFileName().Buffer(), "a.mox");
    int major = 0, minor = 1, revision = 1;
    YMoxIO::GetSdkFileVersion(major, minor, revision);
    // Minor and revision start at 1, so both must be written: setting only the major version would
    // give 6101.
    EXPECT_EQ(major * 1000 + minor * 100 + revision, 6000);
}

} // namespace
