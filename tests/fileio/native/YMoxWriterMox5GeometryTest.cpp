// Geometry bodies of the version-5800 writer: meshes, nurbs, patches and
// shapes read back with the field file's own reader (values and types) and
// from the ASCII text (order), and round-tripped through the front ends.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;
using Ints = std::vector<int64_t>;
using Doubles = std::vector<double>;
using Names = std::vector<std::string>;

// Tests that loop over this pair write the same scene once per encoding and expect the same values
// from both. The order of fields is checked on the ASCII file alone, through TextOrder, because
// the field reader groups fields by name.
constexpr int kFormats[] = {YMoxWriterMox5::eFormatBinary, YMoxWriterMox5::eFormatAscii};

// The names of the fields directly inside the block of the ASCII file's
// record that starts with the line given, in file order.
Names TextOrder(const std::string& path, const std::string& recordLine)
{
    // A small state machine over lines: depth stays at -1 until the record's line is met, is 0 for
    // fields directly inside the record and rises by one for each nested block. If the record is
    // not found the result is empty, so a comparison with an expected order fails.
    std::ifstream in(path);
    std::string line;
    Names names;
    int depth = -1; // -1 before the record, then the depth inside it
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Blank lines and ';' comment lines are dropped first. What is left has at least one
        // character, which the later line.back() relies on.
        if (start == std::string::npos || line[start] == ';')
            continue;
        line = line.substr(start);
        if (depth < 0) {
            // rfind with position 0 is a prefix test, so whatever follows on the record's line is
            // free to vary. The continue below also keeps this line's own '{' from being counted,
            // which is why the record's fields sit at depth 0 and not 1.
            if (line.rfind(recordLine, 0) == 0)
                depth = 0;
            continue;
        }
        if (line == "}") {
            // The old depth is compared and then lowered. A '}' met at depth 0 closes the record
            // itself and ends the walk; one met at depth 1 closes a nested block and brings the
            // walk back to 0.
            if (depth-- == 0)
                break;
            continue;
        }
        // The name is taken before the '{' check below, so a nested block adds its own name at
        // depth 0 while its contents are passed over. A line without a colon, such as a wrapped
        // value list, is pushed whole, and Only() later filters it out.
        if (depth == 0)
            names.push_back(line.substr(0, line.find(':')));
        if (line.back() == '{')
            ++depth;
    }
    return names;
}

// The names of the list that are among the wanted ones, in order.
Names Only(const Names& names, const Names& wanted)
{
    // A name that occurs several times in the file is kept each time, so four "GeometryLayer"
    // records give four entries. The wanted names should not repeat, because a name wanted twice
    // would be kept twice for each occurrence.
    Names kept;
    for (const std::string& name : names)
        for (const std::string& w : wanted)
            if (name == w)
                kept.push_back(name);
    return kept;
}

// An element of the kind on the layer, made and set.
template <class Element>
Element* Make(YMoxLayer* layer, int mapping, int reference)
{
    // The modes are set while the element is still owned here; the layer's setter then takes
    // ownership, and the caller gets a plain pointer to go on filling. Only the branch for the
    // element's kind is compiled in, and any kind not named falls to SetVertexColors, so a new
    // element type needs its own branch.
    auto element = std::make_unique<Element>();
    element->SetMappingMode(mapping);
    element->SetReferenceMode(reference);
    if constexpr (Element::kKind == YMoxLayerElement::eNormal)
        return layer->SetNormals(std::move(element));
    else if constexpr (Element::kKind == YMoxLayerElement::eMaterial)
        return layer->SetMaterials(std::move(element));
    else if constexpr (Element::kKind == YMoxLayerElement::eTexture)
        return layer->SetTextures(std::move(element));
    else if constexpr (Element::kKind == YMoxLayerElement::ePolygonGroup)
        return layer->SetPolygonGroups(std::move(element));
    else if constexpr (Element::kKind == YMoxLayerElement::eUV)
        return layer->SetUVs(std::move(element));
    else
        return layer->SetVertexColors(std::move(element));
}

