// Base of the options object that every read and every write receives.
//
// YStreamOptions is an object of the object model that carries four plain
// function callbacks through which a reader or writer reports progress and
// asks the user questions: progress (level, text, percentage), message,
// error and a fourth of the message shape that no reader or writer calls.
// The defaults do nothing and answer the default button, and the host
// installs none, so the defaults are what runs unless a caller sets its
// own. The options classes of the formats derive from it and put their own
// defaults back in their Reset, which calls this one first.
//
// Whoever needs options makes them (on the stack, or through a factory that
// hands over a std::unique_ptr) and destroys them; readers and writers only
// borrow them for one call. Class records register through
// RegisterFileIoLayer (YFileIoLayer.h). One thread at a time.
#pragma once

#include "object/YObject.h"

// level (0 from readers and writers), text (null when only the percentage
// changes), percentage 0 to 100.
using YProgressCallback = void (*)(int level, const char* text, float percentage);
// title, text, up to three button texts (null for none) and the default
// answer; answers the number of the button chosen, 1 for the first.
using YMessageCallback = int (*)(const char* title, const char* text, const char* button1, const char* button2,
                                 const char* button3, int defaultAnswer);

class YStreamOptions : public YObject {
    Y_CLASS_DECLARE(YStreamOptions)

public:
    // The default callbacks.
    YStreamOptions();
    ~YStreamOptions() override;
    YStreamOptions(const YStreamOptions&) = delete;
    YStreamOptions& operator=(const YStreamOptions&) = delete;

    // Puts the four default callbacks back. Every options class replaces it
    // and calls this one first.
    virtual void Reset();

    // A null callback puts the default back, so calling through the options
    // never needs a test.
    void SetProgressCallback(YProgressCallback callback);
    void SetMessageCallback(YMessageCallback callback);
    void SetErrorCallback(YMessageCallback callback);
    void SetSpareCallback(YMessageCallback callback);
    YProgressCallback GetProgressCallback() const { return mProgress; }
    YMessageCallback GetMessageCallback() const { return mMessage; }
    YMessageCallback GetErrorCallback() const { return mError; }
    YMessageCallback GetSpareCallback() const { return mSpare; }

    // Calls through the installed callbacks.
    void Progress(int level, const char* text, float percentage) const;
    int Message(const char* title, const char* text, const char* button1, const char* button2, const char* button3,
                int defaultAnswer) const;
    // The readers' and writers' error notice: title "Error", the text, one
    // button of the given text ("Ok" or "OK"), default answer 0.
    int ShowError(const char* text, const char* button = "Ok") const;

    // The defaults, for tests and callers that chain to them.
    static void DefaultProgress(int level, const char* text, float percentage);
    static int DefaultMessage(const char* title, const char* text, const char* button1, const char* button2,
                              const char* button3, int defaultAnswer);

protected:
    // Copies the four callbacks (the derived classes' Assign uses it).
    void CopyCallbacks(const YStreamOptions& other);

private:
    YProgressCallback mProgress;
    YMessageCallback mMessage;
    YMessageCallback mError;
    YMessageCallback mSpare; // kept for hosts; nothing in the library calls it
};
