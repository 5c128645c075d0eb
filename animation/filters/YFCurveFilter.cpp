/*
 * Supplies the shared base behaviour of curve filters, together with free functions that compare,
 * inspect and convert the keys of a curve. The base walks arrays of curves or a node tree down to
 * a per-curve Apply, and turns the time range in mStart and mStop into key indices. Conversion
 * runs in three steps: count the keys it will make, build them all in a vector, then write them to
 * the destination. The free functions that can fail record the reason in one shared error holder,
 * whereas each filter keeps its own mError.
 */
#include "animation/filters/YFCurveFilter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "animation/YFCurveNode.h"
#include "kernel/YTickMath.h"

namespace {

// Texts of the utility error holder (codes 0 to 4).
const char* const kUtilityMessages[] = {
    "No key", "Multiple interpolation or tangeants types", "Multiple key count", "Unsynched keys", "Left unchanged",
};

// One holder serves every utility call, so a later failure replaces the code of an earlier one.
// The 5 must match the number of texts above.
YError gUtilityError(kUtilityMessages, 5);

// The tolerance is absolute, about 2.2e-16. Around 1000 neighbouring doubles lie about 1.1e-13
// apart, so there only identical values pass. A NaN on either side makes both comparisons false,
// so it equals nothing, itself included.
bool Near(double a, double b) { return a >= b - DBL_EPSILON && a <= b + DBL_EPSILON; }

constexpr uint32_t kCubic = YFCurveKey::eInterpolationCubic;

bool IsUserOrBreak(uint32_t mode) { return mode == YFCurveKey::eTangentUser || mode == YFCurveKey::eTangentBreak; }

// A cubic key whose tangent mode turns into the wanted one without sampling.
bool ConvertsDirectly(uint32_t from, uint32_t wanted)
{
    // The two automatic modes can become user or break, and user can become break. Any other
    // change of mode, such as break to user, goes through sampling.
    const bool fromAuto = from == YFCurveKey::eTangentAuto || from == YFCurveKey::eTangentAutoBreak;
    if (wanted == YFCurveKey::eTangentUser)
        return fromAuto;
    if (wanted == YFCurveKey::eTangentBreak)
        return fromAuto || from == YFCurveKey::eTangentUser;
    return false;
}

// CountConvertedKeys relies on this test while ConvertedKeys spells out the same choice in its
// branches. The two must be changed together, or the count checked against the limit no longer
// matches the keys made.
bool NeedsSampling(const YFCurveKey& key, uint32_t interpolation, uint32_t mode)
{
    if (key.GetInterpolation() != interpolation)
        return true;
    // Outside cubic interpolation the tangent mode is ignored, so a linear key wanted as linear
    // stays as it is whatever mode is passed.
    if (interpolation != kCubic)
        return false;
    return key.GetTangentMode() != mode && !ConvertsDirectly(key.GetTangentMode(), mode);
}

// Union of one bit field over the keys; code 1 once the keys differ.
bool UnionOfKeyBits(uint32_t& out, const YFCurve& curve, uint32_t mask, const char* mixedText)
{
    out = 0;
    if (curve.KeyGetCount() == 0) {
        gUtilityError.SetLastError(0, "YFCurveFilter, No key to be filtered.");
        return false;
    }
    out = curve.GetKey(0).GetFlags() & mask;
    bool reported = false;
    for (int i = 1; i < curve.KeyGetCount(); ++i) {
        const uint32_t bits = curve.GetKey(i).GetFlags() & mask;
        // Until the first difference, out equals the bits of key 0, so this compares against the
        // first key. Afterwards the loop goes on to complete the union, and the flag keeps the
        // error from being set again.
        if (bits != out && !reported) {
            gUtilityError.SetLastError(1, mixedText);
            reported = true;
        }
        out |= bits;
    }
    return true;
}

} // namespace

// --- base ----------------------------------------------------------------------------------

YFCurveFilter::YFCurveFilter(const char* name, const char* const* messages, int messageCount)
    : mName(name)
    , mStart(0)
    , mStop(0)
    , mError(messages, messageCount)
{
}

