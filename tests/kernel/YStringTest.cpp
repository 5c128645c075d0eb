/*
 * Exercises a string class that keeps short text inside the object and longer text in a heap
 * block, counts its length so that zero bytes may occur, and has an invalid state that reads as
 * empty and passes through most operations. Storage is observed by comparing the buffer address
 * with the bounds of the object. Contents are compared by counted bytes where a plain C comparison
 * could stop early or hide a difference. Many lengths sit around 63 and 64, where the storage
 * changes.
 */
#include "kernel/YString.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// The addresses are compared as integers because the language gives no reliable order to pointers
// into unrelated objects. The upper bound is exclusive.
bool IsInline(const YString& s)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(s.Buffer());
    uintptr_t o = reinterpret_cast<uintptr_t>(&s);
    return p >= o && p < o + sizeof(YString);
}

// Copies by length and not up to the first zero byte, so embedded zeros take part in a comparison.
// An invalid string comes out as empty.
std::string Bytes(const YString& s)
{
    return std::string(s.Buffer(), static_cast<size_t>(s.GetLen()));
}

} // namespace

// ---------------------------------------------------------------------------
// Storage

TEST(YString, KeepsUpTo63BytesInlineAndTakesExactHeapBlockFrom64)
{
    // 63 characters and the terminator take 64 bytes; one more character moves the text to the
    // heap.
    YString s63(std::string(63, 'a').c_str());
    EXPECT_EQ(s63.GetLen(), 63);
    EXPECT_TRUE(IsInline(s63));
    EXPECT_EQ(s63.GetCapacity(), 63);

    YString s64(std::string(64, 'b').c_str());
    EXPECT_EQ(s64.GetLen(), 64);
    EXPECT_FALSE(IsInline(s64));
    EXPECT_EQ(s64.GetCapacity(), 64); // block of length + 1 bytes
    EXPECT_EQ(s64.Buffer()[64], 0);

    // Growing across the boundary by appends, and a copy of a heap string.
    YString grown(std::string(62, 'c').c_str());
    // 62 + 1 = 63 still fits in the object. The next append makes 64 and forces the move, which
    // must carry the existing text along.
    grown += 'd';
    EXPECT_TRUE(IsInline(grown));
    grown += 'e';
    EXPECT_FALSE(IsInline(grown));
    EXPECT_EQ(grown.GetCapacity(), 64);
    EXPECT_EQ(Bytes(grown), std::string(62, 'c') + "de");
    YString copy(grown);
    // Each string has its own block, so changing or destroying one cannot affect the other.
    EXPECT_NE(copy.Buffer(), grown.Buffer());
    EXPECT_EQ(copy, grown);
}

TEST(YString, HoldsZeroBytesInsideItsLength)
{
    // The explicit count is what keeps the bytes after the zero; without it the text would end at
    // "a".
    YString s("a\0b", 3);
    EXPECT_EQ(s.GetLen(), 3);
    YString t(s);
    t += s;
    EXPECT_EQ(Bytes(t), std::string("a\0ba\0b", 6));
    // A null pointer makes the string invalid even with a count of 0, and so does a negative
    // count. Repeating a character 0 times gives a valid empty string instead.
    EXPECT_EQ(YString(static_cast<const char*>(nullptr), 0).IsOk(), false);
    EXPECT_FALSE(YString("abc", -1).IsOk());
    EXPECT_EQ(Bytes(YString('x', 3)), "xxx");
    EXPECT_TRUE(YString('x', 0).IsEmpty());
    EXPECT_TRUE(YString('x', 0).IsOk());
    YString z;
    // A zero character is stored as text of length 1, not taken as the end of an empty string.
    z = '\0';
    EXPECT_EQ(z.GetLen(), 1);
}

TEST(YString, MovesTakeTheBufferAndLeaveTheSourceEmpty)
{
    YString heap(std::string(100, 'h').c_str());
    // The block address is noted before the move, to show that the block itself changes hands and
    // is not copied.
    const char* block = heap.Buffer();
    YString moved(static_cast<YString&&>(heap));
    EXPECT_EQ(moved.Buffer(), block);
    EXPECT_TRUE(heap.IsEmpty());
    EXPECT_TRUE(heap.IsOk());

    YString shortText("short");
    YString target(std::string(80, 't').c_str());
    // Inline text lives inside the source object, so its bytes must be copied. The target gives up
    // its 80-character heap text and is inline again.
    target = static_cast<YString&&>(shortText);
    EXPECT_EQ(target, "short");
    EXPECT_TRUE(IsInline(target));

    YString invalid(static_cast<const char*>(nullptr));
    YString fromInvalid(static_cast<YString&&>(invalid));
    EXPECT_FALSE(fromInvalid.IsOk());
}

