// The mesh step of the export: host objects in the stand-in host become
// meshes with materials, textures, UVs and shapes; hostile mesh records
// (made here, beside the stand-in) are read without harm.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwRequestOptions.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/host/LwObjectServices.h"
#include "plugin/standin/LwStandinHost.h"

namespace {

constexpr uint32_t kUVMap = LwFourCode('T', 'X', 'U', 'V');
constexpr uint32_t kMorphMap = LwFourCode('M', 'O', 'R', 'F');
constexpr uint32_t kFace = LwFourCode('F', 'A', 'C', 'E');
// SetUp turns on all of these flags, so a test that needs a step left out clears that one bit and
// sets the flags again before it exports.
constexpr int kEverything = kLwExportModels | kLwExportShapes | kLwExportMaterials | kLwExportEmbedTextures;

// Channel values of a host surface.
struct SurfaceValues {
    // White with full diffuse is neutral: the exported diffuse colour is colour times diffuse, so
    // a test that sets one of the two sees just that one in the result.
    std::array<double, 3> color{1.0, 1.0, 1.0};
    double diffuse = 1.0;
};

// The test framework builds a new fixture object for each test, so scenes, materials and logged
// warnings do not pass from one test to another. Within a test they pile up.
class MeshExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs with an
        // exporter that did not initialise.
        ASSERT_TRUE(exporter.Init(host.Global(), host.Local()));
        exporter.SetFlags(kEverything);
    }

    LwStandinSceneValues& Scene() { return host.Items().Scene(); }

    // An object whose file is "<name>.lwo" with the points and polygons
    // given (every polygon on the surface named).
    LwItemId AddObject(const std::string& name, const std::vector<std::array<float, 3>>& points,
                       const std::vector<std::vector<int>>& polygons, const std::string& surface = "Default")
    {
        // The file name set below is the link between object and surface: AddSurface copies it
        // into objectFile, so an object has to be added before its surfaces.
        const LwItemId item = host.Items().Add(kLwItemObject, name);
        LwStandinItemValues& values = host.Items().Values(item);
        values.fileName = name + ".lwo";
        values.mesh = std::make_unique<LwStandinMesh>();
        values.mesh->points = points;
        // The surface is stored by name on the polygon and need not exist in the scene. Tests use
        // that to leave a polygon with a surface the host does not know.
        for (const std::vector<int>& polygon : polygons)
            values.mesh->polygons.push_back({polygon, kFace, surface});
        return item;
    }
    LwStandinMesh& HostMesh(LwItemId item) { return *host.Items().Values(item).mesh; }

    LwStandinSurface& AddSurface(LwItemId item, const std::string& name, const SurfaceValues& values = {})
    {
        LwStandinSurface& surface = Scene().surfaces.emplace_back();
        surface.name = name;
        // Objects may have surfaces of the same name. The object's file name tells them apart, as
        // in the tests where "Default" is red on one object and blue on another.
        surface.objectFile = host.Items().Values(item).fileName;
        surface.channels["BaseColor"] = values.color;
        // A channel holds three numbers, so a scalar goes in the first and the other two stay
        // zero. Tests that add channels by hand follow the same layout.
        surface.channels["Diffuse"] = {values.diffuse, 0.0, 0.0};
        return surface;
    }

    LwImageId AddImage(const std::string& fileName)
    {
        LwStandinImage& image = Scene().images.emplace_back();
        image.fileName = fileName;
        image.loaded = true;
        // The id is the address of the stored image, so it holds only while the container keeps
        // its elements in place. Tests add several images before they use the first id.
        return reinterpret_cast<LwImageId>(&image);
    }

    // A vertex map of the object's mesh; its handle is its identity's address.
    LwStandinVertexMap& AddMap(LwItemId item, uint32_t type, const std::string& name, int dimension)
    {
        // The object must already have its mesh, since HostMesh dereferences it. The new map has
        // no values; the caller fills them in through the returned reference, keyed by point
        // index.
        LwStandinVertexMap& map = HostMesh(item).maps.emplace_back();
        map.name = Scene().MapName(type, name);
        map.dimension = dimension;
        return map;
    }
    LwVertexMapId MapId(const LwStandinVertexMap& map)
    {
        // The handle points at the scene's name entry and not at the map object. The const_cast is
        // needed because the map holds that entry as const while the handle type is not const.
        return reinterpret_cast<LwVertexMapId>(const_cast<LwStandinMapName*>(map.name));
    }

    // The surface's colour texture: one layer of that projection and image.
    void AddTexture(LwStandinSurface& surface, int projection, LwImageId image, LwVertexMapId uvMap = nullptr)
    {
        // Layers are appended, so the order of calls is the order of layers. That order decides
        // the result when a surface has several, because the first one with an image becomes the
        // texture.
        surface.textures["BaseColor"].layers.push_back({projection, image, uvMap});
    }

    // The object's node, made as the driver makes it, after ExportMesh with
    // the host's mesh record (released afterwards).
    LwNode* Export(LwItemId item, int expected = 1)
    {
        // The item must be in the host already, because its name is read through the pointer that
        // Find returns.
        LwNode* node = exporter.GetManager()->CreateNode(host.Items().Find(item)->name.c_str(), item);
        // These checks are non-fatal because the framework's fatal ones work only in functions
        // that return void, and this one returns the node.
        EXPECT_TRUE(node && node->SetItemKind(0));
        auto* objects = LwFetchService<LwObjectInfoFuncs>(host.Global(), kLwObjectInfoService);
        LwMeshInfo* meshInfo = objects->meshInfo(item, 0);
        EXPECT_NE(meshInfo, nullptr);
        // Tests of a refused object pass 0 as the expected result. On a mismatch the exporter's
        // last error is printed with the failure.
        EXPECT_EQ(exporter.ExportMesh(item, node, meshInfo), expected) << exporter.GetError().GetLastErrorString();
        if (meshInfo && meshInfo->destroy)
            meshInfo->destroy(meshInfo);
        // The mesh record is gone by now, so whatever a test reads from the node must have been
        // copied out of it during the export.
        return node;
    }

    // The host is declared before the exporter so that it is destroyed after it: members go in
    // reverse order, and the exporter was initialised with functions the host provides.
    LwStandinHost host;
    LwSceneExporter exporter;
};