bool YFCurveFilter::NeedApply(YFCurve&) { return true; }

bool YFCurveFilter::NeedApply(YFCurve** curves, int count)
{
    bool result = true;
    for (int i = 0; i < count; ++i)
        result = NeedApply(*curves[i]) || result;
    return result;
}

bool YFCurveFilter::NeedApply(YFCurveNode& node, bool recursive)
{
    bool result = true;
    if (recursive)
        for (int i = 0; i < node.GetChildCount(); ++i)
            if (YFCurveNode* child = node.GetChild(i))
                result = NeedApply(*child, recursive) || result;
    if (YFCurve* curve = node.GetFCurve())
        result = NeedApply(&curve, 1) || result;
    return result;
}

// The constructor leaves both ends at time 0. After this call the range is open, so GetStartKey
// and GetStopKey clamp to the first and last key of the curve.
void YFCurveFilter::Reset()
{
    mStart = MinusInfinity();
    mStop = PlusInfinity();
}

// Does nothing unless a filter overrides it, so reporting progress is optional.
void YFCurveFilter::Progress(int64_t, int64_t) {}

// The flag is what makes the default Apply loops stop, and the error is what the caller reads. A
// filter's own text is preferred; without one the stock text of the code is used.
void YFCurveFilter::FailOutOfMemory()
{
    mRanOutOfMemory = true;
    if (mOutOfMemoryText)
        mError.SetLastError(mOutOfMemoryCode, mOutOfMemoryText);
    else
        mError.SetLastErrorID(mOutOfMemoryCode);
}

bool YFCurveFilter::ApplyCurvesDefault(YFCurve** curves, int count)
{
    bool result = true;
    for (int i = 0; i < count; ++i) {
        // Cleared before each Apply so that the test below sees only a failure of this curve, not
        // one left from an earlier run.
        mRanOutOfMemory = false;
        // Apply stands left of the ||, so it runs for each curve even though result is already
        // true.
        result = Apply(*curves[i]) || result;
        if (mRanOutOfMemory)
            return false;
    }
    return result;
}

// Children are filtered before the node's own curve. When a nested call runs out of memory it
// returns at once with the flag still set, so each level above sees it and stops too. Curves
// already filtered by then keep their changes.
bool YFCurveFilter::ApplyNodeDefault(YFCurveNode& node, bool recursive)
{
    bool result = true;
    if (recursive) {
        for (int i = 0; i < node.GetChildCount(); ++i) {
            if (YFCurveNode* child = node.GetChild(i)) {
                mRanOutOfMemory = false;
                result = Apply(*child, recursive) || result;
                if (mRanOutOfMemory)
                    return false;
            }
        }
    }
    if (YFCurve* curve = node.GetFCurve()) {
        mRanOutOfMemory = false;
        result = Apply(*curve) || result;
        if (mRanOutOfMemory)
            return false;
    }
    return result;
}

// Gives the key before the position found, never below 0, or -1 for an empty curve. If KeyFind
// returns 3.4, 2.4 is truncated to 2; if it returns 0.5, the result is 0. A start earlier than the
// first key is moved up to that key.
int YFCurveFilter::GetStartKey(YFCurve& curve) const
{
    if (curve.KeyGetCount() == 0)
        return -1;
    const YTime t = std::max(curve.KeyGetTime(0), mStart);
    const double x = curve.KeyFind(t);
    return static_cast<int>(std::max(x - 1.0, 0.0));
}

// Gives the index after the position found, or -1 for an empty curve: 3.4 becomes 4. With five
// keys, a KeyFind result of 4 gives 5, one past the last key, so check the result before using it
// as an index.
int YFCurveFilter::GetStopKey(YFCurve& curve) const
{
    if (curve.KeyGetCount() == 0)
        return -1;
    const YTime last = curve.KeyGetTime(curve.KeyGetCount() - 1);
    const YTime t = mStop < last ? mStop : last;
    return static_cast<int>(curve.KeyFind(t)) + 1;
}

// --- utilities -----------------------------------------------------------------------------

