// Base of the curve filters, and the curve utilities that belong to them.
//
// A curve filter edits the keys of animation curves in place: of one curve,
// of an array of curves, or of every curve of a curve-node tree, inside a
// time span [start, stop]. The span's ends may be the two infinite times
// (YTime::kMinusInfinite, YTime::kInfinite), which leave that side open. The
// tree form walks a curve-node tree (children first when asked, then the
// node's own curve); the rotation filters instead take a rotation node's
// three channel curves together. A filter is a plain value object: build
// it, set its parameters, apply it any number of times. It owns nothing but
// its own parameters and its error holder, and it never owns the curves it
// edits.
//
// Failures: the per-curve form of Apply returns false and leaves a code and
// a text in the filter's error holder (the codes index the filter's message
// table). The array and tree forms of Apply return true once every curve was
// visited; callers that need the reason read GetLastErrorID afterwards.
//
// Running out of memory: no exception leaves a filter's Apply. Each form
// runs its work through Guarded, which turns std::bad_alloc or
// std::length_error (and nothing else) into the filter's out-of-memory
// failure: its code and text in the error holder, RanOutOfMemory true, and
// the answer false. The array and
// tree forms stop at the first curve that ran out: the curves before it are
// filtered, it and the ones after it are as they were (each filter says
// what one curve holds after such a failure).
#pragma once

#include <cstdint>
#include <new>

#include "animation/YFCurve.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YError.h"
#include "kernel/YTime.h"

class YFCurveNode;

class YFCurveFilter {
public:
    virtual ~YFCurveFilter() = default;
    YFCurveFilter(const YFCurveFilter&) = delete;
    YFCurveFilter& operator=(const YFCurveFilter&) = delete;

    // Whether the filter would change the curve(s). The base answers true;
    // the array form asks every curve and is true in every case.
    virtual bool NeedApply(YFCurve& curve);
    virtual bool NeedApply(YFCurve** curves, int count);
    // Asks the children (when recursive) and the node's curve; true.
    virtual bool NeedApply(YFCurveNode& node, bool recursive);

    virtual bool Apply(YFCurve& curve) = 0;
    virtual bool Apply(YFCurve** curves, int count) = 0;
    virtual bool Apply(YFCurveNode& node, bool recursive) = 0;
    bool ApplyCurves(YFCurve** curves, int count) { return Apply(curves, count); }
    bool ApplyNode(YFCurveNode& node, bool recursive) { return Apply(node, recursive); }

    // Restores the parameters' defaults; the base opens the span on both
    // sides.
    virtual void Reset();
    // Told the first and last key index of each segment a long-running
    // filter finished; does nothing unless a caller overrides it.
    virtual void Progress(int64_t first, int64_t last);

    const char* GetName() const { return mName; }
    YTime GetStartTime() const { return mStart; }
    void SetStartTime(YTime time) { mStart = time; }
    YTime GetStopTime() const { return mStop; }
    void SetStopTime(YTime time) { mStop = time; }

    // First key index a filter walks: one key of margin before the span
    // (-1 for a curve without keys).
    int GetStartKey(YFCurve& curve) const;
    // One past the last key index inside the span (-1 without keys).
    int GetStopKey(YFCurve& curve) const;

    YError& GetError() { return mError; }
    const YError& GetError() const { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }
    // True when the last application stopped for want of memory. Each
    // application answers afresh, also one refused before its work starts:
    // a guarded run starts false, a failure reported through Fail clears
    // it, and it holds only while the error holder keeps the code that
    // running out of memory left there (a refusal that sets the holder
    // directly replaces it).
    bool RanOutOfMemory() const { return mRanOutOfMemory && mError.GetLastErrorID() == mOutOfMemoryCode; }

    static YTime MinusInfinity() { return YTime(YTime::kMinusInfinite); }
    static YTime PlusInfinity() { return YTime(YTime::kInfinite); }

protected:
    // The name and the message table are static texts; the filter keeps
    // pointers to them.
    YFCurveFilter(const char* name, const char* const* messages, int messageCount);

    // Apply on each curve in order; true once every curve was visited.
    // A curve whose Apply ran out of memory ends the walk: false.
    bool ApplyCurvesDefault(YFCurve** curves, int count);
    // When recursive the tree form on each child in order, then Apply on
    // the node's curve; true once every curve was visited. A curve or child
    // that ran out of memory ends the walk: false.
    bool ApplyNodeDefault(YFCurveNode& node, bool recursive);

