// The native reader's geometry steps: meshes with every layer element kind
// and mode, nurbs with weights, patches and blend shapes written by the
// version-6000 writer in each encoding and read back through the steps;
// then one table of hostile model blocks made by hand, each read to its
// sound outcome.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "support/NativeReaderFixture.h"

// Reaches the reader's geometry steps.
class YMoxReaderMoxTestAccess {
public:
    // EnterModel calls this after Open, so a test that changes the fixture's options before
    // ReadBack steers the step that runs next.
    static void SetOptions(YMoxReaderMox& reader, YStreamOptionsMox* options) { reader.mOptions = options; }
    static bool ReadMesh(YMoxReaderMox& reader, YMoxMesh& mesh) { return reader.ReadMesh(mesh); }
    static bool ReadNurb(YMoxReaderMox& reader, YMoxNurb& nurb) { return reader.ReadNurb(nurb); }
    static bool ReadPatch(YMoxReaderMox& reader, YMoxPatch& patch) { return reader.ReadPatch(patch); }
    // The four parsers are static and all return int, so they fit one function pointer type and
    // the table of texts can run them without a reader or a file.
    static int ParseMappingMode(const char* text) { return YMoxReaderMox::ParseMappingMode(text); }
    static int ParseReferenceMode(const char* text) { return YMoxReaderMox::ParseReferenceMode(text); }
    static int ParseBlendMode(const char* text) { return YMoxReaderMox::ParseBlendMode(text); }
    static int ParsePatchType(const char* text) { return YMoxReaderMox::ParsePatchType(text); }
};

namespace {

using Access = YMoxReaderMoxTestAccess;
using namespace moxschema;

// The count is asserted before the loop because the index runs over both point arrays. A failed
// ASSERT leaves only this helper, so the calling test goes on. Pass withWeights as false where w
// is not part of the comparison, as for meshes and shapes.
void ExpectSamePoints(const YMoxGeometryBase& read, const YMoxGeometryBase& written, bool withWeights)
{
    ASSERT_EQ(read.GetControlPointsCount(), written.GetControlPointsCount());
    for (int i = 0; i < read.GetControlPointsCount(); ++i) {
        const YVector4& r = read.GetControlPoints()[i];
        const YVector4& w = written.GetControlPoints()[i];
        // The comparison is exact, without a tolerance. The tests therefore use coordinates such
        // as 0.25, 0.5 and 1.25, which a double holds without rounding.
        EXPECT_EQ(r.x, w.x) << "point " << i;
        EXPECT_EQ(r.y, w.y) << "point " << i;
        EXPECT_EQ(r.z, w.z) << "point " << i;
        if (withWeights) {
            EXPECT_EQ(r.w, w.w) << "point " << i;
        }
    }
}

// Polygon count and then each polygon's size are asserted before any vertex is fetched, so a mesh
// that reads back shorter ends the helper instead of being indexed past its end.
void ExpectSamePolygons(const YMoxMesh& read, const YMoxMesh& written)
{
    ASSERT_EQ(read.GetPolygonCount(), written.GetPolygonCount());
    for (int p = 0; p < read.GetPolygonCount(); ++p) {
        ASSERT_EQ(read.GetPolygonSize(p), written.GetPolygonSize(p)) << "polygon " << p;
        for (int v = 0; v < read.GetPolygonSize(p); ++v)
            EXPECT_EQ(read.GetPolygonVertex(p, v), written.GetPolygonVertex(p, v)) << "polygon " << p;
    }
}

// The polygons of a mesh as lists of point indices.
std::vector<std::vector<int>> Polygons(const YMoxMesh& mesh)
{
    std::vector<std::vector<int>> polygons;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        polygons.emplace_back();
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v)
            polygons.back().push_back(mesh.GetPolygonVertex(p, v));
    }
    return polygons;
}

// Carries a block from writing to checking. A file comes from WriteScene or from WriteModelBlock,
// ReadBack opens it and enters the named model, and one reader step fills a fresh attribute. The
// last error of the reader and of its file are kept in the members below for checks made after the
// reader has gone. The members are public because the checks in the table of hostile cases are
// lambdas outside the class.
class YMoxReaderMoxGeometryTest : public moxtest::NativeReaderFixture {
public:
    // Opens the file with the reader and enters the block of the model of
    // that name (without prefix) in "Objects".
    bool EnterModel(YMoxReaderMox& reader, const std::string& path, const char* name)
    {
        if (!reader.Open(path.c_str()))
            return false;
        // The step runs directly on the model's block, so the options it needs are put into the
        // reader here, before it starts.
        Access::SetOptions(reader, options.get());
        YMoxFieldFile& file = *reader.GetFile();
        // On success nothing opened here is ended: the file stays inside "Objects" and the model's
        // block, which is the position the step reads from.
        if (!file.SelectSection(0) || !file.FieldReadBegin(section::kObjects) || !file.FieldReadBlockBegin())
            return false;
        // The first string of a model field carries the prefix, so the model "M" is looked up as
        // "Model::M".
        const std::string wanted = std::string("Model::") + name;
        // Each turn begins the next model field. One with another name has to be ended before the
        // search can go on, while the matching one stays open and its block is entered.
        while (file.FieldReadBegin(kind::kModel)) {
            if (wanted == file.FieldReadString())
                return file.FieldReadBlockBegin();
            file.FieldReadEnd();
        }
        return false;
    }

    // A new attribute of the kind read from the model's block of the file.
    template <class T>
    T* ReadBack(const std::string& path, const char* name, bool (*step)(YMoxReaderMox&, T&),
                std::string* message = nullptr, bool* answer = nullptr)
    {
        // Each call uses a reader of its own, so the errors copied below belong to this one read
        // and not to an earlier one.
        YMoxReaderMox reader(manager.get(), nullptr);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(EnterModel(reader, path, name)) << name;
        // The typed null pointer only selects the Make overload for T. That overload returns the
        // base type, and the cast back holds because each overload creates the very kind its
        // parameter names.
        T* read = static_cast<T*>(Make(static_cast<T*>(nullptr)));
        const bool ok = step(reader, *read);
        if (answer)
            *answer = ok;
        if (message)
            *message = moxtest::ReaderMessage(reader);
        // The errors are copied while reader and file are still open. Both are out of reach once
        // this function returns, and ExpectNurb looks at the copies.
        lastReaderError = reader.GetError().GetLastErrorID();
        lastReaderText = reader.GetError().GetLastErrorString();
        lastFileError = reader.GetFile()->GetLastErrorID();
        lastFileText = reader.GetFile()->GetLastErrorString();
        EXPECT_TRUE(reader.Close());
        return read;
    }

    // A file whose "Objects" hold the model "M" with the block written.
    std::string WriteModelBlock(const std::function<void(YMoxFieldFile&)>& write, bool binary)
    {
        // Every call takes a new path, so a case never reads what another case or the other
        // encoding has written.
        const std::string path = NextFile();
        YMoxObjectStorePtr file = YMoxObjectStore::Create();
        EXPECT_TRUE(file->ProjectCreate(path.c_str(), binary));
        file->FieldWriteBegin(section::kObjects);
        file->FieldWriteBlockBegin();
        file->FieldWriteBegin(kind::kModel);
        file->FieldWriteString("Model::M");
        // This second string stays "Mesh" even when the callback writes a nurb or a patch.
        // EnterModel compares only the first string and the test picks the step itself, so the
        // text does not decide what is read.
        file->FieldWriteString("Mesh");
        file->FieldWriteBlockBegin();
        // The callback writes straight into the model's open block. It must end each field and
        // block it begins, or the ends below would close the wrong level.
        write(*file);
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
        // An id of -1 means no error. It is checked before the close, so a failed write shows up
        // here and not as a puzzling read later.
        EXPECT_EQ(file->GetLastErrorID(), -1) << file->GetLastErrorString();
        // The file is closed before its path is handed out, since the reader opens that path
        // again.
        EXPECT_TRUE(file->ProjectClose());
        return path;
    }
    // The name "M" matches the one WriteModelBlock writes, so these shortcuts fit only files made
    // by it.
    YMoxMesh* ReadMesh(const std::string& path, std::string* message = nullptr)
    {
        return ReadBack<YMoxMesh>(path, "M", Access::ReadMesh, message);
    }
    YMoxNurb* ReadNurb(const std::string& path, std::string* message = nullptr, bool* answer = nullptr)
    {
        return ReadBack<YMoxNurb>(path, "M", Access::ReadNurb, message, answer);
    }

