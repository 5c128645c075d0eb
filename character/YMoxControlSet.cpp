/*
 * Keeps, for one character, the nodes that fill its control set: a link record per link id, an
 * effector record per effector id and a row of auxiliary nodes per effector. The setters pair each
 * stored node pointer with a reference registered on that node under the slot's kind, index and
 * sub-index, and ClearNodeSlot takes the same triple to empty a slot. Whole sets travel through a
 * control-set plug's property set: reading resets this object and refills it through the setters,
 * writing refills the plug's object lists. Effector names are looked up in a fixed table ordered
 * by effector id.
 */
#include "character/YMoxControlSet.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "character/YMoxControlSetPlug.h"
#include "object/YPropertyObjectList.h"
#include "scene/YMoxCharacterSlots.h"
#include "scene/node/YMoxNode.h"

namespace {

// Effector names by effector id; the only names an effector has.
constexpr const char* kEffectorNames[ycharacter::kEffectorCount] = {
    "HipsEffector",
    "LeftAnkleEffector",
    "RightAnkleEffector",
    "LeftWristEffector",
    "RightWristEffector",
    "LeftKneeEffector",
    "RightKneeEffector",
    "LeftElbowEffector",
    "RightElbowEffector",
    "ChestOriginEffector",
    "ChestEndEffector",
    "LeftFootEffector",
    "RightFootEffector",
    "LeftShoulderEffector",
    "RightShoulderEffector",
    "HeadEffector",
    "LeftHipEffector",
    "RightHipEffector",
    "LeftHandEffector",
    "RightHandEffector",
    "LeftHandThumbEffector",
    "LeftHandIndexEffector",
    "LeftHandMiddleEffector",
    "LeftHandRingEffector",
    "LeftHandPinkyEffector",
    "LeftHandExtraFingerEffector",
    "RightHandThumbEffector",
    "RightHandIndexEffector",
    "RightHandMiddleEffector",
    "RightHandRingEffector",
    "RightHandPinkyEffector",
    "RightHandExtraFingerEffector",
    "LeftFootThumbEffector",
    "LeftFootIndexEffector",
    "LeftFootMiddleEffector",
    "LeftFootRingEffector",
    "LeftFootPinkyEffector",
    "LeftFootExtraFingerEffector",
    "RightFootThumbEffector",
    "RightFootIndexEffector",
    "RightFootMiddleEffector",
    "RightFootRingEffector",
    "RightFootPinkyEffector",
    "RightFootExtraFingerEffector",
};

// The preset active flags of effectors 0 to 4 (translation, rotation,
// candidate translation, candidate rotation); the others have none.
struct EffectorPreset {
    bool translation;
    bool rotation;
    bool candidateTranslation;
    bool candidateRotation;
};

// The position in the array is the effector id, in the order of kEffectorNames. Row 3 is thus
// "LeftWristEffector", which starts with translation active and rotation inactive.
constexpr EffectorPreset kEffectorPresets[] = {
    {true, true, false, false}, // hips
    {true, true, true, true},   // left ankle
    {true, true, true, true},   // right ankle
    {true, false, true, false}, // left wrist
    {true, false, true, false}, // right wrist
};

// The control-set plug's property set behind a plug; null for any other
// plug.
YMoxControlSetPlugProperties* AsPlugProperties(YPlug* plug)
{
    // The class check comes before the cast because static_cast does not verify the type itself.
    if (!plug || !plug->IsA(YMoxControlSetPlugProperties::StaticClassId()))
        return nullptr;
    return static_cast<YMoxControlSetPlugProperties*>(plug);
}

// The node whose property set is entry index of the list; null for a
// missing entry or an object that is not a node's property set.
YMoxNode* NodeAt(YPropertyObjectList* list, int index) { return YMoxNode::FromPlug(list->GetPlugAt(index)); }

// Appends the node's property set to the list, when the node has one.
void AppendNode(YPropertyObjectList* list, YMoxNode* node)
{
    // A null node, or one without a property set, adds nothing, so callers can pass empty slots
    // directly.
    if (YPlug* properties = node ? node->GetProperties() : nullptr)
        (void)list->Add(properties);
}

} // namespace

// Returns a pointer into the static table, which callers must not free, or null for an id outside
// 0 to kEffectorCount - 1.
const char* GetEffectorNodeName(int id)
{
    if (id < 0 || id >= ycharacter::kEffectorCount)
        return nullptr;
    return kEffectorNames[id];
}

// The reverse of GetEffectorNodeName by linear search: "LeftKneeEffector" gives 5. The match is
// exact and case-sensitive; a null or unknown name gives -1.
int GetEffectorNodeIndex(const char* name)
{
    if (!name)
        return -1;
    // strcmp accepts no null, so each id below kEffectorCount needs a name; raising the count
    // without extending the table would leave null entries here.
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        if (std::strcmp(kEffectorNames[id], name) == 0)
            return id;
    }
    return -1;
}

// The owner's address is handed to nodes with each reference, and the destructor still uses it
// through Reset.
YMoxControlSet::YMoxControlSet(YMoxCharacterSlots& owner) : mOwner(&owner) { ApplyPresets(); }