    // Reports a failure other than running out of memory.
    void Fail(int code, const char* text)
    {
        mRanOutOfMemory = false;
        mError.SetLastError(code, text);
    }

    // The failure reported when memory runs out: a code of the message
    // table and the filter's own text (null: the table's text for the
    // code). Code 1 with the table's text unless a filter sets it.
    void SetOutOfMemoryFailure(int code, const char* text)
    {
        mOutOfMemoryCode = code;
        mOutOfMemoryText = text;
    }
    // Reports the out-of-memory failure (RanOutOfMemory is then true).
    void FailOutOfMemory();
    // Runs one application, body() answering its result. std::bad_alloc,
    // and only it, ends the application with the out-of-memory failure and
    // false; a try block costs nothing while nothing throws.
    template <class Body>
    bool Guarded(Body body)
    {
        mRanOutOfMemory = false;
        return YRunGuarded(body, [this](const char*) { FailOutOfMemory(); });
    }

private:
    const char* mName; // static text
    YTime mStart;
    YTime mStop;
    YError mError;
    const char* mOutOfMemoryText = nullptr; // static text
    int mOutOfMemoryCode = 1;
    bool mRanOutOfMemory = false;
};

// Most keys one filter application makes by sampling a curve; a period so
// short against the span that it would need more is refused.
constexpr int64_t kFCurveMaxSamples = int64_t(1) << 27;

// Number of keys of each type of a curve.
struct YFCurveKeyTypeCount {
    int mConstant = 0;
    int mLinear = 0;
    int mCubicAuto = 0;
    int mCubicAutoBreak = 0;
    int mCubicUser = 0;
    int mCubicBreak = 0;
    int mCubicTCB = 0;
};

// True when the two curves match in their no-key values and, key by key, in
// time, value, interpolation and the tangent description of cubic keys (TCB
// parameters, or the slopes of user and break keys). Values compare within
// 2^-52; weights, velocities and extrapolation are not compared.
bool FCurveIsEqual(const YFCurve& a, const YFCurve& b);
// True when no key's time is before the time of the key preceding it by
// index (equal neighbouring times are in order). Searches by time and the
// filters that walk keys by index mean something only over keys in this
// order.
bool FCurveKeysInOrder(const YFCurve& curve);
// The union of the keys' interpolation bits. False (and 0) for a curve
// without keys; code 1 in the utility error holder when the keys differ.
bool FCurveGetInterpolationType(uint32_t& type, const YFCurve& curve);
// The same over the keys' tangent-mode bits.
bool FCurveGetTangentMode(uint32_t& mode, const YFCurve& curve);
// Counts the keys by type (cubic keys of other tangent bits are not counted).
bool FCurveCountKeyTypes(const YFCurve& curve, YFCurveKeyTypeCount& counts);
// Copies source into destination and converts every key to the wanted
// interpolation and tangent mode: keys that cannot be converted directly
// are replaced by samples of the source every period up to the next key.
// A period of 0 or less with keys to sample, or one that would make more
// than kFCurveMaxSamples keys, leaves the destination unchanged and sets
// code 4 in the utility error holder.
YFCurve& FCurveConvertKeyTypes(YFCurve& source, YFCurve& destination, uint32_t interpolation,
                               uint32_t tangentMode, YTime period);
// Depth first, children first: every key of every curve of the tree gets
// the interpolation, then the tangent mode. Answers the node.
YFCurveNode& FCurveNodeSetKeyTypes(uint32_t interpolation, uint32_t tangentMode, YFCurveNode& node);
// How long before the first key the time lies (first key time - time when
// positive, else 0); 0 for a curve without keys.
YTime FCurveGetTimeBeforeFirstKey(const YFCurve& curve, YTime time);
// last key time - time when the last key lies before the time (a negative
// span), else 0; 0 for a curve without keys.
YTime FCurveGetTimeAfterLastKey(const YFCurve& curve, YTime time);

// The process-wide error holder of the utilities above.
YError& GetFilterUtilityError();
int GetFilterUtilityErrorID();
const char* GetFilterUtilityErrorString();
