// The native reader's version-5 geometry contents: model records written
// field by field in the version-5 layout (inline materials and textures,
// the older material, texture and UV keys, legacy texture layers, vertex
// colours, polygon groups, the patch grid), read through the importer, and
// checked field by field against the scene read.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxImporter.h"
#include "fileio/native/YMoxFieldFile.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"

namespace {

// --- version-5 records ------------------------------------------------------------------------

using Fill = std::function<void(YMoxFieldFile&)>;

// Opens a field and its block, with an optional string as the field's value. The value has to come
// before the block starts, and each call needs one EndBlock.
void BeginBlock(YMoxFieldFile& f, const char* name, const char* value = nullptr)
{
    f.FieldWriteBegin(name);
    if (value)
        f.FieldWriteString(value);
    f.FieldWriteBlockBegin();
}

void EndBlock(YMoxFieldFile& f)
{
    // Closes in the reverse order of BeginBlock: first the block, then the field that owns it.
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

void Ints(YMoxFieldFile& f, const char* name, const std::vector<int32_t>& values)
{
    // Writes the vector as one array field with the vector's size as its count. Nothing is checked
    // against other fields, which lets the tests write lists that are too short or too long.
    f.WriteFieldArray(name, values.data(), static_cast<int>(values.size()));
}

void Doubles(YMoxFieldFile& f, const char* name, const std::vector<double>& values)
{
    f.WriteFieldArray(name, values.data(), static_cast<int>(values.size()));
}

// Five points and three triangles fanning from point 0: nine polygon
// vertices.
void Fan(YMoxFieldFile& f)
{
    // A current geometry version; the test of old files writes 100 here instead and therefore does
    // not use Fan.
    f.WriteField("GeometryVersion", int32_t{124});
    Doubles(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0});
    // The last vertex of a polygon is stored as its bitwise complement, so ~2, which is -3, ends
    // the triangle 0, 1, 2. Counts of 5, 9 and 3 in the tests below stand for these points,
    // polygon vertices and polygons.
    Ints(f, "PolygonVertexIndex", {0, 1, ~2, 0, 2, ~3, 0, 3, ~4});
}

void Texture(YMoxFieldFile& f, const char* name)
{
    // The name gets the "Texture::" prefix, and the textures read back still carry it, which is
    // why the expected lists spell it out. The order of these calls within a model gives the
    // positions that "TextureId" refers to.
    BeginBlock(f, "Texture", (std::string("Texture::") + name).c_str());
    f.WriteField("Type", "TextureVideoClip");
    f.WriteField("Version", int32_t{202});
    f.WriteField("Media", (std::string(name) + ".png").c_str());
    EndBlock(f);
}

// Only the red part varies, so a test can tell two materials apart by colour as well as by name;
// green is 0.5 and blue 0.25.
void Material(YMoxFieldFile& f, const char* name, double red)
{
    BeginBlock(f, "Material", (std::string("Material::") + name).c_str());
    f.WriteField("Version", int32_t{100});
    f.WriteField("ShadingModel", "phong");
    Doubles(f, "Diffuse", {red, 0.5, 0.25});
    EndBlock(f);
}

// A "GeometryLayer" holding a "LayerTextureInfo" of the fields fill writes.
void TextureLayer(YMoxFieldFile& f, int layerIndex, const Fill& fill)
{
    // Two nested blocks: "LayerIndex" sits in the outer one and the fields from fill in the inner
    // one, so the two EndBlock calls close the inner block first.
    BeginBlock(f, "GeometryLayer");
    f.WriteField("LayerIndex", int32_t{layerIndex});
    BeginBlock(f, "LayerTextureInfo");
    fill(f);
    EndBlock(f);
    EndBlock(f);
}

void Model(YMoxFieldFile& f, const char* name, const Fill& fill)
{
    // The record is named with the prefix "Model::", while the node read from it is found under
    // the bare name.
    BeginBlock(f, "Model", (std::string("Model::") + name).c_str());
    fill(f);
    EndBlock(f);
}

// --- what is checked -----------------------------------------------------------------------------

std::vector<std::string> Names(const YMoxLayerElementTexture* textures)
{
    // A missing element gives an empty list, just as an element without textures does, so callers
    // that care about the difference check the pointer first. A null entry becomes "(null)", which
    // keeps positions right and shows in the failure text.
    std::vector<std::string> names;
    if (textures)
        for (const YMoxTexture* texture : textures->GetDirectObjects())
            names.push_back(texture ? texture->GetName().Buffer() : "(null)");
    return names;
}

std::vector<std::string> Names(const YMoxLayerElementMaterial* materials)
{
    // The same for materials: names in list order, with null entries kept as a visible text.
    std::vector<std::string> names;
    if (materials)
        for (const YMoxMaterial* material : materials->GetDirectObjects())
            names.push_back(material ? material->GetName().Buffer() : "(null)");
    return names;
}

using Ids = std::vector<int>;

// Takes a model description through a file and the importer. Write makes the file, Import reads it
// into a new scene and keeps the importer's message, and Read wraps both for a single model named
// "M".
class YMoxReaderMoxGeometry5Test : public ::testing::Test {
public:
    // A version-5800 file of the models fill writes, in either encoding.
    std::string Write(const Fill& fill, bool binary = true)
    {
        // The counter goes up with each call, so the many files of one table-driven test do not
        // overwrite each other.
        const std::string path = dir.File("case" + std::to_string(++files) + ".mox");
        YMoxFieldFile f;
        YMoxFileHeaderInfo header;
        header.mFileVersion = 5800;
        EXPECT_TRUE(f.ProjectCreate(path.c_str(), binary, false, &header)) << f.GetLastErrorString();
        fill(f);
        // The helpers that write fields ignore results, so errors made inside fill are caught here
        // in one go; -1 stands for no error. This has to come before the file is closed.
        EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
        EXPECT_TRUE(f.ProjectClose()) << f.GetLastErrorString();
        return path;
    }

    // The file read by the importer into a new scene (prepare may change
    // the importer's switches first); message receives its message.
    YMoxScene* Import(const std::string& path, const std::function<void(YMoxImporter&)>& prepare = nullptr)
    {
        // A new scene for each import. Nothing here destroys it, so pointers into it stay usable
        // for the rest of the test.
        YMoxScene* scene = manager.CreateScene();
        YMoxImporter* importer = manager.CreateImporter();
        // Order matters: Initialize attaches the file, prepare may then change switches, and
        // Import reads with them. A switch changed after Import would have no effect on this
        // scene.
        EXPECT_TRUE(importer->Initialize(path.c_str())) << importer->GetLastErrorString();
        if (prepare)
            prepare(*importer);
        EXPECT_TRUE(importer->Import(scene)) << importer->GetLastErrorString();
        YString text;
        importer->GetMessage(text);
        // Copied into a std::string before the importer is destroyed. Each import replaces the
        // previous text, so MessageHolds speaks of the latest one.
        message = text.Buffer();
        EXPECT_TRUE(manager.DestroyImporter(importer));
        return scene;
    }

