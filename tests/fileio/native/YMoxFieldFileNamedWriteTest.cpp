// Named writes (WriteField, WriteFieldArray): the bytes of a field begun,
// filled and ended by hand, and the value the matching named read returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Binary mode keeps every byte as stored, with no line-end translation. A path that cannot be
// opened gives an empty vector, not an error.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file written by fill, made at a fixed time so that two files of one
// content are equal.
Bytes Write(const moxtest::TempDir& dir, const char* name, bool binary,
            const std::function<void(YMoxFieldFile&)>& fill)
{
    const std::string path = dir.File(name);
    YMoxFieldFile f;
    YMoxCreationTime t;
    t.mYear = 2024, t.mMonth = 1, t.mDay = 2, t.mHour = 3, t.mMinute = 4, t.mSecond = 5, t.mMillisecond = 6;
    f.SetCreationTime(t);
    EXPECT_TRUE(f.CreateFile(path.c_str(), binary));
    fill(f);
    // Checked before the close, so a failure here comes from creating the file or from fill, not
    // from finishing it. An ID of -1 means that no error is recorded.
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    EXPECT_TRUE(f.ProjectClose());
    // Read only after ProjectClose, because until then the file on disk may lack its last bytes.
    return ReadBytes(path);
}

// The stop is twice the start, so a write or read that swaps the two, or stores one of them twice,
// shows up.
const YTimeSpan kSpan(YTime(46186158000LL), YTime(92372316000LL));

// Each named write beside the three calls it stands for.
struct Case {
    const char* what;
    std::function<void(YMoxFieldFile&)> named;
    std::function<void(YMoxFieldFile&)> byHand;
};

// The argument's type picks the WriteField overload, so the literals matter: 0.5 without its f
// would test the double write instead. The last case passes a null array with a count of 4 and
// expects a field with no values, the same bytes as a begin followed directly by an end.
const Case kCases[] = {
    {"char", [](YMoxFieldFile& f) { f.WriteField("N", 'W'); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteChar('W'); f.FieldWriteEnd(); }},
    {"int", [](YMoxFieldFile& f) { f.WriteField("N", -2); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteInt(-2); f.FieldWriteEnd(); }},
    {"int64", [](YMoxFieldFile& f) { f.WriteField("N", int64_t{0x0102030405060708LL}); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteInt64(0x0102030405060708LL); f.FieldWriteEnd(); }},
    {"float", [](YMoxFieldFile& f) { f.WriteField("N", 0.5f); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteFloat(0.5f); f.FieldWriteEnd(); }},
    {"double", [](YMoxFieldFile& f) { f.WriteField("N", 1.1); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteDouble(1.1); f.FieldWriteEnd(); }},
    {"text", [](YMoxFieldFile& f) { f.WriteField("N", "Model::Hips"); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteString("Model::Hips"); f.FieldWriteEnd(); }},
    {"span", [](YMoxFieldFile& f) { f.WriteField("N", kSpan); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteTimeSpan(kSpan); f.FieldWriteEnd(); }},
    {"ints",
     [](YMoxFieldFile& f) {
         const int32_t v[] = {1, -1, 7};
         f.WriteFieldArray("N", v, 3);
     },
     [](YMoxFieldFile& f) {
         f.FieldWriteBegin("N");
         // An array is one field with several values: a single begin and end around three value
         // writes, not three fields named "N".
         for (int32_t v : {1, -1, 7})
             f.FieldWriteInt(v);
         f.FieldWriteEnd();
     }},
    {"doubles",
     [](YMoxFieldFile& f) {
         const double v[] = {0.25, -3.0};
         f.WriteFieldArray("N", v, 2);
     },
     [](YMoxFieldFile& f) {
         f.FieldWriteBegin("N");
         f.FieldWriteDouble(0.25);
         f.FieldWriteDouble(-3.0);
         f.FieldWriteEnd();
     }},
    {"no values", [](YMoxFieldFile& f) { f.WriteFieldArray("N", static_cast<const double*>(nullptr), 4); },
     [](YMoxFieldFile& f) { f.FieldWriteBegin("N"); f.FieldWriteEnd(); }},
};

TEST(YMoxFieldFileNamedWriteTest, WritesWhatBeginValueAndEndWrite)
{
    moxtest::TempDir dir;
    for (bool binary : {true, false}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (binary ? " binary" : " ASCII"));
            // Between two other fields, so that the field's place and its
            // neighbours' are compared too.
            const auto around = [](const std::function<void(YMoxFieldFile&)>& write) {
                // write is captured by value, so the returned function holds its own copy and does
                // not depend on the parameter of around.
                return [write](YMoxFieldFile& f) {
                    f.WriteField("Before", 1);
                    write(f);
                    f.WriteField("After", 2);
                };
            };
            const Bytes named = Write(dir, "named.mox", binary, around(c.named));
            const Bytes byHand = Write(dir, "hand.mox", binary, around(c.byHand));
            // Whole files are compared, so whatever is stored outside the three fields must match
            // too. This works only because Write gives both files the same creation time.
            EXPECT_TRUE(named == byHand);
        }
    }
}

