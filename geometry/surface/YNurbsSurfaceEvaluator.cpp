/*
 * Fills the base class's basis tables from knot vectors and supplies one weight per control point.
 * The base drives the order: Prepare runs the validators, then CountAxisVertices and LayOutAxis,
 * and Evaluate asks for RationalWeights. Counting and layout both rely on CountKnotSpans, so the
 * vertex count matches the entries filled. The validators must pass first, because the later steps
 * index the knots without checking lengths.
 */
#include "geometry/surface/YNurbsSurfaceEvaluator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kKnotGap = 1e-8;
constexpr int32_t kMaxOrder = 4;

bool IsGap(double from, double to)
{
    return to - from > kKnotGap;
}

} // namespace

std::unique_ptr<YNurbsSurfaceEvaluator> YNurbsSurfaceEvaluator::Create(int32_t orderU, int32_t orderV)
{
    std::unique_ptr<YNurbsSurfaceEvaluator> evaluator = std::make_unique<YNurbsSurfaceEvaluator>();
    evaluator->SetOrderU(orderU);
    evaluator->SetOrderV(orderV);
    return evaluator;
}

YNurbsSurfaceEvaluator::~YNurbsSurfaceEvaluator() = default;

bool YNurbsSurfaceEvaluator::SetNurbsData(uint32_t code, const double* data, int64_t length)
{
    switch (code) {
    case eWeights:
        mWeights = data;
        mWeightLength = data ? length : 0;
        return true;
    case eKnotsU:
    case eKnotsV: {
        const int dir = code == eKnotsU ? eU : eV;
        mKnots[dir] = data;
        mKnotLength[dir] = data ? length : 0;
        // The tables derive from the knots, so a new vector drops them. Values changed in place in
        // the borrowed array need another call here to reach the tables.
        Invalidate();
        return true;
    }
    case eExtraU:
    case eExtraV:
    case eScratch:
        return true;
    default:
        return Fail(eErrorNurbsDataCode);
    }
}

int32_t YNurbsSurfaceEvaluator::CountKnotSpans(const double* knots, int64_t knotCount, int32_t order)
{
    if (!knots || order < 1)
        return 0;
    int32_t spans = 0;
    // An open direction of 4 points and order 4 has 8 knots, so just i = 3 is tested; closed, it
    // has 11 and i runs 3..6, one interval per point.
    for (int64_t i = order - 1; i < knotCount - order; ++i)
        spans += IsGap(knots[i], knots[i + 1]) ? 1 : 0;
    return spans;
}

double YNurbsSurfaceEvaluator::BasisFunction(double t, int32_t i, int32_t order, const double* knots,
                                             int64_t knotCount)
{
    // The highest knot read is knots[i + order]: with 8 knots and order 4, i = 3 is the last
    // function that passes.
    if (!knots || i < 0 || order > kMaxOrder || int64_t(i) + std::max(order, 1) >= knotCount)
        return 0.0;
    if (order <= 1)
        return knots[i] <= t && t < knots[i + 1] ? 1.0 : 0.0;
    double value = 0.0;
    // A rising ramp times N_i plus a falling ramp times N_i+1, both one order lower. With knots 0,
    // 1, 2, order 2 and t = 0.5 the first term gives 0.5, the second 0. The gap test avoids
    // dividing by 0 at repeated knots.
    if (IsGap(knots[i], knots[i + order - 1]))
        value += (t - knots[i]) / (knots[i + order - 1] - knots[i]) * BasisFunction(t, i, order - 1, knots, knotCount);
    if (IsGap(knots[i + 1], knots[i + order]))
        value += (knots[i + order] - t) / (knots[i + order] - knots[i + 1]) *
                 BasisFunction(t, i + 1, order - 1, knots, knotCount);
    return value;
}

double YNurbsSurfaceEvaluator::BasisDerivative(double t, int32_t i, int32_t order, const double* knots,
                                               int64_t knotCount)
{
    if (!knots || i < 0 || order <= 1 || order > kMaxOrder || int64_t(i) + order >= knotCount)
        return 0.0;
    double value = 0.0;
    // Product rule on the two terms of BasisFunction; the falling ramp brings the minus sign.
    // Order 1 is piecewise constant, so its 0 ends the recursion.
    if (IsGap(knots[i], knots[i + order - 1]))
        value += (BasisFunction(t, i, order - 1, knots, knotCount) +
                  (t - knots[i]) * BasisDerivative(t, i, order - 1, knots, knotCount)) /
                 (knots[i + order - 1] - knots[i]);
    if (IsGap(knots[i + 1], knots[i + order]))
        value += ((knots[i + order] - t) * BasisDerivative(t, i + 1, order - 1, knots, knotCount) -
                  BasisFunction(t, i + 1, order - 1, knots, knotCount)) /
                 (knots[i + order] - knots[i + 1]);
    return value;
}

