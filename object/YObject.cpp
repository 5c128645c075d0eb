#include "object/YObject.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/YObjectIdRegistry.h"
#include "object/YClassId.h"
#include "object/YObjectContainer.h"
#include "object/YPlugFilter.h"
#include "object/YPlugHold.h"

Y_CLASS_IMPLEMENT_RECORD(YObject, YPlug, YObjectClassInfo())

namespace {

// Process-wide selection counter: incremented before each use, so the first
// stamp is 2.
// Atomic: objects of managers on several threads are selected at once.
std::atomic<int> sSelectionCounter{1};

YDefaultContextRecord MakeDefaultContext()
{
    YDefaultContextRecord record;
    std::memset(&record, 0, sizeof record);
    record.blocks = YBlockContext{-1, 0, 1};
    record.enabled = 1;
    record.level = 255;
    return record;
}

YDefaultContextRecord sDefaultContext = MakeDefaultContext();
bool sDefaultContextSet = false;

// Deepest walk through namespace owners or containers: guards cycles.
constexpr int kMaxChainDepth = 256;

bool IsBlank(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ')
            return false;
    return true;
}

// Stores text in an optional string: an empty text leaves it absent.
void StoreText(std::unique_ptr<YString>& field, const char* text)
{
    if (!text || !*text) {
        field.reset();
        return;
    }
    if (!field)
        field.reset(new (std::nothrow) YString(text));
    else
        *field = text;
}

// Last occurrence of pattern, each next match looked for step characters
// after the previous one; -1 when there is none.
int FindLast(const YString& text, const char* pattern, int step)
{
    int last = -1;
    for (int at = text.Find(pattern, 0); at >= 0; at = text.Find(pattern, at + step))
        last = at;
    return last;
}

// Splits text at the last occurrence of the separator: the part before goes
// to part, text keeps the part after. Nothing changes without one.
void SplitAt(YString& text, YString& part, const char* separator, int step)
{
    const int at = FindLast(text, separator, step);
    if (at < 0)
        return;
    const int length = static_cast<int>(std::strlen(separator));
    part = text.Left(at);
    text = text.Mid(at + length);
}

} // namespace

// --- Free functions of names ---------------------------------------------------

YFullNameParts SplitFullName(const char* text)
{
    YFullNameParts parts;
    YString rest(text ? text : "");
    SplitAt(rest, parts.outer, ":::", 2);
    SplitAt(rest, parts.prefix, "::", 2);
    SplitAt(rest, parts.nameSpace, ":", 1);
    parts.name = rest;
    return parts;
}

YString ComposeFullName(const char* prefix, const char* nameSpace, const char* name)
{
    YString result;
    if (prefix && *prefix) {
        result += prefix;
        result += "::";
    }
    if (nameSpace && *nameSpace) {
        result += nameSpace;
        result += ":";
    }
    if (name)
        result += name;
    return result;
}

YString JoinNamespace(const char* outer, const char* inner)
{
    const bool hasOuter = outer && *outer;
    const bool hasInner = inner && *inner;
    YString result;
    if (hasOuter && hasInner) {
        result = outer;
        if (*inner != ':')
            result += ":";
        result += inner;
    } else if (hasOuter) {
        result = outer;
    } else if (hasInner) {
        result = *inner == ':' ? inner + 1 : inner;
    }
    if (result.GetLen() > 0 && result[result.GetLen() - 1] == ':')
        result = result.Left(result.GetLen() - 1);
    return result;
}

YString StripMatchingPrefix(const char* text, const char* name)
{
    const char* safeText = text ? text : "";
    const char* safeName = name ? name : "";
    const size_t textLength = std::strlen(safeText);
    // Candidate lengths, longest first: the whole name, then each part
    // ending before a ':'.
    for (size_t length = std::strlen(safeName);; --length) {
        const bool candidate = safeName[length] == '\0' || safeName[length] == ':';
        if (candidate && length <= textLength &&
            std::memcmp(safeText + textLength - length, safeName, length) == 0 && length > 0) {
            return safeName[length] == '\0' ? YString() : YString(safeName + length + 1);
        }
        if (length == 0)
            break;
    }
    return YString(safeName);
}

