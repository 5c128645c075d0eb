// Node properties: the property set of a node.
//
// YMoxNodeProperties carries every named property of a node, is the plug
// through which the node is connected to its parent, children and other
// scene objects, and holds the node's two pivot sets (YMoxPivotSet.h). The
// node makes exactly one and destroys it with itself; the set only borrows
// its owner node. Its property list is the node's vocabulary: the native file
// writes and reads node properties by these names, the take nodes bind their
// channels to the four animatable ones, and the pivot and limit copies below
// move values between the properties, pivot set 0 and the node's limits.
//
// The 54 properties, in list order, with their defaults and flags, are the
// one table Y_MOX_NODE_PROPERTY_TABLE: 48 plain properties held as members
// and bound to a setter and getter of the set, two object lists (the look-at
// and up-vector targets, accepting node property sets as sources only), and
// four animatable properties made at run time and owned through the list.
// A plain property's value lives in the property itself; the set's setters
// and getters store and read it without events and without side effects, so
// the property system reads and writes it through them. The plain defaults
// are those after ResetTransformProperties, which the node runs right after
// making the set.
//
// The class record registers through RegisterClassRecord, called once at
// start-up, not from a static initialiser, so that its id does not depend
// on the order in which the library's units are initialised.
#pragma once

#include <cstdint>
#include <memory>

#include "object/YMoxPropertyHandler.h"
#include "object/YPropertyObjectList.h"
#include "object/YTypedProperty.h"
#include "scene/node/YMoxPivotSet.h"

class YMoxNode;
class YMoxNodeLimits;

// Inheritance types of the node property "InheritType"; 1 shares the text
// of 0.
enum EMoxInheritType : int32_t {
    eInheritRrSs = 0,
    eInheritRrSsAlso = 1,
    eInheritRrs = 2,
};
constexpr int kMoxInheritTypeCount = 3;

// The enum text of "InheritType"; null outside 0 .. 2.
const char* GetInheritTypeName(int value);

// Kinds of the table's rows, as property kinds of YTypedProperty.
using YMoxNodeKindBool = bool;
using YMoxNodeKindDouble = double;
using YMoxNodeKindVector = YPropertyKind::Vector3D;
using YMoxNodeKindRotationOrder = EMoxRotationOrder;
using YMoxNodeKindInheritType = EMoxInheritType;