    template <class T>
    T* Read(const Fill& model, bool binary = true)
    {
        // The model's fields are wrapped in a "Model" record named "M", which is the name looked
        // up below.
        YMoxScene* scene = Import(Write([&](YMoxFieldFile& f) { Model(f, "M", model); }, binary));
        YMoxNode* node = scene->GetRootNode()->FindChild("M");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a pointer; the null check below does its work.
        EXPECT_NE(node, nullptr);
        // The cast gives null when the node holds another kind of attribute or none, so a geometry
        // read as the wrong type fails at the caller's null check.
        return node ? dynamic_cast<T*>(node->GetNodeAttribute()) : nullptr;
    }
    // The mesh tests write no "Type" field; the tests of nurbs and patches name their type.
    YMoxMesh* ReadMesh(const Fill& model, bool binary = true) { return Read<YMoxMesh>(model, binary); }

    bool MessageHolds(const std::string& part) const { return message.find(part) != std::string::npos; }

    // Declared first and so destroyed last: the manager and what it holds are gone before the
    // directory with the files is.
    moxtest::TempDir dir;
    int files = 0;
    YMoxObjectManager manager;
    std::string message;
};

const YMoxLayer* LayerOf(const YMoxLayerContainer* geometry, int index)
{
    // Passes a null geometry on as a null layer, so a check can go straight from the mesh to its
    // layer.
    return geometry ? geometry->GetLayer(index) : nullptr;
}

// --- normals, polygon groups, vertex colours ---------------------------------------------------------

TEST_F(YMoxReaderMoxGeometry5Test, NormalsAreByPointOrByPolygonVertexByTheirCount)
{
    // The file states no mapping for normals, so the count decides: 5 matches the fan's points and
    // 9 its polygon vertices.
    struct Case {
        int count;
        int mapping;
    };
    for (const Case& c : {Case{5, YMoxLayerElement::eByVertice}, Case{9, YMoxLayerElement::eByPolygonVertex}}) {
        for (bool binary : {true, false}) {
            std::vector<double> values;
            // The z value counts up from 1, which makes the last normal's z equal the count: 5 for
            // five normals, 9 for nine. That proves the whole list arrived in order.
            for (int i = 0; i < c.count; ++i)
                values.insert(values.end(), {0.0, 0.0, 1.0 + i});
            YMoxMesh* mesh = ReadMesh(
                [&](YMoxFieldFile& f) {
                    Fan(f);
                    Doubles(f, "Normals", values);
                },
                binary);
            ASSERT_NE(mesh, nullptr);
            const YMoxLayerElementNormal* normals = LayerOf(mesh, 0) ? LayerOf(mesh, 0)->GetNormals() : nullptr;
            ASSERT_NE(normals, nullptr) << c.count;
            EXPECT_EQ(normals->GetMappingMode(), c.mapping);
            EXPECT_EQ(normals->GetReferenceMode(), YMoxLayerElement::eDirect);
            ASSERT_EQ(normals->GetDirectCount(), c.count);
            EXPECT_EQ(normals->GetDirectAt(c.count - 1).z, static_cast<double>(c.count));
        }
    }
}

TEST_F(YMoxReaderMoxGeometry5Test, PolygonGroupsOnePerPolygonMakeAnElementAnyOtherCountGivesGroupZero)
{
    // The groups written and the groups expected are separate lists, because polygons can be
    // dropped and a wrong count replaces the groups.
    struct Case {
        const char* what;
        std::vector<int32_t> polygons;
        Ids groups;
        Ids read;      // each kept polygon's group
        bool element;
    };
    const std::vector<int32_t> fan = {0, 1, ~2, 0, 2, ~3, 0, 3, ~4};
    // A list that does not have three entries is not matched up in part: {5, 6} gives 0, 0, 0 and
    // a message. In the row with index 99, past the five points, the second triangle goes and
    // group 6 goes with it, leaving {5, 7}.
    const Case cases[] = {
        {"one a polygon", fan, {5, 6, 7}, {5, 6, 7}, true},
        {"one fewer", fan, {5, 6}, {0, 0, 0}, false},
        {"one more", fan, {5, 6, 7, 8}, {0, 0, 0}, false},
        // The dropped polygon's group goes with it.
        {"a dropped polygon's too", {0, 1, ~2, 0, 99, ~3, 0, 3, ~4}, {5, 6, 7}, {5, 7}, true},
        // Group -1 is none: no element of -1s.
        {"none a polygon", fan, {-1, -1, -1}, {-1, -1, -1}, false},
        {"one of them none", fan, {-1, 6, -1}, {-1, 6, -1}, true},
    };
    for (const Case& c : cases) {
        YMoxMesh* mesh = ReadMesh([&](YMoxFieldFile& f) {
            Doubles(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0});
            Ints(f, "PolygonVertexIndex", c.polygons);
            // The count is compared with the polygons written, not with those kept, so three
            // groups still fit when one of the three polygons is dropped.
            Ints(f, "PolygonGroup", c.groups);
        });
        ASSERT_NE(mesh, nullptr) << c.what;
        ASSERT_EQ(mesh->GetPolygonCount(), static_cast<int>(c.read.size())) << c.what;
        // The group is asked of the mesh itself, which answers even when no layer element was
        // made.
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            EXPECT_EQ(mesh->GetPolygonGroup(p), c.read[static_cast<size_t>(p)]) << c.what;
        const YMoxLayerElementPolygonGroup* groups = LayerOf(mesh, 0) ? LayerOf(mesh, 0)->GetPolygonGroups() : nullptr;
        ASSERT_EQ(groups != nullptr, c.element) << c.what;
        if (groups) {
            EXPECT_EQ(groups->GetMappingMode(), YMoxLayerElement::eByPolygon);
            EXPECT_EQ(groups->GetReferenceMode(), YMoxLayerElement::eIndex);
            // The element has no direct list: its index array holds the group numbers themselves,
            // one for each polygon.
            EXPECT_EQ(groups->GetIndexArray(), c.read) << c.what;
        } else if (c.groups.size() != 3) {
            EXPECT_TRUE(MessageHolds("PolygonGroup: " + std::to_string(c.groups.size()) + " groups for 3 polygons"))
                << message;
        }
    }
}

