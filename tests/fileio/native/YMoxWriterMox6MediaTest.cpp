// The version-6000 writer's materials, skin and cluster deformers, video
// clips with their embedded media, and textures, read back with the field
// file's own reader (and, for the order of a block's fields, from the text
// of an ASCII file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "kernel/YMatrix.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "support/FieldTree.h"
#include "support/TempDir.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The object of that kind and name in "Objects", or null.
const FieldNode* Object(const FieldNode& doc, const char* kind, const std::string& name)
{
    const FieldNode* objects = doc.Find("Objects");
    if (objects) {
        for (const FieldNode* object : objects->All(kind)) {
            if (object->S(0) == name)
                return object;
        }
    }
    return nullptr;
}

// The names of the fields directly inside the block of the ASCII field
// whose line begins with header, in file order.
std::vector<std::string> AsciiBlockFields(const std::string& text, const std::string& header)
{
    std::istringstream in(text);
    std::string line;
    size_t indent = std::string::npos;
    std::vector<std::string> names;
    const std::regex field("^ *([A-Za-z0-9_]+):");
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (indent == std::string::npos) {
            if (first != std::string::npos && line.compare(first, header.size(), header) == 0)
                indent = first;
            continue;
        }
        if (first == indent && line[first] == '}')
            break;
        std::smatch match;
        if (first == indent + 4 && std::regex_search(line, match, field))
            names.push_back(match[1]);
    }
    return names;
}

// The same for the object whose header begins with `kind: "name"`.
std::vector<std::string> AsciiFieldOrder(const std::string& text, const std::string& kind, const std::string& name)
{
    return AsciiBlockFields(text, kind + ": \"" + name + "\"");
}

std::vector<double> Doubles(const FieldNode* field)
{
    std::vector<double> out;
    for (size_t i = 0; field && i < field->values.size(); ++i)
        out.push_back(field->D(i));
    return out;
}

::testing::AssertionResult Near(const std::vector<double>& actual, const std::vector<double>& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " values, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!(std::abs(actual[i] - expected[i]) <= 1e-9))
            return ::testing::AssertionFailure() << "value " << i << ": " << actual[i] << " vs " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// The version-5 layout has no texture or material objects: a geometry
// carries records of those its layers hold, so what these scenes list
// without a geometry using it has no record there. Nor has it clip
// objects: its "Media" record keeps each file textures or camera
// backgrounds name, under a name made from the file, and reading hands
// the file to those textures and cameras without making a clip.
const std::vector<std::string> kUnheldRedAndWood = {
    "materials: material \"Material::Red\" missing", // listed by the scene only: no geometry carries it
    "textures: texture \"Texture::Wood\" missing",   // on a null node: no geometry carries it
};

class YMoxWriterMox6MediaTest : public moxtest::WriterSceneTest {
public:
    YMoxWriterMox6MediaTest()
    {
        RoundTripAtEnd();
    }

    YMoxNode* Node(const char* name)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE(scene->GetRootNode()->AddChild(node));
        return node;
    }

    YMoxTexture* Texture(const char* name, const std::string& file)
    {
        // Connected to a node, the texture and the clip made for its file
        // join the node's scene.
        if (!holder)
            holder = Node("Holder");
        YMoxTexture* texture = manager->CreateTexture(name);
        EXPECT_TRUE(holder->GetNodeProperties()->ConnectSrc(texture->GetProperties()));
        if (!file.empty()) {
            EXPECT_TRUE(texture->SetFileName(file.c_str()));
        }
        return texture;
    }

    YMoxDeformer* Deformer(const char* name, const char* type)
    {
        YMoxDeformer* deformer = manager->CreateDeformer(name, type);
        EXPECT_TRUE(scene->AddDeformer(deformer));
        return deformer;
    }

    // Writes the scene into a new file and reads it back; the path of the
    // file in *path. False when the writer reported an error.
    bool WriteAndRead(int format, FieldNode* doc, std::string* path = nullptr, YMoxWriterMox6* given = nullptr)
    {
        YMoxWriterMox6 own(manager.get(), nullptr);
        YMoxWriterMox6& writer = given ? *given : own;
        writer.SetFileFormat(format);
        const std::string file = NextFile();
        if (path)
            *path = file;
        if (!writer.Open(file.c_str()))
            return false;
        EXPECT_TRUE(writer.Write(scene, options.get()));
        const bool written = writer.GetLastErrorID() == -1;
        EXPECT_TRUE(written) << writer.GetLastErrorString();
        if (!writer.Close())
            return false;
        EXPECT_TRUE(moxtest::ReadFieldFile(file, doc, nullptr, options->GetPassword()));
        return written;
    }

    YMoxNode* holder = nullptr;
};

