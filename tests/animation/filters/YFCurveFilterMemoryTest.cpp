#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurveBlockPool.h"
#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "animation/filters/YFCurveFilterGimbleKiller.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "animation/filters/YFCurveFilterKeySync.h"
#include "animation/filters/YFCurveFilterMatrixConverter.h"
#include "animation/filters/YFCurveFilterResample.h"
#include "animation/filters/YFCurveFilterTimeShiftAndScale.h"
#include "animation/filters/YFCurveFilterUnroll.h"
#include "animation/filters/YFCurveLayerMerge.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"
#include "support/CountingAllocator.h"

using namespace filtertest;

namespace {

const int64_t kSecond = YTime::kTicksPerSecond;

// --- what a tree holds ------------------------------------------------------------------------------

template <class T>
void Put(std::string& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A curve's key records field by field (their padding is not theirs), its
// count, settings and change counter.
std::string CurveBytes(const YFCurve& c)
{
    std::string out;
    Put(out, c.KeyGetCount());
    Put(out, c.GetValue());
    Put(out, c.GetTag());
    Put(out, c.GetPreExtrapolation());
    Put(out, c.GetPostExtrapolation());
    Put(out, c.GetChangeCounter());
    for (int i = 0; i < c.KeyGetCount(); ++i) {
        const YFCurveKey& k = c.GetKey(i);
        Put(out, k.GetValue());
        Put(out, k.GetTime().Get());
        Put(out, k.GetFlags());
        out.append(reinterpret_cast<const char*>(k.GetDataPointer()), 2 * sizeof(float));
        for (int w = 2; w < 6; ++w)
            Put(out, k.GetDataWord(w));
    }
    return out;
}

// Everything a filter or a merge may change in a tree: the shape (names,
// children, layer types and ids, the layer chains) and each curve, in a
// fixed walk order.
struct Snapshot {
    std::string shape;
    std::vector<std::string> curves;
    bool operator==(const Snapshot& o) const { return shape == o.shape && curves == o.curves; }
};

void Take(const YFCurveNode& node, Snapshot& s)
{
    s.shape += node.GetName();
    Put(s.shape, node.GetChildCount());
    Put(s.shape, node.GetLayerType());
    Put(s.shape, node.GetLayerId());
    Put(s.shape, node.GetFCurve() != nullptr);
    if (const YFCurve* c = node.GetFCurve())
        s.curves.push_back(CurveBytes(*c));
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (const YFCurveNode* child = node.GetChild(i))
            Take(*child, s);
    if (const YFCurveNode* layer = node.GetLayer()) {
        s.shape += "|";
        Take(*layer, s);
    }
}

Snapshot Take(const YFCurveNode& root)
{
    Snapshot s;
    Take(root, s);
    return s;
}

// --- inputs --------------------------------------------------------------------------------------------

// Noisy cubic keys, different times on each channel (so that key
// synchronisation inserts keys), a flat run (for the constant key reducer)
// and a turn past 180 degrees (for the rotation filters).
// With `settings`, a tag and an extrapolation: the curve then has the state
// that evaluation keeps from the start; a plain curve makes it on first use.
CurvePtr Channel(int c, bool settings = true)
{
    CurvePtr curve(new YFCurve);
    const int n = 12;
    curve->ReserveKeys(n);
    for (int i = 0; i < n; ++i) {
        const float v = i >= 3 && i < 7 ? 1.0f : static_cast<float>(40.0 * i * (c + 1) + 7.0 * std::sin(i * 1.7 + c));
        curve->KeySet(i, YTime(static_cast<int64_t>(i) * kSecond + c * kSecond / 3), v,
                      YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    }
    curve->KeySetCount(n);
    if (settings) {
        curve->SetTag(3 + c);
        curve->SetPostExtrapolation(YFCurve::eExtrapolationKeepSlope);
    }
    return curve;
}

// "T" whose curves have ten keys one tick apart, then thirty keys one
// second apart: sampling such a curve in place over its whole span writes
// the first samples while many later ones still wait to go in.
Tree DenseThenSparse()
{
    Tree node = MakeTree("T", {"X", "Y", "Z"});
    for (int c = 0; c < 3; ++c) {
        CurvePtr curve(new YFCurve);
        const int n = 40;
        curve->ReserveKeys(n);
        for (int i = 0; i < n; ++i) {
            const int64_t t = i < 10 ? i : (i - 8) * kSecond;
            curve->KeySet(i, YTime(t), static_cast<float>(i * (c + 1)), YFCurveKey::eInterpolationLinear,
                          YFCurveKey::eTangentAuto, 0.0f, 0.0f);
        }
        curve->KeySetCount(n);
        SetChildCurve(*node, c, *curve);
    }
    return node;
}

// "R" (rotation) with channels X, Y, Z.
Tree Rotation()
{
    Tree node = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
    for (int c = 0; c < 3; ++c)
        SetChildCurve(*node, c, *Channel(c));
    return node;
}

// "T" (plain) with channels X, Y, Z.
Tree Translation()
{
    Tree node = MakeTree("T", {"X", "Y", "Z"});
    for (int c = 0; c < 3; ++c)
        SetChildCurve(*node, c, *Channel(c));
    return node;
}

// "T" with channels X, Y, Z of plain curves.
Tree PlainTranslation()
{
    Tree node = MakeTree("T", {"X", "Y", "Z"});
    for (int c = 0; c < 3; ++c)
        SetChildCurve(*node, c, *Channel(c, false));
    return node;
}

// A transform tree T, R, S of a few keys each.
Tree Transform()
{
    Tree root = MakeTree("Node", {});
    const char* names[3] = {"T", "R", "S"};
    for (int p = 0; p < 3; ++p) {
        Tree channel = MakeTree(names[p], {"X", "Y", "Z"}, p == 1 ? YFCurveNode::eLayerRotation : 0);
        for (int i = 0; i < 3; ++i)
            SetChildCurve(*channel, i, *MakeSecondsCurve({1.0f + i, 2.0f * p, 30.0f * i + p}));
        root->AddChild(channel.release());
    }
    return root;
}

// "T" with a second layer (id 1) of other values.
Tree Layered()
{
    Tree node = Translation();
    node->EnableLayers(true);
    node->AddLayer(1);
    for (int c = 0; c < 3; ++c)
        SetChildCurve(*node->GetLayer(), c, *Channel(2 - c));
    return node;
}

// "T" with layers 1 and 3 of other values: a merge into layer 2 makes it
// between them.
Tree LayeredAroundTwo()
{
    Tree node = Translation();
    node->EnableLayers(true);
    node->AddLayer(1);
    node->AddLayer(3);
    for (int c = 0; c < 3; ++c) {
        SetChildCurve(*node->FindLayer(1), c, *Channel(2 - c));
        SetChildCurve(*node->FindLayer(3), c, *Channel((c + 1) % 3));
    }
    return node;
}

// --- one application -------------------------------------------------------------------------------

// What an application answered, and what its filter reported (its text
// kept without asking for memory).
struct Outcome {
    bool result = false;
    bool ranOut = false;
    int code = -1;
    char text[128] = {};
    bool settingsKept = true; // the filter's settings as they were set
};

Outcome Of(const YFCurveFilter& f, bool result)
{
    Outcome o;
    o.result = result;
    o.ranOut = f.RanOutOfMemory();
    o.code = f.GetLastErrorID();
    if (const char* text = f.GetLastErrorString())
        std::strncpy(o.text, text, sizeof o.text - 1);
    return o;
}

// The tree's first `count` curves, depth first.
int Curves(YFCurveNode& node, YFCurve** out, int count)
{
    int found = 0;
    if (YFCurve* c = node.GetFCurve())
        out[found++] = c;
    for (int i = 0; i < node.GetChildCount() && found < count; ++i)
        found += Curves(*node.GetChild(i), out + found, count - found);
    return found;
}

template <class Filter>
Outcome CurveForm(Filter& f, YFCurveNode& root)
{
    YFCurve* curves[2];
    Curves(root, curves, 2);
    return Of(f, f.Apply(*curves[1]));
}

template <class Filter>
Outcome ArrayForm(Filter& f, YFCurveNode& root)
{
    YFCurve* curves[3];
    Curves(root, curves, 3);
    return Of(f, f.Apply(curves, 3));
}

template <class Filter>
Outcome NodeForm(Filter& f, YFCurveNode& root)
{
    return Of(f, f.Apply(root, true));
}

enum Form { eCurve, eArray, eNode };

template <class Filter>
Outcome ApplyForm(Filter& f, Form form, YFCurveNode& root)
{
    return form == eCurve ? CurveForm(f, root) : form == eArray ? ArrayForm(f, root) : NodeForm(f, root);
}

// What the input may hold after running out of memory: exactly what it
// held; or, for forms that filter curves one after another in place, each
// curve as it was, filtered, or (where a filter works in stages) as a
// stage before the last left it; or, for the layer merge, the whole tree
// as it was or merged.
enum Keeps { eUnchanged, eEachCurve, eWholeTree };

struct Case {
    const char* name;
    Tree (*make)();
    Outcome (*apply)(YFCurveNode& root, Form form);
    Form form;
    Keeps keeps;
    int code;         // of the out-of-memory failure (-1: the merge, which has no error holder)
    const char* text; // its text
    // Stages of the filter (each applied to a fresh input) whose curves may
    // also be left after running out of memory; null when there are none.
    Outcome (*stages[2])(YFCurveNode& root, Form form) = {nullptr, nullptr};
    // Asks for memory only where it can do without (nothrow: a curve's
    // change record): it never runs out.
    bool neverRunsOut = false;
};

Outcome KeyReducer(YFCurveNode& root, Form form, bool synchronize)
{
    YFCurveFilterKeyReducer f;
    f.SetPrecision(0.5);
    f.SetSynchronizeKeys(synchronize);
    return ApplyForm(f, form, root);
}

Outcome KeyReducerSynchronizing(YFCurveNode& root, Form form) { return KeyReducer(root, form, true); }
Outcome KeyReducerAlone(YFCurveNode& root, Form form) { return KeyReducer(root, form, false); }

Outcome ConstantKeyReducer(YFCurveNode& root, Form form)
{
    YFCurveFilterConstantKeyReducer f;
    f.SetValueThreshold(0.5);
    return ApplyForm(f, form, root);
}

Outcome Unroll(YFCurveNode& root, Form form)
{
    YFCurveFilterUnroll f;
    f.SetStartTime(YTime(kSecond));
    return ApplyForm(f, form, root);
}

Outcome GimbleKiller(YFCurveNode& root, Form form)
{
    YFCurveFilterGimbleKiller f;
    return ApplyForm(f, form, root);
}

Outcome Resample(YFCurveNode& root, Form form)
{
    YFCurveFilterResample f;
    f.SetPeriod(YTime(kSecond / 4));
    f.SetStartTime(YTime(kSecond));
    f.SetStopTime(YTime(5 * kSecond));
    f.SetKeepSlopes(true);
    return ApplyForm(f, form, root);
}

Outcome ResampleWhole(YFCurveNode& root, Form form)
{
    YFCurveFilterResample f;
    f.SetPeriod(YTime(kSecond / 4));
    return ApplyForm(f, form, root);
}

Outcome TimeShift(YFCurveNode& root, Form form)
{
    YFCurveFilterTimeShiftAndScale f;
    f.SetShift(YTime(kSecond / 2));
    f.SetScale(2.0);
    return ApplyForm(f, form, root);
}

Outcome KeySync(YFCurveNode& root, Form form)
{
    YFCurveFilterKeySync f;
    return ApplyForm(f, form, root);
}

void SetMatrices(YFCurveFilterMatrixConverter& f)
{
    YMathMatrix m;
    MatrixSetTranslation(m, 1.0, 2.0, 3.0);
    f.SetSourceMatrix(1, m);
    f.SetDestinationMatrix(2, m);
    f.SetSamplingPeriod(YTime(kSecond / 2));
}

Outcome MatrixConverter(YFCurveNode& root, Form form)
{
    YFCurveFilterMatrixConverter f;
    SetMatrices(f);
    f.SetUnrollRotations(false);
    f.SetReduceConstantKeys(false);
    const YMathMatrix before = f.GetDestinationMatrix(2);
    Outcome o = ApplyForm(f, form, root);
    // Its settings are back whatever happened.
    const YMathMatrix after = f.GetDestinationMatrix(2);
    o.settingsKept = std::memcmp(&before, &after, sizeof before) == 0;
    return o;
}

Outcome MatrixConverterWithPostSteps(YFCurveNode& root, Form form)
{
    YFCurveFilterMatrixConverter f;
    SetMatrices(f);
    return ApplyForm(f, form, root);
}

Outcome MatrixConverterUnrolling(YFCurveNode& root, Form form)
{
    YFCurveFilterMatrixConverter f;
    SetMatrices(f);
    f.SetReduceConstantKeys(false);
    return ApplyForm(f, form, root);
}

Outcome Merge(YFCurveNode& root, uint32_t flags, int layerId, const std::vector<int>* ids)
{
    MergeLayers(&root, ids, layerId, flags, YTime(0), YTime(4 * kSecond), YTime(kSecond / 2), nullptr, nullptr, false,
                nullptr);
    return {};
}

Outcome MergeAsTheReaderDoes(YFCurveNode& root, Form) { return Merge(root, eLayerMergeReplaceCurves, 0, nullptr); }

Outcome MergeRemovingIntoSpan(YFCurveNode& root, Form)
{
    static const std::vector<int> ids = {0, 1};
    return Merge(root, eLayerMergeRemoveLayers | eLayerMergeIntoSpan, 1, &ids);
}

Outcome MergeResettingIntoNewLayer(YFCurveNode& root, Form)
{
    static const std::vector<int> ids = {1};
    return Merge(root, eLayerMergeResetLayers | eLayerMergeReplaceCurves, 2, &ids);
}

// Layer 2, listed for the reset, is not there yet: nothing is reset, and
// the layer is made between layers 1 and 3 when the results are written.
Outcome MergeResettingIntoNewMiddleLayer(YFCurveNode& root, Form)
{
    static const std::vector<int> ids = {2};
    return Merge(root, eLayerMergeResetLayers | eLayerMergeReplaceCurves, 2, &ids);
}

// Layers 0, 1 and 3 merged into layer 2, which the merge makes between
// layers 1 and 3 before it writes: in place of its curves, or over the span.
Outcome MergeIntoNewMiddleLayer(YFCurveNode& root, uint32_t flags)
{
    static const std::vector<int> ids = {0, 1, 3};
    return Merge(root, flags, 2, &ids);
}

Outcome MergeReplacingIntoNewMiddleLayer(YFCurveNode& root, Form)
{
    return MergeIntoNewMiddleLayer(root, eLayerMergeReplaceCurves);
}

Outcome MergeIntoSpanOfNewMiddleLayer(YFCurveNode& root, Form)
{
    return MergeIntoNewMiddleLayer(root, eLayerMergeIntoSpan);
}

Outcome MergeSnapping(YFCurveNode& root, Form)
{
    YLayerMergeOptions options;
    options.mSnapToKeys = true;
    MergeLayers(&root, nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(4 * kSecond), YTime(kSecond / 2),
                nullptr, nullptr, false, &options);
    return {};
}

// The gimbal killer for the curve "form", the unroll filter for the others.
Outcome ImportRotationFilter(YFCurveNode& root, Form form)
{
    SetImportRotationFilter(form == eCurve ? 1 : 2);
    ApplyImportRotationFilter(root, YTime(0), YTime(8 * kSecond));
    SetImportRotationFilter(0);
    return {};
}

const char* const kReducerText = "KeyReducer, No key were changed by filter.";
const char* const kSyncText = "KeySyncFilter, No key were changed by filter.";
const char* const kUnrollText = "Unroll Filter, No key were changed by filter.";
const char* const kShiftText = "TimeShiftAndScaleFilter, No key were changed by filter.";
const char* const kConverterText = "MatrixConverter, No key were changed by filter.";

const Case kCases[] = {
    {"key reducer, curve", Translation, KeyReducerSynchronizing, eCurve, eUnchanged, 1, kReducerText},
    {"key reducer, array", Translation, KeyReducerSynchronizing, eArray, eEachCurve, 1, kReducerText,
     {KeyReducerAlone}},
    {"key reducer, node", Translation, KeyReducerSynchronizing, eNode, eEachCurve, 1, kReducerText,
     {KeyReducerAlone}},
    {"constant key reducer, curve", Translation, ConstantKeyReducer, eCurve, eUnchanged, 1, "Left unchanged"},
    {"constant key reducer, array", Translation, ConstantKeyReducer, eArray, eEachCurve, 1, "Left unchanged"},
    {"constant key reducer, node", Translation, ConstantKeyReducer, eNode, eEachCurve, 1, "Left unchanged"},
    {"constant key reducer, plain curve", PlainTranslation, ConstantKeyReducer, eCurve, eUnchanged, 1,
     "Left unchanged"},
    {"unroll, curve", Rotation, Unroll, eCurve, eUnchanged, 1, kUnrollText},
    {"unroll, array", Rotation, Unroll, eArray, eUnchanged, 1, kUnrollText},
    {"unroll, node", Rotation, Unroll, eNode, eUnchanged, 1, kUnrollText},
    {"gimbal killer, curve", Rotation, GimbleKiller, eCurve, eUnchanged, 1, "Left unchanged"},
    {"gimbal killer, array", Rotation, GimbleKiller, eArray, eUnchanged, 1, "Left unchanged"},
    {"gimbal killer, node", Rotation, GimbleKiller, eNode, eUnchanged, 1, "Left unchanged"},
    {"resample, curve", Translation, Resample, eCurve, eUnchanged, 1, "Bad Interval"},
    {"resample, array", Translation, Resample, eArray, eEachCurve, 1, "Bad Interval"},
    {"resample in place, node", Translation, ResampleWhole, eNode, eEachCurve, 1, "Bad Interval"},
    {"resample in place, dense then sparse keys, curve", DenseThenSparse, ResampleWhole, eCurve, eUnchanged, 1,
     "Bad Interval"},
    {"time shift and scale, curve", Translation, TimeShift, eCurve, eUnchanged, 1, kShiftText, {}, true},
    {"time shift and scale, array", Translation, TimeShift, eArray, eEachCurve, 1, kShiftText, {}, true},
    {"time shift and scale, node", Translation, TimeShift, eNode, eEachCurve, 1, kShiftText, {}, true},
    {"key sync, curve", Translation, KeySync, eCurve, eUnchanged, 1, kSyncText},
    {"key sync, array", Translation, KeySync, eArray, eEachCurve, 1, kSyncText},
    {"key sync, node", Translation, KeySync, eNode, eEachCurve, 1, kSyncText},
    {"matrix converter, curve", Transform, MatrixConverter, eCurve, eUnchanged, 1, kConverterText},
    {"matrix converter, array", Transform, MatrixConverter, eArray, eUnchanged, 1, kConverterText},
    {"matrix converter, node", Transform, MatrixConverter, eNode, eUnchanged, 1, kConverterText},
    {"matrix converter with post-steps, node", Transform, MatrixConverterWithPostSteps, eNode, eEachCurve, 1,
     kConverterText, {MatrixConverter, MatrixConverterUnrolling}},
    {"layer merge, as the reader does", Layered, MergeAsTheReaderDoes, eNode, eWholeTree, -1, nullptr},
    {"layer merge, removing, into a span", Layered, MergeRemovingIntoSpan, eNode, eWholeTree, -1, nullptr},
    {"layer merge, resetting, into a new layer", Layered, MergeResettingIntoNewLayer, eNode, eWholeTree, -1,
     nullptr},
    {"layer merge, snapping", Layered, MergeSnapping, eNode, eWholeTree, -1, nullptr},
    {"layer merge, resetting, into a new layer between two", LayeredAroundTwo, MergeResettingIntoNewMiddleLayer, eNode,
     eWholeTree, -1, nullptr},
    {"layer merge into a new layer between two", LayeredAroundTwo, MergeReplacingIntoNewMiddleLayer, eNode,
     eWholeTree, -1, nullptr},
    {"layer merge into the span of a new layer between two", LayeredAroundTwo, MergeIntoSpanOfNewMiddleLayer, eNode,
     eWholeTree, -1, nullptr},
    {"import rotation filter, gimbal killer", Rotation, ImportRotationFilter, eCurve, eWholeTree, -1, nullptr},
    {"import rotation filter, unroll", Rotation, ImportRotationFilter, eNode, eWholeTree, -1, nullptr},
};

// Whether each curve of `after` is that curve in one of the snapshots.
bool EachCurveOneOf(const Snapshot& after, const std::vector<const Snapshot*>& allowed)
{
    for (const Snapshot* s : allowed)
        if (s->shape != after.shape || s->curves.size() != after.curves.size())
            return false;
    for (size_t i = 0; i < after.curves.size(); ++i) {
        bool found = false;
        for (const Snapshot* s : allowed)
            found = found || s->curves[i] == after.curves[i];
        if (!found)
            return false;
    }
    return true;
}

} // namespace

TEST(YFCurveFilterMemory, RunningOutOfMemoryIsAFailureThatLeavesTheInputWholeInEveryForm)
{
    // The heap runs out after n allocations, for every n up to a run that
    // needs no more. No run throws; a run that ran out answers false with
    // the filter's failure and leaves the input as the case says; a run
    // that did not is the run with all the memory it wants.
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        Tree reference = k.make();
        const Snapshot before = Take(*reference);
        const long made = gBlocksMade.load();
        const Outcome full = k.apply(*reference, k.form);
        const bool allocates = gBlocksMade.load() > made;
        const Snapshot done = Take(*reference);
        ASSERT_FALSE(full.ranOut);
        Snapshot staged[2] = {before, before};
        for (int s = 0; s < 2; ++s) {
            if (k.stages[s]) {
                Tree t = k.make();
                k.stages[s](*t, k.form);
                staged[s] = Take(*t);
            }
        }
        int ranOut = 0;
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 20000);
            Tree input = k.make();
            Outcome o;
            bool threw = false;
            gAllocationsLeft = n;
            try {
                o = k.apply(*input, k.form);
            } catch (...) {
                threw = true;
            }
            const bool spare = gAllocationsLeft.load() > 0;
            gAllocationsLeft = -1;
            ASSERT_FALSE(threw) << n;
            ASSERT_TRUE(o.settingsKept) << n;
            const Snapshot after = Take(*input);
            if (k.code < 0) {
                // The merge reports nothing: it merged or did nothing.
                ASSERT_TRUE(after == done || after == before) << n;
                ranOut += after == before;
            } else if (o.ranOut) {
                ++ranOut;
                ASSERT_FALSE(o.result) << n;
                EXPECT_EQ(o.code, k.code) << n;
                EXPECT_STREQ(o.text, k.text) << n;
                if (k.keeps == eUnchanged)
                    ASSERT_TRUE(after == before) << n;
                else
                    ASSERT_TRUE(EachCurveOneOf(after, {&before, &done, &staged[0], &staged[1]})) << n;
            } else {
                ASSERT_EQ(o.result, full.result) << n;
                ASSERT_EQ(o.code, full.code) << n;
                ASSERT_TRUE(after == done) << n;
            }
            if (spare)
                break;
        }
        // A case that asks for memory ran out at least once.
        if (allocates && !k.neverRunsOut) {
            EXPECT_GT(ranOut, 0);
        }
    }
}

