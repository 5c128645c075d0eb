// Weak reference to a plug.
//
// Every plug owns one cell of the process-wide handle table (see
// YHandleTable.h). A cell holds a serial number and, while the plug lives, a
// pointer to it; when the plug dies the cell gets the dead serial and goes
// back to the free list, and when it is reused it gets a fresh serial. A
// YPlugRef keeps {serial, cell}: it names the plug only while the cell still
// holds that serial, so holders tell that a plug is gone without any
// registration or callback. Two words, trivially copyable; it owns nothing.
#pragma once

#include <atomic>
#include <cstdint>

class YPlug;

// One cell of the handle table. The pointer is the plug while the cell is in
// use and the next free cell while it is free.
//
// The serial is atomic because a reference held on one thread may ask a cell
// that another thread's plug took meanwhile (each thread keeps its own
// objects, but the cells come from one table). Relaxed order suffices: a
// reference follows the pointer only when the serial is its own, that is
// while the plug it names lives, and that plug belongs to its own thread; the
// pointer and the free list are written under the table's lock.
struct YHandleCell {
    uint32_t Serial() const { return serial.load(std::memory_order_relaxed); }
    void SetSerial(uint32_t value) { serial.store(value, std::memory_order_relaxed); }

    std::atomic<uint32_t> serial;
    union {
        YPlug* plug;
        YHandleCell* next;
    };
};

class YPlugRef {
public:
    YPlugRef() = default;
    explicit YPlugRef(YPlug* plug) { Set(plug); }

    // Takes the plug's cell and the serial it holds now; null gives {0, null}.
    YPlugRef& Set(YPlug* plug);
    void Clear()
    {
        mSerial = 0;
        mCell = nullptr;
    }

    // Both fields equal: a stale reference equals only a copy of itself.
    bool IsEqual(const YPlugRef& other) const { return mSerial == other.mSerial && mCell == other.mCell; }
    bool operator==(const YPlugRef& other) const { return IsEqual(other); }
    bool operator!=(const YPlugRef& other) const { return !IsEqual(other); }

    // True while the cell still holds the serial taken with the reference.
    bool IsValid() const { return IsLive(mCell, mSerial); }
    // The plug named, or null when the reference is empty or stale.
    YPlug* Get() const { return PlugAt(mCell, mSerial); }

    // The same test and follow for holders that keep a reference's cell and
    // serial apart (packed into other words to save space).
    static bool IsLive(const YHandleCell* cell, uint32_t serial) { return cell != nullptr && cell->Serial() == serial; }
    static YPlug* PlugAt(const YHandleCell* cell, uint32_t serial) { return IsLive(cell, serial) ? cell->plug : nullptr; }

    uint32_t GetSerial() const { return mSerial; }
    YHandleCell* GetCell() const { return mCell; }

    // A placeholder that names no plug: an object lists it for a property
    // it makes on first ask (YObject::ListPropertySlot). The slot number
    // (non-zero) is kept as the serial, with no cell; it is never valid.
    static YPlugRef Slot(uint32_t slot)
    {
        YPlugRef ref;
        ref.mSerial = slot;
        return ref;
    }
    bool IsSlot() const { return mCell == nullptr && mSerial != 0; }

private:
    uint32_t mSerial = 0;
    YHandleCell* mCell = nullptr; // borrowed: cells live as long as the table
};
