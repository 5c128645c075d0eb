// A marker capture written and read through a marker file class, and the
// one comparison the text marker files' round trips use.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/motion/YMarkerFile.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

namespace markertest {

// Names, frames (centimetres, w 1.0 for an occluded point), start and rate.
struct Capture {
    std::vector<YString> names;
    std::vector<YMarkerFrame> frames;
    YTime start;
    double rate = 30.0;
};

// A capture of markers x frames, every point distinct, with the points
// where (marker + frame) % 7 == 3 occluded at the origin.
inline Capture MakeCapture(int markers, int frames, double rate = 30.0, YTime start = YTime(0))
{
    Capture c;
    c.rate = rate;
    c.start = start;
    for (int m = 0; m < markers; ++m)
        c.names.push_back(YString("M") + m);
    for (int f = 0; f < frames; ++f) {
        YMarkerFrame frame;
        for (int m = 0; m < markers; ++m) {
            if ((m + f) % 7 == 3)
                frame.emplace_back(0.0, 0.0, 0.0, 1.0);
            else
                frame.emplace_back(m * 10.25 + f * 0.5, -m * 3.5 + f, 100.0 + m - f * 0.25, 0.0);
        }
        c.frames.push_back(frame);
    }
    return c;
}

// Writes the capture through the file to path and puts it in place.
inline ::testing::AssertionResult WriteCapture(YMarkerFile& file, const std::string& path, const Capture& c)
{
    if (file.Open(path.c_str(), "w") != 0)
        return ::testing::AssertionFailure() << "open: " << file.GetMessage().Buffer();
    const int markers = static_cast<int>(c.names.size());
    const int frames = static_cast<int>(c.frames.size());
    bool written = file.WriteHeader(markers, c.start, frames, c.rate, 1.0) && file.WriteMarkerNames(c.names);
    for (int f = 0; written && f < frames; ++f) {
        const YTime at = c.start + YTime(static_cast<int64_t>(std::llround(f * YTime::kTicksPerSecond / c.rate)));
        written = file.WriteFrame(c.frames[f].data(), markers, at, f + 1);
    }
    written = written && file.WriteEnd();
    if (!written) {
        const std::string why = file.GetMessage().Buffer();
        file.Abandon();
        return ::testing::AssertionFailure() << "write: " << why;
    }
    if (file.Close() != 0)
        return ::testing::AssertionFailure() << "close: " << file.GetMessage().Buffer();
    return ::testing::AssertionSuccess();
}

// Reads the whole file at path through the file, coordinates scaled to
// centimetres.
inline ::testing::AssertionResult ReadCapture(YMarkerFile& file, const std::string& path, bool zeroIsOccluded,
                                              Capture& c)
{
    if (file.Open(path.c_str(), "r") != 0)
        return ::testing::AssertionFailure() << "open: " << file.GetMessage().Buffer();
    int markers = 0;
    int frames = 0;
    double scale = 0.0;
    if (!file.ReadHeader(markers, c.start, frames, c.rate, scale))
        return ::testing::AssertionFailure() << "header: " << file.GetMessage().Buffer();
    c.names.assign(static_cast<size_t>(markers), YString());
    if (!file.ReadMarkerNames(c.names, false))
        return ::testing::AssertionFailure() << "names: " << file.GetMessage().Buffer();
    c.frames.clear();
    YTime time = c.start;
    int number = 0;
    const YTime period(static_cast<int64_t>(std::llround(YTime::kTicksPerSecond / c.rate)));
    for (int f = 0; f < frames; ++f) {
        YMarkerFrame frame;
        if (!file.ReadFrame(frame, markers, time, number, period, zeroIsOccluded))
            return ::testing::AssertionFailure() << "frame " << f << ": " << file.GetMessage().Buffer();
        for (YVector4& p : frame) {
            p.x *= scale;
            p.y *= scale;
            p.z *= scale;
        }
        c.frames.push_back(frame);
    }
    if (!file.ReadEnd())
        return ::testing::AssertionFailure() << "end: " << file.GetMessage().Buffer();
    file.Close();
    return ::testing::AssertionSuccess();
}

// Same names, start, rate, frames and occlusions; coordinates of valid
// points within tolerance (those of occluded points only when
// occludedKeepPosition).
inline void ExpectSameCapture(const Capture& expected, const Capture& actual, double tolerance,
                              bool occludedKeepPosition)
{
    ASSERT_EQ(expected.names.size(), actual.names.size());
    for (size_t i = 0; i < expected.names.size(); ++i)
        EXPECT_STREQ(expected.names[i].Buffer(), actual.names[i].Buffer()) << "name " << i;
    EXPECT_EQ(expected.start, actual.start);
    EXPECT_NEAR(expected.rate, actual.rate, 1e-9);
    ASSERT_EQ(expected.frames.size(), actual.frames.size());
    for (size_t f = 0; f < expected.frames.size(); ++f) {
        ASSERT_EQ(expected.frames[f].size(), actual.frames[f].size()) << "frame " << f;
        for (size_t m = 0; m < expected.frames[f].size(); ++m) {
            const YVector4& e = expected.frames[f][m];
            const YVector4& a = actual.frames[f][m];
            EXPECT_EQ(e.w, a.w) << "frame " << f << " marker " << m;
            if (e.w == 0.0 || occludedKeepPosition) {
                EXPECT_NEAR(e.x, a.x, tolerance) << "frame " << f << " marker " << m;
                EXPECT_NEAR(e.y, a.y, tolerance) << "frame " << f << " marker " << m;
                EXPECT_NEAR(e.z, a.z, tolerance) << "frame " << f << " marker " << m;
            }
        }
    }
}

} // namespace markertest
