// Times, time modes and time spans.
//
// YTime is the one time value of the library: a signed 64-bit count of ticks
// at 46,186,158,000 ticks per second. That rate divides the frame period of
// every supported frame rate into a whole number of ticks, so conversions
// between ticks and hours, minutes, seconds, frames, fields and hundredths of
// a frame ("residual") are exact integer arithmetic; floating point is used
// only for seconds as a double.
//
// A time mode is a frame rate, numbered 1 to 13 (see YTime::ETimeMode); mode
// 0 given as an argument means the process-wide default mode. A time
// protocol says how times are shown as text: 0 time code, 1 frame count; 2 as
// an argument means the process-wide protocol. Drop-frame modes (30 Drop,
// NTSC Drop, 23.976) skip frame labels 0 and 1 at the start of every minute
// that is not a multiple of ten.
//
// The largest tick count stands for plus infinity, the smallest two for
// minus infinity; only the text conversion treats them specially.
//
// Arithmetic wraps as 64-bit integers (it is carried out in unsigned types).
// Texts are printed and parsed without the C locale, so a "," decimal point
// never shows up. The default mode and protocol are unguarded process-wide
// values, used by one request at a time.
#pragma once

#include <cstdint>
#include <type_traits>

class YString;

class YTime {
public:
    enum ETimeMode {
        eDefaultMode = 0,
        eFrames120 = 1,
        eFrames100 = 2,
        eFrames60 = 3,
        eFrames50 = 4,
        eFrames48 = 5,
        eFrames30 = 6,
        eFrames30Drop = 7,
        eNtscDropFrame = 8,
        eNtscFullFrame = 9,
        ePal = 10,
        eFrames24 = 11,
        eFrames1000 = 12,
        eFrames23976 = 13,
    };

    enum ETimeProtocol {
        eTimeCode = 0,
        eFrameCount = 1,
        eDefaultProtocol = 2,
    };

    static constexpr int64_t kTicksPerSecond = 46186158000LL;
    static constexpr int64_t kTicksPerMinute = 2771169480000LL;
    static constexpr int64_t kTicksPerHour = 166270168800000LL;
    static constexpr int64_t kInfinite = INT64_MAX;          // plus infinity
    static constexpr int64_t kMinusInfinite = -INT64_MAX;    // minus infinity
    static constexpr int64_t kMinusInfiniteLowest = INT64_MIN; // also minus infinity

    constexpr YTime(int64_t ticks = 0) : mTicks(ticks) {}
    // A floating-point value would silently become a tick count (0.5 -> 0,
    // so "time * 0.5" or "time < 1.5" would compare or scale by whole ticks);
    // seconds go through SetSecondDouble instead.
    template <class F, typename std::enable_if<std::is_floating_point<F>::value, int>::type = 0>
    YTime(F) = delete;

    int64_t Get() const { return mTicks; }
    void Set(int64_t ticks) { mTicks = ticks; }

    // --- arithmetic (wraps as 64-bit integers) ----------------------------
    YTime& operator+=(const YTime& other) { mTicks = Wrap(U(mTicks) + U(other.mTicks)); return *this; }
    YTime& operator-=(const YTime& other) { mTicks = Wrap(U(mTicks) - U(other.mTicks)); return *this; }
    YTime operator+(const YTime& other) const { return YTime(Wrap(U(mTicks) + U(other.mTicks))); }
    YTime operator-(const YTime& other) const { return YTime(Wrap(U(mTicks) - U(other.mTicks))); }
    YTime operator-() const { return YTime(Wrap(0 - U(mTicks))); }
    // Times an integer of any width (a 64-bit factor is taken whole).
    template <class I, class = typename std::enable_if<std::is_integral<I>::value>::type>
    YTime operator*(I factor) const
    {
        return YTime(Wrap(U(mTicks) * static_cast<uint64_t>(factor)));
    }
    // Product of two tick counts.
    YTime operator*(const YTime& other) const { return YTime(Wrap(U(mTicks) * U(other.mTicks))); }
    // Quotient of two tick counts, truncated toward zero. Division by zero
    // gives 0; the smallest count divided by -1 wraps to itself.
    YTime operator/(const YTime& other) const;

