// The native reader's poses, character poses and version-5 media list: bind
// and rest poses written by the version-6000 writer read back in every
// encoding, the nesting bound of character pose scenes, the media list's
// pictures and names, and a table of hostile pose and media blocks.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "character/YMoxCharacterPose.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"
#include "support/NativeReaderFixture.h"
#include "support/ProcessorTimeCap.h"

// Each test puts fields into a file, with the small helpers below or with the version-6000 writer,
// runs the reader over it and compares the scene and the reader's message with what was put in.
// Single reading steps are reached through the static functions here, because the tests call them
// without a whole read. The fixture's Read opens the file first, then sets the layout, options and
// depth, then runs the step. Writer-made files need Enter on a section before a step and Leave
// after it. The two tests of nested poses use Open and the full Read instead.
class YMoxReaderMoxTestAccess {
public:
    static void SetOptions(YMoxReaderMox& reader, YStreamOptionsMox* options) { reader.mOptions = options; }
    // The layout flag sits on the reader's file object and not on the reader, so Read sets it only
    // once the file is open.
    static void SetVersion5(YMoxReaderMox& reader) { reader.GetFile()->SetVersion5Layout(true); }
    // Presets how many pose scenes deep the reader believes it is, so a test can start at the
    // bound without building the levels above it.
    static void SetDepth(YMoxReaderMox& reader, int depth) { reader.mPoseSceneDepth = depth; }
    // The result is true when no bind or rest pose was met, and false once one was. Character
    // poses do not change it, as the depth test shows.
    static bool Poses(YMoxReaderMox& reader, YMoxScene& scene) { return reader.ReadPoses(scene); }
    static void BindAndRestPoses(YMoxReaderMox& reader, YMoxScene& scene) { reader.ReadBindAndRestPoses(scene); }
    static void Media(YMoxReaderMox& reader, YMoxScene& scene) { reader.ReadMedia(scene); }
};

