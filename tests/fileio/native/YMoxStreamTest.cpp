// Plain byte stream and the CRC-32 stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/native/YMoxCrcStream.h"
#include "fileio/native/YMoxStream.h"
#include "kernel/YFile.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// Makes a sparse file of the given length (only its size matters).
void MakeSparseFile(const std::string& path, int64_t length)
{
    // The ASSERT macros return from the function they stand in, so this helper must return void,
    // and a failure here ends only the helper while the calling test runs on.
    YFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "wb"));
    ASSERT_EQ(0, file.Truncate(length));
    file.Close();
}

} // namespace

// The mode follows from how the file is opened, not from all it permits: "r+b" may also write but
// counts as kReading, while "w+b", kReadWrite and kAppend count as kWriting.
TEST(YMoxStream, OpenSetsModeFromKindAndModeText)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("a.bin");
    WriteAll(path, "abc");
    struct Case {
        const char* mode; // null: open by kind
        int kind;
        int expected;
    } cases[] = {
        {"rb", 0, YMoxStream::kReading},     {"r+b", 0, YMoxStream::kReading},
        {"w+b", 0, YMoxStream::kWriting},    {nullptr, YMoxStream::kRead, YMoxStream::kReading},
        {nullptr, YMoxStream::kReadWrite, YMoxStream::kWriting},
        {nullptr, YMoxStream::kAppend, YMoxStream::kWriting},
    };
    // Each case gets a fresh stream on the same path. The file must exist beforehand because "rb"
    // and "r+b" do not create one; "w+b" empties it, which does no harm since no case looks at the
    // content.
    for (const Case& c : cases) {
        YMoxStream stream;
        const bool ok = c.mode ? stream.Open(path.c_str(), c.mode) : stream.Open(path.c_str(), c.kind, false);
        ASSERT_TRUE(ok);
        EXPECT_EQ(c.expected, stream.GetMode());
        EXPECT_TRUE(stream.IsOpen());
        EXPECT_TRUE(stream.Close());
        EXPECT_EQ(YMoxStream::kClosed, stream.GetMode());
        EXPECT_FALSE(stream.IsOpen());
    }
    // A failed open leaves the stream closed but usable: Tell answers 0 and Write reports 0 bytes.
    YMoxStream missing;
    EXPECT_FALSE(missing.Open(dir.File("none/x.bin").c_str(), "rb"));
    EXPECT_EQ(YMoxStream::kClosed, missing.GetMode());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(0, missing.Tell());
    EXPECT_EQ(0u, missing.Write("x", 1));
}

TEST(YMoxStream, AppendWritesAtTheEndAndTellsTheRealPosition)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("a.bin");
    WriteAll(path, "abc");
    YMoxStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), YMoxStream::kAppend, false));
    // The file already holds 3 bytes, so 2 more put the position at 5. A position counted from the
    // moment of opening would give 2.
    EXPECT_EQ(2u, stream.Write("de", 2));
    EXPECT_EQ(5, stream.Tell());
    stream.Close();
    EXPECT_EQ("abcde", ReadAll(path));
}

TEST(YMoxStream, ForwardsEveryOperationToTheInnerStream)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("inner.bin");
    YMoxStream inner;
    ASSERT_TRUE(inner.Open(path.c_str(), YMoxStream::kReadWrite, false));
    {
        // The two streams share one position: the 6 bytes written through the outer stream move
        // the inner one to 6 as well. The block ends the outer stream's life before the inner one
        // is checked again.
        YMoxStream outer(0, &inner, YMoxStream::kWriting, false);
        EXPECT_TRUE(outer.IsOpen());
        EXPECT_EQ(6u, outer.Write("abcdef", 6));
        EXPECT_EQ(6, outer.Tell());
        EXPECT_EQ(6, inner.Tell());
        // From position 2 the read takes "cde" and stops at 5; the fourth, zeroed byte of the
        // buffer ends the string. Truncate(4) then cuts the file below that position, so the seek
        // to the end has to land on 4.
        EXPECT_EQ(0, outer.SetPosition(2));
        char buffer[4] = {};
        EXPECT_EQ(3u, outer.Read(buffer, 3));
        EXPECT_STREQ("cde", buffer);
        EXPECT_EQ(0, outer.Truncate(4));
        EXPECT_EQ(0, outer.Seek(YMoxStream::kFromEnd, 0));
        EXPECT_EQ(4, inner.Tell());
    }
    // The borrowed inner stream outlives the outer one.
    EXPECT_TRUE(inner.IsOpen());
    // The inner stream is closed before the file is read by its path, so that bytes still held in
    // a buffer have reached it.
    inner.Close();
    EXPECT_EQ("abcd", ReadAll(path));
}

