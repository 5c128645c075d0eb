/*
 * Exercises path functions that accept POSIX paths as well as drive and share paths written on
 * Windows, on a POSIX file system. Table tests cover cleaning, roots, name parts, components and
 * relative paths, while others join results back to their folder to see that they still name the
 * same file. Three outcomes are kept apart throughout: a usable path, an empty string and an
 * invalid string, which Show turns into a visible marker. Tests that depend on the current folder
 * change it for the whole process through a scoped guard, so it is put back even when an assertion
 * leaves the test early.
 */
#include "kernel/YPath.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

const char* const kInvalid = "<invalid>";

// Gives an invalid string a text of its own, so a table can tell it from the empty string.
// CleanPath uses both: "/.." gives an empty string, "x/.." an invalid one.
std::string Show(const YString& s)
{
    return s.IsOk() ? std::string(s.Buffer()) : std::string(kInvalid);
}

// Runs a block with another current folder, restoring it afterwards.
class CurrentFolder {
public:
    // The initializer reads the old folder before the body changes it. If the change throws, the
    // destructor does not run and there is nothing to restore.
    explicit CurrentFolder(const std::string& path)
        : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~CurrentFolder()
    {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing, since an exception
        // leaving a destructor would end the program.
        std::filesystem::current_path(mOld, ignored);
    }

private:
    std::filesystem::path mOld;
};

} // namespace

