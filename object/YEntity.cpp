/*
 * Keeps a group's names, selection and membership in step with its connections. A connection
 * request changes an object's container and the joined records, and then raises a notification.
 * Each notification passes through OnMemberNotification: first out to the enclosing container,
 * then to one handler by kind, and last to the listeners if that handler agrees. Name changes
 * travel as notifications of their own, so handling one often re-enters the same method before it
 * returns. Members' selection flags are the truth, while the selection plug is a list that can be
 * thrown away and rebuilt from them.
 */
#include "object/YEntity.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "kernel/YString.h"
#include "object/YNameTable.h"
#include "object/YPlugFilter.h"
#include "object/YPlugHold.h"
#include "object/YPlugList.h"

Y_CLASS_IMPLEMENT(YEntity, YObjectSet)

namespace {

// Size of the member name table: 2^10 buckets to start with, and the slots
// (and text space) it reserves at a time.
constexpr int kNameBucketExponent = 10;
constexpr int kNameGrowth = 64;
// Deepest chain of namespace owners walked.
constexpr int kMaxOwnerDepth = 256;

// Source-side copies of connection events: the destination side already
// tells the listeners about the same connection.
bool IsSourceSideCopy(int event)
{
    return event == kEventDestinationRequest || event == kEventBeforeConnectDestination ||
           event == kEventAfterConnectDestination || event == kEventBeforeDisconnectDestination ||
           event == kEventAfterDisconnectDestination;
}

// The sources of the object's typed child for the class, as references
// (handlers may change the connections while the caller works on them).
std::vector<YPlugRef> SourcesOfClass(YObject* object, int classId)
{
    // Copies the list before the caller starts, so the caller's loop does not depend on indexes
    // that shift. A missing class view gives an empty list, and sources that are not objects are
    // skipped.
    std::vector<YPlugRef> sources;
    YPlug* view = ClassViewOf(object, classId);
    if (!view)
        return sources;
    for (int i = 0; i < view->GetSrcCount(); ++i)
        if (YObject* source = YObject::FromPlug(view->GetSrc(i)))
            sources.push_back(YPlugRef(source));
    return sources;
}

} // namespace

void YEntity::PlugReleaser::operator()(YPlug* plug) const
{
    // Release is used instead of delete because the plug can still be held, as in
    // OnMemberSelected, when a nested notification drops it from mSelection.
    plug->Release();
}

YEntity::SelectionPlug YEntity::MakeSelectionPlug()
{
    // The result is null when allocation fails, so code that uses mSelection has to test it first.
    SelectionPlug plug(new (std::nothrow) YPlugList);
    if (plug)
        plug->SetFlags(kAcceptsSources | kOneWayDestination);
    return plug;
}

// Either allocation may fail without stopping construction: without a table no names are kept and
// lookups find nothing, and without a selection plug the next selection query tries again.
YEntity::YEntity()
    : mNames(new (std::nothrow) YNameTable(kNameBucketExponent, kNameGrowth)), mSelection(MakeSelectionPlug())
{
}

// Defined here and not in the header because destroying mNames needs the complete YNameTable type,
// which the header only declares.
YEntity::~YEntity() = default;

YPlugRef YEntity::CreateEntity(const char* fullName)
{
    YEntity* entity = new (std::nothrow) YEntity;
    if (!entity)
        return YPlugRef();
    entity->SetFullName(fullName);
    return YPlugRef(entity);
}

bool YEntity::IsMember(const YObject* object) const
{
    // Membership is read from the object's container and not from the source list, so an object
    // still listed here but claimed by another entity does not count.
    return object && object->GetContainer().Get() == static_cast<const YPlug*>(this);
}

bool YEntity::Encloses(YObject* object) const
{
    return object && (object == this || HasAncestor(YPlugRef(object)));
}

// --- Object operations ------------------------------------------------------------

void YEntity::Destroy()
{
    YPlugHold hold(this);
    DropSelection();
    YObject::Destroy();
}

