/*
 * Drives the process-wide registry of creators, whose entries are found by path, then name, then
 * version. Tests register through Add(), look entries up by index, make plugs through them and
 * take them out again. The creators here share three globals: gCalls records arguments, gMade owns
 * the plugs made, and gDuringCreate lets a test change the registry in the middle of a Create()
 * call. A version is a position among entries of the same name, so removing one renumbers those
 * after it. The fixture empties the registry around each test, because it would otherwise carry
 * entries into the next.
 */
#include "object/YTypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/YPluginLibrary.h"
#include "object/YObject.h"

namespace {

// The arguments of one MakeObject() call; the other two creators record nothing.
struct Call {
    intptr_t a, b, c;
};
std::vector<Call> gCalls;
// Owns what the creators return, since the tests take only raw pointers from Create(). Plugs live
// until TearDown(), so pointers compared within a test stay valid.
std::vector<std::unique_ptr<YPlug>> gMade;
// Run by MakeObject() after it records the call and before it makes the object; empty means do
// nothing.
std::function<void()> gDuringCreate;

YPlug* MakeObject(intptr_t a, intptr_t b, intptr_t c)
{
    gCalls.push_back({a, b, c});
    if (gDuringCreate)
        gDuringCreate();
    gMade.emplace_back(new YObject);
    return gMade.back().get();
}

// Makes a plug that is not a YObject, for the case where an entry can remember the pointer but not
// a reference.
YPlug* MakePlainPlug(intptr_t, intptr_t, intptr_t)
{
    gMade.emplace_back(new YPlug);
    return gMade.back().get();
}

YPlug* MakeNothing(intptr_t, intptr_t, intptr_t)
{
    return nullptr;
}

// Registers with the extension "ext" and an empty reference, and passes on the registry's answer,
// which is 0 on success.
int Add(const char* path, const char* name, const char* description = "", YCreatorFunction creator = MakeObject,
        uint8_t flag = 1)
{
    return YTypeRegistry::Register(path, name, description, creator, flag, "ext", YPlugRef());
}

// Looks path and name up afresh on each call, so it stays right after removals. A null text
// becomes "(none)", because a std::string cannot be built from null and an empty description must
// remain distinct from a missing one.
std::string Description(const char* path, const char* name, int version)
{
    const int p = YTypeRegistry::IndexOfPath(path);
    const char* text = YTypeRegistry::GetDescription(p, YTypeRegistry::IndexOfName(p, name), version);
    return text ? text : "(none)";
}

// Lists the nodes in index order, which the tests compare exactly, parents ahead of their
// children.
std::vector<std::string> Paths()
{
    std::vector<std::string> paths;
    for (int i = 0; i < YTypeRegistry::GetPathCount(); ++i)
        paths.push_back(YTypeRegistry::GetPathName(i));
    return paths;
}

class YTypeRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { YTypeRegistry::Clear(); }
    void TearDown() override
    {
        // The registry goes first, so no entry is left remembering a plug that gMade is about to
        // destroy. The hook is dropped too, or it would run in the next test's creators.
        YTypeRegistry::Clear();
        gDuringCreate = nullptr;
        gCalls.clear();
        gMade.clear();
    }
};

