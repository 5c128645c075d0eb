// Writes selected nodes as an MCD or AOA marker file (the two are one
// format; only the description differs).
//
// A YMoxMarkerWriter over YMcdFile: x, y and z of every point, occluded
// ones included, in centimetres; the start time and the scale are not
// written. Defaults: ExportFromGlobalPosition 0. Ownership and failures as
// YMoxMarkerWriter.
#pragma once

#include "formats/motion/YMoxMarkerWriter.h"

class YMoxWriterMcd : public YMoxMarkerWriter {
public:
    // A non-zero flag makes the MCD writer, zero the AOA writer.
    YMoxWriterMcd(YMoxObjectManager* manager, int flag);
    ~YMoxWriterMcd() override;

    YMarkerFilePtr CreateMarkerFile(const char* path) override;
    void InitWriteOptions(YStreamOptionsMotion& options) override;
};
