/*
 * Checks the marker writers that the format registry makes, one table row per format. Both tests
 * take a row's index, ask the registry for the maker and build the writer over a fresh object
 * manager. The first then compares the description and the default options with the row, and the
 * second makes the writer fail to open a file. A new marker format needs only a new row to go
 * through both.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxMarkerWriter.h"
#include "scene/YMoxObjectManager.h"
#include "support/TempDir.h"

namespace {

using Option = YStreamOptionsMotion::EOption;

// A marker format's writer row: its index, description and the options its
// defaults set (every other option stays unset).
struct MarkerWriterRow {
    int index;
    const char* description;
    std::map<int, int> defaults;
};

class YMoxMarkerWriterFormats : public ::testing::TestWithParam<MarkerWriterRow> {};

INSTANTIATE_TEST_SUITE_P(
    Rows, YMoxMarkerWriterFormats,
    ::testing::Values(
        MarkerWriterRow{eWriterAoa, "Adaptive Optics AOA File Exporter", {{Option::eExportFromGlobalPosition, 0}}},
        MarkerWriterRow{eWriterMcd, "Superfluo MCD File Exporter", {{Option::eExportFromGlobalPosition, 0}}},
        MarkerWriterRow{eWriterC3d,
                        "Vicon C3D File Exporter",
                        {{Option::eUnusedSegments, 1},
                         {Option::eExportGapsAsValidData, 0},
                         {Option::eExportC3DRealFormat, 1},
                         {Option::eExportFromGlobalPosition, 0}}},
        MarkerWriterRow{eWriterTrc,
                        "Motion Analysis TRC File Exporter",
                        {{Option::eUnusedSegments, 1},
                         {Option::eExportGapsAsValidData, 0},
                         {Option::eExportFromGlobalPosition, 0}}}));

TEST_P(YMoxMarkerWriterFormats, TheRegistryMakesTheWriterWithItsDescriptionAndDefaults)
{
    // The order of the checks matters: the format must be built in before its maker is called, and
    // the cast must succeed before the description is read.
    const MarkerWriterRow& row = GetParam();
    ASSERT_TRUE(IsWriterFormatBuilt(row.index));
    YMoxObjectManager manager;
    std::unique_ptr<YMoxWriter> made = GetWriterFormatMaker(row.index)(&manager);
    auto* writer = dynamic_cast<YMoxMarkerWriter*>(made.get());
    ASSERT_NE(writer, nullptr);
    EXPECT_STREQ(writer->GetDescription().Buffer(), row.description);

    std::unique_ptr<YStreamOptions> options = writer->CreateOptions();
    ASSERT_TRUE(options && options->IsA(YStreamOptionsMotion::StaticClassId()));
    const auto& motion = static_cast<const YStreamOptionsMotion&>(*options);
    // Walks the whole option range, not just the row's entries, so a default set by mistake fails
    // too. For the AOA row, only the global position option may hold 0 and the others must be
    // kUnset.
    for (int i = 0; i < YStreamOptionsMotion::kOptionCount; ++i) {
        const auto found = row.defaults.find(i);
        EXPECT_EQ(motion.GetOption(i), found == row.defaults.end() ? YStreamOptionsMotion::kUnset : found->second)
            << YStreamOptionsMotion::GetOptionName(i).Buffer();
    }
}

TEST_P(YMoxMarkerWriterFormats, ReportsAFileItCannotCreate)
{
    YMoxObjectManager manager;
    std::unique_ptr<YMoxWriter> writer = GetWriterFormatMaker(GetParam().index)(&manager);
    moxtest::TempDir dir;
    // The parent folder is never made, so creating the file fails whatever the format.
    const std::string missing = dir.File("no-such-folder/capture");
    EXPECT_FALSE(writer->Open(missing.c_str()));
    EXPECT_FALSE(writer->IsOpen());
    EXPECT_EQ(writer->GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_EQ(std::string(writer->GetLastErrorString()), "Cannot open file \"" + missing + "\" for writing.");
}

} // namespace