TEST(YMoxFieldFileNamedWriteTest, WritesHandCheckedBytesAndText)
{
    moxtest::TempDir dir;
    const auto fill = [](YMoxFieldFile& f) {
        f.WriteField("I", -2);
        f.WriteField("S", "ab");
        const int32_t pair[] = {1, 2};
        f.WriteFieldArray("P", pair, 2);
    };
    const Bytes b = Write(dir, "hand.mox", true, fill);
    // Each record: end offset, value count, value bytes, name length and
    // name, then the values, a letter and little-endian payload each.
    const Bytes records = {1, 0, 0, 0, 5, 0, 0, 0, 1, 'I', 'I', 0xFE, 0xFF, 0xFF, 0xFF,
                           0, 0, 0, 0,                                     // end offset of "S"
                           1, 0, 0, 0, 7, 0, 0, 0, 1, 'S', 'S', 2, 0, 0, 0, 'a', 'b',
                           0, 0, 0, 0,                                     // end offset of "P"
                           2, 0, 0, 0, 10, 0, 0, 0, 1, 'P', 'I', 1, 0, 0, 0, 'I', 2, 0, 0, 0};
    // The end offsets depend on where the document starts: compared apart.
    auto matches = [&](size_t at) {
        for (size_t i = 0; i < records.size(); ++i) {
            // The "I" record without its own end offset fills bytes 0 to 14: count 4, length 4,
            // name 2, value 5. The end offset of "S" is then at 15 to 18, its other 17 bytes at 19
            // to 35, and the end offset of "P" at 36 to 39. Changing a name or value in fill moves
            // these ranges.
            const bool offset = (i >= 15 && i < 19) || (i >= 36 && i < 40);
            if (!offset && b[at + i] != records[i])
                return false;
        }
        return true;
    };
    // b.size() stands for "not found", as no match can start there.
    size_t found = b.size();
    // The bound on at keeps every b[at + i] in matches inside the file, and the search stops at
    // the first match. A file shorter than records is never searched and fails the assertion
    // below.
    for (size_t at = 0; at + records.size() <= b.size() && found == b.size(); ++at)
        if (matches(at))
            found = at;
    ASSERT_NE(found, b.size());
    const auto le32 = [&](size_t at) {
        // The top byte is cast before its shift: as an int, a value of 0x80 or more would run into
        // the sign bit. The cast also makes the whole result unsigned.
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    };
    // Each end offset points past its record's last value.
    EXPECT_EQ(le32(found - 4), found + 15);
    // The end offset of "S" lies at found + 15 and its record ends 4 + 17 bytes later, at found +
    // 36, where the end offset of "P" begins.
    EXPECT_EQ(le32(found + 15), found + 36);
    EXPECT_EQ(le32(found + 36), found + records.size());

    const Bytes a = Write(dir, "hand.txt.mox", false, fill);
    const std::string text(a.begin(), a.end());
    // The leading line break ties "I" to the start of a line, and the single search text also
    // proves that the three fields follow each other with nothing between them.
    EXPECT_NE(text.find("\nI: -2\nS: \"ab\"\nP: 1,2\n"), std::string::npos) << text;
}

TEST(YMoxFieldFileNamedWriteTest, TheNamedReadsReadWhatTheNamedWritesWrote)
{
    moxtest::TempDir dir;
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        const std::string path = dir.File(binary ? "trip.mox" : "trip.txt.mox");
        {
            YMoxFieldFile f;
            ASSERT_TRUE(f.CreateFile(path.c_str(), binary));
            f.WriteField("C", 'W');
            f.WriteField("I", -7);
            // This value does not fit in 32 bits, so a write or read that passes through an int
            // would change it.
            f.WriteField("L", int64_t{-5000000000LL});
            f.WriteField("F", 0.5f);
            f.WriteField("D", 1.1);
            f.WriteField("S", "SceneInfo::GlobalInfo");
            f.WriteField("T", kSpan);
            const double values[] = {0.25, -3.0, 8.0};
            f.WriteFieldArray("A", values, 3);
            const int32_t ints[] = {4, 5};
            f.WriteFieldArray("N", ints, 2);
            ASSERT_TRUE(f.ProjectClose()) << f.GetLastErrorString();
        }
        // The reader is given only the path, so it must tell binary from ASCII by the file itself.
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        // Each default passed to these reads differs from the value written, so a field that is
        // not found fails the check instead of passing by chance.
        EXPECT_EQ(f.FieldReadNamedChar("C", '?'), 'W');
        EXPECT_EQ(f.FieldReadNamedInt("I", 0), -7);
        EXPECT_EQ(f.FieldReadNamedInt64("L", 0), -5000000000LL);
        EXPECT_EQ(f.FieldReadNamedFloat("F", 0.0f), 0.5f);
        // Exact equality holds in ASCII too, since the text 1.1 converts back to the same double.
        EXPECT_EQ(f.FieldReadNamedDouble("D", 0.0), 1.1);
        EXPECT_STREQ(f.FieldReadNamedString("S", ""), "SceneInfo::GlobalInfo");
        const YTimeSpan span = f.FieldReadNamedTimeSpan("T");
        EXPECT_EQ(span.GetStart(), kSpan.GetStart());
        EXPECT_EQ(span.GetStop(), kSpan.GetStop());
        // The array starts at zero and no expected value is zero, so an element the read leaves
        // alone is noticed. The same goes for ints below.
        double values[3] = {};
        f.FieldReadNamedDoubleArray("A", values, nullptr, 3);
        EXPECT_EQ(values[0], 0.25);
        EXPECT_EQ(values[1], -3.0);
        EXPECT_EQ(values[2], 8.0);
        int32_t ints[2] = {};
        f.FieldReadNamedIntArray("N", ints, nullptr, 2);
        EXPECT_EQ(ints[0], 4);
        EXPECT_EQ(ints[1], 5);
    }
}

} // namespace
