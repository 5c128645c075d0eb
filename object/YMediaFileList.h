// The process-wide list of media files extracted from scene data.
//
// When the native file unpacks embedded media (images, movies, sounds) into
// files of their own, it notes each one here, with whether the file may be
// deleted when the scene data goes away. Clear forgets every entry and,
// unless the keep flag is set, deletes the files that may be deleted and
// then their folders when those are left empty. The keep flag is set at
// start, so by default no file is ever deleted.
//
// The list is made on first use and lives until the process ends; it clears
// itself when the event service fires the scene-release value (15) and when
// it is destroyed. It is locked: threads that each keep a manager may save
// scenes with media at once. A path answered stays valid until the list is
// next added to or cleared.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/YCallbackList.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"

class YMediaFileList : public YCallbackTarget {
public:
    // The event-service value on which the list clears itself.
    static constexpr int32_t kReleaseEventValue = 15;

    YMediaFileList(const YMediaFileList&) = delete;
    YMediaFileList& operator=(const YMediaFileList&) = delete;

    // Appends the file unless an entry of exactly that path is present. A
    // relative path is deleted, if at all, in the folder that was current
    // here.
    void AddFile(const char* path, bool deleteFile);
    void SetKeepFiles(bool keep);
    bool GetKeepFiles() const;
    // Forgets every entry; without the keep flag, deletes each file marked
    // for deletion and then its folder when that is left empty.
    void Clear();

    int GetCount() const;
    // The path of an entry, or null outside the list.
    const char* GetPath(int index) const;
    bool GetDeleteFlag(int index) const;

private:
    friend YMediaFileList& GetMediaFileList();

    struct Entry {
        YString path;
        bool deleteFile;
        // A relative path to be deleted is taken in the folder that was
        // current when it was added: base is that folder and '/' (empty for
        // an absolute path). Not resolved: never deleted (not marked, an
        // empty path, or a current folder that could not be read).
        bool resolved;
        std::string base;
    };

    YMediaFileList();
    ~YMediaFileList();
    void OnServiceEvent(YCallbackSender sender, YEventRecord* event);

    mutable std::mutex mLock; // guards every member below
    bool mKeepFiles = true;
    std::vector<Entry> mEntries;
    std::unordered_set<std::string, YKeyedNameHash> mPaths; // the entries' paths, for the duplicate test
};

// The list, made on first use.
YMediaFileList& GetMediaFileList();
