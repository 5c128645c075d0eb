// The plug-in's remembered settings in the current user's registry.
//
// One module-wide store remembers a key path and a sub key; every read and
// write addresses the key "<key path>\<sub key>\<section>" afresh (the sub
// key part left out when it is empty) and turns every failure into the
// caller's default or a false result. Reads follow YRegistry: a number read
// from a value of another type gives the default, and strings longer than
// the registry's first buffer are read whole.
#pragma once

#include "kernel/YRegistry.h"
#include "kernel/YString.h"

class LwSettingsStore {
public:
    // The module-wide store.
    static LwSettingsStore& Instance();

    LwSettingsStore() = default;
    LwSettingsStore(const LwSettingsStore&) = delete;
    LwSettingsStore& operator=(const LwSettingsStore&) = delete;

    // Remembers both texts (null reads as empty), connects to the current
    // user's hive and creates or opens the base key; false when the key can
    // be neither, later reads then give their defaults.
    [[nodiscard]] bool Open(const char* keyPath, const char* subKey);
    // Closes the open key and the hive; true when nothing was left open.
    [[nodiscard]] bool Close();

    int GetInt(const char* section, const char* name, int fallback);
    float GetFloat(const char* section, const char* name, float fallback);
    // out := the text read, or fallback (null reads as empty); returns out.
    YString& GetString(const char* section, const char* name, const char* fallback, YString& out);

    // Open or, failing that, create the section key, then write; false when
    // neither works or the value cannot be written.
    [[nodiscard]] bool SetInt(const char* section, const char* name, int value);
    [[nodiscard]] bool SetBool(const char* section, const char* name, int value) { return SetInt(section, name, value); }
    [[nodiscard]] bool SetString(const char* section, const char* name, const char* value);

    // The key a section's values live in.
    YString SectionKey(const char* section) const;

private:
    bool OpenSection(const char* section);
    bool OpenOrCreateSection(const char* section);

    YString mKeyPath;
    YString mSubKey;
    YRegistry mRegistry;
};
