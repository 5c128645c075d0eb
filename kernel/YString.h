// Byte string of the library.
//
// YString is the one string type of the library: object and property names,
// file names and paths (UTF-8), keys, messages and the texts of every file
// format pass through it. It is a value type: copies never share a buffer.
//
// Storage: texts of up to 63 bytes live in a 64-byte buffer inside the object;
// longer texts take a heap block of exactly length + 1 bytes. The byte at
// data[length] is always zero. A string built from a byte count may hold zero
// bytes inside its length; its C-text view then ends early.
//
// Error state: a string made from a null C text, by an out-of-range
// extraction or by a failed allocation is *invalid*. An invalid string reads
// as the empty text, has length 0, answers IsEmpty with true and compares
// equal to "". The state travels: copies, concatenations, appends to it and
// most transformations of an invalid string are invalid, so callers test
// IsOk once at the end of a chain. Nothing throws.
//
// Numbers are written with "%d" and "%f" rules (six decimals, no exponent)
// and always with a "." decimal point, whatever the process locale.
//
// Accessors never read outside the text: operator[] past the end hands out a
// shared spare byte holding 0, GetAt answers 0, searches clamp their start.
#pragma once

#include <cstdint>
#include <type_traits>

class YString {
public:
    // --- construction and assignment -------------------------------------
    YString();                            // empty
    YString(const YString& other);        // invalid source gives invalid copy
    YString(YString&& other) noexcept;    // takes the buffer; other becomes empty
    YString(const char* text);            // null gives invalid
    YString(const char* bytes, int n);    // exactly n bytes; null or n < 0: invalid
    YString(char c, int n);               // n copies of c; 0 gives empty, n < 0 invalid
    explicit YString(int value);          // "%d"
    explicit YString(float value);        // "%f"
    explicit YString(double value);       // "%f"
    ~YString();

    YString& operator=(const YString& other);
    YString& operator=(YString&& other) noexcept;
    YString& operator=(const char* text); // null makes the target invalid
    YString& operator=(char c);           // one byte (a zero byte gives length 1)
    YString& operator=(int value);
    YString& operator=(float value);
    YString& operator=(double value);

    // The first min(n, strlen(text)) bytes; null text or n < 0 gives invalid.
    YString& Assign(int n, const char* text);
    // Frees the buffer; back to empty (also from invalid).
    void Clear();

    // --- append -------------------------------------------------------------
    // Appending to an invalid target leaves it invalid and unchanged.
    YString& operator+=(const YString& other); // invalid other: target invalid
    YString& operator+=(const char* text);     // null: target invalid
    YString& operator+=(char c);
    YString& operator+=(int value);
    YString& operator+=(float value);
    YString& operator+=(double value);
    YString& Append(const char* text);         // as operator+=(const char*)
    // Bytes of text up to n or up to its terminator, whichever comes first;
    // a null text or n == 0 makes the target invalid.
    YString& Append(const char* text, int n);

    // --- access -------------------------------------------------------------
    int GetLen() const { return static_cast<int>(mLength); }
    bool IsEmpty() const { return mLength == 0; }
    bool IsOk() const { return mData != sInvalidSentinel; }

    operator const char*() const { return mData; }
    operator char*() { return mData; }
    const char* Buffer() const { return mData; }
    char* Buffer() { return mData; }
    const char* GetBuffer() const { return mData; }
    char* GetBuffer() { return mData; }

    // Byte at index when index < length (unsigned comparison); otherwise the
    // process-wide spare byte, set to 0 first. Any integral index type is
    // accepted so that no conversion competes with the pointer view.
    template <class I, class = typename std::enable_if<std::is_integral<I>::value>::type>
    char& operator[](I index) { return At(static_cast<int64_t>(index)); }
    template <class I, class = typename std::enable_if<std::is_integral<I>::value>::type>
    char operator[](I index) const { return ByteAt(static_cast<int64_t>(index)); }
    // Byte at index, 0 when index >= length (unsigned).
    char GetAt(int index) const;

    // --- search (byte indices, -1 when not found) ---------------------------
    // A start beyond the length (unsigned, so also a negative one) is taken
    // as the length. Searching for the zero byte gives the length.
    int Find(char c, int start = 0) const;
    int ReverseFind(char c) const;
    // First byte belonging to the set; a null set gives -1.
    int FindOneOf(const char* set, int start = 0) const;
    // First occurrence of pattern; a null pattern gives 0.
    int Find(const char* pattern, int start = 0) const;
    // Replaces the first occurrence of pattern at or after start; false (no
    // change) when it is not found, found at position 4096 or later, or when
    // pattern or replacement is null.
    bool FindAndReplace(const char* pattern, const char* replacement, int start = 0);
    // Tokens are maximal runs of bytes outside the delimiter set; no empty
    // tokens. 0 for an invalid string.
    int GetTokenCount(const char* delimiters) const;
    // Token by index from 0; empty when index < 0 or >= the count.
    YString GetToken(int index, const char* delimiters) const;

    // --- comparison ---------------------------------------------------------
    // Unsigned byte comparison up to the first difference or the common
    // terminator: -1, 0 or 1. A null text counts as "".
    int Compare(const char* text) const;
    // Compares the ASCII upper-case forms (only a-z fold).
    int CompareNoCase(const char* text) const;