// The node properties in list order: X(group, kind, member, name, default,
// property flags). Groups: Transform (plain, reset by
// ResetTransformProperties), Display (plain, set at construction), List
// (object list), Animated (made at run time, the name being its data type;
// the kind says its value type). The default is every component of a vector
// (w is 1). Flag 16 (YProperty::kNotSaved) keeps a property out of files.
#define Y_MOX_NODE_PROPERTY_TABLE(X)                                                            \
    X(Transform, Bool, QuaternionInterpolate, "QuaternionInterpolate", 0, 0)                    \
    X(Transform, Vector, RotationOffset, "RotationOffset", 0, 0)                                \
    X(Transform, Vector, RotationPivot, "RotationPivot", 0, 0)                                  \
    X(Transform, Vector, RotationPivotUpdateOffset, "RotationPivotUpdateOffset", 0, 16)         \
    X(Transform, Vector, ScalingOffset, "ScalingOffset", 0, 0)                                  \
    X(Transform, Vector, ScalingPivot, "ScalingPivot", 0, 0)                                    \
    X(Transform, Vector, ScalingPivotUpdateOffset, "ScalingPivotUpdateOffset", 0, 16)           \
    X(Transform, Bool, TranslationActive, "TranslationActive", 0, 0)                            \
    X(Transform, Vector, TranslationMin, "TranslationMin", 0, 0)                                \
    X(Transform, Vector, TranslationMax, "TranslationMax", 0, 0)                                \
    X(Transform, Bool, TranslationMinX, "TranslationMinX", 0, 0)                                \
    X(Transform, Bool, TranslationMinY, "TranslationMinY", 0, 0)                                \
    X(Transform, Bool, TranslationMinZ, "TranslationMinZ", 0, 0)                                \
    X(Transform, Bool, TranslationMaxX, "TranslationMaxX", 0, 0)                                \
    X(Transform, Bool, TranslationMaxY, "TranslationMaxY", 0, 0)                                \
    X(Transform, Bool, TranslationMaxZ, "TranslationMaxZ", 0, 0)                                \
    X(Transform, RotationOrder, RotationOrder, "RotationOrder", 0, 0)                           \
    X(Transform, Bool, RotationSpaceForLimitOnly, "RotationSpaceForLimitOnly", 0, 0)            \
    X(Transform, Double, RotationStiffnessX, "RotationStiffnessX", 0, 0)                        \
    X(Transform, Double, RotationStiffnessY, "RotationStiffnessY", 0, 0)                        \
    X(Transform, Double, RotationStiffnessZ, "RotationStiffnessZ", 0, 0)                        \
    X(Transform, Double, AxisLen, "AxisLen", 0, 0)                                              \
    X(Transform, Vector, PreRotation, "PreRotation", 0, 0)                                      \
    X(Transform, Vector, PostRotation, "PostRotation", 0, 0)                                    \
    X(Transform, Bool, RotationActive, "RotationActive", 0, 0)                                  \
    X(Transform, Vector, RotationMin, "RotationMin", 0, 0)                                      \
    X(Transform, Vector, RotationMax, "RotationMax", 0, 0)                                      \
    X(Transform, Bool, RotationMinX, "RotationMinX", 0, 0)                                      \
    X(Transform, Bool, RotationMinY, "RotationMinY", 0, 0)                                      \
    X(Transform, Bool, RotationMinZ, "RotationMinZ", 0, 0)                                      \
    X(Transform, Bool, RotationMaxX, "RotationMaxX", 0, 0)                                      \
    X(Transform, Bool, RotationMaxY, "RotationMaxY", 0, 0)                                      \
    X(Transform, Bool, RotationMaxZ, "RotationMaxZ", 0, 0)                                      \
    X(Transform, InheritType, InheritType, "InheritType", 0, 0)                                 \
    X(Transform, Bool, ScalingActive, "ScalingActive", 0, 0)                                    \
    X(Transform, Vector, ScalingMin, "ScalingMin", 0, 0)                                        \
    X(Transform, Vector, ScalingMax, "ScalingMax", 0, 0)                                        \
    X(Transform, Bool, ScalingMinX, "ScalingMinX", 0, 0)                                        \
    X(Transform, Bool, ScalingMinY, "ScalingMinY", 0, 0)                                        \
    X(Transform, Bool, ScalingMinZ, "ScalingMinZ", 0, 0)                                        \
    X(Transform, Bool, ScalingMaxX, "ScalingMaxX", 0, 0)                                        \
    X(Transform, Bool, ScalingMaxY, "ScalingMaxY", 0, 0)                                        \
    X(Transform, Bool, ScalingMaxZ, "ScalingMaxZ", 0, 0)                                        \
    X(Transform, Vector, GeometricTranslation, "GeometricTranslation", 0, 0)                    \
    X(Transform, Vector, GeometricRotation, "GeometricRotation", 0, 0)                          \
    X(Transform, Vector, GeometricScaling, "GeometricScaling", 1, 0)                            \
    X(List, Object, LookAtProperty, "LookAtProperty", 0, 0)                                     \
    X(List, Object, UpVectorProperty, "UpVectorProperty", 0, 0)                                 \
    X(Display, Bool, Show, "Show", 1, 0)                                                        \
    X(Display, Bool, NegativePercentShapeSupport, "NegativePercentShapeSupport", 1, 0)          \
    X(Animated, Vector, LclTranslation, "Lcl Translation", 0, 0)                                \
    X(Animated, Vector, LclRotation, "Lcl Rotation", 0, 0)                                      \
    X(Animated, Vector, LclScaling, "Lcl Scaling", 1, 0)                                        \
    X(Animated, Double, Visibility, "Visibility", 1, 0)

