// YMoxNode: the local and global matrices of the current and "Default"
// takes, cached per node and checked against the edit epoch.
#include <cstring>
#include <utility>
#include <vector>

#include "animation/YFCurveNode.h"
#include "kernel/YEditEpoch.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeTransformCache.h"

namespace {

// The transform channels of a take: translation, rotation, scaling.
constexpr const char* kChannelNames[3] = {"T", "R", "S"};
// Values a buffer on the stack holds; larger channels use the heap.
constexpr int kInlineValues = 16;

// Translation, rotation (degrees) and scaling of a transform; w unused.
struct TransformParts {
    YVector4 part[3] = {YVector4(0.0, 0.0, 0.0, 0.0), YVector4(0.0, 0.0, 0.0, 0.0), YVector4(1.0, 1.0, 1.0, 0.0)};
};

// Overwrites x, y, z of v with the first values a channel writes (as many as
// it writes, up to three). Produce(values) fills the buffer and answers the
// position after the last value.
template <class Produce>
void ReadChannel(const YFCurveNode* channel, YVector4& v, Produce produce)
{
    if (!channel)
        return;
    double inlineValues[kInlineValues];
    std::vector<double> heapValues;
    double* values = inlineValues;
    const int capacity = channel->GetValueCount();
    if (capacity > kInlineValues) {
        heapValues.resize(static_cast<size_t>(capacity));
        values = heapValues.data();
    }
    const long written = produce(values) - values;
    double* components[3] = {&v.x, &v.y, &v.z};
    for (long i = 0; i < written && i < 3; ++i)
        *components[i] = values[i];
}

// The parts of a take node's channels: their values without keys, or with
// hints their values at the time. The curves are evaluated themselves: a
// channel's held values (candidates) answer the time they were taken at
// even after its keys changed.
TransformParts ReadTransform(YMoxTakeNode* take, YTime time, int32_t* hints)
{
    TransformParts parts;
    YFCurveNode* root = take ? take->GetCurveNode() : nullptr;
    if (!root)
        return parts;
    for (int i = 0; i < 3; ++i) {
        YFCurveNode* channel = root->Find(kChannelNames[i]);
        if (hints) {
            int hint = hints[i];
            ReadChannel(channel, parts.part[i],
                        [&](double* values) { return channel->EvaluateEx(values, time, &hint, false); });
            hints[i] = hint;
        } else {
            ReadChannel(channel, parts.part[i], [&](double* values) { return channel->GetDefaultValues(values); });
        }
    }
    return parts;
}

// The node's parent and the step at which it is found, for the walks below.
using NodeAndParent = std::pair<YMoxNode*, YMoxNode*>;

} // namespace

// --- the caches --------------------------------------------------------------------------

void YMoxNodeTransformCacheDeleter::operator()(YMoxNodeTransformCache* cache) const { delete cache; }

YMoxNodeTransformCache& YMoxNode::TransformCache()
{
    if (!mTransformCache)
        mTransformCache.reset(new YMoxNodeTransformCache);
    YMoxNodeTransformCache& cache = *mTransformCache;
    // CopyNode resets the evaluation records.
    if (cache.evaluationStamp != mEvaluationStamp) {
        cache.evaluationStamp = mEvaluationStamp;
        cache.local = YMoxEvaluationRecord();
        cache.global = YMoxEvaluationRecord();
    }
    // A take selection or CopyNode resets the take records.
    if (cache.current.takeStamp != mTakeCacheStamp) {
        cache.current.Reset();
        cache.defaults.Reset();
        cache.current.takeStamp = mTakeCacheStamp;
        cache.defaults.takeStamp = mTakeCacheStamp;
    }
    return cache;
}

// --- local matrices ---------------------------------------------------------------------------

const YMoxXMatrix& YMoxNode::GetDefaultLocalMatrix()
{
    YMoxTakeMatrixCache& cache = TransformCache().defaults;
    const uint64_t epoch = yedit::Current();
    // The default record has no time: it is kept at time 0.
    if (cache.LocalCurrent(YTime(0), epoch))
        return cache.local;
    const TransformParts parts = ReadTransform(GetDefaultTakeNode(), YTime(0), nullptr);
    cache.local.SetTRS(parts.part[0], parts.part[1], parts.part[2]);
    cache.localTime = YTime(0);
    cache.localValid = true;
    cache.localChecked = epoch;
    return cache.local;
}

