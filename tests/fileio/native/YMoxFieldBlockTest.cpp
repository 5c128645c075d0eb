// A plain binary file read in pieces (windows over its records, at every
// depth): the reader answers as it does over the same bytes held whole, at
// every length the file may be cut to; a top-level record larger than the
// window is read with no more memory than its largest field; a file changed
// under the reader fails through the error holder; bytes lent to the caller
// stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFieldFileInternal.h"
#include "fileio/native/YMoxStream.h"
#include "support/FieldTree.h"
#include "support/CountingAllocator.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes, size_t n)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
}

// Top-level records from a few bytes to several read pieces long, each with
// a nested block, and a last plain field.
void WriteScene(const std::string& path)
{
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
    for (int o = 0; o < 8; ++o) {
        f.FieldWriteBegin("Model");
        f.FieldWriteString(("m" + std::to_string(o)).c_str());
        f.FieldWriteInt(o);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Values");
        for (int k = 0; k < 150 * o * o; ++k)
            f.FieldWriteDouble(k * 0.5 + o);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Name");
        f.FieldWriteString("inner");
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }
    f.FieldWriteBegin("Tail");
    f.FieldWriteInt(7);
    f.FieldWriteEnd();
    ASSERT_TRUE(f.ProjectClose());
}

std::string Describe(YMoxFieldFile& f, bool opened)
{
    std::string out;
    if (opened)
        moxtest::DescribeFieldLevel(f, out, false);
    return out + "|" + std::to_string(f.GetLastErrorID()) + " " + f.GetLastErrorString();
}

// Where the bytes of text first stand in bytes.
size_t Find(const Bytes& bytes, const std::string& text)
{
    const auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

} // namespace

TEST(YMoxFieldBlockTest, FileCutAnywhereReadsAsTheSameBytesHeldWhole)
{
    moxtest::TempDir dir;
    const std::string whole = dir.File("whole.mox");
    WriteScene(whole);
    const Bytes bytes = ReadBytes(whole);
    ASSERT_GT(bytes.size(), size_t{128} << 10);
    // Lengths a few bytes around each read piece (16 KiB) and, between
    // them, every 509th: record ends, value lists and headers cut anywhere.
    std::vector<size_t> cuts;
    for (size_t at = 27; at <= bytes.size(); at += 509)
        cuts.push_back(at);
    for (size_t piece = size_t{16} << 10; piece < bytes.size(); piece += size_t{16} << 10)
        for (size_t d : {piece - 14, piece - 1, piece, piece + 1, piece + 13})
            cuts.push_back(d);
    cuts.push_back(bytes.size());
    const std::string path = dir.File("cut.mox");
    for (size_t n : cuts) {
        SCOPED_TRACE(n);
        WriteBytes(path, bytes, n);
        YMoxFieldFile fromFile;
        const bool fileOpened = fromFile.ProjectOpen(path.c_str());
        const std::string read = Describe(fromFile, fileOpened);
        const Bytes held(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
        YMoxFieldFile fromMemory;
        const bool memoryOpened = fromMemory.OpenMemory(held.data(), static_cast<int64_t>(n));
        EXPECT_EQ(fileOpened, memoryOpened);
        EXPECT_EQ(read, Describe(fromMemory, memoryOpened));
        if (n == bytes.size()) {
            EXPECT_NE(read.find("Tail:7,|-1"), std::string::npos) << read;
        }
    }
}

// The file shortened, or a value list overwritten, after the reader parsed
// the top level: the record read then fails as damaged, and nothing is
// read past the bytes there are.
TEST(YMoxFieldBlockTest, FileChangedUnderTheReaderFailsAsDamaged)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("changed.mox");
    WriteScene(path);
    const Bytes bytes = ReadBytes(path);
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBeginInstance("Model", 1));
        EXPECT_STREQ(f.FieldReadString(), "m1");
        std::filesystem::resize_file(path, bytes.size() / 2);
        EXPECT_FALSE(f.FieldReadBeginInstance("Model", 7));
        EXPECT_EQ(f.GetLastErrorID(), 0);
        EXPECT_NE(std::string(f.GetLastErrorString()).find("file cut short while read"), std::string::npos)
            << f.GetLastErrorString();
    }
    // "m5" given a length far past its record.
    const size_t at = Find(bytes, std::string("S\x02\x00\x00\x00m5", 7));
    ASSERT_NE(at, std::string::npos);
    WriteBytes(path, bytes, bytes.size());
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(at + 4));
        out.put(0x7F);
    }
    EXPECT_FALSE(f.FieldReadBeginInstance("Model", 5));
    EXPECT_EQ(f.GetLastErrorID(), 0);
    EXPECT_NE(std::string(f.GetLastErrorString()).find("file changed while read"), std::string::npos)
        << f.GetLastErrorString();
}

