// The version-5800 writer's texture, material and link records, written by
// their own steps into a file of that version and read back: values and
// types through the field file's reader (binary), the order of the fields
// from the ASCII text, and the native reader's own steps for these records
// (the written scene and the read one compared by the scene comparison).
// Then the tables of animated channels, from one texture to a few
// thousand materials.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YMatrix.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/WriterSceneTest.h"

// Reaches the writer's record steps and the file they write into.
class YMoxWriterMox5TestAccess {
public:
    // The writer gets a bare pointer it does not own, so the store must outlive the steps run on
    // it. WriteRecords sees to that by declaring the file ahead of the writer.
    static void SetFile(YMoxWriterMox5& writer, YMoxObjectStore* file) { writer.mFile = file; }
    static void WriteTexture(YMoxWriterMox5& writer, YMoxTexture* texture) { writer.WriteTexture(texture); }
    static void WriteMaterial(YMoxWriterMox5& writer, YMoxMaterial* material) { writer.WriteMaterial(material); }
    static bool WriteLink(YMoxWriterMox5& writer, YMoxCluster* cluster) { return writer.WriteLink(cluster); }
    // Fill builds the animation tables from the whole scene and Clear empties them. WriteTexture
    // and WriteMaterial list animated channels from these tables, so a test about animation must
    // call Fill after keying its curves and before writing.
    static void Fill(YMoxWriterMox5& writer, YMoxScene& scene) { writer.FillAnimationFlags(scene); }
    static void Clear(YMoxWriterMox5& writer) { writer.ClearAnimationFlags(); }
};

// Reaches the reader's steps for the same records.
class YMoxReaderMoxTestAccess {
public:
    static bool ReadTexture(YMoxReaderMox& reader, YMoxTexture& texture) { return reader.ReadTexture(texture); }
    static bool ReadMaterial(YMoxReaderMox& reader, YMoxMaterial& material) { return reader.ReadMaterial(material); }
    static bool ReadCluster(YMoxReaderMox& reader, YMoxCluster& cluster) { return reader.ReadCluster(cluster); }
    // This is more than a query: it runs the layout detection on the opened file first, and the
    // answer rests on what that found. Call it after Open and before the record steps.
    static bool IsVersion5(YMoxReaderMox& reader)
    {
        reader.DetectLayout(true);
        return reader.IsVersion5();
    }
};

namespace {

using moxtest::FieldNode;
using Names = std::vector<std::string>;
using Writer = YMoxWriterMox5TestAccess;
using Reader = YMoxReaderMoxTestAccess;
using namespace moxschema;

// The names of the fields of the first top-level record of that name, in
// the order of the ASCII text (the field reader groups fields by name).
Names AsciiFieldOrder(const std::string& path, const std::string& record)
{
    // The text is walked line by line, with depth counting the open braces and inside telling that
    // the wanted record has been entered. A path that cannot be opened, or a record that does not
    // occur, gives an empty list, which then fails the caller's comparison.
    std::ifstream in(path);
    std::string line;
    Names names;
    int depth = 0;
    bool inside = false;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Comments, and the lines a long list of values runs on to.
        if (start == std::string::npos || line[start] == ';' || line[start] == ',')
            continue;
        line = line.substr(start);
        if (line[0] == '}') {
            // The decrement has to come first in this condition. Put after the test of inside, it
            // would be skipped for the sections ahead of the wanted record, depth would stay above
            // zero and the record would not be recognised.
            if (--depth == 0 && inside)
                break;
            continue;
        }
        const std::string name = line.substr(0, line.find(':'));
        // This test runs before inside and depth change for the line, so the record's own opening
        // line is not listed. A nested record is: "AssociateModel" is read at depth 1 and added,
        // then its brace raises the depth to 2, and the "Transform" within it is passed over.
        if (inside && depth == 1)
            names.push_back(name);
        if (depth == 0 && name == record)
            inside = true;
        // The brace must be the last character of the line, with no blanks after it. The line
        // cannot be empty here, since blank ones were skipped above.
        if (line.back() == '{')
            ++depth;
    }
    return names;
}

// Compares exactly, in number of values as well as in value, so it suits numbers the writer passes
// on or scales without rounding. Computed matrices go through ExpectMatrix with its tolerance.
void ExpectDoubles(const FieldNode& field, const std::vector<double>& expected)
{
    EXPECT_EQ(field.Doubles(), expected) << field.name;
}

// A plain affine inverse and row-by-row product, independent of the
// kernel's, for the expected link matrices.
YMathMatrix Inverse(const YMathMatrix& m)
{
    // Gauss-Jordan elimination on the matrix with the identity set beside it. Once the left four
    // columns have become the identity, the right four hold the inverse. The matrix must be
    // invertible: a scaling of zero would make a pivot zero and the division below meaningless.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? m.m[r][c] : (c - 4 == r ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
        // The largest entry in the column, from the diagonal down, becomes the pivot, which keeps
        // rounding small and avoids a zero on the diagonal when a lower row has something better.
        // Rows above are finished and must not be swapped in.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        for (int k = 0; k < 8; ++k)
            std::swap(a[c][k], a[pivot][k]);
        // Copied before the loop because the loop overwrites a[c][c] with 1. Dividing by the
        // element itself would leave the later columns undivided.
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            // Copied for the same reason as the pivot: at k equal to c the element becomes 0, and
            // the columns after it would no longer be reduced.
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    YMathMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a[r][c + 4];
    return out;
}

// The stored-array product a * b: a point (a row) goes through a first.
YMathMatrix Product(const YMathMatrix& a, const YMathMatrix& b)
{
    YMathMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Cleared here because the sum is accumulated in place, so the result does not depend
            // on what a new matrix holds.
            out.m[r][c] = 0.0;
            for (int k = 0; k < 4; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
        }
    return out;
}

