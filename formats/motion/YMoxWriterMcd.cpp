/*
 * Gives YMoxMarkerWriter the parts that depend on the format: the description chosen by the
 * constructor's flag, a new YMcdFile opened for writing, and the default options.
 */
#include "formats/motion/YMoxWriterMcd.h"

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMcdFile.h"
#include "kernel/YAllocationGuard.h"

namespace {

constexpr char kAoaDescription[] = "Adaptive Optics AOA File Exporter";
constexpr char kMcdDescription[] = "Superfluo MCD File Exporter";
constexpr char kOpenMode[] = "w";

} // namespace

YMoxWriterMcd::YMoxWriterMcd(YMoxObjectManager* manager, int flag)
    : YMoxMarkerWriter(manager, flag != 0 ? kMcdDescription : kAoaDescription)
{
}

YMoxWriterMcd::~YMoxWriterMcd() = default;

YMarkerFilePtr YMoxWriterMcd::CreateMarkerFile(const char* path)
{
    // YNewOrNull yields null when memory runs out, so OpenMarkerFile can be handed an empty
    // pointer.
    return OpenMarkerFile(YMarkerFilePtr(YNewOrNull<YMcdFile>()), path, kOpenMode);
}

void YMoxWriterMcd::InitWriteOptions(YStreamOptionsMotion& options)
{
    options.SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0);
}
