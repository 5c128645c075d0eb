// The object: base of every named thing of the object model.
//
// Scene objects, property sets, object lists, object sets and entities all
// derive from YObject. To the plug it adds
//   - a name and a namespace, each with the initial value last given, and a
//     cached full name ("namespace:name");
//   - object flags, internal state flags, selection flags with a selection
//     stamp, and a type text with a type number;
//   - the ordered list of its properties (the properties are child plugs of
//     the object; the object destroys those it owns);
//   - a weak reference to the container (entity or object set) it belongs
//     to, which hears everything the object does (YObjectContainer.h);
//   - the connection replacements in progress, a callback list of its own,
//     and per-context value blocks.
// Objects raise numbered notifications (RaiseObjectEvent) to their container
// and to the objects connected to them as destinations, and react to
// connection events through three request hooks (YObjectConnections.cpp).
//
// An object is owned by whoever made it; containers, lists and listeners
// hold only weak references, so an object may go at any time. Release
// destroys (notification 1, disconnection, properties, id) and deletes it;
// while the object is locked (during its own events) the release waits for
// the last unlock. Single-threaded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/YBlockArray.h"
#include "kernel/YCallbackList.h"
#include "kernel/YCompiler.h"
#include "kernel/YObjectIdClient.h"
#include "kernel/YString.h"
#include "object/YPlug.h"
#include "object/YProperty.h"
#include "object/YPropertyObjectAccess.h"

class YDataType;
class YProperty;
class YObjectContainer;
struct YMergeContext;

// Notification ids that objects raise through RaiseObjectEvent.
enum YObjectNotification : int {
    kNoteDestroyed = 1,
    kNoteMemberAdded = 2,   // raised by containers
    kNoteMemberRemoved = 3, // raised by containers
    kNoteSourceConnected = 4,
    kNoteSourceDisconnected = 5,
    kNoteSelected = 6,
    kNoteUnselected = 7,
    kNoteBeforeRename = 8,
    kNoteBeforeNamespaceChange = 9,
    kNoteBeforeCurrentNameChange = 10,
    kNoteBeforeCurrentNamespaceChange = 11,
    kNoteRenamed = 12,
    kNoteNamespaceChanged = 13,
    kNoteCurrentNameChanged = 14,
    kNoteCurrentNamespaceChanged = 15,
    kNoteSecondSelectionSet = 16,
    kNoteSecondSelectionCleared = 17,
    kNoteSelectCalled = 18,
    kNoteFlagOn = 19,
    kNoteFlagOff = 20,
    kNoteBeginUpdate = 23,
    kNoteEndUpdate = 24,
    kNoteReselected = 25,
    kNoteBeforeSourceConnect = 28,
    kNoteBeforeSourceDisconnect = 29,
    kNoteSourcesChanged = 31,
    kNoteBeforeSourceMove = 32,
    kNoteSourceMoved = 33,
};

// Request kinds handed to the request hooks (OnConnectRequest,
// OnDestinationRequest, OnSourceRequest).
enum YConnectRequestKind : int {
    kRequestBeforeConnect = 1,
    kRequestBeforeDisconnect = 2,
    kRequestAfterConnect = 4,
    kRequestAfterDisconnect = 5,
    kRequestBeginChange = 6,
    kRequestEndChange = 7,
    kRequestBeforeMove = 14,
    kRequestAfterMove = 15,
};

// The record OnConnectRequest fires through the object's callback list.
struct YConnectRequestRecord : YEventRecord {
    static constexpr int32_t kType = 0x52362;
    YConnectRequestRecord() : YEventRecord(kType) {}
    YPlug* plug = nullptr;
    YPlugRef object;
    YPlugRef peer;
    int kind = 0;
};

// The part of an evaluation context that value blocks read.
struct YBlockContext {
    int32_t tag;           // context the block was last filled for
    int32_t blockIndex;    // block of this context
    int32_t fallbackIndex; // block a new context starts from
};

// The process-wide default evaluation context: a fixed 120-byte record that
// SetDefaultContext overwrites as a whole.
struct YDefaultContextRecord {
    int32_t head[17];
    YBlockContext blocks;
    int32_t enabled;
    int32_t words[5];
    uint8_t flag1;
    int32_t level;
    int32_t reserved;
    uint8_t flag2;
};
static_assert(sizeof(YDefaultContextRecord) == 120, "the default context record is 120 bytes");