    bool operator==(const YString& o) const { return Compare(o.mData) == 0; }
    bool operator!=(const YString& o) const { return Compare(o.mData) != 0; }
    bool operator<(const YString& o) const { return Compare(o.mData) < 0; }
    bool operator<=(const YString& o) const { return Compare(o.mData) <= 0; }
    bool operator>=(const YString& o) const { return Compare(o.mData) >= 0; }
    bool operator>(const YString& o) const { return Compare(o.mData) > 0; }
    bool operator==(const char* t) const { return Compare(t) == 0; }
    bool operator!=(const char* t) const { return Compare(t) != 0; }
    bool operator<(const char* t) const { return Compare(t) < 0; }
    bool operator<=(const char* t) const { return Compare(t) <= 0; }
    bool operator>=(const char* t) const { return Compare(t) >= 0; }
    bool operator>(const char* t) const { return Compare(t) > 0; }

    // --- extraction and transformation (new strings; source unchanged) -----
    // count bytes from first, count cut to what remains. Invalid when the
    // source is invalid, count < 0 or first > length (unsigned); first ==
    // length gives empty.
    YString Mid(int first, int count) const;
    YString Mid(int first) const;
    YString Left(int n) const;   // n cut to the length; n < 0: invalid
    YString Right(int n) const;  // last n bytes (all when n > length); n < 0: invalid
    YString Upper() const;       // only a-z change
    YString Lower() const;       // only A-Z change
    YString Reverse() const;
    // White space (space, \t, \n, \v, \f, \r) removed: 0 at the end, 1 at
    // the start, 2 or any other value at both ends.
    YString Trim(int mode = 2) const;
    // Fixed width: the text cut to width, then filled with fill bytes at the
    // end (mode 0), at the start (1) or half in front, the rest behind (2).
    YString Pad(int mode, int width, char fill = ' ') const;
    // CR LF pairs become LF; an invalid source gives the empty (valid) string.
    YString ConvertToUnix() const;
    // LF not preceded by CR becomes CR LF; an invalid source gives empty.
    YString ConvertToDos() const;

    // Number of text bytes the current buffer was allocated for (equal to the
    // length of the last allocation; no growth reserve).
    int GetCapacity() const { return static_cast<int>(mCapacity); }

    // The process-wide empty string, for owners of optional names.
    static const YString& GetEmptyString();

private:
    friend YString operator+(const YString& a, const YString& b);
    friend YString operator+(const YString& a, char c);
    friend YString operator+(const YString& a, const char* text);
    friend YString operator+(const char* text, const YString& b);
    friend YString operator+(const YString& a, int value);
    friend YString operator+(const YString& a, float value);
    friend YString operator+(const YString& a, double value);

    // Allocation and copy primitives: 0 on success, 1 on failure (the target
    // is then invalid).
    // Sets up storage for n bytes; the previous heap block (if any) is handed
    // back through oldBlock for the caller to free after copying.
    int AllocBuffer(int64_t n, char** oldBlock);
    int AssignBytes(const char* bytes, int64_t n);
    int ConcatBytes(const char* a, int64_t na, const char* b, int64_t nb);
    int AppendBytes(const char* bytes, int64_t n);
    int CopyPart(YString& dest, int first, int count) const;
    void MakeInvalid();
    void FreeHeap();
    bool IsHeap() const;
    char& At(int64_t index);
    char ByteAt(int64_t index) const;
    // A new string of the bytes emit(put) hands to put(char), in order; emit
    // runs twice (to measure, then to store) and must hand the same bytes
    // both times. Empty for an empty or invalid string.
    template <class Emit> YString Rewrite(Emit emit) const;

    char* mData;
    uint32_t mLength;
    uint32_t mCapacity;
    char mInline[64];

    static char sEmptySentinel[1];
    static char sInvalidSentinel[1];
};

YString operator+(const YString& a, const YString& b);  // invalid if either is
YString operator+(const YString& a, char c);
YString operator+(const YString& a, const char* text);  // null text: invalid
YString operator+(const char* text, const YString& b);  // null text: invalid
YString operator+(const YString& a, int value);
YString operator+(const YString& a, float value);
YString operator+(const YString& a, double value);

inline bool operator==(const char* t, const YString& s) { return s.Compare(t) == 0; }
inline bool operator!=(const char* t, const YString& s) { return s.Compare(t) != 0; }
inline bool operator<(const char* t, const YString& s) { return s.Compare(t) > 0; }
inline bool operator<=(const char* t, const YString& s) { return s.Compare(t) >= 0; }
inline bool operator>=(const char* t, const YString& s) { return s.Compare(t) <= 0; }
inline bool operator>(const char* t, const YString& s) { return s.Compare(t) < 0; }

// Flattens UTF-8 text into a single-byte buffer of n bytes: each multi-byte
// sequence becomes one replacement byte, other bytes are copied. Writes at
// most n - 1 bytes and a terminator; nothing when n <= 0 or dest is null.
// A null source gives the empty text.
void Utf8ToSingleByte(const char* source, char* dest, int n, char replacement);