void ExpectMatrix(const FieldNode& field, const YMathMatrix& expected, double tolerance = 1e-12)
{
    // The sixteen values are taken row by row: value 13 is row 3, column 1, the Y of the
    // translation. The size assertion guards the indexing below, but it leaves only this helper,
    // and the calling test goes on.
    const std::vector<double> values = field.Doubles();
    ASSERT_EQ(values.size(), 16u) << field.name;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(values[static_cast<size_t>(i)], expected.m[i / 4][i % 4], tolerance)
            << field.name << " element " << i;
}

YMathMatrix Compose(const YVector4& t, const YVector4& r, const YVector4& s)
{
    // The kernel composes the expected matrices from translation, rotation in degrees and scaling,
    // so only the inverse and the product are worked out apart from it. LinkMatricesCheckedByHand
    // compares with plain numbers instead.
    YMathMatrix out;
    return ComposeTransformMatrix(out, YMathVector3(t), YMathVector3(r), YMathVector3(s));
}

YVector4 V(double x, double y, double z) { return YVector4(x, y, z, 0.0); }

// Keys the channel of the object's take of that name (made when missing).
void Key(YMoxTakeNodeContainer& object, const char* take, ETakeChannel channel)
{
    // The loop stops at the first take with the name, so keying two channels of "Run" on one
    // object puts both into the same take.
    YMoxTakeNode* node = nullptr;
    for (int i = 0; i < object.GetTakeNodeCount() && !node; ++i)
        if (std::string(object.GetTakeNodeName(i)) == take)
            node = object.GetTakeNode(i);
    if (!node)
        node = object.AddTakeNode(take);
    // Assertions in this helper end the helper and not the test. A channel that could not be keyed
    // is reported here and the test then continues without it.
    ASSERT_NE(node, nullptr);
    YFCurve* curve = node->GetChannelCurve(channel);
    ASSERT_NE(curve, nullptr);
    // Only the presence of a key matters to these tests: one is put at one second, with no value
    // chosen. A negative index means the insertion failed.
    ASSERT_GE(curve->KeyInsert(YTime(YTime::kTicksPerSecond)), 0);
}

// The base fixture supplies the scene, its manager, the file paths and the round trip at the end.
// Tests here build objects with the helpers, pass the writer steps to WriteRecords as a callable,
// and look at the resulting file through ReadBinary for values or AsciiFieldOrder for order.
class YMoxWriterMox5SurfacesTest : public moxtest::WriterSceneTest {
public:
    // A version-5800 file holding what the steps write at its top level;
    // its path.
    template <class Steps>
    std::string WriteRecords(bool binary, Steps steps)
    {
        // The checks in this function are EXPECTs because an ASSERT returns without a value and
        // cannot be used where a path is returned. After a failed creation the steps still run.
        const std::string path = NextFile();
        YMoxObjectStorePtr file = YMoxObjectStore::Create();
        // The layout flag and the header's version go together, and both are settled before the
        // file is created. The reader test relies on the file being recognised as version 5.
        file->SetVersion5Layout(true);
        YMoxFileHeaderInfo info;
        info.mFileVersion = 5800;
        EXPECT_TRUE(file->ProjectCreate(path.c_str(), binary, false, &info));
        YMoxWriterMox5 writer(manager.get(), nullptr);
        Writer::SetFile(writer, file.get());
        // The steps are called once, before this function returns, so a lambda may capture the
        // test's local variables by reference and leave its answers in them.
        steps(writer);
        // Asked before the file is closed, so that an error left by a step is reported apart from
        // a failure to close. An error ID of -1 stands for no error.
        EXPECT_EQ(file->GetLastErrorID(), -1) << file->GetLastErrorString();
        EXPECT_TRUE(file->ProjectClose());
        return path;
    }

    FieldNode ReadBinary(const std::string& path)
    {
        // The summary tree is asked for but not used. The document is returned by value, so tests
        // keep it in a named variable for as long as they hold references to its records.
        FieldNode document, summary;
        EXPECT_TRUE(moxtest::ReadFieldFile(path, &document, &summary));
        return document;
    }

    YMoxTexture* AddTexture(const char* name)
    {
        // Registered with the scene so that the steps working on a whole scene, the filling of the
        // animation tables and the scene comparison, can reach it. WriteTexture is handed the
        // object itself, so a test of one record can do without.
        YMoxTexture* texture = manager->CreateTexture(name);
        EXPECT_TRUE(scene->GetSceneRegistry()->AddTexture(texture));
        return texture;
    }

    YMoxMaterial* AddMaterial(const char* name)
    {
        YMoxMaterial* material = manager->CreateMaterial(name);
        EXPECT_TRUE(scene->GetSceneRegistry()->AddMaterial(material));
        return material;
    }

    // A texture with every field away from its default.
    YMoxTexture* FullTexture()
    {
        // The fractions are sums of powers of two, which a float holds exactly, so they can be
        // compared without tolerance. The Z values 7 and 3 of translation and scaling have no
        // place in the record; the reader test expects exactly those to be lost.
        YMoxTexture* texture = AddTexture("wood");
        texture->SetMediaName("Video::wood");
        texture->SetDefaultT(YVector4(0.25, -0.5, 7.0, 1.0));
        texture->SetDefaultS(YVector4(2.0, 0.5, 3.0, 1.0));
        texture->SetDefaultR(YVector4(10.0, 20.0, 30.0, 1.0));
        texture->SetDefaultAlpha(0.75);
        texture->SetModelUVTranslation(YVector2(0.125, 0.375));
        texture->SetModelUVScaling(YVector2(1.5, 2.5));
        // The codes set here come out as text: alpha source 2 as "Alpha_Black", mapping type 3 as
        // "Cylindrical", planar normal 2 as "Z" and texture use 5 as "BumpNormalMap".
        texture->SetAlphaSource(2);
        texture->SetStoredCropping(1, 2, 3, 4);
        texture->SetMappingType(3);
        texture->SetPlanarMappingNormal(2);
        texture->SetSwapUV(true);
        texture->SetMaterialMode(1);
        texture->SetTextureUse(5);
        // U and V get different wrap modes so that a mix-up of the two would show.
        texture->SetWrapMode(1, 0);
        texture->SetBlendMode(3);
        return texture;
    }

