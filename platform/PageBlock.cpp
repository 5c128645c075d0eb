#include "platform/PageBlock.h"

#include <sys/mman.h>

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
    if (size > static_cast<uint64_t>(SIZE_MAX))
        return false;
    void* p = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    // Only advice: a system without large pages gives small ones.
    if (size >= kLargePageSize)
        madvise(p, static_cast<size_t>(size), MADV_HUGEPAGE);
    mData = static_cast<unsigned char*>(p);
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
