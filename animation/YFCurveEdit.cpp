// Key editing: adding, inserting, removing, moving, offsetting and scaling
// keys, copying curves and replacing spans.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/YFCurve.h"
#include "animation/YFCurveInternal.h"

using namespace yfcurve;

namespace {

const YTime kPlusInfinity(YTime::kInfinite);
const YTime kMinusInfinity(YTime::kMinusInfinite);

bool IsWhole(double x) { return x == std::floor(x); }

YTime OneTickBefore(YTime t) { return yfcurve::SatSub(t, YTime(1)); }
YTime OneTickAfter(YTime t) { return yfcurve::SatAdd(t, YTime(1)); }

// A key made for a time and value with a requested interpolation and tangent
// mode, slopes 0, weights 1/3 and velocities 0.
YFCurveKey MakeKey(YTime t, float v, uint32_t interpolation, uint32_t mode, bool linearBreak)
{
    YFCurveKey key;
    if (interpolation != YFCurveKey::eInterpolationCubic) {
        key.Set(t, v, interpolation, mode, 0.0f, 0.0f, YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
    } else if (mode == YFCurveKey::eTangentTCB) {
        key.SetTCB(t, v, 0.0f, linearBreak ? -1.0f : 0.0f, 0.0f);
        key.SetTangentVelocityMode(0);
    } else if (IsAuto(mode)) {
        // A linear break breaks an auto key; an auto-break key stays one.
        key.Set(t, v, interpolation, linearBreak ? YFCurveKey::eTangentAutoBreak : mode,
                linearBreak ? 100.0f : 0.0f, 0.0f, YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
    } else {
        key.Set(t, v, interpolation, mode, 0.0f, 0.0f, YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
    }
    return key;
}

YFCurveKey AutoKey(YTime t, float v)
{
    return MakeKey(t, v, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false);
}


// Announces a change of keys first to last inside a change block.
void AnnounceSpan(YFCurve& curve, int first, int last)
{
    curve.BeginKeyChanges();
    curve.RaiseChangeEvent(YFCurve::eEventKeys, first);
    curve.RaiseChangeEvent(YFCurve::eEventKeys, last);
    curve.EndKeyChanges();
}

} // namespace

// --- moving records ---------------------------------------------------------------------------

void YFCurve::MoveKeysUp(int from)
{
    // Opens slot `from` by moving keys from..count-1 one place up; the
    // block of key `count` exists (the caller grew the storage).
    const int last = mCount; // the slot that receives the old last key
    const int firstBlock = from / kKeysPerBlock;
    for (int b = last / kKeysPerBlock; b >= firstBlock; --b) {
        YFCurveKey* block = mBlocks[b];
        const int lo = b == firstBlock ? from % kKeysPerBlock : 0;
        const int hi = b == last / kKeysPerBlock ? last % kKeysPerBlock : kKeysPerBlock - 1;
        if (hi > lo)
            std::memmove(static_cast<void*>(block + lo + 1), block + lo, static_cast<size_t>(hi - lo) * sizeof(YFCurveKey));
        if (b > firstBlock)
            block[0] = mBlocks[b - 1][kKeysPerBlock - 1];
    }
}

void YFCurve::MoveKeysDown(int from, int by)
{
    for (int i = from; i + by < mCount; ++i)
        GetKey(i) = GetKey(i + by);
}

// --- adding ---------------------------------------------------------------------------------------

int YFCurve::KeyAdd(YTime time, const YFCurveKey& record, int* index)
{
    YFCurveKey copy = record;
    copy.SetTime(time);
    KeyGrow(mCount + 1);
    ClearCache();
    if (!mBlocks || KeyGetRoom() < mCount + 1)
        return -1; // no memory for one more key
    double x = 0.0;
    if (mCount > 0) {
        x = KeyFind(time, index);
        if (x >= 0.0 && IsWhole(x)) {
            const int at = static_cast<int>(x);
            // The record takes that key's own time: the order holds.
            static_cast<void>(KeySetRecord(at, copy));
            if (index)
                *index = at;
            return at;
        }
    }
    const int at = mCount > 0 ? static_cast<int>(std::ceil(x)) : 0;
    MoveKeysUp(at);
    ++mCount;
    GetKey(at) = copy;
    if (index)
        *index = at;
    ++mChangeCounter;
    RaiseChangeEvent(eEventKeys, at);
    return at;
}

int YFCurve::KeyAddFromCurve(YTime time, const YFCurve& other, int otherIndex, int* index)
{
    return KeyAdd(time, other.GetKey(otherIndex), index);
}

int YFCurve::KeyAppend(YTime time, float value)
{
    KeyGrow(mCount + 1);
    if (!mBlocks || KeyGetRoom() < mCount + 1)
        return -1;
    GetKey(mCount) = AutoKey(time, value);
    ++mCount;
    ClearCache();
    ++mChangeCounter;
    return mCount - 1;
}

int YFCurve::KeyAddAuto(YTime time, int* hint)
{
    return KeyAdd(time, AutoKey(time, Evaluate(time, hint)), hint);
}

int YFCurve::KeyInsert(YTime time, int* hint)
{
    if (mCount == 0) {
        static_cast<void>(KeyAddAuto(time, hint)); // the empty curve answers 0 whatever the add gave
        return 0;
    }
    int r = static_cast<int>(std::ceil(KeyFind(time, hint)));
    r = std::max(0, std::min(r, mCount - 1));
    if (GetKey(r).GetTime() == time)
        return r;
    const YFCurveKey& model = GetKey(r > 0 ? r - 1 : 0);
    const uint32_t interpolation = model.GetInterpolation();
    const uint32_t mode = model.GetTangentMode();
    EvaluateCached(time, hint);
    int at = r;
    // The cache was just filled: the key is always set.
    static_cast<void>(KeySetAtTime(&at, interpolation, mode, false, true, kPlusInfinity, 0.0));
    if (hint)
        *hint = at;
    // The index of the key made: r between keys, count - 1 after the last.
    return at;
}

int YFCurve::KeySetAtTime(int* index, uint32_t a, uint32_t b, bool linearBreak, bool fullSet, YTime time,
                          double tolerance)
{
    if (time != kPlusInfinity)
        mCacheTime = time;
    if (!IsCacheValid())
        return 1;
    const YTime ct = mCacheTime;
    const float cv = mCacheValue;
    if (mCount == 0) {
        const int at = KeyAdd(ct, MakeKey(ct, cv, a, b, linearBreak));
        if (index)
            *index = at;
        return 0;
    }
    const double x = KeyFind(ct);
    const int lo = static_cast<int>(std::floor(x + tolerance));
    const int hi = static_cast<int>(std::ceil(x - tolerance));
    const bool existing = lo == hi && lo >= 0 && lo < mCount;
    int before = existing ? lo - 1 : lo;
    int after = existing ? lo + 1 : hi;
    YFCurveTangentInfo beforeInfo, afterInfo, left, right;
    const bool hasBefore = before >= 0 && before < mCount;
    const bool hasAfter = after >= 0 && after < mCount;
    if (hasBefore)
        beforeInfo = KeyGetRightTangentInfo(before);
    if (hasAfter)
        afterInfo = KeyGetLeftTangentInfo(after);
    int c = 0;
    if (!existing) {
        left.mDerivative = static_cast<float>(EvaluateLeftDerivative(ct));
        right.mDerivative = static_cast<float>(EvaluateRightDerivative(ct));
        c = KeyAdd(ct, MakeKey(ct, cv, a, b, linearBreak));
        if (c < 0)
            return 1;
        after = c + 1;
    } else {
        c = lo;
        left = KeyGetLeftTangentInfo(c);
        right = KeyGetRightTangentInfo(c);
        YFCurveKey& key = GetKey(c);
        if (!fullSet) {
            key.SetValue(cv);
            key.SetTime(ct);
        } else if (a == YFCurveKey::eInterpolationCubic && b == YFCurveKey::eTangentTCB) {
            key.SetTCB(ct, cv, 0.0f, linearBreak ? -1.0f : 0.0f, 0.0f);
        } else {
            key.Set(ct, cv, a, b, 0.0f, 0.0f, YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
        }
        ClearCache();
        RaiseChangeEvent(eEventKeys, c);
    }
    if (linearBreak) {
        left.mDerivative = right.mDerivative = 0.0f;
        left.mAuto = right.mAuto = 100.0f;
        YFCurveKey& key = GetKey(c);
        if (key.IsCubic()) {
            if (IsAuto(b))
                key.SetTangentMode(YFCurveKey::eTangentAutoBreak);
            else if (b == YFCurveKey::eTangentTCB)
                key.SetTCB(key.GetTime(), key.GetValue(), 0.0f, -1.0f, 0.0f);
        }
    }
    KeySetLeftTangentInfo(c, left);
    KeySetRightTangentInfo(c, right);
    if (hasBefore)
        KeySetRightTangentInfo(before, beforeInfo);
    if (hasAfter && after < mCount)
        KeySetLeftTangentInfo(after, afterInfo);
    if (index)
        *index = c;
    return 0;
}

// --- removing --------------------------------------------------------------------------------------

int YFCurve::KeyRemoveAt(int i)
{
    if (i < 0 || i >= mCount)
        return 1;
    ClearCache();
    if (mCount == 1)
        mValue = GetKey(0).GetValue();
    if (i < mCount - 1) {
        const YFCurveTangentInfo info = KeyGetLeftTangentInfo(i + 1);
        MoveKeysDown(i, 1);
        --mCount;
        KeySetLeftTangentInfo(i, info);
    } else {
        --mCount;
    }
    ClearCache();
    RaiseChangeEvent(eEventKeys, i - 1);
    return 0;
}

bool YFCurve::KeyRemove(int first, int last)
{
    if (mCount == 0)
        return false;
    ClearCache();
    const float firstValue = GetKey(0).GetValue();
    first = std::max(first, 0);
    last = std::min(last, mCount - 1);
    if (first == last) {
        KeyRemoveAt(first);
    } else if (first == 0 && last == mCount - 1) {
        KeyClear();
    } else if (first < last) {
        const bool hasNext = last + 1 < mCount;
        YFCurveTangentInfo info;
        if (hasNext)
            info = KeyGetLeftTangentInfo(last + 1);
        // Whole blocks between the first key's block and the block of the
        // key after the range go at once; the table closes up over them.
        const int b1 = first / kKeysPerBlock;
        const int b2 = (last + 1) / kKeysPerBlock;
        const int whole = std::max(0, b2 - b1 - 1);
        if (whole > 0) {
            for (int b = b1 + 1; b < b2; ++b)
                ReleaseBlock(mBlocks[b]);
            const int tableEntries = TableEntries();
            std::memmove(mBlocks + b1 + 1, mBlocks + b2, static_cast<size_t>(tableEntries - b2) * sizeof(YFCurveKey*));
            std::fill(mBlocks + tableEntries - whole, mBlocks + tableEntries, nullptr);
            mLastBlock -= whole;
        }
        const int removed = last - first + 1;
        const int remaining = removed - whole * kKeysPerBlock;
        mCount -= whole * kKeysPerBlock;
        MoveKeysDown(first, remaining);
        mCount -= remaining;
        if (hasNext)
            KeySetLeftTangentInfo(first, info);
        ClearCache();
        RaiseChangeEvent(eEventKeys, -1);
    }
    if (mCount == 0)
        SetValue(firstValue);
    return true;
}

bool YFCurve::KeyRemoveBetween(YTime a, YTime b)
{
    if (mCount == 0)
        return false;
    const double x1 = KeyFind(a);
    int hint = mCount - 1;
    const double x2 = KeyFind(b, &hint);
    const int first = static_cast<int>(std::ceil(x1)) + (IsWhole(x1) ? 1 : 0);
    const int last = static_cast<int>(std::floor(x2)) - (IsWhole(x2) ? 1 : 0);
    if (first > last || first >= mCount || last < 0)
        return true;
    return KeyRemove(first, last);
}

// --- moving ------------------------------------------------------------------------------------------

int YFCurve::KeyMove(int i, YTime time) { return MoveKey(i, time, false); }

int YFCurve::MoveKey(int i, YTime time, bool followerTakesMovedSide)
{
    if (i < 0 || i >= mCount)
        return i;
    const YTime step = GetMinimumKeyStep();
    const YTime own = GetKey(i).GetTime();
    bool inPlace;
    if (time <= own)
        inPlace = i == 0 || yfcurve::SatSub(time, GetKey(i - 1).GetTime()) >= step;
    else
        inPlace = i == mCount - 1 || yfcurve::SatSub(GetKey(i + 1).GetTime(), time) >= step;
    BeginKeyChanges();
    if (inPlace) {
        GetKey(i).SetTime(time);
        ClearCache();
        RaiseChangeEvent(eEventKeys, -1);
        EndKeyChanges();
        return i;
    }
    // A key never lands on another key's time: it goes one step later.
    for (;;) {
        int hint = 0;
        const double x = FindIndex(time, hint);
        if (!(x >= 0.0 && IsWhole(x) && static_cast<int>(x) != i) || time == kPlusInfinity)
            break;
        time = yfcurve::SatAdd(time, step);
    }
    const YFCurveKey record = GetKey(i);
    int hint = 0;
    int newAfter = static_cast<int>(std::ceil(FindIndex(time, hint)));
    if (newAfter == i)
        newAfter = i + 1;
    const int oldAfter = i + 1;
    const YFCurveTangentInfo ownInfo = KeyGetLeftTangentInfo(i);
    YFCurveTangentInfo oldAfterInfo, newAfterInfo;
    if (oldAfter < mCount)
        oldAfterInfo = KeyGetLeftTangentInfo(oldAfter);
    if (newAfter >= 0 && newAfter < mCount)
        newAfterInfo = KeyGetLeftTangentInfo(newAfter);
    KeyRemoveAt(i);
    const int n = KeyAdd(time, record);
    // An offset toward earlier times gives the key that now follows the
    // left side the moved key shows right after it was added.
    if (followerTakesMovedSide)
        newAfterInfo = n > 0 ? KeyGetLeftTangentInfo(n) : YFCurveTangentInfo();
    // Old indexes of the other keys, as they are now.
    auto now = [&](int old) {
        const int shifted = old > i ? old - 1 : old;
        return shifted >= n ? shifted + 1 : shifted;
    };
    if (n > 0)
        KeySetLeftTangentInfo(n, ownInfo);
    if (oldAfter < mCount)
        KeySetLeftTangentInfo(now(oldAfter), oldAfterInfo);
    if (newAfter >= 0 && newAfter < mCount && newAfter != oldAfter)
        KeySetLeftTangentInfo(now(newAfter), newAfterInfo);
    ClearCache();
    RaiseChangeEvent(eEventKeys, -1);
    EndKeyChanges();
    return n;
}

int YFCurve::KeyOffset(bool selectedOnly, YTime dt, float dv)
{
    int first = -1, last = -1;
    {
        RaiseOff off(*this);
        ClearCache();
        if (!selectedOnly) {
            if (mCount == 0)
                mValue += dv;
            for (int i = 0; i < mCount; ++i) {
                YFCurveKey& k = GetKey(i);
                k.SetTime(yfcurve::SatAdd(k.GetTime(), dt));
                k.IncValue(dv);
            }
            if (mCount > 0) {
                first = 0;
                last = mCount - 1;
            }
        } else {
            const YTime step = GetMinimumKeyStep();
            const bool backward = dt <= YTime(0);
            auto touch = [&](int i) {
                first = first < 0 ? i : std::min(first, i);
                last = std::max(last, i);
            };
            // Keys leave toward the side they move to, so every key is seen
            // once: forward moves walk from the last key down.
            for (int n = 0; n < mCount; ++n) {
                const int i = backward ? n : mCount - 1 - n;
                YFCurveKey& k = GetKey(i);
                if (!k.GetSelected())
                    continue;
                const YTime target = yfcurve::SatAdd(k.GetTime(), dt);
                const bool inPlace = backward
                                         ? (i == 0 || yfcurve::SatSub(target, GetKey(i - 1).GetTime()) >= step)
                                         : (i == mCount - 1 || yfcurve::SatSub(GetKey(i + 1).GetTime(), target) >= step);
                k.IncValue(dv);
                if (inPlace) {
                    k.SetTime(target);
                    touch(i);
                } else {
                    touch(i);
                    touch(MoveKey(i, target, backward));
                }
            }
        }
        ClearCache();
    }
    if (first >= 0)
        AnnounceSpan(*this, first, last);
    return 0;
}

// --- values and slopes of many keys ---------------------------------------------------------------

namespace {

// Runs work on every key, or on the selected ones, silently, then announces
// the span touched.
template <class F>
void ForKeys(YFCurve& curve, bool selectedOnly, F work)
{
    int first = -1, last = -1;
    {
        RaiseOff off(curve);
        curve.ClearCache();
        for (int i = 0; i < curve.KeyGetCount(); ++i) {
            YFCurveKey& k = curve.GetKey(i);
            if (selectedOnly && !k.GetSelected())
                continue;
            work(k);
            if (first < 0)
                first = i;
            last = i;
        }
        curve.ClearCache();
    }
    if (first >= 0)
        AnnounceSpan(curve, first, last);
}

} // namespace

int YFCurve::KeySetValueAll(bool selectedOnly, float value)
{
    if (mCount == 0 && !selectedOnly)
        mValue = value;
    ForKeys(*this, selectedOnly, [&](YFCurveKey& k) { k.SetValue(value); });
    return 0;
}

int YFCurve::KeyScaleValue(bool selectedOnly, float factor)
{
    if (!selectedOnly)
        mValue *= factor;
    ForKeys(*this, selectedOnly, [&](YFCurveKey& k) { k.MulValue(factor); });
    return 0;
}

int YFCurve::ScaleValues(bool selectedOnly, float factor)
{
    if (!selectedOnly)
        mValue *= factor;
    ForKeys(*this, selectedOnly, [&](YFCurveKey& k) {
        k.MulValue(factor);
        k.MulDerivatives(factor);
    });
    return 0;
}

int YFCurve::KeyScaleDerivatives(bool selectedOnly, float factor)
{
    ForKeys(*this, selectedOnly, [&](YFCurveKey& k) { k.MulDerivatives(factor); });
    return 0;
}

namespace {

// Changes one key's interpolation or tangent mode while the derivatives on
// both sides of it stay.
template <class Get, class Set>
void ChangeKeyForm(YFCurve& curve, bool selectedOnly, uint32_t wanted, Get get, Set set)
{
    curve.ClearCache();
    for (int i = curve.KeyGetCount() - 1; i >= 0; --i) {
        YFCurveKey& k = curve.GetKey(i);
        if ((selectedOnly && !k.GetSelected()) || get(k) == wanted)
            continue;
        const bool hasNext = i + 1 < curve.KeyGetCount();
        const double right = curve.KeyGetRightDerivative(i);
        const double left = hasNext ? curve.KeyGetLeftDerivative(i + 1) : 0.0;
        // The key's own left side is stored in the key before, in a form
        // that depends on this key's mode: it is written again in the new
        // form, so that the next key down still reads the slope it had.
        const double ownLeft = i > 0 ? curve.KeyGetLeftDerivative(i) : 0.0;
        k.SetDataFloat(0, 0.0f);
        k.SetDataFloat(1, 0.0f);
        set(k, wanted);
        k.SetDisplayBits(0);
        if (hasNext)
            curve.GetKey(i + 1).SetDisplayBits(0);
        if (i > 0)
            curve.KeySetLeftDerivative(i, static_cast<float>(ownLeft));
        curve.KeySetRightDerivative(i, static_cast<float>(right));
        if (hasNext)
            curve.KeySetLeftDerivative(i + 1, static_cast<float>(left));
        curve.RaiseChangeEvent(YFCurve::eEventKeys, i);
        if (hasNext)
            curve.RaiseChangeEvent(YFCurve::eEventKeys, i + 1);
    }
}

} // namespace

void YFCurve::KeySetInterpolationAll(bool selectedOnly, uint32_t interpolation)
{
    ChangeKeyForm(*this, selectedOnly, interpolation & YFCurveKey::eInterpolationMask,
                  [](const YFCurveKey& k) { return k.GetInterpolation(); },
                  [](YFCurveKey& k, uint32_t v) { k.SetInterpolation(v); });
}

void YFCurve::KeySetTangentModeAll(bool selectedOnly, uint32_t tangentMode)
{
    ChangeKeyForm(*this, selectedOnly, tangentMode & YFCurveKey::eTangentMask,
                  [](const YFCurveKey& k) { return k.GetTangentMode(); },
                  [](YFCurveKey& k, uint32_t v) { k.SetTangentMode(v); });
}

// --- inserting another curve --------------------------------------------------------------------------

void YFCurve::KeyInsertCurve(const YFCurve& other, YTime start, float derivative, float weight, bool weighted)
{
    YFCurveTangentInfo info;
    info.mDerivative = derivative;
    info.mWeight = weight;
    info.mWeighted = weighted;
    KeyInsertCurveWithTangent(other, start, info);
}

void YFCurve::KeyInsertCurveWithTangent(const YFCurve& other, YTime start, const YFCurveTangentInfo& info)
{
    if (&other == this) {
        // The keys are read while keys are added: insert a copy of them.
        YFCurve copy;
        copy.CopyFrom(*this, true);
        KeyInsertCurveWithTangent(copy, start, info);
        return;
    }
    if (other.mCount == 0)
        return;
    const YTime shift = yfcurve::SatSub(start, other.GetKey(0).GetTime());
    const int total = mCount + other.mCount;
    if (mCount > 0 && GetKey(mCount - 1).GetTime() >= start) {
        ReserveKeys(total);
        int hint = mHint;
        for (int l = 0; l < other.mCount; ++l) {
            const YFCurveKey& source = other.GetKey(l);
            const int w = KeyAdd(yfcurve::SatAdd(source.GetTime(), shift), source, &hint);
            if (w < 0)
                break;
            if (w > 0) {
                // The new key takes over the left side its predecessor held
                // for its old successor.
                const YFCurveKey& p = GetKey(w - 1);
                YFCurveKey& k = GetKey(w);
                k.SetDataFloat(1, p.GetDataFloat(1));
                k.SetDataWord(3, p.GetDataWord(3));
                k.SetTangentWeightMode(p.GetTangentWeightMode(), YFCurveKey::eWeightedNextLeft);
            }
            if (l > 0) {
                KeySetLeftTangentWeight(w, other.KeyGetLeftTangentWeight(l));
                KeySetLeftWeighted(w, other.KeyIsLeftWeighted(l));
                KeySetLeftTangentInfo(w, other.KeyGetLeftTangentInfo(l));
            } else {
                KeySetLeftTangentInfo(w, info);
            }
        }
        EndKeyChanges();
        ClearCache();
        RaiseChangeEvent(eEventKeys, -1);
        return;
    }
    const int had = mCount;
    ReserveKeys(total);
    if (!mBlocks || KeyGetRoom() < total) {
        EnableChangeEvents(true);
        return;
    }
    for (int l = 0; l < other.mCount; ++l) {
        YFCurveKey& k = GetKey(had + l);
        k = other.GetKey(l);
        k.SetTime(yfcurve::SatAdd(k.GetTime(), shift));
    }
    KeySetCount(total);
    {
        RaiseOff off(*this);
        if (had > 0)
            KeySetLeftTangentInfo(had, info);
    }
    ClearCache();
    RaiseChangeEvent(eEventKeys, -1);
}

// --- copies ----------------------------------------------------------------------------------------------

void YFCurve::CopyFrom(const YFCurve& other, bool withKeys)
{
    if (&other == this)
        return;
    const int count = withKeys ? other.mCount : 0;
    const bool room = PrepareCopy(count);
    if (room) {
        // Whole blocks, as far as both hold them: a short block takes what
        // it has room for and leaves the rest of a longer one zero, as the
        // places past the source's keys are.
        const int blocks = (count - 1) / kKeysPerBlock + 1;
        for (int b = 0; b < blocks; ++b) {
            const size_t mine = BlockBytes(b), theirs = other.BlockBytes(b);
            auto* block = reinterpret_cast<unsigned char*>(mBlocks[b]);
            std::memcpy(block, other.mBlocks[b], std::min(mine, theirs));
            if (mine > theirs)
                std::memset(block + theirs, 0, mine - theirs);
        }
    }
    SetCopiedCount(room ? count : 0);
    FinishCopy(other.SettingsForCopy());
}

void YFCurve::KeyEndRewrite(int count)
{
    count = std::min(count, mCount);
    if (count > 0) {
        // A copy brings whole blocks of a curve holding just the keys, whose
        // places past the last key are as the pool gave them: zero.
        const int last = (count - 1) / kKeysPerBlock, used = count - last * kKeysPerBlock;
        std::memset(static_cast<void*>(mBlocks[last] + used), 0, BlockBytes(last) - used * sizeof(YFCurveKey));
    }
    // The settings a copy takes from its source are this curve's own as
    // they stand now, with no cached value: a callback run while the count
    // is set may change them, and the copy sets them back afterwards. The
    // keys are written over already: the curve holds its evaluation state
    // when it has settings apart from the defaults, so the end of a rewrite
    // asks for no memory, which might not be there.
    ClearCache();
    const CopiedSettings settings = SettingsForCopy();
    // The keys stay where they are: making storage for them gives back only
    // the blocks past the last one and moves the block table.
    const bool room = PrepareCopy(count);
    SetCopiedCount(room ? count : 0);
    FinishCopy(settings);
}

bool YFCurve::PrepareCopy(int count)
{
    if (count <= 0) {
        RaiseOff off(*this);
        KeyClear();
        return false;
    }
    // The blocks held are reused: copying a long curve over another
    // touches no fresh memory.
    ClearCache();
    ResizeStorage(count);
    KeyGrow(count);
    return mBlocks && KeyGetRoom() >= count;
}

void YFCurve::SetCopiedCount(int count)
{
    if (count > 0) {
        const bool deliver = AreChangeEventsEnabled();
        KeySetCount(count);
        EnableChangeEvents(deliver);
    }
}

YFCurve::CopiedSettings YFCurve::SettingsForCopy() const
{
    CopiedSettings s;
    s.value = mValue;
    std::memcpy(s.color, mColor, sizeof mColor);
    s.cacheTime = mCacheTime;
    s.cacheValue = mCacheValue;
    s.held = mEvaluation != nullptr;
    s.tag = GetTag();
    s.preType = GetPreExtrapolation();
    s.preCount = GetPreExtrapolationCount();
    s.postType = GetPostExtrapolation();
    s.postCount = GetPostExtrapolationCount();
    return s;
}

void YFCurve::FinishCopy(const CopiedSettings& settings)
{
    mValue = settings.value;
    std::memcpy(mColor, settings.color, sizeof mColor);
    SetCache(settings.cacheTime, settings.cacheValue);
    // Neither curve holds anything but the defaults: nothing to make.
    if (mEvaluation || settings.held) {
        EvaluationState& to = Evaluation();
        to.tag = settings.tag;
        to.preType = settings.preType;
        to.preCount = settings.preCount;
        to.postType = settings.postType;
        to.postCount = settings.postCount;
    }
    ++mChangeCounter;
    RaiseChangeEvent(eEventKeys, -1);
}

void YFCurve::CopyTagFrom(const YFCurve& other)
{
    mCacheTime = other.mCacheTime;
    mCacheValue = other.mCacheValue;
    // Neither curve holds anything but the defaults: nothing to make.
    if (!mEvaluation && !other.mEvaluation)
        return;
    Evaluation().tag = other.GetTag();
}

YFCurve* YFCurve::Clone(YTime start, YTime stop) const
{
    // Held until it is whole: a copy that runs out of memory is freed.
    std::unique_ptr<YFCurve> copy(Create());
    if (start == kMinusInfinity && stop == kPlusInfinity) {
        copy->CopyFrom(*this, true);
        return copy.release();
    }
    copy->mValue = mValue;
    copy->CopyTagFrom(*this);
    copy->mChangeCounter = mChangeCounter;
    return copy.release();
}

// --- replacing a span --------------------------------------------------------------------------------------

// How the keys taken into a span change: plain, offset (a inside the span, b
// after it, each value mirrored about its offset when asked) or scaled (by a
// at the start of the span to b at its end).
struct YFCurve::SpanEdit {
    enum EMode { ePlain, eOffset, eScaled };
    EMode mode;
    float a, b;
    bool mirror, mirrorAfter;
};

namespace {

void NegateSlopes(YFCurveKey& k)
{
    if (IsCubicUserOrBreak(k)) {
        k.SetDataFloat(0, -k.GetDataFloat(0));
        k.SetDataFloat(1, -k.GetDataFloat(1));
    }
}

void NegateNextLeft(YFCurveKey& k)
{
    if (IsCubicUserOrBreak(k))
        k.SetDataFloat(1, -k.GetDataFloat(1));
}

// The key's value plus offset, or mirrored about offset (its slopes turned).
void OffsetKey(YFCurveKey& k, float offset, bool mirror)
{
    if (mirror) {
        k.SetValue(offset - k.GetValue());
        NegateSlopes(k);
    } else {
        k.SetValue(k.GetValue() + offset);
    }
}

bool Offsets(float offset) { return std::fabs(offset) > 1e-7f; }

} // namespace

void YFCurve::ReplaceSpan(const YFCurve& other, YTime start, YTime stop, bool useGivenTimes, bool addBoundaryKeys,
                          const SpanEdit& edit)
{
    if (&other == this) {
        // The span is emptied before the keys are read: replace from a copy.
        YFCurve copy;
        copy.CopyFrom(*this, true);
        ReplaceSpan(copy, start, stop, useGivenTimes, addBoundaryKeys, edit);
        return;
    }
    BeginKeyChanges();
    const int first = other.LocateSpan(start, stop, useGivenTimes);
    double x = KeyFind(start);
    const int g = x < 0.0 ? 0 : static_cast<int>(std::ceil(x));
    const double dLeft = EvaluateLeftDerivative(start);
    const double dRight = EvaluateRightDerivative(stop);
    KeyRemoveBetween(OneTickBefore(start), OneTickAfter(stop));
    if (other.mCount == 0) {
        if (addBoundaryKeys)
            SetSpanBoundaryKeys(start, stop, other.mValue);
    } else {
        ClearCache();
        int firstAdded = -1, lastAdded = -1;
        AddSpanKeys(other, first, start, stop, edit, firstAdded, lastAdded);
        if (edit.mode == SpanEdit::eOffset && lastAdded >= 0)
            OffsetAroundSpan(firstAdded, lastAdded, edit);
        KeepSpanDerivatives(g, start, stop, lastAdded, dLeft, dRight);
    }
    ClearCache();
    RaiseChangeEvent(eEventKeys, -1);
    EndKeyChanges();
}

int YFCurve::LocateSpan(YTime& start, YTime& stop, bool useGivenTimes) const
{
    if (mCount == 0)
        return -1;
    const YTime s = start == kMinusInfinity ? GetKey(0).GetTime() : start;
    const YTime e = stop == kPlusInfinity ? GetKey(mCount - 1).GetTime() : stop;
    int hint = 0;
    int first = std::min(static_cast<int>(std::ceil(FindIndex(s, hint))), mCount - 1);
    const int last = std::min(static_cast<int>(std::floor(FindIndex(e, hint))), mCount - 1);
    first = std::max(first, 0);
    if (!useGivenTimes && first <= last && last >= 0) {
        start = GetKey(first).GetTime();
        stop = GetKey(last).GetTime();
    }
    return first;
}

void YFCurve::SetSpanBoundaryKeys(YTime start, YTime stop, float value)
{
    const uint32_t cubic = YFCurveKey::eInterpolationCubic, user = YFCurveKey::eTangentUser;
    // A time one tick outside that reaches plus infinity leaves the
    // cache empty and sets no key.
    if (start != kMinusInfinity) {
        EvaluateCached(OneTickBefore(start));
        static_cast<void>(KeySetAtTime(nullptr, cubic, user, false, true));
    }
    if (stop != kPlusInfinity) {
        EvaluateCached(OneTickAfter(stop));
        static_cast<void>(KeySetAtTime(nullptr, cubic, user, false, true));
    }
    int startKey = -1, stopKey = -1;
    SetCache(start, value);
    if (KeySetAtTime(&startKey, cubic, user, false, true) != 0)
        startKey = -1;
    SetCache(stop, value);
    if (KeySetAtTime(&stopKey, cubic, user, false, true) != 0)
        stopKey = -1;
    if (start != kMinusInfinity && startKey >= 0) {
        int hint = 0;
        startKey = static_cast<int>(FindIndex(start, hint));
        if (startKey > 0)
            GetKey(startKey - 1).SetDataFloat(1, 0.0f);
        GetKey(startKey).SetDataFloat(0, 0.0f);
    }
    if (stop != kPlusInfinity && stopKey >= 0) {
        int hint = 0;
        stopKey = static_cast<int>(FindIndex(stop, hint));
        GetKey(stopKey).SetDataFloat(0, 0.0f);
        if (stopKey > 0)
            GetKey(stopKey - 1).SetDataFloat(1, 0.0f);
    }
}

void YFCurve::AddSpanKeys(const YFCurve& other, int first, YTime start, YTime stop, const SpanEdit& edit,
                          int& firstAdded, int& lastAdded)
{
    const double span = ytick::DifferenceToDouble(start.Get(), stop.Get());
    for (int l = first; l >= 0 && l < other.mCount && other.GetKey(l).GetTime() <= stop; ++l) {
        YFCurveKey k = other.GetKey(l);
        if (edit.mode == SpanEdit::eOffset && Offsets(edit.a)) {
            OffsetKey(k, edit.a, edit.mirror);
        } else if (edit.mode == SpanEdit::eScaled) {
            const float u = span != 0 ? static_cast<float>(ytick::DifferenceToDouble(start.Get(), k.GetTime().Get()) / span)
                                      : 0.0f;
            k.SetValue(k.GetValue() * ((1.0f - u) * edit.a + u * edit.b));
        }
        const int w = KeyAdd(k.GetTime(), k);
        if (w < 0)
            break;
        if (firstAdded < 0 || w < firstAdded)
            firstAdded = w;
        lastAdded = w;
    }
}

void YFCurve::OffsetAroundSpan(int firstAdded, int lastAdded, const SpanEdit& edit)
{
    if (Offsets(edit.a) && edit.mirror && firstAdded > 0)
        NegateNextLeft(GetKey(firstAdded - 1));
    if (!Offsets(edit.b))
        return;
    for (int i = lastAdded + 1; i < mCount; ++i)
        OffsetKey(GetKey(i), edit.b, edit.mirrorAfter);
    if (edit.mirrorAfter)
        NegateNextLeft(GetKey(lastAdded));
}

void YFCurve::KeepSpanDerivatives(int g, YTime start, YTime stop, int lastAdded, double dLeft, double dRight)
{
    const uint32_t keeps = YFCurveKey::eTangentUser | YFCurveKey::eTangentAuto;
    if (start != kMinusInfinity && g < mCount && GetKey(g).GetTime() <= stop) {
        const int target = GetKey(g).GetTime() >= start ? g : g + 1;
        if (target < mCount && (GetKey(target).GetTangentMode() & keeps))
            KeySetLeftDerivative(target, static_cast<float>(dLeft));
    }
    if (stop != kPlusInfinity && lastAdded >= 0 && (GetKey(lastAdded).GetTangentMode() & keeps))
        KeySetRightDerivative(lastAdded, static_cast<float>(dRight));
}

void YFCurve::Replace(const YFCurve& other, YTime start, YTime stop, bool useGivenTimes, bool addBoundaryKeys)
{
    ReplaceSpan(other, start, stop, useGivenTimes, addBoundaryKeys, {SpanEdit::ePlain, 0.0f, 0.0f, false, false});
}

void YFCurve::ReplaceOffset(const YFCurve& other, YTime start, YTime stop, float valueOffset, float offsetAfter,
                            bool mirror, bool mirrorAfter, bool useGivenTimes, bool addBoundaryKeys)
{
    ReplaceSpan(other, start, stop, useGivenTimes, addBoundaryKeys,
                {SpanEdit::eOffset, valueOffset, offsetAfter, mirror, mirrorAfter});
}

void YFCurve::ReplaceScaled(const YFCurve& other, YTime start, YTime stop, float scaleAtStart, float scaleAtStop,
                            bool useGivenTimes, bool addBoundaryKeys)
{
    ReplaceSpan(other, start, stop, useGivenTimes, addBoundaryKeys,
                {SpanEdit::eScaled, scaleAtStart, scaleAtStop, false, false});
}