namespace {

namespace fs = std::filesystem;
using Access = YMoxReaderMoxTestAccess;
using Fields = std::function<void(YMoxFieldFile&)>;
namespace pose = moxschema::pose;
namespace video = moxschema::video;

// The field has no value of its own, only a block. The body writes to the same file object between
// the begin and end calls, so a Block inside a body nests, and each begin must be closed in
// reverse order.
void Block(YMoxFieldFile& f, const char* name, const Fields& body)
{
    f.FieldWriteBegin(name);
    f.FieldWriteBlockBegin();
    body(f);
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// A "Pose" field of the type, its block filled by body after "Type".
void Pose(YMoxFieldFile& f, const char* name, const char* type, const Fields& body)
{
    // Unlike Block, the object's name is written as a value of the field ahead of the block. The
    // field itself is named by its kind, so two poses in a file differ only in that value and in
    // "Type".
    f.FieldWriteBegin(moxschema::kind::kPose);
    f.FieldWriteString(name);
    f.FieldWriteBlockBegin();
    f.WriteField(moxschema::common::kType, type);
    body(f);
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// Writes one node entry of a pose. The matrix is the identity except for tx in element 3, so
// entries with different tx hold different matrices; withMatrix false leaves the field out
// altogether.
void PoseNode(YMoxFieldFile& f, const char* node, double tx, int local, bool withMatrix = true)
{
    Block(f, pose::kPoseNode, [&](YMoxFieldFile& b) {
        b.WriteField(pose::kNode, node);
        if (withMatrix) {
            YXMatrix m;
            m.SetIdentity();
            double values[16];
            for (int i = 0; i < 16; ++i)
                values[i] = m.Buffer()[i];
            // With tx 2.0 the array starts 1, 0, 0, 2 and goes on as the identity. A tx of 0
            // leaves the plain identity.
            values[3] = tx;
            b.WriteFieldArray(pose::kMatrix, values, 16);
        }
        b.WriteField(pose::kLocal, local);
    });
}

// Opened as binary so that no byte is translated on the way in. A file that cannot be opened gives
// an empty string, so a comparison is only worth something when the expected bytes are known not
// to be empty.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A case-sensitive search for a part of the text, so the tests fix the telling words of a message
// and not its whole wording.
bool Contains(const YString& text, const std::string& part)
{
    return std::string(text.Buffer()).find(part) != std::string::npos;
}

// Adds to the base fixture a Read that runs one step on a fresh reader. The step may be a lambda
// or an Access function; a result it returns is dropped, so a test that needs the result checks it
// inside a lambda.
class YMoxReaderMoxPosesTest : public moxtest::NativeReaderFixture {
public:
    // Runs step over the fields in a new file into target (the fixture's
    // scene unless given); the reader's message is kept in message.
    template <class Step>
    void Read(const Fields& body, Step step, bool version5 = false, YMoxScene* target = nullptr, int depth = 0)
    {
        // The reader lives for this call only. What a test can look at afterwards is the target
        // scene, message and lastFile.
        YMoxReaderMox reader(manager.get(), nullptr);
        lastFile = WriteFields(body);
        // A failed ASSERT leaves Read but not the test that called it, so the checks after Read
        // still run and may report further failures.
        ASSERT_TRUE(OpenAtStart(reader, lastFile));
        if (version5)
            Access::SetVersion5(reader);
        // The fixture keeps the options; the reader only borrows the pointer for the length of the
        // step, and it is taken back below before the reader goes away.
        Access::SetOptions(reader, options.get());
        Access::SetDepth(reader, depth);
        step(reader, target ? *target : *scene);
        Access::SetOptions(reader, nullptr);
        reader.GetMessage(message);
        // Holds for hostile input too: a step may skip a field or leave a message, but it must not
        // leave the file object with an error, and -1 stands for none.
        EXPECT_EQ(reader.GetFile()->GetLastErrorID(), -1) << reader.GetFile()->GetLastErrorString();
    }

    // Taken from the reader at the end of Read, before that reader is destroyed.
    YString message;
    // Kept because the media tests work out the extraction folder from this path.
    std::string lastFile;
};

// --- bind and rest poses ------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxPosesTest, BindAndRestPosesWrittenByTheWriterReadBackInEveryEncoding)
{
    // The second argument makes the kind of pose: 1 gives a bind pose and 0 a rest pose, which
    // IsBindPose tells apart after the read.
    YMoxPose* bind = manager->CreatePose("Bind", 1);
    YMoxPose* rest = manager->CreatePose("Rest", 0);
    YXMatrix moved;
    moved.SetIdentity();
    // Elements 3 and 6 lie off the diagonal. Read with rows and columns exchanged they would land
    // in 12 and 9, so the matrix comparison catches that as well as a lost value.
    moved.Buffer()[3] = 4.5;
    moved.Buffer()[6] = -2.0;
    ASSERT_GE(bind->Add("Hips", moved, false), 0);
    ASSERT_GE(bind->Add("Spine", YXMatrix().SetIdentity(), false), 0);
    // The rest pose holds one local and one global matrix, so a reader that gave every node the
    // same flag would fail on one of them.
    ASSERT_GE(rest->Add("Hips", moved, true), 0);
    ASSERT_GE(rest->Add("Arm", moved, false), 0);
    ASSERT_TRUE(scene->AddPose(bind));
    ASSERT_TRUE(scene->AddPose(rest));

    for (int format : {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                       YMoxWriterMox6::eFormatEncrypted}) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(scene, format);
        // A new scene for each encoding, otherwise the poses of the earlier passes would add to
        // the count of 2.
        YMoxScene* read = manager->CreateScene();
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(OpenAtStart(reader, path));
        // The step reads the fields of the block it stands in, so the reader must be inside the
        // objects section first. The matching Leave restores the position.
        ASSERT_TRUE(Enter(*reader.GetFile(), moxschema::section::kObjects));
        EXPECT_FALSE(Access::Poses(reader, *read)) << "a bind or rest pose was met";
        Leave(*reader.GetFile());

        // Must stop the test on a wrong count, because the loop below asks for poses by index.
        ASSERT_EQ(read->GetPoseCount(), 2);
        for (int p = 0; p < 2; ++p) {
            const YMoxPose* written = scene->GetPose(p);
            const YMoxPose* got = read->GetPose(p);
            EXPECT_EQ(got->GetName(), written->GetName());
            EXPECT_EQ(got->IsBindPose(), written->IsBindPose());
            // Also a guard: the inner loop uses the same index on both poses.
            ASSERT_EQ(got->GetCount(), written->GetCount());
            for (int n = 0; n < got->GetCount(); ++n) {
                EXPECT_EQ(got->GetNodeName(n), written->GetNodeName(n));
                EXPECT_TRUE(got->GetMatrix(n) == written->GetMatrix(n));
                EXPECT_EQ(got->IsLocalMatrix(n), written->IsLocalMatrix(n));
            }
        }
        EXPECT_TRUE(message.IsEmpty());
    }
}

TEST_F(YMoxReaderMoxPosesTest, BothPoseReadersInOneBlockReadEachPoseOnce)
{
    // One bind pose and one pose of an unknown type. The first is to be taken once, by whichever
    // reader comes first, and the second by neither.
    const Fields file = [](YMoxFieldFile& f) {
        Pose(f, "Pose::B", pose::kBindPose, [](YMoxFieldFile& b) {
            b.WriteField(pose::kNbPoseNodes, 1);
            // Local is set to 1 on purpose, although this node belongs to a bind pose.
            PoseNode(b, "Hips", 1.0, 1);
        });
        Pose(f, "Pose::Unknown", "SomethingElse", [](YMoxFieldFile&) {});
    };
    Read(file, [](YMoxReaderMox& r, YMoxScene& s) {
        // Both steps run on one reader at the same place in the file. The first takes "Pose::B",
        // so the second has to return true; false would mean that the pose was read again and the
        // scene would hold it twice.
        Access::BindAndRestPoses(r, s);
        EXPECT_TRUE(Access::Poses(r, s)) << "no pose left for the second reader";
    });
    ASSERT_EQ(scene->GetPoseCount(), 1);
    // "Local" is a rest pose's: a bind pose's node is global.
    EXPECT_FALSE(scene->GetPose(0)->IsLocalMatrix(0));
}

// --- character poses -----------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxPosesTest, ACharacterPoseSceneDeeperThanTheBoundIsNotReadAndNamed)
{
    const int index = scene->CreateCharacterPose("Stance");
    ASSERT_GE(index, 0);
    YMoxNode* hips = manager->CreateNode("Hips");
    // Gives the pose a model, so the scene that is refused below is not an empty one.
    ASSERT_TRUE(scene->GetCharacterPose(index)->GetRootNode()->AddChild(hips));
    options->SetBoolOption(YStreamOptionsMox::eCharacters, true);
    const std::string path = WriteScene(scene, YMoxWriterMox6::eFormatBinary);

    YMoxScene* read = manager->CreateScene();
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(OpenAtStart(reader, path));
    ASSERT_TRUE(Enter(*reader.GetFile(), moxschema::section::kObjects));
    // The reader starts at the bound, so the first pose scene it meets is already one too deep.
    // One written level is enough to reach the refusal.
    Access::SetDepth(reader, YMoxReaderMox::kMaxPoseSceneDepth);
    // True because a refused character pose is neither a bind nor a rest pose.
    EXPECT_TRUE(Access::Poses(reader, *read));
    Leave(*reader.GetFile());
    reader.GetMessage(message);
    // The refused pose must not stay behind as an entry without content.
    EXPECT_EQ(read->GetCharacterPoseCount(), 0);
    EXPECT_TRUE(Contains(message, "Stance")) << message.Buffer();
    EXPECT_TRUE(Contains(message, "more than 8 levels")) << message.Buffer();
    // Going past the bound is reported in the message and is not an error of the file.
    EXPECT_EQ(reader.GetFile()->GetLastErrorID(), -1);
}

// --- character poses through the whole read ------------------------------------------------------------

// How many character poses deep the first pose of each scene goes.
int PoseChainDepth(const YMoxScene* scene)
{
    // Only pose 0 of each scene is followed. A null scene or one without poses gives 0; a pose is
    // counted even when its own scene is null, and the loop ends after it.
    int depth = 0;
    while (scene && scene->GetCharacterPoseCount() > 0) {
        scene = scene->GetCharacterPose(0)->GetPoseScene();
        ++depth;
    }
    return depth;
}

TEST_F(YMoxReaderMoxPosesTest, CharacterPosesWrittenByTheWriterReadBackThroughTheNestedRead)
{
    const int index = scene->CreateCharacterPose("Stance");
    YMoxCharacterPose* written = scene->GetCharacterPose(index);
    YMoxNode* hips = manager->CreateNode("Hips");
    // Hips with Spine below it goes into the pose's own scene, while the bind and rest poses that
    // follow go into the outer scene. The checks rely on the two staying apart.
    ASSERT_TRUE(written->GetRootNode()->AddChild(hips));
    ASSERT_TRUE(hips->AddChild(manager->CreateNode("Spine")));
    YMoxPose* bind = manager->CreatePose("Bind", 1);
    ASSERT_GE(bind->Add("Hips", YXMatrix().SetIdentity(), false), 0);
    ASSERT_TRUE(scene->AddPose(bind));
    YMoxPose* rest = manager->CreatePose("Rest", 0);
    ASSERT_GE(rest->Add("Hips", YXMatrix().SetIdentity(), false), 0);
    ASSERT_TRUE(scene->AddPose(rest));
    options->SetBoolOption(YStreamOptionsMox::eCharacters, true);

    for (int format : {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                       YMoxWriterMox6::eFormatEncrypted}) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(scene, format);
        // The same calls serve all three encodings: Open gets only the path, so nothing here tells
        // the reader which format was written.
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxScene* read = manager->CreateScene();
        // New options with their initial values, not those changed for writing, so the read must
        // bring the character pose back without being asked to.
        auto readOptions = YStreamOptionsMox::Create();
        ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();

        ASSERT_EQ(read->GetCharacterPoseCount(), 1);
        const YMoxCharacterPose* pose = read->GetCharacterPose(0);
        EXPECT_EQ(pose->GetName(), written->GetName());
        // The pose character came back inside the pose's own scene.
        ASSERT_NE(pose->GetPoseScene(), nullptr);
        EXPECT_EQ(pose->GetPoseScene()->GetCharacterCount(), 1);
        // The pose must be joined to the character that was read and not merely have one in its
        // scene.
        EXPECT_NE(pose->GetCharacter(), nullptr);
        // A rest pose stays a rest pose through the object dispatch.
        ASSERT_EQ(read->GetPoseCount(), 2);
        EXPECT_EQ(read->GetPose(0)->GetCount(), 1);
        EXPECT_TRUE(read->GetPose(0)->IsBindPose());
        EXPECT_FALSE(read->GetPose(1)->IsBindPose());
        // The pose scene's models stay out of the outer scene.
        EXPECT_EQ(read->GetRootNode()->FindChild("Hips"), nullptr);
    }
}

// The field file holds blocks at most 199 deep, three a level: forty
// levels is as deep as a written file goes, far past the bound.
TEST_F(YMoxReaderMoxPosesTest, CharacterPosesNestedFortyDeepAreReadToTheBound)
{
    // Each pass creates a pose in the scene of the pose before it. Level0 is therefore the
    // outermost and Level39 the innermost.
    YMoxScene* level = scene;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Level" + std::to_string(i);
        level = level->GetCharacterPose(level->CreateCharacterPose(name.c_str()))->GetPoseScene();
        ASSERT_NE(level, nullptr);
    }
    // Makes sure that the chain was really built; a shorter one could stay under the bound and
    // prove nothing.
    ASSERT_EQ(PoseChainDepth(scene), 40);
    options->SetBoolOption(YStreamOptionsMox::eCharacters, true);
    const std::string path = WriteScene(scene, YMoxWriterMox6::eFormatBinary);

    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
    YMoxScene* read = manager->CreateScene();
    auto readOptions = YStreamOptionsMox::Create();
    // The read as a whole succeeds: the levels down to the bound are kept and only what lies
    // deeper is left out.
    EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
    EXPECT_EQ(PoseChainDepth(read), YMoxReaderMox::kMaxPoseSceneDepth);
    reader.GetMessage(message);
    // Names count from 0, so with a bound of 8 Level0 to Level7 are read and Level8 is the first
    // one refused. The quotes make the search match that whole name.
    const std::string refused = "\"Pose::Level" + std::to_string(YMoxReaderMox::kMaxPoseSceneDepth) + "\"";
    EXPECT_TRUE(Contains(message, refused)) << message.Buffer();
    EXPECT_TRUE(Contains(message, "more than 8 levels")) << message.Buffer();
}

