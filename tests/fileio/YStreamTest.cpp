// Object streams: lookup by extension, opening, loading and saving.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fileio/YStream.h"
#include "kernel/YFileSystem.h"
#include "object/YTypeRegistry.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kTypePath = "Test/Streams";

// Events in the order they happened, written by the streams and the plain-object creator. The
// static sits inside a function so that it exists before its first use; SetUp empties it for each
// test.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A stream that records what it is asked; loading replaces the object by
// its own handle when told to.
class RecordingStream : public YStream {
public:
    // Shows when the stream is destroyed, and that this comes after any "close".
    ~RecordingStream() override { Log().push_back("gone"); }
    bool Load(const YPlugRef& context) override
    {
        Log().push_back(std::string("load ") + GetFileName() + (context.IsValid() ? " with context" : ""));
        // Only a successful load swaps the handle. The caller then gets a handle that differs from
        // the object passed in and goes stale with the stream.
        if (sLoadResult)
            SetObjectHandle(YPlugRef(this));
        return sLoadResult;
    }
    bool Save(const YPlugRef&) override
    {
        // " object" appears only if the object handle was set before Save was called.
        Log().push_back(std::string("save ") + GetFileName() + (GetObjectHandle().IsValid() ? " object" : ""));
        return sSaveResult;
    }
    bool Close() override
    {
        Log().push_back("close");
        return true;
    }
    // Static because the load and save helpers create and release the stream themselves, so a test
    // has no instance on which to set the result beforehand.
    static bool sLoadResult;
    static bool sSaveResult;
};
bool RecordingStream::sLoadResult = true;
bool RecordingStream::sSaveResult = true;

YPlug* MakeRecordingStream(intptr_t, intptr_t, intptr_t) { return new RecordingStream(); }
// A creator registered for an extension that makes no stream.
YPlug* MakePlainObject(intptr_t, intptr_t, intptr_t)
{
    Log().push_back("made plain object");
    return new YObject();
}

class YStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is static and outlives a test, so entries left by others are dropped before
        // the four below go in.
        YTypeRegistry::Clear();
        Log().clear();
        RecordingStream::sLoadResult = true;
        RecordingStream::sSaveResult = true;
        YTypeRegistry::Register(kTypePath, "rec", "", &MakeRecordingStream, 0, "rec", YPlugRef());
        // An entry for the empty extension. An unknown extension such as "xyz" must not fall back
        // to it, which the CreateStream test checks.
        YTypeRegistry::Register(kTypePath, "", "", &MakeRecordingStream, 0, "", YPlugRef());
        YTypeRegistry::Register(kTypePath, "obj", "", &MakePlainObject, 0, "obj", YPlugRef());
        // Registered without a type path, for the lookup that passes a null one.
        YTypeRegistry::Register(nullptr, "rec", "", &MakeRecordingStream, 0, "rec", YPlugRef());
        std::ofstream(dir.File("scene.rec")) << "x";
        // This file exists so that opening it fails because of what its creator makes, not because
        // the file is absent.
        std::ofstream(dir.File("scene.obj")) << "x";
        (void)SetStreamSystemFolder(dir.Path().c_str());
    }
    void TearDown() override
    {
        (void)SetStreamSystemFolder(nullptr);
        YTypeRegistry::Clear();
    }

    // Built before SetUp and destroyed after TearDown, so the folder exists as long as the stream
    // system folder points to it.
    moxtest::TempDir dir;
};

TEST_F(YStreamTest, BaseStreamAnswersItsDefaults)
{
    YStream stream;
    EXPECT_STREQ(stream.GetFileName(), "");
    EXPECT_FALSE(stream.IsValid());
    // Validity follows the file: false while the name is empty, true once it names a file that
    // exists.
    stream.SetFileName(dir.File("scene.rec").c_str());
    EXPECT_TRUE(stream.FileExists());
    EXPECT_TRUE(stream.IsValid());
    // The file exists, yet the base class still answers false: loading, saving and closing are
    // left to derived classes.
    EXPECT_FALSE(stream.Load(YPlugRef()));
    EXPECT_FALSE(stream.Save(YPlugRef()));
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.ReservedQueryA(), 0);
    EXPECT_EQ(stream.ReservedQueryB(), 0);
    EXPECT_FALSE(stream.ReservedQueryC());
    EXPECT_FALSE(stream.GetObjectHandle().IsValid());
    stream.SetObjectHandle(YPlugRef(&stream));
    EXPECT_EQ(GetStreamFromHandle(stream.GetObjectHandle()), &stream);
    EXPECT_TRUE(stream.IsA(YObject::StaticClassId()));
    EXPECT_STREQ(stream.GetClassName(), "YStream");
}

