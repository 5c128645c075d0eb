#include "animation/filters/YFCurveFilterKeyReducer.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "animation/YFCurveNode.h"
#include "animation/filters/YFCurveFilterKeySync.h"
#include "animation/filters/YFCurveFilterResample.h"
#include "kernel/YCompiler.h"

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
// refined, the key g inserted between them, with the fit's records of the
// three keys as they stand while the segment is on the work list (a key's
// slope into the next key changes when a key is inserted after it).
struct Segment {
    int a, b, g;
    int stage; // 0: to measure; 1: first half done; 2: second half done
    YFCurveKey left, right, middle;
};

// The work list holds a chain of segments, each inside the one below it
// and a key shorter at least: never more than b - a of them. Room for that
// many is taken before the fit writes anything, so that no push asks for
// memory once keys of the curve are written over (a failure then would
// leave the curve half rewritten). The room is address space until used:
// the pages past the deepest nesting reached are never touched. Throws
// std::bad_alloc when there is no such room.
void ReserveWork(std::vector<Segment>& work, int a, int b)
{
    // Any count of keys has its size in bytes: reserve never overflows.
    static_assert(INT_MAX <= PTRDIFF_MAX / sizeof(Segment), "work list of every key");
    assert(b > a);
    work.reserve(static_cast<size_t>(b - a));
}

// Pushes within the room ReserveWork took: never allocates.
void Push(std::vector<Segment>& work, const Segment& f)
{
    assert(work.size() < work.capacity());
    work.push_back(f);
}

// What the fit knows of the source at its start. A progress hook that
// edits the source moves its change counter (every edit raising events
// does, and setting a count always does) or its key count.
struct SourceWatch {
    const YFCurve& source;
    uint32_t counter;
    int count;
};

// Tells the hook of a finished segment (when not nested too deep); false
// when the hook edited the source, whose keys the fit reads and writes by
// index: it must stop there.
[[nodiscard]] bool TellProgress(YFCurveFilter& filter, int depth, const SourceWatch& watch, int first, int last)
{
    if (depth >= kProgressDepth)
        return true; // the hook is not told: the source is as it was
    filter.Progress(first, last);
    return watch.source.GetChangeCounter() == watch.counter && watch.source.KeyGetCount() == watch.count;
}

// Blocks ahead of the walk whose lines FarthestKey asks for: the top
// segments span far more keys than the cache holds, and the hardware's own
// prefetch stops at each 4 KiB page and at each jump to another block.
constexpr int kPrefetchBlocks = 2;

// The source key in [a, b) farthest from the curve `value` gives, with its
// squared distance in *worst; -1 (and 0) when every key lies on the curve.
// The walk goes block by block (no division per key); each key asks for
// the line of its twin kPrefetchBlocks blocks ahead, which together cover
// every line of that block. In the segment's last blocks there is no block
// that far ahead: a key then asks for its own line, which it reads at once,
// so that no address past the segment's blocks, nor one made from a null
// block, is ever formed.
template <class Value>
int FarthestKeyBy(const YFCurve& source, int a, int b, double* worst, Value value)
{
    constexpr int n = YFCurve::kKeysPerBlock;
    int farthest = -1;
    double most = 0.0;
    const int lastBlock = (b - 1) / n;
    for (int block = a / n, j = a; j < b; ++block) {
        const int base = block * n;
        const YFCurveKey* keys = source.GetBlock(block);
        const YFCurveKey* ahead = block + kPrefetchBlocks <= lastBlock ? source.GetBlock(block + kPrefetchBlocks) : keys;
        const int end = std::min(b, base + n);
        for (; j < end; ++j) {
            Y_PREFETCH(ahead + (j - base));
            const YFCurveKey& k = keys[j - base];
            const double e = value(k) - k.GetValue();
            if (e * e > most) {
                most = e * e;
                farthest = j;
            }
        }
    }
    *worst = most;
    return farthest;
}

// The source key in [a, b) farthest from the two-key segment's curve (see
// FarthestKeyBy). Every key lies at or after the segment's first key and at
// or before its second: the values come from its one cubic piece, prepared
// once. Keys at one time (no piece) are evaluated as the curve evaluates
// them, which there depends on the search's hint.
int FarthestKey(YFCurve& segment, const YFCurve& source, int a, int b, double* worst)
{
    YFCurveCubicSegment prepared;
    if (segment.PrepareCubicSegment(0, &prepared)) {
        // A copy of its own, which the walk keeps in registers.
        return FarthestKeyBy(source, a, b, worst,
                             [piece = prepared](const YFCurveKey& k) { return piece.ValueAt(k.GetTime().Get()); });
    }
    int hint = 0;
    return FarthestKeyBy(source, a, b, worst,
                         [&](const YFCurveKey& k) { return segment.Evaluate(k.GetTime(), &hint); });
}

