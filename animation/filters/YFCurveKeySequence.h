// A curve's keys while a filter removes runs of them from the top down
// (internal to the filters).
//
// Removing runs one at a time would move every later key each time:
// quadratic on long curves. Instead the sequence is the curve's own first
// keys (the prefix, still in place) followed by the kept later keys (the
// tail, held aside); removing a run moves the keys above it into the tail
// once, and Commit writes the tail back behind the prefix in one pass.
//
// Removal keeps the left side of the key after the run exactly as
// YFCurve::KeyRemove does: the side is read before and written after the
// removal by the curve's own tangent code, run on a scratch curve that holds
// the few keys around the join (the tangent code reads at most one key on
// each side of the key it works on).
#pragma once

#include <vector>

#include "animation/YFCurve.h"

class YFCurveKeySequence {
public:
    explicit YFCurveKeySequence(YFCurve& curve);

    int GetCount() const { return mPrefix + static_cast<int>(mTail.size()); }
    const YFCurveKey& Key(int s) const
    {
        return s < mPrefix ? mCurve.GetKey(s) : mTail[mTail.size() - 1 - static_cast<size_t>(s - mPrefix)];
    }
    // Removes keys first to last (first <= last < the number of keys still
    // in place: runs are removed from the top down), keeping the left side
    // of the key after them.
    void Remove(int first, int last);
    bool Changed() const { return mChanged; }
    // Writes the sequence into the curve (one change event).
    void Commit();

private:
    YFCurveKey& Slot(int s)
    {
        return s < mPrefix ? mCurve.GetKey(s) : mTail[mTail.size() - 1 - static_cast<size_t>(s - mPrefix)];
    }
    // Loads the keys around s into the scratch curve; answers s's index there.
    int LoadWindow(int s);
    void StoreWindow();

    YFCurve& mCurve;
    int mPrefix;
    std::vector<YFCurveKey> mTail; // kept later keys, last key first
    YFCurve mScratch;
    int mWindowFirst = 0;
    bool mChanged = false;
};
