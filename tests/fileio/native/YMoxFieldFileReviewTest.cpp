// Field file review: faults found in the reader and writer, one test each,
// disabled until the fault is mended (the comment above each says what is
// wrong and where), and the round trips that were checked and hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value texts of the top-level fields of that name, in file order.
std::vector<std::string> FieldTexts(const std::string& text, const std::string& name)
{
    std::vector<std::string> texts;
    const std::string start = "\n" + name + ": ";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
        at += start.size();
        texts.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return texts;
}

// Creates path (binary or ASCII), lets fill write the document and closes.
template <class F>
void WriteDocument(const std::string& path, bool binary, F fill)
{
    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectCreate(path.c_str(), binary)) << file.GetLastErrorString();
    fill(file);
    EXPECT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
    EXPECT_TRUE(file.ProjectClose());
}

// A string returned by FieldReadString or FieldReadNamedString stays valid
// until the next string read from the same occurrence: reading strings of
// other fields (whose kept texts may grow the block's storage) never moves
// or frees it.
TEST(YMoxFieldFileReviewTest, StringsOfOtherFieldsStayValid)
{
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        moxtest::TempDir dir;
        const std::string path = dir.File("s.mox");
        WriteDocument(path, binary, [](YMoxFieldFile& f) {
            for (int i = 0; i < 40; ++i) {
                f.FieldWriteBegin(("N" + std::to_string(i)).c_str());
                f.FieldWriteString(("v" + std::to_string(i)).c_str());
                f.FieldWriteEnd();
            }
        });
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        std::vector<const char*> kept;
        for (int i = 0; i < 40; ++i)
            kept.push_back(f.FieldReadNamedString(("N" + std::to_string(i)).c_str(), "-"));
        for (int i = 0; i < 40; ++i)
            EXPECT_STREQ(kept[i], ("v" + std::to_string(i)).c_str()) << i;
    }
}

// DBL_MIN written to an ASCII file reads back as itself: its 15 significant
// digits, 2.2250738585072e-308, lie below DBL_MIN and would read as a
// subnormal value, which the reader takes as 0, so it is written with 17.
TEST(YMoxFieldFileReviewTest, AsciiKeepsTheSmallestNormalDoubleItWrote)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("m.mox");
    WriteDocument(path, false, [](YMoxFieldFile& f) {
        f.FieldWriteBegin("D");
        f.FieldWriteDouble(DBL_MIN);
        f.FieldWriteDouble(-DBL_MIN);
        f.FieldWriteEnd();
    });
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("D"));
    EXPECT_EQ(f.FieldReadDouble(), DBL_MIN);
    EXPECT_EQ(f.FieldReadDouble(), -DBL_MIN);
}

// A field name that must be quoted (here because of its ':') and holds
// backslashes reads back as written: backslashes are plain characters.
TEST(YMoxFieldFileReviewTest, AsciiQuotedNameKeepsItsBackslashes)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("n.mox");
    const char* name = "C:\\new";
    WriteDocument(path, false, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin(name);
        f.FieldWriteInt(5);
        f.FieldWriteEnd();
    });
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.FieldReadNamedInt(name, -1), 5) << ReadText(path);
}

// Characters the tokenizer takes as delimiters, quotes or braces are
// written as quoted one-character texts and read back as themselves, and
// the fields after them stay in place.
TEST(YMoxFieldFileReviewTest, AsciiCharactersRoundTrip)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("c.mox");
    const char chars[] = {'a', '{', '}', ',', ' ', '"', ':', '@', ';', '\\'};
    WriteDocument(path, false, [&](YMoxFieldFile& f) {
        for (char c : chars) {
            f.FieldWriteBegin("C");
            f.FieldWriteChar(c);
            f.FieldWriteEnd();
        }
        f.FieldWriteBegin("Tail");
        f.FieldWriteInt(9);
        f.FieldWriteEnd();
    });
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    for (char c : chars)
        EXPECT_EQ(f.FieldReadNamedChar("C", '?'), c) << ReadText(path);
    EXPECT_EQ(f.FieldReadNamedInt("Tail", -1), 9);
}