// --- counting and listing -------------------------------------------------------------------

TEST_F(YMoxWriterMox6MediaTest, ObjectsAreWrittenWhateverTheOptionsButCountedAndListedOnlyWithThem)
{
    struct Case {
        int option;
        const char* kind;
        const char* name;
    };
    const Case cases[] = {
        {1, "Material", "Material::Red"},
        {2, "Texture", "Texture::Wood"},
        {3, "Video", "Video::Wood"},
        {4, "Deformer", "Deformer::Skin"},
    };
    ASSERT_TRUE(scene->GetSceneRegistry()->AddMaterial(manager->CreateMaterial("Red")));
    Texture("Wood", dir.File("wood.tif"));
    ExpectVersion5Losses(kUnheldRedAndWood);
    for (const Case& c : cases) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.kind) + (on ? " on" : " off"));
            // The writer removes the deformers it finds after each write.
            Deformer("Skin", "Skin");
            options->SetBoolOption(c.option, on);
            FieldNode doc;
            ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
            EXPECT_NE(Object(doc, c.kind, c.name), nullptr);
            int listed = 0;
            for (const FieldNode* type : doc.Find("Definitions")->All("ObjectType")) {
                if (type->S(0) == c.kind) {
                    ++listed;
                    EXPECT_EQ(type->At("Count")->I(), 1);
                }
            }
            EXPECT_EQ(listed, on ? 1 : 0);
            // 9 models (the texture's node among them), and one object of
            // each kind switched on.
            EXPECT_EQ(doc.At("Definitions/Count")->I(), 9 + 3 + (on ? 1 : 0));
            EXPECT_EQ(doc.Find("Relations")->Count(c.kind), on ? 1 : 0);
            options->SetBoolOption(c.option, true);
        }
    }
}

TEST_F(YMoxWriterMox6MediaTest, ObjectsAndTheirFieldsComeInTheirOrder)
{
    ASSERT_TRUE(scene->GetSceneRegistry()->AddMaterial(manager->CreateMaterial("Red")));
    Texture("Wood", dir.File("wood.tif"));
    ExpectVersion5Losses(kUnheldRedAndWood);
    Deformer("Skin", "Skin");
    std::string path;
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatAscii, &doc, &path));
    const std::string text = ReadBytes(path);
    std::vector<std::string> kinds;
    for (const std::string& kind : AsciiBlockFields(text, "Objects:")) {
        if (kind != "Model" && (kinds.empty() || kinds.back() != kind))
            kinds.push_back(kind);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"Material", "Deformer", "Video", "Texture"}));
    EXPECT_EQ(AsciiFieldOrder(text, "Material", "Material::Red"),
              (std::vector<std::string>{"Version", "ShadingModel", "MultiLayer", "Properties60"}));
    EXPECT_EQ(AsciiFieldOrder(text, "Video", "Video::Wood"),
              (std::vector<std::string>{"Type", "Properties60", "UseMipMap", "Filename", "RelativeFilename"}));
    EXPECT_EQ(AsciiFieldOrder(text, "Texture", "Texture::Wood"),
              (std::vector<std::string>{"Type", "Version", "TextureName", "Properties60", "Media", "FileName",
                                        "RelativeFilename", "ModelUVTranslation", "ModelUVScaling",
                                        "Texture_Alpha_Source", "Cropping"}));
}

// --- materials ------------------------------------------------------------------------------

