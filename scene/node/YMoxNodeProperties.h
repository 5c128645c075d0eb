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
// one table Y_MOX_NODE_PROPERTY_TABLE: 48 plain properties bound to a setter
// and getter of the set, two object lists (the look-at and up-vector
// targets, accepting node property sets as sources only), and four
// animatable properties made at run time and owned through the list.
//
// Most nodes never use their plain properties as objects, so a plain
// property is made only when it is first asked for as one (GetProperty,
// FindProperty, <Member>Property(), a removal): until then the list holds a
// placeholder for it (YObject::ListPropertySlot) and its value lives in the
// set's value block. The made property takes the value over and keeps it,
// as a member would; the set's setters and getters store and read it
// without events and without side effects, so the property system reads and
// writes it through them. The plain defaults are those after
// ResetTransformProperties, which the node runs right after making the set.
//
// The class record registers through RegisterSceneLayer, called once at
// start-up, not from a static initialiser, so that its id does not depend
// on the order in which the library's units are initialised.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "object/YMoxPropertyHandler.h"
#include "object/YPropertyObjectList.h"
#include "object/YTypedProperty.h"
#include "scene/node/YMoxNodeLimits.h"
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

// Accessors of the plain rows: Set<Member> and Get<Member> store and read
// the value (in the block, or in the property once made) without events;
// <Member>Property() is the property, made now when it was not. Object
// lists: Get<Member>(i) and Set<Member>(i, object) read and write the
// list's i-th object.
#define Y_MOX_NODE_PLAIN_MEMBER(Kind, Member)                                                   \
public:                                                                                         \
    void Set##Member(const Value<YMoxNodeKind##Kind>& value)                                    \
    {                                                                                           \
        Store<YMoxNodeKind##Kind>(kRow##Member, mValues.m##Member, value);                      \
    }                                                                                           \
    Value<YMoxNodeKind##Kind> Get##Member() const                                               \
    {                                                                                           \
        return Stored<YMoxNodeKind##Kind>(kRow##Member, mValues.m##Member);                     \
    }                                                                                           \
    YTypedProperty<YMoxNodeKind##Kind>& Member##Property()                                      \
    {                                                                                           \
        return static_cast<YTypedProperty<YMoxNodeKind##Kind>&>(*GetSlotProperty(kRow##Member + 1, kRow##Member)); \
    }
#define Y_MOX_NODE_MEMBER_Transform(Kind, Member) Y_MOX_NODE_PLAIN_MEMBER(Kind, Member)
#define Y_MOX_NODE_MEMBER_Display(Kind, Member) Y_MOX_NODE_PLAIN_MEMBER(Kind, Member)
#define Y_MOX_NODE_MEMBER_List(Kind, Member)                                                    \
public:                                                                                         \
    YObject* Get##Member(int index) { return m##Member.GetAt(index); }                          \
    [[nodiscard]] bool Set##Member(int index, YPlug* object) { return m##Member.SetAt(index, object); } \
    YPropertyObjectList& Member##Property() { return m##Member; }
#define Y_MOX_NODE_MEMBER_Animated(Kind, Member)
#define Y_MOX_NODE_MEMBER(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_MEMBER_##Group(Kind, Member)

// The object list members.
#define Y_MOX_NODE_LIST_Transform(Kind, Member)
#define Y_MOX_NODE_LIST_Display(Kind, Member)
#define Y_MOX_NODE_LIST_List(Kind, Member) YPropertyObjectList m##Member;
#define Y_MOX_NODE_LIST_Animated(Kind, Member)
#define Y_MOX_NODE_LIST(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_LIST_##Group(Kind, Member)

// The value block's fields of the plain rows of one kind (Y_MOX_NODE_FIELD_OF
// names the kinds of the pass), so that fields of one size sit together.
#define Y_MOX_NODE_FIELD_PLAIN(Kind, Member)                                                    \
    Y_MOX_NODE_FIELD_OF_##Kind(Kept<YMoxNodeKind##Kind> m##Member;)
#define Y_MOX_NODE_FIELD_Transform(Kind, Member) Y_MOX_NODE_FIELD_PLAIN(Kind, Member)
#define Y_MOX_NODE_FIELD_Display(Kind, Member) Y_MOX_NODE_FIELD_PLAIN(Kind, Member)
#define Y_MOX_NODE_FIELD_List(Kind, Member)
#define Y_MOX_NODE_FIELD_Animated(Kind, Member)
#define Y_MOX_NODE_FIELD(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_FIELD_##Group(Kind, Member)
#define Y_MOX_NODE_KEEP(...) __VA_ARGS__
#define Y_MOX_NODE_DROP(...)