// Every value kind, empty and very long strings, 150 nested levels and 40
// appended sections read back as written: binary, encrypted and ASCII.
TEST(YMoxFieldFileReviewTest, RoundTripsEveryKindInEveryEncoding)
{
    const std::string longText(300000, 'q');
    for (int mode = 0; mode < 3; ++mode) {
        const bool binary = mode != 2;
        const bool encrypted = mode == 1;
        SCOPED_TRACE(mode);
        moxtest::TempDir dir;
        const std::string path = dir.File("k.mox");
        {
            YMoxFieldFile f;
            ASSERT_TRUE(f.ProjectCreate(path.c_str(), binary, encrypted));
            f.FieldWriteBegin("V");
            f.FieldWriteChar('x');
            f.FieldWriteInt(INT32_MIN);
            f.FieldWriteInt64(INT64_MIN);
            f.FieldWriteFloat(-1.5f);
            f.FieldWriteDouble(1e300);
            f.FieldWriteString("");
            f.FieldWriteString(longText.c_str());
            f.FieldWriteString("A::B");
            f.FieldWriteString("");
            f.FieldWriteEnd();
            for (int d = 0; d < 150; ++d) {
                f.FieldWriteBegin("B");
                f.FieldWriteInt(d);
                f.FieldWriteBlockBegin();
            }
            for (int d = 0; d < 150; ++d) {
                f.FieldWriteBlockEnd();
                f.FieldWriteEnd();
            }
            f.FieldWriteBegin("Tail");
            f.FieldWriteString("");
            f.FieldWriteEnd();
            if (binary && !encrypted) {
                for (int s = 0; s < 40; ++s) {
                    ASSERT_TRUE(f.FinishSection());
                    ASSERT_TRUE(f.AppendSection());
                    f.FieldWriteBegin("Section");
                    f.FieldWriteInt(s);
                    f.FieldWriteString(std::string(s * 7, 'a' + s % 26).c_str());
                    f.FieldWriteEnd();
                }
            }
            ASSERT_TRUE(f.ProjectClose()) << f.GetLastErrorString();
        }
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBegin("V"));
        EXPECT_EQ(f.FieldReadGetValueCount(), 9);
        EXPECT_EQ(f.FieldReadChar(), 'x');
        EXPECT_EQ(f.FieldReadInt(), INT32_MIN);
        EXPECT_EQ(f.FieldReadInt64(), INT64_MIN);
        EXPECT_EQ(f.FieldReadFloat(), -1.5f);
        EXPECT_EQ(f.FieldReadDouble(), 1e300);
        EXPECT_STREQ(f.FieldReadString(), "");
        EXPECT_EQ(std::string(f.FieldReadString()), longText);
        EXPECT_STREQ(f.FieldReadString(), "A::B");
        EXPECT_STREQ(f.FieldReadString(), "");
        EXPECT_EQ(f.FieldReadGetRemainingCount(), 0);
        f.FieldReadEnd();
        for (int d = 0; d < 150; ++d) {
            ASSERT_TRUE(f.FieldReadBegin("B")) << d;
            EXPECT_EQ(f.FieldReadInt(), d);
            ASSERT_TRUE(f.FieldReadBlockBegin()) << d;
        }
        EXPECT_EQ(f.FieldReadGetNameCount(), 0);
        for (int d = 0; d < 150; ++d)
            f.FieldReadBlockEnd();
        ASSERT_TRUE(f.FieldReadBegin("Tail"));
        EXPECT_EQ(f.FieldReadGetValueCount(), 1);
        EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
        if (binary && !encrypted) {
            ASSERT_EQ(f.GetSectionCount(), 40);
            for (int s = 39; s >= 0; --s) {
                EXPECT_TRUE(f.FinishSection());
                ASSERT_TRUE(f.SelectAppendedSection(s)) << s;
                ASSERT_TRUE(f.FieldReadBegin("Section"));
                EXPECT_EQ(f.FieldReadInt(), s);
                EXPECT_EQ(std::string(f.FieldReadString()), std::string(s * 7, 'a' + s % 26));
            }
        }
    }
}

