/*
 * Plugs the exporter and importer into the shared factory records as make and destroy callbacks,
 * so that code holding only those records can create and delete them.
 */
#include "fileio/YFileIoLayer.h"

#include <new>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStream.h"
#include "fileio/YStreamOptions.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "object/YClassId.h"
#include "scene/YMoxObjectFactories.h"

void RegisterFileIoLayer()
{
    RegisterClassRecords<YStream, YStreamOptions, YStreamOptionsMox, YStreamOptionsMotion, YStreamOptionsBase,
                         YStreamOptionsObj, YStreamOptions3ds, YStreamOptionsDxf>();

    YMoxObjectFactories& factories = GetObjectFactories();
    // When memory for the object runs out, nothrow new gives null instead of throwing; an
    // exception from the constructor itself would still pass through.
    factories.exporter.make = [](YMoxObjectManager* m) { return new (std::nothrow) YMoxExporter(m); };
    factories.exporter.destroy = [](YMoxExporter* exporter) { delete exporter; };
    factories.importer.make = [](YMoxObjectManager* m) { return new (std::nothrow) YMoxImporter(m); };
    factories.importer.destroy = [](YMoxImporter* importer) { delete importer; };
}

void UnregisterFileIoLayer()
{
    YMoxObjectFactories& factories = GetObjectFactories();
    // Assigning an empty record drops destroy along with make, so front ends still alive can no
    // longer be deleted through it.
    factories.exporter = {};
    factories.importer = {};
}
