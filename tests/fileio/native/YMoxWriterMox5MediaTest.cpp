// The version-5800 writer's "Media" and "GoboManager" records, checked by
// name, order and value (the field file's reader for values, the ASCII text
// for order), and read back through the native reader and the front ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "samples/DemoScene.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "support/FieldText.h"
#include "support/FieldTree.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"
#include "support/Version5MediaLosses.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;
using moxtest::TextField;
using Names = std::vector<std::string>;

// Binary mode keeps the bytes exactly as they lie on disk, which the embedding tests rely on when
// they compare a record's Content with a file. A file that cannot be opened comes back as an empty
// string, not as an error.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns a null C string into "", since building a std::string from null is undefined. Getters that
// return a plain pointer can then be compared by value, with null and empty counting as the same.
std::string Text(const char* text) { return text ? text : ""; }

// The texts of a field's values as the ASCII file writes them.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The manager, scene, options and folder come from the base. This class adds helpers that build
// textures, cameras and lights, write the scene to a new file and pick the clips out of the tree
// read back. The order of the helper calls matters to the tests, because nodes, clips and gobos
// are checked by position.
class YMoxWriterMox5MediaTest : public moxtest::WriterSceneTest {
public:
    YMoxWriterMox5MediaTest()
    {
        RoundTripAtEnd();
        // The round trip at the end adds the version-5800 encodings.
        roundTrip.encodings.clear();
    }

    // A texture of the file, joined to the scene through a node.
    YMoxTexture* Texture(const char* name, const std::string& file)
    {
        // The node is made on the first call and reused, so however many textures a test asks for
        // they add one node. It takes its place among the models at that moment, which shifts the
        // index of whatever is added later.
        if (!holder)
            holder = AddNode("Holder");
        YMoxTexture* texture = manager->CreateTexture(name);
        EXPECT_TRUE(holder->GetNodeProperties()->ConnectSrc(texture->GetProperties()));
        // An empty name leaves the texture without any file, the case where no clip is expected.
        if (!file.empty()) {
            EXPECT_TRUE(texture->SetFileName(file.c_str()));
        }
        return texture;
    }

    YMoxCamera* Camera(const char* name, const std::string& background)
    {
        YMoxCamera* camera = manager->CreateCamera();
        AddNode(name, camera);
        if (!background.empty())
            camera->SetBackgroundTextureName(background.c_str());
        return camera;
    }

    // The gobo path may be null, which still has to be accepted and leaves the light without a
    // gobo. The three flags come out in this same order in the gobo's DrawComponent, so true,
    // false, false is written as 1,0,0.
    YMoxLight* Light(const char* name, const char* gobo, bool ground, bool volumetric, bool front)
    {
        YMoxLight* light = manager->CreateLight();
        AddNode(name, light);
        EXPECT_TRUE(light->SetFileName(gobo));
        light->SetDrawGroundProjection(ground);
        light->SetDrawVolumetricLight(volumetric);
        light->SetDrawFrontFacingVolumetricLight(front);
        return light;
    }

    // Writes the scene in the format into a new file; its path, or ""
    // when the write failed. The writer's message in *message.
    std::string Write(int format, YString* message = nullptr, int64_t embedLimit = -1)
    {
        // Each call uses a fresh writer and a fresh file, so a test can write the same scene
        // several times, in either format, without one write's settings reaching the next.
        YMoxWriterMox5 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        writer.SetEmbedSizeLimit(embedLimit);
        const std::string path = NextFile();
        if (!writer.Open(path.c_str()))
            return "";
        const bool written = writer.Write(scene, options.get());
        // An ID of -1 means no error. This is an EXPECT, so a failure is reported with the
        // writer's own text and the function still goes on to close the file.
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        if (message)
            writer.GetMessage(*message);
        // Close stands first in the condition so that it runs even when the write failed. With the
        // operands swapped, a failed write would skip it.
        return writer.Close() && written ? path : "";
    }

