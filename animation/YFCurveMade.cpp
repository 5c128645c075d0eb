// Replacing a curve's keys by keys made from the curve itself, in its own
// storage: a resampled long curve takes no fresh memory beyond the keys it
// gains.
#include <algorithm>
#include <vector>

#include "animation/YFCurve.h"

namespace {

// How far below the last key at or before a time the evaluations at that
// time and after may read: a segment's tangents read the key before its
// lower key, one below that last key; the rest is margin.
constexpr int kReadReach = 4;

// Made keys waiting for their place, first in first out.
class KeyQueue {
public:
    bool Empty() const { return mSize == 0; }
    void Push(const YFCurveKey& key)
    {
        if (mSize == mRing.size())
            Grow();
        mRing[(mHead + mSize) & (mRing.size() - 1)] = key;
        ++mSize;
    }
    YFCurveKey Pop()
    {
        const YFCurveKey key = mRing[mHead];
        mHead = (mHead + 1) & (mRing.size() - 1);
        --mSize;
        return key;
    }

private:
    // Twice the room, the waiting keys first in order.
    void Grow()
    {
        std::vector<YFCurveKey> ring(std::max<size_t>(16, 2 * mRing.size()));
        for (size_t i = 0; i < mSize; ++i)
            ring[i] = mRing[(mHead + i) & (mRing.size() - 1)];
        mRing.swap(ring);
        mHead = 0;
    }

    std::vector<YFCurveKey> mRing; // a power of two long
    size_t mHead = 0;
    size_t mSize = 0;
};

} // namespace

bool YFCurve::KeyReplaceByMade(int count, KeyMaker make, void* context)
{
    if (count <= 0 || mCount == 0)
        return false;
    if (!mBlocks || (mLastBlock + 1) * kKeysPerBlock < count) {
        KeyGrow(count);
        if (!mBlocks || (mLastBlock + 1) * kKeysPerBlock < count)
            return false;
    }
    const int keys = mCount;
    // Key 0 goes in last: every evaluation reads the first key's time.
    const YFCurveKey first = make(context, 0);
    KeyQueue waiting;
    int next = 1; // the place of the first waiting key
    int j = 0;    // the last key at or before the time of the key made last
    for (int k = 1; k < count; ++k) {
        const YFCurveKey made = make(context, k);
        const YTime t = made.GetTime();
        while (j + 1 < keys && KeyAt(j + 1).GetTime() <= t)
            ++j;
        // Places past the keys are never read: a key made for one goes in
        // at once, so no more keys wait than the curve had.
        if (k >= keys)
            GetKey(k) = made;
        else
            waiting.Push(made);
        for (; next < j - kReadReach && !waiting.Empty(); ++next)
            GetKey(next) = waiting.Pop();
    }
    while (!waiting.Empty())
        GetKey(next++) = waiting.Pop();
    GetKey(0) = first;
    // As a copy leaves a curve: storage for the keys alone (the room for
    // them was made before the first key was written), the cache cleared,
    // one change of the keys.
    (void)PrepareCopy(count);
    SetCopiedCount(count);
    ++mChangeCounter;
    RaiseChangeEvent(eEventKeys, -1);
    return true;
}
