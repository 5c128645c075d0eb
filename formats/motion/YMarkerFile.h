// The file side of the optical-marker formats (MCD/AOA, C3D, TRC).
//
// A marker capture holds, for every frame, one 3D point per marker. The
// three formats differ only in how they lay out the header, the names and
// the frames, so one marker reader (YMoxMarkerReader) and one marker writer
// (YMoxMarkerWriter) drive any of them through this interface; the format
// classes (YMcdFile, YC3dFile, YTrcFile) implement it as a second base.
//
// Values crossing the interface:
// - a point is a YVector4 (x, y, z, w); w is the occlusion: 1.0 for a
//   point not seen in that frame, 0.0 for a valid one. On reading the
//   coordinates are in the file's units (the caller multiplies them by the
//   scale ReadHeader reports); on writing they are centimetres.
// - a frame is a YMarkerFrame, one point per marker in name order; a
//   reading class appends the frame's points to an empty frame. MCD/AOA
//   and C3D frames hold the announced marker count; a TRC row may hold
//   more or fewer points.
// - names: on reading the caller passes one empty name per announced
//   marker and the class fills them in order; on writing one name per
//   marker.
//
// Counts in a header bound nothing: a class never sizes a frame, a name
// list or a table from a count before the data that back it are read.
//
// Ownership: readers and writers hold the object only through this
// interface, as a YMarkerFilePtr; Release destroys the whole object and
// closes its file. Writing classes write to a temporary file beside the
// path and put it in place on Close after a complete write; Abandon (or
// destruction without Close) drops the temporary file, so a failed save
// never destroys the previous file. Not copyable.
#pragma once

#include <memory>
#include <vector>

#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

// The points of one frame.
using YMarkerFrame = std::vector<YVector4>;

class YMarkerFile {
public:
    // The interface's id for QueryInterface.
    static constexpr int kInterfaceId = 0x99EA;

    YMarkerFile() = default;
    YMarkerFile(const YMarkerFile&) = delete;
    YMarkerFile& operator=(const YMarkerFile&) = delete;

    // This interface for the id 0 or kInterfaceId, else null.
    virtual YMarkerFile* QueryInterface(int id, void* unused);
    // Destroys the object (closing its file, dropping an unfinished write).
    virtual void Release();

    // Opens the file with a C open mode ("r", "rb" to read; "w", "wb" to
    // write): 0 on success, non-zero on failure.
    virtual int Open(const char* path, const char* mode) = 0;
    // Closes the file (a write is put in place): non-zero on failure and
    // when no file is open.
    virtual int Close() = 0;
    // Drops an unfinished write: the temporary file goes, the previous file
    // stays. Nothing for a file opened to read.
    virtual void Abandon() = 0;

    // --- reading ------------------------------------------------------------------
    // Parses the header (from the start of the file, also when read before).
    // False when the file is not of the format or the header is refused.
    [[nodiscard]] virtual bool ReadHeader(int& markerCount, YTime& start, int& frameCount, double& rate,
                                          double& scale) = 0;
    // Fills names (one empty name per announced marker); actorPrefix is the
    // caller's option and matters only to C3D.
    [[nodiscard]] virtual bool ReadMarkerNames(std::vector<YString>& names, bool actorPrefix) = 0;
    // Appends the next frame's points to frame (empty on entry). time and
    // frameNumber belong to the caller: a class that does not read them
    // from the file adds period and 1 itself.
    [[nodiscard]] virtual bool ReadFrame(YMarkerFrame& frame, int markerCount, YTime& time, int& frameNumber,
                                         YTime period, bool zeroIsOccluded) = 0;
    // Called once after the last frame.
    [[nodiscard]] virtual bool ReadEnd() = 0;

    // --- writing ------------------------------------------------------------------
    // Each false when the write fails or is refused (GetMessage then says
    // why); the writer then abandons the file.
    [[nodiscard]] virtual bool WriteHeader(int markerCount, YTime start, int frameCount, double rate,
                                           double scale) = 0;
    [[nodiscard]] virtual bool WriteMarkerNames(const std::vector<YString>& names) = 0;
    // count points; frameIndex counts from 1.
    [[nodiscard]] virtual bool WriteFrame(const YVector4* points, int count, YTime time, int frameIndex) = 0;
    [[nodiscard]] virtual bool WriteEnd() = 0;

    // Why the last operation failed, or the warnings of a write that went
    // through (values the format could not hold); empty when none.
    virtual const YString& GetMessage() const = 0;

protected:
    // Only Release destroys.
    virtual ~YMarkerFile();
};

// Deleter of a marker file held through the interface.
struct YMarkerFileRelease {
    void operator()(YMarkerFile* file) const
    {
        if (file)
            file->Release();
    }
};
using YMarkerFilePtr = std::unique_ptr<YMarkerFile, YMarkerFileRelease>;
