// ASCII encoding: text layout, line wrapping, quoting, comments, and the
// block tokenizer on hand-written text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileFormat.h"
#include "support/FieldTree.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace {

using moxtest::ExpectFileReadsAsMemory;
using moxtest::WriteText;

// Binary mode hands back the bytes as stored, so CR-LF pairs and raw control characters reach the
// exact text comparisons unchanged. A file that cannot be opened yields an empty string, not an
// error; the callers' comparisons then fail.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs one whole write cycle: creates "a.mox" in the caller's directory with the binary flag
// false, lets `fill` write fields, closes the project and returns the file's bytes. The checks are
// EXPECT and not ASSERT because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns a string. A second call with the same directory reuses the same file name.
template <class F>
std::string WriteAscii(const moxtest::TempDir& dir, F fill, std::string* path = nullptr)
{
    const std::string p = dir.File("a.mox");
    YMoxFieldFile file;
    EXPECT_TRUE(file.ProjectCreate(p.c_str(), false));
    fill(file);
    // An error ID of -1 means that no error is recorded. It is checked before the close, so a
    // failure while writing fields is reported with its own message.
    EXPECT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
    EXPECT_TRUE(file.ProjectClose());
    // `path` is filled only for tests that open the file again; those that look only at the text
    // leave it null. The directory object must still be alive when the path is used.
    if (path)
        *path = p;
    return ReadText(p);
}

// The document part: everything after the section's "Creator" line.
std::string Document(const std::string& text)
{
    // The marker is built from the format's own constant and includes the line end on both sides,
    // so the expected texts in the tests start exactly at the first field, whatever the creator
    // text, time stamp or identity fields before it hold.
    const std::string marker = std::string("\nCreator: \"") + moxfmt::kCreatorText + "\"\n";
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    return text.substr(at + marker.size());
}

TEST(YMoxFieldFileAsciiTest, WritesHeaderAndFieldLines)
{
    moxtest::TempDir dir;
    const std::string text = WriteAscii(dir, [](YMoxFieldFile& f) {
        // One field with a number of each common kind, a text and a nested block, which is enough
        // to show the separators, the brace and the indent in one expected string. The block is
        // closed before its field, since it belongs to the field that is open.
        f.FieldWriteBegin("Name");
        f.FieldWriteInt(1);
        f.FieldWriteDouble(2.5);
        f.FieldWriteString("x");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Child");
        f.FieldWriteInt(7);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    });
    // The two comment lines are 25 and 23 bytes long, 48 together, counting their line ends.
    // Comparing only this prefix keeps the check independent of the time stamp that follows.
    EXPECT_EQ(text.compare(0, 48, "; MOX 6.0.0 project file\n; MOX ASCII field file\n"), 0) << text;
    EXPECT_NE(text.find("\nMOXHeaderExtension:  {\n    MOXHeaderVersion: 1003\n    MOXVersion: 6000\n"
                        "    CreationTimeStamp:  {\n        Version: 1000\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("EncryptionType"), std::string::npos);
    EXPECT_EQ(text.find("FileId"), std::string::npos);
    // Numbers are joined by a bare ',', while a text is set off by ", ". The opening brace stands
    // on the field's line after a blank, inner fields are indented by four blanks, and the closing
    // brace returns to the field's own indent.
    EXPECT_EQ(Document(text), "Name: 1,2.5, \"x\" {\n    Child: 7\n}\n");
}

TEST(YMoxFieldFileAsciiTest, FormatsEveryValueLetter)
{
    moxtest::TempDir dir;
    const unsigned char raw[2] = {1, 2};
    const std::string text = WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("F");
        // Whole floats lose their decimal point (2.0 gives "2", 100.0 gives "100"), so the text
        // alone does not tell a float from an integer; the typed read decides.
        for (float v : {1.5f, 2.0f, 0.0f, -0.25f, 100.0f})
            f.FieldWriteFloat(v);
        f.FieldWriteEnd();
        f.FieldWriteBegin("D");
        // Doubles are written with fifteen significant digits: 1/3 becomes 0.333333333333333, and
        // 123456789012345678 becomes 1.23456789012346e+17. A double that needs more digits
        // therefore comes back close but not identical.
        for (double v : {0.1, 1e20, 1.0 / 3.0, -2.0, 123456789012345678.0})
            f.FieldWriteDouble(v);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Mixed");
        f.FieldWriteChar('c');
        f.FieldWriteInt64(-1234567890123LL);
        // Raw bytes leave no trace in ASCII, not even an extra ',': the expected line goes
        // straight from the 64-bit integer to the text. A reader that counts values must not
        // expect one for them.
        f.FieldWriteRaw(raw, 2);
        f.FieldWriteString("s");
        // A time is written as its plain tick count, with nothing to mark it as a time.
        // 46186158000 ticks are one second, as the reading of a version 2000 file further down
        // shows.
        f.FieldWriteTime(YTime(46186158000LL));
        f.FieldWriteEnd();
    });
    EXPECT_EQ(Document(text), "F: 1.5,2,0,-0.25,100\n"
                              "D: 0.1,1e+20,0.333333333333333,-2,1.23456789012346e+17\n"
                              "Mixed: c,-1234567890123, \"s\",46186158000\n");
}

TEST(YMoxFieldFileAsciiTest, QuotesNamesAndReadsThemBack)
{
    moxtest::TempDir dir;
    std::string path;
    const std::string text = WriteAscii(dir, [](YMoxFieldFile& f) {
        // One quote at the start and one at the end are taken off a name before it is written, and
        // a quote left inside is doubled. So "\"Quoted" and "Tail\"" become Quoted and Tail, and
        // "\"x\"y\"" becomes x"y, written as "x""y". Names with blanks, colons, braces or quotes
        // stand between quotes; Plain stays bare.
        for (const char* name : {"My Name", "a:b", "\"Quoted", "Tail\"", "Plain", "a\"b", "\"x\"y\"", "a{b}"}) {
            f.FieldWriteBegin(name);
            f.FieldWriteInt(1);
            f.FieldWriteEnd();
        }
    }, &path);
    EXPECT_EQ(Document(text), "\"My Name\": 1\n\"a:b\": 1\n\"Quoted\": 1\n\"Tail\": 1\nPlain: 1\n"
                              "\"a\"\"b\": 1\n\"x\"\"y\": 1\n\"a{b}\": 1\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    // The eight names written here plus three from the file's own head make 11. A name split at
    // its colon, blank or brace would change this count.
    EXPECT_EQ(f.FieldReadGetNameCount(), 11); // with the header extension and the identity fields
    // The lookup uses the names as they are after the outer quotes were taken off, with inner
    // quotes single again; the spelling in the file does not matter to the caller.
    for (const char* name : {"My Name", "a:b", "Quoted", "Tail", "Plain", "a\"b", "x\"y", "a{b}"})
        EXPECT_EQ(f.FieldReadNamedInt(name, -1), 1) << name;
}

TEST(YMoxFieldFileAsciiTest, WritesTextsBetweenQuotesAsTheyAreDoublingQuotes)
{
    moxtest::TempDir dir;
    std::string path;
    // Backslash sequences, a trailing backslash and lone quotes. The second text ends in a
    // backslash right before the closing quote, which must still close the text: a backslash
    // escapes nothing in this format.
    const char* const texts[] = {
        "C:\\new\\render\\tex.png",
        "\\\\server\\t\\r\\n\\",
        "say \"hi\"",
        "\"",
        "{plain} @:, text",
    };
    // Line ends, a closing brace and something that looks like a field, all within one text. If
    // the reader lost track of the quotes, the brace would close a block and "After" would appear
    // as a field.
    const char* const lines = "line\n}\r\nAfter: 99";
    const std::string text = WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("S");
        for (const char* t : texts)
            f.FieldWriteString(t);
        f.FieldWriteEnd();
        f.FieldWriteBegin("L");
        f.FieldWriteString(lines);
        f.FieldWriteEnd();
    }, &path);
    // A text of one quote shows the doubling most plainly: opening quote, two quotes for the one,
    // closing quote, so four in a row. The line ends inside the second field go to the file as
    // they are, the bare line feed as well as the CR-LF.
    EXPECT_EQ(Document(text), R"(S: "C:\new\render\tex.png", "\\server\t\r\n\", "say ""hi""", """", "{plain} @:, text")"
                              "\nL: \"line\n}\r\nAfter: 99\"\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("S"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 5);
    for (const char* t : texts)
        EXPECT_STREQ(f.FieldReadString(), t);
    f.FieldReadEnd();
    EXPECT_STREQ(f.FieldReadNamedString("L", "?"), lines);
    // Reading gives the default -1, which shows that the "After: 99" inside the quoted text was
    // not taken for a field.
    EXPECT_EQ(f.FieldReadNamedInt("After", -1), -1);
}