// --- the version-5 media list ---------------------------------------------------------------------------

struct Clip {
    // The name by which a texture or a light refers to the clip, compared with the texture's media
    // name.
    const char* media;
    // Recorded in the file and used to name the extracted picture. It may hold "../" parts in the
    // hostile cases.
    const char* fileName;
    // In these tests 0 marks a picture that is to move to its .tif name, and 1 one that keeps its
    // recorded name.
    int originalFormat;
    // Only pointed to, so the string has to live until the fields have been written.
    const std::string* content; // null: no "Content"
};

// Returns a writer for a whole media list. The clips are copied into it, but their content
// pointers are not followed, so a test keeps the strings alive through Read.
Fields MediaBlock(std::vector<Clip> clips)
{
    // Captured by value because this function has returned by the time the writer runs. The inner
    // lambdas run within that call and can use references.
    return [clips](YMoxFieldFile& f) {
        Block(f, moxschema::texture::kMedia, [&](YMoxFieldFile& m) {
            // The same field name is used on two levels: the outer one is a plain block, and the
            // inner ones are the clips, each with its media name as a value.
            Block(m, moxschema::kind::kVideo, [&](YMoxFieldFile& v) {
                for (const Clip& clip : clips) {
                    v.FieldWriteBegin(moxschema::kind::kVideo);
                    v.FieldWriteString(clip.media);
                    v.FieldWriteBlockBegin();
                    v.WriteField(moxschema::common::kType, moxschema::media::kClipType);
                    v.WriteField(moxschema::common::kVersion, 101);
                    v.WriteField(video::kOriginalFormat, clip.originalFormat);
                    // The same in every clip and used by no test as an expected path, so a reader
                    // that took this name instead of the file name would be noticed.
                    v.WriteField(video::kOriginalFilename, "picture.png");
                    v.WriteField(video::kFilename, clip.fileName);
                    // Null leaves the field out, which differs from an empty string: that would
                    // write a "Content" field of no bytes.
                    if (clip.content) {
                        v.FieldWriteBegin(video::kContent);
                        v.FieldWriteRaw(clip.content->data(), static_cast<uint32_t>(clip.content->size()));
                        v.FieldWriteEnd();
                    }
                    v.FieldWriteBlockEnd();
                    v.FieldWriteEnd();
                }
            });
        });
    };
}

