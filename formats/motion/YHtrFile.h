// The HTR motion file: a skeleton of segments (a name and a parent each), a
// base position per segment and, per segment, one block of frames of
// translation, rotation and scale.
//
// YHtrFile parses the header, the hierarchy and the base positions into
// YHtrSegment records (YHtrFile.cpp), reads frame blocks into the keys of
// the segments' nodes, builds the skeleton nodes, re-expresses the keys so
// that every segment's rest rotation becomes the identity and builds the
// rest pose (YHtrFileScene.cpp), and offers the line writers that the HTR
// writer calls in file order (YHtrFileWrite.cpp); the segment records set
// their keys in YHtrSegment.cpp. It is not a reader or writer of the
// framework: YMoxReaderHtr and YMoxWriterHtr drive it.
//
// Lengths inside the library are centimetres and angles degrees; the file's
// units are converted while reading. Written files use millimetres, degrees
// and the order "ZYX". Every rotation column is applied about its own axis
// (Rx about X, Ry about Y, Rz about Z), in the sequence the file's order
// names, last letter first.
//
// Ownership: the file object owns its segment records; the nodes, curves
// and poses it makes belong to the object manager and the scene, and the
// records only borrow them.
//
// Failures: every read operation answers false (or null) and reports its
// reason through YMotionTextFile::Error or Warning (format name "HTR"); the
// records made so far stay with the file. Counts read from the header size
// nothing before the data they count are read; a tree walk never recurses.
// An allocation failure is a failed read. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/motion/YHtrFormat.h"
#include "formats/motion/YMotionTextFile.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

class YFCurve;
class YMoxNode;
class YMoxObjectManager;
class YMoxPose;
class YMoxScene;
class YStreamOptions;
class YStreamOptionsMotion;

// One segment of an HTR file: its names, its base position and, once the
// nodes are built, the node and the curves its frames are keyed on. Owned by
// its YHtrFile; the node and curves are borrowed from the object manager.
struct YHtrSegment {
    // The curves of mCurves, in this order.
    enum ECurve : int { eTX, eTY, eTZ, eRX, eRY, eRZ, eSX, eSY, eSZ, kCurveCount };

    YString mName;                      // at most htrfmt::kNameMax characters
    YString mParentName;                // as read
    int32_t mDataType = -1;             // the file's data type when made; kept, not used
    YVector4 mBaseTranslation{0.0, 0.0, 0.0, 1.0}; // centimetres
    YMathMatrix mBaseRotation;          // identity at construction
    double mLength = 0.0;               // bone length, centimetres
    YMathMatrix mRestInverse;           // transposed rotation of the default global matrix
    int32_t mParent = -1;               // index of the parent segment; -1 for the root
    YMoxNode* mNode = nullptr;          // borrowed
    YFCurve* mCurves[kCurveCount] = {}; // borrowed, of the node's current take

    void SetNames(const char* name, const char* parentName, int dataType);
    // Angles are the (x, y, z) columns, each applied about its own axis in
    // the sequence of the order code (kernel/YRotation.h).
    void SetBasePosition(const YVector4& translation, const YMathVector3& angles, int orderCode, double length);
    // Makes room for count keys on every curve (events held until
    // SetKeyCount); false when the room could not be made.
    [[nodiscard]] bool ReserveKeys(int count);
    // Key keyIndex (within the room made) of every curve: time and the
    // value of its component, cubic with automatic tangents.
    void SetKeys(int keyIndex, YTime time, const YVector4& translation, const YVector4& rotation,
                 const YVector4& scaling);
    void SetKeyCount(int count);
};

class YHtrFile : public YMotionTextFile {
public:
    // Values of mSection.
    enum ESectionState : int {
        eSectionNone = -1,
        eSectionHeader = 0,
        eSectionHierarchy = 1,
        eSectionBasePosition = 2,
        eSectionBasePositionDone = 100,
    };

    // Defaults of every header value; reads the setting
    // "MinimizeRotationOffset" (default "Yes") of the settings file.
    explicit YHtrFile(bool report);
    ~YHtrFile() override;

    // --- reading (the file opened with Open (path, "r")) ---------------------------

