// Fuzz target: the settings store loading a hostile store file. The input
// becomes the current user's store; every key is opened and every value
// enumerated and queried, then one value is written over it, which must read
// back and must keep the keys the store held.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Registry.h"

namespace {

using namespace platform;

// Each operation reads the whole store again: a budget keeps one input fast.
constexpr int kMaxOperations = 400;
constexpr int kMaxDepth = 16;

void WalkKey(RegKey key, int depth, int& budget)
{
    RegKeyInfo info;
    if (--budget < 0 || RegQueryInfoKey(key, &info) != kRegSuccess)
        return;
    for (uint32_t i = 0; budget > 0; ++i) {
        std::string name, data;
        uint32_t type = 0;
        --budget;
        if (RegEnumValue(key, i, &name, &type, &data) != kRegSuccess)
            break;
        if (data.size() > info.longestValueData || name.size() > info.longestValueName)
            moxfuzz::Fail("a value is longer than its key's information says");
        uint32_t size = 0;
        --budget;
        if (RegQueryValue(key, name.c_str(), &type, nullptr, &size) != kRegSuccess)
            continue;
        std::vector<unsigned char> buffer(size + 1);
        uint32_t got = size;
        --budget;
        if (RegQueryValue(key, name.c_str(), &type, buffer.data(), &got) == kRegSuccess &&
            (got != size || std::string(buffer.begin(), buffer.begin() + got) != data))
            moxfuzz::Fail("a queried value differs from the enumerated one");
    }
    if (depth >= kMaxDepth)
        return;
    for (uint32_t i = 0; budget > 0; ++i) {
        std::string name;
        --budget;
        if (RegEnumKey(key, i, &name) != kRegSuccess)
            break;
        RegKey child = 0;
        --budget;
        if (RegOpenKey(key, name.c_str(), kRegKeyRead, &child) != kRegSuccess)
            continue;
        WalkKey(child, depth + 1, budget);
        static_cast<void>(RegCloseKey(child)); // the walk only reads: a failed close changes nothing it sees
    }
}

const std::string& StoreFolder()
{
    static const std::string folder = [] {
        const std::string f = moxfuzz::ScratchFolder();
        setenv("MOX_REGISTRY_ROOT", f.c_str(), 1);
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string store = StoreFolder() + "/" + RegGetHiveName(kRegCurrentUser) + ".reg";
    std::remove((store + ".corrupt").c_str());
    if (moxfuzz::WriteScratchFile((std::string(RegGetHiveName(kRegCurrentUser)) + ".reg").c_str(), data, size).empty())
        return 0;
    int budget = kMaxOperations;
    WalkKey(kRegCurrentUser, 0, budget);

    // A change rewrites the store: the value reads back and no key is lost.
    RegKeyInfo before, after;
    if (RegQueryInfoKey(kRegCurrentUser, &before) != kRegSuccess)
        return 0;
    const uint32_t word = 0x01020304;
    if (RegSetValue(kRegCurrentUser, "fuzz", kRegDword, &word, sizeof word) != kRegSuccess)
        return 0;
    uint32_t type = 0, back = 0, length = sizeof back;
    if (RegQueryValue(kRegCurrentUser, "fuzz", &type, &back, &length) != kRegSuccess || type != kRegDword ||
        length != sizeof back || back != word)
        moxfuzz::Fail("a value written over the store does not read back");
    if (RegQueryInfoKey(kRegCurrentUser, &after) != kRegSuccess || after.subKeyCount != before.subKeyCount)
        moxfuzz::Fail("rewriting the store lost keys");
    return 0;
}
