// Making, breaking, replacing and reordering plug connections.
//
// A connection joins a source to a destination: the destination lists the
// source among its sources and, unless the connection is one-way, the source
// lists the destination among its destinations. Connections are always
// stored on the top owners; each typed child of an end mirrors the entries
// whose peers it accepts, in its owner's order. Both ends (and their
// mirroring typed children) are asked before a connection is made and hear
// about it before and after every change.
//
// Handlers of every event may connect, disconnect or release plugs: every
// plug an operation still has to touch is locked for the operation (so a
// release waits for the unlock), entries are found again after events, and
// insertion indexes are kept within the lists.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_map>

#include "object/YClassId.h"
#include "object/YPlug.h"
#include "object/YPlugFilter.h"
#include "object/YPlugHold.h"

namespace {

bool IsEmpty(const YPlugRef& ref) { return ref.GetCell() == nullptr; }

thread_local uint64_t tConnectionEdits = 0;

// Position in a child's list that matches a position n of its owner's list
// (both lists of one side): the index of the first child entry whose entry in
// the owner lies at or after n. Worked out before the owner's list changes.
int MirroredIndex(const YConnectionEntry* owner, int ownerCount, const YConnectionEntry* child, int childCount, int n)
{
    if (n < 0)
        return -1;
    if (n >= ownerCount || childCount == 0)
        return childCount;
    int at = 0;
    for (int i = 0; i < childCount; ++i) {
        while (at < ownerCount && owner[at].peer != child[i].peer)
            ++at;
        if (at >= ownerCount)
            return childCount; // not the owner's entry: keep the child's order
        if (at >= n)
            return i;
        ++at;
    }
    return childCount;
}

} // namespace

// Typed children taking part in one operation, with their indexes; they are
// locked while listed.
struct ChildTable {
    YPlug* plug[YPlug::kMaxTypedChildren];
    int index[YPlug::kMaxTypedChildren];
    int count = 0;

    void Add(YPlug* child, int at)
    {
        if (count >= YPlug::kMaxTypedChildren)
            return;
        child->Lock();
        plug[count] = child;
        index[count++] = at;
    }
    // Every typed child the owner has now, so that handlers that drop
    // children while the list is walked neither kill a child being called
    // nor make the walk skip the one after it.
    void AddAll(const YPlug* owner);
    ~ChildTable()
    {
        for (int i = 0; i < count; ++i)
            plug[i]->Unlock();
    }
};

class YPlugConnector {
public:
    static const YConnectionEntry* Sources(const YPlug* p) { return p->Entries(); }
    static const YConnectionEntry* Destinations(const YPlug* p) { return p->Entries() + p->SourceCount(); }
    // Whether the plug is still one of the owner's typed children.
    static bool IsChildOf(const YPlug* owner, YPlug* child) { return owner->TypedChildren().Find(child) >= 0; }
    static const YTypedArray<YPlug*>& Children(const YPlug* owner) { return owner->TypedChildren(); }

    static bool ConnectBefore(YPlug* source, YPlugRef sourceBefore, YPlug* destination, YPlugRef destinationBefore,
                              int type);
    static bool Make(YPlug* s, const YPlugRef& sBefore, YPlug* d, const YPlugRef& dBefore, int type);
    // Make's steps. The index at which a new entry goes: that of the entry
    // found (the new one goes before it), else the end.
    static int InsertionIndex(int found, int count) { return found < 0 ? count : found; }
    // Asks each typed child of the end whether it takes the other end;
    // those that do join mirroring with the index of their own entry.
    static void AskSourceChildren(YPlug* d, YPlug* s, int dIndex, ChildTable& asked, ChildTable& mirroring);
    static void AskDestinationChildren(YPlug* s, YPlug* d, int sIndex, ChildTable& asked, ChildTable& mirroring);
    // Inserts the entry into each mirroring child's sources (asSource) or
    // destinations; a child without room gets the index kNotMirrored.
    static void MirrorInChildren(ChildTable& children, const YConnectionEntry& entry, bool asSource);
    // Raises the connection event on each child: before the connection is
    // made (index -1), or after (made) on each child that mirrors it.
    static void TellChildren(const ChildTable& children, int event, YPlug* peer, int type, bool made);
    static constexpr int kNotMirrored = -2;
    static bool Disconnect(YPlug* s, YPlug* d);
    // The before-disconnection events of a disconnection: on each end that
    // lists the other (at dIndex or sIndex, -1 when it does not), then on
    // the typed children of those ends that accept the other end.
    static void NotifyBeforeDisconnect(YPlug* s, YPlug* d, int dIndex, int sIndex);
    // Takes out the entries that name the other end (found again: handlers
    // may have changed every list) on both ends and their typed children,
    // then raises the after-disconnection events where entries went.
    static void RemoveAndNotifyAfterDisconnect(YPlug* s, YPlug* d, const YPlugRef& sRef, const YPlugRef& dRef);
    // Raises a replacement event on one end and then on each of its typed
    // children.
    static void NotifyReplace(YPlug* end, int event, YPlug* other, YPlug* replacement);
    // Replaces old by the replacement in keep's sources (keep the
    // destination) or destinations, keeping its place; a refused new
    // connection puts the old one back.
    static bool Replace(YPlug* keep, bool keepIsDestination, YPlug* old, YPlug* replacement, int replacementIndex);
    // The peer reference of an entry of one list, empty outside it.
    static YPlugRef EntryRef(const YPlug* plug, bool sources, int index);
    // The top owner of a typed child.
    static YPlug* TopOwner(YPlug* p)
    {
        for (int depth = 0; p && p->IsTypedChild() && p->mOwner && depth < 64; ++depth)
            p = p->mOwner;
        return p;
    }
};

