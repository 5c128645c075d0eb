// The whole export road: a host scene in the stand-in host (an object with
// two surfaces, a textured UV map and a morph, a bone chain with a weight
// map, a spot light, a targeted camera, envelopes with TCB, linear and
// stepped keys) exported silently to a native file, read back through the
// library's importer and checked node by node.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/standin/LwStandinHost.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"
#include "LwHostSceneBuilder.h"

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr int kEverything = 0x7F;
constexpr int kConvertImages = 0x80;

struct ReadBack {
    std::unique_ptr<YMoxObjectManager> manager{YMoxObjectManager::Create()};
    YMoxScene* scene = manager->CreateScene();
};

std::vector<std::string> ChildNames(const YMoxNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.push_back(node->GetChild(i)->GetName().Buffer());
    return names;
}

// Within what a stored single-precision value keeps.
void ExpectVector(const YVector4& v, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5) << what;
    EXPECT_NEAR(v.y, y, 1e-5) << what;
    EXPECT_NEAR(v.z, z, 1e-5) << what;
}

// Files whose names begin with "texfile" in the folder.
int TemporaryImages(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            count += std::string(entry->d_name).rfind("texfile", 0) == 0 ? 1 : 0;
        closedir(dir);
    }
    return count;
}

class LwExportRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Temporary images go to a folder of the test's own.
        mTemporary = mDir.File("tmp");
        ASSERT_EQ(system(("mkdir -p '" + mTemporary + "'").c_str()), 0);
        const char* old = getenv("TMPDIR");
        mOldTemporary = old ? old : "";
        mHadTemporary = old != nullptr;
        setenv("TMPDIR", mTemporary.c_str(), 1);
        BuildHostScene();
    }
    void TearDown() override
    {
        if (mHadTemporary)
            setenv("TMPDIR", mOldTemporary.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // The host scene: Body (two quads, surfaces Skin with a UV texture and
    // Cloth, a weight map, a morph) with a two-bone chain, a spot light Sun
    // and a camera Cam aimed at "Cam Target".
    void BuildHostScene()
    {
        LwStandinSceneValues& scene = mHost.Items().Scene();
        const std::string picture = mDir.File("wood.png");
        std::ofstream(picture) << "not a picture the library reads";
        LwStandinImage& image = scene.images.emplace_back();
        image.fileName = picture;
        image.width = 2;
        image.height = 1;
        image.rgba = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
        image.loaded = true;
        mBody = LwAddQuadObject(mHost, "Body", "/objects/body.lwo", reinterpret_cast<LwImageId>(&image));
        LwStandinItemValues& body = mHost.Items().Values(mBody);
        body.position[0] = 1.0;
        body.position[1] = 2.0;
        body.position[2] = 3.0;
        body.rotation[0] = 0.5;
        body.rotation[1] = 0.25;
        body.rotation[2] = 0.1;
        body.scale[0] = 1.0;
        body.scale[1] = 2.0;
        body.scale[2] = 3.0;
        mBones = LwAddBoneChain(mHost, mBody, 2);

        mSun = LwAddLight(mHost, "Sun", 2);
        LwStandinItemValues& sun = mHost.Items().Values(mSun);
        sun.lightColor[0] = 1.0;
        sun.lightColor[1] = 0.5;
        sun.lightColor[2] = 0.25;
        sun.intensity = 0.8;
        sun.coneRadius = 0.5;
        mCamera = LwAddTargetedCamera(mHost, "Cam");
        mHost.Items().Values(mCamera).zoomFactor = 1.0;

        // Position.X: TCB keys; Rotation.H: the segment into the second key
        // linear; Scale.Y: stepped.
        LwAddEnvelope(mHost, mBody, "Position.X", {{0.0, 1.0}, {1.0, 2.0}});
        LwStandinEnvelope& heading = LwAddEnvelope(mHost, mBody, "Rotation.H", {{0.0, 0.0}, {1.0, 0.5}});
        heading.keys[1].shape = 3;
        LwStandinEnvelope& scale = LwAddEnvelope(mHost, mBody, "Scale.Y", {{0.0, 1.0}, {1.0, 2.0}});
        scale.keys[1].shape = 4;
    }

    // Exports silently with the flags; the file read back.
    void Export(int flags)
    {
        mFile = mDir.File("road.mox");
        LwSceneExporter exporter;
        ASSERT_TRUE(exporter.Init(mHost.Global(), mHost.Local()));
        exporter.SetInteractive(false);
        ASSERT_EQ(exporter.Export(flags, mFile.c_str(), "Take 1"), 1) << exporter.GetError().GetLastErrorString();
    }
    void Read()
    {
        ASSERT_EQ(moxtest::ImportScene(*mRead.manager, *mRead.scene, mFile), "");
        mRoot = mRead.scene->GetRootNode()->FindChild("Mox_Root", false);
        ASSERT_NE(mRoot, nullptr) << "several top-level items keep the root";
    }
    YMoxNode* Node(const char* name) const { return mRoot->FindChild(name); }

    moxtest::TempDir mDir;
    std::string mTemporary;
    std::string mOldTemporary;
    bool mHadTemporary = false;
    LwStandinHost mHost;
    LwItemId mBody = kLwNoItem;
    std::vector<LwItemId> mBones;
    LwItemId mSun = kLwNoItem;
    LwItemId mCamera = kLwNoItem;
    std::string mFile;
    ReadBack mRead;
    YMoxNode* mRoot = nullptr;
};

TEST_F(LwExportRoadTest, NamesHierarchyAndAttributesComeBack)
{
    Export(kEverything);
    Read();
    // Objects first, then lights, then cameras; bones under their object.
    EXPECT_EQ(ChildNames(mRoot),
              (std::vector<std::string>{"Model::Body", "Model::Cam Target", "Model::Sun", "Model::Cam"}));
    YMoxNode* body = Node("Body");
    ASSERT_NE(body, nullptr);
    // The host named the second bone "Bone (2)".
    ASSERT_EQ(ChildNames(body), (std::vector<std::string>{"Model::Bone"}));
    EXPECT_EQ(ChildNames(body->GetChild(0)), (std::vector<std::string>{"Model::Bone (2)"}));
    EXPECT_NE(dynamic_cast<YMoxMesh*>(body->GetNodeAttribute()), nullptr);
    EXPECT_NE(dynamic_cast<YMoxSkeleton*>(body->GetChild(0)->GetNodeAttribute()), nullptr);
    // An object without mesh info is a node without mesh (a null once read).
    EXPECT_EQ(dynamic_cast<YMoxMesh*>(Node("Cam Target")->GetNodeAttribute()), nullptr);
    EXPECT_NE(Node("Sun")->GetLight(), nullptr);
    EXPECT_NE(Node("Cam")->GetCamera(), nullptr);
    EXPECT_EQ(Node("Cam")->GetLookAtNode(), Node("Cam Target"));
}

TEST_F(LwExportRoadTest, TransformsLightsAndCamerasAreConverted)
{
    Export(kEverything);
    Read();
    YMoxNode* body = Node("Body");
    ASSERT_NE(body, nullptr);
    YVector4 v;
    ExpectVector(body->GetLclTranslation(v), 300.0, -100.0, 200.0, "translation");
    ExpectVector(body->GetLclRotation(v), -0.1 * kDegrees, 0.25 * kDegrees, -0.5 * kDegrees, "rotation");
    ExpectVector(body->GetLclScaling(v), 3.0, 1.0, 2.0, "scaling");

    const auto* sun = static_cast<const YMoxLight*>(Node("Sun")->GetLight());
    EXPECT_EQ(sun->GetLightType(), eMoxLightSpot);
    EXPECT_NEAR(sun->GetDefaultIntensity(), 80.0, 1e-9);
    EXPECT_NEAR(sun->GetDefaultConeAngle(), 0.5 * 2.0 * kDegrees, 1e-5);
    const YMoxColor color = sun->GetDefaultColor();
    EXPECT_NEAR(color.green, 0.5, 1e-9);
    EXPECT_NEAR(color.blue, 0.25, 1e-9);
    ExpectVector(Node("Sun")->GetLclRotation(v), 0.0, 0.0, 90.0, "light rotation");

    const auto* cam = static_cast<const YMoxCamera*>(Node("Cam")->GetCamera());
    EXPECT_NEAR(cam->GetFieldOfViewChannel(), 90.0, 1e-6);
    ExpectVector(Node("Cam")->GetLclTranslation(v), -500.0, 0.0, 0.0, "camera position");
}

TEST_F(LwExportRoadTest, KeysKeepTheirValuesTimesAndInterpolation)
{
    Export(kEverything);
    Read();
    YMoxNode* body = Node("Body");
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->SetCurrentTakeNodeByName("Take 1"));
    YMoxTakeNode* take = body->GetCurrentTakeNode();
    ASSERT_NE(take, nullptr);
    // Position.X becomes translation Y, times -100.
    YFCurve* ty = take->GetTranslationY();
    ASSERT_NE(ty, nullptr);
    ASSERT_EQ(ty->KeyGetCount(), 2);
    EXPECT_NEAR(ty->KeyGetValue(0), -100.0, 1e-9);
    EXPECT_NEAR(ty->KeyGetValue(1), -200.0, 1e-9);
    EXPECT_NEAR(ty->KeyGetTime(1).GetSecondDouble(), 1.0, 1e-9);
    EXPECT_EQ(ty->KeyGetInterpolation(0), YFCurveKey::eInterpolationCubic);
    // Rotation.H becomes rotation Z, linear into the second key.
    YFCurve* rz = take->GetRotationZ();
    ASSERT_NE(rz, nullptr);
    ASSERT_EQ(rz->KeyGetCount(), 2);
    EXPECT_NEAR(rz->KeyGetValue(1), -0.5 * kDegrees, 1e-4);
    EXPECT_EQ(rz->KeyGetInterpolation(0), YFCurveKey::eInterpolationLinear);
    // Scale.Y becomes scaling Z, stepped.
    YFCurve* sz = take->GetScalingZ();
    ASSERT_NE(sz, nullptr);
    ASSERT_EQ(sz->KeyGetCount(), 2);
    EXPECT_NEAR(sz->KeyGetValue(1), 2.0, 1e-9);
    EXPECT_EQ(sz->KeyGetInterpolation(0), YFCurveKey::eInterpolationConstant);
}

