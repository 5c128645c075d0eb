// The native reader's textures, materials and video clips: objects the
// version-6000 writer stores read back through the reader's steps in every
// encoding, the version-5 inline records, the pictures a clip embeds, the
// choice of a media file's path, and a table of hostile clips.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "animation/YFCurveNode.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "object/YMediaFileList.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "support/FileBytes.h"
#include "support/NativeReaderFixture.h"
#include "support/TempDir.h"

// Opens single steps of the reader to the tests, so that one object can be read without running
// the whole Read. The three Read functions share one shape, reader and object in and bool out, so
// their addresses can be handed to ReadObject and ReadInline as the step to run.
class YMoxReaderMoxTestAccess {
public:
    static bool ReadTexture(YMoxReaderMox& reader, YMoxTexture& texture) { return reader.ReadTexture(texture); }
    static bool ReadMaterial(YMoxReaderMox& reader, YMoxMaterial& material) { return reader.ReadMaterial(material); }
    static bool ReadVideo(YMoxReaderMox& reader, YMoxVideo& video) { return reader.ReadVideo(video); }
    // Both names are passed on as given, null included; the table of media file names relies on
    // that to try a null pair.
    static YString Choose(YMoxReaderMox& reader, const char* file, const char* relative)
    {
        return reader.ChooseMediaFileName(file, relative);
    }
};

namespace {

namespace fs = std::filesystem;
using Access = YMoxReaderMoxTestAccess;

// A 2 x 2 RGB picture with distinct samples.
void FillPicture(YImage& image)
{
    // A failed ASSERT leaves only this function: the caller carries on with the image as it is,
    // and the test is marked as failed.
    ASSERT_TRUE(image.Init(2, 2, true, YImage::ePixelRGB, 3));
    // 2 x 2 pixels of 3 samples make 12 bytes, running 7, 27, 47 up to 227. The step of 20 keeps
    // them all different and below 256, so a swapped row, pixel or channel shows up in a
    // comparison.
    for (int i = 0; i < 12; ++i)
        image.GetPixels()[i] = static_cast<unsigned char>(7 + 20 * i);
}

// Gets the bytes of a TIFF of the test picture by way of a file in the given folder. That file is
// removed again, so only the bytes remain for the caller to store under a name of its own.
std::string TiffBytes(const moxtest::TempDir& dir)
{
    YImage image;
    FillPicture(image);
    const std::string path = dir.File("made.tif");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(WriteTiffImage(YString(path.c_str()), false, image));
    std::string bytes = moxtest::ReadAll(path);
    fs::remove(path);
    return bytes;
}

// True when the file decodes to the picture of FillPicture. It compares pixels and not file bytes,
// so a TIFF laid out differently by another writer still counts as the same.
bool SamePicture(const std::string& path)
{
    YImage read;
    YImage expected;
    FillPicture(expected);
    // The order of the tests matters: memcmp looks at 12 bytes, so it may run only once the read
    // has succeeded and the size is known to be 2 x 2.
    return ReadTiffImage(YString(path.c_str()), read, false) && read.GetWidth() == 2 && read.GetHeight() == 2 &&
           std::memcmp(read.GetPixels(), expected.GetPixels(), 12) == 0;
}

// An image service whose images own their pixels (as a host's reader of
// another format), marking them as converted (format byte 0).
int ReadAnyAsPicture(int mode, const YString&, YImage& image)
{
    // A nonzero answer turns the request down; this service only reads.
    if (mode != YImageReaderRegistry::eImageRead)
        return 1;
    // The path is ignored and the same picture is made for any file. That is why ForeignPicture
    // can put plain text into its "jpg".
    FillPicture(image);
    image.SetFlag(0);
    return 0;
}

// An image service that writes what it is offered, counting the offers.
int gServiceWrites = 0;
int WriteOffered(int mode, const YString& path, YImage& image)
{
    // Requests other than writing are turned down before the counter, so gServiceWrites counts
    // write requests alone.
    if (mode != YImageReaderRegistry::eImageWrite)
        return 1;
    // Counted before the attempt, so an offer whose write fails is still counted.
    ++gServiceWrites;
    // The writer's true for success becomes the service's 0, and false becomes 1.
    return WriteTiffImage(path, false, image) ? 0 : 1;
}

// Base of the tests here. Objects to store are built with manager in scene and written by
// WriteScene; what comes back lands in objects of readManager. The two sides are separate objects,
// so comparing them compares what travelled through the file.
class YMoxReaderMoxMediaTest : public moxtest::NativeReaderFixture {
public:
    void TearDown() override
    {
        // Extracted files stay for the test's folder to take away.
        GetMediaFileList().SetKeepFiles(true);
        // Clear has to run while the keep flag is set, or the list would not leave the extracted
        // files in place. The flag then goes back to false so the setting does not outlast the
        // test.
        GetMediaFileList().Clear();
        GetMediaFileList().SetKeepFiles(false);
    }

    // The one node under the root that uses a test's textures and materials. It is made at the
    // first call and returned again by later ones, so all of them hang on the same node.
    YMoxNode* Holder()
    {
        if (!holder) {
            holder = manager->CreateNode("Holder");
            EXPECT_TRUE(scene->GetRootNode()->AddChild(holder));
        }
        return holder;
    }

    // A texture in the scene, fed by a clip of that file when one is given.
    YMoxTexture* Texture(const char* name, const std::string& file = std::string(), YMoxVideo** clip = nullptr)
    {
        // Texture and clip get the same name, told apart by their prefixes: Texture("Wood", file)
        // gives "Texture::Wood" and "Video::Wood", the names the tests read back.
        YMoxTexture* texture = manager->CreateTexture(name);
        // Without a file no clip is made, and the caller's clip pointer keeps the value it had;
        // tests set it to null beforehand.
        if (!file.empty()) {
            YMoxVideo* video = manager->CreateVideo(name);
            EXPECT_TRUE(video->SetFileName(file.c_str()));
            EXPECT_TRUE(texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties()));
            if (clip)
                *clip = video;
        }
        // This connection brings the texture into the scene. The clip has no link of its own to
        // the node and is reached through the texture.
        EXPECT_TRUE(Holder()->GetNodeProperties()->ConnectSrc(texture->GetProperties()));
        return texture;
    }

    // Reads the stored texture of that full name, prefix included, into a new one called "Read".
    // As the target starts with another name, a matching name afterwards can only come from the
    // file.
    YMoxTexture* ReadTextureOf(YMoxReaderMox& reader, const std::string& name)
    {
        return ReadObject(reader, "Texture", name, readManager->CreateTexture("Read"), &Access::ReadTexture);
    }
    // Does the same for a clip. When answer is given it receives what the step returned, which for
    // a clip tells whether it ended up with a file name.
    YMoxVideo* ReadVideoOf(YMoxReaderMox& reader, const std::string& name, bool* answer = nullptr)
    {
        return ReadObject(reader, "Video", name, readManager->CreateVideo("Read"), &Access::ReadVideo, answer);
    }