// The names as FieldNode::ChildNames lists them: by name, case ignored.
Names Sorted(Names names)
{
    // The comparison has to match the reader's: "TextureUV" sorts before "TextureUVVerticeIndex",
    // and letter case plays no part. The stable sort leaves names that differ only in case in the
    // order they were given.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

// What a round trip at version 5800 loses, each "%s" of a line standing
// for the test's names (the model's first), with the reason. Those marked
// "until mended" come from steps not built yet and go when they are.
struct ExpectedLoss {
    // The handle by which Losses() finds the entry, so it has to be unique in the table: the
    // search runs to the end and a later duplicate would win.
    const char* key;
    // The text of one difference, the scene's value on the left and the value read back on the
    // right. The names a test passes must match the "%s" marks in number and order: "patch type"
    // takes two, the model and its type.
    const char* line;
    const char* reason;
};

constexpr const char* kReaderNotYet =
    "until mended: the reader's version-5 geometry (mesh fields and a geometry's inline records and "
    "legacy layers) reads nothing yet";
constexpr const char* kRecordsNotYet =
    "until mended: the version-5800 writer's \"Material\" and \"Texture\" records are not written yet";

constexpr ExpectedLoss kExpectedLosses[] = {
    {"layers", "Model::%s: layer count %s != 0", kReaderNotYet},
    {"material record", "materials: material \"Material::%s\" missing", kRecordsNotYet},
    {"texture record", "textures: texture \"Texture::%s\" missing", kRecordsNotYet},
    // What the layout cannot hold.
    {"normals by polygon", "Model::%s layer 0 normals: element present on one side only",
     "normals are read back one per point or one per polygon vertex, by their count: others are not written"},
    {"group element", "Model::%s layer 0 polygon groups: element present on one side only",
     "the layout keeps one list of polygon groups, which reads back as both the polygons' groups and a "
     "polygon-group element"},
    {"patch type", "Model::%s: u type %s != 4", "a patch type without a name is written linear, as it reads"},
};

// The lines of the table's losses, each key with its names.
std::vector<std::string> Losses(std::initializer_list<std::pair<const char*, std::vector<std::string>>> wanted)
{
    // Fills each template from left to right and returns the lines in the order asked for. For
    // example {"patch type", {"P6", "7"}} becomes "Model::P6: u type 7 != 4".
    std::vector<std::string> lines;
    for (const auto& [key, names] : wanted) {
        const ExpectedLoss* loss = nullptr;
        for (const ExpectedLoss& entry : kExpectedLosses)
            if (std::string(entry.key) == key)
                loss = &entry;
        if (!loss) {
            // A non-fatal failure is used because the fatal assertions cannot be used in a
            // function that returns a value. The unknown key is skipped, and the remaining lines
            // are still built.
            ADD_FAILURE() << "no expected loss " << key;
            continue;
        }
        std::string line;
        size_t next = 0;
        for (const char* c = loss->line; *c; ++c) {
            if (c[0] == '%' && c[1] == 's') {
                // Each "%s" uses up the next name. With too few names the gap becomes an empty
                // string, and surplus names are ignored, so a wrong count shows up as a line that
                // does not match the real difference.
                line += next < names.size() ? names[next++] : std::string();
                // Steps over the 's'; the loop's own increment then moves past the '%' pair.
                // Looking at c[1] above reads at most the terminating null, since c[0] is not null
                // there.
                ++c;
            } else {
                line += *c;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// The shared path of these tests: a test builds its geometry in the base's scene, WriteModel()
// writes the whole scene and reads one "Model" record back, and the test compares that record's
// fields. ModelOrder() does the same in ASCII and looks at the text for the order. Besides these
// direct checks the scene goes through a round trip, whose known differences a test has to
// declare.
class YMoxWriterMox5GeometryTest : public moxtest::WriterSceneTest {
public:
    YMoxWriterMox5GeometryTest()
    {
        // Asked for in the constructor, so it holds for every test of the fixture. A test whose
        // scene cannot come back as it was either lists the differences with
        // ExpectVersion5Losses() or calls SkipRoundTrip() with the reason.
        RoundTripAtEnd();
        // Only the version-5800 encodings, which every round trip adds.
        roundTrip.encodings = {};
    }

    // Writes the scene in the format; the file's path.
    std::string Write(int format)
    {
        // A new writer for each call, so no format, error or open file carries over from one write
        // to the next. The checks are non-fatal because the function has to return a path.
        YMoxWriterMox5 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        EXPECT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get()));
        // An id of -1 is what a write without errors leaves. This catches a write that returns
        // true but has recorded an error, and prints the error's text.
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        // The file is closed before its path is handed out, because the callers open it for
        // reading at once and need everything written to be in it.
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // The "Model" record of the node of that name, read back from a file
    // in the format; lastPath names the file.
    FieldNode WriteModel(const char* name, int format = YMoxWriterMox5::eFormatBinary)
    {
        // The whole scene is written on each call, not just the node asked for, so in tests that
        // add nodes in a loop the file also holds the earlier ones. The record is picked out by
        // its full name, "Model::" included, and returned as a copy because the document it
        // belongs to is local.
        lastPath = Write(format);
        FieldNode doc, summary;
        EXPECT_TRUE(moxtest::ReadFieldFile(lastPath, &doc, &summary));
        for (const FieldNode* model : doc.All("Model"))
            if (model->S(0) == std::string("Model::") + name)
                return *model;
        // The caller gets an empty node to go on with. A test that expects a field to be absent
        // could pass on such a node, so this recorded failure is what shows that the model was not
        // there.
        ADD_FAILURE() << "no model " << name;
        return FieldNode();
    }

    // The order of the model's fields in an ASCII file, only the names
    // wanted.
    Names ModelOrder(const char* name, const Names& wanted)
    {
        // Called for its side effects: it writes the ASCII file, checks that the model can be read
        // back from it, and leaves the file's path in lastPath for the next line.
        WriteModel(name, YMoxWriterMox5::eFormatAscii);
        // The closing quote is part of the prefix, so asking for "P1" cannot match a model whose
        // name merely begins with "P1".
        return Only(TextOrder(lastPath, std::string("Model: \"Model::") + name + "\""), wanted);
    }

    YMoxMaterial* Material(const char* name) { return manager->CreateMaterial(name); }
    YMoxTexture* Texture(const char* name) { return manager->CreateTexture(name); }

    // Set by WriteModel() and read by ModelOrder(); Write() alone does not change it.
    std::string lastPath;
};

// A pivot turning a quarter about z, scaling by 2 and moving by (10, 20, 30).
YMoxXMatrix TurnScaleMove() { return YMoxXMatrix(YVector4(10, 20, 30), YVector4(0, 0, 90), YVector4(2, 2, 2)); }

// The tolerance is needed because a quarter turn goes through sines and cosines, which leave tiny
// remainders where the exact result is 0. The tests without a rotation compare doubles exactly
// instead.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Fatal, because the loop reads expected[i] for every actual value. It leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "value " << i;
}

// --- meshes ------------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5GeometryTest, MeshBodyFieldsByNameOrderAndValue)
{
    // A triangle and a quad sharing the edge 1-2, all in group 5.
    YMoxMesh* mesh = AddMesh("Tri", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 0, 0}}, {{0, 1, 2}, {2, 1, 3, 4}});
    // The pivot is expected to be worked into the written points. Point 0, (1, 0, 0), turns to (0,
    // 1, 0), doubles to (0, 2, 0) and moves to (10, 22, 30), the first three numbers of "Vertices"
    // below.
    mesh->SetPivot(TurnScaleMove());
    for (int p = 0; p < 2; ++p)
        ASSERT_TRUE(mesh->SetPolygonGroup(p, 5));
    YMoxLayer* layer0 = mesh->GetLayer(0);
    // One normal for each of the five points, all along x. After the quarter turn each is (0, 1,
    // 0): neither the pivot's scale nor its translation may show in "Normals".
    auto* normals = Make<YMoxLayerElementNormal>(layer0, YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect);
    for (int i = 0; i < 5; ++i)
        normals->AddDirect(YVector4(1, 0, 0));
    auto* materials =
        Make<YMoxLayerElementMaterial>(layer0, YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndexToDirect);
    // Appended straight to elements of a mesh in the scene: counted with the
    // scene as the layers' own adding counts them.
    for (const char* name : {"Red", "Blue"}) {
        YMoxMaterial* material = Material(name);
        materials->AddDirect(material);
        mesh->CountAppended(material);
    }
    // Polygon 0 takes Blue and polygon 1 takes Red, so a writer that ignored the indices would
    // give {0, 1} and fail. The vector is a temporary, and the pointer passed is valid only during
    // this call.
    ASSERT_TRUE(materials->SetIndexArray(std::vector<int>{1, 0}.data(), 2));
    auto* textures =
        Make<YMoxLayerElementTexture>(layer0, YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndexToDirect);
    for (const char* name : {"Wood", "Stone"}) {
        YMoxTexture* texture = Texture(name);
        textures->AddDirect(texture);
        mesh->CountAppended(texture);
    }
    ASSERT_TRUE(textures->SetIndexArray(std::vector<int>{0, 1}.data(), 2));
    auto* uvs = Make<YMoxLayerElementUV>(layer0, YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect);
    uvs->AddDirect(YVector2(0, 0));
    uvs->AddDirect(YVector2(1, 0.5));
    // Seven ids, one for each polygon vertex: three for the triangle and four for the quad.
    ASSERT_TRUE(uvs->SetIndexArray(std::vector<int>{0, 1, 1, 1, 0, 1, 0}.data(), 7));
    auto* colors = Make<YMoxLayerElementVertexColor>(layer0, YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect);
    for (int i = 0; i < 5; ++i)
        colors->AddDirect(YMoxColor(0.25 * i, 0.5, 0.75, 1.0));
    // The mesh has group numbers on its polygons but no polygon-group element. Reading the groups
    // back makes such an element as well, so the round trip is expected to differ by that one
    // line.
    ExpectVersion5Losses(Losses({{"group element", {"Tri"}}}));

    for (int format : kFormats) {
        SCOPED_TRACE(format);
        const FieldNode model = WriteModel("Tri", format);
        // A mesh body is recognised without a "Type" field; the nurb and patch tests below expect
        // one.
        EXPECT_EQ(model.Find("Type"), nullptr);
        EXPECT_EQ(model.Get("GeometryVersion").I(), 123);
        // (x, y, z) turned a quarter about z, doubled, moved.
        ExpectNear(model.Get("Vertices").Doubles(),
                   {10, 22, 30, 8, 20, 30, 10, 20, 32, 8, 22, 30, 10, 20, 30});
        // Normals only turned.
        ExpectNear(model.Get("Normals").Doubles(), {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0});
        EXPECT_EQ(model.Get("MaterialAssignation").S(), "ByPolygon");
        EXPECT_EQ(model.Get("Materials").Ints(), (Ints{1, 0}));
        EXPECT_EQ(model.Get("TextureMode").S(), "ByPolygon");
        EXPECT_EQ(model.Get("TextureId").Ints(), (Ints{0, 1}));
        // The last index i of each polygon is written as -i - 1, which marks where the polygon
        // ends. The triangle's 2 becomes -3 and the quad's 4 becomes -5, and since the result is
        // below zero even for index 0, no separate polygon sizes are needed.
        EXPECT_EQ(model.Get("PolygonVertexIndex").Ints(), (Ints{0, 1, -3, 2, 1, 3, -5}));
        EXPECT_EQ(model.Get("PolygonGroup").Ints(), (Ints{5, 5}));
        const FieldNode& uvInfo = model.Get("GeometryUVInfo");
        EXPECT_EQ(uvInfo.ChildNames(), Sorted({"Version", "MappingInformationType", "TextureUV",
                                               "TextureUVVerticeIndex"}));
        EXPECT_EQ(uvInfo.Get("Version").I(), 240);
        // UVs by polygon vertex go under the name "ByPolygon" here, although there is one id for
        // each polygon vertex. Vertex colours with the same mapping are named "ByPolygonVertex",
        // as the test of painted meshes shows.
        EXPECT_EQ(uvInfo.Get("MappingInformationType").S(), "ByPolygon");
        EXPECT_EQ(uvInfo.Get("TextureUV").Doubles(), (Doubles{0, 0, 1, 0.5}));
        EXPECT_EQ(uvInfo.Get("TextureUVVerticeIndex").Ints(), (Ints{0, 1, 1, 1, 0, 1, 0}));
        const FieldNode& colorInfo = model.Get("VertexColorInfo");
        EXPECT_EQ(colorInfo.Get("Version").I(), 100);
        EXPECT_EQ(colorInfo.Get("MappingInformationType").S(), "ByVertice");
        // The reds are multiples of 0.25 and the other parts are 0.5, 0.75 and 1, all exact in
        // binary, so plain equality is enough.
        EXPECT_EQ(colorInfo.Get("Colors").Doubles(), (Doubles{0, 0.5, 0.75, 1, 0.25, 0.5, 0.75, 1, 0.5, 0.5, 0.75, 1,
                                                              0.75, 0.5, 0.75, 1, 1, 0.5, 0.75, 1}));
        // The colours were stored directly, so there is no id list to write.
        EXPECT_EQ(colorInfo.Find("ColorIndex"), nullptr);
        // Layer 0's textures are already in the mesh's own "TextureMode" and "TextureId", and must
        // not be repeated as a legacy layer.
        EXPECT_EQ(model.Count("GeometryLayer"), 0);
    }
    // The wanted list and the expected list are the same on purpose. Only() keeps the file's
    // order, so the comparison fails when a field is missing, repeated or out of place.
    EXPECT_EQ(ModelOrder("Tri", {"GeometryVersion", "Vertices", "Normals", "MaterialAssignation", "Materials",
                                 "TextureMode", "TextureId", "PolygonVertexIndex", "PolygonGroup", "GeometryUVInfo",
                                 "VertexColorInfo"}),
              (Names{"GeometryVersion", "Vertices", "Normals", "MaterialAssignation", "Materials", "TextureMode",
                     "TextureId", "PolygonVertexIndex", "PolygonGroup", "GeometryUVInfo", "VertexColorInfo"}));
}


TEST_F(YMoxWriterMox5GeometryTest, MaterialNumbersCountTheModelsMaterialListAndNeverReadPastTheIndices)
{
    // Three triangles each; materials on layer 0.
    struct Case {
        // A value of -1 stands for a mesh without a material element: the loop makes the element
        // all the same and takes it off again before writing.
        int mapping;
        int reference;
        std::vector<const char*> direct; // names; a repeated name is the same material
        // Positions in the element's direct array, unlike the numbers in "written", which are
        // positions in the model's list of distinct materials. Left empty, no index array is set.
        std::vector<int> indices;
        const char* assignation;
        Ints written;
    } cases[] = {
        // Direct by polygon: each polygon its own, the last past the end.
        {YMoxLayerElement::eByPolygon, YMoxLayerElement::eDirect, {"A", "B"}, {}, "ByPolygon", {0, 1, 1}},
        // Too few indices: 0 for the polygons without one.
        {YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndexToDirect, {"A", "B"}, {1}, "ByPolygon", {1, 0, 0}},
        // An index naming no material.
        {YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndexToDirect, {"A"}, {0, 7, -1}, "ByPolygon", {0, -1, -1}},
        // A material named twice in the direct array is listed once.
        {YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndexToDirect, {"A", "A", "B"}, {2, 1, 0}, "ByPolygon",
         {1, 0, 0}},
        // "Index" counts the node's connected materials: as stored.
        {YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndex, {}, {0, 0, 0}, "ByPolygon", {0, 0, 0}},
        {YMoxLayerElement::eByVertice, YMoxLayerElement::eIndexToDirect, {"A", "B"}, {0, 1, 1, 0, 1}, "ByVertice",
         {0, 1, 1, 0, 1}},
        {YMoxLayerElement::eAllSame, YMoxLayerElement::eDirect, {"A", "B"}, {}, "AllSame", {0}},
        {YMoxLayerElement::eAllSame, YMoxLayerElement::eIndexToDirect, {"A", "B"}, {1}, "AllSame", {1}},
        // By polygon vertex has no name here: one for all.
        {YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect, {"A", "B"}, {1}, "AllSame", {1}},
        // No material element: one 0.
        {-1, YMoxLayerElement::eIndexToDirect, {}, {}, "AllSame", {0}},
    };
    SkipRoundTrip("its index arrays fall short or name no material on purpose, and the file numbers them as "
                  "list positions, which read back as other indices");
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "M" + std::to_string(++n);
        SCOPED_TRACE(name);
        // Five points and three triangles, so the counts tell the mappings apart: the by-point
        // case has five indices and the by-polygon cases are written with three numbers.
        YMoxMesh* mesh = AddMesh(name.c_str(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
                                 {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}});
        auto* materials = Make<YMoxLayerElementMaterial>(mesh->GetLayer(0), c.mapping, c.reference);
        std::vector<YMoxMaterial*> made;
        for (const char* materialName : c.direct) {
            YMoxMaterial* material = nullptr;
            // The names are compared with "Material::" in front, since the object's name carries
            // that prefix although it was created without it. Reusing the pointer is what makes a
            // repeated name the same material.
            for (YMoxMaterial* earlier : made)
                if (earlier->GetName() == YString("Material::") + materialName)
                    material = earlier;
            if (!material)
                made.push_back(material = Material(materialName));
            // The repeated material is still added a second time. With A, A, B the model's list is
            // A = 0 and B = 1, so the indices {2, 1, 0} name B, A, A and are written as {1, 0, 0}.
            materials->AddDirect(material);
        }
        if (!c.indices.empty()) {
            ASSERT_TRUE(materials->SetIndexArray(c.indices.data(), static_cast<int>(c.indices.size())));
        }
        // The pointer in "materials" is not to be used after this. The body still names a mapping,
        // "AllSame", with a single 0.
        if (c.mapping < 0)
            mesh->GetLayer(0)->SetMaterials(nullptr);
        const FieldNode model = WriteModel(name.c_str());
        EXPECT_EQ(model.Get("MaterialAssignation").S(), c.assignation);
        EXPECT_EQ(model.Get("Materials").Ints(), c.written);
    }
}


