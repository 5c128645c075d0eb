#include "scene/node/YMoxRotationBake.h"

#include <algorithm>
#include <cmath>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "animation/filters/YFCurveFilter.h"
#include "kernel/YEditEpoch.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"
#include "kernel/YTickMath.h"
#include "kernel/YTime.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// Below this length a wanted up direction, once made perpendicular to the
// aim, has no direction left to roll towards.
constexpr double kParallelTolerance = 1e-6;
// Weights of the keys written (a third of the span on each side).
constexpr float kKeyWeight = 1.0f / 3.0f;

struct Span {
    YTime start{0};
    YTime stop{0};
};

Span Union(const Span& a, const Span& b) { return {std::min(a.start, b.start), std::max(a.stop, b.stop)}; }

// The node's span widened by its sub-tree's keys (time 0 always inside).
Span Widened(YMoxNode* node, Span span)
{
    (void)node->GetAnimationInterval(span.start, span.stop);
    return span;
}

// Ticks between samples; 0 for a rate that gives no sampling at all.
int64_t SamplingPeriod(float framesPerSecond)
{
    if (!(framesPerSecond > 0.0f))
        return 0;
    YTime period;
    period.SetSecondDouble(1.0 / static_cast<double>(framesPerSecond));
    return period.Get() > 0 ? period.Get() : 0;
}

// Calls sample(t) for t = start, start + period, ... up to stop, at most
// kFCurveMaxSamples times.
template <class Sample>
void ForEachSample(const Span& span, int64_t period, Sample sample)
{
    const int64_t count = ytick::CountSteps(span.start.Get(), span.stop.Get(), period, kFCurveMaxSamples);
    // Each time is start plus a whole number of periods no larger than the
    // span, so the walk never passes stop nor wraps.
    int64_t t = span.start.Get();
    for (int64_t n = 0; n < count; ++n) {
        if (n > 0)
            t += period;
        sample(YTime(t));
    }
}

void AddKey(YFCurve& curve, YTime time, double value)
{
    YFCurveKey key;
    key.Set(time, static_cast<float>(value), YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f, 0.0f,
            YFCurveKey::eWeightedNone, kKeyWeight, kKeyWeight, 0.0f, 0.0f);
    (void)curve.KeyAdd(time, key);
}

// The curve's keys become the source's over the whole time line. The curve
// is emptied first: an open span of Replace reaches only from the source's
// first key to its last, and a skipped first or last sample would keep a
// key it no longer stands for.
void ReplaceAll(YFCurve& curve, const YFCurve& source)
{
    curve.KeyClear();
    if (source.KeyGetCount() > 0)
        curve.Replace(source, YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite), false, true);
}

// G then a turn by the Euler angles, relative to the parent's global matrix
// at the time when there is a parent.
YMoxXMatrix TurnedRelativeToParent(YMoxNode* node, const YMoxXMatrix& global, const YVector4& angles, YTime time)
{
    YMoxXMatrix turned;
    MatrixMultAffine(turned, YMathMatrix(YMathVector3(angles)), global);
    if (YMoxNode* parent = node->GetParent())
        MatrixInverseMult(turned, parent->GetGlobalMatrix(time), turned);
    return turned;
}

struct Bake {
    YMoxNode* node;
    YMoxNode* lookAt;
    YMoxTakeNode* take;
    YFCurve* rotation[3];
    int64_t period;
    Span nodeSpan;
    Span lookAtSpan;
    YFCurve work[4]; // X, Y, Z and the roll channel's W

    void Aim();
    void Roll(bool keepAim, bool rollToRollChannel, const YVector4* upAxis, const YVector4* upDirection);
};

void Bake::Aim()
{
    nodeSpan = Widened(node, Span());
    lookAtSpan = Widened(lookAt, Span());
    ForEachSample(Union(nodeSpan, lookAtSpan), period, [&](YTime t) {
        const YMoxXMatrix global = node->GetGlobalMatrix(t);
        const YVector4 toTarget = lookAt->GetGlobalMatrix(t).GetT() - global.GetT();
        YVector4 angles;
        GetRotationBetweenDirections(global.GetRow(0), toTarget, angles);
        const YVector4 euler = TurnedRelativeToParent(node, global, angles, t).GetR();
        for (int i = 0; i < 3; ++i)
            AddKey(work[i], t, euler[i]);
    });
    for (int i = 0; i < 3; ++i)
        ReplaceAll(*rotation[i], work[i]);
    // The node's matrices must show the aimed rotation from here on (the
    // roll reads them).
    yedit::Advance();
}

