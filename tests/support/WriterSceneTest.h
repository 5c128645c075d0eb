// A test fixture for the native writers: an object manager holding one
// scene, fresh native options, and a temporary folder for the files written.
//
// A fixture that calls RoundTripAtEnd (in its constructor) has the scene
// of each of its tests round-tripped at the end (RoundTrip.h: written in
// every native encoding, read back into a new scene, compared, written
// again and the files compared), and every difference fails the test. A
// test whose scene cannot round-trip on purpose calls SkipRoundTrip with
// its reason, and one whose scene loses something on purpose lists what
// (ExpectRoundTripLosses); a test that failed already is not round-tripped,
// so that its own failure stays in view.
//
// The round trip runs through the version-5800 encodings too. What the
// version-5 layout cannot hold at all (samples/Version5Losses.h) may show
// there, and a test lists what its own scene loses in that layout besides
// (ExpectVersion5Losses).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxMesh.h"
#include "samples/SceneCompare.h"
#include "samples/Version5Losses.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace moxtest {

// Every encoding the version-6000 writer makes.
inline constexpr int kNativeFormats[] = {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                                         YMoxWriterMox6::eFormatEncrypted};

// The encodings of the version-5800 writer, which every round trip at the
// end of a test adds to its own.
inline const std::vector<Encoding> kVersion5800Encodings = {Encoding::eBinary5800, Encoding::eAscii5800};

inline bool IsVersion5800(Encoding encoding)
{
    return encoding == Encoding::eBinary5800 || encoding == Encoding::eAscii5800;
}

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
        RoundTripSettings settings = roundTrip;
        // A fixture that runs only these already lists them; one listed
        // twice would show each difference twice and report each expected
        // loss as not shown by its second run.
        for (Encoding encoding : kVersion5800Encodings)
            if (std::find(settings.encodings.begin(), settings.encodings.end(), encoding) == settings.encodings.end())
                settings.encodings.push_back(encoding);
        const std::vector<std::string> differences =
            WithoutLosses(RoundTrip(*manager, *scene, dir.Path(), settings), settings.encodings);
        EXPECT_TRUE(differences.empty()) << "the test's scene does not round-trip:\n"
                                         << moxsamples::JoinDifferences(differences);
    }

    // Turns the round trip at the end of each test on.
    void RoundTripAtEnd() { roundTripSkipped.clear(); }
    // Leaves this test's scene out of the round trip at its end.
    void SkipRoundTrip(const char* reason) { roundTripSkipped = reason; }

    // The differences a scene built to show what the writer leaves out or
    // changes must show, one per line as the round trip words them without
    // the encoding ("Model::Tri: layer count 4 != 2"): each encoding shows
    // every one of them and nothing else.
    // These are the version-6000 encodings' losses.
    void ExpectRoundTripLosses(std::vector<std::string> losses) { roundTripLosses = std::move(losses); }
    // The same for the version-5800 encodings: what this scene loses in the
    // version-5 layout beyond the shared table, each line with its reason
    // in a comment beside it.
    void ExpectVersion5Losses(std::vector<std::string> losses) { version5Losses = std::move(losses); }

    // The differences without the expected losses, and a line for each
    // loss an encoding did not show.
    std::vector<std::string> WithoutLosses(std::vector<std::string> differences,
                                           const std::vector<Encoding>& encodings) const
    {
        for (Encoding encoding : encodings) {
            const bool version5 = IsVersion5800(encoding);
            const std::string prefix = std::string(EncodingName(encoding)) + ": ";
            // What the layout cannot hold at all may show in any scene; a
            // test's own list names only what its scene loses besides.
            if (version5) {
                differences.erase(std::remove_if(differences.begin(), differences.end(),
                                                 [&](const std::string& line) {
                                                     return line.compare(0, prefix.size(), prefix) == 0 &&
                                                            moxsamples::FindVersion5Loss(line) != nullptr;
                                                 }),
                                  differences.end());
            }
            for (const std::string& loss : version5 ? version5Losses : roundTripLosses) {
                const std::string line = prefix + loss;
                const auto kept = std::remove(differences.begin(), differences.end(), line);
                const bool shown = kept != differences.end();
                differences.erase(kept, differences.end());
                if (!shown)
                    differences.push_back(line + " (an expected loss, not shown)");
            }
        }
        return differences;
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
    RoundTripSettings roundTrip;
    // Why the round trip is left out; empty: it runs.
    std::string roundTripSkipped = "the fixture does not ask for round trips";
    std::vector<std::string> roundTripLosses;
    std::vector<std::string> version5Losses;
};

} // namespace moxtest
