/*
 * Keeps the active camera's number in a curve on each take node, and the camera names in a list of
 * its own. TakeNodeAdded creates the channel and TakeNodeRemoved deletes it. In between, the
 * default-take accessors look the curve up through DefaultIndexCurve on each call, so no curve
 * pointer is kept that could go stale.
 */
#include "scene/attributes/YMoxCameraSwitcher.h"

#include <limits>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// 2^31: the first float magnitude outside the 32-bit integers.
constexpr float kIndexLimit = 2147483648.0f;

} // namespace

YMoxCameraSwitcher::YMoxCameraSwitcher(YMoxObjectManager* manager) : YMoxNodeAttribute(manager) {}

YMoxCameraSwitcher::~YMoxCameraSwitcher() = default;

void YMoxCameraSwitcher::TakeNodeAdded(YMoxTakeNode* takeNode)
{
    YMoxNodeAttribute::TakeNodeAdded(takeNode);
    // An existing channel is reused, but its key-less value is set back to 1 as well.
    YFCurveNode* channel = takeNode->GetCurveNode()->FindOrCreate(kCameraIndexChannel, true);
    if (YFCurve* curve = channel ? channel->GetFCurve() : nullptr)
        curve->SetValue(1.0f);
}

void YMoxCameraSwitcher::TakeNodeRemoved(YMoxTakeNode* takeNode)
{
    YFCurveNode* root = takeNode->GetCurveNode();
    const int index = root->FindChildByName(kCameraIndexChannel);
    if (index >= 0)
        root->DeleteChild(index);
    YMoxNodeAttribute::TakeNodeRemoved(takeNode);
}

YFCurve* YMoxCameraSwitcher::DefaultIndexCurve() const
{
    const YMoxNode* node = GetNode();
    YMoxTakeNode* takeNode = node ? node->GetDefaultTakeNode() : nullptr;
    if (!takeNode)
        return nullptr;
    // Looked up directly, so that a missing channel records nothing.
    YFCurveNode* root = takeNode->GetCurveNode();
    const int index = root->FindChildByName(kCameraIndexChannel);
    return index >= 0 ? root->GetChild(index)->GetFCurve() : nullptr;
}

int YMoxCameraSwitcher::GetDefaultCameraIndex() const
{
    const YFCurve* curve = DefaultIndexCurve();
    const float value = curve ? curve->GetValue() : 0.0f;
    // A value read from a file may lie outside the integers: it is clamped,
    // and one that is not a number reads as 0.
    if (!(value == value))
        return 0;
    // The limits are tested before the cast, because converting a float outside int's range is
    // undefined in C++. So 3e9 gives the largest int, 2.9 gives 2 and -0.5 gives 0.
    if (value >= kIndexLimit)
        return std::numeric_limits<int>::max();
    if (value <= -kIndexLimit)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

void YMoxCameraSwitcher::SetDefaultCameraIndex(int index)
{
    // A float holds whole numbers exactly up to 2^24; 16777217 is stored as 16777216.
    if (YFCurve* curve = DefaultIndexCurve())
        curve->SetValue(static_cast<float>(index));
}

int YMoxCameraSwitcher::AddCameraName(const char* name)
{
    // Repeated names stay separate entries, so positions keep in step with the calls.
    mCameraNames.emplace_back(name ? name : "");
    return GetCameraNameCount() - 1;
}

const char* YMoxCameraSwitcher::GetCameraName(int index) const
{
    if (index < 0 || index >= GetCameraNameCount())
        return nullptr;
    return mCameraNames[static_cast<size_t>(index)].Buffer();
}

YMoxCameraSwitcher* YMoxCameraSwitcher::Copy(const YMoxCameraSwitcher& other)
{
    // Only the names are copied; the index stays in the curves of each switcher's own take nodes.
    if (&other != this)
        mCameraNames = other.mCameraNames;
    return this;
}
