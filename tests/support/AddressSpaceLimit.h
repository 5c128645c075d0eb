// A cap on the process's address space for the life of a scope: what it
// maps already plus the headroom given, so that a test of hostile sizes ends
// in std::bad_alloc (which nothing catches there: the test program aborts)
// instead of paging through gigabytes when a size check is missing. The cap
// is counted from what is mapped (threads, arenas, the test framework)
// rather than from zero, so that it means the same on every machine.
//
// The sanitizers reserve terabytes of shadow memory up front and cannot run
// under RLIMIT_AS at all: built with one (MOX_TEST_SANITIZED), no cap is set
// and Active() is false; a test program then sets AddressSanitizer's own
// allocation ceiling instead (max_allocation_size_mb), which reports a missing
// check at once. The cap never raises a limit already set lower (by CI, by
// ulimit), and the old limit comes back with the scope.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MOX_TEST_SANITIZED 1
#endif
#endif

namespace moxtest {

constexpr uint64_t kTwoGiB = uint64_t(2) << 30;

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(uint64_t headroom)
    {
#ifndef MOX_TEST_SANITIZED
        const uint64_t mapped = MappedBytes();
        if (mapped == 0 || getrlimit(RLIMIT_AS, &mOld) != 0)
            return;
        rlimit capped = mOld;
        const uint64_t cap = mapped + headroom;
        if (capped.rlim_cur == RLIM_INFINITY || capped.rlim_cur > cap)
            capped.rlim_cur = static_cast<rlim_t>(cap);
        mActive = setrlimit(RLIMIT_AS, &capped) == 0;
#else
        static_cast<void>(headroom);
#endif
    }
    ~AddressSpaceLimit()
    {
        if (mActive)
            setrlimit(RLIMIT_AS, &mOld);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool Active() const { return mActive; }

private:
    // The process's mapped bytes now; 0 when they cannot be read.
    static uint64_t MappedBytes()
    {
        unsigned long long pages = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm)
            return 0;
        const bool read = std::fscanf(statm, "%llu", &pages) == 1;
        std::fclose(statm);
        return read ? pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
    }

    rlimit mOld{};
    bool mActive = false;
};

} // namespace moxtest

