// The options base: its callbacks, their defaults and the class records.
#include <gtest/gtest.h>

#include <string>

#include "fileio/YFileIoLayer.h"
#include "fileio/YStreamOptions.h"
#include "fileio/YStreamOptionsMox.h"
#include "object/YClassId.h"
#include "scene/YMoxObjectManager.h"

namespace {

// What the recording callbacks were last called with.
struct Call {
    // Stays empty until a recorder runs, so an empty value after a call proves that no recorder
    // was reached.
    std::string what;
    std::string title;
    std::string text;
    std::string button1;
    // True when the button pointer was not null; the label itself is not kept.
    bool button2 = false;
    bool button3 = false;
    int defaultAnswer = -1;
    float percentage = -1.0f;
};
Call gLast;

// Building a std::string from a null pointer is undefined, so null gets a visible marker that the
// tests can compare.
std::string Text(const char* text) { return text ? text : "<null>"; }

void RecordProgress(int level, const char* text, float percentage)
{
    // Call has no field for the level, so it travels in defaultAnswer.
    gLast = Call{"progress", "", Text(text), "", false, false, level, percentage};
}

// Each kAnswer makes a separate function with its own address and its own return value. Three
// callbacks can so be installed at once and told apart by their answer, or by comparing pointers.
template <int kAnswer>
int Record(const char* title, const char* text, const char* b1, const char* b2, const char* b3, int answer)
{
    gLast = Call{"message" + std::to_string(kAnswer), Text(title), Text(text), Text(b1), b2 != nullptr, b3 != nullptr,
                 answer};
    return kAnswer;
}

TEST(YStreamOptions, DefaultCallbacksDoNothingAndAnswerTheDefaultButton)
{
    YStreamOptions options;
    // gLast is shared by all tests here, so it is cleared before checking that nothing gets
    // recorded.
    gLast = Call{};
    options.Progress(0, "Reading", 50.0f);
    EXPECT_EQ(gLast.what, "");
    EXPECT_EQ(options.Message("Question", "Merge?", "Yes", "No", nullptr, 1), 1);
    // ShowError takes no default answer from its caller; it passes 0, which the default callback
    // hands back.
    EXPECT_EQ(options.ShowError("Duplicate names"), 0);
    EXPECT_EQ(options.GetSpareCallback()("t", "x", "Ok", nullptr, nullptr, 3), 3);
}

TEST(YStreamOptions, InstalledCallbacksRunUntilResetOrClearedWithNull)
{
    YStreamOptions options;
    options.SetProgressCallback(&RecordProgress);
    options.SetMessageCallback(&Record<7>);
    options.SetErrorCallback(&Record<8>);
    options.SetSpareCallback(&Record<9>);

    options.Progress(0, nullptr, 12.5f);
    EXPECT_EQ(gLast.what, "progress");
    EXPECT_EQ(gLast.text, "<null>");
    EXPECT_EQ(gLast.percentage, 12.5f);
    // The answer is the callback's 7, not the default 1 that was passed in.
    EXPECT_EQ(options.Message("Title", "Text", "Yes", "No", nullptr, 1), 7);
    EXPECT_EQ(gLast.title, "Title");
    EXPECT_TRUE(gLast.button2);
    // The error notice: "Error", the text, one button, default 0.
    EXPECT_EQ(options.ShowError("Bad file", "OK"), 8);
    EXPECT_EQ(gLast.title, "Error");
    EXPECT_EQ(gLast.text, "Bad file");
    EXPECT_EQ(gLast.button1, "OK");
    EXPECT_FALSE(gLast.button2);
    EXPECT_FALSE(gLast.button3);
    EXPECT_EQ(gLast.defaultAnswer, 0);
    EXPECT_EQ(options.GetSpareCallback(), &Record<9>);

    // Null puts the default back: calling never reaches a null pointer.
    options.SetErrorCallback(nullptr);
    // The answer is 0 again instead of the 8 from Record<8>.
    EXPECT_EQ(options.ShowError("again"), 0);
    options.SetProgressCallback(nullptr);
    options.Progress(0, "x", 1.0f);
    options.SetMessageCallback(nullptr);
    options.SetSpareCallback(nullptr);
    EXPECT_EQ(options.Message("t", "x", "Ok", nullptr, nullptr, 4), 4);
    EXPECT_EQ(options.GetSpareCallback()("t", "x", "Ok", nullptr, nullptr, 5), 5);

    // The message callback was put back to its default above, so one is installed again to give
    // Reset something to remove. The answer must then be the passed 2, not 7.
    options.SetMessageCallback(&Record<7>);
    options.Reset();
    EXPECT_EQ(options.Message("t", "x", "Ok", nullptr, nullptr, 2), 2);
}

TEST(YStreamOptions, ClassRecordsNameTheClassesAndTheirAncestors)
{
    YMoxObjectManager manager; // starts the process-wide state, which registers them
    YStreamOptionsMox mox;
    const struct {
        const char* name;
        int id;
    } kClasses[] = {
        {"YStreamOptions", YStreamOptions::StaticClassId()},
        {"YStreamOptionsMox", YStreamOptionsMox::StaticClassId()},
    };
    for (const auto& c : kClasses) {
        EXPECT_GT(c.id, kPlugClassId) << c.name;
        EXPECT_EQ(YClassId::FindByName(c.name), c.id) << c.name;
        // mox is of the derived class, so both ids match. The check on base below covers the other
        // direction: a base object is not a YStreamOptionsMox.
        EXPECT_TRUE(mox.IsA(c.id)) << c.name;
    }
    EXPECT_TRUE(mox.IsA(kObjectClassId));
    EXPECT_TRUE(mox.IsA(kPlugClassId));
    EXPECT_STREQ(mox.GetClassName(), "YStreamOptionsMox");
    YStreamOptions base;
    EXPECT_FALSE(base.IsA(YStreamOptionsMox::StaticClassId()));

    const int id = YStreamOptionsMox::StaticClassId();
    // The manager has already registered the classes. Registering again must keep the id, or ids
    // fetched earlier would no longer match their class.
    RegisterFileIoLayer();
    EXPECT_EQ(YStreamOptionsMox::StaticClassId(), id);
}

} // namespace
