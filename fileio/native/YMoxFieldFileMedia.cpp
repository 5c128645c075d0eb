// Field file: side folders, path queries, extraction of embedded media and
// the safe-save swap.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFieldFilePaths.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YPath.h"
#include "platform/FileSystem.h"

namespace {

std::string LowerCase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && !moxpath::EndsWithSeparator(folder))
        folder += '/';
    return folder;
}

// Creates the folder (and the folders above it) when missing; true only
// when it is a real folder afterwards, never a symbolic link to one.
bool MakeFolder(const std::string& folder)
{
    if (moxpath::IsRealFolder(folder))
        return true;
    return CreateFolderPath(WithSeparator(folder).c_str()) && moxpath::IsRealFolder(folder);
}

bool IsFile(const std::string& path)
{
    return moxpath::KindOf(path) == platform::kFsFile;
}

// The target in folder d for the name f, numbered past the names in use.
std::string UniqueTarget(const std::string& d, const std::string& f,
                         const std::unordered_set<std::string, YKeyedNameHash>& used)
{
    std::string t = d + f;
    for (int n = 1; used.count(LowerCase(t)); ++n) {
        const std::string numbered = d + std::to_string(n) + "/";
        t = numbered + f;
        if (!used.count(LowerCase(t)))
            MakeFolder(numbered);
    }
    return t;
}

// Creates a new file for writing; never through a symbolic link (an
// existing regular file is replaced, anything else refused).
bool OpenNewFile(YFile& file, const std::string& path)
{
    const std::string folder = moxpath::FolderOf(path);
    if (!folder.empty() && !moxpath::IsRealFolder(folder))
        return false;
    const platform::FsKind kind = moxpath::KindOf(path);
    if (kind == platform::kFsFile)
        RemoveFile(YString(path.c_str()));
    else if (kind != platform::kFsMissing)
        return false;
    return file.Open(path.c_str(), "wbx");
}

// Makes the swap durable: the folder's entry for the new name reaches the disk.
void SyncFolderOf(const std::string& path)
{
    const std::string folder = moxpath::WithoutTrailingSeparator(moxpath::FolderOf(path));
    // The new file already stands under its name: a folder that cannot be
    // synced only leaves the rename to the system's own schedule, and there
    // is nothing left to undo.
    (void)platform::FsSyncFolder(folder.empty() ? "." : folder.c_str());
}

// Removes the project data a scene kept beside its file; a message when it
// cannot. Only a real folder is removed, never what a link points to. While
// the data folder exists it is read instead of the file, so it leaves its
// name in one step (a rename) before it is deleted: a failure or a kill while
// deleting leaves the rest under the other name, never a part of the old
// data standing in for the new file.
std::string RemoveOldDataFolder(const std::string& target)
{
    // The message names the folder that remains.
    auto failed = [](const std::string& folder) {
        return "Failed at remove the older version of the file " + folder + ". File will remain on disk";
    };
    const std::string dataFolder = moxpath::SideFolder(target, moxfmt::kDataFolderExtension);
    if (!moxpath::IsRealFolder(dataFolder))
        return std::string();
    std::string aside;
    if (!platform::FsMoveFolderAside(dataFolder.c_str(), &aside))
        return failed(dataFolder);
    SyncFolderOf(target);
    return DeleteFolderTree(aside.c_str(), true) ? failed(aside) : std::string();
}

} // namespace

const char* YMoxFieldFile::GetSideFolder(const char* extension, bool create)
{
    mScratchPath = "";
    if (!extension || mPath.empty())
        return mScratchPath;
    const std::string folder = moxpath::SideFolder(mPath, extension);
    if (moxpath::IsRealFolder(folder)) {
        mScratchPath = folder.c_str();
        return mScratchPath;
    }
    if (!create)
        return mScratchPath;
    if (!MakeFolder(folder)) {
        const std::string text = "Unable to create directory " + folder;
        mError.SetLastError(eFolderNotCreated, text.c_str());
    }
    mScratchPath = folder.c_str();
    return mScratchPath;
}

const char* YMoxFieldFile::GetRelativeFilePath(const char* path)
{
    // Without a project folder there is nothing to be relative to.
    if (!path || mProjectFolder.empty()) {
        mScratchPath = path ? path : "";
        return mScratchPath;
    }
    mScratchPath = MakeRelativeFilePath(WithSeparator(mProjectFolder).c_str(), path);
    return mScratchPath;
}

const char* YMoxFieldFile::GetRelativeFilePathFull(const char* path)
{
    if (!path || mProjectFolder.empty()) {
        mScratchPath = path ? path : "";
        return mScratchPath;
    }
    mScratchPath = GetRelativePath(WithSeparator(mProjectFolder).c_str(), path);
    return mScratchPath;
}

const char* YMoxFieldFile::GetAbsoluteFilePath(const char* path)
{
    // An absolute path (a root, a drive or a network prefix) is kept as it
    // stands; a relative one is joined to the project folder.
    if (!path || !IsRelativePath(path) || mProjectFolder.empty()) {
        mScratchPath = path ? path : "";
        return mScratchPath;
    }
    mScratchPath = MakeAbsolutePath(mProjectFolder.c_str(), path);
    return mScratchPath;
}

const char* YMoxFieldFile::GetTempFileName(const char* path)
{
    // One text per thread: threads that save their own scenes ask at once.
    static thread_local std::string sTemp;
    std::string p = path ? path : "";
    if (!HasExtension(p.c_str(), moxfmt::kNativeExtension))
        p += ".mox";
    sTemp = moxpath::ToStd(ChangeExtension(p.c_str(), moxfmt::kTempExtension));
    return sTemp.c_str();
}

