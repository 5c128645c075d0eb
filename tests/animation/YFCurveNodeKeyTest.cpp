// Key utilities over curve-node trees: counts, key times, keys at a time,
// keys from value arrays, span replacement, no-key values and the Euler
// continuity rule.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation/YFCurveNode.h"
#include "object/YDataType.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;

using NodePtr = YFCurveNodePtr;

// EnsureFCurves gives the channels their curves, which start without keys. The tests reach for
// those curves at once through Curve, so it has to run first.
NodePtr Channel(const char* type)
{
    NodePtr node(YFCurveNode::CreateForDataType(YDataType::Find(type), type));
    node->EnsureFCurves();
    return node;
}

// Reaches a direct child, 0 to 2 for X, Y, Z, and checks nothing: the child must exist, and
// callers use the returned curve without testing it for null.
YFCurve* Curve(YFCurveNode* node, int child)
{
    return node->GetChild(child)->GetFCurve();
}

struct UnrollCase {
    double current[3];
    double previous[3];
    double expected[3];
    // The expected return value: true when the other set of angles for the same orientation was
    // chosen, the one with the outer angles half a turn on and the middle one mirrored about 90.
    bool flipped;
};

TEST(YFCurveNodeKeys, UnrollEulerKeyCases)
{
    const int xyz[3] = {0, 1, 2};
    // Two of the cases in numbers. At a middle angle of 90 only the difference of the outer angles
    // counts: they are off by -10 and +30, so both move by -10, leaving -20 and +20. At 270 their
    // sum counts instead, so one gains 20 and the other loses 20. The tie (90, 90, 90) flips to
    // (-90, 90, -90), just as far from the previous key, and the shared shift then brings it to
    // (0, 90, 0).
    const UnrollCase cases[] = {
        // A whole turn back.
        {{190, 0, 0}, {-170, 0, 0}, {-170, 0, 0}, false},
        // At the gimbal the first and third angles share the difference.
        {{0, 90, 30}, {10, 90, 0}, {-10, 90, 20}, false},
        // The flipped set is closer.
        {{180, 180, 180}, {0, 0, 0}, {0, 0, 0}, true},
        // Equal distances: the flipped set wins.
        {{90, 90, 90}, {0, 90, 0}, {0, 90, 0}, true},
        // Below the gimbal at 270.
        {{0, 270, 30}, {10, 270, 0}, {20, 270, 10}, false},
    };
    for (const UnrollCase& c : cases) {
        double out[3];
        const bool flipped = UnrollEulerKey(out, c.current, c.previous, xyz);
        EXPECT_EQ(flipped, c.flipped) << c.current[0] << " " << c.current[1] << " " << c.current[2];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-9) << i;
    }
    // Another order puts the middle angle on another axis: order 10 is Z, Y, X.
    const int zyx[3] = {2, 1, 0};
    // Z is now the first angle and X the third. Z is off by -10 and X by +30, so both move by -10,
    // which gives Z = -10 and X = 20. Y is still the middle angle at 90.
    const double current[3] = {30, 90, 0};
    const double previous[3] = {0, 90, 10};
    double out[3];
    UnrollEulerKey(out, current, previous, zyx);
    EXPECT_NEAR(out[0], 20, 1e-9);
    EXPECT_NEAR(out[2], -10, 1e-9);
}

// The offset is a whole number of turns that brings the target next to the reference: from 10 to
// 730 it is two turns, 720, and from 0 to -360 one turn back. Order 12 gets no offset, even for
// the same angles.
TEST(YFCurveNodeKeys, EulerContinuityOffsetInTurns)
{
    double offset[3];
    const double target[3] = {10, 0, 0};
    const double reference[3] = {730, 0, -360};
    EXPECT_FALSE(EulerContinuityOffset(offset, target, reference, 0));
    EXPECT_DOUBLE_EQ(offset[0], 720);
    EXPECT_DOUBLE_EQ(offset[1], 0);
    EXPECT_DOUBLE_EQ(offset[2], -360);
    EXPECT_FALSE(EulerContinuityOffset(offset, target, reference, 12));
    EXPECT_DOUBLE_EQ(offset[0], 0);
}

