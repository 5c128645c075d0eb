// Tessellation of a NURBS surface into the vertex grid of
// YSurfaceEvaluator.
//
// Spans come from knot vectors: a direction of count control points and
// order p (2..4) has a knot vector of count + p knots when open and
// count + 2p - 1 when closed (periodic); each knot interval of the
// parameter range longer than 1e-8 is a span, the span over
// [knot[p - 1 + k], knot[p + k]) weighted by the Cox-de Boor basis
// functions N_k .. N_k+p-1 of control points k .. k + p - 1 (modulo the
// count). Each span is sampled step times from its first knot at the spacing
// (length) / (step + 1e-8), so every sample lies inside its interval; the
// last span of an open direction gets one sample more, just below its end
// knot. Vertices per direction: spans * step + 1 open, spans * step closed.
//
// The surface is rational: a vertex is sum N_j(v) N_i(u) w_ij P_ij /
// sum N_j(v) N_i(u) w_ij, its tangents the derivatives of that quotient
// along the knot parameters (no step factor), its normal tangent V x
// tangent U. A weight that is not a finite number above 0 counts as 1; no
// weights at all is the polynomial B-spline surface. The weight map gets
// the products N_j N_i w_ij, which the converter normalises per vertex.
//
// Knots and weights are borrowed; the weights are read at every
// evaluation, the knots when the tables are built (after SetNurbsData
// with new knots, new counts, orders, steps or closed flags).
//
// Failures, besides those of YSurfaceEvaluator: a direction without knots,
// with fewer knots than its count and order need, with knots that are not
// finite and ascending, or without a span; fewer weights than control
// points; an unknown data code.
#pragma once

#include "geometry/surface/YSurfaceEvaluator.h"

class YNurbsSurfaceEvaluator : public YSurfaceEvaluator {
public:
    // Data codes of SetNurbsData. Codes 3 to 5 are accepted and not used:
    // the evaluator keeps its own working storage.
    enum EData : uint32_t { eWeights = 0, eKnotsU = 1, eKnotsV = 2, eExtraU = 3, eExtraV = 4, eScratch = 5 };

    // An evaluator with the given orders.
    static std::unique_ptr<YNurbsSurfaceEvaluator> Create(int32_t orderU, int32_t orderV);

    YNurbsSurfaceEvaluator() = default;
    ~YNurbsSurfaceEvaluator() override;

    // Borrows length doubles: the weights (one per control point, U
    // fastest) or a direction's knot vector. False for an unknown code.
    [[nodiscard]] bool SetNurbsData(uint32_t code, const double* data, int64_t length);

    // Knot intervals [knot[i], knot[i + 1]], i = order - 1 .. knotCount -
    // order - 1, longer than 1e-8; 0 when that range is empty.
    static int32_t CountKnotSpans(const double* knots, int64_t knotCount, int32_t order);
    // N_i of the given order (Cox-de Boor, half-open intervals; a term
    // whose knot gap is not above 1e-8 counts 0) and its derivative. A
    // function that would read outside the knotCount knots, and an order
    // outside 1..4, give 0.
    static double BasisFunction(double t, int32_t i, int32_t order, const double* knots, int64_t knotCount);
    static double BasisDerivative(double t, int32_t i, int32_t order, const double* knots, int64_t knotCount);

protected:
    bool ValidateAxis(int dir) override;
    bool ValidateSurface() override;
    bool CountAxisVertices(int dir) override;
    void LayOutAxis(int dir) override;
    const double* RationalWeights() override;

private:
    int64_t KnotCount(int dir) const;

    const double* mKnots[2] = {nullptr, nullptr};    // borrowed
    int64_t mKnotLength[2] = {0, 0};
    const double* mWeights = nullptr;                // borrowed
    int64_t mWeightLength = 0;
    std::vector<double> mUsedWeights;                // each weight, or 1 where it is not above 0
};
