// Writes selected nodes as a TRC marker file.
//
// A YMoxMarkerWriter over YTrcFile: millimetres, with empty cells for
// occluded points unless ExportGapsAsValidData is 1. Defaults:
// UnusedSegments 1, ExportGapsAsValidData 0, ExportFromGlobalPosition 0.
// Ownership and failures as YMoxMarkerWriter.
#pragma once

#include "formats/motion/YMoxMarkerWriter.h"

class YMoxWriterTrc : public YMoxMarkerWriter {
public:
    explicit YMoxWriterTrc(YMoxObjectManager* manager);
    ~YMoxWriterTrc() override;

    YMarkerFilePtr CreateMarkerFile(const char* path) override;
    void InitWriteOptions(YStreamOptionsMotion& options) override;
};
