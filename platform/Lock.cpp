/*
 * Each call passes straight to the recursive mutex the object holds.
 */
#include "platform/Lock.h"

void YCriticalSection::Enter()
{
    mMutex.lock();
}

void YCriticalSection::Leave()
{
    mMutex.unlock();
}

bool YCriticalSection::TryEnter()
{
    return mMutex.try_lock();
}
