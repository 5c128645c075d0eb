// An animation curve: one animated scalar channel.
//
// YFCurve holds a time-ordered sequence of keys (YFCurveKey) in blocks of 25,
// a value used when it has no keys, pre- and post-extrapolation settings, a
// display colour, a one-entry evaluation cache and change notification to
// its own callbacks. It is not a scene object: a curve node or a filter owns
// it (YFCurve::Create / YFCurve::Destroy, or a plain member).
//
// Source files by concern: YFCurve.cpp (storage, settings, events),
// YFCurveTangents.cpp (derivatives, auto parameters, weights),
// YFCurveEvaluate.cpp (search, extrapolation, values), YFCurveEdit.cpp (key
// editing) and YFCurveStore.cpp (the native file).
//
// Events: each change raises a typed event into one pending record; while
// delivery is held (BeginKeyChanges, ReserveKeys) the record merges every
// change and is delivered once. Callbacks may add or remove callbacks, and
// may destroy other curves or this one, while they run.
//
// Index arguments of the key accessors are not checked (callers keep them in
// 0 to count - 1); the editing operations check what they document.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "animation/YFCurveKey.h"
#include "kernel/YCompiler.h"
#include "kernel/YEditEpoch.h"
#include "kernel/YInlineFirstArray.h"
#include "kernel/YListenerList.h"
#include "kernel/YTickMath.h"
#include "kernel/YTime.h"

class YMoxFieldFile;
class YFCurve;


// Changes raised but not yet delivered.
struct YFCurveEventRecord {
    uint32_t mType = 0;     // OR of the event types merged
    uint8_t mReserved = 0;
    int32_t mFirstIndex = -1;
    int32_t mLastIndex = -1;
    int32_t mCount = 0;
    void Reset()
    {
        mType = 0;
        mFirstIndex = -1;
        mLastIndex = -1;
        mCount = 0;
    }
};

typedef void (*YFCurveCallback)(YFCurve* curve, YFCurveEventRecord* record, void* data);

namespace yfcurve {

// The cubic Bezier with control values p0 to p3 at fraction f, by repeated
// linear interpolation in single precision: the value of every unweighted
// cubic segment.
inline float Bezier(float p0, float p1, float p2, float p3, float f)
{
    const auto lerp = [f](float a, float b) { return a + (b - a) * f; };
    const float a = lerp(p0, p1), b = lerp(p1, p2), c = lerp(p2, p3);
    const float d = lerp(a, b), e = lerp(b, c);
    return lerp(d, e);
}

} // namespace yfcurve

// One unweighted cubic segment of a curve prepared for evaluation at many
// times (YFCurve::PrepareCubicSegment): no search, no state, no tangents.
struct YFCurveCubicSegment {
    double index = 0.0; // the segment's first key
    int64_t start = 0;  // its time, in ticks
    double span = 1.0;  // seconds to the next key, > 0
    float control[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // The value at a time from the segment's first key to its second, bit
    // for bit what YFCurve::Evaluate gives there (see PrepareCubicSegment):
    // the fractional index as the key search makes it, the keys' own values
    // where it is whole, the Bezier between.
    float ValueAt(int64_t time) const
    {
        const double x = index + ytick::SecondsBetween(start, time) / span;
        if (!(x > index))
            return control[0];
        if (!(x < index + 1.0))
            return control[3];
        return yfcurve::Bezier(control[0], control[1], control[2], control[3], static_cast<float>(x - index));
    }
};

// Not a base class: its destructor is not virtual, so nothing may derive
// from it (and delete a curve through a base pointer).
class YFCurve final {
public:
    // Event types.
    enum EEvent : uint32_t {
        eEventValue = 1,
        eEventKeys = 16,
        eEventSelection = 256,
        eEventDestroy = 512,
        eEventKeyValue = 2048,
    };
    // Extrapolation types.
    enum EExtrapolation {
        eExtrapolationConstant = 1,
        eExtrapolationRepetition = 2,
        eExtrapolationMirror = 3,
        eExtrapolationKeepSlope = 4,
    };

    static constexpr int kKeysPerBlock = 25;
    static constexpr int kBlockBytes = 1024;
    static constexpr int kTableStep = 64;                           // block pointers
    static constexpr int kKeysPerTableStep = kTableStep * kKeysPerBlock; // 1,600
    // The bytes the key memory counts for a table entry, the same on every
    // platform: a step counts 256 bytes.
    static constexpr int kTableEntryBytes = 4;

    YFCurve();
    ~YFCurve();
    YFCurve(const YFCurve&) = delete;
    YFCurve& operator=(const YFCurve&) = delete;

    [[nodiscard]] static YFCurve* Create();
    static void Destroy(YFCurve* curve);

