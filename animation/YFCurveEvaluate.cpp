// Key search, extrapolation, values and derivatives at a time, extrema and
// key spacing of a curve.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "animation/YFCurve.h"
#include "animation/YFCurveInternal.h"
#include "animation/YFCurveSettings.h"
#include "kernel/YCompiler.h"

using namespace yfcurve;

namespace {

// Steps the key search walks from the hint before it bisects the rest: a
// playback reaches its key in one or two steps, a jump costs a logarithm.
constexpr int kWalkSteps = 4;

bool IsExtrapolationType(int type) { return type >= YFCurve::eExtrapolationConstant && type <= YFCurve::eExtrapolationKeepSlope; }

// Whole periods before the first key that still repeat the keys: the
// limit T0 - N * P (N the count read as unsigned), or, when that lies
// before the range, the last period boundary inside it. A time k whole
// periods before T0 holds the first key when k reaches the result.
// `room` is T0 - INT64_MIN.
uint64_t PeriodsBefore(int count, uint64_t room, uint64_t period)
{
    const uint64_t n = static_cast<uint32_t>(count);
    const uint64_t fit = room / period; // periods between the range's start and T0
    if (n <= fit)
        return n;
    return fit == 0 ? 0 : fit - 1;
}

// Curves of fewer blocks bisect their keys as fast as their block starts.
constexpr int kMinIndexedBlocks = 8;

// Curves of fewer keys evaluate searched times without a segment table:
// their kept segment and search are cheap enough, and they allocate nothing.
constexpr int kMinTableKeys = 64;

// The bisecting searches, on keys as they are, after which a curve of
// `count` keys makes its segment table: one more than an eighth of its
// segments.
int TableDue(int count) { return (count - 1) / 8 + 1; }

// How many of the n ascending values at `a` lie before t (with kBefore) or
// at or before it: a bisection whose steps pick the half by a conditional
// move rather than a branch the random times would mispredict.
template <bool kBefore, typename Value>
int CountLeading(const Value* a, int n, int64_t t, int64_t (*time)(const Value&))
{
    if (n <= 0)
        return 0;
    const Value* base = a;
    while (n > 1) {
        const int half = n / 2;
        const int64_t v = time(base[half]);
        base = (kBefore ? v < t : v <= t) ? base + half : base;
        n -= half;
    }
    const int64_t v = time(*base);
    return static_cast<int>(base - a) + ((kBefore ? v < t : v <= t) ? 1 : 0);
}

int64_t StartTime(const int64_t& start) { return start; }
int64_t KeyTime(const YFCurveKey& key) { return key.GetTime().Get(); }

// How many of the count keys lie before t (kBefore) or at or before it: the
// block from the starts of the blocks, then the key inside the block.
template <bool kBefore>
int CountLeadingKeys(const int64_t* starts, const YFCurveKey* const* blocks, int count, int64_t t)
{
    constexpr int kPerBlock = YFCurve::kKeysPerBlock;
    const int b = CountLeading<kBefore>(starts, (count + kPerBlock - 1) / kPerBlock, t, StartTime);
    if (b == 0)
        return 0;
    const int first = (b - 1) * kPerBlock;
    const int inBlock = std::min(kPerBlock, count - first);
    return first + 1 + CountLeading<kBefore>(blocks[b - 1] + 1, inBlock - 1, t, KeyTime);
}

} // namespace


// --- search ------------------------------------------------------------------------------------

