// Makes the three Euler rotation curves of a rotation channel continuous.
//
// The key triples are walked in time order (the three curves first get
// common key times) and each is replaced by the equal orientation, whole
// turns added or in its flipped form, that lies closest to the reference,
// normally the key before it. With the threshold test on, a key becomes the
// reference only when the real rotation from the reference is large enough
// against its distance in angle space (EulerJumpRatio at least the
// threshold), so keys whose angles jump while the orientation barely moves
// do not lead the keys after them astray.
#pragma once

#include "animation/filters/YFCurveFilter.h"
#include "kernel/YVector.h"

class YFCurveFilterUnroll : public YFCurveFilter {
public:
    YFCurveFilterUnroll();

    using YFCurveFilter::Apply;
    // A single curve is no rotation: false, code 2.
    bool Apply(YFCurve& curve) override;
    // Exactly three curves, x, y and z in the default rotation order (code
    // 2 otherwise).
    bool Apply(YFCurve** curves, int count) override;
    // A rotation node (layer type 2) of three children carrying curves, in
    // the node's rotation order (code 2 otherwise). The recursive flag is
    // not read.
    bool Apply(YFCurveNode& node, bool recursive) override;
    // The three curves x, y, z with the rotation order of their channel
    // (a code of kernel/YRotation.h). False with code 1, the curves
    // unchanged, when they cannot be given common key times (keys out of
    // time order, or two keys at one time on one curve). Running out of
    // memory is refused the same way: the filter works on copies, and the
    // curves take the result only once nothing more is asked for.
    bool ApplyRotation(YFCurve* const curves[3], int order);
    // Threshold and its switch come from the curve import settings.
    void Reset() override;

    double GetThreshold() const { return mThreshold; }
    void SetThreshold(double threshold) { mThreshold = threshold; }
    bool GetUseThreshold() const { return mUseThreshold; }
    void SetUseThreshold(bool on) { mUseThreshold = on; }

    // The squared angle (degrees) of the rotation between the orientations
    // of p and u (default order) over their squared distance in angle
    // space; 100 when the triples are equal.
    static double EulerJumpRatio(const YMathVector3& p, const YMathVector3& u);

private:
    bool UnrollCurves(YFCurve* const curves[3], int order);

    double mThreshold = 0.0;
    bool mUseThreshold = false;
};
