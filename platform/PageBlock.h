// Stand-in for the system's page allocation (a block of whole pages taken
// from the system and given back to it).
//
// A PageBlock owns one block of zeroed read-write memory obtained straight
// from the system, outside the heap, and returns it when it dies or is
// released. A big block is asked to be backed by large pages, so that filling
// it (a whole file read into it) costs one page fault per large page instead
// of one per small one. Not copyable; moving hands the block over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class PageBlock {
public:
    PageBlock() = default;
    ~PageBlock();
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    // Replaces the block by a new one of size zeroed bytes (a size of 0
    // holds no block). False, holding nothing, when the system refuses.
    bool Allocate(uint64_t size);
    void Release();

    unsigned char* Data() const { return mData; }
    uint64_t Size() const { return mSize; }

private:
    unsigned char* mData = nullptr; // owned
    uint64_t mSize = 0;
};

} // namespace platform
