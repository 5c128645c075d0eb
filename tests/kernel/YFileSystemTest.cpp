/*
 * Exercises the file system helpers on real files in temporary folders: wildcard scans, deleting,
 * creating paths, temporary files, copying, renaming, formatting and reading lines. Windows habits
 * are covered too, such as backslashes, "*.*" and matching without regard to case. Success is not
 * reported alike: some helpers answer true or nonzero for it, while DeleteFolderTree and
 * RenameFile answer true on failure. Links, missing paths and too small buffers get their own
 * checks, mostly to show that nothing else is touched.
 */
#include "kernel/YFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/FileBytes.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// Collects the names a pattern matches, as a set because a folder is listed in no fixed order. A
// failed Open gives an empty set.
std::set<std::string> Scan(const std::string& path)
{
    std::set<std::string> names;
    YDirIterator it;
    if (!it.Open(path.c_str()))
        return names;
    // Open already stands on the first match, so the name is read before Next is called.
    do {
        names.insert(it.GetName());
    } while (it.Next());
    return names;
}

// Sets TMPDIR for the length of a test and restores it afterwards.
class TmpDirVariable {
public:
    explicit TmpDirVariable(const char* value)
    {
        const char* old = std::getenv("TMPDIR");
        // Tells a variable that was unset from one that was empty, so that the destructor can
        // restore either state.
        mHad = old != nullptr;
        // The text is copied because setenv may invalidate the pointer that getenv gave.
        if (old)
            mOld = old;
        // A null value stands for running without the variable.
        if (value)
            setenv("TMPDIR", value, 1);
        else
            unsetenv("TMPDIR");
    }
    ~TmpDirVariable()
    {
        if (mHad)
            setenv("TMPDIR", mOld.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool mHad = false;
    std::string mOld;
};

} // namespace

TEST(YFileSystemTest, DirIteratorMatchesPatternsIgnoringCase)
{
    moxtest::TempDir dir;
    // The names differ in case, have no extension or two, and include "tiff", which starts like
    // "tif".
    for (const char* name : {"a.TIF", "b.tif", "README", "archive.tar.gz", "c.tiff"})
        WriteAll(dir.File(name), "x");
    fs::create_directory(dir.File("sub"));

    // The scan also reports "." and "..", so callers have to skip them themselves.
    const std::set<std::string> all = {".", "..", "a.TIF", "b.tif", "README",
                                       "archive.tar.gz", "c.tiff", "sub"};
    EXPECT_EQ(Scan(dir.Path()), all);
    EXPECT_EQ(Scan(dir.Path() + "/"), all);
    // "*.*" takes in names without a dot, such as README and sub.
    EXPECT_EQ(Scan(dir.Path() + "/*.*"), all);
    EXPECT_EQ(Scan(dir.Path() + "/*"), all);
    // The pattern must cover the whole name, so "c.tiff" is left out.
    EXPECT_EQ(Scan(dir.Path() + "/*.tif"), (std::set<std::string>{"a.TIF", "b.tif"}));
    // "?" is exactly one character: "archive.tar.gz" fails because its second character is no dot.
    EXPECT_EQ(Scan(dir.Path() + "/?.t*"), (std::set<std::string>{"a.TIF", "b.tif", "c.tiff"}));
    EXPECT_EQ(Scan(dir.Path() + "/A*"), (std::set<std::string>{"a.TIF", "archive.tar.gz"}));
    // The ".*" at the end may match nothing at all, which lets README through.
    EXPECT_EQ(Scan(dir.Path() + "/read*.*"), (std::set<std::string>{"README"}));
    EXPECT_EQ(Scan(dir.Path() + "\\*.GZ"), (std::set<std::string>{"archive.tar.gz"}));

    YDirIterator it;
    // A folder without a match fails to open, just as a missing folder does.
    EXPECT_FALSE(it.Open((dir.Path() + "/*.none").c_str()));
    EXPECT_FALSE(it.Open(dir.File("missing").c_str()));
    EXPECT_FALSE(it.IsValid());
    // Next may be called on an iterator that is not open and simply answers false.
    EXPECT_FALSE(it.Next());
}

TEST(YFileSystemTest, DirIteratorReportsExtensionsFoldersAndLinks)
{
    moxtest::TempDir outside;
    moxtest::TempDir dir;
    WriteAll(dir.File("archive.tar.gz"), "x");
    WriteAll(dir.File("README"), "x");
    fs::create_directory(dir.File("sub"));
    fs::create_directory_symlink(outside.Path(), dir.File("link"));

    YDirIterator it;
    ASSERT_TRUE(it.Open(dir.Path().c_str()));
    int seen = 0;
    do {
        const std::string name = it.GetName();
        if (name == "archive.tar.gz") {
            // Only the part after the last dot counts, not "tar.gz".
            EXPECT_STREQ(it.GetExtension(), "gz");
            EXPECT_FALSE(it.IsFolder());
            ++seen;
        } else if (name == "README") {
            EXPECT_STREQ(it.GetExtension(), "");
            ++seen;
        } else if (name == "sub") {
            EXPECT_TRUE(it.IsFolder());
            ++seen;
        } else if (name == "link") {
            // A link to a folder is reported as a link and not as a folder, so code that descends
            // into folders does not leave the tree through it.
            EXPECT_FALSE(it.IsFolder());
            EXPECT_TRUE(it.IsLink());
            ++seen;
        }
    } while (it.Next());
    // Without this count an entry missing from the scan would go unnoticed, as its branch would
    // just not run.
    EXPECT_EQ(seen, 4);
    it.Close();
    EXPECT_FALSE(it.IsValid());
}

TEST(YFileSystemTest, OpenCreateMakesTheFolder)
{
    moxtest::TempDir dir;
    YDirIterator it;
    // The "/./" at the end is dropped, and the folder is made because it does not exist yet.
    EXPECT_TRUE(it.OpenCreate((dir.Path() + "/side.mxd/./").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.File("side.mxd")));
    it.Close();
    EXPECT_TRUE(it.OpenCreate(dir.File("side.mxd").c_str())); // existing is fine
    EXPECT_TRUE(IsFolderEmpty(dir.File("side.mxd").c_str()));
}

TEST(YFileSystemTest, IsFolderEmptySkipsDotEntriesByName)
{
    moxtest::TempDir dir;
    // A missing folder counts as empty, so true does not prove that the folder exists.
    EXPECT_TRUE(IsFolderEmpty(dir.File("missing").c_str()));
    EXPECT_TRUE(IsFolderEmpty(dir.Path().c_str()));
    // The name starts with a dot but is neither "." nor "..", so the folder is no longer empty.
    WriteAll(dir.File(".hidden"), "x");
    EXPECT_FALSE(IsFolderEmpty(dir.Path().c_str()));
}

TEST(YFileSystemTest, DeleteFolderRemovesOneLevel)
{
    moxtest::TempDir outside;
    WriteAll(outside.File("keep.txt"), "keep");
    moxtest::TempDir dir;
    const std::string flat = dir.File("flat");
    fs::create_directory(flat);
    WriteAll(flat + "/a.bin", "a");
    WriteAll(flat + "/b.bin", "b");
    fs::permissions(flat + "/b.bin", fs::perms::owner_read); // read-only goes too
    // Deleting must remove the link itself and leave the file it points to.
    fs::create_symlink(outside.File("keep.txt"), flat + "/link.txt");
    YDirIterator scanner;
    // Nonzero is success here, the opposite of DeleteFolderTree.
    EXPECT_NE(DeleteFolder(scanner, flat.c_str()), 0);
    EXPECT_FALSE(fs::exists(flat));
    EXPECT_EQ(ReadAll(outside.File("keep.txt")), "keep");

    const std::string nested = dir.File("nested");
    fs::create_directories(nested + "/sub");
    WriteAll(nested + "/f.bin", "f");
    // The files directly inside are deleted even though the call ends in failure.
    EXPECT_EQ(DeleteFolder(nested.c_str()), 0); // the subfolder stays, so does the folder
    EXPECT_FALSE(fs::exists(nested + "/f.bin"));
    EXPECT_TRUE(fs::is_directory(nested + "/sub"));

    EXPECT_EQ(DeleteFolder(dir.File("missing").c_str()), 0);

    // A name written on Windows reaches the same folder.
    const std::string win = dir.File("win");
    fs::create_directory(win);
    WriteAll(win + "/w.bin", "w");
    EXPECT_FALSE(IsFolderEmpty((dir.Path() + "\\win\\").c_str()));
    EXPECT_NE(DeleteFolder((dir.Path() + "\\win").c_str()), 0);
    EXPECT_FALSE(fs::exists(win));

    // A path that climbs above its root names no folder, although the
    // system would take "/.." for "/": nothing is touched.
    const std::string victim = dir.File("victim");
    fs::create_directory(victim);
    WriteAll(victim + "/v.bin", "v");
    EXPECT_EQ(DeleteFolder(("/.." + victim).c_str()), 0);
    EXPECT_TRUE(IsFolderEmpty(("/.." + victim).c_str()));
    EXPECT_TRUE(fs::exists(victim + "/v.bin"));
}

TEST(YFileSystemTest, DeleteFolderTreeNeverFollowsLinksOut)
{
    moxtest::TempDir outside;
    fs::create_directory(outside.File("deep"));
    WriteAll(outside.File("deep/precious.txt"), "precious");
    WriteAll(outside.File("target.txt"), "target");

    moxtest::TempDir dir;
    const std::string tree = dir.File("tree");
    fs::create_directories(tree + "/a/b/c");
    WriteAll(tree + "/top.bin", "1");
    WriteAll(tree + "/a/b/c/leaf.bin", "2");
    WriteAll(tree + "/a/..x", "3"); // a name that only starts like ".."
    // Without write permission on this folder an ordinary user cannot delete the leaf in it, so
    // the tree delete has to restore the permission first.
    fs::permissions(tree + "/a/b/c", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory_symlink(outside.File("deep"), tree + "/a/dirlink");
    fs::create_symlink(outside.File("target.txt"), tree + "/a/b/filelink");

    // Without the flag only the files at the top go: top.bin is deleted and leaf.bin stays.
    EXPECT_TRUE(DeleteFolderTree(tree.c_str(), false)); // subfolders stay: failed
    EXPECT_FALSE(fs::exists(tree + "/top.bin"));
    EXPECT_TRUE(fs::exists(tree + "/a/b/c/leaf.bin"));

    // False is success: the whole tree is gone, while the targets of both links keep their
    // contents.
    EXPECT_FALSE(DeleteFolderTree(tree.c_str(), true));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(ReadAll(outside.File("deep/precious.txt")), "precious");
    EXPECT_EQ(ReadAll(outside.File("target.txt")), "target");

    // A link named as the folder itself is not followed either.
    fs::create_directory_symlink(outside.File("deep"), dir.File("alias"));
    EXPECT_TRUE(DeleteFolderTree(dir.File("alias").c_str(), true));
    // With a slash at the end the system would resolve the link to its target folder, so this
    // spelling needs its own check.
    EXPECT_TRUE(DeleteFolderTree((dir.File("alias") + "/").c_str(), true));
    EXPECT_EQ(ReadAll(outside.File("deep/precious.txt")), "precious");
    // A missing folder is a failure too, not a job already done.
    EXPECT_TRUE(DeleteFolderTree(dir.File("missing").c_str(), true));

    const std::string win = dir.File("win");
    fs::create_directories(win + "/sub");
    EXPECT_FALSE(DeleteFolderTree((dir.Path() + "\\win").c_str(), true));
    EXPECT_FALSE(fs::exists(win));
}

TEST(YFileSystemTest, CreateFolderPathMakesTheFolderPart)
{
    moxtest::TempDir dir;
    // What follows the last separator is taken as a file name: x and y are made, file.mox is not.
    EXPECT_TRUE(CreateFolderPath((dir.Path() + "/x/y/file.mox").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.File("x/y")));
    EXPECT_FALSE(fs::exists(dir.File("x/y/file.mox")));
    EXPECT_TRUE(CreateFolderPath((dir.Path() + "/x/y/file.mox").c_str())); // existing: fine
    // The path is reduced to "p/r", and the slash at its end makes r a folder to create rather
    // than a file name.
    EXPECT_TRUE(CreateFolderPath((dir.Path() + "/p/./q/../r/").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.File("p/r")));
    EXPECT_TRUE(CreateFolderPath((dir.Path() + "\\w\\v\\f.obj").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.File("w/v")));

    WriteAll(dir.File("blocker"), "x");
    // A plain file stands where a folder is needed, so the path cannot be made.
    EXPECT_FALSE(CreateFolderPath((dir.Path() + "/blocker/z/f.mox").c_str()));
    // A path with a drive letter is refused rather than made as a folder named "C:".
    EXPECT_FALSE(CreateFolderPath("C:\\x\\y\\file.mox"));
    EXPECT_FALSE(CreateFolderPath(""));
}

TEST(YFileSystemTest, TemporaryFolderComesFromTmpDir)
{
    char buffer[16];
    {
        TmpDirVariable env("/tmp");
        // "/tmp/" is 5 characters and needs 6 bytes with its terminator. The answer is the length
        // without the terminator, and the missing slash has been added.
        EXPECT_EQ(GetTemporaryFolder(6, buffer), 5);
        EXPECT_STREQ(buffer, "/tmp/");
        buffer[0] = 'k';
        // One byte too few gives 0 and leaves the buffer as it was, which the 'k' shows.
        EXPECT_EQ(GetTemporaryFolder(5, buffer), 0);
        EXPECT_EQ(buffer[0], 'k');
    }
    {
        TmpDirVariable env("/var/tmp/");
        // The variable already ends in a slash, so none is added: "/var/tmp/" is 9 characters.
        EXPECT_EQ(GetTemporaryFolder(16, buffer), 9);
        EXPECT_STREQ(buffer, "/var/tmp/");
    }
    {
        TmpDirVariable env(nullptr);
        // Without the variable the answer falls back to "/tmp/".
        EXPECT_EQ(GetTemporaryFolder(16, buffer), 5);
        EXPECT_STREQ(buffer, "/tmp/");
        EXPECT_EQ(GetTemporaryFolder(), "/tmp/");
    }
}

TEST(YFileSystemTest, TemporaryFilesAreCreatedExclusively)
{
    moxtest::TempDir dir;
    const YString a = MakeTemporaryFileName(dir.Path().c_str(), "texfile", ".tif");
    // The same arguments again: the first file already exists, so the second call has to find
    // another name.
    const YString b = MakeTemporaryFileName(dir.Path().c_str(), "texfile", ".tif");
    ASSERT_TRUE(a.IsOk());
    ASSERT_TRUE(b.IsOk());
    EXPECT_NE(a, b);
    const std::string name = a.Buffer();
    EXPECT_EQ(name.rfind(dir.Path() + "/texfile", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".tif");
    // The folder, a slash, the 7 letters of "texfile", 6 characters that vary and the 4 of ".tif".
    EXPECT_EQ(name.size(), dir.Path().size() + 1 + 7 + 6 + 4);
    ASSERT_TRUE(fs::is_regular_file(name));
    // The file exists, empty, when the call returns; that is what reserves the name.
    EXPECT_EQ(fs::file_size(name), 0u);
    // Only the owner may read or write it, as a temporary folder is often shared with other users.
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    {
        TmpDirVariable env(dir.Path().c_str());
        // A null folder means the temporary folder, here taken from TMPDIR; the suffix can be left
        // out.
        const YString c = MakeTemporaryFileName(nullptr, "mox");
        ASSERT_TRUE(c.IsOk());
        EXPECT_EQ(std::string(c.Buffer()).rfind(dir.Path() + "/mox", 0), 0u);
    }

    // A separator in the prefix or the suffix is refused, since it could place the file outside
    // the given folder.
    EXPECT_FALSE(MakeTemporaryFileName(dir.Path().c_str(), "../escape").IsOk());
    EXPECT_FALSE(MakeTemporaryFileName(dir.Path().c_str(), "p", "/x").IsOk());
    EXPECT_FALSE(MakeTemporaryFileName(dir.File("missing").c_str(), "p").IsOk());

    YFile file;
    // Hands over the open file and not just a name, so there is no gap between creating and
    // opening it.
    ASSERT_TRUE(CreateTemporaryFile(file, dir.Path().c_str(), "save", ".tmp"));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Write("abc", 3), 3u);
    ASSERT_TRUE(file.Close());
    // The file still knows its name after Close.
    EXPECT_EQ(ReadAll(file.GetFileName().Buffer()), "abc");
    // A failed call leaves the file object closed, although it was used successfully before.
    EXPECT_FALSE(CreateTemporaryFile(file, dir.File("missing").c_str(), "save"));
    EXPECT_FALSE(file.IsOpen());
}

TEST(YFileSystemTest, FileAndFolderFacts)
{
    moxtest::TempDir dir;
    const std::string file = dir.File("f.txt");
    WriteAll(file, "12345");
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(nullptr));
    EXPECT_TRUE(FileExists(file.c_str()));
    EXPECT_FALSE(FileExists(dir.Path().c_str()));
    EXPECT_FALSE(FileExists(dir.File("none").c_str()));
    // An empty path counts as an existing folder, whereas FileExists answers false for it.
    EXPECT_TRUE(FolderExists(""));
    EXPECT_TRUE(FolderExists(dir.Path().c_str()));
    EXPECT_FALSE(FolderExists(file.c_str()));
    EXPECT_EQ(GetFileSizeBytes(file.c_str()), 5);
    // Missing files give size 0, so 0 alone does not tell them from empty ones.
    EXPECT_EQ(GetFileSizeBytes(dir.File("none").c_str()), 0);
    EXPECT_GT(GetFileModifiedTime(file.c_str()), 0);
    EXPECT_EQ(GetFileModifiedTime(dir.File("none").c_str()), 0);

    EXPECT_FALSE(IsFileReadOnly(file.c_str()));
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_TRUE(IsFileReadOnly(file.c_str()));
    EXPECT_FALSE(IsFileReadOnly(dir.File("none").c_str()));

    // A named pipe is no file (and probing it must not wait for a writer).
    const std::string pipe = dir.File("pipe");
    // Where mkfifo fails or does not exist, the pipe check is skipped.
    if (std::system(("mkfifo '" + pipe + "' 2>/dev/null").c_str()) == 0) {
        // Held open for reading and writing (which never waits), so that a
        // probe that does open the pipe fails this test instead of hanging.
        std::fstream holder(pipe, std::ios::in | std::ios::out);
        EXPECT_FALSE(FileExists(pipe.c_str()));
    }

    WriteAll(dir.File(".hidden"), "x");
    EXPECT_TRUE(IsHiddenPath(dir.File(".hidden").c_str()));
    EXPECT_FALSE(IsHiddenPath(file.c_str()));
    // A path that does not exist is reported as hidden.
    EXPECT_TRUE(IsHiddenPath(dir.File("none").c_str()));
}

TEST(YFileSystemTest, CopyFileContentsReportsWhatItDid)
{
    moxtest::TempDir dir;
    // 17 bytes more than 3 MB, so a copy that works in blocks of a round size must also handle a
    // short last one.
    std::string big(3 * 1048576 + 17, '\0');
    // 7 is odd, so i * 7 runs through all 256 byte values before it repeats. Zero bytes and line
    // ends occur, which would show a copy that treats the data as text.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    WriteAll(dir.File("big.bin"), big);
    EXPECT_TRUE(CopyFileContents(dir.File("copy.bin").c_str(), dir.File("big.bin").c_str()));
    EXPECT_EQ(ReadAll(dir.File("copy.bin")), big);

    WriteAll(dir.File("empty.bin"), "");
    WriteAll(dir.File("dest.bin"), "old");
    // An empty source answers false, yet the destination is replaced: its "old" is gone and its
    // size is 0.
    EXPECT_FALSE(CopyFileContents(dir.File("dest.bin").c_str(), dir.File("empty.bin").c_str()));
    EXPECT_TRUE(fs::exists(dir.File("dest.bin")));
    EXPECT_EQ(fs::file_size(dir.File("dest.bin")), 0u);

    EXPECT_FALSE(CopyFileContents(dir.File("x.bin").c_str(), dir.File("none.bin").c_str()));
    // The source is missing, so no empty destination may be left behind.
    EXPECT_FALSE(fs::exists(dir.File("x.bin")));
    EXPECT_FALSE(CopyFileContents(dir.File("no/x.bin").c_str(), dir.File("big.bin").c_str()));
    // Onto itself, by the same or another name: refused, the data survives.
    EXPECT_FALSE(CopyFileContents(dir.File("big.bin").c_str(), dir.File("big.bin").c_str()));
    // The two names differ as text but mean the same file, so comparing the strings would not be
    // enough.
    EXPECT_FALSE(CopyFileContents((dir.Path() + "/./big.bin").c_str(), dir.File("big.bin").c_str()));
    // Opening the destination for writing would have emptied the source, so the size shows that
    // the refusal came first.
    EXPECT_EQ(fs::file_size(dir.File("big.bin")), big.size());
    // A destination that cannot take the bytes.
    EXPECT_FALSE(CopyFileContents("/dev/full", dir.File("big.bin").c_str()));
    // A folder is no source: the destination is left as it was.
    WriteAll(dir.File("kept.bin"), "kept");
    EXPECT_FALSE(CopyFileContents(dir.File("kept.bin").c_str(), dir.Path().c_str()));
    EXPECT_EQ(ReadAll(dir.File("kept.bin")), "kept");
}

TEST(YFileSystemTest, RenameFileAnswersTrueOnFailure)
{
    moxtest::TempDir dir;
    WriteAll(dir.File("a"), "A");
    // False is success.
    EXPECT_FALSE(RenameFile(dir.File("a").c_str(), dir.File("b").c_str()));
    EXPECT_EQ(ReadAll(dir.File("b")), "A");
    // "a" was renamed above, so this source no longer exists.
    EXPECT_TRUE(RenameFile(dir.File("a").c_str(), dir.File("c").c_str()));
    EXPECT_TRUE(RenameFile(dir.File("b").c_str(), dir.File("none/c").c_str()));
    EXPECT_TRUE(RenameFile(nullptr, dir.File("c").c_str()));
}

TEST(YFileSystemTest, FormatsFileSizes)
{
    moxtest::TempDir dir;
    struct Case {
        uintmax_t size;
        const char* text;
        const char* plain;
    };
    // Kilobytes are rounded up, so 1025 bytes are "2 KB". From 1048576 on there is one decimal:
    // 1572864 / 1048576 is 1.5, and 3221225472 is 3 * 2^30.
    const Case cases[] = {
        {0, "0 bytes", "0"},
        {1023, "1023 bytes", "1023"},
        {1024, "1 KB", "1024"},
        {1025, "2 KB", "1025"},
        {1048576, "1.0 MB", "1048576"},
        {1572864, "1.5 MB", "1572864"},
        {3221225472u, "3.0 GB", "3221225472"},
    };
    const std::string path = dir.File("sized.bin");
    WriteAll(path, "");
    for (const Case& c : cases) {
        fs::resize_file(path, c.size); // sparse: no space is taken
        EXPECT_EQ(FormatFileSize(path.c_str(), false), c.text);
        EXPECT_EQ(FormatFileSize(path.c_str(), true), c.plain);
    }
    // A missing file reads like an empty one.
    EXPECT_EQ(FormatFileSize(dir.File("none").c_str(), false), "0 bytes");
}

TEST(YFileSystemTest, FormatsFileDatesOnTheTwelveHourClock)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("dated.bin");
    WriteAll(path, "x");
    // Gives the file a modification time on 3 July 2005 at the given local hour and minute.
    auto setLocal = [&](int hour, int minute) {
        std::tm t = {};
        t.tm_year = 2005 - 1900;
        // Months count from 0, so 6 is July; the year above counts from 1900.
        t.tm_mon = 6;
        t.tm_mday = 3;
        t.tm_hour = hour;
        t.tm_min = minute;
        // The two clocks below are read a moment apart, which shifts the result slightly. Half a
        // minute keeps it within the wanted minute.
        t.tm_sec = 30;
        // A negative value lets mktime find out whether daylight saving time applies on that date.
        t.tm_isdst = -1;
        const auto target = std::chrono::system_clock::from_time_t(std::mktime(&t));
        const auto now = fs::file_time_type::clock::now();
        const auto sysNow = std::chrono::system_clock::now();
        // The file clock may count from another epoch than the system clock, so the distance from
        // now is carried over instead of the time itself.
        fs::last_write_time(path, now + std::chrono::duration_cast<fs::file_time_type::duration>(
                                             target - sysNow));
    };
    setLocal(12, 5);
    EXPECT_EQ(FormatFileDate(path.c_str()), "7/3/2005 12:05 PM");
    // Hour 0 is written as 12 AM, while hour 12 above stays 12 PM.
    setLocal(0, 7);
    EXPECT_EQ(FormatFileDate(path.c_str()), "7/3/2005 12:07 AM");
    // Hours after noon lose 12: 23 becomes 11 PM.
    setLocal(23, 59);
    EXPECT_EQ(FormatFileDate(path.c_str()), "7/3/2005 11:59 PM");
    EXPECT_EQ(FormatFileDate(dir.File("none").c_str()), "");
}

