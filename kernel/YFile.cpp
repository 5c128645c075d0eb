#include "kernel/YFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/FileSystem.h"

namespace {

// Work area of a formatted write; longer texts get a buffer of their exact
// size (a second formatting pass).
constexpr size_t kFormatWorkArea = 16384;
// Writes of at least this many bytes go past the stream's buffer in one
// system call (see YFile::Write).
constexpr size_t kWriteThroughBytes = 65536;

void ReverseBytes(void* bytes, size_t n)
{
    unsigned char* p = static_cast<unsigned char*>(bytes);
    std::reverse(p, p + n);
}

// Formats into a caller's work area, or into heap storage when the text does
// not fit. Returns the text and its length; null when formatting failed.
const char* FormatText(char* area, size_t areaSize, std::unique_ptr<char[]>& big,
                       int64_t* length, const char* format, va_list args)
{
    if (!format)
        return nullptr;
    va_list again;
    va_copy(again, args);
    const int n = platform::FsFormatV(area, areaSize, format, args);
    if (n < 0) {
        va_end(again);
        return nullptr;
    }
    if (static_cast<size_t>(n) < areaSize) {
        va_end(again);
        *length = n;
        return area;
    }
    big.reset(new (std::nothrow) char[static_cast<size_t>(n) + 1]);
    if (!big) {
        va_end(again);
        return nullptr;
    }
    const int m = platform::FsFormatV(big.get(), static_cast<size_t>(n) + 1, format, again);
    va_end(again);
    if (m != n)
        return nullptr;
    *length = n;
    return big.get();
}

// Formats into a work area on the stack (heap storage for a longer text)
// and hands the text and its length to put, whose result it returns; -1 when
// the text could not be formatted.
template <class Put>
int64_t FormatThenPut(const char* format, va_list args, Put put)
{
    char area[kFormatWorkArea];
    std::unique_ptr<char[]> big;
    int64_t length = 0;
    const char* text = FormatText(area, sizeof(area), big, &length, format, args);
    if (!text)
        return -1;
    return put(text, length);
}

} // namespace

// ---------------------------------------------------------------------------
// YFile

YFile::YFile()
    : mStream(new Stream)
{
}

YFile::~YFile()
{
    if (mStream->open)
        YFile::Close();
    delete mStream;
}

bool YFile::Open(const char* name, const char* mode)
{
    if (mStream->open)
        YFile::Close();
    mFileName = name;
    // Only the stored copy is used from here on: name may have pointed into
    // the old one (a reopen by GetFileName()), which the assignment freed.
    if (!mFileName.IsOk() || mFileName.IsEmpty() || !mode)
        return false;
    // Text mode means nothing here: drop a "t", and open close-on-exec so
    // that no child process inherits our files.
    char realMode[16];
    size_t n = 0;
    for (const char* p = mode; *p && n + 2 < sizeof(realMode); ++p) {
        if (*p != 't')
            realMode[n++] = *p;
    }
    realMode[n++] = 'e';
    realMode[n] = '\0';
    std::FILE* handle = std::fopen(mFileName.Buffer(), realMode);
    // A folder opens for reading here, but it is not a file: refuse it at
    // once rather than let every read fail later.
    if (handle && platform::FsStreamKind(handle) == platform::kFsFolder) {
        std::fclose(handle);
        handle = nullptr;
    }
    mStream->handle = handle;
    mStream->open = handle != nullptr;
    return mStream->open;
}

bool YFile::Open(const char* name, int kind, bool text)
{
    static const char* const kModes[] = {"r", "w", "w+", "a"};
    if (kind < 0 || kind > 3) {
        if (mStream->open)
            YFile::Close();
        mFileName = name;
        return false;
    }
    char mode[8];
    std::strcpy(mode, kModes[kind]);
    std::strcat(mode, text ? "t" : "b");
    return Open(name, mode);
}

bool YFile::Close()
{
    if (!mStream->open)
        return true;
    mStream->open = false;
    std::FILE* handle = mStream->handle;
    mStream->handle = nullptr;
    const bool hadError = std::ferror(handle) != 0;
    const bool closed = std::fclose(handle) == 0;
    return closed && !hadError;
}

size_t YFile::Read(void* buffer, size_t n)
{
    if (!mStream->open || !buffer || n == 0)
        return 0;
    return std::fread(buffer, 1, n, mStream->handle);
}

size_t YFile::ReadAt(int64_t offset, void* buffer, size_t n)
{
    if (!mStream->open || !buffer || n == 0 || offset < 0)
        return 0;
    return platform::FsReadAt(mStream->handle, offset, buffer, n);
}

char* YFile::Gets(char* buffer, int size)
{
    if (!mStream->open || !buffer || size <= 0)
        return nullptr;
    if (size == 1) {
        buffer[0] = '\0';
        return buffer;
    }
    return std::fgets(buffer, size, mStream->handle);
}

YFile::Fetched YFile::FetchTyped(void* bytes, size_t n)
{
    if (!mStream->open)
        return Fetched::kNothing;
    return std::fread(bytes, 1, n, mStream->handle) == n ? Fetched::kWhole : Fetched::kShort;
}

