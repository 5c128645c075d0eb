// The 3DS reader on small files made byte by byte: scene building, the
// animation tracks, and a table of hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YMoxReader.h"
#include "formats/geometry/ThreedsReadSupport.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YTime.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"

namespace {

using tdsread::ChunkBytes;
using tdsread::Face;
using tdsread::Key;
using tdsread::Track;

// Length of one frame in ticks at 30 frames a second, the rate at which the file's frame numbers
// become times.
constexpr int64_t kFrame = YTime::kTicksPerSecond / 30;

// Each Read call writes its bytes to the same temporary path and imports them into a new scene of
// the one manager. Node and MeshOf then look at the scene of the latest read, so pointers taken
// from an earlier scene must be fetched before the next call when both are compared.
class Reader3dsTest : public ::testing::Test {
protected:
    // The pairs in changes are an option and its value, set for this one import; options that are
    // not named keep their defaults.
    tdsread::ImportResult Read(const std::string& bytes, std::initializer_list<std::pair<int, int>> changes = {})
    {
        const std::string path = mDir.File("scene.3ds");
        moxtest::WriteAll(path, bytes);
        mScene = mManager.CreateScene();
        return tdsread::Import(mManager, *mScene, path, changes);
    }
    YMoxNode* Root() const { return mScene->GetRootNode(); }
    // Node names in the scene carry the Model:: prefix; callers pass the rest of the name.
    YMoxNode* Node(const char* name) const { return Root()->FindChild((std::string("Model::") + name).c_str()); }
    static YMoxMesh* MeshOf(YMoxNode* node)
    {
        // A null node gives a null mesh, so a missing node fails the caller's check for a mesh and
        // does not crash.
        return node ? static_cast<YMoxMesh*>(node->GetMesh()) : nullptr;
    }

    moxtest::TempDir mDir;
    YMoxObjectManager mManager;
    YMoxScene* mScene = nullptr;
};

// Legs of length 1 along the file's x and y make both the change of axes and the unit scale
// visible in single coordinates.
const std::vector<std::vector<float>> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The tolerance allows for the 32-bit floats of the file; w is not compared.
void ExpectPoint(const YVector4& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
    EXPECT_NEAR(p.z, z, 1e-5);
}

// --- loading and scene building --------------------------------------------------------

TEST_F(Reader3dsTest, MeshWithoutKeyframerIsOneNodeAtTheOriginInCentimetres)
{
    const auto result = Read(tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}})));
    ASSERT_TRUE(result.read) << result.errorText;
    YMoxMesh* mesh = MeshOf(Node("Tri"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Node("Tri")->GetParent(), Root());
    ASSERT_EQ(mesh->GetControlPointsCount(), 3);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    // File (x, y, z) is (x, z, -y), 2.54 cm an inch.
    ExpectPoint(mesh->GetControlPoints()[1], 2.54, 0, 0);
    // The file's y of 1 becomes the scene's z of -1 inch, or -2.54 cm.
    ExpectPoint(mesh->GetControlPoints()[2], 0, 0, -2.54);
    // The face normal, file +z, is scene +y.
    ExpectPoint(mesh->GetNormals()[0], 0, 1, 0);
    YVector4 t;
    ExpectPoint(Node("Tri")->GetLclTranslation(t), 0, 0, 0);
    const YTakeInfo* take = mScene->GetTakeInfo("default take");
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->mLocalTimeStart.Get(), 0);
    // With no animation and no keyframer the take gets a length of 150 frames, 5 seconds.
    EXPECT_EQ(take->mLocalTimeStop.Get(), 150 * kFrame);
}

TEST_F(Reader3dsTest, ReferenceNodeCarriesTheUnitScaleAndThePointsKeepTheirValues)
{
    // A master scale of 2 gives 2.54 * 2 = 5.08. Zero, negative, infinite and NaN scales count as
    // 1, leaving the bare 2.54.
    struct Case {
        float masterScale;
        double expected;
    };
    for (const Case c : {Case{2.0f, 2.54 * 2.0}, Case{0.0f, 2.54}, Case{-3.0f, 2.54}, Case{INFINITY, 2.54},
                         Case{NAN, 2.54}}) {
        ChunkBytes master;
        master.Begin(tds::kMasterScale).Float(c.masterScale).End();
        // With a reference node the unit scale moves from the points to that node, which is why
        // the point checked below is still (1, 0, 0).
        const auto result = Read(tdsread::File(master.Bytes() + tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}})),
                                 {{YStreamOptionsBase::eCreateReferenceNode, 1}});
        ASSERT_TRUE(result.read) << result.errorText;
        YMoxNode* reference = Node("Mox_Root");
        ASSERT_NE(reference, nullptr);
        YVector4 s;
        ExpectPoint(reference->GetLclScaling(s), c.expected, c.expected, c.expected);
        YMoxMesh* mesh = MeshOf(reference->FindChild("Model::Tri"));
        ASSERT_NE(mesh, nullptr);
        ExpectPoint(mesh->GetControlPoints()[1], 1, 0, 0);
    }
}

TEST_F(Reader3dsTest, LocalMatrixIsUndoneAndASingularOneIsTheIdentity)
{
    // Axes as given, origin (10, 0, 0): the file's point (11, 0, 0) is 1
    // from the origin.
    const std::vector<float> moved = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    // The second axis is all zero, so the matrix has no inverse and cannot be undone.
    const std::vector<float> flat = {1, 0, 0, 0, 0, 0, 0, 0, 1, 10, 0, 0};
    const std::vector<std::vector<float>> points = {{11, 0, 0}, {12, 0, 0}, {11, 1, 0}};
    // Rescaling is off so that the results stay in file units; the lambda answers with the first
    // point of the mesh.
    auto read = [&](const std::vector<float>& matrix) {
        const auto result = Read(tdsread::File(tdsread::MeshObject("M", points, {{0, 1, 2}}, {}, false, {}, matrix)),
                                 {{YStreamOptionsBase::eRescale, 0}});
        EXPECT_TRUE(result.read);
        return MeshOf(Node("M"))->GetControlPoints()[0];
    };
    // Undoing the matrix takes its origin off: 11 - 10 = 1. The flat matrix counts as the
    // identity, so its point stays at 11.
    ExpectPoint(read(moved), 1, 0, 0);
    ExpectPoint(read(flat), 11, 0, 0);
}

