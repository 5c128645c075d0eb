// Replacing a curve's keys by keys made from the curve itself, in its own
// storage.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "animation/YFCurve.h"

namespace {

using K = YFCurveKey;
constexpr int64_t kStep = YTime::kTicksPerSecond / 30;

// 200 keys (eight blocks) of every tangent kind, so that a key read after
// it was replaced changes the values made after it.
void FillMixed(YFCurve& c)
{
    for (int i = 0; i < 200; ++i)
        c.KeyAppend(YTime(i * kStep + (i * 7919) % (kStep / 3)), static_cast<float>((i * 37) % 23) - 11.0f);
    const uint32_t modes[] = {K::eTangentAuto, K::eTangentUser, K::eTangentBreak, K::eTangentTCB, K::eTangentAutoBreak};
    for (int i = 0; i < 200; ++i) {
        c.KeySetTangentMode(i, modes[i % 5]);
        c.KeySetDataFloat(i, 0, static_cast<float>(i % 9) - 4.0f);
    }
    for (int i = 4; i < 200; i += 13)
        c.KeySetInterpolation(i, K::eInterpolationLinear);
}

// Keys made at evenly spaced times from the first key's to the last's
// (the last one exactly at the last key), each valued by the curve there.
struct Maker {
    YFCurve& curve;
    int count;
    int calls = 0;
    int hint = 0;

    YTime At(int k) const
    {
        const int64_t first = curve.KeyGetTime(0).Get();
        const int64_t last = curve.KeyGetTime(curve.KeyGetCount() - 1).Get();
        return YTime(k == count - 1 ? last : first + (last - first) / (count - 1) * k);
    }
    static K Make(void* context, int k)
    {
        Maker& m = *static_cast<Maker*>(context);
        ++m.calls;
        const YTime t = m.At(k);
        K key;
        key.Set(t, m.curve.Evaluate(t, &m.hint), K::eInterpolationCubic, K::eTangentAuto, 0.0f, 0.0f,
                K::eWeightedNone, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
        return key;
    }
};

// Every byte of two records but the four of padding after the value.
bool SameRecord(const K& a, const K& b)
{
    const char* x = reinterpret_cast<const char*>(&a);
    const char* y = reinterpret_cast<const char*>(&b);
    return std::memcmp(x, y, 4) == 0 && std::memcmp(x + 8, y + 8, sizeof(K) - 8) == 0;
}

int gEvents = 0;
void CountEvent(YFCurve*, YFCurveEventRecord*, void*) { ++gEvents; }

} // namespace

TEST(YFCurveMade, MadeKeysReplaceTheKeysAsACopyOfThemWould)
{
    // Fewer made keys than keys, about as many, and more (their storage
    // grows), each from the curve as it was.
    for (const int count : {37, 199, 200, 201, 650}) {
        YFCurve c;
        FillMixed(c);
        YFCurve original;
        original.CopyFrom(c, true);
        Maker reference{original, count};
        YFCurve made;
        made.KeyGrow(count);
        for (int k = 0; k < count; ++k)
            made.GetKey(k) = Maker::Make(&reference, k);
        made.KeySetCount(count);
        YFCurve expected;
        expected.CopyFrom(c, true);
        const uint32_t counterBefore = expected.GetChangeCounter();
        expected.CopyFrom(made, true);

        gEvents = 0;
        c.AddChangeCallback(CountEvent, nullptr);
        c.EvaluateCached(YTime(kStep)); // a kept value does not survive
        Maker maker{c, count};
        const uint32_t before = c.GetChangeCounter();
        ASSERT_TRUE(c.KeyReplaceByMade(count, &Maker::Make, &maker));
        EXPECT_EQ(maker.calls, count);
        EXPECT_EQ(gEvents, 1);
        EXPECT_EQ(c.GetChangeCounter() - before, expected.GetChangeCounter() - counterBefore);
        ASSERT_EQ(c.KeyGetCount(), count);
        EXPECT_EQ(c.GetCapacity(), expected.GetCapacity()) << count;
        EXPECT_EQ(c.GetLastBlock(), expected.GetLastBlock()) << count;
        EXPECT_FALSE(c.IsCacheValid());
        for (int k = 0; k < count; ++k)
            ASSERT_TRUE(SameRecord(c.KeyGet(k), expected.KeyGet(k))) << count << " key " << k;
        for (int k = 0; k < count; k += 7)
            EXPECT_EQ(c.Evaluate(maker.At(k)), expected.Evaluate(maker.At(k)));
    }
}

TEST(YFCurveMade, NothingIsMadeWithoutKeysOrACount)
{
    YFCurve empty;
    Maker none{empty, 1};
    EXPECT_FALSE(empty.KeyReplaceByMade(1, &Maker::Make, &none));
    EXPECT_EQ(none.calls, 0);
    EXPECT_EQ(empty.KeyGetCount(), 0);

    // A count past what a curve can hold grows nothing and makes nothing.
    YFCurve c;
    FillMixed(c);
    Maker some{c, 3};
    for (const int count : {0, -1, INT_MAX}) {
        EXPECT_FALSE(c.KeyReplaceByMade(count, &Maker::Make, &some));
        EXPECT_EQ(some.calls, 0);
        EXPECT_EQ(c.KeyGetCount(), 200);
    }
}
