#include "object/YHandleTable.h"

#include <new>
#include <thread>

#include "kernel/YCompiler.h"

namespace {

// Constant-initialised, so that static initialisers of any unit may make
// plugs before or after this one is loaded; never destroyed at exit, so
// plugs that die in late static destructors still find it.
struct HandleGlobals {
    YHandleTable* table;
    uint32_t serialCounter;
    int livePlugs;
    int useCount;
};

HandleGlobals& Globals()
{
    static HandleGlobals globals{nullptr, 0, 0, 0};
    return globals;
}

// The next serial: never 0 (the empty reference) nor the dead value, so that
// neither a freed cell nor an empty reference can match a live plug after the
// counter wraps.
uint32_t NextSerial(uint32_t serial)
{
    do {
        ++serial;
    } while (serial == 0 || serial == YHandleTable::kDeadSerial);
    return serial;
}

} // namespace

YHandleTable::~YHandleTable()
{
    for (YHandleCell* page : mPages)
        delete[] page;
}

Y_NOINLINE void YHandleLock::EnterHeld()
{
    do
        WaitWhileHeld();
    while (mHeld.exchange(true, std::memory_order_acquire));
}

void YHandleLock::WaitWhileHeld() const
{
    while (mHeld.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

bool YHandleTable::AddPage()
{
    // Double the page list's storage rather than growing it block by block,
    // so that a table of millions of plugs grows in linear time.
    const int pages = mPages.GetCount();
    if (pages == mPages.GetCapacity() && mPages.SetCapacity(pages * 2 + 16) <= pages)
        return false;
    YHandleCell* page = new (std::nothrow) YHandleCell[kPageCells];
    if (!page)
        return false;
    for (int i = 0; i < kPageCells - 1; ++i) {
        page[i].serial = kDeadSerial;
        page[i].next = &page[i + 1];
    }
    page[kPageCells - 1].serial = kDeadSerial;
    page[kPageCells - 1].next = mFreeHead;
    mFreeHead = page;
    mPages.Add(page);
    return true;
}

YHandleCell* YHandleTable::TakeCell(uint32_t serial, YPlug* plug)
{
    if (!mFreeHead && !AddPage())
        return nullptr;
    YHandleCell* cell = mFreeHead;
    mFreeHead = cell->next;
    cell->serial = serial;
    cell->plug = plug;
    return cell;
}

void YHandleTable::ReturnCell(YHandleCell* cell)
{
    cell->serial = kDeadSerial;
    cell->next = mFreeHead;
    mFreeHead = cell;
}

YHandleTable* GetHandleTable()
{
    HandleGlobals& g = Globals();
    if (!g.table)
        g.table = new (std::nothrow) YHandleTable;
    return g.table;
}

void InitializeHandleTable()
{
    HandleGlobals& g = Globals();
    if (g.useCount++ == 0)
        (void)GetHandleTable();
}

void TerminateHandleTable()
{
    HandleGlobals& g = Globals();
    if (g.useCount == 0)
        return;
    if (--g.useCount == 0) {
        delete g.table;
        g.table = nullptr;
    }
}

int GetHandleTableUseCount() { return Globals().useCount; }
int GetLivePlugCount() { return Globals().livePlugs; }
uint32_t GetPlugSerialCounter() { return Globals().serialCounter; }
void SetPlugSerialCounter(uint32_t serial) { Globals().serialCounter = serial; }

namespace {

// The last plug went: the plugs' use of the table ends. Kept out of the
// release of every plug, which it would otherwise burden with its frame.
Y_NOINLINE void EndPlugsUse() { TerminateHandleTable(); }

} // namespace

YHandleCell* AcquirePlugHandle(YPlug* plug)
{
    HandleGlobals& g = Globals();
    if (g.livePlugs == 0)
        InitializeHandleTable();
    YHandleTable* table = GetHandleTable();
    if (!table)
        return nullptr;
    YHandleLock* lock = table->GetLock();
    lock->Enter();
    ++g.livePlugs;
    g.serialCounter = NextSerial(g.serialCounter);
    YHandleCell* cell = table->TakeCell(g.serialCounter, plug);
    lock->Leave();
    return cell;
}

void ReleasePlugHandle(YPlug* plug, YHandleCell* cell)
{
    HandleGlobals& g = Globals();
    YHandleTable* table = g.table;
    if (table) {
        YHandleLock* lock = table->GetLock();
        lock->Enter();
        if (cell && cell->serial != YHandleTable::kDeadSerial && cell->plug == plug)
            table->ReturnCell(cell);
        if (g.livePlugs > 0)
            --g.livePlugs;
        lock->Leave();
    }
    if (Y_UNLIKELY(g.livePlugs == 0))
        EndPlugsUse();
}
