/*
 * Opens a shared library, checks its exported descriptor, copies the server table into strings of
 * its own and runs the module's start-up, activation and shutdown. Load chains the steps: Read
 * leaves a checked descriptor in mDescriptor, and Start calls the start-up found there. A failed
 * step goes through Fail, which stores the message and drops servers and descriptor. Activate then
 * works from the copied list by name.
 */
#include "plugin/standin/LwStandinModule.h"

#include <utility>

#include "platform/DynamicLibrary.h"
#include "plugin/standin/LwStandinHost.h"

namespace {

const char* const kModuleErrors[] = {"Cannot load the module"};
constexpr const char kDescriptorSymbol[] = "_mod_descrip";

} // namespace

LwStandinModule::LwStandinModule() : mError(kModuleErrors, 1) {}

LwStandinModule::~LwStandinModule()
{
    // Shutdown is code inside the library, so it has to run before DlClose.
    if (mStarted && mShutdown)
        mShutdown(mStartupValue);
    if (mLibrary)
        static_cast<void>(platform::DlClose(mLibrary));
}

// Returns false so that callers can write return Fail(...). The library and mStarted are kept, so
// the destructor still shuts down a started module and closes the library.
bool LwStandinModule::Fail(const std::string& text)
{
    mError.SetLastError(0, text.c_str());
    mServers.clear();
    mDescriptor = nullptr;
    return false;
}

bool LwStandinModule::Load(const char* path)
{
    if (mLibrary)
        return Fail("A module is loaded already.");
    mLibrary = platform::DlOpen(path);
    if (!mLibrary)
        return Fail(std::string("Cannot open the module \"") + (path ? path : "") + "\".");
    const auto* descriptor = static_cast<const LwModuleDescriptor*>(platform::DlSymbol(mLibrary, kDescriptorSymbol));
    if (!descriptor)
        return Fail(std::string("The module \"") + path + "\" has no descriptor \"" + kDescriptorSymbol + "\".");
    return Read(descriptor) && Start();
}

bool LwStandinModule::Start()
{
    if (mStarted)
        return Fail("The module started already.");
    if (!mDescriptor)
        return Fail("No descriptor was read.");
    if (!mDescriptor->startup)
        return Fail("The module's descriptor has no start-up function.");
    mStartupValue = mDescriptor->startup();
    if (!mStartupValue)
        return Fail("The module's start-up refused to start.");
    mStarted = true;
    // Copied because a later Read or Fail resets mDescriptor, while the destructor still needs
    // this function.
    mShutdown = mDescriptor->shutdown;
    return true;
}

bool LwStandinModule::Read(const LwModuleDescriptor* descriptor)
{
    // mDescriptor is set again only once the table's end is reached, so Start cannot run a
    // half-read descriptor.
    mServers.clear();
    mDescriptor = nullptr;
    if (!descriptor)
        return Fail("The module has no descriptor.");
    if (descriptor->syncWord != kLwSyncWord)
        return Fail("The module's descriptor does not begin with the sync word.");
    if (descriptor->interfaceVersion != kLwInterfaceVersion)
        return Fail("The module's descriptor has interface version " + std::to_string(descriptor->interfaceVersion) +
                    ", not " + std::to_string(kLwInterfaceVersion) + ".");
    if (descriptor->machineWord != kLwMachineWord)
        return Fail("The module's descriptor has machine word " + std::to_string(descriptor->machineWord) +
                    ", not " + std::to_string(kLwMachineWord) + ".");
    if (!descriptor->servers)
        return Fail("The module's descriptor has no server table.");
    // The table carries no count; a record with all four fields null ends it. That record must be
    // among indices 0 to 63, so at most 63 servers fit and index 64 is not read.
    for (int i = 0;; ++i) {
        if (i == kMaxServers)
            return Fail("The module's server table does not end within " + std::to_string(kMaxServers) +
                        " records.");
        const LwServerRecord& record = descriptor->servers[i];
        if (!record.className && !record.serverName && !record.activate && !record.tags) {
            mDescriptor = descriptor;
            return true;
        }
        if (!ReadServer(record, i))
            return false;
    }
}

bool LwStandinModule::ReadServer(const LwServerRecord& record, int index)
{
    const std::string which = "Server record " + std::to_string(index + 1);
    if (!record.className || !record.serverName || !record.activate)
        return Fail(which + " lacks its class, name or activation function.");
    Server server{record.className, record.serverName, record.activate, {}};
    // A null list means no tags. A null text ends the list only together with id 0; with another
    // id it is an error.
    for (int t = 0; record.tags; ++t) {
        if (t == kMaxTags)
            return Fail(which + "'s tag list does not end within " + std::to_string(kMaxTags) + " tags.");
        const LwServerTag& tag = record.tags[t];
        if (!tag.text && tag.id == 0)
            break;
        if (!tag.text)
            return Fail(which + "'s tag " + std::to_string(t + 1) + " has no text.");
        server.tags.push_back({tag.id, tag.text});
    }
    mServers.push_back(std::move(server));
    return true;
}

// The first of several equal names wins. The pointer goes into mServers and is invalid once Read
// or Fail changes the list.
const LwStandinModule::Server* LwStandinModule::Find(const std::string& name) const
{
    for (const Server& server : mServers) {
        if (server.name == name)
            return &server;
    }
    return nullptr;
}

int LwStandinModule::Activate(const std::string& serverName, LwStandinHost& host)
{
    const Server* server = Find(serverName);
    if (!server) {
        // Set directly and not through Fail, which would drop the servers because of one wrong
        // name.
        mError.SetLastError(0, ("The module offers no server \"" + serverName + "\".").c_str());
        return -1;
    }
    return server->activate(0, host.Global(), host.Local(), nullptr);
}
