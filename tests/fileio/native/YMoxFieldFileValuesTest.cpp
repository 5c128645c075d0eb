// Runs of values written in one call: the same bytes, text and errors as
// the single typed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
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

// A file made at a fixed time, so that two files of one content are equal.
bool Create(YMoxFieldFile& f, const std::string& path, bool binary)
{
    YMoxCreationTime t;
    t.mYear = 2024, t.mMonth = 1, t.mDay = 2, t.mHour = 3, t.mMinute = 4, t.mSecond = 5, t.mMillisecond = 6;
    f.SetCreationTime(t);
    return f.CreateFile(path.c_str(), binary);
}

// The file written by fill into a fresh document of the given encoding.
template <class F>
Bytes Write(const moxtest::TempDir& dir, const char* name, bool binary, F fill)
{
    const std::string path = dir.File(name);
    YMoxFieldFile f;
    EXPECT_TRUE(Create(f, path, binary));
    fill(f);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    EXPECT_TRUE(f.ProjectClose());
    return ReadBytes(path);
}

// Each value through its own typed write.
void WriteOneByOne(YMoxFieldFile& f, const std::vector<YMoxValue>& values)
{
    for (const YMoxValue& v : values) {
        const uint64_t b = v.GetBits();
        switch (v.GetType()) {
        case 'C': f.FieldWriteChar(static_cast<char>(b)); break;
        case 'I': f.FieldWriteInt(static_cast<int32_t>(static_cast<uint32_t>(b))); break;
        case 'L': f.FieldWriteInt64(static_cast<int64_t>(b)); break;
        default: {
            double d;
            std::memcpy(&d, &b, 8);
            f.FieldWriteDouble(d);
        }
        }
    }
}

// Every kind, sizes that do not divide the output buffer's size.
std::vector<YMoxValue> MixedValues(int count)
{
    std::vector<YMoxValue> v;
    for (int i = 0; v.size() < static_cast<size_t>(count); ++i) {
        v.push_back(YMoxValue::Int64(int64_t(i) * 1539538600 - 7));
        v.push_back(YMoxValue::Double(i * 0.25 - 3.0));
        v.push_back(YMoxValue::Char(static_cast<char>('a' + i % 26)));
        v.push_back(YMoxValue::Int(-i));
    }
    v.resize(static_cast<size_t>(count));
    return v;
}

TEST(YMoxFieldFileValuesTest, WritesHandCheckedBytes)
{
    moxtest::TempDir dir;
    const YMoxValue run[] = {YMoxValue::Char('x'), YMoxValue::Int(-2), YMoxValue::Int64(0x0102030405060708LL),
                             YMoxValue::Double(2.5)};
    const Bytes b = Write(dir, "hand.mox", true, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("V");
        f.FieldWriteValues(run, 4);
        f.FieldWriteEnd();
    });
    // The record: end offset, 4 values, 25 bytes of values, the name, the
    // values (letter and little-endian payload each).
    const Bytes values = {'C', 'x',
                          'I', 0xFE, 0xFF, 0xFF, 0xFF,
                          'L', 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                          'D', 0, 0, 0, 0, 0, 0, 0x04, 0x40};
    Bytes tail = {4, 0, 0, 0, 25, 0, 0, 0, 1, 'V'};
    tail.insert(tail.end(), values.begin(), values.end());
    const auto at = std::search(b.begin(), b.end(), tail.begin(), tail.end());
    ASSERT_NE(at, b.end());
    const size_t start = static_cast<size_t>(at - b.begin()) - 4;
    const uint32_t end = b[start] | (b[start + 1] << 8) | (b[start + 2] << 16) | (uint32_t(b[start + 3]) << 24);
    EXPECT_EQ(end, start + 4 + tail.size());
}

TEST(YMoxFieldFileValuesTest, WritesWhatTheSingleWritesWrite)
{
    moxtest::TempDir dir;
    // Runs across many output buffers, and a run of one value; in both
    // encodings.
    const std::vector<YMoxValue> values = MixedValues(200001);
    for (bool binary : {true, false}) {
        const Bytes single = Write(dir, "single.mox", binary, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Run");
            WriteOneByOne(f, values);
            f.FieldWriteEnd();
            f.FieldWriteBegin("One");
            WriteOneByOne(f, {values[1]});
            f.FieldWriteEnd();
        });
        const Bytes run = Write(dir, "run.mox", binary, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Run");
            f.FieldWriteValues(values.data(), 7);
            f.FieldWriteValues(values.data() + 7, values.size() - 7);
            f.FieldWriteEnd();
            f.FieldWriteBegin("One");
            f.FieldWriteValues(&values[1], 1);
            f.FieldWriteEnd();
        });
        EXPECT_EQ(single.size(), run.size()) << binary;
        EXPECT_TRUE(single == run) << binary;
    }
}

TEST(YMoxFieldFileValuesTest, FailsAsTheSingleWritesFail)
{
    moxtest::TempDir dir;
    // Enough values to fill the output buffer, which a write that went on
    // after the error would flush.
    const std::vector<YMoxValue> values = MixedValues(100000);
    struct Case {
        const char* name;
        void (*before)(YMoxFieldFile&);
    };
    const Case cases[] = {
        {"no field open", [](YMoxFieldFile&) {}},
        {"after an error",
         [](YMoxFieldFile& f) {
             f.FieldWriteBegin("A");
             f.FieldWriteBegin("B");
         }},
        {"raw value unfinished",
         [](YMoxFieldFile& f) {
             f.FieldWriteBegin("R");
             static_cast<void>(f.FieldWriteRawHeader(4));
         }},
    };
    for (const Case& c : cases) {
        std::string texts[2];
        Bytes files[2];
        for (int way = 0; way < 2; ++way) {
            const std::string path = dir.File(way ? "run.mox" : "single.mox");
            YMoxFieldFile f;
            ASSERT_TRUE(Create(f, path, true));
            c.before(f);
            if (way)
                f.FieldWriteValues(values.data(), values.size());
            else
                WriteOneByOne(f, values);
            texts[way] = f.GetLastErrorString();
            EXPECT_FALSE(f.ProjectClose()) << c.name;
            files[way] = ReadBytes(path);
        }
        EXPECT_NE(texts[0], "") << c.name;
        EXPECT_EQ(texts[0], texts[1]) << c.name;
        EXPECT_TRUE(files[0] == files[1]) << c.name;
    }
}

} // namespace
