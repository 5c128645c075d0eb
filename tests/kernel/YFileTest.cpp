/*
 * Checks typed, raw and line-wise reading and writing of a disk file, YFile, and of YMemoryFile,
 * which offers the same calls over a block owned by the caller. The tests usually open a file in a
 * temporary folder, work on it, close it so that buffered bytes land, and then read the result
 * back independently with ReadAll. The memory tests compare the block itself. Several pairs of
 * tests pin down where the two kinds differ, such as seeking from the end, end-of-file and short
 * typed reads, while others run the same code over both through a YFile reference.
 */
#include "kernel/YFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FileBytes.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// Bytes of typed_values.bin: 00 00 01 00 | 12 34 | 3F F0 00 00 00 00 00 00
// (1.0 as a big-endian double) | 7F.
const char* kTypedValues = "kernel/typed_values.bin";

} // namespace

TEST(YFileTest, ReadsTypedValuesWithAndWithoutSwap)
{
    YFile file;
    ASSERT_TRUE(file.Open(moxtest::DataPath(kTypedValues).c_str(), "rb"));
    int32_t i = 0;
    // Unswapped reads take the machine's own order, so the expected numbers hold on a
    // little-endian host: 00 00 01 00 is 0x00010000 = 65536. With swap the first byte is the
    // highest, which gives 0x00000100 = 256. The value comes back both as the result and through
    // the pointer.
    EXPECT_EQ(file.ReadInt32(&i, false), 65536);
    EXPECT_EQ(i, 65536);
    file.SeekSet(0);
    EXPECT_EQ(file.ReadInt32(&i, true), 256);
    uint16_t u = 0;
    EXPECT_EQ(file.ReadUInt16(&u, true), 0x1234);
    double d = 0;
    EXPECT_EQ(file.ReadDouble(&d, true), 1.0);
    unsigned char c = 0;
    EXPECT_EQ(file.ReadUChar(&c), 0x7F);
    // The reads took 4 + 2 + 8 + 1 = 15 bytes, the whole file, yet the end is not reported: on a
    // disk file that takes a read which asks for more than is left.
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(file.Tell(), 15);
}

TEST(YFileTest, TypedReadCutByEndGivesZero)
{
    YFile file;
    ASSERT_TRUE(file.Open(moxtest::DataPath(kTypedValues).c_str(), "rb"));
    // Position 13 leaves two of the 15 bytes, too few for an int32. A cut read on a disk file
    // overwrites the variable with 0, so 12345 must be gone afterwards; a memory file leaves the
    // variable alone in the same case.
    file.SeekSet(13);
    int32_t i = 12345;
    EXPECT_EQ(file.ReadInt32(&i, false), 0);
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(file.IsEof());
    file.ClearError();
    EXPECT_FALSE(file.IsEof());
}

