// Excerpts of an ASCII native file for the demo's report: the header lines
// that name the file's version and creator, the first model record (opening
// and closing lines) and the first keyed channel of the first take, each
// line with its number so that the reader can find it in the file.
#pragma once

#include <cstdio>
#include <string>

namespace moxdemo {

// False when the file cannot be read.
[[nodiscard]] bool PrintAsciiPreview(const std::string& path, std::FILE* out);

} // namespace moxdemo