TEST_F(YMoxReaderMoxGeometry5Test, VertexColoursFitThePointsOrPolygonVerticesOrAreLeftEmpty)
{
    // An index list that is not empty turns the row into an indexed one; what must fit the mesh is
    // then the number of indices, not of colours.
    struct Case {
        const char* mapping;
        int colors;
        Ids indices;
        int readMapping; // -1: the element is left empty
        int readReference;
    };
    // Without indices the colours must number 5 by point or 9 by polygon vertex. With indices two
    // colours are enough, provided there are 5 or 9 indices. A row that misses its number is not
    // repaired, and the element stays empty.
    const Case cases[] = {
        {"ByVertice", 5, {}, YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect},
        {"ByVertice", 2, {0, 1, 1, 0, 1}, YMoxLayerElement::eByVertice, YMoxLayerElement::eIndexToDirect},
        {"ByPolygonVertex", 9, {}, YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eDirect},
        {"ByPolygonVertex", 2, {0, 1, 1, 0, 1, 1, 0, 0, 0}, YMoxLayerElement::eByPolygonVertex,
         YMoxLayerElement::eIndexToDirect},
        {"ByVertice", 4, {}, -1, 0},                    // one colour too few
        {"ByVertice", 2, {0, 1, 1, 0}, -1, 0},          // one index too few
        {"ByPolygonVertex", 2, {0, 1, 1, 0, 1}, -1, 0}, // indices for the points
        {"byvertice", 5, {}, -1, 0},                    // texts compare exactly
        {"ByVertice", 0, {0, 0, 0, 0, 0}, -1, 0},       // no colours
    };
    for (const Case& c : cases) {
        YMoxMesh* mesh = ReadMesh([&](YMoxFieldFile& f) {
            Fan(f);
            BeginBlock(f, "VertexColorInfo");
            f.WriteField("Version", int32_t{100});
            f.WriteField("MappingInformationType", c.mapping);
            std::vector<double> colors;
            // Four numbers a colour, with red rising by 0.1, so colour 1 can be recognised by its
            // red of 0.1.
            for (int i = 0; i < c.colors; ++i)
                colors.insert(colors.end(), {0.1 * i, 0.5, 0.25, 1.0});
            Doubles(f, "Colors", colors);
            // The field is left out when there are no indices, since its absence is what makes the
            // colours direct.
            if (!c.indices.empty())
                Ints(f, "ColorIndex", c.indices);
            EndBlock(f);
        });
        const std::string what = std::string(c.mapping) + " " + std::to_string(c.colors);
        ASSERT_NE(mesh, nullptr) << what;
        const YMoxLayerElementVertexColor* colors = LayerOf(mesh, 0) ? LayerOf(mesh, 0)->GetVertexColors() : nullptr;
        // The element is there even for rows that do not fit; what shows the refusal is that its
        // lists are empty.
        ASSERT_NE(colors, nullptr) << what;
        if (c.readMapping < 0) {
            EXPECT_EQ(colors->GetDirectCount(), 0) << what;
            EXPECT_EQ(colors->GetIndexCount(), 0) << what;
            EXPECT_TRUE(MessageHolds("VertexColorInfo: ")) << message;
            continue;
        }
        EXPECT_EQ(colors->GetMappingMode(), c.readMapping) << what;
        EXPECT_EQ(colors->GetReferenceMode(), c.readReference) << what;
        ASSERT_EQ(colors->GetDirectCount(), c.colors) << what;
        EXPECT_DOUBLE_EQ(colors->GetDirectAt(1).red, 0.1) << what;
        // For a direct row the expected list is empty, so this also checks that no indices were
        // made up.
        EXPECT_EQ(colors->GetIndexArray(), c.indices) << what;
    }
}

// --- inline materials and textures ---------------------------------------------------------------

TEST_F(YMoxReaderMoxGeometry5Test, InlineMaterialsAreLayerZerosUnlessTheMaterialsSwitchIsOff)
{
    // Kept in a variable because it is imported twice, once with the defaults and once with the
    // switch off, so that the switch is the one difference.
    const Fill model = [](YMoxFieldFile& f) {
        Material(f, "Red", 1.0);
        Material(f, "Blue", 0.0);
        Fan(f);
        f.WriteField("MaterialAssignation", "ByPolygon");
        // One entry for each triangle, naming a position in the order of the inline records: 1 is
        // Blue and 0 is Red.
        Ints(f, "Materials", {1, 0, 1});
    };
    YMoxMesh* mesh = ReadMesh(model);
    ASSERT_NE(mesh, nullptr);
    const YMoxLayerElementMaterial* materials = LayerOf(mesh, 0) ? LayerOf(mesh, 0)->GetMaterials() : nullptr;
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(Names(materials), (std::vector<std::string>{"Material::Red", "Material::Blue"}));
    // Checks a colour as well as the names, which shows that the record's fields were read and not
    // just its name.
    EXPECT_EQ(materials->GetDirectAt(0)->GetDefaultDiffuse().red, 1.0);
    EXPECT_EQ(materials->GetDirectAt(0)->GetDefaultDiffuse().green, 0.5);
    EXPECT_EQ(materials->GetMappingMode(), YMoxLayerElement::eByPolygon);
    EXPECT_EQ(materials->GetIndexArray(), (Ids{1, 0, 1}));

    // Goes through Import directly, as Read offers no way to change the importer before it runs.
    YMoxScene* scene = Import(Write([&](YMoxFieldFile& f) { Model(f, "M", model); }),
                              [](YMoxImporter& importer) {
                                  // The file's options are read first, then the switch turned off.
                                  static_cast<void>(importer.GetTakeCount());
                                  // Has to follow the call above: reading the file's options later
                                  // would overwrite the value set here.
                                  importer.SetImportOption(1, false);
                              });
    // The model's geometry is still read with the switch off; only its materials are missing.
    auto* without = dynamic_cast<YMoxMesh*>(scene->GetRootNode()->FindChild("M")->GetNodeAttribute());
    ASSERT_NE(without, nullptr);
    // Indices to materials that are not there name nothing: no element.
    EXPECT_TRUE(LayerOf(without, 0) == nullptr || LayerOf(without, 0)->GetMaterials() == nullptr);
}

