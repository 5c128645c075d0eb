// The native MOX file: a tree of named fields of typed values.
//
// YMoxFieldFile is the one reader and writer of the native format. A field
// has a name, an ordered list of typed values ('C' character, 'I' 32-bit
// integer, 'F' float, 'L' 64-bit integer, 'D' double, 'S' string, 'R' raw
// bytes) and at most one nested block of fields. Files come in three
// encodings of the same tree: binary records, indented ASCII text, and
// binary records enciphered behind a plain header (the key travels inside
// the file, so this only keeps the content from being read as plain bytes).
// The content is cut into sections: the document in section 0, further
// sections (such as a Summary) appended behind it, each binary section
// closed by an identity copy and a footer through which a reader finds the
// sections from the end of the file.
//
// One object writes (create mode) or reads (read or read-write mode) one
// file at a time. Nothing throws: the first error recorded in the error
// holder sticks, every later write does nothing until the file is closed,
// and callers test GetLastErrorID after each step. Reading checks every
// offset, length and count against the bytes that are really there, so a
// damaged or hostile file fails with error 0 ("File is corrupted") instead
// of crashing, hanging or allocating more than the file could hold.
//
// The object owns its streams. Strings and pointers returned by reads stay
// valid until the next string read from the same occurrence or until the
// block is left; path queries return one scratch string that the next query
// replaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxFieldBlock.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YCompiler.h"
#include "kernel/YError.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"
#include "kernel/YIOBuffer.h"
#include "kernel/YTime.h"

class YMoxStream;

// What a writer hands to create and a reader receives from open.
struct YMoxFileHeaderInfo {
    bool mCameraResolutionPresent = false;
    YString mCameraName;
    YString mCameraResolutionMode;
    double mCameraResolutionW = 0.0;
    double mCameraResolutionH = 0.0;
    bool mCreationTimePresent = false;
    int mYear = 0, mMonth = 0, mDay = 0, mHour = 0, mMinute = 0, mSecond = 0, mMillisecond = 0;
    YString mCreator;
    // On create only 5800 and 6000 are kept; anything else becomes 6000.
    int mFileVersion = 6000;
    bool mPLE = false;
};

// Creation time of a file: seven signed fields.
struct YMoxCreationTime {
    int mYear = 0, mMonth = 0, mDay = 0, mHour = 0, mMinute = 0, mSecond = 0, mMillisecond = 0;
    void SetToNow();
    void Clear() { *this = YMoxCreationTime(); }
};

// Major, minor and revision of a file version: version / 1000,
// (version % 1000) / 100 and version % 100.
void SplitFileVersion(int version, int* major, int* minor, int* revision);

class YMoxValueWriter;

// A stretch of the field file's output buffer that fixed-size values fill
// one after another with one check of the room each: its first byte, the
// next byte to fill and its end (all null when none is open), and the
// values in it so far.
struct YMoxValueWindow {
    unsigned char* start = nullptr;
    unsigned char* at = nullptr;
    unsigned char* end = nullptr;
    uint32_t count = 0;
    bool Fits(size_t n) const { return static_cast<size_t>(end - at) >= n; }
    // Puts a letter and its payload (n bytes of bits, file order) at the
    // next byte; the caller checked the room.
    void Put(char letter, uint64_t bits, int n)
    {
        at[0] = static_cast<unsigned char>(letter);
        if (n == 8)
            moxcodec::Store64(at + 1, bits, false);
        else if (n == 4)
            moxcodec::Store32(at + 1, static_cast<uint32_t>(bits), false);
        else
            at[1] = static_cast<unsigned char>(bits);
        at += 1 + n;
        ++count;
    }
};

// The values of a selected binary field as the file holds them, read
// straight from its bytes by a reader that decodes many small values one
// after another (a curve's keys) with no call through the file per value.
// Each read answers as the file's typed read of that kind answers (the
// same conversions, the same value taken), and takes a value only when
// some are left and it lies whole before the list's end. Handed out by
// YMoxFieldFile::FieldReadHeld; the bytes stay valid while the field stays
// selected.
class YMoxHeldValues {
public:
    YMoxHeldValues() = default;
    YMoxHeldValues(const unsigned char* at, const unsigned char* end, uint32_t count, bool swapped)
        : mAt(at), mEnd(end), mLeft(count), mSwapped(swapped)
    {
    }
    uint32_t Left() const { return mLeft; }
    // The next value's letter; kString when none is left (as
    // FieldReadGetType answers).
    char Letter() const { return mLeft != 0 && mAt != mEnd ? static_cast<char>(mAt[0]) : moxfmt::kString; }
    // FieldReadChar, FieldReadInt64, FieldReadDouble and FieldReadTime of
    // the next value: a value of the read's own letter here, every other
    // case out of line.
    char Char()
    {
        if (const unsigned char* p = Take(moxfmt::kChar, 1))
            return static_cast<char>(p[0]);
        return CharSlow();
    }
    int64_t Int64()
    {
        if (const unsigned char* p = Take(moxfmt::kInt64, 8))
            return static_cast<int64_t>(moxcodec::Load64(p, mSwapped));
        return Int64Slow();
    }
    double Double()
    {
        if (const unsigned char* p = Take(moxfmt::kDouble, 8))
            return moxcodec::BitsDouble(moxcodec::Load64(p, mSwapped));
        return DoubleSlow();
    }
    YTime Time()
    {
        if (const unsigned char* p = Take(moxfmt::kInt64, 8))
            return YTime(static_cast<int64_t>(moxcodec::Load64(p, mSwapped)));
        return TimeSlow();
    }
    // Passes over the next value, whatever its kind.
    void Skip();

