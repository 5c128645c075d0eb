#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "animation/filters/YFCurveFilterResample.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

const int64_t kFrame = YTime::kTicksPerSecond / 30;
constexpr uint32_t kCubic = YFCurveKey::eInterpolationCubic;

// Cubic user keys at the given seconds with values and right/next-left slopes.
CurvePtr UserCurve(const std::vector<std::array<float, 4>>& keys)
{
    CurvePtr c(new YFCurve);
    c->ReserveKeys(static_cast<int>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        c->KeySet(static_cast<int>(i), Seconds(keys[i][0]), keys[i][1], kCubic, YFCurveKey::eTangentUser, keys[i][2],
                  keys[i][3]);
    c->KeySetCount(static_cast<int>(keys.size()));
    return c;
}

} // namespace

TEST(YFCurveFilterResample, DefaultsAndBadParameters)
{
    YFCurveFilterResample f;
    EXPECT_EQ(f.GetPeriod().Get(), kFrame);
    EXPECT_FALSE(f.GetKeysOnFrame());
    EXPECT_FALSE(f.GetKeepSlopes());
    EXPECT_STREQ(f.GetName(), "FCurve Resample");

    auto c = MakeSecondsCurve({0.0f, 1.0f});
    for (int64_t period : {int64_t(0), int64_t(-kFrame)}) {
        f.SetPeriod(YTime(period));
        EXPECT_FALSE(f.Apply(*c));
        EXPECT_EQ(f.GetLastErrorID(), 0);
        EXPECT_STREQ(f.GetLastErrorString(), "Bad Period");
        EXPECT_EQ(c->KeyGetCount(), 2);
    }
    f.Reset();
    YFCurve empty;
    EXPECT_FALSE(f.Apply(empty));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_STREQ(f.GetLastErrorString(), "Bad Interval");

    // A span that would need more samples than a curve can hold.
    f.SetPeriod(YTime(1));
    f.SetStopTime(YTime(int64_t(1) << 40));
    EXPECT_FALSE(f.Apply(*c));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_EQ(c->KeyGetCount(), 2);
    // A span that ends before it starts.
    f.Reset();
    f.SetStartTime(Seconds(0.5));
    f.SetStopTime(Seconds(0.5));
    EXPECT_FALSE(f.Apply(*c));
    EXPECT_EQ(f.GetLastErrorID(), 1);
}

TEST(YFCurveFilterResample, OneSecondAtOneFrameIsThirtyOneKeys)
{
    auto c = MakeSecondsCurve({0.0f, 1.0f});
    YFCurveFilterResample f;
    EXPECT_TRUE(f.Apply(*c));
    ASSERT_EQ(c->KeyGetCount(), 31);
    for (int k = 0; k < 31; ++k) {
        EXPECT_EQ(c->KeyGetTime(k).Get(), k * kFrame);
        EXPECT_NEAR(c->KeyGetValue(k), k / 30.0, 1e-6);
        EXPECT_EQ(c->KeyGetInterpolation(k), kCubic);
        EXPECT_EQ(c->KeyGetTangentMode(k), uint32_t(YFCurveKey::eTangentAuto));
    }
}

TEST(YFCurveFilterResample, SpanEndOffTheGridGetsItsOwnSampleAndLaterKeysStay)
{
    auto c = MakeCurve({{0, 0.0f}, {2 * YTime::kTicksPerSecond, 2.0f}});
    YFCurveFilterResample f;
    f.SetStopTime(Seconds(1.01));
    EXPECT_TRUE(f.Apply(*c));
    ASSERT_EQ(c->KeyGetCount(), 33); // 32 samples and the key at 2 s
    EXPECT_EQ(c->KeyFind(Seconds(1.01)), 31.0);
    EXPECT_EQ(c->KeyGetTime(30).Get(), 30 * kFrame);
    EXPECT_EQ(c->KeyGetTime(31), Seconds(1.01));
    EXPECT_NEAR(c->KeyGetValue(31), 1.01, 1e-6);
    EXPECT_EQ(c->KeyGetTime(32), Seconds(2));
    EXPECT_EQ(c->KeyGetInterpolation(32), uint32_t(YFCurveKey::eInterpolationLinear));
}