    // Null until Holder is first called, so a test that needs no node writes a scene without one.
    YMoxNode* holder = nullptr;
};

// --- textures and materials ------------------------------------------------------------------

TEST_F(YMoxReaderMoxMediaTest, TexturesReadBackEveryValueTheWriterStored)
{
    // The values below differ within each group, such as cropping 1, 2, 3, 4, so two fields read
    // in the wrong order do not pass.
    YMoxTexture* placed = Texture("Placed", "/maps/grain.jpg");
    ASSERT_TRUE(placed->SetRelativeFileName("maps/grain.jpg"));
    placed->SetModelUVTranslation(YVector2(0.25, -2));
    placed->SetModelUVScaling(YVector2(3, 0.5));
    placed->SetStoredCropping(1, 2, 3, 4);
    placed->SetAlphaSource(2);
    placed->SetDefaultT(YVector4(1, 2, 3, 1));
    // Translation, rotation and scaling each get three different components, so neither a swapped
    // axis nor a swapped vector goes unnoticed.
    placed->SetDefaultR(YVector4(10, 20, 30, 1));
    placed->SetDefaultS(YVector4(2, 4, 8, 1));
    placed->SetDefaultAlpha(0.75);
    placed->SetSwapUV(true);
    placed->SetMaterialMode(1);
    placed->SetTextureUse(5);
    placed->SetWrapMode(1, 0);
    placed->SetBlendMode(2);
    placed->SetMappingType(eMoxMappingPlanar);
    placed->SetPlanarMappingNormal(2);
    placed->GetTextureProperties()->SetUseMipMap(true);
    placed->GetTextureProperties()->SetRotationPivot(YVector4(1, 2, 3, 1));
    // The second texture has no clip and keeps almost all its defaults, which checks that reading
    // does not replace a value that was never set.
    YMoxTexture* plain = Texture("Plain");
    plain->SetAlphaSource(1);
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        // The scene is written anew for each encoding, while the objects compared against stay the
        // same throughout.
        const std::string path = WriteScene(format);
        auto reader = OpenReader(path);
        for (YMoxTexture* written : {placed, plain}) {
            SCOPED_TRACE(written->GetName().Buffer());
            YMoxTexture* read = ReadTextureOf(*reader, written->GetName().Buffer());
            ASSERT_NE(read, nullptr);
            EXPECT_STREQ(read->GetName().Buffer(), written->GetName().Buffer());
            EXPECT_STREQ(read->GetFileName(), written->GetFileName());
            EXPECT_STREQ(read->GetRelativeFileName(), written->GetRelativeFileName());
            EXPECT_STREQ(read->GetMediaName().Buffer(), written->GetMediaName().Buffer());
            EXPECT_EQ(read->GetModelUVTranslation().x, written->GetModelUVTranslation().x);
            EXPECT_EQ(read->GetModelUVTranslation().y, written->GetModelUVTranslation().y);
            EXPECT_EQ(read->GetModelUVScaling().x, written->GetModelUVScaling().x);
            EXPECT_EQ(read->GetModelUVScaling().y, written->GetModelUVScaling().y);
            EXPECT_EQ(read->GetAlphaSource(), written->GetAlphaSource());
            EXPECT_EQ(read->GetCropping1(), written->GetCropping1());
            EXPECT_EQ(read->GetCropping2(), written->GetCropping2());
            EXPECT_EQ(read->GetCropping3(), written->GetCropping3());
            EXPECT_EQ(read->GetCropping4(), written->GetCropping4());
            // Only the first three components are compared; the fourth is left out.
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(read->GetDefaultT()[i], written->GetDefaultT()[i]) << i;
                EXPECT_EQ(read->GetDefaultR()[i], written->GetDefaultR()[i]) << i;
                EXPECT_EQ(read->GetDefaultS()[i], written->GetDefaultS()[i]) << i;
            }
            // Compared exactly, without a tolerance. That has to hold for the text encoding as
            // well; 0.75 and the other fractions set above are exact in binary.
            EXPECT_EQ(read->GetDefaultAlpha(), written->GetDefaultAlpha());
            EXPECT_EQ(read->GetSwapUV(), written->GetSwapUV());
            EXPECT_EQ(read->GetMaterialMode(), written->GetMaterialMode());
            EXPECT_EQ(read->GetTextureUse(), written->GetTextureUse());
            EXPECT_EQ(read->GetWrapModeU(), written->GetWrapModeU());
            EXPECT_EQ(read->GetWrapModeV(), written->GetWrapModeV());
            EXPECT_EQ(read->GetBlendMode(), written->GetBlendMode());
            const YMoxTextureProperties* r = read->GetTextureProperties();
            const YMoxTextureProperties* w = written->GetTextureProperties();
            EXPECT_EQ(r->GetMappingType(), w->GetMappingType());
            EXPECT_EQ(r->GetUseMipMap(), w->GetUseMipMap());
            EXPECT_EQ(r->GetRotationPivot().x, w->GetRotationPivot().x);
            EXPECT_EQ(r->GetRotationPivot().z, w->GetRotationPivot().z);
            // Comes after the single checks on purpose: it covers what they leave out, but when it
            // fails it does not say which value differs.
            EXPECT_TRUE(read->IsSameAs(*written));
        }
    }
}

TEST_F(YMoxReaderMoxMediaTest, ATexturesOwnPropertiesAreNotWrappedAsTheFilesAgain)
{
    // The texture's "Texture alpha" drives its "Alpha" channel; wrapped as
    // a property the file added, it grew a second channel of its own name.
    YMoxTexture* written = Texture("Plain");
    auto reader = OpenReader(WriteScene(moxtest::kNativeFormats[0]));
    YMoxTexture* read = ReadTextureOf(*reader, written->GetName().Buffer());
    ASSERT_NE(read, nullptr);
    // Compared with the written texture and not with a fixed number, so the test still holds if
    // the class gains or loses properties.
    EXPECT_EQ(read->GetUserPropertyCount(), written->GetUserPropertyCount());
    YFCurveNode* channels = read->GetDefaultTakeNode()->GetCurveNode();
    // The count catches an extra channel under whatever name, and the lookup after it names the
    // one that would appear.
    EXPECT_EQ(channels->GetChildCount(), written->GetDefaultTakeNode()->GetCurveNode()->GetChildCount());
    EXPECT_EQ(channels->Find("Texture alpha"), nullptr);
}

