// Fuzz target: envelope keys as a host hands them over, converted into an
// animation curve and back. The input is a scale byte, then records of a
// shape byte and nine little-endian doubles (time, value, tension,
// continuity, bias and the four shape parameters); times may fall in any
// order, values may be anything (times beyond a million seconds are folded
// into that range). The curve made must be sound with its keys
// in strictly rising time, evaluate anywhere, and survive the trip back
// into keys and into a curve again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "animation/YFCurve.h"
#include "fuzz/CurveChecks.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/LwEnvelopeKeys.h"

namespace {

constexpr size_t kDoublesPerKey = 9;
constexpr double kFarthestSeconds = 1e6;
constexpr size_t kRecordBytes = 1 + kDoublesPerKey * sizeof(double);
// The channel scales the export uses.
constexpr double kScales[] = {1.0, 100.0, -100.0, 57.29577951308232, -57.29577951308232, 114.59155902616465};

double ReadDouble(const uint8_t* bytes)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

LwEnvelopeKeys KeysOf(const uint8_t* data, size_t size)
{
    LwEnvelopeKeys keys;
    for (size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
        LwEnvelopeKey& k = keys.AddKey();
        k.shape = static_cast<int8_t>(data[at]);
        double v[kDoublesPerKey];
        for (size_t i = 0; i < kDoublesPerKey; ++i)
            v[i] = ReadDouble(data + at + 1 + i * sizeof(double));
        // Finite times far out are folded in: the curve walks of the checks
        // add and halve tick counts, which two keys at the far ends of the
        // tick range would overflow. Times of no number or infinite stay.
        k.time = std::isfinite(v[0]) ? std::fmod(v[0], kFarthestSeconds) : v[0];
        k.value = v[1], k.tension = v[2], k.continuity = v[3], k.bias = v[4];
        if (k.shape == kLwShapeBezier2D) {
            k.inHandleTime = v[5], k.inHandleValue = v[6], k.outHandleTime = v[7], k.outHandleValue = v[8];
            k.DeriveSlopesFromHandles();
        } else {
            k.inSlope = v[5], k.outSlope = v[6];
        }
    }
    return keys;
}

void CheckedCurve(const LwEnvelopeKeys& keys, YFCurve& curve, double scale)
{
    if (!LwKeysToCurve(keys, curve, scale, 1.0))
        moxfuzz::Fail("no memory for a curve of fuzzed keys");
    moxfuzz::CheckCurve(curve);
    if (curve.KeyGetCount() > keys.GetCount())
        moxfuzz::Fail("the curve holds more keys than it was given");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const double scale = kScales[data[0] % (sizeof kScales / sizeof kScales[0])];
    LwEnvelopeKeys keys = KeysOf(data + 1, size - 1);

    YFCurve curve;
    CheckedCurve(keys, curve, scale);
    moxfuzz::ExerciseCurve(curve, moxfuzz::CurveTimes(curve));

    LwEnvelopeKeys back;
    LwCurveToKeys(back, &curve, 1.0 / scale, -1.0 / scale, 0.0);
    if (back.GetCount() < 1 || back.GetCount() > (curve.KeyGetCount() > 0 ? curve.KeyGetCount() : 1))
        moxfuzz::Fail("the keys back from a curve are not one per curve key");
    YFCurve again;
    CheckedCurve(back, again, scale);
    if (curve.KeyGetCount() > 1 && again.KeyGetCount() != curve.KeyGetCount())
        moxfuzz::Fail("a curve's keys did not come back through the key list");

    LwComputeKeyTangents(keys, true);
    LwComputeKeyTangents(keys, false);
    return 0;
}