void ChildTable::AddAll(const YPlug* owner)
{
    for (YPlug* child : YPlugConnector::Children(owner))
        Add(child, -1);
}

// --- Peer index ------------------------------------------------------------

// Where the entries of long connection lists lie by peer, so that the last
// entry naming a peer is found without walking the list. Each entry of an
// indexed list carries a rank, and ranks grow along the list; the index maps
// a peer to the rank of its last entry and its number of entries, and a
// binary search over the ranks gives the entry's place. Ranks are spread
// out when the index is made, so that entries inserted later fit between
// their neighbours; when there is no room left the list's index is dropped,
// to be made again on the next search that needs it. A list is indexed only
// after a search had to look past its last few entries, so that lists
// emptied from the back never pay for an index.
class YPlug::PeerIndex {
public:
    // Lists shorter than this are searched entry by entry.
    static constexpr int kLongList = 32;
    // Entries at the end of a long list looked at before the index.
    static constexpr int kTailLook = 8;

    struct Key {
        YHandleCell* cell;
        uint32_t serial;
        bool operator==(const Key& other) const { return cell == other.cell && serial == other.serial; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.cell) ^ (static_cast<size_t>(key.serial) * 0x9E3779B97F4A7C15ULL);
        }
    };
    struct Last {
        uint32_t rank;
        int count;
    };
    // One list's index.
    struct Side {
        std::unordered_map<Key, Last, KeyHash> last;
        uint32_t step = 0; // rank distance of an appended entry
        bool kept = false;
    };

    static Key KeyOf(const YPlugRef& ref) { return Key{ref.GetCell(), ref.GetSerial()}; }

    // Ranks the list's entries and indexes them.
    static void Build(Side& side, YConnectionEntry* list, int count)
    {
        Drop(side);
        // Half the rank space holds the list; the other half takes as many
        // appended entries again before the ranks run out.
        side.step = std::max<uint32_t>(1, 0x80000000U / static_cast<uint32_t>(count + 1));
        side.last.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            list[i].rank = static_cast<uint32_t>(i + 1) * side.step;
            Last& last = side.last.try_emplace(KeyOf(list[i].peer), Last{0, 0}).first->second;
            last.rank = list[i].rank;
            ++last.count;
        }
        side.kept = true;
    }

    static void Drop(Side& side)
    {
        std::unordered_map<Key, Last, KeyHash>().swap(side.last);
        side.kept = false;
    }

    // Index of the last entry naming the peer, -1 when none does.
    static int Find(const Side& side, const YConnectionEntry* list, int count, const YPlugRef& peer)
    {
        const auto found = side.last.find(KeyOf(peer));
        if (found == side.last.end())
            return -1;
        const uint32_t rank = found->second.rank;
        const YConnectionEntry* at = std::lower_bound(
            list, list + count, rank, [](const YConnectionEntry& entry, uint32_t r) { return entry.rank < r; });
        return at != list + count && at->peer == peer ? static_cast<int>(at - list) : kMissing;
    }
    // What Find answers for a peer the index names at no entry of the list
    // (never for a list changed only through the primitives below).
    static constexpr int kMissing = -2;

    // The entry at `at` (count entries now) was just inserted: ranks it
    // between its neighbours, or drops the index when they leave no room.
    static void Inserted(Side& side, YConnectionEntry* list, int count, int at)
    {
        const uint64_t before = at > 0 ? list[at - 1].rank : 0;
        const uint64_t after = at + 1 < count ? list[at + 1].rank : 0xFFFFFFFFULL;
        uint64_t rank = before + side.step;
        if (at + 1 < count || rank >= after)
            rank = before + (after - before) / 2;
        if (rank <= before) {
            Drop(side);
            return;
        }
        list[at].rank = static_cast<uint32_t>(rank);
        Last& last = side.last.try_emplace(KeyOf(list[at].peer), Last{0, 0}).first->second;
        if (last.count == 0 || list[at].rank > last.rank)
            last.rank = list[at].rank;
        ++last.count;
    }

    // The entry at `at` (of count) is about to go.
    static void Removing(Side& side, const YConnectionEntry* list, int count, int at)
    {
        if (count - 1 < kLongList / 2) {
            Drop(side); // short again: searched in turn
            return;
        }
        const auto found = side.last.find(KeyOf(list[at].peer));
        if (found == side.last.end())
            return;
        Last& last = found->second;
        if (--last.count == 0) {
            side.last.erase(found);
            return;
        }
        if (list[at].rank != last.rank)
            return;
        // The peer's last entry goes: its entry before becomes the last.
        for (int i = at - 1; i >= 0; --i) {
            if (list[i].peer == list[at].peer) {
                last.rank = list[i].rank;
                return;
            }
        }
    }

    // The plug's index of one list, null when the list keeps none.
    static Side* Kept(const YPlug& plug, bool sources)
    {
        PeerIndex* index = plug.mLists && plug.mLists->rare ? plug.mLists->rare->peerIndex.get() : nullptr;
        Side* side = index ? &index->sides[sources ? 0 : 1] : nullptr;
        return side && side->kept ? side : nullptr;
    }

    Side sides[2]; // sources, destinations
};

