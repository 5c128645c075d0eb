#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

const int64_t kSecond = YTime::kTicksPerSecond;

// Every source key's value is met within the precision.
void ExpectWithin(YFCurve& fit, const YFCurve& source, double precision)
{
    for (int j = 0; j < source.KeyGetCount(); ++j)
        ASSERT_LE(std::fabs(fit.Evaluate(source.KeyGetTime(j)) - source.KeyGetValue(j)), precision + 1e-6) << j;
}

// Records the segments the hook hears of.
class Counting : public YFCurveFilterKeyReducer {
public:
    void Progress(int64_t first, int64_t last) override
    {
        EXPECT_LT(first, last);
        ++mCalls;
    }
    int mCalls = 0;
};

} // namespace

TEST(YFCurveFilterKeyReducer, StraightLineKeepsItsEnds)
{
    auto c = MakeSecondsCurve({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    YFCurveFilterKeyReducer f;
    EXPECT_STREQ(f.GetName(), "Bezier Fit/Key Reducer");
    EXPECT_EQ(f.GetPrecision(), 1.0);
    EXPECT_TRUE(f.Apply(*c));
    EXPECT_EQ(Times(*c), (std::vector<int64_t>{0, 4 * kSecond}));
    EXPECT_EQ(c->KeyGetInterpolation(0), uint32_t(YFCurveKey::eInterpolationCubic));
    EXPECT_EQ(c->KeyGetTangentMode(0), uint32_t(YFCurveKey::eTangentUser));
    EXPECT_FLOAT_EQ(c->KeyGetDataFloat(0, 0), 1.0f);
    EXPECT_EQ(c->KeyGetTangentMode(1), uint32_t(YFCurveKey::eTangentAuto));
}

TEST(YFCurveFilterKeyReducer, PeakKeepsItsBreak)
{
    auto c = MakeSecondsCurve({0.0f, 10.0f, 0.0f});
    YFCurveFilterKeyReducer f;
    EXPECT_TRUE(f.Apply(*c));
    ASSERT_EQ(c->KeyGetCount(), 3);
    EXPECT_EQ(c->KeyGetValue(1), 10.0f);
    EXPECT_EQ(c->KeyGetTangentMode(1), uint32_t(YFCurveKey::eTangentBreak));
    EXPECT_FLOAT_EQ(c->KeyGetDataFloat(1, 0), -10.0f);         // leaves with -10 per second
    EXPECT_FLOAT_EQ(static_cast<float>(c->KeyGetLeftDerivative(1)), 10.0f); // arrives with 10
}

TEST(YFCurveFilterKeyReducer, PrecisionBoundsTheFit)
{
    std::mt19937 random(9);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> v;
    for (int i = 0; i < 400; ++i)
        v.push_back(10.0f * std::sin(i * 0.05f) + noise(random));
    for (double precision : {1.0, 0.25, 0.0}) {
        auto c = MakeSecondsCurve(v, YFCurveKey::eInterpolationCubic);
        YFCurve source;
        source.CopyFrom(*c, true);
        YFCurveFilterKeyReducer f;
        f.SetPrecision(precision);
        EXPECT_TRUE(f.Apply(*c));
        if (precision > 0.0) {
            EXPECT_LT(c->KeyGetCount(), precision >= 1.0 ? 100 : 300) << precision;
        }
        ExpectWithin(*c, source, precision);
    }
}

TEST(YFCurveFilterKeyReducer, LongCurveAtPrecisionZeroMeetsEveryKey)
{
    // Precision 0 on a long steadily bending curve: the fit must place
    // nearly every key, refining segment after segment.
    std::vector<float> v;
    for (int i = 0; i < 200000; ++i)
        v.push_back(static_cast<float>(std::exp(i * 0.0001)));
    auto c = MakeSecondsCurve(v, YFCurveKey::eInterpolationLinear);
    YFCurve source;
    source.CopyFrom(*c, true);
    Counting f;
    f.SetPrecision(0.0);
    EXPECT_TRUE(f.Apply(*c));
    ExpectWithin(*c, source, 0.0);
    EXPECT_GT(f.mCalls, 0);
}

TEST(YFCurveFilterKeyReducer, RefusesTooFewKeysAndEmptySpans)
{
    YFCurveFilterKeyReducer f;
    auto one = MakeCurve({{0, 1.0f}});
    EXPECT_FALSE(f.Apply(*one));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_STREQ(f.GetLastErrorString(), "KeyReducer, No key were changed by filter.");

    auto c = MakeSecondsCurve({0.0f, 1.0f, 2.0f});
    f.SetStartTime(Seconds(1.5));
    f.SetStopTime(Seconds(0.5));
    EXPECT_FALSE(f.Apply(*c));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_STREQ(f.GetLastErrorString(), "KeyReducer, Invalid Time Span. No key were changed by filter.");
    EXPECT_EQ(c->KeyGetCount(), 3);
}

TEST(YFCurveFilterKeyReducer, KeysOutOfTimeOrderAreRefusedAndLeftAsTheyAre)
{
    // Fifty keys of a wave whose times a caller moved out of order; each
    // edit once made the fit refine the same segment for ever.
    struct Case {
        const char* name;
        void (*edit)(YFCurve&);
    };
    const Case cases[] = {
        {"two keys swapped", [](YFCurve& c) {
             const YTime t = c.KeyGetTime(20);
             c.KeySetTime(20, c.KeyGetTime(21));
             c.KeySetTime(21, t);
         }},
        {"one key moved back across a block", [](YFCurve& c) { c.KeySetTime(25, Seconds(2.5)); }},
        {"every key reversed", [](YFCurve& c) {
             for (int i = 0; i < 50; ++i)
                 c.KeySetTime(i, Seconds(49 - i));
         }},
        {"first key at the end of time", [](YFCurve& c) { c.KeySetTime(0, YTime(YTime::kInfinite)); }},
        {"last key at the start of time", [](YFCurve& c) { c.KeySetTime(49, YTime(YTime::kMinusInfiniteLowest)); }},
    };
    std::vector<float> wave;
    for (int i = 0; i < 50; ++i)
        wave.push_back(10.0f * std::sin(i * 0.7f));
    for (const Case& k : cases) {
        auto c = MakeSecondsCurve(wave, YFCurveKey::eInterpolationCubic);
        k.edit(*c);
        YFCurve before;
        before.CopyFrom(*c, true);
        for (double precision : {1.0, 0.0}) {
            YFCurveFilterKeyReducer f;
            f.SetPrecision(precision);
            EXPECT_FALSE(f.Apply(*c)) << k.name;
            EXPECT_EQ(f.GetLastErrorID(), 1) << k.name;
            EXPECT_STREQ(f.GetLastErrorString(), "KeyReducer, No key were changed by filter.") << k.name;
            EXPECT_EQ(Times(*c), Times(before)) << k.name;
            EXPECT_TRUE(FCurveIsEqual(*c, before)) << k.name;
        }
    }
}

TEST(YFCurveFilterKeyReducer, EqualNeighbouringTimesAreInOrder)
{
    // Pairs of keys at one time (a step) are in order: the fit runs and
    // keeps the curve's ends and its order.
    std::vector<float> steps;
    for (int i = 0; i < 50; ++i)
        steps.push_back(static_cast<float>(i / 2 % 3));
    auto c = MakeSecondsCurve(steps);
    for (int i = 1; i < 50; i += 2)
        c->KeySetTime(i, c->KeyGetTime(i - 1));
    YFCurveFilterKeyReducer f;
    f.SetPrecision(0.1);
    EXPECT_TRUE(f.Apply(*c));
    ASSERT_GE(c->KeyGetCount(), 2);
    EXPECT_EQ(c->KeyGetTime(0).Get(), 0);
    EXPECT_EQ(c->KeyGetTime(c->KeyGetCount() - 1).Get(), 48 * kSecond);
    EXPECT_TRUE(FCurveKeysInOrder(*c));
}

TEST(YFCurveFilterKeyReducer, RunsOfKeysAtOneTimeEnd)
{
    // Runs of keys at one time whose values differ: the fit meets segments
    // whose two ends share a time, and each must still split into shorter
    // ones (ten runs bound the work). The fit ends with its keys in order.
    for (int run : {2, 3, 5}) {
        auto c = MakeSecondsCurve(std::vector<float>(10 * run, 0.0f));
        for (int i = 0; i < 10 * run; ++i) {
            const int r = i / run, k = i % run;
            c->KeySetTime(i, Seconds(r));
            c->KeySetValue(i, static_cast<float>((r % 3) * 4 + k * (r % 2 ? 7 : -5)));
        }
        for (double precision : {0.5, 0.0}) {
            YFCurveFilterKeyReducer f;
            f.SetPrecision(precision);
            ASSERT_TRUE(f.Apply(*c)) << run << " " << precision;
            EXPECT_TRUE(FCurveKeysInOrder(*c)) << run;
            EXPECT_EQ(c->KeyGetTime(c->KeyGetCount() - 1).Get(), 9 * kSecond) << run;
        }
    }
}

TEST(YFCurveFilterKeyReducer, SpanLeavesTheKeysOutsideIt)
{
    auto c = MakeSecondsCurve({5.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, -5.0f});
    YFCurveFilterKeyReducer f;
    f.SetStartTime(Seconds(1));
    f.SetStopTime(Seconds(5));
    EXPECT_TRUE(f.Apply(*c));
    EXPECT_EQ(Times(*c), (std::vector<int64_t>{0, kSecond, 5 * kSecond, 6 * kSecond}));
}

TEST(YFCurveFilterKeyReducer, SynchronisesArraysOnRequest)
{
    auto a = MakeSecondsCurve({0.0f, 10.0f, 0.0f, 0.0f, 0.0f});
    auto b = MakeSecondsCurve({0.0f, 0.0f, 0.0f, 10.0f, 0.0f});
    auto c = MakeSecondsCurve({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    YFCurve* curves[] = {a.get(), b.get(), c.get()};
    YFCurveFilterKeyReducer f;
    f.SetSynchronizeKeys(true);
    EXPECT_TRUE(f.Apply(curves, 3));
    EXPECT_EQ(Times(*a), Times(*b));
    EXPECT_EQ(Times(*a), Times(*c));
    EXPECT_TRUE(f.GetSynchronizeKeys());

    auto d = MakeSecondsCurve({0.0f, 10.0f, 0.0f, 0.0f, 0.0f});
    auto e = MakeSecondsCurve({0.0f, 0.0f, 0.0f, 10.0f, 0.0f});
    YFCurve* one[] = {d.get()};
    EXPECT_TRUE(f.Apply(one, 1));
    EXPECT_TRUE(f.GetSynchronizeKeys());
    f.SetSynchronizeKeys(false);
    YFCurve* two[] = {e.get(), d.get()};
    EXPECT_TRUE(f.Apply(two, 2));
    EXPECT_NE(Times(*d), Times(*e));
}

TEST(YFCurveFilterKeyReducer, NodeFormReducesTheTreeAndSynchronisesItsChildren)
{
    Tree node = MakeTree("T", {"X", "Y"});
    SetChildCurve(*node, 0, *MakeSecondsCurve({0.0f, 1.0f, 2.0f, 3.0f, 4.0f}));
    SetChildCurve(*node, 1, *MakeSecondsCurve({0.0f, 0.0f, 0.0f, 10.0f, 0.0f}));
    YFCurveFilterKeyReducer f;
    f.SetSynchronizeKeys(true);
    EXPECT_TRUE(f.Apply(*node, true));
    const YFCurve& x = *node->GetChild(0)->GetFCurve();
    const YFCurve& y = *node->GetChild(1)->GetFCurve();
    EXPECT_LT(y.KeyGetCount(), 5);
    EXPECT_EQ(Times(x), Times(y)); // the straight line takes the peak's key times
    EXPECT_TRUE(f.GetSynchronizeKeys());
}

namespace {

// FNV-1a over the bytes of each value added.
struct Fingerprint {
    uint64_t mHash = 1469598103934665603ull;
    template <class T>
    void Add(T v)
    {
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char b : bytes) {
            mHash ^= b;
            mHash *= 1099511628211ull;
        }
    }
};

// Fingerprints every field of the curve's keys, in order.
uint64_t KeysFingerprint(const YFCurve& c)
{
    Fingerprint keys;
    for (int i = 0; i < c.KeyGetCount(); ++i) {
        const YFCurveKey& key = c.GetKey(i);
        keys.Add(key.GetTime().Get());
        keys.Add(key.GetValue());
        keys.Add(key.GetFlags());
        keys.Add(key.GetDataFloat(0));
        keys.Add(key.GetDataFloat(1));
        for (int word = 2; word <= 5; ++word) // weights and velocities
            keys.Add(key.GetDataWord(word));
    }
    return keys.mHash;
}

// Fingerprints the segments the hook hears of, in order.
class Recording : public YFCurveFilterKeyReducer {
public:
    void Progress(int64_t first, int64_t last) override
    {
        mSegments.Add(first);
        mSegments.Add(last);
        ++mCalls;
    }
    Fingerprint mSegments;
    int mCalls = 0;
};

// The change records a curve delivers, in order.
struct Heard {
    std::vector<YFCurveEventRecord> mRecords;
    std::vector<int> mKeyCounts; // the curve's key count at each delivery
};

void Hear(YFCurve* curve, YFCurveEventRecord* record, void* data)
{
    Heard& heard = *static_cast<Heard*>(data);
    heard.mRecords.push_back(*record);
    heard.mKeyCounts.push_back(curve->KeyGetCount());
}

// Cubic auto keys about a frame apart: a slow wave with noise wider than the
// precision, held flat on random stretches.
CurvePtr MakeNoisyCurve(int keys)
{
    constexpr int64_t kFrame = YTime::kTicksPerSecond / 30;
    std::mt19937 random(17);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    CurvePtr c(new YFCurve);
    c->ReserveKeys(keys);
    float held = 0.0f;
    int hold = 0;
    for (int i = 0; i < keys; ++i) {
        if (hold == 0 && random() % 50 == 0) {
            hold = 20 + static_cast<int>(random() % 40);
            held = std::sin(i * 0.01f);
        }
        const float v = hold > 0 ? held : std::sin(i * 0.01f) + noise(random);
        if (hold > 0)
            --hold;
        const YTime t(i * kFrame + static_cast<int64_t>(random() % (kFrame / 4)));
        c->KeySet(i, t, v, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    }
    c->KeySetCount(keys);
    return c;
}

} // namespace

TEST(YFCurveFilterKeyReducer, NoisyCurveKeepsTheSameKeysRecordForRecord)
{
    // The kept keys (every field of the record) and the segments the hook
    // hears of, fingerprinted as this reducer first made them; the curve
    // hears one change of all its keys, once they are in place. 1,600 keys
    // fill the curve's table of blocks exactly: the walk over a segment's
    // keys looks no further ahead than the segment's last block.
    struct Case {
        int source;
        int64_t startSeconds, stopSeconds; // 0, 0: the whole curve
        int count;
        uint64_t keys;
        int calls;
        uint64_t segments;
    };
    const Case cases[] = {
        {30000, 0, 0, 15464, 0x7eb1a20a72d6552cull, 991, 0x7e61789938b7fde6ull},
        {30000, 100, 700, 21325, 0x200b65d236c7ffc2ull, 649, 0xeecdfc9686119926ull},
        {1600, 0, 0, 854, 0x7bff5a64957e0d9full, 513, 0xbac6208bd9466d12ull},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.source) + " keys from " + std::to_string(k.startSeconds) + " s");
        CurvePtr c = MakeNoisyCurve(k.source);
        Recording f;
        f.SetPrecision(0.02);
        if (k.stopSeconds > 0) {
            f.SetStartTime(YTime(k.startSeconds * kSecond));
            f.SetStopTime(YTime(k.stopSeconds * kSecond));
        }
        Heard heard;
        c->AddChangeCallback(Hear, &heard);
        ASSERT_TRUE(f.Apply(*c));
        c->RemoveChangeCallback(Hear, &heard);
        ASSERT_EQ(heard.mRecords.size(), 1u);
        EXPECT_EQ(heard.mRecords[0].mType, uint32_t(YFCurve::eEventKeys));
        EXPECT_EQ(heard.mRecords[0].mFirstIndex, -1);
        EXPECT_EQ(heard.mRecords[0].mLastIndex, -1);
        EXPECT_EQ(heard.mRecords[0].mCount, 1);
        EXPECT_EQ(heard.mKeyCounts[0], k.count);
        EXPECT_EQ(c->KeyGetCount(), k.count);
        EXPECT_EQ(KeysFingerprint(*c), k.keys);
        EXPECT_EQ(f.mCalls, k.calls);
        EXPECT_EQ(f.mSegments.mHash, k.segments);
    }
}

namespace {

// Keys a second apart whose interpolations and tangent modes cycle through
// constant, linear and cubic auto, user, break and TCB keys.
CurvePtr MakeMixedCurve(int keys)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    CurvePtr c(new YFCurve);
    c->ReserveKeys(keys);
    float v = 0.0f;
    for (int i = 0; i < keys; ++i) {
        v += step(random);
        const YTime t(i * kSecond);
        const float d0 = step(random), d1 = step(random);
        switch (random() % 6) {
        case 0:
            c->KeySet(i, t, v, YFCurveKey::eInterpolationConstant, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
            break;
        case 1:
            c->KeySet(i, t, v, YFCurveKey::eInterpolationLinear, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
            break;
        case 2:
            c->KeySet(i, t, v, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, d0 * 0.2f, 0.0f);
            break;
        case 3:
            c->KeySet(i, t, v, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, d0, d1);
            break;
        case 4:
            c->KeySet(i, t, v, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentBreak, d0, d1);
            break;
        default:
            c->KeySetTCB(i, t, v, d0 * 0.5f, d1 * 0.5f, 0.25f);
            break;
        }
    }
    c->KeySetCount(keys);
    return c;
}

// Cubic keys weighted on both sides (auto, user and break tangents) among
// TCB keys and a few linear ones, a second apart.
CurvePtr MakeWeightedCurve(int keys)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    CurvePtr c(new YFCurve);
    c->ReserveKeys(keys);
    const uint32_t modes[] = {YFCurveKey::eTangentAuto, YFCurveKey::eTangentUser, YFCurveKey::eTangentBreak};
    const uint32_t weighted = YFCurveKey::eWeightedRight | YFCurveKey::eWeightedNextLeft;
    float v = 0.0f;
    for (int i = 0; i < keys; ++i) {
        v += step(random);
        const YTime t(i * kSecond);
        const float d0 = step(random), d1 = step(random);
        const float w2 = 0.5f + 0.4f * step(random), w3 = 0.5f + 0.4f * step(random);
        const int kind = random() % 5;
        if (kind < 3)
            c->KeySet(i, t, v, YFCurveKey::eInterpolationCubic, modes[kind], d0, d1, weighted, w2, w3);
        else if (kind == 3)
            c->KeySetTCB(i, t, v, d0 * 0.5f, d1 * 0.5f, -0.25f);
        else
            c->KeySet(i, t, v, YFCurveKey::eInterpolationLinear, YFCurveKey::eTangentUser, d0, d1);
    }
    c->KeySetCount(keys);
    return c;
}

// Runs of three keys at one time with different values, the first and the
// last run included.
CurvePtr MakeRunsCurve()
{
    CurvePtr c = MakeSecondsCurve(std::vector<float>(60, 0.0f), YFCurveKey::eInterpolationCubic);
    for (int i = 0; i < 60; ++i) {
        c->KeySetTime(i, YTime(i / 3 * kSecond));
        c->KeySetValue(i, static_cast<float>(i / 3 % 4 * 3 + i % 3 * (i % 2 ? 2 : -1)));
    }
    return c;
}

// The change records a curve delivers as text: type/first/last/count and
// the key count at the delivery, one record after another. Like a view
// drawing the curve, it evaluates the curve at each change.
void HearText(YFCurve* curve, YFCurveEventRecord* record, void* data)
{
    if (curve->KeyGetCount() > 0)
        curve->EvaluateCached(curve->KeyGetTime(0));
    std::string& text = *static_cast<std::string*>(data);
    text += std::to_string(record->mType) + "/" + std::to_string(record->mFirstIndex) + "/" +
            std::to_string(record->mLastIndex) + "/" + std::to_string(record->mCount) + "@" +
            std::to_string(curve->KeyGetCount()) + " ";
}

} // namespace

TEST(YFCurveFilterKeyReducer, LeavesTheCurveAsACopyOfItsFitWould)
{
    // The reduced curve ends as a copy of a curve holding just the kept
    // keys leaves it: the same key records, storage for the keys alone
    // whose last block is zero past the last key, the same changes counted
    // and delivered, the settings kept and the cached value dropped (even
    // one a callback made while the count was set). The figures are those
    // of the reducer that built the fit in a curve of its own and copied it
    // over the source.
    enum EEvents { eDeliver, eHeld, eSilent };
    struct Case {
        const char* name;
        CurvePtr (*make)();
        double precision;
        double start, stop; // seconds; equal: the whole curve
        EEvents events;
        bool settings; // tag, extrapolations, colour and value set, value cached
        int count, lastBlock, capacity;
        uint32_t counted; // change counter movement
        const char* heard;
        uint64_t keys;
        bool tcbSwitch; // a TCB key's left derivative is its right one
    };
    const Case cases[] = {
        {"noisy cubic", [] { return MakeNoisyCurve(3000); }, 0.02, 0, 0, eDeliver, true, //
         1546, 61, 1600, 3, "16/-1/-1/1@1546 on", 0x4b5bef76fac72abfull, false},
        {"mixed modes", [] { return MakeMixedCurve(400); }, 0.05, 0, 0, eDeliver, false, //
         373, 14, 1600, 3, "16/-1/-1/1@373 on", 0x80d12ad7312c3a8bull, false},
        {"runs at one time", MakeRunsCurve, 0.1, 0, 0, eDeliver, true, //
         4, 0, 1600, 3, "16/-1/-1/1@4 on", 0x5771a29e8686f006ull, false},
        {"two keys", [] { return MakeSecondsCurve({0.0f, 4.0f}); }, 0.01, 0, 0, eDeliver, false, //
         2, 0, 1600, 3, "16/-1/-1/1@2 on", 0xd99b528817bcc7a7ull, false},
        {"three keys", [] { return MakeSecondsCurve({0.0f, 4.0f, -1.0f}, YFCurveKey::eInterpolationCubic); }, 0.01,
         0, 0, eDeliver, true, //
         3, 0, 1600, 3, "16/-1/-1/1@3 on", 0xf45419c26283d450ull, false},
        {"span past both ends", [] { return MakeNoisyCurve(700); }, 0.02, -5, 500, eDeliver, false, //
         390, 15, 1600, 3, "16/-1/-1/1@390 on", 0xebe752b02eacc0e1ull, false},
        // Spliced between the source keys outside the span.
        {"span inside", [] { return MakeNoisyCurve(3000); }, 0.02, 20, 60, eDeliver, true, //
         2426, 119, 3200, 2, "16/-1/-1/1@2426 on", 0xc7cdaeace1ac0d83ull, false},
        // The value change pending is delivered as the count is set, and
        // delivery stays held.
        {"events held", [] { return MakeNoisyCurve(700); }, 0.02, 0, 0, eHeld, true, //
         390, 15, 1600, 3, "1/3/3/1@390 off", 0xebe752b02eacc0e1ull, false},
        {"events not raised", [] { return MakeMixedCurve(90); }, 0.05, 0, 0, eSilent, false, //
         82, 3, 1600, 2, "on", 0x253cd094bbe34b7bull, false},
        {"weighted among TCB", [] { return MakeWeightedCurve(300); }, 0.05, 0, 0, eDeliver, false, //
         274, 10, 1600, 3, "16/-1/-1/1@274 on", 0xca410d5fd88d5a0eull, false},
        {"weighted among TCB, switch on", [] { return MakeWeightedCurve(300); }, 0.05, 0, 0, eDeliver, false, //
         276, 11, 1600, 3, "16/-1/-1/1@276 on", 0xf530ed85e120d77eull, true},
    };
    const float color[3] = {0.25f, 0.5f, 0.75f};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CurvePtr c = k.make();
        if (k.settings) {
            c->SetTag(7);
            c->SetPreExtrapolation(YFCurve::eExtrapolationMirror);
            c->SetPreExtrapolationCount(2);
            c->SetPostExtrapolation(YFCurve::eExtrapolationKeepSlope);
            c->SetColor(color);
            c->SetValue(3.5f);
            c->EvaluateCached(c->KeyGetTime(1));
        }
        YFCurveFilterKeyReducer f;
        f.SetPrecision(k.precision);
        if (k.start != k.stop) {
            f.SetStartTime(Seconds(k.start));
            f.SetStopTime(Seconds(k.stop));
        }
        std::string heard;
        c->AddChangeCallback(HearText, &heard);
        if (k.events == eHeld) {
            c->BeginKeyChanges();
            c->RaiseChangeEvent(YFCurve::eEventValue, 3);
        }
        c->EnableRaiseEvents(k.events != eSilent);
        const uint32_t counter = c->GetChangeCounter();
        SetTcbLeftDerivativeSwitch(k.tcbSwitch);
        const bool applied = f.Apply(*c);
        SetTcbLeftDerivativeSwitch(false);
        ASSERT_TRUE(applied);
        const uint32_t counted = c->GetChangeCounter() - counter;
        heard += c->AreChangeEventsEnabled() ? "on" : "off";
        c->RemoveChangeCallback(HearText, &heard);

        const int n = c->KeyGetCount();
        ASSERT_GT(n, 0);
        EXPECT_EQ(n, k.count);
        EXPECT_EQ(c->GetLastBlock(), k.lastBlock);
        EXPECT_EQ(c->GetCapacity(), k.capacity);
        EXPECT_TRUE(c->KeyCheckStorage());
        EXPECT_EQ(counted, k.counted);
        EXPECT_EQ(heard, k.heard);
        EXPECT_EQ(KeysFingerprint(*c), k.keys);
        EXPECT_EQ(c->GetTag(), k.settings ? 7 : 0);
        EXPECT_EQ(c->GetPreExtrapolation(), k.settings ? YFCurve::eExtrapolationMirror : YFCurve::eExtrapolationConstant);
        EXPECT_EQ(c->GetPreExtrapolationCount(), k.settings ? 2 : 0);
        EXPECT_EQ(c->GetPostExtrapolation(),
                  k.settings ? YFCurve::eExtrapolationKeepSlope : YFCurve::eExtrapolationConstant);
        EXPECT_EQ(c->GetValue(), k.settings ? 3.5f : 0.0f);
        EXPECT_EQ(c->GetColor()[1], k.settings ? 0.5f : 1.0f);
        // A value cached by the last delivery stays; one cached before the
        // copy took the settings does not.
        EXPECT_EQ(c->IsCacheValid(), k.events == eDeliver);
        if (k.events != eDeliver) {
            EXPECT_EQ(c->GetCacheValue(), 0.0f);
        }
        if (k.start > 0)
            continue; // a splice leaves what the source's last block held
        const int used = (n - 1) % YFCurve::kKeysPerBlock + 1;
        const auto* tail = reinterpret_cast<const unsigned char*>(c->GetBlock((n - 1) / YFCurve::kKeysPerBlock) + used);
        const int last = (n - 1) / YFCurve::kKeysPerBlock, room = c->GetBlockRoom(last);
        const int blockBytes = room == YFCurve::kKeysPerBlock ? YFCurve::kBlockBytes
                                                              : room * static_cast<int>(sizeof(YFCurveKey));
        const int tailBytes = blockBytes - used * static_cast<int>(sizeof(YFCurveKey));
        EXPECT_EQ(std::count(tail, tail + tailBytes, 0), tailBytes);
    }
}

namespace {

// Edits the curve being reduced from the progress hook, once.
class Editing : public YFCurveFilterKeyReducer {
public:
    Editing(YFCurve& curve, void (*edit)(YFCurve&)) : mCurve(curve), mEdit(edit) {}
    void Progress(int64_t, int64_t) override
    {
        if (mEdit)
            std::exchange(mEdit, nullptr)(mCurve);
        ++mCalls;
    }
    YFCurve& mCurve;
    void (*mEdit)(YFCurve&);
    int mCalls = 0;
};

} // namespace

TEST(YFCurveFilterKeyReducer, HookEditingTheCurveEndsTheFit)
{
    // The fit reads and writes the curve's keys by index, over the curve
    // itself or beside it: once the hook changed the curve under it, it
    // stops before touching another key, and the curve is as the hook (and
    // the keys written before) left it.
    struct Case {
        const char* name;
        void (*edit)(YFCurve&);
        int count; // after the edit; -1: as before
    };
    const Case cases[] = {
        {"cleared", [](YFCurve& c) { c.KeyClear(); }, 0},
        {"cleared silently", [](YFCurve& c) {
             c.EnableRaiseEvents(false);
             c.KeyClear();
         }, 0},
        {"keys removed", [](YFCurve& c) { EXPECT_TRUE(c.KeyRemove(100, c.KeyGetCount() - 1)); }, 100},
        {"count lowered", [](YFCurve& c) { c.KeySetCount(10); }, 10},
        {"settings changed", [](YFCurve& c) { c.SetPreExtrapolation(YFCurve::eExtrapolationRepetition); }, -1},
    };
    for (const Case& k : cases) {
        for (double stop : {0.0, 2500.0}) {
            SCOPED_TRACE(std::string(k.name) + (stop > 0 ? ", span inside" : ""));
            CurvePtr c = MakeNoisyCurve(3000);
            Editing f(*c, k.edit);
            f.SetPrecision(0.02);
            if (stop > 0) {
                f.SetStartTime(Seconds(10));
                f.SetStopTime(Seconds(stop / 30));
            }
            EXPECT_FALSE(f.Apply(*c));
            EXPECT_EQ(f.mCalls, 1);
            EXPECT_EQ(f.GetLastErrorID(), 1);
            EXPECT_STREQ(f.GetLastErrorString(), "KeyReducer, No key were changed by filter.");
            EXPECT_EQ(c->KeyGetCount(), k.count < 0 ? 3000 : k.count);
            EXPECT_TRUE(c->KeyCheckStorage());
        }
    }
}
