// Take information: start values and copies that share the thumbnail,
// weakly.
#include <gtest/gtest.h>

#include <memory>

#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YTakeInfo.h"

namespace {

TEST(YTakeInfo, StartValues)
{
    YTakeInfo info;
    EXPECT_STREQ(info.mName, "");
    EXPECT_STREQ(info.mImportName, "");
    EXPECT_STREQ(info.mComments, "");
    EXPECT_TRUE(info.mSelected);
    EXPECT_EQ(info.mLocalTimeStart, YTime(0));
    EXPECT_EQ(info.mReferenceTimeStop, YTime(0));
    EXPECT_EQ(info.mImportOffset, YTime(0));
    EXPECT_EQ(info.mImportOffsetMode, 1);
    EXPECT_EQ(info.GetTakeThumbnail(), nullptr);
}

TEST(YTakeInfo, CopiesShareTheThumbnail)
{
    YMoxThumbnail standIn;
    YMoxThumbnail* thumbnail = &standIn;
    auto info = std::make_unique<YTakeInfo>();
    info->mName = "Walk";
    info->mComments = "first pass";
    info->mSelected = false;
    info->mLocalTimeStop = YTime(5);
    info->mImportOffsetMode = 2;
    info->SetTakeThumbnail(thumbnail);

    YTakeInfo copy(*info);
    YTakeInfo assigned;
    assigned.Assign(*info);
    info.reset();
    for (const YTakeInfo* record : {&copy, &assigned}) {
        EXPECT_STREQ(record->mName, "Walk");
        EXPECT_STREQ(record->mComments, "first pass");
        EXPECT_FALSE(record->mSelected);
        EXPECT_EQ(record->mLocalTimeStop, YTime(5));
        EXPECT_EQ(record->mImportOffsetMode, 2);
        EXPECT_EQ(record->GetTakeThumbnail(), thumbnail);
    }
}

// Copies hold the thumbnail weakly: once the manager destroyed it, every
// copy, inside the scene or out, answers none.
TEST(YTakeInfo, EveryCopyLosesAThumbnailTheManagerDestroyed)
{
    YMoxObjectManager manager;
    YMoxThumbnail* thumbnail = manager.CreateThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    YTakeInfo info;
    info.SetTakeThumbnail(thumbnail);
    const YTakeInfo copy(info);
    ASSERT_TRUE(manager.DestroyThumbnail(thumbnail));
    EXPECT_EQ(info.GetTakeThumbnail(), nullptr);
    EXPECT_EQ(copy.GetTakeThumbnail(), nullptr);
    // A thumbnail made afterwards, maybe where the old one stood, is not
    // taken for it.
    YMoxThumbnail* next = manager.CreateThumbnail();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(copy.GetTakeThumbnail(), nullptr);
    info.SetTakeThumbnail(next);
    EXPECT_EQ(info.GetTakeThumbnail(), next);
}

} // namespace
