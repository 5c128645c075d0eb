#include "formats/motion/YTrcTimeCode.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "formats/motion/YTrcFormat.h"
#include "kernel/YAscii.h"
#include "kernel/YNumberText.h"

namespace {

// One line of at most kTimeCodeLineMax characters into line (its line feed
// removed); the rest of a longer line is read and dropped, so that it is
// not taken for the next line. False at the end of the file.
bool ReadLine(std::FILE* file, char (&line)[trcfmt::kTimeCodeLineMax + 1])
{
    if (!std::fgets(line, sizeof(line), file))
        return false;
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
        line[--length] = '\0';
    } else {
        for (int c = std::fgetc(file); c != EOF && c != '\n';)
            c = std::fgetc(file);
    }
    return true;
}

// An integer as "%d" reads it (blanks, a sign, digits) at p; null when there
// is none or it does not fit an int.
const char* ReadInteger(const char* p, const char* end, int* value)
{
    p = SkipSpaceAscii(p, end);
    if (p < end && *p == '+')
        ++p;
    const auto result = std::from_chars(p, end, *value);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

// "hours:minutes:seconds:frames", each part within its range; trailing text
// is allowed.
bool ParseTimeCode(const char* line, int parts[4])
{
    const char* p = line;
    const char* end = line + std::strlen(line);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (p == end || *p != trcfmt::kTimeCodeSeparator)
                return false;
            ++p;
        }
        p = ReadInteger(p, end, &parts[i]);
        if (!p)
            return false;
    }
    // Before any tick is counted: a time of day, so that no sum can wrap.
    return parts[0] >= 0 && parts[0] <= trcfmt::kTimeCodeMaxHours && parts[1] >= 0 &&
           parts[1] <= trcfmt::kTimeCodeMaxMinutes && parts[2] >= 0 && parts[2] <= trcfmt::kTimeCodeMaxSeconds &&
           parts[3] >= 0;
}

// The time mode of a rate taken down to a whole number; 0 for any other.
int ModeOfRate(double rate)
{
    const double whole = std::floor(rate);
    for (const trcfmt::TimeCodeRate& row : trcfmt::kTimeCodeRates)
        if (whole == row.rate)
            return row.mode;
    return YTime::eDefaultMode;
}

bool StartsWith(const char* line, const char* word)
{
    return std::strncmp(line, word, std::strlen(word)) == 0;
}

bool StartsWithNoCase(const char* line, const char* word)
{
    for (; *word; ++line, ++word)
        if (*line == '\0' || LowerAscii(*line) != LowerAscii(*word))
            return false;
    return true;
}

// The time mode of the standard on line 2 for the frames and rate; false
// when the frames do not fit the standard or the standard is unknown.
bool PickMode(const char* standard, int frames, double rate, int* mode)
{
    if (StartsWith(standard, trcfmt::kStandardSmpte)) {
        *mode = ModeOfRate(rate);
        return frames <= rate;
    }
    if (StartsWith(standard, trcfmt::kStandardEbu)) {
        *mode = trcfmt::kEbuTimeMode;
        return frames <= trcfmt::kEbuMaxFrame;
    }
    if (StartsWithNoCase(standard, trcfmt::kStandardSystemClock)) {
        *mode = ModeOfRate(rate);
        return frames <= rate && *mode != YTime::eDefaultMode;
    }
    return false;
}

} // namespace

bool ParseTimeCodeFile(std::FILE* file, YTime& time)
{
    if (!file)
        return false;
    char lines[3][trcfmt::kTimeCodeLineMax + 1];
    for (auto& line : lines)
        if (!ReadLine(file, line))
            return false;
    int parts[4];
    if (!ParseTimeCode(lines[0], parts))
        return false;
    double rate = 0.0;
    const char* rateEnd = lines[2] + std::strlen(lines[2]);
    if (ReadNumberText(lines[2], rateEnd, &rate) == lines[2] || !std::isfinite(rate))
        return false;
    int mode = 0;
    if (!PickMode(lines[1], parts[3], rate, &mode))
        return false;
    time.SetTime(parts[0], parts[1], parts[2], parts[3], 0, mode);
    return true;
}
