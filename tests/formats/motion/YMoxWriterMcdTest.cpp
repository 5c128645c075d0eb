/*
 * Writes a capture of three frames and two markers and compares the whole file text, once for each
 * flag value. The occluded point is the second marker's in the middle frame; its row still carries
 * its position, -4 160 2, between -5 and -3.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/motion/MarkerWriterTestSupport.h"
#include "formats/motion/YMoxWriterMcd.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using markerwritertest::WriteMarkers;
using markerwritertest::WriteOptions;

class YMoxWriterMcdTest : public ::testing::Test {
protected:
    YMoxObjectManager manager;
    // Members are initialised in order of declaration, so the manager must stay above the scene it
    // creates.
    YMoxScene* scene = manager.CreateScene();
    moxtest::TempDir dir;
    std::string path = dir.File("capture.mcd");
};

TEST_F(YMoxWriterMcdTest, WritesEveryPointInCentimetresOccludedOnesIncluded)
{
    markerwritertest::BuildCapture(manager, scene, 3, 1, 1);
    // MCD and AOA files are written alike.
    for (const int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        YMoxWriterMcd writer(&manager, flag);
        std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 3);
        ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
        EXPECT_EQ(moxtest::ReadAll(path), "frames = 3 markers = 2 Hz = 30\n"
                                          "5 160 2\n-5 160 2\n"
                                          "5 160 2\n-4 160 2\n"
                                          "5 160 2\n-3 160 2\n");
    }
}

} // namespace
