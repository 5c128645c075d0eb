#include "fileio/YStreamOptionsMotion.h"

#include <cstdint>
#include <new>

#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YStreamOptionsMotion, YStreamOptions)

namespace {

constexpr const char* kOptionNames[YStreamOptionsMotion::kOptionCount] = {
    "Translation",
    "Rotation",
    "Scaling",
    "UnusedSegments",
    "ImportAsOpticalSegments",
    "ImportExactZeroAsOccluded",
    "ImportSetOccludedToLastValidPosition",
    "ImportActorPrefix",
    "ImportCreateReferenceNode",
    "ImportDummyNodes",
    "ImportLimits",
    "ExportGapsAsValidData",
    "ExportC3DRealFormat",
    "ExportFromGlobalPosition",
    "ExportRequireSingleRootNode",
    "ExportFrameRate",
    "ExportFrameRange",
    "RenameDuplicateNames",
};

bool IsOption(int index) { return index >= 0 && index < YStreamOptionsMotion::kOptionCount; }

bool IsTimeMode(int mode) { return mode >= YTime::eFrames120 && mode <= YTime::eFrames23976; }

// The frame period of a bare rate: 1 / rate seconds in ticks.
YTime PeriodOfRate(double rate)
{
    YTime period;
    period.SetSecondDouble(1.0 / rate);
    return period;
}

// A rate whose frame lasts at least one tick and stays below plus infinity;
// NaN, infinite, zero and negative rates all fail it.
bool IsUsableFrameRate(double rate)
{
    const int64_t ticks = PeriodOfRate(rate).Get();
    return ticks >= 1 && ticks < YTime::kInfinite;
}

} // namespace

std::unique_ptr<YStreamOptionsMotion> YStreamOptionsMotion::Create()
{
    return std::unique_ptr<YStreamOptionsMotion>(new (std::nothrow) YStreamOptionsMotion());
}

YStreamOptionsMotion::YStreamOptionsMotion() { YStreamOptionsMotion::Reset(); }

YStreamOptionsMotion::~YStreamOptionsMotion() { YStreamOptionsMotion::Reset(); }

YStreamOptionsMotion& YStreamOptionsMotion::operator=(const YStreamOptionsMotion& other)
{
    Assign(other);
    return *this;
}

void YStreamOptionsMotion::Reset()
{
    YStreamOptions::Reset();
    mText.Clear();
    mStartTime = YTime(0);
    mFrameCount = 0;
    mTimeMode = GetDefaultTimeMode();
    mFrameRate = ::GetFrameRate(mTimeMode);
    ReleaseTarget();
    for (int& option : mOptions)
        option = kUnset;
}

void YStreamOptionsMotion::Assign(const YStreamOptionsMotion& other)
{
    CopyCallbacks(other);
    mText = other.mText;
    mStartTime = other.mStartTime;
    mFrameCount = other.mFrameCount;
    mTimeMode = other.mTimeMode;
    mFrameRate = other.mFrameRate;
    // Only the original destroys a shared target. Options that own the
    // other's target already keep owning it rather than destroy it here.
    if (GetTargetIdentity() != other.GetTargetIdentity() || !GetTargetIdentity()) {
        ReleaseTarget();
        mTarget = other.mTarget;
        mTargetObject = other.mTargetObject;
        mTargetHandle = other.mTargetHandle;
    }
    for (int i = 0; i < kOptionCount; ++i)
        mOptions[i] = other.mOptions[i];
}

bool YStreamOptionsMotion::SetTimeMode(int mode, double rate)
{
    if (mode != 0) {
        if (!IsTimeMode(mode))
            return false;
        mTimeMode = mode;
        mFrameRate = ::GetFrameRate(mode);
        return true;
    }
    if (rate == 0.0) {
        mTimeMode = GetDefaultTimeMode();
        mFrameRate = ::GetFrameRate(mTimeMode);
        return true;
    }
    if (!IsUsableFrameRate(rate))
        return false;
    mTimeMode = GetTimeModeFromFrameRate(rate, kFrameRateTolerance);
    mFrameRate = rate;
    return true;
}

YTime YStreamOptionsMotion::GetFramePeriod() const
{
    if (mTimeMode == 0)
        return PeriodOfRate(mFrameRate); // a rate without a mode passed SetTimeMode's test
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, mTimeMode);
    return period;
}

void YStreamOptionsMotion::SetTargetNode(YMoxNode* node, bool owned)
{
    ReleaseTargetObject();
    mTarget = node;
    mTargetHandle = YPlugRef(node ? node->GetProperties() : nullptr);
    mTargetOwned = mTarget && owned;
}

YMoxNode* YStreamOptionsMotion::GetTargetNode() const
{
    // The node is read through its property set's cell, never through the
    // pointer alone: a set gone, one that let go of its node, or a cell
    // taken over by another plug answer no target.
    if (!mTarget)
        return nullptr;
    YMoxNode* node = YMoxNode::FromPlug(mTargetHandle.Get());
    return node == mTarget ? node : nullptr;
}

void YStreamOptionsMotion::SetTargetObject(YObject* object, bool owned)
{
    if (object && object == GetTargetObject()) {
        mTargetOwned = owned;
        return;
    }
    ReleaseTargetObject();
    mTarget = nullptr;
    mTargetObject = object;
    mTargetHandle = YPlugRef(object);
    mTargetOwned = object && owned;
}

YObject* YStreamOptionsMotion::GetTargetObject() const
{
    if (!mTargetObject)
        return nullptr;
    YObject* object = YObject::FromRef(mTargetHandle);
    return object == mTargetObject ? object : nullptr;
}

const void* YStreamOptionsMotion::GetTargetIdentity() const
{
    if (YMoxNode* node = GetTargetNode())
        return node;
    return GetTargetObject();
}

void YStreamOptionsMotion::ReleaseTargetObject()
{
    YObject* object = GetTargetObject();
    // Nothing else holds an owned object target.
    if (mTargetOwned && object)
        object->Release();
    mTargetObject = nullptr;
    if (!mTarget) {
        mTargetHandle.Clear();
        mTargetOwned = false;
    }
}

void YStreamOptionsMotion::ReleaseTarget()
{
    YMoxNode* target = GetTargetNode();
    // Nodes are made and held by their manager.
    if (mTargetOwned && target)
        (void)target->GetManager()->DestroyNode(target, false);
    ReleaseTargetObject();
    mTarget = nullptr;
    mTargetHandle.Clear();
    mTargetOwned = false;
}

int YStreamOptionsMotion::SetOption(int index, int value)
{
    if (IsOption(index))
        mOptions[index] = value;
    return index;
}

int YStreamOptionsMotion::GetOption(int index) const { return IsOption(index) ? mOptions[index] : kUnset; }

YString YStreamOptionsMotion::GetOptionName(int index) { return IsOption(index) ? YString(kOptionNames[index]) : YString(""); }
