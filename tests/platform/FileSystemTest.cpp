// Flushing files and folders to the disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(FileSystemTest, SyncsAFolderReachedThroughALink)
{
    moxtest::TempDir dir;
    fs::create_directory(dir.File("scenes"));
    fs::create_directory_symlink(dir.File("scenes"), dir.File("linked"));
    EXPECT_TRUE(platform::FsSyncFolder(dir.File("linked").c_str()));
    EXPECT_FALSE(platform::FsSyncFolder(dir.File("missing").c_str()));
}

TEST(FileSystemTest, MovesAFolderAsideUnderANewName)
{
    moxtest::TempDir dir;
    fs::create_directories(dir.File("data/sub"));
    std::ofstream(dir.File("data/sub/a.bin")) << "bytes";
    fs::create_directory(dir.File("data.removing-taken"));

    std::string aside;
    ASSERT_TRUE(platform::FsMoveFolderAside((dir.File("data") + "/").c_str(), &aside));
    EXPECT_FALSE(fs::exists(dir.File("data")));
    EXPECT_EQ(aside.rfind(dir.File("data.removing-"), 0), 0u) << aside;
    EXPECT_NE(aside, dir.File("data.removing-taken"));
    EXPECT_TRUE(fs::exists(aside + "/sub/a.bin"));
    EXPECT_TRUE(fs::is_empty(dir.File("data.removing-taken")));

    // Nothing moves but a real folder; a failure leaves no reserved name.
    fs::create_directory(dir.File("target"));
    fs::create_directory_symlink(dir.File("target"), dir.File("link"));
    std::ofstream(dir.File("file")) << "x";
    std::string none = "unchanged";
    EXPECT_FALSE(platform::FsMoveFolderAside(dir.File("link").c_str(), &none));
    EXPECT_FALSE(platform::FsMoveFolderAside(dir.File("file").c_str(), &none));
    EXPECT_FALSE(platform::FsMoveFolderAside(dir.File("missing").c_str(), &none));
    EXPECT_FALSE(platform::FsMoveFolderAside(nullptr, &none));
    EXPECT_EQ(none, "unchanged");
    EXPECT_TRUE(fs::is_symlink(dir.File("link")));
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 5u); // data.removing-taken, the moved folder, target, link, file
}

// FsReadAt reads an open stream's file, its pending output included, at an
// offset without moving the stream; short at the end.
TEST(FileSystemTest, ReadsAnOpenStreamsFileAtAnOffset)
{
    moxtest::TempDir dir;
    std::FILE* stream = std::fopen(dir.File("at.bin").c_str(), "w+b");
    ASSERT_NE(stream, nullptr);
    std::fputs("0123456789", stream);
    char b[8] = {};
    EXPECT_EQ(3u, platform::FsReadAt(stream, 4, b, 3));
    EXPECT_EQ("456", std::string(b, 3));
    EXPECT_EQ(10, std::ftell(stream));
    EXPECT_EQ(2u, platform::FsReadAt(stream, 8, b, 8));
    EXPECT_EQ(0u, platform::FsReadAt(stream, 12, b, 8));
    EXPECT_EQ(0u, platform::FsReadAt(stream, -1, b, 1));
    EXPECT_EQ(0u, platform::FsReadAt(nullptr, 0, b, 1));
    std::fclose(stream);
}

// FsWriteThrough writes a block in one system call behind the stream's
// pending output; the stream then goes on after it, in each open mode. A
// refused write fails through the stream (its error indicator), and a
// stream with no position (a pipe) keeps its own way.
TEST(FileSystemTest, WritesABlockPastTheStreamsBuffer)
{
    moxtest::TempDir dir;
    const std::string block(100000, 'b');
    struct Case {
        const char* mode;
        const char* before; // what the file holds before the open
        std::string expected;
    };
    const Case cases[] = {
        {"wb", "", "ab" + block + "cd"},
        {"w+b", "", "ab" + block + "cd"},
        {"r+b", "0123", "ab" + block + "cd"},
        {"ab", "0123", "0123ab" + block + "cd"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("through.bin");
        std::ofstream(path, std::ios::binary) << c.before;
        std::FILE* stream = std::fopen(path.c_str(), c.mode);
        ASSERT_NE(stream, nullptr) << c.mode;
        std::fputs("ab", stream); // pending in the stream's buffer
        EXPECT_EQ(block.size(), platform::FsWriteThrough(stream, block.data(), block.size())) << c.mode;
        EXPECT_EQ(static_cast<long>(c.expected.size()) - 2, std::ftell(stream)) << c.mode;
        std::fputs("cd", stream);
        EXPECT_EQ(0, std::fclose(stream));
        std::ifstream in(path, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(got == c.expected) << c.mode << " " << got.size();
    }

    // A stream that has read ahead (its buffer holds the whole file, its
    // descriptor stands at the end) writes the block where it stands, and
    // its next seek and read see the new bytes, not what it read before.
    {
        const std::string path = dir.File("ahead.bin");
        std::ofstream(path, std::ios::binary) << "0123456789";
        std::FILE* stream = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(stream, nullptr);
        char head[4] = {};
        ASSERT_EQ(4u, std::fread(head, 1, 4, stream));
        ASSERT_EQ(0, std::fseek(stream, 0, SEEK_CUR));
        EXPECT_EQ(block.size(), platform::FsWriteThrough(stream, block.data(), block.size()));
        EXPECT_EQ(static_cast<long>(4 + block.size()), std::ftell(stream));
        ASSERT_EQ(0, std::fseek(stream, 2, SEEK_SET));
        std::string got(block.size() + 2, '\0');
        EXPECT_EQ(got.size(), std::fread(&got[0], 1, got.size(), stream));
        EXPECT_TRUE(got == "23" + block);
        EXPECT_EQ(0, std::fclose(stream));
    }

    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(0u, platform::FsWriteThrough(full, block.data(), block.size()));
    EXPECT_NE(0, std::ferror(full));
    EXPECT_EQ(ENOSPC, errno);
    std::fclose(full);

    std::FILE* pipe = popen("wc -c", "w");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(block.size(), platform::FsWriteThrough(pipe, block.data(), block.size()));
    EXPECT_EQ(0, pclose(pipe));
    EXPECT_EQ(0u, platform::FsWriteThrough(nullptr, block.data(), 1));
}

// A writer's number that names a process this user may not signal (process
// 1, another user's) cannot be told ended: its temporary file is kept. Run
// in a child that is not the superuser, who may signal every process.
TEST(FileSystemTest, KeepsTheTemporaryOfAWriterThatCannotBeToldEnded)
{
    moxtest::TempDir dir;
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    if (root && chown(dir.Path().c_str(), nobody, nobody) != 0)
        GTEST_SKIP() << "the folder cannot be given away";
    const std::string name = dir.File(".w-1-a.tmp");
    const pid_t child = fork();
    if (child == 0) {
        if ((root && setuid(nobody) != 0) || !(std::ofstream(name) << "half"))
            _exit(2);
        struct stat info {};
        if (stat(name.c_str(), &info) != 0 || info.st_uid != geteuid())
            _exit(2);
        platform::FsRemoveEndedWritersTemporaries(dir.Path().c_str(), ".w-", "-?.tmp");
        _exit(fs::exists(name) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no other user to run as";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
