// Curve key editing: adding, inserting, removing, moving, offsetting,
// copying and replacing spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "animation/YFCurve.h"

namespace {

// Ticks in one second, for expected times written as raw integers such as 3 * kSecond + 1, where a
// one-tick difference has to show.
constexpr int64_t kSecond = YTime::kTicksPerSecond;
const YTime kMinusInfinity(YTime::kMinusInfinite);
const YTime kPlusInfinity(YTime::kInfinite);
using K = YFCurveKey;

// Key times are compared for equality here, so expected and actual times go through this same
// conversion from a double.
YTime Seconds(double s)
{
    YTime t;
    t.SetSecondDouble(s);
    return t;
}

// Appends the keys in the order given, so callers list them by ascending time. The append fixes
// only time and value; the KeySet after it writes the key again as cubic with the wanted tangent
// mode and zero slopes, on which the tests then set their own.
void Fill(YFCurve& c, std::initializer_list<std::pair<double, float>> keys, uint32_t mode = K::eTangentAuto)
{
    for (const auto& k : keys) {
        const int i = c.KeyAppend(Seconds(k.first), k.second);
        c.KeySet(i, Seconds(k.first), k.second, K::eInterpolationCubic, mode, 0.0f, 0.0f);
    }
}

// Raw ticks of the keys in index order, so one comparison checks count, order and exact times
// together.
std::vector<int64_t> Times(const YFCurve& c)
{
    std::vector<int64_t> out;
    for (int i = 0; i < c.KeyGetCount(); ++i)
        out.push_back(c.KeyGetTime(i).Get());
    return out;
}

// Collects the change events of a curve. The curve is handed a plain pointer to the log and also
// reports its own destruction, so a log has to be declared before the curve it listens to.
struct Log {
    std::vector<YFCurveEventRecord> records;
    static void Callback(YFCurve*, YFCurveEventRecord* record, void* data)
    {
        static_cast<Log*>(data)->records.push_back(*record);
    }
};

TEST(YFCurveEditTest, AddingAtAnExistingTimeReplaces)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
    K record;
    // The record's own time of 0 must not matter: the key takes the time given to KeyAdd, which
    // the check for Seconds(1) below confirms.
    record.Set(YTime(0), 9.0f, K::eInterpolationLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0);
    int index = 0;
    EXPECT_EQ(c.KeyAdd(Seconds(1), record, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(c.KeyGetCount(), 3);
    EXPECT_EQ(c.KeyGetValue(1), 9.0f);
    EXPECT_EQ(c.KeyGetTime(1), Seconds(1));
    // The result is the index where the key ended up. With keys at 0, 1 and 2 s, -1 s goes in
    // front as 0; then four keys are held, so 5 s lands behind them as 4.
    EXPECT_EQ(c.KeyAdd(Seconds(-1), record, &index), 0);
    EXPECT_EQ(c.KeyAdd(Seconds(5), record, &index), 4);
    EXPECT_EQ(c.KeyGetCount(), 5);
}

TEST(YFCurveEditTest, RandomAddsKeepTheOrderAcrossBlocks)
{
    YFCurve c;
    std::map<int64_t, float> reference;
    std::mt19937 random(3);
    K record;
    record.Set(YTime(0), 0.0f, K::eInterpolationLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0);
    for (int n = 0; n < 3000; ++n) {
        // 3000 draws from only 5000 times repeat some of them. The map keeps the last value
        // written for a time, which is what KeyAdd does by replacing, so the two must end with
        // equal counts and equal order.
        const int64_t t = static_cast<int64_t>(random() % 5000) * 1000;
        record.SetValue(static_cast<float>(n));
        c.KeyAdd(YTime(t), record);
        reference[t] = static_cast<float>(n);
    }
    ASSERT_EQ(c.KeyGetCount(), static_cast<int>(reference.size()));
    int i = 0;
    for (const auto& [t, v] : reference) {
        ASSERT_EQ(c.KeyGetTime(i).Get(), t);
        ASSERT_EQ(c.KeyGetValue(i), v);
        ++i;
    }
    EXPECT_TRUE(c.KeyCheckStorage());
}

TEST(YFCurveEditTest, InsertKeepsTheShape)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {2, 4.0f}, {3, 1.0f}}, K::eTangentUser);
    c.KeySetRightDerivative(0, 3.0f);
    c.KeySetLeftDerivative(1, -2.0f); // a user key: one slope on both sides
    // Samples of the curve before the insertion, one every 0.1 s over its whole length, to compare
    // with the same times afterwards.
    std::vector<float> before;
    for (int s = 0; s <= 30; ++s)
        before.push_back(c.Evaluate(Seconds(s * 0.1)));
    // 0.7 s lies inside the first segment, which is split in two. The new key must take the value
    // and slope the cubic has there, or the samples on either side of it would move; the tolerance
    // below leaves room for float rounding.
    const int at = c.KeyInsert(Seconds(0.7));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(c.KeyGetCount(), 4);
    EXPECT_EQ(c.KeyGetTangentMode(1), uint32_t(K::eTangentUser));
    for (int s = 0; s <= 30; ++s)
        EXPECT_NEAR(c.Evaluate(Seconds(s * 0.1)), before[s], 2e-5) << s;
    // At an existing key: nothing changes.
    const uint32_t counter = c.GetChangeCounter();
    // The keys now lie at 0, 0.7, 2 and 3 s, so 2 s is index 2. The index comes back, and the
    // unchanged counter shows that no change was reported.
    EXPECT_EQ(c.KeyInsert(Seconds(2)), 2);
    EXPECT_EQ(c.GetChangeCounter(), counter);
    EXPECT_EQ(c.KeyGetCount(), 4);
    // After the last key: the modes of the key before the last.
    c.KeySetInterpolation(2, K::eInterpolationLinear);
    // The last key is at index 3, so the one before it is index 2, just made linear. The new key
    // copies that interpolation, while its value is the 1.0 of the last key.
    EXPECT_EQ(c.KeyInsert(Seconds(5)), 4);
    EXPECT_EQ(c.KeyGetInterpolation(4), uint32_t(K::eInterpolationLinear));
    EXPECT_EQ(c.KeyGetValue(4), 1.0f);
    YFCurve empty;
    // Without keys there is no shape to keep: the new key takes the curve's own value and a plain
    // auto tangent.
    empty.SetValue(2.0f);
    EXPECT_EQ(empty.KeyInsert(Seconds(1)), 0);
    EXPECT_EQ(empty.KeyGetValue(0), 2.0f);
    EXPECT_TRUE(empty.KeyIsPlainAuto(0));
}

