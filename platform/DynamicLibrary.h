// Loading shared libraries and finding their exports.
//
// Stands in for the Windows library loader. A library is named by its path;
// a name without a "/" is taken as a file of the current folder ("./name"),
// never looked up along the system's library search path. Every successful
// open holds one reference that DlClose releases.
#pragma once

namespace platform {

// Loads the library (resolving its references now) and answers its handle,
// or null. With alreadyLoadedOnly, answers the handle of a library the
// process has loaded already (one more reference) without loading or
// running anything, or null when it is not loaded.
[[nodiscard]] void* DlOpen(const char* path, bool alreadyLoadedOnly = false);
// The address of an exported symbol, or null.
[[nodiscard]] void* DlSymbol(void* handle, const char* name);
// Releases one reference; true on success.
[[nodiscard]] bool DlClose(void* handle);

} // namespace platform
