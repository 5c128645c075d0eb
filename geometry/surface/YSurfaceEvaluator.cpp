/*
 * Turns a grid of control points into a grid of surface points, normals and, on request,
 * control-point weights per vertex. Setters only record values and drop the layout; Prepare
 * validates them and builds, per direction, a table of four basis values, four tangent weights and
 * a first control point for each vertex. Evaluate then packs the control points, sums a 4 x 4
 * neighbourhood per vertex from the two tables, and replaces the normals along collapsed
 * boundaries. Derived evaluators override the validation, counting, layout and weight steps and
 * share the rest.
 */
#include "geometry/surface/YSurfaceEvaluator.h"

#include <cmath>
#include <cstring>

#include "geometry/surface/YWeightMap.h"

namespace {

// Texts by YSurfaceEvaluator::EError.
const char* const kMessages[] = {
    "Surface direction has no basis",
    "Surface order is outside 2..4",
    "Surface has fewer control points than its order in a direction",
    "Surface basis step is 0",
    "Surface step is outside 1..256",
    "Surface grid has fewer than 2 or too many vertices in a direction",
    "Surface has no control points",
    "Surface has no output points or normals",
    "Surface output arrays are smaller than the grid",
    "Weight map does not match the control points and the grid",
    "Surface patch type is outside 0..4",
    "Surface direction has no knot vector",
    "Surface knot vector is shorter than its control points and order need",
    "Surface knot vector is not finite and ascending",
    "Surface direction has no knot span",
    "Surface weights are fewer than its control points",
    "Surface data code is unknown",
};
// This compares the number of texts only, so a new text has to go at the position of its code in
// EError.
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == YSurfaceEvaluator::eErrorCount, "one text per code");