// What the image service was offered.
std::vector<std::string>& Offered()
{
    // The service is a plain function without a data argument, so it records into this shared
    // list. The list outlives a test, which is why SetUp clears it.
    static std::vector<std::string> paths;
    return paths;
}
int AcceptingService(int mode, const YString& path, YImage&)
{
    // Only calls in write mode are recorded. The function creates no file and returns 0 in each
    // mode, so a test using it can check the path but not a picture.
    if (mode == YImageReaderRegistry::eImageWrite)
        Offered().push_back(path.Buffer());
    return 0;
}

class YMoxReaderMoxMediaTest : public YMoxReaderMoxPosesTest {
public:
    void SetUp() override
    {
        // Must come first, because the folder, manager and scene used below belong to the base
        // fixture.
        YMoxReaderMoxPosesTest::SetUp();
        YImage image;
        ASSERT_TRUE(image.Init(2, 2, true, YImage::ePixelRGB, 3));
        // 2 by 2 pixels of 3 bytes make 12 values. The largest is 20 * 11 = 220, so all of them
        // fit in a byte and differ.
        for (int i = 0; i < 12; ++i)
            image.GetPixels()[i] = static_cast<unsigned char>(20 * i);
        const std::string tiff = dir.File("source.tif");
        ASSERT_TRUE(WriteTiffImage(YString(tiff.c_str()), false, image));
        tiffBytes = ReadBytes(tiff);
        // Without this an empty picture would compare equal to a missing file in the tests below.
        ASSERT_FALSE(tiffBytes.empty());
        // Only the bytes in memory are needed from here on. With the source gone, a picture found
        // on disk later comes from the read.
        fs::remove(tiff);
        Offered().clear();
    }

