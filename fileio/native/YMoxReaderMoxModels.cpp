// The native reader: models, node attributes and generic nodes.
//
// A model block rebuilds one node: its display flags, targets and child
// names, the attribute its "Type" names with the attribute's body, its
// limits and pivots (version-5 layout) or its properties (version-6 layout),
// its channels and its user properties. Every step reads named fields with
// defaults, so a field that is missing or holds a value of another kind
// reads as its default (the field file answers 0 or an empty text for such a
// value): nothing here fails the read.
#include <cstring>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "object/YDataType.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

using namespace moxschema;

namespace {

// The index of the text in the list, or -1; exact comparison.
template <size_t N>
int IndexOf(const char* const (&texts)[N], const char* text)
{
    // N comes from the array's own type, so an index found lies between 0 and N - 1. Callers store
    // it directly as a type or mode number, which makes the order of each table part of its
    // meaning.
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(texts[i], text) == 0)
            return static_cast<int>(i);
    // The -1 leaves the fallback to the caller: ReadModelCulling turns it into 0, and the camera
    // formats add 1, so an unlisted name becomes 0 and the first listed name 1.
    return -1;
}

// A property the reader adds to a set at run time: made by the set and
// owned by it, unlike the members the set declares and binds. Lists made at
// construction carry the owned flag too, and are never wrapped.
bool IsRunTimeProperty(const YProperty& property)
{
    return property.TestDefinitionFlag(YPropertyDef::kSeparateObject) &&
           !property.TestDefinitionFlag(YPropertyDef::kListKind);
}

} // namespace

// --- the model block ---------------------------------------------------------------------------

bool YMoxReaderMox::ReadModel(YMoxNode& node)
{
    // Without an open file the node stays as the caller made it, and the read still counts as a
    // success.
    if (!mFile)
        return true;
    // The order is the format's: later steps overwrite what earlier ones set.
    ReadModelVisibility(node);
    ReadModelCulling(node);
    ReadModelTargets(node);
    ReadModelChildren(node);
    // This has to come before the channels: in the version-5 layout it also makes the user
    // properties that SetUserPropertiesFromTake looks up by channel name further down.
    ReadNodeAttribute(node);
    // Version 5 keeps limits and pivots in blocks of their own, the pivots being read only when
    // the option asks for them. In version 6 the pivots arrive as properties, and
    // ReadModelProperties copies them to the pivot set.
    if (IsVersion5()) {
        ReadModelLimits(node);
        if (Option(YStreamOptionsMox::ePivots))
            ReadModelPivots(node);
    } else {
        ReadModelProperties(node);
    }
    ReadModelLayerFlags(node);
    // The curves must be filled here, before SetUserPropertiesFromTake reads their values back
    // into the user properties.
    ReadModelChannels(node);
    if (IsVersion5())
        SetUserPropertiesFromTake(node);
    // Version-5 user properties are on the node by now, so the check for an existing handle keeps
    // them from being wrapped a second time.
    RegisterDynamicUserProperties(node);
    if (IsVersion5()) {
        // Old files name shape channels as they used to be.
        if (auto* geometry = dynamic_cast<YMoxGeometry*>(node.GetGeometry()))
            geometry->UpdateShapeChannels(node.GetDefaultTakeNode());
    }
    return true;
}

// The node starts out visible, and only the hidden text, compared without regard to case, changes
// that. The shading letter becomes its index in the table of letters.
void YMoxReaderMox::ReadModelVisibility(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    node.SetVisibility(true);
    if (f.FieldReadBegin(model::kHidden)) {
        if (YString(f.FieldReadString()).CompareNoCase(model::kHiddenValue) == 0)
            node.SetVisibility(false);
        f.FieldReadEnd();
    }
    int mode = 0;
    if (f.FieldReadBegin(model::kShading)) {
        const char letter = f.FieldReadChar();
        // The search starts at 1 because mode already holds 0: an absent field, an unlisted letter
        // and the table's first letter all end as 0, while the letter at index 2 gives mode 2.
        for (int m = 1; m < static_cast<int>(std::size(model::kShadingLetters)); ++m)
            if (letter == model::kShadingLetters[m])
                mode = m;
        f.FieldReadEnd();
    }
    node.SetShadingMode(mode);
}

// An absent field reads as an empty text, and a text the table does not list gives mode 0 instead
// of the -1 of the search.
void YMoxReaderMox::ReadModelCulling(YMoxNode& node)
{
    const int culling = IndexOf(model::kCullingTexts, mFile->FieldReadNamedString(model::kCulling, ""));
    node.SetCullingMode(culling < 0 ? 0 : culling);
}

// Targets leave only a name here, entered with this node in mLookAtTargets or mUpVectorTargets,
// while the two rotations are set on the node at once.
void YMoxReaderMox::ReadModelTargets(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    // A target is a node found by name once every model is read; a node that
    // named itself would aim at itself, which no evaluation can resolve.
    auto addTarget = [&](const char* field, YNameMap& map, const char* what) {
        if (!f.FieldReadBegin(field))
            return;
        // The text is copied because a later read may replace the one the field file returned. The
        // field is finished before the checks, so the early returns below leave nothing open.
        const YString name(f.FieldReadString());
        f.FieldReadEnd();
        if (name.IsEmpty())
            return;
        // The name in the file is brought into its prefixed form first, because that is the form
        // in which it is compared with the node's own name.
        if (BuildPrefixedName(GetNamePrefixTextOfKind(eMoxKindNode), name.Buffer()) == node.GetName()) {
            Note(YString(node.GetName().Buffer()) + ": " + what + " target naming the node itself refused");
            return;
        }
        map.Add(name.Buffer(), &node);
    };
    addTarget(model::kLookAtModel, mLookAtTargets, "look-at");
    YVector4 rotation;
    ReadVector(model::kPostTargetRotation, rotation);
    node.SetPostTargetRotation(rotation);
    // ReadVector leaves its argument alone when the field is absent, so without this reset a
    // missing up rotation would repeat the post rotation read just before.
    rotation = YVector4();
    ReadVector(model::kUpTargetRotation, rotation);
    node.SetUpTargetRotation(rotation);
    addTarget(model::kUpVectorModel, mUpVectorTargets, "up-vector");
}