    // Either side may be a plain tick count.
    friend bool operator==(const YTime& a, const YTime& b) { return a.mTicks == b.mTicks; }
    friend bool operator!=(const YTime& a, const YTime& b) { return a.mTicks != b.mTicks; }
    friend bool operator<(const YTime& a, const YTime& b) { return a.mTicks < b.mTicks; }
    friend bool operator<=(const YTime& a, const YTime& b) { return a.mTicks <= b.mTicks; }
    friend bool operator>(const YTime& a, const YTime& b) { return a.mTicks > b.mTicks; }
    friend bool operator>=(const YTime& a, const YTime& b) { return a.mTicks >= b.mTicks; }

    // --- seconds ------------------------------------------------------------
    double GetSecondDouble() const;
    // Ticks := seconds x ticks per second, truncated toward zero. Values
    // beyond the 64-bit range saturate at the infinities; NaN gives 0.
    void SetSecondDouble(double seconds);

    // --- time codes ---------------------------------------------------------
    // Ticks of a time code in a mode (0: the default mode). Minutes, seconds
    // and frames may lie outside their usual ranges. A mode outside 1 to 13
    // leaves the time unchanged. Fields are used by the modes with fields
    // (30, 30 Drop, NTSC Drop, NTSC Full, PAL, 23.976) and added as ticks of
    // half frames by the drop-frame modes.
    void SetTime(int hours, int minutes, int seconds, int frames, int fields, int mode = eDefaultMode);
    // As above plus a residual in hundredths of a frame (rounded up to
    // whole ticks).
    void SetTime(int hours, int minutes, int seconds, int frames, int fields, int residual, int mode);
    // Splits the time into parts; hours are taken toward minus infinity so
    // the lower parts are never negative. False (outputs untouched) for a
    // mode outside 1 to 13.
    bool GetTime(int64_t& hours, int64_t& minutes, int64_t& seconds, int64_t& frames,
                 int64_t& fields, int64_t& residual, int mode = eDefaultMode) const;

    // Cumulative: whole hours, minutes or seconds truncated toward zero (the
    // mode is not used); otherwise the part of GetTime (0 for a bad mode).
    int64_t GetHour(bool cumulative, int mode = eDefaultMode) const;
    int64_t GetMinute(bool cumulative, int mode = eDefaultMode) const;
    int64_t GetSecond(bool cumulative, int mode = eDefaultMode) const;
    // Cumulative: whole frames (fields) truncated toward zero; otherwise the
    // frame (field) part. 0 for a mode outside 1 to 13.
    int64_t GetFrame(bool cumulative, int mode = eDefaultMode) const;
    int64_t GetField(bool cumulative, int mode = eDefaultMode) const;
    // Hundredths of a frame left after the frame part (fields count 50).
    int64_t GetResidual(int mode = eDefaultMode) const;

    // The time of a whole frame in the default mode: the frame truncated
    // toward zero, or with nearest the closer of it and the next frame (a
    // tie goes to the later one).
    YTime GetFramedTime(bool nearest = false) const;

    // --- texts ----------------------------------------------------------------
    // Prints the time into the buffer (emptied first) in format 1 to 6 (see
    // YTime.cpp); any other format, or a mode outside 1 to 13 in the time-code
    // protocol, gives the empty text. Returns the buffer.
    YString& GetTimeString(YString& buffer, int format, int mode = eDefaultMode,
                           int protocol = eDefaultProtocol) const;
    // The same text copied into a C buffer of size bytes (cut to size - 1
    // bytes and terminated; nothing written when size <= 0). 32 bytes hold
    // any text. Returns the buffer.
    char* CopyTimeString(char* buffer, int size, int format, int mode = eDefaultMode,
                         int protocol = eDefaultProtocol) const;
    // Reads a time code or frame count; every text GetTimeString prints reads
    // back (the infinity texts as the infinities). False, time unchanged, for
    // a null or empty text, a text of 22 characters or more (longer than any
    // printed text, blanks counted, also around an infinity), a frame-count
    // text without a leading integer, a text naming a time beyond the finite
    // range (it never wraps round), or a mode outside 1 to 13.
    [[nodiscard]] bool SetTimeString(const char* text, int mode = eDefaultMode, int protocol = eDefaultProtocol);

