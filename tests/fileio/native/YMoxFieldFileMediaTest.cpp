// Side folders, extraction of embedded media and the safe-save swap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A scene holding one "Video" field per source: the recorded path and the
// embedded content (an empty source gives a zero-length value).
std::string WriteScene(const moxtest::TempDir& dir, const std::vector<std::string>& recorded,
                       const std::vector<std::string>& sources)
{
    const std::string scene = dir.File("scene.mox");
    YMoxFieldFile f;
    EXPECT_TRUE(f.ProjectCreate(scene.c_str(), true));
    for (size_t i = 0; i < recorded.size(); ++i) {
        f.FieldWriteBegin("Video");
        f.FieldWriteString(recorded[i].c_str());
        if (sources[i].empty())
            f.FieldWriteRaw("", 0);
        else
            EXPECT_TRUE(f.FieldWriteEmbeddedFile(sources[i].c_str(), nullptr));
        f.FieldWriteEnd();
    }
    EXPECT_TRUE(f.ProjectClose());
    return scene;
}

struct Extracted {
    bool result;
    bool written;
    std::string path;
};

Extracted ExtractNext(YMoxFieldFile& f, const char* folder = "")
{
    Extracted e{false, false, ""};
    if (!f.FieldReadBegin("Video"))
        return e;
    YString path = f.FieldReadString();
    YString relative = "";
    e.result = f.ExtractEmbeddedMedia(path, relative, folder, &e.written);
    e.path = path.Buffer();
    f.FieldReadEnd();
    return e;
}

TEST(YMoxFieldFileMediaTest, NamesAndCreatesSideFolders)
{
    moxtest::TempDir dir;
    const std::string scene = WriteScene(dir, {}, {});
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(scene.c_str()));
    EXPECT_STREQ(f.GetDataFolder(false), "");
    EXPECT_EQ(std::string(f.GetMediaFolder(true)), dir.File("scene.mxm/"));
    EXPECT_TRUE(fs::is_directory(dir.File("scene.mxm")));
    EXPECT_EQ(std::string(f.GetMediaFolder(false)), dir.File("scene.mxm/"));
    EXPECT_EQ(std::string(f.GetRelativeFilePath(dir.File("scene.mxm/x.avi").c_str())), "scene.mxm/x.avi");
    EXPECT_EQ(std::string(f.GetAbsoluteFilePath("maps/a.tif")), dir.File("maps/a.tif"));
    EXPECT_STREQ(f.GetAbsoluteFilePath("C:\\maps\\a.tif"), "C:\\maps\\a.tif");
    EXPECT_STREQ(YMoxFieldFile::GetTempFileName("/x/a.mox"), "/x/a.tmp");
    EXPECT_STREQ(YMoxFieldFile::GetTempFileName("/x/a"), "/x/a.tmp");
    EXPECT_STREQ(YMoxFieldFile::GetTempFileName("/x/a.txt"), "/x/a.txt.tmp");
    // A data folder that cannot be made: error 5, the path still returned.
    WriteText(dir.File("scene.mxd"), "a file in the way");
    EXPECT_EQ(std::string(f.GetDataFolder(true)), dir.File("scene.mxd/"));
    EXPECT_EQ(f.GetLastErrorID(), 5);
    EXPECT_EQ(std::string(f.GetLastErrorString()), "Unable to create directory " + dir.File("scene.mxd/"));
}

TEST(YMoxFieldFileMediaTest, PathQueriesFollowTheKernelRules)
{
    moxtest::TempDir dir;
    fs::create_directories(dir.File("work"));
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(dir.File("work/scene").c_str(), true));
    EXPECT_EQ(std::string(f.GetProjectFolder()), dir.File("work/"));
    EXPECT_EQ(std::string(f.GetRelativeFilePath(dir.File("work/maps/a.tif").c_str())), "maps/a.tif");
    EXPECT_EQ(std::string(f.GetRelativeFilePath(dir.File("other/a.tif").c_str())), "../other/a.tif");
    EXPECT_EQ(std::string(f.GetRelativeFilePathFull(dir.File("other/a.tif").c_str())), "../other/a.tif");
    // Relative paths are joined and normalised; "\\" separates too.
    EXPECT_EQ(std::string(f.GetAbsoluteFilePath("../maps/a.tif")), dir.File("maps/a.tif"));
    EXPECT_EQ(std::string(f.GetAbsoluteFilePath("maps\\a.tif")), dir.File("work/maps/a.tif"));
    // A colon inside a name is an ordinary character; only a leading drive,
    // a network prefix or a root make a path absolute.
    EXPECT_EQ(std::string(f.GetAbsoluteFilePath("ab:c.tif")), dir.File("work/ab:c.tif"));
    for (const char* absolute : {"/abs/a.tif", "D:a.tif", "\\\\srv\\share\\a.tif"})
        EXPECT_STREQ(f.GetAbsoluteFilePath(absolute), absolute);
    // A dot in a folder name is no extension.
    EXPECT_STREQ(YMoxFieldFile::GetTempFileName("C:\\x.d\\scene"), "C:\\x.d\\scene.tmp");
    EXPECT_STREQ(f.GetSideFolder(".mxm", false), "");
    EXPECT_TRUE(f.ProjectClose());
}

