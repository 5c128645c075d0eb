// A growable array that holds its first element inline.
//
// Lists that mostly hold one element (a curve's one listener) cost no
// allocation until a second comes; from then on the elements live in one
// heap block that grows by doubling and is given back when the array is
// emptied (the next element is held inline again). The array takes the
// size of a std::vector for elements of two pointers, and offers the part
// of its interface that YListenerList uses. Elements are plain values
// (trivially copyable and destructible): they are copied as values and never
// destroyed. Not copyable; moving leaves the source empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class YInlineFirstArray {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "elements are copied as values and never destroyed");

public:
    YInlineFirstArray() = default;
    ~YInlineFirstArray() { FreeBlock(); }
    YInlineFirstArray(const YInlineFirstArray&) = delete;
    YInlineFirstArray& operator=(const YInlineFirstArray&) = delete;
    YInlineFirstArray(YInlineFirstArray&& other) noexcept { TakeFrom(other); }
    YInlineFirstArray& operator=(YInlineFirstArray&& other) noexcept
    {
        YInlineFirstArray gone;
        gone.swap(other);
        swap(gone);
        return *this;
    }

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    std::size_t capacity() const { return mCapacity; }
    T* begin() { return OnHeap() ? Block() : Inline(); }
    const T* begin() const { return OnHeap() ? Block() : Inline(); }
    T* end() { return begin() + mSize; }
    const T* end() const { return begin() + mSize; }
    T& operator[](std::size_t index) { return begin()[index]; }
    const T& operator[](std::size_t index) const { return begin()[index]; }

    void push_back(const T& value)
    {
        if (mSize == mCapacity)
            Grow();
        if (OnHeap())
            Block()[mSize] = value;
        else
            ::new (static_cast<void*>(mSlot)) T(value);
        ++mSize;
    }
    // Removes the element at position (begin() to end() - 1); the later
    // ones move down by one. The last one gone, the heap block goes too.
    void erase(T* position)
    {
        T* const last = end() - 1;
        for (T* at = position; at != last; ++at)
            *at = *(at + 1);
        if (--mSize == 0)
            FreeBlock();
    }
    void swap(YInlineFirstArray& other) noexcept
    {
        YInlineFirstArray held;
        held.TakeFrom(*this);
        TakeFrom(other);
        other.TakeFrom(held);
    }

private:
    bool OnHeap() const { return mCapacity > 1; }
    // The inline element, which lives in the slot while the array holds it
    // there (made by placement new); with none, a pointer that end() equals.
    T* Inline() { return mSize ? std::launder(reinterpret_cast<T*>(mSlot)) : reinterpret_cast<T*>(mSlot); }
    const T* Inline() const
    {
        return mSize ? std::launder(reinterpret_cast<const T*>(mSlot)) : reinterpret_cast<const T*>(mSlot);
    }
    // The owned heap block, whose address the slot holds as bytes.
    T* Block() const
    {
        T* block;
        std::memcpy(&block, mSlot, sizeof block);
        return block;
    }
    void SetBlock(T* block) { std::memcpy(mSlot, &block, sizeof block); }
    void FreeBlock()
    {
        if (OnHeap())
            delete[] Block();
        mCapacity = 1;
    }
    // From the inline slot to a block of two, or from a block to one twice
    // its size.
    void Grow()
    {
        const uint32_t capacity = mCapacity * 2;
        T* block = new T[capacity];
        const T* from = begin();
        for (uint32_t i = 0; i < mSize; ++i)
            block[i] = from[i];
        if (OnHeap())
            delete[] Block();
        SetBlock(block);
        mCapacity = capacity;
    }
    // Takes over what other holds (this array being empty and inline),
    // leaving other empty and inline.
    void TakeFrom(YInlineFirstArray& other) noexcept
    {
        if (other.OnHeap())
            SetBlock(other.Block());
        else if (other.mSize)
            ::new (static_cast<void*>(mSlot)) T(*other.Inline());
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        other.mSize = 0;
        other.mCapacity = 1;
    }

    // The element itself while the capacity is 1, else the owned block's
    // address.
    static constexpr std::size_t kSlotSize = sizeof(T) > sizeof(T*) ? sizeof(T) : sizeof(T*);
    static constexpr std::size_t kSlotAlign = alignof(T) > alignof(T*) ? alignof(T) : alignof(T*);
    alignas(kSlotAlign) unsigned char mSlot[kSlotSize];
    uint32_t mSize = 0;
    uint32_t mCapacity = 1;
};
