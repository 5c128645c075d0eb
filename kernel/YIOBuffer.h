// A buffer the bytes of a file pass through: a read window, an output
// buffer.
//
// Such a buffer is filled and emptied over and over, and a fresh page costs
// a fault when the program first touches it and, on some virtual machines,
// again when the system first copies into or out of it. So a buffer given
// back is kept, up to kMaxKeptBytes and two buffers at most, and the next
// buffer it holds takes it again as it is, its pages touched already: a
// file written after another was read or written finds its buffer ready.
//
// The storage comes from the heap (operator new[]); a kept buffer is handed
// out whole, its bytes unspecified. The buffer owns its storage; not
// copyable; moving hands it over. Under AddressSanitizer the bytes past the
// size asked for, and a kept buffer's, are poisoned, so that an overrun or a
// use once given back is still reported.
#pragma once

#include <cstddef>
#include <memory>

class YIOBuffer {
public:
    // The largest buffer kept when given back: larger ones are freed.
    static constexpr size_t kMaxKeptBytes = size_t{1} << 20;

    YIOBuffer() = default;
    ~YIOBuffer() { Release(); }
    YIOBuffer(YIOBuffer&& other) noexcept;
    YIOBuffer& operator=(YIOBuffer&& other) noexcept;
    YIOBuffer(const YIOBuffer&) = delete;
    YIOBuffer& operator=(const YIOBuffer&) = delete;

    // Replaces the buffer by one of at least size bytes (size 0 counts as 1),
    // the bytes unspecified: the smallest kept buffer that holds them, else
    // new storage. False, holding nothing, when there is no memory for it.
    [[nodiscard]] bool Allocate(size_t size);
    // Gives the storage back: kept for the next buffer when it is no larger
    // than kMaxKeptBytes (in place of a smaller kept one when two are kept
    // already), else freed.
    void Release();
    // Frees the storage: what it held (the plain bytes of an enciphered
    // file, say) does not stay in the process for a later buffer.
    void Discard();

    unsigned char* Data() const { return mBytes.get(); }
    // The bytes asked for (0 when nothing is held).
    size_t Size() const { return mSize; }

private:
    std::unique_ptr<unsigned char[]> mBytes;
    size_t mSize = 0;
    size_t mCapacity = 0; // bytes of mBytes, at least mSize
};
