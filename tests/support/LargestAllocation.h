// Replaces the program's allocator to record the largest single allocation
// made while gWatchAllocations is set, and to find no memory at all while
// gFailAllocations is set. Include it in exactly one source of a test
// program: it defines the replacement operators.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gWatchAllocations{false};
std::atomic<size_t> gLargestAllocation{0};
std::atomic<bool> gFailAllocations{false};
} // namespace

void* operator new(size_t size)
{
    if (gFailAllocations.load())
        throw std::bad_alloc();
    if (gWatchAllocations.load() && size > gLargestAllocation.load())
        gLargestAllocation.store(size);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
