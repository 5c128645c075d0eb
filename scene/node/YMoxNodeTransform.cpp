// YMoxNode: the local and global matrices of the current and "Default"
// takes, cached per node and checked against the edit epoch.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YCompiler.h"
#include "kernel/YEditEpoch.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeTransformCache.h"

namespace {

// The transform channels of a take: translation, rotation, scaling.
constexpr const char kChannelNames[3][2] = {"T", "R", "S"};
// Values a buffer on the stack holds; larger channels use a buffer of the
// thread, kept between calls.
constexpr int kInlineValues = 16;
// Bytes of a cache line, the step of the prefetches below.
constexpr uintptr_t kLineBytes = 64;

// Translation, rotation (degrees) and scaling of a transform; w unused.
struct TransformParts {
    YVector4 part[3] = {YVector4(0.0, 0.0, 0.0, 0.0), YVector4(0.0, 0.0, 0.0, 0.0), YVector4(1.0, 1.0, 1.0, 0.0)};
};

// The channels of the take TakeOf() answers, found again when the epoch has
// moved or the take is another since they were found. Every change of a
// node's current or default take moves the epoch, so channels found in a
// take at this epoch are still that take's, without asking again.
template <class TakeOf>
const YMoxTransformChannels& TakeChannels(YMoxTransformChannels& found, TakeOf takeOf, uint64_t epoch)
{
    if (Y_LIKELY(found.checked == epoch && found.take))
        return found;
    const YMoxTakeNode* take = takeOf();
    if (found.checked == epoch && found.take == take)
        return found;
    YFCurveNode* root = take ? take->GetCurveNode() : nullptr;
    for (int i = 0; i < 3; ++i) {
        YFCurveNode* channel = root ? root->Find(kChannelNames[i], 1) : nullptr;
        found.channel[i] = channel;
        found.valueCount[i] = channel ? channel->GetValueCount() : 0;
        found.curveCount[i] = channel ? channel->GetPlainCurves(found.curves[i], kMoxDirectCurves) : -1;
    }
    found.take = take;
    found.checked = epoch;
    return found;
}

// Overwrites x, y, z of v with the first values a channel writes (as many as
// it writes, up to three); capacity is the most it writes. Produce(values)
// fills the buffer and answers the position after the last value.
template <class Produce>
void ReadChannel(const YFCurveNode* channel, int capacity, YVector4& v, Produce produce)
{
    if (!channel)
        return;
    double inlineValues[kInlineValues];
    double* values = inlineValues;
    if (Y_UNLIKELY(capacity > kInlineValues)) {
        thread_local std::vector<double> heapValues;
        if (heapValues.size() < static_cast<size_t>(capacity))
            heapValues.resize(static_cast<size_t>(capacity));
        values = heapValues.data();
    }
    const long written = produce(values) - values;
    double* components[3] = {&v.x, &v.y, &v.z};
    for (long i = 0; i < written && i < 3; ++i)
        *components[i] = values[i];
}

// A plain channel's values at the time, as its evaluation writes them: its
// curves in order, sharing the one hint.
void ReadPlainChannel(YFCurve* const* curves, int count, YTime time, int& hint, YVector4& v)
{
    double* components[3] = {&v.x, &v.y, &v.z};
    for (int k = 0; k < count; ++k) {
        const double value = curves[k]->Evaluate(time, &hint);
        if (k < 3)
            *components[k] = value;
    }
}

// The parts of a take's channels: their values without keys, or with hints
// their values at the time. The curves are evaluated themselves: a
// channel's held values (candidates) answer the time they were taken at
// even after its keys changed.
TransformParts ReadTransform(const YMoxTransformChannels& channels, YTime time, int32_t* hints)
{
    TransformParts parts;
    for (int i = 0; i < 3; ++i) {
        YFCurveNode* channel = channels.channel[i];
        if (hints && channels.curveCount[i] >= 0) {
            int hint = hints[i];
            ReadPlainChannel(channels.curves[i], channels.curveCount[i], time, hint, parts.part[i]);
            hints[i] = hint;
        } else if (hints) {
            int hint = hints[i];
            ReadChannel(channel, channels.valueCount[i], parts.part[i],
                        [&](double* values) { return channel->EvaluateEx(values, time, &hint, false); });
            hints[i] = hint;
        } else {
            ReadChannel(channel, channels.valueCount[i], parts.part[i],
                        [&](double* values) { return channel->GetDefaultValues(values); });
        }
    }
    return parts;
}

// The node's parent, found again when the epoch has moved.
YMoxNode* ParentOf(YMoxNode* node, YMoxNodeTransformCache& cache, uint64_t epoch)
{
    if (Y_UNLIKELY(cache.parentChecked != epoch)) {
        cache.parent = node->GetParent();
        cache.parentCaches = nullptr;
        cache.parentChecked = epoch;
    }
    return cache.parent;
}

// The node's parent and the step at which it is found, for the walks below.
using NodeAndParent = std::pair<YMoxNode*, YMoxNode*>;

} // namespace