// Children are kept as names on the parent; no node is looked up or linked at this point.
void YMoxReaderMox::ReadModelChildren(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    if (!f.FieldReadBegin(model::kChildren))
        return;
    // The values that are there, up to the first empty one.
    while (f.FieldReadGetRemainingCount() > 0) {
        const char* name = f.FieldReadString();
        // An empty name ends the list even when values remain: of "A", "" and "B" only "A" is
        // added. The loop is left with a break, not a return, so that the field is still finished
        // below.
        if (!name || !name[0])
            break;
        node.AddChildName(name);
    }
    f.FieldReadEnd();
}

// The two flags have opposite defaults: a model that states neither has multi-layer on and
// multi-take off.
void YMoxReaderMox::ReadModelLayerFlags(YMoxNode& node)
{
    node.SetMultiLayer(mFile->FieldReadNamedInt(common::kMultiLayer, 1) != 0);
    node.SetMultiTake(mFile->FieldReadNamedInt(model::kMultiTake, 0) != 0);
}

// Fills the curve tree of the default take with the defaults-only flag on; ReadTakeChannels runs
// the same loop with the flag off for the root it is given. A node without a default take, or a
// take without a curve node, reads no channels.
void YMoxReaderMox::ReadModelChannels(YMoxNode& node)
{
    YMoxTakeNode* take = node.GetDefaultTakeNode();
    if (take && take->GetCurveNode())
        ReadTakeChannelsInto(*take->GetCurveNode(), true);
}

void YMoxReaderMox::ReadTakeChannels(YFCurveNode& root)
{
    ReadTakeChannelsInto(root, false);
}

void YMoxReaderMox::ReadTakeChannelsInto(YFCurveNode& root, bool defaultsOnly)
{
    // Each call takes the next "Channel" field, so the loop ends with the
    // fields the block holds.
    while (mFile && YFCurveNode::RetrieveChild(*mFile, &root, defaultsOnly, true, true)) {
    }
}

// --- limits, pivots and properties -----------------------------------------------------------------

void YMoxReaderMox::ReadModelLimits(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    // Without this field the node's limits stay as they are. Once its block is entered, each limit
    // setting below is written, with a default where its own field is missing.
    if (!f.FieldReadBegin(limits::kLimits))
        return;
    if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
        // The accessor addresses the limits by a kind from 0 to 2, and the same number picks the
        // field names from the schema tables, so both must keep one order. Kind 2 is scaling.
        YMoxNodeLimitsAccessor accessor(&node.GetLimits());
        // A missing automatic flag counts as on, whereas a missing enable flag in the next loop
        // counts as off.
        for (int kind = 0; kind < 3; ++kind)
            accessor.SetAuto(kind, f.FieldReadNamedInt(limits::kAuto[kind], 1) != 0);
        for (int kind = 0; kind < 3; ++kind)
            accessor.SetEnable(kind, f.FieldReadNamedInt(limits::kEnable[kind], 0) != 0);
        // Scaling is neutral at 1, translation and rotation at 0.
        auto vectorOf = [&f](const char* const(&names)[3], double neutral) {
            // The three names are separate fields, so a missing one takes the neutral value alone:
            // a scaling minimum that states only its first component, as 0.5, becomes (0.5, 1, 1).
            // The fourth component is 0.
            return YVector4(f.FieldReadNamedDouble(names[0], neutral), f.FieldReadNamedDouble(names[1], neutral),
                            f.FieldReadNamedDouble(names[2], neutral), 0.0);
        };
        for (int kind = 0; kind < 3; ++kind)
            accessor.SetDefault(kind, vectorOf(limits::kDefault[kind], kind == 2 ? 1.0 : 0.0));
        for (int kind = 0; kind < 3; ++kind)
            accessor.SetMin(kind, vectorOf(limits::kMin[kind], kind == 2 ? 1.0 : 0.0));
        for (int kind = 0; kind < 3; ++kind)
            accessor.SetMax(kind, vectorOf(limits::kMax[kind], kind == 2 ? 1.0 : 0.0));
        accessor.SetRotationType(f.FieldReadNamedInt(limits::kRType, 1) != 0);
        accessor.SetRotationClampType(f.FieldReadNamedInt(limits::kRClampType, 0));
        // The axis is a direction and no scaling, so its missing components read as 0, while the
        // axis length below falls back to 1.
        accessor.SetRotationAxis(vectorOf(limits::kRotationAxis, 0.0));
        accessor.SetAxisLength(f.FieldReadNamedDouble(limits::kAxisLength, 1.0));
        f.FieldReadBlockEnd();
    }
    f.FieldReadEnd();
}

// Each vector starts from the value the node holds now: an absent field leaves it alone, and a
// field that is there replaces x, y and z but keeps the fourth component.
void YMoxReaderMox::ReadModelPivots(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    if (!f.FieldReadBegin(pivots::kPivots))
        return;
    if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
        (void)f.FieldReadNamedInt(common::kVersion, 0);
        // Each of the two sets is a field under its own name, and the loop index is also the set
        // number used on the node. A set the file does not hold is passed over with its state and
        // vectors unchanged.
        for (int set = 0; set < 2; ++set) {
            if (!f.FieldReadBegin(pivots::kSets[set]))
                continue;
            if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
                // The sense is turned round between file and node: a stored 1 gives state 0, a
                // stored 0 gives state 1, and an absent field leaves the state as it was.
                if (f.FieldReadBegin(pivots::kPivotEnabled)) {
                    // Enabled pivots are state 0.
                    node.SetPivotSetState(set, f.FieldReadInt() != 0 ? 0 : 1);
                    f.FieldReadEnd();
                }
                // The file's translation offset is kept as the node's rotation offset, so the two
                // names meet here on purpose.
                YVector4 v = node.GetRotationOffset(set);
                if (ReadVector(pivots::kTranslationOffset, v))
                    node.SetRotationOffset(set, v);
                v = node.GetRotationPivot(set);
                if (ReadVector(pivots::kRotationPivot, v))
                    node.SetRotationPivot(set, v);
                v = node.GetPreRotation(set);
                if (ReadVector(pivots::kPreRotation, v))
                    node.SetPreRotation(set, v);
                v = node.GetPostRotation(set);
                if (ReadVector(pivots::kPostRotation, v))
                    node.SetPostRotation(set, v);
                v = node.GetScalingPivot(set);
                if (ReadVector(pivots::kScalingPivot, v))
                    node.SetScalingPivot(set, v);
                f.FieldReadBlockEnd();
            }
            // This finishes the field of one set; the last call of the method finishes the field
            // that holds both. Each successful begin needs its own end, or the reads that follow
            // start from the wrong place.
            f.FieldReadEnd();
        }
        f.FieldReadBlockEnd();
    }
    f.FieldReadEnd();
}