TEST(YFCurveFilterResample, KeysOnFrameMoveTheFirstSampleUp)
{
    EXPECT_EQ(YFCurveFilterResample::AlignToPeriod(YTime(15), YTime(10)).Get(), 20);
    EXPECT_EQ(YFCurveFilterResample::AlignToPeriod(YTime(20), YTime(10)).Get(), 20);
    EXPECT_EQ(YFCurveFilterResample::AlignToPeriod(YTime(5), YTime(10)).Get(), 10);
    EXPECT_EQ(YFCurveFilterResample::AlignToPeriod(YTime(-15), YTime(10)).Get(), -10);
    // No multiple of the period above the time fits the range: the time stays.
    EXPECT_EQ(YFCurveFilterResample::AlignToPeriod(YTime(INT64_MAX - 5), YTime(10)).Get(), INT64_MAX - 5);

    auto c = MakeSecondsCurve({0.0f, 1.0f});
    YFCurveFilterResample f;
    f.SetKeysOnFrame(true);
    f.SetStartTime(YTime(kFrame * 3 / 2));
    EXPECT_TRUE(f.Apply(*c));
    ASSERT_GE(c->KeyGetCount(), 3);
    EXPECT_EQ(c->KeyGetTime(0).Get(), 0);          // the key before the span stays
    EXPECT_EQ(c->KeyGetTime(1).Get(), 2 * kFrame); // first sample on a frame
}

TEST(YFCurveFilterResample, UserKeyBeforeTheSpanTakesTheSlopeArrivingAtTheSamples)
{
    auto c = UserCurve({{0.0f, 0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 0.0f, -2.0f}, {2.0f, 0.0f, 1.0f, 0.0f},
                        {3.0f, 0.0f, 0.0f, 0.0f}});
    YFCurve source;
    source.CopyFrom(*c, true);
    YFCurveFilterResample f;
    f.SetStartTime(Seconds(0.5));
    f.SetStopTime(Seconds(2.5));
    EXPECT_TRUE(f.Apply(*c));
    EXPECT_EQ(c->KeyGetTime(0).Get(), 0);
    EXPECT_EQ(c->KeyGetTime(1), Seconds(0.5));
    EXPECT_FLOAT_EQ(static_cast<float>(c->KeyGetLeftDerivative(1)),
                    static_cast<float>(source.EvaluateLeftDerivative(Seconds(0.5))));
    EXPECT_NE(c->KeyGetLeftDerivative(1), 3.0);
    // The key after the span is a user key: the last sample breaks into the
    // source's slope and the source's left slope of that key.
    const int last = c->KeyGetCount() - 2;
    EXPECT_EQ(c->KeyGetTime(last), Seconds(2.5));
    EXPECT_EQ(c->KeyGetTangentMode(last), uint32_t(YFCurveKey::eTangentBreak));
    EXPECT_FLOAT_EQ(c->KeyGetDataFloat(last, 0), static_cast<float>(source.EvaluateRightDerivative(Seconds(2.5))));
    EXPECT_FLOAT_EQ(c->KeyGetDataFloat(last, 1), 0.0f);
    // Before the first sample the shape is the source's.
    for (double s : {0.1, 0.25, 0.4})
        EXPECT_NEAR(c->Evaluate(Seconds(s)), source.Evaluate(Seconds(s)), 1e-4) << s;
}

