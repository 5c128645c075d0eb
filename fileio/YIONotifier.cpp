#include "fileio/YIONotifier.h"

#include "kernel/YNotifierAccess.h"

namespace {

// The notifier of this thread: it keeps the message and cancel state of one
// operation, and threads that each keep a manager read and write at once.
// Made on first use, cleared by its destructor, destroyed with its thread.
struct DefaultNotifierHolder {
    YDefaultIONotifier* notifier = nullptr;
    ~DefaultNotifierHolder() { delete notifier; }
};

thread_local DefaultNotifierHolder tDefaultNotifier;

// The kernel shows its messages (the plug-in loader's progress) through the
// notifier of the calling thread.
int ShowThroughDefaultNotifier(const char* message, const char* caption, int flags)
{
    return GetDefaultIONotifier()->ShowMessage(message, caption, flags);
}

const bool gRegistered = (SetShowMessageFunction(&ShowThroughDefaultNotifier), true);

} // namespace

YDefaultIONotifier::YDefaultIONotifier()
{
    Reset();
}

YDefaultIONotifier::~YDefaultIONotifier()
{
    if (tDefaultNotifier.notifier == this)
        tDefaultNotifier.notifier = nullptr;
}

void* YDefaultIONotifier::QueryInterface(int id)
{
    switch (id) {
    case kObjectInterface:
    case kObjectInterfaceAlt:
        return this;
    case kNotifierInterface:
        return static_cast<YIONotifier*>(this);
    default:
        return nullptr;
    }
}

void YDefaultIONotifier::Release()
{
    delete this;
}

int YDefaultIONotifier::ShowMessage(const char*, const char*, int)
{
    return 0;
}

int YDefaultIONotifier::ReservedQueryA(int)
{
    return 0;
}

int YDefaultIONotifier::ReservedQueryB(int)
{
    return 0;
}

int YDefaultIONotifier::ReservedQueryC(int)
{
    return 0;
}

const YString& YDefaultIONotifier::GetSpareText() const
{
    return YString::GetEmptyString();
}

void YDefaultIONotifier::Reset()
{
    mStepCounter = 0;
    mCancelRequested = false;
    mCancelAcknowledged = false;
}

bool YDefaultIONotifier::AcknowledgeCancel()
{
    mCancelAcknowledged = true;
    return mCancelRequested;
}

void YDefaultIONotifier::SetMessage(const char* text)
{
    // A null text is taken as empty rather than leaving an invalid string.
    mMessage = text ? text : "";
    mDetail.Clear();
}

void YDefaultIONotifier::SetOperationMessage(const char* text)
{
    SetMessage(text);
}

void YDefaultIONotifier::ClearMessage()
{
    mMessage.Clear();
    mDetail.Clear();
}

YIONotifier* GetDefaultIONotifier()
{
    YDefaultIONotifier*& notifier = tDefaultNotifier.notifier;
    if (!notifier)
        notifier = new YDefaultIONotifier();
    return static_cast<YIONotifier*>(notifier->QueryInterface(YIONotifier::kNotifierInterface));
}
