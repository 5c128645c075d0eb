/*
 * Checks how pivot set 0 and the limits are kept in step with the properties that mirror them, in
 * both directions. Two tables of names and member pointers drive the loops, so one test body
 * covers each mirrored vector and each kind of limit. A test builds a fresh Node, changes
 * properties or fields, runs one copy and compares the other side. Towards the set and the limits
 * a copy runs only when a property differs by more than a small tolerance, so the tests plant
 * marker values first to tell a copy from none. The way back is checked for x, y and z alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// The eleven vector properties that mirror pivot set 0, beside their fields.
struct Mirror {
    const char* name;
    YVector4 YMoxPivotSet::*field;
    // Default of x, y and z alike: a scaling rests at 1, the other vectors at 0. The cases below
    // add their small steps to it.
    double neutral;
};
// GeometricScaling has to stay last: the test of the copy into the properties numbers the fields
// from 1 in this order and expects 11 on it.
const Mirror kMirrors[] = {
    {"RotationOffset", &YMoxPivotSet::rotationOffset, 0},
    {"RotationPivot", &YMoxPivotSet::rotationPivot, 0},
    {"RotationPivotUpdateOffset", &YMoxPivotSet::rotationPivotUpdateOffset, 0},
    {"PreRotation", &YMoxPivotSet::preRotation, 0},
    {"PostRotation", &YMoxPivotSet::postRotation, 0},
    {"ScalingOffset", &YMoxPivotSet::scalingOffset, 0},
    {"ScalingPivot", &YMoxPivotSet::scalingPivot, 0},
    {"ScalingPivotUpdateOffset", &YMoxPivotSet::scalingPivotUpdateOffset, 0},
    {"GeometricTranslation", &YMoxPivotSet::geometricTranslation, 0},
    {"GeometricRotation", &YMoxPivotSet::geometricRotation, 0},
    {"GeometricScaling", &YMoxPivotSet::geometricScaling, 1},
};

struct Node {
    Node() : set(new YMoxNodeProperties(nullptr)), limits(set.get()) { set->ResetTransformProperties(); }
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper; the
    // calling test runs on with the failure recorded.
    void SetVector(const char* name, const YVector4& v) { ASSERT_TRUE(set->FindProperty(name)->SetValue(&v, 0, YTime())); }
    YVector4 GetVector(const char* name)
    {
        // Callers compare only x, y and z of the result, so the w it starts with decides no check.
        YVector4 v(0, 0, 0, 1);
        set->FindProperty(name)->GetValue(&v, 0, YTime());
        return v;
    }
    void SetNumber(const char* name, double x) { ASSERT_TRUE(set->FindProperty(name)->SetDouble(x)); }
    double GetNumber(const char* name) { return set->FindProperty(name)->GetDouble(); }
    // Pivot set 0 as a "Pivots" block leaves it: distinct values, on.
    void MarkPivotSets()
    {
        // The w of 6 differs from the 1 a copy writes, and both sets start on with a valid matrix,
        // so a copy into set 0 and a reset of set 1 both show.
        YMoxPivotSet& s = *set->GetPivotSet(0);
        for (const Mirror& m : kMirrors)
            s.*m.field = YVector4(7, 8, 9, 6);
        s.state = ePivotActive;
        s.globalMatrixValid = true;
        set->GetPivotSet(1)->state = ePivotActive;
        set->GetPivotSet(1)->globalMatrixValid = true;
    }
    // Must stay declared before limits: members are built in declaration order, and limits takes
    // the pointer held here. Destruction runs the other way, so limits goes first.
    YPlugPtr<YMoxNodeProperties> set;
    YMoxNodeLimits limits;
};

// Compares exactly, without tolerance: a copy has to carry the values over unchanged, and an
// untouched field has to keep its marker.
bool Equal4(const YVector4& v, double x, double y, double z, double w)
{
    return v.x == x && v.y == y && v.z == z && v.w == w;
}

// One property away from its default copies all of them, switches set 0 on and resets set 1;
// otherwise both sets stay as they were. The steps put the tolerance between 5e-7 and 1e-5. The
// limit-only flag does not start a copy by itself.
TEST(YMoxNodePropertiesPivots, PivotSetZeroTakesThePropertiesOnlyWhenOneIsAwayFromItsDefault)
{
    struct Case {
        std::string what;
        std::function<void(Node&)> change;
        bool copies;
    };
    std::vector<Case> cases = {
        {"all at their defaults", [](Node&) {}, false},
        {"limit-only flag alone", [](Node& n) { n.SetNumber("RotationSpaceForLimitOnly", 1); }, false},
        {"scaling 5e-7 from 1", [](Node& n) { n.SetVector("GeometricScaling", YVector4(1, 1, 1.0000005, 1)); }, false},
        {"rotation order", [](Node& n) { n.SetNumber("RotationOrder", 2); }, true},
    };
    // Three cases for each mirror, 33 beside the four above. The lambdas run after this loop has
    // ended, so they capture the mirror and its neutral value by copy.
    for (const Mirror& m : kMirrors) {
        const double n0 = m.neutral;
        cases.push_back({std::string(m.name) + " x +1e-5",
                         [=](Node& n) { n.SetVector(m.name, YVector4(n0 + 1e-5, n0, n0, 1)); }, true});
        // A step downwards shows that the size of the difference counts, not its sign:
        // GeometricScaling z becomes 0.99999 and still starts the copy.
        cases.push_back({std::string(m.name) + " z -1e-5",
                         [=](Node& n) { n.SetVector(m.name, YVector4(n0, n0, n0 - 1e-5, 1)); }, true});
        cases.push_back({std::string(m.name) + " y +5e-7",
                         [=](Node& n) { n.SetVector(m.name, YVector4(n0, n0 + 5e-7, n0, 1)); }, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node node;
        node.MarkPivotSets();
        c.change(node);
        node.set->CopyPivotPropertiesToPivotSet(node.limits);
        const YMoxPivotSet& s0 = *node.set->GetPivotSet(0);
        const YMoxPivotSet& s1 = *node.set->GetPivotSet(1);
        if (!c.copies) {
            for (const Mirror& m : kMirrors)
                EXPECT_TRUE(Equal4(s0.*m.field, 7, 8, 9, 6)) << m.name;
            // With nothing copied the cached matrix still fits the set, so its flag must not be
            // dropped.
            EXPECT_TRUE(s0.globalMatrixValid);
            EXPECT_EQ(s1.state, ePivotActive);
            continue;
        }
        for (const Mirror& m : kMirrors) {
            // The expected value is read from the property, so fields the case left alone are
            // checked too: after a change to RotationPivot, preRotation must go from the marker
            // (7, 8, 9, 6) to (0, 0, 0, 1).
            const YVector4 p = node.GetVector(m.name);
            EXPECT_TRUE(Equal4(s0.*m.field, p.x, p.y, p.z, 1)) << m.name;
        }
        EXPECT_EQ(s0.rotationOrder, node.GetNumber("RotationOrder"));
        EXPECT_EQ(s0.state, ePivotActive);
        // The matrix was marked valid for the old values, so the copy has to mark it stale.
        EXPECT_FALSE(s0.globalMatrixValid);
        EXPECT_EQ(s1.state, ePivotReference);
        EXPECT_FALSE(s1.globalMatrixValid);
        EXPECT_TRUE(Equal4(s1.rotationOffset, 0, 0, 0, 1));
        EXPECT_TRUE(Equal4(s1.geometricScaling, 1, 1, 1, 1));
    }
}

TEST(YMoxNodePropertiesPivots, CopyTakesOrderAndLimitOnlyFlag)
{
    Node node;
    node.SetNumber("RotationOrder", 6);
    // Taken along here because the order and the pre-rotation start the copy; alone it would leave
    // the set untouched.
    node.SetNumber("RotationSpaceForLimitOnly", 1);
    node.SetVector("PreRotation", YVector4(10, 20, 30, 1));
    node.set->CopyPivotPropertiesToPivotSet(node.limits);
    const YMoxPivotSet& s0 = *node.set->GetPivotSet(0);
    EXPECT_EQ(s0.rotationOrder, eSphericXYZ);
    EXPECT_TRUE(s0.rotationSpaceForLimitOnly);
    EXPECT_TRUE(Equal4(s0.preRotation, 10, 20, 30, 1));
}

// Limits not made yet are made only when the properties differ from them;
// the pivot half runs either way.
TEST(YMoxNodePropertiesPivots, UnmadeLimitsAreMadeOnlyForPropertiesAwayFromThem)
{
    for (bool away : {false, true}) {
        SCOPED_TRACE(away);
        Node node;
        node.SetVector("PreRotation", YVector4(10, 20, 30, 1));
        if (away)
            node.SetNumber("RotationActive", 1);
        YMoxNodeLimits made(nullptr);
        int makes = 0;
        // Null stands for limits not made yet. The callback makes them on demand, and the counter
        // shows whether the copy asked for them.
        node.set->CopyPivotPropertiesToPivotSet(nullptr, [&]() -> YMoxNodeLimits& {
            ++makes;
            return made;
        });
        EXPECT_EQ(makes, away ? 1 : 0);
        EXPECT_EQ(made.GetRotationActive(), away);
        EXPECT_TRUE(Equal4(node.set->GetPivotSet(0)->preRotation, 10, 20, 30, 1));
        // Limits already made are always the ones compared and written.
        node.set->CopyPivotPropertiesToPivotSet(&node.limits, [&]() -> YMoxNodeLimits& {
            ++makes;
            return made;
        });
        // The count has not moved: given existing limits, the copy wrote RotationActive into them
        // and did not call the callback.
        EXPECT_EQ(makes, away ? 1 : 0);
        EXPECT_EQ(node.limits.GetRotationActive(), away);
    }
}

TEST(YMoxNodePropertiesPivots, OrderOutsideTheSevenStartsTheCopyAsEulerXYZ)
{
    for (int order : {7, 99, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(order);
        Node node;
        // Starts away from eEulerXYZ, so finding that order afterwards proves the copy wrote it.
        node.set->GetPivotSet(0)->rotationOrder = eEulerZYX;
        ASSERT_TRUE(node.set->FindProperty("RotationOrder")->SetInt(order));
        node.set->CopyPivotPropertiesToPivotSet(node.limits);
        const YMoxPivotSet& s0 = *node.set->GetPivotSet(0);
        EXPECT_EQ(s0.rotationOrder, eEulerXYZ);
        // An order outside 0 to 6 still counts as away from the default: it starts the copy and
        // switches the set on, although the order stored is the default one.
        EXPECT_EQ(s0.state, ePivotActive);
        EXPECT_NE(GetRotationOrderName(s0.rotationOrder), nullptr);
        EXPECT_EQ(node.set->FindProperty("RotationOrder")->GetInt(), order); // the property keeps what was read
    }
}

// The limit properties of each kind, as the copies pair them with the limits.
struct LimitNames {
    const char* active;
    const char* minEnable[3];
    const char* maxEnable[3];
    const char* minimum;
    const char* maximum;
    // The enables and bounds are reached through the limits object of the kind, but the active
    // flag through a getter of YMoxNodeLimits, hence two sorts of member pointer.
    YMoxLimits YMoxNodeLimits::*limits;
    bool (YMoxNodeLimits::*getActive)() const;
};
const LimitNames kLimitNames[] = {
    {"TranslationActive", {"TranslationMinX", "TranslationMinY", "TranslationMinZ"},
     {"TranslationMaxX", "TranslationMaxY", "TranslationMaxZ"}, "TranslationMin", "TranslationMax",
     &YMoxNodeLimits::translation, &YMoxNodeLimits::GetTranslationActive},
    {"RotationActive", {"RotationMinX", "RotationMinY", "RotationMinZ"},
     {"RotationMaxX", "RotationMaxY", "RotationMaxZ"}, "RotationMin", "RotationMax", &YMoxNodeLimits::rotation,
     &YMoxNodeLimits::GetRotationActive},
    {"ScalingActive", {"ScalingMinX", "ScalingMinY", "ScalingMinZ"}, {"ScalingMaxX", "ScalingMaxY", "ScalingMaxZ"},
     "ScalingMin", "ScalingMax", &YMoxNodeLimits::scaling, &YMoxNodeLimits::GetScalingActive},
};

// The three kinds are compared together and copied together. Each kind gives seven flag cases and
// four vector cases, which with the unchanged one makes 34.
TEST(YMoxNodePropertiesPivots, LimitsTakeEveryLimitPropertyWhenAnyDiffers)
{
    // Each change alone: a flag switched on, a vector moved by 1e-5 (copied)
    // or by 5e-7 (equal within the tolerance).
    struct Case {
        std::string what;
        std::function<void(Node&)> change;
        bool copies;
    };
    std::vector<Case> cases = {{"nothing", [](Node&) {}, false}};
    for (const LimitNames& k : kLimitNames) {
        std::vector<const char*> flags = {k.active};
        flags.insert(flags.end(), k.minEnable, k.minEnable + 3);
        flags.insert(flags.end(), k.maxEnable, k.maxEnable + 3);
        for (const char* flag : flags)
            cases.push_back({flag, [=](Node& n) { n.SetNumber(flag, 1); }, true});
        for (const char* vector : {k.minimum, k.maximum}) {
            cases.push_back({std::string(vector) + " +1e-5",
                             [=](Node& n) { n.SetVector(vector, YVector4(0, 0, 1e-5, 1)); }, true});
            cases.push_back({std::string(vector) + " +5e-7",
                             [=](Node& n) { n.SetVector(vector, YVector4(5e-7, 0, 0, 1)); }, false});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node node;
        // w is not compared: a copy shows as w 1 from the property.
        for (const LimitNames& k : kLimitNames)
            (node.limits.*k.limits).SetMin(YVector4(0, 0, 0, 7));
        c.change(node);
        node.set->CopyPivotPropertiesToPivotSet(node.limits);
        for (const LimitNames& k : kLimitNames) {
            const YMoxLimits& kind = node.limits.*k.limits;
            // Checked on all three kinds whichever one was changed: switching on ScalingMinX alone
            // also turns the marker w of translation and rotation from 7 into 1.
            EXPECT_EQ(kind.GetMin().w, c.copies ? 1 : 7);
            if (!c.copies)
                continue;
            // Slots 0 to 2 hold the minimum enables for x, y and z, slots 3 to 5 the maximum ones.
            bool e[6];
            kind.GetMinEnable(e[0], e[1], e[2]);
            kind.GetMaxEnable(e[3], e[4], e[5]);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(e[i], node.GetNumber(k.minEnable[i]) != 0);
                EXPECT_EQ(e[3 + i], node.GetNumber(k.maxEnable[i]) != 0);
            }
            EXPECT_EQ((node.limits.*k.getActive)(), node.GetNumber(k.active) != 0);
            const YVector4 minimum = node.GetVector(k.minimum), maximum = node.GetVector(k.maximum);
            EXPECT_TRUE(Equal4(kind.GetMin(), minimum.x, minimum.y, minimum.z, 1));
            EXPECT_TRUE(Equal4(kind.GetMax(), maximum.x, maximum.y, maximum.z, 1));
        }
        // The rotation flag went through the limits and back unchanged.
        EXPECT_EQ(node.set->GetRotationActive(), node.limits.GetRotationActive());
    }
}

TEST(YMoxNodePropertiesPivots, PivotSetZeroAndLimitsGoIntoThePropertiesXYZOnly)
{
    Node node;
    YMoxPivotSet& s0 = *node.set->GetPivotSet(0);
    // Mirror number k gets (k, k + 0.5, -k, 9), so a swapped field or component shows:
    // PostRotation, the fifth, holds (5, 5.5, -5, 9).
    double k = 1;
    for (const Mirror& m : kMirrors) {
        s0.*m.field = YVector4(k, k + 0.5, -k, 9);
        k += 1;
    }
    s0.rotationOrder = eEulerZXY;
    s0.rotationSpaceForLimitOnly = true;
    // The set is off, yet its values must reach the properties: this direction does not depend on
    // the state.
    s0.state = ePivotReference;
    node.limits.SetTranslationActive(true);
    // One axis alone is enabled, so a mix-up of axes shows: TranslationMinY must read 1 and
    // TranslationMinX 0.
    node.limits.translation.SetMinEnable(false, true, false);
    node.limits.rotation.SetMaxEnable(false, false, true);
    node.limits.rotation.SetMax(YVector4(90, 45, 10, 3));
    node.limits.scaling.SetMin(YVector4(0.5, 0.25, 2, 3));
    node.limits.SetScalingActive(true);

    node.set->CopyPivotSetToProperties(node.limits);
    k = 1;
    for (const Mirror& m : kMirrors) {
        // The copy only reads the set: its fields, including the w of 9, must be the same
        // afterwards.
        EXPECT_TRUE(Equal4(node.set->GetPivotSet(0)->*m.field, k, k + 0.5, -k, 9)) << m.name;
        const YVector4 p = node.GetVector(m.name);
        EXPECT_TRUE(p.x == k && p.y == k + 0.5 && p.z == -k) << m.name;
        k += 1;
    }
    EXPECT_TRUE(Equal4(node.set->GetGeometricScaling(), 11, 11.5, -11, 1)); // w stays 1
    EXPECT_EQ(node.GetNumber("RotationOrder"), 4);
    EXPECT_EQ(node.GetNumber("RotationSpaceForLimitOnly"), 1);
    EXPECT_EQ(node.GetNumber("TranslationActive"), 1);
    EXPECT_EQ(node.GetNumber("TranslationMinY"), 1);
    EXPECT_EQ(node.GetNumber("TranslationMinX"), 0);
    EXPECT_EQ(node.GetNumber("RotationMaxZ"), 1);
    EXPECT_EQ(node.GetNumber("RotationActive"), 0);
    EXPECT_EQ(node.GetNumber("ScalingActive"), 1);
    // The w of 3 given to the limits is not carried over; the property keeps 1.
    EXPECT_TRUE(Equal4(node.set->GetRotationMax(), 90, 45, 10, 1));
    EXPECT_TRUE(Equal4(node.set->GetScalingMin(), 0.5, 0.25, 2, 1));
    EXPECT_EQ(s0.state, ePivotReference); // not written anywhere
}

} // namespace
