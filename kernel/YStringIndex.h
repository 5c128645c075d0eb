// The position of a text in a list of strings.
#pragma once

#include <vector>

#include "kernel/YString.h"

// The index of the first string equal to the text byte for byte (a null
// text is the empty one); -1 when none is.
inline int YFindStringIndex(const std::vector<YString>& list, const char* text)
{
    const YString wanted(text ? text : "");
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Compare(wanted) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
