// What the importer and the exporter share.
//
// YMoxIO is the base of the two front ends through which every file of
// every format is read and written: the file name, the error holder with
// the eleven I/O messages, the owning object manager, the stream options of
// the read or write in progress, and the message the last reader or writer
// left. Readers and writers report their progress through Status, which
// passes it on to the progress callback of the options in force.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"

class YMoxObjectManager;
class YStreamOptions;

class YMoxIO {
public:
    // The I/O message table's codes.
    enum EError : int {
        eFileCorrupted = 0,
        eVersionTooNew = 1,
        eVersionTooOld = 2,
        eFileNotOpened = 3,
        eFileNotCreated = 4,
        eOutOfDiskSpace = 5,
        eUninitializedFileName = 6,
        eUnidentifiedError = 7,
        eIndexOutOfRange = 8,
        ePasswordError = 9,
        eOptionsNotSet = 10,
        kErrorCount = 11,
    };

    // The manager is borrowed; no file name, options or message.
    explicit YMoxIO(YMoxObjectManager* manager);
    virtual ~YMoxIO();
    YMoxIO(const YMoxIO&) = delete;
    YMoxIO& operator=(const YMoxIO&) = delete;

    // Stores the file name; true.
    virtual bool Initialize(const char* fileName);
    virtual YString GetFileName() const { return mFileName; }
    // Passes a progress report to the progress callback of the current
    // options: the message alone, or "message - detail" when the detail is
    // not empty. Nothing when no options are current.
    virtual void Status(int level, const char* message, const char* detail, float percentage);

    // The newest file version written (6000): 6, 0, 0.
    static void GetSdkFileVersion(int& major, int& minor, int& revision);

    // The options of the running read or write (borrowed; null otherwise).
    void SetCurrentOptions(YStreamOptions* options) { mCurrentOptions = options; }
    YStreamOptions* GetCurrentOptions() const { return mCurrentOptions; }

    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }
    void GetMessage(YString& text) const { text = mMessage; }
    YMoxObjectManager* GetManager() const { return mManager; }

    // The table's text of a code; "" outside it.
    static const char* GetErrorText(int code);

protected:
    YString& Message() { return mMessage; }

private:
    YError mError;
    YString mFileName;
    YMoxObjectManager* mManager;               // borrowed
    YStreamOptions* mCurrentOptions = nullptr; // borrowed
    YString mMessage;
};
