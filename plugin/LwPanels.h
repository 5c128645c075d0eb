// The option panels of the three requests: each fills its record and
// answers true when the user confirmed, false when the user cancelled or the
// panel could not be shown.
#pragma once

#include "plugin/LwRequestOptions.h"
#include "plugin/host/LwHostTypes.h"

typedef bool (*LwExportPanelFunc)(LwGlobalFunc global, LwExportOptions& options);
typedef bool (*LwImportPanelFunc)(LwGlobalFunc global, LwImportOptions& options);
typedef bool (*LwMergePanelFunc)(LwGlobalFunc global, LwMergeOptions& options);

bool LwExportPanel(LwGlobalFunc global, LwExportOptions& options);
bool LwImportPanel(LwGlobalFunc global, LwImportOptions& options);
bool LwMergePanel(LwGlobalFunc global, LwMergeOptions& options);