// Gives null when the node has no attribute as well as when the attribute is not a mesh, so
// callers check the result before use. The node itself must not be null.
YMoxMesh* MeshOf(const LwNode* node) { return dynamic_cast<YMoxMesh*>(node->GetNodeAttribute()); }

std::vector<int> PolygonOf(const YMoxMesh& mesh, int polygon)
{
    std::vector<int> points;
    for (int v = 0; v < mesh.GetPolygonSize(polygon); ++v)
        points.push_back(mesh.GetPolygonVertex(polygon, v));
    return points;
}

void ExpectColor(const YMoxColor& color, double r, double g, double b)
{
    // Materials keep single precision.
    EXPECT_FLOAT_EQ(float(color.red), float(r));
    EXPECT_FLOAT_EQ(float(color.green), float(g));
    EXPECT_FLOAT_EQ(float(color.blue), float(b));
    EXPECT_FLOAT_EQ(float(color.alpha), 1.0f);
}

// The corners run around the square, so {0, 1, 2, 3} is a proper quad. Point 2, the corner at (1,
// 1, 0), is the one the morph tests move.
const std::vector<std::array<float, 3>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Two rows of three points. The quads {0, 1, 4, 3} and {1, 2, 5, 4} share the edge between points
// 1 and 4, which lets a test give one point different UVs on its two polygons.
const std::vector<std::array<float, 3>> kTwoSquares = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                                       {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};

// --- points and polygons ----------------------------------------------------------

TEST_F(MeshExportTest, PointsTurnToCentimetresAndQuadsReverse)
{
    // The first point has three different coordinates so that a swapped axis or a lost sign shows
    // up; the others only complete the quad.
    const LwItemId item = AddObject("Box", {{1.0f, 2.0f, 3.0f}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    LwNode* node = Export(item);
    YMoxMesh* mesh = MeshOf(node);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 4);
    const YVector4& first = mesh->GetControlPoints()[0];
    // Host z becomes x, host x becomes y with its sign turned, and host y becomes z, each times
    // 100: (1, 2, 3) gives (300, -100, 200).
    EXPECT_DOUBLE_EQ(first.x, 300.0);
    EXPECT_DOUBLE_EQ(first.y, -100.0);
    EXPECT_DOUBLE_EQ(first.z, 200.0);
    EXPECT_DOUBLE_EQ(first.w, 1.0);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    // The vertex order is turned around completely, so the last host vertex comes first. Tests
    // that look up a vertex by its place in a polygon have to count from the reversed list.
    EXPECT_EQ(PolygonOf(*mesh, 0), (std::vector<int>{3, 2, 1, 0}));
    ASSERT_EQ(node->PointIds().size(), 4u);
    // Host point ids start at 1, so the third entry holds id 3. The list runs parallel to the
    // control points.
    EXPECT_EQ(node->PointIds()[2], reinterpret_cast<LwPointId>(uintptr_t(3)));
}

TEST_F(MeshExportTest, TwoPointPolygonBecomesDegenerateTriangleAndOnePointPolygonIsDropped)
{
    const LwItemId item = AddObject("Line", kSquare, {{0, 1}, {2}});
    YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    // The two points are reversed to 1, 0 and the first of them is repeated to fill a triangle: 1,
    // 0, 1. The polygon {2} leaves no trace in the count.
    EXPECT_EQ(PolygonOf(*mesh, 0), (std::vector<int>{1, 0, 1}));
}

TEST_F(MeshExportTest, MeshOfOnlyOnePointPolygonsKeepsPointsButStaysUnattached)
{
    const LwItemId item = AddObject("Dots", kSquare, {{0}, {1}});
    LwNode* node = Export(item);
    // Without a single usable polygon the mesh is not attached to the node, yet the export still
    // returns 1 and the node keeps its list of four point ids.
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_EQ(node->PointIds().size(), 4u);
}

// --- materials --------------------------------------------------------------------

TEST_F(MeshExportTest, SurfaceValuesBecomeMaterialValues)
{
    const LwItemId item = AddObject("Box", kSquare, {{0, 1, 2, 3}}, "Wood");
    // Colour and diffuse are both away from 1 so that their product can be told from either
    // factor.
    LwStandinSurface& wood = AddSurface(item, "Wood", {{0.5, 0.25, 1.0}, 0.8});
    wood.channels["Luminosity"] = {0.1, 0.0, 0.0};
    wood.channels["Specularity"] = {0.4, 0.0, 0.0};
    wood.channels["Glossiness"] = {0.6, 0.0, 0.0};
    wood.channels["Transparency"] = {0.25, 0.0, 0.0};
    wood.channels["Reflectivity"] = {0.3, 0.0, 0.0};
    YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetMaterialCount(0), 1);
    const YMoxMaterial* material = mesh->GetMaterial(0, 0);
    EXPECT_STREQ(material->GetName().Buffer(), "Material::Wood");
    ExpectColor(material->GetAmbient(), 0.0, 0.0, 0.0);
    // Diffuse is the base colour times the diffuse channel: 0.5, 0.25 and 1.0 times 0.8.
    ExpectColor(material->GetDiffuse(), 0.4, 0.2, 0.8);
    // Emissive is the base colour times luminosity, 0.5 x 0.1 = 0.05 for red. The diffuse channel
    // plays no part in it, or red would be 0.04.
    ExpectColor(material->GetEmissive(), 0.05, 0.025, 0.1);
    // Specularity is one number and becomes a grey, the same in red, green and blue. The surface
    // colour does not tint it.
    ExpectColor(material->GetSpecular(), 0.4, 0.4, 0.4);
    EXPECT_FLOAT_EQ(float(material->GetShininess()), 0.6f);
    // Opacity is one minus the transparency channel: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(float(material->GetOpacity()), 0.75f);
    EXPECT_FLOAT_EQ(float(material->GetReflectivity()), 0.3f);
    EXPECT_EQ(exporter.FindMaterial("Wood"), material);
    // The lookup takes the name with or without the "Material::" prefix, and an unknown name gives
    // null.
    EXPECT_EQ(exporter.FindMaterial("Material::Wood"), material);
    EXPECT_EQ(exporter.FindMaterial("Oak"), nullptr);
}

