// Path names: free functions that take paths apart and put them together as
// text. Apart from MakeFullPath, GetCurrentPath, GetRelativePath and
// MakeRelativeFilePath (which read the process's current folder) none of
// them touches the file system.
//
// Rules on this platform:
// - "/" is the separator and the root. A "\" arriving in a name (a file
//   written on Windows) is accepted as a separator everywhere; results are
//   written with "/".
// - A path is absolute when it has a root: a leading "/" (or a single leading
//   "\"), a drive prefix such as "C:" (a letter and a colon at the start), or a
//   network prefix (two backslashes, as in "\\server\share"). Drive and network
//   prefixes come from files written on Windows; they are kept as text,
//   never dropped: CleanPath("C:\a\..\b") is "C:/b" and the network prefix
//   stays two backslashes ("\\server/share/b"). A colon anywhere else is an
//   ordinary character of a name.
// - Extension: the text after the last "." of the last component.
// - Normalised path: components joined by "/", no "." components, no ".."
//   after a normal component, no empty components, no trailing separator
//   except for a bare root ("/", "C:/"). One "." stays: a relative path whose
//   first component reads as a drive keeps "./" in front ("./a:"), so that it
//   stays relative; every result that makes a relative path does the same.
//   Cleaning a clean path gives it back unchanged.
//
// Results are YString values; "invalid" means the invalid YString (which
// reads as the empty text). A null path argument reads as the empty text.
#pragma once

#include "kernel/YBlockArray.h"
#include "kernel/YString.h"

// Normalised form of a path. A path that climbs above its root ("/..",
// "C:\..\a") gives the empty text; a relative path that yields no component
// ("x/..", ".") gives the invalid string.
YString CleanPath(const char* path);
// The same on UTF-16 text, written to dest (which may be path itself):
// paths of at most 259 units; dest must hold 260. A relative path without
// components gives the empty text. False (dest empty) when the path is too
// long, also when its normalised form would not fit (a 259-unit "C:name"
// gains a separator), or an argument is null.
bool CleanPathW(char16_t* dest, const char16_t* path);

// True when the path is not null and has no root.
bool IsRelativePath(const char* path);
// A path with a root is only normalised. Otherwise base + "/" + path,
// normalised (no second separator when the base ends in one); an empty base
// leaves the path relative.
YString MakeAbsolutePath(const char* base, const char* path);
// A relative path joined to the current folder, normalised; an absolute
// path only normalised. The empty text when the current folder is unknown.
YString MakeFullPath(const char* path);
// The current folder as a full path; the empty text when it is unknown.
YString GetCurrentPath();

// The path without its extension and its dot (when it has one), followed by
// the new extension as given (callers pass the dot: ".tmp", ".tc").
YString ChangeExtension(const char* path, const char* extension);
// The last component (text after the last separator, the whole path when
// there is none); without keepExtension cut at its last ".".
YString GetFileName(const char* path, bool keepExtension);
// The extension without its dot, or the empty text.
YString GetExtension(const char* path);
// The extension equals the given one ignoring ASCII case (a leading dot of
// the given extension is ignored).
bool HasExtension(const char* path, const char* extension);
// HasExtension with "mox".
bool IsNativeFileExtension(const char* path);
// The extension is "tif" or "tiff", ignoring ASCII case.
bool IsTiffFileName(const char* path);
// The path cut at its last separator; unchanged when it has none. The
// parent of a component right under the root is the root ("/").
YString GetParentPath(const char* path);
// The same cut, but the empty text when the path has no separator.
YString GetFolderPath(const char* path);
// Index -1: as GetParentPath. Otherwise the component that follows
// index + 1 separators, up to the next separator; a network prefix
// ("\\server\share\") is skipped first. Invalid when the path has fewer.
YString GetPathComponent(const char* path, int index);
// The root: "/" for a path under the root, the drive upper-cased ("C:"), the
// network root upper-cased ("\\SRV\SHARE"); the empty text for a relative
// path (and for an incomplete network root such as "\\srv").
YString GetPathRoot(const char* path);
// Replaces every separator of text in place by a zero byte and appends to
// parts a pointer to the byte after each. Returns the number of separators
// minus 1 (the components between a leading and a trailing separator).
int SplitPath(char* text, YTypedArray<char*>& parts);
// GetFolderPath of the path followed by "/" (GetCurrentPath when the path has
// no folder), without the drive or network prefix of that folder; the
// separators are kept as written: "\x\y/" for "C:\x\y\f", "/x/y/" for
// "/x/y/f", "\x/" for "\\srv\share\x\f". The result starts with the
// separator that follows the root, or is empty for a bare network root.
YString GetFolderWithoutRoot(const char* path);
// The "to" path relative to the folder of the "from" path, with "/"
// separators ("../z/t.tif"); both are made full first. When their roots
// differ the result is the full "to" path. A "to" path ending in a separator
// names a folder (its file-name part is then empty). Components compare
// exactly, except under drive and network roots, where they compare ignoring
// ASCII case as the system that wrote them does.
YString GetRelativePath(const char* from, const char* to);
// The file path relative to the folder of the "from" path, normalised.
YString MakeRelativeFilePath(const char* from, const char* file);
// Moves a path from under oldBase to the folder of newBase: dest is newBase
// up to and including its last separator followed by the part of path after
// its common prefix with oldBase; true. False when an argument is null or
// empty (dest untouched) or when newBase has no folder part (dest := path).
bool RebasePath(YString& dest, const char* path, const char* oldBase, const char* newBase);
// Splits a trailing number in parentheses off a name: "Joint (12)" gives
// base "Joint " and 12; other names give themselves and 0.
void SplitNumberSuffix(const char* name, YString& base, int& number);