TEST_F(YMoxReaderMoxGeometry5Test, TexturesNoLayerTakesGoToAMeshsLayerZeroButNotToANurbs)
{
    // No "GeometryLayer" claims a texture here, so both are left over for layer 0, in the order of
    // the file.
    YMoxMesh* mesh = ReadMesh([](YMoxFieldFile& f) {
        Texture(f, "Wood");
        Texture(f, "Stone");
        Fan(f);
    });
    ASSERT_NE(mesh, nullptr);
    const YMoxLayerElementTexture* textures = LayerOf(mesh, 0) ? LayerOf(mesh, 0)->GetTextures() : nullptr;
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(Names(textures), (std::vector<std::string>{"Texture::Wood", "Texture::Stone"}));
    // Without "TextureId" the last texture is the one used.
    EXPECT_EQ(textures->GetIndexArray(), (Ids{1}));

    // The same two textures on a nurbs, again with no texture layer that names them.
    auto* nurb = Read<YMoxNurb>([](YMoxFieldFile& f) {
        f.WriteField("Type", "Nurb");
        Texture(f, "Wood");
        Texture(f, "Stone");
    });
    ASSERT_NE(nurb, nullptr);
    // Either no layer or a layer without textures will do; the rule tested is that the left-over
    // textures are not attached.
    EXPECT_TRUE(LayerOf(nurb, 0) == nullptr || LayerOf(nurb, 0)->GetTextures() == nullptr);
}

// --- texture layers ------------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxGeometry5Test, AMeshsSecondTextureLayerIsLayerOneAndTheFirstKeepsItsTextures)
{
    // The texture layer takes position 1, Stone, and only Wood is left over for layer 0.
    // "TextureMode" appears twice with different meaning: a number inside the layer record, and a
    // text at model level for layer 0.
    YMoxMesh* mesh = ReadMesh([](YMoxFieldFile& f) {
        Texture(f, "Wood");
        Texture(f, "Stone");
        TextureLayer(f, 0, [](YMoxFieldFile& g) {
            g.WriteField("TextureBlendMode", int32_t{1});
            g.WriteField("TextureMode", int32_t{2});
            g.WriteField("TextureIdCount", int32_t{1});
            Ints(g, "TextureId", {1});
        });
        Fan(f);
        f.WriteField("TextureMode", "ByModel");
    });
    ASSERT_NE(mesh, nullptr);
    // Layer 0 belongs to the model's own keys, so the first "GeometryLayer" of a mesh lands in
    // layer 1, although it states index 0.
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    const YMoxLayerElementTexture* first = mesh->GetLayer(0)->GetTextures();
    const YMoxLayerElementTexture* second = mesh->GetLayer(1)->GetTextures();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"Texture::Wood"}));
    EXPECT_EQ(first->GetMappingMode(), YMoxLayerElement::eAllSame);
    EXPECT_EQ(first->GetIndexArray(), (Ids{0}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"Texture::Stone"}));
    EXPECT_EQ(second->GetMappingMode(), YMoxLayerElement::eAllSame);
    EXPECT_EQ(second->GetReferenceMode(), YMoxLayerElement::eIndexToDirect);
    EXPECT_EQ(second->GetBlendMode(), 1);
    // The file's id is 1, a position among the model's textures. The element lists just the
    // textures it uses, so Stone becomes its entry 0 and the index is changed to match.
    EXPECT_EQ(second->GetIndexArray(), (Ids{0}));
}

TEST_F(YMoxReaderMoxGeometry5Test, LayerTextureIdsByPolygonCountListPositionsAndOutsideTheListGiveZero)
{
    // The expected direct list and indices are given separately, because ids are renumbered while
    // they are read.
    struct Case {
        const char* what;
        Ids ids;
        std::vector<std::string> direct;
        Ids indices;
        const char* note;
    };
    // Textures are listed in the order of their first use: ids {1, 0, 1} list Stone, then Wood,
    // and become {0, 1, 0}. Ids outside the model's list get index 0 of the new list, here Stone,
    // and add no texture. A missing id gets 0 too, and a fourth id for three polygons is ignored,
    // so Stone is not listed for {0, 0, 0, 1}.
    const Case cases[] = {
        {"in the list", {1, 0, 1}, {"Texture::Stone", "Texture::Wood"}, {0, 1, 0}, nullptr},
        {"past the list and negative", {1, INT_MAX, INT_MIN}, {"Texture::Stone"}, {0, 0, 0},
         "2 \"TextureId\" value(s) outside the model's 2 texture(s) read as position 0"},
        {"one fewer than the polygons", {1, 0}, {"Texture::Stone", "Texture::Wood"}, {0, 1, 0},
         "\"TextureId\" holds 1 value(s) fewer than the 3 polygons"},
        {"one more than the polygons", {0, 0, 0, 1}, {"Texture::Wood"}, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        YMoxMesh* mesh = ReadMesh([&](YMoxFieldFile& f) {
            Texture(f, "Wood");
            Texture(f, "Stone");
            TextureLayer(f, 0, [&](YMoxFieldFile& g) {
                // Mode 6 is the mapping by polygon, which needs one id for each of the fan's three
                // triangles.
                g.WriteField("TextureMode", int32_t{6});
                // Stays at 3 while the list holds two, three or four ids, so the stated count and
                // the real one disagree in two of the rows.
                g.WriteField("TextureIdCount", int32_t{3});
                Ints(g, "TextureId", c.ids);
            });
            Fan(f);
        });
        ASSERT_NE(mesh, nullptr) << c.what;
        ASSERT_GE(mesh->GetLayerCount(), 2) << c.what;
        const YMoxLayerElementTexture* textures = mesh->GetLayer(1)->GetTextures();
        ASSERT_NE(textures, nullptr) << c.what;
        EXPECT_EQ(textures->GetMappingMode(), YMoxLayerElement::eByPolygon) << c.what;
        // No "TextureBlendMode" is written here, so 2 is the value a layer takes without one.
        EXPECT_EQ(textures->GetBlendMode(), 2) << c.what;
        EXPECT_EQ(Names(textures), c.direct) << c.what;
        EXPECT_EQ(textures->GetIndexArray(), c.indices) << c.what;
        if (c.note) {
            EXPECT_TRUE(MessageHolds(c.note)) << message;
        }
    }
}

TEST_F(YMoxReaderMoxGeometry5Test, TextureLayersArePlacedInOrderWhateverLayerIndexTheyState)
{
    // Three textures, of which the two layers name the third and the second, so each layer of the
    // result can be recognised by its one texture.
    YMoxMesh* mesh = ReadMesh([](YMoxFieldFile& f) {
        Texture(f, "Wood");
        Texture(f, "Stone");
        Texture(f, "Sand");
        // Neither index can be used as a position: INT_MAX is far past any layer, and -4 lies
        // before the first.
        TextureLayer(f, INT_MAX, [](YMoxFieldFile& g) {
            g.WriteField("TextureMode", int32_t{2});
            Ints(g, "TextureId", {2});
        });
        TextureLayer(f, -4, [](YMoxFieldFile& g) {
            g.WriteField("TextureMode", int32_t{2});
            Ints(g, "TextureId", {1});
        });
        Fan(f);
    });
    ASSERT_NE(mesh, nullptr);
    // Layers follow the order of the records, not the size of their stated indices: sorting by
    // index would put -4, and so Stone, ahead of Sand.
    ASSERT_EQ(mesh->GetLayerCount(), 3);
    EXPECT_EQ(Names(mesh->GetLayer(0)->GetTextures()), (std::vector<std::string>{"Texture::Wood"}));
    EXPECT_EQ(Names(mesh->GetLayer(1)->GetTextures()), (std::vector<std::string>{"Texture::Sand"}));
    EXPECT_EQ(Names(mesh->GetLayer(2)->GetTextures()), (std::vector<std::string>{"Texture::Stone"}));
    // The 0 in this message is the record's number in the file, counted from 0, not the layer it
    // went to, which is 1.
    EXPECT_TRUE(MessageHolds("GeometryLayer 0: \"LayerIndex\" 2147483647 ignored; read in order")) << message;
}

TEST_F(YMoxReaderMoxGeometry5Test, ALayerTextureIdOfAnotherMappingNamesOneListedTextureOrNone)
{
    // For mappings other than by polygon a single id is read, and the table shows which modes keep
    // it and which ids name nothing.
    struct Case {
        int mode;
        int id;
        int mapping;
        std::vector<std::string> direct;
    };
    // Mode 0 and the unknown mode 9 give no mapping, yet their texture is still listed. An id of 2
    // or -1 lies outside the two textures and leaves the element empty; it is not replaced by
    // position 0, as it would be by polygon.
    const Case cases[] = {
        {0, 1, YMoxLayerElement::eNoMappingInformation, {"Texture::Stone"}},
        {2, 0, YMoxLayerElement::eAllSame, {"Texture::Wood"}},
        {2, 2, YMoxLayerElement::eAllSame, {}},
        {2, -1, YMoxLayerElement::eAllSame, {}},
        {9, 1, YMoxLayerElement::eNoMappingInformation, {"Texture::Stone"}},
    };
    for (const Case& c : cases) {
        YMoxMesh* mesh = ReadMesh([&](YMoxFieldFile& f) {
            Texture(f, "Wood");
            Texture(f, "Stone");
            TextureLayer(f, 0, [&](YMoxFieldFile& g) {
                g.WriteField("TextureMode", int32_t{c.mode});
                Ints(g, "TextureId", {c.id});
            });
            Fan(f);
        });
        ASSERT_NE(mesh, nullptr);
        ASSERT_GE(mesh->GetLayerCount(), 2);
        const YMoxLayerElementTexture* textures = mesh->GetLayer(1)->GetTextures();
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->GetMappingMode(), c.mapping) << c.mode << " " << c.id;
        EXPECT_EQ(Names(textures), c.direct) << c.mode << " " << c.id;
        // A listed texture comes with one index, and an empty list has none, so no index is left
        // pointing at nothing.
        EXPECT_EQ(textures->GetIndexCount(), c.direct.empty() ? 0 : 1) << c.mode << " " << c.id;
    }
}

