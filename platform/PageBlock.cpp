#include "platform/PageBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace platform {

namespace {

// From this size on a block is worth backing by large pages (one of them).
constexpr uint64_t kLargePageSize = 2u << 20;

} // namespace

PageBlock::~PageBlock()
{
    Release();
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0))
{
}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
    }
    return *this;
}

bool PageBlock::Allocate(uint64_t size)
{
    Release();
    if (size == 0)
        return true;
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const bool large = size >= kLargePageSize;
    // A large block starts on a large-page boundary, so that all of it can be
    // backed by large pages: room for the alignment is taken and given back.
    const uint64_t slack = large ? kLargePageSize : 0;
    if (size > static_cast<uint64_t>(SIZE_MAX) - slack - page)
        return false;
    const uint64_t length = (size + page - 1) / page * page;
    void* p = mmap(nullptr, static_cast<size_t>(length + slack), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (large) {
        const uintptr_t start = (at + kLargePageSize - 1) & ~static_cast<uintptr_t>(kLargePageSize - 1);
        if (start > at)
            munmap(p, start - at);
        const uintptr_t end = start + length;
        const uintptr_t mappedEnd = at + length + slack;
        if (mappedEnd > end)
            munmap(reinterpret_cast<void*>(end), mappedEnd - end);
        at = start;
        // Only advice: a system without large pages gives small ones.
        madvise(reinterpret_cast<void*>(at), static_cast<size_t>(length), MADV_HUGEPAGE);
    }
    mData = reinterpret_cast<unsigned char*>(at);
    mSize = size;
    return true;
}

void PageBlock::Release()
{
    if (mData)
        munmap(mData, static_cast<size_t>(mSize));
    mData = nullptr;
    mSize = 0;
}

} // namespace platform