void YPlug::PeerIndexDeleter::operator()(PeerIndex* index) const { delete index; }

// --- Connection array ------------------------------------------------------

int YPlug::FindLastRef(bool sources, const YPlugRef& peer) const
{
    const int count = sources ? SourceCount() : DestinationCount();
    if (IsEmpty(peer) || count == 0)
        return -1;
    const YConnectionEntry* list = Entries() + (sources ? 0 : SourceCount());
    // The end first: that is where lists are mostly emptied.
    const int rest = count > PeerIndex::kLongList ? count - PeerIndex::kTailLook : 0;
    for (int i = count - 1; i >= rest; --i)
        if (list[i].peer == peer)
            return i;
    if (rest == 0)
        return -1;
    // The index is a cache of the list: made here, on a search, for a plug
    // that may be reached through a const pointer only.
    Rare* rare = const_cast<YPlug*>(this)->MakeRare();
    if (rare && !rare->peerIndex)
        rare->peerIndex.reset(new (std::nothrow) PeerIndex);
    if (!rare || !rare->peerIndex) {
        for (int i = rest - 1; i >= 0; --i)
            if (list[i].peer == peer)
                return i;
        return -1;
    }
    PeerIndex::Side& side = rare->peerIndex->sides[sources ? 0 : 1];
    if (!side.kept)
        PeerIndex::Build(side, const_cast<YConnectionEntry*>(list), count);
    const int found = PeerIndex::Find(side, list, count, peer);
    if (found != PeerIndex::kMissing)
        return found;
    PeerIndex::Build(side, const_cast<YConnectionEntry*>(list), count);
    return PeerIndex::Find(side, list, count, peer);
}

int YPlug::FindSrcRef(const YPlugRef& peer) const { return FindLastRef(true, peer); }

int YPlug::FindDstRef(const YPlugRef& peer) const { return FindLastRef(false, peer); }

bool YPlug::ReserveEntry()
{
    const int used = SourceCount() + DestinationCount();
    const int held = mBlock ? mBlock->capacity : 0;
    if (mBlock && mBlock->front + used < held)
        return true;
    if (mBlock && mBlock->front > 0 && mBlock->front >= held / 4) {
        // Closing a gap this wide moves at most four entries for each
        // removal that made it.
        YConnectionEntry* base = reinterpret_cast<YConnectionEntry*>(mBlock.get() + 1);
        std::memmove(static_cast<void*>(base), base + mBlock->front, sizeof(YConnectionEntry) * used);
        mBlock->front = 0;
        return true;
    }
    // Doubling keeps long lists linear to build.
    const int capacity = held < 2 ? 2 : held * 2;
    const size_t bytes = sizeof(ConnectionBlock) + sizeof(YConnectionEntry) * static_cast<size_t>(capacity);
    ConnectionBlock* old = mBlock.get();
    // A full lent room is copied to the heap and left to its lender.
    const bool lent = old && old->lent;
    void* grown = lent ? std::malloc(bytes) : std::realloc(static_cast<void*>(old), bytes);
    if (!grown)
        return false;
    if (lent) {
        const size_t roomBytes = sizeof(ConnectionBlock) + sizeof(YConnectionEntry) * static_cast<size_t>(held);
        std::memcpy(grown, static_cast<const void*>(old), roomBytes);
        ASAN_POISON_MEMORY_REGION(old, roomBytes);
    }
    // realloc freed the old block or kept it as the new one.
    (void)mBlock.release();
    mBlock.reset(static_cast<ConnectionBlock*>(grown));
    if (!old)
        *mBlock = ConnectionBlock{0, 0, 0, 0, 0};
    mBlock->capacity = static_cast<uint32_t>(capacity);
    mBlock->lent = 0;
    return true;
}

void YPlug::TakeRoom(void* bytes, int slots)
{
    if (mBlock)
        return;
    mBlock.reset(new (bytes) ConnectionBlock{0, 0, static_cast<uint32_t>(slots), 1, 0});
}

uint64_t YPlug::ConnectionEdits() { return tConnectionEdits; }

void YPlug::PrefetchEntries(int destinations) const
{
    if (!mBlock)
        return;
    // The first lines and the last: a longer list is searched through its
    // peer index and edited near its ends.
    constexpr size_t kLineBytes = 64;
    constexpr size_t kLines = 8;
    const YConnectionEntry* entries = Entries();
    const size_t bytes = sizeof(YConnectionEntry) * static_cast<size_t>(SourceCount() + DestinationCount());
    const char* first = reinterpret_cast<const char*>(entries);
    for (size_t offset = 0; offset < std::min(bytes, kLines * kLineBytes); offset += kLineBytes)
        Y_PREFETCH(first + offset);
    if (bytes > 0)
        Y_PREFETCH(first + bytes - 1);
    for (int i = 0; i < std::min(destinations, DestinationCount()); ++i)
        Y_PREFETCH(entries[SourceCount() + i].peer.GetCell());
}

