#include "animation/filters/YFCurveFilterKeySync.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/YFCurveNode.h"

namespace {

const char* const kMessages[] = {"No key", "Left unchanged", "Multiple key count", "Unsynched keys",
                                 "Too many curves"};
const char* const kUnchanged = "KeySyncFilter, No key were changed by filter.";
const char* const kTooMany = "KeySyncFilter, Curve count is too mush. No support above 20 curves..";

// Keys on each side of an insertion that the curve's insertion reads.
constexpr int kReach = 3;

// Inserts keys at the given increasing times into one curve, each as
// YFCurve::KeyInsert makes it, with the value the unchanged shape (the
// clone) has there. Insertions in the middle of the curve run on a scratch
// curve holding the few keys around the gap, so that the keys are moved
// once instead of once per insertion: the curve is the finished keys (kept
// aside) followed by the keys not yet passed (still in place, from index
// mNext).
//
// Everything it needs is taken when it is made, before the curve changes:
// the scratch curve's room, the finished keys' room (one per key of the
// curve and per time inserted) and the evaluation state of the curves it
// evaluates. A curve it works on is never left half done for want of
// memory.
class Inserter {
public:
    Inserter(YFCurve& curve, YFCurve& shape, size_t inserted) : mCurve(curve), mShape(shape)
    {
        mScratch.KeyGrow(2 * kReach + 1);
        if (mScratch.KeyGetRoom() < 2 * kReach + 1)
            throw std::bad_alloc();
        mDone.reserve(static_cast<size_t>(curve.KeyGetCount()) + inserted);
        // Inserting evaluates the three curves.
        mCurve.PrepareEvaluation();
        mShape.PrepareEvaluation();
        mScratch.PrepareEvaluation();
    }

    void Insert(YTime t)
    {
        const float value = mShape.Evaluate(t, &mShapeHint);
        if (mDirect) {
            const int at = mCurve.KeyInsert(t, &mHint);
            mCurve.KeySetValue(at, value);
            return;
        }
        const int count = mCurve.KeyGetCount();
        while (mNext < count && mCurve.KeyGetTime(mNext) < t)
            mDone.push_back(mCurve.GetKey(mNext++));
        if (mNext < count && mCurve.KeyGetTime(mNext) == t) {
            mDone.push_back(mCurve.GetKey(mNext++));
            mDone.back().SetValue(value);
        } else if (mNext == count) {
            // Past the last key: the keys go on at the end, where the
            // curve inserts without moving anything.
            Flush();
            mDirect = true;
            mHint = mCurve.KeyGetCount() - 1;
            Insert(t);
        } else if (mDone.empty()) {
            // Before the first key (the curve is whole here).
            static_cast<void>(mCurve.KeyInsert(t)); // the key is then at index 0
            mCurve.KeySetValue(0, value);
            mDone.push_back(mCurve.GetKey(0));
            mNext = 1;
        } else {
            InsertBetween(t, value);
        }
    }

    // Puts the finished keys back in front of the keys not yet passed.
    void Flush()
    {
        if (mDirect)
            return;
        const int count = mCurve.KeyGetCount();
        const int done = static_cast<int>(mDone.size());
        const int total = done + count - mNext;
        mCurve.KeyGrow(total);
        const int shift = done - mNext;
        for (int k = count - 1; k >= mNext && shift > 0; --k)
            mCurve.GetKey(k + shift) = mCurve.GetKey(k);
        for (int k = 0; k < done; ++k)
            mCurve.GetKey(k) = mDone[static_cast<size_t>(k)];
        // The caller announces the whole change once, at the end.
        mCurve.ResetEventRecord();
        mCurve.KeySetCount(total);
        mCurve.EnableChangeEvents(false);
        mDone.clear();
        mNext = 0;
    }

private:
    void InsertBetween(YTime t, float value)
    {
        const int before = std::min(kReach, static_cast<int>(mDone.size()));
        const int after = std::min(kReach, mCurve.KeyGetCount() - mNext);
        const size_t base = mDone.size() - static_cast<size_t>(before);
        for (int k = 0; k < before; ++k)
            mScratch.GetKey(k) = mDone[base + static_cast<size_t>(k)];
        for (int k = 0; k < after; ++k)
            mScratch.GetKey(before + k) = mCurve.GetKey(mNext + k);
        mScratch.KeySetCount(before + after);
        int hint = before - 1;
        const int at = mScratch.KeyInsert(t, &hint);
        for (int k = 0; k < before; ++k)
            mDone[base + static_cast<size_t>(k)] = mScratch.GetKey(k);
        mDone.push_back(mScratch.GetKey(at));
        mDone.back().SetValue(value);
        for (int k = 0; k < after; ++k)
            mCurve.GetKey(mNext + k) = mScratch.GetKey(at + 1 + k);
    }