TEST_F(YMoxWriterMox6MediaTest, MaterialsStoreTheirShadingModelInLowerCase)
{
    struct Case {
        const char* name;
        const char* model;
        bool multiLayer;
        const char* written;
    };
    const Case cases[] = {
        {"Shiny", "Phong", true, "phong"},
        {"Flat", "LAMBERT", false, "lambert"},
        {"Plain", "phong", false, "phong"},
        {"None", "", false, ""},
    };
    for (const Case& c : cases) {
        YMoxMaterial* material = manager->CreateMaterial(c.name);
        material->SetShadingModel(c.model);
        material->SetMultiLayer(c.multiLayer);
        ASSERT_TRUE(scene->GetSceneRegistry()->AddMaterial(material));
    }
    // Listed by the scene only, no geometry carries them.
    ExpectVersion5Losses({"materials: material \"Material::Shiny\" missing",
                          "materials: material \"Material::Flat\" missing",
                          "materials: material \"Material::Plain\" missing",
                          "materials: material \"Material::None\" missing"});
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        FieldNode doc;
        ASSERT_TRUE(WriteAndRead(format, &doc));
        for (const Case& c : cases) {
            const FieldNode* material = Object(doc, "Material", std::string("Material::") + c.name);
            ASSERT_NE(material, nullptr) << c.name;
            EXPECT_EQ(material->S(1), "");
            EXPECT_EQ(material->At("Version")->I(), 101);
            EXPECT_EQ(material->At("ShadingModel")->S(), c.written);
            EXPECT_EQ(material->At("MultiLayer")->I(), c.multiLayer ? 1 : 0);
            EXPECT_NE(material->Find("Properties60"), nullptr);
        }
    }
}

// --- textures -------------------------------------------------------------------------------

TEST_F(YMoxWriterMox6MediaTest, TexturesStoreNamesPlacementAlphaSourceAndCroppingInStoredOrder)
{
    struct Case {
        const char* name;
        int alphaSource;
        const char* alphaText;
    };
    const Case cases[] = {
        {"A0", 0, "None"}, {"A1", 1, "RGB_Intensity"}, {"A2", 2, "Alpha_Black"}, {"A3", 3, "None"}, {"Am", -1, "None"},
    };
    for (const Case& c : cases)
        Texture(c.name, "")->SetAlphaSource(c.alphaSource);
    YMoxTexture* placed = Texture("Placed", "");
    placed->SetMediaName("Grain");
    ASSERT_TRUE(placed->SetFileName("/maps/grain.tif"));
    ASSERT_TRUE(placed->SetRelativeFileName("grain.tif"));
    placed->SetModelUVTranslation(YVector2(0.25, -2));
    placed->SetModelUVScaling(YVector2(3, 0.5));
    placed->SetStoredCropping(1, 2, 3, 4);
    // The setter's arguments become cropping 1, 3, 2 and 4.
    Texture("Cropped", "")->SetCropping(10, 20, 30, 40);
    // On a null node, no geometry carries the textures; "Media" keeps the
    // clip's file only, for textures.
    ExpectVersion5Losses({"textures: texture \"Texture::A0\" missing", "textures: texture \"Texture::A1\" missing",
                          "textures: texture \"Texture::A2\" missing", "textures: texture \"Texture::A3\" missing",
                          "textures: texture \"Texture::Am\" missing",
                          "textures: texture \"Texture::Placed\" missing",
                          "textures: texture \"Texture::Cropped\" missing"});
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        FieldNode doc;
        ASSERT_TRUE(WriteAndRead(format, &doc));
        for (const Case& c : cases) {
            const FieldNode* texture = Object(doc, "Texture", std::string("Texture::") + c.name);
            ASSERT_NE(texture, nullptr) << c.name;
            EXPECT_EQ(texture->At("Texture_Alpha_Source")->S(), c.alphaText) << c.name;
        }
        const FieldNode* texture = Object(doc, "Texture", "Texture::Placed");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->S(1), "TextureVideoClip");
        EXPECT_EQ(texture->At("Type")->S(), "TextureVideoClip");
        EXPECT_EQ(texture->At("Version")->I(), 202);
        EXPECT_EQ(texture->At("TextureName")->S(), "Texture::Placed");
        EXPECT_NE(texture->Find("Properties60"), nullptr);
        // Clips are written first and give the texture their names again.
        EXPECT_EQ(texture->At("Media")->S(), "Video::Grain");
        EXPECT_EQ(texture->At("FileName")->S(), "/maps/grain.tif");
        EXPECT_EQ(texture->At("RelativeFilename")->S(),
                  Object(doc, "Video", "Video::Grain")->At("RelativeFilename")->S());
        EXPECT_TRUE(Near(Doubles(texture->Find("ModelUVTranslation")), {0.25, -2}));
        EXPECT_TRUE(Near(Doubles(texture->Find("ModelUVScaling")), {3, 0.5}));
        EXPECT_EQ(texture->At("Cropping")->values, (std::vector<std::string>{"1", "2", "3", "4"}));
        EXPECT_EQ(Object(doc, "Texture", "Texture::Cropped")->At("Cropping")->values,
                  (std::vector<std::string>{"10", "30", "20", "40"}));
    }
}

