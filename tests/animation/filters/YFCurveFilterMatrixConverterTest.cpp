/*
 * Runs the matrix converter over small transform trees and compares the resulting keys with values
 * worked out by hand. Most tests build a tree of nine curves, set component matrices by index on
 * the source or destination side, call Apply, and read the keys back by path. Others check the
 * reported error, the tree left behind by a refused application, and the settings that survive
 * Reset. The later tests go through ConvertOnce, which sends one set of nine values through Apply,
 * so that its output can serve as input to another conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "animation/filters/YFCurveFilterMatrixConverter.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

// One second is 30 of these steps, so a curve sampled from 0 to 1 s ends up with 31 keys, at
// indices 0 to 30.
const int64_t kFrame = YTime::kTicksPerSecond / 30;

// The offset ends up in row 3 of the matrix, which is where the tests read it back as [3][0].
YMathMatrix Translation(double x, double y, double z)
{
    YMathMatrix m;
    MatrixSetTranslation(m, x, y, z);
    return m;
}

// A transform tree whose nine curves have keys at 0 and 1 s.
Tree TransformTree(const float values[9][2])
{
    // Rows of `values` go T, R, S with X, Y, Z inside each, so R/Y is row 3 * 1 + 1 = 4. Only R
    // gets the rotation layer type, which the unroll step depends on to find its curves.
    Tree root = MakeTree("Node", {});
    for (int p = 0; p < 3; ++p) {
        const char* names[3] = {"T", "R", "S"};
        Tree channel = MakeTree(names[p], {"X", "Y", "Z"}, p == 1 ? YFCurveNode::eLayerRotation : 0);
        for (int i = 0; i < 3; ++i)
            SetChildCurve(*channel, i, *MakeSecondsCurve({values[3 * p + i][0], values[3 * p + i][1]}));
        // The smart pointer gives up the channel here, so the root has to own it from now on.
        root->AddChild(channel.release());
    }
    return root;
}

const float kMoving[9][2] = {{0, 10}, {0, 0}, {5, 5},     // T
                             {0, 30}, {10, 10}, {0, 0},   // R
                             {1, 1}, {1, 2}, {1, 1}};     // S

// Neither the node nor its curve is checked for null, so the path must exist. The reference
// belongs to the tree and must not outlive it.
YFCurve& Curve(YFCurveNode& root, const char* path) { return *root.Find(path)->GetFCurve(); }

// A converter without the post-steps, sampling every frame.
struct Plain : YFCurveFilterMatrixConverter {
    // Constant key reduction would empty flat curves such as T/Y, and tests that read a sample by
    // index would then find no key there. Unrolling could shift the rotation values by whole
    // turns.
    Plain()
    {
        SetSamplingPeriod(YTime(kFrame));
        SetUnrollRotations(false);
        SetReduceConstantKeys(false);
    }
};

} // namespace

TEST(YFCurveFilterMatrixConverter, SourceOffsetMovesTheTranslationKeys)
{
    Tree root = TransformTree(kMoving);
    YFCurveFilterMatrixConverter f;
    f.SetSamplingPeriod(YTime(kFrame));
    f.SetUnrollRotations(false);
    f.SetReduceConstantKeys(false);
    // The destination setup is left alone, so the offset goes straight into the T keys.
    f.SetSourceMatrix(0, Translation(1, 2, 3));
    EXPECT_TRUE(f.Apply(*root, false));
    YFCurve& tx = Curve(*root, "T/X");
    // Samples below 1 s - 0.025 frames, then the last key at exactly 1 s.
    ASSERT_EQ(tx.KeyGetCount(), 31);
    EXPECT_EQ(tx.KeyGetTime(29).Get(), 29 * kFrame);
    EXPECT_EQ(tx.KeyGetTime(30).Get(), YTime::kTicksPerSecond);
    // T/X runs from 0 to 10 and gains 1: key 0 is 1, key 15 is 1 + 5 = 6 and key 30 is 11. The
    // flat curves give 0 + 2 = 2 for T/Y and 5 + 3 = 8 for T/Z.
    EXPECT_NEAR(tx.KeyGetValue(0), 1.0, 1e-5);
    EXPECT_NEAR(tx.KeyGetValue(30), 11.0, 1e-5);
    EXPECT_NEAR(tx.KeyGetValue(15), 1.0 + 10.0 * 15 / 30, 1e-4);
    EXPECT_NEAR(Curve(*root, "T/Y").KeyGetValue(3), 2.0, 1e-5);
    EXPECT_NEAR(Curve(*root, "T/Z").KeyGetValue(3), 8.0, 1e-5);
    // An offset applied after rotation and scaling leaves both as they were, though their curves
    // are resampled too.
    EXPECT_NEAR(Curve(*root, "R/X").KeyGetValue(30), 30.0, 1e-4);
    EXPECT_NEAR(Curve(*root, "R/Y").KeyGetValue(30), 10.0, 1e-4);
    EXPECT_NEAR(Curve(*root, "S/Y").KeyGetValue(30), 2.0, 1e-5);
    EXPECT_EQ(Curve(*root, "S/Y").KeyGetCount(), 31);
}

TEST(YFCurveFilterMatrixConverter, DestinationPivotIsTakenOut)
{
    Tree root = TransformTree(kMoving);
    Plain f;
    // The destination adds this offset itself, so the keys must hold the source translation minus
    // it: at 1 s, (10, 0, 5) - (1, 2, 3) = (9, -2, 2).
    f.SetDestinationMatrix(1, Translation(1, 2, 3));
    EXPECT_TRUE(f.Apply(*root, false));
    EXPECT_NEAR(Curve(*root, "T/X").KeyGetValue(30), 9.0, 1e-4);
    EXPECT_NEAR(Curve(*root, "T/Y").KeyGetValue(30), -2.0, 1e-4);
    EXPECT_NEAR(Curve(*root, "T/Z").KeyGetValue(30), 2.0, 1e-4);
    EXPECT_NEAR(Curve(*root, "R/X").KeyGetValue(30), 30.0, 1e-4);
    EXPECT_NEAR(Curve(*root, "S/Y").KeyGetValue(30), 2.0, 1e-4);
    // The setup keeps its own matrix.
    EXPECT_NEAR(f.GetDestinationMatrix(1)[3][0], 1.0, 1e-12);
}

TEST(YFCurveFilterMatrixConverter, ConvertsIntoTheDestinationRotationOrder)
{
    Plain f;
    f.SetSourceMatrix(0, Translation(1, 0, 0));
    f.DestinationRotationOrder().SetOrder(10);
    // The nine values are laid out as T, R, S, each X, Y, Z, the same order as the rows of
    // TransformTree.
    const double in[9] = {0, 0, 0, 30, 40, 50, 1, 1, 1};
    double out[9];
    f.ConvertTransform(in, out);
    YMathMatrix a, b;
    // The angles differ between rotation orders even when the orientation is the same, so the two
    // results are compared as matrices and not angle by angle.
    MatrixSetRotation(a, YMathVector3(30, 40, 50));
    YRotationOrder(10).EulerToMatrix(b, YMathVector3(out[3], out[4], out[5]));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], 1e-9);
    EXPECT_NEAR(out[0], 1.0, 1e-12);
}

TEST(YFCurveFilterMatrixConverter, EqualSetupsConvertNothingButStillUnroll)
{
    // Only T/X and R/X move. R/X stays near a full turn, so unrolling takes 360 off: 350 becomes
    // -10 and 355 becomes -5.
    const float turning[9][2] = {{0, 1}, {0, 0}, {0, 0}, {350, 355}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}};
    Tree root = TransformTree(turning);
    YFCurveFilterMatrixConverter f;
    f.SetSamplingPeriod(YTime(kFrame));
    f.SetReduceConstantKeys(false);
    // False here means that no matrix conversion took place, not that the tree is untouched: the
    // post-steps still rewrite the rotation curves.
    EXPECT_FALSE(f.Apply(*root, false));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_STREQ(f.GetLastErrorString(), "MatrixConverter, No key were changed by filter.");
    // T/X is not a rotation curve, so the unroll step leaves its two keys alone.
    EXPECT_EQ(Curve(*root, "T/X").KeyGetCount(), 2);
    YFCurve& rx = Curve(*root, "R/X");
    ASSERT_EQ(rx.KeyGetCount(), 31); // unrolled, then resampled
    EXPECT_NEAR(rx.KeyGetValue(0), -10.0, 1e-5);
    EXPECT_NEAR(rx.KeyGetValue(30), -5.0, 1e-5);

    f.SetReduceConstantKeys(true);
    // This second run works on the tree as the first one left it, now with the reduction switched
    // on.
    EXPECT_FALSE(f.Apply(*root, false));
    EXPECT_EQ(Curve(*root, "T/Y").KeyGetCount(), 0); // flat: reduced away
}

TEST(YFCurveFilterMatrixConverter, MissingCurveConvertsNothing)
{
    Tree root = TransformTree(kMoving);
    root->DeleteChild(root->FindChildByName("S"));
    Plain f;
    f.SetSourceMatrix(0, Translation(1, 2, 3));
    EXPECT_FALSE(f.Apply(*root, false));
    EXPECT_EQ(f.GetLastErrorID(), 3);
    EXPECT_STREQ(f.GetLastErrorString(), "MatrixConverter, Missing curve.");
    EXPECT_STREQ(f.GetError().GetErrorString(3),
                 "Missing at least a transform YFCurve.  pCurveNode must possess T(x, y, z), R(x, y, z), S(x, y, z) "
                 "YFCurves");
    // Two keys remain, so the missing curve is found before any of the curves that do exist is
    // written.
    EXPECT_EQ(Curve(*root, "T/X").KeyGetCount(), 2);

    YFCurve c;
    // A single curve cannot supply the nine that a transform needs, so this form is refused with
    // its own code, 2.
    EXPECT_FALSE(f.Apply(c));
    EXPECT_EQ(f.GetLastErrorID(), 2);
    EXPECT_STREQ(f.GetLastErrorString(), "MatrixConverter, invalid apply method.");
}

TEST(YFCurveFilterMatrixConverter, PeriodOfZeroChangesNothing)
{
    Tree root = TransformTree(kMoving);
    Plain f;
    f.SetSamplingPeriod(YTime(0));
    // With this matrix the setups differ, so the failure comes from the period and not from equal
    // setups, which report the same code 1.
    f.SetSourceMatrix(0, Translation(1, 2, 3));
    EXPECT_FALSE(f.Apply(*root, false));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_EQ(Values(Curve(*root, "T/X")), (std::vector<float>{0.0f, 10.0f}));
    EXPECT_EQ(Curve(*root, "T/X").GetValue(), 0.0f);
}

TEST(YFCurveFilterMatrixConverter, ComponentElevenForcesTheTranslation)
{
    Tree root = TransformTree(kMoving);
    Plain f;
    f.SetSourceMatrix(11, Translation(0, 1, 0));
    // Switched off after the matrix is set, yet the flag reads true after Apply: the override
    // shows in the converter's own setting, not just in the keys.
    f.SetWriteTranslation(false);
    EXPECT_TRUE(f.Apply(*root, false));
    EXPECT_TRUE(f.GetWriteTranslation());
    EXPECT_EQ(Curve(*root, "T/X").KeyGetCount(), 31);

    // Without such a component the translation curves stay as they were.
    Tree other = TransformTree(kMoving);
    Plain g;
    g.SetSourceMatrix(0, Translation(1, 0, 0));
    g.SetWriteTranslation(false);
    EXPECT_TRUE(g.Apply(*other, false));
    EXPECT_EQ(Curve(*other, "T/X").KeyGetCount(), 2);
    // The flag holds back the translation only; rotation is still resampled to 31 keys.
    EXPECT_EQ(Curve(*other, "R/X").KeyGetCount(), 31);
}

TEST(YFCurveFilterMatrixConverter, ResetRestoresFlagsAndKeepsSettings)
{
    YFCurveFilterMatrixConverter f;
    EXPECT_STREQ(f.GetName(), "FCurve Matrix Converter");
    f.SetSamplingPeriod(YTime(kFrame));
    f.SetKeysOnFrame(false);
    f.SetLastKeyAtStopTime(false);
    f.SetSourceMatrix(0, Translation(1, 0, 0));
    f.SourceRotationOrder().SetOrder(4);
    // Only the flags go back to true. The period, rotation order and matrices survive, so a reused
    // converter still carries its earlier setup.
    f.Reset();
    EXPECT_TRUE(f.GetKeysOnFrame());
    EXPECT_TRUE(f.GetLastKeyAtStopTime());
    EXPECT_EQ(f.GetSamplingPeriod().Get(), kFrame);
    EXPECT_EQ(f.SourceRotationOrder().GetOrder(), 4);
    EXPECT_NEAR(f.GetSourceMatrix(0)[3][0], 1.0, 1e-12);
    EXPECT_EQ(f.GetSourceMatrix(99)[0][0], 1.0); // outside the setup: the identity
}

TEST(YFCurveFilterMatrixConverter, SamplesKeepTheKeyTypesOfTheirKeys)
{
    Tree root = TransformTree(kMoving);
    YFCurve& ty = Curve(*root, "T/Y");
    ty.KeySetInterpolation(0, YFCurveKey::eInterpolationConstant); // holds its own value
    ty.KeySetConstantMode(0, YFCurveKey::eConstantStandard);
    YFCurve& tz = Curve(*root, "T/Z");
    // The tension of 0.5 is there to show that samples take over the tangent mode but not the
    // parameters, which are expected to be zero.
    tz.KeySetTCB(0, YTime(0), 5.0f, 0.5f, 0.0f, 0.0f);
    tz.KeySetInterpolation(0, YFCurveKey::eInterpolationCubic);
    Plain f;
    f.SetSourceMatrix(0, Translation(1, 2, 3));
    EXPECT_TRUE(f.Apply(*root, false));
    const YFCurve& y = Curve(*root, "T/Y");
    // Sample 3 lies at 0.1 s, between the two source keys, and takes its type from the key before
    // it, key 0.
    EXPECT_EQ(y.KeyGetInterpolation(3), uint32_t(YFCurveKey::eInterpolationConstant));
    EXPECT_EQ(y.KeyGetConstantMode(3), uint32_t(YFCurveKey::eConstantStandard));
    const YFCurve& z = Curve(*root, "T/Z");
    EXPECT_EQ(z.KeyGetTangentMode(3), uint32_t(YFCurveKey::eTangentTCB));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(z.GetKey(3).GetDataDirect(p), 0.0f) << p; // tension, continuity, bias
}

namespace {

YMathMatrix Rotation(double x, double y, double z)
{
    YMathMatrix m;
    MatrixSetRotation(m, YMathVector3(x, y, z));
    return m;
}

YMathMatrix Scale(double x, double y, double z)
{
    YMathMatrix m;
    // Scaling the rows of a default matrix, which is the identity, leaves the three factors on the
    // diagonal.
    return MatrixScaleRows33(m, YMathMatrix(), YMathVector3(x, y, z));
}

// The matrix is taken by value, so the caller's stays as it was. Row 3 is overwritten: an earlier
// translation is replaced, not added to.
YMathMatrix Moved(YMathMatrix m, double x, double y, double z)
{
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

using Components = std::vector<std::pair<int, YMathMatrix>>;

// One transform through Apply: the nine values as single keys of a tree;
// answers the nine converted keys.
std::vector<double> ConvertOnce(const Components& source, const Components& destination, const double in[9])
{
    float values[9][2];
    // Both keys of a curve get the same value, so the curve is flat and key 0 is enough to read
    // the result. Values are narrowed to float here, one reason for the loose 1e-3 tolerance in
    // ExpectValues.
    for (int c = 0; c < 9; ++c)
        values[c][0] = values[c][1] = static_cast<float>(in[c]);
    Tree root = TransformTree(values);
    Plain f;
    for (const auto& [index, m] : source)
        f.SetSourceMatrix(index, m);
    for (const auto& [index, m] : destination)
        f.SetDestinationMatrix(index, m);
    // Equal setups make Apply answer false, so the source and destination lists must not describe
    // the same setup; two empty lists would fail here.
    EXPECT_TRUE(f.Apply(*root, false));
    std::vector<double> out;
    // Same order as `in`, so a result can be passed straight back in as the next input.
    for (const char* path : {"T/X", "T/Y", "T/Z", "R/X", "R/Y", "R/Z", "S/X", "S/Y", "S/Z"})
        out.push_back(Curve(*root, path).KeyGetValue(0));
    return out;
}

// Compares angle by angle, so an equivalent rotation written with other angles would fail. `got`
// must hold at least nine values.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& wanted, const char* what)
{
    for (int c = 0; c < 9; ++c)
        EXPECT_NEAR(got[c], wanted[c], 1e-3) << what << ", value " << c;
}

} // namespace

// Worked by hand. The destination turns by 90 degrees about Z after moving
// by (1, 0, 0), both after the translation (0 is applied last):
// p -> R'p + T' + (1, 0, 0) -> turned about Z. The identity transform needs
// R' = (0, 0, -90) and T' + (1, 0, 0) = 0, so T' = (-1, 0, 0); taking the two
// out in the wrong order would give T' = (0, 1, 0).
TEST(YFCurveFilterMatrixConverter, OuterDestinationComponentsComeOutInTheirOrder)
{
    const double identity[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    ExpectValues(ConvertOnce({}, {{0, Rotation(0, 0, 90)}, {1, Translation(1, 0, 0)}}, identity),
                 {-1, 0, 0, 0, 0, -90, 1, 1, 1}, "rotation 0, translation 1");
}

// Worked by hand. A pre-rotation (3) of 30 degrees about Y and a pivot (2) at
// (0, 1, 0): p -> R'p -> turned by 30 about Y -> + (0, 1, 0) -> + T'. A source
// turned by 30 about Y and moved to (1, 2, 3) needs R' = 0 and
// T' = (1, 1, 3). A destination scaling (5) of 2 halves the scaling keys.
TEST(YFCurveFilterMatrixConverter, InnerDestinationComponentsAreTakenOut)
{
    const double in[9] = {1, 2, 3, 0, 30, 0, 4, 4, 4};
    ExpectValues(ConvertOnce({}, {{2, Translation(0, 1, 0)}, {3, Rotation(0, 30, 0)}}, in),
                 {1, 1, 3, 0, 0, 0, 4, 4, 4}, "pivot 2, rotation 3");
    ExpectValues(ConvertOnce({}, {{5, Scale(2, 2, 2)}}, in), {1, 2, 3, 0, 30, 0, 2, 2, 2}, "scaling 5");
}

// The converted values composed with the destination setup give the same
// transform as the source values with the source setup.
TEST(YFCurveFilterMatrixConverter, DestinationValuesRebuildTheSourceTransform)
{
    const Components source = {{0, Translation(1, 2, 3)}, {3, Rotation(10, 0, 0)}, {5, Scale(1.5, 1.5, 1.5)}};
    const std::vector<Components> destinations = {
        {{0, Rotation(0, 0, 90)}, {1, Translation(1, 0, 0)}},
        {{3, Rotation(0, 30, 0)}},
        {{2, Moved(Rotation(0, 30, 0), 1, 0, 2)}},
        {{2, Translation(0, 1, 0)}, {3, Moved(Rotation(0, 0, 40), 0, 0, 1)}},
        {{2, Rotation(15, 0, 0)}, {3, Rotation(0, 0, 40)}},
        {{4, Rotation(20, 0, 0)}},
        {{5, Moved(Scale(2, 2, 2), 1, 1, 0)}},
        {{4, Scale(-1, 1, 1)}, {2, Translation(0, 1, 0)}},
        {{6, Translation(1, 0, 0)}, {7, Rotation(0, 0, 30)}},
    };
    // A uniform scaling, which every one of these setups can carry.
    const double in[9] = {1, 2, 3, 30, 20, 10, 2, 2, 2};
    // With no destination components the whole source setup is folded into the nine values: the
    // translation becomes (1, 2, 3) + (1, 2, 3) = (2, 4, 6) and the scaling 2 * 1.5 = 3.
    const std::vector<double> wanted = ConvertOnce(source, {}, in);
    for (size_t d = 0; d < destinations.size(); ++d) {
        const std::vector<double> out = ConvertOnce(source, destinations[d], in);
        const std::string what = "destination " + std::to_string(d);
        // The destination setup now acts as the source, which puts back what the first conversion
        // took out. For a scaling of 2 in component 5, the keys hold 3 / 2 = 1.5 and come back as
        // 1.5 * 2 = 3.
        ExpectValues(ConvertOnce(destinations[d], {}, out.data()), wanted, what.c_str());
    }
}
