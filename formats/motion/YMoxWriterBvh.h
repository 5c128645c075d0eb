// Writes a skeleton of a scene as a BVH file, sampled frame by frame.
//
// The writer exports the options' target node, or without one the
// selected node of the scene's chain of only children
// (FindSelectedChainNode), and its sub-tree: one "ROOT" or "JOINT"
// per node, an "End Site" for leaves that carry no animation of their own,
// the root with six channels and every other joint with three rotations
// (Zrotation, Xrotation, Yrotation) unless the "Translation" option is 1,
// then one row per frame of the options' frame range. Lengths go out as
// they are (centimetres), angles in degrees.
//
// The front end that made the writer owns it; the scene and options are
// borrowed. Write changes the scene as the export needs: pivots are baked
// into the animation and the limits of leaf joints are derived from their
// pose. The file goes to a temporary file put in place by Close, so a
// failed or refused write keeps the previous file.
//
// Failures: 1 without an open file (or when it cannot be made, with
// "Cannot open file ..."), 2 "Can not find root node.", 4 without motion
// options, 5 for node names holding blanks (after the "Error" message
// listing them), all before anything is written, and 5 when memory runs
// out; Close answers 2 when the written file could not be put in place.
#pragma once

#include <memory>
#include <vector>

#include "fileio/YMoxWriter.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

class YBvhFile;
class YStreamOptionsMotion;

class YMoxWriterBvh : public YMoxWriter {
public:
    explicit YMoxWriterBvh(YMoxObjectManager* manager);
    ~YMoxWriterBvh() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // Translation 0, ExportFromGlobalPosition 0, ExportRequireSingleRootNode 1.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

    // Whether the node is written as an "End Site": a leaf whose parent has
    // no other child and that is no LimbNode, has no take of its own, or
    // carries no transform keys (or does, but is named "..._EndSite").
    static bool IsEndSite(YMoxNode* node);

private:
    // Whether a joint (not an end site) of the root's tree lies deeper
    // than the reader reads.
    static bool NestsTooDeep(YMoxNode* root);
    // Write, allocation failures aside.
    bool WriteScene(YMoxScene* scene, YStreamOptions* options);
    // A joint written, in pre-order, with the joint above it.
    struct Joint {
        YMoxNode* node;
        int parent; // index in mJoints; -1 for the root
    };

    // The hierarchy lines of mRoot's sub-tree, walked with a stack; fills
    // mJoints with the joints (end sites left out).
    void WriteHierarchy(bool rotationOnly, bool zxy);
    // One node's lines on the way down; answers whether it is a joint.
    bool OpenJoint(YMoxNode* node, int indent, bool rotationOnly, bool zxy, const YVector4& scale,
                   YVector4& childScale);
    void WriteGeneratedEndSite(YMoxNode* node, int indent, const YVector4& scale);
    // The values of one row.
    void WriteFrameValues(YTime time, bool rotationOnly, bool zxy);

    std::unique_ptr<YBvhFile> mFile;
    YStreamOptionsMotion* mOptions = nullptr; // borrowed during Write
    YMoxNode* mRoot = nullptr;                // borrowed during Write
    bool mFromGlobal = false;
    bool mRefused = false; // the last Write refused: Close drops the file
    std::vector<Joint> mJoints;
    std::vector<YVector4> mScales; // the scaling each joint hands its children, per frame
};
