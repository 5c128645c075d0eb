// Entities: object sets that take care of their members.
//
// An entity records itself as each member's container, so that members tell
// it everything they do. It keeps the members' full names unique through a
// name table (a second "Cube" becomes "Cube 1"; its initial name stays
// "Cube"), tracks the selected members and the current one, and passes the
// members' events, value events, connection events and notifications on to
// four listener lists, so that its listeners see the whole group as one.
// Entities nest: an entity that is itself a member passes every member
// notification to its own container first.
//
// Members join by being connected as sources (AddMember does that); a member
// of another entity connected here leaves that one first. The entity never
// owns its members. Listeners may change the entity while they are called.
// Single-threaded.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "kernel/YCallbackList.h"
#include "object/YObjectContainer.h"
#include "object/YObjectSet.h"

class YNameTable;
class YPlugList;

// Records the entity fires (event argument 0), one per list. The numeric
// types are fixed: listeners tell the records apart by them.
struct YEntityEventRecord : YEventRecord {
    static constexpr int32_t kType = 0x3469459;
    explicit YEntityEventRecord(int32_t type = kType) : YEventRecord(type) {}
    int event = 0;
    YPlug* plug = nullptr;
    intptr_t value3 = 0;
    const void* value1 = nullptr;
    const void* value2 = nullptr;
};

struct YEntityValueRecord : YEntityEventRecord {
    static constexpr int32_t kType = 0x3459438;
    YEntityValueRecord() : YEntityEventRecord(kType) {}
};

struct YEntityConnectRecord : YEventRecord {
    static constexpr int32_t kType = 0x2823037;
    YEntityConnectRecord() : YEventRecord(kType) {}
    int event = 0;
    YPlug* plug = nullptr;
    int index = -1;
    YPlug* peer = nullptr;
    int connectionType = 0;
    YPlug* extra = nullptr;
};

struct YEntityNotificationRecord : YEventRecord {
    static constexpr int32_t kType = 0x3452626;
    YEntityNotificationRecord() : YEventRecord(kType) {}
    YPlugRef member;
    YPlugRef object;
    int id = 0;
    int value = -1;
};

// Notification ids only entities raise or handle.
enum YEntityNotification : int {
    kNoteRemoveMemberName = 26,
    kNoteAddMemberName = 27,
    kNoteCurrentMemberSet = 30,
};

class YEntity : public YObjectSet, public YObjectContainer {
    Y_CLASS_DECLARE(YEntity)

public:
    YEntity();
    ~YEntity() override;

    // A new entity with SetFullName(fullName); the caller owns it (Release).
    static YPlugRef CreateEntity(const char* fullName);

    // --- Object operations replaced.
    // Drops the selection plug, then destroys as an object.
    void Destroy() override;
    // Refuses a request to connect a source that is already a member or
    // that encloses this entity; then as YObject, and the connect listeners
    // hear the event.
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;
    bool BeginUpdate() override;
    bool EndUpdate() override;
    // Membership: a source joining leaves its former container and names
    // this entity as its container; one leaving forgets it. An object that
    // encloses this entity (through containers) is refused.
    bool OnDestinationRequest(int kind, const YPlugRef& peer, int index) override;
    YObjectContainer* GetObjectContainer() override { return this; }