bool YEntity::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                                    int connectionType, YPlug* extra)
{
    // Only a request aimed at this entity itself is checked. The refusal comes before the base
    // class runs, so no listener hears of the attempt.
    if (event == kEventSourceRequest && plug == this) {
        YObject* object = FromPlug(peer);
        if (IsMember(object) || Encloses(object))
            return false;
    }
    YPlugHold hold(this);
    // The base class answers first: if it refuses, the connect listeners are not told.
    if (!YObject::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra))
        return false;
    return OnMemberConnectEvent(chain, event, plug, index, peer, connectionType, extra);
}

bool YEntity::BeginUpdate()
{
    // The entity names itself as the member, so the note also reaches the containers around it. It
    // is simply re-posted, with no bookkeeping.
    return OnMemberNotification(YPlugRef(this), kNoteBeginUpdate, YPlugRef(), nullptr, -1);
}

bool YEntity::EndUpdate()
{
    return OnMemberNotification(YPlugRef(this), kNoteEndUpdate, YPlugRef(), nullptr, -1);
}

bool YEntity::OnDestinationRequest(int kind, const YPlugRef& peerRef, int)
{
    YPlugHold hold(this);
    YObject* peer = FromRef(peerRef);
    switch (kind) {
    case kRequestBeforeConnect:
        if (peer) {
            YPlugHold holdPeer(peer);
            // The former container is asked while the peer still names it. An entity answers
            // kRequestBeforeDisconnect with IsMember, so changing the container first would make
            // it refuse to let the peer go.
            YObject* former = peer->GetContainerObject();
            if (former && former != this) {
                YPlugHold holdFormer(former);
                // The peer joins this entity whether or not its former one
                // lets it go (it then stays listed there as well).
                (void)former->DisconnectSrc(peer);
            }
            peer->SetContainer(YPlugRef(this));
            // Assigning replaces an entry left by a dead object whose address the new one now has,
            // so the stored reference belongs to the living object.
            mJoined[peer] = YPlugRef(peer);
        }
        return true;
    case kRequestBeforeDisconnect:
        // An object that names another container, or none, is refused, as is a null peer.
        return IsMember(peer);
    case kRequestAfterConnect:
        // The entity is the note's member and the newcomer its object, so OnMemberAdded looks at
        // the object. An outer entity gets the same note, finds that the object is not its own
        // member, adds no name and only re-posts it.
        OnMemberNotification(YPlugRef(this), kNoteMemberAdded, peerRef, nullptr, -1);
        return true;
    case kRequestAfterDisconnect:
        // This must come before the container is cleared: OnMemberRemoved takes the name out of
        // the table only while the object still counts as a member. Listeners too see it with its
        // container still set.
        OnMemberNotification(YPlugRef(this), kNoteMemberRemoved, peerRef, nullptr, -1);
        if (peer) {
            // A source that another entity has claimed meanwhile keeps it.
            if (IsMember(peer))
                peer->SetContainer(YPlugRef());
            mJoined.erase(peer);
        }
        return true;
    default:
        return true;
    }
}

// --- Re-posting -----------------------------------------------------------------

bool YEntity::RepostEvent(YCallbackList& list, YEntityEventRecord& record, int event, YPlug* plug,
                          const void* value1, const void* value2, intptr_t value3)
{
    if (IsSourceSideCopy(event) || list.GetCount() == 0)
        return true;
    YPlugHold hold(this);
    // The caller supplies the record because its constructor has already set the type that
    // listeners go by; only the shared fields are filled in here.
    record.event = event;
    record.plug = plug;
    record.value3 = value3;
    record.value1 = value1;
    record.value2 = value2;
    list.Fire(0, &record);
    return true;
}

bool YEntity::OnMemberEvent(const YPlugChain*, int event, YPlug* plug, const void* value1, const void* value2,
                            intptr_t value3)
{
    YEntityEventRecord record;
    return RepostEvent(mEventListeners, record, event, plug, value1, value2, value3);
}

bool YEntity::OnMemberValueEvent(const YPlugChain*, int event, YPlug* plug, const void* value1, const void* value2,
                                 intptr_t value3)
{
    YEntityValueRecord record;
    return RepostEvent(mValueListeners, record, event, plug, value1, value2, value3);
}