    // --- settings --------------------------------------------------------------
    float GetValue() const { return mValue; }
    void SetValue(float value);
    // SetValue raising no change event: nothing is recorded (no pending
    // record is made) or delivered; the value and the change counter move
    // as SetValue and its event move them.
    void SetValueUnraised(float value)
    {
        const uint8_t raise = mRaiseEvents;
        mRaiseEvents = 0;
        SetValue(value);
        mRaiseEvents = raise;
        mChangeCounter += raise;
    }
    const float* GetColor() const { return mColor; }
    void SetColor(const float* color);
    int GetPreExtrapolation() const { return mEvaluation ? mEvaluation->preType : eExtrapolationConstant; }
    void SetPreExtrapolation(int type);
    int GetPreExtrapolationCount() const { return mEvaluation ? mEvaluation->preCount : 0; }
    void SetPreExtrapolationCount(int count);
    int GetPostExtrapolation() const { return mEvaluation ? mEvaluation->postType : eExtrapolationConstant; }
    void SetPostExtrapolation(int type);
    int GetPostExtrapolationCount() const { return mEvaluation ? mEvaluation->postCount : 0; }
    void SetPostExtrapolationCount(int count);
    int GetTag() const { return mEvaluation ? mEvaluation->tag : 0; }
    // Makes the state that evaluation and extrapolation keep (made on first
    // use otherwise) now: std::bad_alloc without memory for it. A caller
    // that must not run out of memory half way through editing keys calls
    // it first; nothing else changes.
    void PrepareEvaluation() const { static_cast<void>(Evaluation()); }
    void SetTag(int tag)
    {
        if (tag != 0 || mEvaluation)
            Evaluation().tag = tag;
    }

    // --- keys --------------------------------------------------------------------
    int KeyGetCount() const { return mCount; }
    // A key to read or write in place.
    // The writable form counts as an edit of the keys (the kept segment of
    // the evaluation is made again, the edit epoch moves); a reference kept
    // across an evaluation and written later needs ClearCache.
    YFCurveKey& GetKey(int index)
    {
        ++mKeyEdits;
        yedit::Advance();
        return mBlocks[index / kKeysPerBlock][index % kKeysPerBlock];
    }
    const YFCurveKey& GetKey(int index) const { return mBlocks[index / kKeysPerBlock][index % kKeysPerBlock]; }
    YFCurveKey KeyGet(int index) const { return GetKey(index); }
    // 0, or 1 when the record's time would break the order (key unchanged).
    [[nodiscard]] int KeySetRecord(int index, const YFCurveKey& record);
    [[nodiscard]] int KeySetFromCurve(int index, const YFCurve& other, int otherIndex);
    void KeySet(int index, YTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                float data0, float data1, uint32_t weightMode = YFCurveKey::eWeightedNone,
                float weight2 = 1.0f / 3.0f, float weight3 = 1.0f / 3.0f, float velocity4 = 0.0f,
                float velocity5 = 0.0f);
    void KeySetTCB(int index, YTime time, float value, float tension = 0.0f, float continuity = 0.0f,
                   float bias = 0.0f);
    void KeyClear();

