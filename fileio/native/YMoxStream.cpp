/*
 * Carries bytes either to an inner stream, when mInner is set, or to the stream's own file object
 * mFile. The virtual operations test mInner first and hand the call on. On the own file, Read and
 * Write settle the direction of transfer, then go through TransferWithinLimit, which cuts at the
 * position limit and advances mFilePosition. That tracked position is shared by reads, writes and
 * seeks, so code that moves mFile another way must set it anew or reset it to -1, which makes
 * FilePosition ask the file again.
 */
#include "fileio/native/YMoxStream.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "kernel/YCompiler.h"
#include "kernel/YFile.h"
#include "platform/FileSystem.h"

YMoxStream::YMoxStream(int32_t startOffset, YMoxStream* inner, int mode, bool ownsInner)
    : mStartOffset(startOffset), mInner(inner), mMode(mode), mOwnsInner(ownsInner)
{
}

YMoxStream::~YMoxStream()
{
    if (mOwnsInner)
        delete mInner;
    mInner = nullptr;
    delete mFile;
    mFile = nullptr;
}

// Called by the opens before the new object is opened, so the previous file is already gone if
// that open fails. All tracking state belongs to one file object and starts afresh here; mMode is
// left to the caller.
void YMoxStream::ReplaceFile(YFile* file)
{
    delete mFile;
    mFile = file;
    mFilePosition = -1;
    mLastFileOp = kFileNone;
    mStreamError = false;
    mAppend = false;
}

bool YMoxStream::Open(void* buffer, int64_t size)
{
    if (mInner) {
        const bool ok = mInner->Open(buffer, size);
        mMode = ok ? kReading : kClosed;
        return ok;
    }
    if (!buffer || size < 0 || size > kMaxPosition) {
        mMode = kClosed;
        return false;
    }
    auto* memory = new YMemoryFile();
    ReplaceFile(memory);
    const bool ok = memory->Open(buffer, size);
    // A block just opened stands at 0, so the position is known without asking. The opens by path
    // leave it at -1 and the first FilePosition asks the file.
    mFilePosition = ok ? 0 : -1;
    mMode = ok ? kReading : kClosed;
    return ok;
}

bool YMoxStream::Open(const char* path, const char* modeText)
{
    bool ok;
    if (mInner) {
        ok = mInner->Open(path, modeText);
    } else {
        ReplaceFile(new YFile());
        ok = path && modeText && mFile->Open(path, modeText);
        mAppend = ok && std::strchr(modeText, 'a');
    }
    // An 'r' anywhere decides: "r+b" gives kReading although it also permits writing, while "w+b"
    // and "ab" give kWriting.
    mMode = !ok ? kClosed : (std::strchr(modeText, 'r') ? kReading : kWriting);
    return ok;
}

bool YMoxStream::Open(const char* path, int kind, bool text)
{
    bool ok;
    if (mInner) {
        ok = mInner->Open(path, kind, text);
    } else {
        ReplaceFile(new YFile());
        ok = path && mFile->Open(path, kind, text);
        mAppend = ok && kind == kAppend;
    }
    mMode = !ok ? kClosed : (kind != kRead ? kWriting : kReading);
    return ok;
}

bool YMoxStream::Close()
{
    bool ok = true;
    if (mInner)
        ok = mInner->Close();
    else if (mFile && mFile->IsOpen())
        ok = mFile->Close();
    // The file object itself stays after closing, which is why the other methods test IsOpen as
    // well as the pointer. The stream error also outlives Close.
    mFilePosition = -1;
    mLastFileOp = kFileNone;
    mMode = kClosed;
    return ok;
}

void YMoxStream::SwitchDirection(int op)
{
    // The C run time wants a seek between reading and writing the same
    // stream; one to the current position costs nothing else.
    if (mLastFileOp != kFileNone && mLastFileOp != op) {
        // After an open or a seek mLastFileOp is kFileNone and this step is skipped, since the
        // file has just been placed.
        const int64_t pos = FilePosition();
        if (pos >= 0 && !mFile->SeekSet(pos))
            mFilePosition = -1;
    }
    mLastFileOp = op;
}