// The values travel in one direction: from the file into the properties, then from the properties
// into the default take and the pivot set. Both copies must therefore follow the read, or they
// would carry the values from before it.
void YMoxReaderMox::ReadModelProperties(YMoxNode& node)
{
    std::vector<YProperty*> properties;
    node.GetAnimatableProperties(properties);
    (void)mFile->ReadProperties(properties, node.GetProperties());
    node.UpdateDefaultTakeFromProperties();
    node.CopyPivotPropertiesToPivotSet();
    // The block was read through every property of the set, which made
    // them all: those the file only gave values keep them in the set.
    if (YMoxNodeProperties* set = node.GetNodeProperties())
        (void)set->ReleaseUnusedProperties();
}

// --- the node attribute ------------------------------------------------------------------------

void YMoxReaderMox::ReadNodeAttribute(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    // Stays true for an untyped mesh and for the known types except the camera switcher.
    // ReadAttributeOfType clears it for a switcher and for an unknown type, and the user
    // properties of such a model are then not read.
    bool userProperties = true;
    if (f.FieldReadBegin(common::kType)) {
        // Copied because the body readers go on to read many other texts while the type is still
        // needed, here and in the note below.
        const YString type(f.FieldReadString());
        f.FieldReadEnd();
        if (!ReadAttributeOfType(node, type.Buffer(), userProperties))
            Note(YString(node.GetName().Buffer()) + ": attribute type \"" + type + "\" unknown, read without attribute");
    } else if (YMoxNodeAttribute* attribute = GetManager()->CreateMesh()) {
        // A model without a type is a mesh.
        if (auto* mesh = dynamic_cast<YMoxMesh*>(attribute))
            (void)ReadMesh(*mesh);
        // The answer of ReadMesh is not looked at: the mesh becomes the node's attribute whether
        // or not its geometry was read in full.
        Attach(node, attribute);
    }
    // Version-6 user properties have no fields of their own to read here;
    // RegisterDynamicUserProperties finds them later among the node's properties.
    if (userProperties && IsVersion5())
        ReadUserProperties(node);
    // The list serves one model. Entries left in it would still be there when the next model's
    // attribute is read.
    mModelTextures.clear();
}

// Matches the type by its exact text, has the manager create the attribute, then reads the body
// and attaches it. The answer is null for an unknown type and also when the manager creates
// nothing; in both cases the node keeps the attribute it had.
YMoxNodeAttribute* YMoxReaderMox::ReadAttributeOfType(YMoxNode& node, const char* type, bool& userProperties)
{
    YMoxObjectManager& manager = *GetManager();
    // The position in the table is the number given to SetMarkerType, so the entries must follow
    // the order of the marker types: the IK effector, third here, is type 2.
    static constexpr const char* kMarkers[] = {model::kMarkerType, model::kOpticalMarkerType,
                                               model::kIKEffectorType, model::kFKEffectorType};
    // The same rule holds here: ReadSkeletonBody compares the position with the eMoxSkeleton
    // constants, so moving an entry would give a skeleton another type and another body.
    static constexpr const char* kSkeletons[] = {model::kRootType, model::kLimbType, model::kLimbNodeType,
                                                 model::kEffectorType};
    if (std::strcmp(type, model::kNullType) == 0) {
        YMoxNull* null = manager.CreateNull();
        if (null) {
            ReadNullBody(*null);
            Attach(node, null);
        }
        return null;
    }
    if (const int marker = IndexOf(kMarkers, type); marker >= 0)
        return ReadMarkerAttribute(node, marker);
    if (const int skeleton = IndexOf(kSkeletons, type); skeleton >= 0)
        return ReadSkeletonAttribute(node, skeleton);
    YMoxNodeAttribute* attribute = nullptr;
    if (std::strcmp(type, geometry::kNurbType) == 0) {
        if ((attribute = manager.CreateNurb()) != nullptr) {
            // The cast guards only the reading of the body. The attribute is attached either way,
            // and the answer of ReadNurb does not change that.
            if (auto* nurb = dynamic_cast<YMoxNurb*>(attribute))
                (void)ReadNurb(*nurb);
            Attach(node, attribute);
        }
    } else if (std::strcmp(type, geometry::kPatchTypeText) == 0) {
        if ((attribute = manager.CreatePatch()) != nullptr) {
            if (auto* patch = dynamic_cast<YMoxPatch*>(attribute))
                (void)ReadPatch(*patch);
            Attach(node, attribute);
        }
    } else if (std::strcmp(type, model::kLightType) == 0) {
        if (YMoxLight* light = manager.CreateLight()) {
            // The assignment inside the argument also sets the value this method returns, so
            // leaving it out would make the caller report a light that was attached as an unknown
            // type.
            Attach(node, attribute = light);
            ReadLightBody(*light);
        }
    } else if (std::strcmp(type, model::kCameraType) == 0) {
        if (YMoxCamera* camera = manager.CreateCamera()) {
            (void)ReadCameraBody(*camera);
            Attach(node, attribute = camera);
        }
    } else if (std::strcmp(type, model::kCameraSwitcherType) == 0) {
        // Cleared before the switcher is created, so the user properties are left unread even when
        // the manager makes none.
        userProperties = false;
        if (YMoxCameraSwitcher* switcher = manager.CreateCameraSwitcher()) {
            Attach(node, attribute = switcher);
            (void)ReadCameraSwitcher(*switcher);
        }
    } else if (std::strcmp(type, model::kOpticalType) == 0) {
        // Nothing of a body is read for this type; attaching the new object is the whole step.
        if ((attribute = static_cast<YMoxNodeAttribute*>(manager.CreateOptical())) != nullptr)
            Attach(node, attribute);
    } else {
        userProperties = false;
        return nullptr;
    }
    return attribute;
}

