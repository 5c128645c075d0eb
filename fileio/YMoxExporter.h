// The front end that writes a scene into a file.
//
// YMoxExporter chooses a writer by its index in the writer registry
// (YMoxFormatRegistry.h), fills native options from its eleven switches
// and its password (or takes the caller's options), lets the writer write
// the scene and close the file, and turns the writer's failure into its
// own codes: a file that cannot be created 4, options refused 10, a full
// disk 5, anything else 7. The writer's message (what was left out or not
// applied) is passed on after the file is closed, whatever the outcome.
// Saving is safe: a failed export leaves the previous file untouched.
//
// Made and destroyed by the object manager (CreateExporter,
// DestroyExporter). Holds at most one writer, made when a write begins and
// deleted when it ends. One thread at a time.
#pragma once

#include <memory>

#include "fileio/YMoxIO.h"
#include "kernel/YString.h"

class YMoxObjectStore;
class YMoxScene;
class YMoxWriter;
class YStreamOptions;
class YStreamOptionsMox;

class YMoxExporter : public YMoxIO {
public:
    static constexpr int kSwitchCount = 11;

    // Index 0 (native binary), no writer, no password, switches reset.
    explicit YMoxExporter(YMoxObjectManager* manager);
    ~YMoxExporter() override;

    // Reset, then stores the name; true.
    bool Initialize(const char* fileName) override;
    // Deletes the writer, resets the switches and clears the message; the
    // format index and the password stay.
    void Reset();

    void SetFileFormat(int index) { mFormat = index; }
    int GetFileFormat() const { return mFormat; }
    // Index 0 when true, 1 when false.
    void SetBinary(bool binary) { mFormat = binary ? 0 : 1; }
    // True for indices 0 and 3.
    bool IsBinary() const { return mFormat == 0 || mFormat == 3; }

    // Switches 0 to 10 (outside: ignored, false). Switch 3 (embed media) is
    // off after a reset, the others on.
    void SetExportOption(int index, bool value);
    bool GetExportOption(int index) const;
    void ResetExportOptions();
    // A non-empty password makes native exports password-protected.
    void SetPassword(const char* password) { mPassword = password ? password : ""; }

    // Deletes the writer and makes the one of the current index. False with
    // error 4 outside 0 to 18, error 7 (naming the format) when this build
    // has no writer for the index.
    [[nodiscard]] bool CreateWriter();
    // New options of the current index's writer class with its defaults;
    // null with error 4 (no writer for the index) or 7 (none given).
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetExportOptions();
    // Options for a scene nested in a native file open for writing; null
    // with error 4 (no file) or 7 (the nested writer is not built).
    [[nodiscard]] std::unique_ptr<YStreamOptionsMox> GetExportOptions(YMoxObjectStore* file);

    // Resets the options, sets the password and copies the switches:
    // 0, 1, 2 into options 0, 1, 2; 4 to 10 into options 4 to 10; 3 into
    // option 12 (embed media).
    void FillStreamOptions(YStreamOptionsMox& options) const;

    // Writes the scene to the file named by Initialize, with the given
    // options or (null, native indices only) with options filled from the
    // switches and a copy of the scene's information. False on failure,
    // with the error set: 10 (no options for a non-native index), 6 (no
    // file name), 4 (the file could not be created), 5 (the disk filled), 7
    // (anything else, with the writer's text).
    [[nodiscard]] bool Export(YMoxScene* scene, YStreamOptions* options = nullptr);
    // A scene nested in a native file open for writing (a character pose's
    // scene): error 10 without options, 4 without a file, 7 while the nested
    // writer is not built.
    [[nodiscard]] bool Export(YMoxScene* scene, YStreamOptionsMox* options, YMoxObjectStore* file);

    // The I/O code of a writer's code (YMoxWriter::EError); 7 for none.
    static int TranslateWriterError(int writerCode);

private:
    [[nodiscard]] bool OpenWriter();
    [[nodiscard]] bool WriteAndClose(YMoxScene* scene, YStreamOptions* options);
    void FailFromWriter();
    void FailNotBuilt(const char* what);

    int mFormat = 0;
    std::unique_ptr<YMoxWriter> mWriter;
    YString mPassword;
    bool mSwitches[kSwitchCount] = {};
};