TEST_F(YMoxWriterMox6MediaTest, AClipSetBeforeItsTextureJoinedTheSceneIsWrittenWithItsConnect)
{
    YMoxTexture* texture = manager->CreateTexture("Bark");
    YMoxVideo* video = manager->CreateVideo("Knots");
    ASSERT_TRUE(video->SetFileName("/maps/knots.tif"));
    ASSERT_TRUE(texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties()));
    ASSERT_TRUE(Node("Trunk")->GetNodeProperties()->ConnectSrc(texture->GetProperties()));
    ExpectVersion5Losses({
        "textures: texture \"Texture::Bark\" missing", // on a null node: no geometry carries it
    });
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatAscii, &doc));
    const FieldNode* clip = Object(doc, "Video", "Video::Knots");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->At("Filename")->S(), "/maps/knots.tif");
    int connects = 0;
    for (const FieldNode* c : doc.Find("Connections")->All("Connect"))
        connects += c->S(1) == "Video::Knots" && c->S(2) == "Texture::Bark";
    EXPECT_EQ(connects, 1);
}

// --- deformers ------------------------------------------------------------------------------

TEST_F(YMoxWriterMox6MediaTest, SkinsEndWithTheirAccuracyAndClustersWriteTheirModeOnlyWhenNotNormalize)
{
    struct Case {
        const char* name;
        int mode;
        const char* modeText; // null: no "Mode"
    };
    const Case cases[] = {
        {"Normalize", 0, nullptr}, {"Additive", 1, "Additive"}, {"Total", 2, "Total1"}, {"Odd", 7, nullptr}};
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        YMoxDeformer* skin = Deformer("Body", "Skin");
        skin->SetDeformAccuracy(12.5);
        skin->SetMultiLayer(true);
        for (const Case& c : cases) {
            YMoxDeformer* cluster = Deformer(c.name, "Cluster");
            cluster->SetLinkMode(c.mode);
            cluster->SetUserData(YString("id"), YString("data"));
            const int indices[] = {4, 0, 9};
            const double weights[] = {0.5, 1, 0.25};
            ASSERT_TRUE(cluster->SetControlPoints(indices, weights, 3));
        }
        std::string path;
        FieldNode doc;
        ASSERT_TRUE(WriteAndRead(format, &doc, &path));
        const FieldNode* written = Object(doc, "Deformer", "Deformer::Body");
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->S(1), "Skin");
        EXPECT_EQ(written->At("Version")->I(), 100);
        EXPECT_EQ(written->At("MultiLayer")->I(), 1);
        EXPECT_EQ(written->At("Type")->S(), "Skin");
        EXPECT_DOUBLE_EQ(written->At("Link_DeformAcuracy")->D(), 12.5);
        EXPECT_EQ(written->children.size(), 5u);
        for (const Case& c : cases) {
            const FieldNode* cluster = Object(doc, "Deformer", std::string("SubDeformer::") + c.name);
            ASSERT_NE(cluster, nullptr) << c.name;
            EXPECT_EQ(cluster->S(1), "Cluster");
            EXPECT_EQ(cluster->At("MultiLayer")->I(), 0);
            const FieldNode* mode = cluster->Find("Mode");
            EXPECT_EQ(mode ? mode->S() : "(none)", c.modeText ? c.modeText : "(none)") << c.name;
            EXPECT_EQ(cluster->At("UserData")->values, (std::vector<std::string>{"id", "data"}));
            EXPECT_EQ(cluster->At("Indexes")->values, (std::vector<std::string>{"4", "0", "9"}));
            EXPECT_TRUE(Near(Doubles(cluster->Find("Weights")), {0.5, 1, 0.25}));
            EXPECT_EQ(cluster->Find("AssociateModel"), nullptr);
            EXPECT_EQ(cluster->Find("TransformParent"), nullptr);
        }
        if (format != YMoxWriterMox6::eFormatAscii)
            continue;
        const std::string text = ReadBytes(path);
        EXPECT_EQ(AsciiFieldOrder(text, "Deformer", "Deformer::Body"),
                  (std::vector<std::string>{"Version", "MultiLayer", "Type", "Properties60", "Link_DeformAcuracy"}));
        EXPECT_EQ(AsciiFieldOrder(text, "Deformer", "SubDeformer::Normalize"),
                  (std::vector<std::string>{"Version", "MultiLayer", "Type", "Properties60", "UserData", "Indexes",
                                            "Weights", "Transform", "TransformLink"}));
        EXPECT_EQ(AsciiFieldOrder(text, "Deformer", "SubDeformer::Additive")[4], "Mode");
    }
}

