// Resampling of curves at a fixed period, and the sampling and splicing
// functions it is built from.
//
// The resample filter replaces the keys of a curve inside its span by keys
// sampled every period (the last one at the span's end), optionally with the
// first sample moved up to a multiple of the period (keys on frame) and
// optionally keeping the source's key types and slopes where it had user or
// broken tangents (keep slopes). Keys outside the span stay; where a kept
// key with explicit slopes meets the samples, its slope across the join is
// taken from the source so the shape goes on unbroken.
#pragma once

#include "animation/filters/YFCurveFilter.h"
#include "kernel/YTickMath.h"

class YFCurveFilterResample : public YFCurveFilter {
public:
    // Most samples one application makes (a longer span is a bad interval).
    static constexpr int64_t kMaxSamples = kFCurveMaxSamples;

    YFCurveFilterResample();

    using YFCurveFilter::Apply;
    // False with code 0 for a period of 0 or less, code 1 for a span that
    // has no bounds (no keys, open span), is empty or would need more than
    // kMaxSamples samples or more keys than the curve can hold; the curve is
    // untouched then. Running out of memory is refused the same way as
    // finding no room for the keys: code 1, the curve untouched.
    bool Apply(YFCurve& curve) override;
    bool Apply(YFCurve** curves, int count) override;
    bool Apply(YFCurveNode& node, bool recursive) override;
    // Keys on frame and keep slopes off, period one frame of the default
    // time mode.
    void Reset() override;

    void SetKeysOnFrame(bool on) { mKeysOnFrame = on; }
    bool GetKeysOnFrame() const { return mKeysOnFrame; }
    YTime GetPeriod() const { return mPeriod; }
    void SetPeriod(YTime period) { mPeriod = period; }
    bool GetKeepSlopes() const { return mKeepSlopes; }
    void SetKeepSlopes(bool on) { mKeepSlopes = on; }

    // The first multiple of the period at or after the time (period > 0).
    static YTime AlignToPeriod(YTime time, YTime period);

private:
    bool ResampleCurve(YFCurve& curve);

    bool mKeysOnFrame = false;
    YTime mPeriod{0};
    bool mKeepSlopes = false;
};

// Replaces the destination's keys by samples of the source at start, start
// + period, ... up to stop (and at stop itself with includeStop), each a key
// of the given interpolation and tangent mode with zero slopes. Nothing
// happens when stop <= start or period <= 0; false (and no keys) when the
// destination cannot hold the samples.
[[nodiscard]] bool FCurveSample(YFCurve& source, YFCurve& destination, YTime start, YTime stop, YTime period,
                                uint32_t interpolation, uint32_t tangentMode, bool includeStop);
// The same timing; each sample copies the interpolation and tangent mode of
// the source key it falls after (TCB becomes auto), and samples of user or
// break keys take the source's slopes: the right derivative at the sample
// and, as the left slope of the next sample, the left derivative there.
[[nodiscard]] bool FCurveSampleWithSlopes(YFCurve& source, YFCurve& destination, YTime start, YTime stop,
                                          YTime period, bool includeStop);
// Target := the source's keys before the samples, the samples, the source's
// keys after them. A user or break key just before the samples takes the
// source's slope arriving at the first sample as its next-left slope; when
// one is just after them, the last sample becomes a break key leaving with
// the source's slope and arriving at that key with its own left slope.
// False, with the target unchanged, when it cannot hold the spliced keys.
[[nodiscard]] bool FCurveSplice(YFCurve& source, YFCurve& samples, YFCurve& target);
// Replaces the curve's keys in [start, stop] (infinite ends: the first or
// last key) by auto keys every period, the first on a multiple of the
// period with keys on frame. Nothing happens when stop <= start or period
// <= 0.
void FCurveResampleInPlace(YFCurve& curve, YTime period, YTime start, YTime stop, bool keysOnFrame);