TEST_F(YMoxWriterMox5GeometryTest, TextureLayersAfterTheFirstAreLegacyLayersNumberedByTheModelsTextureList)
{
    // Two triangles; five layers of textures.
    YMoxMesh* mesh = AddMesh("Layered", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    YMoxTexture* wood = Texture("Wood");
    YMoxTexture* stone = Texture("Stone");
    YMoxTexture* glass = Texture("Glass");
    // Creates as many layers as are needed to reach the number asked for, so each layer below can
    // be named by its index without creating it first.
    auto layer = [&](int l) {
        while (mesh->GetLayerCount() <= l)
            mesh->CreateLayer();
        return mesh->GetLayer(l);
    };
    // Layer 0, the mesh's first texture layer: by polygon.
    auto* first =
        Make<YMoxLayerElementTexture>(layer(0), YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndexToDirect);
    // The model's texture list follows the first appearance across the layers: Wood is 0, Stone is
    // 1 and Glass is 2. The ids expected further down are positions in that list and not in a
    // layer's own direct array.
    first->AddDirect(wood);
    first->AddDirect(stone);
    ASSERT_TRUE(first->SetIndexArray(std::vector<int>{1, 0}.data(), 2));
    // Layer 1: stone for all, blend 3, with UVs one per point.
    auto* second =
        Make<YMoxLayerElementTexture>(layer(1), YMoxLayerElement::eAllSame, YMoxLayerElement::eIndexToDirect);
    second->SetBlendMode(YMoxLayerElementTexture::eModulate2);
    second->AddDirect(stone);
    // Index 0 of this layer's own array is Stone, which is number 1 in the model's list. The file
    // has to hold 1, so an id copied unchanged would be caught.
    second->AddIndex(0);
    auto* uvs = Make<YMoxLayerElementUV>(layer(1), YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect);
    for (int i = 0; i < 4; ++i)
        uvs->AddDirect(YVector2(i, 0.5));
    // Layer 2: by polygon vertex, which a legacy layer cannot hold.
    auto* third =
        Make<YMoxLayerElementTexture>(layer(2), YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect);
    third->AddDirect(glass);
    // Layer 3: glass for all, its UVs one too few for the points.
    auto* fourth =
        Make<YMoxLayerElementTexture>(layer(3), YMoxLayerElement::eAllSame, YMoxLayerElement::eIndexToDirect);
    fourth->AddDirect(glass);
    fourth->AddIndex(0);
    auto* few = Make<YMoxLayerElementUV>(layer(3), YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect);
    // A single UV against four points.
    few->AddDirect(YVector2(1, 1));
    // Layer 4: by polygon with an id naming nothing; UVs by polygon
    // vertex through indices, one naming no UV.
    auto* fifth =
        Make<YMoxLayerElementTexture>(layer(4), YMoxLayerElement::eByPolygon, YMoxLayerElement::eIndexToDirect);
    fifth->AddDirect(glass);
    // Two ids for two polygons: the first names Glass, the second is past the end of a direct
    // array of one.
    ASSERT_TRUE(fifth->SetIndexArray(std::vector<int>{0, 5}.data(), 2));
    auto* indexed =
        Make<YMoxLayerElementUV>(layer(4), YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect);
    indexed->AddDirect(YVector2(0.25, 0.75));
    indexed->AddDirect(YVector2(0.5, 0.5));
    // Six ids for two triangles. The fourth, 9, is past the two UVs and is expected to be written
    // as 0, giving {0, 1, 1, 0, 0, 1}.
    ASSERT_TRUE(indexed->SetIndexArray(std::vector<int>{0, 1, 1, 9, 0, 1}.data(), 6));
    SkipRoundTrip("its texture and UV ids name nothing on purpose, and the file numbers them as list "
                  "positions, which read back as other ids");

    const FieldNode model = WriteModel("Layered");
    EXPECT_EQ(model.Get("TextureMode").S(), "ByPolygon");
    EXPECT_EQ(model.Get("TextureId").Ints(), (Ints{1, 0}));
    const auto layers = model.All("GeometryLayer");
    // Five layers give four records, because layer 0 is held by the mesh's own texture fields.
    // "LayerIndex" counts from 0 among the records, so record k belongs to the mesh's layer k + 1.
    ASSERT_EQ(layers.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(layers[static_cast<size_t>(k)]->Get("LayerIndex").I(), k);
    // Layer 1: stone is the list's second texture.
    const FieldNode& info = layers[0]->Get("LayerTextureInfo");
    EXPECT_EQ(info.ChildNames(), Sorted({"TextureBlendMode", "TextureMode", "TextureIdCount", "TextureId", "UVMode",
                                         "UVCount", "UV"}));
    EXPECT_EQ(info.Get("TextureBlendMode").I(), 3);
    // Inside a legacy layer the mappings are numbers and not names: all-same textures give 2 and
    // textures by polygon give 6, while UVs by point give 3 and UVs by polygon vertex give 8.
    EXPECT_EQ(info.Get("TextureMode").I(), 2);
    EXPECT_EQ(info.Get("TextureIdCount").I(), 1);
    EXPECT_EQ(info.Get("TextureId").Ints(), (Ints{1}));
    EXPECT_EQ(info.Get("UVMode").I(), 3);
    EXPECT_EQ(info.Get("UVCount").I(), 4);
    EXPECT_EQ(info.Get("UV").Doubles(), (Doubles{0, 0.5, 1, 0.5, 2, 0.5, 3, 0.5}));
    // Layer 2 does not fit: its record holds the number only.
    EXPECT_EQ(layers[1]->ChildNames(), Names{"LayerIndex"});
    // Layer 3: the UVs do not fit the points and are written as none; the
    // scene keeps their mapping.
    const FieldNode& glassInfo = layers[2]->Get("LayerTextureInfo");
    EXPECT_EQ(glassInfo.Get("TextureId").Ints(), (Ints{2}));
    EXPECT_EQ(glassInfo.Get("UVMode").I(), 0);
    EXPECT_EQ(glassInfo.Find("UVCount"), nullptr);
    // Leaving the UVs out must be a matter of the file alone; writing may not change the element
    // in the scene.
    EXPECT_EQ(few->GetMappingMode(), YMoxLayerElement::eByVertice);
    // Layer 4: ids naming nothing write 0.
    const FieldNode& byPolygon = layers[3]->Get("LayerTextureInfo");
    EXPECT_EQ(byPolygon.Get("TextureMode").I(), 6);
    EXPECT_EQ(byPolygon.Get("TextureIdCount").I(), 2);
    // Glass is 2 in the model's list. The 0 written for the stray id is also Wood's number, so the
    // file cannot tell the two apart.
    EXPECT_EQ(byPolygon.Get("TextureId").Ints(), (Ints{2, 0}));
    EXPECT_EQ(byPolygon.Get("UVMode").I(), 8);
    EXPECT_EQ(byPolygon.Get("UVCount").I(), 2);
    EXPECT_EQ(byPolygon.Get("UVIdCount").I(), 6);
    EXPECT_EQ(byPolygon.Get("UVId").Ints(), (Ints{0, 1, 1, 0, 0, 1}));

    // The layers come with the records a body holds first, before the
    // mesh's own fields.
    EXPECT_EQ(
        ModelOrder("Layered", {"GeometryLayer", "GeometryVersion", "Vertices"}),
        (Names{"GeometryLayer", "GeometryLayer", "GeometryLayer", "GeometryLayer", "GeometryVersion", "Vertices"}));
}

TEST_F(YMoxWriterMox5GeometryTest, NormalsAreWrittenOnlyInAFormTheReaderTakesBack)
{
    // Two triangles on four points: six polygon vertices.
    struct Case {
        int mapping;
        int reference;
        // The number of direct normals added. The loop gives normal i the value (0, 0, i), so the
        // z read back tells which entry was written.
        int directCount;
        std::vector<int> indices;
        size_t written; // normals written; 0: no field
    } cases[] = {
        {YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 4, {}, 4},
        {YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eDirect, 6, {}, 6},
        // Through an index array: one normal per item.
        {YMoxLayerElement::eByVertice, YMoxLayerElement::eIndexToDirect, 2, {0, 1, 1, 0}, 4},
        // A count that is not the mapping's would be read as the other.
        {YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect, 6, {}, 0},
        {YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eDirect, 4, {}, 0},
        {YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eIndexToDirect, 1, {0, 0, 0}, 0},
        // Mappings the layout has no form for.
        {YMoxLayerElement::eByPolygon, YMoxLayerElement::eDirect, 2, {}, 0},
        {YMoxLayerElement::eAllSame, YMoxLayerElement::eDirect, 1, {}, 0},
        {YMoxLayerElement::eByVertice, YMoxLayerElement::eIndex, 4, {0, 1, 2, 3}, 0},
    };
    // What is not written is lost; normals through an index array come
    // back one per item, directly.
    ExpectVersion5Losses({"Model::N3 layer 0 normals: reference \"IndexToDirect\" != \"Direct\"",
                          "Model::N3 layer 0 normals: index count 4 != 0",
                          "Model::N3 layer 0 normals: direct count 2 != 4",
                          "Model::N4 layer 0 normals: element present on one side only",
                          "Model::N5 layer 0 normals: element present on one side only",
                          "Model::N6 layer 0 normals: element present on one side only",
                          "Model::N7 layer 0 normals: element present on one side only",
                          "Model::N8 layer 0 normals: element present on one side only",
                          "Model::N9 layer 0 normals: element present on one side only"});
    // The cases become N1 to N9 in table order, and the expected differences above name them that
    // way. A case put in the middle shifts the names, and those lines have to follow.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "N" + std::to_string(++n);
        SCOPED_TRACE(name);
        YMoxMesh* mesh = AddMesh(name.c_str(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
        auto* normals = Make<YMoxLayerElementNormal>(mesh->GetLayer(0), c.mapping, c.reference);
        for (int i = 0; i < c.directCount; ++i)
            normals->AddDirect(YVector4(0, 0, i));
        if (!c.indices.empty()) {
            ASSERT_TRUE(normals->SetIndexArray(c.indices.data(), static_cast<int>(c.indices.size())));
        }
        const FieldNode model = WriteModel(name.c_str());
        if (c.written == 0) {
            EXPECT_EQ(model.Find("Normals"), nullptr);
            continue;
        }
        const std::vector<double> values = model.Get("Normals").Doubles();
        // Three numbers for each normal. The check is fatal because the loop below indexes by the
        // expected count.
        ASSERT_EQ(values.size(), 3 * c.written);
        for (size_t i = 0; i < c.written; ++i) {
            // Without indices, item i is normal i itself. In N3 the indices {0, 1, 1, 0} spread
            // two stored normals over four points, so the z values read back are 0, 1, 1, 0.
            const int item = c.indices.empty() ? static_cast<int>(i) : c.indices[i];
            EXPECT_EQ(values[3 * i + 2], item) << i;
        }
    }
}

TEST_F(YMoxWriterMox5GeometryTest, NormalsByPolygonVertexAsManyAsThePointsAreWrittenPerPoint)
{
    // One quad on four points: four polygon vertices, which a reader takes
    // for one normal per point. They agree per point, so they are written
    // in point order and come back by point.
    ExpectVersion5Losses({"Model::Quad layer 0 normals: mapping \"ByPolygonVertex\" != \"ByVertice\"",
                          "Model::Quad layer 0 normals: direct[0][2] 0 != 3",
                          "Model::Quad layer 0 normals: direct[1][2] 1 != 0",
                          "Model::Quad layer 0 normals: direct[2][2] 2 != 1",
                          "Model::Quad layer 0 normals: direct[3][2] 3 != 2",
                          "Model::Folded layer 0 normals: element present on one side only"});
    // The polygon starts at point 1 so that polygon-vertex order and point order differ. With
    // points in plain order a writer that did not reorder the normals would pass unnoticed.
    YMoxMesh* quad = AddMesh("Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 0}});
    auto* normals = Make<YMoxLayerElementNormal>(quad->GetLayer(0), YMoxLayerElement::eByPolygonVertex,
                                                 YMoxLayerElement::eDirect);
    for (int i = 0; i < 4; ++i)
        normals->AddDirect(YVector4(0, 0, i));
    // Polygon vertices 0 to 3 sit on points 1, 2, 3 and 0 with z values 0, 1, 2 and 3. Listed by
    // point this gives z = 3, 0, 1, 2.
    ExpectNear(WriteModel("Quad").Get("Normals").Doubles(), {0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 0, 2});

    // A point whose two polygon vertices disagree: no form the reader
    // takes back, so the normals are left out.
    YMoxMesh* folded = AddMesh("Folded", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 1}});
    auto* foldedNormals = Make<YMoxLayerElementNormal>(folded->GetLayer(0), YMoxLayerElement::eByPolygonVertex,
                                                       YMoxLayerElement::eDirect);
    for (int i = 0; i < 4; ++i)
        foldedNormals->AddDirect(YVector4(0, 0, i));
    EXPECT_EQ(WriteModel("Folded").Find("Normals"), nullptr);
}

TEST_F(YMoxWriterMox5GeometryTest, NormalsByPolygonAreALossOfTheLayout)
{
    YMoxMesh* mesh = AddMesh("Faceted", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // One normal for a triangle that has three points and three polygon vertices, so its count
    // fits neither form that is read back.
    Make<YMoxLayerElementNormal>(mesh->GetLayer(0), YMoxLayerElement::eByPolygon, YMoxLayerElement::eDirect)
        ->AddDirect(YVector4(0, 0, 1));
    ExpectVersion5Losses(Losses({{"normals by polygon", {"Faceted"}}}));
    EXPECT_EQ(WriteModel("Faceted").Find("Normals"), nullptr);
}

TEST_F(YMoxWriterMox5GeometryTest, UVsAndColoursAreWrittenInTheFormsTheLayoutHolds)
{
    // UVs by control point through indices come out one per point;
    // colours through indices keep them, a stray one naming colour 0.
    YMoxMesh* mesh = AddMesh("Painted", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    auto* uvs = Make<YMoxLayerElementUV>(mesh->GetLayer(0), YMoxLayerElement::eByVertice,
                                         YMoxLayerElement::eIndexToDirect);
    uvs->AddDirect(YVector2(0.5, 0.25));
    uvs->AddDirect(YVector2(1, 1));
    // The third id, 4, is past the two UVs. By point the values themselves are written, so the
    // result is (1, 1), (0.5, 0.25) and then (0, 0): a zero UV, not UV number 0, which is (0.5,
    // 0.25).
    ASSERT_TRUE(uvs->SetIndexArray(std::vector<int>{1, 0, 4}.data(), 3));
    auto* colors = Make<YMoxLayerElementVertexColor>(mesh->GetLayer(0), YMoxLayerElement::eByPolygonVertex,
                                                     YMoxLayerElement::eIndexToDirect);
    colors->AddDirect(YMoxColor(1, 0, 0, 1));
    colors->AddDirect(YMoxColor(0, 1, 0, 0.5));
    // Colours keep their id list, so here the stray 3 becomes id 0, giving {1, 0, 0}, and both
    // stored colours are written unchanged.
    ASSERT_TRUE(colors->SetIndexArray(std::vector<int>{1, 3, 0}.data(), 3));
    // Colours that do not match their mapping are left out; an all-same UV
    // has no form here.
    YMoxMesh* other = AddMesh("Plain", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    Make<YMoxLayerElementUV>(other->GetLayer(0), YMoxLayerElement::eAllSame, YMoxLayerElement::eDirect)
        ->AddDirect(YVector2(1, 1));
    // One colour for three points: the count does not fit the mapping, so no "VertexColorInfo" is
    // expected at all.
    Make<YMoxLayerElementVertexColor>(other->GetLayer(0), YMoxLayerElement::eByVertice, YMoxLayerElement::eDirect)
        ->AddDirect(YMoxColor(1, 1, 1, 1));
    // UVs by polygon vertex with too few ids, one of them stray: UV 0 for
    // both; textures by polygon with too few ids: 0.
    YMoxMesh* stray = AddMesh("Stray", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
    auto* strayUVs = Make<YMoxLayerElementUV>(stray->GetLayer(0), YMoxLayerElement::eByPolygonVertex,
                                              YMoxLayerElement::eIndexToDirect);
    strayUVs->AddDirect(YVector2(0, 0));
    strayUVs->AddDirect(YVector2(1, 1));
    // Four ids where two triangles need six. The stray 6 and the two missing ones all become 0,
    // which gives {1, 1, 0, 1, 0, 0}.
    ASSERT_TRUE(strayUVs->SetIndexArray(std::vector<int>{1, 1, 6, 1}.data(), 4));
    auto* strayTextures = Make<YMoxLayerElementTexture>(stray->GetLayer(0), YMoxLayerElement::eByPolygon,
                                                        YMoxLayerElement::eIndexToDirect);
    strayTextures->AddDirect(Texture("A"));
    strayTextures->AddDirect(Texture("B"));
    // One id for two polygons: the first polygon gets B, number 1, and the second falls back to 0.
    strayTextures->AddIndex(1);
    SkipRoundTrip("its UV, colour and texture ids are stray or too few on purpose, and are written as 0");

    const FieldNode strayModel = WriteModel("Stray");
    EXPECT_EQ(strayModel.Get("GeometryUVInfo/TextureUVVerticeIndex").Ints(), (Ints{1, 1, 0, 1, 0, 0}));
    EXPECT_EQ(strayModel.Get("TextureId").Ints(), (Ints{1, 0}));

    const FieldNode painted = WriteModel("Painted");
    EXPECT_EQ(painted.Get("GeometryUVInfo/MappingInformationType").S(), "ByVertice");
    EXPECT_EQ(painted.Get("GeometryUVInfo/TextureUV").Doubles(), (Doubles{1, 1, 0.5, 0.25, 0, 0}));
    EXPECT_EQ(painted.Get("GeometryUVInfo").Find("TextureUVVerticeIndex"), nullptr);
    EXPECT_EQ(painted.Get("VertexColorInfo/MappingInformationType").S(), "ByPolygonVertex");
    EXPECT_EQ(painted.Get("VertexColorInfo/Colors").Doubles(), (Doubles{1, 0, 0, 1, 0, 1, 0, 0.5}));
    EXPECT_EQ(painted.Get("VertexColorInfo/ColorIndex").Ints(), (Ints{1, 0, 0}));

    const FieldNode plain = WriteModel("Plain");
    // The UV record is still written, with its version and a mapping name that says there is none.
    // Colours that do not fit are treated otherwise: their whole record is missing.
    EXPECT_EQ(plain.Get("GeometryUVInfo").ChildNames(), Sorted({"Version", "MappingInformationType"}));
    EXPECT_EQ(plain.Get("GeometryUVInfo/MappingInformationType").S(), "NoMappingInformation");
    EXPECT_EQ(plain.Find("VertexColorInfo"), nullptr);
}

TEST_F(YMoxWriterMox5GeometryTest, APolygonNamingNoPointIsLeftOutWithItsPerPolygonEntries)
{
    // The middle triangle names point 9 of a mesh with four points. Whatever is stored by polygon
    // or by polygon vertex has to skip that triangle too, or the entries of the third would slide
    // onto the wrong polygon.
    YMoxMesh* mesh = AddMesh("Broken", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 9, 2}, {1, 3, 2}});
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(mesh->SetPolygonGroup(p, p + 1));
    auto* materials = Make<YMoxLayerElementMaterial>(mesh->GetLayer(0), YMoxLayerElement::eByPolygon,
                                                     YMoxLayerElement::eIndexToDirect);
    materials->AddDirect(Material("A"));
    materials->AddDirect(Material("B"));
    materials->AddDirect(Material("C"));
    // Each polygon has its own material, so the expected {0, 2} shows which entry was dropped. B
    // still holds its place in the model's list: C stays number 2 and is not moved up to 1.
    ASSERT_TRUE(materials->SetIndexArray(std::vector<int>{0, 1, 2}.data(), 3));
    auto* uvs =
        Make<YMoxLayerElementUV>(mesh->GetLayer(0), YMoxLayerElement::eByPolygonVertex, YMoxLayerElement::eDirect);
    // UV i is (i, 0), three for each triangle. The left-out triangle owns 3, 4 and 5, so 0, 1, 2
    // and 6, 7, 8 remain.
    for (int i = 0; i < 9; ++i)
        uvs->AddDirect(YVector2(i, 0));
    // A legacy layer by polygon leaves out the same polygon's id.
    YMoxTexture* plain = Texture("Plain");
    YMoxTexture* rough = Texture("Rough");
    auto* first =
        Make<YMoxLayerElementTexture>(mesh->GetLayer(0), YMoxLayerElement::eAllSame, YMoxLayerElement::eIndexToDirect);
    first->AddDirect(plain);
    first->AddIndex(0);
    auto* second = Make<YMoxLayerElementTexture>(mesh->GetLayer(mesh->CreateLayer()), YMoxLayerElement::eByPolygon,
                                                 YMoxLayerElement::eIndexToDirect);
    second->AddDirect(plain);
    second->AddDirect(rough);
    // The ids are 1, 0, 1 and the middle one goes with its polygon, leaving {1, 1} and a
    // "TextureIdCount" of 2.
    ASSERT_TRUE(second->SetIndexArray(std::vector<int>{1, 0, 1}.data(), 3));
    SkipRoundTrip("a polygon naming no point cannot come back");

    const FieldNode model = WriteModel("Broken");
    EXPECT_EQ(model.Get("PolygonVertexIndex").Ints(), (Ints{0, 1, -3, 1, 3, -3}));
    EXPECT_EQ(model.Get("PolygonGroup").Ints(), (Ints{1, 3}));
    EXPECT_EQ(model.Get("Materials").Ints(), (Ints{0, 2}));
    EXPECT_EQ(model.Get("GeometryUVInfo/TextureUV").Doubles(), (Doubles{0, 0, 1, 0, 2, 0, 6, 0, 7, 0, 8, 0}));
    EXPECT_EQ(model.Get("GeometryLayer/LayerTextureInfo/TextureIdCount").I(), 2);
    EXPECT_EQ(model.Get("GeometryLayer/LayerTextureInfo/TextureId").Ints(), (Ints{1, 1}));
}

TEST_F(YMoxWriterMox5GeometryTest, PolygonGroupsAreWrittenWheneverOneIsNotZero)
{
    // The field is left out only when all groups are 0. The pair {0, 2} has one zero that must
    // still be written, and -1 counts as not zero.
    const std::vector<std::vector<int>> groupsOf = {{0, 0}, {5, 5}, {0, 2}, {-1, -1}};
    for (size_t m = 0; m < groupsOf.size(); ++m) {
        const std::string name = "G" + std::to_string(m);
        YMoxMesh* mesh = AddMesh(name.c_str(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
        for (int p = 0; p < 2; ++p)
            ASSERT_TRUE(mesh->SetPolygonGroup(p, groupsOf[m][static_cast<size_t>(p)]));
    }
    // Only G1 and G2 are expected to gain a polygon-group element when read back. G3, with -1 on
    // both polygons, has its field written but brings no such difference.
    ExpectVersion5Losses(Losses({{"group element", {"G1"}}, {"group element", {"G2"}}}));
    for (size_t m = 0; m < groupsOf.size(); ++m) {
        const std::string name = "G" + std::to_string(m);
        SCOPED_TRACE(name);
        const FieldNode model = WriteModel(name.c_str());
        if (m == 0) {
            EXPECT_EQ(model.Find("PolygonGroup"), nullptr);
            continue;
        }
        EXPECT_EQ(model.Get("PolygonGroup").Ints(), Ints(groupsOf[m].begin(), groupsOf[m].end()));
    }
}

TEST_F(YMoxWriterMox5GeometryTest, AMeshWithoutPointsWritesNoBody)
{
    YMoxMesh* mesh = AddMesh("Empty", {}, {});
    // The layer is made here explicitly and given an element, so the test shows that layer content
    // alone does not bring a body about.
    Make<YMoxLayerElementNormal>(mesh->GetLayer(mesh->CreateLayer()), YMoxLayerElement::eByVertice,
                                 YMoxLayerElement::eDirect);
    SkipRoundTrip("an empty mesh reads back without its layer");
    const FieldNode model = WriteModel("Empty");
    for (const char* field : {"Type", "GeometryVersion", "Vertices", "Normals", "MaterialAssignation",
                              "GeometryUVInfo", "PolygonVertexIndex"})
        EXPECT_EQ(model.Find(field), nullptr) << field;
}

// --- nurbs and patches ----------------------------------------------------------------------

TEST_F(YMoxWriterMox5GeometryTest, RationalNurbKeepsItsWeights)
{
    auto* nurb = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(nurb->SetOrder(2, 2));
    // Two open points in U and two periodic ones in V, four in all. The two forms differ so that a
    // swap of the directions would show in "Form".
    ASSERT_TRUE(nurb->InitControlPoints(2, YMoxNurb::eOpen, 2, YMoxNurb::ePeriodic));
    nurb->SetStep(4, 5);
    nurb->SetSurfaceMode(3);
    for (int i = 0; i < 4; ++i)
        nurb->GetControlPoints()[i] = YVector4(i, 1, 0, i == 2 ? 2.5 : 1.0);
    // The open direction takes four knots, its two points plus its order of 2; the periodic
    // direction takes five.
    const double uKnots[] = {0, 0, 1, 1};
    const double vKnots[] = {0, 1, 2, 3, 4};
    ASSERT_TRUE(nurb->SetUKnotVector(uKnots, 4));
    ASSERT_TRUE(nurb->SetVKnotVector(vKnots, 5));
    // Moves the points by 10 in x and leaves the weights alone: point 2 goes from (2, 1, 0) to
    // (12, 1, 0) and keeps its 2.5.
    nurb->SetPivot(YMoxXMatrix(YVector4(10, 0, 0), YVector4(0, 0, 0), YVector4(1, 1, 1)));
    // One texture layer: a nurb writes it as "GeometryLayer" 0.
    YMoxLayer* layer = nurb->GetLayer(nurb->CreateLayer());
    auto* textures = Make<YMoxLayerElementTexture>(layer, YMoxLayerElement::eAllSame, YMoxLayerElement::eIndexToDirect);
    textures->AddDirect(Texture("Skin"));
    textures->AddIndex(0);
    auto* materials =
        Make<YMoxLayerElementMaterial>(layer, YMoxLayerElement::eAllSame, YMoxLayerElement::eIndexToDirect);
    materials->AddDirect(Material("Red"));
    materials->AddIndex(0);
    AddNode("Surface", nurb);

    for (int format : kFormats) {
        SCOPED_TRACE(format);
        const FieldNode model = WriteModel("Surface", format);
        EXPECT_EQ(model.Get("Type").S(), "Nurb");
        EXPECT_EQ(model.Get("NurbVersion").I(), 100);
        // The surface mode followed by the two steps. The steps are also written on their own, in
        // "Step".
        EXPECT_EQ(model.Get("SurfaceDisplay").Ints(), (Ints{3, 4, 5}));
        EXPECT_EQ(model.Get("NurbOrder").Ints(), (Ints{2, 2}));
        EXPECT_EQ(model.Get("Dimensions").Ints(), (Ints{2, 2}));
        EXPECT_EQ(model.Get("Step").Ints(), (Ints{4, 5}));
        EXPECT_EQ(model.Get("Form").values, (Names{"Open", "Periodic"}));
        EXPECT_EQ(model.Get("Points").Doubles(),
                  (Doubles{10, 1, 0, 1, 11, 1, 0, 1, 12, 1, 0, 2.5, 13, 1, 0, 1}));
        EXPECT_EQ(model.Get("MultiplicityU").Ints(), (Ints{1, 1}));
        EXPECT_EQ(model.Get("KnotVectorU").Doubles(), (Doubles{0, 0, 1, 1}));
        EXPECT_EQ(model.Get("KnotVectorV").Doubles(), (Doubles{0, 1, 2, 3, 4}));
        // On a surface this is a single number and not a mesh's list: 1 with the one material
        // here, and 0 in the patch test, which has none.
        EXPECT_EQ(model.Get("Materials").I(), 1);
        // A mesh would put its first texture layer into fields of its own. A nurb writes it as a
        // legacy layer, so "LayerIndex" 0 is here the surface's layer 0.
        EXPECT_EQ(model.Count("GeometryLayer"), 1);
        EXPECT_EQ(model.Get("GeometryLayer/LayerIndex").I(), 0);
        EXPECT_EQ(model.Get("GeometryLayer/LayerTextureInfo/TextureId").Ints(), (Ints{0}));
    }
    EXPECT_EQ(ModelOrder("Surface", {"Type", "GeometryLayer", "NurbVersion", "SurfaceDisplay", "NurbOrder",
                                     "Dimensions", "Step", "Form", "Points", "MultiplicityU", "MultiplicityV",
                                     "KnotVectorU", "KnotVectorV", "Materials"}),
              (Names{"Type", "GeometryLayer", "NurbVersion", "SurfaceDisplay", "NurbOrder", "Dimensions", "Step",
                     "Form", "Points", "MultiplicityU", "MultiplicityV", "KnotVectorU", "KnotVectorV", "Materials"}));
}

TEST_F(YMoxWriterMox5GeometryTest, TransposedNurbIsWrittenFromItsFlippedCopyWhichGoesAfterwards)
{
    // The orders, counts and forms all differ between U and V, so each field below shows whether
    // it was swapped. Point i has x = i, which makes the new order of the points readable.
    auto* nurb = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(nurb->SetOrder(2, 3));
    ASSERT_TRUE(nurb->InitControlPoints(2, YMoxNurb::eOpen, 3, YMoxNurb::ePeriodic));
    for (int i = 0; i < 6; ++i)
        nurb->GetControlPoints()[i] = YVector4(i, 0, 0, 1);
    nurb->SetApplyFlipUV(true);
    // The cluster is there for the count check at the end: if the flipped copy brought one of its
    // own and left it in the manager, the count would no longer be 1.
    ASSERT_GE(nurb->AddCluster(manager->CreateCluster()), 0);
    AddNode("Surface", nurb);
    SkipRoundTrip("the version-6000 writer's test round-trips the transposed copy");

    const FieldNode model = WriteModel("Surface");
    // U and V change places in every pair. Points are stored with U running fastest, so the point
    // at (u, v) is number u + 2v; the flipped grid runs along the old V first and gives 0, 2, 4
    // and then 1, 3, 5.
    EXPECT_EQ(model.Get("NurbOrder").Ints(), (Ints{3, 2}));
    EXPECT_EQ(model.Get("Dimensions").Ints(), (Ints{3, 2}));
    EXPECT_EQ(model.Get("Form").values, (Names{"Periodic", "Open"}));
    EXPECT_EQ(model.Get("Points").Doubles(),
              (Doubles{0, 0, 0, 1, 2, 0, 0, 1, 4, 0, 0, 1, 1, 0, 0, 1, 3, 0, 0, 1, 5, 0, 0, 1}));
    EXPECT_EQ(manager->GetClusterCount(), 1);
    EXPECT_EQ(nurb->GetUCount(), 2);
    // The nurb in the scene must stay as it was. Flipped in place, its point 1 would have x = 2.
    EXPECT_EQ(nurb->GetControlPoints()[1].x, 1.0);
}

TEST_F(YMoxWriterMox5GeometryTest, PatchOfEachTypeKeepsBothDirections)
{
    // Every U type against a Bezier V; a type without a name is linear.
    struct Case {
        int uType;
        Names written;
    } cases[] = {{0, {"Bezier", "Bezier"}},  {1, {"BezierQuadric", "Bezier"}}, {2, {"Cardinal", "Bezier"}},
                 {3, {"BSpline", "Bezier"}}, {4, {"Linear", "Bezier"}},        {7, {"Linear", "Bezier"}}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "P" + std::to_string(++n);
        auto* patch = static_cast<YMoxPatch*>(manager->CreatePatch());
        // One point in U and two in V. Point 0 is not set and is expected as (0, 0, 0).
        ASSERT_TRUE(patch->InitControlPoints(1, c.uType, 2, YMoxPatch::eBezier));
        patch->GetControlPoints()[1] = YVector4(1, 2, 3);
        patch->SetStep(6, 7);
        patch->SetClosed(true, false);
        patch->SetUCapped(false, true);
        patch->SetVCapped(true, false);
        AddNode(name.c_str(), patch);
    }
    // P6 has type 7, which is written as "Linear" and comes back as 4. P5 has type 4 already and
    // loses nothing.
    ExpectVersion5Losses(Losses({{"patch type", {"P6", "7"}}}));
    // The count starts again so that the second loop makes the same names P1 to P6. All the
    // patches are in the scene before the first file is written.
    n = 0;
    for (const Case& c : cases) {
        const std::string name = "P" + std::to_string(++n);
        SCOPED_TRACE(name);
        const FieldNode model = WriteModel(name.c_str());
        EXPECT_EQ(model.Get("Type").S(), "Patch");
        EXPECT_EQ(model.Get("PatchVersion").I(), 100);
        // The first number is the patch's own surface mode, which this test does not set; the
        // steps 6 and 7 follow it.
        EXPECT_EQ(model.Get("SurfaceDisplay").Ints(), (Ints{4, 6, 7}));
        EXPECT_EQ(model.Get("PatchType").values, c.written);
        EXPECT_EQ(model.Get("Dimensions").Ints(), (Ints{1, 2}));
        EXPECT_EQ(model.Get("Step").Ints(), (Ints{6, 7}));
        EXPECT_EQ(model.Get("Closed").Ints(), (Ints{1, 0}));
        EXPECT_EQ(model.Get("UCapped").Ints(), (Ints{0, 1}));
        EXPECT_EQ(model.Get("VCapped").Ints(), (Ints{1, 0}));
        // Three numbers for each point, with no weight, where a nurb's points have four.
        EXPECT_EQ(model.Get("Points").Doubles(), (Doubles{0, 0, 0, 1, 2, 3}));
        EXPECT_EQ(model.Get("Materials").I(), 0);
    }
    EXPECT_EQ(ModelOrder("P1", {"Type", "PatchVersion", "SurfaceDisplay", "PatchType", "Dimensions", "Step", "Closed",
                                "UCapped", "VCapped", "Points", "Materials"}),
              (Names{"Type", "PatchVersion", "SurfaceDisplay", "PatchType", "Dimensions", "Step", "Closed", "UCapped",
                     "VCapped", "Points", "Materials"}));
}

TEST_F(YMoxWriterMox5GeometryTest, SurfacesWithoutPointsNameTheirTypeOnly)
{
    // The control points are not initialised, so the node has a surface with a type but nothing to
    // draw. A mesh in the same state does not write even the "Type".
    AddNode("Nurb", manager->CreateNurb());
    AddNode("Patch", manager->CreatePatch());
    for (const char* name : {"Nurb", "Patch"}) {
        SCOPED_TRACE(name);
        const FieldNode model = WriteModel(name);
        EXPECT_EQ(model.Get("Type").S(), name);
        EXPECT_EQ(model.Find("SurfaceDisplay"), nullptr);
        EXPECT_EQ(model.Find("Points"), nullptr);
        EXPECT_EQ(model.Find("Materials"), nullptr);
    }
}

// --- shapes -----------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5GeometryTest, ShapesComeWithTheRecordsBeforeTheMeshFields)
{
    YMoxMesh* mesh = AddMesh("Face", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The scale of 2 has to show in the shape's offsets, while the translation by 5 must not,
    // because the offsets are differences between points.
    mesh->SetPivot(YMoxXMatrix(YVector4(5, 5, 5), YVector4(0, 0, 0), YVector4(2, 2, 2)));
    YMoxShape* shape = manager->CreateShape();
    // Only point 1 differs from the mesh, by (0, 0.5, 0). So "Indexes" holds just 1 and "Vertices"
    // holds that offset scaled by the pivot, (0, 1, 0).
    std::vector<YVector4> points = {{0, 0, 0}, {1, 0.5, 0}, {0, 1, 0}};
    ASSERT_TRUE(shape->SetControlPoints(points.data(), 3));
    ASSERT_GE(mesh->AddShape(shape, "Smile"), 0);

    const FieldNode model = WriteModel("Face");
    const FieldNode& record = model.Get("Shape");
    EXPECT_EQ(record.S(0), "Smile");
    EXPECT_EQ(record.Get("Indexes").Ints(), (Ints{1}));
    EXPECT_EQ(record.Get("Vertices").Doubles(), (Doubles{0, 1, 0}));
    // One zero normal for the single moved point, although no normals were given to the shape.
    EXPECT_EQ(record.Get("Normals").Doubles(), (Doubles{0, 0, 0}));
    EXPECT_EQ(ModelOrder("Face", {"Shape", "GeometryVersion", "Vertices"}),
              (Names{"Shape", "GeometryVersion", "Vertices"}));
}

} // namespace
