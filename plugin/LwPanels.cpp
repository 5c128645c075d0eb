#include "plugin/LwPanels.h"

// The panels over the host's panel service are not built yet: each answers
// as a panel that cannot be shown, so an interactive request ends without
// running and without a message.

bool LwExportPanel(LwGlobalFunc, LwExportOptions&)
{
    return false;
}

bool LwImportPanel(LwGlobalFunc, LwImportOptions&)
{
    return false;
}

bool LwMergePanel(LwGlobalFunc, LwMergeOptions&)
{
    return false;
}
