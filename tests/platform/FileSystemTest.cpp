// Flushing files and folders to the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/FileSystem.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(FileSystemTest, SyncsFilesAndFoldersButNoLinks)
{
    moxtest::TempDir dir;
    std::ofstream(dir.File("a.bin")) << "bytes";
    fs::create_directory(dir.File("sub"));
    fs::create_symlink(dir.File("a.bin"), dir.File("link"));

    EXPECT_TRUE(platform::FsSyncFile(dir.File("a.bin").c_str()));
    EXPECT_TRUE(platform::FsSyncFolder(dir.Path().c_str()));
    EXPECT_TRUE(platform::FsSyncFolder(dir.File("sub").c_str()));
    EXPECT_FALSE(platform::FsSyncFile(dir.File("missing").c_str()));
    EXPECT_FALSE(platform::FsSyncFile(dir.File("link").c_str()));
    EXPECT_FALSE(platform::FsSyncFolder(dir.File("a.bin").c_str()));
    EXPECT_FALSE(platform::FsSyncFile(nullptr));
    EXPECT_FALSE(platform::FsSyncFile(""));
}

} // namespace