// Raw bytes handed out stay as they were while other records are read.
TEST(YMoxFieldBlockTest, LentBytesOutliveTheRecordTheyCameFrom)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("raw.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        for (const char* text : {"first bytes", "other bytes"}) {
            f.FieldWriteBegin("Blob");
            f.FieldWriteRaw(text, 11);
            f.FieldWriteEnd();
        }
        ASSERT_TRUE(f.ProjectClose());
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    uint32_t n = 0;
    ASSERT_TRUE(f.FieldReadBeginInstance("Blob", 0));
    const void* first = f.FieldReadRaw(&n);
    ASSERT_EQ(n, 11u);
    ASSERT_TRUE(f.FieldReadBeginInstance("Blob", 1));
    const void* other = f.FieldReadRaw(&n);
    ASSERT_EQ(n, 11u);
    EXPECT_EQ(std::memcmp(first, "first bytes", 11), 0);
    EXPECT_EQ(std::memcmp(other, "other bytes", 11), 0);
}

// The file shortened between opening and reading the top level: inside a
// record's header, or inside a value list longer than one read piece. The
// parse then fails as damaged where its read fell short.
TEST(YMoxFieldBlockTest, FileCutBeforeTheTopLevelIsParsedFailsAsDamaged)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("cut.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        f.FieldWriteBegin("Big");
        for (int k = 0; k < 4000; ++k) // 36,000 bytes of values
            f.FieldWriteDouble(k);
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose());
    }
    const Bytes bytes = ReadBytes(path);
    const size_t big = Find(bytes, "Big");
    ASSERT_NE(big, std::string::npos);
    const size_t record = big - 13;
    for (size_t cut : {record + 5, record + (size_t{20} << 10)}) {
        SCOPED_TRACE(cut);
        WriteBytes(path, bytes, bytes.size());
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str(), false, false)) << f.GetLastErrorString();
        std::filesystem::resize_file(path, cut);
        EXPECT_FALSE(f.SelectFirstSection());
        EXPECT_EQ(f.GetLastErrorID(), 0);
        EXPECT_NE(std::string(f.GetLastErrorString()).find("file cut short while read at byte "), std::string::npos)
            << f.GetLastErrorString();
    }
}

// A top-level record with neither values nor a block, read before any
// other record of the file: it selects, holds no value, and the record
// after it reads as written.
TEST(YMoxFieldBlockTest, EmptyRecordReadFirstSelectsWithNoValue)
{
    moxtest::TempDir dir;
    const std::string written = dir.File("written.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(written.c_str(), true));
        ASSERT_TRUE(f.ProjectClose());
    }
    // The file header alone, then (little-endian) the record "E" ending at
    // byte 41 with no value, the record "F" holding 'I' 7, and the null
    // record: no header extension, no identity fields read before "E".
    Bytes bytes = ReadBytes(written);
    bytes.resize(27);
    const unsigned char records[] = {41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'E',
                                     60, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 'F', 'I', 7, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(records), std::end(records));
    const std::string path = dir.File("empty.mox");
    WriteBytes(path, bytes, bytes.size());
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("E"));
    EXPECT_EQ(f.FieldReadGetValueCount(), 0);
    EXPECT_EQ(f.FieldReadInt(), 0);
    EXPECT_FALSE(f.FieldReadIsBlock());
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedInt("F", -1), 7);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
}

namespace {

// One top-level record ("Objects", about 4.5 MB) holding every object, as
// the scene writer writes a scene: 300 small objects with nested blocks,
// and at index kBig one whose block holds a field larger than a window
// piece (1.8 MB of doubles) between its values "big" and 7.
constexpr int kObjects = 300;
constexpr int kBig = 150;
constexpr int kBigValues = 200000;

void WriteBigRecord(const std::string& path)
{
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
    f.FieldWriteBegin("Objects");
    f.FieldWriteBlockBegin();
    for (int o = 0; o < kObjects; ++o) {
        const bool big = o == kBig;
        f.FieldWriteBegin("Model");
        f.FieldWriteString(big ? "big" : ("m" + std::to_string(o)).c_str());
        f.FieldWriteInt(big ? 7 : o);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Values");
        for (int k = 0; k < (big ? kBigValues : 1000); ++k)
            f.FieldWriteDouble(k * 0.25 + o);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Inner");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Name");
        f.FieldWriteString("inner");
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
    ASSERT_TRUE(f.ProjectClose());
}

// Opens path and enters the "Objects" block (its records parsed).
void EnterObjects(YMoxFieldFile& f, const std::string& path)
{
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("Objects"));
    ASSERT_TRUE(f.FieldReadBlockBegin()) << f.GetLastErrorString();
}

bool HasError(const YMoxFieldFile& f, const std::string& text)
{
    return f.GetLastErrorID() == 0 && std::string(f.GetLastErrorString()).find(text) != std::string::npos;
}

} // namespace

TEST(YMoxFieldBlockTest, RecordLargerThanTheWindowReadsAsHeldWhole)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("objects.mox");
    WriteBigRecord(path);
    const Bytes bytes = ReadBytes(path);
    YMoxFieldFile fromFile;
    const bool fileOpened = fromFile.ProjectOpen(path.c_str());
    ASSERT_TRUE(fileOpened) << fromFile.GetLastErrorString();
    YMoxFieldFile fromMemory;
    ASSERT_TRUE(fromMemory.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
    const std::string read = Describe(fromFile, true);
    EXPECT_EQ(read, Describe(fromMemory, true));
    EXPECT_NE(read.find("|-1"), std::string::npos) << read.substr(read.size() - 200);
}

