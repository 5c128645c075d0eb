#include <gtest/gtest.h>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptions.h"
#include "formats/geometry/YGeometryFormats.h"
#include "scene/YMoxObjectManager.h"

namespace {

TEST(YGeometryFormats, TheFrontEndsMakeTheDxfWriterAndReaderOnlyWhileRegistered)
{
    YMoxObjectManager manager;
    YMoxExporter* exporter = manager.CreateExporter();
    YMoxImporter* importer = manager.CreateImporter();
    exporter->SetFileFormat(eWriterDxf);
    importer->SetFileFormat(eReaderDxf);
    ASSERT_TRUE(exporter->Initialize("unused.dxf"));
    ASSERT_TRUE(importer->Initialize("unused.dxf"));

    EXPECT_TRUE(exporter->CreateWriter());
    EXPECT_TRUE(exporter->GetExportOptions());

    UnregisterGeometryFormats();
    EXPECT_FALSE(IsWriterFormatBuilt(eWriterDxf));
    EXPECT_FALSE(IsReaderFormatBuilt(eReaderDxf));
    EXPECT_FALSE(exporter->CreateWriter());
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eUnidentifiedError);
    EXPECT_FALSE(importer->CreateReader());
    EXPECT_EQ(importer->GetLastErrorID(), YMoxIO::eUnidentifiedError);

    RegisterGeometryFormats();
    EXPECT_TRUE(IsWriterFormatBuilt(eWriterDxf));
    EXPECT_TRUE(exporter->CreateWriter());
    static_cast<void>(manager.DestroyExporter(exporter));
    static_cast<void>(manager.DestroyImporter(importer));
}

} // namespace