// --- the caches --------------------------------------------------------------------------

void YMoxNodeTransformCacheDeleter::operator()(YMoxNodeTransformCache* cache) const { delete cache; }

YMoxNodeTransformCache& YMoxNode::TransformCache()
{
    // A take the scene selected since is taken up first: it resets the
    // take records below.
    SettleCurrentTake();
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

namespace {

// A take record's local matrix at the time, made unless current from the
// channels of the take TakeOf() answers: with hints the channels' values at
// the time, without them their values without keys.
template <class TakeOf>
const YMoxXMatrix& RecordLocal(YMoxTakeMatrixCache& cache, TakeOf takeOf, YTime time, bool withHints,
                               uint64_t epoch)
{
    if (cache.LocalCurrent(time, epoch))
        return cache.local;
    const TransformParts parts =
        ReadTransform(TakeChannels(cache.channels, takeOf, epoch), time, withHints ? cache.hints : nullptr);
    cache.local.SetTRS(parts.part[0], parts.part[1], parts.part[2]);
    cache.localTime = time;
    cache.localValid = true;
    cache.localChecked = epoch;
    return cache.local;
}

} // namespace

const YMoxXMatrix& YMoxNode::GetDefaultLocalMatrix()
{
    YMoxTakeMatrixCache& cache = TransformCache().defaults;
    // The default record has no time: it is kept at time 0.
    return RecordLocal(cache, [this] { return GetDefaultTakeNode(); }, YTime(0), false, yedit::Current());
}

const YMoxXMatrix& YMoxNode::GetLocalMatrix(YTime time)
{
    YMoxTakeMatrixCache& cache = TransformCache().current;
    return RecordLocal(cache, [this] { return GetCurrentTakeNode(); }, time, true, yedit::Current());
}

// --- global matrices ---------------------------------------------------------------------------

namespace {

// Starts fetching what settling the current take's global matrix of a node
// reads, so that those reads overlap instead of following one another, in
// the order they are needed: the parent's record, the lines of the node's
// record up to its matrices (which are only written), and for a local
// matrix to make, the curves of its plain channels, then their kept
// segments, and last the parent's global matrix. Only what the record holds
// at this epoch is followed: its parent's caches and its curves are alive
// then, as every edit that could remove them moves the epoch.
// Inlined: the compiler takes a function that only prefetches for one
// without effects and drops the call.
Y_ALWAYS_INLINE void PrefetchCurrentEvaluation(const YMoxNodeTransformCache& own, YTime time, uint64_t epoch)
{
    const YMoxTakeMatrixCache* parent = nullptr;
    if (own.parentChecked == epoch && own.parentCaches) {
        parent = &own.parentCaches->current;
        Y_PREFETCH(&parent->globalChecked);
    }
    // The record's first line was read already (its stamps).
    const uintptr_t first = reinterpret_cast<uintptr_t>(&own) / kLineBytes * kLineBytes + kLineBytes;
    const uintptr_t end = reinterpret_cast<uintptr_t>(&own.current.local);
    for (uintptr_t line = first; line < end; line += kLineBytes)
        Y_PREFETCH(reinterpret_cast<const void*>(line));
    const YMoxTakeMatrixCache& record = own.current;
    const YMoxTransformChannels& channels = record.channels;
    if (!record.LocalCurrent(time, epoch) && channels.checked == epoch && channels.take) {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < channels.curveCount[i]; ++k)
                channels.curves[i][k]->PrefetchEvaluate();
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < channels.curveCount[i]; ++k)
                channels.curves[i][k]->PrefetchEvaluateSegment();
    }
    // Every line of the matrix: one that does not start a line spans three.
    static_assert(sizeof(YMoxXMatrix) <= 2 * kLineBytes, "three prefetches cover a matrix");
    if (parent) {
        const char* matrix = reinterpret_cast<const char*>(&parent->global);
        Y_PREFETCH(matrix);
        Y_PREFETCH(matrix + kLineBytes);
        Y_PREFETCH(matrix + sizeof(YMoxXMatrix) - 1);
    }
}

// Which take record of a node's caches a walk settles.
using TakeRecord = YMoxTakeMatrixCache YMoxNodeTransformCache::*;