// Basis matrices of the patch types (row i: t^3, t^2, t, 1 of B_i), with the
// order and basis step of each.
struct PatchBasis {
    // Four coefficients per control point, highest power first. Rows past the order are all 0,
    // which lets lower orders use the same four-wide sums.
    double m[16];
    int32_t order;
    // Control points from one span to the next: 3 for the cubic Bernstein patch, whose
    // neighbouring spans share one point.
    uint32_t basisStep;
};
// Indexed by the patch type value, so the entries must stay in the order of the type codes. The
// linear entry reads B_0 = 1 - t and B_1 = t.
const PatchBasis kPatchBases[] = {
    {{-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}, 4, 3},                            // cubic Bernstein
    {{0, 1, -2, 1, 0, -2, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 3, 2},                              // quadratic Bernstein
    {{-0.5, 1, -0.5, 0, 1.5, -2.5, 0, 1, -1.5, 2, 0.5, 0, 0.5, -0.5, 0, 0}, 4, 1},           // Catmull-Rom
    {{-1.0 / 6, 0.5, -0.5, 1.0 / 6, 0.5, -1, 0, 4.0 / 6, -0.5, 0.5, 0.5, 1.0 / 6, 1.0 / 6, 0, 0, 0}, 4, 1},    // B-spline
    {{0, 0, -1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 1},                               // linear
};

// An absolute length in the units of the control points; it does not scale with the size of the
// surface.
constexpr double kCollapseTolerance = 1e-8;

YMathVector3 Cross(const YMathVector3& a, const YMathVector3& b)
{
    YMathVector3 out;
    return Vector3Cross(out, a, b);
}

void WriteXYZ(YVector4& out, const YMathVector3& v)
{
    // The w component of the caller's element is left as it was.
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
}

} // namespace

std::unique_ptr<YSurfaceEvaluator> YSurfaceEvaluator::Create()
{
    return std::make_unique<YSurfaceEvaluator>();
}

std::unique_ptr<YSurfaceEvaluator> YSurfaceEvaluator::CreateForPatchTypes(uint32_t typeU, uint32_t typeV)
{
    std::unique_ptr<YSurfaceEvaluator> evaluator = Create();
    const bool u = evaluator->SetPatchTypeU(typeU);
    const bool v = evaluator->SetPatchTypeV(typeV);
    (void)u;
    (void)v;    // a refused type stays in the holder; Evaluate refuses the direction
    return evaluator;
}

YSurfaceEvaluator::YSurfaceEvaluator() : mError(kMessages, eErrorCount) {}

YSurfaceEvaluator::~YSurfaceEvaluator() = default;

bool YSurfaceEvaluator::Fail(int code) const
{
    // Returning false lets a check record its code and leave in one statement. It is const so that
    // const checks such as CheckOutputs can report too.
    mError.SetLastErrorID(code);
    return false;
}

// --- settings -----------------------------------------------------------------------------------------

void YSurfaceEvaluator::SetClosed(int dir, int32_t flag)
{
    mAxes[dir].closed = flag;
    // Nothing is rebuilt here. The next Prepare does it, so a run of setter calls costs one table
    // build.
    Invalidate();
}

void YSurfaceEvaluator::SetOrder(int dir, int32_t order)
{
    mAxes[dir].order = order;
    Invalidate();
}

void YSurfaceEvaluator::SetStep(int dir, int32_t step)
{
    mAxes[dir].step = step;
    Invalidate();
}

void YSurfaceEvaluator::SetBasisStep(int dir, uint32_t basisStep)
{
    mAxes[dir].basisStep = basisStep;
    Invalidate();
}

void YSurfaceEvaluator::SetBasisMatrix(int dir, const double* m16)
{
    // Copies all 16 doubles, so the caller's array may go away after the call.
    std::memcpy(mAxes[dir].basis, m16, sizeof(mAxes[dir].basis));
    mAxes[dir].hasBasis = true;
    Invalidate();
}

bool YSurfaceEvaluator::SetPatchType(int dir, uint32_t type)
{
    // Checked before the table is indexed; a refused type leaves the direction's settings
    // unchanged.
    if (type > eLinear)
        return Fail(eErrorPatchType);
    const PatchBasis& basis = kPatchBases[type];
    SetBasisMatrix(dir, basis.m);
    mAxes[dir].order = basis.order;
    mAxes[dir].basisStep = basis.basisStep;
    // Choosing a patch type also resets the step to 4, so a different step has to be set
    // afterwards. For the cubic Bernstein patch, with basis step 3, 4 means 12 samples per span.
    SetStep(dir, 4);
    return true;
}

void YSurfaceEvaluator::SetCardinalTension(int dir, double tau)
{
    // The matrix is written in half the tension: tau = 1 gives s = 0.5 and exactly the Catmull-Rom
    // matrix of kPatchBases. Unlike SetPatchType, this keeps the direction's step.
    const double s = tau / 2;
    const double m[16] = {-s, 2 * s, -s, 0, 2 - s, s - 3, 0, 1, s - 2, 3 - 2 * s, s, 0, s, -s, 0, 0};
    SetBasisMatrix(dir, m);
    mAxes[dir].order = 4;
    mAxes[dir].basisStep = 1;
}

void YSurfaceEvaluator::SetControlPoints(const YVector4* points, int32_t countU, int32_t countV)
{
    // The tables depend on the counts and not on the positions, so moving points in a grid of the
    // same size reuses them.
    if (countU != mAxes[eU].count || countV != mAxes[eV].count)
        Invalidate();
    mControlPoints = points;
    mAxes[eU].count = countU;
    mAxes[eV].count = countV;
    // Set even for the same pointer. Points edited in place are read again by the next evaluation,
    // but the collapse test is repeated only after another call here.
    mCollapsePending = true;
}

void YSurfaceEvaluator::SetOutputPoints(YVector4* points, int64_t capacity)
{
    mOutPoints = points;
    mOutPointCapacity = capacity;
}

void YSurfaceEvaluator::SetOutputNormals(YVector4* normals, int64_t capacity)
{
    mOutNormals = normals;
    mOutNormalCapacity = capacity;
}

// --- layout -------------------------------------------------------------------------------------------

bool YSurfaceEvaluator::ValidateAxis(int dir)
{
    const Axis& axis = mAxes[dir];
    if (!axis.hasBasis)
        return Fail(eErrorNoBasis);
    if (axis.order < 2 || axis.order > 4)
        return Fail(eErrorOrder);
    // The count test keeps count - order from going negative in PatchSpans, and the basis step
    // test below prevents a division by 0 there.
    if (axis.count < axis.order)
        return Fail(eErrorCountBelowOrder);
    if (axis.basisStep == 0)
        return Fail(eErrorBasisStep);
    if (axis.step < 1 || axis.step > kMaxStep)
        return Fail(eErrorStep);
    return true;
}

bool YSurfaceEvaluator::SetAxisVertexCount(int dir, int64_t spans, int64_t samplesPerSpan)
{
    Axis& axis = mAxes[dir];
    // An open direction needs a closing sample, while in a closed one that sample would repeat the
    // first. Two spans of 4 samples give 9 vertices open and 8 closed.
    const int64_t vertices = spans * samplesPerSpan + (axis.IsClosed() ? 0 : 1);
    if (spans < 1 || vertices < 2 || vertices > kMaxVertices)
        return Fail(eErrorGridSize);
    axis.outputCount = static_cast<int32_t>(vertices);
    return true;
}

void YSurfaceEvaluator::AllocateAxis(int dir)
{
    Axis& axis = mAxes[dir];
    const size_t vertices = static_cast<size_t>(axis.outputCount);
    axis.start.assign(vertices, 0);
    // Four entries per vertex whatever the order, because the vertex sums read four without asking
    // for the order.
    axis.values.assign(4 * vertices, 0.0);
    axis.tangents.assign(4 * vertices, 0.0);
}

namespace {

int64_t PatchSpans(int64_t count, int64_t order, int64_t basisStep, bool closed)
{
    // Cubic Bernstein with 7 open points gives (7 - 4) / 3 + 1 = 2 spans, and 6 closed points give
    // 6 / 3 = 2. The division drops leftovers: with 8 open points the last one is unused.
    return closed ? count / basisStep : (count - order) / basisStep + 1;
}

} // namespace

bool YSurfaceEvaluator::CountAxisVertices(int dir)
{
    const Axis& axis = mAxes[dir];
    const int64_t basisStep = axis.basisStep;
    // A direction has at least as many vertices as samples per span, so the
    // vertex limit also bounds the span table of LayOutAxis.
    return SetAxisVertexCount(dir, PatchSpans(axis.count, axis.order, basisStep, axis.IsClosed()),
                              int64_t(axis.step) * basisStep);
}

void YSurfaceEvaluator::LayOutAxis(int dir)
{
    Axis& axis = mAxes[dir];
    const int64_t basisStep = axis.basisStep;
    const int64_t samples = int64_t(axis.step) * basisStep;
    const int64_t spans = PatchSpans(axis.count, axis.order, basisStep, axis.IsClosed());
    AllocateAxis(dir);

    // One span's basis values and tangent weights, 0.5 / S times the
    // derivative, at t = k / S.
    std::vector<double> table(8 * static_cast<size_t>(samples + 1));
    // With the linear patch and 4 samples the scale is 0.125, so the tangent weights are -0.125
    // and 0.125 at every t.
    const double tangentScale = 0.5 / static_cast<double>(samples);
    // Runs to k = samples inclusive, since the end vertex of an open direction needs the row at t
    // = 1.
    for (int64_t k = 0; k <= samples; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(samples);
        for (int i = 0; i < 4; ++i) {
            const double* m = axis.basis[i];
            table[8 * k + i] = ((m[0] * t + m[1]) * t + m[2]) * t + m[3];
            table[8 * k + 4 + i] = tangentScale * ((3 * m[0] * t + 2 * m[1]) * t + m[2]);
        }
    }
    for (int64_t a = 0; a < axis.outputCount; ++a) {
        // A vertex on an inner boundary belongs to the later span at t = 0. With 2 open spans of 4
        // samples, vertex 8 gives span 2, which is moved back to span 1 with k = 4.
        int64_t span = a / samples, k = a % samples;
        if (span == spans) {    // the end sample of an open direction
            span = spans - 1;
            k = samples;
        }
        // Not wrapped here: in a closed direction start + 3 can pass the last control point, and
        // the readers take it modulo the count.
        axis.start[a] = static_cast<int32_t>(span * basisStep);
        std::memcpy(&axis.values[4 * a], &table[8 * k], 4 * sizeof(double));
        std::memcpy(&axis.tangents[4 * a], &table[8 * k + 4], 4 * sizeof(double));
    }
}

bool YSurfaceEvaluator::Prepare()
{
    if (!mControlPoints)
        return Fail(eErrorNoControlPoints);
    // Validation runs on every call, even when the tables are still valid, because settings and
    // borrowed data can change without dropping the layout.
    if (!ValidateAxis(eU) || !ValidateAxis(eV) || !ValidateSurface())
        return false;
    if (mLayoutValid)
        return true;
    // Both directions are counted and the grid checked before any table is
    // sized, so a refused grid allocates nothing.
    if (!CountAxisVertices(eU) || !CountAxisVertices(eV))
        return false;
    // Each direction can pass its own limit while the product does not, so the product is tested
    // too, in 64 bits.
    if (int64_t(mAxes[eU].outputCount) * mAxes[eV].outputCount > kMaxVertices)
        return Fail(eErrorGridSize);
    LayOutAxis(eU);
    LayOutAxis(eV);
    ++mTableBuilds;
    // Set last, so a refusal above leaves the layout marked as not built and the next call tries
    // again.
    mLayoutValid = true;
    return true;
}

int32_t YSurfaceEvaluator::GetOutputCount(int dir)
{
    // Builds the layout if needed, so it can be used to size the output arrays before they are
    // set. The control points must already be set, and a refusal reads as 0 with the error
    // recorded.
    return Prepare() ? mAxes[dir].outputCount : 0;
}

// --- collapsed boundaries -----------------------------------------------------------------------------

void YSurfaceEvaluator::CheckCollapsedEdges()
{
    const int32_t cu = mAxes[eU].count, cv = mAxes[eV].count;
    // A line of n points from first, stride apart, is degenerate when along
    // each of x, y and z the steps between its points add up to nearly 0.
    auto degenerate = [this](int64_t first, int64_t stride, int32_t n) {
        double sum[3] = {0, 0, 0};
        for (int32_t k = 1; k < n; ++k) {
            const YVector4& p = mControlPoints[first + (k - 1) * stride];
            const YVector4& q = mControlPoints[first + k * stride];
            // Absolute steps keep a line that returns to its start from counting as collapsed: x
            // values 0, 1, 0 sum to 2, not 0.
            sum[0] += std::fabs(q.x - p.x);
            sum[1] += std::fabs(q.y - p.y);
            sum[2] += std::fabs(q.z - p.z);
        }
        return sum[0] < kCollapseTolerance && sum[1] < kCollapseTolerance && sum[2] < kCollapseTolerance;
    };
    auto column = [&](int32_t u) { return degenerate(u, cu, cv); };
    auto row = [&](int32_t v) { return degenerate(int64_t(v) * cu, 1, cu); };
    // A boundary counts as collapsed when its own line or the next one inward is degenerate. The
    // orders of at least 2 that Prepare enforces guarantee that both lines exist.
    mCollapsed[eUMin] = column(0) || column(1);
    mCollapsed[eUMax] = column(cu - 1) || column(cu - 2);
    mCollapsed[eVMin] = row(0) || row(1);
    mCollapsed[eVMax] = row(cv - 1) || row(cv - 2);
    mCollapsePending = false;
}

bool YSurfaceEvaluator::IsEdgeCollapsed(EEdge edge)
{
    if (edge < eUMin || edge > eVMax)
        return false;
    if (mCollapsePending) {
        // The test reads two lines of each boundary: it needs a valid grid.
        if (!Prepare())
            return false;
        CheckCollapsedEdges();
    }
    return mCollapsed[edge];
}

void YSurfaceEvaluator::FixCollapsedEdgeNormals()
{
    const int64_t cu = mAxes[eU].outputCount, cv = mAxes[eV].outputCount;
    // Vertices run fastest along U: with 9 vertices along U, at(1, 0) is 1 and at(0, 1) is 9.
    auto at = [cu](int64_t a, int64_t b) { return static_cast<size_t>(b * cu + a); };
    auto tu = [this](size_t vertex) { return Tangent(eU, static_cast<int32_t>(vertex)); };
    auto tv = [this](size_t vertex) { return Tangent(eV, static_cast<int32_t>(vertex)); };
    // Later boundaries overwrite the corners they share with earlier ones.
    if (mCollapsed[eUMin]) {
        // Along a collapsed column the V tangent vanishes, so it is taken one vertex inward while
        // the U tangent comes from the boundary itself. The whole boundary gets the one normal
        // found at b = 0.
        const YMathVector3 n = Cross(tv(at(1, 0)), tu(at(0, 0)));
        for (int64_t b = 0; b < cv; ++b)
            WriteXYZ(mOutNormals[at(0, b)], n);
    }
    if (mCollapsed[eUMax]) {
        // Mirrors the case above, with cu - 2 as the inner vertex; it exists because
        // SetAxisVertexCount refuses fewer than 2 vertices.
        const YMathVector3 n = Cross(tv(at(cu - 2, 0)), tu(at(cu - 1, 0)));
        for (int64_t b = 0; b < cv; ++b)
            WriteXYZ(mOutNormals[at(cu - 1, b)], n);
    }
    if (mCollapsed[eVMin]) {
        // Here the points run together along U, so the U tangent is the one taken from the inner
        // row.
        const YMathVector3 n = Cross(tv(at(0, 0)), tu(at(0, 1)));
        for (int64_t a = 0; a < cu; ++a)
            WriteXYZ(mOutNormals[at(a, 0)], n);
    }
    if (mCollapsed[eVMax]) {
        const YMathVector3 n = Cross(tv(at(0, cv - 1)), tu(at(0, cv - 2)));
        for (int64_t a = 0; a < cu; ++a)
            WriteXYZ(mOutNormals[at(a, cv - 1)], n);
    }
}

// --- evaluation ---------------------------------------------------------------------------------------

bool YSurfaceEvaluator::CheckOutputs(const YWeightMap* map) const
{
    if (!mOutPoints || !mOutNormals)
        return Fail(eErrorNoOutput);
    // The output counts are those of the last layout, so this check is meaningful only after
    // Prepare has succeeded.
    const int64_t vertices = int64_t(mAxes[eU].outputCount) * mAxes[eV].outputCount;
    if (mOutPointCapacity < vertices || mOutNormalCapacity < vertices)
        return Fail(eErrorOutputTooSmall);
    if (map && (map->GetCount(YWeightMap::eSources) < int64_t(mAxes[eU].count) * mAxes[eV].count ||
                map->GetCount(YWeightMap::eTargets) < vertices))
        return Fail(eErrorWeightMapSize);
    return true;
}

bool YSurfaceEvaluator::Evaluate(YWeightMap* map)
{
    // All checks come before the first write, so a refused call leaves the output arrays and the
    // map untouched.
    if (!Prepare() || !CheckOutputs(map))
        return false;
    // Null selects plain three-component sums; an array must hold one weight per control point.
    const double* weights = RationalWeights();
    if (mCollapsePending)
        CheckCollapsedEdges();
    ComputePoints(weights);
    // Has to follow ComputePoints, which writes every normal and also packs the grid and sets the
    // flag that Tangent depends on.
    FixCollapsedEdgeNormals();
    if (map)
        TransferWeights(*map, weights);
    return true;
}

namespace {

// Sums of one vertex over its 4 x 4 neighbourhood, separably: the rows are
// first combined along U, then along V. Homogeneous points (w x, w y, w z, w)
// make the rational case the same sums on four components.
template <int kComponents>
struct VertexSums {
    double point[kComponents] = {};
    double alongU[kComponents] = {};
    double alongV[kComponents] = {};

    void Add(const double* grid, const int32_t* rows, const int32_t* cols, const double* bu, const double* du,
             const double* bv, const double* dv)
    {
        for (int j = 0; j < 4; ++j) {
            double row[kComponents] = {}, rowU[kComponents] = {};
            // rows[j] is already the index of the first point of a control row, so only the column
            // is added to it.
            const double* line = grid + static_cast<size_t>(rows[j]) * kComponents;
            for (int i = 0; i < 4; ++i) {
                const double* p = line + static_cast<size_t>(cols[i]) * kComponents;
                for (int c = 0; c < kComponents; ++c) {
                    row[c] += bu[i] * p[c];
                    rowU[c] += du[i] * p[c];
                }
            }
            // Each derivative replaces the basis by its tangent weights in one direction only: U
            // inside the row sums, V when the rows are combined.
            for (int c = 0; c < kComponents; ++c) {
                point[c] += bv[j] * row[c];
                alongU[c] += bv[j] * rowU[c];
                alongV[c] += dv[j] * row[c];
            }
        }
    }
};

} // namespace

void YSurfaceEvaluator::PackGrid(const double* weights)
{
    // The grid as packed components (homogeneous when rational), so the
    // vertex sums read contiguous doubles.
    const size_t points = size_t(mAxes[eU].count) * size_t(mAxes[eV].count);
    // EvaluateAt picks its sums by this value, so it must always match the stride used to fill
    // mGrid.
    mComponents = weights ? 4 : 3;
    mGrid.resize(points * static_cast<size_t>(mComponents));
    for (size_t k = 0; k < points; ++k) {
        const YVector4& p = mControlPoints[k];
        // The weight comes from the array alone; the w component of the control point is not read.
        const double w = weights ? weights[k] : 1.0;
        double* g = &mGrid[k * static_cast<size_t>(mComponents)];
        g[0] = w * p.x;
        g[1] = w * p.y;
        g[2] = w * p.z;
        if (weights)
            g[3] = w;
    }
}

void YSurfaceEvaluator::EvaluateAt(const int32_t* rows, const int32_t* cols, int32_t a, int32_t b, YMathVector3& p,
                                   YMathVector3& tu, YMathVector3& tv) const
{
    const double* bu = &mAxes[eU].values[4 * size_t(a)];
    const double* du = &mAxes[eU].tangents[4 * size_t(a)];
    const double* bv = &mAxes[eV].values[4 * size_t(b)];
    const double* dv = &mAxes[eV].tangents[4 * size_t(b)];
    if (mComponents == 4) {
        VertexSums<4> s;
        s.Add(mGrid.data(), rows, cols, bu, du, bv, dv);
        // The summed weight is the divisor and must not be 0. Two points at 0 and 4 with weights 1
        // and 3 and basis values 0.5 each give w = 2 and 6 / 2 = 3, pulled from the middle towards
        // the heavier point.
        const double w = s.point[3];
        for (int c = 0; c < 3; ++c) {
            // The point has to be divided first, because both tangent lines below use the finished
            // p[c].
            p[c] = s.point[c] / w;
            tu[c] = (s.alongU[c] - p[c] * s.alongU[3]) / w;    // the quotient rule
            tv[c] = (s.alongV[c] - p[c] * s.alongV[3]) / w;
        }
    } else {
        VertexSums<3> s;
        s.Add(mGrid.data(), rows, cols, bu, du, bv, dv);
        p.Set(s.point[0], s.point[1], s.point[2]);
        tu.Set(s.alongU[0], s.alongU[1], s.alongU[2]);
        tv.Set(s.alongV[0], s.alongV[1], s.alongV[2]);
    }
}

void YSurfaceEvaluator::Neighbourhood(int32_t a, int32_t b, int32_t* rows, int32_t* cols) const
{
    const int32_t cu = mAxes[eU].count, cv = mAxes[eV].count;
    for (int k = 0; k < 4; ++k) {
        // With 4 closed points and start 3 the indices are 3, 0, 1, 2. A low order in an open
        // direction can wrap as well, but for the patch types those entries have basis value 0 and
        // add nothing.
        rows[k] = ((mAxes[eV].start[b] + k) % cv) * cu;
        cols[k] = (mAxes[eU].start[a] + k) % cu;
    }
}

void YSurfaceEvaluator::ComputePoints(const double* weights)
{
    PackGrid(weights);
    const Axis& au = mAxes[eU];
    const Axis& av = mAxes[eV];
    std::vector<int32_t> cols(4 * static_cast<size_t>(au.outputCount));
    int32_t rows[4];
    // Column indices depend on a alone, so they are worked out once and reused for every row; the
    // rows result of this call is discarded.
    for (int32_t a = 0; a < au.outputCount; ++a)
        Neighbourhood(a, 0, rows, &cols[4 * size_t(a)]);

    size_t vertex = 0;
    for (int32_t b = 0; b < av.outputCount; ++b) {
        int32_t unused[4];
        Neighbourhood(0, b, rows, unused);
        for (int32_t a = 0; a < au.outputCount; ++a, ++vertex) {
            YMathVector3 p, tu, tv;
            EvaluateAt(rows, &cols[4 * size_t(a)], a, b, p, tu, tv);
            WriteXYZ(mOutPoints[vertex], p);
            // V comes first in the product; swapping the two would turn every normal round. The
            // length is not normalised here.
            WriteXYZ(mOutNormals[vertex], Cross(tv, tu));
        }
    }
    mEvaluated = true;
}

void YSurfaceEvaluator::TransferWeights(YWeightMap& map, const double* weights) const
{
    const Axis& au = mAxes[eU];
    const Axis& av = mAxes[eV];
    const int32_t cu = au.count, cv = av.count;
    int32_t vertex = 0;
    for (int32_t b = 0; b < av.outputCount; ++b) {
        const double* bv = &av.values[4 * b];
        for (int32_t a = 0; a < au.outputCount; ++a, ++vertex) {
            const double* bu = &au.values[4 * a];
            // Entry 4j + i: control point i along U and j along V of the
            // vertex's neighbourhood, indexed directly.
            for (int j = 0; j < 4; ++j) {
                // Has to pick the same control points as Neighbourhood, or the map would no longer
                // describe the computed positions.
                const int32_t row = ((av.start[b] + j) % cv) * cu;
                for (int i = 0; i < 4; ++i) {
                    const int32_t index = row + (au.start[a] + i) % cu;
                    double w = bv[j] * bu[i];
                    if (weights)
                        w *= weights[index];
                    // Skips the unused entries of low orders, which may point at wrapped,
                    // unrelated control points. Negative weights, as Catmull-Rom produces, are
                    // kept.
                    if (w != 0.0)
                        (void)map.Add(index, vertex, w);
                }
            }
        }
    }
}

YMathVector3 YSurfaceEvaluator::Tangent(int dir, int32_t vertex) const
{
    const int64_t cu = mAxes[eU].outputCount;
    // Before the first evaluation there is no packed grid to read, so the result is a
    // default-constructed vector, as it is for a vertex outside the grid.
    if (!mEvaluated || vertex < 0 || vertex >= cu * mAxes[eV].outputCount)
        return YMathVector3();
    // Undoes the row-major numbering: with 9 vertices along U, vertex 20 is a = 2, b = 2.
    const int32_t a = static_cast<int32_t>(vertex % cu), b = static_cast<int32_t>(vertex / cu);
    int32_t rows[4], cols[4];
    Neighbourhood(a, b, rows, cols);
    YMathVector3 p, tangents[2];
    // Recomputed from the grid packed by the last evaluation, so control points moved since then
    // do not show.
    EvaluateAt(rows, cols, a, b, p, tangents[eU], tangents[eV]);
    return tangents[dir];
}