// Every object read, nested blocks entered and left: the largest piece of
// memory taken is the largest field's, not the record holding them all.
TEST(YMoxFieldBlockTest, BigRecordIsReadWithTheMemoryOfItsLargestField)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("objects.mox");
    WriteBigRecord(path);
    std::vector<double> values(kBigValues);
    YMoxFieldFile f;
    EnterObjects(f, path);
    gLargestAllocation = 0;
    gWatchAllocations = true;
    int read = 0;
    double last = 0;
    while (f.FieldReadBegin("Model")) {
        EXPECT_NE(f.FieldReadString()[0], 0);
        const int32_t index = f.FieldReadInt();
        ASSERT_TRUE(f.FieldReadBlockBegin());
        const int n = f.FieldReadGetInstanceCount("Values") ? kBigValues : 0;
        ASSERT_TRUE(f.FieldReadBegin("Values"));
        const int count = std::min(n, f.FieldReadGetValueCount());
        f.FieldReadNamedDoubleArray("Values", values.data(), nullptr, count);
        last = values[static_cast<size_t>(count) - 1];
        ASSERT_TRUE(f.FieldReadBegin("Inner") && f.FieldReadBlockBegin());
        EXPECT_STREQ(f.FieldReadNamedString("Name", ""), "inner");
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
        EXPECT_EQ(index, read == kBig ? 7 : read);
        ++read;
    }
    gWatchAllocations = false;
    EXPECT_EQ(read, kObjects);
    EXPECT_EQ(last, 999 * 0.25 + (kObjects - 1));
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    const size_t largestField = size_t{kBigValues} * 9;
    EXPECT_GE(gLargestAllocation.load(), largestField);
    EXPECT_LT(gLargestAllocation.load(), largestField + largestField / 4);
}

// A field's values read on after its block, which filled the window with
// other bytes: they are read again where the cursor was; changed meanwhile,
// the read fails as damaged.
TEST(YMoxFieldBlockTest, ValuesAfterALargeBlockReadOnWhereTheyWere)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("objects.mox");
    WriteBigRecord(path);
    const Bytes bytes = ReadBytes(path);
    const size_t seven = Find(bytes, std::string("S\x03\x00\x00\x00" "bigI\x07", 10));
    ASSERT_NE(seven, std::string::npos);
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        WriteBytes(path, bytes, bytes.size());
        YMoxFieldFile f;
        EnterObjects(f, path);
        ASSERT_TRUE(f.FieldReadBeginInstance("Model", kBig));
        EXPECT_STREQ(f.FieldReadString(), "big");
        ASSERT_TRUE(f.FieldReadBlockBegin());
        EXPECT_EQ(f.FieldReadGetInstanceCount("Values"), 1);
        f.FieldReadBlockEnd();
        if (change) {
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(seven + 8));
            out.put('Q');
        }
        ASSERT_TRUE(f.FieldReadBlockBegin());
        f.FieldReadBlockEnd();
        EXPECT_EQ(f.FieldReadInt(), change ? 0 : 7);
        EXPECT_EQ(HasError(f, "file changed while read at byte " + std::to_string(seven + 8)), change)
            << f.GetLastErrorString();
    }
}

// The file shortened, or an object's values changed, after the block of
// every object was parsed: the objects read fail as damaged where the bytes
// are no longer as parsed, and nothing is read past the bytes there are.
TEST(YMoxFieldBlockTest, BigRecordCutOrChangedWhileReadFailsAsDamaged)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("objects.mox");
    WriteBigRecord(path);
    const Bytes bytes = ReadBytes(path);
    {
        YMoxFieldFile f;
        EnterObjects(f, path);
        std::filesystem::resize_file(path, bytes.size() / 5);
        int read = 0;
        while (f.FieldReadBegin("Model")) {
            EXPECT_STREQ(f.FieldReadString(), ("m" + std::to_string(read)).c_str());
            f.FieldReadEnd();
            ++read;
        }
        EXPECT_GT(read, 10);
        EXPECT_LT(read, kBig);
        EXPECT_TRUE(HasError(f, "file cut short while read")) << f.GetLastErrorString();
    }
    // "m101" given a length past its value list, after "m100" was read from
    // the same bytes of the file.
    const size_t at = Find(bytes, std::string("S\x04\x00\x00\x00m101", 9));
    ASSERT_NE(at, std::string::npos);
    WriteBytes(path, bytes, bytes.size());
    YMoxFieldFile f;
    EnterObjects(f, path);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(at + 1));
        out.put(0x7F);
    }
    ASSERT_TRUE(f.FieldReadBeginInstance("Model", 100));
    EXPECT_STREQ(f.FieldReadString(), "m100");
    EXPECT_FALSE(f.FieldReadBeginInstance("Model", 101));
    EXPECT_TRUE(HasError(f, "file changed while read")) << f.GetLastErrorString();
}

