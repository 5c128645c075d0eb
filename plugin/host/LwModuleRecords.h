// What the host reads of the module and what it hands to a server: the
// module descriptor with its server table and tag lists, the activation
// function's form and the generic layout server's local record.
//
// The descriptor's three leading words are 32 bits on every build; the
// function and table pointers that follow have the platform's pointer width
// (on a 64-bit build the table starts at byte 16, after 4 bytes of padding).
#pragma once

#include <cstdint>

#include "plugin/host/LwHostTypes.h"

// Values of the descriptor's leading words.
constexpr uint32_t kLwSyncWord = 0x04121994u;
constexpr uint32_t kLwInterfaceVersion = 3;
constexpr uint32_t kLwMachineWord = 0x300;

// Server class of every server of the module.
constexpr const char kLwLayoutGenericClass[] = "LayoutGeneric";

// Tag ids: US English language id in the low 16 bits, the tag in the high.
constexpr uint32_t kLwLanguageUsEnglish = 0x0409;
constexpr uint32_t kLwTagUserName = 0x00000000u | kLwLanguageUsEnglish;
constexpr uint32_t kLwTagButtonName = 0x00010000u | kLwLanguageUsEnglish;
constexpr uint32_t kLwTagMenuPath = 0x00030000u | kLwLanguageUsEnglish;

// One tag; a list ends with {null, 0}.
struct LwServerTag {
    const char* text;
    uint32_t id;
};

// Activation of a server: (version, global lookup, local record, server
// data) -> 0 after a request that ran, 2 when a host service was missing.
typedef int (*LwActivateFunc)(int version, LwGlobalFunc global, void* local, void* serverData);
constexpr int kLwActivateDone = 0;
constexpr int kLwActivateBadGlobal = 2;

// One server; the table ends with a record of four nulls.
struct LwServerRecord {
    const char* className;
    const char* serverName;
    LwActivateFunc activate;
    const LwServerTag* tags;
};

struct LwModuleDescriptor {
    uint32_t syncWord;
    uint32_t interfaceVersion;
    uint32_t machineWord;
    void* (*startup)(void);
    void (*shutdown)(void* startupValue);
    const LwServerRecord* servers;
};

// The local record of a generic layout server: the host's own data at
// position 2, the command evaluation at position 5 (data, command text).
struct LwLayoutGeneric {
    LwReservedSlot reserved0;
    LwReservedSlot reserved1;
    void* data;
    LwReservedSlot reserved3;
    LwReservedSlot reserved4;
    int (*evaluate)(void* data, const char* command);
};
LW_RECORD_SLOT(LwLayoutGeneric, data, 2);
LW_RECORD_SLOT(LwLayoutGeneric, evaluate, 5);