// One value block: a context tag and the block's data right after this
// header (GetBlockSize() + 8 bytes, zero when made).
struct YObjectBlock {
    int32_t contextTag; // -1 when made or resized
    unsigned char* data;
};

// A field added to the value blocks' layout (AddBlockField writes offset).
struct YBlockField {
    int32_t reserved0;
    int32_t reserved1;
    int32_t offset;
};

// The parts of a full name "outer:::prefix::namespace:name".
struct YFullNameParts {
    YString outer;
    YString prefix;
    YString nameSpace;
    YString name;
};

class YObject : public YPlug, public YObjectIdClient, public YPropertyObjectAccess {
    Y_CLASS_DECLARE(YObject)

public:
    // QueryInterface id that answers the object.
    static constexpr uint32_t kObjectInterfaceId = ::kObjectInterfaceId;
    static constexpr uint32_t kDefaultObjectFlags = 0x13DF;
    // Object flag that forbids user-defined properties.
    static constexpr uint32_t kNoUserProperties = 0x20;
    // State flag set while the object is being destroyed.
    static constexpr uint32_t kStateDestroying = 0x8;
    // Selection flags.
    static constexpr uint32_t kSelected = 0x1;
    static constexpr uint32_t kSecondSelection = 0x2;
    // Value blocks an object makes at most (indexes come from contexts).
    static constexpr int kMaxBlocks = 1 << 16;

    YObject();
    // As YObject(), then SetFullName(fullName); when container names a live
    // plug, it connects the new object as its source (making it a member).
    YObject(const char* fullName, const YPlugRef& container);
    ~YObject() override;

    // The object a plug is, or null (through the object interface).
    static YObject* FromPlug(YPlug* plug)
    {
        return plug ? static_cast<YObject*>(plug->QueryInterface(kObjectInterfaceId)) : nullptr;
    }
    static YObject* FromRef(const YPlugRef& ref) { return FromPlug(ref.Get()); }

