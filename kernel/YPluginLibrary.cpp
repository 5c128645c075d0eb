/*
 * Loads plug-in libraries from a folder and calls their exports by name. InitializePluginLibraries
 * and GetLibraryFileName share one folder walk; the first hands each file to LoadPluginLibrary,
 * which runs the initialising export. Records made by AddPluginLibrary pass each event channel on
 * to the export of the same name through CallEntry, which reaches only libraries loaded already.
 * The current path, the record list and the file-name buffer are shared by the whole process
 * without a lock.
 */
#include "kernel/YPluginLibrary.h"

#include <cstdio>
#include <new>
#include <string>

#include "kernel/YFileSystem.h"
#include "kernel/YNotifierAccess.h"
#include "kernel/YResult.h"
#include "platform/DynamicLibrary.h"

const char* const kLibraryInitExport = "LIBRARY_INIT";
const char* const kLibraryOpenChannel = "LIBRARY_OPEN";
const char* const kLibraryReadyChannel = "LIBRARY_READY";
const char* const kLibraryCloseChannel = "LIBRARY_CLOSE";
const char* const kLibraryReleaseChannel = "LIBRARY_RELEASE";

namespace {

// The file pattern of a shared library on this system.
const char* const kLibraryPattern = "*.so";
const char* const kLibraryExtension = ".so";
constexpr size_t kMaxLibraryPath = 255;

YString& CurrentLibraryPath()
{
    static YString path;
    return path;
}

// The records, deleted at unload, last first.
struct LibraryRecords {
    YPluginLibraryList list{16};
    ~LibraryRecords()
    {
        // RemoveLast takes the pointer out before the delete, so the list never holds a destroyed
        // record.
        while (list.GetCount() > 0)
            delete list.RemoveLast();
    }
};

LibraryRecords& Records()
{
    static LibraryRecords records;
    return records;
}

YLibraryEntry AsEntry(void* address)
{
    return reinterpret_cast<YLibraryEntry>(address);
}

// Calls visit(file name) for each library file of the folder, in the order
// the system lists them, until visit answers false.
template <class Visit>
void ForEachLibraryFile(const char* folder, Visit visit)
{
    if (!folder || !*folder)
        return; // never the file-system root
    YDirIterator scan;
    const std::string pattern = std::string(folder) + "/" + kLibraryPattern;
    for (bool more = scan.Open(pattern.c_str()); more; more = scan.Next()) {
        // A folder named like a library, such as "x.so", matches the pattern too.
        if (scan.IsFolder())
            continue;
        if (!visit(scan.GetName()))
            return;
    }
}

} // namespace

int InitializePluginLibraries(const char* folder, intptr_t argument)
{
    int result = 0;
    ForEachLibraryFile(folder, [&](const char* name) {
        const std::string path = std::string(folder) + "/" + name;
        const std::string message = std::string("Initialization... (") + name + ")";
        ShowNotifierMessage(message.c_str(), "Please wait!", 0);
        // Only an answer of exactly 1 counts, and later answers can't clear it: 0, 1, 0 gives 1. A
        // failed library doesn't stop the walk.
        if (LoadPluginLibrary(path.c_str(), argument) == 1)
            result = 1;
        return true;
    });
    return result;
}

int LoadPluginLibrary(const char* path, intptr_t argument)
{
    // Set before the load, so that the library's initialising export can already ask for its own
    // path. It stays set when the load fails.
    CurrentLibraryPath() = path ? path : "";
    void* library = platform::DlOpen(path);
    if (!library)
        return kNotDone;
    const YLibraryEntry init = AsEntry(platform::DlSymbol(library, kLibraryInitExport));
    return init ? init(argument) : 1;
}

YString GetCurrentLibraryPath()
{
    return CurrentLibraryPath();
}

const char* GetLibraryFileName(const char* folder, int n)
{
    static std::string name;
    name.clear();
    if (n < 0)
        return name.c_str();
    int index = 0;
    ForEachLibraryFile(folder, [&](const char* file) {
        // For n = 1 the first file finds 0 < 1 and is passed over; the second finds 1 < 1 false,
        // is copied and ends the walk.
        if (index++ < n)
            return true;
        name = file;
        return false;
    });
    return name.c_str();
}