bool YEntity::OnMemberConnectEvent(const YPlugChain*, int event, YPlug* plug, int index, YPlug* peer,
                                   int connectionType, YPlug* extra)
{
    if (IsSourceSideCopy(event) || mConnectListeners.GetCount() == 0)
        return true;
    YPlugHold hold(this);
    YEntityConnectRecord record;
    record.event = event;
    record.plug = plug;
    record.index = index;
    record.peer = peer;
    record.connectionType = connectionType;
    record.extra = extra;
    mConnectListeners.Fire(0, &record);
    return true;
}

void YEntity::FireNotification(const YPlugRef& member, const YPlugRef& object, int id, int value)
{
    if (mNotificationListeners.GetCount() == 0)
        return;
    // The record lives on the stack, so a listener must not keep its address after the call. The
    // notification's text is not part of it.
    YEntityNotificationRecord record;
    record.member = member;
    record.object = object;
    record.id = id;
    record.value = value;
    mNotificationListeners.Fire(0, &record);
}

void YEntity::RenameNotes(YObject* object, int id, int depth)
{
    // The depth limit ends the recursion when namespace owners form a loop.
    if (!object || depth >= kMaxOwnerDepth)
        return;
    YPlugHold hold(object);
    // Posting a note instead of changing the table directly lets containers and listeners hear of
    // each name. The table changes only for direct members, but the walk goes on below objects
    // that are not.
    OnMemberNotification(YPlugRef(object), id, YPlugRef(), "", -1);
    // The objects whose namespace this one encloses change with it.
    const int ownerClass = object->GetNamespaceOwnerClass();
    if (ownerClass == kNoClassId)
        return;
    for (const YPlugRef& owned : SourcesOfClass(object, ownerClass)) {
        YObject* ownedObject = FromRef(owned);
        // A source may be connected to several possible owners but takes its namespace from one.
        // Those with another owner keep their names and are passed over.
        if (ownedObject && ownedObject->GetNamespaceOwner() == object)
            RenameNotes(ownedObject, id, depth + 1);
    }
}

// What a member notification is about, resolved once before it is handled.
struct YEntity::MemberNote {
    // These two refer to the caller's arguments, so a note must not outlive the
    // OnMemberNotification call that built it.
    const YPlugRef& memberRef;
    const YPlugRef& objectRef;
    // The member and the object are null when their references are empty or stale, so handlers
    // test them before use.
    YObject* member;
    YObject* object;
    const char* text;
    int value;
    // Taken before the handler runs; it does not follow changes the handler makes to the
    // membership.
    bool isMember;
    // The class of the objects that enclose the object's namespace.
    int objectOwnerClass;
};

void YEntity::PassNoteOutward(const YPlugRef& memberRef, int id, const YPlugRef& objectRef, const char* text,
                              int value)
{
    // Each level does this before its own work, so with A inside B inside C, a note from a member
    // of A is handled and re-posted by C first, then B, then A.
    if (YObject* outer = GetContainerObject()) {
        YPlugHold holdOuter(outer);
        if (YObjectContainer* container = outer->GetObjectContainer())
            container->OnMemberNotification(memberRef, id, objectRef, text, value);
    }
}

bool YEntity::OnMemberDestroyed(const MemberNote& note)
{
    // An object that is not a direct member may belong to a nested entity; the note is then
    // re-posted as long as the object still has a container.
    if (!note.isMember)
        return note.member && note.member->GetContainer().IsValid();
    // A member that refuses to leave is gone all the same; its entry goes
    // stale.
    (void)DisconnectSrc(note.member);
    // The destroyed note itself is not re-posted for a direct member; the disconnect raises its
    // own removal note.
    return false;
}

void YEntity::OnMemberAdded(const MemberNote& note)
{
    // An object with a namespace owner is skipped, since its full name depends on that owner.
    if (IsMember(note.object) && !note.object->GetNamespaceOwner())
        AddMemberName(note.object);
}

void YEntity::OnMemberRemoved(const MemberNote& note)
{
    if (IsMember(note.object) &&
        (note.objectOwnerClass == kNoClassId || note.object->GetDestinationObject(0, note.objectOwnerClass)))
        RemoveMemberName(note.object);
}

