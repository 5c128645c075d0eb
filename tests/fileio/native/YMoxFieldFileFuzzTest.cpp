// Randomly damaged copies of valid files open or fail cleanly: no crash,
// no hang, no read outside the bytes (the sanitizers watch), and a failure
// always comes with the field file's error code.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes MakeValidFile(const moxtest::TempDir& dir, bool binary, bool encrypted)
{
    const std::string path = dir.File(binary ? (encrypted ? "e.mox" : "b.mox") : "a.mox");
    YMoxFieldFile f;
    EXPECT_TRUE(f.ProjectCreate(path.c_str(), binary, encrypted));
    if (binary) {
        EXPECT_TRUE(f.WritePassword("pw"));
    }
    for (int m = 0; m < 4; ++m) {
        f.FieldWriteObjectBegin("Model", ("Model::Node" + std::to_string(m)).c_str(), "Mesh");
        f.FieldWriteBegin("Vertices");
        for (int i = 0; i < 12; ++i)
            f.FieldWriteDouble(i * 0.5);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Flags");
        f.FieldWriteChar('a');
        f.FieldWriteInt(m);
        f.FieldWriteInt64(-5);
        f.FieldWriteFloat(1.25f);
        f.FieldWriteTime(YTime(1000 * m));
        f.FieldWriteString("text \"{}\" , : @");
        f.FieldWriteEnd();
        f.FieldWriteBegin("Raw");
        f.FieldWriteRaw("abcdef", 6);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Properties");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Property");
        f.FieldWriteString("Lcl Translation");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Deep");
        f.FieldWriteInt(m);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteObjectEnd();
    }
    if (binary) {
        EXPECT_TRUE(f.FinishSection());
        EXPECT_TRUE(f.AppendSection(false));
        f.FieldWriteBegin("Summary");
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
    }
    EXPECT_TRUE(f.ProjectClose());
    return ReadBytes(path);
}

// Reads every value of every field, entering every block.
void Walk(YMoxFieldFile& f, int depth, uint32_t* sink)
{
    const int names = f.FieldReadGetNameCount();
    for (int i = 0; i < names; ++i) {
        const char* name = f.FieldReadGetName(i);
        const int count = f.FieldReadGetInstanceCount(name);
        for (int j = 0; j < count; ++j) {
            if (!f.FieldReadBeginByIndex(i, j))
                continue;
            const int values = f.FieldReadGetValueCount();
            for (int k = 0; k < values + 1; ++k) {
                switch ((k + j) % 8) {
                case 0: *sink += static_cast<unsigned char>(f.FieldReadChar()); break;
                case 1: *sink += static_cast<uint32_t>(std::string(f.FieldReadString()).size()); break;
                case 2: *sink += static_cast<uint32_t>(f.FieldReadInt()); break;
                case 3: *sink += static_cast<uint32_t>(f.FieldReadInt64()); break;
                case 4: *sink += f.FieldReadFloat() > 0 ? 1 : 0; break;
                case 5: *sink += f.FieldReadDouble() > 0 ? 1 : 0; break;
                case 6: *sink += static_cast<uint32_t>(f.FieldReadTime().Get()); break;
                default: {
                    uint32_t n = 0;
                    const unsigned char* p = static_cast<const unsigned char*>(f.FieldReadRaw(&n));
                    for (uint32_t b = 0; p && b < n; ++b)
                        *sink += p[b];
                    break;
                }
                }
            }
            if (f.FieldReadIsBlock() && depth < 20) {
                if (f.FieldReadBlockBegin())
                    Walk(f, depth + 1, sink);
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
        }
    }
}

void Walk(YMoxFieldFile& f, bool opened, uint32_t* sink);

void OpenAndWalk(const unsigned char* bytes, size_t size, uint32_t* sink, bool checkCrc = false)
{
    YMoxFieldFile f;
    Walk(f, f.OpenMemory(bytes, static_cast<int64_t>(size), checkCrc), sink);
}

// The file at path opened from disk (its CRC checked) and walked.
void OpenFileAndWalk(const std::string& path, uint32_t* sink)
{
    YMoxFieldFile f;
    Walk(f, f.OpenFile(path.c_str(), true), sink);
}

// Every section of an opened file walked; a failed open gave an error code.
void Walk(YMoxFieldFile& f, bool opened, uint32_t* sink)
{
    if (!opened) {
        const int code = f.GetLastErrorID();
        EXPECT_TRUE(code >= 0 && code <= 12) << code;
        return;
    }
    // Damaged bytes may fail any of these: only that nothing breaks counts.
    static_cast<void>(f.CheckPassword("pw"));
    Walk(f, 0, sink);
    static_cast<void>(f.FinishSection());
    for (int s = 0; s < f.GetSectionCount(); ++s) {
        if (f.SelectAppendedSection(s)) {
            Walk(f, 0, sink);
            static_cast<void>(f.FinishSection());
        }
    }
}

// The bytes are read from a block of exactly their size (a vector may hold
// room past its end that the sanitizer does not watch).
void OpenAndWalk(const Bytes& bytes, uint32_t* sink)
{
    const std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    OpenAndWalk(exact.get(), bytes.size(), sink);
}

void Damage(Bytes& b, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 5);
    const int rounds = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rounds && !b.empty(); ++r) {
        const size_t at = rng() % b.size();
        switch (kind(rng)) {
        case 0: // flip bits
            b[at] ^= static_cast<unsigned char>(1u << (rng() % 8));
            break;
        case 1: // random byte
            b[at] = static_cast<unsigned char>(rng());
            break;
        case 2: { // a word of a telling value
            const uint32_t values[] = {0, 1, 13, 0xFFFFFFFFu, 0x7FFFFFFFu, static_cast<uint32_t>(b.size()),
                                       static_cast<uint32_t>(b.size() - 13), static_cast<uint32_t>(at),
                                       static_cast<uint32_t>(rng())};
            const uint32_t v = values[rng() % (sizeof values / sizeof values[0])];
            for (int i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = static_cast<unsigned char>(v >> (8 * i));
            break;
        }
        case 3: // truncate
            b.resize(at);
            break;
        case 4: { // text damage: digits, braces, quotes
            const char chars[] = "{}\"@:,;0123456789 \n\r";
            b[at] = static_cast<unsigned char>(chars[rng() % (sizeof chars - 1)]);
            break;
        }
        default: { // copy a run over another place
            const size_t from = rng() % b.size();
            const size_t n = std::min<size_t>(rng() % 64, std::min(b.size() - from, b.size() - at));
            std::copy(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n),
                      b.begin() + static_cast<long>(at));
            break;
        }
        }
    }
}

