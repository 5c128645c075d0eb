// Byte stream beneath the native field file.
//
// YMoxStream is the small virtual byte-stream interface through which the
// field file reads and writes every byte. A stream either forwards each
// operation to an inner stream given by the caller (so streams stack: the
// encrypting stream sits on the raw one) or works on a file object of its
// own, a YFile over a path or a YMemoryFile over a caller's buffer, made by
// one of the opens. It is not a buffer of its own and it does not interpret
// the bytes; YMoxCrcStream and YMoxCryptStream change them on the way.
//
// Ownership: the stream owns its file object; it owns the inner stream only
// when constructed with ownsInner (the destructor then deletes it).
//
// Positions: the native format stores file offsets as 32-bit values, so a
// stream handles positions 0 .. kMaxPosition (2^31 - 1) only. A seek outside
// that range is refused, a read or write that would pass it is cut at the
// limit, and in every such case the stream's error indicator is set (IsError)
// so that the failure is never silent; Tell answers -1 when the file object
// stands beyond the limit. Nothing ever wraps.
//
// Results follow the C run time: Seek and SetPosition answer 0 on success and
// nonzero on failure; Read and Write answer byte counts.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "kernel/YCompiler.h"

class YFile;

class YMoxStream {
public:
    // Open modes (GetMode).
    enum Mode { kClosed = 0, kReading = 1, kWriting = 2 };
    // Origins of Seek.
    enum Origin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
    // Kinds of Open(path, kind, text): "r", "w", "w+", "a".
    enum Kind { kRead = 0, kWrite = 1, kReadWrite = 2, kAppend = 3 };

    // Largest position (and file length) a native stream handles: offsets
    // are 32-bit signed fields in the file.
    static constexpr int64_t kMaxPosition = 0x7FFFFFFF;
    // Printf formats into a work area of this size without allocating; a
    // longer text is formatted into a heap buffer and written whole.
    static constexpr int kPrintfBufferSize = 16384;

    // startOffset: not used by the plain stream (the first encrypted byte of
    // YMoxCryptStream). inner: the stream to forward to, or null for a stream
    // that opens its own file object. mode: the initial mode (kClosed for a
    // stream that is opened later). ownsInner: delete inner with this stream.
    explicit YMoxStream(int32_t startOffset = 0, YMoxStream* inner = nullptr,
                        int mode = kClosed, bool ownsInner = true);
    // Deletes the inner stream when owned, and the file object (which closes
    // an open file without anything more being written).
    virtual ~YMoxStream();
    YMoxStream(const YMoxStream&) = delete;
    YMoxStream& operator=(const YMoxStream&) = delete;

    // Opens over a caller's buffer of size bytes (borrowed; never grown or
    // freed). A new YMemoryFile replaces any previous file object. Mode 1 on
    // success, 0 on failure (null buffer, negative size or a size beyond
    // kMaxPosition).
    virtual bool Open(void* buffer, int64_t size);
    // Opens a file by UTF-8 path with a C mode text ("rb", "r+b", "w+b", ...).
    // On success mode 1 when the text contains 'r', else 2.
    virtual bool Open(const char* path, const char* modeText);
    // Opens a file by kind (kRead "r", kWrite "w", kReadWrite "w+", kAppend
    // "a"), binary unless text is set. On success mode 2 when the kind is
    // nonzero, else 1.
    virtual bool Open(const char* path, int kind, bool text);
    // Closes the file (or the inner stream); mode 0. False when something
    // pending could not be written (buffered data, a checksum, a cipher
    // block). Closing a closed stream answers true.
    virtual bool Close();

    // Reads up to n bytes; the count read (short at the end of the file).
    virtual size_t Read(void* buffer, size_t n);
    // Reads up to n bytes at position straight from the stream's own file
    // object, as the file holds them, without moving the stream. The count
    // read (short at the end); 0 for a stream over an inner stream, whose
    // bytes may be changed on the way, and for positions past kMaxPosition.
    size_t ReadAt(int64_t position, void* buffer, size_t n);
    // Reads one line of at most size - 1 bytes, keeping its line feed, and
    // terminates it. The buffer, or null at the end of the file (also for an
    // in-memory file) or when size < 1.
    virtual char* ReadLine(char* buffer, int size);
    // Writes n bytes; the count written (short on failure, with the error
    // indicator set).
    virtual size_t Write(const void* buffer, size_t n);
    // Moves to offset from the start (origin 0), from the current position
    // (1) or from the end of the file (2): the result position is offset
    // added to that origin for every kind of file object. Any other origin
    // counts as 0. 0 on success; nonzero (and the position unchanged) when
    // the target lies outside 0 .. kMaxPosition or the file refuses it.
    virtual int Seek(int origin, int64_t offset);
    // Absolute position; 0 when not open; -1 when it cannot be told or lies
    // beyond kMaxPosition.
    virtual int32_t Tell();
    // Seek from the start: 0 on success, nonzero on failure (as Seek).
    virtual int SetPosition(int64_t position);
    // False when there is no open file object (or inner stream).
    virtual bool IsOpen();
    // Nonzero when the file's error indicator is set or the stream refused an
    // operation at the position limit. Stays set until ClearError.
    virtual int IsError();
    // Clears the error and end-of-file indicators.
    virtual void ClearError();
    // The end-of-file indicator.
    virtual bool IsEof();
    // printf-style output, written through Write without a terminating zero.
    // Numbers are formatted as in the "C" locale ("." decimal point) whatever
    // the process locale. Texts up to kPrintfBufferSize - 1 bytes use a fixed
    // work area; longer ones are written whole. The result is the number of
    // bytes written, -1 when the format could not be applied.
    int64_t Printf(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    virtual int64_t VPrintf(const char* format, va_list args);
    // Sets the file's length; 0 on success, -1 on failure or when not open.
    virtual int Truncate(int64_t length);

    int GetMode() const { return mMode; }
    int32_t GetStartOffset() const { return mStartOffset; }
    // The inner stream (borrowed or owned), null when the stream has a file
    // object of its own.
    YMoxStream* GetInnerStream() const { return mInner; }
    bool OwnsInnerStream() const { return mOwnsInner; }
    // The stream's own file object (null before the first open and for a
    // stream with an inner stream).
    YFile* GetFile() const { return mFile; }

protected:
    // Sets the stream's own error indicator (reported by IsError).
    void SetStreamError() { mStreamError = true; }

    int32_t mStartOffset;
    YMoxStream* mInner;  // owned when mOwnsInner
    int mMode;
    bool mOwnsInner;

private:
    enum FileOp { kFileNone = 0, kFileReading = 1, kFileWriting = 2 };
    // Places the file again when the direction of transfer changes.
    void SwitchDirection(int op);
    // Installs a new file object in place of the old one.
    void ReplaceFile(YFile* file);
    // Position of the own file object, tracked to avoid asking the system on
    // every write; -1 when unknown or unavailable.
    int64_t FilePosition();
    // Moves up to n bytes at the file's position with move(count), cut at
    // the position limit (which sets the stream error); returns the count
    // moved and tracks the position past it.
    template <class Move> size_t TransferWithinLimit(size_t n, Move move);

    YFile* mFile = nullptr;     // owned; YFile or YMemoryFile
    int64_t mFilePosition = -1; // tracked position of mFile, -1 unknown
    bool mStreamError = false;  // a refused operation at the position limit
    int mLastFileOp = kFileNone; // direction of the last transfer on mFile
    bool mAppend = false;       // mFile opened for appending: writes go to its end
};
