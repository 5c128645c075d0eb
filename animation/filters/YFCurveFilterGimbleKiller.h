// Removes large jumps between successive keys of the three Euler rotation
// curves of a rotation channel.
//
// Each key triple is first brought next to the one before it (whole turns,
// or the flipped form of the same orientation). Where the angles still jump
// by 75 squared degrees or more (about 8.66 degrees), keys are inserted in
// between on the shortest rotation from the previous orientation to the
// next, each within that distance of the key before it, so that
// interpolating the Euler curves follows that rotation; no key goes closer
// than 1/1200 s to the one before it. Every key the filter writes is cubic
// auto.
#pragma once

#include "animation/filters/YFCurveFilter.h"

class YFCurveFilterGimbleKiller : public YFCurveFilter {
public:
    // Squared angle distance (degrees) from which keys are inserted, and the
    // least time between two keys.
    static constexpr double kLargeJump = 75.0;
    static constexpr double kMinimumGap = 1.0 / 1200.0;

    YFCurveFilterGimbleKiller();

    using YFCurveFilter::Apply;
    // A single curve is no rotation: false, code 2.
    bool Apply(YFCurve& curve) override;
    // Exactly three curves, x, y and z in the default rotation order (code
    // 2 otherwise).
    bool Apply(YFCurve** curves, int count) override;
    // A rotation node (layer type 2, code 3 otherwise) of three children
    // (code 2 otherwise) "X", "Y" and "Z" carrying curves, in the node's
    // rotation order. The recursive flag is not read.
    bool Apply(YFCurveNode& node, bool recursive) override;
    // The three curves x, y, z with the rotation order of their channel
    // (a code of kernel/YRotation.h). With synchronize keys clear, y and z
    // must have x's key times from the key before the span on (code 1
    // otherwise, nothing changed). Running out of memory is refused the
    // same way (code 1, the table's text): the new keys are made aside, and
    // the curves take them only once nothing more is asked for.
    bool ApplyRotation(YFCurve* const curves[3], int order);
    void Reset() override;

    bool GetSynchronizeKeys() const { return mSynchronizeKeys; }
    void SetSynchronizeKeys(bool on) { mSynchronizeKeys = on; }

private:
    bool KillJumps(YFCurve* const curves[3], int order);

    bool mSynchronizeKeys = true;
};
