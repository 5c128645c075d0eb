// How objects hear connection events, and the object-level operations built
// on connections.
//
// Every connection event of the object, of its properties and of its typed
// children reaches YObject::ForwardConnectRequest. It keeps the records of
// replacements in progress, turns the events into calls of the three request
// hooks (OnConnectRequest, OnDestinationRequest, OnSourceRequest), passes
// the event to the container, and finally forwards it like a plug.
//
// Handlers may connect, disconnect or release anything: the object is held
// while it handles an event, and every walk over a connection list finds its
// place again after each step.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kernel/YPairSet.h"
#include "object/YObject.h"
#include "object/YObjectContainer.h"
#include "object/YObjectList.h"
#include "object/YPlugFilter.h"
#include "object/YPlugHold.h"
#include "object/YProperty.h"

namespace {

// Request kind of a connection event (0: the event has none).
int RequestKind(int event)
{
    switch (event) {
    case kEventBeforeConnectSource:
    case kEventBeforeConnectDestination:
        return kRequestBeforeConnect;
    case kEventAfterConnectSource:
    case kEventAfterConnectDestination:
        return kRequestAfterConnect;
    case kEventBeforeDisconnectSource:
    case kEventBeforeDisconnectDestination:
        return kRequestBeforeDisconnect;
    case kEventAfterDisconnectSource:
    case kEventAfterDisconnectDestination:
        return kRequestAfterDisconnect;
    default:
        return 0;
    }
}

bool IsDestinationSideEvent(int event)
{
    return event == kEventBeforeConnectSource || event == kEventAfterConnectSource ||
           event == kEventBeforeDisconnectSource || event == kEventAfterDisconnectSource;
}

YProperty* AsProperty(YPlug* plug)
{
    return plug && plug->IsA(YProperty::StaticClassId()) ? static_cast<YProperty*>(plug) : nullptr;
}

// Whether the object is named, by full name, in either list of the context.
bool NamedInContext(YObject* object, YMergeContext* context)
{
    if (!object || !context)
        return false;
    const char* name = object->GetFullName();
    for (YGenericObjectList* list : {context->first, context->second})
        if (list && list->IndexOfName(name) >= 0)
            return true;
    return false;
}

// Hands the sources (direction 1) or destinations (direction 2) of one plug
// over to another; see YObject::HandOverConnections.
void HandOver(YPlug* from, YPlug* to, int direction, YObject* root, YMergeContext* context)
{
    YPlugHold holdFrom(from);
    YPlugHold holdTo(to);
    const bool sources = direction == 1;
    // New entries go after the receiver's entries present at the start,
    // in the giver's order (the walk runs from the last entry).
    const int receiverCount = sources ? to->GetSrcCount() : to->GetDstCount();
    int i = (sources ? from->GetSrcCount() : from->GetDstCount()) - 1;
    while (i >= 0) {
        YPlug* peer = sources ? from->GetSrc(i) : from->GetDst(i);
        YObject* peerObject = YObject::FromPlug(peer);
        const bool skip = !peer || (sources && root && !root->AcceptsConnection(peer)) ||
                          (!sources && peerObject && peerObject->GetObjectContainer());
        if (!skip) {
            YPlugHold holdPeer(peer);
            const bool present = sources ? to->IsConnectedSrc(peer) : to->IsConnectedDst(peer);
            // A merge hands over what the ends accept; a refused
            // connection stays where it was.
            if (present || NamedInContext(YObject::GetRootObject(peer), context)) {
                if (sources)
                    (void)from->DisconnectSrc(peer);
                else
                    (void)from->DisconnectDst(peer);
            } else if (sources) {
                (void)peer->ReplaceDst(from, to, receiverCount);
            } else {
                (void)peer->ReplaceSrc(from, to, receiverCount);
            }
        }
        const int count = sources ? from->GetSrcCount() : from->GetDstCount();
        i = std::min(i, count) - 1;
    }
}

} // namespace

bool YObject::IsReplacingRecord(YPlug* plug, YPlug* peer, uint8_t direction) const
{
    for (const YConnectionRecord& record : GetRare().replacements)
        if (record.plug == plug && record.peer == peer && record.direction == direction)
            return true;
    return false;
}