TEST_F(YMoxReaderMoxGeometry5Test, ANurbsTextureLayersStartAtLayerZeroAndAPatchTakesNoUVsByPolygonVertex)
{
    // A nurbs does not put left-over textures in layer 0, so its first texture layer can start
    // there instead of at layer 1.
    auto* nurb = Read<YMoxNurb>([](YMoxFieldFile& f) {
        f.WriteField("Type", "Nurb");
        Texture(f, "Wood");
        TextureLayer(f, 0, [](YMoxFieldFile& g) {
            g.WriteField("TextureMode", int32_t{6}); // by polygon: a mesh's only
            Ints(g, "TextureId", {0});
        });
    });
    ASSERT_NE(nurb, nullptr);
    ASSERT_EQ(nurb->GetLayerCount(), 1);
    ASSERT_NE(nurb->GetLayer(0)->GetTextures(), nullptr);
    // The mode is turned down for a nurbs, but the texture it names is kept, which the next check
    // confirms.
    EXPECT_EQ(nurb->GetLayer(0)->GetTextures()->GetMappingMode(), YMoxLayerElement::eNoMappingInformation);
    EXPECT_EQ(Names(nurb->GetLayer(0)->GetTextures()), (std::vector<std::string>{"Texture::Wood"}));

    // Mode 8 places UVs by polygon vertex, and a patch has no polygons. The element is still made,
    // but without a mapping, and the pair in the file is not taken.
    auto* patch = Read<YMoxPatch>([](YMoxFieldFile& f) {
        f.WriteField("Type", "Patch");
        Texture(f, "Wood");
        TextureLayer(f, 0, [](YMoxFieldFile& g) {
            g.WriteField("TextureMode", int32_t{2});
            g.WriteField("UVMode", int32_t{8});
            g.WriteField("UVCount", int32_t{1});
            Doubles(g, "UV", {0.5, 0.5});
        });
    });
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->GetLayerCount(), 1);
    const YMoxLayerElementUV* uvs = patch->GetLayer(0)->GetUVs();
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), YMoxLayerElement::eNoMappingInformation);
    EXPECT_EQ(uvs->GetDirectCount(), 0);
}

