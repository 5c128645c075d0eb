#include "animation/filters/YFCurveLayerMerge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterGimbleKiller.h"
#include "animation/filters/YFCurveFilterResample.h"
#include "animation/filters/YFCurveFilterRotation.h"
#include "animation/filters/YFCurveFilterUnroll.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"

namespace {

constexpr int kMaxValues = 4; // channels a layer value array holds at most here

YMathMatrix Rotation(const double* e)
{
    YMathMatrix m;
    MatrixSetRotation(m, e[0], e[1], e[2]);
    return m;
}

void WriteAngles(double* out, const YMathMatrix& m)
{
    YMathVector3 v;
    MatrixToEulerXYZ(v, m);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

bool Listed(const std::vector<int>* ids, int id)
{
    return !ids || std::binary_search(ids->begin(), ids->end(), id);
}

constexpr int kBufferValues = kMaxValues * 4; // room of every value buffer here

// The curves of a sub-tree.
int CurveCount(const YFCurveNode& node)
{
    int count = node.GetFCurve() ? 1 : 0;
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (const YFCurveNode* child = node.GetChild(i))
            count += CurveCount(*child);
    return count;
}

// The plain values of one layer node: its curve, or its channels' curves
// (a rotation layer through the node's rotation evaluation). A layer whose
// shape would write more than the buffers hold (a damaged file can give a
// layer more channels than its node) writes nothing and so counts as
// neutral.
double* EvaluateOwnLayer(YFCurveNode& layer, double* values, YTime time, int* hint)
{
    if (std::max(layer.GetValueCount(), CurveCount(layer)) > kBufferValues)
        return values;
    double* out = values;
    if (YFCurve* curve = layer.GetFCurve())
        *out++ = curve->Evaluate(time, hint);
    if (layer.GetLayerType() == YFCurveNode::eLayerRotation && layer.GetChildCount() == 3)
        return layer.EvaluateRotation(out, time, hint, false);
    for (int i = 0; i < layer.GetChildCount(); ++i)
        if (YFCurveNode* child = layer.GetChild(i))
            out = child->EvaluateFCurves(out, time, hint);
    return out;
}

// visit(leaf) on each leaf of a tree (the nodes that carry curves) in
// depth-first order; asks for no memory, so that the merge's writes can
// walk trees after their first change.
template <class Visit>
void ForEachLeaf(YFCurveNode& node, Visit& visit)
{
    if (node.GetChildCount() == 0) {
        visit(node);
        return;
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (YFCurveNode* child = node.GetChild(i))
            ForEachLeaf(*child, visit);
}

// The leaves of a tree in that order.
void Leaves(YFCurveNode& node, std::vector<YFCurveNode*>& out)
{
    auto add = [&out](YFCurveNode& leaf) { out.push_back(&leaf); };
    ForEachLeaf(node, add);
}

// The layer of the chain with the id, made when the chain passes over the
// id; null when every layer's id is smaller. `made` (when given) tells
// whether the answer was made here.
YFCurveNode* LayerForId(YFCurveNode& node, int id, bool* made = nullptr)
{
    YFCurveNode* layer = &node;
    while (layer && layer->GetLayerId() < id)
        layer = layer->GetLayer();
    if (!layer)
        return nullptr;
    if (layer->GetLayerId() > id) {
        node.AddLayer(id);
        YFCurveNode* added = node.FindLayer(id);
        if (made)
            *made = added != nullptr;
        return added;
    }
    return layer;
}

// Every channel curve of the layer holds its neutral value in [start, stop]
// (taken through `neutral`, a curve without keys).
void ResetLayer(YFCurveNode& layer, YTime start, YTime stop, YFCurve& neutral)
{
    int i = 0;
    auto reset = [&](YFCurveNode& leaf) {
        if (YFCurve* curve = leaf.GetFCurve()) {
            neutral.SetValue(static_cast<float>(layer.GetNeutralValue(i)));
            curve->Replace(neutral, start, stop, false, true);
        }
        ++i;
    };
    ForEachLeaf(layer, reset);
}

// Makes the evaluation state of every curve of the tree, its children's
// and its layers' (YFCurve::PrepareEvaluation): editing and evaluating them
// then asks for no memory.
void PrepareCurves(YFCurveNode& node)
{
    if (YFCurve* curve = node.GetFCurve())
        curve->PrepareEvaluation();
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (YFCurveNode* child = node.GetChild(i))
            PrepareCurves(*child);
    if (YFCurveNode* layer = node.GetLayer())
        PrepareCurves(*layer);
}

// LayerForId, for a chain whose curves have their evaluation state: a
// layer made for the id gets that state too, or (out of memory) leaves the
// chain again, which is then as it was, before std::bad_alloc goes on.
YFCurveNode* PreparedLayerForId(YFCurveNode& node, int id)
{
    bool made = false;
    YFCurveNode* layer = LayerForId(node, id, &made);
    if (made) {
        try {
            PrepareCurves(*layer);
        } catch (const std::bad_alloc&) {
            node.DetachLayer(id, true);
            throw;
        }
    }
    return layer;
}

// The warped time; `v` holds the warp's values (sized by the caller).
YTime Warped(YFCurveNode* warp, YTime t, std::vector<double>& v)
{
    if (!warp)
        return t;
    int hint = 0;
    if (warp->EvaluateEx(v.data(), t, &hint, false) == v.data())
        return t;
    YTime out;
    out.SetSecondDouble(v[0]);
    return out;
}

// --- merging, step by step ----------------------------------------------------------------------

// One merge while it samples: the node and its layers, the trees the samples
// go to (merged, and with snapping the snapped one that keeps only the
// samples at layer keys), the source with the layers around the merged id,
// the time warp, and the sample before.
struct MergeSampling {
    YFCurveNode* node = nullptr;
    const std::vector<int>* layerIds = nullptr;
    YFCurveNode* source = nullptr;
    int n = 0; // values a sample has
    YFCurveNodePtr merged;
    YFCurveNodePtr snapped;
    std::vector<YFCurve*> layerCurves; // the layers' channel curves, for snapping
    std::vector<int> layerIndices;     // a key index into each of them
    YFCurveNode* warp = nullptr;
    std::vector<double> warpValues;
    std::vector<YFCurveNode*> below;
    std::vector<YFCurveNode*> above;
    bool rotation = false; // Euler channels kept continuous
    double v[kBufferValues];
    double previous[kBufferValues];
    bool havePrevious = false;
    int hint = 0;
    int sourceHint = 0;
};

// The result trees, the curves snapping follows, the time warp and the
// layers around the id.
void PrepareSampling(MergeSampling& m, bool snap, bool useTimeWarp, int layerId)
{
    YFCurveNode* node = m.node;
    m.merged.reset(node->CloneEx(false, false, false, -1));
    m.merged->EnsureFCurves();
    if (snap) {
        m.snapped.reset(node->CloneEx(false, false, false, -1));
        m.snapped->EnsureFCurves();
        for (YFCurveNode* l = node; l; l = l->GetLayer()) {
            std::vector<YFCurveNode*> leaves;
            Leaves(*l, leaves);
            for (size_t i = 0; i < leaves.size() && i < static_cast<size_t>(kMaxValues); ++i)
                if (YFCurve* c = leaves[i]->GetFCurve())
                    m.layerCurves.push_back(c);
        }
        m.layerIndices.assign(m.layerCurves.size(), 0);
    }
    m.warp = useTimeWarp ? node->GetTimeWarp() : nullptr;
    m.warpValues.resize(m.warp ? static_cast<size_t>(std::max(1, m.warp->GetValueCount())) : 0);
    if (m.source)
        CollectLayersAroundId(*node, m.layerIds, layerId, m.below, m.above);
    m.rotation = m.merged->GetLayerType() == YFCurveNode::eLayerRotation && m.merged->GetChildCount() == 3 &&
                 !m.merged->GetFCurve();
}

// The node's value at t (or, with a source, the value the layer must hold)
// appended as a key to the merged tree, and to the snapped one at a layer
// key.
void SampleAt(MergeSampling& m, YTime t, bool atLayerKey)
{
    const int n = m.n;
    const YTime l = Warped(m.warp, t, m.warpValues);
    if (!m.source) {
        NeutralLayerValues(*m.node, m.v);
        EvaluateLayerChain(*m.node, m.v, l, m.layerIds, &m.hint);
    } else {
        double total[kBufferValues];
        NeutralLayerValues(*m.node, total);
        EvaluateOwnLayer(*m.source, total, l, &m.sourceHint);
        ExtractLayerValue(*m.node, m.v, total, l, m.below, m.above, m.havePrevious ? m.previous : nullptr);
        std::copy(m.v, m.v + n, m.previous);
        m.havePrevious = true;
    }
    for (YFCurveNode* tree : {m.merged.get(), atLayerKey ? m.snapped.get() : nullptr}) {
        if (!tree)
            continue;
        double w[kBufferValues];
        std::copy(m.v, m.v + n, w);
        if (tree->GetChildCount() > 0) {
            if (m.rotation && !m.source) {
                double continuous[3] = {w[0], w[1], w[2]};
                tree->MakeEulerContinuous(continuous, w, t);
                std::copy(continuous, continuous + 3, w);
            }
            tree->KeyAppendFromValues(t, w, false);
        } else if (YFCurve* curve = tree->GetFCurve()) {
            curve->KeyAppend(t, static_cast<float>(w[0]));
        }
    }
}

// Samples the grid start, start + period, ... up to stop; with snapping
// (a window above 0) also the times a window before, on and a window after
// each layer key, each taken once, in time order.
void SampleSpan(MergeSampling& m, YTime start, YTime stop, YTime period, bool snap, YTime window)
{
    YTime next = start;
    bool gridDone = false;
    YTime last(YTime::kMinusInfinite);
    bool any = false;
    YTime key = snap ? GetNextLayerKeyTime(YTime(YTime::kMinusInfinite), m.layerCurves, m.layerIndices)
                     : YTime(YTime::kInfinite);
    for (;;) {
        YTime t = gridDone ? YTime(YTime::kInfinite) : next;
        bool atKey = false;
        while (snap && key != YTime(YTime::kInfinite)) {
            const YTime candidates[3] = {key - window, key, key + window};
            bool found = false;
            for (int c = 0; c < 3; ++c) {
                if ((any && candidates[c] <= last) || candidates[c] < start || candidates[c] > stop)
                    continue;
                if (candidates[c] <= t) {
                    t = candidates[c];
                    atKey = c == 1;
                }
                found = true;
                break;
            }
            if (found)
                break;
            key = GetNextLayerKeyTime(key, m.layerCurves, m.layerIndices);
        }
        if (t == YTime(YTime::kInfinite) || t > stop)
            break;
        SampleAt(m, t, atKey);
        last = t;
        any = true;
        if (!gridDone && t == next) {
            if (stop - next < period)
                gridDone = true; // the next step would pass the stop (or the end of time)
            else
                next += period;
        }
    }
}

// The snapped result's tangents fitted to the samples and its keys refined
// where it misses them, as the options say; it becomes the result unless
// every sample is to be kept.
void FinishSnapped(MergeSampling& m, const YLayerMergeOptions& options, YTime window)
{
    if (options.mFitTangents)
        FitNodeTangents(*m.snapped, *m.merged, window, options.mTangentTolerance);
    if (options.mRefine)
        RefineNodeKeys(*m.snapped, *m.merged, options.mRefineTolerance, options.mRefineDivisions,
                       options.mFitRefinedTangents, window, options.mTangentTolerance);
    if (!options.mKeepAllSamples)
        m.merged.swap(m.snapped);
}

// Resets (flag 2) or removes (flag 4) the merged layers: the listed ones,
// or without a list every layer but, where the flags keep it, the one the
// result goes to.
void ResetOrRemoveLayers(YFCurveNode& node, const std::vector<int>* layerIds, int layerId, uint32_t flags,
                         YTime start, YTime stop, YFCurve& neutral)
{
    if (flags & eLayerMergeResetLayers) {
        const bool skipOwn = (flags & (eLayerMergeIntoSpan | eLayerMergeReplaceCurves)) != 0;
        for (YFCurveNode* l = &node; l; l = l->GetLayer()) {
            if (layerIds ? !Listed(layerIds, l->GetLayerId()) : (skipOwn && l->GetLayerId() == layerId))
                continue;
            ResetLayer(*l, start, stop, neutral);
        }
    } else if (flags & eLayerMergeRemoveLayers) {
        const bool keepOwn = (flags & eLayerMergeIntoSpan) != 0;
        YFCurveNode* above = &node;
        while (YFCurveNode* l = above->GetLayer()) {
            if (Listed(layerIds, l->GetLayerId()) && !(keepOwn && l->GetLayerId() == layerId)) {
                above->SetLayer(l->GetLayer(), false);
                l->SetLayer(nullptr, false);
                YFCurveNode::Destroy(l);
            } else {
                above = l;
            }
        }
        // The top layer stays; listed, its own keys are cleared instead.
        if (layerIds && Listed(layerIds, node.GetLayerId()) && !(keepOwn && node.GetLayerId() == layerId)) {
            auto clear = [](YFCurveNode& leaf) {
                if (YFCurve* curve = leaf.GetFCurve())
                    curve->KeyClear();
            };
            ForEachLeaf(node, clear);
        }
    }
}

// Hands the result curves to the target's leaves, or writes them into the
// layer with the id: over the span (flag 8) or in place of its curves, which
// lend their colour and tag (flag 16).
//
// The layer with the id is the one LayerForId finds: already looked for
// (found, the answer in layer) or looked for now.
void WriteMergedCurves(YFCurveNode& node, YFCurveNode* target, int layerId, uint32_t flags, YFCurveNode& merged,
                       const std::vector<YFCurveNode*>& results, YTime start, YTime stop, bool found,
                       YFCurveNode* layer)
{
    size_t i = 0;
    if (target) {
        auto hand = [&](YFCurveNode& leaf) {
            if (i < results.size())
                leaf.ReplaceFCurve(results[i++]->SetFCurve(nullptr, false));
        };
        ForEachLeaf(*target, hand);
    } else if (flags & eLayerMergeIntoSpan) {
        if (YFCurveNode* into = found ? layer : LayerForId(node, layerId))
            into->ReplaceKeys(&merged, start, stop, false, true);
    } else if (flags & eLayerMergeReplaceCurves) {
        if (YFCurveNode* into = found ? layer : LayerForId(node, layerId)) {
            auto replace = [&](YFCurveNode& leaf) {
                if (i >= results.size())
                    return;
                YFCurve* result = results[i++]->SetFCurve(nullptr, false);
                if (const YFCurve* old = leaf.GetFCurve()) {
                    result->SetColor(old->GetColor());
                    result->SetTag(old->GetTag());
                }
                leaf.ReplaceFCurve(result);
            };
            ForEachLeaf(*into, replace);
        }
    }
}

// Whether resetting or removing layers (flags 4 and 2) reaches the layer
// with the id, as ResetOrRemoveLayers chooses the layers it works on.
bool ResetOrRemoveReaches(const std::vector<int>* layerIds, int layerId, uint32_t flags)
{
    if (flags & eLayerMergeResetLayers) {
        const bool skipOwn = (flags & (eLayerMergeIntoSpan | eLayerMergeReplaceCurves)) != 0;
        return layerIds ? Listed(layerIds, layerId) : !skipOwn;
    }
    if (flags & eLayerMergeRemoveLayers)
        return Listed(layerIds, layerId) && !(flags & eLayerMergeIntoSpan);
    return false;
}

// Changes the node: resets or removes layers, then writes the results.
// Every allocation is made before the first change: the result curves
// exist, every curve the writes edit or read has its evaluation state, the
// neutral curve of the resets is made, and the layer with the id is found
// (or made, with its curves' evaluation state, or not at all) last
// whenever the resets and removals leave it alone. Only when they reach it
// is it found after them, as they may remove it; a layer made then is the
// one allocation that can come after a change.
void WriteMerge(YFCurveNode& node, const std::vector<int>* layerIds, int layerId, uint32_t flags,
                YFCurveNode* target, YFCurveNode& merged, const std::vector<YFCurveNode*>& results, YTime start,
                YTime stop)
{
    PrepareCurves(node);
    PrepareCurves(merged);
    if (target)
        PrepareCurves(*target);
    YFCurve neutral;
    neutral.PrepareEvaluation();
    YFCurveNode* layer = nullptr;
    const bool found = !target && (flags & (eLayerMergeIntoSpan | eLayerMergeReplaceCurves)) &&
                       !ResetOrRemoveReaches(layerIds, layerId, flags);
    if (found)
        layer = PreparedLayerForId(node, layerId);
    ResetOrRemoveLayers(node, layerIds, layerId, flags, start, stop, neutral);
    WriteMergedCurves(node, target, layerId, flags, merged, results, start, stop, found, layer);
}

} // namespace

// --- settings ------------------------------------------------------------------------------------

YLayerMergeOptions::YLayerMergeOptions() { mSnapWindow.SetSecondDouble(1.0 / 120.0); }

YLayerMergeSettings::YLayerMergeSettings() { mPeriod.SetSecondDouble(0.0333333); }

// --- import rotation filter -------------------------------------------------------------------------

void ApplyImportRotationFilter(YFCurveNode& node, YTime start, YTime stop)
{
    switch (GetImportRotationFilter()) {
    case 1: {
        YFCurveFilterGimbleKiller f;
        f.SetStartTime(start);
        f.SetStopTime(stop);
        f.Apply(node, true);
        break;
    }
    case 2: {
        YFCurveFilterUnroll f;
        f.SetStartTime(start);
        f.SetStopTime(stop);
        f.Apply(node, true);
        break;
    }
    default:
        break;
    }
}

// --- layer values -----------------------------------------------------------------------------------

int LayerValueCount(const YFCurveNode& node)
{
    const int children = node.GetChildCount();
    return children > 0 ? children : (node.GetFCurve() ? 1 : 0);
}

void NeutralLayerValues(const YFCurveNode& node, double* out)
{
    for (int i = 0; i < LayerValueCount(node); ++i)
        out[i] = node.GetNeutralValue(i);
}

void AddLayerValues(int count, double* out, const double* a, const double* b)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] + b[i];
}

