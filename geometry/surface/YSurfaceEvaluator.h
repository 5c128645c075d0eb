// Tessellation of a rectangular grid of control points into a regular grid
// of surface vertices.
//
// YSurfaceEvaluator evaluates polynomial patches: each direction is a chain
// of spans, a span one polynomial piece over four consecutive control
// points (only the first order-many carry weight), consecutive spans
// basis-step control points apart, each span sampled at S = step * basis
// step equal intervals. It knows the five patch bases (0 Bezier, 1 quadric
// Bezier, 2 Catmull-Rom, 3 uniform cubic B-spline, 4 linear), a Cardinal
// basis of any tension and any caller basis matrix (row i: coefficients of
// t^3, t^2, t and 1 of the basis function of the span's control point i).
// YNurbsSurfaceEvaluator (YNurbsSurfaceEvaluator.h) replaces the spans and
// basis values by those of knot vectors.
//
// Per direction: open gives spans = (count - order) / basis step + 1 and
// S * spans + 1 vertices; closed gives spans = count / basis step and
// S * spans vertices (the grid closes onto its first vertex). Control-point
// indices of a span wrap modulo the count. Grids number U fastest: control
// point (u, v) is v * count U + u, vertex (a, b) is b * output count U + a.
//
// For every vertex the evaluator writes the point and the normal into the
// caller's arrays (x, y, z; w keeps what the caller put there) and keeps a
// tangent along U and along V: half the parameter step times the
// derivative, (0.5 / S) * dP/dt, so the normal tangent V x tangent U (not
// normalised) is (0.5 / S_U)(0.5 / S_V) |dP/dv x dP/du| long. A flat patch
// with U along +X and V along +Y has normals along -Z. A boundary whose
// first or second line of control points has collapsed to a point gets one
// shared normal along it. On request the evaluator links every control
// point to each vertex it weighs on, with its non-zero basis weight, in a
// YWeightMap (negative weights of Cardinal bases included).
//
// The evaluator borrows the control points and output arrays and owns its
// per-direction tables and a packed copy of the control points; it keeps
// no per-vertex storage (tangents are formed again when asked for). Basis
// values are computed once per configuration: evaluating again after new
// control points of the same counts (the shapes of a surface) reuses them.
//
// Failures: Evaluate and the output counts check the whole configuration
// first and refuse, with the reason in the error holder, a direction
// without a basis, an order outside 2..4, a count below the order, a basis
// step of 0, a step outside 1..kMaxStep, a grid of fewer than 2 or more than
// kMaxVertices vertices, missing control points or output arrays, output
// arrays or a weight map too small for the grid. A refused evaluation
// writes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/YError.h"
#include "kernel/YVector.h"

class YWeightMap;

class YSurfaceEvaluator {
public:
    enum EDirection : int { eU = 0, eV = 1 };
    enum EPatchType : uint32_t { eBezier = 0, eBezierQuadric = 1, eCardinal = 2, eBSpline = 3, eLinear = 4 };
    // Boundaries of the grid, as IsEdgeCollapsed numbers them.
    enum EEdge : int { eUMin = 0, eUMax = 1, eVMin = 2, eVMax = 3 };
    enum EError : int {
        eErrorNoBasis = 0,
        eErrorOrder,
        eErrorCountBelowOrder,
        eErrorBasisStep,
        eErrorStep,
        eErrorGridSize,
        eErrorNoControlPoints,
        eErrorNoOutput,
        eErrorOutputTooSmall,
        eErrorWeightMapSize,
        eErrorPatchType,
        eErrorNoKnots,
        eErrorKnotsTooShort,
        eErrorKnotsNotAscending,
        eErrorNoSpan,
        eErrorWeightsTooShort,
        eErrorNurbsDataCode,
        eErrorCount
    };

    static constexpr int32_t kMaxStep = 256;
    static constexpr int64_t kMaxVertices = int64_t(1) << 24;

