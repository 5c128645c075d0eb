#include "fileio/YStreamClasses.h"

#include "fileio/YStreamOptions.h"
#include "fileio/YStreamOptionsMox.h"
#include "scene/YMoxSdkGlobals.h"

void RegisterStreamClassRecords()
{
    (void)YStreamOptions::RegisterClassRecord();
    (void)YStreamOptionsMox::RegisterClassRecord();
}

namespace {

// The only load-time registrar of these classes.
[[maybe_unused]] const bool kStreamClassesHooked = AddSdkStartupHook(&RegisterStreamClassRecords);

} // namespace
