#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/motion/YMotionTextFile.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

constexpr char kSeparators[] = " \t\r(),";
constexpr char kComments[] = "#";

// Messages the callbacks received, in order.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}
void Record(const char* text) { Messages().push_back(text); }

class MotionTextFileTest : public ::testing::Test {
protected:
    void SetUp() override { Messages().clear(); }
    // Writes the text and opens it for reading; the open must succeed.
    void OpenText(YMotionTextFile& file, const std::string& text)
    {
        moxtest::WriteAll(path, text);
        ASSERT_FALSE(file.Open(path.c_str(), "r"));
    }

    moxtest::TempDir dir;
    std::string path = dir.File("motion.txt");
};

// One worked case: the file's text, then what the reads give.
struct ReadCase {
    const char* name;
    std::string text;
    std::function<void(YMotionTextFile&)> check;
};

const std::vector<ReadCase>& ReadCases()
{
    static const std::vector<ReadCase> cases = {
        {"OnlyBlankAndCommentLines", "\n   \n# note\n\t# more\n\n",
         [](YMotionTextFile& f) {
             EXPECT_STREQ(f.GetLine(), "");
             EXPECT_TRUE(f.IsEndOfFile());
             EXPECT_EQ(f.GetLineNumber(), 5);
         }},
        {"LongLastLineWithoutLineFeed", std::string(25000, 'a'),
         [](YMotionTextFile& f) {
             EXPECT_EQ(std::string(f.GetLine()), std::string(25000, 'a'));
             EXPECT_EQ(f.GetCapacity(), 30718);
             EXPECT_EQ(f.GetLineNumber(), 1);
             EXPECT_FALSE(f.NextLine());
         }},
        {"LastLineFillingTheBufferExactly", std::string(10239, 'b'),
         [](YMotionTextFile& f) {
             EXPECT_EQ(std::string(f.GetLine()), std::string(10239, 'b'));
             EXPECT_EQ(f.GetCapacity(), 20479);
             double v = 0;
             EXPECT_FALSE(f.ReadDouble(&v, 1.0));
         }},
        {"CommentOnlyAtLineStart", "  # skipped\nx # y\n",
         [](YMotionTextFile& f) {
             EXPECT_STREQ(f.GetPosition(), "x # y");
             EXPECT_EQ(f.GetLineNumber(), 2);
         }},
        {"KeywordNeedsNoWordEnd", "beginning\nBEGIN  x\n",
         [](YMotionTextFile& f) {
             YMotionKeyword table[] = {{"begin", 0}, {"end", 0}, {"", 0}};
             EXPECT_EQ(f.MatchKeyword(table), 0);
             EXPECT_STREQ(f.GetPosition(), "ning");
             ASSERT_TRUE(f.NextLine());
             EXPECT_EQ(f.PeekKeyword(table), 0);
             EXPECT_EQ(table[0].hits, 1);
             EXPECT_EQ(f.MatchKeyword(table), 0);
             EXPECT_STREQ(f.GetPosition(), "x");
             EXPECT_EQ(table[0].hits, 2);
             EXPECT_EQ(f.MatchKeyword(table), -1);
             EXPECT_STREQ(f.GetPosition(), "x");
             YMotionTextFile::ResetKeywords(table);
             EXPECT_EQ(table[0].hits, 0);
         }},
        {"DoubleScaledInfinityLastOnly", "10 -inf\n-inf 5\n",
         [](YMotionTextFile& f) {
             double v = 0;
             ASSERT_TRUE(f.ReadDouble(&v, 2.54));
             EXPECT_DOUBLE_EQ(v, 25.4);
             ASSERT_TRUE(f.ReadDouble(&v, 2.54));
             EXPECT_EQ(v, -HUGE_VAL);
             EXPECT_STREQ(f.GetPosition(), "");
             ASSERT_TRUE(f.NextLine());
             // Not the whole rest of the line: the conversion reads it.
             ASSERT_TRUE(f.ReadDouble(&v, 2.0));
             EXPECT_EQ(v, -HUGE_VAL);
             ASSERT_TRUE(f.ReadDouble(&v, 2.0));
             EXPECT_EQ(v, 10.0);
         }},
        {"RangesWithInfinities", "(-inf, 20)\n(INF inf)\n(-160.0, 20.0)\n",
         [](YMotionTextFile& f) {
             double r[2] = {0, 0};
             // The parenthesis is a separator: the line starts at the bound.
             ASSERT_TRUE(f.ReadRange(r, 1.0));
             EXPECT_EQ(r[0], -HUGE_VAL);
             EXPECT_EQ(r[1], 20.0);
             ASSERT_TRUE(f.NextLine());
             ASSERT_TRUE(f.ReadRange(r, 1.0));
             EXPECT_EQ(r[0], HUGE_VAL);
             EXPECT_EQ(r[1], HUGE_VAL);
             ASSERT_TRUE(f.NextLine());
             ASSERT_TRUE(f.ReadRange(r, 0.5));
             EXPECT_EQ(r[0], -80.0);
             EXPECT_EQ(r[1], 10.0);
         }},
        {"InfinityWordLeavesItsTail", "infinity 3\n",
         [](YMotionTextFile& f) {
             double r[2] = {0, 0};
             EXPECT_FALSE(f.ReadRange(r, 1.0));
             EXPECT_EQ(r[0], HUGE_VAL);
             EXPECT_STREQ(f.GetPosition(), "infinity 3");
         }},
        {"LongWordInTwoReads", std::string(1500, 'w') + " next\n",
         [](YMotionTextFile& f) {
             YString word;
             ASSERT_TRUE(f.ReadWord(word));
             EXPECT_EQ(word.GetLen(), 1023);
             ASSERT_TRUE(f.ReadWord(word));
             EXPECT_EQ(word.GetLen(), 477);
             ASSERT_TRUE(f.ReadWord(word));
             EXPECT_STREQ(word.Buffer(), "next");
             EXPECT_FALSE(f.ReadWord(word));
         }},
        {"IntStopsAtLetters", "12abc\nabc\n",
         [](YMotionTextFile& f) {
             int v = 0;
             ASSERT_TRUE(f.ReadInt(&v));
             EXPECT_EQ(v, 12);
             EXPECT_STREQ(f.GetPosition(), "abc");
             ASSERT_TRUE(f.NextLine());
             EXPECT_FALSE(f.ReadInt(&v));
             EXPECT_STREQ(f.GetPosition(), "abc");
         }},
        {"VectorNeedsBlanksNotCommas", "1 2 3 x\n1,2,3\n",
         [](YMotionTextFile& f) {
             double v[3] = {0, 0, 0};
             ASSERT_TRUE(f.ReadVector(v, 10.0));
             EXPECT_EQ(v[0], 10.0);
             EXPECT_EQ(v[2], 30.0);
             EXPECT_STREQ(f.GetPosition(), "x");
             ASSERT_TRUE(f.NextLine());
             EXPECT_FALSE(f.ReadVector(v, 1.0));
             EXPECT_EQ(v[0], 10.0);
         }},
        {"CharactersAndLineEnds", "ab\r\n",
         [](YMotionTextFile& f) {
             char c = 0;
             ASSERT_TRUE(f.PeekChar(&c));
             EXPECT_EQ(c, 'a');
             ASSERT_TRUE(f.GetChar(&c));
             ASSERT_TRUE(f.GetChar(&c));
             EXPECT_EQ(c, 'b');
             // The carriage return stays in the line.
             ASSERT_TRUE(f.GetChar(&c));
             EXPECT_EQ(c, '\r');
             EXPECT_FALSE(f.GetChar(&c));
         }},
        {"TerminatorThatIsNoSeparator", "key=value\n",
         [](YMotionTextFile& f) {
             f.SetTerminators("=");
             char word[16];
             ASSERT_TRUE(f.ReadWordToBuffer(word, 15));
             EXPECT_STREQ(word, "key");
             ASSERT_TRUE(f.ReadWordToBuffer(word, 15));
             EXPECT_STREQ(word, "");
             EXPECT_STREQ(f.GetPosition(), "=value");
         }},
    };
    return cases;
}

