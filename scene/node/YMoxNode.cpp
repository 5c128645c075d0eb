// The node's life cycle, attribute, display flags, transform properties,
// child names and character references. The tree and targets are in
// YMoxNodeTree.cpp, the take channels, type answers and copying in
// YMoxNodeTakes.cpp.
#include "scene/node/YMoxNode.h"

#include <algorithm>
#include <optional>

#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "scene/YMoxCharacterSlots.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// The node's error table, by code.
const char* const kNodeErrors[] = {
    "Take node error",
    "Node name clash",
    "Material name clash",
    "Texture name clash",
    "Video clip name clash",
    "Target node is not a child of this object",
    "Operation with a target of the entity would generate a cyclic graph",
    "Index out of range",
};
const YErrorTable kNodeErrorTable{kNodeErrors, static_cast<int>(std::size(kNodeErrors))};

// Marker types that decide the node's layer and take flags.
constexpr int kMarkerOptical = 1;
constexpr int kMarkerIkEffector = 2;
constexpr int kMarkerFkEffector = 3;

int MarkerTypeOf(const YMoxNodeAttribute* attribute)
{
    return attribute && attribute->GetAttributeType() == eMoxAttributeMarker ? attribute->GetMarkerType() : 0;
}

} // namespace

YMoxNode::YMoxNode(YMoxObjectManager* manager, const char* name)
    : YMoxTakeNodeContainer(manager, name, nullptr), mError(kNodeErrorTable)
{
    mProperties.reset(new YMoxNodeProperties(this));
    // The limits come on first use; their constructor's only effect on the
    // set, "RotationActive" false, the transform reset below has too.
    ResetTransformProperties();
    InitDefaultTakeNode();
    SetVisibility(true);
    mShadingMode = 3;
    CreateUserPropertiesOnDemand();
}

YError* YMoxNode::TakeErrorHolder() { return &mError.Get(); }

YMoxNode::~YMoxNode()
{
    // The node leaves its registry before anything of it goes, so that
    // nothing heard while the connections are cut below finds it attached,
    // and it takes its uses with it: nothing it counted stays listed. Its
    // children leave as the cut links detach them, each with its sub-tree.
    LeaveSceneRegistryAlone();
    // Undone last first, so that a character removing a reference while it
    // clears the slot never shifts the records still to visit.
    while (mRare && !mRare->characterReferences.empty()) {
        const CharacterReference reference = mRare->characterReferences.back();
        mRare->characterReferences.pop_back();
        if (reference.owner)
            reference.owner->ClearNodeSlot(reference.kind, reference.index, reference.subIndex);
    }
    // The attribute outlives the node with the manager that owns it; it
    // must not keep naming a deleted node.
    (void)SetNodeAttribute(nullptr);
    mLimits.reset();
    mProperties->LetGoOfNode();
    mProperties.reset();
}

YMoxNodeLimits& YMoxNode::GetLimits()
{
    if (!mLimits)
        mLimits = YMoxNodeLimits::MakeOnFirstUse(mProperties.get());
    return *mLimits;
}

void YMoxNode::Destroy()
{
    if (mProperties)
        mProperties->Destroy();
}

YMoxPropertyHandler* YMoxNode::GetProperties() { return mProperties.get(); }

YMoxNode* YMoxNode::FromPlug(YPlug* plug)
{
    // Node property sets have no derived classes: their class id alone
    // answers, in one call instead of a walk up the plug's class records.
    static const int nodeSetClassId = YMoxNodeProperties::StaticClassId();
    if (!plug || plug->GetClassId() != nodeSetClassId)
        return nullptr;
    return static_cast<YMoxNodeProperties*>(plug)->GetNode();
}

// --- attribute -----------------------------------------------------------------------

YMoxNodeAttribute* YMoxNode::SetNodeAttribute(YMoxNodeAttribute* attribute)
{
    if (attribute == mAttribute)
        return nullptr;
    YMoxNodeAttribute* old = mAttribute;
    mAttribute = attribute;
    if (old)
        old->DisconnectFromNode();
    if (attribute) {
        if (YMoxNode* holder = attribute->GetNode(); holder && holder != this)
            (void)holder->SetNodeAttribute(nullptr);
        attribute->ConnectToNode(this);
    }
    UpdateFlagsFromAttribute();
    return old;
}

