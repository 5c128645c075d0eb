// Buffered output of DXF group lines.
//
// Groups are written in the writer's fixed forms: the code right-aligned in
// three columns, integers after three blanks (or one, where the format's
// face numbers want it), reals with six decimals, always in the "C" locale
// (std::to_chars). Text gathers in a block and goes to the file when the
// block fills; a write that falls short is remembered (Failed) and the
// rest is dropped. Borrows the file.
#pragma once

#include <string>

class YFile;

namespace dxf {

class TextOutput {
public:
    explicit TextOutput(YFile& file);
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    // "%3d\n".
    void Code(int code);
    // A text value and its line end.
    void Text(const char* text);
    // "   %d\n".
    void Int(int value);
    // " %d\n".
    void IntNarrow(int value);
    // "%.6f\n".
    void Real(double value);
    // The code, then the value in its form.
    void GroupText(int code, const char* text) { Code(code), Text(text); }
    void GroupInt(int code, int value) { Code(code), Int(value); }
    void GroupReal(int code, double value) { Code(code), Real(value); }

    // Writes what is gathered; false when any write fell short.
    [[nodiscard]] bool Flush();
    bool Failed() const { return mFailed; }

private:
    void Append(const char* text, size_t size);
    void SpillWhenFull();

    YFile& mFile;
    std::string mBlock;
    bool mFailed = false;
};

} // namespace dxf
