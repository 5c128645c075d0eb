// Base of every named scene object, and the naming rules of scene objects.
//
// YMoxObject gives nodes, textures, materials, video clips, characters,
// character poses, generic nodes, deformers, poses and control-set plugs
// their name pair (YMoxObjectName), their list of user properties and the
// object manager that made them. Each class answers its object kind, which
// picks the class prefix that its current name carries ("Model::" for
// nodes), so that objects of different kinds may share a plain name without
// clashing in a file.
//
// A YMoxObject is made and deleted by its object manager (or, for
// characters, control-set plugs and character poses, by the scene), which
// calls the release hook Destroy just before it deletes certain kinds. The
// object borrows its manager and its user properties (the manager owns
// them); it owns only its names and its list. Not copyable.
//
// User properties on demand: an object may list a property of its own as
// pending (AddPendingUserProperty) instead of a handle. A pending entry
// answers every query as the handle would, and the handle is made through
// the manager when it is first handed out, then stays in the entry, so
// repeated calls answer the same handle. A node's 54 properties so cost no
// handle until someone asks for one. Each entry carries the order number
// the manager gave it, so that the manager's own lookup (first of a name in
// order of creation) answers the same whether the handle was made or not.
//
// A node's entries are all of its set's properties in list order, so they
// start as one record (AddPendingUserPropertyRun): the set and the first
// order number, the rest read from the set's list when asked. The record
// watches the set, and becomes one entry per property (its expansion)
// before the set's list changes or the set goes, before the object's own
// list changes, and before a handle is made: from then on the entries
// answer as listed one by one. A property the set makes on first ask
// (YObject::ListPropertySlot) is named by its slot until it is made, so
// that neither the record nor its expansion makes it: only a handle does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/YString.h"
#include "kernel/YStringList.h"
#include "scene/YMoxObjectName.h"

class YMoxObjectManager;
class YMoxPropertyHandler;
class YMoxUserProperty;
class YPlug;
class YProperty;

// Object kinds, answered by YMoxObject::GetObjectKind.
enum EMoxObjectKind : int {
    eMoxKindNode = 1,
    eMoxKindTexture = 2,
    eMoxKindMaterial = 3,
    eMoxKindVideoFile = 4,       // no class of its own; prefix "Video::"
    eMoxKindVideo = 5,
    eMoxKindActor = 6,           // no class of its own; prefix "Constraint::"
    eMoxKindMarkerSet = 7,       // no class of its own
    eMoxKindCharacter = 8,
    eMoxKindCharacterPose = 9,
    eMoxKindGenericNode = 10,    // also the deformer; no prefix
    eMoxKindPose = 11,
    eMoxKindControlSetPlug = 12,
};

class YMoxObject {
public:
    // Both names set to the unchanged text (no prefix added); the manager is
    // borrowed. Callers put the prefix into the name before construction.
    YMoxObject(YMoxObjectManager* manager, const char* name);
    // Frees the names and the list, never the user properties.
    virtual ~YMoxObject();

    YMoxObject(const YMoxObject&) = delete;
    YMoxObject& operator=(const YMoxObject&) = delete;

    // --- virtual operations -------------------------------------------------
    // A hook that does nothing; nothing replaces it.
    virtual void Reserved0() {}
    // Release hook run by the manager and the scene just before they delete
    // certain objects; classes with a property set forward it to the set's
    // destroy operation. Nothing here.
    virtual void Destroy() {}
    // The object kind (EMoxObjectKind, or another number for no prefix).
    virtual int GetObjectKind() const = 0;
    // The object's property set; none here.
    virtual YMoxPropertyHandler* GetProperties() { return nullptr; }
    // Appends the object's animatable properties; nothing here.
    virtual void GetAnimatableProperties(std::vector<YProperty*>& properties);
    // Empty here.
    virtual YString GetTypeName() const;
    // Empty here.
    virtual YStringList GetTypeFlags() const;
    // Heard after a user property was added or removed; nothing here. A
    // pending entry is heard as added with a stand-in handle that lives for
    // the call only.
    virtual void UserPropertyAdded(YMoxUserProperty* userProperty);
    virtual void UserPropertyRemoved(YMoxUserProperty* userProperty);

