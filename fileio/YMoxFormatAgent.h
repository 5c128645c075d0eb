// What a format's reader and writer share.
//
// YMoxFormatAgent is the common base of YMoxReader and YMoxWriter: it
// borrows the object manager through which the agent makes or reads every
// object, owns the error holder over the derived class's message table,
// and keeps a message text that the front end copies after each read or
// write. Its operations never fail. Not copyable.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"

class YMoxObjectManager;

class YMoxFormatAgent {
public:
    YMoxFormatAgent(const YMoxFormatAgent&) = delete;
    YMoxFormatAgent& operator=(const YMoxFormatAgent&) = delete;

    YError& GetError() { return mError; }
    const YError& GetError() const { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }
    // Copies the message into text.
    void GetMessage(YString& text) const { text = mMessage; }
    void ClearMessage() { mMessage.Clear(); }

    YMoxObjectManager* GetManager() const { return mManager; }

protected:
    // The manager is borrowed, the table is the derived class's (borrowed
    // for the agent's life); no error, empty message.
    YMoxFormatAgent(YMoxObjectManager* manager, const char* const* messages, int count)
        : mManager(manager), mError(messages, count)
    {
    }
    ~YMoxFormatAgent() = default;

    YString& Message() { return mMessage; }

private:
    YMoxObjectManager* mManager; // borrowed
    YError mError;
    YString mMessage;
};
