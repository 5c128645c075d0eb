// Binary field records: golden bytes, value kinds, reading rules, damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Le32(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

size_t Find(const Bytes& b, const std::string& needle, size_t from = 0)
{
    for (size_t i = from; i + needle.size() <= b.size(); ++i)
        if (std::memcmp(b.data() + i, needle.data(), needle.size()) == 0)
            return i;
    return std::string::npos;
}

// Offset of the first document record: the end offset of the section's
// "Creator" identity record (the second "Creator" record of the file).
size_t DocumentStart(const Bytes& b)
{
    const std::string creator("\x07" "Creator", 8);
    const size_t first = Find(b, creator);
    const size_t second = Find(b, creator, first + 1);
    EXPECT_NE(second, std::string::npos);
    return Le32(b, second - 12);
}

Bytes Slice(const Bytes& b, size_t at, size_t n)
{
    return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Str(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes U32(uint32_t v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// Writes one document through fill and returns the file's bytes.
template <class F>
Bytes WriteDocument(const moxtest::TempDir& dir, F fill, std::string* path = nullptr)
{
    const std::string p = dir.File("doc.mox");
    YMoxFieldFile file;
    EXPECT_TRUE(file.ProjectCreate(p.c_str(), true));
    fill(file);
    EXPECT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
    EXPECT_TRUE(file.ProjectClose());
    if (path)
        *path = p;
    return ReadBytes(p);
}

TEST(YMoxFieldFileTest, WritesBinaryHeaderBytes)
{
    moxtest::TempDir dir;
    const Bytes b = WriteDocument(dir, [](YMoxFieldFile&) {});
    const Bytes expected = Cat({Str("Vostrel MOX Binary  "), {0x00, 0x1A, 0x00}, U32(6000)});
    ASSERT_GE(b.size(), 27u);
    EXPECT_EQ(Slice(b, 0, 27), expected);
    // The header extension record follows at once.
    EXPECT_EQ(b[27 + 12], 18);
    EXPECT_EQ(Slice(b, 27 + 13, 18), Str("MOXHeaderExtension"));
}

TEST(YMoxFieldFileTest, WritesValuelessFieldAndEmptyBlockRecords)
{
    moxtest::TempDir dir;
    const Bytes b = WriteDocument(dir, [](YMoxFieldFile& f) {
        f.FieldWriteBegin("Empty");
        f.FieldWriteEnd();
        f.FieldWriteBegin("Blk");
        f.FieldWriteBlockBegin();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    });
    const size_t p = DocumentStart(b);
    // A field without values: the 13-byte header plus the name.
    EXPECT_EQ(Slice(b, p, 18), Cat({U32(static_cast<uint32_t>(p + 18)), U32(0), U32(0), {5}, Str("Empty")}));
    // A field with an empty block: the null record follows the name and the
    // end offset covers it.
    const size_t q = p + 18;
    const Bytes null13(13, 0);
    EXPECT_EQ(Slice(b, q, 29),
              Cat({U32(static_cast<uint32_t>(q + 29)), U32(0), U32(0), {3}, Str("Blk"), null13}));
    // Then the section's own null record.
    EXPECT_EQ(Slice(b, q + 29, 13), null13);
}

TEST(YMoxFieldFileTest, WritesEveryValueKind)
{
    moxtest::TempDir dir;
    const unsigned char raw[3] = {1, 2, 3};
    const Bytes b = WriteDocument(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("V");
        f.FieldWriteChar('x');
        f.FieldWriteInt(-2);
        f.FieldWriteFloat(1.5f);
        f.FieldWriteInt64(0x0102030405060708LL);
        f.FieldWriteDouble(2.5);
        f.FieldWriteString("ab");
        f.FieldWriteRaw(raw, 3);
        f.FieldWriteEnd();
        f.FieldWriteBegin("N");
        f.FieldWriteString("Model::Cube");
        f.FieldWriteEnd();
    });
    const size_t p = DocumentStart(b);
    const Bytes values = {'C', 'x',
                          'I', 0xFE, 0xFF, 0xFF, 0xFF,
                          'F', 0x00, 0x00, 0xC0, 0x3F,
                          'L', 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                          'D', 0, 0, 0, 0, 0, 0, 0x04, 0x40,
                          'S', 2, 0, 0, 0, 'a', 'b',
                          'R', 3, 0, 0, 0, 1, 2, 3};
    ASSERT_EQ(values.size(), 45u);
    const size_t end = p + 14 + 45;
    EXPECT_EQ(Slice(b, p, 14 + 45), Cat({U32(static_cast<uint32_t>(end)), U32(7), U32(45), {1}, Str("V"), values}));
    // "Model::Cube" is stored as Cube, 0x00, 0x01, Model.
    const Bytes cube = Cat({{'S'}, U32(11), Str("Cube"), {0x00, 0x01}, Str("Model")});
    EXPECT_EQ(Slice(b, end, 14 + 16), Cat({U32(static_cast<uint32_t>(end + 30)), U32(1), U32(16), {1}, Str("N"), cube}));
}

// The identity scramble as the file format defines it, with the library's
// constants, to check the section end by hand.
void Scramble(unsigned char v[16], const unsigned char k[16])
{
    unsigned char a = 0x5C;
    for (int i = 0; i < 16; ++i) {
        a = static_cast<unsigned char>(a ^ k[i] ^ v[i]);
        v[i] = a;
    }
}

TEST(YMoxFieldFileTest, WritesSectionIdentityPaddingFooterAndTag)
{
    moxtest::TempDir dir;
    std::string path;
    const Bytes b = WriteDocument(dir, [](YMoxFieldFile& f) {
        f.FieldWriteBegin("A");
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
    }, &path);
    ASSERT_EQ(b.size() % 16, 0u);
    // Footer tag and footer from the end.
    const Bytes tag = {'M', 'O', 'X', ' ', 'S', 'e', 'c', 't', 'i', 'o', 'n', ' ', 'T', 'a', 'g', 0x1A};
    EXPECT_EQ(Slice(b, b.size() - 16, 16), tag);
    const size_t footer = b.size() - 144;
    EXPECT_EQ(Le32(b, footer), 0u);      // section 0: length 0
    EXPECT_EQ(Le32(b, footer + 4), 6000u);
    EXPECT_EQ(Slice(b, footer + 8, 120), Bytes(120, 0));

    // The section's null record follows the one document field.
    const size_t p = DocumentStart(b);
    const size_t nullAt = p + 14 + 5;
    EXPECT_EQ(Slice(b, nullAt, 13), Bytes(13, 0));
    const size_t copyAt = nullAt + 13;
    const size_t padding = footer - (copyAt + 16);
    EXPECT_GE(padding, 1u);
    EXPECT_LE(padding, 16u);
    EXPECT_EQ(Slice(b, copyAt + 16, padding), Bytes(padding, 0));

    // Identity copy: "MOX-FieldFile-ID" scrambled with the time text, the
    // mixing text and the time text again.
    const size_t timeAt = Find(b, std::string("\x0c" "CreationTime", 13)) + 1;
    ASSERT_NE(timeAt, std::string::npos);
    const std::string stamp(reinterpret_cast<const char*>(&b[timeAt + 12 + 5]), 23);
    int y, mo, d, h, mi, s, ms;
    ASSERT_EQ(std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d:%d", &y, &mo, &d, &h, &mi, &s, &ms), 7);
    char timeText[40];
    std::snprintf(timeText, sizeof timeText, "%02d%02d%02d%02d%02d%02d%03dM", y % 100, mo, d, h, mi, s, ms);
    unsigned char t[16], mix[16];
    std::memcpy(t, timeText, 16);
    std::memcpy(mix, "Native MOX section identity", 16);
    unsigned char copy[16];
    std::memcpy(copy, "MOX-FieldFile-ID", 16);
    unsigned char id[16];
    std::memcpy(id, copy, 16);
    Scramble(id, t);
    Scramble(copy, t);
    Scramble(copy, mix);
    Scramble(copy, t);
    EXPECT_EQ(Slice(b, copyAt, 16), Bytes(copy, copy + 16));
    // "FileId" holds the constant scrambled once with the time text.
    const size_t idAt = Find(b, "FileId");
    EXPECT_EQ(Slice(b, idAt + 6, 5), Cat({{'R'}, U32(16)}));
    EXPECT_EQ(Slice(b, idAt + 11, 16), Bytes(id, id + 16));
}

TEST(YMoxFieldFileTest, WritesFixedIdentityBytesForAFixedCreationTime)
{
    // 2024-01-02 03:04:05.006 gives the time text "240102030405006M"; the
    // bytes below were worked out by hand from the scramble chain.
    moxtest::TempDir dir;
    const std::string path = dir.File("fixed.mox");
    YMoxCreationTime t;
    t.mYear = 2024, t.mMonth = 1, t.mDay = 2, t.mHour = 3, t.mMinute = 4, t.mSecond = 5, t.mMillisecond = 6;
    {
        YMoxFieldFile f;
        f.SetCreationTime(t);
        ASSERT_TRUE(f.CreateFile(path.c_str(), true));
        ASSERT_TRUE(f.ProjectClose());
    }
    const Bytes b = ReadBytes(path);
    const Bytes fileId = {0x23, 0x58, 0x30, 0x2C, 0x5A, 0x01, 0x54, 0x0B,
                          0x5F, 0x2D, 0x74, 0x2D, 0x78, 0x65, 0x1A, 0x13};
    const Bytes copy = {0x5F, 0x63, 0x1F, 0x27, 0x32, 0x41, 0x44, 0x04,
                        0x57, 0x75, 0x07, 0x2E, 0x1F, 0x28, 0x77, 0x29};
    const size_t id = Find(b, "\x06" "FileId") - 12;
    // FileId: 13 + 6 + 21 bytes; CreationTime: 13 + 12 + 28; Creator: 13 + 7 + 39.
    const size_t time = id + 40, creator = time + 53, nullAt = creator + 59;
    EXPECT_EQ(Slice(b, id, 40), Cat({U32(static_cast<uint32_t>(time)), U32(1), U32(21), {6}, Str("FileId"),
                                     {'R'}, U32(16), fileId}));
    EXPECT_EQ(Slice(b, time, 53), Cat({U32(static_cast<uint32_t>(creator)), U32(1), U32(28), {12},
                                       Str("CreationTime"), {'S'}, U32(23), Str("2024-01-02 03:04:05:006")}));
    EXPECT_EQ(Slice(b, creator, 59), Cat({U32(static_cast<uint32_t>(nullAt)), U32(1), U32(39), {7}, Str("Creator"),
                                          {'S'}, U32(34), Str("MOX SDK/MOX Plugins build 0.1.0+01")}));
    EXPECT_EQ(Slice(b, nullAt, 13), Bytes(13, 0));
    EXPECT_EQ(Slice(b, nullAt + 13, 16), copy);
    const size_t footer = nullAt + 13 + 16 + (16 - (nullAt + 13 + 16) % 16);
    EXPECT_EQ(b.size(), footer + 144);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.GetCreationTime().mMillisecond, 6);
}

TEST(YMoxFieldFileTest, PadsAnAlignedSectionEndWithSixteenBytes)
{
    // Over sixteen lengths of one string the section end lands once on a
    // multiple of 16: that section gets 16 bytes of padding, never 0.
    moxtest::TempDir dir;
    bool sawSixteen = false;
    for (int n = 0; n < 16; ++n) {
        const Bytes b = WriteDocument(dir, [n](YMoxFieldFile& f) {
            f.FieldWriteBegin("S");
            f.FieldWriteString(std::string(static_cast<size_t>(n), 'x').c_str());
            f.FieldWriteEnd();
        });
        const size_t copyAt = DocumentStart(b) + 14 + 5 + static_cast<size_t>(n) + 13;
        const size_t footer = b.size() - 144;
        const size_t padding = footer - (copyAt + 16);
        EXPECT_GE(padding, 1u);
        EXPECT_LE(padding, 16u);
        EXPECT_EQ(Slice(b, copyAt + 16, padding), Bytes(padding, 0));
        sawSixteen = sawSixteen || padding == 16;
    }
    EXPECT_TRUE(sawSixteen);
}

// --- hand-built files ---------------------------------------------------------------

struct RecordWriter {
    bool swap;
    Bytes out;
    void U32At(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + (swap ? 3 - i : i)] = static_cast<unsigned char>(v >> (8 * i));
    }
    void Put32(uint32_t v)
    {
        out.resize(out.size() + 4);
        U32At(out.size() - 4, v);
    }
    void Put64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * (swap ? 7 - i : i))));
    }
    size_t Begin(const std::string& name, uint32_t count, uint32_t length)
    {
        const size_t at = out.size();
        Put32(0);
        Put32(count);
        Put32(length);
        out.push_back(static_cast<unsigned char>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        return at;
    }
    void End(size_t at) { U32At(at, static_cast<uint32_t>(out.size())); }
    void Null() { out.insert(out.end(), 13, 0); }
    // A writer that has written the header of a legacy file (version 6000,
    // no header extension) in the given byte order.
    static RecordWriter Legacy(bool swap)
    {
        RecordWriter w{swap, {}};
        const std::string magic = "Vostrel MOX Binary  ";
        w.out.assign(magic.begin(), magic.end());
        w.out.push_back(0x00);
        w.out.push_back(0x1A);
        w.out.push_back(swap ? 1 : 0);
        w.Put32(6000);
        return w;
    }
};

