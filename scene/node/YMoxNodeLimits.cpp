/*
 * Keeps per-axis limit switches and passes the rotation flag on to the node's property set. The
 * other setters change only the limits object. The set is borrowed, so it must outlive the limits
 * and their copies.
 */
#include "scene/node/YMoxNodeLimits.h"

#include "scene/node/YMoxNodeProperties.h"

void YMoxLimits::SetMinEnable(bool x, bool y, bool z)
{
    mMinEnable[0] = x;
    mMinEnable[1] = y;
    mMinEnable[2] = z;
}

void YMoxLimits::GetMinEnable(bool& x, bool& y, bool& z) const
{
    x = mMinEnable[0];
    y = mMinEnable[1];
    z = mMinEnable[2];
}

void YMoxLimits::SetMaxEnable(bool x, bool y, bool z)
{
    mMaxEnable[0] = x;
    mMaxEnable[1] = y;
    mMaxEnable[2] = z;
}

void YMoxLimits::GetMaxEnable(bool& x, bool& y, bool& z) const
{
    x = mMaxEnable[0];
    y = mMaxEnable[1];
    z = mMaxEnable[2];
}

bool YMoxLimits::IsAnyEnabled() const
{
    for (int i = 0; i < 3; ++i) {
        // With only mMaxEnable[2] on, the loop returns true at i = 2.
        if (mMinEnable[i] || mMaxEnable[i])
            return true;
    }
    return false;
}

YMoxNodeLimits::YMoxNodeLimits(YMoxNodeProperties* nodeProperties) : mNodeProperties(nodeProperties)
{
    if (mNodeProperties)
        mNodeProperties->SetRotationActive(false);
}

std::unique_ptr<YMoxNodeLimits> YMoxNodeLimits::MakeOnFirstUse(YMoxNodeProperties* nodeProperties)
{
    // Passing null skips the constructor's write to the set; the pointer is attached afterwards.
    auto limits = std::make_unique<YMoxNodeLimits>(nullptr);
    limits->mNodeProperties = nodeProperties;
    return limits;
}

const YMoxNodeLimits& YMoxNodeLimits::Unmade()
{
    // Built on the first call, then shared by all callers.
    static const YMoxNodeLimits kUnmade(nullptr);
    return kUnmade;
}

void YMoxNodeLimits::SetRotationActive(bool active)
{
    mRotationActive = active;
    // Assigning whole limits copies the flag without this write.
    if (mNodeProperties)
        mNodeProperties->SetRotationActive(active);
}

YMoxNode* YMoxNodeLimits::GetNode() const { return mNodeProperties ? mNodeProperties->GetNode() : nullptr; }