// The type is set before the body is read because ReadMarkerBody asks the marker for it when it
// decides whether to read the IK reach values.
YMoxNodeAttribute* YMoxReaderMox::ReadMarkerAttribute(YMoxNode& node, int markerType)
{
    YMoxMarker* marker = GetManager()->CreateMarker();
    if (!marker)
        return nullptr;
    marker->SetMarkerType(markerType);
    Attach(node, marker);
    ReadMarkerBody(*marker);
    return marker;
}

// The skeleton's type number goes to ReadSkeletonBody as an argument too, since it selects which
// of the limb length, colour and outer size fields are read.
YMoxNodeAttribute* YMoxReaderMox::ReadSkeletonAttribute(YMoxNode& node, int skeletonType)
{
    YMoxSkeleton* skeleton = GetManager()->CreateSkeleton();
    if (!skeleton)
        return nullptr;
    skeleton->SetSkeletonType(skeletonType);
    ReadSkeletonBody(*skeleton, skeletonType);
    Attach(node, skeleton);
    return skeleton;
}

// Puts the attribute on the node and has the manager destroy the one it replaces. The comparison
// matters when the node already holds this attribute: without it the object just set would be
// destroyed.
void YMoxReaderMox::Attach(YMoxNode& node, YMoxNodeAttribute* attribute)
{
    YMoxNodeAttribute* replaced = node.SetNodeAttribute(attribute);
    if (replaced && replaced != attribute)
        (void)GetManager()->DestroyNodeAttribute(replaced);
}

// --- the small attribute bodies ------------------------------------------------------------------

void YMoxReaderMox::ReadNullBody(YMoxNull& null)
{
    YMoxFieldFile& f = *mFile;
    // A missing block, or a block without a size, leaves the size the null was created with.
    if (!f.FieldReadBegin(model::kProperties))
        return;
    if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
        if (f.FieldReadBegin(model::kSize)) {
            null.SetSize(f.FieldReadDouble());
            f.FieldReadEnd();
        }
        f.FieldReadBlockEnd();
    }
    f.FieldReadEnd();
}

// The limb length lies outside the properties block and is read for limbs alone; size and colour
// lie inside it. When a limb node has no such block, its outer size field is scaled instead, so a
// stored 0.5 becomes a size of 50.
void YMoxReaderMox::ReadSkeletonBody(YMoxSkeleton& skeleton, int skeletonType)
{
    YMoxFieldFile& f = *mFile;
    if (skeletonType == eMoxSkeletonLimb && f.FieldReadBegin(model::kLimbLength)) {
        (void)skeleton.SetLimbLength(f.FieldReadDouble());
        f.FieldReadEnd();
    }
    // An effector's body is a root's: its size, no colour.
    if (f.FieldReadBegin(model::kProperties)) {
        if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
            if (f.FieldReadBegin(model::kSize)) {
                skeleton.SetSize(f.FieldReadDouble());
                f.FieldReadEnd();
            }
            // Starting from the present colour is only a precaution, as the setter runs just when
            // a colour was read. The type tests come first, so for a root or an effector no colour
            // field is looked up at all.
            YMoxColor color = skeleton.GetColor();
            if (skeletonType != eMoxSkeletonRoot && skeletonType != eMoxSkeletonEffector &&
                ReadColor(model::kColor, color))
                (void)skeleton.SetColor(color);
            f.FieldReadBlockEnd();
        }
        f.FieldReadEnd();
    } else if (skeletonType == eMoxSkeletonLimbNode && f.FieldReadBegin(model::kSize)) {
        // Older limb nodes state their size in hundredths.
        skeleton.SetSize(f.FieldReadDouble() * 100.0);
        f.FieldReadEnd();
    }
}

void YMoxReaderMox::ReadMarkerBody(YMoxMarker& marker)
{
    YMoxFieldFile& f = *mFile;
    // Starts from the marker's own colour, so a file that gives none keeps its red, green and
    // blue.
    YMoxColor color = marker.GetColor();
    if (f.FieldReadBegin(model::kProperties)) {
        if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
            // The marker's current values serve as the defaults, so a missing look, size or label
            // flag changes nothing. The IK pivot is different: it starts from a fresh vector and
            // is set even when its field is absent.
            marker.SetLook(f.FieldReadNamedInt(model::kLook, marker.GetLook()));
            marker.SetSize(f.FieldReadNamedDouble(model::kSize, marker.GetSize()));
            ReadColor(model::kColor, color);
            YVector4 pivot;
            ReadVector(model::kIKPivot, pivot);
            marker.SetIKPivot(pivot);
            marker.SetShowLabel(f.FieldReadNamedInt(model::kShowLabel, marker.GetShowLabel() ? 1 : 0) != 0);
            f.FieldReadBlockEnd();
        }
        f.FieldReadEnd();
    } else {
        // Only a marker with no properties field at all comes here. One whose block merely lacks a
        // colour keeps the colour it has.
        ReadMarkerColorChannel(color);
    }
    marker.SetColor(color);
    // The reach values are read for IK effectors alone. Their fields lie beside the properties
    // block, not inside it, so they are read after the block has been left.
    if (marker.GetMarkerType() != eMoxMarkerIKEffector)
        return;
    marker.SetDefaultIKReachTranslation(f.FieldReadNamedDouble(model::kIKReachTranslation, 0.0));
    marker.SetDefaultIKReachRotation(f.FieldReadNamedDouble(model::kIKReachRotation, 0.0));
    // A version-6 marker's properties are those its file listed: adding
    // two would make writing what was read give another file.
    if (IsVersion5())
        EnsureIKReachProperties(marker);
}