TEST(YFCurveEditTest, SetAtTimeUsesTheCache)
{
    YFCurve c;
    int index = -1;
    // The time and value of the key come from the cache, not from arguments. Nothing has been
    // cached yet, so the call fails with 1 and adds no key.
    EXPECT_EQ(c.KeySetAtTime(&index, K::eInterpolationCubic, K::eTangentAuto, false, true), 1);
    c.SetCache(Seconds(1), 5.0f);
    EXPECT_EQ(c.KeySetAtTime(&index, K::eInterpolationCubic, K::eTangentTCB, true, true), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(c.KeyGetDataDirect(0, 1), -1.0f); // continuity -1 with a linear break
    c.SetCache(Seconds(3), 7.0f);
    // The fourth argument asks for a linear break: plain auto is stored as auto-break, as the mode
    // read back shows.
    EXPECT_EQ(c.KeySetAtTime(&index, K::eInterpolationCubic, K::eTangentAuto, true, true), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(c.KeyGetTangentMode(1), uint32_t(K::eTangentAutoBreak));
    EXPECT_EQ(c.KeyGetValue(1), 7.0f);
    // An existing key without a full set keeps its modes.
    c.SetCache(Seconds(3), 8.0f);
    // The last argument is false, so only the value is updated at the key found at 3 s. The linear
    // interpolation and the mode 0 passed here are not a request to change it.
    EXPECT_EQ(c.KeySetAtTime(&index, K::eInterpolationLinear, 0, false, false), 0);
    EXPECT_EQ(c.KeyGetCount(), 2);
    EXPECT_EQ(c.KeyGetValue(1), 8.0f);
    EXPECT_EQ(c.KeyGetTangentMode(1), uint32_t(K::eTangentAutoBreak));
    // An auto-break request keeps its break without a linear break, and
    // inserting after an auto-break key makes another one.
    YFCurve broken;
    broken.SetCache(Seconds(1), 2.0f);
    EXPECT_EQ(broken.KeySetAtTime(&index, K::eInterpolationCubic, K::eTangentAutoBreak, false, true), 0);
    EXPECT_EQ(broken.KeyGetTangentMode(0), uint32_t(K::eTangentAutoBreak));
    EXPECT_EQ(broken.KeyGetDataFloat(0, 0), 0.0f);
    broken.KeyAppend(Seconds(3), 4.0f);
    EXPECT_EQ(broken.KeyInsert(Seconds(2)), 1);
    EXPECT_EQ(broken.KeyGetTangentMode(1), uint32_t(K::eTangentAutoBreak));
}

TEST(YFCurveEditTest, Removing)
{
    YFCurve c;
    Fill(c, {{0, 3.0f}});
    // Here 1 means failure and 0 success: with a single key both 1 and -1 are outside the valid
    // indices, and neither call may touch the key.
    EXPECT_EQ(c.KeyRemoveAt(1), 1);
    EXPECT_EQ(c.KeyRemoveAt(-1), 1);
    EXPECT_EQ(c.KeyRemoveAt(0), 0);
    EXPECT_EQ(c.KeyGetCount(), 0);
    // Removing the last remaining key hands its value to the curve, so an emptied curve still
    // evaluates to 3.0 instead of jumping to zero.
    EXPECT_EQ(c.GetValue(), 3.0f);
    EXPECT_FALSE(c.KeyRemove(0, 0));
    EXPECT_FALSE(c.KeyRemoveBetween(YTime(0), YTime(1)));

    YFCurve d;
    Fill(d, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}});
    // The limits are exclusive: of the keys at 1, 2 and 3 s only the one at 2 s goes.
    EXPECT_TRUE(d.KeyRemoveBetween(Seconds(1), Seconds(3)));
    EXPECT_EQ(Times(d), (std::vector<int64_t>{0, kSecond, 3 * kSecond, 4 * kSecond}));
    EXPECT_TRUE(d.KeyRemove(2, 1)); // first > last: nothing
    EXPECT_EQ(d.KeyGetCount(), 4);
    // Indices are inclusive, unlike the times above: 0 to 3 takes all four keys. The value left
    // behind is 0.0, that of the first key, not the 4.0 of the last.
    EXPECT_TRUE(d.KeyRemove(0, 3));
    EXPECT_EQ(d.KeyGetCount(), 0);
    EXPECT_EQ(d.GetValue(), 0.0f);
}

