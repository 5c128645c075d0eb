// Weighted links between two sets of items, kept from both sides.
//
// YWeightMap links the items of side 0 (sources, as a rule the control
// points of a surface) to those of side 1 (targets, the vertices made from
// them), each link with a weight. Every link is stored twice, in the list of
// its source and in that of its target, so the targets a source influences
// and the sources a target is made of are each one list. The surface
// evaluators fill a map while tessellating; the geometry converter
// normalises it per target and carries skin weights through it.
//
// Each stored link knows where its copy on the other side sits, so a pair
// linked more than once keeps its links paired in the order they were
// added (the k-th link of a pair mirrors the k-th), and normalising is
// linear in the number of links.
//
// Failures: an index, side or count out of range changes nothing and
// answers -1 (null for GetLink, 0 for GetWeightSum), with the reason in the
// error holder.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/YError.h"

struct YWeightLink {
    int32_t item = 0;     // index of the item on the other side
    int32_t mirror = 0;   // position of this link's copy in that item's list
    double weight = 0.0;
};

class YWeightMap {
public:
    enum ESide : int { eSources = 0, eTargets = 1 };
    enum EError : int { eErrorSide = 0, eErrorIndex = 1, eErrorCount = 2 };

    YWeightMap();
    // Init(sourceCount, targetCount).
    YWeightMap(int32_t sourceCount, int32_t targetCount);
    YWeightMap(const YWeightMap&) = delete;
    YWeightMap& operator=(const YWeightMap&) = delete;

    // Clears the map, then makes one empty list per item of each side. A
    // negative count fails and leaves the map empty.
    [[nodiscard]] bool Init(int32_t sourceCount, int32_t targetCount);
    // Both sides empty (no lists).
    void Clear();

    // Appends {target, weight} to the source's list and {source, weight} to
    // the target's list; returns the new link's position in the target's
    // list, or -1 when an index is outside its side.
    [[nodiscard]] int32_t Add(int32_t source, int32_t target, double weight);

    // Lists on a side; -1 for a side other than 0 and 1.
    int32_t GetCount(int side) const;
    // Links of an item's list; -1 out of range.
    int32_t GetLinkCount(int side, int32_t item) const;
    // The k-th link of an item's list; null out of range. Its weight may be
    // changed (the copy on the other side is not).
    YWeightLink* GetLink(int side, int32_t item, int32_t k);
    const YWeightLink* GetLink(int side, int32_t item, int32_t k) const;
    // Position of the first link in the item's list whose item is other; -1
    // when there is none or out of range.
    int32_t FindLink(int side, int32_t item, int32_t other) const;
    // Sum of the weights of the item's list (of their absolute values when
    // absolute); 0 for an empty list or out of range.
    double GetWeightSum(int side, int32_t item, bool absolute) const;

    // For each item of the side: each link's weight divided by the sum of its
    // list (GetWeightSum), as an absolute value when absolute, 0 when that
    // sum is 0; the link's copy on the other side gets the same weight.
    // Returns the side's list count, -1 for a bad side.
    [[nodiscard]] int32_t Normalize(int side, bool absolute);

    const YError& GetError() const { return mError; }

private:
    using LinkList = std::vector<YWeightLink>;

    bool CheckSide(int side) const;
    bool CheckItem(int side, int32_t item) const;

    std::vector<LinkList> mSides[2];
    mutable YError mError;
};