// A legacy file (no header extension, no identity, no footer) in either byte
// order with the same values.
Bytes HandBuiltFile(bool bigEndian)
{
    RecordWriter w = RecordWriter::Legacy(bigEndian);

    size_t r = w.Begin("Numbers", 4, 5 + 5 + 9 + 9);
    w.out.push_back('I');
    w.Put32(0x01020304);
    w.out.push_back('F');
    float f = -0.75f;
    uint32_t fb;
    std::memcpy(&fb, &f, 4);
    w.Put32(fb);
    w.out.push_back('L');
    w.Put64(0x1122334455667788ULL);
    w.out.push_back('D');
    double d = 1234.5;
    uint64_t db;
    std::memcpy(&db, &d, 8);
    w.Put64(db);
    w.End(r);

    r = w.Begin("Name", 1, 5 + 11);
    w.out.push_back('S');
    w.Put32(11);
    for (char c : std::string("Cube\0\1Model", 11))
        w.out.push_back(static_cast<unsigned char>(c));
    w.End(r);

    r = w.Begin("Parent", 0, 0);
    size_t c = w.Begin("Child", 1, 5);
    w.out.push_back('I');
    w.Put32(7);
    w.End(c);
    w.Null();
    w.End(r);
    w.Null();
    return w.out;
}

