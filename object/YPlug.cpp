#include "object/YPlug.h"

#include <cstdlib>
#include <new>

#include "object/YHandleTable.h"
#include "object/YPlugFilter.h"

YPlugRef& YPlugRef::Set(YPlug* plug)
{
    mCell = plug ? plug->GetHandle() : nullptr;
    mSerial = mCell ? mCell->Serial() : 0;
    return *this;
}

YClassInfo& YPlug::StaticClassInfo()
{
    static YClassInfo info("YPlug", nullptr, kPlugClassId);
    return info;
}

[[maybe_unused]] static const int kRegisteredYPlug = YPlug::StaticClassId();

YPlug::YPlug()
{
    // Plugs take the registry's "None" filter; those made before it exists
    // (the first filters) keep none.
    if (!YClassId::GetFilter(kNoClassId) && MakeLists())
        mLists->classFilter = nullptr;
    mHandle = AcquirePlugHandle(this);
}

YPlug::Lists* YPlug::MakeLists()
{
    static_assert(sizeof(Lists) <= 72, "the lists fit an 80-byte heap chunk");
    if (!mLists) {
        mLists.reset(new (std::nothrow) Lists);
        if (mLists)
            mLists->classFilter = YClassId::GetFilter(kNoClassId);
    }
    return mLists.get();
}

const YTypedArray<YPlug*>& YPlug::NoPlugs()
{
    static const YTypedArray<YPlug*> none(1);
    return none;
}

YPlugFilter* YPlug::GetClassFilter() const
{
    // A plug that never set a filter keeps the registry's "None" filter.
    return mLists ? mLists->classFilter : YClassId::GetFilter(kNoClassId);
}

YPlug::Rare* YPlug::MakeRare()
{
    Lists* lists = MakeLists();
    if (lists && !lists->rare)
        lists->rare.reset(new (std::nothrow) Rare);
    return lists ? lists->rare.get() : nullptr;
}

void YPlug::SetUserWord(intptr_t value)
{
    if (value == 0 && (!mLists || !mLists->rare))
        return;
    if (Rare* rare = MakeRare())
        rare->userWord = value;
}

YPlug::~YPlug()
{
    // A Release from a handler while the plug dies only marks it.
    ++mLockCount;
    // Most plugs end with nothing connected (their Destroy disconnected
    // them): locked as it is, the plug has nothing to do then.
    if (HasConnectionsOrChildren())
        DisconnectAll();
    // Leave the owner's typed-child list, which would otherwise keep a
    // pointer to a dead plug. An owner that dropped its typed children (as
    // it does when it dies) no longer lists this plug and is not touched.
    if (mListedByOwner && mOwner)
        mOwner->RemoveTypedChild(this);
    ReleasePlugHandle(this, mHandle);
    mHandle = nullptr;
    mBlock.reset();
}

void* YPlug::QueryInterface(uint32_t interfaceId, void*)
{
    if (interfaceId == 0 || interfaceId == 2 || interfaceId == kPlugInterfaceId)
        return this;
    return nullptr;
}

void YPlug::Release(int)
{
    if (mLockCount != 0) {
        mFlags |= kDestroyPending;
        return;
    }
    mLockCount = 1;
    Destroy();
    delete this;
}

void YPlug::OnCreate(YObjectIdRegistry*) {}

void YPlug::Destroy()
{
    ForwardEvent(nullptr, kEventDestroy, this, nullptr, nullptr, 0);
    DisconnectAll();
}

bool YPlug::IsA(int classId) const { return classId == StaticClassId(); }
int YPlug::GetClassId() const { return StaticClassId(); }
const char* YPlug::GetClassName() const { return StaticClassInfo().className; }
const YClassInfo* YPlug::GetClassInfo() const { return &StaticClassInfo(); }
int YPlug::GetFamilyId() const { return IsA(kObjectClassId) ? kObjectClassId : kPlugClassId; }
const char* YPlug::GetNameSpace() const { return ""; }

YPlug* YPlug::Create(YPlugFilter*)
{
    YPlug* plug = new (std::nothrow) YPlug;
    if (plug)
        plug->OnCreate(nullptr);
    return plug;
}

bool YPlug::IsReplacing(YPlug* a, YPlug* b) { return mOwner ? mOwner->IsReplacing(a, b) : false; }

bool YPlug::HasOwner(int) { return mOwner != nullptr; }

template <class Call>
void YPlug::NotifyListeners(Call call)
{
    if (!mLists || mLists->listeners.GetCount() == 0)
        return;
    Lists& lists = *mLists;
    // Locked so that a listener may release this plug; slots of listeners
    // removed meanwhile are nulled, not closed, so indexes hold until the
    // outermost walk ends. Listeners added meanwhile wait for the next event.
    Lock();
    ++lists.listenerWalks;
    const int count = lists.listeners.GetCount();
    for (int i = 0; i < count; ++i) {
        if (YPlug* listener = lists.listeners.GetAtValue(i))
            call(listener);
    }
    if (--lists.listenerWalks == 0 && lists.listenerHoles)
        CompactListeners();
    Unlock();
}

