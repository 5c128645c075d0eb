// Take nodes: the fixed channel paths, lookups by path and type, copies,
// user-property curves and the rotation of the translation animation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YDataType.h"
#include "object/YMoxUserProperty.h"
#include "scene/YMoxTakeNode.h"

namespace {

// Builds the time straight from a tick count, so whole seconds compare equal with EXPECT_EQ and
// need no tolerance.
YTime Seconds(int seconds)
{
    return YTime(seconds * YTime::kTicksPerSecond);
}

// Hangs a new node with a fresh curve of its own below parent and returns the node, so callers
// reach the curve through GetFCurve. Without a type the node can be matched by name only. Parent
// must not be null, as it is used unchecked.
YFCurveNode* AddLeaf(YFCurveNode* parent, const char* name, const YDataType* type = nullptr)
{
    YFCurveNode* leaf = YFCurveNode::Create(name, type);
    leaf->SetFCurve(YFCurve::Create(), false);
    parent->AddChild(leaf);
    return leaf;
}

// Adds a linear key. The rotation tests rely on that: a key that later reads as cubic was rebuilt,
// and one that still reads as linear was left alone.
void AddKey(YFCurve* curve, YTime time, float value)
{
    YFCurveKey key;
    key.Set(time, value, YFCurveKey::eInterpolationLinear, 0, 0.0f, 0.0f, YFCurveKey::eWeightedNone, 1.0f / 3.0f,
            1.0f / 3.0f, 0.0f, 0.0f);
    curve->KeyAdd(time, key);
}

using Getter = YFCurve* (YMoxTakeNode::*)();
// One row describes where a getter must find its curve below the root. A null group or channel
// drops that level: "Transform", "T", "X" lies three levels down, while "Intensity" sits directly
// under the root. The rows must keep the order of ETakeChannel, because a row's index is cast to
// that enum.
struct FixedPath {
    // Pointer to a member function, called as (take.*row.getter)() on the take under test.
    Getter getter;
    const char* group;
    const char* channel;
    const char* component; // a data type name when byType
    // When true, the leaf is found by the data type that component names, whatever the leaf itself
    // is called.
    bool byType;
};

// Every fixed getter with the path it must follow.
const FixedPath kFixedPaths[] = {
    {&YMoxTakeNode::GetTranslationX, "Transform", "T", "X", false},
    {&YMoxTakeNode::GetTranslationY, "Transform", "T", "Y", false},
    {&YMoxTakeNode::GetTranslationZ, "Transform", "T", "Z", false},
    {&YMoxTakeNode::GetRotationX, "Transform", "R", "X", false},
    {&YMoxTakeNode::GetRotationY, "Transform", "R", "Y", false},
    {&YMoxTakeNode::GetRotationZ, "Transform", "R", "Z", false},
    {&YMoxTakeNode::GetScalingX, "Transform", "S", "X", false},
    {&YMoxTakeNode::GetScalingY, "Transform", "S", "Y", false},
    {&YMoxTakeNode::GetScalingZ, "Transform", "S", "Z", false},
    {&YMoxTakeNode::GetVisibility, nullptr, nullptr, "Visibility", true},
    {&YMoxTakeNode::GetColorR, nullptr, "Color", "X", false},
    {&YMoxTakeNode::GetColorG, nullptr, "Color", "Y", false},
    {&YMoxTakeNode::GetColorB, nullptr, "Color", "Z", false},
    {&YMoxTakeNode::GetIntensity, nullptr, nullptr, "Intensity", false},
    {&YMoxTakeNode::GetConeAngle, nullptr, nullptr, "Cone angle", false},
    {&YMoxTakeNode::GetFog, nullptr, nullptr, "Fog", false},
    {&YMoxTakeNode::GetFieldOfView, nullptr, nullptr, "FieldOfView", false},
    {&YMoxTakeNode::GetFieldOfViewX, nullptr, nullptr, "FieldOfViewX", false},
    {&YMoxTakeNode::GetFieldOfViewY, nullptr, nullptr, "FieldOfViewY", false},
    {&YMoxTakeNode::GetOpticalCenterX, nullptr, nullptr, "OpticalCenterX", false},
    {&YMoxTakeNode::GetOpticalCenterY, nullptr, nullptr, "OpticalCenterY", false},
    {&YMoxTakeNode::GetRoll, nullptr, nullptr, "Roll", false},
    {&YMoxTakeNode::GetTurnTable, nullptr, nullptr, "TurnTable", false},
    {&YMoxTakeNode::GetBackgroundColorR, nullptr, "BackgroundColor (Color)", "X", false},
    {&YMoxTakeNode::GetBackgroundColorG, nullptr, "BackgroundColor (Color)", "Y", false},
    {&YMoxTakeNode::GetBackgroundColorB, nullptr, "BackgroundColor (Color)", "Z", false},
    {&YMoxTakeNode::GetCameraIndex, nullptr, nullptr, "Camera Index", false},
    {&YMoxTakeNode::GetOcclusion, nullptr, nullptr, "Occlusion", true},
    {&YMoxTakeNode::GetIKReachTranslation, nullptr, nullptr, "IK Reach Translation", true},
    {&YMoxTakeNode::GetIKReachRotation, nullptr, nullptr, "IK Reach Rotation", true},
    {&YMoxTakeNode::GetTextureTranslationX, nullptr, "Translation", "X", false},
    {&YMoxTakeNode::GetTextureTranslationY, nullptr, "Translation", "Y", false},
    {&YMoxTakeNode::GetTextureTranslationZ, nullptr, "Translation", "Z", false},
    {&YMoxTakeNode::GetTextureRotationX, nullptr, "Rotation", "X", false},
    {&YMoxTakeNode::GetTextureRotationY, nullptr, "Rotation", "Y", false},
    {&YMoxTakeNode::GetTextureRotationZ, nullptr, "Rotation", "Z", false},
    {&YMoxTakeNode::GetTextureScalingX, nullptr, "Scaling", "X", false},
    {&YMoxTakeNode::GetTextureScalingY, nullptr, "Scaling", "Y", false},
    {&YMoxTakeNode::GetTextureScalingZ, nullptr, "Scaling", "Z", false},
    {&YMoxTakeNode::GetTextureAlpha, nullptr, nullptr, "Alpha", false},
    {&YMoxTakeNode::GetMaterialEmissiveR, nullptr, "Emissive", "X", false},
    {&YMoxTakeNode::GetMaterialEmissiveG, nullptr, "Emissive", "Y", false},
    {&YMoxTakeNode::GetMaterialEmissiveB, nullptr, "Emissive", "Z", false},
    {&YMoxTakeNode::GetMaterialAmbientR, nullptr, "Ambient", "X", false},
    {&YMoxTakeNode::GetMaterialAmbientG, nullptr, "Ambient", "Y", false},
    {&YMoxTakeNode::GetMaterialAmbientB, nullptr, "Ambient", "Z", false},
    {&YMoxTakeNode::GetMaterialDiffuseR, nullptr, "Diffuse", "X", false},
    {&YMoxTakeNode::GetMaterialDiffuseG, nullptr, "Diffuse", "Y", false},
    {&YMoxTakeNode::GetMaterialDiffuseB, nullptr, "Diffuse", "Z", false},
    {&YMoxTakeNode::GetMaterialSpecularR, nullptr, "Specular", "X", false},
    {&YMoxTakeNode::GetMaterialSpecularG, nullptr, "Specular", "Y", false},
    {&YMoxTakeNode::GetMaterialSpecularB, nullptr, "Specular", "Z", false},
    {&YMoxTakeNode::GetMaterialOpacity, nullptr, nullptr, "Opacity", false},
    {&YMoxTakeNode::GetMaterialReflectivity, nullptr, nullptr, "Reflectivity", false},
    {&YMoxTakeNode::GetMaterialShininess, nullptr, nullptr, "Shininess", false},
};

// Also fixes the error convention that the other tests build on: -1 means no error yet, and 0
// comes with "Curve not found" after a failed lookup.
TEST(YMoxTakeNode, NewTakeNodeHasOnlyItsRootAndEveryGetterFails)
{
    YMoxTakeNode take("Take 001");
    EXPECT_STREQ(take.GetName(), "Take 001");
    EXPECT_STREQ(take.GetCurveNode()->GetName(), "Defaults");
    EXPECT_EQ(take.GetCurveNode()->GetDataType(), nullptr);
    EXPECT_EQ(take.GetCurveNode()->GetChildCount(), 0);
    // Must be read before the loop, since the first failing getter changes the ID to 0.
    EXPECT_EQ(take.GetLastErrorID(), -1);
    for (const FixedPath& row : kFixedPaths) {
        EXPECT_EQ((take.*row.getter)(), nullptr) << row.component;
        EXPECT_EQ(take.GetLastErrorID(), 0);
        EXPECT_STREQ(take.GetLastErrorString(), "Curve not found");
    }
}

// One tree holds every path at once, each leaf's curve valued by its row:
// each getter must reach its own curve and no other.
TEST(YMoxTakeNode, EveryFixedGetterFollowsItsPath)
{
    YMoxTakeNode take("Take 001");
    YFCurveNode* root = take.GetCurveNode();
    constexpr int kRows = static_cast<int>(sizeof(kFixedPaths) / sizeof(kFixedPaths[0]));
    // Ties the table to the enum at compile time: a channel added to one without the other stops
    // the build, and the cast of i below stays in range.
    static_assert(kRows == static_cast<int>(ETakeChannel::eCount), "every fixed channel is listed");
    for (int i = 0; i < kRows; ++i) {
        const FixedPath& row = kFixedPaths[i];
        YFCurveNode* parent = root;
        // FindOrCreate reuses a node that earlier rows made, so the nine transform rows share one
        // "Transform" node and X, Y and Z end up as siblings under the same channel.
        if (row.group)
            parent = parent->FindOrCreate(row.group, false);
        if (row.channel)
            parent = parent->FindOrCreate(row.channel, false);
        // By type, the leaf's name differs from its type's name.
        YFCurveNode* leaf = row.byType ? AddLeaf(parent, "Typed channel", YDataType::Find(row.component))
                                       : AddLeaf(parent, row.component);
        // The value identifies the row: index 3, GetRotationX, stores 4. Small whole numbers are
        // exact in a float, so the check below can use EXPECT_EQ.
        leaf->GetFCurve()->SetValue(static_cast<float>(i + 1));
    }
    // Runs only once the tree is complete, so a getter that follows a wrong path can meet another
    // row's curve and is given away by the value it returns.
    for (int i = 0; i < kRows; ++i) {
        const FixedPath& row = kFixedPaths[i];
        YFCurve* curve = (take.*row.getter)();
        ASSERT_NE(curve, nullptr) << i;
        EXPECT_EQ(curve->GetValue(), static_cast<float>(i + 1)) << i;
        // The lookup by enum must return the very same curve object as the named getter, not just
        // one of equal value.
        EXPECT_EQ(take.GetChannelCurve(static_cast<ETakeChannel>(i)), curve) << i;
    }
}

// The translation node here is named "Lcl Translation" and has that data type, so a path that asks
// for "T" cannot match it by name. The second half then follows one curve from key-less to
// animated.
TEST(YMoxTakeNode, LookupsSearchTheWholeTreeAndMatchTransformsByType)
{
    YMoxTakeNode take("Take 001");
    YFCurveNode* transform = YFCurveNode::Create("Transform", nullptr);
    take.GetCurveNode()->AddChild(transform);
    YFCurveNode* translation = YFCurveNode::CreateForDataType(YDataType::Find("Lcl Translation"), "Lcl Translation");
    // Gives the components their curves; the first child's curve is read just below and must not
    // be null.
    translation->EnsureFCurves();
    transform->AddChild(translation);
    YFCurve* x = translation->GetChild(0)->GetFCurve();
    ASSERT_NE(x, nullptr);

    EXPECT_EQ(take.GetTranslationX(), x);           // "T" by data type
    EXPECT_EQ(take.GetCurve(nullptr, nullptr, "x"), x); // first match, any case
    // "Transform" and the translation node both exist, but with no component given the lookup
    // yields null and does not fall back to the first child.
    EXPECT_EQ(take.GetCurve("Transform", "t", nullptr), nullptr);
    // The typed node is present and its X child has a curve, yet the result is null: a child's
    // curve does not stand in for that of the node whose type matched.
    EXPECT_EQ(take.GetCurveByType(nullptr, nullptr, YDataType::Find("Lcl Translation")), nullptr);
    EXPECT_EQ(take.GetLastErrorID(), 0);
    EXPECT_EQ(take.GetCurve("Missing", nullptr, "X"), nullptr);

    // The curve exists but has no keys, which does not count as animated. A single key is enough
    // to change the answer, and a component that is not in the tree gives false.
    EXPECT_FALSE(take.IsCurveAnimated("Transform", "T", "X"));
    AddKey(x, Seconds(2), 1.0f);
    EXPECT_TRUE(take.IsCurveAnimated("Transform", "T", "X"));
    EXPECT_FALSE(take.IsCurveAnimated("Transform", "T", "W"));
    // Both ends start at opposite extremes, so neither can pass by keeping its initial value. With
    // one key at 2 s the interval shrinks to a point and start equals stop.
    YTime start(YTime::kInfinite), stop(YTime::kMinusInfinite);
    EXPECT_TRUE(take.GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(2));
    EXPECT_EQ(stop, Seconds(2));
}

// Copies a take that already has a keyed curve, then changes the copy and checks that the source
// keeps its own key count and name.
TEST(YMoxTakeNode, CopyOwnsSeparateCurves)
{
    YMoxTakeNode take("Walk");
    YFCurve* original = AddLeaf(take.GetCurveNode()->FindOrCreate("Color", false), "X")->GetFCurve();
    AddKey(original, Seconds(1), 4.0f);

    YMoxTakeNode copy(take);
    EXPECT_STREQ(copy.GetName(), "Walk");
    YFCurve* copied = copy.GetColorR();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->KeyGetCount(), 1);
    // Equal counts alone would not show separation. The extra key at 3 s must bring the copy to
    // two keys while the original stays at one.
    AddKey(copied, Seconds(3), 5.0f);
    EXPECT_EQ(copied->KeyGetCount(), 2);
    EXPECT_EQ(original->KeyGetCount(), 1);
    ASSERT_TRUE(copy.SetName("Run"));
    EXPECT_STREQ(take.GetName(), "Walk");
}