void Bake::Roll(bool keepAim, bool rollToRollChannel, const YVector4* upAxis, const YVector4* upDirection)
{
    YFCurve* roll = take->GetRoll();
    if (rollToRollChannel && !roll)
        return;
    YMoxNode* up = node->GetUpVectorNode();
    YFCurve& workX = work[0];
    YFCurve& workW = work[3];
    workX.KeyClear();
    Span span = Widened(node, nodeSpan);
    if (up)
        span = Union(span, Widened(up, lookAtSpan));
    const YVector4 unitY(0.0, 1.0, 0.0, 0.0);
    const bool fromOwnAxis = !rollToRollChannel || keepAim;
    ForEachSample(span, period, [&](YTime t) {
        const YMoxXMatrix global = node->GetGlobalMatrix(t);
        YVector4 current = fromOwnAxis ? global.GetRow(1) : (upAxis ? *upAxis : unitY);
        YVector4 wanted = up ? up->GetGlobalMatrix(t).GetT() - global.GetT() : (upDirection ? *upDirection : unitY);
        // Both made perpendicular to the aim, measured along its direction
        // (a scaled node's axis is longer than 1).
        YVector4 aim = global.GetRow(0);
        aim.Normalize();
        wanted -= aim * aim.DotProduct(wanted);
        current -= aim * aim.DotProduct(current);
        if (std::fabs(wanted.x) <= kParallelTolerance && std::fabs(wanted.y) <= kParallelTolerance &&
            std::fabs(wanted.z) <= kParallelTolerance)
            return;
        YVector4 angles;
        GetRotationBetweenDirections(current, wanted, angles);
        const YMoxXMatrix turned = TurnedRelativeToParent(node, global, angles, t);
        if (!rollToRollChannel) {
            AddKey(workX, t, turned.GetR().x);
            return;
        }
        YMoxXMatrix difference;
        MatrixInverseMult(difference, node->GetLocalMatrix(t), turned);
        AddKey(workW, t, static_cast<double>(roll->Evaluate(t)) + difference.GetR().x);
    });
    if (!rollToRollChannel) {
        ReplaceAll(*rotation[0], workX);
        UnrollRotationCurve(*rotation[0]);
    } else {
        ReplaceAll(*roll, workW);
        rotation[0]->KeyClear();
        rotation[0]->SetValue(0.0f);
        UnrollRotationCurve(*roll);
    }
    yedit::Advance();
}

} // namespace

void BakeNodeRotation(YMoxNode* node, bool keepAim, bool bakeRoll, bool rollToRollChannel, float framesPerSecond,
                      const YVector4* defaultUpAxis, const YVector4* defaultUpDirection)
{
    const int64_t period = SamplingPeriod(framesPerSecond);
    YMoxTakeNode* take = node && period > 0 ? node->GetCurrentTakeNode() : nullptr;
    if (!take)
        return;
    Bake bake{node, node->GetLookAtNode(), take, {take->GetRotationX(), take->GetRotationY(), take->GetRotationZ()},
              period, Span(), Span(), {}};
    if (!bake.rotation[0] || !bake.rotation[1] || !bake.rotation[2])
        return;
    YFCurve backup[3];
    for (int i = 0; i < 3; ++i)
        backup[i].CopyFrom(*bake.rotation[i], true);
    if (bake.lookAt) {
        bake.Aim();
        if (bakeRoll)
            bake.Roll(keepAim, rollToRollChannel, defaultUpAxis, defaultUpDirection);
    }
    if (!keepAim) {
        for (int i = rollToRollChannel ? 1 : 0; i < 3; ++i)
            if (backup[i].KeyGetCount() > 0)
                ReplaceAll(*bake.rotation[i], backup[i]);
        yedit::Advance();
    }
}

void UnrollRotationCurve(YFCurve& curve)
{
    const int count = curve.KeyGetCount();
    if (count < 2)
        return;
    curve.BeginKeyChanges();
    double previous = curve.KeyGetValue(0);
    for (int i = 1; i < count; ++i) {
        YFCurveKey key = curve.KeyGet(i);
        const double value = key.GetValue();
        const double turns = std::round((value - previous) / 360.0);
        if (std::fabs(value - previous) > 180.0 && std::isfinite(turns)) {
            key.SetValue(static_cast<float>(value - 360.0 * turns));
            (void)curve.KeyAdd(key.GetTime(), key);
        }
        previous = curve.KeyGetValue(i);
    }
    curve.EndKeyChanges();
}