// ReadAt reads the stream's own file at a position without moving it; a
// stream over an inner stream (whose bytes may change on the way) offers no
// such read, nor does a position past the limit.
TEST(YMoxStream, ReadAtReadsItsOwnFileOnly)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("at.bin");
    YMoxStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), YMoxStream::kReadWrite, false));
    EXPECT_EQ(6u, stream.Write("abcdef", 6));
    char b[4] = {};
    // No flush or seek stands between the Write and this read, so ReadAt must also see bytes
    // written just before. Tell still answers 6 afterwards.
    EXPECT_EQ(3u, stream.ReadAt(2, b, 3));
    EXPECT_STREQ("cde", b);
    EXPECT_EQ(6, stream.Tell());
    EXPECT_EQ(0u, stream.ReadAt(YMoxStream::kMaxPosition + 1, b, 1));
    YMoxStream outer(0, &stream, YMoxStream::kReading, false);
    EXPECT_EQ(0u, outer.ReadAt(0, b, 3));
}

TEST(YMoxStream, SeekFromTheEndMeansTheSameForDiskAndMemory)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("ten.bin");
    char bytes[] = "0123456789";
    // The array has 11 elements with its terminating zero. Both streams are given exactly 10
    // bytes, so their ends agree: 10 - 4 = 6, then 6 - 2 = 4, where the byte is '4'.
    WriteAll(path, std::string(bytes, 10));
    YMoxStream disk;
    ASSERT_TRUE(disk.Open(path.c_str(), "rb"));
    YMoxStream memory;
    ASSERT_TRUE(memory.Open(bytes, 10));
    for (YMoxStream* s : {&disk, &memory}) {
        EXPECT_EQ(0, s->Seek(YMoxStream::kFromEnd, -4));
        EXPECT_EQ(6, s->Tell());
        EXPECT_EQ(0, s->Seek(YMoxStream::kFromCurrent, -2));
        EXPECT_EQ(4, s->Tell());
        char c = 0;
        EXPECT_EQ(1u, s->Read(&c, 1));
        EXPECT_EQ('4', c);
    }
}

TEST(YMoxStream, RefusesSeeksOutsideTheFileRangeAndKeepsThePosition)
{
    char bytes[8] = "abcdefg";
    YMoxStream memory;
    ASSERT_TRUE(memory.Open(bytes, 8));
    // Position 3 is what makes the relative cases fail: 3 - 4 and, in this block of 8 bytes, 8 - 9
    // both give -1. INT64_MAX added to 3 does not fit in 64 bits, so the range has to be checked
    // without forming that sum.
    ASSERT_EQ(0, memory.SetPosition(3));
    struct Case {
        int origin;
        int64_t offset;
    } cases[] = {
        {YMoxStream::kFromStart, -1},
        {YMoxStream::kFromCurrent, -4},
        {YMoxStream::kFromEnd, -9},
        {YMoxStream::kFromStart, 9},                     // past a memory block
        {YMoxStream::kFromEnd, 1},
        {YMoxStream::kFromStart, int64_t(1) << 31},      // past the 32-bit limit
        {YMoxStream::kFromCurrent, INT64_MAX},           // would overflow
    };
    for (const Case& c : cases) {
        EXPECT_NE(0, memory.Seek(c.origin, c.offset)) << c.origin << " " << c.offset;
        EXPECT_EQ(3, memory.Tell());
        // The error is cleared after each case so that none starts with the failure of the one
        // before.
        memory.ClearError();
    }
    EXPECT_NE(0, memory.SetPosition(-5));
    EXPECT_NE(0, memory.IsError());
    memory.ClearError();
    EXPECT_EQ(0, memory.IsError());
}