TEST(YMoxFieldFileAsciiTest, ReadsLegacyTextsWithBackslashesUnchanged)
{
    // Written by hand as other programs write the format: raw backslashes in
    // the strings, CR-LF line ends.
    YMoxFieldFile f;
    const std::string path = moxtest::DataPath("fileio/native/legacy_backslash_paths.mox");
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.GetFileVersion(), 5800);
    // Only the file's own two fields are counted; there are no header extension and identity
    // fields here, unlike in files made by this writer, where they add three names.
    EXPECT_EQ(f.FieldReadGetNameCount(), 2);
    ASSERT_TRUE(f.FieldReadBegin("Texture"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 3);
    EXPECT_STREQ(f.FieldReadString(), "C:\\new\\render\\tex.png");
    EXPECT_STREQ(f.FieldReadString(), "C:\\temp\\");
    EXPECT_STREQ(f.FieldReadString(), "\\\\server\\share\\t\\r\\n");
    ASSERT_TRUE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.FieldReadGetNameCount(), 2);
    ASSERT_TRUE(f.FieldReadBegin("Path"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 3);
    // Braces, a comma, a colon and an '@' between quotes are plain text, and the trailing
    // backslash does not swallow the closing quote. The empty text that comes next still counts as
    // a value of its own.
    EXPECT_STREQ(f.FieldReadString(), "E:\\{braces}\\a,b:c@d\\");
    EXPECT_STREQ(f.FieldReadString(), "");
    EXPECT_STREQ(f.FieldReadString(), "\\\\");
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedInt("Count", -1), 2);
    // The block is left before its field is ended, in the reverse order of entering. Only then is
    // the reader back at the top level, where "Last" can be found.
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    ASSERT_TRUE(f.FieldReadBegin("Last"));
    EXPECT_STREQ(f.FieldReadString(), "D:\\x\\");
    EXPECT_EQ(f.FieldReadInt(), 7);
    EXPECT_EQ(f.GetLastErrorID(), -1);
}

TEST(YMoxFieldFileAsciiTest, QuotesCharactersThatWouldSplitTheirValue)
{
    moxtest::TempDir dir;
    std::string path;
    // Structure characters, blanks and line ends sit next to 'c', a backslash and a semicolon,
    // which need no quotes. The integer written behind them shows whether a character value was
    // split or merged with its neighbour.
    const char chars[] = {'{', 'c', '"', ',', ':', '@', '}', ' ', '\t', '\r', '\n', '\v', '\f', '\\', ';'};
    const std::string text = WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("C");
        for (char c : chars)
            f.FieldWriteChar(c);
        f.FieldWriteInt(5);
        f.FieldWriteEnd();
        f.FieldWriteBegin("After");
        f.FieldWriteInt(6);
        f.FieldWriteEnd();
    }, &path);
    // Unlike texts, quoted characters follow the ',' without a blank. The quote character is
    // doubled between its quotes, giving four in a row. The semicolon may stand bare because it is
    // in the middle of a line, where it does not start a comment.
    EXPECT_EQ(Document(text), "C: \"{\",c,\"\"\"\",\",\",\":\",\"@\",\"}\",\" \",\"\t\",\"\r\",\"\n\",\"\v\",\"\f\",\\,;,5\n"
                              "After: 6\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("C"));
    // Fifteen characters and the integer behind them make 16 values.
    ASSERT_EQ(f.FieldReadGetValueCount(), static_cast<int>(sizeof chars) + 1);
    for (char c : chars)
        EXPECT_EQ(f.FieldReadChar(), c) << static_cast<int>(c);
    EXPECT_EQ(f.FieldReadInt(), 5);
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedInt("After", -1), 6);
}

TEST(YMoxFieldFileAsciiTest, FindsTheHeaderExtensionBehindQuotedBraces)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("ext.mox");
    WriteText(path,
              "; MOX 6.0.0 project file\n"
              "MOXHeaderExtension: \"{\", \"}\" {\n"
              "    MOXHeaderVersion: 1003\n"
              "    MOXVersion: 5800\n"
              "}\n"
              "A: 1\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    // The first line says 6.0.0, yet the file counts as version 5800: the MOXVersion inside the
    // header extension wins. That works only if the scan passes the quoted "{" and "}" and enters
    // the extension at its real brace.
    EXPECT_EQ(f.GetFileVersion(), 5800);
    EXPECT_EQ(f.FieldReadNamedInt("A", -1), 1);
}

// Texts built to break the quoting.
std::vector<std::string> HostileTexts()
{
    // Starts at 1 because FieldWriteString takes a zero-terminated text; a zero byte would end it
    // early.
    std::string allBytes;
    for (int c = 1; c < 256; ++c)
        allBytes += static_cast<char>(c);
    // Line ends followed by braces or semicolons, quotes at the start, end and in runs, trailing
    // backslashes, digits before '@', and the empty text. The long entries go well past the 120
    // columns at which the writer breaks lines, and the runs of quotes double in length when
    // written.
    return {
        "line\n}\nAfter: 99",
        "\"}",
        "{\"",
        "a \"quoted\" word {",
        "ends in a backslash\\",
        "\\\"",
        "\\n is not a line end",
        "CR\r\nLF\n",
        "x\n; not a comment",
        "Model::a{b}",
        "@:,",
        "12@",
        "",
        "\"\"",
        "\"\"\"",
        "\"\n",
        "C:\\new\\render\\tex.png",
        std::string(40, 'x') + "\"" + std::string(40, '}') + "\"\"",
        allBytes,
        "\"\"x", "x\"\"", "\"", "\",", "\":", "\"@", "\"\r\n", "a\\", "\\", "\"\\", "\r\n", "\r", "\n}\n{\n", "; x",
        "\n;x: 1", "12@3", " lead", "trail ", "a: b", std::string(300, ','), std::string(500, '"'),
        std::string(1000, 'x') + "\"" + std::string(1000, '}'),
    };
}

TEST(YMoxFieldFileAsciiTest, EveryTextReadsBackWithoutDisturbingItsNeighbours)
{
    for (const std::string& t : HostileTexts()) {
        SCOPED_TRACE(t);
        // The directory lives for one text only, so no text can read back what an earlier one
        // left. It is declared before the reader and is therefore destroyed after it.
        moxtest::TempDir dir;
        std::string path;
        WriteAscii(dir, [&](YMoxFieldFile& f) {
            // The text is placed where a mistake in its quoting would show: before a number,
            // before a block, next to itself inside the block, and ahead of a later field in both
            // levels.
            f.FieldWriteBegin("Before");
            f.FieldWriteString(t.c_str());
            f.FieldWriteInt(1);
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("Inner");
            f.FieldWriteString(t.c_str());
            f.FieldWriteString(t.c_str());
            f.FieldWriteEnd();
            f.FieldWriteBegin("InnerAfter");
            f.FieldWriteInt(2);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
            f.FieldWriteBegin("After");
            f.FieldWriteInt(3);
            f.FieldWriteEnd();
        }, &path);
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        // Header extension, identity fields, Before, After.
        EXPECT_EQ(f.FieldReadGetNameCount(), 5);
        ASSERT_TRUE(f.FieldReadBegin("Before"));
        ASSERT_EQ(f.FieldReadGetValueCount(), 2);
        // Comparing as std::string avoids comparing pointers and checks the full length.
        EXPECT_EQ(std::string(f.FieldReadString()), t);
        EXPECT_EQ(f.FieldReadInt(), 1);
        ASSERT_TRUE(f.FieldReadBlockBegin());
        EXPECT_EQ(f.FieldReadGetNameCount(), 2);
        ASSERT_TRUE(f.FieldReadBegin("Inner"));
        ASSERT_EQ(f.FieldReadGetValueCount(), 2);
        EXPECT_EQ(std::string(f.FieldReadString()), t);
        EXPECT_EQ(std::string(f.FieldReadString()), t);
        f.FieldReadEnd();
        EXPECT_EQ(f.FieldReadNamedInt("InnerAfter", -1), 2);
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
        EXPECT_EQ(f.FieldReadNamedInt("After", -1), 3);
        EXPECT_EQ(f.GetLastErrorID(), -1);
    }
}