    // Closed flags 0, orders 4, steps 4, basis steps 1, no basis.
    static std::unique_ptr<YSurfaceEvaluator> Create();
    // Create, then SetPatchTypeU and SetPatchTypeV (a type out of range
    // leaves its direction without a basis and the reason in the holder).
    static std::unique_ptr<YSurfaceEvaluator> CreateForPatchTypes(uint32_t typeU, uint32_t typeV);

    YSurfaceEvaluator();
    virtual ~YSurfaceEvaluator();
    YSurfaceEvaluator(const YSurfaceEvaluator&) = delete;
    YSurfaceEvaluator& operator=(const YSurfaceEvaluator&) = delete;

    // --- settings (each per direction: U, V) -------------------------------------------
    // 1 = closed, any other value open.
    void SetClosedU(int32_t flag) { SetClosed(eU, flag); }
    void SetClosedV(int32_t flag) { SetClosed(eV, flag); }
    int32_t GetClosedU() const { return mAxes[eU].closed; }
    int32_t GetClosedV() const { return mAxes[eV].closed; }
    // Control points of a span that carry weight: 2, 3 or 4.
    void SetOrderU(int32_t order) { SetOrder(eU, order); }
    void SetOrderV(int32_t order) { SetOrder(eV, order); }
    // Subdivisions of one control-point interval.
    void SetStepU(int32_t step) { SetStep(eU, step); }
    void SetStepV(int32_t step) { SetStep(eV, step); }
    // Control points between the starts of consecutive spans.
    void SetBasisStepU(uint32_t basisStep) { SetBasisStep(eU, basisStep); }
    void SetBasisStepV(uint32_t basisStep) { SetBasisStep(eV, basisStep); }
    // Sixteen values, row-major: row i holds the coefficients of t^3, t^2, t
    // and 1 of the basis function of the span's control point i.
    void SetBasisMatrixU(const double* m16) { SetBasisMatrix(eU, m16); }
    void SetBasisMatrixV(const double* m16) { SetBasisMatrix(eV, m16); }
    // Basis, order and basis step of a patch type, and step 4. A type above
    // 4 changes nothing and fails.
    [[nodiscard]] bool SetPatchTypeU(uint32_t type) { return SetPatchType(eU, type); }
    [[nodiscard]] bool SetPatchTypeV(uint32_t type) { return SetPatchType(eV, type); }
    // Cardinal basis of tension tau (1 is Catmull-Rom), order 4, basis step 1.
    void SetCardinalTensionU(double tau) { SetCardinalTension(eU, tau); }
    void SetCardinalTensionV(double tau) { SetCardinalTension(eV, tau); }

    // Borrowed grid of countU * countV points (x, y, z read).
    void SetControlPoints(const YVector4* points, int32_t countU, int32_t countV);
    // Borrowed destinations holding capacity entries each.
    void SetOutputPoints(YVector4* points, int64_t capacity);
    void SetOutputNormals(YVector4* normals, int64_t capacity);

    // --- queries ----------------------------------------------------------------------------------
    // Vertices per direction; 0 (reason in the holder) for a configuration
    // Evaluate would refuse.
    int32_t GetOutputCountU() { return GetOutputCount(eU); }
    int32_t GetOutputCountV() { return GetOutputCount(eV); }
    // Whether a boundary collapsed to a point (checked on the control points).
    bool IsEdgeCollapsed(EEdge edge);
    // Tangents of the last evaluation, by vertex (formed again from the
    // control points of that evaluation: no per-vertex storage); zero out
    // of range or before an evaluation of the present configuration.
    YMathVector3 GetTangentU(int32_t vertex) const { return Tangent(eU, vertex); }
    YMathVector3 GetTangentV(int32_t vertex) const { return Tangent(eV, vertex); }
    // How many times the basis tables were built (they are kept while only
    // the control points change).
    int32_t GetTableBuildCount() const { return mTableBuilds; }

    // --- evaluation -------------------------------------------------------------------------------
    // Builds what is stale, writes points, normals and tangents of the whole
    // grid and, with a map, links each control point to each vertex it
    // weighs on. The map must hold count U * count V sources and as many
    // targets as vertices.
    [[nodiscard]] bool Evaluate(YWeightMap* map);

