// Root of the object model: the plug.
//
// Every property, object, object list, filter and property set is a plug. A
// plug has
//   - an identity cell in the process-wide handle table, so that holders of a
//     YPlugRef can tell when it is gone;
//   - an owner (borrowed: the owner never deletes it, except its owned typed
//     children);
//   - an ordered list of source connections and one of destination
//     connections, each entry a weak reference to the peer and a connection
//     type (YPlugConnections.cpp);
//   - typed children: child plugs that each show the plug's connections
//     filtered by one class, made on demand and owned by the plug;
//   - a class filter deciding which peers it accepts (borrowed from the class
//     registry), a list of listener plugs (borrowed), and a word of flags.
// Plugs talk to their owners and listeners through three virtual
// notification operations that derived classes override. Plugs are not
// copyable and are used by one thread at a time.
//
// A plug is ended by Release (destroy notification, disconnection,
// deletion) or by direct deletion (disconnection only). While a plug is
// locked (during a connection change that involves it, or while it walks its
// listeners) Release only marks it, and the last Unlock destroys it, so
// handlers may release any plug at any time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "kernel/YBlockArray.h"
#include "kernel/YCompiler.h"
#include "kernel/YSanitizerPoison.h"
#include "object/YClassId.h"
#include "object/YPlugRef.h"

class YPlug;
class YPlugFilter;
class YObjectIdRegistry;

// Chain of plugs an event came through, nearest first: a plug passing a
// connection event to its owner hands on {incoming chain, itself}.
struct YPlugChain {
    const YPlugChain* next;
    YPlug* plug;
};

// A connection being replaced, as objects record it.
struct YConnectionRecord {
    YPlug* plug;
    YPlug* peer;
    intptr_t userValue; // holds a plug pointer (the replacement) where objects fill it
    uint8_t direction;  // 1: made on the source side, 0: on the destination side
};

// One entry of a plug's connection array.
struct YConnectionEntry {
    YPlugRef peer;
    int type;
    // Rank of the entry in a long list that keeps a peer index (ranks grow
    // along the list); not read elsewhere. It fills the entry's padding.
    uint32_t rank = 0;
};
static_assert(sizeof(YConnectionEntry) == 24, "the rank fills padding");

// Deleter of blocks obtained with malloc or realloc (which the object model
// grows in place, as new and delete could not).
struct YMallocDeleter {
    void operator()(void* block) const { std::free(block); }
};

// Event codes raised through the three notification operations.
enum YPlugEvent : int {
    // Connection events (ForwardConnectRequest).
    kEventSourceRequest = 0,        // heard by the destination; false refuses
    kEventDestinationRequest = 1,   // heard by the source; false refuses
    kEventBeforeConnectSource = 2,  // destination, before connecting
    kEventBeforeConnectDestination = 3,
    kEventAfterConnectSource = 4,   // destination, after connecting (new source index)
    kEventAfterConnectDestination = 5,
    kEventBeforeDisconnectSource = 6,
    kEventBeforeDisconnectDestination = 7,
    kEventAfterDisconnectSource = 8,
    kEventAfterDisconnectDestination = 9,
    kEventBeforeReplaceOnSource = 10,
    kEventAfterReplaceOnSource = 11,
    kEventBeforeReplaceOnDestination = 12,
    kEventAfterReplaceOnDestination = 13,
    kEventBeforeMoveSource = 14,
    kEventAfterMoveSource = 15,
    kEventBeginChange = 16,
    kEventEndChange = 17,
    // Value events (ForwardValueEvent).
    kEventBeforeValueSet = 20,
    kEventAfterValueSet = 21,
    // Object events (ForwardEvent).
    kEventDestroy = 23,
    kEventSelected = 24,
    kEventUnselected = 25,
    kEventSelectedAgain = 26,
    kEventBeforeRename = 27,
    kEventAfterRename = 28,
    kEventNamespaceChanged = 29,
    kEventLimitsChanged = 31,
};

class YPlug {
public:
    // Plug flags.
    static constexpr uint32_t kAcceptsSources = 0x1;      // may be a connection's destination
    static constexpr uint32_t kAcceptsDestinations = 0x2; // may be a connection's source
    static constexpr uint32_t kOneWayDestination = 0x4;   // every connection to it is one-way
    static constexpr uint32_t kTypedChild = 0x8;          // in its owner's typed-child list
    static constexpr uint32_t kOwnedTypedChild = 0x10;    // owner releases it; events skip the owner
    static constexpr uint32_t kDestroyPending = 0x10000;  // released while locked
    // Connection type bit of a one-way connection (stored on the destination only).
    static constexpr int kOneWayConnection = 0x2;
    // Interface ids that QueryInterface answers with the plug.
    static constexpr uint32_t kPlugInterfaceId = 0xDE1947F3;
    // Typed children per plug (the connection code keeps per-call tables of this size).
    static constexpr int kMaxTypedChildren = 256;

