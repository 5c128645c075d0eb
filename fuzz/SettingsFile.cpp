// Fuzz target: the text settings file read from hostile bytes, in a scratch
// settings folder (never the user's own). Cached and uncached objects must
// read the same values; a value they set must read back through both kinds,
// and must leave the other values as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "kernel/YAscii.h"
#include "kernel/YSettingsFile.h"
#include "kernel/YSystem.h"

namespace {

const char* const kName = "fuzz.ini";

// The settings folder, pointed at the scratch folder on first use.
const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string f = moxfuzz::ScratchFolder();
        SetSettingsFolder(f.c_str());
        return f;
    }();
    return folder;
}

// A name the input's text gives: the text between the first "[" and the
// next "]", or before the first "=" of a line. Short, so that lookups stay
// quick.
std::string NameFrom(const std::string& text, char open, char close)
{
    const size_t start = open ? text.find(open) : text.rfind('\n', text.find(close));
    if (start == std::string::npos && open)
        return "";
    const size_t from = start == std::string::npos ? 0 : start + 1;
    const size_t end = text.find(close, from);
    if (end == std::string::npos)
        return "";
    std::string name = text.substr(from, std::min<size_t>(end - from, 64));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.erase(0, 1);
    return name;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Names compare without regard to ASCII case.
bool SamePair(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b)
{
    return CompareLowerAscii(a.first.c_str(), b.first.c_str()) == 0 &&
           CompareLowerAscii(a.second.c_str(), b.second.c_str()) == 0;
}

// What an object answers for each pair ("\x01" for no value).
std::vector<std::string> Read(YSettingsFile& file, const Pairs& pairs)
{
    std::vector<std::string> values;
    for (const auto& [section, key] : pairs) {
        const char* value = file.GetValue(section.c_str(), key.c_str(), nullptr);
        values.push_back(value ? value : "\x01");
    }
    return values;
}

std::vector<std::string> ReadFresh(const Pairs& pairs, bool cached)
{
    YSettingsFile file(kName, cached);
    return Read(file, pairs);
}

// After one pair was set, every other pair reads as before and that one
// reads the value set, through both kinds of object.
void CheckAfterSet(const Pairs& pairs, const std::vector<std::string>& before, size_t setIndex,
                   const std::string& value)
{
    for (const bool cached : {false, true}) {
        const std::vector<std::string> after = ReadFresh(pairs, cached);
        for (size_t i = 0; i < pairs.size(); ++i) {
            const bool same = SamePair(pairs[i], pairs[setIndex]);
            if (same && after[i] != value)
                moxfuzz::Fail("a value set does not read back");
            if (!same && after[i] != before[i])
                moxfuzz::Fail("setting one value changed another");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folder();
    if (moxfuzz::WriteScratchFile(kName, data, size).empty())
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string section = NameFrom(text, '[', ']');
    const std::string key = NameFrom(text, 0, '=');
    const Pairs pairs = {{section, key},     {"", key},           {section, "Decimal"},
                         {"NumericField", "Decimal"}, {"Paths", "Last"}, {"Fuzz", "Value"}};

    const std::vector<std::string> cached = ReadFresh(pairs, true);
    const std::vector<std::string> uncached = ReadFresh(pairs, false);
    if (cached != uncached)
        moxfuzz::Fail("cached and uncached objects read different values");

    // Set through an uncached object, with a comment.
    const std::string first = "one " + std::to_string(size);
    {
        YSettingsFile file(kName, false);
        if (!file.SetValue("Fuzz", "Value", first.c_str(), "set by the fuzzer"))
            return 0;
    }
    CheckAfterSet(pairs, uncached, 5, first);
    // Set through a cached object, written back when it ends: a pair the
    // input names when the file can hold it, else the fuzzer's own.
    std::vector<std::string> before = ReadFresh(pairs, false);
    size_t index = 0;
    {
        YSettingsFile file(kName, true);
        if (!file.SetValue(section.c_str(), key.c_str(), "two")) {
            index = 5;
            if (!file.SetValue("Fuzz", "Value", "two"))
                moxfuzz::Fail("a cached object refuses a plain value");
        }
    }
    CheckAfterSet(pairs, before, index, "two");
    return 0;
}