    // --- Plug operations replaced.
    void* QueryInterface(uint32_t interfaceId, void* reserved = nullptr) override;
    // A non-null creator gives the object an id.
    void OnCreate(YObjectIdRegistry* creator) override;
    // Marks the object as being destroyed, unselects it, raises notification
    // 1, disconnects it, destroys its properties, gives back its id and
    // ends as a plug.
    void Destroy() override;
    bool IsReplacing(YPlug* a, YPlug* b) override;
    bool HasOwner(int force = 0) override;
    // The container hears the event first, then the plug forwards it.
    bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                           intptr_t value3) override;
    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                      intptr_t value3) override;
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;
    // The properties are the object's children.
    int GetChildCount() const override;
    YPlug* GetChild(int index) const override;
    // A listed property taken by another owner leaves the list, and the
    // property name index stops trusting it.
    bool RemoveChild(YPlug* child) override;

    // --- Operations of objects, in their virtual order.
    // Destroys every property, from the last to the first.
    virtual void RemoveAllProperties();
    // Disconnects the properties, the sources and every destination except
    // the container.
    virtual void DisconnectAll();
    virtual void Unselect();
    virtual void SetContainer(const YPlugRef& container);
    // Class whose objects enclose this object's namespace (-1: none).
    virtual int GetNamespaceOwnerClass() const;
    virtual void SetName(const char* name);
    virtual const char* GetName() const;
    virtual void SetNamespace(const char* nameSpace);
    virtual void SetCurrentName(const char* name);
    virtual void SetCurrentNamespace(const char* nameSpace);
    virtual void SetFullName(const char* fullName);
    virtual void InvalidateFullName(bool recursive);
    virtual bool RaiseObjectEvent(int id, const YPlugRef& object, const char* text, int value);
    // Heard for each notification of an object this object is a destination of.
    virtual bool OnObjectEvent(int id, const YPlugRef& source, const YPlugRef& object, const char* text);
    virtual bool BeginUpdate();
    virtual bool EndUpdate();
    virtual int ReservedHookA(intptr_t a, intptr_t b, intptr_t c);
    virtual void SetFlag(bool on);
    virtual bool SetSelectionFlags(uint32_t flags);
    // Heard by the listener of an object list (YObjectList.h); false refuses.
    virtual bool OnListChanged(YObject* list, int change, const YPlugRef& item, int index);
    virtual bool OnConnectRequest(YPlug* plug, int kind, const YPlugRef& peer, int index);
    virtual bool OnDestinationRequest(int kind, const YPlugRef& peer, int index);
    virtual bool OnSourceRequest(int kind, const YPlugRef& peer, int index);
    virtual bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra);
    virtual bool InitBlock(YObjectBlock* block, const YObjectBlock* from);
    virtual bool ReleaseBlock(YObjectBlock* block);
    // --- Property list (YObjectProperties.cpp).
    // A dynamic property of the value type (int, bool, double, enum, YTime,
    // YString, object, Vector3D, ColorRGB, ColorRGBA, Action, Reference to
    // target), owned by this object and appended to its list under a free
    // name: a taken name gets " 0", " 1", ... Limits 0 and 100; animatable
    // sets the definition's animatable flag. Null for other value types and
    // for a user-defined property when kNoUserProperties is set.
    [[nodiscard]] virtual YProperty* CreateProperty(const char* name, int valueType, const YDataType* dataType, bool animatable,
                                      bool userDefined, YProperty* target);
    // Appends the property (hooks 8 before, 11 after); always -1.
    virtual int AddProperty(YProperty* property);
    // Takes the property at index out of the list (hooks 9 before, 12
    // after), destroying the reference properties that point at it. 0 done,
    // 1 for an index outside the list.
    virtual int RemoveProperty(int index);
    // RemoveProperty, then an owned property is released and any other one
    // disconnected. 0 done, 1 when the removal failed.
    virtual int DestroyProperty(int index);
    // Destroys every reference property, on any object, that points at the
    // property (nothing for a reference property).
    virtual void DestroyReferencesTo(YProperty* property);
    // A user-defined reference property linked to target, named name or,
    // without one, "<owner's name>.<target's name>"; it takes the target's
    // limits. Null for a null or object-typed target, or when the link was
    // not made.
    [[nodiscard]] virtual YProperty* CreateReferenceProperty(YProperty* target, const char* name);
    // A property made like the given one (name, type, flags, limits, the
    // target of a reference); null for null.
    [[nodiscard]] virtual YProperty* CreatePropertyLike(YProperty* property);
    // kCopyPropertyValues, then kCopyUserProperties, then
    // kCopyUserPropertyValues, as flags asks.
    virtual void CopyFrom(YObject* other, uint32_t flags);
    // For objects of this object's class: each property takes the value of
    // the other's property at its index when both carry the same name and
    // neither is animatable.
    virtual void CopyPropertyValues(YObject* other);
    // For objects of this object's class: each user property of this object
    // takes the value of the other's user property of the same name.
    virtual void CopyUserPropertyValues(YObject* other);
    virtual bool ReservedHookB(intptr_t a);
    virtual bool ReservedHookC(intptr_t a, intptr_t b, intptr_t c);
    virtual bool MergeInto(YObject* object, uint32_t flags, intptr_t value, YMergeContext* context);
    virtual bool ReservedHookD(intptr_t a, intptr_t b, intptr_t c);
    virtual void HandOverConnections(int direction, YObject* receiver, YMergeContext* context);
    virtual void OnMerged(intptr_t value);
    virtual bool AcceptsConnection(YPlug* plug);
    virtual bool AcceptedByDestinations();
    virtual bool ReservedHookE();
    // The container interface of the classes that group objects; null here.
    virtual YObjectContainer* GetObjectContainer();

    // --- Names.
    const char* GetInitialName() const { return Text(mInitialName); }
    const char* GetNamespace() const { return Text(mNamespace); }
    const char* GetInitialNamespace() const { return Text(mInitialNamespace); }
    // The cached full name, rebuilt when dirty; valid until the next change.
    const char* GetFullName();
    YString GetNameString();
    // Namespace (through the namespace owner when useOwner) and name joined.
    YString GetFullNameWith(bool useOwner);
    YString GetContainerFullName() const;
    bool IsFullNameDirty() const { return mFullNameDirty; }
    // The namespace as enclosed by the namespace owner, or the own one.
    YString GetComputedNamespace();
    // The object whose namespace encloses this one's, or null.
    YObject* GetNamespaceOwner();

    // --- Flags.
    uint32_t GetObjectFlags() const { return mObjectFlags; }
    bool HasObjectFlag(uint32_t mask) const { return (mObjectFlags & mask) != 0; }
    bool HasAllObjectFlags(uint32_t mask) const { return (mObjectFlags & mask) == mask; }
    uint32_t SetObjectFlag(uint32_t mask) { return mObjectFlags |= mask; }
    uint32_t ClearObjectFlag(uint32_t mask) { return mObjectFlags &= ~mask; }
    void SetStateFlag(uint32_t mask, bool on) { mStateFlags = on ? (mStateFlags | mask) : (mStateFlags & ~mask); }
    bool HasStateFlag(uint32_t mask) const { return (mStateFlags & mask) != 0; }
    void ClearStateFlags() { mStateFlags = 0; }
    bool GetFlag() const { return mFlag; }

    // --- Type text.
    void SetTypeInfo(int value, const char* text);
    int GetTypeValue() const { return mTypeValue; }
    YString GetTypeName() const { return YString(Text(mTypeName)); }
    bool IsTyped() const;

    // --- Selection.
    // Sets selection bit 1, then raises notification 18.
    void Select();
    uint32_t GetSelectionFlags() const { return mSelectionFlags; }
    bool IsSelected() const { return (mSelectionFlags & kSelected) != 0; }
    int GetSelectionStamp() const { return mSelectionStamp; }

    // Asks the processor for the object's words that a connection event
    // reads (see YPlug::PrefetchWords): its plug words, its container
    // reference, state flags and callback list.
    void PrefetchEventWords() const
    {
        PrefetchWords();
        Y_PREFETCH(&mContainer);
        Y_PREFETCH(&mListeners);
        Y_PREFETCH(&mStateFlags);
    }

    // --- Container.
    const YPlugRef& GetContainer() const { return mContainer; }
    // Whether what the object hears as a property's owner goes no further:
    // it has no owner, listener or container to pass it on to.
    bool PassesNothingOn() const { return !GetOwner() && !HasListeners() && !mContainer.IsValid(); }
    YObject* GetContainerObject() const { return FromRef(mContainer); }
    void MakeCurrentInContainer();
    bool IsCurrentInContainer() const;
    // Whether the object the reference names is met walking up the
    // containers from this object's container (an empty or stale reference
    // answers true).
    bool HasAncestor(const YPlugRef& ref) const;

    // --- Callback list (made by the first AddListener; mask kAllEvents).
    using YPlug::AddListener;
    using YPlug::RemoveListener;
    [[nodiscard]] bool AddListener(YCallbackTarget* user, YCallback callback);
    bool RemoveListener(YCallbackTarget* user, YCallback callback);
    YCallbackList* GetListeners() const { return mListeners.get(); }

    // --- Value blocks.
    // The block at index, made (with the blocks before it) when missing;
    // null for a negative index, past kMaxBlocks or without memory.
    YObjectBlock* GetBlock(int index);
    // Block 0 when contextSelector is 0; otherwise the block the record (the
    // default context record when null) names, refilled from its fallback
    // block when it was last filled for another context.
    YObjectBlock* GetBlockFor(const YBlockContext* record, int contextSelector);
    // Adds a field of size bytes to the layout: its aligned offset goes to
    // field.offset, outEnd receives the end of the used data; existing
    // blocks are resized (data kept, tags reset). False without memory.
    [[nodiscard]] bool AddBlockField(YBlockField& field, int size, int* outEnd);
    int GetBlockSize() const { return GetRare().blockSize; }
    int GetBlockCount() const { return static_cast<int>(GetRare().blocks.size()); }
    // The data bytes a block holds.
    int GetBlockDataSize() const { return GetRare().blockSize + 8; }
    static void SetDefaultContext(const YDefaultContextRecord& record);
    static bool HasDefaultContext();
    static const YDefaultContextRecord& GetDefaultContext();

    // --- Sources by reference.
    [[nodiscard]] bool ConnectSourceRef(const YPlugRef& ref);
    [[nodiscard]] bool DisconnectSourceRef(const YPlugRef& ref);

    // --- Connections (YObjectConnections.cpp).
    void DisconnectObjectSources();
    void DisconnectFromDestinations();
    void DisconnectAndReleaseSources();
    bool HasOnlyContainerAsDestination() const;
    // Flag 1: the object or a property has a source; flag 2: a destination.
    bool HasConnections(int flags) const;
    int IndexOfSource(const YPlugRef& ref) const;
    // mode 0 compares names, mode 1 full names; classId -1 for all classes.
    YPlugRef FindSourceByName(const char* name, int mode, int classId);
    bool IsReachedFrom(const YPlugRef& start, int flags, int classId);
    YPlug* GetDestinationObject(int index, int classId);
    static YObject* GetRootObject(YPlug* plug);
    int PairMergeLists(YMergeContext& context);
    bool IsReplacingRecord(YPlug* plug, YPlug* peer, uint8_t direction) const;
    int GetReplacementCount() const { return GetRare().replacements.GetCount(); }
    const YConnectionRecord& GetReplacement(int index) const { return GetRare().replacements.GetAt(index); }

    // --- Properties.
    int GetPropertyCount() const { return mProperties.GetCount(); }
    // Null for an index outside the list, and for the entry of a property
    // that is gone (a member of a derived class, while the object dies).
    // A placeholder's property is made now (see ListPropertySlot).
    YProperty* GetProperty(int index) const
    {
        if (!mProperties.IsValidIndex(index))
            return nullptr;
        return mProperties.GetAt(index).IsSlot() ? MakeSlotAt(index) : PropertyAt(index);
    }
    int IndexOfProperty(const YProperty* property) const;
    // The first property whose name equals name exactly, or null.
    YProperty* FindProperty(const char* name) const;
    // RemoveProperty and DestroyProperty at the property's index; 1 when it
    // is not in the list.
    int RemovePropertyByPointer(YProperty* property);
    int DestroyPropertyByPointer(YProperty* property);
    // User properties: those with the user-defined definition flag, in list
    // order. GetUserProperty answers null past the end.
    int GetUserPropertyCount() const;
    YProperty* GetUserProperty(int n) const;
    int DestroyUserProperty(int n);
    // Destroys the property when it is a user property of this object.
    void RemoveUserProperty(YProperty* property);
    // CreatePropertyLike for each user property the other object has now.
    void CopyUserProperties(YObject* other);
    // The highest n whose user property refers to property (a reference to
    // its target, any other property to itself), or -1.
    int IndexOfUserPropertyFor(const YProperty* property) const;
    // The last user property that has property among its sources, or null.
    YProperty* FindUserPropertyLinkedTo(const YProperty* property) const;

    // --- Properties made on first ask (see ListPropertySlot). These read an
    // entry without making its property.
    // Whether the entry at index is a placeholder whose property is not made.
    bool IsPropertySlot(int index) const { return GetPropertySlot(index) != 0; }
    // The slot of the placeholder at index; 0 for any other entry.
    uint32_t GetPropertySlot(int index) const
    {
        if (!mProperties.IsValidIndex(index))
            return 0;
        const YPlugRef& entry = mProperties.GetAt(index);
        return entry.IsSlot() ? entry.GetSerial() : 0;
    }
    // The index of the slot's placeholder (looked for at hint first), or -1
    // when the list holds none: its property was made, or it left the list.
    int FindPropertySlot(uint32_t slot, int hint = -1) const;
    // The property of a slot, made now when it was not, and put in the
    // place of its placeholder while the list holds one (looked for at hint
    // first). Null when none could be made.
    YProperty* GetSlotProperty(uint32_t slot, int hint = -1);
    // The name of the entry's property, made or not; null outside the list
    // and for the entry of a property that is gone.
    const char* PeekPropertyName(int index) const;
    // The definition flags (YPropertyDef) of the entry's property, made or
    // not; 0 outside the list and for the entry of a property that is gone.
    uint32_t PeekPropertyDefinitionFlags(int index) const;

    // CopyFrom flags.
    static constexpr uint32_t kCopyPropertyValues = 0x1;
    static constexpr uint32_t kCopyUserProperties = 0x4;
    static constexpr uint32_t kCopyUserPropertyValues = 0x8;

    // --- Id registration (YObjectIdClient).
    YObjectIdRegistry* GetIdRegistry() const override { return mIdRegistry; }
    int GetId() const override { return mId; }
    void* GetIdObject() override { return this; }
    void SetIdRegistration(YObjectIdRegistry* registry, int id) override;
    int GetIdPropertyCount() const override;
    YObjectIdProperty GetIdProperty(int index) override;

    // --- What properties ask of their object (YPropertyObjectAccess).
    bool AddOwnedProperty(YProperty* property) override;
    const char* GetObjectFullName() override;