void YMoxReaderMox::ReadMarkerColorChannel(YMoxColor& color)
{
    // Older markers keep their colour only as the defaults of the "Color"
    // channel's "X", "Y" and "Z".
    YMoxFieldFile& f = *mFile;
    // Each component starts from the caller's value, which then also serves as the default for a
    // component channel that states none.
    double rgb[3] = {color.red, color.green, color.blue};
    // Each begin moves on to the next channel field, so channels with other names are finished and
    // passed over until the colour is found or none is left. That movement is why the fields are
    // rewound at the end.
    while (f.FieldReadBegin(take::kChannel)) {
        if (std::strcmp(f.FieldReadString(), model::kColor) != 0) {
            f.FieldReadEnd();
            continue;
        }
        if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
            while (f.FieldReadBegin(take::kChannel)) {
                // The position in the list of component names is also the slot in rgb: the third
                // name fills rgb[2]. Any other name gives -1, and its channel is finished without
                // being read.
                const int component = IndexOf(model::kColorComponents, f.FieldReadString());
                if (component >= 0 && f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
                    rgb[component] = f.FieldReadNamedDouble(model::kChannelDefault, rgb[component]);
                    f.FieldReadBlockEnd();
                }
                f.FieldReadEnd();
            }
            f.FieldReadBlockEnd();
        }
        f.FieldReadEnd();
        // The first colour channel settles the matter; a second one of the same name is not looked
        // at.
        break;
    }
    // The model's channels are read again later, from the first.
    f.FieldReadRewind();
    // The colour is rebuilt even when no channel was found, so the fourth component becomes 1
    // while the other three keep the caller's values.
    color = YMoxColor(rgb[0], rgb[1], rgb[2], 1.0);
}

// Called only for IK effectors of the version-5 layout, after their reach values have been set,
// because those values are what the new properties are given.
void YMoxReaderMox::EnsureIKReachProperties(YMoxMarker& marker)
{
    YMoxMarkerProperties* set = marker.GetProperties();
    if (!set)
        return;
    // Each is made holding the reach just read: a write takes the default
    // channels' values from the properties of the same name.
    const std::pair<const char*, double> reaches[] = {
        {model::kIKReachTranslationProperty, marker.GetDefaultIKReachTranslation()},
        {model::kIKReachRotationProperty, marker.GetDefaultIKReachRotation()}};
    for (const auto& [name, reach] : reaches) {
        // A property the set already holds keeps its value and flags, so a second call adds
        // nothing.
        if (set->FindProperty(name))
            continue;
        const YDataType* type = YDataType::Find(name);
        YProperty* property = set->CreateProperty(name, YDataType::GetPropertyType(type), type, false, false, nullptr);
        if (!property)
            continue;
        property->ModifyDefinitionFlag(YPropertyDef::kAnimatable, true);
        property->ModifyFlag(YProperty::kAnimated, true);
        static_cast<void>(property->SetDouble(reach));
    }
}

// Colour, intensity, cone angle and fog are read only above version 201: 202 reads them, 201
// leaves the light's defaults alone. In such a light a missing colour keeps the default, but a
// missing intensity, cone angle or fog is set to 0.
void YMoxReaderMox::ReadLightBody(YMoxLight& light)
{
    YMoxFieldFile& f = *mFile;
    if (f.FieldReadNamedInt(model::kLightTypeVersion, 0) > 201) {
        YMoxColor color = light.GetDefaultColor();
        if (ReadColor(model::kColor, color))
            light.SetDefaultColor(color);
        light.SetDefaultIntensity(f.FieldReadNamedDouble(model::kIntensity, 0.0));
        light.SetDefaultConeAngle(f.FieldReadNamedDouble(model::kConeAngle, 0.0));
        light.SetDefaultFog(f.FieldReadNamedDouble(model::kFog, 0.0));
    }
    light.SetLightType(f.FieldReadNamedInt(model::kLightTypeField, 0));
    light.SetCastLight(f.FieldReadNamedInt(model::kCastLight, 1) != 0);
}

// --- the camera ---------------------------------------------------------------------------------

bool YMoxReaderMox::ReadCameraBody(YMoxCamera& camera)
{
    if (!mFile)
        return true;
    // In the version-5 layout the body follows its record's own "Version"
    // (a "Model" record's, a producer camera's): the camera's is the last.
    const int versions = IsVersion5() ? mFile->FieldReadGetInstanceCount(common::kVersion) : 0;
    // With three "Version" fields in the record, versions is 3 and instance 2, the last, is read.
    // With one or none, and in the version-6 layout where the count is taken as 0, the plain named
    // read answers instead.
    int version = 0;
    if (versions > 1 && mFile->FieldReadBeginInstance(common::kVersion, versions - 1)) {
        version = mFile->FieldReadInt();
        mFile->FieldReadEnd();
    } else {
        version = mFile->FieldReadNamedInt(common::kVersion, 0);
    }
    YVector4 v(0.0, 0.0, 0.0, 1.0);
    if (ReadVector(camera::kPosition, v))
        camera.SetPosition(v);
    // The fourth component has to be put back to 1 along with the rest, since ReadVector fills
    // only x, y and z. The setter is called only when the field was there, so an absent vector
    // leaves the camera's own.
    v = YVector4(0.0, 0.0, 0.0, 1.0);
    if (ReadVector(camera::kUp, v))
        camera.SetUpVector(v);
    v = YVector4(0.0, 0.0, 0.0, 1.0);
    if (ReadVector(camera::kLookAt, v))
        camera.SetInterestPosition(v);
    // From here on the layouts differ: a version-6 body adds only the information flag and the two
    // audio settings, while a version-5 body also states its lens and display settings as fields.
    if (IsVersion5())
        ReadCameraVersion5Fields(camera, version);
    camera.SetShowInfoOnMoving(ReadFlag(camera::kShowInfoOnMoving, true));
    camera.SetShowAudio(ReadFlag(camera::kShowAudio, false));
    // Unlike the vectors above, this colour is set even when the field is absent, and is then
    // opaque green.
    YMoxColor audio(0.0, 1.0, 0.0, 1.0);
    ReadColor(camera::kAudioColor, audio);
    camera.SetAudioColor(audio);
    if (IsVersion5())
        ReadCameraDisplayFields(camera);
    return true;
}

