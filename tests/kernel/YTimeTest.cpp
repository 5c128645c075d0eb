/*
 * Pins down how ticks turn into time codes, frame counts and seconds and back, for the modes 1 to
 * 13 and for modes outside that table. Most time-code tests build a time with SetTime or from a
 * frame count, take it apart with Split, and compare against frame periods worked out by hand.
 * Mode 0 and calls without a mode read the process-wide default, so tests that change it use the
 * fixture that puts it back. The span tests at the end need no such state.
 */
#include "kernel/YTime.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <gtest/gtest.h>

#include "kernel/YString.h"
#include "support/TimeGlobalsTest.h"

namespace {

// Restores the process-wide time mode and protocol after each test.
class YTimeTest : public moxtest::TimeGlobalsTest {};

// Holds the six outputs of GetTime in argument order. In the splits tested here only the hours go
// below zero; the lower parts count forward from them.
struct Parts {
    int64_t h, m, s, f, fi, r;
};

Parts Split(YTime t, int mode)
{
    // Zeroed first because GetTime leaves its outputs alone when it fails. The check is
    // EXPECT_TRUE, since the ASSERT macros of GoogleTest cannot be used in a function that returns
    // a value.
    Parts p{};
    EXPECT_TRUE(t.GetTime(p.h, p.m, p.s, p.f, p.fi, p.r, mode));
    return p;
}

YTime Frames(int64_t frames, int mode) { return YTime(frames * YTime::GetFramePeriod(mode)); }

TEST_F(YTimeTest, StartsAtThirtyFpsAndFrameCountProtocol)
{
    // Nothing is set beforehand, so this holds only while earlier tests in the same process leave
    // the start-up values in place.
    EXPECT_EQ(YTime::GetGlobalTimeMode(), 6);
    EXPECT_EQ(YTime::GetGlobalTimeProtocol(), 1);
    EXPECT_EQ(GetDefaultTimeMode(), 6);
    EXPECT_EQ(GetDefaultTimeProtocol(), 1);
}

TEST_F(YTimeTest, FrameAndFieldPeriodsPerMode)
{
    // A field is half a frame cut to whole ticks. Mode 5 has the odd period 962,211,625 and a
    // field of 481,105,812, so two fields fall one tick short of a frame.
    struct Row {
        int mode;
        int64_t frame, field;
    } rows[] = {
        {1, 384884650, 192442325},   {2, 461861580, 230930790},   {3, 769769300, 384884650},
        {4, 923723160, 461861580},   {5, 962211625, 481105812},   {6, 1539538600, 769769300},
        {7, 1539538600, 769769300},  {8, 1541078334, 770539167},  {9, 1541078334, 770539167},
        {10, 1847446320, 923723160}, {11, 1924423250, 962211625}, {12, 46186158, 23093079},
        {13, 1926349600, 963174800},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        EXPECT_EQ(YTime::GetFramePeriod(row.mode), row.frame);
        EXPECT_EQ(YTime::GetFieldPeriod(row.mode), row.field);
        YTime t;
        t.SetTime(0, 0, 0, 1, 0, row.mode);
        EXPECT_EQ(t.Get(), row.frame);
        EXPECT_EQ(t.GetFrame(true, row.mode), 1);
    }
    YTime second;
    second.SetSecondDouble(1.0);
    EXPECT_EQ(second.Get(), 46186158000LL);
    // Mode 12 has 1,000 frames to the second, hence 2,000 fields.
    EXPECT_EQ(second.GetField(true, 12), 2000);
    YTime hour;
    hour.SetTime(1, 0, 0, 0, 0, 6);
    EXPECT_EQ(hour.Get(), YTime::kTicksPerHour);
}

TEST_F(YTimeTest, PlainTimeCodesBuildAndSplit)
{
    // 1 h 2 min 3 s 5 frames 1 field at 30 fps, and 7 frames at 120 fps.
    YTime t;
    t.SetTime(1, 2, 3, 5, 1, 6);
    // 1:02:03 is 3,723 seconds, or 111,690 frames at 30 fps, and 5 more make 111,695. Doubling
    // that and adding 1 counts fields of 769,769,300 ticks.
    EXPECT_EQ(t.Get(), (111695LL * 2 + 1) * 769769300LL);
    Parts p = Split(t, 6);
    EXPECT_EQ(p.h, 1);
    EXPECT_EQ(p.m, 2);
    EXPECT_EQ(p.s, 3);
    EXPECT_EQ(p.f, 5);
    EXPECT_EQ(p.fi, 1);
    // The residual is measured from the start of the frame, not of the field, so one field shows
    // as 50 hundredths as well as in the field part.
    EXPECT_EQ(p.r, 50);

    // Modes without fields ignore the field argument.
    t.SetTime(0, 0, 1, 7, 1, 1);
    EXPECT_EQ(t.Get(), 127 * 384884650LL);
    p = Split(t, 1);
    EXPECT_EQ(p.s, 1);
    EXPECT_EQ(p.f, 7);
    EXPECT_EQ(p.fi, 0);

    // NTSC Full counts 30-frame time-code seconds.
    t.SetTime(0, 1, 0, 0, 0, 9);
    EXPECT_EQ(t.Get(), 1800 * 1541078334LL);
    p = Split(t, 9);
    EXPECT_EQ(p.m, 1);
    EXPECT_EQ(p.s, 0);
    EXPECT_EQ(p.f, 0);
}

TEST_F(YTimeTest, DropFrameNumberingSkipsTwoLabelsPerMinute)
{
    struct Row {
        int mode, n;
    } rows[] = {{7, 30}, {8, 30}, {13, 24}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const int64_t P = YTime::GetFramePeriod(row.mode);
        YTime t;
        // Labels 0 and 1 do not exist at the start of minute 1, so asking for them gives the same
        // frame as label 2: frame 1,800 in the 30-label modes. Splitting that time must then name
        // label 2.
        for (int label = 0; label <= 2; ++label) {
            t.SetTime(0, 1, 0, label, 0, row.mode);
            EXPECT_EQ(t.Get(), 60 * row.n * P);
        }
        Parts p = Split(t, row.mode);
        EXPECT_EQ(p.h, 0);
        EXPECT_EQ(p.m, 1);
        EXPECT_EQ(p.s, 0);
        EXPECT_EQ(p.f, 2);

        t.SetTime(0, 10, 0, 0, 0, row.mode);
        // Nine of the ten minutes skip two labels each, which makes 18: 17,982 frames at 30 labels
        // a second. An hour skips six times that, 108, and has 107,892 frames.
        EXPECT_EQ(t.Get(), (600 * row.n - 18) * P);
        t.SetTime(1, 0, 0, 0, 0, row.mode);
        EXPECT_EQ(t.Get(), (3600 * row.n - 108) * P);
        // 0:01:01 frame 0 lies n - 2 frames after 0:01:00 frame 2.
        t.SetTime(0, 1, 1, 0, 0, row.mode);
        EXPECT_EQ(t.Get(), (61 * row.n - 2) * P);
    }
}

TEST_F(YTimeTest, DropFrameLabelsCountUpFrameByFrame)
{
    // Walking every frame of an hour and a bit, the labels advance by one,
    // except that labels 0 and 1 are skipped at the start of every minute
    // not divisible by ten; building the time back from the labels gives the
    // same frame.
    for (int mode : {7, 8, 13}) {
        SCOPED_TRACE(mode);
        const int64_t n = mode == 13 ? 24 : 30;
        const int64_t hourFrames = 3600 * n - 108;
        Parts prev = Split(Frames(0, mode), mode);
        // The extra 2,000 frames run past the first minute of the next hour, so the walk meets
        // both the hour change, which skips nothing, and the skip after it.
        for (int64_t i = 1; i < hourFrames + 2000; ++i) {
            const YTime t = Frames(i, mode);
            const Parts p = Split(t, mode);
            Parts want = prev;
            if (++want.f == n) {
                want.f = 0;
                if (++want.s == 60) {
                    want.s = 0;
                    if (++want.m == 60) {
                        want.m = 0;
                        ++want.h;
                    }
                    // Tested after the minute has wrapped to 0, so the start of a new hour counts
                    // as divisible by ten and keeps label 0.
                    if (want.m % 10 != 0)
                        want.f = 2;
                }
            }
            // ASSERT stops at the first wrong frame; one slip would otherwise be reported for a
            // great many of the roughly 110,000 frames.
            ASSERT_EQ(p.h, want.h) << i;
            ASSERT_EQ(p.m, want.m) << i;
            ASSERT_EQ(p.s, want.s) << i;
            ASSERT_EQ(p.f, want.f) << i;
            ASSERT_EQ(p.fi, 0);
            ASSERT_EQ(p.r, 0);
            YTime back;
            back.SetTime(int(p.h), int(p.m), int(p.s), int(p.f), 0, mode);
            ASSERT_EQ(back, t) << i;
            prev = p;
        }
    }
}

TEST_F(YTimeTest, NtscDropTenMinutesOfRealTimeCarriesResidual)
{
    YTime t;
    t.SetSecondDouble(600.0);
    // 600 seconds are 27,711,694,800,000 ticks, and the 17,982 frames before label 0:10:00 take
    // 24,198,012 fewer. That is about 1.57 hundredths of a frame, cut to 1.
    const Parts p = Split(t, 8);
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(p.m, 10);
    EXPECT_EQ(p.s, 0);
    EXPECT_EQ(p.f, 0);
    EXPECT_EQ(p.r, 1);
}

TEST_F(YTimeTest, NegativeTimesSplitWithFloorHours)
{
    // One tick before zero belongs to the last frame of hour -1, so every lower part stands at its
    // highest value.
    const Parts p = Split(YTime(-1), 6);
    EXPECT_EQ(p.h, -1);
    EXPECT_EQ(p.m, 59);
    EXPECT_EQ(p.s, 59);
    EXPECT_EQ(p.f, 29);
    EXPECT_EQ(p.fi, 1);
    EXPECT_EQ(p.r, 99);

    // Cumulative counts truncate toward zero.
    const YTime t(-YTime::GetFramePeriod(6) - 1);
    // With true the getters count from zero and truncate, so one frame and a tick before zero
    // gives frame -1 and hour 0. With false they return the part of the split, whose hour is -1.
    EXPECT_EQ(t.GetFrame(true, 6), -1);
    EXPECT_EQ(t.GetHour(true, 6), 0);
    EXPECT_EQ(t.GetHour(false, 6), -1);
    EXPECT_EQ(t.GetSecond(false, 6), 59);
}

TEST_F(YTimeTest, PartsRoundTripInEveryMode)
{
    // Whole frames and fields, positive and negative, around hour and
    // ten-minute borders: splitting and building give the same ticks, and
    // the lower parts stay in range.
    const int64_t starts[] = {0, 17980, 107890, -5, -107893, 3 * 107892 + 1};
    // The starts sit by the borders of modes 7 and 8, with 17,982 frames in ten minutes and
    // 107,892 in an hour; the run from 17,980, for one, crosses the first.
    for (int mode = 1; mode <= 13; ++mode) {
        SCOPED_TRACE(mode);
        const int64_t F = YTime::GetFieldPeriod(mode);
        // Only these modes have a second field. In the others a time half a frame in would split
        // with field 0, so field 1 is not tried there.
        const bool fields = (mode >= 6 && mode <= 10) || mode == 13;
        for (int64_t start : starts) {
            for (int64_t i = start; i < start + 40; ++i) {
                for (int field = 0; field <= (fields ? 1 : 0); ++field) {
                    const YTime t(Frames(i, mode).Get() + field * F);
                    const Parts p = Split(t, mode);
                    ASSERT_GE(p.m, 0);
                    ASSERT_LT(p.m, 60);
                    ASSERT_GE(p.s, 0);
                    ASSERT_LT(p.s, 60);
                    ASSERT_GE(p.f, 0);
                    ASSERT_EQ(p.fi, field);
                    YTime back;
                    back.SetTime(int(p.h), int(p.m), int(p.s), int(p.f), int(p.fi), mode);
                    ASSERT_EQ(back, t) << i;
                }
            }
        }
    }
}

TEST_F(YTimeTest, ResidualRoundsUpToWholeTicks)
{
    // A residual adds (r x P + 99) / 100 ticks, so the split gives r back.
    for (int mode = 1; mode <= 13; ++mode) {
        for (int r = 1; r < 100; ++r) {
            YTime t;
            // With seven arguments the sixth is the residual and the mode moves to the end; with
            // six, as below, the sixth is the mode.
            t.SetTime(0, 0, 2, 3, 0, r, mode);
            YTime whole;
            whole.SetTime(0, 0, 2, 3, 0, mode);
            const int64_t P = YTime::GetFramePeriod(mode);
            // Rounding up matters because the split rounds down. In mode 12 one hundredth of
            // 46,186,158 ticks is 461,861.58: adding 461,862 splits back to 1, while 461,861 would
            // give 0.
            ASSERT_EQ(t.Get() - whole.Get(), (r * P + 99) / 100);
            ASSERT_EQ(t.GetResidual(mode), r) << mode;
        }
    }
}

TEST_F(YTimeTest, ModeZeroUsesTheDefaultMode)
{
    YTime::SetGlobalTimeMode(10);
    YTime t;
    t.SetTime(0, 0, 0, 1, 0);
    EXPECT_EQ(t.Get(), 1847446320LL);
    EXPECT_EQ(t.GetFrame(true), 1);
    EXPECT_DOUBLE_EQ(GetFrameRate(0), 25.0);
}

TEST_F(YTimeTest, ModesOutsideTheTableChangeNothing)
{
    for (int mode : {-1, 14, 99}) {
        YTime t(12345);
        t.SetTime(1, 2, 3, 4, 0, mode);
        EXPECT_EQ(t.Get(), 12345);
        // The odd start values show that a failed split writes nothing, instead of clearing its
        // outputs.
        int64_t h = -7, m = -7, s = -7, f = -7, fi = -7, r = -7;
        EXPECT_FALSE(t.GetTime(h, m, s, f, fi, r, mode));
        EXPECT_EQ(h, -7);
        EXPECT_EQ(r, -7);
        // The single-part getters have no failure result; a mode outside the table gives 0, just
        // like a real zero.
        EXPECT_EQ(t.GetFrame(true, mode), 0);
        EXPECT_EQ(t.GetField(true, mode), 0);
        EXPECT_EQ(t.GetFrame(false, mode), 0);
        EXPECT_EQ(t.GetResidual(mode), 0);
    }
    // A default mode outside the table makes mode 0 fail too.
    YTime::SetGlobalTimeMode(42);
    YTime t(5);
    t.SetTime(0, 0, 1, 0, 0);
    EXPECT_EQ(t.Get(), 5);
}

TEST_F(YTimeTest, FramedTimeTruncatesOrRoundsToTheNearestFrame)
{
    YTime::SetGlobalTimeMode(6);
    const int64_t P = 1539538600;
    struct Row {
        int64_t ticks, plain, nearest;
    } rows[] = {
        {P + P / 4, P, P},
        {P + P / 2, P, 2 * P}, // a tie goes to the later frame
        {P + 3 * P / 4, P, 2 * P},
        {2 * P, 2 * P, 2 * P},
        {-P - P / 2, -P, -P},  // negative times move toward zero
        {-P - 3 * P / 4, -P, -P},
        {YTime::kInfinite, (YTime::kInfinite / P) * P, (YTime::kInfinite / P) * P},
    };
    // The nearest frame comes out as if half a frame were added and the sum cut toward zero: -1.75
    // frames become -1.25 and then -1. The infinite row must stay at the last whole frame below it
    // and not wrap past the end.
    for (const Row& row : rows) {
        EXPECT_EQ(YTime(row.ticks).GetFramedTime(false).Get(), row.plain) << row.ticks;
        EXPECT_EQ(YTime(row.ticks).GetFramedTime(true).Get(), row.nearest) << row.ticks;
    }
}

TEST_F(YTimeTest, ArithmeticWrapsWithoutUndefinedBehaviour)
{
    const YTime max(INT64_MAX), min(INT64_MIN);
    EXPECT_EQ((max + YTime(1)).Get(), INT64_MIN);
    EXPECT_EQ((min - YTime(1)).Get(), INT64_MAX);
    // Twice INT64_MAX is 2^64 - 2, whose low 64 bits read as -2.
    EXPECT_EQ((max * 2).Get(), -2);
    EXPECT_EQ((YTime(3) * YTime(4)).Get(), 12);
    EXPECT_EQ((YTime(3) * (int64_t(1) << 40)).Get(), int64_t(3) << 40);
    EXPECT_EQ((YTime(5) * -2).Get(), -10);
    EXPECT_EQ((4u * YTime(5)).Get(), 20);
    EXPECT_EQ((YTime(-7) / YTime(2)).Get(), -3);
    // Division has two special cases: a zero divisor gives 0 instead of trapping, and INT64_MIN
    // over -1 wraps to INT64_MIN, where ytick::SaturatingDivide gives INT64_MAX.
    EXPECT_EQ((YTime(7) / YTime(0)).Get(), 0);
    EXPECT_EQ((min / YTime(-1)).Get(), INT64_MIN);
    EXPECT_EQ((-min).Get(), INT64_MIN);
    YTime t(10);
    t += YTime(5);
    EXPECT_EQ(t.Get(), 15);
    t -= YTime(20);
    EXPECT_EQ(t.Get(), -5);
    EXPECT_TRUE(YTime(1) < YTime(2));
    EXPECT_TRUE(YTime(2) >= YTime(2));
    EXPECT_TRUE(0 < YTime(1));
    EXPECT_TRUE(YTime(-1) < 0);
}

// A double is not a tick count: "time * 0.5" or "YTime t = 1.5" must not
// compile into a silent truncation to whole ticks.
static_assert(!std::is_constructible<YTime, double>::value, "doubles are not ticks");
// is_convertible covers only implicit conversion; the is_constructible check above rules out
// explicit construction from a double too.
static_assert(!std::is_convertible<float, YTime>::value, "floats are not ticks");
static_assert(std::is_convertible<int, YTime>::value, "integers are ticks");

TEST_F(YTimeTest, SecondsAsDoubles)
{
    YTime t;
    t.SetSecondDouble(1.5);
    EXPECT_EQ(t.Get(), 69279237000LL);
    EXPECT_DOUBLE_EQ(t.GetSecondDouble(), 1.5);
    t.SetSecondDouble(-1e-12); // truncated toward zero
    EXPECT_EQ(t.Get(), 0);
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so these inputs
    // need results of their own: NaN gives 0, too large gives kInfinite, and minus infinity gives
    // INT64_MIN.
    t.SetSecondDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(t.Get(), 0);
    t.SetSecondDouble(1e300);
    EXPECT_EQ(t.Get(), YTime::kInfinite);
    t.SetSecondDouble(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(t.Get(), INT64_MIN);
}

TEST_F(YTimeTest, TimeModeTableQueries)
{
    // Long and short names both match, but only whole and in the same case: "29.97" and "ntsc
    // drop" find nothing and fall back to mode 6, as does a null name.
    EXPECT_EQ(GetTimeModeFromName("NTSC Drop"), 8);
    EXPECT_EQ(GetTimeModeFromName("29.97 drop"), 8);
    EXPECT_EQ(GetTimeModeFromName("29.97"), 6);
    EXPECT_EQ(GetTimeModeFromName("ntsc drop"), 6);
    EXPECT_EQ(GetTimeModeFromName("30 Drop"), 7);
    EXPECT_EQ(GetTimeModeFromName(nullptr), 6);

    // The second argument is the tolerance; mode 8 reports 29.97002617, about 0.00003 away. Unlike
    // a name, a rate without a match gives 0, not 6.
    EXPECT_EQ(GetTimeModeFromFrameRate(29.97, 0.001), 8);
    EXPECT_EQ(GetTimeModeFromFrameRate(30.0, 0.0), 6);
    EXPECT_EQ(GetTimeModeFromFrameRate(23.976, 0.0), 13);
    EXPECT_EQ(GetTimeModeFromFrameRate(1000.0, 0.5), 0);

    EXPECT_EQ(GetTimeModeFromSecondaryCode(3), 6);
    EXPECT_EQ(GetTimeModeFromSecondaryCode(10), 7);
    EXPECT_EQ(GetTimeModeFromSecondaryCode(4), 8);
    EXPECT_EQ(GetTimeModeFromSecondaryCode(77), 6);
    // Codes do not map back one to one: mode 12 has code 3, which reads as mode 6, and mode 13 has
    // code 10, which reads as mode 7.
    EXPECT_EQ(GetTimeModeSecondaryCode(12), 3);
    EXPECT_EQ(GetTimeModeSecondaryCode(13), 10);
    EXPECT_EQ(GetTimeModeSecondaryCode(1), 8);

    // The reported rate cannot stand in for the frame period: mode 12 reports 30.0, while its
    // period is a thousandth of a second.
    EXPECT_DOUBLE_EQ(GetFrameRate(12), 30.0);
    EXPECT_DOUBLE_EQ(GetFrameRate(8), 29.97002617);
    EXPECT_DOUBLE_EQ(GetFrameRate(13), 23.976);
    EXPECT_STREQ(GetTimeModeShortName(8), "29.97 drop");
    EXPECT_STREQ(GetTimeModeName(10), "PAL");
    EXPECT_STREQ(GetTimeModeName(12), "");
    EXPECT_STREQ(GetTimeModeShortName(0), "");

    // The index is the zero-based place in the "~" separated list below, so mode 13 is 10, the
    // last of eleven. Mode 12 has no entry and gives 0, the same as mode 1.
    EXPECT_EQ(GetTimeModeIndex(13), 10);
    EXPECT_EQ(GetTimeModeIndex(1), 0);
    EXPECT_EQ(GetTimeModeIndex(8), 6);
    EXPECT_EQ(GetTimeModeIndex(12), 0);

    const char* list = "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~24 fps~23.976 fps";
    // Starts with text in it, so the checks show that the list replaces the contents and is not
    // appended.
    YString buffer("junk");
    EXPECT_STREQ(GetTimeModeNameList(buffer, 0), list);
    EXPECT_STREQ(GetTimeModeNameList(buffer, 1), list);
    EXPECT_STREQ(GetTimeModeNameList(buffer, 2), "");
}

TEST_F(YTimeTest, SettersStoreAnyValue)
{
    YTime::SetGlobalTimeMode(11);
    YTime::SetGlobalTimeProtocol(0);
    EXPECT_EQ(YTime::GetGlobalTimeMode(), 11);
    EXPECT_EQ(GetDefaultTimeProtocol(), 0);
    YTime::SetGlobalTimeProtocol(0);
    EXPECT_EQ(GetTimeModeIndex(13), 10);
}

TEST(YTimeSpanTest, IntersectsSpansOfTheSameDirection)
{
    struct Row {
        int64_t a0, a1, b0, b1, r0, r1;
    } rows[] = {
        {0, 10, 10, 20, 10, 10}, // touching spans meet at one time
        {0, 10, 11, 20, 0, 0},
        {0, 10, 5, 20, 5, 10},
        {10, 0, 15, 5, 10, 5},
        {0, 10, 15, 5, 0, 0},    // one reversed, one not
        {10, 0, 30, 20, 0, 0},
    };
    // The result keeps the direction of its operands: 10 to 0 with 15 to 5 gives 10 to 5. Spans
    // that do not meet, or run opposite ways, give 0 to 0.
    for (const Row& row : rows) {
        const YTimeSpan r = YTimeSpan(row.a0, row.a1).Intersect(YTimeSpan(row.b0, row.b1));
        EXPECT_EQ(r.GetStart().Get(), row.r0) << row.a0 << "," << row.a1 << " " << row.b0 << "," << row.b1;
        EXPECT_EQ(r.GetStop().Get(), row.r1);
    }
}

TEST(YTimeSpanTest, IsInsideIsHalfOpenInBothDirections)
{
    // The lower end is inside and the upper end outside, whichever is the start. For the span from
    // 20 to 10 this means that its stop is inside and its start is not.
    for (const YTimeSpan& span : {YTimeSpan(10, 20), YTimeSpan(20, 10)}) {
        EXPECT_TRUE(span.IsInside(10));
        EXPECT_TRUE(span.IsInside(15));
        EXPECT_FALSE(span.IsInside(20));
        EXPECT_FALSE(span.IsInside(9));
    }
    EXPECT_FALSE(YTimeSpan(5, 5).IsInside(5));
    EXPECT_TRUE(YTimeSpan(1, 2) != YTimeSpan(1, 3));
    EXPECT_FALSE(YTimeSpan(1, 2) != YTimeSpan(1, 2));
}

} // namespace
