/*
 * Gathers text in memory and passes it in large pieces to a temporary file, which takes the final
 * path only on Commit. A failed write is remembered in mFailed, so callers can put a whole file
 * without checking and learn the outcome once at the end.
 */
#include "formats/geometry/YTextFileOut.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "kernel/YFileSystem.h"

namespace {
constexpr const char* kTemporarySuffix = ".tmp";
constexpr int kDecimals = 6;
} // namespace

// The size test comes after the append, so the buffer runs a little past its limit; the spare room
// avoids growing it for small pieces.
YTextFileOut::YTextFileOut() { mBuffer.reserve(kBufferSize + 256); }

YTextFileOut::~YTextFileOut() { Abandon(); }

bool YTextFileOut::Open(const char* path)
{
    Abandon();
    if (!path || !*path)
        return false;
    mPath = path;
    mTemporaryPath = mPath + kTemporarySuffix;
    mFailed = false;
    if (!mFile.Open(mTemporaryPath.c_str(), "wb")) {
        mPath.clear();
        mTemporaryPath.clear();
        return false;
    }
    return true;
}

void YTextFileOut::Put(std::string_view text)
{
    mBuffer.append(text.data(), text.size());
    FlushWhenFull();
}

void YTextFileOut::PutNumber(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, kDecimals);
    mBuffer.append(text, result.ptr);
    FlushWhenFull();
}

void YTextFileOut::PutInteger(long long value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    mBuffer.append(text, result.ptr);
    FlushWhenFull();
}

void YTextFileOut::Flush()
{
    if (mBuffer.empty())
        return;
    if (!mFile.IsOpen() || mFile.Write(mBuffer.data(), mBuffer.size()) != mBuffer.size())
        mFailed = true;
    // Emptied after a failed write too, or the buffer would keep growing.
    mBuffer.clear();
}

bool YTextFileOut::Commit()
{
    if (!mFile.IsOpen())
        return false;
    Flush();
    const bool flushed = !mFailed && mFile.IsError() == 0;
    const bool closed = mFile.Close();
    // The rename is tried only after a complete write and a successful close. RenameFile returns
    // nonzero on failure.
    if (!flushed || !closed || RenameFile(mTemporaryPath.c_str(), mPath.c_str())) {
        std::remove(mTemporaryPath.c_str());
        mTemporaryPath.clear();
        return false;
    }
    mTemporaryPath.clear();
    return true;
}

void YTextFileOut::Abandon()
{
    mBuffer.clear();
    if (mFile.IsOpen())
        static_cast<void>(mFile.Close());
    if (!mTemporaryPath.empty())
        std::remove(mTemporaryPath.c_str());
    mTemporaryPath.clear();
    mFailed = false;
}