TEST(YMoxStream, AlternatesReadsAndWritesWithoutExplicitSeeks)
{
    moxtest::TempDir dir;
    YMoxStream stream;
    // C stdio demands a seek or flush between a read and a write on an update stream; the stream
    // has to do this itself. The read of "cd" ends at 4, "XY" replaces "ef" there, and "Z"
    // lengthens the file to 7 bytes.
    ASSERT_TRUE(stream.Open(dir.File("rw.bin").c_str(), "w+b"));
    ASSERT_EQ(6u, stream.Write("abcdef", 6));
    ASSERT_EQ(0, stream.SetPosition(2));
    char got[8] = {};
    ASSERT_EQ(2u, stream.Read(got, 2));
    EXPECT_STREQ("cd", got);
    ASSERT_EQ(2u, stream.Write("XY", 2));
    EXPECT_EQ(6, stream.Tell());
    ASSERT_EQ(1u, stream.Write("Z", 1));
    ASSERT_EQ(0, stream.SetPosition(0));
    ASSERT_EQ(7u, stream.Read(got, 7));
    EXPECT_STREQ("abcdXYZ", got);
    EXPECT_EQ(0, stream.IsError());
}

TEST(YMoxStream, ReadsShortAndEndsLinesAtTheEndOfAMemoryBlock)
{
    char bytes[] = "one\ntwo";
    YMoxStream stream;
    // The length 7 leaves out the terminating zero. The last line has no newline and is still
    // returned whole; only the call after it gives null. A buffer of size 0 has no room even for a
    // terminator and gives null too.
    ASSERT_TRUE(stream.Open(bytes, 7));
    char line[16];
    ASSERT_NE(nullptr, stream.ReadLine(line, sizeof line));
    EXPECT_STREQ("one\n", line);
    ASSERT_NE(nullptr, stream.ReadLine(line, sizeof line));
    EXPECT_STREQ("two", line);
    EXPECT_EQ(nullptr, stream.ReadLine(line, sizeof line));
    EXPECT_EQ(nullptr, stream.ReadLine(line, 0));
    // Two of the 7 bytes remain after position 5, so a request for 10 returns 2. The end is tested
    // after a further read has returned nothing, as in stdio, where meeting the end sets the flag.
    ASSERT_EQ(0, stream.SetPosition(5));
    char out[10] = {};
    EXPECT_EQ(2u, stream.Read(out, sizeof out));
    EXPECT_EQ(0u, stream.Read(out, sizeof out));
    EXPECT_TRUE(stream.IsEof());
}

// The first line is a zero byte, 'a' and a newline. As a C string it looks empty, so a caller must
// recognise the end by the null result and never by an empty buffer; Tell shows that all 3 bytes
// were consumed.
TEST(YMoxStream, LineBeginningWithAZeroByteIsNotTheEnd)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("z.bin");
    char bytes[] = {'\0', 'a', '\n', 'b'};
    WriteAll(path, std::string(bytes, sizeof bytes));
    YMoxStream disk;
    ASSERT_TRUE(disk.Open(path.c_str(), "rb"));
    YMoxStream memory;
    ASSERT_TRUE(memory.Open(bytes, sizeof bytes));
    for (YMoxStream* s : {&disk, &memory}) {
        char line[8];
        ASSERT_NE(nullptr, s->ReadLine(line, sizeof line));
        EXPECT_EQ(3, s->Tell());
        ASSERT_NE(nullptr, s->ReadLine(line, sizeof line));
        EXPECT_STREQ("b", line);
        EXPECT_EQ(nullptr, s->ReadLine(line, sizeof line));
    }
}

TEST(YMoxStream, PrintfIsLocaleIndependentAndWritesLongTextsWhole)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("p.txt");
    const std::string longText(YMoxStream::kPrintfBufferSize + 100, 'x');
    {
        YMoxStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), YMoxStream::kWrite, true));
        // The result is the number of characters written: "1.50;-3" and the newline make 8. The
        // long text is larger than the printf buffer and gains two brackets. An empty text gives
        // 0, which is no failure.
        EXPECT_EQ(8, stream.Printf("%.2f;%d\n", 1.5, -3));
        EXPECT_EQ(static_cast<int64_t>(longText.size()) + 2, stream.Printf("[%s]", longText.c_str()));
        EXPECT_EQ(0, stream.Printf("%s", ""));
        stream.Close();
    }
    EXPECT_EQ("1.50;-3\n[" + longText + "]", ReadAll(path));
}

