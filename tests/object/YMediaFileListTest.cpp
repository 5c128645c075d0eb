#include "object/YMediaFileList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kernel/YEventService.h"
#include "kernel/YFileSystem.h"
#include "support/TempDir.h"

namespace {

std::string MakeFile(const std::string& path)
{
    std::ofstream(path) << "media";
    return path;
}

class YMediaFileListTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        YMediaFileList& list = GetMediaFileList();
        list.SetKeepFiles(true);
        list.Clear();
    }
    moxtest::TempDir dir;
};

TEST_F(YMediaFileListTest, KeepsOneEntryPerExactPath)
{
    YMediaFileList& list = GetMediaFileList();
    EXPECT_TRUE(list.GetKeepFiles());
    list.AddFile("/x/clip.avi", true);
    list.AddFile("/x/clip.avi", false);
    list.AddFile("/x/CLIP.avi", false);
    list.AddFile(nullptr, true);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetPath(0), "/x/clip.avi");
    EXPECT_TRUE(list.GetDeleteFlag(0));
    EXPECT_FALSE(list.GetDeleteFlag(1));
    EXPECT_EQ(list.GetPath(2), nullptr);
    EXPECT_FALSE(list.GetDeleteFlag(-1));
}

TEST_F(YMediaFileListTest, TheKeepFlagSparesEveryFile)
{
    const std::string file = MakeFile(dir.File("a.tif"));
    YMediaFileList& list = GetMediaFileList();
    list.AddFile(file.c_str(), true);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(FileExists(file.c_str()));
    // The entry is gone: turning the flag off later deletes nothing.
    list.SetKeepFiles(false);
    list.Clear();
    EXPECT_TRUE(FileExists(file.c_str()));
}

TEST_F(YMediaFileListTest, WithoutKeepDeletesMarkedFilesAndEmptiedFolders)
{
    const std::string lone = dir.File("lone");
    const std::string shared = dir.File("shared");
    ASSERT_TRUE(CreateFolderPath((lone + "/").c_str()));
    ASSERT_TRUE(CreateFolderPath((shared + "/").c_str()));
    const std::string a = MakeFile(lone + "/a.tif");
    const std::string b = MakeFile(shared + "/b.tif");
    const std::string kept = MakeFile(shared + "/kept.tif");

    YMediaFileList& list = GetMediaFileList();
    list.SetKeepFiles(false);
    list.AddFile(a.c_str(), true);
    list.AddFile(b.c_str(), true);
    list.AddFile(kept.c_str(), false);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(FileExists(a.c_str()));
    EXPECT_FALSE(FolderExists(lone.c_str()));
    EXPECT_FALSE(FileExists(b.c_str()));
    EXPECT_TRUE(FileExists(kept.c_str()));
    EXPECT_TRUE(FolderExists(shared.c_str()));
}

TEST_F(YMediaFileListTest, TheSceneReleaseEventClearsTheList)
{
    YMediaFileList& list = GetMediaFileList();
    list.AddFile("/x/a.wav", false);
    YEventService::Fire(nullptr, 14);
    EXPECT_EQ(list.GetCount(), 1);
    YEventService::Fire(nullptr, YMediaFileList::kReleaseEventValue);
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
