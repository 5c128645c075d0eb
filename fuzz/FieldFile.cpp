// Fuzz target: the native field file read from outside bytes, in every
// encoding (binary, ASCII, encrypted). Each input is read twice, from memory
// and from a file of its own, and every section, field, value and nested
// block is walked with every typed read. Both reads of an input that opens
// both ways must see the same fields and values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fileio/native/YMoxFieldFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Order-sensitive digest of everything a walk reads.
struct Digest {
    uint64_t value = 1469598103934665603ULL;
    void Add(uint64_t v) { value = (value ^ v) * 1099511628211ULL; }
    void AddText(const char* text)
    {
        if (!text)
            return Add(0xFFFF);
        for (const char* p = text; *p; ++p)
            Add(static_cast<unsigned char>(*p));
        Add(0);
    }
};

constexpr int kMaxDepth = 256;

// Every field occurrence takes bytes of its own in the file (at least its
// name and a delimiter), so a walk that enters more occurrences than this
// has found blocks that share bytes: a small file then unfolds into a tree
// far larger than itself, and reading all of it never ends.
struct Budget {
    int64_t left;
    int64_t size;
    // Each level of nesting takes at least a byte of its own too (its
    // opening brace: a block left open runs to the end of the text without
    // a closing one; a record header in binary files), so a deeper tree has
    // a block inside itself.
    void CheckDepth(int depth) const
    {
        if (static_cast<int64_t>(depth) > size)
            moxfuzz::Fail("blocks nest deeper than the file could hold");
    }
    void Take()
    {
        if (--left < 0)
            moxfuzz::Fail("the field tree holds more occurrences than the file has bytes");
    }
};

void ReadValue(YMoxFieldFile& f, char type, int k, Digest& d)
{
    // Mostly the read of the value's own type; every few values another one,
    // so that the conversions between types are read too.
    const char types[] = "CIFLDSRT";
    const char read = (k % 5 == 4) ? types[(k / 5) % 8] : type;
    switch (read) {
    case 'C': d.Add(static_cast<unsigned char>(f.FieldReadChar())); break;
    case 'I': d.Add(static_cast<uint32_t>(f.FieldReadInt())); break;
    case 'L': d.Add(static_cast<uint64_t>(f.FieldReadInt64())); break;
    case 'F': d.Add(moxcodec::FloatBits(f.FieldReadFloat())); break;
    case 'D': d.Add(moxcodec::DoubleBits(f.FieldReadDouble())); break;
    case 'S': d.AddText(f.FieldReadString()); break;
    case 'T': d.Add(static_cast<uint64_t>(f.FieldReadTime().Get())); break;
    default: {
        uint32_t n = 0;
        const unsigned char* p = static_cast<const unsigned char*>(f.FieldReadRaw(&n));
        d.Add(n);
        for (uint32_t b = 0; p && b < n; ++b)
            d.Add(p[b]);
        break;
    }
    }
}

void Walk(YMoxFieldFile& f, int depth, Digest& d, Budget& budget)
{
    const int names = f.FieldReadGetNameCount();
    d.Add(static_cast<uint32_t>(names));
    for (int i = 0; i < names; ++i) {
        const char* name = f.FieldReadGetName(i);
        d.AddText(name);
        const std::string nameCopy = name ? name : "";
        const int count = f.FieldReadGetInstanceCount(nameCopy.c_str());
        d.Add(static_cast<uint32_t>(count));
        for (int j = 0; j < count; ++j) {
            if (!(j % 2 ? f.FieldReadBeginInstance(nameCopy.c_str(), j) : f.FieldReadBeginByIndex(i, j)))
                continue;
            budget.Take();
            const int values = f.FieldReadGetValueCount();
            d.Add(static_cast<uint32_t>(values));
            // One read past the last value, which must answer a default.
            for (int k = 0; k <= values; ++k)
                ReadValue(f, f.FieldReadGetType(), k, d);
            d.Add(static_cast<uint32_t>(f.FieldReadGetRemainingCount()));
            if (f.FieldReadIsBlock() && depth < kMaxDepth) {
                budget.CheckDepth(depth + 1);
                if (f.FieldReadBlockBegin())
                    Walk(f, depth + 1, d, budget);
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
        }
        // The named reads of the same field.
        d.AddText(f.FieldReadNamedString(nameCopy.c_str(), "-"));
        d.Add(static_cast<uint32_t>(f.FieldReadNamedInt(nameCopy.c_str(), 7)));
        double values[4];
        const double defaults[4] = {1, 2, 3, 4};
        f.FieldReadNamedDoubleArray(nameCopy.c_str(), values, defaults, 4);
        for (double v : values)
            d.Add(moxcodec::DoubleBits(v));
        int32_t ints[4];
        const int32_t intDefaults[4] = {5, 6, 7, 8};
        f.FieldReadNamedIntArray(nameCopy.c_str(), ints, intDefaults, 4);
        for (int32_t v : ints)
            d.Add(static_cast<uint32_t>(v));
        const YTimeSpan span = f.FieldReadNamedTimeSpan(nameCopy.c_str());
        d.Add(static_cast<uint64_t>(span.GetStart().Get()));
        d.Add(static_cast<uint64_t>(span.GetStop().Get()));
    }
    d.Add(static_cast<uint32_t>(f.FieldReadRewind()));
}

// Walks every section of an open file; the digest of what was read.
uint64_t WalkFile(YMoxFieldFile& f, size_t size)
{
    Digest d;
    Budget budget{static_cast<int64_t>(size) + 64, static_cast<int64_t>(size)};
    d.Add(static_cast<uint32_t>(f.GetFileVersion()));
    // The password the seed files are written with, and a wrong one.
    d.Add(f.CheckPassword("pw"));
    d.Add(f.CheckPassword("wrong"));
    Walk(f, 0, d, budget);
    static_cast<void>(f.FinishSection());
    const int sections = f.GetSectionCount();
    d.Add(static_cast<uint32_t>(sections));
    for (int s = 0; s < sections; ++s) {
        d.Add(static_cast<uint32_t>(f.GetSectionVersion(s + 1)));
        if (f.SelectAppendedSection(s)) {
            Walk(f, 0, d, budget);
            static_cast<void>(f.FinishSection());
        }
    }
    return d.value;
}

void CheckFailure(const YMoxFieldFile& f)
{
    const int code = f.GetLastErrorID();
    if (code < 0 || code >= YMoxFieldFile::eErrorCount)
        moxfuzz::Fail("open failed without a field-file error code");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // From memory.
    uint64_t fromMemory = 0;
    bool memoryOpened = false;
    {
        YMoxFieldFile f;
        memoryOpened = f.OpenMemory(data, static_cast<int64_t>(size));
        if (memoryOpened)
            fromMemory = WalkFile(f, size);
        else
            CheckFailure(f);
        static_cast<void>(f.ProjectClose());
    }

    // From a file, opened by scene name as a program opens it.
    const std::string path = moxfuzz::WriteScratchFile("input.mox", data, size);
    if (path.empty())
        return 0;
    YMoxFieldFile f;
    const bool fileOpened = f.ProjectOpen(path.c_str());
    if (fileOpened != memoryOpened)
        moxfuzz::Fail("the same bytes open from memory but not from a file, or the other way");
    if (fileOpened) {
        const uint64_t fromFile = WalkFile(f, size);
        if (fromFile != fromMemory)
            moxfuzz::Fail("memory and file reads of the same bytes differ");
    } else {
        CheckFailure(f);
    }
    static_cast<void>(f.ProjectClose());
    return 0;
}
