// The front end that reads a file into a scene.
//
// YMoxImporter chooses a reader by its id in the reader registry
// (YMoxFormatRegistry.h). A native file is opened as soon as Initialize
// sees its name; the take list, the current take name and the scene
// information then come from the file's Summary (or a scan of its content
// when it has none) and are kept here, so that the caller can choose the
// takes to read by their selection flags before Import. The reader's
// failures become the front end's codes: the open's 0 to 3 stay, with the
// reader's own text; a wrong password is 9; anything else 7. The reader's
// message (names it refused or changed) is passed on after each read.
//
// Made and destroyed by the object manager (CreateImporter,
// DestroyImporter). Holds at most one reader, and with it the open file,
// from the first open until Reset, the next CreateReader, a failed open or
// its own destruction. One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "fileio/YMoxIO.h"
#include "kernel/YString.h"
#include "object/YWeakRef.h"

class YMoxObjectStore;
class YMoxReader;
class YMoxReaderMox;
class YMoxScene;
class YMoxSceneInfo;
class YStreamOptions;
class YStreamOptionsMox;
class YTakeInfo;

class YMoxImporter : public YMoxIO {
public:
    static constexpr int kSwitchCount = 11;

    // Id 0 (native), no reader, no password, every switch on.
    explicit YMoxImporter(YMoxObjectManager* manager);
    // Resets (the scene information record goes back to the manager).
    ~YMoxImporter() override;

    // Reset, then stores the name. When the name's extension (after the
    // last '.' of its last component, any case) contains "mox", opens the
    // file at once and answers CreateReader's result; otherwise true.
    bool Initialize(const char* fileName) override;
    // Deletes the reader (and so forgets what was read of the file), the
    // take list, the current take name and the scene information; sets
    // every switch on, the file version to 0.0.0; clears the message and
    // the camera resolution. The format id and the password stay.
    void Reset();

    void SetFileFormat(int id) { mFormat = id; }
    int GetFileFormat() const { return mFormat; }
    // Switches 0 to 10 (outside: ignored, false); switch i below 3 is
    // native option i, from 3 on option i + 1.
    void SetImportOption(int index, bool value);
    bool GetImportOption(int index) const;
    void ResetImportOptions();
    // The password handed to the native reader.
    void SetPassword(const char* password) { mPassword = password ? password : ""; }

    // Makes the reader of the current id and opens the file. False with
    // error 6 (no name), 8 (an id outside 0 to 16), 7 naming the format
    // (no reader of it in this build), or the open's code translated (0 to
    // 3 kept with the reader's text, others 7). After a native open the id
    // follows the file's encoding (0 ASCII, 1 binary, 2 enciphered).
    [[nodiscard]] bool CreateReader();
    // The open file's options as its reader gives them (with a scan of the
    // content when the file has no Summary, unless summaryOnly); native
    // ones are stored here too (StoreReadOptions). Null on failure.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool summaryOnly);
    // Options of a scene nested in an open native file; null with error 4
    // (no file) or 7.
    [[nodiscard]] std::unique_ptr<YStreamOptionsMox> GetReadOptions(YMoxObjectStore* file);

    // Copies of the take records with their selection flags, the current
    // take name, the password and the switches into the options.
    void FillStreamOptions(YStreamOptionsMox& options) const;
    // The other way: take records, scene information (a new record made
    // through the manager), current take name, password (when the options
    // carry one) and switches.
    void StoreReadOptions(const YStreamOptionsMox& options);

    // The file's takes, in file order; read from the file once. Native ids
    // only (others: 0, null, "", null); null for an index out of range.
    int GetTakeCount();
    // The importer's own record: its selection flag chooses the take.
    YTakeInfo* GetTakeInfo(int index);
    const char* GetCurrentTakeName();
    YMoxSceneInfo* GetSceneInfo();

    // The file version of section 0 (6000: 6, 0, 0); majors 1 to 4 are
    // reported as 5, 0, 0. Zeros before a native file was opened.
    void GetFileVersion(int& major, int& minor, int& revision) const;
    // True and the four values when the file gave a current camera
    // resolution; the outputs are untouched otherwise.
    bool GetCurrentCameraResolution(YString& cameraName, YString& mode, double& width, double& height) const;

    // Reads the file into the scene with the given options or (null) with
    // the importer's own: the take list with its selection flags and the
    // switches. False on failure: 9 for a wrong password (the scene as it
    // was), else the reader's open error or 7.
    [[nodiscard]] bool Import(YMoxScene* scene, YStreamOptions* options = nullptr);
    // A scene nested in a native file open for reading (a character pose's
    // scene): error 10 without options, 4 without a file, 7 when the read
    // fails.
    [[nodiscard]] bool Import(YMoxScene* scene, YStreamOptionsMox* options, YMoxObjectStore* file);

    // Rewrites the open native file's Summary from the options; true when
    // the Summary was written.
    [[nodiscard]] bool UpdateSummary(YStreamOptionsMox* options);

private:
    [[nodiscard]] bool MakeReader();
    void RecordNativeFile();
    [[nodiscard]] bool EnsureOptionsRead();
    void ClearSceneInfo();
    void DeleteReader();

    int mFormat = 0;
    std::unique_ptr<YMoxReader> mReader;
    YMoxReaderMox* mNativeReader = nullptr; // mReader when it is the native reader
    bool mOptionsRead = false;
    YString mPassword;
    std::vector<std::unique_ptr<YTakeInfo>> mTakeInfos;
    YWeakRef<YMoxSceneInfo> mSceneInfo; // made through the manager, destroyed through it
    YString mCurrentTakeName;
    bool mSwitches[kSwitchCount] = {};
    int mVersionMajor = 0;
    int mVersionMinor = 0;
    int mVersionRevision = 0;
    bool mCameraResolutionPresent = false;
    YString mCameraName;
    YString mCameraResolutionMode;
    double mCameraResolutionWidth = 0.0;
    double mCameraResolutionHeight = 0.0;
};
