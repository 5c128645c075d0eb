// Write, read back, compare: a scene of nested nodes, two meshes with
// materials, a texture, UVs and normals, a light and a camera, through the
// OBJ writer and reader, compared with the shared scene comparison against
// what OBJ holds of it. The differences OBJ cannot avoid are the expected
// scene's; they are listed in the README's OBJ section.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/geometry/ObjTestSupport.h"
#include "samples/SceneCompare.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

const std::vector<YVector4> kQuad = {YVector4(0, 0, 0, 1), YVector4(2, 0, 0, 1), YVector4(2, 2, 0, 1),
                                     YVector4(0, 2, 0, 1)};
const std::vector<YVector4> kTriangle = {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)};

// Moves the mesh's points (its UVs stay those of the points as made).
void Move(YMoxMesh& mesh, double dx, double dy, double dz)
{
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i) {
        YVector4& p = mesh.GetControlPoints()[i];
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
}

class ObjRoundTripTest : public ::testing::Test {
protected:
    // The scene written: Body (textured quad) at (0, 0, 5) holding Arm (a
    // triangle) at (1, 0, 0), a light and a camera beside them.
    YMoxScene* MakeSource()
    {
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* root = scene->GetRootNode();
        YMoxMesh* body = objtest::AddMesh(manager, root, "Body", kQuad, {{0, 1, 2, 3}}, true, true,
                                          YVector4(0, 0, 5, 0));
        YMoxTexture* texture = manager.CreateTexture("BodyPattern");
        EXPECT_TRUE(texture->SetFileName(images.File("pattern.tif").c_str()));
        objtest::Wear(*body, objtest::MakeMaterial(manager, "Skin", YMoxColor(0.8, 0.6, 0.5), 0.9), texture);
        YMoxNode* bodyNode = root->GetChild(0);
        YMoxMesh* arm = objtest::AddMesh(manager, bodyNode, "Arm", kTriangle, {{0, 1, 2}}, true, true,
                                         YVector4(1, 0, 0, 0));
        objtest::Wear(*arm, objtest::MakeMaterial(manager, "Cloth", YMoxColor(0.2, 0.3, 0.9)));
        for (const char* name : {"Lamp", "Eye"}) {
            YMoxNode* node = manager.CreateNode(name);
            EXPECT_TRUE(root->AddChild(node));
            node->SetNodeAttribute(name[0] == 'L' ? static_cast<YMoxNodeAttribute*>(manager.CreateLight())
                                                  : static_cast<YMoxNodeAttribute*>(manager.CreateCamera()));
        }
        return scene;
    }

    // What OBJ holds of it: the meshes under the root in name order, in
    // global coordinates; materials per polygon by name, the texture named
    // after its material and found beside the file; textured shading.
    YMoxScene* MakeExpected()
    {
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* root = scene->GetRootNode();
        YMoxMesh* arm = objtest::AddMesh(manager, root, "Arm", kTriangle, {}, true, true);
        YMoxMesh* body = objtest::AddMesh(manager, root, "Body", kQuad, {}, true, true);
        Move(*arm, 1, 0, 5);
        Move(*body, 0, 0, 5);
        YMoxMaterial* cloth = objtest::MakeMaterial(manager, "Cloth", YMoxColor(0.2, 0.3, 0.9));
        YMoxMaterial* skin = objtest::MakeMaterial(manager, "Skin", YMoxColor(0.8, 0.6, 0.5), 0.9);
        YMoxTexture* texture = manager.CreateTexture("Skin");
        EXPECT_TRUE(texture->SetFileName(dir.File("pattern.tif").c_str()));
        EXPECT_TRUE(texture->SetRelativeFileName("pattern.tif"));
        arm->InitMaterialIndices(YMoxMesh::eModeByPolygon);
        body->InitMaterialIndices(YMoxMesh::eModeByPolygon);
        body->InitTextureIndices(YMoxMesh::eModeByPolygon);
        EXPECT_EQ(arm->AddMaterial(cloth, 0), 0);
        EXPECT_EQ(body->AddMaterial(skin, 0), 0);
        EXPECT_EQ(body->AddTexture(texture, 0), 0);
        arm->BeginPolygon(0, -1);
        for (int i : {0, 1, 2})
            arm->AddPolygon(i, i);
        body->BeginPolygon(0, 0);
        for (int i : {0, 1, 2, 3})
            body->AddPolygon(i, i);
        for (int i = 0; i < 2; ++i)
            root->GetChild(i)->SetShadingMode(5);
        return scene;
    }

    moxtest::TempDir dir;
    moxtest::TempDir images;
    YMoxObjectManager manager;
};

TEST_F(ObjRoundTripTest, ReadsBackWhatTheFormatHolds)
{
    moxtest::WriteAll(images.File("pattern.tif"), "image bytes");
    YMoxScene* source = MakeSource();
    const objtest::ExportResult written = objtest::Export(manager, *source, dir.File("trip.obj"));
    ASSERT_TRUE(written.written) << written.message;
    YMoxScene* read = manager.CreateScene();
    const objtest::ImportResult result = objtest::Import(manager, *read, dir.File("trip.obj"));
    ASSERT_TRUE(result.read) << result.message;
    EXPECT_EQ(result.message, "");
    const std::vector<std::string> differences = moxsamples::CompareScenes(*MakeExpected(), *read);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences) << "\n"
                                     << moxtest::ReadAll(dir.File("trip.obj"));
}

} // namespace
