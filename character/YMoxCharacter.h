// The character: the standard slots of a body mapped onto the nodes of a
// scene.
//
// YMoxCharacter is a take-node container of object kind 8 (name prefix
// "Constraint::", type name "Character"). It holds one link per link id 0 to
// 190 (YCharacterLinkTable.h names them), an input (an actor, or another
// character, that drives it), its control set (YMoxControlSet.h), its
// solver parameter values (YCharacterParameters.h) and its property set. Only the scene makes
// characters (YMoxScene::CreateCharacter, through the factory record the
// character layer fills); the scene owns them and deletes them with itself.
//
// Every link that points at a node is mirrored by a back reference on the
// node {this character, kind 0, link id, 0}; replacing or clearing the
// pointer removes the reference first, and a node being destroyed empties
// the link through ClearNodeSlot while the link keeps its name.
//
// The input object is not owned. The character watches its name record, so
// that an input destroyed first leaves the character with no input object
// instead of a dangling one; GetInputObject answers it only while it still
// fits the input type.
//
// Failures: an id outside 0 to 190 makes the link operations answer false
// and change nothing; an input object of the wrong kind for the input type,
// or the character itself, is stored as no object. Nothing reports through
// the error holder; its one message ("internal error") serves callers that
// report through the object's error interface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxControlSet.h"
#include "kernel/YError.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YPlug.h"
#include "object/YPlugRef.h"
#include "scene/YMoxCharacterSlots.h"
#include "scene/YMoxObjectName.h"
#include "scene/YMoxTakeNodeContainer.h"

class YPropertyObjectList;

class YMoxCharacter : public YMoxTakeNodeContainer,
                      public YMoxCharacterSlots,
                      private YMoxObjectNameWatcher {
public:
    // Codes of the error holder.
    enum EError : int { eInternalError = 0 };
    // Input types; other values are stored but never hold an object.
    enum EInputType : int { eInputActor = 0, eInputCharacter = 1, eInputNone = 4 };

    static constexpr const char* kTypeName = "Character";

    // No input, every link reset, the property set made with this character
    // as owner, then the default take made current. The name is taken as it
    // is (the scene puts the prefix in).
    YMoxCharacter(YMoxObjectManager* manager, const char* name);
    // The property set goes first; then every link and the input let go.
    ~YMoxCharacter() override;

    // --- operations of the object base ---------------------------------------------------
    // The property set's destroy operation.
    void Destroy() override;
    int GetObjectKind() const override { return eMoxKindCharacter; }
    YMoxPropertyHandler* GetProperties() override { return mProperties.get(); }
    YString GetTypeName() const override;
    // The one entry "Character".
    YStringList GetTypeFlags() const override;

    // --- node slots ------------------------------------------------------------------------
    // Empties the node of the slot (a link here, or an item of the control
    // set); its name stays.
    void ClearNodeSlot(int kind, int index, int subIndex) override;

    // --- state -----------------------------------------------------------------------------
    // The empty name (not the "Constraint::Name" of SetName("")), no input,
    // every link reset with its node's back reference removed, the control
    // set reset.
    void Reset();

    // Stores the type, and the object when it fits: kind 6 (actor) for
    // type 0, kind 8 (a character other than this one) for type 1; else no
    // object.
    void SetInputObject(int type, YMoxObject* object);
    int GetInputType() const { return mInputType; }
    // The stored object while it fits the stored type, else null.
    YMoxObject* GetInputObject() const;

    // --- links -----------------------------------------------------------------------------
    // Sets node, name and offsets of link id, moving the node's back
    // reference. With update, the link property follows: it holds the new
    // node's property set, or nothing. False, nothing changed, for an id
    // outside 0 to 190.
    [[nodiscard]] bool SetCharacterLink(int id, const YMoxCharacterLink& link, bool updateProperty);
    // False for an id outside 0 to 190 or a link that is not set; otherwise
    // copies the link into out when out is given.
    [[nodiscard]] bool GetCharacterLink(int id, YMoxCharacterLink* out = nullptr) const;
    // The record of link id as it is held, set or not (offsets may stand
    // without node and name); null for an id outside 0 to 190.
    const YMoxCharacterLink* GetLinkRecord(int id) const
    {
        return IsLinkId(id) ? &mLinks[static_cast<size_t>(id)] : nullptr;
    }

    // The object-list property of the property set that shows link id;
    // null for unnamed ids, ids out of range, or before the set made it.
    YPropertyObjectList* GetLinkProperty(int id) const;
    // Called by the property set as it builds each link property; nothing
    // for an id out of range.
    void SetLinkProperty(int id, YPropertyObjectList* property);

    // The control set, owned; never null.
    YMoxControlSet* GetControlSet() const { return mControlSet.get(); }
    // The solver parameter values, owned; never null.
    YCharacterParameters* GetParameters() const { return mParameters.get(); }
    // Every parameter's mode value and value from other (a refused mode
    // value leaves this one's).
    void CopyParameters(const YCharacterParameters& other);

    // Names (both), input, every link set in other (links unset in other
    // are left as they are here, not cleared) and the parameters. Of the
    // control set: the type,
    // every link set in other, every effector with a node (with its five
    // flags) and auxiliary node 1 of each effector where other has one; the
    // lock and use-axis flags and auxiliary nodes 2 to 14 stay as they are.
    // Answers this character.
    YMoxCharacter& Copy(const YMoxCharacter& other);

    // --- errors ----------------------------------------------------------------------------
    YError& GetError() { return mError; }

private:
    static bool IsLinkId(int id) { return id >= 0 && id < ycharacter::kLinkCount; }
    // Makes the property set; the set fills the link properties.
    void CreatePropertySet();
    // Drops the node's back reference of a link, then the link's contents.
    void ResetLink(int id);
    void ClearInput();
    // Points the link property at the node's property set, or empties it.
    void UpdateLinkProperty(int id);
    void CopyControlSet(const YMoxControlSet& other);

    // The input object's name record is going: forget the object.
    void CurrentNameChanged(uint64_t key, const YString& previous, const YString& current) override;
    void WatchedNameDestroyed(uint64_t key, const YString& current) override;

    YError mError;
    YPlugPtr<YMoxPropertyHandler> mProperties;
    int32_t mInputType = eInputNone;
    YMoxObject* mInputObject = nullptr; // borrowed; watched, so never dangling
    std::array<YMoxCharacterLink, ycharacter::kLinkCount> mLinks;
    std::array<YPlugRef, ycharacter::kLinkCount> mLinkProperties; // weak: the set owns them
    std::unique_ptr<YMoxControlSet> mControlSet;
    std::unique_ptr<YCharacterParameters> mParameters;
};