bool FCurveIsEqual(const YFCurve& a, const YFCurve& b)
{
    if (!Near(a.GetValue(), b.GetValue()) || a.KeyGetCount() != b.KeyGetCount())
        return false;
    for (int i = 0; i < a.KeyGetCount(); ++i) {
        const YFCurveKey& p = a.GetKey(i);
        const YFCurveKey& q = b.GetKey(i);
        if (p.GetTime() != q.GetTime() || !Near(p.GetValue(), q.GetValue()) ||
            p.GetInterpolation() != q.GetInterpolation())
            return false;
        // Constant and linear keys are settled by time, value and interpolation alone; tangent
        // data is compared only for cubic keys.
        if (p.GetInterpolation() != kCubic)
            continue;
        const uint32_t mode = p.GetTangentMode();
        if (mode != q.GetTangentMode())
            return false;
        // The meaning of the data slots depends on the mode, so they are read only once both modes
        // are known to match. TCB keys compare three numbers, user and break keys two, and
        // automatic modes none.
        if (mode == YFCurveKey::eTangentTCB) {
            for (int k = 0; k < 3; ++k)
                if (!Near(p.GetDataDirect(k), q.GetDataDirect(k)))
                    return false;
        } else if (IsUserOrBreak(mode)) {
            if (!Near(p.GetDataFloat(0), q.GetDataFloat(0)) || !Near(p.GetDataFloat(1), q.GetDataFloat(1)))
                return false;
        }
    }
    return true;
}

bool FCurveKeysInOrder(const YFCurve& curve)
{
    // Block by block, so that no key's block and slot are worked out from
    // its index: one compare per key.
    const int count = curve.KeyGetCount();
    // The lowest possible value lets the first key pass whatever its time. Keys with equal times
    // count as in order, and an empty curve gives true.
    int64_t previous = INT64_MIN;
    for (int first = 0; first < count; first += YFCurve::kKeysPerBlock) {
        const YFCurveKey* block = curve.GetBlock(first / YFCurve::kKeysPerBlock);
        // The last block may be only partly filled, so the inner loop must stop at the key count.
        const int inBlock = std::min(YFCurve::kKeysPerBlock, count - first);
        for (int k = 0; k < inBlock; ++k) {
            const int64_t t = block[k].GetTime().Get();
            if (t < previous)
                return false;
            previous = t;
        }
    }
    return true;
}

bool FCurveGetInterpolationType(uint32_t& type, const YFCurve& curve)
{
    return UnionOfKeyBits(type, curve, YFCurveKey::eInterpolationMask, "YFCurveFilter, No single interpolation type.");
}

bool FCurveGetTangentMode(uint32_t& mode, const YFCurve& curve)
{
    return UnionOfKeyBits(mode, curve, YFCurveKey::eTangentMask, "YFCurveFilter, No single tangeant mode.");
}