    // A group of fixed-size values decoded by the caller itself: the next
    // value's letter when at least n bytes and count values are left (null
    // otherwise). The caller reads no byte past the n from there, steps from
    // value to value by their letters' payload sizes, and hands the place
    // after the values it took and their number to Advance.
    const unsigned char* Bytes(size_t n, uint32_t count) const
    {
        return mLeft >= count && static_cast<size_t>(mEnd - mAt) >= n ? mAt : nullptr;
    }
    void Advance(const unsigned char* to, uint32_t count)
    {
        if (to < mAt || to > mEnd || count > mLeft) {
            // Not a place Bytes handed out: nothing more is read.
            mLeft = 0;
            return;
        }
        mAt = to;
        mLeft -= count;
    }
    // The bytes from the next value to the list's end.
    size_t Room() const { return static_cast<size_t>(mEnd - mAt); }
    bool Swapped() const { return mSwapped; }

private:
    // The payload of the next value when it is of that letter (payload
    // size n) and lies whole in the list; the value is taken. Null
    // otherwise, nothing taken.
    const unsigned char* Take(char letter, size_t n)
    {
        const unsigned char* p = mAt;
        if (mLeft != 0 && static_cast<size_t>(mEnd - p) > n && p[0] == static_cast<unsigned char>(letter)) {
            mAt = p + 1 + n;
            --mLeft;
            return p + 1;
        }
        return nullptr;
    }
    // The next value of any kind: its letter and payload, the value taken.
    // False (nothing left from then on) when none is left or it does not
    // lie whole in the list.
    bool Next(char* letter, const unsigned char** payload);
    Y_NOINLINE char CharSlow();
    Y_NOINLINE int64_t Int64Slow();
    Y_NOINLINE double DoubleSlow();
    Y_NOINLINE YTime TimeSlow();

    const unsigned char* mAt = nullptr;  // the next value's letter
    const unsigned char* mEnd = nullptr; // past the list
    uint32_t mLeft = 0;                  // values from mAt on
    bool mSwapped = false;
};

class YMoxFieldFile {
public:
    // Error codes (the table texts follow them in that order).
    enum EError {
        eCorrupted = 0,
        eVersionTooNew = 1,
        eVersionTooOld = 2,
        eNotOpened = 3,
        eNotCreated = 4,
        eFolderNotCreated = 5,
        eCrcFailed = 6,
        eNoSection = 7,
        eCanceled = 8,
        eCountError = 9,
        eInvalidData = 10,
        eNoSpace = 11,
        eReadError = 12,
        eErrorCount = 13,
    };
    // Open modes.
    enum EMode { eModeRead = 0, eModeCreate = 1, eModeReadWrite = 2 };

    YMoxFieldFile();
    // Closes as ProjectClose does (a section being written is finished).
    virtual ~YMoxFieldFile();
    YMoxFieldFile(const YMoxFieldFile&) = delete;
    YMoxFieldFile& operator=(const YMoxFieldFile&) = delete;

    // --- container --------------------------------------------------------------

    // Opens a scene by name: ".mox" is added unless the extension is "mox";
    // when the data folder exists, its "Project.txt" (else "Project.bin") is
    // read instead. Read-write when possible, else read-only.
    [[nodiscard]] bool ProjectOpen(const char* name, bool checkCrc = false, bool selectFirst = true,
                     YMoxFileHeaderInfo* info = nullptr);
    // Opens exactly that path; a file without a recognisable header is taken
    // as ASCII of version 1000.
    [[nodiscard]] bool OpenFile(const char* path, bool checkCrc = false, bool selectFirst = true,
                  YMoxFileHeaderInfo* info = nullptr);
    // Opens over a caller's buffer (borrowed; it must stay unchanged while
    // the file is open).
    [[nodiscard]] bool OpenMemory(const void* buffer, int64_t size, bool checkCrc = false,
                    bool selectFirst = true, YMoxFileHeaderInfo* info = nullptr);
    // Creates a scene file: ".mox" is added unless the extension is "mox" or
    // "tmp"; an existing file of that name and the files of its data folder
    // are deleted (a "tmp" name, the temporary file of a safe save, keeps the
    // data folder for SafeSaveCommit). Writes the header, header extension
    // and section 0's identity fields.
    [[nodiscard]] bool ProjectCreate(const char* path, bool binary, bool encrypted = false,
                       const YMoxFileHeaderInfo* info = nullptr);
    // The same at exactly that path, deleting nothing and keeping the
    // creation time the object holds.
    [[nodiscard]] bool CreateFile(const char* path, bool binary, bool encrypted = false,
                    const YMoxFileHeaderInfo* info = nullptr);
    // Finishes the open section, closes the stream and resets the object.
    // False when the last bytes could not be written.
    [[nodiscard]] bool ProjectClose();

