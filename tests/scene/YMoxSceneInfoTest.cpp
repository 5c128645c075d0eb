#include <gtest/gtest.h>

#include <vector>

#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneInfo.h"

namespace {

TEST(YMoxThumbnail, SizeInBytesByFormatAndSize)
{
    struct Case {
        int32_t format;
        int32_t size;
        int bytes;
    };
    const YMoxThumbnail fresh;
    EXPECT_EQ(fresh.GetDataFormat(), 0);
    EXPECT_EQ(fresh.GetSize(), 0);
    EXPECT_EQ(fresh.GetSizeInBytes(), 0);
    EXPECT_EQ(fresh.GetThumbnailImage(), nullptr);
    const Case cases[] = {{0, 64, 12288}, {1, 64, 16384}, {0, 128, 49152}, {1, 128, 65536}, {7, 128, 65536},
                          {0, 100, 0},    {1, 0, 0},      {1, 256, 0},     {0, -64, 0}};
    for (const Case& c : cases) {
        YMoxThumbnail thumbnail;
        thumbnail.SetDataFormat(c.format);
        thumbnail.SetSize(c.size);
        EXPECT_EQ(thumbnail.GetSizeInBytes(), c.bytes) << c.format << " " << c.size;
        EXPECT_EQ(YMoxThumbnail::ComputeSizeInBytes(c.format, c.size), c.bytes);
        EXPECT_EQ(thumbnail.GetThumbnailImage() == nullptr, c.bytes == 0);
    }
}

TEST(YMoxThumbnail, SetThumbnailImageCopiesTheWholePicture)
{
    YMoxThumbnail thumbnail;
    std::vector<uint8_t> source(65536);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7);
    EXPECT_FALSE(thumbnail.SetThumbnailImage(source.data())); // size 0

    thumbnail.SetSize(100);
    EXPECT_TRUE(thumbnail.SetThumbnailImage(source.data())); // nothing to copy
    EXPECT_EQ(thumbnail.GetThumbnailImage(), nullptr);

    thumbnail.SetSize(64);
    EXPECT_FALSE(thumbnail.SetThumbnailImage(nullptr));
    ASSERT_TRUE(thumbnail.SetThumbnailImage(source.data()));
    EXPECT_EQ(std::vector<uint8_t>(thumbnail.GetThumbnailImage(), thumbnail.GetThumbnailImage() + 12288),
              std::vector<uint8_t>(source.begin(), source.begin() + 12288));
}

// Changing the format after the size used to leave a three-byte buffer
// under a four-byte size: a file filling it wrote past its end.
TEST(YMoxThumbnail, FormatChangeAfterSizeResizesTheBuffer)
{
    std::vector<uint8_t> source(65536, 0xab);
    YMoxThumbnail thumbnail;
    thumbnail.SetSize(128);
    thumbnail.SetDataFormat(1);
    ASSERT_EQ(thumbnail.GetSizeInBytes(), 65536);
    ASSERT_TRUE(thumbnail.SetThumbnailImage(source.data()));
    // Fill through the buffer the way a reader does: every byte is in bounds.
    uint8_t* pixels = thumbnail.GetThumbnailImage();
    pixels[thumbnail.GetSizeInBytes() - 1] = 1;
    EXPECT_EQ(pixels[65534], 0xab);

    thumbnail.SetDataFormat(0);
    EXPECT_EQ(thumbnail.GetSizeInBytes(), 49152);
    ASSERT_TRUE(thumbnail.SetThumbnailImage(source.data()));
    thumbnail.SetDataFormat(2); // four bytes a pixel again: a larger buffer
    EXPECT_EQ(thumbnail.GetSizeInBytes(), 65536);
    ASSERT_TRUE(thumbnail.SetThumbnailImage(source.data()));

    // Between two four-byte formats the buffer and its picture stay.
    const uint8_t* kept = thumbnail.GetThumbnailImage();
    thumbnail.SetDataFormat(1);
    EXPECT_EQ(thumbnail.GetDataFormat(), 1);
    ASSERT_EQ(thumbnail.GetThumbnailImage(), kept);
    EXPECT_EQ(kept[65535], 0xab);
}

TEST(YMoxSceneInfo, ClearAndAssignShareTheThumbnailReference)
{
    YMoxThumbnail thumbnail;
    YMoxSceneInfo info;
    EXPECT_EQ(info.GetSceneThumbnail(), nullptr);
    info.mTitle = "Title";
    info.mComment = "Comment";
    info.SetSceneThumbnail(&thumbnail);

    YMoxSceneInfo copy;
    copy.mAuthor = "Someone";
    EXPECT_EQ(&copy.Assign(info), &copy);
    EXPECT_EQ(copy.GetSceneThumbnail(), &thumbnail);
    EXPECT_EQ(copy.mTitle, "Title");
    EXPECT_EQ(copy.mComment, "Comment");
    EXPECT_TRUE(copy.mAuthor.IsEmpty());

    info.Clear();
    EXPECT_EQ(info.GetSceneThumbnail(), nullptr);
    EXPECT_TRUE(info.mTitle.IsEmpty());
    EXPECT_EQ(copy.GetSceneThumbnail(), &thumbnail);
}

// The manager owns both objects: a scene information cleared or assigned
// only changes which thumbnail it refers to.
TEST(YMoxSceneInfo, TheManagerKeepsTheThumbnailItsInformationDropped)
{
    YMoxObjectManager manager;
    YMoxSceneInfo* info = manager.CreateSceneInfo();
    YMoxSceneInfo* copy = manager.CreateSceneInfo();
    YMoxThumbnail* thumbnail = manager.CreateThumbnail();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(thumbnail, nullptr);
    thumbnail->SetSize(64);
    info->SetSceneThumbnail(thumbnail);
    copy->Assign(*info);
    info->Clear();
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    EXPECT_EQ(copy->GetSceneThumbnail(), thumbnail);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 12288);
    copy->Clear();
    EXPECT_TRUE(manager.DestroyThumbnail(thumbnail));
    EXPECT_TRUE(manager.DestroySceneInfo(info));
}

// The information holds its thumbnail weakly: once the manager destroyed
// it the information has none, and its copies too.
TEST(YMoxSceneInfo, AThumbnailTheManagerDestroyedReadsAsNone)
{
    YMoxObjectManager manager;
    YMoxSceneInfo* info = manager.CreateSceneInfo();
    YMoxSceneInfo* copy = manager.CreateSceneInfo();
    YMoxThumbnail* thumbnail = manager.CreateThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    info->SetSceneThumbnail(thumbnail);
    copy->Assign(*info);
    ASSERT_TRUE(manager.DestroyThumbnail(thumbnail));
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    EXPECT_EQ(copy->GetSceneThumbnail(), nullptr);
    YMoxThumbnail* next = manager.CreateThumbnail();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
}

} // namespace
