// What the BRD tests share: one call each that reads a file or writes a
// scene as the front ends drive the reader and writer, and the marker
// nodes a read leaves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderBrd.h"
#include "formats/motion/YMoxWriterBrd.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace brdtest {

// Open, the file's options (changed by adjust when given), then Read, as
// the importer runs them; the options stay in kept when given.
template <class Adjust>
bool ReadBrd(YMoxReaderBrd& reader, YMoxScene* scene, const std::string& path, Adjust adjust,
             std::unique_ptr<YStreamOptionsMotion>* kept = nullptr)
{
    if (!reader.Open(path.c_str()))
        return false;
    std::unique_ptr<YStreamOptions> made = reader.GetReadOptions(true);
    if (!made)
        return false;
    std::unique_ptr<YStreamOptionsMotion> options(static_cast<YStreamOptionsMotion*>(made.release()));
    adjust(*options);
    const bool read = reader.Read(scene, options.get());
    if (kept)
        *kept = std::move(options);
    return read;
}

inline bool ReadBrd(YMoxReaderBrd& reader, YMoxScene* scene, const std::string& path,
                    std::unique_ptr<YStreamOptionsMotion>* kept = nullptr)
{
    return ReadBrd(reader, scene, path, [](YStreamOptionsMotion&) {}, kept);
}

// The writer's options for frames frames at rate from start seconds.
inline std::unique_ptr<YStreamOptionsMotion> WriteOptions(YMoxWriterBrd& writer, int frames, double rate = 30.0,
                                                          double start = 0.0)
{
    std::unique_ptr<YStreamOptions> made = writer.CreateOptions();
    std::unique_ptr<YStreamOptionsMotion> options(static_cast<YStreamOptionsMotion*>(made.release()));
    EXPECT_TRUE(options->SetTimeMode(0, rate));
    options->SetFrameCount(frames);
    YTime time;
    time.SetSecondDouble(start);
    options->SetStartTime(time);
    return options;
}

// Open, Write and Close as the exporter runs them; the writer keeps the
// error of the first step that failed.
inline bool WriteBrd(YMoxWriterBrd& writer, YMoxScene* scene, YStreamOptions* options, const std::string& path)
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

// The marker node of a sensor below the parent a read made.
inline YMoxNode* FindMarker(YMoxScene* scene, int id, const char* parent = "BRD:reference")
{
    YMoxNode* reference = scene->GetRootNode()->FindChild(parent, false);
    return reference ? reference->FindChild(("Marker" + std::to_string(id)).c_str(), false) : nullptr;
}

// A curve of a node's current take at a time (0 without one).
inline double ValueAt(YMoxNode* node, YFCurve* (YMoxTakeNode::*curve)(), YTime time)
{
    YFCurve* c = (node->GetCurrentTakeNode()->*curve)();
    return c ? c->Evaluate(time) : 0.0;
}

} // namespace brdtest
