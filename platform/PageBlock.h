// Stand-in for the system's page allocation (a block of whole pages taken
// from the system and given back to it).
//
// A PageBlock owns one block of read-write memory obtained straight from the
// system, outside the heap, and returns it when it dies or is released. A
// big block is asked to be backed by large pages, so that filling it (a
// whole file read into it) costs one page fault per large page instead of
// one per small one. Not copyable; moving hands the block over.
//
// The system zeroes every fresh page, which costs about as much as reading
// a file into it. So the last large block asked for to be filled by the
// caller and given back is kept (its pages marked free for the system to
// take back under memory pressure), and the next such block takes it again
// when it fits.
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
    [[nodiscard]] bool Allocate(uint64_t size);
    // As Allocate, but the bytes are unspecified (the caller writes what it
    // reads): a large block given back earlier may be used again, and this
    // one is kept for that when given back. Blocks of Allocate are never
    // kept: what they held (deciphered bytes, say) goes back to the system
    // with them.
    [[nodiscard]] bool AllocateForFill(uint64_t size);
    void Release();

    unsigned char* Data() const { return mData; }
    uint64_t Size() const { return mSize; }

private:
    unsigned char* mData = nullptr; // owned
    uint64_t mSize = 0;
    uint64_t mLength = 0; // bytes mapped (whole pages, at least mSize)
    bool mKeep = false;   // kept for AllocateForFill when given back
};

} // namespace platform
