#include "fileio/native/YMoxCryptStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <nettle/twofish.h>

#include "kernel/YCompiler.h"
#include "kernel/YString.h"

namespace {

// Plain content of a block that was never written.
const unsigned char kZeroBlock[YMoxCryptStream::kBlockSize] = {};

} // namespace

// nettle's Twofish takes the key as the byte string of the published
// algorithm (each group of four bytes is one little-endian key word), which is
// the order the native file stores it in; the bytes are passed unchanged.

YMoxCryptStream::YMoxCryptStream(const unsigned char key[kKeySize], int32_t startOffset,
                                 YMoxStream* inner, int mode, bool ownsInner)
    : YMoxStream(startOffset < 0 ? 0 : startOffset, inner, mode, ownsInner),
      mCipher(new twofish_ctx()), mSlots(new Slot[kCacheBlocks])
{
    unsigned char zeroKey[kKeySize] = {};
    twofish128_set_key(mCipher.get(), key ? key : zeroKey);
    mPosition = mStartOffset;
    if (IsOpen()) {
        if (mMode != kClosed) {
            const int32_t pos = YMoxStream::Tell();
            if (pos >= 0)
                mPosition = pos;
            else
                mCryptError = true;
        }
        if (!FindLastBlock()) {
            // Without the length of the file no block can be placed safely.
            mCryptError = true;
            mUsable = false;
        }
    }
}

YMoxCryptStream::~YMoxCryptStream()
{
    if (IsOpen())
        FlushAll();
}

void YMoxCryptStream::EncryptBlock(const unsigned char in[kBlockSize], unsigned char out[kBlockSize]) const
{
    twofish_encrypt(mCipher.get(), kBlockSize, out, in);
}

void YMoxCryptStream::DecryptBlock(const unsigned char in[kBlockSize], unsigned char out[kBlockSize]) const
{
    twofish_decrypt(mCipher.get(), kBlockSize, out, in);
}

void YMoxCryptStream::ResetBlockState()
{
    mLastOp = kOpNone;
    mPointerBlock = -1;
    mLastBlock = -1;
    mMaxDirtyBlock = -1;
    mCryptError = false;
    mEof = false;
    for (int i = 0; i < kCacheBlocks; ++i) {
        mSlots[i].block = -1;
        mSlots[i].dirty = false;
    }
}

bool YMoxCryptStream::FindLastBlock()
{
    mLastBlock = -1;
    const int32_t old = YMoxStream::Tell();
    if (old < 0)
        return false;
    if (YMoxStream::Seek(kFromEnd, 0) != 0)
        return false;
    const int64_t length = YMoxStream::Tell();
    const bool restored = YMoxStream::SetPosition(old) == 0;
    // The inner pointer moved: nothing is known about it any more.
    mLastOp = kOpNone;
    mPointerBlock = -1;
    if (length < 0 || !restored)
        return false;
    if (length > mStartOffset)
        mLastBlock = (length - 1 - mStartOffset) / kBlockSize;
    return true;
}

bool YMoxCryptStream::BlockInRange(int64_t k) const
{
    return k >= 0 && mStartOffset + (k + 1) * kBlockSize <= kMaxPosition;
}

int64_t YMoxCryptStream::EffectiveLastBlock() const
{
    return mMaxDirtyBlock > mLastBlock ? mMaxDirtyBlock : mLastBlock;
}

int64_t YMoxCryptStream::GetPhysicalEnd() const
{
    return mStartOffset + (EffectiveLastBlock() + 1) * kBlockSize;
}

bool YMoxCryptStream::ReadyAfterOpen(bool opened)
{
    ResetBlockState();
    mPosition = mStartOffset;
    mUsable = true;
    if (!opened)
        return false;
    if (!FindLastBlock() || YMoxStream::SetPosition(mStartOffset) != 0) {
        // A file whose length cannot be taken, or that cannot be placed at
        // the start offset, cannot be worked on block-wise.
        YMoxStream::Close();
        ResetBlockState();
        return false;
    }
    return true;
}

void YMoxCryptStream::FlushBeforeReopen()
{
    if (IsOpen())
        FlushAll();
}

bool YMoxCryptStream::Open(void* buffer, int64_t size)
{
    FlushBeforeReopen();
    return ReadyAfterOpen(YMoxStream::Open(buffer, size));
}

bool YMoxCryptStream::RefuseAppend()
{
    // Blocks are rewritten in place, which append mode would turn into
    // copies at the end of the file: such an open fails like any other.
    FlushBeforeReopen();
    YMoxStream::Close();
    return ReadyAfterOpen(false);
}

bool YMoxCryptStream::Open(const char* path, const char* modeText)
{
    if (modeText && std::strchr(modeText, 'a'))
        return RefuseAppend();
    FlushBeforeReopen();
    return ReadyAfterOpen(YMoxStream::Open(path, modeText));
}

