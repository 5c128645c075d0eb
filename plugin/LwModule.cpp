/*
 * Hands the host three servers, for export, merge and import, through one constant descriptor.
 * Each server record ties a name to its activation function and a tag list. Start-up and shut-down
 * hold no state for the servers.
 */
#include "plugin/LwModule.h"

#include <cstdint>

#include "plugin/LwActivation.h"

namespace {

constexpr uintptr_t kStartupValue = 4;

// The entry with a null text ends the list, as no length is stored.
const LwServerTag kExporterTags[] = {{"Export to MOX", kLwTagUserName},
                                     {"MOX Export", kLwTagButtonName},
                                     {"file/export/Export to MOX", kLwTagMenuPath},
                                     {nullptr, 0}};
const LwServerTag kMergerTags[] = {{"Merge with MOX", kLwTagUserName},
                                   {"MOX Merge", kLwTagButtonName},
                                   {"file/load/Merge with MOX", kLwTagMenuPath},
                                   {nullptr, 0}};
const LwServerTag kImporterTags[] = {{"Import from MOX", kLwTagUserName},
                                     {"MOX Import", kLwTagButtonName},
                                     {"file/load/Load from MOX", kLwTagMenuPath},
                                     {nullptr, 0}};

// The all-null record ends the table; a new server goes before it.
const LwServerRecord kServers[] = {
    {kLwLayoutGenericClass, "MOXSceneExporter", LwExportActivate, kExporterTags},
    {kLwLayoutGenericClass, "MOXSceneMerger", LwMergeActivate, kMergerTags},
    {kLwLayoutGenericClass, "MOXSceneImporter", LwImportActivate, kImporterTags},
    {nullptr, nullptr, nullptr, nullptr}};

} // namespace

void* LwModuleStartup(void)
{
    // A number cast to a pointer, never to be dereferenced.
    return reinterpret_cast<void*>(kStartupValue);
}

// Start-up allocates nothing, so nothing is released.
void LwModuleShutdown(void*) {}

extern "C" const LwModuleDescriptor _mod_descrip = {kLwSyncWord,     kLwInterfaceVersion, kLwMachineWord,
                                                    LwModuleStartup, LwModuleShutdown,    kServers};