TEST(YMoxFieldFileMediaTest, ReadsProjectFromDataFolder)
{
    moxtest::TempDir dir;
    fs::create_directory(dir.File("p.mxd"));
    WriteText(dir.File("p.mxd/Project.txt"), "; MOX 6.0.0 project file\nFrom: \"data folder\"\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(dir.File("p").c_str()));
    EXPECT_STREQ(f.FieldReadNamedString("From", ""), "data folder");
    EXPECT_STREQ(f.GetFileName(), "Project");
    EXPECT_EQ(std::string(f.GetProjectFolder()), dir.File("p.mxd/"));
    EXPECT_TRUE(f.ProjectClose());
    // Creating the scene deletes its project data.
    ASSERT_TRUE(f.ProjectCreate(dir.File("p").c_str(), true));
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_FALSE(fs::exists(dir.File("p.mxd")));
}

TEST(YMoxFieldFileMediaTest, ExtractsUnderUniqueNames)
{
    moxtest::TempDir dir;
    fs::create_directories(dir.File("one"));
    fs::create_directories(dir.File("two"));
    WriteText(dir.File("one/x.avi"), "first");
    WriteText(dir.File("two/x.avi"), "second");
    const std::string scene =
        WriteScene(dir, {"C:\\one\\x.avi", "D:/two/x.avi", "C:\\one\\x.avi", "empty.avi"},
                   {dir.File("one/x.avi"), dir.File("two/x.avi"), "", ""});
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(scene.c_str()));
    const Extracted a = ExtractNext(f);
    EXPECT_TRUE(a.result && a.written);
    EXPECT_EQ(a.path, dir.File("scene.mxm/x.avi"));
    EXPECT_EQ(ReadText(a.path), "first");
    const Extracted b = ExtractNext(f);
    EXPECT_TRUE(b.result && b.written);
    EXPECT_EQ(b.path, dir.File("scene.mxm/1/x.avi"));
    EXPECT_EQ(ReadText(b.path), "second");
    // The same recorded path again: nothing written, the first plain name.
    const Extracted c = ExtractNext(f);
    EXPECT_TRUE(c.result);
    EXPECT_FALSE(c.written);
    EXPECT_EQ(c.path, dir.File("scene.mxm/x.avi"));
    // A zero-length value leaves no file.
    const Extracted d = ExtractNext(f);
    EXPECT_FALSE(d.result);
    EXPECT_FALSE(fs::exists(dir.File("scene.mxm/empty.avi")));
}

TEST(YMoxFieldFileMediaTest, KeepsExtractionInsideTheMediaFolder)
{
    moxtest::TempDir dir;
    WriteText(dir.File("src.bin"), "payload");
    WriteText(dir.File("src2.bin"), "payload2");
    WriteText(dir.File("src3.bin"), "payload3");
    fs::create_directories(dir.File("outside"));
    WriteText(dir.File("outside/link.avi"), "keep");
    fs::create_directories(dir.File("scene.mxm"));
    fs::create_symlink(dir.File("outside/link.avi"), dir.File("scene.mxm/link.avi"));
    const std::string tmp = dir.File("tmp");
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    const std::string src = dir.File("src.bin");
    const std::string scene = WriteScene(dir, {"../../outside/escape.avi", "..", "x/link.avi"},
                                         {src, dir.File("src2.bin"), dir.File("src3.bin")});
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(scene.c_str()));
    const Extracted a = ExtractNext(f);
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.path, dir.File("scene.mxm/escape.avi"));
    EXPECT_FALSE(fs::exists(dir.File("outside/escape.avi")));
    EXPECT_FALSE(ExtractNext(f).result); // ".." is no file name
    // A symbolic link in the media folder is never written through.
    const Extracted c = ExtractNext(f);
    EXPECT_TRUE(c.result);
    EXPECT_EQ(ReadText(dir.File("outside/link.avi")), "keep");
    EXPECT_EQ(c.path, tmp + "/link.avi");
    unsetenv("TMPDIR");
}