    // The binary file's first section and Summary.
    void WriteBinary(FieldNode* document, FieldNode* summary, YString* message = nullptr)
    {
        // The asserts leave this helper alone, not the test that called it. After a failure the
        // caller goes on with whatever the two nodes hold, so its own size checks must come before
        // it indexes into them.
        const std::string path = Write(YMoxWriterMox5::eFormatBinary, message);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(moxtest::ReadFieldFile(path, document, summary));
    }

    // The clips of the "Media" record of a document read back.
    static std::vector<const FieldNode*> Clips(const FieldNode& document)
    {
        // The list and its entries are both called "Video", hence the path to the list and then
        // All for the clips in it. A document without the record gives an empty vector, so a size
        // check fails in place of a null access. The pointers lead into the document, which must
        // outlive them.
        const FieldNode* list = document.At("Media/Video");
        return list ? list->All("Video") : std::vector<const FieldNode*>();
    }

    // Null until the first call of Texture; a test that uses no texture gets no such node.
    YMoxNode* holder = nullptr;
};

// --- clips ----------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5MediaTest, OneClipPerDistinctFileNamedFromItsBaseWithTheSuffixOnTheBase)
{
    // Textures have no record of their own in this layout: their media
    // names come back with the geometry that uses them.
    SkipRoundTrip("textures joined to a node alone have no record in this layout");
    // The order of creation decides the suffixes. The first file takes "wood" and Oak shares it;
    // wood1.png takes "wood1" by its own base name. /b/wood.jpg then finds both names in use and
    // becomes "wood2", and /c/wood.jpg becomes "wood3". Moving Other after Pine would change the
    // expected names.
    YMoxTexture* wood = Texture("Wood", "/a/wood.jpg");
    YMoxTexture* oak = Texture("Oak", "/a/./x/../wood.jpg"); // the same file, cleaned
    YMoxTexture* other = Texture("Other", "/d/wood1.png");   // takes "wood1" first
    YMoxTexture* pine = Texture("Pine", "/b/wood.jpg");
    YMoxTexture* birch = Texture("Birch", "/c/wood.jpg");
    YMoxTexture* bare = Texture("Bare", "");
    // A camera background shares the clip of its file; a file of its own
    // is named with its extension.
    YMoxCamera* camera = Camera("Cam", "/a/wood.jpg");
    YMoxCamera* stone = Camera("Stone", "/e/stone.png");
    YMoxCamera* plain = Camera("Plain", "");
    // The names the scene gave stay the scene's: the clip names are the
    // file's alone.
    wood->SetMediaName("Video::Grain");
    // Deliberately different from the clip name "stone.png" expected in the file, so a mix-up of
    // the two would show.
    stone->SetBackgroundMediaName("Video::Stone");
    // A mesh using every texture writes their records, each naming its clip.
    auto* mesh = static_cast<YMoxMesh*>(manager->CreateMesh());
    // Added after the holder and the three cameras, so it is the fifth model and is found at index
    // 4 below.
    AddNode("Board", mesh);
    ASSERT_TRUE(mesh->InitControlPoints(3));
    mesh->BeginPolygon(0, 0);
    for (int corner : {0, 1, 2})
        mesh->AddPolygon(corner, corner);
    mesh->EndPolygon();
    int index = 0;
    // The texture without a file is added as well, so that its record can be checked for an empty
    // clip name. The order here is the order in which the texture records are expected.
    for (YMoxTexture* texture : {wood, oak, other, pine, birch, bare}) {
        ASSERT_GE(mesh->AddTexture(texture, 0), 0);
        mesh->GetLayer(0)->GetTextures()->AddIndex(index++);
    }
    mesh->GetLayer(0)->GetTextures()->SetMappingMode(YMoxLayerElement::eAllSame);
    mesh->GetLayer(0)->GetTextures()->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    FieldNode document, summary;
    WriteBinary(&document, &summary);

    // These checks run after the write: the writer must not store the clip names it worked out in
    // the textures or cameras, whether they had a media name before or not.
    EXPECT_EQ(wood->GetMediaName(), "Video::Grain");
    for (const YMoxTexture* texture : {oak, other, pine, birch, bare})
        EXPECT_EQ(texture->GetMediaName(), "") << texture->GetName().Buffer();
    EXPECT_EQ(Text(camera->GetBackgroundMediaName()), "");
    EXPECT_EQ(Text(stone->GetBackgroundMediaName()), "Video::Stone");
    EXPECT_EQ(Text(plain->GetBackgroundMediaName()), "");
    // Each camera body names its clip; one without a background names none.
    const std::vector<const FieldNode*> models = document.All("Model");
    // The models follow the order of the nodes: Holder, Cam, Stone, Plain, Board. The indices
    // below depend on it.
    ASSERT_EQ(models.size(), 5u);
    EXPECT_EQ(models[1]->Get("Media").S(), "wood");
    EXPECT_EQ(models[2]->Get("Media").S(), "stone.png");
    // Find tells a missing field from an empty one: here the field itself must be absent.
    EXPECT_EQ(models[3]->Find("Media"), nullptr);
    // Each texture record names its file's clip, the same file's one clip.
    const std::vector<const FieldNode*> textureRecords = models[4]->All("Texture");
    // Six records for four clips: Wood and Oak both name "wood", and the texture without a file
    // names none.
    const Names textureClips = {"wood", "wood", "wood1", "wood2", "wood3", ""};
    ASSERT_EQ(textureRecords.size(), textureClips.size());
    for (size_t i = 0; i < textureRecords.size(); ++i)
        EXPECT_EQ(textureRecords[i]->Get("Media").S(), textureClips[i]) << textureRecords[i]->S();

    const std::vector<const FieldNode*> clips = Clips(document);
    // Clips first needed by textures precede those first needed by cameras. Cam's background adds
    // nothing because its file already has a clip, so seven users of a file end up with five
    // clips.
    const Names names = {"wood", "wood1", "wood2", "wood3", "stone.png"};
    const Names paths = {"/a/wood.jpg", "/d/wood1.png", "/b/wood.jpg", "/c/wood.jpg", "/e/stone.png"};
    ASSERT_EQ(clips.size(), names.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(clips[i]->S(), names[i]);
        EXPECT_EQ(clips[i]->Get("Type").S(), "Clip");
        // Paths are compared as text. The relative path below is joined to the output folder and
        // normalized lexically, so none of these files has to exist.
        EXPECT_EQ(clips[i]->Get("Filename").S(), paths[i]);
        // Relative to the file's folder, it names the same file.
        EXPECT_EQ((std::filesystem::path(dir.Path()) / clips[i]->Get("RelativeFilename").S()).lexically_normal(),
                  std::filesystem::path(paths[i]));
    }
    // The Summary counts the clips.
    EXPECT_EQ(summary.Get("Summary/ContentCount/Media").I(), 5);
}