TEST_F(Reader3dsTest, SmoothingGroupsSplitVerticesAndNoPointIsLeftUnused)
{
    // A square of two faces sharing vertices 0 and 2, and a third face
    // without groups and a fourth also without, sharing vertex 3.
    const std::vector<std::vector<float>> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}};
    struct Case {
        const char* name;
        // Bit masks of smoothing groups for the first two faces; two faces are smoothed together
        // where their masks share a bit.
        uint32_t first, second;
        int controlPoints;
    };
    // With masks 1 and 3 the first two faces share a bit, so only the flat third face splits
    // vertices 2 and 3: 5 + 2 = 7. With 1 and 2 nothing is shared: vertex 0 is used twice, vertex
    // 2 three times and vertex 3 twice, and the single vertices 1 and 4 make 9.
    const Case cases[] = {
        // The face without groups is flat where it meets smoothed faces.
        {"shared group", 1, 3, 7},
        {"disjoint groups", 1, 2, 9},
        {"both without groups", 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Face> faces = {{0, 1, 2, c.first}, {0, 2, 3, c.second}, {3, 2, 4, 0}};
        const auto result = Read(tdsread::File(tdsread::MeshObject("Sq", points, faces, {}, true)));
        ASSERT_TRUE(result.read);
        YMoxMesh* mesh = MeshOf(Node("Sq"));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetControlPointsCount(), c.controlPoints);
        // Every control point is used and lies on a file vertex.
        std::vector<int> used(mesh->GetControlPointsCount(), 0);
        // Counts how often each control point is named by a polygon, so that a point left over
        // from splitting shows up as zero.
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            for (int v = 0; v < 3; ++v)
                ++used[mesh->GetPolygonVertex(p, v)];
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
            EXPECT_GT(used[i], 0) << "point " << i;
            // The whole figure lies in the file's xy plane, so each normal is the file's +z, the
            // scene's +y, whatever the smoothing did.
            EXPECT_NEAR(mesh->GetNormals()[i].y, 1.0, 1e-9);
        }
    }
    // Smoothing off: one point per vertex.
    const std::vector<Face> faces = {{0, 1, 2, 1}, {0, 2, 3, 2}};
    // With smoothing on, these disjoint groups would split vertices 0 and 2. Switched off, the
    // five file vertices come through unchanged, including vertex 4, which neither face uses.
    ASSERT_TRUE(Read(tdsread::File(tdsread::MeshObject("Sq", points, faces, {}, true)),
                     {{YStreamOptionsBase::eSmoothGroup, 0}})
                    .read);
    EXPECT_EQ(MeshOf(Node("Sq"))->GetControlPointsCount(), 5);
}

TEST_F(Reader3dsTest, MaterialsAndTexturesFollowTheirGroups)
{
    // The mesh lists its Blue group before Red, the reverse of the materials' order, and gives
    // face 1 to Blue and face 0 to Red. The indices come out right only if the groups are matched
    // by material name.
    const std::string data = tdsread::Material("Red", 255, 0, 0, "brick.png") +
                             tdsread::Material("Blue", 0, 0, 255, "brick.png", "brick.png") +
                             tdsread::MeshObject("Sq", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                                 {{0, 1, 2}, {0, 2, 3}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false,
                                                 {{"Blue", {1}}, {"Red", {0}}});
    const auto result = Read(tdsread::File(data));
    ASSERT_TRUE(result.read) << result.errorText;
    YMoxMesh* mesh = MeshOf(Node("Sq"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetMaterialCount(0), 2);
    EXPECT_STREQ(mesh->GetMaterial(mesh->GetMaterialIndices()[0], 0)->GetName().Buffer(), "Material::Red");
    EXPECT_STREQ(mesh->GetMaterial(mesh->GetMaterialIndices()[1], 0)->GetName().Buffer(), "Material::Blue");
    YMoxMaterial* red = mManager.FindMaterial("Red", 0);
    ASSERT_NE(red, nullptr);
    EXPECT_NEAR(red->GetDiffuse().red, 1.0, 1e-6);
    EXPECT_NEAR(red->GetOpacity(), 0.75, 1e-6);
    // One file, three uses: the second and third named by material number.
    EXPECT_NE(mManager.FindTexture("brick.png", 0), nullptr);
    EXPECT_NE(mManager.FindTexture("brick.png-1", 0), nullptr);
    EXPECT_NE(mManager.FindTexture("brick.png-1.2", 0), nullptr);
    EXPECT_EQ(Node("Sq")->GetShadingMode(), 4);
    EXPECT_EQ(mesh->GetTextureUVCount(), 4);
    // The second face is (0, 2, 3), so its corner 2 is vertex 3; texture coordinates are indexed
    // like the vertices.
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2), 3);
    // The second map shows in layer 0; layer 1 adds the first over it.
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    // Face 1 belongs to Blue, whose second map has the texture name ending in .2.
    EXPECT_STREQ(mesh->GetTexture(mesh->GetTextureIndices()[1], 0)->GetName().Buffer(), "Texture::brick.png-1.2");
    const YMoxLayerElementTexture* added = mesh->GetLayer(1)->GetTextures();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetBlendMode(), YMoxLayerElementTexture::eAdd);
    EXPECT_EQ(added->GetDirectAt(added->GetIndexAt(1))->GetName(), YString("Texture::brick.png-1"));
    // Face 0 belongs to Red, which has a single map; its entry in the added layer is 0.
    EXPECT_EQ(added->GetIndexAt(0), 0);
    ASSERT_NE(mesh->GetLayer(1)->GetUVs(), nullptr);
    EXPECT_EQ(mesh->GetLayer(1)->GetUVs()->GetDirectCount(), 4);
    // Without materials the mesh has none and the faces take index 0.
    ASSERT_TRUE(Read(tdsread::File(data), {{YStreamOptionsBase::eMaterials, 0}}).read);
    // The file is the same, so the materials vanish through the option alone.
    EXPECT_EQ(MeshOf(Node("Sq"))->GetMaterialCount(0), 0);
}

TEST_F(Reader3dsTest, EachReadUsesItsOwnMaterials)
{
    const std::string data = tdsread::Material("Red", 255, 0, 0) +
                             tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}}, {}, false, {{"Red", {0}}});
    ASSERT_TRUE(Read(tdsread::File(data)).read);
    // The pointer is kept across the next read. The manager still holds this material then, so a
    // lookup by name could find it and wrongly reuse it.
    YMoxMaterial* first = MeshOf(Node("Tri"))->GetMaterial(0, 0);
    ASSERT_TRUE(Read(tdsread::File(data)).read);
    YMoxMaterial* second = MeshOf(Node("Tri"))->GetMaterial(0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST_F(Reader3dsTest, GroupsOfOneMaterialShareItsEntry)
{
    // Three groups name two materials in the order Blue, Red, Blue. Entries are made in order of
    // first use, so the faces take the indices 0, 1 and 0.
    const std::string data =
        tdsread::Material("Red", 255, 0, 0) + tdsread::Material("Blue", 0, 0, 255) +
        tdsread::MeshObject("Sq", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}}, {},
                            false, {{"Blue", {0}}, {"Red", {1}}, {"Blue", {2}}});
    ASSERT_TRUE(Read(tdsread::File(data)).read);
    YMoxMesh* mesh = MeshOf(Node("Sq"));
    ASSERT_EQ(mesh->GetMaterialCount(0), 2);
    const int* indices = mesh->GetMaterialIndices();
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 0);
}

