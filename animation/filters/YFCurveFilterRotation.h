// Rotation channels for the rotation filters: three Euler curves (x, y, z)
// seen as a curve node of rotation layer type, so that the curve-node rules
// of Euler continuity apply to them.
#pragma once

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YVector.h"

// A temporary rotation channel "R" with children "X", "Y", "Z" lent three
// curves; the curves go back to their owner when the channel is destroyed.
// The nodes are all made before any curve is lent: running out of memory
// while making them (std::bad_alloc) leaves the curves with their owner.
class YFCurveRotationChannel {
public:
    YFCurveRotationChannel(YFCurve* const curves[3], int order);
    ~YFCurveRotationChannel();
    YFCurveRotationChannel(const YFCurveRotationChannel&) = delete;
    YFCurveRotationChannel& operator=(const YFCurveRotationChannel&) = delete;

    YFCurveNode& Node() { return *mNode; }

private:
    YFCurveNodePtr mNode;
};

// The triple equal in orientation to `current` nearest to `previous` in the
// rotation order (UnrollEulerKey); order 12 (twist and swing) leaves it.
YMathVector3 UnrollTriple(const YMathVector3& current, const YMathVector3& previous, int order);

// The rotation curves take the source curves' keys inside [start, stop],
// matched in whole turns at both ends (YFCurveNode::ReplaceKeys of a
// rotation channel).
void ReplaceRotationKeys(YFCurve* const target[3], YFCurve* const source[3], YTime start, YTime stop, int order,
                         bool useGivenTimes, bool addBoundaryKeys);
