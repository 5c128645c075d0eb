// The control set of a character: a second assignment of nodes to the link
// ids, and the effectors that pull the body.
//
// A control set holds one control-set link per character link id (0 to
// 190), 44 effectors (effector ids 0 to 43, named by GetEffectorNodeName)
// with up to 14 auxiliary nodes each (auxiliary numbers 1 to 14), a type
// and three flags (use axis, lock transform, lock pick). Type and use axis
// are carried between files, plugs and copies without meaning here.
//
// It is not a scene object: its character makes it, as its owner, and
// deletes it. Every node the set points at holds a back
// reference {owner character, kind, index, sub-index}: kind 1 for a link
// (index = link id), 2 for an effector (index = effector id), 3 for an
// auxiliary node (index = effector id, sub-index = auxiliary number - 1).
// Replacing or clearing a pointer removes the old reference first; a node
// being destroyed empties the slot through ClearNodeSlot, and link names
// stay.
//
// Presets: after construction and Reset every effector shows, and the
// effectors hips (0), ankles (1, 2) and wrists (3, 4) carry their preset
// active flags. Setting an effector without a node gives it the flags of a
// new record, losing the preset until the next Reset.
//
// Failures: link ids outside 0 to 190, effector ids outside 0 to 43 and
// auxiliary numbers outside 1 to 14 make the setters and getters answer
// false and change nothing.
#pragma once

#include <array>
#include <cstdint>

#include "character/YCharacterLinkTable.h"
#include "kernel/YString.h"

class YMoxCharacterSlots;
class YMoxControlSetPlug;
class YMoxNode;
class YPlug;

namespace ycharacter {

constexpr int kEffectorCount = 44;   // effector ids 0 .. 43
constexpr int kAuxiliaryCount = 14;  // auxiliary numbers 1 .. 14

} // namespace ycharacter

struct YMoxControlSetLink {
    YMoxNode* node = nullptr; // borrowed; null: no node
    YString name;             // kept when the node goes

    // Set when it has a node or a name.
    bool IsSet() const { return node != nullptr || !name.IsEmpty(); }
};

struct YMoxControlSetEffector {
    YMoxNode* node = nullptr; // borrowed; null: no node
    bool show = true;
    bool translationActive = false;
    bool rotationActive = false;
    bool candidateTranslationActive = false;
    bool candidateRotationActive = false;
};

// The name of an effector id ("HipsEffector" ...); null outside 0 .. 43.
const char* GetEffectorNodeName(int id);
// The effector id of an exact, case-sensitive name; -1 when none matches.
int GetEffectorNodeIndex(const char* name);

class YMoxControlSet {
public:
    // Type 0, flags 0, every slot empty, then the presets. The owner, the
    // character that makes the set, is named by the back references of the
    // set's nodes; a set never exists without one, since a node reference
    // without an owner could not empty its slot when the node goes.
    explicit YMoxControlSet(YMoxCharacterSlots& owner);
    // Reset: every node's back reference removed.
    ~YMoxControlSet();
    YMoxControlSet(const YMoxControlSet&) = delete;
    YMoxControlSet& operator=(const YMoxControlSet&) = delete;

    // The character named by the back references of this set's nodes.
    YMoxCharacterSlots* GetOwner() const { return mOwner; }

    // Type 0, both lock flags 0 (use axis unchanged), every link,
    // effector and auxiliary node emptied, then the presets.
    void Reset();

    void SetType(int type) { mType = type; }
    int GetType() const { return mType; }
    void SetUseAxis(bool on) { mUseAxis = on; }
    bool GetUseAxis() const { return mUseAxis; }
    void SetLockTransform(bool on) { mLockTransform = on; }
    bool GetLockTransform() const { return mLockTransform; }
    void SetLockPick(bool on) { mLockPick = on; }
    bool GetLockPick() const { return mLockPick; }

    // A record with neither node nor name empties the slot.
    [[nodiscard]] bool SetControlSetLink(int id, const YMoxControlSetLink& link);
    // False for an unset slot; copies it into out when given.
    [[nodiscard]] bool GetControlSetLink(int id, YMoxControlSetLink* out = nullptr) const;

    // With a node: node and the five flags; without: a new record.
    [[nodiscard]] bool SetEffector(int id, const YMoxControlSetEffector& effector);
    // False for an effector without a node; copies it into out when given.
    [[nodiscard]] bool GetEffector(int id, YMoxControlSetEffector* out = nullptr) const;
    // The flags of an effector whatever its node; false for an id out of
    // range.
    [[nodiscard]] bool GetEffectorFlags(int id, YMoxControlSetEffector& out) const;

    [[nodiscard]] bool SetEffectorAux(int id, YMoxNode* node, int auxiliary);
    // True with the node when the slot holds one.
    [[nodiscard]] bool GetEffectorAux(int id, YMoxNode*& node, int auxiliary) const;

    // Takes the content of a control-set plug's property set: Reset, then
    // type and use axis, each link list's first object as the link's node
    // (with no name), each effector list's first object as the effector's
    // node (with the flags of a new record) and the next 14 as auxiliary
    // nodes 1 to 14. Only a node's property set stands for a node: any
    // other object leaves its slot empty. A plug that is not a control-set
    // plug's property set changes nothing (false).
    [[nodiscard]] bool UpdateFromControlSetPlug(YPlug* plugProperties);
    [[nodiscard]] bool UpdateFromControlSetPlug(YMoxControlSetPlug* plug);
    // Writes the set into a control-set plug's property set: type, use axis,
    // each link list holding the property set of its link's node, each
    // effector list the sets of the effector's node and of its auxiliary
    // nodes, in that order. Any other plug changes nothing (false).
    [[nodiscard]] bool CopyToControlSetPlug(YPlug* plugProperties) const;
    [[nodiscard]] bool CopyToControlSetPlug(YMoxControlSetPlug* plug) const;

    // Empties the node of a slot whose node is being destroyed (kinds 1 to
    // 3 of YMoxCharacterSlots); nothing for other kinds or indices.
    void ClearNodeSlot(int kind, int index, int subIndex);

private:
    static bool IsLinkId(int id) { return id >= 0 && id < ycharacter::kLinkCount; }
    static bool IsEffectorId(int id) { return id >= 0 && id < ycharacter::kEffectorCount; }
    static bool IsAuxiliary(int number) { return number >= 1 && number <= ycharacter::kAuxiliaryCount; }
    void AddReference(YMoxNode* node, int kind, int index, int subIndex);
    void RemoveReference(YMoxNode* node, int kind, int index, int subIndex);
    void ApplyPresets();

    YMoxCharacterSlots* mOwner; // borrowed: the character that owns the set
    int32_t mType = 0;
    bool mUseAxis = false;
    bool mLockTransform = false;
    bool mLockPick = false;
    std::array<YMoxControlSetLink, ycharacter::kLinkCount> mLinks;
    std::array<YMoxControlSetEffector, ycharacter::kEffectorCount> mEffectors;
    // Auxiliary number n of effector e at [e][n - 1]; borrowed.
    std::array<std::array<YMoxNode*, ycharacter::kAuxiliaryCount>, ycharacter::kEffectorCount> mAuxiliary{};
};
