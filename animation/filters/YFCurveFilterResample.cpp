#include "animation/filters/YFCurveFilterResample.h"

#include <cmath>
#include <memory>

#include "kernel/YCompiler.h"
#include "kernel/YTickMath.h"

namespace {

const char* const kMessages[] = {"Bad Period", "Bad Interval"};

constexpr float kOneThird = 1.0f / 3.0f;
constexpr uint32_t kCubic = YFCurveKey::eInterpolationCubic;
constexpr uint32_t kAuto = YFCurveKey::eTangentAuto;

bool IsUserOrBreak(const YFCurveKey& k)
{
    return k.IsCubic() &&
           (k.GetTangentMode() == YFCurveKey::eTangentUser || k.GetTangentMode() == YFCurveKey::eTangentBreak);
}

// Sample times start + k * period up to stop, and stop itself when asked
// and not on the grid (start < stop, period > 0).
struct SampleTimes {
    SampleTimes(YTime start, YTime stop, YTime period, bool includeStop)
        : mStart(start)
        , mPeriod(period)
        , mStop(stop)
    {
        bool part;
        mSteps = ytick::SpanCount(start.Get(), stop.Get(), period.Get(), &part);
        mExtra = includeStop && part;
    }
    // The number of samples, held at the top of the range.
    uint64_t Count() const { return mSteps >= UINT64_MAX - 1 ? UINT64_MAX : mSteps + 1 + (mExtra ? 1 : 0); }
    YTime At(int k) const
    {
        if (static_cast<uint64_t>(k) > mSteps)
            return mStop;
        return YTime(ytick::Advance(mStart.Get(), static_cast<uint64_t>(k) * static_cast<uint64_t>(mPeriod.Get())));
    }