TEST(YMoxFieldFileAsciiTest, WrapsLongFieldsAt120Columns)
{
    moxtest::TempDir dir;
    std::string path;
    const std::string text = WriteAscii(dir, [](YMoxFieldFile& f) {
        // The long field sits inside a block so that the indent of a continued line shows too.
        f.FieldWriteBegin("Outer");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Values");
        for (int i = 0; i < 100; ++i)
            f.FieldWriteInt(1000 + i);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }, &path);
    // Depth 1: the counter starts at 1*1+4 = 5; "1000" brings it to 9, each
    // later ",10xx" adds 5, so the break comes after the 24th value (124).
    std::istringstream lines(Document(text));
    std::string first, second;
    // The first read takes the line "Outer:  {" and is then overwritten; only the lines of
    // "Values" matter.
    std::getline(lines, first);
    std::getline(lines, first);
    std::getline(lines, second);
    // The counter reaches 5 + 4 + 22 * 5 = 119 after 23 values, which is still within 120, and 124
    // after the 24th, so the first line ends with 1023.
    std::string expectedFirst = "    Values: 1000";
    for (int i = 1; i < 24; ++i)
        expectedFirst += "," + std::to_string(1000 + i);
    EXPECT_EQ(first, expectedFirst);
    // The continued line starts with its ',' behind five blanks. A line therefore never ends in
    // ',' here, and the first ten characters are the blanks plus ",1024".
    EXPECT_EQ(second.compare(0, 10, "     ,1024"), 0) << second;

    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    ASSERT_TRUE(f.FieldReadBegin("Outer"));
    ASSERT_TRUE(f.FieldReadBlockBegin());
    ASSERT_TRUE(f.FieldReadBegin("Values"));
    // The break must not add or lose a value: the line end and the blanks before ",1024" count for
    // nothing.
    ASSERT_EQ(f.FieldReadGetValueCount(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(f.FieldReadInt(), 1000 + i);
}

TEST(YMoxFieldFileAsciiTest, WritesCommentsThatReadingSkips)
{
    moxtest::TempDir dir;
    std::string path;
    const std::string text = WriteAscii(dir, [](YMoxFieldFile& f) {
        f.FieldWriteComment("top note");
        f.FieldWriteBegin("B");
        f.FieldWriteBlockBegin();
        // An empty comment gives a line that holds only the indent, without a ';'.
        f.FieldWriteComment("");
        f.FieldWriteComment("inner: 5");
        // Each line of a comment gets its own ';' and indent. Without that, the second line would
        // be a brace that closes "B", and the third a field named "Y".
        f.FieldWriteComment("two\n}\nY: 4");
        f.FieldWriteBegin("X");
        f.FieldWriteInt(3);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }, &path);
    // A field without values still has the blank behind its colon, and the brace brings its own,
    // hence the two blanks in "B:  {".
    EXPECT_EQ(Document(text), ";top note\nB:  {\n    \n    ;inner: 5\n    ;two\n    ;}\n    ;Y: 4\n    X: 3\n}\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    ASSERT_TRUE(f.FieldReadBegin("B"));
    ASSERT_TRUE(f.FieldReadBlockBegin());
    // Only "X" is counted. The commented "inner: 5" and "Y: 4" are not fields, and the blank line
    // from the empty comment is passed over.
    EXPECT_EQ(f.FieldReadGetNameCount(), 1);
    EXPECT_EQ(f.FieldReadNamedInt("X", 0), 3);
}

TEST(YMoxFieldFileAsciiTest, ReadsHandWrittenText)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("hand.mox");
    WriteText(path,
              "; MOX 5.8.0 project file\r\n"
              "; anything\r\n"
              "\r\n"
              "Model: \"Model::a{b}\", \"\" ,, 4 {\r\n"
              "    Inner: 1 { Deep: 9 }\r\n"
              "    Second name: \"x,y\"\r\n"
              "}\r\n"
              "After: 2.5 { Same: 1 } \r\n"
              "Multi: \"two\r\nlines }\"\r\n"
              "Last:3\r\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.GetFileVersion(), 5800);
    EXPECT_FALSE(f.IsBinary());
    EXPECT_EQ(f.FieldReadGetNameCount(), 4);
    ASSERT_TRUE(f.FieldReadBegin("Model"));
    // The quoted empty text is a value, the nothing between the two commas is not, so the line
    // `"Model::a{b}", "" ,, 4` holds three values.
    ASSERT_EQ(f.FieldReadGetValueCount(), 3);
    EXPECT_EQ(f.FieldReadGetType(), 'S');
    EXPECT_STREQ(f.FieldReadString(), "Model::a{b}");
    EXPECT_STREQ(f.FieldReadString(), "");
    EXPECT_EQ(f.FieldReadInt(), 4);
    ASSERT_TRUE(f.FieldReadBlockBegin());
    // "Second name" is found although it is written without quotes: a blank inside a bare name
    // does not split it when reading, even though the writer would quote it.
    EXPECT_EQ(f.FieldReadGetNameCount(), 2);
    EXPECT_STREQ(f.FieldReadNamedString("Second name", ""), "x,y");
    ASSERT_TRUE(f.FieldReadBegin("Inner"));
    ASSERT_TRUE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.FieldReadNamedInt("Deep", 0), 9);
    // "Inner" is never ended by FieldReadEnd. The first call leaves its block, the second leaves
    // the block of "Model" with "Inner" still the open field, and FieldReadEnd then ends "Model".
    f.FieldReadBlockEnd();
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedDouble("After", 0), 2.5);
    EXPECT_EQ(f.FieldReadNamedInt("Last", 0), 3);
    EXPECT_STREQ(f.FieldReadNamedString("Multi", "?"), "two\r\nlines }"); // its line end kept
    // "Same" and "Deep" exist only inside blocks. A lookup by name stays in the current level, so
    // at the top both give the default.
    EXPECT_EQ(f.FieldReadNamedInt("Same", -1), -1);
    EXPECT_EQ(f.FieldReadNamedInt("Deep", -1), -1);
}

TEST(YMoxFieldFileAsciiTest, ReadsNumbersAndTimesFromText)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("n.mox");
    // Version 2000: times are seconds.
    WriteText(path,
              "; MOX 2.0.0 project file\n"
              "Tiny: 1e-40, 1e-40, 1e-310, 2.5e-300\n"
              "Bad: word, -9223372036854775807, 12abc\n"
              "T: 1.5, 2\n"
              "Run: 1.5,12abc,7,x,1e999,-3,1e-999,2.5e-300\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.GetFileVersion(), 2000);
    ASSERT_TRUE(f.FieldReadBegin("Tiny"));
    // The same text, 1e-40, gives zero as a float and keeps its value as a double: the reading
    // type sets the limit, not the text.
    EXPECT_EQ(f.FieldReadFloat(), 0.0f); // below the float exponent floor
    EXPECT_EQ(f.FieldReadDouble(), 1e-40);
    EXPECT_EQ(f.FieldReadDouble(), 0.0); // below the double exponent floor
    EXPECT_EQ(f.FieldReadDouble(), 2.5e-300);
    f.FieldReadEnd();
    ASSERT_TRUE(f.FieldReadBegin("Bad"));
    // Text that does not start with a number reads as zero, without failing.
    EXPECT_EQ(f.FieldReadInt(), 0);
    // This integer has more digits than a double can hold, so it comes back exactly only if the
    // text is converted straight to 64 bits.
    EXPECT_EQ(f.FieldReadInt64(), -9223372036854775807LL);
    // The field is ended with "12abc" still unread; the next field opens normally all the same.
    f.FieldReadEnd();
    // A run of plain values: each read takes its value, whatever is left of it.
    ASSERT_TRUE(f.FieldReadBegin("Run"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 8);
    EXPECT_EQ(f.FieldReadDouble(), 1.5);
    // The read stops at the first character that is not part of the number, so "12abc" gives 12,
    // and the next read starts behind the ','. If the rest "abc" were left over, the values after
    // it would shift by one.
    EXPECT_EQ(f.FieldReadInt(), 12);
    EXPECT_EQ(f.FieldReadInt64(), 7);
    EXPECT_EQ(f.FieldReadFloat(), 0.0f);
    // A number too large for a double gives infinity, while one too small, 1e-999 further on,
    // gives zero.
    EXPECT_EQ(f.FieldReadDouble(), HUGE_VAL);
    EXPECT_EQ(f.FieldReadInt(), -3);
    EXPECT_EQ(f.FieldReadDouble(), 0.0);
    EXPECT_EQ(f.FieldReadDouble(), 2.5e-300);
    EXPECT_EQ(f.FieldReadGetRemainingCount(), 0);
    f.FieldReadEnd();
    const YTimeSpan span = f.FieldReadNamedTimeSpan("T");
    // One second is 46186158000 ticks, so 1.5 gives 69279237000 and 2 gives 92372316000. The same
    // text in a file of a newer version would be a tick count, not seconds.
    EXPECT_EQ(span.GetStart().Get(), 46186158000LL * 3 / 2);
    EXPECT_EQ(span.GetStop().Get(), 46186158000LL * 2);
}

TEST(YMoxFieldFileAsciiTest, KeepsTheSmallestNormalNumbers)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("small.mox");
    // Texts with enough digits to name the values exactly.
    WriteText(path,
              "; MOX 6.0.0 project file\n"
              "F: 1.17549435e-38, -1.17549435e-38, 2.3509887e-38, 1.1754942e-38, 1.4e-45\n"
              "D: 2.2250738585072014e-308, -2.2250738585072014e-308, 4.4501477170144028e-308,"
              " 2.2250738585072009e-308, 4.9e-324\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    // The values that stay are the smallest normal float, its negative and its double.
    // 1.1754942e-38 lies just below that limit and 1.4e-45 far below it, and both are flushed to
    // zero.
    const float floats[] = {FLT_MIN, -FLT_MIN, 2 * FLT_MIN, 0.0f, 0.0f};
    ASSERT_TRUE(f.FieldReadBegin("F"));
    for (float expected : floats)
        EXPECT_EQ(f.FieldReadFloat(), expected);
    // The same border for doubles: 2.2250738585072014e-308 is kept, while 2.2250738585072009e-308,
    // which differs only in the last digits, reads as zero.
    const double doubles[] = {DBL_MIN, -DBL_MIN, 2 * DBL_MIN, 0.0, 0.0};
    ASSERT_TRUE(f.FieldReadBegin("D"));
    for (double expected : doubles)
        EXPECT_EQ(f.FieldReadDouble(), expected);
}

// Enters every block of the current one, as a recursive importer does: the
// block is left after every attempt to enter it, whether that succeeded or
// not. Returns the number of blocks entered.
int WalkBlocks(YMoxFieldFile& f, int depth)
{
    // Ends a walk that would otherwise exhaust the stack. The returned number is far above the
    // counts the callers expect, 1 and 199, so their comparison fails instead of the program
    // crashing.
    if (depth > 1000)
        return 1 << 20; // the reader let the walk recurse without end
    int entered = 0;
    const int names = f.FieldReadGetNameCount();
    for (int i = 0; i < names; ++i) {
        const std::string name = f.FieldReadGetName(i);
        // Fields may share a name, so a field is addressed by the index of its name and the number
        // of its occurrence; both loops are needed to reach the blocks of repeated names.
        const int count = f.FieldReadGetInstanceCount(name.c_str());
        for (int j = 0; j < count; ++j) {
            // Fields without a block are skipped before the block calls, so FieldReadBlockEnd
            // below is not run for them.
            if (!f.FieldReadBeginByIndex(i, j) || !f.FieldReadIsBlock())
                continue;
            if (f.FieldReadBlockBegin())
                entered += 1 + WalkBlocks(f, depth + 1);
            // This also runs after a refused FieldReadBlockBegin, for example at the nesting
            // limit. The reader must then stay in the current block; leaving it would make the
            // remaining indexes refer to the wrong level.
            f.FieldReadBlockEnd();
        }
    }
    return entered;
}

TEST(YMoxFieldFileAsciiTest, FieldsWithoutBlocksLeaveTheReaderAtItsLevel)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("r.mox");
    // "Back" and "Self" look like block offsets (before their own block, at
    // its start): a block comes only from a brace, so they are values.
    std::string text = "; MOX 6.0.0 project file\nOuter:  {\n    Back: 3@\n";
    // The offset is worked out from the text: the first line takes 25 bytes and "Outer:  " eight
    // more, so the brace is byte 33 and the block starts at 34. "Self" thus holds "34@", the very
    // start of the block it stands in.
    text += "    Self: " + std::to_string(text.find('{') + 1) + "@\n    Plain: 1\n    After: 5\n}\nTail: 7\n";
    WriteText(path, text);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("Outer"));
    ASSERT_TRUE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.FieldReadGetNameCount(), 4);
    for (const char* name : {"Plain", "Back", "Self"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(f.FieldReadBegin(name));
        EXPECT_FALSE(f.FieldReadIsBlock());
        // A refused entry is no error: the level, its number of names and the error state stay as
        // they were.
        EXPECT_FALSE(f.FieldReadBlockBegin());
        EXPECT_EQ(f.FieldReadGetNameCount(), 4);
        EXPECT_EQ(f.GetLastErrorID(), -1);
        EXPECT_EQ(f.FieldReadNamedInt("After", -1), 5); // still in "Outer"
        // Lookups move forward through the level, so the next round would miss "After" without
        // going back to the start.
        f.FieldReadRewind();
    }
    f.FieldReadBlockEnd();
    EXPECT_EQ(f.FieldReadNamedInt("Tail", -1), 7);
    f.FieldReadRewind();
    // Only "Outer" has a block. Following "Back" or "Self" as offsets would raise the number or
    // run into the depth guard.
    EXPECT_EQ(WalkBlocks(f, 0), 1);
    EXPECT_EQ(f.FieldReadNamedInt("Tail", -1), 7);
}

