// Take information: start values and copies that share the thumbnail.
#include <gtest/gtest.h>

#include <memory>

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

// The thumbnail is never touched: a stand-in address is enough, and the
// sanitizers would report any access to it.
TEST(YTakeInfo, CopiesShareTheThumbnail)
{
    alignas(16) char standIn[16];
    auto* thumbnail = reinterpret_cast<YMoxThumbnail*>(standIn);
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

} // namespace