int GetComponentClassId()
{
    // Looked up until the class is registered; threads asking at once find
    // the same id.
    static std::atomic<int> componentId{-1};
    int id = componentId.load(std::memory_order_relaxed);
    if (id == -1) {
        id = YClassId::FindByName("YComponent");
        componentId.store(id, std::memory_order_relaxed);
    }
    return id;
}

// --- Life ------------------------------------------------------------------

YObject::YObject() = default;

YObject::YObject(const char* fullName, const YPlugRef& container)
{
    SetFullName(fullName);
    // A container that refuses the object leaves it without one: the object
    // is made all the same, as a constructor cannot fail.
    if (YPlug* plug = container.Get())
        (void)plug->ConnectSrc(this);
}

YObject::~YObject()
{
    mListeners.reset();
    // Handlers reached from here may release this object: it is dying anyway.
    Lock();
    // First, so that no handler reached from the disconnections below finds
    // a property of a derived class that is already gone in the list.
    ReleaseListedProperties();
    DisconnectObjectSources();
    // A dying object cannot stay: a refusal leaves a stale entry behind.
    if (YPlug* container = mContainer.Get())
        (void)container->DisconnectSrc(this);
    // An object deleted without Destroy gives its id back here, so that the
    // registry's table never names a deleted object.
    if (mIdRegistry)
        mIdRegistry->ReleaseId(*this);
    FreeBlocks();
}

YObject::Rare* YObject::MakeRare()
{
    if (!mRare)
        mRare.reset(new (std::nothrow) Rare);
    return mRare.get();
}

const YObject::Rare& YObject::NoRare()
{
    static const Rare none;
    return none;
}

void YObject::FreeBlocks()
{
    if (!mRare)
        return;
    std::vector<BlockPtr>& blocks = mRare->blocks;
    // Blocks are only ever added (a hook may add some): indexes hold.
    for (size_t i = blocks.size(); i-- > 0;)
        ReleaseBlock(blocks[i].get());
    blocks.clear();
}

void* YObject::QueryInterface(uint32_t interfaceId, void* reserved)
{
    if (interfaceId == kObjectInterfaceId)
        return static_cast<YObject*>(this);
    if (interfaceId == YPropertyObjectAccess::kInterfaceId)
        return static_cast<YPropertyObjectAccess*>(this);
    return YPlug::QueryInterface(interfaceId, reserved);
}

void YObject::OnCreate(YObjectIdRegistry* creator)
{
    if (creator)
        creator->AssignId(*this);
    YPlug::OnCreate(creator);
}

void YObject::Destroy()
{
    YPlugHold hold(this);
    SetStateFlag(kStateDestroying, true);
    SetSelectionFlags(mSelectionFlags & ~kSelected);
    RaiseObjectEvent(kNoteDestroyed, YPlugRef(), nullptr, -1);
    DisconnectAll();
    RemoveAllProperties();
    if (mIdRegistry)
        mIdRegistry->ReleaseId(*this);
    YPlug::Destroy();
}

void YObject::SetIdRegistration(YObjectIdRegistry* registry, int id)
{
    mIdRegistry = registry;
    mId = id;
}

// --- Hooks with fixed answers ---------------------------------------------------