    YPlug();
    YPlug(const YPlug&) = delete;
    YPlug& operator=(const YPlug&) = delete;

    // --- Virtual operations, in slot order.

    // The plug for ids 0, 2 and kPlugInterfaceId, else null.
    virtual void* QueryInterface(uint32_t interfaceId, void* reserved = nullptr);
    // Destroys and deletes the plug, or marks it for destruction at its last
    // Unlock while it is locked.
    virtual void Release(int unused = 0);
    virtual ~YPlug();
    // Called once right after Create made the plug; no behaviour here.
    virtual void OnCreate(YObjectIdRegistry* creator);
    // Raises kEventDestroy through ForwardEvent, then DisconnectAll.
    virtual void Destroy();

    // Class information; every registered class overrides the first four.
    virtual bool IsA(int classId) const;
    virtual int GetClassId() const;
    virtual const char* GetClassName() const;
    virtual const YClassInfo* GetClassInfo() const;
    // 1 for YObject and its family, 2 for every other plug class.
    virtual int GetFamilyId() const;
    // Empty for every class of the library.
    virtual const char* GetNameSpace() const;

    // A new plug to serve as this plug's typed child for the filter (a plain
    // YPlug here, with OnCreate(null) called).
    [[nodiscard]] virtual YPlug* Create(YPlugFilter* filter);
    // Whether a connection between the two plugs is being replaced: the
    // owner's answer, false without owner.
    virtual bool IsReplacing(YPlug* a, YPlug* b);
    virtual bool HasOwner(int unused = 0);

