#include "object/YTypeRegistry.h"

#include <mutex>
#include <new>

#include "kernel/YNameMap.h"
#include "kernel/YPluginLibrary.h"
#include "object/YObject.h"

namespace {

// Block sizes of the path map and of each node's name map.
constexpr int kPathBlockSize = 21;
constexpr int kNameBlockSize = 20;

const char* TextOf(const char* text)
{
    return text ? text : "";
}

// One path: its text and the first version of each name under it.
struct PathNode {
    explicit PathNode(const char* text) : path(text) {}
    ~PathNode()
    {
        for (int i = 0; i < names.GetCount(); ++i)
            delete static_cast<YTypeEntry*>(names.GetFromIndex(i));
    }
    PathNode(const PathNode&) = delete;
    PathNode& operator=(const PathNode&) = delete;

    YString path;
    YNameMap names{kNameBlockSize}; // values: owned first versions
};

struct Registry {
    Registry() = default;
    ~Registry()
    {
        for (int i = 0; i < paths.GetCount(); ++i)
            delete static_cast<PathNode*>(paths.GetFromIndex(i));
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    YNameMap paths{kPathBlockSize}; // values: owned nodes
};

std::unique_ptr<Registry>& TheRegistry()
{
    static std::unique_ptr<Registry> registry;
    return registry;
}

uint64_t gNextEntrySerial = 0;

// Guards the registry and the serial: managers on several threads read
// scenes at once, and a lookup may sort a name map. Recursive, because a
// plug-in's registration may look entries up. Creators run without it, so
// that what they make may take other locks (and register) freely.
std::recursive_mutex& RegistryLock()
{
    static auto* lock = new std::recursive_mutex; // outlives static destructors
    return *lock;
}

using RegistryHeld = std::lock_guard<std::recursive_mutex>;

// What a creation needs from an entry, copied under the lock.
struct CreatorCall {
    YCreatorFunction creator = nullptr;
    YString path;
    YString name;
    uint64_t serial = 0;
};

PathNode* FindNode(const char* path, int* index = nullptr)
{
    if (index)
        *index = -1;
    Registry* registry = TheRegistry().get();
    return registry ? static_cast<PathNode*>(registry->paths.Find(TextOf(path), index)) : nullptr;
}

PathNode* NodeAt(int pathIndex)
{
    Registry* registry = TheRegistry().get();
    return registry ? static_cast<PathNode*>(registry->paths.GetFromIndex(pathIndex)) : nullptr;
}

// The node of the text, made when absent; null only without memory.
PathNode* EnsureNode(Registry& registry, const char* path)
{
    if (PathNode* node = static_cast<PathNode*>(registry.paths.Find(path)))
        return node;
    PathNode* node = new (std::nothrow) PathNode(path);
    if (!node)
        return nullptr;
    const int before = registry.paths.GetCount();
    if (registry.paths.Add(path, node) == before) {
        delete node;
        return nullptr;
    }
    return node;
}

YTypeEntry* VersionOf(YTypeEntry* first, int version)
{
    if (version < 0)
        return nullptr;
    YTypeEntry* entry = first;
    for (int i = 0; entry && i < version; ++i)
        entry = entry->next.get();
    return entry;
}

YTypeEntry* EntryAt(int pathIndex, int nameIndex, int version)
{
    PathNode* node = NodeAt(pathIndex);
    return node ? VersionOf(static_cast<YTypeEntry*>(node->names.GetFromIndex(nameIndex)), version) : nullptr;
}

// The entry with that serial under (path, name), or null when it is gone.
YTypeEntry* FindBySerial(const char* path, const char* name, uint64_t serial)
{
    PathNode* node = FindNode(path);
    if (!node)
        return nullptr;
    for (auto* entry = static_cast<YTypeEntry*>(node->names.Find(name)); entry; entry = entry->next.get())
        if (entry->serial == serial)
            return entry;
    return nullptr;
}

int AddEntry(const char* path, const char* name, const char* description, YCreatorFunction creator, uint8_t flag,
             const char* extension, const YPlugRef& reference)
{
    std::unique_ptr<Registry>& registry = TheRegistry();
    if (!registry) {
        registry.reset(new (std::nothrow) Registry);
        if (!registry)
            return 0;
    }
    const YString fullPath(TextOf(path));
    const int length = fullPath.GetLen();
    // Every prefix that ends before a '/' (not the one at the very end).
    for (int i = 0; i + 1 < length; ++i)
        if (fullPath[i] == '/' && !EnsureNode(*registry, YString(fullPath.Buffer(), i)))
            return 0;
    PathNode* node = EnsureNode(*registry, fullPath);
    if (!node)
        return 0;

    std::unique_ptr<YTypeEntry> entry(new (std::nothrow) YTypeEntry);
    if (!entry)
        return 0;
    entry->name = TextOf(name);
    entry->description = TextOf(description);
    entry->library = GetCurrentLibraryPath();
    entry->extension = TextOf(extension);
    entry->reference = reference;
    entry->creator = creator;
    entry->flag = flag;
    entry->serial = ++gNextEntrySerial;

    if (auto* first = static_cast<YTypeEntry*>(node->names.Find(entry->name))) {
        YTypeEntry* last = first;
        while (last->next)
            last = last->next.get();
        last->next = std::move(entry);
    } else {
        const int before = node->names.GetCount();
        if (node->names.Add(entry->name, entry.get()) != before)
            entry.release(); // the map holds it now
    }
    return 0;
}

} // namespace

YTypeEntry::~YTypeEntry()
{
    std::unique_ptr<YTypeEntry> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next);
}

