// The BVH motion file: its hierarchy read into joint records and built into
// a skeleton with keyed curves, and the lines its writer writes.
//
// YBvhFile is a YMotionTextFile with the BVH keywords. Reading: Read parses
// the "HIERARCHY" and the "MOTION" header into YBvhJoint records (owned
// here, the root first, in the file's pre-order), BuildNodes makes one
// skeleton node per record below a parent node, and BuildAnimation keys
// the nodes from the rows that follow. ReadOptions fills motion options
// from the "MOTION" header alone. Writing: the writer (YMoxWriterBvh) calls
// the Write* operations in hierarchy order, then the header and one row per
// frame; this class does not walk scenes.
//
// Files nobody here wrote are met with care: the hierarchy is walked with
// the parent links instead of recursion and nests at most bvh::kMaxDepth
// levels; a joint holds at most six channels; "Frames:" sizes nothing (rows
// are keyed as read, and after a row that cannot be read the curves keep
// the rows read); a frame time that gives no usable rate keeps the
// options' time mode; numbers that are not finite are refused.
//
// Failures: every read operation answers false and leaves the reason in
// GetFailure (the line and what was expected, cut at
// YMotionTextFile::kMessageMax characters). BuildNodes and BuildAnimation
// fail only when memory runs short or a row cannot be read; the nodes made
// stay with their object manager. One thread at a time.
#pragma once

#include <deque>

#include "formats/motion/YBvhFormat.h"
#include "formats/motion/YBvhJoint.h"
#include "formats/motion/YMotionTextFile.h"
#include "kernel/YCompiler.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

class YMoxNode;
class YMoxObjectManager;
class YStreamOptionsMotion;

class YBvhFile : public YMotionTextFile {
public:
    explicit YBvhFile(bool report);
    ~YBvhFile() override;

    // --- reading -------------------------------------------------------------------
    // Finds the "MOTION" part and reads its header into the options (frame
    // count and time mode); sets ImportCreateReferenceNode to 1 whatever
    // the result.
    [[nodiscard]] bool ReadOptions(YStreamOptionsMotion* options);
    // Parses the hierarchy and the motion header; on success the current
    // line is the "Frame Time:" line (the rows follow). A file without a
    // hierarchy fails.
    [[nodiscard]] bool Read();
    // One node with a LimbNode skeleton per record, linked as in the file
    // below parent, with its offset as default translation, its limits and
    // a take of the name made current. End sites are named after their
    // joint with "_End" (a second one under the same joint "_End2", ...).
    [[nodiscard]] bool BuildNodes(YMoxObjectManager* manager, YMoxNode* parent, const char* takeName);
    // Keys the nodes from the rows: the options' frame count (lowered to
    // the file's) rows from their start time, one frame period apart.
    // False when a row cannot be read (the curves keep the rows read) or
    // there is no memory for a key.
    [[nodiscard]] bool BuildAnimation(YStreamOptionsMotion* options);
    // Options that ask for no frames (fresh ones) take the file's time
    // frame: its rate (as the motion header gives it) and every frame.
    void TakeFileTimeFrame(YStreamOptionsMotion* options);

    int GetJointCount() const { return static_cast<int>(mJoints.size()); }
    const YBvhJoint& GetJoint(int index) const { return mJoints[static_cast<size_t>(index)]; }
    int GetChannelTotal() const { return mChannelTotal; }
    int GetFrameCount() const { return mFrameCount; }
    double GetFrameTime() const { return mFrameTime; }
    // Why the last read failed; empty when it did not.
    const YString& GetFailure() const { return mFailure; }

    // --- writing -------------------------------------------------------------------
    // "HIERARCHY" and "ROOT name" for the root, else "JOINT name"; "{"; the
    // offset and the channel list one level deeper: three rotations for a
    // joint that is not the root with rotationOnly, else six channels.
    void WriteJoint(const char* name, bool isRoot, const double offset[4], int indent, bool rotationOnly, bool zxy);
    void WriteJointEnd(int indent);
    void WriteEndSite(const double offset[4], int indent);
    void WriteMotionHeader(int frameCount, double frameTime);
    void BeginFrame() {}
    // One joint's values of the row: the translation (unless rotationOnly
    // and not the root), then the rotation's z, y, x.
    void WriteFrame(bool isRoot, const double translation[4], const double rotation[4], bool rotationOnly);
    void EndFrame();

private:
    // Records the reason (with the line number) in mFailure; answers false.
    bool Fail(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    YBvhJoint* AddJoint(YBvhJoint* parent, bool isEndSite);
    // The name displayed in messages of the joint, or its parent's for an
    // end site.
    static const char* NameOf(const YBvhJoint* joint);

    // Read, the line length aside.
    bool ReadParts();
    // result, unless a line was refused for its length (the file then
    // reads as ended): a file is never read as the shorter file before it.
    bool RefuseLongLine(bool result);
    bool ReadHierarchy();
    // The root's block and every block nested in it, walked with the
    // parent links; the position stays on the root's "}".
    bool ReadRoot();
    // From the joint's name to the line after its channel list.
    bool ReadJointHeader(YBvhJoint* joint);
    bool ReadEndSite(YBvhJoint* parent);
    bool ReadOffset(YBvhJoint* joint);
    bool ReadChannels(YBvhJoint* joint);
    bool ReadMotionHeader(YStreamOptionsMotion* options);
    // The options' time mode from the frame time, kept when the frame time
    // gives no usable rate.
    void ApplyFrameTime(YStreamOptionsMotion* options);
    bool ReadValues(double* buffer, int count);
    // Keys row index of every joint at time; false without memory.
    bool KeyRow(const double* values, int index, YTime time);
    static bool BuildNode(YMoxObjectManager* manager, YMoxNode* parent, YBvhJoint& joint, const char* name,
                          const char* takeName);
    static void SetLimits(YBvhJoint& joint);
    void WriteOffset(const double offset[4], int indent);
    // count (at most six) values of a row, each followed by a blank.
    void PrintValues(const double* values, int count);

    // Room for one value of a row ("-1.23457e+308 " and more), and the
    // digits of "%g".
    static constexpr int kValueRoom = 32;
    static constexpr int kValueDigits = 6;

    std::deque<YBvhJoint> mJoints; // owned, the root first, in pre-order
    int mChannelTotal = 0;
    int mFrameCount = 0;
    double mFrameTime = 0.0;
    YString mFailure;

    YMotionKeyword mParts[3];
    YMotionKeyword mRootTable[2];
    YMotionKeyword mJointTable[7];
    YMotionKeyword mChannelTable[bvh::kChannelTypeCount + 1];
    YMotionKeyword mMotionTable[3];
};