namespace {

// A walk of every field that reads a field's first value, then its block,
// then its other values: a cursor kept across a block whose reads filled
// the window with other bytes.
void WalkAroundBlocks(YMoxFieldFile& f, std::string& out)
{
    const int names = f.FieldReadGetNameCount();
    for (int i = 0; i < names; ++i) {
        const std::string name = f.FieldReadGetName(i);
        for (int j = 0; j < f.FieldReadGetInstanceCount(name.c_str()); ++j) {
            if (!f.FieldReadBeginByIndex(i, j)) {
                out += "!" + name;
                continue;
            }
            out += name + ":";
            bool entered = false;
            for (int v = f.FieldReadGetValueCount(); v > 0 || !entered; --v) {
                if (v <= 0 || (v < f.FieldReadGetValueCount() && !entered)) {
                    entered = true;
                    if (f.FieldReadIsBlock()) {
                        if (f.FieldReadBlockBegin()) {
                            out += '{';
                            WalkAroundBlocks(f, out);
                            out += '}';
                        }
                        f.FieldReadBlockEnd();
                    }
                    if (v <= 0)
                        break;
                }
                const char type = f.FieldReadGetType();
                out += type == 'S' ? std::string(f.FieldReadString())
                     : type == 'D' ? std::to_string(f.FieldReadDouble())
                                   : std::to_string(f.FieldReadInt());
                out += ',';
            }
            f.FieldReadEnd();
        }
    }
}

std::string WalkAround(YMoxFieldFile& f, bool opened)
{
    std::string out;
    if (opened)
        WalkAroundBlocks(f, out);
    return out + "|" + std::to_string(f.GetLastErrorID()) + " " + f.GetLastErrorString();
}

// One top-level "Objects" record of kWide objects, each a name, an index
// and a block ("Values": a raw value of 9,000 bytes and a double; "Inner":
// a block of one string), about 1.2 MB: read through windows. With
// nextRaw, a top-level record "Next" follows, its block holding a raw value
// of that many bytes and then "Tail" 5.
constexpr int kWide = 130;

void WriteWideRecord(const std::string& path, uint32_t nextRaw = 0)
{
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
    const std::string raw(9000, 'x');
    f.FieldWriteBegin("Objects");
    f.FieldWriteBlockBegin();
    for (int o = 0; o < kWide; ++o) {
        f.FieldWriteBegin("Model");
        f.FieldWriteString(("m" + std::to_string(o)).c_str());
        f.FieldWriteInt(o);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Values");
        f.FieldWriteRaw(raw.data(), static_cast<uint32_t>(raw.size()));
        f.FieldWriteDouble(o * 0.5);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Inner");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Name");
        f.FieldWriteString("inner");
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
    if (nextRaw != 0) {
        const std::string next(nextRaw, 'n');
        f.FieldWriteBegin("Next");
        f.FieldWriteInt(1);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Values");
        f.FieldWriteRaw(next.data(), nextRaw);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Tail");
        f.FieldWriteInt(5);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }
    ASSERT_TRUE(f.ProjectClose());
}

// Offset of the header of the n-th record named name (its name length
// byte sits 12 bytes in).
size_t RecordOf(const Bytes& bytes, const std::string& name, int n)
{
    const std::string key = std::string(1, static_cast<char>(name.size())) + name;
    size_t at = 0;
    for (int k = 0; k <= n; ++k) {
        const auto it = std::search(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.end(), key.begin(), key.end());
        if (it == bytes.end())
            return std::string::npos;
        at = static_cast<size_t>(it - bytes.begin()) + 1;
    }
    return at - 1 - 12;
}

uint32_t Get32(const Bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

// Hostile records below a top-level record read through windows, and the
// file cut at places around the window's pieces: the reader answers as it
// does over the same bytes held whole, values read on after blocks too.
TEST(YMoxFieldBlockTest, HostileNestedRecordsReadAsHeldWhole)
{
    moxtest::TempDir dir;
    const std::string written = dir.File("wide.mox");
    WriteWideRecord(written);
    const Bytes bytes = ReadBytes(written);
    ASSERT_GT(bytes.size(), size_t{1} << 20);
    struct Case {
        const char* what;
        const char* record;
        int object;
        int field; // 0 end, 4 count, 8 length; -1: the raw value's length
        int64_t delta;
    };
    const Case cases[] = {
        {"nested end past its block", "Values", 3, 0, 100000},
        {"count past the values", "Values", 60, 4, 1},
        {"length past the record", "Values", 115, 8, 0x7FFFFFF0},
        {"raw value past its list", "Values", 116, -1, 0x10000000},
        {"nested block of 5 bytes", "Inner", 117, 0, -13},
        {"record ending before its values", "Model", 118, 0, -9000},
        {"last object past the top record", "Model", kWide - 1, 0, 1},
    };
    const std::string path = dir.File("hostile.mox");
    const auto check = [&](const Bytes& b, size_t n) {
        WriteBytes(path, b, n);
        YMoxFieldFile fromFile;
        const bool fileOpened = fromFile.ProjectOpen(path.c_str());
        const std::string read = WalkAround(fromFile, fileOpened);
        const Bytes held(b.begin(), b.begin() + static_cast<ptrdiff_t>(n));
        YMoxFieldFile fromMemory;
        const bool memoryOpened = fromMemory.OpenMemory(held.data(), static_cast<int64_t>(n));
        EXPECT_EQ(fileOpened, memoryOpened);
        EXPECT_EQ(read, WalkAround(fromMemory, memoryOpened));
        return read;
    };
    const std::string intact = check(bytes, bytes.size());
    EXPECT_NE(intact.find("m129,{Inner:{Name:inner,}Values:9000,"), std::string::npos);
    EXPECT_NE(intact.find("|-1"), std::string::npos) << intact.substr(intact.size() - 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes hostile = bytes;
        const size_t at = RecordOf(bytes, c.record, c.object);
        ASSERT_NE(at, std::string::npos);
        const size_t field = c.field >= 0 ? at + static_cast<size_t>(c.field) : at + 13 + 6 + 1;
        Set32(hostile, field, static_cast<uint32_t>(Get32(hostile, field) + c.delta));
        const std::string read = check(hostile, hostile.size());
        EXPECT_EQ(read.find("|-1"), std::string::npos) << read.substr(read.size() - 200);
    }
    // Cut after the objects were parsed: around the window's pieces and
    // inside the last objects. The objects before the cut read as written.
    const size_t objectsEnd = Get32(bytes, RecordOf(bytes, "Objects", 0));
    const std::string objects = intact.substr(intact.find("Objects:{") + 9, 2000);
    for (size_t n : {size_t{1} << 20, (size_t{1} << 20) + 7, objectsEnd - 5000, objectsEnd - 20}) {
        SCOPED_TRACE(n);
        WriteBytes(path, bytes, bytes.size());
        YMoxFieldFile f;
        EnterObjects(f, path);
        std::filesystem::resize_file(path, n);
        const std::string read = WalkAround(f, true);
        EXPECT_EQ(read.substr(0, objects.size()), objects);
        EXPECT_NE(read.find("|0 File is corrupted : file cut short while read at byte "), std::string::npos)
            << read.substr(read.size() - 200);
    }
}

// A reader going through objects that reads each object's values on after
// its block (the values lie just before the block): the window is filled
// about once per piece of the file, not twice per object. The same when
// the block's record is held by the parse of the block, which may keep the
// block's bytes: a record smaller than a piece is read with the piece that
// starts behind it all the same.
TEST(YMoxFieldBlockTest, ValuesReadOnAfterEachBlockKeepTheWindowMovingOn)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("wide.mox");
    WriteWideRecord(path);
    for (bool parsed : {false, true}) {
        SCOPED_TRACE(parsed);
        YMoxStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), "rb"));
        YMoxFieldSource source(&stream, 0, true);
        ASSERT_TRUE(source.IsWindowed());
        const uint64_t before = source.RecordReads();
        // Objects of 9,150 bytes: 12 bytes of values, then a block whose
        // first record is 9,033 bytes long; the values read before and
        // after it.
        int steps = 0;
        for (uint64_t at = 700; at + 9150 <= source.End(); at += 9150, ++steps) {
            ASSERT_NE(source.Hold(at, 12), nullptr);
            const uint64_t block = at + 12;
            ASSERT_NE(parsed ? source.HoldParsed(block, 9033, false, block) : source.Hold(block, 9033), nullptr);
            ASSERT_NE(source.Hold(at, 12), nullptr);
        }
        EXPECT_GT(steps, 100);
        EXPECT_LE(source.RecordReads() - before, 4u);
    }
}