    // The parameter is never read, which is why ReadBack can pass null. A new attribute kind needs
    // one more overload here before ReadBack can be used for it.
    YMoxNodeAttribute* Make(YMoxMesh*) { return manager->CreateMesh(); }
    YMoxNodeAttribute* Make(YMoxNurb*) { return manager->CreateNurb(); }
    YMoxNodeAttribute* Make(YMoxPatch*) { return manager->CreatePatch(); }

    // These hold the errors of the latest ReadBack only, and each call overwrites all four. The
    // value -1 stands for no error, because 0 is a real reader code: an unknown nurb form reports
    // it.
    int lastReaderError = -1;
    std::string lastReaderText;
    int lastFileError = -1;
    std::string lastFileText;
};

// --- texts -------------------------------------------------------------------------------------

TEST(YMoxReaderMoxGeometryTexts, TextsGiveTheirCodesAndAnyOtherTextZero)
{
    struct Case {
        int (*parse)(const char*);
        const char* text;
        int code;
    };
    // Zero is both a real code and the fallback, so "indextodirect" cannot be told from "Direct",
    // nor "add" from "Translucent". Mapping, reference and blend texts must match in case. Patch
    // types ignore case, as "CARDINAL" giving 2 shows, and an unknown one such as "Hermite" gives
    // 4, the code of "Linear".
    const Case cases[] = {
        {Access::ParseMappingMode, "ByVertice", 1},         {Access::ParseMappingMode, "ByPolygonVertex", 2},
        {Access::ParseMappingMode, "ByPolygon", 3},         {Access::ParseMappingMode, "AllSame", 4},
        {Access::ParseMappingMode, "byvertice", 0},         {Access::ParseMappingMode, "", 0},
        {Access::ParseMappingMode, "NoMappingInformation", 0},
        {Access::ParseReferenceMode, "Direct", 0},          {Access::ParseReferenceMode, "Index", 1},
        {Access::ParseReferenceMode, "IndexToDirect", 2},   {Access::ParseReferenceMode, "indextodirect", 0},
        {Access::ParseBlendMode, "Translucent", 0},         {Access::ParseBlendMode, "Add", 1},
        {Access::ParseBlendMode, "Modulate", 2},            {Access::ParseBlendMode, "Modulate2", 3},
        {Access::ParseBlendMode, "MaxBlend", 4},            {Access::ParseBlendMode, "add", 0},
        {Access::ParsePatchType, "Bezier", 0},              {Access::ParsePatchType, "bezierquadric", 1},
        {Access::ParsePatchType, "CARDINAL", 2},            {Access::ParsePatchType, "bspline", 3},
        {Access::ParsePatchType, "Linear", 4},              {Access::ParsePatchType, "Hermite", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.text), c.code) << c.text;
}

// --- meshes written by the writer ----------------------------------------------------------------

TEST_F(YMoxReaderMoxGeometryTest, MeshPointsPolygonsAndNormalsReadBackInEveryEncoding)
{
    // A triangle and a four-sided polygon of different sizes share points 1 and 2, so both the
    // place where a polygon ends and the order of its points have to survive the file.
    YMoxMesh* mesh = AddMesh("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 2, 1.25}}, {{0, 1, 2}, {2, 1, 3, 4}});
    ASSERT_TRUE(mesh->InitNormals(5));
    // Only y changes from point to point, 0 to 1 in steps of 0.25, so the check of y below also
    // proves the order of the normals.
    for (int i = 0; i < 5; ++i)
        mesh->GetNormals()[i] = YVector4(0, 0.25 * i, 1);
    // The same mesh in memory is written once per format and serves as the expected value for each
    // file.
    for (const int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(format);
        YMoxMesh* read = ReadBack<YMoxMesh>(path, "Tri", Access::ReadMesh);
        ExpectSamePoints(*read, *mesh, false);
        ExpectSamePolygons(*read, *mesh);
        // The layer and its normals are asserted because the lines after them use the pointers. A
        // missing element would otherwise end the whole test program.
        ASSERT_NE(read->GetLayer(0), nullptr);
        const YMoxLayerElementNormal* normals = read->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), YMoxLayerElement::eByVertice);
        EXPECT_EQ(normals->GetReferenceMode(), YMoxLayerElement::eDirect);
        ASSERT_EQ(normals->GetDirectCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(normals->GetDirectAt(i).y, 0.25 * i);
    }
}

