/*
 * Checks the shared list of media files, which on Clear drops its entries and, unless the keep
 * flag is on, deletes the files marked for it together with folders this leaves empty. Files are
 * made in a temporary folder, registered with a delete flag, and looked for again after Clear. One
 * list serves the whole process, so the fixture empties it before and after each test.
 */
#include "object/YMediaFileList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/YEventService.h"
#include "kernel/YFileSystem.h"
#include "support/TempDir.h"

namespace {

std::string MakeFile(const std::string& path)
{
    // The temporary stream closes at the end of the statement, so the file is written out before
    // its path is returned; the folder must already exist.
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
        // The keep flag goes on before Clear, or entries left by a test would have their files
        // deleted here.
        list.SetKeepFiles(true);
        list.Clear();
    }
    moxtest::TempDir dir;
};

TEST_F(YMediaFileListTest, KeepsOneEntryPerExactPath)
{
    YMediaFileList& list = GetMediaFileList();
    EXPECT_TRUE(list.GetKeepFiles());
    // Four calls leave two entries: the second finds the same path and does not lower the delete
    // flag of the first, the third differs in case and counts as another path, and null is
    // ignored.
    list.AddFile("/x/clip.avi", true);
    list.AddFile("/x/clip.avi", false);
    list.AddFile("/x/CLIP.avi", false);
    list.AddFile(nullptr, true);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetPath(0), "/x/clip.avi");
    EXPECT_TRUE(list.GetDeleteFlag(0));
    EXPECT_FALSE(list.GetDeleteFlag(1));
    // Indexes past either end answer null or false.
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
    // The unmarked file keeps this folder from becoming empty, so the folder outlives b.tif, while
    // lone goes with a.tif.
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

TEST_F(YMediaFileListTest, RemovesLinksAsLinksAndNeverAFolderThroughOne)
{
    namespace fs = std::filesystem;
    const std::string outside = dir.File("outside");
    const std::string media = dir.File("media");
    ASSERT_TRUE(CreateFolderPath((outside + "/sub/").c_str()));
    ASSERT_TRUE(CreateFolderPath((media + "/").c_str()));
    const std::string target = MakeFile(outside + "/target.tif");
    MakeFile(outside + "/sub/b.tif");
    fs::create_symlink(target, media + "/link.tif");
    fs::create_symlink(outside + "/sub", media + "/linkdir");

    YMediaFileList& list = GetMediaFileList();
    list.SetKeepFiles(false);
    list.AddFile((media + "/link.tif").c_str(), true);
    list.AddFile((media + "/linkdir/b.tif").c_str(), true);
    // A path that climbs out of its folder names the folder's parent's file;
    // the folder part ending in ".." is never removed.
    const std::string climbed = MakeFile(dir.File("climbed.tif"));
    list.AddFile((media + "/../climbed.tif").c_str(), true);
    list.Clear();

    EXPECT_FALSE(fs::is_symlink(media + "/link.tif"));
    EXPECT_TRUE(FileExists(target.c_str()));
    EXPECT_FALSE(FileExists((outside + "/sub/b.tif").c_str()));
    // The emptied folder behind the link stays, and so does the link.
    EXPECT_TRUE(FolderExists((outside + "/sub").c_str()));
    EXPECT_TRUE(fs::is_symlink(media + "/linkdir"));
    EXPECT_FALSE(FileExists(climbed.c_str()));
    // The folder still holds linkdir, so losing link.tif does not empty it.
    EXPECT_TRUE(FolderExists(media.c_str()));
    EXPECT_TRUE(FolderExists(dir.Path().c_str()));
}

TEST_F(YMediaFileListTest, RelativePathsAreDeletedInTheFolderOfTheirTime)
{
    namespace fs = std::filesystem;
    // The current folder belongs to the whole process, so it is put back at the end; no ASSERT
    // that could return early stands between the first change and that line.
    const fs::path start = fs::current_path();
    const std::string then = dir.File("then");
    const std::string now = dir.File("now");
    for (const std::string& folder : {then, now})
        ASSERT_TRUE(CreateFolderPath((folder + "/media/").c_str()));
    const std::string registered = MakeFile(then + "/media/a.tif");
    // Both folders hold media/a.tif, so resolving the path at Clear instead of at AddFile would
    // delete this one.
    const std::string other = MakeFile(now + "/media/a.tif");

    YMediaFileList& list = GetMediaFileList();
    list.SetKeepFiles(false);
    const std::string empty = dir.File("empty");
    ASSERT_TRUE(CreateFolderPath((empty + "/").c_str()));
    fs::current_path(then);
    list.AddFile("media/a.tif", true);
    fs::current_path(empty);
    list.AddFile("", true);
    fs::current_path(now);
    list.Clear();
    // The empty path is tried twice: cleared from another folder above, and here with the folder
    // of its adding still current.
    fs::current_path(empty);
    list.AddFile("", true);
    list.Clear();
    fs::current_path(start);

    EXPECT_FALSE(FileExists(registered.c_str()));
    EXPECT_FALSE(FolderExists((then + "/media").c_str()));
    EXPECT_TRUE(FileExists(other.c_str()));
    // Only the folder part of the path goes, not the folder that was current;
    // an empty path names nothing to delete.
    EXPECT_TRUE(FolderExists(then.c_str()));
    EXPECT_TRUE(FolderExists(empty.c_str()));
}

TEST_F(YMediaFileListTest, TheSceneReleaseEventClearsTheList)
{
    YMediaFileList& list = GetMediaFileList();
    list.AddFile("/x/a.wav", false);
    // The value 14 leaves the entry in place, while the release value below empties the list with
    // no call to Clear from here.
    YEventService::Fire(nullptr, 14);
    EXPECT_EQ(list.GetCount(), 1);
    YEventService::Fire(nullptr, YMediaFileList::kReleaseEventValue);
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
