#include "kernel/YTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "kernel/YAscii.h"
#include "kernel/YString.h"

namespace {

// --- process-wide settings ---------------------------------------------------
// Unguarded: set at load or by the owner of the process-wide settings, read by
// the one thread that runs a request.
int sDefaultTimeMode = YTime::eFrames30;
int sTimeProtocol = YTime::eFrameCount;

// --- the time-mode table ----------------------------------------------------
struct TimeModeRow {
    double rate;
    const char* shortName;
    int mode;
    int fileCode;        // "TimeMode" in the native file
    const char* name;    // display name
    unsigned char listed; // bit 0: listed for protocol 0, bit 1: for protocol 1
    bool fileCodeLookup; // answers GetTimeModeFromSecondaryCode
};

constexpr TimeModeRow kTimeModes[] = {
    {120.0, "120", 1, 8, "120 fps", 3, true},
    {100.0, "100", 2, 7, "100 fps", 3, true},
    {60.0, "60", 3, 6, "60 fps", 3, true},
    {50.0, "50", 4, 5, "50 fps", 3, true},
    {48.0, "48", 5, 3, "48 fps", 3, false},
    {30.0, "30", 6, 3, "30 fps", 3, true},
    {29.97002617, "29.97 drop", 8, 4, "NTSC Drop", 3, true},
    {29.97002617, "29.97 full", 9, 9, "NTSC Full", 3, true},
    {25.0, "25", 10, 2, "PAL", 3, true},
    {24.0, "24", 11, 1, "24 fps", 3, true},
    {30.0, "30 Drop", 7, 10, "30 Drop", 0, true},
    {23.976, "23.976", 13, 10, "23.976 fps", 3, false},
};
constexpr int kTimeModeRowCount = static_cast<int>(sizeof(kTimeModes) / sizeof(kTimeModes[0]));

const TimeModeRow* FindRow(int mode)
{
    for (const TimeModeRow& row : kTimeModes)
        if (row.mode == mode)
            return &row;
    return nullptr;
}

// --- frame arithmetic per mode ----------------------------------------------
enum class Numbering {
    Plain,       // real seconds, no fields in time codes
    PlainFields, // real seconds (or NTSC Full's 30-frame seconds), fields
    Drop,        // drop-frame labels
};

struct ModeInfo {
    int64_t frame;        // frame period in ticks
    int64_t field;        // field period in ticks (half a frame, truncated)
    int64_t perSecond;    // frames per time-code second
    int64_t second;       // ticks of a time-code second (plain numberings)
    Numbering numbering;
};

// Indexed by mode; entry 0 unused.
constexpr ModeInfo kModeInfo[14] = {
    {0, 0, 0, 0, Numbering::Plain},
    {384884650LL, 192442325LL, 120, YTime::kTicksPerSecond, Numbering::Plain},
    {461861580LL, 230930790LL, 100, YTime::kTicksPerSecond, Numbering::Plain},
    {769769300LL, 384884650LL, 60, YTime::kTicksPerSecond, Numbering::Plain},
    {923723160LL, 461861580LL, 50, YTime::kTicksPerSecond, Numbering::Plain},
    {962211625LL, 481105812LL, 48, YTime::kTicksPerSecond, Numbering::Plain},
    {1539538600LL, 769769300LL, 30, YTime::kTicksPerSecond, Numbering::PlainFields},
    {1539538600LL, 769769300LL, 30, 0, Numbering::Drop},
    {1541078334LL, 770539167LL, 30, 0, Numbering::Drop},
    {1541078334LL, 770539167LL, 30, 30 * 1541078334LL, Numbering::PlainFields},
    {1847446320LL, 923723160LL, 25, YTime::kTicksPerSecond, Numbering::PlainFields},
    {1924423250LL, 962211625LL, 24, YTime::kTicksPerSecond, Numbering::Plain},
    {46186158LL, 23093079LL, 1000, YTime::kTicksPerSecond, Numbering::Plain},
    {1926349600LL, 963174800LL, 24, 0, Numbering::Drop},
};

// The mode's arithmetic, or null for a mode outside 1 to 13 (after 0 became
// the default mode).
const ModeInfo* ResolveMode(int& mode)
{
    if (mode == 0)
        mode = sDefaultTimeMode;
    if (mode < 1 || mode > 13)
        return nullptr;
    return &kModeInfo[mode];
}

int ResolveProtocol(int protocol)
{
    return protocol == YTime::eDefaultProtocol ? sTimeProtocol : protocol;
}

inline uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }
inline int64_t S(uint64_t v) { return static_cast<int64_t>(v); }