// In read-write mode the raw bytes of section 0 handed out by
// FieldReadNamedRaw stay valid while the file is open, although the file is
// read again after each appended section.
TEST(YMoxFieldFileReviewTest, RawBytesOfSectionZeroSurviveAnAppend)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("rw.mox");
    const std::string payload(100000, 'r');
    WriteDocument(path, true, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("R");
        f.FieldWriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        f.FieldWriteEnd();
    });
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_EQ(f.GetOpenMode(), YMoxFieldFile::eModeReadWrite);
    uint32_t n = 0;
    const unsigned char* p = static_cast<const unsigned char*>(f.FieldReadNamedRaw("R", &n));
    ASSERT_EQ(n, payload.size());
    ASSERT_TRUE(f.FinishSection());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.AppendSection(true));
        f.FieldWriteBegin("Summary");
        f.FieldWriteString(std::string(200000, 's').c_str());
        f.FieldWriteEnd();
        ASSERT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.SelectSection(0));
        ASSERT_TRUE(f.FinishSection());
    }
    ASSERT_TRUE(f.SelectSection(0));
    EXPECT_EQ(std::memcmp(p, payload.data(), payload.size()), 0);
}

// The hand-made "%.15g" formatter of ASCII doubles gives the same text as
// the exact conversion for random doubles of every exponent.
TEST(YMoxFieldFileReviewTest, WritesDoublesAsTheExactFifteenDigitText)
{
    // Rounding carries, the fixed/scientific switch at 1e-5 and 1e15,
    // subnormal and largest values, the smallest normal value that keeps 15
    // digits, then random ones (one in three with an exponent near 0).
    std::vector<double> values = {0.1, 1e15, 999999999999999.5, 1e-5, 0.0001, 9.9999999999999995e-5,
                                  123456789012345.6, 5e-324, 1.7976931348623e308, 2.2250738585072053e-308,
                                  0.3, 1.0 / 3, 2.0 / 3, 1e22, 1e23};
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 50000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        double d;
        uint64_t bits = x;
        if (i % 3 == 0)
            bits = (bits & 0x800FFFFFFFFFFFFFull) |
                   (static_cast<uint64_t>(1023 - 60 + (x >> 40) % 120) << 52);
        std::memcpy(&d, &bits, 8);
        if (std::isfinite(d))
            values.push_back(d);
    }
    moxtest::TempDir dir;
    const std::string path = dir.File("d.mox");
    WriteDocument(path, false, [&](YMoxFieldFile& f) {
        for (double v : values) {
            f.FieldWriteBegin("D");
            f.FieldWriteDouble(v);
            f.FieldWriteEnd();
        }
    });
    const std::vector<std::string> texts = FieldTexts(ReadText(path), "D");
    ASSERT_EQ(texts.size(), values.size());
    int bad = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const std::string& got = texts[i];
        char want[64];
        const auto r = std::to_chars(want, want + sizeof want, v, std::chars_format::general, 15);
        if (got != std::string(want, r.ptr) && ++bad < 20)
            ADD_FAILURE() << got << " vs " << std::string(want, r.ptr);
    }
    EXPECT_EQ(bad, 0);
}

// A value, the ASCII text it is written as, and the value read back.
template <class T>
struct TextCase {
    T value;
    const char* text;
    T readBack;
};

