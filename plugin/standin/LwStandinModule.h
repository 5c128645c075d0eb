// Loads a plug-in module as the host does: opens the shared library, reads
// its descriptor `_mod_descrip` as data, starts the module and activates its
// servers by name. Whatever the descriptor holds is checked before use: a
// wrong sync word, interface version or machine word, a server table that does not end
// within kMaxServers records, a record or tag without its texts, or a tag
// list that does not end within kMaxTags tags fails the load with a message
// in the error holder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/YError.h"
#include "plugin/host/LwModuleRecords.h"

class LwStandinHost;

class LwStandinModule {
public:
    static constexpr int kMaxServers = 64;
    static constexpr int kMaxTags = 64;

    struct Tag {
        uint32_t id;
        std::string text;
    };
    struct Server {
        std::string className;
        std::string name;
        LwActivateFunc activate;
        std::vector<Tag> tags;
    };

    LwStandinModule();
    // Shuts the module down and releases the library.
    ~LwStandinModule();
    LwStandinModule(const LwStandinModule&) = delete;
    LwStandinModule& operator=(const LwStandinModule&) = delete;

    // Opens the library at path, reads its descriptor and starts it.
    [[nodiscard]] bool Load(const char* path);
    // Reads a descriptor already in memory; the servers replace those read
    // before.
    [[nodiscard]] bool Read(const LwModuleDescriptor* descriptor);
    // Calls the start-up of the descriptor read last; false when it has
    // none or it answers null (the module refused to start).
    [[nodiscard]] bool Start();

    const std::vector<Server>& Servers() const { return mServers; }
    const Server* Find(const std::string& name) const;
    // Runs a server's activation with the host's lookup and local record;
    // -1 (and the error) for a server the module does not offer.
    [[nodiscard]] int Activate(const std::string& serverName, LwStandinHost& host);

    const void* StartupValue() const { return mStartupValue; }
    const YError& GetError() const { return mError; }

private:
    bool Fail(const std::string& text);
    bool ReadServer(const LwServerRecord& record, int index);

    void* mLibrary = nullptr;
    const LwModuleDescriptor* mDescriptor = nullptr;
    void* mStartupValue = nullptr;
    bool mStarted = false;
    void (*mShutdown)(void*) = nullptr;
    std::vector<Server> mServers;
    YError mError;
};
