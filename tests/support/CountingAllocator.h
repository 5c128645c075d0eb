// Replaces the program's allocator for tests that watch the heap. It counts
// the blocks made and alive and the bytes alive, records the largest single
// allocation made while gWatchAllocations is set, finds no memory at all
// while gFailAllocations is set, and refuses single objects asked for
// without exceptions (nothrow new) while gRefuseNothrow is set. Set to n
// (not negative), gAllocationsLeft lets n more allocations through and
// finds no memory for any after them, as a heap running out would. Include
// it in exactly one source of a test program: it defines the replacement
// operators.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gWatchAllocations{false};
std::atomic<size_t> gLargestAllocation{0};
std::atomic<bool> gFailAllocations{false};
std::atomic<bool> gRefuseNothrow{false};
std::atomic<long> gAllocationsLeft{-1};
std::atomic<long long> gLiveBytes{0};
std::atomic<long> gLiveBlocks{0};
std::atomic<long> gBlocksMade{0};
// Once the block at gFreeWatched is given back, the watch ends and
// gAfterWatchedFree (when set) runs: a test may have something take over
// what the block's object held.
std::atomic<void*> gFreeWatched{nullptr};
void (*gAfterWatchedFree)() = nullptr;

// Each block carries its size in front of it, so that the bytes given back
// are those asked for, with or without the sanitizers' allocator.
constexpr size_t kCountedFront = alignof(std::max_align_t);

void* CountedAllocate(size_t size) noexcept
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kCountedFront));
    if (!block)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    gLiveBytes += static_cast<long long>(size);
    ++gLiveBlocks;
    ++gBlocksMade;
    return block + kCountedFront;
}

void CountedFree(void* p) noexcept
{
    if (!p)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - kCountedFront;
    gLiveBytes -= static_cast<long long>(*reinterpret_cast<size_t*>(block));
    --gLiveBlocks;
    std::free(block);
    void* watched = p;
    if (gFreeWatched.compare_exchange_strong(watched, nullptr) && gAfterWatchedFree)
        gAfterWatchedFree();
}

// Takes one allocation from gAllocationsLeft; true when none was left.
bool CountedAllowanceSpent() noexcept
{
    long left = gAllocationsLeft.load();
    while (left > 0 && !gAllocationsLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}
} // namespace

void* operator new(size_t size)
{
    if (gFailAllocations.load())
        throw std::bad_alloc();
    if (CountedAllowanceSpent())
        throw std::bad_alloc();
    if (gWatchAllocations.load() && size > gLargestAllocation.load())
        gLargestAllocation.store(size);
    if (void* p = CountedAllocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (gRefuseNothrow.load())
        return nullptr;
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
// What a nothrow new calls when the constructor throws.
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
