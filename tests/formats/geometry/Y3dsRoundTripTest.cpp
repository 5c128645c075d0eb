// Write, read back, compare: a scene of nested nodes, two meshes with
// materials, a texture and UVs, a light, a targeted camera and animated
// nodes, through the 3DS writer and reader, compared with the shared scene
// comparison. What 3DS cannot hold is listed in the README's 3DS section;
// each such difference is named here, and any other fails the test.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "formats/geometry/ObjTestSupport.h"
#include "formats/geometry/ThreeDsTestSupport.h"
#include "formats/geometry/ThreedsReadSupport.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

const std::vector<YVector4> kSquare = {YVector4(0, 0, 0, 1), YVector4(2, 0, 0, 1), YVector4(2, 2, 0, 1),
                                       YVector4(0, 2, 0, 1)};
const std::vector<YVector4> kTriangle = {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)};

// Triangles of one material (and texture) by polygon, UVs by point.
void Dress(YMoxMesh& mesh, const std::vector<std::vector<int>>& faces, YMoxMaterial* material, YMoxTexture* texture)
{
    mesh.InitMaterialIndices(YMoxMesh::eModeByPolygon);
    EXPECT_EQ(mesh.AddMaterial(material, 0), 0);
    if (texture) {
        mesh.InitTextureIndices(YMoxMesh::eModeByPolygon);
        EXPECT_EQ(mesh.AddTexture(texture, 0), 0);
    }
    const bool uvs = mesh.GetTextureUVCount() > 0;
    for (const std::vector<int>& face : faces) {
        mesh.BeginPolygon(0, texture ? 0 : -1);
        for (int v : face)
            mesh.AddPolygon(v, uvs ? v : -1);
    }
}

class Y3dsRoundTripTest : public ::testing::Test {
protected:
    // Body (a textured square of two triangles) moving along x from frame
    // 0 to 20, holding Arm (a triangle of another material) turning about
    // y; a point light; a camera looking at its target.
    YMoxScene* MakeSource()
    {
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* root = scene->GetRootNode();
        YMoxMesh* body = objtest::AddMesh(manager, root, "Body", kSquare, {}, true, true, YVector4(0, 0, 5, 0));
        YMoxTexture* texture = manager.CreateTexture("pattern.tif");
        EXPECT_TRUE(texture->SetFileName(dir.File("pattern.tif").c_str()));
        EXPECT_TRUE(texture->SetRelativeFileName("pattern.tif"));
        texture->SetMappingType(6);
        texture->SetBlendMode(0);
        Dress(*body, {{0, 1, 2}, {0, 2, 3}}, objtest::MakeMaterial(manager, "Skin", YMoxColor(0.8, 0.6, 0.4)),
              texture);
        YMoxNode* bodyNode = root->GetChild(0);
        bodyNode->SetShadingMode(4);
        YMoxMesh* arm = objtest::AddMesh(manager, bodyNode, "Arm", kTriangle, {}, true, false, YVector4(1, 0, 0, 0));
        Dress(*arm, {{0, 1, 2}}, objtest::MakeMaterial(manager, "Cloth", YMoxColor(0.2, 0.3, 0.9)), nullptr);
        YMoxNode* lamp = manager.CreateNode("Lamp");
        EXPECT_TRUE(root->AddChild(lamp));
        YMoxLight* light = manager.CreateLight();
        lamp->SetNodeAttribute(light);
        lamp->SetLclTranslation(YVector4(0, 50, 0, 0));
        light->SetDefaultIntensity(80.0);

        YMoxNode* eye = manager.CreateNode("Eye");
        YMoxNode* target = manager.CreateNode("Eye.Target");
        EXPECT_TRUE(root->AddChild(eye));
        EXPECT_TRUE(root->AddChild(target));
        YMoxCamera* camera = manager.CreateCamera();
        eye->SetNodeAttribute(camera);
        // A lens that gives the camera's view (the defaults of the two do
        // not quite agree, and the file holds one value for both).
        camera->SetFocalLengthFromFieldOfView(camera->GetFieldOfViewChannel());
        target->SetNodeAttribute(manager.CreateMarker());
        eye->SetLclTranslation(YVector4(0, 0, 100, 0));
        EXPECT_TRUE(eye->SetLookAtNode(target));
        // The animation is that of the take the reader makes.
        EXPECT_TRUE(scene->CreateTake("default take"));
        EXPECT_TRUE(scene->SetCurrentTake("default take"));
        YFCurve* x = root->GetChild(0)->GetCurrentTakeNode()->GetTranslationX();
        for (int frame : {0, 10, 20})
            x->KeyAppend(YTime(frame * kFrame), static_cast<float>(frame));
        YFCurve* turn = root->GetChild(0)->GetChild(0)->GetCurrentTakeNode()->GetRotationY();
        for (int frame : {0, 10, 20})
            turn->KeyAppend(YTime(frame * kFrame), static_cast<float>(2 * frame));
        YTakeInfo info;
        info.mName = "default take";
        info.mLocalTimeStop = YTime(20 * kFrame);
        info.mReferenceTimeStop = info.mLocalTimeStop;
        EXPECT_TRUE(scene->SetTakeInfo(info));

        return scene;
    }