// ---------------------------------------------------------------------------
// Invalid state

TEST(YString, InvalidStringReadsAsEmptyAndTravels)
{
    // A null character pointer is how these tests make an invalid string.
    YString bad(static_cast<const char*>(nullptr));
    EXPECT_FALSE(bad.IsOk());
    EXPECT_EQ(bad.GetLen(), 0);
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_STREQ(bad.Buffer(), "");
    EXPECT_TRUE(bad == "");
    // Null compares like empty text, so this is 0, while "abc" against null gives 1.
    EXPECT_EQ(bad.Compare(nullptr), 0);

    YString good("x");
    EXPECT_FALSE(YString(bad).IsOk());
    EXPECT_FALSE((bad + good).IsOk());
    EXPECT_FALSE((good + bad).IsOk());
    EXPECT_FALSE((bad + 'c').IsOk());
    EXPECT_FALSE((bad + 3).IsOk());
    EXPECT_FALSE((good + static_cast<const char*>(nullptr)).IsOk());
    EXPECT_FALSE(bad.Upper().IsOk());
    EXPECT_FALSE(bad.Lower().IsOk());
    EXPECT_FALSE(bad.Reverse().IsOk());
    EXPECT_FALSE(bad.Trim().IsOk());
    // On a valid string these zero arguments would give a valid empty result, so the failure comes
    // from the invalid source alone.
    EXPECT_FALSE(bad.Mid(0).IsOk());
    EXPECT_FALSE(bad.Left(0).IsOk());
    EXPECT_FALSE(bad.Right(0).IsOk());
    EXPECT_FALSE(bad.Pad(0, 5, '*').IsOk());
    // The line-end conversions are an exception: they turn an invalid string into a valid empty
    // one.
    EXPECT_TRUE(bad.ConvertToUnix().IsOk());
    EXPECT_TRUE(bad.ConvertToUnix().IsEmpty());
    EXPECT_TRUE(bad.ConvertToDos().IsOk());
    EXPECT_EQ(bad.GetTokenCount(","), 0);

    YString copy;
    copy = bad;
    EXPECT_FALSE(copy.IsOk());

    // Appending anything to an invalid target leaves it invalid.
    copy += "abc";
    copy += 'd';
    copy += 5;
    copy += good;
    EXPECT_FALSE(copy.IsOk());
    EXPECT_EQ(copy.GetLen(), 0);

    // An invalid operand makes the target invalid and drops its text.
    YString target(std::string(70, 'q').c_str());
    // The target holds 70 characters, so the case covers giving up heap text and not only inline
    // text.
    target += bad;
    EXPECT_FALSE(target.IsOk());
    EXPECT_EQ(target.GetLen(), 0);

    // Assignment and Clear make it valid again.
    copy = "again";
    EXPECT_TRUE(copy.IsOk());
    target.Clear();
    EXPECT_TRUE(target.IsOk());
    EXPECT_TRUE(target.IsEmpty());
}

TEST(YString, AppendAndAssignCountRules)
{
    YString s("ab");
    s.Append("cdef", 2);
    EXPECT_EQ(s, "abcd");
    s.Append("xy", 10); // stops at the terminator
    EXPECT_EQ(s, "abcdxy");
    // A count of 0 makes the target invalid here, whereas Assign with a count of 0 gives a valid
    // empty string. Callers with a computed count must mind the difference.
    s.Append("zz", 0);
    EXPECT_FALSE(s.IsOk());

    YString n("ab");
    n.Append(static_cast<const char*>(nullptr), 3);
    EXPECT_FALSE(n.IsOk());
    YString p("ab");
    p += static_cast<const char*>(nullptr);
    EXPECT_FALSE(p.IsOk());

    YString a("old");
    a.Assign(0, "text");
    EXPECT_TRUE(a.IsOk());
    EXPECT_TRUE(a.IsEmpty());
    // Assign takes the count first. It is an upper limit: 3 cuts "abcdef" to "abc", and 10 stops
    // at the end of "ab".
    a.Assign(3, "abcdef");
    EXPECT_EQ(a, "abc");
    a.Assign(10, "ab");
    EXPECT_EQ(a, "ab");
    // A negative count makes the string invalid; it does not mean the whole text.
    a.Assign(-1, "ab");
    EXPECT_FALSE(a.IsOk());
    a.Assign(2, nullptr);
    EXPECT_FALSE(a.IsOk());
}