int YObject::ReservedHookA(intptr_t, intptr_t, intptr_t) { return 0; }
bool YObject::ReservedHookB(intptr_t) { return false; }
bool YObject::ReservedHookC(intptr_t, intptr_t, intptr_t) { return true; }
bool YObject::ReservedHookD(intptr_t, intptr_t, intptr_t) { return false; }
bool YObject::ReservedHookE() { return false; }
bool YObject::OnObjectEvent(int, const YPlugRef&, const YPlugRef&, const char*) { return false; }
bool YObject::OnListChanged(YObject*, int, const YPlugRef&, int) { return true; }
bool YObject::OnSourceRequest(int, const YPlugRef&, int) { return true; }
bool YObject::OnPropertyListChanged(int, YProperty*, bool, intptr_t) { return true; }
bool YObject::InitBlock(YObjectBlock*, const YObjectBlock*) { return true; }
bool YObject::ReleaseBlock(YObjectBlock*) { return true; }
void YObject::OnMerged(intptr_t) {}
bool YObject::AcceptsConnection(YPlug*) { return true; }
YObjectContainer* YObject::GetObjectContainer() { return nullptr; }
int YObject::GetNamespaceOwnerClass() const { return kNoClassId; }

void YObject::Unselect() { SetSelectionFlags(mSelectionFlags & ~kSelected); }

void YObject::SetContainer(const YPlugRef& container) { mContainer = container; }

YObjectContainer* YObject::GetContainerInterface() const
{
    YObject* container = FromRef(mContainer);
    return container ? container->GetObjectContainer() : nullptr;
}

// --- Names -------------------------------------------------------------------

void YObject::Notify(int id, const char* text) { RaiseObjectEvent(id, YPlugRef(), text, -1); }

void YObject::RaiseEvent(int event, const char* first, const char* second)
{
    ForwardEvent(nullptr, event, this, first, second, 0);
}

const char* YObject::GetName() const { return Text(mName); }

// The steps every name change takes: the before-notification and event,
// the new text stored, the full name invalidated, the after-notification
// and event. The table below gives each operation its ids.
struct YObject::NameChange {
    bool nameSpace;     // the namespace changes, else the name
    bool initialToo;    // the initial text changes too
    int beforeNote;
    int beforeEvent;
    int afterNote;
    int afterEvent;
    bool afterWithOld;  // the after-event carries the old text
};

namespace {

constexpr YObject::NameChange kSetName{false, true, kNoteBeforeRename, kEventBeforeRename, kNoteRenamed,
                                       kEventAfterRename, true};
constexpr YObject::NameChange kSetCurrentName{false, false, kNoteBeforeCurrentNameChange, kEventBeforeRename,
                                              kNoteCurrentNameChanged, kEventAfterRename, false};
constexpr YObject::NameChange kSetNamespace{true, true, kNoteBeforeNamespaceChange, kEventNamespaceChanged,
                                            kNoteNamespaceChanged, kEventAfterRename, false};
constexpr YObject::NameChange kSetCurrentNamespace{true, false, kNoteBeforeCurrentNamespaceChange,
                                                   kEventNamespaceChanged, kNoteCurrentNamespaceChanged,
                                                   kEventNamespaceChanged, false};

} // namespace

void YObject::ChangeName(const NameChange& change, const YString& text)
{
    // Handlers may change the name or release the object meanwhile.
    YPlugHold hold(this);
    const YString old(change.nameSpace ? GetNamespace() : GetName());
    Notify(change.beforeNote, text);
    RaiseEvent(change.beforeEvent, text, old);
    StoreText(change.nameSpace ? mNamespace : mName, text);
    if (change.initialToo)
        StoreText(change.nameSpace ? mInitialNamespace : mInitialName, text);
    InvalidateFullName(change.nameSpace);
    Notify(change.afterNote, text);
    RaiseEvent(change.afterEvent, text, change.afterWithOld ? old.Buffer() : nullptr);
}

void YObject::SetName(const char* name)
{
    const char* given = name ? name : "";
    if (std::strcmp(given, GetName()) == 0)
        return;
    ChangeName(kSetName, YString(*given == '\0' || IsBlank(given) ? "1" : given));
}