TEST_F(MeshExportTest, MissingSurfaceChannelsKeepTheMaterialDefaults)
{
    const LwItemId item = AddObject("Box", kSquare, {{0, 1, 2, 3}}, "Bare");
    // The surface is built by hand because AddSurface would set BaseColor and Diffuse. The file
    // name must equal the one AddObject makes, or the surface would not belong to the object.
    LwStandinSurface& bare = Scene().surfaces.emplace_back();
    bare.name = "Bare";
    bare.objectFile = "Box.lwo";
    YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetMaterialCount(0), 1);
    const YMoxMaterial* material = mesh->GetMaterial(0, 0);
    // Made after the export, this untouched material shows what the manager's defaults are, so the
    // test does not repeat their numbers. Ambient is checked apart, since the export makes it
    // black whatever the channels hold.
    const YMoxMaterial* fresh = exporter.GetManager()->CreateMaterial("Fresh");
    ExpectColor(material->GetAmbient(), 0.0, 0.0, 0.0);
    EXPECT_EQ(material->GetDiffuse(), fresh->GetDiffuse());
    EXPECT_EQ(material->GetEmissive(), fresh->GetEmissive());
    EXPECT_EQ(material->GetSpecular(), fresh->GetSpecular());
    EXPECT_EQ(material->GetOpacity(), fresh->GetOpacity());
    EXPECT_EQ(material->GetShininess(), fresh->GetShininess());
    EXPECT_EQ(material->GetReflectivity(), fresh->GetReflectivity());
}

TEST_F(MeshExportTest, SurfaceWithoutNameMakesNoMaterial)
{
    const LwItemId item = AddObject("Box", kSquare, {{0, 1, 2, 3}}, "");
    // The nameless surface has a texture with a real image, so the zero texture count below shows
    // that the whole surface is passed over and not just its colours. The mesh is exported all the
    // same.
    AddTexture(AddSurface(item, ""), 5, AddImage("/maps/nameless.png"));
    YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(exporter.GetManager()->GetMaterialCount(), 0);
    EXPECT_EQ(exporter.GetManager()->GetTextureCount(), 0);
    EXPECT_EQ(mesh->GetMaterialCount(0), 0);
}

TEST_F(MeshExportTest, SharedSurfaceGivesOneMaterialAndOneTextureOnBothMeshes)
{
    // One image serves both objects, while each object gets a surface entry and a UV map of its
    // own. The sharing checked below therefore comes from equal names and values and not from a
    // common host surface.
    const LwImageId image = AddImage("/maps/wood.png");
    std::vector<LwNode*> nodes;
    for (const char* name : {"Table", "Chair"}) {
        const LwItemId item = AddObject(name, kSquare, {{0, 1, 2, 3}}, "Wood");
        LwStandinVertexMap& uv = AddMap(item, kUVMap, "UV", 2);
        for (int i = 0; i < 4; ++i)
            uv.values[i] = {float(i), 0.0f};
        AddTexture(AddSurface(item, "Wood", {{0.6, 0.4, 0.2}, 1.0}), 5, image, MapId(uv));
        nodes.push_back(Export(item));
    }
    const YMoxMesh* table = MeshOf(nodes[0]);
    const YMoxMesh* chair = MeshOf(nodes[1]);
    ASSERT_TRUE(table && chair);
    EXPECT_EQ(exporter.GetManager()->GetMaterialCount(), 1);
    EXPECT_EQ(exporter.GetManager()->GetTextureCount(), 1);
    ASSERT_EQ(table->GetMaterialCount(0), 1);
    ASSERT_EQ(chair->GetMaterialCount(0), 1);
    // Pointers are compared and not names, since two separate materials could carry equal names.
    EXPECT_EQ(table->GetMaterial(0, 0), chair->GetMaterial(0, 0));
    EXPECT_STREQ(table->GetMaterial(0, 0)->GetName().Buffer(), "Material::Wood");
    ASSERT_EQ(table->GetTextureCount(0), 1);
    ASSERT_EQ(chair->GetTextureCount(0), 1);
    EXPECT_EQ(table->GetTexture(0, 0), chair->GetTexture(0, 0));
    EXPECT_STREQ(table->GetTexture(0, 0)->GetName().Buffer(), "Texture::Wood");
    EXPECT_STREQ(table->GetTexture(0, 0)->GetFileName(), "/maps/wood.png");
}