TEST_F(YMoxReaderMoxGeometry5Test, LayerUVsTakeTheirModeAndOnlyTheStatedCountOfPairsThatAreThere)
{
    // Count is what the file states, while pairs is what should be read; the two differ when the
    // statement or the list is off.
    struct Case {
        const char* what;
        int mode;
        int count;
        std::vector<double> uv;
        Ids ids;
        int mapping;
        int reference;
        int pairs;
        Ids readIds;
        const char* note;
    };
    // Three pairs: (0, 0), (1, 0) and (1, 1). The third has a y of 1, which the check below uses.
    const std::vector<double> three = {0, 0, 1, 0, 1, 1};
    // The pairs read are the smaller of the stated count and those present: 1 of 3, or 3 where
    // 2^31 - 1 are stated. Ids that are missing or outside the list become 0, so {2, 3, -1,
    // INT_MAX, 0} reads as {2, 0, 0, 0, 0} with three noted; the last 0 was valid. Mode 5 is not
    // known and takes no pairs.
    const Case cases[] = {
        {"by point, direct", 3, 3, three, {}, YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 3, {}, nullptr},
        {"by point, indexed", 4, 3, three, {2, 1, 0, 1, 2}, YMoxLayerElement::eByVertice,
         YMoxLayerElement::eIndexToDirect, 3, {2, 1, 0, 1, 2}, nullptr},
        {"by polygon vertex", 8, 3, three, {0, 1, 2, 0, 2, 1, 0, 1, 2}, YMoxLayerElement::eByPolygonVertex,
         YMoxLayerElement::eIndexToDirect, 3, {0, 1, 2, 0, 2, 1, 0, 1, 2}, nullptr},
        {"fewer stated than there", 3, 1, three, {}, YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 1, {},
         nullptr},
        {"2^31 - 1 stated", 3, INT_MAX, three, {}, YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 3, {},
         "UVCount 2147483647 with 3 UV pair(s)"},
        {"ids outside the UVs", 4, 3, three, {2, 3, -1, INT_MAX, 0}, YMoxLayerElement::eByVertice,
         YMoxLayerElement::eIndexToDirect, 3, {2, 0, 0, 0, 0}, "UVId: 3 of 5 value(s) missing or outside the 3 UV(s)"},
        {"ids one short", 4, 3, three, {2, 1, 0, 1}, YMoxLayerElement::eByVertice, YMoxLayerElement::eIndexToDirect, 3,
         {2, 1, 0, 1, 0}, "UVId: 1 of 5 value(s) missing or outside the 3 UV(s)"},
        {"an unknown mode", 5, 3, three, {}, YMoxLayerElement::eNoMappingInformation, YMoxLayerElement::eDirect, 0, {},
         nullptr},
    };
    for (const Case& c : cases) {
        YMoxMesh* mesh = ReadMesh([&](YMoxFieldFile& f) {
            Texture(f, "Wood");
            TextureLayer(f, 0, [&](YMoxFieldFile& g) {
                g.WriteField("TextureMode", int32_t{2});
                Ints(g, "TextureId", {0});
                g.WriteField("UVMode", int32_t{c.mode});
                g.WriteField("UVCount", int32_t{c.count});
                Doubles(g, "UV", c.uv);
                if (!c.ids.empty()) {
                    // States far more ids than there are in each indexed row. The result still has
                    // 5 or 9, so the array's own length and the mesh decide, not this number.
                    g.WriteField("UVIdCount", int32_t{INT_MAX});
                    Ints(g, "UVId", c.ids);
                }
            });
            Fan(f);
        });
        ASSERT_NE(mesh, nullptr) << c.what;
        ASSERT_GE(mesh->GetLayerCount(), 2) << c.what;
        const YMoxLayerElementUV* uvs = mesh->GetLayer(1)->GetUVs();
        ASSERT_NE(uvs, nullptr) << c.what;
        EXPECT_EQ(uvs->GetMappingMode(), c.mapping) << c.what;
        EXPECT_EQ(uvs->GetReferenceMode(), c.reference) << c.what;
        ASSERT_EQ(uvs->GetDirectCount(), c.pairs) << c.what;
        // Rows that read one pair or none have no third pair to look at.
        if (c.pairs > 2) {
            EXPECT_EQ(uvs->GetDirectAt(2).y, 1.0) << c.what;
        }
        // The indexed rows end up with exactly one id for each point or polygon vertex; direct
        // rows must have none.
        EXPECT_EQ(uvs->GetIndexArray(), c.readIds) << c.what;
        if (c.note) {
            EXPECT_TRUE(MessageHolds(c.note)) << message;
        }
    }
}

// --- layer 0 of a mesh: materials, textures, UVs, the patch grid --------------------------------------

TEST_F(YMoxReaderMoxGeometry5Test, MaterialAssignationSetsTheMappingAndMaterialsTheIndices)
{
    // Says whether an inline material is written, because the same assignation ends differently
    // when its indices have nothing to name.
    struct Case {
        const char* assignation;
        bool material;
        Ids indices;
        int mapping; // -1: no element
    };
    // The number of indices follows the mapping: five for the points, three for the polygons, one
    // for the whole mesh.
    const Case cases[] = {
        {"ByVertice", true, {0, 0, 0, 0, 0}, YMoxLayerElement::eByVertice},
        {"ByPolygon", true, {0, 0, 0}, YMoxLayerElement::eByPolygon},
        {"AllSame", true, {0}, YMoxLayerElement::eAllSame},
        // Indices to no material: the element goes.
        {"ByPolygon", false, {0, 0, 0}, -1},
        // Another text sets no mapping: the inline material's element keeps
        // its direct reference, which takes no indices.
        {"Somehow", true, {0}, YMoxLayerElement::eNoMappingInformation},
    };
    for (const Case& c : cases) {
        YMoxMesh* mesh = ReadMesh([&](YMoxFieldFile& f) {
            if (c.material)
                Material(f, "Red", 1.0);
            Fan(f);
            f.WriteField("MaterialAssignation", c.assignation);
            // Comes after the assignation, as the mapping gives these indices their meaning.
            Ints(f, "Materials", c.indices);
        });
        ASSERT_NE(mesh, nullptr) << c.assignation;
        const YMoxLayerElementMaterial* materials = LayerOf(mesh, 0) ? LayerOf(mesh, 0)->GetMaterials() : nullptr;
        if (c.mapping < 0) {
            EXPECT_EQ(materials, nullptr) << c.assignation;
            continue;
        }
        ASSERT_NE(materials, nullptr) << c.assignation;
        EXPECT_EQ(materials->GetMappingMode(), c.mapping) << c.assignation;
        EXPECT_EQ(Names(materials), (std::vector<std::string>{"Material::Red"})) << c.assignation;
        if (c.mapping != YMoxLayerElement::eNoMappingInformation) {
            EXPECT_EQ(materials->GetReferenceMode(), YMoxLayerElement::eIndexToDirect) << c.assignation;
            EXPECT_EQ(materials->GetIndexArray(), c.indices) << c.assignation;
        } else {
            EXPECT_EQ(materials->GetReferenceMode(), YMoxLayerElement::eDirect) << c.assignation;
            // The {0} from the file was not taken, as a direct reference has no use for indices.
            EXPECT_EQ(materials->GetIndexCount(), 0) << c.assignation;
        }
    }
}

TEST_F(YMoxReaderMoxGeometry5Test, AnAssignationWithoutMaterialsOrTexturesLeavesAMeshWithoutLayers)
{
    // Points only, as a mesh without polygons, materials or textures is
    // written: no layer is made for what names nothing.
    YMoxMesh* mesh = ReadMesh([](YMoxFieldFile& f) {
        // Two points and no polygons, so nothing but the two material keys could call for a layer.
        Doubles(f, "Vertices", {0, 0, 0, 1, 0, 0});
        f.WriteField("MaterialAssignation", "AllSame");
        Ints(f, "Materials", {0});
    });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
}

