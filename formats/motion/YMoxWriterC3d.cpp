/*
 * Fits YMoxMarkerWriter to C3D by giving it a description, an opened YC3dFile and the default
 * options; the base class does the writing.
 */
#include "formats/motion/YMoxWriterC3d.h"

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YC3dFile.h"
#include "kernel/YAllocationGuard.h"

namespace {

constexpr char kDescription[] = "Vicon C3D File Exporter";
// C3D is a binary format, and text mode would expand line feed bytes on Windows and corrupt the
// data.
constexpr char kOpenMode[] = "wb";

} // namespace

YMoxWriterC3d::YMoxWriterC3d(YMoxObjectManager* manager) : YMoxMarkerWriter(manager, kDescription) {}

YMoxWriterC3d::~YMoxWriterC3d() = default;

YMarkerFilePtr YMoxWriterC3d::CreateMarkerFile(const char* path)
{
    return OpenMarkerFile(YMarkerFilePtr(YNewOrNull<YC3dFile>()), path, kOpenMode);
}

void YMoxWriterC3d::InitWriteOptions(YStreamOptionsMotion& options)
{
    options.SetOption(YStreamOptionsMotion::eUnusedSegments, 1);
    options.SetOption(YStreamOptionsMotion::eExportGapsAsValidData, 0);
    options.SetOption(YStreamOptionsMotion::eExportC3DRealFormat, 1);
    options.SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0);
}