// Row numbers, in list order.
#define Y_MOX_NODE_ROW(Group, Kind, Member, Name, Default, Flags) kRow##Member,

// Number of rows of the table.
#define Y_MOX_NODE_COUNT_ROW(Group, Kind, Member, Name, Default, Flags) +1
constexpr int kMoxNodePropertyCount = 0 Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_COUNT_ROW);
#undef Y_MOX_NODE_COUNT_ROW

// What a move in the tree reads of a node set besides its object's event
// words: the node, read by every event the hook hears, and the room for the
// set's first connections (a parent and a few children), so that most sets
// have no connection block of their own on the heap. A base of the set
// declared before the handler, so that the room is built before the plug
// and destroyed after it: ~YPlug and ~YObject still read and cut the
// connections it holds. The handler, the dynamic base, still lies first in
// the set, and this part right after it.
class YMoxNodeSetFront {
protected:
    explicit YMoxNodeSetFront(YMoxNode* node) : mNode(node) {}

    static constexpr int kConnectionRoomSlots = 4;
    YMoxNode* mNode; // borrowed; the owner
    YPlug::ConnectionRoom<kConnectionRoomSlots> mConnectionRoom;
};

// Final: YMoxNode::FromPlug knows a node's set by its class id alone.
class YMoxNodeProperties final : private YMoxNodeSetFront, public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxNodeProperties)

public:
    // The plain and list properties bound and listed in table order, then
    // the four animatable ones made; pivot sets reset; owner borrowed (may
    // be null). Values: false, 0 and (0, 0, 0) except "Show" and
    // "NegativePercentShapeSupport" true, "Lcl Scaling" (1, 1, 1) and
    // "Visibility" 1.
    explicit YMoxNodeProperties(YMoxNode* owner);
    ~YMoxNodeProperties() override;
    YMoxNodeProperties(const YMoxNodeProperties&) = delete;
    YMoxNodeProperties& operator=(const YMoxNodeProperties&) = delete;

    // The owner node; null once the set let go of it.
    YMoxNode* GetNode() const { return mNode; }
    // Called by the owner node as it is destroyed, before it releases the
    // set. When something else still holds the set (a hold, or a handler
    // of an event the set is raising), the set outlives the node: its links
    // to other node sets are cut while the node still hears them, and the
    // set forgets the node. Otherwise nothing changes here.
    void LetGoOfNode();
    // Asks the processor for what a connection event reads of the set: its
    // object words and, right after them, the pointer to its node and the
    // connection room, where most sets keep their connections (see
    // YPlug::PrefetchWords). The room's lines are known from the set's
    // address, without waiting for the read of the set's block pointer.
    void PrefetchEventWords() const
    {
        YObject::PrefetchEventWords();
        Y_PREFETCH(&mNode);
        constexpr size_t kLineBytes = 64;
        const unsigned char* room = mConnectionRoom.bytes;
        for (size_t offset = 0; offset < sizeof(mConnectionRoom.bytes); offset += kLineBytes)
            Y_PREFETCH(room + offset);
        Y_PREFETCH(room + sizeof(mConnectionRoom.bytes) - 1);
    }

    // The connection hook (YMoxNodePropertiesHook.cpp): a node property set
    // asking to become a source of this set is refused when its node may
    // not become a child of this set's node (YMoxNode::RefusesChild), with
    // code 6 on this set's node; a child connected joins this node's scene
    // registry with its sub-tree, a child disconnected leaves it.
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;
    // Passes the value on to the owner node's channel defaults.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;
    // A value written into "Lcl Translation", "Lcl Rotation" or "Lcl
    // Scaling" by any path moves the edit epoch: the pivot-aware matrices
    // are made from these values (YMoxNodePropertiesPivots.cpp).
    bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                           intptr_t value3) override;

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
    // The same with limits not made yet (`limits` null): they are made
    // through makeLimits only when the properties differ from the unmade
    // limits, so that a node whose file leaves them alone allocates none.
    template <class MakeLimits>
    void CopyPivotPropertiesToPivotSet(YMoxNodeLimits* limits, MakeLimits makeLimits)
    {
        if (limits)
            CopyPivotPropertiesToPivotSet(*limits);
        else if (!LimitsMatchProperties(YMoxNodeLimits::Unmade()))
            CopyPivotPropertiesToPivotSet(makeLimits());
        else
            CopyPivotPropertiesOnly();
    }
    // Called before a node's properties are written: x, y, z of pivot set
    // 0's vectors, its order and limit-only flag, and the limits into the
    // properties, without events. Pivot set 0's state is not written.
    void CopyPivotSetToProperties(const YMoxNodeLimits& limits);

    // "Show" through the property's value operations (events included); a
    // property not made yet is made only when someone would hear them.
    void SetShowValue(bool on);
    // How many plain properties were made so far.
    int GetMadePropertyCount() const;
    // Gives back the plain properties made so far that nothing holds: a
    // property with no connection, listener or lock, flagged and defined as
    // when it was made, and named by no user property of the node through
    // its plug, goes back to its placeholder, its value into the
    // set's value block. For a set whose properties were all asked for at
    // once (a file's property block is read through the whole list): made
    // properties cost most of a node. Pointers to the properties given back
    // must not be kept across it. Answers how many were given back.
    int ReleaseUnusedProperties();

    // From another node property set, a plain property that neither set has
    // made takes the other's value without being made, while no value event
    // of this set would reach anybody; every other entry is copied as
    // YObject::CopyPropertyValues copies it (properties made, values,
    // events). From an object of another class, YObject's copy.
    void CopyPropertyValues(YObject* other) override;