void YPlug::InsertEntry(int arrayIndex, const YConnectionEntry& entry)
{
    ++tConnectionEdits;
    const int used = SourceCount() + DestinationCount();
    if (mBlock->front > 0 && arrayIndex < used - arrayIndex) {
        // Fewer entries before the place than after it: those move into the gap.
        YConnectionEntry* first = Entries();
        std::memmove(static_cast<void*>(first - 1), first, sizeof(YConnectionEntry) * arrayIndex);
        --mBlock->front;
    } else {
        std::memmove(static_cast<void*>(Entries() + arrayIndex + 1), Entries() + arrayIndex,
                     sizeof(YConnectionEntry) * (used - arrayIndex));
    }
    Entries()[arrayIndex] = entry;
}

void YPlug::RemoveEntry(int arrayIndex)
{
    ++tConnectionEdits;
    const int used = SourceCount() + DestinationCount();
    if (arrayIndex < used - 1 - arrayIndex) {
        // Fewer entries before it than after it: those move up by one.
        YConnectionEntry* first = Entries();
        std::memmove(static_cast<void*>(first + 1), first, sizeof(YConnectionEntry) * arrayIndex);
        ++mBlock->front;
    } else {
        std::memmove(static_cast<void*>(Entries() + arrayIndex), Entries() + arrayIndex + 1,
                     sizeof(YConnectionEntry) * (used - arrayIndex - 1));
    }
    if (used == 1)
        mBlock->front = 0;
}

bool YPlug::InsertSrc(int index, const YConnectionEntry& entry)
{
    if (!ReserveEntry())
        return false;
    if (index < 0 || index > SourceCount())
        index = SourceCount();
    InsertEntry(index, entry);
    ++mBlock->sourceCount;
    if (PeerIndex::Side* side = PeerIndex::Kept(*this, true))
        PeerIndex::Inserted(*side, Entries(), SourceCount(), index);
    return true;
}

bool YPlug::InsertDst(int index, const YConnectionEntry& entry)
{
    if (!ReserveEntry())
        return false;
    if (index < 0 || index > DestinationCount())
        index = DestinationCount();
    InsertEntry(SourceCount() + index, entry);
    ++mBlock->destinationCount;
    if (PeerIndex::Side* side = PeerIndex::Kept(*this, false))
        PeerIndex::Inserted(*side, Entries() + SourceCount(), DestinationCount(), index);
    return true;
}

void YPlug::RemoveSrcAt(int index)
{
    if (PeerIndex::Side* side = PeerIndex::Kept(*this, true))
        PeerIndex::Removing(*side, Entries(), SourceCount(), index);
    RemoveEntry(index);
    --mBlock->sourceCount;
}

void YPlug::RemoveDstAt(int index)
{
    if (PeerIndex::Side* side = PeerIndex::Kept(*this, false))
        PeerIndex::Removing(*side, Entries() + SourceCount(), DestinationCount(), index);
    RemoveEntry(SourceCount() + index);
    --mBlock->destinationCount;
}

// --- Reading -----------------------------------------------------------------

YPlug* YPlug::GetSrc(int index, int classId)
{
    if (classId != kNoClassId && classId != kPlugClassId) {
        YPlugFilter* filter = YClassId::GetFilter(classId);
        YPlug* child = filter ? GetOrCreateChild(filter) : nullptr;
        return child ? child->GetSrc(index) : nullptr;
    }
    return index >= 0 && index < SourceCount() ? Entries()[index].peer.Get() : nullptr;
}

YPlug* YPlug::GetDst(int index) const
{
    return index >= 0 && index < DestinationCount() ? Entries()[SourceCount() + index].peer.Get() : nullptr;
}

YPlug* YPlug::GetEntryPeer(int arrayIndex) const
{
    return arrayIndex >= 0 && arrayIndex < SourceCount() + DestinationCount() ? Entries()[arrayIndex].peer.Get()
                                                                            : nullptr;
}

int YPlug::GetSrcType(int index) const
{
    return index >= 0 && index < SourceCount() ? Entries()[index].type : 0;
}

int YPlug::GetDstType(int index) const
{
    return index >= 0 && index < DestinationCount() ? Entries()[SourceCount() + index].type : 0;
}

bool YPlug::IsConnectedSrc(YPlug* plug) const { return plug && FindSrcRef(YPlugRef(plug)) >= 0; }

bool YPlug::IsConnectedDst(YPlug* plug) const { return plug && FindDstRef(YPlugRef(plug)) >= 0; }

bool YPlug::RequestSource(YPlug* source)
{
    return (mFlags & kAcceptsSources) && AcceptsPeer(source) &&
           ForwardConnectRequest(nullptr, kEventSourceRequest, this, -1, source, 0, nullptr);
}

bool YPlug::RequestDestination(YPlug* destination)
{
    return (mFlags & kAcceptsDestinations) && AcceptsPeer(destination) &&
           ForwardConnectRequest(nullptr, kEventDestinationRequest, this, -1, destination, 0, nullptr);
}