    YMoxMaterial* FullMaterial()
    {
        // No two colours are alike, so one written under another's name fails the test. Opacity
        // and reflectivity differ for the same reason.
        YMoxMaterial* material = AddMaterial("skin");
        material->SetShadingModel("Lambert");
        material->SetDefaultAmbient(0.125, 0.25, 0.5);
        material->SetDefaultDiffuse(0.5, 0.75, 1.0);
        material->SetDefaultSpecular(0.0625, 0.125, 0.25);
        material->SetDefaultEmissive(1.0, 0.5, 0.25);
        material->SetDefaultShininess(0.25);
        material->SetDefaultOpacity(0.5);
        material->SetDefaultReflectivity(0.75);
        return material;
    }

    // A cluster of the mesh node "Skin" (under the root) linked to "Bone",
    // with "Helper" as its associate model, every transform non-trivial.
    YMoxCluster* SkinCluster(YMoxScene& into, YMoxObjectManager& by)
    {
        // The scene and the manager are parameters so that the reader test can build the same
        // nodes a second time under a manager of its own. The transforms, weights and link mode
        // stay at their defaults until FillCluster or the test sets them.
        YMoxNode* bone = by.CreateNode("Bone");
        YMoxNode* helper = by.CreateNode("Helper");
        YMoxNode* skin = by.CreateNode("Skin");
        auto* mesh = static_cast<YMoxMesh*>(by.CreateMesh());
        // Three points are the least that will do: FillCluster weights the points 2 and 0, which
        // must exist in the mesh.
        const YVector4 points[] = {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)};
        EXPECT_TRUE(mesh->SetControlPoints(points, 3));
        for (YMoxNode* node : {bone, helper, skin})
            EXPECT_TRUE(into.GetRootNode()->AddChild(node));
        EXPECT_EQ(skin->SetNodeAttribute(mesh), nullptr);
        YMoxCluster* cluster = by.CreateCluster();
        EXPECT_GE(mesh->AddCluster(cluster), 0);
        cluster->SetLink(bone);
        cluster->SetAssociateModel(helper);
        return cluster;
    }

    // Gives the cluster all that a link record can hold. It needs no link node, so it also serves
    // the cluster that has only a link name.
    static void FillCluster(YMoxCluster& cluster)
    {
        cluster.SetLinkMode(YMoxCluster::eTotalOne);
        cluster.SetUserData("id-7", "bone weights");
        // Point 2 is added before point 0 on purpose: the record must keep the order of adding,
        // with each weight beside its index, and not sort them.
        cluster.AddControlPointIndex(2, 0.25);
        cluster.AddControlPointIndex(0, 1.0);
        cluster.SetTransformTranslation(V(1.0, 2.0, 3.0));
        cluster.SetTransformRotation(V(10.0, 20.0, 30.0));
        cluster.SetTransformScaling(V(1.0, 2.0, 0.5));
        cluster.SetTransformLinkTranslation(V(-4.0, 5.0, 0.5));
        cluster.SetTransformLinkRotation(V(45.0, -30.0, 60.0));
        // Three different factors, none of them zero: the relative matrices need the inverse of
        // the link, and uneven scaling makes them sheared.
        cluster.SetTransformLinkScaling(V(2.0, 1.5, 0.75));
        cluster.SetTransformAssociateModelTranslation(V(0.0, -1.0, 2.0));
        cluster.SetTransformAssociateModelRotation(V(-15.0, 5.0, 90.0));
        cluster.SetTransformAssociateModelScaling(V(1.0, 1.0, 3.0));
        // Setting the parent transform is what brings "TransformParent" into the record. Where it
        // is left unset, as in LinkMatricesCheckedByHand, the field is missing.
        cluster.SetTransformParentTranslation(V(7.0, 8.0, 9.0));
        cluster.SetTransformParentRotation(V(0.0, 0.0, 45.0));
        cluster.SetTransformParentScaling(V(1.0, 2.0, 1.0));
    }
};