// Materials are put in the scene's registry directly, with no node using them, and are still
// written and read back.
TEST_F(YMoxReaderMoxMediaTest, MaterialsReadBackTheirModelLayerFlagAndValues)
{
    YMoxMaterial* red = manager->CreateMaterial("Red");
    // Set with a capital on purpose: the reader is expected to hand the name back in lower case.
    red->SetShadingModel("Lambert");
    red->SetMultiLayer(true);
    red->SetDefaultAmbient(0.1, 0.2, 0.3);
    red->SetDefaultDiffuse(0.9, 0.1, 0.05);
    red->SetDefaultSpecular(0.5, 0.5, 0.25);
    red->SetDefaultEmissive(0, 0.125, 1);
    red->SetDefaultOpacity(0.5);
    red->SetDefaultShininess(0.25);
    red->SetDefaultReflectivity(0.75);
    YMoxMaterial* plain = manager->CreateMaterial("Plain");
    for (YMoxMaterial* material : {red, plain})
        ASSERT_TRUE(scene->GetSceneRegistry()->AddMaterial(material));
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        auto reader = OpenReader(WriteScene(format));
        for (YMoxMaterial* written : {red, plain}) {
            // The target is made with the written material's own name, without its prefix, and not
            // with "Read" as for textures.
            YMoxMaterial* read = ReadObject(*reader, "Material", written->GetName().Buffer(),
                                            readManager->CreateMaterial(written->GetNameWithoutPrefix().Buffer()),
                                            &Access::ReadMaterial);
            ASSERT_NE(read, nullptr);
            // The written name is lowered before comparing, so "Lambert" has to come back as
            // "lambert" while a name already in lower case stays as it is.
            EXPECT_STREQ(read->GetShadingModel(), YString(written->GetShadingModel()).Lower().Buffer());
            EXPECT_EQ(read->GetMultiLayer(), written->GetMultiLayer());
            EXPECT_EQ(read->GetOpacity(), written->GetOpacity());
            EXPECT_EQ(read->GetShininess(), written->GetShininess());
            EXPECT_EQ(read->GetReflectivity(), written->GetReflectivity());
            // One component of each colour is checked by itself, a different one each time;
            // IsSameAs below looks at the materials as a whole.
            EXPECT_EQ(read->GetDefaultDiffuse().red, written->GetDefaultDiffuse().red);
            EXPECT_EQ(read->GetDefaultEmissive().green, written->GetDefaultEmissive().green);
            EXPECT_EQ(read->GetDefaultSpecular().blue, written->GetDefaultSpecular().blue);
            EXPECT_TRUE(read->IsSameAs(*written)) << written->GetName().Buffer();
        }
    }
}

// Version-5 inline records, as the version-5800 layout holds them inside a
// model: written field by field into a file of that version.
class YMoxReaderMoxInlineTest : public YMoxReaderMoxMediaTest {
public:
    // A file of section version 5800 whose section 0 holds what fill writes.
    template <class Fill>
    std::string WriteInline(bool binary, Fill fill)
    {
        // The file is created, filled and closed here, and fill runs in between, so it may only
        // write fields. It is called before the function returns, which lets callers capture local
        // variables by reference.
        const std::string path = NextFile();
        YMoxFieldFile file;
        YMoxFileHeaderInfo info;
        // The version has to be in the header information when the file is created, since the
        // layout of the sections goes by it.
        info.mFileVersion = 5800;
        EXPECT_TRUE(file.ProjectCreate(path.c_str(), binary, false, &info));
        fill(file);
        EXPECT_TRUE(file.ProjectClose());
        return path;
    }

    // Runs one step on a record that stands inline in section 0. There are no "Objects" to look
    // through, so the field is opened by its name and the step takes over from there.
    template <class T, class Step>
    void ReadInline(const std::string& path, const char* field, T& object, Step step)
    {
        auto reader = OpenReader(path);
        YMoxObjectStore& file = *reader->GetFile();
        // Tells the store to use the older layout before any section or field is opened. The steps
        // are the same functions the version-6000 tests call, so this is what sets the two kinds
        // of reading apart.
        file.SetVersion5Layout(true);
        ASSERT_TRUE(file.SelectSection(0));
        // The step expects to stand inside the opened field, ahead of the name and the block. An
        // ASSERT here returns from this helper only, and the caller goes on to its own checks.
        ASSERT_TRUE(file.FieldReadBegin(field));
        EXPECT_TRUE(step(*reader, object));
        file.FieldReadEnd();
    }
};

// Writes one field holding all the values in turn: {2, 3} under "Scaling" is a single field with
// two numbers, not two fields.
void Doubles(YMoxFieldFile& file, const char* name, std::initializer_list<double> values)
{
    file.FieldWriteBegin(name);
    for (double v : values)
        file.FieldWriteDouble(v);
    file.FieldWriteEnd();
}

// Each row is written in both encodings, six files in all. Only the alpha and the mapping name
// change from row to row; the remaining fields are the same and are checked every time.
TEST_F(YMoxReaderMoxInlineTest, Version5TexturesReadTheirPlacementAndCodes)
{
    struct Case {
        const char* what;
        double alpha;
        const char* mapping;
        double expectedAlpha;
        int expectedMapping;
    };
    // Alpha is held to the range 0 to 1: 2.0 becomes 1.0, -1.0 becomes 0.0 and 0.5 stays. Mapping
    // names are matched by case: "Planar" gives 1, but "planar" is not recognised and gives 0.
    const Case cases[] = {
        {"alpha above 1", 2.0, "Planar", 1.0, 1},
        {"alpha below 0", -1.0, "Environment", 0.0, 7},
        {"mapping in lower case", 0.5, "planar", 0.5, 0},
    };
    for (bool binary : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string path = WriteInline(binary, [&c](YMoxFieldFile& file) {
                file.FieldWriteBegin("Texture");
                // The name is the field's own value and comes before the block. It has to replace
                // the "Read" the target was created with.
                file.FieldWriteString("Texture::Bark");
                file.FieldWriteBlockBegin();
                file.WriteField("Media", "Video::Knots");
                // The older records hold two numbers here where the texture has three. The third
                // must come out as 0 for the translation and as 1 for the scaling, so that the
                // scaling leaves that axis alone.
                Doubles(file, "Translation", {0.5, -1});
                Doubles(file, "Scaling", {2, 3});
                Doubles(file, "ModelUVTranslation", {0.125, 4});
                Doubles(file, "ModelUVScaling", {2.0, 0.5});
                Doubles(file, "Rotation", {10, 20, 30});
                file.WriteField("TextureAlpha", c.alpha);
                // Stored as a word and read as a number: "Alpha_Black" has to become 2, just as
                // "Y" below becomes 1 and "LightMap" becomes 2.
                file.WriteField("Texture_Alpha_Source", "Alpha_Black");
                const int32_t cropping[] = {1, 2, 3, 4};
                file.WriteFieldArray("Cropping", cropping, 4);
                file.WriteField("Texture_Mapping_Type", c.mapping);
                file.WriteField("Texture_Planar_Mapping_Normal", "Y");
                file.WriteField("SwapUV", 1);
                file.WriteField("MaterialMode", 1);
                file.WriteField("TextureUse", "LightMap");
                file.WriteField("WrapU", 1);
                file.WriteField("WrapV", 0);
                file.WriteField("BlendMode", 3);
                file.FieldWriteBlockEnd();
                file.FieldWriteEnd();
            });
            // A new target for each file, so nothing read from an earlier row can satisfy the
            // checks of a later one.
            YMoxTexture* texture = readManager->CreateTexture("Read");
            ReadInline(path, "Texture", *texture, &Access::ReadTexture);
            EXPECT_STREQ(texture->GetName().Buffer(), "Texture::Bark");
            EXPECT_STREQ(texture->GetMediaName().Buffer(), "Video::Knots");
            // Exact comparison works because 0.5, 0.125 and the other numbers written are exact in
            // binary, in either encoding.
            EXPECT_EQ(texture->GetDefaultT().x, 0.5);
            EXPECT_EQ(texture->GetDefaultT().y, -1);
            EXPECT_EQ(texture->GetDefaultT().z, 0);
            EXPECT_EQ(texture->GetDefaultS().y, 3);
            EXPECT_EQ(texture->GetDefaultS().z, 1);
            EXPECT_EQ(texture->GetDefaultR().z, 30);
            EXPECT_EQ(texture->GetModelUVTranslation().x, 0.125);
            EXPECT_EQ(texture->GetModelUVScaling().x, 2.0);
            EXPECT_EQ(texture->GetModelUVScaling().y, 0.5);
            EXPECT_EQ(texture->GetDefaultAlpha(), c.expectedAlpha);
            EXPECT_EQ(texture->GetAlphaSource(), 2);
            EXPECT_EQ(texture->GetCropping1(), 1);
            EXPECT_EQ(texture->GetCropping2(), 2);
            EXPECT_EQ(texture->GetCropping3(), 3);
            EXPECT_EQ(texture->GetCropping4(), 4);
            EXPECT_EQ(texture->GetMappingType(), c.expectedMapping);
            EXPECT_EQ(texture->GetPlanarMappingNormal(), 1);
            EXPECT_TRUE(texture->GetSwapUV());
            EXPECT_EQ(texture->GetMaterialMode(), 1);
            EXPECT_EQ(texture->GetTextureUse(), 2);
            EXPECT_EQ(texture->GetWrapModeU(), 1);
            // U and V are given different values, 1 and 0, so reading one in place of the other
            // fails.
            EXPECT_EQ(texture->GetWrapModeV(), 0);
            EXPECT_EQ(texture->GetBlendMode(), 3);
        }
    }
}

