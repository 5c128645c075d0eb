// Files: the library's file object and its in-memory twin.
//
// YFile is a thin layer over the C run time's buffered streams. Names are
// UTF-8 and reach the system unchanged. It offers raw reads and writes,
// typed reads with optional byte-order reversal, seeking, formatted output
// of any length (numbers always with a "." decimal point, whatever the
// process locale) and truncation. Every operation except the opens does
// nothing and answers 0, null or false while the file is closed.
//
// YMemoryFile offers the same operations over a block of memory that the
// caller owns; it never allocates, grows or frees the block. Code written
// against YFile& reads and writes scenes held in memory unchanged.
//
// Neither class is copyable: a file object is an identity (it owns its
// stream). Neither throws; failures are results, and the error indicator
// (IsError) tells a caller after a run of writes whether anything fell short.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kernel/YCompiler.h"
#include "kernel/YString.h"

class YFile {
public:
    // Kinds of YFile::Open(name, kind, text).
    enum Kind { kRead = 0, kWrite = 1, kReadWrite = 2, kAppend = 3 };
    // Origins of YFile::Seek.
    enum Origin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

    YFile();
    virtual ~YFile();
    YFile(const YFile&) = delete;
    YFile& operator=(const YFile&) = delete;

    // Opens a file by UTF-8 name with a C run time mode text ("rb", "wb",
    // "w+b", "ab", ...). A "t" in the mode is accepted and ignored: there is no
    // line-end translation on this platform. An open file is closed first. The
    // name is recorded also when the open fails. A folder is not a file: its
    // open fails.
    [[nodiscard]] virtual bool Open(const char* name, const char* mode);
    // Kind 0 "r", 1 "w", 2 "w+", 3 "a" (others refused), binary or text.
    [[nodiscard]] virtual bool Open(const char* name, int kind, bool text);
    // Closes the stream. False when buffered data could not be written out
    // (disk full, failed device): a write that did not land is not success.
    // Closing a closed file does nothing and answers true.
    virtual bool Close();

    // n one-byte items; the count actually read.
    virtual size_t Read(void* buffer, size_t n);
    // Up to n bytes from offset on, read from the file this object has open
    // (not from a path), pending output written first; the position does not
    // move. The count read: short at the end, 0 when closed or offset < 0.
    virtual size_t ReadAt(int64_t offset, void* buffer, size_t n);
    // Reads a line of at most size - 1 bytes, keeping its line feed (and the
    // carriage return before it, if any). Null at the end or when closed.
    virtual char* Gets(char* buffer, int size);

    // Typed reads: the bytes are read into *value; when swap is true their
    // order is reversed (big-endian data on this little-endian machine). The
    // result is the value read. A read that reaches the end of the file
    // before the value is complete stores and returns 0 (the end-of-file
    // indicator tells the caller); on a closed file *value is left alone.
    virtual int32_t ReadInt32(int32_t* value, bool swap);
    virtual uint32_t ReadUInt32(uint32_t* value, bool swap);
    virtual int16_t ReadInt16(int16_t* value, bool swap);
    virtual uint16_t ReadUInt16(uint16_t* value, bool swap);
    virtual char ReadChar(char* value);
    virtual unsigned char ReadUChar(unsigned char* value);