// Writes each case's value as its own ASCII field and checks the text
// written and the value read back.
template <class T, size_t N>
void ExpectTextsAndReadBacks(const TextCase<T> (&cases)[N], void (YMoxFieldFile::*write)(T),
                             T (YMoxFieldFile::*read)())
{
    moxtest::TempDir dir;
    const std::string path = dir.File("v.mox");
    WriteDocument(path, false, [&](YMoxFieldFile& f) {
        for (const TextCase<T>& c : cases) {
            f.FieldWriteBegin("V");
            (f.*write)(c.value);
            f.FieldWriteEnd();
        }
    });
    const std::vector<std::string> texts = FieldTexts(ReadText(path), "V");
    ASSERT_EQ(texts.size(), N);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    for (size_t i = 0; i < N; ++i) {
        EXPECT_EQ(texts[i], cases[i].text) << i;
        ASSERT_TRUE(f.FieldReadBeginInstance("V", static_cast<int>(i)));
        EXPECT_EQ((f.*read)(), cases[i].readBack) << i;
    }
}

// Doubles whose 15 digits would read back below DBL_MIN take 17 digits;
// every other value keeps its "%.15g" text (a subnormal one too: it reads
// as 0 whatever its text).
TEST(YMoxFieldFileReviewTest, AsciiDoubleTextsAtTheEndsOfTheRange)
{
    const TextCase<double> cases[] = {
        {DBL_MIN, "2.2250738585072014e-308", DBL_MIN},
        {-DBL_MIN, "-2.2250738585072014e-308", -DBL_MIN},
        {2.2250738585072019e-308, "2.2250738585072019e-308", 2.2250738585072019e-308},
        {2.2250738585072048e-308, "2.2250738585072048e-308", 2.2250738585072048e-308},
        // The first value above DBL_MIN whose 15 digits round up.
        {2.2250738585072053e-308, "2.22507385850721e-308", 2.22507385850721e-308},
        {2 * DBL_MIN, "4.4501477170144e-308", 4.4501477170144e-308},
        {3e-308, "3e-308", 3e-308},
        {5e-324, "4.94065645841247e-324", 0.0},
        {0.0, "0", 0.0},
        {0.1, "0.1", 0.1},
        {1.0 / 3, "0.333333333333333", 0.333333333333333},
        {-2.0, "-2", -2.0},
        {1e20, "1e+20", 1e20},
        // At the top, fifteen digits of DBL_MAX round past it (infinity).
        {DBL_MAX, "1.7976931348623157e+308", DBL_MAX},
        {-DBL_MAX, "-1.7976931348623157e+308", -DBL_MAX},
        {1.7976931348623e308, "1.7976931348623e+308", 1.7976931348623e308},
    };
    ExpectTextsAndReadBacks(cases, &YMoxFieldFile::FieldWriteDouble, &YMoxFieldFile::FieldReadDouble);
}

// Floats whose "%f" text reads back as another float (FLT_MIN and
// everything under 5e-7 as 0, others with their low digits lost) are
// written as the shortest text that reads back as them; every other value
// keeps its "%f" text (a subnormal one too: it reads as 0 whatever its
// text).
TEST(YMoxFieldFileReviewTest, AsciiFloatTextsReadBackAsWritten)
{
    float twiceRounded; // its shortest text, 7.038531e-26, reads back through a double as a neighbour
    const uint32_t bits = 0x15AE43FDu;
    std::memcpy(&twiceRounded, &bits, 4);
    const TextCase<float> cases[] = {
        {FLT_MIN, "1.1754944e-38", FLT_MIN},
        {-FLT_MIN, "-1.1754944e-38", -FLT_MIN},
        {1e-7f, "1e-07", 1e-7f},
        {4.9e-7f, "4.9e-07", 4.9e-7f},
        {3.14159265f, "3.1415927", 3.14159265f},
        {1.2345678e-5f, "1.2345678e-05", 1.2345678e-5f},
        {twiceRounded, "7.038530691851209e-26", twiceRounded},
        {1e-6f, "0.000001", 1e-6f},
        {0.1f, "0.1", 0.1f},
        {0.3f, "0.3", 0.3f},
        {123.456f, "123.456001", 123.456f},
        {1.5f, "1.5", 1.5f},
        {-0.25f, "-0.25", -0.25f},
        {100.0f, "100", 100.0f},
        {0.0f, "0", 0.0f},
        {FLT_MAX, "340282346638528859811704183484516925440", FLT_MAX},
        {1e-40f, "0", 0.0f},
    };
    ExpectTextsAndReadBacks(cases, &YMoxFieldFile::FieldWriteFloat, &YMoxFieldFile::FieldReadFloat);
}

