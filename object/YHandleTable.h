// The process-wide table of plug handle cells.
//
// Cells are handed out from a free list in constant time; pages of 1,024
// cells are added when the list runs dry and are kept (and reused) until the
// table itself is destroyed, so a YPlugRef to a dead plug always points into
// live memory while the table exists. The table is made on first use and
// lives while plugs are alive or the class registry holds a use of it
// (YClassId::Initialize); the last release destroys it with its pages.
//
// One process-wide lock guards the free list, the page list, the counters
// and the table's making and destruction, so that threads each working on
// their own objects may make and destroy plugs at the same time. It is held
// for a few instructions (a page made now and then), so a thread that finds
// it taken yields until it is free instead of sleeping on a system lock:
// taking and leaving it cost one atomic exchange and a store.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "kernel/YBlockArray.h"
#include "object/YPlugRef.h"

// The handle table's lock: not recursive (nothing done under it takes it
// again).
class YHandleLock {
public:
    constexpr YHandleLock() = default;
    YHandleLock(const YHandleLock&) = delete;
    YHandleLock& operator=(const YHandleLock&) = delete;

    void Enter()
    {
        if (mHeld.exchange(true, std::memory_order_acquire))
            EnterHeld();
    }
    void Leave() { mHeld.store(false, std::memory_order_release); }

private:
    // Enter's loop for a lock found taken, kept out of line so that the
    // callers' common path calls nothing and saves no registers for it.
    void EnterHeld();
    void WaitWhileHeld() const;

    std::atomic<bool> mHeld{false};
};

class YHandleTable {
public:
    // Cells per page.
    static constexpr int kPageCells = 1024;
    // Serial of a free cell; never handed to a plug.
    static constexpr uint32_t kDeadSerial = 0x5A5A5A5A;

    YHandleTable() = default;
    ~YHandleTable();
    YHandleTable(const YHandleTable&) = delete;
    YHandleTable& operator=(const YHandleTable&) = delete;

    // Takes a free cell (adding a page when none is left) and stores the
    // serial and the plug in it; null when memory ran out. This and
    // ReturnCell are called with the process-wide lock held.
    [[nodiscard]] YHandleCell* TakeCell(uint32_t serial, YPlug* plug);
    // Marks the cell dead and puts it back on the free list.
    void ReturnCell(YHandleCell* cell);

    int GetPageCount() const { return mPages.GetCount(); }
    // The process-wide lock that guards the table (it outlives the table).
    YHandleLock* GetLock();

private:
    [[nodiscard]] bool AddPage();

    YTypedArray<YHandleCell*> mPages{16}; // owned pages of kPageCells cells
    YHandleCell* mFreeHead = nullptr;
};

// The table, made on first use.
YHandleTable* GetHandleTable();
// Takes one use of the table (made when missing).
void InitializeHandleTable();
// Drops one use; at zero the table and its pages are destroyed.
void TerminateHandleTable();

// Process-wide counters, for diagnostics and tests.
int GetHandleTableUseCount();
int GetLivePlugCount();
// The serial given to the last plug made (the first plug of the process gets 1).
uint32_t GetPlugSerialCounter();
// Sets the serial counter; the next plug gets the following serial.
void SetPlugSerialCounter(uint32_t serial);

// Used by the plug constructor and destructor: take a cell with a fresh
// serial (counting the plug) and give it back (when the last plug goes, the
// plugs' use of the table ends).
[[nodiscard]] YHandleCell* AcquirePlugHandle(YPlug* plug);
void ReleasePlugHandle(YPlug* plug, YHandleCell* cell);
