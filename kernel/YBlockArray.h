// Arrays of fixed-size elements stored contiguously.
//
// YBlockArray is the untyped array behind every list of the library: children
// of a node, keys of a curve, points of a mesh, listeners, path tokens. Its
// storage is a whole number of blocks of elements (16 elements per block
// unless a constructor says otherwise) obtained with realloc. Elements are
// moved and copied as raw bytes: no element constructor, copy or destructor
// ever runs, so an array of pointers never deletes what its elements point
// to; owners that keep heap objects in an array delete them themselves.
//
// YTypedArray<T> is the typed face over it for one trivially copyable element
// type. Element accessors do not test indices: callers keep 0 <= index < count
// (IsValidIndex tells). Searches answer -1 when nothing is found.
//
// Storage that cannot be obtained leaves the array as it was: the insertion
// or growth is dropped (the array has no error state).
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "kernel/YResult.h"

class YBlockArray {
public:
    // A block size below 1 becomes 1.
    YBlockArray(int blockSize, int elementSize);
    ~YBlockArray();

    YBlockArray(const YBlockArray&) = delete;
    YBlockArray& operator=(const YBlockArray&) = delete;

    // Releases the storage; block and element size stay.
    void Clear();
    // Count 0; the storage and its bytes stay.
    void Empty();
    bool IsValidIndex(int index) const { return index >= 0 && index < mCount; }

    // Inserts a copy of the element's bytes at index (an index past the end
    // appends); returns the index used, or -1 when storage could not grow.
    int InsertAt(int index, const void* element);
    // Moves the later elements down by one; returns the new count.
    int RemoveAt(int index);
    // Appends n zeroed elements; returns n (0 when storage could not grow).
    int AddZeroed(int n);
    // Grows with zeroed elements (returns the number added) or shrinks the
    // count keeping the storage (returns n).
    int SetCount(int n);
    // Count n with storage of exactly the blocks n needs (at least one);
    // elements beyond the kept ones read as zero.
    int Resize(int n);
    // Storage of exactly the blocks n needs; returns the capacity in elements.
    int SetCapacity(int n);

    int GetCount() const { return mCount; }
    int GetBlockCount() const { return mBlockCount; }
    int GetBlockSize() const { return mBlockSize; }
    int GetElementSize() const { return mElementSize; }
    int GetCapacity() const { return mBlockCount * mBlockSize; }

    void* GetData() { return mData; }
    const void* GetData() const { return mData; }
    void* GetElement(int index) { return mData + static_cast<size_t>(index) * mElementSize; }
    const void* GetElement(int index) const { return mData + static_cast<size_t>(index) * mElementSize; }

protected:
    // Resizes the storage to exactly this many blocks; false (storage
    // unchanged) when memory cannot be had.
    bool ReallocBlocks(int blocks);
    // Bytes of the given number of elements.
    size_t Bytes(int elements) const { return static_cast<size_t>(elements) * mElementSize; }
    // Blocks needed for n elements, at least one.
    int BlocksFor(int n) const;
    // Changes the block size (the typed copy takes the source's).
    void SetBlockSize(int blockSize) { mBlockSize = blockSize < 1 ? 1 : blockSize; }

    int mCount = 0;
    int mBlockCount = 0;
    int mBlockSize;
    int mElementSize;
    unsigned char* mData = nullptr;
};

template <class T>
class YTypedArray : public YBlockArray {
    // Elements are moved as raw bytes, which is sound for any type whose
    // copy construction and destruction are trivial; an assignment of its
    // own (a colour that clamps) only runs where the array assigns a value.
    static_assert(std::is_trivially_copy_constructible<T>::value &&
                      std::is_trivially_destructible<T>::value,
                  "YTypedArray moves its elements as raw bytes");

public:
    explicit YTypedArray(int blockSize = 16)
        : YBlockArray(blockSize, static_cast<int>(sizeof(T))) {}
    YTypedArray(const YTypedArray& other)
        : YBlockArray(16, static_cast<int>(sizeof(T))) { *this = other; }
    YTypedArray& operator=(const YTypedArray& other)
    {
        if (this == &other)
            return *this;
        Clear();
        SetBlockSize(other.GetBlockSize());
        for (int i = 0; i < other.GetCount(); ++i)
            Add(other.GetAtValue(i));
        return *this;
    }