void MultiplyLayerValues(int count, double* out, const double* a, const double* b)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] * b[i];
}

void CombineRotationValues(double* out, const double* a, const double* b)
{
    YMathMatrix m;
    MatrixMult33(m, Rotation(a), Rotation(b)); // b first, then a
    WriteAngles(out, m);
}

void CombineQuaternionValues(double* out, const double* a, const double* b)
{
    const double x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const double y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const double z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const double w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

double* CombineLayerValues(const YFCurveNode& node, double* out, const double* a, const double* b)
{
    switch (node.GetLayerType()) {
    case YFCurveNode::eLayerRotation:
        CombineRotationValues(out, a, b);
        break;
    case YFCurveNode::eLayerScaling:
        MultiplyLayerValues(LayerValueCount(node), out, a, b);
        break;
    case YFCurveNode::eLayerQuaternion:
        CombineQuaternionValues(out, a, b);
        break;
    default:
        AddLayerValues(LayerValueCount(node), out, a, b);
        break;
    }
    return out;
}

double* InvertLayerValues(const YFCurveNode& node, double* out, const double* in)
{
    const int n = LayerValueCount(node);
    switch (node.GetLayerType()) {
    case YFCurveNode::eLayerRotation: {
        YMathMatrix t;
        MatrixTranspose33(t, Rotation(in));
        WriteAngles(out, t);
        break;
    }
    case YFCurveNode::eLayerScaling:
        for (int i = 0; i < n; ++i)
            out[i] = 1.0 / in[i];
        break;
    case YFCurveNode::eLayerQuaternion:
        out[0] = -in[0];
        out[1] = -in[1];
        out[2] = -in[2];
        out[3] = in[3];
        break;
    default:
        for (int i = 0; i < n; ++i)
            out[i] = -in[i];
        break;
    }
    return out;
}

double* EvaluateLayerChain(YFCurveNode& node, double* values, YTime time, const std::vector<int>* layerIds, int* hint)
{
    double layer[kBufferValues];
    if (LayerValueCount(node) > kBufferValues)
        return values;
    for (YFCurveNode* l = &node; l; l = l->GetLayer()) {
        if (!Listed(layerIds, l->GetLayerId()))
            continue;
        int localHint = 0;
        std::fill(layer, layer + kBufferValues, 0.0);
        NeutralLayerValues(node, layer);
        EvaluateOwnLayer(*l, layer, time, hint ? hint : &localHint);
        CombineLayerValues(node, values, values, layer);
    }
    return values;
}

void CollectLayersAroundId(YFCurveNode& node, const std::vector<int>* layerIds, int id,
                           std::vector<YFCurveNode*>& below, std::vector<YFCurveNode*>& above)
{
    auto sort = [&](YFCurveNode* l) {
        if (!l || l->GetLayerId() == id)
            return;
        (l->GetLayerId() < id ? below : above).push_back(l);
    };
    if (layerIds) {
        for (int listed : *layerIds)
            sort(node.FindLayer(listed));
    } else {
        for (YFCurveNode* l = &node; l; l = l->GetLayer())
            sort(l);
    }
}

double* ExtractLayerValue(YFCurveNode& node, double* out, const double* total, YTime time,
                          const std::vector<YFCurveNode*>& below, const std::vector<YFCurveNode*>& above,
                          const double* previous)
{
    const int n = LayerValueCount(node);
    if (n > kBufferValues) {
        std::copy(total, total + n, out);
        return out;
    }
    auto combined = [&](const std::vector<YFCurveNode*>& layers, double* v) {
        NeutralLayerValues(node, v);
        double layer[kBufferValues];
        for (YFCurveNode* l : layers) {
            int hint = 0;
            NeutralLayerValues(node, layer);
            EvaluateOwnLayer(*l, layer, time, &hint);
            CombineLayerValues(node, v, v, layer);
        }
    };
    double result[kBufferValues];
    std::copy(total, total + n, result);
    if (!below.empty()) {
        double b[kBufferValues];
        combined(below, b);
        InvertLayerValues(node, b, b);
        CombineLayerValues(node, result, b, result);
    }
    if (!above.empty()) {
        double a[kBufferValues];
        combined(above, a);
        InvertLayerValues(node, a, a);
        CombineLayerValues(node, result, result, a);
    }
    if (node.GetLayerType() == YFCurveNode::eLayerRotation && previous && n >= 3) {
        const YMathVector3 u = UnrollTriple(YMathVector3(result[0], result[1], result[2]),
                                            YMathVector3(previous[0], previous[1], previous[2]),
                                            node.GetRotationOrder());
        result[0] = u.x;
        result[1] = u.y;
        result[2] = u.z;
    }
    std::copy(result, result + n, out);
    return out;
}

// --- merging ------------------------------------------------------------------------------------------

namespace {

void Merge(YFCurveNode* node, const std::vector<int>* layerIds, int layerId, uint32_t flags, YTime start, YTime stop,
           YTime period, YFCurveNode* target, YFCurveNode* source, bool useTimeWarp, const YLayerMergeOptions* options)
{
    if (!node || stop < start || period <= YTime(0))
        return;
    // One value per channel: the node's own curve, or children that are
    // channels without sub-trees.
    const int n = LayerValueCount(*node);
    std::vector<YFCurveNode*> channels;
    Leaves(*node, channels);
    if (n == 0 || n > kMaxValues || static_cast<int>(channels.size()) != n ||
        (node->GetFCurve() && node->GetChildCount() > 0))
        return;
    // A span that would take more samples than any curve can hold (key
    // times of a damaged file) is not sampled.
    if (ytick::SpanQuotient(start.Get(), stop.Get(), period.Get()) + 1 > YFCurveFilterResample::kMaxSamples)
        return;
    const bool snap = options && options->mSnapToKeys && options->mSnapWindow > YTime(0);
    MergeSampling m;
    m.node = node;
    m.layerIds = layerIds;
    m.source = source;
    m.n = n;
    PrepareSampling(m, snap, useTimeWarp, layerId);
    const YTime window = snap ? options->mSnapWindow : YTime(0);
    SampleSpan(m, start, stop, period, snap, window);
    if (snap)
        FinishSnapped(m, *options, window);

    std::vector<YFCurveNode*> results;
    Leaves(*m.merged, results);
    WriteMerge(*node, layerIds, layerId, flags, target, *m.merged, results, start, stop);
}

} // namespace

void MergeLayers(YFCurveNode* node, const std::vector<int>* layerIds, int layerId, uint32_t flags, YTime start,
                 YTime stop, YTime period, YFCurveNode* target, YFCurveNode* source, bool useTimeWarp,
                 const YLayerMergeOptions* options)
{
    // The merge samples into copies and asks for its memory before it
    // changes the node (WriteMerge): running out of it (std::bad_alloc, and
    // nothing else) leaves the node as it was, and the merge does nothing.
    try {
        Merge(node, layerIds, layerId, flags, start, stop, period, target, source, useTimeWarp, options);
    } catch (const std::bad_alloc&) {
    }
}

// --- snapping, tangent fitting and refinement ----------------------------------------------------------

YTime GetNextLayerKeyTime(YTime time, const std::vector<YFCurve*>& curves, std::vector<int>& indices)
{
    YTime best(YTime::kInfinite);
    for (size_t c = 0; c < curves.size(); ++c) {
        const YFCurve& curve = *curves[c];
        int& i = indices[c];
        while (i < curve.KeyGetCount() && curve.KeyGetTime(i) <= time)
            ++i;
        if (i < curve.KeyGetCount() && curve.KeyGetTime(i) < best)
            best = curve.KeyGetTime(i);
    }
    return best;
}

void FitKeyTangent(YFCurve& curve, int index, YFCurve& reference, YTime step, double tolerance)
{
    if (index < 0 || index >= curve.KeyGetCount() || step <= YTime(0))
        return;
    const YTime t = curve.KeyGetTime(index);
    const double v = curve.KeyGetValue(index);
    const double seconds = step.GetSecondDouble();
    const double left = (v - reference.Evaluate(t - step)) / seconds;
    const bool last = index == curve.KeyGetCount() - 1;
    const double right = last ? 0.0 : (reference.Evaluate(t + step) - v) / seconds;
    bool off = index > 0 && std::fabs(left - curve.KeyGetLeftDerivative(index)) > tolerance;
    off = off || (!last && std::fabs(right - curve.KeyGetRightDerivative(index)) > tolerance);
    if (!off)
        return;
    curve.KeySetInterpolation(index, YFCurveKey::eInterpolationCubic);
    curve.KeySetTangentMode(index, YFCurveKey::eTangentBreak);
    curve.KeySetLeftDerivative(index, static_cast<float>(left));
    curve.KeySetRightDerivative(index, static_cast<float>(right));
    curve.ClearCache();
}

namespace {

// Calls work(curve, reference curve) for the curves at the same places of
// two trees of the same shape.
template <class Work>
void ForEachCurvePair(YFCurveNode& tree, YFCurveNode& reference, Work work)
{
    std::vector<YFCurveNode*> leaves, references;
    Leaves(tree, leaves);
    Leaves(reference, references);
    for (size_t i = 0; i < leaves.size() && i < references.size(); ++i) {
        YFCurve* curve = leaves[i]->GetFCurve();
        YFCurve* ref = references[i]->GetFCurve();
        if (curve && ref)
            work(*curve, *ref);
    }
}

} // namespace

void FitNodeTangents(YFCurveNode& tree, YFCurveNode& reference, YTime step, double tolerance)
{
    ForEachCurvePair(tree, reference, [&](YFCurve& curve, YFCurve& ref) {
        for (int k = 0; k < curve.KeyGetCount(); ++k)
            FitKeyTangent(curve, k, ref, step, tolerance);
    });
}

int InsertFittedKey(YTime time, float value, YFCurve& curve, YFCurve& reference, bool fit, YTime step,
                    double tolerance)
{
    const int index = curve.KeyInsert(time);
    curve.KeySetValue(index, value);
    if (fit)
        FitKeyTangent(curve, index, reference, step, tolerance);
    return index;
}

void RefineSegment(YTime t0, YTime t1, YFCurve& curve, YFCurve& reference, double tolerance, int divisions, bool fit,
                   YTime step, double tangentTolerance)
{
    if (t1 <= t0 || divisions < 2)
        return;
    const YTime r((t1 - t0).Get() / divisions);
    if (r <= step)
        return; // every part shrinks by the divisions: this ends the refinement
    YTime previousPoint = t0;
    for (int k = 0; k < divisions - 1; ++k) {
        const YTime t = t0 + r * (k + 1);
        const float wanted = reference.Evaluate(t);
        if (std::fabs(curve.Evaluate(t) - wanted) > tolerance) {
            InsertFittedKey(t, wanted, curve, reference, fit, step, tangentTolerance);
            RefineSegment(previousPoint, t, curve, reference, tolerance, divisions, fit, step, tangentTolerance);
            if (k == divisions - 2)
                RefineSegment(t, t1, curve, reference, tolerance, divisions, fit, step, tangentTolerance);
        }
        previousPoint = t;
    }
}

void RefineNodeKeys(YFCurveNode& tree, YFCurveNode& reference, double tolerance, int divisions, bool fit, YTime step,
                    double tangentTolerance)
{
    ForEachCurvePair(tree, reference, [&](YFCurve& curve, YFCurve& ref) {
        // The keys the refinement starts from; it inserts keys between them.
        std::vector<YTime> times;
        for (int k = 0; k < curve.KeyGetCount(); ++k)
            times.push_back(curve.KeyGetTime(k));
        for (size_t k = 0; k + 1 < times.size(); ++k)
            RefineSegment(times[k], times[k + 1], curve, ref, tolerance, divisions, fit, step, tangentTolerance);
    });
}

// --- aiming -----------------------------------------------------------------------------------------

bool AimRotation(const YVector4& origin, const YVector4& from, const YVector4& to, YVector4& out)
{
    auto direction = [&](const YVector4& p) {
        YMathVector3 d(p.x - origin.x, p.y - origin.y, p.z - origin.z);
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0)
            d = YMathVector3(d.x / length, d.y / length, d.z / length);
        return d;
    };
    const YMathVector3 a = direction(from), b = direction(to);
    auto near = [](double x, double y) { return std::fabs(x - y) <= 0.001; };
    out.x = out.y = out.z = 0.0;
    if (near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z))
        return true;
    if (near(a.x, -b.x) && near(a.y, -b.y) && near(a.z, -b.z)) {
        out.y = 180.0;
        return true;
    }
    YMathQuaternion q;
    QuaternionFromTwoVectors(q, a, b);
    YMathMatrix m;
    QuaternionToMatrix(m, q);
    YMathVector3 e;
    MatrixToEulerXYZ(e, m);
    out.x = e.x;
    out.y = e.y;
    out.z = e.z;
    return true;
}
