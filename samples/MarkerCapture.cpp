#include "samples/MarkerCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "formats/motion/YMarkerNodes.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

namespace moxsamples {
namespace {

constexpr double kTwoPi = 6.283185307179586476925;
// Occluded runs a marker has (fewer in a short capture), and the longest.
constexpr int kRunsPerMarker = 3;
constexpr int kLongestRun = 12;
// Every kClearEvery-th marker (the last of each group) is never occluded.
constexpr int kClearEvery = 4;

// A smooth wave of the marker's own frequency and phase: amplitude times a
// sine at seconds.
double Wave(double amplitude, double hertz, double phase, double seconds)
{
    return amplitude * std::sin(kTwoPi * hertz * seconds + phase);
}

std::string MarkerName(int index, int count)
{
    int digits = 2;
    for (int n = count; n >= 100; n /= 10)
        ++digits;
    char text[32];
    std::snprintf(text, sizeof text, "M%0*d", digits, index + 1);
    return text;
}

} // namespace

MarkerCapture::MarkerCapture(YMoxObjectManager& manager, YMoxScene& scene, const MarkerCaptureSettings& settings)
    : mFrameCount(std::max(settings.frameCount, 0)), mFrameRate(settings.frameRate)
{
    if (!(mFrameRate > 0))
        throw SceneBuildError("a capture needs a positive frame rate");
    mPeriod = YTime(static_cast<int64_t>(std::llround(static_cast<double>(YTime::kTicksPerSecond) / mFrameRate)));
    MakeNames(settings);
    MakeNodes(manager, scene);
    MakeTake(scene);
    PlanOcclusion();
    for (int i = 0; i < GetMarkerCount(); ++i) {
        KeyMarker(i, settings.rotations);
        KeyOcclusion(i);
    }
}

YVector4 MarkerCapture::PositionAt(int marker, double t)
{
    // A centre of its own (x within +-180, y 100 .. 300, z within +-100)
    // and a wave around it on each axis: every coordinate within +-400.
    const double i = marker;
    const double x = 60.0 * (marker % 7 - 3) + Wave(120.0, 0.20 + 0.013 * i, 0.7 * i, t);
    const double y = 100.0 + 20.0 * (marker % 11) + Wave(60.0, 0.35 + 0.007 * i, 1.3 * i, t);
    const double z = 50.0 * (marker % 5 - 2) + Wave(150.0, 0.15 + 0.011 * i, 0.4 * i + 1.5, t);
    return YVector4(x, y, z, 0.0);
}

YVector4 MarkerCapture::RotationAt(int marker, double t)
{
    const double i = marker;
    return YVector4(Wave(60.0, 0.25 + 0.009 * i, 0.5 * i, t), Wave(45.0, 0.18 + 0.006 * i, 0.9 * i, t),
                    Wave(30.0, 0.30 + 0.004 * i, 0.3 * i + 1.0, t), 0.0);
}

bool MarkerCapture::IsOccluded(int marker, int frame) const
{
    for (const Run& run : mRuns[static_cast<size_t>(marker)])
        if (frame >= run.first && frame < run.first + run.count)
            return true;
    return false;
}

int MarkerCapture::GetOccludedFrameCount(int marker) const
{
    int count = 0;
    for (const Run& run : mRuns[static_cast<size_t>(marker)])
        count += run.count;
    return count;
}

void MarkerCapture::MakeNames(const MarkerCaptureSettings& settings)
{
    if (!settings.names.empty()) {
        mNames = settings.names;
        return;
    }
    const int count = std::max(settings.markerCount, 0);
    mNames.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        mNames.push_back(MarkerName(i, count));
}

void MarkerCapture::MakeNodes(YMoxObjectManager& manager, YMoxScene& scene)
{
    mParent = manager.CreateNode(kParentName);
    if (!mParent || !scene.GetRootNode() || !scene.GetRootNode()->AddChild(mParent))
        throw SceneBuildError("cannot add the capture's parent node");
    mMarkers.reserve(mNames.size());
    for (const std::string& name : mNames) {
        YMoxNode* marker = CreateMarkerNode(&manager, name.c_str());
        if (!marker || !mParent->AddChild(marker))
            throw SceneBuildError("cannot add the marker " + name);
        marker->SetSelected(true);
        mMarkers.push_back(marker);
    }
}

void MarkerCapture::MakeTake(YMoxScene& scene)
{
    // Made after the markers, so that each gets its take node (with the
    // occlusion channel of its marker type).
    if (!scene.CreateTake(kTakeName) || !scene.SetCurrentTake(kTakeName))
        throw SceneBuildError("cannot make the capture's take");
    YTakeInfo info;
    info.mName = kTakeName;
    info.mLocalTimeStop = GetFrameTime(std::max(mFrameCount - 1, 0));
    info.mReferenceTimeStop = info.mLocalTimeStop;
    if (!scene.SetTakeInfo(info))
        throw SceneBuildError("cannot record the capture's take");
    const int mode = GetTimeModeFromFrameRate(mFrameRate, 0.001);
    if (mode != 0 && scene.GetGlobalTimeSettings())
        scene.GetGlobalTimeSettings()->SetTimeMode(mode);
}

void MarkerCapture::PlanOcclusion()
{
    // kRunsPerMarker runs, one in each equal part of the frames, starting at
    // a marker-dependent place inside its part and ending before the part
    // does, so runs never touch and frame 0 is always seen.
    const int part = mFrameCount / kRunsPerMarker;
    mRuns.assign(mMarkers.size(), {});
    for (int i = 0; i < GetMarkerCount(); ++i) {
        if (i % kClearEvery == kClearEvery - 1 || part < 3)
            continue;
        for (int r = 0; r < kRunsPerMarker; ++r) {
            const int offset = 1 + (i * 37 + r * 11) % std::max(part / 2, 1);
            const int longest = part - offset - 1;
            const int count = std::min(1 + (i * 13 + r * 7) % kLongestRun, longest);
            if (count > 0)
                mRuns[static_cast<size_t>(i)].push_back({r * part + offset, count});
        }
    }
}

void MarkerCapture::KeyMarker(int marker, bool rotations)
{
    YMoxTakeNode* take = mMarkers[static_cast<size_t>(marker)]->GetCurrentTakeNode();
    if (!take)
        throw SceneBuildError("the marker " + mNames[static_cast<size_t>(marker)] + " has no take node");
    YFCurve* curves[] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                         rotations ? take->GetRotationX() : nullptr, rotations ? take->GetRotationY() : nullptr,
                         rotations ? take->GetRotationZ() : nullptr};
    for (int c = 0; c < 6; ++c) {
        YFCurve* curve = curves[c];
        if (!curve)
            continue;
        if (!ReserveImportKeys(curve, mFrameCount))
            throw SceneBuildError("cannot reserve the keys of " + mNames[static_cast<size_t>(marker)]);
        for (int f = 0; f < mFrameCount; ++f) {
            const YVector4 v = c < 3 ? Position(marker, f) : Rotation(marker, f);
            const double value = (c % 3 == 0) ? v.x : (c % 3 == 1) ? v.y : v.z;
            static_cast<void>(SetImportKey(curve, f, GetFrameTime(f), value)); // room reserved above
        }
        curve->KeySetCount(mFrameCount);
    }
}