int YFCurve::KeyBound(int64_t time, bool atOrAfter, int lo, int hi) const
{
    if (BlockStartsReady()) {
        // Over ascending keys the first key after the time (at or after
        // it) in [lo, hi) is the one over all keys, held to the range.
        const YFCurveKey* const* blocks = mBlocks;
        const int64_t* starts = mEvaluation->starts.times.get();
        const int first = atOrAfter ? CountLeadingKeys<true>(starts, blocks, mCount, time)
                                    : CountLeadingKeys<false>(starts, blocks, mCount, time);
        return std::min(std::max(first, lo), hi);
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int64_t t = GetKey(mid).GetTime().Get();
        if (atOrAfter ? t < time : t <= time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

Y_NOINLINE YFCurve::EvaluationState& YFCurve::MakeEvaluation() const
{
    mEvaluation = std::make_unique<EvaluationState>();
    return *mEvaluation;
}

bool YFCurve::BlockStartsReady() const
{
    if (mEvaluation) {
        const BlockStarts& s = mEvaluation->starts;
        if (s.valid && s.edits == mKeyEdits && s.count == mCount)
            return true;
    }
    // Short curves never list their blocks (and need no state for it).
    const int blocks = (mCount + kKeysPerBlock - 1) / kKeysPerBlock;
    if (blocks < kMinIndexedBlocks)
        return false;
    BlockStarts& s = Evaluation().starts;
    if (s.edits != mKeyEdits || s.count != mCount) {
        s.edits = mKeyEdits;
        s.count = mCount;
        s.bisections = 0;
        s.valid = false;
    }
    // Making the list reads every block's first key: it is made once the
    // bisections on keys as they are reach an eighth of the blocks, and
    // only once for them.
    if (s.bisections > blocks / 8 || ++s.bisections <= blocks / 8)
        return false;
    if (s.room < blocks) {
        s.times.reset(new (std::nothrow) int64_t[static_cast<size_t>(blocks)]);
        s.room = s.times ? blocks : 0;
        if (!s.times)
            return false;
    }
    // Keys out of order anywhere (set so one by one) keep the plain
    // bisection: the two bisections find what it finds only over keys in
    // order, so every key is checked, not only the blocks' first ones.
    bool ascending = true;
    int64_t previous = INT64_MIN;
    for (int b = 0; b < blocks; ++b) {
        const YFCurveKey* block = mBlocks[b];
        const int inBlock = std::min(kKeysPerBlock, mCount - b * kKeysPerBlock);
        s.times[b] = block[0].GetTime().Get();
        for (int k = 0; k < inBlock; ++k) {
            const int64_t t = block[k].GetTime().Get();
            ascending = ascending && previous <= t;
            previous = t;
        }
    }
    s.valid = ascending;
    return s.valid;
}

double YFCurve::KeyFind(YTime time, int* hint)
{
    return FindIndex(time, hint ? *hint : mHint);
}

double YFCurve::FindIndex(YTime time, int& h) const
{
    if (mCount == 0)
        return -1.0;
    const int s = std::max(0, std::min(h, mCount - 1));
    const YTime ts = GetKey(s).GetTime();
    if (time < ts) {
        // The largest key below s at or before the time.
        int j = s;
        int steps = 0;
        while (j > 0 && steps < kWalkSteps && GetKey(j - 1).GetTime() > time) {
            --j;
            ++steps;
        }
        if (j > 0 && GetKey(j - 1).GetTime() > time)
            j = KeyBound(time.Get(), false, 0, j - 1);
        if (j == 0) {
            h = 0;
            return -0.5;
        }
        h = j - 1;
        const YTime t0 = GetKey(j - 1).GetTime();
        return (j - 1) + Seconds(t0, time) / Seconds(t0, GetKey(j).GetTime());
    }
    if (time == ts) {
        h = s;
        return s;
    }
    // The first key after s at or after the time.
    int j = s;
    int steps = 0;
    while (j + 1 < mCount && steps < kWalkSteps && time > GetKey(j + 1).GetTime()) {
        ++j;
        ++steps;
    }
    if (j + 1 < mCount && time > GetKey(j + 1).GetTime())
        j = KeyBound(time.Get(), true, j + 1, mCount) - 1;
    if (j + 1 >= mCount) {
        h = mCount;
        return mCount - 0.5;
    }
    h = j + 1;
    const YTime t0 = GetKey(j).GetTime();
    return j + Seconds(t0, time) / Seconds(t0, GetKey(j + 1).GetTime());
}

double YFCurve::KeyFindExtrapolated(YTime time, int* hint)
{
    if (mCount == 0)
        return -1.0;
    int& h = hint ? *hint : mHint;
    const int preType = GetPreExtrapolation();
    const int postType = GetPostExtrapolation();
    const int64_t t0 = KeyAt(0).GetTime().Get();
    const int64_t t1 = KeyAt(mCount - 1).GetTime().Get();
    const int64_t t = time.Get();
    if (t >= t0 && t <= t1)
        return KeyFind(time, hint);
    // Unsigned spans: a period or a distance may reach 2^64 - 1 ticks.
    // Types outside 1 to 4 hold the end value, as constant does; so do a
    // single key and keys without a span.
    if (t < t0) {
        if (preType == eExtrapolationConstant || !IsExtrapolationType(preType) || t1 <= t0) {
            h = 0;
            return 0.0;
        }
        const uint64_t period = ytick::Distance(t0, t1);
        const uint64_t d = ytick::Distance(t, t0); // > 0
        const uint64_t k = d / period;             // whole periods before the first key
        if (k >= PeriodsBefore(GetPreExtrapolationCount(), ytick::Distance(INT64_MIN, t0), period)) {
            h = 0;
            return 0.0;
        }
        // Keep slope: a time outside the keys (the value is the slope's).
        if (preType == eExtrapolationKeepSlope)
            return KeyFind(time, hint);
        const uint64_t r = d % period; // the time is r ticks before a period's end
        if (preType == eExtrapolationMirror && k % 2 == 0)
            return KeyFind(YTime(ytick::Advance(t0, r)), hint);
        return KeyFind(YTime(ytick::Retreat(t1, r)), hint);
    }
    if (postType == eExtrapolationConstant || !IsExtrapolationType(postType) || t1 <= t0) {
        h = mCount - 1;
        return mCount - 1;
    }
    const uint64_t period = ytick::Distance(t0, t1);
    const uint64_t d = ytick::Distance(t1, t); // > 0
    const uint64_t k = d / period;
    // The limit T1 + M * P, held at the end of the range: M periods fit
    // before it when M * P <= INT64_MAX - T1.
    const uint64_t m = static_cast<uint32_t>(GetPostExtrapolationCount());
    const bool held = m <= ytick::Distance(t1, INT64_MAX) / period ? k >= m : t == INT64_MAX;
    if (held) {
        h = mCount - 1;
        return mCount - 1;
    }
    if (postType == eExtrapolationKeepSlope)
        return KeyFind(time, hint);
    const uint64_t r = d % period; // 0 <= r < P
    if (postType == eExtrapolationMirror && k % 2 == 0)
        return KeyFind(YTime(ytick::Retreat(t1, r)), hint);
    return KeyFind(YTime(ytick::Advance(t0, r)), hint);
}

// --- values --------------------------------------------------------------------------------------

float YFCurve::Evaluate(YTime time, int* hint)
{
    // Playback: a time inside the segment evaluated last is found there by
    // comparing ticks, with the fractional index and hint the search gives.
    int& h = hint ? *hint : mHint;
    if (Y_UNLIKELY(!mEvaluation))
        return EvaluateSearched(time, h);
    const SegmentCache& s = mEvaluation->segment;
    const int64_t t = time.Get();
    if (Y_UNLIKELY(s.edits != mKeyEdits || s.count != mCount || !s.quick || !(t > s.start && t < s.end)))
        return EvaluateSearched(time, h);
    // From the segment's lower key the search walks up and leaves the hint
    // on the upper key; from the upper key it walks down and leaves it on
    // the lower one. From anywhere else it might end elsewhere.
    const int from = std::max(0, std::min(h, mCount - 1));
    if (Y_UNLIKELY(from != s.index && from != s.index + 1))
        return EvaluateSearched(time, h);
    // A fractional index that rounds to a whole one gives that key's value,
    // which the general path gives.
    const double lower = s.index;
    const double x = lower + static_cast<double>(t - s.start) / static_cast<double>(YTime::kTicksPerSecond) / s.span;
    if (Y_UNLIKELY(!(x > lower && x < lower + 1.0)))
        return EvaluateSearched(time, h);
    h = from == s.index ? s.index + 1 : s.index;
    const double f = x - lower;
    if (Y_LIKELY(s.kind == SegmentCache::eCubic))
        return Bezier(s.control[0], s.control[1], s.control[2], s.control[3], static_cast<float>(f));
    return SegmentValue(f);
}

Y_NOINLINE float YFCurve::EvaluateSearched(YTime time, int& h)
{
    if (mCount > 1) {
        if (const SegmentTable* table = ReadySegmentTable()) {
            const int64_t t = time.Get();
            if (t >= table->times[0] && t <= table->times[mCount - 1])
                return EvaluateTabled(*table, t, h);
        }
        const YTime t0 = KeyAt(0).GetTime();
        const YTime t1 = KeyAt(mCount - 1).GetTime();
        if (time >= t0 && time <= t1) {
            const int from = std::max(0, std::min(h, mCount - 1));
            const double x = FindIndex(time, h);
            // Only a search that bisected counts toward the table (a walk
            // from the hint ends at most kWalkSteps + 1 keys from it):
            // playback moving on to the next segments never makes one.
            if (mCount >= kMinTableKeys && std::abs(h - from) > kWalkSteps + 1) {
                if (SegmentTable* table = SegmentTableState())
                    table->searches += table->searches < TableDue(mCount) ? 1 : 0;
            }
            return EvaluateIndex(x);
        }
        const ytick::Wide period = ytick::Difference(t0.Get(), t1.Get());
        const double tick = static_cast<double>(YTime::kTicksPerSecond);
        // Keep slope: the end derivative goes on for the count's periods;
        // -1, and any other negative count, without limit.
        if (GetPreExtrapolation() == eExtrapolationKeepSlope && time < t0) {
            const int count = GetPreExtrapolationCount();
            const bool unlimited = count < 0;
            const ytick::Wide span = unlimited ? ytick::Wide(0) : ytick::Wide::Product(count, period);
            const ytick::Wide reach = ytick::Difference(time.Get(), t0.Get());
            const double seconds = unlimited || reach <= span ? Seconds(t0, time) : -span.ToDouble() / tick;
            const float step = static_cast<float>(KeyGetRightDerivative(0) * seconds);
            return KeyAt(0).GetValue() + step;
        }
        if (GetPostExtrapolation() == eExtrapolationKeepSlope && time > t1) {
            const int count = GetPostExtrapolationCount();
            const bool unlimited = count < 0;
            const ytick::Wide span = unlimited ? ytick::Wide(0) : ytick::Wide::Product(count, period);
            const ytick::Wide reach = ytick::Difference(t1.Get(), time.Get());
            const double seconds = unlimited || reach <= span ? Seconds(t1, time) : span.ToDouble() / tick;
            const float step = static_cast<float>(seconds * KeyGetLeftDerivative(mCount - 1));
            return KeyAt(mCount - 1).GetValue() + step;
        }
    }
    return EvaluateIndex(KeyFindExtrapolated(time, &h));
}

float YFCurve::EvaluateIndex(double x)
{
    if (mCount == 0)
        return mValue;
    if (mCount == 1)
        return KeyAt(0).GetValue();
    // Indexes outside the keys (from a search that found nothing) hold the
    // end values.
    if (!(x > 0.0))
        return KeyAt(0).GetValue();
    if (x >= mCount - 1)
        return KeyAt(mCount - 1).GetValue();
    const double fi = std::floor(x);
    const int i = static_cast<int>(fi);
    if (fi == x)
        return KeyAt(i).GetValue();
    return EvaluateSegment(i, x - fi);
}

float YFCurve::EvaluateSegment(int i, double f) const
{
    // Without the state nothing is kept: KeepSegment makes it.
    const SegmentCache* s = mEvaluation ? &mEvaluation->segment : nullptr;
    const bool kept = s && s->index == i && s->edits == mKeyEdits && s->count == mCount &&
                      (!s->switchMatters || s->tcbSwitch == GetTcbLeftDerivativeSwitch());
    if (!kept)
        KeepSegment(i);
    return SegmentValue(f);
}

float YFCurve::SegmentValue(double f) const
{
    // Only after KeepSegment: the state exists.
    const SegmentCache& s = mEvaluation->segment;
    switch (s.kind) {
    case SegmentCache::eHold:
        return s.control[0];
    case SegmentCache::eLinear:
        return static_cast<float>(s.control[0] + f * s.control[1]);
    case SegmentCache::eCubic:
        return Bezier(s.control[0], s.control[1], s.control[2], s.control[3], static_cast<float>(f));
    case SegmentCache::eWeighted: {
        const YFCurveWeightedTime parameters{s.rightWeight, s.leftWeight, static_cast<float>(f)};
        const float tau = 1.0f - SecantSolve(WeightedTimeResidual, 0.0f, 1.0f, parameters);
        return Bezier(s.control[0], s.control[1], s.control[2], s.control[3], tau);
    }
    default:
        return 0.0f;
    }
}

void YFCurve::KeepSegment(int i) const
{
    SegmentCache& s = Evaluation().segment;
    const int j = i + 1;
    const YFCurveKey& ki = KeyAt(i);
    const YFCurveKey& kj = KeyAt(j);
    s.index = i;
    s.edits = mKeyEdits;
    s.count = mCount;
    s.start = ki.GetTime().Get();
    s.end = kj.GetTime().Get();
    s.first = KeyAt(0).GetTime().Get();
    s.last = KeyAt(mCount - 1).GetTime().Get();
    s.span = Seconds(ki.GetTime(), kj.GetTime());
    // The TCB switch changes derivatives only where a TCB key is among the
    // keys the segment's derivatives read.
    s.tcbSwitch = GetTcbLeftDerivativeSwitch();
    s.switchMatters = false;
    for (int k = std::max(0, i - 1); k <= std::min(mCount - 1, i + 2); ++k)
        s.switchMatters = s.switchMatters || KeyAt(k).GetTangentMode() == YFCurveKey::eTangentTCB;
    // Times inside the segment are inside the keys' range too (always so
    // for keys in order), the switch cannot change the values, and the
    // span fits 64 bits, so no difference inside it overflows.
    int64_t ticks;
    s.quick = s.first <= s.start && s.end <= s.last && !s.switchMatters &&
              !ybits::SubOverflows(s.end, s.start, &ticks);
    const float vi = ki.GetValue(), vj = kj.GetValue();
    switch (ki.GetInterpolation()) {
    case YFCurveKey::eInterpolationConstant:
        s.kind = SegmentCache::eHold;
        s.control[0] = ki.GetConstantMode() == YFCurveKey::eConstantNext ? vj : vi;
        return;
    case YFCurveKey::eInterpolationLinear:
        s.kind = SegmentCache::eLinear;
        s.control[0] = vi;
        s.control[1] = vj - vi;
        return;
    case YFCurveKey::eInterpolationCubic:
        break;
    default:
        s.kind = SegmentCache::eZero;
        return;
    }
    if ((ki.GetFlags() & YFCurveKey::eWeightedAll) == 0) {
        s.kind = SegmentCache::eCubic;
        CubicControl(i, s.span, s.control);
        return;
    }
    double di, ej;
    SegmentDerivatives(i, di, ej);
    s.kind = SegmentCache::eWeighted;
    s.rightWeight = KeyGetRightTangentWeight(i);
    s.leftWeight = KeyGetLeftTangentWeight(j);
    s.control[0] = vi;
    s.control[1] = static_cast<float>(vi + di * s.span * s.rightWeight);
    s.control[2] = static_cast<float>(vj - ej * s.span * s.leftWeight);
    s.control[3] = vj;
}

void YFCurve::CubicControl(int i, double span, float* control) const
{
    const float vi = KeyAt(i).GetValue(), vj = KeyAt(i + 1).GetValue();
    double di, ej;
    SegmentDerivatives(i, di, ej);
    control[0] = vi;
    control[1] = static_cast<float>(vi + di * span / 3.0);
    control[2] = static_cast<float>(vj - ej * span / 3.0);
    control[3] = vj;
}

bool YFCurve::PrepareCubicSegment(int i, YFCurveCubicSegment* segment) const
{
    if (i < 0 || i >= mCount - 1)
        return false;
    const YFCurveKey& ki = KeyAt(i);
    const YTime start = ki.GetTime();
    if (ki.GetInterpolation() != YFCurveKey::eInterpolationCubic || (ki.GetFlags() & YFCurveKey::eWeightedAll) != 0 ||
        !(start < KeyAt(i + 1).GetTime()))
        return false;
    segment->index = i;
    segment->start = start.Get();
    segment->span = Seconds(start, KeyAt(i + 1).GetTime());
    CubicControl(i, segment->span, segment->control);
    return true;
}

// --- the segment table -------------------------------------------------------------------------

const YFCurve::SegmentTable* YFCurve::ReadySegmentTable()
{
    if (mCount < kMinTableKeys) {
        // A curve cut short gives back the table of its longer keys.
        if (mEvaluation && mEvaluation->table)
            mEvaluation->table.reset();
        return nullptr;
    }
    // No state yet: no search has counted toward a table.
    if (!mEvaluation || !mEvaluation->table)
        return nullptr;
    SegmentTable& table = *mEvaluation->table;
    if (Y_LIKELY(table.valid && table.edits == mKeyEdits && table.count == mCount))
        return &table;
    if (table.edits != mKeyEdits || table.count != mCount) {
        // The keys changed: a table made for them before is of no use, and
        // its memory goes back until searches pay for a new one.
        table = SegmentTable();
        table.edits = mKeyEdits;
        table.count = mCount;
    }
    // Making the table reads every key and derives every segment's
    // tangents, as one search per segment would: it is made once the
    // bisecting searches on keys as they are (counted by EvaluateSearched)
    // reach an eighth of the segments, and only once for them.
    if (table.searches != TableDue(mCount))
        return nullptr;
    ++table.searches;
    table.valid = MakeSegmentTable(table);
    return table.valid ? &table : nullptr;
}

YFCurve::SegmentTable* YFCurve::SegmentTableState()
{
    EvaluationState& state = Evaluation();
    if (!state.table) {
        state.table.reset(new (std::nothrow) SegmentTable);
        if (state.table) {
            state.table->edits = mKeyEdits;
            state.table->count = mCount;
        }
    }
    return state.table.get();
}

bool YFCurve::MakeSegmentTable(SegmentTable& table) const
{
    // Keys in strict order give one segment per time whichever side the
    // search comes from; unweighted cubic segments without TCB keys have
    // control values that depend on the keys alone.
    for (int k = 0; k < mCount; ++k) {
        const YFCurveKey& key = KeyAt(k);
        if (key.GetTangentMode() == YFCurveKey::eTangentTCB)
            return false;
        if (k + 1 == mCount)
            break;
        if (key.GetInterpolation() != YFCurveKey::eInterpolationCubic ||
            (key.GetFlags() & YFCurveKey::eWeightedAll) != 0 || !(key.GetTime() < KeyAt(k + 1).GetTime()))
            return false;
    }
    if (table.room < mCount) {
        table.times.reset(new (std::nothrow) int64_t[static_cast<size_t>(mCount)]);
        table.control.reset(new (std::nothrow) float[4 * static_cast<size_t>(mCount - 1)]);
        table.room = table.times && table.control ? mCount : 0;
        if (table.room == 0) {
            table.times.reset();
            table.control.reset();
            return false;
        }
    }
    for (int k = 0; k < mCount; ++k)
        table.times[k] = KeyAt(k).GetTime().Get();
    for (int i = 0; i + 1 < mCount; ++i)
        CubicControl(i, Seconds(KeyAt(i).GetTime(), KeyAt(i + 1).GetTime()), &table.control[4 * static_cast<size_t>(i)]);
    return true;
}

float YFCurve::EvaluateTabled(const SegmentTable& table, int64_t t, int& h)
{
    const int64_t* times = table.times.get();
    // The last key at or before the time: there is one inside the keys.
    const int i = CountLeading<false>(times, mCount, t, StartTime) - 1;
    // The search leaves the hint on a key at the time; otherwise on the
    // segment's key at the side it came from: the upper one coming from
    // below, the lower one coming from above.
    const int from = std::max(0, std::min(h, mCount - 1));
    const bool atKey = times[i] == t;
    h = i + (static_cast<int>(t > times[from]) & static_cast<int>(!atKey)); // no branch on random times
    if (atKey)
        return KeyAt(i).GetValue();
    // The fractional index as the search gives it, and the value at it as
    // EvaluateIndex gives it: one that rounds to a whole index gives that
    // key's value.
    const double span = Seconds(YTime(times[i]), YTime(times[i + 1]));
    const double x = i + Seconds(YTime(times[i]), YTime(t)) / span;
    const double fi = std::floor(x);
    if (fi == x)
        return KeyAt(static_cast<int>(fi)).GetValue();
    // Keep the segment, as the search would, for playback to go on from.
    const float* control = &table.control[4 * static_cast<size_t>(i)];
    SegmentCache& s = mEvaluation->segment;
    s.index = i;
    s.edits = mKeyEdits;
    s.count = mCount;
    s.start = times[i];
    s.end = times[i + 1];
    s.first = times[0];
    s.last = times[mCount - 1];
    s.span = span;
    s.switchMatters = false; // no TCB key
    int64_t ticks;
    s.quick = !ybits::SubOverflows(s.end, s.start, &ticks);
    s.kind = SegmentCache::eCubic;
    std::memcpy(s.control, control, sizeof s.control);
    return Bezier(control[0], control[1], control[2], control[3], static_cast<float>(x - fi));
}

void YFCurve::SegmentDerivatives(int i, double& right, double& left) const
{
    // The right derivative of cubic key i and the left derivative of key
    // i + 1, as KeyGetRightDerivative and KeyGetLeftDerivative give them,
    // sharing the secants of the auto blends; uncommon modes take the
    // general path.
    const int j = i + 1;
    const YFCurveKey& ki = GetKey(i);
    const YFCurveKey& kj = GetKey(j);
    const uint32_t mi = ki.GetTangentMode();
    const double middle = Secant(*this, i, j);
    if (IsUserOrBreak(mi)) {
        right = ki.GetDataFloat(0);
    } else if (IsAuto(mi)) {
        const double before = i > 0 ? Secant(*this, i - 1, i) : middle;
        right = BlendRightSlope(ki.GetDataFloat(0), before, middle);
    } else {
        right = KeyGetRightDerivative(i);
    }
    const uint32_t mj = kj.GetTangentMode();
    if (kj.IsCubic() && IsAuto(mj)) {
        const double after = j < mCount - 1 ? Secant(*this, j, j + 1) : middle;
        left = BlendLeftSlope(ki.GetDataFloat(1), middle, after);
    } else if (kj.IsCubic() && IsUserOrBreak(mj) && mi != YFCurveKey::eTangentTCB) {
        left = ki.GetDataFloat(1);
    } else {
        left = KeyGetLeftDerivative(j);
    }
}

float WeightedTimeResidual(float u, const YFCurveWeightedTime& p)
{
    return Bezier(0.0f, p.mRightWeight, 1.0f - p.mLeftWeight, 1.0f, 1.0f - u) - p.mFraction;
}

float SecantSolve(float (*function)(float, const YFCurveWeightedTime&), float u0, float u1,
                  const YFCurveWeightedTime& parameters)
{
    float f0 = function(u0, parameters);
    float f1 = function(u1, parameters);
    float current = u0, previous = u1, fc = f0, fp = f1;
    if (std::fabs(f1) < std::fabs(f0)) {
        current = u1;
        previous = u0;
        fc = f1;
        fp = f0;
    }
    float next = current;
    for (int n = 0; n < 15; ++n) {
        const float denominator = fc - fp;
        if (denominator == 0.0f)
            return next; // flat residual: the current point is as good as any
        const float step = fc * (previous - current) / denominator;
        next = current + step;
        const float fn = function(next, parameters);
        if (std::fabs(step) < 1e-6f || fn == 0.0f)
            break;
        previous = current;
        fp = fc;
        current = next;
        fc = fn;
    }
    return next;
}

float YFCurve::EvaluateCached(YTime time, int* hint)
{
    if (time != mCacheTime) {
        mCacheValue = Evaluate(time, hint);
        mCacheTime = time;
    }
    return mCacheValue;
}

// --- derivatives at a time --------------------------------------------------------------------

namespace {

// Derivative of the unweighted cubic of segment i at fraction f.
double CubicSlope(const YFCurve& c, int i, double f, double delta)
{
    const float v0 = c.GetKey(i).GetValue(), v3 = c.GetKey(i + 1).GetValue();
    const float v1 = static_cast<float>(v0 + c.KeyGetRightDerivative(i) * delta / 3.0);
    const float v2 = static_cast<float>(v3 - c.KeyGetLeftDerivative(i + 1) * delta / 3.0);
    const double a = v1 - v0, b = v2 - v1, d = v3 - v2;
    const double g = 1.0 - f;
    return 3.0 * (g * g * a + 2.0 * g * f * b + f * f * d) / delta;
}

} // namespace

double YFCurve::EvaluateLeftDerivative(YTime time, int* hint)
{
    if (mCount < 2)
        return 0.0;
    const double x = KeyFind(time, hint);
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::ceil(x));
    if (i == j)
        return KeyGetLeftDerivative(i);
    if (i < 0 || j > mCount - 1)
        return 0.0;
    const double delta = DeltaSeconds(i, j);
    switch (GetKey(i).GetInterpolation()) {
    case YFCurveKey::eInterpolationLinear:
        return (GetKey(j).GetValue() - GetKey(i).GetValue()) / delta;
    case YFCurveKey::eInterpolationCubic:
        return CubicSlope(*this, i, x - i, delta);
    default:
        return 0.0;
    }
}

double YFCurve::EvaluateRightDerivative(YTime time, int* hint)
{
    if (mCount < 2)
        return 0.0;
    const double x = KeyFind(time, hint);
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::ceil(x));
    if (i == j)
        return KeyGetRightDerivative(i);
    return EvaluateLeftDerivative(time, hint);
}

// --- extrema ----------------------------------------------------------------------------------------

int YFCurve::KeyFindExtremaTimes(int i, YTime* times)
{
    if (i < 0 || i >= mCount - 1)
        return 0;
    const double delta = DeltaSeconds(i, i + 1);
    const float p0 = GetKey(i).GetValue(), p3 = GetKey(i + 1).GetValue();
    const float p1 = static_cast<float>(p0 + KeyGetRightDerivative(i) * delta / 3.0);
    const float p2 = static_cast<float>(p3 - KeyGetLeftDerivative(i + 1) * delta / 3.0);
    const float a = 3 * p3 - 9 * p2 + 9 * p1 - 3 * p0;
    const float b = 6 * p2 - 12 * p1 + 6 * p0;
    const float c = 3 * p1 - 3 * p0;
    float u[2];
    int n = 0;
    if (a == 0.0f) {
        // The derivative is linear (or constant, with no isolated zero).
        if (b != 0.0f)
            u[n++] = -c / b;
    } else {
        const float disc = b * b - 4 * a * c;
        if (disc == 0.0f) {
            u[n++] = -b / (2 * a);
        } else if (disc > 0.0f) {
            const float s = std::sqrt(disc);
            const float r1 = (-b - s) / (2 * a), r2 = (-b + s) / (2 * a);
            u[n++] = std::min(r1, r2);
            u[n++] = std::max(r1, r2);
        }
    }
    const YTime ti = GetKey(i).GetTime(), tj = GetKey(i + 1).GetTime();
    int counted = 0;
    for (int k = 0; k < n; ++k) {
        YTime offset;
        offset.SetSecondDouble(u[k] * delta);
        const YTime t = yfcurve::SatAdd(ti, offset);
        if (t > ti && t < tj)
            times[counted++] = t;
    }
    return counted;
}

int YFCurve::KeyFindExtrema(int i, YTime* times, float* values)
{
    const int n = KeyFindExtremaTimes(i, times);
    for (int k = 0; k < n; ++k)
        values[k] = Evaluate(times[k]);
    return n;
}

int YFCurve::KeyFindExtremaValues(int i, float* values)
{
    YTime times[2];
    return KeyFindExtrema(i, times, values);
}

// --- spacing and period indexes -----------------------------------------------------------------

YTime YFCurve::KeyGetAveragePeriod(bool* evenly, YTime* lastInterval, YTime* largest) const
{
    if (mCount < 2)
        return YTime(0);
    YTime tolerance;
    tolerance.SetSecondDouble(0.0001);
    ytick::Wide sum = 0;
    int64_t mean = 0;
    YTime widest(0);
    const ytick::Wide low = -tolerance.Get(), high = tolerance.Get();
    for (int i = 1; i < mCount; ++i) {
        const YTime interval = yfcurve::SatSub(GetKey(i).GetTime(), GetKey(i - 1).GetTime());
        sum += interval.Get();
        mean = sum.DividedBy(static_cast<uint32_t>(i)).Saturated();
        // Exact: an interval that saturated at the end of the time range has
        // no room for the tolerance above it.
        const ytick::Wide gap = ytick::Difference(mean, interval.Get());
        const bool even = gap > low && gap < high;
        if (evenly)
            *evenly = even;
        if (even && lastInterval)
            *lastInterval = interval;
        if (interval > widest)
            widest = interval;
    }
    if (largest)
        *largest = widest;
    return YTime(mean);
}

int YFCurve::KeyGetSpacing(YTime* firstTime, YTime* step) const
{
    if (mCount == 0) {
        if (firstTime)
            *firstTime = YTime(0);
        if (step)
            *step = YTime(0);
        return 1;
    }
    const YTime first = GetKey(0).GetTime();
    const YTime s = mCount > 1 ? yfcurve::SatSub(GetKey(1).GetTime(), first) : YTime(0);
    if (firstTime)
        *firstTime = first;
    if (step)
        *step = s;
    int result = mCount < 2 ? 1 : 2;
    for (int i = 1; i < mCount; ++i) {
        const YFCurveKey& k = GetKey(i);
        const YFCurveKey& p = GetKey(i - 1);
        if (k.GetInterpolation() != p.GetInterpolation())
            return 0;
        const uint32_t mode = k.GetTangentMode();
        if (k.IsCubic() && mode != YFCurveKey::eTangentAuto && mode != YFCurveKey::eTangentAutoBreak)
            return 0;
        if (i >= 2) {
            const ytick::Wide diff = ytick::Difference(p.GetTime().Get(), k.GetTime().Get()) - s.Get();
            if (diff > 1 || diff < -1)
                result = 1;
        }
    }
    return result;
}

int YFCurve::KeyGetPeriodCount() const
{
    if (mCount < 2)
        return mCount;
    const int64_t l = mCount - 1;
    const int64_t total = mCount + (static_cast<int64_t>(GetPostExtrapolationCount()) + GetPreExtrapolationCount()) * l;
    return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, total)));
}