// The left side of the key after a removed one moves onto the key before
// it. A TCB key holds no weight (its bias lies in the weight words): it keeps
// its bias and stays unweighted; an auto key takes the weight.
TEST(YFCurveEditTest, RemovingMovesTheNextLeftWeightOnlyOntoAKeyThatHoldsWeights)
{
    for (const bool tcb : {true, false}) {
        YFCurve c;
        Fill(c, {{0, 0.0f}, {1, 2.0f}, {2, 1.0f}, {3, 3.0f}});
        if (tcb)
            c.KeySetTCB(0, YTime(0), 0.0f, 0.25f, -0.5f, 0.75f);
        // A key stores the weight of the next key's left side, so this 0.6 belongs to the key at 2
        // s although it is written on key 1. Removing key 1 would lose it unless it moves onto key
        // 0.
        c.KeySet(1, Seconds(1), 2.0f, K::eInterpolationCubic, K::eTangentUser, 1.0f, -1.0f, K::eWeightedNextLeft,
                 1.0f / 3.0f, 0.6f, 0, 0);
        ASSERT_EQ(c.KeyRemoveAt(1), 0);
        EXPECT_EQ(c.KeyIsLeftWeighted(1), !tcb) << tcb;
        // After the removal the key at 2 s is index 1. Weights are kept as whole steps of
        // 0.00010001: 0.6 / 0.00010001 is about 5999.4, cut to 5999 steps, so the value read back
        // is slightly below 0.6. Where key 0 is TCB the default third is reported.
        EXPECT_FLOAT_EQ(c.KeyGetLeftTangentWeight(1), tcb ? 1.0f / 3.0f : 5999 * 0.00010001f) << tcb;
        if (tcb) {
            EXPECT_EQ(c.GetKey(0).GetTangentWeightMode(), uint32_t(K::eWeightedNone));
            EXPECT_EQ(c.KeyGetDataDirect(0, 0), 0.25f);
            EXPECT_EQ(c.KeyGetDataDirect(0, 1), -0.5f);
            EXPECT_EQ(c.KeyGetDataDirect(0, 2), 0.75f);
            // Setting a weight on either side of it leaves it alone too.
            c.KeySetRightTangentWeight(0, 0.5f);
            // The right side of key 0 and the left side of key 1 share the weight words of key 0.
            // Writing either one would overwrite the bias, which must still read 0.75 after the
            // three calls.
            c.KeySetLeftTangentWeight(1, 0.5f);
            c.KeySetLeftWeighted(1, true);
            EXPECT_EQ(c.GetKey(0).GetTangentWeightMode(), uint32_t(K::eWeightedNone));
            EXPECT_EQ(c.KeyGetDataDirect(0, 2), 0.75f);
        }
        if (tcb) {
            // As if the removed key had never been there.
            YFCurve plain;
            // The reference never had a key at 1 s. The results are compared exactly, without a
            // tolerance, because both curves must hold equivalent keys and not merely similar
            // ones.
            Fill(plain, {{0, 0.0f}, {2, 1.0f}, {3, 3.0f}});
            plain.KeySetTCB(0, YTime(0), 0.0f, 0.25f, -0.5f, 0.75f);
            for (int s = 0; s <= 30; ++s)
                EXPECT_EQ(c.Evaluate(Seconds(s / 10.0)), plain.Evaluate(Seconds(s / 10.0))) << s;
        }
    }
}