    // Per-key forms of the record operations (no events, no cache change).
    void KeyInit(int i) { GetKey(i).Init(); }
    uint32_t KeyGetInterpolation(int i) const { return GetKey(i).GetInterpolation(); }
    void KeySetInterpolation(int i, uint32_t interpolation) { GetKey(i).SetInterpolation(interpolation); }
    uint32_t KeyGetConstantMode(int i) const { return GetKey(i).GetConstantMode(); }
    void KeySetConstantMode(int i, uint32_t mode) { GetKey(i).SetConstantMode(mode); }
    uint32_t KeyGetTangentMode(int i) const { return GetKey(i).GetTangentMode(); }
    void KeySetTangentMode(int i, uint32_t mode) { GetKey(i).SetTangentMode(mode); }
    uint32_t KeyGetTangentWeightMode(int i) const { return GetKey(i).GetTangentWeightMode(); }
    void KeySetTangentWeightMode(int i, uint32_t bits, uint32_t mask = YFCurveKey::eWeightedAll)
    {
        GetKey(i).SetTangentWeightMode(bits, mask);
    }
    uint32_t KeyGetTangentVelocityMode(int i) const { return GetKey(i).GetTangentVelocityMode(); }
    void KeySetTangentVelocityMode(int i, uint32_t bits, uint32_t mask = YFCurveKey::eVelocityAll)
    {
        GetKey(i).SetTangentVelocityMode(bits, mask);
    }
    float KeyGetDataFloat(int i, int index) const { return GetKey(i).GetDataFloat(index); }
    void KeySetDataFloat(int i, int index, float v) { GetKey(i).SetDataFloat(index, v); }
    int16_t KeyGetDataWord(int i, int index) const { return GetKey(i).GetDataWord(index); }
    float KeyGetDataDirect(int i, int index) const { return GetKey(i).GetDataDirect(index); }
    void KeySetDataDirect(int i, int index, float v) { GetKey(i).SetDataDirect(index, v); }
    float* KeyGetDataPointer(int i) { return GetKey(i).GetDataPointer(); }
    void KeyMulDerivatives(int i, float factor) { GetKey(i).MulDerivatives(factor); }
    float KeyGetValue(int i) const { return GetKey(i).GetValue(); }
    // These three raise event 2048 with the index and empty the cache.
    void KeySetValue(int i, float value);
    void KeyIncValue(int i, float delta);
    void KeyMulValue(int i, float factor);
    YTime KeyGetTime(int i) const { return GetKey(i).GetTime(); }
    void KeySetTime(int i, YTime time) { GetKey(i).SetTime(time); }
    void KeyIncTime(int i, YTime delta) { GetKey(i).IncTime(delta); }
    bool KeyGetSelected(int i) const { return GetKey(i).GetSelected(); }
    void KeySetSelected(int i, bool on) { GetKey(i).SetSelected(on); }
    bool KeyGetEditFlag(int i) const { return GetKey(i).GetEditFlag(); }
    void KeySetEditFlag(int i, bool on) { GetKey(i).SetEditFlag(on); }
    uint32_t KeyGetDisplayBits(int i) const { return GetKey(i).GetDisplayBits(); }
    void KeySetDisplayBits(int i, uint32_t bits) { GetKey(i).SetDisplayBits(bits); }
    bool KeyGetBreak(int i) const { return GetKey(i).GetBreak(); }
    void KeySetBreak(int i, bool on) { GetKey(i).SetBreak(on); }

    // Bulk loading: hold events and make room for n keys; write the records
    // through GetKey in time order; KeySetCount(n) then sets the count and
    // delivers the held events.
    void ReserveKeys(int count);
    void KeySetCount(int count);
    void BeginKeyChanges() { EnableChangeEvents(false); }
    void EndKeyChanges();

    // --- events --------------------------------------------------------------------
    void RaiseChangeEvent(uint32_t type, int index);
    void EnableChangeEvents(bool on);
    bool AreChangeEventsEnabled() const { return mDeliverEvents != 0; }
    // Switches recording off (0) or on; the editing operations work silently
    // and raise a summary afterwards.
    void EnableRaiseEvents(bool on) { mRaiseEvents = on ? 1 : 0; }
    bool AreRaiseEventsEnabled() const { return mRaiseEvents != 0; }
    void ResetEventRecord()
    {
        mPending.reset();
        mLostEvents = 0;
    }
    const YFCurveEventRecord& GetPendingEvent() const;
    void AddChangeCallback(YFCurveCallback callback, void* data);
    void RemoveChangeCallback(YFCurveCallback callback, void* data);
    int GetChangeCallbackCount() const { return mCallbacks.GetCount(); }
    uint32_t GetChangeCount() const { return mChangeCounter & 0xFFFF; }
    uint32_t GetChangeCounter() const { return mChangeCounter; }

    // --- selection -------------------------------------------------------------------
    int KeyGetSelectedCount() const;
    void KeySelectAll();
    void KeyUnselectAll();
    void KeyClearDisplayBits();

    // --- storage ---------------------------------------------------------------------
    // Room for n keys (the count is unchanged); KeyGetRoom tells how many
    // it made when memory ran short.
    void KeyGrow(int count);
    void KeyShrink();
    bool KeyCheckStorage() const;
    int GetCapacity() const { return mCapacity; }
    int GetLastBlock() const { return mLastBlock; }
    // Keys the blocks held can take without growing. A curve whose keys fit
    // one block holds a first block sized for them (the room of up to
    // kMostShortKeys keys), made a full block once a key beyond it is
    // asked for: key i is still slot i % 25 of block i / 25, but the first
    // block may end before slot 24.
    int KeyGetRoom() const { return mFirstRoom != 0 ? mFirstRoom : (mLastBlock + 1) * kKeysPerBlock; }
    // Keys block b holds room for (0 for a block not held).
    int GetBlockRoom(int block) const
    {
        return block < 0 || block > mLastBlock ? 0 : block == 0 && mFirstRoom != 0 ? mFirstRoom : kKeysPerBlock;
    }
    static constexpr int kMostShortKeys = 16;
    // The block holding key index * 25 (for storage checks); null for an
    // entry past the table's reach.
    const YFCurveKey* GetBlock(int block) const
    {
        return mBlocks && block >= 0 && block < TableEntries() ? mBlocks[block] : nullptr;
    }
    // Bytes of key blocks and block tables held by every curve of the
    // process, at 1,024 bytes a block and 256 a table step, however little
    // a short curve holds.
    static int64_t GetKeyMemory();
    // Starts fetching what giving the keys back reads first (the block
    // table), for a caller about to destroy the curve after other work.
    void PrefetchStorage() const;
    // The minimum distance a moved key keeps from the neighbour it approaches.
    static YTime GetMinimumKeyStep();