TEST_F(YMoxReaderMoxGeometry5Test, ASurfacesMaterialsAreOneForAllNamingTheLastOfTheStatedCountWithinThoseRead)
{
    // On a surface "Materials" is one number, a count, and not a list of indices as on a mesh.
    struct Case {
        const char* what;
        int materials; // inline "Material" records
        int stated;    // the "Materials" value; -1: no field
        int index;
    };
    // The index is the stated count less one, held within the materials read: 2 gives 1, 1000
    // gives 1 with two materials, and 0 or -5 give 0. Without the field the count is the number of
    // materials read, so two give index 1.
    const Case cases[] = {
        {"one of one", 1, 1, 0},
        {"the last of two", 2, 2, 1},
        {"the first of two stated", 2, 1, 0},
        {"more stated than read", 2, 1000, 1},
        {"none stated", 2, 0, 0},
        {"a negative count", 2, -5, 0},
        {"no field: all those read", 2, -1, 1},
    };
    for (const Case& c : cases) {
        auto* nurb = Read<YMoxNurb>([&](YMoxFieldFile& f) {
            f.WriteField("Type", "Nurb");
            for (int m = 0; m < c.materials; ++m)
                Material(f, m == 0 ? "Red" : "Blue", 1.0);
            // -1 is the table's mark for leaving the field out, which is why the negative count
            // tried above is -5.
            if (c.stated != -1)
                f.WriteField("Materials", int32_t{c.stated});
        });
        ASSERT_NE(nurb, nullptr) << c.what;
        ASSERT_GE(nurb->GetLayerCount(), 1) << c.what;
        const YMoxLayerElementMaterial* materials = nurb->GetLayer(0)->GetMaterials();
        ASSERT_NE(materials, nullptr) << c.what;
        // The stated count picks an index and nothing more: the element still lists each inline
        // material.
        EXPECT_EQ(materials->GetDirectCount(), c.materials) << c.what;
        EXPECT_EQ(materials->GetMappingMode(), YMoxLayerElement::eAllSame) << c.what;
        EXPECT_EQ(materials->GetReferenceMode(), YMoxLayerElement::eIndexToDirect) << c.what;
        EXPECT_EQ(materials->GetIndexArray(), (Ids{c.index})) << c.what;
    }
}

TEST_F(YMoxReaderMoxGeometry5Test, TextureModeAndTextureIdPlaceLayerZerosTextures)
{
    // Layer 0 reads its mapping as text and its ids from model level, and here no texture layer
    // takes a texture away.
    YMoxMesh* byPolygon = ReadMesh([](YMoxFieldFile& f) {
        Texture(f, "Wood");
        Texture(f, "Stone");
        Fan(f);
        f.WriteField("TextureMode", "ByPolygon");
        Ints(f, "TextureId", {1, 1, 0});
    });
    ASSERT_NE(byPolygon, nullptr);
    const YMoxLayerElementTexture* textures = byPolygon->GetLayer(0)->GetTextures();
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetMappingMode(), YMoxLayerElement::eByPolygon);
    // Layer 0 lists the model's textures in file order and leaves the ids unchanged. A texture
    // layer's own element would have listed Stone first, for the first id is 1, and renumbered.
    EXPECT_EQ(Names(textures), (std::vector<std::string>{"Texture::Wood", "Texture::Stone"}));
    EXPECT_EQ(textures->GetIndexArray(), (Ids{1, 1, 0}));

    // No "TextureId" is written, so the index has to come from the mapping and the one texture.
    YMoxMesh* byModel = ReadMesh([](YMoxFieldFile& f) {
        Texture(f, "Wood");
        Fan(f);
        f.WriteField("TextureMode", "ByModel");
    });
    ASSERT_NE(byModel, nullptr);
    textures = byModel->GetLayer(0)->GetTextures();
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetMappingMode(), YMoxLayerElement::eAllSame);
    // One texture for the whole mesh: one index.
    EXPECT_EQ(textures->GetIndexArray(), (Ids{0}));
}

TEST_F(YMoxReaderMoxGeometry5Test, ThePatchGridIsReadFromItsKeysAndFlagsAreSetByOne)
{
    // Each key gets its own value, so a value that lands in the wrong member is noticed.
    YMoxMesh* mesh = ReadMesh([](YMoxFieldFile& f) {
        Fan(f);
        f.WriteField("UExtendedCount", int32_t{7});
        f.WriteField("UClosed", int32_t{1});
        // A flag is on only for the value 1, so 2 reads as off; testing for non-zero instead would
        // break this.
        f.WriteField("UTopCap", int32_t{2});
        f.WriteField("UStep", int32_t{-3});
        f.WriteField("UCount", int32_t{4});
        f.WriteField("VExtendedCount", int32_t{INT_MAX});
        f.WriteField("VClosed", int32_t{0});
        f.WriteField("VTopCap", int32_t{1});
        f.WriteField("VStep", int32_t{5});
        f.WriteField("VCount", int32_t{6});
    });
    ASSERT_NE(mesh, nullptr);
    // Counts and steps are stored as the file has them, with no limit: -3 and INT_MAX come
    // through. Code that sizes or walks anything by them has to check them first.
    const YMoxMesh::PatchGrid& grid = mesh->GetPatchGrid();
    EXPECT_EQ(grid.uExtendedCount, 7);
    EXPECT_TRUE(grid.uClosed);
    EXPECT_FALSE(grid.uTopCap);
    EXPECT_EQ(grid.uStep, -3);
    EXPECT_EQ(grid.uCount, 4);
    EXPECT_EQ(grid.vExtendedCount, INT_MAX);
    EXPECT_FALSE(grid.vClosed);
    EXPECT_TRUE(grid.vTopCap);
    EXPECT_EQ(grid.vStep, 5);
    EXPECT_EQ(grid.vCount, 6);
}

