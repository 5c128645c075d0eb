/*
 * Tests how plugin libraries are listed, loaded, called and unloaded, using real shared libraries
 * and copies of them in a temporary folder. The system loader counts the loads of a library, so
 * the tests follow which calls leave one held and release it where the outcome depends on it. The
 * test library counts the calls of its exports, which Calls reads back. The fixture replaces the
 * message function for the length of a test, so messages end up in gShown instead of reaching the
 * user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/YEvent.h"
#include "kernel/YNotifierAccess.h"
#include "kernel/YPluginLibrary.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#ifndef MOX_TEST_PLUGIN_DIR
// This fallback is a relative path, so it works when the tests are started from the folder that
// contains "build".
#define MOX_TEST_PLUGIN_DIR "build/dev/tests/plugins"
#endif

namespace {

const std::string kPluginDir = MOX_TEST_PLUGIN_DIR;
const std::string kPluginLib = kPluginDir + "/plugin_lib.so";

typedef int (*CallCount)(const char* name);

// The test library's count of calls of an export (the library stays loaded).
int Calls(const char* name)
{
    // The count lives in the library and carries over from test to test, so tests compare it with
    // a value read beforehand.
    auto count = reinterpret_cast<CallCount>(GetLibraryProc(kPluginDir.c_str(), "plugin_lib", "PluginCallCount"));
    // A negative result cannot be mistaken for a real count when the export is not found.
    return count ? count(name) : -100;
}

struct Shown {
    std::string message;
    std::string caption;
    int flags;
};
std::vector<Shown> gShown;

int RecordMessage(const char* message, const char* caption, int flags)
{
    // The texts are copied into strings, so they stay valid after the caller's buffers are gone.
    gShown.push_back({message, caption, flags});
    return 7;
}

class PluginLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gShown.clear();
        // The old function must be read before it is replaced, or TearDown would put the recorder
        // back instead.
        mPrevious = GetShowMessageFunction();
        SetShowMessageFunction(&RecordMessage);
    }
    void TearDown() override { SetShowMessageFunction(mPrevious); }

    YShowMessageFunction mPrevious = nullptr;
    moxtest::TempDir mDir;
};

TEST_F(PluginLibraryTest, TheIONotifierShowsTheKernelsMessages)
{
    // The I/O layer installs its notifier when the library loads; the
    // default notifier shows nothing and answers 0.
    ASSERT_NE(mPrevious, nullptr);
    EXPECT_EQ(mPrevious("text", "caption", 0), 0);
}

TEST_F(PluginLibraryTest, InitializesEveryLibraryOfTheFolder)
{
    // plugin_lib answers 0, plugin_noinit has no LIBRARY_INIT and gives 1.
    const int before = Calls("LIBRARY_INIT");
    // One failing library makes the whole result 1, yet it does not keep the other one from being
    // initialized, in whichever order the folder lists them.
    EXPECT_EQ(InitializePluginLibraries(kPluginDir.c_str(), 42), 1);
    EXPECT_EQ(Calls("LIBRARY_INIT"), before + 1);
    // For the name "argument" the library returns the value passed to LIBRARY_INIT and not a
    // count.
    EXPECT_EQ(Calls("argument"), 42);
    ASSERT_EQ(gShown.size(), 2u);
    for (const Shown& shown : gShown) {
        EXPECT_TRUE(shown.message == "Initialization... (plugin_lib.so)" ||
                    shown.message == "Initialization... (plugin_noinit.so)")
            << shown.message;
        EXPECT_EQ(shown.caption, "Please wait!");
        EXPECT_EQ(shown.flags, 0);
    }
    const std::string last = GetCurrentLibraryPath().Buffer();
    // The order of a folder's entries is not fixed, so either library may have been the last.
    EXPECT_TRUE(last == kPluginLib || last == kPluginDir + "/plugin_noinit.so") << last;
    // The library without the export was loaded too (this releases that load).
    EXPECT_EQ(UnloadLibraryByName((kPluginDir + "/plugin_noinit.so").c_str()), 0);
}

TEST_F(PluginLibraryTest, FolderWithOnlyGoodLibrariesGivesTheirResult)
{
    std::filesystem::copy_file(kPluginLib, mDir.File("only.so"));
    EXPECT_EQ(InitializePluginLibraries(mDir.Path().c_str(), 5), 0);
    EXPECT_EQ(GetCurrentLibraryPath(), (mDir.Path() + "/only.so").c_str());
}

TEST_F(PluginLibraryTest, FoldersWithoutLibrariesGiveZero)
{
    moxtest::WriteAll(mDir.File("notes.txt"), "not a library");
    // The name ends like a library's, but a folder must not be taken for one.
    std::filesystem::create_directory(mDir.File("folder.so"));
    EXPECT_EQ(InitializePluginLibraries(mDir.Path().c_str(), 0), 0);
    EXPECT_EQ(InitializePluginLibraries("", 0), 0);
    EXPECT_EQ(InitializePluginLibraries(nullptr, 0), 0);
    EXPECT_TRUE(gShown.empty());
    EXPECT_STREQ(GetLibraryFileName(mDir.Path().c_str(), 0), "");
}

TEST_F(PluginLibraryTest, BrokenLibraryGivesOne)
{
    moxtest::WriteAll(mDir.File("broken.so"), "this is no shared library");
    EXPECT_EQ(InitializePluginLibraries(mDir.Path().c_str(), 0), 1);
    EXPECT_EQ(LoadPluginLibrary(mDir.File("missing.so").c_str(), 0), 1);
    EXPECT_EQ(CheckLibraryLoad(mDir.File("broken.so").c_str()), 1);
}

TEST_F(PluginLibraryTest, LibraryFileNamesByIndex)
{
    // Copying the name at once keeps it intact even if the next call reuses the memory behind the
    // returned pointer.
    const std::string first = GetLibraryFileName(kPluginDir.c_str(), 0);
    const std::string second = GetLibraryFileName(kPluginDir.c_str(), 1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first == "plugin_lib.so" || first == "plugin_noinit.so") << first;
    EXPECT_TRUE(second == "plugin_lib.so" || second == "plugin_noinit.so") << second;
    // An index past the end or below 0 gives an empty string, not null, so a caller can stop a
    // loop on it.
    EXPECT_STREQ(GetLibraryFileName(kPluginDir.c_str(), 2), "");
    EXPECT_STREQ(GetLibraryFileName(kPluginDir.c_str(), -1), "");
}

TEST_F(PluginLibraryTest, ExportsAreFoundByName)
{
    EXPECT_EQ(CheckLibraryLoad(kPluginLib.c_str()), 0);
    EXPECT_NE(GetLibraryProc(kPluginDir.c_str(), "plugin_lib", "LIBRARY_OPEN"), nullptr);
    EXPECT_EQ(GetLibraryProc(kPluginDir.c_str(), "plugin_lib", "NO_SUCH_EXPORT"), nullptr);
    EXPECT_EQ(GetLibraryProc(kPluginDir.c_str(), "no_such_lib", "LIBRARY_OPEN"), nullptr);
    // A library whose path is longer than 255 characters is not loaded.
    const std::string deep = mDir.File(std::string(250, 'd'));
    // 250 characters fit in a single folder name, and with "/plugin_lib.so" they make 264 even
    // before the temporary folder is added.
    std::filesystem::create_directory(deep);
    std::filesystem::copy_file(kPluginLib, deep + "/plugin_lib.so");
    EXPECT_EQ(GetLibraryProc(deep.c_str(), "plugin_lib", "LIBRARY_OPEN"), nullptr);
    // The same file loads when its full path is given, so the length limit belongs to
    // GetLibraryProc and not to the system loader.
    EXPECT_EQ(CheckLibraryLoad((deep + "/plugin_lib.so").c_str()), 0);
    // Held by the loads above, so the address stays good.
    auto init = reinterpret_cast<YLibraryEntry>(GetProcFromLibrary(kPluginLib.c_str(), "LIBRARY_INIT"));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init(9), 0);
    EXPECT_EQ(Calls("argument"), 9);
    EXPECT_EQ(GetProcFromLibrary(kPluginLib.c_str(), "NO_SUCH_EXPORT"), nullptr);
    EXPECT_EQ(GetProcFromLibrary(mDir.File("none.so").c_str(), "LIBRARY_INIT"), nullptr);
}

TEST_F(PluginLibraryTest, BareNamesAreNeverSearchedAlongTheLibraryPath)
{
    // "libc.so.6" is found by the system's search; as a file of the current
    // folder it does not exist.
    EXPECT_EQ(CheckLibraryLoad("libc.so.6"), 1);
}

TEST_F(PluginLibraryTest, UnloadReleasesOnlyALoadHeldElsewhere)
{
    // The loader tells libraries apart by file, so loads of plugin_lib.so left over from other
    // tests do not count for this copy.
    const std::string copy = mDir.File("unload.so");
    std::filesystem::copy_file(kPluginLib, copy);
    EXPECT_EQ(UnloadLibraryByName(copy.c_str()), 1); // not loaded: nothing loaded either
    EXPECT_EQ(CheckLibraryLoad(copy.c_str()), 0);    // one load held
    EXPECT_EQ(UnloadLibraryByName(copy.c_str()), 0); // releases it
    EXPECT_EQ(UnloadLibraryByName(copy.c_str()), 1); // gone
}

TEST_F(PluginLibraryTest, RecordsCallTheirLibraryWhenAChannelFires)
{
    // Holds a load for the records below, because a record does not load its library when a
    // channel fires.
    EXPECT_EQ(CheckLibraryLoad(kPluginLib.c_str()), 0);
    YPluginLibraryList list(16);
    AddPluginLibrary(list, kPluginLib.c_str());
    ASSERT_EQ(list.GetCount(), 1);
    YPluginLibrary* record = list[0];
    EXPECT_STREQ(record->GetPath(), kPluginLib.c_str());
    EXPECT_EQ(record->QueryInterface(0, 0), record);
    EXPECT_EQ(record->QueryInterface(2, 0), record);
    EXPECT_EQ(record->QueryInterface(1, 0), nullptr);
    record->Release(); // does nothing

    const char* channels[] = {"LIBRARY_OPEN", "LIBRARY_READY", "LIBRARY_CLOSE", "LIBRARY_RELEASE"};
    for (const char* channel : channels) {
        const int before = Calls(channel);
        // The channel and the export share one name, and a single firing must reach the library
        // exactly once.
        EXPECT_TRUE(FireEventChannel(channel, 0, nullptr)) << channel;
        EXPECT_EQ(Calls(channel), before + 1) << channel;
    }
    // These two calls just have to return: one has no name, the other names an export that the
    // library lacks.
    record->CallEntry(nullptr);
    record->CallEntry("NO_SUCH_EXPORT");

    // RemoveLast takes the record out of the list and leaves deleting it to the caller. Its
    // destruction ends its listening, so the channels then find no one and answer false.
    delete list.RemoveLast();
    for (const char* channel : channels)
        EXPECT_FALSE(FireEventChannel(channel, 0, nullptr)) << channel;
}

TEST_F(PluginLibraryTest, RecordOfALibraryNotLoadedCallsNothing)
{
    const std::string copy = mDir.File("never.so");
    std::filesystem::copy_file(kPluginLib, copy);
    {
        YPluginLibrary record(copy.c_str());
        // True tells that a record was listening, not that an entry was called.
        EXPECT_TRUE(FireEventChannel("LIBRARY_OPEN", 0, nullptr));
    }
    // The channel fired without loading the library.
    EXPECT_EQ(UnloadLibraryByName(copy.c_str()), 1);
}

TEST_F(PluginLibraryTest, ProcessWideRecordsAreKept)
{
    // The process-wide list may already hold records, so the test compares counts instead of
    // expecting a fixed one. The record it adds stays there afterwards.
    const int before = GetPluginLibraries().GetCount();
    AddPluginLibrary(GetPluginLibraries(), kPluginLib.c_str());
    EXPECT_EQ(GetPluginLibraries().GetCount(), before + 1);
}

} // namespace