    // --- tangents ----------------------------------------------------------------------
    double KeyGetLeftDerivative(int i) const;
    double KeyGetRightDerivative(int i) const;
    double KeyGetLeftAuto(int i) const;
    double KeyGetRightAuto(int i) const;
    void KeySetLeftDerivative(int i, float derivative);
    void KeySetRightDerivative(int i, float derivative);
    void KeySetLeftAuto(int i, float parameter);
    void KeySetRightAuto(int i, float parameter);
    void KeyIncLeftDerivative(int i, float delta);
    void KeyIncRightDerivative(int i, float delta);
    void KeyMulDerivative(int i, float factor);

    // A side's weight lives on the cubic key before it (left) or on the key
    // itself (right); a TCB key holds none (its bias lies in the weight
    // words), so setting a weight there changes nothing.
    bool KeyIsLeftWeighted(int i) const;
    bool KeyIsRightWeighted(int i) const;
    void KeySetLeftWeighted(int i, bool on);
    void KeySetRightWeighted(int i, bool on);
    float KeyGetLeftTangentWeight(int i) const;
    float KeyGetRightTangentWeight(int i) const;
    void KeySetLeftTangentWeight(int i, float weight);
    void KeySetRightTangentWeight(int i, float weight);

    bool KeyIsLeftVelocity(int i) const;
    bool KeyIsRightVelocity(int i) const;
    void KeySetLeftVelocityMode(int i, bool on);
    void KeySetRightVelocityMode(int i, bool on);
    float KeyGetLeftVelocity(int i) const;
    float KeyGetRightVelocity(int i) const;
    void KeySetLeftVelocity(int i, float velocity);
    void KeySetRightVelocity(int i, float velocity);

    YFCurveTangentInfo KeyGetLeftTangentInfo(int i) const;
    YFCurveTangentInfo KeyGetRightTangentInfo(int i) const;
    void KeySetLeftTangentInfo(int i, const YFCurveTangentInfo& info);
    void KeySetRightTangentInfo(int i, const YFCurveTangentInfo& info);

    float KeyGetRightBezierTangent(int i) const;
    float KeyGetLeftBezierTangent(int i) const;
    void KeySetRightBezierTangent(int i, float value);
    void KeySetLeftBezierTangent(int i, float value);
    bool KeyIsPlainAuto(int i) const;

    // --- evaluation ----------------------------------------------------------------------
    // A null hint uses the curve's own index hint.
    double KeyFind(YTime time, int* hint = nullptr);
    double KeyFindExtrapolated(YTime time, int* hint = nullptr);
    float EvaluateIndex(double index);
    float Evaluate(YTime time, int* hint = nullptr);
    // Start fetching what Evaluate reads first, for a caller about to
    // evaluate several curves whose memory is far, so that their reads
    // overlap instead of following one another: the curve's own fields,
    // then (once they have arrived) its kept segment. Always inlined: the
    // compiler takes a call that only prefetches for one without effects
    // and drops it.
    Y_ALWAYS_INLINE void PrefetchEvaluate() const
    {
        // The fields Evaluate reads span up to three lines of a curve: the
        // count's, the evaluation state's pointer's and the edit count's.
        Y_PREFETCH(&mCount);
        Y_PREFETCH(&mEvaluation);
        Y_PREFETCH(&mKeyEdits);
    }
    Y_ALWAYS_INLINE void PrefetchEvaluateSegment() const
    {
        if (const EvaluationState* state = mEvaluation.get()) {
            Y_PREFETCH(&state->segment);
            Y_PREFETCH(reinterpret_cast<const char*>(&state->segment + 1) - 1);
        }
    }
    // Segment i, from key i to key i + 1, for YFCurveCubicSegment::ValueAt:
    // false (and the segment untouched) unless key i is an unweighted cubic
    // key before key i + 1. On a curve whose keys are in strictly ascending
    // time order (two keys, for one) ValueAt then gives what Evaluate gives
    // at every time of the segment, while the keys and the settings their
    // tangents read stay as they are.
    [[nodiscard]] bool PrepareCubicSegment(int i, YFCurveCubicSegment* segment) const;
    float EvaluateCached(YTime time, int* hint = nullptr);
    void ClearCache()
    {
        mCacheTime = YTime(YTime::kInfinite);
        mCacheValue = 0.0f;
        if (mEvaluation)
            mEvaluation->segment.index = -1;
        ++mKeyEdits;
        yedit::Advance();
    }
    void SetCache(YTime time, float value)
    {
        mCacheTime = time;
        mCacheValue = value;
    }
    bool IsCacheValid() const { return mCacheTime != YTime(YTime::kInfinite); }
    float GetCacheValue() const { return mCacheValue; }
    YTime GetCacheTime() const { return mCacheTime; }
    double EvaluateLeftDerivative(YTime time, int* hint = nullptr);
    double EvaluateRightDerivative(YTime time, int* hint = nullptr);
    int KeyFindExtremaTimes(int i, YTime* times);
    int KeyFindExtremaValues(int i, float* values);
    int KeyFindExtrema(int i, YTime* times, float* values);
    YTime KeyGetAveragePeriod(bool* evenly = nullptr, YTime* lastInterval = nullptr,
                              YTime* largest = nullptr) const;
    int KeyGetSpacing(YTime* firstTime, YTime* step) const;
    int KeyGetPeriodCount() const;
    int PeriodIndexToKeyIndex(int j, int* region = nullptr) const;
    YFCurveKey KeyGetAtPeriodIndex(int j) const;
    YTime KeyGetTimeAtPeriodIndex(int j) const;