const YMoxXMatrix& YMoxNode::GetLocalMatrix(YTime time)
{
    YMoxTakeMatrixCache& cache = TransformCache().current;
    const uint64_t epoch = yedit::Current();
    if (cache.LocalCurrent(time, epoch))
        return cache.local;
    const TransformParts parts = ReadTransform(GetCurrentTakeNode(), time, cache.hints);
    cache.local.SetTRS(parts.part[0], parts.part[1], parts.part[2]);
    cache.localTime = time;
    cache.localValid = true;
    cache.localChecked = epoch;
    return cache.local;
}

// --- global matrices ---------------------------------------------------------------------------

namespace {

// Settles the global matrices of a node and of those ancestors whose matrix
// is not current, topmost first, each from its local matrix and its
// parent's settled global matrix. Record(node) is the node's take record,
// Local(node) its local matrix, Current(record) whether the record's global
// matrix is current.
template <class Record, class Local, class Current>
const YMoxXMatrix& SettleChain(YMoxNode* node, uint64_t epoch, YTime time, Record record, Local local,
                               Current current)
{
    const auto settle = [&](YMoxNode* at, YMoxNode* parent) {
        const YMoxXMatrix& localMatrix = local(at);
        YMoxTakeMatrixCache& cache = record(at);
        if (parent)
            YMoxNode::LocalToGlobal(cache.global, record(parent).global, localMatrix);
        else
            cache.global = localMatrix;
        cache.globalTime = time;
        cache.globalValid = true;
        cache.globalChecked = epoch;
    };
    // Most often the parent is settled already (parents are asked first).
    YMoxNode* parent = node->GetParent();
    if (!parent || current(record(parent))) {
        settle(node, parent);
        return record(node).global;
    }
    // The chain from the node up to the first ancestor whose matrix is
    // current, each with its parent; kept on the heap, so any depth is safe.
    std::vector<NodeAndParent> chain{{node, parent}};
    for (YMoxNode* at = parent; at;) {
        YMoxNode* above = at->GetParent();
        chain.emplace_back(at, above);
        if (!above || current(record(above)))
            break;
        at = above;
    }
    for (auto step = chain.rbegin(); step != chain.rend(); ++step)
        settle(step->first, step->second);
    return record(node).global;
}

} // namespace

const YMoxXMatrix& YMoxNode::GetDefaultGlobalMatrix()
{
    const uint64_t epoch = yedit::Current();
    YMoxTakeMatrixCache& cache = TransformCache().defaults;
    if (cache.GlobalCurrent(YTime(0), epoch))
        return cache.global;
    return SettleChain(
        this, epoch, YTime(0), [](YMoxNode* n) -> YMoxTakeMatrixCache& { return n->TransformCache().defaults; },
        [](YMoxNode* n) -> const YMoxXMatrix& { return n->GetDefaultLocalMatrix(); },
        [epoch](const YMoxTakeMatrixCache& c) { return c.GlobalCurrent(YTime(0), epoch); });
}

const YMoxXMatrix& YMoxNode::GetGlobalMatrix(YTime time)
{
    const uint64_t epoch = yedit::Current();
    YMoxTakeMatrixCache& cache = TransformCache().current;
    if (cache.GlobalCurrent(time, epoch))
        return cache.global;
    return SettleChain(
        this, epoch, time, [](YMoxNode* n) -> YMoxTakeMatrixCache& { return n->TransformCache().current; },
        [time](YMoxNode* n) -> const YMoxXMatrix& { return n->GetLocalMatrix(time); },
        [epoch, time](const YMoxTakeMatrixCache& c) { return c.GlobalCurrent(time, epoch); });
}

YMoxXMatrix& YMoxNode::LocalToGlobal(YMoxXMatrix& out, const YMoxXMatrix& parentGlobal, const YMoxXMatrix& local)
{
    MatrixMultAffine(out, parentGlobal, local);
    return out;
}

YMoxXMatrix& YMoxNode::GlobalToLocal(YMoxXMatrix& out, const YMoxXMatrix& parentGlobal, const YMoxXMatrix& global)
{
    MatrixInverseMult(out, parentGlobal, global);
    return out;
}
