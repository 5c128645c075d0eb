/*
 * Decides which scaling fault, if any, a visited node shows and files the node in a list of the
 * take concerned. Traverse calls Test, which hands the default take and a different current one to
 * CheckTake; that looks up the curves, has CheckCurves judge them and turns the fault into a list
 * entry or into nothing. CheckValues is where the numbers are compared, for the key-less values
 * and the samples alike. The answer of Test goes back to Traverse, which collects the node.
 */
#include "scene/YScaleChecker.h"

#include <algorithm>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YTickMath.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// The scaling channel and its components, as every node's take holds them.
constexpr const char* kScalingChannel = "S";
constexpr const char* kComponents[3] = {"X", "Y", "Z"};

// The curve of a component of the channel, or null.
YFCurve* ComponentCurve(const YFCurveNode* channel, const char* name)
{
    const int index = channel->FindChildByName(name);
    const YFCurveNode* component = index >= 0 ? channel->GetChild(index) : nullptr;
    return component ? component->GetFCurve() : nullptr;
}

} // namespace

YScaleChecker::~YScaleChecker() = default;

void YScaleChecker::Reset()
{
    for (TakeLists* lists : {&mDefaultTake, &mCurrentTake}) {
        lists->unit.clear();
        lists->negative.clear();
        lists->nonUniform.clear();
    }
    ClearNodes();
}

int64_t YScaleChecker::CountSamples(YTime start, YTime stop)
{
    // Both ends count: a first key at 0 and a last key one second later give 25 samples, 0 to 24
    // periods, unless the cap is lower.
    return ytick::CountSteps(start.Get(), stop.Get(), kSamplingPeriod, kMaxSamples);
}

bool YScaleChecker::Test(YMoxNode* node)
{
    // The unit test is meant for skeletons only.
    const Switches switches{mCheckUnitScale && node->GetSkeleton() != nullptr, mCheckNegativeScale,
                            mCheckNonUniformScale};
    YMoxTakeNode* defaultTake = node->GetDefaultTakeNode();
    YMoxTakeNode* currentTake = node->GetCurrentTakeNode();
    bool listed = CheckTake(node, defaultTake, switches, mDefaultTake);
    // A default take that is also the current one is checked once. CheckTake stands left of the
    // ||, so the second take gets its list entry even when the first already had one.
    if (currentTake && currentTake != defaultTake)
        listed = CheckTake(node, currentTake, switches, mCurrentTake) || listed;
    return listed;
}

bool YScaleChecker::CheckTake(YMoxNode* node, YMoxTakeNode* take, const Switches& switches,
                              TakeLists& lists) const
{
    // A missing take or channel leaves three null curves, which CheckCurves finds fine, so nothing
    // is listed.
    const YFCurveNode* channel = take ? take->GetCurveNode()->Find(kScalingChannel) : nullptr;
    YFCurve* curves[3] = {};
    for (int i = 0; channel && i < 3; ++i)
        curves[i] = ComponentCurve(channel, kComponents[i]);
    const bool hasChildren = node->GetChildCount() > 0;
    switch (CheckCurves(curves, switches)) {
    case eScaleNotUnit:
        if (!hasChildren)
            return false;
        lists.unit.push_back(node);
        return true;
    case eScaleNegative:
        lists.negative.push_back(node);
        return true;
    case eScaleNonUniform:
        if (!hasChildren)
            return false;
        lists.nonUniform.push_back(node);
        return true;
    case eScaleFine:
        break;
    }
    return false;
}

YScaleChecker::EScaleFault YScaleChecker::CheckCurves(YFCurve* const curves[3], const Switches& switches) const
{
    // The curves that exist, in the order X, Y, Z.
    YFCurve* present[3];
    // Packed like present, so values[0] belongs to the first curve that exists: without an X
    // curve, Z is compared with Y.
    double values[3];
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (curves[i])
            present[count++] = curves[i];
    for (int i = 0; i < count; ++i)
        values[i] = present[i]->GetValue();
    if (const EScaleFault fault = CheckValues(values, count, switches); fault != eScaleFine)
        return fault;

    // The bounds start reversed. If no curve has a key they stay so, CountSamples answers 0 and
    // the loop below is skipped.
    YTime start(YTime::kInfinite);
    YTime stop(YTime::kMinusInfinite);
    for (int i = 0; i < count; ++i) {
        const int keys = present[i]->KeyGetCount();
        if (keys > 0) {
            start = std::min(start, present[i]->KeyGetTime(0));
            stop = std::max(stop, present[i]->KeyGetTime(keys - 1));
        }
    }
    // Each sample's time is start plus a whole number of periods no larger
    // than the span, so the walk never passes stop nor wraps.
    const int64_t samples = CountSamples(start, stop);
    int hints[3] = {};
    bool notUnit = false;
    bool nonUniform = false;
    YTime time = start;
    for (int64_t n = 0; n < samples; ++n) {
        if (n > 0)
            time += YTime(kSamplingPeriod);
        for (int i = 0; i < count; ++i)
            values[i] = present[i]->Evaluate(time, &hints[i]);
        // A negative sample settles the answer at once. The other faults wait for the remaining
        // samples, and components that differ then outrank components that are merely not 1.
        const EScaleFault fault = CheckValues(values, count, switches);
        if (fault == eScaleNegative)
            return eScaleNegative;
        nonUniform = nonUniform || fault == eScaleNonUniform;
        notUnit = notUnit || fault == eScaleNotUnit;
    }
    return nonUniform ? eScaleNonUniform : notUnit ? eScaleNotUnit : eScaleFine;
}

YScaleChecker::EScaleFault YScaleChecker::CheckValues(const double* values, int count,
                                                      const Switches& switches) const
{
    if (count == 0)
        return eScaleFine;
    // The tolerance is absolute, not relative. With 2^-52, a first value of 4 admits nothing but
    // 4, because 4 plus or minus 2^-52 rounds back to 4.
    const double t = mTolerance;
    const double first = values[0];
    // Written as "inside the band" so that a value that is not a number
    // fails each test.
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        if (switches.unit && !(v >= 1.0 - t && v <= 1.0 + t))
            return eScaleNotUnit;
        if (switches.negative && !(v >= 0.0))
            return eScaleNegative;
        if (switches.nonUniform && !(v >= first - t && v <= first + t))
            return eScaleNonUniform;
    }
    return eScaleFine;
}