// Members and accessors of the plain rows: Set<Member> and Get<Member> store
// and read the property's own value without events; <Member>Property is the
// property. Object lists: Get<Member>(i) and Set<Member>(i, object) read and
// write the list's i-th object.
#define Y_MOX_NODE_PLAIN_MEMBER(Kind, Member)                                                   \
public:                                                                                         \
    void Set##Member(const YTypedProperty<YMoxNodeKind##Kind>::Value& value)                   \
    {                                                                                           \
        StoreWithoutEvents(m##Member, value);                                                   \
    }                                                                                           \
    YTypedProperty<YMoxNodeKind##Kind>::Value Get##Member() const { return m##Member.GetStored(); } \
    YTypedProperty<YMoxNodeKind##Kind>& Member##Property() { return m##Member; }               \
                                                                                                \
private:                                                                                        \
    YTypedProperty<YMoxNodeKind##Kind> m##Member;
#define Y_MOX_NODE_MEMBER_Transform(Kind, Member) Y_MOX_NODE_PLAIN_MEMBER(Kind, Member)
#define Y_MOX_NODE_MEMBER_Display(Kind, Member) Y_MOX_NODE_PLAIN_MEMBER(Kind, Member)
#define Y_MOX_NODE_MEMBER_List(Kind, Member)                                                    \
public:                                                                                         \
    YObject* Get##Member(int index) { return m##Member.GetAt(index); }                          \
    [[nodiscard]] bool Set##Member(int index, YPlug* object) { return m##Member.SetAt(index, object); } \
    YPropertyObjectList& Member##Property() { return m##Member; }                               \
                                                                                                \
private:                                                                                        \
    YPropertyObjectList m##Member;
#define Y_MOX_NODE_MEMBER_Animated(Kind, Member)
#define Y_MOX_NODE_MEMBER(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_MEMBER_##Group(Kind, Member)

// Number of rows of the table.
#define Y_MOX_NODE_COUNT_ROW(Group, Kind, Member, Name, Default, Flags) +1
constexpr int kMoxNodePropertyCount = 0 Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_COUNT_ROW);
#undef Y_MOX_NODE_COUNT_ROW

// Final: YMoxNode::FromPlug knows a node's set by its class id alone.
class YMoxNodeProperties final : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxNodeProperties)

