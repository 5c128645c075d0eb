// The AMC motion file: one block per frame, a frame number line followed by
// one line per bone holding that bone's channel values in the order of its
// skeleton channel list.
//
// YAmcFile reads and writes the motion of the bones of a YMoxAsfScene (the
// skeleton an ASF file described, or one built from a scene's node tree);
// it is not the skeleton and does not own it. Reading keys the bones'
// curves through YAsfBone::AddFrame; writing samples the scene nodes the
// bones are linked to. The AMC reader and writer own the file object.
//
// Lengths in the file are in the skeleton's length unit (inches times the
// unit): a value v is v * 2.54 / unit centimetres when the unit is a
// positive finite number, and v centimetres otherwise; writing inverts
// this. Angles are degrees times the skeleton's angle factor. Values are
// written with six significant digits ("%g"), as the format's readers
// expect, so a value read back is the written one rounded to them.
//
// The file is outside input: no count in it sizes anything (the keys grow
// one frame at a time), a frame number whose time lies beyond the time
// range, a value that is not a finite number or beyond kLargestValue, a
// bone name the skeleton does not hold and a line too long to read
// (YMotionTextFile::IsLineTooLong) fail the read. A failed read keeps
// the frames read before the failing one: the failing frame's keys are taken
// back, so every curve ends at the same frame, and the curves are finished
// (YAsfBone::FinishCurves) whatever the outcome.
//
// Failures: the reads answer false and say why through the base's messages
// (composed only when the file reports); allocation failure inside
// ReadFrames is a failed read too. The writes set the base's write-failed
// flag. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/motion/YAmcFormat.h"
#include "formats/motion/YMotionTextFile.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"

class YAsfBone;
class YMoxAsfScene;
class YStreamOptionsMotion;

// The ASF skeleton the motion options hold as their target; null when they
// hold none or another kind of object.
YMoxAsfScene* FindAsfSkeleton(const YStreamOptionsMotion& options);

class YAmcFile : public YMotionTextFile {
public:
    explicit YAmcFile(bool report);
    // As the base: a file read is closed, one written but not closed is
    // dropped.
    ~YAmcFile() override;

    // Scans the whole file for the frame rate, the frame range and the
    // number of frame blocks, and stores the time mode (a rate the options
    // refuse keeps their mode), the start time (the first frame of the
    // range times one frame period; 0 without a range) and the frame count
    // (the blocks counted, or the range's length when shorter). False for
    // an unsupported ":FORMAT", a frame line without an integer, a line too
    // long to read, and a start time beyond the time range.
    [[nodiscard]] bool ReadOptions(YStreamOptionsMotion& options);
    // Keys every frame block onto the scene's bones; frame N at the options'
    // start time plus N - 1 frame periods. Stops, successfully, after as many
    // frames as the options' frame count (0: no limit).
    [[nodiscard]] bool ReadFrames(YMoxAsfScene& scene, YStreamOptionsMotion& options);
    // Reads lines up to the next one that starts with a number (left
    // current); the lines read.
    int SkipFrame();

    // The header: ":SAMPLES-PER-SECOND" with the rate flag,
    // ":FRAME-RANGE first-last" with the range flag, then
    // ":FULLY-SPECIFIED" and ":DEGREES".
    void WriteHeader(bool withRate, double rate, bool withRange, int first, int last);
    // The frame number line, then a line per bone with channels, depth
    // first from the root, sampled at time. parent: the matrix the root's
    // transform is taken through (its global parent), or null.
    void WriteFrame(YMoxAsfScene& scene, int frame, YTime time, const YMathMatrix* parent);

    // Whether the text at p starts with a decimal number: a frame line.
    // Textual infinities and NaN are names, not numbers.
    static bool StartsWithNumber(const char* p);

private:
    enum EKeyword : int {
        eFormat = 0,
        eFullySpecified,
        eDegrees,
        eAsfFile,
        eAsfPath,
        eSamplesPerSecond,
        eFrameRange,
        eKeyframeList,
        eSmpte,
        eAnyKeyword,
        kKeywordCount,
    };

    // Bone name -> the first bone of that name, depth first from the root
    // (the one a search from the root finds).
    using BoneIndex = std::unordered_map<std::string_view, YAsfBone*>;
    static constexpr int kCurvesPerBone = 6;
    static constexpr int kValuesPerLine = amcformat::kValuesPerLine;
    // What a frame read so far keyed: each bone once, with its curves' key
    // counts before the frame.
    struct KeyedBone {
        YAsfBone* bone;
        int counts[kCurvesPerBone];
    };

    // The word after ":FORMAT"; false without one and for the unsupported
    // format.
    [[nodiscard]] bool ReadFormat();
    // ":FRAME-RANGE first-last"; range is set when all three parts read and
    // last >= first. first is kept when it read.
    void ReadFrameRange(int& first, int& last, bool& range);
    static void IndexBones(YAsfBone& root, BoneIndex& bones);
    // The frame blocks after the header, onto the index's bones.
    [[nodiscard]] bool ReadFrameBlocks(YMoxAsfScene& scene, YStreamOptionsMotion& options, const BoneIndex& bones);
    // The bone lines of one frame; true with the next frame line current or
    // at the end of the file.
    [[nodiscard]] bool ReadFrame(YMoxAsfScene& scene, YTime time, const BoneIndex& bones);
    // The values of the current bone line into values (zeros for those
    // missing); false for a value that is no finite number within range.
    [[nodiscard]] bool ReadBoneValues(double values[kValuesPerLine], double lengthFactor, double angleFactor);
    // Takes back the keys of the frame being read.
    void UndoFrame();
    // The key time of frame number; false when it lies beyond the time
    // range.
    [[nodiscard]] static bool FrameTime(double number, YTime start, YTime period, YTime& time);

    // A bone still to write, with the matrix its transform is taken through.
    struct PendingBone {
        YAsfBone* bone;
        YMathMatrix parent;
        bool hasParent;
    };
    // The bone's line when it has channels; childParent receives the matrix
    // its children are taken through (the scaling of parent and of the
    // bone's node). unitFactor: file length units per centimetre.
    void WriteBoneLine(const YAsfBone& bone, YTime time, const YMathMatrix* parent, double unitFactor,
                       YMathMatrix& childParent);

    // Room for one written value ("-1.23457e+308" and more), and the
    // significant digits of "%g".
    static constexpr int kValueRoom = 32;
    static constexpr int kValueDigits = 6;

    YMotionKeyword mKeywords[kKeywordCount + 1];
    std::vector<KeyedBone> mKeyedBones;    // of the frame being read; reused
    std::vector<PendingBone> mWriteStack;  // of the frame being written; reused
};