TEST_F(MotionTextFileTest, ReadsTheWorkedCases)
{
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        YMotionTextFile file("Test", kSeparators, kComments, false, true);
        OpenText(file, c.text);
        c.check(file);
    }
}

// Hostile or broken text: each read fails cleanly and leaves the position.
struct RefusedCase {
    const char* name;
    const char* text;
    std::function<bool(YMotionTextFile&)> read;
};

TEST_F(MotionTextFileTest, RefusesBrokenTokens)
{
    const std::vector<RefusedCase> cases = {
        {"IntTooLarge", "2147483648", [](YMotionTextFile& f) { int v; return f.ReadInt(&v); }},
        {"IntTooSmall", "-2147483649", [](YMotionTextFile& f) { int v; return f.ReadInt(&v); }},
        {"IntTwoSigns", "+-5", [](YMotionTextFile& f) { int v; return f.ReadInt(&v); }},
        {"DoubleNan", "nan", [](YMotionTextFile& f) { double v; return f.ReadDouble(&v, 1.0); }},
        {"DoubleNothing", "x", [](YMotionTextFile& f) { double v; return f.ReadDouble(&v, 1.0); }},
        {"RangeNan", "1 nan", [](YMotionTextFile& f) { double r[2]; return f.ReadRange(r, 1.0); }},
        {"VectorNan", "1 2 nan", [](YMotionTextFile& f) { double v[3]; return f.ReadVector(v, 1.0); }},
        {"VectorShort", "1 2", [](YMotionTextFile& f) { double v[3]; return f.ReadVector(v, 1.0); }},
        // An infinity the conversion reads, times 0, is no number.
        {"DoubleInfinityTimesZero", "inf 1", [](YMotionTextFile& f) { double v; return f.ReadDouble(&v, 0.0); }},
        {"RangeOverflowTimesZero", "1 1e999", [](YMotionTextFile& f) { double r[2]; return f.ReadRange(r, 0.0); }},
        {"VectorOverflowTimesZero", "1 2 -1e999",
         [](YMotionTextFile& f) { double v[3]; return f.ReadVector(v, 0.0); }},
        {"WordNegativeMax", "abc", [](YMotionTextFile& f) { char w[4]; return f.ReadWordToBuffer(w, -1); }},
        {"WordNullBuffer", "abc", [](YMotionTextFile& f) { return f.ReadWordToBuffer(nullptr, 3); }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        YMotionTextFile file("Test", kSeparators, kComments, false, true);
        OpenText(file, c.text);
        const char* before = file.GetPosition();
        EXPECT_FALSE(c.read(file));
        EXPECT_EQ(file.GetPosition(), before);
    }
}

TEST_F(MotionTextFileTest, ReadsNothingWithoutAPosition)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    OpenText(file, "begin 1 2 3\n");
    file.SetPosition(nullptr);
    YMotionKeyword table[] = {{"begin", 0}, {"", 0}};
    YMotionKeyword entry = {"begin", 0};
    char c = 0;
    char word[8];
    int i = 0;
    double v[3] = {0, 0, 0};
    EXPECT_EQ(file.SkipSeparators(nullptr), nullptr);
    EXPECT_EQ(file.MatchPrefix(nullptr, entry), nullptr);
    EXPECT_EQ(file.PeekKeyword(table), -1);
    EXPECT_EQ(file.MatchKeyword(table), -1);
    EXPECT_EQ(table[0].hits, 0);
    EXPECT_FALSE(file.PeekChar(&c));
    EXPECT_FALSE(file.GetChar(&c));
    EXPECT_FALSE(file.ReadWordToBuffer(word, 7));
    EXPECT_FALSE(file.ReadInt(&i));
    EXPECT_FALSE(file.ReadDouble(v, 1.0));
    EXPECT_FALSE(file.ReadRange(v, 1.0));
    EXPECT_FALSE(file.ReadVector(v, 1.0));
    EXPECT_EQ(file.GetPosition(), nullptr);
    // No table, and an entry without text, match nothing.
    YMotionKeyword noText = {nullptr, 0};
    EXPECT_EQ(file.MatchPrefix(file.GetLine(), noText), nullptr);
    file.SetPosition(file.GetLine());
    EXPECT_EQ(file.PeekKeyword(nullptr), -1);
    YMotionTextFile::ResetKeywords(nullptr);
}

