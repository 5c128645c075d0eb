#include <gtest/gtest.h>

#include "geometry/YGeometryKinds.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"

namespace {

TEST(YGeometryKinds, RegisteringAgainChangesNothing)
{
    YMoxObjectManager manager; // the start-up has registered the kinds
    const YMoxObjectFactories before = GetObjectFactories();
    RegisterGeometryKinds();
    const YMoxObjectFactories& after = GetObjectFactories();
    EXPECT_EQ(after.material.make, before.material.make);
    EXPECT_EQ(after.texture.make, before.texture.make);
    EXPECT_EQ(after.video.make, before.video.make);
}

} // namespace
