// Base of the writer of every file format that can be written.
//
// Each writable format has one writer class derived from YMoxWriter. The
// base fixes the operations through which the front ends drive any format
// (open, close, is-open, a new options object with the format's defaults,
// write), gives each writer an error holder over the writer message table
// (EError) and a message text, and supplies two checks the motion-capture
// writers share: the node chain to export and node names holding white
// space. The native writers add forms of CreateOptions and Write that work
// inside an already open native file.
//
// A writer belongs to the front end (or native writer) that made it. It
// borrows its object manager and the scene and options handed to Write.
// Failures: the derived class sets a code of the table or a code with its
// own text; the base operations never fail. Not copyable.
#pragma once

#include <memory>

#include "kernel/YError.h"
#include "kernel/YString.h"

class YMoxNode;
class YMoxObjectManager;
class YMoxScene;
class YStreamOptions;

class YMoxWriter {
public:
    // Codes of the writer message table (the front ends turn failures into
    // their own 4 or 5).
    enum EError : int {
        eFileCorrupted = 0,
        eFileNotOpened = 1,
        eFileNotCreated = 2,
        eOutOfDiskSpace = 3,
        eOptionsNotSet = 4,
        eUnidentifiedError = 5,
        kErrorCount = 6,
    };

    // The manager is borrowed; no error, empty message.
    explicit YMoxWriter(YMoxObjectManager* manager);
    virtual ~YMoxWriter();
    YMoxWriter(const YMoxWriter&) = delete;
    YMoxWriter& operator=(const YMoxWriter&) = delete;

    // --- the format's operations -------------------------------------------------
    // Creates the file.
    [[nodiscard]] virtual bool Open(const char* fileName) = 0;
    [[nodiscard]] virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    // New options of the writer's options class with that class's defaults;
    // the caller fills them.
    [[nodiscard]] virtual std::unique_ptr<YStreamOptions> CreateOptions() = 0;
    // Writes the scene as the options ask.
    [[nodiscard]] virtual bool Write(YMoxScene* scene, YStreamOptions* options) = 0;

    // The node to write when the scene is one chain: from the root, while
    // the current node has exactly one child, step to it and answer it when
    // it is selected (its own flag). Null when the root does not have
    // exactly one child, when the chain ends without a selected node and
    // for a null scene.
    virtual YMoxNode* FindSelectedChainNode(YMoxScene* scene);
    // Appends "\n    " and the name of every node of the sub-tree (node
    // first, then its children in order, depth first) whose name holds a
    // blank, a tab or a newline (a carriage return passes); answers false
    // when any did. Reports, never renames. Walks with its own stack, so a
    // chain of any depth is safe; a null node passes.
    [[nodiscard]] virtual bool CheckNodeNameSpaces(YMoxNode* node, YString& output);

    YError& GetError() { return mError; }
    const YError& GetError() const { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }
    // Copies the message into text.
    void GetMessage(YString& text) const { text = mMessage; }
    void ClearMessage() { mMessage.Clear(); }

    YMoxObjectManager* GetManager() const { return mManager; }

    // The table's text of a code; "" outside it.
    static const char* GetErrorText(int code);

protected:
    YString& Message() { return mMessage; }

private:
    YMoxObjectManager* mManager; // borrowed
    YError mError;
    YString mMessage;
};
