/*
 * Keeps a two-sided link table as one array of lists per side, the two copies of a link paired by
 * position. Add is the only method that appends and no method removes a single link, so a recorded
 * mirror position stays valid until Clear or Init drops every list. Lookups go through CheckSide
 * or CheckItem, which record the reason for a failure and leave the caller to choose its return
 * value. Normalize follows the mirrors to update both copies.
 */
#include "geometry/surface/YWeightMap.h"

#include <cmath>

namespace {

// Indexed by EError, so the order must match that enum and the count given to mError.
const char* const kMessages[] = {"Weight map side out of range", "Weight map item index out of range",
                                 "Weight map count is negative"};

} // namespace

YWeightMap::YWeightMap() : mError(kMessages, 3) {}

YWeightMap::YWeightMap(int32_t sourceCount, int32_t targetCount) : YWeightMap()
{
    (void)Init(sourceCount, targetCount);
}

bool YWeightMap::Init(int32_t sourceCount, int32_t targetCount)
{
    // Clearing before the check leaves nothing behind on failure, and resize would otherwise keep
    // the old lists and their links.
    Clear();
    if (sourceCount < 0 || targetCount < 0) {
        mError.SetLastErrorID(eErrorCount);
        return false;
    }
    mSides[eSources].resize(static_cast<size_t>(sourceCount));
    mSides[eTargets].resize(static_cast<size_t>(targetCount));
    return true;
}

void YWeightMap::Clear()
{
    for (std::vector<LinkList>& side : mSides) {
        side.clear();
        side.shrink_to_fit();
    }
}

bool YWeightMap::CheckSide(int side) const
{
    if (side == eSources || side == eTargets)
        return true;
    mError.SetLastErrorID(eErrorSide);
    return false;
}

bool YWeightMap::CheckItem(int side, int32_t item) const
{
    // The side must pass first, since it indexes mSides below.
    if (!CheckSide(side))
        return false;
    if (item >= 0 && static_cast<size_t>(item) < mSides[side].size())
        return true;
    mError.SetLastErrorID(eErrorIndex);
    return false;
}

int32_t YWeightMap::Add(int32_t source, int32_t target, double weight)
{
    // Both ends are checked before either list grows, so a failure can't leave half a link.
    if (!CheckItem(eSources, source) || !CheckItem(eTargets, target))
        return -1;
    LinkList& fromSource = mSides[eSources][static_cast<size_t>(source)];
    LinkList& fromTarget = mSides[eTargets][static_cast<size_t>(target)];
    // The sizes before the appends are the positions the two copies will take. With 3 links at
    // source 2 and 1 at target 5, the source gets {5, 1, w}, the target {2, 3, w}, and the answer
    // is 1.
    const int32_t atSource = static_cast<int32_t>(fromSource.size());
    const int32_t atTarget = static_cast<int32_t>(fromTarget.size());
    fromSource.push_back(YWeightLink{target, atTarget, weight});
    fromTarget.push_back(YWeightLink{source, atSource, weight});
    return atTarget;
}

int32_t YWeightMap::GetCount(int side) const
{
    return CheckSide(side) ? static_cast<int32_t>(mSides[side].size()) : -1;
}

int32_t YWeightMap::GetLinkCount(int side, int32_t item) const
{
    return CheckItem(side, item) ? static_cast<int32_t>(mSides[side][static_cast<size_t>(item)].size()) : -1;
}

const YWeightLink* YWeightMap::GetLink(int side, int32_t item, int32_t k) const
{
    if (!CheckItem(side, item))
        return nullptr;
    const LinkList& links = mSides[side][static_cast<size_t>(item)];
    if (k < 0 || static_cast<size_t>(k) >= links.size()) {
        mError.SetLastErrorID(eErrorIndex);
        return nullptr;
    }
    // Points into the vector, so a later Add to this item, Clear or Init can invalidate it.
    return &links[static_cast<size_t>(k)];
}

YWeightLink* YWeightMap::GetLink(int side, int32_t item, int32_t k)
{
    return const_cast<YWeightLink*>(static_cast<const YWeightMap*>(this)->GetLink(side, item, k));
}

int32_t YWeightMap::FindLink(int side, int32_t item, int32_t other) const
{
    if (!CheckItem(side, item))
        return -1;
    const LinkList& links = mSides[side][static_cast<size_t>(item)];
    for (size_t k = 0; k < links.size(); ++k)
        if (links[k].item == other)
            return static_cast<int32_t>(k);
    return -1;
}

double YWeightMap::GetWeightSum(int side, int32_t item, bool absolute) const
{
    if (!CheckItem(side, item))
        return 0.0;
    double sum = 0.0;
    for (const YWeightLink& link : mSides[side][static_cast<size_t>(item)])
        sum += absolute ? std::fabs(link.weight) : link.weight;
    return sum;
}

int32_t YWeightMap::Normalize(int side, bool absolute)
{
    if (!CheckSide(side))
        return -1;
    std::vector<LinkList>& lists = mSides[side];
    std::vector<LinkList>& others = mSides[1 - side];
    for (size_t i = 0; i < lists.size(); ++i) {
        // Summed before the loop overwrites the weights. Weights 3 and -1 become 1.5 and -0.5 by
        // the signed sum 2, or 0.75 and 0.25 by the absolute sum 4.
        const double sum = GetWeightSum(side, static_cast<int32_t>(i), absolute);
        for (YWeightLink& link : lists[i]) {
            double weight = sum == 0.0 ? 0.0 : link.weight / sum;
            if (absolute)
                weight = std::fabs(weight);
            link.weight = weight;
            // Overwrites the copy's weight even if it had been changed separately through GetLink.
            others[static_cast<size_t>(link.item)][static_cast<size_t>(link.mirror)].weight = weight;
        }
    }
    return static_cast<int32_t>(lists.size());
}