// --- Connecting --------------------------------------------------------------

bool YPlugConnector::ConnectBefore(YPlug* s, YPlugRef sBefore, YPlug* d, YPlugRef dBefore, int type)
{
    // A typed child stands for its owner: the checks run on the child, then
    // again on the owner, and the connection is stored on the top owners.
    for (int depth = 0; depth < 64; ++depth) {
        if (!s || !d || s == d)
            return false;
        if (d->GetFlags() & YPlug::kOneWayDestination)
            type |= YPlug::kOneWayConnection;
        YPlugRef nextS;
        YPlugRef nextD;
        {
            YPlugHold holdS(s);
            YPlugHold holdD(d);
            if (!d->RequestSource(s))
                return false;
            if (!(type & YPlug::kOneWayConnection) && !s->RequestDestination(d))
                return false;
            if (!s->IsTypedChild() && !d->IsTypedChild())
                return Make(s, sBefore, d, dBefore, type);
            nextS.Set(s->IsTypedChild() ? s->mOwner : s);
            nextD.Set(d->IsTypedChild() ? d->mOwner : d);
        }
        s = nextS.Get();
        d = nextD.Get();
    }
    return false;
}

bool YPlugConnector::Make(YPlug* s, const YPlugRef& sBefore, YPlug* d, const YPlugRef& dBefore, int type)
{
    const bool oneWay = (type & YPlug::kOneWayConnection) != 0;
    d->ForwardConnectRequest(nullptr, kEventBeforeConnectSource, d, -1, s, type, nullptr);
    if (!oneWay)
        s->ForwardConnectRequest(nullptr, kEventBeforeConnectDestination, s, -1, d, type, nullptr);
    int dIndex = InsertionIndex(d->FindSrcRef(dBefore), d->SourceCount());
    int sIndex = oneWay ? -1 : InsertionIndex(s->FindDstRef(sBefore), s->DestinationCount());

    // The asked children stay locked until the connection is made, as the
    // mirroring ones do.
    ChildTable dAsked;
    ChildTable sAsked;
    ChildTable dChildren;
    ChildTable sChildren;
    AskSourceChildren(d, s, dIndex, dAsked, dChildren);
    if (!oneWay)
        AskDestinationChildren(s, d, sIndex, sAsked, sChildren);
    TellChildren(dChildren, kEventBeforeConnectSource, s, type, false);
    TellChildren(sChildren, kEventBeforeConnectDestination, d, type, false);

    // Room first, so that a failure leaves both ends as they were.
    if (!d->ReserveEntry() || (!oneWay && !s->ReserveEntry()))
        return false;
    const YConnectionEntry toSource{YPlugRef(s), type};
    const YConnectionEntry toDestination{YPlugRef(d), type};
    dIndex = std::min(dIndex, d->SourceCount());
    d->InsertSrc(dIndex, toSource);
    if (!oneWay) {
        sIndex = std::min(sIndex, s->DestinationCount());
        s->InsertDst(sIndex, toDestination);
    }
    MirrorInChildren(dChildren, toSource, true);
    MirrorInChildren(sChildren, toDestination, false);

    d->ForwardConnectRequest(nullptr, kEventAfterConnectSource, d, dIndex, s, type, nullptr);
    if (!oneWay)
        s->ForwardConnectRequest(nullptr, kEventAfterConnectDestination, s, sIndex, d, type, nullptr);
    TellChildren(dChildren, kEventAfterConnectSource, s, type, true);
    TellChildren(sChildren, kEventAfterConnectDestination, d, type, true);
    return true;
}

// Typed children that mirror the new entry: those that accept the peer and
// agree to the request; a refusal only keeps that child out.
void YPlugConnector::AskSourceChildren(YPlug* d, YPlug* s, int dIndex, ChildTable& asked, ChildTable& mirroring)
{
    asked.AddAll(d);
    for (int i = 0; i < asked.count; ++i) {
        YPlug* child = asked.plug[i];
        if (IsChildOf(d, child) && child->RequestSource(s) && IsChildOf(d, child))
            mirroring.Add(child,
                          MirroredIndex(Sources(d), d->SourceCount(), Sources(child), child->SourceCount(), dIndex));
    }
}

void YPlugConnector::AskDestinationChildren(YPlug* s, YPlug* d, int sIndex, ChildTable& asked,
                                            ChildTable& mirroring)
{
    asked.AddAll(s);
    for (int i = 0; i < asked.count; ++i) {
        YPlug* child = asked.plug[i];
        if (IsChildOf(s, child) && child->RequestDestination(d) && IsChildOf(s, child))
            mirroring.Add(child, MirroredIndex(Destinations(s), s->DestinationCount(), Destinations(child),
                                               child->DestinationCount(), sIndex));
    }
}

void YPlugConnector::MirrorInChildren(ChildTable& children, const YConnectionEntry& entry, bool asSource)
{
    for (int i = 0; i < children.count; ++i) {
        YPlug* child = children.plug[i];
        int& at = children.index[i];
        at = std::min(at, asSource ? child->SourceCount() : child->DestinationCount());
        const bool inserted = asSource ? child->InsertSrc(at, entry) : child->InsertDst(at, entry);
        if (!inserted)
            at = kNotMirrored;
    }
}

