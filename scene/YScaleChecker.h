// The visitor that finds nodes whose scaling a host may not reproduce.
//
// YScaleChecker tests the scaling channel "S" ("X", "Y", "Z") of every node
// it visits, on the "Default" take and, when another take is current, on
// that one too, and lists the node per take under the first fault found:
// scaling other than 1 (looked for only on skeleton nodes), a negative
// component, or components that differ. The key-less values are tested
// first; when they pass, the curves are sampled every 1/24 second from the
// earliest key to the latest. A fault other than a negative one is listed
// only for a node with children (a leaf's scaling reaches nothing below
// it). Values compare with a tolerance; a value that is not a number fails
// every test that is on.
//
// A take node lacking one of the three scaling curves is checked with the
// ones it has. Sampling stops after kMaxSamples samples, so that keys far
// apart (a hostile file's) cannot hold the checker for hours, and never
// steps past the latest key, even at the end of the time range.
//
// The lists borrow the nodes. A visit appends to them; Reset empties them.
#pragma once

#include <cstdint>
#include <vector>

#include "animation/filters/YFCurveFilter.h"
#include "kernel/YTime.h"
#include "scene/YNodeVisitor.h"

class YFCurve;
class YMoxTakeNode;

class YScaleChecker : public YNodeVisitor {
public:
    // What a set of scaling values shows, the most serious test first.
    enum EScaleFault : int {
        eScaleFine = 0,
        eScaleNotUnit = 1,
        eScaleNegative = 2,
        eScaleNonUniform = 3,
    };

    // Step between sampled times: 1/24 second.
    static constexpr int64_t kSamplingPeriod = YTime::kTicksPerSecond / 24;
    // Most samples taken of one take's scaling curves.
    static constexpr int64_t kMaxSamples = kFCurveMaxSamples;

    // Every test on, tolerance 2^-52, empty lists.
    YScaleChecker() = default;
    ~YScaleChecker() override;

    // Empties the six lists, then the collected nodes.
    void Reset() override;
    // Checks the default take and a different current take; true when the
    // node went into a list.
    bool Test(YMoxNode* node) override;

    void SetCheckUnitScale(bool flag) { mCheckUnitScale = flag; }
    bool GetCheckUnitScale() const { return mCheckUnitScale; }
    void SetCheckNegativeScale(bool flag) { mCheckNegativeScale = flag; }
    bool GetCheckNegativeScale() const { return mCheckNegativeScale; }
    void SetCheckNonUniformScale(bool flag) { mCheckNonUniformScale = flag; }
    bool GetCheckNonUniformScale() const { return mCheckNonUniformScale; }
    void SetTolerance(double value) { mTolerance = value; }
    double GetTolerance() const { return mTolerance; }

    // The lists of the "Default" take and of a different current take.
    const std::vector<YMoxNode*>& GetDefaultTakeUnitScaleNodes() const { return mDefaultTake.unit; }
    const std::vector<YMoxNode*>& GetUnitScaleNodes() const { return mCurrentTake.unit; }
    const std::vector<YMoxNode*>& GetDefaultTakeNegativeScaleNodes() const { return mDefaultTake.negative; }
    const std::vector<YMoxNode*>& GetNegativeScaleNodes() const { return mCurrentTake.negative; }
    const std::vector<YMoxNode*>& GetDefaultTakeNonUniformScaleNodes() const { return mDefaultTake.nonUniform; }
    const std::vector<YMoxNode*>& GetNonUniformScaleNodes() const { return mCurrentTake.nonUniform; }

    // How many times from start to stop, inclusive, lie kSamplingPeriod
    // apart starting at start: 0 when stop is before start, at most
    // kMaxSamples.
    static int64_t CountSamples(YTime start, YTime stop);

private:
    // The tests in force for one node.
    struct Switches {
        bool unit;
        bool negative;
        bool nonUniform;
    };
    struct TakeLists {
        std::vector<YMoxNode*> unit;     // borrowed
        std::vector<YMoxNode*> negative; // borrowed
        std::vector<YMoxNode*> nonUniform; // borrowed
    };

    // Lists the node in lists under the fault of the take's scaling; true
    // when it was listed.
    bool CheckTake(YMoxNode* node, YMoxTakeNode* take, const Switches& switches, TakeLists& lists) const;
    // The fault of the curves (null ones absent): key-less values first,
    // then the samples.
    EScaleFault CheckCurves(YFCurve* const curves[3], const Switches& switches) const;
    // The first test that fails for the first value that fails one.
    EScaleFault CheckValues(const double* values, int count, const Switches& switches) const;

    bool mCheckUnitScale = true;
    bool mCheckNegativeScale = true;
    bool mCheckNonUniformScale = true;
    double mTolerance = 2.220446049250313e-16; // 2^-52
    TakeLists mDefaultTake;
    TakeLists mCurrentTake;
};