// Covers two habits of the older records: shininess is stored as a percentage, and a missing
// colour takes over the one read before it, in the order ambient, diffuse, specular, emissive.
TEST_F(YMoxReaderMoxInlineTest, Version5MaterialsScaleShininessAndShareOneColour)
{
    const std::string path = WriteInline(true, [](YMoxFieldFile& file) {
        file.FieldWriteBegin("Material");
        file.FieldWriteString("Material::Skin");
        file.FieldWriteBlockBegin();
        file.WriteField("ShadingModel", "Phong");
        Doubles(file, "Ambient", {0.1, 0.2, 0.3});
        // No "Diffuse": it takes the colour as "Ambient" left it.
        Doubles(file, "Specular", {0.5, 0.6, 0.7});
        // Of these three numbers only shininess is scaled, 50 becoming 0.5; reflectivity 0.25 and
        // alpha 0.75 come back as written, alpha as the opacity.
        file.WriteField("Shininess", 50.0);
        file.WriteField("Reflectivity", 0.25);
        file.WriteField("Alpha", 0.75);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    });
    YMoxMaterial* material = readManager->CreateMaterial("Read");
    ReadInline(path, "Material", *material, &Access::ReadMaterial);
    EXPECT_STREQ(material->GetName().Buffer(), "Material::Skin");
    EXPECT_STREQ(material->GetShadingModel(), "phong");
    // Green is 0.2 in "Ambient" and 0.6 in "Specular", so this also shows from which of the two
    // the missing diffuse colour was taken. Both sides are narrowed to float, so the check asks
    // for no more than float precision.
    EXPECT_FLOAT_EQ(static_cast<float>(material->GetDefaultDiffuse().green), 0.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(material->GetDefaultSpecular().blue), 0.7f);
    // The emissive colour is the specular one, the last read.
    EXPECT_FLOAT_EQ(static_cast<float>(material->GetDefaultEmissive().red), 0.5f);
    // 50 / 100 = 0.5, with a small tolerance for rounding.
    EXPECT_NEAR(material->GetShininess(), 0.5, 1e-6);
    EXPECT_NEAR(material->GetReflectivity(), 0.25, 1e-6);
    EXPECT_NEAR(material->GetOpacity(), 0.75, 1e-6);

    // A record with an empty block, written as text this time, to see what is set when no field is
    // there.
    const std::string bare = WriteInline(false, [](YMoxFieldFile& file) {
        file.FieldWriteBegin("Material");
        file.FieldWriteString("Material::Bare");
        file.FieldWriteBlockBegin();
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    });
    YMoxMaterial* plain = readManager->CreateMaterial("Plain");
    // Set to something else first: "phong" afterwards shows that a missing field sets the model
    // and does not merely leave the old one.
    plain->SetShadingModel("lambert");
    ReadInline(bare, "Material", *plain, &Access::ReadMaterial);
    EXPECT_STREQ(plain->GetShadingModel(), "phong");
}

// --- video clips -------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxMediaTest, ExternalClipsReadTheirNamesAndSettings)
{
    YMoxVideo* clip = nullptr;
    Texture("Wood", "/maps/wood.avi", &clip);
    // Checked before the pointer is used below, as Texture fills it only when it was given a file.
    ASSERT_NE(clip, nullptr);
    clip->SetUseMipMap(true);
    clip->SetStartFrame(3);
    clip->SetStopFrame(40);
    clip->SetPlaySpeed(2.5);
    clip->SetOffset(YTime(12345));
    clip->SetLoop(true);
    clip->SetFreeRunning(true);
    clip->SetInterlaceMode(1);
    clip->SetAccessMode(2);
    // A clip with no file at all reads back without one, and says so.
    ASSERT_TRUE(scene->GetSceneRegistry()->AddVideo(manager->CreateVideo("Bare")));
    options->SetBoolOption(12, true);
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        auto reader = OpenReader(WriteScene(format));
        // Starts as the opposite of what is expected, as bareNamed does below, so an answer that
        // was never written fails the test.
        bool named = false;
        YMoxVideo* read = ReadVideoOf(*reader, "Video::Wood", &named);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(named);
        EXPECT_STREQ(read->GetFileName(), "/maps/wood.avi");
        EXPECT_STREQ(read->GetRelativeFileName(), clip->GetRelativeFileName());
        EXPECT_TRUE(read->GetUseMipMap());
        EXPECT_EQ(read->GetStartFrame(), 3);
        EXPECT_EQ(read->GetStopFrame(), 40);
        EXPECT_EQ(read->GetPlaySpeed(), 2.5);
        EXPECT_EQ(read->GetOffset().Get(), 12345);
        EXPECT_TRUE(read->GetLoop());
        EXPECT_TRUE(read->GetFreeRunning());
        EXPECT_EQ(read->GetInterlaceMode(), 1);
        EXPECT_EQ(read->GetAccessMode(), 2);
        bool bareNamed = true;
        // The object has to be returned even though the step answers false: a clip without a file
        // is a valid clip, and only the answer says that it has none.
        ASSERT_NE(ReadVideoOf(*reader, "Video::Bare", &bareNamed), nullptr);
        EXPECT_FALSE(bareNamed);
    }
}

