// Status messages through the host's message service. Without the service
// nothing is shown: the request's result still tells the host.
#pragma once

#include "plugin/host/LwMessageServices.h"

inline void LwShowInfo(const LwMessageFuncs* messages, const char* title, const char* text)
{
    if (messages)
        messages->info(title, text);
}

inline void LwShowError(const LwMessageFuncs* messages, const char* title, const char* text)
{
    if (messages)
        messages->error(title, text);
}

// Titles of the three requests' status messages.
constexpr const char kLwExportTitle[] = "MOX Export Status: ";
constexpr const char kLwImportTitle[] = "MOX Import Status: ";
constexpr const char kLwMergeTitle[] = "MOX Merge Status: ";
