// The module's face to the host: the descriptor `_mod_descrip`, its only
// exported symbol, with the start-up and shut-down functions and the table
// of the three servers.
#pragma once

#include "plugin/host/LwModuleRecords.h"

extern "C" {
#if defined(__GNUC__) || defined(__clang__)
__attribute__((visibility("default")))
#endif
extern const LwModuleDescriptor _mod_descrip;
}

// Any non-null value tells the host that the module started.
void* LwModuleStartup(void);
void LwModuleShutdown(void* startupValue);