bool YMoxCryptStream::Open(const char* path, int kind, bool text)
{
    if (kind == kAppend)
        return RefuseAppend();
    FlushBeforeReopen();
    return ReadyAfterOpen(YMoxStream::Open(path, kind, text));
}

bool YMoxCryptStream::OpenText(const YString& path, const char* modeText)
{
    const bool read = modeText && std::strchr(modeText, 'r');
    const bool text = modeText && std::strchr(modeText, 't');
    return OpenPath(path.Buffer(), !read, text);
}

bool YMoxCryptStream::OpenPath(const char* path, bool write, bool text)
{
    FlushBeforeReopen();
    return ReadyAfterOpen(YMoxStream::Open(path, write ? kReadWrite : kRead, text));
}

YMoxCryptStream::Slot* YMoxCryptStream::GetBlock(int64_t k, bool overwriteWhole)
{
    Slot& slot = SlotOf(k);
    if (slot.block == k)
        return &slot;
    if (slot.dirty && !FlushSlot(slot))
        return nullptr;
    if (overwriteWhole) {
        slot.block = k;
        return &slot;
    }
    if (!LoadBlock(slot, k)) {
        slot.block = -1;
        return nullptr;
    }
    return &slot;
}

bool YMoxCryptStream::LoadBlock(Slot& slot, int64_t k)
{
    slot.dirty = false;
    if (k > mLastBlock) {
        // Not in the file yet: reads as zeros, and a partial write keeps them.
        std::memset(slot.plain, 0, sizeof slot.plain);
        slot.block = k;
        return true;
    }
    // A cut-off block cannot be deciphered.
    if (!TransferBlock(k, kOpRead))
        return false;
    DecryptBlock(mCipherBuffer, slot.plain);
    slot.block = k;
    return true;
}

bool YMoxCryptStream::TransferBlock(int64_t k, int op)
{
    // Blocks read or written in sequence need no seek in between.
    if (!(mLastOp == op && mPointerBlock == k - 1)) {
        mPointerBlock = -1;
        if (YMoxStream::SetPosition(mStartOffset + k * kBlockSize) != 0) {
            mCryptError = true;
            return false;
        }
    }
    const size_t moved = op == kOpRead ? YMoxStream::Read(mCipherBuffer, kBlockSize)
                                       : YMoxStream::Write(mCipherBuffer, kBlockSize);
    mLastOp = op;
    if (moved != static_cast<size_t>(kBlockSize)) {
        mPointerBlock = -1;
        mCryptError = true;
        return false;
    }
    mPointerBlock = k;
    return true;
}

bool YMoxCryptStream::WriteCipherBlock(int64_t k, const unsigned char plain[kBlockSize])
{
    EncryptBlock(plain, mCipherBuffer);
    if (!TransferBlock(k, kOpWrite))
        return false;
    if (k > mLastBlock)
        mLastBlock = k;
    return true;
}

bool YMoxCryptStream::FlushSlot(Slot& slot)
{
    if (slot.block < 0 || !slot.dirty)
        return true;
    // Blocks between the end of the file and this one would otherwise be
    // holes of plain zero bytes, which decipher to noise: they are written
    // with their cached content, or as enciphered zeros.
    while (mLastBlock < slot.block - 1) {
        const int64_t gap = mLastBlock + 1;
        Slot& cached = SlotOf(gap);
        if (cached.block == gap && cached.dirty) {
            if (!WriteCipherBlock(gap, cached.plain))
                return false;
            cached.dirty = false;
        } else if (!WriteCipherBlock(gap, kZeroBlock)) {
            return false;
        }
    }
    if (!WriteCipherBlock(slot.block, slot.plain))
        return false;
    slot.dirty = false;
    return true;
}

bool YMoxCryptStream::FlushAll()
{
    // In block order, so that the writes run sequentially without seeks.
    std::vector<int64_t> dirty;
    for (int i = 0; i < kCacheBlocks; ++i) {
        if (mSlots[i].block >= 0 && mSlots[i].dirty)
            dirty.push_back(mSlots[i].block);
    }
    std::sort(dirty.begin(), dirty.end());
    bool ok = true;
    for (int64_t k : dirty) {
        Slot& slot = SlotOf(k);
        if (slot.block == k && !FlushSlot(slot))
            ok = false;
    }
    return ok;
}

bool YMoxCryptStream::Close()
{
    const bool flushed = !IsOpen() || FlushAll();
    const bool closed = YMoxStream::Close();
    const int32_t start = mStartOffset;
    ResetBlockState();
    mPosition = start;
    return flushed && closed;
}

