// The MCD and AOA readers: the two names of one text marker format, read
// by the marker reader over YMcdFile (formats/motion/YMcdFile.h).
//
// One class serves both; the flag of the constructor chooses MCD (non-zero)
// or AOA (zero), which differ only in the reader's description and the
// prefix of the parent node's name. The defaults of GetReadOptions read
// the markers as optical segments, a point of exactly (0, 0, 0) as
// occluded, and an occluded point at the last valid position. Ownership and
// failures as YMoxMarkerReader.
#pragma once

#include "formats/motion/YMoxMarkerReader.h"

class YMoxReaderMcd : public YMoxMarkerReader {
public:
    static constexpr char kMcdDescription[] = "Superfluo MCD File Importer";
    static constexpr char kMcdPrefix[] = "MCD";
    static constexpr char kAoaDescription[] = "Adaptive Optics AOA File Importer";
    static constexpr char kAoaPrefix[] = "AOA";

    // A non-zero flag reads MCD, zero AOA.
    YMoxReaderMcd(YMoxObjectManager* manager, int flag);

protected:
    YMarkerFilePtr OpenMarkerFile(const char* path) override;
    void InitReadOptions(YStreamOptionsMotion& options) override;
};