void YPlugConnector::TellChildren(const ChildTable& children, int event, YPlug* peer, int type, bool made)
{
    for (int i = 0; i < children.count; ++i) {
        if (made && children.index[i] == kNotMirrored)
            continue;
        children.plug[i]->ForwardConnectRequest(nullptr, event, children.plug[i], made ? children.index[i] : -1,
                                                peer, type, nullptr);
    }
}

bool ConnectPlugsAt(YPlug* source, int sourceIndex, YPlug* destination, int destinationIndex, int connectionType)
{
    if (!source || !destination || source == destination)
        return false;
    return YPlugConnector::ConnectBefore(source, YPlugConnector::EntryRef(source, false, sourceIndex), destination,
                                         YPlugConnector::EntryRef(destination, true, destinationIndex),
                                         connectionType);
}

bool ConnectPlugs(YPlug* source, YPlug* destination, int connectionType)
{
    return YPlugConnector::ConnectBefore(source, YPlugRef(), destination, YPlugRef(), connectionType);
}

bool YPlug::ConnectSrc(YPlug* source, int connectionType) { return ConnectPlugs(source, this, connectionType); }

bool YPlug::ConnectDst(YPlug* destination, int connectionType)
{
    return ConnectPlugs(this, destination, connectionType);
}

bool YPlug::ConnectSrcAt(int index, YPlug* source, int connectionType)
{
    return ConnectPlugsAt(source, -1, this, index, connectionType);
}

bool YPlug::ConnectDstAt(int index, YPlug* destination, int connectionType)
{
    return ConnectPlugsAt(this, index, destination, -1, connectionType);
}

// --- Disconnecting -----------------------------------------------------------

bool YPlugConnector::Disconnect(YPlug* s, YPlug* d)
{
    if (!s || !d)
        return false;
    s = TopOwner(s);
    d = TopOwner(d);
    if (!(d->mFlags & YPlug::kAcceptsSources) || !d->AcceptsPeer(s) ||
        !(s->mFlags & YPlug::kAcceptsDestinations) || !s->AcceptsPeer(d))
        return false;
    const YPlugRef sRef(s);
    const YPlugRef dRef(d);
    const int dIndex = d->FindSrcRef(sRef);
    const int sIndex = s->FindDstRef(dRef);
    if (dIndex < 0 && sIndex < 0)
        return false;

    // Locked before the hooks run, so that a hook may release either end.
    d->Lock();
    s->Lock();
    d->OnDisconnectBegin();
    s->OnDisconnectBegin();
    NotifyBeforeDisconnect(s, d, dIndex, sIndex);
    RemoveAndNotifyAfterDisconnect(s, d, sRef, dRef);
    d->OnDisconnectEnd();
    s->OnDisconnectEnd();
    // A release requested meanwhile happens now, the destination's first.
    d->Unlock();
    s->Unlock();
    return true;
}

void YPlugConnector::NotifyBeforeDisconnect(YPlug* s, YPlug* d, int dIndex, int sIndex)
{
    ChildTable dNoted;
    ChildTable sNoted;
    if (dIndex >= 0)
        for (YPlug* child : d->TypedChildren())
            if ((child->mFlags & YPlug::kAcceptsSources) && child->AcceptsPeer(s))
                dNoted.Add(child, -1);
    if (sIndex >= 0)
        for (YPlug* child : s->TypedChildren())
            if ((child->mFlags & YPlug::kAcceptsDestinations) && child->AcceptsPeer(d))
                sNoted.Add(child, -1);
    if (dIndex >= 0)
        d->ForwardConnectRequest(nullptr, kEventBeforeDisconnectSource, d, dIndex, s, 0, nullptr);
    if (sIndex >= 0)
        s->ForwardConnectRequest(nullptr, kEventBeforeDisconnectDestination, s, sIndex, d, 0, nullptr);
    for (int i = 0; i < dNoted.count; ++i)
        dNoted.plug[i]->ForwardConnectRequest(nullptr, kEventBeforeDisconnectSource, dNoted.plug[i], -1, s, 0,
                                              nullptr);
    for (int i = 0; i < sNoted.count; ++i)
        sNoted.plug[i]->ForwardConnectRequest(nullptr, kEventBeforeDisconnectDestination, sNoted.plug[i], -1, d,
                                              0, nullptr);
}

