// A growable array that holds its first element inline.
//
// Lists that mostly hold one element (a curve's one listener) cost no
// allocation until a second comes; from then on the elements live in one
// heap block that grows by doubling and is kept until the array goes. The
// array takes the size of a std::vector for elements of two pointers, and
// offers the part of its interface that YListenerList uses. Elements are
// plain values (trivially copyable and destructible): they are moved as
// bytes. Not copyable; moving leaves the source empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

template <class T>
class YInlineFirstArray {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "elements are moved as bytes");

public:
    YInlineFirstArray() = default;
    ~YInlineFirstArray()
    {
        if (OnHeap())
            delete[] mSlot.many;
    }
    YInlineFirstArray(const YInlineFirstArray&) = delete;
    YInlineFirstArray& operator=(const YInlineFirstArray&) = delete;
    YInlineFirstArray(YInlineFirstArray&& other) noexcept { swap(other); }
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
    T* begin() { return OnHeap() ? mSlot.many : &mSlot.one; }
    const T* begin() const { return OnHeap() ? mSlot.many : &mSlot.one; }
    T* end() { return begin() + mSize; }
    const T* end() const { return begin() + mSize; }
    T& operator[](std::size_t index) { return begin()[index]; }
    const T& operator[](std::size_t index) const { return begin()[index]; }

    void push_back(const T& value)
    {
        if (mSize == mCapacity)
            Grow();
        begin()[mSize++] = value;
    }
    // Removes the element at position (begin() to end() - 1); the later
    // ones move down by one.
    void erase(T* position)
    {
        T* const last = end() - 1;
        for (T* at = position; at != last; ++at)
            *at = *(at + 1);
        --mSize;
    }
    void swap(YInlineFirstArray& other) noexcept
    {
        std::swap(mSlot, other.mSlot);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
    }

private:
    bool OnHeap() const { return mCapacity > 1; }
    // From the inline slot to a block of two, or from a block to one twice
    // its size.
    void Grow()
    {
        const uint32_t capacity = mCapacity * 2;
        T* block = new T[capacity];
        for (uint32_t i = 0; i < mSize; ++i)
            block[i] = begin()[i];
        if (OnHeap())
            delete[] mSlot.many;
        mSlot.many = block;
        mCapacity = capacity;
    }

    // The element itself while the capacity is 1, else the owned block.
    union Slot {
        Slot() : many(nullptr) {}
        T one;
        T* many;
    } mSlot;
    uint32_t mSize = 0;
    uint32_t mCapacity = 1;
};