    // --- What members tell their container. Events 1, 3, 5, 7 and 9 (the
    // source-side copies of connection events) are not passed on. Always
    // true.
    bool OnMemberEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                       intptr_t value3) override;
    bool OnMemberValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                            intptr_t value3) override;
    bool OnMemberConnectEvent(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                              int connectionType, YPlug* extra) override;
    // Keeps names, selection and membership up to date, then re-posts the
    // notification to the notification listeners. Always true.
    bool OnMemberNotification(const YPlugRef& member, int id, const YPlugRef& object, const char* text,
                              int value) override;
    // Stores the member, then notification 30.
    void SetCurrentMember(const YPlugRef& member) override;
    YPlugRef GetCurrentMember() const override { return mCurrentMember; }

    // --- Listeners of the four lists, by the records they hear (mask: every
    // event). Always true.
    // YEntityNotificationRecord
    bool AddNotificationListener(YCallbackTarget* user, YCallback callback);
    bool RemoveNotificationListener(YCallbackTarget* user, YCallback callback);
    // YEntityConnectRecord
    bool AddConnectListener(YCallbackTarget* user, YCallback callback);
    bool RemoveConnectListener(YCallbackTarget* user, YCallback callback);
    // YEntityValueRecord
    bool AddValueListener(YCallbackTarget* user, YCallback callback);
    bool RemoveValueListener(YCallbackTarget* user, YCallback callback);
    // YEntityEventRecord
    bool AddEventListener(YCallbackTarget* user, YCallback callback);
    bool RemoveEventListener(YCallbackTarget* user, YCallback callback);

    // --- Members.
    // Connects the object as a source unless it already belongs here
    // (directly or through nested sets); the sources of an object set join
    // too. False for a stale reference.
    bool AddMember(const YPlugRef& ref);
    // Disconnects the object when it is a member here; the object sources of
    // an object set leave too. False for a stale reference.
    bool RemoveMember(const YPlugRef& ref);
    // The member holding that unique full name (or ":"-prefixed namespace),
    // or null.
    YObject* FindMemberByName(const char* fullName) const;

    // --- Selection.
    int GetSelectedCount(int classId = kNoClassId);
    YPlugRef GetSelected(int index, int classId = kNoClassId);
    // Sets (select) or clears selection bit 1 of every member object but
    // except and those with any of the object flags skipFlags, between
    // BeginUpdate and EndUpdate; EndUpdate's answer.
    bool SelectAll(bool select, YObject* except = nullptr, uint32_t skipFlags = 0);
    // Whether the selection plug exists now (it is rebuilt on demand).
    bool HasSelectionPlug() const { return mSelection != nullptr; }

    // Releases, from the last member to the first, each member object of the
    // class that answers HasOwner(force).
    void DestroyDisposableMembers(int force, int classId = kNoClassId);

protected:
    void AddMemberName(YObject* member);
    void RemoveMemberName(YObject* member);

private:
    struct PlugReleaser {
        void operator()(YPlug* plug) const;
    };
    using SelectionPlug = std::unique_ptr<YPlugList, PlugReleaser>;

    bool IsMember(const YObject* object) const;
    // Whether the object is this entity or one of its containers, however
    // far up: such an object cannot join, or the two would contain each
    // other and every notification would travel round them without end.
    bool Encloses(YObject* object) const;
    static bool AddTo(YCallbackList& list, YCallbackTarget* user, YCallback callback);
    static bool RemoveFrom(YCallbackList& list, YCallbackTarget* user, YCallback callback);
    // Notification 26 or 27 for the object and, when it is a namespace
    // owner, for the objects it owns.
    void RenameNotes(YObject* object, int id, int depth);
    // Fills the record and fires the list, unless the event is a
    // source-side copy or nobody listens. Always true.
    bool RepostEvent(YCallbackList& list, YEntityEventRecord& record, int event, YPlug* plug, const void* value1,
                     const void* value2, intptr_t value3);
    void FireNotification(const YPlugRef& member, const YPlugRef& object, int id, int value);
    // OnMemberNotification's steps: the notification goes to the container
    // around this entity first, then one handler per kind keeps names,
    // selection and membership up to date and says whether to re-post it.
    struct MemberNote;
    void PassNoteOutward(const YPlugRef& member, int id, const YPlugRef& object, const char* text, int value);
    bool HandleMemberNote(const MemberNote& note, int id);
    bool OnMemberDestroyed(const MemberNote& note);
    void OnMemberAdded(const MemberNote& note);
    void OnMemberRemoved(const MemberNote& note);
    void OnSourceConnected(const MemberNote& note);
    void OnBeforeSourceDisconnect(const MemberNote& note);
    void OnMemberSelected(const MemberNote& note);
    void OnMemberRenaming(const MemberNote& note, int id);
    void RebuildSelection();
    void DropSelection();
    static SelectionPlug MakeSelectionPlug();

    YPlugRef mCurrentMember;
    YCallbackList mNotificationListeners;
    YCallbackList mConnectListeners;
    YCallbackList mValueListeners;
    YCallbackList mEventListeners;
    std::unique_ptr<YNameTable> mNames;
    SelectionPlug mSelection;
    // Objects that joined and have not left, with their references: a name
    // table entry is handed out only for one of them that is still alive,
    // so that no lookup can name a dead object.
    std::unordered_map<const YObject*, YPlugRef> mJoined;
};
