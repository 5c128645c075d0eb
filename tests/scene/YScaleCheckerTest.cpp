// The scaling checker: its start values, which node goes into which list
// for key-less scaling (one table), sampled keys and which sampled fault
// wins, the current take, a take lacking scaling curves, the sampling
// bound, and Reset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "animation/YFCurveNode.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YScaleChecker.h"
#include "scene/node/YMoxNode.h"

namespace {

using scenetest::StandInAttribute;

constexpr int64_t kPeriod = YScaleChecker::kSamplingPeriod;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

YFCurve* ScalingCurve(YMoxTakeNode* take, const char* component)
{
    YFCurveNode* channel = take->GetCurveNode()->Find("Transform/S");
    YFCurveNode* node = channel ? channel->Find(component) : nullptr;
    return node ? node->GetFCurve() : nullptr;
}

void SetScaling(YMoxTakeNode* take, float x, float y, float z)
{
    ScalingCurve(take, "X")->SetValue(x);
    ScalingCurve(take, "Y")->SetValue(y);
    ScalingCurve(take, "Z")->SetValue(z);
}

void AddLinearKey(YFCurve* curve, int64_t ticks, float value)
{
    YFCurveKey key;
    key.Set(YTime(ticks), value, YFCurveKey::eInterpolationLinear, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_GE(curve->KeyAdd(YTime(ticks), key), 0);
}

class YScaleCheckerTest : public ::testing::Test {
protected:
    // A node, a skeleton when asked, with one child when asked.
    YMoxNode* Node(bool skeleton, bool withChild)
    {
        YMoxNode* node = manager.CreateNode("Node");
        if (skeleton) {
            attributes.push_back(std::make_unique<StandInAttribute>(&manager, eMoxAttributeSkeleton));
            EXPECT_EQ(node->SetNodeAttribute(attributes.back().get()), nullptr);
        }
        if (withChild) {
            EXPECT_TRUE(node->AddChild(manager.CreateNode("Child")));
        }
        return node;
    }

    // Declared first: the manager's nodes let go of them before they die.
    std::vector<std::unique_ptr<StandInAttribute>> attributes;
    YMoxObjectManager manager;
};

// A new checker samples every 1/24 second with every test on and a
// tolerance of 2^-52.
TEST_F(YScaleCheckerTest, StartsWithEveryTestOnAndTheSmallestTolerance)
{
    static_assert(YScaleChecker::kSamplingPeriod == 1924423250, "1/24 second");
    const YScaleChecker checker;
    EXPECT_TRUE(checker.GetCheckUnitScale());
    EXPECT_TRUE(checker.GetCheckNegativeScale());
    EXPECT_TRUE(checker.GetCheckNonUniformScale());
    EXPECT_EQ(checker.GetTolerance(), std::ldexp(1.0, -52));
    EXPECT_EQ(checker.GetRoot(), nullptr);
    EXPECT_TRUE(checker.GetNodes().empty());
}

// Which default-take list a node's key-less scaling puts it in.
TEST_F(YScaleCheckerTest, KeylessScalingGoesToTheListOfItsFirstFault)
{
    enum Expect { eNone, eUnit, eNegative, eNonUniform };
    struct Row {
        bool skeleton;
        bool withChild;
        float x, y, z;
        bool unit, negative, nonUniform;
        double tolerance;
        Expect expect;
    };
    const double kDefault = YScaleChecker().GetTolerance();
    const Row rows[] = {
        {false, false, 2, 1, 1, true, true, true, kDefault, eNone},           // a leaf needs no uniform scaling
        {false, true, 2, 1, 1, true, true, true, kDefault, eNonUniform},
        {false, false, -1, -1, -1, true, true, true, kDefault, eNegative},    // negative even on a leaf
        {true, false, -1, -1, -1, true, true, true, kDefault, eNone},         // fails the unit test first
        {true, true, -1, -1, -1, true, true, true, kDefault, eUnit},
        {false, true, 1, 1, 1, true, true, true, kDefault, eNone},
        {false, true, 2, 2, 2, true, false, false, kDefault, eNone},          // unit test on skeletons only
        {true, true, 2, 2, 2, true, false, false, kDefault, eUnit},
        {false, true, 1, 1.0000005f, 1, false, false, true, 1e-6, eNone},
        {false, true, 1, 1.00001f, 1, false, false, true, 1e-6, eNonUniform},
        {false, true, 1, 1.0000005f, 1, false, false, true, kDefault, eNonUniform},
        {false, true, 1, kNaN, 1, false, false, true, kDefault, eNonUniform}, // not a number fails every test
        {false, false, 1, kNaN, 1, false, true, false, kDefault, eNegative},
        {true, true, 1, kNaN, 1, true, true, true, kDefault, eUnit},
        {false, true, 2, -1, 3, false, false, false, kDefault, eNone},        // every test off
    };
    for (const Row& row : rows) {
        YMoxNode* node = Node(row.skeleton, row.withChild);
        SetScaling(node->GetDefaultTakeNode(), row.x, row.y, row.z);
        YScaleChecker checker;
        checker.SetCheckUnitScale(row.unit);
        checker.SetCheckNegativeScale(row.negative);
        checker.SetCheckNonUniformScale(row.nonUniform);
        checker.SetTolerance(row.tolerance);
        checker.Test(node);
        const size_t row_number = &row - rows;
        EXPECT_EQ(checker.GetDefaultTakeUnitScaleNodes().size(), row.expect == eUnit ? 1u : 0u) << row_number;
        EXPECT_EQ(checker.GetDefaultTakeNegativeScaleNodes().size(), row.expect == eNegative ? 1u : 0u) << row_number;
        EXPECT_EQ(checker.GetDefaultTakeNonUniformScaleNodes().size(), row.expect == eNonUniform ? 1u : 0u)
            << row_number;
        EXPECT_TRUE(checker.GetNonUniformScaleNodes().empty()) << row_number;
    }
}

// Samples are taken every 1/24 second from the earliest key: a stretch
// between keys is found only when a sample falls in it.
TEST_F(YScaleCheckerTest, KeysAreSampledEveryPeriodFromTheEarliestKey)
{
    YMoxNode* found = Node(false, true);
    YFCurve* x = ScalingCurve(found->GetDefaultTakeNode(), "X");
    AddLinearKey(x, 0, 1.0f);
    AddLinearKey(x, kPeriod * 3 / 2, 4.0f); // 3 at the sample of time one period
    AddLinearKey(x, kPeriod * 2, 1.0f);
    YMoxNode* missed = Node(false, true);
    YFCurve* z = ScalingCurve(missed->GetDefaultTakeNode(), "Z");
    AddLinearKey(z, 5, 1.0f);
    AddLinearKey(z, 5 + kPeriod / 2, 4.0f); // between the samples 5 and 5 + period
    AddLinearKey(z, 5 + kPeriod, 1.0f);
    YScaleChecker checker;
    EXPECT_TRUE(checker.Test(found));
    EXPECT_FALSE(checker.Test(missed));
    EXPECT_EQ(checker.GetDefaultTakeNonUniformScaleNodes(), std::vector<YMoxNode*>{found});

    // A negative sample ends the sampling with that fault.
    AddLinearKey(ScalingCurve(missed->GetDefaultTakeNode(), "Y"), 5 + 2 * kPeriod, -1.0f);
    EXPECT_TRUE(checker.Test(missed));
    EXPECT_EQ(checker.GetDefaultTakeNegativeScaleNodes(), std::vector<YMoxNode*>{missed});
}

// A non-uniform sample outweighs a not-unit one taken before it: the
// first sample (2, 2, 2) only fails the unit test, the second
// (0.92, 1.08, 0.92) passes it within 0.1 but is not uniform.
TEST_F(YScaleCheckerTest, ANonUniformSampleOutweighsAnEarlierNotUnitOne)
{
    YMoxNode* node = Node(true, true);
    const float later[3] = {0.92f, 1.08f, 0.92f};
    const char* const components[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        YFCurve* curve = ScalingCurve(node->GetDefaultTakeNode(), components[i]);
        AddLinearKey(curve, 0, 2.0f);
        AddLinearKey(curve, kPeriod, later[i]);
    }
    YScaleChecker checker;
    checker.SetTolerance(0.1);
    EXPECT_TRUE(checker.Test(node));
    EXPECT_EQ(checker.GetDefaultTakeNonUniformScaleNodes(), std::vector<YMoxNode*>{node});
    EXPECT_TRUE(checker.GetDefaultTakeUnitScaleNodes().empty());
}

// The current take is checked into its own lists, and only when it is not
// the default take.
TEST_F(YScaleCheckerTest, TheCurrentTakeHasListsOfItsOwn)
{
    YMoxNode* root = Node(false, true);
    YMoxTakeNode* walk = root->AddTakeNode("Walk");
    ASSERT_NE(walk, nullptr);
    SetScaling(walk, 1, 2, 1);
    YScaleChecker checker;
    EXPECT_TRUE(checker.Visit(root).empty());

    ASSERT_TRUE(root->SetCurrentTakeNodeByName("Walk"));
    EXPECT_EQ(checker.Visit(root), std::vector<YMoxNode*>{root});
    EXPECT_EQ(checker.GetNonUniformScaleNodes(), std::vector<YMoxNode*>{root});
    EXPECT_TRUE(checker.GetDefaultTakeNonUniformScaleNodes().empty());

    checker.Reset();
    EXPECT_TRUE(checker.GetNodes().empty());
    EXPECT_TRUE(checker.GetNonUniformScaleNodes().empty());
}

// A take without some of its scaling curves is checked with those it has.
TEST_F(YScaleCheckerTest, MissingScalingCurvesCountAsAbsent)
{
    YMoxNode* node = Node(false, true);
    YMoxTakeNode* take = node->GetDefaultTakeNode();
    YFCurveNode* scaling = take->GetCurveNode()->Find("Transform/S");
    SetScaling(take, 1, 0, 1);
    scaling->DeleteChild(scaling->FindChildByName("Y"));
    YScaleChecker checker;
    EXPECT_FALSE(checker.Test(node));

    AddLinearKey(ScalingCurve(take, "Z"), 0, 1.0f);
    AddLinearKey(ScalingCurve(take, "Z"), kPeriod, 2.0f);
    EXPECT_TRUE(checker.Test(node));
    scaling->DeleteChild(scaling->FindChildByName("X"));
    scaling->DeleteChild(scaling->FindChildByName("Z"));
    EXPECT_FALSE(checker.Test(node));
    EXPECT_EQ(checker.GetDefaultTakeNonUniformScaleNodes(), std::vector<YMoxNode*>{node});
}

// Keys at the ends of the time range are sampled without stepping past
// them, and no span is sampled more than kMaxSamples times.
TEST_F(YScaleCheckerTest, SamplingStopsAtTheLastKeyAndAtTheBound)
{
    struct Row {
        int64_t start, stop, samples;
    };
    constexpr int64_t kMax = YScaleChecker::kMaxSamples;
    const Row rows[] = {
        {5, 4, 0},
        {0, 0, 1},
        {0, kPeriod - 1, 1},
        {0, kPeriod, 2},
        {-kPeriod, kPeriod, 3},
        {0, (kMax - 1) * kPeriod, kMax},
        {0, kMax * kPeriod, kMax},
        {YTime::kMinusInfinite, YTime::kInfinite, kMax},
        {YTime::kInfinite - kPeriod, YTime::kInfinite, 2},
        {YTime::kMinusInfiniteLowest, YTime::kMinusInfiniteLowest + 1, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(YScaleChecker::CountSamples(YTime(row.start), YTime(row.stop)), row.samples) << row.start;

    YMoxNode* node = Node(false, true);
    YFCurve* y = ScalingCurve(node->GetDefaultTakeNode(), "Y");
    AddLinearKey(y, YTime::kInfinite - kPeriod, 1.0f);
    AddLinearKey(y, YTime::kInfinite, 3.0f);
    YScaleChecker checker;
    EXPECT_TRUE(checker.Test(node));
}

} // namespace
