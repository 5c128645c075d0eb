/*
 * Keeps an ordered array of heap-allocated text items and deletes each one when it leaves the
 * list. Adding by text, copying and splitting all go through InsertAt, and removal by text,
 * position or pointer ends in RemoveAt, so the array and the items stay in step. Moving a list
 * hands over the item pointers instead. Sort has to run before FindSorted, whose bisection relies
 * on that order; the other searches scan from the front.
 */
#include "kernel/YStringList.h"

#include <algorithm>
#include <new>

#include "kernel/YAscii.h"
#include "kernel/YResult.h"

// ---------------------------------------------------------------------------
// YStringListBase

YStringListBase::YStringListBase() : mItems(16) {}

YStringListBase::~YStringListBase()
{
    // The array holds plain pointers, so the items must be deleted before it goes. A virtual call
    // made in a destructor stops at this class anyway, and the qualified name shows it.
    YStringListBase::Clear();
}

bool YStringListBase::SetStringAt(int index, const char* text)
{
    if (!mItems.IsValidIndex(index))
        return false;
    mItems[index]->mString = text;
    return true;
}

int YStringListBase::InsertAt(int index, const char* text, int userValue)
{
    YStringListItem* item = new (std::nothrow) YStringListItem(text, userValue);
    if (!item)
        return kNoIndex;
    int used = mItems.InsertAt(index, item);
    // A negative index means the array did not take the pointer, so nobody else owns the item and
    // it must be deleted here.
    if (used < 0)
        delete item;
    return used;
}

int YStringListBase::RemoveAt(int index)
{
    if (!mItems.IsValidIndex(index))
        return mItems.GetCount();
    // The item is deleted first, while its slot can still be read; the array then closes the gap.
    delete mItems[index];
    return static_cast<YBlockArray&>(mItems).RemoveAt(index);
}

void YStringListBase::Clear()
{
    for (YStringListItem* item : mItems)
        delete item;
    mItems.Clear();
}

int YStringListBase::GetText(YString& out) const
{
    const int count = mItems.GetCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += '~';
        out += mItems[i]->mString;
    }
    return count;
}

int YStringListBase::SetText(const char* text)
{
    // The text may be one of our own items: take a copy before clearing.
    // The copy is private, so each piece is terminated in place and handed
    // to InsertAt without a copy of its own.
    YString work(text);
    Clear();
    if (work.IsEmpty())
        return 0;
    char* chars = work.Buffer();
    const int len = work.GetLen();
    // For "a~~b" the loop adds "a" and an empty text, then the last piece "b" makes the result 2.
    // For "a~" only "a" is added and the result is 0.
    int result = 0;
    int start = 0;
    for (int i = 0; i < len; ++i) {
        if (chars[i] != '~')
            continue;
        chars[i] = 0;
        result = InsertAt(GetCount(), chars + start, 0);
        start = i + 1;
    }
    // The last piece only when it is not empty.
    if (start < len)
        result = InsertAt(GetCount(), chars + start, 0);
    return result;
}

// ---------------------------------------------------------------------------
// YStringList

YStringList::YStringList() = default;

YStringList::YStringList(const YStringList& other) : YStringListBase()
{
    CopyConstruct(other);
}

YStringList::YStringList(YStringList&& other) noexcept : YStringListBase()
{
    TakeItems(other);
}

YStringList::~YStringList()
{
    // Leaves an empty array behind, so the base destructor's own Clear finds no item to delete a
    // second time.
    Clear();
}

YStringList& YStringList::operator=(const YStringList& other)
{
    return Assign(other);
}

YStringList& YStringList::operator=(YStringList&& other) noexcept
{
    // A self-move must do nothing, because Clear would free the very items about to be taken.
    if (this != &other) {
        Clear();
        TakeItems(other);
    }
    return *this;
}

void YStringList::TakeItems(YStringList& other)
{
    // Moves the item pointers; no text is copied.
    for (YStringListItem* item : other.mItems) {
        if (mItems.Add(item) < 0)
            delete item;
    }
    // Empties only the source's pointer array. The list's own Clear would delete items that now
    // belong to this list.
    other.mItems.Clear();
}