// Embedded clips in binary files: the picture extracted into the media
// folder, converted back to a ".tif" name when the writer stored a TIFF of
// another format.
class YMoxReaderMoxEmbedTest : public YMoxReaderMoxMediaTest {
public:
    // The base has to set up first, since options is changed right after it. The counter is a
    // global and would otherwise carry the writes of an earlier test into this one.
    void SetUp() override
    {
        YMoxReaderMoxMediaTest::SetUp();
        options->SetBoolOption(12, true);
        gServiceWrites = 0;
    }

    // The scene's media folder.
    static std::string MediaFolder(const std::string& scenePath)
    {
        // The folder stands beside the scene and differs only in the extension: "shared.mox" has
        // "shared.mxm".
        return fs::path(scenePath).replace_extension(".mxm").string();
    }

    // A picture of another format: the writer's image service makes a TIFF
    // of it, which the file embeds.
    std::string ForeignPicture(const char* name)
    {
        const std::string path = dir.File(name);
        moxtest::WriteAll(path, "not a picture the library reads");
        // The registry is made once for a test; a further foreign picture uses it again, and the
        // service is not registered twice.
        if (!registry) {
            registry = manager->CreateImageFormatRegistry();
            EXPECT_TRUE(registry->Register(YString("jpg"), &ReadAnyAsPicture));
        }
        return path;
    }

    // Belongs to the writing manager, so the reading manager knows nothing of this service. Null
    // until ForeignPicture is called.
    YImageReaderRegistry* registry = nullptr;
};

// A picture that already is a TIFF goes through without conversion, so the extracted file must
// equal the source byte for byte and the clip must report its original format.
TEST_F(YMoxReaderMoxEmbedTest, ATiffClipIsExtractedAsItIs)
{
    const std::string source = dir.File("wood.tif");
    // TiffBytes makes and removes its own "made.tif" in this folder before the source is written,
    // so the two do not get in each other's way.
    moxtest::WriteAll(source, TiffBytes(dir));
    Texture("Wood", source);
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    auto reader = OpenReader(path);
    YMoxVideo* read = ReadVideoOf(*reader, "Video::Wood");
    ASSERT_NE(read, nullptr);
    const std::string extracted = MediaFolder(path) + "/wood.tif";
    EXPECT_STREQ(read->GetFileName(), extracted.c_str());
    EXPECT_TRUE(read->GetOriginalFormat());
    EXPECT_EQ(moxtest::ReadAll(extracted), moxtest::ReadAll(source));
}

// The stored bytes are a TIFF although the clip is named ".jpg". The reader has to give the file a
// ".tif" name whether the reading side has no image service, a fitting one or only unfitting ones.
TEST_F(YMoxReaderMoxEmbedTest, AConvertedPictureComesBackAsTiffWhateverTheServicesSay)
{
    struct Case {
        const char* what;
        const char* serviceExtension; // null: the reading manager has no image service
        int offers;                   // writes the service made
    };
    const Case cases[] = {
        {"no service", nullptr, 0},
        {"a service that writes TIFF", "tif", 1},
        // Services are there but none takes a TIFF name: written as without
        // any.
        {"services that decline", "png", 0},
    };
    // This call writes photo.jpg and registers the service that reads it, so it has to come before
    // the next line, which names the same file for a second clip and creates nothing.
    Texture("Photo", ForeignPicture("photo.jpg"));
    Texture("Again", dir.File("photo.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted afresh for each case, as the offers expected belong to one read.
        gServiceWrites = 0;
        YImageReaderRegistry* service = nullptr;
        if (c.serviceExtension) {
            // Registered with the reading manager only, so the writing of the scene cannot add to
            // the count.
            service = readManager->CreateImageFormatRegistry();
            ASSERT_TRUE(service->Register(YString(c.serviceExtension), &WriteOffered));
        }
        const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
        auto reader = OpenReader(path);
        YMoxVideo* read = ReadVideoOf(*reader, "Video::Photo");
        ASSERT_NE(read, nullptr);
        EXPECT_FALSE(read->GetOriginalFormat());
        // The clip still remembers the picture it was made from, although its file name now points
        // to the converted one.
        EXPECT_STREQ(read->GetOriginalFilename(), dir.File("photo.jpg").c_str());
        const std::string media = MediaFolder(path);
        EXPECT_STREQ(read->GetFileName(), (media + "/photo.tif").c_str());
        EXPECT_TRUE(SamePicture(media + "/photo.tif"));
        // The bytes extracted under the ".jpg" name must not be left behind once the ".tif"
        // exists.
        EXPECT_FALSE(fs::exists(media + "/photo.jpg"));
        // The old relative name would lead to the ".jpg", so it has to be empty after the
        // conversion.
        EXPECT_STREQ(read->GetRelativeFileName(), "");
        // Checked before the second clip is read, so it counts the conversion of the first one
        // alone.
        EXPECT_EQ(gServiceWrites, c.offers);
        // The second clip of the same picture is named as the first became.
        YMoxVideo* again = ReadVideoOf(*reader, "Video::Again");
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->GetFileName(), (media + "/photo.tif").c_str());
        // The user's own picture is untouched.
        EXPECT_EQ(moxtest::ReadAll(dir.File("photo.jpg")), "not a picture the library reads");
        // The reading manager serves all the cases, so the service has to go before the next one
        // starts, or that case would find it as well.
        if (service) {
            ASSERT_TRUE(readManager->DestroyImageFormatRegistry(service));
        }
    }
}

// When photo.tif is taken, the converted picture goes to the next free name, photo-1.tif, and the
// clip has to be given that name too.
TEST_F(YMoxReaderMoxEmbedTest, AFileStandingUnderTheTiffNameIsNeverWrittenOver)
{
    Texture("Photo", ForeignPicture("photo.jpg"));
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    const std::string media = MediaFolder(path);
    // The folder and the file in it are made after the scene is written but before the reader
    // runs, so the reader finds both already there.
    fs::create_directories(media);
    moxtest::WriteAll(media + "/photo.tif", "the user's own file");
    auto reader = OpenReader(path);
    YMoxVideo* read = ReadVideoOf(*reader, "Video::Photo");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(moxtest::ReadAll(media + "/photo.tif"), "the user's own file");
    EXPECT_STREQ(read->GetFileName(), (media + "/photo-1.tif").c_str());
    EXPECT_TRUE(SamePicture(media + "/photo-1.tif"));
}

// --- media file names ----------------------------------------------------------------------