void YPlug::CompactListeners()
{
    YTypedArray<YPlug*>& listeners = mLists->listeners;
    int kept = 0;
    for (int i = 0; i < listeners.GetCount(); ++i)
        if (YPlug* listener = listeners.GetAtValue(i))
            listeners.SetAt(kept++, listener);
    listeners.SetCount(kept);
    mLists->listenerHoles = false;
}

bool YPlug::ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1,
                              const void* value2, intptr_t value3)
{
    if (mOwner && !(mFlags & kOwnedTypedChild))
        return mOwner->ForwardValueEvent(chain, event, plug, value1, value2, value3);
    NotifyListeners([&](YPlug* listener) { listener->ForwardValueEvent(chain, event, plug, value1, value2, value3); });
    return true;
}

bool YPlug::ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                         intptr_t value3)
{
    if (mOwner && !(mFlags & kOwnedTypedChild))
        return mOwner->ForwardEvent(chain, event, plug, value1, value2, value3);
    NotifyListeners([&](YPlug* listener) { listener->ForwardEvent(chain, event, plug, value1, value2, value3); });
    return true;
}

bool YPlug::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                                  int connectionType, YPlug* extra)
{
    if (mOwner && !(mFlags & kOwnedTypedChild)) {
        const YPlugChain link{chain, this};
        return mOwner->ForwardConnectRequest(&link, event, plug, index, peer, connectionType, extra);
    }
    NotifyListeners([&](YPlug* listener) {
        listener->ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
    });
    return true;
}

bool YPlug::SetOwner(YPlug* owner)
{
    if (owner == mOwner)
        return false;
    if (owner) {
        SetOwner(nullptr);
        mOwner = owner;
        // A full list leaves the plug unlisted (mListedByOwner stays false),
        // which GetOrCreateChild checks.
        if (IsTypedChild())
            (void)owner->AddTypedChild(this);
    } else {
        if (mListedByOwner && mOwner)
            mOwner->RemoveTypedChild(this);
        mOwner = nullptr;
    }
    return true;
}

int YPlug::GetChildCount() const { return 0; }
YPlug* YPlug::GetChild(int) const { return nullptr; }

bool YPlug::AddChild(YPlug* child)
{
    if (!child || child == this || child->mOwner == this)
        return false;
    if (child->mOwner)
        child->mOwner->RemoveChild(child);
    child->SetOwner(this);
    return true;
}

bool YPlug::RemoveChild(YPlug* child)
{
    if (!child || child->mOwner != this)
        return false;
    child->SetOwner(nullptr);
    return true;
}

bool YPlug::BeginChange()
{
    return ForwardConnectRequest(nullptr, kEventBeginChange, this, -1, nullptr, 0, nullptr);
}

void YPlug::EndChange() { ForwardConnectRequest(nullptr, kEventEndChange, this, -1, nullptr, 0, nullptr); }

void YPlug::OnDisconnectBegin() {}
void YPlug::OnDisconnectEnd() {}
void YPlug::ExtraHook1() {}
void YPlug::ExtraHook2() {}
bool YPlug::ExtraQuery() { return true; }

void YPlug::DisconnectAll()
{
    // Most plugs have neither connections nor typed children: no handler
    // can run, and the steps below would find nothing to do.
    if (!HasConnectionsOrChildren()) {
        Lock();
        Unlock();
        return;
    }
    // A handler may release this plug between the steps: it dies at the end.
    Lock();
    // What an end refuses to give up stays connected; the callers (the
    // plug's end among them) cannot do more about it.
    if (!IsTypedChild()) {
        (void)DisconnectAllSrc();
        (void)DisconnectAllDst();
    }
    RemoveAllChildren();
    Unlock();
}

bool YPlug::AcceptsPeer(YPlug* peer) const
{
    const YPlugFilter* filter = GetClassFilter();
    return !filter || filter->IsValid(peer);
}

void YPlug::SetClassFilter(YPlugFilter* filter, uint32_t typedChildBit)
{
    if (mLists || filter != YClassId::GetFilter(kNoClassId)) {
        if (Lists* lists = MakeLists())
            lists->classFilter = filter;
    }
    const bool wanted = (typedChildBit & kTypedChild) != 0;
    if (wanted == IsTypedChild())
        return;
    if (wanted) {
        mFlags |= kTypedChild;
        if (mOwner)
            (void)mOwner->AddTypedChild(this); // unlisted when the list is full
    } else {
        // Leave the owner's list too: a plug that is no typed child must not
        // stay there, where its pointer would outlive it.
        mFlags &= ~kTypedChild;
        if (mOwner)
            mOwner->RemoveTypedChild(this);
    }
}