    int GetSectionCount() const; // appended sections (entries minus one)
    [[nodiscard]] bool SelectSection(int index);
    [[nodiscard]] bool SelectAppendedSection(int index) { return SelectSection(index + 1); }
    [[nodiscard]] bool SelectFirstSection() { return SelectSection(0); }
    int GetSectionVersion(int index) const; // 0 out of range
    // The selected or written section, -1 when none.
    int GetSelectedSection() const { return mSelectedSection; }
    // Version of the selected or written section (the file version when none).
    int GetCurrentSectionVersion() const;
    [[nodiscard]] bool AppendSection(bool rewriteLast = false);
    [[nodiscard]] bool FinishSection();
    [[nodiscard]] bool RemoveLastSection();

    [[nodiscard]] bool WritePassword(const char* password);
    [[nodiscard]] bool CheckPassword(const char* password);
    bool IsProtected() const { return mProtected; }
    // The password scramble's 5-character key and first-byte constant: one
    // process-wide setting, the same for writing and reading.
    static void SetPasswordScrambleKey(const char key[5]);
    static void SetPasswordScrambleByte(unsigned char byte);

    int GetFileVersion() const { return mVersion; }
    int GetOpenMode() const { return mMode; }
    bool IsOpen() const;
    bool IsBinary() const { return mBinary; }
    bool IsByteSwapped() const { return mSwapped; }
    bool IsEncrypted() const { return mEncrypted; }
    const YMoxCreationTime& GetCreationTime() const { return mCreationTime; }
    void SetCreationTime(const YMoxCreationTime& time) { mCreationTime = time; }

    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }
    YError& GetError() { return mError; }

    // --- writing ----------------------------------------------------------------

    void FieldWriteBegin(const char* name);
    void FieldWriteChar(char value);
    void FieldWriteString(const char* text);
    void FieldWriteInt(int32_t value);
    void FieldWriteInt64(int64_t value);
    void FieldWriteFloat(float value);
    void FieldWriteDouble(double value);
    void FieldWriteTime(YTime time);
    void FieldWriteTimeSpan(const YTimeSpan& span);
    void FieldWriteRaw(const void* data, uint32_t length);
    [[nodiscard]] bool FieldWriteRawHeader(uint32_t length);
    [[nodiscard]] bool FieldWriteRawBytes(const void* data, uint32_t length);
    [[nodiscard]] bool FieldWriteEmbeddedFile(const char* path, const char* alternativePath);
    void FieldWriteEnd();
    void FieldWriteBlockBegin();
    void FieldWriteBlockEnd();
    void FieldWriteObjectBegin(const char* name, const char* value, const char* type = nullptr);
    void FieldWriteObjectEnd();
    void FieldWriteComment(const char* text);

    // A field of the given name holding one value (or the two times of a
    // span), begun and ended here: the write side of FieldReadNamed*. A
    // bool is refused at compile time, so that a flag is written as the int
    // the format asks for, explicitly.
    void WriteField(const char* name, char value);
    void WriteField(const char* name, int32_t value);
    void WriteField(const char* name, int64_t value);
    void WriteField(const char* name, float value);
    void WriteField(const char* name, double value);
    void WriteField(const char* name, const char* text);
    void WriteField(const char* name, const YTimeSpan& span);
    void WriteField(const char* name, bool value) = delete;
    // A field of the given name holding count values (none for a count
    // under 1): the write side of FieldReadNamed*Array.
    void WriteFieldArray(const char* name, const int32_t* values, int count);
    void WriteFieldArray(const char* name, const double* values, int count);

    // --- reading ----------------------------------------------------------------

    int FieldReadRewind();
    int FieldReadGetNameCount() const;
    int FieldReadGetInstanceCount(const char* name);
    const char* FieldReadGetName(int index);
    [[nodiscard]] bool FieldReadBegin(const char* name);
    [[nodiscard]] bool FieldReadBeginInstance(const char* name, int occurrence);
    [[nodiscard]] bool FieldReadBeginByIndex(int nameIndex, int occurrence);
    void FieldReadEnd();
    bool FieldReadIsBlock() const;
    [[nodiscard]] bool FieldReadBlockBegin();
    void FieldReadBlockEnd();
    int FieldReadGetValueCount() const;
    int FieldReadGetRemainingCount() const;
    // Whether count items, each taking at least bytesPerItem bytes of the
    // file, could lie in the bytes left from the current block's start to
    // the file's end: a reader asks before it sizes anything from a count
    // it read, so that a hostile count fails here instead of allocating.
    // count x bytesPerItem is taken without overflow. False, with
    // eCountError and a text giving both figures, for a negative count, a
    // bytesPerItem below 1, nothing open for reading, or too few bytes.
    [[nodiscard]] bool FieldReadCountFits(int64_t count, int64_t bytesPerItem);
    char FieldReadGetType() const;

    char FieldReadChar();
    const char* FieldReadString();
    int32_t FieldReadInt();
    int64_t FieldReadInt64();
    float FieldReadFloat();
    double FieldReadDouble();
    YTime FieldReadTime();
    YTimeSpan FieldReadTimeSpan();
    const void* FieldReadRaw(uint32_t* length);
    // Binary: the selected field's values, none read yet, handed to the
    // caller to read straight from the file's bytes; the field's own cursor
    // is left where it is. False, nothing taken, in an ASCII file, with no
    // field selected, no value in it or some read.
    [[nodiscard]] bool FieldReadHeld(YMoxHeldValues& values);

    char FieldReadNamedChar(const char* name, char defaultValue);
    const char* FieldReadNamedString(const char* name, const char* defaultValue);
    int32_t FieldReadNamedInt(const char* name, int32_t defaultValue);
    int64_t FieldReadNamedInt64(const char* name, int64_t defaultValue);
    float FieldReadNamedFloat(const char* name, float defaultValue);
    double FieldReadNamedDouble(const char* name, double defaultValue);
    YTime FieldReadNamedTime(const char* name);
    YTimeSpan FieldReadNamedTimeSpan(const char* name);
    // count values of the named field into destination, each converted as
    // the single read of its type converts it (0 past the field's last
    // value); when the field is absent, the count defaults are copied if
    // given. The field is finished either way. A null destination or a count
    // under 1 does nothing.
    void FieldReadNamedFloatArray(const char* name, float* destination, const float* defaults, int count);
    void FieldReadNamedDoubleArray(const char* name, double* destination, const double* defaults, int count);
    void FieldReadNamedIntArray(const char* name, int32_t* destination, const int32_t* defaults, int count);
    const void* FieldReadNamedRaw(const char* name, uint32_t* length);

    // --- side folders, embedded media, safe save -----------------------------------

    // The file path with its extension replaced by the given one and "/"
    // appended; created when missing and create is set (error 5 and the
    // path still returned when that fails); empty when missing otherwise.
    const char* GetSideFolder(const char* extension, bool create);
    const char* GetDataFolder(bool create) { return GetSideFolder(".mxd", create); }
    const char* GetMediaFolder(bool create) { return GetSideFolder(".mxm", create); }
    const char* GetRelativeFilePath(const char* path);
    const char* GetAbsoluteFilePath(const char* path);
    // The path relative to the project folder by full-path comparison.
    const char* GetRelativeFilePathFull(const char* path);
    // path (with ".mox" added unless its extension is "mox") with the
    // extension ".tmp"; one string per thread, which its next call replaces.
    static const char* GetTempFileName(const char* path);
    const char* GetFileName() const { return mShortName.c_str(); }
    const char* GetFilePath() const { return mPath.c_str(); }
    const char* GetProjectFolder() const { return mProjectFolder.c_str(); }

    // Writes the raw value of the selected field (the next value read) as a
    // file into the destination folder (the media folder when empty). On
    // success path holds the file written or found, relativePath its path
    // relative to the project folder.
    [[nodiscard]] virtual bool ExtractEmbeddedMedia(YString& path, YString& relativePath,
                                      const char* destinationFolder, bool* written);
    // Replaces path (".mox" added unless its extension is "mox") by its
    // temporary file. True when a message was produced (formatted into the
    // buffer when one is given).
    static bool SafeSaveCommit(const char* path, char* message, size_t messageSize);