    // Notifications. Without an owner (or as an owned typed child) they go to
    // every listener, oldest first, and answer true; otherwise they go to the
    // owner, whose answer is returned. Connection events passed to the owner
    // carry the chain {incoming chain, this plug}.
    virtual bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1,
                                   const void* value2, intptr_t value3);
    virtual bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1,
                              const void* value2, intptr_t value3);
    virtual bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                                       int connectionType, YPlug* extra);

    // False when the owner is already this one; otherwise leaves the old
    // owner (leaving its typed-child list) and joins the new one's.
    virtual bool SetOwner(YPlug* owner);
    virtual int GetChildCount() const;
    virtual YPlug* GetChild(int index) const;
    // Makes this plug the child's owner (taking it from its former owner).
    virtual bool AddChild(YPlug* child);
    virtual bool RemoveChild(YPlug* child);
    // kEventBeginChange on the plug itself; its answer.
    virtual bool BeginChange();
    virtual void EndChange();
    // Called on both plugs at the start and the end of every disconnection.
    virtual void OnDisconnectBegin();
    virtual void OnDisconnectEnd();
    virtual void ExtraHook1();
    virtual void ExtraHook2();
    virtual bool ExtraQuery();

    // --- Class information of YPlug itself.
    static YClassInfo& StaticClassInfo();
    static int StaticClassId() { return StaticClassInfo().classId; }

    // --- Life.
    // Disconnects every source and destination (not for a typed child, whose
    // entries are its owner's), then drops the typed children.
    void DisconnectAll();
    void Lock() { ++mLockCount; }
    // The last Unlock of a plug released meanwhile destroys it.
    void Unlock()
    {
        if (mLockCount > 0 && --mLockCount == 0 && (mFlags & kDestroyPending))
            Release();
    }
    int GetLockCount() const { return mLockCount; }
    // Whether DisconnectAll would find anything to do.
    bool HasConnectionsOrChildren() const
    {
        return (mBlock && (mBlock->sourceCount != 0 || mBlock->destinationCount != 0)) ||
               (mLists && mLists->typedChildren.GetCount() != 0);
    }
    void SetLockCount(int count) { mLockCount = count < 0 ? 0 : count; }

    // --- Ownership and typed children.
    YPlug* GetOwner() const { return mOwner; }
    // Stores the filter; bit kTypedChild (0 or 8) registers the plug in its
    // owner's typed-child list, or takes it out of it.
    void SetClassFilter(YPlugFilter* filter, uint32_t typedChildBit);
    YPlugFilter* GetClassFilter() const;
    // The plug itself for a null filter, the "None" filter or YPlug's;
    // otherwise the typed child with an equal filter, made and registered when
    // missing (null only when memory ran out or the plug has its
    // kMaxTypedChildren already).
    YPlug* GetOrCreateChild(YPlugFilter* filter);
    YPlug* FindTypedChild(YPlugFilter* filter) const;
    // Appends the child and copies into it, without notifications, every
    // connection whose peer it accepts. False when the list is full.
    [[nodiscard]] bool AddTypedChild(YPlug* child);
    void RemoveTypedChild(YPlug* child);
    // From the last typed child to the first: removes it and releases it when
    // it is an owned typed child.
    void RemoveAllChildren();
    int GetTypedChildCount() const { return mLists ? mLists->typedChildren.GetCount() : 0; }
    YPlug* GetTypedChild(int index) const
    {
        return TypedChildren().IsValidIndex(index) ? TypedChildren().GetAtValue(index) : nullptr;
    }
    bool IsTypedChild() const { return (mFlags & kTypedChild) != 0; }
    // True when the filter is null (accept all) or passes the plug.
    bool AcceptsPeer(YPlug* peer) const;

    // --- Listeners (borrowed plugs; a listener removes itself before it dies).
    void AddListener(YPlug* listener);
    // Removes the most recently added entry of the listener. Safe during a
    // walk: a listener removed then is not called any more.
    void RemoveListener(YPlug* listener);
    int GetListenerCount() const;
    // Whether any listener was added and not removed (cheaper than the count).
    bool HasListeners() const { return mLists && mLists->listeners.GetCount() > 0; }

    // --- Flags, handle, user word.
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    void AddFlags(uint32_t flags) { mFlags |= flags; }
    void RemoveFlags(uint32_t flags) { mFlags &= ~flags; }
    YHandleCell* GetHandle() const { return mHandle; }
    uint32_t GetSerial() const { return mHandle ? mHandle->Serial() : 0; }
    YPlugRef GetRef() { return YPlugRef(this); }
    intptr_t GetUserWord() const { return mLists && mLists->rare ? mLists->rare->userWord : 0; }
    void SetUserWord(intptr_t value);

    // --- Prefetching. A change of connections reads plugs that lie far
    // apart on the heap, each found through the one before; asked for
    // ahead, their fetches overlap instead of following one another. Each
    // reads the plug's own words, so the plug must be alive.
    // The plug's words, which every event and check reads.
    void PrefetchWords() const
    {
        Y_PREFETCH(this);
        Y_PREFETCH(&mListedByOwner);
    }
    // Its words, its handle cell and the head of its connection array.
    void PrefetchConnections() const
    {
        PrefetchWords();
        Y_PREFETCH(mHandle);
        Y_PREFETCH(mBlock.get());
    }
    // Best after PrefetchConnections: the entries (up to a few lines of
    // them) and the handle cells of the peers of the first `destinations`
    // destinations.
    void PrefetchEntries(int destinations) const;

    // --- Connections (YPlugConnections.cpp).
    int GetSrcCount() const { return SourceCount(); }
    int GetDstCount() const { return DestinationCount(); }
    // Peer of a source of this plug (class id -1 or YPlug's) or of its typed
    // child for the class (made on first use); null for a stale entry or an
    // index outside the list.
    YPlug* GetSrc(int index, int classId = kNoClassId);
    YPlug* GetDst(int index) const;
    // Peer of any entry of the connection array (sources, then destinations).
    YPlug* GetEntryPeer(int arrayIndex) const;
    int GetSrcType(int index) const;
    int GetDstType(int index) const;
    const YConnectionEntry* GetEntries() const { return Entries(); }

    [[nodiscard]] bool ConnectSrc(YPlug* source, int connectionType = 0);
    [[nodiscard]] bool ConnectDst(YPlug* destination, int connectionType = 0);
    [[nodiscard]] bool ConnectSrcAt(int index, YPlug* source, int connectionType = 0);
    [[nodiscard]] bool ConnectDstAt(int index, YPlug* destination, int connectionType = 0);
    [[nodiscard]] bool DisconnectSrc(YPlug* source);
    [[nodiscard]] bool DisconnectDst(YPlug* destination);
    [[nodiscard]] bool DisconnectSrcAt(int index);
    [[nodiscard]] bool DisconnectDstAt(int index);
    [[nodiscard]] bool DisconnectAllSrc();
    [[nodiscard]] bool DisconnectAllDst();
    [[nodiscard]] bool DisconnectAllSrcOfClass(int classId);
    [[nodiscard]] bool DisconnectAllDstOfClass(int classId);
    [[nodiscard]] bool ReplaceSrc(YPlug* oldSource, YPlug* newSource, int newDestinationIndex = -1);
    [[nodiscard]] bool ReplaceDst(YPlug* oldDestination, YPlug* newDestination, int newSourceIndex = -1);
    [[nodiscard]] bool SetSrcAt(int index, YPlug* plug);
    [[nodiscard]] bool SetDstAt(int index, YPlug* plug);
    [[nodiscard]] bool MoveSrc(int from, int to);
    [[nodiscard]] bool MoveSrcPlug(YPlug* from, YPlug* to);
    [[nodiscard]] bool MoveSrcTo(int index, int beforeIndex);
    [[nodiscard]] bool SwapSrc(int a, int b);
    bool IsConnectedSrc(YPlug* plug) const;
    bool IsConnectedDst(YPlug* plug) const;
    // The checks a connection makes on each end before it is made: the
    // acceptance flag, the class filter and the plug's answer to the request
    // event (kEventSourceRequest or kEventDestinationRequest).
    bool RequestSource(YPlug* source);
    bool RequestDestination(YPlug* destination);