void ExpectHandBuiltValues(YMoxFieldFile& f)
{
    ASSERT_TRUE(f.FieldReadBegin("Numbers"));
    EXPECT_EQ(f.FieldReadGetType(), 'I');
    EXPECT_EQ(f.FieldReadInt(), 0x01020304);
    EXPECT_EQ(f.FieldReadFloat(), -0.75f);
    EXPECT_EQ(static_cast<uint64_t>(f.FieldReadInt64()), 0x1122334455667788ULL);
    EXPECT_EQ(f.FieldReadDouble(), 1234.5);
    f.FieldReadEnd();
    EXPECT_STREQ(f.FieldReadNamedString("Name", ""), "Model::Cube");
    ASSERT_TRUE(f.FieldReadBegin("Parent"));
    ASSERT_TRUE(f.FieldReadIsBlock());
    ASSERT_TRUE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.FieldReadNamedInt("Child", -1), 7);
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
}

TEST(YMoxFieldFileTest, ReadsBigEndianRecords)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const Bytes file = HandBuiltFile(big);
        YMoxFieldFile f;
        ASSERT_TRUE(f.OpenMemory(file.data(), static_cast<int64_t>(file.size()))) << f.GetLastErrorString();
        EXPECT_EQ(f.IsByteSwapped(), big);
        EXPECT_EQ(f.GetFileVersion(), 6000);
        ExpectHandBuiltValues(f);
    }
}