void YObject::SetCurrentName(const char* name)
{
    const char* given = name ? name : "";
    if (mName && std::strcmp(given, mName->Buffer()) == 0)
        return;
    ChangeName(kSetCurrentName, YString(given));
}

void YObject::SetNamespace(const char* nameSpace)
{
    const char* given = nameSpace ? nameSpace : "";
    if (std::strcmp(given, GetNamespace()) == 0)
        return;
    YString text(given);
    // Inside a namespace owner only the part below the owner's namespace is
    // kept.
    if (YObject* owner = GetNamespaceOwner()) {
        const YString outer = owner->GetComputedNamespace();
        const int length = outer.GetLen();
        if (length > 0 && std::strncmp(text, outer, static_cast<size_t>(length)) == 0 &&
            (text[length] == ':' || text[length] == '\0')) {
            int skip = length;
            while (text[skip] == ':')
                ++skip;
            text = text.Mid(skip);
        }
    }
    ChangeName(kSetNamespace, text);
}

void YObject::SetCurrentNamespace(const char* nameSpace)
{
    ChangeName(kSetCurrentNamespace, YString(nameSpace ? nameSpace : ""));
}

void YObject::SetFullName(const char* fullName)
{
    const YFullNameParts parts = SplitFullName(fullName);
    SetNamespace(parts.nameSpace);
    SetName(parts.name);
}

void YObject::InvalidateFullName(bool recursive) { InvalidateFullNameAt(recursive, 0); }

void YObject::InvalidateFullNameAt(bool recursive, int depth)
{
    mFullNameDirty = true;
    const int ownerClass = GetNamespaceOwnerClass();
    if (!recursive || ownerClass == kNoClassId)
        return;
    // The objects this one owns as namespace owner compute their namespaces
    // from this one's; the depth guard ends a cycle of owners.
    if (depth >= kMaxChainDepth)
        return;
    YPlug* view = ClassView(ownerClass);
    if (!view)
        return;
    YPlugHold hold(view);
    for (int i = 0; i < view->GetSrcCount(); ++i)
        if (YObject* owned = FromPlug(view->GetSrc(i)))
            owned->InvalidateFullNameAt(true, depth + 1);
}

YObject* YObject::NamespaceOwnerOf(int classId)
{
    YPlug* view = ClassView(classId);
    if (!view)
        return nullptr;
    for (int i = 0; i < view->GetDstCount(); ++i)
        if (YObject* owner = FromPlug(view->GetDst(i)))
            return owner;
    return nullptr;
}

YObject* YObject::GetNamespaceOwner()
{
    const int ownerClass = GetNamespaceOwnerClass();
    return ownerClass == kNoClassId ? nullptr : NamespaceOwnerOf(ownerClass);
}

YString YObject::GetComputedNamespace()
{
    // The chain of owners, nearest first, cut at kMaxChainDepth.
    YObject* chain[kMaxChainDepth];
    int depth = 0;
    for (YObject* owner = GetNamespaceOwner(); owner && depth < kMaxChainDepth; owner = owner->GetNamespaceOwner()) {
        if (owner == this)
            break;
        chain[depth++] = owner;
    }
    YString result;
    for (int i = depth - 1; i >= 0; --i)
        result = JoinNamespace(result, chain[i]->GetNamespace());
    return depth > 0 ? JoinNamespace(result, GetNamespace()) : YString(GetNamespace());
}

const char* YObject::GetFullName()
{
    if (mFullNameDirty) {
        const YString full = ComposeFullName(GetNameSpace(), GetComputedNamespace(), GetName());
        StoreText(mFullName, full);
        mFullNameDirty = false;
    }
    return Text(mFullName);
}

YString YObject::GetNameString() { return YString(GetFullName()); }

YString YObject::GetFullNameWith(bool useOwner)
{
    return ComposeFullName(nullptr, useOwner ? GetComputedNamespace() : YString(GetNamespace()), GetName());
}