TEST(YFCurveEditTest, RemovingARangeFreesWholeBlocks)
{
    YFCurve c;
    for (int i = 0; i < 500; ++i)
        c.KeyAppend(YTime(i * 1000), static_cast<float>(i));
    // The counter is static and covers the keys of other curves too, so only the difference across
    // the removal says anything.
    const int64_t memory = YFCurve::GetKeyMemory();
    ASSERT_TRUE(c.KeyRemove(10, 409)); // blocks 1 to 15 go whole
    // A block holds 25 keys in 1024 bytes. Keys 25 to 399 fill blocks 1 to 15 and lie wholly in
    // the removed range; block 0 keeps keys 0 to 9 and block 16 keeps 410 to 424, so neither can
    // be freed.
    EXPECT_EQ(YFCurve::GetKeyMemory(), memory - 15 * 1024);
    ASSERT_EQ(c.KeyGetCount(), 100);
    for (int i = 0; i < 100; ++i) {
        // The 400 removed keys close up: index 9 is still key 9, while index 10 now holds what was
        // key 410.
        const int source = i < 10 ? i : i + 400;
        ASSERT_EQ(c.KeyGetValue(i), static_cast<float>(source)) << i;
        ASSERT_EQ(c.KeyGetTime(i).Get(), source * 1000) << i;
    }
    EXPECT_TRUE(c.KeyCheckStorage());
    // The freed room is reused by later additions.
    for (int i = 500; i < 900; ++i)
        c.KeyAppend(YTime(i * 1000), static_cast<float>(i));
    // 100 keys were left and 400 were added, so the last index is 499 and holds the final value
    // appended, 899.
    EXPECT_EQ(c.KeyGetValue(499), 899.0f);
    EXPECT_TRUE(c.KeyCheckStorage());
}

TEST(YFCurveEditTest, MovingKeys)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}});
    EXPECT_EQ(c.KeyMove(1, Seconds(1.5)), 1); // in place
    EXPECT_EQ(c.KeyGetTime(1), Seconds(1.5));
    // KeyMove returns the new index. The key at 1.5 s passes the one at 2 s, so the two swap
    // places and the values 1.0 and 2.0 change indices with them.
    EXPECT_EQ(c.KeyMove(1, Seconds(2.5)), 2); // past its neighbour
    EXPECT_EQ(c.KeyGetValue(2), 1.0f);
    EXPECT_EQ(c.KeyGetValue(1), 2.0f);
    // Onto another key's time: one minimum step later.
    EXPECT_EQ(c.KeyMove(0, Seconds(3)), 3);
    // Two keys may not share a time, so the moved key is set behind the one it hit, which keeps
    // its own time. The order before was 0, 2, 2.5 and 3 s; key 0 leaves the front and becomes the
    // last.
    EXPECT_EQ(c.KeyGetTime(3).Get(), Seconds(3).Get() + 461861);
    EXPECT_EQ(c.KeyGetValue(3), 0.0f);
    EXPECT_EQ(c.KeyGetTime(2), Seconds(3));
    for (int i = 1; i < c.KeyGetCount(); ++i)
        EXPECT_LT(c.KeyGetTime(i - 1), c.KeyGetTime(i));
}

TEST(YFCurveEditTest, OffsettingAllKeysDeliversOneEvent)
{
    Log log;
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
    c.AddChangeCallback(Log::Callback, &log);
    // One event spans indices 0 to 2 in place of one event per key, so a listener reacts once to
    // the whole shift. The keys now lie at 1, 2 and 3 s with values 2, 3 and 4.
    EXPECT_EQ(c.KeyOffset(false, Seconds(1), 2.0f), 0);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].mFirstIndex, 0);
    EXPECT_EQ(log.records[0].mLastIndex, 2);
    EXPECT_EQ(c.KeyGetTime(0), Seconds(1));
    EXPECT_EQ(c.KeyGetValue(2), 4.0f);
    // Selected keys only: the first moves past the second.
    c.KeySetSelected(0, true);
    // Key 0 goes from 1 s to 2.5 s and from 2.0 to 2.5. That is past the key at 2 s, so it is
    // found at index 1 afterwards.
    c.KeyOffset(true, Seconds(1.5), 0.5f);
    EXPECT_EQ(c.KeyGetValue(1), 0.5f + 2.0f);
    EXPECT_EQ(c.KeyGetTime(1), Seconds(2.5));
    for (int i = 1; i < c.KeyGetCount(); ++i)
        EXPECT_LT(c.KeyGetTime(i - 1), c.KeyGetTime(i));
}