TEST(YMoxFieldFileAsciiTest, RefusesBlocksNestedTooDeepAndStaysInStep)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("deep.mox");
    // Level L holds a block "B" (level L + 1) and a field "N" of value L.
    std::string text = "; MOX 6.0.0 project file\n";
    // 210 levels are more than the reader allows, so that some levels remain unread below the
    // limit and must still be passed over.
    for (int i = 0; i < 210; ++i)
        text += "B: {\n";
    // The deepest level is closed first, so the numbers count down: "N: 210" stands in the
    // innermost block and "N: 0" at the top. Reading "N" therefore tells which level the reader is
    // in.
    for (int level = 210; level >= 1; --level)
        text += "N: " + std::to_string(level) + "\n}\n";
    text += "N: 0\n";
    WriteText(path, text);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    for (int level = 0; level < 199; ++level) {
        ASSERT_TRUE(f.FieldReadBegin("B"));
        ASSERT_TRUE(f.FieldReadBlockBegin()) << level;
    }
    // The 199 blocks entered above are the limit. The field "B" itself can still be opened on
    // level 199; only its block is refused, with error ID 0, the one for damaged files.
    ASSERT_TRUE(f.FieldReadBegin("B"));
    EXPECT_FALSE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.GetLastErrorID(), 0);
    // The 200th block opens behind 25 + 199 * 5 + 4 bytes ("B: {\n" each).
    EXPECT_STREQ(f.GetLastErrorString(), "File is corrupted : blocks nested more than 199 deep at byte 1024 in 'B'");
    // Pairs with the refused entry and must change nothing: "N" still reads 199 afterwards. If it
    // left a block, each level in the loop below would be off by one.
    f.FieldReadBlockEnd();
    EXPECT_EQ(f.FieldReadNamedInt("N", -1), 199);
    for (int level = 198; level >= 0; --level) {
        f.FieldReadBlockEnd();
        EXPECT_EQ(f.FieldReadNamedInt("N", -1), level);
    }
    f.FieldReadRewind();
    // The walk meets the same limit by itself, counts 199 entered blocks and comes back to the top
    // level, as the last lookup confirms.
    EXPECT_EQ(WalkBlocks(f, 0), 199);
    EXPECT_EQ(f.FieldReadNamedInt("N", -1), 0);
}

TEST(YMoxFieldFileAsciiTest, RecognisesFirstLines)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("v.mox");
    // The version number is major * 1000 plus the rest, but the weight of the second number
    // depends on the program name in the line: 4.5 gives 4050 in the second case and 4500 in the
    // third.
    struct Case {
        const char* line;
        bool ok;
        int version;
    } cases[] = {
        {"; MOX 6.0.0 project file", true, 6000},
        {"; Cinvola 4.5 project file", true, 4050},
        {"; Other 4.5 project file", true, 4500},
        {"; MOX 7.0.0 project file", false, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteText(path, std::string(c.line) + "\nA: 1\n");
        YMoxFieldFile f;
        EXPECT_EQ(f.ProjectOpen(path.c_str()), c.ok);
        // The version is known even when the file is refused, so a caller can report it; 7.0.0
        // gives 7000 together with error ID 1.
        EXPECT_EQ(f.GetFileVersion(), c.version);
        if (!c.ok) {
            EXPECT_EQ(f.GetLastErrorID(), 1);
            EXPECT_STREQ(f.GetLastErrorString(), "MOX file version 7.0.0 is not supported in this product");
        }
    }
    WriteText(path, "no header here\n");
    YMoxFieldFile f;
    EXPECT_FALSE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(f.GetLastErrorID(), 0);
    EXPECT_EQ(std::string(f.GetLastErrorString()), "File is corrupted " + path);
    // OpenFile accepts what ProjectOpen has just refused, on the same object, and takes a file
    // without a version line as version 1000.
    EXPECT_TRUE(f.OpenFile(path.c_str()));
    EXPECT_EQ(f.GetFileVersion(), 1000);
}

// One tree, read back with typed reads into a description.
void WriteTree(YMoxFieldFile& f)
{
    f.FieldWriteObjectBegin("Model", "Model::Cube", "Mesh");
    f.FieldWriteBegin("Version");
    f.FieldWriteInt(232);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Vertices");
    // The values run from -3 to 4.375 in steps of an eighth. They are exact in binary and short in
    // decimal, so the fifteen digits of the ASCII form lose nothing and the two encodings can be
    // compared exactly.
    for (int i = 0; i < 60; ++i)
        f.FieldWriteDouble(i * 0.125 - 3.0);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Properties");
    f.FieldWriteBlockBegin();
    for (int i = 0; i < 3; ++i) {
        // Three fields of the same name, told apart only by their order. The 64-bit values start
        // at 2 to the power of 40, so a read through 32 bits would show.
        f.FieldWriteBegin("Property");
        f.FieldWriteString(("P" + std::to_string(i)).c_str());
        f.FieldWriteFloat(0.5f * static_cast<float>(i));
        f.FieldWriteInt64(1LL << (40 + i));
        f.FieldWriteEnd();
    }
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
    f.FieldWriteObjectEnd();
    f.FieldWriteBegin("Take");
    f.FieldWriteTime(YTime(123456789LL));
    f.FieldWriteChar('Y');
    f.FieldWriteEnd();
}

std::string DescribeTree(YMoxFieldFile& f)
{
    std::ostringstream out;
    // Seventeen digits tell any two different doubles apart, so a difference in the last bit
    // between the encodings would show in the description.
    out.precision(17);
    EXPECT_TRUE(f.FieldReadBegin("Model"));
    out << f.FieldReadString() << ';';
    EXPECT_TRUE(f.FieldReadBlockBegin());
    // "Type" is never written as a field by name in WriteTree; it holds the third argument of
    // FieldWriteObjectBegin, here "Mesh".
    out << f.FieldReadNamedString("Type", "?") << ';' << f.FieldReadNamedInt("Version", 0) << ';';
    double v[60];
    f.FieldReadNamedDoubleArray("Vertices", v, nullptr, 60);
    for (double d : v)
        out << d << ',';
    EXPECT_TRUE(f.FieldReadBegin("Properties"));
    EXPECT_TRUE(f.FieldReadBlockBegin());
    // Each call opens the next field of that name and returns false after the last, which ends the
    // loop. FieldReadEnd is needed in each round before the search goes on.
    while (f.FieldReadBegin("Property")) {
        out << f.FieldReadString() << '/' << f.FieldReadFloat() << '/' << f.FieldReadInt64() << ';';
        f.FieldReadEnd();
    }
    // Leaves the block of "Properties", then that of "Model", before "Model" is ended; "Take"
    // stands at the top level.
    f.FieldReadBlockEnd();
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    EXPECT_TRUE(f.FieldReadBegin("Take"));
    out << f.FieldReadTime().Get() << ';' << f.FieldReadChar();
    return out.str();
}

TEST(YMoxFieldFileAsciiTest, AsciiAndBinaryReadBackTheSameTree)
{
    moxtest::TempDir dir;
    std::string descriptions[2];
    for (int binary = 0; binary < 2; ++binary) {
        const std::string path = dir.File(binary ? "b.mox" : "a.mox");
        YMoxFieldFile w;
        ASSERT_TRUE(w.ProjectCreate(path.c_str(), binary != 0));
        WriteTree(w);
        ASSERT_TRUE(w.ProjectClose());
        YMoxFieldFile r;
        ASSERT_TRUE(r.ProjectOpen(path.c_str()));
        descriptions[binary] = DescribeTree(r);
    }
    EXPECT_EQ(descriptions[0], descriptions[1]);
    // Two descriptions that are equally wrong would also be equal, so the start is pinned to the
    // values written, up to the first vertex, -3.
    EXPECT_NE(descriptions[0].find("Model::Cube;Mesh;232;-3,"), std::string::npos) << descriptions[0];
}