TEST_F(YMoxReaderMoxMediaTest, MediaFileNamesPreferWhatExists)
{
    // An empty scene is enough: the reader only needs an open file, whose folder is the one
    // relative names are joined to.
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    moxtest::WriteAll(dir.File("here.tif"), "x");
    auto reader = OpenReader(path);
    struct Case {
        const char* file;
        const char* relative;
        std::string expected;
    };
    // Traced through the rows: a missing file gives way to a relative name that exists, but wins
    // over one that does not. A name without a folder is joined to the scene's folder, even if
    // nothing is there. Null counts as empty, and two empty names give an empty result.
    const Case cases[] = {
        {"/nowhere/gone.tif", "here.tif", dir.File("here.tif")},
        {"/nowhere/gone.tif", "missing.tif", "/nowhere/gone.tif"},
        {"", "missing.tif", dir.File("missing.tif")},
        {"", "", ""},
        {nullptr, nullptr, ""},
        {"here.tif", "missing.tif", dir.File("here.tif")},
        {"gone.tif", "", dir.File("gone.tif")},
    };
    for (const Case& c : cases) {
        // Null is replaced for the message, because a std::string must not be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.file ? c.file : "(null)") + " / " + (c.relative ? c.relative : "(null)"));
        EXPECT_STREQ(Access::Choose(*reader, c.file, c.relative).Buffer(), c.expected.c_str());
    }
}

// --- hostile clips ---------------------------------------------------------------------------

// A file holding one "Video" object whose fields a case writes, in
// "Objects" as the version-6000 writer lays it out.
std::string WriteClipFile(const std::string& path, const std::function<void(YMoxFieldFile&)>& fill)
{
    // Writes the record by hand and not through the version-6000 writer, so a case can store names
    // and contents that the writer would not produce.
    YMoxFieldFile file;
    // Always binary: the test that changes a content's length counts on four length bytes right in
    // front of the data.
    EXPECT_TRUE(file.ProjectCreate(path.c_str(), true));
    file.FieldWriteBegin("Objects");
    file.FieldWriteBlockBegin();
    file.FieldWriteObjectBegin("Video", "Video::Clip", "Clip");
    fill(file);
    file.FieldWriteObjectEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    EXPECT_TRUE(file.ProjectClose());
    return path;
}

// Stores the bytes as one raw value, the form in which a clip holds its embedded picture.
void WriteContent(YMoxFieldFile& file, const std::string& bytes)
{
    file.FieldWriteBegin("Content");
    file.FieldWriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.FieldWriteEnd();
}