// Division taken toward minus infinity (d > 0).
inline int64_t FloorDiv(int64_t t, int64_t d)
{
    int64_t q = t / d;
    if (t % d < 0)
        --q;
    return q;
}

// Tick sums done exactly: the parts of a time read from a text may name a
// time far beyond the 64-bit range, which must be seen rather than wrapped.
// Every part the readers take has at most kMaxTimeText digits, so no sum
// below comes near the 128-bit range.
using Wide = __int128;

// (residual x frame + 99) / 100 truncated toward zero: the ticks of a part of
// a frame, rounded up so that splitting the time gives the residual back.
inline Wide ResidualTicks(Wide residual, int64_t frame)
{
    return (residual * frame + 99) / 100;
}

// Ticks of a time code in a mode (see YTime::SetTime), exact.
Wide TimeCodeTicks(const ModeInfo& info, Wide hours, Wide minutes, Wide seconds, Wide frames,
                   Wide fields, Wide residual)
{
    const Wide n = info.perSecond;
    Wide ticks;
    switch (info.numbering) {
    case Numbering::Plain:
        ticks = (((hours * 60 + minutes) * 60 + seconds) * n + frames) * info.frame;
        break;
    case Numbering::PlainFields:
        ticks = ((((hours * 60 + minutes) * 60 + seconds) * n + frames) * 2 + fields) * info.field;
        break;
    case Numbering::Drop:
    default: {
        // Labels 0 and 1 are skipped at the start of every minute that is
        // not a multiple of ten; both land on label 2.
        const Wide q = minutes / 10;
        const Wide u = minutes % 10;
        Wide x;
        if (u == 0) {
            x = seconds * n + frames;
        } else {
            Wide y;
            if (seconds == 0)
                y = frames > 2 ? frames - 2 : 0;
            else
                y = n * seconds - 2 + (frames > 0 ? frames : 0);
            x = 60 * n + (u - 1) * (60 * n - 2) + y;
        }
        // A ten-minute block in half frames.
        const Wide blockFields = 2 * (600 * n - 18);
        ticks = x * info.frame + ((hours * 6 + q) * blockFields + fields) * info.field;
        break;
    }
    }
    if (residual != 0)
        ticks += ResidualTicks(residual, info.frame);
    return ticks;
}

// --- locale-independent text helpers ------------------------------------------
// A small fixed buffer that texts are built in; every text of this file fits.
class TextBuilder {
public:
    void Append(const char* text)
    {
        while (*text && mLength < kCapacity)
            mText[mLength++] = *text++;
        mText[mLength] = 0;
    }
    // Signed decimal, zero-padded after the sign to at least width characters
    // ("%0*d" semantics).
    void AppendInt(int64_t value, int width = 0)
    {
        char digits[24];
        const uint64_t magnitude = value < 0 ? 0 - U(value) : U(value);
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), magnitude);
        const int count = static_cast<int>(r.ptr - digits);
        int pad = width - count - (value < 0 ? 1 : 0);
        if (value < 0)
            Append("-");
        while (pad-- > 0)
            Append("0");
        *r.ptr = 0;
        Append(digits);
    }
    const char* Text() const { return mText; }

