/*
 * Gives YMoxMarkerWriter its TRC side: a description, a YTrcFile opened for writing to carry the
 * markers, and the option values an export starts from.
 */
#include "formats/motion/YMoxWriterTrc.h"

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YTrcFile.h"
#include "kernel/YAllocationGuard.h"

namespace {

constexpr char kDescription[] = "Motion Analysis TRC File Exporter";
constexpr char kOpenMode[] = "w";

} // namespace

YMoxWriterTrc::YMoxWriterTrc(YMoxObjectManager* manager) : YMoxMarkerWriter(manager, kDescription) {}

YMoxWriterTrc::~YMoxWriterTrc() = default;

YMarkerFilePtr YMoxWriterTrc::CreateMarkerFile(const char* path)
{
    // A failed allocation arrives in OpenMarkerFile as an empty pointer, since YNewOrNull answers
    // null instead of throwing.
    return OpenMarkerFile(YMarkerFilePtr(YNewOrNull<YTrcFile>()), path, kOpenMode);
}

void YMoxWriterTrc::InitWriteOptions(YStreamOptionsMotion& options)
{
    options.SetOption(YStreamOptionsMotion::eUnusedSegments, 1);
    options.SetOption(YStreamOptionsMotion::eExportGapsAsValidData, 0);
    options.SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0);
}
