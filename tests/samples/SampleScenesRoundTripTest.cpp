// The sample scenes round-trip: the demo's walking character and the
// writer benchmark's animated scene, each written in every native
// encoding, read back into a new scene, compared and written again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samples/DemoScene.h"
#include "samples/LargeScene.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace {

TEST(SampleScenesRoundTrip, TheDemoScene)
{
    moxtest::TempDir dir;
    YMoxObjectManager manager;
    moxsamples::DemoScene demo(manager, dir.Path());
    demo.Build();
    const std::vector<std::string> differences = moxtest::RoundTrip(manager, *demo.GetScene(), dir.Path());
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
}

// 1,000 animated nodes on three takes and 10 meshes of 10,000 polygons.
TEST(SampleScenesRoundTrip, ATenthOfTheBenchmarkScene)
{
    moxtest::TempDir dir;
    moxsamples::LargeScene large(10);
    large.AddMeshes();
    const std::vector<std::string> differences = moxtest::RoundTrip(large.Manager(), *large.Scene(), dir.Path());
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
}

// The whole scene, in binary. Under the sanitizers a tenth takes about 30
// seconds per encoding, so the whole one takes minutes: run it by hand
// (--gtest_also_run_disabled_tests), best in a build without them.
TEST(SampleScenesRoundTrip, DISABLED_TheWholeBenchmarkSceneInBinary)
{
    moxtest::TempDir dir;
    moxsamples::LargeScene large(1);
    large.AddMeshes();
    moxtest::RoundTripSettings settings;
    settings.encodings = {moxtest::Encoding::eBinary};
    const std::vector<std::string> differences =
        moxtest::RoundTrip(large.Manager(), *large.Scene(), dir.Path(), settings);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
}

} // namespace
