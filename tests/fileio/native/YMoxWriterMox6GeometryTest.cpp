// Geometry bodies of the version-6000 writer, read back with the field
// file's own reader: meshes with their layer elements and layers, nurbs,
// patches and blend shapes, and geometries whose arrays disagree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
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
#include "scene/node/YMoxNodeProperties.h"
#include "support/FieldTree.h"
#include "support/TempDir.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;
using Ints = std::vector<int64_t>;
using Doubles = std::vector<double>;
using Names = std::vector<std::string>;

// A pivot scaling x by 2 and translating by (10, 20, 30).
YMoxXMatrix ScaleAndTranslate()
{
    YMoxXMatrix pivot;
    pivot.SetIdentity();
    double* m = pivot.Buffer();
    m[0] = 2.0;
    m[12] = 10.0;
    m[13] = 20.0;
    m[14] = 30.0;
    return pivot;
}

Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The "Type" of every "LayerElement" entry of a "Layer" record, in order.
Names EntryTypes(const FieldNode& layer)
{
    Names types;
    for (const FieldNode* entry : layer.All("LayerElement"))
        types.push_back(entry->Get("Type").S());
    return types;
}

class YMoxWriterMox6GeometryTest : public moxtest::WriterSceneTest {
public:
    YMoxWriterMox6GeometryTest()
    {
        RoundTripAtEnd();
    }

    // Writes the scene in the format, reads it back and answers the block
    // of the model of that name (without prefix).
    FieldNode WriteModel(const char* name, int format = YMoxWriterMox6::eFormatBinary)
    {
        YMoxWriterMox6 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        EXPECT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get()));
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        EXPECT_TRUE(writer.Close());
        FieldNode doc, summary;
        EXPECT_TRUE(moxtest::ReadFieldFile(path, &doc, &summary));
        for (const FieldNode* model : doc.Get("Objects").All("Model"))
            if (model->S(0) == std::string("Model::") + name)
                return *model;
        ADD_FAILURE() << "no model " << name;
        return FieldNode();
    }
};

// --- meshes ------------------------------------------------------------------------------------