protected:
    static const char* Text(const std::unique_ptr<YString>& text) { return text ? text->Buffer() : ""; }
    YObjectContainer* GetContainerInterface() const;
    // Raises a notification with the null object reference and value -1.
    void Notify(int id, const char* text);
    // ForwardEvent(null chain, event, this, first, second, 0).
    void RaiseEvent(int event, const char* first, const char* second);
    // InvalidateFullName at a depth of namespace owners below the first
    // object: the objects this one encloses follow at depth + 1, up to the
    // deepest chain of owners the object walks, so that a cycle ends.
    void InvalidateFullNameAt(bool recursive, int depth);
    // Heard just before a property is listed in or unlisted from the list
    // (whichever way: added, removed, or the entry of a property that is
    // gone dropped); nothing here.
    virtual void PropertyListChanging() {}
    // Appends a placeholder entry for a property of this object's own that
    // the class makes only when it is asked for as an object: GetProperty
    // and FindProperty answering it, a removal, a copy of values. Until then
    // the entry answers names, flags and searches as its property would:
    // named GetSlotName(slot), with the definition flags
    // GetSlotDefinitionFlags(slot), and without connections, listeners or
    // references. The slot (non-zero) is the class's own number for the
    // property. MakeSlotProperty must answer a property owned by this
    // object (whose renames it hears), not listed anywhere, neither
    // user-defined nor taking a property id, named and flagged as told.
    // RemoveAllProperties drops a placeholder without making it and without
    // the list hooks (OnPropertyListChanged).
    void ListPropertySlot(uint32_t slot);
    // The other way: the placeholder of the slot takes back the place of
    // the property made for it (at index), which its maker then destroys.
    // Only for a property listed here alone, whose renames this object
    // hears (the name index stays as it is); false, nothing changed,
    // otherwise.
    [[nodiscard]] bool ReturnPropertyToSlot(int index, uint32_t slot);
    // The property of a slot, made now; null here and when none could be made.
    virtual YProperty* MakeSlotProperty(uint32_t slot);
    // The name and definition flags of a slot's property; "" and 0 here.
    virtual const char* GetSlotName(uint32_t slot) const;
    virtual uint32_t GetSlotDefinitionFlags(uint32_t slot) const;
    // One turn of CopyPropertyValues, for the entries at index of both lists.
    void CopyPropertyValueAt(int index, YObject* other);