TEST(YFCurveEditTest, ValuesAndSlopesOfManyKeys)
{
    YFCurve c;
    Fill(c, {{0, 1.0f}, {1, 2.0f}, {2, 3.0f}}, K::eTangentUser);
    c.KeySetRightDerivative(0, 2.0f);
    // Scaling the curve's values has to scale the slopes as well, or the shape between keys would
    // change: key 1 goes from 2 to 4 and the slope of key 0 from 2 to 4.
    c.ScaleValues(false, 2.0f);
    EXPECT_EQ(c.KeyGetValue(1), 4.0f);
    EXPECT_EQ(c.KeyGetRightDerivative(0), 4.0);
    // Only the slopes are halved here, 4 back to 2. Key 2 keeps the 6 it got from the doubling,
    // which is why halving the values next gives 3.
    c.KeyScaleDerivatives(false, 0.5f);
    EXPECT_EQ(c.KeyGetRightDerivative(0), 2.0);
    c.KeyScaleValue(false, 0.5f);
    EXPECT_EQ(c.KeyGetValue(2), 3.0f);
    c.KeySetSelected(1, true);
    c.KeySetValueAll(true, 7.0f);
    EXPECT_EQ(c.KeyGetValue(1), 7.0f);
    EXPECT_EQ(c.KeyGetValue(0), 1.0f);
}

TEST(YFCurveEditTest, ChangingModesKeepsTheDerivatives)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {3, 0.0f}, {4, 1.0f}});
    std::vector<double> left, right;
    // The slopes of auto keys follow from their neighbours, so they are recorded while the keys
    // are still auto. The change to break must store these numbers in the keys, since a break key
    // no longer derives them.
    for (int i = 0; i < 4; ++i) {
        left.push_back(c.KeyGetLeftDerivative(i));
        right.push_back(c.KeyGetRightDerivative(i));
    }
    c.KeySetTangentModeAll(false, K::eTangentBreak);
    // Both sides of every key stay (the last key's right side is its left).
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.KeyGetTangentMode(i), uint32_t(K::eTangentBreak));
        EXPECT_NEAR(c.KeyGetRightDerivative(i), right[i], 1e-6) << i;
        EXPECT_NEAR(c.KeyGetLeftDerivative(i + 1), left[i + 1], 1e-6) << i;
    }
    c.KeySetInterpolationAll(false, K::eInterpolationLinear);
    EXPECT_EQ(c.KeyGetInterpolation(1), uint32_t(K::eInterpolationLinear));
}

TEST(YFCurveEditTest, InsertingAnotherCurve)
{
    YFCurve other;
    Fill(other, {{10, 5.0f}, {11, 6.0f}});
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}});
    // The other curve is shifted so that its first key, at 10 s, lands at the given time; its
    // second, 1 s later, lands at 3 s.
    c.KeyInsertCurve(other, Seconds(2), 0.0f, 1.0f / 3.0f, false); // behind the keys
    EXPECT_EQ(Times(c), (std::vector<int64_t>{0, kSecond, 2 * kSecond, 3 * kSecond}));
    EXPECT_EQ(c.KeyGetValue(3), 6.0f);
    // This time the keys are merged by time: 0.5 and 1.5 s fall between existing keys and nothing
    // is overwritten, giving 0, 0.5, 1, 1.5, 2 and 3 s.
    c.KeyInsertCurve(other, Seconds(0.5), 0.0f, 1.0f / 3.0f, false); // among them
    EXPECT_EQ(c.KeyGetCount(), 6);
    EXPECT_EQ(c.KeyGetTime(1), Seconds(0.5));
    EXPECT_EQ(c.KeyGetValue(1), 5.0f);
    EXPECT_EQ(c.KeyGetValue(2), 1.0f); // the key at 1 s stays
    EXPECT_EQ(c.KeyGetTime(3), Seconds(1.5));
    for (int i = 1; i < c.KeyGetCount(); ++i)
        EXPECT_LT(c.KeyGetTime(i - 1), c.KeyGetTime(i));
}

