#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "FilterTestCurves.h"
#include "support/CountingAllocator.h"

using namespace filtertest;

namespace {

// Everything of a curve the reducer may change: its key records byte for
// byte, its count and storage, settings and change counter.
struct CurveState {
    std::vector<unsigned char> keys;
    int count, lastBlock, capacity, tag, pre, post;
    float value;
    uint32_t counter;

    explicit CurveState(const YFCurve& c)
        : keys(static_cast<size_t>(c.KeyGetCount()) * sizeof(YFCurveKey)), count(c.KeyGetCount()),
          lastBlock(c.GetLastBlock()), capacity(c.GetCapacity()), tag(c.GetTag()), pre(c.GetPreExtrapolation()),
          post(c.GetPostExtrapolation()), value(c.GetValue()), counter(c.GetChangeCounter())
    {
        for (int i = 0; i < count; ++i)
            std::memcpy(&keys[static_cast<size_t>(i) * sizeof(YFCurveKey)], &c.GetKey(i), sizeof(YFCurveKey));
    }
    bool operator==(const CurveState& o) const
    {
        return keys == o.keys && count == o.count && lastBlock == o.lastBlock && capacity == o.capacity &&
               tag == o.tag && pre == o.pre && post == o.post && value == o.value && counter == o.counter;
    }
};

// Cubic keys a second apart whose values grow ever faster after a flat
// start: at precision 0 each segment's farthest key is next to its start,
// so the refinement nests about as deep as the curve is long, and the work
// list's deepest nesting is reached well after the first keys are written.
CurvePtr MakeDeepCurve(int keys)
{
    std::vector<float> v;
    for (int i = 0; i < keys; ++i)
        v.push_back(i < 40 ? 0.0f : static_cast<float>(std::exp((i - 40) * 0.05)));
    return MakeSecondsCurve(v, YFCurveKey::eInterpolationCubic);
}

// A slow wave with noise wider than the precision.
CurvePtr MakeNoisyCurve(int keys)
{
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> v;
    for (int i = 0; i < keys; ++i)
        v.push_back(std::sin(i * 0.01f) + noise(random));
    return MakeSecondsCurve(v, YFCurveKey::eInterpolationCubic);
}

// The noisy curve with runs of 50 keys at one time in the middle of every
// 500 (its keys stay in order): segments whose two ends share a time are
// measured well after the first keys are written over.
CurvePtr MakeRunsCurve(int keys)
{
    CurvePtr c = MakeNoisyCurve(keys);
    for (int i = 0; i < keys; ++i) {
        const int run = i % 500 >= 250 && i % 500 < 300 ? i - i % 500 + 250 : i;
        c->KeySetTime(i, YTime(static_cast<int64_t>(run) * YTime::kTicksPerSecond));
    }
    return c;
}

} // namespace

TEST(YFCurveFilterKeyReducerMemory, RunningOutOfMemoryLeavesTheCurveAsItWas)
{
    // The heap runs out after n allocations, for every n up to a run that
    // needs no more: each run either reduces the curve or refuses, with the
    // curve exactly as it was, and never throws.
    struct Case {
        const char* name;
        CurvePtr (*make)();
        double precision;
        double start, stop; // seconds; equal: the whole curve, rewritten in place
    };
    const Case cases[] = {
        {"deep", [] { return MakeDeepCurve(400); }, 0.0, 0, 0},
        {"noisy", [] { return MakeNoisyCurve(3000); }, 0.02, 0, 0},
        {"noisy, span inside", [] { return MakeNoisyCurve(3000); }, 0.02, 200, 2000},
        {"keys at one time", [] { return MakeRunsCurve(3000); }, 0.02, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int refused = 0;
        for (long n = 0;; ++n) {
            CurvePtr c = k.make();
            c->SetTag(4);
            c->SetPostExtrapolation(YFCurve::eExtrapolationKeepSlope);
            const CurveState before(*c);
            YFCurveFilterKeyReducer f;
            f.SetPrecision(k.precision);
            if (k.start != k.stop) {
                f.SetStartTime(Seconds(k.start));
                f.SetStopTime(Seconds(k.stop));
            }
            bool applied = false, threw = false;
            gAllocationsLeft = n;
            try {
                applied = f.Apply(*c);
            } catch (...) {
                threw = true;
            }
            const bool ranOut = gAllocationsLeft.load() == 0;
            gAllocationsLeft = -1;
            ASSERT_FALSE(threw) << n;
            if (applied) {
                ASSERT_LT(c->KeyGetCount(), before.count) << n;
                if (!ranOut)
                    break;
                continue; // the last allocations were not needed
            }
            ++refused;
            EXPECT_EQ(f.GetLastErrorID(), 1) << n;
            EXPECT_STREQ(f.GetLastErrorString(), "KeyReducer, No key were changed by filter.") << n;
            ASSERT_TRUE(CurveState(*c) == before) << n;
            ASSERT_LT(n, 1000);
        }
        EXPECT_GT(refused, 0);
    }
}

TEST(YFCurveFilterKeyReducerMemory, AChangeHeldWithoutMemoryIsStillDelivered)
{
    // The end of a rewrite in place raises its change while the caller may
    // hold delivery; with no memory for the record, the listeners must
    // still hear of it once delivery resumes, as a change of the whole
    // curve. Run twice: alone, and followed by a change that finds memory.
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "then one recorded" : "alone");
        std::vector<YFCurveEventRecord> heard; // outlives the curve, which tells of its end
        CurvePtr c = MakeNoisyCurve(4);
        c->AddChangeCallback([](YFCurve*, YFCurveEventRecord* r, void* d) {
            static_cast<std::vector<YFCurveEventRecord>*>(d)->push_back(*r);
        }, &heard);
        c->EnableChangeEvents(false);
        gAllocationsLeft = 0;
        c->RaiseChangeEvent(YFCurve::eEventKeys, 2);
        gAllocationsLeft = -1;
        if (later)
            c->RaiseChangeEvent(YFCurve::eEventValue, 3);
        ASSERT_TRUE(heard.empty());
        c->EnableChangeEvents(true);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].mType, later ? YFCurve::eEventKeys | YFCurve::eEventValue : YFCurve::eEventKeys);
        EXPECT_EQ(heard[0].mFirstIndex, -1);
        EXPECT_EQ(heard[0].mCount, later ? 2 : 1);
    }
}