// --- textures ----------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SurfacesTest, ATextureWritesEveryMappingFieldInOrder)
{
    YMoxTexture* texture = FullTexture();
    // The same steps write two files, since the order of fields can only be seen in the ASCII text
    // and the types and values are checked in the binary tree.
    const auto steps = [&](YMoxWriterMox5& writer) { Writer::WriteTexture(writer, texture); };
    EXPECT_EQ(AsciiFieldOrder(WriteRecords(false, steps), "Texture"),
              (Names{"Type", "Version", "TextureName", "Media", "Translation", "Scaling", "ModelUVTranslation",
                     "ModelUVScaling", "Rotation", "TextureAlpha", "Texture_Alpha_Source", "Cropping",
                     "Texture_Mapping_Type", "Texture_Planar_Mapping_Normal", "SwapUV", "MaterialMode", "TextureUse",
                     "WrapU", "WrapV", "BlendMode"}));

    const FieldNode document = ReadBinary(WriteRecords(true, steps));
    ASSERT_EQ(document.Count("Texture"), 1);
    const FieldNode& record = document.Get("Texture");
    // The texture was created as plain "wood". The class prefix is part of the written name, both
    // as the record's value and in "TextureName".
    EXPECT_EQ(record.values, (std::vector<std::string>{"Texture::wood"}));
    EXPECT_EQ(record.Get("Type").S(), "TextureVideoClip");
    EXPECT_EQ(record.Get("Version").I(), 202);
    EXPECT_EQ(record.Get("TextureName").S(), "Texture::wood");
    EXPECT_EQ(record.Get("Media").S(), "Video::wood");
    ExpectDoubles(record.Get("Translation"), {0.25, -0.5});
    ExpectDoubles(record.Get("Scaling"), {2.0, 0.5});
    ExpectDoubles(record.Get("ModelUVTranslation"), {0.125, 0.375});
    ExpectDoubles(record.Get("ModelUVScaling"), {1.5, 2.5});
    ExpectDoubles(record.Get("Rotation"), {10.0, 20.0, 30.0});
    ExpectDoubles(record.Get("TextureAlpha"), {0.75});
    EXPECT_EQ(record.Get("Texture_Alpha_Source").S(), "Alpha_Black");
    EXPECT_EQ(record.Get("Cropping").Ints(), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(record.Get("Texture_Mapping_Type").S(), "Cylindrical");
    EXPECT_EQ(record.Get("Texture_Planar_Mapping_Normal").S(), "Z");
    EXPECT_EQ(record.Get("SwapUV").I(), 1);
    EXPECT_EQ(record.Get("MaterialMode").I(), 1);
    EXPECT_EQ(record.Get("TextureUse").S(), "BumpNormalMap");
    EXPECT_EQ(record.Get("WrapU").I(), 1);
    EXPECT_EQ(record.Get("WrapV").I(), 0);
    EXPECT_EQ(record.Get("BlendMode").I(), 3);
    // With nothing animated, the two lists are left out altogether and are not written empty.
    EXPECT_EQ(record.Find("AnimatedProperty"), nullptr);
    EXPECT_EQ(record.Find("Animated"), nullptr);
}

TEST_F(YMoxWriterMox5SurfacesTest, CodesOutsideTheTextTablesTakeTheirFallbackText)
{
    struct Case {
        int mapping, normal, use, alphaSource;
        const char* mappingText;
        const char* normalText;
        const char* useText;
        const char* alphaSourceText;
    };
    // The second and third rows go past both ends of the tables. Mapping codes 9 and -1 fall back
    // to "UV", although code 0 is "None"; normals 5 and -1 fall back to "X", and alpha sources 3
    // and -2 to "None". The texture uses are all known codes.
    const Case cases[] = {
        {6, 0, 0, 0, "UV", "X", "Standard", "None"},
        {9, 5, 0, 3, "UV", "X", "Standard", "None"},
        {-1, -1, 1, -2, "UV", "X", "ShadowMap", "None"},
        {0, 1, 4, 1, "None", "Y", "SphereReflexionMap", "RGB_Intensity"},
        {7, 2, 3, 2, "Environment", "Z", "SphericalReflexionMap", "Alpha_Black"},
    };
    for (const Case& c : cases) {
        // No two rows share a mapping code, so the code alone tells which row failed.
        SCOPED_TRACE(c.mapping);
        YMoxTexture* texture = manager->CreateTexture("t");
        texture->SetMappingType(c.mapping);
        texture->SetPlanarMappingNormal(c.normal);
        texture->SetTextureUse(c.use);
        texture->SetAlphaSource(c.alphaSource);
        const FieldNode document =
            ReadBinary(WriteRecords(true, [&](YMoxWriterMox5& writer) { Writer::WriteTexture(writer, texture); }));
        const FieldNode& record = document.Get("Texture");
        EXPECT_EQ(record.Get("Texture_Mapping_Type").S(), c.mappingText);
        EXPECT_EQ(record.Get("Texture_Planar_Mapping_Normal").S(), c.normalText);
        EXPECT_EQ(record.Get("TextureUse").S(), c.useText);
        EXPECT_EQ(record.Get("Texture_Alpha_Source").S(), c.alphaSourceText);
    }
}

// --- materials ---------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SurfacesTest, AMaterialWritesItsDefaultValuesWithShininessInPercent)
{
    YMoxMaterial* material = FullMaterial();
    const auto steps = [&](YMoxWriterMox5& writer) { Writer::WriteMaterial(writer, material); };
    EXPECT_EQ(AsciiFieldOrder(WriteRecords(false, steps), "Material"),
              (Names{"Version", "ShadingModel", "Ambient", "Diffuse", "Specular", "Emissive", "Shininess", "Alpha",
                     "Reflectivity"}));
    const FieldNode document = ReadBinary(WriteRecords(true, steps));
    const FieldNode& record = document.Get("Material");
    EXPECT_EQ(record.S(), "Material::skin");
    EXPECT_EQ(record.Get("Version").I(), 100);
    // The shading model was set as "Lambert" and is written in lower case.
    EXPECT_EQ(record.Get("ShadingModel").S(), "lambert");
    ExpectDoubles(record.Get("Ambient"), {0.125, 0.25, 0.5});
    ExpectDoubles(record.Get("Diffuse"), {0.5, 0.75, 1.0});
    ExpectDoubles(record.Get("Specular"), {0.0625, 0.125, 0.25});
    ExpectDoubles(record.Get("Emissive"), {1.0, 0.5, 0.25});
    // The material holds shininess as a fraction and the record as a percentage: 0.25 becomes 25.
    // Opacity and reflectivity stay fractions.
    ExpectDoubles(record.Get("Shininess"), {25.0});
    ExpectDoubles(record.Get("Alpha"), {0.5});
    ExpectDoubles(record.Get("Reflectivity"), {0.75});
    EXPECT_EQ(record.Find("AnimatedProperty"), nullptr);
}

TEST_F(YMoxWriterMox5SurfacesTest, AMaterialKeepsValuesAFloatCannotHoldInTheFileAndReadBack)
{
    // The default take's curves hold a float of each value; the file holds
    // the values as given, and the material of a mesh reads them back so
    // (the round trip at the end compares the properties).
    RoundTripAtEnd();
    YMoxMesh* mesh = AddMesh("Ball", {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)}, {});
    YMoxMaterial* material = manager->CreateMaterial("Clay");
    ASSERT_EQ(mesh->AddMaterial(material, 0), 0);
    YMoxLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    // One index for the whole mesh, pointing at entry 0 of its materials, is what makes the mesh
    // use the material.
    element->SetMappingMode(YMoxLayerElement::eAllSame);
    element->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    ASSERT_TRUE(element->SetIndexArray(std::vector<int>{0}.data(), 1));
    // A float nearest to 0.1 is about 0.1000000015 as a double. The exact comparison below would
    // therefore fail if the writer took its value from a curve and not from the property.
    material->SetDefaultAmbient(0.1, 0.7, 0.9);
    material->SetDefaultDiffuse(0.3, 0.6, 0.2);
    material->SetDefaultShininess(0.33);
    material->SetDefaultOpacity(0.6);
    material->SetDefaultReflectivity(0.35);
    const auto steps = [&](YMoxWriterMox5& writer) { Writer::WriteMaterial(writer, material); };
    // Held by value, because the tree returned by ReadBinary ends with this statement and a
    // reference into it would be left dangling.
    const FieldNode record = ReadBinary(WriteRecords(true, steps)).Get("Material");
    ExpectDoubles(record.Get("Ambient"), {0.1, 0.7, 0.9});
    ExpectDoubles(record.Get("Diffuse"), {0.3, 0.6, 0.2});
    // The specular colour is the set's own default.
    ExpectDoubles(record.Get("Specular"), {0.2, 0.2, 0.2});
    // From 0.33 exactly 33 is expected. Going through a float would give about 33.0000013.
    ExpectDoubles(record.Get("Shininess"), {33.0});
    ExpectDoubles(record.Get("Alpha"), {0.6});
    ExpectDoubles(record.Get("Reflectivity"), {0.35});
}