TEST(YMoxStream, FileOnlyPartlyBeforeTheLimitIsReadAndWrittenUpToIt)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("big.bin");
    YMoxStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), "w+b"));
    // Only 3 bytes fit before the limit, so a write of 6 stores 3, reports 3 and sets the error.
    ASSERT_EQ(0, stream.SetPosition(YMoxStream::kMaxPosition - 3));
    EXPECT_EQ(3u, stream.Write("abcdef", 6));
    EXPECT_NE(0, stream.IsError());
    EXPECT_EQ(YMoxStream::kMaxPosition, stream.Tell());
    // Clearing the error here proves that the next write, which finds no room at all, sets it
    // again by itself.
    stream.ClearError();
    EXPECT_EQ(0u, stream.Write("g", 1));
    EXPECT_NE(0, stream.IsError());
    EXPECT_EQ(YMoxStream::kMaxPosition, stream.Tell());
    stream.Close();
}

TEST(YMoxStream, FileBeyondTheLimitFailsInsteadOfWrapping)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("huge.bin");
    // The length is chosen so that its low 32 bits are 100: a length cut to 32 bits would let the
    // seek to the end succeed at 100 instead of failing.
    MakeSparseFile(path, (int64_t(1) << 32) + 100);
    YMoxStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), "rb"));
    EXPECT_NE(0, stream.Seek(YMoxStream::kFromEnd, 0));
    EXPECT_EQ(0, stream.Tell());
    EXPECT_NE(0, stream.IsError());
    // A memory block of that size is refused outright.
    char byte = 0;
    YMoxStream memory;
    // Only one byte stands behind this pointer, so the length must be refused before anything is
    // read from the block.
    EXPECT_FALSE(memory.Open(&byte, YMoxStream::kMaxPosition + 1));
    EXPECT_EQ(YMoxStream::kClosed, memory.GetMode());
    // The CRC check reads the length first and refuses such a file.
    YMoxCrcStream crc(0, &stream, YMoxStream::kReading, false);
    EXPECT_FALSE(crc.IsCrcValid());
}

// CRC-32/BZIP2 -----------------------------------------------------------

TEST(YMoxCrcStream, MatchesThePublishedCheckValueAndTable)
{
    // Crc32 returns the complemented value, whereas UpdateCrc hands back the bare register. The
    // residue below is therefore compared with no final complement, after 9 data bytes and the 4
    // bytes of the value, high byte first.
    EXPECT_EQ(0xFC891918u, YMoxCrcStream::Crc32("123456789", 9));
    EXPECT_EQ(0u, YMoxCrcStream::Crc32("", 0));
    // A register of 0x01000000 and a zero byte pick table entry 1, which is
    // the polynomial itself.
    EXPECT_EQ(0x04C11DB7u, YMoxCrcStream::UpdateCrc(0x01000000u, "\0", 1));
    // Data followed by its stored value leaves the published residue.
    const unsigned char checked[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xFC, 0x89, 0x19, 0x18};
    EXPECT_EQ(YMoxCrcStream::kCrcResidue, YMoxCrcStream::UpdateCrc(YMoxCrcStream::kCrcInit, checked, 13));
}

TEST(YMoxCrcStream, CloseAppendsTheComplementedCrcBigEndian)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("c.bin");
    {
        YMoxCrcStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), YMoxStream::kReadWrite, false));
        ASSERT_EQ(9u, stream.Write("1234", 4) + stream.Write("56789", 5));
        // The position is kept while the register runs over the file.
        ASSERT_EQ(0, stream.SetPosition(3));
        // ComputeCrc gives the register before the complement, hence the ~ here; Close stores the
        // complemented form.
        EXPECT_EQ(~0xFC891918u, stream.ComputeCrc());
        EXPECT_EQ(3, stream.Tell());
        // The position is still 3 at this point, yet the value has to land behind the ninth byte,
        // so Close cannot simply write where the stream stands.
        EXPECT_TRUE(stream.Close());
    }
    EXPECT_EQ(std::string("123456789\xFC\x89\x19\x18", 13), ReadAll(path));
}