private:
    struct Slot {
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t count = 0;
        uint32_t length = 0;
    };
    struct Section {
        uint32_t start;
        int32_t version;
    };

    // ExtractEmbeddedMedia's ends: path and relativePath name the media
    // file (true), or name a file found where the media could have been.
    bool PointAtMedia(YString& path, YString& relativePath, const std::string& media);
    bool FindExistingMedia(YString& path, YString& relativePath, const std::string& t, const std::string& recorded);
    // container
    void Reset();
    // Closes what the object held before it opens or creates another file:
    // a failure to finish it is replaced by the new file's state.
    void CloseBeforeReuse() { static_cast<void>(ProjectClose()); }
    bool OpenStream(const char* path, bool tryReadWrite);
    bool ReadFileHeader(bool strict, bool checkCrc, bool selectFirst, YMoxFileHeaderInfo* info);
    bool ReadHeaderExtension(YMoxFieldBlock* block, YMoxFileHeaderInfo* info);
    bool LoadImage(uint64_t start);
    // Takes the file's bytes again after this object wrote to it; false
    // (and nothing of the old bytes kept) when they cannot be read.
    bool RefreshImage();
    // The steps of ReadFileHeader: the binary header or the ASCII first
    // line (version, byte order); the header extension block of either
    // encoding, if any (*after: the offset past it); the key block of an
    // enciphered file (*after moved past it) and the cipher stream over the
    // rest, whose bytes become the image.
    bool RecognizeHeader(bool strict);
    std::unique_ptr<YMoxFieldBlock> FindBinaryExtension(uint64_t* after);
    std::unique_ptr<YMoxFieldBlock> FindAsciiExtension();
    bool StartEncryptedReading(uint64_t* after, bool checkCrc);
    void WalkFooters();
    bool CreateInternal(const char* path, bool binary, bool encrypted,
                        const YMoxFileHeaderInfo* info);
    bool WriteFileHeader(const YMoxFileHeaderInfo* info);
    void WriteHeaderExtension(const YMoxFileHeaderInfo* info);
    bool WriteIdentityFields();
    void WriteSectionEnd(uint32_t sectionStart, int32_t length, int32_t version);
    bool CheckSectionIdentity(YMoxFieldBlock* root, int index);
    void CloseSectionState();
    bool UpgradeLegacySection();
    bool ReadFooterAt(uint64_t end, int32_t* length, int32_t* version, uint64_t* footerStart);
    void MakeTimeText(const YMoxCreationTime& t, unsigned char out[16]) const;

    // binary writing
    // Whether writes go on; an open value window (the file's own or a value
    // writer's) is taken back first, so that whatever the caller writes next
    // lands behind its values.
    bool CanWrite()
    {
        if (Y_UNLIKELY(mWindow != nullptr))
            SettleWriter();
        return mWritingSection && mStream && !mError.HasError();
    }
    // Room for n more output bytes (flushing first when needed); null when
    // the output failed. An open value window is settled first, so that
    // bytes written by the file's own steps land behind its values.
    unsigned char* Reserve(size_t n)
    {
        if (Y_UNLIKELY(mWindow != nullptr))
            SettleWriter();
        if (mOut.Data() && mOutSize + n <= mOutLimit) {
            unsigned char* p = mOut.Data() + mOutSize;
            mOutSize += n;
            return p;
        }
        return ReserveSlow(n);
    }
    unsigned char* ReserveSlow(size_t n);
    // A fixed-size binary value: letter and payload bytes in file order.
    void WriteFixedValue(char letter, const unsigned char* payload, uint32_t n)
    {
        unsigned char* o = Reserve(1 + n);
        if (!o)
            return;
        o[0] = static_cast<unsigned char>(letter);
        std::memcpy(o + 1, payload, n);
        Slot& slot = mSlots[mDepth];
        if (slot.length > kMaxValueListLength - 1 - n) {
            ValueListTooLong();
            return;
        }
        ++slot.count;
        slot.length += 1 + n;
        ++mOpenFieldCount;
    }
    void ValueListTooLong();
    // A value window (the file's own, which the typed writes fill, or a
    // value writer's): the room of the output buffer that values may fill,
    // no more than the value list may still grow, handed out when a binary
    // field is open and writable in the file's own byte order (nothing
    // otherwise). Settling takes the values written into it into the
    // buffer's size and the field's counts and closes the window.
    void OpenWriterWindow(YMoxValueWindow& window);
    void SettleWriter();
    // A value that did not fit its window (or found none): the checked
    // write of its kind, then a new window.
    Y_NOINLINE void WriteValueSlow(YMoxValueWindow& window, char type, uint64_t bits);
    // The checked write of a fixed-size value (letter and its bits): every
    // state and error check, ASCII text or binary bytes in the file's order.
    void WriteTypedValue(char type, uint64_t bits);
    // Output is gathered in memory and handed to the stream in pieces of
    // this size that start and end at multiples of it in the file: the
    // system caches such a piece in a few large pages, where a piece across
    // those boundaries costs it many small ones. Record headers still in
    // the buffer are patched there.
    static constexpr size_t kOutputChunk = 1 << 18;
    // The buffer holds this much more than a piece: the values that cross
    // the piece's end, moved to the front once the piece went out.
    static constexpr size_t kOutputSlack = 1 << 12;
    static constexpr size_t kOutputCapacity = kOutputChunk + kOutputSlack;
    static constexpr uint32_t kMaxValueListLength = 0x7FFFFFFF;
    void Put(const void* data, size_t n);
    void PutByte(unsigned char b) { Put(&b, 1); }
    void Put32(uint32_t v);
    void PutValueHeader(char letter, uint32_t payload);
    bool FlushOutput();
    // A full buffer's flush: the output up to the file's next multiple of
    // kOutputChunk goes out and the rest moves to the front (all of it goes
    // out when it does not reach that far).
    bool FlushWholeChunk();
    // The output's place in the file becomes position (the buffer empty or
    // its bytes behind it), and the buffer fills up to kOutputSlack past the
    // file's next multiple of kOutputChunk.
    void SetOutputBase(uint64_t position);
    void PatchAt(uint64_t offset, const unsigned char* bytes, size_t n);
    uint64_t OutputPosition() const { return mOutBase + mOutSize; }
    void BeginOutputAt(uint64_t position);
    void PatchRecordHeader(uint64_t end);
    void WriteNullRecord();
    void CountValue(uint32_t encodedSize);
    bool CheckOpenField()
    {
        if (mRawRemaining == 0 && mOpenFieldCount != 0)
            return true;
        return CheckOpenFieldSlow();
    }
    bool CheckOpenFieldSlow();
    void RawValueShort(); // records that a raw value got fewer bytes than its length
    void CheckStreamError();
    void WriteStringValue(const char* bytes, size_t n, bool pack);
    // A text value piece by piece (split: its first "::" when packed).
    void WriteLongString(const char* bytes, size_t n, const char* split);
    // A relative path joined to the project folder; others unchanged; empty
    // for a null or empty path.
    std::string ProjectPath(const char* path) const;

    // ASCII writing
    void AsciiIndent(int depth);
    void AsciiValueText(const char* text, size_t n, bool isString);
    // Kept out of line so that the inline binary paths of the typed writes
    // stay small.
    Y_NOINLINE void AsciiWriteDouble(double value);
    Y_NOINLINE void AsciiWriteFloat(float value);
    Y_NOINLINE void AsciiWriteInteger(int64_t value);
    Y_NOINLINE void AsciiWriteChar(char value);
    void AsciiQuoteName(const char* name);

    // reading
    YMoxFieldBlock* Current() const { return mCurrent; }
    // A selection the current block refused: its damage recorded when the
    // record could no longer be read as parsed. Always false.
    Y_NOINLINE bool ReadBeginRefused();
    // Every case of the typed reads but a binary value of the read's own
    // letter (the inline fast paths below the class).
    Y_NOINLINE char FieldReadCharSlow();
    Y_NOINLINE int32_t FieldReadIntSlow();
    Y_NOINLINE int64_t FieldReadInt64Slow();
    Y_NOINLINE float FieldReadFloatSlow();
    Y_NOINLINE double FieldReadDoubleSlow();
    bool ReadTimeFromText(const char* text, YTime* time) const;
    // Error 0 with its text, the reason, the byte offset and the field
    // ("File is corrupted : <why> at byte <offset> in '<field>'"; no field
    // part for damage outside any field).
    void RecordDamage(const char* why, uint64_t offset, const std::string& field);
    void RecordDamage(const YMoxFieldBlock& block);

    // --- state ---
    YError mError;
    int mVersion = 6000;
    int mMode = eModeRead;
    std::unique_ptr<YMoxStream> mRawStream;    // the file's (or the buffer's) stream
    std::unique_ptr<YMoxStream> mCipherStream; // over mRawStream, for an enciphered file
    YMoxStream* mStream = nullptr;             // borrowed: mCipherStream if any, else mRawStream
    bool mBinary = false;
    bool mSwapped = false;
    bool mEncrypted = false;
    std::string mProjectFolder;
    std::string mPath;      // as requested
    std::string mShortName;
    std::string mOpenedPath;
    YString mScratchPath;
    std::vector<Section> mSections;
    int mSelectedSection = -1;
    bool mWritingSection = false;
    YMoxCreationTime mCreationTime;
    bool mProtected = false;
    bool mPasswordWritten = false;
    std::string mStoredPassword;
    std::unordered_set<std::string, YKeyedNameHash> mMediaNames; // lower-case paths

    // reading state
    std::shared_ptr<YMoxFieldSource> mImage; // the bytes being read
    const void* mMemorySource = nullptr; // OpenMemory's buffer
    uint64_t mMemorySize = 0;
    std::unique_ptr<YMoxFieldBlock> mRoot;
    std::unique_ptr<YMoxFieldBlock> mKeptRoot0;
    YMoxFieldBlock* mCurrent = nullptr;
    bool mImageStale = false;

    // writing state
    // Pending output (kOutputCapacity bytes): an I/O buffer, so that a file
    // written after another one was read or written takes memory that is
    // touched already.
    YIOBuffer mOut;
    // The bytes of mOut filled before it is flushed (see SetOutputBase);
    // more are taken only by a value that would not fit otherwise.
    size_t mOutLimit = kOutputCapacity;
    YMoxValueWindow* mWindow = nullptr;    // borrowed: the open window (mOwnWindow or a writer's)
    YMoxValueWindow mOwnWindow;           // the typed writes' window
    size_t mOutSize = 0;
    uint64_t mOutBase = 0;
    Slot mSlots[200];
    int mDepth = 0;
    int mOpenFieldCount = 0;
    bool mRawOpen = false;        // an 'R' value's bytes are being written
    uint64_t mRawRemaining = 0;
    int mAsciiDepth = 0;
    int mContinuationIndent = 0;
    int mColumn = 0;
    bool mAsciiLineOpen = false;

    friend class YMoxValueWriter;
};

