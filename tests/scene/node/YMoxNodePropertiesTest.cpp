/*
 * Checks the property set of a scene node: the names it lists, their defaults and flags, how
 * values travel between typed setters and property objects, and how links to other sets behave.
 * Plain properties exist at first as placeholders in the list and become objects only when asked
 * for, so much of the code compares a set whose properties were all made early with one left
 * alone. HeardLog records events, Peek reads without making anything, and Snapshot reads through
 * the property objects and so makes them. Made counts, events and Peek results therefore have to
 * be taken before a Snapshot. The last test turns to whole nodes and to a set that outlives its
 * node.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "object/YClassId.h"
#include "object/YDataType.h"
#include "object/YPlugHold.h"
#include "object/YPropertyObjectList.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// A set as the node makes it: constructed, then its transform reset.
struct NodeSet {
    // The null argument means the set belongs to no node, so GetNode answers null for it.
    NodeSet() : set(new YMoxNodeProperties(nullptr)) { set->ResetTransformProperties(); }
    YPlugPtr<YMoxNodeProperties> set;
    // Const, yet it hands out a non-const set, so loops over const NodeSet pointers can still call
    // FindProperty and GetProperty, which may make a property. A test that wants the const
    // overloads has to bind *set.set to a const reference.
    YMoxNodeProperties* operator->() const { return set.get(); }
};

// The result of GetValue is not looked at. A read that fails leaves the -9 values in place, which
// no expectation here uses, so the comparison that follows fails instead of passing on a leftover
// zero.
YVector4 VectorOf(YProperty* property)
{
    YVector4 v(-9, -9, -9, 1); // reads move x, y, z only
    property->GetValue(&v, 0, YTime());
    return v;
}

// Compares exactly, without a tolerance. That works because the values are stored and read back,
// not computed, and the numbers used are small integers or multiples of a quarter, which a double
// holds without rounding.
bool SameXYZW(const YVector4& a, const YVector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Bits to be tested with &. kStored is zero and marks a row with none of the special traits, so it
// can't be tested for itself.
enum RowFlags : unsigned {
    kStored = 0,
    kNotStored = 1,  // property flag 16
    kAnimatable = 2, // definition flag 2 and property flag 8, data type of its name
    kList = 4,       // definition flags 4 and 8
};

// valueType also chooses how the value is compared: 13 uses x, y and z as a vector, 9 expects an
// empty object list and ignores them, and any other number compares x with GetDouble.
struct Row {
    const char* name;
    int valueType;
    double x, y, z; // the value (bool, enum and double in x)
    unsigned flags;
};

// The node's vocabulary: every property in list order with its value after
// construction and transform reset.
constexpr Row kRows[] = {
    {"QuaternionInterpolate", 2, 0, 0, 0, kStored},
    {"RotationOffset", 13, 0, 0, 0, kStored},
    {"RotationPivot", 13, 0, 0, 0, kStored},
    {"RotationPivotUpdateOffset", 13, 0, 0, 0, kNotStored},
    {"ScalingOffset", 13, 0, 0, 0, kStored},
    {"ScalingPivot", 13, 0, 0, 0, kStored},
    {"ScalingPivotUpdateOffset", 13, 0, 0, 0, kNotStored},
    {"TranslationActive", 2, 0, 0, 0, kStored},
    {"TranslationMin", 13, 0, 0, 0, kStored},
    {"TranslationMax", 13, 0, 0, 0, kStored},
    {"TranslationMinX", 2, 0, 0, 0, kStored},
    {"TranslationMinY", 2, 0, 0, 0, kStored},
    {"TranslationMinZ", 2, 0, 0, 0, kStored},
    {"TranslationMaxX", 2, 0, 0, 0, kStored},
    {"TranslationMaxY", 2, 0, 0, 0, kStored},
    {"TranslationMaxZ", 2, 0, 0, 0, kStored},
    {"RotationOrder", 6, 0, 0, 0, kStored},
    {"RotationSpaceForLimitOnly", 2, 0, 0, 0, kStored},
    {"RotationStiffnessX", 4, 0, 0, 0, kStored},
    {"RotationStiffnessY", 4, 0, 0, 0, kStored},
    {"RotationStiffnessZ", 4, 0, 0, 0, kStored},
    {"AxisLen", 4, 0, 0, 0, kStored},
    {"PreRotation", 13, 0, 0, 0, kStored},
    {"PostRotation", 13, 0, 0, 0, kStored},
    {"RotationActive", 2, 0, 0, 0, kStored},
    {"RotationMin", 13, 0, 0, 0, kStored},
    {"RotationMax", 13, 0, 0, 0, kStored},
    {"RotationMinX", 2, 0, 0, 0, kStored},
    {"RotationMinY", 2, 0, 0, 0, kStored},
    {"RotationMinZ", 2, 0, 0, 0, kStored},
    {"RotationMaxX", 2, 0, 0, 0, kStored},
    {"RotationMaxY", 2, 0, 0, 0, kStored},
    {"RotationMaxZ", 2, 0, 0, 0, kStored},
    {"InheritType", 6, 0, 0, 0, kStored},
    {"ScalingActive", 2, 0, 0, 0, kStored},
    {"ScalingMin", 13, 0, 0, 0, kStored},
    {"ScalingMax", 13, 0, 0, 0, kStored},
    {"ScalingMinX", 2, 0, 0, 0, kStored},
    {"ScalingMinY", 2, 0, 0, 0, kStored},
    {"ScalingMinZ", 2, 0, 0, 0, kStored},
    {"ScalingMaxX", 2, 0, 0, 0, kStored},
    {"ScalingMaxY", 2, 0, 0, 0, kStored},
    {"ScalingMaxZ", 2, 0, 0, 0, kStored},
    {"GeometricTranslation", 13, 0, 0, 0, kStored},
    {"GeometricRotation", 13, 0, 0, 0, kStored},
    {"GeometricScaling", 13, 1, 1, 1, kStored},
    {"LookAtProperty", 9, 0, 0, 0, kList},
    {"UpVectorProperty", 9, 0, 0, 0, kList},
    {"Show", 2, 1, 0, 0, kStored},
    {"NegativePercentShapeSupport", 2, 1, 0, 0, kStored},
    {"Lcl Translation", 13, 0, 0, 0, kAnimatable},
    {"Lcl Rotation", 13, 0, 0, 0, kAnimatable},
    {"Lcl Scaling", 13, 1, 1, 1, kAnimatable},
    {"Visibility", 4, 1, 0, 0, kAnimatable},
};

// The position in kRows is the expected index in the set, so a property added, removed or moved in
// the set needs the same change here, in the count of 54 and in tests that use an index or a made
// count.
TEST(YMoxNodeProperties, ListsTheNodeVocabularyInOrderWithDefaultsAndFlags)
{
    NodeSet set;
    constexpr int kCount = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    static_assert(kCount == 54, "fifty-four node properties");
    // Fatal on a mismatch, because the loop below uses kCount to index the set.
    ASSERT_EQ(set->GetPropertyCount(), kCount);
    EXPECT_EQ(kMoxNodePropertyCount, kCount);
    for (int i = 0; i < kCount; ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        YProperty* property = set->GetProperty(i);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->GetName(), row.name);
        EXPECT_EQ(property->GetPropertyType(), row.valueType);
        // Each flag is compared as a bool both ways, so a row without the bit also proves that the
        // property lacks the trait.
        EXPECT_EQ(property->HasFlag(YProperty::kNotSaved), (row.flags & kNotStored) != 0);
        EXPECT_EQ(property->IsAnimatable(), (row.flags & kAnimatable) != 0);
        EXPECT_EQ(property->IsAnimated(), (row.flags & kAnimatable) != 0);
        EXPECT_EQ(property->IsObjectList(), (row.flags & kList) != 0);
        EXPECT_EQ(property->TestDefinitionFlag(YPropertyDef::kListKind), (row.flags & kList) != 0);
        if (row.flags & kAnimatable) {
            // Checked on its own because the next comparison would also hold if both sides were
            // null.
            EXPECT_NE(YDataType::Find(row.name), nullptr);
            EXPECT_EQ(property->GetDataType(), YDataType::Find(row.name));
        }
        switch (row.valueType) {
        case 13:
            EXPECT_TRUE(SameXYZW(VectorOf(property), YVector4(row.x, row.y, row.z, 1.0)));
            break;
        case 9:
            EXPECT_EQ(static_cast<YPropertyObjectList*>(property)->GetCount(), 0);
            break;
        default:
            // Bools, enums and doubles all answer through GetDouble: Show gives 1 for true and
            // RotationOrder gives 0 for its first value.
            EXPECT_EQ(property->GetDouble(), row.x);
        }
    }
}

TEST(YMoxNodeProperties, VectorSetterStoresXYZAndGetterAnswersWOne)
{
    NodeSet set;
    EXPECT_TRUE(SameXYZW(set->GetGeometricScaling(), YVector4(1, 1, 1, 1)));
    // The fourth component, 7, isn't kept: the getter answers 1 in its place.
    set->SetGeometricScaling(YVector4(2, 3, 4, 7));
    EXPECT_TRUE(SameXYZW(set->GetGeometricScaling(), YVector4(2, 3, 4, 1)));
    YProperty* property = set->FindProperty("GeometricScaling");
    EXPECT_TRUE(SameXYZW(VectorOf(property), YVector4(2, 3, 4, 1)));

    // A write through the property system reaches the set's value, its
    // fourth component as 1 whatever was written.
    const YVector4 written(5, 6, 7, 9);
    EXPECT_TRUE(property->SetValue(&written, 0, YTime()));
    EXPECT_TRUE(SameXYZW(set->GetGeometricScaling(), YVector4(5, 6, 7, 1)));
    EXPECT_TRUE(SameXYZW(VectorOf(property), YVector4(5, 6, 7, 1)));
    // Scalar and enum rows take the same road as the vector above: a write through the property
    // object shows in the typed getter, with the integer 2 coming back as eInheritRrs.
    EXPECT_TRUE(set->FindProperty("AxisLen")->SetDouble(2.5));
    EXPECT_EQ(set->GetAxisLen(), 2.5);
    EXPECT_TRUE(set->FindProperty("InheritType")->SetInt(2));
    EXPECT_EQ(set->GetInheritType(), eInheritRrs);
}

// Each value written first differs from its reset value, so a row that the reset missed would
// show. Show and Lcl Translation are written too, to prove that the reset leaves them alone.
TEST(YMoxNodeProperties, TransformResetRestoresTransformRowsAndBothPivotSetsOnly)
{
    NodeSet set;
    set->SetGeometricScaling(YVector4(2, 2, 2, 1));
    set->SetRotationMin(YVector4(-5, 0, 0, 1));
    set->SetScalingMaxZ(true);
    set->SetRotationOrder(eEulerZYX);
    set->SetInheritType(eInheritRrs);
    set->SetRotationStiffnessY(3);
    set->SetShow(false);
    const YVector4 moved(4, 5, 6, 1);
    ASSERT_TRUE(set->FindProperty("Lcl Translation")->SetValue(&moved, 0, YTime()));
    for (int i = 0; i < kMoxPivotSetCount; ++i) {
        // Pivot set members are plain fields written directly, so the fourth component 4 is really
        // stored here, unlike with the vector setters. The reset has to bring it back to 1.
        set->GetPivotSet(i)->state = ePivotActive;
        set->GetPivotSet(i)->preRotation = YVector4(1, 2, 3, 4);
    }
    set->ResetTransformProperties();
    EXPECT_TRUE(SameXYZW(set->GetGeometricScaling(), YVector4(1, 1, 1, 1)));
    EXPECT_TRUE(SameXYZW(set->GetRotationMin(), YVector4(0, 0, 0, 1)));
    EXPECT_FALSE(set->GetScalingMaxZ());
    EXPECT_EQ(set->GetRotationOrder(), eEulerXYZ);
    EXPECT_EQ(set->GetInheritType(), eInheritRrSs);
    EXPECT_EQ(set->GetRotationStiffnessY(), 0);
    for (int i = 0; i < kMoxPivotSetCount; ++i) {
        EXPECT_EQ(set->GetPivotSet(i)->state, ePivotReference);
        EXPECT_TRUE(SameXYZW(set->GetPivotSet(i)->preRotation, YVector4(0, 0, 0, 1)));
    }
    // Not transform rows.
    EXPECT_FALSE(set->GetShow());
    EXPECT_TRUE(SameXYZW(VectorOf(set->FindProperty("Lcl Translation")), moved));
}

// Tries each valid value and the first one past either end, such as -1 and 7 for RotationOrder.
// InheritType gives the text RrSs for both 0 and 1, so a text can't be turned back into a single
// value.
TEST(YMoxNodeProperties, EnumTextsComeFromTheNamingFunctions)
{
    const struct {
        const char* property;
        int value;
        const char* text; // null: no text
    } cases[] = {
        {"RotationOrder", 0, "Euler XYZ"}, {"RotationOrder", 1, "Euler XZY"}, {"RotationOrder", 2, "Euler YZX"},
        {"RotationOrder", 3, "Euler YXZ"}, {"RotationOrder", 4, "Euler ZXY"}, {"RotationOrder", 5, "Euler ZYX"},
        {"RotationOrder", 6, "Spheric XYZ"}, {"RotationOrder", 7, nullptr}, {"RotationOrder", -1, nullptr},
        {"InheritType", 0, "RrSs"},          {"InheritType", 1, "RrSs"},     {"InheritType", 2, "Rrs"},
        {"InheritType", 3, nullptr},         {"InheritType", -1, nullptr},
    };
    NodeSet set;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
        YProperty* property = set->FindProperty(c.property);
        // The text is asked for twice, from the naming function and from the property's label, so
        // the two can't drift apart unnoticed.
        const char* direct = std::strcmp(c.property, "RotationOrder") == 0 ? GetRotationOrderName(c.value)
                                                                           : GetInheritTypeName(c.value);
        const char* label = property->GetEnumLabel(c.value);
        if (c.text) {
            ASSERT_NE(direct, nullptr);
            ASSERT_NE(label, nullptr);
            EXPECT_STREQ(direct, c.text);
            EXPECT_STREQ(label, c.text);
        } else {
            EXPECT_EQ(direct, nullptr);
            EXPECT_EQ(label, nullptr);
        }
    }
}

TEST(YMoxNodeProperties, RegistersUnderItsNameBelowThePropertyHandler)
{
    // The id is taken before the class records are registered, to show that registering neither
    // replaces it nor adds a second one under the same name.
    const int id = YMoxNodeProperties::StaticClassId();
    RegisterClassRecords<YMoxNodeProperties>();
    EXPECT_EQ(YMoxNodeProperties::StaticClassId(), id);
    EXPECT_EQ(YClassId::FindByName("YMoxNodeProperties"), id);
    EXPECT_EQ(YMoxNodeProperties::StaticClassInfo().parent, &YMoxPropertyHandler::StaticClassInfo());
    NodeSet set;
    EXPECT_EQ(set->GetClassId(), id);
    EXPECT_STREQ(set->GetClassName(), "YMoxNodeProperties");
    for (int other : {id, YMoxPropertyHandler::StaticClassId(), YObject::StaticClassId(), YPlug::StaticClassId()})
        EXPECT_TRUE(set->IsA(other)) << other;
    // A set holds properties but isn't one itself. HeardLog relies on this kind of test before it
    // casts a plug to YProperty.
    EXPECT_FALSE(set->IsA(YProperty::StaticClassId()));
    EXPECT_EQ(set->GetNode(), nullptr);
}

TEST(YMoxNodeProperties, TargetListsTakeNodePropertySetsAsSourcesOnly)
{
    NodeSet set, target;
    YPlugPtr<YMoxPropertyHandler> notANode(new YMoxPropertyHandler);
    YPropertyObjectList& lookAt = set->LookAtPropertyProperty();
    // A plain property handler is refused even though the set's own class derives from it, and the
    // refusal leaves no entry behind.
    EXPECT_FALSE(lookAt.ConnectSrc(notANode.get()));
    EXPECT_EQ(lookAt.GetCount(), 0);
    // Index 0 is accepted on an empty list and fills its first place. The up vector list stays
    // empty, which shows that the two lists are separate.
    EXPECT_TRUE(set->SetLookAtProperty(0, target.set.get()));
    EXPECT_EQ(set->GetLookAtProperty(0), target.set.get());
    EXPECT_EQ(set->GetUpVectorProperty(0), nullptr);
    EXPECT_TRUE(set->UpVectorPropertyProperty().ConnectSrc(target.set.get()));
    EXPECT_EQ(set->GetUpVectorProperty(0), target.set.get());
    // Never a source of anything.
    EXPECT_FALSE(target->LookAtPropertyProperty().ConnectSrc(&set->UpVectorPropertyProperty()));
    EXPECT_FALSE(notANode->ConnectSrc(&lookAt));
}

TEST(YMoxNodeProperties, PivotSetIndexOutsideTheTwoSetsAnswersNull)
{
    NodeSet set;
    const YMoxNodeProperties& constSet = *set.set;
    EXPECT_NE(set->GetPivotSet(0), set->GetPivotSet(1));
    // Covers one below the range, the first index past it and one far outside, through both the
    // const and the non-const overload.
    for (int index : {-1, 2, 1000}) {
        EXPECT_EQ(set->GetPivotSet(index), nullptr) << index;
        EXPECT_EQ(constSet.GetPivotSet(index), nullptr) << index;
    }
}

TEST(YMoxNodeProperties, StiffnessAndQuaternionAccessors)
{
    NodeSet set;
    // The vector is spread over three separate double properties, so its y of 2 is found again in
    // RotationStiffnessY. The 9 has no property to go to, and the getter answers 1.
    set->SetRotationStiffness(YVector4(1, 2, 3, 9));
    EXPECT_TRUE(SameXYZW(set->GetRotationStiffness(), YVector4(1, 2, 3, 1)));
    EXPECT_EQ(set->FindProperty("RotationStiffnessY")->GetDouble(), 2);
    set->SetQuaternionInterpolateValue(true);
    EXPECT_TRUE(set->GetQuaternionInterpolate());
    EXPECT_TRUE(set->GetQuaternionInterpolateValue());
}

// The four animatable rows are objects created at run time, which Destroy lets go, while a plain
// property such as Show is part of the set. The YPlugPtr keeps the set itself alive, so it can
// still be asked after Destroy.
TEST(YMoxNodeProperties, DestroyReleasesTheRunTimePropertiesOnly)
{
    YPlugPtr<YMoxNodeProperties> set(new YMoxNodeProperties(nullptr));
    YPlugRef scaling(set->FindProperty("Lcl Scaling"));
    YPlugRef show(set->FindProperty("Show"));
    ASSERT_TRUE(scaling.IsValid());
    set->Destroy();
    EXPECT_EQ(set->GetPropertyCount(), 0);
    EXPECT_FALSE(scaling.IsValid());
    EXPECT_TRUE(show.IsValid()); // a member: ends with the set
}

} // namespace

namespace {

TEST(YMoxNodeProperties, SetsShareTheDefinitionsOfTheirEnumProperties)
{
    NodeSet a, b;
    for (const char* name : {"RotationOrder", "InheritType"}) {
        const YProperty* first = a->FindProperty(name);
        const YProperty* second = b->FindProperty(name);
        // Compares addresses, not contents: both sets must refer to one definition object. A
        // change made to a shared definition in place would therefore reach other sets as well.
        EXPECT_EQ(&first->GetDefinition(), &second->GetDefinition()) << name;
        EXPECT_TRUE(first->TestDefinitionFlag(YPropertyDef::kHasUserData)) << name;
    }
}

TEST(YMoxNodeProperties, PivotSetsReadAsResetUntilWritten)
{
    NodeSet set;
    const YMoxNodeProperties& constSet = *set.set;
    // A default constructed pivot set supplies the expected values, so this test needs no change
    // if those defaults change.
    const YMoxPivotSet reset;
    for (int i = 0; i < kMoxPivotSetCount; ++i) {
        // Reads through the const overload, which must answer a usable pivot set even when nothing
        // was ever written to it.
        const YMoxPivotSet* read = constSet.GetPivotSet(i);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->state, reset.state);
        EXPECT_TRUE(SameXYZW(read->geometricScaling, reset.geometricScaling));
        EXPECT_FALSE(read->globalMatrixValid);
    }
    // Only the second pivot set is written. The first must keep its reset values, which would fail
    // if the two shared storage.
    set->GetPivotSet(1)->preRotation = YVector4(1, 2, 3, 4);
    EXPECT_TRUE(SameXYZW(constSet.GetPivotSet(1)->preRotation, YVector4(1, 2, 3, 4)));
    EXPECT_TRUE(SameXYZW(constSet.GetPivotSet(0)->preRotation, reset.preRotation));
}

} // namespace

namespace {

// One set renames a property, one gains a property and the third is left as it was. A name lookup
// shared between sets must not let the change of one show up in the others.
TEST(YMoxNodeProperties, EachSetFindsItsOwnNamesAfterAnotherSetChangesItsList)
{
    NodeSet a, b, c;
    YProperty* show = a->FindProperty("Show");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->SetName("Shown", false));
    YProperty* extra = b->CreateProperty("Extra", eValueDouble, nullptr, false, true, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(a->FindProperty("Show"), nullptr);
    EXPECT_EQ(a->FindProperty("Shown"), show);
    EXPECT_EQ(a->FindProperty("Extra"), nullptr);
    EXPECT_EQ(b->FindProperty("Extra"), extra);
    for (const NodeSet* set : {&b, &c}) {
        // ShowProperty gives the set's own member, so this also proves that the lookup didn't hand
        // back the property of another set.
        EXPECT_EQ((*set)->FindProperty("Show"), &(*set)->ShowProperty());
        EXPECT_EQ((*set)->FindProperty("Shown"), nullptr);
    }
    // Every listed name still finds its own entry in each set.
    for (const NodeSet* set : {&a, &b, &c})
        for (int i = 0; i < (*set)->GetPropertyCount(); ++i)
            EXPECT_EQ((*set)->FindProperty((*set)->GetProperty(i)->GetName()), (*set)->GetProperty(i));
}

} // namespace

namespace {

// A listener of a set: each event it hears, with the name of the property
// concerned.
class HeardLog : public YPlug {
public:
    // The v prefix keeps value events apart from other events that carry the same number.
    bool ForwardValueEvent(const YPlugChain*, int event, YPlug* plug, const void*, const void*, intptr_t) override
    {
        return Hear("v" + std::to_string(event), plug);
    }
    bool ForwardEvent(const YPlugChain*, int event, YPlug* plug, const void*, const void*, intptr_t) override
    {
        return Hear(std::to_string(event), plug);
    }
    // Compared as a whole vector, so the order and the number of events matter as well as their
    // kind. No line names the set, which lets the logs of two different sets be equal.
    std::vector<std::string> lines;

private:
    bool Hear(const std::string& event, YPlug* plug)
    {
        // The plug may be null or something other than a property, such as the set itself. Those
        // are logged with a question mark, and the cast is made only after the class test.
        const bool named = plug && plug->IsA(YProperty::StaticClassId());
        lines.push_back(event + ":" + (named ? static_cast<YProperty*>(plug)->GetName() : "?"));
        return true;
    }
};

// Everything a set answers about its list, each property read through the
// property itself (which makes it).
std::vector<std::string> Snapshot(YMoxNodeProperties& set)
{
    std::vector<std::string> lines;
    for (int i = 0; i < set.GetPropertyCount(); ++i) {
        YProperty* property = set.GetProperty(i);
        // One line holds the name, the value as text, both groups of flags and the index, so a
        // failed comparison shows which property differs and how. The words "not found" are added
        // when a lookup by name leads to some other entry or to none.
        lines.push_back(std::string(property->GetName()) + "=" + property->ToString().Buffer() + " flags " +
                        std::to_string(property->GetFlags()) + "/" +
                        std::to_string(property->GetDefinition().flags) + " at " +
                        std::to_string(set.IndexOfProperty(property)) +
                        (set.FindProperty(property->GetName()) == property ? "" : " not found"));
    }
    lines.push_back("connections " + std::to_string(set.HasConnections(3)));
    return lines;
}

// What the set answers without making anything: names and definition
// flags as its entries give them, and its plain values through the getters.
std::vector<std::string> Peek(const YMoxNodeProperties& set)
{
    // Takes the set as const and uses only the peeking calls and typed getters, so the made count
    // is the same afterwards.
    std::vector<std::string> lines;
    for (int i = 0; i < set.GetPropertyCount(); ++i)
        lines.push_back(std::string(set.PeekPropertyName(i)) + " " +
                        std::to_string(set.PeekPropertyDefinitionFlags(i)));
    // The w component is printed too, since the setter is once given 9 there and the getter has to
    // answer 1.
    const YVector4 minimum = set.GetTranslationMin();
    lines.push_back(std::to_string(set.GetAxisLen()) + " " + std::to_string(set.GetRotationOrder()) + " " +
                    std::to_string(set.GetShow()) + " " + std::to_string(minimum.x) + "," +
                    std::to_string(minimum.w) + " " + std::to_string(set.GetQuaternionInterpolate()));
    return lines;
}

// A step done alike to a set and to a property outside it.
using Step = std::function<void(YMoxNodeProperties&, YPropertyDouble&)>;

// The steps, each done after those before it, on a set whose properties
// were all made first and on a fresh one: they hear the same events, and
// answer the same after each step, when asked without making anything and
// then property by property.
TEST(YMoxNodeProperties, APropertyMadeOnFirstAskAnswersAsOneMadeFirst)
{
    // A failed ASSERT inside a step returns from that lambda only. The test then goes on with the
    // next step, so one failure can be followed by others that it caused.
    const std::pair<const char*, Step> steps[] = {
        {"setters before any ask",
         [](YMoxNodeProperties& set, YPropertyDouble&) {
             set.SetRotationOrder(eEulerZYX);
             set.SetTranslationMin(YVector4(1, 2, 3, 9));
             set.SetShow(false);
             set.SetAxisLen(2.5);
         }},
        {"writes through properties asked by name",
         [](YMoxNodeProperties& set, YPropertyDouble&) {
             ASSERT_TRUE(set.FindProperty("AxisLen")->SetDouble(4.0));
             const YVector4 v(4, 5, 6, 1);
             ASSERT_TRUE(set.FindProperty("RotationMax")->SetValue(&v, 0, YTime()));
             // Index 16 is RotationOrder, counting kRows from 0. This step reaches a property by
             // place, where the two before it go by name.
             ASSERT_TRUE(set.GetProperty(16)->SetInt(eEulerYXZ));
         }},
        {"setters after the ask",
         [](YMoxNodeProperties& set, YPropertyDouble&) {
             // Both properties were made by the step before, so here the typed setters have to
             // reach values whose property objects already exist.
             set.SetAxisLen(7.0);
             set.SetRotationMax(YVector4(7, 8, 9, 1));
         }},
        {"value operations of the set",
         [](YMoxNodeProperties& set, YPropertyDouble&) {
             set.SetQuaternionInterpolateValue(true);
             set.SetShowValue(true);
         }},
        {"flags, labels and a rename",
         [](YMoxNodeProperties& set, YPropertyDouble&) {
             set.FindProperty("ScalingMinX")->ModifyFlag(YProperty::kReadOnly, true);
             ASSERT_TRUE(set.FindProperty("ScalingMaxX")->SetLabel("Max X"));
             ASSERT_TRUE(set.FindProperty("ScalingMaxY")->SetName("Renamed", false));
         }},
        {"values copied from another set",
         [](YMoxNodeProperties& set, YPropertyDouble&) {
             NodeSet source;
             source->SetAxisLen(9.0);
             source->SetScalingMax(YVector4(3, 2, 1, 1));
             set.CopyFrom(source.set.get(), YObject::kCopyPropertyValues);
         }},
        {"a connection",
         [](YMoxNodeProperties& set, YPropertyDouble& outside) {
             // The accessor makes the property if it isn't there yet, so in the lazy set
             // RotationStiffnessY is made just as it gets connected.
             ASSERT_TRUE(outside.ConnectSrc(&set.RotationStiffnessYProperty()));
         }},
        {"everything disconnected",
         [](YMoxNodeProperties& set, YPropertyDouble&) { set.DisconnectAll(); }},
    };
    // Each round starts with new sets and runs the steps from the first up to last, so the answers
    // are compared after every step. With eight steps that makes 1 + 2 + ... + 8 = 36 step runs on
    // each set.
    for (size_t last = 0; last < std::size(steps); ++last) {
        SCOPED_TRACE(steps[last].first);
        NodeSet eager, lazy;
        for (int i = 0; i < eager->GetPropertyCount(); ++i)
            ASSERT_NE(eager->GetProperty(i), nullptr);
        // Of the 54 rows, 4 are animatable and 2 are object lists, and neither kind is counted as
        // made: 54 - 4 - 2 = 48.
        EXPECT_EQ(eager->GetMadePropertyCount(), 48);
        EXPECT_EQ(lazy->GetMadePropertyCount(), 0);
        // The listeners are added after the eager set has made its properties. If making one late
        // sent an event, only the lazy log would hold it and the logs would differ.
        HeardLog eagerHeard, lazyHeard;
        eager->AddListener(&eagerHeard);
        lazy->AddListener(&lazyHeard);
        YPropertyDouble eagerOutside, lazyOutside;
        for (size_t k = 0; k <= last; ++k) {
            steps[k].second(*eager.set, eagerOutside);
            steps[k].second(*lazy.set, lazyOutside);
        }
        // The order matters: Snapshot makes every property of the lazy set, so after it Peek could
        // no longer show how an unmade property answers.
        EXPECT_EQ(lazyHeard.lines, eagerHeard.lines);
        EXPECT_EQ(Peek(*lazy.set), Peek(*eager.set));
        EXPECT_EQ(Snapshot(*lazy.set), Snapshot(*eager.set));
        // The logs are declared after the sets and so are destroyed before them, which is why they
        // are taken off first.
        eager->RemoveListener(&eagerHeard);
        lazy->RemoveListener(&lazyHeard);
    }
}

TEST(YMoxNodeProperties, MakesAPlainPropertyOnceAndOnlyWhenAskedForAsAnObject)
{
    NodeSet set;
    const int count = set->GetPropertyCount();
    // Searches, flags and values answer without making anything.
    EXPECT_EQ(set->GetUserPropertyCount(), 0);
    EXPECT_FALSE(set->HasConnections(3));
    EXPECT_EQ(set->FindPropertySlot(1, 0), 0);
    // Stored while no property object exists. The value must still be there when the object is
    // made further down and reads 3.0.
    set->SetAxisLen(3.0);
    EXPECT_EQ(set->GetAxisLen(), 3.0);
    EXPECT_EQ(set->GetMadePropertyCount(), 0);
    // Asked for: made once, at its place in the list.
    YProperty* axis = set->FindProperty("AxisLen");
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->GetDouble(), 3.0);
    // The accessor, the lookup by name and the lookup by index must all lead to the same object,
    // or a caller could hold a second AxisLen.
    EXPECT_EQ(&set->AxisLenProperty(), axis);
    EXPECT_EQ(set->GetProperty(set->IndexOfProperty(axis)), axis);
    // An entry counts as a slot only while its property is unmade.
    EXPECT_FALSE(set->IsPropertySlot(set->IndexOfProperty(axis)));
    EXPECT_EQ(set->GetMadePropertyCount(), 1);
    EXPECT_EQ(set->GetPropertyCount(), count);
    // A slot the set does not list makes nothing.
    EXPECT_EQ(set->GetSlotProperty(0), nullptr);
    EXPECT_EQ(set->GetSlotProperty(kMoxNodePropertyCount), nullptr); // an animatable row
    EXPECT_EQ(set->GetSlotProperty(kMoxNodePropertyCount + 1), nullptr);
    EXPECT_EQ(set->GetMadePropertyCount(), 1);
    // Destroyed, the set drops the rest unmade; the made one ends with it.
    const YPlugRef made(axis);
    set->Destroy();
    EXPECT_EQ(set->GetPropertyCount(), 0);
    EXPECT_EQ(set->GetMadePropertyCount(), 1);
    EXPECT_TRUE(made.IsValid());
}

// A value of a kind for a seed; values of consecutive seeds differ.
template <class T>
typename YTypedProperty<T>::Value ValueOfSeed(int seed)
{
    using V = typename YTypedProperty<T>::Value;
    // The order of the branches matters. EMoxRotationOrder is itself an enum, so it has to come
    // before the general enum branch, and bool before the numeric cast. For a seed of 32 the
    // rotation order is 1 + 32 % 6 = 3; the result stays within 1 to 6 and is never the reset
    // value 0.
    if constexpr (std::is_same<V, YVector4>::value)
        return YVector4(seed, seed + 0.25, seed + 0.5, 1.0);
    else if constexpr (std::is_same<V, bool>::value)
        return seed % 2 == 0;
    else if constexpr (std::is_same<V, EMoxRotationOrder>::value)
        return static_cast<V>(1 + seed % 6);
    else if constexpr (std::is_enum<V>::value)
        return static_cast<V>(seed % 2 == 0 ? eInheritRrs : eInheritRrSsAlso);
    else
        return static_cast<V>(seed + 0.75);
}

// Every plain value of the set through its setter (nothing made), the row
// and the seed making the value: every row differs between seeds 0 and 1.
#define Y_TEST_SET_PLAIN(Kind, Member) set.Set##Member(ValueOfSeed<YMoxNodeKind##Kind>(seed + 2 * row++));
// Y_TEST_SET pastes the group name of each table row onto Y_TEST_SET_, so every group used in the
// table needs a macro here, even an empty one.
#define Y_TEST_SET_Transform(Kind, Member) Y_TEST_SET_PLAIN(Kind, Member)
#define Y_TEST_SET_Display(Kind, Member) Y_TEST_SET_PLAIN(Kind, Member)
// Lists and animated rows expand to nothing, so they don't advance row either: it counts only the
// plain setters.
#define Y_TEST_SET_List(Kind, Member)
#define Y_TEST_SET_Animated(Kind, Member)
#define Y_TEST_SET(Group, Kind, Member, Name, Default, Flags) Y_TEST_SET_##Group(Kind, Member)
// Row 3 gets the number 6 with seed 0 and 7 with seed 1. The step of 2 per row keeps the parity
// equal to that of the seed, so all bools are true with seed 0 and false with seed 1.
void SetEveryPlainValue(YMoxNodeProperties& set, int seed)
{
    // The macros use set, seed and row by name, so these three can't be renamed here alone.
    int row = 0;
    Y_MOX_NODE_PROPERTY_TABLE(Y_TEST_SET)
}
#undef Y_TEST_SET
#undef Y_TEST_SET_PLAIN
#undef Y_TEST_SET_Transform
#undef Y_TEST_SET_Display
#undef Y_TEST_SET_List
#undef Y_TEST_SET_Animated

// Values copied between the sets of two nodes (after the nodes' own copy):
// a plain property neither set made stays unmade, and every value reads
// back as the copy reads on sets whose properties were all made.
TEST(YMoxNodeProperties, CopyingValuesMakesNoPropertyThatNeitherSetMade)
{
    YMoxObjectManager manager;
    YMoxNode* source = manager.CreateNode("Source");
    YMoxNode* target = manager.CreateNode("Target");
    NodeSet eagerSource, eagerTarget;
    for (NodeSet* set : {&eagerSource, &eagerTarget})
        for (int i = 0; i < (*set)->GetPropertyCount(); ++i)
            ASSERT_NE((*set)->GetProperty(i), nullptr);
    // Sources get seed 0 and targets seed 1, so each plain value of a target differs before the
    // copy and one that was skipped would show.
    SetEveryPlainValue(*source->GetNodeProperties(), 0);
    SetEveryPlainValue(*eagerSource.set, 0);
    SetEveryPlainValue(*target->GetNodeProperties(), 1);
    SetEveryPlainValue(*eagerTarget.set, 1);
    target->CopyNode(source);
    target->GetNodeProperties()->CopyFrom(source->GetNodeProperties(), YObject::kCopyPropertyValues);
    // Asked before the Snapshots below, which make every property and would spoil the count.
    EXPECT_EQ(source->GetNodeProperties()->GetMadePropertyCount(), 0);
    EXPECT_EQ(target->GetNodeProperties()->GetMadePropertyCount(), 0);
    eagerTarget->CopyFrom(eagerSource.set.get(), YObject::kCopyPropertyValues);
    EXPECT_EQ(Snapshot(*target->GetNodeProperties()), Snapshot(*eagerTarget.set));
    EXPECT_EQ(Snapshot(*source->GetNodeProperties()), Snapshot(*eagerSource.set));

    // Made on one side only: made on both, as before.
    NodeSet one, other;
    SetEveryPlainValue(*one.set, 0);
    // One set has made AxisLen and the other InheritType. After the copy each has both, which is
    // why the made count is 2 on either side.
    ASSERT_TRUE(one->FindProperty("AxisLen")->SetDouble(-4.0));
    ASSERT_NE(other->FindProperty("InheritType"), nullptr);
    other->CopyFrom(one.set.get(), YObject::kCopyPropertyValues);
    EXPECT_EQ(one->GetMadePropertyCount(), 2);
    EXPECT_EQ(other->GetMadePropertyCount(), 2);
    EXPECT_EQ(other->GetAxisLen(), -4.0);
    EXPECT_EQ(Snapshot(*other.set), Snapshot(*one.set));
}

// Made properties given back: each that nothing holds returns to its
// placeholder with its value kept in the set (rows not saved to files
// included); one held in any way stays made, the same object.
TEST(YMoxNodeProperties, GivesBackTheMadePropertiesThatNothingHolds)
{
    // One way of holding a property: what names it in a failure, name is the property, and hold
    // applies it, using whichever of the outside property and the log it needs.
    struct Hold {
        const char* what;
        const char* name;
        std::function<void(YProperty&, YPropertyDouble&, HeardLog&)> hold;
    };
    const Hold holds[] = {
        {"a connection", "AxisLen", [](YProperty& p, YPropertyDouble& outside, HeardLog&) {
             ASSERT_TRUE(outside.ConnectSrc(&p));
         }},
        {"a listener", "RotationStiffnessX", [](YProperty& p, YPropertyDouble&, HeardLog& log) {
             p.AddListener(&log);
         }},
        {"a lock", "ScalingMinX", [](YProperty& p, YPropertyDouble&, HeardLog&) { p.SetLockCount(1); }},
        {"a flag", "Show", [](YProperty& p, YPropertyDouble&, HeardLog&) {
             p.ModifyFlag(YProperty::kAnimated, true);
         }},
        {"limits", "TranslationMinX", [](YProperty& p, YPropertyDouble&, HeardLog&) {
             ASSERT_TRUE(p.SetLimits(-1.0, 1.0));
         }},
        {"a label", "ScalingMaxX", [](YProperty& p, YPropertyDouble&, HeardLog&) {
             ASSERT_TRUE(p.SetLabel("Held"));
         }},
        {"definition flags", "RotationMinX", [](YProperty& p, YPropertyDouble&, HeardLog&) {
             p.ModifyDefinitionFlag(YPropertyDef::kUserFlag, true);
         }},
        {"an enumeration list", "InheritType", [](YProperty& p, YPropertyDouble&, HeardLog&) {
             // Asking for the list with true is the hold itself: after that call the property has
             // to stay made.
             ASSERT_NE(p.GetEnumList(true), nullptr);
         }},
    };
    for (const Hold& h : holds) {
        SCOPED_TRACE(h.what);
        NodeSet set;
        // Gives the plain values numbers of their own before anything is made or given back, so
        // that a value lost on the way isn't mistaken for a default.
        SetEveryPlainValue(*set.set, 0);
        for (int i = 0; i < set->GetPropertyCount(); ++i)
            ASSERT_NE(set->GetProperty(i), nullptr);
        ASSERT_EQ(set->GetMadePropertyCount(), 48);
        YProperty* held = set->FindProperty(h.name);
        ASSERT_NE(held, nullptr);
        YPropertyDouble outside;
        HeardLog log;
        h.hold(*held, outside, log);
        // Taken after the hold is applied, because a hold such as definition flags changes what
        // Peek answers.
        const std::vector<std::string> before = Peek(*set.set);
        const int index = set->IndexOfProperty(held);
        int notSaved = -1;
        // Searches with PeekPropertyName because that makes nothing. This row is one of the two
        // not saved to files, and it must become a placeholder like the rest.
        for (int i = 0; i < set->GetPropertyCount() && notSaved < 0; ++i)
            if (std::strcmp(set->PeekPropertyName(i), "RotationPivotUpdateOffset") == 0)
                notSaved = i;
        ASSERT_GE(notSaved, 0);

        // All 48 were made and one is held, so 47 go back. The held one keeps its index, as
        // placeholders take the places of the others.
        EXPECT_EQ(set->ReleaseUnusedProperties(), 47);
        EXPECT_EQ(set->GetMadePropertyCount(), 1);
        EXPECT_EQ(set->IndexOfProperty(held), index);
        EXPECT_TRUE(set->IsPropertySlot(notSaved));
        EXPECT_EQ(Peek(*set.set), before);
        // Asked for again, a property given back is made anew with its value.
        YProperty* axis = set->FindProperty("ScalingOffset");
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(VectorOf(axis).x, set->GetScalingOffset().x);
        // Only ScalingOffset was made again since the last release, and the held property still
        // refuses, so the answer is 1.
        EXPECT_EQ(set->ReleaseUnusedProperties(), 1);
        EXPECT_EQ(set->GetMadePropertyCount(), 1);
        // Done in every case, though only the listener case added the log. The log is declared
        // after the set and so ends before it.
        held->RemoveListener(&log);
    }
}

// A handler that destroys a node when its set hears a connection request
// of the kind, as any callback of the set may.
class DestroysNodeOnRequest : public YCallbackTarget {
public:
    DestroysNodeOnRequest(YMoxObjectManager& manager, YMoxNode* node, int kind)
        : mManager(manager), mNode(node), mKind(kind)
    {
    }
    void Heard(YCallbackSender, YEventRecord* event)
    {
        auto* request = static_cast<YConnectRequestRecord*>(event);
        if (mNode && request && request->kind == mKind) {
            // The pointer is cleared before the node is destroyed, so a further request heard
            // during or after the destruction finds null and doesn't destroy the node a second
            // time.
            YMoxNode* node = std::exchange(mNode, nullptr);
            EXPECT_TRUE(mManager.DestroyNode(node, false));
        }
    }

private:
    YMoxObjectManager& mManager;
    YMoxNode* mNode;
    int mKind;
};

// A node's set that something else still holds when the node goes outlives
// it: a hold, or a handler of the set's own event. The set then names no
// node, its links to other node sets are cut (or, where an end refuses,
// their children stop naming the node), also for a node deleted without
// the manager's destroy, and no node set links to it later, as child or
// as parent (a node would count a child that no node answers for). Each
// case ends with c moved under x, and the set's last holder letting go.
TEST(YMoxNodeProperties, ASetHeldWhenItsNodeGoesNamesNoNodeAndLeavesNoParentBehind)
{
    // The first three cases link c under p before p goes: normally, with the set refusing the cut,
    // and with p unknown to the manager. The next two try to link the orphaned set afterwards, as
    // a child and as a parent. In the last one p is destroyed in the middle of a connection.
    enum How {
        kHeld,
        kHeldCutRefused,
        kHeldDeletedLoose,
        kHeldThenMadeChild,
        kHeldThenMadeParent,
        kDestroyedWhileLinking
    };
    for (const How how :
         {kHeld, kHeldCutRefused, kHeldDeletedLoose, kHeldThenMadeChild, kHeldThenMadeParent, kDestroyedWhileLinking}) {
        SCOPED_TRACE(testing::Message() << "case " << how);
        YMoxObjectManager manager;
        // A node the manager does not hold goes without its destroy.
        std::unique_ptr<YMoxNode> loose(how == kHeldDeletedLoose ? new YMoxNode(&manager, "P") : nullptr);
        YMoxNode* p = loose ? loose.get() : manager.CreateNode("P");
        YMoxNode* c = manager.CreateNode("C");
        YMoxNode* x = manager.CreateNode("X");
        YMoxNode* g = manager.CreateNode("G");
        YMoxNodeProperties* set = p->GetNodeProperties();
        // Puts p between g above and, in most cases, c below, so its end has to clean up links in
        // both directions.
        ASSERT_TRUE(g->AddChild(p));
        // Gives c a child of its own, to show that c keeps what is below it when it loses its
        // parent and moves.
        ASSERT_TRUE(c->AddChild(manager.CreateNode("Below")));
        if (how == kDestroyedWhileLinking) {
            // p goes while its set hears c asking to join it.
            DestroysNodeOnRequest handler(manager, p, kRequestBeforeConnect);
            ASSERT_TRUE(set->AddListener(&handler, AsCallback(&DestroysNodeOnRequest::Heard)));
            (void)set->ConnectSrc(c->GetNodeProperties());
        } else {
            // Keeps the set alive after its node is gone. It lets go at the end of this block, so
            // the checks after the block run without this hold.
            YPlugHold hold(set);
            if (how != kHeldThenMadeChild && how != kHeldThenMadeParent) {
                ASSERT_TRUE(p->AddChild(c));
            }
            // Without this flag the set takes part in no change of its sources, so the link to c
            // can't simply be cut. c must still stop answering p as its parent.
            if (how == kHeldCutRefused)
                set->SetFlags(set->GetFlags() & ~YPlug::kAcceptsSources);
            if (loose) {
                loose.reset();
            } else {
                ASSERT_TRUE(manager.DestroyNode(p, false));
            }
            EXPECT_EQ(YMoxNode::FromPlug(set), nullptr);
            EXPECT_EQ(g->GetChildCount(), 0);
            if (how == kHeldThenMadeChild) {
                // Here the orphaned set is offered as a child. If x accepted it, its child count
                // would include an entry with no node behind it.
                EXPECT_FALSE(x->GetNodeProperties()->ConnectSrc(set));
                EXPECT_EQ(x->GetChildCount(), 0);
            } else if (how == kHeldThenMadeParent) {
                EXPECT_FALSE(set->ConnectSrc(c->GetNodeProperties()));
                EXPECT_FALSE(set->IsConnectedSrc(c->GetNodeProperties()));
            }
            EXPECT_EQ(c->GetParent(), nullptr);
            EXPECT_EQ(x->GetChild(0), nullptr);
            EXPECT_TRUE(x->AddChild(c));
        }
        EXPECT_EQ(g->GetChildCount(), 0);
        // Five nodes were named, P, C, X, G and Below, and P is gone. The loose P was never held
        // by the manager, so that case gives 4 as well.
        EXPECT_EQ(manager.GetNodeCount(), 4);
        // In all cases but the last, c was already added to x inside the block. Adding it again
        // must answer true and leave a single entry, so the child count below is 1.
        EXPECT_TRUE(x->AddChild(c));
        EXPECT_EQ(c->GetParent(), x);
        EXPECT_EQ(x->GetChildCount(), 1);
        // With true the count goes below the direct children: c and its child Below make 2.
        EXPECT_EQ(x->GetChildCount(true), 2);
        // g stood above p, and p above c in the cases that linked them. Placing g under c turns
        // that around, which would close a loop if any of the old links had survived.
        EXPECT_TRUE(c->AddChild(g));
        EXPECT_EQ(g->GetParent(), c);
    }
}

} // namespace