// ---------------------------------------------------------------------------
// Aliasing: a string may be given a part of itself

TEST(YString, AssignsAndAppendsPartsOfItself)
{
    // Doubling 10 stays inline and doubling 40 crosses to the heap at 80. 63 is the longest inline
    // text, 64 the shortest on the heap, and 200 is on the heap from the start.
    for (int len : {10, 40, 63, 64, 200}) {
        std::string text;
        for (int i = 0; i < len; ++i)
            text += static_cast<char>('a' + i % 26);
        SCOPED_TRACE(len);

        YString self(text.c_str());
        // The source is the target's own buffer, so an old block may be released only after its
        // bytes have been copied.
        self += self;
        EXPECT_EQ(Bytes(self), text + text);

        YString tail(text.c_str());
        // The first appended byte overwrites the terminator that ends the source, so the length
        // has to be measured before writing. For 10 characters the result has 10 + 9 = 19.
        tail.Append(tail.Buffer() + 1);
        EXPECT_EQ(Bytes(tail), text + text.substr(1));

        YString part(text.c_str());
        // The text moves two places to the left within one buffer. Source and target overlap, so
        // the copy must tolerate that.
        part.Assign(len - 2, part.Buffer() + 2);
        EXPECT_EQ(Bytes(part), text.substr(2));

        YString same(text.c_str());
        same = same.Buffer() + 1;
        EXPECT_EQ(Bytes(same), text.substr(1));

        YString selfAssign(text.c_str());
        // The reference names the same object, so the assignment must not drop the text before
        // reading it.
        const YString& ref = selfAssign;
        selfAssign = ref;
        EXPECT_EQ(Bytes(selfAssign), text);
    }
}

TEST(YString, ManyAppendsBuildTheWholeText)
{
    YString s;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        s += c;
        expected += c;
    }
    s += "tail";
    expected += "tail";
    EXPECT_EQ(Bytes(s), expected);
    // The capacity equals the length, 5000 + 4 = 5004: even after many appends no spare room is
    // reported.
    EXPECT_EQ(s.GetCapacity(), s.GetLen());
}

// ---------------------------------------------------------------------------
// Numbers

TEST(YString, PrintsNumbersWithPointWhateverTheLocale)
{
    // Floating-point values get six decimals, as with the "%f" format of printf, whatever their
    // size.
    EXPECT_EQ(YString(1.5), "1.500000");
    EXPECT_EQ(YString(-0.25f), "-0.250000");
    EXPECT_EQ(YString(42), "42");
    // INT_MIN has no positive counterpart in int, so negating it before printing would overflow.
    EXPECT_EQ(YString(INT_MIN), "-2147483648");
    EXPECT_EQ(YString(1e20), "100000000000000000000.000000");

    YString s("v=");
    s += 2.5;
    s += ';';
    s += -7;
    s += 0.125f;
    // Nothing separates appended numbers: "-7" followed by "0.125000" reads "-70.125000".
    EXPECT_EQ(s, "v=2.500000;-70.125000");
    EXPECT_EQ(YString("x") + 3, "x3");
    EXPECT_EQ(YString("x") + 0.5f, "x0.500000");
    YString a;
    a = 3.25;
    EXPECT_EQ(a, "3.250000");
    a = 17;
    EXPECT_EQ(a, "17");

    // The longest double prints whole (309 digits, point, six decimals).
    YString big(1.7976931348623157e308);
    // 309 digits, the point and six decimals make 316 characters, far more than the inline storage
    // holds.
    EXPECT_EQ(big.GetLen(), 309 + 7);
    EXPECT_EQ(big.Right(7), ".000000");
    // This only records that a comma locale was active; the checks above run either way.
    if (moxtest::CommaLocaleActive())
        SUCCEED() << "checked under a comma locale";
}

// ---------------------------------------------------------------------------
// Access and search

