// Small ordered list of texts, each carrying one 32-bit user value.
//
// Type-flag queries of scene objects and node attributes return a
// YStringList by value, and property definitions keep their enumeration
// labels in one. A list joins into one text with "~" between its items
// (GetText) and is rebuilt from such a text by splitting on "~" (SetText).
//
// The list owns its items: each is a heap YStringListItem whose pointer sits
// in a typed array, and it is freed when it leaves the list (remove, clear,
// destruction). Items keep their insertion order except after Sort.
// Copies are deep: a copied list shares no item with its source.
#pragma once

#include "kernel/YBlockArray.h"
#include "kernel/YString.h"

struct YStringListItem {
    YStringListItem() : mUserValue(0) {}
    YStringListItem(const char* text, int userValue) : mString(text), mUserValue(userValue) {}

    YString mString;  // null text gives the invalid string
    int mUserValue;
};

class YStringListBase {
public:
    YStringListBase();
    // Frees every item, then the array.
    virtual ~YStringListBase();

    YStringListBase(const YStringListBase&) = delete;
    YStringListBase& operator=(const YStringListBase&) = delete;

    // Replaces the text of the item at index (a null text makes it the
    // invalid string); the user value stays. False unless 0 <= index < count.
    virtual bool SetStringAt(int index, const char* text);
    // Makes an item with a copy of the text and the value and inserts it at
    // index (an index outside 0..count appends). Returns the index used, or
    // -1 when memory ran out.
    virtual int InsertAt(int index, const char* text, int userValue);
    // Frees the item at index and closes the gap; an index outside
    // 0..count-1 removes nothing. Returns the new count.
    virtual int RemoveAt(int index);
    // Frees every item; the list is empty and holds no storage.
    virtual void Clear();
    // Appends the item texts to out with one "~" between neighbours; out is
    // not emptied first. Returns the item count.
    virtual int GetText(YString& out) const;
    // Rebuilds the list from a "~"-separated text: every "~" ends a piece
    // (possibly empty); a last piece is added only when not empty. Items get
    // user value 0. Returns the index of the last item added (0 when none).
    virtual int SetText(const char* text);

    int GetCount() const { return mItems.GetCount(); }

protected:
    // Item pointers, owned by the list.
    YTypedArray<YStringListItem*> mItems;
};

class YStringList : public YStringListBase {
public:
    YStringList();
    YStringList(const YStringList& other);
    YStringList(YStringList&& other) noexcept;
    ~YStringList() override;

    YStringList& operator=(const YStringList& other);
    YStringList& operator=(YStringList&& other) noexcept;

    // Clears this list, then adds the other's texts and user values in order.
    void CopyConstruct(const YStringList& other);
    YStringList& Assign(const YStringList& other);

    // The item at index; null when the index is out of range.
    YStringListItem* GetItem(int index) const;
    // The item's text, or null unless 0 <= index < count.
    const char* GetStringAt(int index) const;
    // User value of the item at index (0 when out of range).
    int GetUserValueAt(int index) const;
    // Replaces the user value (ignored when out of range).
    void SetUserValueAt(int index, int value);

    // Appends an item; returns its index (-1 when memory ran out).
    int Add(const char* text, int userValue = 0);
    // Index of the first item whose text equals text byte for byte, or -1.
    int Find(const char* text) const;
    // Index of the first item with that user value, or -1.
    int FindUserValue(int value) const;
    // User value of the first item whose text equals text, or 0.
    int GetUserValueOf(const char* text) const;
    // Removes the first item whose text equals text; true when one was removed.
    bool Remove(const char* text);
    // Removes the last item; returns the new count.
    int RemoveLast();

    // Orders the items by text, ascending, ignoring ASCII case.
    void Sort();
    // In a list ordered by Sort, bisects (ignoring case) for an item whose
    // text matches; the item, or null.
    YStringListItem* FindSorted(const char* text) const;

    // Item-pointer level: the list takes ownership of added items.
    // Both return the index used, or -1 (the item is then freed) when
    // memory ran out.
    int AddItem(YStringListItem* item);
    int InsertItem(int index, YStringListItem* item);
    int FindItem(const YStringListItem* item) const;
    // Removes and frees the item; true when it was listed.
    bool RemoveItem(YStringListItem* item);

private:
    void TakeItems(YStringList& other);
};
