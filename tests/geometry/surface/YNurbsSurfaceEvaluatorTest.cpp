/*
 * Checks the NURBS surface evaluator against results that can be known without it: hand-computed
 * basis values, end points of clamped surfaces, a plain B-spline patch, a circular arc and a flat
 * sheet. The fixture owns the control points, knots and weights, hands their addresses to the
 * evaluator, then attaches output buffers and evaluates. Settings that change the vertex count
 * therefore have to be made before the buffers are attached. The tests move from knot spans and
 * basis functions to whole surfaces with weight maps and tangents, and end with a table of inputs
 * that must be refused with a specific error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "geometry/surface/YNurbsSurfaceEvaluator.h"
#include "geometry/surface/YWeightMap.h"
#include "tests/geometry/surface/SurfaceTestSupport.h"

namespace {

using namespace surfacetest;
using N = YNurbsSurfaceEvaluator;

// A NURBS surface with its own knots, weights and outputs.
struct Nurbs {
    // The evaluator is given pointers into the vectors below, so they live beside it. Changing an
    // element in place reaches the evaluator, which the refusal test relies on; giving a vector a
    // new buffer calls for another SetNurbsData or SetControlPoints.
    std::unique_ptr<N> e;
    std::vector<YVector4> grid;
    std::vector<double> knotsU, knotsV, weights;
    Output out;

    Nurbs(int32_t orderU, int32_t orderV, std::vector<double> ku, std::vector<double> kv, std::vector<YVector4> g,
          int32_t countU, int32_t countV, int32_t step)
        : e(N::Create(orderU, orderV)), grid(std::move(g)), knotsU(std::move(ku)), knotsV(std::move(kv))
    {
        e->SetStepU(step);
        e->SetStepV(step);
        e->SetControlPoints(grid.data(), countU, countV);
        EXPECT_TRUE(e->SetNurbsData(N::eKnotsU, knotsU.data(), static_cast<int64_t>(knotsU.size())));
        EXPECT_TRUE(e->SetNurbsData(N::eKnotsV, knotsV.data(), static_cast<int64_t>(knotsV.size())));
    }
    // Moves the weights into the member before passing their address, because the argument itself
    // is gone when the call returns.
    void SetWeights(std::vector<double> w)
    {
        weights = std::move(w);
        EXPECT_TRUE(e->SetNurbsData(N::eWeights, weights.data(), static_cast<int64_t>(weights.size())));
    }
    // Attaching comes first because it supplies the buffers that Evaluate fills; if it fails, the
    // && skips the evaluation. Pass a map to record also which control points weigh on each
    // vertex.
    bool Run(YWeightMap* map = nullptr) { return AttachOutput(*e, out) && e->Evaluate(map); }
};

// Gives n knots one apart, so Iota(11, -3) runs from -3 to 7.
std::vector<double> Iota(int n, double from = 0)
{
    std::vector<double> k;
    for (int i = 0; i < n; ++i)
        k.push_back(from + i);
    return k;
}

// The end knots are repeated as often as the order, which makes the curve start and end on its
// outer control points. Eight knots of order 4 serve exactly 4 points and leave one span, [0, 1].
const std::vector<double> kClampedCubic = {0, 0, 0, 0, 1, 1, 1, 1};
const std::vector<double> kClampedLinear = {0, 0, 1, 1};

TEST(YNurbsSurfaceEvaluatorTest, CountsTheSpansOfAKnotVector)
{
    struct Case {
        std::vector<double> knots;
        int32_t order, expected;
    };
    // Spans are expected only between knots[order - 1] and knots[count - order]. For 15 uniform
    // knots of order 4 that is index 3 to index 11, hence 8.
    const Case cases[] = {
        {kClampedCubic, 4, 1},
        {{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 4, 2},    // the zero-length interval [1, 1] is no span
        {Iota(15), 4, 8},                          // closed cubic of 8 points
        {kClampedLinear, 2, 1},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 4, 0},
        {{0, 0, 0, 1, 1, 1}, 4, 0},                // fewer than 2 * order knots
        {{0, 1, 2}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N::CountKnotSpans(c.knots.data(), static_cast<int64_t>(c.knots.size()), c.order), c.expected);
    EXPECT_EQ(N::CountKnotSpans(nullptr, 8, 4), 0);
}

TEST(YNurbsSurfaceEvaluatorTest, BasisFunctionsReadingPastTheKnotsAreZero)
{
    // Order 2 over 4 knots: N_0 and N_1 exist, N_2 would read knot[4].
    const double* k = kClampedLinear.data();
    // With knots 0, 0, 1, 1 the two functions are 1 - t and t, so t = 0.25 gives 0.75 and 0.25,
    // and the second has slope 1.
    EXPECT_DOUBLE_EQ(N::BasisFunction(0.25, 0, 2, k, 4), 0.75);
    EXPECT_DOUBLE_EQ(N::BasisFunction(0.25, 1, 2, k, 4), 0.25);
    EXPECT_DOUBLE_EQ(N::BasisDerivative(0.25, 1, 2, k, 4), 1.0);
    const std::vector<double> many = Iota(12);
    struct Case {
        const char* what;
        const double* knots;
        int64_t knotCount;
        int32_t i, order;
        double t;
    };
    const Case zero[] = {
        {"past the knots", k, 4, 2, 2, 0.25},
        {"negative index", k, 4, -1, 2, 0.25},
        {"no knots", nullptr, 4, 0, 2, 0.25},
        {"order 5", many.data(), 12, 2, 5, 5.5},    // would be non-zero: orders above 4 are not evaluated
    };
    for (const Case& c : zero) {
        EXPECT_EQ(N::BasisFunction(c.t, c.i, c.order, c.knots, c.knotCount), 0.0) << c.what;
        EXPECT_EQ(N::BasisDerivative(c.t, c.i, c.order, c.knots, c.knotCount), 0.0) << c.what;
    }
    // Derivatives against central differences of the recursion.
    const std::vector<double> knots = {0, 0, 0, 0, 0.5, 1.5, 2, 3, 3, 3, 3};
    // The bound i + order < 11 keeps the last knot that is read, knot[i + order], inside the
    // array. The sample parameters stay clear of the knots, since at order 2 the slope jumps there
    // and a difference taken across a knot would match neither side.
    for (int32_t order = 2; order <= 4; ++order)
        for (int32_t i = 0; i + order < 11; ++i)
            for (double t : {0.2, 0.9, 1.7, 2.6}) {
                const double h = 1e-6;
                const double fd = (N::BasisFunction(t + h, i, order, knots.data(), 11) -
                                   N::BasisFunction(t - h, i, order, knots.data(), 11)) /
                                  (2 * h);
                EXPECT_NEAR(N::BasisDerivative(t, i, order, knots.data(), 11), fd, 1e-6) << order << " " << i;
            }
}

TEST(YNurbsSurfaceEvaluatorTest, ClampedCubicReproducesItsEndPoints)
{
    Nurbs s(4, 4, kClampedCubic, kClampedCubic, WavyGrid(4, 4), 4, 4, 4);
    // 16 control points by 25 vertices: one span of 4 steps gives 5 vertices in each direction.
    YWeightMap map(16, 25);
    ASSERT_TRUE(s.Run(&map));
    ASSERT_EQ(s.out.countU, 5);
    ASSERT_EQ(s.out.countV, 5);
    // Control points are stored with U running fastest, so in this 4 x 4 grid index 3 is the end
    // of the first row and 12 the start of the last.
    EXPECT_TRUE(Near(Xyz(s.out.Point(0, 0)), Xyz(s.grid[0]), 1e-15));
    // The last samples lie 2.5e-9 below the end knot.
    EXPECT_TRUE(Near(Xyz(s.out.Point(4, 0)), Xyz(s.grid[3]), 1e-7));
    EXPECT_TRUE(Near(Xyz(s.out.Point(0, 4)), Xyz(s.grid[12]), 1e-7));
    EXPECT_TRUE(Near(Xyz(s.out.Point(4, 4)), Xyz(s.grid[15]), 1e-7));
    // At the first knot only the first basis function is non-zero in either direction, so the
    // corner vertex depends on control point 0 alone.
    EXPECT_EQ(LinkedSources(map, 0), (std::vector<int32_t>{0}));
    EXPECT_EQ(s.out.Point(2, 2).w, 7.0);

    // Far from 0 the last sample rounds onto the end knot, where every basis
    // function is 0; it is kept just below it.
    const double far = 1e8;
    const std::vector<double> shifted = {far, far, far, far, far + 1, far + 1, far + 1, far + 1};
    Nurbs f(4, 4, shifted, shifted, WavyGrid(4, 4), 4, 4, 4);
    ASSERT_TRUE(f.Run());
    EXPECT_TRUE(Near(Xyz(f.out.Point(4, 4)), Xyz(f.grid[15]), 1e-6));
}

TEST(YNurbsSurfaceEvaluatorTest, SpansSkipRepeatedKnotsAndClosedDirectionsWrap)
{
    struct Case {
        const char* what;
        std::vector<double> knots;
        int32_t count, closed, expectedVertices;
        std::vector<std::set<int32_t>> spanSources;    // control points along U weighing on each span
    };
    // The open case has 2 spans of 3 steps plus the closing vertex, 7 in all. The closed one has 8
    // * 3 = 24, with no extra vertex because the end is the start again. Its last span would use
    // points 7, 8, 9 and 10, which wrap to 7, 0, 1 and 2.
    const Case cases[] = {
        {"repeated inner knot", {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 6, 0, 2 * 3 + 1, {{0, 1, 2, 3}, {2, 3, 4, 5}}},
        {"closed", Iota(15), 8, 1, 8 * 3, {{0, 1, 2, 3}, {1, 2, 3, 4}, {}, {}, {}, {}, {}, {7, 0, 1, 2}}},
    };
    for (const Case& c : cases) {
        Nurbs s(4, 2, c.knots, kClampedLinear, WavyGrid(c.count, 2), c.count, 2, 3);
        // Closing the direction changes the vertex count, so it precedes AttachOutput, and the map
        // is sized from the count that results.
        s.e->SetClosedU(c.closed);
        ASSERT_TRUE(AttachOutput(*s.e, s.out)) << c.what;
        EXPECT_EQ(s.out.countU, c.expectedVertices) << c.what;
        YWeightMap map(c.count * 2, s.out.countU * s.out.countV);
        ASSERT_TRUE(s.e->Evaluate(&map)) << c.what;
        for (size_t span = 0; span < c.spanSources.size(); ++span) {
            // An empty set marks a span that is not checked.
            if (c.spanSources[span].empty())
                continue;
            // The first sample inside the span is used because at the span's starting knot the
            // last of its four basis functions is still zero and would leave no link. The
            // remainder drops the V row from the source index and keeps the position along U.
            std::set<int32_t> along;
            for (int32_t source : LinkedSources(map, static_cast<int32_t>(span * 3 + 1)))    // inside the span
                along.insert(source % c.count);
            EXPECT_EQ(along, c.spanSources[span]) << c.what << " span " << span;
        }
    }
}

TEST(YNurbsSurfaceEvaluatorTest, UniformKnotsGiveTheBSplinePatch)
{
    const std::vector<YVector4> grid = WavyGrid(7, 6);
    // 7 and 6 points of order 4 need 11 and 10 knots. The different starting values must not
    // matter, as only knot differences enter the basis functions.
    Nurbs s(4, 4, Iota(11, -3), Iota(10, 2), grid, 7, 6, 4);
    ASSERT_TRUE(s.Run());
    auto patch = YSurfaceEvaluator::CreateForPatchTypes(YSurfaceEvaluator::eBSpline, YSurfaceEvaluator::eBSpline);
    patch->SetControlPoints(grid.data(), 7, 6);
    Output expected;
    ASSERT_TRUE(AttachOutput(*patch, expected));
    ASSERT_TRUE(patch->Evaluate(nullptr));
    // The patch's step is not set here, so equal counts are asserted first; the loop indexes both
    // outputs with the same a and b.
    ASSERT_EQ(s.out.countU, expected.countU);
    ASSERT_EQ(s.out.countV, expected.countV);
    for (int32_t b = 0; b < expected.countV; ++b)
        for (int32_t a = 0; a < expected.countU; ++a) {
            EXPECT_TRUE(Near(Xyz(s.out.Point(a, b)), Xyz(expected.Point(a, b)), 1e-7)) << a << ", " << b;
            // The patch's tangents are 0.5 / S of the derivative, S = 4.
            const int32_t v = b * expected.countU + a;
            // The factor 8 undoes 0.5 / 4 = 0.125.
            YMathVector3 scaled;
            EXPECT_TRUE(Near(s.e->GetTangentU(v), Vector3Scale(scaled, patch->GetTangentU(v), 8), 1e-6));
        }
}

TEST(YNurbsSurfaceEvaluatorTest, UniformWeightsGiveTheNonRationalSurface)
{
    const std::vector<double> knots = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
    Nurbs plain(4, 4, knots, knots, WavyGrid(5, 5), 5, 5, 3);
    // Two spans of 3 steps give 7 vertices per direction, so 49 in all, from 25 control points.
    YWeightMap plainMap(25, 49);
    ASSERT_TRUE(plain.Run(&plainMap));
    Nurbs weighted(4, 4, knots, knots, WavyGrid(5, 5), 5, 5, 3);
    weighted.SetWeights(std::vector<double>(25, 2.5));
    YWeightMap weightedMap(25, 49);
    ASSERT_TRUE(weighted.Run(&weightedMap));
    for (int32_t v = 0; v < 49; ++v) {
        EXPECT_TRUE(Near(Xyz(weighted.out.points[v]), Xyz(plain.out.points[v]), 1e-12));
        EXPECT_TRUE(Near(weighted.e->GetTangentV(v), plain.e->GetTangentV(v), 1e-12));
        ASSERT_EQ(weightedMap.GetLinkCount(1, v), plainMap.GetLinkCount(1, v));
        // The map holds the weighted basis products before division by their sum. A common weight
        // of 2.5 cancels in the points and tangents but stays in the links, so a plain link of 0.4
        // becomes 1.0.
        for (int32_t k = 0; k < plainMap.GetLinkCount(1, v); ++k)
            EXPECT_NEAR(weightedMap.GetLink(1, v, k)->weight, 2.5 * plainMap.GetLink(1, v, k)->weight, 1e-12);
    }
}

TEST(YNurbsSurfaceEvaluatorTest, WeightsAtOrBelowZeroCountAsOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Nurbs reference(4, 4, kClampedCubic, kClampedCubic, WavyGrid(4, 4), 4, 4, 2);
    ASSERT_TRUE(reference.Run());
    // NaN and infinity are covered as well as zero and negative values. The reference surface has
    // no weights set, which is the same as a weight of 1 throughout.
    for (double bad : {0.0, -1.0, nan, inf}) {
        Nurbs s(4, 4, kClampedCubic, kClampedCubic, WavyGrid(4, 4), 4, 4, 2);
        s.SetWeights(std::vector<double>(16, bad));
        ASSERT_TRUE(s.Run()) << bad;
        for (size_t v = 0; v < s.out.points.size(); ++v)
            EXPECT_TRUE(Near(Xyz(s.out.points[v]), Xyz(reference.out.points[v]), 1e-12)) << bad;
    }
}

// A quarter cylinder: quadratic rational arc along U, linear along V. Every
// vertex lies on the unit circle, and the tangents are the derivatives of
// the rational points by finite differences.
TEST(YNurbsSurfaceEvaluatorTest, RationalArcLiesOnTheCircleAndTangentsAreDerivatives)
{
    const std::vector<YVector4> grid = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1},
                                        {1, 0, 2, 1}, {1, 1, 2, 1}, {0, 1, 2, 1}};
    Nurbs s(3, 2, {0, 0, 0, 1, 1, 1}, kClampedLinear, grid, 3, 2, 64);
    const double h = std::sqrt(0.5);
    // The middle weight is the cosine of half the 90 degree arc. At t = 0.5 the basis is 1/4, 1/2,
    // 1/4, so x = (0.25 + 0.5 * 0.7071) / (0.5 + 0.5 * 0.7071) = 0.7071, and y is the same: a
    // point on the unit circle.
    s.SetWeights({1, h, 1, 1, h, 1});
    ASSERT_TRUE(s.Run());
    ASSERT_EQ(s.out.countU, 65);
    // The parameter distance between samples, with the small term that keeps the last one just
    // below the end knot. Using exactly 1 / 64 would put z off by more than the 1e-12 allowed.
    const double spacing = 1.0 / (64 + 1e-8);
    for (int32_t b = 0; b < s.out.countV; ++b)
        for (int32_t a = 0; a < s.out.countU; ++a) {
            const YVector4& p = s.out.Point(a, b);
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12) << a;
            EXPECT_NEAR(p.z, 2.0 * b * spacing, 1e-12);
            const int32_t v = b * s.out.countU + a;
            // A central difference needs a neighbour on both sides, so the first and last columns
            // are left out.
            if (a > 0 && a + 1 < s.out.countU) {
                YMathVector3 d;
                Vector3Sub(d, Xyz(s.out.Point(a + 1, b)), Xyz(s.out.Point(a - 1, b)));
                EXPECT_TRUE(Near(s.e->GetTangentU(v), Vector3Scale(d, d, 1 / (2 * spacing)), 1e-3)) << a;
            }
            EXPECT_TRUE(Near(s.e->GetTangentV(v), YMathVector3(0, 0, 2), 1e-12));
            YMathVector3 n;
            // The normal is V cross U, in that order and not scaled to unit length. At the start
            // of the arc (0, 0, 2) x (0, 1.414, 0) gives (-2.83, 0, 0), which points at the axis.
            Vector3Cross(n, s.e->GetTangentV(v), s.e->GetTangentU(v));
            EXPECT_TRUE(Near(Xyz(s.out.normals[v]), n, 1e-15));
        }
}

TEST(YNurbsSurfaceEvaluatorTest, FlatLinearSurfaceEqualsTheBilinearPatch)
{
    std::vector<YVector4> grid = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    Nurbs s(2, 2, kClampedLinear, kClampedLinear, grid, 2, 2, 4);
    ASSERT_TRUE(s.Run());
    ASSERT_EQ(s.out.countU, 5);
    for (int32_t b = 0; b < 5; ++b)
        for (int32_t a = 0; a < 5; ++a) {
            // The tolerance leaves room for the sample spacing of 1 / (4 + 1e-8), which puts the
            // last vertex 2.5e-9 short of 1.
            EXPECT_TRUE(Near(Xyz(s.out.Point(a, b)), YMathVector3(a / 4.0, b / 4.0, 0), 1e-8));
            EXPECT_TRUE(Near(Xyz(s.out.Normal(a, b)), YMathVector3(0, 0, -1), 1e-15));    // along -Z
        }
}

TEST(YNurbsSurfaceEvaluatorTest, RefusesWhatItCannotEvaluate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(Nurbs&)> spoil;
        int error;
    };
    // Each entry spoils a surface that is otherwise valid: 4 x 4 points, order 4, 8 knots per
    // direction, step 2. Closing U raises the need to 4 + 3 + 4 = 11 knots, so 8 are too few. The
    // knot edits work in place, and assign(8, 1.0) fits the existing storage, so the evaluator
    // sees them without another SetNurbsData.
    const Case cases[] = {
        {"order 5", [](Nurbs& s) { s.e->SetOrderU(5); }, N::eErrorOrder},
        {"order 1", [](Nurbs& s) { s.e->SetOrderV(1); }, N::eErrorOrder},
        {"count below the order", [](Nurbs& s) { s.e->SetControlPoints(s.grid.data(), 3, 4); },
         N::eErrorCountBelowOrder},
        {"step 0", [](Nurbs& s) { s.e->SetStepU(0); }, N::eErrorStep},
        {"step above the limit", [](Nurbs& s) { s.e->SetStepV(N::kMaxStep + 1); }, N::eErrorStep},
        {"no knots", [](Nurbs& s) { EXPECT_TRUE(s.e->SetNurbsData(N::eKnotsV, nullptr, 8)); }, N::eErrorNoKnots},
        {"knots too short", [](Nurbs& s) { EXPECT_TRUE(s.e->SetNurbsData(N::eKnotsU, s.knotsU.data(), 7)); },
         N::eErrorKnotsTooShort},
        {"closed needs more knots", [](Nurbs& s) { s.e->SetClosedU(1); }, N::eErrorKnotsTooShort},
        {"descending knots", [](Nurbs& s) { s.knotsU[5] = 0.5; }, N::eErrorKnotsNotAscending},
        {"knot not a number", [=](Nurbs& s) { s.knotsV[7] = nan; }, N::eErrorKnotsNotAscending},
        {"no span", [](Nurbs& s) { s.knotsU.assign(8, 1.0); }, N::eErrorNoSpan},
        {"closed direction of one vertex",
         [](Nurbs& s) {
             // 4 points closed need 11 knots; one span of step 1 is one vertex.
             s.knotsU = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
             // Eleven knots may need a new buffer, so the address is passed again along with the
             // new count.
             EXPECT_TRUE(s.e->SetNurbsData(N::eKnotsU, s.knotsU.data(), 11));
             s.e->SetClosedU(1);
             s.e->SetStepU(1);
         },
         N::eErrorGridSize},
        {"weights too few", [](Nurbs& s) { s.SetWeights(std::vector<double>(15, 1.0)); }, N::eErrorWeightsTooShort},
        {"unknown data code",
         [](Nurbs& s) {
             // An unknown code fails in SetNurbsData itself, not in Evaluate. The order is then
             // spoiled too, so that the shared check below sees a failing Evaluate, whose error
             // replaces the earlier one.
             EXPECT_FALSE(s.e->SetNurbsData(6, s.knotsU.data(), 8));
             EXPECT_EQ(s.e->GetError().GetLastErrorID(), N::eErrorNurbsDataCode);
             s.e->SetOrderU(7);
         },
         N::eErrorOrder},
    };
    for (const Case& c : cases) {
        Nurbs s(4, 4, kClampedCubic, kClampedCubic, WavyGrid(4, 4), 4, 4, 2);
        // The buffers are attached while the surface is still valid, so Evaluate has somewhere to
        // write and the last check can tell that it did not.
        ASSERT_TRUE(AttachOutput(*s.e, s.out));
        c.spoil(s);
        EXPECT_FALSE(s.e->Evaluate(nullptr)) << c.what;
        EXPECT_EQ(s.e->GetError().GetLastErrorID(), c.error) << c.what;
        EXPECT_STRNE(s.e->GetError().GetLastErrorString(), "") << c.what;
        EXPECT_EQ(s.e->GetOutputCountU(), 0) << c.what;
        EXPECT_EQ(s.out.points.back().x, 0.0) << c.what;    // nothing written
    }
}

} // namespace