    // A texture has to be in the scene's registry for the read to reach it. Its media name is what
    // ties it to a clip.
    YMoxTexture* Texture(const char* name, const char* media)
    {
        YMoxTexture* texture = manager->CreateTexture(name);
        texture->SetMediaName(media);
        EXPECT_TRUE(scene->GetSceneRegistry()->AddTexture(texture));
        return texture;
    }

    // The folder the reader extracts media into, beside the last file.
    std::string MediaFolder() const { return fs::path(lastFile).replace_extension(".mxm").string(); }

    // The clips point into this string, so it must not change between MediaBlock and Read.
    std::string tiffBytes;
};

TEST_F(YMoxReaderMoxMediaTest, APictureWithNoImageServiceKeepsItsTiffUnderTheTifName)
{
    YMoxTexture* texture = Texture("T", "Clip");
    YMoxTexture* unlisted = Texture("U", "Other");
    // This texture's media name is in no clip, so its file name has to survive the read.
    ASSERT_TRUE(unlisted->SetFileName("kept.png"));
    Read(MediaBlock({{"Clip", "photo.jpg", 0, &tiffBytes}}), &Access::Media, true);

    // The recorded photo.jpg becomes photo.tif: only the extension changes, and the folder is the
    // one beside the scene file.
    const std::string tif = MediaFolder() + "/photo.tif";
    EXPECT_STREQ(texture->GetFileName(), tif.c_str());
    EXPECT_EQ(ReadBytes(tif), tiffBytes) << "the picture itself, not lost";
    // The picture is moved to the new name and not copied.
    EXPECT_FALSE(fs::exists(MediaFolder() + "/photo.jpg"));
    EXPECT_STREQ(unlisted->GetFileName(), "kept.png");
}

