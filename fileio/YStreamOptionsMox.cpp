/*
 * Holds the settings that steer a native scene read or write, starting from the defaults Reset
 * gives. Reset and Assign both empty the take list through ClearTakeInfos, and Assign refills it
 * through AddTakeInfo, so the list holds its own copies, never another object's records. Index
 * checks go through two small range helpers shared by the setters and getters.
 */
#include "fileio/YStreamOptionsMox.h"

#include <new>

#include "scene/YMoxSceneInfo.h"
#include "scene/YTakeInfo.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YStreamOptionsMox, YStreamOptions)

namespace {

// The names under which the Summary stores the counts (file format).
constexpr const char* kCountNames[YStreamOptionsMox::kCountCount] = {
    "Model", "Device", "Character", "Actor", "Constraint", "Media",
};

bool IsBoolOption(int index) { return index >= 0 && index < YStreamOptionsMox::kBoolOptionCount; }
bool IsCount(int index) { return index >= 0 && index < YStreamOptionsMox::kCountCount; }

} // namespace

std::unique_ptr<YStreamOptionsMox> YStreamOptionsMox::Create()
{
    // The nothrow form answers null when the object's memory cannot be had, so the result needs a
    // test before use.
    return std::unique_ptr<YStreamOptionsMox>(new (std::nothrow) YStreamOptionsMox());
}

// The member initialisers leave every switch false; this call is what turns the default ones on.
YStreamOptionsMox::YStreamOptionsMox() { YStreamOptionsMox::Reset(); }

YStreamOptionsMox::~YStreamOptionsMox() { ClearTakeInfos(); }

YStreamOptionsMox& YStreamOptionsMox::operator=(const YStreamOptionsMox& other)
{
    Assign(other);
    return *this;
}

void YStreamOptionsMox::Reset()
{
    YStreamOptions::Reset();
    ClearTakeInfos();
    mCurrentTakeName.Clear();
    mSceneInfo.Clear();
    mPasswordProtection = false;
    mPassword.Clear();
    mTemplate = false;
    for (int i = 0; i < kCountCount; ++i)
        mCounts[i] = 0;
    // Relies on the enum order: index 10 (ePivots) gives true, 11 gives false. A switch numbered
    // above ePivots therefore starts off.
    for (int i = 0; i < kBoolOptionCount; ++i)
        mBoolOptions[i] = i <= ePivots;
}

void YStreamOptionsMox::SetSceneInfo(YMoxSceneInfo* sceneInfo) { mSceneInfo = MakeAnchoredRef(sceneInfo); }

void YStreamOptionsMox::Assign(const YStreamOptionsMox& other)
{
    // Without this test, clearing the list below would destroy the very records about to be
    // copied.
    if (&other == this)
        return;
    CopyCallbacks(other);
    ClearTakeInfos();
    mTakeInfos.reserve(other.mTakeInfos.size());
    for (const std::unique_ptr<YTakeInfo>& takeInfo : other.mTakeInfos)
        (void)AddTakeInfo(*takeInfo);
    mSceneInfo = other.mSceneInfo;
    mCurrentTakeName = other.mCurrentTakeName;
    mPasswordProtection = other.mPasswordProtection;
    mPassword = other.mPassword;
    mTemplate = other.mTemplate;
    for (int i = 0; i < kCountCount; ++i)
        mCounts[i] = other.mCounts[i];
    for (int i = 0; i < kBoolOptionCount; ++i)
        mBoolOptions[i] = other.mBoolOptions[i];
}

int YStreamOptionsMox::SetBoolOption(int index, bool value)
{
    if (IsBoolOption(index))
        mBoolOptions[index] = value;
    return index;
}

bool YStreamOptionsMox::GetBoolOption(int index) const { return IsBoolOption(index) && mBoolOptions[index]; }

int YStreamOptionsMox::SetCount(int index, int value)
{
    if (IsCount(index))
        mCounts[index] = value;
    return index;
}

int YStreamOptionsMox::GetCount(int index) const { return IsCount(index) ? mCounts[index] : 0; }

const char* YStreamOptionsMox::GetCountName(int index) { return IsCount(index) ? kCountNames[index] : nullptr; }

YTakeInfo* YStreamOptionsMox::GetTakeInfo(int index) const
{
    if (index < 0 || index >= GetTakeInfoCount())
        return nullptr;
    return mTakeInfos[static_cast<size_t>(index)].get();
}

YTakeInfo* YStreamOptionsMox::FindTakeInfo(const char* name) const
{
    if (!name)
        return nullptr;
    // Names are not kept unique by AddTakeInfo; among duplicates the earliest added wins.
    for (const std::unique_ptr<YTakeInfo>& takeInfo : mTakeInfos)
        if (takeInfo->mName == name)
            return takeInfo.get();
    return nullptr;
}

YTakeInfo* YStreamOptionsMox::AddTakeInfo(const YTakeInfo& takeInfo)
{
    std::unique_ptr<YTakeInfo> copy(new (std::nothrow) YTakeInfo(takeInfo));
    if (!copy)
        return nullptr;
    // Each record has its own allocation, so pointers handed out earlier stay valid when the
    // vector grows; they end with ClearTakeInfos, Reset or Assign.
    mTakeInfos.push_back(std::move(copy));
    return mTakeInfos.back().get();
}

void YStreamOptionsMox::ClearTakeInfos()
{
    // Popping from the back fixes the destruction order, which clear() would leave open.
    while (!mTakeInfos.empty())
        mTakeInfos.pop_back();
}