private:
    // The connection array with its counts in front (realloc grows it): a
    // plug without connections pays one word for them. The entries start
    // after a gap of `front` unused slots: an entry removed near the front
    // moves the entries before it up by one and widens the gap, so that
    // emptying a long list from the front costs no shifting of the rest.
    // The array lies on the heap, or in a room its derived class lent
    // (ConnectionRoom), which the plug leaves for the heap when it fills.
    struct ConnectionBlock {
        int sourceCount;
        int destinationCount;
        uint32_t capacity : 31; // slots, the gap included
        uint32_t lent : 1;      // in a lent room: neither freed nor resized here
        int front;              // unused slots before the first entry
    };
    static constexpr size_t kConnectionHeaderBytes = 16;

public:
    // Room for a plug's first connections inside the object of a derived
    // class, so that a plug with few of them keeps them on lines its
    // events read anyway and has no block of its own. Filled only by the
    // plug; the derived class places it and lends it once, from its
    // constructor (UseConnectionRoom). The plug reads and cuts its
    // connections until its own destructor ends, after every destructor of
    // the derived classes: the room must lie in a base class declared
    // before the plug's branch (built before it, destroyed after it), never
    // in a member of a derived class, whose life ends before ~YPlug runs.
    // A room the plug left for the heap is marked for the address
    // sanitizer, so that a stale entry read there is reported as a read of
    // a freed block would be; the room's end unmarks it.
    template <int Slots>
    struct ConnectionRoom {
        static_assert(Slots > 0, "a room holds at least one connection");
        ConnectionRoom() = default;
        ConnectionRoom(const ConnectionRoom&) = delete;
        ConnectionRoom& operator=(const ConnectionRoom&) = delete;
        ~ConnectionRoom() { ASAN_UNPOISON_MEMORY_REGION(bytes, sizeof(bytes)); }
        alignas(YConnectionEntry) unsigned char bytes[kConnectionHeaderBytes + sizeof(YConnectionEntry) * Slots];
    };

protected:
    // Changes made on this thread to any plug's connection lists (an entry
    // added or taken out), so that a walk over a list can tell whether the
    // handlers it called changed it: a plug is used by one thread at a time.
    static uint64_t ConnectionEdits();

    // Makes the room the connection array of a plug that has none yet (a
    // plug that already has one keeps it). The room is never freed here.
    template <int Slots>
    void UseConnectionRoom(ConnectionRoom<Slots>& room)
    {
        TakeRoom(room.bytes, Slots);
    }