TEST_F(MotionTextFileTest, ReadingAPhysicalLinePutsThePositionAtItsStart)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    OpenText(file, "short line\n" + std::string(25000, 'p') + "\n");
    file.SetPosition(file.GetLine() + 6);
    // The line grows the buffer: the position must not stay in the old one.
    ASSERT_TRUE(file.ReadPhysicalLine(0));
    EXPECT_EQ(file.GetCapacity(), 30718);
    EXPECT_EQ(file.GetPosition(), file.GetLine());
    char c = 0;
    ASSERT_TRUE(file.PeekChar(&c));
    EXPECT_EQ(c, 'p');
}

TEST_F(MotionTextFileTest, ReadsIntegersAtTheirLimits)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    OpenText(file, "2147483647 -2147483648 +7\n");
    int v = 0;
    ASSERT_TRUE(file.ReadInt(&v));
    EXPECT_EQ(v, 2147483647);
    ASSERT_TRUE(file.ReadInt(&v));
    EXPECT_EQ(v, -2147483647 - 1);
    ASSERT_TRUE(file.ReadInt(&v));
    EXPECT_EQ(v, 7);
}

TEST_F(MotionTextFileTest, ReadsFromAPositionOutsideTheLine)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    OpenText(file, "1\n");
    static const char elsewhere[] = "2.5 7";
    file.SetPosition(elsewhere);
    double v = 0;
    ASSERT_TRUE(file.ReadDouble(&v, 2.0));
    EXPECT_EQ(v, 5.0);
    int i = 0;
    ASSERT_TRUE(file.ReadInt(&i));
    EXPECT_EQ(i, 7);
}

