// A test fixture for the native writers: an object manager holding one
// scene, fresh native options, and a temporary folder for the files written.
//
// At the end of each test the scene is round-tripped (RoundTrip.h: written
// in every native encoding, read back into a new scene, compared, written
// again and the files compared) and every difference fails the test. A
// test whose scene cannot round-trip on purpose calls SkipRoundTrip with
// its reason; a test that failed already is not round-tripped, so that its
// own failure stays in view.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fileio/YStreamOptionsMox.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace moxtest {

class WriterSceneTest : public ::testing::Test {
public:
    void SetUp() override
    {
        scene = manager->CreateScene();
        ASSERT_NE(scene, nullptr);
        options = YStreamOptionsMox::Create();
    }

    void TearDown() override
    {
        if (!roundTripSkipped.empty() || !scene || HasFailure())
            return;
        const std::vector<std::string> differences = RoundTrip(*manager, *scene, dir.Path(), roundTrip);
        EXPECT_TRUE(differences.empty()) << "the test's scene does not round-trip:\n"
                                         << moxsamples::JoinDifferences(differences);
    }

    // Leaves this test's scene out of the round trip at its end.
    void SkipRoundTrip(const char* reason) { roundTripSkipped = reason; }

    // A new file name in the folder, one per call.
    std::string NextFile() { return dir.File("scene" + std::to_string(++files) + ".mox"); }

    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr;
    std::unique_ptr<YStreamOptionsMox> options;
    TempDir dir;
    int files = 0;
    RoundTripSettings roundTrip;
    std::string roundTripSkipped; // why the round trip is left out; empty: it runs
};

} // namespace moxtest