TEST_F(Reader3dsTest, MapPlacementBecomesTheTexturePlacement)
{
    // u scale 2, v scale 1, u offset 0.25, rotation 90, no tiling: with
    // a = -2 (0.25 + 0.5) = -1.5 and b = -1 (0.5 - 0) = -0.5 the
    // translation is (b + 0.5, -a + 0.5) = (0, 2).
    ChunkBytes material;
    material.Begin(tds::kMaterialEntry).Begin(tds::kMaterialName).String("Wood").End();
    // The length 2 is passed explicitly because the second byte is zero, which would end a plain C
    // string.
    material.Begin(tds::kTextureMap1).Raw(tdsread::Chunk(tds::kIntPercentage, std::string("\x32\x00", 2)));
    material.Begin(tds::kMapName).String("wood.tif").End().Begin(tds::kMapTiling).U16(0x11).End();
    material.Begin(tds::kMapUScale).Float(2).End().Begin(tds::kMapVScale).Float(1).End();
    material.Begin(tds::kMapUOffset).Float(0.25f).End().Begin(tds::kMapRotation).Float(90).End();
    // Closes the map chunk and then the material entry, the two still open; an End too few would
    // leave a chunk without its length.
    material.End().End();
    ASSERT_TRUE(Read(tdsread::File(material.Bytes())).read);
    YMoxTexture* texture = mManager.FindTexture("wood.tif", 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_NEAR(texture->GetTranslationU(), 0.0, 1e-6);
    EXPECT_NEAR(texture->GetTranslationV(), 2.0, 1e-6);
    // The rotation changes sign on the way from the file to the texture.
    EXPECT_NEAR(texture->GetRotationW(), -90.0, 1e-6);
    EXPECT_NEAR(texture->GetScaleU(), 2.0, 1e-6);
    EXPECT_EQ(texture->GetWrapModeU(), 1);
    EXPECT_NEAR(texture->GetDefaultAlpha(), 0.5, 1e-6); // 50 percent
}

TEST_F(Reader3dsTest, InstancesOfOneMeshEachTakeTheirPivotOffOnce)
{
    // The pivot is the triangle's second vertex in file coordinates, so that vertex must end up at
    // the origin.
    const std::string pivot = ChunkBytes().Begin(tds::kPivot).Floats({1, 0, 0}).End().Bytes();
    // Each instance is a keyframer record naming the same mesh Tri. The instance name is added to
    // the mesh name, which gives Tri.a and Tri.b.
    auto instance = [&](uint16_t id, const char* name, uint16_t parent) {
        ChunkBytes more;
        more.Begin(tds::kInstanceName).String(name).End().Raw(pivot);
        return tdsread::Node(tds::kObjectNode, id, "Tri", parent, more.Bytes());
    };
    // A record under this dummy name has no mesh; its node takes the instance name alone, here
    // Group.
    const std::string dummy = tdsread::Node(
        tds::kObjectNode, 0, "$$$DUMMY", tds::kNoParent,
        ChunkBytes().Begin(tds::kInstanceName).String("Group").End().Bytes());
    // Instance a names record 0, the dummy, as its parent, and b names none, so one lands under
    // Group and the other under the root.
    const auto result = Read(tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}}),
                                           dummy + instance(1, "a", 0) + instance(2, "b", tds::kNoParent)),
                             {{YStreamOptionsBase::eRescale, 0}});
    ASSERT_TRUE(result.read) << result.errorText;
    YMoxNode* group = Node("Group");
    ASSERT_NE(group, nullptr);
    YMoxNode* a = Node("Tri.a");
    YMoxNode* b = Node("Tri.b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetParent(), group);
    EXPECT_EQ(b->GetParent(), Root());
    ASSERT_NE(MeshOf(a), nullptr);
    ASSERT_NE(MeshOf(b), nullptr);
    EXPECT_NE(MeshOf(a), MeshOf(b)); // a node holds its own attribute
    for (YMoxMesh* mesh : {MeshOf(a), MeshOf(b)}) {
        ExpectPoint(mesh->GetControlPoints()[1], 0, 0, 0);
        // The file point (0, 1, 0) less the pivot is (-1, 1, 0), which is (-1, 0, -1) in the
        // scene. Taking the pivot off a second time would give -2 in x.
        ExpectPoint(mesh->GetControlPoints()[2], -1, 0, -1);
        EXPECT_EQ(mesh->GetPolygonCount(), 1);
    }
}

TEST_F(Reader3dsTest, CopiesOfOneMeshForManyInstancesStayWithinABudget)
{
    // A 1,000-point mesh named by 1,002 keyframer records: the first takes
    // the mesh, the next 1,000 copies fill the budget of 1,000,000 points,
    // and the last is read without a mesh.
    std::vector<std::vector<float>> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back({static_cast<float>(i), 0, 0});
    std::string nodes;
    // The ids run from 0 to 1001. Record 0 takes the mesh itself, and records 1 to 1000 take
    // copies: 1,000 times 1,000 points is exactly the budget, so i1000 still has a mesh.
    for (uint16_t id = 0; id < 1002; ++id) {
        const std::string name = "i" + std::to_string(id);
        nodes += tdsread::Node(tds::kObjectNode, id, "Big", tds::kNoParent,
                               ChunkBytes().Begin(tds::kInstanceName).String(name).End().Bytes());
    }
    const auto result = Read(tdsread::File(tdsread::MeshObject("Big", points, {{0, 1, 2}}), nodes));
    ASSERT_TRUE(result.read) << result.errorText;
    ASSERT_NE(Node("Big.i1000"), nullptr);
    ASSERT_NE(MeshOf(Node("Big.i1000")), nullptr);
    // The record past the budget keeps its node, so the hierarchy and any children under it
    // survive; it loses just the mesh, and the message says so.
    ASSERT_NE(Node("Big.i1001"), nullptr);
    EXPECT_EQ(MeshOf(Node("Big.i1001")), nullptr);
    EXPECT_NE(result.message.find("without their mesh"), std::string::npos) << result.message;
}

// --- lights and cameras ------------------------------------------------------------------

std::string LightObject(const char* name, float multiplier, bool spot, float hotspot = 30.0f)
{
    // Builds a named object holding a light at the file position (0, 0, 10) with a float colour.
    // The spotlight part, when asked for, is a chunk inside the light and aims at the origin.
    ChunkBytes c;
    c.Begin(tds::kNamedObject).String(name).Begin(tds::kDirectLight).Floats({0, 0, 10});
    c.Begin(tds::kColorFloat).Floats({1, 0.5f, 0}).End();
    if (spot)
        c.Begin(tds::kSpotlight).Floats({0, 0, 0, hotspot, 40}).End();
    c.Begin(tds::kLightMultiplier).Float(multiplier).End();
    // The inner chunks closed themselves above; these two calls close the light and the named
    // object.
    c.End().End();
    return c.Bytes();
}