void YEntity::OnSourceConnected(const MemberNote& note)
{
    if (!note.isMember)
        return;
    // Whatever gets connected to a member joins the group too. This has to come before the name
    // notes, which change the table only for objects that are already members.
    AddMember(note.objectRef);
    if (note.object && note.objectOwnerClass != kNoClassId && note.member->IsA(note.objectOwnerClass))
        RenameNotes(note.object, kNoteAddMemberName, 0);
}

void YEntity::OnBeforeSourceDisconnect(const MemberNote& note)
{
    // The names go while the connection still exists, because the keys to remove are built from
    // the namespace the owner gives. Once disconnected, the object would yield different keys.
    if (IsMember(note.object) && note.objectOwnerClass != kNoClassId && note.member &&
        note.member->IsA(note.objectOwnerClass))
        RenameNotes(note.object, kNoteRemoveMemberName, 0);
}

void YEntity::OnMemberSelected(const MemberNote& note)
{
    // Without a plug nothing is lost: the next query rebuilds the list from the members' own
    // selection flags.
    if (!mSelection || !note.member)
        return;
    YPlug* selection = mSelection.get();
    YPlugHold holdSelection(selection);
    // The selection list may refuse the member: it is then just not listed
    // as selected.
    (void)ConnectPlugs(note.member, selection);
}

// A rename or namespace change of a member: its name leaves the table before
// and comes back after, with those of the objects it encloses.
void YEntity::OnMemberRenaming(const MemberNote& note, int id)
{
    if (!note.isMember)
        return;
    // The first four ids only raise notes 26 and 27, which come back here to reach the last two
    // cases, where the table changes. A plain rename does this for the member alone, while a
    // namespace change walks the owned objects as well. The nested note finishes first, so
    // listeners hear the name's removal before the kNoteBeforeRename that caused it.
    switch (id) {
    case kNoteBeforeRename:
        OnMemberNotification(note.memberRef, kNoteRemoveMemberName, note.objectRef, note.text, note.value);
        break;
    case kNoteBeforeNamespaceChange:
        RenameNotes(note.member, kNoteRemoveMemberName, 0);
        break;
    case kNoteRenamed:
        OnMemberNotification(note.memberRef, kNoteAddMemberName, note.objectRef, note.text, -1);
        break;
    case kNoteNamespaceChanged:
        RenameNotes(note.member, kNoteAddMemberName, 0);
        break;
    case kNoteRemoveMemberName:
        RemoveMemberName(note.member);
        break;
    case kNoteAddMemberName:
        AddMemberName(note.member);
        break;
    default:
        break;
    }
}

bool YEntity::HandleMemberNote(const MemberNote& note, int id)
{
    // The answer decides only whether this entity's listeners hear the note; the outer container
    // has had it already.
    switch (id) {
    case 0:
    case kNoteReselected:
        return false;
    case kNoteDestroyed:
        return OnMemberDestroyed(note);
    case kNoteMemberAdded:
        OnMemberAdded(note);
        return true;
    case kNoteMemberRemoved:
        OnMemberRemoved(note);
        return true;
    case kNoteSourceConnected:
        OnSourceConnected(note);
        return true;
    case kNoteBeforeSourceDisconnect:
        OnBeforeSourceDisconnect(note);
        return true;
    case kNoteSelected:
        OnMemberSelected(note);
        return true;
    case kNoteUnselected:
        // The whole list is dropped instead of one entry; the next query builds it again from the
        // flags.
        DropSelection();
        return true;
    case kNoteBeforeRename:
    case kNoteBeforeNamespaceChange:
    case kNoteRenamed:
    case kNoteNamespaceChanged:
    case kNoteRemoveMemberName:
    case kNoteAddMemberName:
        OnMemberRenaming(note, id);
        return true;
    case kNoteSourceDisconnected:
    case kNoteBeforeCurrentNameChange:
    case kNoteCurrentNameChanged:
    case kNoteBeginUpdate:
    case kNoteEndUpdate:
    case kNoteCurrentMemberSet:
    case kNoteSourcesChanged:
        return true;
    default:
        // Other ids are re-posted for direct members only, so listeners here do not hear those of
        // a nested entity's members.
        return note.isMember;
    }
}

