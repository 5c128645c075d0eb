// The activation functions of the module's three servers. Each runs one
// whole request on the host's thread: it takes the request's options from
// its panel or, in a silent run, from the remembered settings, lets the
// request's driver fetch its host services, runs it and reports the outcome
// through the host's message service. Result 0 after every request that ran
// (succeeded, failed or cancelled), 2 when a host service was missing.
#pragma once

#include "kernel/YString.h"
#include "plugin/LwPanels.h"
#include "plugin/host/LwModuleRecords.h"

int LwExportActivate(int version, LwGlobalFunc global, void* local, void* serverData);
int LwImportActivate(int version, LwGlobalFunc global, void* local, void* serverData);
int LwMergeActivate(int version, LwGlobalFunc global, void* local, void* serverData);

// The same requests with the panel given (never null).
int LwExportRequest(LwGlobalFunc global, void* local, LwExportPanelFunc panel);
int LwImportRequest(LwGlobalFunc global, void* local, LwImportPanelFunc panel);
int LwMergeRequest(LwGlobalFunc global, void* local, LwMergePanelFunc panel);

// The name a silent export writes to after a silent import of file:
// "ReExport" before the extension of a ".mox" file (any case), else
// "ReExport.mox" appended; the empty text (or null) gives the empty text.
YString LwReExportName(const char* file);
// The folder of a silent import's object files: a folder named after the
// file (extension kept) inside the remembered folder, with a final
// separator.
YString LwSilentObjectFolder(const char* folder, const char* file);
