// Process-wide registry of object creators.
//
// Creators are filed under a type path (texts joined by '/', such as
// "MoxStorable/Model") and a name under that path. Plug-in libraries register
// theirs while their "LIBRARY_INIT" runs; the object store asks for the
// creator of a stored object's class before it falls back to its own
// factories. Registering a name that is already present appends a new
// version of it: version 0 is the first registered, version n the n-th after
// it. Every prefix of a path that ends before a '/' gets a path node of its
// own ("a" and "a/b" for "a/b/c"; a '/' at the very end is not a separator),
// so that all of them can be listed.
//
// Paths and names compare without regard to ASCII case. Indexes are
// positions in the sorted path map and in a path node's sorted name map; a
// registration may move them. Lookups of absent paths, names or versions
// answer null, 0, -1 or the null reference.
//
// The registry is made by the first registration and forgotten by Clear; it
// owns its entries, never the objects the creators make. It is locked, so
// that managers on several threads may read scenes at once; creators run
// outside the lock. Texts answered stay valid until their entry is
// unregistered.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/YString.h"
#include "object/YPlugRef.h"

class YPlug;

// A creator: the three arguments belong to the registering library and are
// passed through unchanged; the answer is the new object (or null).
typedef YPlug* (*YCreatorFunction)(intptr_t a, intptr_t b, intptr_t c);

// One version of a registered name.
struct YTypeEntry {
    YTypeEntry() = default;
    // Frees the later versions one by one (a long chain never recurses).
    ~YTypeEntry();
    YTypeEntry(const YTypeEntry&) = delete;
    YTypeEntry& operator=(const YTypeEntry&) = delete;

    YString name;
    YString description;
    // Path of the plug-in library the loader held while the entry was
    // registered (empty when no library was ever loaded).
    YString library;
    YString extension;
    YPlugRef reference;       // given at registration
    // The object the creator made last, on whichever thread asked last: it
    // may belong to another thread's manager, so a thread follows these only
    // while no other creates through the registry.
    YPlugRef lastCreatedRef;
    YPlug* lastCreated = nullptr; // borrowed: whoever asked for it owns it
    uint8_t flag = 0;
    YCreatorFunction creator = nullptr;
    std::unique_ptr<YTypeEntry> next; // the next version
    // Tells this entry apart from any later one made at the same address.
    uint64_t serial = 0;
};

namespace YTypeRegistry {

// Registers a creator under (path, name); a present name gets a new version.
// Returns 0.
int Register(const char* path, const char* name, const char* description, YCreatorFunction creator, uint8_t flag,
             const char* extension, const YPlugRef& reference);
// As Register, with the creator of version 0 of (otherPath, otherName) (none
// when that is not registered) and flag 0.
int RegisterSharedCreator(const char* path, const char* name, const char* description, const char* otherPath,
                          const char* otherName, const char* extension, const YPlugRef& reference);
// Removes one version: 0 when done or when the name is absent, 1 when the
// path or the version is absent. A name with a single entry loses it
// whatever version is asked. A path node left without names is removed (its
// prefix nodes stay).
int Unregister(const char* path, const char* name, int version);

// Calls the creator of that version with (a, b, c) and answers its object;
// null when the path, name, version or creator is absent. The entry
// remembers the object as the one it made last.
[[nodiscard]] YPlug* Create(const char* path, const char* name, intptr_t a, intptr_t b, intptr_t c, int version = 0);
[[nodiscard]] YPlug* CreateByIndex(int pathIndex, int nameIndex, intptr_t a, intptr_t b, intptr_t c, int version = 0);

int GetPathCount();
// The path of a node, or null.
const char* GetPathName(int pathIndex);
int GetNameCount(int pathIndex);
int IndexOfPath(const char* path);
int IndexOfName(int pathIndex, const char* name);
// The entry of that version, or null.
const YTypeEntry* GetEntry(int pathIndex, int nameIndex, int version = 0);
// Fields of an entry; null, 0 or the null reference when it is absent.
const char* GetEntryName(int pathIndex, int nameIndex);
const char* GetDescription(int pathIndex, int nameIndex, int version = 0);
const char* GetLibrary(int pathIndex, int nameIndex, int version = 0);
const char* GetExtension(int pathIndex, int nameIndex, int version = 0);
YCreatorFunction GetCreator(int pathIndex, int nameIndex, int version = 0);
YPlugRef GetReference(int pathIndex, int nameIndex, int version = 0);
uint8_t GetFlag(int pathIndex, int nameIndex, int version = 0);

// Whether a registration has made the registry (and Clear not yet ended it).
bool Exists();
// Releases the plug-in library records, then every entry and node, and
// forgets the registry. Returns 0.
int Clear();

} // namespace YTypeRegistry
