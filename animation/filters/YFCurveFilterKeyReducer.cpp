#include "animation/filters/YFCurveFilterKeyReducer.h"

#include <cmath>
#include <vector>

#include "animation/YFCurveNode.h"
#include "animation/filters/YFCurveFilterKeySync.h"
#include "animation/filters/YFCurveFilterResample.h"

namespace {

const char* const kMessages[] = {"No key", "Left unchanged"};
constexpr float kOneThird = 1.0f / 3.0f;
// Nesting below which the progress hook hears of finished segments.
constexpr int kProgressDepth = 10;

YFCurveKey FitKey(const YFCurve& s, int i, uint32_t mode, float right, float nextLeft)
{
    YFCurveKey k;
    k.Set(s.KeyGetTime(i), s.KeyGetValue(i), YFCurveKey::eInterpolationCubic, mode, right, nextLeft,
          YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
    return k;
}

// A segment to refine: source keys a and b (keys of the fit) and, once
// refined, the key g inserted between them.
struct Segment {
    int a, b, g;
    int stage; // 0: to measure; 1: first half done; 2: second half done
};


// The source key in [a, b) farthest from the segment's curve, with its
// squared distance in *worst; -1 (and 0) when every key lies on the curve.
int FarthestKey(YFCurve& segment, const YFCurve& source, int a, int b, double* worst)
{
    int hint = 0;
    int farthest = -1;
    *worst = 0.0;
    for (int j = a; j < b; ++j) {
        const YFCurveKey& k = source.GetKey(j);
        const double e = segment.Evaluate(k.GetTime(), &hint) - k.GetValue();
        if (e * e > *worst) {
            *worst = e * e;
            farthest = j;
        }
    }
    return farthest;
}

// Moves the fit's keys, made at their source key's place, together at the
// front of the fit curve and drops the rest.
void KeepPresentKeys(YFCurve& h, const std::vector<char>& present)
{
    int w = 0;
    for (int i = 0; i < static_cast<int>(present.size()); ++i) {
        if (!present[static_cast<size_t>(i)])
            continue;
        if (w != i)
            h.GetKey(w) = h.GetKey(i);
        ++w;
    }
    h.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    h.KeySetCount(w);
}

} // namespace

YFCurveFilterKeyReducer::YFCurveFilterKeyReducer()
    : YFCurveFilter("Bezier Fit/Key Reducer", kMessages, 2)
{
    Reset();
}

void YFCurveFilterKeyReducer::Reset()
{
    mPrecision = 1.0;
    mSynchronizeKeys = false;
    YFCurveFilter::Reset();
}

bool YFCurveFilterKeyReducer::Apply(YFCurve** curves, int count)
{
    return ReduceThenSynchronize(count >= 2, [&] { return ApplyCurvesDefault(curves, count); },
                                 [&](YFCurveFilterKeySync& sync) { sync.Apply(curves, count); });
}

bool YFCurveFilterKeyReducer::Apply(YFCurveNode& node, bool recursive)
{
    return ReduceThenSynchronize(node.GetChildCount() > 1, [&] { return ApplyNodeDefault(node, recursive); },
                                 [&](YFCurveFilterKeySync& sync) { sync.Apply(node, recursive); });
}

template <class Reduce, class Synchronize>
bool YFCurveFilterKeyReducer::ReduceThenSynchronize(bool several, Reduce reduce, Synchronize synchronize)
{
    // Nothing inside the reduction synchronises; the group does afterwards.
    const bool wanted = mSynchronizeKeys;
    mSynchronizeKeys = false;
    const bool result = reduce();
    if (wanted && several) {
        YFCurveFilterKeySync sync;
        sync.SetStartTime(GetStartTime());
        sync.SetStopTime(GetStopTime());
        synchronize(sync);
    }
    mSynchronizeKeys = wanted;
    return result;
}

bool YFCurveFilterKeyReducer::Apply(YFCurve& curve)
{
    const int count = curve.KeyGetCount();
    if (count < 2) {
        Fail(1, "KeyReducer, No key were changed by filter.");
        return false;
    }
    const YTime first = curve.KeyGetTime(0), last = curve.KeyGetTime(count - 1);
    const YTime start = first > GetStartTime() ? first : GetStartTime();
    const YTime stop = last < GetStopTime() ? last : GetStopTime();
    if (!(stop > start)) {
        Fail(1, "KeyReducer, Invalid Time Span. No key were changed by filter.");
        return false;
    }
    // The fit reads the curve in place; the splice reads what it needs of
    // it before writing the fit's keys into it.
    YFCurve fit;
    fit.CopyFrom(curve, false);
    if (!Fit(curve, fit, start, stop) || !FCurveSplice(curve, fit, curve)) {
        Fail(1, "KeyReducer, No key were changed by filter.");
        return false;
    }
    return true;
}

bool YFCurveFilterKeyReducer::Fit(YFCurve& s, YFCurve& h, YTime start, YTime stop)
{
    mDepth = 0;
    const int a = static_cast<int>(std::floor(s.KeyFind(start)));
    const int b = static_cast<int>(std::ceil(s.KeyFind(stop)));
    // The fit's keys are made in the fit curve at their source key's place
    // (less `a`) and moved together at the end; `present` marks them.
    const int span = b - a + 1;
    h.ReserveKeys(span);
    if (h.GetCapacity() < span) {
        h.KeySetCount(0);
        return false;
    }
    std::vector<char> present(static_cast<size_t>(span), 0);
    auto key = [&](int i) -> YFCurveKey& { return h.GetKey(i - a); };
    auto add = [&](int i, const YFCurveKey& k) {
        key(i) = k;
        present[static_cast<size_t>(i - a)] = 1;
    };
    add(a, FitKey(s, a, YFCurveKey::eTangentUser, static_cast<float>(s.KeyGetRightDerivative(a)),
                  static_cast<float>(s.KeyGetLeftDerivative(b))));
    add(b, FitKey(s, b, YFCurveKey::eTangentAuto, 0.0f, 0.0f));

    const YFCurve& source = s;
    YFCurve segment;
    segment.KeyGrow(2);
    const double limit = mPrecision * mPrecision;
    std::vector<Segment> work;
    work.push_back({a, b, -1, 0});
    while (!work.empty()) {
        Segment& f = work.back();
        if (f.stage == 0) {
            segment.GetKey(0) = key(f.a);
            segment.GetKey(1) = key(f.b);
            segment.KeySetCount(2);
            double worst = 0.0;
            const int g = FarthestKey(segment, source, f.a, f.b, &worst);
            if (!(worst > limit)) {
                work.pop_back();
                continue;
            }
            ++mDepth;
            const double r = s.KeyGetRightDerivative(g), l = s.KeyGetLeftDerivative(g);
            const uint32_t mode = r == l ? YFCurveKey::eTangentUser : YFCurveKey::eTangentBreak;
            const float previousLeft = key(f.a).GetDataFloat(1);
            add(g, FitKey(s, g, mode, static_cast<float>(r), previousLeft));
            key(f.a).SetDataFloat(1, static_cast<float>(l));
            f.g = g;
            f.stage = 1;
            if (g - f.a > 1) {
                const Segment left{f.a, g, -1, 0};
                work.push_back(left); // f is not used past this point
            }
            continue;
        }
        if (f.stage == 1) {
            if (f.g - f.a > 1 && mDepth < kProgressDepth)
                Progress(f.a, f.g);
            f.stage = 2;
            if (f.b - f.g > 1) {
                const Segment right{f.g, f.b, -1, 0};
                work.push_back(right);
            }
            continue;
        }
        if (f.b - f.g > 1 && mDepth < kProgressDepth)
            Progress(f.g, f.b);
        --mDepth;
        work.pop_back();
    }
    KeepPresentKeys(h, present);
    return true;
}
