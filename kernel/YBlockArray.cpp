#include "kernel/YBlockArray.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/YResult.h"

namespace {

// Blocks to hold when an array of blockCount blocks overflows. Small arrays
// grow one block at a time to keep the many short lists of a scene tight;
// large ones grow by a quarter so that filling an array stays linear. The
// reserve never takes the capacity past INT_MAX elements when what is
// needed fits.
int GrownBlockCount(int blockCount, int needed, int blockSize)
{
    const long long step = blockCount / 4 > 1 ? blockCount / 4 : 1;
    long long grown = static_cast<long long>(blockCount) + step;
    const long long maxBlocks = INT_MAX / blockSize;
    if (grown > maxBlocks)
        grown = maxBlocks;
    return static_cast<int>(grown > needed ? grown : needed);
}

} // namespace

YBlockArray::YBlockArray(int blockSize, int elementSize)
    : mBlockSize(blockSize < 1 ? 1 : blockSize)
    , mElementSize(elementSize < 1 ? 1 : elementSize)
{
}

YBlockArray::~YBlockArray()
{
    std::free(mData);
}

void YBlockArray::Clear()
{
    std::free(mData);
    mData = nullptr;
    mCount = 0;
    mBlockCount = 0;
}

void YBlockArray::Empty()
{
    mCount = 0;
}

int YBlockArray::BlocksFor(int n) const
{
    if (n <= 0)
        return 1;
    const long long blocks = (static_cast<long long>(n) + mBlockSize - 1) / mBlockSize;
    return blocks > INT_MAX ? INT_MAX : static_cast<int>(blocks);
}

bool YBlockArray::ReallocBlocks(int blocks)
{
    const long long elements = static_cast<long long>(blocks) * mBlockSize;
    if (blocks < 0 || elements > INT_MAX)
        return false;
    const size_t bytes = Bytes(static_cast<int>(elements));
    void* data = std::realloc(mData, bytes ? bytes : 1);
    if (!data)
        return false;
    mData = static_cast<unsigned char*>(data);
    mBlockCount = blocks;
    return true;
}

int YBlockArray::InsertAt(int index, const void* element)
{
    if (index > mCount || index < 0)
        index = mCount;
    if (mCount >= GetCapacity() &&
        !ReallocBlocks(GrownBlockCount(mBlockCount, mBlockCount + 1, mBlockSize)))
        return kNoIndex;
    if (index < mCount)
        std::memmove(GetElement(index + 1), GetElement(index), Bytes(mCount - index));
    std::memcpy(GetElement(index), element, mElementSize);
    ++mCount;
    return index;
}

int YBlockArray::RemoveAt(int index)
{
    if (index < 0 || index >= mCount)
        return mCount;
    if (index + 1 < mCount)
        std::memmove(GetElement(index), GetElement(index + 1), Bytes(mCount - index - 1));
    return --mCount;
}

int YBlockArray::AddZeroed(int n)
{
    if (n <= 0 || static_cast<long long>(mCount) + n > INT_MAX)
        return 0;
    const int needed = BlocksFor(mCount + n);
    if (needed > mBlockCount && !ReallocBlocks(GrownBlockCount(mBlockCount, needed, mBlockSize)))
        return 0;
    // Clears the new elements and whatever earlier removals left behind, up
    // to the end of the blocks now in use. The reserve beyond stays as it is
    // (a later AddZeroed clears it when it comes into use), so repeated small
    // appends to a large array do not clear its whole reserve each time.
    std::memset(GetElement(mCount), 0, Bytes(needed * mBlockSize - mCount));
    mCount += n;
    return n;
}

int YBlockArray::SetCount(int n)
{
    if (n > mCount)
        return AddZeroed(n - mCount);
    mCount = n < 0 ? 0 : n;
    return mCount;
}

int YBlockArray::Resize(int n)
{
    if (n < 0)
        n = 0;
    const int blocks = BlocksFor(n);
    if (blocks != mBlockCount && !ReallocBlocks(blocks))
        return mCount;
    // Everything after the elements that stay is cleared, so elements that
    // come into use read as zero rather than as stale or uninitialised bytes.
    const int kept = mCount < n ? mCount : n;
    std::memset(GetElement(kept), 0, Bytes(GetCapacity() - kept));
    mCount = n;
    return n;
}

int YBlockArray::SetCapacity(int n)
{
    if (n <= 0)
        return GetCapacity();
    const int blocks = BlocksFor(n);
    if (blocks != mBlockCount) {
        if (!ReallocBlocks(blocks))
            return GetCapacity();
        if (n < mCount)
            mCount = n;
        std::memset(GetElement(mCount), 0, Bytes(GetCapacity() - mCount));
    } else if (n < mCount) {
        mCount = n;
        std::memset(GetElement(n), 0, Bytes(GetCapacity() - n));
    }
    return GetCapacity();
}