// Fixed-size values (characters, 32- and 64-bit integers, doubles) added to
// the open field one after another, each with the bytes and the errors of
// the typed write of its kind. In a binary file a value goes straight into
// the file's output buffer, within a window the file hands out, with one
// check of the room left; everything else (ASCII text, a full buffer, a
// value list at its longest, no open field, an error) takes the typed write.
// The writer borrows the file. Any other call on the file takes the window
// back first, so values written through both keep their order; a writer
// outliving its file must not write again.
class YMoxValueWriter {
public:
    explicit YMoxValueWriter(YMoxFieldFile& file) : mFile(file) {}
    ~YMoxValueWriter() { Finish(); }
    YMoxValueWriter(const YMoxValueWriter&) = delete;
    YMoxValueWriter& operator=(const YMoxValueWriter&) = delete;

    void Char(char value) { Fixed(moxfmt::kChar, static_cast<unsigned char>(value), 1); }
    void Int(int32_t value) { Fixed(moxfmt::kInt, static_cast<uint32_t>(value), 4); }
    void Int64(int64_t value) { Fixed(moxfmt::kInt64, static_cast<uint64_t>(value), 8); }
    void Double(double value) { Fixed(moxfmt::kDouble, moxcodec::DoubleBits(value), 8); }
    // Hands the values written so far to the file (as any other call on
    // the file does); writing may go on after it.
    void Finish()
    {
        if (mWindow.at)
            mFile.SettleWriter();
    }