    // --- names -------------------------------------------------------------
    // The current name becomes BuildPrefixedName(the object's prefix,
    // name); the initial name stays.
    void SetName(const char* name);
    // The current name, prefix included.
    const YString& GetName() const { return mNames.GetCurrentNameString(); }
    // The current name without the kind's prefix (see the source).
    YString GetNameWithoutPrefix() const;
    // Both names set to the unchanged text.
    void SetInitialName(const char* name);
    const YString& GetInitialName() const { return mNames.GetInitialNameString(); }
    // Copies both names from an object of the same kind; nothing otherwise.
    void CopyNames(const YMoxObject* other);
    // The prefix of the object's own kind.
    YString GetNamePrefix() const;
    // The name pair, for the name uniquifier and the manager's index.
    YMoxObjectName& GetNames() { return mNames; }
    const YMoxObjectName& GetNames() const { return mNames; }

    YMoxObjectManager* GetManager() const { return mManager; }

    // --- user properties ---------------------------------------------------
    // Entries, pending ones included.
    int GetUserPropertyCount() const { return static_cast<int>(EntryCount()); }
    // The user property at index (made now when pending); null out of range,
    // or when the manager could not make it.
    YMoxUserProperty* GetUserProperty(int index) const;
    // Appends it and calls UserPropertyAdded; null or already listed ones
    // are ignored.
    void AddUserProperty(YMoxUserProperty* userProperty);
    // Removes it (the others keep their order) and calls
    // UserPropertyRemoved; null or absent ones are ignored.
    void RemoveUserProperty(YMoxUserProperty* userProperty);
    // The first user property wrapping the live property; null for null or
    // when none does.
    YMoxUserProperty* FindUserPropertyFor(const YProperty* property) const;
    // The first user property of that name (case-sensitive); null for null
    // or when none matches.
    YMoxUserProperty* FindUserProperty(const char* name) const;
    // The user property FindUserProperty answers, without making a handle:
    // its handle when made, else standIn, made to stand for the pending
    // entry as its handle would (the live property, this object's property
    // set as owner, the entry's order number) and to be used while the
    // object and its entries stay as they are. Null for null or when none
    // matches.
    YMoxUserProperty* PeekUserProperty(const char* name, std::optional<YMoxUserProperty>& standIn) const;
    // How many user properties answer GetFlag(flags) with true.
    int GetUserPropertyCountWithFlag(uint32_t flags) const;

