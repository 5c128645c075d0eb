/*
 * Walks the text two lines at a time and keeps the last group as a code and a view into that text,
 * so nothing is copied. Read moves the position through NextLine; the number methods convert the
 * current value only when asked, so they describe the last group that Read completed.
 */
#include "formats/geometry/YMoxDxfGroupReader.h"

#include <charconv>
#include <cmath>

#include "formats/geometry/YMoxDxfFormat.h"
#include "kernel/YNumberText.h"

namespace dxf {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view FirstWord(std::string_view text)
{
    text = Trim(text);
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    return text.substr(0, end);
}

// An integer at the start of the text after blanks ("+" allowed); false for
// none or one outside int.
bool LeadingInt(std::string_view text, int& value)
{
    text = Trim(text);
    // std::from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int parsed = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (r.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

} // namespace

bool GroupReader::NextLine(std::string_view& line)
{
    if (mPosition >= mText.size())
        return false;
    const size_t start = mPosition;
    size_t end = start;
    while (end < mText.size() && mText[end] != '\n' && mText[end] != '\r')
        ++end;
    line = mText.substr(start, end - start);
    // CR LF is consumed as one line end; a leftover LF would count as an empty line and put codes
    // and values out of step.
    if (end < mText.size() && mText[end] == '\r')
        ++end;
    if (end < mText.size() && mText[end] == '\n' && (end == start + line.size() || mText[end - 1] == '\r'))
        ++end;
    mPosition = end;
    return true;
}

bool GroupReader::Read()
{
    const size_t start = mPosition;
    std::string_view codeLine, valueLine;
    if (!NextLine(codeLine) || !NextLine(valueLine)) {
        // An incomplete group is not consumed: the position goes back, and code and value stay
        // those of the group before.
        mPosition = start;
        return false;
    }
    mLastStart = start;
    ++mGroupsRead;
    int code = 0;
    if (LeadingInt(codeLine, code))
        mCode = code;
    // Tests mCode rather than the parsed number, so a code kept from the group before also decides
    // how the value is cut.
    mValue = (mCode == kCodeName || mCode == kCodeLayer) ? Trim(valueLine) : FirstWord(valueLine);
    return true;
}

double GroupReader::Real() const
{
    double value = 0.0;
    ReadNumberText(mValue.data(), mValue.data() + mValue.size(), &value);
    // "inf" and "nan" are no place in a drawing.
    return std::isfinite(value) ? value : 0.0;
}

bool GroupReader::Int(int& value) const { return LeadingInt(mValue, value); }

int GroupReader::IntOrZero() const
{
    int value = 0;
    return Int(value) ? value : 0;
}

} // namespace dxf