int64_t YMoxStream::FilePosition()
{
    if (mFilePosition < 0 && mFile && mFile->IsOpen()) {
        // YFile answers 0 also when the system cannot tell; a stream that
        // stands beyond the limit is recognised by its size.
        mFilePosition = mFile->Tell();
    }
    return mFilePosition;
}

template <class Move>
size_t YMoxStream::TransferWithinLimit(size_t n, Move move)
{
    const int64_t pos = FilePosition();
    if (pos < 0 || pos > kMaxPosition) {
        mStreamError = true;
        return 0;
    }
    // With pos 0x7FFFFFF0 the room is 15, so a request for 100 bytes becomes 15 and sets the
    // error. At the limit itself the room is 0 and move is not called.
    const uint64_t room = static_cast<uint64_t>(kMaxPosition - pos);
    size_t want = n;
    if (want > room) {
        want = static_cast<size_t>(room);
        mStreamError = true;
    }
    const size_t moved = want ? move(want) : 0;
    // Advances by what was really moved, not by what was asked, so a short transfer keeps the
    // tracked position right.
    mFilePosition = pos + static_cast<int64_t>(moved);
    return moved;
}

size_t YMoxStream::Read(void* buffer, size_t n)
{
    if (mInner)
        return mInner->Read(buffer, n);
    if (!mFile || !mFile->IsOpen() || !buffer || n == 0)
        return 0;
    SwitchDirection(kFileReading);
    return TransferWithinLimit(n, [&](size_t want) { return mFile->Read(buffer, want); });
}

size_t YMoxStream::ReadAt(int64_t position, void* buffer, size_t n)
{
    if (mInner || !mFile || !mFile->IsOpen() || position < 0 || position > kMaxPosition)
        return 0;
    const size_t room = static_cast<size_t>(kMaxPosition - position);
    // Neither mFilePosition nor mLastFileOp is touched, so this relies on the file's ReadAt
    // leaving its position where it was.
    return mFile->ReadAt(position, buffer, n < room ? n : room);
}

char* YMoxStream::ReadLine(char* buffer, int size)
{
    if (mInner)
        return mInner->ReadLine(buffer, size);
    if (!mFile || !mFile->IsOpen() || !buffer || size < 1)
        return nullptr;
    SwitchDirection(kFileReading);
    const int64_t pos = FilePosition();
    // The test uses the whole buffer size, because the line's length is unknown beforehand: with
    // size 256, a position above 2147483391 is refused even if the line there is short.
    if (pos < 0 || pos > kMaxPosition - size) {
        // A line read there could pass the position limit.
        mStreamError = true;
        return nullptr;
    }
    char* line = mFile->Gets(buffer, size);
    // Gets does not report how many bytes it consumed, and a line may contain zero bytes, so the
    // position must be asked for again.
    mFilePosition = -1;
    // The memory file answers an empty text at the end of its block; the
    // caller is told "end" the same way for every kind of file. A line that
    // merely begins with a zero byte has moved the position and is a line.
    if (line && size > 1 && line[0] == '\0' && FilePosition() == pos)
        return nullptr;
    return line;
}

size_t YMoxStream::Write(const void* buffer, size_t n)
{
    if (mInner)
        return mInner->Write(buffer, n);
    if (!mFile || !mFile->IsOpen() || !buffer || n == 0)
        return 0;
    if (mAppend) {
        // Append mode writes at the end whatever the position says.
        mFilePosition = -1;
        if (!mFile->Seek(YFile::kFromEnd, 0)) {
            mStreamError = true;
            return 0;
        }
    } else {
        SwitchDirection(kFileWriting);
    }
    mLastFileOp = kFileWriting;
    return TransferWithinLimit(n, [&](size_t want) { return mFile->Write(buffer, want); });
}