    static constexpr int64_t kFrame = YTime::kTicksPerSecond / 30;
    moxtest::TempDir dir;
    YMoxObjectManager manager;
};

TEST_F(Y3dsRoundTripTest, ReadsBackWhatTheFormatHolds)
{
    moxtest::WriteAll(dir.File("pattern.tif"), "image bytes");
    YMoxScene* source = MakeSource();
    const std::string path = dir.File("trip.3ds");
    const tdstest::WriteResult written = tdstest::Write3ds(manager, source, path);
    ASSERT_TRUE(written.written) << written.message;
    YMoxObjectManager readManager;
    YMoxScene* read = readManager.CreateScene();
    const tdsread::ImportResult result = tdsread::Import(readManager, *read, path);
    ASSERT_TRUE(result.read) << result.errorText;
    moxsamples::SceneCompareSettings settings;
    settings.tolerance = 1e-5; // the file holds floats
    const std::vector<std::string> differences = moxsamples::CompareScenes(*source, *read, settings);
    // What 3DS does not hold (the README's list), each seen at least once;
    // any other difference fails.
    struct Expected {
        const char* pattern;
        const char* reason;
        int seen = 0;
    };
    Expected expected[] = {
        {R"re(Model::Body(/Model::Arm)? take/default take/Transform/[TRS]/[XYZ]: key count [03] != 21)re",
         "an animated node comes back keyed at every frame on all nine transform curves"},
        {R"re(Model::Body: control point count 4 != 6|Model::Body layer 0 (normals|uvs): direct count 4 != 6)re",
         "a textured mesh comes back with a point per face corner of distinct UV"},
        {R"re(Model::Body (layer 0 uvs: index|polygon 1: vertex).*)re", "the same split, in the polygons"},
        {R"re(Model::Body layer 0 materials: direct\[0\] "Material::Skin" != "Material::1\.Mat0Tex0")re",
         "a textured material comes back named after its combination"},
        {R"re(materials: material "Material::(Skin" missing|1\.Mat0Tex0" not expected))re", "the same names"},
        {R"re(materials/Material::Cloth.*Specular.*)re",
         "the specular colour comes back as the shininess strength the file keeps"},
        {R"re(Model::Lamp take/default take/Color/[XYZ]: key count 0 != 1)re",
         "a light's colour comes back as one key at frame 0"},
        {R"re(Model::Eye take/default take/(FieldOfView|Roll): key count 0 != 1)re",
         "a camera's field of view and roll come back as one key at frame 0"},
        {R"re(Model::Eye (take/Default/FieldOfView: curve default|attribute: property "(FieldOfView|ApertureMode|FarPlane)").*)re",
         "the file holds the view across: the camera comes back in horizontal mode with that view (the same "
         "picture on its film), and with the ranges the file keeps"},
    };
    std::vector<std::string> unexpected;
    for (const std::string& difference : differences) {
        bool listed = false;
        for (Expected& e : expected)
            if (std::regex_match(difference, std::regex(e.pattern))) {
                ++e.seen;
                listed = true;
                break;
            }
        if (!listed)
            unexpected.push_back(difference);
    }
    EXPECT_TRUE(unexpected.empty()) << moxsamples::JoinDifferences(unexpected);
    for (const Expected& e : expected)
        EXPECT_GT(e.seen, 0) << "no longer differs: " << e.reason;
    EXPECT_EQ(result.message, "");
}

} // namespace