template <class Piece>
size_t YMoxCryptStream::TransferPieces(const void* buffer, size_t n, Piece piece)
{
    if (!buffer || n == 0 || !IsOpen())
        return 0;
    if (!mUsable) {
        mCryptError = true;
        return 0;
    }
    size_t done = 0;
    while (done < n) {
        if (mPosition < mStartOffset) {
            // The plain header before the start offset is not this stream's.
            mCryptError = true;
            break;
        }
        const int64_t k = (mPosition - mStartOffset) / kBlockSize;
        const int64_t o = (mPosition - mStartOffset) % kBlockSize;
        size_t length = static_cast<size_t>(kBlockSize - o);
        if (length > n - done)
            length = n - done;
        if (!piece(k, o, done, length))
            break;
        mPosition += static_cast<int64_t>(length);
        done += length;
    }
    return done;
}

size_t YMoxCryptStream::Read(void* buffer, size_t n)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    return TransferPieces(buffer, n, [&](int64_t k, int64_t o, size_t done, size_t length) {
        if (k > EffectiveLastBlock()) {
            mEof = true;
            return false;
        }
        const Slot* slot = GetBlock(k, false);
        if (!slot)
            return false;
        std::memcpy(out + done, slot->plain + o, length);
        return true;
    });
}

char* YMoxCryptStream::ReadLine(char* buffer, int size)
{
    return ReadLineDecrypted(buffer, size);
}

char* YMoxCryptStream::ReadLineDecrypted(char* buffer, int size)
{
    if (!buffer || size < 1)
        return nullptr;
    int stored = 0;
    while (stored < size - 1) {
        char c;
        if (Read(&c, 1) != 1)
            break;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    if (stored == 0 && size > 1)
        return nullptr;
    return buffer;
}

size_t YMoxCryptStream::Write(const void* buffer, size_t n)
{
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    return TransferPieces(buffer, n, [&](int64_t k, int64_t o, size_t done, size_t length) {
        if (!BlockInRange(k)) {
            // The file would pass the 32-bit position limit.
            mCryptError = true;
            return false;
        }
        Slot* slot = GetBlock(k, o == 0 && length == static_cast<size_t>(kBlockSize));
        if (!slot)
            return false;
        std::memcpy(slot->plain + o, in + done, length);
        slot->dirty = true;
        if (k > mMaxDirtyBlock)
            mMaxDirtyBlock = k;
        return true;
    });
}

int YMoxCryptStream::Seek(int origin, int64_t offset)
{
    if (!IsOpen())
        return -1;
    int64_t base = 0;
    if (origin == kFromCurrent)
        base = mPosition;
    else if (origin == kFromEnd)
        base = GetPhysicalEnd();
    int64_t target;
    if (ybits::AddOverflows(base, offset, &target)) {
        mCryptError = true;
        return -1;
    }
    return SetPosition(target);
}

int32_t YMoxCryptStream::Tell()
{
    if (!IsOpen())
        return 0;
    return static_cast<int32_t>(mPosition);
}

int YMoxCryptStream::SetPosition(int64_t position)
{
    if (!IsOpen())
        return -1;
    if (position < mStartOffset || position > kMaxPosition) {
        mCryptError = true;
        return -1;
    }
    // Only the logical position moves; the inner file pointer is placed when
    // a block is next read or written.
    mPosition = position;
    mEof = false;
    return 0;
}

int YMoxCryptStream::IsError()
{
    return (mCryptError || YMoxStream::IsError()) ? 1 : 0;
}

void YMoxCryptStream::ClearError()
{
    mCryptError = false;
    mEof = false;
    YMoxStream::ClearError();
}

bool YMoxCryptStream::IsEof()
{
    return mEof;
}

int YMoxCryptStream::Truncate(int64_t length)
{
    if (!IsOpen() || length > kMaxPosition)
        return -1;
    if (!FlushAll())
        return -1;
    if (length < mStartOffset)
        length = mStartOffset;
    const int64_t blocks = (length - mStartOffset + kBlockSize - 1) / kBlockSize;
    if (blocks - 1 > mLastBlock) {
        // Growing: the new blocks hold enciphered zeros, as gaps do, so that
        // they read back as zeros (plain zero bytes would decipher to noise).
        if (!BlockInRange(blocks - 1)) {
            mCryptError = true;
            return -1;
        }
        while (mLastBlock < blocks - 1) {
            if (!WriteCipherBlock(mLastBlock + 1, kZeroBlock))
                return -1;
        }
        return 0;
    }
    const int result = YMoxStream::Truncate(mStartOffset + blocks * kBlockSize);
    const int64_t position = mPosition;
    const bool hadError = mCryptError;
    ResetBlockState();
    mPosition = position;
    mCryptError = hadError;
    if (!FindLastBlock()) {
        mCryptError = true;
        return -1;
    }
    return result;
}