namespace YTypeRegistry {

int Register(const char* path, const char* name, const char* description, YCreatorFunction creator, uint8_t flag,
             const char* extension, const YPlugRef& reference)
{
    RegistryHeld held(RegistryLock());
    return AddEntry(path, name, description, creator, flag, extension, reference);
}

int RegisterSharedCreator(const char* path, const char* name, const char* description, const char* otherPath,
                          const char* otherName, const char* extension, const YPlugRef& reference)
{
    RegistryHeld held(RegistryLock());
    YCreatorFunction creator = nullptr;
    if (PathNode* other = FindNode(otherPath))
        if (auto* first = static_cast<YTypeEntry*>(other->names.Find(TextOf(otherName))))
            creator = first->creator;
    return AddEntry(path, name, description, creator, 0, extension, reference);
}

int Unregister(const char* path, const char* name, int version)
{
    RegistryHeld held(RegistryLock());
    int pathIndex = -1;
    PathNode* node = FindNode(path, &pathIndex);
    if (!node)
        return 1;
    int nameIndex = -1;
    auto* first = static_cast<YTypeEntry*>(node->names.Find(TextOf(name), &nameIndex));
    if (!first)
        return 0;
    if (!first->next) {
        // A lone entry goes whatever version is asked: versions move down as
        // earlier ones leave, so the one a library registered as version n
        // may be the only one left.
        node->names.RemoveAt(nameIndex);
        delete first;
        if (node->names.GetCount() == 0) {
            TheRegistry()->paths.RemoveAt(pathIndex);
            delete node;
        }
        return 0;
    }
    if (version == 0) {
        // The second version takes the first one's place under the name.
        node->names.GetValueRef(nameIndex) = first->next.release();
        delete first;
        return 0;
    }
    YTypeEntry* before = VersionOf(first, version - 1);
    if (!before || !before->next)
        return 1;
    std::unique_ptr<YTypeEntry> victim = std::move(before->next);
    before->next = std::move(victim->next);
    return 0;
}

namespace {

// The entry's creator and what identifies the entry; no creator when there
// is no such entry. The lock is held.
CreatorCall PrepareCall(int pathIndex, int nameIndex, int version)
{
    CreatorCall call;
    PathNode* node = NodeAt(pathIndex);
    YTypeEntry* entry = EntryAt(pathIndex, nameIndex, version);
    if (!entry || !entry->creator)
        return call;
    call.creator = entry->creator;
    call.path = node->path;
    call.name = entry->name;
    call.serial = entry->serial;
    return call;
}

// Runs the creator without the lock. The creator may register or
// unregister anything, this entry included: the entry is found again
// afterwards by what identifies it.
YPlug* RunCall(const CreatorCall& call, intptr_t a, intptr_t b, intptr_t c)
{
    if (!call.creator)
        return nullptr;
    YPlug* made = call.creator(a, b, c);
    RegistryHeld held(RegistryLock());
    if (YTypeEntry* same = FindBySerial(call.path, call.name, call.serial)) {
        same->lastCreated = made;
        YObject* object = YObject::FromPlug(made);
        same->lastCreatedRef = object ? YPlugRef(object) : YPlugRef();
    }
    return made;
}

} // namespace

YPlug* Create(const char* path, const char* name, intptr_t a, intptr_t b, intptr_t c, int version)
{
    CreatorCall call;
    {
        RegistryHeld held(RegistryLock());
        int pathIndex = -1;
        PathNode* node = FindNode(path, &pathIndex);
        if (!node)
            return nullptr;
        int nameIndex = -1;
        if (!node->names.Find(TextOf(name), &nameIndex))
            return nullptr;
        call = PrepareCall(pathIndex, nameIndex, version);
    }
    return RunCall(call, a, b, c);
}

YPlug* CreateByIndex(int pathIndex, int nameIndex, intptr_t a, intptr_t b, intptr_t c, int version)
{
    CreatorCall call;
    {
        RegistryHeld held(RegistryLock());
        call = PrepareCall(pathIndex, nameIndex, version);
    }
    return RunCall(call, a, b, c);
}

int GetPathCount()
{
    RegistryHeld held(RegistryLock());
    Registry* registry = TheRegistry().get();
    return registry ? registry->paths.GetCount() : 0;
}

const char* GetPathName(int pathIndex)
{
    RegistryHeld held(RegistryLock());
    PathNode* node = NodeAt(pathIndex);
    return node ? node->path.Buffer() : nullptr;
}

int GetNameCount(int pathIndex)
{
    RegistryHeld held(RegistryLock());
    PathNode* node = NodeAt(pathIndex);
    return node ? node->names.GetCount() : 0;
}

int IndexOfPath(const char* path)
{
    RegistryHeld held(RegistryLock());
    int index = -1;
    FindNode(path, &index);
    return index;
}

int IndexOfName(int pathIndex, const char* name)
{
    RegistryHeld held(RegistryLock());
    PathNode* node = NodeAt(pathIndex);
    int index = -1;
    if (node)
        node->names.Find(TextOf(name), &index);
    return index;
}

const YTypeEntry* GetEntry(int pathIndex, int nameIndex, int version)
{
    RegistryHeld held(RegistryLock());
    return EntryAt(pathIndex, nameIndex, version);
}

const char* GetEntryName(int pathIndex, int nameIndex)
{
    RegistryHeld held(RegistryLock());
    const YTypeEntry* entry = EntryAt(pathIndex, nameIndex, 0);
    return entry ? entry->name.Buffer() : nullptr;
}

const char* GetDescription(int pathIndex, int nameIndex, int version)
{
    RegistryHeld held(RegistryLock());
    const YTypeEntry* entry = EntryAt(pathIndex, nameIndex, version);
    return entry ? entry->description.Buffer() : nullptr;
}

const char* GetLibrary(int pathIndex, int nameIndex, int version)
{
    RegistryHeld held(RegistryLock());
    const YTypeEntry* entry = EntryAt(pathIndex, nameIndex, version);
    return entry ? entry->library.Buffer() : nullptr;
}

const char* GetExtension(int pathIndex, int nameIndex, int version)
{
    RegistryHeld held(RegistryLock());
    const YTypeEntry* entry = EntryAt(pathIndex, nameIndex, version);
    return entry ? entry->extension.Buffer() : nullptr;
}

YCreatorFunction GetCreator(int pathIndex, int nameIndex, int version)
{
    RegistryHeld held(RegistryLock());
    const YTypeEntry* entry = EntryAt(pathIndex, nameIndex, version);
    return entry ? entry->creator : nullptr;
}

YPlugRef GetReference(int pathIndex, int nameIndex, int version)
{
    RegistryHeld held(RegistryLock());
    const YTypeEntry* entry = EntryAt(pathIndex, nameIndex, version);
    return entry ? entry->reference : YPlugRef();
}

uint8_t GetFlag(int pathIndex, int nameIndex, int version)
{
    RegistryHeld held(RegistryLock());
    const YTypeEntry* entry = EntryAt(pathIndex, nameIndex, version);
    return entry ? entry->flag : 0;
}

bool Exists()
{
    RegistryHeld held(RegistryLock());
    return TheRegistry() != nullptr;
}

int Clear()
{
    RegistryHeld held(RegistryLock());
    YPluginLibraryList& libraries = GetPluginLibraries();
    while (libraries.GetCount() > 0)
        delete libraries.RemoveLast();
    TheRegistry().reset();
    return 0;
}

} // namespace YTypeRegistry
