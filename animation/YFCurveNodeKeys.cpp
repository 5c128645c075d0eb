// Key utilities over whole curve-node trees: counts, key times, keys at a
// time, keys from value arrays, span replacement, no-key values and the
// Euler continuity rule.
#include <algorithm>
#include <cmath>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveNodeValues.h"
#include "kernel/YRotation.h"

namespace {

bool Lets(const uint8_t* mask, int index)
{
    return !mask || mask[index] != 0;
}

const uint8_t* MoveMask(const uint8_t* mask, int index)
{
    return mask ? mask + index : nullptr;
}

// Calls visit(curve) for every curve of the sub-tree the mask lets through,
// depth first.
template <class Visit>
void ForEachMaskedCurve(YFCurveNode* node, const uint8_t* mask, Visit& visit)
{
    if (YFCurve* curve = node->GetFCurve(); curve && Lets(mask, 0))
        visit(*curve);
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (YFCurveNode* child = node->GetChild(i); child && Lets(mask, i))
            ForEachMaskedCurve(child, MoveMask(mask, i), visit);
}

// The nearest key time before (direction -1) or after (+1) the time over the
// curves the mask lets through; the time itself when there is none.
YTime NeighbourKeyTime(YFCurveNode* node, YTime time, const uint8_t* mask, int direction)
{
    bool found = false;
    YTime best = time;
    auto visit = [&](YFCurve& curve) {
        const double at = curve.KeyFind(time);
        const double k = direction < 0 ? std::floor(at - 1e-6) : std::ceil(at + 1e-6);
        if (k < 0 || k >= curve.KeyGetCount())
            return;
        const YTime t = curve.KeyGetTime(static_cast<int>(k));
        const bool beyond = direction < 0 ? t < time : t > time;
        const bool closer = !found || (direction < 0 ? t > best : t < best);
        if (beyond && closer) {
            best = t;
            found = true;
        }
    };
    ForEachMaskedCurve(node, mask, visit);
    return best;
}

// v moved by whole turns next to p; a remaining fraction beyond `half` of a
// turn (either way) adds one turn more.
double NearestTurn(double v, double p, double half)
{
    const double q = (p - v) / 360.0;
    double n = std::trunc(q);
    const double fraction = q - n;
    if (fraction > half)
        n += 1;
    else if (fraction < -half)
        n -= 1;
    return v + n * 360.0;
}

double TurnsOffset(double reference, double target, double half)
{
    return NearestTurn(0.0, (reference - target), half);
}

// The key a fractional index lies on: the index itself for tolerance 0, else
// the nearest whole index when it is within the tolerance; -1 otherwise.
int KeyAt(const YFCurve& curve, double k, double tolerance)
{
    double r;
    if (tolerance == 0.0) {
        if (k != std::floor(k))
            return kNoIndex;
        r = k;
    } else {
        r = std::round(k);
        if (!(std::fabs(r - k) < tolerance))
            return kNoIndex;
    }
    if (r < 0 || r > curve.KeyGetCount() - 1)
        return kNoIndex;
    return static_cast<int>(r);
}

} // namespace

bool CurveNodeOrderAxes(int rotationOrder, int axes[3])
{
    if (rotationOrder < 0 || rotationOrder > 11)
        return false;
    return RotationOrderAxes(rotationOrder, axes[0], axes[1], axes[2]);
}

bool UnrollEulerKey(double out[3], const double current[3], const double previous[3], const int axes[3])
{
    const int a0 = axes[0], a1 = axes[1], a2 = axes[2];
    double a[3], b[3];
    a[a0] = NearestTurn(current[a0], previous[a0], 0.5);
    a[a1] = NearestTurn(current[a1], previous[a1], 0.5);
    a[a2] = NearestTurn(current[a2], previous[a2], 0.5);
    b[a0] = NearestTurn(current[a0] + 180.0, previous[a0], 0.5);
    b[a1] = NearestTurn(180.0 - current[a1], previous[a1], 0.5);
    b[a2] = NearestTurn(current[a2] + 180.0, previous[a2], 0.5);
    double da = 0, db = 0;
    for (int i = 0; i < 3; ++i) {
        da += (a[i] - previous[i]) * (a[i] - previous[i]);
        db += (b[i] - previous[i]) * (b[i] - previous[i]);
    }
    const bool flipped = db <= da;
    const double* chosen = flipped ? b : a;
    out[a0] = chosen[a0];
    out[a1] = chosen[a1];
    out[a2] = chosen[a2];
    double m = std::fmod(out[a1], 360.0);
    if (m < 0)
        m += 360.0;
    if (std::fabs(m - 90.0) <= 1e-6) {
        const double d = ((previous[a2] - out[a2]) + (previous[a0] - out[a0])) / 2;
        out[a0] += d;
        out[a2] += d;
    } else if (std::fabs(m - 270.0) <= 1e-6) {
        const double d = ((previous[a0] - out[a0]) - (previous[a2] - out[a2])) / 2;
        out[a0] += d;
        out[a2] -= d;
    }
    return flipped;
}