TEST_F(YStreamTest, OpenFindsTheStreamByLowerCaseExtensionAndExistingFile)
{
    // Only the lookup uses the lower-case extension. The stream must keep the name as it was
    // given, "SCENE.REC".
    const std::string upper = dir.File("SCENE.REC");
    std::ofstream(upper) << "x";
    const struct {
        std::string path;
        const char* typePath;
        // Whether a bare name is looked for in the stream system folder, which SetUp points at the
        // temporary one. "scene.rec" is found there with true and not found with false.
        bool search;
        std::string fileName; // empty: no stream
    } kCases[] = {
        {dir.File("scene.rec"), kTypePath, false, dir.File("scene.rec")},
        {upper, kTypePath, false, upper},
        {dir.File("scene.rec"), nullptr, false, dir.File("scene.rec")},
        {dir.File("absent.rec"), kTypePath, false, ""},
        {dir.File("scene.xyz"), kTypePath, true, ""},
        {"scene.rec", kTypePath, true, dir.Path() + "/scene.rec"},
        {"scene.rec", kTypePath, false, ""},
        {"absent.rec", kTypePath, true, ""},
        // A creator that makes no stream: nothing is answered, its object is released.
        {dir.File("scene.obj"), kTypePath, false, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        const YPlugRef handle = OpenStream(c.path.c_str(), c.typePath, c.search);
        YStream* stream = GetStreamFromHandle(handle);
        if (c.fileName.empty()) {
            EXPECT_FALSE(handle.IsValid());
            continue;
        }
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::string(stream->GetFileName()), c.fileName);
        // The caller releases the stream. The handle notices and yields null from then on instead
        // of a dangling pointer.
        stream->Release();
        EXPECT_FALSE(handle.IsValid());
        EXPECT_EQ(GetStreamFromHandle(handle), nullptr);
    }
    EXPECT_FALSE(OpenStream(nullptr, kTypePath, true).IsValid());
    EXPECT_FALSE(CreateStream(nullptr, kTypePath).IsValid());
}

TEST_F(YStreamTest, CreateSetsTheNameWithoutATest)
{
    const std::string path = dir.File("new.rec");
    YStream* stream = GetStreamFromHandle(CreateStream(path.c_str(), kTypePath));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(stream->GetFileName()), path);
    // No file of that name exists, so the stream is made and named but not yet valid, unlike
    // OpenStream, which would answer no stream.
    EXPECT_FALSE(stream->IsValid());
    stream->Release();
    EXPECT_FALSE(CreateStream(dir.File("new.xyz").c_str(), kTypePath).IsValid());
    EXPECT_FALSE(CreateStream(dir.File("new.obj").c_str(), kTypePath).IsValid());
}

TEST_F(YStreamTest, LoadAndSaveRunThroughTheStreamAndReleaseIt)
{
    YObject target;
    const YPlugRef object(&target);
    const std::string path = dir.File("scene.rec");

    // The loaded object is the stream's handle after the load; the stream is
    // gone afterwards, so that handle is stale.
    const YPlugRef loaded = LoadObjectFromStream(path.c_str(), object, kTypePath, false);
    EXPECT_NE(loaded, object);
    EXPECT_FALSE(loaded.IsValid());
    // The entry lacks " with context" although a valid object was passed, so the object does not
    // arrive as Load's context argument. Close runs before the stream is released.
    EXPECT_EQ(Log(), (std::vector<std::string>{"load " + path, "close", "gone"}));

    Log().clear();
    RecordingStream::sLoadResult = false;
    EXPECT_FALSE(LoadObjectFromStream(path.c_str(), object, kTypePath, false).IsValid());
    // After a failed load the stream is released without Close, and the caller gets an invalid
    // handle.
    EXPECT_EQ(Log(), (std::vector<std::string>{"load " + path, "gone"}));
    EXPECT_FALSE(LoadObjectFromStream(dir.File("absent.rec").c_str(), object, kTypePath, false).IsValid());

    Log().clear();
    EXPECT_TRUE(SaveObjectToStream(path.c_str(), object, kTypePath));
    // Here the object does reach the stream, set as its handle before Save runs.
    EXPECT_EQ(Log(), (std::vector<std::string>{"save " + path + " object", "close", "gone"}));
    Log().clear();
    RecordingStream::sSaveResult = false;
    EXPECT_FALSE(SaveObjectToStream(path.c_str(), object, kTypePath));
    // As with loading, a failed save skips Close but still releases the stream.
    EXPECT_EQ(Log(), (std::vector<std::string>{"save " + path + " object", "gone"}));
    // No creator is registered for "none", so there is no stream to save through.
    EXPECT_FALSE(SaveObjectToStream(dir.File("x.none").c_str(), object, kTypePath));
}

TEST(YStreamSystemFolder, DefaultsToTheApplicationFolderAndIsKept)
{
    (void)SetStreamSystemFolder(nullptr);
    // Copied into a string, so the later comparison does not depend on the returned pointer
    // staying good.
    const std::string first(GetStreamSystemFolder());
    EXPECT_EQ(first, std::string(GetSystemPathString()) + "/system");
    EXPECT_EQ(std::string(GetStreamSystemFolder()), first);
    EXPECT_TRUE(SetStreamSystemFolder("/elsewhere"));
    EXPECT_STREQ(GetStreamSystemFolder(), "/elsewhere");
    EXPECT_EQ(GetStreamFromHandle(YPlugRef()), nullptr);
    YObject plain;
    // The handle is valid, but its object is not a stream, so the answer is null rather than a
    // wrongly cast pointer.
    EXPECT_EQ(GetStreamFromHandle(YPlugRef(&plain)), nullptr);
}

} // namespace