// A top-level record no larger than a window piece is read whole when it
// is selected, also when the window held part of it already: the file
// rewritten afterwards, its block still reads as it was.
TEST(YMoxFieldBlockTest, SmallTopRecordIsHeldWholeFromItsSelection)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("next.mox");
    WriteWideRecord(path, 1030000);
    const Bytes bytes = ReadBytes(path);
    const size_t tail = RecordOf(bytes, "Tail", 0);
    ASSERT_NE(tail, std::string::npos);
    YMoxFieldFile f;
    EnterObjects(f, path);
    // Every object's block read: the window moves on to the end of
    // "Objects", and past it into "Next".
    while (f.FieldReadBegin("Model")) {
        ASSERT_TRUE(f.FieldReadBlockBegin());
        EXPECT_TRUE(f.FieldReadBegin("Values"));
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
    }
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    ASSERT_TRUE(f.FieldReadBegin("Next"));
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(tail + 13 + 4 + 1));
        out.put(9);
    }
    ASSERT_TRUE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.FieldReadNamedInt("Tail", -1), 5);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
}

// A list of one kind checked when its block was parsed, then changed to
// hold a value of another kind of the same size before it is read again:
// the array read finds the bytes read again as they now are, each value
// converted as the same bytes held whole give it.
TEST(YMoxFieldBlockTest, ArrayOfOneKindChangedWhileReadReadsAsTheNewBytes)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("kinds.mox");
    constexpr int kCount = 100;
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
        f.FieldWriteBegin("Objects");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("List");
        for (int k = 0; k < kCount; ++k)
            f.FieldWriteDouble(k + 0.5);
        f.FieldWriteEnd();
        // Two records larger than a window piece: the window grows for
        // each, keeping no more than a header piece before it, so "List" is
        // no longer held once "Pad" is parsed and is read again.
        for (const char* large : {"Gap", "Pad"}) {
            f.FieldWriteBegin(large);
            for (int k = 0; k < 150000; ++k)
                f.FieldWriteDouble(k);
            f.FieldWriteEnd();
        }
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose());
    }
    Bytes bytes = ReadBytes(path);
    const size_t list = RecordOf(bytes, "List", 0);
    ASSERT_NE(list, std::string::npos);
    const size_t letter = list + 13 + 4 + 50 * 9;
    ASSERT_EQ(bytes[letter], 'D');
    YMoxFieldFile f;
    EnterObjects(f, path);
    bytes[letter] = 'L';
    WriteBytes(path, bytes, bytes.size());
    double got[kCount] = {};
    f.FieldReadNamedDoubleArray("List", got, nullptr, kCount);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    YMoxFieldFile held;
    ASSERT_TRUE(held.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
    ASSERT_TRUE(held.FieldReadBegin("Objects") && held.FieldReadBlockBegin());
    double want[kCount] = {};
    held.FieldReadNamedDoubleArray("List", want, nullptr, kCount);
    EXPECT_NE(want[50], 50.5);
    for (int k = 0; k < kCount; ++k)
        EXPECT_EQ(got[k], want[k]) << k;
}

