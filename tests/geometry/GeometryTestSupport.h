// What the tests of materials, textures and clips share: a manager with a
// scene registry whose root holds one node, to connect objects to.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace geometrytest {

// The value as the 32-bit float a curve keeps.
inline double AsFloat(double value) { return static_cast<double>(static_cast<float>(value)); }

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = manager.CreateNode("Holder");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(registry.GetRootNode(), nullptr);
        ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
        ASSERT_TRUE(registry.ContainsNode(node));
    }
    // Connects the set as a source of the node's set.
    static bool FeedNode(YMoxNode* target, YPlug* set) { return target->GetNodeProperties()->ConnectSrc(set); }

    YMoxObjectManager manager;
    YMoxSceneRegistry registry{&manager};
    YMoxNode* node = nullptr;
};

} // namespace geometrytest