TEST_F(MotionTextFileTest, InfinityComparesCaseAsAsked)
{
    YMotionTextFile sensitive("Test", kSeparators, kComments, true, true);
    OpenText(sensitive, "INF\n");
    double v = 0;
    // Case-sensitive: step one passes over "INF", and the conversion reads it.
    ASSERT_TRUE(sensitive.ReadDouble(&v, 2.0));
    EXPECT_EQ(v, HUGE_VAL);
    YMotionTextFile folded("Test", kSeparators, kComments, false, true);
    OpenText(folded, "-INF\n");
    ASSERT_TRUE(folded.ReadDouble(&v, -1.0));
    // Not scaled: taken whole as minus infinity.
    EXPECT_EQ(v, -HUGE_VAL);
}

TEST_F(MotionTextFileTest, ReadsNumbersInTheCLocaleWhateverTheProcessLocale)
{
    struct CLocaleAtEnd {
        ~CLocaleAtEnd() { std::setlocale(LC_ALL, "C"); }
    } restore;
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!german)
        german = std::setlocale(LC_ALL, "de_DE.utf8");
    if (!german)
        GTEST_SKIP() << "no comma-decimal locale (de_DE) installed";
    YMotionTextFile file("Test", " \t", kComments, false, true);
    OpenText(file, "1.5 2,5\n");
    double v = 0;
    ASSERT_TRUE(file.ReadDouble(&v, 1.0));
    EXPECT_EQ(v, 1.5);
    ASSERT_TRUE(file.ReadDouble(&v, 1.0));
    EXPECT_EQ(v, 2.0);
    EXPECT_STREQ(file.GetPosition(), ",5");
    file.Close();

    ASSERT_FALSE(file.Open(path.c_str(), "w"));
    file.Print(0, "%f %g\n", 1.5, 0.25);
    file.PrintNumber(-2.5, 3);
    ASSERT_FALSE(file.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "1.500000 0.25\n-2.500");
}