// A file rewritten (shortened) while it is read, by another object of this
// process or by another program, leaves the reader's bytes alone: the reader
// reads on without faulting.
TEST(YMoxFieldFileReviewTest, FileRewrittenWhileReadDoesNotCrashTheReader)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("take.mox");
    WriteDocument(path, true, [](YMoxFieldFile& f) {
        f.FieldWriteBegin("Big");
        f.FieldWriteBlockBegin();
        for (int i = 0; i < 20000; ++i) {
            f.FieldWriteBegin("Key");
            f.FieldWriteInt(i);
            f.FieldWriteEnd();
        }
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    });
    YMoxFieldFile reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str())) << reader.GetLastErrorString();
    ASSERT_TRUE(reader.FieldReadBegin("Big"));
    ASSERT_TRUE(reader.FieldReadBlockBegin());
    EXPECT_EQ(reader.FieldReadNamedInt("Key", -1), 0);
    {
        // The same file written again by another object (a take saved anew).
        YMoxFieldFile writer;
        ASSERT_TRUE(writer.CreateFile(path.c_str(), true));
        ASSERT_TRUE(writer.ProjectClose());
    }
    ASSERT_TRUE(reader.FieldReadBeginInstance("Key", 19999));
    const int32_t last = reader.FieldReadInt();
    EXPECT_TRUE(last == 19999 || last == 0);
}

// A take: "Main" holding main in section 0, and one appended section.
void WriteTake(const std::string& path, int32_t main)
{
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectCreate(path.c_str(), true)) << f.GetLastErrorString();
    f.FieldWriteBegin("Main");
    f.FieldWriteInt(main);
    f.FieldWriteEnd();
    ASSERT_TRUE(f.FinishSection());
    ASSERT_TRUE(f.AppendSection());
    f.FieldWriteBegin("Summary");
    f.FieldWriteInt(main);
    f.FieldWriteEnd();
    EXPECT_TRUE(f.ProjectClose());
}

// Opens path read-write and removes its last section; the file is then as
// long as a take whose section 0 alone remains.
void RemoveLastSection(YMoxFieldFile& f)
{
    ASSERT_EQ(f.GetOpenMode(), YMoxFieldFile::eModeReadWrite);
    ASSERT_TRUE(f.FinishSection());
    ASSERT_TRUE(f.RemoveLastSection());
}

// Puts the current folder back when the test leaves.
struct CurrentFolderKeeper {
    std::filesystem::path kept = std::filesystem::current_path();
    ~CurrentFolderKeeper() { std::filesystem::current_path(kept); }
};

// The bytes read again after this object changed its file come from the file
// it has open, not from whatever the path names by then: another file moved
// over the path, or a relative path after the current folder changed. The
// other file is as long as the changed one, so only its content tells them
// apart.
TEST(YMoxFieldFileReviewTest, ReadsAgainFromTheFileItOpenedNotFromItsPath)
{
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "another file moved over the path" : "relative path, current folder changed");
        moxtest::TempDir dir;
        CurrentFolderKeeper keeper;
        std::filesystem::create_directory(dir.File("elsewhere"));
        const std::string other = renamed ? dir.File("other.mox") : dir.File("elsewhere/take.mox");
        WriteTake(dir.File("take.mox"), 1);
        WriteTake(other, 2);
        {
            YMoxFieldFile f;
            ASSERT_TRUE(f.OpenFile(other.c_str())) << f.GetLastErrorString();
            RemoveLastSection(f);
            ASSERT_TRUE(f.ProjectClose());
        }
        std::filesystem::current_path(dir.Path());
        YMoxFieldFile f;
        ASSERT_TRUE(f.OpenFile("take.mox")) << f.GetLastErrorString();
        if (renamed)
            std::filesystem::rename(other, dir.File("take.mox"));
        else
            std::filesystem::current_path(dir.File("elsewhere"));
        RemoveLastSection(f);
        ASSERT_TRUE(f.SelectSection(0)) << f.GetLastErrorString();
        EXPECT_EQ(f.FieldReadNamedInt("Main", -1), 1);
        EXPECT_TRUE(f.ProjectClose());
    }
}

