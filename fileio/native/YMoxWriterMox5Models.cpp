// The version-5800 writer: "Model" records.
//
// A record holds the node's display flags, its limits and pivots, its
// look-at targets, the lists of its animated properties, its user
// properties, its attribute's body, the values its channels have without
// keys (the keys are in "Takes") and its children's names.
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "fileio/native/YMoxWriterMox6Walk.h"
#include "kernel/YRotation.h"
#include "object/YDataType.h"
#include "object/YMoxUserProperty.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

using namespace moxschema;

namespace {

// The two lists of animated properties, built side by side.
struct AnimatedLists {
    // The pointers are stored as given and the text is not copied, so whatever is passed as a
    // member name has to outlive the lists. The property names below are held as strings of their
    // own.
    std::vector<const char*> members;
    std::vector<YString> properties;
    // Both vectors grow together, so entry i of one and entry i of the other speak of the same
    // property. Push to one alone and every later pair is out of step. Names of user-defined
    // properties don't pass through here: WriteAnimatedProperties appends them to both fields
    // itself.
    void Add(const char* member, const char* property)
    {
        members.push_back(member);
        properties.emplace_back(property);
    }
    void Add(const model5::AnimatedName& name) { Add(name.member, name.property); }
};

// A colour counts as animated as soon as one of its components is, so keys on a single component
// are enough to list the whole channel.
bool AnyComponentAnimated(YMoxNode* node, const char* channel)
{
    for (const char* component : model::kColorComponents) {
        if (node->IsAnimated(nullptr, channel, component))
            return true;
    }
    return false;
}

// Asks by data type instead of by channel name: the type is looked up from its name and both name
// arguments are left null.
bool AnimatedByType(YMoxNode* node, const char* dataType)
{
    return node->IsAnimatedByType(nullptr, nullptr, YDataType::Find(dataType));
}

// Adds what depends on the kind of attribute, after the transform and visibility entries the
// caller has already put in. Kinds without a branch here add nothing.
void AddAttributeAnimated(YMoxNode* node, AnimatedLists& lists)
{
    const YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    // -1 stands for a node without an attribute; it matches no branch below, so such a node gets
    // no entries from here.
    const int type = attribute ? attribute->GetAttributeType() : -1;
    if (type == eMoxAttributeLight) {
        // The colour (first) by its components, the others as they are.
        bool first = true;
        // The position in the table decides the question asked: the first entry is tested
        // component by component, the rest as whole channels. An entry put in front of the colour
        // would therefore change how both are tested.
        for (const model5::AnimatedName& name : model5::kLightAnimated) {
            const bool keyed = first ? AnyComponentAnimated(node, name.property)
                                     : node->IsAnimated(nullptr, name.property, nullptr);
            first = false;
            if (keyed)
                lists.Add(name);
        }
    } else if (type == eMoxAttributeCameraSwitcher) {
        if (node->IsAnimated(nullptr, model5::kCameraSwitcherAnimated.property, nullptr))
            lists.Add(model5::kCameraSwitcherAnimated);
    } else if (type == eMoxAttributeCamera) {
        for (const model5::AnimatedName& name : model5::kCameraAnimated) {
            if (node->IsAnimated(nullptr, name.property, nullptr))
                lists.Add(name);
        }
        // The background colour is kept out of the camera table because it needs the test by
        // components; its entry follows those of the table.
        if (AnyComponentAnimated(node, model5::kCameraBackgroundChannel))
            lists.Add(model5::kCameraBackgroundAnimated);
    } else if (type == eMoxAttributeMarker) {
        // Only two marker types list anything, and each its own: optical ones the occlusion, IK
        // effectors the two reach values. One text serves as data type, member and property name
        // alike.
        const int markerType = static_cast<const YMoxMarker*>(attribute)->GetMarkerType();
        if (markerType == eMoxMarkerOptical && AnimatedByType(node, model5::kOcclusionDataType))
            lists.Add(model5::kOcclusionDataType, model5::kOcclusionDataType);
        if (markerType == eMoxMarkerIKEffector) {
            for (const char* reach : {model::kIKReachTranslationProperty, model::kIKReachRotationProperty}) {
                if (AnimatedByType(node, reach))
                    lists.Add(reach, reach);
            }
        }
    }
}

// The values a node's default channels hold, given back to them when it
// goes out of scope (a write that ran out of memory part way included).
class HeldChannelValues {
public:
    // Records the value of every curve in the tree under the root, before anything changes them.
    // The list belongs to the caller and is only borrowed, so a second guard over the same list
    // must not start while the first lives: it would clear the values the first has still to give
    // back.
    HeldChannelValues(YFCurveNode& root, std::vector<std::pair<YFCurve*, float>>& held) : mHeld(held)
    {
        mHeld.clear();
        // The tree is walked with a stack of its own instead of recursion. The order of visits
        // doesn't matter, since each value is kept beside its curve. If memory runs out here the
        // destructor won't run, but no value has been changed yet either.
        std::vector<YFCurveNode*> pending{&root};
        while (!pending.empty()) {
            YFCurveNode* channel = pending.back();
            pending.pop_back();
            if (YFCurve* curve = channel->GetFCurve())
                mHeld.emplace_back(curve, curve->GetValue());
            for (int i = 0; i < channel->GetChildCount(); ++i)
                if (YFCurveNode* child = channel->GetChild(i))
                    pending.push_back(child);
        }
    }
    ~HeldChannelValues()
    {
        // Silently, as they were changed: no binding writes a property.
        for (const auto& [curve, value] : mHeld) {
            // Curves that still have their old value are left alone, event switch included.
            if (curve->GetValue() == value)
                continue;
            // The switch is remembered rather than simply turned on afterwards, so a curve whose
            // events were already off stays that way. The value and the event record are both
            // dealt with before the switch goes back.
            const bool deliver = curve->AreChangeEventsEnabled();
            curve->EnableChangeEvents(false);
            curve->SetValueUnraised(value);
            curve->ResetEventRecord();
            curve->EnableChangeEvents(deliver);
        }
        mHeld.clear();
    }
    // A copy would share the same list: the first of the two to be destroyed would restore the
    // values and empty the list under the other.
    HeldChannelValues(const HeldChannelValues&) = delete;
    HeldChannelValues& operator=(const HeldChannelValues&) = delete;

private:
    // Refers to the writer's mHeldChannelValues, which is used again for each node and must
    // outlive the guard.
    std::vector<std::pair<YFCurve*, float>>& mHeld;
};

// Whether any user property of the node is user-defined. Asked without
// making a handle or property: walking GetUserProperty would make a handle
// for every property of every node written (and a placeholder's property),
// though most nodes have no user-defined one.
bool HasUserDefinedProperties(const YMoxNode* node)
{
    return node->GetUserPropertyCountWithFlag(YMoxUserProperty::kUserDefined) > 0;
}

} // namespace