TEST(YMoxFieldFileAsciiTest, ReadsLongLinesAndLargeFiles)
{
    moxtest::TempDir dir;
    std::string path;
    const std::string longText(20000, 'w'); // one line far longer than 4095
    WriteAscii(dir, [&](YMoxFieldFile& f) {
        // The thousand rows make about 20 MB of text, so long lines and a large file are tested
        // together. Each row repeats its number inside its block, which ties the block to the row
        // it belongs to.
        for (int i = 0; i < 1000; ++i) {
            f.FieldWriteBegin("Row");
            f.FieldWriteString(longText.c_str());
            f.FieldWriteInt(i);
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("Inner");
            f.FieldWriteInt(i);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
        }
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    ASSERT_EQ(f.FieldReadGetInstanceCount("Row"), 1000);
    // Steps of seven reach the rows by occurrence number without reading those between them.
    for (int i = 0; i < 1000; i += 7) {
        ASSERT_TRUE(f.FieldReadBeginInstance("Row", i));
        EXPECT_EQ(f.FieldReadString(), longText);
        EXPECT_EQ(f.FieldReadInt(), i);
        ASSERT_TRUE(f.FieldReadBlockBegin());
        EXPECT_EQ(f.FieldReadNamedInt("Inner", -1), i);
        f.FieldReadBlockEnd();
    }
}

} // namespace

// All the texts side by side in one field, empty ones next to each other,
// the line wrapping between them, a nested block behind them.
TEST(YMoxFieldFileAsciiTest, HostileTextsStandNextToEachOtherAndReadBack)
{
    std::vector<std::string> texts = HostileTexts();
    // Two empty texts at the front, written next to each other, give quotes closely followed by
    // more quotes, which must not be taken for doubled ones.
    texts.insert(texts.begin(), {"", ""});
    moxtest::TempDir dir;
    std::string path;
    WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("All");
        for (const std::string& t : texts)
            f.FieldWriteString(t.c_str());
        f.FieldWriteInt(42);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("In");
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBegin("After");
        f.FieldWriteInt(3);
        f.FieldWriteEnd();
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.FieldReadGetNameCount(), 5);
    ASSERT_TRUE(f.FieldReadBegin("All"));
    // One more than the texts, for the number behind them. A pair of texts merged into one, or one
    // split in two, changes the count.
    ASSERT_EQ(f.FieldReadGetValueCount(), static_cast<int>(texts.size()) + 1);
    for (const std::string& t : texts)
        EXPECT_EQ(f.FieldReadString(), t);
    EXPECT_EQ(f.FieldReadInt(), 42);
    ASSERT_TRUE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.FieldReadGetNameCount(), 1);
    EXPECT_EQ(f.FieldReadNamedInt("In", -1), 1);
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedInt("After", -1), 3);
}

// Names are looked up without regard to ASCII case.
bool SameNameFolded(const std::string& a, const std::string& b)
{
    // The sizes are compared first, since std::equal reads as many characters from `b` as `a` has.
    // The casts are needed because std::tolower is undefined for negative values, which a signed
    // char gives above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

TEST(YMoxFieldFileAsciiTest, EveryCharacterValueAndEveryNameCharacterReadsBack)
{
    moxtest::TempDir dir;
    std::string path;
    std::vector<std::string> names;
    for (int c = 1; c < 256; ++c) {
        const std::string ch(1, static_cast<char>(c));
        // Puts the character in the middle, in front, at the end and alone. The quote is kept only
        // in the middle, because quotes at the ends of a name are taken off when writing.
        for (const std::string& n : {"a" + ch + "b", ch + "a", "a" + ch, ch})
            if ((ch != "\"" || n == "a\"b") && std::none_of(names.begin(), names.end(), [&](const std::string& m) {
                    return SameNameFolded(m, n);
                }))
                names.push_back(n);
    }
    WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("Chars");
        for (int c = 1; c < 256; ++c)
            f.FieldWriteChar(static_cast<char>(c));
        f.FieldWriteInt(7);
        f.FieldWriteEnd();
        for (size_t i = 0; i < names.size(); ++i) {
            f.FieldWriteBegin(names[i].c_str());
            f.FieldWriteInt(static_cast<int>(i));
            f.FieldWriteEnd();
        }
        f.FieldWriteBegin("After");
        f.FieldWriteInt(3);
        f.FieldWriteEnd();
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("Chars"));
    // The 255 character values and the number behind them.
    ASSERT_EQ(f.FieldReadGetValueCount(), 256);
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(f.FieldReadChar(), static_cast<char>(c)) << c;
    EXPECT_EQ(f.FieldReadInt(), 7);
    f.FieldReadEnd();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(f.FieldReadNamedInt(names[i].c_str(), -1), static_cast<int>(i))
            << static_cast<int>(static_cast<unsigned char>(names[i].size() > 1 ? names[i][1] : names[i][0]));
    EXPECT_EQ(f.FieldReadNamedInt("After", -1), 3);
    // The names tested, "Chars", "After" and the three names from the file's head.
    EXPECT_EQ(f.FieldReadGetNameCount(), static_cast<int>(names.size()) + 5);
}

TEST(YMoxFieldFileAsciiTest, ReadsLegacyEmptyTextsAndDigitsBeforeAtAsValues)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("legacy.mox");
    WriteText(path,
              "; MOX 5.8.0 project file\r\n"
              "E: \"\",\"\", \"\",\"\"\r\n"
              "At: 12@, 34@ {\r\n"
              "    In: 1\r\n"
              "}\r\n"
              "Raw: \"C:\\dir\\\", \"a\r\nb\", \"\"\r\n"
              "Last: 5\r\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("E"));
    // Empty quoted texts count whether or not a blank follows the ','. `"",""` without a blank
    // must not be read as one text holding a doubled quote.
    ASSERT_EQ(f.FieldReadGetValueCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(f.FieldReadString(), "");
    f.FieldReadEnd();
    ASSERT_TRUE(f.FieldReadBegin("At"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 2);
    // The digits before the '@' are read as the number and the '@' is dropped. The block still
    // comes from the brace that follows, not from the number.
    EXPECT_EQ(f.FieldReadInt(), 12);
    EXPECT_EQ(f.FieldReadInt(), 34);
    ASSERT_TRUE(f.FieldReadBlockBegin());
    EXPECT_EQ(f.FieldReadNamedInt("In", -1), 1);
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    ASSERT_TRUE(f.FieldReadBegin("Raw"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 3);
    // The backslash before the closing quote is part of the text, and the ',' behind it separates
    // as usual.
    EXPECT_STREQ(f.FieldReadString(), "C:\\dir\\");
    EXPECT_STREQ(f.FieldReadString(), "a\r\nb");
    EXPECT_STREQ(f.FieldReadString(), "");
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedInt("Last", -1), 5);
}

TEST(YMoxFieldFileAsciiTest, NumbersAtTheEdgesReadBackAsWritten)
{
    // Rounding to fifteen digits is risky at both ends: the largest double would become
    // 1.79769313486232e+308, which is past the range, and the smallest normal one
    // 2.2250738585072e-308, which lies below the normal limit and would read as zero.
    const double doubles[] = {DBL_MIN, -DBL_MIN, std::nextafter(DBL_MIN, 1.0), DBL_MAX, -DBL_MAX,
                              std::nextafter(DBL_MAX, 0.0), 2 * DBL_MIN, std::nextafter(2 * DBL_MIN, 0.0), 0.1, -0.0};
    const float floats[] = {FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, 1e-7f, 16777215.0f, 0.1f, 3.4e-38f,
                            std::nextafter(FLT_MIN, 1.0f), 1.00000012f, 123456.789f};
    moxtest::TempDir dir;
    std::string path;
    WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("D");
        for (double d : doubles)
            f.FieldWriteDouble(d);
        f.FieldWriteEnd();
        f.FieldWriteBegin("F");
        for (float v : floats)
            f.FieldWriteFloat(v);
        f.FieldWriteEnd();
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("D"));
    for (double d : doubles) {
        const double r = f.FieldReadDouble();
        // Catches a value at the upper end that was rounded past the range and came back as
        // infinity.
        EXPECT_TRUE(std::isfinite(r)) << d;
        // Fifteen digits, so only close; never past the finite normal range.
        EXPECT_NEAR(r, d, std::fabs(d) * 1e-14);
        // Catches a value at the lower end that was flushed to zero, which the tiny absolute
        // tolerance above would let through. Negative zero equals 0.0 and is exempt.
        EXPECT_TRUE(d == 0.0 || std::fabs(r) >= DBL_MIN) << d;
    }
    f.FieldReadEnd();
    ASSERT_TRUE(f.FieldReadBegin("F"));
    // Floats must come back exactly, not just closely; nine significant digits are enough to name
    // any float.
    for (float v : floats)
        EXPECT_EQ(f.FieldReadFloat(), v);
    f.FieldReadEnd();
}

TEST(YMoxFieldFileAsciiTest, ReadsLongHandWrittenDecimalsByTheirSize)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("long.mox");
    // 400 zeros behind the point put the value at 1e-401, and 400 zeros before it give about
    // 1e400, both without an exponent in the text. The last two values, 1e-405 and 1e399, need
    // digits and exponent taken together. A limit judged by the exponent alone would miss the
    // first two.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::string huge = "1" + std::string(400, '0') + ".5";
    WriteText(path, "; MOX 5.8.0 project file\nT: " + tiny + "," + huge + ",0.00001e-400,0.1e400\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("T"));
    EXPECT_EQ(f.FieldReadDouble(), 0.0);
    EXPECT_EQ(f.FieldReadDouble(), HUGE_VAL);
    EXPECT_EQ(f.FieldReadDouble(), 0.0);
    EXPECT_EQ(f.FieldReadDouble(), HUGE_VAL);
}

TEST(YMoxFieldFileAsciiTest, AnEmptyNameKeepsItsValuesApartFromTheFieldBefore)
{
    moxtest::TempDir dir;
    std::string path;
    WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("A");
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
        f.FieldWriteBegin("");
        f.FieldWriteInt(2);
        f.FieldWriteEnd();
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("A"));
    // If the field with the empty name were written without anything to mark it as a field, its
    // value 2 would join "A" and make this count 2.
    EXPECT_EQ(f.FieldReadGetValueCount(), 1);
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedInt("", -1), 2);
}