// The version passed in is the camera's own, as ReadCameraBody found it, not that of the file. It
// decides how the aspect is stored, whether the background is a media name or a clip texture, and
// whether the lens is given by focal length or by angle.
void YMoxReaderMox::ReadCameraVersion5Fields(YMoxCamera& camera, int version)
{
    YMoxFieldFile& f = *mFile;
    camera.SetRoll(f.FieldReadNamedDouble(camera::kRoll, 0.0));
    camera.SetProjectionType(f.FieldReadNamedInt(camera::kType, 0));
    // Aspect sizes became doubles with camera version 117.
    const bool doubles = version >= 117;
    const double aspectH = doubles ? f.FieldReadNamedDouble(camera::kAspectH, 0.0) : f.FieldReadNamedInt(camera::kAspectH, 0);
    const double aspectW = doubles ? f.FieldReadNamedDouble(camera::kAspectW, 0.0) : f.FieldReadNamedInt(camera::kAspectW, 0);
    // The setter takes the width before the height, the reverse of the order in which the two were
    // read above.
    camera.SetAspect(f.FieldReadNamedInt(camera::kAspectType, 0), aspectW, aspectH);
    camera.SetPixelRatio(f.FieldReadNamedDouble(camera::kPixelRatio, 1.0));
    // Adding 1 shifts the table so that 0 is left for a missing or unlisted name: the first name
    // gives 1, the second 2.
    camera.SetFormat(IndexOf(camera::kFormatNames, f.FieldReadNamedString(camera::kFormatName, "")) + 1);
    camera.SetCameraLock(f.FieldReadNamedInt(camera::kCameraLock, 0) != 0);
    camera.SetApertureMode(f.FieldReadNamedInt(camera::kApertureMode, 0));
    if (f.FieldReadBegin(camera::kCameraAperture)) {
        // One field holds both sizes, the width first. The values are taken by position, so these
        // two calls cannot change places.
        camera.SetApertureWidth(f.FieldReadDouble());
        camera.SetApertureHeight(f.FieldReadDouble());
        f.FieldReadEnd();
    }
    camera.SetSqueezeRatio(f.FieldReadNamedDouble(camera::kSqueezeRatio, 0.0));
    const YString aperture(f.FieldReadNamedString(camera::kApertureFormat, ""));
    // Absent and unknown are told apart here: an empty text gives format 4, a text the table does
    // not list gives 0, and the third entry of the table gives 3.
    camera.SetApertureFormat(aperture.IsEmpty() ? 4 : IndexOf(camera::kApertureFormats, aperture.Buffer()) + 1);
    camera.SetNearPlane(f.FieldReadNamedDouble(camera::kNearPlane, 10.0));
    camera.SetFarPlane(f.FieldReadNamedDouble(camera::kFarPlane, 4000.0));
    // The focal length came with camera version 210; before it the angle.
    if (version >= 210)
        camera.SetFocalLength(f.FieldReadNamedDouble(camera::kFocalLength, 35.0));
    else
        camera.SetFocalLengthFromFieldOfView(f.FieldReadNamedDouble(camera::kAperture, 0.0));
    // These fields have no default: each setter runs only when its field is there, so the camera
    // otherwise keeps its value. Each row pairs a field with its setter.
    const std::pair<const char*, void (YMoxCamera::*)(double)> optional[] = {
        {camera::kFieldOfViewX, &YMoxCamera::SetFieldOfViewX},
        {camera::kFieldOfViewY, &YMoxCamera::SetFieldOfViewY},
        {camera::kOpticalCenterX, &YMoxCamera::SetOpticalCenterX},
        {camera::kOpticalCenterY, &YMoxCamera::SetOpticalCenterY},
        {camera::kTurnTable, &YMoxCamera::SetTurnTable}};
    for (const auto& [name, set] : optional) {
        if (f.FieldReadBegin(name)) {
            (camera.*set)(f.FieldReadDouble());
            f.FieldReadEnd();
        }
    }
    if (version >= 200)
        camera.SetBackgroundMediaName(f.FieldReadNamedString(camera::kMedia, ""));
    // The clip's texture overrides the background texture.
    for (const char* field : {camera::kBackgroundTexture, camera::kVideoClipTexture}) {
        // The comparison is between pointers, not texts, and works because the list holds the
        // constant itself. From version 200 on the clip field is skipped, the media name above
        // being read instead. The version test stands before the begin, since a field begun and
        // then skipped would never be finished.
        if ((field == camera::kVideoClipTexture && version >= 200) || !f.FieldReadBegin(field))
            continue;
        const YString name(f.FieldReadString());
        f.FieldReadEnd();
        camera.SetBackgroundTextureName(name.Buffer());
        // An empty name still reaches the camera but is not entered in the map, which pairs each
        // name with the camera that uses it.
        if (!name.IsEmpty())
            mCameraBackgrounds.Add(name.Buffer(), &camera);
    }
}

