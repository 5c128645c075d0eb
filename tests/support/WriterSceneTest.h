// A test fixture for the native writers: an object manager holding one
// scene, fresh native options, and a temporary folder for the files written.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"

namespace moxtest {

// Every encoding the version-6000 writer makes.
inline constexpr int kNativeFormats[] = {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                                         YMoxWriterMox6::eFormatEncrypted};

class WriterSceneTest : public ::testing::Test {
public:
    void SetUp() override
    {
        scene = manager->CreateScene();
        ASSERT_NE(scene, nullptr);
        options = YStreamOptionsMox::Create();
    }

    // A node under the scene's root, carrying the attribute when one is
    // given.
    YMoxNode* AddNode(const char* name, YMoxNodeAttribute* attribute = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE(scene->GetRootNode()->AddChild(node));
        if (attribute) {
            EXPECT_EQ(node->SetNodeAttribute(attribute), nullptr);
        }
        return node;
    }

    // A mesh of the points and polygons (lists of point indices) on a new
    // node under the root.
    YMoxMesh* AddMesh(const char* name, const std::vector<YVector4>& points,
                      const std::vector<std::vector<int>>& polygons)
    {
        auto* mesh = static_cast<YMoxMesh*>(manager->CreateMesh());
        EXPECT_TRUE(mesh->SetControlPoints(points.data(), static_cast<int>(points.size())));
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int index : polygon)
                mesh->AddPolygon(index);
            mesh->EndPolygon();
        }
        AddNode(name, mesh);
        return mesh;
    }

    // A new file name in the folder, one per call.
    std::string NextFile() { return dir.File("scene" + std::to_string(++files) + ".mox"); }

    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr;
    std::unique_ptr<YStreamOptionsMox> options;
    TempDir dir;
    int files = 0;
};

} // namespace moxtest