protected:
    // Every row of the table: the animatable rows are owned objects, made
    // at construction, yet the node's own.
    bool IsDeclaredProperty(const YProperty& property) const override;
    YProperty* MakeSlotProperty(uint32_t slot) override;
    const char* GetSlotName(uint32_t slot) const override;
    uint32_t GetSlotDefinitionFlags(uint32_t slot) const override;

private:
    enum Row : int { Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_ROW) kRowCount };
    template <class T>
    using Value = typename YTypedProperty<T>::Value;
    // A plain value as the block keeps it. A vector keeps three components:
    // its fourth is 1 whatever is written (the traits keep it), so the
    // block gives it back as 1 rather than storing it in every node.
    template <class T>
    struct KeptValue {
        Value<T> value = YPropertyTraits<T>::Initial();
        Value<T> Get() const { return value; }
        void Set(const Value<T>& v) { YPropertyTraits<T>::Copy(value, v); }
    };
    struct KeptVector {
        double xyz[3] = {0.0, 0.0, 0.0};
        YVector4 Get() const { return YVector4(xyz[0], xyz[1], xyz[2], 1.0); }
        void Set(const YVector4& v)
        {
            xyz[0] = v[0];
            xyz[1] = v[1];
            xyz[2] = v[2];
        }
    };
    template <class T>
    using Kept = std::conditional_t<std::is_same<T, YPropertyKind::Vector3D>::value, KeptVector, KeptValue<T>>;
    // The plain properties made so far, by row (made on the first one).
    struct Made {
        std::unique_ptr<YProperty> at[kRowCount];
        // Each made property's definition flags as it was made.
        uint32_t definitionFlags[kRowCount] = {};
    };
    template <class T>
    YTypedProperty<T>* MadeAt(int row) const
    {
        return mMade && mMade->at[row] ? static_cast<YTypedProperty<T>*>(mMade->at[row].get()) : nullptr;
    }
    template <class T>
    Value<T> Stored(int row, const Kept<T>& field) const
    {
        const YTypedProperty<T>* made = MadeAt<T>(row);
        return made ? made->GetStored() : field.Get();
    }
    template <class T>
    void Store(int row, Kept<T>& field, const Value<T>& value)
    {
        if (YTypedProperty<T>* made = MadeAt<T>(row))
            StoreWithoutEvents(*made, value);
        else
            field.Set(value);
    }
    // The plain property of a row, made now when it was not (for
    // MakeSlotProperty only: asked for through GetSlotProperty, it takes its
    // placeholder's place); null for the other rows.
    YProperty* MakeRow(int row);
    // Whether the made property of a plain row is as it was made and held
    // by nothing but the set.
    bool IsUnused(int row, const YProperty& property) const;
    // The made property of a plain row back to its placeholder, its value
    // kept in the block; false, nothing changed, when the list refuses.
    bool ReleaseRow(int row);
    // The value of a plain row, neither property made, from the other set.
    void CopyRowValue(int row, const YMoxNodeProperties& other);
    template <auto Getter, auto Setter, class T>
    YProperty* MakePlain(int row, const char* name, uint32_t propertyFlags, const Value<T>& value);
    // Tells each node set still listed as a source that this set's node is
    // no longer its parent.
    void ChildrenLeftLoseTheirParent();
    // Whether a value event of a property of the set would reach nobody: the
    // set has no container, no owner and no listener.
    bool HearsNoValueEvents() const;

    template <class T>
    static void StoreWithoutEvents(YTypedProperty<T>& property, const typename YTypedProperty<T>::Value& value);
    const char* RotationOrderLabel(int value) const { return GetRotationOrderName(value); }
    const char* InheritTypeLabel(int value) const { return GetInheritTypeName(value); }

    void AddObjectList(YPropertyObjectList& list, const char* name);
    void AddAnimated(const char* name, double value);
    // The pivot and limit copies (YMoxNodePropertiesPivots.cpp), which
    // read and write the plain values through their accessors.
    struct FlagAccess {
        bool (YMoxNodeProperties::*get)() const;
        void (YMoxNodeProperties::*set)(const bool&);
    };
    struct VectorAccess {
        YVector4 (YMoxNodeProperties::*get)() const;
        void (YMoxNodeProperties::*set)(const YVector4&);
    };
    struct PivotVectorRow;
    struct LimitRow;
    static const PivotVectorRow* PivotVectorRows(int& count);
    static const LimitRow* LimitRows(int& count);
    bool PivotPropertiesAwayFromDefaults() const;
    void CopyPropertiesIntoPivotSet0();
    bool LimitsMatchProperties(const YMoxNodeLimits& limits) const;
    // The pivot half of CopyPivotPropertiesToPivotSet.
    void CopyPivotPropertiesOnly();
    void CopyPropertiesIntoLimits(YMoxNodeLimits& limits) const;

    Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_MEMBER)