TEST_F(MeshExportTest, SameSurfaceNameWithOtherValuesGivesNumberedMaterialAndTexture)
{
    const std::array<double, 3> colors[] = {{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}};
    // The third image is a separate host image with the same file name as the first. Since the
    // texture count below stays at 2, the red texture is found again by its file and not by its
    // image id.
    const LwImageId images[] = {AddImage("/maps/red.png"), AddImage("/maps/blue.png"), AddImage("/maps/red.png")};
    std::vector<const YMoxMesh*> meshes;
    for (int i = 0; i < 3; ++i) {
        const LwItemId item = AddObject("Ball" + std::to_string(i), kSquare, {{0, 1, 2, 3}});
        AddTexture(AddSurface(item, "Default", {colors[i], 1.0}), 0, images[i]);
        meshes.push_back(MeshOf(Export(item)));
        ASSERT_NE(meshes.back(), nullptr);
    }
    const YMoxMaterial* red = meshes[0]->GetMaterial(0, 0);
    const YMoxMaterial* blue = meshes[1]->GetMaterial(0, 0);
    EXPECT_STREQ(red->GetName().Buffer(), "Material::Default");
    // The first material keeps the plain name, and the next one with the same name but other
    // values gets " <2>" added.
    EXPECT_STREQ(blue->GetName().Buffer(), "Material::Default <2>");
    ExpectColor(red->GetDiffuse(), 1.0, 0.0, 0.0);
    ExpectColor(blue->GetDiffuse(), 0.0, 0.0, 1.0);
    // The third object comes after the blue variant and still gets the first red material back, so
    // the comparison is not made with the latest material alone.
    EXPECT_EQ(meshes[2]->GetMaterial(0, 0), red);
    EXPECT_EQ(exporter.GetManager()->GetMaterialCount(), 2);

    const LwTexture* redTexture = exporter.FindTexture("Default");
    const LwTexture* blueTexture = exporter.FindTexture("Default <2>");
    ASSERT_TRUE(redTexture && blueTexture);
    EXPECT_STREQ(redTexture->GetFileName(), "/maps/red.png");
    EXPECT_STREQ(blueTexture->GetFileName(), "/maps/blue.png");
    EXPECT_EQ(exporter.GetManager()->GetTextureCount(), 2);
}

TEST_F(MeshExportTest, SurfaceNamedLikeANumberedVariantGetsANameOfItsOwn)
{
    // Red and blue "Default" make "Default <2>"; a surface of that very name
    // comes third.
    const std::pair<const char*, std::array<double, 3>> surfaces[] = {
        {"Default", {1.0, 0.0, 0.0}}, {"Default", {0.0, 0.0, 1.0}}, {"Default <2>", {0.0, 1.0, 0.0}}};
    // Names are collected in order of export, because the order decides which surface keeps its
    // plain name.
    std::vector<std::string> materialNames;
    std::vector<std::string> textureNames;
    int n = 0;
    for (const auto& [surface, color] : surfaces) {
        const std::string name = "Ball" + std::to_string(n++);
        const LwItemId item = AddObject(name, kSquare, {{0, 1, 2, 3}}, surface);
        AddTexture(AddSurface(item, surface, {color, 1.0}), 0, AddImage("/maps/" + name + ".png"));
        const YMoxMesh* mesh = MeshOf(Export(item));
        ASSERT_NE(mesh, nullptr);
        materialNames.push_back(mesh->GetMaterial(0, 0)->GetName().Buffer());
        textureNames.push_back(mesh->GetTexture(0, 0)->GetName().Buffer());
    }
    // The green surface asks for "Default <2>", which blue already holds with other values, so it
    // gets a suffix on top of its full name. Its texture carries the same numbered name as its
    // material.
    EXPECT_EQ(materialNames, (std::vector<std::string>{"Material::Default", "Material::Default <2>",
                                                       "Material::Default <2> <2>"}));
    EXPECT_EQ(textureNames, (std::vector<std::string>{"Texture::Default", "Texture::Default <2>",
                                                      "Texture::Default <2> <2>"}));
}

TEST_F(MeshExportTest, MaterialMappingFollowsTheSurfacesUsed)
{
    struct Case {
        std::vector<std::string> surfaces; // per polygon; "" for none
        int mode;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {{"Skin", "Skin"}, YMoxMesh::eModeAllSame, {0}},
        {{"Skin", "Cloth"}, YMoxMesh::eModeByPolygon, {0, 1}},
        {{"Skin", "Unknown"}, YMoxMesh::eModeByPolygon, {0, -1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The object is added with the default surface, and the polygons are then given the
        // surfaces of the case.
        const LwItemId item = AddObject("Two" + std::to_string(n++), kTwoSquares, {{0, 1, 4, 3}, {1, 2, 5, 4}});
        for (size_t p = 0; p < 2; ++p)
            HostMesh(item).polygons[p].surface = c.surfaces[p];
        // "Unknown" has no surface in the host, so its polygon gets index -1, and the mapping has
        // to be by polygon even though the mesh has just one material.
        AddSurface(item, "Skin");
        AddSurface(item, "Cloth", {{0.2, 0.2, 0.2}, 1.0});
        const YMoxMesh* mesh = MeshOf(Export(item));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetMaterialMappingMode(), c.mode);
        const int* indices = mesh->GetMaterialIndices();
        ASSERT_NE(indices, nullptr);
        // The index array comes without a length, so a case must not list more entries than its
        // mode stores: one when all polygons are the same, one per polygon otherwise.
        EXPECT_EQ(std::vector<int>(indices, indices + c.indices.size()), c.indices);
    }
}

// --- textures and UVs -------------------------------------------------------------

TEST_F(MeshExportTest, TextureMappingIsByPolygonWhenATextureIsMissingOrThereAreTwo)
{
    struct Case {
        bool clothTextured;
        std::vector<std::string> surfaces;
        int mode;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {false, {"Skin", "Skin"}, YMoxMesh::eModeAllSame, {0}},
        {false, {"Skin", "Cloth"}, YMoxMesh::eModeByPolygon, {0, -1}},
        {true, {"Skin", "Cloth"}, YMoxMesh::eModeByPolygon, {0, 1}},
    };
    const LwImageId skinImage = AddImage("/maps/skin.png");
    const LwImageId clothImage = AddImage("/maps/cloth.png");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const LwItemId item = AddObject("Two" + std::to_string(n++), kTwoSquares, {{0, 1, 4, 3}, {1, 2, 5, 4}});
        for (size_t p = 0; p < 2; ++p)
            HostMesh(item).polygons[p].surface = c.surfaces[p];
        LwStandinVertexMap& uv = AddMap(item, kUVMap, "UV", 2);
        for (int i = 0; i < 6; ++i)
            uv.values[i] = {float(i), 1.0f};
        AddTexture(AddSurface(item, "Skin"), 5, skinImage, MapId(uv));
        // Cloth exists on all three objects. In the first case no polygon uses it, so its lack of
        // a texture does not push the mesh to mapping by polygon.
        LwStandinSurface& cloth = AddSurface(item, "Cloth");
        // The second case exports Cloth bare and the third exports it with an image, under the
        // same name. The expected index 1 there shows that the earlier bare surface does not hide
        // the new texture.
        if (c.clothTextured)
            AddTexture(cloth, 5, clothImage, MapId(uv));
        const YMoxMesh* mesh = MeshOf(Export(item));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetTextureMappingMode(), c.mode);
        const int* indices = mesh->GetTextureIndices();
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(std::vector<int>(indices, indices + c.indices.size()), c.indices);
    }
}

