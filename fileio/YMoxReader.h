// Base of the reader of every file format.
//
// Each format has one reader class derived from YMoxReader. The base fixes
// the operations through which the front ends drive any format (open,
// close, is-open, the read options of the open file, read), gives each
// reader an error holder over the reader message table (EError) and a
// message text that the front end copies after each read (both kept by
// YMoxFormatAgent, the base it shares with the writers), and supplies the
// duplicate-name check the motion-capture readers share. The native reader
// adds forms of its operations that work inside an already open file.
//
// A reader belongs to the front end (or native reader) that made it and
// keeps its file open from a successful Open until Close or destruction. It
// borrows its object manager, through which it makes every object, and the
// scene and options handed to Read. Failures: the derived class sets a code
// of the table (SetLastErrorID) or a code with its own text
// (SetLastError); the base operations never fail. Not copyable.
#pragma once

#include <memory>

#include "fileio/YMoxFormatAgent.h"
#include "kernel/YString.h"

class YMoxNode;
class YMoxObjectManager;
class YMoxScene;
class YStreamOptions;

class YMoxReader : public YMoxFormatAgent {
public:
    // Codes of the reader message table (the front ends keep 0 to 3 and
    // turn 5 into their password error).
    enum EError : int {
        eFileCorrupted = 0,
        eVersionNotSupportedYet = 1,
        eVersionNotSupportedAnymore = 2,
        eFileNotOpened = 3,
        eFileNotCreated = 4,
        eWrongPassword = 5,
        eOptionsNotSet = 6,
        eUnidentifiedError = 7,
        kErrorCount = 8,
    };

    // The manager is borrowed; no error, empty message.
    explicit YMoxReader(YMoxObjectManager* manager);
    virtual ~YMoxReader();
    YMoxReader(const YMoxReader&) = delete;
    YMoxReader& operator=(const YMoxReader&) = delete;

    // --- the format's operations -------------------------------------------------
    // Opens the file for reading; on failure the error holds a code of the
    // table.
    [[nodiscard]] virtual bool Open(const char* fileName) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    // New options of the reader's options class filled from the open file,
    // or null. With scanContent the reader may read the whole content to
    // fill counts and takes the file does not state.
    [[nodiscard]] virtual std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) = 0;
    // Fills the scene from the open file as the options ask.
    [[nodiscard]] virtual bool Read(YMoxScene* scene, YStreamOptions* options) = 0;

    // Walks root and its sub-tree depth first, parents before children, and
    // finds the nodes whose full name (prefix included, compared byte for
    // byte) was met before. None: true, output untouched. Otherwise appends
    // "\n    " and the name for each clashing name once, in the order of
    // its second occurrence, and answers false. A null root has no clash.
    [[nodiscard]] virtual bool CheckDuplicateNodeNames(YMoxNode* root, YString& output);

    // The table's text of a code; "" outside it.
    static const char* GetErrorText(int code);
};