namespace {

// The folder media are extracted into: the destination folder when one is
// given, else the scene's media folder, else the temporary folder.
std::string MediaFolder(const std::string& scenePath, const char* destinationFolder)
{
    if (destinationFolder && *destinationFolder) {
        std::string d = WithSeparator(destinationFolder);
        MakeFolder(d);
        return d;
    }
    if (!scenePath.empty()) {
        const std::string media = moxpath::SideFolder(scenePath, moxfmt::kMediaFolderExtension);
        if (MakeFolder(media))
            return media;
    }
    return moxpath::ToStd(GetTemporaryFolder());
}

// Opens a new file for the name in folder d, numbered past the names in
// use, into t; when it cannot be made there, and nothing stands under that
// name, in the temporary folder. The error an open left is cleared.
bool OpenMediaTarget(YFile& file, std::string& t, const std::string& d, const std::string& name,
                     const std::unordered_set<std::string, YKeyedNameHash>& used, YError& error)
{
    t = UniqueTarget(d, name, used);
    if (OpenNewFile(file, t))
        return true;
    error.ClearLastError();
    if (IsFile(t))
        return false;
    const std::string alternative = UniqueTarget(moxpath::ToStd(GetTemporaryFolder()), name, used);
    if (!OpenNewFile(file, alternative))
        return false;
    t = alternative;
    return true;
}

// Writes the data into the opened file t; a file left empty or partly
// written is removed again.
bool WriteMediaFile(YFile& file, const std::string& t, const void* data, uint32_t length, bool* written)
{
    bool ok = true;
    if (length > 0 && data)
        ok = file.Write(data, length) == length;
    ok = file.Close() && ok;
    if (written)
        *written = true;
    if (length > 0 && ok)
        return true;
    RemoveFile(YString(t.c_str()));
    if (written)
        *written = false;
    return false;
}

} // namespace

bool YMoxFieldFile::PointAtMedia(YString& path, YString& relativePath, const std::string& media)
{
    path = media.c_str();
    relativePath = GetRelativeFilePath(media.c_str());
    return true;
}

// A file that could not be written may be there already: where it was to
// go, where the scene recorded it, or at its recorded relative path.
bool YMoxFieldFile::FindExistingMedia(YString& path, YString& relativePath, const std::string& t,
                                      const std::string& recorded)
{
    const std::string joined =
        relativePath.IsOk() && !relativePath.IsEmpty()
            ? moxpath::ToStd(MakeAbsolutePath(GetCurrentPath(), relativePath.Buffer()))
            : std::string();
    for (const std::string& candidate : {t, recorded, joined})
        if (!candidate.empty() && IsFile(candidate))
            return PointAtMedia(path, relativePath, candidate);
    return false;
}

bool YMoxFieldFile::ExtractEmbeddedMedia(YString& path, YString& relativePath,
                                         const char* destinationFolder, bool* written)
{
    if (written)
        *written = false;
    uint32_t length = 0;
    const void* data = FieldReadRaw(&length);

    // Only the last component of the recorded name is used, so a file
    // cannot place its media outside the destination folder.
    const std::string recorded = path.IsOk() ? path.Buffer() : "";
    const std::string name = moxpath::LastComponent(recorded);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string d = MediaFolder(mPath, destinationFolder);
    const std::string recordedKey = LowerCase(recorded);
    if (mMediaNames.count(recordedKey))
        return PointAtMedia(path, relativePath, d + name);

    YFile file;
    std::string t;
    if (!OpenMediaTarget(file, t, d, name, mMediaNames, mError))
        return FindExistingMedia(path, relativePath, t, recorded);
    mMediaNames.insert(recordedKey);
    mMediaNames.insert(LowerCase(t));
    return WriteMediaFile(file, t, data, length, written) && PointAtMedia(path, relativePath, t);
}

bool YMoxFieldFile::SafeSaveCommit(const char* path, char* message, size_t messageSize)
{
    std::string target = path ? path : "";
    if (!HasExtension(target.c_str(), moxfmt::kNativeExtension))
        target += ".mox";
    const std::string temp = GetTempFileName(path);
    std::string text;

    // The new file takes the permissions of the scene it replaces, and its
    // bytes reach the disk before it takes the target's name, so a power cut
    // never leaves an empty or partial file under that name. Until the rename
    // succeeds nothing of the old scene changes: neither its file nor its
    // data folder.
    const bool synced = IsFile(temp) && platform::FsSetReplacementMode(temp.c_str(), target.c_str()) &&
                        platform::FsSyncFile(temp.c_str());
    const platform::FsKind kind = moxpath::KindOf(target);
    if (kind != platform::kFsMissing) {
        // The new file replaces the old one in one step (rename), so a
        // failure leaves the previous file whole. A read-only scene, and
        // anything that is not a plain file, is not replaced.
        if (kind != platform::kFsFile || IsFileReadOnly(target.c_str()) || !synced ||
            RenameFileUtf8(YString(temp.c_str()), YString(target.c_str())) != 0) {
            text = "Can't overwrite " + target + ". File is read-only.";
        } else {
            SyncFolderOf(target);
            text = RemoveOldDataFolder(target);
        }
    } else if (!synced || RenameFileUtf8(YString(temp.c_str()), YString(target.c_str())) != 0) {
        text = "Failed at renaming the new saved " + temp + " file to " + target +
               "   Current saved file will be named " + temp;
    } else {
        // A data folder left without its file would be read instead of the
        // new file.
        SyncFolderOf(target);
        text = RemoveOldDataFolder(target);
    }
    if (text.empty())
        return false;
    if (message && messageSize > 0)
        std::snprintf(message, messageSize, "%s", text.c_str());
    return true;
}