TEST(YMoxFieldFileMediaTest, ExtractsIntoTemporaryFolderWithoutPath)
{
    moxtest::TempDir dir;
    WriteText(dir.File("src.bin"), "data");
    const std::string scene = WriteScene(dir, {"clip.mov"}, {dir.File("src.bin")});
    const std::string bytes = ReadText(scene);
    const std::string tmp = dir.File("tmp");
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    YMoxFieldFile f;
    ASSERT_TRUE(f.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
    const Extracted e = ExtractNext(f);
    EXPECT_TRUE(e.result);
    EXPECT_EQ(e.path, tmp + "/clip.mov");
    EXPECT_EQ(ReadText(e.path), "data");
    unsetenv("TMPDIR");
}

TEST(YMoxFieldFileMediaTest, SafeSaveSwapsOrReportsReadOnlyTarget)
{
    moxtest::TempDir dir;
    const std::string target = dir.File("s.mox");
    const std::string temp = dir.File("s.tmp");
    char message[1024];

    // No target: the temporary file is renamed.
    WriteText(temp, "new");
    EXPECT_FALSE(YMoxFieldFile::SafeSaveCommit(target.c_str(), message, sizeof message));
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_FALSE(fs::exists(temp));

    // An existing target is replaced and its data folder removed.
    fs::create_directories(dir.File("s.mxd/sub"));
    WriteText(temp, "newer");
    EXPECT_FALSE(YMoxFieldFile::SafeSaveCommit(dir.File("s").c_str(), nullptr, 0));
    EXPECT_EQ(ReadText(target), "newer");
    EXPECT_FALSE(fs::exists(dir.File("s.mxd")));

    // A read-only target stays whole and the temporary file stays.
    WriteText(temp, "blocked");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(YMoxFieldFile::SafeSaveCommit(target.c_str(), message, sizeof message));
    EXPECT_EQ(std::string(message), "Can't overwrite " + target + ". File is read-only.");
    EXPECT_EQ(ReadText(target), "newer");
    EXPECT_EQ(ReadText(temp), "blocked");
    fs::permissions(target, fs::perms::owner_all);

    // A target without a new temporary file is kept (it is never deleted
    // before the swap).
    fs::remove(temp);
    EXPECT_TRUE(YMoxFieldFile::SafeSaveCommit(target.c_str(), message, sizeof message));
    EXPECT_EQ(ReadText(target), "newer");

    // Neither file: the renaming message.
    fs::remove(target);
    fs::remove(temp);
    EXPECT_TRUE(YMoxFieldFile::SafeSaveCommit(target.c_str(), message, sizeof message));
    EXPECT_EQ(std::string(message), "Failed at renaming the new saved " + temp + " file to " + target +
                                        "   Current saved file will be named " + temp);
}

// Every file under a folder with its bytes, by path inside the folder.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadText(entry.path().string());
    return files;
}

// Writes a scene under the temporary name of a safe save, as a saving
// program does before it commits.
void WriteTemporaryScene(const std::string& scene, const char* from)
{
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(YMoxFieldFile::GetTempFileName(scene.c_str()), true));
    f.FieldWriteBegin("From");
    f.FieldWriteString(from);
    f.FieldWriteEnd();
    ASSERT_TRUE(f.ProjectClose());
}

