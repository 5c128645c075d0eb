// The TRC reader: a TRC capture read by the marker reader over YTrcFile
// (formats/motion/YTrcFile.h), with the start time of a time-code file
// beside it.
//
// The defaults of GetReadOptions read the markers as optical segments and
// an occluded point at the last valid position; the start time is the
// header's, or that of a time-code file of the same name with the
// extension ".tc" when the user takes it (ReadTimeCodeFile). Ownership and
// failures as YMoxMarkerReader; the time-code file never fails the read.
#pragma once

#include "formats/motion/YMoxMarkerReader.h"

class YMoxReaderTrc : public YMoxMarkerReader {
public:
    static constexpr char kDescription[] = "Motion Analysis TRC File Importer";
    static constexpr char kPrefix[] = "TRC";

    explicit YMoxReaderTrc(YMoxObjectManager* manager);

    // With a time-code file beside the open file, asks "Load <name>?"
    // through the options' message callback (Yes by default, so without a
    // callback of the caller's it is taken) and sets the options' start
    // time to its time code. A file that does not open or does not parse
    // is only reported ("Unable to open <name>", "<name> is invalid") and
    // changes nothing.
    void ReadTimeCodeFile(YStreamOptionsMotion& options) const;

protected:
    YMarkerFilePtr OpenMarkerFile(const char* path) override;
    void InitReadOptions(YStreamOptionsMotion& options) override;
};