namespace {

// One top-level "Objects" record whose block holds small records ("Head",
// a list of kListCount doubles), one larger than a window piece ("Pad",
// kPadCount doubles), then small ones again: "Tail" and the block "Ext".
constexpr int kListCount = 100;
constexpr int kPadCount = 150000;

void WriteLargeBetweenSmall(const std::string& path)
{
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
    f.FieldWriteBegin("Objects");
    f.FieldWriteBlockBegin();
    f.FieldWriteBegin("Head");
    f.FieldWriteInt(3);
    f.FieldWriteEnd();
    f.FieldWriteBegin("List");
    for (int k = 0; k < kListCount; ++k)
        f.FieldWriteDouble(k + 0.5);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Pad");
    for (int k = 0; k < kPadCount; ++k)
        f.FieldWriteDouble(k);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Tail");
    f.FieldWriteInt(5);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Ext");
    f.FieldWriteBlockBegin();
    f.FieldWriteBegin("Type");
    f.FieldWriteChar('C');
    f.FieldWriteEnd();
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
    ASSERT_TRUE(f.ProjectClose());
}

// The "Objects" level of the bytes held in memory, described.
std::string DescribeObjectsHeld(const Bytes& bytes)
{
    YMoxFieldFile held;
    EXPECT_TRUE(held.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
    EXPECT_TRUE(held.FieldReadBegin("Objects") && held.FieldReadBlockBegin());
    return Describe(held, true);
}

} // namespace

// A block whose small records lie before and after one larger than a
// window piece is read once: the window grows for the large record keeping
// the records before it, and reads on past it. The file changed after the
// parse, in any of these bytes, is not seen: they are not read again, and
// the block reads as it was parsed.
TEST(YMoxFieldBlockTest, BlockAroundALargeRecordIsReadOnce)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("once.mox");
    WriteLargeBetweenSmall(path);
    const Bytes bytes = ReadBytes(path);
    const std::string parsed = DescribeObjectsHeld(bytes);
    ASSERT_EQ(parsed.find("Ext:{Type:67,}Head:3,List:0,500000,"), 0u) << parsed.substr(0, 100);
    ASSERT_NE(parsed.find("Tail:5,|-1"), std::string::npos) << parsed.substr(parsed.size() - 100);
    const size_t list = RecordOf(bytes, "List", 0);
    const size_t pad = RecordOf(bytes, "Pad", 0);
    ASSERT_NE(list, std::string::npos);
    ASSERT_NE(pad, std::string::npos);
    struct Change {
        const char* what;
        size_t at;
        unsigned char to;
    };
    const Change changes[] = {
        {"Head's value", RecordOf(bytes, "Head", 0) + 13 + 4 + 1, 9},
        // A value of another kind: the list's one-kind run would change.
        {"a letter of List", list + 13 + 4 + 50 * 9, 'L'},
        {"a letter of Pad", pad + 13 + 3 + 100000 * 9, 'Z'},
        {"a value of Pad", pad + 13 + 3 + (kPadCount - 1) * 9 + 8, 0x7F},
        {"Tail's value", RecordOf(bytes, "Tail", 0) + 13 + 4 + 1, 9},
        {"Ext's Type", RecordOf(bytes, "Type", 0) + 13 + 4 + 1, 'D'},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.at, bytes.size());
        ASSERT_NE(bytes[c.at], c.to);
        WriteBytes(path, bytes, bytes.size());
        YMoxFieldFile f;
        EnterObjects(f, path);
        {
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(c.at));
            out.put(static_cast<char>(c.to));
        }
        EXPECT_EQ(Describe(f, true), parsed);
    }
}