    // --- editing ---------------------------------------------------------------------------
    int KeyAdd(YTime time, const YFCurveKey& record, int* index = nullptr);
    [[nodiscard]] int KeyAddFromCurve(YTime time, const YFCurve& other, int otherIndex, int* index = nullptr);
    int KeyAppend(YTime time, float value);
    [[nodiscard]] int KeyAddAuto(YTime time, int* hint = nullptr);
    [[nodiscard]] int KeyInsert(YTime time, int* hint = nullptr);
    [[nodiscard]] int KeySetAtTime(int* index, uint32_t interpolation, uint32_t tangentMode, bool linearBreak,
                     bool fullSet, YTime time = YTime(YTime::kInfinite), double tolerance = 0.0);
    int KeyRemoveAt(int i);
    [[nodiscard]] bool KeyRemove(int first, int last);
    bool KeyRemoveBetween(YTime a, YTime b);
    int KeyMove(int i, YTime time);
    int KeyOffset(bool selectedOnly, YTime timeOffset, float valueOffset);
    int KeySetValueAll(bool selectedOnly, float value);
    int KeyScaleValue(bool selectedOnly, float factor);
    int ScaleValues(bool selectedOnly, float factor);
    int KeyScaleDerivatives(bool selectedOnly, float factor);
    void KeySetInterpolationAll(bool selectedOnly, uint32_t interpolation);
    void KeySetTangentModeAll(bool selectedOnly, uint32_t tangentMode);
    void KeyInsertCurve(const YFCurve& other, YTime start, float derivative, float weight, bool weighted);
    void KeyInsertCurveWithTangent(const YFCurve& other, YTime start, const YFCurveTangentInfo& info);
    void CopyFrom(const YFCurve& other, bool withKeys);
    // Sets the keys to `count` keys made one after another, in the storage
    // already held, ending as CopyFrom of a curve holding them leaves this
    // one. make(context, k) gives key k; it may read and evaluate this curve
    // as it was, at times from the time of the key it gives up to the last
    // key's, with the key times increasing from the first key's time. A
    // made key goes in place once no later evaluation reads the key there.
    // False, keys unchanged, when there is no room for `count` keys.
    using KeyMaker = YFCurveKey (*)(void* context, int k);
    [[nodiscard]] bool KeyReplaceByMade(int count, KeyMaker make, void* context);
    // Ends a rewrite of the keys in place: the first `count` keys, written
    // through GetKey over the keys there, become the curve's keys (a count
    // past the keys held counts as the keys held; one below 1 leaves none),
    // and the curve ends as CopyFrom of a curve holding just them and this
    // curve's settings leaves it: the last key's block zero past the last
    // key, the blocks past it given back, no cached value, the same changes
    // counted and delivered.
    void KeyEndRewrite(int count);
    [[nodiscard]] YFCurve* Clone(YTime start, YTime stop) const;
    void Replace(const YFCurve& other, YTime start, YTime stop, bool useGivenTimes, bool addBoundaryKeys);
    void ReplaceOffset(const YFCurve& other, YTime start, YTime stop, float valueOffset,
                       float offsetAfter, bool mirror, bool mirrorAfter, bool useGivenTimes,
                       bool addBoundaryKeys);
    void ReplaceScaled(const YFCurve& other, YTime start, YTime stop, float scaleAtStart,
                       float scaleAtStop, bool useGivenTimes, bool addBoundaryKeys);

