// The small-block pool: storage for the many small objects of one kind that
// a scene makes and drops by the hundred thousand (properties).
//
// Blocks are served by size class (multiples of kGranule bytes up to
// kLargest) from slabs of kSlabBytes taken from the C heap; a block given
// back goes on its class's free list and is handed out again before the
// slab is cut further. The caller gives the size back with the block (a
// class's sized operator delete does), so a block carries no header and a
// class's blocks lie side by side. Larger sizes go to the global operator
// new and delete.
//
// Why not the C heap for each block: a heap that merges free neighbours
// walks the blocks given back to it in bursts (a hundred thousand objects
// released with their properties), touching memory far from what is being
// released; the pool only links the block into a list.
//
// Slabs are kept for the life of the process (like the plug handle pages):
// memory given back is reused by later blocks of the same class, never
// returned to the system. The pool is locked for the few instructions of
// each take and give, so any thread may use it. Under AddressSanitizer a
// block on a free list or not yet cut from its slab is poisoned, so a use
// after it was given back is still reported.
#pragma once

#include <cstddef>

class YSmallBlockPool {
public:
    // Sizes are rounded up to a multiple of this; blocks of a class whose
    // size is a multiple of 16 are 16-byte aligned, the others 8-byte.
    static constexpr size_t kGranule = 8;
    // The largest size served from slabs.
    static constexpr size_t kLargest = 256;
    // Bytes of one slab.
    static constexpr size_t kSlabBytes = 64 * 1024;

    // A block of at least size bytes; null when memory ran out.
    static void* Take(size_t size) noexcept;
    // Gives back a block that Take(size) returned, with the same size; null
    // does nothing.
    static void Give(void* block, size_t size) noexcept;

    // Slabs the pool holds (for tests and diagnostics).
    static size_t GetSlabCount() noexcept;
};