// A damaged value inside a record larger than a window piece, after small
// records of its block: the parse fails with the message and offset of the
// same bytes held whole.
TEST(YMoxFieldBlockTest, DamagedLargeRecordFailsTheParseAsHeldWhole)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("damaged.mox");
    WriteLargeBetweenSmall(path);
    Bytes bytes = ReadBytes(path);
    const size_t letter = RecordOf(bytes, "Pad", 0) + 13 + 3 + 100000 * 9;
    ASSERT_EQ(bytes[letter], 'D');
    bytes[letter] = 'Z';
    WriteBytes(path, bytes, bytes.size());
    YMoxFieldFile held;
    ASSERT_TRUE(held.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
    ASSERT_TRUE(held.FieldReadBegin("Objects"));
    EXPECT_FALSE(held.FieldReadBlockBegin());
    const std::string want = "unknown value letter at byte " + std::to_string(letter) + " in 'Pad'";
    EXPECT_TRUE(HasError(held, want)) << held.GetLastErrorString();
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("Objects"));
    EXPECT_FALSE(f.FieldReadBlockBegin());
    EXPECT_STREQ(f.GetLastErrorString(), held.GetLastErrorString());
}

// The file cut inside a large record after the top level was parsed: the
// block's parse fails as damaged. No memory for the window grown for the
// record: nothing held, and the next hold reads the bytes as they are.
TEST(YMoxFieldBlockTest, WindowGrowCutOrWithoutMemoryHoldsNothing)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("grow.mox");
    WriteLargeBetweenSmall(path);
    const Bytes bytes = ReadBytes(path);
    const std::string parsed = DescribeObjectsHeld(bytes);
    const size_t pad = RecordOf(bytes, "Pad", 0);
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBegin("Objects"));
        std::filesystem::resize_file(path, pad + 1000);
        EXPECT_FALSE(f.FieldReadBlockBegin());
        EXPECT_TRUE(HasError(f, "file cut short while read at byte " + std::to_string(pad) + " in 'Objects'"))
            << f.GetLastErrorString();
    }
    // The window grown for "Pad" from a piece holding the block's first
    // records: no new fill, the bytes before it kept. Without memory for
    // the grown window nothing is held; then it is read as it is.
    WriteBytes(path, bytes, bytes.size());
    YMoxStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), "rb"));
    YMoxFieldSource source(&stream, 0, true);
    const size_t head = RecordOf(bytes, "Head", 0);
    const uint64_t padLength = 13 + 3 + uint64_t{kPadCount} * 9;
    ASSERT_NE(source.Hold(head, 32), nullptr);
    gAllocationsLeft = 0;
    EXPECT_EQ(source.HoldParsed(pad, padLength, false, head), nullptr);
    gAllocationsLeft = -1;
    ASSERT_NE(source.Hold(head, 32), nullptr);
    const uint64_t again = source.RecordReads();
    const unsigned char* p = source.HoldParsed(pad, padLength, false, head);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, bytes.data() + pad, padLength), 0);
    const unsigned char* h = source.Hold(head, pad - head);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(h, bytes.data() + head, pad - head), 0);
    EXPECT_EQ(source.RecordReads(), again);
    // Asked for from before the bytes held: read anew from there.
    ASSERT_TRUE(source.PinRecord(pad, 100));
    const uint64_t whole = pad + padLength - head;
    const unsigned char* all = source.HoldParsed(head, whole, false, head);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::memcmp(all, bytes.data() + head, whole), 0);
}

// The file cut while the window grows for a large record, in the storage
// it has (the block's bytes moved to its front) or in new storage: nothing
// stays held, and the bytes held before the grow are read anew.
TEST(YMoxFieldBlockTest, WindowGrowCutShortHoldsNothing)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("grow.mox");
    WriteLargeBetweenSmall(path);
    const Bytes bytes = ReadBytes(path);
    const size_t objects = RecordOf(bytes, "Objects", 0);
    const size_t head = RecordOf(bytes, "Head", 0);
    const size_t pad = RecordOf(bytes, "Pad", 0);
    ASSERT_LT(objects, head);
    const uint64_t padLength = 13 + 3 + uint64_t{kPadCount} * 9;
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        WriteBytes(path, bytes, bytes.size());
        YMoxStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), "rb"));
        YMoxFieldSource source(&stream, 0, true);
        if (inPlace) {
            // Storage for the whole record, then the window up to "Pad".
            ASSERT_TRUE(source.PinRecord(objects, bytes.size() - objects));
            ASSERT_TRUE(source.PinRecord(objects, pad + 10 - objects));
        } else {
            ASSERT_NE(source.Hold(objects, 32), nullptr);
        }
        std::filesystem::resize_file(path, pad + 1000);
        const uint64_t reads = source.RecordReads();
        EXPECT_EQ(source.HoldParsed(pad, padLength, false, head), nullptr);
        const unsigned char* p = source.Hold(objects, pad - objects);
        ASSERT_NE(p, nullptr);
        EXPECT_GT(source.RecordReads(), reads);
        EXPECT_EQ(std::memcmp(p, bytes.data() + objects, pad - objects), 0);
    }
}