std::string CameraObject(const char* name, float lens)
{
    // The camera stands at (0, -10, 0) in the file and looks at the origin; the lens is the last
    // of the eight floats.
    ChunkBytes c;
    c.Begin(tds::kNamedObject).String(name).Begin(tds::kCamera).Floats({0, -10, 0, 0, 0, 0, 0, lens});
    c.Begin(tds::kCameraRanges).Floats({1, 100}).End().End().End();
    return c.Bytes();
}

TEST_F(Reader3dsTest, LightsAndCamerasWithoutKeyframerTakeTheMeshSectionValues)
{
    const auto result = Read(tdsread::File(LightObject("Bulb", 0.5f, false) + LightObject("Spot", 2.0f, true) +
                                           CameraObject("Cam", 48.0f)),
                             {{YStreamOptionsBase::eRescale, 0}});
    ASSERT_TRUE(result.read) << result.errorText;
    auto* bulb = static_cast<YMoxLight*>(Node("Bulb")->GetLight());
    ASSERT_NE(bulb, nullptr);
    EXPECT_EQ(bulb->GetLightType(), eMoxLightPoint);
    // The file's multiplier is a factor and the scene's intensity a percentage, so 0.5 becomes 50,
    // and 2.0 for the spot below becomes 200.
    EXPECT_NEAR(bulb->GetDefaultIntensity(), 50.0, 1e-4);
    EXPECT_NEAR(bulb->GetDefaultColor().green, 0.5, 1e-6);
    YVector4 t;
    // The light's height of 10 along the file's z is the scene's y.
    ExpectPoint(Node("Bulb")->GetLclTranslation(t), 0, 10, 0);
    YMoxNode* spot = Node("Spot");
    auto* spotLight = static_cast<YMoxLight*>(spot->GetLight());
    EXPECT_EQ(spotLight->GetLightType(), eMoxLightSpot);
    EXPECT_NEAR(spotLight->GetDefaultIntensity(), 200.0, 1e-4);
    // The cone angle is the hotspot passed by the helper, 30, and not the 40 that follows it in
    // the chunk.
    EXPECT_NEAR(spotLight->GetDefaultConeAngle(), 30.0, 1e-4);
    ASSERT_NE(spot->GetLookAtNode(), nullptr);
    // The spot's target is a node of its own, named after the light with .Target added.
    EXPECT_STREQ(spot->GetLookAtNode()->GetName().Buffer(), "Model::Spot.Target");
    ExpectPoint(spot->GetPostTargetRotation(), 0, 0, 90);
    YMoxNode* cam = Node("Cam");
    auto* camera = static_cast<YMoxCamera*>(cam->GetCamera());
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->GetFieldOfViewChannel(), 50.0, 1e-4); // 2400 / 48 mm
    // The file's view is across; the lens gives that view on the camera's
    // own film.
    EXPECT_EQ(camera->GetApertureMode(), eMoxApertureHorizontal);
    EXPECT_NEAR(camera->ComputeFieldOfView(), 50.0, 1e-4);
    ASSERT_NE(cam->GetLookAtNode(), nullptr);
    // The file's y of -10 turns into the scene's z of +10.
    ExpectPoint(cam->GetLclTranslation(t), 0, 0, 10);
}

TEST_F(Reader3dsTest, TargetsGoUnderTheirOwnParentOrElseTheirOwners)
{
    // The rig is record 0 at the top, with the camera and the spot under it. The camera's target
    // names no parent, and the spot's target names record 1, the camera.
    const std::string instance = ChunkBytes().Begin(tds::kInstanceName).String("Rig").End().Bytes();
    const std::string keyframer =
        tdsread::Node(tds::kObjectNode, 0, "$$$DUMMY", tds::kNoParent, instance) +
        tdsread::Node(tds::kCameraNode, 1, "Cam", 0, Track(tds::kFovTrack, {{0, {30}}, {30, {60}}})) +
        tdsread::Node(tds::kTargetNode, 2, "Cam", tds::kNoParent) +
        tdsread::Node(tds::kSpotlightNode, 3, "Spot", 0) + tdsread::Node(tds::kLightTargetNode, 4, "Spot", 1);
    ASSERT_TRUE(Read(tdsread::File(CameraObject("Cam", 48) + LightObject("Spot", 1, true), keyframer)).read);
    YMoxNode* rig = Node("Rig");
    ASSERT_NE(rig, nullptr);
    YMoxNode* cam = rig->FindChild("Model::Cam");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->GetParent(), rig);
    // Without a parent of its own the target goes beside its camera, under the rig. The spot's
    // target below stays under the camera, as its record says.
    EXPECT_EQ(cam->GetLookAtNode()->GetParent(), rig);
    YMoxNode* spot = rig->FindChild("Model::Spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetLookAtNode()->GetParent(), cam);
    YFCurve* fov = cam->GetCurrentTakeNode()->GetFieldOfView();
    // The keys at frames 0 and 30 hold angles of view, 30 and 60, and arrive on the curve
    // unconverted.
    ASSERT_EQ(fov->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(fov->KeyGetValue(1), 60.0f);
}

TEST_F(Reader3dsTest, ALensOfZeroOrLessKeepsAFiniteView)
{
    // The smallest lens is positive but tiny: 2400 / 1e-42 is beyond the range of a float. All
    // three values fall back to a view of 45 degrees.
    for (float lens : {0.0f, -5.0f, 1e-42f}) {
        ASSERT_TRUE(Read(tdsread::File(CameraObject("Cam", lens))).read);
        auto* camera = static_cast<YMoxCamera*>(Node("Cam")->GetCamera());
        EXPECT_TRUE(std::isfinite(camera->GetFocalLength())) << lens;
        EXPECT_NEAR(camera->GetFieldOfViewChannel(), 45.0, 1e-4);
    }
}

TEST_F(Reader3dsTest, IntensityComesFromTheLightOfTheSameName)
{
    // The keyframer lists the lights in the other order than the mesh
    // section.
    const std::string keyframer = tdsread::Node(tds::kLightNode, 0, "B", tds::kNoParent) +
                                  tdsread::Node(tds::kLightNode, 1, "A", tds::kNoParent);
    ASSERT_TRUE(Read(tdsread::File(LightObject("A", 0.25f, false) + LightObject("B", 4.0f, false), keyframer)).read);
    // Pairing the records by position would swap the two values and give A the 400 of B.
    EXPECT_NEAR(static_cast<YMoxLight*>(Node("A")->GetLight())->GetDefaultIntensity(), 25.0, 1e-4);
    EXPECT_NEAR(static_cast<YMoxLight*>(Node("B")->GetLight())->GetDefaultIntensity(), 400.0, 1e-4);
}

// --- animation -------------------------------------------------------------------------------

std::string Animated(const std::string& tracks)
{
    // One triangle and one keyframer record for it, so that the tracks passed in are all that
    // differs between the animation tests.
    return tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}}),
                         tdsread::Node(tds::kObjectNode, 0, "Tri", tds::kNoParent, tracks));
}