TEST_F(YMoxWriterMox6MediaTest, ClusterTransformsAreWrittenRelativeToTheirLink)
{
    // Hand-checked values. The link L scales by 2, turns 90 degrees about Z
    // and moves by (0, 0, 4); its inverse moves by (0, 0, -4), turns back and
    // halves. T moves by (1, 0, 0). "Transform" is T then the inverse of L:
    // the origin goes to (1, 0, 0), (1, 0, -4), (0, -1, -4), (0, -0.5, -2);
    // the other order would put it at (1, 0, -2).
    const YMathMatrix link = YMoxXMatrix(YVector4(0, 0, 4, 0), YVector4(0, 0, 90, 0), YVector4(2, 2, 2, 0));
    const YMathMatrix transform = YMoxXMatrix(YVector4(1, 0, 0, 0), YVector4(0, 0, 0, 0), YVector4(1, 1, 1, 0));
    // A moves by (0, 2, 0) and scales Z by 3: relative to L the origin goes
    // to (0, 2, -4), (2, 0, -4), (1, 0, -2).
    const YMathMatrix associate = YMoxXMatrix(YVector4(0, 2, 0, 0), YVector4(0, 0, 0, 0), YVector4(1, 1, 3, 0));
    // P turns 90 degrees about X and moves by (5, 6, 7).
    const YMathMatrix parent = YMoxXMatrix(YVector4(5, 6, 7, 0), YVector4(90, 0, 0, 0), YVector4(1, 1, 1, 0));
    const std::vector<double> expectedTransform = {0, -0.5, 0, 0, 0.5, 0, 0, 0, 0, 0, 0.5, 0, 0, -0.5, -2, 1};
    const std::vector<double> expectedLink = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 1};
    const std::vector<double> expectedAssociate = {0, -0.5, 0, 0, 0.5, 0, 0, 0, 0, 0, 1.5, 0, 1, 0, -2, 1};
    const std::vector<double> expectedParent = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 5, 6, 7, 1};
    YMoxNode* hips = Node("Hips");
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        for (const char* name : {"WithAll", "Plain"}) {
            YMoxDeformer* cluster = Deformer(name, "Cluster");
            cluster->SetTransformMatrix(transform);
            cluster->SetTransformLinkMatrix(link);
            cluster->SetTransformAssociateModelMatrix(associate);
            cluster->SetTransformParentMatrix(parent);
            if (std::string(name) == "WithAll") {
                cluster->SetTransformParentSet(true);
                YProperty* reference = cluster->GetProperties()->FindProperty("SrcModelReference");
                ASSERT_NE(reference, nullptr);
                ASSERT_TRUE(reference->ConnectSrc(hips->GetNodeProperties()));
            }
        }
        FieldNode doc;
        ASSERT_TRUE(WriteAndRead(format, &doc));
        const FieldNode* all = Object(doc, "Deformer", "SubDeformer::WithAll");
        ASSERT_NE(all, nullptr);
        EXPECT_TRUE(Near(Doubles(all->Find("Transform")), expectedTransform));
        EXPECT_TRUE(Near(Doubles(all->Find("TransformLink")), expectedLink));
        EXPECT_TRUE(Near(Doubles(all->At("AssociateModel/Transform")), expectedAssociate));
        EXPECT_TRUE(Near(Doubles(all->Find("TransformParent")), expectedParent));
        const FieldNode* plain = Object(doc, "Deformer", "SubDeformer::Plain");
        ASSERT_NE(plain, nullptr);
        EXPECT_TRUE(Near(Doubles(plain->Find("Transform")), expectedTransform));
        // No associate model connected, no parent flag.
        EXPECT_EQ(plain->Find("AssociateModel"), nullptr);
        EXPECT_EQ(plain->Find("TransformParent"), nullptr);
    }
}

