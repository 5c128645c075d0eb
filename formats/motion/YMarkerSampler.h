// What the marker-style motion writers (MCD/AOA, C3D, TRC, BRD, MOV, VPM)
// share: the node to measure from, the nodes to write and their matrices
// frame by frame.
//
// Begin picks the start node (the scene's root when measuring from the
// global position, else the writer's selected chain node, or the root when
// there is none), bakes its pivots into its animation when asked (the
// optical-marker writers do; the BRD, MOV and VPM writers leave the scene
// as it is) and collects, depth
// first from the start node (the node first, then each child in order),
// every selected node (its own flag) without an optical attribute; the
// children of an unselected node are still visited. The walk keeps its own
// stack, so a chain of any depth is safe.
//
// Sample fills the evaluation records of the start node's sub-tree at a
// time; GetMatrix then gives node
// j's matrix. Nodes below the start node are measured in the start node's
// frame (its global matrix is the identity); the start node itself, when
// it is written, is measured from its parent, so a single selected node
// keeps its motion.
//
// Borrows the scene and its nodes for its lifetime. Not copyable.
#pragma once

#include <vector>

#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

class YMoxNode;
class YMoxScene;
class YMoxWriter;

class YMarkerSampler {
public:
    YMarkerSampler() = default;
    YMarkerSampler(const YMarkerSampler&) = delete;
    YMarkerSampler& operator=(const YMarkerSampler&) = delete;

    // Pivot handling of Begin.
    enum class EPivots { eBake, eKeep };

    // Picks and prepares the start node and collects the nodes. False for
    // a null scene or a scene without a root node.
    [[nodiscard]] bool Begin(YMoxWriter& writer, YMoxScene* scene, bool fromGlobalPosition, EPivots pivots);

    YMoxNode* GetStartNode() const { return mStart; }
    // The collected nodes, in writing order.
    const std::vector<YMoxNode*>& GetNodes() const { return mNodes; }
    int GetNodeCount() const { return static_cast<int>(mNodes.size()); }
    // Each node's name from the character after its last ':' (the whole
    // name without one).
    std::vector<YString> GetMarkerNames() const;

    // The sub-tree's records at the time.
    void Sample(YTime time);
    // Node j's matrix (centimetres and the node's rotation) after the last
    // Sample; j in 0 .. GetNodeCount() - 1.
    const YMoxXMatrix& GetMatrix(int j);

private:
    // The start node's global matrix becomes the identity and every stamp
    // below it 0, so the globals are computed again.
    void Restart();

    YMoxNode* mStart = nullptr;      // borrowed
    std::vector<YMoxNode*> mNodes;   // borrowed
};