    // A group of values written straight, with no check per value: Room(n)
    // answers where the next value goes when the window holds at least n
    // more bytes (null otherwise: the caller then writes the group value by
    // value, which flushes or fails as the typed writes do). The caller
    // writes at most n bytes from there with the Put functions, each
    // answering the byte past its value, and hands over the end and the
    // number of values with Commit before any other call on the writer or
    // the file. The bytes are those of Char, Int64 and Double.
    [[nodiscard]] unsigned char* Room(size_t n) const { return mWindow.Fits(n) ? mWindow.at : nullptr; }
    void Commit(unsigned char* end, uint32_t count)
    {
        mWindow.at = end;
        mWindow.count += count;
    }
    static unsigned char* PutChar(unsigned char* at, char value)
    {
        at[0] = static_cast<unsigned char>(moxfmt::kChar);
        at[1] = static_cast<unsigned char>(value);
        return at + 2;
    }
    // Two characters at once: the bytes of PutChar(a) then PutChar(b).
    static unsigned char* PutTwoChars(unsigned char* at, char a, char b)
    {
        const unsigned char bytes[4] = {static_cast<unsigned char>(moxfmt::kChar), static_cast<unsigned char>(a),
                                        static_cast<unsigned char>(moxfmt::kChar), static_cast<unsigned char>(b)};
        std::memcpy(at, bytes, sizeof bytes);
        return at + sizeof bytes;
    }
    static unsigned char* PutInt64(unsigned char* at, int64_t value)
    {
        return PutFixed64(at, moxfmt::kInt64, static_cast<uint64_t>(value));
    }
    static unsigned char* PutDouble(unsigned char* at, double value)
    {
        return PutFixed64(at, moxfmt::kDouble, moxcodec::DoubleBits(value));
    }

private:
    friend class YMoxFieldFile;

