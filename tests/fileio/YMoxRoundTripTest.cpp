// The round-trip helper of the writer tests: files written at different
// moments compare equal (their creation times and keys left out), a
// changed byte anywhere else is found, and the differences the format
// decides show once their allowance is off.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fileio/YMoxExporter.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace {

using moxtest::Encoding;

// Exercises the file comparison and round-trip helpers against a small scene, a root with one
// child named Arm, that SetUp builds for each test. Write exports that scene through a fresh
// exporter and returns the path. The first two tests write the scene twice per encoding and hand
// both paths to the comparison, which answers one text per difference. The last test lets the
// helper do the whole trip, first with its default allowances and then with two of them switched
// off.
class YMoxRoundTripTest : public ::testing::Test {
public:
    void SetUp() override
    {
        scene = manager.CreateScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->GetRootNode()->AddChild(manager.CreateNode("Arm")));
    }

    // The scene written through the exporter in the encoding.
    std::string Write(const std::string& name, Encoding encoding)
    {
        YMoxExporter* exporter = manager.CreateExporter();
        const std::string path = dir.File(name);
        exporter->Initialize(path.c_str());
        // The exporter takes the format as a number: 0 for binary, 1 for ASCII and 2 for
        // encrypted.
        exporter->SetFileFormat(encoding == Encoding::eBinary ? 0 : encoding == Encoding::eAscii ? 1 : 2);
        exporter->SetPassword("secret");
        EXPECT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorString();
        EXPECT_TRUE(manager.DestroyExporter(exporter));
        return path;
    }

    // Members are destroyed in reverse order, so the temporary directory goes before the manager.
    // The scene is a plain pointer that nothing in the fixture destroys.
    YMoxObjectManager manager;
    YMoxScene* scene = nullptr;
    moxtest::TempDir dir;
};

constexpr Encoding kEncodings[] = {Encoding::eBinary, Encoding::eAscii, Encoding::eEncrypted};

TEST_F(YMoxRoundTripTest, FilesWrittenAtOtherMomentsCompareEqual)
{
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(moxtest::EncodingName(encoding));
        const std::string first = Write("first.mox", encoding);
        // Another millisecond at least: a new creation time (and key).
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string second = Write("second.mox", encoding);
        // The raw bytes must differ first. If both files were identical, the empty result below
        // would not show that creation times and keys are left out.
        ASSERT_NE(moxtest::ReadAll(first), moxtest::ReadAll(second));
        EXPECT_EQ(moxtest::CompareWrittenFiles(first, second, encoding), std::vector<std::string>());
    }
}

TEST_F(YMoxRoundTripTest, AnyOtherChangedByteIsFound)
{
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(moxtest::EncodingName(encoding));
        const std::string first = Write("first.mox", encoding);
        scene->GetRootNode()->GetChild(0)->SetName("Arn");
        const std::string second = Write("second.mox", encoding);
        // The name goes back to Arm so that the next encoding again starts from the unchanged
        // scene.
        scene->GetRootNode()->GetChild(0)->SetName("Arm");
        const std::vector<std::string> differences = moxtest::CompareWrittenFiles(first, second, encoding);
        ASSERT_EQ(differences.size(), 1u);
        // The report sets a bracket at the first differing byte: Arm and Arn share "Ar", so the
        // text reads "Ar[m". The same text is expected for the encrypted encoding.
        EXPECT_NE(differences[0].find("Ar[m"), std::string::npos) << differences[0];
    }
}

TEST_F(YMoxRoundTripTest, ASceneComesBackWholeAndTheDecidedDifferencesShowWhenNotAllowed)
{
    EXPECT_EQ(moxtest::RoundTrip(manager, *scene, dir.Path()), std::vector<std::string>());
    moxtest::RoundTripSettings strict;
    // One encoding is enough here, and it explains the "binary: " prefix of the expected texts.
    strict.encodings = {Encoding::eBinary};
    strict.allowCurrentTakeChosenOnRead = false;
    strict.compare.nullStandsForNoAttribute = false;
    const std::vector<std::string> differences = moxtest::RoundTrip(manager, *scene, dir.Path(), strict);
    const std::string all = moxsamples::JoinDifferences(differences);
    EXPECT_NE(all.find("binary: scene: current take \"\" != \"Default\""), std::string::npos) << all;
    EXPECT_NE(all.find("binary: Model::Arm: attribute present on one side only"), std::string::npos) << all;
    EXPECT_NE(all.find("second write differs"), std::string::npos) << all;
}

} // namespace