private:
    friend class YPlugConnector;

    // Walks the listeners for one of the three notifications.
    template <class Call>
    void NotifyListeners(Call call);
    void CompactListeners();

    // Connection array primitives (indexes within the source or destination list).
    int FindSrcRef(const YPlugRef& peer) const;
    int FindDstRef(const YPlugRef& peer) const;
    bool ReserveEntry();
    void InsertEntry(int arrayIndex, const YConnectionEntry& entry);
    void RemoveEntry(int arrayIndex);
    bool InsertSrc(int index, const YConnectionEntry& entry);
    bool InsertDst(int index, const YConnectionEntry& entry);
    void RemoveSrcAt(int index);
    void RemoveDstAt(int index);
    // The last entry of one list naming the peer, through the list's peer
    // index when the list is long (made on first need, YPlugConnections.cpp).
    int FindLastRef(bool sources, const YPlugRef& peer) const;
    // Disconnects, from the last to the first, every valid peer of one list
    // that the filter accepts (all with a null filter); false when one of
    // them could not be disconnected (an end refuses the peer now).
    bool DisconnectAllOf(bool sources, YPlugFilter* filter);

    // Where the entries of long connection lists lie by peer
    // (YPlugConnections.cpp).
    class PeerIndex;
    struct PeerIndexDeleter {
        void operator()(PeerIndex* index) const;
    };

    // What fewer plugs still use, behind one more word: the user word and
    // the peer index of long lists.
    struct Rare {
        intptr_t userWord = 0; // tag of the creator's; not read here
        std::unique_ptr<PeerIndex, PeerIndexDeleter> peerIndex;
    };
    // What few plugs use, made on first use, so that a plug that has none
    // of it pays one word: typed children, listeners, a class filter other
    // than the default, and the rare part. 72 bytes: an 80-byte heap chunk.
    struct Lists {
        YTypedArray<YPlug*> typedChildren{16}; // owned when flagged kOwnedTypedChild
        YTypedArray<YPlug*> listeners{4};      // borrowed, oldest first; null: removed during a walk
        YPlugFilter* classFilter = nullptr;    // borrowed from the class registry
        std::unique_ptr<Rare> rare;
        int listenerWalks = 0;
        bool listenerHoles = false;
    };
    // The lists, made when missing; null when memory ran out.
    Lists* MakeLists();
    // The rare part (with the lists), made when missing; null when memory ran out.
    Rare* MakeRare();
    static const YTypedArray<YPlug*>& NoPlugs();
    const YTypedArray<YPlug*>& TypedChildren() const { return mLists ? mLists->typedChildren : NoPlugs(); }

    YHandleCell* mHandle = nullptr; // cell in the handle table; null after destruction
    YPlug* mOwner = nullptr;        // borrowed
    static_assert(sizeof(ConnectionBlock) == kConnectionHeaderBytes, "the rooms leave space for the counts");
    static_assert(sizeof(ConnectionBlock) % alignof(YConnectionEntry) == 0, "entries follow the counts");
    // Frees a block of the heap; a lent room stays with its lender.
    struct BlockDeleter {
        void operator()(ConnectionBlock* block) const
        {
            if (!block->lent)
                std::free(block);
        }
    };
    // The room's slots become the connection array (UseConnectionRoom).
    void TakeRoom(void* bytes, int slots);
    int SourceCount() const { return mBlock ? mBlock->sourceCount : 0; }
    int DestinationCount() const { return mBlock ? mBlock->destinationCount : 0; }
    // Sources, then destinations; null without a block.
    YConnectionEntry* Entries() const
    {
        return mBlock ? reinterpret_cast<YConnectionEntry*>(mBlock.get() + 1) + mBlock->front : nullptr;
    }
    std::unique_ptr<ConnectionBlock, BlockDeleter> mBlock;
    std::unique_ptr<Lists> mLists;
    uint32_t mFlags = kAcceptsSources | kAcceptsDestinations;
    // Kept beside the flags so that any depth of nesting leaves them intact.
    int mLockCount = 0;
    // In its owner's typed-child list; a dead owner has cleared it. The
    // plug's last bytes after it are filled by derived classes' members.
    bool mListedByOwner = false;
};

// Connects the source to the destination (the new entries go at the ends).
[[nodiscard]] bool ConnectPlugs(YPlug* source, YPlug* destination, int connectionType = 0);
// As ConnectPlugs, the new destination entry going before the source's
// destination at sourceIndex and the new source entry before the
// destination's source at destinationIndex (at the end for -1 or an index
// outside the list).
[[nodiscard]] bool ConnectPlugsAt(YPlug* source, int sourceIndex, YPlug* destination, int destinationIndex,
                    int connectionType = 0);
[[nodiscard]] bool DisconnectPlugs(YPlug* source, YPlug* destination);

// Ends a plug the way its owner does: YPlug::Release (destroy notification,
// disconnection, deletion, or a mark while the plug is locked). The deleter
// of the owning pointer below; null is allowed.
struct YPlugReleaser {
    void operator()(YPlug* plug) const
    {
        if (plug)
            plug->Release();
    }
};

// Owning pointer to a plug made with new: the plug is released, never
// deleted directly, when the pointer goes or is reset.
template <class T>
using YPlugPtr = std::unique_ptr<T, YPlugReleaser>;
