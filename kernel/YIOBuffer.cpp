/*
 * Recycles heap blocks between buffer objects through a process-wide store of two slots guarded by
 * a lock. Allocate first gives back what the object holds, then takes a block out of the store or
 * makes a new one; Release offers the block to the store, while Discard bypasses it. A block
 * belongs either to one buffer or to one slot, so the lock covers only the exchange with the
 * slots.
 */
#include "kernel/YIOBuffer.h"

#include <new>
#include <utility>

#include "kernel/YSanitizerPoison.h"
#include "platform/Lock.h"

namespace {

// The buffers given back last, for Allocate.
struct KeptBuffers {
    struct Slot {
        std::unique_ptr<unsigned char[]> bytes;
        size_t capacity = 0;
    };
    YCriticalSection lock;
    Slot slots[2];
};

// Never destroyed: buffers are given back until the very end of the process.
KeptBuffers& Kept()
{
    static KeptBuffers* const kept = new KeptBuffers;
    return *kept;
}

} // namespace

YIOBuffer::YIOBuffer(YIOBuffer&& other) noexcept
    : mBytes(std::move(other.mBytes)), mSize(std::exchange(other.mSize, 0)),
      mCapacity(std::exchange(other.mCapacity, 0))
{
}

YIOBuffer& YIOBuffer::operator=(YIOBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        mBytes = std::move(other.mBytes);
        mSize = std::exchange(other.mSize, 0);
        mCapacity = std::exchange(other.mCapacity, 0);
    }
    return *this;
}

bool YIOBuffer::Allocate(size_t size)
{
    Release();
    const size_t want = size > 0 ? size : 1;
    {
        KeptBuffers& kept = Kept();
        YCriticalSectionGuard guard(kept.lock);
        KeptBuffers::Slot* best = nullptr;
        for (KeptBuffers::Slot& slot : kept.slots) {
            // Best fit: with 4096 and 65536 bytes kept, a request for 5000 takes the larger block,
            // leaving mSize 5000 and mCapacity 65536.
            if (slot.bytes && slot.capacity >= want && (!best || slot.capacity < best->capacity))
                best = &slot;
        }
        if (best) {
            mBytes = std::move(best->bytes);
            mCapacity = std::exchange(best->capacity, 0);
        }
    }
    if (!mBytes) {
        mBytes.reset(new (std::nothrow) unsigned char[want]);
        if (!mBytes)
            return false;
        mCapacity = want;
    }
    // A kept block arrives wholly poisoned, so the requested part must be opened before use.
    ASAN_UNPOISON_MEMORY_REGION(mBytes.get(), want);
    ASAN_POISON_MEMORY_REGION(mBytes.get() + want, mCapacity - want);
    mSize = size;
    return true;
}

void YIOBuffer::Release()
{
    if (!mBytes)
        return;
    const size_t capacity = std::exchange(mCapacity, 0);
    mSize = 0;
    if (capacity > kMaxKeptBytes) {
        ASAN_UNPOISON_MEMORY_REGION(mBytes.get(), capacity);
        mBytes.reset();
        return;
    }
    // Poisoned before the swap below, since another thread may take the block once the lock is
    // released.
    ASAN_POISON_MEMORY_REGION(mBytes.get(), capacity);
    // Declared outside the locked scope so that its destructor runs after the guard's.
    KeptBuffers::Slot out{std::move(mBytes), capacity};
    {
        KeptBuffers& kept = Kept();
        YCriticalSectionGuard guard(kept.lock);
        KeptBuffers::Slot* smallest = &kept.slots[0];
        for (KeptBuffers::Slot& slot : kept.slots) {
            if (slot.capacity < smallest->capacity)
                smallest = &slot;
        }
        // An empty slot has capacity 0 and so is filled first. With 4096 and 65536 kept, giving
        // back 16384 evicts the 4096; an equal capacity evicts nothing.
        if (smallest->capacity < capacity)
            std::swap(*smallest, out);
    }
    // The buffer not kept (a smaller one it replaced, or itself) is freed
    // outside the lock.
    ASAN_UNPOISON_MEMORY_REGION(out.bytes.get(), out.capacity);
}

void YIOBuffer::Discard()
{
    if (mBytes)
        ASAN_UNPOISON_MEMORY_REGION(mBytes.get(), mCapacity);
    mBytes.reset();
    mSize = 0;
    mCapacity = 0;
}