void YPlugConnector::RemoveAndNotifyAfterDisconnect(YPlug* s, YPlug* d, const YPlugRef& sRef, const YPlugRef& dRef)
{
    const int dFormer = d->FindSrcRef(sRef);
    if (dFormer >= 0)
        d->RemoveSrcAt(dFormer);
    const int sFormer = s->FindDstRef(dRef);
    if (sFormer >= 0)
        s->RemoveDstAt(sFormer);
    ChildTable dHeld;
    ChildTable sHeld;
    for (YPlug* child : d->TypedChildren()) {
        const int at = child->FindSrcRef(sRef);
        if (at >= 0) {
            child->RemoveSrcAt(at);
            dHeld.Add(child, at);
        }
    }
    for (YPlug* child : s->TypedChildren()) {
        const int at = child->FindDstRef(dRef);
        if (at >= 0) {
            child->RemoveDstAt(at);
            sHeld.Add(child, at);
        }
    }

    if (dFormer >= 0)
        d->ForwardConnectRequest(nullptr, kEventAfterDisconnectSource, d, dFormer, s, 0, nullptr);
    if (sFormer >= 0)
        s->ForwardConnectRequest(nullptr, kEventAfterDisconnectDestination, s, sFormer, d, 0, nullptr);
    for (int i = 0; i < dHeld.count; ++i)
        dHeld.plug[i]->ForwardConnectRequest(nullptr, kEventAfterDisconnectSource, dHeld.plug[i], dHeld.index[i], s,
                                             0, nullptr);
    for (int i = 0; i < sHeld.count; ++i)
        sHeld.plug[i]->ForwardConnectRequest(nullptr, kEventAfterDisconnectDestination, sHeld.plug[i],
                                             sHeld.index[i], d, 0, nullptr);
}

bool DisconnectPlugs(YPlug* source, YPlug* destination) { return YPlugConnector::Disconnect(source, destination); }

bool YPlug::DisconnectSrc(YPlug* source) { return DisconnectPlugs(source, this); }

bool YPlug::DisconnectDst(YPlug* destination) { return DisconnectPlugs(this, destination); }

bool YPlug::DisconnectSrcAt(int index)
{
    YPlug* peer = GetSrc(index);
    return peer && DisconnectPlugs(peer, this);
}

bool YPlug::DisconnectDstAt(int index)
{
    YPlug* peer = GetDst(index);
    return peer && DisconnectPlugs(this, peer);
}

bool YPlug::DisconnectAllOf(bool sources, YPlugFilter* filter)
{
    if ((sources ? SourceCount() : DestinationCount()) == 0)
        return true;
    YPlugHold hold(this);
    bool all = true;
    int i = (sources ? SourceCount() : DestinationCount()) - 1;
    while (i >= 0) {
        YPlug* peer = sources ? GetSrc(i) : GetDst(i);
        if (peer && (!filter || filter->IsValid(peer))) {
            // A connection an end no longer accepts stays: say so.
            if (!(sources ? DisconnectPlugs(peer, this) : DisconnectPlugs(this, peer)))
                all = false;
        }
        // Handlers may have removed further entries.
        const int count = sources ? SourceCount() : DestinationCount();
        i = std::min(i, count) - 1;
    }
    return all;
}

bool YPlug::DisconnectAllSrc() { return DisconnectAllOf(true, nullptr); }

bool YPlug::DisconnectAllDst() { return DisconnectAllOf(false, nullptr); }

bool YPlug::DisconnectAllSrcOfClass(int classId)
{
    YPlugFilter* filter = YClassId::GetFilter(classId);
    return filter && DisconnectAllOf(true, filter);
}

bool YPlug::DisconnectAllDstOfClass(int classId)
{
    YPlugFilter* filter = YClassId::GetFilter(classId);
    return filter && DisconnectAllOf(false, filter);
}

// --- Replacing ---------------------------------------------------------------

void YPlugConnector::NotifyReplace(YPlug* end, int event, YPlug* other, YPlug* replacement)
{
    end->ForwardConnectRequest(nullptr, event, end, -1, other, 0, replacement);
    // A typed child's copy names its owner as the plug the event is about.
    ChildTable children;
    children.AddAll(end);
    for (int i = 0; i < children.count; ++i) {
        YPlug* child = children.plug[i];
        if (IsChildOf(end, child))
            child->ForwardConnectRequest(nullptr, event, end, -1, other, 0, replacement);
    }
}

YPlugRef YPlugConnector::EntryRef(const YPlug* plug, bool sources, int index)
{
    const int count = sources ? plug->SourceCount() : plug->DestinationCount();
    if (index < 0 || index >= count)
        return YPlugRef();
    return plug->Entries()[(sources ? 0 : plug->SourceCount()) + index].peer;
}

bool YPlugConnector::Replace(YPlug* keep, bool keepIsDestination, YPlug* old, YPlug* replacement, int replacementIndex)
{
    // keep lists old among its sources when it is the destination side.
    const int at = old ? (keepIsDestination ? keep->FindSrcRef(YPlugRef(old)) : keep->FindDstRef(YPlugRef(old))) : -1;
    if (at < 0 || !replacement || replacement == keep)
        return false;
    YPlugHold holdKeep(keep);
    YPlugHold holdOld(old);
    YPlugHold holdReplacement(replacement);
    YPlug* destinationSide = keepIsDestination ? keep : old;
    YPlug* sourceSide = keepIsDestination ? old : keep;
    const int oldType = keepIsDestination ? keep->GetSrcType(at) : keep->GetDstType(at);
    // Where keep sat in old's list, to put the old connection back if the
    // new one is refused.
    const int inOld = keepIsDestination ? old->FindDstRef(YPlugRef(keep)) : old->FindSrcRef(YPlugRef(keep));
    const YPlugRef oldBefore = inOld >= 0 ? EntryRef(old, !keepIsDestination, inOld + 1) : YPlugRef();
    // Connects keep with a plug, each entry going before the given one.
    auto link = [&](YPlug* plug, const YPlugRef& keepBefore, const YPlugRef& plugBefore, int type) {
        return keepIsDestination ? ConnectBefore(plug, plugBefore, keep, keepBefore, type)
                                 : ConnectBefore(keep, keepBefore, plug, plugBefore, type);
    };

    NotifyReplace(destinationSide, kEventBeforeReplaceOnDestination, sourceSide, replacement);
    NotifyReplace(sourceSide, kEventBeforeReplaceOnSource, destinationSide, replacement);
    bool made = false;
    if (Disconnect(sourceSide, destinationSide)) {
        // The entry now at old's former place, so the new one takes that place.
        const YPlugRef before = EntryRef(keep, keepIsDestination, at);
        made = link(replacement, before, EntryRef(replacement, !keepIsDestination, replacementIndex), 0);
        if (!made)
            link(old, before, oldBefore, oldType);
    }
    NotifyReplace(destinationSide, kEventAfterReplaceOnDestination, sourceSide, replacement);
    NotifyReplace(sourceSide, kEventAfterReplaceOnSource, destinationSide, replacement);
    return made;
}