// The counts start from zero on each call rather than adding to what was passed in. A key whose
// interpolation or tangent mode matches no case is left out, so the sum can be smaller than the
// number of keys.
bool FCurveCountKeyTypes(const YFCurve& curve, YFCurveKeyTypeCount& counts)
{
    counts = YFCurveKeyTypeCount();
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        const YFCurveKey& k = curve.GetKey(i);
        switch (k.GetInterpolation()) {
        case YFCurveKey::eInterpolationConstant:
            ++counts.mConstant;
            break;
        case YFCurveKey::eInterpolationLinear:
            ++counts.mLinear;
            break;
        case YFCurveKey::eInterpolationCubic:
            switch (k.GetTangentMode()) {
            case YFCurveKey::eTangentAuto: ++counts.mCubicAuto; break;
            case YFCurveKey::eTangentAutoBreak: ++counts.mCubicAutoBreak; break;
            case YFCurveKey::eTangentUser: ++counts.mCubicUser; break;
            case YFCurveKey::eTangentBreak: ++counts.mCubicBreak; break;
            case YFCurveKey::eTangentTCB: ++counts.mCubicTCB; break;
            default: break;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

namespace {

// The keys a conversion makes, counted before anything is touched: false
// (with the reason) for a period that cannot advance, or one so short that
// the samples would not fit in memory.
bool CountConvertedKeys(const YFCurve& source, uint32_t interpolation, uint32_t tangentMode, YTime period,
                        int64_t& total)
{
    const int count = source.KeyGetCount();
    total = 0;
    for (int i = 0; i < count && total <= kFCurveMaxSamples; ++i) {
        if (!NeedsSampling(source.GetKey(i), interpolation, tangentMode)) {
            ++total;
            continue;
        }
        // Checked only when a key really needs sampling, so a conversion that copies or directly
        // converts every key accepts a period of zero. Passing this test is also what lets
        // SampleKeys rely on a positive period.
        if (period <= YTime(0)) {
            gUtilityError.SetLastError(4, "YFCurveFilter, Bad sampling period.");
            return false;
        }
        const int64_t from = source.KeyGetTime(i).Get();
        const int64_t to = i + 1 < count ? source.KeyGetTime(i + 1).Get() : from;
        // The last key has no successor, so to equals from and it counts as one sample. The same
        // holds for keys sharing a time, matching the single pass SampleKeys makes for them.
        const uint64_t samples = to > from ? ytick::CoveringSpanCount(from, to, period.Get()) : 1;
        // Capping each span at one above the limit keeps the sum from overflowing while still
        // pushing it past the limit, which ends the loop. The limit applies to all resulting keys,
        // unchanged ones included.
        total += static_cast<int64_t>(std::min<uint64_t>(samples, kFCurveMaxSamples + 1));
    }
    if (total > kFCurveMaxSamples) {
        gUtilityError.SetLastError(4, "YFCurveFilter, Too many keys to sample.");
        return false;
    }
    return true;
}

// Keys of the curve's values every period from t while before next (at
// least the one at t).
void SampleKeys(YFCurve& from, YTime t, YTime next, YTime period, uint32_t interpolation,
                uint32_t tangentMode, std::vector<YFCurveKey>& keys)
{
    YTime u = t;
    int hint = 0;
    do {
        YFCurveKey key;
        key.Set(u, from.Evaluate(u, &hint), interpolation, tangentMode, 0.0f, 0.0f, YFCurveKey::eWeightedNone,
                1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
        keys.push_back(key);
        // The test u > t below ends the loop should the time fail to move forward.
        u += period;
    } while (u < next && u > t);
}

// Key i as a cubic key of the tangent mode, keeping the slopes out of it
// and into the next key.
YFCurveKey DirectlyConverted(const YFCurve& from, int i, uint32_t tangentMode)
{
    const YFCurveKey& key = from.GetKey(i);
    const bool last = i + 1 >= from.KeyGetCount();
    // Slopes are read from the source curve, not from keys already converted, so the result does
    // not depend on the order of conversion. The last key has no segment after it and gets zero
    // slopes.
    const float right = last ? 0.0f : static_cast<float>(from.KeyGetRightDerivative(i));
    const float nextLeft = last ? 0.0f : static_cast<float>(from.KeyGetLeftDerivative(i + 1));
    YFCurveKey converted;
    converted.Set(key.GetTime(), key.GetValue(), kCubic, tangentMode, right, nextLeft, YFCurveKey::eWeightedNone,
                  1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
    return converted;
}

// Every key the conversion makes lies between its source key and the next
// one, so the keys come out in time order.
std::vector<YFCurveKey> ConvertedKeys(YFCurve& from, uint32_t interpolation, uint32_t tangentMode,
                                      YTime period, int64_t total)
{
    std::vector<YFCurveKey> keys;
    // The total was bounded by CountConvertedKeys, so this allocation is bounded as well.
    keys.reserve(static_cast<size_t>(total));
    const int count = from.KeyGetCount();
    for (int i = 0; i < count; ++i) {
        const YFCurveKey& key = from.GetKey(i);
        const YTime t = key.GetTime();
        const YTime next = i + 1 < count ? from.KeyGetTime(i + 1) : t;
        if (key.GetInterpolation() != interpolation) {
            SampleKeys(from, t, next, period, interpolation, tangentMode, keys);
        } else if (interpolation == kCubic && key.GetTangentMode() != tangentMode) {
            if (ConvertsDirectly(key.GetTangentMode(), tangentMode))
                keys.push_back(DirectlyConverted(from, i, tangentMode));
            else
                SampleKeys(from, t, next, period, kCubic, tangentMode, keys);
        } else {
            keys.push_back(key); // already of the wanted type: unchanged
        }
    }
    return keys;
}

// The destination takes the settings of from and the keys, written once.
void StoreConvertedKeys(YFCurve& destination, const YFCurve& from, const std::vector<YFCurveKey>& keys)
{
    destination.CopyFrom(from, false);
    const int n = static_cast<int>(keys.size());
    destination.ReserveKeys(n);
    // Keys are written into reserved slots before the count is raised, so the room must be
    // confirmed first. If it falls short, the destination is left with the new settings and no
    // keys, and code 4 is set.
    if (destination.KeyGetRoom() < n) {
        destination.KeySetCount(0);
        gUtilityError.SetLastError(4, "YFCurveFilter, No room for the converted keys.");
        return;
    }
    for (int i = 0; i < n; ++i)
        destination.GetKey(i) = keys[static_cast<size_t>(i)];
    destination.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    destination.KeySetCount(n);
}

} // namespace

// The destination is returned on failure too, so success can be judged only through the utility
// error. An empty source passes the count with a total of 0 and leaves the destination with the
// source's settings and no keys.
YFCurve& FCurveConvertKeyTypes(YFCurve& source, YFCurve& destination, uint32_t interpolation, uint32_t tangentMode,
                               YTime period)
{
    // A conversion that cannot be made leaves the destination as it is.
    int64_t total = 0;
    if (!CountConvertedKeys(source, interpolation, tangentMode, period, total))
        return destination;
    // The source is read while the destination changes: work from a copy
    // when they are the same curve.
    std::unique_ptr<YFCurve> own;
    YFCurve* from = &source;
    if (&source == &destination) {
        own.reset(YFCurve::Create());
        own->CopyFrom(source, true);
        from = own.get();
    }
    const std::vector<YFCurveKey> keys = ConvertedKeys(*from, interpolation, tangentMode, period, total);
    StoreConvertedKeys(destination, *from, keys);
    return destination;
}

// Rewrites the types of existing keys in place, without sampling, so the shape between keys may
// change, unlike in FCurveConvertKeyTypes. It always covers the whole subtree, children first.
YFCurveNode& FCurveNodeSetKeyTypes(uint32_t interpolation, uint32_t tangentMode, YFCurveNode& node)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (YFCurveNode* child = node.GetChild(i))
            FCurveNodeSetKeyTypes(interpolation, tangentMode, *child);
    if (YFCurve* curve = node.GetFCurve()) {
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            curve->KeySetInterpolation(k, interpolation);
            curve->KeySetTangentMode(k, tangentMode);
        }
        // Cleared before the event, so that a listener reading the curve does not meet results
        // cached for the old types. One event covers the whole curve instead of one per key.
        curve->ClearCache();
        curve->RaiseChangeEvent(YFCurve::eEventKeys, -1);
    }
    return node;
}

// With the first key at 50 and time at 20 the result is 30. Zero stands both for a time at or
// after the first key and for an empty curve.
YTime FCurveGetTimeBeforeFirstKey(const YFCurve& curve, YTime time)
{
    if (curve.KeyGetCount() == 0)
        return YTime(0);
    const YTime first = curve.KeyGetTime(0);
    return first > time ? first - time : YTime(0);
}

// The result is again key time minus given time, so it is negative here: a last key at 50 and a
// time of 80 give -30.
YTime FCurveGetTimeAfterLastKey(const YFCurve& curve, YTime time)
{
    if (curve.KeyGetCount() == 0)
        return YTime(0);
    const YTime last = curve.KeyGetTime(curve.KeyGetCount() - 1);
    return last < time ? last - time : YTime(0);
}

YError& GetFilterUtilityError() { return gUtilityError; }
int GetFilterUtilityErrorID() { return gUtilityError.GetLastErrorID(); }
const char* GetFilterUtilityErrorString() { return gUtilityError.GetLastErrorString(); }