// One element of a kind in layer 0 of its own mesh, for every mapping and
// reference; read back with what the format keeps of it.
TEST_F(YMoxReaderMoxGeometryTest, EveryElementKindReadsBackWithEachMappingAndReference)
{
    // Remembers what was put into each mesh, so the reading loop can work out from kind, mapping
    // and reference what the file should give back.
    struct Made {
        std::string name;
        YMoxMesh* mesh;
        int kind;
        int mapping;
        int reference;
    };
    std::vector<Made> made;
    // One entry for each corner of the single triangle. The values use only 0 and 1, matching the
    // two direct entries added to the kinds that have them.
    const std::vector<int> indices{0, 1, 0};
    for (int kind = YMoxLayerElement::eNormal; kind <= YMoxLayerElement::eVertexColor; ++kind)
        for (int mapping = 0; mapping <= YMoxLayerElement::eAllSame; ++mapping)
            for (int reference = 0; reference <= YMoxLayerElement::eIndexToDirect; ++reference) {
                // The name carries the combination: "K2M1R0" is kind 2, mapping 1, reference 0. It
                // must be unique because the model is found by it, and it tells in the trace which
                // combination failed.
                const std::string name = "K" + std::to_string(kind) + "M" + std::to_string(mapping) + "R" +
                                         std::to_string(reference);
                YMoxMesh* mesh = AddMesh(name.c_str(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
                YMoxLayer* layer = mesh->GetLayer(0);
                YMoxNodeProperties* node = mesh->GetNode()->GetNodeProperties();
                // Works for every element class, since the parameter type is deduced. The unique
                // pointer is taken by value and handed back, so ownership passes through to the
                // caller. The index array is set in every reference mode, even "Direct", so that
                // the read shows where the format drops it.
                auto fill = [&](auto element) {
                    element->SetMappingMode(mapping);
                    element->SetReferenceMode(reference);
                    EXPECT_TRUE(element->SetIndexArray(indices.data(), 3));
                    return element;
                };
                switch (kind) {
                case YMoxLayerElement::eNormal: {
                    auto e = fill(std::make_unique<YMoxLayerElementNormal>());
                    e->AddDirect(YVector4(0, 0, 1));
                    e->AddDirect(YVector4(0, 1, 0));
                    layer->SetNormals(std::move(e));
                    break;
                }
                case YMoxLayerElement::eMaterial: {
                    auto e = fill(std::make_unique<YMoxLayerElementMaterial>());
                    for (const char* m : {"A", "B"}) {
                        YMoxMaterial* material = manager->CreateMaterial((name + m).c_str());
                        // The material is connected to the mesh's node as well as added to the
                        // element. The checks below expect the indices to come back but no direct
                        // entries, because a mesh step run alone gives the element only what the
                        // mesh's block holds.
                        EXPECT_TRUE(node->ConnectSrc(material->GetMaterialProperties()));
                        e->AddDirect(material);
                    }
                    layer->SetMaterials(std::move(e));
                    break;
                }
                case YMoxLayerElement::eTexture: {
                    auto e = fill(std::make_unique<YMoxLayerElementTexture>());
                    e->SetReferenceMode(reference);
                    e->SetBlendMode(YMoxLayerElementTexture::eModulate2);
                    e->SetAlpha(0.5);
                    for (const char* t : {"A", "B"}) {
                        YMoxTexture* texture = manager->CreateTexture((name + t).c_str());
                        // As with materials, the texture is tied to the node and listed in the
                        // element, and only the element's own values are expected back from the
                        // step.
                        EXPECT_TRUE(node->ConnectSrc(texture->GetTextureProperties()));
                        e->AddDirect(texture);
                    }
                    layer->SetTextures(std::move(e));
                    break;
                }
                // This kind gets no direct entries. Its whole content is the index array that fill
                // has set.
                case YMoxLayerElement::ePolygonGroup:
                    layer->SetPolygonGroups(fill(std::make_unique<YMoxLayerElementPolygonGroup>()));
                    break;
                case YMoxLayerElement::eUV: {
                    auto e = fill(std::make_unique<YMoxLayerElementUV>());
                    e->AddDirect(YVector2(0.25, 0.5));
                    e->AddDirect(YVector2(1, 0.75));
                    layer->SetUVs(std::move(e));
                    break;
                }
                // The loop ends at eVertexColor and the other kinds have their own case, so this
                // branch stands for vertex colours. A new kind inside the loop's range would land
                // here unnoticed.
                default: {
                    auto e = fill(std::make_unique<YMoxLayerElementVertexColor>());
                    e->AddDirect(YMoxColor(0.25, 0.5, 0.75, 1));
                    e->AddDirect(YMoxColor(1, 0, 0.5, 0.25));
                    layer->SetVertexColors(std::move(e));
                    break;
                }
                }
                // Reading starts only after all meshes exist, so one file per format holds every
                // combination. The raw pointer is used later as the expected value.
                made.push_back({name, mesh, kind, mapping, reference});
            }

    for (const int format : moxtest::kNativeFormats) {
        const std::string path = WriteScene(format);
        for (const Made& m : made) {
            SCOPED_TRACE(m.name + " format " + std::to_string(format));
            YMoxMesh* written = m.mesh;
            YMoxMesh* read = ReadBack<YMoxMesh>(path, m.name.c_str(), Access::ReadMesh);
            const YMoxLayerElement* source = written->GetLayer(0)->GetLayerElementOfType(m.kind);
            // Each mesh has a single element, so a file that leaves it out may give a mesh without
            // any layer. The count is tested first so that layer 0 is not asked for when there is
            // none.
            const YMoxLayerElement* element =
                read->GetLayerCount() > 0 ? read->GetLayer(0)->GetLayerElementOfType(m.kind) : nullptr;
            // What the format leaves out: materials, textures and polygon
            // groups by "Direct", colours and UVs by "Index".
            const bool leftOut =
                (m.reference == YMoxLayerElement::eDirect &&
                 (m.kind == YMoxLayerElement::eMaterial || m.kind == YMoxLayerElement::eTexture ||
                  m.kind == YMoxLayerElement::ePolygonGroup)) ||
                (m.reference == YMoxLayerElement::eIndex &&
                 (m.kind == YMoxLayerElement::eUV || m.kind == YMoxLayerElement::eVertexColor));
            // For example, a material element with reference "Direct" must be absent, while a
            // normal element with the same reference goes on to the checks below.
            if (leftOut) {
                EXPECT_EQ(element, nullptr);
                continue;
            }
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->GetMappingMode(), m.mapping);
            EXPECT_EQ(element->GetReferenceMode(), m.reference);
            // Normals carry no index array in the file; colours and UVs one
            // only through "IndexToDirect".
            const bool indexed = m.kind == YMoxLayerElement::eMaterial || m.kind == YMoxLayerElement::eTexture ||
                                 m.kind == YMoxLayerElement::ePolygonGroup ||
                                 (m.kind != YMoxLayerElement::eNormal &&
                                  m.reference == YMoxLayerElement::eIndexToDirect);
            // An empty vector stands for no index array. A normal element by "Index" therefore
            // comes back with its reference mode intact but without indices.
            EXPECT_EQ(element->GetIndexArray(), indexed ? indices : std::vector<int>());
            // The source was already made in memory, so both casts follow the kind the mesh was
            // built with. Mapping, reference and indices are compared above; only the contents
            // special to a kind remain.
            switch (m.kind) {
            case YMoxLayerElement::eNormal: {
                const auto& r = static_cast<const YMoxLayerElementNormal*>(element)->GetDirectArray();
                const auto& w = static_cast<const YMoxLayerElementNormal*>(source)->GetDirectArray();
                ASSERT_EQ(r.size(), w.size());
                // The fourth component is not compared, because a normal is read as three numbers.
                for (size_t i = 0; i < r.size(); ++i)
                    EXPECT_TRUE(r[i].x == w[i].x && r[i].y == w[i].y && r[i].z == w[i].z);
                break;
            }
            case YMoxLayerElement::eTexture: {
                const auto* textures = static_cast<const YMoxLayerElementTexture*>(element);
                EXPECT_EQ(textures->GetBlendMode(), YMoxLayerElementTexture::eModulate2);
                EXPECT_EQ(textures->GetAlpha(), 0.5);
                EXPECT_EQ(textures->GetDirectCount(), 0);
                break;
            }
            case YMoxLayerElement::eMaterial:
                EXPECT_EQ(static_cast<const YMoxLayerElementMaterial*>(element)->GetDirectCount(), 0);
                break;
            case YMoxLayerElement::eUV: {
                const auto& r = static_cast<const YMoxLayerElementUV*>(element)->GetDirectArray();
                ASSERT_EQ(r.size(), 2u);
                EXPECT_TRUE(r[0].x == 0.25 && r[0].y == 0.5 && r[1].x == 1 && r[1].y == 0.75);
                break;
            }
            case YMoxLayerElement::eVertexColor: {
                const auto& r = static_cast<const YMoxLayerElementVertexColor*>(element)->GetDirectArray();
                ASSERT_EQ(r.size(), 2u);
                EXPECT_TRUE(r[1].red == 1 && r[1].green == 0 && r[1].blue == 0.5 && r[1].alpha == 0.25);
                break;
            }
            // Polygon groups come here: they consist of the index array alone, which has already
            // been compared.
            default:
                break;
            }
        }
    }
}

// The UVs encode their origin, with u as the layer and v as the place in the array. Had the two
// elements been swapped or both put into one layer, u would show it.
TEST_F(YMoxReaderMoxGeometryTest, SecondLayerAndItsElementsReadBack)
{
    YMoxMesh* mesh = AddMesh("Two", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (int l = 0; l < 2; ++l) {
        if (l == 1) {
            // AddMesh has already made layer 0, so the first layer created here must get index 1.
            ASSERT_EQ(mesh->CreateLayer(), 1);
        }
        auto uvs = std::make_unique<YMoxLayerElementUV>();
        uvs->SetMappingMode(YMoxLayerElement::eByVertice);
        for (int i = 0; i < 3; ++i)
            uvs->AddDirect(YVector2(l, i));
        mesh->GetLayer(l)->SetUVs(std::move(uvs));
    }
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    std::string message;
    YMoxMesh* read = ReadBack<YMoxMesh>(path, "Two", Access::ReadMesh, &message);
    ASSERT_EQ(read->GetLayerCount(), 2);
    for (int l = 0; l < 2; ++l) {
        const YMoxLayerElementUV* uvs = read->GetLayer(l)->GetUVs();
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetDirectAt(2).x, l);
        EXPECT_EQ(uvs->GetDirectAt(2).y, 2);
    }
    // An empty message means that each element found its layer and nothing was left over.
    EXPECT_EQ(message, "");
}

// --- nurbs and patches --------------------------------------------------------------------------

TEST_F(YMoxReaderMoxGeometryTest, NurbWithWeightsKnotsAndFormsReadsBack)
{
    // The two directions differ in every value that is set: 5 by 4 points, orders 4 and 3, forms
    // open and periodic, steps 6 and 7. A reader that swaps U and V cannot pass.
    auto* nurb = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(nurb->InitControlPoints(5, YMoxNurb::eOpen, 4, YMoxNurb::ePeriodic));
    ASSERT_TRUE(nurb->SetOrder(4, 3));
    nurb->SetStep(6, 7);
    nurb->SetSurfaceMode(2);
    // There are 5 * 4 = 20 points. The weights run from 0.5 to 0.5 + 0.125 * 19 = 2.875, all
    // different and well away from the small weights that are reported as an error.
    for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
        nurb->GetControlPoints()[i] = YVector4(i, 2 * i, -i, 0.5 + 0.125 * i);
    // The length is asked from the nurb after counts, forms and orders have been set, so the
    // vector fits what the nurb itself expects. The values 0, 0.5, 1 and so on are exact in a
    // double.
    std::vector<double> uKnots(static_cast<size_t>(nurb->GetUKnotCount()));
    for (size_t k = 0; k < uKnots.size(); ++k)
        uKnots[k] = static_cast<double>(k) / 2;
    ASSERT_TRUE(nurb->SetUKnotVector(uKnots.data(), static_cast<int>(uKnots.size())));
    // One multiplicity for each of the 5 points in U. They are uneven, so a vector replaced by
    // equal values would be noticed.
    const std::vector<int> uMultiplicities{2, 1, 1, 1, 3};
    ASSERT_TRUE(nurb->SetUMultiplicityVector(uMultiplicities.data(), 5));
    AddNode("Surface", nurb);
    for (const int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(format);
        // Reset for every format, so an answer left from the previous file cannot pass for this
        // one.
        bool answer = false;
        std::string message;
        YMoxNurb* read = ReadBack<YMoxNurb>(path, "Surface", Access::ReadNurb, &message, &answer);
        EXPECT_TRUE(answer);
        EXPECT_EQ(message, "");
        EXPECT_EQ(read->GetUCount(), 5);
        EXPECT_EQ(read->GetVCount(), 4);
        EXPECT_EQ(read->GetUOrder(), 4);
        EXPECT_EQ(read->GetVOrder(), 3);
        EXPECT_EQ(read->GetUForm(), YMoxNurb::eOpen);
        EXPECT_EQ(read->GetVForm(), YMoxNurb::ePeriodic);
        EXPECT_EQ(read->GetUStep(), 6);
        EXPECT_EQ(read->GetVStep(), 7);
        EXPECT_EQ(read->GetSurfaceMode(), 2);
        ExpectSamePoints(*read, *nurb, true);
        ASSERT_EQ(read->GetUKnotCount(), nurb->GetUKnotCount());
        EXPECT_EQ(std::vector<double>(read->GetUKnotVector(), read->GetUKnotVector() + read->GetUKnotCount()),
                  uKnots);
        EXPECT_EQ(std::vector<int>(read->GetUMultiplicityVector(), read->GetUMultiplicityVector() + 5),
                  uMultiplicities);
        // Only the length is compared in V, because this test sets neither knots nor
        // multiplicities for that direction.
        EXPECT_EQ(read->GetVKnotCount(), nurb->GetVKnotCount());
    }
}

TEST_F(YMoxReaderMoxGeometryTest, PatchReadsBackWithTypesFlagsAndUnitWeights)
{
    // The flags are chosen unevenly, closed in U only and capped in U at the second end only, so a
    // swap of directions or of ends changes at least one check.
    auto* patch = static_cast<YMoxPatch*>(manager->CreatePatch());
    ASSERT_TRUE(patch->InitControlPoints(4, YMoxPatch::eBSpline, 3, YMoxPatch::eBezier));
    patch->SetStep(3, 5);
    patch->SetClosed(true, false);
    patch->SetUCapped(false, true);
    patch->SetVCapped(true, true);
    // The weight is 1 for every point because a patch point is three numbers in the file. The
    // comparison with weights below therefore checks that the reader fills in 1 by itself.
    for (int i = 0; i < patch->GetControlPointsCount(); ++i)
        patch->GetControlPoints()[i] = YVector4(i, -i, 0.5 * i, 1);
    AddNode("Sheet", patch);
    for (const int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        YMoxPatch* read = ReadBack<YMoxPatch>(WriteScene(format), "Sheet", Access::ReadPatch);
        EXPECT_EQ(read->GetUType(), YMoxPatch::eBSpline);
        EXPECT_EQ(read->GetVType(), YMoxPatch::eBezier);
        EXPECT_EQ(read->GetUStep(), 3);
        EXPECT_EQ(read->GetVStep(), 5);
        EXPECT_TRUE(read->GetUClosed());
        EXPECT_FALSE(read->GetVClosed());
        EXPECT_FALSE(read->GetUCapped(0));
        EXPECT_TRUE(read->GetUCapped(1));
        EXPECT_TRUE(read->GetVCapped(0) && read->GetVCapped(1));
        ExpectSamePoints(*read, *patch, true);
    }
}

// --- shapes -----------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxGeometryTest, ShapesReadBackAsFullPointAndNormalSets)
{
    // The base that both shapes are measured against. In the file a shape holds indices and
    // offsets, so the reader has to rebuild the untouched points from these.
    const std::vector<YVector4> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    YMoxMesh* mesh = AddMesh("Face", points, {{0, 1, 2, 3}});
    ASSERT_TRUE(mesh->InitNormals(4));
    for (int i = 0; i < 4; ++i)
        mesh->GetNormals()[i] = YVector4(0, 0, 1);
    YMoxShape* smile = manager->CreateShape();
    // Only points 1 and 3 move: (1, 0, 0) becomes (2, 2, 3), an offset of (1, 2, 3), and (1, 1, 0)
    // becomes (1, 1, -1), an offset of (0, 0, -1). Points 0 and 2 must come back from the mesh.
    const std::vector<YVector4> moved{{0, 0, 0}, {2, 2, 3}, {0, 1, 0}, {1, 1, -1}};
    ASSERT_TRUE(smile->SetControlPoints(moved.data(), 4));
    // Creates the normal element with no entries yet, so that the next assertion has an element to
    // fill.
    ASSERT_TRUE(smile->InitNormals(0));
    // Normals change at the same two points as the positions, by 0.5 in y and 0.25 in x. The
    // others keep the mesh's normal (0, 0, 1).
    const std::vector<YVector4> bent{{0, 0, 1}, {0, 0.5, 1}, {0, 0, 1}, {0.25, 0, 1}};
    ASSERT_TRUE(smile->GetLayer(0)->GetNormals()->SetDirectArray(bent.data(), 4));
    ASSERT_GE(mesh->AddShape(smile, "Smile"), 0);
    // This shape equals the mesh, so it differs in no point. It must still come back as a shape
    // with all four points and its name.
    YMoxShape* same = manager->CreateShape();
    ASSERT_TRUE(same->SetControlPoints(points.data(), 4));
    ASSERT_GE(mesh->AddShape(same, "Same"), 0);
    for (const int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        YMoxMesh* read = ReadBack<YMoxMesh>(WriteScene(format), "Face", Access::ReadMesh);
        ASSERT_EQ(read->GetShapeCount(), 2);
        EXPECT_STREQ(read->GetShapeName(0), "Smile");
        EXPECT_STREQ(read->GetShapeName(1), "Same");
        ExpectSamePoints(*read->GetShape(0), *smile, false);
        ExpectSamePoints(*read->GetShape(1), *same, false);
        const YMoxLayerElementNormal* normals = read->GetShape(0)->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), YMoxLayerElement::eByVertice);
        ASSERT_EQ(normals->GetDirectCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(normals->GetDirectAt(i).x, bent[i].x);
            EXPECT_EQ(normals->GetDirectAt(i).y, bent[i].y);
        }
    }
}