TEST_F(YMoxReaderMoxGeometry5Test, UVMappingAndCoordinatesComeFromGeometryUVInfoOrTheModelLevel)
{
    // Mapping -1 marks rows that must give no UV element at all, as opposed to an element that is
    // there but empty.
    struct Case {
        const char* what;
        Fill uvs;
        int mapping; // -1: no UV element
        int reference;
        int count;
        Ids indices;
    };
    // Wraps a row's fields in a "GeometryUVInfo" block. The function is captured by value because
    // the lambda returned outlives the parameter.
    const auto info = [](const Fill& fill) {
        return [fill](YMoxFieldFile& f) {
            BeginBlock(f, "GeometryUVInfo");
            f.WriteField("Version", int32_t{240});
            fill(f);
            EndBlock(f);
        };
    };
    // One pair for each of the fan's points. The rows that capture this list by reference run
    // while it is still in scope.
    const std::vector<double> five = {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5};
    const Case cases[] = {
        {"by point", info([&](YMoxFieldFile& f) {
             f.WriteField("MappingInformationType", "ByVertice");
             Doubles(f, "TextureUV", five);
         }),
         YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 5, {}},
        {"by polygon vertex with indices", info([](YMoxFieldFile& f) {
             // The text "ByPolygon" means by polygon vertex for UVs, so the fan needs nine
             // indices, not three.
             f.WriteField("MappingInformationType", "ByPolygon");
             Doubles(f, "TextureUV", {0, 0, 1, 0, 1, 1});
             Ints(f, "TextureUVVerticeIndex", {0, 1, 2, 0, 2, 1, 0, 1, 2});
         }),
         YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect, 3, {0, 1, 2, 0, 2, 1, 0, 1, 2}},
        {"by polygon vertex without indices", info([](YMoxFieldFile& f) {
             // Without an index list, one is made that counts through the pairs present: three
             // pairs give {0, 1, 2}, not nine entries.
             f.WriteField("MappingInformationType", "ByPolygon");
             Doubles(f, "TextureUV", {0, 0, 1, 0, 1, 1});
         }),
         YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect, 3, {0, 1, 2}},
        {"a mesh written without UVs", info([](YMoxFieldFile& f) {
             // This text says that there are no UVs and gives no element, unlike an unknown text
             // such as "Sideways", which gives an empty one that is the same for the whole mesh.
             f.WriteField("MappingInformationType", "NoMappingInformation");
         }),
         -1, 0, 0, {}},
        {"another text", info([](YMoxFieldFile& f) { f.WriteField("MappingInformationType", "Sideways"); }),
         YMoxLayerElement::eAllSame, YMoxLayerElement::eDirect, 0, {}},
        {"at model level", [&](YMoxFieldFile& f) {
             f.WriteField("MappingInformationType", "ByVertice");
             Doubles(f, "TextureUV", five);
         },
         YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 5, {}},
        {"the older keys", [](YMoxFieldFile& f) {
             // The older keys lie at model level: the type is a number, 1 here for polygon
             // vertices, and the pairs and indices have names of their own.
             f.WriteField("UVType", int32_t{1});
             Doubles(f, "TexturePUV", {0, 0, 1, 1});
             Ints(f, "TextureVertexIndex", {0, 1, 1, 0, 1, 1, 0, 1, 1});
         },
         YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect, 2, {0, 1, 1, 0, 1, 1, 0, 1, 1}},
        {"fewer pairs than points", info([](YMoxFieldFile& f) {
             // By point the list is brought to the number of points, so three pairs for five
             // points still read as five, and the three from the file stay in front.
             f.WriteField("MappingInformationType", "ByVertice");
             Doubles(f, "TextureUV", {0, 0, 1, 0, 1, 1});
         }),
         YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 5, {}},
        {"more pairs than points", info([&](YMoxFieldFile& f) {
             f.WriteField("MappingInformationType", "ByVertice");
             std::vector<double> seven = five;
             // Two pairs past the five points, which are dropped so that the count is 5 again.
             seven.insert(seven.end(), {2, 2, 3, 3});
             Doubles(f, "TextureUV", seven);
         }),
         YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 5, {}},
        {"no UV key at all", [](YMoxFieldFile&) {}, -1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The fan comes first in each row; its five points are what the lists by point are
        // measured against.
        YMoxMesh* mesh = ReadMesh([&](YMoxFieldFile& f) {
            Fan(f);
            c.uvs(f);
        });
        ASSERT_NE(mesh, nullptr) << c.what;
        const YMoxLayerElementUV* uvs = LayerOf(mesh, 0) ? LayerOf(mesh, 0)->GetUVs() : nullptr;
        if (c.mapping < 0) {
            EXPECT_EQ(uvs, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(uvs, nullptr) << c.what;
        EXPECT_EQ(uvs->GetMappingMode(), c.mapping) << c.what;
        EXPECT_EQ(uvs->GetReferenceMode(), c.reference) << c.what;
        ASSERT_EQ(uvs->GetDirectCount(), c.count) << c.what;
        // The third pair has x equal to 1 in each list long enough to have one, so this shows that
        // lengthening or cutting a list leaves its start alone.
        if (c.count > 2) {
            EXPECT_EQ(uvs->GetDirectAt(2).x, 1.0) << c.what;
        }
        EXPECT_EQ(uvs->GetIndexArray(), c.indices) << c.what;
    }
}

// --- old files --------------------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxGeometry5Test, OldTextureLayersAreSuppliedFromTheListOnlyUpToItsLength)
{
    // The texture layer names position 1, so Stone goes to layer 1, and Wood and Sand are left for
    // layer 0.
    YMoxMesh* mesh = ReadMesh([](YMoxFieldFile& f) {
        Texture(f, "Wood");
        Texture(f, "Stone");
        Texture(f, "Sand");
        TextureLayer(f, 0, [](YMoxFieldFile& g) {
            g.WriteField("TextureMode", int32_t{2});
            Ints(g, "TextureId", {1});
        });
        // An older geometry version than Fan's 124, which is why the fan's points and polygons are
        // written out here.
        f.WriteField("GeometryVersion", int32_t{100});
        Doubles(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0});
        Ints(f, "PolygonVertexIndex", {0, 1, ~2, 0, 2, ~3, 0, 3, ~4});
        f.WriteField("TextureMode", "ByPolygon");
        // Two of the three ids cannot be met: the model has three textures at positions 0 to 2, so
        // both 3 and INT_MAX are past the end.
        Ints(f, "TextureId", {0, INT_MAX, 3});
    });
    ASSERT_NE(mesh, nullptr);
    // The large index must not add layers or entries; there are the mesh's own layer and the one
    // texture layer.
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    const YMoxLayerElementTexture* textures = mesh->GetLayer(0)->GetTextures();
    ASSERT_NE(textures, nullptr);
    // Layer 0 held Wood and Sand (the textures no other layer took); its
    // indices ask for more, and the list supplies its third entry only.
    EXPECT_EQ(Names(textures), (std::vector<std::string>{"Texture::Wood", "Texture::Sand", "Texture::Sand"}));
    // The indices stay as the file has them, even those past the list, so a user of this array has
    // to compare each one with the direct count before looking it up.
    EXPECT_EQ(textures->GetIndexArray(), (Ids{0, INT_MAX, 3}));
    EXPECT_TRUE(MessageHolds("Texture layer 0: index 2147483647 past the model's 3 texture(s) names no texture"))
        << message;
    // What was supplied to layer 0 does not touch layer 1, which keeps the single texture its
    // record named.
    EXPECT_EQ(Names(mesh->GetLayer(1)->GetTextures()), (std::vector<std::string>{"Texture::Stone"}));
}

} // namespace