TEST(YMoxFieldFileTest, AppendsToBigEndianFileInItsByteOrder)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("big.mox");
    WriteBytes(path, HandBuiltFile(true));
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        ASSERT_TRUE(f.FinishSection()); // upgrades the legacy section
        ASSERT_TRUE(f.AppendSection());
        f.FieldWriteBegin("Added");
        f.FieldWriteInt(0x0A0B0C0D);
        f.FieldWriteDouble(-6.5);
        YMoxValueWriter w(f);
        w.Int(0x01020304);
        w.Int(0x05060708);
        w.Finish();
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose()) << f.GetLastErrorString();
    }
    const Bytes b = ReadBytes(path);
    ASSERT_EQ(b.size() % 16, 0u);
    // The appended footer's length and version are big-endian words.
    const size_t footer = b.size() - 144;
    EXPECT_EQ(Slice(b, footer + 4, 4), (Bytes{0, 0, 0x17, 0x70}));
    const size_t added = Find(b, "Added");
    ASSERT_NE(added, std::string::npos);
    EXPECT_EQ(Slice(b, added + 5, 5), (Bytes{'I', 0x0A, 0x0B, 0x0C, 0x0D}));
    // A value writer's values too.
    EXPECT_EQ(Slice(b, added + 5 + 5 + 9, 10), (Bytes{'I', 0x01, 0x02, 0x03, 0x04, 'I', 0x05, 0x06, 0x07, 0x08}));
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_TRUE(f.IsByteSwapped());
    ExpectHandBuiltValues(f);
    EXPECT_TRUE(f.FinishSection());
    ASSERT_EQ(f.GetSectionCount(), 1);
    ASSERT_TRUE(f.SelectAppendedSection(0)) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("Added"));
    EXPECT_EQ(f.FieldReadInt(), 0x0A0B0C0D);
    EXPECT_EQ(f.FieldReadDouble(), -6.5);
    EXPECT_EQ(f.FieldReadInt(), 0x01020304);
    EXPECT_EQ(f.FieldReadInt(), 0x05060708);
}

TEST(YMoxFieldFileTest, RefusesDamagedRecords)
{
    const Bytes good = HandBuiltFile(false);
    const size_t first = 27; // "Numbers" record
    // Its values start at byte 47 and end at 75.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"end offset going backwards", first, 10, "record ends before the end of its values at byte 27 in 'Numbers'"},
        {"end offset past the file", first, 100000, "record ends past its block at byte 27 in 'Numbers'"},
        {"end offset before its values", first, static_cast<uint32_t>(first + 14),
         "record ends before the end of its values at byte 27 in 'Numbers'"},
        {"value list longer than the record", first + 8, 200,
         "record ends before the end of its values at byte 27 in 'Numbers'"},
        {"absurd value count", first + 4, 0x7FFFFFFF, "value list shorter than its count at byte 75 in 'Numbers'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        for (int i = 0; i < 4; ++i)
            bad[c.at + i] = static_cast<unsigned char>(c.value >> (8 * i));
        YMoxFieldFile f;
        EXPECT_FALSE(f.OpenMemory(bad.data(), static_cast<int64_t>(bad.size())));
        EXPECT_EQ(f.GetLastErrorID(), 0);
        EXPECT_EQ(std::string(f.GetLastErrorString()), std::string("File is corrupted : ") + c.message);
    }
    // An unknown value letter.
    Bytes bad = good;
    bad[first + 13 + 7] = 'Q';
    YMoxFieldFile f;
    EXPECT_FALSE(f.OpenMemory(bad.data(), static_cast<int64_t>(bad.size())));
    EXPECT_EQ(f.GetLastErrorID(), 0);
    EXPECT_STREQ(f.GetLastErrorString(), "File is corrupted : unknown value letter at byte 47 in 'Numbers'");
}

TEST(YMoxFieldFileTest, RefusesNestedBlockPastItsRecord)
{
    Bytes bad = HandBuiltFile(false);
    // The child's end offset points past the parent record.
    const size_t child = Find(bad, "Child") - 13;
    const uint32_t past = static_cast<uint32_t>(bad.size() - 13);
    for (int i = 0; i < 4; ++i)
        bad[child + i] = static_cast<unsigned char>(past >> (8 * i));
    YMoxFieldFile f;
    ASSERT_TRUE(f.OpenMemory(bad.data(), static_cast<int64_t>(bad.size())));
    ASSERT_TRUE(f.FieldReadBegin("Parent"));
    EXPECT_FALSE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.GetLastErrorID(), 0);
    f.FieldReadBlockEnd();
    EXPECT_EQ(f.FieldReadNamedInt("Numbers", -1), 0x01020304);
}

// --- reading rules -----------------------------------------------------------------------

TEST(YMoxFieldFileTest, ReadsOccurrencesInOrderIgnoringCase)
{
    moxtest::TempDir dir;
    std::string path;
    WriteDocument(dir, [](YMoxFieldFile& f) {
        for (int i = 0; i < 3; ++i) {
            f.FieldWriteBegin(i == 1 ? "VERSION" : "Version");
            f.FieldWriteInt(10 + i);
            f.FieldWriteEnd();
        }
        f.FieldWriteBegin("Wide");
        f.FieldWriteInt64(0x100000005LL);
        f.FieldWriteInt(3);
        f.FieldWriteString("Model::");
        f.FieldWriteString("plain");
        f.FieldWriteEnd();
        f.FieldWriteBegin("Span");
        f.FieldWriteTimeSpan(YTimeSpan(YTime(5), YTime(-7)));
        f.FieldWriteEnd();
    }, &path);

    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(f.FieldReadGetInstanceCount("version"), 3);
    EXPECT_EQ(f.FieldReadNamedInt("Version", -1), 10);
    EXPECT_EQ(f.FieldReadNamedInt("version", -1), 11);
    EXPECT_EQ(f.FieldReadNamedInt("Version", -1), 12);
    EXPECT_EQ(f.FieldReadNamedInt("Version", -1), -1);
    f.FieldReadRewind();
    EXPECT_EQ(f.FieldReadNamedInt("Version", -1), 10);

    ASSERT_TRUE(f.FieldReadBegin("Wide"));
    EXPECT_EQ(f.FieldReadGetValueCount(), 4);
    EXPECT_EQ(f.FieldReadGetType(), 'L');
    EXPECT_EQ(f.FieldReadInt(), 5); // low 32 bits of an 'L'
    EXPECT_EQ(f.FieldReadDouble(), 0.0); // an 'I' read as double
    EXPECT_EQ(f.FieldReadGetRemainingCount(), 2);
    EXPECT_STREQ(f.FieldReadString(), "Model::");
    EXPECT_STREQ(f.FieldReadString(), "plain");
    EXPECT_EQ(f.FieldReadInt(), 0); // past the last value
    EXPECT_EQ(f.FieldReadGetType(), 'S');
    f.FieldReadEnd();

    const YTimeSpan span = f.FieldReadNamedTimeSpan("Span");
    EXPECT_EQ(span.GetStart().Get(), 5);
    EXPECT_EQ(span.GetStop().Get(), -7);

    // Names in case-insensitive order.
    ASSERT_EQ(f.FieldReadGetNameCount(), 6); // FileId, CreationTime, Creator, Version, Wide, Span
    EXPECT_STREQ(f.FieldReadGetName(0), "CreationTime");
    EXPECT_STREQ(f.FieldReadGetName(100), "");
}

