/*
 * Checks the materials, textures and clips a manager makes with no registration call in the test
 * itself, and how a scene of them comes apart. The first test uses a bare manager and reads the
 * factory and access records, which are reached through free functions and so belong to no one
 * manager. The second has BuildConnectedScene fill a manager and its registry, then either
 * destroys the objects under a live registry and reads its counts, or deletes the registry before
 * the manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/YGeometryKinds.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

TEST(YGeometryKinds, TheManagerMakesTheLayersKindsFromStartUp)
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
    EXPECT_EQ(GetGeometryAccess().textureVideo(texture), nullptr);
    ASSERT_TRUE(texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties()));
    EXPECT_EQ(GetGeometryAccess().textureVideo(texture), video);
    // The entry accepts a material too, so it has to find out the kind itself and answer null, not
    // read the material as a texture.
    EXPECT_EQ(GetGeometryAccess().textureVideo(material), nullptr);

    // Registering again changes nothing.
    const YMoxObjectFactories before = GetObjectFactories();
    // Property sets are matched by this ID, as in the IsA check above, so a second registration
    // must not hand out a new one.
    const int classId = YMoxMaterial::GetClassId();
    RegisterGeometryKinds();
    EXPECT_EQ(GetObjectFactories().material.make, before.material.make);
    EXPECT_EQ(GetObjectFactories().video.asObject, before.video.asObject);
    EXPECT_EQ(YMoxMaterial::GetClassId(), classId);
}

// A scene's worth of connected objects, torn down by the manager with the
// registry still alive or already gone; the sanitizers check the rest.
void BuildConnectedScene(YMoxObjectManager& manager, YMoxSceneRegistry& registry)
{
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
        // The clip feeds the texture, not the node, so it sits two connections away from the node,
        // the material and texture one.
        ASSERT_TRUE(texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties()));
        (void)material->AddTakeNode("Walk");
        (void)texture->AddTakeNode("Walk");
    }
}

TEST(YGeometryKinds, ManagerHoldingConnectedObjectsTearsDownClean)
{
    {
        YMoxObjectManager manager;
        YMoxSceneRegistry registry(&manager);
        BuildConnectedScene(manager, registry);
        // The loop ran i from 0 to 19, making M0 to M19 and likewise the T and V names, hence 20
        // of each.
        EXPECT_EQ(registry.GetMaterialCount(), 20);
        EXPECT_EQ(registry.GetTextureCount(), 20);
        EXPECT_EQ(registry.GetVideoCount(), 20);
        manager.DestroyAllObjects();
        EXPECT_EQ(registry.GetMaterialCount(), 0);
        EXPECT_EQ(registry.GetVideoCount(), 0);
    }
    {
        auto manager = std::make_unique<YMoxObjectManager>();
        auto registry = std::make_unique<YMoxSceneRegistry>(manager.get());
        BuildConnectedScene(*manager, *registry);
        // The registry was built on the manager's pointer and goes first, leaving the manager to
        // delete objects that are still connected.
        registry.reset();
        manager.reset();
    }
}

} // namespace