TEST(YFileTest, OpenByKindUsesBinaryModes)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("k.bin");
    YFile file;
    ASSERT_TRUE(file.Open(path.c_str(), YFile::kWrite, false));
    EXPECT_EQ(file.Write("a\r\nb\n", 5), 5u);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "a\r\nb\n"); // no line-end translation

    // Appending after a closed write must keep the five bytes already there, and the text flag
    // must not change what is stored.
    ASSERT_TRUE(file.Open(path.c_str(), YFile::kAppend, true));
    EXPECT_EQ(file.Write("c", 1), 1u);
    file.Close();
    EXPECT_EQ(ReadAll(path), "a\r\nb\nc");

    // Text mode reads the bytes as they are: the reader sees CR LF.
    ASSERT_TRUE(file.Open(path.c_str(), YFile::kRead, true));
    // Sixteen bytes are more than either line needs, so the line feed ends each Gets here, not the
    // buffer size.
    char line[16];
    ASSERT_NE(file.Gets(line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "a\r\n");
    ASSERT_NE(file.Gets(line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "b\n");
    file.Close();

    ASSERT_TRUE(file.Open(path.c_str(), YFile::kReadWrite, false)); // "w+b" empties
    EXPECT_EQ(file.Write("xy", 2), 2u);
    file.SeekSet(0);
    char back[2] = {};
    EXPECT_EQ(file.Read(back, 2), 2u);
    EXPECT_EQ(std::string(back, 2), "xy");
    file.Close();

    // 7 is none of the open kinds, so the open is refused and the object stays closed.
    EXPECT_FALSE(file.Open(path.c_str(), 7, false));
    EXPECT_FALSE(file.IsOpen());
}

TEST(YFileTest, FailedOpenKeepsNameAndClosedFileAnswersNothing)
{
    moxtest::TempDir dir;
    const std::string missing = dir.File("missing/none.bin");
    YFile file;
    EXPECT_FALSE(file.Open(missing.c_str(), "rb"));
    EXPECT_EQ(file.GetFileName(), missing.c_str());
    EXPECT_FALSE(file.IsOpen());

    // Seven letters and the null fill the buffer; the comparison at the end of the test shows that
    // neither Read nor Gets wrote into it while the file was closed.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.Gets(buffer, 8), nullptr);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.Truncate(0), -1);
    EXPECT_EQ(file.Write("ab", 2), 0u);
    EXPECT_FALSE(file.Seek(YFile::kFromStart, 0));
    EXPECT_EQ(file.Printf("%d", 5), 0);
    int32_t value = 77;
    EXPECT_EQ(file.ReadInt32(&value, false), 0);
    // With no open file the variable keeps its value, although the result is 0. This differs from
    // a read cut by the end of an open file, which stores 0.
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(file.IsError(), 0);
    EXPECT_STREQ(buffer, "xxxxxxx");
}

TEST(YFileTest, ReopensByItsOwnStoredName)
{
    // A name long enough to live on the heap: the open must not read it
    // after replacing the stored copy it points into.
    moxtest::TempDir dir;
    const std::string path = dir.File(std::string(80, 'n') + ".bin");
    WriteAll(path, "data");
    YFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "rb"));
    ASSERT_TRUE(file.Open(file.GetFileName(), "rb"));
    EXPECT_EQ(file.GetFileName(), path.c_str());
    char back[4];
    EXPECT_EQ(file.Read(back, 4), 4u);
}

TEST(YFileTest, OpenOfAFolderFails)
{
    moxtest::TempDir dir;
    YFile file;
    // On Linux a plain fopen of a folder with "rb" succeeds and the reads fail later, so a
    // non-null stream is not enough proof that a file was opened.
    EXPECT_FALSE(file.Open(dir.Path().c_str(), "rb"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFileName(), dir.Path().c_str());
}

TEST(YFileTest, SeekFromTheEndAddsTheOffset)
{
    // The disk file hands the offset to the system: from the end it is
    // added (a memory file counts it back instead).
    YFile file;
    ASSERT_TRUE(file.Open(moxtest::DataPath(kTypedValues).c_str(), "rb"));
    // The file has 15 bytes, so an offset of -1 from the end gives 15 - 1 = 14.
    EXPECT_TRUE(file.Seek(YFile::kFromEnd, -1));
    EXPECT_EQ(file.Tell(), 14);
    EXPECT_TRUE(file.Seek(YFile::kFromEnd, 0));
    EXPECT_EQ(file.Tell(), 15);
}

TEST(YFileTest, PrintfWritesLongTextsWithDotDecimals)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("p.txt");
    const std::string big(40000, 'q');
    YFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "wb"));
    // "1.50|" and "0.25|" are five characters each, hence 10. The later comparison expects dots,
    // so a decimal comma would fail it.
    EXPECT_EQ(file.Printf("%.2f|%g|", 1.5, 0.25), 10);
    // The result counts the 40000 letters and the digit, so a text cut to some fixed buffer would
    // show here as well as in the file.
    EXPECT_EQ(file.Printf("%s%d", big.c_str(), 7), 40001);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "1.50|0.25|" + big + "7");
}