bool YObject::IsReplacing(YPlug* a, YPlug* b)
{
    for (const YConnectionRecord& record : GetRare().replacements)
        if ((record.plug == a && record.peer == b) || (record.plug == b && record.peer == a))
            return true;
    return false;
}

bool YObject::ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1,
                                const void* value2, intptr_t value3)
{
    YPlugHold hold(this);
    if (YObject* containerObject = GetContainerObject()) {
        YPlugHold holdContainer(containerObject);
        if (YObjectContainer* container = containerObject->GetObjectContainer())
            container->OnMemberValueEvent(chain, event, plug, value1, value2, value3);
    }
    return YPlug::ForwardValueEvent(chain, event, plug, value1, value2, value3);
}

bool YObject::ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                           intptr_t value3)
{
    YPlugHold hold(this);
    // A property destroyed on its own (not through DestroyProperty) leaves
    // the list, which must not keep it; one that no list holds (as
    // DestroyProperty leaves it) needs no search. Nothing else here hears
    // the end of a property of this object, so with no container, owner or
    // listener to pass it to (an object releasing its properties, mostly)
    // the event ends here.
    if (event == kEventDestroy && plug != this && plug && plug->GetOwner() == this) {
        const YProperty* property = AsProperty(plug);
        const int at = property && property->mListings > 0 ? IndexOfProperty(property) : -1;
        if (at >= 0)
            TakeOutProperty(at);
        if (!GetOwner() && !HasListeners() && !GetContainerObject())
            return true;
    }
    if (event == kEventBeforeRename && plug != this && plug && plug->GetOwner() == this)
        PropertyRenaming(AsProperty(plug));
    if (event == kEventAfterRename && plug != this && plug && plug->GetOwner() == this)
        PropertyRenamed(AsProperty(plug));
    if (YObject* containerObject = GetContainerObject()) {
        YPlugHold holdContainer(containerObject);
        if (YObjectContainer* container = containerObject->GetObjectContainer())
            container->OnMemberEvent(chain, event, plug, value1, value2, value3);
    }
    return YPlug::ForwardEvent(chain, event, plug, value1, value2, value3);
}

bool YObject::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                                    int connectionType, YPlug* extra)
{
    YPlugHold hold(this);
    const YPlugRef peerRef(FromPlug(peer) ? peer : nullptr);
    bool accepted = true;

    switch (event) {
    case kEventBeforeReplaceOnSource:
    case kEventBeforeReplaceOnDestination:
        if (Rare* rare = MakeRare())
            rare->replacements.Add(YConnectionRecord{plug, peer, reinterpret_cast<intptr_t>(extra),
                                                     static_cast<uint8_t>(event == kEventBeforeReplaceOnSource ? 1 : 0)});
        break;
    case kEventAfterReplaceOnSource:
    case kEventAfterReplaceOnDestination: {
        const uint8_t direction = event == kEventAfterReplaceOnSource ? 1 : 0;
        for (int i = 0; mRare && i < mRare->replacements.GetCount(); ++i) {
            const YConnectionRecord& record = mRare->replacements.GetAt(i);
            if (record.plug == plug && record.peer == peer && record.direction == direction) {
                mRare->replacements.RemoveAt(i);
                break;
            }
        }
        break;
    }
    default:
        break;
    }

    const int kind = RequestKind(event);
    if (peerRef.IsValid()) {
        if (plug == this) {
            if (kind != 0 && IsDestinationSideEvent(event)) {
                OnConnectRequest(this, kind, peerRef, index);
                accepted = OnDestinationRequest(kind, peerRef, index);
            } else if (kind != 0) {
                accepted = OnSourceRequest(kind, peerRef, index);
            } else if (event == kEventBeforeMoveSource || event == kEventAfterMoveSource) {
                accepted = OnDestinationRequest(event == kEventBeforeMoveSource ? kRequestBeforeMove
                                                                                 : kRequestAfterMove,
                                                peerRef, index);
            }
        } else if (kind != 0 && IsDestinationSideEvent(event)) {
            if (!(event == kEventAfterDisconnectSource && HasStateFlag(kStateDestroying)))
                accepted = OnConnectRequest(plug, kind, peerRef, index);
        }
    } else if (event == kEventBeforeDisconnectDestination) {
        // A reference property dies when the link to its target breaks, but
        // not while the link is being replaced.
        YProperty* property = AsProperty(plug);
        YProperty* reference = AsProperty(peer);
        if (property && reference && reference->IsReference() && !IsReplacing(plug, peer)) {
            if (YObject* owner = reference->GetOwnerObject()) {
                const int at = owner->IndexOfProperty(reference);
                if (at >= 0) {
                    YPlugHold holdOwner(owner);
                    owner->DestroyProperty(at);
                }
            }
        }
    } else if (event == kEventBeginChange || event == kEventEndChange) {
        accepted = OnConnectRequest(plug, event == kEventBeginChange ? kRequestBeginChange : kRequestEndChange,
                                    YPlugRef(), index);
    }
    if (!accepted)
        return false;

    if (YObject* containerObject = GetContainerObject()) {
        YPlugHold holdContainer(containerObject);
        if (YObjectContainer* container = containerObject->GetObjectContainer())
            accepted = container->OnMemberConnectEvent(chain, event, plug, index, peer, connectionType, extra);
    }
    if (!accepted)
        return false;
    return YPlug::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
}

