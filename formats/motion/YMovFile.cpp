#include "formats/motion/YMovFile.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "formats/motion/YMovFormat.h"

YMovFile::YMovFile() : YMotionTextFile(movfmt::kFormatName, movfmt::kSeparators, movfmt::kComments, true, false) {}

YMovFile::~YMovFile() = default;

bool YMovFile::ReadValue(double* value)
{
    const char* const start = GetPosition();
    double read = 0.0;
    if (!ReadDouble(&read, 1.0))
        return false;
    if (!(std::fabs(read) <= movfmt::kLargestValue)) {
        SetPosition(start);
        return false;
    }
    *value = read;
    return true;
}

bool YMovFile::ReadHeader(int& lineCount)
{
    lineCount = 0;
    if (!Rewind())
        return false;
    int count = 1;
    while (NextLine()) {
        if (count < INT_MAX)
            ++count;
    }
    lineCount = count;
    return true;
}

bool YMovFile::CountColumns(int& count)
{
    count = 0;
    if (!Rewind())
        return false;
    double value = 0.0;
    while (count <= movfmt::kMaxColumns && ReadValue(&value))
        ++count;
    return count <= movfmt::kMaxColumns && *GetPosition() == '\0';
}

bool YMovFile::ReadRow(double* values, int n, bool rewind, int* read)
{
    if (read)
        *read = 0;
    if (!(rewind ? Rewind() : NextLine()))
        return false;
    int i = 0;
    while (i < n && ReadValue(&values[i]))
        ++i;
    if (read)
        *read = i;
    for (int j = i; j < n; ++j)
        values[j] = 0.0;
    return true;
}

void YMovFile::WriteTime(double seconds)
{
    // The shortest form that reads back exactly: a start past 100 s keeps
    // every digit its frame times need to give back their rate.
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, seconds);
    char* end = result.ec == std::errc() ? result.ptr : text;
    *end++ = movfmt::kValueSeparator;
    PrintText(text, static_cast<size_t>(end - text));
}

void YMovFile::WriteValues(const YVector4& values)
{
    // Adding 0 turns a negative zero (an angle or a product that vanished)
    // into 0, which prints without its sign.
    Print(0, movfmt::kGroupFormat, values.x + 0.0, values.y + 0.0, values.z + 0.0);
}

void YMovFile::EndRow()
{
    const char end = movfmt::kRowEnd;
    PrintText(&end, 1);
}