// Reset withdraws the references held on nodes, so that they do not keep naming slots of a set
// that is gone.
YMoxControlSet::~YMoxControlSet() { Reset(); }

void YMoxControlSet::AddReference(YMoxNode* node, int kind, int index, int subIndex)
{
    if (node)
        (void)node->AddCharacterReference(mOwner, kind, index, subIndex);
}

// The triple must equal the one given to AddReference for this node. The auxiliary sub-index is
// therefore the zero-based storage position in both calls.
void YMoxControlSet::RemoveReference(YMoxNode* node, int kind, int index, int subIndex)
{
    if (node)
        (void)node->RemoveCharacterReference(mOwner, kind, index, subIndex);
}

// Writes only the four flags of the effectors that have a preset row; their nodes and the other
// effectors stay as they are.
void YMoxControlSet::ApplyPresets()
{
    for (int id = 0; id < static_cast<int>(std::size(kEffectorPresets)); ++id) {
        const EffectorPreset& preset = kEffectorPresets[id];
        YMoxControlSetEffector& effector = mEffectors[static_cast<size_t>(id)];
        effector.translationActive = preset.translation;
        effector.rotationActive = preset.rotation;
        effector.candidateTranslationActive = preset.candidateTranslation;
        effector.candidateRotationActive = preset.candidateRotation;
    }
}

void YMoxControlSet::Reset()
{
    mType = 0;
    mLockTransform = false;
    mLockPick = false;
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        YMoxControlSetLink& link = mLinks[static_cast<size_t>(id)];
        // The reference is removed while the record still holds the node; after the assignment
        // below the pointer would be lost.
        RemoveReference(link.node, YMoxCharacterSlots::eControlSetLink, id, 0);
        link = YMoxControlSetLink();
    }
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        YMoxControlSetEffector& effector = mEffectors[static_cast<size_t>(id)];
        RemoveReference(effector.node, YMoxCharacterSlots::eEffector, id, 0);
        effector = YMoxControlSetEffector();
        auto& auxiliary = mAuxiliary[static_cast<size_t>(id)];
        for (int n = 0; n < ycharacter::kAuxiliaryCount; ++n) {
            RemoveReference(auxiliary[static_cast<size_t>(n)], YMoxCharacterSlots::eAuxiliaryEffector, id, n);
            auxiliary[static_cast<size_t>(n)] = nullptr;
        }
    }
    // Must follow the loop, which replaced whole effector records and with them the preset flags.
    ApplyPresets();
}

// Replaces the whole link record and moves the node reference from the old node to the new one. An
// invalid id changes nothing and returns false.
bool YMoxControlSet::SetControlSetLink(int id, const YMoxControlSetLink& link)
{
    if (!IsLinkId(id))
        return false;
    YMoxControlSetLink& slot = mLinks[static_cast<size_t>(id)];
    RemoveReference(slot.node, YMoxCharacterSlots::eControlSetLink, id, 0);
    slot = link.IsSet() ? link : YMoxControlSetLink();
    // Registers the node actually stored, not the one passed in: a link that is not set was
    // replaced by an empty record.
    AddReference(slot.node, YMoxCharacterSlots::eControlSetLink, id, 0);
    return true;
}

// Succeeds only for a link that is set. A null out merely asks whether it is, and on failure out
// is left untouched.
bool YMoxControlSet::GetControlSetLink(int id, YMoxControlSetLink* out) const
{
    if (!IsLinkId(id) || !mLinks[static_cast<size_t>(id)].IsSet())
        return false;
    if (out)
        *out = mLinks[static_cast<size_t>(id)];
    return true;
}

// The flags are replaced together with the node. Passing an effector without a node empties the
// slot and returns its flags to the record's defaults, not to the presets.
bool YMoxControlSet::SetEffector(int id, const YMoxControlSetEffector& effector)
{
    if (!IsEffectorId(id))
        return false;
    YMoxControlSetEffector& slot = mEffectors[static_cast<size_t>(id)];
    RemoveReference(slot.node, YMoxCharacterSlots::eEffector, id, 0);
    slot = effector.node ? effector : YMoxControlSetEffector();
    AddReference(slot.node, YMoxCharacterSlots::eEffector, id, 0);
    return true;
}

bool YMoxControlSet::GetEffector(int id, YMoxControlSetEffector* out) const
{
    if (!IsEffectorId(id) || !mEffectors[static_cast<size_t>(id)].node)
        return false;
    if (out)
        *out = mEffectors[static_cast<size_t>(id)];
    return true;
}

// Unlike GetEffector, this also succeeds for an effector without a node, so preset flags can be
// read before a node is assigned.
bool YMoxControlSet::GetEffectorFlags(int id, YMoxControlSetEffector& out) const
{
    if (!IsEffectorId(id))
        return false;
    out = mEffectors[static_cast<size_t>(id)];
    return true;
}

