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
#include "platform/FileSystem.h"

namespace {

std::string LowerCase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!cur.empty() && cur != ".") {
                if (cur == ".." && !parts.empty() && parts.back() != "..")
                    parts.pop_back();
                else
                    parts.push_back(cur);
            }
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty() && cur != ".") {
        if (cur == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else
            parts.push_back(cur);
    }
    return parts;
}

// path relative to folder; both absolute or both relative to one place.
std::string RelativeTo(const std::string& folder, const std::string& path)
{
    if (folder.empty())
        return path;
    const bool folderRooted = !folder.empty() && folder[0] == '/';
    const bool pathRooted = !path.empty() && path[0] == '/';
    if (folderRooted != pathRooted)
        return path;
    const std::vector<std::string> a = SplitComponents(folder);
    const std::vector<std::string> b = SplitComponents(path);
    size_t i = 0;
    while (i < a.size() && i + 1 < b.size() && LowerCase(a[i]) == LowerCase(b[i]))
        ++i;
    std::string out;
    for (size_t k = i; k < a.size(); ++k)
        out += "../";
    for (size_t k = i; k < b.size(); ++k) {
        out += b[k];
        if (k + 1 < b.size())
            out += '/';
    }
    return out;
}

std::string TemporaryFolder()
{
    const char* t = platform::FsGetEnvironment("TMPDIR");
    std::string folder = (t && *t) ? t : "/tmp";
    if (!moxpath::EndsWithSeparator(folder))
        folder += '/';
    return folder;
}

bool MakeFolder(const std::string& folder)
{
    const std::string f = moxpath::WithoutTrailingSeparator(folder);
    if (moxpath::IsFolder(f))
        return true;
    return platform::FsMakeFolder(f.c_str()) == 0 && moxpath::IsFolder(f);
}

bool IsFile(const std::string& path)
{
    return moxpath::KindOf(path) == platform::kFsFile;
}

// The target in folder d for the name f, numbered past the names in use.
std::string UniqueTarget(const std::string& d, const std::string& f,
                         const std::unordered_set<std::string>& used)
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
    if (!folder.empty() && !moxpath::IsFolder(folder))
        return false;
    const platform::FsKind kind = moxpath::KindOf(path);
    if (kind == platform::kFsFile)
        platform::FsRemoveFile(path.c_str());
    else if (kind != platform::kFsMissing)
        return false;
    return file.Open(path.c_str(), "wbx");
}

} // namespace