// --- the walk and the record --------------------------------------------------------------

void YMoxWriterMox5::WriteModels(YMoxNode* root)
{
    // One percentage before the children of each visited node (the root
    // first).
    ReportProgress();
    // A walk that visits three nodes reports progress four times: once above and once after each
    // record. Whoever computes the total has to count that extra one.
    ForEachDescendantPreOrder(root, [this](YMoxNode* child) {
        WriteModel(child);
        ReportProgress();
    });
}

// Writes one complete record. Children appear in it by name only; their own records come from the
// walk in WriteModels, not from a recursion here. Each begin needs its matching end, blocks closed
// before their field.
void YMoxWriterMox5::WriteModel(YMoxNode* node)
{
    mFile->FieldWriteBegin(kind::kModel);
    mFile->FieldWriteString(node->GetName());
    mFile->FieldWriteBlockBegin();
    WriteModelBody(node);
    WriteDefaultChannels(node);
    WriteChildren(node);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteModelBody(YMoxNode* node)
{
    mFile->WriteField(common::kVersion, model5::kVersion);
    WriteDisplayFields(node);
    WriteLimits(node);
    WriteTargets(node);
    WriteAnimatedProperties(node);
    WriteUserProperties(node);
    WriteNodeAttribute(node);
    WriteModelProperties(node);
}

void YMoxWriterMox5::WriteDisplayFields(YMoxNode* node)
{
    mFile->WriteField(common::kMultiLayer, node->GetMultiLayer() ? 1 : 0);
    mFile->WriteField(model::kMultiTake, node->GetMultiTake() ? 1 : 0);
    // Written for hidden nodes only: a visible node is told by the missing field.
    if (!node->GetVisibility())
        mFile->WriteField(model::kHidden, model::kHiddenValue);
    const int shading = node->GetShadingMode();
    // The range check guards the table index and also decides whether there is a field: a mode of
    // 0 or 6 writes none. Culling below differs in that it is always written, a value out of range
    // such as 7 taking the text of entry 0.
    if (shading >= 1 && shading <= 5)
        mFile->WriteField(model::kShading, model::kShadingLetters[shading]);
    const int culling = node->GetCullingMode();
    mFile->WriteField(model::kCulling, model::kCullingTexts[culling >= 0 && culling <= 2 ? culling : 0]);
}

void YMoxWriterMox5::WriteLimits(YMoxNode* node)
{
    // The limits are read through the accessor by kind, 0 to 2. The automatic flags are fetched
    // first because they gate nearly everything after them: a kind that is automatic gets its flag
    // and no enable flag or vectors.
    const YMoxNodeLimitsAccessor limits(&node->GetLimits());
    bool isAuto[3];
    for (int kind = 0; kind < 3; ++kind)
        isAuto[kind] = limits.GetAuto(kind);
    mFile->FieldWriteBegin(limits::kLimits);
    mFile->FieldWriteBlockBegin();
    for (int kind = 0; kind < 3; ++kind)
        mFile->WriteField(limits::kAuto[kind], isAuto[kind] ? 1 : 0);
    for (int kind = 0; kind < 3; ++kind) {
        if (!isAuto[kind])
            mFile->WriteField(limits::kEnable[kind], limits.GetEnable(kind) ? 1 : 0);
    }
    // Only the components away from neutral: 1 for scaling, 0 otherwise.
    auto writeVectors = [&](const char* const(&names)[3][3], YVector4 (YMoxNodeLimitsAccessor::*get)(int) const) {
        // One loop serves the default, minimum and maximum vectors; the member pointer chooses
        // which is read and the name table must be the one that goes with it.
        for (int kind = 0; kind < 3; ++kind) {
            if (isAuto[kind])
                continue;
            const YVector4 v = (limits.*get)(kind);
            // The comparison is exact. A scaling default of (1, 2, 1) writes just its y as 2, and
            // a translation minimum of (0, -5, 0) just its y as -5; a scaling of 0 is written,
            // since 0 isn't neutral there.
            const double neutral = kind == YMoxNodeLimitsAccessor::eScaling ? 1.0 : 0.0;
            const double xyz[3] = {v.x, v.y, v.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (xyz[axis] != neutral)
                    mFile->WriteField(names[kind][axis], xyz[axis]);
            }
        }
    };
    writeVectors(limits::kDefault, &YMoxNodeLimitsAccessor::GetDefault);
    writeVectors(limits::kMin, &YMoxNodeLimitsAccessor::GetMin);
    writeVectors(limits::kMax, &YMoxNodeLimitsAccessor::GetMax);
    // These fields exist for rotation alone and follow the same rule, each with its own neutral
    // value: a type other than zero, a clamp type of 0, axis components of 0 and an axis length of
    // 1 are left out.
    if (!isAuto[YMoxNodeLimitsAccessor::eRotation]) {
        if (!limits.GetRotationType())
            mFile->WriteField(limits::kRType, 0);
        if (limits.GetRotationClampType() != 0)
            mFile->WriteField(limits::kRClampType, limits.GetRotationClampType());
        const YVector4 axis = limits.GetRotationAxis();
        const double xyz[3] = {axis.x, axis.y, axis.z};
        for (int i = 0; i < 3; ++i) {
            if (xyz[i] != 0.0)
                mFile->WriteField(limits::kRotationAxis[i], xyz[i]);
        }
        if (limits.GetAxisLength() != 1.0)
            mFile->WriteField(limits::kAxisLength, limits.GetAxisLength());
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    // Called once the limits block is closed, so the pivots become a block beside it and not one
    // inside it.
    WritePivots(node);
}

void YMoxWriterMox5::WritePivots(YMoxNode* node)
{
    // Without this block a file of this layout would lose the pivots and
    // the pre- and post-rotations: it has no property block for them.
    auto vector = [this](const char* name, const YVector4& v) {
        // The vectors have four components, but only x, y and z go into the file.
        const double xyz[3] = {v.x, v.y, v.z};
        mFile->WriteFieldArray(name, xyz, 3);
    };
    mFile->FieldWriteBegin(pivots::kPivots);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, model5::kPivotsVersion);
    // Both sets are written in full whatever their state, so the values of a set that isn't
    // enabled are kept too.
    for (int set = 0; set < 2; ++set) {
        int state = 0;
        node->GetPivotSetState(set, state);
        mFile->FieldWriteBegin(pivots::kSets[set]);
        mFile->FieldWriteBlockBegin();
        // The state is turned round on its way to the file: state 0 is written as 1, any other
        // state as 0.
        mFile->WriteField(pivots::kPivotEnabled, state == 0 ? 1 : 0);
        // The field named as a translation offset takes the set's rotation offset.
        vector(pivots::kTranslationOffset, node->GetRotationOffset(set));
        vector(pivots::kRotationPivot, node->GetRotationPivot(set));
        vector(pivots::kPreRotation, node->GetPreRotation(set));
        vector(pivots::kPostRotation, node->GetPostRotation(set));
        vector(pivots::kScalingPivot, node->GetScalingPivot(set));
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteTargets(YMoxNode* node)
{
    // The two extra rotations are written only along with a look-at target; without one they are
    // dropped. The up-vector node further down doesn't depend on the target.
    if (const YMoxNode* target = node->GetLookAtNode()) {
        mFile->WriteField(model::kLookAtModel, target->GetName().Buffer());
        // (180, 180, 180) is (0, 0, 0) turned another way: not written.
        const std::pair<const char*, YVector4> rotations[] = {
            {model::kPostTargetRotation, node->GetPostTargetRotation()},
            {model::kUpTargetRotation, node->GetUpTargetRotation()}};
        for (const auto& [name, r] : rotations) {
            // The comparison is between orientations, with a tolerance of 1e-6: (0, 0, 0) is left
            // out, (0, 90, 0) is written.
            if (EulerCompare(YMathVector3(r.x, r.y, r.z), YMathVector3(), 1e-6) != 0) {
                const double xyz[3] = {r.x, r.y, r.z};
                mFile->WriteFieldArray(name, xyz, 3);
            }
        }
    }
    if (const YMoxNode* up = node->GetUpVectorNode())
        mFile->WriteField(model::kUpVectorModel, up->GetName().Buffer());
}

void YMoxWriterMox5::WriteAnimatedProperties(YMoxNode* node)
{
    AnimatedLists lists;
    // The transform entries are listed without asking whether they have keys; everything added
    // after them is asked first.
    for (const model5::AnimatedName& name : model5::kTransformAnimated)
        lists.Add(name);
    if (AnimatedByType(node, model5::kVisibilityDataType))
        lists.Add(model5::kVisibilityAnimated);
    AddAttributeAnimated(node, lists);
    std::vector<YString> user;
    // The count is asked first so that the loop, which fetches a property for each index, is
    // skipped for nodes with no user-defined one.
    if (HasUserDefinedProperties(node)) {
        for (int i = 0; i < node->GetUserPropertyCount(); ++i) {
            const YMoxUserProperty* property = node->GetUserProperty(i);
            if (!property || !property->GetFlag(YMoxUserProperty::kUserDefined))
                continue;
            user.push_back(property->GetName());
        }
    }
    // The same properties are written twice in the same order: here by member name, in the second
    // field by property name. User-defined ones have a single name, which ends both fields, so
    // position i means the same property in each.
    mFile->FieldWriteBegin(model5::kAnimatedProperty);
    for (const char* member : lists.members)
        mFile->FieldWriteString(member);
    for (const YString& name : user)
        mFile->FieldWriteString(name);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin(model5::kAnimated);
    for (const YString& property : lists.properties)
        mFile->FieldWriteString(property);
    for (const YString& name : user)
        mFile->FieldWriteString(name);
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteUserProperties(YMoxNode* node)
{
    // Leaves early for the same reason as the list of animated properties does, and below uses the
    // same filter and index order, so the blocks follow the order of the names in that list.
    if (!HasUserDefinedProperties(node))
        return;
    for (int i = 0; i < node->GetUserPropertyCount(); ++i) {
        const YMoxUserProperty* property = node->GetUserProperty(i);
        if (!property || !property->GetFlag(YMoxUserProperty::kUserDefined))
            continue;
        const YString name = property->GetName();
        mFile->FieldWriteBegin(model::kUserProperty);
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(userproperty::kName, name.Buffer());
        mFile->WriteField(userproperty::kType, GetUserPropertyTypeName(property->GetType()));
        mFile->WriteField(userproperty::kLabel, property->GetLabel(true).Buffer());
        // An infinite limit means there is none and is told by the missing field: a range from
        // minus infinity to 10 writes only the maximum.
        if (property->GetMinLimit() > -std::numeric_limits<double>::infinity())
            mFile->WriteField(userproperty::kMin, property->GetMinLimit());
        if (property->GetMaxLimit() < std::numeric_limits<double>::infinity())
            mFile->WriteField(userproperty::kMax, property->GetMaxLimit());
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
}

void YMoxWriterMox5::WriteModelProperties(YMoxNode* node)
{
    // A store of this layout carries no property block; one written into
    // a caller's store of the other layout does.
    if (mFile->IsVersion5Layout())
        return;
    // Has to come before the properties are collected and written, so that the block carries the
    // pivot set's current values.
    node->CopyPivotSetToProperties();
    std::vector<YProperty*> properties;
    node->GetAnimatableProperties(properties);
    static_cast<void>(mFile->WriteProperties(properties));
}

void YMoxWriterMox5::WriteDefaultChannels(YMoxNode* node)
{
    YMoxTakeNode* take = node->GetDefaultTakeNode();
    YFCurveNode* root = take ? take->GetCurveNode() : nullptr;
    // Without a default take or its curve tree there is nothing to store, and the record simply
    // has no channels.
    if (!root)
        return;
    // The channels are all this layout keeps of the properties' values
    // (a hidden node's "Visibility", say): they are written holding them,
    // and have their own values back afterwards, so that writing leaves
    // the scene as it was.
    const HeldChannelValues held(*root, mHeldChannelValues);
    // Must follow the construction of the guard: the other way round, the guard would record the
    // values just copied in and restore those. The guard lives to the end of the function, so the
    // channels are stored before their old values return.
    node->UpdateDefaultTakeFromProperties();
    // Storing starts at the root's children, and the root gets no channel of its own. The guard
    // nevertheless holds the whole tree, because the update isn't limited to the top level.
    for (int i = 0; i < root->GetChildCount(); ++i) {
        if (const YFCurveNode* channel = root->GetChild(i))
            static_cast<void>(channel->Store(*mFile, true, true, true, take::kChannel, true, mFile->IsVersion5Layout()));
    }
}

void YMoxWriterMox5::WriteChildren(YMoxNode* node)
{
    const int n = node->GetChildCount();
    // A node without children gets no field at all, not an empty one.
    if (n == 0)
        return;
    mFile->FieldWriteBegin(model::kChildren);
    for (int i = 0; i < n; ++i) {
        if (const YMoxNode* child = node->GetChild(i))
            mFile->FieldWriteString(child->GetName());
    }
    mFile->FieldWriteEnd();
}

// --- the node attribute ---------------------------------------------------------------------

void YMoxWriterMox5::WriteNodeAttribute(YMoxNode* node)
{
    // Chooses the body by the attribute's type; the casts below rely on that type matching the
    // object's class. A node without an attribute is written as a null.
    YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute) {
        WriteNull(nullptr);
        return;
    }
    switch (attribute->GetAttributeType()) {
    case eMoxAttributeNull:
        WriteNull(static_cast<const YMoxNull*>(attribute));
        break;
    case eMoxAttributeMarker:
        WriteMarker(node);
        break;
    case eMoxAttributeSkeleton: {
        const auto* skeleton = static_cast<const YMoxSkeleton*>(attribute);
        // A type this layout has no name for is kept a null of the
        // skeleton's size rather than read back as a mesh.
        if (!WriteSkeleton(*skeleton))
            WriteNullBody(skeleton->GetSize());
        break;
    }
    case eMoxAttributeCamera:
        WriteCamera(node, *static_cast<const YMoxCamera*>(attribute), false);
        break;
    case eMoxAttributeCameraSwitcher:
        WriteCameraSwitcherAttribute(*static_cast<const YMoxCameraSwitcher*>(attribute));
        break;
    case eMoxAttributeLight:
        WriteLight(*static_cast<const YMoxLight*>(attribute));
        break;
    case eMoxAttributeOptical:
        WriteOptical();
        break;
    case eMoxAttributeMesh:
    case eMoxAttributeNurb:
    case eMoxAttributePatch:
        // With geometry switched off the node is still written, as a null, so its place in the
        // hierarchy, its limits and its channels stay in the file.
        if (!Option(YStreamOptionsMox::eGeometry))
            WriteNull(nullptr);
        else if (attribute->GetAttributeType() == eMoxAttributeMesh)
            WriteMesh(node);
        else if (attribute->GetAttributeType() == eMoxAttributeNurb)
            WriteNurb(node);
        else
            WritePatch(node);
        break;
    // With geometry on, the remaining types write no body; with it off, they become nulls like the
    // meshes, NURBS and patches above.
    default:
        // Shapes have no body of their own.
        if (!Option(YStreamOptionsMox::eGeometry))
            WriteNull(nullptr);
        break;
    }
}