TEST_F(Reader3dsTest, PositionKeysRiseInFrameAndDropTheRest)
{
    // The frames are 0, 10, 10, 5 and 30. A key is taken only when its frame is above the last one
    // taken, so the second 10 and the 5 drop out and three keys remain. The last key also carries
    // a tension value, which must be read past correctly.
    const std::string tracks = Track(tds::kPositionTrack, {{0, {0, 0, 0}},
                                                           {10, {1, 2, 3}},
                                                           {10, {9, 9, 9}},
                                                           {5, {9, 9, 9}},
                                                           {30, {4, 5, 6}, tds::kKeyTension, {0.5f}}});
    ASSERT_TRUE(Read(Animated(tracks), {{YStreamOptionsBase::eRescale, 0}}).read);
    YMoxTakeNode* take = Node("Tri")->GetCurrentTakeNode();
    ASSERT_NE(take, nullptr);
    EXPECT_STREQ(take->GetName().Buffer(), "default take");
    YFCurve* y = take->GetTranslationY();
    ASSERT_EQ(y->KeyGetCount(), 3);
    EXPECT_EQ(y->KeyGetTime(1).Get(), 10 * kFrame);
    // Frame 30 is exactly one second at 30 frames a second.
    EXPECT_EQ(y->KeyGetTime(2).Get(), YTime::kTicksPerSecond);
    EXPECT_FLOAT_EQ(y->KeyGetValue(1), 3.0f);                       // file z
    EXPECT_FLOAT_EQ(take->GetTranslationZ()->KeyGetValue(2), -5.0f); // -file y
    const YTakeInfo* info = mScene->GetTakeInfo("default take");
    // The take ends at the last key that was kept, not at the default length of 150 frames.
    EXPECT_EQ(info->mLocalTimeStop.Get(), YTime::kTicksPerSecond);
}

TEST_F(Reader3dsTest, RotationKeysTurnOnFromThePreviousKey)
{
    // A rotation key holds an angle in radians followed by its axis; pi / 2 is the quarter turn
    // used below.
    const float half = static_cast<float>(M_PI / 2);
    // 90 degrees about file z (scene y) twice, then a key about no axis.
    const std::string tracks = Track(tds::kRotationTrack, {{0, {0, 0, 0, 1}},
                                                           {10, {half, 0, 0, 1}},
                                                           {20, {half, 0, 0, 1}},
                                                           {30, {1.0f, 0, 0, 0}}});
    ASSERT_TRUE(Read(Animated(tracks)).read);
    YMoxTakeNode* take = Node("Tri")->GetCurrentTakeNode();
    // All four keys are kept. The one without an axis adds no turn but still makes a key that
    // holds the rotation before it.
    ASSERT_EQ(take->GetRotationY()->KeyGetCount(), 4);
    // 90 degrees about scene y, then 180 in all: the Euler triple may spell
    // 180 about y as (180, 0, 180); compare the turned x axis instead.
    auto turnedX = [&](int k) {
        // Rebuilds the rotation from the three curves at key k and answers with the matrix's first
        // row, the turned x axis. Different Euler triples for the same rotation give the same row.
        YMoxXMatrix m;
        m.SetR(YVector4(take->GetRotationX()->KeyGetValue(k), take->GetRotationY()->KeyGetValue(k),
                        take->GetRotationZ()->KeyGetValue(k), 0.0));
        return m.GetRow(0);
    };
    const YVector4 at10 = turnedX(1);
    // After a quarter turn about y the x axis lies along z; the test accepts either direction.
    EXPECT_NEAR(std::fabs(at10.z), 1.0, 1e-5);
    const YVector4 at20 = turnedX(2);
    // The second quarter turn adds to the first. Had the key been read as an absolute rotation,
    // the axis would still lie along z.
    EXPECT_NEAR(at20.x, -1.0, 1e-5);
    const YVector4 at30 = turnedX(3);
    EXPECT_NEAR(at30.x, -1.0, 1e-5);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::isfinite(take->GetRotationX()->KeyGetValue(k)));
}

TEST_F(Reader3dsTest, OneKeyTracksAreDefaultsAndColourGetsAKeyAtZero)
{
    const std::string tracks =
        Track(tds::kPositionTrack, {{5, {1, 2, 3}}}) + Track(tds::kScaleTrack, {{0, {2, 3, 4}}}) +
        Track(tds::kRotationTrack, {{0, {1.0f, 0, 0, 0}}});
    ASSERT_TRUE(Read(Animated(tracks), {{YStreamOptionsBase::eRescale, 0}}).read);
    YMoxNode* node = Node("Tri");
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    // A track with one key makes no curve key; its value becomes the node's default, although the
    // key stands at frame 5.
    EXPECT_EQ(take->GetTranslationX()->KeyGetCount(), 0);
    YVector4 v;
    // The position (1, 2, 3) becomes (1, 3, -2). The scale (2, 3, 4) only swaps its last two
    // values to (2, 4, 3), since a change of sign does not belong in a scale.
    ExpectPoint(node->GetLclTranslation(v), 1, 3, -2);
    ExpectPoint(node->GetLclScaling(v), 2, 4, 3);
    ExpectPoint(node->GetLclRotation(v), 0, 0, 0); // no axis: no turn
    // A light's one colour key.
    const std::string light = tdsread::Node(tds::kLightNode, 0, "Bulb", tds::kNoParent,
                                            Track(tds::kColorTrack, {{7, {0.25f, 0.5f, 1}}}));
    ASSERT_TRUE(Read(tdsread::File(LightObject("Bulb", 1, false), light)).read);
    // The colour is the exception among tracks with one key: it gets a curve key, moved from frame
    // 7 to time 0.
    YFCurve* green = Node("Bulb")->GetCurrentTakeNode()->GetColorG();
    ASSERT_EQ(green->KeyGetCount(), 1);
    EXPECT_EQ(green->KeyGetTime(0).Get(), 0);
    EXPECT_FLOAT_EQ(green->KeyGetValue(0), 0.5f);
}

