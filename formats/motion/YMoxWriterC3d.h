// Writes selected nodes as a C3D marker file.
//
// A YMoxMarkerWriter over YC3dFile: float data by default
// (ExportC3DRealFormat 1), integer data with ExportC3DRealFormat 0;
// occluded points carry the file's invalid flag unless
// ExportGapsAsValidData is 1. Defaults: UnusedSegments 1,
// ExportGapsAsValidData 0, ExportC3DRealFormat 1, ExportFromGlobalPosition
// 0. Ownership and failures as YMoxMarkerWriter; the file refuses a capture
// of more frames than its header holds, keeping the previous file, and
// reports coordinates it had to clamp as the writer's message.
#pragma once

#include "formats/motion/YMoxMarkerWriter.h"

class YMoxWriterC3d : public YMoxMarkerWriter {
public:
    explicit YMoxWriterC3d(YMoxObjectManager* manager);
    ~YMoxWriterC3d() override;

    YMarkerFilePtr CreateMarkerFile(const char* path) override;
    void InitWriteOptions(YStreamOptionsMotion& options) override;
};
