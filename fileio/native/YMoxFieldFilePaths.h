// Path helpers of the field file (private): side folders, extensions and
// the folder and file parts of a path. Both '/' and '\' separate components.
#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace moxpath {

inline size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// The text after the last '.' of the last component; empty when none.
inline std::string Extension(const std::string& path)
{
    const size_t sep = LastSeparator(path);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return std::string();
    return path.substr(dot + 1);
}

inline bool HasExtension(const std::string& path, const char* extension)
{
    const std::string e = Extension(path);
    size_t i = 0;
    for (; i < e.size() && extension[i]; ++i) {
        char a = e[i], b = extension[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return i == e.size() && extension[i] == '\0';
}

// The path without its extension and dot, followed by the new extension.
inline std::string ChangeExtension(const std::string& path, const char* extension)
{
    const size_t sep = LastSeparator(path);
    const size_t dot = path.rfind('.');
    std::string base = path;
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        base.erase(dot);
    return base + extension;
}

inline bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Side folder of a file: its extension replaced, "/" appended.
inline std::string SideFolder(const std::string& path, const char* extension)
{
    std::string folder = ChangeExtension(path, extension);
    if (!EndsWithSeparator(folder))
        folder += '/';
    return folder;
}

// Folder part with its separator ("" when the path has none).
inline std::string FolderOf(const std::string& path)
{
    const size_t sep = LastSeparator(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

inline std::string LastComponent(const std::string& path)
{
    const size_t sep = LastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

inline std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && EndsWithSeparator(path))
        path.pop_back();
    return path;
}

// True for a folder reached without passing through a symbolic link at its
// last component.
inline bool IsFolder(const std::string& path)
{
    if (path.empty())
        return false;
    platform::FsStatus status;
    return platform::FsGetStatus(WithoutTrailingSeparator(path).c_str(), &status, false) &&
           status.kind == platform::kFsFolder;
}

inline platform::FsKind KindOf(const std::string& path)
{
    platform::FsStatus status;
    if (!platform::FsGetStatus(WithoutTrailingSeparator(path).c_str(), &status, false))
        return platform::kFsMissing;
    return status.kind;
}

inline bool IsAbsolute(const std::string& path)
{
    return path.find(':') != std::string::npos || path.compare(0, 2, "\\\\") == 0 ||
           (!path.empty() && path[0] == '/');
}

} // namespace moxpath
