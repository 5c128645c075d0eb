// The line reader, tokenizer and indenting writer beneath every text format
// of the motion-capture formats.
//
// A format's file class derives from YMotionTextFile, gives it its name, the
// characters that separate tokens and those that start a comment line, and
// parses with the operations below: NextLine makes the next significant line
// (not blank, not a comment) current; MatchKeyword, ReadWord, ReadInt,
// ReadDouble, ReadRange and ReadVector read tokens in place from it and skip
// the separators after them; none of them moves to another line. Numbers are
// read and written as in the "C" locale, whatever the process locale.
//
// Writing goes to a temporary file beside the path, put in place by Close;
// a writer that gives up calls Abandon (the destructor abandons too), so a
// failed write never replaces the previous file.
//
// Messages (Debug, Warning, Error) are composed only when the report flag
// and the kind's callback are set, as "<format> read <kind> (line <n>): "
// followed by the caller's text, cut at 1,023 characters.
//
// Failures: Open and Close answer true on failure; every read answers false
// and leaves the position where it began (ReadRange may have stored the
// lower bound). One thread at a time per object.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kernel/YCompiler.h"
#include "kernel/YString.h"

class YFile;
class YTextFileOut;

// One entry of a keyword table; a table ends with an entry whose text is "".
struct YMotionKeyword {
    const char* text;
    int hits;
};

// Receives a composed message (zero-terminated).
using YMotionMessageCallback = void (*)(const char* text);

class YMotionTextFile {
public:
    // Size of the line buffer at construction. When a line does not fit,
    // the buffer grows by kLineGrowth bytes, or by half its size once that
    // is more (so a long line is read in a number of steps that grows with
    // the log of its length, not with its length).
    static constexpr int kInitialCapacity = 10240;
    static constexpr int kLineGrowth = 10239;
    // Largest line buffer: a longer line is refused (IsLineTooLong) and
    // reads as the end of the file.
    static constexpr int kMaxCapacity = 16 * 1024 * 1024;
    // Longest composed message, in characters.
    static constexpr int kMessageMax = 1023;
    // Longest word ReadWord returns, in characters.
    static constexpr int kWordMax = 1023;

    // The strings are static strings of the format class (not copied);
    // separators serve as terminators too.
    YMotionTextFile(const char* formatName, const char* separators, const char* comments,
                    bool caseSensitive, bool report);
    // Close (a write not closed is abandoned).
    virtual ~YMotionTextFile();
    YMotionTextFile(const YMotionTextFile&) = delete;
    YMotionTextFile& operator=(const YMotionTextFile&) = delete;

    // Mode "r": opens the file and makes its first significant line current
    // (an empty file still opens). Mode "w": makes the temporary file beside
    // path. True on FAILURE (end of file set).
    [[nodiscard]] bool Open(const char* path, const char* mode);
    // Reading: closes the file. Writing: puts the written file in place
    // (true, the previous file kept, when any write, the close or the
    // rename failed). True on failure, also when no file was open. Line
    // number 0, end of file set, line emptied.
    bool Close();
    // Writing: removes the temporary file; the path stays as it was.
    void Abandon();
    // Seeks to the start and makes the first significant line current;
    // false when the seek failed or no significant line is left. The line
    // number is not reset.
    bool Rewind();

    const char* SetSeparators(const char* separators);
    const char* SetTerminators(const char* terminators);
    void SetDebugCallback(YMotionMessageCallback callback) { mDebugCallback = callback; }
    void SetWarningCallback(YMotionMessageCallback callback) { mWarningCallback = callback; }
    void SetErrorCallback(YMotionMessageCallback callback) { mErrorCallback = callback; }

    // Reads one physical line into the buffer from offset, growing the
    // buffer as needed; false at the end of the file, and for a line that
    // would need more than kMaxCapacity bytes (IsLineTooLong then true).
    // After a line read the position is at the buffer's start.
    bool ReadPhysicalLine(int offset);
    // Makes the next significant line current; false when none is left
    // (end of file set, line emptied), also after a line too long.
    bool NextLine();
    // Whether a line was refused for its length; the file then reads as
    // ended until Rewind or Open.
    bool IsLineTooLong() const { return mLineTooLong; }