// The settings read directly here are written whether their fields exist or not, so an absent
// field replaces the camera's value with the default given in the call.
void YMoxReaderMox::ReadCameraDisplayFields(YMoxCamera& camera)
{
    YMoxFieldFile& f = *mFile;
    camera.SetViewFrustumPlane(f.FieldReadNamedInt(camera::kViewFrustumPlane, 2));
    camera.SetBackgroundMode(f.FieldReadNamedInt(camera::kBackgroundMode, 0));
    camera.SetForegroundTransparent(ReadFlag(camera::kForegroundTransparent, true));
    camera.SetBackgroundThreshold(f.FieldReadNamedDouble(camera::kBackgroundThreshold, 0.5));
    camera.SetDisplayMode(f.FieldReadNamedInt(camera::kDisplayMode, 6));
    camera.SetViewFrustumPlaneDistance(f.FieldReadNamedDouble(camera::kViewFrustumPlaneDistance, 100.0));
    camera.SetViewFrustumPlaneDistanceMode(f.FieldReadNamedInt(camera::kViewFrustumPlaneDistanceMode, 0));
    // Each row holds the field, its value when absent and the setter. The defaults differ from row
    // to row, so a new flag has to state its own.
    const std::tuple<const char*, bool, void (YMoxCamera::*)(bool)> flags[] = {
        {camera::kViewLookAt, true, &YMoxCamera::SetViewLookAt},
        {camera::kViewFrustum, false, &YMoxCamera::SetViewFrustum},
        {camera::kShowGrid, true, &YMoxCamera::SetShowGrid},
        {camera::kShowAzimut, true, &YMoxCamera::SetShowAzimut},
        {camera::kShowName, true, &YMoxCamera::SetShowName},
        {camera::kShowTimeCode, false, &YMoxCamera::SetShowTimeCode},
        {camera::kDisplaySafeArea, false, &YMoxCamera::SetDisplaySafeArea},
        {camera::kDisplaySafeAreaOnRender, false, &YMoxCamera::SetDisplaySafeAreaOnRender},
        {camera::kUseFrameColor, false, &YMoxCamera::SetUseFrameColor}};
    for (const auto& [name, byDefault, set] : flags)
        (camera.*set)(ReadFlag(name, byDefault));
    camera.SetSafeAreaStyle(f.FieldReadNamedInt(camera::kSafeAreaStyle, 1));
    YMoxColor color(0.0, 0.0, 0.0, 1.0);
    ReadColor(camera::kBackgroundColor, color);
    camera.SetBackgroundColor(color);
    // ReadColor leaves the colour alone when the field is absent; without this new start a missing
    // frame colour would repeat the background colour.
    color = YMoxColor(0.3, 0.3, 0.3, 1.0);
    ReadColor(camera::kFrameColor, color);
    camera.SetFrameColor(color);
    ReadCameraAndLens(camera);
}

// Each group in this block is one field with several values, and a group that is absent leaves the
// camera's settings for it unchanged.
void YMoxReaderMox::ReadCameraAndLens(YMoxCamera& camera)
{
    YMoxFieldFile& f = *mFile;
    if (!f.FieldReadBegin(camera::kCameraAndLens))
        return;
    if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
        // The values are read by position: the switch, the focus source, the angle, then the
        // distance. Exchanging two of these calls would put each value into the other's setting.
        if (f.FieldReadBegin(camera::kDepthOfField)) {
            camera.SetUseDepthOfField(f.FieldReadInt() != 0);
            camera.SetFocusSource(f.FieldReadInt());
            camera.SetFocusAngle(f.FieldReadDouble());
            camera.SetFocusDistance(f.FieldReadDouble());
            f.FieldReadEnd();
        }
        if (f.FieldReadBegin(camera::kAntialiasing)) {
            camera.SetUseAntialiasing(f.FieldReadInt() != 0);
            camera.SetAntialiasingMethod(f.FieldReadInt());
            camera.SetAntialiasingIntensity(f.FieldReadDouble());
            f.FieldReadEnd();
        }
        if (f.FieldReadBegin(camera::kOverSampling)) {
            camera.SetFrameSamplingCount(f.FieldReadInt());
            camera.SetFrameSamplingType(f.FieldReadInt());
            camera.SetUseAccumulationBuffer(f.FieldReadInt() != 0);
            f.FieldReadEnd();
        }
        // This setting is a field of its own and, unlike the groups above, is written even when
        // absent, as 1.
        camera.SetUseOverSamplingTime(f.FieldReadNamedInt(camera::kUseOverSamplingTime, 1));
        f.FieldReadBlockEnd();
    }
    f.FieldReadEnd();
}

// --- user properties --------------------------------------------------------------------------------

void YMoxReaderMox::ReadUserProperties(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    // Each begin takes the next user property field, so the loop ends when none is left. A field
    // without a block makes no property but is still finished.
    while (f.FieldReadBegin(model::kUserProperty)) {
        if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
            ReadUserProperty(node);
            f.FieldReadBlockEnd();
        }
        f.FieldReadEnd();
    }
}

void YMoxReaderMox::ReadUserProperty(YMoxNode& node)
{
    YMoxFieldFile& f = *mFile;
    // The name is the one the user gave: the type travels in its own field,
    // and the take's channels of the property carry the same name.
    const YString name(f.FieldReadNamedString(userproperty::kName, userproperty::kDefaultName));
    // Both texts are copied, as the name was, because all three must still be there together when
    // the property is created after the last read.
    const YString type(f.FieldReadNamedString(userproperty::kType, ""));
    const YString label(f.FieldReadNamedString(userproperty::kLabel, ""));
    YMoxUserProperty* property = GetManager()->CreateUserPropertyByName(name.Buffer(), type.Buffer(), label.Buffer());
    if (!property)
        return;
    property->ModifyFlag(YMoxUserProperty::kUserDefined | YMoxUserProperty::kAnimatable, true);
    // The property joins the node before its value is read, so one of a type the switch does not
    // handle is still there, with its limits but without a value from the file.
    node.AddUserProperty(property);
    YVector4 v;
    // Missing values are treated by type: a flag or a number is set to 0, while a colour or a
    // vector keeps what the property was created with.
    switch (property->GetType()) {
    case eUserBool:
        property->SetBool(f.FieldReadNamedInt(userproperty::kValue, 0) != 0 ? 1 : 0);
        break;
    case eUserReal:
        property->SetDouble(f.FieldReadNamedDouble(userproperty::kValue, 0.0));
        break;
    case eUserColor: {
        YMoxColor color;
        if (ReadColor(userproperty::kValue, color))
            property->SetColor(color);
        break;
    }
    case eUserInteger:
        property->SetInteger(f.FieldReadNamedInt(userproperty::kValue, 0));
        break;
    case eUserVector:
        if (ReadVector(userproperty::kValue, v))
            property->SetVector(v.x, v.y, v.z);
        break;
    default:
        break;
    }
    // A missing limit becomes an infinity of the matching sign and so bounds nothing.
    property->SetMinLimit(f.FieldReadNamedDouble(userproperty::kMin, -std::numeric_limits<double>::infinity()));
    property->SetMaxLimit(f.FieldReadNamedDouble(userproperty::kMax, std::numeric_limits<double>::infinity()));
}