private:
    static constexpr int kCapacity = 63;
    char mText[kCapacity + 1] = {0};
    int mLength = 0;
};

// Reads a decimal integer at the start of text as atoi does (leading blanks,
// an optional sign, digits up to the first other byte). Returns whether any
// digit was read; value is 0 then. Also tells whether a minus sign was read.
// Callers pass at most kMaxTimeText characters, so the value is exact; a
// longer run of digits would stop growing far beyond any time.
bool ReadInt(const char* text, Wide& value, bool* negative = nullptr)
{
    value = 0;
    while (IsSpaceAscii(*text))
        ++text;
    bool minus = false;
    if (*text == '+' || *text == '-') {
        minus = *text == '-';
        ++text;
    }
    if (negative)
        *negative = minus;
    if (*text < '0' || *text > '9')
        return false;
    constexpr Wide kCap = static_cast<Wide>(1000000000000000000LL) * 1000000000000LL; // 10^30
    Wide magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (magnitude < kCap)
            magnitude = magnitude * 10 + (*text - '0');
    value = minus ? -magnitude : magnitude;
    return true;
}

Wide AtoI(const char* text)
{
    Wide value;
    ReadInt(text, value);
    return value;
}

// The part of a frame written after a "." ("10.5", "1:2:3.4.5"): cut to two
// digits, and a single digit means tenths.
Wide DecimalHundredths(Wide value, size_t tokenLength)
{
    while (value > 99 || value < -99)
        value /= 10;
    if (tokenLength == 1)
        value *= 10;
    return value;
}

// The lowest tick count that is no infinity.
constexpr int64_t kLowestFiniteTicks = YTime::kMinusInfinite + 1;
// The highest (the one above it is plus infinity).
constexpr int64_t kHighestFiniteTicks = YTime::kInfinite - 1;

// The longest text SetTimeString reads; longer texts are refused. It is the
// longest text GetTimeString prints, so that every printed time reads back:
// a minus, five digits of hours and three of frames (1000 fps) in format 6,
// "-55473:48:00.451 (48)".
constexpr size_t kMaxTimeText = 21;

// Copies at most kMaxTimeText bytes of text into a work buffer of
// kMaxTimeText + 1 bytes and terminates it.
void CopyTimeText(char* work, const char* text)
{
    const size_t length = std::min(std::strlen(text), kMaxTimeText);
    std::memcpy(work, text, length);
    work[length] = 0;
}

// The ticks a text names, when they are a finite time. The frame at or
// before the lowest finite times starts below the 64-bit range, so the texts
// printed for those times (and minus infinity's plain split) name a time less
// than one frame below it: they read as the lowest finite time. Anything else
// beyond the finite range is refused, never wrapped round to the other end.
bool FiniteTextTicks(Wide exact, int64_t frame, int64_t& ticks)
{
    if (exact > kHighestFiniteTicks || exact <= static_cast<Wide>(YTime::kMinusInfiniteLowest) - frame)
        return false;
    ticks = exact < kLowestFiniteTicks ? kLowestFiniteTicks : static_cast<int64_t>(exact);
    return true;
}

// The texts printed for the infinities: "---", "--- (--)", "---:--:--.--" or
// "---:--:--.-- (--)" after blanks for plus infinity, the same after "- " for
// minus infinity; blanks may follow.
bool ReadInfinity(const char* text, int64_t& ticks)
{
    while (IsSpaceAscii(*text))
        ++text;
    const bool minus = text[0] == '-' && text[1] == ' ';
    if (minus)
        text += 2;
    static const char* const kForms[] = {"---:--:--.-- (--)", "---:--:--.--", "--- (--)", "---"};
    for (const char* form : kForms) {
        const size_t length = std::strlen(form);
        if (std::strncmp(text, form, length) != 0)
            continue;
        const char* rest = text + length;
        while (IsSpaceAscii(*rest))
            ++rest;
        if (*rest)
            return false;
        ticks = minus ? YTime::kMinusInfinite : YTime::kInfinite;
        return true;
    }
    return false;
}

} // namespace

