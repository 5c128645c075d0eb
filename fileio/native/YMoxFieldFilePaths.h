// Path helpers of the field file (private). Taking paths apart and joining
// them is the kernel's job (kernel/YPath.h, kernel/YFileSystem.h); what is
// left here is the field file's own naming (side folders, the folder part
// with its separator) and the status checks that must not follow a
// symbolic link, which the kernel's FolderExists and FileExists do.
#pragma once

#include <string>

#include "kernel/YPath.h"
#include "platform/FileSystem.h"

namespace moxpath {

inline std::string ToStd(const YString& s)
{
    return s.IsOk() ? std::string(s.Buffer()) : std::string();
}

inline bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Side folder of a file: its extension replaced, "/" appended.
inline std::string SideFolder(const std::string& path, const char* extension)
{
    std::string folder = ToStd(ChangeExtension(path.c_str(), extension));
    if (!EndsWithSeparator(folder))
        folder += '/';
    return folder;
}

// Folder part of a path with its separator ("" when the path has none).
inline std::string FolderOf(const std::string& path)
{
    std::string folder = ToStd(GetFolderPath(path.c_str()));
    if (!folder.empty() && !EndsWithSeparator(folder))
        folder += '/';
    return folder;
}

// The last component with its extension.
inline std::string LastComponent(const std::string& path)
{
    return ToStd(GetFileName(path.c_str(), true));
}

inline std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && EndsWithSeparator(path))
        path.pop_back();
    return path;
}

// Kind of the entry itself: a symbolic link is kFsLink, whatever it points to.
inline platform::FsKind KindOf(const std::string& path)
{
    platform::FsStatus status;
    if (path.empty() || !platform::FsGetStatus(WithoutTrailingSeparator(path).c_str(), &status, false))
        return platform::kFsMissing;
    return status.kind;
}

// A real folder, not a symbolic link to one.
inline bool IsRealFolder(const std::string& path)
{
    return KindOf(path) == platform::kFsFolder;
}

} // namespace moxpath
