/*
 * Exercises the geometry layer largely as the scene sees it, through records of functions. One
 * test makes a material, texture and clip on a bare manager and follows the connection between
 * them, and another builds a scene of such objects and takes it down in two orders. The last hangs
 * a bare geometry on a node, then has the limits accessor and the pivot conversion work on its
 * control points. Each test has its own manager, but the records are shared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/YGeometryLayer.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"
#include "scene/node/YMoxNodeProperties.h"
#include "scene/node/YMoxPivotSet.h"

namespace {

TEST(YGeometryLayer, TheManagerMakesTheLayersKindsFromStartUp)
{
    YMoxObjectManager manager;
    YMoxMaterial* material = manager.CreateMaterial("M");
    YMoxTexture* texture = manager.CreateTexture("T");
    YMoxVideo* video = manager.CreateVideo("V");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(manager.FindTexture("T", 0), texture);
    EXPECT_TRUE(material->GetMaterialProperties()->IsA(YMoxMaterial::GetClassId()));
    EXPECT_NE(YMoxTexture::GetClassId(), YMoxVideo::GetClassId());

    // The scene reads a texture's clip through its access record.
    ASSERT_NE(GetGeometryAccess().textureVideo, nullptr);
    // Null until the clip's property set is a source of the texture's; the same call then finds
    // the clip, so the answer follows the connection.
    EXPECT_EQ(GetGeometryAccess().textureVideo(texture), nullptr);
    ASSERT_TRUE(texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties()));
    EXPECT_EQ(GetGeometryAccess().textureVideo(texture), video);
    EXPECT_EQ(GetGeometryAccess().textureVideo(material), nullptr);

    // Registering again changes nothing.
    const YMoxObjectFactories before = GetObjectFactories();
    const int classId = YMoxMaterial::GetClassId();
    RegisterGeometryLayer();
    EXPECT_EQ(GetObjectFactories().material.make, before.material.make);
    EXPECT_EQ(GetObjectFactories().video.asObject, before.video.asObject);
    EXPECT_EQ(YMoxMaterial::GetClassId(), classId);
}

// A scene's worth of connected objects, torn down by the manager with the
// registry still alive or already gone; the sanitizers check the rest.
void BuildConnectedScene(YMoxObjectManager& manager, YMoxSceneRegistry& registry)
{
    // A failed ASSERT returns from this helper alone, which is why it is void; the calling test
    // carries on with whatever was built.
    for (int i = 0; i < 20; ++i) {
        YMoxNode* node = manager.CreateNode("Node");
        ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
        // The registry finds objects by name: each has its own.
        const std::string name = std::to_string(i);
        YMoxMaterial* material = manager.CreateMaterial(("M" + name).c_str());
        YMoxTexture* texture = manager.CreateTexture(("T" + name).c_str());
        YMoxVideo* video = manager.CreateVideo(("V" + name).c_str());
        ASSERT_TRUE(video->SetFileName("clip.avi"));
        ASSERT_TRUE(node->GetNodeProperties()->ConnectSrc(material->GetMaterialProperties()));
        ASSERT_TRUE(node->GetNodeProperties()->ConnectSrc(texture->GetTextureProperties()));
        ASSERT_TRUE(texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties()));
        (void)material->AddTakeNode("Walk");
        (void)texture->AddTakeNode("Walk");
    }
}

TEST(YGeometryLayer, ManagerHoldingConnectedObjectsTearsDownClean)
{
    {
        YMoxObjectManager manager;
        YMoxSceneRegistry registry(&manager);
        BuildConnectedScene(manager, registry);
        EXPECT_EQ(registry.GetMaterialCount(), 20);
        EXPECT_EQ(registry.GetTextureCount(), 20);
        EXPECT_EQ(registry.GetVideoCount(), 20);
        // The objects go while the registry is still there to notice, so its counts must fall from
        // 20 to 0.
        manager.DestroyAllObjects();
        EXPECT_EQ(registry.GetMaterialCount(), 0);
        EXPECT_EQ(registry.GetVideoCount(), 0);
    }
    {
        auto manager = std::make_unique<YMoxObjectManager>();
        auto registry = std::make_unique<YMoxSceneRegistry>(manager.get());
        BuildConnectedScene(*manager, *registry);
        registry.reset();
        manager.reset();
    }
}

// A mesh of nothing but the geometry base.
class Surface : public YMoxGeometry {
public:
    explicit Surface(YMoxObjectManager* manager) : YMoxGeometry(manager) {}
    int GetAttributeType() const override { return eMoxAttributeMesh; }
};

// The scene reaches a geometry's control points and pivot through its access
// record: the limits accessor finds the farthest point, and the pivot
// conversion moves the pivot and the points by the geometric transform.
TEST(YGeometryLayer, TheSceneReachesControlPointsAndPivot)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("Mesh");
    // A local, not made by the manager. Declared after the manager, it is destroyed before it and
    // before the node, so the test's last line takes it off the node first.
    Surface surface(&manager);
    const YVector4 points[] = {YVector4(1, 0, 0, 1), YVector4(0, 2, 0, 1)};
    ASSERT_TRUE(surface.SetControlPoints(points, 2));
    ASSERT_EQ(node->SetNodeAttribute(&surface), nullptr);

    YMoxNodeLimitsAccessor accessor(&node->GetLimits());
    // Measured from the origin the points lie 1 and 2 away, so the second is expected, with its w
    // of 1.
    EXPECT_EQ(accessor.GetFarthestControlPoint(node), YVector4(0, 2, 0, 1));

    node->SetPivotSetState(0, ePivotActive);
    // Set on pivot set 0, the one just made active, and before the conversion, which has to find
    // the offset in place to move it into the geometry.
    node->SetGeometricTranslation(0, YVector4(0, 0, 5, 0));
    node->RebakeAnimationForPivotSet(1, 30.0, false);
    EXPECT_EQ(surface.GetPivot().GetT(), YVector4(0, 0, 5, 0));
    YVector4 moved;
    ASSERT_TRUE(surface.GetControlPointAt(1, moved));
    // The second point (0, 2, 0) plus the translation (0, 0, 5) gives (0, 2, 5).
    EXPECT_EQ(moved, YVector4(0, 2, 5, 1));
    // The translation has w 0 and the point w 1. Checking w by itself shows it stayed 1, whether
    // or not vector equality looks at w.
    EXPECT_EQ(moved.w, 1.0);
    (void)node->SetNodeAttribute(nullptr);
}

} // namespace
