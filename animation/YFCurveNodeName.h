// The names of curve nodes: shared, counted, unchangeable texts.
//
// Every node of every take repeats a handful of channel names ("Transform",
// "Lcl Translation", "X", "Visibility", ...). A YFCurveNodeName names one
// process-wide entry per distinct text, counted by the names that use it
// and freed with the last of them, so that a hundred thousand nodes named
// "X" hold one copy of the text. Copying a name only counts it again; a
// name never changes its text (assigning makes it name another entry).
//
// The empty text and the invalid text (a name made from null) are fixed
// entries that are never counted. Names may be made, copied and dropped by
// any thread: the table of entries is locked while it is searched or
// changed.
#pragma once

#include "kernel/YString.h"

class YFCurveNodeName {
public:
    // The empty text.
    YFCurveNodeName();
    // The text's entry (made when there is none); null gives the invalid
    // text. Throws std::bad_alloc, leaving the table as it was, when there
    // is no memory for the entry: a name never silently becomes another.
    explicit YFCurveNodeName(const char* text);
    YFCurveNodeName(const YFCurveNodeName& other);
    YFCurveNodeName& operator=(const YFCurveNodeName& other);
    ~YFCurveNodeName();

    // Names the text's entry instead; false, with the name and the table
    // as they were, when there is no memory for the entry.
    [[nodiscard]] bool Assign(const char* text);

    const YString& Get() const;
    const char* Buffer() const { return Get().Buffer(); }

    // Texts in use, each counted once (for tests of the sharing).
    static int GetEntryCount();

    struct Entry;

private:
    Entry* mEntry;
};