TEST(YMoxFieldFileAsciiTest, ACommentInsideAnOpenFieldLeavesItsValuesAlone)
{
    moxtest::TempDir dir;
    std::string path;
    WriteAscii(dir, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("A");
        f.FieldWriteInt(1);
        // The comment holds a ',' and a number, so it would add a value if any of it were read as
        // part of the field.
        f.FieldWriteComment("note, 5");
        f.FieldWriteInt(2);
        f.FieldWriteEnd();
        f.FieldWriteBegin("B");
        f.FieldWriteString("x");
        f.FieldWriteComment("");
        f.FieldWriteEnd();
        f.FieldWriteBegin("C");
        f.FieldWriteComment("before any value");
        // A ';' at the start of a line opens a comment. Coming right after one, this character
        // must be written so that it is read as a value.
        f.FieldWriteChar(';');
        f.FieldWriteChar('x');
        f.FieldWriteEnd();
    }, &path);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("A"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 2);
    EXPECT_EQ(f.FieldReadInt(), 1);
    EXPECT_EQ(f.FieldReadInt(), 2);
    f.FieldReadEnd();
    EXPECT_STREQ(f.FieldReadNamedString("B", "?"), "x");
    ASSERT_TRUE(f.FieldReadBegin("C"));
    ASSERT_EQ(f.FieldReadGetValueCount(), 2);
    EXPECT_EQ(f.FieldReadChar(), ';');
    EXPECT_EQ(f.FieldReadChar(), 'x');
}

TEST(YMoxFieldFileAsciiTest, ReadsCrLfFilesWithWrappedValuesAndRawLineEndsInTexts)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("crlf.mox");
    WriteText(path,
              "; MOX 5.8.0 project file\r\n"
              "A: 1,2,\r\n"
              "    3\r\n"
              "    ,4, \"a\r\n"
              "}b\"\r\n"
              "    , \"\", \"c\" {\r\n"
              "    In: \"\r\n\" \r\n"
              "}\r\n"
              "Z: 9\r\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("A"));
    // The four numbers, the text across two lines, the empty text and "c". A ',' at the end of a
    // line and one at the start of the next both continue the list.
    ASSERT_EQ(f.FieldReadGetValueCount(), 7);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(f.FieldReadInt(), i);
    EXPECT_STREQ(f.FieldReadString(), "a\r\n}b");
    EXPECT_STREQ(f.FieldReadString(), "");
    EXPECT_STREQ(f.FieldReadString(), "c");
    ASSERT_TRUE(f.FieldReadBlockBegin());
    // The text is nothing but a line end. It must not be trimmed as a blank, and the quote behind
    // it must still close it.
    EXPECT_STREQ(f.FieldReadNamedString("In", "?"), "\r\n");
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    EXPECT_EQ(f.FieldReadNamedInt("Z", -1), 9);
}

// The array reads take a long run of plain values (far more than fit one
// look-ahead for its ',') whole or in part, with short and long numbers,
// values that hold more text than their number and a run that ends the
// line, exactly as the values read one by one.
TEST(YMoxFieldFileAsciiTest, ArrayReadsTakeLongRunsAsSingleReadsDo)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("runs.mox");
    std::string line;
    for (int i = 0; i < 100; ++i) {
        if (i > 0)
            line += ',';
        // Values such as "3x" hold more than their number, and values such as "-6078.013671875",
        // for index 6, are long. The fraction is 7/512 and so exact in binary, which allows
        // comparing with ==.
        line += i % 7 == 3 ? std::to_string(i) + "x" : i % 5 == 1 ? "-" + std::to_string(i * 1013) + ".013671875"
                                                                   : std::to_string(i);
    }
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // it is opened for reading.
    std::ofstream(path, std::ios::binary) << "; MOX 6.0.0 project file\nRun: " << line << "\nAfter: 5\n";
    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    std::vector<double> single;
    ASSERT_TRUE(file.FieldReadBegin("Run"));
    ASSERT_EQ(file.FieldReadGetValueCount(), 100);
    for (int i = 0; i < 100; ++i)
        single.push_back(file.FieldReadDouble());
    file.FieldReadEnd();
    EXPECT_EQ(single[3], 3.0);
    EXPECT_EQ(single[6], -6078.013671875);
    // Lengths on both sides of 32 and 64, one below the number of values, exactly that number, and
    // more than there are.
    for (const int count : {1, 31, 32, 33, 64, 65, 99, 100, 120}) {
        SCOPED_TRACE(count);
        // Each read takes the field's next occurrence: rewound, the only one.
        std::vector<double> doubles(static_cast<size_t>(count) + 1, -1.0);
        file.FieldReadRewind();
        file.FieldReadNamedDoubleArray("Run", doubles.data(), nullptr, count);
        std::vector<int32_t> ints(static_cast<size_t>(count) + 1, -1);
        file.FieldReadRewind();
        file.FieldReadNamedIntArray("Run", ints.data(), nullptr, count);
        for (int i = 0; i < count; ++i) {
            // Elements beyond the 100 values are set to zero, not left at -1: with a null default
            // array the rest is filled.
            const double expected = i < 100 ? single[static_cast<size_t>(i)] : 0.0;
            ASSERT_EQ(doubles[static_cast<size_t>(i)], expected) << i;
            // The integer read drops the fraction toward zero, as the cast does, so
            // -6078.013671875 gives -6078.
            ASSERT_EQ(ints[static_cast<size_t>(i)], static_cast<int32_t>(expected)) << i;
        }
        EXPECT_EQ(doubles[static_cast<size_t>(count)], -1.0);
        EXPECT_EQ(ints[static_cast<size_t>(count)], -1);
    }
    file.FieldReadRewind();
    EXPECT_EQ(file.FieldReadNamedInt("After", 0), 5);
}

// A long line of numbers with an empty value (",,") or a stop (a blank, a
// quoted text) at every place in turn, so that it falls at each edge of
// the pieces the line is scanned in (numbers of four and five characters
// with their ','): the empty value is no value, and every number reads as
// itself, one by one and as an array.
TEST(YMoxFieldFileAsciiTest, LongLinesWithEmptyValuesOrStopsAnywhere)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("edges.mox");
    constexpr int kNumbers = 40;
    // Each string goes behind the ',' that is already there: a second ',' makes an empty value,
    // the blank only separates, and the quoted text adds one value and its own ','.
    const char* const kBreaks[] = {",", " ", "\"q\","};
    struct Line {
        int base;
        int at;
        bool quoted;
    };
    std::vector<Line> lines;
    std::string text = "; MOX 6.0.0 project file\n";
    for (const int base : {100, 1000}) {
        for (const char* brk : kBreaks) {
            // Starts at 1, so the break falls in front of every number but the first. The two
            // bases, three breaks and 39 places give 234 lines.
            for (int at = 1; at < kNumbers; ++at) {
                text += "F" + std::to_string(lines.size()) + ": ";
                for (int i = 0; i < kNumbers; ++i) {
                    if (i > 0)
                        text += i == at ? std::string(",") + brk : ",";
                    text += std::to_string(base + i);
                }
                text += "\n";
                lines.push_back({base, at, brk[0] == '"'});
            }
        }
    }
    std::ofstream(path, std::ios::binary) << text;
    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    std::vector<double> values(kNumbers);
    for (size_t f = 0; f < lines.size(); ++f) {
        const Line& line = lines[f];
        const std::string name = "F" + std::to_string(f);
        SCOPED_TRACE(name);
        const int count = kNumbers + (line.quoted ? 1 : 0);
        ASSERT_TRUE(file.FieldReadBegin(name.c_str()));
        ASSERT_EQ(file.FieldReadGetValueCount(), count);
        // `i` counts values and `k` counts numbers only, so that the numbers go on in step after
        // the quoted text was passed.
        for (int i = 0, k = 0; i < count; ++i) {
            if (line.quoted && i == line.at) {
                EXPECT_STREQ(file.FieldReadString(), "q");
                continue;
            }
            ASSERT_EQ(file.FieldReadDouble(), line.base + k++) << i;
        }
        file.FieldReadEnd();
        // An array read would take the quoted text as one of its numbers, so only lines made
        // purely of numbers are compared this way.
        if (!line.quoted) {
            file.FieldReadRewind();
            file.FieldReadNamedDoubleArray(name.c_str(), values.data(), nullptr, kNumbers);
            for (int i = 0; i < kNumbers; ++i)
                ASSERT_EQ(values[static_cast<size_t>(i)], line.base + i) << i;
        }
    }
    EXPECT_EQ(file.GetLastErrorID(), -1);
}