YString YObject::GetContainerFullName() const
{
    YObject* container = GetContainerObject();
    return YString(container ? container->GetFullName() : "");
}

// --- Type text ----------------------------------------------------------------

void YObject::SetTypeInfo(int value, const char* text)
{
    StoreText(mTypeName, text);
    mTypeValue = value;
}

bool YObject::IsTyped() const { return (GetClassId() & 0xFFFF) != 0 || mTypeValue != 0; }

// --- Flags, selection, notifications --------------------------------------------

void YObject::SetFlag(bool on)
{
    if (mFlag == on)
        return;
    mFlag = on;
    Notify(on ? kNoteFlagOn : kNoteFlagOff, nullptr);
}

bool YObject::SetSelectionFlags(uint32_t flags)
{
    YPlugHold hold(this);
    const uint32_t old = mSelectionFlags;
    if (flags == old) {
        if (flags & kSelected) {
            Notify(kNoteReselected, nullptr);
            RaiseEvent(kEventSelectedAgain, nullptr, nullptr);
        }
        return false;
    }
    mSelectionFlags = flags;
    if ((flags ^ old) & kSelected) {
        if (flags & kSelected) {
            mSelectionStamp = sSelectionCounter.fetch_add(1, std::memory_order_relaxed) + 1;
            Notify(kNoteSelected, nullptr);
            RaiseEvent(kEventSelected, nullptr, nullptr);
        } else {
            Notify(kNoteUnselected, nullptr);
            RaiseEvent(kEventUnselected, nullptr, nullptr);
        }
    } else if (flags & kSelected) {
        mSelectionStamp = sSelectionCounter.fetch_add(1, std::memory_order_relaxed) + 1;
        Notify(kNoteReselected, nullptr);
        RaiseEvent(kEventSelectedAgain, nullptr, nullptr);
    }
    if ((flags ^ old) & kSecondSelection)
        Notify(flags & kSecondSelection ? kNoteSecondSelectionSet : kNoteSecondSelectionCleared, nullptr);
    return true;
}

void YObject::Select()
{
    YPlugHold hold(this);
    SetSelectionFlags(mSelectionFlags | kSelected);
    Notify(kNoteSelectCalled, nullptr);
}

bool YObject::RaiseObjectEvent(int id, const YPlugRef& object, const char* text, int value)
{
    // Handlers may release this object, disconnect its destinations or
    // release its container: each is held while it is used.
    YPlugHold hold(this);
    if (id == kNoteDestroyed)
        RaiseEvent(kEventDestroy, nullptr, nullptr);
    const YPlugRef self(FromPlug(this));
    if (YObject* containerObject = GetContainerObject()) {
        YPlugHold holdContainer(containerObject);
        if (YObjectContainer* container = containerObject->GetObjectContainer())
            container->OnMemberNotification(self, id, object, text, value);
    }
    // Without destinations there is nobody to tell.
    YPlugFilter* objects = GetDstCount() > 0 ? YClassId::GetFilter(kObjectClassId) : nullptr;
    if (!objects)
        return true;
    // A view of the object class that exists already lists the listeners;
    // otherwise the destination list itself is read as such a view would
    // list it, so that telling makes no plug.
    if (YPlug* view = FindTypedChild(objects)) {
        YPlugHold holdView(view);
        for (int i = 0; i < view->GetDstCount(); ++i) {
            YObject* listener = FromPlug(view->GetDst(i));
            if (!listener)
                break;
            YPlugHold holdListener(listener);
            listener->OnObjectEvent(id, self, object, text);
        }
        return true;
    }
    // An object whose typed children are all taken could make no view, and
    // so told nobody.
    if (GetTypedChildCount() < kMaxTypedChildren)
        TellDestinationObjects(*objects, id, self, object, text);
    return true;
}

