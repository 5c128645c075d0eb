// A text file written safely, with numbers in one form whatever the locale.
//
// YTextFileOut writes into "<path>.tmp" through a buffer of its own and,
// on Commit, puts that file in the place of the path: a write that failed
// (full disk, failed device) never replaces the previous file, and the
// caller learns of the failure from Commit's result. Numbers are written
// with std::to_chars, so the decimal point is "." in every process locale:
// fixed with six decimals (the C "%lf" form) or as integers.
//
// One file per object; Abandon (or destruction without Commit) removes the
// temporary file and leaves the path as it was. Not copyable.
#pragma once

#include <string>
#include <string_view>

#include "kernel/YFile.h"

class YTextFileOut {
public:
    YTextFileOut();
    ~YTextFileOut();
    YTextFileOut(const YTextFileOut&) = delete;
    YTextFileOut& operator=(const YTextFileOut&) = delete;

    // Makes the temporary file beside path (an open file is abandoned
    // first); false when it cannot be made.
    [[nodiscard]] bool Open(const char* path);
    bool IsOpen() const { return mFile.IsOpen(); }
    const std::string& GetPath() const { return mPath; }

    void Put(std::string_view text);
    void PutChar(char c) { mBuffer.push_back(c); FlushWhenFull(); }
    // Fixed, six decimals ("%lf"); a non-finite value is written as 0.
    void PutNumber(double value);
    void PutInteger(long long value);
    // Whether a write so far fell short (Commit will then fail).
    bool HasFailed() const { return mFailed; }

    // Writes the rest, closes and renames the temporary file to the path.
    // False when any write, the close or the rename failed: the temporary
    // file is then removed and the path left as it was.
    [[nodiscard]] bool Commit();
    // Closes and removes the temporary file; the path stays as it was.
    void Abandon();

private:
    void FlushWhenFull()
    {
        if (mBuffer.size() >= kBufferSize)
            Flush();
    }
    void Flush();

    static constexpr size_t kBufferSize = 1 << 16;

    YFile mFile;
    std::string mPath;
    std::string mTemporaryPath;
    std::string mBuffer;
    bool mFailed = false;
};
