/*
 * Checks the ASCII helpers for folding, blanks, hex digits and case-blind order against conditions
 * and tables written out in the tests. Blanks and hex digits are tried with all 256 byte values,
 * including those that are negative in a signed char. The eight-byte form is compared with
 * LowerAscii itself, so it proves agreement only, and the table of single characters has to show
 * that LowerAscii is right.
 */
#include "kernel/YAscii.h"

#include <cstdint>
#include <string>
#include <gtest/gtest.h>

namespace {

// Only ASCII letters fold; bytes past 127 stay, whatever the locale says.
TEST(YAsciiTest, FoldsOnlyAsciiLetters)
{
    struct Row {
        char c;
        char lower;
        char upper;
    };
    // The characters next to both ends of A to Z and of a to z are here, so a range check that is
    // off by one shows up.
    const Row rows[] = {
        {'a', 'a', 'A'}, {'Z', 'z', 'Z'}, {'@', '@', '@'}, {'[', '[', '['},
        {'`', '`', '`'}, {'{', '{', '{'}, {'5', '5', '5'}, {'\xC9', '\xC9', '\xC9'},
        {'\xE9', '\xE9', '\xE9'},
    };
    for (const Row& row : rows) {
        // The detour through unsigned char traces 0xE9 as 233 instead of a negative number where
        // char is signed.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(row.c)));
        EXPECT_EQ(LowerAscii(row.c), row.lower);
        EXPECT_EQ(UpperAscii(row.c), row.upper);
        EXPECT_EQ(LowerAscii(static_cast<unsigned char>(row.c)), static_cast<unsigned char>(row.lower));
        EXPECT_EQ(UpperAscii(static_cast<unsigned char>(row.c)), static_cast<unsigned char>(row.upper));
    }
}

// The word form folds each of its bytes as LowerAscii does, every byte
// value in every place, whatever its neighbours hold.
TEST(YAsciiTest, FoldsEightBytesAtOnceAsOneByOne)
{
    for (int place = 0; place < 8; ++place) {
        for (int value = 0; value < 256; ++value) {
            // The third filler holds the first and last letter of each case and the characters
            // just outside them, so a carry from one byte into its neighbour would change the
            // result.
            for (uint64_t around : {uint64_t(0), ~uint64_t(0), uint64_t(0x5A415B40607A7B61ULL)}) {
                const int shift = 8 * place;
                // Clears one byte of the filler and puts the value there: place 2 gives a shift of
                // 16, so only bits 16 to 23 change.
                const uint64_t word = (around & ~(uint64_t(0xFF) << shift)) | (uint64_t(value) << shift);
                uint64_t expected = 0;
                for (int b = 0; b < 8; ++b)
                    expected |= uint64_t(LowerAscii(static_cast<unsigned char>(word >> (8 * b)))) << (8 * b);
                ASSERT_EQ(LowerAsciiWord(word), expected) << "byte " << value << " at " << place;
            }
        }
    }
}

TEST(YAsciiTest, BlanksAreTheCRunTimes)
{
    for (int c = 0; c < 256; ++c) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        EXPECT_EQ(IsSpaceAscii(static_cast<char>(c)), blank) << c;
    }
    const char text[] = " \t\r\nx ";
    // The end is text + 6, before the terminating null. The skip stops at the x, index 4; with the
    // end at 3 it sees only blanks and returns that end.
    EXPECT_EQ(SkipSpaceAscii(text, text + 6), text + 4);
    EXPECT_EQ(SkipSpaceAscii(text, text + 3), text + 3);
}

// Lower-case order: '_' (0x5F) sorts before every letter, as it would not
// in upper-case order; bytes compare unsigned; null counts as empty.
TEST(YAsciiTest, ComparesInLowerCaseOrder)
{
    struct Row {
        const char* a;
        const char* b;
        int order;
    };
    // Results are compared for equality, so exactly -1, 0 or 1 is expected and not just a sign.
    // 0xE9 counts as 233 and so follows z, which is 122.
    const Row rows[] = {
        {"abc", "ABC", 0},  {"Abc", "abd", -1}, {"b", "A", 1},     {"_", "a", -1},
        {"ab", "abc", -1},  {"", "", 0},        {"\xE9", "z", 1},  {nullptr, "", 0},
        {nullptr, "a", -1}, {"a", nullptr, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a ? row.a : "(null)") + " " + (row.b ? row.b : "(null)"));
        EXPECT_EQ(CompareLowerAscii(row.a, row.b), row.order);
    }
}

TEST(YAsciiTest, HexDigits)
{
    for (int c = 0; c < 256; ++c) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        EXPECT_EQ(IsHexDigitAscii(static_cast<char>(c)), hex) << c;
    }
}

} // namespace