int YObject::NextListedDestination(const YPlugFilter& objects, int from) const
{
    // A fresh view copies the destinations the filter passes and leaves out
    // entries whose peer is gone.
    for (int i = from; i < GetDstCount(); ++i) {
        YPlug* peer = GetDst(i);
        if (peer && objects.IsValid(peer))
            return i;
    }
    return -1;
}

void YObject::TellDestinationObjects(const YPlugFilter& objects, int id, const YPlugRef& self,
                                     const YPlugRef& object, const char* text)
{
    // The n-th listener is the n-th destination the filter passes, found
    // again from the front whenever a handler changed connection lists: a
    // view walked by index, whose entries follow the list, would name that
    // one. Handlers that change nothing cost no search.
    int told = 0;
    int from = 0;
    uint64_t edits = ConnectionEdits();
    for (;;) {
        if (ConnectionEdits() != edits) {
            edits = ConnectionEdits();
            from = 0;
            for (int passed = 0; passed < told && from >= 0; ++passed) {
                from = NextListedDestination(objects, from);
                from = from < 0 ? -1 : from + 1;
            }
            if (from < 0)
                return;
        }
        const int at = NextListedDestination(objects, from);
        YObject* listener = at < 0 ? nullptr : FromPlug(GetDst(at));
        if (!listener)
            return;
        YPlugHold holdListener(listener);
        listener->OnObjectEvent(id, self, object, text);
        ++told;
        from = at + 1;
    }
}

bool YObject::BeginUpdate() { return RaiseObjectEvent(kNoteBeginUpdate, YPlugRef(), nullptr, -1); }

bool YObject::EndUpdate() { return RaiseObjectEvent(kNoteEndUpdate, YPlugRef(), nullptr, -1); }

// --- Container ------------------------------------------------------------------

void YObject::MakeCurrentInContainer()
{
    YObject* containerObject = GetContainerObject();
    if (!containerObject)
        return;
    YPlugHold hold(containerObject);
    if (YObjectContainer* container = containerObject->GetObjectContainer())
        container->SetCurrentMember(YPlugRef(this));
}

bool YObject::IsCurrentInContainer() const
{
    YObjectContainer* container = GetContainerInterface();
    return container && container->GetCurrentMember().Get() == this;
}

bool YObject::HasAncestor(const YPlugRef& ref) const
{
    YPlug* wanted = ref.Get();
    if (!wanted)
        return true;
    YObject* container = GetContainerObject();
    for (int depth = 0; container && depth < kMaxChainDepth; ++depth) {
        if (container == wanted)
            return true;
        container = container->GetContainerObject();
    }
    return false;
}

// --- Callback list --------------------------------------------------------------

bool YObject::AddListener(YCallbackTarget* user, YCallback callback)
{
    if (!mListeners)
        mListeners.reset(new (std::nothrow) YCallbackList);
    if (mListeners)
        mListeners->AddMasked(user, callback, YCallbackList::kAllEvents);
    return true;
}

bool YObject::RemoveListener(YCallbackTarget* user, YCallback callback)
{
    if (!mListeners)
        return true;
    mListeners->Remove(user, callback);
    // Deleting a list while it fires is safe: its walks stop touching it.
    if (mListeners->GetCount() == 0)
        mListeners.reset();
    return true;
}

// --- Value blocks -----------------------------------------------------------------

namespace {

YObjectBlock* AllocateBlock(int dataSize)
{
    void* memory = std::calloc(1, sizeof(YObjectBlock) + static_cast<size_t>(dataSize));
    if (!memory)
        return nullptr;
    auto* block = static_cast<YObjectBlock*>(memory);
    block->contextTag = -1;
    block->data = reinterpret_cast<unsigned char*>(block + 1);
    return block;
}

} // namespace

