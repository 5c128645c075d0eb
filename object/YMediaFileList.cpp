#include "object/YMediaFileList.h"

#include <cstring>

#include "kernel/YEventService.h"
#include "kernel/YFile.h"
#include "kernel/YPath.h"
#include "platform/FileSystem.h"

namespace {

// The folder part of a path, up to and including its last '/' or '\'; empty
// when it has none.
std::string FolderPartOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last ? std::string(path, static_cast<size_t>(last - path) + 1) : std::string();
}

// What a relative path is relative to now, with a trailing '/': the current
// folder, so that a later change of folder cannot turn a deletion to
// another file. Empty for an absolute path. Nothing else is changed (".." is
// left to the system, which knows where links lead). False when the current
// folder is unknown.
bool FolderOfTheTime(const char* path, std::string* base)
{
    base->clear();
    if (path[0] == '/')
        return true;
    const YString folder = GetCurrentPath();
    if (folder.IsEmpty())
        return false;
    base->assign(folder.Buffer());
    *base += '/';
    return true;
}

} // namespace

YMediaFileList& GetMediaFileList()
{
    static YMediaFileList list;
    return list;
}

YMediaFileList::YMediaFileList()
{
    YEventService::Subscribe(this, AsCallback(&YMediaFileList::OnServiceEvent));
}

YMediaFileList::~YMediaFileList()
{
    YEventService::Unsubscribe(this, AsCallback(&YMediaFileList::OnServiceEvent));
    Clear();
}

void YMediaFileList::AddFile(const char* path, bool deleteFile)
{
    if (!path)
        return;
    std::lock_guard<std::mutex> held(mLock);
    if (!mPaths.insert(path).second)
        return;
    Entry entry{YString(path), deleteFile, false, std::string()};
    // An empty path names no file (joined to the folder it would name that).
    if (deleteFile && *path)
        entry.resolved = FolderOfTheTime(path, &entry.base);
    mEntries.push_back(std::move(entry));
}

void YMediaFileList::Clear()
{
    std::vector<Entry> entries;
    bool keepFiles = true;
    {
        std::lock_guard<std::mutex> held(mLock);
        entries.swap(mEntries);
        mPaths.clear();
        keepFiles = mKeepFiles;
    }
    for (Entry& entry : entries) {
        if (keepFiles)
            entry.deleteFile = false;
        if (!entry.deleteFile || !entry.resolved)
            continue;
        // A link is removed as a link, never what it points to.
        RemoveFile(YString((entry.base + entry.path.Buffer()).c_str()));
        // Only an empty folder goes (and never through a link): anything
        // else in it stays untouched.
        const std::string folder = FolderPartOf(entry.path);
        // A folder that stays (not empty, or not removable) is left as it
        // is: removing it only tidies up after the files.
        if (!folder.empty())
            (void)platform::FsRemoveEmptyFolder((entry.base + folder).c_str());
    }
}

void YMediaFileList::SetKeepFiles(bool keep)
{
    std::lock_guard<std::mutex> held(mLock);
    mKeepFiles = keep;
}

bool YMediaFileList::GetKeepFiles() const
{
    std::lock_guard<std::mutex> held(mLock);
    return mKeepFiles;
}

int YMediaFileList::GetCount() const
{
    std::lock_guard<std::mutex> held(mLock);
    return static_cast<int>(mEntries.size());
}

const char* YMediaFileList::GetPath(int index) const
{
    std::lock_guard<std::mutex> held(mLock);
    return index >= 0 && static_cast<size_t>(index) < mEntries.size() ? mEntries[static_cast<size_t>(index)].path.Buffer()
                                                                       : nullptr;
}

bool YMediaFileList::GetDeleteFlag(int index) const
{
    std::lock_guard<std::mutex> held(mLock);
    return index >= 0 && static_cast<size_t>(index) < mEntries.size() && mEntries[static_cast<size_t>(index)].deleteFile;
}

void YMediaFileList::OnServiceEvent(YCallbackSender, YEventRecord* event)
{
    if (event && event->eventType == YServiceEvent::kType &&
        static_cast<YServiceEvent*>(event)->value == kReleaseEventValue)
        Clear();
}