// The property's name selects the node and the component selects the curve: a child by index for
// the vector, the node's own curve for the real.
TEST(YMoxTakeNode, UserPropertyCurveByComponent)
{
    YMoxTakeNode take("Take 001");
    YFCurveNode* root = take.GetCurveNode();
    YFCurveNode* offset = root->FindOrCreate("Offset", false);
    YFCurve* axes[3] = {AddLeaf(offset, "X")->GetFCurve(), AddLeaf(offset, "Y")->GetFCurve(),
                        AddLeaf(offset, "Z")->GetFCurve()};
    YFCurve* speed = root->FindOrCreate("Speed", true)->GetFCurve();
    // This "T" node lies directly under the root, and the property called "Lcl Translation" must
    // resolve to it.
    YFCurve* move = AddLeaf(root->FindOrCreate("T", false), "X")->GetFCurve();

    YMoxUserProperty vector(0, "Offset", "Vector", "");
    YMoxUserProperty real(0, "Speed", "Real", "");
    YMoxUserProperty translation(0, "Lcl Translation", "Vector", "");
    YMoxUserProperty missing(0, "Nowhere", "Real", "");
    // For the vector, 0 and 2 give X and Z, while 3 and -1 fall outside the three axes and give
    // null. The real has component 0 only. An unknown name and a null property also give null.
    struct Case {
        const YMoxUserProperty* property;
        int component;
        YFCurve* expected;
    } cases[] = {
        {&vector, 0, axes[0]}, {&vector, 2, axes[2]},     {&vector, 3, nullptr},  {&vector, -1, nullptr},
        {&real, 0, speed},     {&real, 1, nullptr},       {&translation, 0, move}, {&missing, 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A failed case leaves the ID at 0. Without the reset, the real's component 0, which
        // follows the failing -1, would not read the -1 expected on success.
        take.GetError().ClearLastError();
        EXPECT_EQ(take.GetUserPropertyCurve(c.property, c.component), c.expected) << c.component;
        EXPECT_EQ(take.GetLastErrorID(), c.expected ? -1 : 0);
    }
}

// X has keys at 0 s and 10 s, Y one key at 5 s, Z none: a quarter turn about
// Z maps (x, y, z) to (-y, x, z) at 0, 5 and 10 s.
TEST(YMoxTakeNode, TransformTranslationCurvesRebuildsMergedKeys)
{
    YMoxTakeNode take("Take 001");
    YFCurveNode* t = take.GetCurveNode()->FindOrCreate("Transform", false)->FindOrCreate("T", false);
    YFCurve* x = AddLeaf(t, "X")->GetFCurve();
    YFCurve* y = AddLeaf(t, "Y")->GetFCurve();
    YFCurve* z = AddLeaf(t, "Z")->GetFCurve();
    AddKey(x, Seconds(0), 1.0f);
    AddKey(x, Seconds(10), 3.0f);
    AddKey(y, Seconds(5), 2.0f);
    // No key here, so Z adds no time to the merge and counts as 7 at each merged time.
    z->SetValue(7.0f);

    ASSERT_TRUE(take.TransformTranslationCurves(YVector4(0.0, 0.0, 90.0)));
    // Rows are axes, columns are the times 0, 5 and 10 s. The old X is linear from 1 to 3, so it
    // reads 2 at 5 s and the new Y becomes 1, 2, 3. The old Y has one key and holds 2 throughout,
    // which makes the new X -2.
    const float expected[3][3] = {{-2.0f, -2.0f, -2.0f}, {1.0f, 2.0f, 3.0f}, {7.0f, 7.0f, 7.0f}};
    YFCurve* curves[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        // Stops the test on a wrong count, because the loop below indexes keys 0 to 2.
        ASSERT_EQ(curves[axis]->KeyGetCount(), 3) << axis;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(curves[axis]->KeyGetTime(k), Seconds(5 * k)) << axis;
            EXPECT_NEAR(curves[axis]->KeyGetValue(k), expected[axis][k], 1e-5) << axis << k;
            // The keys went in as linear, so cubic with automatic tangents shows that they were
            // written anew, including those at times the axis already had.
            EXPECT_EQ(curves[axis]->KeyGetInterpolation(k), YFCurveKey::eInterpolationCubic);
            EXPECT_EQ(curves[axis]->KeyGetTangentMode(k), YFCurveKey::eTangentAuto);
        }
        // The key-less value is that of the last merged time.
        EXPECT_NEAR(curves[axis]->GetValue(), expected[axis][2], 1e-5) << axis;
    }
}

