// One joint or end site of a BVH hierarchy, as read from the file.
//
// YBvhJoint is the reader's record of a "ROOT", "JOINT" or "End Site"
// block: its place in the tree, name, offset and channel list, the values
// of the row being keyed and the node and curves it keys. It is not a
// scene object and is never written; the writer works from the scene's
// nodes. The BVH file (YBvhFile) owns every record; parent, children, node
// and curves are borrowed (the object manager owns the node and its take
// owns the curves).
#pragma once

#include <vector>

#include "formats/motion/YBvhFormat.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

class YFCurve;
class YMoxNode;

class YBvhJoint {
public:
    YBvhJoint(YBvhJoint* parent, bool isEndSite);
    YBvhJoint(const YBvhJoint&) = delete;
    YBvhJoint& operator=(const YBvhJoint&) = delete;

    // Whether the joint gets translation keys (all six channels).
    bool HasTranslationKeys() const { return mChannelCount == bvh::kFullChannelCount; }

    // The row's values of this joint's channels, in channel order: the
    // translation starts from the offset and takes each position channel;
    // the rotation channels compose with the one listed last applied
    // first, and mRotation takes the XYZ angles of the result.
    void SetFromChannels(const double* values);
    // Key index of the joint's curves at time: the translation when the
    // joint has six channels, the rotation brought next to the previous
    // row's. Room for the key is made here (rows are appended as read);
    // false when there is no memory for it.
    [[nodiscard]] bool SetKeys(int index, YTime time);
    // Holds the change events of the curves the joint keys.
    void BeginKeys();
    // The key count of the curves the joint keyed, with their events
    // delivered again, then the import's rotation filter and key reducer.
    void EndKeys(int count);

    YBvhJoint* mParent;              // borrowed; null for the root
    std::vector<YBvhJoint*> mChildren; // borrowed, in file order
    YString mName;
    int mDepth = 0;                  // the root is 0
    int mEndSitesNamed = 0;          // end-site nodes named after this joint so far
    int mChannelCount = 0;
    int mChannels[bvh::kMaxChannels] = {};
    bool mIsEndSite;
    double mOffset[4] = {0.0, 0.0, 0.0, 1.0};
    double mTranslation[4] = {0.0, 0.0, 0.0, 1.0};
    double mRotation[3] = {0.0, 0.0, 0.0};
    double mPreviousRotation[3] = {0.0, 0.0, 0.0};
    YMoxNode* mNode = nullptr;                       // borrowed from the manager
    YFCurve* mTranslationCurves[3] = {};             // borrowed from the node's take
    YFCurve* mRotationCurves[3] = {};                // borrowed from the node's take

private:
    [[nodiscard]] static bool SetKey(YFCurve* curve, int index, YTime time, double value);
};