TEST_F(YMoxReaderMoxMediaTest, APictureIsOfferedToTheImageServiceUnderItsTifName)
{
    YImageReaderRegistry* service = manager->CreateImageFormatRegistry();
    // Registered for "tif", the extension the picture has after its move, not for the recorded
    // "jpg".
    ASSERT_TRUE(service->Register(YString("tif"), &AcceptingService));
    YMoxTexture* texture = Texture("T", "Clip");
    Read(MediaBlock({{"Clip", "photo.jpg", 0, &tiffBytes}}), &Access::Media, true);
    // Exactly one offer; the check also guards the index in the next two lines.
    ASSERT_EQ(Offered().size(), 1u);
    EXPECT_EQ(Offered()[0], MediaFolder() + "/photo.tif");
    EXPECT_STREQ(texture->GetFileName(), Offered()[0].c_str());
}

TEST_F(YMoxReaderMoxMediaTest, TheFirstClipOfANameIsUsedAndCamerasAndLightsFollowTheList)
{
    YMoxTexture* texture = Texture("T", "Clip");
    YMoxNode* lamp = manager->CreateNode("Lamp");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(lamp));
    lamp->SetNodeAttribute(manager->CreateLight());
    YMoxLight* light = static_cast<YMoxLight*>(lamp->GetLight());
    // Before the read the light's file name holds the media name. The read replaces it with the
    // path of the clip's file.
    ASSERT_TRUE(light->SetFileName("Clip"));
    // Format 1 keeps both names as recorded, so the name that comes back tells which clip was
    // used.
    Read(MediaBlock({{"Clip", "first.tif", 1, &tiffBytes}, {"Clip", "second.tif", 1, &tiffBytes}}), &Access::Media,
         true);
    EXPECT_STREQ(texture->GetFileName(), (MediaFolder() + "/first.tif").c_str());
    EXPECT_STREQ(light->GetFileName(), texture->GetFileName());
    // The second clip of the name is not even extracted.
    EXPECT_FALSE(fs::exists(MediaFolder() + "/second.tif"));
}