bool YEntity::OnMemberNotification(const YPlugRef& memberRef, int id, const YPlugRef& objectRef, const char* text,
                                   int value)
{
    YPlugHold hold(this);
    PassNoteOutward(memberRef, id, objectRef, text, value);
    // The references are resolved after the outer containers have run, since their listeners may
    // have destroyed either object.
    YObject* member = FromRef(memberRef);
    YObject* object = FromRef(objectRef);
    YPlugHold holdMember(member);
    YPlugHold holdObject(object);
    const MemberNote note{memberRef,
                          objectRef,
                          member,
                          object,
                          text,
                          value,
                          IsMember(member),
                          object ? object->GetNamespaceOwnerClass() : kNoClassId};
    // Listeners run last, so the names and selection they look up already reflect the change.
    if (HandleMemberNote(note, id))
        FireNotification(memberRef, objectRef, id, value);
    return true;
}

void YEntity::SetCurrentMember(const YPlugRef& member)
{
    YPlugHold hold(this);
    // Stored before the note goes out, so a listener calling GetCurrentMember gets the new value.
    // Membership is not checked.
    mCurrentMember = member;
    OnMemberNotification(member, kNoteCurrentMemberSet, YPlugRef(), nullptr, -1);
}

// --- Listeners --------------------------------------------------------------------

bool YEntity::AddTo(YCallbackList& list, YCallbackTarget* user, YCallback callback)
{
    list.AddMasked(user, callback, YCallbackList::kAllEvents);
    return true;
}

bool YEntity::RemoveFrom(YCallbackList& list, YCallbackTarget* user, YCallback callback)
{
    // The answer is true even if the pair was never registered.
    list.Remove(user, callback);
    return true;
}

bool YEntity::AddNotificationListener(YCallbackTarget* user, YCallback callback)
{
    return AddTo(mNotificationListeners, user, callback);
}

bool YEntity::RemoveNotificationListener(YCallbackTarget* user, YCallback callback)
{
    return RemoveFrom(mNotificationListeners, user, callback);
}

bool YEntity::AddConnectListener(YCallbackTarget* user, YCallback callback)
{
    return AddTo(mConnectListeners, user, callback);
}

bool YEntity::RemoveConnectListener(YCallbackTarget* user, YCallback callback)
{
    return RemoveFrom(mConnectListeners, user, callback);
}

bool YEntity::AddValueListener(YCallbackTarget* user, YCallback callback)
{
    return AddTo(mValueListeners, user, callback);
}

bool YEntity::RemoveValueListener(YCallbackTarget* user, YCallback callback)
{
    return RemoveFrom(mValueListeners, user, callback);
}

bool YEntity::AddEventListener(YCallbackTarget* user, YCallback callback)
{
    return AddTo(mEventListeners, user, callback);
}

bool YEntity::RemoveEventListener(YCallbackTarget* user, YCallback callback)
{
    return RemoveFrom(mEventListeners, user, callback);
}

// --- Members ----------------------------------------------------------------------

bool YEntity::AddMember(const YPlugRef& ref)
{
    if (!FromRef(ref))
        return false;
    YPlugHold hold(this);
    const YPlugRef self(this);
    // Depth first, in source order; each object is entered once, so sets
    // that contain each other end.
    std::vector<YPlugRef> pending{ref};
    std::unordered_set<const YObject*> seen;
    while (!pending.empty()) {
        YObject* object = FromRef(pending.back());
        pending.pop_back();
        if (!object || !seen.insert(object).second)
            continue;
        // This skips the object's sources as well: adding a set that already belongs here does not
        // pick up sources it has gained since.
        if (object == this || object->HasAncestor(self))
            continue; // it belongs here already
        YPlugHold holdObject(object);
        // An object that refuses to join is left out; the walk goes on.
        (void)ConnectSrc(object);
        if (object->IsA(YObjectSet::StaticClassId())) {
            const std::vector<YPlugRef> sources = SourcesOfClass(object, kNoClassId);
            // Pushed in reverse because the last entry is taken first: sources A, B, C go in as C,
            // B, A, so A and everything below it is visited before B.
            pending.insert(pending.end(), sources.rbegin(), sources.rend());
        }
    }
    return true;
}