// --- YTime: arithmetic -----------------------------------------------------------

YTime YTime::operator/(const YTime& other) const
{
    if (other.mTicks == 0)
        return YTime(0);
    if (other.mTicks == -1)
        return YTime(Wrap(0 - U(mTicks)));
    return YTime(mTicks / other.mTicks);
}

double YTime::GetSecondDouble() const
{
    return static_cast<double>(mTicks) / static_cast<double>(kTicksPerSecond);
}

void YTime::SetSecondDouble(double seconds)
{
    const double ticks = std::trunc(seconds * static_cast<double>(kTicksPerSecond));
    if (std::isnan(ticks))
        mTicks = 0;
    else if (ticks >= 9223372036854775808.0)
        mTicks = kInfinite;
    else if (ticks < -9223372036854775808.0)
        mTicks = kMinusInfiniteLowest;
    else
        mTicks = static_cast<int64_t>(ticks);
}

// --- YTime: time codes -----------------------------------------------------------

void YTime::SetTime(int hours, int minutes, int seconds, int frames, int fields, int mode)
{
    SetTime(hours, minutes, seconds, frames, fields, 0, mode);
}

void YTime::SetTime(int hours, int minutes, int seconds, int frames, int fields, int residual,
                    int mode)
{
    const ModeInfo* info = ResolveMode(mode);
    if (!info)
        return;
    // Wraps as every other sum of times.
    mTicks = Wrap(static_cast<uint64_t>(
        TimeCodeTicks(*info, hours, minutes, seconds, frames, fields, residual)));
}

bool YTime::GetTime(int64_t& hours, int64_t& minutes, int64_t& seconds, int64_t& frames,
                    int64_t& fields, int64_t& residual, int mode) const
{
    const ModeInfo* info = ResolveMode(mode);
    if (!info)
        return false;
    const int64_t frame = info->frame;
    const int64_t field = info->field;
    int64_t h, m, s, f, fi, res;

    if (info->numbering != Numbering::Drop) {
        const int64_t second = info->second;
        const int64_t minute = 60 * second;
        const int64_t hour = 60 * minute;
        h = FloorDiv(mTicks, hour);
        // 0 <= r < hour; computed modulo 2^64 because h x hour may lie below
        // the 64-bit range for the most negative times.
        int64_t r = S(U(mTicks) - U(h) * U(hour));
        m = r / minute;
        r -= m * minute;
        s = r / second;
        r -= s * second;
        f = r / frame;
        r -= f * frame;
        if (info->numbering == Numbering::PlainFields) {
            fi = r / field;
            r -= fi * field;
            res = r * 100 / frame + 50 * fi;
        } else {
            fi = 0;
            res = (r * 100 / frame) % 100;
        }
    } else {
        const int64_t n = info->perSecond;
        const int64_t hour = (3600 * n - 108) * frame;
        const int64_t block = (600 * n - 18) * frame;
        const int64_t skippingMinute = (60 * n - 2) * frame;
        const int64_t fullMinute = 60 * n * frame;
        h = FloorDiv(mTicks, hour);
        int64_t r = S(U(mTicks) - U(h) * U(hour));
        const int64_t b = r / block;
        r -= b * block;
        // Put back the labels skipped by the minutes before this one.
        const int64_t k = (r - 2 * frame) / skippingMinute;
        r += 2 * frame * k;
        const int64_t inBlock = r / fullMinute;
        m = inBlock + 10 * b;
        r -= inBlock * fullMinute;
        s = r / (n * frame);
        r -= s * n * frame;
        f = r / frame;
        r -= f * frame;
        fi = r / field;
        r -= fi * field;
        res = r * 100 / frame + 50 * fi;
    }
    hours = h;
    minutes = m;
    seconds = s;
    frames = f;
    fields = fi;
    residual = res;
    return true;
}

