// Compares two skeletons and their motion: the one comparison every
// motion-capture round trip uses.
//
// Joints are matched by name (a prefix a reader adds, such as a namespace,
// may be ignored), and each pair is checked for its parent's name and for
// its local translation, rotation and (when asked) scaling, sampled at
// every frame of a frame range on the current take. Rotations are compared
// as orientations (the angle between them), so a file that stores another
// Euler order or unrolls angles differently still compares equal. Each
// joint and quantity gives at most one line ("Joint LeftLeg: rotation at
// frame 12 (0.4 s) differs by 2.5 degrees ...; 3 frames differ"), so one
// changed key shows as one difference.
#pragma once

#include <string>
#include <vector>

class YMoxNode;
class YMoxScene;

namespace moxtest {

struct MotionCompareSettings {
    // Frames first to last at frameRate frames per second; with last below
    // first, the frames that cover the keys of both skeletons.
    double frameRate = 30.0;
    int firstFrame = 0;
    int lastFrame = -1;
    // Most frames sampled when the keys give the range: keys spanning more
    // (one at a wild time) are reported and the range is cut.
    int maxFrames = 100000;
    // Largest difference taken as equal: scene units, degrees, factor (a
    // value that is no number always differs).
    double translationTolerance = 1e-3;
    double rotationTolerance = 1e-3;
    double scalingTolerance = 1e-4;
    bool compareScaling = false;
    // Stripped from the start of a name on either side before matching.
    std::string ignorePrefix;
    // A leaf joint without a counterpart (an end site a format adds or
    // drops) is not reported.
    bool ignoreEndSites = false;
    // Differences containing one of these texts are expected and dropped
    // (an empty text drops nothing).
    std::vector<std::string> expected;
};

// Every difference between the skeletons of two scenes: the nodes holding a
// skeleton attribute, each with the name of its nearest skeleton ancestor as
// parent ("" for none). Empty when they match.
std::vector<std::string> CompareSkeletons(YMoxScene& expected, YMoxScene& actual,
                                          const MotionCompareSettings& settings = MotionCompareSettings());

// The same over two node trees: every node from each root down is a joint,
// each with its parent inside the tree as parent ("" for the roots).
std::vector<std::string> CompareSkeletons(YMoxNode& expected, YMoxNode& actual,
                                          const MotionCompareSettings& settings = MotionCompareSettings());

} // namespace moxtest
