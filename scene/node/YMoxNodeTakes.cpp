// The node's take channels, take selection, key ranges, type answers and
// copying.
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YCopyAs.h"
#include "object/YDataType.h"
#include "object/YProperty.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// One vector channel of "Transform": its name, property, layer kind and the
// value of its curves when the property is missing.
struct TransformChannel {
    const char* name;
    const char* property;
    int layerKind;
    double missingValue;
};

constexpr TransformChannel kTransformChannels[] = {
    {"T", "Lcl Translation", YFCurveNode::eLayerAdditive, 0.0},
    {"R", "Lcl Rotation", YFCurveNode::eLayerRotation, 0.0},
    {"S", "Lcl Scaling", YFCurveNode::eLayerScaling, 1.0},
};
constexpr const char* kComponentNames[3] = {"X", "Y", "Z"};
constexpr float kComponentColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
constexpr const char* kVisibility = "Visibility";
constexpr float kVisibilityColor[3] = {0.75f, 0.0f, 0.0f};

// Whether the property is one of the four the fixed channels carry.
bool HasFixedChannel(const YProperty* property)
{
    const YString& name = property->GetName();
    for (const TransformChannel& channel : kTransformChannels)
        if (name == channel.property)
            return true;
    return name == kVisibility;
}

// A channel with a curve of the value and colour.
YFCurveNode* MakeCurveChannel(const char* name, const YDataType* dataType, int layerKind, double value,
                              const float color[3])
{
    YFCurveNode* channel = YFCurveNode::Create(name, dataType, layerKind);
    YFCurve* curve = YFCurve::Create();
    curve->SetValue(static_cast<float>(value));
    curve->SetColor(color);
    channel->SetFCurve(curve, false);
    return channel;
}

// A new attribute of the type made through the manager, for the kinds
// whose contents a node copy takes over; null for others. Meshes, nurbs
// and patches come from the geometry layer's makers, null until it has
// registered them.
YMoxNodeAttribute* MakeAttributeOfType(YMoxObjectManager* manager, int type)
{
    switch (type) {
    case eMoxAttributeNull:
        return manager->CreateNull();
    case eMoxAttributeMarker:
        return manager->CreateMarker();
    case eMoxAttributeSkeleton:
        return manager->CreateSkeleton();
    case eMoxAttributeMesh:
        return manager->CreateMesh();
    case eMoxAttributeNurb:
        return manager->CreateNurb();
    case eMoxAttributePatch:
        return manager->CreatePatch();
    case eMoxAttributeLight:
        return manager->CreateLight();
    case eMoxAttributeCamera:
        return manager->CreateCamera();
    default:
        return nullptr;
    }
}

// A mesh, nurb or patch through the geometry layer's copy; false without it.
bool CopyGeometry(YMoxNodeAttribute* to, const YMoxNodeAttribute* from)
{
    const YMoxGeometryAccess& access = GetGeometryAccess();
    return access.copyGeometry && access.copyGeometry(to, from);
}

void CopyAttributeContents(YMoxNodeAttribute* to, const YMoxNodeAttribute* from)
{
    (void)(CopyAs<YMoxNull>(to, from) || CopyAs<YMoxMarker>(to, from) || CopyAs<YMoxSkeleton>(to, from) ||
           CopyAs<YMoxLight>(to, from) || CopyAs<YMoxCamera>(to, from) ||
           CopyAs<YMoxCameraSwitcher>(to, from) || CopyGeometry(to, from));
}

} // namespace

// --- channels ---------------------------------------------------------------------------

void YMoxNode::AddTransformChannels(YMoxTakeNode* takeNode, bool bind)
{
    YFCurveNode* transform = YFCurveNode::Create("Transform", nullptr, 0);
    for (const TransformChannel& row : kTransformChannels) {
        YProperty* property = mProperties->FindProperty(row.property);
        YVector4 value(row.missingValue, row.missingValue, row.missingValue, 1.0);
        if (property)
            property->GetValue(&value, 0, YTime());
        const double components[3] = {value.x, value.y, value.z};
        YFCurveNode* vector = YFCurveNode::Create(row.name, YDataType::Find(row.property), row.layerKind);
        for (int i = 0; i < 3; ++i) {
            YFCurveNode* axis = MakeCurveChannel(kComponentNames[i], nullptr, 0, components[i], kComponentColors[i]);
            if (bind && property)
                BindPropertyToChannel(property, i, axis->GetFCurve());
            vector->AddChild(axis);
        }
        transform->AddChild(vector);
    }
    takeNode->GetCurveNode()->AddChild(transform);
}

void YMoxNode::AddVisibilityChannel(YMoxTakeNode* takeNode, bool bind)
{
    YProperty* property = mProperties->FindProperty(kVisibility);
    const double value = property ? property->GetDouble() : 1.0;
    YFCurveNode* channel =
        MakeCurveChannel(kVisibility, YDataType::Find(kVisibility), YFCurveNode::eLayerAdditive, value, kVisibilityColor);
    if (bind && property)
        BindPropertyToChannel(property, 0, channel->GetFCurve());
    takeNode->GetCurveNode()->AddChild(channel);
}

void YMoxNode::CreateTakeNodeChannels(YMoxTakeNode* takeNode)
{
    const bool isDefault = takeNode->GetName().CompareNoCase(kDefaultTakeName) == 0;
    AddTransformChannels(takeNode, isDefault);
    AddVisibilityChannel(takeNode, isDefault);
    // Asked from the definitions, so that properties not made stay so.
    for (int i = 0; i < mProperties->GetPropertyCount(); ++i) {
        if (!(mProperties->PeekPropertyDefinitionFlags(i) & YPropertyDef::kAnimatable))
            continue;
        YProperty* property = mProperties->GetProperty(i);
        if (property && !HasFixedChannel(property))
            CreatePropertyChannel(property, takeNode);
    }
    if (mAttribute)
        mAttribute->TakeNodeAdded(takeNode);
}