    YFCurve& mCurve;
    YFCurve& mShape;
    YFCurve mScratch;
    std::vector<YFCurveKey> mDone;
    int mNext = 0;
    bool mDirect = false;
    int mHint = 0;
    int mShapeHint = -1;
};

} // namespace

YFCurveFilterKeySync::YFCurveFilterKeySync()
    : YFCurveFilter("FCurve Key Synchronizer", kMessages, 5)
{
    SetOutOfMemoryFailure(1, kUnchanged);
    SetStartTime(MinusInfinity());
    SetStopTime(PlusInfinity());
}

bool YFCurveFilterKeySync::NeedApply(YFCurve&)
{
    Fail(1, kUnchanged);
    return false;
}

bool YFCurveFilterKeySync::NeedApply(YFCurve** curves, int count)
{
    if (count < 2)
        return false;
    const int keys = curves[0]->KeyGetCount();
    for (int j = 1; j < count; ++j) {
        if (curves[j]->KeyGetCount() != keys) {
            Fail(2, "KeySyncFilter, Key count is different in the Curves to be filtered.");
            return true;
        }
    }
    for (int i = 0; i < keys; ++i) {
        const YTime t = curves[0]->KeyGetTime(i);
        for (int j = 1; j < count; ++j) {
            if (curves[j]->KeyGetTime(i) != t) {
                Fail(3, "KeySyncFilter, keys are not synchronized.");
                return true;
            }
        }
    }
    return false;
}

bool YFCurveFilterKeySync::Apply(YFCurve&)
{
    Fail(1, kUnchanged);
    return false;
}

bool YFCurveFilterKeySync::Apply(YFCurve** curves, int count)
{
    return Guarded([&] { return Synchronize(curves, count); });
}

bool YFCurveFilterKeySync::Synchronize(YFCurve** curves, int count)
{
    if (count > kMaxCurves) {
        Fail(4, kTooMany);
        return false;
    }
    if (count < 2) {
        Fail(1, kUnchanged);
        return false;
    }
    // Every key time of the group inside the span, once each.
    const YTime start = GetStartTime(), stop = GetStopTime();
    std::vector<YTime> times;
    for (int j = 0; j < count; ++j) {
        const YFCurve& c = *curves[j];
        for (int i = 0; i < c.KeyGetCount(); ++i) {
            const YTime t = c.KeyGetTime(i);
            if ((start == MinusInfinity() || t >= start) && t <= stop)
                times.push_back(t);
        }
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    // Room for every key first, so that no curve is left half done.
    for (int j = 0; j < count; ++j) {
        const int64_t most = static_cast<int64_t>(curves[j]->KeyGetCount()) + static_cast<int64_t>(times.size());
        if (most > INT32_MAX / 2) {
            Fail(1, kUnchanged);
            return false;
        }
        curves[j]->KeyGrow(static_cast<int>(most));
        if (curves[j]->KeyGetRoom() < most) {
            Fail(1, kUnchanged);
            return false;
        }
    }
    // One curve after another; the memory each one needs is taken before
    // it changes.
    for (int j = 0; j < count; ++j) {
        YFCurve& curve = *curves[j];
        std::unique_ptr<YFCurve> shape(curve.Clone(MinusInfinity(), PlusInfinity()));
        Inserter inserter(curve, *shape, times.size());
        curve.BeginKeyChanges();
        {
            for (const YTime t : times)
                inserter.Insert(t);
            inserter.Flush();
        }
        curve.ClearCache();
        curve.RaiseChangeEvent(YFCurve::eEventKeys, -1);
        curve.EndKeyChanges();
    }
    return true;
}

bool YFCurveFilterKeySync::ChildCurves(YFCurveNode& node, YFCurve** curves, int& count)
{
    count = 0;
    if (node.GetChildCount() > kMaxCurves) {
        Fail(4, kTooMany);
        return false;
    }
    for (int i = 0; i < node.GetChildCount(); ++i) {
        YFCurveNode* child = node.GetChild(i);
        if (YFCurve* curve = child ? child->GetFCurve() : nullptr)
            curves[count++] = curve;
    }
    return true;
}

bool YFCurveFilterKeySync::NeedApply(YFCurveNode& node, bool)
{
    YFCurve* curves[kMaxCurves];
    int count = 0;
    return ChildCurves(node, curves, count) && NeedApply(curves, count);
}

bool YFCurveFilterKeySync::Apply(YFCurveNode& node, bool)
{
    YFCurve* curves[kMaxCurves];
    int count = 0;
    return Guarded([&] { return ChildCurves(node, curves, count) && Synchronize(curves, count); });
}