// A legacy file whose records "S" hold one string each, in order, and whose
// other records carry the given names (one 'I' value: their index).
Bytes StringsAndNamesFile(const std::vector<std::string>& strings, const std::vector<std::string>& names)
{
    RecordWriter w = RecordWriter::Legacy(false);
    for (const std::string& text : strings) {
        const size_t r = w.Begin("S", 1, static_cast<uint32_t>(5 + text.size()));
        w.out.push_back('S');
        w.Put32(static_cast<uint32_t>(text.size()));
        w.out.insert(w.out.end(), text.begin(), text.end());
        w.End(r);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t r = w.Begin(names[i], 1, 5);
        w.out.push_back('I');
        w.Put32(static_cast<uint32_t>(i));
        w.End(r);
    }
    w.Null();
    return w.out;
}

TEST(YMoxFieldFileTest, ReadsStringsOfEveryShortLength)
{
    // Every length up to past the word-wise scan, each also with a zero
    // byte inside (the text stops there) at its start, middle and end, and
    // with a packed name ("after", 0, 1, "before"): around its middle, and
    // for the strings copied a word at a time (up to 20 bytes) at every
    // place.
    std::vector<std::string> strings, expected;
    for (size_t n = 1; n <= 80; ++n) {
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text += static_cast<char>('a' + (i * 7 + n) % 26);
        strings.push_back(text);
        expected.push_back(text);
        for (size_t zero : {size_t{0}, n / 2, n - 1}) {
            std::string cut = text;
            cut[zero] = '\0';
            strings.push_back(cut);
            expected.push_back(text.substr(0, zero));
        }
        const size_t firstPlace = n <= 20 ? 0 : n / 2;
        const size_t lastPlace = n <= 20 ? n : n / 2 + 2;
        for (size_t zero = firstPlace; zero + 1 < lastPlace; ++zero) {
            std::string packed = text;
            packed[zero] = '\0';
            packed[zero + 1] = '\1';
            strings.push_back(packed);
            expected.push_back(text.substr(zero + 2) + "::" + text.substr(0, zero));
        }
    }
    const Bytes file = StringsAndNamesFile(strings, {});
    YMoxFieldFile f;
    ASSERT_TRUE(f.OpenMemory(file.data(), static_cast<int64_t>(file.size()))) << f.GetLastErrorString();
    // Each occurrence keeps its own copy: all stay readable together.
    std::vector<const char*> read;
    for (size_t i = 0; i < strings.size(); ++i)
        read.push_back(f.FieldReadNamedString("S", "absent"));
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(read[i], expected[i]) << "string " << i;
}

TEST(YMoxFieldFileTest, GroupsRecordsByNameIgnoringCaseAtEveryLength)
{
    // Each length: a name, the same in capitals (one field with it), and
    // the name with its first or its last letter changed (fields of their
    // own). Alone in a block (names compared in turn) and all together
    // (names found through a hash table).
    std::vector<std::string> all;
    std::vector<std::vector<std::string>> files;
    for (size_t n = 1; n <= 20; ++n) {
        std::string name;
        for (size_t i = 0; i < n; ++i)
            name += static_cast<char>('a' + (i * 3 + n) % 26);
        std::string upper = name, first = name, last = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(c - 32); });
        first[0] = '_';
        last[n - 1] = '_';
        files.push_back({name, upper, first, last});
        all.insert(all.end(), {name, upper, first, last});
    }
    files.push_back(all);
    for (const std::vector<std::string>& names : files) {
        SCOPED_TRACE(names.size() > 4 ? "all lengths" : names[0]);
        const Bytes file = StringsAndNamesFile({}, names);
        YMoxFieldFile f;
        ASSERT_TRUE(f.OpenMemory(file.data(), static_cast<int64_t>(file.size()))) << f.GetLastErrorString();
        for (size_t i = 0; i < names.size(); i += 4) {
            SCOPED_TRACE(names[i]);
            const size_t n = names[i].size();
            EXPECT_EQ(f.FieldReadGetInstanceCount(names[i].c_str()), 2);
            EXPECT_EQ(f.FieldReadNamedInt(names[i + 1].c_str(), -1), static_cast<int>(i));
            EXPECT_EQ(f.FieldReadNamedInt(names[i].c_str(), -1), static_cast<int>(i + 1));
            EXPECT_EQ(f.FieldReadGetInstanceCount(names[i + 2].c_str()), n > 1 ? 1 : 2);
            if (n > 1) {
                EXPECT_EQ(f.FieldReadNamedInt(names[i + 2].c_str(), -1), static_cast<int>(i + 2));
                EXPECT_EQ(f.FieldReadNamedInt(names[i + 3].c_str(), -1), static_cast<int>(i + 3));
            }
        }
    }
}