bool YEntity::RemoveMember(const YPlugRef& ref)
{
    if (!FromRef(ref))
        return false;
    YPlugHold hold(this);
    std::vector<YPlugRef> pending{ref};
    std::unordered_set<const YObject*> seen;
    while (!pending.empty()) {
        YObject* object = FromRef(pending.back());
        pending.pop_back();
        if (!object || !seen.insert(object).second)
            continue;
        YPlugHold holdObject(object);
        // Unlike AddMember, the walk does not stop at an object that is no member: a set from
        // elsewhere stays where it is, but those of its sources that are members here still leave.
        if (IsMember(object))
            (void)DisconnectSrc(object); // one that refuses to leave stays; the walk goes on
        if (object->IsA(YObjectSet::StaticClassId())) {
            const std::vector<YPlugRef> sources = SourcesOfClass(object, kNoClassId);
            pending.insert(pending.end(), sources.rbegin(), sources.rend());
        }
    }
    return true;
}

YObject* YEntity::FindMemberByName(const char* fullName) const
{
    if (!fullName || !mNames)
        return nullptr;
    // The table's pointer may be that of a dead object, so it serves only as a key into mJoined
    // and is not followed. A name that is not found gives null, which is never a key there.
    const auto* value = static_cast<const YObject*>(mNames->Find(fullName));
    const auto joined = mJoined.find(value);
    if (joined == mJoined.end())
        return nullptr;
    // Only an object that is still alive is handed out.
    YObject* member = FromRef(joined->second);
    return member == value ? member : nullptr;
}

// --- Names ------------------------------------------------------------------------

namespace {

// The namespace that the member's namespace owner encloses it in, or empty.
YString OuterNamespaceOf(YObject* member)
{
    YObject* owner = member->GetNamespaceOwner();
    return owner ? owner->GetComputedNamespace() : YString();
}

// The namespace key of the member's namespace text: ":" + the owner's
// namespace joined with the text.
YString NamespaceKey(const YString& outer, const char* nameSpace)
{
    // The leading ':' keeps namespace entries apart from object names in the one table, so a
    // namespace and an object may share the same text.
    return YString(":") + JoinNamespace(outer, nameSpace);
}

// The name part of a stored full name: what follows the namespace put in
// front of it (less the blanks the table drops at the start), so that a
// name holding ':' itself is kept whole ("a:b" stays "a:b", not "b"); the
// last part of the split should the text not begin so.
YString NamePartOf(const char* stored, const char* nameSpace)
{
    if (!*nameSpace)
        return YString(stored);
    const char* front = nameSpace;
    while (*front == ' ')
        ++front;
    const size_t length = std::strlen(front);
    // With namespace " a" and stored text "a:Cube 1", front is "a" and length 1; stored[1] is ':',
    // so "Cube 1" is returned. A match also proves that stored is at least length characters long,
    // so reading stored[length] stays within the text.
    if (std::strncmp(stored, front, length) == 0 && stored[length] == ':')
        return YString(stored + length + 1);
    return SplitFullName(stored).name;
}

} // namespace

void YEntity::AddMemberName(YObject* member)
{
    if (!member || !mNames)
        return;
    YPlugHold hold(member);
    // The namespace is settled first because the name's key below is built from the namespace the
    // member ends up with.
    if (*member->GetInitialNamespace()) {
        const YString outer = OuterNamespaceOf(member);
        const YString key = NamespaceKey(outer, member->GetInitialNamespace());
        if (const char* stored = mNames->MakeUniqueName(key, member)) {
            // The stored text without ':' and the owner's part in front.
            int skip = 1;
            // For example, stored ":Scene:Wall 1" with outer "Scene" starts at skip 1, adds 5 for
            // the owner's part and 1 for the ':' at index 6, and leaves "Wall 1" from index 7.
            if (outer.GetLen() > 0 && std::strncmp(stored + 1, outer, static_cast<size_t>(outer.GetLen())) == 0)
                skip += outer.GetLen() + (stored[1 + outer.GetLen()] == ':' ? 1 : 0);
            const YString nameSpace(stored + skip); // copied: the table's texts move
            member->SetCurrentNamespace(nameSpace);
        }
    }
    const YString nameSpace(member->GetNamespace());
    // The key starts from the initial name and not the current one, so a member now called "Cube
    // 1" asks for "Cube" again instead of getting a number added to a number.
    const YString key = ComposeFullName(nullptr, nameSpace, member->GetInitialName());
    // A member already registered under its initial name keeps it, and the table is not asked for
    // another.
    if (mNames->Find(key) == member)
        return;
    if (const char* stored = mNames->MakeUniqueName(key, member))
        member->SetCurrentName(NamePartOf(stored, nameSpace));
}