    // Scans the "[Header]" section only and fills the options' frame count
    // and time mode; sets the option eImportCreateReferenceNode to 1
    // whatever the result.
    [[nodiscard]] bool ReadOptions(YStreamOptionsMotion* options);
    // Parses the header, the hierarchy and the base positions into the
    // segment records; on success the current line is the first frame
    // block's name line. The options are not used.
    [[nodiscard]] bool Read(YStreamOptions* options);
    // The segment a frame block's name line at the position names (first in
    // hierarchy order); null when none does.
    YHtrSegment* ReadFrameSection();
    // Reads one frame line at the position into key keyIndex of the
    // segment's curves, at time.
    [[nodiscard]] bool ReadFrames(YHtrSegment* segment, int keyIndex, YTime time);

    // --- building the scene --------------------------------------------------------

    // Resolves every segment's parent (the first segment of its parent's
    // name; any other name makes a root) and orders the tree for walking.
    // False, with a message, on no root, a second root or parent links
    // that close a cycle. BuildNodes runs it first.
    [[nodiscard]] bool LinkSegments();
    // One skeleton node per segment below skeletonParent (exactly one root
    // segment), an end node below every leaf, each with its take takeName
    // made current and its limits set. False on no root, a second root or
    // a parent link that closes a cycle.
    [[nodiscard]] bool BuildNodes(YMoxObjectManager* manager, YMoxNode* skeletonParent, const char* takeName,
                                  YStreamOptions* options);
    // Reads the frame blocks from the current line on (after Read and
    // BuildNodes), re-expresses the keys when the setting asks for it and
    // runs the import key clean-up. The options' frame count is lowered to
    // what the file holds. Keys are appended as their lines are read; a
    // failed line leaves the keys of the lines before it. False also when a
    // block names no segment or the blocks leave a segment without frames.
    [[nodiscard]] bool ReadAnimation(YStreamOptionsMotion* options, YMoxNode* skeletonParent);
    // The rest pose name + "_RESTPOSE" of the base positions, added to the
    // scene, its entries named as the scene names the segments' nodes;
    // false when a pose node could not be added or the scene refused the
    // pose.
    [[nodiscard]] bool BuildRestPose(YMoxObjectManager* manager, YMoxScene* scene, const char* name);
    // The scene's first pose named name + "_RESTPOSE", the names compared
    // past their class prefixes ("Pose::", "Model::"); null when none.
    static YMoxPose* FindRestPose(YMoxScene* scene, const char* name);

    // --- writing (the file opened with Open (path, "w")), in file order -------------

    void WriteHeader(int segmentCount, int frameCount, int frameRate);
    void WriteHierarchySection();
    // The parent "GLOBAL" when parentName is null.
    void WriteHierarchy(const char* name, const char* parentName);
    void WriteBasePositionSection();
    void WriteBasePosition(const char* name, const YVector4& translation, const YVector4& rotation, double length);
    void WriteFrameSection(const char* name);
    void WriteFrame(int frameNumber, const YVector4& translation, const YVector4& rotation);
    void WriteEndOfFile();

    // --- records and header values ---------------------------------------------------

    int GetSegmentCount() const { return static_cast<int>(mSegments.size()); }
    // An index within 0 .. GetSegmentCount() - 1.
    YHtrSegment* GetSegment(int index) { return &mSegments[static_cast<size_t>(index)]; }
    const YHtrSegment* GetSegment(int index) const { return &mSegments[static_cast<size_t>(index)]; }
    // First in hierarchy order, case-sensitive; null when none.
    YHtrSegment* FindSegment(const char* name);
    YHtrSegment* FindSegmentByNode(const YMoxNode* node);