TEST(YFCurveNodeKeys, CountsAndRanges)
{
    NodePtr t = Channel("Lcl Translation");
    YTime start, stop;
    // Without keys the range comes back inverted, start at plus infinity and stop at minus
    // infinity, so callers must check for it before using the span.
    t->GetKeyTimeRange(start, stop);
    EXPECT_EQ(start, YTime(YTime::kInfinite));
    EXPECT_EQ(stop, YTime(YTime::kMinusInfinite));
    YTime a(5), b(6);
    // GetAnimationInterval reports the lack of keys by its return value and leaves the caller's
    // times alone.
    EXPECT_FALSE(t->GetAnimationInterval(a, b));
    EXPECT_EQ(a, YTime(5));

    Curve(t.get(), 0)->KeyAppend(YTime(2 * kSecond), 1.0f);
    Curve(t.get(), 0)->KeyAppend(YTime(4 * kSecond), 1.0f);
    Curve(t.get(), 2)->KeyAppend(YTime(1 * kSecond), 1.0f);
    t->AddLayer(1);
    Curve(t->FindLayer(1), 1)->KeyAppend(YTime(9 * kSecond), 1.0f);
    // The flag decides whether layers count: two keys on X and one on Z, plus the one on the
    // layer's Y. KeyGetCountOfChild includes the layers too, since Y has its single key there.
    EXPECT_EQ(t->KeyGetCount(false), 3);
    EXPECT_EQ(t->KeyGetCount(true), 4);
    EXPECT_EQ(t->KeyGetCountOfChild(1), 1);
    EXPECT_EQ(t->KeyGetCountOfChild(0), 2);
    t->GetKeyTimeRange(start, stop);
    EXPECT_EQ(start, YTime(1 * kSecond));
    EXPECT_EQ(stop, YTime(9 * kSecond));

    YTime first, last;
    t->GetFirstKeyTime(first, nullptr, false);
    t->GetLastKeyTime(last, nullptr, false);
    EXPECT_EQ(first, YTime(1 * kSecond));
    EXPECT_EQ(last, YTime(4 * kSecond));
    // The filter has one byte for each channel, and a null filter means all channels. With Z left
    // out, the first key moves from one second to two.
    const uint8_t onlyX[3] = {1, 0, 0};
    t->GetFirstKeyTime(first, onlyX, false);
    EXPECT_EQ(first, YTime(2 * kSecond));
    t->GetLastKeyTime(last, nullptr, true);
    EXPECT_EQ(last, YTime(9 * kSecond));
    EXPECT_GT(t->GetFCurveChangeCount(), 0u);
    EXPECT_GT(t->GetFCurveChangeCounter(), 0u);
}

TEST(YFCurveNodeKeys, PreviousAndNextKeyTimes)
{
    NodePtr t = Channel("Lcl Translation");
    for (int i = 1; i <= 3; ++i)
        Curve(t.get(), 0)->KeyAppend(YTime(i * kSecond), 0.0f);
    Curve(t.get(), 1)->KeyAppend(YTime(kSecond + kSecond / 2), 0.0f);
    YTime out;
    // The keys of all channels are searched as one sequence: X at 1, 2, 3 and Y at 1.5 seconds.
    // Seen from 2, the nearest earlier key is therefore Y's.
    t->GetPreviousKeyTime(out, YTime(2 * kSecond));
    EXPECT_EQ(out, YTime(kSecond + kSecond / 2));
    t->GetPreviousKeyTime(out, YTime(kSecond));
    EXPECT_EQ(out, YTime(kSecond)); // none earlier: the time itself
    t->GetNextKeyTime(out, YTime(kSecond));
    EXPECT_EQ(out, YTime(kSecond + kSecond / 2));
    const uint8_t onlyX[3] = {1, 0, 0};
    t->GetNextKeyTime(out, YTime(kSecond), onlyX);
    EXPECT_EQ(out, YTime(2 * kSecond));
    t->GetNextKeyTime(out, YTime(3 * kSecond));
    EXPECT_EQ(out, YTime(3 * kSecond));
    // Exactly on a key: the neighbouring keys, not that one.
    t->GetPreviousKeyTime(out, YTime(3 * kSecond), onlyX);
    EXPECT_EQ(out, YTime(2 * kSecond));
    t->GetNextKeyTime(out, YTime(2 * kSecond), onlyX);
    EXPECT_EQ(out, YTime(3 * kSecond));
}

