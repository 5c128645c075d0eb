/*
 * Waits on plain loads, so only Enter's exchange takes the lock.
 */
#include "kernel/YSpinLock.h"

#include <thread>

void YSpinLock::WaitWhileHeld() const
{
    while (mHeld.load(std::memory_order_relaxed))
        std::this_thread::yield();
}