TEST_F(YTypeRegistryTest, LookupsOnAnEmptyRegistryFindNothingAndMakeNothing)
{
    EXPECT_EQ(YTypeRegistry::Create("MoxStorable/Model", "Model", 1, 2, 3), nullptr);
    EXPECT_FALSE(YTypeRegistry::Exists());
    EXPECT_EQ(YTypeRegistry::IndexOfPath("MoxStorable"), -1);
    EXPECT_EQ(YTypeRegistry::GetPathName(0), nullptr);
    EXPECT_EQ(YTypeRegistry::GetNameCount(0), 0);
    EXPECT_EQ(YTypeRegistry::GetEntry(0, 0), nullptr);
    EXPECT_EQ(YTypeRegistry::GetCreator(0, 0), nullptr);
    EXPECT_EQ(YTypeRegistry::GetFlag(0, 0), 0);
    EXPECT_FALSE(YTypeRegistry::GetReference(0, 0).IsValid());
    // 1 reports that the path has no node.
    EXPECT_EQ(YTypeRegistry::Unregister("a", "b", 0), 1);
    EXPECT_EQ(YTypeRegistry::CreateByIndex(0, 0, 0, 0, 0), nullptr);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(YTypeRegistryTest, EveryPrefixBeforeASlashGetsANode)
{
    EXPECT_EQ(Add("a/b/c", "Thing"), 0);
    // Two slashes give two parent nodes besides the full path; only the full path holds the name.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"a", "a/b", "a/b/c"}));
    EXPECT_EQ(YTypeRegistry::GetNameCount(YTypeRegistry::IndexOfPath("a")), 0);
    EXPECT_EQ(YTypeRegistry::GetNameCount(YTypeRegistry::IndexOfPath("a/b/c")), 1);

    // A slash at the very end is not a separator.
    YTypeRegistry::Clear();
    Add("x/y/", "Thing");
    // Only the first slash splits here, and the last node keeps its closing slash as part of its
    // name.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"x", "x/y/"}));
}

TEST_F(YTypeRegistryTest, FindsPathsAndNamesWhateverTheirCase)
{
    Add("MoxStorable/Model", "Model", "the model");
    const int p = YTypeRegistry::IndexOfPath("moxstorable/model");
    ASSERT_GE(p, 0);
    // Lookup ignores case, but the spelling given at registration is what comes back.
    EXPECT_STREQ(YTypeRegistry::GetPathName(p), "MoxStorable/Model");
    const int n = YTypeRegistry::IndexOfName(p, "MODEL");
    ASSERT_GE(n, 0);
    EXPECT_STREQ(YTypeRegistry::GetEntryName(p, n), "Model");
    EXPECT_STREQ(YTypeRegistry::GetDescription(p, n), "the model");
    EXPECT_STREQ(YTypeRegistry::GetExtension(p, n), "ext");
    EXPECT_EQ(YTypeRegistry::GetCreator(p, n), &MakeObject);
    EXPECT_EQ(YTypeRegistry::GetFlag(p, n), 1);
    EXPECT_NE(YTypeRegistry::Create("MOXSTORABLE/MODEL", "model", 0, 0, 0), nullptr);
}

TEST_F(YTypeRegistryTest, ARepeatedNameGetsVersionsInOrder)
{
    Add("p", "n", "first");
    Add("p", "n", "second");
    Add("p", "n", "third");
    // Three registrations still count as one name; the versions sit beneath it.
    EXPECT_EQ(YTypeRegistry::GetNameCount(YTypeRegistry::IndexOfPath("p")), 1);
    EXPECT_EQ(Description("p", "n", 0), "first");
    EXPECT_EQ(Description("p", "n", 1), "second");
    EXPECT_EQ(Description("p", "n", 2), "third");
    EXPECT_EQ(Description("p", "n", 3), "(none)");
    EXPECT_EQ(Description("p", "n", -1), "(none)");
}

TEST_F(YTypeRegistryTest, UnregistersOneVersionAtATime)
{
    struct Case {
        int version;
        int result;
        // Descriptions expected to remain, in version order. Removing version 1 leaves "first" and
        // "third", with "third" now answering as version 1.
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {0, 0, {"second", "third"}},
        {1, 0, {"first", "third"}},
        {2, 0, {"first", "second"}},
        {3, 1, {"first", "second", "third"}},
        {-1, 1, {"first", "second", "third"}},
    };
    for (const Case& c : cases) {
        YTypeRegistry::Clear();
        Add("p", "n", "first");
        Add("p", "n", "second");
        Add("p", "n", "third");
        // The capitals show that removal ignores case as lookup does.
        EXPECT_EQ(YTypeRegistry::Unregister("P", "N", c.version), c.result) << c.version;
        std::vector<std::string> left;
        // Versions have no gaps, so the first missing one ends the walk.
        for (int v = 0; Description("p", "n", v) != "(none)"; ++v)
            left.push_back(Description("p", "n", v));
        EXPECT_EQ(left, c.left) << c.version;
    }
}

TEST_F(YTypeRegistryTest, UnregisteringTheLastNameRemovesItsNodeOnly)
{
    Add("a/b", "one");
    Add("a/b", "two");
    // An unknown name under a known path answers 0 and removes nothing, whereas an unknown path
    // answers 1.
    EXPECT_EQ(YTypeRegistry::Unregister("a/b", "missing", 0), 0);
    EXPECT_EQ(YTypeRegistry::Unregister("a/c", "one", 0), 1);
    EXPECT_EQ(YTypeRegistry::Unregister("a/b", "one", 0), 0);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"a", "a/b"}));
    EXPECT_EQ(YTypeRegistry::Unregister("a/b", "two", 0), 0);
    // The parent "a" stays although it holds no names and has lost its child: removal does not
    // climb the path.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"a"}));
}