    // --- native file ------------------------------------------------------------------------
    int Store(YMoxFieldFile& file, bool defaultOnly = false, bool withColor = false,
              bool autoAsUser = false) const;
    // The caller has selected the "Default" field.
    int Retrieve(YMoxFieldFile& file, bool defaultOnly = false, bool withColor = false);
    // 1 when there is no "Default" field.
    [[nodiscard]] int RetrieveDefault(YMoxFieldFile& file, bool defaultOnly = false, bool withColor = false);
    // The given curve cleared and read, or a new one (owned by the caller);
    // null without a "Default" field.
    [[nodiscard]] static YFCurve* RetrieveCurve(YMoxFieldFile& file, YFCurve* curve, bool defaultOnly = false,
                                  bool withColor = false);
    [[nodiscard]] static YFCurve* RetrieveNewCurve(YMoxFieldFile& file, bool defaultOnly = false, bool withColor = false);

private:
    // The segment evaluated last (index -1: none): its key times, the
    // times of the first and last keys, and what its value at a fraction
    // needs. It holds while the key edit count and the key count are those
    // it was made with (and, when a TCB key is among its keys, the TCB
    // switch): playback finds its time inside it by comparing ticks. Every
    // ClearCache also bumps the edit count.
    struct SegmentCache {
        enum EKind : uint8_t { eHold, eLinear, eCubic, eWeighted, eZero };
        uint64_t edits = ~uint64_t(0);
        int index = -1;
        int count = 0;
        int64_t start = 0, end = 0;  // ticks of keys index and index + 1
        int64_t first = 0, last = 0; // ticks of the first and last keys
        double span = 0.0;           // seconds from start to end
        EKind kind = eZero;
        bool tcbSwitch = false;
        bool switchMatters = false;
        bool quick = false; // playback may find a time in it by ticks alone
        float control[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float rightWeight = 0.0f;
        float leftWeight = 0.0f;
    };
    const YFCurveKey& KeyAt(int index) const { return GetKey(index); }

    struct Callback {
        YFCurveCallback function;
        void* data;
    };

    // The changes pending, taken out (an empty record when none are).
    YFCurveEventRecord TakePending();
    void Deliver(const YFCurveEventRecord& record);
    // The other curve's tag and cached value.
    void CopyTagFrom(const YFCurve& other);
    // What a copy takes of a curve besides its keys: the no-key value, the
    // colour, the cached value, and the tag and extrapolation (held apart
    // only once the curve has made its evaluation state; the defaults
    // otherwise). Plain values: taking and setting them asks for no memory
    // where the curve setting them holds its state already.
    struct CopiedSettings {
        float value;
        float color[3];
        YTime cacheTime;
        float cacheValue;
        bool held;
        int tag, preType, preCount, postType, postCount;
    };
    CopiedSettings SettingsForCopy() const;
    // A copy of `count` keys (CopyFrom, KeyEndRewrite), step by step: no
    // keys (count 0), or storage for them as a cleared curve grown to them
    // holds, made from the blocks held (false when there is no room); then,
    // with the keys in place, their count (0: none), delivering the held
    // events and leaving delivery as it was; then the settings set and one
    // change of the keys raised.
    [[nodiscard]] bool PrepareCopy(int count);
    void SetCopiedCount(int count);
    void FinishCopy(const CopiedSettings& settings);
    // Silences recording for the life of the object.
    class SilentScope;

