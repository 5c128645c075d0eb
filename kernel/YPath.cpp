#include "kernel/YPath.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/YAscii.h"
#include "kernel/YStringBridge.h"
#include "platform/FileSystem.h"

namespace {

// Longest UTF-16 path CleanPathW handles, in units without the terminator.
constexpr size_t kMaxWidePath = 259;

using ystringbridge::Invalid;
using ystringbridge::ToYString;

template <class C>
bool IsSep(C c)
{
    return c == C('/') || c == C('\\');
}

template <class C>
bool IsAsciiLetter(C c)
{
    return (c >= C('a') && c <= C('z')) || (c >= C('A') && c <= C('Z'));
}

enum class RootKind { kNone, kPosix, kDrive, kNetwork };

// Kind of root a path starts with and the length of its prefix (the bytes
// the root takes before the first component: "/" is 1, "C:" is 2, the two
// backslashes of a network path are 2).
template <class S>
RootKind ParseRoot(const S& s, size_t* prefix)
{
    using C = typename S::value_type;
    if (s.size() >= 2 && s[0] == C('\\') && s[1] == C('\\')) {
        *prefix = 2;
        return RootKind::kNetwork;
    }
    if (!s.empty() && IsSep(s[0])) {
        *prefix = 1;
        return RootKind::kPosix;
    }
    if (s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == C(':')) {
        *prefix = 2;
        return RootKind::kDrive;
    }
    *prefix = 0;
    return RootKind::kNone;
}

// A text that starts as a drive prefix does ("a:", "c:tex.png"): as the first
// component of a relative path it needs "./" in front to stay relative.
template <class S>
bool LooksLikeDrive(const S& s)
{
    size_t prefix = 0;
    return ParseRoot(s, &prefix) == RootKind::kDrive;
}

// The normalising walk shared by the narrow and wide forms. Returns false
// when the path has no root and no component left (*out is then empty);
// *aboveRoot tells that a rooted path climbed above its root.
template <class S>
bool CleanTokens(const S& path, S* out, bool* aboveRoot)
{
    using C = typename S::value_type;
    *aboveRoot = false;
    out->clear();
    size_t prefix = 0;
    const RootKind root = ParseRoot(path, &prefix);

    std::vector<S> ups;
    std::vector<S> normals;
    size_t i = prefix;
    while (i < path.size()) {
        while (i < path.size() && IsSep(path[i]))
            ++i;
        const size_t start = i;
        while (i < path.size() && !IsSep(path[i]))
            ++i;
        if (i == start)
            break;
        S token = path.substr(start, i - start);
        if (token.size() == 1 && token[0] == C('.'))
            continue;
        if (token.size() == 2 && token[0] == C('.') && token[1] == C('.')) {
            if (!normals.empty())
                normals.pop_back();
            else
                ups.push_back(token);
            continue;
        }
        normals.push_back(std::move(token));
    }

    if (root != RootKind::kNone) {
        if (!ups.empty()) {
            *aboveRoot = true;
            return true;
        }
        switch (root) {
        case RootKind::kPosix: out->push_back(C('/')); break;
        case RootKind::kDrive:
            out->append(path, 0, 2);
            out->push_back(C('/'));
            break;
        case RootKind::kNetwork:
            out->push_back(C('\\'));
            out->push_back(C('\\'));
            break;
        default: break;
        }
    } else if (ups.empty() && normals.empty()) {
        return false;
    } else if (ups.empty() && LooksLikeDrive(normals.front())) {
        // A relative path whose first component reads as a drive ("a:")
        // keeps a "." in front, or it would turn into a drive path.
        out->push_back(C('.'));
        out->push_back(C('/'));
    }
    bool first = true;
    for (const std::vector<S>* list : {&ups, &normals}) {
        for (const S& t : *list) {
            if (!first)
                out->push_back(C('/'));
            out->append(t);
            first = false;
        }
    }
    return true;
}

std::string Str(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string CleanStd(const std::string& path, bool* ok)
{
    std::string out;
    bool above = false;
    *ok = CleanTokens(path, &out, &above);
    return out;
}

// Index of the last separator, npos when none.
size_t LastSep(const std::string& s)
{
    for (size_t i = s.size(); i > 0; --i) {
        if (IsSep(s[i - 1]))
            return i - 1;
    }
    return std::string::npos;
}

// Index of the dot that starts the extension, npos when none.
size_t ExtensionDot(const std::string& s)
{
    const size_t dot = s.rfind('.');
    if (dot == std::string::npos)
        return dot;
    const size_t sep = LastSep(s);
    if (sep != std::string::npos && sep > dot)
        return std::string::npos;
    return dot;
}

// The folder part of a path: everything before its last separator, "/" for
// a component right under the POSIX root; false when there is none.
bool FolderPart(const std::string& s, std::string* folder)
{
    const size_t sep = LastSep(s);
    if (sep == std::string::npos)
        return false;
    if (sep == 0)
        *folder = "/";
    else
        *folder = s.substr(0, sep);
    return true;
}

std::string CurrentFolder()
{
    std::string cwd;
    if (!platform::FsGetCurrentFolder(&cwd))
        return std::string();
    return cwd;
}

// The folder a path lies in (the current folder when it names none), ending
// in a separator.
std::string FolderWithSeparator(const std::string& path)
{
    std::string folder;
    if (!FolderPart(path, &folder))
        folder = CurrentFolder();
    if (folder.empty() || !IsSep(folder.back()))
        folder += '/';
    return folder;
}

// Full, normalised form of a path; a trailing separator is kept, because it
// tells that the path names a folder. Empty when the current folder is
// needed and unknown.
std::string FullPathKeepingFolder(const std::string& path)
{
    std::string joined;
    size_t prefix = 0;
    if (ParseRoot(path, &prefix) != RootKind::kNone) {
        joined = path;
    } else {
        const std::string cwd = CurrentFolder();
        if (cwd.empty())
            return std::string();
        joined = cwd + "/" + path;
    }
    bool ok = false;
    std::string full = CleanStd(joined, &ok);
    if (!full.empty() && !path.empty() && IsSep(path.back()) && !IsSep(full.back()))
        full += '/';
    return full;
}

bool EqualAscii(const char* a, const char* b, bool ignoreCase)
{
    if (!ignoreCase)
        return std::strcmp(a, b) == 0;
    for (; *a && *b; ++a, ++b) {
        if (UpperAscii(*a) != UpperAscii(*b))
            return false;
    }
    return *a == *b;
}

} // namespace

YString CleanPath(const char* path)
{
    if (!path)
        return Invalid();
    std::string out;
    bool above = false;
    if (!CleanTokens(std::string(path), &out, &above))
        return Invalid();
    if (above)
        return YString("");
    return ToYString(out);
}

bool CleanPathW(char16_t* dest, const char16_t* path)
{
    if (!dest)
        return false;
    if (!path) {
        dest[0] = 0;
        return false;
    }
    size_t n = 0;
    while (path[n] && n <= kMaxWidePath)
        ++n;
    if (n > kMaxWidePath) {
        dest[0] = 0;
        return false;
    }
    std::u16string out;
    bool above = false;
    if (!CleanTokens(std::u16string(path, n), &out, &above) || above)
        out.clear();
    // The result can be one unit longer than the source ("C:a" gives "C:/a"),
    // so it is measured against the destination's room again.
    if (out.size() > kMaxWidePath) {
        dest[0] = 0;
        return false;
    }
    std::memcpy(dest, out.data(), out.size() * sizeof(char16_t));
    dest[out.size()] = 0;
    return true;
}

bool IsRelativePath(const char* path)
{
    if (!path)
        return false;
    size_t prefix = 0;
    return ParseRoot(std::string(path), &prefix) == RootKind::kNone;
}

YString MakeAbsolutePath(const char* base, const char* path)
{
    const std::string p = Str(path);
    size_t prefix = 0;
    if (ParseRoot(p, &prefix) != RootKind::kNone)
        return CleanPath(p.c_str());
    std::string b = Str(base);
    if (b.empty())
        return CleanPath(p.c_str());
    if (!IsSep(b.back()))
        b += '/';
    b += p;
    return CleanPath(b.c_str());
}

YString MakeFullPath(const char* path)
{
    const std::string p = Str(path);
    size_t prefix = 0;
    if (ParseRoot(p, &prefix) != RootKind::kNone)
        return CleanPath(p.c_str());
    const std::string cwd = CurrentFolder();
    if (cwd.empty())
        return YString("");
    return CleanPath((cwd + "/" + p).c_str());
}

YString GetCurrentPath()
{
    return ToYString(CurrentFolder());
}

YString ChangeExtension(const char* path, const char* extension)
{
    std::string p = Str(path);
    const size_t dot = ExtensionDot(p);
    if (dot != std::string::npos)
        p.erase(dot);
    p += Str(extension);
    return ToYString(p);
}

YString GetFileName(const char* path, bool keepExtension)
{
    const std::string p = Str(path);
    const size_t sep = LastSep(p);
    std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
    if (!keepExtension) {
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return ToYString(name);
}

YString GetExtension(const char* path)
{
    const std::string p = Str(path);
    const size_t dot = ExtensionDot(p);
    if (dot == std::string::npos)
        return YString("");
    return ToYString(p.substr(dot + 1));
}

bool HasExtension(const char* path, const char* extension)
{
    if (!extension)
        return false;
    if (*extension == '.')
        ++extension;
    const YString ext = GetExtension(path);
    return EqualAscii(ext, extension, true);
}

bool IsNativeFileExtension(const char* path)
{
    return HasExtension(path, "mox");
}

bool IsTiffFileName(const char* path)
{
    return HasExtension(path, "tif") || HasExtension(path, "tiff");
}

YString GetParentPath(const char* path)
{
    const std::string p = Str(path);
    std::string folder;
    if (!FolderPart(p, &folder))
        return ToYString(p);
    return ToYString(folder);
}

YString GetFolderPath(const char* path)
{
    std::string folder;
    if (!FolderPart(Str(path), &folder))
        return YString("");
    return ToYString(folder);
}

YString GetPathComponent(const char* path, int index)
{
    if (index == -1)
        return GetParentPath(path);
    if (index < -1 || !path)
        return Invalid();
    const std::string p(path);
    size_t pos = 0;
    int64_t moves = static_cast<int64_t>(index) + 1; // no overflow at INT_MAX
    // A network prefix ("\\server\share\") is not made of components:
    // skipping it takes the first move.
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        size_t seps = 0;
        size_t i = 2;
        for (; i < p.size() && seps < 2; ++i) {
            if (IsSep(p[i]))
                ++seps;
        }
        if (seps < 2)
            return Invalid();
        pos = i;
        --moves;
    }
    for (int64_t n = 0; n < moves; ++n) {
        while (pos < p.size() && !IsSep(p[pos]))
            ++pos;
        if (pos >= p.size())
            return Invalid();
        ++pos;
    }
    size_t end = pos;
    while (end < p.size() && !IsSep(p[end]))
        ++end;
    return ToYString(p.substr(pos, end - pos));
}

YString GetPathRoot(const char* path)
{
    const std::string p = Str(path);
    size_t prefix = 0;
    switch (ParseRoot(p, &prefix)) {
    case RootKind::kPosix:
        return YString("/");
    case RootKind::kDrive: {
        std::string root = p.substr(0, 2);
        root[0] = UpperAscii(root[0]);
        return ToYString(root);
    }
    case RootKind::kNetwork: {
        // Two backslashes, server, separator, share: cut at the fourth
        // separator, or take it all when the text ends after the third.
        size_t seps = 0;
        size_t i = 0;
        for (; i < p.size(); ++i) {
            if (IsSep(p[i]) && ++seps == 4)
                break;
        }
        if (seps < 3)
            return YString("");
        std::string root = p.substr(0, i);
        for (char& c : root)
            c = UpperAscii(c);
        return ToYString(root);
    }
    default:
        return YString("");
    }
}

int SplitPath(char* text, YTypedArray<char*>& parts)
{
    if (!text)
        return -1;
    int separators = 0;
    for (char* p = text; *p; ++p) {
        if (IsSep(*p)) {
            *p = '\0';
            parts.Add(p + 1);
            ++separators;
        }
    }
    return separators - 1;
}

YString GetFolderWithoutRoot(const char* path)
{
    const std::string folder = FolderWithSeparator(Str(path));
    // Cut the drive or network prefix, keeping the separator after it; a
    // POSIX root is that separator itself.
    const YString root = GetPathRoot(folder.c_str());
    size_t cut = static_cast<size_t>(root.GetLen());
    if (root == "/")
        cut = 0;
    if (cut > folder.size())
        cut = folder.size();
    return ToYString(folder.substr(cut));
}

YString GetRelativePath(const char* from, const char* to)
{
    const std::string fullFrom = FullPathKeepingFolder(Str(from));
    const std::string fullTo = FullPathKeepingFolder(Str(to));
    if (fullFrom.empty() || fullTo.empty())
        return YString("");
    const YString rootFrom = GetPathRoot(fullFrom.c_str());
    const YString rootTo = GetPathRoot(fullTo.c_str());
    if (rootFrom != rootTo)
        return ToYString(fullTo);
    const bool ignoreCase = rootFrom != "/";

    YString a = GetFolderWithoutRoot(fullFrom.c_str());
    YString b = GetFolderWithoutRoot(fullTo.c_str());
    YTypedArray<char*> listA(16);
    YTypedArray<char*> listB(16);
    // The split texts start with a separator, so the components are the
    // entries before the last (which points at the terminator).
    const int countA = SplitPath(a.GetBuffer(), listA);
    const int countB = SplitPath(b.GetBuffer(), listB);
    int i = 0;
    while (i < countA && i < countB && EqualAscii(listA.GetAt(i), listB.GetAt(i), ignoreCase))
        ++i;
    std::string result;
    for (int k = i; k < countA; ++k)
        result += "../";
    for (int k = i; k < countB; ++k) {
        result += listB.GetAt(k);
        result += '/';
    }
    result += GetFileName(fullTo.c_str(), true).Buffer();
    if (LooksLikeDrive(result))
        result.insert(0, "./");
    return ToYString(result);
}

YString MakeRelativeFilePath(const char* from, const char* file)
{
    const std::string f = Str(file);
    const std::string folder = FolderWithSeparator(f);
    const YString relative = GetRelativePath(from, folder.c_str());
    // The name is joined as a relative path even when it reads as a drive.
    std::string name = GetFileName(f.c_str(), true).Buffer();
    if (LooksLikeDrive(name))
        name.insert(0, "./");
    return MakeAbsolutePath(relative, name.c_str());
}

bool RebasePath(YString& dest, const char* path, const char* oldBase, const char* newBase)
{
    if (!path || !oldBase || !newBase || !*path || !*oldBase || !*newBase)
        return false;
    size_t common = 0;
    while (path[common] && oldBase[common] && path[common] == oldBase[common])
        ++common;
    const std::string base(newBase);
    const size_t sep = LastSep(base);
    if (sep == std::string::npos || sep + 1 == base.size()) {
        dest = path;
        return false;
    }
    dest = ToYString(base.substr(0, sep + 1) + (path + common));
    return true;
}

void SplitNumberSuffix(const char* name, YString& base, int& number)
{
    base = name ? name : "";
    number = 0;
    if (!name)
        return;
    const std::string n(name);
    if (n.empty() || n.back() != ')')
        return;
    const size_t open = n.rfind('(');
    if (open == std::string::npos)
        return;
    // The C library's integer reading (leading blanks, a sign, digits up to
    // the first other byte), saturated instead of overflowing.
    size_t i = open + 1;
    while (i < n.size() - 1 && IsSpaceAscii(n[i]))
        ++i;
    bool negative = false;
    if (i < n.size() - 1 && (n[i] == '+' || n[i] == '-')) {
        negative = n[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < n.size() - 1 && n[i] >= '0' && n[i] <= '9'; ++i) {
        value = value * 10 + (n[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    number = static_cast<int>(value);
    base = ToYString(n.substr(0, open));
}
