// Per-object error holder.
//
// Nothing in the library throws: an operation that fails returns a boolean,
// a count or null and leaves a code and a text in the YError of the object
// that failed. Each reporting class owns one holder and a static table of its
// message texts indexed by its own codes; the holder keeps a pointer to that
// table (it neither copies nor frees it) and a copy of the last text. A layer
// that calls another reads the lower holder and translates it into its own.
#pragma once

#include "kernel/YString.h"

class YError {
public:
    // The table must outlive the holder (a static array of literals).
    YError(const char* const* messageTable, int count);
    ~YError() = default;

    int GetErrorCount() const { return mCount; }
    // The table's text of a code; "" for a code outside the table.
    const char* GetErrorString(int code) const;

    // Code with its table text (empty text for a code outside the table).
    void SetLastErrorID(int code);
    // Code with the caller's text; a null text makes the text invalid.
    void SetLastError(int code, const char* text);
    // Replaces the text and keeps the code.
    void SetLastErrorString(const char* text);

    int GetLastErrorID() const { return mLastErrorId; }
    const char* GetLastErrorString() const { return mText; }
    bool HasError() const { return mLastErrorId != -1; }
    void ClearLastError();

private:
    int mLastErrorId = -1;
    int mCount;
    YString mText;
    const char* const* mTable; // borrowed; lives as long as the module
};
