/*
 * Reads and writes settings through one shared registry object, whose open key moves to the given
 * section on each access. Open has to come first, since it stores the two texts that SectionKey
 * joins and connects the hive. Getters only open a section, while setters create it when opening
 * fails.
 */
#include "plugin/LwSettingsStore.h"

#include <cstdint>
#include <cstring>

#include "plugin/LwSettingsKeys.h"
#include "platform/Registry.h"

LwSettingsStore& LwSettingsStore::Instance()
{
    static LwSettingsStore store;
    return store;
}

namespace {

YString BaseKey(const YString& keyPath, const YString& subKey)
{
    YString key = keyPath;
    if (!subKey.IsEmpty()) {
        key += "\\";
        key += subKey;
    }
    return key;
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

YString LwSettingsStore::SectionKey(const char* section) const
{
    YString key = BaseKey(mKeyPath, mSubKey);
    // A null or empty section still gets the separator: key path "A" and sub key "B" then give
    // "A\B\".
    key += "\\";
    key += OrEmpty(section);
    return key;
}

bool LwSettingsStore::Open(const char* keyPath, const char* subKey)
{
    mKeyPath = OrEmpty(keyPath);
    mSubKey = OrEmpty(subKey);
    if (!mRegistry.Connect(platform::kRegCurrentUser, nullptr))
        return false;
    return mRegistry.CreateKey(BaseKey(mKeyPath, mSubKey), "", 0, kLwSettingsAccess, nullptr, nullptr);
}

bool LwSettingsStore::Close()
{
    // Having nothing to close counts as success, so a store that was never opened can be closed
    // too.
    if (mRegistry.GetHive() == 0)
        return true;
    return mRegistry.Close();
}

// A store that was never opened has no hive: its keys open nowhere.
bool LwSettingsStore::OpenSection(const char* section)
{
    return mRegistry.OpenKey(SectionKey(section), kLwSettingsAccess);
}

bool LwSettingsStore::OpenOrCreateSection(const char* section)
{
    return OpenSection(section) ||
           mRegistry.CreateKey(SectionKey(section), "", 0, kLwSettingsAccess, nullptr, nullptr);
}

int LwSettingsStore::GetInt(const char* section, const char* name, int fallback)
{
    uint32_t value = 0;
    if (!OpenSection(section) || !mRegistry.ReadDword(name, &value))
        return fallback;
    // The cast brings negative settings back: 0xFFFFFFFF reads as -1.
    return static_cast<int>(value);
}

float LwSettingsStore::GetFloat(const char* section, const char* name, float fallback)
{
    uint32_t bits = 0;
    if (!OpenSection(section) || !mRegistry.ReadDword(name, &bits))
        return fallback;
    float value;
    // The stored number is the float's bit pattern, so it is copied rather than converted:
    // 0x3F800000 gives 1.0, where a cast would give 1065353216.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

YString& LwSettingsStore::GetString(const char* section, const char* name, const char* fallback, YString& out)
{
    // The read goes into a local, so a failed one cannot leave partial text in out.
    YString text;
    if (OpenSection(section) && mRegistry.ReadString(name, text))
        out = text;
    else
        out = OrEmpty(fallback);
    return out;
}

bool LwSettingsStore::SetInt(const char* section, const char* name, int value)
{
    return OpenOrCreateSection(section) && mRegistry.WriteDword(name, value);
}

bool LwSettingsStore::SetString(const char* section, const char* name, const char* value)
{
    return OpenOrCreateSection(section) && mRegistry.WriteString(name, value);
}
