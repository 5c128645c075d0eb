/*
 * Checks the seven producer cameras that a settings object builds through an object manager,
 * together with its default camera name and viewing mode. One table holds the expected reset
 * values, and a shared helper compares a settings object with it both after construction and after
 * a reset. The other tests cover which default camera names are accepted, copying one camera by
 * name, working without a manager, and assignment between two settings objects. Each test declares
 * the manager before the settings, so the settings are destroyed first, while the manager they
 * release their nodes through still exists.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/node/YMoxNode.h"

namespace {

using Settings = YMoxSceneCameraSettings;

// The values of each producer after a reset, in producer order.
struct ProducerRow {
    // The full node name with its "Model::" prefix; the default camera name and the copy lookup
    // use the name without it.
    const char* nodeName;
    int projection;
    double nearPlane, farPlane;
    YVector4 position, up;
};
// Indexed by the numeric value of EProducer, so the rows must follow the enum's order and there
// must be one for each value below eProducerCount.
const ProducerRow kProducerRows[] = {
    {"Model::Producer Perspective", 0, 10.0, 4000.0, {0.0, 71.3, 287.5, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Model::Producer Top", 1, 1.0, 30000.0, {0.0, 4000.0, 0.0, 1.0}, {0.0, 0.0, -1.0, 1.0}},
    {"Model::Producer Bottom", 1, 1.0, 30000.0, {0.0, -4000.0, 0.0, 1.0}, {0.0, 0.0, -1.0, 1.0}},
    {"Model::Producer Front", 1, 1.0, 30000.0, {0.0, 0.0, 4000.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Model::Producer Back", 1, 1.0, 30000.0, {0.0, 0.0, -4000.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Model::Producer Right", 1, 1.0, 30000.0, {4000.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Model::Producer Left", 1, 1.0, 30000.0, {-4000.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
};

// A failed ASSERT here leaves only this helper, not the calling test, which then runs on. The null
// checks come before the first use of node and camera, so a missing producer is reported rather
// than dereferenced.
void ExpectProducerTable(const Settings& settings)
{
    EXPECT_STREQ(settings.GetDefaultCamera().Buffer(), "Producer Perspective");
    EXPECT_EQ(settings.GetDefaultViewingMode(), 0);
    for (int i = 0; i < Settings::eProducerCount; ++i) {
        const ProducerRow& row = kProducerRows[i];
        SCOPED_TRACE(row.nodeName);
        YMoxNode* node = settings.GetProducerCameraNode(static_cast<Settings::EProducer>(i));
        YMoxCamera* camera = settings.GetProducerCamera(static_cast<Settings::EProducer>(i));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ(node->GetName().Buffer(), row.nodeName);
        EXPECT_EQ(node->GetNodeAttribute(), camera);
        EXPECT_FALSE(node->GetVisibility());
        EXPECT_EQ(node->GetParent(), nullptr);
        EXPECT_EQ(camera->GetProjectionType(), row.projection);
        EXPECT_EQ(camera->GetNearPlane(), row.nearPlane);
        EXPECT_EQ(camera->GetFarPlane(), row.farPlane);
        EXPECT_EQ(camera->GetPosition(), row.position);
        EXPECT_EQ(camera->GetUpVector(), row.up);
        // 40 degrees sets the focal length; the field of view keeps its channel.
        EXPECT_DOUBLE_EQ(camera->GetFocalLength(), 21.354493494969105);
        EXPECT_EQ(camera->GetFieldOfViewChannel(), 25.114999771118164);
    }
}

TEST(YMoxSceneCameraSettings, ProducersOutsideTheTreeWithTheResetTable)
{
    YMoxObjectManager manager;
    // The settings' nodes are counted against this baseline, so the test does not depend on how
    // many nodes a new manager already holds.
    const int nodesBefore = manager.GetNodeCount();
    {
        Settings settings(&manager, nullptr);
        EXPECT_EQ(manager.GetNodeCount(), nodesBefore + 7);
        ExpectProducerTable(settings);
        EXPECT_EQ(settings.GetProducerPerspectiveCamera(), settings.GetProducerCamera(Settings::ePerspective));
        EXPECT_EQ(settings.GetProducerTopCameraNode(), settings.GetProducerCameraNode(Settings::eTop));
        EXPECT_EQ(settings.GetProducerLeftCamera(), settings.GetProducerCamera(Settings::eLeft));

        // Changed values go back to the table.
        for (int i = 0; i < Settings::eProducerCount; ++i) {
            // Each value set below differs from every row of the table, so a reset that skipped
            // one of these fields would show up in the second comparison. For example, projection
            // becomes 3 where the rows have 0 or 1, and the near plane 15 where they have 10 or 1.
            YMoxCamera* camera = settings.GetProducerCamera(static_cast<Settings::EProducer>(i));
            camera->SetProjectionType(3);
            camera->SetFarPlane(20.0);
            camera->SetNearPlane(15.0);
            camera->SetPosition(YVector4(1.0, 1.0, 1.0, 1.0));
            camera->SetUpVector(YVector4(1.0, 0.0, 0.0, 1.0));
            camera->SetFocalLength(10.0);
        }
        EXPECT_TRUE(settings.SetDefaultCamera("Producer Left"));
        settings.SetDefaultViewingMode(3);
        settings.ResetToDefaults();
        ExpectProducerTable(settings);
    }
    // The settings destroy their nodes and cameras through the manager.
    EXPECT_EQ(manager.GetNodeCount(), nodesBefore);
}

TEST(YMoxSceneCameraSettings, DefaultCameraNames)
{
    YMoxObjectManager manager;
    YMoxNode* root = manager.CreateNode("Root");
    YMoxNode* child = manager.CreateNode("Shot");
    ASSERT_TRUE(root->AddChild(child));
    // Differs from the fixed name "Producer Top" only in case, so it can be accepted only through
    // a search of the tree.
    ASSERT_TRUE(child->AddChild(manager.CreateNode("producer top")));
    // The scene's tree, as the scene's root access hands it out.
    auto* scene = reinterpret_cast<YMoxScene*>(root);
    // The scene pointer is really the root node under another type. It may only be handed back to
    // the root access set below, which casts it back, and never be used as a scene.
    Settings settings(&manager, scene);

    EXPECT_FALSE(settings.SetDefaultCamera(nullptr));
    EXPECT_EQ(settings.GetLastErrorID(), Settings::eNullParameter);
    EXPECT_STREQ(settings.GetLastErrorString(), "Null parameter.");
    // Accepted as a fixed name: no node in the tree is called this, and no root access is set yet.
    EXPECT_TRUE(settings.SetDefaultCamera("Camera Switcher"));
    EXPECT_STREQ(settings.GetDefaultCamera().Buffer(), "Camera Switcher");
    for (int i = 0; i < Settings::eProducerCount; ++i)
        EXPECT_TRUE(settings.SetDefaultCamera(Settings::GetProducerName(i))) << i;
    EXPECT_EQ(Settings::GetProducerName(Settings::eProducerCount), nullptr);

    // Without the scene's tree only the fixed names are known.
    EXPECT_FALSE(settings.SetDefaultCamera("producer top"));
    EXPECT_EQ(settings.GetLastErrorID(), Settings::eUnknownCameraName);
    EXPECT_STREQ(settings.GetLastErrorString(), "Unknown camera name.");
    // A refused name leaves the previous choice in place, here the last one set by the loop over
    // the producers.
    EXPECT_STREQ(settings.GetDefaultCamera().Buffer(), "Producer Left");

    // The access belongs to the class, not to one object, so settings built earlier use it from
    // the next call on.
    Settings::SetSceneRootAccess([](YMoxScene* s) {
        EXPECT_NE(s, nullptr); // asked only for a scene
        return reinterpret_cast<YMoxNode*>(s);
    });
    EXPECT_TRUE(settings.SetDefaultCamera("producer top")); // a node anywhere below the root
    EXPECT_TRUE(settings.SetDefaultCamera("Shot"));
    EXPECT_FALSE(settings.SetDefaultCamera("Root")); // the root itself is not below it
    EXPECT_FALSE(settings.SetDefaultCamera("Elsewhere"));
    EXPECT_STREQ(settings.GetDefaultCamera().Buffer(), "Shot");
    // With no scene the name is refused before the access is called; otherwise the null check
    // inside the lambda would fail.
    Settings nowhere(&manager, nullptr);
    EXPECT_FALSE(nowhere.SetDefaultCamera("Shot"));
    // A scene without a root has no node of that name.
    Settings::SetSceneRootAccess([](YMoxScene*) -> YMoxNode* { return nullptr; });
    EXPECT_FALSE(settings.SetDefaultCamera("Shot"));
    // Clears the state shared by the class. The first half of this test itself relies on no access
    // being set, as would a repeated run in the same process.
    Settings::SetSceneRootAccess(nullptr);
}

TEST(YMoxSceneCameraSettings, CopyProducerCameraByExactName)
{
    YMoxObjectManager manager;
    Settings settings(&manager, nullptr);
    YMoxCamera* source = manager.CreateCamera();
    // Serves as a marker: a reset gives a focal length of about 21.35, so 99 can only have come
    // from a copy.
    source->SetFocalLength(99.0);
    settings.CopyProducerCamera(YString(""), source);
    settings.CopyProducerCamera(YString("Producer Top"), nullptr);
    // The wrong case and, on the next line, the prefixed node name both match no producer.
    settings.CopyProducerCamera(YString("producer top"), source);
    settings.CopyProducerCamera(YString("Model::Producer Top"), source);
    for (int i = 0; i < Settings::eProducerCount; ++i)
        EXPECT_NE(settings.GetProducerCamera(static_cast<Settings::EProducer>(i))->GetFocalLength(), 99.0) << i;
    // Each name reaches its own producer only.
    for (int i = 0; i < Settings::eProducerCount; ++i) {
        // Clears the marker left by the round before. Without it, producer 0 would still hold 99
        // when i is 1, and the comparison for j = 0 would fail.
        settings.ResetToDefaults();
        settings.CopyProducerCamera(YString(Settings::GetProducerName(i)), source);
        for (int j = 0; j < Settings::eProducerCount; ++j) {
            const double focal = settings.GetProducerCamera(static_cast<Settings::EProducer>(j))->GetFocalLength();
            EXPECT_EQ(focal == 99.0, i == j) << i << " " << j;
        }
    }
}

TEST(YMoxSceneCameraSettings, WithoutAManagerThereAreNoProducers)
{
    YMoxObjectManager manager;
    Settings bare(nullptr, nullptr);
    Settings full(&manager, nullptr);
    for (int i = 0; i < Settings::eProducerCount; ++i) {
        EXPECT_EQ(bare.GetProducerCamera(static_cast<Settings::EProducer>(i)), nullptr) << i;
        EXPECT_EQ(bare.GetProducerCameraNode(static_cast<Settings::EProducer>(i)), nullptr) << i;
    }
    EXPECT_STREQ(bare.GetDefaultCamera().Buffer(), "Producer Perspective");
    YMoxCamera* source = manager.CreateCamera();
    bare.CopyProducerCamera(YString("Producer Top"), source);
    // Assigns in both directions, since either side may lack the cameras. The check at the end
    // shows that taking values from settings without producers leaves the existing cameras and
    // their values alone.
    bare.Assign(full);
    full.Assign(bare);
    bare.ResetToDefaults();
    EXPECT_EQ(full.GetProducerTopCamera()->GetFarPlane(), 30000.0);
}

TEST(YMoxSceneCameraSettings, AssignCopiesValuesNotNodes)
{
    YMoxObjectManager manager;
    Settings from(&manager, nullptr);
    Settings to(&manager, nullptr);
    EXPECT_TRUE(from.SetDefaultCamera("Producer Back"));
    from.SetDefaultViewingMode(2);
    // Differs from the reset value of 1, so finding 123 in the target proves that the camera's
    // values were copied.
    from.GetProducerBottomCamera()->SetNearPlane(123.0);
    to.Assign(from);
    EXPECT_STREQ(to.GetDefaultCamera().Buffer(), "Producer Back");
    EXPECT_EQ(to.GetDefaultViewingMode(), 2);
    EXPECT_EQ(to.GetProducerBottomCamera()->GetNearPlane(), 123.0);
    // Each object keeps its own nodes; sharing them would have both destroy the same ones.
    EXPECT_NE(to.GetProducerBottomCameraNode(), from.GetProducerBottomCameraNode());
    EXPECT_EQ(to.GetProducerBottomCamera()->GetPosition(), YVector4(0.0, -4000.0, 0.0, 1.0));
}

} // namespace