void* GetLibraryProc(const char* folder, const char* libraryName, const char* exportName)
{
    if (!folder || !libraryName || !exportName)
        return nullptr;
    const std::string path = std::string(folder) + "/" + libraryName + kLibraryExtension;
    // The limit covers the joined path: a folder of 200 characters and a name of 51 give 200 + 1 +
    // 51 + 3 = 255 and pass; one more is refused.
    if (path.size() > kMaxLibraryPath)
        return nullptr;
    return platform::DlSymbol(platform::DlOpen(path.c_str()), exportName);
}

int CheckLibraryLoad(const char* path)
{
    return platform::DlOpen(path) ? 0 : 1;
}

void* GetProcFromLibrary(const char* path, const char* exportName)
{
    void* library = platform::DlOpen(path);
    if (!library)
        return nullptr;
    void* address = platform::DlSymbol(library, exportName);
    platform::DlClose(library);
    return address;
}

int UnloadLibraryByName(const char* path)
{
    // Only a library loaded already: the second release then frees a load
    // held elsewhere, never one that does not exist.
    void* library = platform::DlOpen(path, true);
    if (!library)
        return kNotDone;
    // The first close undoes the open above, the second gives up the load held elsewhere: a count
    // of 2 goes to 3, then 2, then 1.
    platform::DlClose(library);
    platform::DlClose(library);
    return kDone;
}

// --- library records -----------------------------------------------------------------

YPluginLibrary::YPluginLibrary(const char* path) : mPath(path ? path : "")
{
    // A listener fails only once the channels are released (at unload): the
    // record then follows nothing, which is all it can do.
    (void)mListeners[0].Listen(kLibraryOpenChannel, this, AsCallback(&YPluginLibrary::OnOpen));
    (void)mListeners[1].Listen(kLibraryReadyChannel, this, AsCallback(&YPluginLibrary::OnReady));
    (void)mListeners[2].Listen(kLibraryCloseChannel, this, AsCallback(&YPluginLibrary::OnClose));
    (void)mListeners[3].Listen(kLibraryReleaseChannel, this, AsCallback(&YPluginLibrary::OnRelease));
}

YPluginLibrary::~YPluginLibrary()
{
    // The listeners were given this object as their target, so they must leave before it goes.
    for (YEventListener& listener : mListeners)
        listener.Unlisten();
}

void* YPluginLibrary::QueryInterface(int id, intptr_t)
{
    return id == 0 || id == 2 ? this : nullptr;
}

void YPluginLibrary::CallEntry(const char* exportName)
{
    if (!exportName)
        return;
    // Only a library the process has loaded (and so started) already.
    void* library = platform::DlOpen(mPath, true);
    if (!library)
        return;
    const YLibraryEntry entry = AsEntry(platform::DlSymbol(library, exportName));
    if (entry)
        entry(0);
    // Balances the open above, which kept the library loaded while its entry ran.
    platform::DlClose(library);
}

void YPluginLibrary::OnOpen(YCallbackSender, YEventRecord*)
{
    CallEntry(kLibraryOpenChannel);
}

void YPluginLibrary::OnReady(YCallbackSender, YEventRecord*)
{
    CallEntry(kLibraryReadyChannel);
}

void YPluginLibrary::OnClose(YCallbackSender, YEventRecord*)
{
    CallEntry(kLibraryCloseChannel);
}

void YPluginLibrary::OnRelease(YCallbackSender, YEventRecord*)
{
    CallEntry(kLibraryReleaseChannel);
}

YPluginLibraryList& GetPluginLibraries()
{
    return Records().list;
}

void AddPluginLibrary(YPluginLibraryList& list, const char* path)
{
    YPluginLibrary* record = new (std::nothrow) YPluginLibrary(path);
    // A record the list didn't take has no keeper; deleting it also takes it off the channels its
    // constructor joined.
    if (record && list.Add(record) < 0)
        delete record;
}