template <class T>
T YFile::ReadTyped(T* value, bool swap)
{
    T v = T();
    switch (FetchTyped(&v, sizeof(T))) {
    case Fetched::kNothing:
        return T();
    case Fetched::kShort:
        // A value cut by the end of the file reads as 0, never as whatever
        // the caller's variable held before.
        v = T();
        break;
    case Fetched::kWhole:
        if (swap)
            ReverseBytes(&v, sizeof(T));
        break;
    }
    if (value)
        *value = v;
    return v;
}

int32_t YFile::ReadInt32(int32_t* value, bool swap) { return ReadTyped(value, swap); }
uint32_t YFile::ReadUInt32(uint32_t* value, bool swap) { return ReadTyped(value, swap); }
int16_t YFile::ReadInt16(int16_t* value, bool swap) { return ReadTyped(value, swap); }
uint16_t YFile::ReadUInt16(uint16_t* value, bool swap) { return ReadTyped(value, swap); }
char YFile::ReadChar(char* value) { return ReadTyped(value, false); }
unsigned char YFile::ReadUChar(unsigned char* value) { return ReadTyped(value, false); }
int64_t YFile::ReadInt64(int64_t* value, bool swap) { return ReadTyped(value, swap); }
uint64_t YFile::ReadUInt64(uint64_t* value, bool swap) { return ReadTyped(value, swap); }
float YFile::ReadFloat(float* value, bool swap) { return ReadTyped(value, swap); }
double YFile::ReadDouble(double* value, bool swap) { return ReadTyped(value, swap); }

size_t YFile::Write(const void* buffer, size_t n)
{
    if (!mStream->open || !buffer || n == 0)
        return 0;
    // A large block reaches the system in one call rather than as the rest
    // of the stream's buffer and then the remainder.
    if (n >= kWriteThroughBytes)
        return platform::FsWriteThrough(mStream->handle, buffer, n);
    return std::fwrite(buffer, 1, n, mStream->handle);
}

bool YFile::Seek(int origin, int64_t offset)
{
    if (!mStream->open)
        return false;
    int whence = SEEK_SET;
    if (origin == kFromCurrent)
        whence = SEEK_CUR;
    else if (origin == kFromEnd)
        whence = SEEK_END;
    return fseeko(mStream->handle, static_cast<off_t>(offset), whence) == 0;
}

int64_t YFile::Tell()
{
    if (!mStream->open)
        return 0;
    const off_t pos = ftello(mStream->handle);
    return pos < 0 ? 0 : static_cast<int64_t>(pos);
}

bool YFile::SeekSet(int64_t offset)
{
    return Seek(kFromStart, offset);
}

bool YFile::IsOpen() const
{
    return mStream->open;
}

const YString& YFile::GetFileName() const
{
    return mFileName;
}

int YFile::IsError()
{
    if (!mStream->open)
        return 0;
    return std::ferror(mStream->handle) != 0 ? 1 : 0;
}

void YFile::ClearError()
{
    if (mStream->open)
        std::clearerr(mStream->handle);
}

bool YFile::IsEof()
{
    if (!mStream->open)
        return false;
    return std::feof(mStream->handle) != 0;
}

int64_t YFile::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int64_t n = VPrintf(format, args);
    va_end(args);
    return n;
}

int64_t YFile::VPrintf(const char* format, va_list args)
{
    if (!mStream->open)
        return 0;
    return FormatThenPut(format, args, [this](const char* text, int64_t length) -> int64_t {
        if (length == 0)
            return 0;
        return static_cast<int64_t>(std::fwrite(text, 1, static_cast<size_t>(length), mStream->handle));
    });
}

int YFile::Truncate(int64_t size)
{
    if (!mStream->open || size < 0)
        return -1;
    return platform::FsTruncate(mStream->handle, size);
}

bool YFile::WriteTyped(const void* bytes, size_t n, bool swap)
{
    unsigned char tmp[8];
    std::memcpy(tmp, bytes, n);
    if (swap)
        ReverseBytes(tmp, n);
    return Write(tmp, n) == n;
}