bool EulerContinuityOffset(double offset[3], const double target[3], const double reference[3], int rotationOrder)
{
    int axes[3];
    if (rotationOrder == kYRotationOrderSphericXYZ || !CurveNodeOrderAxes(rotationOrder, axes)) {
        offset[0] = offset[1] = offset[2] = 0.0;
        return false;
    }
    double unrolled[3];
    const bool flipped = UnrollEulerKey(unrolled, target, reference, axes);
    double t[3] = {target[0], target[1], target[2]};
    if (flipped) {
        t[0] += 180.0;
        t[1] = 180.0 - t[1];
        t[2] += 180.0;
    }
    for (int i = 0; i < 3; ++i)
        offset[i] = TurnsOffset(reference[i], t[i], 0.5000000000000002) + (flipped ? 180.0 : 0.0);
    return flipped;
}

// ---------------------------------------------------------------------------
// Counts

int YFCurveNode::KeyGetCount(bool withLayers) const
{
    int count = mFCurve ? mFCurve->KeyGetCount() : 0;
    for (const YFCurveNode* child : mChildren)
        if (child)
            count += child->KeyGetCount(withLayers);
    if (withLayers && Layer())
        count += Layer()->KeyGetCount(true);
    return count;
}

int YFCurveNode::KeyGetCountOfChild(int index) const
{
    int count = 0;
    for (const YFCurveNode* node = this; node; node = node->Layer())
        if (const YFCurveNode* child = node->GetChild(index))
            count += child->KeyGetCount(false);
    return count;
}

uint32_t YFCurveNode::GetFCurveChangeCounter() const
{
    uint32_t sum = mFCurve ? mFCurve->GetChangeCounter() : 0;
    for (const YFCurveNode* child : mChildren)
        if (child)
            sum += child->GetFCurveChangeCounter();
    return sum;
}

uint32_t YFCurveNode::GetFCurveChangeCount() const
{
    uint32_t sum = mFCurve ? mFCurve->GetChangeCount() : 0;
    for (const YFCurveNode* child : mChildren)
        if (child)
            sum += child->GetFCurveChangeCount();
    if (Layer())
        sum += Layer()->GetFCurveChangeCount();
    return sum;
}

// ---------------------------------------------------------------------------
// Key times

void YFCurveNode::FindFirstKey(const YFCurveKey*& key, const uint8_t* mask, bool withLayers) const
{
    if (mFCurve && Lets(mask, 0) && mFCurve->KeyGetCount() > 0) {
        const YFCurveKey& first = mFCurve->GetKey(0);
        if (!key || first.GetTime() < key->GetTime())
            key = &first;
    }
    for (int i = 0; i < GetChildCount(); ++i)
        if (mChildren[i] && Lets(mask, i))
            mChildren[i]->FindFirstKey(key, MoveMask(mask, i), withLayers);
    if (withLayers && Layer())
        Layer()->FindFirstKey(key, mask, true);
}

void YFCurveNode::FindLastKey(const YFCurveKey*& key, const uint8_t* mask, bool withLayers) const
{
    if (mFCurve && Lets(mask, 0) && mFCurve->KeyGetCount() > 0) {
        const YFCurveKey& last = mFCurve->GetKey(mFCurve->KeyGetCount() - 1);
        if (!key || last.GetTime() > key->GetTime())
            key = &last;
    }
    for (int i = 0; i < GetChildCount(); ++i)
        if (mChildren[i] && Lets(mask, i))
            mChildren[i]->FindLastKey(key, MoveMask(mask, i), withLayers);
    if (withLayers && Layer())
        Layer()->FindLastKey(key, mask, true);
}

void YFCurveNode::GetFirstKeyTime(YTime& time, const uint8_t* mask, bool withLayers) const
{
    const YFCurveKey* key = nullptr;
    FindFirstKey(key, mask, withLayers);
    time = key ? key->GetTime() : YTime(YTime::kMinusInfinite);
}

void YFCurveNode::GetLastKeyTime(YTime& time, const uint8_t* mask, bool withLayers) const
{
    const YFCurveKey* key = nullptr;
    FindLastKey(key, mask, withLayers);
    time = key ? key->GetTime() : YTime(YTime::kInfinite);
}