namespace {

// Parts of a time as GetTime splits it.
enum TimePartIndex { kHourPart, kMinutePart, kSecondPart, kFramePart, kFieldPart, kResidualPart };

// One part of the time as GetTime splits it in that mode; 0 when it cannot.
int64_t TimePart(const YTime& time, int part, int mode)
{
    int64_t parts[6] = {};
    time.GetTime(parts[kHourPart], parts[kMinutePart], parts[kSecondPart], parts[kFramePart],
                 parts[kFieldPart], parts[kResidualPart], mode);
    return parts[part];
}

} // namespace

int64_t YTime::GetHour(bool cumulative, int mode) const
{
    if (cumulative)
        return mTicks / kTicksPerHour;
    return TimePart(*this, kHourPart, mode);
}

int64_t YTime::GetMinute(bool cumulative, int mode) const
{
    if (cumulative)
        return mTicks / kTicksPerMinute;
    return TimePart(*this, kMinutePart, mode);
}

int64_t YTime::GetSecond(bool cumulative, int mode) const
{
    if (cumulative)
        return mTicks / kTicksPerSecond;
    return TimePart(*this, kSecondPart, mode);
}

int64_t YTime::GetFrame(bool cumulative, int mode) const
{
    if (cumulative) {
        const ModeInfo* info = ResolveMode(mode);
        return info ? mTicks / info->frame : 0;
    }
    return TimePart(*this, kFramePart, mode);
}

int64_t YTime::GetField(bool cumulative, int mode) const
{
    if (cumulative) {
        const ModeInfo* info = ResolveMode(mode);
        return info ? mTicks / info->field : 0;
    }
    return TimePart(*this, kFieldPart, mode);
}

int64_t YTime::GetResidual(int mode) const
{
    return TimePart(*this, kResidualPart, mode);
}

YTime YTime::GetFramedTime(bool nearest) const
{
    int mode = eDefaultMode;
    const ModeInfo* info = ResolveMode(mode);
    if (!info)
        return *this;
    // Whole frames truncated toward zero; base lies between zero and the time.
    const int64_t base = (mTicks / info->frame) * info->frame;
    if (!nearest)
        return YTime(base);
    // A negative time lies at or below base, so base is always nearer than
    // base + one frame.
    if (mTicks < 0)
        return YTime(base);
    // Distances as exact unsigned values; when the next frame lies past the
    // largest count, base is the nearest frame there is.
    const uint64_t next = U(base) + U(info->frame);
    if (next > U(INT64_MAX))
        return YTime(base);
    const uint64_t toNext = next - U(mTicks);
    const uint64_t fromBase = U(mTicks) - U(base);
    return YTime(toNext <= fromBase ? S(next) : base);
}

// --- YTime: texts ------------------------------------------------------------------
//
// Time-code protocol (0), parts from GetTime:
//   1 "hhh"   2 "hhh:mm"   3 "hhh:mm:ss"   4 "hhh:mm:ss.ff"
//   5 as 4, with "*" appended when the residual is not 0
//   6 "hhh:mm:ss.ff (rr)" with the residual in hundredths of a frame
//   Plus infinity gives "---:--:--.--" (5) and "---:--:--.-- (--)" (6), minus
//   infinity the same after "- "; formats 1 to 4 print the plain split.
// Frame-count protocol (1, or any other value but 0 and 2), N the whole frames
// and R the residual:
//   1-4 "N"; 5 "N*" with a residual, "N" without; 6 "N (rr)".
//   For a negative time N is the frame at or before it and R counts forward
//   from that frame, as in time codes: -1.25 frames prints "-2", "-2*" and
//   "-2 (75)". The reader takes the sign with the number and adds the
//   residual, so every text reads back (formats 1 to 5 as the frame at or
//   before the time, format 6 to the hundredth; in the lowest frame, which
//   starts below the 64-bit range, no earlier than the lowest finite time).
//   Infinities: "---" and "- ---" (1-4), "  ---" and "- ---" (5), "  --- (--)"
//   and "- --- (--)" (6); they read back as the infinities.