bool YFile::WriteInt16(int16_t value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteUInt16(uint16_t value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteInt32(int32_t value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteUInt32(uint32_t value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteInt64(int64_t value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteUInt64(uint64_t value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteFloat(float value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteDouble(double value, bool swap) { return WriteTyped(&value, sizeof(value), swap); }
bool YFile::WriteChar(char value) { return Write(&value, 1) == 1; }

bool YFile::Flush()
{
    if (!mStream->open)
        return false;
    return std::fflush(mStream->handle) == 0 && std::ferror(mStream->handle) == 0;
}

bool YFile::AdoptStream(std::FILE* stream, const char* name)
{
    if (mStream->open)
        YFile::Close();
    mFileName = name;
    if (!stream)
        return false;
    mStream->handle = stream;
    mStream->open = true;
    return true;
}

// ---------------------------------------------------------------------------
// YMemoryFile

YMemoryFile::YMemoryFile() = default;

YMemoryFile::~YMemoryFile() = default;

bool YMemoryFile::Open(void* block, int64_t size)
{
    if (!block || size < 0)
        return false;
    mBuffer = static_cast<unsigned char*>(block);
    mSize = size;
    mPosition = 0;
    mWriteCut = false;
    return true;
}

bool YMemoryFile::Close()
{
    const bool allStored = !mWriteCut;
    mBuffer = nullptr;
    mSize = 0;
    mPosition = 0;
    mWriteCut = false;
    return allStored;
}

size_t YMemoryFile::Read(void* buffer, size_t n)
{
    if (!mBuffer || !buffer)
        return 0;
    const size_t room = static_cast<size_t>(mSize - mPosition);
    const size_t count = std::min(n, room);
    if (count > 0)
        std::memcpy(buffer, mBuffer + mPosition, count);
    mPosition += static_cast<int64_t>(count);
    return count;
}

size_t YMemoryFile::ReadAt(int64_t offset, void* buffer, size_t n)
{
    if (!mBuffer || !buffer || offset < 0 || offset >= mSize)
        return 0;
    const size_t count = std::min(n, static_cast<size_t>(mSize - offset));
    std::memcpy(buffer, mBuffer + offset, count);
    return count;
}

char* YMemoryFile::Gets(char* buffer, int size)
{
    if (!mBuffer || !buffer || size <= 0)
        return nullptr;
    // At the end of the block there is no line to read: null, the buffer
    // untouched, as a disk file answers (a read loop ends there).
    if (size > 1 && mPosition >= mSize)
        return nullptr;
    int stored = 0;
    while (stored < size - 1 && mPosition < mSize) {
        const char c = static_cast<char>(mBuffer[mPosition++]);
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    return buffer;
}

YFile::Fetched YMemoryFile::FetchTyped(void* bytes, size_t n)
{
    // All or nothing: a value cut by the end of the block is not read.
    if (!mBuffer || mSize - mPosition < static_cast<int64_t>(n))
        return Fetched::kNothing;
    std::memcpy(bytes, mBuffer + mPosition, n);
    mPosition += static_cast<int64_t>(n);
    return Fetched::kWhole;
}

size_t YMemoryFile::Write(const void* buffer, size_t n)
{
    if (!mBuffer || !buffer)
        return 0;
    const size_t room = static_cast<size_t>(mSize - mPosition);
    const size_t count = std::min(n, room);
    if (count > 0)
        std::memcpy(mBuffer + mPosition, buffer, count);
    mPosition += static_cast<int64_t>(count);
    if (count < n)
        mWriteCut = true;
    return count;
}

bool YMemoryFile::Seek(int origin, int64_t offset)
{
    if (!mBuffer)
        return false;
    // Unsigned arithmetic: a hostile offset near the 64-bit limits must not
    // overflow; the result is clamped anyway.
    int64_t target;
    if (origin == kFromCurrent) {
        if (offset > 0 && offset > mSize - mPosition)
            target = mSize;
        else if (offset < 0 && offset < -mPosition)
            target = 0;
        else
            target = mPosition + offset;
    } else if (origin == kFromEnd) {
        if (offset < 0)
            target = mSize;
        else
            target = offset > mSize ? 0 : mSize - offset;
    } else if (origin == kFromStart) {
        target = offset;
    } else {
        target = 0;
    }
    mPosition = std::clamp<int64_t>(target, 0, mSize);
    return true;
}

int64_t YMemoryFile::Tell()
{
    return mBuffer ? mPosition : 0;
}

bool YMemoryFile::SeekSet(int64_t offset)
{
    if (!mBuffer || offset < 0 || offset > mSize)
        return false;
    mPosition = offset;
    return true;
}

bool YMemoryFile::IsOpen() const
{
    return mBuffer != nullptr;
}

int YMemoryFile::IsError()
{
    return mWriteCut ? 1 : 0;
}

void YMemoryFile::ClearError()
{
    mWriteCut = false;
}

bool YMemoryFile::IsEof()
{
    return !mBuffer || mPosition >= mSize;
}

int64_t YMemoryFile::VPrintf(const char* format, va_list args)
{
    if (!mBuffer)
        return 0;
    return FormatThenPut(format, args, [this](const char* text, int64_t length) -> int64_t {
        return static_cast<int64_t>(Write(text, static_cast<size_t>(length)));
    });
}

bool YMemoryFile::Rename(const char*, const char*)
{
    return false;
}

bool YMemoryFile::Remove(const char*, int32_t, int32_t)
{
    return false;
}

// ---------------------------------------------------------------------------

int RemoveFile(const YString& name)
{
    if (!name.IsOk() || name.IsEmpty())
        return -1;
    return std::remove(name);
}

int RenameFileUtf8(const YString& oldName, const YString& newName)
{
    if (!oldName.IsOk() || oldName.IsEmpty() || !newName.IsOk() || newName.IsEmpty())
        return -1;
    return std::rename(oldName, newName);
}