TEST_F(MeshExportTest, ContinuousUVsAreStoredPerControlPoint)
{
    const LwItemId item = AddObject("Box", kSquare, {{0, 1, 2, 3}});
    LwStandinVertexMap& uv = AddMap(item, kUVMap, "UV", 2);
    // There are no values for single polygons here, so one UV per control point is enough. Point 3
    // gets 0.25 x 3 = 0.75.
    for (int i = 0; i < 4; ++i)
        uv.values[i] = {0.25f * float(i), 0.5f};
    AddTexture(AddSurface(item, "Default"), 5, AddImage("/maps/a.png"), MapId(uv));
    const YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), YMoxMesh::eModeByVertice);
    ASSERT_EQ(mesh->GetTextureUVCount(), 4);
    EXPECT_DOUBLE_EQ(mesh->GetTextureUV()[3].x, 0.75);
    EXPECT_DOUBLE_EQ(mesh->GetTextureUV()[3].y, 0.5);
    // With UVs stored per control point there is no index per polygon vertex, and -1 says so.
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 0), -1);
}

TEST_F(MeshExportTest, OneDiscontinuousUVSwitchesTheMeshToUVsPerPolygonVertex)
{
    const LwItemId item = AddObject("Two", kTwoSquares, {{0, 1, 4, 3}, {1, 2, 5, 4}});
    LwStandinVertexMap& uv = AddMap(item, kUVMap, "UV", 2);
    for (int i = 0; i < 6; ++i)
        uv.values[i] = {float(i), 0.0f};
    uv.polygonValues[{1, 1}] = {9.0f, 9.0f}; // point 1 on the second quad
    AddTexture(AddSurface(item, "Default"), 5, AddImage("/maps/a.png"), MapId(uv));
    const YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), YMoxMesh::eModeByPolygonVertex);
    // Two quads with four vertices make eight UVs. One differing value switches the whole mesh, so
    // points without a value of their own are written once for each vertex that uses them.
    ASSERT_EQ(mesh->GetTextureUVCount(), 8);
    // The second quad's vertices are host points 4, 5, 2, 1: its last
    // vertex has the polygon's own value.
    const YVector2& own = mesh->GetTextureUV()[mesh->GetTextureUVIndex(1, 3)];
    EXPECT_DOUBLE_EQ(own.x, 9.0);
    // The first quad reversed is points 3, 4, 1, 0, so its vertex 2 is the same host point 1. It
    // keeps the point's value 1.0, while the second quad shows 9.0.
    const YVector2& shared = mesh->GetTextureUV()[mesh->GetTextureUVIndex(0, 2)];
    EXPECT_DOUBLE_EQ(shared.x, 1.0);
}

TEST_F(MeshExportTest, ProjectionsGiveMappingTypesAndOneWarningPerKind)
{
    struct Case {
        int projection;
        int mappingType;
        const char* warned; // null: none
    };
    // The one case without a warning must stay last: the check at the end pairs warning i with
    // case i, which works while the warned cases come first and in order.
    const Case cases[] = {
        {0, 1, "Planar"}, {1, 3, "Cylindrical"}, {2, 2, "Spherical"},
        {3, 4, "Cubic"},  {4, 5, "Front"},       {5, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        // Each projection is exported twice under different names. The second copy makes a new
        // texture and must not repeat the warning.
        for (int copy = 0; copy < 2; ++copy) {
            const std::string name = "P" + std::to_string(c.projection) + "_" + std::to_string(copy);
            const LwItemId item = AddObject(name, kSquare, {{0, 1, 2, 3}}, name);
            // Projection 5 is given no UV map here. The export still succeeds and the texture
            // keeps its mapping type.
            AddTexture(AddSurface(item, name), c.projection, AddImage("/maps/" + name + ".png"));
            Export(item);
            const LwTexture* texture = exporter.FindTexture(name.c_str());
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetMappingType(), c.mappingType);
        }
    }
    const std::vector<LwStandinLogEntry> warnings = host.LogOf(LwStandinEvent::Warning);
    // Ten textures with a poorly supported projection give five warnings, one per kind. Those
    // exports still return 1, so a warning does not fail the object.
    ASSERT_EQ(warnings.size(), 5u);
    for (size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i].title, "MOX Export Status: ");
        EXPECT_EQ(warnings[i].text, std::string("Beware: ") + cases[i].warned +
                                        " textures are not well supported for now.\nPlease use UV textures "
                                        "for reliable results.");
    }
}