void YMoxNode::UpdateFlagsFromAttribute()
{
    const int type = mAttribute ? mAttribute->GetAttributeType() : -1;
    const int markerType = MarkerTypeOf(mAttribute);
    mMultiLayer = type == eMoxAttributeMarker && (markerType == kMarkerIkEffector || markerType == kMarkerFkEffector);
    const bool singleTake = type == eMoxAttributeLight || type == eMoxAttributeCamera ||
                            (type == eMoxAttributeMarker && markerType == kMarkerOptical);
    mMultiTake = !singleTake;
}

YMoxNodeAttribute* YMoxNode::AttributeOfType(int type) const
{
    return mAttribute && mAttribute->GetAttributeType() == type ? mAttribute : nullptr;
}

YMoxNodeAttribute* YMoxNode::GetNull() const { return AttributeOfType(eMoxAttributeNull); }
YMoxNodeAttribute* YMoxNode::GetMarker() const { return AttributeOfType(eMoxAttributeMarker); }
YMoxNodeAttribute* YMoxNode::GetSkeleton() const { return AttributeOfType(eMoxAttributeSkeleton); }
YMoxNodeAttribute* YMoxNode::GetMesh() const { return AttributeOfType(eMoxAttributeMesh); }
YMoxNodeAttribute* YMoxNode::GetNurb() const { return AttributeOfType(eMoxAttributeNurb); }
YMoxNodeAttribute* YMoxNode::GetPatch() const { return AttributeOfType(eMoxAttributePatch); }
YMoxNodeAttribute* YMoxNode::GetCamera() const { return AttributeOfType(eMoxAttributeCamera); }
YMoxNodeAttribute* YMoxNode::GetCameraSwitcher() const { return AttributeOfType(eMoxAttributeCameraSwitcher); }
YMoxNodeAttribute* YMoxNode::GetLight() const { return AttributeOfType(eMoxAttributeLight); }
YMoxNodeAttribute* YMoxNode::GetOptical() const { return AttributeOfType(eMoxAttributeOptical); }

YMoxNodeAttribute* YMoxNode::GetGeometry() const
{
    if (YMoxNodeAttribute* found = GetMesh())
        return found;
    if (YMoxNodeAttribute* found = GetNurb())
        return found;
    return GetPatch();
}

// --- visibility and display ------------------------------------------------------------

void YMoxNode::SetVisibility(bool visible)
{
    mProperties->SetShowValue(visible);
    if (YProperty* visibility = mProperties->FindProperty("Visibility"))
        (void)visibility->SetDouble(visible ? 1.0 : 0.0);
    // Through the user property too, which keeps the default take's
    // channel in step: a hidden node's channel said visible.
    SetVisibilityValue(visible ? 1.0 : 0.0);
}

bool YMoxNode::GetVisibility() const
{
    YProperty* visibility = mProperties->FindProperty("Visibility");
    return visibility && visibility->GetDouble() != 0.0;
}

// The value setters and getters below reach the user property without
// making its handle when it is still pending (PeekUserProperty).
void YMoxNode::SetVisibilityValue(double value)
{
    std::optional<YMoxUserProperty> standIn;
    if (YMoxUserProperty* userProperty = PeekUserProperty("Visibility", standIn))
        userProperty->SetDouble(value);
}

double YMoxNode::GetVisibilityValue() const
{
    double value = 1.0;
    std::optional<YMoxUserProperty> standIn;
    if (const YMoxUserProperty* userProperty = PeekUserProperty("Visibility", standIn))
        if (!userProperty->GetDouble(value))
            value = 1.0;
    return value;
}

// --- transform properties ----------------------------------------------------------------