TEST_F(YTypeRegistryTest, ALoneEntryGoesWhateverVersionIsAsked)
{
    // The second registration is version 1 until the first one leaves; it
    // still goes when its library unregisters it as version 1.
    Add("p", "n", "first");
    Add("p", "n", "second");
    EXPECT_EQ(YTypeRegistry::Unregister("p", "n", 0), 0);
    EXPECT_EQ(YTypeRegistry::Unregister("p", "n", 1), 0);
    EXPECT_EQ(YTypeRegistry::IndexOfPath("p"), -1);

    // With a single entry even -1 and 2 remove it, unlike the three-version case above, where -1
    // and 3 are refused. Its node goes as well, since no name is left.
    for (int version : {0, 2, -1}) {
        Add("p", "n", "only");
        EXPECT_EQ(YTypeRegistry::Unregister("p", "n", version), 0) << version;
        EXPECT_EQ(YTypeRegistry::IndexOfPath("p"), -1) << version;
    }
}

TEST_F(YTypeRegistryTest, CreatePassesTheArgumentsAndRemembersTheObject)
{
    // The two versions have different creators, and only the second records its calls, so one
    // entry in gCalls proves that version 1 was the one run.
    Add("p", "n", "first", MakePlainPlug);
    Add("p", "n", "second", MakeObject);
    YPlug* made = YTypeRegistry::Create("p", "n", 7, -8, 9, 1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].a, 7);
    EXPECT_EQ(gCalls[0].b, -8);
    EXPECT_EQ(gCalls[0].c, 9);
    const int p = YTypeRegistry::IndexOfPath("p");
    const YTypeEntry* second = YTypeRegistry::GetEntry(p, 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->lastCreated, made);
    EXPECT_EQ(second->lastCreatedRef.Get(), made);

    // An answer that is not an object leaves the reference empty.
    YPlug* plain = YTypeRegistry::CreateByIndex(p, 0, 0, 0, 0, 0);
    const YTypeEntry* first = YTypeRegistry::GetEntry(p, 0, 0);
    // The raw pointer is remembered for any plug, the reference only for a YObject.
    EXPECT_EQ(first->lastCreated, plain);
    EXPECT_FALSE(first->lastCreatedRef.IsValid());

    // Version 2 is not registered yet. The same call further down finds it and gets null from the
    // creator instead.
    EXPECT_EQ(YTypeRegistry::Create("p", "n", 0, 0, 0, 2), nullptr);
    EXPECT_EQ(YTypeRegistry::Create("p", "other", 0, 0, 0), nullptr);

    // A creator that makes nothing leaves the entry remembering nothing.
    Add("p", "n", "third", MakeNothing);
    EXPECT_EQ(YTypeRegistry::Create("p", "n", 0, 0, 0, 2), nullptr);
    const YTypeEntry* third = YTypeRegistry::GetEntry(p, 0, 2);
    EXPECT_EQ(third->lastCreated, nullptr);
    EXPECT_FALSE(third->lastCreatedRef.IsValid());
}