TEST(YFCurveFilterResample, JoinOnABreakKeyKeepsBothSidesOfTheBreak)
{
    struct Case {
        const char* what;
        int breakKey;
        double start, stop;
        std::vector<double> outside; // times outside the span, shape kept
    } cases[] = {
        {"span starts on it", 1, 1.0, 2.0, {0.25, 0.5, 0.75}},
        {"span ends on it", 2, 0.5, 2.0, {2.25, 2.5, 2.75}},
    };
    for (const Case& k : cases) {
        // The break key arrives with slope 5 and leaves with slope -4.
        std::vector<std::array<float, 4>> keys = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f},
                                                  {2.0f, 2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f, 0.0f}};
        keys[static_cast<size_t>(k.breakKey - 1)][3] = 5.0f;
        keys[static_cast<size_t>(k.breakKey)][2] = -4.0f;
        keys[static_cast<size_t>(k.breakKey)][3] = 1.0f;
        auto c = UserCurve(keys);
        c->KeySetTangentMode(k.breakKey, YFCurveKey::eTangentBreak);
        YFCurve source;
        source.CopyFrom(*c, true);
        YFCurveFilterResample f;
        f.SetStartTime(Seconds(k.start));
        f.SetStopTime(Seconds(k.stop));
        EXPECT_TRUE(f.Apply(*c)) << k.what;
        // The sample on the break key still arrives with 5 or leaves with -4.
        const int at = static_cast<int>(c->KeyFind(Seconds(k.breakKey)));
        ASSERT_EQ(c->KeyGetTime(at), Seconds(k.breakKey)) << k.what;
        if (at == 1) {
            EXPECT_NEAR(c->KeyGetLeftDerivative(at), 5.0, 1e-4) << k.what;
        } else {
            EXPECT_EQ(c->KeyGetTangentMode(at), uint32_t(YFCurveKey::eTangentBreak)) << k.what;
            EXPECT_FLOAT_EQ(c->KeyGetDataFloat(at, 0), -4.0f) << k.what;
            EXPECT_FLOAT_EQ(c->KeyGetDataFloat(at, 1), 1.0f) << k.what;
        }
        for (double s : k.outside)
            EXPECT_NEAR(c->Evaluate(Seconds(s)), source.Evaluate(Seconds(s)), 1e-5) << k.what << " at " << s;
    }
}

TEST(YFCurveFilterResample, LastSampleBeforeAUserKeyArrivesWithTheSourcesSlope)
{
    // A straight line of two user keys: the auto samples follow it, and the
    // last one, turned into a break key for the join, still arrives along it.
    auto c = UserCurve({{0.0f, 0.0f, 1.0f, 1.0f}, {3.0f, 3.0f, 1.0f, 1.0f}});
    YFCurveFilterResample f;
    f.SetStartTime(Seconds(0.5));
    f.SetStopTime(Seconds(2.5));
    EXPECT_TRUE(f.Apply(*c));
    const int last = c->KeyGetCount() - 2;
    ASSERT_EQ(c->KeyGetTime(last), Seconds(2.5));
    EXPECT_EQ(c->KeyGetTangentMode(last), uint32_t(YFCurveKey::eTangentBreak));
    EXPECT_NEAR(c->KeyGetLeftDerivative(last), 1.0, 1e-4);
    for (double s = 2.4; s < 3.0; s += 0.01)
        EXPECT_NEAR(c->Evaluate(Seconds(s)), s, 1e-4) << s;
}

TEST(YFCurveFilterResample, KeptSlopesFollowTheSource)
{
    // An S-shaped user segment: flat at both keys, steep in the middle.
    auto c = UserCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    YFCurve source;
    source.CopyFrom(*c, true);
    YFCurveFilterResample f;
    f.SetKeepSlopes(true);
    f.SetPeriod(Seconds(0.25));
    EXPECT_TRUE(f.Apply(*c));
    ASSERT_EQ(c->KeyGetCount(), 5);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c->KeyGetTangentMode(k), uint32_t(YFCurveKey::eTangentUser));
        EXPECT_FLOAT_EQ(c->KeyGetDataFloat(k, 0),
                        static_cast<float>(source.EvaluateRightDerivative(Seconds(0.25 * k))));
        EXPECT_FLOAT_EQ(c->KeyGetDataFloat(k, 1),
                        static_cast<float>(source.EvaluateLeftDerivative(Seconds(0.25 * (k + 1)))));
    }
    for (double s = 0.05; s < 1.0; s += 0.1)
        EXPECT_NEAR(c->Evaluate(Seconds(s)), source.Evaluate(Seconds(s)), 2e-3) << s;
}