TEST_F(YMoxWriterMox5SurfacesTest, AMaterialAndATextureTwoMeshesShareComeBackOnceAndShared)
{
    // Each mesh's record carries its own copy of both; the reader makes one
    // object of each again.
    RoundTripAtEnd();
    YMoxMaterial* material = manager->CreateMaterial("Clay");
    YMoxTexture* texture = manager->CreateTexture("Grain");
    for (const char* name : {"Left", "Right"}) {
        YMoxMesh* mesh = AddMesh(name, {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)}, {});
        // Both meshes expect index 0, since each counts its own materials. The material and
        // texture objects are the same for both. The sharing is not checked in this body but by
        // the round trip requested at the top.
        ASSERT_EQ(mesh->AddMaterial(material, 0), 0);
        ASSERT_EQ(mesh->AddTexture(texture, 0), 0);
        YMoxLayer* layer = mesh->GetLayer(0);
        // The casts give both elements one pointer type, without which the braced list has no type
        // the loop can use.
        for (YMoxLayerElement* element : {static_cast<YMoxLayerElement*>(layer->GetMaterials()),
                                          static_cast<YMoxLayerElement*>(layer->GetTextures())}) {
            element->SetMappingMode(YMoxLayerElement::eAllSame);
            element->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
            ASSERT_TRUE(element->SetIndexArray(std::vector<int>{0}.data(), 1));
        }
    }
}

TEST_F(YMoxWriterMox5SurfacesTest, NullObjectsWriteNoRecord)
{
    // Starts as true, so that the false expected afterwards can only have come from WriteLink.
    bool linked = true;
    const FieldNode document = ReadBinary(WriteRecords(true, [&](YMoxWriterMox5& writer) {
        Writer::WriteTexture(writer, nullptr);
        Writer::WriteMaterial(writer, nullptr);
        linked = Writer::WriteLink(writer, nullptr);
    }));
    EXPECT_FALSE(linked);
    EXPECT_EQ(document.Find("Texture"), nullptr);
    EXPECT_EQ(document.Find("Material"), nullptr);
    EXPECT_EQ(document.Find("Link"), nullptr);
}

