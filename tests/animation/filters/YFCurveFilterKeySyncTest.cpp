/*
 * Checks two filters that rewrite curves in place: one gives a group of curves the same key times,
 * the other shifts and scales key times. Most tests build small curves from time and value pairs,
 * run Apply, then compare the resulting times, values or error ID and text. The randomised test
 * instead compares the sync filter with a slow reference that inserts one key at a time. Refusals
 * matter as much as results, so several tests also confirm that a refused Apply left the keys as
 * they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "animation/filters/YFCurveFilterKeySync.h"
#include "animation/filters/YFCurveFilterTimeShiftAndScale.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

// The synchronisation done one KeyInsert at a time over the whole curve.
void SyncOneKeyAtATime(std::vector<YFCurve*> curves, const std::vector<YTime>& times)
{
    for (YFCurve* c : curves) {
        // The clone is taken before the first insertion, so every value comes from the original
        // shape. Reading from the curve itself would let keys inserted earlier influence the later
        // ones.
        std::unique_ptr<YFCurve> shape(c->Clone(YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite)));
        for (YTime t : times) {
            const int at = c->KeyInsert(t);
            // The value is written explicitly, so the result does not depend on what KeyInsert
            // chose for the new key.
            c->KeySetValue(at, shape->Evaluate(t));
        }
    }
}


} // namespace

// The key at 5 lies halfway between a's 0 and 10 and so takes 5. Curve b has a single key, so it
// reads 7 at all three times.
TEST(YFCurveFilterKeySync, GivesBothCurvesEveryKeyTimeWithTheirOwnValues)
{
    auto a = MakeCurve({{0, 0.0f}, {10, 10.0f}});
    auto b = MakeCurve({{5, 7.0f}});
    YFCurve* curves[] = {a.get(), b.get()};
    YFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.NeedApply(curves, 2));
    // Two keys against one: the difference in counts is reported before any times matter.
    EXPECT_EQ(sync.GetLastErrorID(), 2);
    EXPECT_STREQ(sync.GetLastErrorString(), "KeySyncFilter, Key count is different in the Curves to be filtered.");
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(Times(*a), (std::vector<int64_t>{0, 5, 10}));
    EXPECT_EQ(Times(*b), (std::vector<int64_t>{0, 5, 10}));
    EXPECT_EQ(Values(*a), (std::vector<float>{0.0f, 5.0f, 10.0f}));
    EXPECT_EQ(Values(*b), (std::vector<float>{7.0f, 7.0f, 7.0f}));
    EXPECT_FALSE(sync.NeedApply(curves, 2));
}

// Both curves hold two keys, so the count check passes and the differing second times, 10 and 20,
// give ID 3 instead of ID 2.
TEST(YFCurveFilterKeySync, UnsynchronisedTimesOfEqualCounts)
{
    auto a = MakeCurve({{0, 0.0f}, {10, 1.0f}});
    auto b = MakeCurve({{0, 0.0f}, {20, 2.0f}});
    YFCurve* curves[] = {a.get(), b.get()};
    YFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.NeedApply(curves, 2));
    EXPECT_EQ(sync.GetLastErrorID(), 3);
    EXPECT_STREQ(sync.GetLastErrorString(), "KeySyncFilter, keys are not synchronized.");
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(Times(*a), (std::vector<int64_t>{0, 10, 20}));
    EXPECT_EQ(Times(*b), (std::vector<int64_t>{0, 10, 20}));
    // Halfway from 0 at time 0 to 2 at time 20, b's own curve passes through 1.
    EXPECT_EQ(b->KeyGetValue(1), 1.0f);
}

// Both ends of the span count: the times shared are 5, 7 and 10. Curve a gains 7 and b gains 5 and
// 10, while a's key at 15 stays in place but is not passed on to b.
TEST(YFCurveFilterKeySync, SpanLimitsTheTimesShared)
{
    auto a = MakeCurve({{0, 0.0f}, {5, 1.0f}, {10, 2.0f}, {15, 3.0f}});
    auto b = MakeCurve({{0, 0.0f}, {7, 1.0f}});
    YFCurve* curves[] = {a.get(), b.get()};
    YFCurveFilterKeySync sync;
    sync.SetStartTime(YTime(5));
    sync.SetStopTime(YTime(10));
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(Times(*a), (std::vector<int64_t>{0, 5, 7, 10, 15}));
    EXPECT_EQ(Times(*b), (std::vector<int64_t>{0, 5, 7, 10}));
}

TEST(YFCurveFilterKeySync, SingleCurvesAndLargeGroupsAreRefused)
{
    YFCurveFilterKeySync sync;
    auto a = MakeCurve({{0, 0.0f}});
    EXPECT_FALSE(sync.NeedApply(*a));
    EXPECT_EQ(sync.GetLastErrorID(), 1);
    EXPECT_FALSE(sync.Apply(*a));
    EXPECT_STREQ(sync.GetLastErrorString(), "KeySyncFilter, No key were changed by filter.");
    YFCurve* one[] = {a.get()};
    EXPECT_FALSE(sync.Apply(one, 1));
    EXPECT_FALSE(sync.NeedApply(one, 1));

    std::vector<std::unique_ptr<YFCurve>> owned;
    std::vector<YFCurve*> curves;
    for (int j = 0; j < 21; ++j) {
        owned.push_back(MakeCurve({{j, 1.0f}}));
        curves.push_back(owned.back().get());
    }
    // Drops the error left by the single-curve refusals above, so the checks below start from a
    // clean state.
    sync.GetError().ClearLastError();
    EXPECT_TRUE(sync.Apply(curves.data(), 20));
    // The twenty curves each began with one key at their own time, 0 to 19, so each ends with
    // twenty.
    EXPECT_EQ(curves[0]->KeyGetCount(), 20);
    EXPECT_FALSE(sync.Apply(curves.data(), 21));
    EXPECT_EQ(sync.GetLastErrorID(), 4);
    EXPECT_STREQ(sync.GetLastErrorString(), "KeySyncFilter, Curve count is too mush. No support above 20 curves..");
    // The last curve was not in the group of 20 and still has its one key, so the refused call
    // inserted nothing into it.
    EXPECT_EQ(curves[20]->KeyGetCount(), 1);
    EXPECT_TRUE(sync.NeedApply(curves.data(), 21)); // examines any count
}

TEST(YFCurveFilterKeySync, KeysInsertedInOnePassMatchSingleInsertions)
{
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<YFCurve>> mine, theirs;
        std::vector<YTime> all;
        for (int j = 0; j < 3; ++j) {
            auto c = std::make_unique<YFCurve>();
            // n runs from 0 to 39, so a curve without keys can be among the three.
            const int n = static_cast<int>(random() % 40);
            int64_t t = static_cast<int64_t>(random() % 3000);
            for (int i = 0; i < n; ++i) {
                c->KeyAppend(YTime(t), static_cast<float>(random() % 100) * 0.1f);
                all.push_back(YTime(t));
                // Picks 4 to 7 leave the key as appended, so about half the keys keep their
                // defaults and the others vary in tangent mode, interpolation, TCB settings or
                // slope data.
                const uint32_t pick = random() % 8;
                if (pick == 0)
                    c->KeySetTangentMode(i, YFCurveKey::eTangentUser);
                else if (pick == 1)
                    c->KeySetInterpolation(i, YFCurveKey::eInterpolationLinear);
                else if (pick == 2)
                    c->KeySetTCB(i, YTime(t), c->KeyGetValue(i), 0.2f, 0.1f, -0.3f);
                else if (pick == 3)
                    c->KeySetDataFloat(i, 0, 40.0f);
                // The step is at least 1, which keeps the times within a curve strictly ascending,
                // as appending needs.
                t += 1 + static_cast<int64_t>(random() % 1000);
            }
            c->SetValue(1.5f);
            // Copied before either method runs, so both start from identical key records.
            auto copy = std::make_unique<YFCurve>();
            copy->CopyFrom(*c, true);
            mine.push_back(std::move(c));
            theirs.push_back(std::move(copy));
        }
        // unique removes only adjacent duplicates, so the times collected from the three curves
        // must be sorted first.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        std::vector<YFCurve*> a = {mine[0].get(), mine[1].get(), mine[2].get()};
        SyncOneKeyAtATime({theirs[0].get(), theirs[1].get(), theirs[2].get()}, all);
        YFCurveFilterKeySync sync;
        EXPECT_TRUE(sync.Apply(a.data(), 3));
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(SameKeyRecords(*mine[j], *theirs[j])) << "round " << round << " curve " << j;
    }
}

TEST(YFCurveFilterKeySync, EachCurveAnnouncesTheChangeOnce)
{
    auto a = MakeCurve({{0, 0.0f}, {10, 1.0f}, {20, 2.0f}});
    auto b = MakeCurve({{-5, 0.0f}, {5, 1.0f}, {30, 2.0f}, {40, 2.0f}});
    int calls = 0;
    a->AddChangeCallback([](YFCurve*, YFCurveEventRecord*, void* data) { ++*static_cast<int*>(data); }, &calls);
    YFCurve* curves[] = {a.get(), b.get()};
    YFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.Apply(curves, 2));
    // Curve a keeps its three keys and gains -5, 5, 30 and 40. Four insertions must still reach
    // the callback as one change.
    EXPECT_EQ(a->KeyGetCount(), 7);
    EXPECT_EQ(calls, 1);
}

TEST(YFCurveFilterTimeShiftAndScale, ShiftsThenScales)
{
    YFCurveFilterTimeShiftAndScale f;
    EXPECT_EQ(f.GetStartTime().Get(), 0); // never reset: the span is not used
    EXPECT_STREQ(f.GetName(), "TimeShiftAndScaleFilter");

    auto a = MakeCurve({{0, 0.0f}, {100, 1.0f}});
    f.SetShift(YTime(10));
    EXPECT_TRUE(f.Apply(*a));
    EXPECT_EQ(Times(*a), (std::vector<int64_t>{10, 110}));

    auto b = MakeSecondsCurve({0.0f, 1.0f});
    // The filter object is reused, so the earlier shift of 10 has to be cleared before scaling is
    // tested alone.
    f.SetShift(YTime(0));
    f.SetScale(2.0);
    EXPECT_TRUE(f.Apply(*b));
    EXPECT_EQ(Times(*b), (std::vector<int64_t>{0, 2 * YTime::kTicksPerSecond}));

    auto c = MakeSecondsCurve({0.0f, 1.0f});
    f.SetScale(-1.0);
    // With a shift of 0 and a scale that is not applied, no key would move, and that counts as a
    // failure with ID 1.
    EXPECT_FALSE(f.Apply(*c));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_STREQ(f.GetLastErrorString(), "TimeShiftAndScaleFilter, No key were changed by filter.");
    EXPECT_EQ(Times(*c), (std::vector<int64_t>{0, YTime::kTicksPerSecond}));

    f.SetShift(YTime(YTime::kTicksPerSecond)); // a scale of 0 or below only shifts
    EXPECT_TRUE(f.Apply(*c));
    EXPECT_EQ(Times(*c), (std::vector<int64_t>{YTime::kTicksPerSecond, 2 * YTime::kTicksPerSecond}));

    YFCurve empty;
    EXPECT_FALSE(f.Apply(empty));
    // An empty curve makes Apply return false with a message, yet the error ID is 0.
    EXPECT_EQ(f.GetLastErrorID(), 0);
    EXPECT_STREQ(f.GetLastErrorString(), "TimeShiftAndScaleFilter, No key to be filtered.");
}

// Scaled by 0.1, the times 1, 2 and 3 would all fall on tick 0. They are held one tick apart
// instead, while 1000 has room and becomes 100.
TEST(YFCurveFilterTimeShiftAndScale, ScalingDownKeepsKeysApart)
{
    auto a = MakeCurve({{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {1000, 4.0f}});
    YFCurveFilterTimeShiftAndScale f;
    f.SetScale(0.1);
    EXPECT_TRUE(f.Apply(*a));
    EXPECT_EQ(Times(*a), (std::vector<int64_t>{0, 1, 2, 3, 100}));
}

TEST(YFCurveFilterTimeShiftAndScale, KeysThatWouldLeaveTheTimeRangeChangeNothing)
{
    // Two keys scaled past plus infinity, or shifted past either end.
    auto a = MakeSecondsCurve({0.0f, 1.0f, 2.0f});
    // Key 1 lies after key 2 until the next line moves key 2 further out, so the curve is back in
    // time order before Apply.
    a->KeySetTime(1, Seconds(1.0e8));
    a->KeySetTime(2, Seconds(1.5e8));
    const std::vector<int64_t> before = Times(*a);
    YFCurveFilterTimeShiftAndScale f;
    f.SetScale(100.0);
    EXPECT_FALSE(f.Apply(*a));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_STREQ(f.GetLastErrorString(), "TimeShiftAndScaleFilter, Keys would leave the time range.");
    EXPECT_EQ(Times(*a), before);

    f.SetScale(1.0);
    // One key out of range is enough to refuse them all. Adding kInfinite - 10 keeps the key at 0
    // in range but not the later ones; adding kMinusInfinite puts the key at 0 on the limit
    // itself.
    for (int64_t shift : {YTime::kInfinite - 10, YTime::kMinusInfinite}) {
        f.SetShift(YTime(shift));
        EXPECT_FALSE(f.Apply(*a)) << shift;
        EXPECT_EQ(f.GetLastErrorID(), 1);
        EXPECT_EQ(Times(*a), before);
    }
    // Up to the last finite tick is fine.
    auto b = MakeCurve({{0, 0.0f}, {10, 1.0f}});
    // The later key lands on 10 + kInfinite - 11 = kInfinite - 1, one tick short of the limit.
    f.SetShift(YTime(YTime::kInfinite - 11));
    EXPECT_TRUE(f.Apply(*b));
    EXPECT_EQ(Times(*b), (std::vector<int64_t>{YTime::kInfinite - 11, YTime::kInfinite - 1}));
}

TEST(YFCurveFilterKeySync, NodeFormTakesTheChildrensCurvesUpToTwenty)
{
    for (int children : {20, 21}) {
        Tree node = MakeTree("Group", {});
        for (int j = 0; j < children; ++j) {
            YFCurveNode* c = YFCurveNode::Create("C", nullptr);
            // release() gives up the test's ownership of the curve as it is handed to the node.
            c->SetFCurve(MakeCurve({{j, 1.0f}}).release(), true);
            node->AddChild(c);
        }
        YFCurveFilterKeySync sync;
        if (children == 20) {
            EXPECT_TRUE(sync.NeedApply(*node, false));
            EXPECT_TRUE(sync.Apply(*node, false));
            EXPECT_EQ(node->GetChild(7)->GetFCurve()->KeyGetCount(), 20);
            EXPECT_FALSE(sync.NeedApply(*node, false));
        } else {
            // Unlike the array form, which examines 21 curves and returns true, the node form
            // refuses them already in NeedApply.
            EXPECT_FALSE(sync.NeedApply(*node, false));
            EXPECT_EQ(sync.GetLastErrorID(), 4);
            EXPECT_FALSE(sync.Apply(*node, false));
            EXPECT_EQ(sync.GetLastErrorID(), 4);
            EXPECT_EQ(node->GetChild(7)->GetFCurve()->KeyGetCount(), 1);
        }
    }
}

// Both children move by the same 10 ticks, 0 to 10 and 5 to 15, so one Apply on the parent reaches
// each child's curve.
TEST(YFCurveFilterTimeShiftAndScale, NodeFormShiftsEveryCurve)
{
    Tree node = MakeTree("T", {"X", "Y"});
    SetChildCurve(*node, 0, *MakeCurve({{0, 1.0f}}));
    SetChildCurve(*node, 1, *MakeCurve({{5, 1.0f}}));
    YFCurveFilterTimeShiftAndScale f;
    f.SetShift(YTime(10));
    EXPECT_TRUE(f.Apply(*node, true));
    EXPECT_EQ(Times(*node->GetChild(0)->GetFCurve()), (std::vector<int64_t>{10}));
    EXPECT_EQ(Times(*node->GetChild(1)->GetFCurve()), (std::vector<int64_t>{15}));
}

// Times 0 and 1 are distinct even though only one tick separates them, so b must receive both.
TEST(YFCurveFilterKeySync, KeysOneTickApartAreSharedToo)
{
    auto a = MakeCurve({{0, 0.0f}, {1, 1.0f}});
    auto b = MakeCurve({{5, 2.0f}});
    YFCurve* curves[] = {a.get(), b.get()};
    YFCurveFilterKeySync sync;
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(Times(*a), (std::vector<int64_t>{0, 1, 5}));
    EXPECT_EQ(Times(*b), (std::vector<int64_t>{0, 1, 5}));
}
