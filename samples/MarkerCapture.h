// An optical-marker capture built in a scene: what the marker writers are
// given and what the marker readers must bring back.
//
// Under the scene's root sits one unselected parent node, "Capture", at the
// origin; under it one node per marker ("M01" .. "M40" by default, or the
// names given), each with an optical marker attribute and selected, so
// the marker writers take every marker and measure it from the root. On a
// take of its own (current, with its span recorded in the scene) each
// marker's translation X, Y, Z is keyed at every frame with a smooth motion
// of its own (within +-400 cm on every axis, so that the 16-bit integer
// file forms hold it), and optionally its rotation X, Y, Z too (within
// +-60 degrees). Its occlusion curve holds constant keys: 1.0
// on a few short runs of frames, 0.0 elsewhere; every fourth marker is
// never occluded (its curve keeps no keys).
//
// Position, Rotation and IsOccluded give the motion as it was keyed, for
// tests that check a file's numbers rather than a scene. Building is
// linear in markers times frames: every curve's keys are reserved once and
// set by index.
//
// The nodes belong to the scene's object manager; this object only borrows
// them. Not copyable.
#pragma once

#include <string>
#include <vector>

#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "samples/SceneBuildError.h"

class YMoxNode;
class YMoxObjectManager;
class YMoxScene;

namespace moxsamples {

struct MarkerCaptureSettings {
    // Markers named "M01" .. (digits enough for the count, at least two)
    // when names is empty; otherwise one marker per name.
    int markerCount = 40;
    std::vector<std::string> names;
    int frameCount = 1000;
    double frameRate = 120.0;
    // Rotation keys too (for the formats that carry orientations).
    bool rotations = false;
};

class MarkerCapture {
public:
    static constexpr const char kParentName[] = "Capture";
    static constexpr const char kTakeName[] = "Capture";
    // Every coordinate of every position lies within +-kPositionBound cm.
    static constexpr double kPositionBound = 400.0;

    // Builds the capture into the scene (made by manager); throws
    // SceneBuildError naming the step that failed.
    MarkerCapture(YMoxObjectManager& manager, YMoxScene& scene,
                  const MarkerCaptureSettings& settings = MarkerCaptureSettings());
    MarkerCapture(const MarkerCapture&) = delete;
    MarkerCapture& operator=(const MarkerCapture&) = delete;

    YMoxNode* GetParent() const { return mParent; }
    const std::vector<YMoxNode*>& GetMarkers() const { return mMarkers; }
    const std::vector<std::string>& GetNames() const { return mNames; }
    int GetMarkerCount() const { return static_cast<int>(mMarkers.size()); }
    int GetFrameCount() const { return mFrameCount; }
    double GetFrameRate() const { return mFrameRate; }
    YTime GetFramePeriod() const { return mPeriod; }
    // Frame frame's time: frame periods from 0.
    YTime GetFrameTime(int frame) const { return mPeriod * static_cast<int64_t>(frame); }

    // Marker marker's position (cm) and rotation (degrees) at frame, as
    // keyed before the keys' float rounding.
    YVector4 Position(int marker, int frame) const { return PositionAt(marker, Seconds(frame)); }
    YVector4 Rotation(int marker, int frame) const { return RotationAt(marker, Seconds(frame)); }
    // The same at a time in seconds, without a capture (for anchors that
    // need the numbers and not the scene).
    static YVector4 PositionAt(int marker, double seconds);
    static YVector4 RotationAt(int marker, double seconds);
    // Whether the marker is occluded at frame.
    bool IsOccluded(int marker, int frame) const;
    // How many frames of the marker are occluded.
    int GetOccludedFrameCount(int marker) const;

private:
    // Frames first .. first + count - 1 of a marker are occluded.
    struct Run {
        int first;
        int count;
    };

    void MakeNames(const MarkerCaptureSettings& settings);
    void MakeNodes(YMoxObjectManager& manager, YMoxScene& scene);
    void MakeTake(YMoxScene& scene);
    void PlanOcclusion();
    void KeyMarker(int marker, bool rotations);
    void KeyOcclusion(int marker);
    double Seconds(int frame) const { return frame / mFrameRate; }

    std::vector<std::string> mNames;
    std::vector<YMoxNode*> mMarkers;     // the manager's
    YMoxNode* mParent = nullptr;         // the manager's
    std::vector<std::vector<Run>> mRuns; // per marker, in frame order
    int mFrameCount = 0;
    double mFrameRate = 0;
    YTime mPeriod{0};
};

} // namespace moxsamples