    // Appends; an array with room left takes the element in place, without
    // the untyped insertion's call and byte copy of a run-time size.
    int Add(T value)
    {
        if (mCount < GetCapacity()) {
            std::memcpy(GetElement(mCount), &value, sizeof(T));
            return mCount++;
        }
        return YBlockArray::InsertAt(mCount, &value);
    }
    int InsertAt(int index, T value) { return YBlockArray::InsertAt(index, &value); }
    int AddUnique(T value)
    {
        const int found = Find(value);
        return found >= 0 ? found : Add(value);
    }
    int AddZeroed(int n) { return YBlockArray::AddZeroed(n); }
    // Appends the other's elements; returns the number appended.
    int AddArray(const YTypedArray& other)
    {
        const int n = other.GetCount();
        if (n == 0)
            return 0;
        const int first = mCount;
        // Appending an array to itself reads the source after it moved.
        if (YBlockArray::AddZeroed(n) != n)
            return 0;
        const T* source = other.GetArray();
        T* data = GetArray();
        for (int i = 0; i < n; ++i)
            data[first + i] = source[i];
        return n;
    }
    // Appends each element of the other not yet present; returns the other's count.
    int AddArrayUnique(const YTypedArray& other)
    {
        const int n = other.GetCount();
        for (int i = 0; i < n; ++i)
            AddUnique(other.GetAtValue(i));
        return n;
    }
    // Removes the first equal element for each element of the other.
    int RemoveArray(const YTypedArray& other)
    {
        const int n = other.GetCount();
        for (int i = 0; i < n; ++i)
            Remove(other.GetAtValue(i));
        return n;
    }
    T RemoveAt(int index)
    {
        T value = GetAtValue(index);
        YBlockArray::RemoveAt(index);
        return value;
    }
    T RemoveLast() { return RemoveAt(mCount - 1); }
    // Drops the last element, if any, without reading it.
    void DropLast()
    {
        if (mCount > 0)
            --mCount;
    }
    bool Remove(T value)
    {
        const int found = Find(value);
        if (found < 0)
            return false;
        YBlockArray::RemoveAt(found);
        return true;
    }

    T& GetAt(int index) { return GetArray()[index]; }
    const T& GetAt(int index) const { return GetArray()[index]; }
    T GetAtValue(int index) const { return GetArray()[index]; }
    T& operator[](int index) { return GetArray()[index]; }
    const T& operator[](int index) const { return GetArray()[index]; }
    void SetAt(int index, T value) { GetArray()[index] = value; }
    T GetFirst() const { return GetAtValue(0); }
    T GetLast() const { return GetAtValue(mCount - 1); }
    void SetLast(T value) { SetAt(mCount - 1, value); }

    int Find(T value) const { return FindAfter(kNoIndex, value); }
    // First equal element from index + 1 upward; any index is accepted.
    int FindAfter(int index, T value) const
    {
        if (index >= mCount)
            return kNoIndex;
        const T* data = GetArray();
        for (int i = index < 0 ? 0 : index + 1; i < mCount; ++i)
            if (data[i] == value)
                return i;
        return kNoIndex;
    }
    // First equal element from index - 1 downward to 0; any index is accepted.
    int FindBefore(int index, T value) const
    {
        if (index <= 0)
            return kNoIndex;
        const T* data = GetArray();
        for (int i = (index > mCount ? mCount : index) - 1; i >= 0; --i)
            if (data[i] == value)
                return i;
        return kNoIndex;
    }

    T* GetArray() { return reinterpret_cast<T*>(mData); }
    const T* GetArray() const { return reinterpret_cast<const T*>(mData); }
    int GetCount() const { return mCount; }

    T* begin() { return GetArray(); }
    T* end() { return GetArray() + mCount; }
    const T* begin() const { return GetArray(); }
    const T* end() const { return GetArray() + mCount; }
};