// Settles the global matrices of a node and of those ancestors whose matrix
// is not current, topmost first, each from its local matrix and its
// parent's settled global matrix, so that each is computed once per epoch
// and time. CacheOf(node) is a node's caches, settled; Settled(node) its
// caches as they stand, null when it has none yet; Local(node, caches) its
// local matrix; Current(record) whether a record's global matrix is
// current.
template <class CacheOf, class Settled, class Local, class Current>
const YMoxXMatrix& SettleChain(YMoxNode* node, YMoxNodeTransformCache& own, TakeRecord which, uint64_t epoch,
                               YTime time, CacheOf cacheOf, Settled settled, Local local, Current current)
{
    const auto settleWith = [&](YMoxTakeMatrixCache& record, const YMoxXMatrix& localMatrix,
                                const YMoxXMatrix* parentGlobal) {
        if (parentGlobal)
            YMoxNode::LocalToGlobal(record.global, *parentGlobal, localMatrix);
        else
            record.global = localMatrix;
        record.globalTime = time;
        record.globalValid = true;
        record.globalChecked = epoch;
    };
    const auto settle = [&](YMoxNode* at, YMoxNodeTransformCache& atCache, const YMoxXMatrix* parentGlobal) {
        settleWith(atCache.*which, local(at, atCache), parentGlobal);
    };
    // Most often the parent is settled already (parents are asked first).
    // Its caches are read as they stand: a record current at this epoch
    // was made after every take selection and copy that could reset it,
    // each of which moves the epoch.
    YMoxNode* parent = ParentOf(node, own, epoch);
    if (!parent) {
        settle(node, own, nullptr);
        return (own.*which).global;
    }
    if (Y_UNLIKELY(!own.parentCaches))
        own.parentCaches = settled(parent);
    const YMoxNodeTransformCache* parentCaches = own.parentCaches;
    // The node's local matrix is made before the parent's record is read,
    // so that the record, when asked for early, has arrived by then. The
    // local matrix is the node's own whichever comes first: the walk below
    // finds it current.
    const YMoxXMatrix& localMatrix = local(node, own);
    if (Y_LIKELY(parentCaches && current(parentCaches->*which))) {
        settleWith(own.*which, localMatrix, &(parentCaches->*which).global);
        return (own.*which).global;
    }
    // The chain from the node up to the first ancestor whose matrix is
    // current, each with its parent; kept on the heap (a buffer of the thread,
    // kept between calls), so any depth is safe.
    thread_local std::vector<NodeAndParent> chain;
    chain.clear();
    chain.emplace_back(node, parent);
    for (YMoxNode* at = parent; at;) {
        YMoxNode* above = ParentOf(at, cacheOf(at), epoch);
        chain.emplace_back(at, above);
        if (!above || current(cacheOf(above).*which))
            break;
        at = above;
    }
    for (auto step = chain.rbegin(); step != chain.rend(); ++step)
        settle(step->first, cacheOf(step->first),
               step->second ? &(cacheOf(step->second).*which).global : nullptr);
    return (own.*which).global;
}

} // namespace

const YMoxXMatrix& YMoxNode::GetDefaultGlobalMatrix()
{
    const uint64_t epoch = yedit::Current();
    YMoxNodeTransformCache& own = TransformCache();
    if (own.defaults.GlobalCurrent(YTime(0), epoch))
        return own.defaults.global;
    return SettleChain(
        this, own, &YMoxNodeTransformCache::defaults, epoch, YTime(0),
        [](YMoxNode* n) -> YMoxNodeTransformCache& { return n->TransformCache(); },
        [](const YMoxNode* n) { return static_cast<const YMoxNodeTransformCache*>(n->mTransformCache.get()); },
        [epoch](YMoxNode* n, YMoxNodeTransformCache& c) -> const YMoxXMatrix& {
            return RecordLocal(c.defaults, [n] { return n->GetDefaultTakeNode(); }, YTime(0), false, epoch);
        },
        [epoch](const YMoxTakeMatrixCache& c) { return c.GlobalCurrent(YTime(0), epoch); });
}

const YMoxXMatrix& YMoxNode::GetGlobalMatrix(YTime time)
{
    const uint64_t epoch = yedit::Current();
    YMoxNodeTransformCache& own = TransformCache();
    if (own.current.GlobalCurrent(time, epoch))
        return own.current.global;
    PrefetchCurrentEvaluation(own, time, epoch);
    return SettleChain(
        this, own, &YMoxNodeTransformCache::current, epoch, time,
        [](YMoxNode* n) -> YMoxNodeTransformCache& { return n->TransformCache(); },
        [](const YMoxNode* n) { return static_cast<const YMoxNodeTransformCache*>(n->mTransformCache.get()); },
        [epoch, time](YMoxNode* n, YMoxNodeTransformCache& c) -> const YMoxXMatrix& {
            return RecordLocal(c.current, [n] { return n->GetCurrentTakeNode(); }, time, true, epoch);
        },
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