TEST(YFileTest, WritesTypedValuesInChosenByteOrder)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("t.bin");
    YFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "wb"));
    EXPECT_TRUE(file.WriteUInt32(0x12345678u, true));
    EXPECT_TRUE(file.WriteUInt16(0x1234u, false));
    EXPECT_TRUE(file.WriteDouble(1.0, true));
    ASSERT_TRUE(file.Close());
    // The swapped uint32 gives 12 34 56 78, the unswapped uint16 gives 34 12 on a little-endian
    // host, and the swapped double 1.0 gives 3F F0 and six zeros: 4 + 2 + 8 = 14 bytes. The length
    // is passed because the string would otherwise stop at the first zero byte.
    EXPECT_EQ(ReadAll(path), std::string("\x12\x34\x56\x78\x34\x12\x3f\xf0\0\0\0\0\0\0", 14));
}

TEST(YFileTest, TruncateShortensTheFile)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("t.bin");
    YFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "w+b"));
    file.Write("0123456789", 10); // still buffered: Truncate must flush first
    // If the ten bytes reached the disk only at Close, they would land after the cut and the file
    // would hold all ten again. A negative length is refused and leaves the four bytes as they
    // are.
    EXPECT_EQ(file.Truncate(4), 0);
    EXPECT_EQ(file.Truncate(-1), -1);
    file.Close();
    EXPECT_EQ(ReadAll(path), "0123");
}

TEST(YFileTest, CloseReportsWriteThatDidNotLand)
{
    YFile file;
    // /dev/full is a Linux device that opens normally but fails writes with "no space left". Four
    // bytes can sit in the stream buffer unnoticed, so the result of Close is where the loss must
    // show.
    ASSERT_TRUE(file.Open("/dev/full", "wb"));
    file.Write("data", 4);
    EXPECT_FALSE(file.Close());
}

TEST(YFileTest, ReopenClosesThePreviousStream)
{
    moxtest::TempDir dir;
    const std::string a = dir.File("a.txt");
    const std::string b = dir.File("b.txt");
    YFile file;
    ASSERT_TRUE(file.Open(a.c_str(), "wb"));
    file.Write("A", 1);
    ASSERT_TRUE(file.Open(b.c_str(), "wb")); // the first stream is flushed and closed
    file.Write("B", 1);
    file.Close();
    EXPECT_EQ(ReadAll(a), "A");
    EXPECT_EQ(ReadAll(b), "B");
}

