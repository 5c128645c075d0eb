#include "scene/YMoxObjectName.h"

#include <utility>

YMoxObjectName::YMoxObjectName(const char* name) : mInitialName(name), mCurrentName(name) {}

YMoxObjectName::YMoxObjectName(const YMoxObjectName& other)
    : YObjectNameAccess(), mInitialName(other.mInitialName), mCurrentName(other.mCurrentName)
{
}

YMoxObjectName& YMoxObjectName::operator=(const YMoxObjectName& other)
{
    if (this != &other) {
        mInitialName = other.mInitialName;
        ReplaceCurrentName(other.mCurrentName);
    }
    return *this;
}

YMoxObjectName::~YMoxObjectName() = default;

void YMoxObjectName::SetInitialName(const char* name)
{
    // Copied before anything changes: the text may be one of our own names.
    YString text(name);
    mInitialName = text;
    ReplaceCurrentName(std::move(text));
}

void YMoxObjectName::SetCurrentName(const char* name)
{
    ReplaceCurrentName(YString(name));
}

void YMoxObjectName::SetWatcher(YMoxObjectNameWatcher* watcher, uint64_t key)
{
    mWatcher = watcher;
    mWatchKey = key;
}

void YMoxObjectName::ReplaceCurrentName(YString next)
{
    std::swap(mCurrentName, next);
    if (mWatcher && next != mCurrentName)
        mWatcher->CurrentNameChanged(mWatchKey, next, mCurrentName);
}