// --- video clips and embedded media -----------------------------------------------------------

// Image readers for the registry: a TIFF reader whose images own their
// pixels (it also marks the format byte 0), and one that reads nothing but
// the size, leaving no pixels of its own.
int ReadTiffOwningPixels(int mode, const YString& path, YImage& image)
{
    if (mode != YImageReaderRegistry::eImageRead || !ReadTiffImage(path, image, false))
        return 1;
    image.SetFlag(0);
    return 0;
}

int ReadSizeOnly(int mode, const YString&, YImage& image)
{
    return mode == YImageReaderRegistry::eImageRead && image.Init(2, 2, false, YImage::ePixelRGB, 3) ? 0 : 1;
}

// Pixels of its own, but one byte each, which no TIFF the writer makes holds.
int ReadOneBytePixels(int mode, const YString&, YImage& image)
{
    return mode == YImageReaderRegistry::eImageRead && image.Init(2, 2, true, YImage::ePixelRGB, 1) ? 0 : 1;
}

class YMoxWriterMox6EmbedTest : public YMoxWriterMox6MediaTest {
public:
    void SetUp() override
    {
        YMoxWriterMox6MediaTest::SetUp();
        // The writer's temporary files go to a folder the test watches.
        if (const char* old = std::getenv("TMPDIR"))
            savedTmp = old;
        hadTmp = std::getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", temp.Path().c_str(), 1);
        source = dir.File("wood.tif");
        YImage image;
        ASSERT_TRUE(image.Init(2, 2, true, YImage::ePixelRGB, 3));
        for (int i = 0; i < 12; ++i)
            image.GetPixels()[i] = static_cast<unsigned char>(20 * i);
        ASSERT_TRUE(WriteTiffImage(YString(source.c_str()), false, image));
        sourceBytes = ReadBytes(source);
        ASSERT_FALSE(sourceBytes.empty());
    }
    void TearDown() override
    {
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        YMoxWriterMox6MediaTest::TearDown();
    }

    moxtest::TempDir temp;
    std::string savedTmp;
    bool hadTmp = false;
    std::string source;
    std::string sourceBytes;
};