const char* YMoxFieldFile::GetSideFolder(const char* extension, bool create)
{
    mScratchPath = "";
    if (!extension || mPath.empty())
        return mScratchPath;
    const std::string folder = moxpath::SideFolder(mPath, extension);
    if (moxpath::IsFolder(folder)) {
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
    if (!path) {
        mScratchPath = "";
        return mScratchPath;
    }
    std::string folder = mProjectFolder;
    if (!folder.empty() && !moxpath::EndsWithSeparator(folder))
        folder += '/';
    mScratchPath = RelativeTo(folder, path).c_str();
    return mScratchPath;
}

const char* YMoxFieldFile::GetRelativeFilePathFull(const char* path)
{
    if (!path) {
        mScratchPath = "";
        return mScratchPath;
    }
    std::string current;
    platform::FsGetCurrentFolder(&current);
    if (!current.empty() && !moxpath::EndsWithSeparator(current))
        current += '/';
    const std::string folder = moxpath::IsAbsolute(mProjectFolder) ? mProjectFolder : current + mProjectFolder;
    const std::string full = moxpath::IsAbsolute(path) ? std::string(path) : current + path;
    mScratchPath = RelativeTo(folder, full).c_str();
    return mScratchPath;
}

const char* YMoxFieldFile::GetAbsoluteFilePath(const char* path)
{
    if (!path) {
        mScratchPath = "";
        return mScratchPath;
    }
    const std::string p = path;
    if (moxpath::IsAbsolute(p) || mProjectFolder.empty()) {
        mScratchPath = path;
        return mScratchPath;
    }
    std::string folder = mProjectFolder;
    if (!moxpath::EndsWithSeparator(folder))
        folder += '/';
    mScratchPath = (folder + p).c_str();
    return mScratchPath;
}

const char* YMoxFieldFile::GetTempFileName(const char* path)
{
    static std::string sTemp;
    std::string p = path ? path : "";
    if (!moxpath::HasExtension(p, moxfmt::kNativeExtension))
        p += ".mox";
    sTemp = moxpath::ChangeExtension(p, moxfmt::kTempExtension);
    return sTemp.c_str();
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

    std::string d;
    bool fromMediaFolder = false;
    if (!destinationFolder || !*destinationFolder) {
        if (!mPath.empty()) {
            const std::string media = moxpath::SideFolder(mPath, moxfmt::kMediaFolderExtension);
            if (MakeFolder(media)) {
                d = media;
                fromMediaFolder = true;
            }
        }
        if (d.empty())
            d = TemporaryFolder();
    } else {
        d = destinationFolder;
        if (!moxpath::EndsWithSeparator(d))
            d += '/';
        MakeFolder(d);
    }
    (void)fromMediaFolder;

    const std::string recordedKey = LowerCase(recorded);
    if (mMediaNames.count(recordedKey)) {
        const std::string t = d + name;
        path = t.c_str();
        relativePath = GetRelativeFilePath(t.c_str());
        return true;
    }

    std::string t = UniqueTarget(d, name, mMediaNames);
    YFile file;
    bool opened = OpenNewFile(file, t);
    if (!opened) {
        mError.ClearLastError();
        if (!IsFile(t)) {
            const std::string alternative = UniqueTarget(TemporaryFolder(), name, mMediaNames);
            if (OpenNewFile(file, alternative)) {
                opened = true;
                t = alternative;
            }
        }
    }
    if (opened) {
        mMediaNames.insert(recordedKey);
        mMediaNames.insert(LowerCase(t));
        bool ok = true;
        if (length > 0 && data)
            ok = file.Write(data, length) == length;
        ok = file.Close() && ok;
        if (written)
            *written = true;
        if (length > 0 && ok) {
            path = t.c_str();
            relativePath = GetRelativeFilePath(t.c_str());
            return true;
        }
        platform::FsRemoveFile(t.c_str());
        if (written)
            *written = false;
        return false;
    }

    std::string current;
    platform::FsGetCurrentFolder(&current);
    if (!current.empty() && !moxpath::EndsWithSeparator(current))
        current += '/';
    const std::string joined = current + (relativePath.IsOk() ? relativePath.Buffer() : "");
    for (const std::string& candidate : {t, recorded, joined}) {
        if (!candidate.empty() && IsFile(candidate)) {
            path = candidate.c_str();
            relativePath = GetRelativeFilePath(candidate.c_str());
            return true;
        }
    }
    return false;
}

bool YMoxFieldFile::SafeSaveCommit(const char* path, char* message, size_t messageSize)
{
    std::string target = path ? path : "";
    if (!moxpath::HasExtension(target, moxfmt::kNativeExtension))
        target += ".mox";
    const std::string temp = GetTempFileName(path);
    std::string text;

    platform::FsStatus status;
    const bool targetExists = platform::FsGetStatus(target.c_str(), &status, false) &&
                              status.kind != platform::kFsMissing;
    if (targetExists) {
        // The new file replaces the old one in one step (rename), so a
        // failure leaves the previous file whole. A read-only scene is not
        // replaced.
        const bool readOnly = status.kind == platform::kFsFile && (status.mode & 0200) == 0;
        if (readOnly || status.kind != platform::kFsFile ||
            RenameFileUtf8(YString(temp.c_str()), YString(target.c_str())) != 0) {
            text = "Can't overwrite " + target + ". File is read-only.";
        } else {
            const std::string dataFolder = moxpath::SideFolder(target, moxfmt::kDataFolderExtension);
            if (moxpath::IsFolder(dataFolder) &&
                !platform::FsRemoveFolder(moxpath::WithoutTrailingSeparator(dataFolder).c_str(), true))
                text = "Failed at remove the older version of the file " + dataFolder +
                       ". File will remain on disk";
        }
    } else if (!IsFile(temp) || RenameFileUtf8(YString(temp.c_str()), YString(target.c_str())) != 0) {
        text = "Failed at renaming the new saved " + temp + " file to " + target +
               "   Current saved file will be named " + temp;
    }
    if (text.empty())
        return false;
    if (message && messageSize > 0)
        std::snprintf(message, messageSize, "%s", text.c_str());
    return true;
}
