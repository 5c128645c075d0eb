/*
 * Turns a host envelope's key list into the keys of a library curve and rebuilds such a list from
 * a curve. On the way out, unusable keys are dropped, each curve key is built from a list key and
 * its successor, and handle weights are set once the curve counts its keys. On the way back, each
 * key is read in rising order, because its shape and handles depend on the key before it. Key
 * times are compared as YTime values rather than as seconds, so the curve's own clock decides
 * which keys are distinct.
 */
#include "plugin/LwEnvelopeKeys.h"

#include <cmath>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "kernel/YTime.h"

namespace {

constexpr float kOneThird = 1.0f / 3.0f;
// A weight this close to a third is the curve's own and is not set.
constexpr double kWeightTolerance = 5e-05;

// Comparisons and curve keys both go through this conversion, so a time that passes the order
// check is the same one the curve stores.
YTime TimeOfSeconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Whether the keys fall on strictly rising curve times.
bool RisesStrictly(const LwEnvelopeKeys& keys)
{
    // Comparing direct neighbours is enough, since rising pairs make the whole list rise.
    for (int i = 0; i < keys.GetCount(); ++i)
        if (!LwIsKeyTime(keys[i].time) || (i > 0 && !LwIsLaterKeyTime(keys[i - 1].time, keys[i].time)))
            return false;
    return true;
}

// The keys that rise in time, each later than the last one kept.
LwEnvelopeKeys RisingKeys(const LwEnvelopeKeys& keys)
{
    LwEnvelopeKeys rising;
    rising.preBehavior = keys.preBehavior;
    rising.postBehavior = keys.postBehavior;
    rising.Reserve(keys.GetCount());
    // The comparison is with the last key kept, not the last one seen: times 0, 2, 1, 3 keep 0, 2,
    // 3. Of keys on one tick the first stays.
    for (int i = 0; i < keys.GetCount(); ++i)
        if (LwIsKeyTime(keys[i].time) &&
            (rising.GetCount() == 0 || LwIsLaterKeyTime(rising[rising.GetCount() - 1].time, keys[i].time)))
            rising.AddKey() = keys[i];
    return rising;
}

// Key i as the curve holds it: the interpolation of the segment it starts
// comes from the shape of the next host key.
YFCurveKey CurveKey(const LwEnvelopeKeys& keys, int i, double scale, double offset)
{
    const LwEnvelopeKey& k = keys[i];
    const YTime time = TimeOfSeconds(k.time);
    const float value = static_cast<float>(offset + scale * k.value);
    // Slopes take the scale but not the offset, which shifts a curve without tilting it: with
    // scale 100 and offset 90, value 0.5 becomes 140 and slope 2 becomes 200.
    const float right = static_cast<float>(scale * k.outSlope);
    YFCurveKey key;
    // The last key starts no segment, so there is no next shape to read; it keeps its own outgoing
    // slope and 0 for the far end.
    if (i + 1 == keys.GetCount()) {
        key.Set(time, value, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentBreak, right, 0.0f,
                YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
        return key;
    }
    const LwEnvelopeKey& next = keys[i + 1];
    switch (next.shape) {
    case kLwShapeTCB:
        key.SetTCB(time, value, static_cast<float>(next.tension), static_cast<float>(next.continuity),
                   static_cast<float>(next.bias));
        break;
    case kLwShapeHermite:
    case kLwShapeBezier:
    case kLwShapeBezier2D:
        // A cubic key carries the slopes of both ends of its segment: its own outgoing one and the
        // next key's incoming one.
        key.Set(time, value, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentBreak, right,
                static_cast<float>(scale * next.inSlope), YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f,
                0.0f);
        break;
    case kLwShapeLinear:
        key.Set(time, value, YFCurveKey::eInterpolationLinear, 0, right, 0.0f, YFCurveKey::eWeightedNone,
                kOneThird, kOneThird, 0.0f, 0.0f);
        break;
    case kLwShapeStepped:
        key.Set(time, value, YFCurveKey::eInterpolationConstant, 0, right, 0.0f, YFCurveKey::eWeightedNone,
                kOneThird, kOneThird, 0.0f, 0.0f);
        break;
    default:
        // A shape the host may add later: the curve's plain smooth key.
        key.Set(time, value, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f, 0.0f,
                YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
        break;
    }
    return key;
}

// A handle's time as a fraction of its segment, a third without a handle.
double HandleWeight(double handleTime, double span)
{
    return handleTime == 0.0 ? 1.0 / 3.0 : handleTime / span;
}

// Only shape-5 keys with handles other than a third of their segment get
// weights. Their changes reach the curve's listeners as one.
void SetHandleWeights(const LwEnvelopeKeys& keys, YFCurve& curve)
{
    const int n = keys.GetCount();
    // No shape is tested here: a handle time of 0 yields exactly a third, so such a side is passed
    // over.
    curve.BeginKeyChanges();
    for (int i = 0; i < n; ++i) {
        if (i + 1 < n) {
            const double w = HandleWeight(keys[i].outHandleTime, keys[i + 1].time - keys[i].time);
            if (std::fabs(w - 1.0 / 3.0) > kWeightTolerance)
                curve.KeySetRightTangentWeight(i, static_cast<float>(w));
        }
        if (i > 0) {
            // The incoming handle time is negative and is negated to give a positive fraction:
            // keys at 1 s and 3 s with a handle at -0.5 give 0.5 / 2 = 0.25.
            const double w = HandleWeight(-keys[i].inHandleTime, keys[i].time - keys[i - 1].time);
            if (std::fabs(w - 1.0 / 3.0) > kWeightTolerance)
                curve.KeySetLeftTangentWeight(i, static_cast<float>(w));
        }
    }
    curve.EndKeyChanges();
}

// The slope a cubic key stores for its right side, 0 for other keys.
double StoredRightSlope(const YFCurveKey& key)
{
    // TCB keys are excluded because their first data slot holds the tension, as ReadShape reads
    // it, and not a slope.
    const uint32_t slopeModes = YFCurveKey::eTangentUser | YFCurveKey::eTangentBreakBit;
    return key.IsCubic() && (key.GetTangentMode() & slopeModes) && key.GetTangentMode() != YFCurveKey::eTangentTCB
               ? key.GetDataFloat(0)
               : 0.0;
}

// Key i's shape from the interpolation of the segment ending at it (key 0:
// from its own), with the values that shape carries.
void ReadShape(const YFCurve& curve, int i, double scale, LwEnvelopeKey& k, const LwEnvelopeKeys& keys)
{
    const YFCurveKey& from = curve.GetKey(i == 0 ? 0 : i - 1);
    switch (from.GetInterpolation()) {
    case YFCurveKey::eInterpolationConstant:
        k.shape = kLwShapeStepped;
        return;
    case YFCurveKey::eInterpolationLinear:
        k.shape = kLwShapeLinear;
        return;
    case YFCurveKey::eInterpolationCubic:
        break;
    default:
        // The key keeps the shape it was created with, 0, which is kLwShapeTCB.
        return;
    }
    const uint32_t mode = from.GetTangentMode();
    if (mode == YFCurveKey::eTangentTCB) {
        k.shape = kLwShapeTCB;
        // No segment ends at key 0, so it takes the shape alone and its three TCB values stay 0.
        if (i > 0) {
            k.tension = from.GetDataDirect(0);
            k.continuity = from.GetDataDirect(1);
            k.bias = from.GetDataDirect(2);
        }
        return;
    }
    if (!(mode & (YFCurveKey::eTangentAuto | YFCurveKey::eTangentUser | YFCurveKey::eTangentBreakBit)))
        return;
    // Hermite and Bezier segments also come back as shape 5, since the curve holds all three as
    // the same kind of cubic key.
    k.shape = kLwShapeBezier2D;
    if (i == 0)
        return;
    const bool hasNext = i + 1 < curve.KeyGetCount();
    // Reads the previous list key's time, so the keys must be filled in rising order. Keys at 1 s
    // and 3 s with a left weight of 0.25 give -(2) * 0.25 = -0.5.
    k.inHandleTime = -(k.time - keys[i - 1].time) * curve.KeyGetLeftTangentWeight(i);
    k.outHandleTime = hasNext ? (curve.KeyGetTime(i + 1).GetSecondDouble() - k.time) * curve.KeyGetRightTangentWeight(i)
                              : 0.0;
    k.outHandleValue = scale * curve.KeyGetRightDerivative(i) * k.outHandleTime;
    k.inSlope = scale * curve.KeyGetLeftDerivative(i);
    k.inHandleValue = k.inSlope * k.inHandleTime;
}

} // namespace

bool LwIsKeyTime(double seconds)
{
    const YTime time = TimeOfSeconds(seconds);
    return std::isfinite(seconds) && time > YTime(YTime::kMinusInfinite) && time < YTime(YTime::kInfinite);
}

bool LwIsLaterKeyTime(double previous, double seconds)
{
    // Two different times in seconds that fall on the same tick fail this test.
    return LwIsKeyTime(seconds) && TimeOfSeconds(seconds) > TimeOfSeconds(previous);
}

void LwEnvelopeKey::DeriveSlopesFromHandles()
{
    // Both incoming parts are measured from the key, so their signs cancel: value -1 at time -0.5
    // is slope 2.
    inSlope = std::fabs(inHandleTime) <= kLwHandleEpsilon ? 0.0 : inHandleValue / inHandleTime;
    outSlope = std::fabs(outHandleTime) <= kLwHandleEpsilon ? 0.0 : outHandleValue / outHandleTime;
}

LwEnvelopeKey& LwEnvelopeKeys::AddKey()
{
    // The reference holds only until the array grows again, so finish with it before adding
    // another key unless room was reserved.
    mKeys.emplace_back();
    return mKeys.back();
}

void LwEnvelopeKeys::Clear() { mKeys.clear(); }

bool LwKeysToCurve(const LwEnvelopeKeys& keys, YFCurve& curve, double scale, double offset)
{
    const int n = keys.GetCount();
    if (n == 0) {
        curve.KeyClear();
        return true;
    }
    // A lone key's time is neither checked nor kept, as a constant needs none.
    if (n == 1) {
        curve.KeyClear();
        curve.SetValue(static_cast<float>(offset + scale * keys[0].value));
        return true;
    }
    // The filtered list passes this test or has fewer than two keys, so the call recurses at most
    // once.
    if (!RisesStrictly(keys))
        return LwKeysToCurve(RisingKeys(keys), curve, scale, offset);
    curve.ReserveKeys(n);
    // The room is checked before any key is written, because a failed reservation shows only here.
    if (curve.KeyGetRoom() < n) {
        curve.KeySetCount(0);
        return false;
    }
    // Keys go into the reserved room first and are counted afterwards; the weights follow because
    // they are set by key index.
    for (int i = 0; i < n; ++i)
        curve.GetKey(i) = CurveKey(keys, i, scale, offset);
    curve.KeySetCount(n);
    SetHandleWeights(keys, curve);
    return true;
}

// The formula is again offset + scale * value, so the caller passes the inverse pair: a curve
// written with scale 100 and offset 0 is read with 0.01 and 0.
void LwCurveToKeys(LwEnvelopeKeys& keys, const YFCurve* curve, double scale, double offset, double defaultValue)
{
    keys.Clear();
    keys.preBehavior = kLwBehaviorConstant;
    keys.postBehavior = kLwBehaviorConstant;
    if (!curve || curve->KeyGetCount() == 0) {
        keys.AddKey().value = offset + scale * (curve ? curve->GetValue() : defaultValue);
        return;
    }
    const int n = curve->KeyGetCount();
    keys.Reserve(n);
    for (int i = 0; i < n; ++i) {
        LwEnvelopeKey& k = keys.AddKey();
        k.time = curve->KeyGetTime(i).GetSecondDouble();
        k.value = offset + scale * curve->KeyGetValue(i);
        // This stored slope survives only on the last key; the others take the curve's derivative
        // below.
        k.outSlope = scale * StoredRightSlope(curve->GetKey(i));
        if (i + 1 < n) {
            k.outHandleTime = (curve->KeyGetTime(i + 1).GetSecondDouble() - k.time) * curve->KeyGetRightTangentWeight(i);
            k.outSlope = scale * curve->KeyGetRightDerivative(i);
            k.outHandleValue = k.outHandleTime * k.outSlope;
        }
        // Needs this key's time, set above, and the previous key's.
        ReadShape(*curve, i, scale, k, keys);
    }
}

// Rescales the slopes in place by the spacing of the neighbours. For keys at 0, 1 and 3 s the
// middle key's factors are 3 / 1 = 3 incoming and 3 / 2 = 1.5 outgoing; an end key's factor is the
// length of its one segment. The first incoming and last outgoing slopes become 0. Neighbouring
// times must differ, or a factor is 0 or its division has a zero divisor.
void LwComputeKeyTangents(LwEnvelopeKeys& keys, bool divide)
{
    const int n = keys.GetCount();
    const auto apply = [divide](double slope, double factor) { return divide ? slope / factor : slope * factor; };
    for (int i = 0; i < n; ++i) {
        LwEnvelopeKey& k = keys[i];
        const LwEnvelopeKey* previous = i > 0 ? &keys[i - 1] : nullptr;
        const LwEnvelopeKey* next = i + 1 < n ? &keys[i + 1] : nullptr;
        if (!previous)
            k.inSlope = 0.0;
        else
            k.inSlope = apply(k.inSlope, next ? (next->time - previous->time) / (k.time - previous->time)
                                              : k.time - previous->time);
        if (!next)
            k.outSlope = 0.0;
        else
            k.outSlope = apply(k.outSlope, previous ? (next->time - previous->time) / (next->time - k.time)
                                                    : next->time - k.time);
    }
}
