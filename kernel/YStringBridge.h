// YString results built from the standard library's strings, for the kernel
// code that works on std::string inside (paths, the file system).
#pragma once

#include <string>

#include "kernel/YString.h"

namespace ystringbridge {

// The invalid string: what a failed operation answers.
inline YString Invalid()
{
    return YString(static_cast<const char*>(nullptr));
}

inline YString ToYString(const std::string& s)
{
    return YString(s.data(), static_cast<int>(s.size()));
}

} // namespace ystringbridge
