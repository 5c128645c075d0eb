// What the marker writer's tests share: small scenes of selected nodes keyed
// on a take, and one call that writes a scene the way the exporter drives a
// writer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerNodes.h"
#include "formats/motion/YMoxMarkerWriter.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace markerwritertest {

inline constexpr char kTake[] = "Capture";
inline constexpr double kRate = 30.0;

// Frame index at 30 frames per second from time 0.
inline YTime FrameTime(int frame) { return YTime(frame * (YTime::kTicksPerSecond / 30)); }

// A plain node below parent at its default translation.
inline YMoxNode* AddNode(YMoxObjectManager& manager, YMoxNode* parent, const char* name, const YVector4& t,
                         bool selected)
{
    YMoxNode* node = manager.CreateNode(name);
    node->SetLclTranslation(t);
    node->SetSelected(selected);
    EXPECT_TRUE(parent->AddChild(node));
    return node;
}

// A selected marker node (with its occlusion channel) below parent.
inline YMoxNode* AddMarker(YMoxObjectManager& manager, YMoxNode* parent, const char* name, const YVector4& t)
{
    YMoxNode* node = CreateMarkerNode(&manager, name);
    node->SetLclTranslation(t);
    node->SetSelected(true);
    EXPECT_TRUE(parent->AddChild(node));
    return node;
}

// Makes the take on every node and selects it.
inline bool SelectTake(YMoxScene* scene) { return scene->CreateTake(kTake) && scene->SetCurrentTake(kTake); }

// One key per value, a frame apart from time 0, on a curve of the node's
// current take.
inline void KeyFrames(YMoxNode* node, YFCurve* (YMoxTakeNode::*curve)(), const std::vector<float>& values)
{
    YFCurve* target = (node->GetCurrentTakeNode()->*curve)();
    ASSERT_NE(target, nullptr);
    for (size_t i = 0; i < values.size(); ++i)
        target->KeyAppend(FrameTime(static_cast<int>(i)), values[i]);
}

// Two markers under the optical parent "Capture:optical": RFHD (named
// rfhdName after "Capture:") still at (5, 160, 2) cm, LFHD moving along X
// from -5 cm, 1 cm a frame, for frames frames and occluded on frames
// occludedFirst to occludedLast (from 0).
inline void BuildCapture(YMoxObjectManager& manager, YMoxScene* scene, int frames, int occludedFirst,
                         int occludedLast, const char* rfhdName = "RFHD")
{
    YMoxNode* optical = CreateMarkerParentNode(&manager, "Capture", true);
    ASSERT_TRUE(scene->GetRootNode()->AddChild(optical));
    AddMarker(manager, optical, (std::string("Capture:") + rfhdName).c_str(), YVector4(5.0, 160.0, 2.0, 0.0));
    YMoxNode* lfhd = AddMarker(manager, optical, "Capture:LFHD", YVector4(-5.0, 160.0, 2.0, 0.0));
    ASSERT_TRUE(SelectTake(scene));
    std::vector<float> x;
    std::vector<float> occlusion;
    for (int f = 0; f < frames; ++f) {
        x.push_back(static_cast<float>(f - 5));
        occlusion.push_back(f >= occludedFirst && f <= occludedLast ? 1.0f : 0.0f);
    }
    KeyFrames(lfhd, &YMoxTakeNode::GetTranslationX, x);
    KeyFrames(lfhd, &YMoxTakeNode::GetOcclusion, occlusion);
}

// Options of the writer's defaults for frames frames at 30 frames per
// second from time 0.
inline std::unique_ptr<YStreamOptionsMotion> WriteOptions(YMoxMarkerWriter& writer, int frames)
{
    std::unique_ptr<YStreamOptions> made = writer.CreateOptions();
    std::unique_ptr<YStreamOptionsMotion> options(static_cast<YStreamOptionsMotion*>(made.release()));
    EXPECT_TRUE(options->SetTimeMode(0, kRate));
    options->SetFrameCount(frames);
    return options;
}

// Open, Write and Close as the exporter runs them; the writer keeps the
// error of the first step that failed.
inline bool WriteMarkers(YMoxMarkerWriter& writer, YMoxScene* scene, YStreamOptions* options,
                         const std::string& path)
{
    if (!writer.Open(path.c_str()))
        return false;
    const bool written = writer.Write(scene, options);
    const int code = writer.GetLastErrorID();
    const std::string text = writer.GetLastErrorString();
    const bool closed = writer.Close();
    if (!written)
        writer.GetError().SetLastError(code, text.c_str());
    return written && closed;
}

} // namespace markerwritertest