    // --- user properties made on demand ----------------------------------------
    // Appends a pending entry for the property, with the order number the
    // manager reserved for it (YMoxObjectManager::ReserveUserPropertyOrders);
    // nothing is heard. False for null.
    bool AddPendingUserProperty(YProperty* property, uint32_t order);
    // Lists every property of the set, in list order, as pending entries
    // with the orders first, first + 1, ... (reserved by the manager), held
    // as one record while the set's list stays as it is; nothing is heard.
    // An entry of the list whose property is gone answers as a property
    // gone. False, changing nothing, for a null or empty set, a set watched
    // already, an object that lists entries already, or a set listing
    // placeholders (YObject::ListPropertySlot) that is not GetProperties().
    bool AddPendingUserPropertyRun(YMoxPropertyHandler* set, uint32_t first);
    // Room for count more entries.
    void ReserveUserProperties(int count);
    // Whether an entry is pending.
    bool HasPendingUserProperties() const;
    // Whether an entry (pending or not) wraps the live property; makes no
    // handle.
    bool HasUserPropertyFor(const YProperty* property) const { return property && FindEntryFor(property) >= 0; }
    // The order number of the first pending entry whose handle would answer
    // the name (case-sensitive; a property gone answers ""); false when none.
    bool FindPendingUserPropertyOrder(const char* name, uint32_t& order) const;
    // Makes the handle of the pending entry with that order number; null
    // when no entry has it or the manager could not make it.
    YMoxUserProperty* MakePendingUserProperty(uint32_t order) const;
    // The properties entries name by their plug (handles, and pending
    // entries listed while the property was made), which must stay the
    // same objects; none while the entries are held as one record, which
    // names each by its place in the list.
    void GetPropertiesNamedByPlug(std::vector<const YPlug*>& plugs) const;

protected:
    // The prefix SetName puts in place: the kind's here. A class whose
    // objects share a kind without a prefix but carry one of their own (a
    // deformer) answers that, so that a new name keeps it.
    virtual const char* NamePrefixText() const;

private:
    // One entry of the list: a handle, or a pending one (the property named
    // weakly, as a YPlugRef split, so that a property gone leaves the entry
    // answering as a detached handle would).
    struct UserPropertyEntry {
        // The handle; or the property's handle-table cell with bit 0 set; or
        // a slot of the object's set shifted by two, with bits 0 and 1 set.
        uintptr_t word;
        uint32_t serial; // pending: the cell's serial when the entry was made (slot: where it was listed)
        uint32_t order;  // pending: the order number reserved by the manager
        bool IsPending() const { return (word & 1) != 0; }
        bool IsSlot() const { return (word & 3) == 3; }
        uint32_t Slot() const { return static_cast<uint32_t>(word >> 2); }
        YMoxUserProperty* Handle() const { return reinterpret_cast<YMoxUserProperty*>(word); }
        // Pending by cell: the property, null when it is gone (or its cell
        // holds another kind of plug now).
        YProperty* Property() const;
        // Pending by cell: the plug the cell holds, unchecked; only compared.
        const YPlug* Plug() const;
    };
    // What a pending entry answers: its property (a slot's made now), the
    // name and the definition flags (a slot's without making it). A slot
    // of a set that is gone answers as a property gone.
    YProperty* PropertyOf(const UserPropertyEntry& entry) const;
    bool NameOfMatches(const UserPropertyEntry& entry, const char* name) const;
    bool FlagOf(const UserPropertyEntry& entry, uint32_t flag) const;
    // Whether the entry names the property; makes nothing.
    bool Names(const UserPropertyEntry& entry, const YProperty* property) const;
    // The set whose slots entries name.
    YMoxPropertyHandler* SlotSet() const { return const_cast<YMoxObject*>(this)->GetProperties(); }
    // The entries of a set's list held as one record (see the head comment).
    struct PendingRun;
    // The entries, the record's included; an entry by value.
    size_t EntryCount() const;
    UserPropertyEntry EntryAt(size_t index) const;
    // Turns the record into one entry per property, now; nothing without
    // one. Every change that could make it disagree calls this first.
    void ExpandPendingRun() const;
    // The handle of an entry, made first when pending.
    YMoxUserProperty* HandleOf(UserPropertyEntry& entry) const;
    // Index of the first entry (pending or not) naming the property, or -1.
    int FindEntryFor(const YProperty* property) const;

    YMoxObjectName mNames;
    // Handles are borrowed (the manager owns them); pending entries become
    // handles when asked, from const queries too.
    mutable std::vector<UserPropertyEntry> mUserProperties;
    // While set, the only entries (mUserProperties is empty).
    mutable std::unique_ptr<PendingRun> mPendingRun;
    YMoxObjectManager* mManager; // borrowed
};

// The class prefix of an object kind ("Model::" for 1); empty for kinds
// without one.
const char* GetNamePrefixTextOfKind(int kind);
YString GetNamePrefixOfKind(int kind);
// The text after the last ':' of the name, or the whole name without one.
YString GetNameAfterLastColon(const char* name);
// The naming rule of scene objects: the name (null counts as empty) loses
// everything up to and including its first "::", an empty rest becomes
// "Name", and a non-empty prefix goes in front.
YString BuildPrefixedName(const char* prefix, const char* name);
// The part of the name that BuildPrefixedName puts after the prefix.
const char* GetPrefixedNameRest(const char* name);
// "SubDeformer::" for the type name "Cluster" (any case), else "Deformer::".
const char* GetDeformerNamePrefix(const char* typeName);