TEST_F(YMoxWriterMox6EmbedTest, ClipsEmbedTheirFileOnceWithoutTouchingIt)
{
    struct Case {
        const char* what;
        YImageFormatFunction reader; // null: no registry
        bool converted;              // the content is a TIFF the writer made
        int originalFormat;
    };
    const Case cases[] = {
        {"no reader", nullptr, false, 1},
        {"reader without pixels", &ReadSizeOnly, false, 1},
        {"reader owning pixels", &ReadTiffOwningPixels, true, 0},
        // The copy cannot be written: it is removed, the file embedded as is.
        {"pixels no copy can hold", &ReadOneBytePixels, false, 1},
    };
    options->SetBoolOption(12, true);
    // Two clips name the same file.
    Texture("Wood", source);
    Texture("Oak", source);
    // On a null node, no geometry carries the textures.
    ExpectVersion5Losses({"textures: texture \"Texture::Wood\" missing", "textures: texture \"Texture::Oak\" missing"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YImageReaderRegistry* registry = nullptr;
        if (c.reader) {
            registry = manager->CreateImageFormatRegistry();
            ASSERT_NE(registry, nullptr);
            ASSERT_TRUE(registry->Register(YString("tif"), c.reader));
        }
        FieldNode doc;
        ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
        const FieldNode* first = Object(doc, "Video", "Video::Wood");
        const FieldNode* second = Object(doc, "Video", "Video::Oak");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->S(1), "Clip");
        EXPECT_EQ(first->At("Type")->S(), "Clip");
        EXPECT_EQ(first->At("Version")->I(), 101);
        EXPECT_EQ(first->At("OriginalFormat")->I(), c.originalFormat);
        EXPECT_EQ(first->At("OriginalFilename")->S(), source);
        EXPECT_EQ(first->At("Filename")->S(), source);
        EXPECT_EQ(first->At("RelativeFilename")->S(), second->At("RelativeFilename")->S());
        ASSERT_EQ(first->At("Content")->values.size(), 1u);
        const std::string& content = first->At("Content")->S();
        if (c.converted) {
            EXPECT_NE(content, sourceBytes);
            EXPECT_EQ(content.compare(0, 2, sourceBytes, 0, 2), 0) << "a TIFF of the same byte order";
        } else {
            EXPECT_EQ(content, sourceBytes);
        }
        EXPECT_TRUE(second->At("Content")->values.empty());
        EXPECT_EQ(ReadBytes(source), sourceBytes);
        EXPECT_TRUE(FolderEntries(temp.Path()).empty());
        if (registry) {
            ASSERT_TRUE(manager->DestroyImageFormatRegistry(registry));
        }
    }
}

TEST_F(YMoxWriterMox6EmbedTest, AsciiFilesAndOptionTwelveOffEmbedNothingAndBareClipsAreWritten)
{
    struct Case {
        int format;
        bool embed;
    };
    const Case cases[] = {
        {YMoxWriterMox6::eFormatAscii, true},
        {YMoxWriterMox6::eFormatBinary, false},
        {YMoxWriterMox6::eFormatEncrypted, false},
    };
    YImageReaderRegistry* registry = manager->CreateImageFormatRegistry();
    ASSERT_TRUE(registry->Register(YString("tif"), &ReadTiffOwningPixels));
    Texture("Wood", source);
    // A clip that never had a file name is written with an empty one.
    ASSERT_TRUE(scene->GetSceneRegistry()->AddVideo(manager->CreateVideo("Bare")));
    // Read back, the clip the scene lists without a use comes after the
    // one its texture brings in.
    ExpectRoundTripLosses({"clips: clip order differs"});
    ExpectVersion5Losses({
        "textures: texture \"Texture::Wood\" missing", // on a null node: no geometry carries it
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        options->SetBoolOption(12, c.embed);
        FieldNode doc;
        ASSERT_TRUE(WriteAndRead(c.format, &doc));
        const FieldNode* clip = Object(doc, "Video", "Video::Wood");
        ASSERT_NE(clip, nullptr);
        for (const char* field : {"Version", "OriginalFormat", "OriginalFilename", "Content"})
            EXPECT_EQ(clip->Find(field), nullptr) << field;
        EXPECT_EQ(clip->At("Filename")->S(), source);
        EXPECT_EQ(clip->At("UseMipMap")->I(), 0);
        const FieldNode* bare = Object(doc, "Video", "Video::Bare");
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->At("Filename")->S(), "");
        EXPECT_TRUE(FolderEntries(temp.Path()).empty());
    }
    // Embedding on, in a binary file: no file to embed, no value.
    options->SetBoolOption(12, true);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    ASSERT_NE(Object(doc, "Video", "Video::Bare"), nullptr);
    EXPECT_TRUE(Object(doc, "Video", "Video::Bare")->At("Content")->values.empty());
    EXPECT_FALSE(Object(doc, "Video", "Video::Wood")->At("Content")->values.empty());
}