// A write changes nothing in the scene written: the demo's scene written
// at version 5800 still equals, to the bit, one built alike and written at
// version 6000, its texture and clip keeping their names while the file's texture
// record names the clip by its file.
TEST(YMoxWriterMox5Media, AWriteLeavesTheScenesNamesAsTheyWere)
{
    moxtest::TempDir dir;
    YMoxObjectManager manager, pristineManager;
    // Both demo scenes are built with the same folder, so a path derived from it cannot differ
    // between them and show up as a false difference.
    moxsamples::DemoScene demo(manager, dir.Path());
    demo.Build();
    moxsamples::DemoScene pristine(pristineManager, dir.Path());
    pristine.Build();
    YMoxScene& scene = *demo.GetScene();
    const std::string older = dir.File("demo-5800.mox");
    // The export returns its error text, so an empty string is success.
    ASSERT_EQ(moxtest::ExportScene(manager, scene, older, moxtest::Encoding::eBinary5800), "");
    // Both native writers give a take without information its record (the
    // take list they share): the other scene is written too, at version
    // 6000, so that only what the version-5800 writer does could differ.
    ASSERT_EQ(moxtest::ExportScene(pristineManager, *pristine.GetScene(), dir.File("pristine-6000.mox"),
                                   moxtest::Encoding::eBinary),
              "");

    moxsamples::SceneCompareSettings exact;
    exact.maxDifferences = 0;
    // With no tolerance, even a rounding change in a number counts as a difference.
    exact.tolerance = 0.0;
    EXPECT_EQ(moxsamples::JoinDifferences(moxsamples::CompareScenes(*pristine.GetScene(), scene, exact)), "");
    std::vector<YMoxObject*> textures;
    scene.FillTextureArray(textures);
    ASSERT_EQ(textures.size(), 1u);
    const auto* texture = static_cast<YMoxTexture*>(textures[0]);
    EXPECT_EQ(texture->GetMediaName(), "Video::SkinImage");
    ASSERT_NE(scene.GetSceneRegistry()->GetVideoCount(), 0);
    EXPECT_EQ(scene.GetSceneRegistry()->GetVideo(0)->GetName(), "Video::SkinImage");

    FieldNode document, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(older, &document, &summary));
    // Stays null if no model has the name, which the assert after the loop catches before the
    // pointer is used.
    const FieldNode* body = nullptr;
    for (const FieldNode* model : document.All("Model"))
        body = model->S() == "Model::Body" ? model : body;
    ASSERT_NE(body, nullptr);
    // The record uses "skin" while the scene keeps "Video::SkinImage": both names are checked, one
    // in the file and one in memory, so neither may leak into the other.
    EXPECT_EQ(body->Get("Texture/Media").S(), "skin");
    EXPECT_EQ(document.Get("Media/Video/Video").S(), "skin");
}

