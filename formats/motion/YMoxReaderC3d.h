// The C3D reader: a C3D capture read by the marker reader over YC3dFile
// (formats/motion/YC3dFile.h).
//
// The defaults of GetReadOptions read the markers as optical segments,
// an occluded point at the last valid position and the names with their
// actor prefix (when the file declares prefixes), and add the time code
// of the file's "TIMECODES" parameter to the start time. Ownership and
// failures as YMoxMarkerReader.
#pragma once

#include "formats/motion/YMoxMarkerReader.h"

class YMoxReaderC3d : public YMoxMarkerReader {
public:
    static constexpr char kDescription[] = "Vicon C3D File Importer";
    static constexpr char kPrefix[] = "C3D";

    explicit YMoxReaderC3d(YMoxObjectManager* manager);

protected:
    YMarkerFilePtr OpenMarkerFile(const char* path) override;
    void InitReadOptions(YStreamOptionsMotion& options) override;
};
