// Stand-in for the system's critical sections.
//
// YCriticalSection is a recursive lock: the thread that holds it may enter it
// again, and must leave it as many times as it entered. Process-wide state
// that several threads could reach (memory pools, the object-id registry, the
// plug handle table) keeps one. It is not copyable.
#pragma once

#include <mutex>

class YCriticalSection {
public:
    YCriticalSection() = default;
    ~YCriticalSection() = default;
    YCriticalSection(const YCriticalSection&) = delete;
    YCriticalSection& operator=(const YCriticalSection&) = delete;

    void Enter();
    void Leave();
    // True when the lock was taken (it must then be left).
    [[nodiscard]] bool TryEnter();

private:
    std::recursive_mutex mMutex;
};

// Holds a critical section for the life of a scope.
class YCriticalSectionGuard {
public:
    explicit YCriticalSectionGuard(YCriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~YCriticalSectionGuard() { mSection.Leave(); }
    YCriticalSectionGuard(const YCriticalSectionGuard&) = delete;
    YCriticalSectionGuard& operator=(const YCriticalSectionGuard&) = delete;

private:
    YCriticalSection& mSection;
};
