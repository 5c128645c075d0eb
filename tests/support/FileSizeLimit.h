// A cap on the size of the files the process writes, for the life of a
// scope: a write past it fails as on a full disk instead of stopping the
// process (SIGXFSZ is ignored meanwhile). The old limit and signal handler
// come back with the scope.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace moxtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &mOld) != 0)
            return;
        rlimit capped = mOld;
        capped.rlim_cur = bytes;
        mActive = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeLimit()
    {
        if (mActive)
            setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the cap was set.
    bool Active() const { return mActive; }

private:
    rlimit mOld{};
    bool mActive = false;
    void (*mOldHandler)(int) = nullptr;
};

} // namespace moxtest