    const YError& GetError() const { return mError; }

protected:
    // Per-direction settings and the layout of its vertices: for output
    // vertex a of the direction, its span's first control point (before the
    // wrap), its four basis values and four tangent weights.
    struct Axis {
        int32_t closed = 0;
        int32_t order = 4;
        int32_t step = 4;
        uint32_t basisStep = 1;
        int32_t count = 0;
        bool hasBasis = false;
        double basis[4][4] = {};
        int32_t outputCount = 0;    // 0: not laid out
        std::vector<int32_t> start;
        std::vector<double> values;      // 4 per vertex
        std::vector<double> tangents;    // 4 per vertex
        bool IsClosed() const { return closed == 1; }
    };

    // Checks one direction's settings; false with the reason recorded.
    virtual bool ValidateAxis(int dir);
    // Checks what spans both directions (after both axes passed).
    virtual bool ValidateSurface() { return true; }
    // Sets axis.outputCount (at least 2) through SetAxisVertexCount,
    // allocating nothing; false with the reason recorded.
    virtual bool CountAxisVertices(int dir);
    // Fills axis.start/values/tangents for the counted axis.outputCount
    // vertices (after both directions were counted and the grid checked).
    virtual void LayOutAxis(int dir);
    // Control-point weights (count U * count V, each > 0), or null for a
    // polynomial surface.
    virtual const double* RationalWeights() { return nullptr; }

    bool Fail(int code) const;
    void Invalidate() { mLayoutValid = mEvaluated = false; }
    Axis& GetAxis(int dir) { return mAxes[dir]; }
    const Axis& GetAxis(int dir) const { return mAxes[dir]; }
    // Vertex count of a direction with the given spans and samples per span.
    bool SetAxisVertexCount(int dir, int64_t spans, int64_t samplesPerSpan);
    // Sizes the per-vertex tables of a counted direction.
    void AllocateAxis(int dir);

    mutable YError mError;

private:
    void SetClosed(int dir, int32_t flag);
    void SetOrder(int dir, int32_t order);
    void SetStep(int dir, int32_t step);
    void SetBasisStep(int dir, uint32_t basisStep);
    void SetBasisMatrix(int dir, const double* m16);
    bool SetPatchType(int dir, uint32_t type);
    void SetCardinalTension(int dir, double tau);

    int32_t GetOutputCount(int dir);
    bool Prepare();
    bool CheckOutputs(const YWeightMap* map) const;
    void CheckCollapsedEdges();
    void ComputePoints(const double* weights);
    void FixCollapsedEdgeNormals();
    void TransferWeights(YWeightMap& map, const double* weights) const;
    YMathVector3 Tangent(int dir, int32_t vertex) const;
    void PackGrid(const double* weights);
    // Point and tangents of vertex (a, b) from its neighbourhood rows (first
    // point of each, wrapped) and columns (wrapped).
    void EvaluateAt(const int32_t* rows, const int32_t* cols, int32_t a, int32_t b, YMathVector3& p,
                    YMathVector3& tu, YMathVector3& tv) const;
    void Neighbourhood(int32_t a, int32_t b, int32_t* rows, int32_t* cols) const;

    Axis mAxes[2];
    const YVector4* mControlPoints = nullptr;    // borrowed
    YVector4* mOutPoints = nullptr;              // borrowed
    YVector4* mOutNormals = nullptr;             // borrowed
    int64_t mOutPointCapacity = 0;
    int64_t mOutNormalCapacity = 0;
    bool mLayoutValid = false;
    bool mCollapsePending = true;
    bool mCollapsed[4] = {};
    int32_t mTableBuilds = 0;
    bool mEvaluated = false;    // mGrid holds the last evaluation's points
    int mComponents = 3;        // 4 when rational (homogeneous points)
    std::vector<double> mGrid;  // packed control points of the last evaluation
};