// A filter that ran out of memory, then applied in a form it refuses before
// its work starts, answers for that application: it did not run out. The
// refusals set their failure each their own way: through the filter's
// failure with the code that running out of memory also uses (key sync),
// with another code (unroll, matrix converter), or straight in the error
// holder (gimbal killer).
TEST(YFCurveFilterMemory, ARefusedApplicationDoesNotReportAnEarlierRunOutOfMemory)
{
    struct Row {
        const char* name;
        std::unique_ptr<YFCurveFilter> (*make)();
        Tree (*input)();
        int refusedCode;
    };
    const Row rows[] = {
        {"key sync", [] { return std::unique_ptr<YFCurveFilter>(new YFCurveFilterKeySync); }, Translation, 1},
        {"unroll", [] { return std::unique_ptr<YFCurveFilter>(new YFCurveFilterUnroll); }, Rotation, 2},
        {"gimbal killer", [] { return std::unique_ptr<YFCurveFilter>(new YFCurveFilterGimbleKiller); }, Rotation, 2},
        {"matrix converter", [] { return std::unique_ptr<YFCurveFilter>(new YFCurveFilterMatrixConverter); },
         Transform, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<YFCurveFilter> f = r.make();
        Tree input = r.input();
        YFCurve* curve = nullptr;
        Curves(*input, &curve, 1);
        gAllocationsLeft = 0;
        const bool result = f->Apply(*input, true);
        gAllocationsLeft = -1;
        ASSERT_FALSE(result);
        ASSERT_TRUE(f->RanOutOfMemory());
        EXPECT_FALSE(f->Apply(*curve));
        EXPECT_EQ(f->GetLastErrorID(), r.refusedCode);
        EXPECT_FALSE(f->RanOutOfMemory());
    }
}

// Sampling into a curve whose table is made but whose blocks the pool has
// none for fails and leaves it empty: the room is the blocks', not the
// table's.
TEST(YFCurveFilterMemory, SamplingWithoutKeyBlocksFailsAndWritesNoKey)
{
    using yfcurve::BlockPool;
    CurvePtr source = Channel(0);
    CurvePtr destination(new YFCurve);
    std::vector<void*> held;
    {
        // The pool's first slab makes its tables; then every block it can
        // give is held without letting it grow.
        void* first = nullptr;
        if (BlockPool::Get().Take(&first, 1) == 1)
            BlockPool::Get().Give(&first, 1);
        held.reserve(size_t{1} << 16);
        gFailAllocations = true;
        void* taken[256];
        for (int n = 256; n == 256 && held.size() + 256 <= held.capacity();) {
            n = BlockPool::Get().Take(taken, 256);
            held.insert(held.end(), taken, taken + n);
        }
    }
    const bool sampled = FCurveSample(*source, *destination, YTime(0), YTime(30 * kSecond), YTime(kSecond),
                                      YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, true);
    gFailAllocations = false;
    const int count = destination->KeyGetCount();
    BlockPool::Get().Give(held.data(), static_cast<int>(held.size()));
    ASSERT_LT(held.size(), held.capacity()); // the pool ran dry
    EXPECT_FALSE(sampled);
    EXPECT_EQ(count, 0);
}