    int GetFileType() const { return mFileType; }
    int GetDataType() const { return mDataType; }
    int GetFileVersion() const { return mFileVersion; }
    int GetHeaderSegmentCount() const { return mSegmentCount; }
    int GetHeaderFrameCount() const { return mFrameCount; }
    int GetFrameRate() const { return mFrameRate; }
    int GetOrderIndex() const { return mOrderIndex; }
    int GetRotationOrder() const { return mRotationOrder; }
    int GetCalibrationUnits() const { return mCalibrationUnits; }
    int GetRotationUnits() const { return mRotationUnits; }
    int GetGravityAxis() const { return mGravityAxis; }
    int GetBoneLengthAxis() const { return mBoneLengthAxis; }
    double GetScaleFactor() const { return mScaleFactor; }
    double GetLengthScale() const { return mLengthScale; }
    double GetAngleScale() const { return mAngleScale; }
    const YMathMatrix& GetBoneAxisRotation() const { return mBoneAxisRotation; }
    int GetSection() const { return mSection; }
    bool GetMinimizeRotationOffset() const { return mMinimizeRotationOffset; }
    void SetMinimizeRotationOffset(bool on) { mMinimizeRotationOffset = on; }

private:
    // Parsing steps (YHtrFile.cpp).
    bool ReadHeader(YStreamOptionsMotion* options);
    bool ReadHeaderTableValue(int key);
    bool ReadHeaderCount(int key, YStreamOptionsMotion* options);
    bool ReadSections();
    bool ReadSection(int section, bool& headerSeen, bool& hierarchySeen, bool& done);
    bool ReadHierarchy();
    bool ReadBasePosition();
    std::string_view ReadToken();
    bool ReadName(YString& name, const char* failure);
    YHtrSegment* FindSegment(std::string_view name);
    int FindSegmentIndex(std::string_view name);
    void SetBoneLengthAxis(int axis);

    // Scene steps (YHtrFileScene.cpp).
    // Each segment's mParent; the root's index, or -1 (reported) when there
    // is none or more than one.
    int LinkParents();
    bool MakeSegmentNode(YMoxObjectManager* manager, YHtrSegment& segment, const char* takeName);
    bool AttachNodes(YMoxNode* skeletonParent);
    void SetSegmentLimits(YHtrSegment& segment);
    bool AddEndNode(YMoxObjectManager* manager, YHtrSegment& segment);
    void SetEndNodeLimits(YMoxNode* end, const YVector4& translation);
    bool ReadBlock(int block, int keyCount, YTime start, YTime period);
    bool ReadBlockKeys(YHtrSegment& segment, int keyCount, YTime start, YTime period);
    void MinimizeRotationOffset(int keyCount);
    void PlaceEndNodes();
    void CleanUpKeys();

    int32_t mFileType = 0;
    int32_t mDataType = 0;
    int32_t mFileVersion = htrfmt::kDefaultFileVersion;
    int32_t mSegmentCount = 0;
    int32_t mFrameCount = 0;
    int32_t mFrameRate = htrfmt::kDefaultFrameRate;
    int32_t mOrderIndex = htrfmt::kDefaultOrderIndex;
    int32_t mCalibrationUnits = htrfmt::kDefaultUnitIndex;
    int32_t mRotationUnits = htrfmt::kDefaultRotationUnitIndex;
    int32_t mGravityAxis = htrfmt::kDefaultGravityAxis;
    int32_t mBoneLengthAxis = htrfmt::kDefaultBoneLengthAxis;
    double mScaleFactor = htrfmt::kDefaultScaleFactor;
    int32_t mRotationOrder = htrfmt::kOrderCodes[htrfmt::kDefaultOrderIndex];
    double mLengthScale = htrfmt::kUnitScales[htrfmt::kDefaultUnitIndex];
    double mAngleScale = 1.0;
    YMathMatrix mBoneAxisRotation;      // turns X onto the bone length axis
    int32_t mSection = eSectionNone;
    // In hierarchy order; a deque, so records keep their address while
    // more are appended and come in blocks rather than one by one.
    std::deque<YHtrSegment> mSegments;
    // Name -> first record of that name (views of the records' names), for
    // the records up to mIndexed; node -> record, made by BuildNodes.
    std::unordered_map<std::string_view, int> mSegmentIndex;
    size_t mIndexed = 0;
    std::unordered_map<const YMoxNode*, int> mNodeIndex;
    // The segment tree of the parent links (LinkSegments): the children of
    // segment i are mChildren[mChildStart[i] .. mChildStart[i + 1]), and
    // mWalkOrder lists every segment after its parent.
    std::vector<int> mChildStart;
    std::vector<int> mChildren;
    std::vector<int> mWalkOrder;
    int32_t mLineCounter = 0;
    bool mMinimizeRotationOffset = true;
};
