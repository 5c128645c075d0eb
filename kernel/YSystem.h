// Small process-wide services of the kernel.
//
// Folders (the application folder is YFileSystem's GetSystemPathString), a
// few process-wide flags, a counter and a text, the computer's name, the
// operating-system version, the processor count, the serial ports, a local
// date and time stamp, and a process-wide set of class ids. The plug-in
// library loader is in kernel/YPluginLibrary.h.
//
// Serial ports: the settings file "@Application.txt" holds "AvailablePorts"
// in section "Serial Ports" (written with the default "Test" when missing).
// "Test" (any case) lists the serial devices of the device folder on every
// call; anything else is a list of port numbers ("3,1,4"), read once and
// sorted. The choice is made once per process, on the first
// GetSerialPortCount.
//
// Nothing here is locked: one thread at a time.
#pragma once

#include <cstdint>

#include "kernel/YString.h"

// --- folders, flags, counter, text --------------------------------------------

// A second process-wide folder; empty until set.
YString GetSystemPathString2();
void SetSystemPathString2(const char* path);
// The folder of the settings files; empty until set (the settings files then
// live in the user's configuration folder).
YString GetSettingsFolder();
void SetSettingsFolder(const char* path);

bool GetSystemFlag();
void SetSystemFlag(bool on);
bool GetSystemFlag2();
void SetSystemFlag2(bool on);
// Flag 2 or flag 1.
bool IsAnySystemFlagSet();

void ResetSystemCounter();
bool IsSystemCounterPositive();

// Puts the flags, the counter, the system text, the serial-port list (read
// again on next use) and the device folder back to their start
// (process-state reset for tests).
void ResetSystemValues();

// The process-wide text holds at most kSystemTextLength characters and always
// ends with a terminator; a longer text is cut. Null sets the empty text.
constexpr int kSystemTextLength = 1024;
void SetSystemText(const char* text);
const char* GetSystemText();

// --- system queries ---------------------------------------------------------------

// The computer's name into buffer; *size holds the buffer's size in bytes
// and receives the name's length. False when the name cannot be read or does
// not fit: the buffer then holds "?" (when it has room for it).
[[nodiscard]] bool GetComputerNameString(char* buffer, int* size);
// The computer's name, "?" when it cannot be read.
YString GetComputerNameString();
// "%d.%2d" of the system's major and minor version ("6. 1"); at most size - 1
// characters are written. Returns 0.
int GetOSVersionString(char* buffer, int size);
int GetProcessorCount();

// Number of serial ports (see above).
int GetSerialPortCount();
// The port number at the index (0 first), -1 when there is none. A device
// port's number is the number in its device name (ttyUSB1 gives 1).
int GetSerialPortNumber(int index);
// The folder where the device listing looks for serial devices ("/dev" by
// default): ttyS<n>, ttyUSB<n> and ttyACM<n>, listed in that family order,
// then by number.
void SetSerialDeviceFolder(const char* folder);

// A local date and time.
struct YDateTimeStamp {
    int32_t year = 0;
    int32_t month = 0;  // 1 to 12
    int32_t day = 0;    // 1 to 31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;

    void Clear();
    // The local date and time now.
    void SetToNow();
    // True when the fields name a real date (1970 to 9999, leap years
    // counted) and time of day.
    bool IsValid() const;
    // Sets the computer's local clock from the fields; false when they do
    // not name a date and time or the clock cannot be set (a privilege the
    // process usually lacks).
    [[nodiscard]] bool SetLocalClock() const;
};

// --- class-id set ---------------------------------------------------------------

// Finds a class id by class name (0 for an unknown name). The class registry
// lives above the kernel and installs its lookup here; until then, names
// added to the set wait.
typedef int (*YClassNameLookup)(const char* name);
void SetClassNameLookup(YClassNameLookup lookup);

void AddClassIdToSet(int classId);
// The name waits until the next query, which converts it to its id.
void AddClassNameToSet(const char* className);
bool IsClassIdInSet(int classId);
int GetClassIdSetCount();
// The id at the index in ascending order; 0 outside the set.
int GetClassIdSetEntry(int index);
void ReleaseClassIdSets();
