// Whole-file reads and writes for tests that check or prepare bytes on disk.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace moxtest {

// Every byte of a file; empty when it cannot be read.
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a file's content with the bytes.
inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace moxtest