// Records read while the parse passes over large nested blocks, whose
// header, name (the longest allowed) and value list together run past the
// small piece read for a header there: each is read whole all the same,
// as the same bytes held in memory give it.
TEST(YMoxFieldBlockTest, LongRecordsBetweenLargeBlocksReadAsHeldWhole)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("long.mox");
    const std::string name(255, 'n');
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
        f.FieldWriteBegin("Objects");
        f.FieldWriteBlockBegin();
        for (int o = 0; o < 8; ++o) {
            // Value lists from a few bytes to 2 KiB, ending around the
            // piece a header is read in, and nested blocks of 5.4 KB after
            // a first one larger than a window piece.
            f.FieldWriteBegin(name.c_str());
            f.FieldWriteString(std::string(static_cast<size_t>(o) * 300, static_cast<char>('a' + o)).c_str());
            f.FieldWriteInt(o);
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("Values");
            for (int k = 0; k < (o == 0 ? 150000 : 600); ++k)
                f.FieldWriteDouble(k + o);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
        }
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose());
    }
    const Bytes bytes = ReadBytes(path);
    YMoxFieldFile fromFile;
    ASSERT_TRUE(fromFile.ProjectOpen(path.c_str())) << fromFile.GetLastErrorString();
    YMoxFieldFile fromMemory;
    ASSERT_TRUE(fromMemory.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
    const std::string read = Describe(fromFile, true);
    EXPECT_EQ(read, Describe(fromMemory, true));
    EXPECT_NE(read.find(std::string(2100, 'h')), std::string::npos);
    EXPECT_NE(read.find("|-1"), std::string::npos) << read.substr(read.size() - 200);
}

namespace {

// count lower-case names whose FNV-1a hash (a hash without a key, which a
// file can aim at) has its low bits clear. Those bits depend only on the
// same bits before each step, so a three-letter ending that leads any such
// state to zero is found by walking back from zero: no search needed.
std::vector<std::string> NamesWithLowFnvBitsClear(size_t count, int bits)
{
    const uint32_t prime = 16777619u;
    uint32_t inverse = prime; // Newton's steps: prime * inverse = 1 modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - prime * inverse;
    const uint32_t mask = (1u << bits) - 1;
    std::vector<std::string> endings(static_cast<size_t>(mask) + 1);
    for (char c1 = 'a'; c1 <= 'z'; ++c1)
        for (char c2 = 'a'; c2 <= 'z'; ++c2)
            for (char c3 = 'a'; c3 <= 'z'; ++c3) {
                uint32_t state = static_cast<uint32_t>(c3); // (state ^ c3) * prime is zero
                state = ((state * inverse) ^ static_cast<uint32_t>(c2)) & mask;
                state = ((state * inverse) ^ static_cast<uint32_t>(c1)) & mask;
                endings[state] = {c1, c2, c3};
            }
    const auto fnv = [prime](const std::string& text) {
        uint32_t h = 2166136261u;
        for (const char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * prime;
        return h;
    };
    std::vector<std::string> names;
    for (int n = 0; names.size() < count; ++n) {
        const std::string stem = "f" + std::to_string(n);
        const std::string& ending = endings[fnv(stem) & mask];
        if (!ending.empty())
            names.push_back(stem + ending);
    }
    return names;
}

} // namespace

// 32,000 field names of one block crafted to share one probe run of a
// table of up to 131,072 slots placed by FNV-1a: the block is parsed and
// every name found quickly. Sharing the run, the parse and the lookups
// would walk it some 1.5 billion times (some 15 s under the sanitizers).
TEST(YMoxFieldBlockTest, FieldNamesCraftedForOneProbeRunReadQuickly)
{
    const int bits = 17;
    const std::vector<std::string> names = NamesWithLowFnvBitsClear(32000, bits);
    moxtest::TempDir dir;
    const std::string path = dir.File("crafted.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
        f.FieldWriteBegin("Objects");
        f.FieldWriteBlockBegin();
        for (size_t i = 0; i < names.size(); ++i) {
            uint32_t h = 2166136261u;
            for (const char c : names[i])
                h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
            ASSERT_EQ(h & ((1u << bits) - 1), 0u) << names[i]; // they do share the run there
            f.FieldWriteBegin(names[i].c_str());
            f.FieldWriteInt(static_cast<int>(i));
            f.FieldWriteEnd();
        }
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose());
    }
    const std::clock_t started = std::clock();
    YMoxFieldFile f;
    EnterObjects(f, path);
    size_t wrong = 0;
    for (size_t i = names.size(); i-- > 0;)
        wrong += f.FieldReadNamedInt(names[i].c_str(), -1) != static_cast<int>(i);
    EXPECT_EQ(wrong, 0u);
    EXPECT_LT(static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC, 2.0);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
}
