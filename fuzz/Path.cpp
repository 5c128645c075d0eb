// Fuzz target: path functions. The input holds up to three texts separated
// by zero bytes; every query of the path module runs on them, and the
// UTF-16 normaliser on the input's bytes taken in pairs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "kernel/YBlockArray.h"
#include "kernel/YPath.h"
#include "kernel/YString.h"

namespace {

constexpr size_t kWideCapacity = 260; // CleanPathW's buffer, in units

std::vector<std::string> SplitTexts(const uint8_t* data, size_t size)
{
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && texts.size() < 3)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    }
    while (texts.size() < 3)
        texts.emplace_back();
    return texts;
}

void Touch(const YString& s)
{
    // Reads every byte, so that the sanitizers see a text that is not whole.
    volatile size_t n = std::strlen(s.Buffer());
    (void)n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> t = SplitTexts(data, size);
    const char* a = t[0].c_str();
    const char* b = t[1].c_str();
    const char* c = t[2].c_str();

    const YString clean = CleanPath(a);
    Touch(clean);
    // A relative path stays relative ("x/../C:y" is a name "C:y", not a
    // drive), and a normalised path is its own normal form.
    if (clean.IsOk() && !clean.IsEmpty() && IsRelativePath(a) && !IsRelativePath(clean))
        moxfuzz::Fail("a relative path normalises to an absolute one");
    if (clean.IsOk() && !clean.IsEmpty() && CleanPath(clean) != clean)
        moxfuzz::Fail("CleanPath is not idempotent");
    IsRelativePath(a);
    Touch(MakeAbsolutePath(a, b));
    Touch(ChangeExtension(a, b));
    Touch(GetFileName(a, true));
    Touch(GetFileName(a, false));
    Touch(GetExtension(a));
    HasExtension(a, b);
    IsNativeFileExtension(a);
    IsTiffFileName(a);
    Touch(GetParentPath(a));
    Touch(GetFolderPath(a));
    const int index = size > 0 ? static_cast<int>(data[size - 1] % 12) - 2 : 0;
    Touch(GetPathComponent(a, index));
    Touch(GetPathRoot(a));
    Touch(GetFolderWithoutRoot(a));
    Touch(GetRelativePath(a, b));
    Touch(MakeRelativeFilePath(a, b));
    Touch(MakeFullPath(a));

    YString rebased("unchanged");
    RebasePath(rebased, a, b, c);
    Touch(rebased);
    YString base;
    int number = 0;
    SplitNumberSuffix(a, base, number);
    Touch(base);

    std::vector<char> split(t[0].begin(), t[0].end());
    split.push_back('\0');
    YTypedArray<char*> parts;
    SplitPath(split.data(), parts);
    for (int i = 0; i < parts.GetCount(); ++i)
        Touch(YString(parts[i]));

    // The UTF-16 form: units from byte pairs, cut to the longest path plus one.
    std::vector<char16_t> wide;
    for (size_t i = 0; i + 1 < size && wide.size() < kWideCapacity; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            break;
        wide.push_back(unit);
    }
    wide.push_back(0);
    std::vector<char16_t> dest(kWideCapacity, 0xFFFF);
    if (CleanPathW(dest.data(), wide.data())) {
        size_t n = 0;
        while (n < kWideCapacity && dest[n])
            ++n;
        if (n == kWideCapacity)
            moxfuzz::Fail("CleanPathW left its result unterminated");
    }
    // In place, as callers may do.
    if (wide.size() <= kWideCapacity) {
        wide.resize(kWideCapacity, 0);
        CleanPathW(wide.data(), wide.data());
    }
    return 0;
}