// A raw value whose header promised more bytes than were written, closed
// without FieldWriteEnd, fails the close with error 10: the section end is
// not written behind the short value.
TEST(YMoxFieldFileReviewTest, UnfinishedRawValueFailsTheClose)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("raw.mox");
    const unsigned char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    bool closed = false;
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        f.FieldWriteBegin("R");
        ASSERT_TRUE(f.FieldWriteRawHeader(100));
        ASSERT_TRUE(f.FieldWriteRawBytes(bytes, sizeof bytes));
        closed = f.ProjectClose();
        EXPECT_EQ(f.GetLastErrorID(), YMoxFieldFile::eInvalidData);
        EXPECT_STREQ(f.GetLastErrorString(), "Write field error : raw value shorter than its length");
    }
    EXPECT_FALSE(closed);
    YMoxFieldFile f;
    const bool opened = f.ProjectOpen(path.c_str());
    EXPECT_TRUE(opened || !closed) << "the close reported success for a file that does not open";
}

// A safe save that ends with a short raw value is never committed: the
// previous scene keeps its file.
TEST(YMoxFieldFileReviewTest, FailedSafeSaveKeepsThePreviousScene)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("scene.mox");
    WriteDocument(path, true, [](YMoxFieldFile& f) {
        f.FieldWriteBegin("Old");
        f.FieldWriteInt(7);
        f.FieldWriteEnd();
    });
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(YMoxFieldFile::GetTempFileName(path.c_str()), true));
        f.FieldWriteBegin("R");
        ASSERT_TRUE(f.FieldWriteRawHeader(100));
        if (f.ProjectClose())
            YMoxFieldFile::SafeSaveCommit(path.c_str(), nullptr, 0);
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.FieldReadNamedInt("Old", 0), 7);
}

// Footer lengths that reach back to section 0's start or before it, or that
// are negative, add no section: the walk from the end stops there and
// section 0 still reads.
TEST(YMoxFieldFileReviewTest, DamagedFooterLengthsAddNoSection)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("footer.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        f.FieldWriteBegin("Main");
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
        ASSERT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.AppendSection());
        f.FieldWriteBegin("Summary");
        f.FieldWriteInt(2);
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose());
    }
    const std::string good = ReadText(path);
    // Section 0 starts with its "FileId" record (name length 6).
    const size_t fileId = good.find(std::string("\x06" "FileId", 7));
    ASSERT_NE(fileId, std::string::npos);
    const uint32_t section0 = static_cast<uint32_t>(fileId - 12);
    const uint32_t footer = static_cast<uint32_t>(good.size() - 144);
    const struct {
        const char* what;
        uint32_t length;
    } cases[] = {
        {"start at section 0's start", footer - section0},
        {"start inside the header", footer - section0 + 16},
        {"start before the file", footer + 64},
        {"negative length", 0xFFFFFFF0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[footer + static_cast<size_t>(i)] = static_cast<char>(c.length >> (8 * i));
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        EXPECT_EQ(f.GetSectionCount(), 0);
        EXPECT_EQ(f.FieldReadNamedInt("Main", 0), 1);
    }
}