bool YFCurveNode::WidenKeyTimeRange(YTime& start, YTime& stop) const
{
    bool any = false;
    if (mFCurve && mFCurve->KeyGetCount() > 0) {
        start = std::min(start, mFCurve->KeyGetTime(0));
        stop = std::max(stop, mFCurve->KeyGetTime(mFCurve->KeyGetCount() - 1));
        any = true;
    }
    for (const YFCurveNode* child : mChildren)
        if (child && child->WidenKeyTimeRange(start, stop))
            any = true;
    if (Layer() && Layer()->WidenKeyTimeRange(start, stop))
        any = true;
    return any;
}

void YFCurveNode::GetKeyTimeRange(YTime& start, YTime& stop) const
{
    start = YTime(YTime::kInfinite);
    stop = YTime(YTime::kMinusInfinite);
    WidenKeyTimeRange(start, stop);
}

bool YFCurveNode::GetAnimationInterval(YTime& start, YTime& stop) const
{
    YTime first(YTime::kInfinite), last(YTime::kMinusInfinite);
    if (!WidenKeyTimeRange(first, last))
        return false;
    start = std::min(start, first);
    stop = std::max(stop, last);
    return true;
}

void YFCurveNode::GetPreviousKeyTime(YTime& out, YTime time, const uint8_t* mask)
{
    out = NeighbourKeyTime(this, time, mask, -1);
}

void YFCurveNode::GetNextKeyTime(YTime& out, YTime time, const uint8_t* mask)
{
    out = NeighbourKeyTime(this, time, mask, 1);
}

// ---------------------------------------------------------------------------
// Keys at a time

int YFCurveNode::GetKeyStateAt(YTime time, int* hint, const uint8_t* mask, double tolerance, double minimum,
                               double maximum)
{
    int examined = 0, matching = 0;
    auto visit = [&](YFCurve& curve) {
        ++examined;
        const int key = KeyAt(curve, curve.KeyFind(time, hint), tolerance);
        if (key >= 0) {
            const double value = curve.KeyGetValue(key);
            if (value >= minimum && value <= maximum)
                ++matching;
        }
    };
    ForEachMaskedCurve(this, mask, visit);
    if (matching == examined)
        return 2;
    return matching > 0 ? 1 : 0;
}

bool YFCurveNode::KeyRemoveAt(YTime time, const uint8_t* mask, double tolerance)
{
    bool removed = false;
    auto visit = [&](YFCurve& curve) {
        const int key = KeyAt(curve, curve.KeyFind(time), tolerance);
        if (key >= 0 && curve.KeyRemoveAt(key) == 0)
            removed = true;
    };
    ForEachMaskedCurve(this, mask, visit);
    if (removed) {
        YFCurveNode* owner = mParent ? mParent : this;
        if (YFCurveNode* top = owner->GetLayerTop())
            top->ResetCandidates(0, true);
    }
    return removed;
}

void YFCurveNode::KeyRemoveBetween(YTime start, YTime stop)
{
    if (mFCurve)
        mFCurve->KeyRemoveBetween(start, stop);
    for (YFCurveNode* child : mChildren)
        if (child)
            child->KeyRemoveBetween(start, stop);
}

// ---------------------------------------------------------------------------
// Keys from values