TEST(YString, IndexOutsideTheTextGivesZeroAndNeverTouchesIt)
{
    YString s("abc");
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(s[3], 0);
    char& spare = s[3];
    // For a bad index the non-const operator returns a reference to a spare byte, so this write
    // must not reach the terminator at index 3.
    spare = 'Z';
    EXPECT_EQ(s[-1], 0); // the spare byte is cleared each time
    // Cut to 32 bits, this index would be 0 and would wrongly give 'a'.
    EXPECT_EQ(s[static_cast<size_t>(1) << 40], 0);
    EXPECT_STREQ(s.Buffer(), "abc");
    s[0] = 'x';
    EXPECT_EQ(s, "xbc");
    EXPECT_EQ(s.GetAt(2), 'c');
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    // The const reference selects the read-only operator, which has to follow the same bounds.
    const YString& c = s;
    EXPECT_EQ(c[10], 0);
    // A wide index is not cut down to a small one.
    EXPECT_EQ(c[(static_cast<size_t>(1) << 32) + 1], 0);
    EXPECT_EQ(c[static_cast<int64_t>(-1)], 0);
}

TEST(YString, SearchesClampTheirStart)
{
    YString s("abcabc");
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('b', 100), -1);
    EXPECT_EQ(s.Find('b', -1), -1); // a negative start is past the end
    // Searching for the zero character finds the terminator, whose index is the length: 6 here and
    // 0 for an empty string.
    EXPECT_EQ(s.Find('\0'), 6);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    EXPECT_EQ(s.FindOneOf("xc", 0), 2);
    EXPECT_EQ(s.FindOneOf("xc", 3), 5);
    // Null means different things to the two searches: an empty set that matches nothing here, but
    // text found at 0 in Find.
    EXPECT_EQ(s.FindOneOf(nullptr, 0), -1);
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(s.Find("a", -5), -1);
    EXPECT_EQ(YString().Find('\0'), 0);
}

TEST(YString, FindAndReplaceReplacesFirstOccurrence)
{
    YString s("axbx");
    // Only the first "x" changes, and the text grows from four characters to five.
    EXPECT_TRUE(s.FindAndReplace("x", "yy"));
    EXPECT_EQ(s, "ayybx");
    EXPECT_TRUE(s.FindAndReplace("x", "", 0));
    EXPECT_EQ(s, "ayyb");
    EXPECT_FALSE(s.FindAndReplace("q", "r"));
    // The "y" characters are at 1 and 2, so a search from 3 misses them.
    EXPECT_FALSE(s.FindAndReplace("y", "r", 3));
    EXPECT_FALSE(s.FindAndReplace(nullptr, "r"));
    // A null replacement is refused; deleting text takes an empty string, as above.
    EXPECT_FALSE(s.FindAndReplace("y", nullptr));
    EXPECT_EQ(s, "ayyb");

    // Occurrences at 4096 or later are left alone.
    std::string far(4096, '.');
    YString f((far + "x").c_str());
    EXPECT_FALSE(f.FindAndReplace("x", "y"));
    EXPECT_EQ(Bytes(f), far + "x");
    // The "x" is at 4095, the last index at which a match is still replaced.
    YString g((std::string(4095, '.') + "x").c_str());
    EXPECT_TRUE(g.FindAndReplace("x", "y"));
    EXPECT_EQ(Bytes(g), std::string(4095, '.') + "y");

    // A result longer than 4095 bytes is built whole, not cut.
    std::string tail(6000, '-');
    YString h(("x" + tail).c_str());
    EXPECT_TRUE(h.FindAndReplace("x", "abc"));
    EXPECT_EQ(Bytes(h), "abc" + tail);
}

TEST(YString, TokensSkipEmptyRuns)
{
    YString s(",,a,,b,");
    // A run of separators counts as one, and those at either end produce no token.
    EXPECT_EQ(s.GetTokenCount(","), 2);
    EXPECT_EQ(s.GetToken(0, ","), "a");
    EXPECT_EQ(s.GetToken(1, ","), "b");
    // Empty runs are skipped, so a real token has at least one character and an empty result means
    // that the index does not exist.
    EXPECT_TRUE(s.GetToken(2, ",").IsEmpty());
    EXPECT_TRUE(s.GetToken(-1, ",").IsEmpty());

    YString words(" one\ttwo  three ");
    // Each character of the argument is a separator by itself, so a tab and a blank both split.
    EXPECT_EQ(words.GetTokenCount(" \t"), 3);
    EXPECT_EQ(words.GetToken(2, " \t"), "three");
    // Without separators the whole text is one token, blanks included.
    EXPECT_EQ(words.GetTokenCount(nullptr), 1);
    EXPECT_EQ(words.GetToken(0, nullptr), " one\ttwo  three ");
    EXPECT_EQ(YString(",,,").GetTokenCount(","), 0);
    EXPECT_EQ(YString().GetTokenCount(","), 0);
}