TEST(YFCurveEditTest, ACurveInsertedIntoItselfOrReplacingItself)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 4.0f}});
    // Source and target are one object, so the source grows during the insertion. Just the three
    // keys held at the call are copied, giving six.
    c.KeyInsertCurve(c, Seconds(3), 0.0f, 1.0f / 3.0f, false); // behind its keys
    EXPECT_EQ(Times(c), (std::vector<int64_t>{0, kSecond, 2 * kSecond, 3 * kSecond, 4 * kSecond, 5 * kSecond}));
    EXPECT_EQ(c.KeyGetValue(5), 4.0f);
    // Half-second times never meet the whole-second keys already there, so nothing is replaced and
    // six keys become exactly twelve.
    c.KeyInsertCurve(c, Seconds(0.5), 0.0f, 1.0f / 3.0f, false); // among them
    EXPECT_EQ(c.KeyGetCount(), 12);
    for (int i = 1; i < c.KeyGetCount(); ++i)
        EXPECT_LT(c.KeyGetTime(i - 1), c.KeyGetTime(i));
    YFCurve d;
    Fill(d, {{0, 0.0f}, {1, 1.0f}, {2, 4.0f}});
    // The span covers the whole curve, so the keys to be removed are also the ones to be copied.
    // They must be read before they go: the times stay and the values rise by 1, from 0 to 1 and
    // from 4 to 5.
    d.ReplaceOffset(d, Seconds(0), Seconds(2), 1.0f, 0.0f, false, false, false, false);
    EXPECT_EQ(Times(d), (std::vector<int64_t>{0, kSecond, 2 * kSecond}));
    EXPECT_EQ(d.KeyGetValue(0), 1.0f);
    EXPECT_EQ(d.KeyGetValue(2), 5.0f);
}

TEST(YFCurveEditTest, CopiesAndClones)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}});
    c.SetTag(4);
    c.SetPostExtrapolation(YFCurve::eExtrapolationMirror);
    // Both infinities together ask for a complete copy, with keys and extrapolation. The clone
    // belongs to the caller, who gives it back through YFCurve::Destroy.
    YFCurve* full = c.Clone(kMinusInfinity, kPlusInfinity);
    EXPECT_EQ(full->KeyGetCount(), 2);
    EXPECT_EQ(full->KeyGetValue(1), 1.0f);
    EXPECT_EQ(full->GetTag(), 4);
    EXPECT_EQ(full->GetPostExtrapolation(), YFCurve::eExtrapolationMirror);
    YFCurve::Destroy(full);
    // Any other range copies no keys, even this one, which starts at the first key and has no end.
    // The tag still comes along.
    YFCurve* part = c.Clone(Seconds(0), kPlusInfinity);
    EXPECT_EQ(part->KeyGetCount(), 0);
    EXPECT_EQ(part->GetTag(), 4);
    YFCurve::Destroy(part);
    // A copy that cleared its target first would lose the keys here, since target and source are
    // the same curve.
    c.CopyFrom(c, true); // onto itself: nothing
    EXPECT_EQ(c.KeyGetCount(), 2);
}

TEST(YFCurveEditTest, CopiesCarrySettingsAndDefaultsAlike)
{
    YFCurve set;
    set.SetTag(7);
    set.SetPreExtrapolation(YFCurve::eExtrapolationMirror);
    set.SetPreExtrapolationCount(3);
    set.SetPostExtrapolation(YFCurve::eExtrapolationKeepSlope);
    set.SetPostExtrapolationCount(-1);
    set.SetCache(Seconds(2), 5.0f);
    // Puts the settings into one list of doubles, so that a single comparison covers them all.
    // Both sides use the same conversions, so even the large infinite time compares equal.
    const auto settings = [](const YFCurve& c) {
        return std::vector<double>{double(c.GetTag()), double(c.GetPreExtrapolation()),
                                   double(c.GetPreExtrapolationCount()), double(c.GetPostExtrapolation()),
                                   double(c.GetPostExtrapolationCount()), double(c.GetCacheTime().Get()),
                                   c.GetCacheValue()};
    };
    const YFCurve plain;
    YFCurve target;
    target.CopyFrom(set, true);
    EXPECT_EQ(settings(target), settings(set));
    target.CopyFrom(plain, true); // the defaults replace what it had
    EXPECT_EQ(settings(target), settings(plain));
    EXPECT_EQ(settings(plain), (std::vector<double>{0, YFCurve::eExtrapolationConstant, 0,
                                                    YFCurve::eExtrapolationConstant, 0,
                                                    double(YTime::kInfinite), 0}));
    // A part keeps the tag and the cached value, not the extrapolation.
    YFCurve* part = set.Clone(Seconds(0), kPlusInfinity);
    EXPECT_EQ(settings(*part), (std::vector<double>{7, YFCurve::eExtrapolationConstant, 0,
                                                    YFCurve::eExtrapolationConstant, 0,
                                                    double(Seconds(2).Get()), 5}));
    YFCurve::Destroy(part);
}