bool YPlug::ReplaceDst(YPlug* oldDestination, YPlug* newDestination, int newSourceIndex)
{
    return YPlugConnector::Replace(this, false, oldDestination, newDestination, newSourceIndex);
}

bool YPlug::ReplaceSrc(YPlug* oldSource, YPlug* newSource, int newDestinationIndex)
{
    return YPlugConnector::Replace(this, true, oldSource, newSource, newDestinationIndex);
}

bool YPlug::SetDstAt(int index, YPlug* plug)
{
    if (index < 0)
        return false;
    if (index >= DestinationCount())
        return ConnectDst(plug, 0);
    YPlug* old = GetDst(index);
    return old && ReplaceDst(old, plug, -1);
}

bool YPlug::SetSrcAt(int index, YPlug* plug)
{
    if (index < 0)
        return false;
    if (index >= SourceCount())
        return ConnectSrc(plug, 0);
    YPlug* old = GetSrc(index);
    return old && ReplaceSrc(old, plug, -1);
}

// --- Reordering sources ----------------------------------------------------------

bool YPlug::MoveSrc(int from, int to)
{
    if (from < 0 || from >= SourceCount() || to < 0 || to >= SourceCount() || from == to)
        return false;
    if (IsTypedChild() && mOwner) {
        // The owner holds the order; this plug's entries follow it.
        YPlug* owner = mOwner;
        const int ownerFrom = owner->FindSrcRef(Entries()[from].peer);
        const int ownerTo = owner->FindSrcRef(Entries()[to].peer);
        return owner->MoveSrc(ownerFrom, ownerTo);
    }
    return MoveSrcTo(from, to >= from ? to + 1 : to);
}

bool YPlug::MoveSrcPlug(YPlug* from, YPlug* to)
{
    if (!from || !to)
        return false;
    return MoveSrc(FindSrcRef(YPlugRef(from)), FindSrcRef(YPlugRef(to)));
}

bool YPlug::MoveSrcTo(int index, int beforeIndex)
{
    if (index < 0 || index >= SourceCount() || beforeIndex < 0 || beforeIndex > SourceCount() ||
        beforeIndex == index || beforeIndex == index + 1)
        return false;
    YPlugHold hold(this);
    const YConnectionEntry moved = Entries()[index];
    // Children first, while this plug's order still tells where their
    // entries belong.
    ChildTable children;
    children.AddAll(this);
    for (int i = 0; i < children.count; ++i) {
        YPlug* child = children.plug[i];
        if (!YPlugConnector::IsChildOf(this, child))
            continue;
        const int at = child->FindSrcRef(moved.peer);
        if (at < 0)
            continue;
        const int to = MirroredIndex(Entries(), SourceCount(), child->Entries(), child->SourceCount(), beforeIndex);
        // The child follows the owner's order as far as it can; its answer
        // does not change the owner's move.
        (void)child->MoveSrcTo(at, to);
    }
    ForwardConnectRequest(nullptr, kEventBeforeMoveSource, this, index, moved.peer.Get(), moved.type, nullptr);
    // A handler may have changed the list.
    if (index >= SourceCount() || Entries()[index].peer != moved.peer) {
        index = FindSrcRef(moved.peer);
        if (index < 0)
            return false;
    }
    RemoveSrcAt(index);
    beforeIndex = std::min(beforeIndex, SourceCount() + 1);
    if (index < beforeIndex)
        --beforeIndex;
    InsertSrc(beforeIndex, moved);
    ForwardConnectRequest(nullptr, kEventAfterMoveSource, this, beforeIndex, moved.peer.Get(), moved.type, nullptr);
    return true;
}

bool YPlug::SwapSrc(int a, int b)
{
    if (a < 0 || a >= SourceCount() || b < 0 || b >= SourceCount())
        return false;
    // Swapping an entry with itself changes nothing (two moves would).
    if (a == b)
        return true;
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    // A handler of the first move may release this plug.
    YPlugHold hold(this);
    // The swap answers for its indexes; a handler that changes the list
    // between the two moves decides what the second one finds.
    (void)MoveSrc(hi, lo);
    (void)MoveSrc(lo + 1, hi);
    return true;
}
