#include "animation/filters/YFCurveKeySequence.h"

#include <algorithm>
#include <new>

namespace {
// Keys on each side of the key worked on that the tangent code may read.
constexpr int kWindowReach = 3;
} // namespace

YFCurveKeySequence::YFCurveKeySequence(YFCurve& curve)
    : mCurve(curve)
    , mStored(curve.KeyGetCount())
    , mPrefix(mStored)
    , mTailStart(mStored)
{
    mScratch.KeyGrow(2 * kWindowReach + 1);
    if (mScratch.KeyGetRoom() < 2 * kWindowReach + 1)
        throw std::bad_alloc();
    // The tangent code evaluates both curves while keys are removed.
    mCurve.PrepareEvaluation();
    mScratch.PrepareEvaluation();
}

int YFCurveKeySequence::LoadWindow(int s)
{
    mWindowFirst = std::max(0, s - kWindowReach);
    const int end = std::min(GetCount() - 1, s + kWindowReach);
    for (int k = mWindowFirst; k <= end; ++k)
        mScratch.GetKey(k - mWindowFirst) = Key(k);
    mScratch.KeySetCount(end - mWindowFirst + 1);
    return s - mWindowFirst;
}

void YFCurveKeySequence::StoreWindow()
{
    for (int k = 0; k < mScratch.KeyGetCount(); ++k)
        Slot(mWindowFirst + k) = mScratch.GetKey(k);
}

void YFCurveKeySequence::Remove(int first, int last)
{
    const bool hasNext = last + 1 < GetCount();
    YFCurveTangentInfo info;
    if (hasNext)
        info = mScratch.KeyGetLeftTangentInfo(LoadWindow(last + 1));
    // The keys between the run and the tail join the tail, top key first
    // (the tail starts at or above them, so nothing is overwritten early).
    for (int s = mPrefix - 1; s > last; --s)
        mCurve.GetKey(--mTailStart) = mCurve.GetKey(s);
    mPrefix = first;
    mChanged = true;
    if (hasNext) {
        mScratch.KeySetLeftTangentInfo(LoadWindow(first), info);
        StoreWindow();
    }
}

void YFCurveKeySequence::Commit()
{
    if (!mChanged)
        return;
    const int count = GetCount();
    mCurve.BeginKeyChanges();
    for (int k = 0; k < mStored - mTailStart; ++k)
        mCurve.GetKey(mPrefix + k) = mCurve.GetKey(mTailStart + k);
    mPrefix = count;
    mStored = mTailStart = count;
    mCurve.ClearCache();
    mCurve.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    mCurve.KeySetCount(count);
    mChanged = false;
}
