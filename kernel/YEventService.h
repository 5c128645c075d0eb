// The process-wide event service.
//
// One service object, made on first use, through which objects subscribe to
// one event (kEventId) that the native reader fires. The service hands out
// two interfaces by query: the primary one (ids 0 and 2) and the listener
// interface (id 3) with AddListener and RemoveListener. It is destroyed by
// Destroy (and at unload) and never made again in the same process:
// afterwards Get answers null and Fire, Subscribe and Unsubscribe do nothing.
// Single-threaded.
#pragma once

#include <cstdint>

#include "kernel/YBlockArray.h"
#include "kernel/YCallbackList.h"
#include "kernel/YInterface.h"

// The record the service fires.
struct YServiceEvent : YEventRecord {
    static constexpr int32_t kType = 0x34538402;
    static constexpr int kTextSize = 256;

    YServiceEvent() : YEventRecord(kType) {}

    int32_t value = 0;
    void* object = nullptr; // borrowed
    char text[kTextSize] = {};
    int32_t word1 = 1;
    int32_t word2 = 0;
    YTypedArray<void*> pointers{16};
};

// The service's listener interface (query id 3).
class YEventListenerInterface : public YInterface {
public:
    // 1 (nothing added) for any id but YEventService::kEventId; else adds the
    // callback for every event class, whatever the mask, and answers 0.
    virtual int AddListener(int eventId, YCallbackTarget* user, YCallback callback, uint32_t mask) = 0;
    // 1 for any id but YEventService::kEventId; else removes the callback
    // (the newest registration of that user and callback) and answers 0.
    virtual int RemoveListener(int eventId, YCallbackTarget* user, YCallback callback) = 0;
};

// The primary interface (query ids 0 and 2).
class YEventServiceInterface : public YInterface {};

class YEventService final : public YEventServiceInterface, public YEventListenerInterface {
public:
    static constexpr int kEventId = YServiceEvent::kType;
    enum InterfaceId { kPrimaryInterface = 0, kPrimaryInterfaceAlt = 2, kListenerInterface = 3 };

    // The primary interface of the service, made on first use; null after
    // Destroy.
    static YEventServiceInterface* Get();
    // FireEvent on the service when it exists.
    static void Fire(void* object, int32_t value);
    // Add or remove a listener of kEventId through Get and the listener
    // interface.
    static void Subscribe(YCallbackTarget* user, YCallback callback);
    static void Unsubscribe(YCallbackTarget* user, YCallback callback);
    // Releases the service and forgets it for good.
    static void Destroy();
    // Releases the service and lets Get make a new one (process-state reset
    // for tests).
    static void Reset();

    void* QueryInterface(int id, intptr_t word) override;
    // Deletes the service.
    void Release() override;
    int AddListener(int eventId, YCallbackTarget* user, YCallback callback, uint32_t mask) override;
    int RemoveListener(int eventId, YCallbackTarget* user, YCallback callback) override;

    // Fires the listeners with a new record of the object and value; the
    // sender word is the listener interface.
    void FireEvent(void* object, int32_t value);

private:
    YEventService() = default;
    ~YEventService() override;

    YCallbackList mListeners;
};
