// Progress notification of native reads and writes.
//
// Every native save and load reports to its thread's notifier: begin,
// the number of steps, one report per step, end of steps, end. YIONotifier
// is the notification interface through which a host could follow and cancel
// long reads and writes; YDefaultIONotifier, the object the library installs,
// keeps the message texts and the cancel flags, does nothing with the
// reports, answers 0 or false to every query and never asks to cancel.
//
// GetDefaultIONotifier hands out the notification interface of the calling
// thread's notifier, made on first use: threads that each keep a manager save
// at once, and a notifier keeps the state of one operation. It goes with its
// thread; when someone destroys it before (Release), the next call makes a
// new one.
//
// The reserved operations keep their places in the interface for hosts that
// implement more of it; the default answers 0 and does nothing.
#pragma once

#include "kernel/YString.h"

class YIONotifier {
public:
    // Interface ids answered by QueryInterface.
    enum InterfaceId { kObjectInterface = 0, kObjectInterfaceAlt = 3, kNotifierInterface = 12 };

    // Ids 0 and 3: the notifier object; 12: this interface; any other: null.
    virtual void* QueryInterface(int id) = 0;
    // Destroys the notifier.
    virtual void Release() = 0;

    // A message with a caption and button flags, answered by the button the
    // user chose (the plug-in library loader shows "Initialization... (%s)"
    // with "Please wait!" and flags 0). The default shows nothing: 0.
    virtual int ShowMessage(const char* message, const char* caption, int flags) = 0;
    virtual int ReservedQueryA(int value) = 0;
    virtual int ReservedQueryB(int value) = 0;
    virtual int ReservedQueryC(int value) = 0;
    virtual const YString& GetMessageText() const = 0;
    virtual const YString& GetDetailText() const = 0;
    virtual int GetStepCounter() const = 0;
    virtual void ReservedNoticeA() = 0;
    virtual void ReservedNoticeB(int value) = 0;
    // A spare text; the default answers an empty text.
    virtual const YString& GetSpareText() const = 0;
    virtual void ReservedNoticeC(int value) = 0;
    virtual void ReservedNoticeD(int value) = 0;
    // Counter 0, both cancel flags off.
    virtual void Reset() = 0;
    // Marks the cancel request as seen; answers whether one was made.
    virtual bool AcknowledgeCancel() = 0;
    virtual bool IsCancelAcknowledged() const = 0;
    virtual void RequestCancel() = 0;
    virtual void BeginOperation() = 0;
    virtual void EndOperation() = 0;
    // Message text := text, detail text cleared.
    virtual void SetMessage(const char* text) = 0;
    virtual void ReservedNoticeE() = 0;
    // As SetMessage (a second entry kept for hosts that tell the two apart).
    virtual void SetOperationMessage(const char* text) = 0;
    // Both texts cleared.
    virtual void ClearMessage() = 0;
    virtual void SetStepCount(int count) = 0;
    virtual void Step(int a, int b) = 0;
    virtual void EndSteps() = 0;

protected:
    YIONotifier() = default;
    virtual ~YIONotifier() = default;
    YIONotifier(const YIONotifier&) = delete;
    YIONotifier& operator=(const YIONotifier&) = delete;
};

class YDefaultIONotifier : public YIONotifier {
public:
    YDefaultIONotifier();
    // Clears the thread's pointer when it points to this notifier.
    ~YDefaultIONotifier() override;

    void* QueryInterface(int id) override;
    void Release() override;

    int ShowMessage(const char* message, const char* caption, int flags) override;
    int ReservedQueryA(int value) override;
    int ReservedQueryB(int value) override;
    int ReservedQueryC(int value) override;
    const YString& GetMessageText() const override { return mMessage; }
    const YString& GetDetailText() const override { return mDetail; }
    int GetStepCounter() const override { return mStepCounter; }
    void ReservedNoticeA() override {}
    void ReservedNoticeB(int) override {}
    const YString& GetSpareText() const override;
    void ReservedNoticeC(int) override {}
    void ReservedNoticeD(int) override {}
    void Reset() override;
    bool AcknowledgeCancel() override;
    bool IsCancelAcknowledged() const override { return mCancelAcknowledged; }
    void RequestCancel() override { mCancelRequested = true; }
    void BeginOperation() override {}
    void EndOperation() override {}
    void SetMessage(const char* text) override;
    void ReservedNoticeE() override {}
    void SetOperationMessage(const char* text) override;
    void ClearMessage() override;
    void SetStepCount(int) override {}
    void Step(int, int) override {}
    void EndSteps() override {}

private:
    YString mMessage;
    YString mDetail;
    int mStepCounter = 0;
    bool mCancelRequested = false;
    bool mCancelAcknowledged = false;
};

// The notification interface of the calling thread's notifier (made on
// first use, destroyed with the thread; never null).
YIONotifier* GetDefaultIONotifier();
