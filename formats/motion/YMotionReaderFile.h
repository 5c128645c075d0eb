// The open file of a motion reader, and the checks that start its Read.
//
// YMotionReaderFile<File> is what the readers that drive one text file
// object (File derives from YMotionTextFile) keep while open: the file and
// the name it was opened by. Open makes the file and opens it for reading;
// Close drops both. The failures go to the reader's error holder with the
// reader's codes: error 3 ("File not opened") when the file does not open,
// is not open for Close, or is missing for Require. Memory running out while
// the file is made fails Open with error 3 too.
//
// YMotionReadOptions checks what Read is handed: the options must be motion
// options and the scene must have a root, the reader a manager.
//
// Owned by its reader (a member); borrows the reader for each call. Not
// copyable.
#pragma once

#include <memory>
#include <utility>

#include "fileio/YMoxReader.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YString.h"

class YMoxScene;
class YStreamOptions;
class YStreamOptionsMotion;

template <class File>
class YMotionReaderFile {
public:
    YMotionReaderFile() = default;
    YMotionReaderFile(const YMotionReaderFile&) = delete;
    YMotionReaderFile& operator=(const YMotionReaderFile&) = delete;

    // Closes an open file first through the reader's own Close (which may
    // drop more than the file). False with error 3 when the file cannot be
    // opened for reading; nothing is open then.
    [[nodiscard]] bool Open(YMoxReader& reader, const char* fileName)
    {
        if (mFile)
            static_cast<void>(reader.Close());
        return YRunGuarded(reader.GetError(), YMoxReader::eFileNotOpened, [&] {
            auto file = std::make_unique<File>();
            // Open answers true on failure.
            if (!fileName || file->Open(fileName, "r")) {
                reader.GetError().SetLastErrorID(YMoxReader::eFileNotOpened);
                return false;
            }
            mFileName = fileName;
            mFile = std::move(file);
            return true;
        });
    }

    // Drops the file and its name; false with error 3 when none is open.
    bool Close(YMoxReader& reader)
    {
        if (!Require(reader))
            return false;
        mFile.reset();
        mFileName.Clear();
        return true;
    }

    // True when a file is open; false with error 3 otherwise.
    [[nodiscard]] bool Require(YMoxReader& reader) const
    {
        if (mFile)
            return true;
        reader.GetError().SetLastErrorID(YMoxReader::eFileNotOpened);
        return false;
    }

    bool IsOpen() const { return mFile != nullptr; }
    explicit operator bool() const { return IsOpen(); }
    // The open file; null when closed.
    File* Get() const { return mFile.get(); }
    File* operator->() const { return mFile.get(); }
    // As given to Open; empty when closed.
    const YString& GetFileName() const { return mFileName; }

private:
    std::unique_ptr<File> mFile;
    YString mFileName;
};

// The options handed to Read as motion options; null with error 6 ("Stream
// options not set") when they are absent or of another class, else with
// error 7 without a scene, its root node or the reader's object manager.
[[nodiscard]] YStreamOptionsMotion* YMotionReadOptions(YMoxReader& reader, YMoxScene* scene,
                                                       YStreamOptions* options);