// Auxiliary numbers start at 1 while storage starts at 0: auxiliary 1 is stored at position 0 and
// registered with sub-index 0. A null node empties the slot.
bool YMoxControlSet::SetEffectorAux(int id, YMoxNode* node, int auxiliary)
{
    if (!IsEffectorId(id) || !IsAuxiliary(auxiliary))
        return false;
    YMoxNode*& slot = mAuxiliary[static_cast<size_t>(id)][static_cast<size_t>(auxiliary - 1)];
    RemoveReference(slot, YMoxCharacterSlots::eAuxiliaryEffector, id, auxiliary - 1);
    slot = node;
    AddReference(slot, YMoxCharacterSlots::eAuxiliaryEffector, id, auxiliary - 1);
    return true;
}

// An empty slot counts as failure, and node then keeps the caller's value.
bool YMoxControlSet::GetEffectorAux(int id, YMoxNode*& node, int auxiliary) const
{
    if (!IsEffectorId(id) || !IsAuxiliary(auxiliary))
        return false;
    YMoxNode* slot = mAuxiliary[static_cast<size_t>(id)][static_cast<size_t>(auxiliary - 1)];
    if (!slot)
        return false;
    node = slot;
    return true;
}

// Drops only the pointer: the rest of a link or effector record, such as the flags, survives, and
// the node's reference is not removed here.
void YMoxControlSet::ClearNodeSlot(int kind, int index, int subIndex)
{
    switch (kind) {
    case YMoxCharacterSlots::eControlSetLink:
        if (IsLinkId(index))
            mLinks[static_cast<size_t>(index)].node = nullptr;
        break;
    case YMoxCharacterSlots::eEffector:
        if (IsEffectorId(index))
            mEffectors[static_cast<size_t>(index)].node = nullptr;
        break;
    case YMoxCharacterSlots::eAuxiliaryEffector:
        // subIndex is the zero-based storage position, so 1 is added to test it as an auxiliary
        // number.
        if (IsEffectorId(index) && IsAuxiliary(subIndex + 1))
            mAuxiliary[static_cast<size_t>(index)][static_cast<size_t>(subIndex)] = nullptr;
        break;
    default:
        break;
    }
}

// --- control-set plugs ---------------------------------------------------------------------

bool YMoxControlSet::UpdateFromControlSetPlug(YMoxControlSetPlug* plug)
{
    // The conditional has the pointer type GetProperties returns, so a null plug also reaches the
    // property-set overload, which rejects it.
    return UpdateFromControlSetPlug(plug ? plug->GetProperties() : nullptr);
}

bool YMoxControlSet::UpdateFromControlSetPlug(YPlug* plugProperties)
{
    YMoxControlSetPlugProperties* set = AsPlugProperties(plugProperties);
    if (!set)
        return false;
    // Comes after the type check, so an unsuitable plug leaves the current set intact. Effectors
    // whose list is missing or empty are skipped below and keep this reset state, presets
    // included.
    Reset();
    mType = set->GetControlSetType();
    mUseAxis = set->GetUseAxis();
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        YPropertyObjectList* list = set->GetLinkProperty(id);
        YMoxControlSetLink link;
        // Only the first entry of a link's list is used; without one, the empty record is stored.
        if (list && list->GetCount() > 0)
            link.node = NodeAt(list, 0);
        (void)SetControlSetLink(id, link);
    }
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        YPropertyObjectList* list = set->GetEffectorProperty(id);
        // Entry 0 is the effector's node and entry j is auxiliary j, so at most 1 +
        // kAuxiliaryCount entries are read and further ones are ignored.
        const int count = list ? std::min(list->GetCount(), 1 + ycharacter::kAuxiliaryCount) : 0;
        for (int j = 0; j < count; ++j) {
            // May be null when the entry is not a node's property set; the setter then leaves that
            // slot empty and later entries keep their numbers.
            YMoxNode* node = NodeAt(list, j);
            if (j == 0) {
                YMoxControlSetEffector effector;
                effector.node = node;
                (void)SetEffector(id, effector);
            } else {
                (void)SetEffectorAux(id, node, j);
            }
        }
    }
    return true;
}

bool YMoxControlSet::CopyToControlSetPlug(YMoxControlSetPlug* plug) const
{
    return CopyToControlSetPlug(plug ? plug->GetProperties() : nullptr);
}

// Returns false only when the plug is not a control-set property set; missing lists are skipped,
// and the results of the list operations do not affect the return value.
bool YMoxControlSet::CopyToControlSetPlug(YPlug* plugProperties) const
{
    YMoxControlSetPlugProperties* set = AsPlugProperties(plugProperties);
    if (!set)
        return false;
    set->SetControlSetType(mType);
    set->SetUseAxis(mUseAxis);
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        YPropertyObjectList* list = set->GetLinkProperty(id);
        if (!list)
            continue;
        (void)list->Clear();
        // The list was cleared first, so copying again replaces the earlier entries instead of
        // adding to them.
        AppendNode(list, mLinks[static_cast<size_t>(id)].node);
    }
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        YPropertyObjectList* list = set->GetEffectorProperty(id);
        if (!list)
            continue;
        (void)list->Clear();
        AppendNode(list, mEffectors[static_cast<size_t>(id)].node);
        for (YMoxNode* auxiliary : mAuxiliary[static_cast<size_t>(id)])
            AppendNode(list, auxiliary);
    }
    return true;
}
