#include "formats/motion/YMotionTextFile.h"

#include "formats/geometry/YTextFileOut.h"
#include "kernel/YFile.h"

// Placeholder bodies: every read fails and nothing is written.

YMotionTextFile::YMotionTextFile(const char* formatName, const char* separators, const char* comments,
                                 bool caseSensitive, bool report)
    : mBuffer(new char[kInitialCapacity]())
    , mReport(report)
    , mCaseSensitive(caseSensitive)
    , mSeparators(separators)
    , mTerminators(separators)
    , mComments(comments)
    , mFormatName(formatName)
{
    mPosition = mBuffer.get();
}

YMotionTextFile::~YMotionTextFile() = default;

bool YMotionTextFile::Open(const char*, const char*) { return true; }
bool YMotionTextFile::Close() { return true; }
void YMotionTextFile::Abandon() {}
bool YMotionTextFile::Rewind() { return false; }
const char* YMotionTextFile::SetSeparators(const char* separators)
{
    const char* previous = mSeparators;
    mSeparators = separators;
    return previous;
}
const char* YMotionTextFile::SetTerminators(const char* terminators)
{
    const char* previous = mTerminators;
    mTerminators = terminators;
    return previous;
}
bool YMotionTextFile::ReadPhysicalLine(int) { return false; }
bool YMotionTextFile::NextLine() { return false; }
const char* YMotionTextFile::SkipSeparators(const char* p) const { return p; }
const char* YMotionTextFile::MatchPrefix(const char*, const YMotionKeyword&) const { return nullptr; }
int YMotionTextFile::MatchKeyword(YMotionKeyword*) { return -1; }
int YMotionTextFile::PeekKeyword(const YMotionKeyword*) const { return -1; }
void YMotionTextFile::ResetKeywords(YMotionKeyword*) {}
bool YMotionTextFile::PeekChar(char*) const { return false; }
bool YMotionTextFile::GetChar(char*) { return false; }
bool YMotionTextFile::ReadWordToBuffer(char*, int) { return false; }
bool YMotionTextFile::ReadWord(YString&) { return false; }
bool YMotionTextFile::ReadInt(int*) { return false; }
bool YMotionTextFile::ReadDouble(double*, double) { return false; }
bool YMotionTextFile::ReadRange(double[2], double) { return false; }
bool YMotionTextFile::ReadVector(double[3], double) { return false; }
bool YMotionTextFile::Debug(const char*, ...) { return false; }
bool YMotionTextFile::Warning(const char*, ...) { return false; }
bool YMotionTextFile::Error(const char*, ...) { return true; }
int YMotionTextFile::Print(int, const char*, ...) { return -1; }
bool YMotionTextFile::HasWriteFailed() const { return true; }