public:
    // The ids and fields of one kind of name change (YObject.cpp).
    struct NameChange;

private:
    void ChangeName(const NameChange& change, const YString& text);
    // A view of the object's connections filtered by class: the object
    // itself for -1 and YPlug's id, else its typed child (null when none
    // can be made).
    YPlug* ClassView(int classId);
    // RaiseObjectEvent's listeners when no view of the object class exists:
    // the destinations the filter passes, in list order.
    void TellDestinationObjects(const YPlugFilter& objects, int id, const YPlugRef& self, const YPlugRef& object,
                                const char* text);
    // The first destination at or after from that the filter passes, or -1.
    int NextListedDestination(const YPlugFilter& objects, int from) const;
    YObject* NamespaceOwnerOf(int classId);
    void FreeBlocks();
    // Takes the property at index out of the list; a property id it holds
    // from the object's registry goes back with it.
    void TakeOutProperty(int index);
    // The destructor's part for properties still listed (see ~YObject).
    void ReleaseListedProperties();
    // RemoveAllProperties' step for a property of a plain object (of no
    // derived class, whose list hooks do nothing) whose end nobody but
    // itself could observe (PassesNothingOn, and the
    // property listed once, owned, and with no destination or typed child
    // through which a reference could point at it): it leaves the list and
    // is released, with none of the hooks and holds DestroyProperty spends
    // on it. False, with nothing done, for any other entry, which then
    // takes DestroyProperty. Inline: it is RemoveAllProperties' loop body.
    Y_ALWAYS_INLINE bool ReleaseUnheardProperty(int index);
    // Touches ahead the listed properties' handle cells, then their words,
    // so that a walk over them waits for their fetches together instead of
    // one after another.
    void PrefetchListedProperties() const;

    // What every connection event reads of an object comes first, right
    // after the plug's own words, so that the two span as few cache lines
    // as they can: the container, the listeners and the flags. The 32-bit
    // fields go in pairs and the two bools close the run, so that the only
    // padding is the 6 bytes before the words that follow.
    YPlugRef mContainer;
    std::unique_ptr<YCallbackList> mListeners;
    uint32_t mStateFlags = 0;
    uint32_t mObjectFlags = kDefaultObjectFlags;
    int mId = -2;
    int mTypeValue = 0;
    uint32_t mSelectionFlags = 0;
    int mSelectionStamp = 0;
    bool mFullNameDirty = true;
    bool mFlag = false;
    YObjectIdRegistry* mIdRegistry = nullptr; // borrowed
    std::unique_ptr<YString> mName;
    std::unique_ptr<YString> mInitialName;
    std::unique_ptr<YString> mNamespace;
    std::unique_ptr<YString> mInitialNamespace;
    std::unique_ptr<YString> mFullName;
    std::unique_ptr<YString> mTypeName;
    // What few objects use, made on first use, so that the others pay one
    // word for it: the connection replacements in progress and the value
    // blocks with their layout.
    using BlockPtr = std::unique_ptr<YObjectBlock, YMallocDeleter>;
    struct Rare {
        YTypedArray<YConnectionRecord> replacements{16};
        std::vector<BlockPtr> blocks; // realloc resizes them with the layout
        int blockSize = 0;
    };
    // Null when memory ran out.
    Rare* MakeRare();
    static const Rare& NoRare();
    const Rare& GetRare() const { return mRare ? *mRare : NoRare(); }
    std::unique_ptr<Rare> mRare;
    // The listed properties in list order, each by its handle, so that an
    // object deleted without Destroy tells which of them still live. The
    // owned ones are released by Destroy or the destructor.
    YTypedArray<YPlugRef> mProperties{4};
    // The property of an entry (0 <= index < count), null when it is gone.
    YProperty* PropertyAt(int index) const { return static_cast<YProperty*>(mProperties.GetAt(index).Get()); }

    // A hash index of the listed properties' names, kept once the list is
    // long enough for name searches to matter (YObjectProperties.cpp).
    // Listed properties change their names through YProperty::SetName,
    // whose rename events reach their owner.
    struct PropertyNameIndex;
    struct PropertyNameIndexDeleter {
        void operator()(PropertyNameIndex* index) const;
    };
    std::unique_ptr<PropertyNameIndex, PropertyNameIndexDeleter> mPropertyNames;
    // Every change of the list goes through ListProperty and
    // UnlistProperty, and every rename of a listed property this object owns
    // reaches PropertyRenamed (from ForwardEvent), which keep the index in
    // step. While the list holds a property whose renames may not reach this
    // object, name searches walk the list instead.
    bool HearsRenamesOf(const YProperty* property) const;
    void ListProperty(YProperty* property);
    void MakePropertyNameIndex();
    void UnlistProperty(int index);
    // Before and after a rename of a listed property (YObjectConnections.cpp).
    void PropertyRenaming(YProperty* property);
    void PropertyRenamed(YProperty* property);
    // The last entry of the property, compared by address; -1 for none.
    int LastIndexOfProperty(const YProperty* property) const;
    // The first free "name n" (n = 0, 1, ...) for a taken name.
    YString NumberedPropertyName(const char* name);
    // The property of a placeholder entry (0 <= index < count), made and put
    // in the entry's place; null when it could not be made.
    YProperty* MakeSlotAt(int index) const;
    // The name an entry is filed under: its property's or its slot's; null
    // for the entry of a property that is gone.
    const char* EntryName(int index) const;
    // The first entry of the name, or -1; makes no property.
    int FindPropertyIndex(const char* name) const;
    // Appends an entry (a property's handle, or a placeholder) filed under
    // the name (ListProperty, ListPropertySlot).
    void ListEntry(const YPlugRef& entry, YProperty* property, const char* name, bool heard);
};

// --- Names -------------------------------------------------------------------

// Splits at the last ":::", then the last "::", then the last ":".
YFullNameParts SplitFullName(const char* text);
// [prefix "::"] [namespace ":"] name.
YString ComposeFullName(const char* prefix, const char* nameSpace, const char* name);
// outer:inner without doubled or trailing ':'.
YString JoinNamespace(const char* outer, const char* inner);
// What follows the longest front part of name (ending before a ':') that
// ends text; name itself when none does.
YString StripMatchingPrefix(const char* text, const char* name);
// Id of the class named "YComponent", looked up by the first request and
// kept (0 when no class has that name).
int GetComponentClassId();
