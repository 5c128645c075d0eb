/*
 * Cuts the text of OBJ and MTL files into logical lines, words and numbers, and cleans names for
 * writing. LineReader::Next builds each line from the physical ones; NextWord then eats it from
 * the front and the Parse functions judge single words. Words and lines are views: a plain line
 * points into the reader's text, a continued one into the reader's own buffer, where it lasts only
 * until the next continued line.
 */
#include "formats/geometry/YObjText.h"

#include <charconv>
#include <cmath>

#include "kernel/YNumberText.h"

namespace objtext {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view NextWord(std::string_view& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    const std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

std::string LineSafe(std::string text)
{
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and being
    // replaced.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            c = '_';
    if (!text.empty() && text.back() == '\\')
        text.back() = '_';
    return text;
}

// Text after the number is accepted, unlike in ParseInteger. The value is untouched on failure.
bool ParseNumber(std::string_view word, double& value)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    double read = 0.0;
    // Infinities and NaNs (written, or numbers past the range of doubles)
    // are no numbers of a geometry file.
    if (word.empty() || ReadNumberText(begin, end, &read) == begin || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ParseInteger(std::string_view word, long long& value)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    long long read = 0;
    const auto result = std::from_chars(begin, end, read);
    // The whole word must be used up: "12" passes, "12/3" does not.
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return false;
    value = read;
    return true;
}

int ParseNumbers(std::string_view text, double* values, int count)
{
    int read = 0;
    while (read < count) {
        const std::string_view word = NextWord(text);
        if (word.empty() || !ParseNumber(word, values[read]))
            break;
        ++read;
    }
    return read;
}

std::string_view LineReader::Physical()
{
    const size_t start = mPosition;
    size_t end = start;
    while (end < mText.size() && mText[end] != '\n' && mText[end] != '\r')
        ++end;
    mPosition = end;
    if (mPosition < mText.size()) {
        // "\r\n" is passed as one line end; otherwise it would yield an extra empty line.
        if (mText[mPosition] == '\r' && mPosition + 1 < mText.size() && mText[mPosition + 1] == '\n')
            ++mPosition;
        ++mPosition;
    }
    ++mNextLine;
    return mText.substr(start, end - start);
}

bool LineReader::Next(std::string_view& line)
{
    if (mPosition >= mText.size())
        return false;
    mLineNumber = mNextLine;
    std::string_view text = Trim(Physical());
    // A blank line is returned as an empty one, with true.
    if (text.empty() || text.back() != '\\') {
        line = text;
        return true;
    }
    // Continued lines are joined in a buffer of their own.
    mJoined.assign(text.data(), text.size());
    while (!mJoined.empty() && mJoined.back() == '\\') {
        mJoined.back() = ' ';
        // A backslash on the last line has nothing to join and simply becomes a blank.
        if (mPosition >= mText.size())
            break;
        const std::string_view next = Trim(Physical());
        mJoined.append(next.data(), next.size());
    }
    line = Trim(mJoined);
    return true;
}

} // namespace objtext