const double* YFCurveNode::KeyAddFromValues(YTime time, const double* values)
{
    if (mFCurve) {
        YFCurveKey key;
        key.Set(time, static_cast<float>(*values++), YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f,
                0.0f, YFCurveKey::eWeightedNone, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
        mFCurve->KeyAdd(time, key);
    }
    for (YFCurveNode* child : mChildren)
        if (child)
            values = child->KeyAddFromValues(time, values);
    return values;
}

const double* YFCurveNode::KeyAppendFromValues(YTime time, const double* values, bool rotationContinuity)
{
    if (mFCurve)
        mFCurve->KeyAppend(time, static_cast<float>(*values++));
    // The rule turns three single channels; children with sub-trees of their
    // own take their values as given.
    bool threeLeaves = rotationContinuity && !mFCurve && GetChildCount() == 3;
    for (int i = 0; threeLeaves && i < 3; ++i)
        threeLeaves = mChildren[i] && mChildren[i]->mFCurve && mChildren[i]->mChildren.empty();
    if (threeLeaves) {
        double adjusted[3] = {values[0], values[1], values[2]};
        MakeEulerContinuous(adjusted, values, time);
        for (int i = 0; i < 3; ++i)
            mChildren[i]->KeyAppendFromValues(time, adjusted + i, false);
        return values + 3;
    }
    for (YFCurveNode* child : mChildren)
        if (child)
            values = child->KeyAppendFromValues(time, values, false);
    return values;
}

void YFCurveNode::MakeEulerContinuous(double out[3], const double values[3], YTime time)
{
    if (mFCurve || GetChildCount() != 3)
        return;
    YTime previous;
    GetPreviousKeyTime(previous, time);
    double reference[3] = {0, 0, 0};
    yfcurvenode::ValueBuffer channels(GetValueCount());
    const double* end = EvaluateFCurves(channels.Data(), previous);
    if (end - channels.Data() != 3)
        return;
    std::copy(channels.Data(), channels.Data() + 3, reference);
    int axes[3];
    if (GetRotationOrder() == kYRotationOrderSphericXYZ || !CurveNodeOrderAxes(GetRotationOrder(), axes)) {
        std::copy(values, values + 3, out);
        return;
    }
    UnrollEulerKey(out, values, reference, axes);
}

void YFCurveNode::ReplaceKeys(YFCurveNode* source, YTime start, YTime stop, bool useGivenTimes, bool addBoundaryKeys)
{
    if (!source)
        return;
    auto channelCurves = [](YFCurveNode* node, int count, YFCurve** curves) {
        if (node->GetChildCount() < count)
            return false;
        for (int i = 0; i < count; ++i) {
            curves[i] = node->GetChild(i) ? node->GetChild(i)->GetFCurve() : nullptr;
            if (!curves[i])
                return false;
        }
        return true;
    };
    if (mLayerType == eLayerRotation) {
        YFCurve* own[3];
        YFCurve* theirs[3];
        if (!channelCurves(this, 3, own) || !channelCurves(source, 3, theirs))
            return;
        double ownStart[3], ownStop[3], srcStart[3], srcStop[3];
        for (int i = 0; i < 3; ++i) {
            ownStart[i] = own[i]->Evaluate(start);
            ownStop[i] = own[i]->Evaluate(stop);
            srcStart[i] = theirs[i]->Evaluate(start);
            srcStop[i] = theirs[i]->Evaluate(stop);
        }
        double largest = -1;
        for (YFCurve* curve : own)
            largest = std::max(largest, curve->KeyFind(start));
        double startOffset[3] = {0, 0, 0};
        bool flippedAtStart = false;
        if (largest > 0) {
            flippedAtStart = EulerContinuityOffset(startOffset, srcStart, ownStart, GetRotationOrder());
            srcStop[0] += startOffset[0];
            srcStop[2] += startOffset[2];
            srcStop[1] = flippedAtStart ? startOffset[1] - srcStop[1] : srcStop[1] + startOffset[1];
        }
        double stopOffset[3];
        const bool flippedAtStop = EulerContinuityOffset(stopOffset, ownStop, srcStop, GetRotationOrder());
        for (int i = 0; i < 3; ++i)
            own[i]->ReplaceOffset(*theirs[i], start, stop, static_cast<float>(startOffset[i]),
                                  static_cast<float>(stopOffset[i]), i == 1 && flippedAtStart,
                                  i == 1 && flippedAtStop, useGivenTimes, addBoundaryKeys);
        return;
    }
    if (mLayerType == eLayerQuaternion) {
        YFCurve* own[4];
        YFCurve* theirs[4];
        if (GetChildCount() != source->GetChildCount() || !channelCurves(this, 4, own) ||
            !channelCurves(source, 4, theirs))
            return;
        double atStart = 0, atStop = 0;
        for (YFCurve* curve : own) {
            const double a = curve->Evaluate(start);
            const double b = curve->Evaluate(stop);
            atStart += a * a;
            atStop += b * b;
        }
        for (int i = 0; i < 4; ++i)
            own[i]->ReplaceScaled(*theirs[i], start, stop, static_cast<float>(std::sqrt(atStart)),
                                  static_cast<float>(std::sqrt(atStop)), useGivenTimes, addBoundaryKeys);
        return;
    }
    if (mFCurve && source->mFCurve)
        mFCurve->Replace(*source->mFCurve, start, stop, useGivenTimes, addBoundaryKeys);
    if (GetChildCount() == source->GetChildCount())
        for (int i = 0; i < GetChildCount(); ++i)
            if (mChildren[i] && source->mChildren[i])
                mChildren[i]->ReplaceKeys(source->mChildren[i], start, stop, useGivenTimes, addBoundaryKeys);
}

// ---------------------------------------------------------------------------
// No-key values

double* YFCurveNode::GetDefaultValues(double* values) const
{
    if (mFCurve)
        *values++ = mFCurve->GetValue();
    for (const YFCurveNode* child : mChildren)
        if (child)
            values = child->GetDefaultValues(values);
    return values;
}

const double* YFCurveNode::SetDefaultValues(const double* values)
{
    if (mFCurve)
        mFCurve->SetValue(static_cast<float>(*values++));
    for (YFCurveNode* child : mChildren)
        if (child)
            values = child->SetDefaultValues(values);
    return values;
}