TEST(YFileSystemTest, ReadLineAcceptsEveryLineEnd)
{
    // Bytes: 'a' CR LF 'b' CR 'c' LF "last" (no line end).
    std::FILE* f = std::fopen(moxtest::DataPath("kernel/mixed_line_ends.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[16];
    // On success the answer is the caller's own buffer, and the line keeps its line end.
    ASSERT_EQ(ReadLine(line, 16, f), line);
    EXPECT_STREQ(line, "a\r\n");
    ASSERT_EQ(ReadLine(line, 16, f), line);
    // A lone CR ends a line, and the 'c' after it must not be lost.
    EXPECT_STREQ(line, "b\r");
    ASSERT_EQ(ReadLine(line, 16, f), line);
    EXPECT_STREQ(line, "c\n");
    ASSERT_EQ(ReadLine(line, 16, f), line);
    EXPECT_STREQ(line, "last");
    // At the end of the file the answer is null and the buffer holds an empty string, not the last
    // line again.
    EXPECT_EQ(ReadLine(line, 16, f), nullptr);
    EXPECT_STREQ(line, "");

    std::rewind(f);
    // Three bytes hold two characters and the terminator, so "a" and CR fill the buffer and LF
    // becomes a line of its own.
    ASSERT_EQ(ReadLine(line, 3, f), line); // CR LF does not fit: LF comes next
    EXPECT_STREQ(line, "a\r");
    ASSERT_EQ(ReadLine(line, 3, f), line);
    EXPECT_STREQ(line, "\n");
    ASSERT_EQ(ReadLine(line, 2, f), line); // one byte per call
    EXPECT_STREQ(line, "b");
    // There is room for the terminator only: the call succeeds with an empty line, so a loop that
    // waits for null would not end with this size.
    ASSERT_EQ(ReadLine(line, 1, f), line);
    EXPECT_STREQ(line, "");
    // Size 0 leaves no room even for a terminator, hence null.
    EXPECT_EQ(ReadLine(line, 0, f), nullptr);
    std::fclose(f);
}

TEST(YFileSystemTest, ReadLineOverLibraryFiles)
{
    std::string bytes = ReadAll(moxtest::DataPath("kernel/mixed_line_ends.txt"));
    YMemoryFile mem;
    // The memory file works on the string's own bytes, so the string is declared first and
    // outlives it.
    ASSERT_TRUE(mem.Open(&bytes[0], static_cast<int64_t>(bytes.size())));
    YFile disk;
    ASSERT_TRUE(disk.Open(moxtest::DataPath("kernel/mixed_line_ends.txt").c_str(), "rb"));
    // The same checks run on a file in memory and one on disk; the cast gives both list elements
    // one type.
    for (YFile* file : {static_cast<YFile*>(&mem), &disk}) {
        char line[16];
        std::string all;
        // The bar marks where a call ended, so a line split in two or joined with the next would
        // show in the result.
        while (ReadLine(line, 16, *file))
            all += std::string(line) + "|";
        EXPECT_EQ(all, "a\r\n|b\r|c\n|last|");
        file->SeekSet(0);
        ASSERT_EQ(ReadLine(line, 3, *file), line);
        EXPECT_STREQ(line, "a\r");
        ASSERT_EQ(ReadLine(line, 3, *file), line);
        EXPECT_STREQ(line, "\n");
    }
}

TEST(YFileSystemTest, SystemPathIsEmptyUntilSet)
{
    // The path is shared by the process, so this holds only while no earlier test has left one
    // set.
    EXPECT_EQ(GetSystemPathString(), "");
    SetSystemPathString("/opt/app");
    EXPECT_EQ(GetSystemPathString(), "/opt/app");
    // Null sets the path back to empty, which also leaves it clean for later tests.
    SetSystemPathString(nullptr);
    EXPECT_EQ(GetSystemPathString(), "");
}