    // The first character at or after p not among the separators; null for
    // null.
    const char* SkipSeparators(const char* p) const;
    // Past the entry's text when it is a prefix of the text at p (letters
    // compared in lower case); null otherwise and for null.
    const char* MatchPrefix(const char* p, const YMotionKeyword& entry) const;
    // Index of the first entry matching at the position (its hits counted,
    // the position past it and the separators after it); -1 otherwise.
    int MatchKeyword(YMotionKeyword* table);
    // The same index, without counting or moving.
    int PeekKeyword(const YMotionKeyword* table) const;
    static void ResetKeywords(YMotionKeyword* table);
    bool PeekChar(char* c) const;
    bool GetChar(char* c);
    // Copies up to max characters of the word at the position (buffer holds
    // max + 1 bytes), then skips separators.
    bool ReadWordToBuffer(char* buffer, int max);
    bool ReadWord(YString& word);
    bool ReadInt(int* value);
    // "inf" and "-inf" as the whole rest of the line are infinities (not
    // scaled); otherwise a number times scale.
    bool ReadDouble(double* value, double scale);
    // Two bounds, lower then upper; "inf", "-inf" (any case) as infinities.
    bool ReadRange(double range[2], double scale);
    bool ReadVector(double vector[3], double scale);
    // The numbers above refuse "nan", and a value that scaling makes no
    // number (an infinity times 0): a value that is no number never reaches
    // a curve or a bone.

    // Always false.
    bool Debug(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    // Always false.
    bool Warning(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    // Always true.
    bool Error(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    // Two blanks per indent level, then the formatted text (numbers as in
    // the "C" locale). The characters written; negative on failure.
    int Print(int indent, const char* format, ...) Y_PRINTF_FORMAT(3, 4);
    // Quick forms for long runs of numbers: the text as it is, and a number
    // as "%.*f" writes it in the "C" locale (decimals 0 to 17; infinities
    // as "inf" and "-inf", "nan" as 0).
    void PrintText(const char* text, size_t length);
    void PrintNumber(double value, int decimals = 6);
    // Whether any write so far fell short.
    bool HasWriteFailed() const;

    // Reading: the size in bytes of the file as opened, and the offset in
    // it where the line after the current one starts (0 with no file open
    // for reading). Formats check a count from a header against the bytes
    // that could back it with these.
    int64_t GetFileSize() const { return mFileSize; }
    int64_t GetNextLineOffset() const;

    int GetLineNumber() const { return mLineNumber; }
    int GetCapacity() const { return mCapacity; }
    bool IsEndOfFile() const { return mEndOfFile; }
    // The current line and the read position inside it.
    const char* GetLine() const { return mBuffer.get(); }
    const char* GetPosition() const { return mPosition; }
    void SetPosition(const char* position) { mPosition = position; }
    const char* GetFormatName() const { return mFormatName; }

protected:
    // The current line's terminating zero, for reads that need the end.
    const char* LineEndOf(const char* p) const;
    void EmptyLine();
    bool Grow();
    void Report(const char* kind, YMotionMessageCallback callback, const char* format, va_list args);

    std::unique_ptr<YFile> mFile;          // open for reading
    std::unique_ptr<YTextFileOut> mOut;    // open for writing
    int mLineNumber = 0;
    int mCapacity = kInitialCapacity;
    std::unique_ptr<char[]> mBuffer;
    const char* mPosition = nullptr;
    bool mReport = false;
    bool mCaseSensitive = false;
    const char* mSeparators;
    const char* mTerminators;
    const char* mComments;
    const char* mFormatName;
    bool mEndOfFile = true;
    YMotionMessageCallback mDebugCallback = nullptr;
    YMotionMessageCallback mWarningCallback = nullptr;
    YMotionMessageCallback mErrorCallback = nullptr;
    size_t mLineLength = 0;                // of the current line, up to its terminating zero
    bool mLineTooLong = false;
    bool mWriteFailed = false;             // a Print could not be formatted or had no file
    int64_t mFileSize = 0;                 // of the file open for reading
};