namespace {

// Where period index j falls: the key, the region (0 before everything,
// 1 pre periods, 2 the keys, 3 post periods, 4 after everything) and
// whether its period runs backwards (a mirrored repetition).
struct PeriodPlace {
    int key = 0;
    int region = 0;
    bool reversed = false;
};

PeriodPlace PlacePeriodIndex(int count, int preType, int preCount, int postType, int postCount, int j)
{
    PeriodPlace place;
    // Fewer than two keys have no period: every index is key 0.
    if (count < 2) {
        place.region = j < 0 ? 0 : (j < count ? 2 : 4);
        return place;
    }
    const int64_t l = count - 1;
    const int64_t n = preCount, m = postCount;
    const int64_t c = n * l;
    const int64_t jj = j;
    const int64_t position = jj % l; // within its period
    if (jj < 0)
        return place;
    if (jj < c) {
        // Types other than repetition and mirror hold the first key.
        place.region = 1;
        if (preType == YFCurve::eExtrapolationRepetition) {
            place.key = static_cast<int>(position);
        } else if (preType == YFCurve::eExtrapolationMirror) {
            place.reversed = (n - jj / l) % 2 != 0;
            place.key = static_cast<int>(place.reversed ? l - position : position);
        }
        return place;
    }
    if (jj < count + c) {
        place.region = 2;
        place.key = static_cast<int>(jj - c);
        return place;
    }
    place.key = static_cast<int>(l);
    if (jj >= count + l * (n + m)) {
        place.region = 4;
        return place;
    }
    // After the keys the periods follow the post-extrapolation as the
    // evaluation does: the first mirrored period runs backwards from the
    // last key. Types other than repetition and mirror hold the last key.
    place.region = 3;
    const int64_t period = jj / l - n - 1; // 0 for the first period after the keys
    if (postType == YFCurve::eExtrapolationRepetition) {
        place.key = static_cast<int>(position);
    } else if (postType == YFCurve::eExtrapolationMirror) {
        place.reversed = period % 2 == 0;
        place.key = static_cast<int>(place.reversed ? l - position : position);
    }
    return place;
}

} // namespace