TEST(YFCurveNodeKeys, KeyStateAndRemovalWithTolerance)
{
    NodePtr t = Channel("Lcl Translation");
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            Curve(t.get(), c)->KeyAppend(YTime(i * kSecond), static_cast<float>(i));
    int hint = 0;
    // The state is 2 when all the channels asked about have a key at the time, 1 when some do and
    // 0 when none does. The last two arguments bound the key values that count.
    EXPECT_EQ(t->GetKeyStateAt(YTime(3 * kSecond), &hint, nullptr, 0, -100, 100), 2);
    // 2.95 of the way: key 3 within a tolerance of 0.1, not without it.
    const YTime near3(2 * kSecond + kSecond * 95 / 100);
    EXPECT_EQ(t->GetKeyStateAt(near3, &hint, nullptr, 0, -100, 100), 0);
    EXPECT_EQ(t->GetKeyStateAt(near3, &hint, nullptr, 0.1, -100, 100), 2);
    EXPECT_EQ(t->GetKeyStateAt(near3, &hint, nullptr, 0.1, 3.5, 100), 0); // key 3 holds 3
    Curve(t.get(), 1)->KeySetValue(3, 9.0f);
    EXPECT_EQ(t->GetKeyStateAt(near3, &hint, nullptr, 0.1, 3.5, 100), 1);
    // With no channel selected there is none that lacks a key, so the answer is 2 and not 0.
    const uint8_t none[3] = {0, 0, 0};
    EXPECT_EQ(t->GetKeyStateAt(near3, &hint, none, 0.1, 3.5, 100), 2);

    t->Evaluate(std::vector<double>(3).data(), YTime(kSecond));
    EXPECT_TRUE(t->HasTotalCandidate());
    const uint8_t onlyY[3] = {0, 1, 0};
    // The removal must also drop the total held by the evaluation above, or a later evaluation at
    // that time could answer from keys that are gone.
    EXPECT_TRUE(t->KeyRemoveAt(near3, onlyY, 0.1));
    EXPECT_FALSE(t->HasTotalCandidate());
    EXPECT_EQ(Curve(t.get(), 1)->KeyGetCount(), 3);
    EXPECT_EQ(Curve(t.get(), 0)->KeyGetCount(), 4);
    EXPECT_FALSE(t->KeyRemoveAt(YTime(kSecond / 2), nullptr, 0));
    // The curve removes the keys strictly inside the span.
    t->KeyRemoveBetween(YTime(0), YTime(2 * kSecond));
    EXPECT_EQ(Curve(t.get(), 0)->KeyGetCount(), 3);
}

TEST(YFCurveNodeKeys, KeysFromValues)
{
    NodePtr t = Channel("Lcl Translation");
    const double values[4] = {1, 2, 3, 99};
    // One value is used for each channel, and the returned pointer stands behind the last one
    // used, so nested nodes can read on from there. The 99 must not be consumed.
    EXPECT_EQ(t->KeyAddFromValues(YTime(kSecond), values), values + 3);
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(Curve(t.get(), c)->KeyGetCount(), 1);
        EXPECT_FLOAT_EQ(Curve(t.get(), c)->KeyGetValue(0), static_cast<float>(values[c]));
        EXPECT_EQ(Curve(t.get(), c)->KeyGetInterpolation(0), uint32_t(YFCurveKey::eInterpolationCubic));
        EXPECT_EQ(Curve(t.get(), c)->KeyGetTangentMode(0), uint32_t(YFCurveKey::eTangentAuto));
    }
    // The same time replaces the key.
    t->KeyAddFromValues(YTime(kSecond), values + 1);
    EXPECT_EQ(Curve(t.get(), 0)->KeyGetCount(), 1);
    EXPECT_FLOAT_EQ(Curve(t.get(), 0)->KeyGetValue(0), 2.0f);
}

