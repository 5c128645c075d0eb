// Helpers shared by the fuzz targets and the seed generator.
#pragma once

#include <cstddef>
#include <string>

namespace moxfuzz {

// The password of the locked native seeds, which the reader's target gives
// the importer.
inline constexpr char kSeedPassword[] = "seed password";

// A private folder for the files a target writes, made on first use and
// removed when the program ends.
const std::string& ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder; its path,
// or an empty text when it could not be written.
std::string WriteScratchFile(const char* name, const void* data, size_t size);

// Reports a broken expectation and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Fail(const char* what);

} // namespace moxfuzz