TEST(YFCurveEditTest, ReplacingASpanWithAnEmptyCurve)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}});
    YFCurve other;
    other.SetValue(9.0f);
    c.Replace(other, Seconds(1), Seconds(3), true, true);
    // User keys one tick outside, flat keys at start and stop.
    ASSERT_EQ(c.KeyGetCount(), 6);
    // The keys at 1, 2 and 3 s are gone and four boundary keys replace them, which with the
    // untouched ends at 0 and 4 s makes six. The outer pair lies one tick away because two keys
    // cannot share a time.
    EXPECT_EQ(c.KeyGetTime(1).Get(), kSecond - 1);
    EXPECT_EQ(c.KeyGetTime(2).Get(), kSecond);
    EXPECT_EQ(c.KeyGetTime(3).Get(), 3 * kSecond);
    EXPECT_EQ(c.KeyGetTime(4).Get(), 3 * kSecond + 1);
    EXPECT_EQ(c.KeyGetTangentMode(1), uint32_t(K::eTangentUser));
    // 0.25 is exact in binary, so the loop meets 3.0 exactly and the stop key itself is evaluated
    // too.
    for (double s = 1.0; s <= 3.0; s += 0.25)
        EXPECT_EQ(c.Evaluate(Seconds(s)), 9.0f) << s;
    // Without boundary keys an empty curve only removes.
    YFCurve d;
    Fill(d, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
    // The last argument turns boundary keys off. Only the key at 1 s lies in the span, so two of
    // three keys remain.
    d.Replace(other, Seconds(0.5), Seconds(1.5), true, false);
    EXPECT_EQ(d.KeyGetCount(), 2);
}

TEST(YFCurveEditTest, ReplacingASpanWithKeys)
{
    YFCurve other;
    Fill(other, {{0, 10.0f}, {1.5, 11.0f}, {2.5, 12.0f}, {5, 13.0f}});
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}});
    c.Replace(other, Seconds(1), Seconds(3), true, false);
    // Keys of the other curve inside the span only; the span's keys went.
    EXPECT_EQ(Times(c), (std::vector<int64_t>{0, Seconds(1.5).Get(), Seconds(2.5).Get(), 4 * kSecond}));
    EXPECT_EQ(c.KeyGetValue(1), 11.0f);
    // Stop at plus infinity with the given times: every key from start on.
    YFCurve d;
    Fill(d, {{0, 0.0f}, {1, 1.0f}});
    d.Replace(other, Seconds(1), kPlusInfinity, true, false);
    EXPECT_EQ(Times(d), (std::vector<int64_t>{0, Seconds(1.5).Get(), Seconds(2.5).Get(), 5 * kSecond}));
    // Offset and scaled forms.
    YFCurve e;
    Fill(e, {{0, 0.0f}, {4, 4.0f}});
    // The 1.0 is added to the incoming keys only, so the key at 1.5 s becomes 11 + 1. The 0.0 is
    // the offset for the keys that stay outside the span.
    e.ReplaceOffset(other, Seconds(1), Seconds(3), 1.0f, 0.0f, false, false, true, false);
    EXPECT_EQ(e.KeyGetValue(1), 12.0f);
    YFCurve m;
    Fill(m, {{0, 0.0f}, {4, 4.0f}});
    // The first offset and flag act on the incoming keys, the second pair on the kept ones. With a
    // flag set the value is subtracted from its offset instead of added to it.
    m.ReplaceOffset(other, Seconds(1), Seconds(3), 20.0f, 10.0f, true, true, true, false);
    EXPECT_EQ(m.KeyGetValue(1), 9.0f);             // 20 - 11
    EXPECT_EQ(m.KeyGetValue(m.KeyGetCount() - 1), 6.0f); // 10 - 4
    YFCurve s;
    Fill(s, {{0, 0.0f}, {4, 4.0f}});
    // The factor runs from 1 at the start to 3 at the stop, and the incoming keys sit exactly on
    // those ends: 11 * 1 and 12 * 3.
    s.ReplaceScaled(other, Seconds(1.5), Seconds(2.5), 1.0f, 3.0f, true, false);
    EXPECT_EQ(s.KeyGetValue(1), 11.0f);
    EXPECT_EQ(s.KeyGetValue(2), 36.0f);
}

} // namespace

