// Plug-in libraries: shared libraries loaded from a folder and called
// through exports of agreed names.
//
// InitializePluginLibraries loads every "*.so" file of the folder the caller
// names, in the order the system lists them, and calls each library's export
// "LIBRARY_INIT" with the caller's argument. Library records (YPluginLibrary)
// follow the named event channels "LIBRARY_OPEN", "LIBRARY_READY",
// "LIBRARY_CLOSE" and "LIBRARY_RELEASE": when one fires, each record calls its
// library's export of the channel's name with the argument 0. Every export
// has the form
//     extern "C" int NAME(intptr_t argument);
//
// Library paths are opened as files, never looked up along the system's
// library search path (a bare name is a file of the current folder).
// Loaded libraries stay loaded; UnloadLibraryByName is the only release.
// One thread at a time.
#pragma once

#include <cstdint>

#include "kernel/YBlockArray.h"
#include "kernel/YCallbackList.h"
#include "kernel/YEvent.h"
#include "kernel/YInterface.h"
#include "kernel/YString.h"

// The form of every export called here.
typedef int (*YLibraryEntry)(intptr_t argument);

// Names of the initialising export and of the four library channels (fixed:
// the libraries export them).
extern const char* const kLibraryInitExport;   // "LIBRARY_INIT"
extern const char* const kLibraryOpenChannel;  // "LIBRARY_OPEN"
extern const char* const kLibraryReadyChannel; // "LIBRARY_READY"
extern const char* const kLibraryCloseChannel; // "LIBRARY_CLOSE"
extern const char* const kLibraryReleaseChannel; // "LIBRARY_RELEASE"

// Loads every library of the folder: for each, shows "Initialization...
// (<file name>)" with the caption "Please wait!" through the process-wide
// notifier, then LoadPluginLibrary. 1 when any library gave 1, else 0 (also
// for a folder without libraries, and for an empty or null folder).
int InitializePluginLibraries(const char* folder, intptr_t argument);
// Remembers the path as the current library path, loads the library and
// answers its "LIBRARY_INIT"(argument); 1 when the library cannot be loaded
// or has no such export.
int LoadPluginLibrary(const char* path, intptr_t argument);
// The path given to the last LoadPluginLibrary.
YString GetCurrentLibraryPath();
// The name of the n-th library file of the folder (0 first), in a
// process-wide buffer valid until the next call; "" when there are fewer
// (or n is negative).
const char* GetLibraryFileName(const char* folder, int n);
// Loads "<folder>/<library name>.so" (a path of at most 255 characters) and
// answers the export's address, or null; the library stays loaded.
void* GetLibraryProc(const char* folder, const char* libraryName, const char* exportName);
// 0 when the library loads (it stays loaded), 1 when it cannot be loaded.
int CheckLibraryLoad(const char* path);
// Loads the library, looks the export up and releases its own load: the
// address stays usable only while another load holds the library. Null when
// the library or the export is missing.
void* GetProcFromLibrary(const char* path, const char* exportName);
// Releases one load held elsewhere: 1 when the library is not loaded (it is
// not loaded by this call), else 0.
int UnloadLibraryByName(const char* path);

// A record of one library that follows the four library channels.
class YPluginLibrary : public YInterface, public YCallbackTarget {
public:
    explicit YPluginLibrary(const char* path);
    // Leaves the channels.
    ~YPluginLibrary() override;
    YPluginLibrary(const YPluginLibrary&) = delete;
    YPluginLibrary& operator=(const YPluginLibrary&) = delete;

    // Ids 0 and 2: this record; others null.
    void* QueryInterface(int id, intptr_t word) override;
    // Does nothing: records are deleted by their list's keeper.
    void Release() override {}

    // Calls the export with the argument 0, when the library is loaded in
    // the process (nothing is loaded or started here) and has the export;
    // nothing for a null name.
    void CallEntry(const char* exportName);
    const char* GetPath() const { return mPath; }

private:
    void OnOpen(YCallbackSender, YEventRecord*);
    void OnReady(YCallbackSender, YEventRecord*);
    void OnClose(YCallbackSender, YEventRecord*);
    void OnRelease(YCallbackSender, YEventRecord*);

    YString mPath;
    YEventListener mListeners[4];
};

typedef YTypedArray<YPluginLibrary*> YPluginLibraryList;

// The process-wide library records (deleted at unload, last first).
YPluginLibraryList& GetPluginLibraries();
// Appends a new record of the path to the list; the list's keeper deletes it.
void AddPluginLibrary(YPluginLibraryList& list, const char* path);