// Files from other writers hold Windows paths with bare backslashes in
// their strings, a folder path ending in one among them: they read back as
// they stand.
TEST(YMoxFieldFileReviewTest, AsciiPlainPathsReadAsWritten)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("paths.mox");
    {
        std::ofstream out(path, std::ios::binary);
        out << "; MOX 6.0.0 project file\n"
               "Texture: \"C:\\renders\\new.png\"\n"
               "Folder: \"C:\\textures\\\", \"next\"\n";
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_STREQ(f.FieldReadNamedString("Texture", ""), "C:\\renders\\new.png");
    ASSERT_TRUE(f.FieldReadBegin("Folder"));
    EXPECT_EQ(f.FieldReadGetValueCount(), 2);
    EXPECT_STREQ(f.FieldReadString(), "C:\\textures\\");
    EXPECT_STREQ(f.FieldReadString(), "next");
}


// Float, double and integer arrays of a big-endian file: the runs decoded in
// one loop swap each value like the single reads.
TEST(YMoxFieldFileReviewTest, ReadsBigEndianArrays)
{
    std::vector<unsigned char> b;
    auto put = [&b](uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const std::string magic = "Vostrel MOX Binary  ";
    b.assign(magic.begin(), magic.end());
    b.push_back(0);
    b.push_back(0x1A);
    b.push_back(1); // big-endian
    put(6000, 4);
    const double doubles[] = {1.5, -2.25, 1e300};
    const float floats[] = {0.5f, -3.75f};
    auto record = [&](char name, char letter, int count, int size, auto values) {
        const uint32_t length = static_cast<uint32_t>(count * (1 + size));
        put(b.size() + 13 + 1 + length, 4);
        put(static_cast<uint32_t>(count), 4);
        put(length, 4);
        b.push_back(1);
        b.push_back(static_cast<unsigned char>(name));
        for (int i = 0; i < count; ++i) {
            b.push_back(static_cast<unsigned char>(letter));
            if (size == 8)
                put(moxcodec::DoubleBits(static_cast<double>(values[i])), 8);
            else if (letter == 'I')
                put(static_cast<uint32_t>(values[i]), 4);
            else
                put(moxcodec::FloatBits(static_cast<float>(values[i])), 4);
        }
    };
    record('D', 'D', 3, 8, doubles);
    record('F', 'F', 2, 4, floats);
    const int32_t ints[] = {INT32_MIN, -2, 0x01020304};
    record('I', 'I', 3, 4, ints);
    b.insert(b.end(), 13, 0);
    YMoxFieldFile f;
    ASSERT_TRUE(f.OpenMemory(b.data(), static_cast<int64_t>(b.size()))) << f.GetLastErrorString();
    ASSERT_TRUE(f.IsByteSwapped());
    double d[3] = {};
    f.FieldReadNamedDoubleArray("D", d, nullptr, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d[i], doubles[i]) << i;
    float x[2] = {};
    f.FieldReadNamedFloatArray("F", x, nullptr, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(x[i], floats[i]) << i;
    int32_t n[3] = {};
    f.FieldReadNamedIntArray("I", n, nullptr, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(n[i], ints[i]) << i;
    // A float run read as doubles is widened value by value.
    f.FieldReadRewind();
    f.FieldReadNamedDoubleArray("F", d, nullptr, 2);
    EXPECT_EQ(d[0], 0.5);
    EXPECT_EQ(d[1], -3.75);
}

// An integer array read gives what as many FieldReadInt calls give: binary
// values of other letters converted as FieldReadInt converts them, ASCII
// numbers beyond 32 bits cut to their low 32 bits, values wrapped over
// continuation lines or split by a nested block, 0 past the last value. An
// absent field gives the defaults or leaves the destination as it was; so
// does a count under 1.
TEST(YMoxFieldFileReviewTest, IntArrayReadsWhatIntReadsGive)
{
    constexpr int32_t kUntouched = 0x5A5A5A5A;
    const int32_t defaults[] = {4, -5, 6};
    // Long enough to wrap an ASCII line several times.
    std::vector<int32_t> wide;
    for (int k = 0; k < 150; ++k)
        wide.push_back(k % 3 == 0 ? -k * 104729 : k % 7 == 0 ? INT32_MIN + k : k * 7919);
    wide.push_back(INT32_MAX);
    const auto writeWide = [&wide](YMoxFieldFile& f) {
        for (int32_t v : wide)
            f.FieldWriteInt(v);
    };
    const auto writeMixed = [](YMoxFieldFile& f) {
        f.FieldWriteInt(INT32_MIN);
        f.FieldWriteInt(INT32_MAX);
        f.FieldWriteInt(-7);
        f.FieldWriteChar(static_cast<char>(200));
        f.FieldWriteInt64(0x123456789LL);
        f.FieldWriteInt(-1);
        f.FieldWriteInt64(-2);
        f.FieldWriteDouble(0.1); // bits 0x3FB999999999999A
        f.FieldWriteString("abc");
        f.FieldWriteFloat(1.0f); // bits 0x3F800000
    };
    const struct {
        const char* label;
        bool binary;
        std::function<void(YMoxFieldFile&)> write; // values of "V", else text is the document
        std::string text;
        const char* name;
        int count;
        const int32_t* defaults;
        std::vector<int32_t> expected;
    } kCases[] = {
        {"binary run, then other letters, then past the end", true, writeMixed, "", "V", 12, nullptr,
         {INT32_MIN, INT32_MAX, -7, 200, 0x23456789, -1, -2, static_cast<int32_t>(0x9999999Au), 3, 0x3F800000, 0, 0}},
        {"binary long run", true, writeWide, "", "V", 151, nullptr, wide},
        {"binary absent, defaults", true, writeWide, "", "Absent", 3, defaults, {4, -5, 6}},
        {"binary count 0", true, writeWide, "", "V", 0, defaults, {}},
        {"ascii texts of other kinds", false, writeMixed, "", "V", 11, nullptr,
         {INT32_MIN, INT32_MAX, -7, 0, 0x23456789, -1, -2, 0, 0, 1, 0}},
        {"ascii wrapped over lines", false, writeWide, "", "V", 151, nullptr, wide},
        {"ascii beyond 32 bits, in a run and apart", false, nullptr,
         "V: 4294967297,-4294967297,2147483648,-2147483649,99999999999999999999,-99999999999999999999,+12,7.9, "
         "-4294967296, 4294967295, x\n",
         "V", 11, nullptr, {1, -1, INT32_MIN, INT32_MAX, -1, 0, 12, 7, 0, -1, 0}},
        {"ascii split by a nested block", false, nullptr, "V: 1,-2,3 {\n    C: 9\n} 4,-5,\n    6,7\nW: 8\n", "V",
         8, nullptr, {1, -2, 3, 4, -5, 6, 7, 0}},
        {"ascii absent, no defaults", false, writeWide, "", "Absent", 3, nullptr,
         {kUntouched, kUntouched, kUntouched}},
        {"ascii count -1", false, writeWide, "", "V", -1, defaults, {}},
    };
    moxtest::TempDir dir;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.File("i.mox");
        if (c.write) {
            WriteDocument(path, c.binary, [&c](YMoxFieldFile& f) {
                f.FieldWriteBegin("V");
                c.write(f);
                f.FieldWriteEnd();
            });
        } else {
            std::ofstream(path, std::ios::binary) << "; MOX 6.0.0 project file\n" << c.text;
        }
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        ASSERT_EQ(f.IsBinary(), c.binary);
        std::vector<int32_t> got(static_cast<size_t>(std::max(c.count, 0)) + 1, kUntouched);
        f.FieldReadNamedIntArray(c.name, got.data(), c.defaults, c.count);
        EXPECT_EQ(got.back(), kUntouched);
        got.pop_back();
        EXPECT_EQ(got, c.expected);
        // The same occurrence again, one FieldReadInt per value.
        if (f.FieldReadBeginInstance(c.name, 0)) {
            std::vector<int32_t> single;
            for (int i = 0; i < c.count; ++i)
                single.push_back(f.FieldReadInt());
            EXPECT_EQ(single, got);
        }
        f.FieldReadNamedIntArray(c.name, nullptr, c.defaults, c.count);
        EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    }
}

} // namespace