TEST_F(MeshExportTest, UnknownProjectionFailsTheObject)
{
    const LwItemId item = AddObject("Odd", kSquare, {{0, 1, 2, 3}});
    // Known projections are 0 to 5, so 6 is the first value past the end. The object fails with
    // the number in the message instead of falling back to another mapping.
    AddTexture(AddSurface(item, "Default"), 6, AddImage("/maps/odd.png"));
    Export(item, 0);
    EXPECT_NE(std::string(exporter.GetError().GetLastErrorString()).find("projection 6"), std::string::npos);
}

TEST_F(MeshExportTest, FirstLayerWithAnImageIsTheTexture)
{
    const LwItemId item = AddObject("Box", kSquare, {{0, 1, 2, 3}});
    LwStandinSurface& surface = AddSurface(item, "Default");
    // A layer without an image comes first, so taking simply the first layer would find no texture
    // at all.
    AddTexture(surface, 5, nullptr);
    AddTexture(surface, 1, AddImage("/maps/second.png"));
    AddTexture(surface, 2, AddImage("/maps/third.png"));
    Export(item);
    // The third layer has an image too, but just one texture is made, and it is the second
    // layer's.
    EXPECT_EQ(exporter.GetManager()->GetTextureCount(), 1);
    ASSERT_NE(exporter.FindTexture("Default"), nullptr);
    EXPECT_STREQ(exporter.FindTexture("Default")->GetFileName(), "/maps/second.png");
}

// --- morphs -----------------------------------------------------------------------

TEST_F(MeshExportTest, MorphsWithValuesBecomeShapesAndEmptyOnesDoNot)
{
    const LwItemId item = AddObject("Face", kSquare, {{0, 1, 2, 3}});
    // Morph values are offsets from the base position, and only point 2 has one.
    AddMap(item, kMorphMap, "Smile", 3).values[2] = {0.0f, 0.5f, 0.0f};
    AddMap(item, kMorphMap, "Frown", 3);
    const YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(const_cast<YMoxMesh*>(mesh)->GetShapeCount(), 1);
    YMoxShape* shape = const_cast<YMoxMesh*>(mesh)->GetShape(0);
    EXPECT_STREQ(const_cast<YMoxMesh*>(mesh)->GetShapeName(0), "Smile");
    // A shape holds a position for every point of the mesh, including those the morph does not
    // touch, so its points match the mesh's by index.
    ASSERT_EQ(shape->GetControlPointsCount(), 4);
    // Point 2 at (1, 1, 0) moved up by 0.5 m: (0, -100, 150).
    EXPECT_DOUBLE_EQ(shape->GetControlPoints()[2].y, -100.0);
    EXPECT_DOUBLE_EQ(shape->GetControlPoints()[2].z, 150.0);
    // Point 1 has no morph value and keeps its base position (1, 0, 0), whose height is 0.
    EXPECT_DOUBLE_EQ(shape->GetControlPoints()[1].z, 0.0);
}

TEST_F(MeshExportTest, MorphsNeedTheShapesFlag)
{
    // This replaces the flags from SetUp and must come before the export, during which the morph
    // maps are read.
    exporter.SetFlags(kEverything & ~kLwExportShapes);
    const LwItemId item = AddObject("Face", kSquare, {{0, 1, 2, 3}});
    AddMap(item, kMorphMap, "Smile", 3).values[2] = {0.0f, 0.5f, 0.0f};
    YMoxMesh* mesh = MeshOf(Export(item));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetShapeCount(), 0);
}

// --- size -------------------------------------------------------------------------

TEST_F(MeshExportTest, ThousandsOfQuadsWithUVsExportInLinearTime)
{
    // The grid has 81 x 81 = 6,561 points and 25,600 polygon vertices. A search through all points
    // for each vertex would take up to about 168 million steps, where a lookup by id takes one per
    // vertex.
    constexpr int kSide = 80; // 6,400 quads
    std::vector<std::array<float, 3>> points;
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            points.push_back({float(x), float(y), 0.0f});
    std::vector<std::vector<int>> quads;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // A row has kSide + 1 = 81 points, so the point above a is a + 81 and the one diagonal
            // to it is a + 82.
            const int a = y * (kSide + 1) + x;
            quads.push_back({a, a + 1, a + kSide + 2, a + kSide + 1});
        }
    const LwItemId item = AddObject("Grid", points, quads);
    LwStandinVertexMap& uv = AddMap(item, kUVMap, "UV", 2);
    for (int i = 0; i < int(points.size()); ++i)
        uv.values[i] = {points[size_t(i)][0], points[size_t(i)][1]};
    AddTexture(AddSurface(item, "Default"), 5, AddImage("/maps/grid.png"), MapId(uv));
    const auto start = std::chrono::steady_clock::now();
    const YMoxMesh* mesh = MeshOf(Export(item));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPolygonCount(), kSide * kSide);
    // The last quad starts at a = 79 x 81 + 79 = 6,478 and ends with a + 81 = 6,559. Reversal puts
    // that point first, and it is the number of points less two.
    EXPECT_EQ(mesh->GetPolygonVertex(kSide * kSide - 1, 0), int(points.size()) - 2);
    // The limit is wide so that a slow machine does not fail the test, while a cost that grows
    // with the square of the size is meant to show.
    EXPECT_LT(seconds, 5.0);
}

// --- hostile mesh records -----------------------------------------------------------