int YMoxStream::Seek(int origin, int64_t offset)
{
    if (mInner)
        return mInner->Seek(origin, offset);
    if (!mFile || !mFile->IsOpen())
        return -1;
    // Kept for the way back, since an origin of kFromEnd moves the file before the target is known
    // to be acceptable.
    const int64_t old = FilePosition();
    int64_t base = 0;
    if (origin == kFromCurrent) {
        base = old;
    } else if (origin == kFromEnd) {
        // The end is found the same way for disk and memory files (their own
        // rules for a nonzero offset from the end differ).
        mLastFileOp = kFileNone;
        mFilePosition = -1;
        if (mFile->Seek(YFile::kFromEnd, 0))
            base = FilePosition();
        else
            base = -1;
    }
    int64_t target = -1;
    // In a 100-byte file, offset -10 from the end gives base 100 and target 90. Offset -200 gives
    // -100, which SetPosition refuses, and the file is then put back from 100 to old. The
    // qualified call keeps to this class's SetPosition even when a derived stream overrides it.
    if (base < 0 || ybits::AddOverflows(base, offset, &target) ||
        YMoxStream::SetPosition(target) != 0) {
        // Refused: the file stays where it stood.
        if (old >= 0 && FilePosition() != old) {
            mLastFileOp = kFileNone;
            mFilePosition = mFile->SeekSet(old) ? old : -1;
        }
        mStreamError = true;
        return -1;
    }
    return 0;
}

int32_t YMoxStream::Tell()
{
    if (mInner)
        return mInner->Tell();
    if (!mFile || !mFile->IsOpen())
        return 0;
    const int64_t pos = FilePosition();
    if (pos < 0 || pos > kMaxPosition)
        return -1;
    return static_cast<int32_t>(pos);
}

int YMoxStream::SetPosition(int64_t position)
{
    if (mInner)
        return mInner->SetPosition(position);
    if (!mFile || !mFile->IsOpen())
        return -1;
    if (position < 0 || position > kMaxPosition) {
        mStreamError = true;
        return -1;
    }
    // An explicit seek already separates reading from writing, so the next transfer in either
    // direction needs no further one.
    mLastFileOp = kFileNone;
    if (!mFile->SeekSet(position)) {
        mFilePosition = -1;
        mStreamError = true;
        return -1;
    }
    mFilePosition = position;
    return 0;
}

bool YMoxStream::IsOpen()
{
    if (mInner)
        return mInner->IsOpen();
    return mFile && mFile->IsOpen();
}

// Both indicators count with an inner stream, because a derived stream can raise its own through
// SetStreamError while the inner one is without error.
int YMoxStream::IsError()
{
    if (mInner)
        return (mInner->IsError() || mStreamError) ? 1 : 0;
    if (mStreamError)
        return 1;
    return mFile && mFile->IsError() ? 1 : 0;
}

void YMoxStream::ClearError()
{
    mStreamError = false;
    if (mInner)
        mInner->ClearError();
    else if (mFile)
        mFile->ClearError();
}

bool YMoxStream::IsEof()
{
    if (mInner)
        return mInner->IsEof();
    return mFile && mFile->IsEof();
}

int64_t YMoxStream::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int64_t written = VPrintf(format, args);
    va_end(args);
    return written;
}

int64_t YMoxStream::VPrintf(const char* format, va_list args)
{
    if (!format || !IsOpen())
        return 0;
    char work[kPrintfBufferSize];
    va_list again;
    // Formatting uses up args, so a second pass needs its own copy, taken before the first; each
    // way out must end it.
    va_copy(again, args);
    const int length = platform::FsFormatV(work, sizeof work, format, args);
    if (length < 0) {
        va_end(again);
        return -1;
    }
    // The terminating zero needs a place too: 16383 bytes still fit the work area, while 16384 go
    // to a heap buffer of 16385.
    if (length < kPrintfBufferSize) {
        va_end(again);
        return static_cast<int64_t>(Write(work, static_cast<size_t>(length)));
    }
    // Longer than the work area: formatted once more into a buffer of its
    // exact size, so that no text is ever cut or overruns the work area.
    std::unique_ptr<char[]> large(new char[static_cast<size_t>(length) + 1]);
    platform::FsFormatV(large.get(), static_cast<size_t>(length) + 1, format, again);
    va_end(again);
    return static_cast<int64_t>(Write(large.get(), static_cast<size_t>(length)));
}

int YMoxStream::Truncate(int64_t length)
{
    if (mInner)
        return mInner->Truncate(length);
    if (!mFile || !mFile->IsOpen() || length < 0 || length > kMaxPosition)
        return -1;
    const int result = mFile->Truncate(length);
    // Reset even when the call fails, so that nothing is assumed about where the file stands
    // afterwards.
    mFilePosition = -1;
    mLastFileOp = kFileNone;
    return result;
}
