#include "fileio/YFileIoLayer.h"

#include "fileio/YStream.h"
#include "fileio/YStreamOptions.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "object/YClassId.h"

void RegisterFileIoLayer()
{
    RegisterClassRecords<YStream, YStreamOptions, YStreamOptionsMox, YStreamOptionsMotion, YStreamOptionsBase,
                         YStreamOptionsObj, YStreamOptions3ds, YStreamOptionsDxf>();
}