// --- take selection and key ranges ---------------------------------------------------------

bool YMoxNode::SetCurrentTakeNodeByName(const char* name)
{
    InvalidateTakeMatrixCaches();
    return YMoxTakeNodeContainer::SetCurrentTakeNodeByName(name);
}

bool YMoxNode::SetCurrentTakeNodeByIndex(int index)
{
    InvalidateTakeMatrixCaches();
    return YMoxTakeNodeContainer::SetCurrentTakeNodeByIndex(index);
}

bool YMoxNode::GetSubTreeAnimationInterval(YTime& start, YTime& stop)
{
    // Explicit stack: any depth of tree is safe.
    bool any = false;
    std::vector<YMoxNode*> stack{this};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (node->YMoxTakeNodeContainer::GetAnimationInterval(start, stop))
            any = true;
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
    return any;
}

bool YMoxNode::GetAnimationInterval(YTime& start, YTime& stop)
{
    YTime spanStart(YTime::kInfinite);
    YTime spanStop(YTime::kMinusInfinite);
    if (!GetSubTreeAnimationInterval(spanStart, spanStop))
        return false;
    if (spanStart < start)
        start = spanStart;
    if (stop < spanStop)
        stop = spanStop;
    return true;
}

// --- type answers and properties ---------------------------------------------------------------

void YMoxNode::GetAnimatableProperties(std::vector<YProperty*>& properties)
{
    YMoxTakeNodeContainer::GetAnimatableProperties(properties);
    if (mAttribute)
        mAttribute->GetAnimatableProperties(properties);
}

YString YMoxNode::GetTypeName() const { return mAttribute ? mAttribute->GetTypeName() : YString("Null"); }

YStringList YMoxNode::GetTypeFlags() const
{
    if (mAttribute)
        return mAttribute->GetTypeFlags();
    YStringList flags;
    flags.Add("Null", 0);
    return flags;
}

// --- copying ------------------------------------------------------------------------------

void YMoxNode::CopyAttributeFrom(const YMoxNode* other)
{
    const YMoxNodeAttribute* source = other->GetNodeAttribute();
    const int type = source ? source->GetAttributeType() : -1;
    // An attribute of the same type takes the other's contents where its
    // class has a copy (the switcher only onto a switcher; meshes, nurbs
    // and patches through the geometry layer); a shape or optical
    // attribute is removed as below.
    if (mAttribute && mAttribute->GetAttributeType() == type && type != eMoxAttributeShape &&
        type != eMoxAttributeOptical) {
        CopyAttributeContents(mAttribute, source);
        return;
    }
    if (type == eMoxAttributeCameraSwitcher)
        return;
    // A kind the manager makes here replaces the attribute and takes the
    // other's contents; any other leaves the node without attribute.
    YMoxNodeAttribute* made = GetManager() ? MakeAttributeOfType(GetManager(), type) : nullptr;
    YMoxNodeAttribute* removed = SetNodeAttribute(made);
    if (removed && GetManager())
        (void)GetManager()->DestroyNodeAttribute(removed);
    if (made)
        CopyAttributeContents(made, source);
}

void YMoxNode::CopyPivotsFrom(const YMoxNode* other)
{
    for (int i = 0; i < kMoxPivotSetCount; ++i) {
        YMoxPivotSet* to = mProperties->GetPivotSet(i);
        const YMoxPivotSet* from = other->mProperties->GetPivotSet(i);
        to->rotationOffset = from->rotationOffset;
        to->rotationPivot = from->rotationPivot;
        to->rotationPivotUpdateOffset = from->rotationPivotUpdateOffset;
        to->preRotation = from->preRotation;
        to->postRotation = from->postRotation;
        to->scalingPivot = from->scalingPivot;
        to->scalingPivotUpdateOffset = from->scalingPivotUpdateOffset;
    }
}

void YMoxNode::CopyLimitsFrom(const YMoxNode* other)
{
    const YMoxNodeLimits& from = other->mLimits ? *other->mLimits : YMoxNodeLimits::Unmade();
    if (!mLimits && !other->mLimits) {
        // Both in their initial state: only the set's flag is written.
        SetRotationActiveValue(false);
        return;
    }
    (void)GetLimits();
    mLimits->translation = from.translation;
    mLimits->rotation = from.rotation;
    mLimits->scaling = from.scaling;
    mLimits->SetTranslationActive(from.GetTranslationActive());
    mLimits->SetRotationActive(from.GetRotationActive());
    mLimits->SetScalingActive(from.GetScalingActive());
}

YMoxNode* YMoxNode::CopyNode(YMoxNode* other)
{
    if (!other || other == this)
        return this;
    if (YMoxNode* lookAt = other->GetLookAtNode())
        (void)SetLookAtNode(lookAt);
    // Zero rotations on both sides leave the rare members unmade.
    if (mRare || other->mRare) {
        SetPostTargetRotation(other->GetPostTargetRotation());
        SetUpTargetRotation(other->GetUpTargetRotation());
    }
    CopyAttributeFrom(other);
    SetVisibility(other->GetVisibility());
    mShadingMode = other->mShadingMode;
    mMultiLayer = other->mMultiLayer;
    mMultiTake = other->mMultiTake;
    CopyPivotsFrom(other);
    InvalidateTakeMatrixCaches();
    ++mEvaluationStamp;
    CopyLimitsFrom(other);
    mCullingMode = other->mCullingMode;
    CopyTakeNodes(other);
    return this;
}