int64_t YNurbsSurfaceEvaluator::KnotCount(int dir) const
{
    const Axis& axis = GetAxis(dir);
    return int64_t(axis.count) + (axis.IsClosed() ? 2 * int64_t(axis.order) - 1 : axis.order);
}

bool YNurbsSurfaceEvaluator::ValidateAxis(int dir)
{
    const Axis& axis = GetAxis(dir);
    if (axis.order < 2 || axis.order > kMaxOrder)
        return Fail(eErrorOrder);
    if (axis.count < axis.order)
        return Fail(eErrorCountBelowOrder);
    if (axis.step < 1 || axis.step > kMaxStep)
        return Fail(eErrorStep);
    const double* knots = mKnots[dir];
    if (!knots)
        return Fail(eErrorNoKnots);
    const int64_t needed = KnotCount(dir);
    if (mKnotLength[dir] < needed)
        return Fail(eErrorKnotsTooShort);
    // Equal neighbours pass, so knots may repeat; knots beyond the needed ones are not looked at.
    for (int64_t k = 0; k < needed; ++k)
        if (!std::isfinite(knots[k]) || (k > 0 && knots[k] < knots[k - 1]))
            return Fail(eErrorKnotsNotAscending);
    if (CountKnotSpans(knots, needed, axis.order) < 1)
        return Fail(eErrorNoSpan);
    return true;
}

bool YNurbsSurfaceEvaluator::ValidateSurface()
{
    if (mWeights && mWeightLength < int64_t(GetAxis(eU).count) * GetAxis(eV).count)
        return Fail(eErrorWeightsTooShort);
    return true;
}

bool YNurbsSurfaceEvaluator::CountAxisVertices(int dir)
{
    const Axis& axis = GetAxis(dir);
    return SetAxisVertexCount(dir, CountKnotSpans(mKnots[dir], KnotCount(dir), axis.order), axis.step);
}

void YNurbsSurfaceEvaluator::LayOutAxis(int dir)
{
    Axis& axis = GetAxis(dir);
    const double* knots = mKnots[dir];
    const int64_t knotCount = KnotCount(dir);
    const int32_t order = axis.order;
    const int32_t spans = CountKnotSpans(knots, knotCount, order);
    AllocateAxis(dir);
    // k counts the knot intervals from knot[order - 1]; the spans counted
    // above are exactly the intervals this walk does not skip.
    int64_t k = 0, vertex = 0;
    for (int32_t span = 0; span < spans; ++span, ++k) {
        // Repeated knots are stepped over while k still moves on. Knots 0 0 0 1 1 2 2 2 with order
        // 3 give spans at k = 0 and k = 2, so the second span starts at control point 2.
        while (!IsGap(knots[order - 1 + k], knots[order + k]))
            ++k;
        const double from = knots[order - 1 + k], to = knots[order + k];
        // The sample m = step has to stay below the end knot: where that knot is fully repeated,
        // no half-open interval contains it, all basis values would be 0 and the rational division
        // 0 / 0.
        const double spacing = (to - from) / (axis.step + kKnotGap);
        const int32_t samples = axis.step + (span == spans - 1 && !axis.IsClosed() ? 1 : 0);
        for (int32_t m = 0; m < samples; ++m, ++vertex) {
            // Inside the half-open interval, also after rounding.
            const double t = std::min(from + m * spacing, std::nextafter(to, from));
            axis.start[vertex] = static_cast<int32_t>(k);
            for (int32_t i = 0; i < 4; ++i) {
                const bool weighs = i < order;    // N_k+order.. are 0 on this span
                const int32_t index = static_cast<int32_t>(k) + i;
                axis.values[4 * vertex + i] = weighs ? BasisFunction(t, index, order, knots, knotCount) : 0.0;
                axis.tangents[4 * vertex + i] = weighs ? BasisDerivative(t, index, order, knots, knotCount) : 0.0;
            }
        }
    }
}

const double* YNurbsSurfaceEvaluator::RationalWeights()
{
    const size_t points = size_t(GetAxis(eU).count) * size_t(GetAxis(eV).count);
    // Starting from ones gives the base a non-null array even without weights, so the homogeneous
    // path is taken. Positive weights keep its divisor above 0.
    mUsedWeights.assign(points, 1.0);
    if (mWeights)
        for (size_t k = 0; k < points; ++k)
            if (std::isfinite(mWeights[k]) && mWeights[k] > 0.0)
                mUsedWeights[k] = mWeights[k];
    return mUsedWeights.data();
}