namespace {

void BuildTimeText(TextBuilder& out, int64_t ticks, int format, int mode, int protocol)
{
    if (format < 1 || format > 6)
        return;
    const bool plusInfinite = ticks == YTime::kInfinite;
    const bool minusInfinite = ticks == YTime::kMinusInfinite || ticks == YTime::kMinusInfiniteLowest;
    const YTime time(ticks);

    if (ResolveProtocol(protocol) == YTime::eTimeCode) {
        int64_t h, m, s, f, fi, r;
        if (!time.GetTime(h, m, s, f, fi, r, mode))
            return;
        if ((plusInfinite || minusInfinite) && format >= 5) {
            if (minusInfinite)
                out.Append("- ");
            out.Append(format == 5 ? "---:--:--.--" : "---:--:--.-- (--)");
            return;
        }
        out.AppendInt(h, 3);
        if (format >= 2) {
            out.Append(":");
            out.AppendInt(m, 2);
        }
        if (format >= 3) {
            out.Append(":");
            out.AppendInt(s, 2);
        }
        if (format >= 4) {
            out.Append(".");
            out.AppendInt(f, 2);
        }
        if (format == 5 && r != 0)
            out.Append("*");
        if (format == 6) {
            out.Append(" (");
            out.AppendInt(r, 2);
            out.Append(")");
        }
        return;
    }

    if (plusInfinite || minusInfinite) {
        if (format <= 4)
            out.Append(plusInfinite ? "---" : "- ---");
        else if (format == 5)
            out.Append(plusInfinite ? "  ---" : "- ---");
        else
            out.Append(plusInfinite ? "  --- (--)" : "- --- (--)");
        return;
    }
    // The frame at or before the time (0 for a mode outside the table).
    const int64_t period = YTime::GetFramePeriod(mode);
    const int64_t frames = period != 0 ? FloorDiv(ticks, period) : 0;
    const int64_t residual = time.GetResidual(mode);
    out.AppendInt(frames);
    if (format == 5 && residual != 0)
        out.Append("*");
    if (format == 6) {
        out.Append(" (");
        out.AppendInt(residual, 2);
        out.Append(")");
    }
}

} // namespace

YString& YTime::GetTimeString(YString& buffer, int format, int mode, int protocol) const
{
    TextBuilder text;
    BuildTimeText(text, mTicks, format, mode, protocol);
    buffer = text.Text();
    return buffer;
}

char* YTime::CopyTimeString(char* buffer, int size, int format, int mode, int protocol) const
{
    if (!buffer || size <= 0)
        return buffer;
    TextBuilder text;
    BuildTimeText(text, mTicks, format, mode, protocol);
    const size_t length = std::min(std::strlen(text.Text()), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.Text(), length);
    buffer[length] = 0;
    return buffer;
}

bool YTime::SetTimeString(const char* text, int mode, int protocol)
{
    if (!text)
        return false;
    if (!ResolveMode(mode))
        return false;
    // The length is checked first, blanks included: a longer text is
    // refused whatever it holds, also an infinity padded with blanks. Every
    // printed infinity is shorter.
    const size_t length = std::strlen(text);
    if (length == 0 || length > kMaxTimeText)
        return false;
    if (ReadInfinity(text, mTicks))
        return true;
    if (ResolveProtocol(protocol) == eTimeCode)
        return SetTimeCodeText(text, mode);
    return SetFrameCountText(text, mode);
}