void YStringList::CopyConstruct(const YStringList& other)
{
    if (this == &other)
        return;
    Clear();
    for (const YStringListItem* item : other.mItems) {
        const int index = InsertAt(GetCount(), item->mString, item->mUserValue);
        // An invalid text copies as invalid (its pointer view reads as "").
        if (index >= 0 && !item->mString.IsOk())
            mItems[index]->mString = item->mString;
    }
}

YStringList& YStringList::Assign(const YStringList& other)
{
    CopyConstruct(other);
    return *this;
}

YStringListItem* YStringList::GetItem(int index) const
{
    return mItems.IsValidIndex(index) ? mItems[index] : nullptr;
}

const char* YStringList::GetStringAt(int index) const
{
    // The pointer leads into the item's own text, so it must not be used after that item is
    // changed or removed.
    return mItems.IsValidIndex(index) ? mItems[index]->mString.Buffer() : nullptr;
}

int YStringList::GetUserValueAt(int index) const
{
    return mItems.IsValidIndex(index) ? mItems[index]->mUserValue : 0;
}

void YStringList::SetUserValueAt(int index, int value)
{
    if (mItems.IsValidIndex(index))
        mItems[index]->mUserValue = value;
}

int YStringList::Add(const char* text, int userValue)
{
    return InsertAt(GetCount(), text, userValue);
}

int YStringList::Find(const char* text) const
{
    const int count = mItems.GetCount();
    for (int i = 0; i < count; ++i) {
        if (mItems[i]->mString.Compare(text) == 0)
            return i;
    }
    return kNoIndex;
}

int YStringList::FindUserValue(int value) const
{
    const int count = mItems.GetCount();
    for (int i = 0; i < count; ++i) {
        if (mItems[i]->mUserValue == value)
            return i;
    }
    return kNoIndex;
}

int YStringList::GetUserValueOf(const char* text) const
{
    const int index = Find(text);
    // A result of 0 can mean a missing text or a stored 0; use Find to tell them apart.
    return index >= 0 ? mItems[index]->mUserValue : 0;
}

bool YStringList::Remove(const char* text)
{
    const int index = Find(text);
    if (index < 0)
        return false;
    // The text is not read after Find, so it may point into the item being freed.
    RemoveAt(index);
    return true;
}

int YStringList::RemoveLast()
{
    // On an empty list this passes -1, which RemoveAt rejects, returning the count 0.
    return RemoveAt(GetCount() - 1);
}

void YStringList::Sort()
{
    // Texts that differ only in case, such as "Ab" and "aB", keep their relative order because the
    // sort is stable. Only pointers move, so item addresses stay valid.
    std::stable_sort(mItems.begin(), mItems.end(),
                     [](const YStringListItem* a, const YStringListItem* b) {
                         return CompareLowerAscii(a->mString, b->mString) < 0;
                     });
}

YStringListItem* YStringList::FindSorted(const char* text) const
{
    int low = 0;
    // With an empty list high starts at -1 and the loop is skipped. Among several texts equal but
    // for case, the one returned is whichever the bisection meets, not necessarily the first.
    int high = mItems.GetCount() - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = CompareLowerAscii(text, mItems[mid]->mString);
        if (c == 0)
            return mItems[mid];
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

int YStringList::AddItem(YStringListItem* item)
{
    return InsertItem(GetCount(), item);
}

int YStringList::InsertItem(int index, YStringListItem* item)
{
    if (!item)
        return kNoIndex;
    const int used = mItems.InsertAt(index, item);
    // The list owns the item from the call on, even on failure, so the caller must not touch the
    // pointer after a negative result.
    if (used < 0)
        delete item;
    return used;
}

int YStringList::FindItem(const YStringListItem* item) const
{
    const int count = mItems.GetCount();
    for (int i = 0; i < count; ++i) {
        // Compares addresses, not texts: another item with the same text does not match.
        if (mItems[i] == item)
            return i;
    }
    return kNoIndex;
}

bool YStringList::RemoveItem(YStringListItem* item)
{
    const int index = FindItem(item);
    if (index < 0)
        return false;
    RemoveAt(index);
    return true;
}