// X and Y have keys, Z none: a quarter turn about X maps (x, y, 5) to
// (x, -5, y) at every key time; the key-less Z counts with its value before
// the turn.
TEST(YMoxTakeNode, TransformTranslationCurvesUsesKeylessValuesBeforeTheTurn)
{
    YMoxTakeNode take("Take 001");
    YFCurveNode* t = take.GetCurveNode()->FindOrCreate("Transform", false)->FindOrCreate("T", false);
    YFCurve* x = AddLeaf(t, "X")->GetFCurve();
    YFCurve* y = AddLeaf(t, "Y")->GetFCurve();
    YFCurve* z = AddLeaf(t, "Z")->GetFCurve();
    AddKey(x, Seconds(0), 1.0f);
    // Same time as the X key, so the two merge into one and each axis ends with a single key.
    AddKey(y, Seconds(0), 2.0f);
    z->SetValue(5.0f);

    ASSERT_TRUE(take.TransformTranslationCurves(YVector4(90.0, 0.0, 0.0)));
    // The input is (1, 2, 5). If Z were read after its own result had been stored, it would give 2
    // in place of 5 and Y would come out as -2.
    const float expected[3] = {1.0f, -5.0f, 2.0f};
    YFCurve* curves[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        ASSERT_EQ(curves[axis]->KeyGetCount(), 1) << axis;
        EXPECT_NEAR(curves[axis]->KeyGetValue(0), expected[axis], 1e-5) << axis;
        EXPECT_NEAR(curves[axis]->GetValue(), expected[axis], 1e-5) << axis;
    }
}