TEST_F(Reader3dsTest, AnimOffKeepsTheFirstValueOnly)
{
    // The two keys differ, so the check below tells the first value from the last.
    const std::string tracks = Track(tds::kPositionTrack, {{0, {1, 0, 0}}, {10, {2, 0, 0}}});
    ASSERT_TRUE(Read(Animated(tracks), {{YStreamOptionsBase::eAnim, 0}, {YStreamOptionsBase::eRescale, 0}}).read);
    EXPECT_EQ(Node("Tri")->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount(), 0);
    YVector4 t;
    ExpectPoint(Node("Tri")->GetLclTranslation(t), 1, 0, 0);
}

TEST_F(Reader3dsTest, KeysAreKeptUnlessReducedAndTheSpanFollowsTheKeyframer)
{
    // The values rise evenly with time, so the inner keys lie on a straight line and can be
    // dropped without changing the curve.
    const std::string tracks =
        Track(tds::kPositionTrack, {{0, {0, 0, 0}}, {10, {1, 0, 0}}, {20, {2, 0, 0}}, {30, {3, 0, 0}}});
    ASSERT_TRUE(Read(Animated(tracks)).read);
    EXPECT_EQ(Node("Tri")->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount(), 4);
    ASSERT_TRUE(Read(Animated(tracks), {{YStreamOptionsBase::eReduceKeys, 1}}).read);
    EXPECT_LT(Node("Tri")->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount(), 4);
    // Nothing animated: the keyframer's length, at 30 frames a second.
    ChunkBytes header;
    // The last number of the header is the length of 60 frames, which at 30 frames a second gives
    // the 2 seconds expected below.
    header.Begin(tds::kKeyframerHeader).U16(5).String("").U32(60).End();
    ASSERT_TRUE(Read(tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}}),
                                   header.Bytes() + tdsread::Node(tds::kObjectNode, 0, "Tri", tds::kNoParent)))
                    .read);
    EXPECT_EQ(mScene->GetTakeInfo("default take")->mLocalTimeStop.Get(), 2 * YTime::kTicksPerSecond);
}

TEST_F(Reader3dsTest, ForeignOptionsAreReportedAndTheDefaultsRead)
{
    const std::string path = mDir.File("scene.3ds");
    moxtest::WriteAll(path, tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}})));
    mScene = mManager.CreateScene();
    // The reader is driven directly because the test has to hand it an options object made for
    // another format.
    YMoxReader3ds reader(&mManager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    auto foreign = YStreamOptionsObj::Create();
    EXPECT_TRUE(reader.Read(mScene, foreign.get()));
    // The error is set although Read has succeeded: the wrong options are reported, and the file
    // is read with defaults.
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_NE(MeshOf(Node("Tri")), nullptr);
}

// --- damaged and hostile files ----------------------------------------------------------------

TEST_F(Reader3dsTest, TheFrontEndReadsAFileAndRefusesAMissingOne)
{
    const std::string path = mDir.File("scene.3ds");
    moxtest::WriteAll(path, tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}})));
    mScene = mManager.CreateScene();
    // The same file goes through the importer's front end here, while the other tests use the
    // direct import helper.
    EXPECT_TRUE(tdsread::ImportThroughFrontEnd(mManager, *mScene, path).read);
    EXPECT_NE(MeshOf(Node("Tri")), nullptr);
    const auto missing = tdsread::Import(mManager, *mScene, mDir.File("absent.3ds"));
    EXPECT_FALSE(missing.read);
    // The helper exposes the reader's error, so the cause can be checked; of the front end just
    // the failure is.
    EXPECT_EQ(missing.error, YMoxReader::eFileNotOpened);
    EXPECT_FALSE(tdsread::ImportThroughFrontEnd(mManager, *mScene, mDir.File("absent.3ds")).read);
}

// One damaged file and what reading it must yield. An empty message on a case that reads means
// that no message may be given at all.
struct HostileCase {
    const char* name;
    std::string bytes;
    bool read;           // the read succeeds (items dropped) or fails
    const char* message; // in the error text or the message text
};

std::string CutAt(const std::string& bytes, size_t size)
{
    // Keeps the first size bytes, so the chunk lengths in front still state the full size.
    return bytes.substr(0, size);
}

// Overwrites the length of the chunk whose header begins at the given offset. The length follows
// the two bytes of the id, low byte first, so 4000 is stored as A0 0F 00 00. The bytes come in by
// value, and the caller's file stays as it was.
std::string WithLength(std::string bytes, size_t at, uint32_t length)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + 2 + b] = static_cast<char>((length >> (8 * b)) & 0xFF);
    return bytes;
}