YPlug* YPlug::FindTypedChild(YPlugFilter* filter) const
{
    YPlug* self = const_cast<YPlug*>(this);
    if (!filter)
        return self;
    const YPlugFilter* all = YClassId::GetFilter(kNoClassId);
    const YPlugFilter* plugs = YClassId::GetFilter(kPlugClassId);
    // The class registry makes one class-id filter per class, so the same
    // pointer usually answers. A class-id filter equals itself, so for one
    // of that exact class identity is compared before the virtual IsEqual
    // (other filters may answer anything, even for themselves).
    const bool equalsItself = filter->GetClassInfo() == &YClassIdFilter::StaticClassInfo();
    if (equalsItself) {
        // The registry's filters of every plug and of YPlug are class-id
        // filters of those ids: equal to this one exactly when the ids are.
        const int id = static_cast<const YClassIdFilter*>(filter)->GetFilterClassId();
        if ((all && id == kNoClassId) || (plugs && id == kPlugClassId))
            return self;
    } else if ((all && filter->IsEqual(all)) || (plugs && filter->IsEqual(plugs))) {
        return self;
    }
    const YTypedArray<YPlug*>& children = TypedChildren();
    for (int i = children.GetCount() - 1; i >= 0; --i) {
        YPlug* child = children.GetAtValue(i);
        const YPlugFilter* childFilter = child->GetClassFilter();
        if (childFilter && ((equalsItself && childFilter == filter) || filter->IsEqual(childFilter)))
            return child;
    }
    return nullptr;
}

YPlug* YPlug::GetOrCreateChild(YPlugFilter* filter)
{
    if (YPlug* found = FindTypedChild(filter))
        return found;
    if (GetTypedChildCount() >= kMaxTypedChildren)
        return nullptr;
    YPlug* child = Create(filter);
    if (!child)
        return nullptr;
    AddChild(child);
    child->SetClassFilter(filter, kTypedChild);
    child->mFlags |= kOwnedTypedChild;
    if (TypedChildren().Find(child) < 0) {
        // The list could not take it (memory): nobody would own it.
        child->mOwner = nullptr;
        child->Release();
        return nullptr;
    }
    return child;
}

bool YPlug::AddTypedChild(YPlug* child)
{
    if (!child || child == this || GetTypedChildCount() >= kMaxTypedChildren)
        return false;
    Lists* lists = MakeLists();
    if (!lists || lists->typedChildren.Add(child) < 0)
        return false;
    child->mListedByOwner = true;
    for (int i = 0; i < SourceCount(); ++i) {
        const YConnectionEntry& entry = Entries()[i];
        YPlug* peer = entry.peer.Get();
        if (peer && (child->mFlags & kAcceptsSources) && child->AcceptsPeer(peer))
            child->InsertSrc(child->SourceCount(), entry);
    }
    for (int i = 0; i < DestinationCount(); ++i) {
        const YConnectionEntry& entry = Entries()[SourceCount() + i];
        YPlug* peer = entry.peer.Get();
        if (peer && (child->mFlags & kAcceptsDestinations) && child->AcceptsPeer(peer))
            child->InsertDst(child->DestinationCount(), entry);
    }
    return true;
}

void YPlug::RemoveTypedChild(YPlug* child)
{
    if (child && mLists && mLists->typedChildren.Remove(child))
        child->mListedByOwner = mLists->typedChildren.Find(child) >= 0;
}

void YPlug::RemoveAllChildren()
{
    // A released child's handlers may release this plug: it dies at the end.
    if (!mLists)
        return;
    Lock();
    int i = mLists->typedChildren.GetCount() - 1;
    while (i >= 0) {
        YPlug* child = mLists->typedChildren.RemoveAt(i);
        child->mListedByOwner = false;
        if (child->mFlags & kOwnedTypedChild) {
            // Dropped for good: it no longer points back at this plug, which
            // may die before a deferred release of the child runs.
            child->mOwner = nullptr;
            child->Release();
        }
        const int count = mLists->typedChildren.GetCount();
        i = (i < count ? i : count) - 1;
    }
    Unlock();
}

void YPlug::AddListener(YPlug* listener)
{
    if (!listener)
        return;
    if (Lists* lists = MakeLists())
        lists->listeners.Add(listener);
}

void YPlug::RemoveListener(YPlug* listener)
{
    if (!listener || !mLists)
        return;
    Lists& lists = *mLists;
    for (int i = lists.listeners.GetCount() - 1; i >= 0; --i) {
        if (lists.listeners.GetAtValue(i) != listener)
            continue;
        if (lists.listenerWalks > 0) {
            lists.listeners.SetAt(i, nullptr);
            lists.listenerHoles = true;
        } else {
            lists.listeners.RemoveAt(i);
        }
        return;
    }
}

int YPlug::GetListenerCount() const
{
    int count = 0;
    for (YPlug* listener : mLists ? mLists->listeners : NoPlugs())
        count += listener != nullptr;
    return count;
}