    static unsigned char* PutFixed64(unsigned char* at, char letter, uint64_t bits)
    {
        at[0] = static_cast<unsigned char>(letter);
        moxcodec::Store64(at + 1, bits, false);
        return at + 9;
    }
    void Fixed(char letter, uint64_t bits, int n)
    {
        if (Y_LIKELY(mWindow.Fits(static_cast<size_t>(1 + n)))) {
            mWindow.Put(letter, bits, n);
            return;
        }
        mFile.WriteValueSlow(mWindow, letter, bits);
    }

    YMoxFieldFile& mFile;
    // The window (empty when none is open: every value takes the checked
    // write), borrowed from the file's output buffer.
    YMoxValueWindow mWindow;
};

// Selecting a field and finishing it run once per record read: kept in the
// caller.
inline bool YMoxFieldFile::FieldReadBegin(const char* name)
{
    if (!mCurrent)
        return false;
    YMoxFieldEntry* f = mCurrent->Find(name);
    if (!f) {
        mCurrent->Deselect();
        return false;
    }
    return mCurrent->Select(f, f->readCursor) || ReadBeginRefused();
}

inline void YMoxFieldFile::FieldReadEnd()
{
    if (mCurrent && mCurrent->GetSelectedField())
        ++mCurrent->GetSelectedField()->readCursor;
}