// Starts from one good file and damages it in a single way per case. Counts and lengths that do
// not fit their chunk make the read fail; references to things that do not exist are dropped with
// a message.
std::vector<HostileCase> HostileCases()
{
    const std::string mesh = tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}});
    const std::string good = tdsread::File(mesh);
    // A point count of 200 in a chunk of 3 points.
    ChunkBytes manyPoints;
    manyPoints.Begin(tds::kNamedObject).String("P").Begin(tds::kTriangleObject).Begin(tds::kPointArray).U16(200);
    for (int i = 0; i < 9; ++i)
        manyPoints.Float(0);
    manyPoints.End().End().End();
    ChunkBytes manyFaces;
    // States 5000 faces but holds the data of one.
    manyFaces.Begin(tds::kNamedObject).String("F").Begin(tds::kTriangleObject);
    manyFaces.Begin(tds::kFaceArray).U16(5000).U16(0).U16(1).U16(2).U16(0).End().End().End();
    ChunkBytes manyUVs;
    manyUVs.Begin(tds::kNamedObject).String("U").Begin(tds::kTriangleObject);
    // The largest count that 16 bits can state, followed by a single pair of coordinates.
    manyUVs.Begin(tds::kTextureVertices).U16(65535).Floats({0, 0}).End().End().End();
    ChunkBytes manyGroupFaces;
    manyGroupFaces.Begin(tds::kNamedObject).String("G").Begin(tds::kTriangleObject);
    manyGroupFaces.Begin(tds::kFaceArray).U16(1).U16(0).U16(0).U16(0).U16(0);
    // The face array itself is sound here; the group inside it states 4000 faces and lists one.
    manyGroupFaces.Begin(tds::kMeshMaterialGroup).String("M").U16(4000).U16(0).End().End().End().End();
    ChunkBytes longSmoothing;
    longSmoothing.Begin(tds::kNamedObject).String("S").Begin(tds::kTriangleObject);
    longSmoothing.Begin(tds::kPointArray).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    longSmoothing.Begin(tds::kFaceArray).U16(1).U16(0).U16(1).U16(2).U16(0);
    // Four smoothing words for one face. The surplus is passed over, and the read succeeds without
    // a message.
    longSmoothing.Begin(tds::kSmoothGroup).U32(1).U32(2).U32(4).U32(8).End().End().End().End();
    // Two face arrays: the smoothing groups of the first (one face) must not
    // serve the second (three faces).
    ChunkBytes twoFaceArrays;
    twoFaceArrays.Begin(tds::kNamedObject).String("T").Begin(tds::kTriangleObject);
    twoFaceArrays.Begin(tds::kPointArray).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    twoFaceArrays.Begin(tds::kFaceArray).U16(1).U16(0).U16(1).U16(2).U16(0);
    twoFaceArrays.Begin(tds::kSmoothGroup).U32(1).End().End();
    twoFaceArrays.Begin(tds::kFaceArray).U16(3);
    for (int f = 0; f < 3; ++f)
        twoFaceArrays.U16(0).U16(1).U16(2).U16(0);
    twoFaceArrays.End().End().End();
    // The count is the largest positive signed 32-bit number and no key follows, so trusting it
    // would mean a huge allocation or an overflowing size.
    const std::string manyKeys =
        tdsread::Node(tds::kObjectNode, 0, "Tri", tds::kNoParent,
                      ChunkBytes().Begin(tds::kPositionTrack).U16(0).U32(0).U32(0).U32(0x7FFFFFFF).End().Bytes());
    // Faces and groups naming what the mesh does not have.
    // (with smoothing groups, so that the split of points meets them too).
    const std::string badFace =
        tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2, 1}, {0, 1, 7, 2}, {2, 1, 0, 4}}, {}, true);
    // The mesh has one face, so face 0 exists and face 9 does not.
    const std::string badGroup = tdsread::Material("M", 1, 2, 3) +
                                 tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}}, {}, false, {{"M", {0, 9}}});
    // Parents: a node naming itself, two naming each other.
    const std::string selfParent = tdsread::Node(tds::kObjectNode, 0, "Tri", 0);
    // Record 0 names record 1 as its parent and record 1 names record 0, so following the parents
    // upward would never reach the top.
    const std::string loop = tdsread::Node(tds::kObjectNode, 0, "Tri", 1) +
                             tdsread::Node(tds::kObjectNode, 1, "$$$DUMMY", 0,
                                           ChunkBytes().Begin(tds::kInstanceName).String("D").End().Bytes());
    // The root's own header says more bytes than the file has.
    const std::string longRoot = WithLength(good, 0, static_cast<uint32_t>(good.size() + 10));
    // A mesh chunk longer than the named object holding it.
    const size_t named = good.find(std::string("\x00\x40", 2));
    std::string longChild = good;
    // The named object's header takes 6 bytes and its name 4, counting the closing zero; the mesh
    // chunk's header begins right after them.
    const size_t triangle = named + 6 + 4; // after "Tri\0"
    // The file itself is far shorter than 4000 bytes, so the chunk cannot fit in the object around
    // it.
    longChild = WithLength(longChild, triangle, 4000);
    // Every key at the first frame there is: none can be accepted.
    const std::string lowKeys = tdsread::Node(
        tds::kObjectNode, 0, "Tri", tds::kNoParent,
        Track(tds::kPositionTrack, {{INT32_MIN, {1, 2, 3}}, {INT32_MIN, {4, 5, 6}}}) +
            Track(tds::kRotationTrack, {{INT32_MIN, {1, 0, 0, 1}}, {INT32_MIN, {1, 0, 0, 1}}}) +
            Track(tds::kScaleTrack, {{INT32_MIN, {1, 2, 3}}, {INT32_MIN, {4, 5, 6}}}));
    std::string deep;
    // Each pass wraps the chunk built so far in another one, so the nesting grows from the inside
    // outward.
    for (int d = 0; d < 200; ++d)
        deep = tdsread::Chunk(tds::kMeshData, deep);
    return {
        {"an empty file", "", false, "no chunk"},
        {"not a 3DS file", tdsread::Chunk(0x1234, "abc"), false, "not a 3DS mesh file"},
        {"a file cut in a chunk", CutAt(good, good.size() - 7), false, "longer than its parent"},
        {"a root longer than the file", longRoot, false, "longer than its parent"},
        {"a chunk longer than its parent", longChild, false, "longer than its parent"},
        // The reader follows only the chunks it knows: deep nesting elsewhere
        // is passed over whole.
        {"nesting 200 deep", tdsread::File(deep), true, ""},
        {"a point count beyond its chunk", tdsread::File(manyPoints.Bytes()), false, "count"},
        {"a face count beyond its chunk", tdsread::File(manyFaces.Bytes()), false, "count"},
        {"a texture-vertex count beyond its chunk", tdsread::File(manyUVs.Bytes()), false, "count"},
        {"a group's face count beyond its chunk", tdsread::File(manyGroupFaces.Bytes()), false, "count"},
        {"a key count beyond its chunk", tdsread::File(mesh, manyKeys), false, "count"},
        {"smoothing words beyond the faces", tdsread::File(longSmoothing.Bytes()), true, ""},
        {"a second face array without smoothing", tdsread::File(twoFaceArrays.Bytes()), true, ""},
        {"keys all at the first frame", tdsread::File(mesh, lowKeys), true, ""},
        {"fewer texture vertices than vertices",
         tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}}, {{0.5f, 0.5f}})), true, ""},
        {"a face vertex out of range", tdsread::File(badFace), true, "Faces naming vertices"},
        {"a group face out of range", tdsread::File(badGroup), true, "Material groups naming faces"},
        {"a node its own parent", tdsread::File(mesh, selfParent), true, "as parent were put at the top"},
        {"two nodes each other's parent", tdsread::File(mesh, loop), true, "as parent were put at the top"},
    };
}

TEST_F(Reader3dsTest, HostileFilesFailCleanlyOrDropWhatTheyBreak)
{
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        const auto result = Read(c.bytes);
        EXPECT_EQ(result.read, c.read) << result.errorText;
        // A read that succeeds says in its message what it dropped; a failed one gives its reason
        // in the error text.
        const std::string& text = c.read ? result.message : result.errorText;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        if (!c.read) {
            EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
            continue;
        }
        // Whatever was kept is whole: every polygon names its own points,
        // the tree has no cycle, and a message is said once.
        EXPECT_EQ(text.find(c.message), text.rfind(c.message));
        std::vector<YMoxNode*> open{Root()};
        size_t seen = 0;
        // The bound keeps a cycle in the tree from looping for ever. The files here make a handful
        // of nodes, so reaching 100 can only mean a cycle.
        while (!open.empty() && seen < 100) {
            YMoxNode* node = open.back();
            open.pop_back();
            ++seen;
            // and (the files here use every vertex) no point is left unused.
            if (YMoxMesh* mesh = MeshOf(node)) {
                std::vector<bool> used(static_cast<size_t>(mesh->GetControlPointsCount()), false);
                for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                    for (int v = 0; v < 3; ++v) {
                        const int point = mesh->GetPolygonVertex(p, v);
                        // This has to stop the test, because the next line uses the point as an
                        // index.
                        ASSERT_TRUE(point >= 0 && point < mesh->GetControlPointsCount());
                        used[static_cast<size_t>(point)] = true;
                    }
                EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
            }
            for (int i = 0; i < node->GetChildCount(); ++i)
                open.push_back(node->GetChild(i));
        }
        EXPECT_LT(seen, 100u);
    }
}

