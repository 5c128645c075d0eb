/*
 * Pins down the bytes that tds::ChunkWriter produces by comparing its buffer with lists worked out
 * by hand. Begin and End bracket a chunk and may nest, Put calls append values, and a chunk's
 * length is filled in once its content is known. Misuse does not throw: it sets an error that
 * HasError reports and Clear removes. The last test turns to WriteFileReplacing, which puts
 * finished bytes on disk, and checks that a failed write leaves the old file whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

#include "formats/geometry/Y3dsChunkWriter.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// Taking ints lets character literals and hex values share one list without narrowing errors.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

TEST(Y3dsChunkWriter, NestsChunksAndPatchesTheirLengths)
{
    tds::ChunkWriter out;
    out.Begin(0x4D4D);
    out.Begin(0x0002);
    out.PutU32(3);
    out.End();
    out.Begin(0x4000);
    out.PutString("Box", 10);
    out.PutU16(0x1234);
    out.PutFloat(1.0);
    out.End();
    out.End();
    EXPECT_FALSE(out.HasError());
    EXPECT_EQ(out.GetOpenCount(), 0u);
    // The object's 16 bytes are 6 of header, 4 of "Box" with its zero, 2 and 4. The main chunk
    // adds its own 6 and the version's 10 to reach 32.
    EXPECT_EQ(out.GetBytes(), Bytes({0x4D, 0x4D, 0x20, 0, 0, 0,                     // main, 32 bytes
                                     0x02, 0, 0x0A, 0, 0, 0, 3, 0, 0, 0,              // version 3
                                     0x00, 0x40, 0x10, 0, 0, 0, 'B', 'o', 'x', 0,     // object, 16 bytes
                                     0x34, 0x12, 0x00, 0x00, 0x80, 0x3F}));          // 1.0f
}

TEST(Y3dsChunkWriter, CutsStringsAndStopsAtTheirZero)
{
    tds::ChunkWriter out;
    // The limit counts characters without the closing zero: the 12 letters are cut to 10 and take
    // 11 bytes. An empty string with limit 0 still writes its zero.
    out.PutString("LongNodeName", 10);
    out.PutString(std::string_view("Ab\0cd", 5), 10);
    out.PutString("", 0);
    EXPECT_EQ(out.GetBytes(), Bytes({'L', 'o', 'n', 'g', 'N', 'o', 'd', 'e', 'N', 'a', 0, 'A', 'b', 0, 0}));
}

TEST(Y3dsChunkWriter, WritesNonFiniteAndNegativeZeroAsZero)
{
    tds::ChunkWriter out;
    out.PutFloat(std::numeric_limits<double>::quiet_NaN());
    out.PutFloat(std::numeric_limits<double>::infinity());
    // Finite as a double but beyond the range of a float, so a plain conversion could not hold it.
    out.PutFloat(1e300);
    out.PutFloat(-0.0);
    EXPECT_EQ(out.GetBytes(), std::vector<uint8_t>(16, 0));
}

TEST(Y3dsChunkWriter, ReportsMisuse)
{
    tds::ChunkWriter unbalanced;
    unbalanced.End();
    EXPECT_TRUE(unbalanced.HasError());

    tds::ChunkWriter open;
    open.Begin(0x3D3D);
    tds::ChunkWriter whole;
    // A writer with a chunk still open has no final length to copy, so the append is refused and
    // the target gains no bytes.
    whole.Append(open);
    EXPECT_TRUE(whole.HasError());
    EXPECT_TRUE(whole.GetBytes().empty());

    whole.Clear();
    EXPECT_FALSE(whole.HasError());
}

TEST(Y3dsChunkWriter, SplicesClosedChunks)
{
    tds::ChunkWriter part;
    part.Empty(0x4014);
    tds::ChunkWriter whole;
    whole.Begin(0x4000);
    whole.Append(part);
    whole.End();
    // The spliced chunk brings its own 6-byte header, which the outer length counts: 6 + 6 = 12.
    EXPECT_EQ(whole.GetBytes(), Bytes({0x00, 0x40, 12, 0, 0, 0, 0x14, 0x40, 6, 0, 0, 0}));
}

TEST(Y3dsChunkWriter, PatchesValuesItHoldsOnly)
{
    tds::ChunkWriter out;
    out.PutU16(0xFFFF);
    out.PutU8(9);
    out.PatchU16(1, 0x0201);
    EXPECT_FALSE(out.HasError());
    EXPECT_EQ(out.GetBytes(), Bytes({0xFF, 0x01, 0x02}));
    // A u16 needs two bytes of the three held. Offset 2 has one left and offset 3 has none.
    // SIZE_MAX + 2 wraps round to 1, so a bounds check that adds first would let it through.
    for (size_t offset : {size_t(2), size_t(3), SIZE_MAX}) {
        tds::ChunkWriter past;
        past.PutU16(0);
        past.PutU8(0);
        past.PatchU16(offset, 0x0201);
        EXPECT_TRUE(past.HasError()) << offset;
        EXPECT_EQ(past.GetBytes(), Bytes({0, 0, 0})) << offset;
    }
}

TEST(Y3dsChunkWriter, ReplacesTheFileOnlyAfterAWholeWrite)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("scene.3ds");
    moxtest::WriteAll(path, "previous");
    ASSERT_TRUE(tds::WriteFileReplacing(path.c_str(), Bytes({1, 2, 3})));
    EXPECT_EQ(moxtest::ReadAll(path), std::string("\x01\x02\x03"));

    // The temporary file cannot be made: the file stays as it was.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_FALSE(tds::WriteFileReplacing(path.c_str(), Bytes({9})));
    EXPECT_EQ(moxtest::ReadAll(path), std::string("\x01\x02\x03"));

    EXPECT_FALSE(tds::WriteFileReplacing(dir.File("missing/scene.3ds").c_str(), Bytes({9})));
    EXPECT_FALSE(tds::WriteFileReplacing("", Bytes({9})));
}

} // namespace