TEST(YPathTest, CleanPathNormalises)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // An empty result means the path climbs above its root; kInvalid means that nothing is left of
    // a relative path. In "a/../../b" the first ".." cancels a, the second has nothing to cancel
    // and stays, which gives "../b".
    const Case cases[] = {
        // POSIX forms
        {"/a/./b/../c//d/", "/a/c/d"},
        {"/usr/tmp", "/usr/tmp"},
        {"/", "/"},
        {"//usr///lib", "/usr/lib"},
        {"/..", ""},
        {"/../a", ""},
        {"a/../../b", "../b"},
        {"./a/b/..", "a"},
        {"x/..", kInvalid},
        {".", kInvalid},
        {"", kInvalid},
        {"dir.v2/a:b", "dir.v2/a:b"}, // a colon inside a name is a name
        // Names written on Windows
        {"C:/a/./b/../c//d/", "C:/a/c/d"},
        {"a\\..\\..\\b", "../b"},
        {"C:\\..\\a", ""},
        {"C:", "C:/"},
        {"c:\\x\\y", "c:/x/y"},
        {"\\\\server\\share\\a\\..\\b", "\\\\server/share/b"},
        {"\\usr\\tmp", "/usr/tmp"},
        {"tex\\wood.tif", "tex/wood.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(CleanPath(c.in)), c.out) << c.in;
    EXPECT_FALSE(CleanPath(nullptr).IsOk());
}

TEST(YPathTest, RelativePathsStartingWithADriveLikeNameStayRelative)
{
    // Dropping "a/.." from "a/../b:c/d" would leave "b:c/d", which reads as a path on drive b. The
    // leading "./" keeps such a name relative.
    const char* const cases[][2] = {
        {"./a:", "./a:"},
        {"a/../b:c/d", "./b:c/d"},
        {"./Z:x.png", "./Z:x.png"},
        {"../a:", "../a:"},    // after ".." the name cannot read as a drive
        {"x/a:", "x/a:"},
        {"1:/x", "1:/x"},      // only a letter makes a drive
        {"a:", "a:/"},         // a drive path as written stays one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(CleanPath(c[0])), c[1]) << c[0];
        // Cleaning may change the text but not the kind of path, so the answer must agree before
        // and after.
        EXPECT_EQ(IsRelativePath(c[0]), IsRelativePath(CleanPath(c[0]))) << c[0];
    }
    char16_t wide[260] = u"x/../a:/b";
    ASSERT_TRUE(CleanPathW(wide, wide));
    EXPECT_EQ(std::u16string(wide), u"./a:/b");
}

TEST(YPathTest, CleaningIsIdempotent)
{
    const char* const paths[] = {
        "/a/./b/../c//d/", "/", "a/../../b", "./a/b/..", "dir.v2/a:b", "C:/a/./b/../c//d/",
        "a\\..\\..\\b", "C:", "c:\\x\\y", "\\\\server\\share\\a\\..\\b", "\\usr\\tmp",
        "./a:", "a/../b:c", "./c:tex.png", "../a:", "x/a:", "a:", "q:..", "./a:/..", "..",
        "\\\\srv", "C:a", "/a:",
    };
    for (const char* path : paths) {
        // The invalid and the empty result tell that there is no path.
        const YString once = CleanPath(path);
        // An empty result, such as the one for "/..", would turn invalid in a second pass, so such
        // results cannot be compared with themselves.
        if (!once.IsOk() || !*once.Buffer())
            continue;
        EXPECT_EQ(Show(CleanPath(once)), Show(once)) << path;
        EXPECT_EQ(IsRelativePath(once), IsRelativePath(path)) << path;
    }
}

TEST(YPathTest, CleanPathWWorksInPlaceWithinItsLimit)
{
    char16_t text[260] = u"/a/./b\\..\\c";
    ASSERT_TRUE(CleanPathW(text, text));
    EXPECT_EQ(std::u16string(text), u"/a/c");
    char16_t rel[260] = u"x/..";
    // Unlike CleanPath, which returns an invalid string for "x/..", the wide form succeeds here
    // and leaves an empty buffer.
    ASSERT_TRUE(CleanPathW(rel, rel));
    EXPECT_EQ(std::u16string(rel), u"");
    std::u16string longPath(300, u'a');
    char16_t out[260];
    EXPECT_FALSE(CleanPathW(out, longPath.c_str()));
    // The buffer was not initialised, so the zero shows that a failed call writes an empty string
    // instead of leaving the destination alone or cutting the path short.
    EXPECT_EQ(out[0], 0);

    // A drive without a separator gains one: at the limit the result would
    // not fit in the 260-unit destination.
    char16_t drive[260];
    drive[0] = u'C';
    drive[1] = u':';
    for (int i = 2; i < 259; ++i)
        drive[i] = u'a';
    // 259 characters and the terminator fill the buffer exactly. The added "/" would need 261
    // units.
    drive[259] = 0;
    EXPECT_FALSE(CleanPathW(drive, drive));
    EXPECT_EQ(drive[0], 0);
    char16_t shorter[260] = u"C:ab";
    // Four characters become five in the same buffer, so the inserted separator must not overwrite
    // text that is still to be read.
    ASSERT_TRUE(CleanPathW(shorter, shorter));
    EXPECT_EQ(std::u16string(shorter), u"C:/ab");
}

TEST(YPathTest, RootsAndRelativePaths)
{
    struct Case {
        const char* in;
        bool relative;
        const char* root;
    };
    // Drive and share roots come back in upper case and without a separator at the end, while the
    // POSIX root is the "/" itself. A server without a share is not relative, yet has no root.
    const Case cases[] = {
        {"/usr/x", false, "/"},          {"usr/x", true, ""},
        {"c:\\x", false, "C:"},          {"C:", false, "C:"},
        {"\\\\srv\\share\\x", false, "\\\\SRV\\SHARE"},
        {"\\\\srv\\share", false, "\\\\SRV\\SHARE"},
        {"\\\\srv", false, ""},           {"ab:c/d", true, ""},
        {"./x", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRelativePath(c.in), c.relative) << c.in;
        EXPECT_EQ(Show(GetPathRoot(c.in)), c.root) << c.in;
    }
    EXPECT_FALSE(IsRelativePath(nullptr));
}

TEST(YPathTest, MakeAbsolutePathJoinsRelativePaths)
{
    EXPECT_EQ(Show(MakeAbsolutePath("/dir", "sub/f.txt")), "/dir/sub/f.txt");
    // The joined path is cleaned too, so the ".." cancels "dir".
    EXPECT_EQ(Show(MakeAbsolutePath("/dir/", "../f.txt")), "/f.txt");
    // An absolute second argument wins and the folder is ignored.
    EXPECT_EQ(Show(MakeAbsolutePath("/dir", "/etc/f.txt")), "/etc/f.txt");
    EXPECT_EQ(Show(MakeAbsolutePath("C:\\dir", "sub/f.txt")), "C:/dir/sub/f.txt");
    EXPECT_EQ(Show(MakeAbsolutePath("/dir", "D:\\f.txt")), "D:/f.txt");
    EXPECT_EQ(Show(MakeAbsolutePath("/scenes", "tex\\wood.tif")), "/scenes/tex/wood.tif");
    EXPECT_EQ(Show(MakeAbsolutePath("", "f.txt")), "f.txt"); // stays relative
}

TEST(YPathTest, FileNameExtensionAndFolderParts)
{
    EXPECT_EQ(Show(GetFileName("a/b\\c.tar.gz", true)), "c.tar.gz");
    // Just the last extension goes: "c.tar.gz" becomes "c.tar".
    EXPECT_EQ(Show(GetFileName("a/b\\c.tar.gz", false)), "c.tar");
    EXPECT_EQ(Show(GetFileName("plain", true)), "plain");
    // The dot belongs to the folder, so the file has no extension.
    EXPECT_EQ(Show(GetExtension("dir.old/file")), "");
    EXPECT_EQ(Show(GetExtension("x.MOX")), "MOX");
    EXPECT_TRUE(IsNativeFileExtension("x.MOX"));
    EXPECT_TRUE(HasExtension("/a/pic.Tif", "tif"));
    EXPECT_TRUE(HasExtension("/a/pic.Tif", ".TIF"));
    EXPECT_FALSE(HasExtension("/a.tif/pic", "tif"));
    EXPECT_TRUE(IsTiffFileName("C:\\tex\\wood.TIFF"));
    EXPECT_TRUE(IsTiffFileName("wood.tif"));
    EXPECT_FALSE(IsTiffFileName("wood.tga"));
    // Without a dot, "tif" is the file's name and not its extension.
    EXPECT_FALSE(IsTiffFileName("tif"));
    // With no extension to replace, the new one is appended, and the dot in "dir.old" stays
    // untouched.
    EXPECT_EQ(Show(ChangeExtension("dir.old/file", ".tmp")), "dir.old/file.tmp");
    EXPECT_EQ(Show(ChangeExtension("/s/scene.mox", ".tmp")), "/s/scene.tmp");

    // The last separator of either kind cuts, whichever comes later.
    EXPECT_EQ(Show(GetParentPath("a/b\\c")), "a/b");
    EXPECT_EQ(Show(GetParentPath("/home/u/scenes/tex\\wood.tif")), "/home/u/scenes/tex");
    // The two functions differ when there is no separator: GetParentPath gives the name back,
    // GetFolderPath an empty string.
    EXPECT_EQ(Show(GetParentPath("file.txt")), "file.txt");
    EXPECT_EQ(Show(GetFolderPath("file.txt")), "");
    EXPECT_EQ(Show(GetFolderPath("/a/b/f.mox")), "/a/b");
    // The separator is kept when it is the root, as an empty result would mean there is no folder.
    EXPECT_EQ(Show(GetFolderPath("/f.mox")), "/");
    EXPECT_EQ(Show(GetParentPath("C:\\x\\f.mox")), "C:\\x");
}

TEST(YPathTest, PathComponentsByIndex)
{
    struct Case {
        const char* path;
        int index;
        const char* out;
    };
    // Indexes count from 0 after the root, so the drive or the server and share are not
    // components. -1 gives the path without its last component. INT_MAX is there because adding 1
    // to the index before comparing it would overflow.
    const Case cases[] = {
        {"C:/a/b", 0, "a"},       {"C:/a/b", 1, "b"},     {"C:/a/b", 2, kInvalid},
        {"/a/b", 0, "a"},         {"/a/b", 1, "b"},       {"/a/b", -1, "/a"},
        {"\\\\srv\\share\\x\\y", 0, "x"},                 {"\\\\srv\\share\\x\\y", 1, "y"},
        {"\\\\srv\\share\\x\\y", 2, kInvalid},            {"\\\\srv", 0, kInvalid},
        {"a/b", 5, kInvalid},     {"a/b", INT_MAX, kInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(GetPathComponent(c.path, c.index)), c.out) << c.path << " " << c.index;
}

TEST(YPathTest, SplitPathCutsAtEverySeparator)
{
    char text[] = "/x/y\\z/";
    YTypedArray<char*> parts(16);
    // The result is one less than the number of parts. The leading separator makes no empty part,
    // but the trailing one does.
    EXPECT_EQ(SplitPath(text, parts), 3);
    ASSERT_EQ(parts.GetCount(), 4);
    EXPECT_STREQ(parts.GetAt(0), "x");
    EXPECT_STREQ(parts.GetAt(1), "y");
    EXPECT_STREQ(parts.GetAt(2), "z");
    EXPECT_STREQ(parts.GetAt(3), "");
}

TEST(YPathTest, FolderWithoutRootStartsAtTheFirstSeparator)
{
    // The folder keeps the separators it was written with, while the one added at the end is "/",
    // so both kinds can appear.
    EXPECT_EQ(Show(GetFolderWithoutRoot("C:\\x\\y\\f.mox")), "\\x\\y/");
    EXPECT_EQ(Show(GetFolderWithoutRoot("C:/x/y/f.mox")), "/x/y/");
    EXPECT_EQ(Show(GetFolderWithoutRoot("/x/y/f.mox")), "/x/y/");
    EXPECT_EQ(Show(GetFolderWithoutRoot("/f.mox")), "/");
    EXPECT_EQ(Show(GetFolderWithoutRoot("\\\\srv\\share\\x\\f")), "\\x/");
    EXPECT_EQ(Show(GetFolderWithoutRoot("\\\\srv\\share\\f")), "/");
    // Without a folder the current folder is taken whole: its own root is
    // cut, never as many bytes as the path's drive has.
    moxtest::TempDir dir;
    // The system reports the current folder with links resolved, so the expected text must be
    // resolved as well.
    const std::string real = std::filesystem::canonical(dir.Path()).string();
    // Declared after dir, so it is destroyed first and the process has left the folder by the time
    // dir's destructor runs.
    CurrentFolder here(real);
    EXPECT_EQ(Show(GetFolderWithoutRoot("f.mox")), real + "/");
    EXPECT_EQ(Show(GetFolderWithoutRoot("C:f.mox")), real + "/");
}

TEST(YPathTest, RelativePathsBetweenFiles)
{
    // The first argument is a file, and the path starts from its folder: from /x/y, one step up
    // and then into z.
    EXPECT_EQ(Show(GetRelativePath("/x/y/scene.mox", "/x/z/t.tif")), "../z/t.tif");
    EXPECT_EQ(Show(GetRelativePath("/x/y/scene.mox", "/x/y/t.tif")), "t.tif");
    EXPECT_EQ(Show(GetRelativePath("/x/y/scene.mox", "/x/y/m/t.tif")), "m/t.tif");
    EXPECT_EQ(Show(GetRelativePath("/scene.mox", "/a/b/t.tif")), "a/b/t.tif");
    // POSIX names compare with case, so Y and y are two folders.
    EXPECT_EQ(Show(GetRelativePath("/x/Y/scene.mox", "/x/y/t.tif")), "../y/t.tif");
    // Names written on Windows compare as that system does.
    EXPECT_EQ(Show(GetRelativePath("C:\\x\\y\\scene.mox", "C:\\x\\z\\t.tif")), "../z/t.tif");
    EXPECT_EQ(Show(GetRelativePath("C:\\x\\Y\\scene.mox", "c:\\X\\y\\t.tif")), "t.tif");
    // Different roots: the full "to" path.
    EXPECT_EQ(Show(GetRelativePath("C:\\x\\scene.mox", "D:\\x\\t.tif")), "D:/x/t.tif");
    EXPECT_EQ(Show(GetRelativePath("/x/scene.mox", "D:\\t.tif")), "D:/t.tif");

    EXPECT_EQ(Show(MakeRelativeFilePath("/x/y/scene.mox", "/x/z/t.tif")), "../z/t.tif");
    EXPECT_EQ(Show(MakeRelativeFilePath("C:\\x\\y\\scene.mox", "C:\\x\\z\\t.tif")), "../z/t.tif");
    EXPECT_EQ(Show(MakeRelativeFilePath("/x/y/scene.mox", "/x/y/t.tif")), "t.tif");
    EXPECT_EQ(Show(MakeRelativeFilePath("/x/scene.mox", "D:\\m\\t.tif")), "D:/m/t.tif");
}

TEST(YPathTest, RelativeResultsKeepADriveLikeFirstNameRelative)
{
    struct Case {
        const char* from;
        const char* to;
        const char* relative;
    } cases[] = {
        {"/0s", "/a:", "./a:"},
        {"/x/s.mox", "/x/c:tex.png", "./c:tex.png"},
        {"/x/s.mox", "/x/c:/t.png", "./c:/t.png"},
        {"/x/s.mox", "/x/y/c:t.png", "y/c:t.png"},
        {"/x/y/s.mox", "/x/c:t.png", "../c:t.png"},
    };
    for (const Case& c : cases) {
        const YString relative = GetRelativePath(c.from, c.to);
        EXPECT_EQ(Show(relative), c.relative) << c.to;
        EXPECT_TRUE(IsRelativePath(relative)) << c.to;
        // Joined to the folder of the "from" file it names the "to" file.
        const YString folder = GetFolderPath(c.from);
        EXPECT_EQ(Show(MakeAbsolutePath(folder, relative)), Show(CleanPath(c.to))) << c.to;
        const YString made = MakeRelativeFilePath(c.from, c.to);
        EXPECT_EQ(Show(made), c.relative) << c.to;
        EXPECT_EQ(Show(MakeAbsolutePath(folder, made)), Show(CleanPath(c.to))) << c.to;
    }
}

TEST(YPathTest, FullPathsUseTheCurrentFolder)
{
    moxtest::TempDir dir;
    const std::string real = std::filesystem::canonical(dir.Path()).string();
    CurrentFolder here(real);
    EXPECT_EQ(Show(GetCurrentPath()), real);
    EXPECT_EQ(Show(MakeFullPath("a/../b.txt")), real + "/b.txt");
    EXPECT_EQ(Show(MakeFullPath("/etc/./x")), "/etc/x");
    EXPECT_EQ(Show(MakeFullPath("C:\\x")), "C:/x");
    // Both names are relative to the same current folder, which therefore drops out of the result.
    EXPECT_EQ(Show(GetRelativePath("scene.mox", "sub/t.tif")), "sub/t.tif");
    EXPECT_EQ(Show(MakeRelativeFilePath("s.mox", "t.tif")), "t.tif");
    // "t.tif" is completed with the current folder first, and from its subfolder "a" that is one
    // step up.
    EXPECT_EQ(Show(MakeRelativeFilePath((real + "/a/s.mox").c_str(), "t.tif")), "../t.tif");
}

TEST(YPathTest, RebasePathMovesUnderTheNewFolder)
{
    YString out("unchanged");
    // The old folder is cut from the front, and the remaining "sub/f.png" goes under the folder of
    // the new scene file, whose own name is dropped.
    EXPECT_TRUE(RebasePath(out, "/old/sub/f.png", "/old/", "/new/scene.mox"));
    EXPECT_EQ(Show(out), "/new/sub/f.png");
    EXPECT_TRUE(RebasePath(out, "C:/old/sub/f.png", "C:/old/", "D:/new/scene.mox"));
    EXPECT_EQ(Show(out), "D:/new/sub/f.png");
    EXPECT_TRUE(RebasePath(out, "C:\\old\\f.png", "C:\\old\\", "D:\\new\\scene.mox"));
    // Backslashes survive, so the result is not passed through CleanPath's conversion.
    EXPECT_EQ(Show(out), "D:\\new\\f.png");

    EXPECT_FALSE(RebasePath(out, "/old/f.png", "/old/", "scene.mox"));
    EXPECT_EQ(Show(out), "/old/f.png");
    // The new path must have both a folder and a file name. "scene.mox" lacks the first and
    // "/new/" the second; the call then answers false and hands back the original path.
    EXPECT_FALSE(RebasePath(out, "/old/f.png", "/old/", "/new/"));
    EXPECT_EQ(Show(out), "/old/f.png");

    out = "kept";
    // An empty path or a null folder also fails, but here the output keeps its earlier value.
    EXPECT_FALSE(RebasePath(out, "", "/old/", "/new/x"));
    EXPECT_FALSE(RebasePath(out, "/a", nullptr, "/new/x"));
    EXPECT_EQ(Show(out), "kept");
}

TEST(YPathTest, SplitNumberSuffix)
{
    struct Case {
        const char* name;
        const char* base;
        int number;
    };
    // Closing parentheses at the end are cut together with their contents even when these are no
    // number, which then counts as 0. The space before them stays in the base. Without an opening
    // one, as in "a)", the name is left whole. A number too large for an int stops at 2147483647.
    const Case cases[] = {
        {"Joint (12)", "Joint ", 12}, {"Joint", "Joint", 0},      {"Bone(3)", "Bone", 3},
        {"a (x)", "a ", 0},           {"a (-4)", "a ", -4},       {"a)", "a)", 0},
        {"n (99999999999999)", "n ", 2147483647},
    };
    for (const Case& c : cases) {
        YString base;
        // Starts at a value that no case expects, so a 0 must have been written by the call.
        int number = -1;
        SplitNumberSuffix(c.name, base, number);
        EXPECT_EQ(Show(base), c.base) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
    }
}
