// Keys between a host envelope and a library curve. The host keeps a
// segment's shape on the key at its end, the library its interpolation on
// the key at its start; LwKeysToCurve and LwCurveToKeys convert between the
// two through this intermediate list, with a value scale and offset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class YFCurve;

// Host key shapes.
constexpr int kLwShapeTCB = 0;
constexpr int kLwShapeHermite = 1;
constexpr int kLwShapeBezier = 2;
constexpr int kLwShapeLinear = 3;
constexpr int kLwShapeStepped = 4;
constexpr int kLwShapeBezier2D = 5;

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
};

class LwEnvelopeKeys {
public:
    int32_t preBehavior = 1;
    int32_t postBehavior = 1;

    // A new zeroed key at the end.
    LwEnvelopeKey& AddKey();
    void Clear();
    int GetCount() const { return int(mKeys.size()); }
    LwEnvelopeKey& operator[](int index) { return mKeys[size_t(index)]; }
    const LwEnvelopeKey& operator[](int index) const { return mKeys[size_t(index)]; }

private:
    std::vector<LwEnvelopeKey> mKeys;
};

// The keys into the curve, each value offset + scale * value.
void LwKeysToCurve(const LwEnvelopeKeys& keys, YFCurve& curve, double scale, double offset);
// The key list rebuilt from a curve (null: one key of offset + scale *
// defaultValue at time 0).
void LwCurveToKeys(LwEnvelopeKeys& keys, const YFCurve* curve, double scale, double offset, double defaultValue);
// Slopes from the neighbouring key times, divided or multiplied.
void LwComputeKeyTangents(LwEnvelopeKeys& keys, bool divide);