TEST_F(YMoxWriterMox6EmbedTest, AFileTooLargeOrUnreadableIsLeftOutAndNamed)
{
    options->SetBoolOption(12, true);
    Texture("Wood", source);
    const std::string small = dir.File("dot.tif");
    std::ofstream(small, std::ios::binary) << "tiny";
    Texture("Dot", small);
    const std::string missing = dir.File("missing.tif");
    Texture("Gone", missing);
    // On a null node, no geometry carries the textures.
    ExpectVersion5Losses({"textures: texture \"Texture::Wood\" missing", "textures: texture \"Texture::Dot\" missing",
                          "textures: texture \"Texture::Gone\" missing"});
    YMoxWriterMox6 writer(manager.get(), nullptr);
    writer.SetEmbedSizeLimit(static_cast<int64_t>(sourceBytes.size()) - 1);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatEncrypted, &doc, nullptr, &writer));
    EXPECT_TRUE(Object(doc, "Video", "Video::Wood")->At("Content")->values.empty());
    EXPECT_EQ(Object(doc, "Video", "Video::Dot")->At("Content")->S(), "tiny");
    EXPECT_TRUE(Object(doc, "Video", "Video::Gone")->At("Content")->values.empty());
    YString message;
    writer.GetMessage(message);
    EXPECT_NE(std::string(message.Buffer()).find(source), std::string::npos) << message.Buffer();
    EXPECT_NE(std::string(message.Buffer()).find("could not be read, not embedded: " + missing), std::string::npos)
        << message.Buffer();
    EXPECT_EQ(std::string(message.Buffer()).find(small), std::string::npos) << message.Buffer();
    EXPECT_EQ(ReadBytes(source), sourceBytes);
    // Values outside 0 .. the default restore the default.
    for (int64_t limit : {int64_t{-1}, YMoxWriterMox6::kDefaultEmbedSizeLimit + 1}) {
        writer.SetEmbedSizeLimit(limit);
        EXPECT_EQ(writer.GetEmbedSizeLimit(), YMoxWriterMox6::kDefaultEmbedSizeLimit);
    }
}

TEST_F(YMoxWriterMox6EmbedTest, TheNoteOfAFileLeftOutOutlivesCloseAndGoesWithTheNextOpen)
{
    options->SetBoolOption(12, true);
    Texture("Wood", source);
    ExpectVersion5Losses({
        "textures: texture \"Texture::Wood\" missing", // on a null node: no geometry carries it
    });
    YMoxWriterMox6 writer(manager.get(), nullptr);
    writer.SetEmbedSizeLimit(static_cast<int64_t>(sourceBytes.size()) - 1);
    // An old data folder beside the target that cannot be deleted whole:
    // the safe save of Close reports it too.
    std::string deep = dir.File("scene1.mxd");
    for (int i = 0; i < 300; ++i)
        deep += "/d";
    std::filesystem::create_directories(deep);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc, nullptr, &writer));
    YString message;
    writer.GetMessage(message);
    const std::string text = message.Buffer();
    EXPECT_NE(text.find("not embedded: " + source), std::string::npos) << text;
    EXPECT_NE(text.find("Failed at remove the older version of the file"), std::string::npos) << text;
    // The next file embeds it and has nothing to tell.
    writer.SetEmbedSizeLimit(-1);
    FieldNode next;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &next, nullptr, &writer));
    EXPECT_EQ(Object(next, "Video", "Video::Wood")->At("Content")->S(), sourceBytes);
    writer.GetMessage(message);
    EXPECT_STREQ(message.Buffer(), "");
}

} // namespace
