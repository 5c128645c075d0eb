#include "kernel/YTime.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "kernel/YString.h"
#include "support/TimeGlobalsTest.h"

namespace {

constexpr int64_t P30 = 1539538600; // 30 fps frame

class YTimeTextTest : public moxtest::TimeGlobalsTest {};

std::string Text(int64_t ticks, int format, int mode, int protocol)
{
    YString buffer("previous contents");
    YTime(ticks).GetTimeString(buffer, format, mode, protocol);
    return std::string(buffer.Buffer());
}

TEST_F(YTimeTextTest, PrintsTimeCodesAndFrameCounts)
{
    YTime code;
    code.SetTime(1, 2, 3, 5, 0, 6);
    const int64_t t = code.Get();
    const int64_t quarter = t + P30 / 4;
    struct Row {
        int64_t ticks;
        int format, protocol;
        const char* text;
    } rows[] = {
        {t, 1, 0, "001"},
        {t, 2, 0, "001:02"},
        {t, 3, 0, "001:02:03"},
        {t, 4, 0, "001:02:03.05"},
        {t, 5, 0, "001:02:03.05"},
        {t, 6, 0, "001:02:03.05 (00)"},
        {quarter, 5, 0, "001:02:03.05*"},
        {quarter, 6, 0, "001:02:03.05 (25)"},
        {t, 4, 1, "111695"},
        {quarter, 5, 1, "111695*"},
        {quarter, 6, 1, "111695 (25)"},
        // One tick below zero.
        {-1, 4, 0, "-01:59:59.29"},
        {-1, 5, 0, "-01:59:59.29*"},
        {-1, 6, 0, "-01:59:59.29 (99)"},
        // Negative frame counts name the frame at or before the time and
        // count the residual forward from it.
        {-1, 4, 1, "-1"},
        {-1, 5, 1, "-1*"},
        {-1, 6, 1, "-1 (99)"},
        {-5 * P30 / 4, 4, 1, "-2"},
        {-5 * P30 / 4, 5, 1, "-2*"},
        {-5 * P30 / 4, 6, 1, "-2 (75)"},
        {-30 * P30, 4, 1, "-30"},
        {-30 * P30, 5, 1, "-30"},
        {-30 * P30, 6, 1, "-30 (00)"},
        {-30 * P30, 1, 7, "-30"}, // any protocol but 0 and 2 counts frames
        // Infinities.
        {INT64_MAX, 5, 0, "---:--:--.--"},
        {INT64_MAX, 6, 0, "---:--:--.-- (--)"},
        {INT64_MIN, 5, 0, "- ---:--:--.--"},
        {-INT64_MAX, 6, 0, "- ---:--:--.-- (--)"},
        {INT64_MAX, 2, 1, "---"},
        {INT64_MAX, 5, 1, "  ---"},
        {INT64_MAX, 6, 1, "  --- (--)"},
        {INT64_MIN, 3, 1, "- ---"},
        {INT64_MIN, 5, 1, "- ---"},
        {-INT64_MAX, 6, 1, "- --- (--)"},
        // Bad formats.
        {t, 0, 0, ""},
        {t, 7, 1, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Text(row.ticks, row.format, 6, row.protocol), row.text)
            << row.ticks << " format " << row.format << " protocol " << row.protocol;
}

TEST_F(YTimeTextTest, InfinitiesPrintTheirPlainSplitInShortTimeCodes)
{
    // 2^63 - 1 ticks are 55,472 hours and a bit; the split is exact at both
    // ends of the range.
    EXPECT_EQ(Text(INT64_MAX, 1, 6, 0), "55472");
    EXPECT_EQ(Text(INT64_MIN, 1, 6, 0), "-55473");
    EXPECT_EQ(Text(INT64_MIN, 2, 8, 0).substr(0, 7), "-55473:");
}

TEST_F(YTimeTextTest, UsesTheDefaultModeAndProtocol)
{
    YTime::SetGlobalTimeMode(10);
    YTime::SetGlobalTimeProtocol(0);
    YTime t;
    t.SetTime(0, 0, 2, 3, 0, 10);
    EXPECT_EQ(Text(t.Get(), 4, 0, 2), "000:00:02.03");
    YTime::SetGlobalTimeProtocol(1);
    EXPECT_EQ(Text(t.Get(), 4, 0, 2), "53");
    // A time-code mode outside the table prints nothing; frame counts print 0.
    EXPECT_EQ(Text(t.Get(), 4, 14, 0), "");
    EXPECT_EQ(Text(t.Get(), 4, 14, 1), "0");
}

TEST_F(YTimeTextTest, PrintsIntoACBufferWithinItsSize)
{
    YTime t;
    t.SetTime(1, 2, 3, 5, 0, 6);
    char buffer[32];
    EXPECT_STREQ(t.CopyTimeString(buffer, sizeof(buffer), 6, 6, 0), "001:02:03.05 (00)");
    char small[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_STREQ(t.CopyTimeString(small, 4, 4, 6, 0), "001");
    EXPECT_EQ(small[4], 'x');
    EXPECT_STREQ(YTime(-INT64_MAX).CopyTimeString(buffer, sizeof(buffer), 6, 8, 0), "- ---:--:--.-- (--)");
}

TEST_F(YTimeTextTest, ReadsTimeCodes)
{
    auto code = [](int h, int m, int s, int f, int r) {
        YTime t;
        t.SetTime(h, m, s, f, 0, r, 6);
        return t.Get();
    };
    struct Row {
        const char* text;
        int64_t ticks;
    } rows[] = {
        {"001:02:03.05", code(1, 2, 3, 5, 0)},
        {"1:2:3.5", code(1, 2, 3, 5, 0)},
        {"2.5", code(0, 0, 2, 5, 0)},
        {".5", code(0, 0, 0, 5, 0)},
        {"02:03", code(0, 2, 3, 0, 0)},
        {"01:02:03:05", code(1, 2, 3, 0, 0)},  // a fourth ":" part is never read
        {"1;2;3.4", code(1, 2, 3, 4, 0)},
        {"1:2:3.4.5", code(1, 2, 3, 4, 50)},   // one digit after the second "." is tenths
        {"1:2:3.4.123", code(1, 2, 3, 4, 12)},
        {"001:02:03.05 (25)", code(1, 2, 3, 5, 25)},
        {"-01:59:59.29 (99)", -1 * P30 + (99 * P30 + 99) / 100},
        {"7", code(0, 0, 7, 0, 0)},
        {"xyz", 0},                            // no digits read as 0
    };
    for (const Row& row : rows) {
        YTime t(-123);
        EXPECT_TRUE(t.SetTimeString(row.text, 6, 0)) << row.text;
        EXPECT_EQ(t.Get(), row.ticks) << row.text;
    }
}

TEST_F(YTimeTextTest, ReadsFrameCounts)
{
    struct Row {
        const char* text;
        int64_t ticks;
    } rows[] = {
        {"10.5", 16165155300LL},
        {"10(50)", 16165155300LL},
        {"10.05", 10 * P30 + (5 * P30 + 99) / 100},
        {"1.123", P30 + (12 * P30 + 99) / 100},
        {"-10", -15395386000LL},
        {"  42", 42 * P30},
        {"111695*", 111695 * P30},
        {"111695 (25)", 111695 * P30 + (25 * P30 + 99) / 100},
        {"-0(75)", (-25 * P30 + 99) / 100},                 // a quarter frame before zero
        {"-0", 0},
        {".5", P30 / 2},
        {"(25)", (25 * P30 + 99) / 100},
        {"-30", -30 * P30},
    };
    for (const Row& row : rows) {
        YTime t(-123);
        EXPECT_TRUE(t.SetTimeString(row.text, 6, 1)) << row.text;
        EXPECT_EQ(t.Get(), row.ticks) << row.text;
    }
}

TEST_F(YTimeTextTest, RefusesTextsItCannotRead)
{
    // Longer than any printed text; in range but for the length.
    const std::string tooLong = std::string(21, '0') + "1";
    // Infinities that only blanks make too long.
    const std::string paddedInfinity = "--- (--)" + std::string(7, '\t') + std::string(7, '\r');
    const std::string paddedMinusInfinity = std::string(3, ' ') + "- ---:--:--.-- (--)";
    struct Row {
        const char* text;
        int protocol;
    } rows[] = {
        {"", 0}, {"", 1}, {tooLong.c_str(), 0}, {tooLong.c_str(), 1},
        {paddedInfinity.c_str(), 1}, {paddedInfinity.c_str(), 0}, {paddedMinusInfinity.c_str(), 0},
        {"abc", 1}, {"- 10", 1}, {"-.5", 1}, {nullptr, 0}, {nullptr, 1},
    };
    for (const Row& row : rows) {
        YTime t(777);
        EXPECT_FALSE(t.SetTimeString(row.text, 6, row.protocol)) << (row.text ? row.text : "(null)");
        EXPECT_EQ(t.Get(), 777);
    }
    // A mode outside the table stores nothing either.
    YTime t(777);
    EXPECT_FALSE(t.SetTimeString("10", 14, 1));
    EXPECT_FALSE(t.SetTimeString("1:2:3.4", 99, 0));
    EXPECT_EQ(t.Get(), 777);
    // Twenty-one characters, as long as the longest printed text, are read.
    const std::string longest = std::string(20, '0') + "1";
    EXPECT_TRUE(t.SetTimeString(longest.c_str(), 6, 0));
    EXPECT_EQ(t.Get(), YTime::kTicksPerSecond);
    EXPECT_TRUE(t.SetTimeString(longest.c_str(), 6, 1));
    EXPECT_EQ(t.Get(), P30);
}

TEST_F(YTimeTextTest, ReadsTextsUpToTheEndsOfTheRange)
{
    // Times near both ends of the range read exactly; the sums are worked
    // out here in 64 bits, where none of them overflows.
    const int64_t hour = YTime::kTicksPerHour;
    const int64_t P100 = 461861580;    // 100 fps frame
    const int64_t P1000 = 46186158;    // 1000 fps frame
    const int64_t topFrame = (INT64_MAX - 1) / P30; // the last whole frame below plus infinity
    struct Row {
        const char* text;
        int mode, protocol;
        int64_t ticks;
    } rows[] = {
        {"55000:00:00.00", 6, 0, 55000 * hour},
        {"-55000:00:00.00", 6, 0, -55000 * hour},
        {"55472:00:00.00", 2, 0, 55472 * hour},
        {"-55472:00:00.00 (50)", 2, 0, -55472 * hour + P100 / 2},
        {"-55472:59:59.999 (99)", 12, 0, -55472 * hour + (hour - P1000) + (99 * P1000 + 99) / 100},
        {"-00:00:02.00", 6, 0, 2 * YTime::kTicksPerSecond}, // the minus belongs to the hours alone
        {"99999999", 6, 0, 99999999 * YTime::kTicksPerSecond},
        {"5990966000", 6, 1, 5990966000 * P30},
        {"-5990966000(50)", 6, 1, -5990966000 * P30 + P30 / 2},
        {"199699000000", 12, 1, 199699000000 * P1000},
        {"-199699000000 (01)", 12, 1, -199699000000 * P1000 + (P1000 + 99) / 100},
    };
    for (const Row& row : rows) {
        YTime t(-123);
        EXPECT_TRUE(t.SetTimeString(row.text, row.mode, row.protocol)) << row.text;
        EXPECT_EQ(t.Get(), row.ticks) << row.text;
    }
    // The last whole frame below plus infinity reads; the next one does not.
    YTime t(777);
    EXPECT_TRUE(t.SetTimeString(std::to_string(topFrame).c_str(), 6, 1));
    EXPECT_EQ(t.Get(), topFrame * P30);
    EXPECT_FALSE(t.SetTimeString(std::to_string(topFrame + 1).c_str(), 6, 1));
    EXPECT_EQ(t.Get(), topFrame * P30);
}

TEST_F(YTimeTextTest, RefusesTextsBeyondTheRange)
{
    // Each names a time beyond the 64-bit range; none wraps round to a time
    // of the other sign.
    const std::string topFrame = std::to_string((INT64_MAX - 1) / P30);
    struct Row {
        std::string text;
        int mode, protocol;
    } rows[] = {
        {"99999:00:00.00", 6, 0},
        {"-99999:00:00.00", 6, 0},
        {"55473:00:00.00", 6, 0},
        {"-55474:00:00.00", 6, 0},
        {"-55529:00:00.00", 7, 0},         // drop-frame hours are shorter
        {"99999:00:00.00", 9, 0},          // 30-frame seconds of NTSC Full
        {"111111111111111111", 6, 0},      // seconds
        {"0:999999999999999", 6, 0},       // minutes
        {"0:0:0.99999999999999", 12, 0},   // frames
        {"0(99999999999999999)", 6, 0},    // hundredths
        {"-7777777770", 6, 1},
        {"7777777770", 6, 1},
        {"999999999999999999", 6, 1},
        {"-9999999999999999", 6, 1},
        {"99999999999999999999", 6, 1},   // beyond 64 bits before the frame period
        {"0(9999999999999999)", 6, 1},
        {topFrame + "(99)", 6, 1},        // the last frame's hundredths reach plus infinity
    };
    for (const Row& row : rows) {
        YTime t(777);
        EXPECT_FALSE(t.SetTimeString(row.text.c_str(), row.mode, row.protocol)) << row.text;
        EXPECT_EQ(t.Get(), 777) << row.text;
    }
}

TEST_F(YTimeTextTest, FormatSixRoundTripsInEveryMode)
{
    // Times made of whole frames and hundredths print in format 6 and read
    // back to the same ticks, in both protocols and on both sides of zero.
    const int64_t frameStarts[] = {0, 1795, 17980, 107890, 215784};
    for (int mode = 1; mode <= 13; ++mode) {
        const int64_t P = YTime::GetFramePeriod(mode);
        for (int64_t start : frameStarts) {
            for (int64_t i = start; i < start + 8; ++i) {
                for (int r : {0, 1, 25, 49, 50, 51, 99}) {
                    for (int sign : {1, -1}) {
                        const int64_t whole = sign * i * P;
                        const int64_t ticks = whole + (r * P + 99) / 100;
                        for (int protocol : {0, 1}) {
                            const std::string text = Text(ticks, 6, mode, protocol);
                            YTime back;
                            ASSERT_TRUE(back.SetTimeString(text.c_str(), mode, protocol)) << text;
                            ASSERT_EQ(back.Get(), ticks)
                                << "mode " << mode << " protocol " << protocol << " '" << text << "'";
                        }
                    }
                }
            }
        }
    }
}

TEST_F(YTimeTextTest, AnyTimeReprintsTheSameTextAfterReading)
{
    // Arbitrary tick counts lose at most the part below a hundredth of a
    // frame: reading the text and printing again gives the same text.
    const int64_t samples[] = {1, 987654321, 46186158000LL * 3725 + 12345, -1, -987654321,
                               -46186158000LL * 61 - 7};
    for (int mode = 1; mode <= 13; ++mode) {
        for (int64_t ticks : samples) {
            for (int format : {4, 6}) {
                for (int protocol : {0, 1}) {
                    const std::string text = Text(ticks, format, mode, protocol);
                    YTime back;
                    ASSERT_TRUE(back.SetTimeString(text.c_str(), mode, protocol));
                    EXPECT_EQ(Text(back.Get(), format, mode, protocol), text) << mode;
                }
            }
        }
    }
}

TEST_F(YTimeTextTest, EveryPrintedTextReadsBack)
{
    // Times of whole frames and hundredths on both sides of zero, in every
    // mode. Format 6 reads back to the tick; formats that show no residual
    // read back as the frame at or before the time; time-code format 3 as
    // the start of the time-code second that holds it.
    const int64_t frameCounts[] = {0, 1, 2, 29, 30, 1799, 1800, 17982, 107892, 111695};
    for (int mode = 1; mode <= 13; ++mode) {
        const int64_t P = YTime::GetFramePeriod(mode);
        for (int64_t i : frameCounts) {
            for (int r : {0, 1, 25, 50, 75, 99}) {
                for (int sign : {1, -1}) {
                    const int64_t ticks = sign * i * P + (r * P + 99) / 100;
                    const int64_t frameStart = sign * i * P; // the residual counts forward
                    for (int protocol : {0, 1}) {
                        for (int format = protocol == 0 ? 3 : 1; format <= 6; ++format) {
                            const std::string text = Text(ticks, format, mode, protocol);
                            YTime back(-123);
                            ASSERT_TRUE(back.SetTimeString(text.c_str(), mode, protocol))
                                << "mode " << mode << " '" << text << "'";
                            const std::string where = "mode " + std::to_string(mode) + " protocol " +
                                                      std::to_string(protocol) + " format " +
                                                      std::to_string(format) + " '" + text + "'";
                            if (format == 6)
                                EXPECT_EQ(back.Get(), ticks) << where;
                            else if (format >= 4 || protocol == 1)
                                EXPECT_EQ(back.Get(), frameStart) << where;
                            else {
                                EXPECT_EQ(Text(back.Get(), 3, mode, 0), text) << where;
                                EXPECT_LE(back.Get(), ticks) << where;
                                EXPECT_GT(back.Get(), ticks - YTime::kTicksPerSecond * 11 / 10) << where;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_F(YTimeTextTest, TimesInTheLowestFrameReadBackBelowNoFiniteTime)
{
    // The frame at or before these times starts below the 64-bit range: the
    // texts read back as the lowest finite time (or, in format 6, the time
    // to the hundredth), never wrapped round to a positive time.
    const int64_t lowest = -INT64_MAX + 1;
    for (int mode = 1; mode <= 13; ++mode) {
        const int64_t P = YTime::GetFramePeriod(mode);
        const int64_t firstWhole = -(INT64_MAX / P) * P; // the lowest whole frame in range
        for (int64_t ticks : {lowest, lowest + 1, lowest + P / 100, lowest + (firstWhole - lowest) / 2, firstWhole - 1}) {
            for (int format = 1; format <= 6; ++format) {
                const std::string text = Text(ticks, format, mode, 1);
                YTime back(-123);
                ASSERT_TRUE(back.SetTimeString(text.c_str(), mode, 1)) << text;
                EXPECT_GE(back.Get(), lowest) << "mode " << mode << " '" << text << "'";
                EXPECT_LE(back.Get(), ticks) << "mode " << mode << " '" << text << "'";
                // Unsigned, so that a wrapped result fails here too.
                const uint64_t below = static_cast<uint64_t>(ticks) - static_cast<uint64_t>(back.Get());
                EXPECT_LT(below, static_cast<uint64_t>(format == 6 ? P / 100 + 1 : P))
                    << "mode " << mode << " '" << text << "'";
            }
        }
        // The first whole frame in range reads back to the tick.
        YTime back;
        ASSERT_TRUE(back.SetTimeString(Text(firstWhole, 6, mode, 1).c_str(), mode, 1));
        EXPECT_EQ(back.Get(), firstWhole) << mode;
    }
}

TEST_F(YTimeTextTest, TimesAtTheEndsReadBackInEveryFormat)
{
    // The printed texts of the lowest and highest finite times, and of the
    // infinities, read back in both protocols and every mode: never wrapped,
    // never refused, and printing the same text again. Time codes near the
    // ends are the longest texts ("-55473:48:00.13 (54)").
    const int64_t lowest = -INT64_MAX + 1;
    const int64_t highest = INT64_MAX - 1;
    for (int mode = 1; mode <= 13; ++mode) {
        const int64_t P = YTime::GetFramePeriod(mode);
        for (int64_t ticks : {lowest, lowest + P, INT64_MIN, -INT64_MAX, highest, highest - P, INT64_MAX}) {
            for (int protocol : {0, 1}) {
                for (int format = 4; format <= 6; ++format) {
                    const std::string text = Text(ticks, format, mode, protocol);
                    const std::string where = "mode " + std::to_string(mode) + " '" + text + "'";
                    YTime back(-123);
                    ASSERT_TRUE(back.SetTimeString(text.c_str(), mode, protocol)) << where;
                    // Format 5 reads back as the frame, without its "*".
                    const int shown = format == 5 && text.back() == '*' ? 4 : format;
                    EXPECT_EQ(Text(back.Get(), shown, mode, protocol), Text(ticks, shown, mode, protocol)) << where;
                    EXPECT_EQ(back.Get() < 0, ticks < 0) << where;
                    if (ticks > -INT64_MAX && ticks < INT64_MAX) {
                        EXPECT_LE(back.Get(), ticks) << where;
                    }
                }
            }
        }
    }
    EXPECT_EQ(Text(lowest, 6, 6, 0), "-55473:48:00.13 (54)");
    EXPECT_EQ(Text(lowest, 6, 12, 0), "-55473:48:00.451 (48)");
    // Minus infinity's plain split in time-code format 4 names its frame,
    // which starts below the range: it reads as the lowest finite time.
    YTime back;
    ASSERT_TRUE(back.SetTimeString(Text(-INT64_MAX, 4, 2, 0).c_str(), 2, 0));
    EXPECT_EQ(back.Get(), lowest);
}

TEST_F(YTimeTextTest, InfinityTextsReadBackAsTheInfinities)
{
    struct Row {
        int64_t ticks;
        int format, protocol;
        int64_t back;
    } rows[] = {
        {INT64_MAX, 5, 0, INT64_MAX},        {INT64_MAX, 6, 0, INT64_MAX},
        {INT64_MIN, 5, 0, -INT64_MAX},       {-INT64_MAX, 6, 0, -INT64_MAX},
        {INT64_MAX, 1, 1, INT64_MAX},        {INT64_MAX, 4, 1, INT64_MAX},
        {INT64_MAX, 5, 1, INT64_MAX},        {INT64_MAX, 6, 1, INT64_MAX},
        {INT64_MIN, 4, 1, -INT64_MAX},       {-INT64_MAX, 1, 1, -INT64_MAX},
        {-INT64_MAX, 5, 1, -INT64_MAX},      {INT64_MIN, 6, 1, -INT64_MAX},
    };
    for (const Row& row : rows) {
        const std::string text = Text(row.ticks, row.format, 6, row.protocol);
        YTime back(-123);
        EXPECT_TRUE(back.SetTimeString(text.c_str(), 6, row.protocol)) << text;
        EXPECT_EQ(back.Get(), row.back) << text;
    }
    // Only the printed forms are infinities.
    YTime t(777);
    EXPECT_FALSE(t.SetTimeString("---5", 6, 1));
    EXPECT_FALSE(t.SetTimeString("----", 6, 1));
    EXPECT_FALSE(t.SetTimeString("- --- (--)x", 6, 1));
    EXPECT_EQ(t.Get(), 777);
    // A time code without digits reads as 0, one that only looks like an
    // infinity too.
    EXPECT_TRUE(t.SetTimeString("- ---:--:--.-- (--)x", 6, 0));
    EXPECT_EQ(t.Get(), 0);
    t.Set(777);
    EXPECT_FALSE(t.SetTimeString("---", 14, 1));
    EXPECT_EQ(t.Get(), 777);
}

} // namespace