TEST_F(MotionTextFileTest, PrintsIndentsOfTwoBlanks)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    ASSERT_FALSE(file.Open(path.c_str(), "w"));
    EXPECT_EQ(file.Print(3, "a%d\n", 1), 3);
    EXPECT_EQ(file.Print(0, "b\n"), 2);
    EXPECT_EQ(file.Print(-2, "c\n"), 2);
    const std::string longText(5000, 'z');
    EXPECT_EQ(file.Print(1, "%s\n", longText.c_str()), 5001);
    file.PrintText("inf ", 4);
    file.PrintNumber(-HUGE_VAL);
    file.PrintNumber(std::nan(""), 1);
    file.PrintText(" ", 1);
    // Decimals are kept within 0 to 17.
    file.PrintNumber(3.0, -4);
    file.PrintText(" ", 1);
    file.PrintNumber(1e300, 1000);
    EXPECT_FALSE(file.HasWriteFailed());
    ASSERT_FALSE(file.Close());
    const std::string written = moxtest::ReadAll(path);
    const std::string start = "      a1\nb\nc\n  " + longText + "\ninf -inf0.0 3 1";
    EXPECT_EQ(written.substr(0, start.size()), start);
    // 1e300: 301 digits, the point and 17 decimals.
    EXPECT_EQ(written.size(), start.size() + 300 + 1 + 17);
}

TEST_F(MotionTextFileTest, FailedOrAbandonedWritesKeepThePreviousFile)
{
    moxtest::WriteAll(path, "old\n");
    {
        YMotionTextFile file("Test", kSeparators, kComments, false, true);
        ASSERT_FALSE(file.Open(path.c_str(), "w"));
        file.Print(0, "new\n");
        // Destroyed without Close: dropped.
    }
    EXPECT_EQ(moxtest::ReadAll(path), "old\n");
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    ASSERT_FALSE(file.Open(path.c_str(), "w"));
    file.Print(0, "new\n");
    file.Abandon();
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "old\n");
    // A text that cannot be formatted fails the file.
    ASSERT_FALSE(file.Open(path.c_str(), "w"));
    file.Print(0, "kept out\n");
    const char* noFormat = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat"
    EXPECT_LT(file.Print(0, noFormat), 0);
#pragma GCC diagnostic pop
    EXPECT_TRUE(file.HasWriteFailed());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "old\n");
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());
    // Without a file nothing is written.
    EXPECT_LT(file.Print(0, "x"), 0);
}

TEST_F(MotionTextFileTest, RefusesModesAndPathsItCannotOpen)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    moxtest::WriteAll(path, "x\n");
    EXPECT_TRUE(file.Open(path.c_str(), "a"));
    EXPECT_TRUE(file.Open(path.c_str(), "r+"));
    EXPECT_TRUE(file.Open(nullptr, "r"));
    EXPECT_TRUE(file.Open(dir.File("missing").c_str(), "r"));
    EXPECT_TRUE(file.Open(dir.File("no/such/folder").c_str(), "w"));
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.ReadPhysicalLine(0));
    ASSERT_FALSE(file.Open(path.c_str(), "r"));
    EXPECT_FALSE(file.ReadPhysicalLine(-1));
    EXPECT_FALSE(file.ReadPhysicalLine(YMotionTextFile::kInitialCapacity));
    EXPECT_FALSE(file.Close());
}

TEST_F(MotionTextFileTest, RewindReadsTheFileAgain)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    OpenText(file, "first\nsecond\n");
    ASSERT_TRUE(file.NextLine());
    EXPECT_FALSE(file.NextLine());
    EXPECT_TRUE(file.IsEndOfFile());
    ASSERT_TRUE(file.Rewind());
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_STREQ(file.GetLine(), "first");
    EXPECT_EQ(file.GetLineNumber(), 3);
}