// Text whose last line of numbers ends at every distance from the end of
// the bytes held, alone or closed by a block's brace, read from a block of
// exactly its size (any read past it is out of bounds) and from a file:
// the scans that take many characters at a time stop short of the end, and
// every number reads as itself, one by one and as an array.
TEST(YMoxFieldFileAsciiTest, RunsEndingAnywhereBeforeTheEndOfTheTextReadWithinIt)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("ends.mox");
    for (const bool inBlock : {false, true}) {
        for (int count = 1; count <= 24; ++count) {
            // Leading zeros lengthen the first number by 0 to 15 characters without changing its
            // value, which moves the later commas and the end of the line one byte at a time.
            for (int zeros = 0; zeros < 16; ++zeros) {
                std::string line = std::string(static_cast<size_t>(zeros), '0');
                for (int i = 0; i < count; ++i)
                    line += (i > 0 ? "," : "") + std::to_string(i * 37) + ".25";
                // No line end follows: the text stops at the last digit or at the closing brace.
                const std::string text = "; MOX 6.0.0 project file\n" +
                                         (inBlock ? "B: {\n    V: " + line + "\n}" : "V: " + line);
                SCOPED_TRACE(text);
                // A std::string keeps a zero byte behind its text, which could hide a read past
                // the end. This copy ends with the last character, and being declared before the
                // readers it outlives them.
                const std::unique_ptr<char[]> exact(new char[text.size()]);
                std::memcpy(exact.get(), text.data(), text.size());
                WriteText(path, text);
                YMoxFieldFile fromFile, fromMemory;
                ASSERT_TRUE(fromFile.ProjectOpen(path.c_str())) << fromFile.GetLastErrorString();
                ASSERT_TRUE(fromMemory.OpenMemory(exact.get(), static_cast<int64_t>(text.size())));
                for (YMoxFieldFile* file : {&fromFile, &fromMemory}) {
                    if (inBlock) {
                        ASSERT_TRUE(file->FieldReadBegin("B") && file->FieldReadBlockBegin());
                    }
                    std::vector<double> values(static_cast<size_t>(count) + 1, -1.0);
                    file->FieldReadNamedDoubleArray("V", values.data(), nullptr, count);
                    // The array read has used up the only "V"; going back lets the same field be
                    // read again one value at a time.
                    file->FieldReadRewind();
                    ASSERT_TRUE(file->FieldReadBegin("V"));
                    ASSERT_EQ(file->FieldReadGetValueCount(), count);
                    for (int i = 0; i < count; ++i) {
                        ASSERT_EQ(values[static_cast<size_t>(i)], i * 37 + 0.25) << i;
                        ASSERT_EQ(file->FieldReadDouble(), i * 37 + 0.25) << i;
                    }
                    EXPECT_EQ(values[static_cast<size_t>(count)], -1.0);
                    EXPECT_EQ(file->GetLastErrorID(), -1);
                }
            }
        }
    }
}

// A large file read after a larger one (whose memory the second may take
// again) reads only its own bytes: its last value, with no line end behind
// it, ends where the file ends even though the first file's bytes went on.
TEST(YMoxFieldFileAsciiTest, LargeFileReadAfterALargerOneEndsAtItsOwnEnd)
{
    moxtest::TempDir dir;
    const auto make = [&dir](const char* name, size_t size, const std::string& tail) {
        std::string text = "; MOX 6.0.0 project file\n";
        const std::string digits(63, '9');
        // Adds lines of 64 bytes while they fit, leaving room for `tail`. The larger file is
        // filled with nines, the smaller one with comment lines, so that "Tail" is its only field.
        while (text.size() + 64 + tail.size() < size)
            text += (tail.empty() ? digits : std::string(63, ';')) + "\n";
        text += tail;
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::string larger = make("larger.mox", 3u << 20, "");
    const std::string smaller = make("smaller.mox", (5u << 20) / 2, "Tail: 12");
    {
        YMoxFieldFile file;
        ASSERT_TRUE(file.ProjectOpen(larger.c_str())) << file.GetLastErrorString();
        EXPECT_TRUE(file.ProjectClose());
    }
    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(smaller.c_str())) << file.GetLastErrorString();
    ASSERT_TRUE(file.FieldReadBegin("Tail"));
    EXPECT_EQ(file.FieldReadGetValueCount(), 1);
    // Reading on into the bytes of the first file would give a longer number, such as 12999.
    EXPECT_STREQ(file.FieldReadString(), "12");
    file.FieldReadEnd();
}

// Top-level blocks are passed over by matching braces and indexed when
// entered: a brace counts only where the token scan counts it (not inside
// quotes, not on a comment line; a ';' behind a '{' is no comment), and a
// block left open runs to the end of the text.
TEST(YMoxFieldFileAsciiTest, TopLevelBlocksEndAtTheBraceTheTokensClose)
{
    struct Case {
        const char* body;
        const char* inside; // "name=value" read inside A's block
        int topNames;       // names of the top level
        int after;          // After at the top level (-1: absent there)
    };
    const Case cases[] = {
        {"A: 1 {\n; } a comment {\n    In: 2\n}\nAfter: 3\n", "In=2", 2, 3},
        {"A: 1 {\n    In: \"}{\"\"}\"\n}\nAfter: 3\n", "In=}{\"}", 2, 3},
        {"A: 1 {; }\nAfter: 3\n", "=;", 2, 3},
        {"A: 1 {\n    In: 2\nAfter: 3\n", "After=3", 1, -1},
        {"A: 1 { In: \"x\n; }\" }\nAfter: 3\n", "In=x\n; }", 2, 3},
    };
    moxtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string path = dir.File("blocks.mox");
        WriteText(path, std::string("; MOX 5.8.0 project file\n") + c.body);
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        EXPECT_EQ(f.FieldReadGetNameCount(), c.topNames);
        EXPECT_EQ(f.FieldReadNamedInt("After", -1), c.after);
        ASSERT_TRUE(f.FieldReadBegin("A"));
        ASSERT_TRUE(f.FieldReadBlockBegin());
        const std::string inside = c.inside;
        const std::string name = inside.substr(0, inside.find('='));
        EXPECT_STREQ(f.FieldReadNamedString(name.c_str(), "?"), inside.substr(name.size() + 1).c_str());
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
    }
}

// Each top-level block reads its own fields, also when one is entered again
// after another (their indexes share storage).
TEST(YMoxFieldFileAsciiTest, TopLevelBlocksReadTheirOwnFieldsInAnyOrder)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("order.mox");
    WriteText(path, "; MOX 5.8.0 project file\nA: {\n    B: { C: 4 }\n}\nD: { E: 5, 6 }\n");
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    // An ASSERT that fails in this lambda leaves only the lambda, not the test. "A" is opened by
    // occurrence number, so the second call needs no rewind.
    const auto readA = [&f] {
        ASSERT_TRUE(f.FieldReadBeginInstance("A", 0));
        ASSERT_TRUE(f.FieldReadBlockBegin());
        EXPECT_EQ(f.FieldReadNamedInt("E", -1), -1);
        ASSERT_TRUE(f.FieldReadBegin("B"));
        ASSERT_TRUE(f.FieldReadBlockBegin());
        EXPECT_EQ(f.FieldReadNamedInt("C", -1), 4);
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
    };
    readA();
    ASSERT_TRUE(f.FieldReadBegin("D"));
    ASSERT_TRUE(f.FieldReadBlockBegin());
    int32_t e[2] = {};
    f.FieldReadNamedIntArray("E", e, nullptr, 2);
    EXPECT_EQ(e[0], 5);
    EXPECT_EQ(e[1], 6);
    // "C" belongs to "A" and was read just before. Finding it here would mean that the index of
    // the other block is still in use.
    EXPECT_EQ(f.FieldReadNamedInt("C", -1), -1);
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    readA();
}

// --- text read through windows ------------------------------------------------------

namespace {

// Top-level blocks from a few bytes to several read pieces long, quoted
// texts holding braces and line ends, comment lines, and a last plain field.
std::string SceneText()
{
    std::string text = "; MOX 5.8.0 project file\n";
    for (int o = 0; o < 7; ++o) {
        text += "Model: \"m" + std::to_string(o) + "\", \"a { \"\"b\"\" }\n\" {\n";
        text += "    ; a comment { with a brace\n    Values: ";
        // The number of values grows with the square of `o`: none for the first block, 2500 for
        // the second and 90000 for the last, each list ending in one more "0". A line end follows
        // each twentieth value, behind its ','.
        for (int k = 0; k < 2500 * o * o; ++k)
            text += std::to_string(k) + ".25" + (k % 20 == 19 ? ",\n    " : ",");
        text += "0\n    Inner: { Name: \"}\" }\n}\n";
    }
    return text + "Tail: 7\n";
}

} // namespace