    // n one-byte items; the count actually written (short on failure, and
    // the error indicator is then set).
    virtual size_t Write(const void* buffer, size_t n);
    // Origin 0 from the start, 1 from the current position, 2 from the end;
    // any other origin counts as 0. The disk file passes the offset to the
    // system unchanged, so Seek(2, n) goes to size + n: pass a negative n to
    // land before the end. The memory file differs on purpose: its Seek(2, n)
    // goes to size - n (see YMemoryFile::Seek). True when the stream moved.
    [[nodiscard]] virtual bool Seek(int origin, int64_t offset);
    virtual int64_t Tell();
    virtual bool SeekSet(int64_t offset);
    virtual bool IsOpen() const;
    virtual const YString& GetFileName() const;
    // Nonzero when the stream's error indicator is set.
    virtual int IsError();
    // Clears the error and end-of-file indicators.
    virtual void ClearError();
    virtual bool IsEof();
    // printf-style output of any length; numbers are formatted as in the
    // "C" locale. The result is the number of bytes stored; it is below the
    // formatted length when the write fell short, and -1 when the text could
    // not be formatted. 0 on a closed file.
    virtual int64_t Printf(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    virtual int64_t VPrintf(const char* format, va_list args);
    // Sets the file's length (flushing first). 0 on success, -1 on failure or
    // when the file is not open.
    [[nodiscard]] virtual int Truncate(int64_t size);

    // Wider typed reads for binary formats, same rules as ReadInt32.
    virtual int64_t ReadInt64(int64_t* value, bool swap);
    virtual uint64_t ReadUInt64(uint64_t* value, bool swap);
    virtual float ReadFloat(float* value, bool swap);
    virtual double ReadDouble(double* value, bool swap);

    // Typed writes: the value's bytes in machine order, reversed when swap is
    // true. True when every byte was stored.
    bool WriteInt16(int16_t value, bool swap);
    bool WriteUInt16(uint16_t value, bool swap);
    bool WriteInt32(int32_t value, bool swap);
    bool WriteUInt32(uint32_t value, bool swap);
    bool WriteInt64(int64_t value, bool swap);
    bool WriteUInt64(uint64_t value, bool swap);
    [[nodiscard]] bool WriteFloat(float value, bool swap);
    [[nodiscard]] bool WriteDouble(double value, bool swap);
    [[nodiscard]] bool WriteChar(char value);

    // Pushes buffered output to the system. False when that failed.
    [[nodiscard]] bool Flush();

    // Takes over an open stream (the temporary-file functions use it to hand
    // out a file they created exclusively); the file object owns and closes it
    // from now on. An open file is closed first. False for a null stream.
    [[nodiscard]] bool AdoptStream(std::FILE* stream, const char* name);

protected:
    // What fetching the bytes of one typed read gave.
    enum class Fetched {
        kNothing, // nothing read: the result is 0 and *value is left alone
        kShort,   // the file ended inside the value: it reads as 0
        kWhole,   // all the bytes were read
    };
    // Fetches the n bytes of a typed read; every typed read goes through it.
    virtual Fetched FetchTyped(void* bytes, size_t n);

private:
    template <class T> T ReadTyped(T* value, bool swap);
    bool WriteTyped(const void* bytes, size_t n, bool swap);

    // The stream record: the C run time's handle and the open flag.
    struct Stream {
        std::FILE* handle = nullptr;
        bool open = false;
    };
    Stream* mStream;   // owned; made by the constructor, freed by the destructor
    YString mFileName; // UTF-8 name given to the last open
};

// A file over a caller's memory block. The block is borrowed: attaching,
// closing and destruction never allocate or free it. Positions stay within
// 0..size; writes are cut to the room left in the block, which then also sets
// the error indicator so that a scene written into a too-small block is not
// taken for a complete one.
class YMemoryFile : public YFile {
public:
    YMemoryFile();
    ~YMemoryFile() override;

    using YFile::Open;
    // Attaches a block of size bytes, position 0. A null block or a negative
    // size is refused and nothing changes. A previous block is just dropped.
    [[nodiscard]] virtual bool Open(void* block, int64_t size);
    // Detaches the block (untouched). False when a write had been cut short.
    bool Close() override;

    size_t Read(void* buffer, size_t n) override;
    size_t ReadAt(int64_t offset, void* buffer, size_t n) override;
    // As YFile::Gets: null at the end of the block (buffer untouched).
    char* Gets(char* buffer, int size) override;
    // Typed reads (YFile's ReadInt32 and the others) are all-or-nothing
    // here: when fewer bytes remain than the value needs, the result is 0 and
    // neither *value nor the position changes.

    size_t Write(const void* buffer, size_t n) override;
    // Target = offset (origin 0), position + offset (origin 1), size - offset
    // (origin 2: a positive offset counts BACK from the end, unlike the disk
    // file's Seek(2, n), which goes to size + n), 0 for any other origin;
    // then clamped to 0..size. Seek(2, 0) is the end for both. True while a
    // block is attached.
    bool Seek(int origin, int64_t offset) override;
    int64_t Tell() override;
    // Moves only when 0 <= offset <= size; true when it moved.
    bool SeekSet(int64_t offset) override;
    bool IsOpen() const override;
    // Nonzero after a write was cut short at the end of the block.
    int IsError() override;
    void ClearError() override;
    bool IsEof() override;
    int64_t VPrintf(const char* format, va_list args) override;

    // A memory file has no name on disk: these do nothing and answer false.
    [[nodiscard]] virtual bool Rename(const char* oldName, const char* newName);
    [[nodiscard]] virtual bool Remove(const char* name, int32_t a, int32_t b);

    // The attached block, its size and the position (for callers that hand
    // the written bytes on).
    void* GetBuffer() const { return mBuffer; }
    int64_t GetSize() const { return mSize; }

protected:
    Fetched FetchTyped(void* bytes, size_t n) override;

private:
    unsigned char* mBuffer = nullptr; // borrowed; null when none is attached
    int64_t mSize = 0;
    int64_t mPosition = 0;            // always within 0..mSize
    bool mWriteCut = false;           // a write did not fit
};

// Removes a file named in UTF-8: 0 on success (the C run time's remove).
int RemoveFile(const YString& name);
// Renames a file named in UTF-8: 0 on success (the C run time's rename).
int RenameFileUtf8(const YString& oldName, const YString& newName);
