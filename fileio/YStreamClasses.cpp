/*
 * Registers the class records of the object stream base and the options classes, through a
 * function hooked into the SDK start-up while the library loads. YStreamOptionsBase stands after
 * YStreamOptions and before the Obj, 3ds and Dxf classes; a new class belongs below its parent.
 */
#include "fileio/YStreamClasses.h"

#include "fileio/YStream.h"
#include "fileio/YStreamOptions.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "scene/YMoxSdkGlobals.h"

void RegisterStreamClassRecords()
{
    (void)YStream::RegisterClassRecord();
    (void)YStreamOptions::RegisterClassRecord();
    (void)YStreamOptionsMox::RegisterClassRecord();
    (void)YStreamOptionsMotion::RegisterClassRecord();
    (void)YStreamOptionsBase::RegisterClassRecord();
    (void)YStreamOptionsObj::RegisterClassRecord();
    (void)YStreamOptions3ds::RegisterClassRecord();
    (void)YStreamOptionsDxf::RegisterClassRecord();
}

namespace {

// The only load-time registrar of these classes.
[[maybe_unused]] const bool kStreamClassesHooked = AddSdkStartupHook(&RegisterStreamClassRecords);

} // namespace