// With no key on any axis there are no times to merge: the three plain values are turned once, and
// no keys may appear.
TEST(YMoxTakeNode, TransformTranslationCurvesWithoutKeysRotatesTheValues)
{
    YMoxTakeNode take("Take 001");
    YFCurveNode* t = take.GetCurveNode()->FindOrCreate("Transform", false)->FindOrCreate("T", false);
    YFCurve* curves[3] = {AddLeaf(t, "X")->GetFCurve(), AddLeaf(t, "Y")->GetFCurve(), AddLeaf(t, "Z")->GetFCurve()};
    curves[0]->SetValue(1.0f);
    curves[1]->SetValue(2.0f);
    curves[2]->SetValue(3.0f);
    ASSERT_TRUE(take.TransformTranslationCurves(YVector4(90.0, 0.0, 0.0)));
    // A quarter turn about X maps (x, y, z) to (x, -z, y).
    EXPECT_NEAR(curves[0]->GetValue(), 1.0f, 1e-5);
    EXPECT_NEAR(curves[1]->GetValue(), -3.0f, 1e-5);
    EXPECT_NEAR(curves[2]->GetValue(), 2.0f, 1e-5);
    for (YFCurve* curve : curves)
        EXPECT_EQ(curve->KeyGetCount(), 0);
}

// Z is left out on purpose. The call must fail even though a turn about Z needs only X and Y, and
// it must leave both existing curves as they were.
TEST(YMoxTakeNode, TransformTranslationCurvesNeedsAllThreeCurves)
{
    YMoxTakeNode take("Take 001");
    YFCurveNode* t = take.GetCurveNode()->FindOrCreate("Transform", false)->FindOrCreate("T", false);
    YFCurve* x = AddLeaf(t, "X")->GetFCurve();
    YFCurve* y = AddLeaf(t, "Y")->GetFCurve();
    x->SetValue(1.0f);
    AddKey(y, Seconds(1), 2.0f);
    EXPECT_FALSE(take.TransformTranslationCurves(YVector4(0.0, 0.0, 90.0)));
    EXPECT_EQ(x->GetValue(), 1.0f);
    EXPECT_EQ(x->KeyGetCount(), 0);
    // A rebuilt key would be cubic, so linear shows that the failure came before any curve was
    // rewritten.
    EXPECT_EQ(y->KeyGetInterpolation(0), YFCurveKey::eInterpolationLinear);
}

} // namespace