TEST_F(YMoxWriterMox5MediaTest, TheRecordsAreInOrderAndEmptyListsAreStillWritten)
{
    SkipRoundTrip("checks the text alone");
    // The picture is never created: with embedding not asked for, the record needs nothing but its
    // path. The subfolder makes the relative name "tex/back.png" differ from the clip's name
    // "back.png".
    Camera("Cam", dir.File("tex/back.png"));
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    ASSERT_FALSE(path.empty());
    const TextField root = moxtest::ReadTextFields(path);
    const TextField* media = root.Find("Media");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->values, "");
    EXPECT_EQ(media->ChildNames(), (Names{"Video"}));
    const TextField* clip = media->Find("Video")->Find("Video");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->values, Quoted("back.png"));
    EXPECT_EQ(clip->ChildNames(), (Names{"Type", "Filename", "RelativeFilename"}));
    EXPECT_EQ(clip->Find("RelativeFilename")->values, Quoted("tex/back.png"));
    // The camera's body names its clip.
    EXPECT_EQ(root.Find("Model")->Find("Media")->values, Quoted("back.png"));

    // No clip and no gobo: both records stand, empty, and the Summary
    // counts no media.
    static_cast<YMoxCamera*>(scene->GetRootNode()->GetChild(0)->GetCamera())->SetBackgroundTextureName("");
    // The same scene is written a second time, now that its one background has been cleared. A
    // list left out because it is empty would fail the null checks that follow.
    const TextField empty = moxtest::ReadTextFields(Write(YMoxWriterMox5::eFormatAscii));
    ASSERT_NE(empty.Find("Media"), nullptr);
    EXPECT_EQ(empty.Find("Media")->ChildNames(), (Names{"Video"}));
    EXPECT_TRUE(empty.Find("Media")->Find("Video")->children.empty());
    ASSERT_NE(empty.Find("GoboManager"), nullptr);
    EXPECT_TRUE(empty.Find("GoboManager")->children.empty());
    FieldNode document, summary;
    // The count is taken from a binary write, because the text reader used above returns no
    // separate Summary.
    WriteBinary(&document, &summary);
    EXPECT_EQ(summary.Get("Summary/ContentCount/Media").I(), 0);
}

TEST_F(YMoxWriterMox5MediaTest, OptionTwoOffWritesNoMediaAndCountsNone)
{
    SkipRoundTrip("the option leaves the clips out on purpose");
    Camera("Cam", "/a/back.png");
    // The camera does have a background, so a missing record can be due to the option alone.
    // Unlike a scene without clips, which still gets an empty record, the switched-off option
    // removes the record itself.
    options->SetBoolOption(YStreamOptionsMox::eTextures, false);
    FieldNode document, summary;
    WriteBinary(&document, &summary);
    EXPECT_EQ(document.Find("Media"), nullptr);
    EXPECT_EQ(summary.Get("Summary/ContentCount/Media").I(), 0);
}