TEST_F(YMoxReaderMoxGeometryTest, ShapesAreLeftOutWhenTheShapeOptionIsOff)
{
    YMoxMesh* mesh = AddMesh("Face", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_GE(mesh->AddShape(manager->CreateShape(), "Smile"), 0);
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    // The option is turned off only after the file has been written. The file was thus made with
    // the option as it stood before, and the setting acts on the read, which gets it through
    // EnterModel.
    options->SetBoolOption(YStreamOptionsMox::eShapes, false);
    EXPECT_EQ(ReadBack<YMoxMesh>(path, "Face", Access::ReadMesh)->GetShapeCount(), 0);
}

// --- hostile model blocks -------------------------------------------------------------------------

// What one hand-made model block reads to.
struct HostileCase {
    const char* name;
    // Writes the fields inside the model's block and nothing around them.
    std::function<void(YMoxFieldFile&)> write;
    // Gets the fixture because the lambda is no member of it. It does the reading too, so each
    // case chooses its own step and can look at the errors kept by the fixture.
    std::function<void(YMoxReaderMoxGeometryTest&, const std::string& path)> check;
};

void Ints(YMoxFieldFile& file, const char* name, const std::vector<int>& values)
{
    file.WriteFieldArray(name, values.data(), static_cast<int>(values.size()));
}

void Doubles(YMoxFieldFile& file, const char* name, const std::vector<double>& values)
{
    file.WriteFieldArray(name, values.data(), static_cast<int>(values.size()));
}

// Writes all the texts as values of one field, for example a pair with the U text first and the V
// text second.
void Texts(YMoxFieldFile& file, const char* name, const std::vector<const char*>& texts)
{
    file.FieldWriteBegin(name);
    for (const char* text : texts)
        file.FieldWriteString(text);
    file.FieldWriteEnd();
}

// Four points of a square and one UV element of three UVs.
void SquareWithUVs(YMoxFieldFile& file)
{
    // Four points, then two UV elements with typed indices 0 and 1. Each element holds one UV per
    // point. The first u is 0.5 * e, so 0.0 marks element 0 and 0.5 marks element 1, which is how
    // the checks tell which one was placed.
    Doubles(file, common::kVertices, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    for (int e = 0; e < 2; ++e) {
        file.FieldWriteBegin("LayerElementUV");
        file.FieldWriteInt(e);
        file.FieldWriteBlockBegin();
        file.WriteField(layer::kMappingInformationType, "ByVertice");
        file.WriteField(layer::kReferenceInformationType, "Direct");
        Doubles(file, layer::kUV, {0.5 * e, 1, 0, 1, 1, 1, 0, 0});
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

// A "Layer" field with one entry per (type, typed index).
void LayerEntries(YMoxFieldFile& file, int layerIndex, const std::vector<std::pair<const char*, int>>& entries)
{
    file.FieldWriteBegin(layer::kLayer);
    // The layer index is written as given, including negative and huge ones. The typed index names
    // the element of that type which carries the same number in its own field.
    file.FieldWriteInt(layerIndex);
    file.FieldWriteBlockBegin();
    for (const auto& entry : entries) {
        file.FieldWriteBegin(layer::kLayerElement);
        file.FieldWriteBlockBegin();
        file.WriteField(common::kType, entry.first);
        file.WriteField(layer::kTypedIndex, entry.second);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Expects three offsets per index but does not enforce it, so a case can write counts that
// disagree. The same offsets serve for points and normals.
void Shape(YMoxFieldFile& file, const char* name, const std::vector<int>& indexes, const std::vector<double>& offsets)
{
    file.FieldWriteBegin(geometry::kShape);
    file.FieldWriteString(name);
    file.FieldWriteBlockBegin();
    Ints(file, common::kIndexes, indexes);
    Doubles(file, common::kVertices, offsets);
    Doubles(file, common::kNormals, offsets);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// One layer element of the kind with its modes, a field of doubles and one
// of integers (each left out when its name is null).
void Element(YMoxFieldFile& file, const char* kind, const char* mapping, const char* reference,
             const char* doublesName, const std::vector<double>& doubles, const char* intsName,
             const std::vector<int>& ints)
{
    file.FieldWriteBegin(kind);
    // The typed index is fixed at 0, so a block can hold one element of each kind made this way,
    // and a layer entry must name it with 0.
    file.FieldWriteInt(0);
    file.FieldWriteBlockBegin();
    file.WriteField(layer::kMappingInformationType, mapping);
    file.WriteField(layer::kReferenceInformationType, reference);
    if (doublesName)
        Doubles(file, doublesName, doubles);
    if (intsName)
        Ints(file, intsName, ints);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Values no step reads, after the block's fields: the file has room for
// far more than they do.
void Padding(YMoxFieldFile& file) { Doubles(file, "Padding", std::vector<double>(100000, 0.5)); }

// A nurb block of 2 x 2 open points with the fields given after the grid.
void Nurb(YMoxFieldFile& file, int u, int v, const std::vector<int>& orders)
{
    // The grid may be of any size or sign. The points are not written here, so each case decides
    // how many follow. With empty orders the field is there but holds no value.
    Ints(file, geometry::kNurbOrder, orders);
    Texts(file, geometry::kForm, {"Open", "Open"});
    Ints(file, geometry::kDimensions, {u, v});
}

std::vector<double> NurbPoints(int count, double weight)
{
    // Four numbers per point, with x equal to the point's number and the weight last. The weight
    // of point i is thus at 4 * i + 3, and four points make 16 numbers.
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.insert(values.end(), {1.0 * i, 2.0, 3.0, weight});
    return values;
}

using Fixture = YMoxReaderMoxGeometryTest;
// Expected word for word in the reader's error, in the file's error and, as a part, in the
// message.
const char kCountText[] = "Control point definition error (wrong number of data).";

// Checks a nurb read: its answer, counts, orders and the errors of both
// holders (-1: none).
void ExpectNurb(Fixture& t, const std::string& path, bool answer, int points, int uOrder, int vOrder, int readerCode,
                int fileCode, const char* text)
{
    // Starts as the opposite of what is expected, so the check fails if the read never stores its
    // answer.
    bool ok = !answer;
    std::string message;
    YMoxNurb* nurb = t.ReadNurb(path, &message, &ok);
    EXPECT_EQ(ok, answer);
    // The attribute exists even after a refused read. It is then judged by what is left in it: 0
    // points when the grid was refused, and order 0 when that order was.
    EXPECT_EQ(nurb->GetControlPointsCount(), points);
    EXPECT_EQ(nurb->GetUOrder(), uOrder);
    EXPECT_EQ(nurb->GetVOrder(), vOrder);
    EXPECT_EQ(t.lastReaderError, readerCode);
    EXPECT_EQ(t.lastFileError, fileCode);
    // With a null text only the codes are compared.
    if (text) {
        EXPECT_EQ(t.lastReaderText, text);
        EXPECT_EQ(t.lastFileText, text);
        EXPECT_NE(message.find(text), std::string::npos) << message;
    }
}

// Each case pairs a block with the state the mesh, nurb or patch must end in. Most also check the
// message or the error codes, so that a value is not dropped silently where a report is due.
const HostileCase kHostileCases[] = {
    {"PolygonNamingAMissingPointIsDropped",
     [](YMoxFieldFile& f) {
         Doubles(f, common::kVertices, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
         // A negative entry closes a polygon and stands for its complement, so ~2, which is -3,
         // ends with point 2. The second polygon names point 7 of only four points, and the single
         // entry -5 is ~4, a polygon of the missing point 4. Those two are dropped and counted,
         // leaving the first and third.
         Ints(f, geometry::kPolygonVertexIndex, {0, 1, ~2, 0, 7, ~3, 1, 2, ~3, -5});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxMesh* mesh = t.ReadMesh(path, &message);
         EXPECT_EQ(Polygons(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 3}}));
         EXPECT_NE(message.find("2 polygon(s)"), std::string::npos) << message;
     }},
    {"ADroppedPolygonTakesItsEntriesOutOfTheElementsMappedByPolygonOrPolygonVertex",
     [](YMoxFieldFile& f) {
         Doubles(f, common::kVertices, {0, 0, 0, 1, 0, 0, 1, 1, 0});
         // Three triangles over three points. The middle one names point 9 and is dropped, so
         // polygon 1 and the corners 3 to 5 must leave every element counted by polygon or by
         // corner.
         Ints(f, geometry::kPolygonVertexIndex, {0, 1, ~2, 0, 9, ~1, 2, 1, ~0});
         // One index per polygon. Losing polygon 1 turns {0, 1, 2} into {0, 2}; without that step
         // the last triangle would take the material of the dropped one.
         Element(f, "LayerElementMaterial", "ByPolygon", "IndexToDirect", nullptr, {}, layer::kMaterials, {0, 1, 2});
         // Nine normals, one per corner, with z numbering them from 0 to 8. The three with x = 9
         // belong to the dropped triangle, so z must read 0, 1, 2, 6, 7, 8.
         Element(f, "LayerElementNormal", "ByPolygonVertex", "Direct", common::kNormals,
                 {0, 0, 0, 0, 0, 1, 0, 0, 2, 9, 0, 3, 9, 0, 4, 9, 0, 5, 0, 0, 6, 0, 0, 7, 0, 0, 8}, nullptr, {});
         // One colour per polygon with red 0, 0.5 and 1. Here the direct entries themselves are
         // removed, so the second colour left has red 1.
         Element(f, "LayerElementColor", "ByPolygon", "Direct", layer::kColors, {0, 0, 0, 1, 0.5, 0, 0, 1, 1, 0, 0, 1},
                 nullptr, {});
         // By "IndexToDirect" the entries to remove are in the index array: the three ones go and
         // six zeros stay. Both UVs remain, although no index names the second any longer.
         Element(f, "LayerElementUV", "ByPolygonVertex", "IndexToDirect", layer::kUV, {0, 0, 1, 1}, layer::kUVIndex,
                 {0, 0, 0, 1, 1, 1, 0, 0, 0});
         Element(f, "LayerElementPolygonGroup", "ByVertice", "Index", nullptr, {}, layer::kPolygonGroup, {4, 5, 6});
         LayerEntries(f, 0,
                      {{"LayerElementMaterial", 0},
                       {"LayerElementNormal", 0},
                       {"LayerElementColor", 0},
                       {"LayerElementUV", 0},
                       {"LayerElementPolygonGroup", 0}});
     },
     [](Fixture& t, const std::string& path) {
         YMoxMesh* mesh = t.ReadMesh(path);
         ASSERT_EQ(Polygons(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 0}}));
         const YMoxLayer* layer = mesh->GetLayer(0);
         ASSERT_NE(layer, nullptr);
         // All five are asserted together because the checks below use each pointer without a
         // further test.
         ASSERT_TRUE(layer->GetMaterials() && layer->GetNormals() && layer->GetVertexColors() && layer->GetUVs() &&
                     layer->GetPolygonGroups());
         EXPECT_EQ(layer->GetMaterials()->GetIndexArray(), (std::vector<int>{0, 2}));
         std::vector<double> normals;
         for (const YVector4& n : layer->GetNormals()->GetDirectArray())
             normals.push_back(n.z);
         EXPECT_EQ(normals, (std::vector<double>{0, 1, 2, 6, 7, 8}));
         ASSERT_EQ(layer->GetVertexColors()->GetDirectCount(), 2);
         EXPECT_EQ(layer->GetVertexColors()->GetDirectAt(1).red, 1.0);
         EXPECT_EQ(layer->GetUVs()->GetIndexArray(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
         EXPECT_EQ(layer->GetUVs()->GetDirectCount(), 2);
         // Mapped by point, the element keeps every entry.
         EXPECT_EQ(layer->GetPolygonGroups()->GetIndexArray(), (std::vector<int>{4, 5, 6}));
     }},
    {"LowestIntegerClosesAPolygonNamingNoPoint",
     [](YMoxFieldFile& f) {
         Doubles(f, common::kVertices, {0, 0, 0, 1, 0, 0, 1, 1, 0});
         // The complement of INT_MIN is INT_MAX, so the first polygon closes on a point that does
         // not exist and is dropped. Negating INT_MIN instead would overflow. The next polygon
         // starts cleanly after it.
         Ints(f, geometry::kPolygonVertexIndex, {0, 1, INT_MIN, 0, 1, ~2, 2, 1, 0});
     },
     [](Fixture& t, const std::string& path) {
         // The last polygon stays open with the points read.
         EXPECT_EQ(Polygons(*t.ReadMesh(path)), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 0}}));
     }},
    {"LayerPastTheNextOneOrNegativePlacesNothing",
     [](YMoxFieldFile& f) {
         SquareWithUVs(f);
         LayerEntries(f, 0, {{"LayerElementUV", 0}});
         // Layers have to follow one another, so with one layer made only 0 or 1 could be named.
         // Element 1 is free and valid in all three entries, which leaves the layer number as the
         // sole reason to refuse. INT_MAX also guards the reader against adding one to the number.
         LayerEntries(f, 5, {{"LayerElementUV", 1}});
         LayerEntries(f, -1, {{"LayerElementUV", 1}});
         LayerEntries(f, INT_MAX, {{"LayerElementUV", 1}});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxMesh* mesh = t.ReadMesh(path, &message);
         ASSERT_EQ(mesh->GetLayerCount(), 1);
         // The value 0.0 marks element 0, so none of the refused entries has replaced what layer 0
         // already held.
         EXPECT_EQ(mesh->GetLayer(0)->GetUVs()->GetDirectAt(0).x, 0.0);
         EXPECT_NE(message.find("Layer 5: LayerElementUV 1 names no layer"), std::string::npos) << message;
         EXPECT_NE(message.find("Layer -1:"), std::string::npos) << message;
     }},
    {"TypedIndexOutsideTheListOrTakenAlreadyPlacesNothing",
     [](YMoxFieldFile& f) {
         SquareWithUVs(f);
         // The list holds UV elements 0 and 1, so 3 and -1 lie outside it, and the block has no
         // normal element at all. Layer 0 is made nevertheless and stays empty, which lets layers
         // 1 and 2 follow it.
         LayerEntries(f, 0, {{"LayerElementUV", 3}, {"LayerElementUV", -1}, {"LayerElementNormal", 0}});
         LayerEntries(f, 1, {{"LayerElementUV", 1}, {"LayerElementBogus", 0}});
         // Element 1 went to layer 1 just before. Layer 2 is still made, which gives the count of
         // 3, but it gets no UVs.
         LayerEntries(f, 2, {{"LayerElementUV", 1}});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxMesh* mesh = t.ReadMesh(path, &message);
         ASSERT_EQ(mesh->GetLayerCount(), 3);
         EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr);
         EXPECT_EQ(mesh->GetLayer(0)->GetNormals(), nullptr);
         ASSERT_NE(mesh->GetLayer(1)->GetUVs(), nullptr);
         EXPECT_EQ(mesh->GetLayer(1)->GetUVs()->GetDirectAt(0).x, 0.5);
         // One element belongs to one layer.
         EXPECT_EQ(mesh->GetLayer(2)->GetUVs(), nullptr);
         EXPECT_NE(message.find("LayerElementUV 3 is not among"), std::string::npos) << message;
         EXPECT_NE(message.find("Layer 2: LayerElementUV 1"), std::string::npos) << message;
         // An unknown element type is passed over without a report, unlike a known type whose
         // index does not fit.
         EXPECT_EQ(message.find("Bogus"), std::string::npos) << message;
     }},
    {"IndexArraysOutOfRangeAreKeptAsRead",
     [](YMoxFieldFile& f) {
         SquareWithUVs(f);
         f.FieldWriteBegin("LayerElementColor");
         f.FieldWriteInt(0);
         f.FieldWriteBlockBegin();
         f.WriteField(layer::kMappingInformationType, "ByVertice");
         f.WriteField(layer::kReferenceInformationType, "IndexToDirect");
         Doubles(f, layer::kColors, {1, 0, 0, 1});
         // Only one colour exists, so index 0 alone is valid. The array is kept whole, and the
         // range is tested when an item is fetched: items 1 and 2, with indices 9 and INT_MIN,
         // must give false.
         Ints(f, layer::kColorIndex, {0, 9, INT_MIN, INT_MAX});
         f.FieldWriteBlockEnd();
         f.FieldWriteEnd();
         LayerEntries(f, 0, {{"LayerElementColor", 0}});
     },
     [](Fixture& t, const std::string& path) {
         YMoxMesh* mesh = t.ReadMesh(path);
         const YMoxLayerElementVertexColor* colors = mesh->GetLayer(0)->GetVertexColors();
         ASSERT_NE(colors, nullptr);
         EXPECT_EQ(colors->GetIndexArray(), (std::vector<int>{0, 9, INT_MIN, INT_MAX}));
         YMoxColor color;
         EXPECT_FALSE(colors->GetItemValue(1, color));
         EXPECT_FALSE(colors->GetItemValue(2, color));
     }},
    {"ShapeIndicesOutsideTheCopyAreSkipped",
     [](YMoxFieldFile& f) {
         Doubles(f, common::kVertices, {0, 0, 0, 1, 0, 0, 1, 1, 0});
         // Five offset triples stand against four indices. Only index 2 lies within the three
         // points; -1, 3 and INT_MAX do not, and the fifth triple has no index. The message counts
         // the four that are not used.
         Shape(f, "Blink", {2, -1, 3, INT_MAX}, {1, 1, 1, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxMesh* mesh = t.ReadMesh(path, &message);
         ASSERT_EQ(mesh->GetShapeCount(), 1);
         const YMoxShape* shape = mesh->GetShape(0);
         ASSERT_EQ(shape->GetControlPointsCount(), 3);
         // Point 2 is the mesh's x of 1 plus the offset of 1. Point 1 keeps its x of 1 because no
         // valid index names it.
         EXPECT_EQ(shape->GetControlPoints()[2].x, 2.0);
         EXPECT_EQ(shape->GetControlPoints()[1].x, 1.0);
         EXPECT_NE(message.find("Shape: 4 difference(s)"), std::string::npos) << message;
     }},
    {"ShapeNamedLikeTheNodesOwnChannelGetsAFreeName",
     [](YMoxFieldFile& f) {
         Doubles(f, common::kVertices, {0, 0, 0});
         // "Transform" and "visibility" are channels of the node itself. The first shape already
         // holds "Transform 1", so the second becomes "Transform 2", and "visibility" becomes
         // "visibility 1". "SMILE" differs from "Smile" only in case and is refused, which leaves
         // four shapes.
         Shape(f, "Transform 1", {0}, {2, 2, 2});
         Shape(f, "Transform", {0}, {1, 1, 1});
         Shape(f, "visibility", {0}, {3, 3, 3});
         Shape(f, "Smile", {0}, {4, 4, 4});
         Shape(f, "SMILE", {0}, {4, 4, 4});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxMesh* mesh = t.ReadMesh(path, &message);
         ASSERT_EQ(mesh->GetShapeCount(), 4);
         EXPECT_STREQ(mesh->GetShapeName(0), "Transform 1");
         EXPECT_STREQ(mesh->GetShapeName(1), "Transform 2");
         // The offset of 1 belongs to the shape written as "Transform", so the new name went to
         // the right shape.
         EXPECT_EQ(mesh->GetShape(1)->GetControlPoints()[0].x, 1.0);
         EXPECT_STREQ(mesh->GetShapeName(2), "visibility 1");
         EXPECT_STREQ(mesh->GetShapeName(3), "Smile");
         EXPECT_NE(message.find("Shape \"SMILE\" refused"), std::string::npos) << message;
         // Attached, the node keeps its own channels apart from the shapes'.
         YMoxNode* node = t.manager->CreateNode("Attached");
         EXPECT_EQ(node->SetNodeAttribute(mesh), nullptr);
         YFCurveNode* root = node->GetDefaultTakeNode()->GetCurveNode();
         // A lookup gives -1 when no child has the name. Both must be found, the shape's channel
         // and the node's own, so neither has taken the place of the other.
         EXPECT_NE(root->FindChildByName("Transform 1"), -1);
         EXPECT_NE(root->FindChildByName("Transform"), -1);
     }},
    {"ShapeRenamedOffAChannelNameLeavesTheNamesOfLaterShapesFree",
     [](YMoxFieldFile& f) {
         Doubles(f, common::kVertices, {0, 0, 0});
         // The renamed shape comes first here. "Transform 1" would be free at that moment, but a
         // later shape is written with it, so the choice must look ahead and takes "Transform 2".
         // The third shape is refused against the name "Transform" as written, although the first
         // no longer bears it.
         Shape(f, "Transform", {0}, {1, 1, 1});
         Shape(f, "Transform 1", {0}, {2, 2, 2});
         Shape(f, "TRANSFORM", {0}, {3, 3, 3});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxMesh* mesh = t.ReadMesh(path, &message);
         ASSERT_EQ(mesh->GetShapeCount(), 2);
         EXPECT_STREQ(mesh->GetShapeName(0), "Transform 2");
         EXPECT_EQ(mesh->GetShape(0)->GetControlPoints()[0].x, 1.0);
         EXPECT_STREQ(mesh->GetShapeName(1), "Transform 1");
         EXPECT_EQ(mesh->GetShape(1)->GetControlPoints()[0].x, 2.0);
         // A second shape of the name is refused as any name in use.
         EXPECT_NE(message.find("Shape \"TRANSFORM\" refused"), std::string::npos) << message;
     }},
    {"NurbDimensionsBeyondItsPointsAreRefusedWhereTheFileHasRoom",
     [](YMoxFieldFile& f) {
         // The grid asks for 100 * 100 = 10000 points of four numbers, 40000 in all, while the
         // points field holds 16. The padding of 100000 numbers makes the file large enough, so a
         // comparison with the file's size alone would let this grid through.
         Nurb(f, 100, 100, {2, 2});
         Doubles(f, common::kPoints, NurbPoints(4, 1));
         Padding(f);
     },
     [](Fixture& t, const std::string& path) {
         ExpectNurb(t, path, false, 0, 0, 0, 1, YMoxFieldFile::eCountError, kCountText);
     }},
    {"PatchDimensionsBeyondItsPointsAreRefusedWhereTheFileHasRoom",
     [](YMoxFieldFile& f) {
         // The same for a patch: 10000 points of three numbers would need 30000, and the field has
         // three.
         Ints(f, geometry::kDimensions, {100, 100});
         Doubles(f, common::kPoints, {1, 2, 3});
         Padding(f);
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxPatch* patch = t.ReadBack<YMoxPatch>(path, "M", Access::ReadPatch, &message);
         EXPECT_EQ(patch->GetControlPointsCount(), 0);
         EXPECT_NE(message.find("Patch: Dimensions 100 x 100 refused"), std::string::npos) << message;
     }},
    {"NurbDimensionsBeyondTheFileAreRefused",
     [](YMoxFieldFile& f) {
         // The product is 2 to the power 32, which becomes 0 when cut to 32 bits. The check must
         // not rest on such a product, or the grid would pass as empty.
         Nurb(f, 65536, 65536, {2, 2});
         Doubles(f, common::kPoints, NurbPoints(4, 1));
     },
     [](Fixture& t, const std::string& path) {
         ExpectNurb(t, path, false, 0, 0, 0, 1, YMoxFieldFile::eCountError, kCountText);
     }},
    {"NurbDimensionsLargerThanTheFileAreRefusedBeforeAnythingIsMade",
     [](YMoxFieldFile& f) { Nurb(f, 1000, 1000, {2, 2}); },
     [](Fixture& t, const std::string& path) {
         // A million points are asked for and no points field follows. No point may be made, and
         // the orders stay 0 although {2, 2} would be valid by itself.
         ExpectNurb(t, path, false, 0, 0, 0, 1, YMoxFieldFile::eCountError, kCountText);
     }},
    {"NurbDimensionsOfTheLargestIntegerAreRefused",
     [](YMoxFieldFile& f) { Nurb(f, INT_MAX, 1, {}); },
     [](Fixture& t, const std::string& path) {
         // The product with 1 still fits an int, but four numbers per point do not. Refusing the
         // grid has to come before that multiplication is done in int.
         ExpectNurb(t, path, false, 0, 0, 0, 1, YMoxFieldFile::eCountError, kCountText);
     }},
    {"NegativeNurbDimensionsAreRefused",
     [](YMoxFieldFile& f) { Nurb(f, -2, 2, {}); },
     [](Fixture& t, const std::string& path) {
         // The product of -2 and 2 is negative, so a check against an upper limit alone would
         // accept it.
         ExpectNurb(t, path, false, 0, 0, 0, 1, YMoxFieldFile::eCountError, kCountText);
     }},
    {"NurbOrdersOutsideOneToTheCountKeepTheDefault",
     [](YMoxFieldFile& f) {
         Nurb(f, 2, 3, {3, 2});
         Doubles(f, common::kPoints, NurbPoints(6, 1));
     },
     [](Fixture& t, const std::string& path) {
         // U order 3 of 2 points is refused; V order 2 of 3 is kept.
         ExpectNurb(t, path, false, 6, 0, 2, 1, YMoxFieldFile::eCountError, kCountText);
     }},
    {"NurbOrdersZeroNegativeAndHugeAreRefused",
     [](YMoxFieldFile& f) {
         Nurb(f, 2, 2, {0, INT_MIN});
         Doubles(f, common::kPoints, NurbPoints(4, 1));
     },
     [](Fixture& t, const std::string& path) {
         // Bad orders do not undo the grid. The four points are kept and both orders stay at 0,
         // while the answer is false.
         ExpectNurb(t, path, false, 4, 0, 0, 1, YMoxFieldFile::eCountError, kCountText);
     }},
    {"NurbWithAnUnknownFormReportsTheFormError",
     [](YMoxFieldFile& f) {
         Ints(f, geometry::kNurbOrder, {2, 2});
         // "Linear" is no form of a nurb, so U falls back to periodic and the error is set. "oPEN"
         // is accepted, which shows that case does not matter here.
         Texts(f, geometry::kForm, {"Linear", "oPEN"});
         Ints(f, geometry::kDimensions, {2, 2});
         Doubles(f, common::kPoints, NurbPoints(4, 1));
     },
     [](Fixture& t, const std::string& path) {
         YMoxNurb* nurb = t.ReadNurb(path);
         EXPECT_EQ(nurb->GetUForm(), YMoxNurb::ePeriodic);
         EXPECT_EQ(nurb->GetVForm(), YMoxNurb::eOpen);
         EXPECT_EQ(t.lastReaderError, 0);
         EXPECT_EQ(t.lastFileError, YMoxFieldFile::eInvalidData);
         EXPECT_EQ(t.lastReaderText, "Type of nurb unknown (invalid data).");
     }},
    {"NurbPointsOfAnotherCountReadNone",
     [](YMoxFieldFile& f) {
         Nurb(f, 2, 2, {2, 2});
         std::vector<double> points = NurbPoints(4, 1);
         // One number too many: 17 where four points need 16. The points are not read in part; the
         // grid stays as made, so point 3 has x = 0 where the field would give 3.
         points.push_back(1);
         Doubles(f, common::kPoints, points);
     },
     [](Fixture& t, const std::string& path) {
         bool ok = true;
         YMoxNurb* nurb = t.ReadNurb(path, nullptr, &ok);
         EXPECT_FALSE(ok);
         EXPECT_EQ(nurb->GetControlPoints()[3].x, 0.0);
         EXPECT_EQ(t.lastReaderText, kCountText);
     }},
    {"LightNurbWeightsAreReportedAndKept",
     [](YMoxFieldFile& f) {
         Nurb(f, 2, 2, {2, 2});
         std::vector<double> points = NurbPoints(4, 0.00002);
         // Index 3 is the weight of the first point. All the weights here are above zero and the
         // read still answers false, so the limit the reader applies is a small positive one. The
         // values are kept as written, not raised to the limit.
         points[3] = 0.00001;
         Doubles(f, common::kPoints, points);
     },
     [](Fixture& t, const std::string& path) {
         bool ok = true;
         YMoxNurb* nurb = t.ReadNurb(path, nullptr, &ok);
         EXPECT_FALSE(ok);
         EXPECT_EQ(nurb->GetControlPoints()[0].w, 0.00001);
         EXPECT_EQ(nurb->GetControlPoints()[1].w, 0.00002);
         EXPECT_EQ(t.lastReaderError, 2);
         EXPECT_EQ(t.lastFileText, "Weight of control point must be greater than 0 (invalid data).");
     }},
    {"NurbVectorsOfAnotherCountAreReported",
     [](YMoxFieldFile& f) {
         Nurb(f, 2, 2, {2, 2});
         Doubles(f, common::kPoints, NurbPoints(4, 1));
         // Two points in U need two multiplicities, and three are given. The V knot vector has a
         // count that does not fit either. Both are errors, but only the last one set can be seen
         // afterwards, so code 6 and the text about V are expected.
         Ints(f, geometry::kMultiplicityU, {1, 1, 1});
         Doubles(f, geometry::kKnotVectorV, {0, 0, 1});
     },
     [](Fixture& t, const std::string& path) {
         bool ok = true;
         YMoxNurb* nurb = t.ReadNurb(path, nullptr, &ok);
         EXPECT_FALSE(ok);
         EXPECT_EQ(nurb->GetUMultiplicityVector()[0], 1);
         EXPECT_EQ(t.lastReaderError, 6);
         EXPECT_EQ(t.lastReaderText, "V knot vector definition error (wrong number of data).");
     }},
    {"PatchDimensionsBeyondTheFileAreRefused",
     [](YMoxFieldFile& f) {
         Texts(f, geometry::kPatchType, {"Bezier", "Bezier"});
         // Of the two fields with the same name, the message must speak of the first, whose
         // product does not fit 32 bits.
         Ints(f, geometry::kDimensions, {65536, 65536});
         Ints(f, geometry::kDimensions, {1000, 1000});
         Doubles(f, common::kPoints, {1, 2, 3});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxPatch* patch = t.ReadBack<YMoxPatch>(path, "M", Access::ReadPatch, &message);
         EXPECT_EQ(patch->GetControlPointsCount(), 0);
         EXPECT_NE(message.find("Patch: Dimensions 65536 x 65536 refused"), std::string::npos) << message;
     }},
    {"PatchDimensionsLargerThanTheFileAreRefusedBeforeAnythingIsMade",
     [](YMoxFieldFile& f) {
         Ints(f, geometry::kDimensions, {1000, 1000});
         Doubles(f, common::kPoints, {1, 2, 3});
     },
     [](Fixture& t, const std::string& path) {
         std::string message;
         YMoxPatch* patch = t.ReadBack<YMoxPatch>(path, "M", Access::ReadPatch, &message);
         // No point may be left behind by the refused grid, although the points field does hold
         // one whole point.
         EXPECT_EQ(patch->GetControlPointsCount(), 0);
         EXPECT_NE(message.find("Patch: Dimensions 1000 x 1000 refused: more points than the Points field holds"),
                   std::string::npos)
             << message;
     }},
    {"FieldsWithoutTheirBlocksReadAsEmpty",
     [](YMoxFieldFile& f) {
         Doubles(f, common::kVertices, {0, 0, 0, 1, 0, 0, 1, 1, 0});
         // An element field with an index but no block. It still counts as an element of the list,
         // which is why the complete one after it carries the number 1.
         f.WriteField("LayerElementUV", 0);
         f.FieldWriteBegin("LayerElementUV");
         f.FieldWriteInt(1);
         f.FieldWriteBlockBegin();
         Doubles(f, layer::kUV, {0.5, 0.25});
         f.FieldWriteBlockEnd();
         f.FieldWriteEnd();
         // A layer field without a block adds no layer, so the complete one after it is the only
         // layer and can still take number 0.
         f.WriteField(layer::kLayer, 0);
         LayerEntries(f, 0, {{"LayerElementUV", 1}});
         // A shape without a block is still made, but with no points, not with a copy of the
         // mesh's three.
         f.WriteField(geometry::kShape, "Bare");
     },
     [](Fixture& t, const std::string& path) {
         YMoxMesh* mesh = t.ReadMesh(path);
         EXPECT_EQ(mesh->GetControlPointsCount(), 3);
         ASSERT_EQ(mesh->GetLayerCount(), 1);
         ASSERT_NE(mesh->GetLayer(0)->GetUVs(), nullptr);
         EXPECT_EQ(mesh->GetLayer(0)->GetUVs()->GetDirectAt(0).y, 0.25);
         ASSERT_EQ(mesh->GetShapeCount(), 1);
         EXPECT_EQ(mesh->GetShape(0)->GetControlPointsCount(), 0);
     }},
    {"ShortPatchPointsReadAsZero",
     [](YMoxFieldFile& f) {
         Ints(f, geometry::kDimensions, {2, 1});
         // Two points need six numbers and there are four. The first point is read whole. The
         // leftover 4 is not taken as x of the second point, which stays at zero with weight 1.
         Doubles(f, common::kPoints, {1, 2, 3, 4});
     },
     [](Fixture& t, const std::string& path) {
         YMoxPatch* patch = t.ReadBack<YMoxPatch>(path, "M", Access::ReadPatch);
         ASSERT_EQ(patch->GetControlPointsCount(), 2);
         EXPECT_EQ(patch->GetControlPoints()[0].z, 3.0);
         EXPECT_EQ(patch->GetControlPoints()[1].x, 0.0);
         EXPECT_EQ(patch->GetControlPoints()[1].w, 1.0);
     }},
};

TEST_F(YMoxReaderMoxGeometryTest, EachHostileBlockReadsToItsSoundOutcome)
{
    for (const bool binary : {true, false})
        for (const HostileCase& c : kHostileCases) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ASCII"));
            // Writing comes first, since the path is an argument of the check. An ASSERT that
            // fails inside a check leaves only that lambda, so the remaining cases still run, and
            // the trace names the case and its encoding.
            c.check(*this, WriteModelBlock(c.write, binary));
        }
}

} // namespace
