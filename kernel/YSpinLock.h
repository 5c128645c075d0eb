// A lock for process-wide lists that are held for a few instructions at a
// time (the plug handle table, the small-block pool): taking and leaving it
// cost one atomic exchange and a store, and a thread that finds it taken
// yields until it is free instead of sleeping on a system lock. Not
// recursive: nothing done under it may take it again. Not copyable.
#pragma once

#include <atomic>

class YSpinLock {
public:
    YSpinLock() = default;
    YSpinLock(const YSpinLock&) = delete;
    YSpinLock& operator=(const YSpinLock&) = delete;

    void Enter()
    {
        while (mHeld.exchange(true, std::memory_order_acquire))
            WaitWhileHeld();
    }
    void Leave() { mHeld.store(false, std::memory_order_release); }

private:
    void WaitWhileHeld() const;

    std::atomic<bool> mHeld{false};
};

// Holds a spin lock for the life of a scope.
class YSpinLockGuard {
public:
    explicit YSpinLockGuard(YSpinLock& lock) : mLock(lock) { mLock.Enter(); }
    ~YSpinLockGuard() { mLock.Leave(); }
    YSpinLockGuard(const YSpinLockGuard&) = delete;
    YSpinLockGuard& operator=(const YSpinLockGuard&) = delete;

private:
    YSpinLock& mLock;
};