// --- animated channels -------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SurfacesTest, ChannelsKeyedOnSomeTakeAreListedAsAnimatedInOrder)
{
    YMoxTexture* still = AddTexture("still");
    YMoxTexture* fading = AddTexture("fading");
    YMoxTexture* moving = AddTexture("moving");
    YMoxTexture* defaultOnly = AddTexture("defaultOnly");
    YMoxMaterial* glowing = AddMaterial("glowing");
    YMoxMaterial* all = AddMaterial("all");
    YMoxMaterial* plain = AddMaterial("plain");
    Key(*fading, "Walk", ETakeChannel::eTextureAlpha);
    // Keys on the second take only, and on a later component of a vector.
    ASSERT_NE(moving->AddTakeNode("Walk"), nullptr);
    // Scaling is keyed before translation, yet "Translation" is expected first: the order of the
    // list belongs to the writer and not to the keys. The same holds for "glowing", where opacity
    // is keyed before ambient.
    Key(*moving, "Run", ETakeChannel::eTextureScalingY);
    Key(*moving, "Run", ETakeChannel::eTextureTranslationZ);
    // The default take's keys are the record's own values, not animation.
    Key(*defaultOnly, "Default", ETakeChannel::eTextureRotationX);
    Key(*glowing, "Walk", ETakeChannel::eMaterialOpacity);
    Key(*glowing, "Walk", ETakeChannel::eMaterialAmbientG);
    // Walks the enumeration from the first emissive component to shininess, which relies on the
    // material channels lying next to each other in it. All seven names must then be listed, each
    // once, however many of its components are keyed.
    for (int channel = static_cast<int>(ETakeChannel::eMaterialEmissiveR);
         channel <= static_cast<int>(ETakeChannel::eMaterialShininess); channel += 1)
        Key(*all, "Walk", static_cast<ETakeChannel>(channel));
    Key(*plain, "Default", ETakeChannel::eMaterialShininess);

    const FieldNode document = ReadBinary(WriteRecords(true, [&](YMoxWriterMox5& writer) {
        Writer::Fill(writer, *scene);
        for (YMoxTexture* texture : {still, fading, moving, defaultOnly})
            Writer::WriteTexture(writer, texture);
        for (YMoxMaterial* material : {glowing, all, plain})
            Writer::WriteMaterial(writer, material);
        // Emptied, the tables list nothing.
        Writer::Clear(writer);
        Writer::WriteTexture(writer, fading);
        Writer::WriteMaterial(writer, all);
    }));
    struct Expected {
        const char* kind;
        int occurrence;
        Names names;
    };
    // Occurrences count records of one kind in the order written. Texture 4 and material 3 are
    // "fading" and "all" written again after the tables were emptied. The listed names are not
    // always those of the value fields: the texture's "TextureAlpha" is listed as "Alpha", and the
    // material's "Alpha" as "Opacity".
    const Expected expected[] = {
        {"Texture", 0, {}},
        {"Texture", 1, {"Alpha"}},
        {"Texture", 2, {"Translation", "Scaling"}},
        {"Texture", 3, {}},
        {"Material", 0, {"Ambient", "Opacity"}},
        {"Material", 1, {"Emissive", "Ambient", "Diffuse", "Specular", "Opacity", "Reflectivity", "Shininess"}},
        {"Material", 2, {}},
        {"Texture", 4, {}},
        {"Material", 3, {}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.kind) + " " + std::to_string(e.occurrence));
        const FieldNode* record = document.Find(e.kind, e.occurrence);
        ASSERT_NE(record, nullptr);
        if (e.names.empty()) {
            EXPECT_EQ(record->Find("AnimatedProperty"), nullptr);
            EXPECT_EQ(record->Find("Animated"), nullptr);
            continue;
        }
        // Both fields carry the same names in the same order.
        EXPECT_EQ(record->Get("AnimatedProperty").values, e.names);
        EXPECT_EQ(record->Get("Animated").values, e.names);
    }
}

TEST_F(YMoxWriterMox5SurfacesTest, AnimatedListsComeLastInTheRecord)
{
    YMoxMaterial* material = FullMaterial();
    Key(*material, "Walk", ETakeChannel::eMaterialReflectivity);
    const std::string path = WriteRecords(false, [&](YMoxWriterMox5& writer) {
        Writer::Fill(writer, *scene);
        Writer::WriteMaterial(writer, material);
    });
    const Names order = AsciiFieldOrder(path, "Material");
    // Without two entries, stepping back two from the end would leave the list.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(Names(order.end() - 2, order.end()), (Names{"AnimatedProperty", "Animated"}));
}

TEST_F(YMoxWriterMox5SurfacesTest, ManyMaterialsAnswerFromTheTablesFilledOnce)
{
    // Every hundredth material keyed: the records written at both ends and
    // in the middle answer from one fill of a table of many entries. How
    // the fill grows with the count is AnimationFlagsBench's to show.
    constexpr int kCount = 1000;
    std::vector<YMoxMaterial*> materials;
    materials.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        materials.push_back(AddMaterial(("m" + std::to_string(i)).c_str()));
        // Keys the materials 99, 199 and so on up to 999, ten in all.
        if (i % 100 == 99)
            Key(*materials.back(), "Walk", ETakeChannel::eMaterialDiffuseB);
    }
    ASSERT_EQ(scene->GetSceneRegistry()->GetMaterialCount(), kCount);
    // 99, 599 and 999 are keyed; 0, 98 and 500 are not. The neighbours 98 and 99 would show an
    // entry looked up one place off.
    const int written[] = {0, 98, 99, 500, 599, kCount - 1};
    const FieldNode document = ReadBinary(WriteRecords(true, [&](YMoxWriterMox5& writer) {
        Writer::Fill(writer, *scene);
        for (int i : written)
            Writer::WriteMaterial(writer, materials[static_cast<size_t>(i)]);
    }));
    // Here r is the position of the record in the file, and written[r] the material it came from.
    for (int r = 0; r < static_cast<int>(std::size(written)); ++r) {
        const FieldNode* record = document.Find("Material", r);
        ASSERT_NE(record, nullptr);
        if (written[r] % 100 == 99)
            EXPECT_EQ(record->Get("Animated").values, Names{"Diffuse"}) << written[r];
        else
            EXPECT_EQ(record->Find("Animated"), nullptr) << written[r];
    }
}

