// The small-block pool: storage for the many small objects of one kind that
// a scene makes and drops by the hundred thousand (properties).
//
// Blocks are served by size class (multiples of kGranule bytes up to
// kLargest) from slabs of kSlabBytes mapped straight from the system and
// aligned to their size, so a block finds its slab by masking its address.
// Each slab serves one class at a time: it hands out its blocks given back
// first, then cuts the rest of the slab in order. The caller gives the size
// back with the block (a class's sized operator delete does), so a block
// carries no header and a class's blocks lie side by side. Larger sizes go
// to the global operator new and delete.
//
// Why not the C heap for each block: a heap that merges free neighbours
// walks the blocks given back to it in bursts (a hundred thousand objects
// released with their properties), touching memory far from what is being
// released; the pool only links the block into its slab's list.
//
// A slab whose blocks have all come back is kept for any class to reuse, up
// to kRetainedBytes of such slabs; beyond that it goes back to the system,
// so releasing a large scene returns its memory. A spin lock guards each
// take and give, so any thread may take or give any block. Under
// AddressSanitizer a block given back or not yet cut is poisoned, so a use
// after it was given back is still reported, and each slab is scanned for
// pointers by the leak checker as heap blocks are.
#pragma once

#include <cstddef>

class YSmallBlockPool {
public:
    // Sizes are rounded up to a multiple of this; blocks of a class whose
    // size is a multiple of 16 are 16-byte aligned, the others 8-byte.
    static constexpr size_t kGranule = 8;
    // The largest size served from slabs.
    static constexpr size_t kLargest = 256;
    // Bytes of one slab, and its alignment.
    static constexpr size_t kSlabBytes = 64 * 1024;
    // Bytes of slabs with no block in use that the pool keeps for reuse.
    static constexpr size_t kRetainedBytes = 64u << 20;

    // A block of at least size bytes; null when memory ran out.
    [[nodiscard]] static void* Take(size_t size) noexcept;
    // Gives back a block that Take(size) returned, with the same size; null
    // does nothing.
    static void Give(void* block, size_t size) noexcept;

    // Slabs the pool holds, and bytes of those with no block in use (for
    // tests and diagnostics).
    static size_t GetSlabCount() noexcept;
    static size_t GetRetainedBytes() noexcept;
};