int YFCurve::PeriodIndexToKeyIndex(int j, int* region) const
{
    const PeriodPlace place = PlacePeriodIndex(mCount, GetPreExtrapolation(), GetPreExtrapolationCount(),
                                                GetPostExtrapolation(), GetPostExtrapolationCount(), j);
    if (region)
        *region = place.region;
    return place.key;
}

YFCurveKey YFCurve::KeyGetAtPeriodIndex(int j) const
{
    if (mCount == 0)
        return YFCurveKey();
    return GetKey(PeriodIndexToKeyIndex(j));
}

YTime YFCurve::KeyGetTimeAtPeriodIndex(int j) const
{
    if (mCount == 0)
        return YTime(0);
    const YTime t0 = GetKey(0).GetTime();
    if (mCount < 2)
        return t0;
    const PeriodPlace place = PlacePeriodIndex(mCount, GetPreExtrapolation(), GetPreExtrapolationCount(),
                                                GetPostExtrapolation(), GetPostExtrapolationCount(), j);
    const int l = mCount - 1;
    const int64_t first = t0.Get(), last = GetKey(mCount - 1).GetTime().Get();
    const ytick::Wide p = ytick::Difference(first, last);
    const int64_t keyTime = GetKey(place.key).GetTime().Get();
    const int type = place.region == 1 ? GetPreExtrapolation() : GetPostExtrapolation();
    if (place.region == 2)
        return GetKey(place.key).GetTime();
    ytick::Wide offset = 0;
    if ((place.region == 1 || place.region == 3) &&
             (type == eExtrapolationRepetition || type == eExtrapolationMirror))
        offset = place.reversed ? ytick::Difference(keyTime, last) : ytick::Difference(first, keyTime);
    const ytick::Wide t =
        ytick::Wide(first) - ytick::Wide::Product(GetPreExtrapolationCount(), p) + ytick::Wide::Product(j / l, p) + offset;
    return YTime(t.Saturated());
}