// A text cut anywhere (around each top-level brace, around each read piece
// of the top level, and every 64 KiB or so) reads from its file as the
// same text held in memory does.
TEST(YMoxFieldFileAsciiTest, TextCutAtAnyWindowEdgeReadsAsTheTextHeldWhole)
{
    moxtest::TempDir dir;
    const std::string text = SceneText();
    ASSERT_GT(text.size(), size_t{1} << 20);
    std::vector<size_t> cuts;
    // The first line has 25 bytes, so the first cut at 23 falls inside it. The step is 15 bytes
    // short of 64 KiB, which makes the cuts drift against multiples of that size.
    for (size_t at = 23; at < text.size(); at += 65521)
        cuts.push_back(at);
    for (size_t piece = size_t{128} << 10; piece < text.size(); piece += size_t{128} << 10)
        for (size_t d : {piece - 1, piece, piece + 1})
            cuts.push_back(d);
    for (size_t at = text.find("\n}\n"); at != std::string::npos; at = text.find("\n}\n", at + 1))
        for (size_t d : {at, at + 1, at + 2, at + 3})
            cuts.push_back(d);
    for (size_t at = text.find("Model"); at != std::string::npos; at = text.find("Model", at + 1))
        for (size_t d : {at + 7, at + 8, at + 30, at + 31})
            cuts.push_back(d);
    cuts.push_back(text.size());
    const std::string path = dir.File("cut.mox");
    for (size_t n : cuts) {
        SCOPED_TRACE(n);
        const std::string read = ExpectFileReadsAsMemory(path, text.substr(0, n));
        // A cut text is only compared between file and memory. For the whole text the end is also
        // pinned, so that both sides cannot be wrong in the same way.
        if (n == text.size()) {
            EXPECT_NE(read.find("}Tail:7,|-1"), std::string::npos) << read.substr(read.size() - 200);
        }
    }
}

// A token, a quoted text or a comment line across the end of the first
// read piece of the top level (256 KiB), at each byte of it.
TEST(YMoxFieldFileAsciiTest, TokenAcrossAReadPieceReadsAsTheTextHeldWhole)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("straddle.mox");
    const size_t piece = size_t{256} << 10;
    const std::string head = "; MOX 5.8.0 project file\nFill: ";
    const std::vector<std::string> tokens = {
        "Long: 1234567.125,-0.5e-3,88\n",
        "Text: \"a \"\"quoted\"\" { text }\nacross lines\"\n",
        "Pair: \"\"\"\", \"\"\n",
        "  ; a comment } line\n",
        "Block: { Inner: \"{\" } ,4\n",
    };
    for (const std::string& token : tokens) {
        for (size_t shift = 0; shift <= token.size(); ++shift) {
            SCOPED_TRACE(token + std::to_string(shift));
            // The filler's value ends the line right before the token.
            const size_t fill = piece - head.size() - token.size() + shift - 1;
            const std::string text = head + std::string(fill, '7') + "\n" + token + "Tail: 7\n";
            const std::string read = ExpectFileReadsAsMemory(path, text);
            EXPECT_NE(read.find("Tail:7,"), std::string::npos);
            EXPECT_EQ(read.substr(read.size() - 3), "|-1");
        }
    }
}

// Inside a top-level block larger than a read piece, blanks across the end
// of the first piece and then a ';' in the line or a comment line holding
// a brace: the ';' in the line is text and its '}' closes the block, the
// comment's '}' closes nothing, whether the line end before the ';' comes
// before or after the end of the piece.
TEST(YMoxFieldFileAsciiTest, BlanksAcrossAReadPieceInsideALargeBlock)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("blanks.mox");
    struct Case {
        const char* before; // what stands before the blanks
        const char* after;  // what follows the blanks
        const char* read;   // the block's values as read
    };
    const Case cases[] = {
        {"", "; 2 }\nTail: 7\n", "Big:{V:1,;,2,}Tail:7,|-1"},
        {"", "\n  ; 2 }\n    W: 3\n}\nTail: 7\n", "Big:{V:1,W:3,}Tail:7,|-1"},
        {"", "\t\r\n\n\t; {\n}\nTail: 7\n", "Big:{V:1,}Tail:7,|-1"},
        {"\n", "; 2 }\n    W: 3\n}\nTail: 7\n", "Big:{V:1,W:3,}Tail:7,|-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "|" + c.after);
        const std::string head = std::string("; MOX 5.8.0 project file\nBig: {\n    V: 1") + c.before;
        // Head and blanks together are 300 KiB, so the blanks cover the edge at 256 KiB and the
        // text in `after` starts in the next piece.
        const std::string blanks((size_t{300} << 10) - head.size(), ' ');
        const std::string read = ExpectFileReadsAsMemory(path, head + blanks + c.after);
        EXPECT_EQ(read, c.read);
    }
}

// The text shortened, or a brace of a top-level block overwritten, after
// the top level was indexed: reading that block fails as damaged, with
// the reason, and the fields read before keep their values.
TEST(YMoxFieldFileAsciiTest, TextChangedUnderTheReaderFailsAsDamaged)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("changed.mox");
    const std::string text = SceneText();
    // The block names count from m0, so this is the seventh block and the last, opened below as
    // occurrence 6.
    const size_t sixth = text.find("Model: \"m6\"");
    // The quoted text in the head holds a '{' as well, so the search first goes to the closing
    // quote with the brace and line end behind it.
    const size_t open = text.find('{', text.find("\" {\n", sixth));
    const size_t close = text.rfind("\n}\n") + 1;
    struct Case {
        const char* what;
        size_t at;   // byte overwritten with a blank; npos: the file cut
        const char* why;
    };
    const Case cases[] = {
        {"cut", std::string::npos, "file cut short while read"},
        {"open brace", open, "file changed while read"},
        {"close brace", close, "file changed while read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(path, text);
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBeginInstance("Model", 1));
        EXPECT_STREQ(f.FieldReadString(), "m1");
        if (c.at == std::string::npos) {
            // The head of the block has 30 bytes, so the file now ends ten bytes into it and its
            // closing brace is gone.
            std::filesystem::resize_file(path, sixth + 40);
        } else {
            // Opening for both input and output keeps the contents; output alone would empty the
            // file. One byte is replaced, so the length does not change and only the missing brace
            // can give the change away.
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(c.at));
            out.put(' ');
        }
        // The damage shows when the field is opened, before any of its values is handed out.
        EXPECT_FALSE(f.FieldReadBeginInstance("Model", 6));
        EXPECT_EQ(f.GetLastErrorID(), 0);
        EXPECT_NE(std::string(f.GetLastErrorString()).find(c.why), std::string::npos) << f.GetLastErrorString();
        // A failed read does not spoil the reader: a block in the undamaged part opens afterwards
        // as before.
        ASSERT_TRUE(f.FieldReadBeginInstance("Model", 0));
        EXPECT_STREQ(f.FieldReadString(), "m0");
    }
}

// A top-level value list rewritten after the top level was indexed (its
// ',' taken away or added, the file as long as before): reading the field
// fails as damaged rather than reading past the values' text.
TEST(YMoxFieldFileAsciiTest, ValueListRewrittenUnderTheReaderFailsAsDamaged)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("rewritten.mox");
    std::string values;
    for (int k = 0; k < 2000; ++k)
        values += std::to_string(k % 10) + ",";
    const std::string head = "; MOX 5.8.0 project file\nA: ";
    const std::string text = head + values + "9\nB: 2\n";
    struct Case {
        const char* what;
        char from, to; // every `from` of the values becomes `to`
    };
    // Without commas the 2001 values become a single one of 4001 digits. With each 5 turned into a
    // ',' there are 200 empty places and 1801 values left. The length is the same in both cases,
    // so the file size gives no hint.
    const Case cases[] = {{"commas taken away", ',', '5'}, {"commas added", '5', ','}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(path, text);
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        std::string changed = values;
        std::replace(changed.begin(), changed.end(), c.from, c.to);
        WriteText(path, head + changed + "9\nB: 2\n");
        // The field should not open. If it does, its values are still read one by one, so that a
        // read past their text has a chance to show before the failure is reported.
        if (f.FieldReadBegin("A")) {
            for (int v = f.FieldReadGetValueCount(); v > 0; --v)
                (void)f.FieldReadString();
            f.FieldReadEnd();
            ADD_FAILURE() << "the rewritten values were read";
        }
        EXPECT_EQ(f.GetLastErrorID(), 0);
        EXPECT_NE(std::string(f.GetLastErrorString()).find("file changed while read"), std::string::npos)
            << f.GetLastErrorString();
        // "B" stands behind the rewritten list at an unchanged offset and still reads.
        EXPECT_EQ(f.FieldReadNamedInt("B", 0), 2);
    }
}

// A top-level block read, left, and read again after its text was
// rewritten (another top-level field read in between): the block is
// indexed again from the text read then, not read by the index of before.
TEST(YMoxFieldFileAsciiTest, BlockRewrittenBetweenTwoReadsIsIndexedAgain)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("reread.mox");
    std::string values;
    for (int k = 0; k < 2000; ++k)
        values += std::to_string(k % 10) + ",";
    const std::string head = "; MOX 5.8.0 project file\nM: {\n    V: ";
    const std::string tail = "9\n}\nN: 3\n";
    WriteText(path, head + values + tail);
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    // Returns the number of values in "V", or -1 if the block or the field cannot be opened. The
    // values are also read, so that a stale index would be used and not only counted.
    const auto valuesOfV = [&f]() {
        int count = -1;
        if (f.FieldReadBeginInstance("M", 0) && f.FieldReadBlockBegin()) {
            if (f.FieldReadBegin("V")) {
                count = f.FieldReadGetValueCount();
                for (int v = count; v > 0; --v)
                    (void)f.FieldReadString();
                f.FieldReadEnd();
            }
            f.FieldReadBlockEnd();
        }
        f.FieldReadEnd();
        return count;
    };
    EXPECT_EQ(valuesOfV(), 2001);
    ASSERT_TRUE(f.FieldReadBegin("N"));
    EXPECT_EQ(f.FieldReadInt(), 3);
    f.FieldReadEnd();
    // Replacing each ',' by a digit keeps the length, so the braces stay where they were and the
    // block still opens; only its contents differ.
    std::replace(values.begin(), values.end(), ',', '5');
    WriteText(path, head + values + tail);
    // The values have run together into one number. An answer of 2001 would come from the index
    // made at the first reading.
    EXPECT_EQ(valuesOfV(), 1);
}