TEST(YFCurveEditTest, CopyingOverAHeldCurveLeavesTheStorageOfAFreshCopy)
{
    // The copy reuses the blocks the target holds; its keys, its storage
    // and the key memory it holds end as a copy into an empty curve leaves
    // them.
    for (int held : {0, 10, 3000, 5000}) {
        // With 25 keys to a block, 1601 is one key past 64 full blocks. Together with the held
        // counts this covers targets that are empty, smaller than the source and larger than it,
        // so blocks are added in some runs and given up in others.
        for (int copied : {30, 1601, 4000}) {
            YFCurve source, target, fresh;
            for (int i = 0; i < copied; ++i)
                source.KeyAppend(YTime(i), static_cast<float>(i));
            for (int i = 0; i < held; ++i)
                target.KeyAppend(YTime(i), -1.0f);
            fresh.CopyFrom(source, true);
            target.CopyFrom(source, true);
            EXPECT_EQ(target.GetCapacity(), fresh.GetCapacity()) << held << " " << copied;
            EXPECT_EQ(target.GetLastBlock(), fresh.GetLastBlock()) << held << " " << copied;
            EXPECT_TRUE(target.KeyCheckStorage());
            ASSERT_EQ(target.KeyGetCount(), copied);
            for (int i = 0; i < copied; ++i)
                ASSERT_EQ(std::memcmp(&target.GetKey(i), &fresh.GetKey(i), sizeof(YFCurveKey)), 0) << i;
            const int64_t before = YFCurve::GetKeyMemory();
            target.KeyClear();
            const int64_t freed = before - YFCurve::GetKeyMemory();
            fresh.KeyClear();
            // The memory was before - freed once target was cleared, so taking off what is left
            // now gives the amount fresh released. With 10240 before and 2048 freed by each, that
            // is 10240 - 2048 - 6144 = 2048.
            EXPECT_EQ(freed, before - freed - YFCurve::GetKeyMemory()) << held << " " << copied;
        }
    }
}

TEST(YFCurveEditTest, AnEndedRewriteLeavesWhatACopyOfTheKeysWould)
{
    // Every third key written over the first places, then the rewrite
    // ended: the curve ends as a copy of a curve holding the keys counted
    // leaves one that held the same keys (the same records and storage,
    // the last block zero past the last key, the same changes counted and
    // delivered). A count past the keys held counts as the keys held.
    struct Case {
        int held, written, ended;
    };
    const Case cases[] = {{3000, 1000, 1000}, {100, 34, 34}, {100, 34, 500}, {100, 0, 0}, {100, 0, -3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.held << " " << k.written << " " << k.ended);
        Log heard, expected; // outlive the curves, which deliver their destruction
        YFCurve c, copy;
        for (int i = 0; i < k.held; ++i)
            c.KeyAppend(YTime(i * kSecond), static_cast<float>(i % 7));
        // Taken before the rewrite, so copy holds the same old keys and can serve as the reference
        // target.
        copy.CopyFrom(c, true);
        // The read index 3 * i is never below the write index i, and earlier steps wrote only
        // below i, so the key read is still an original one. For 100 keys, 34 steps read 0 to 99.
        for (int i = 0; i < k.written; ++i)
            c.GetKey(i) = c.KeyGet(3 * i);
        // The count is limited to what the curve holds: 500 of 100 gives 100, and -3 gives 0. In
        // the first of these, 34 rewritten keys are followed by 66 old ones.
        const int kept = std::max(0, std::min(k.ended, k.held));
        // Holds the keys expected to remain. It has to be filled after the rewrite and before
        // KeyEndRewrite, while they can still be read from c.
        YFCurve fit;
        fit.ReserveKeys(kept);
        for (int i = 0; i < kept; ++i)
            fit.GetKey(i) = c.KeyGet(i);
        fit.KeySetCount(kept);

        // The callbacks are added only now, so the logs hold the events of the two calls under
        // comparison and not those of the setup.
        c.AddChangeCallback(Log::Callback, &heard);
        copy.AddChangeCallback(Log::Callback, &expected);
        // The two curves reached this point through different edits, so their totals may differ;
        // only the growth of the counters is compared.
        const uint32_t counter = c.GetChangeCounter(), copyCounter = copy.GetChangeCounter();
        c.KeyEndRewrite(k.ended);
        copy.CopyFrom(fit, true);
        EXPECT_EQ(c.GetChangeCounter() - counter, copy.GetChangeCounter() - copyCounter);
        // The sizes must match before the loop below, which uses one index for both logs.
        ASSERT_EQ(heard.records.size(), expected.records.size());
        for (size_t r = 0; r < heard.records.size(); ++r) {
            EXPECT_EQ(heard.records[r].mType, expected.records[r].mType);
            EXPECT_EQ(heard.records[r].mFirstIndex, expected.records[r].mFirstIndex);
            EXPECT_EQ(heard.records[r].mCount, expected.records[r].mCount);
        }
        ASSERT_EQ(c.KeyGetCount(), kept);
        EXPECT_EQ(c.GetCapacity(), copy.GetCapacity());
        ASSERT_EQ(c.GetLastBlock(), copy.GetLastBlock());
        EXPECT_TRUE(c.KeyCheckStorage());
        // Whole blocks are compared, not just the keys in use, so old keys left behind past the
        // new count would show up here.
        for (int b = 0; b <= c.GetLastBlock(); ++b)
            EXPECT_EQ(std::memcmp(c.GetBlock(b), copy.GetBlock(b), YFCurve::kBlockBytes), 0) << b;
    }
}
