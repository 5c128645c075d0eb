// Helpers shared by the fuzz targets and the seed generator.
#pragma once

#include <string>

namespace moxfuzz {

// A private folder for the files a target writes, made on first use and
// removed when the program ends.
const std::string& ScratchFolder();

// Reports a broken expectation and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Fail(const char* what);

} // namespace moxfuzz