TEST_F(LwExportRoadTest, TheMeshKeepsPointsPolygonsMaterialsTexturesShapesAndClusters)
{
    Export(kEverything);
    Read();
    auto* mesh = dynamic_cast<YMoxMesh*>(Node("Body")->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 6);
    // Host point 1 (1, 0, 0) is (0, -100, 0) in centimetres.
    ExpectVector(mesh->GetControlPoints()[1], 0.0, -100.0, 0.0, "point 1");
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    // Host quad 0-1-4-3 comes back reversed.
    EXPECT_EQ(mesh->GetPolygonVertex(0, 0), 3);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 3), 0);

    ASSERT_EQ(mesh->GetMaterialCount(0), 2);
    std::vector<std::string> materials;
    for (int i = 0; i < mesh->GetMaterialCount(0); ++i)
        materials.push_back(mesh->GetMaterial(i, 0)->GetName().Buffer());
    EXPECT_EQ(materials, (std::vector<std::string>{"Material::Skin", "Material::Cloth"}));
    const YMoxColor skin = mesh->GetMaterial(0, 0)->GetDiffuse();
    EXPECT_NEAR(skin.red, 0.9 * 0.8, 1e-6);
    EXPECT_NEAR(skin.green, 0.9 * 0.6, 1e-6);

    ASSERT_EQ(mesh->GetTextureCount(0), 1);
    const YMoxTexture* texture = mesh->GetTexture(0, 0);
    EXPECT_STREQ(texture->GetName().Buffer(), "Texture::Skin");
    EXPECT_EQ(texture->GetMappingType(), eMoxMappingUV);

    ASSERT_EQ(mesh->GetShapeCount(), 1);
    EXPECT_STREQ(mesh->GetShapeName(0), "Smile");

    // A cluster per deforming bone, linked to its node; the weights of each
    // point add up to at most 1.
    std::vector<double> sums(6, 0.0);
    std::vector<std::string> links;
    for (int c = 0; c < mesh->GetClusterCount(); ++c) {
        const YMoxCluster* cluster = mesh->GetCluster(c);
        links.push_back(cluster->GetLink() ? cluster->GetLink()->GetName().Buffer() : "");
        for (int i = 0; i < cluster->GetControlPointIndicesCount(); ++i) {
            const int point = cluster->GetControlPointIndices()[i];
            ASSERT_GE(point, 0);
            ASSERT_LT(point, 6);
            sums[size_t(point)] += cluster->GetControlPointWeights()[i];
        }
    }
    EXPECT_EQ(links.at(0), "Model::Bone");
    EXPECT_EQ(links.at(1), "Model::Bone (2)");
    for (double sum : sums)
        EXPECT_LE(sum, 1.0 + 1e-9);
    // Point 0 lies on the first bone's segment and carries its weight map's 1.
    EXPECT_NEAR(sums[0], 1.0, 1e-9);
}

TEST_F(LwExportRoadTest, ConvertedImagesAreEmbeddedAndTheirTemporaryFilesRemoved)
{
    Export(kEverything | kConvertImages);
    EXPECT_EQ(TemporaryImages(mTemporary), 0);
    Read();
    auto* mesh = dynamic_cast<YMoxMesh*>(Node("Body")->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetTextureCount(0), 1);
}

} // namespace