// Appends the fit's keys in time order: into a curve of its own that holds
// only the keys it keeps, made room for a block at a time, or over the keys
// of the source itself (the fit is the source), which holds room for them
// all. Over the source, each kept key goes to a place no later than its
// source key's: the kept keys are source keys taken in increasing order.
class FitWriter {
public:
    explicit FitWriter(YFCurve& fit, bool inPlace) : mFit(fit), mInPlace(inPlace)
    {
        if (!mInPlace)
            mFit.ReserveKeys(0);
    }
    int Count() const { return mCount; }
    // The fit's next key, made from source key `source`.
    [[nodiscard]] bool Append(const YFCurveKey& key, int source)
    {
        assert(!mInPlace || mCount <= source);
        (void)source;
        if (mCount >= Room()) {
            if (mInPlace)
                return false; // never: the source holds a place for each of its keys
            mFit.KeyGrow(mCount + 1);
            if (mCount >= Room())
                return false;
        }
        mFit.GetKey(mCount++) = key;
        return true;
    }
    // Sets the count of the keys written (and delivers the held events);
    // over the source, its keys past them go.
    void Finish()
    {
        if (mInPlace) {
            mFit.KeyEndRewrite(mCount);
            return;
        }
        mFit.RaiseChangeEvent(YFCurve::eEventKeys, -1);
        mFit.KeySetCount(mCount);
    }
    // No room for a key: a fit of its own is left without keys; false.
    bool Fail()
    {
        if (!mInPlace)
            mFit.KeySetCount(0);
        return false;
    }

private:
    int Room() const { return mFit.KeyGetRoom(); }
    YFCurve& mFit;
    const bool mInPlace;
    int mCount = 0;
};

} // namespace

YFCurveFilterKeyReducer::YFCurveFilterKeyReducer()
    : YFCurveFilter("Bezier Fit/Key Reducer", kMessages, 2)
{
    SetOutOfMemoryFailure(1, "KeyReducer, No key were changed by filter.");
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
    return Guarded([&] {
        return ReduceThenSynchronize(count >= 2, [&] { return ApplyCurvesDefault(curves, count); },
                                     [&](YFCurveFilterKeySync& sync) { sync.Apply(curves, count); });
    });
}

bool YFCurveFilterKeyReducer::Apply(YFCurveNode& node, bool recursive)
{
    return Guarded([&] {
        return ReduceThenSynchronize(node.GetChildCount() > 1, [&] { return ApplyNodeDefault(node, recursive); },
                                     [&](YFCurveFilterKeySync& sync) { sync.Apply(node, recursive); });
    });
}

template <class Reduce, class Synchronize>
bool YFCurveFilterKeyReducer::ReduceThenSynchronize(bool several, Reduce reduce, Synchronize synchronize)
{
    // Nothing inside the reduction synchronises; the group does afterwards.
    // The reduction's every Apply is guarded: it does not throw.
    const bool wanted = mSynchronizeKeys;
    mSynchronizeKeys = false;
    const bool result = reduce();
    mSynchronizeKeys = wanted;
    if (RanOutOfMemory())
        return false;
    if (wanted && several) {
        YFCurveFilterKeySync sync;
        sync.SetStartTime(GetStartTime());
        sync.SetStopTime(GetStopTime());
        synchronize(sync);
        if (sync.RanOutOfMemory()) {
            FailOutOfMemory();
            return false;
        }
    }
    return result;
}

bool YFCurveFilterKeyReducer::Apply(YFCurve& curve)
{
    // Memory runs out only before the fit writes its first key (Fit): the
    // curve is then as it was.
    return Guarded([&] { return ReduceCurve(curve); });
}