// "hhh:mm:ss.ff (rr)" and its shorter forms: hours are read when the text has
// two ":" or ";" separators, minutes when it has one, seconds unless the text
// starts with "." and has none, frames after a ".", and a second "." adds
// hundredths. A fourth ":" part is never read.
bool YTime::SetTimeCodeText(const char* text, int mode)
{
    char work[kMaxTimeText + 1];
    CopyTimeText(work, text);

    Wide residual = 0;
    if (char* paren = std::strchr(work, '(')) {
        residual = AtoI(paren + 1); // stops at ")"
        *paren = 0;
    }

    int colons = 0;
    int dots = 1;
    const bool leadingDot = work[0] == '.';
    for (char* p = work; *p; ++p) {
        if (*p == ':' || *p == ';')
            ++colons;
        else if (*p == '.') {
            ++dots;
            *p = ':';
        }
    }

    // Tokens are the runs between separators; empty runs are skipped.
    char* cursor = work;
    auto nextToken = [&cursor](size_t* tokenLength) -> Wide {
        while (*cursor == ':' || *cursor == ';')
            ++cursor;
        const char* start = cursor;
        while (*cursor && *cursor != ':' && *cursor != ';')
            ++cursor;
        if (tokenLength)
            *tokenLength = static_cast<size_t>(cursor - start);
        return AtoI(start);
    };

    const Wide hours = colons >= 2 ? nextToken(nullptr) : 0;
    const Wide minutes = colons >= 1 ? nextToken(nullptr) : 0;
    const Wide seconds = (leadingDot && colons == 0) ? 0 : nextToken(nullptr);
    const Wide frames = dots >= 2 ? nextToken(nullptr) : 0;
    if (dots >= 3) {
        size_t tokenLength = 0;
        const Wide extra = nextToken(&tokenLength);
        residual += DecimalHundredths(extra, tokenLength);
    }
    const ModeInfo* info = ResolveMode(mode);
    if (!info)
        return false;
    return FiniteTextTicks(TimeCodeTicks(*info, hours, minutes, seconds, frames, 0, residual), info->frame,
                           mTicks);
}

// "N", "N.ff", "N(rr)", "-N": whole frames and hundredths of a frame.
bool YTime::SetFrameCountText(const char* text, int mode)
{
    const ModeInfo* info = ResolveMode(mode);
    if (!info)
        return false;
    char work[kMaxTimeText + 1];
    CopyTimeText(work, text);

    char* mark = std::strchr(work, '(');
    bool afterDot = false;
    if (!mark) {
        mark = std::strchr(work, '.');
        afterDot = mark != nullptr;
    }
    Wide residual = 0;
    bool startsWithMark = false;
    if (mark) {
        const char* token = mark + 1;
        const size_t tokenLength = std::strcspn(token, "().");
        residual = AtoI(token);
        if (afterDot)
            residual = DecimalHundredths(residual, tokenLength);
        *mark = 0;
        startsWithMark = mark == work;
    }

    Wide frames = 0;
    if (!startsWithMark) {
        bool negative = false;
        if (!ReadInt(work, frames, &negative))
            return false;
        // "-0(75)" is a quarter frame before zero; "-0" without a positive
        // part of a frame is zero.
        if (negative && frames == 0 && residual > 0)
            residual -= 100;
    }
    return FiniteTextTicks(frames * info->frame + ResidualTicks(residual, info->frame), info->frame, mTicks);
}

// --- process-wide settings --------------------------------------------------------

int YTime::GetGlobalTimeMode() { return sDefaultTimeMode; }

void YTime::SetGlobalTimeMode(int mode)
{
    if (sDefaultTimeMode != mode)
        sDefaultTimeMode = mode;
}

int YTime::GetGlobalTimeProtocol() { return sTimeProtocol; }

void YTime::SetGlobalTimeProtocol(int protocol)
{
    if (sTimeProtocol != protocol)
        sTimeProtocol = protocol;
}

int64_t YTime::GetFramePeriod(int mode)
{
    const ModeInfo* info = ResolveMode(mode);
    return info ? info->frame : 0;
}