void MarkerCapture::KeyOcclusion(int marker)
{
    const std::vector<Run>& runs = mRuns[static_cast<size_t>(marker)];
    if (runs.empty())
        return;
    YFCurve* curve = mMarkers[static_cast<size_t>(marker)]->GetCurrentTakeNode()->GetOcclusion();
    if (!curve)
        throw SceneBuildError("the marker " + mNames[static_cast<size_t>(marker)] + " has no occlusion curve");
    // A key where the state changes: seen at 0, occluded at a run's first
    // frame, seen again after its last. Each holds its own value up to the
    // next key (standard constant mode).
    const int keys = 1 + 2 * static_cast<int>(runs.size());
    if (!ReserveImportKeys(curve, keys))
        throw SceneBuildError("cannot reserve the occlusion keys of " + mNames[static_cast<size_t>(marker)]);
    int k = 0;
    const auto key = [&](int frame, float value) {
        curve->KeySet(k++, GetFrameTime(frame), value, YFCurveKey::eInterpolationConstant,
                      YFCurveKey::eConstantStandard, 0.0f, 0.0f);
    };
    key(0, 0.0f);
    for (const Run& run : runs) {
        key(run.first, 1.0f);
        key(run.first + run.count, 0.0f);
    }
    curve->KeySetCount(k);
}

} // namespace moxsamples
