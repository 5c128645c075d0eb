// Writes the seed corpus of every fuzz target into <folder>/<target>/:
// valid inputs of each kind, made by the library's own writers (field files
// in each encoding, a settings store, printed time texts) or, for paths and
// strings, a few telling texts. Usage: MakeSeeds <folder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "platform/Registry.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class SeedFolder {
public:
    SeedFolder(const fs::path& root, const char* target) : mFolder(root / target)
    {
        fs::create_directories(mFolder);
    }
    // Identical seeds are written once.
    void Add(const std::string& bytes)
    {
        if (!mSeen.insert(bytes).second)
            return;
        char name[32];
        std::snprintf(name, sizeof name, "seed-%03d", mCount++);
        std::ofstream(mFolder / name, std::ios::binary) << bytes;
    }
    int Count() const { return mCount; }

private:
    fs::path mFolder;
    std::set<std::string> mSeen;
    int mCount = 0;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- field files -----------------------------------------------------------

struct SceneKind {
    bool binary;
    bool encrypted;
    int version;
    bool headerInfo;
    bool password;
    bool appended;
};

void WriteContent(YMoxFieldFile& f, int models)
{
    f.FieldWriteComment("seed");
    for (int m = 0; m < models; ++m) {
        f.FieldWriteObjectBegin("Model", ("Model::Node" + std::to_string(m)).c_str(), "Mesh");
        f.FieldWriteBegin("Vertices");
        for (int i = 0; i < 6; ++i)
            f.FieldWriteDouble(i * 0.5 - 1.0);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Values");
        f.FieldWriteChar('a');
        f.FieldWriteInt(-m);
        f.FieldWriteInt64(INT64_C(-5000000000));
        f.FieldWriteFloat(1.25f);
        f.FieldWriteTime(YTime(46186158000LL * m));
        f.FieldWriteTimeSpan(YTimeSpan(YTime(0), YTime(1539538600)));
        f.FieldWriteString("text \"{}\" , : @ \xC3\xA9");
        f.FieldWriteEnd();
        f.FieldWriteBegin("Content");
        f.FieldWriteRaw("ab\0cd", 5);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Properties");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Property");
        f.FieldWriteString("Lcl Translation");
        f.FieldWriteString("Vector");
        f.FieldWriteDouble(1);
        f.FieldWriteDouble(2);
        f.FieldWriteDouble(3);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Deep");
        f.FieldWriteInt(m);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteObjectEnd();
    }
}