YObjectBlock* YObject::GetBlock(int index)
{
    if (index < 0 || index >= kMaxBlocks)
        return nullptr;
    Rare* rare = MakeRare();
    if (!rare)
        return nullptr;
    while (static_cast<int>(rare->blocks.size()) <= index) {
        BlockPtr block(AllocateBlock(GetBlockDataSize()));
        if (!block)
            return nullptr;
        YObjectBlock* made = block.get();
        try {
            rare->blocks.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        InitBlock(made, nullptr);
    }
    return rare->blocks[static_cast<size_t>(index)].get();
}

YObjectBlock* YObject::GetBlockFor(const YBlockContext* record, int contextSelector)
{
    if (contextSelector == 0)
        return GetBlock(0);
    const YBlockContext& context = record ? *record : sDefaultContext.blocks;
    YObjectBlock* block = GetBlock(context.blockIndex);
    if (!block || block->contextTag == context.tag)
        return block;
    const YObjectBlock* fallback = GetBlock(context.fallbackIndex);
    // The hooks of the blocks made for the fallback may have changed the
    // layout, which moves every block, and so may the hook that fills this
    // one: look the block up again after each.
    block = GetBlock(context.blockIndex);
    if (!block)
        return nullptr;
    InitBlock(block, fallback);
    block = GetBlock(context.blockIndex);
    if (block)
        block->contextTag = context.tag;
    return block;
}

bool YObject::AddBlockField(YBlockField& field, int size, int* outEnd)
{
    if (size < 0)
        return false;
    Rare* rare = MakeRare();
    if (!rare)
        return false;
    int offset = rare->blockSize;
    if (size % 8 == 0)
        offset = (offset + 7) & ~7;
    else if (size % 4 == 0)
        offset = (offset + 3) & ~3;
    else if (size % 2 == 0)
        offset = (offset + 1) & ~1;
    const int64_t end = static_cast<int64_t>(offset) + size;
    const int64_t newSize = ((end + 3) & ~int64_t(3)) + 12;
    if (newSize > INT32_MAX / 2)
        return false;
    const size_t oldBytes = sizeof(YObjectBlock) + static_cast<size_t>(GetBlockDataSize());
    const size_t newBytes = sizeof(YObjectBlock) + static_cast<size_t>(newSize + 8);
    // Every block is resized before the layout changes, so a failure leaves
    // the blocks readable with the old layout.
    for (BlockPtr& owned : rare->blocks) {
        void* grown = std::realloc(owned.get(), newBytes);
        if (!grown)
            return false;
        // realloc freed the old block or kept it as the new one.
        (void)owned.release();
        owned.reset(static_cast<YObjectBlock*>(grown));
        YObjectBlock* block = owned.get();
        block->data = reinterpret_cast<unsigned char*>(block + 1);
        if (newBytes > oldBytes)
            std::memset(reinterpret_cast<unsigned char*>(block) + oldBytes, 0, newBytes - oldBytes);
        block->contextTag = -1;
    }
    field.offset = offset;
    rare->blockSize = static_cast<int>(newSize);
    if (outEnd)
        *outEnd = rare->blockSize - 12;
    return true;
}

void YObject::SetDefaultContext(const YDefaultContextRecord& record)
{
    sDefaultContext = record;
    sDefaultContextSet = true;
}

bool YObject::HasDefaultContext() { return sDefaultContextSet; }

const YDefaultContextRecord& YObject::GetDefaultContext() { return sDefaultContext; }

// --- Sources by reference ----------------------------------------------------------

bool YObject::ConnectSourceRef(const YPlugRef& ref)
{
    YPlug* source = ref.Get();
    return source && ConnectSrc(source);
}

bool YObject::DisconnectSourceRef(const YPlugRef& ref)
{
    YPlug* source = ref.Get();
    return source && DisconnectSrc(source);
}

YPlug* YObject::ClassView(int classId)
{
    if (classId == kNoClassId || classId == kPlugClassId)
        return this;
    YPlugFilter* filter = YClassId::GetFilter(classId);
    return filter ? GetOrCreateChild(filter) : nullptr;
}
