// The values an HTR file is written from: one record per segment of a
// skeleton, with its base position and the translation and rotation of
// every frame, as the HTR file's lines state them.
//
// YHtrConversion is the HTR writer's working copy of the skeleton below the
// export root: the nodes of the sub-tree that are not end sites (see
// IsEndSite), parents before children (pre-order, children in index
// order), each with its base translation (millimetres), base rotation
// (degrees), bone length (millimetres) and frame keys. A frame line holds
// the segment's motion relative to its base position: the reader of the
// file adds the translation to the base translation and applies the
// rotation before the base rotation, so that its keys, once their rest
// rotation is taken out, are the nodes' local transforms again. Keys are
// kept as floats, the precision of a curve key, in one block per segment.
// Values within 1e-9 of zero, the rounding left-overs of quarter turns,
// are kept as 0.
//
// The conversion reads the nodes' evaluation records (YMoxNode's cached
// local and global matrices), which the writer fills for the default pose
// before ConvertBasePose and for each frame's time before ConvertFrame, the
// globals relative to the evaluation base. ConvertBasePose derives the
// nodes' limits from their pose (YMoxNodeLimitsAccessor::SetFromNode), so
// it changes the scene's nodes as the export asks.
//
// Owned by the writer for one Write; borrows the nodes. Not copyable.
// Failures: Reserve answers false when the keys do not fit in memory; the
// other operations do not fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

class YMoxNode;
class YMoxPose;

class YHtrConversion {
public:
    // Values per frame line: translation x, y, z, rotation x, y, z.
    static constexpr int kValuesPerFrame = 6;

    struct Segment {
        YMoxNode* node;          // borrowed
        int parent;              // index of the parent segment; -1 for the root
        YVector4 translation;    // base translation, written units
        YVector4 rotation;       // base rotation, degrees
        double length = 0.0;     // bone length, written units
        YMathMatrix base;        // the base position as a matrix (B0)
        YMathMatrix frame;       // rotation the segment's frames are measured in (H)
    };

    // factor: written units per centimetre.
    explicit YHtrConversion(double factor);
    YHtrConversion(const YHtrConversion&) = delete;
    YHtrConversion& operator=(const YHtrConversion&) = delete;

    // A node without children whose rotation limits are not automatic and
    // whose bone has no length: an end node as the skeleton readers make
    // them. End sites are no segments.
    static bool IsEndSite(YMoxNode* node);

    // The segments of root's sub-tree; walks with its own stack.
    void Build(YMoxNode* root);
    // Base positions from the default pose held in the evaluation records.
    // parentMatrix (null for none) is the matrix the root is measured
    // against; a rest pose holding a segment's node with a local matrix
    // gives that segment's base position as stored.
    void ConvertBasePose(const YMoxPose* restPose, const YMathMatrix* parentMatrix);
    // Room for frameCount frames; false when it cannot be made.
    [[nodiscard]] bool Reserve(int frameCount);
    // Frame index of every segment from the evaluation records at one time,
    // measured as ConvertBasePose measured the base (same parentMatrix).
    void ConvertFrame(int index, const YMathMatrix* parentMatrix);

    int GetSegmentCount() const { return static_cast<int>(mSegments.size()); }
    const Segment& GetSegment(int index) const { return mSegments[static_cast<size_t>(index)]; }
    int GetFrameCount() const { return mFrameCount; }
    // The kValuesPerFrame values of a frame of a segment.
    const float* GetFrame(int segment, int index) const
    {
        return &mKeys[(static_cast<size_t>(segment) * static_cast<size_t>(mFrameCount) + static_cast<size_t>(index)) *
                      kValuesPerFrame];
    }

private:
    // The bone length of a node in centimetres: the limits' axis length as
    // SetFromNode derives it.
    static double AxisLength(YMoxNode* node, bool derived, double derivedLength);
    // A node's cached global matrix without its scaling, translation in
    // written units.
    YMathMatrix Unscaled(YMoxNode* node) const;
    // Derives the segment's limits from its pose and sets its base
    // position, measured against measure (null: none); answers its pose
    // before that measure, which its children are measured against.
    YMathMatrix MeasuredBasePose(Segment& segment, const YMathMatrix* measure, const YMoxPose* restPose);

    double mFactor;
    std::vector<Segment> mSegments;
    int mFrameCount = 0;
    std::unique_ptr<float[]> mKeys; // segment-major: all frames of segment 0, then of 1, ...
    std::vector<YMathMatrix> mUnscaled; // ConvertFrame's scratch: each segment's Unscaled global
};
