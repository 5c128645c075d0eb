// A curve's keys while a filter removes runs of them from the top down
// (internal to the filters).
//
// Removing runs one at a time would move every later key each time:
// quadratic on long curves. Instead the sequence is the curve's own first
// keys (the prefix, still in place) followed by the kept later keys (the
// tail), which gather at the top of the curve's own storage: removing a run
// moves the keys between it and the tail up against the tail once, and
// Commit moves the tail down behind the prefix in one pass. Nothing is
// allocated but a scratch curve of a few keys, made with the sequence (no
// room for it throws std::bad_alloc, the curve untouched).
//
// Removal keeps the left side of the key after the run exactly as
// YFCurve::KeyRemove does: the side is read before and written after the
// removal by the curve's own tangent code, run on the scratch curve holding
// the few keys around the join (the tangent code reads at most one key on
// each side of the key it works on).
#pragma once

#include "animation/YFCurve.h"

class YFCurveKeySequence {
public:
    explicit YFCurveKeySequence(YFCurve& curve);

    int GetCount() const { return mPrefix + (mStored - mTailStart); }
    const YFCurveKey& Key(int s) const { return mCurve.GetKey(Storage(s)); }
    // Removes keys first to last (first <= last < the number of keys still
    // in place: runs are removed from the top down), keeping the left side
    // of the key after them.
    void Remove(int first, int last);
    bool Changed() const { return mChanged; }
    // Sets the curve's keys to the sequence (one change event).
    void Commit();

private:
    int Storage(int s) const { return s < mPrefix ? s : mTailStart + (s - mPrefix); }
    YFCurveKey& Slot(int s) { return mCurve.GetKey(Storage(s)); }
    // Loads the keys around s into the scratch curve; answers s's index there.
    int LoadWindow(int s);
    void StoreWindow();

    YFCurve& mCurve;
    int mStored;    // keys in the curve's storage (its count until Commit)
    int mPrefix;    // keys still in place at the bottom
    int mTailStart; // storage index of the first kept later key
    YFCurve mScratch;
    int mWindowFirst = 0;
    bool mChanged = false;
};