YMoxUserProperty* YMoxNode::UserPropertyOrMember(const char* name, std::optional<YMoxUserProperty>& standIn) const
{
    if (YMoxUserProperty* userProperty = PeekUserProperty(name, standIn))
        return userProperty;
    YProperty* member = mProperties ? mProperties->FindProperty(name) : nullptr;
    if (!member)
        return nullptr;
    standIn.emplace(0, member);
    standIn->SetOwner(mProperties.get());
    return &*standIn;
}

void YMoxNode::SetUserVector(const char* name, const YVector4& v)
{
    std::optional<YMoxUserProperty> standIn;
    if (YMoxUserProperty* userProperty = UserPropertyOrMember(name, standIn))
        userProperty->SetVector(v.x, v.y, v.z);
}

YVector4& YMoxNode::GetUserVector(const char* name, YVector4& v) const
{
    double x = 0.0, y = 0.0, z = 0.0;
    std::optional<YMoxUserProperty> standIn;
    if (const YMoxUserProperty* userProperty = UserPropertyOrMember(name, standIn))
        if (userProperty->GetVector(x, y, z)) {
            v.x = x;
            v.y = y;
            v.z = z;
        }
    return v;
}

void YMoxNode::SetLclTranslation(const YVector4& v) { SetUserVector("Lcl Translation", v); }
YVector4& YMoxNode::GetLclTranslation(YVector4& v) const { return GetUserVector("Lcl Translation", v); }
void YMoxNode::SetLclRotation(const YVector4& v) { SetUserVector("Lcl Rotation", v); }
YVector4& YMoxNode::GetLclRotation(YVector4& v) const { return GetUserVector("Lcl Rotation", v); }
void YMoxNode::SetLclScaling(const YVector4& v) { SetUserVector("Lcl Scaling", v); }
YVector4& YMoxNode::GetLclScaling(YVector4& v) const { return GetUserVector("Lcl Scaling", v); }

void YMoxNode::SetRotationActiveValue(bool flag) { mProperties->SetRotationActive(flag); }

void YMoxNode::SetInheritType(int type) { mProperties->SetInheritType(static_cast<EMoxInheritType>(type)); }

int& YMoxNode::GetInheritType(int& type) const
{
    type = static_cast<int>(mProperties->GetInheritType());
    return type;
}

void YMoxNode::ResetTransformProperties() { mProperties->ResetTransformProperties(); }

// --- child names ----------------------------------------------------------------------------

void YMoxNode::AddChildName(const char* text) { MakeRare().childNames.emplace_back(text); }

const char* YMoxNode::GetChildName(int index) const
{
    if (index < 0 || index >= GetChildNameCount())
        return nullptr;
    return mRare->childNames[static_cast<size_t>(index)].Buffer();
}

// --- character references ------------------------------------------------------------------

int YMoxNode::AddCharacterReference(YMoxCharacterSlots* owner, int kind, int index, int subIndex)
{
    MakeRare().characterReferences.push_back(CharacterReference{owner, kind, index, subIndex});
    return GetCharacterReferenceCount() - 1;
}

int YMoxNode::FindCharacterReference(YMoxCharacterSlots* owner, int kind, int index, int subIndex) const
{
    if (!owner || !mRare)
        return -1;
    const std::vector<CharacterReference>& references = mRare->characterReferences;
    const auto found = std::find(references.begin(), references.end(), CharacterReference{owner, kind, index, subIndex});
    return found == references.end() ? -1 : static_cast<int>(found - references.begin());
}

int YMoxNode::RemoveCharacterReference(YMoxCharacterSlots* owner, int kind, int index, int subIndex)
{
    const int position = FindCharacterReference(owner, kind, index, subIndex);
    if (position >= 0)
        mRare->characterReferences.erase(mRare->characterReferences.begin() + position);
    return position;
}

bool YMoxNode::GetCharacterReference(int position, YMoxCharacterSlots** owner, int* kind, int* index,
                                     int* subIndex) const
{
    if (position < 0 || position >= GetCharacterReferenceCount() || !owner || !kind || !index || !subIndex)
        return false;
    const CharacterReference& reference = mRare->characterReferences[static_cast<size_t>(position)];
    *owner = reference.owner;
    *kind = reference.kind;
    *index = reference.index;
    *subIndex = reference.subIndex;
    return true;
}