TEST_F(MotionTextFileTest, ZeroByteEndsTheLine)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    OpenText(file, std::string("ab\0cd\nef\n", 9));
    EXPECT_STREQ(file.GetLine(), "ab");
    ASSERT_TRUE(file.NextLine());
    EXPECT_STREQ(file.GetLine(), "ef");
    EXPECT_EQ(file.GetLineNumber(), 2);
}

TEST_F(MotionTextFileTest, RefusesALineBeyondTheLargestBuffer)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    file.SetErrorCallback(Record);
    std::string text = "first\n";
    text.append(YMotionTextFile::kMaxCapacity + 100, '7');
    text += "\nlast\n";
    OpenText(file, text);
    EXPECT_FALSE(file.NextLine());
    EXPECT_TRUE(file.IsLineTooLong());
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_STREQ(file.GetLine(), "");
    EXPECT_LE(file.GetCapacity(), YMotionTextFile::kMaxCapacity);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Test read error (line 2): Line longer than 16777215 characters\n");
    // The rest of the long line is not read as lines of its own.
    EXPECT_FALSE(file.NextLine());
    EXPECT_STREQ(file.GetLine(), "");
    EXPECT_EQ(Messages().size(), 1u);
    ASSERT_TRUE(file.Rewind());
    EXPECT_STREQ(file.GetLine(), "first");
}

TEST_F(MotionTextFileTest, ReadsALongLineInFewSteps)
{
    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    const std::string line(3 * 1000 * 1000, '5');
    OpenText(file, line + "\n");
    EXPECT_EQ(std::string(file.GetLine()), line);
    // Past 20,478 bytes the buffer grows by half its size per step: about
    // ten steps here instead of three hundred of 10,239 bytes.
    int capacity = YMotionTextFile::kInitialCapacity;
    int steps = 0;
    for (; capacity < static_cast<int>(line.size()) + 2; ++steps)
        capacity += std::max(YMotionTextFile::kLineGrowth, capacity / 2);
    EXPECT_LT(steps, 15);
    EXPECT_EQ(file.GetCapacity(), capacity);
    EXPECT_FALSE(file.IsLineTooLong());
}

TEST_F(MotionTextFileTest, MessagesNameFormatKindAndLine)
{
    YMotionTextFile quiet("Test", kSeparators, kComments, false, false);
    quiet.SetErrorCallback(Record);
    EXPECT_TRUE(quiet.Error("x\n"));
    EXPECT_FALSE(quiet.Warning("x\n"));
    EXPECT_FALSE(quiet.Debug("x\n"));
    EXPECT_TRUE(Messages().empty());

    YMotionTextFile file("Test", kSeparators, kComments, false, true);
    EXPECT_TRUE(file.Error("no callback\n"));
    file.SetErrorCallback(Record);
    file.SetWarningCallback(Record);
    file.SetDebugCallback(Record);
    OpenText(file, "\n\nline\n");
    EXPECT_TRUE(file.Error("Unknown bone name (%s)\n", "hip"));
    EXPECT_FALSE(file.Warning("w %d\n", 2));
    EXPECT_FALSE(file.Debug("d\n"));
    const std::string longName(2000, 'n');
    file.Error("Unknown bone name (%s)\n", longName.c_str());
    ASSERT_EQ(Messages().size(), 4u);
    EXPECT_EQ(Messages()[0], "Test read error (line 3): Unknown bone name (hip)\n");
    EXPECT_EQ(Messages()[1], "Test read warning (line 3): w 2\n");
    EXPECT_EQ(Messages()[2], "Test read debug (line 3): d\n");
    EXPECT_EQ(Messages()[3].size(), static_cast<size_t>(YMotionTextFile::kMessageMax));

    // A prefix alone longer than the message is cut too.
    const std::string longFormat(2000, 'f');
    YMotionTextFile named(longFormat.c_str(), kSeparators, kComments, false, true);
    named.SetWarningCallback(Record);
    EXPECT_FALSE(named.Warning("tail %s\n", longName.c_str()));
    ASSERT_EQ(Messages().size(), 5u);
    EXPECT_EQ(Messages()[4], longFormat.substr(0, YMotionTextFile::kMessageMax));
}

} // namespace
