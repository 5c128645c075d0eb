#include "object/YHandleTable.h"

#include <new>
#include <thread>

#include "kernel/YCompiler.h"

namespace {

// Constant-initialised, so that static initialisers of any unit may make
// plugs before or after this one is loaded; never destroyed at exit, so
// plugs that die in late static destructors still find it. The lock guards
// every other member and the table's cells, free list and pages.
struct HandleGlobals {
    YHandleLock lock;
    YHandleTable* table;
    uint32_t serialCounter;
    int livePlugs;
    int useCount;
};

HandleGlobals& Globals()
{
    static HandleGlobals globals{{}, nullptr, 0, 0, 0};
    return globals;
}

// Holds the lock for a scope.
class HandleLockHeld {
public:
    explicit HandleLockHeld(HandleGlobals& g) : mLock(g.lock) { mLock.Enter(); }
    ~HandleLockHeld() { mLock.Leave(); }
    HandleLockHeld(const HandleLockHeld&) = delete;
    HandleLockHeld& operator=(const HandleLockHeld&) = delete;

private:
    YHandleLock& mLock;
};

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
        page[i].SetSerial(kDeadSerial);
        page[i].next = &page[i + 1];
    }
    page[kPageCells - 1].SetSerial(kDeadSerial);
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
    cell->SetSerial(serial);
    cell->plug = plug;
    return cell;
}

void YHandleTable::ReturnCell(YHandleCell* cell)
{
    cell->SetSerial(kDeadSerial);
    cell->next = mFreeHead;
    mFreeHead = cell;
}

YHandleLock* YHandleTable::GetLock() { return &Globals().lock; }

namespace {

// Takes one use of the table, making it when missing (again after a making
// that ran out of memory, so that a later plug may still get its cell); the
// lock is held.
void TakeUse(HandleGlobals& g)
{
    ++g.useCount;
    if (!g.table)
        g.table = new (std::nothrow) YHandleTable;
}

// Drops one use; answers the table to destroy (after the lock is left) when
// it was the last. The lock is held.
YHandleTable* DropUse(HandleGlobals& g)
{
    if (g.useCount == 0 || --g.useCount > 0)
        return nullptr;
    YHandleTable* table = g.table;
    g.table = nullptr;
    return table;
}

} // namespace

YHandleTable* GetHandleTable()
{
    HandleGlobals& g = Globals();
    HandleLockHeld held(g);
    if (!g.table)
        g.table = new (std::nothrow) YHandleTable;
    return g.table;
}

void InitializeHandleTable()
{
    HandleGlobals& g = Globals();
    HandleLockHeld held(g);
    TakeUse(g);
}

void TerminateHandleTable()
{
    HandleGlobals& g = Globals();
    YHandleTable* gone = nullptr;
    {
        HandleLockHeld held(g);
        gone = DropUse(g);
    }
    delete gone;
}

// The counters are read under the lock, so that a thread asking sees whole
// values while others make and destroy plugs.
int GetHandleTableUseCount()
{
    HandleGlobals& g = Globals();
    HandleLockHeld held(g);
    return g.useCount;
}

int GetLivePlugCount()
{
    HandleGlobals& g = Globals();
    HandleLockHeld held(g);
    return g.livePlugs;
}

uint32_t GetPlugSerialCounter()
{
    HandleGlobals& g = Globals();
    HandleLockHeld held(g);
    return g.serialCounter;
}

void SetPlugSerialCounter(uint32_t serial)
{
    HandleGlobals& g = Globals();
    HandleLockHeld held(g);
    g.serialCounter = serial;
}

namespace {

// The first plug of a run came: the plugs take a use of the table. Kept out
// of the making of every plug, which it would otherwise burden with its
// frame.
Y_NOINLINE void BeginPlugsUse(HandleGlobals& g) { TakeUse(g); }

// The last plug went: the plugs' use of the table ends, and the table with
// it when nothing else holds one (destroyed after the lock is left).
Y_NOINLINE void EndPlugsUse(HandleGlobals& g)
{
    YHandleTable* gone = DropUse(g);
    g.lock.Leave();
    delete gone;
}

} // namespace

YHandleCell* AcquirePlugHandle(YPlug* plug)
{
    HandleGlobals& g = Globals();
    g.lock.Enter();
    if (Y_UNLIKELY(g.livePlugs == 0))
        BeginPlugsUse(g);
    YHandleCell* cell = nullptr;
    if (YHandleTable* table = g.table) {
        ++g.livePlugs;
        g.serialCounter = NextSerial(g.serialCounter);
        cell = table->TakeCell(g.serialCounter, plug);
    } else if (g.livePlugs == 0) {
        (void)DropUse(g); // the plugs' use taken above holds no table
    }
    g.lock.Leave();
    return cell;
}

void ReleasePlugHandle(YPlug* plug, YHandleCell* cell)
{
    HandleGlobals& g = Globals();
    g.lock.Enter();
    if (YHandleTable* table = g.table) {
        if (cell && cell->Serial() != YHandleTable::kDeadSerial && cell->plug == plug)
            table->ReturnCell(cell);
        if (g.livePlugs > 0)
            --g.livePlugs;
    }
    if (Y_UNLIKELY(g.livePlugs == 0)) {
        EndPlugsUse(g); // leaves the lock
        return;
    }
    g.lock.Leave();
}