// Each case stores one odd clip and then checks two things: which file name the clip ends up with,
// and that nothing was written or changed outside the media folder.
TEST_F(YMoxReaderMoxMediaTest, HostileClipsReadToTheirSoundOutcome)
{
    const std::string tiff = TiffBytes(dir);
    // A text found nowhere else in the file, so that searching for it leads to the content.
    const std::string marker = "MARKER-OF-CONTENT";
    struct Case {
        const char* what;
        const char* fileName;
        int originalFormat;
        std::string content;
        bool hugeLength;       // the content's length patched past the file
        std::string expected;  // the clip's file name, under the scene's folder ("" none)
        bool inMedia;          // expected names a file of the media folder
    };
    // For example "../../victim.jpg" is cut to "victim.jpg" and lands in the media folder, as
    // victim.tif when converted and as victim.jpg when kept. "../.." has no file name to extract
    // to, so the clip keeps the name it was given.
    const Case cases[] = {
        // Only the last component is used: nothing lands beside the scene.
        {"climbing name", "../../victim.jpg", 0, tiff, false, "victim.tif", true},
        {"climbing name kept as it is", "../../victim.jpg", 1, tiff, false, "victim.jpg", true},
        // Bytes that are no TIFF are kept as extracted.
        {"no TIFF inside", "photo.jpg", 0, "plain bytes", false, "photo.jpg", true},
        // A name that is only a folder extracts nothing.
        {"folder name", "../..", 0, tiff, false, "../..", false},
        {"huge embedded size", "huge.jpg", 0, marker, true, "huge.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moxtest::TempDir top;
        const std::string victim = top.File("victim.jpg");
        moxtest::WriteAll(victim, "the user's own file");
        // The scene lies two folders down, so "../../victim.jpg" taken from there would be exactly
        // the victim file in the top folder.
        fs::create_directories(top.File("a/b"));
        const std::string path = WriteClipFile(top.File("a/b/scene.mox"), [&c](YMoxFieldFile& file) {
            file.WriteField("Version", 101);
            file.WriteField("OriginalFormat", c.originalFormat);
            file.WriteField("OriginalFilename", "original.jpg");
            file.WriteField("Filename", c.fileName);
            file.WriteField("RelativeFilename", c.fileName);
            WriteContent(file, c.content);
        });
        if (c.hugeLength) {
            std::string bytes = moxtest::ReadAll(path);
            // The length stands in the four bytes before the content. Replacing it with
            // 0x7FFFFFF0, which is 2147483632, announces about 2 GB where 17 bytes follow.
            const size_t at = bytes.find(marker);
            ASSERT_NE(at, std::string::npos);
            const uint32_t huge = 0x7FFFFFF0u;
            std::memcpy(&bytes[at - 4], &huge, 4);
            moxtest::WriteAll(path, bytes);
        }
        // The reader is opened here by hand because a file refused at opening is an accepted
        // outcome in this test, not a failure.
        auto reader = std::make_unique<YMoxReaderMox>(readManager.get(), nullptr);
        if (!reader->Open(path.c_str()))
            continue; // refused whole: nothing read, nothing extracted
        YMoxVideo* read = ReadVideoOf(*reader, "Video::Clip");
        const std::string media = top.File("a/b/scene.mxm");
        // A clip that cannot be read is accepted as well; the checks of the files below run either
        // way.
        if (read) {
            const std::string expected = c.inMedia ? media + "/" + c.expected : c.expected;
            EXPECT_STREQ(read->GetFileName() ? read->GetFileName() : "", expected.c_str());
        }
        EXPECT_EQ(moxtest::ReadAll(victim), "the user's own file");
        // Where a conversion would have landed if the climbing name had been followed; the next
        // line covers a climb of one folder only.
        EXPECT_FALSE(fs::exists(top.File("victim.tif")));
        EXPECT_FALSE(fs::exists(top.File("a/victim.jpg")));
        if (!c.inMedia) {
            // The folder need not exist, but if it was created it must have been left empty.
            EXPECT_TRUE(!fs::exists(media) || fs::is_empty(media));
        }
    }
}

// A file counts as convertible only for the clip that extracted it. Otherwise the second clip
// would rename or replace the file the first one already points to.
TEST_F(YMoxReaderMoxMediaTest, APictureExtractedByAnEarlierClipIsNeverConvertedByALaterOne)
{
    // Both clips name one file: the first keeps its bytes as they are, the
    // second asks for a conversion of what it did not extract.
    const std::string tiff = TiffBytes(dir);
    const std::string path = dir.File("shared.mox");
    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectCreate(path.c_str(), true));
    file.FieldWriteBegin("Objects");
    file.FieldWriteBlockBegin();
    // The 1 comes first: the clip that keeps its format has to be the one that extracts the file.
    // The same value picks the object's name.
    for (int originalFormat : {1, 0}) {
        file.FieldWriteObjectBegin("Video", originalFormat ? "Video::First" : "Video::Second", "Clip");
        file.WriteField("Version", 101);
        file.WriteField("OriginalFormat", originalFormat);
        // Both clips store the same name, so both lead to a.jpg in the media folder.
        file.WriteField("Filename", "/pictures/a.jpg");
        WriteContent(file, tiff);
        file.FieldWriteObjectEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    ASSERT_TRUE(file.ProjectClose());
    auto reader = OpenReader(path);
    // The order of these two reads is the test itself: First extracts the file, and Second then
    // finds it there.
    YMoxVideo* first = ReadVideoOf(*reader, "Video::First");
    YMoxVideo* second = ReadVideoOf(*reader, "Video::Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string extracted = dir.File("shared.mxm/a.jpg");
    EXPECT_STREQ(first->GetFileName(), extracted.c_str());
    EXPECT_STREQ(second->GetFileName(), extracted.c_str());
    // Also shows that the second clip, which holds the same content, did not disturb the file.
    EXPECT_EQ(moxtest::ReadAll(extracted), tiff);
    EXPECT_FALSE(fs::exists(dir.File("shared.mxm/a.tif")));
}

// --- through the whole read ------------------------------------------------------------------

// The object of the manager's list whose name is that, or null.
template <class T>
T* Named(int count, const std::function<T*(int)>& at, const std::string& name)
{
    // Empty places in the list are skipped, and the first object of that name wins when several
    // share it.
    for (int i = 0; i < count; ++i) {
        T* object = at(i);
        if (object && name == object->GetName().Buffer())
            return object;
    }
    return nullptr;
}

// These tests go through Open, Read and Close as a program would, where the ones above call a
// single step. They check what the manager and the scene hold afterwards.
class YMoxReaderMoxWholeReadTest : public YMoxReaderMoxMediaTest {
public:
    // Reads the file through the reader's whole read into a new scene of
    // the reading manager.
    void ReadWhole(const std::string& path)
    {
        // The reader lives only as long as this call; what it read stays with the reading manager,
        // where the tests look it up.
        YMoxReaderMox reader(readManager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxScene* read = readManager->CreateScene();
        ASSERT_NE(read, nullptr);
        auto readOptions = YStreamOptionsMox::Create();
        // EXPECT, so that the message is still fetched and the reader still closed after a failed
        // read; a test can then show what the reader reported.
        EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        YString message;
        // Fetched before Close, while the reader still has the finished read behind it.
        reader.GetMessage(message);
        lastMessage = message.Buffer();
        EXPECT_TRUE(reader.Close());
        lastRead = read;
    }
    // Searches the manager's list and not the scene's, so it finds an object even if the scene
    // does not list it. Tests that care about the scene ask its registry.
    YMoxTexture* ReadTexture(const std::string& name)
    {
        // The type is spelled out because it cannot be deduced from a lambda passed as a
        // std::function.
        return Named<YMoxTexture>(readManager->GetTextureCount(), [this](int i) { return readManager->GetTexture(i); },
                                  name);
    }
    YMoxVideo* ReadVideo(const std::string& name)
    {
        return Named<YMoxVideo>(readManager->GetVideoCount(), [this](int i) { return readManager->GetVideo(i); },
                                name);
    }
    YMoxMaterial* ReadMaterial(const std::string& name)
    {
        return Named<YMoxMaterial>(readManager->GetMaterialCount(),
                                   [this](int i) { return readManager->GetMaterial(i); }, name);
    }

    // Set as the last step of ReadWhole, so a call that stops at one of its ASSERTs leaves the
    // previous value here.
    YMoxScene* lastRead = nullptr; // the reading manager's scene of the last ReadWhole
    std::string lastMessage;       // the reader's message of the last ReadWhole
};

// The names of the channels under the root of the object's default take.
std::vector<std::string> DefaultChannels(YMoxTakeNodeContainer& object)
{
    // Takes the direct children only, in their order, so comparing two results compares the
    // number, the names and the order of the channels at once.
    std::vector<std::string> names;
    YFCurveNode* root = object.GetDefaultTakeNode()->GetCurveNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        names.push_back(root->GetChild(i)->GetName());
    return names;
}

TEST_F(YMoxReaderMoxWholeReadTest, TexturesMaterialsAndClipsComeBackThroughTheRead)
{
    YMoxVideo* clip = nullptr;
    YMoxTexture* wood = Texture("Wood", "/maps/wood.tif", &clip);
    wood->SetStoredCropping(1, 2, 3, 4);
    wood->SetDefaultT(YVector4(1, 2, 3, 1));
    clip->SetStopFrame(40);
    YMoxMaterial* red = manager->CreateMaterial("Red");
    red->SetShadingModel("lambert");
    red->SetDefaultDiffuse(0.9, 0.1, 0.05);
    // The material is used by the same node as the texture, so all three kinds of object get into
    // the file through one node.
    ASSERT_TRUE(Holder()->GetNodeProperties()->ConnectSrc(red->GetProperties()));
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        // A new manager for each encoding: the lookups go by name over the whole manager and would
        // otherwise find the objects of an earlier round.
        readManager = std::make_unique<YMoxObjectManager>();
        ReadWhole(WriteScene(format));
        YMoxTexture* texture = ReadTexture("Texture::Wood");
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->IsSameAs(*wood));
        YMoxVideo* video = ReadVideo("Video::Wood");
        ASSERT_NE(video, nullptr);
        EXPECT_STREQ(video->GetFileName(), "/maps/wood.tif");
        EXPECT_EQ(video->GetStopFrame(), 40);
        YMoxMaterial* material = ReadMaterial("Material::Red");
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(material->IsSameAs(*red));
    }
}

// A clip must reach the file whichever way its texture came into the scene. The cases differ only
// in the order and the path of the connections.
TEST_F(YMoxReaderMoxWholeReadTest, AClipOfATextureThatJoinedTheSceneLaterIsInTheFile)
{
    struct Case {
        const char* what;
        std::function<void(YMoxTexture&, YMoxVideo&)> build;
    };
    const Case cases[] = {
        // The clip connected while the texture was in no scene.
        {"clip first", [this](YMoxTexture& texture, YMoxVideo& video) {
             EXPECT_TRUE(texture.GetTextureProperties()->ConnectSrc(video.GetVideoProperties()));
             EXPECT_TRUE(Holder()->GetNodeProperties()->ConnectSrc(texture.GetProperties()));
         }},
        // The clip connected to a texture already in the scene.
        {"texture first", [this](YMoxTexture& texture, YMoxVideo& video) {
             EXPECT_TRUE(Holder()->GetNodeProperties()->ConnectSrc(texture.GetProperties()));
             EXPECT_TRUE(texture.GetTextureProperties()->ConnectSrc(video.GetVideoProperties()));
         }},
        // The texture feeds a material that a node uses.
        {"texture of a material", [this](YMoxTexture& texture, YMoxVideo& video) {
             EXPECT_TRUE(texture.GetTextureProperties()->ConnectSrc(video.GetVideoProperties()));
             // The material takes the texture's bare name, which is unique for each case, so no
             // two cases build a material of one name.
             YMoxMaterial* material = manager->CreateMaterial(texture.GetNameWithoutPrefix().Buffer());
             EXPECT_TRUE(material->GetProperties()->ConnectSrc(texture.GetProperties()));
             EXPECT_TRUE(Holder()->GetNodeProperties()->ConnectSrc(material->GetProperties()));
         }},
        // The texture joined the scene's list directly.
        {"listed texture", [this](YMoxTexture& texture, YMoxVideo& video) {
             EXPECT_TRUE(texture.GetTextureProperties()->ConnectSrc(video.GetVideoProperties()));
             EXPECT_TRUE(scene->GetSceneRegistry()->AddTexture(&texture));
         }},
    };
    // The cases share one scene that keeps growing, so each gets a name of its own, Late1 to
    // Late4.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Late" + std::to_string(++n);
        YMoxTexture* texture = manager->CreateTexture(name.c_str());
        YMoxVideo* video = manager->CreateVideo(name.c_str());
        ASSERT_TRUE(video->SetFileName(("/maps/" + name + ".tif").c_str()));
        c.build(*texture, *video);
        // Cleared after building and before writing, so an error found below was raised by the
        // writing.
        scene->GetSceneRegistry()->GetError().ClearLastError();
        readManager = std::make_unique<YMoxObjectManager>();
        ReadWhole(WriteScene(YMoxWriterMox6::eFormatAscii));
        // Listing the texture looks for nothing that could fail.
        EXPECT_NE(scene->GetSceneRegistry()->GetLastErrorID(), YMoxSceneRegistry::eTextureNotFound);
        EXPECT_NE(ReadTexture("Texture::" + name), nullptr);
        YMoxVideo* read = ReadVideo("Video::" + name);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetFileName(), ("/maps/" + name + ".tif").c_str());
    }
}