TEST_F(YMoxWriterMox5MediaTest, CameraBackgroundsComeBackThroughTheirClips)
{
    const std::string file = dir.File("back.png");
    // Three bytes that are no real picture are enough, as the test looks at the path read back and
    // not at any pixels.
    std::ofstream(file, std::ios::binary) << "png";
    Camera("Cam", file);
    Camera("Second", file);
    Camera("Plain", "");
    for (int format : {YMoxWriterMox5::eFormatBinary, YMoxWriterMox5::eFormatAscii}) {
        SCOPED_TRACE(format);
        // A new manager for each format keeps the nodes of one pass out of the next. It is
        // declared before the reader and so outlives it, and it must stay alive while the cameras
        // it made are examined.
        YMoxObjectManager readManager;
        YMoxReaderMox reader(&readManager, nullptr);
        const std::string path = Write(format);
        ASSERT_TRUE(reader.Open(path.c_str()));
        YMoxScene* read = readManager.CreateScene();
        auto readOptions = YStreamOptionsMox::Create();
        ASSERT_TRUE(reader.Read(read, readOptions.get()));
        static_cast<void>(reader.Close());
        // The first two cameras share one clip in the file, yet each must get the full path back.
        // The third must not pick up its neighbours' clip.
        const Names expected = {file, file, ""};
        for (int i = 0; i < 3; ++i) {
            const auto* camera = static_cast<YMoxCamera*>(read->GetRootNode()->GetChild(i)->GetCamera());
            ASSERT_NE(camera, nullptr);
            // Null and an empty string both count as no background.
            const char* name = camera->GetBackgroundTextureName();
            EXPECT_EQ(name ? name : "", expected[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(YMoxWriterMox5MediaTest, ALiveVideoInputHasItsFixedRecord)
{
    SkipRoundTrip("no scene");
    const std::string path = NextFile();
    YMoxFieldFile file;
    // The record is written straight into a field file, with no writer object and no scene, so
    // nothing but the fixed record itself is checked.
    ASSERT_TRUE(file.ProjectCreate(path.c_str(), false));
    YMoxWriterMox5::WriteLiveVideoInput(file);
    ASSERT_TRUE(file.ProjectClose());
    const TextField root = moxtest::ReadTextFields(path);
    const TextField* live = root.Find("Video");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->values, Quoted("Video input 1"));
    EXPECT_EQ(live->ChildNames(), (Names{"Type", "Input", "Format", "Interleave", "Delay", "Online"}));
    EXPECT_EQ(live->Find("Type")->values, Quoted("Live"));
    for (const char* zero : {"Input", "Format", "Interleave", "Delay", "Online"})
        EXPECT_EQ(live->Find(zero)->values, "0") << zero;
}

// --- embedded media -------------------------------------------------------------------------

// The image service of a host that turns a TIFF into pixels of its own.
int ReadTiffOwningPixels(int mode, const YString& path, YImage& image)
{
    // A result of 1 tells the caller that nothing was read, either because the request was not for
    // reading pixels or because the TIFF could not be loaded; 0 is success.
    if (mode != YImageReaderRegistry::eImageRead || !ReadTiffImage(path, image, false))
        return 1;
    image.SetFlag(0);
    return 0;
}

// Adds a small real TIFF as the source, switches embedding on and redirects TMPDIR to a folder of
// its own. The tests can then compare embedded bytes with the source and see whether a write left
// temporary files behind.
class YMoxWriterMox5EmbedTest : public YMoxWriterMox5MediaTest {
public:
    // The base is set up first because its folder and options are used here.
    void SetUp() override
    {
        YMoxWriterMox5MediaTest::SetUp();
        // The writer's temporary files go to a folder the test watches.
        if (const char* old = std::getenv("TMPDIR"))
            savedTmp = old;
        // Recorded apart from the value, since a variable set to an empty string and one not set
        // at all must be restored differently. Both are saved before setenv replaces the value.
        hadTmp = std::getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", temp.Path().c_str(), 1);
        source = dir.File("wood.tif");
        YImage image;
        // Two by two pixels of three bytes make the 12 bytes filled below. The largest value is 20
        // * 11 = 220, which still fits in an unsigned char.
        ASSERT_TRUE(image.Init(2, 2, true, YImage::ePixelRGB, 3));
        for (int i = 0; i < 12; ++i)
            image.GetPixels()[i] = static_cast<unsigned char>(20 * i);
        ASSERT_TRUE(WriteTiffImage(YString(source.c_str()), false, image));
        // Kept in memory so that a test can delete the file and still compare against it.
        sourceBytes = ReadBytes(source);
        options->SetBoolOption(YStreamOptionsMox::eEmbedMedia, true);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so it is put back before the base is torn
        // down; otherwise later tests would be pointed at a folder that is gone.
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        YMoxWriterMox5MediaTest::TearDown();
    }

    // True while nothing is left in the redirected temporary folder. The source and the scene
    // files lie elsewhere, so they do not disturb the answer.
    bool TempEmpty() const { return std::filesystem::is_empty(temp.Path()); }

    // Separate from the base's folder, which holds the source picture and so could not be expected
    // to be empty.
    moxtest::TempDir temp;
    std::string savedTmp;
    bool hadTmp = false;
    std::string source;
    std::string sourceBytes;
};

TEST_F(YMoxWriterMox5EmbedTest, BinaryFilesEmbedTheBytesAsciiFilesNever)
{
    SkipRoundTrip("the front ends' switches leave embedding off");
    Camera("Cam", source);
    FieldNode document, summary;
    WriteBinary(&document, &summary);
    const std::vector<const FieldNode*> clips = Clips(document);
    ASSERT_EQ(clips.size(), 1u);
    const FieldNode& clip = *clips[0];
    // The six fields checked from here on, together with Type, make up the seven counted at the
    // end of the test.
    EXPECT_EQ(clip.Get("Version").I(), 101);
    // The value is 1 here, where the source's bytes are embedded unchanged; the test with a
    // converted picture expects 0.
    EXPECT_EQ(clip.Get("OriginalFormat").I(), 1);
    EXPECT_EQ(clip.Get("OriginalFilename").S(), source);
    EXPECT_EQ(clip.Get("Filename").S(), source);
    EXPECT_EQ(clip.Get("RelativeFilename").S(), "wood.tif");
    EXPECT_EQ(clip.Get("Content").S(), sourceBytes);

    // The embedding option is still on for this second write, so the three plain fields of the
    // clip are due to the format and not to the options.
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    const TextField root = moxtest::ReadTextFields(path);
    const TextField* text = root.Find("Media")->Find("Video")->Find("Video");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ChildNames(), (Names{"Type", "Filename", "RelativeFilename"}));
    // The order of a binary clip, from the order of its values' fields.
    EXPECT_EQ(clip.ChildNames().size(), 7u);
}

TEST_F(YMoxWriterMox5EmbedTest, AnEmbeddedPictureIsExtractedIntoTheMediaFolderOnReading)
{
    SkipRoundTrip("checked through the reader here");
    Camera("Cam", source);
    const std::string path = Write(YMoxWriterMox5::eFormatBinary);
    ASSERT_FALSE(path.empty());
    // The picture's own file is gone: only the file can give it back.
    std::filesystem::remove(source);
    YMoxObjectManager readManager;
    YMoxReaderMox reader(&readManager, nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YMoxScene* read = readManager.CreateScene();
    auto readOptions = YStreamOptionsMox::Create();
    ASSERT_TRUE(reader.Read(read, readOptions.get()));
    static_cast<void>(reader.Close());
    const auto* camera = static_cast<YMoxCamera*>(read->GetRootNode()->GetChild(0)->GetCamera());
    // This path must point to the copy taken out of the scene file. Comparing its bytes with those
    // saved in SetUp shows that the picture survived the trip whole.
    const std::filesystem::path extracted = camera->GetBackgroundTextureName();
    EXPECT_EQ(extracted.parent_path(), std::filesystem::path(dir.File("scene1.mxm")));
    EXPECT_EQ(ReadBytes(extracted.string()), sourceBytes);
}

TEST_F(YMoxWriterMox5EmbedTest, APictureConvertedForEmbeddingLeavesNoTemporaryFile)
{
    SkipRoundTrip("the front ends' switches leave embedding off");
    YImageReaderRegistry* registry = manager->CreateImageFormatRegistry();
    ASSERT_NE(registry, nullptr);
    // Registered for the extension of the source picture, and before the write, so that the writer
    // goes through this function when it embeds the file.
    ASSERT_TRUE(registry->Register(YString("tif"), &ReadTiffOwningPixels));
    Camera("Cam", source);
    FieldNode document, summary;
    WriteBinary(&document, &summary);
    const FieldNode& clip = *Clips(document).at(0);
    EXPECT_EQ(clip.Get("OriginalFormat").I(), 0);
    EXPECT_FALSE(clip.Get("Content").S().empty());
    EXPECT_NE(clip.Get("Content").S(), sourceBytes) << "the writer's own TIFF";
    EXPECT_TRUE(TempEmpty());
    // Conversion must work on a copy: the picture on disk keeps its bytes.
    EXPECT_EQ(ReadBytes(source), sourceBytes);
    // Destroyed after the write that uses it and while the manager that created it is still alive.
    ASSERT_TRUE(manager->DestroyImageFormatRegistry(registry));
}

TEST_F(YMoxWriterMox5EmbedTest, AFileNotEmbeddedIsNamedInTheMessage)
{
    SkipRoundTrip("the front ends' switches leave embedding off");
    // Three cameras cover three outcomes in one write: a file that does not exist, one that fits
    // and one that is too large.
    const std::string missing = dir.File("missing.tif");
    const std::string small = dir.File("dot.tif");
    std::ofstream(small, std::ios::binary) << "tiny";
    Camera("Gone", missing);
    Camera("Dot", small);
    Camera("Big", source);
    YString message;
    // The limit is one byte less than the size of the source, so that file is just too large,
    // while the four bytes of "tiny" fit.
    const std::string path =
        Write(YMoxWriterMox5::eFormatBinary, &message, static_cast<int64_t>(sourceBytes.size()) - 1);
    ASSERT_FALSE(path.empty());
    FieldNode document, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(path, &document, &summary));
    const std::vector<const FieldNode*> clips = Clips(document);
    // A file that cannot be embedded does not fail the write or lose its clip; it merely has no
    // Content. The small file is no valid TIFF, yet its bytes go in as they are.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_TRUE(clips[0]->Get("Content").values.empty());
    EXPECT_EQ(clips[1]->Get("Content").S(), "tiny");
    EXPECT_TRUE(clips[2]->Get("Content").values.empty());
    const std::string text = message.Buffer();
    EXPECT_NE(text.find("Media file could not be read, not embedded: " + missing), std::string::npos) << text;
    EXPECT_NE(text.find("Media file too large to embed, not embedded: " + source), std::string::npos) << text;
    // The file that was embedded must not be mentioned, so the message lists just the ones left
    // out.
    EXPECT_EQ(text.find(small), std::string::npos) << text;
    EXPECT_TRUE(TempEmpty());
}

// --- gobos ----------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5MediaTest, LightsOfOneGoboShareItAndAreListedLastFirst)
{
    // Same file and same flags on all three lights, which is what lets them share a single gobo.
    Light("L0", "/g/star.tif", true, false, true);
    Light("L1", "/g/star.tif", true, false, true);
    Light("L2", "/g/star.tif", true, false, true);
    FieldNode document, summary;
    WriteBinary(&document, &summary);
    // This name hides the fixture's object manager for the rest of the test; here it is the record
    // read back.
    const FieldNode& manager = document.Get("GoboManager");
    ASSERT_EQ(manager.Count("Gobo"), 1);
    const FieldNode& gobo = manager.Get("Gobo");
    EXPECT_EQ(gobo.Get("Version").I(), 250);
    EXPECT_EQ(gobo.Get("GoboName").S(), "gobo-0");
    EXPECT_EQ(gobo.Get("GoboPath").S(), "/g/star.tif");
    // Ground projection, volumetric light, front facing, in that order: true, false, true becomes
    // 1, 0, 1.
    EXPECT_EQ(gobo.Get("DrawComponent").Ints(), (std::vector<int64_t>{1, 0, 1}));
    const std::vector<const FieldNode*> links = manager.All("LightGobo");
    ASSERT_EQ(links.size(), 3u);
    // Numbering starts at the last light, so "gobo-0" is created for L2 and the other two are
    // linked to it.
    const Names lights = {"Model::L2", "Model::L1", "Model::L0"};
    for (size_t i = 0; i < 3; ++i) {
        // A link is two values on the field itself, the light and then the gobo's name, with no
        // block beneath it.
        EXPECT_EQ(links[i]->values, (Names{lights[i], "gobo-0"}));
        EXPECT_FALSE(links[i]->hasBlock);
    }
}

TEST_F(YMoxWriterMox5MediaTest, GobosDifferingInFileOrFlagsAreWrittenInReverseOrderOfCreation)
{
    // L0 and L1 differ in one flag alone, L0 and L2 in the file alone, and L2 and L4 in neither.
    // Four lights with a gobo therefore need three gobos.
    Light("L0", "/g/star.tif", false, false, false);
    Light("L1", "/g/star.tif", true, false, false);
    Light("L2", "/g/moon.tif", false, false, false);
    Light("Plain", nullptr, true, true, true);
    Light("L4", "/g/moon.tif", false, false, false);
    // "Plain" has no gobo file, so no "Gobo" holds its draw flags.
    ExpectVersion5Losses(moxtest::LossLines({moxtest::kLightDrawFlagsWithoutGobo}));
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    ASSERT_FALSE(path.empty());
    const TextField root = moxtest::ReadTextFields(path);
    const TextField* manager = root.Find("GoboManager");
    ASSERT_NE(manager, nullptr);
    // Visited L4 (gobo-0), L2 (gobo-1, the same as gobo-0), L1 (gobo-2),
    // L0 (gobo-3); written from the last listed to the first.
    EXPECT_EQ(manager->ChildNames(), (Names{"Gobo", "Gobo", "Gobo", "LightGobo", "LightGobo", "LightGobo", "LightGobo"}));
    const std::vector<const TextField*> gobos = manager->All("Gobo");
    EXPECT_EQ(gobos[0]->ChildNames(), (Names{"Version", "GoboName", "GoboPath", "DrawComponent"}));
    // There is no "gobo-1": a number is used up by each light that has a gobo file, even when the
    // light ends up sharing an earlier gobo. L2 spends 1 that way, so L1 gets 2. "Plain" spends
    // none, or L2 would have had 2.
    const Names names = {"gobo-3", "gobo-2", "gobo-0"};
    const Names flags = {"0,0,0", "1,0,0", "0,0,0"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gobos[i]->Find("GoboName")->values, Quoted(names[i]));
        EXPECT_EQ(gobos[i]->Find("DrawComponent")->values, flags[i]);
    }
    const std::vector<const TextField*> links = manager->All("LightGobo");
    // Links run from the last light to the first, the opposite way to the gobos above. L2 is
    // linked to the name of the gobo it shares, not to the number it used up, and "Plain" has no
    // link.
    const Names expected = {"\"Model::L4\", \"gobo-0\"", "\"Model::L2\", \"gobo-0\"", "\"Model::L1\", \"gobo-2\"",
                            "\"Model::L0\", \"gobo-3\""};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(links[i]->values, expected[i]);
}

TEST_F(YMoxWriterMox5MediaTest, OptionSixOffWritesNoGoboManager)
{
    SkipRoundTrip("the option leaves the gobos out on purpose");
    // The light has a gobo, so its absence from the file comes from the option. With the option
    // on, even a scene without gobos would get an empty record.
    Light("L0", "/g/star.tif", false, false, false);
    options->SetBoolOption(YStreamOptionsMox::eGobos, false);
    FieldNode document, summary;
    WriteBinary(&document, &summary);
    EXPECT_EQ(document.Find("GoboManager"), nullptr);
}

} // namespace