TEST_F(YMoxReaderMoxMediaTest, TheVersion6LayoutHasNoMediaList)
{
    YMoxTexture* texture = Texture("T", "Clip");
    ASSERT_TRUE(texture->SetFileName("kept.png"));
    // The same list as in the first media test, with only the layout flag off, so the difference
    // in outcome comes from the flag alone.
    Read(MediaBlock({{"Clip", "photo.jpg", 0, &tiffBytes}}), &Access::Media, false);
    EXPECT_STREQ(texture->GetFileName(), "kept.png");
}

// --- hostile blocks ------------------------------------------------------------------------------------------

struct PoseCase {
    const char* name;
    Fields fields;
    int poses;       // poses the scene holds afterwards
    int nodes;       // nodes of the first, when there is one
    const char* note; // part of the message; null: no message
};

TEST_F(YMoxReaderMoxPosesTest, HostilePoseBlocksReadToTheirSoundOutcome)
{
    // The announced count and the fields really present are set apart. nodes(3, 2) writes
    // "NbPoseNodes" 3 followed by N0 and N1, and the reader has to stop after two.
    const auto nodes = [](int announced, int present) {
        return [=](YMoxFieldFile& f) {
            Pose(f, "Pose::P", pose::kRestPose, [=](YMoxFieldFile& b) {
                b.WriteField(pose::kNbPoseNodes, announced);
                for (int i = 0; i < present; ++i)
                    PoseNode(b, ("N" + std::to_string(i)).c_str(), i, 0);
            });
        };
    };
    const PoseCase cases[] = {
        {"NbPoseNodes 3 with two PoseNode fields", nodes(3, 2), 1, 2, "2 of the 3 nodes"},
        {"NbPoseNodes 2^31 - 1 with one PoseNode field", nodes(INT_MAX, 1), 1, 1, "1 of the 2147483647 nodes"},
        {"NbPoseNodes 2^31 - 1 with none", nodes(INT_MAX, 0), 1, 0, "0 of the 2147483647 nodes"},
        {"a negative NbPoseNodes reads no node", nodes(INT_MIN, 2), 1, 0, nullptr},
        {"NbPoseNodes 1 with two reads one", nodes(1, 2), 1, 1, nullptr},
        {"a PoseNode without a block counts and adds nothing",
         [](YMoxFieldFile& f) {
             Pose(f, "Pose::P", pose::kRestPose, [](YMoxFieldFile& b) {
                 b.WriteField(pose::kNbPoseNodes, 2);
                 // A value but no block. It uses up one of the two announced entries, "N" uses the
                 // other, and the pose ends with one node and no message.
                 b.FieldWriteBegin(pose::kPoseNode);
                 b.FieldWriteString("loose");
                 b.FieldWriteEnd();
                 PoseNode(b, "N", 0, 1);
             });
         },
         1, 1, nullptr},
        {"a node named twice with two matrices keeps the first and names the second",
         [](YMoxFieldFile& f) {
             Pose(f, "Pose::P", pose::kBindPose, [](YMoxFieldFile& b) {
                 b.WriteField(pose::kNbPoseNodes, 2);
                 // The matrices differ in element 3, 1.0 against 2.0, so the second entry
                 // contradicts the first and is reported, not merged silently.
                 PoseNode(b, "Twice", 1.0, 0);
                 PoseNode(b, "Twice", 2.0, 0);
             });
         },
         1, 1, "node \"Twice\" not added"},
        {"a Pose without a block or of an unknown type makes nothing",
         [](YMoxFieldFile& f) {
             // Written by hand because the Pose helper always adds a block.
             f.FieldWriteBegin(moxschema::kind::kPose);
             f.FieldWriteString("Pose::Bare");
             f.FieldWriteEnd();
             Pose(f, "Pose::Odd", "Odd", [](YMoxFieldFile&) {});
         },
         0, 0, nullptr},
    };
    // Each case reads in a child held to a few seconds of processor time: an
    // NbPoseNodes of 2^31 - 1 that drove the loop by itself would keep it
    // for minutes.
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.name);
        moxtest::ExpectEndsWithinProcessorSeconds(10, [&] {
            // The scene is made, filled and checked within one call, so no case sees the poses of
            // another.
            YMoxScene* target = manager->CreateScene();
            Read(c.fields, &Access::Poses, false, target);
            // Guards GetPose(0) below. For cases that expect no pose the node count is not looked
            // at.
            ASSERT_EQ(target->GetPoseCount(), c.poses);
            if (c.poses > 0) {
                EXPECT_EQ(target->GetPose(0)->GetCount(), c.nodes);
            }
            // A null note is a demand too: entries that are skipped on purpose must leave the
            // message empty.
            if (c.note)
                EXPECT_TRUE(Contains(message, c.note)) << message.Buffer();
            else
                EXPECT_TRUE(message.IsEmpty()) << message.Buffer();
        });
    }
}