// Being listed is enough: objects that no node uses must come back and be listed again by the
// scene that was read, not merely exist in its manager.
TEST_F(YMoxReaderMoxWholeReadTest, ObjectsTheSceneListedWithoutUsingThemStayInTheReadScene)
{
    // Listed only: a material, a texture with its clip, a clip of its own;
    // beside them a texture a node uses, listed once.
    YMoxSceneRegistry& listed = *scene->GetSceneRegistry();
    ASSERT_TRUE(listed.AddMaterial(manager->CreateMaterial("Spare")));
    YMoxTexture* loose = manager->CreateTexture("Loose");
    YMoxVideo* clip = manager->CreateVideo("LooseClip");
    ASSERT_TRUE(clip->SetFileName("/maps/loose.tif"));
    ASSERT_TRUE(loose->GetTextureProperties()->ConnectSrc(clip->GetVideoProperties()));
    ASSERT_TRUE(listed.AddTexture(loose));
    // A clip without a file and without a texture, so the scene's list is the only thing that
    // holds it.
    YMoxVideo* bare = manager->CreateVideo("Bare");
    ASSERT_TRUE(listed.AddVideo(bare));
    Texture("Used");
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        readManager = std::make_unique<YMoxObjectManager>();
        ReadWhole(WriteScene(format));
        ASSERT_NE(lastRead, nullptr);
        // Looked up through the registry of the scene that was read, which is stricter than the
        // manager's lists used in the other tests.
        YMoxSceneRegistry& read = *lastRead->GetSceneRegistry();
        EXPECT_NE(read.FindMaterial(YString("Material::Spare")), nullptr);
        EXPECT_NE(read.FindTexture(YString("Texture::Loose")), nullptr);
        EXPECT_NE(read.FindTexture(YString("Texture::Used")), nullptr);
        EXPECT_NE(read.FindVideo(YString("Video::LooseClip")), nullptr);
        EXPECT_NE(read.FindVideo(YString("Video::Bare")), nullptr);
        // The reader adds the unused objects to the list itself; a texture that a node already
        // uses must not be counted a second time by that.
        EXPECT_EQ(read.GetUseCount(read.FindTexture(YString("Texture::Used"))), 1);
    }
}

// The scene lists a name once. A second clip under the same name is left off the list, and the
// reader's message has to name it so that the loss is not silent.
TEST_F(YMoxReaderMoxWholeReadTest, OfTwoUnusedClipsOfOneNameTheFirstIsListedAndTheSecondNamed)
{
    for (const char* name : {"First", "Other"})
        ASSERT_TRUE(scene->GetSceneRegistry()->AddVideo(manager->CreateVideo(name)));
    // Written as text so that a name can be changed by replacing characters in the file.
    const std::string path = WriteScene(YMoxWriterMox6::eFormatAscii);
    std::string text = moxtest::ReadAll(path);
    // Both names are 12 characters long, so the rest of the text keeps its place. Starting each
    // search from the beginning still ends, because the new name does not contain the old one.
    for (size_t at = text.find("Video::Other"); at != std::string::npos; at = text.find("Video::Other"))
        text.replace(at, 12, "Video::First");
    moxtest::WriteAll(path, text);
    ReadWhole(path);
    ASSERT_NE(lastRead, nullptr);
    EXPECT_EQ(lastRead->GetSceneRegistry()->GetVideoCount(), 1);
    EXPECT_NE(lastMessage.find("Clip not listed in the scene: another bears its name: Video::First"),
              std::string::npos)
        << lastMessage;
}

// The whole-read counterpart of the earlier test of a single step, run here in every encoding.
TEST_F(YMoxReaderMoxWholeReadTest, ATexturesOwnPropertiesAreNoUserPropertiesAndAddNoChannel)
{
    YMoxTexture* used = Texture("Used");
    // A value that has to arrive in the texture's own alpha property; the last check shows that it
    // is still read although no user property is made for it.
    used->SetDefaultAlpha(0.5);
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        readManager = std::make_unique<YMoxObjectManager>();
        ReadWhole(WriteScene(format));
        YMoxTexture* texture = ReadTexture("Texture::Used");
        ASSERT_NE(texture, nullptr);
        // Compares the names themselves and not only how many there are, so a channel exchanged
        // for another one is noticed too.
        EXPECT_EQ(DefaultChannels(*texture), DefaultChannels(*used));
        EXPECT_EQ(texture->GetUserPropertyCount(), 0);
        EXPECT_EQ(texture->GetDefaultAlpha(), 0.5);
    }
}

} // namespace