TEST(YMoxFieldFileMediaTest, SafeSaveKeepsOldDataFolderUntilTheSwap)
{
    moxtest::TempDir dir;
    const std::string scene = dir.File("s");
    WriteText(dir.File("s.mox"), "old scene");
    fs::create_directories(dir.File("s.mxd/sub"));
    WriteText(dir.File("s.mxd/Project.txt"), "; MOX 6.0.0 project file\nFrom: \"old data\"\n");
    WriteText(dir.File("s.mxd/texture.bin"), "old texture");
    WriteText(dir.File("s.mxd/sub/take.bin"), "old take");
    const auto oldData = Snapshot(dir.File("s.mxd"));
    ASSERT_EQ(oldData.size(), 3u);
    char message[1024];

    // A save abandoned before its commit (the program killed) changes nothing
    // of the old scene.
    WriteTemporaryScene(scene, "abandoned");
    EXPECT_EQ(ReadText(dir.File("s.mox")), "old scene");
    EXPECT_EQ(Snapshot(dir.File("s.mxd")), oldData);

    // A commit that fails keeps the old file and its data as well.
    fs::permissions(dir.File("s.mox"), fs::perms::owner_read);
    EXPECT_TRUE(YMoxFieldFile::SafeSaveCommit(scene.c_str(), message, sizeof message));
    fs::permissions(dir.File("s.mox"), fs::perms::owner_all);
    EXPECT_EQ(ReadText(dir.File("s.mox")), "old scene");
    EXPECT_EQ(Snapshot(dir.File("s.mxd")), oldData);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(scene.c_str()));
    EXPECT_STREQ(f.FieldReadNamedString("From", ""), "old data");
    EXPECT_TRUE(f.ProjectClose());

    // A successful save gives the new scene, and the old data folder no
    // longer stands in for it.
    WriteTemporaryScene(scene, "new scene");
    EXPECT_FALSE(YMoxFieldFile::SafeSaveCommit(scene.c_str(), message, sizeof message));
    EXPECT_FALSE(fs::exists(dir.File("s.tmp")));
    EXPECT_FALSE(fs::exists(dir.File("s.mxd")));
    ASSERT_TRUE(f.ProjectOpen(scene.c_str()));
    EXPECT_STREQ(f.FieldReadNamedString("From", ""), "new scene");
    EXPECT_TRUE(f.ProjectClose());

    // A data folder left without its scene file goes too once a new file
    // takes the name: it would otherwise be read instead.
    fs::remove(dir.File("s.mox"));
    fs::create_directory(dir.File("s.mxd"));
    WriteText(dir.File("s.mxd/Project.txt"), "; MOX 6.0.0 project file\nFrom: \"stale\"\n");
    WriteTemporaryScene(scene, "newest");
    EXPECT_NE(ReadText(dir.File("s.mxd/Project.txt")).find("stale"), std::string::npos);
    EXPECT_FALSE(YMoxFieldFile::SafeSaveCommit(scene.c_str(), message, sizeof message));
    ASSERT_TRUE(f.ProjectOpen(scene.c_str()));
    EXPECT_STREQ(f.FieldReadNamedString("From", ""), "newest");
    EXPECT_TRUE(f.ProjectClose());
}

TEST(YMoxFieldFileMediaTest, SafeSaveTakesTheOldDataFolderAwayInOneStep)
{
    // The old data folder cannot be deleted whole (its tree is deeper than
    // the removal descends). It must still leave the scene's name at once:
    // a part of it left behind would be read instead of the new file.
    moxtest::TempDir dir;
    const std::string scene = dir.File("s");
    WriteText(dir.File("s.mox"), "old scene");
    std::string deep = dir.File("s.mxd");
    for (int i = 0; i < 300; ++i)
        deep += "/d";
    fs::create_directories(deep);
    WriteText(dir.File("s.mxd/Project.txt"), "; MOX 6.0.0 project file\nFrom: \"old data\"\n");
    WriteTemporaryScene(scene, "new scene");

    char message[1024];
    ASSERT_TRUE(YMoxFieldFile::SafeSaveCommit(scene.c_str(), message, sizeof message));
    EXPECT_FALSE(fs::exists(dir.File("s.mxd")));
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(scene.c_str()));
    EXPECT_STREQ(f.FieldReadNamedString("From", ""), "new scene");
    EXPECT_TRUE(f.ProjectClose());
    // The message names what remains on disk, beside the scene.
    const std::string text = message;
    const std::string head = "Failed at remove the older version of the file ";
    const std::string tail = ". File will remain on disk";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string left = text.substr(head.size(), text.size() - head.size() - tail.size());
    EXPECT_EQ(left.rfind(dir.File("s.mxd.removing-"), 0), 0u) << left;
    EXPECT_TRUE(fs::is_directory(left));
    fs::remove_all(left);

    // A folder that can be deleted leaves nothing behind.
    fs::create_directories(dir.File("s.mxd/sub"));
    WriteText(dir.File("s.mxd/sub/take.bin"), "old take");
    WriteTemporaryScene(scene, "newest");
    EXPECT_FALSE(YMoxFieldFile::SafeSaveCommit(scene.c_str(), message, sizeof message));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"s.mox"});
}

TEST(YMoxFieldFileMediaTest, SafeSaveKeepsTheScenePermissions)
{
    moxtest::TempDir dir;
    const std::string scene = dir.File("s");
    WriteText(dir.File("s.mox"), "old scene");
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir.File("s.mox"), shared);
    WriteTemporaryScene(scene, "new scene");
    fs::permissions(dir.File("s.tmp"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_all);
    char message[1024];
    EXPECT_FALSE(YMoxFieldFile::SafeSaveCommit(scene.c_str(), message, sizeof message));
    EXPECT_EQ(fs::status(dir.File("s.mox")).permissions(), shared);
}

} // namespace