TEST_F(Reader3dsTest, CyclicParentsGoUnderTheTopParent)
{
    const std::string loop = tdsread::Node(tds::kObjectNode, 0, "Tri", 1) +
                             tdsread::Node(tds::kObjectNode, 1, "$$$DUMMY", 0,
                                           ChunkBytes().Begin(tds::kInstanceName).String("D").End().Bytes());
    // With a reference node in place, the record cut out of the loop has to land under that node
    // and not directly under the root.
    ASSERT_TRUE(Read(tdsread::File(tdsread::MeshObject("Tri", kTriangle, {{0, 1, 2}}), loop),
                     {{YStreamOptionsBase::eCreateReferenceNode, 1}})
                    .read);
    YMoxNode* top = Node("Mox_Root");
    ASSERT_NE(top, nullptr);
    // One of the two keeps its link; the other goes to the top.
    YMoxNode* tri = top->FindChild("Model::Tri");
    YMoxNode* d = top->FindChild("Model::D");
    ASSERT_NE(tri, nullptr);
    ASSERT_NE(d, nullptr);
    // Either link may be the one that is cut, so both outcomes are accepted: one node under the
    // top, and the other under it.
    EXPECT_TRUE((tri->GetParent() == top && d->GetParent() == tri) || (d->GetParent() == top && tri->GetParent() == d));
}

// Sums the "<name> vertices=<n> faces=<n>" lines of 3dsdump; false when the
// peer is not installed.
bool PeerCounts(const std::string& path, long long& vertices, long long& faces)
{
    // The counts are added to what the caller passes in, so both must start at zero.
    if (!std::filesystem::exists("/usr/bin/3dsdump"))
        return false;
    FILE* pipe = popen(("/usr/bin/3dsdump '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    char line[4096];
    while (std::fgets(line, sizeof(line), pipe)) {
        // The search begins at the blank before the word, so the object name in front of it can
        // have any length.
        const char* at = std::strstr(line, " vertices=");
        long long v = 0, f = 0;
        // Lines without both numbers are passed over and add nothing.
        if (at && std::sscanf(at, " vertices=%lld faces=%lld", &v, &f) == 2) {
            vertices += v;
            faces += f;
        }
    }
    // A non-zero exit status counts as no answer, even if some lines were summed before it.
    return pclose(pipe) == 0;
}

// --- real files --------------------------------------------------------------------------------

// The 3DS models of a package nobody here wrote, taken out of it by
// scripts/setup: read whole, their face counts checked against the counts
// their face chunks state.
TEST(Reader3dsRealFiles, ReadWholeWithTheirCounts)
{
    const std::filesystem::path root = std::filesystem::path(MOX_TEST_DATA) / ".." / ".." / "build" / "real-files";
    int seen = 0;
    // With an error code the iterator does not throw when the directory is absent; the loop then
    // runs zero times and the test ends as skipped.
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, missing)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".3ds")
            continue;
        ++seen;
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = moxtest::ReadAll(entry.path().string());
        // Faces counted independently: every face-array chunk's count, found
        // by walking the chunk headers of the path main, mesh data, named
        // object, triangle object.
        long long stated = 0;
        // A std::function held in a named variable lets the lambda call itself. It adds to stated
        // by reference, so the total covers all levels of the file.
        std::function<void(size_t, size_t, int)> walk = [&](size_t at, size_t end, int level) {
            // A chunk header is 6 bytes, two of id and four of length, so fewer bytes than that
            // cannot hold another chunk.
            while (at + 6 <= end) {
                const uint16_t id = static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
                uint32_t length = 0;
                for (int b = 0; b < 4; ++b)
                    length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2 + b])) << (8 * b);
                // The length includes the header. One below 6 would not move past the header, and
                // one beyond the end would lead outside the parent.
                if (length < 6 || length > end - at)
                    return;
                size_t data = at + 6;
                // A named object starts with its name, closed by a zero byte; its child chunks
                // begin just after it.
                if (id == tds::kNamedObject)
                    data = bytes.find('\0', data) + 1;
                // The count is the first 16 bits of the face array, low byte first. Chunks outside
                // the listed path are stepped over whole.
                if (id == tds::kFaceArray)
                    stated += static_cast<uint8_t>(bytes[data]) | (static_cast<uint8_t>(bytes[data + 1]) << 8);
                else if (id == tds::kMain || id == tds::kMeshData || id == tds::kNamedObject ||
                         id == tds::kTriangleObject)
                    walk(data, at + length, level + 1);
                at += length;
            }
        };
        walk(0, bytes.size(), 0);
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        moxtest::TempDir dir;
        // The time is measured for the line printed at the end; no limit is set on it.
        const auto start = std::chrono::steady_clock::now();
        const auto result = tdsread::Import(manager, *scene, entry.path().string());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(result.read) << result.errorText;
        long long polygons = 0, points = 0;
        // Walks the whole tree, since the keyframer can put meshes at any depth, and sums polygons
        // and points over all of them.
        std::vector<YMoxNode*> open{scene->GetRootNode()};
        while (!open.empty()) {
            YMoxNode* node = open.back();
            open.pop_back();
            if (auto* mesh = static_cast<YMoxMesh*>(node->GetMesh())) {
                polygons += mesh->GetPolygonCount();
                points += mesh->GetControlPointsCount();
            }
            for (int i = 0; i < node->GetChildCount(); ++i)
                open.push_back(node->GetChild(i));
        }
        // The file's own counts are the reference, so a face that the reader dropped or doubled
        // fails here.
        EXPECT_EQ(polygons, stated);
        EXPECT_GT(points, 0);
        // The peer's counts, when it is installed: the same faces, and at
        // least its vertices (smoothing groups may split ours).
        long long peerVertices = 0, peerFaces = 0;
        // When the peer is absent or fails, this comparison is left out and the file still counts
        // as tested.
        if (PeerCounts(entry.path().string(), peerVertices, peerFaces)) {
            EXPECT_EQ(polygons, peerFaces);
            EXPECT_GE(points, peerVertices);
        }
        std::printf("%s: %lld faces, %lld points, %.2f s\n", entry.path().filename().c_str(), polygons, points,
                    seconds);
    }
    // Without a single file nothing was checked, so the test reports itself as skipped and not as
    // passed.
    if (seen == 0)
        GTEST_SKIP() << "no real 3DS files in " << root << " (scripts/setup takes them out of their packages)";
}

} // namespace
