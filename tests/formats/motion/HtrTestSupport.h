// What the HTR reader and writer tests share: small skeletons keyed on a
// take, and one call each that writes a scene or reads a file the way the
// front ends drive the reader and writer.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderHtr.h"
#include "formats/motion/YMoxWriterHtr.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

namespace htrtest {

// Name of the take the test skeletons are keyed on.
inline constexpr char kTake[] = "Walk";

// A skeleton node below parent with its default translation and rotation.
inline YMoxNode* AddJoint(YMoxObjectManager& manager, YMoxNode* parent, const char* name, const YVector4& t,
                          const YVector4& r = YVector4(0.0, 0.0, 0.0, 0.0))
{
    YMoxNode* node = manager.CreateNode(name);
    if (!node)
        return nullptr;
    if (YMoxSkeleton* skeleton = manager.CreateSkeleton()) {
        node->SetNodeAttribute(skeleton);
        skeleton->SetSkeletonType(eMoxSkeletonLimbNode);
    }
    node->SetLclTranslation(t);
    node->SetLclRotation(r);
    if (!parent->AddChild(node))
        return nullptr;
    return node;
}

// Makes the take kTake on every node of the scene and selects it.
inline bool SelectTake(YMoxScene* scene)
{
    return scene->CreateTake(kTake) && scene->SetCurrentTake(kTake);
}

// Frame index at 30 frames per second from time 0.
inline YTime FrameTime(int frame) { return YTime(frame * (YTime::kTicksPerSecond / 30)); }

// One key per value on a curve of a node's current take, a frame apart at
// 30 frames per second from time 0.
inline void KeyFrames(YMoxNode* node, YFCurve* (YMoxTakeNode::*curve)(), std::initializer_list<float> values)
{
    YFCurve* target = (node->GetCurrentTakeNode()->*curve)();
    int frame = 0;
    for (float value : values)
        target->KeyAppend(FrameTime(frame++), value);
}

// Motion options of the writer's defaults for frames frames at 30 frames
// per second from time 0.
inline std::unique_ptr<YStreamOptionsMotion> WriteOptions(YMoxWriterHtr& writer, int frames, double rate = 30.0)
{
    std::unique_ptr<YStreamOptions> made = writer.CreateOptions();
    std::unique_ptr<YStreamOptionsMotion> options(static_cast<YStreamOptionsMotion*>(made.release()));
    EXPECT_TRUE(options->SetTimeMode(0, rate));
    options->SetFrameCount(frames);
    return options;
}

// Open, Write and Close as the exporter runs them; the writer keeps the
// error of the first step that failed.
inline bool WriteHtr(YMoxWriterHtr& writer, YMoxScene* scene, YStreamOptions* options, const std::string& path)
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

// The selected node of the chain below the scene's root is what is written.
inline bool WriteHtr(YMoxObjectManager& manager, YMoxScene* scene, YMoxNode* root, const std::string& path,
                     int frames, double rate = 30.0)
{
    root->SetSelected(true);
    YMoxWriterHtr writer(&manager);
    std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, frames, rate);
    const bool written = WriteHtr(writer, scene, options.get(), path);
    EXPECT_TRUE(written) << writer.GetLastErrorString();
    return written;
}

// Open, the file's options, then Read, as the importer runs them; the
// options read stay in options (when given) for the test to look at.
inline bool ReadHtr(YMoxReaderHtr& reader, YMoxScene* scene, const std::string& path,
                    std::unique_ptr<YStreamOptionsMotion>* kept = nullptr, int createReferenceNode = -1)
{
    if (!reader.Open(path.c_str()))
        return false;
    std::unique_ptr<YStreamOptions> made = reader.GetReadOptions(true);
    if (!made)
        return false;
    std::unique_ptr<YStreamOptionsMotion> options(static_cast<YStreamOptionsMotion*>(made.release()));
    if (createReferenceNode >= 0)
        options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, createReferenceNode);
    const bool read = reader.Read(scene, options.get());
    if (kept)
        *kept = std::move(options);
    return read;
}

// Messages shown through the options' error callback, each as
// "<title>|<text>|<first button>".
inline std::vector<std::string>& ShownMessages()
{
    static std::vector<std::string> shown;
    return shown;
}

inline int RecordMessage(const char* title, const char* text, const char* button1, const char*, const char*, int)
{
    ShownMessages().push_back(std::string(title ? title : "") + "|" + (text ? text : "") + "|" +
                              (button1 ? button1 : ""));
    return 1;
}

// The key values of a curve.
inline std::vector<float> KeyValues(const YFCurve* curve)
{
    std::vector<float> values;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        values.push_back(curve->KeyGetValue(i));
    return values;
}

} // namespace htrtest