TEST_F(YMoxReaderMoxPosesTest, APoseNodeWithoutMatrixGetsTheIdentity)
{
    Read(
        [](YMoxFieldFile& f) {
            Pose(f, "Pose::R", pose::kRestPose, [](YMoxFieldFile& b) {
                b.WriteField(pose::kNbPoseNodes, 1);
                // Leaves out the matrix but still writes "Local" as 1, to show that the one
                // missing field does not cost the node the other.
                PoseNode(b, "N", 0, 1, false);
            });
        },
        &Access::Poses);
    ASSERT_EQ(scene->GetPoseCount(), 1);
    // The missing matrix reads as the identity and not as sixteen zeros.
    EXPECT_TRUE(scene->GetPose(0)->GetMatrix(0) == YXMatrix().SetIdentity());
    EXPECT_TRUE(scene->GetPose(0)->IsLocalMatrix(0));
}

TEST_F(YMoxReaderMoxMediaTest, HostileMediaNamesTouchNoFileTheReadDidNotWrite)
{
    // A file beside the scene that "../" names reach, holding a TIFF
    // picture: neither converted nor deleted.
    const std::string outside = dir.File("victim.jpg");
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the read starts.
    std::ofstream(outside, std::ios::binary) << tiffBytes;
    // This clip has no content, so its "../" name could only lead to the file that is already
    // there.
    YMoxTexture* up = Texture("Up", "Up");
    YMoxTexture* embedded = Texture("Embedded", "Embedded");
    YMoxTexture* first = Texture("First", "First");
    Read(MediaBlock({
             {"Up", "../victim.jpg", 0, nullptr},
             {"Embedded", "../../victim.jpg", 0, &tiffBytes},
             // The same recorded name twice: the second finds the first's
             // file, which this clip did not write and must not convert.
             {"First", "same.jpg", 1, &tiffBytes},
             {"Second", "same.jpg", 0, &tiffBytes},
         }),
         &Access::Media, true);
    EXPECT_EQ(ReadBytes(outside), tiffBytes);
    // A conversion of the outside picture would have left this file.
    EXPECT_FALSE(fs::exists(dir.File("victim.tif")));
    // The recorded "../../" is dropped: the content lands directly in the media folder.
    EXPECT_EQ(fs::path(embedded->GetFileName()).parent_path(), fs::path(MediaFolder()));
    EXPECT_STRNE(up->GetFileName(), "");
    EXPECT_TRUE(fs::exists(first->GetFileName())) << first->GetFileName();
    // The second clip has format 0, which would otherwise move same.jpg to same.tif and leave the
    // first texture with a path to nothing.
    EXPECT_TRUE(fs::exists(MediaFolder() + "/same.jpg"));
}

TEST_F(YMoxReaderMoxMediaTest, APictureNeverMovesOverAFileOfItsTifName)
{
    // Not a TIFF and different from the other clip's bytes, so an overwrite shows in either file.
    const std::string other = "not a picture";
    YMoxTexture* tif = Texture("Tif", "Tif");
    YMoxTexture* jpg = Texture("Jpg", "Jpg");
    Read(MediaBlock({{"Tif", "photo.tif", 1, &other}, {"Jpg", "photo.jpg", 0, &tiffBytes}}), &Access::Media, true);
    EXPECT_EQ(ReadBytes(tif->GetFileName()), other);
    // photo.jpg would normally move to photo.tif, but the first clip already wrote that file. The
    // picture keeps its recorded name, and both files keep their own bytes.
    EXPECT_STREQ(jpg->GetFileName(), (MediaFolder() + "/photo.jpg").c_str());
    EXPECT_EQ(ReadBytes(jpg->GetFileName()), tiffBytes);
}

} // namespace