TEST(YFCurveFilterResample, ArrayFormAndInPlaceResampling)
{
    auto a = MakeSecondsCurve({0.0f, 1.0f});
    YFCurve empty;
    YFCurve* curves[] = {a.get(), &empty};
    YFCurveFilterResample f;
    EXPECT_TRUE(f.Apply(curves, 2));
    EXPECT_EQ(a->KeyGetCount(), 31);
    EXPECT_EQ(f.GetLastErrorID(), 1);

    auto b = MakeSecondsCurve({0.0f, 1.0f, 0.0f});
    FCurveResampleInPlace(*b, Seconds(0.25), Seconds(0), Seconds(1), false);
    EXPECT_EQ(Times(*b), (std::vector<int64_t>{0, Seconds(0.25).Get(), Seconds(0.5).Get(), Seconds(0.75).Get(),
                                                Seconds(1).Get(), Seconds(2).Get()}));
    EXPECT_NEAR(b->KeyGetValue(2), 0.5, 1e-6);
    FCurveResampleInPlace(*b, YTime(0), Seconds(0), Seconds(1), false); // no period: nothing happens
    EXPECT_EQ(b->KeyGetCount(), 6);
}

TEST(YFCurveFilterResample, SpliceCoversOrCopies)
{
    auto a = MakeSecondsCurve({0.0f, 1.0f});
    auto b = MakeCurve({{-5, 2.0f}, {5 * YTime::kTicksPerSecond, 3.0f}});
    YFCurve c;
    EXPECT_TRUE(FCurveSplice(*a, *b, c));
    EXPECT_TRUE(FCurveIsEqual(c, *b));
    YFCurve none;
    EXPECT_TRUE(FCurveSplice(*a, none, c));
    EXPECT_TRUE(FCurveIsEqual(c, *a));
    EXPECT_TRUE(FCurveSplice(none, *b, c));
    EXPECT_TRUE(FCurveIsEqual(c, *b));
}

TEST(YFCurveFilterResample, NodeFormResamplesEveryCurve)
{
    Tree node = MakeTree("T", {"X", "Y"});
    SetChildCurve(*node, 0, *MakeSecondsCurve({0.0f, 1.0f}));
    SetChildCurve(*node, 1, *MakeSecondsCurve({0.0f, 2.0f, 0.0f}));
    YFCurveFilterResample f;
    EXPECT_TRUE(f.Apply(*node, true));
    EXPECT_EQ(node->GetChild(0)->GetFCurve()->KeyGetCount(), 31);
    EXPECT_EQ(node->GetChild(1)->GetFCurve()->KeyGetCount(), 61);
}

TEST(YFCurveFilterResample, SpliceIntoTheSourceItselfGivesTheSplice)
{
    // Samples fewer than, as many as and more than the keys they replace,
    // with user and break keys at the joins: the source spliced in place
    // holds what a splice into another curve gives, across block bounds.
    struct Case {
        double from, to;
        int samples;
    };
    for (const Case k : {Case{1.3, 8.7, 3}, Case{2.5, 5.5, 3}, Case{0.5, 2.5, 60}, Case{3.2, 70.8, 5}}) {
        CurvePtr a(new YFCurve);
        for (int i = 0; i < 80; ++i)
            a->KeyAppend(Seconds(i), static_cast<float>((i * 7) % 11));
        for (int i = 0; i < 80; i += 3)
            a->KeySetTangentMode(i, i % 2 ? YFCurveKey::eTangentBreak : YFCurveKey::eTangentUser);
        YFCurve b;
        for (int s = 0; s < k.samples; ++s)
            b.KeyAppend(Seconds(k.from + (k.to - k.from) * s / (k.samples - 1)), static_cast<float>(s));
        YFCurve other;
        ASSERT_TRUE(FCurveSplice(*a, b, other));
        ASSERT_TRUE(FCurveSplice(*a, b, *a));
        ASSERT_EQ(a->KeyGetCount(), other.KeyGetCount()) << k.from;
        for (int i = 0; i < other.KeyGetCount(); ++i)
            EXPECT_EQ(std::memcmp(&a->GetKey(i), &other.GetKey(i), sizeof(YFCurveKey)), 0) << k.from << " " << i;
        EXPECT_TRUE(a->KeyCheckStorage());
    }
}

