// Replacing a curve's keys by keys made from the curve itself, in its own
// storage: a resampled long curve takes no fresh memory beyond the keys it
// gains and the made keys that wait for their place.
#include <algorithm>
#include <memory>
#include <new>

#include "animation/YFCurve.h"

namespace {

// How far below the last key at or before a time the evaluations at that
// time and after may read: a segment's tangents read the key before its
// lower key, one below that last key; the rest is margin.
constexpr int kReadReach = 4;

// Made keys waiting for their place, first in first out. The room for the
// most keys that can wait is taken when the queue is made, before any key
// of the curve is written over, so that running out of memory
// (std::bad_alloc) never leaves a curve half replaced; the ring grows
// within that room, so only the part in use is ever touched.
class KeyQueue {
public:
    explicit KeyQueue(size_t most)
        : mRoom(Room(most))
        , mKeys(std::allocator<YFCurveKey>().allocate(mRoom))
    {
    }
    ~KeyQueue() { std::allocator<YFCurveKey>().deallocate(mKeys, mRoom); }
    KeyQueue(const KeyQueue&) = delete;
    KeyQueue& operator=(const KeyQueue&) = delete;

    bool Empty() const { return mSize == 0; }
    void Push(const YFCurveKey& key)
    {
        if (mSize == mRing)
            Grow();
        new (&mKeys[(mHead + mSize) & (mRing - 1)]) YFCurveKey(key);
        ++mSize;
    }
    YFCurveKey Pop()
    {
        const YFCurveKey key = mKeys[mHead];
        mHead = (mHead + 1) & (mRing - 1);
        --mSize;
        return key;
    }

private:
    // A power of two that holds `most` keys, 16 at least.
    static size_t Room(size_t most)
    {
        size_t room = 16;
        while (room < most)
            room *= 2;
        return room;
    }
    // Twice the ring, within the room (a full ring is below the most keys
    // that can wait): the keys that wrapped round to its start go on past
    // its old end, after the others.
    void Grow()
    {
        for (size_t i = 0; i < mHead; ++i)
            new (&mKeys[mRing + i]) YFCurveKey(mKeys[i]);
        mRing *= 2;
    }

    size_t mRoom;
    YFCurveKey* mKeys; // mRoom keys, those in the ring made
    size_t mRing = 16; // a power of two, at most mRoom
    size_t mHead = 0;
    size_t mSize = 0;
};

} // namespace

bool YFCurve::KeyReplaceByMade(int count, KeyMaker make, void* context)
{
    if (count <= 0 || mCount == 0)
        return false;
    if (!mBlocks || KeyGetRoom() < count) {
        KeyGrow(count);
        if (!mBlocks || KeyGetRoom() < count)
            return false;
    }
    const int keys = mCount;
    // Made keys 1 to keys - 1 may wait.
    KeyQueue waiting(static_cast<size_t>(std::min(count, keys)));
    // Key 0 goes in last: every evaluation reads the first key's time.
    const YFCurveKey first = make(context, 0);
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