// Takes the values of user properties back from the curves, matching channel and property by name.
// It relies on ReadUserProperties having made the properties and on ReadModelChannels having
// filled the take.
void YMoxReaderMox::SetUserPropertiesFromTake(YMoxNode& node)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurveNode* root = take ? take->GetCurveNode() : nullptr;
    if (!root)
        return;
    // Walked from the take's channels: a user property without a channel
    // needs nothing, and the node's own properties, listed as user
    // properties on demand, get no handle made for nothing.
    for (int i = 0; i < root->GetChildCount(); ++i) {
        YFCurveNode* channel = root->GetChild(i);
        YMoxUserProperty* property = channel ? node.FindUserProperty(channel->GetName()) : nullptr;
        if (!property)
            continue;
        // Exactly three child channels are taken as a vector; otherwise the channel's own curve
        // gives a single number. A channel with neither leaves the property as it was read.
        if (channel->GetChildCount() == 3) {
            double xyz[3];
            for (int k = 0; k < 3; ++k) {
                YFCurveNode* component = channel->GetChild(k);
                // A component without a curve counts as 0, so curves holding 2 and 5 in the first
                // and third place give (2, 0, 5).
                xyz[k] = component && component->GetFCurve() ? component->GetFCurve()->GetValue() : 0.0;
            }
            property->SetVector(xyz[0], xyz[1], xyz[2]);
        } else if (channel->GetFCurve()) {
            property->SetDouble(channel->GetFCurve()->GetValue());
        }
    }
    // The transform channels lie one level deeper, under "Transform", and bear single letters
    // instead of property names. The loop above cannot match them, so this table links the two.
    static constexpr const char* kTransform[][2] = {
        {"Lcl Translation", "T"}, {"Lcl Rotation", "R"}, {"Lcl Scaling", "S"}};
    YFCurveNode* transform = root->Find("Transform");
    YMoxPropertyHandler* set = node.GetProperties();
    for (int t = 0; t < 3 && transform && set; ++t) {
        // The set is asked first, so that a user property is looked up only where the set really
        // holds the property.
        YMoxUserProperty* property = set->FindProperty(kTransform[t][0]) ? node.FindUserProperty(kTransform[t][0]) : nullptr;
        YFCurveNode* channel = property ? transform->Find(kTransform[t][1]) : nullptr;
        if (!channel || channel->GetChildCount() != 3)
            continue;
        // A scaling component without a curve must read as 1: with 0 it would flatten the node
        // along that axis.
        const double neutral = t == 2 ? 1.0 : 0.0;
        double xyz[3];
        for (int k = 0; k < 3; ++k) {
            YFCurveNode* component = channel->GetChild(k);
            xyz[k] = component && component->GetFCurve() ? component->GetFCurve()->GetValue() : neutral;
        }
        property->SetVector(xyz[0], xyz[1], xyz[2]);
    }
}

// The second argument is the index of the first property to look at, a negative one counting as 0.
// A caller that passes the count taken before the read, say 12, gets only the properties from
// index 12 on wrapped, those the read added.
void YMoxReaderMox::RegisterDynamicUserProperties(YMoxObject& object, int first)
{
    YMoxPropertyHandler* set = object.GetProperties();
    YMoxObjectManager* manager = GetManager();
    if (!set || !manager)
        return;
    // By index: adding a user property may add channels, never properties.
    for (int i = first < 0 ? 0 : first; i < set->GetPropertyCount(); ++i) {
        if (set->IsPropertySlot(i))
            continue; // a declared member not made yet
        YProperty* property = set->GetProperty(i);
        // A property that already has a user property is passed over, so running this twice on one
        // object adds nothing the second time.
        if (!property || !IsRunTimeProperty(*property) || object.HasUserPropertyFor(property))
            continue;
        if (YMoxUserProperty* wrapped = manager->CreateUserProperty(property))
            object.AddUserProperty(wrapped);
    }
}

// --- generic nodes -----------------------------------------------------------------------------------

bool YMoxReaderMox::ReadGenericNode(YMoxGenericNode& node)
{
    if (!mFile)
        return true;
    (void)mFile->FieldReadNamedInt(common::kVersion, version::kGenericNode);
    (void)mFile->ReadProperties(std::vector<YProperty*>(), node.GetProperties());
    // No list of known properties was handed to the read above, so its values went into the node's
    // set alone. The properties made there at run time get their user properties here.
    RegisterDynamicUserProperties(node);
    return true;
}

// --- small readers -----------------------------------------------------------------------------------

bool YMoxReaderMox::ReadVector(const char* name, YVector4& vector)
{
    // Answers false and leaves the vector untouched when the field is absent, which lets callers
    // put their default in beforehand. The fourth component is not written in either case.
    YMoxFieldFile& f = *mFile;
    if (!f.FieldReadBegin(name))
        return false;
    // A value past the last one reads as 0, so a field that holds only 4 gives (4, 0, 0), not the
    // caller's y and z.
    vector.x = f.FieldReadDouble();
    vector.y = f.FieldReadDouble();
    vector.z = f.FieldReadDouble();
    f.FieldReadEnd();
    return true;
}

bool YMoxReaderMox::ReadColor(const char* name, YMoxColor& color)
{
    // Read into a vector of its own, so the caller's colour changes only when the field is there.
    // The file gives three components; the fourth becomes 1 even if the caller's colour held
    // another value.
    YVector4 rgb;
    if (!ReadVector(name, rgb))
        return false;
    color = YMoxColor(rgb.x, rgb.y, rgb.z, 1.0);
    return true;
}

bool YMoxReaderMox::ReadFlag(const char* name, bool defaultValue)
{
    // Any number other than 0 counts as true, so 2 or -1 sets the flag just as 1 does.
    return mFile->FieldReadNamedInt(name, defaultValue ? 1 : 0) != 0;
}
