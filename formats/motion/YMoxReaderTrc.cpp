/*
 * Supplies the marker reader with an opened YTrcFile and the TRC defaults, and lets a time-code
 * file replace the start time. InitReadOptions sets its fixed options and then calls
 * ReadTimeCodeFile, which asks the user through the options' message callback before it opens the
 * side file. Each way out of that method other than a successful parse leaves the start time in
 * the options untouched.
 */
#include "formats/motion/YMoxReaderTrc.h"

#include <cstdio>
#include <memory>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YTrcFile.h"
#include "formats/motion/YTrcFormat.h"
#include "formats/motion/YTrcTimeCode.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"

namespace {

// Button texts and answers of the time-code questions.
constexpr char kYesButton[] = "Yes";
constexpr char kNoButton[] = "No";
constexpr char kOkButton[] = "Ok";
constexpr int kYesAnswer = 1;

// Closes the side file however the parse ends.
struct FileCloser {
    // unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

YMoxReaderTrc::YMoxReaderTrc(YMoxObjectManager* manager) : YMoxMarkerReader(manager, kDescription, kPrefix) {}

YMarkerFilePtr YMoxReaderTrc::OpenMarkerFile(const char* path)
{
    YMarkerFilePtr file(YNewOrNull<YTrcFile>());
    if (!file || file->Open(path, "r") != 0)
        return nullptr;
    return file;
}

void YMoxReaderTrc::InitReadOptions(YStreamOptionsMotion& options)
{
    options.SetOption(YStreamOptionsMotion::eUnusedSegments, 1);
    options.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 1);
    options.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 1);
    ReadTimeCodeFile(options);
}

void YMoxReaderTrc::ReadTimeCodeFile(YStreamOptionsMotion& options) const
{
    const YString path = ChangeExtension(GetPath().Buffer(), trcfmt::kTimeCodeExtension);
    // The empty path is tested first, so no lookup is made for a name built from nothing.
    if (GetPath().IsEmpty() || !FileExists(path.Buffer()))
        return;
    const YString name = GetFileName(path.Buffer(), true);
    YString text(trcfmt::kTimeCodeLoad);
    text += name;
    text += trcfmt::kTimeCodeLoadEnd;
    if (options.Message(trcfmt::kTimeCodeTitle, text.Buffer(), kYesButton, kNoButton, nullptr, kYesAnswer) != kYesAnswer)
        return;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.Buffer(), "r"));
    if (!file) {
        text = trcfmt::kTimeCodeCannotOpen;
        text += name;
        static_cast<void>(options.Message(trcfmt::kTimeCodeTitle, text.Buffer(), kOkButton, nullptr, nullptr, 0));
        return;
    }
    // Parsed into a local, so that a half-read time code cannot reach the options.
    YTime start(0);
    if (ParseTimeCodeFile(file.get(), start)) {
        options.SetStartTime(start);
        return;
    }
    text = name;
    text += trcfmt::kTimeCodeInvalid;
    static_cast<void>(options.Message(trcfmt::kTimeCodeTitle, text.Buffer(), kOkButton, nullptr, nullptr, 0));
}