TEST(YFCurveNodeKeys, AppendWithRotationContinuity)
{
    NodePtr r = Channel("Lcl Rotation");
    const double first[3] = {0, 0, 350};
    r->KeyAppendFromValues(YTime(0), first, false);
    const double next[3] = {0, 0, -5};
    // From 350 the value -5 is 355 degrees away, but a turn more, 355, is just 5 away, so that is
    // what the key gets. The returned pointer still counts the three values given.
    EXPECT_EQ(r->KeyAppendFromValues(YTime(kSecond), next, true), next + 3);
    EXPECT_FLOAT_EQ(Curve(r.get(), 2)->KeyGetValue(1), 355.0f);
    // The first key is brought next to the no-key values.
    NodePtr fresh = Channel("Lcl Rotation");
    // There is no key before this one, so the values are compared with the channel's no-key value
    // of 0: 350 becomes -10.
    fresh->KeyAppendFromValues(YTime(0), first, true);
    EXPECT_FLOAT_EQ(Curve(fresh.get(), 2)->KeyGetValue(0), -10.0f);
    // Without the rule the values go in as given.
    r->KeyAppendFromValues(YTime(2 * kSecond), next, false);
    EXPECT_FLOAT_EQ(Curve(r.get(), 2)->KeyGetValue(2), -5.0f);
    // Order 12 leaves the values.
    NodePtr s = Channel("Lcl Rotation");
    s->SetRotationOrder(12);
    s->KeyAppendFromValues(YTime(0), first, true);
    EXPECT_FLOAT_EQ(Curve(s.get(), 2)->KeyGetValue(0), 350.0f);
    s->KeyAppendFromValues(YTime(kSecond), next, true);
    EXPECT_FLOAT_EQ(Curve(s.get(), 2)->KeyGetValue(1), -5.0f);
}

TEST(YFCurveNodeKeys, AppendWithRotationContinuityOverNestedChannels)
{
    // A rotation node whose "X" channel holds two curves of its own: the
    // children consume four values, taken as given, never read past three.
    NodePtr r = Channel("Lcl Rotation");
    YFCurveNode* x = r->GetChild(0);
    // X's own curve has to go first, as it would take one of the values. Then a and b take 1 and
    // 2, Y takes 3 and Z takes 4.
    x->SetFCurve(nullptr, true);
    x->FindOrCreate("a", true);
    x->FindOrCreate("b", true);
    const double values[4] = {1, 2, 3, 4};
    EXPECT_EQ(r->KeyAppendFromValues(YTime(0), values, true), values + 4);
    EXPECT_FLOAT_EQ(x->GetChild(1)->GetFCurve()->KeyGetValue(0), 2.0f);
    EXPECT_FLOAT_EQ(Curve(r.get(), 2)->KeyGetValue(0), 4.0f);
}

TEST(YFCurveNodeKeys, DefaultValues)
{
    NodePtr t = Channel("Lcl Translation");
    const double values[3] = {4, 5, 6};
    EXPECT_EQ(t->SetDefaultValues(values), values + 3);
    double out[3] = {};
    EXPECT_EQ(t->GetDefaultValues(out), out + 3);
    EXPECT_EQ(std::vector<double>(out, out + 3), std::vector<double>(values, values + 3));
}

TEST(YFCurveNodeKeys, ReplaceKeysOfPlainAndRotationTrees)
{
    NodePtr target = Channel("Lcl Translation");
    NodePtr source = Channel("Lcl Translation");
    for (int i = 0; i < 5; ++i) {
        Curve(target.get(), 0)->KeyAppend(YTime(i * kSecond), 0.0f);
        Curve(source.get(), 0)->KeyAppend(YTime(i * kSecond), 7.0f);
    }
    // Inside the span the source's 7 takes over, while the key at zero seconds, outside it, keeps
    // the target's 0.
    target->ReplaceKeys(source.get(), YTime(kSecond), YTime(3 * kSecond), false, false);
    YFCurve* x = Curve(target.get(), 0);
    EXPECT_FLOAT_EQ(x->Evaluate(YTime(2 * kSecond)), 7.0f);
    EXPECT_FLOAT_EQ(x->Evaluate(YTime(0)), 0.0f);

    NodePtr rotation = Channel("Lcl Rotation");
    NodePtr turned = Channel("Lcl Rotation");
    for (int i = 0; i < 5; ++i) {
        Curve(rotation.get(), 0)->KeyAppend(YTime(i * kSecond), 720.0f);
        Curve(turned.get(), 0)->KeyAppend(YTime(i * kSecond), 5.0f);
    }
    for (int c = 1; c < 3; ++c) {
        Curve(rotation.get(), c)->KeyAppend(YTime(0), 0.0f);
        Curve(turned.get(), c)->KeyAppend(YTime(0), 0.0f);
    }
    // The source's 5 is brought next to the 720 that comes before the span: two whole turns are
    // added, 5 + 720 = 725, the same orientation without a jump back through two turns.
    rotation->ReplaceKeys(turned.get(), YTime(kSecond), YTime(3 * kSecond), false, false);
    // The replaced span is moved by whole turns next to the keys before it.
    EXPECT_NEAR(Curve(rotation.get(), 0)->Evaluate(YTime(2 * kSecond)), 725.0, 1e-3);
}

} // namespace