TEST(YFCurveFilterResample, WholeCurveResampledInItsOwnStorageHoldsItsSamples)
{
    // Jittered keys of every tangent kind over many blocks, sampled at
    // periods giving more, about as many and fewer samples than keys: the
    // curve holds what sampling a copy of it into another curve gives.
    for (const int64_t period : {kFrame / 3, kFrame, 5 * kFrame}) {
        CurvePtr c(new YFCurve);
        for (int i = 0; i < 300; ++i)
            c->KeyAppend(YTime(i * kFrame + (i * 7919) % (kFrame / 3)), static_cast<float>((i * 37) % 23));
        const uint32_t modes[] = {YFCurveKey::eTangentAuto, YFCurveKey::eTangentUser, YFCurveKey::eTangentBreak,
                                  YFCurveKey::eTangentTCB};
        for (int i = 0; i < 300; ++i) {
            c->KeySetTangentMode(i, modes[i % 4]);
            c->KeySetDataFloat(i, 0, static_cast<float>(i % 9) - 4.0f);
        }
        YFCurve copy, expected;
        copy.CopyFrom(*c, true);
        ASSERT_TRUE(FCurveSample(copy, expected, copy.KeyGetTime(0), copy.KeyGetTime(299), YTime(period), kCubic,
                                 YFCurveKey::eTangentAuto, true));
        YFCurveFilterResample f;
        f.SetPeriod(YTime(period));
        ASSERT_TRUE(f.Apply(*c));
        ASSERT_EQ(c->KeyGetCount(), expected.KeyGetCount());
        // Every byte of the records but the four of padding after the value.
        for (int i = 0; i < expected.KeyGetCount(); ++i) {
            const char* a = reinterpret_cast<const char*>(&c->GetKey(i));
            const char* b = reinterpret_cast<const char*>(&expected.GetKey(i));
            ASSERT_EQ(std::memcmp(a, b, 4), 0) << period << " " << i;
            ASSERT_EQ(std::memcmp(a + 8, b + 8, sizeof(YFCurveKey) - 8), 0) << period << " " << i;
        }
        EXPECT_TRUE(c->KeyCheckStorage());
    }
    // A curve without keys sampled over a given span holds its value there.
    YFCurve empty;
    empty.SetValue(2.5f);
    YFCurveFilterResample f;
    f.SetStartTime(YTime(0));
    f.SetStopTime(Seconds(1));
    ASSERT_TRUE(f.Apply(empty));
    ASSERT_EQ(empty.KeyGetCount(), 31);
    EXPECT_EQ(empty.KeyGetValue(30), 2.5f);
}

TEST(YFCurveFilterResample, WholeCurveWithKeysOutOfOrderHoldsWhatSamplingACopyGives)
{
    // A key set one by one to a time ten keys back: the searches of the
    // samples after it may land below keys already sampled, so the curve
    // is sampled as any span is.
    CurvePtr c(new YFCurve);
    for (int i = 0; i < 200; ++i)
        c->KeyAppend(Seconds(i), static_cast<float>((i * 7) % 5));
    c->KeySetTime(22, Seconds(12.5));
    YFCurve copy, samples;
    copy.CopyFrom(*c, true);
    samples.CopyFrom(copy, false);
    ASSERT_TRUE(FCurveSample(copy, samples, copy.KeyGetTime(0), copy.KeyGetTime(199), Seconds(10), kCubic,
                             YFCurveKey::eTangentAuto, true));
    ASSERT_TRUE(FCurveSplice(copy, samples, copy));
    YFCurveFilterResample f;
    f.SetPeriod(Seconds(10));
    ASSERT_TRUE(f.Apply(*c));
    ASSERT_EQ(c->KeyGetCount(), copy.KeyGetCount());
    for (int i = 0; i < copy.KeyGetCount(); ++i) {
        EXPECT_EQ(c->KeyGetTime(i), copy.KeyGetTime(i)) << i;
        EXPECT_EQ(c->KeyGetValue(i), copy.KeyGetValue(i)) << i;
    }
}