TEST(YFileTest, RemovesAndRenamesUtf8Names)
{
    moxtest::TempDir dir;
    // The literal is split before "e.bin" because a hex escape takes as many hex digits as follow:
    // the "e" would otherwise become part of \x9F.
    const std::string from = dir.File("gr\xC3\xB6\xC3\x9F" "e.bin");
    const std::string to = dir.File("\xE6\x97\xA5\xE6\x9C\xAC.bin");
    WriteAll(from, "z");
    EXPECT_EQ(RenameFileUtf8(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(ReadAll(to), "z");
    // The first rename moved the file away, so the old name no longer exists and the same call
    // must now report failure with a nonzero result.
    EXPECT_NE(RenameFileUtf8(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(RemoveFile(to.c_str()), 0);
    EXPECT_NE(RemoveFile(to.c_str()), 0);
    EXPECT_NE(RemoveFile(YString(static_cast<const char*>(nullptr))), 0);
}

// --- memory file -------------------------------------------------------------

TEST(YMemoryFileTest, SeekClampsToTheBlock)
{
    char block[10] = {};
    YMemoryFile file;
    ASSERT_TRUE(file.Open(block, 10));
    // Origin 0 counts from the start, 1 from the current position, and 2 back from the end.
    struct Case {
        int origin;
        int64_t offset;
        int64_t expected;
    };
    // The cases share one file, so the order matters: {1, 100} starts from the 7 left by {2, 3},
    // since 10 - 3 = 7, and is clamped to 10. {2, -5} would be 15 and gives 10, {2, 50} would be
    // -40 and gives 0. For {2, INT64_MIN} the plain difference 10 - INT64_MIN does not fit in an
    // int64_t, so clamping must not rely on computing it first.
    const Case cases[] = {
        {2, 3, 7},   {1, 100, 10}, {0, -4, 0},         {0, 6, 6},          {1, -2, 4},
        {2, -5, 10}, {2, 50, 0},   {9, 5, 0},          {0, INT64_MAX, 10}, {1, INT64_MIN, 0},
        {1, INT64_MAX, 10},        {2, INT64_MIN, 10}, {2, INT64_MAX, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(file.Seek(c.origin, c.offset));
        EXPECT_EQ(file.Tell(), c.expected) << c.origin << " " << c.offset;
    }
    file.SeekSet(3);
    // SeekSet refuses where Seek clamps: 11 lies past the ten-byte block and the position stays at
    // 3. The block size itself is a valid position, and standing there already counts as the end,
    // without a failed read.
    EXPECT_FALSE(file.SeekSet(11));
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_FALSE(file.SeekSet(-1));
    EXPECT_TRUE(file.SeekSet(10));
    EXPECT_TRUE(file.IsEof());
}

TEST(YMemoryFileTest, TypedReadsAreAllOrNothing)
{
    unsigned char block[6] = {0x12, 0x34, 0x56, 0x78, 0xAA, 0xBB};
    YMemoryFile file;
    ASSERT_TRUE(file.Open(block, sizeof(block)));
    uint32_t u = 0;
    EXPECT_EQ(file.ReadUInt32(&u, false), 0x78563412u);
    file.SeekSet(0);
    EXPECT_EQ(file.ReadUInt32(&u, true), 0x12345678u);
    EXPECT_EQ(u, 0x12345678u);

    int32_t i = 99;
    // Two bytes are left, AA BB, so a four-byte read gives 0 and changes neither the variable nor
    // the position. That lets the int16 read further down still pick up both bytes.
    EXPECT_EQ(file.ReadInt32(&i, false), 0);
    EXPECT_EQ(i, 99);
    EXPECT_EQ(file.Tell(), 4);
    double d = 5;
    EXPECT_EQ(file.ReadDouble(&d, false), 0);
    EXPECT_EQ(d, 5);
    int16_t s = 0;
    EXPECT_EQ(file.ReadInt16(&s, true), static_cast<int16_t>(0xAABB));
    char c = 'x';
    EXPECT_EQ(file.ReadChar(&c), 0);
    EXPECT_EQ(c, 'x');

    file.SeekSet(4);
    char out[4];
    // The raw Read is not all-or-nothing: asked for four bytes at position 4 of 6, it delivers the
    // two that exist.
    EXPECT_EQ(file.Read(out, 4), 2u);
    EXPECT_TRUE(file.IsEof());
}

TEST(YMemoryFileTest, WritesAreCutToTheBlockAndReported)
{
    char block[10];
    std::memset(block, '.', sizeof(block));
    YMemoryFile file;
    ASSERT_TRUE(file.Open(block, 10));
    file.SeekSet(7);
    // From position 7 three bytes fit, so "ABC" is stored, 3 is returned and the error state is
    // set.
    EXPECT_EQ(file.Write("ABCDEFGH", 8), 3u);
    EXPECT_EQ(std::string(block, 10), ".......ABC");
    EXPECT_NE(file.IsError(), 0);
    file.ClearError();
    EXPECT_EQ(file.IsError(), 0);
    file.SeekSet(0);
    // "2.5;0123456789" has 14 characters and the block holds 10, so the result is the number
    // stored, not the length of the formatted text.
    EXPECT_EQ(file.Printf("%.1f;%s", 2.5, "0123456789"), 10);
    EXPECT_NE(file.IsError(), 0);
    EXPECT_EQ(std::string(block, 10), "2.5;012345");
    // The error from the cut Printf was not cleared, so Close reports it, but the block is
    // detached all the same.
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
}

TEST(YMemoryFileTest, PrintfHasNoLengthLimit)
{
    std::string block(50000, '\0');
    YMemoryFile file;
    ASSERT_TRUE(file.Open(&block[0], static_cast<int64_t>(block.size())));
    const std::string text(20000, 'w');
    EXPECT_EQ(file.Printf("%s%.3f", text.c_str(), 0.125), 20005);
    EXPECT_EQ(block.substr(0, 20005), text + "0.125");
    EXPECT_TRUE(file.Close());
}

TEST(YMemoryFileTest, GetsStopsAfterLineFeedAndAtTheEnd)
{
    // The block has no terminating null, so Gets must find the end from the size given to Open.
    char block[] = {'a', '\r', '\n', 'b', 'c', 'd'};
    YMemoryFile file;
    ASSERT_TRUE(file.Open(block, sizeof(block)));
    char line[4];
    ASSERT_EQ(file.Gets(line, 4), line);
    EXPECT_STREQ(line, "a\r\n");
    // A size of 3 leaves room for two characters and the null, so "bc" is returned and "d" waits
    // for the next call.
    ASSERT_EQ(file.Gets(line, 3), line);
    EXPECT_STREQ(line, "bc");
    ASSERT_EQ(file.Gets(line, 4), line);
    EXPECT_STREQ(line, "d");
    // Nothing left: null, the buffer untouched, every time.
    EXPECT_EQ(file.Gets(line, 4), nullptr);
    EXPECT_STREQ(line, "d");
    EXPECT_EQ(file.Gets(line, 4), nullptr);
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(file.Gets(nullptr, 4), nullptr);
}

TEST(YMemoryFileTest, GetsAnswersLikeADiskFileToTheEnd)
{
    // The same bytes read line by line from a disk file and from a memory
    // block give the same lines and both end with null.
    moxtest::TempDir dir;
    const std::string path = dir.File("lines.txt");
    for (const std::string text : {"", "a", "a\n", "one\ntwo\n\nlast", "a\r\nb\n"}) {
        WriteAll(path, text);
        auto lines = [](YFile& file) {
            std::string all;
            // Three bytes hold two characters and the null, so longer lines are split in pieces:
            // "one\n" becomes "on|" and "e\n|". This tests cuts by buffer size along with line
            // ends.
            char line[3];
            int count = 0;
            // The limit of 100 stops the loop should Gets fail to return null at the end.
            while (count < 100 && file.Gets(line, sizeof(line))) {
                all += line;
                all += '|';
                ++count;
            }
            return all;
        };
        YFile disk;
        ASSERT_TRUE(disk.Open(path.c_str(), YFile::kRead, false));
        std::string block = text;
        YMemoryFile memory;
        ASSERT_TRUE(memory.Open(block.data(), static_cast<int64_t>(block.size())));
        EXPECT_EQ(lines(memory), lines(disk)) << text;
    }
}

TEST(YMemoryFileTest, RefusesNullBlockAndAnswersNothingWhenClosed)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    YMemoryFile file;
    EXPECT_FALSE(file.Open(nullptr, 4));
    EXPECT_FALSE(file.IsOpen());
    // A closed memory file answers true here, while a closed disk file answers false.
    EXPECT_TRUE(file.IsEof());
    char out[4];
    EXPECT_EQ(file.Read(out, 4), 0u);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.Printf("x"), 0);
    EXPECT_EQ(file.Truncate(0), -1);
    EXPECT_FALSE(file.Rename("a", "b"));
    EXPECT_FALSE(file.Remove("a", 0, 0));

    ASSERT_TRUE(file.Open(block, 4));
    file.SeekSet(2);
    EXPECT_FALSE(file.Open(nullptr, 4)); // nothing changes
    EXPECT_EQ(file.Tell(), 2);
    // A negative size is refused like a null block, and the block attached before keeps its
    // position.
    EXPECT_FALSE(file.Open(block, -1));
    EXPECT_EQ(file.Tell(), 2);
}

TEST(YMemoryFileTest, ServesCodeWrittenForDiskFiles)
{
    // The same reader runs over a disk file and a memory file.
    auto readHeader = [](YFile& f) {
        // The lambda knows only YFile&, so the memory file must answer through the base interface.
        // With swap the first bytes read as 256, and 0x1234 is 4660.
        int32_t a = 0;
        uint16_t b = 0;
        f.ReadInt32(&a, true);
        f.ReadUInt16(&b, true);
        return std::to_string(a) + "/" + std::to_string(b);
    };
    // The memory file works directly on these bytes, so the string must outlive it and must not be
    // resized while it is attached.
    std::string bytes = ReadAll(moxtest::DataPath(kTypedValues));
    YMemoryFile mem;
    ASSERT_TRUE(mem.Open(&bytes[0], static_cast<int64_t>(bytes.size())));
    YFile disk;
    ASSERT_TRUE(disk.Open(moxtest::DataPath(kTypedValues).c_str(), "rb"));
    EXPECT_EQ(readHeader(mem), "256/4660");
    EXPECT_EQ(readHeader(disk), "256/4660");
}

TEST(YMemoryFileTest, DiskOpenThroughTheBaseStillWorks)
{
    // The base class's opens reach a disk file that only Truncate and the
    // base operations use; reopening must not lose the earlier stream.
    moxtest::TempDir dir;
    YMemoryFile file;
    ASSERT_TRUE(file.Open(dir.File("a.bin").c_str(), "wb"));
    ASSERT_TRUE(file.Open(dir.File("b.bin").c_str(), "w+b"));
    // IsOpen tells whether a block is attached, so it is false even though the disk stream is
    // open, as the successful Truncate shows.
    EXPECT_FALSE(file.IsOpen()); // no block attached
    EXPECT_EQ(file.GetFileName(), dir.File("b.bin").c_str());
    EXPECT_EQ(file.Truncate(3), 0);
}

namespace {

// ReadAt over a file holding "0123456789" and standing at position: bytes at
// any offset without moving the position, short at the end, nothing past it
// or before the start.
void ExpectReadsAtOffsets(YFile& file, int64_t position)
{
    char b[8] = {};
    EXPECT_EQ(4u, file.ReadAt(3, b, 4));
    EXPECT_EQ("3456", std::string(b, 4));
    EXPECT_EQ(position, file.Tell());
    // From offset 8 two bytes remain, so a request for eight gives "89". Offsets 10, 11 and -1
    // give nothing.
    EXPECT_EQ(2u, file.ReadAt(8, b, 8));
    EXPECT_EQ("89", std::string(b, 2));
    EXPECT_EQ(0u, file.ReadAt(10, b, 8));
    EXPECT_EQ(0u, file.ReadAt(11, b, 8));
    EXPECT_EQ(0u, file.ReadAt(-1, b, 1));
}

} // namespace

// The disk file reads the file it has open, bytes still buffered included,
// even once the path names another file; nothing when closed.
TEST(YFileTest, ReadAtReadsTheOpenFileWithoutMovingThePosition)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("r.bin");
    YFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "w+b"));
    file.Write("0123456789", 10);
    WriteAll(dir.File("other.bin"), "abcdefghij");
    // The rename puts other bytes under the same path while the first file stays open. A ReadAt
    // that opened the path again would find "defg" at offset 3 instead of "3456".
    ASSERT_EQ(0, RenameFileUtf8(dir.File("other.bin").c_str(), path.c_str()));
    ExpectReadsAtOffsets(file, 10);
    file.Close();
    char b[1];
    EXPECT_EQ(0u, file.ReadAt(0, b, 1));
}

TEST(YMemoryFileTest, ReadAtCopiesFromTheBlockWithoutMovingThePosition)
{
    char block[10];
    std::memcpy(block, "0123456789", 10);
    YMemoryFile file;
    ASSERT_TRUE(file.Open(block, 10));
    ASSERT_TRUE(file.SeekSet(5));
    ExpectReadsAtOffsets(file, 5);
}