void YEntity::RemoveMemberName(YObject* member)
{
    if (!member || !mNames)
        return;
    // The keys come from the current namespace and name, which are the texts AddMemberName got
    // from the table. This must therefore run before either changes, and while the namespace owner
    // is still connected.
    if (*member->GetInitialNamespace())
        mNames->Remove(NamespaceKey(OuterNamespaceOf(member), member->GetNamespace()));
    mNames->Remove(ComposeFullName(nullptr, member->GetNamespace(), member->GetName()));
}

// --- Selection --------------------------------------------------------------------

void YEntity::DropSelection()
{
    mSelection.reset();
}

void YEntity::RebuildSelection()
{
    YPlugHold hold(this);
    // The old list is replaced, not emptied, so dead entries go with it.
    mSelection = MakeSelectionPlug();
    if (!mSelection)
        return;
    YPlug* selection = mSelection.get();
    YPlugHold holdSelection(selection);
    // The count is read again on each pass, since connecting a member can run handlers that change
    // the sources.
    for (int i = 0; i < GetSrcCount(); ++i) {
        YObject* member = FromPlug(GetSrc(i));
        if (member && member->IsSelected())
            (void)ConnectPlugs(member, selection); // a refused member is just not listed as selected
    }
}

int YEntity::GetSelectedCount(int classId)
{
    bool stale = !mSelection;
    // A member deleted without Destroy leaves a dead entry: start afresh.
    for (int i = 0; !stale && i < mSelection->GetSrcCount(); ++i)
        stale = mSelection->GetSrc(i) == nullptr;
    if (stale)
        RebuildSelection();
    if (!mSelection)
        return 0;
    // The count covers only selected objects of the class; no view for it means zero.
    YPlug* view = ClassViewOf(mSelection.get(), classId);
    return view ? view->GetSrcCount() : 0;
}

YPlugRef YEntity::GetSelected(int index, int classId)
{
    // Only a missing list is built here. The search for dead entries is left to GetSelectedCount,
    // so call that first when going through the selection by index.
    if (!mSelection)
        RebuildSelection();
    if (!mSelection)
        return YPlugRef();
    YObject* selected = FromPlug(mSelection->GetSrc(index, classId));
    return selected ? YPlugRef(selected) : YPlugRef();
}

bool YEntity::SelectAll(bool select, YObject* except, uint32_t skipFlags)
{
    YPlugHold hold(this);
    BeginUpdate();
    for (int i = 0; i < GetSrcCount(); ++i) {
        YObject* member = FromPlug(GetSrc(i));
        if (!member || member == except || member->HasObjectFlag(skipFlags))
            continue;
        YPlugHold holdMember(member);
        const uint32_t flags = member->GetSelectionFlags();
        // Only the kSelected bit changes; the member's other selection flags are kept.
        member->SetSelectionFlags(select ? (flags | kSelected) : (flags & ~kSelected));
    }
    return EndUpdate();
}

void YEntity::DestroyDisposableMembers(int force, int classId)
{
    YPlugHold hold(this);
    // A release may remove several sources at once, so the index is cut to the current count. From
    // i = 4 of 5 sources, losing one gives min(4, 4) - 1 = 3, while a drop to 2 gives min(4, 2) -
    // 1 = 1, the last one remaining. If nothing was removed, the index just goes down by one.
    for (int i = GetSrcCount() - 1; i >= 0; i = std::min(i, GetSrcCount()) - 1) {
        YObject* member = FromPlug(GetSrc(i));
        if (member && (IsAnyClass(classId) || member->IsA(classId)) && member->HasOwner(force))
            member->Release();
    }
}
