// Object streams: load or save one object of the object model through a
// stream class chosen by the file name's extension.
//
// YStream is the base of the stream classes. A stream class registers a
// creator in the type registry (object/YTypeRegistry.h) under a type path
// and the lower-case extension of the file names it handles; OpenStream and
// CreateStream find and make the stream for a file name, and
// LoadObjectFromStream and SaveObjectToStream run a whole load or save. The
// library registers no stream class itself; the base and the functions are
// the interface through which a host adds one.
//
// A stream holds the weak handle (YPlugRef) of the object it loads or
// saves, never the object, and its file name. The functions answer streams
// by their handle too; the stream made by OpenStream or CreateStream
// belongs to the caller, who ends it with Release. A creator that makes an
// object that is not a YStream gets its object released and counts as no
// stream.
//
// The stream system folder is a process-wide text, empty at load, reset by
// the process-state resets (kernel/YProcessState.h). One thread at a time.
#pragma once

#include "kernel/YString.h"
#include "object/YObject.h"
#include "object/YPlugRef.h"

class YStream : public YObject {
    Y_CLASS_DECLARE(YStream)

public:
    // Empty handle and file name.
    YStream();
    ~YStream() override;
    YStream(const YStream&) = delete;
    YStream& operator=(const YStream&) = delete;

    // --- operations of a stream class, with the base behaviour -----------
    virtual void SetFileName(const char* name);
    virtual const char* GetFileName() const;
    // Whether the file of that name can be opened for reading.
    virtual bool FileExists() const;
    // FileExists.
    virtual bool IsValid() const;
    // Reserved for stream classes: 0, 0 and nothing here.
    virtual int ReservedQueryA() const;
    virtual int ReservedQueryB() const;
    virtual void ReservedNotice(int value);
    // Save and load the object of the handle within a context (the empty
    // handle from the functions below); false here.
    [[nodiscard]] virtual bool Save(const YPlugRef& context);
    [[nodiscard]] virtual bool Load(const YPlugRef& context);
    // False here.
    virtual bool Close();
    // Reserved: false here.
    virtual bool ReservedQueryC() const;

    const YPlugRef& GetObjectHandle() const { return mObject; }
    void SetObjectHandle(const YPlugRef& object) { mObject = object; }

private:
    YPlugRef mObject;
    YString mFileName;
};

// The stream made for the path's lower-case extension under the type path
// (null: the empty path), with its file name set, when that file exists or,
// with searchSystemFolder, when the stream system folder + "/" + path does;
// otherwise the stream is released. The empty handle when no stream was made.
YPlugRef OpenStream(const char* path, const char* typePath, bool searchSystemFolder);
// The stream made as OpenStream does, with its file name set to the path
// whether the file exists or not; the empty handle when none was made.
YPlugRef CreateStream(const char* path, const char* typePath);
// Opens the stream, loads the object of the handle through it when it is
// valid, and answers the stream's object handle afterwards; the stream is
// released in every case. The empty handle when anything failed.
YPlugRef LoadObjectFromStream(const char* path, const YPlugRef& object, const char* typePath, bool searchSystemFolder);
// Creates the stream, saves the object through it, closes it when the save
// succeeded and releases it; whether the save succeeded.
[[nodiscard]] bool SaveObjectToStream(const char* path, const YPlugRef& object, const char* typePath);

// Stores the folder (null empties it); true.
bool SetStreamSystemFolder(const char* folder);
// The folder; when empty it first becomes the application folder
// (GetSystemPathString) followed by "/system".
const YString& GetStreamSystemFolder();
// The stream of a handle; null when the handle is empty, stale or not a
// stream's.
YStream* GetStreamFromHandle(const YPlugRef& handle);