bool YObject::OnConnectRequest(YPlug* plug, int kind, const YPlugRef& peer, int)
{
    if (plug != this || !mListeners)
        return true;
    YPlugHold hold(this);
    YConnectRequestRecord record;
    record.plug = plug;
    record.object = YPlugRef(this);
    record.peer = peer;
    record.kind = kind;
    mListeners->Fire(0, &record);
    return true;
}

bool YObject::OnDestinationRequest(int kind, const YPlugRef& peer, int index)
{
    YPlugHold hold(this);
    switch (kind) {
    case kRequestBeforeConnect:
        if (peer.IsValid())
            RaiseObjectEvent(kNoteBeforeSourceConnect, peer, nullptr, -1);
        break;
    case kRequestBeforeDisconnect:
        if (peer.IsValid())
            RaiseObjectEvent(kNoteBeforeSourceDisconnect, peer, nullptr, -1);
        break;
    case kRequestAfterConnect: {
        RaiseObjectEvent(kNoteSourceConnected, peer, nullptr, index);
        // A new source of a namespace-owner class takes only the part of its
        // namespace below the namespace this object encloses.
        YObject* source = FromRef(peer);
        const int ownerClass = source ? source->GetNamespaceOwnerClass() : kNoClassId;
        if (ownerClass != kNoClassId && *source->GetInitialNamespace() && IsA(ownerClass) &&
            source->IsA(ownerClass)) {
            YString enclosing;
            YObject* owner = this;
            for (int depth = 0; owner && depth < 256; ++depth) {
                enclosing = JoinNamespace(owner->GetInitialNamespace(), enclosing);
                owner = owner->NamespaceOwnerOf(ownerClass);
                if (owner == this)
                    break;
            }
            YPlugHold holdSource(source);
            source->SetNamespace(StripMatchingPrefix(enclosing, source->GetInitialNamespace()));
        }
        RaiseObjectEvent(kNoteSourcesChanged, peer, nullptr, index);
        break;
    }
    case kRequestAfterDisconnect:
        RaiseObjectEvent(kNoteSourceDisconnected, peer, nullptr, -1);
        RaiseObjectEvent(kNoteSourcesChanged, peer, nullptr, index);
        break;
    case kRequestBeforeMove:
        if (peer.IsValid())
            RaiseObjectEvent(kNoteBeforeSourceMove, peer, nullptr, index);
        break;
    case kRequestAfterMove:
        if (peer.IsValid())
            RaiseObjectEvent(kNoteSourceMoved, peer, nullptr, index);
        break;
    default:
        break;
    }
    return true;
}

bool YObject::HasOwner(int force)
{
    if (force != 0 || GetSrcCount() > 0 || GetDstCount() > 1 || (GetDstCount() == 1 && !mContainer.IsValid()))
        return false;
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        const YProperty* property = PropertyAt(i);
        if (property && (property->GetSrcCount() > 0 || property->GetDstCount() > 0))
            return false;
    }
    return true;
}

// --- Disconnecting ----------------------------------------------------------------

