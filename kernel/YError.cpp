/*
 * Keeps an object's last failure as a code and a text, reading the text from the borrowed table by
 * code.
 */
#include "kernel/YError.h"

YError::YError(const char* const* messageTable, int count)
    : mCount(messageTable && count > 0 ? count : 0)
    , mTable(messageTable)
{
}

const char* YError::GetErrorString(int code) const
{
    // A null table has mCount 0, so the range test stops every code before mTable is read.
    if (code < 0 || code >= mCount || !mTable[code])
        return "";
    return mTable[code];
}

void YError::SetLastErrorID(int code)
{
    mLastErrorId = code;
    mText = GetErrorString(code);
}

void YError::SetLastError(int code, const char* text)
{
    mLastErrorId = code;
    mText = text;
}

void YError::SetLastErrorString(const char* text)
{
    mText = text;
}

void YError::ClearLastError()
{
    mLastErrorId = -1;
    mText.Clear();
}
