// What the BRD tests share: one call each that reads a file or writes a
// scene as the front ends drive the reader and writer, the marker nodes a
// read leaves, and the comparison of written nodes with the markers read
// back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderBrd.h"
#include "formats/motion/YMoxWriterBrd.h"
#include "kernel/YMatrix.h"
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

// Angle in degrees between two orientations given as Euler XYZ triples.
inline double AngleBetween(const YVector4& a, const YVector4& b)
{
    YMathQuaternion qa;
    YMathQuaternion qb;
    QuaternionFromMatrix(qa, YMathMatrix(YMathVector3(a)));
    QuaternionFromMatrix(qb, YMathMatrix(YMathVector3(b)));
    const double dot = std::fabs(qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w);
    return 2.0 * std::acos(std::min(1.0, dot)) * 57.29577951308232;
}

// The comparison every BRD round trip uses (until the shared marker
// comparison is in place): node j written against marker j read back, at
// each time, the written node's global position and orientation against
// the marker's local ones (its parent sits at the scene's origin). One
// line per node and quantity, with the first frame that differs and how
// many do. Tolerances in scene units and degrees.
inline std::vector<std::string> CompareMarkers(const std::vector<YMoxNode*>& written,
                                               const std::vector<YMoxNode*>& read, const std::vector<YTime>& times,
                                               double tolerance = 1e-3, double angleTolerance = 1e-3)
{
    std::vector<std::string> differences;
    if (written.size() != read.size())
        differences.push_back(std::to_string(written.size()) + " nodes written, " + std::to_string(read.size()) +
                              " read");
    for (size_t j = 0; j < std::min(written.size(), read.size()); ++j) {
        if (!read[j]) {
            differences.push_back("marker " + std::to_string(j) + " missing");
            continue;
        }
        int moved = 0;
        int turned = 0;
        std::string first;
        for (size_t k = 0; k < times.size(); ++k) {
            const YMoxXMatrix expected = written[j]->GetGlobalMatrix(times[k]);
            const YMoxXMatrix actual = read[j]->GetLocalMatrix(times[k]);
            const YVector4 d = expected.GetT() - actual.GetT();
            const bool move = !(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= tolerance);
            const bool turn = !(AngleBetween(expected.GetR(), actual.GetR()) <= angleTolerance);
            if ((move || turn) && first.empty())
                first = " (first at frame " + std::to_string(k) + ")";
            moved += move;
            turned += turn;
        }
        const std::string name = written[j]->GetName().Buffer();
        if (moved)
            differences.push_back(name + ": position differs at " + std::to_string(moved) + " frames" + first);
        if (turned)
            differences.push_back(name + ": rotation differs at " + std::to_string(turned) + " frames" + first);
    }
    return differences;
}

inline std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace brdtest