void YObject::DisconnectAll()
{
    // Disconnects what the ends let go; a connection an end refuses to give
    // up stays, which the callers (destruction among them) cannot change.
    YPlugHold hold(this);
    // This is where a dying object first reads its properties since they
    // were made: the reads of the walk below would each wait on its own.
    PrefetchListedProperties();
    for (int i = mProperties.GetCount() - 1; i >= 0; i = std::min(i, mProperties.GetCount()) - 1) {
        YProperty* property = PropertyAt(i);
        // Most properties have no connection: nothing to hold them for.
        if (!property || (property->GetSrcCount() == 0 && property->GetDstCount() == 0))
            continue;
        YPlugHold holdProperty(property);
        (void)property->DisconnectAllSrc();
        (void)property->DisconnectAllDst();
    }
    (void)DisconnectAllSrc();
    for (int i = GetDstCount() - 1; i >= 0; i = std::min(i, GetDstCount()) - 1) {
        YPlug* destination = GetDst(i);
        if (destination && destination != mContainer.Get())
            (void)DisconnectDst(destination);
    }
}

void YObject::PrefetchListedProperties() const
{
    // A long list would push out of the cache what was fetched first.
    constexpr int kAhead = 64;
    const int count = mProperties.GetCount();
    if (count > kAhead)
        return;
    for (int i = 0; i < count; ++i)
        Y_PREFETCH(mProperties.GetAt(i).GetCell());
    for (int i = 0; i < count; ++i)
        if (const YProperty* property = PropertyAt(i))
            property->PrefetchWords();
}

void YObject::DisconnectObjectSources()
{
    YPlugHold hold(this);
    for (int i = GetSrcCount() - 1; i >= 0; i = std::min(i, GetSrcCount()) - 1)
        if (YObject* source = FromPlug(GetSrc(i)))
            (void)DisconnectSrc(source); // a refused one stays; the walk goes on
}

void YObject::DisconnectFromDestinations()
{
    YPlugHold hold(this);
    for (int i = GetDstCount() - 1; i >= 0; i = std::min(i, GetDstCount()) - 1)
        if (YObject* destination = FromPlug(GetDst(i))) {
            YPlugHold holdDestination(destination);
            (void)destination->DisconnectSrc(this); // a refused one stays; the walk goes on
        }
}

void YObject::DisconnectAndReleaseSources()
{
    YPlugHold hold(this);
    for (int i = GetSrcCount() - 1; i >= 0; i = std::min(i, GetSrcCount()) - 1)
        if (YObject* source = FromPlug(GetSrc(i))) {
            // Only a source this call disconnected is released.
            const YPlugRef ref(source);
            if (DisconnectSrc(source) && ref.IsValid())
                source->Release();
        }
}

// --- Questions --------------------------------------------------------------------

bool YObject::HasOnlyContainerAsDestination() const
{
    if (GetDstCount() == 0)
        return true;
    return GetDstCount() == 1 && GetDst(0) != nullptr && GetDst(0) == mContainer.Get();
}

bool YObject::HasConnections(int flags) const
{
    const auto has = [flags](const YPlug* plug) {
        return ((flags & 1) && plug->GetSrcCount() > 0) || ((flags & 2) && plug->GetDstCount() > 0);
    };
    if (has(this))
        return true;
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        const YProperty* property = PropertyAt(i);
        if (property && has(property))
            return true;
    }
    return false;
}

int YObject::IndexOfSource(const YPlugRef& ref) const
{
    const YConnectionEntry* entries = GetEntries();
    for (int i = 0; i < GetSrcCount(); ++i)
        if (entries[i].peer == ref)
            return i;
    return -1;
}

YPlugRef YObject::FindSourceByName(const char* name, int mode, int classId)
{
    YPlug* view = ClassView(classId);
    if (!view || !name)
        return YPlugRef();
    for (int i = 0; i < view->GetSrcCount(); ++i) {
        YObject* source = FromPlug(view->GetSrc(i));
        if (!source)
            continue;
        const char* candidate = mode == 1 ? source->GetFullName() : source->GetName();
        if (std::strcmp(candidate, name) == 0)
            return YPlugRef(source);
    }
    return YPlugRef();
}