// ---------------------------------------------------------------------------
// Comparison

TEST(YString, ComparesBytesUnsigned)
{
    YString abc("abc");
    EXPECT_EQ(abc.Compare("abc"), 0);
    // The result is exactly -1, 0 or 1, not just a sign.
    EXPECT_EQ(abc.Compare("abd"), -1);
    EXPECT_EQ(abc.Compare("ab"), 1);
    EXPECT_EQ(abc.Compare(nullptr), 1);
    EXPECT_EQ(YString("\xE9").Compare("a"), 1); // 0xE9 above 'a' unsigned
    EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
    // In Latin-1 these two bytes are the same letter in both cases, but only ASCII letters are
    // folded.
    EXPECT_NE(YString("\xE9").CompareNoCase("\xC9"), 0);
    // '_' is 0x5F and '{' is 0x7B. Folding by setting bit 0x20 on every byte would turn '_' into
    // 0x7F and reverse the order.
    EXPECT_LT(YString("a_").CompareNoCase("A{"), 0);

    EXPECT_TRUE(abc == YString("abc"));
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE(abc <= "abc");
    EXPECT_TRUE(abc > YString("ab"));
    EXPECT_TRUE(abc >= "ab");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE("abd" > abc);
    EXPECT_TRUE("ab" < abc);
}

// ---------------------------------------------------------------------------
// Extraction and transformation

