#include "object/YMediaFileList.h"

#include <cstring>

#include "kernel/YEventService.h"
#include "kernel/YFile.h"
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
    if (!mPaths.insert(path).second)
        return;
    mEntries.push_back(Entry{YString(path), deleteFile});
}

void YMediaFileList::Clear()
{
    std::vector<Entry> entries;
    entries.swap(mEntries);
    mPaths.clear();
    for (Entry& entry : entries) {
        if (mKeepFiles)
            entry.deleteFile = false;
        if (!entry.deleteFile)
            continue;
        RemoveFile(entry.path);
        // Only an empty folder goes: anything else in it stays untouched.
        const std::string folder = FolderPartOf(entry.path);
        if (!folder.empty())
            platform::FsRemoveEmptyFolder(folder.c_str());
    }
}

const char* YMediaFileList::GetPath(int index) const
{
    return index >= 0 && index < GetCount() ? mEntries[static_cast<size_t>(index)].path.Buffer() : nullptr;
}

bool YMediaFileList::GetDeleteFlag(int index) const
{
    return index >= 0 && index < GetCount() && mEntries[static_cast<size_t>(index)].deleteFile;
}

void YMediaFileList::OnServiceEvent(YCallbackSender, YEventRecord* event)
{
    if (event && event->eventType == YServiceEvent::kType &&
        static_cast<YServiceEvent*>(event)->value == kReleaseEventValue)
        Clear();
}
