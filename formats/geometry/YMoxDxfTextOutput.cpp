/*
 * Formats group codes and values as text lines, gathers them in one memory block and writes that
 * block to the file in large pieces. Line methods append first and spill once the block reaches
 * its threshold, so the last piece reaches the file only through an explicit Flush. A short write
 * sets a flag that stays set, and later blocks are then discarded unwritten.
 */
#include "formats/geometry/YMoxDxfTextOutput.h"

#include <charconv>
#include <cmath>

#include "kernel/YFile.h"

namespace dxf {
namespace {

constexpr size_t kBlockSize = 1 << 16;

} // namespace

TextOutput::TextOutput(YFile& file) : mFile(file) { mBlock.reserve(kBlockSize + 256); }

void TextOutput::Append(const char* text, size_t size)
{
    mBlock.append(text, size);
    SpillWhenFull();
}

void TextOutput::SpillWhenFull()
{
    // The result can be dropped here because a failure stays in mFailed and the next Flush answers
    // it.
    if (mBlock.size() >= kBlockSize)
        static_cast<void>(Flush());
}

bool TextOutput::Flush()
{
    if (!mFailed && !mBlock.empty() && mFile.Write(mBlock.data(), mBlock.size()) != mBlock.size())
        mFailed = true;
    mBlock.clear();
    return !mFailed;
}

void TextOutput::Code(int code)
{
    char text[16];
    const auto r = std::to_chars(text, text + sizeof text, code);
    const size_t digits = static_cast<size_t>(r.ptr - text);
    // Pads to three columns: 8 gets two blanks in front, 1071 gets none.
    for (size_t pad = digits; pad < 3; ++pad)
        mBlock.push_back(' ');
    mBlock.append(text, digits);
    mBlock.push_back('\n');
    SpillWhenFull();
}

void TextOutput::Text(const char* text)
{
    mBlock.append(text ? text : "");
    mBlock.push_back('\n');
    SpillWhenFull();
}

void TextOutput::Int(int value)
{
    char text[24] = "   ";
    const auto r = std::to_chars(text + 3, text + sizeof text - 1, value);
    *r.ptr = '\n';
    Append(text, static_cast<size_t>(r.ptr + 1 - text));
}

void TextOutput::IntNarrow(int value)
{
    char text[24] = " ";
    const auto r = std::to_chars(text + 1, text + sizeof text - 1, value);
    *r.ptr = '\n';
    Append(text, static_cast<size_t>(r.ptr + 1 - text));
}

void TextOutput::Real(double value)
{
    // Values no reader could take back are written as 0: DXF has no text
    // for them.
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 digits before the point, so the sign, six decimals and line end
    // still fit.
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
    *r.ptr = '\n';
    Append(text, static_cast<size_t>(r.ptr + 1 - text));
}

} // namespace dxf