    // --- process-wide settings ------------------------------------------------
    static int GetGlobalTimeMode();
    static void SetGlobalTimeMode(int mode);
    static int GetGlobalTimeProtocol();
    static void SetGlobalTimeProtocol(int protocol);

    // Frame and field periods in ticks of a mode (0: the default mode); 0 for
    // a mode outside 1 to 13.
    static int64_t GetFramePeriod(int mode = eDefaultMode);
    static int64_t GetFieldPeriod(int mode = eDefaultMode);

private:
    static constexpr uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }
    static constexpr int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }
    [[nodiscard]] bool SetTimeCodeText(const char* text, int mode);
    [[nodiscard]] bool SetFrameCountText(const char* text, int mode);

    int64_t mTicks;
};

template <class I, class = typename std::enable_if<std::is_integral<I>::value>::type>
inline YTime operator*(I factor, const YTime& time) { return time * factor; }

// The default time mode and protocol (same values as the YTime statics).
int GetDefaultTimeMode();
int GetDefaultTimeProtocol();

// --- time-mode table ---------------------------------------------------------
// Twelve rows: every mode but 12 (1000 fps), which every lookup treats like a
// mode outside the table. "File code" is the number under which the native
// file stores a mode ("TimeMode"); the short name is its "FrameRate".

// Frame rate of a mode (0: the default mode); 30.0 when the mode has no row.
double GetFrameRate(int mode);
// First mode 1 to 13 whose GetFrameRate lies within tolerance of rate; 0 when none.
int GetTimeModeFromFrameRate(double rate, double tolerance);
// Short name ("29.97 drop") and display name ("NTSC Drop"); "" without a row.
const char* GetTimeModeShortName(int mode);
const char* GetTimeModeName(int mode);
// Mode of the first row whose short or display name equals the text
// (case-sensitive); 6 when none does.
int GetTimeModeFromName(const char* name);
// Display names of the rows listed for protocol 0 or 1, joined by "~";
// empty for any other protocol. Returns the buffer.
YString& GetTimeModeNameList(YString& buffer, int protocol);
// File code of a mode; 3 without a row.
int GetTimeModeSecondaryCode(int mode);
// Mode of the first row answering that file code; 6 when none does.
int GetTimeModeFromSecondaryCode(int code);
// Position of the mode in the name list of the process-wide protocol; 0
// when it has no row.
int GetTimeModeIndex(int mode);

// Start and stop time. A span whose stop lies before its start is reversed;
// it is valid.
class YTimeSpan {
public:
    constexpr YTimeSpan() : mStart(0), mStop(0) {}
    constexpr YTimeSpan(YTime start, YTime stop) : mStart(start), mStop(stop) {}

    YTime GetStart() const { return mStart; }
    YTime GetStop() const { return mStop; }
    void SetStart(YTime start) { mStart = start; }
    void SetStop(YTime stop) { mStop = stop; }
    void Set(YTime start, YTime stop) { mStart = start; mStop = stop; }
    // Stop minus start (wrapping).
    YTime GetDuration() const { return mStop - mStart; }

    // min(start, stop) <= time < max(start, stop); an empty span holds nothing.
    bool IsInside(YTime time) const;
    // Overlap of two spans of the same direction; (0, 0) when they do not
    // overlap or one is reversed and the other is not.
    YTimeSpan Intersect(const YTimeSpan& other) const;

    bool operator==(const YTimeSpan& o) const { return mStart == o.mStart && mStop == o.mStop; }
    bool operator!=(const YTimeSpan& o) const { return !(*this == o); }

private:
    YTime mStart;
    YTime mStop;
};
