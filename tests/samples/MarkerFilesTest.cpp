/*
 * Tests for the helpers that write and read a marker file and return their outcome as text. Each
 * call here is made to fail at a different step, and the start of the returned message shows which
 * step it was: no class for the format, options refused, write failed or file not opened.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "samples/MarkerCapture.h"
#include "samples/MarkerFiles.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "support/TempDir.h"

namespace {

using moxsamples::ReadMarkerFile;
using moxsamples::WriteMarkerFile;

// A small capture; the skeleton formats stand in for a writer and a
// reader that fail, whatever marker formats this build has.
class MarkerFilesTest : public ::testing::Test {
protected:
    // Static, because it is called while the fixture's members are still being initialized.
    static moxsamples::MarkerCaptureSettings Small()
    {
        moxsamples::MarkerCaptureSettings settings;
        settings.markerCount = 3;
        settings.frameCount = 10;
        return settings;
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene(); // the manager's
    // Declared last, since it needs both the manager and the scene.
    moxsamples::MarkerCapture capture{manager, *scene, Small()};
};

TEST_F(MarkerFilesTest, NamesAFormatWithoutClasses)
{
    // The count is one past the last format number, so no class can belong to it in any build.
    EXPECT_EQ(WriteMarkerFile(manager, *scene, kWriterFormatCount, dir.File("a.c3d"), YTime(0), 10, 120.0),
              "no writer is built for format " + std::to_string(kWriterFormatCount));
    // Starts out with an options object, so that the null check below shows that the failed read
    // cleared the caller's pointer.
    auto options = YStreamOptionsMotion::Create();
    EXPECT_EQ(ReadMarkerFile(manager, *scene, kReaderFormatCount, dir.File("a.c3d"), &options),
              "no reader is built for format " + std::to_string(kReaderFormatCount));
    EXPECT_EQ(options, nullptr);
}

TEST_F(MarkerFilesTest, SaysWhichStepFailed)
{
    // Without this writer the calls below would stop at the earlier message about a missing writer
    // and test the wrong step.
    ASSERT_TRUE(IsWriterFormatBuilt(eWriterBvh));
    EXPECT_EQ(WriteMarkerFile(manager, *scene, eWriterBvh, dir.File("a.bvh"), YTime(0), 10, -5.0).rfind(
                  "the options refuse ", 0),
              0u);
    // The options are adjusted before the write, which fails with the
    // writer's reason (no skeleton to write).
    bool adjusted = false;
    const std::string failed =
        WriteMarkerFile(manager, *scene, eWriterBvh, dir.File("a.bvh"), YTime(0), 10, 120.0,
                        [&](YStreamOptionsMotion& options) { adjusted = options.GetFrameCount() == 10; });
    EXPECT_TRUE(adjusted);
    EXPECT_EQ(failed.rfind("cannot write a.bvh: ", 0), 0u) << failed;
    // Something must follow the prefix, namely the writer's own reason.
    EXPECT_GT(failed.size(), std::string("cannot write a.bvh: ").size()) << failed;

    const std::string missing = ReadMarkerFile(manager, *scene, eReaderBvh, dir.File("missing.bvh"));
    // The message gives the bare file name, although the call was given the path in the temporary
    // directory.
    EXPECT_EQ(missing.rfind("cannot open missing.bvh: ", 0), 0u) << missing;
}

} // namespace