int64_t YTime::GetFieldPeriod(int mode)
{
    const ModeInfo* info = ResolveMode(mode);
    return info ? info->field : 0;
}

int GetDefaultTimeMode() { return sDefaultTimeMode; }
int GetDefaultTimeProtocol() { return sTimeProtocol; }

// --- time-mode table queries --------------------------------------------------------

double GetFrameRate(int mode)
{
    if (mode == 0 && sDefaultTimeMode != 0)
        mode = sDefaultTimeMode;
    const TimeModeRow* row = FindRow(mode);
    return row ? row->rate : 30.0;
}

int GetTimeModeFromFrameRate(double rate, double tolerance)
{
    for (int mode = 1; mode <= 13; ++mode) {
        const double modeRate = GetFrameRate(mode);
        if (modeRate - tolerance <= rate && rate <= modeRate + tolerance)
            return mode;
    }
    return 0;
}

const char* GetTimeModeShortName(int mode)
{
    const TimeModeRow* row = FindRow(mode);
    return row ? row->shortName : "";
}

const char* GetTimeModeName(int mode)
{
    const TimeModeRow* row = FindRow(mode);
    return row ? row->name : "";
}

int GetTimeModeFromName(const char* name)
{
    if (!name)
        return YTime::eFrames30;
    for (const TimeModeRow& row : kTimeModes)
        if (std::strcmp(row.shortName, name) == 0 || std::strcmp(row.name, name) == 0)
            return row.mode;
    return YTime::eFrames30;
}

namespace {

// Listing bit of a protocol; 0 (nothing listed) for other values.
unsigned char ListingBit(int protocol)
{
    return protocol == 0 ? 1 : protocol == 1 ? 2 : 0;
}

} // namespace

YString& GetTimeModeNameList(YString& buffer, int protocol)
{
    buffer.Clear();
    const unsigned char bit = ListingBit(protocol);
    if (!bit)
        return buffer;
    for (int i = 0; i < kTimeModeRowCount; ++i) {
        if (!(kTimeModes[i].listed & bit))
            continue;
        buffer += kTimeModes[i].name;
        if (i != kTimeModeRowCount - 1)
            buffer += '~';
    }
    return buffer;
}

int GetTimeModeSecondaryCode(int mode)
{
    const TimeModeRow* row = FindRow(mode);
    return row ? row->fileCode : 3;
}

int GetTimeModeFromSecondaryCode(int code)
{
    for (const TimeModeRow& row : kTimeModes)
        if (row.fileCode == code && row.fileCodeLookup)
            return row.mode;
    return YTime::eFrames30;
}

int GetTimeModeIndex(int mode)
{
    const unsigned char bit = ListingBit(sTimeProtocol);
    int index = 0;
    for (const TimeModeRow& row : kTimeModes) {
        if (row.mode == mode)
            return index;
        if (row.listed & bit)
            ++index;
    }
    return 0;
}

// --- YTimeSpan ------------------------------------------------------------------------

bool YTimeSpan::IsInside(YTime time) const
{
    const YTime low = mStart < mStop ? mStart : mStop;
    const YTime high = mStart < mStop ? mStop : mStart;
    return low <= time && time < high;
}

YTimeSpan YTimeSpan::Intersect(const YTimeSpan& other) const
{
    const bool reversed = mStop < mStart;
    const bool otherReversed = other.mStop < other.mStart;
    if (reversed != otherReversed)
        return YTimeSpan();
    if (!reversed) {
        const YTime start = mStart > other.mStart ? mStart : other.mStart;
        const YTime stop = mStop < other.mStop ? mStop : other.mStop;
        return start > stop ? YTimeSpan() : YTimeSpan(start, stop);
    }
    const YTime start = mStart < other.mStart ? mStart : other.mStart;
    const YTime stop = mStop > other.mStop ? mStop : other.mStop;
    return start < stop ? YTimeSpan() : YTimeSpan(start, stop);
}