// A mesh record of our own that can lie: its point count, the points its
// scan gives (ids), polygons as lists of point ids, a vertex count that
// overrides a polygon's list, a surface tag.
struct FakeMesh : LwMeshInfo {
    // This is what the record claims, whatever scanned holds. An honest record has both equal.
    int count = 0;
    std::vector<uintptr_t> scanned;
    std::vector<std::vector<uintptr_t>> polygons;
    // The list may be shorter than polygons. A polygon past its end, or with -1, reports the true
    // size of its list.
    std::vector<int> sizes; // -1: the list's size
    const char* tag = "Default";
    int claimedPolygons = -1; // -1: the lists' count
    // Counts calls to polygonVertex, which shows whether the exporter loops over a claimed vertex
    // count.
    long vertexCalls = 0;

    // The function members are plain function pointers, so the lambdas capture nothing and reach
    // the fields through Self. The braces on the base clear the members that are not assigned
    // below.
    FakeMesh()
        : LwMeshInfo{}
    {
        pointCount = [](LwMeshInfo* m) { return Self(m).count; };
        // A claimed count changes this answer alone. The scan still walks the real lists, so the
        // exporter meets fewer polygons than it was told of.
        polygonCount = [](LwMeshInfo* m) {
            const FakeMesh& self = Self(m);
            return self.claimedPolygons >= 0 ? self.claimedPolygons : int(self.polygons.size());
        };
        // The scan goes on to the last id whatever the callback returns, so an exporter that wants
        // to stop early must cope with further calls.
        scanPoints = [](LwMeshInfo* m, LwPointScanFunc callback, void* data) {
            for (uintptr_t id : Self(m).scanned)
                callback(data, reinterpret_cast<LwPointId>(id));
            return 0;
        };
        scanPolygons = [](LwMeshInfo* m, LwPolygonScanFunc callback, void* data) {
            // Polygon ids are the index plus one, which keeps the first from being a null pointer.
            // The functions below take the one off again, so they work only with ids from this
            // scan.
            for (size_t p = 0; p < Self(m).polygons.size(); ++p)
                callback(data, reinterpret_cast<LwPolygonId>(p + 1));
            return 0;
        };
        pointPosition = [](LwMeshInfo*, LwPointId point, float out[3]) {
            // The id serves as the x coordinate, so points with different ids lie apart.
            out[0] = float(reinterpret_cast<uintptr_t>(point));
            out[1] = out[2] = 0.0f;
        };
        // No vertex map is found, and the value functions below answer 0, so a fake mesh brings no
        // UVs or morphs and the cases test points and polygons alone.
        vertexMapLookup = [](LwMeshInfo*, uint32_t, const char*) -> LwVertexMapId { return nullptr; };
        vertexMapSelect = [](LwMeshInfo*, LwVertexMapId) { return 0; };
        pointValue = [](LwMeshInfo*, LwPointId, float*) { return 0; };
        polygonType = [](LwMeshInfo*, LwPolygonId) { return kFace; };
        polygonSize = [](LwMeshInfo* m, LwPolygonId polygon) {
            const size_t p = reinterpret_cast<uintptr_t>(polygon) - 1;
            const FakeMesh& self = Self(m);
            return p < self.sizes.size() && self.sizes[p] >= 0 ? self.sizes[p] : int(self.polygons[p].size());
        };
        polygonVertex = [](LwMeshInfo* m, LwPolygonId polygon, int index) {
            FakeMesh& self = Self(m);
            ++self.vertexCalls;
            const std::vector<uintptr_t>& list = self.polygons[reinterpret_cast<uintptr_t>(polygon) - 1];
            // A vertex past the end of the list gives an id that no scan in these tests gives, so
            // a read beyond the real size shows up as an unknown point.
            return reinterpret_cast<LwPointId>(size_t(index) < list.size() ? list[size_t(index)] : 999999u);
        };
        polygonTag = [](LwMeshInfo* m, LwPolygonId, uint32_t) { return Self(m).tag; };
        pointPolygonValue = [](LwMeshInfo*, LwPointId, LwPolygonId, float*) { return 0; };
    }
    // The cast is valid because the callbacks receive the same record they were installed in, and
    // that is a FakeMesh.
    static FakeMesh& Self(LwMeshInfo* m) { return *static_cast<FakeMesh*>(m); }
};

struct HostileCase {
    const char* name;
    // A plain function pointer, so the change can touch nothing but the fake record it is given.
    void (*change)(FakeMesh&);
    int result;
    // Control point of each vertex of each polygon; empty when no mesh.
    std::vector<std::vector<int>> polygons;
    const char* error; // part of the message, when the result is 0
};

