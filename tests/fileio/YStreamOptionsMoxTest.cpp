// The native format's options: switches, counts, take records, assignment.
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <memory>

#include "fileio/YStreamOptionsMox.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YTakeInfo.h"

namespace {

using O = YStreamOptionsMox;

// Checks the native format's options: switches, counts, take records, password, scene information,
// and how Assign and Reset treat them. Take records are copied one by one, so a copy can be
// changed freely, while the scene information is shared and stays with the object manager. Numbers
// outside the ranges must change nothing and read as neutral values. The callback answers a fixed
// number, by which a test sees whether it was copied or cleared.
int AnswerThree(const char*, const char*, const char*, const char*, const char*, int) { return 3; }

// Gives each record the same comment and stop time, so the tests can check that these fields
// travel with the name.
YTakeInfo Take(const char* name)
{
    YTakeInfo take;
    take.mName = name;
    take.mComments = "first";
    take.mLocalTimeStop = YTime(100);
    return take;
}

TEST(YStreamOptionsMox, NewOptionsHoldTheResetDefaults)
{
    const std::unique_ptr<O> options = O::Create();
    ASSERT_NE(options, nullptr);
    const struct {
        int index;
        bool on;
    } kSwitches[] = {
        {O::eGeometry, true},   {O::eMaterials, true},      {O::eTextures, true},      {O::eVideos, true},
        {O::eDeformers, true},  {O::eShapes, true},         {O::eGobos, true},         {O::eAnimation, true},
        {O::eCharacters, true}, {O::eGlobalSettings, true}, {O::ePivots, true},        {O::eImportFilters, false},
        {O::eEmbedMedia, false},
    };
    // Forces a new switch to be added to the table above, because the loop checks only the
    // switches listed there.
    ASSERT_EQ(std::size(kSwitches), size_t(O::kBoolOptionCount));
    for (const auto& s : kSwitches)
        EXPECT_EQ(options->GetBoolOption(s.index), s.on) << s.index;
    for (int i = 0; i < O::kCountCount; ++i)
        EXPECT_EQ(options->GetCount(i), 0) << i;
    EXPECT_EQ(options->GetTakeInfoCount(), 0);
    EXPECT_EQ(options->GetSceneInfo(), nullptr);
    EXPECT_FALSE(options->GetPasswordProtection());
    EXPECT_TRUE(options->GetPassword().IsEmpty());
    EXPECT_FALSE(options->GetTemplate());
    EXPECT_TRUE(options->GetCurrentTakeName().IsEmpty());
}

TEST(YStreamOptionsMox, CountNamesAreTheSummaryNames)
{
    const char* const kNames[] = {"Model", "Device", "Character", "Actor", "Constraint", "Media"};
    for (int i = 0; i < O::kCountCount; ++i)
        EXPECT_STREQ(O::GetCountName(i), kNames[i]);
    // An index out of range gives null here, not an empty text, so a caller must check before
    // using the name as a string.
    EXPECT_EQ(O::GetCountName(-1), nullptr);
    EXPECT_EQ(O::GetCountName(O::kCountCount), nullptr);
}

TEST(YStreamOptionsMox, IndicesOutOfRangeChangeNothingAndReadNeutral)
{
    const std::unique_ptr<O> options = O::Create();
    // Gives the counts the distinct values 10, 11 and so on, so a write that lands in the wrong
    // slot can be traced to it.
    for (int i = 0; i < O::kCountCount; ++i)
        options->SetCount(i, 10 + i);
    const int kBad[] = {-1, -4, O::kBoolOptionCount, O::kBoolOptionCount + 3, INT_MIN, INT_MAX};
    for (int index : kBad) {
        EXPECT_EQ(options->SetBoolOption(index, true), index);
        EXPECT_FALSE(options->GetBoolOption(index)) << index;
    }
    const int kBadCounts[] = {-1, O::kCountCount, O::kCountCount + 1, INT_MIN, INT_MAX};
    for (int index : kBadCounts) {
        // The value differs from all counts set above, so a stray write would show in the check of
        // the neighbours.
        EXPECT_EQ(options->SetCount(index, 0x01010101), index);
        EXPECT_EQ(options->GetCount(index), 0) << index;
    }
    // Neighbouring fields are untouched.
    for (int i = 0; i < O::kCountCount; ++i)
        EXPECT_EQ(options->GetCount(i), 10 + i);
    // Tests the defaults by order: the switches up to ePivots are on and the two after it are off.
    // A switch inserted between them needs this condition looked at again.
    for (int i = 0; i < O::kBoolOptionCount; ++i)
        EXPECT_EQ(options->GetBoolOption(i), i <= O::ePivots) << i;

    // The template flag is no part of the indexed switches, and it must not have been set by the
    // writes of true with bad indices.
    EXPECT_FALSE(options->GetTemplate());
    EXPECT_EQ(options->SetBoolOption(O::eEmbedMedia, true), O::eEmbedMedia);
    EXPECT_TRUE(options->GetBoolOption(O::eEmbedMedia));
    EXPECT_EQ(options->GetTakeInfo(-1), nullptr);
    EXPECT_EQ(options->GetTakeInfo(0), nullptr);
}

TEST(YStreamOptionsMox, AssignCopiesTakeRecordsAndSharesTheSceneInformation)
{
    YMoxObjectManager manager;
    YMoxSceneInfo* info = manager.CreateSceneInfo();
    O source;
    source.SetMessageCallback(&AnswerThree);
    ASSERT_NE(source.AddTakeInfo(Take("Walk")), nullptr);
    ASSERT_NE(source.AddTakeInfo(Take("Run")), nullptr);
    source.SetSceneInfo(info);
    source.SetCurrentTakeName("Run");
    source.SetPasswordProtection(true);
    source.SetPassword("secret");
    source.SetTemplate(true);
    source.SetCount(O::eCountMedia, 4);
    source.SetBoolOption(O::eGeometry, false);
    source.SetBoolOption(O::eEmbedMedia, true);

    O copy;
    // The copy starts with a record of its own, to show that assignment replaces the list and does
    // not append to it: two records remain, not three.
    ASSERT_NE(copy.AddTakeInfo(Take("Old")), nullptr);
    copy = source;
    ASSERT_EQ(copy.GetTakeInfoCount(), 2);
    EXPECT_STREQ(copy.GetTakeInfo(0)->mName, "Walk");
    EXPECT_STREQ(copy.GetTakeInfo(1)->mName, "Run");
    EXPECT_EQ(copy.GetTakeInfo(0)->mLocalTimeStop.Get(), 100);
    // Equal names but different addresses: the copy has its own records. The changed comment
    // further down confirms it from the source's side.
    EXPECT_NE(copy.GetTakeInfo(0), source.GetTakeInfo(0));
    EXPECT_EQ(copy.FindTakeInfo("Old"), nullptr);
    EXPECT_EQ(copy.FindTakeInfo("Run"), copy.GetTakeInfo(1));
    EXPECT_EQ(copy.GetSceneInfo(), info);
    EXPECT_STREQ(copy.GetCurrentTakeName(), "Run");
    EXPECT_TRUE(copy.GetPasswordProtection());
    EXPECT_STREQ(copy.GetPassword(), "secret");
    EXPECT_TRUE(copy.GetTemplate());
    EXPECT_EQ(copy.GetCount(O::eCountMedia), 4);
    EXPECT_FALSE(copy.GetBoolOption(O::eGeometry));
    EXPECT_TRUE(copy.GetBoolOption(O::eEmbedMedia));
    EXPECT_EQ(copy.Message("t", "x", "Ok", nullptr, nullptr, 0), 3);

    copy.GetTakeInfo(0)->mComments = "changed";
    EXPECT_STREQ(source.GetTakeInfo(0)->mComments, "first");

    // Assigning options to themselves must keep the records. Emptying the target's list before
    // copying would lose them here.
    copy.Assign(copy);
    EXPECT_EQ(copy.GetTakeInfoCount(), 2);

    // A null text is the empty text.
    copy.SetPassword(nullptr);
    copy.SetCurrentTakeName(nullptr);
    // Null must not leave the string in a failed state, so validity is checked along with
    // emptiness.
    EXPECT_TRUE(copy.GetPassword().IsOk() && copy.GetPassword().IsEmpty());
    EXPECT_TRUE(copy.GetCurrentTakeName().IsOk() && copy.GetCurrentTakeName().IsEmpty());
}

TEST(YStreamOptionsMox, ResetForgetsTheSceneInformationWithoutDestroyingIt)
{
    YMoxObjectManager manager;
    YMoxSceneInfo* info = manager.CreateSceneInfo();
    info->mTitle = "kept";
    {
        O options;
        options.SetSceneInfo(info);
        ASSERT_NE(options.AddTakeInfo(Take("Walk")), nullptr);
        options.SetPassword("x");
        options.SetBoolOption(O::eMaterials, false);
        options.SetMessageCallback(&AnswerThree);
        options.Reset();
        EXPECT_EQ(options.GetSceneInfo(), nullptr);
        EXPECT_EQ(options.GetTakeInfoCount(), 0);
        EXPECT_TRUE(options.GetPassword().IsEmpty());
        EXPECT_TRUE(options.GetBoolOption(O::eMaterials));
        // Reset also drops the callback: without one, Message answers 0 instead of the 3 from
        // AnswerThree.
        EXPECT_EQ(options.Message("t", "x", "Ok", nullptr, nullptr, 0), 0);
        // Set once more so that the end of the block tests destruction too, as Reset has already
        // let go of the information.
        options.SetSceneInfo(info);
    }
    EXPECT_STREQ(info->mTitle, "kept");
    // Success here shows that the manager still had the information, so neither Reset nor the
    // destructor destroyed it.
    EXPECT_TRUE(manager.DestroySceneInfo(info));
}

// The options hold the information weakly: once the manager destroyed it,
// the options and their copies have none.
TEST(YStreamOptionsMox, ASceneInformationTheManagerDestroyedReadsAsNone)
{
    YMoxObjectManager manager;
    YMoxSceneInfo* info = manager.CreateSceneInfo();
    O options;
    options.SetSceneInfo(info);
    O copy;
    // The copy gets its own link to the information, so it has to notice the destruction by itself
    // and not through the options it came from.
    copy.Assign(options);
    ASSERT_TRUE(manager.DestroySceneInfo(info));
    EXPECT_EQ(options.GetSceneInfo(), nullptr);
    EXPECT_EQ(copy.GetSceneInfo(), nullptr);
}

} // namespace
