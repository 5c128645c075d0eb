/*
 * Holds the I/O message table and the file name for both front ends, and forwards progress reports
 * to the options of the running read or write. Without current options a report is dropped.
 */
#include "fileio/YMoxIO.h"

#include <string>

#include "fileio/YStreamOptions.h"

namespace {

// Indexed by EError, so the order of the texts must follow the enumerators.
constexpr const char* kIOMessages[YMoxIO::kErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Out of disk space",
    "Uninitialized filename, use method Initialize(yCharPtr pFilename) first",
    "Unidentified error",
    "Index out of range",
    "Password error",
    "Stream options not set",
};

} // namespace

YMoxIO::YMoxIO(YMoxObjectManager* manager) : mError(kIOMessages, kErrorCount), mManager(manager) {}

YMoxIO::~YMoxIO() = default;

bool YMoxIO::Initialize(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    return true;
}

void YMoxIO::Status(int level, const char* message, const char* detail, float percentage)
{
    if (!mCurrentOptions)
        return;
    if (!detail || !*detail) {
        mCurrentOptions->Progress(level, message, percentage);
        return;
    }
    // Message "Reading" with detail "Bones" is reported as "Reading - Bones". A null message
    // counts as empty here, giving " - Bones".
    std::string text = message ? message : "";
    text += " - ";
    text += detail;
    mCurrentOptions->Progress(level, text.c_str(), percentage);
}

void YMoxIO::GetSdkFileVersion(int& major, int& minor, int& revision)
{
    major = 6;
    minor = 0;
    revision = 0;
}

const char* YMoxIO::GetErrorText(int code) { return code >= 0 && code < kErrorCount ? kIOMessages[code] : ""; }