TEST(YMoxFieldFileTest, GroupsRecordsByNameWithACaseOrByteChangeAtEveryPlace)
{
    // Names are compared word-wise before folding: a name of each length
    // with one letter in capitals at each place shares its field, and with
    // one byte changed at each place has a field of its own. Three names
    // to a block (compared in turn) and a whole length to one (hash table).
    for (size_t n = 1; n <= 20; ++n) {
        std::string name;
        for (size_t i = 0; i < n; ++i)
            name += static_cast<char>('a' + (i * 3 + n) % 26);
        std::vector<std::string> all = {name};
        std::vector<std::vector<std::string>> files;
        for (size_t i = 0; i < n; ++i) {
            std::string upper = name, other = name;
            upper[i] = static_cast<char>(upper[i] - 32);
            other[i] = '_';
            files.push_back({name, upper, other});
            all.insert(all.end(), {upper, other});
        }
        files.push_back(all);
        for (const std::vector<std::string>& names : files) {
            SCOPED_TRACE(names.size() > 3 ? name + ", all places" : names[1]);
            const Bytes file = StringsAndNamesFile({}, names);
            YMoxFieldFile f;
            ASSERT_TRUE(f.OpenMemory(file.data(), static_cast<int64_t>(file.size()))) << f.GetLastErrorString();
            const int same = static_cast<int>(names.size() + 1) / 2;
            EXPECT_EQ(f.FieldReadGetInstanceCount(name.c_str()), same);
            for (size_t k = 1; k < names.size(); ++k) {
                SCOPED_TRACE(names[k]);
                EXPECT_EQ(f.FieldReadGetInstanceCount(names[k].c_str()), k % 2 == 1 ? same : 1);
            }
        }
    }
}