TEST(YMoxCrcStream, PassesAnIntactFileAndFailsAnyChangedByte)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("c.bin");
    std::string content;
    // The term i / 300 shifts the pattern slowly, since i * 7 alone would repeat every 256 bytes.
    for (int i = 0; i < 70000; ++i) // more than one read-back chunk
        content += static_cast<char>((i * 7 + i / 300) & 0xFF);
    {
        YMoxCrcStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), YMoxStream::kReadWrite, false));
        ASSERT_EQ(content.size(), stream.Write(content.data(), content.size()));
        // Destruction closes the stream and appends the value as Close does.
    }
    const std::string good = ReadAll(path);
    ASSERT_EQ(content.size() + 4, good.size());
    {
        YMoxCrcStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), "rb"));
        EXPECT_TRUE(stream.IsCrcValid());
    }
    // The places are the first byte, one beyond the first 65536 bytes, the last data byte, and the
    // first and last bytes of the stored value. One flipped bit is enough, as a CRC detects every
    // single-bit change.
    for (size_t at : {size_t(0), size_t(65536), content.size() - 1, content.size(), good.size() - 1}) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x10);
        WriteAll(path, bad);
        YMoxCrcStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), "rb"));
        EXPECT_FALSE(stream.IsCrcValid()) << "changed byte " << at;
    }
}

TEST(YMoxCrcStream, ChecksAMemoryBlockAndAnInnerStream)
{
    unsigned char bytes[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xFC, 0x89, 0x19, 0x18};
    YMoxCrcStream memory;
    ASSERT_TRUE(memory.Open(bytes, sizeof bytes));
    EXPECT_TRUE(memory.IsCrcValid());

    YMoxStream raw;
    ASSERT_TRUE(raw.Open(bytes, sizeof bytes));
    // The check has to cover the inner stream from its beginning wherever it stands, and put it
    // back at 5 afterwards. Starting from 5 would leave out the first five digits.
    ASSERT_EQ(0, raw.SetPosition(5));
    YMoxCrcStream over(0, &raw, YMoxStream::kReading, false);
    EXPECT_TRUE(over.IsCrcValid());
    EXPECT_EQ(5, raw.Tell());

    // The memory stream reads the caller's array in place: a change to the last stored byte shows
    // in the next check, so the first answer is not kept either. The array must outlive the
    // streams over it.
    bytes[12] = 0x19;
    EXPECT_FALSE(memory.IsCrcValid());
}

TEST(YMoxCrcStream, RefusesShortFilesAndTheWrongMode)
{
    // Three bytes cannot hold the 4-byte value, so there is nothing to check against.
    unsigned char three[] = {1, 2, 3};
    YMoxCrcStream shortFile;
    ASSERT_TRUE(shortFile.Open(three, 3));
    EXPECT_FALSE(shortFile.IsCrcValid());

    // The 4-byte file whose only content is the CRC of nothing: 0xFFFFFFFF
    // complemented is 0.
    unsigned char empty[] = {0, 0, 0, 0};
    YMoxCrcStream emptyFile;
    ASSERT_TRUE(emptyFile.Open(empty, 4));
    EXPECT_EQ(YMoxCrcStream::kCrcResidue, YMoxCrcStream::UpdateCrc(YMoxCrcStream::kCrcInit, empty, 4));
    EXPECT_TRUE(emptyFile.IsCrcValid());

    moxtest::TempDir dir;
    YMoxCrcStream writing;
    ASSERT_TRUE(writing.Open(dir.File("w.bin").c_str(), YMoxStream::kReadWrite, false));
    // Opening with kReadWrite puts the stream in kWriting mode, and nothing has been written yet,
    // so there is no stored value either.
    EXPECT_FALSE(writing.IsCrcValid());
}

TEST(YMoxCrcStream, WriteOnlyFileGetsNoBogusCheckValue)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("w.bin");
    YMoxCrcStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), YMoxStream::kWrite, false)); // "wb": cannot be read back
    ASSERT_EQ(5u, stream.Write("hello", 5));
    // The value is computed by reading the file back, which "wb" does not allow. Close reports
    // this with false and appends nothing, so the 5 data bytes stay as written; callers who need
    // the value must open with kReadWrite.
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ("hello", ReadAll(path));
}
