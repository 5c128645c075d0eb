// The heap's peak while a piece of work runs, for the checks that a read
// holds memory in proportion to its input. Every allocation counts, made
// through operator new or malloc alike: the sanitizers' allocator tells its
// hooks of each one. In a build without the sanitizers there are no hooks,
// and Watching() answers false.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                                      void (*)(const volatile void*));
__attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void*);
}

namespace moxtest {

class HeapPeak {
public:
    // True when allocations are counted.
    static bool Watching()
    {
        static const bool watching = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                                     __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnRelease) != 0;
        return watching;
    }

    // Starts a measure: the peak is taken from the bytes alive now.
    HeapPeak() : mStart(Live().load())
    {
        static_cast<void>(Watching());
        Peak().store(mStart);
    }

    // The most bytes alive at once since the start, beyond those alive at
    // the start; 0 when allocations are not counted.
    int64_t Bytes() const { return Watching() ? Peak().load() - mStart : 0; }

private:
    static std::atomic<int64_t>& Live()
    {
        static std::atomic<int64_t> live{0};
        return live;
    }
    static std::atomic<int64_t>& Peak()
    {
        static std::atomic<int64_t> peak{0};
        return peak;
    }
    static void OnAllocate(const volatile void*, size_t size)
    {
        const int64_t live = Live().fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
        int64_t peak = Peak().load();
        while (live > peak && !Peak().compare_exchange_weak(peak, live)) {
        }
    }
    static void OnRelease(const volatile void* p)
    {
        if (p)
            Live().fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
    }

    int64_t mStart;
};

} // namespace moxtest