TEST(YMoxFieldFileTest, ArrayReadsTakeAValueOfAnotherKindAnywhere)
{
    // Runs of one kind are taken several values at a time: a value of
    // another kind among doubles, at any place of arrays of every short
    // count, is still read as the single read reads it, and so are the
    // doubles after it. An 'L' has a double's size, so only its letter
    // tells it apart (read as 0); a float is widened.
    moxtest::TempDir dir;
    std::string path;
    WriteDocument(dir, [](YMoxFieldFile& f) {
        for (bool wide : {true, false}) {
            for (int n = 1; n <= 12; ++n) {
                for (int odd = 0; odd < n; ++odd) {
                    f.FieldWriteBegin("A");
                    for (int k = 0; k < n; ++k) {
                        if (k != odd)
                            f.FieldWriteDouble(0.25 + k);
                        else if (wide)
                            f.FieldWriteInt64(0x3FF0000000000000LL); // the bits of 1.0
                        else
                            f.FieldWriteFloat(0.5f + static_cast<float>(k));
                    }
                    f.FieldWriteEnd();
                }
            }
        }
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    for (bool wide : {true, false}) {
        for (int n = 1; n <= 12; ++n) {
            for (int odd = 0; odd < n; ++odd) {
                SCOPED_TRACE(std::to_string(n) + " values, " + (wide ? "'L'" : "'F'") + " at " + std::to_string(odd));
                std::vector<double> read(static_cast<size_t>(n) + 1, -1.0);
                f.FieldReadNamedDoubleArray("A", read.data(), nullptr, n + 1);
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ(read[static_cast<size_t>(k)], k != odd ? 0.25 + k : wide ? 0.0 : 0.5 + k) << k;
                EXPECT_EQ(read[static_cast<size_t>(n)], 0.0); // past the last value
            }
        }
    }
}

TEST(YMoxFieldFileTest, ArrayReadsOfShortValuesAtTheFileEndStayInTheirList)
{
    // A double array read of a record of one-byte values, the last of the
    // file, from a buffer of exactly the file's size: the run of doubles
    // must not look for letters where doubles would be (past the eight
    // bytes of the list, past the null record, past the buffer). Each value
    // is read as its own single read reads it.
    for (int count : {4, 5, 8}) {
        SCOPED_TRACE(count);
        RecordWriter w = RecordWriter::Legacy(false);
        const size_t r = w.Begin("A", static_cast<uint32_t>(count), static_cast<uint32_t>(2 * count));
        for (int k = 0; k < count; ++k) {
            w.out.push_back('C');
            w.out.push_back(static_cast<unsigned char>('1' + k));
        }
        w.End(r);
        w.Null();
        std::unique_ptr<unsigned char[]> exact(new unsigned char[w.out.size()]);
        std::memcpy(exact.get(), w.out.data(), w.out.size());

        YMoxFieldFile one;
        ASSERT_TRUE(one.OpenMemory(exact.get(), static_cast<int64_t>(w.out.size()))) << one.GetLastErrorString();
        ASSERT_TRUE(one.FieldReadBegin("A"));
        std::vector<double> expected;
        for (int k = 0; k < count; ++k)
            expected.push_back(one.FieldReadDouble());
        one.FieldReadEnd();

        YMoxFieldFile f;
        ASSERT_TRUE(f.OpenMemory(exact.get(), static_cast<int64_t>(w.out.size()))) << f.GetLastErrorString();
        std::vector<double> read(static_cast<size_t>(count), -1.0);
        f.FieldReadNamedDoubleArray("A", read.data(), nullptr, count);
        EXPECT_EQ(read, expected);
    }
}

TEST(YMoxFieldFileTest, FindsOnlyWholeNames)
{
    std::vector<std::string> few = {"Version", "Ver", "VersionB", std::string("Ab\0", 3), "Ab"};
    std::vector<std::string> many = few;
    for (int i = 0; i < 20; ++i)
        many.push_back("Name" + std::to_string(i));
    // Few names are compared in turn, many are found through a hash table.
    for (const std::vector<std::string>* names : {&few, &many}) {
        SCOPED_TRACE(names->size());
        const Bytes file = StringsAndNamesFile({}, *names);
        YMoxFieldFile f;
        ASSERT_TRUE(f.OpenMemory(file.data(), static_cast<int64_t>(file.size()))) << f.GetLastErrorString();
        const struct {
            const char* asked;
            int index; // -1: absent
        } cases[] = {
            {"Version", 0}, {"VERSION", 0}, {"ver", 1}, {"versionb", 2}, {"Vers", -1},
            {"VersionBC", -1}, {"Versio", -1}, {"Ab", 4}, {"A", -1}, {"", -1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.asked);
            // Asked twice: the second time the last name found is tried first.
            for (int twice = 0; twice < 2; ++twice) {
                EXPECT_EQ(f.FieldReadNamedInt(c.asked, -1), c.index);
                f.FieldReadRewind();
            }
        }
    }
}

TEST(YMoxFieldFileTest, StopsWritingAfterFirstError)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("e.mox");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
    f.FieldWriteInt(1); // no field open
    EXPECT_EQ(f.GetLastErrorID(), 10);
    EXPECT_STREQ(f.GetLastErrorString(), "Write field error : Field not opened");
    f.FieldWriteBegin("Later");
    f.FieldWriteString(nullptr);
    EXPECT_STREQ(f.GetLastErrorString(), "Write field error : Field not opened");
    EXPECT_FALSE(f.ProjectClose()); // the file was left unfinished
    EXPECT_EQ(Find(ReadBytes(path), "Later"), std::string::npos);

    YMoxFieldFile g;
    ASSERT_TRUE(g.ProjectCreate(path.c_str(), true));
    g.FieldWriteBegin("A");
    g.FieldWriteBegin("B");
    EXPECT_EQ(g.GetLastErrorID(), 10);
    EXPECT_STREQ(g.GetLastErrorString(), "Begin Field error last field not closed");
    EXPECT_FALSE(g.ProjectClose()); // the error is reported by the close too

    YMoxFieldFile h;
    ASSERT_TRUE(h.ProjectCreate(path.c_str(), true));
    h.FieldWriteBegin(std::string(256, 'n').c_str());
    EXPECT_EQ(h.GetLastErrorID(), 10);
}

// The bytes of the named field's raw value.
Bytes NamedRaw(YMoxFieldFile& f, const char* name)
{
    uint32_t n = 0;
    const unsigned char* p = static_cast<const unsigned char*>(f.FieldReadNamedRaw(name, &n));
    return p ? Bytes(p, p + n) : Bytes();
}

TEST(YMoxFieldFileTest, EmbedsAFileOnce)
{
    moxtest::TempDir dir;
    const std::string media = dir.File("clip.avi");
    WriteBytes(media, Bytes{9, 8, 7, 6});
    std::string path;
    WriteDocument(dir, [&](YMoxFieldFile& f) {
        for (int i = 0; i < 2; ++i) {
            f.FieldWriteBegin("Content");
            EXPECT_TRUE(f.FieldWriteEmbeddedFile(media.c_str(), nullptr));
            f.FieldWriteEnd();
        }
        f.FieldWriteBegin("Missing");
        EXPECT_FALSE(f.FieldWriteEmbeddedFile(dir.File("none").c_str(), nullptr));
        f.FieldWriteEnd();
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(NamedRaw(f, "Content"), (Bytes{9, 8, 7, 6}));
    ASSERT_TRUE(f.FieldReadBegin("Content"));
    EXPECT_EQ(f.FieldReadGetValueCount(), 0);
}

TEST(YMoxFieldFileTest, EmbedsRelativeNamesFromTheProjectFolder)
{
    moxtest::TempDir dir;
    // A file of the same relative name in the process's current folder must
    // never be taken.
    const std::string name = "embed_probe_" + std::to_string(reinterpret_cast<uintptr_t>(&dir) % 100000) + ".bin";
    WriteBytes(name, Bytes{6, 6, 6});
    WriteBytes("cwd_" + name, Bytes{6, 6, 6});
    WriteBytes(dir.File(name), Bytes{1, 2, 3, 4});
    std::string path;
    WriteDocument(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("Content");
        EXPECT_TRUE(f.FieldWriteEmbeddedFile(name.c_str(), nullptr));
        f.FieldWriteEnd();
        // A name found only in the current folder is not embedded.
        f.FieldWriteBegin("Other");
        EXPECT_FALSE(f.FieldWriteEmbeddedFile(("x_" + name).c_str(), ("cwd_" + name).c_str()));
        f.FieldWriteEnd();
    }, &path);
    std::remove(name.c_str());
    std::remove(("cwd_" + name).c_str());
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(NamedRaw(f, "Content"), (Bytes{1, 2, 3, 4}));
}

TEST(YMoxFieldFileTest, ReadsLargeFilesAcrossReadWindows)
{
    // Several megabytes: values, long strings and a raw value of three
    // megabytes read back whole.
    moxtest::TempDir dir;
    std::string path;
    const std::string text(70000, 'q');
    std::vector<unsigned char> big(3 << 20);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i * 7);
    WriteDocument(dir, [&](YMoxFieldFile& f) {
        for (int i = 0; i < 200; ++i) {
            f.FieldWriteBegin("Row");
            for (int k = 0; k < 1000; ++k)
                f.FieldWriteDouble(i * 1000.0 + k);
            f.FieldWriteString(text.c_str());
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("Inner");
            f.FieldWriteInt(i);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
        }
        f.FieldWriteBegin("Big");
        f.FieldWriteRaw(big.data(), static_cast<uint32_t>(big.size()));
        f.FieldWriteEnd();
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    uint32_t n = 0;
    const unsigned char* raw = static_cast<const unsigned char*>(f.FieldReadNamedRaw("Big", &n));
    ASSERT_EQ(n, big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), raw));
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(f.FieldReadBegin("Row"));
        bool same = true;
        for (int k = 0; k < 1000; ++k)
            same = same && f.FieldReadDouble() == i * 1000.0 + k;
        EXPECT_TRUE(same) << i;
        EXPECT_EQ(f.FieldReadString(), text);
        ASSERT_TRUE(f.FieldReadBlockBegin());
        EXPECT_EQ(f.FieldReadNamedInt("Inner", -1), i);
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
    }
}

} // namespace