private:
    // The plain values of the properties not made, in one block: vectors
    // and doubles, then enumerations, then flags.
    struct Values {
#define Y_MOX_NODE_FIELD_OF_Vector Y_MOX_NODE_KEEP
#define Y_MOX_NODE_FIELD_OF_Double Y_MOX_NODE_KEEP
#define Y_MOX_NODE_FIELD_OF_RotationOrder Y_MOX_NODE_DROP
#define Y_MOX_NODE_FIELD_OF_InheritType Y_MOX_NODE_DROP
#define Y_MOX_NODE_FIELD_OF_Bool Y_MOX_NODE_DROP
        Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_FIELD)
#undef Y_MOX_NODE_FIELD_OF_Vector
#undef Y_MOX_NODE_FIELD_OF_Double
#undef Y_MOX_NODE_FIELD_OF_RotationOrder
#undef Y_MOX_NODE_FIELD_OF_InheritType
#define Y_MOX_NODE_FIELD_OF_Vector Y_MOX_NODE_DROP
#define Y_MOX_NODE_FIELD_OF_Double Y_MOX_NODE_DROP
#define Y_MOX_NODE_FIELD_OF_RotationOrder Y_MOX_NODE_KEEP
#define Y_MOX_NODE_FIELD_OF_InheritType Y_MOX_NODE_KEEP
        Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_FIELD)
#undef Y_MOX_NODE_FIELD_OF_RotationOrder
#undef Y_MOX_NODE_FIELD_OF_InheritType
#undef Y_MOX_NODE_FIELD_OF_Bool
#define Y_MOX_NODE_FIELD_OF_RotationOrder Y_MOX_NODE_DROP
#define Y_MOX_NODE_FIELD_OF_InheritType Y_MOX_NODE_DROP
#define Y_MOX_NODE_FIELD_OF_Bool Y_MOX_NODE_KEEP
        Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_FIELD)
#undef Y_MOX_NODE_FIELD_OF_Vector
#undef Y_MOX_NODE_FIELD_OF_Double
#undef Y_MOX_NODE_FIELD_OF_RotationOrder
#undef Y_MOX_NODE_FIELD_OF_InheritType
#undef Y_MOX_NODE_FIELD_OF_Bool
    };
    Values mValues;
    std::unique_ptr<Made> mMade;
    // Declared after the made properties: members go first (as the plain
    // ones did when they were members).
    Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_LIST)

    // Null until asked for: most nodes never use their pivot sets.
    std::unique_ptr<YMoxPivotSet> mPivotSets[kMoxPivotSetCount];
};

#undef Y_MOX_NODE_MEMBER
#undef Y_MOX_NODE_MEMBER_Transform
#undef Y_MOX_NODE_MEMBER_Display
#undef Y_MOX_NODE_MEMBER_List
#undef Y_MOX_NODE_MEMBER_Animated
#undef Y_MOX_NODE_PLAIN_MEMBER
#undef Y_MOX_NODE_LIST
#undef Y_MOX_NODE_LIST_Transform
#undef Y_MOX_NODE_LIST_Display
#undef Y_MOX_NODE_LIST_List
#undef Y_MOX_NODE_LIST_Animated
#undef Y_MOX_NODE_FIELD
#undef Y_MOX_NODE_FIELD_PLAIN
#undef Y_MOX_NODE_FIELD_Transform
#undef Y_MOX_NODE_FIELD_Display
#undef Y_MOX_NODE_FIELD_List
#undef Y_MOX_NODE_FIELD_Animated
#undef Y_MOX_NODE_KEEP
#undef Y_MOX_NODE_DROP
#undef Y_MOX_NODE_ROW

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
