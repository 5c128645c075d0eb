/*
 * Holds four callbacks that are never null and forwards calls to them. The constructor and Reset
 * install the defaults, the setters replace null by the default, and CopyCallbacks takes its
 * pointers from an object that keeps the same rule.
 */
#include "fileio/YStreamOptions.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YStreamOptions, YObject)

YStreamOptions::YStreamOptions()
    : mProgress(&DefaultProgress), mMessage(&DefaultMessage), mError(&DefaultMessage), mSpare(&DefaultMessage)
{
    // A call made here cannot reach a derived Reset, so a derived class has to run its own from
    // its own constructor.
    YStreamOptions::Reset();
}

YStreamOptions::~YStreamOptions() = default;

void YStreamOptions::Reset()
{
    mProgress = &DefaultProgress;
    mMessage = &DefaultMessage;
    mError = &DefaultMessage;
    mSpare = &DefaultMessage;
}

void YStreamOptions::SetProgressCallback(YProgressCallback callback)
{
    mProgress = callback ? callback : &DefaultProgress;
}

void YStreamOptions::SetMessageCallback(YMessageCallback callback)
{
    mMessage = callback ? callback : &DefaultMessage;
}

void YStreamOptions::SetErrorCallback(YMessageCallback callback)
{
    mError = callback ? callback : &DefaultMessage;
}

void YStreamOptions::SetSpareCallback(YMessageCallback callback)
{
    mSpare = callback ? callback : &DefaultMessage;
}

void YStreamOptions::Progress(int level, const char* text, float percentage) const
{
    mProgress(level, text, percentage);
}

int YStreamOptions::Message(const char* title, const char* text, const char* button1, const char* button2,
                            const char* button3, int defaultAnswer) const
{
    return mMessage(title, text, button1, button2, button3, defaultAnswer);
}

int YStreamOptions::ShowError(const char* text, const char* button) const
{
    // The default answer 0 lies below the number of the first button, 1, so a result of 0 from the
    // default callback means that no button was chosen.
    return mError("Error", text, button, nullptr, nullptr, 0);
}

void YStreamOptions::DefaultProgress(int, const char*, float) {}

int YStreamOptions::DefaultMessage(const char*, const char*, const char*, const char*, const char*, int defaultAnswer)
{
    return defaultAnswer;
}

void YStreamOptions::CopyCallbacks(const YStreamOptions& other)
{
    mProgress = other.mProgress;
    mMessage = other.mMessage;
    mError = other.mError;
    mSpare = other.mSpare;
}