    YTime mStart, mPeriod, mStop;
    uint64_t mSteps = 0; // whole periods from start to stop
    bool mExtra = false;
};

YFCurveKey PlainKey(YTime t, float value, uint32_t interpolation, uint32_t mode, float right = 0.0f,
                    float nextLeft = 0.0f)
{
    YFCurveKey k;
    k.Set(t, value, interpolation, mode, right, nextLeft, YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
    return k;
}

// Fills the destination with one key per sample time, made by `make`.
template <class Make>
bool WriteSamples(YFCurve& destination, const SampleTimes& times, Make make)
{
    destination.KeyClear();
    const uint64_t wanted = times.Count();
    if (wanted > static_cast<uint64_t>(YFCurveFilterResample::kMaxSamples))
        return false;
    const int count = static_cast<int>(wanted);
    destination.ReserveKeys(count);
    if (destination.KeyGetRoom() < count) {
        destination.KeySetCount(0);
        return false;
    }
    for (int k = 0; k < count; ++k)
        destination.GetKey(k) = make(k, times.At(k));
    destination.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    destination.KeySetCount(count);
    return true;
}

// The samples of a curve over its whole span made in its own storage: what
// sampling into another curve and splicing that over the whole source
// leaves, without a second curve's worth of fresh memory.
struct InPlaceSampler {
    YFCurve& curve;
    const SampleTimes& times;
    int hint;

    static YFCurveKey Make(void* context, int k)
    {
        InPlaceSampler& s = *static_cast<InPlaceSampler*>(context);
        const YTime t = s.times.At(k);
        return PlainKey(t, s.curve.Evaluate(t, &s.hint), kCubic, kAuto);
    }
};

bool SampleInPlace(YFCurve& curve, const SampleTimes& times)
{
    InPlaceSampler sampler{curve, times, 0};
    return curve.KeyReplaceByMade(static_cast<int>(times.Count()), &InPlaceSampler::Make, &sampler);
}

} // namespace

// --- the filter ------------------------------------------------------------------------------

YFCurveFilterResample::YFCurveFilterResample()
    : YFCurveFilter("FCurve Resample", kMessages, 2)
{
    Reset();
}

void YFCurveFilterResample::Reset()
{
    mKeysOnFrame = false;
    mPeriod.SetTime(0, 0, 0, 1, 0);
    mKeepSlopes = false;
    YFCurveFilter::Reset();
}

YTime YFCurveFilterResample::AlignToPeriod(YTime time, YTime period)
{
    // Truncation toward zero is already the multiple above for times below
    // 0; a multiple past the end of the range leaves the time as it is.
    const int64_t m = time.Get() / period.Get() * period.Get();
    if (m >= time.Get())
        return YTime(m);
    int64_t aligned;
    if (ybits::AddOverflows(m, period.Get(), &aligned) && period.Get() > 0)
        return time;
    return YTime(aligned);
}

bool YFCurveFilterResample::Apply(YFCurve** curves, int count)
{
    return Guarded([&] { return ApplyCurvesDefault(curves, count); });
}

bool YFCurveFilterResample::Apply(YFCurveNode& node, bool recursive)
{
    return Guarded([&] { return ApplyNodeDefault(node, recursive); });
}

bool YFCurveFilterResample::Apply(YFCurve& curve)
{
    return Guarded([&] { return ResampleCurve(curve); });
}

bool YFCurveFilterResample::ResampleCurve(YFCurve& curve)
{
    if (mPeriod <= YTime(0)) {
        GetError().SetLastErrorID(0);
        return false;
    }
    const int keys = curve.KeyGetCount();
    YTime start = GetStartTime(), stop = GetStopTime();
    if (start == MinusInfinity() && keys > 0)
        start = curve.KeyGetTime(0);
    if (stop == PlusInfinity() && keys > 0)
        stop = curve.KeyGetTime(keys - 1);
    if (start == MinusInfinity() || stop == PlusInfinity()) {
        GetError().SetLastErrorID(1);
        return false;
    }
    if (mKeysOnFrame)
        start = AlignToPeriod(start, mPeriod);
    if (stop <= start || SampleTimes(start, stop, mPeriod, true).Count() > static_cast<uint64_t>(kMaxSamples)) {
        GetError().SetLastErrorID(1);
        return false;
    }
    // Samples over the whole curve of keys in order replace it: they are
    // made in its own storage, which reads no key already replaced only
    // when the keys are in order (a search among keys out of order may land
    // anywhere).
    if (!mKeepSlopes && keys > 0 && start == curve.KeyGetTime(0) && stop == curve.KeyGetTime(keys - 1) &&
        FCurveKeysInOrder(curve)) {
        if (!SampleInPlace(curve, SampleTimes(start, stop, mPeriod, true))) {
            GetError().SetLastErrorID(1);
            return false;
        }
        return true;
    }
    // The curve is read in place while it is sampled and spliced: nothing
    // changes it before the splice, which reads what it needs first.
    YFCurve samples;
    samples.CopyFrom(curve, false);
    const bool sampled = mKeepSlopes ? FCurveSampleWithSlopes(curve, samples, start, stop, mPeriod, true)
                                     : FCurveSample(curve, samples, start, stop, mPeriod, kCubic, kAuto, true);
    if (!sampled) {
        GetError().SetLastErrorID(1);
        return false;
    }
    if (!FCurveSplice(curve, samples, curve)) {
        GetError().SetLastErrorID(1);
        return false;
    }
    return true;
}

// --- sampling ----------------------------------------------------------------------------------

bool FCurveSample(YFCurve& source, YFCurve& destination, YTime start, YTime stop, YTime period,
                  uint32_t interpolation, uint32_t tangentMode, bool includeStop)
{
    if (stop <= start || period <= YTime(0))
        return true;
    int hint = 0;
    return WriteSamples(destination, SampleTimes(start, stop, period, includeStop), [&](int, YTime t) {
        return PlainKey(t, source.Evaluate(t, &hint), interpolation, tangentMode);
    });
}

bool FCurveSampleWithSlopes(YFCurve& source, YFCurve& destination, YTime start, YTime stop, YTime period,
                            bool includeStop)
{
    if (stop <= start || period <= YTime(0))
        return true;
    const SampleTimes times(start, stop, period, includeStop);
    const int last = static_cast<int>(times.Count()) - 1;
    int hint = 0;
    const int keys = source.KeyGetCount();
    return WriteSamples(destination, times, [&](int k, YTime t) {
        const float value = source.Evaluate(t, &hint);
        const double x = source.KeyFind(t, &hint);
        if (!(x >= 0.0 && x <= keys - 1))
            return PlainKey(t, value, kCubic, kAuto);
        const YFCurveKey& from = source.GetKey(static_cast<int>(x));
        uint32_t mode = from.GetTangentMode();
        if (from.IsCubic() && mode == YFCurveKey::eTangentTCB)
            mode = kAuto;
        if (!IsUserOrBreak(from))
            return PlainKey(t, value, from.GetInterpolation(), mode);
        // The slope leaving this sample, and the slope arriving at the next.
        const float right = static_cast<float>(source.EvaluateRightDerivative(t, &hint));
        const float nextLeft = k < last ? static_cast<float>(source.EvaluateLeftDerivative(times.At(k + 1), &hint)) : 0.0f;
        return PlainKey(t, value, from.GetInterpolation(), mode, right, nextLeft);
    });
}

// --- splicing ------------------------------------------------------------------------------------

namespace {

// Where the samples go among the source's keys, and the slopes of the
// source at the joins, all read before the target changes.
struct SplicePlan {
    int n = 0;     // source keys kept before the samples
    int d = 0;     // the last source key the samples replace
    int count = 0; // keys of the result
    bool breakAtEnd = false;
    float endRight = 0.0f, endNextLeft = 0.0f, endLeft = 0.0f;
    bool leftAtStart = false;
    float startLeft = 0.0f;
};

SplicePlan PlanSplice(YFCurve& a, const YFCurve& b)
{
    // One hint from 0 for all the searches, as on a fresh copy of the source.
    int hint = 0;
    SplicePlan p;
    const int na = a.KeyGetCount(), nb = b.KeyGetCount();
    const YTime bFirst = b.KeyGetTime(0), bLast = b.KeyGetTime(nb - 1);
    p.n = static_cast<int>(std::ceil(a.KeyFind(bFirst, &hint)));
    p.d = static_cast<int>(std::floor(a.KeyFind(bLast, &hint)));
    p.count = na + p.n + nb - p.d - 1;
    p.breakAtEnd = p.d >= 0 && p.d < na - 1 && IsUserOrBreak(a.GetKey(p.d));
    if (p.breakAtEnd) {
        p.endRight = static_cast<float>(a.EvaluateRightDerivative(bLast, &hint));
        p.endNextLeft = a.GetKey(p.d).GetDataFloat(1);
        if (p.n + nb - 1 > 0)
            p.endLeft = static_cast<float>(a.EvaluateLeftDerivative(bLast, &hint));
    }
    p.leftAtStart = p.n - 1 >= 0 && p.n < na && IsUserOrBreak(a.GetKey(p.n - 1));
    if (p.leftAtStart)
        p.startLeft = static_cast<float>(a.EvaluateLeftDerivative(bFirst, &hint));
    return p;
}

// Writes the keys of the splice into the target: the source's keys before
// the samples, the samples, the source's keys after them. The target may
// be the source itself: its keys after the samples move first, from the
// far end when they move up.
bool WriteSplice(const YFCurve& a, const YFCurve& b, YFCurve& c, const SplicePlan& p)
{
    const int na = a.KeyGetCount(), nb = b.KeyGetCount();
    c.ReserveKeys(p.count);
    if (c.KeyGetRoom() < p.count) {
        c.KeySetCount(c.KeyGetCount());
        return false;
    }
    const int shift = p.n + nb - (p.d + 1);
    if (&c == &a) {
        if (shift > 0) {
            for (int i = na - 1; i > p.d; --i)
                c.GetKey(i + shift) = c.GetKey(i);
        } else if (shift < 0) {
            for (int i = p.d + 1; i < na; ++i)
                c.GetKey(i + shift) = c.GetKey(i);
        }
    } else {
        for (int i = 0; i < p.n; ++i)
            c.GetKey(i) = a.GetKey(i);
        for (int i = p.d + 1; i < na; ++i)
            c.GetKey(i + shift) = a.GetKey(i);
    }
    for (int i = 0; i < nb; ++i)
        c.GetKey(p.n + i) = b.GetKey(i);
    return true;
}

} // namespace

bool FCurveSplice(YFCurve& a, YFCurve& b, YFCurve& c)
{
    const int na = a.KeyGetCount(), nb = b.KeyGetCount();
    // The target may be one of the inputs: a target that is the samples
    // splices from copies; one that is the source is spliced in place
    // where the samples fall among its keys, from copies otherwise.
    const bool covers = na > 0 && nb > 0 && b.KeyGetTime(0) <= a.KeyGetTime(0) && b.KeyGetTime(nb - 1) >= a.KeyGetTime(na - 1);
    if (&c == &b || (&c == &a && !(na > 0 && nb > 0))) {
        YFCurve a2, b2;
        a2.CopyFrom(a, true);
        b2.CopyFrom(b, true);
        return FCurveSplice(a2, b2, c);
    }
    if (na == 0) {
        if (nb > 0)
            c.CopyFrom(b, true);
        return true;
    }
    if (nb == 0) {
        c.CopyFrom(a, true);
        return true;
    }
    if (covers) {
        c.CopyFrom(b, true);
        return true;
    }
    const SplicePlan p = PlanSplice(a, b);
    if (!WriteSplice(a, b, c, p))
        return false;
    // Joins: explicit slopes across them come from the source's shape.
    const int lastSample = p.n + nb - 1;
    if (p.breakAtEnd) {
        YFCurveKey& s = c.GetKey(lastSample);
        s.SetInterpolation(kCubic);
        s.SetTangentMode(YFCurveKey::eTangentBreak);
        s.SetDataFloat(0, p.endRight);
        s.SetDataFloat(1, p.endNextLeft);
    }
    c.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    c.KeySetCount(p.count);
    if (p.breakAtEnd && lastSample > 0) {
        // A break key reads its left side as a slope, where the auto sample
        // before it keeps an auto parameter: the last sample arrives with
        // the source's slope rather than flat.
        c.KeySetLeftDerivative(lastSample, p.endLeft);
        c.RaiseChangeEvent(YFCurve::eEventKeys, lastSample - 1);
    }
    if (p.leftAtStart) {
        // Stored as the first sample reads its left side (an auto sample
        // keeps it as an auto parameter).
        c.KeySetLeftDerivative(p.n, p.startLeft);
        c.RaiseChangeEvent(YFCurve::eEventKeys, p.n - 1);
    }
    return true;
}

void FCurveResampleInPlace(YFCurve& curve, YTime period, YTime start, YTime stop, bool keysOnFrame)
{
    if (stop <= start || period <= YTime(0))
        return;
    const int keys = curve.KeyGetCount();
    if (start == YFCurveFilter::MinusInfinity())
        start = keys > 0 ? curve.KeyGetTime(0) : YTime(0);
    if (stop == YFCurveFilter::PlusInfinity())
        stop = keys > 0 ? curve.KeyGetTime(keys - 1) : start;
    const YTime from = keysOnFrame ? YFCurveFilterResample::AlignToPeriod(start, period) : start;
    if (stop <= from ||
        SampleTimes(from, stop, period, false).Count() > static_cast<uint64_t>(YFCurveFilterResample::kMaxSamples))
        return;
    YFCurve samples;
    int hint = 0;
    for (YTime t = from; t <= stop; t += period) {
        samples.KeyAppend(t, curve.Evaluate(t, &hint));
        if (stop - t < period)
            break;
    }
    curve.Replace(samples, start, stop, true, true);
}
