// The reading steps of YMoxMarkerReader: the names, their unique forms and
// the frames, all taken into memory before any node is made.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMotionTextFile.h"
#include "formats/motion/YMoxMarkerReader.h"
#include "kernel/YFileSystem.h"
#include "object/YNameTable.h"

namespace {

// A coordinate the keys can hold: finite once it is a float.
bool IsKeyable(double value)
{
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

} // namespace

bool YMoxMarkerReader::ReadNames(Capture& capture, int markerCount, const YStreamOptionsMotion& options)
{
    // The file class fills one empty name per announced marker: a count no
    // file of this size can back is refused before anything is made of it.
    if (markerCount > GetFileSizeBytes(mPath.Buffer()))
        return FailCorrupted();
    capture.names.resize(static_cast<size_t>(markerCount));
    const bool actorPrefix = options.GetOption(YStreamOptionsMotion::eImportActorPrefix) == 1;
    if (!mFile->ReadMarkerNames(capture.names, actorPrefix))
        return FailCorrupted();
    return true;
}

void YMoxMarkerReader::MakeNamesUnique(Capture& capture, const YStreamOptionsMotion& options) const
{
    YNameTable table(markerreader::kNameTableBuckets, markerreader::kNameTableGrowth);
    YString renamed;
    for (size_t k = 0; k < capture.names.size(); ++k) {
        YString& name = capture.names[k];
        void* const key = reinterpret_cast<void*>(k + 1);
        const char* unique = table.MakeUniqueName(name.Buffer(), key);
        if (!unique) {
            // The table keeps no empty name: the marker gets one of its own.
            const std::string made = markerreader::kUnnamedPrefix + std::to_string(k + 1);
            unique = table.MakeUniqueName(made.c_str(), key);
        }
        // The table's text moves with its next addition: copied now.
        if (!unique || name == unique)
            continue;
        if (renamed.GetLen() <= YMotionTextFile::kMessageMax) {
            renamed += name;
            renamed += markerreader::kRenamedArrow;
            renamed += unique;
            renamed += "\n";
        }
        name = unique;
    }
    if (renamed.IsEmpty())
        return;
    YString text(markerreader::kRenamedText);
    text += renamed;
    text += "\n\n";
    if (text.GetLen() > YMotionTextFile::kMessageMax)
        text = YString(text.Buffer(), YMotionTextFile::kMessageMax);
    static_cast<void>(options.GetErrorCallback()(markerreader::kWarningTitle, text.Buffer(), markerreader::kOkButton,
                                                 nullptr, nullptr, 0));
}

bool YMoxMarkerReader::ReadFrames(Capture& capture, int markerCount, int frameCount,
                                  const YStreamOptionsMotion& options)
{
    const bool zeroIsOccluded = options.GetOption(YStreamOptionsMotion::eImportExactZeroAsOccluded) == 1;
    const bool fill = options.GetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition) == 1;
    const YTime period = options.GetFramePeriod();
    YTime time = options.GetStartTime();
    int frameNumber = 0;
    // One frame's points as the file gives them, reused for every frame;
    // the capture grows with what is read, never with the header's counts
    // alone: room is made once for the points the file's bytes can hold
    // (a point takes kMinPointBytes of any marker file at the least), so
    // that they are not copied as they grow.
    const int64_t backed = GetFileSizeBytes(mPath.Buffer()) / kMinPointBytes;
    const int64_t announced = static_cast<int64_t>(markerCount) * frameCount;
    capture.points.reserve(static_cast<size_t>(std::max<int64_t>(0, std::min(announced, backed))));
    capture.frameEnds.reserve(static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(frameCount, backed))));
    YMarkerFrame frame;
    for (int i = 0; i < frameCount; ++i) {
        options.Progress(0, markerreader::kReadProgressText,
                         static_cast<float>(static_cast<int64_t>(i) * 50 / frameCount));
        frame.clear();
        if (!mFile->ReadFrame(frame, markerCount, time, frameNumber, period, zeroIsOccluded))
            return false;
        KeepFrame(capture, frame, fill && i > 0);
    }
    // Every point a frame lacks is keyed all the same: that much made out of
    // nothing is refused beyond what the file's size could stand for.
    const int64_t markers = static_cast<int64_t>(capture.names.size()) + capture.surplus;
    const int64_t missing = markers * frameCount - static_cast<int64_t>(capture.points.size());
    return missing <= GetFileSizeBytes(mPath.Buffer());
}

void YMoxMarkerReader::KeepFrame(Capture& capture, const YMarkerFrame& frame, bool fill) const
{
    const int64_t previousBegin = capture.frameEnds.size() > 1 ? capture.frameEnds[capture.frameEnds.size() - 2] : 0;
    const int64_t previousCount = capture.frameEnds.empty() ? 0 : capture.frameEnds.back() - previousBegin;
    for (size_t j = 0; j < frame.size(); ++j) {
        const YVector4& read = frame[j];
        const double x = read.x * capture.scale;
        const double y = read.y * capture.scale;
        const double z = read.z * capture.scale;
        Point point{0.0f, 0.0f, 0.0f, 1.0f};
        if (IsKeyable(x) && IsKeyable(y) && IsKeyable(z) && IsKeyable(read.w))
            point = Point{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                          static_cast<float>(read.w)};
        // An occluded run carries the last valid position forward: the
        // previous frame was filled the same way.
        if (fill && point.w == 1.0f && static_cast<int64_t>(j) < previousCount) {
            const Point& before = capture.points[static_cast<size_t>(previousBegin) + j];
            point.x = before.x;
            point.y = before.y;
            point.z = before.z;
        }
        capture.points.push_back(point);
    }
    capture.frameEnds.push_back(static_cast<int64_t>(capture.points.size()));
    const int64_t surplus = static_cast<int64_t>(frame.size()) - static_cast<int64_t>(capture.names.size());
    if (surplus > capture.surplus)
        capture.surplus = static_cast<int>(surplus);
}
