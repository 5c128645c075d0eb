#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/motion/MarkerWriterTestSupport.h"
#include "formats/motion/YMoxWriterTrc.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using markerwritertest::WriteMarkers;
using markerwritertest::WriteOptions;

// The header and name lines of a TRC file of 3 frames of the markers
// RF_HD and LFHD at 30 frames per second.
constexpr char kHead[] = "PathFileType\t4\t(X/Y/Z)\tVostrel\t\n"
                         "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\t"
                         "OrigNumFrames\t\n"
                         "30.00\t30.00\t3\t2\tmm\t30.00\t1\t3\t\n"
                         "Frame#\tTime\tRF_HD\t\t\tLFHD\t\t\t\n"
                         "\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n"
                         "\n";

class YMoxWriterTrcTest : public ::testing::Test {
protected:
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    moxtest::TempDir dir;
    std::string path = dir.File("capture.trc");
};

TEST_F(YMoxWriterTrcTest, WritesMillimetresWithEmptyCellsForOccludedPointsUnlessGapsAreValid)
{
    // The tab in "RF\tHD" would split the name's cell.
    markerwritertest::BuildCapture(manager, scene, 3, 1, 1, "RF\tHD");
    // Rows: frame number from 1, time in seconds, x y z in millimetres.
    const std::string rows[] = {
        "1\t0.000\t50.00000\t1600.00000\t20.00000\t-50.00000\t1600.00000\t20.00000 \n",
        "2\t0.033\t50.00000\t1600.00000\t20.00000\t\t\t \n",
        "3\t0.067\t50.00000\t1600.00000\t20.00000\t-30.00000\t1600.00000\t20.00000 \n",
    };
    const std::string seen = "2\t0.033\t50.00000\t1600.00000\t20.00000\t-40.00000\t1600.00000\t20.00000 \n";
    for (const int gapsValid : {0, 1}) {
        SCOPED_TRACE(gapsValid);
        YMoxWriterTrc writer(&manager);
        std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 3);
        options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, gapsValid);
        ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
        EXPECT_EQ(moxtest::ReadAll(path), kHead + rows[0] + (gapsValid ? seen : rows[1]) + rows[2]);
    }
}

} // namespace