// --- links -------------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SurfacesTest, ALinkWritesItsWeightsAndFourMatrices)
{
    YMoxCluster* cluster = SkinCluster(*scene, *manager);
    FillCluster(*cluster);
    bool linked = false;
    const auto steps = [&](YMoxWriterMox5& writer) { linked = Writer::WriteLink(writer, cluster); };
    EXPECT_EQ(AsciiFieldOrder(WriteRecords(false, steps), "Link"),
              (Names{"Mode", "UserData", "Indexes", "Weights", "Transform", "TransformLink", "AssociateModel",
                     "TransformParent"}));
    EXPECT_TRUE(linked);
    const FieldNode document = ReadBinary(WriteRecords(true, steps));
    ASSERT_EQ(document.Count("Link"), 1);
    const FieldNode& record = document.Get("Link");
    EXPECT_EQ(record.S(), "Model::Bone");
    EXPECT_EQ(record.Get("Mode").S(), "Total1");
    EXPECT_EQ(record.Get("UserData").values, (Names{"id-7", "bone weights"}));
    EXPECT_EQ(record.Get("Indexes").Ints(), (std::vector<int64_t>{2, 0}));
    ExpectDoubles(record.Get("Weights"), {0.25, 1.0});

    // "Transform" is the transform relative to the link: a point through
    // M_transform, then through the inverse of M_link.
    const YMathMatrix link = Compose(V(-4.0, 5.0, 0.5), V(45.0, -30.0, 60.0), V(2.0, 1.5, 0.75));
    const YMathMatrix transform = Compose(V(1.0, 2.0, 3.0), V(10.0, 20.0, 30.0), V(1.0, 2.0, 0.5));
    const YMathMatrix associate = Compose(V(0.0, -1.0, 2.0), V(-15.0, 5.0, 90.0), V(1.0, 1.0, 3.0));
    ExpectMatrix(record.Get("TransformLink"), link);
    // The looser tolerance allows for the inverse being worked out here by another method than the
    // writer's. "TransformLink" above involves no inverse and keeps the tight one.
    ExpectMatrix(record.Get("Transform"), Product(transform, Inverse(link)), 1e-9);
    ExpectMatrix(record.Get("TransformParent"), Compose(V(7.0, 8.0, 9.0), V(0.0, 0.0, 45.0), V(1.0, 2.0, 1.0)));
    const FieldNode& model = record.Get("AssociateModel");
    EXPECT_EQ(model.S(), "Model::Helper");
    // The associate model's matrix is relative to the link as well, and lies in its own nested
    // record, so it does not clash with the cluster's "Transform".
    ExpectMatrix(model.Get("Transform"), Product(associate, Inverse(link)), 1e-9);
    // The link composed back gives the cluster's transform, as a reader
    // composes it.
    YMathMatrix written;
    const std::vector<double> values = record.Get("Transform").Doubles();
    for (int i = 0; i < 16; ++i)
        written.m[i / 4][i % 4] = values[static_cast<size_t>(i)];
    // Multiplying by the link on the right cancels the inverse: transform * inverse(link) * link
    // is the transform again.
    const YMathMatrix back = Product(written, link);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back.m[i / 4][i % 4], transform.m[i / 4][i % 4], 1e-9) << i;
    // The written names are stored in the cluster.
    EXPECT_EQ(std::string(cluster->GetLinkName().Buffer()), "Model::Bone");
}

TEST_F(YMoxWriterMox5SurfacesTest, LinkMatricesCheckedByHand)
{
    // The link turned a quarter about Z, the transform moved one along X:
    // relative to the link the origin goes to (1, 0, 0), turned back a
    // quarter: (0, -1, 0); the axes turn back a quarter too.
    YMoxCluster* cluster = SkinCluster(*scene, *manager);
    cluster->SetAssociateModel(nullptr);
    cluster->SetTransformLinkRotation(V(0.0, 0.0, 90.0));
    cluster->SetTransformTranslation(V(1.0, 0.0, 0.0));
    const FieldNode document =
        ReadBinary(WriteRecords(true, [&](YMoxWriterMox5& writer) { (void)Writer::WriteLink(writer, cluster); }));
    const FieldNode& record = document.Get("Link");
    // The rows are the images of the X, Y and Z axes and then of the origin: X goes to (0, -1, 0),
    // Y to (1, 0, 0), Z stays, and the origin lands on (0, -1, 0).
    const std::vector<double> expected = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const std::vector<double> values = record.Get("Transform").Doubles();
    ASSERT_EQ(values.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-12) << i;
    // The defaults: additive mode, no associate model, no parent.
    EXPECT_EQ(record.Get("Mode").S(), "Additive");
    EXPECT_EQ(record.Find("AssociateModel"), nullptr);
    EXPECT_EQ(record.Find("TransformParent"), nullptr);
}

