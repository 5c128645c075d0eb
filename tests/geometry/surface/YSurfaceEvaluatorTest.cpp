/*
 * Drives a surface evaluator over small control point grids and compares the vertices, tangents,
 * normals, weight links and error IDs it yields with values worked out by hand or by finite
 * differences. The order of calls matters: basis, steps, closure and control points come first,
 * because AttachOutput takes the vertex counts from them, and Evaluate then fills the attached
 * arrays and, when given one, a weight map. Grid, vertex and link indices run along U first, so an
 * item at (u, v) is v * countU + u. The refusal tests expect a failed call to set an error and
 * leave the outputs as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "geometry/surface/YSurfaceEvaluator.h"
#include "geometry/surface/YWeightMap.h"
#include "tests/geometry/surface/SurfaceTestSupport.h"

namespace {

using namespace surfacetest;

// A patch of one type both ways over a wavy grid, outputs attached.
struct Patch {
    // Built before the grid, which the constructor body then hands over together with the
    // settings.
    std::unique_ptr<YSurfaceEvaluator> e;
    // The evaluator reads these points through the pointer given at construction, so a test may
    // change them in place before Run, but resizing the vector would leave that pointer dangling.
    std::vector<YVector4> grid;
    Output out;

    Patch(uint32_t type, int32_t countU, int32_t countV, int32_t step, int32_t closed = 0)
        : e(YSurfaceEvaluator::CreateForPatchTypes(type, type)), grid(WavyGrid(countU, countV))
    {
        e->SetClosedU(closed);
        e->SetClosedV(closed);
        e->SetStepU(step);
        e->SetStepV(step);
        e->SetControlPoints(grid.data(), countU, countV);
    }
    // Attaches the outputs anew on each call, so the arrays follow counts that changed since the
    // last run. If attaching fails, Evaluate is not reached.
    bool Run(YWeightMap* map = nullptr) { return AttachOutput(*e, out) && e->Evaluate(map); }
};

TEST(YSurfaceEvaluatorTest, VertexCountsOfOpenAndClosedDirectionsOfEachBasis)
{
    struct Case {
        uint32_t type;
        int32_t closed, count, step, expected;
    };
    using E = YSurfaceEvaluator;
    // A span has step * basis step samples, the basis step being 3 for Bezier, 2 for quadric
    // Bezier and 1 for the others. An open direction adds one end vertex: 7 Bezier points give (7
    // - 1) / 3 = 2 spans, and 2 * 12 + 1 = 25. A closed one adds none, since its end is its start:
    // 5 Cardinal points at step 2 give 5 * 2 = 10.
    const Case cases[] = {
        {E::eBezier, 0, 4, 4, 13},        {E::eBezier, 0, 6, 4, 13},  // points behind the last whole span
        {E::eBezier, 0, 7, 4, 25},        {E::eBezier, 1, 12, 4, 48}, // closed: 12 / 3 = 4 spans
        {E::eBezier, 1, 12, 1, 12},       {E::eBezierQuadric, 0, 3, 4, 9},
        {E::eBezierQuadric, 0, 5, 4, 17}, {E::eBezierQuadric, 1, 8, 1, 8},
        {E::eCardinal, 0, 4, 4, 5},       {E::eCardinal, 1, 5, 2, 10},
        {E::eBSpline, 0, 4, 4, 5},        {E::eBSpline, 0, 7, 2, 9},  {E::eBSpline, 1, 6, 3, 18},
        {E::eLinear, 0, 2, 4, 5},         {E::eLinear, 0, 3, 1, 3},   {E::eLinear, 1, 3, 2, 6},
    };
    for (const Case& c : cases) {
        Patch p(c.type, c.count, 4, c.step, 0);
        // Only U takes the closure of the case; V is set up apart from it below.
        p.e->SetClosedU(c.closed);
        p.e->SetStepV(1);
        p.e->SetClosedV(1);    // any valid V
        // The count is asked for before any output is attached, as a caller must do to size the
        // arrays.
        EXPECT_EQ(p.e->GetOutputCountU(), c.expected) << c.type << " closed " << c.closed << " count " << c.count;
        ASSERT_TRUE(p.Run()) << p.e->GetError().GetLastErrorString();
    }
}

TEST(YSurfaceEvaluatorTest, FlatBilinearPatchHasTheWorkedTangentsAndNormals)
{
    std::vector<YVector4> grid = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    // No step is set here, so the 5 vertices per direction come from the initial step of 4: one
    // span * 4 + 1.
    auto e = YSurfaceEvaluator::CreateForPatchTypes(YSurfaceEvaluator::eLinear, YSurfaceEvaluator::eLinear);
    e->SetControlPoints(grid.data(), 2, 2);
    Output out;
    // The 3.5 is put into the w of the output points and normals, where the checks below look for
    // it again.
    ASSERT_TRUE(AttachOutput(*e, out, 3.5));
    ASSERT_EQ(out.countU, 5);
    ASSERT_EQ(out.countV, 5);
    ASSERT_TRUE(e->Evaluate(nullptr));
    for (int32_t b = 0; b < 5; ++b)
        for (int32_t a = 0; a < 5; ++a) {
            const int32_t vertex = b * 5 + a;
            EXPECT_TRUE(Near(Xyz(out.Point(a, b)), YMathVector3(a / 4.0, b / 4.0, 0), 1e-15));
            // A tangent is 0.5 / S times the derivative. With S = 4 samples per span and dP/du =
            // (1, 0, 0) that is 0.125.
            EXPECT_TRUE(Near(e->GetTangentU(vertex), YMathVector3(0.125, 0, 0), 1e-15));
            EXPECT_TRUE(Near(e->GetTangentV(vertex), YMathVector3(0, 0.125, 0), 1e-15));
            // The normal is tangent V cross tangent U, not scaled to unit length: z = 0 * 0 -
            // 0.125 * 0.125 = -0.015625. Swapping the operands would flip its sign.
            EXPECT_TRUE(Near(Xyz(out.Normal(a, b)), YMathVector3(0, 0, -0.015625), 1e-15));
            EXPECT_EQ(out.Point(a, b).w, 3.5);    // w keeps what the caller put there
            EXPECT_EQ(out.Normal(a, b).w, 3.5);
        }
}

TEST(YSurfaceEvaluatorTest, BezierPatchInterpolatesItsCornersAndLinksItsFirstVertexOnce)
{
    Patch p(YSurfaceEvaluator::eBezier, 4, 4, 4);
    // Sources are the 4 * 4 control points and targets the vertices, 1 span * 3 * 4 + 1 = 13 each
    // way.
    YWeightMap map(16, 13 * 13);
    ASSERT_TRUE(p.Run(&map));
    ASSERT_EQ(p.out.countU, 13);
    // The tolerance can be 0 here because at t = 0 the first weight is exactly 1 and the others
    // are exactly 0; the far corners are sums that may round.
    EXPECT_TRUE(Near(Xyz(p.out.Point(0, 0)), Xyz(p.grid[0]), 0));
    EXPECT_TRUE(Near(Xyz(p.out.Point(12, 0)), Xyz(p.grid[3]), 1e-12));
    EXPECT_TRUE(Near(Xyz(p.out.Point(0, 12)), Xyz(p.grid[12]), 1e-12));
    EXPECT_TRUE(Near(Xyz(p.out.Point(12, 12)), Xyz(p.grid[15]), 1e-12));
    // Sixteen control points take part in the patch, but fifteen have weight 0 at this corner, and
    // zero weights make no link.
    ASSERT_EQ(map.GetLinkCount(YWeightMap::eTargets, 0), 1);
    EXPECT_EQ(map.GetLink(YWeightMap::eTargets, 0, 0)->item, 0);
    EXPECT_EQ(map.GetLink(YWeightMap::eTargets, 0, 0)->weight, 1.0);
}

// dP/dt from the tangents (which are 0.5 / S times it) against central
// differences of the points, at every vertex that is not on a span joint.
TEST(YSurfaceEvaluatorTest, TangentsAreDerivativesByFiniteDifferences)
{
    struct Case {
        const char* name;
        std::function<void(YSurfaceEvaluator&)> basis;
        int32_t count;
        int32_t samples;    // S = step * basis step at step 32
    };
    auto type = [](uint32_t t) {
        // ASSERT_TRUE returns without a value when it fails, so it may stand only in a function
        // returning void, as this inner lambda does.
        return [t](YSurfaceEvaluator& e) { ASSERT_TRUE(e.SetPatchTypeU(t) && e.SetPatchTypeV(t)); };
    };
    // The sample counts are 32 times the basis step: 3 * 32 = 96 for Bezier, 2 * 32 = 64 for
    // quadric Bezier. Each point count gives at least two spans, so there are inner joints to step
    // over.
    const Case cases[] = {
        {"Bezier", type(YSurfaceEvaluator::eBezier), 7, 96},
        {"quadric Bezier", type(YSurfaceEvaluator::eBezierQuadric), 5, 64},
        {"Catmull-Rom", type(YSurfaceEvaluator::eCardinal), 6, 32},
        {"B-spline", type(YSurfaceEvaluator::eBSpline), 6, 32},
        {"linear", type(YSurfaceEvaluator::eLinear), 3, 32},
        {"Cardinal 0.3",
         [](YSurfaceEvaluator& e) {
             // Setting the tension is enough to give a direction its basis: Create starts without
             // one, and this case sets no patch type.
             e.SetCardinalTensionU(0.3);
             e.SetCardinalTensionV(0.3);
         },
         6, 32},
    };
    for (const Case& c : cases) {
        auto e = YSurfaceEvaluator::Create();
        c.basis(*e);
        e->SetStepU(32);
        e->SetStepV(32);
        const std::vector<YVector4> grid = WavyGrid(c.count, c.count);
        e->SetControlPoints(grid.data(), c.count, c.count);
        Output out;
        ASSERT_TRUE(AttachOutput(*e, out));
        ASSERT_TRUE(e->Evaluate(nullptr)) << c.name;
        const double s = c.samples;
        int checked = 0;
        // The border vertices are left out because a central difference needs a neighbour on both
        // sides.
        for (int32_t b = 1; b + 1 < out.countV; ++b)
            for (int32_t a = 1; a + 1 < out.countU; ++a) {
                const int32_t vertex = b * out.countU + a;
                YMathVector3 du, dv, tu = e->GetTangentU(vertex), tv = e->GetTangentV(vertex), n;
                // Undoes the factor 0.5 / S, so that for Bezier the tangent is multiplied by 2 *
                // 96 = 192.
                Vector3Scale(tu, tu, 2 * s);
                Vector3Scale(tv, tv, 2 * s);
                // The two neighbours lie 2 / S apart in t, so dividing by that distance is
                // multiplying by S / 2, 48 for Bezier.
                Vector3Scale(du, Vector3Sub(du, Xyz(out.Point(a + 1, b)), Xyz(out.Point(a - 1, b))), s / 2);
                Vector3Scale(dv, Vector3Sub(dv, Xyz(out.Point(a, b + 1)), Xyz(out.Point(a, b - 1))), s / 2);
                // At a joint the neighbours belong to different spans, whose derivatives need not
                // agree: a linear basis has a kink there. The tangent belongs to one span and the
                // difference would mix both.
                if (a % c.samples != 0) {
                    EXPECT_TRUE(Near(tu, du, 3e-3)) << c.name << " U at " << a << ", " << b;
                }
                if (b % c.samples != 0) {
                    EXPECT_TRUE(Near(tv, dv, 3e-3)) << c.name << " V at " << a << ", " << b;
                }
                // Fetches the tangents again, because tu and tv were scaled above. The normal is
                // checked at joints too, as it must match the stored tangents everywhere.
                Vector3Cross(n, e->GetTangentV(vertex), e->GetTangentU(vertex));
                EXPECT_TRUE(Near(Xyz(out.Normal(a, b)), n, 1e-15)) << c.name;
                ++checked;
            }
        // Guards against loops that compare nothing: even the smallest grid, linear with 65 x 65
        // vertices, has 63 * 63 inner ones.
        EXPECT_GT(checked, 100) << c.name;
    }
}

TEST(YSurfaceEvaluatorTest, ClosedDirectionsWrapTheirControlPoints)
{
    struct Case {
        uint32_t type;
        int32_t count;
        std::set<int32_t> lastSpan;    // control points along U of the last span's vertices
    };
    // The last span starts at the last multiple of the basis step and wraps past the end. For the
    // B-spline that is 5, 6, 7, 8 modulo 6, for Bezier 9, 10, 11, 12 modulo 12.
    const Case cases[] = {
        {YSurfaceEvaluator::eBSpline, 6, {5, 0, 1, 2}},
        {YSurfaceEvaluator::eBezier, 12, {9, 10, 11, 0}},
        {YSurfaceEvaluator::eLinear, 3, {2, 0}},
    };
    for (const Case& c : cases) {
        Patch p(c.type, c.count, 4, 2, 1);
        // The constructor closed both directions; V is opened again and made linear at step 1, so
        // that only U wraps.
        p.e->SetClosedV(0);
        ASSERT_TRUE(p.e->SetPatchTypeV(YSurfaceEvaluator::eLinear));
        p.e->SetStepV(1);
        // Attached by hand instead of through Run, since the map needs the vertex counts before
        // the evaluation.
        ASSERT_TRUE(AttachOutput(*p.e, p.out));
        YWeightMap map(c.count * 4, p.out.countU * p.out.countV);
        ASSERT_TRUE(p.e->Evaluate(&map)) << p.e->GetError().GetLastErrorString();
        // Vertex U = countU - 1 of row 0 lies inside the last span (t > 0).
        std::set<int32_t> along;
        // The remainder drops the V row from the source index, leaving the position along U.
        for (int32_t source : LinkedSources(map, p.out.countU - 1))
            along.insert(source % c.count);
        EXPECT_EQ(along, c.lastSpan) << c.type;
    }
}

TEST(YSurfaceEvaluatorTest, WeightTransferLinksEveryNonZeroWeightNegativeOnesToo)
{
    Patch p(YSurfaceEvaluator::eCardinal, 5, 5, 3);
    ASSERT_TRUE(AttachOutput(*p.e, p.out));
    const int32_t vertices = p.out.countU * p.out.countV;
    YWeightMap map(25, vertices);
    ASSERT_TRUE(p.e->Evaluate(&map));
    // Set once a negative weight turns up, so that the test cannot pass on a grid where the basis
    // has none.
    bool negative = false;
    for (int32_t v = 0; v < vertices; ++v) {
        const int32_t links = map.GetLinkCount(YWeightMap::eTargets, v);
        ASSERT_GT(links, 0);
        for (int32_t k = 0; k < links; ++k) {
            EXPECT_NE(map.GetLink(YWeightMap::eTargets, v, k)->weight, 0.0);
            negative |= map.GetLink(YWeightMap::eTargets, v, k)->weight < 0;
        }
        // The false asks for the signed sum. With absolute values the negative weights would push
        // it above 1.
        EXPECT_NEAR(map.GetWeightSum(YWeightMap::eTargets, v, false), 1.0, 1e-12);    // partition of unity
    }
    EXPECT_TRUE(negative);
    // Without a map nothing is linked.
    YWeightMap untouched(25, vertices);
    ASSERT_TRUE(p.e->Evaluate(nullptr));
    EXPECT_EQ(untouched.GetLinkCount(YWeightMap::eTargets, 0), 0);
}

TEST(YSurfaceEvaluatorTest, CollapsedBoundariesShareOneNormal)
{
    struct Case {
        YSurfaceEvaluator::EEdge edge;
        bool collapseColumn;    // column 0 (U-min) or row 0 (V-min) to one point
    };
    for (const Case c : {Case{YSurfaceEvaluator::eVMin, false}, Case{YSurfaceEvaluator::eUMin, true}}) {
        Patch p(YSurfaceEvaluator::eBSpline, 5, 5, 3);
        // Row 0 is grid[0] to grid[4] and column 0 is grid[0], grid[5] up to grid[20]. The
        // evaluator already holds the pointer, so the change needs no second SetControlPoints.
        for (int32_t k = 0; k < 5; ++k)
            p.grid[c.collapseColumn ? k * 5 : k] = YVector4(0.5, 0.25, 1, 1);
        ASSERT_TRUE(p.Run());
        // Exactly one edge may report a collapse; the two edges that merely share a corner with it
        // must not.
        for (int edge = 0; edge < 4; ++edge)
            EXPECT_EQ(p.e->IsEdgeCollapsed(YSurfaceEvaluator::EEdge(edge)), edge == c.edge) << edge;
        // Values outside the four edges are answered with false.
        EXPECT_FALSE(p.e->IsEdgeCollapsed(YSurfaceEvaluator::EEdge(4)));
        EXPECT_FALSE(p.e->IsEdgeCollapsed(YSurfaceEvaluator::EEdge(-1)));
        const int32_t n = c.collapseColumn ? p.out.countV : p.out.countU;
        const YMathVector3 first = Xyz(p.out.Normal(0, 0));
        // Without this check a shared normal of length 0 would also satisfy the exact comparison
        // below.
        EXPECT_GT(Vector3Length(first), 1e-6);
        for (int32_t k = 1; k < n; ++k)
            EXPECT_TRUE(Near(Xyz(c.collapseColumn ? p.out.Normal(0, k) : p.out.Normal(k, 0)), first, 0)) << k;
    }
}

TEST(YSurfaceEvaluatorTest, KeepsItsTablesWhileOnlyTheControlPointsChange)
{
    Patch p(YSurfaceEvaluator::eBSpline, 5, 5, 4);
    ASSERT_TRUE(p.Run());
    // Attaching and evaluating both depend on the configuration, yet together they build the
    // tables once.
    EXPECT_EQ(p.e->GetTableBuildCount(), 1);
    // A copy, because the next evaluation writes over the same output array.
    const YVector4 before = p.out.Point(3, 3);

    std::vector<YVector4> shape = p.grid;
    for (YVector4& q : shape)
        q.z += 1.0;
    p.e->SetControlPoints(shape.data(), 5, 5);
    // The counts are unchanged, so the arrays attached by Run still fit and need no new
    // attachment.
    ASSERT_TRUE(p.e->Evaluate(nullptr));
    EXPECT_EQ(p.e->GetTableBuildCount(), 1);
    // The weights of a vertex sum to 1, so raising each control point by 1 in z raises the vertex
    // by 1.
    EXPECT_NEAR(p.out.Point(3, 3).z, before.z + 1.0, 1e-12);

    // New counts: new tables and tangents for every vertex of the larger grid.
    const std::vector<YVector4> larger = WavyGrid(9, 8);
    // The grid grows from 9 x 9 vertices to (6 * 4 + 1) x (5 * 4 + 1) = 25 x 21, so tables kept
    // from before would be too small.
    p.e->SetControlPoints(larger.data(), 9, 8);
    ASSERT_TRUE(p.Run());
    EXPECT_EQ(p.e->GetTableBuildCount(), 2);
    const int32_t last = p.out.countU * p.out.countV - 1;
    EXPECT_GT(Vector3Length(p.e->GetTangentU(last)), 0.0);
    // An index past the last vertex yields a zero vector.
    EXPECT_EQ(Vector3Length(p.e->GetTangentU(last + 1)), 0.0);
}

TEST(YSurfaceEvaluatorTest, RefusesMissingControlPointsAndBasis)
{
    auto e = YSurfaceEvaluator::Create();
    EXPECT_EQ(e->GetOutputCountU(), 0);
    // Both control points and basis are absent here, and the control points are reported first.
    EXPECT_EQ(e->GetError().GetLastErrorID(), YSurfaceEvaluator::eErrorNoControlPoints);
    std::vector<YVector4> grid(16);
    e->SetControlPoints(grid.data(), 4, 4);
    EXPECT_FALSE(e->Evaluate(nullptr));
    // No output is attached either, so the basis is checked before the outputs.
    EXPECT_EQ(e->GetError().GetLastErrorID(), YSurfaceEvaluator::eErrorNoBasis);
    EXPECT_FALSE(e->IsEdgeCollapsed(YSurfaceEvaluator::eUMin));    // no grid to test
    // A type that is not accepted still yields an evaluator; the refusal shows in its error, and V
    // stays without a basis.
    auto typed = YSurfaceEvaluator::CreateForPatchTypes(YSurfaceEvaluator::eBSpline, 9);
    EXPECT_EQ(typed->GetError().GetLastErrorID(), YSurfaceEvaluator::eErrorPatchType);
    EXPECT_FALSE(typed->SetPatchTypeU(5));
    typed->SetControlPoints(grid.data(), 4, 4);
    EXPECT_EQ(typed->GetOutputCountV(), 0);
    EXPECT_EQ(typed->GetError().GetLastErrorID(), YSurfaceEvaluator::eErrorNoBasis);
}

TEST(YSurfaceEvaluatorTest, RefusesConfigurationsItCannotEvaluate)
{
    using E = YSurfaceEvaluator;
    // Sixteen points stand behind counts as large as 5000 x 5000 below, so the refusal must come
    // before the points are read.
    std::vector<YVector4> bigEnough(16);
    struct Case {
        const char* what;
        std::function<void(E&, Output&, YWeightMap&)> spoil;
        int error;
    };
    // Read with one row per control point and the highest power first, this is 1 - t and t, the
    // linear basis again.
    const double lineBasis[16] = {0, 0, -1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Each entry breaks one setting of the valid patch and names the error expected for it. Basis
    // step 2^30 at step 4 makes 2^32 samples, which is 0 in 32 bits, so the limit has to be tested
    // without wrapping.
    const Case cases[] = {
        {"order 5", [](E& e, Output&, YWeightMap&) { e.SetOrderU(5); }, E::eErrorOrder},
        {"order 1", [](E& e, Output&, YWeightMap&) { e.SetOrderV(1); }, E::eErrorOrder},
        {"count below the order", [](E& e, Output&, YWeightMap&) { EXPECT_TRUE(e.SetPatchTypeU(E::eBezier)); },
         E::eErrorCountBelowOrder},
        {"count of 1", [&](E& e, Output&, YWeightMap&) { e.SetControlPoints(bigEnough.data(), 3, 1); },
         E::eErrorCountBelowOrder},
        {"basis step 0", [](E& e, Output&, YWeightMap&) { e.SetBasisStepU(0); }, E::eErrorBasisStep},
        {"step 0", [](E& e, Output&, YWeightMap&) { e.SetStepV(0); }, E::eErrorStep},
        {"step above the limit", [](E& e, Output&, YWeightMap&) { e.SetStepU(E::kMaxStep + 1); }, E::eErrorStep},
        {"no span in a closed direction",
         [&](E& e, Output&, YWeightMap&) {
             e.SetBasisMatrixU(lineBasis);
             // A closed direction has count / basis step spans, and 2 / 4 leaves none.
             e.SetBasisStepU(4);
             e.SetClosedU(1);
         },
         E::eErrorGridSize},
        {"samples per span beyond the limit", [](E& e, Output&, YWeightMap&) { e.SetBasisStepU(1u << 30); },
         E::eErrorGridSize},
        {"vertices of one direction beyond the limit",
         [&](E& e, Output&, YWeightMap&) {
             e.SetStepU(1);
             // At step 1 this makes 2^24 + 1 spans and 2^24 + 2 vertices along U.
             e.SetControlPoints(bigEnough.data(), (1 << 24) + 2, 2);
         },
         E::eErrorGridSize},
        {"vertices of the grid beyond the limit",
         [&](E& e, Output&, YWeightMap&) {
             e.SetStepU(1);
             e.SetStepV(1);
             // 5000 vertices are acceptable in one direction; their product of 25 million is not.
             e.SetControlPoints(bigEnough.data(), 5000, 5000);
         },
         E::eErrorGridSize},
        {"no output points", [](E& e, Output&, YWeightMap&) { e.SetOutputPoints(nullptr, 0); }, E::eErrorNoOutput},
        {"no output normals", [](E& e, Output&, YWeightMap&) { e.SetOutputNormals(nullptr, 25); },
         E::eErrorNoOutput},
        {"points too few",
         [](E& e, Output& o, YWeightMap&) { e.SetOutputPoints(o.points.data(), 24); }, E::eErrorOutputTooSmall},
        {"normals too few",
         [](E& e, Output& o, YWeightMap&) { e.SetOutputNormals(o.normals.data(), 24); }, E::eErrorOutputTooSmall},
        {"map with too few sources", [](E&, Output&, YWeightMap& m) { (void)m.Init(3, 25); },
         E::eErrorWeightMapSize},
        {"map with too few targets", [](E&, Output&, YWeightMap& m) { (void)m.Init(4, 24); },
         E::eErrorWeightMapSize},
    };
    for (const Case& c : cases) {
        // A valid linear 2 x 2 patch at step 4 (5 x 5 vertices), then spoiled.
        std::vector<YVector4> grid = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
        auto e = E::CreateForPatchTypes(E::eLinear, E::eLinear);
        e->SetControlPoints(grid.data(), 2, 2);
        Output out;
        ASSERT_TRUE(AttachOutput(*e, out));
        YWeightMap map(4, 25);
        // Spoiled last, so the arrays and the map still fit the valid 5 x 5 grid unless the case
        // itself changes them.
        c.spoil(*e, out, map);
        EXPECT_FALSE(e->Evaluate(&map)) << c.what;
        EXPECT_EQ(e->GetError().GetLastErrorID(), c.error) << c.what;
        EXPECT_STRNE(e->GetError().GetLastErrorString(), "") << c.what;
        EXPECT_EQ(map.GetLinkCount(YWeightMap::eSources, 0), 0) << c.what;
        // Vertex 24 is the far corner, whose x would be 1 after an evaluation, so 0 shows that it
        // was not reached.
        EXPECT_EQ(out.points[24].x, 0.0) << c.what;    // nothing written
    }
}

} // namespace