std::string MakeScene(const moxtest::TempDir& dir, const SceneKind& k, int models)
{
    const std::string path = dir.File("seed.mox");
    YMoxFileHeaderInfo info;
    info.mFileVersion = k.version;
    if (k.headerInfo) {
        info.mCreator = "seed generator";
        info.mCameraResolutionPresent = true;
        info.mCameraName = "Producer Perspective";
        info.mCameraResolutionMode = "Fixed Ratio";
        info.mCameraResolutionW = 640;
        info.mCameraResolutionH = 480;
    }
    YMoxFieldFile f;
    if (!f.ProjectCreate(path.c_str(), k.binary, k.encrypted, &info)) {
        std::fprintf(stderr, "could not create a seed scene: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    if (k.password)
        f.WritePassword("pw");
    WriteContent(f, models);
    if (k.appended) {
        f.FinishSection();
        f.AppendSection(false);
        f.FieldWriteBegin("Summary");
        f.FieldWriteInt(1);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Count");
        f.FieldWriteInt(models);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }
    if (!f.ProjectClose()) {
        std::fprintf(stderr, "could not write a seed scene: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    return ReadBytes(path);
}

void FieldFileSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    const SceneKind kinds[] = {
        {true, false, 6000, true, true, true},    // binary, password, appended section
        {true, false, 5800, false, false, false}, // older binary
        {true, true, 6000, true, false, false},   // encrypted
        {true, true, 6000, false, true, false},   // encrypted with password
        {false, false, 6000, true, false, false}, // ASCII
        {false, false, 5800, false, true, false}, // older ASCII with password
    };
    for (const SceneKind& k : kinds)
        for (int models : {0, 1, 2})
            out.Add(MakeScene(dir, k, models));
}

// --- settings store ----------------------------------------------------------

void RegistrySeeds(SeedFolder& out)
{
    using namespace platform;
    moxtest::TempDir dir;
    setenv("MOX_REGISTRY_ROOT", dir.Path().c_str(), 1);
    const std::string store = dir.File(std::string(RegGetHiveName(kRegCurrentUser)) + ".reg");
    RegKey key = 0;
    RegCreateKey(kRegCurrentUser, "Software\\Mox\\Settings", "class\ttext", 0, kRegKeyAllAccess, &key,
                 nullptr);
    out.Add(ReadBytes(store));
    const char text[] = "C:\\scenes\\a%b\tc\r\n";
    RegSetValue(key, "Path", kRegString, text, sizeof text);
    const uint32_t word = 42;
    RegSetValue(key, "Count", kRegDword, &word, sizeof word);
    const uint64_t quad = UINT64_C(0x0102030405060708);
    RegSetValue(key, "Big", kRegQword, &quad, sizeof quad);
    const char binary[] = {0, 1, '\n', '%', static_cast<char>(0xFF)};
    RegSetValue(key, "Bytes", kRegBinary, binary, sizeof binary);
    const char multi[] = "one\0two\0";
    RegSetValue(key, "List", kRegMultiString, multi, sizeof multi);
    RegSetValue(key, "", kRegExpandString, "%HOME%", 7);
    RegCloseKey(key);
    RegCreateKey(kRegCurrentUser, "Software\\Mox\\Recent Files\\1", nullptr, 0, kRegKeyAllAccess, &key, nullptr);
    RegSetValue(key, "File", kRegString, "a.mox", 6);
    RegCloseKey(key);
    out.Add(ReadBytes(store));
    unsetenv("MOX_REGISTRY_ROOT");
}

// --- time texts ----------------------------------------------------------------

void TimeTextSeeds(SeedFolder& out)
{
    YTime code;
    code.SetTime(1, 2, 3, 5, 0, 6);
    // Both ends of the range too: the lowest and highest finite times and the
    // infinities print the longest texts, and the next digit takes them out
    // of range.
    const int64_t times[] = {0,
                             code.Get(),
                             code.Get() + 1539538600 / 4,
                             -1539538600,
                             YTime::kInfinite,
                             YTime::kInfinite - 1,
                             YTime::kMinusInfinite,
                             YTime::kMinusInfinite + 1};
    YString buffer;
    for (int mode : {1, 2, 6, 7, 8, 9, 10, 11, 12, 13})
        for (int protocol : {0, 1})
            for (int64_t t : times)
                for (int format : {1, 3, 4, 5, 6}) {
                    YTime(t).GetTimeString(buffer, format, mode, protocol);
                    std::string seed;
                    seed += static_cast<char>(mode);
                    seed += static_cast<char>(protocol);
                    out.Add(seed + buffer.Buffer());
                }
}

// --- paths and strings ------------------------------------------------------------

std::string Texts(std::initializer_list<std::string> parts)
{
    std::string joined;
    bool first = true;
    for (const std::string& p : parts) {
        if (!first)
            joined += '\0';
        joined += p;
        first = false;
    }
    return joined;
}

void PathSeeds(SeedFolder& out)
{
    out.Add(Texts({"/usr/local/lib/texture.tif"}));
    out.Add(Texts({"C:\\scenes\\..\\maps\\scene.mox", "D:\\other\\t.tga"}));
    out.Add(Texts({"\\\\server\\share\\dir\\f.txt", "\\\\server\\share\\x\\"}));
    out.Add(Texts({"../a/./b//c/", "a.b.c", ".ext"}));
    out.Add(Texts({"/a/b/c/file.txt", "/a/d/e", "/x/y/z/"}));
    out.Add(Texts({"Joint (12)", "Joint ()", "(3)"}));
    out.Add(Texts({"/..", "x/..", "."}));
    out.Add(Texts({"C:", "c:name", "/"}));
    // A UTF-16 path, two bytes a unit.
    std::string wide;
    for (char c : std::string("C:\\a\\..\\b\\\xE9.txt")) {
        wide += c;
        wide += '\0';
    }
    out.Add(wide);
}

void StringSeeds(SeedFolder& out)
{
    out.Add("Hello, world");
    out.Add("line1\r\nline2\nline3\r");
    out.Add("na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
    out.Add("\xC3\x28 \xE2\x82 \xF0\x9F\x98 \xC0\xAF \xED\xA0\x80 \xF8\x88\x80\x80\x80");
    out.Add(std::string("  padded \t\0 after zero  ", 24));
    out.Add(std::string(80, 'x') + ",;" + std::string(80, 'y'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    struct {
        const char* target;
        void (*make)(SeedFolder&);
    } const makers[] = {
        {"fieldfile", FieldFileSeeds}, {"registry", RegistrySeeds}, {"timetext", TimeTextSeeds},
        {"path", PathSeeds},           {"string", StringSeeds},
    };
    for (const auto& m : makers) {
        SeedFolder out(root, m.target);
        m.make(out);
        if (out.Count() == 0) {
            std::fprintf(stderr, "no seeds for %s\n", m.target);
            return 1;
        }
        std::printf("%s: %d seeds\n", m.target, out.Count());
    }
    return 0;
}