// Readers that branch on each value's kind (a curve's keys) ask for every
// value's letter: kept in the caller.
inline char YMoxFieldFile::FieldReadGetType() const
{
    return mCurrent ? mCurrent->PeekLetter() : moxfmt::kString;
}

// The typed reads of a binary fixed-size value of their own letter are
// decoded here, in the caller's loop; every other case (no block, ASCII,
// another letter, the end of the values) takes the out-of-line path.
inline char YMoxFieldFile::FieldReadChar()
{
    if (mCurrent) {
        if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kChar, 1))
            return static_cast<char>(p[0]);
    }
    return FieldReadCharSlow();
}

inline int32_t YMoxFieldFile::FieldReadInt()
{
    if (mCurrent) {
        if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kInt, 4))
            return static_cast<int32_t>(moxcodec::Load32(p, mCurrent->IsSwapped()));
    }
    return FieldReadIntSlow();
}

inline int64_t YMoxFieldFile::FieldReadInt64()
{
    if (mCurrent) {
        if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kInt64, 8))
            return static_cast<int64_t>(moxcodec::Load64(p, mCurrent->IsSwapped()));
    }
    return FieldReadInt64Slow();
}

inline float YMoxFieldFile::FieldReadFloat()
{
    if (mCurrent) {
        if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kFloat, 4))
            return moxcodec::BitsFloat(moxcodec::Load32(p, mCurrent->IsSwapped()));
    }
    return FieldReadFloatSlow();
}

inline double YMoxFieldFile::FieldReadDouble()
{
    if (mCurrent) {
        if (const unsigned char* p = mCurrent->NextFixed(moxfmt::kDouble, 8))
            return moxcodec::BitsDouble(moxcodec::Load64(p, mCurrent->IsSwapped()));
    }
    return FieldReadDoubleSlow();
}

// The typed writes of fixed-size values: in a binary file of the file's own
// byte order, each goes straight into the file's own window of the output
// buffer (opened by the field's name or a text, taken back by any other
// call) with one check of the room; a value that does not fit the window,
// ASCII text, a byte-swapped file and every error take the checked write.
inline void YMoxFieldFile::FieldWriteChar(char value)
{
    if (Y_LIKELY(mOwnWindow.Fits(2))) {
        mOwnWindow.Put(moxfmt::kChar, static_cast<unsigned char>(value), 1);
        return;
    }
    WriteValueSlow(mOwnWindow, moxfmt::kChar, static_cast<unsigned char>(value));
}

inline void YMoxFieldFile::FieldWriteInt(int32_t value)
{
    if (Y_LIKELY(mOwnWindow.Fits(5))) {
        mOwnWindow.Put(moxfmt::kInt, static_cast<uint32_t>(value), 4);
        return;
    }
    WriteValueSlow(mOwnWindow, moxfmt::kInt, static_cast<uint32_t>(value));
}

inline void YMoxFieldFile::FieldWriteInt64(int64_t value)
{
    if (Y_LIKELY(mOwnWindow.Fits(9))) {
        mOwnWindow.Put(moxfmt::kInt64, static_cast<uint64_t>(value), 8);
        return;
    }
    WriteValueSlow(mOwnWindow, moxfmt::kInt64, static_cast<uint64_t>(value));
}

inline void YMoxFieldFile::FieldWriteFloat(float value)
{
    if (Y_LIKELY(mOwnWindow.Fits(5))) {
        mOwnWindow.Put(moxfmt::kFloat, moxcodec::FloatBits(value), 4);
        return;
    }
    WriteValueSlow(mOwnWindow, moxfmt::kFloat, moxcodec::FloatBits(value));
}

inline void YMoxFieldFile::FieldWriteDouble(double value)
{
    if (Y_LIKELY(mOwnWindow.Fits(9))) {
        mOwnWindow.Put(moxfmt::kDouble, moxcodec::DoubleBits(value), 8);
        return;
    }
    WriteValueSlow(mOwnWindow, moxfmt::kDouble, moxcodec::DoubleBits(value));
}