bool YFCurveFilterKeyReducer::ReduceCurve(YFCurve& curve)
{
    // The fit refines segments between keys in time order: a key whose time
    // is before its predecessor's (set so by a caller) can make a segment
    // that never shrinks, and the span's ends are searched for by time.
    const int count = curve.KeyGetCount();
    if (count < 2 || !FCurveKeysInOrder(curve)) {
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
    // The fit's first and last keys are source keys a and b. When they span
    // every key of the curve (as the splice tests it), the fit takes the
    // place of all of them and is written over them; otherwise it is made
    // in a curve of its own, and the splice reads what it needs of the
    // curve before writing the fit's keys into it.
    const int a = static_cast<int>(std::floor(curve.KeyFind(start)));
    const int b = static_cast<int>(std::ceil(curve.KeyFind(stop)));
    if (curve.KeyGetTime(a) <= first && curve.KeyGetTime(b) >= last) {
        if (!Fit(curve, curve, a, b)) {
            Fail(1, "KeyReducer, No key were changed by filter.");
            return false;
        }
        return true;
    }
    YFCurve fit;
    fit.CopyFrom(curve, false);
    if (!Fit(curve, fit, a, b) || !FCurveSplice(curve, fit, curve)) {
        Fail(1, "KeyReducer, No key were changed by filter.");
        return false;
    }
    return true;
}

// Over the source (h is s), no key is read once written over. The k-th
// kept key goes to place k, no later than its source key (FitWriter). A
// segment's first key goes out only after the segment's last read, so while
// a segment [f.a, f.b] is measured or split, the keys written are kept keys
// from before f.a and fill places below f.a; the segment reads source keys
// f.a to f.b only (FarthestKey walks [f.a, f.b); a split key g lies in
// (f.a, f.b), and its derivatives read keys g - 1 to g + 1), and the fit's
// first and last keys are read before any write.
//
// Nothing asks for memory once a key is written over: the work list's room
// and the segment curve's keys are made before (ReserveWork, KeyGrow), and
// measuring a segment asks for none (FarthestKey: a prepared cubic piece,
// or, for a segment whose ends share a time, its keys' own values). The
// progress hook runs between segments; one that edits the source (its
// change counter or its key count moves) ends the fit with false before
// another key is read or written.
bool YFCurveFilterKeyReducer::Fit(YFCurve& s, YFCurve& h, int a, int b)
{
    mDepth = 0;
    const YFCurve& source = s;
    YFCurve segment;
    segment.KeyGrow(2);
    if (segment.GetLastBlock() < 0)
        return false; // no room for the two keys of a segment
    std::vector<Segment> work;
    ReserveWork(work, a, b);
    const double limit = mPrecision * mPrecision;
    const SourceWatch watch{source, source.GetChangeCounter(), source.KeyGetCount()};
    // The work list refines the left half of a segment before its right
    // half, so the segments found close enough come in time order: the key
    // starting each one is final then and goes out to the fit at once.
    FitWriter out(h, &h == &s);
    const YFCurveKey first = FitKey(s, a, YFCurveKey::eTangentUser, static_cast<float>(s.KeyGetRightDerivative(a)),
                                    static_cast<float>(s.KeyGetLeftDerivative(b)));
    const YFCurveKey last = FitKey(s, b, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    Push(work, {a, b, -1, 0, first, last, YFCurveKey()});
    while (!work.empty()) {
        Segment& f = work.back();
        if (f.stage == 0) {
            assert(&h != &s || out.Count() <= f.a);
            segment.GetKey(0) = f.left;
            segment.GetKey(1) = f.right;
            segment.KeySetCount(2);
            double worst = 0.0;
            const int g = FarthestKey(segment, source, f.a, f.b, &worst);
            if (!(worst > limit)) {
                // Close enough: the segment's first key is final.
                if (!out.Append(f.left, f.a))
                    return out.Fail();
                work.pop_back();
                continue;
            }
            // Keys in time order put the segment's first key on its curve
            // (no distance), so g lies strictly after f.a and both halves
            // are shorter than the segment.
            ++mDepth;
            const double r = s.KeyGetRightDerivative(g), l = s.KeyGetLeftDerivative(g);
            const uint32_t mode = r == l ? YFCurveKey::eTangentUser : YFCurveKey::eTangentBreak;
            f.middle = FitKey(s, g, mode, static_cast<float>(r), f.left.GetDataFloat(1));
            f.left.SetDataFloat(1, static_cast<float>(l));
            f.g = g;
            f.stage = 1;
            if (g - f.a == 1 && !out.Append(f.left, f.a))
                return out.Fail();
            if (g - f.a > 1) {
                const Segment left{f.a, g, -1, 0, f.left, f.middle, YFCurveKey()};
                Push(work, left); // f is not used past this point
            }
            continue;
        }
        if (f.stage == 1) {
            if (f.g - f.a > 1 && !TellProgress(*this, mDepth, watch, f.a, f.g))
                return out.Fail();
            f.stage = 2;
            if (f.b - f.g == 1 && !out.Append(f.middle, f.g))
                return out.Fail();
            if (f.b - f.g > 1) {
                const Segment right{f.g, f.b, -1, 0, f.middle, f.right, YFCurveKey()};
                Push(work, right);
            }
            continue;
        }
        if (f.b - f.g > 1 && !TellProgress(*this, mDepth, watch, f.g, f.b))
            return out.Fail();
        --mDepth;
        work.pop_back();
    }
    if (!out.Append(last, b))
        return out.Fail();
    out.Finish();
    return true;
}