namespace {

// The operations the animation curves store and read themselves through, in
// both encodings; reads without a selected field give the neutral values.
TEST(YMoxFieldFileTest, ServesTheCurveStorageOperations)
{
    moxtest::TempDir dir;
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const std::string path = dir.File(binary ? "curve_b.mox" : "curve_a.mox");
        {
            YMoxFieldFile f;
            ASSERT_TRUE(f.ProjectCreate(path.c_str(), binary));
            f.FieldWriteBegin("Channel");
            f.FieldWriteString("T");
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("Key");
            f.FieldWriteTime(YTime(46186158000LL * 3 / 2));
            f.FieldWriteDouble(0.25);
            f.FieldWriteChar('L');
            f.FieldWriteInt(-3);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
            ASSERT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
            ASSERT_TRUE(f.ProjectClose());
        }
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        EXPECT_EQ(f.IsBinary(), binary);
        EXPECT_EQ(f.GetSectionVersion(f.GetSelectedSection()), 6000);
        EXPECT_EQ(f.GetSectionVersion(7), 0);
        // Nothing selected yet.
        EXPECT_EQ(f.FieldReadGetType(), 'S');
        EXPECT_EQ(f.FieldReadGetRemainingCount(), 0);
        EXPECT_EQ(f.FieldReadChar(), 0);
        EXPECT_EQ(f.FieldReadDouble(), 0.0);
        EXPECT_FALSE(f.FieldReadBegin("Missing"));
        EXPECT_EQ(f.FieldReadNamedInt("Missing", 17), 17);
        EXPECT_EQ(f.FieldReadNamedChar("Missing", 'q'), 'q');
        EXPECT_STREQ(f.FieldReadNamedString("Missing", "dflt"), "dflt");

        ASSERT_TRUE(f.FieldReadBegin("Channel"));
        EXPECT_STREQ(f.FieldReadString(), "T");
        ASSERT_TRUE(f.FieldReadBlockBegin());
        ASSERT_TRUE(f.FieldReadBegin("Key"));
        EXPECT_EQ(f.FieldReadGetRemainingCount(), 4);
        EXPECT_EQ(f.FieldReadGetType(), binary ? 'L' : 'S');
        EXPECT_EQ(f.FieldReadTime().Get(), 46186158000LL * 3 / 2);
        EXPECT_EQ(f.FieldReadDouble(), 0.25);
        EXPECT_EQ(f.FieldReadChar(), 'L');
        f.FieldReadEnd();
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
        EXPECT_FALSE(f.FieldReadBegin("Channel")); // its only occurrence was read
    }
}

} // namespace

TEST(YMoxFieldFileTest, CountsFitOnlyInTheBytesLeftFromTheCurrentBlock)
{
    moxtest::TempDir dir;
    std::string path;
    const Bytes b = WriteDocument(
        dir,
        [](YMoxFieldFile& f) {
            f.FieldWriteBegin("Outer");
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("Count");
            f.FieldWriteInt(3);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
        },
        &path);
    YMoxFieldFile file;
    EXPECT_FALSE(file.FieldReadCountFits(0, 1)); // nothing open
    EXPECT_EQ(file.GetLastErrorID(), YMoxFieldFile::eCountError);
    ASSERT_TRUE(file.ProjectOpen(path.c_str()));
    // The section's block starts behind the header extension record (at
    // byte 27, its end offset first); the nested block behind "Outer"'s
    // header (13 bytes and the 5-byte name).
    const int64_t fromRoot = static_cast<int64_t>(b.size() - Le32(b, 27));
    const int64_t fromOuter = static_cast<int64_t>(b.size() - (DocumentStart(b) + 18));
    struct Case {
        int64_t count, bytesPerItem;
        bool fits;
    };
    const Case atRoot[] = {
        {0, 8, true},
        {fromRoot, 1, true},
        {fromRoot + 1, 1, false},
        {fromRoot / 9 + 1, 9, false},
        {-1, 1, false},
        {1, 0, false},
        {INT64_MAX / 2, 3, false}, // the byte count overflows
    };
    for (const Case& c : atRoot) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.bytesPerItem));
        file.GetError().ClearLastError();
        EXPECT_EQ(file.FieldReadCountFits(c.count, c.bytesPerItem), c.fits);
        EXPECT_EQ(file.GetLastErrorID(), c.fits ? -1 : YMoxFieldFile::eCountError);
    }
    ASSERT_TRUE(file.FieldReadBegin("Outer"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    EXPECT_TRUE(file.FieldReadCountFits(fromOuter, 1));
    EXPECT_FALSE(file.FieldReadCountFits(fromOuter + 1, 1));
    EXPECT_STREQ(file.GetLastErrorString(),
                 ("Count error : " + std::to_string(fromOuter + 1) + " items of 1 bytes, " +
                  std::to_string(fromOuter) + " bytes left in the file")
                     .c_str());
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
}
