/*
 * Collects the selected nodes below a start node and gives their matrices for one time after
 * another. Begin must succeed first, because Sample and GetMatrix use the start node it sets.
 * Sample refreshes the local matrices, and GetMatrix works out a global matrix on request.
 */
#include "formats/motion/YMarkerSampler.h"

#include "fileio/YMoxWriter.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// Stamp of the records computed in the current pass.
constexpr int kCurrentStamp = 1;

} // namespace

bool YMarkerSampler::Begin(YMoxWriter& writer, YMoxScene* scene, bool fromGlobalPosition, EPivots pivots)
{
    // Earlier results are dropped first, so a failed call leaves a null start node and an empty
    // list.
    mStart = nullptr;
    mNodes.clear();
    if (!scene || !scene->GetRootNode())
        return false;
    YMoxNode* start = fromGlobalPosition ? nullptr : writer.FindSelectedChainNode(scene);
    if (!start)
        start = scene->GetRootNode();
    mStart = start;
    if (pivots == EPivots::eBake)
        mStart->BakePivotsIntoAnimation();
    mStart->CacheDefaultLocalMatrix(true);
    Restart();

    std::vector<YMoxNode*> pending{mStart};
    while (!pending.empty()) {
        YMoxNode* const node = pending.back();
        pending.pop_back();
        if (node->IsSelected(false) && !node->GetOptical())
            mNodes.push_back(node);
        // Children are pushed last to first because the stack gives back the newest entry: of
        // children 0, 1 and 2, child 0 is popped next and its whole sub-tree is done before child
        // 1.
        for (int i = node->GetChildCount(false); i-- > 0;)
            pending.push_back(node->GetChild(i));
    }
    return true;
}

std::vector<YString> YMarkerSampler::GetMarkerNames() const
{
    std::vector<YString> names;
    names.reserve(mNodes.size());
    for (const YMoxNode* node : mNodes)
        names.push_back(GetNameAfterLastColon(node->GetName().Buffer()));
    return names;
}

void YMarkerSampler::Sample(YTime time)
{
    mStart->CacheLocalMatrix(time, true);
    Restart();
}

const YMoxXMatrix& YMarkerSampler::GetMatrix(int j)
{
    YMoxNode* const node = mNodes[static_cast<size_t>(j)];
    // Restart has overwritten the start node's global matrix with the identity, so its motion is
    // found only in the local matrix.
    if (node == mStart)
        return mStart->GetCachedLocalMatrix();
    node->UpdateCachedGlobalMatrix(kCurrentStamp, false);
    return node->GetCachedGlobalMatrix();
}

void YMarkerSampler::Restart()
{
    // The sub-tree is cleared before the start node alone is stamped current; the other order
    // would wipe that stamp and lose the identity as the base of the globals.
    mStart->SetCacheStamp(0, true);
    mStart->SetCachedGlobalMatrix(YMoxXMatrix());
    mStart->SetCacheStamp(kCurrentStamp, false);
}
