/*
 * Checks that exporter and importer can make a DXF or OBJ writer and reader just while the
 * geometry formats are registered. Each row initializes both front ends first, then takes the
 * formats away, expects creation to fail with an error, and registers them again.
 */
#include <gtest/gtest.h>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptions.h"
#include "formats/geometry/YGeometryFormats.h"
#include "scene/YMoxObjectManager.h"

namespace {

struct GeometryRow {
    int writer;
    int reader;
    const char* file;
};

class YGeometryFormats : public ::testing::TestWithParam<GeometryRow> {};

INSTANTIATE_TEST_SUITE_P(Rows, YGeometryFormats,
                         ::testing::Values(GeometryRow{eWriterDxf, eReaderDxf, "unused.dxf"},
                                           GeometryRow{eWriterObj, eReaderObj, "unused.obj"}));

TEST_P(YGeometryFormats, TheFrontEndsMakeTheWriterAndReaderOnlyWhileRegistered)
{
    const GeometryRow row = GetParam();
    YMoxObjectManager manager;
    YMoxExporter* exporter = manager.CreateExporter();
    YMoxImporter* importer = manager.CreateImporter();
    exporter->SetFileFormat(row.writer);
    importer->SetFileFormat(row.reader);
    // Both are initialized before the formats go, so the later failures come from CreateWriter and
    // CreateReader themselves.
    ASSERT_TRUE(exporter->Initialize(row.file));
    ASSERT_TRUE(importer->Initialize(row.file));

    EXPECT_TRUE(exporter->CreateWriter());
    EXPECT_TRUE(exporter->GetExportOptions());

    UnregisterGeometryFormats();
    EXPECT_FALSE(IsWriterFormatBuilt(row.writer));
    EXPECT_FALSE(IsReaderFormatBuilt(row.reader));
    EXPECT_FALSE(exporter->CreateWriter());
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eUnidentifiedError);
    EXPECT_FALSE(importer->CreateReader());
    EXPECT_EQ(importer->GetLastErrorID(), YMoxIO::eUnidentifiedError);

    // The registry outlives this test, so the formats must be back before other tests run; the
    // writer made afterwards shows that registering twice works.
    ASSERT_TRUE(RegisterGeometryFormats());
    EXPECT_TRUE(IsWriterFormatBuilt(row.writer));
    EXPECT_TRUE(IsReaderFormatBuilt(row.reader));
    EXPECT_TRUE(exporter->CreateWriter());
    static_cast<void>(manager.DestroyExporter(exporter));
    static_cast<void>(manager.DestroyImporter(importer));
}

} // namespace
