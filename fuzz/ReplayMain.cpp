// Runs a fuzz target's inputs once each, as an ordinary test: every file
// named on the command line, and every file in a folder named there (a
// folder that does not exist holds no inputs). Fails when the first argument
// yields no input, so that a missing seed corpus does not pass unnoticed.
// Sanitizer reports and the target's own checks abort the program.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

bool Replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
    // A copy of exactly the input's size, so that a read past it is seen.
    std::vector<uint8_t> exact(bytes);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

size_t ReplayAll(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_regular_file(path, ec))
        return Replay(path) ? 1 : 0;
    std::vector<fs::path> files;
    if (fs::is_directory(path, ec))
        for (const auto& entry : fs::recursive_directory_iterator(path, ec))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    size_t n = 0;
    for (const fs::path& f : files)
        n += Replay(f) ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    // The library never reads or prints numbers through the process locale;
    // a "," decimal point makes any place that does show up.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name))
            break;
    size_t total = 0;
    for (int i = 1; i < argc; ++i) {
        const size_t n = ReplayAll(argv[i]);
        if (i == 1 && n == 0) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        total += n;
    }
    std::printf("%zu inputs replayed\n", total);
    return 0;
}
