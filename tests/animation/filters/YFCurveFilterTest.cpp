/*
 * Checks the behavior that curve filters share, then the free functions that inspect, compare and
 * convert curves. A probe filter counts its per-curve calls, so the tests can see how the array
 * and node forms fan out to single curves and keep going past a failure. Filter errors live in
 * each filter object, while the utility functions report through one shared error object, which
 * tests clear before they read an ID from it. The last test pins each filter's name and message
 * table, since error IDs are positions in that table.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>
#include <string>

#include "animation/filters/YFCurveFilter.h"
#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "animation/filters/YFCurveFilterGimbleKiller.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "animation/filters/YFCurveFilterKeySync.h"
#include "animation/filters/YFCurveFilterMatrixConverter.h"
#include "animation/filters/YFCurveFilterResample.h"
#include "animation/filters/YFCurveFilterTimeShiftAndScale.h"
#include "animation/filters/YFCurveFilterUnroll.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

// Error IDs index this table, so Fail(0, ...) refers to "No key". The length handed to the base
// constructor has to match the number of entries.
const char* const kProbeMessages[] = {"No key", "Left unchanged"};

// A filter that records its per-curve calls and fails on curves without keys.
class ProbeFilter : public YFCurveFilter {
public:
    ProbeFilter() : YFCurveFilter("Probe", kProbeMessages, 2) { Reset(); }
    using YFCurveFilter::Apply;
    // Overriding one overload would hide the base class's others, hence the using declaration
    // above.
    bool Apply(YFCurve& curve) override
    {
        // Counted before the key check, so a curve that fails still shows up in the total.
        ++mCalls;
        if (curve.KeyGetCount() == 0) {
            // The ID selects the table entry, while the text is stored separately:
            // GetLastErrorString gives back this longer sentence, not "No key".
            Fail(0, "Probe, No key to be filtered.");
            return false;
        }
        return true;
    }
    // The default walks the array and comes back to the single-curve Apply above, which is where
    // mCalls grows.
    bool Apply(YFCurve** curves, int count) override { return ApplyCurvesDefault(curves, count); }
    bool Apply(YFCurveNode& node, bool recursive) override { return ApplyNodeDefault(node, recursive); }
    // Accumulates over the filter's lifetime; a test that applies twice has to zero it in between.
    int mCalls = 0;
};

const int64_t kMinus = YTime::kMinusInfinite;
const int64_t kPlus = YTime::kInfinite;

} // namespace

TEST(YFCurveFilter, NewFilterSpansAllTimeAndResetReopensIt)
{
    YFCurveFilterConstantKeyReducer filter;
    EXPECT_EQ(filter.GetStartTime().Get(), kMinus);
    EXPECT_EQ(filter.GetStopTime().Get(), kPlus);
    filter.SetStartTime(YTime(5));
    filter.SetStopTime(YTime(50));
    EXPECT_EQ(filter.GetStartTime().Get(), 5);
    filter.Reset();
    EXPECT_EQ(filter.GetStartTime().Get(), kMinus);
    EXPECT_EQ(filter.GetStopTime().Get(), kPlus);
    EXPECT_STREQ(filter.GetName(), "Constant Key Reducer");
}

// The start key is the last key at or before the start time, less one, held at 0: time 15 lies
// after key 1, which gives 0, and time 30 is on key 3, which gives 2. The stop key is exclusive,
// one past the last key at or before the stop time: 25 lies after key 2, which gives 3.
TEST(YFCurveFilter, StartAndStopKeysKeepOneKeyOfMarginBeforeTheSpan)
{
    auto c = MakeCurve({{0, 0.0f}, {10, 1.0f}, {20, 2.0f}, {30, 3.0f}});
    ProbeFilter f;
    struct Case {
        int64_t start, stop;
        int startKey, stopKey;
    } cases[] = {
        {20, 20, 1, 3},        // on key 2: one key of margin; stop on key 2
        {-5, 100, 0, 4},       // before the first key, after the last
        {15, 25, 0, 3},        // between keys 1 and 2 / 2 and 3
        {kMinus, kPlus, 0, 4}, // open span
        {30, 30, 2, 4},
    };
    for (const Case& k : cases) {
        f.SetStartTime(YTime(k.start));
        f.SetStopTime(YTime(k.stop));
        EXPECT_EQ(f.GetStartKey(*c), k.startKey) << k.start;
        EXPECT_EQ(f.GetStopKey(*c), k.stopKey) << k.stop;
    }
    // Without keys both bounds are -1, so a loop from start to stop visits nothing.
    YFCurve empty;
    EXPECT_EQ(f.GetStartKey(empty), -1);
    EXPECT_EQ(f.GetStopKey(empty), -1);
}

// The curve without keys sits in the middle, so three calls prove that the walk goes on after a
// failure. The result is true all the same, and the later success does not wipe the error: a
// caller learns of a failed curve only from the last error.
TEST(YFCurveFilter, ArrayFormVisitsEveryCurveAndAnswersTrue)
{
    auto a = MakeCurve({{0, 1.0f}});
    YFCurve b;
    auto c = MakeCurve({{0, 1.0f}});
    YFCurve* curves[] = {a.get(), &b, c.get()};
    ProbeFilter f;
    EXPECT_TRUE(f.Apply(curves, 3));
    EXPECT_EQ(f.mCalls, 3);
    EXPECT_EQ(f.GetLastErrorID(), 0);
    EXPECT_STREQ(f.GetLastErrorString(), "Probe, No key to be filtered.");
    EXPECT_TRUE(f.NeedApply(b));
    EXPECT_TRUE(f.NeedApply(curves, 3));
}

// Both functions OR together the bits of the keys' types. A mixture still answers true but also
// reports ID 1, so the return value alone does not say that the type is single.
TEST(YFCurveFilterUtility, InterpolationAndTangentUnions)
{
    auto c = MakeCurve({{0, 0.0f}, {10, 1.0f}});
    c->KeySetInterpolation(1, YFCurveKey::eInterpolationCubic);
    uint32_t type = 0;
    // The error object outlives each test, so a leftover error would otherwise be read as this
    // call's.
    GetFilterUtilityError().ClearLastError();
    EXPECT_TRUE(FCurveGetInterpolationType(type, *c));
    // Cubic alone is 8, as checked further down; the linear key adds 4, giving 12.
    EXPECT_EQ(type, 12u);
    EXPECT_EQ(GetFilterUtilityErrorID(), 1);
    EXPECT_STREQ(GetFilterUtilityErrorString(), "YFCurveFilter, No single interpolation type.");

    auto same = MakeCurve({{0, 0.0f}, {10, 1.0f}}, YFCurveKey::eInterpolationCubic);
    same->KeySetTangentMode(1, YFCurveKey::eTangentUser);
    uint32_t mode = 0;
    GetFilterUtilityError().ClearLastError();
    EXPECT_TRUE(FCurveGetTangentMode(mode, *same));
    EXPECT_EQ(mode, 0x500u);
    EXPECT_STREQ(GetFilterUtilityErrorString(), "YFCurveFilter, No single tangeant mode.");

    GetFilterUtilityError().ClearLastError();
    EXPECT_TRUE(FCurveGetInterpolationType(type, *same));
    EXPECT_EQ(type, 8u);
    EXPECT_EQ(GetFilterUtilityErrorID(), -1); // one type: nothing reported

    YFCurve empty;
    // A junk start value shows that the call writes 0 even when it returns false.
    type = 99;
    EXPECT_FALSE(FCurveGetInterpolationType(type, empty));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(GetFilterUtilityErrorID(), 0);
    EXPECT_STREQ(GetFilterUtilityErrorString(), "YFCurveFilter, No key to be filtered.");
    // The table text for an ID differs from the sentence stored with the last error, which is why
    // both are checked.
    EXPECT_STREQ(GetFilterUtilityError().GetErrorString(1), "Multiple interpolation or tangeants types");
}

// Curves without keys compare by their value. With keys, time, value and slope data each have to
// match; every change below is made to one curve alone, and the copy or the restored slope in
// between keeps one difference from hiding another.
TEST(YFCurveFilterUtility, CurveEquality)
{
    YFCurve a, b;
    a.SetValue(2.0f);
    b.SetValue(2.0f);
    EXPECT_TRUE(FCurveIsEqual(a, b));
    b.SetValue(2.5f);
    EXPECT_FALSE(FCurveIsEqual(a, b));

    auto c = MakeCurve({{0, 0.0f}, {10, 1.0f}, {20, 3.0f}}, YFCurveKey::eInterpolationCubic);
    YFCurve d;
    d.CopyFrom(*c, true);
    EXPECT_TRUE(FCurveIsEqual(*c, d));
    d.KeySetLeftTangentWeight(1, 0.2f); // weights are not compared
    d.KeySetLeftWeighted(1, true);
    EXPECT_TRUE(FCurveIsEqual(*c, d));
    d.KeySetTime(1, YTime(11));
    EXPECT_FALSE(FCurveIsEqual(*c, d));

    d.CopyFrom(*c, true);
    c->KeySetTangentMode(1, YFCurveKey::eTangentUser);
    d.KeySetTangentMode(1, YFCurveKey::eTangentUser);
    // A slope stored in data slot 0 counts for user keys, so both curves get the same one before
    // it is varied.
    c->KeySetDataFloat(1, 0, 1.0f);
    d.KeySetDataFloat(1, 0, 1.0f);
    EXPECT_TRUE(FCurveIsEqual(*c, d));
    d.KeySetDataFloat(1, 0, 1.5f);
    EXPECT_FALSE(FCurveIsEqual(*c, d));
    d.KeySetDataFloat(1, 0, 1.0f);
    // Near 3 a float step is about 2.4e-7, so this moves the value by roughly four steps, enough
    // to make the curves differ: the comparison does not forgive even that.
    d.KeySetValue(2, 3.0f + 1e-6f);
    EXPECT_FALSE(FCurveIsEqual(*c, d));
}

// Each key but the last gets its own kind, with key 2 left as the auto one, so a key put in the
// wrong bin shows up as a 0 or a 2.
TEST(YFCurveFilterUtility, CountsKeysByType)
{
    auto c = MakeCurve({{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {4, 0.0f}, {5, 0.0f}, {6, 0.0f}, {7, 0.0f}},
                       YFCurveKey::eInterpolationCubic);
    c->KeySetInterpolation(0, YFCurveKey::eInterpolationConstant);
    c->KeySetInterpolation(1, YFCurveKey::eInterpolationLinear);
    c->KeySetTangentMode(3, YFCurveKey::eTangentAutoBreak);
    c->KeySetTangentMode(4, YFCurveKey::eTangentUser);
    c->KeySetTangentMode(5, YFCurveKey::eTangentBreak);
    c->KeySetTCB(6, YTime(6), 0.0f);
    c->KeySetTangentMode(7, 0); // no known mode: not counted
    YFCurveKeyTypeCount n;
    // A stale count shows that the function starts from zero: the result is 1, not 10.
    n.mLinear = 9;
    EXPECT_TRUE(FCurveCountKeyTypes(*c, n));
    EXPECT_EQ(n.mConstant, 1);
    EXPECT_EQ(n.mLinear, 1);
    EXPECT_EQ(n.mCubicAuto, 1);
    EXPECT_EQ(n.mCubicAutoBreak, 1);
    EXPECT_EQ(n.mCubicUser, 1);
    EXPECT_EQ(n.mCubicBreak, 1);
    EXPECT_EQ(n.mCubicTCB, 1);
}

// Linear keys cannot become cubic ones directly, so the curve is sampled: one second at
// half-second steps gives 0, 0.5 and 1 s, the end included.
TEST(YFCurveFilterUtility, ConvertKeyTypesSamplesOtherInterpolations)
{
    auto c = MakeSecondsCurve({0.0f, 10.0f});
    YFCurve d;
    FCurveConvertKeyTypes(*c, d, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, Seconds(0.5));
    ASSERT_EQ(d.KeyGetCount(), 3);
    EXPECT_EQ(Times(d), (std::vector<int64_t>{0, Seconds(0.5).Get(), Seconds(1).Get()}));
    EXPECT_EQ(Values(d), (std::vector<float>{0.0f, 5.0f, 10.0f}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.KeyGetInterpolation(i), uint32_t(YFCurveKey::eInterpolationCubic));
        EXPECT_EQ(d.KeyGetTangentMode(i), uint32_t(YFCurveKey::eTangentAuto));
    }
}

// Cubic to cubic keeps the keys instead of sampling; a 0.1 s period over three seconds would have
// given 31. The slopes the auto keys had are written into the user keys.
TEST(YFCurveFilterUtility, ConvertKeyTypesTurnsAutoIntoUserWithTheSameSlopes)
{
    auto c = MakeSecondsCurve({0.0f, 10.0f, 0.0f, 5.0f}, YFCurveKey::eInterpolationCubic);
    YFCurve d;
    FCurveConvertKeyTypes(*c, d, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, Seconds(0.1));
    ASSERT_EQ(d.KeyGetCount(), 4);
    // A segment's slopes are the right one of key i and the left one of key i + 1, so the last key
    // starts no segment and is checked apart.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.KeyGetTangentMode(i), uint32_t(YFCurveKey::eTangentUser));
        EXPECT_NEAR(d.KeyGetRightDerivative(i), c->KeyGetRightDerivative(i), 1e-4);
        EXPECT_NEAR(d.KeyGetLeftDerivative(i + 1), c->KeyGetLeftDerivative(i + 1), 1e-4);
    }
    EXPECT_EQ(d.KeyGetDataFloat(3, 0), 0.0f);
}

TEST(YFCurveFilterUtility, ConvertKeyTypesRefusesPeriodsThatCannotSample)
{
    struct Case {
        int64_t period;
        const char* text;
    } cases[] = {
        {0, "YFCurveFilter, Bad sampling period."},       // never advances
        {1, "YFCurveFilter, Too many keys to sample."}, // billions of samples over a second
    };
    auto c = MakeSecondsCurve({0.0f, 10.0f});
    for (const Case& k : cases) {
        // The destination starts with a key of its own, so a refused conversion can be seen to
        // leave it untouched.
        auto d = MakeCurve({{5, 7.0f}});
        GetFilterUtilityError().ClearLastError();
        FCurveConvertKeyTypes(*c, *d, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, YTime(k.period));
        EXPECT_EQ(GetFilterUtilityErrorID(), 4) << k.period;
        EXPECT_STREQ(GetFilterUtilityErrorString(), k.text);
        EXPECT_EQ(Times(*d), (std::vector<int64_t>{5})) << k.period;
        // Nothing to sample: any period is harmless.
        FCurveConvertKeyTypes(*c, *d, YFCurveKey::eInterpolationLinear, 0, YTime(k.period));
        // Linear to linear is a plain copy, so the period is not looked at and the key at 5 is
        // replaced.
        EXPECT_TRUE(FCurveIsEqual(*c, *d)) << k.period;
    }
}

// Both results are the key's time minus the given time, or 0 when the time is not outside on that
// side: 100 - 40 = 60 before the first key, 200 - 250 = -50 after the last.
TEST(YFCurveFilterUtility, TimeBeforeFirstAndAfterLastKey)
{
    auto c = MakeCurve({{100, 0.0f}, {200, 1.0f}});
    EXPECT_EQ(FCurveGetTimeBeforeFirstKey(*c, YTime(40)).Get(), 60);
    EXPECT_EQ(FCurveGetTimeBeforeFirstKey(*c, YTime(150)).Get(), 0);
    EXPECT_EQ(FCurveGetTimeAfterLastKey(*c, YTime(250)).Get(), -50);
    EXPECT_EQ(FCurveGetTimeAfterLastKey(*c, YTime(150)).Get(), 0);
    YFCurve empty;
    EXPECT_EQ(FCurveGetTimeBeforeFirstKey(empty, YTime(40)).Get(), 0);
    EXPECT_EQ(FCurveGetTimeAfterLastKey(empty, YTime(40)).Get(), 0);
}

TEST(YFCurveFilter, TreeFormVisitsChildrenFirstWhenRecursive)
{
    Tree tree = MakeTree("T", {"X", "Y", "Z"});
    tree->SetFCurve(MakeCurve({{0, 1.0f}}).release(), true);
    tree->GetChild(1)->SetFCurve(new YFCurve, true); // no keys: fails alone
    ProbeFilter f;
    EXPECT_TRUE(f.Apply(*tree, true));
    // Three children and the root itself; the child without keys is counted too and leaves its
    // error behind.
    EXPECT_EQ(f.mCalls, 4);
    EXPECT_EQ(f.GetLastErrorID(), 0);
    f.mCalls = 0;
    EXPECT_TRUE(f.Apply(*tree, false));
    // Without recursion only the root's own curve is filtered.
    EXPECT_EQ(f.mCalls, 1);
    EXPECT_TRUE(f.NeedApply(*tree, true));
}

TEST(YFCurveFilterUtility, SetsTheKeyTypesOfATree)
{
    Tree tree = MakeTree("T", {"X", "Y"});
    tree->SetFCurve(MakeCurve({{0, 1.0f}, {5, 2.0f}}).release(), true);
    FCurveNodeSetKeyTypes(YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, *tree);
    for (YFCurve* c : {tree->GetFCurve(), tree->GetChild(0)->GetFCurve(), tree->GetChild(1)->GetFCurve()}) {
        for (int i = 0; i < c->KeyGetCount(); ++i) {
            EXPECT_EQ(c->KeyGetInterpolation(i), uint32_t(YFCurveKey::eInterpolationCubic));
            EXPECT_EQ(c->KeyGetTangentMode(i), uint32_t(YFCurveKey::eTangentUser));
        }
    }
}

TEST(YFCurveFilter, MessageTablesAreTheFiltersOwn)
{
    struct Case {
        std::unique_ptr<YFCurveFilter> filter;
        const char* name;
        std::vector<const char*> texts;
    };
    // Filled by push_back because a Case owns its filter through a unique_ptr and can only be
    // moved, which an initializer list does not allow.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<YFCurveFilterConstantKeyReducer>(), "Constant Key Reducer",
                     {"No key", "Left unchanged"}});
    cases.push_back({std::make_unique<YFCurveFilterUnroll>(), "Unroll Filter",
                     {"No key", "Left unchanged", "Need rotation curvenode", "Unexepected"}});
    // The same ID means different things per filter: 0 is "Bad Period" here but "No key" in the
    // other tables.
    cases.push_back({std::make_unique<YFCurveFilterResample>(), "FCurve Resample", {"Bad Period", "Bad Interval"}});
    cases.push_back({std::make_unique<YFCurveFilterGimbleKiller>(), "Gimble Killer",
                     {"No key", "Left unchanged", "Not 3 curve", "Not rotation node"}});
    cases.push_back({std::make_unique<YFCurveFilterTimeShiftAndScale>(), "TimeShiftAndScaleFilter",
                     {"No key", "Left unchanged"}});
    cases.push_back({std::make_unique<YFCurveFilterKeyReducer>(), "Bezier Fit/Key Reducer",
                     {"No key", "Left unchanged"}});
    cases.push_back({std::make_unique<YFCurveFilterKeySync>(), "FCurve Key Synchronizer",
                     {"No key", "Left unchanged", "Multiple key count", "Unsynched keys", "Too many curves"}});
    cases.push_back({std::make_unique<YFCurveFilterMatrixConverter>(), "FCurve Matrix Converter",
                     {"No key", "Left unchanged",
                      "Invalid Apply method.  Use YFCurveFilterMatrixConverter::Apply(YFCurveNode&, bool)",
                      "Missing at least a transform YFCurve.  pCurveNode must possess T(x, y, z), R(x, y, z), S(x, "
                      "y, z) YFCurves"}});
    for (const Case& c : cases) {
        EXPECT_STREQ(c.filter->GetName(), c.name);
        // Stops the test on a wrong count, before the loop asks for a text past the end of the
        // table. The texts are compared exactly, spelling included.
        ASSERT_EQ(c.filter->GetError().GetErrorCount(), static_cast<int>(c.texts.size())) << c.name;
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_STREQ(c.filter->GetError().GetErrorString(static_cast<int>(i)), c.texts[i]) << c.name;
        // Goes through std::string because comparing the pointers would compare addresses, not
        // text.
        if (std::string(c.name) != "TimeShiftAndScaleFilter") {
            EXPECT_EQ(c.filter->GetStartTime().Get(), kMinus) << c.name;
            EXPECT_EQ(c.filter->GetStopTime().Get(), kPlus) << c.name;
        }
    }
    const char* utility[] = {"No key", "Multiple interpolation or tangeants types", "Multiple key count",
                             "Unsynched keys", "Left unchanged"};
    ASSERT_EQ(GetFilterUtilityError().GetErrorCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(GetFilterUtilityError().GetErrorString(i), utility[i]);
}
