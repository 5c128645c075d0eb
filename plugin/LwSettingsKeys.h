// Every registry key, value name and default of the plug-in's remembered
// settings, in one place.
#pragma once

#include <cstdint>

// Where the settings live under the current user's hive.
constexpr const char kLwSettingsKeyPath[] = "SOFTWARE\\Orvel\\MOX_Plugins_6.0.2";
constexpr const char kLwSettingsSubKey[] = "LW75";
// The only section the servers use.
constexpr const char kLwSettingsSection[] = "";
// Access mask of every open and create (all access).
constexpr uint32_t kLwSettingsAccess = 0xF003F;

// Show panels and status messages: integer, 0 means a silent run.
constexpr const char kLwShowUIValue[] = "yShowUI";
constexpr int kLwShowUIDefault = 1;
// The file of a silent export or import: string.
constexpr const char kLwMoxFileValue[] = "yMoxLoad";
constexpr const char kLwMoxFileDefault[] = "";
// The folder for a silent import's object files: string.
constexpr const char kLwObjectFolderValue[] = "yLWOPath";
constexpr const char kLwObjectFolderDefault[] = "";
