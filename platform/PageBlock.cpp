#include "platform/PageBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <utility>

namespace platform {

namespace {

constexpr uint64_t kLargePageSize = 2u << 20;
// Blocks larger than this are never kept for use again.
constexpr uint64_t kMaxKept = uint64_t{1} << 30;

// The large block given back last, kept for AllocateForFill.
struct KeptBlock {
    std::mutex lock;
    unsigned char* data = nullptr;
    uint64_t length = 0;
};

// Never destroyed: blocks are given back until the very end of the process.
KeptBlock& Kept()
{
    static KeptBlock* const kept = new KeptBlock;
    return *kept;
}

} // namespace

PageBlock::~PageBlock()
{
    Release();
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0)),
      mLength(std::exchange(other.mLength, 0)), mKeep(std::exchange(other.mKeep, false))
{
}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
        mLength = std::exchange(other.mLength, 0);
        mKeep = std::exchange(other.mKeep, false);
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
    mLength = length;
    return true;
}

bool PageBlock::AllocateForFill(uint64_t size)
{
    Release();
    if (size >= kLargePageSize) {
        KeptBlock& kept = Kept();
        std::lock_guard<std::mutex> guard(kept.lock);
        // Taken when it holds the size without wasting more than half of it.
        if (kept.data && kept.length >= size && kept.length / 2 <= size) {
            mData = std::exchange(kept.data, nullptr);
            mLength = std::exchange(kept.length, 0);
            mSize = size;
            mKeep = true;
            return true;
        }
    }
    if (!Allocate(size))
        return false;
    mKeep = true;
    return true;
}

void PageBlock::Release()
{
    if (!mData)
        return;
    unsigned char* data = std::exchange(mData, nullptr);
    uint64_t length = std::exchange(mLength, 0);
    const bool keep = std::exchange(mKeep, false);
    mSize = 0;
    if (keep && length >= kLargePageSize && length <= kMaxKept) {
        // The system may take the pages back whenever it needs them (they
        // then read as zero); until then they are used again without being
        // zeroed. Writing to a page cancels its release.
        if (madvise(data, static_cast<size_t>(length), MADV_FREE) == 0) {
            KeptBlock& kept = Kept();
            std::lock_guard<std::mutex> guard(kept.lock);
            std::swap(data, kept.data);
            std::swap(length, kept.length);
        }
    }
    if (data)
        munmap(data, static_cast<size_t>(length));
}

} // namespace platform