TEST_F(YTypeRegistryTest, SharedCreatorsTakeVersionZerosCreator)
{
    // Two versions with different creators and a nonzero flag, so the checks can tell which
    // creator is shared and that the flag 5 is not taken along.
    Add("base", "Model", "", MakeObject, 5);
    Add("base", "Model", "", MakePlainPlug, 5);
    YTypeRegistry::RegisterSharedCreator("derived", "Shape", "shares", "BASE", "model", "shp", YPlugRef());
    // The base name does not exist, yet the entry is still registered, only without a creator.
    YTypeRegistry::RegisterSharedCreator("derived", "Orphan", "", "base", "absent", "", YPlugRef());
    const int p = YTypeRegistry::IndexOfPath("derived");
    const int shape = YTypeRegistry::IndexOfName(p, "Shape");
    EXPECT_EQ(YTypeRegistry::GetCreator(p, shape), &MakeObject);
    EXPECT_EQ(YTypeRegistry::GetFlag(p, shape), 0);
    EXPECT_STREQ(YTypeRegistry::GetExtension(p, shape), "shp");
    // An entry without a creator makes nothing.
    EXPECT_EQ(YTypeRegistry::GetCreator(p, YTypeRegistry::IndexOfName(p, "Orphan")), nullptr);
    EXPECT_EQ(YTypeRegistry::Create("derived", "Orphan", 0, 0, 0), nullptr);
    EXPECT_NE(YTypeRegistry::Create("derived", "Shape", 0, 0, 0), nullptr);
}