bool YObject::IsReachedFrom(const YPlugRef& start, int flags, int classId)
{
    YPlug* first = start.Get();
    if (!first)
        return false;
    const bool classMatches = classId == kNoClassId || IsA(classId);
    // An explicit stack (graphs may be deep) and a visited set (graphs may
    // have cycles and shared branches).
    std::vector<std::pair<YPlug*, int>> pending{{first, flags}};
    std::unordered_set<YPlug*> visited{first};
    while (!pending.empty()) {
        const auto [plug, walkFlags] = pending.back();
        pending.pop_back();
        const bool allClasses = classId == kNoClassId || (walkFlags & 4);
        YPlug* view = plug;
        if (!allClasses) {
            YPlugFilter* filter = YClassId::GetFilter(classId);
            view = filter ? plug->GetOrCreateChild(filter) : nullptr;
        }
        if (!view)
            continue;
        for (int i = 0; i < view->GetDstCount(); ++i) {
            YPlug* destination = view->GetDst(i);
            if (!destination)
                continue;
            if (destination == this && (walkFlags & 1) && classMatches)
                return true;
            if ((walkFlags & 2) && visited.insert(destination).second)
                pending.emplace_back(destination, 3);
        }
    }
    return false;
}

YPlug* YObject::GetDestinationObject(int index, int classId)
{
    YPlug* view = ClassView(classId);
    return view ? view->GetDst(index) : nullptr;
}

YObject* YObject::GetRootObject(YPlug* plug)
{
    YPlug* root = plug;
    for (int depth = 0; root && root->GetOwner() && depth < 256; ++depth)
        root = root->GetOwner();
    return FromPlug(root);
}

bool YObject::AcceptedByDestinations()
{
    YPlugHold hold(this);
    for (int i = 0; i < GetDstCount(); ++i) {
        YPlug* destination = GetDst(i);
        if (destination && destination->GetOwner())
            destination = destination->GetOwner();
        YObject* object = FromPlug(destination);
        if (object && !object->AcceptsConnection(this))
            return false;
    }
    return true;
}

// --- Merging --------------------------------------------------------------------

int YObject::PairMergeLists(YMergeContext& context)
{
    if (context.pairs.GetCount() != 0 || !context.first)
        return context.pairs.GetCount();
    const int count = context.first->GetCount();
    for (int i = 0; i < count; ++i) {
        YPlug* key = context.second && i < context.second->GetCount() ? context.second->GetAt(i).Get() : nullptr;
        // Out of memory ends the pairing: the merge then works with the
        // pairs made so far, which the count returned says.
        if (context.pairs.Add(key, context.first->GetAt(i).Get()) != 0)
            break;
    }
    return context.pairs.GetCount();
}

bool YObject::MergeInto(YObject* object, uint32_t flags, intptr_t value, YMergeContext* context)
{
    if (!object)
        return false;
    YPlugHold hold(this);
    const YPlugRef objectRef(object);
    // Still the object, and still alive: its cell holds it.
    const auto alive = [&] { return FromRef(objectRef) == object; };
    if (flags & 2)
        object->CopyPropertyValues(this);
    if ((flags & 4) && alive())
        HandOverConnections(2, object, context);
    if ((flags & 8) && alive())
        HandOverConnections(1, object, context);
    if ((flags & 0x40) && alive() && object != this) {
        const YString name(object->GetName());
        const YString nameSpace(object->GetNamespace());
        object->OnMerged(value);
        object->Release();
        SetNamespace(nameSpace);
        SetName(name);
    }
    return (flags & (2 | 0x40)) != 0;
}

void YObject::HandOverConnections(int direction, YObject* receiver, YMergeContext* context)
{
    if (!receiver || receiver == this || (direction != 1 && direction != 2))
        return;
    YPlugHold hold(this);
    YPlugHold holdReceiver(receiver);
    YObject* root = GetRootObject(this);
    HandOver(this, receiver, direction, root, context);
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        YProperty* property = PropertyAt(i);
        if (!property || property->IsTypedChild())
            continue;
        // Matched by name, so that only the receiver's property of the name
        // is made (YObject::ListPropertySlot); the entry of a property that
        // is gone matches nothing.
        for (int k = 0; k < receiver->GetPropertyCount(); ++k) {
            const char* name = receiver->PeekPropertyName(k);
            if (name && std::strcmp(name, property->GetName()) == 0) {
                if (YProperty* target = receiver->GetProperty(k))
                    HandOver(property, target, direction, root, context);
                break;
            }
        }
    }
}