TEST_F(YMoxWriterMox5SurfacesTest, LinkModesOutsideAdditiveAndTotalOneWriteNoMode)
{
    const struct {
        int mode;
        const char* text; // null: no "Mode"
    } cases[] = {{0, nullptr}, {1, "Additive"}, {2, "Total1"}, {3, nullptr}, {-1, nullptr}};
    YMoxCluster* cluster = SkinCluster(*scene, *manager);
    // Identical transform and link: "Transform" is the identity.
    cluster->SetTransformTranslation(V(3.0, -2.0, 1.0));
    cluster->SetTransformRotation(V(30.0, 60.0, -10.0));
    cluster->SetTransformLinkTranslation(V(3.0, -2.0, 1.0));
    cluster->SetTransformLinkRotation(V(30.0, 60.0, -10.0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // One cluster is written five times, each time to a file of its own, with only the mode
        // changed. A mode without text drops that one field; the link is still written and
        // WriteLink still answers true.
        cluster->SetLinkMode(c.mode);
        const FieldNode document = ReadBinary(
            WriteRecords(true, [&](YMoxWriterMox5& writer) { EXPECT_TRUE(Writer::WriteLink(writer, cluster)); }));
        const FieldNode& record = document.Get("Link");
        if (c.text)
            EXPECT_EQ(record.Get("Mode").S(), c.text);
        else
            EXPECT_EQ(record.Find("Mode"), nullptr);
        // "UserData" is present although this cluster was given none.
        EXPECT_NE(record.Find("UserData"), nullptr);
        YMathMatrix identity;
        MatrixSetIdentity(identity);
        ExpectMatrix(record.Get("Transform"), identity, 1e-12);
    }
}

TEST_F(YMoxWriterMox5SurfacesTest, AClusterWithoutLinkNodeWritesNothing)
{
    YMoxCluster* named = manager->CreateCluster();
    named->SetLinkName("Model::Gone");
    // Filled completely, so that the missing link node is the only ground for refusing it. A link
    // name alone does not count.
    FillCluster(*named);
    YMoxCluster* gone = SkinCluster(*scene, *manager);
    YMoxNode* bone = gone->GetLink();
    ASSERT_TRUE(manager->DestroyNode(bone, false));
    // Destroying the node must have cleared the cluster's link, otherwise the second case would
    // not test a cluster without one.
    ASSERT_EQ(gone->GetLink(), nullptr);
    std::vector<bool> answers;
    const FieldNode document = ReadBinary(WriteRecords(true, [&](YMoxWriterMox5& writer) {
        answers.push_back(Writer::WriteLink(writer, named));
        answers.push_back(Writer::WriteLink(writer, gone));
    }));
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(document.Find("Link"), nullptr);
}

// --- through the native reader -----------------------------------------------------------------

TEST_F(YMoxWriterMox5SurfacesTest, TheReaderReadsTheRecordsBackAsWritten)
{
    YMoxTexture* texture = FullTexture();
    YMoxMaterial* material = FullMaterial();
    YMoxCluster* cluster = SkinCluster(*scene, *manager);
    FillCluster(*cluster);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        const std::string path = WriteRecords(binary, [&](YMoxWriterMox5& writer) {
            Writer::WriteTexture(writer, texture);
            Writer::WriteMaterial(writer, material);
            EXPECT_TRUE(Writer::WriteLink(writer, cluster));
        });

        // The same scene built again, its texture, material and cluster
        // read from the file.
        YMoxObjectManager readManager;
        YMoxScene* read = readManager.CreateScene();
        YMoxCluster* readCluster = SkinCluster(*read, readManager);
        // The placeholder names must be replaced by those in the records. The comparison below
        // reports its differences under "Texture::wood" and none about a name.
        YMoxTexture* readTexture = readManager.CreateTexture("x");
        YMoxMaterial* readMaterial = readManager.CreateMaterial("x");
        ASSERT_TRUE(read->GetSceneRegistry()->AddTexture(readTexture));
        ASSERT_TRUE(read->GetSceneRegistry()->AddMaterial(readMaterial));
        YMoxReaderMox reader(&readManager, nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        ASSERT_TRUE(Reader::IsVersion5(reader));
        YMoxFieldFile& file = *reader.GetFile();
        ASSERT_TRUE(file.SelectSection(0));
        // Each step expects its record to be open already: FieldReadBegin enters it, the step
        // reads the fields within, and FieldReadEnd leaves it so that the next record can be found
        // at the top level.
        ASSERT_TRUE(file.FieldReadBegin(kind::kTexture));
        EXPECT_TRUE(Reader::ReadTexture(reader, *readTexture));
        file.FieldReadEnd();
        ASSERT_TRUE(file.FieldReadBegin(kind::kMaterial));
        EXPECT_TRUE(Reader::ReadMaterial(reader, *readMaterial));
        file.FieldReadEnd();
        ASSERT_TRUE(file.FieldReadBegin(geometryread::kLink));
        EXPECT_TRUE(Reader::ReadCluster(reader, *readCluster));
        file.FieldReadEnd();
        EXPECT_TRUE(reader.Close());
        // The reader finds the link and associate model by name after the
        // whole scene is read; here they are the scene's own nodes.
        EXPECT_EQ(std::string(readCluster->GetLinkName().Buffer()), "Model::Bone");
        EXPECT_EQ(std::string(readCluster->GetAssociateModelName().Buffer()), "Model::Helper");

        // A version-5 texture record holds the U and V of the translation
        // and scaling only: their Z reads back as the default.
        const std::vector<std::string> losses = {
            "textures/Texture::wood: property \"Translation\" {0.25, -0.5, 7} != {0.25, -0.5, 0}",
            "textures/Texture::wood: property \"Scaling\" {2, 0.5, 3} != {2, 0.5, 1}",
            "textures/Texture::wood take/Default/Translation/Z: curve default 7 != 0",
            "textures/Texture::wood take/Default/Scaling/Z: curve default 3 != 1",
        };
        // Compared with the full list, so a difference beyond these four fails the test, and so
        // does one of the four no longer occurring.
        EXPECT_EQ(moxsamples::CompareScenes(*scene, *read), losses);
        // What the comparison does not look at.
        EXPECT_EQ(readTexture->GetAlphaSource(), 2);
        EXPECT_EQ(readTexture->GetCropping3(), 3);
        EXPECT_EQ(readTexture->GetModelUVTranslation().y, 0.375);
        EXPECT_EQ(readTexture->GetModelUVScaling().x, 1.5);
        EXPECT_EQ(readTexture->GetPlanarMappingNormal(), 2);
        EXPECT_EQ(readTexture->GetMaterialMode(), 1);
        EXPECT_TRUE(readTexture->GetSwapUV());
        EXPECT_DOUBLE_EQ(readTexture->GetDefaultAlpha(), 0.75);
        // Written as 25 percent and turned back into the fraction on reading.
        EXPECT_EQ(readMaterial->GetShininess(), 0.25);
        EXPECT_TRUE(readCluster->IsTransformParentSet());
        EXPECT_TRUE(readCluster->GetTransformParentMatrix() == cluster->GetTransformParentMatrix());
        EXPECT_TRUE(readCluster->GetTransformAssociateModelMatrix() == cluster->GetTransformAssociateModelMatrix());
    }
}

TEST_F(YMoxWriterMox5SurfacesTest, AClusterWhoseLinkIsScaledUnevenlyRoundTrips)
{
    // Relative to a link scaled unevenly a transform is sheared: the
    // reader composes it with the link again before splitting it.
    // The matrices come back within rounding (the comparison's tolerance),
    // not to the last bit, so the second file is not byte for byte the
    // first.
    RoundTripAtEnd();
    // Set before the body ends, because the round trip that consults it runs afterwards. The
    // scenes are still compared; only the comparison of the two files is turned off.
    roundTrip.compareSecondWrite = false;
    FillCluster(*SkinCluster(*scene, *manager));
}

} // namespace