TEST_F(YTypeRegistryTest, NullTextsReadAsEmpty)
{
    YTypeRegistry::Register(nullptr, nullptr, nullptr, MakeObject, 0, nullptr, YPlugRef());
    // A null path is filed under the empty text, so either spelling finds the same node.
    const int p = YTypeRegistry::IndexOfPath("");
    ASSERT_GE(p, 0);
    const int n = YTypeRegistry::IndexOfName(p, nullptr);
    ASSERT_GE(n, 0);
    EXPECT_STREQ(YTypeRegistry::GetDescription(p, n), "");
    EXPECT_STREQ(YTypeRegistry::GetExtension(p, n), "");
    EXPECT_NE(YTypeRegistry::Create(nullptr, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(YTypeRegistry::Unregister(nullptr, nullptr, 0), 0);
    // The only entry was just removed and its node with it, so null finds nothing again.
    EXPECT_EQ(YTypeRegistry::IndexOfPath(nullptr), -1);
}

TEST_F(YTypeRegistryTest, KeepsTheReferenceGivenAtRegistration)
{
    YObject target;
    YTypeRegistry::Register("p", "n", "", MakeObject, 0, "", YPlugRef(&target));
    EXPECT_EQ(YTypeRegistry::GetReference(0, 0).Get(), &target);
    // Version 1 was never registered, so the answer is an empty reference and not version 0's.
    EXPECT_FALSE(YTypeRegistry::GetReference(0, 0, 1).IsValid());
}

TEST_F(YTypeRegistryTest, ACreatorMayUnregisterOrClearWhileItRuns)
{
    Add("p", "n", "first");
    Add("p", "n", "second");
    // The hook removes the very entry whose creator is running. Create() must still return the
    // object, but must not note it in "second", which has moved into version 0.
    gDuringCreate = [] { YTypeRegistry::Unregister("p", "n", 0); };
    EXPECT_NE(YTypeRegistry::Create("p", "n", 0, 0, 0, 0), nullptr);
    EXPECT_EQ(Description("p", "n", 0), "second");
    EXPECT_EQ(YTypeRegistry::GetEntry(0, 0)->lastCreated, nullptr);

    // An entry that moved stays found: the one made is remembered.
    Add("p", "n", "third");
    // Versions are now "second" at 0 and "third" at 1. Creating version 1 removes version 0
    // midway, so "third" slides to 0 and must be the entry that remembers the object.
    gDuringCreate = [] { YTypeRegistry::Unregister("p", "n", 0); };
    YPlug* made = YTypeRegistry::Create("p", "n", 0, 0, 0, 1);
    EXPECT_EQ(Description("p", "n", 0), "third");
    EXPECT_EQ(YTypeRegistry::GetEntry(0, 0)->lastCreated, made);

    // Here every entry disappears during the call, so Create() may not rely on its entry once the
    // creator returns.
    gDuringCreate = [] { YTypeRegistry::Clear(); };
    EXPECT_NE(YTypeRegistry::Create("p", "n", 0, 0, 0), nullptr);
    EXPECT_FALSE(YTypeRegistry::Exists());
}

TEST_F(YTypeRegistryTest, LongPathsAndNamesAreKeptWhole)
{
    std::string path;
    for (int i = 0; i < 300; ++i)
        path += "segment" + std::to_string(i) + "/";
    path += "Leaf";
    const std::string name(5000, 'n');
    Add(path.c_str(), name.c_str(), "long");
    // 300 segments each end in a slash and give a node, and the leaf adds one more.
    EXPECT_EQ(YTypeRegistry::GetPathCount(), 301);
    const int p = YTypeRegistry::IndexOfPath(path.c_str());
    ASSERT_GE(p, 0);
    EXPECT_EQ(YTypeRegistry::GetPathName(p), path);
    EXPECT_EQ(YTypeRegistry::GetEntryName(p, YTypeRegistry::IndexOfName(p, name.c_str())), name);
    // Cutting 4 characters drops "Leaf" but leaves a closing slash, a spelling no node has.
    // Cutting 5 drops the slash too and gives the leaf's parent.
    EXPECT_EQ(YTypeRegistry::IndexOfPath(path.substr(0, path.size() - 4).c_str()), -1);
    EXPECT_GE(YTypeRegistry::IndexOfPath(path.substr(0, path.size() - 5).c_str()), 0);
}

TEST_F(YTypeRegistryTest, ManyNamesUnderOnePath)
{
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        Add("many", ("name" + std::to_string(i)).c_str());
    const int p = YTypeRegistry::IndexOfPath("many");
    EXPECT_EQ(YTypeRegistry::GetNameCount(p), count);
    EXPECT_GE(YTypeRegistry::IndexOfName(p, "name19999"), 0);
    // Each name has one version, so version 0 removes it whole. Taking the even numbers leaves the
    // 10000 odd ones; removal goes by name, so shifting indexes do not matter.
    for (int i = 0; i < count; i += 2)
        EXPECT_EQ(YTypeRegistry::Unregister("many", ("name" + std::to_string(i)).c_str(), 0), 0);
    EXPECT_EQ(YTypeRegistry::GetNameCount(p), count / 2);
}

TEST_F(YTypeRegistryTest, EntriesNameTheLibraryBeingLoaded)
{
    Add("p", "before");
    // Nothing has been loaded since SetUp(), so the entry's library is the empty text.
    EXPECT_STREQ(YTypeRegistry::GetLibrary(0, 0), "");
    // The loader remembers the path even when the library cannot be opened.
    EXPECT_EQ(LoadPluginLibrary("/nonexistent/plugin.so", 0), 1);
    Add("p", "during");
    const int p = YTypeRegistry::IndexOfPath("p");
    EXPECT_STREQ(YTypeRegistry::GetLibrary(p, YTypeRegistry::IndexOfName(p, "during")), "/nonexistent/plugin.so");
}

TEST_F(YTypeRegistryTest, ClearReleasesThePluginLibraryRecords)
{
    // The records are added straight to the list with no loading, so the paths need not exist.
    AddPluginLibrary(GetPluginLibraries(), "/nonexistent/a.so");
    AddPluginLibrary(GetPluginLibraries(), "/nonexistent/b.so");
    Add("p", "n");
    // One call must empty both the entries and the library records, and it answers 0.
    EXPECT_EQ(YTypeRegistry::Clear(), 0);
    EXPECT_EQ(GetPluginLibraries().GetCount(), 0);
    EXPECT_FALSE(YTypeRegistry::Exists());
    EXPECT_EQ(YTypeRegistry::IndexOfPath("p"), -1);
}

} // namespace