TEST_F(YMoxWriterMox6GeometryTest, MeshBodyHoldsPointsPolygonsElementsAndLayers)
{
    // A triangle and a quad sharing the edge 1-2.
    YMoxMesh* mesh = AddMesh("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 2, 1}}, {{0, 1, 2}, {2, 1, 3, 4}});
    mesh->SetPivot(ScaleAndTranslate());
    // Layer 0 (made by the polygons): normals, materials, UVs.
    ASSERT_TRUE(mesh->InitNormals(5));
    for (int i = 0; i < 5; ++i)
        mesh->GetNormals()[i] = YVector4(0, 0, 1);
    mesh->GetNormals()[1] = YVector4(0.5, 0, 0.25);
    YMoxNode* node = mesh->GetNode();
    // The element's material is connected third, after two others.
    for (const char* name : {"A", "B"})
        ASSERT_TRUE(node->GetNodeProperties()->ConnectSrc(manager->CreateMaterial(name)->GetMaterialProperties()));
    auto materials = std::make_unique<YMoxLayerElementMaterial>();
    materials->SetMappingMode(YMoxLayerElement::eByPolygon);
    materials->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    materials->AddDirect(manager->CreateMaterial("C"));
    ASSERT_TRUE(materials->SetIndexArray(std::vector<int>{0, -1}.data(), 2));
    mesh->GetLayer(0)->SetMaterials(std::move(materials));
    auto uvs = std::make_unique<YMoxLayerElementUV>();
    uvs->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    uvs->AddDirect(YVector2(0, 0));
    uvs->AddDirect(YVector2(1, 0.5));
    ASSERT_TRUE(uvs->SetIndexArray(std::vector<int>{0, 1, 1, 0, 1, 1, 0}.data(), 7));
    mesh->GetLayer(0)->SetUVs(std::move(uvs));
    // Layer 1: only a material element that is not written; layer 2 empty;
    // layer 3: a texture and colours.
    auto direct = std::make_unique<YMoxLayerElementMaterial>();
    direct->AddDirect(manager->CreateMaterial("D"));
    mesh->GetLayer(mesh->CreateLayer())->SetMaterials(std::move(direct));
    mesh->CreateLayer();
    YMoxLayer* last = mesh->GetLayer(mesh->CreateLayer());
    auto textures = std::make_unique<YMoxLayerElementTexture>();
    textures->SetMappingMode(YMoxLayerElement::eAllSame);
    textures->SetBlendMode(YMoxLayerElementTexture::eAdd);
    textures->SetAlpha(0.5);
    textures->AddDirect(manager->CreateTexture("T"));
    textures->AddIndex(0);
    last->SetTextures(std::move(textures));
    auto colors = std::make_unique<YMoxLayerElementVertexColor>();
    colors->SetMappingMode(YMoxLayerElement::eAllSame);
    colors->AddDirect(YMoxColor(0.25, 0.5, 0.75, 1.0));
    last->SetVertexColors(std::move(colors));

    // Read back, the empty layer and the one whose only element is not
    // written are gone.
    ExpectRoundTripLosses({"Model::Tri: layer count 4 != 2"});
    ExpectVersion5Losses({
        // Only layer 0 and the texture layers have fields there: layer 1's
        // materials and the all-same colours have none, and a mesh's first
        // texture layer is stored with the mesh's own fields, so layer 3's
        // texture reads back on layer 0, without its blend mode and alpha.
        "Model::Tri: layer count 4 != 1",
        // Only layer 0's materials are written with a geometry.
        "materials: material \"Material::D\" missing",
        // Connected to the node but on no layer element: a geometry's
        // materials are written from its layers only.
        "materials: material \"Material::A\" missing",
        "materials: material \"Material::B\" missing",
    });
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const FieldNode model = WriteModel("Tri", format);
        EXPECT_EQ(model.Get("Vertices").Doubles(),
                  (Doubles{10, 20, 30, 12, 20, 30, 10, 21, 30, 12, 21, 30, 11, 22, 31}));
        EXPECT_EQ(model.Get("PolygonVertexIndex").Ints(), (Ints{0, 1, -3, 2, 1, 3, -5}));
        EXPECT_EQ(model.Get("GeometryVersion").I(), 124);
        EXPECT_EQ(model.Count("Type"), 0);
        // Normals as stored, not through the pivot.
        const FieldNode& normals = model.Get("LayerElementNormal");
        EXPECT_EQ(normals.I(), 0);
        EXPECT_EQ(normals.Get("Version").I(), 100);
        EXPECT_EQ(normals.Get("Normals").Doubles(),
                  (Doubles{0, 0, 1, 0.5, 0, 0.25, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
        EXPECT_EQ(model.Get("LayerElementMaterial").Get("Materials").Ints(), (Ints{2, -1}));
        EXPECT_EQ(model.Count("LayerElementMaterial"), 1);
        const FieldNode& uv = model.Get("LayerElementUV");
        EXPECT_EQ(uv.Get("UV").Doubles(), (Doubles{0, 0, 1, 0.5}));
        EXPECT_EQ(uv.Get("UVIndex").Ints(), (Ints{0, 1, 1, 0, 1, 1, 0}));
        const FieldNode& texture = model.Get("LayerElementTexture");
        EXPECT_EQ(texture.Get("BlendMode").S(), "Add");
        EXPECT_EQ(texture.Get("TextureAlpha").D(), 0.5);
        EXPECT_EQ(texture.Get("TextureId").Ints(), (Ints{0}));
        EXPECT_EQ(model.Get("LayerElementColor").Get("Colors").Doubles(), (Doubles{0.25, 0.5, 0.75, 1}));
        EXPECT_EQ(model.Get("LayerElementColor").Count("ColorIndex"), 0);

        // The empty layer and the layer whose only element was not written
        // are left out.
        const auto layers = model.All("Layer");
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(Ints({layers[0]->I(), layers[1]->I()}), (Ints{0, 1}));
        EXPECT_EQ(EntryTypes(*layers[0]), (Names{"LayerElementNormal", "LayerElementMaterial", "LayerElementUV"}));
        EXPECT_EQ(EntryTypes(*layers[1]), (Names{"LayerElementTexture", "LayerElementColor"}));
        for (const FieldNode* layer : layers)
            for (const FieldNode* entry : layer->All("LayerElement"))
                EXPECT_EQ(entry->Get("TypedIndex").I(), 0);
    }
}

TEST_F(YMoxWriterMox6GeometryTest, MeshFieldsComeInTheirOrder)
{
    // One element of each kind on layer 0 and a shape; the ASCII text shows
    // the order of fields of different names.
    YMoxMesh* mesh = AddMesh("Ordered", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    YMoxLayer* layer = mesh->GetLayer(0);
    layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
    layer->SetPolygonGroups(std::make_unique<YMoxLayerElementPolygonGroup>())->SetReferenceMode(YMoxLayerElement::eIndex);
    layer->SetVertexColors(std::make_unique<YMoxLayerElementVertexColor>());
    layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
    layer->SetMaterials(std::make_unique<YMoxLayerElementMaterial>())->SetReferenceMode(YMoxLayerElement::eIndex);
    auto* textures = layer->SetTextures(std::make_unique<YMoxLayerElementTexture>());
    textures->SetReferenceMode(YMoxLayerElement::eIndex);
    textures->AddIndex(0);
    ASSERT_GE(mesh->AddShape(manager->CreateShape(), "Key"), 0);

    // A shape without points is stored as unchanged: it reads back as the
    // mesh's points, with their normals.
    ExpectRoundTripLosses({"Model::Ordered shape 0: control point count 0 != 3",
                           "Model::Ordered shape 0: layer count 0 != 1"});
    // The layout stores an element's values under its mapping: elements
    // with no mapping and no values have no fields there.
    ExpectVersion5Losses({"Model::Ordered layer 0 normals: element present on one side only",
                          "Model::Ordered layer 0 materials: element present on one side only",
                          "Model::Ordered layer 0 textures: element present on one side only",
                          "Model::Ordered layer 0 polygon groups: element present on one side only",
                          "Model::Ordered layer 0 uvs: element present on one side only",
                          "Model::Ordered layer 0 vertex colors: element present on one side only",
                          // As above.
                          "Model::Ordered shape 0: control point count 0 != 3"});
    WriteModel("Ordered", YMoxWriterMox6::eFormatAscii);
    std::ifstream in(dir.File("scene1.mox"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("Model: \"Model::Ordered\"");
    ASSERT_NE(at, std::string::npos);
    for (const char* field : {"Culling:", "Vertices:", "PolygonVertexIndex:", "GeometryVersion:", "LayerElementNormal:",
                              "LayerElementPolygonGroup:", "LayerElementColor:", "LayerElementUV:",
                              "LayerElementMaterial:", "LayerElementTexture:", "Layer:", "Shape:"}) {
        const size_t next = text.find(field, at);
        EXPECT_NE(next, std::string::npos) << field << "\n" << text.substr(at, 3000);
        at = next == std::string::npos ? at : next;
    }
    // Entries of a layer in slot order.
    at = text.find("Layer:", text.find("Model: \"Model::Ordered\""));
    for (const char* type : {"\"LayerElementNormal\"", "\"LayerElementMaterial\"", "\"LayerElementTexture\"",
                             "\"LayerElementPolygonGroup\"", "\"LayerElementUV\"", "\"LayerElementColor\""}) {
        const size_t next = text.find(type, at);
        EXPECT_NE(next, std::string::npos) << type;
        at = next == std::string::npos ? at : next;
    }
}

TEST_F(YMoxWriterMox6GeometryTest, LayerElementsByKindAndModes)
{
    struct Case {
        int kind;
        int mapping;
        int reference;
        const char* mappingText; // null: the element is not written
        const char* referenceText;
        Names fields;
    };
    const Case cases[] = {
        {YMoxLayerElement::eNormal, 1, 0, "ByVertice", "Direct", {"Normals"}},
        {YMoxLayerElement::eNormal, 9, 7, "NoMappingInformation", "Direct", {"Normals"}},
        {YMoxLayerElement::ePolygonGroup, 3, 1, "ByPolygon", "Index", {"PolygonGroup"}},
        {YMoxLayerElement::ePolygonGroup, 3, 0, nullptr, nullptr, {}},
        {YMoxLayerElement::eVertexColor, 2, 2, "ByPolygonVertex", "IndexToDirect", {"ColorIndex", "Colors"}},
        {YMoxLayerElement::eVertexColor, 4, 0, "AllSame", "Direct", {"Colors"}},
        {YMoxLayerElement::eVertexColor, 2, 1, nullptr, nullptr, {}},
        {YMoxLayerElement::eUV, 2, 2, "ByPolygonVertex", "IndexToDirect", {"UV", "UVIndex"}},
        {YMoxLayerElement::eUV, 1, 0, "ByVertice", "Direct", {"UV"}},
        {YMoxLayerElement::eUV, 2, 1, nullptr, nullptr, {}},
        {YMoxLayerElement::eMaterial, 3, 2, "ByPolygon", "IndexToDirect", {"Materials"}},
        {YMoxLayerElement::eMaterial, 4, 1, "AllSame", "Index", {"Materials"}},
        {YMoxLayerElement::eMaterial, 4, 0, nullptr, nullptr, {}},
        {YMoxLayerElement::eTexture, 4, 2, "AllSame", "IndexToDirect", {"BlendMode", "TextureAlpha", "TextureId"}},
        {YMoxLayerElement::eTexture, 4, 0, nullptr, nullptr, {}},
    };
    // Index arrays of "Direct" elements and elements that are not written
    // (with the layers they leave empty) do not come back.
    ExpectRoundTripLosses({"Model::M1 layer 0 normals: index count 1 != 0",
                           "Model::M2 layer 0 normals: index count 1 != 0", "Model::M4: layer count 1 != 0",
                           "Model::M6 layer 0 vertex colors: index count 1 != 0", "Model::M7: layer count 1 != 0",
                           "Model::M9 layer 0 uvs: index count 1 != 0", "Model::M10: layer count 1 != 0",
                           "Model::M12 layer 0 materials: direct count 1 != 0", "Model::M13: layer count 1 != 0",
                           "Model::M15: layer count 1 != 0"});
    // A mesh of one point and no polygons: the layout holds no element
    // without values for its items (M1, M3, M5, M8, M9, M11: none or
    // fewer than their mapping's items), none of another mapping or
    // reference than its fields name (M2, M4, M6, M7, M10, M12), and reads
    // materials and textures as index to direct (M13, M15); an all-same
    // texture naming no texture reads back naming the first (M14).
    ExpectVersion5Losses({"Model::M1: layer count 1 != 0", "Model::M2: layer count 1 != 0",
                          "Model::M3: layer count 1 != 0", "Model::M4: layer count 1 != 0",
                          "Model::M5: layer count 1 != 0", "Model::M6: layer count 1 != 0",
                          "Model::M7: layer count 1 != 0", "Model::M8: layer count 1 != 0",
                          "Model::M9: layer count 1 != 0", "Model::M10: layer count 1 != 0",
                          "Model::M11 layer 0 materials: index count 1 != 0", "Model::M12: layer count 1 != 0",
                          "Model::M13 layer 0 materials: reference \"Direct\" != \"IndexToDirect\"",
                          "Model::M14 layer 0 textures: index[0] -1 != 0",
                          "Model::M15 layer 0 textures: reference \"Direct\" != \"IndexToDirect\""});
    int n = 0;
    for (const Case& c : cases) {
        const char* keyword = YMoxLayerElement::GetKindKeyword(c.kind);
        SCOPED_TRACE(std::string(keyword) + " " + std::to_string(c.mapping) + " " + std::to_string(c.reference));
        const std::string name = "M" + std::to_string(++n);
        YMoxMesh* mesh = AddMesh(name.c_str(), {{0, 0, 0}}, {});
        YMoxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
        YMoxLayerElement* element = nullptr;
        switch (c.kind) {
        case YMoxLayerElement::eNormal:
            element = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
            break;
        case YMoxLayerElement::ePolygonGroup:
            element = layer->SetPolygonGroups(std::make_unique<YMoxLayerElementPolygonGroup>());
            break;
        case YMoxLayerElement::eVertexColor:
            element = layer->SetVertexColors(std::make_unique<YMoxLayerElementVertexColor>());
            break;
        case YMoxLayerElement::eUV:
            element = layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
            break;
        case YMoxLayerElement::eMaterial:
            layer->SetMaterials(std::make_unique<YMoxLayerElementMaterial>())->AddDirect(manager->CreateMaterial("X"));
            element = layer->GetMaterials();
            break;
        default:
            element = layer->SetTextures(std::make_unique<YMoxLayerElementTexture>());
            break;
        }
        element->SetMappingMode(c.mapping);
        element->SetReferenceMode(c.reference);
        element->AddIndex(0);

        const FieldNode model = WriteModel(name.c_str());
        if (!c.mappingText) {
            EXPECT_EQ(model.Count(keyword), 0);
            EXPECT_EQ(model.Count("Layer"), 0);
            continue;
        }
        const FieldNode& entries = model.Get("Layer");
        const FieldNode& record = model.Get(keyword);
        EXPECT_EQ(record.Get("MappingInformationType").S(), c.mappingText);
        EXPECT_EQ(record.Get("ReferenceInformationType").S(), c.referenceText);
        Names own = record.ChildNames();
        own.erase(std::remove_if(own.begin(), own.end(),
                                 [](const std::string& f) {
                                     return f == "Version" || f == "MappingInformationType" ||
                                            f == "ReferenceInformationType";
                                 }),
                  own.end());
        EXPECT_EQ(Sorted(own), c.fields);
        EXPECT_EQ(EntryTypes(entries), Names{keyword});
    }
}

TEST_F(YMoxWriterMox6GeometryTest, LongArraysKeepEveryValueAndTheTypedBytes)
{
    // 90,000 doubles fill several output buffers, so values go both in
    // batches straight into a buffer and one by one where a buffer fills.
    constexpr int kPoints = 30000;
    std::vector<YVector4> points;
    Doubles expected;
    for (int i = 0; i < kPoints; ++i) {
        points.emplace_back(i * 0.5, -i, i + 0.25);
        expected.insert(expected.end(), {i * 0.5, -static_cast<double>(i), i + 0.25});
    }
    AddMesh("Long", points, {});
    for (int format : {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatEncrypted}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(WriteModel("Long", format).Get("Vertices").Doubles(), expected);
    }
    // In the binary file (the first written) point 3, (1.5, -3, 3.25), is
    // three typed doubles: 'D' and the value's eight bytes, low byte first.
    const unsigned char point3[] = {'D', 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 'D', 0, 0, 0, 0, 0, 0, 0x08, 0xC0,
                                    'D', 0, 0, 0, 0, 0, 0, 0x0A, 0x40};
    std::ifstream in(dir.File("scene1.mox"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(std::string(std::begin(point3), std::end(point3))), std::string::npos);
}

TEST_F(YMoxWriterMox6GeometryTest, LayersNameOnlyWrittenElementsByTheirPositionAmongThem)
{
    // Layer 0 holds only elements that are not written: a "Direct" material,
    // a texture with no ids (which a reader drops) and an "Index" UV
    // element. Layers 1 and 2 hold written materials, layer 1 a texture.
    YMoxMesh* mesh = AddMesh("Layered", {{0, 0, 0}}, {});
    for (int i = 0; i < 3; ++i)
        mesh->CreateLayer();
    ASSERT_EQ(mesh->GetLayerCount(), 3);
    const int references[] = {YMoxLayerElement::eDirect, YMoxLayerElement::eIndexToDirect, YMoxLayerElement::eIndex};
    for (int l = 0; l < 3; ++l) {
        auto* materials = mesh->GetLayer(l)->SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
        materials->SetReferenceMode(references[l]);
        materials->AddIndex(l);
    }
    for (int l = 0; l < 2; ++l) {
        auto* textures = mesh->GetLayer(l)->SetTextures(std::make_unique<YMoxLayerElementTexture>());
        textures->SetReferenceMode(YMoxLayerElement::eIndex);
        if (l == 1)
            textures->AddIndex(0);
    }
    mesh->GetLayer(0)->SetUVs(std::make_unique<YMoxLayerElementUV>())->SetReferenceMode(YMoxLayerElement::eIndex);

    // Layer 0, whose elements are none of them written, is gone.
    ExpectRoundTripLosses({"Model::Layered: layer count 3 != 2"});
    // The layout has no field for elements without objects or of
    // reference "Index", nor for materials of layers after the first.
    ExpectVersion5Losses({"Model::Layered: layer count 3 != 0"});
    const FieldNode model = WriteModel("Layered");
    const auto materials = model.All("LayerElementMaterial");
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(Ints({materials[0]->I(), materials[1]->I()}), (Ints{0, 1}));
    EXPECT_EQ(materials[1]->Get("Materials").Ints(), (Ints{2}));
    ASSERT_EQ(model.Count("LayerElementTexture"), 1);
    EXPECT_EQ(model.Get("LayerElementTexture").I(), 0);
    // Layers are numbered among the written ones; each entry's typed index
    // is the element's position among the written elements of its kind.
    const auto layers = model.All("Layer");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(Ints({layers[0]->I(), layers[1]->I()}), (Ints{0, 1}));
    const auto entries = [](const FieldNode& layer) {
        Names out;
        for (const FieldNode* entry : layer.All("LayerElement"))
            out.push_back(entry->Get("Type").S() + " " + std::to_string(entry->Get("TypedIndex").I()));
        return out;
    };
    EXPECT_EQ(entries(*layers[0]), (Names{"LayerElementMaterial 0", "LayerElementTexture 0"}));
    EXPECT_EQ(entries(*layers[1]), (Names{"LayerElementMaterial 1"}));
}

TEST_F(YMoxWriterMox6GeometryTest, MeshEdgeCases)
{
    // Points without polygons; polygons without points; polygons without
    // entries or whose entries name no point (left out, the others kept
    // in order).
    AddMesh("Cloud", {{1, 2, 3}}, {});
    AddMesh("Empty", {}, {{0, 1, 2}});
    AddMesh("Broken", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{}, {0, 1, 2}, {1, 9, 2}, {2, 1, -1}, {3, 0, 1}, {4}});

    // Polygons left out, and with them the layer a mesh without points
    // made for its polygons.
    ExpectRoundTripLosses({"Model::Empty: layer count 1 != 0", "Model::Empty: polygon count 1 != 0",
                           "Model::Broken: polygon count 6 != 2"});
    // As above, and a mesh without points writes no body at all.
    ExpectVersion5Losses({"Model::Empty: layer count 1 != 0", "Model::Empty: polygon count 1 != 0",
                          "Model::Broken: polygon count 6 != 2"});
    const FieldNode cloud = WriteModel("Cloud");
    EXPECT_EQ(cloud.Get("Vertices").Doubles(), (Doubles{1, 2, 3}));
    EXPECT_EQ(cloud.Count("PolygonVertexIndex"), 0);
    EXPECT_EQ(cloud.Get("GeometryVersion").I(), 124);
    EXPECT_EQ(cloud.Count("Layer"), 0);

    EXPECT_EQ(Sorted(WriteModel("Empty").ChildNames()),
              (Names{"Culling", "MultiLayer", "MultiTake", "Properties60", "Shading", "Version"}));

    EXPECT_EQ(WriteModel("Broken").Get("PolygonVertexIndex").Ints(), (Ints{0, 1, -3, 3, 0, -2}));

    // Without geometry a mesh is a null.
    options->SetBoolOption(0, false);
    const FieldNode null = WriteModel("Cloud");
    EXPECT_EQ(null.Get("Type").S(), "Null");
    EXPECT_EQ(null.Count("Vertices"), 0);
}

TEST_F(YMoxWriterMox6GeometryTest, PolygonsLeftOutTakeTheirElementEntriesAlong)
{
    // Polygons 1 (no entries) and 2 (point 9) are left out: by polygon,
    // entries 0 and 3 are written; by polygon vertex, entries 0-2 and 6-8.
    YMoxMesh* mesh = AddMesh("Gap", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {}, {1, 9, 2}, {2, 1, 3}});
    YMoxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
    auto normals = std::make_unique<YMoxLayerElementNormal>();
    normals->SetMappingMode(YMoxLayerElement::eByPolygon);
    for (const YVector4& n : {YVector4(0, 0, 1), YVector4(0, 1, 0), YVector4(1, 0, 0), YVector4(0, 0, -1)})
        normals->AddDirect(n);
    layer->SetNormals(std::move(normals));
    auto uvs = std::make_unique<YMoxLayerElementUV>();
    uvs->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    for (const YVector2& uv : {YVector2(0, 0), YVector2(1, 0), YVector2(0, 1), YVector2(1, 1)})
        uvs->AddDirect(uv);
    ASSERT_TRUE(uvs->SetIndexArray(std::vector<int>{0, 1, 2, 3, 3, 3, 2, 1, 3}.data(), 9));
    layer->SetUVs(std::move(uvs));
    auto materials = std::make_unique<YMoxLayerElementMaterial>();
    materials->SetMappingMode(YMoxLayerElement::eByPolygon);
    materials->SetReferenceMode(YMoxLayerElement::eIndex);
    ASSERT_TRUE(materials->SetIndexArray(std::vector<int>{4, 5, 6, 7}.data(), 4));
    layer->SetMaterials(std::move(materials));
    // Shorter than the polygons: only what it holds of the kept ones.
    auto groups = std::make_unique<YMoxLayerElementPolygonGroup>();
    groups->SetMappingMode(YMoxLayerElement::eByPolygon);
    groups->SetReferenceMode(YMoxLayerElement::eIndex);
    ASSERT_TRUE(groups->SetIndexArray(std::vector<int>{8, 9}.data(), 2));
    layer->SetPolygonGroups(std::move(groups));
    // One per point: all written.
    auto colors = std::make_unique<YMoxLayerElementVertexColor>();
    colors->SetMappingMode(YMoxLayerElement::eByVertice);
    for (double c : {0.0, 0.25, 0.5, 0.75})
        colors->AddDirect(YMoxColor(c, c, c, 1.0));
    layer->SetVertexColors(std::move(colors));

    // The two polygons left out, and the empty layer 0.
    ExpectRoundTripLosses({"Model::Gap: layer count 2 != 1", "Model::Gap: polygon count 4 != 2"});
    // As above.
    ExpectVersion5Losses({"Model::Gap: layer count 2 != 1", "Model::Gap: polygon count 4 != 2"});
    const FieldNode model = WriteModel("Gap");
    EXPECT_EQ(model.Get("PolygonVertexIndex").Ints(), (Ints{0, 1, -3, 2, 1, -4}));
    EXPECT_EQ(model.Get("LayerElementNormal").Get("Normals").Doubles(), (Doubles{0, 0, 1, 0, 0, -1}));
    EXPECT_EQ(model.Get("LayerElementUV").Get("UV").Doubles(), (Doubles{0, 0, 1, 0, 0, 1, 1, 1}));
    EXPECT_EQ(model.Get("LayerElementUV").Get("UVIndex").Ints(), (Ints{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(model.Get("LayerElementMaterial").Get("Materials").Ints(), (Ints{4, 7}));
    EXPECT_EQ(model.Get("LayerElementPolygonGroup").Get("PolygonGroup").Ints(), (Ints{8}));
    EXPECT_EQ(model.Get("LayerElementColor").Get("Colors").Doubles(),
              (Doubles{0, 0, 0, 1, 0.25, 0.25, 0.25, 1, 0.5, 0.5, 0.5, 1, 0.75, 0.75, 0.75, 1}));
}

TEST_F(YMoxWriterMox6GeometryTest, ConnectedIndexCountsConnectionsOfTheClass)
{
    YMoxNode* node = AddNode("Holder", nullptr);
    YMoxNodeProperties* set = node->GetNodeProperties();
    YMoxMaterial* a = manager->CreateMaterial("A");
    YMoxMaterial* b = manager->CreateMaterial("B");
    YMoxTexture* t = manager->CreateTexture("T");
    YMoxTexture* u = manager->CreateTexture("U");
    // Connection order: material A, texture T, material B, texture U.
    for (YPlug* source : {static_cast<YPlug*>(a->GetMaterialProperties()), static_cast<YPlug*>(t->GetTextureProperties()),
                          static_cast<YPlug*>(b->GetMaterialProperties()), static_cast<YPlug*>(u->GetTextureProperties())})
        ASSERT_TRUE(set->ConnectSrc(source));

    // Direct entries: B, A, none, one not connected; index entries past
    // the direct array and below -1 designate nothing.
    YMoxLayerElementMaterial materials;
    for (YMoxMaterial* m : {b, a, static_cast<YMoxMaterial*>(nullptr), manager->CreateMaterial("Loose")})
        materials.AddDirect(m);
    const std::vector<int> entries{0, 1, 2, 3, 4, -1, -2, 1};
    ASSERT_TRUE(materials.SetIndexArray(entries.data(), static_cast<int>(entries.size())));
    YMoxLayerElementTexture textures;
    textures.AddDirect(u);
    textures.AddDirect(t);
    ASSERT_TRUE(textures.SetIndexArray(std::vector<int>{1, 0, 2}.data(), 3));

    std::vector<int> written;
    materials.SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    YMoxWriterMox6::FindConnectedIndex(set, materials, written);
    EXPECT_EQ(written, (std::vector<int>{1, 0, -1, -1, -1, -1, -1, 0}));
    YMoxWriterMox6::FindConnectedIndex(set, textures, written);
    EXPECT_EQ(written, (std::vector<int>{0, 1, -1}));
    YMoxWriterMox6::FindConnectedIndex(nullptr, textures, written);
    EXPECT_EQ(written, (std::vector<int>{-1, -1, -1}));
    materials.SetReferenceMode(YMoxLayerElement::eIndex);
    YMoxWriterMox6::FindConnectedIndex(set, materials, written);
    EXPECT_EQ(written, entries);

    // The holder is a null: the layout writes materials and textures only
    // inside a geometry's record, so those only a null holds are not kept.
    ExpectVersion5Losses({"materials: material \"Material::A\" missing",
                          "materials: material \"Material::B\" missing",
                          "textures: texture \"Texture::T\" missing", "textures: texture \"Texture::U\" missing"});
}

// --- nurbs and patches ----------------------------------------------------------------------

TEST_F(YMoxWriterMox6GeometryTest, TransposedNurbIsWrittenFromItsFlippedCopy)
{
    // 2 x 3 points, U open of order 2 (4 knots), V periodic of order 3
    // (3 + 2 * 3 - 1 = 8 knots).
    auto* nurb = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(nurb->SetOrder(2, 3));
    ASSERT_TRUE(nurb->InitControlPoints(2, YMoxNurb::eOpen, 3, YMoxNurb::ePeriodic));
    nurb->SetStep(4, 5);
    nurb->SetSurfaceMode(2);
    for (int i = 0; i < 6; ++i)
        nurb->GetControlPoints()[i] = YVector4(i, 0, 0, 1);
    const double uKnots[] = {0, 0, 1, 1};
    const double vKnots[] = {10, 11, 12, 13, 14, 15, 16, 17};
    ASSERT_TRUE(nurb->SetUKnotVector(uKnots, 4));
    ASSERT_TRUE(nurb->SetVKnotVector(vKnots, 8));
    ASSERT_TRUE(nurb->SetUMultiplicityVector(std::vector<int>{1, 2}.data(), 2));
    ASSERT_TRUE(nurb->SetVMultiplicityVector(std::vector<int>{3, 4, 5}.data(), 3));
    nurb->SetApplyFlipUV(true);
    // The copy gets a copy of the cluster, which goes with the copy.
    ASSERT_GE(nurb->AddCluster(manager->CreateCluster()), 0);
    AddNode("Surface", nurb);

    // Read back, the nurb is the flipped copy; the cluster, linked to no
    // node, deforms nothing and is not written.
    const std::vector<std::string> flipped = {
        "Model::Surface: u order 2 != 3", "Model::Surface: v order 3 != 2", "Model::Surface: u count 2 != 3",
        "Model::Surface: v count 3 != 2", "Model::Surface: u form 2 != 0", "Model::Surface: v form 0 != 2",
        "Model::Surface: u step 4 != 5", "Model::Surface: v step 5 != 4", "Model::Surface: flip uv 1 != 0",
        "Model::Surface: u knots 4 != 8", "Model::Surface: v knots 8 != 4",
        "Model::Surface: control point 1[0] 1 != 2", "Model::Surface: control point 2[0] 2 != 4",
        "Model::Surface: control point 3[0] 3 != 1", "Model::Surface: control point 4[0] 4 != 3",
        "Model::Surface: cluster count 1 != 0"};
    ExpectRoundTripLosses(flipped);
    // The version-5 layout writes the same flipped copy into the same
    // surface fields, without a link for the unlinked cluster.
    ExpectVersion5Losses(flipped);
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const FieldNode model = WriteModel("Surface", format);
        EXPECT_EQ(model.Get("Type").S(), "Nurb");
        EXPECT_EQ(model.Get("NurbVersion").I(), 100);
        EXPECT_EQ(model.Get("SurfaceDisplay").Ints(), (Ints{2, 5, 4}));
        EXPECT_EQ(model.Get("NurbOrder").Ints(), (Ints{3, 2}));
        EXPECT_EQ(model.Get("Dimensions").Ints(), (Ints{3, 2}));
        EXPECT_EQ(model.Get("Step").Ints(), (Ints{5, 4}));
        EXPECT_EQ(model.Get("Form").values, (Names{"Periodic", "Open"}));
        EXPECT_EQ(model.Get("Points").Doubles(),
                  (Doubles{0, 0, 0, 1, 2, 0, 0, 1, 4, 0, 0, 1, 1, 0, 0, 1, 3, 0, 0, 1, 5, 0, 0, 1}));
        EXPECT_EQ(model.Get("MultiplicityU").Ints(), (Ints{3, 4, 5}));
        EXPECT_EQ(model.Get("MultiplicityV").Ints(), (Ints{1, 2}));
        EXPECT_EQ(model.Get("KnotVectorU").Doubles(), Doubles(std::begin(vKnots), std::end(vKnots)));
        EXPECT_EQ(model.Get("KnotVectorV").Doubles(), Doubles(std::begin(uKnots), std::end(uKnots)));
        EXPECT_EQ(model.Get("GeometryVersion").I(), 124);
    }
    // The scene's nurb is as it was; its flipped copies are gone.
    EXPECT_EQ(manager->GetClusterCount(), 1);
    EXPECT_TRUE(nurb->GetApplyFlipUV());
    EXPECT_EQ(nurb->GetUCount(), 2);
    EXPECT_EQ(nurb->GetUOrder(), 2);
    EXPECT_EQ(nurb->GetUKnotCount(), 4);
    EXPECT_EQ(nurb->GetControlPoints()[1].x, 1.0);
}

TEST_F(YMoxWriterMox6GeometryTest, NurbPointsCarryTheirWeights)
{
    // A weight that is not a positive number (0 where never set) is 1, so
    // an unweighted nurb is stored as it always was.
    const double weights[] = {0.5, 2.0, 1.0, 0.0, -1.0, NAN};
    const double written[] = {0.5, 2.0, 1.0, 1.0, 1.0, 1.0};
    auto* nurb = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(nurb->SetOrder(2, 1));
    ASSERT_TRUE(nurb->InitControlPoints(6, YMoxNurb::eOpen, 1, YMoxNurb::eOpen));
    for (int i = 0; i < 6; ++i)
        nurb->GetControlPoints()[i] = YVector4(i, 1, 2, weights[i]);
    nurb->SetPivot(ScaleAndTranslate());
    AddNode("Rational", nurb);

    const std::vector<std::string> unweighted = {"Model::Rational: control point 3[3] 0 != 1",
                                                 "Model::Rational: control point 4[3] -1 != 1",
                                                 "Model::Rational: control point 5[3] nan != 1"};
    ExpectRoundTripLosses(unweighted);
    // The version-5 layout's "Points" carry the same weights: the same
    // three are stored as 1.
    ExpectVersion5Losses(unweighted);
    const Doubles points = WriteModel("Rational").Get("Points").Doubles();
    ASSERT_EQ(points.size(), 24u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Doubles(points.begin() + 4 * i, points.begin() + 4 * i + 4),
                  (Doubles{2.0 * i + 10, 21, 32, written[i]}));
    }
}

TEST_F(YMoxWriterMox6GeometryTest, NurbsWhoseArraysDisagreeWriteWhatTheyHold)
{
    // Orders without a grid: knot counts of 3 and 2 but no knot vectors.
    auto* gridless = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(gridless->SetOrder(3, 2));
    const YVector4 point(1, 2, 3, 1);
    ASSERT_TRUE(gridless->SetControlPoints(&point, 1));
    AddNode("Gridless", gridless);
    // A grid of 2 x 3 with a seventh point: the converter refuses to
    // transpose it, so it is written as it stands.
    auto* grown = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(grown->SetOrder(2, 2));
    ASSERT_TRUE(grown->InitControlPoints(2, YMoxNurb::eOpen, 3, YMoxNurb::eOpen));
    ASSERT_TRUE(grown->ResizeControlPoints(7));
    grown->SetApplyFlipUV(true);
    AddNode("Grown", grown);

    // The reader refuses what does not fit: the gridless nurb comes back
    // empty, the grown one with its grid's points, both unflipped.
    const std::vector<std::string> refused = {
        "the reader's message: Nurb: Control point definition error (wrong number of data). U order 3 outside 1 to "
        "the count 0\n"
        "    Nurb: Control point definition error (wrong number of data). V order 2 outside 1 to the count 0\n"
        "    Nurb: Control point definition error (wrong number of data). 4 point values for 0 control points\n"
        "    Nurb: Control point definition error (wrong number of data). 28 point values for 6 control points",
        "Model::Gridless: u order 3 != 0", "Model::Gridless: v order 2 != 0", "Model::Gridless: u knots 3 != 0",
        "Model::Gridless: v knots 2 != 0", "Model::Gridless: control point count 1 != 0",
        "Model::Grown: flip uv 1 != 0", "Model::Grown: control point count 7 != 6"};
    ExpectRoundTripLosses(refused);
    // The version-5 layout has the same surface fields and no others, so
    // it can say no more of them: the same refusals, word for word.
    ExpectVersion5Losses(refused);
    const FieldNode first = WriteModel("Gridless");
    EXPECT_EQ(first.Get("Points").Doubles(), (Doubles{1, 2, 3, 1}));
    EXPECT_EQ(first.Get("NurbOrder").Ints(), (Ints{3, 2}));
    EXPECT_EQ(first.Get("KnotVectorU").values.size(), 0u);
    EXPECT_EQ(first.Get("KnotVectorV").values.size(), 0u);
    EXPECT_EQ(first.Get("MultiplicityU").values.size(), 0u);

    const FieldNode second = WriteModel("Grown");
    EXPECT_EQ(second.Get("Dimensions").Ints(), (Ints{2, 3}));
    EXPECT_EQ(second.Get("Points").values.size(), 28u);
    EXPECT_EQ(second.Get("KnotVectorU").values.size(), 4u);
    EXPECT_EQ(second.Get("KnotVectorV").values.size(), 5u);
}

// A surface without points names only its type, so that it reads back as
// its kind and not as a mesh; the round trip at the end proves that.
TEST_F(YMoxWriterMox6GeometryTest, SurfacesWithoutPointsNameTheirType)
{
    AddNode("Bare nurb", manager->CreateNurb());
    AddNode("Bare patch", manager->CreatePatch());
    const struct {
        const char* model;
        const char* type;
        const char* version;
    } cases[] = {{"Bare nurb", "Nurb", "NurbVersion"}, {"Bare patch", "Patch", "PatchVersion"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        for (int format : moxtest::kNativeFormats) {
            SCOPED_TRACE(format);
            const FieldNode model = WriteModel(c.model, format);
            EXPECT_EQ(model.Get("Type").S(), c.type);
            EXPECT_EQ(model.Get(c.version).I(), 100);
            EXPECT_EQ(Sorted(model.ChildNames()), Sorted({"Culling", "MultiLayer", "MultiTake", "Properties60",
                                                          "Shading", "Type", "Version", c.version}));
        }
    }
}

TEST_F(YMoxWriterMox6GeometryTest, PatchBodyAndSurfaceElements)
{
    struct Case {
        int uType, vType;
        Names written;
    };
    const Case cases[] = {
        {0, 4, {"Bezier", "Linear"}},
        {1, 9, {"BezierQuadric"}},
        {-1, 2, {"Cardinal"}},
        {5, 3, {"BSpline"}},
    };
    // Types outside the table are left out of the file, and a type missing
    // reads as linear; the normals a surface does not keep are gone.
    ExpectRoundTripLosses({"Model::P1 layer 0 normals: element present on one side only",
                           "Model::P2: v type 9 != 4", "Model::P2 layer 0 normals: element present on one side only",
                           "Model::P3: u type -1 != 2", "Model::P3: v type 2 != 4",
                           "Model::P3 layer 0 normals: element present on one side only", "Model::P4: u type 5 != 3",
                           "Model::P4: v type 3 != 4", "Model::P4 layer 0 normals: element present on one side only"});
    // The version-5 layout writes a type without a name "Linear", keeping
    // the other direction's type in its place. It holds a surface's
    // materials only as its "Material" records, so a layer of normals (not
    // kept for a surface) and a material element naming no material has
    // nothing to be written by and comes back as no layer at all.
    ExpectVersion5Losses({"Model::P1: layer count 1 != 0", // normals and a material element naming none
                          "Model::P2: v type 9 != 4",      // a type without a name
                          "Model::P2: layer count 1 != 0", // as P1's
                          "Model::P3: u type -1 != 4",     // a type without a name
                          "Model::P3: layer count 1 != 0", // as P1's
                          "Model::P4: u type 5 != 4",      // a type without a name
                          "Model::P4: layer count 1 != 0"}); // as P1's
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string name = "P" + std::to_string(++n);
        auto* patch = static_cast<YMoxPatch*>(manager->CreatePatch());
        ASSERT_TRUE(patch->InitControlPoints(1, c.uType, 2, c.vType));
        patch->GetControlPoints()[1] = YVector4(1, 2, 3);
        patch->SetStep(6, 7);
        patch->SetClosed(true, false);
        patch->SetUCapped(false, true);
        patch->SetVCapped(true, false);
        // A normal element is not written for a surface, nor listed in its
        // layer; a material element is.
        YMoxLayer* layer = patch->GetLayer(patch->CreateLayer());
        layer->SetNormals(std::make_unique<YMoxLayerElementNormal>())->AddDirect(YVector4(0, 0, 1));
        auto* materials = layer->SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
        materials->SetReferenceMode(YMoxLayerElement::eIndex);
        materials->AddIndex(0);
        AddNode(name.c_str(), patch);

        const FieldNode model = WriteModel(name.c_str());
        EXPECT_EQ(model.Get("Type").S(), "Patch");
        EXPECT_EQ(model.Get("PatchVersion").I(), 100);
        EXPECT_EQ(model.Get("SurfaceDisplay").Ints(), (Ints{4, 6, 7}));
        EXPECT_EQ(model.Get("PatchType").values, c.written);
        EXPECT_EQ(model.Get("Dimensions").Ints(), (Ints{1, 2}));
        EXPECT_EQ(model.Get("Step").Ints(), (Ints{6, 7}));
        EXPECT_EQ(model.Get("Closed").Ints(), (Ints{1, 0}));
        EXPECT_EQ(model.Get("UCapped").Ints(), (Ints{0, 1}));
        EXPECT_EQ(model.Get("VCapped").Ints(), (Ints{1, 0}));
        EXPECT_EQ(model.Get("Points").Doubles(), (Doubles{0, 0, 0, 1, 2, 3}));
        EXPECT_EQ(model.Count("LayerElementNormal"), 0);
        EXPECT_EQ(model.Get("LayerElementMaterial").Get("Materials").Ints(), (Ints{0}));
        EXPECT_EQ(EntryTypes(model.Get("Layer")), Names{"LayerElementMaterial"});
    }
}

// --- shapes ------------------------------------------------------------------------------------

TEST_F(YMoxWriterMox6GeometryTest, ShapesStoreTheirChangedPointsAsOffsets)
{
    const std::vector<YVector4> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    YMoxMesh* mesh = AddMesh("Face", points, {{0, 1, 2, 3}});
    mesh->SetPivot(ScaleAndTranslate());
    ASSERT_TRUE(mesh->InitNormals(4));
    for (int i = 0; i < 4; ++i)
        mesh->GetNormals()[i] = YVector4(0, 0, 1);

    struct Case {
        const char* name;
        std::vector<YVector4> points;
        std::vector<YVector4> normals; // empty: normals by polygon vertex
        Ints indexes;
        Doubles vertices;
        Doubles normalOffsets;
        int normalMapping = YMoxLayerElement::eByVertice;
        int normalReference = YMoxLayerElement::eDirect;
    };
    const YVector4 up(0, 0, 1);
    const Case cases[] = {
        // The same points (normals changed or not) and another point count
        // are stored as unchanged.
        {"Same", points, {up, up, {0, 1, 0}, up}, {0}, {0, 0, 0}, {0, 0, 0}},
        {"Fewer", {{5, 5, 5}}, {up}, {0}, {0, 0, 0}, {0, 0, 0}},
        // x offsets doubled by the pivot, its translation cancelled;
        // normal offsets as stored.
        {"Moved",
         {{0, 0, 0}, {2, 2, 3}, {0, 1, 0}, {1, 1, -1}},
         {up, {0, 0.5, 1}, up, {0.25, 0, 1}},
         {1, 3},
         {2, 2, 3, 0, 0, -1},
         {0, 0.5, 0, 0.25, 0, 0}},
        // Normal offsets need one normal per point in both.
        {"MovedWithoutNormals", {{0, 0, 0}, {2, 2, 3}, {0, 1, 0}, {1, 1, 0}}, {}, {1}, {2, 2, 3}, {0, 0, 0}},
        {"MovedWithTooFewNormals", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {up, up}, {3}, {0, 0, 1}, {0, 0, 0}},
        // ... mapped by control point, each its own.
        {"MovedWithNormalsByPolygonVertex", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {up, up, up, {1, 0, 0}},
         {3}, {0, 0, 1}, {0, 0, 0}, YMoxLayerElement::eByPolygonVertex},
        {"MovedWithIndexedNormals", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {up, up, up, {1, 0, 0}},
         {3}, {0, 0, 1}, {0, 0, 0}, YMoxLayerElement::eByVertice, YMoxLayerElement::eIndexToDirect},
    };
    for (const Case& c : cases) {
        YMoxShape* shape = manager->CreateShape();
        ASSERT_TRUE(shape->SetControlPoints(c.points.data(), static_cast<int>(c.points.size())));
        ASSERT_TRUE(shape->InitNormals(c.normals.empty() ? 7 : 0));
        if (!c.normals.empty()) {
            YMoxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
            ASSERT_TRUE(normals->SetDirectArray(c.normals.data(), static_cast<int>(c.normals.size())));
            normals->SetMappingMode(c.normalMapping);
            normals->SetReferenceMode(c.normalReference);
        }
        ASSERT_GE(mesh->AddShape(shape, c.name), 0);
    }

    // Shapes come back as the base with the stored offsets: unchanged ones
    // whole, normal offsets only where the case above stores them.
    ExpectRoundTripLosses({"Model::Face shape 0 layer 0 normals: direct[2][1] 1 != 0",
                           "Model::Face shape 0 layer 0 normals: direct[2][2] 0 != 1",
                           "Model::Face shape 1: control point count 1 != 4",
                           "Model::Face shape 1 layer 0 normals: direct count 1 != 4",
                           "Model::Face shape 3 layer 0 normals: mapping \"ByPolygonVertex\" != \"ByVertice\"",
                           "Model::Face shape 3 layer 0 normals: direct count 7 != 4",
                           "Model::Face shape 4 layer 0 normals: direct count 2 != 4",
                           "Model::Face shape 5 layer 0 normals: mapping \"ByPolygonVertex\" != \"ByVertice\"",
                           "Model::Face shape 5 layer 0 normals: direct[3][0] 1 != 0",
                           "Model::Face shape 5 layer 0 normals: direct[3][2] 0 != 1",
                           "Model::Face shape 6 layer 0 normals: reference \"IndexToDirect\" != \"Direct\"",
                           "Model::Face shape 6 layer 0 normals: direct[3][0] 1 != 0",
                           "Model::Face shape 6 layer 0 normals: direct[3][2] 0 != 1",
                           "Model::Sheet shape 0: control point count 0 != 1"});
    // The shape record is the same in the version-5 layout.
    ExpectVersion5Losses({"Model::Face shape 0 layer 0 normals: direct[2][1] 1 != 0",
                          "Model::Face shape 0 layer 0 normals: direct[2][2] 0 != 1",
                          "Model::Face shape 1: control point count 1 != 4",
                          "Model::Face shape 1 layer 0 normals: direct count 1 != 4",
                          "Model::Face shape 3 layer 0 normals: mapping \"ByPolygonVertex\" != \"ByVertice\"",
                          "Model::Face shape 3 layer 0 normals: direct count 7 != 4",
                          "Model::Face shape 4 layer 0 normals: direct count 2 != 4",
                          "Model::Face shape 5 layer 0 normals: mapping \"ByPolygonVertex\" != \"ByVertice\"",
                          "Model::Face shape 5 layer 0 normals: direct[3][0] 1 != 0",
                          "Model::Face shape 5 layer 0 normals: direct[3][2] 0 != 1",
                          "Model::Face shape 6 layer 0 normals: reference \"IndexToDirect\" != \"Direct\"",
                          "Model::Face shape 6 layer 0 normals: direct[3][0] 1 != 0",
                          "Model::Face shape 6 layer 0 normals: direct[3][2] 0 != 1",
                          "Model::Sheet shape 0: control point count 0 != 1",
                          // A surface's shapes are stored by number there
                          // ("Shape 01", channel "Shape 01 (Shape)"), the form
                          // other readers of the layout know them by.
                          "Model::Sheet: property \"Flat\" missing",
                          "Model::Sheet: property \"Shape 01\" not expected",
                          "Model::Sheet take/Default: channel \"Flat\" missing",
                          "Model::Sheet take/Default: channel \"Shape 01\" not expected",
                          "Model::Sheet shape 0: name \"Flat\" != \"Shape 01\""});
    const FieldNode model = WriteModel("Face");
    const auto shapes = model.All("Shape");
    ASSERT_EQ(shapes.size(), std::size(cases));
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shapes[i]->S(), c.name);
        EXPECT_EQ(shapes[i]->Get("Indexes").Ints(), c.indexes);
        EXPECT_EQ(shapes[i]->Get("Vertices").Doubles(), c.vertices);
        EXPECT_EQ(shapes[i]->Get("Normals").Doubles(), c.normalOffsets);
    }
    // A surface's shapes have no normal offsets.
    auto* patch = static_cast<YMoxPatch*>(manager->CreatePatch());
    ASSERT_TRUE(patch->InitControlPoints(1, 0, 1, 0));
    ASSERT_GE(patch->AddShape(manager->CreateShape(), "Flat"), 0);
    AddNode("Sheet", patch);
    const FieldNode sheet = WriteModel("Sheet");
    EXPECT_EQ(sheet.Get("Shape").Get("Indexes").Ints(), (Ints{0}));
    EXPECT_EQ(sheet.Get("Shape").Count("Normals"), 0);
}

} // namespace