TEST(YString, RangeCopiesFollowTheBoundaryRules)
{
    // A start equal to the length is valid and gives empty text; one past it is invalid, and so is
    // any negative argument. Counts that are too large are cut to what is there, so Mid(3,99)
    // gives "lo".
    const YString s("hello");
    struct Case {
        const char* what;
        YString result;
        bool ok;
        const char* text;
    } cases[] = {
        {"Mid(1,3)", s.Mid(1, 3), true, "ell"},
        {"Mid(3,99)", s.Mid(3, 99), true, "lo"},
        {"Mid(5,1)", s.Mid(5, 1), true, ""},
        {"Mid(6,1)", s.Mid(6, 1), false, ""},
        {"Mid(-1,1)", s.Mid(-1, 1), false, ""},
        {"Mid(1,-1)", s.Mid(1, -1), false, ""},
        {"Mid(2)", s.Mid(2), true, "llo"},
        {"Mid(5)", s.Mid(5), true, ""},
        {"Mid(6)", s.Mid(6), false, ""},
        {"Left(2)", s.Left(2), true, "he"},
        {"Left(9)", s.Left(9), true, "hello"},
        {"Left(0)", s.Left(0), true, ""},
        {"Left(-1)", s.Left(-1), false, ""},
        {"Right(2)", s.Right(2), true, "lo"},
        {"Right(9)", s.Right(9), true, "hello"},
        {"Right(-1)", s.Right(-1), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both checks are needed: Mid(5,1) and Mid(6,1) read as empty alike and differ only in
        // IsOk().
        EXPECT_EQ(c.result.IsOk(), c.ok);
        EXPECT_EQ(Bytes(c.result), c.text);
    }
}

TEST(YString, CaseChangesOnlyAsciiLetters)
{
    YString s("aZ09_\xE9\xC9-z");
    EXPECT_EQ(Bytes(s.Upper()), "AZ09_\xE9\xC9-Z");
    EXPECT_EQ(Bytes(s.Lower()), "az09_\xE9\xC9-z");
    // The case functions return new strings and leave the original as it was.
    EXPECT_EQ(Bytes(s), "aZ09_\xE9\xC9-z");
    EXPECT_EQ(YString("abc").Reverse(), "cba");
    EXPECT_EQ(YString("").Reverse(), "");
}

TEST(YString, TrimAndPadFollowTheirModes)
{
    const YString t("  x  ");
    // Mode 0 trims the right end, 1 the left, 2 both, and 7 shows that a larger number acts like
    // 2.
    EXPECT_EQ(t.Trim(0), "  x");
    EXPECT_EQ(t.Trim(1), "x  ");
    EXPECT_EQ(t.Trim(2), "x");
    EXPECT_EQ(t.Trim(7), "x");
    EXPECT_EQ(YString(" \t\r\n\v\f").Trim(2), "");
    EXPECT_EQ(Bytes(YString("\xA0x\xA0").Trim(2)), "\xA0x\xA0"); // never white space

    const YString ab("ab");
    // Mode 2 centres the text. Width 7 leaves five fill characters, two on the left and three on
    // the right, so the odd one goes right.
    EXPECT_EQ(ab.Pad(2, 7, '*'), "**ab***");
    EXPECT_EQ(ab.Pad(0, 5, '*'), "ab***");
    EXPECT_EQ(ab.Pad(1, 5, '*'), "***ab");
    // An unknown mode returns the text unchanged, whatever the width.
    EXPECT_EQ(ab.Pad(9, 5, '*'), "ab");
    // The width is exact, so longer text is cut to it.
    EXPECT_EQ(YString("abcdef").Pad(0, 3, '*'), "abc");
    EXPECT_FALSE(ab.Pad(0, -1, '*').IsOk());
    YString wide = ab.Pad(1, 100, '0');
    EXPECT_EQ(wide.GetLen(), 100);
    EXPECT_EQ(wide.Right(3), "0ab");
}

TEST(YString, ConvertsLineEnds)
{
    // A lone carriage return is not a line end and stays in both directions. Converting to DOS
    // must not add a second one where "\r\n" already stands, which the mixed third row checks.
    struct Case {
        const char* in;
        const char* unixText;
        const char* dosText;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
        {"a\nb", "a\nb", "a\r\nb"},
        {"a\r\nb\n", "a\nb\n", "a\r\nb\r\n"},
        {"a\rb", "a\rb", "a\rb"},
        {"\n\n", "\n\n", "\r\n\r\n"},
        {"\r", "\r", "\r"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Bytes(YString(c.in).ConvertToUnix()), c.unixText);
        EXPECT_EQ(Bytes(YString(c.in).ConvertToDos()), c.dosText);
    }
}

// ---------------------------------------------------------------------------

TEST(YString, Utf8ToSingleByteReplacesSequencesAndFitsTheBuffer)
{
    const char* text = "h\xC3\xA9llo";
    char buf[16];
    Utf8ToSingleByte(text, buf, sizeof(buf), '?');
    // The two bytes of the accented letter become one replacement character, so the result is
    // shorter than the input.
    EXPECT_STREQ(buf, "h?llo");

    char small[3] = {'x', 'x', 'x'};
    // The size includes the terminator, so 3 leaves room for two characters.
    Utf8ToSingleByte(text, small, 3, '?');
    EXPECT_STREQ(small, "h?");

    char one[2] = {'x', 'x'};
    Utf8ToSingleByte(text, one, 1, '?');
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], 'x');

    char untouched[2] = {'x', 'x'};
    Utf8ToSingleByte(text, untouched, 0, '?');
    // With a size of 0 or less, not even a terminator may be written.
    Utf8ToSingleByte(text, untouched, -4, '?');
    EXPECT_EQ(untouched[0], 'x');

    // Four-byte sequence, stray continuation byte, truncated sequence.
    Utf8ToSingleByte("a\xF0\x9F\x98\x80" "b\x80" "c\xE2\x82", buf, sizeof(buf), '#');
    // Each sequence gives one '#', even when cut short, while the stray byte 0x80 is copied as it
    // is. The literals are split because a following "b" or "c" would be read as another hex digit
    // of the escape.
    EXPECT_STREQ(buf, "a#b\x80" "c#");
    Utf8ToSingleByte(nullptr, buf, sizeof(buf), '#');
    EXPECT_STREQ(buf, "");
}

TEST(YString, ProcessWideEmptyStringIsEmptyAndValid)
{
    const YString& e = YString::GetEmptyString();
    EXPECT_TRUE(e.IsOk());
    EXPECT_TRUE(e.IsEmpty());
    // The same object comes back each time, so references to it may be compared and kept.
    EXPECT_EQ(&e, &YString::GetEmptyString());
}