public:
    // Registers the class record (once; later calls only answer the id).
    // Called by the scene's start-up registration of its class records.
    // StaticClassId is the class id of node property sets.
    static int RegisterClassRecord() { return StaticClassId(); }

    // The plain and list properties bound and listed in table order, then
    // the four animatable ones made; pivot sets reset; owner borrowed (may
    // be null). Values: false, 0 and (0, 0, 0) except "Show" and
    // "NegativePercentShapeSupport" true, "Lcl Scaling" (1, 1, 1) and
    // "Visibility" 1.
    explicit YMoxNodeProperties(YMoxNode* owner);
    ~YMoxNodeProperties() override;
    YMoxNodeProperties(const YMoxNodeProperties&) = delete;
    YMoxNodeProperties& operator=(const YMoxNodeProperties&) = delete;

    YMoxNode* GetNode() const { return mNode; }

    // The connection hook (YMoxNodePropertiesHook.cpp): a node property set
    // asking to become a source of this set is refused when its node may
    // not become a child of this set's node (YMoxNode::RefusesChild), with
    // code 6 on this set's node; a child connected joins this node's scene
    // registry with its sub-tree, a child disconnected leaves it.
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;
    // Passes the value on to the owner node's channel defaults.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;

    // The pivot set of an index (EMoxPivotSetIndex), or null outside 0 .. 1.
    // A set is made on first use; until then it reads as a reset set. The
    // writable form counts as an edit (it moves the edit epoch), so that
    // matrices cached from the set are made again after a write through it.
    YMoxPivotSet* GetPivotSet(int index);
    // The writable set without counting as an edit: for the owner node, which
    // keeps its pivot matrices in the set and moves the epoch on its edits.
    YMoxPivotSet* MakePivotSet(int index);
    const YMoxPivotSet* GetPivotSet(int index) const;

    // The Transform rows to their table defaults without events, then both
    // pivot sets reset.
    void ResetTransformProperties();

    // "QuaternionInterpolate" through the property's value operations
    // (events included).
    void SetQuaternionInterpolateValue(bool on);
    bool GetQuaternionInterpolateValue();
    // x, y, z into "RotationStiffnessX", "Y", "Z" without events; the getter
    // answers (X, Y, Z, 1).
    void SetRotationStiffness(const YVector4& stiffness);
    YVector4 GetRotationStiffness() const;

    // Called after a node's properties were read: when any pivot property
    // is away from its default (1e-6) or "RotationOrder" is not 0, pivot
    // set 0 takes the eleven vectors, the order (Euler XYZ for a value
    // outside the seven orders) and the limit-only flag and is switched on,
    // and pivot set 1 is reset; both lose their cached matrix. Then, when
    // the limits differ from the limit properties (vectors by x, y, z
    // within 1e-6, flags exactly), the limits take every limit property.
    void CopyPivotPropertiesToPivotSet(YMoxNodeLimits& limits);
    // Called before a node's properties are written: x, y, z of pivot set
    // 0's vectors, its order and limit-only flag, and the limits into the
    // properties, without events. Pivot set 0's state is not written.
    void CopyPivotSetToProperties(const YMoxNodeLimits& limits);

private:
    template <class T>
    static void StoreWithoutEvents(YTypedProperty<T>& property, const typename YTypedProperty<T>::Value& value);
    const char* RotationOrderLabel(int value) const { return GetRotationOrderName(value); }
    const char* InheritTypeLabel(int value) const { return GetInheritTypeName(value); }

    template <auto Getter, auto Setter, class T>
    void AddPlain(YTypedProperty<T>& property, const char* name, uint32_t propertyFlags);
    void AddObjectList(YPropertyObjectList& list, const char* name);
    void AddAnimated(const char* name, double value);
    // The pivot and limit copies (YMoxNodePropertiesPivots.cpp).
    struct PivotVectorRow;
    struct LimitRow;
    static const PivotVectorRow* PivotVectorRows(int& count);
    static const LimitRow* LimitRows(int& count);
    bool PivotPropertiesAwayFromDefaults() const;
    void CopyPropertiesIntoPivotSet0();
    bool LimitsMatchProperties(const YMoxNodeLimits& limits) const;
    void CopyPropertiesIntoLimits(YMoxNodeLimits& limits) const;

    Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_MEMBER)

    // Null until asked for: most nodes never use their pivot sets.
    std::unique_ptr<YMoxPivotSet> mPivotSets[kMoxPivotSetCount];
    YMoxNode* mNode; // borrowed; the owner
};

#undef Y_MOX_NODE_MEMBER
#undef Y_MOX_NODE_MEMBER_Transform
#undef Y_MOX_NODE_MEMBER_Display
#undef Y_MOX_NODE_MEMBER_List
#undef Y_MOX_NODE_MEMBER_Animated
#undef Y_MOX_NODE_PLAIN_MEMBER

template <class T>
void YMoxNodeProperties::StoreWithoutEvents(YTypedProperty<T>& property,
                                            const typename YTypedProperty<T>::Value& value)
{
    // The set's setters are its properties' bound setters: a property hands
    // a written value to them instead of storing it, so they store it in the
    // property's own value, which the property gives out read-only.
    auto& stored = const_cast<typename YTypedProperty<T>::Value&>(property.GetStored());
    YPropertyTraits<T>::Copy(stored, value);
}
