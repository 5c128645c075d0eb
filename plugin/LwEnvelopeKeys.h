// Keys between a host envelope and a library curve. The host keeps a
// segment's shape on the key at its end, the library its interpolation on
// the key at its start; LwKeysToCurve and LwCurveToKeys convert between the
// two through this intermediate list, with a value scale and offset.
//
// The list owns its keys (one array, grown in bulk). Times are seconds;
// slopes are value per second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class YFCurve;

// Host key shapes.
constexpr int kLwShapeTCB = 0;
constexpr int kLwShapeHermite = 1;
constexpr int kLwShapeBezier = 2;
constexpr int kLwShapeLinear = 3;
constexpr int kLwShapeStepped = 4;
constexpr int kLwShapeBezier2D = 5;

// Host envelope behaviour of a new list: constant before and after.
constexpr int32_t kLwBehaviorConstant = 1;

// Handle times within this of 0 give no slope.
constexpr double kLwHandleEpsilon = 2.220446049250313e-16;

struct LwEnvelopeKey {
    double value = 0.0;
    double time = 0.0; // seconds
    int32_t shape = 0; // of the segment that ends at this key
    double tension = 0.0;
    double continuity = 0.0;
    double bias = 0.0;
    double inSlope = 0.0;  // value per second
    double outSlope = 0.0;
    double inHandleValue = 0.0; // shape 5
    double inHandleTime = 0.0;  // shape 5; negative: before the key
    double outHandleValue = 0.0;
    double outHandleTime = 0.0;

    // A shape-5 key's slopes from its handles (0 for a handle of no time).
    void DeriveSlopesFromHandles();
};

class LwEnvelopeKeys {
public:
    int32_t preBehavior = kLwBehaviorConstant;
    int32_t postBehavior = kLwBehaviorConstant;

    // A new zeroed key at the end.
    LwEnvelopeKey& AddKey();
    // Room for count keys in all (the count is unchanged).
    void Reserve(int count) { mKeys.reserve(std::size_t(count > 0 ? count : 0)); }
    void Clear();
    int GetCount() const { return int(mKeys.size()); }
    LwEnvelopeKey& operator[](int index) { return mKeys[std::size_t(index)]; }
    const LwEnvelopeKey& operator[](int index) const { return mKeys[std::size_t(index)]; }

private:
    std::vector<LwEnvelopeKey> mKeys;
};

// Whether a curve can hold a key at the time (seconds): a number, and not
// so far out that its ticks run into the infinities.
[[nodiscard]] bool LwIsKeyTime(double seconds);
// Whether a key at the time can follow one at previous in a curve: a time
// it can hold, on a later tick of its clock.
[[nodiscard]] bool LwIsLaterKeyTime(double previous, double seconds);

// The keys into the curve, each value offset + scale * value. One key
// gives a curve without keys whose value is that key's; no key leaves the
// curve without keys and its value as it was. Keys must come in rising
// time: a key not later than the one kept before it (as the curve counts
// time), or at a time of no number or beyond the curve's range of times,
// is left out. False, the curve without keys, when there is no memory for
// them.
[[nodiscard]] bool LwKeysToCurve(const LwEnvelopeKeys& keys, YFCurve& curve, double scale, double offset);
// The key list rebuilt from a curve (null, or a curve without keys: one key
// of offset + scale * value at time 0, the value being the curve's own or,
// without a curve, defaultValue).
void LwCurveToKeys(LwEnvelopeKeys& keys, const YFCurve* curve, double scale, double offset, double defaultValue);
// Slopes from the neighbouring key times, divided or multiplied.
void LwComputeKeyTangents(LwEnvelopeKeys& keys, bool divide);
