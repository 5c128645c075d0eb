// Object lists made while the handle table cannot grow. The array form of
// the allocator is replaced in this test program so that a new page of
// handle cells can be refused.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "object/YHandleTable.h"
#include "object/YObject.h"
#include "object/YPropertyObjectList.h"

namespace {
std::atomic<bool> gRefuseHandlePages{false};
constexpr size_t kHandlePageBytes = sizeof(YHandleCell) * YHandleTable::kPageCells;
} // namespace

void* operator new[](size_t size)
{
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    if (gRefuseHandlePages.load() && size == kHandlePageBytes)
        return nullptr;
    return std::malloc(size ? size : 1);
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(YPropertyObjectListMemoryTest, AListItsOwnerCannotListIsTakenBackAndNotLeaked)
{
    YObject owner;
    // Take every free cell, so that the next plug needs a new page.
    const int free = GetHandleTable()->GetPageCount() * YHandleTable::kPageCells - GetLivePlugCount();
    std::vector<std::unique_ptr<YPlug>> plugs;
    for (int i = 0; i < free; ++i)
        plugs.emplace_back(new YPlug);
    const int properties = owner.GetPropertyCount();
    gRefuseHandlePages = true;
    YPropertyObjectList* list = CreatePropertyObjectList(&owner, "Members", 0, kNoClassId, -1, 3, 0);
    gRefuseHandlePages = false;
    // Without a handle the owner's list cannot hold it: the maker gives it
    // back rather than handing out a list that nothing owns.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(owner.GetPropertyCount(), properties);
    plugs.clear();
    // A list made when memory is there again is the owner's.
    YPropertyObjectList* again = CreatePropertyObjectList(&owner, "Members", 0, kNoClassId, -1, 3, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(owner.GetProperty(owner.GetPropertyCount() - 1), again);
}

} // namespace
