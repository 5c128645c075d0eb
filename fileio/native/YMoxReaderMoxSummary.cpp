// The native reader: read options, the Summary section, the content scan,
// scene information and thumbnails.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "fileio/YMoxIO.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "kernel/YAllocationGuard.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YTakeInfo.h"

using namespace moxschema;

namespace {

// Summaries up to this version hold no scene information.
constexpr int kSummaryWithoutSceneInfo = 100;
// Take files of older versions never carried their take in the main file.
constexpr int kTakeInMainFileVersion = 2000;

// The last component of a path written with either separator.
const char* LastPathComponent(const char* path)
{
    // Starting at the path itself means a path without separators comes back whole, as the same
    // pointer, which ResolveTakeFile relies on. "a\b/c" yields "c" and "a/" yields an empty
    // string. The path must not be null, since it is dereferenced at once.
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            last = p + 1;
    return last;
}

} // namespace

// --- read options ------------------------------------------------------------------------

std::unique_ptr<YStreamOptions> YMoxReaderMox::GetReadOptions(bool scanContent)
{
    // A null file makes the other overload use the reader's own open file.
    return GetReadOptions(nullptr, scanContent);
}

// Returns options the caller owns, or null when there is no file, nothing could be filled in or
// the guarded run failed. For the length of the call mFile and mOptions are redirected to the
// chosen file and the new options, because the helpers below work through those two members.
std::unique_ptr<YStreamOptionsMox> YMoxReaderMox::GetReadOptions(YMoxObjectStore* file, bool scanContent)
{
    GetError().ClearLastError();
    // A store passed in wins over the reader's own file, and the reader need not be open for it.
    YMoxObjectStore* use = file ? file : (IsOpen() ? mOwnFile.get() : nullptr);
    if (!use) {
        GetError().SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    std::unique_ptr<YStreamOptionsMox> options;
    YMoxObjectStore* const previousFile = mFile;
    const bool filled = YRunGuarded(
        [&] {
            options = YStreamOptionsMox::Create();
            mFile = use;
            mOptions = options.get();
            return FillReadOptions(scanContent);
        },
        [&](const char* text) { GetError().SetLastError(eUnidentifiedError, text); });
    // Done after the guarded run and not inside it, so that a failed run restores the members too.
    // mOptions has to be cleared because it merely borrows the object that options owns, which is
    // about to be dropped or given away.
    mFile = previousFile;
    mOptions = nullptr;
    if (!filled)
        options.reset();
    return options;
}

// Tries three sources in turn: the block a caller is already reading, a stored Summary, then a
// scan of section 0. False means none applied, and GetReadOptions then returns null.
bool YMoxReaderMox::FillReadOptions(bool scanContent)
{
    // With a section already selected, the Summary search is left out, as it would select other
    // sections under the caller. Without scanContent there is then nothing to report.
    if (mFile->GetSelectedSection() >= 0) {
        // A nested call: the caller's block is the document.
        if (scanContent)
            ReadContentInformation();
        return scanContent;
    }
    int section = -1;
    // A Summary answers the request even when a scan was asked for, so the scan below runs only
    // for files without one.
    if (ReadSummary(section)) {
        DetectLayout(true);
        return true;
    }
    if (!scanContent || !mFile->SelectSection(0))
        return false;
    DetectLayout(false);
    ReadContentInformation();
    // The scanned section is finished before WriteSummary appends another. Neither result matters
    // for the return value, since the options are already filled.
    static_cast<void>(mFile->FinishSection());
    // A file that cannot take a Summary (ASCII, enciphered, read-only) is
    // scanned again next time.
    static_cast<void>(WriteSummary(false));
    return true;
}

// Changes a Summary that exists and does not create one: if none is found, written stays false. It
// also refuses to run while a section of the file is selected, because reading and writing the
// Summary select sections themselves.
bool YMoxReaderMox::UpdateSummary(YStreamOptionsMox* options)
{
    GetError().ClearLastError();
    if (!options || !IsOpen() || mOwnFile->GetSelectedSection() >= 0)
        return false;
    bool written = false;
    YMoxObjectStore* const previousFile = mFile;
    mFile = mOwnFile.get();
    const bool ran = YRunGuarded(
        [&] {
            // The stored Summary is read into a temporary set of options, the caller's changes are
            // laid over it and the result is written. What CopySummaryChanges leaves alone, such
            // as the counts, thus goes back as it was read.
            auto held = YStreamOptionsMox::Create();
            mOptions = held.get();
            int section = -1;
            if (ReadSummary(section)) {
                CopySummaryChanges(*options, *held);
                // Only a Summary in the last section is rewritten in place. Of three sections, one
                // at index 2 equals 3 - 1 and is replaced; one at index 1 stays, and a new one is
                // appended, which ReadSummary finds first because it searches from the end.
                written = WriteSummary(section == mFile->GetSectionCount() - 1);
            }
            // The scene information was made by the manager and is handed back to it here, before
            // the temporary options go out of scope.
            ReplaceSceneInfo(*held, nullptr);
            return true;
        },
        [&](const char* text) { GetError().SetLastError(eUnidentifiedError, text); });
    mFile = previousFile;
    mOptions = nullptr;
    return ran && written;
}

// Carries over the scene information and the take entries, nothing else: the template and password
// flags, the counts and the current take name remain those of the target.
void YMoxReaderMox::CopySummaryChanges(const YStreamOptionsMox& from, YStreamOptionsMox& to)
{
    // When the caller has no scene information, an existing record is emptied but kept. When only
    // the caller has some, a new record is made by the manager, so the target does not share the
    // caller's object.
    YMoxSceneInfo* given = from.GetSceneInfo();
    if (YMoxSceneInfo* info = to.GetSceneInfo()) {
        if (given)
            info->Assign(*given);
        else
            info->Clear();
    } else if (given) {
        if (YMoxSceneInfo* made = GetManager()->CreateSceneInfo()) {
            made->Assign(*given);
            to.SetSceneInfo(made);
        }
    }
    // The file's own takes only: a Summary lists what the file holds.
    const int n = std::min(from.GetTakeInfoCount(), to.GetTakeInfoCount());
    // Takes are paired by position, not by name. With five given and three stored, the first three
    // are assigned and two ignored; with two given, the third stored take stays as read. A caller
    // that reorders its list would therefore write data onto the wrong takes.
    for (int i = 0; i < n; ++i)
        to.GetTakeInfo(i)->Assign(*from.GetTakeInfo(i));
}

void YMoxReaderMox::ReplaceSceneInfo(YStreamOptionsMox& options, YMoxSceneInfo* info)
{
    // The comparison with the new pointer keeps a record from being destroyed when it is set
    // again. Passing null destroys the old record and leaves the options without one.
    if (YMoxSceneInfo* old = options.GetSceneInfo(); old && old != info)
        static_cast<void>(GetManager()->DestroySceneInfo(old));
    options.SetSceneInfo(info);
}

// --- the Summary section ---------------------------------------------------------------------

bool YMoxReaderMox::ReadSummary(int& section)
{
    YMoxObjectStore& file = *mFile;
    // The search runs backwards because WriteSummary may append a newer Summary behind an older
    // one, and the newer must win.
    for (int i = file.GetSectionCount() - 1; i >= 0; --i) {
        // A section that cannot be selected is no error for this search, so the error is cleared
        // and the next one tried.
        if (!file.SelectAppendedSection(i)) {
            file.GetError().ClearLastError();
            continue;
        }
        if (!file.FieldReadBegin(section::kSummary)) {
            static_cast<void>(file.FinishSection());
            continue;
        }
        // Set only on a hit. The field alone counts as a Summary: if its block cannot be read the
        // method still returns true, with the options as they were.
        section = i;
        if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
            ReadSummaryBody();
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
        static_cast<void>(file.FinishSection());
        return true;
    }
    return false;
}

void YMoxReaderMox::ReadSummaryBody()
{
    YMoxObjectStore& file = *mFile;
    YStreamOptionsMox& options = *mOptions;
    // A missing version is taken as one without scene information, so the test further down (100 >
    // 100 is false) skips that part. The takes are read for all versions.
    const int version = file.FieldReadNamedInt(common::kVersion, kSummaryWithoutSceneInfo);
    options.SetTemplate(file.FieldReadNamedInt(summary::kTemplate, 0) != 0);
    options.SetPasswordProtection(file.FieldReadNamedInt(summary::kPasswordProtection, 0) != 0);
    if (file.FieldReadBegin(summary::kContentCount)) {
        if (file.FieldReadBlockBegin()) {
            // The position in this list is the index passed to SetCount. WriteSummary holds the
            // same list in the same order; a change to one needs the same change in the other, or
            // counts change their meaning between writing and reading.
            const char* const names[] = {summary::kModelCount,      summary::kDeviceCount,
                                         summary::kCharacterCount,  summary::kActorCount,
                                         summary::kConstraintCount, summary::kMediaCount};
            // The counts are reported, never used to size anything; a
            // negative one counts nothing.
            for (int i = 0; i < YStreamOptionsMox::kCountCount; ++i)
                options.SetCount(i, std::max(0, file.FieldReadNamedInt(names[i], 0)));
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    if (version > kSummaryWithoutSceneInfo)
        ReplaceSceneInfo(options, ReadSceneInfo());
    ReadTakeList();
}

// Writes what mOptions holds, in the layout ReadSummaryBody reads. Failure is reported by the
// return value alone: the file's error is cleared, because the callers treat a Summary that could
// not be written as no fault of the file.
bool YMoxReaderMox::WriteSummary(bool rewriteLast)
{
    YMoxObjectStore& file = *mFile;
    if (!file.AppendSection(rewriteLast)) {
        file.GetError().ClearLastError();
        return false;
    }
    const YStreamOptionsMox& options = *mOptions;
    file.FieldWriteBegin(section::kSummary);
    file.FieldWriteBlockBegin();
    file.WriteField(common::kVersion, version::kSummary);
    file.WriteField(summary::kTemplate, options.GetTemplate() ? 1 : 0);
    file.WriteField(summary::kPasswordProtection, options.GetPasswordProtection() ? 1 : 0);
    file.FieldWriteBegin(summary::kContentCount);
    file.FieldWriteBlockBegin();
    file.WriteField(common::kVersion, version::kContentCount);
    const char* const names[] = {summary::kModelCount,      summary::kDeviceCount, summary::kCharacterCount,
                                 summary::kActorCount,      summary::kConstraintCount, summary::kMediaCount};
    for (int i = 0; i < YStreamOptionsMox::kCountCount; ++i)
        file.WriteField(names[i], options.GetCount(i));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    if (const YMoxSceneInfo* info = options.GetSceneInfo())
        WriteSceneInfo(*info);
    WriteSummaryTakes();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    // The field writes above are not checked one by one, so both the result of finishing and the
    // last error are examined here; -1 is the value for no error.
    const bool finished = file.FinishSection();
    if (!finished || file.GetLastErrorID() != -1) {
        file.GetError().ClearLastError();
        return false;
    }
    return true;
}

// Mirrors ReadTakeList and ReadTakeListEntry, and must run inside the open Summary block, where
// ReadSummaryBody looks for the takes. No take file name is written, so on reading, the times come
// from the entry itself.
void YMoxReaderMox::WriteSummaryTakes()
{
    YMoxObjectStore& file = *mFile;
    file.FieldWriteBegin(section::kTakes);
    file.FieldWriteBlockBegin();
    file.WriteField(common::kVersion, version::kSummaryTakes);
    file.WriteField(common::kCurrent, mOptions->GetCurrentTakeName().Buffer());
    for (const auto& info : mOptions->GetTakeInfos()) {
        file.FieldWriteBegin(common::kTake);
        file.FieldWriteString(info->mName);
        file.FieldWriteBlockBegin();
        // An empty comment can be left out, since ReadTakeTimes reads a missing one as empty.
        if (!info->mComments.IsEmpty())
            file.WriteField(common::kComments, info->mComments.Buffer());
        file.WriteField(common::kLocalTime, YTimeSpan(info->mLocalTimeStart, info->mLocalTimeStop));
        file.WriteField(common::kReferenceTime, YTimeSpan(info->mReferenceTimeStart, info->mReferenceTimeStop));
        WriteThumbnail(info->GetTakeThumbnail());
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// --- the content scan -----------------------------------------------------------------------

void YMoxReaderMox::ReadContentInformation()
{
    // Fills mOptions from the section or block currently selected. The rewind at the start makes
    // the scan independent of what was read before; the one at the end lets the caller read the
    // same fields again from the beginning.
    YMoxObjectStore& file = *mFile;
    YStreamOptionsMox& options = *mOptions;
    file.FieldReadRewind();
    options.SetPasswordProtection(file.IsProtected());
    Status("Retrieving content information", 0.0f);
    // Models, devices, characters and actors are counted as fields of the current level.
    // Constraints and media lie in nested blocks, so they have counting methods of their own.
    options.SetCount(YStreamOptionsMox::eCountModel, file.FieldReadGetInstanceCount(kind::kModel));
    ScanModelNames();
    options.SetCount(YStreamOptionsMox::eCountDevice, file.FieldReadGetInstanceCount(readorder::kDevice));
    options.SetCount(YStreamOptionsMox::eCountCharacter, file.FieldReadGetInstanceCount(readorder::kCharacter));
    options.SetCount(YStreamOptionsMox::eCountActor, file.FieldReadGetInstanceCount(readorder::kActor));
    options.SetCount(YStreamOptionsMox::eCountConstraint, CountConstraints());
    options.SetCount(YStreamOptionsMox::eCountMedia, CountClips());
    ReadTakeList();
    ReadContentSceneInfo();
    file.FieldReadRewind();
}

void YMoxReaderMox::ScanModelNames()
{
    YMoxObjectStore& file = *mFile;
    const int n = file.FieldReadGetInstanceCount(kind::kModel);
    for (int i = 0; i < n; ++i) {
        if (!file.FieldReadBeginInstance(kind::kModel, i))
            continue;
        const char* name = file.FieldReadString();
        // The part after the last colon is compared, so a name such as "Model::Spot" is tested as
        // "Spot"; a name without a colon is tested whole.
        const char* colon = name ? std::strrchr(name, ':') : nullptr;
        const bool found = name && std::strcmp(colon ? colon + 1 : name, summary::kTemplateNodeName) == 0;
        // The comparison is finished before the field is closed, and the text pointer is not used
        // afterwards.
        file.FieldReadEnd();
        if (found) {
            // One match settles it, so the remaining models are not looked at. Without a match the
            // flag is left as it was, not set to false.
            mOptions->SetTemplate(true);
            return;
        }
    }
}

int YMoxReaderMox::CountConstraints()
{
    YMoxObjectStore& file = *mFile;
    int count = 0;
    if (!file.FieldReadBegin(readorder::kConstraints))
        return 0;
    if (file.FieldReadBlockBegin()) {
        // Constraints sit inside groups, so the total is the sum over the groups; a group that
        // cannot be opened adds nothing.
        const int groups = file.FieldReadGetInstanceCount(readorder::kGroup);
        for (int i = 0; i < groups; ++i) {
            if (!file.FieldReadBeginInstance(readorder::kGroup, i))
                continue;
            if (file.FieldReadBlockBegin()) {
                const int n = file.FieldReadGetInstanceCount(readorder::kConstraint);
                // The sum stops at the largest int. The test subtracts because the addition itself
                // could overflow, which is undefined for signed integers: with count at INT32_MAX
                // - 2 and n at 5, 5 > 2 holds and the total becomes INT32_MAX.
                count = n > INT32_MAX - count ? INT32_MAX : count + n;
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return count;
}

int YMoxReaderMox::CountClips()
{
    YMoxObjectStore& file = *mFile;
    int count = 0;
    if (!file.FieldReadBegin(readorder::kMedia))
        return 0;
    if (file.FieldReadBlockBegin()) {
        // The same field name is used on two levels: this outer field is the container, and the
        // instances counted inside its block are the single entries.
        if (file.FieldReadBegin(readorder::kVideo)) {
            if (file.FieldReadBlockBegin()) {
                const int n = file.FieldReadGetInstanceCount(readorder::kVideo);
                for (int i = 0; i < n; ++i) {
                    if (!file.FieldReadBeginInstance(readorder::kVideo, i))
                        continue;
                    if (file.FieldReadBlockBegin()) {
                        const char* type = file.FieldReadNamedString(common::kType, "");
                        // Only entries of the clip type are counted, so the result can be lower
                        // than the number of entries.
                        count += type && std::strcmp(type, readorder::kClipType) == 0 ? 1 : 0;
                        file.FieldReadBlockEnd();
                    }
                    file.FieldReadEnd();
                }
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return count;
}

void YMoxReaderMox::ReadContentSceneInfo()
{
    YMoxObjectStore& file = *mFile;
    if (!file.FieldReadBegin(readorder::kGenericPersistence))
        return;
    if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
        // If the block holds no usable scene information, ReadSceneInfo returns null and a record
        // already in the options is destroyed and removed.
        ReplaceSceneInfo(*mOptions, ReadSceneInfo());
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// --- the take list ---------------------------------------------------------------------------

void YMoxReaderMox::ReadTakeList()
{
    YMoxObjectStore& file = *mFile;
    YStreamOptionsMox& options = *mOptions;
    // Old entries are dropped before the field is looked for, so a file without takes gives an
    // empty list and not the previous one. The same method serves the Summary and the content
    // scan.
    options.ClearTakeInfos();
    options.SetCurrentTakeName("");
    bool currentFound = false;
    if (file.FieldReadBegin(section::kTakes)) {
        if (file.FieldReadBlockBegin()) {
            options.SetCurrentTakeName(file.FieldReadNamedString(common::kCurrent, ""));
            const int n = file.FieldReadGetInstanceCount(common::kTake);
            for (int i = 0; i < n; ++i) {
                if (!file.FieldReadBeginInstance(common::kTake, i))
                    continue;
                YTakeInfo info;
                info.mName = file.FieldReadString();
                info.mImportName = info.mName;
                if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
                    ReadTakeListEntry(info);
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
                // Compared with the stored current name as the entries go by, since that name may
                // refer to a take the list does not hold.
                currentFound = currentFound || info.mName == options.GetCurrentTakeName();
                static_cast<void>(options.AddTakeInfo(info));
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // The current take has to be one of the list. If the file says "Walk" but lists "Run" and
    // "Idle", "Run" becomes current; with no takes the name is empty.
    if (!currentFound)
        options.SetCurrentTakeName(options.GetTakeInfoCount() > 0 ? options.GetTakeInfo(0)->mName.Buffer() : "");
}

// An entry may name a separate take file. If that opens, its comments and times are used and no
// thumbnail is read; otherwise the entry itself is read, unless the file is too old to hold the
// take.
void YMoxReaderMox::ReadTakeListEntry(YTakeInfo& info)
{
    YMoxObjectStore& file = *mFile;
    if (file.FieldReadBegin(common::kFileName)) {
        const YString fileName(file.FieldReadString());
        file.FieldReadEnd();
        YString path;
        YMoxFieldFile takeFile;
        if (ResolveTakeFile(fileName, path) && takeFile.OpenFile(path, false, true)) {
            ReadTakeTimes(takeFile, info);
            static_cast<void>(takeFile.ProjectClose());
            return;
        }
        // Version 1999 stops here and leaves the comments and times as YTakeInfo starts them;
        // version 2000 goes on to read them from the main file.
        if (file.GetFileVersion() < kTakeInMainFileVersion)
            return;
    }
    ReadTakeTimes(file, info);
    info.SetTakeThumbnail(ReadThumbnail());
}

bool YMoxReaderMox::ResolveTakeFile(const char* fileName, YString& path)
{
    // The path is emptied first so that a false return does not leave an earlier path behind.
    // Without a project folder there is nowhere to look, and the answer is false without a note.
    path.Clear();
    const char* folder = mFile->GetProjectFolder();
    if (!fileName || !folder || !*folder)
        return false;
    // A take file lies beside the scene: whatever folders the file names,
    // only its last component is looked up, inside the project folder.
    const char* last = LastPathComponent(fileName);
    // Refuses what is no plain file name: an empty component, as in "takes/", the two dot names,
    // and anything with a colon, such as "C:walk", which has no separator to cut at.
    if (!*last || std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0 || std::strchr(last, ':')) {
        YString text("Take file name \"");
        text += fileName;
        text += "\" refused: it names no file inside the project folder";
        Note(text);
        return false;
    }
    // A comparison of pointers: they differ exactly when LastPathComponent found a separator and
    // cut folders off, as from "takes\walk" to "walk". The lookup goes on, but the note records
    // the change.
    if (last != fileName) {
        YString text("Take file name \"");
        text += fileName;
        text += "\" read as \"";
        text += last;
        text += "\" inside the project folder";
        Note(text);
    }
    path = mFile->GetAbsoluteFilePath(last);
    return true;
}

// Takes its source as a parameter because the fields have the same names in a separate take file
// and in the main file's entry.
void YMoxReaderMox::ReadTakeTimes(YMoxFieldFile& source, YTakeInfo& info)
{
    info.mComments = source.FieldReadNamedString(common::kComments, "");
    const YTimeSpan local = source.FieldReadNamedTimeSpan(common::kLocalTime);
    const YTimeSpan reference = source.FieldReadNamedTimeSpan(common::kReferenceTime);
    info.mLocalTimeStart = local.GetStart();
    info.mLocalTimeStop = local.GetStop();
    info.mReferenceTimeStart = reference.GetStart();
    info.mReferenceTimeStop = reference.GetStop();
}

// --- thumbnails and scene information ----------------------------------------------------------

YMoxThumbnail* YMoxReaderMox::ReadThumbnail()
{
    // Reads the thumbnail of whichever block is open, a take entry or the scene information. Null
    // stands for a missing field, a missing block and a picture ReadThumbnailBody turns down.
    YMoxObjectStore& file = *mFile;
    if (!file.FieldReadBegin(common::kThumbnail))
        return nullptr;
    YMoxThumbnail* thumbnail = nullptr;
    if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
        thumbnail = ReadThumbnailBody();
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return thumbnail;
}

YMoxThumbnail* YMoxReaderMox::ReadThumbnailBody()
{
    YMoxObjectStore& file = *mFile;
    static_cast<void>(file.FieldReadNamedInt(common::kVersion, version::kThumbnail));
    const int format = file.FieldReadNamedInt(thumbnail::kFormat, 0);
    const int size = file.FieldReadNamedInt(thumbnail::kSize, 0);
    const int encoding = file.FieldReadNamedInt(thumbnail::kImageEncoding, 0);
    // Only encoding 0 is read, and size 0 means there is no picture; both end without a note,
    // unlike the wrong sizes below.
    if (encoding != 0 || size == 0)
        return nullptr;
    // Only the two sizes a thumbnail has: any other would size its pixels
    // from the file (and size x size x 4 overflows from 23,171 on).
    if (size != YMoxThumbnail::kSmallSize && size != YMoxThumbnail::kLargeSize) {
        YString text("Thumbnail of size ");
        text += std::to_string(size).c_str();
        text += " refused: thumbnails are 64 or 128 pixels wide";
        Note(text);
        return nullptr;
    }
    YMoxThumbnail* thumbnail = GetManager()->CreateThumbnail();
    if (!thumbnail)
        return nullptr;
    thumbnail->SetDataFormat(format);
    thumbnail->SetSize(size);
    uint8_t* pixels = thumbnail->GetThumbnailImage();
    // The byte count comes from the thumbnail object after its format and size are set, not from
    // the file.
    const int bytes = pixels ? thumbnail->GetSizeInBytes() : 0;
    if (bytes > 0 && file.FieldReadBegin(thumbnail::kImageData)) {
        // The smaller of buffer and field sets the limit. At four bytes a pixel a 64-wide image
        // has 64 x 64 x 4 = 16384 bytes: of 20000 values the first 16384 are stored, while 1000
        // values fill 1000 bytes and leave the rest as created.
        const int n = std::min(bytes, file.FieldReadGetRemainingCount());
        for (int i = 0; i < n; ++i)
            pixels[i] = static_cast<uint8_t>(file.FieldReadInt() & 0xff);
        file.FieldReadEnd();
    }
    return thumbnail;
}

void YMoxReaderMox::WriteThumbnail(const YMoxThumbnail* thumbnail)
{
    // Nothing is written for an empty thumbnail; ReadThumbnail reports the missing field as null.
    if (!thumbnail || thumbnail->GetSize() == 0)
        return;
    YMoxObjectStore& file = *mFile;
    file.FieldWriteBegin(common::kThumbnail);
    file.FieldWriteBlockBegin();
    file.WriteField(common::kVersion, version::kThumbnail);
    file.WriteField(thumbnail::kFormat, thumbnail->GetDataFormat());
    file.WriteField(thumbnail::kSize, thumbnail->GetSize());
    // Must stay 0, the one encoding ReadThumbnailBody accepts, and the pixels below are written to
    // match it: one integer for each byte.
    file.WriteField(thumbnail::kImageEncoding, 0);
    file.FieldWriteBegin(thumbnail::kImageData);
    const uint8_t* pixels = thumbnail->GetThumbnailImage();
    const int n = pixels ? thumbnail->GetSizeInBytes() : 0;
    for (int i = 0; i < n; ++i)
        file.FieldWriteInt(pixels[i]);
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

YMoxSceneInfo* YMoxReaderMox::ReadSceneInfo()
{
    YMoxObjectStore& file = *mFile;
    if (!file.FieldReadBegin(kind::kSceneInfo))
        return nullptr;
    YMoxSceneInfo* info = nullptr;
    if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
        // The type checked is the field inside the block, not the one in the object header, which
        // is not read here.
        const YString type(file.FieldReadNamedString(common::kType, ""));
        info = ReadSceneInfoBody(type);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return info;
}

YMoxSceneInfo* YMoxReaderMox::ReadSceneInfoBody(const char* type)
{
    // The type is compared without regard to case. Any other type gives null before a record is
    // made, so nothing has to be handed back to the manager.
    if (!type || YString(type).CompareNoCase(sceneinfo::kObjectType) != 0)
        return nullptr;
    YMoxSceneInfo* info = GetManager()->CreateSceneInfo();
    if (!info)
        return nullptr;
    YMoxObjectStore& file = *mFile;
    static_cast<void>(file.FieldReadNamedInt(common::kVersion, 0));
    // The record is still open at this point, so the thumbnail read is the scene's own and not
    // that of a take.
    info->SetSceneThumbnail(ReadThumbnail());
    if (file.FieldReadBegin(sceneinfo::kMetaData)) {
        if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
            static_cast<void>(file.FieldReadNamedInt(common::kVersion, 0));
            // Ties each field name to the member it fills; WriteSceneInfo holds the matching list,
            // and a text added to only one of them would be lost on the way through a file. Absent
            // texts become empty.
            const std::pair<const char*, YString*> texts[] = {
                {sceneinfo::kTitle, &info->mTitle},       {sceneinfo::kSubject, &info->mSubject},
                {sceneinfo::kAuthor, &info->mAuthor},     {sceneinfo::kKeywords, &info->mKeywords},
                {sceneinfo::kRevision, &info->mRevision}, {sceneinfo::kComment, &info->mComment}};
            for (const auto& [name, text] : texts)
                *text = file.FieldReadNamedString(name, "");
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    return info;
}

void YMoxReaderMox::WriteSceneInfo(const YMoxSceneInfo& info)
{
    YMoxObjectStore& file = *mFile;
    // The writer's object header: the record's fixed name and type.
    file.FieldWriteBegin(kind::kSceneInfo);
    file.FieldWriteString(sceneinfo::kObjectName);
    file.FieldWriteString(sceneinfo::kObjectType);
    file.FieldWriteBlockBegin();
    // Repeats the type from the header because ReadSceneInfoBody looks for it here; without this
    // field the record would be rejected on reading.
    file.WriteField(common::kType, sceneinfo::kObjectType);
    file.WriteField(common::kVersion, version::kSceneInfo);
    WriteThumbnail(info.GetSceneThumbnail());
    file.FieldWriteBegin(sceneinfo::kMetaData);
    file.FieldWriteBlockBegin();
    file.WriteField(common::kVersion, version::kMetaData);
    const std::pair<const char*, const YString*> texts[] = {
        {sceneinfo::kTitle, &info.mTitle},       {sceneinfo::kSubject, &info.mSubject},
        {sceneinfo::kAuthor, &info.mAuthor},     {sceneinfo::kKeywords, &info.mKeywords},
        {sceneinfo::kRevision, &info.mRevision}, {sceneinfo::kComment, &info.mComment}};
    // Empty texts are written too, unlike a take's empty comment; both read back as empty.
    for (const auto& [name, text] : texts)
        file.WriteField(name, text->Buffer());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}
