/*
 * Writes marker scenes as C3D files and checks a few header bytes, the error or the message that
 * results. A test places its markers in the fixture's scene, takes options for a number of frames
 * from the writer and hands both to WriteMarkers. Content is judged from the file on disk, read
 * back as raw bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "formats/motion/MarkerWriterTestSupport.h"
#include "formats/motion/YMoxWriterC3d.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using markerwritertest::KeyFrames;
using markerwritertest::WriteMarkers;
using markerwritertest::WriteOptions;

// Gives up to n bytes as hex pairs with a blank between. Bytes past the end are left out, so a
// file cut short yields a shorter text and the comparison fails.
std::string HexAt(const std::string& bytes, size_t at, size_t n)
{
    std::string text;
    char one[4];
    for (size_t i = at; i < at + n && i < bytes.size(); ++i) {
        // The cast keeps a byte such as 0x80 from being sign-extended to FFFFFF80 where char is
        // signed.
        std::snprintf(one, sizeof one, "%02X ", static_cast<unsigned char>(bytes[i]));
        text += one;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

class YMoxWriterC3dTest : public ::testing::Test {
protected:
    // RFHD still, LFHD moving and occluded on frames 3 to 5.
    void BuildCapture() { markerwritertest::BuildCapture(manager, scene, 7, 3, 5); }

    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    moxtest::TempDir dir;
    std::string path = dir.File("capture.c3d");
};

TEST_F(YMoxWriterC3dTest, WritesFloatDataByDefaultAndIntegerDataWithoutTheRealFormat)
{
    BuildCapture();
    // The header's scale (bytes 12 to 15, DEC float): -1.0 for float data,
    // the integer unit 0.1449 mm (0x3E1460BE) otherwise.
    const struct {
        int realFormat;
        const char* scaleBytes;
    } cases[] = {{1, "80 C0 00 00"}, {0, "14 3F BE 60"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.realFormat);
        YMoxWriterC3d writer(&manager);
        std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 7);
        if (c.realFormat == 0)
            options->SetOption(YStreamOptionsMotion::eExportC3DRealFormat, 0);
        ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
        // 0x3E1460BE becomes a DEC float by adding 2 to the exponent, 0x3F1460BE, and storing the
        // high word first, each word low byte first: 14 3F BE 60.
        EXPECT_EQ(HexAt(moxtest::ReadAll(path), 12, 4), c.scaleBytes);
    }
}

TEST_F(YMoxWriterC3dTest, RefusesMoreFramesThanTheFormatHoldsKeepingThePreviousFile)
{
    BuildCapture();
    moxtest::WriteAll(path, "previous");
    YMoxWriterC3d writer(&manager);
    // 65536 is one more than 16 bits can count.
    std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 65536);
    EXPECT_FALSE(WriteMarkers(writer, scene, options.get(), path));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    EXPECT_NE(std::string(writer.GetLastErrorString()).find("65536 frames"), std::string::npos)
        << writer.GetLastErrorString();
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
}

TEST_F(YMoxWriterC3dTest, ReportsClampedIntegerCoordinatesAsItsMessage)
{
    // 475 cm lies beyond the integer form's 32767 units of 0.1449 mm.
    markerwritertest::AddNode(manager, scene->GetRootNode(), "Far", YVector4(475.0, 0.0, 0.0, 0.0), true);
    YMoxWriterC3d writer(&manager);
    std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 2);
    options->SetOption(YStreamOptionsMotion::eExportC3DRealFormat, 0);
    // 475 cm are 4750 mm, about 32781 units, just past 32767. The write still succeeds: clamping
    // is told through GetMessage and is no error.
    ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
    YString message;
    writer.GetMessage(message);
    EXPECT_NE(std::string(message.Buffer()).find("clamped"), std::string::npos) << message.Buffer();
    EXPECT_FALSE(moxtest::ReadAll(path).empty());
}

} // namespace
