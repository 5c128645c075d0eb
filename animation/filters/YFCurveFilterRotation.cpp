/*
 * Wraps three separate Euler curves in a temporary rotation node so that key replacement follows
 * the node's rotation rules, and picks the equal angle triple nearest to a previous one.
 */
#include "animation/filters/YFCurveFilterRotation.h"

#include "kernel/YRotation.h"

namespace {
const char* const kChannelNames[3] = {"X", "Y", "Z"};
} // namespace

YFCurveRotationChannel::YFCurveRotationChannel(YFCurve* const curves[3], int order)
    : mNode(YFCurveNode::Create("R", nullptr, YFCurveNode::eLayerRotation))
{
    mNode->SetRotationOrder(order);
    for (int i = 0; i < 3; ++i) {
        YFCurveNodePtr child(YFCurveNode::Create(kChannelNames[i], nullptr));
        mNode->AddChild(child.get());
        child.release(); // the channel's
    }
    for (int i = 0; i < 3; ++i)
        mNode->GetChild(i)->SetFCurve(curves[i], false);
}

YFCurveRotationChannel::~YFCurveRotationChannel()
{
    // Detached before mNode is destroyed, so that tearing down the node tree cannot reach curves
    // it was only lent.
    for (int i = 0; i < mNode->GetChildCount(); ++i)
        mNode->GetChild(i)->SetFCurve(nullptr, false);
}

YMathVector3 UnrollTriple(const YMathVector3& current, const YMathVector3& previous, int order)
{
    int axes[3];
    if (order == kYRotationOrderSphericXYZ || !CurveNodeOrderAxes(order, axes))
        return current;
    const double c[3] = {current.x, current.y, current.z};
    const double p[3] = {previous.x, previous.y, previous.z};
    double out[3];
    // With previous (350, 0, 0) and current (10, 0, 0), the nearest equal triple is (370, 0, 0).
    UnrollEulerKey(out, c, p, axes);
    return YMathVector3(out[0], out[1], out[2]);
}

void ReplaceRotationKeys(YFCurve* const target[3], YFCurve* const source[3], YTime start, YTime stop, int order,
                         bool useGivenTimes, bool addBoundaryKeys)
{
    // If making the second channel throws, the destructor of the first still takes the target
    // curves out of its nodes.
    YFCurveRotationChannel to(target, order);
    YFCurveRotationChannel from(source, order);
    to.Node().ReplaceKeys(&from.Node(), start, stop, useGivenTimes, addBoundaryKeys);
}