    void FreeStorage();
    // Entries the block table holds: a short block's table is its one
    // entry; a table of whole blocks has the capacity's entries.
    int TableEntries() const { return mFirstRoom != 0 ? 1 : mCapacity / kKeysPerBlock; }
    // A short block with room for `room` keys (at most kMostShortKeys), the
    // keys of the short block held moved into it; false when there is no
    // memory for it (the storage is as it was).
    [[nodiscard]] bool MakeShortBlock(int room);
    // The short block's keys moved into a whole block under a table of one
    // step; false when there is no memory for them (the storage is as it
    // was).
    [[nodiscard]] bool MakeWholeFirstBlock();
    // A whole first block, the only block, holding few keys made short
    // (kept whole when there is no memory for the short one).
    void FoldShortStorage();
    // Bytes block b holds (it is held).
    size_t BlockBytes(int block) const
    {
        return static_cast<size_t>(GetBlockRoom(block)) * sizeof(YFCurveKey);
    }
    // No keys, and the storage a cleared curve grown to `count` keys has,
    // made from the blocks already held where they suffice. Without memory
    // for a smaller block table the larger one held stays, with the blocks
    // up to the last key's and what they hold.
    void ResizeStorage(int count);
    // Frees one key block and counts it off the key memory.
    static void ReleaseBlock(YFCurveKey* block);
    // Segment helpers (YFCurveEvaluate.cpp).
    float EvaluateSegment(int i, double fraction) const;
    void KeepSegment(int i) const;
    float SegmentValue(double fraction) const;
    // Evaluate after a search for the key (the time is not inside the kept
    // segment).
    float EvaluateSearched(YTime time, int& hint);
    // The key search with an explicit hint; only the hint changes.
    double FindIndex(YTime time, int& hint) const;
    // The first key in [lo, hi) whose time is after the given one (with
    // `atOrAfter`, at or after it); hi when there is none.
    int KeyBound(int64_t time, bool atOrAfter, int lo, int hi) const;
    // True when the block starts list the keys as they are, made again
    // once the bisections since the keys last changed pay for it.
    bool BlockStartsReady() const;
    double DeltaSeconds(int a, int b) const;
    void SegmentDerivatives(int i, double& right, double& left) const;
    // The Bezier control values of unweighted cubic segment i, whose span
    // is `span` seconds.
    void CubicControl(int i, double span, float* control) const;
    // Every key's time and every segment's control values, for evaluation
    // at times that jump about: a bisection over the flat times finds the
    // segment, and its values need no tangents. Held only by long curves
    // of strictly ascending keys whose segments are all unweighted cubic
    // and hold no TCB key (so that no setting outside the keys shapes
    // them); made once the searches since the keys last changed pay for
    // it. Valid while the edit count and the key count are those it was
    // made with.
    struct SegmentTable {
        std::unique_ptr<int64_t[]> times;
        std::unique_ptr<float[]> control; // 4 per segment
        int room = 0;                     // keys the arrays hold
        uint64_t edits = ~uint64_t(0);
        int count = -1;
        int searches = 0; // searches that bisected since the keys last changed
        bool valid = false;
    };
    // The table when it lists the keys as they are (made when it pays), or
    // null.
    const SegmentTable* ReadySegmentTable();
    // The table's state of a curve long enough for one, made on first use;
    // null when there is no memory for it.
    SegmentTable* SegmentTableState();
    [[nodiscard]] bool MakeSegmentTable(SegmentTable& table) const;
    // Evaluate at a time inside the keys through the table: the value,
    // hint and kept segment the search and EvaluateIndex give.
    float EvaluateTabled(const SegmentTable& table, int64_t time, int& hint);
    // Replacing a span (YFCurveEdit.cpp), step by step: where the span's
    // keys lie in the source curve, the flat keys an empty source leaves at
    // its ends, the source's keys added, the offset around them, and the
    // derivatives the span's ends keep.
    struct SpanEdit;
    void ReplaceSpan(const YFCurve& other, YTime start, YTime stop, bool useGivenTimes, bool addBoundaryKeys,
                     const SpanEdit& edit);
    // The first key at or after start (-1 without keys); without
    // useGivenTimes, start and stop become the times of the span's first and
    // last keys. Infinities stand for the times of the curve's ends.
    int LocateSpan(YTime& start, YTime& stop, bool useGivenTimes) const;
    void SetSpanBoundaryKeys(YTime start, YTime stop, float value);
    void AddSpanKeys(const YFCurve& other, int first, YTime start, YTime stop, const SpanEdit& edit,
                     int& firstAdded, int& lastAdded);
    void OffsetAroundSpan(int firstAdded, int lastAdded, const SpanEdit& edit);
    void KeepSpanDerivatives(int g, YTime start, YTime stop, int lastAdded, double dLeft, double dRight);
    void MoveKeysUp(int from);
    int MoveKey(int i, YTime time, bool followerTakesMovedSide);
    // Reading (YFCurveStore.cpp).
    // A key to fill in place, recording no edit: the reader writes every
    // key of a read and records the edit once, when it sets the count of
    // keys read (KeySetCount), before anything can read them, instead of
    // once for each key written.
    YFCurveKey& KeyToFill(int index) { return mBlocks[index / kKeysPerBlock][index % kKeysPerBlock]; }
    void ReadKeys(YMoxFieldFile& file, int version, int announced, std::vector<int>& damaged);
    // The steps of ReadKeys over the values of the "Key" field (Values: read
    // through the file, or straight from the bytes it holds).
    template <class Values>
    int ReadKeyList(Values& in, int n, int version, std::vector<int>& damaged);
    // What follows a key's value, by its interpolation letter (k after p,
    // key i); false for an unknown letter or a damaged tangent part.
    template <class Values>
    bool ReadKeyShape(Values& in, YFCurveKey& k, YFCurveKey* p, int i, int version, char letter, char previousLetter);
    template <class Values>
    bool ReadTangent(Values& in, YFCurveKey& k, YFCurveKey* p, int i, int version);
    template <class Values>
    void ReadLegacyCubic(Values& in, YFCurveKey& k, YFCurveKey* p, char letter, char previousLetter);
    void ReadExtrapolation(YMoxFieldFile& file);
    void ConvertLegacyKeys();
    void MoveKeysDown(int from, int by);

    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mValue = 0.0f;
    uint32_t mChangeCounter = 0;
    float mCacheValue = 0.0f;
    YFCurveKey** mBlocks = nullptr; // owned table of owned blocks, or the short block
    int mCount = 0;
    int mCapacity = 0;
    int mLastBlock = -1; // entries 0 .. mLastBlock hold blocks, the rest are null
    // The index hint of calls without one, and the one-entry value cache:
    // kept here because playback and every evaluation of a curve node use
    // them, on curves with keys or without.
    int mHint = 0;
    YTime mCacheTime{YTime::kInfinite};
    uint8_t mDeliverEvents = 1;
    uint8_t mRaiseEvents = 1;
    // The keys a short first block has room for, 0 without one: a curve of
    // up to kMostShortKeys keys holds its table's one entry and its keys in
    // one allocation, the entry pointing at the keys after it.
    uint8_t mFirstRoom = 0;
    // The types of the changes raised while delivery was held that found
    // no memory for the record: the next record delivered carries them as
    // changes of the whole curve (index -1), so that none goes unheard.
    uint32_t mLostEvents = 0;
    // Destroying the curve ends the deliveries running on it. The first
    // callback is held inline: a curve bound to one property allocates
    // nothing for it.
    YListenerList<Callback, YInlineFirstArray<Callback>> mCallbacks;
    // The changes raised while delivery is held, made by the first of them
    // and freed once delivered or reset: a change delivered at once never
    // waits, so most curves hold none.
    std::unique_ptr<YFCurveEventRecord> mPending;
    // The time of each block's first key, for the key search on long
    // curves: a bisection over them finds the block, a second one the key
    // inside it. Valid while the edit count and the key count are those it
    // was made with.
    struct BlockStarts {
        std::unique_ptr<int64_t[]> times;
        int room = 0;  // entries allocated
        uint64_t edits = ~uint64_t(0);
        int count = -1;
        int bisections = 0; // by the search since the keys last changed
        bool valid = false;
    };
    // What few curves need, made on first use: what evaluation keeps
    // between calls (made by the first evaluation between keys), and
    // extrapolation settings and a tag other than the defaults.
    // Most curves (key-less channel defaults) never need it; without it a
    // curve answers the defaults.
    struct EvaluationState {
        SegmentCache segment;
        BlockStarts starts;
        int preType = eExtrapolationConstant;
        int preCount = 0;
        int postType = eExtrapolationConstant;
        int postCount = 0;
        int tag = 0;
        // Only long curves searched at scattered times hold one, so it
        // costs the many short curves a pointer.
        std::unique_ptr<SegmentTable> table;
    };
    EvaluationState& Evaluation() const { return mEvaluation ? *mEvaluation : MakeEvaluation(); }
    EvaluationState& MakeEvaluation() const;
    mutable std::unique_ptr<EvaluationState> mEvaluation;
    uint64_t mKeyEdits = 0; // grows with every writable key access and ClearCache
};

// Auto-tangent blends of two neighbour slopes and their inverses.
double BlendSlopes(double p, double a, double b);
double BlendLeftSlope(double p, double sl, double sr);
double BlendRightSlope(double p, double sl, double sr);
double AutoParameterFromLeftDerivative(double d, double sl, double sr);
double AutoParameterFromRightDerivative(double d, double sl, double sr);
// The secants on both sides of key i (0 for a curve of fewer than two keys).
void GetNeighbourSlopes(const YFCurve& curve, int i, double& sl, double& sr);
double GetAutoLeftDerivative(const YFCurve& curve, int i, double p);
double GetAutoRightDerivative(const YFCurve& curve, int i, double p);
double GetAutoLeftParameter(const YFCurve& curve, int i, double d);
double GetAutoRightParameter(const YFCurve& curve, int i, double d);
void GetAutoDerivatives(const YFCurve& curve, int i, double pl, double pr, double& dl, double& dr);
void GetAutoParameters(const YFCurve& curve, int i, double dl, double dr, double& pl, double& pr);

// The weighted segment's time solve: the residual X(1 - u) - f of the
// Bezier with control points 0, wR, 1 - wL, 1, and the secant root finder.
struct YFCurveWeightedTime {
    float mRightWeight;
    float mLeftWeight;
    float mFraction;
};
float WeightedTimeResidual(float u, const YFCurveWeightedTime& parameters);
float SecantSolve(float (*function)(float, const YFCurveWeightedTime&), float u0, float u1,
                  const YFCurveWeightedTime& parameters);