struct FuzzCase {
    const char* name;
    bool binary;
    bool encrypted;
    int iterations;
};

class FieldFileFuzz : public ::testing::TestWithParam<FuzzCase> {};

TEST_P(FieldFileFuzz, DamagedCopiesOpenOrFailCleanly)
{
    const FuzzCase c = GetParam();
    moxtest::TempDir dir;
    const Bytes valid = MakeValidFile(dir, c.binary, c.encrypted);
    uint32_t sink = 0;
    OpenAndWalk(valid, &sink);
    ASSERT_NE(sink, 0u);
    std::mt19937 rng(12345u + (c.binary ? 1u : 0u) + (c.encrypted ? 2u : 0u));
    for (int i = 0; i < c.iterations; ++i) {
        Bytes damaged = valid;
        Damage(damaged, rng);
        OpenAndWalk(damaged, &sink);
    }
}

// The file cut after every byte, each copy in a block of exactly its size:
// a read one byte past the end of the bytes (a value, a string or a number
// cut by the end) is caught by the sanitizer.
TEST_P(FieldFileFuzz, EveryCutCopyOpensOrFailsCleanly)
{
    const FuzzCase c = GetParam();
    moxtest::TempDir dir;
    const Bytes valid = MakeValidFile(dir, c.binary, c.encrypted);
    uint32_t sink = 0;
    for (size_t n = 0; n <= valid.size(); ++n) {
        const std::unique_ptr<unsigned char[]> cut(new unsigned char[n > 0 ? n : 1]);
        std::copy(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n), cut.get());
        OpenAndWalk(cut.get(), n, &sink);
        OpenAndWalk(cut.get(), n, &sink, true);
        if (n % 5 == 0 || n + 40 > valid.size()) {
            const std::string path = dir.File("cut.mox");
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(cut.get()), static_cast<std::streamsize>(n));
            OpenFileAndWalk(path, &sink);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, FieldFileFuzz,
                         ::testing::Values(FuzzCase{"binary", true, false, 15000},
                                           FuzzCase{"ascii", false, false, 15000},
                                           FuzzCase{"encrypted", true, true, 3000}),
                         [](const ::testing::TestParamInfo<FuzzCase>& i) { return i.param.name; });

} // namespace
