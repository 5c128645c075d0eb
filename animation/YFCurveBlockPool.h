// Where the curves' key blocks come from: one process-wide pool of
// 1,024-byte blocks carved from 2 MiB slabs of pages taken straight from
// the system (backed by large pages where it can, so that first touch costs
// one page fault per slab rather than one per 4 KiB), shared by every curve
// and thread-safe. A block is zero-filled when handed out: a block never
// handed out is still as the system zeroed it, a block handed out again is
// cleared. Freed blocks go back to their slab; slabs with every block free
// are kept for reuse up to kRetainedBytes and given back to the system
// beyond that, so a curve that frees and a curve that grows soon after
// reuse memory that is already mapped, while a large release still returns
// its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace yfcurve {

class BlockPool {
public:
    static constexpr size_t kBlockBytes = 1024;
    static constexpr size_t kSlabBytes = 2u << 20;
    // Blocks a slab hands out: its first block holds the slab's pages.
    static constexpr int kHeaderBlocks = 1;
    static constexpr int kBlocksPerSlab = static_cast<int>(kSlabBytes / kBlockBytes) - kHeaderBlocks;
    // Bytes of wholly free slabs the pool keeps.
    static constexpr size_t kRetainedBytes = 64u << 20;

    // The pool every curve uses; it lives until the process ends.
    static BlockPool& Get();

    // Fills `blocks` with up to `count` zero-filled blocks; the number
    // given (less than `count` only when memory ran out).
    [[nodiscard]] int Take(void** blocks, int count);
    // Returns blocks taken from this pool. Null entries are skipped, and so
    // is anything this pool is not lending out: an address outside its
    // slabs or inside a block, a block never handed out or one already back.
    void Give(void* const* blocks, int count);

    // Bytes of slabs held, blocks in use and wholly free slabs kept.
    size_t GetSlabBytes() const;
    int64_t GetBlocksInUse() const;
    size_t GetRetainedBytes() const;

    BlockPool();
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // What a slab's first block holds.
    struct Slab;

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace yfcurve