TEST_F(MeshExportTest, HostileMeshRecordsAreReadSafely)
{
    // A doubled point must not use up a slot: with ids 1, 2, 2, 3, 4 and a count of 4, id 4 would
    // otherwise find no room. An unknown vertex is left out and the rest stays: {1, 77, 3, 4}
    // gives 3, 2, 0.
    const HostileCase cases[] = {
        {"honest", [](FakeMesh&) {}, 1, {{3, 2, 1, 0}}, nullptr},
        {"missing function", [](FakeMesh& m) { m.polygonTag = nullptr; }, 0, {}, "lacks a function"},
        {"negative point count", [](FakeMesh& m) { m.count = -5; }, 0, {}, "point count -5"},
        {"more points than counted",
         [](FakeMesh& m) {
             // The scan still gives four points, and the fourth finds no room. In the second
             // polygon id 4 is then unknown, which leaves two vertices, and those become the
             // degenerate triangle 1, 0, 1.
             m.count = 3;
             m.polygons = {{1, 2, 3}, {1, 2, 4}};
         },
         1,
         {{2, 1, 0}, {1, 0, 1}},
         nullptr},
        {"a point given twice", [](FakeMesh& m) { m.scanned = {1, 2, 2, 3, 4}; }, 1, {{3, 2, 1, 0}}, nullptr},
        {"vertex of an unknown point", [](FakeMesh& m) { m.polygons[0][1] = 77; }, 1, {{3, 2, 0}}, nullptr},
        {"vertex count past the points",
         [](FakeMesh& m) {
             m.polygons.push_back({1, 2});
             // The first polygon keeps its real size and the second claims about a billion
             // vertices. It is dropped whole and not cut down to its two real points, which would
             // have given a triangle 1, 0, 1.
             m.sizes = {-1, 1 << 30};
         },
         1,
         {{3, 2, 1, 0}},
         nullptr},
        {"polygon count far past the polygons", [](FakeMesh& m) { m.claimedPolygons = 1 << 28; }, 1,
         {{3, 2, 1, 0}}, nullptr},
        {"no surface tag", [](FakeMesh& m) { m.tag = nullptr; }, 1, {{3, 2, 1, 0}}, nullptr},
    };
    // The exporter is the same for all cases, so those that follow a refused record also show that
    // the failure leaves nothing behind that spoils the next object.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMesh fake;
        fake.count = 4;
        fake.scanned = {1, 2, 3, 4};
        fake.polygons = {{1, 2, 3, 4}};
        // The change comes after the honest values are set, so a case names just what it alters.
        c.change(fake);
        const LwItemId item = host.Items().Add(kLwItemObject, c.name);
        LwNode* node = exporter.GetManager()->CreateNode(c.name, item);
        ASSERT_TRUE(node && node->SetItemKind(0));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(exporter.ExportMesh(item, node, &fake), c.result);
        // Claimed counts cost neither calls nor room: milliseconds, where
        // believing them takes seconds.
        EXPECT_LT(fake.vertexCalls, 100);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
        if (!c.result) {
            // The last error must come from this case. Each refused record has its own text, so a
            // message left over from an earlier case would not match.
            EXPECT_NE(std::string(exporter.GetError().GetLastErrorString()).find(c.error), std::string::npos)
                << exporter.GetError().GetLastErrorString();
            continue;
        }
        const YMoxMesh* mesh = MeshOf(node);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetPolygonCount(), int(c.polygons.size()));
        for (size_t p = 0; p < c.polygons.size(); ++p)
            EXPECT_EQ(PolygonOf(*mesh, int(p)), c.polygons[p]);
    }
}

TEST_F(MeshExportTest, StepsOutsideAnObjectsExportAreRefused)
{
    FakeMesh fake;
    fake.count = 4;
    fake.scanned = {1, 2, 3, 4};
    fake.polygons = {{1, 2, 3, 4}};
    // Item 1 is a made-up id that is not in the host. The calls here are expected to stop before
    // they need the object.
    LwNode* node = exporter.GetManager()->CreateNode("Lone", 1);
    ASSERT_NE(node, nullptr);

    // The scan callbacks before any object: no mesh record, no mesh.
    const auto point = reinterpret_cast<LwPointId>(uintptr_t(1));
    const auto polygon = reinterpret_cast<LwPolygonId>(uintptr_t(1));
    EXPECT_EQ(exporter.ExportPoint(point), 0);
    // It reports no result, so all that is tested is that the call returns without a current mesh
    // record.
    exporter.ExportPolygonSurface(polygon);
    EXPECT_EQ(exporter.ExportPolygon(polygon), 0);
    // With no mesh there are no morphs to write, which counts as success, unlike the point and
    // polygon steps above.
    EXPECT_EQ(exporter.ExportMorphs(), 1);

    // Init is not called on this one, so it has no host functions to work with, although node and
    // record are good.
    LwSceneExporter uninitialised;
    EXPECT_EQ(uninitialised.ExportMesh(1, node, &fake), 0);
    EXPECT_EQ(exporter.ExportMesh(1, nullptr, &fake), 0);
    EXPECT_EQ(exporter.ExportMesh(1, node, nullptr), 0);
    // The same message covers a null node and a null record, which is why it names the initialised
    // exporter even though this one is initialised.
    EXPECT_NE(std::string(exporter.GetError().GetLastErrorString()).find("needs an initialised exporter"),
              std::string::npos);
    // The node was passed to two refused calls and must come out as it went in, with no mesh and
    // no point ids.
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_TRUE(node->PointIds().empty());
}

TEST_F(MeshExportTest, PointsOfAnEarlierObjectDoNotReachTheNextOne)
{
    FakeMesh first;
    first.count = 4;
    first.scanned = {1, 2, 3, 4};
    first.polygons = {{1, 2, 3, 4}};
    FakeMesh second;
    second.count = 3;
    second.scanned = {5, 6, 7};
    // Id 1 belongs to the first object and is not among the second's points.
    second.polygons = {{5, 6, 1}};
    LwNode* firstNode = exporter.GetManager()->CreateNode("First", 1);
    LwNode* secondNode = exporter.GetManager()->CreateNode("Second", 2);
    ASSERT_EQ(exporter.ExportMesh(1, firstNode, &first), 1);
    ASSERT_EQ(exporter.ExportMesh(2, secondNode, &second), 1);
    ASSERT_NE(MeshOf(secondNode), nullptr);
    // Ids 5 and 6 are control points 0 and 1, and the unknown id 1 is dropped, which leaves the
    // degenerate triangle 1, 0, 1. Had the first object's table survived, id 1 would be control
    // point 0 and the polygon would read 0, 1, 0.
    EXPECT_EQ(PolygonOf(*MeshOf(secondNode), 0), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(secondNode->PointIds().size(), 3u);
}

} // namespace
