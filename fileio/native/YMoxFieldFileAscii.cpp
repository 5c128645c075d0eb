// ASCII encoding of the field tree: the token index and the level walk.
//
// Text is scanned into flat indexes of tokens: names (a token followed by
// ':'), values (followed by a blank, a line end, ',' or '@'), and the
// braces of nested blocks, each '{' knowing its '}'. The top level of a
// section is indexed alone, its nested blocks passed over by matching their
// braces; a top-level block, when entered, is indexed whole, and each level
// inside it is a slice of that index: walking it jumps from each '{' to its
// '}', so every level costs only its own tokens, and a nested block is only
// ever found where a real brace opens it. Only one top-level block's tokens
// are held at a time, in storage used again for the next. A file read
// through windows indexes a block larger than a read piece as it does the
// top level, alone and in pieces, so that no more than a piece of text and
// one of its fields' text is held at a time.
//
// A quoted text runs to its closing quote, across line ends, braces and
// delimiters; a doubled quote inside it stands for one quote. Texts written
// without a quote in them read exactly as they always did, backslashes
// included. Reading never fails on the text itself: malformed lines give
// odd names or values, a missing closing brace lets the block run to the
// end of the file.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fileio/native/YMoxFieldBlock.h"
#include "fileio/native/YMoxFieldFileInternal.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxStream.h"
#include "kernel/YAscii.h"
#include "kernel/YCompiler.h"

namespace {

// Blanks inside a line (a carriage return counts as one).
inline bool IsLineBlank(char c)
{
    return c != '\n' && IsSpaceAscii(c);
}

// Characters that end a plain run inside a token: quotes, delimiters, line
// ends, blanks and braces.
struct TokenStops {
    bool stop[256] = {};
    constexpr TokenStops()
    {
        for (unsigned char c : {'"', '@', ':', ',', '\n', '\r', ' ', '\t', '\v', '\f', '{', '}'})
            stop[c] = true;
    }
};
constexpr TokenStops kTokenStops;

// Characters that end the look-ahead for a ':' after a blank in a token.
struct LookStops {
    bool stop[256] = {};
    constexpr LookStops()
    {
        for (unsigned char c : {':', '\n', '\r', '"', ',', '@', '{', '}'})
            stop[c] = true;
    }
};
constexpr LookStops kLookStops;

// The first byte b at or after p, or e: sixteen bytes at a time (texts
// and runs are mostly short, where a library search costs more than it
// saves).
inline const char* FindByte(const char* p, const char* e, char b)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(b);
    while (e - p >= 16) {
        const int mask =
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted));
        if (mask != 0)
            return p + ybits::CountTrailingZeros32(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < e && *p != b)
        ++p;
    return p;
}

// The first character at or after pos that is no blank, or end. Lines are
// indented with runs of ' ': those are passed eight at a time.
inline uint64_t SkipBlanks(const char* text, uint64_t pos, uint64_t end)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first character is the low byte");
    while (end - pos >= 8) {
        uint64_t w;
        std::memcpy(&w, text + pos, 8);
        const uint64_t other = w ^ 0x2020202020202020ull; // nonzero bytes: no ' '
        if (other != 0) {
            pos += static_cast<unsigned>(ybits::CountTrailingZeros64(other)) / 8;
            break;
        }
        pos += 8;
    }
    while (pos < end && IsSpaceAscii(text[pos]))
        ++pos;
    return pos;
}

// The closing quote of the quoted text opened at text[open], or end when the
// text runs to the end. A doubled quote inside stands for one quote, so a
// quote right behind the opening one closes an empty text unless a third
// follows; pairs tells whether the text holds such doubled quotes.
inline uint64_t ClosingQuote(const char* text, uint64_t open, uint64_t end, bool* pairs)
{
    uint64_t k = open + 1;
    for (;;) {
        k = static_cast<uint64_t>(FindByte(text + k, text + end, '"') - text);
        if (k >= end)
            return end;
        if (k + 1 >= end || text[k + 1] != '"')
            return k;
        *pairs = true;
        k += 2;
    }
}

// The first ',' at or after p, or e.
inline const char* FindComma(const char* p, const char* e)
{
    return FindByte(p, e, ',');
}

// How far ahead of the scan the text is asked for from memory.
constexpr ptrdiff_t kScanAhead = 4096;

#if defined(__SSE2__)
// One bit for each of the 64 characters at p that match `first`, in
// *firstBits, and each that matches `second`, in *secondBits: four 16-byte
// compares joined in one word, bit k for p[k], each 16 loaded once.
template <class First, class Second>
Y_ALWAYS_INLINE void MatchMasks64(const char* p, First first, Second second, uint64_t* firstBits,
                                  uint64_t* secondBits)
{
    uint64_t a = 0, b = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        a |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(first(c)))) << (16 * k);
        b |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(second(c)))) << (16 * k);
    }
    *firstBits = a;
    *secondBits = b;
}

// One bit for each of the 64 characters at p that match.
template <class Match>
Y_ALWAYS_INLINE uint64_t MatchMask64(const char* p, Match match)
{
    uint64_t bits, same;
    MatchMasks64(p, match, match, &bits, &same); // the second mask is never used, nor made
    return bits;
}

// The characters that may stop a run of plain values: those below '+'
// (signed compares: bytes of 0x80 and above too), above 'z', ':' and '@'.
// A few of them are plain characters ('!', '|', ...): FirstStop drops those.
Y_ALWAYS_INLINE __m128i StopCandidates(__m128i c)
{
    return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(c, _mm_set1_epi8(0x2B)), _mm_cmpgt_epi8(c, _mm_set1_epi8(0x7A))),
                        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(':')), _mm_cmpeq_epi8(c, _mm_set1_epi8('@'))));
}

Y_ALWAYS_INLINE __m128i CommaBytes(__m128i c)
{
    return _mm_cmpeq_epi8(c, _mm_set1_epi8(','));
}
#endif

// The candidates at p (bit k for p[k]) from the first real token stop on:
// the plain characters before it dropped.
inline uint64_t FirstStop(const char* p, uint64_t candidates)
{
    while (candidates != 0 && !kTokenStops.stop[static_cast<unsigned char>(p[ybits::CountTrailingZeros64(candidates)])])
        candidates &= candidates - 1;
    return candidates;
}

// The ',' a scan of a run has passed: how many, whether two stood side by
// side, and whether the last character passed was one.
struct RunCommas {
    uint32_t n = 0;
    bool twice = false;
    bool previous = false;

    // The ',' of `width` characters passed (bit k for the k-th).
    void Pass(uint64_t bits, int width)
    {
        for (uint64_t w = bits; w != 0; w &= w - 1) // few of them: cheaper than counting all bits
            ++n;
        twice = twice || (bits & (bits >> 1)) != 0 || (previous && (bits & 1u) != 0);
        previous = ((bits >> (width - 1)) & 1u) != 0;
    }
};

#if defined(__SSE2__)
// The first token stop other than ',' in the text from p, taken sixty-four
// and then sixteen characters at a time, the ',' before it passed into run;
// null once fewer than sixteen characters are left, p then standing there.
inline const char* ScanRunInSteps(const char*& p, const char* e, RunCommas& run)
{
    // The text is read once, front to back, and much faster than it comes
    // from memory when the hardware's own read-ahead stops at each small
    // page: it is asked for well ahead of the scan.
    // Most of a file is long runs of numbers: sixty-four characters at a
    // time, their ',' counted and tested in one word, up to the first stop.
    while (e - p >= 64) {
        if (e - p > kScanAhead)
            Y_PREFETCH(p + kScanAhead);
        uint64_t candidates, commaBits;
        MatchMasks64(p, StopCandidates, CommaBytes, &candidates, &commaBits);
        const uint64_t stops = FirstStop(p, candidates);
        if (stops != 0) {
            run.Pass(commaBits & ((stops & (~stops + 1)) - 1), 64);
            return p + ybits::CountTrailingZeros64(stops);
        }
        run.Pass(commaBits, 64);
        p += 64;
    }
    while (e - p >= 16) {
        if (e - p > kScanAhead)
            Y_PREFETCH(p + kScanAhead);
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const uint64_t stops = FirstStop(p, static_cast<unsigned>(_mm_movemask_epi8(StopCandidates(c))));
        const uint64_t commaBits = static_cast<unsigned>(_mm_movemask_epi8(CommaBytes(c)));
        if (stops != 0) {
            run.Pass(commaBits & ((stops & (~stops + 1)) - 1), 16);
            return p + ybits::CountTrailingZeros64(stops);
        }
        run.Pass(commaBits, 16);
        p += 16;
    }
    return nullptr;
}
#endif

// The first token stop other than ',' at or after p (or e), with the
// number of ',' before it and whether two of them stand side by side.
inline const char* ScanRun(const char* p, const char* e, uint32_t* commas, bool* adjacent)
{
    RunCommas run;
    const char* stop = nullptr;
#if defined(__SSE2__)
    stop = ScanRunInSteps(p, e, run);
#endif
    if (stop) {
        *commas = run.n;
        *adjacent = run.twice;
        return stop;
    }
    for (; p < e; ++p) {
        const char ch = *p;
        if (ch == ',') {
            ++run.n;
            run.twice = run.twice || run.previous;
            run.previous = true;
            continue;
        }
        run.previous = false;
        if (kTokenStops.stop[static_cast<unsigned char>(ch)])
            break;
    }
    *commas = run.n;
    *adjacent = run.twice;
    return p;
}

// Look-ahead cache for blanks inside a token: the first look-ahead stop at
// or after from is at at.
struct LookAhead {
    uint64_t from = 0;
    uint64_t at = 0;
    bool valid = false;
};

// The start of the next line that holds anything but blanks or a comment
// (a line starting with ';'); end when none.
inline uint64_t SkipBlankAndCommentLines(const char* text, uint64_t pos, uint64_t end)
{
    for (;;) {
        pos = SkipBlanks(text, pos, end);
        if (pos >= end || text[pos] != ';')
            return pos;
        const void* nl = std::memchr(text + pos, '\n', static_cast<size_t>(end - pos));
        pos = nl ? static_cast<uint64_t>(static_cast<const char*>(nl) - text) + 1 : end;
    }
}

// What a step of a line did, and where the scan goes on.
enum class LineStep {
    kGoOn,    // a token was taken; the line goes on at next
    kLineEnd, // a token was taken and its line ended; the next line at next
    kGeneral, // nothing taken: the general scan takes the text at pos
};
struct LineResult {
    LineStep step;
    uint64_t next;
};

// Most of a file is runs of plain values separated by ',' (the value lists
// of numbers) and plain names ended by ':': taken here, a run as one token.
// Anything else (quotes, blanks in a token, empty values, braces) is left
// to the general scan.
Y_ALWAYS_INLINE LineResult TakePlain(YMoxAsciiIndex& index, const char* text, uint64_t pos, uint64_t end)
{
    if (pos >= end || kTokenStops.stop[static_cast<unsigned char>(text[pos])])
        return {LineStep::kGeneral, pos};
    uint32_t commas = 0;
    bool adjacent = false;
    const uint64_t q = static_cast<uint64_t>(ScanRun(text + pos, text + end, &commas, &adjacent) - text);
    const char t = q < end ? text[q] : '\n';
    if (adjacent)
        return {LineStep::kGeneral, pos};
    if (commas == 0) {
        if (t != ':' && t != '\n')
            return {LineStep::kGeneral, pos};
        index.Add(t == ':' ? YMoxAsciiIndex::kName : YMoxAsciiIndex::kValue, static_cast<uint32_t>(pos),
                  static_cast<uint32_t>(q - pos));
        return {t == '\n' ? LineStep::kLineEnd : LineStep::kGoOn, q + 1};
    }
    uint64_t runEnd = q;
    uint32_t count = commas + 1;
    uint64_t after = q;
    if (text[q - 1] == ',') {
        runEnd = q - 1; // a trailing ','
        count = commas;
    } else if (t != '\n') {
        // The last token ends otherwise (a name, a blank, a quote): the
        // general scan takes it.
        uint64_t last = q - 1;
        while (text[last] != ',')
            --last;
        runEnd = last;
        count = commas;
        after = last + 1;
    }
    if (count == 1)
        index.Add(YMoxAsciiIndex::kValue, static_cast<uint32_t>(pos), static_cast<uint32_t>(runEnd - pos));
    else
        index.AddRun(static_cast<uint32_t>(pos), static_cast<uint32_t>(runEnd - pos), count);
    if (after == q && t == '\n')
        return {LineStep::kLineEnd, after + 1};
    return {LineStep::kGoOn, after};
}

// One token of the general scan: where it lies (the quoted content when
// there is one), the delimiter that ended it (' ' for a blank, a line end,
// a brace or the end of the text) and where the scan goes on.
struct ScannedToken {
    uint64_t start = 0;
    uint64_t length = 0;
    bool quoted = false;
    bool pairs = false; // the quoted content holds doubled quotes
    char delimiter = ' ';
    uint64_t next = 0;
};

// The token at pos, up to its delimiter; a ':' behind blanks inside an
// unquoted name is found through the look-ahead.
ScannedToken ScanToken(const char* text, uint64_t pos, uint64_t end, LookAhead& look)
{
    ScannedToken token;
    uint64_t j = pos;
    uint64_t qs = 0, qe = 0;
    bool nonBlank = false;
    uint64_t tokenEnd = end;
    bool consume = false;
    while (j < end) {
        if (!kTokenStops.stop[static_cast<unsigned char>(text[j])]) {
            do
                ++j;
            while (j < end && !kTokenStops.stop[static_cast<unsigned char>(text[j])]);
            nonBlank = true;
            if (j >= end)
                break;
        }
        const char d = text[j];
        if (d == '"') {
            bool hasPairs = false;
            const uint64_t k = ClosingQuote(text, j, end, &hasPairs);
            if (!token.quoted) {
                token.quoted = true;
                token.pairs = hasPairs;
                qs = j + 1;
                qe = k;
            }
            j = k < end && text[k] == '"' ? k + 1 : k;
            nonBlank = true;
            continue;
        }
        if (d == '@' || d == ':' || d == ',') {
            token.delimiter = d;
            tokenEnd = j;
            consume = true;
            break;
        }
        if ((d == ' ' || d == '\t' || d == '\v' || d == '\f') && nonBlank) {
            // An unquoted name may hold blanks: the token runs on to a ':'
            // that comes before any other stop.
            if (!look.valid || j + 1 < look.from || j + 1 > look.at) {
                uint64_t k = j + 1;
                while (k < end && !kLookStops.stop[static_cast<unsigned char>(text[k])])
                    ++k;
                look.from = j + 1;
                look.at = k;
                look.valid = true;
            }
            if (look.at < end && text[look.at] == ':') {
                token.delimiter = ':';
                tokenEnd = look.at;
                consume = true;
                break;
            }
        }
        // A blank, a line end or a brace: the token ends here.
        tokenEnd = j;
        break;
    }
    if (j >= end && tokenEnd == end)
        token.delimiter = ' ';
    if (token.quoted) {
        token.start = qs;
        token.length = qe - qs;
    } else {
        token.start = pos;
        token.length = tokenEnd - pos;
        while (token.length > 0 && IsSpaceAscii(text[token.start + token.length - 1]))
            --token.length;
    }
    token.next = consume ? tokenEnd + 1 : tokenEnd;
    return token;
}

// A token of the general scan into the index: a name before ':', else a
// value unless it is empty and unquoted. A token before '@' is a value like
// any other: block offsets come only from braces.
void AddScanned(YMoxAsciiIndex& index, const ScannedToken& token)
{
    const uint32_t offset = static_cast<uint32_t>(token.start);
    const uint32_t n = static_cast<uint32_t>(token.length);
    if (token.delimiter == ':')
        index.Add(token.quoted ? YMoxAsciiIndex::kQuotedName : YMoxAsciiIndex::kName, offset, n);
    else if (token.length > 0 || token.quoted)
        index.Add(!token.quoted ? YMoxAsciiIndex::kValue
                  : token.pairs ? YMoxAsciiIndex::kQuotedPairs
                                : YMoxAsciiIndex::kQuoted,
                  offset, n);
}

// The first '{', '}', '"' or `last` at or after p, or e.
inline const char* FindBraceQuoteOr(const char* p, const char* e, char last)
{
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
    const __m128i quote = _mm_set1_epi8('"'), other = _mm_set1_epi8(last);
    const auto hits = [&](__m128i c) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, open), _mm_cmpeq_epi8(c, close)),
                            _mm_or_si128(_mm_cmpeq_epi8(c, quote), _mm_cmpeq_epi8(c, other)));
    };
    // Lines of numbers run over a hundred characters: sixty-four at a time
    // while that much text is left, the first match found in one word.
    while (e - p >= 64) {
        if (e - p > kScanAhead)
            Y_PREFETCH(p + kScanAhead);
        const uint64_t mask = MatchMask64(p, hits);
        if (mask != 0)
            return p + ybits::CountTrailingZeros64(mask);
        p += 64;
    }
    while (e - p >= 16) {
        if (e - p > kScanAhead)
            Y_PREFETCH(p + kScanAhead);
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(hits(c));
        if (mask != 0)
            return p + ybits::CountTrailingZeros32(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < e && *p != '{' && *p != '}' && *p != '"' && *p != last)
        ++p;
    return p;
}

// The first '{', '}', '"' or line end at or after p, or e.
inline const char* FindStructural(const char* p, const char* e)
{
    return FindBraceQuoteOr(p, e, '\n');
}

// Whether the blanks right before text[at] (none of them before from, which
// lies inside a line) hold a line end: text[at] then opens its line.
inline bool OpensLine(const char* text, uint64_t from, uint64_t at)
{
    while (at > from && IsSpaceAscii(text[at - 1])) {
        if (text[--at] == '\n')
            return true;
    }
    return false;
}

// The '}' that closes the block whose text starts at pos (just past its
// '{', inside a line), or end when none does. Braces count as the token
// scan counts them: not inside a quoted text, not on a comment line.
uint64_t MatchingBrace(const char* text, uint64_t pos, uint64_t end)
{
    uint32_t depth = 1;
    bool lineStart = false;
    for (;;) {
        if (lineStart) {
            pos = SkipBlankAndCommentLines(text, pos, end);
            lineStart = false;
        }
        pos = static_cast<uint64_t>(FindStructural(text + pos, text + end) - text);
        if (pos >= end)
            return end;
        const char c = text[pos];
        if (c == '\n') {
            lineStart = true;
            ++pos;
        } else if (c == '"') {
            bool pairs = false;
            const uint64_t k = ClosingQuote(text, pos, end, &pairs);
            pos = k < end ? k + 1 : end;
        } else if (c == '{') {
            ++depth;
            ++pos;
        } else if (--depth == 0) {
            return pos;
        } else {
            ++pos;
        }
    }
}

// Where the text of a level may be cut into pieces: at the start of a
// line begun outside any nested block. The text is scanned as MatchingBrace
// scans it (quotes, comment lines), as far as it has been read.
struct CutScan {
    uint64_t pos = 0;
    uint32_t depth = 0;
    bool lineStart = true;
    uint64_t openAt = 0;      // the '{' of the nested block the scan is in
    bool stopAtClose = false; // stop where that block closes (kBlockClosed)
    // Else each nested block's '{' and '}' offsets, as pairs, when set.
    std::vector<uint64_t>* matched = nullptr;
};
enum class CutStep {
    kMore,        // every byte read so far is scanned: more are needed
    kEnd,         // the text's end is reached
    kClosed,      // a '}' closes the level: *cut is just past it
    kBlockClosed, // with stopAtClose: the nested block's '}' is just before pos
};

// Inside a nested block no cut falls: its lines are passed whole from *pos
// (inside a line) to the first brace or quote (true, *pos there). A ';'
// inside a line is passed; one that opens a comment line, only blanks and
// a line end standing before it, leaves *pos at the start of its line with
// scan.lineStart set (true). False when the bytes held end first:
// scan.lineStart then says whether they end between lines.
inline bool PassNestedLines(const char* text, CutScan& scan, uint64_t have, uint64_t* pos)
{
    for (;;) {
        uint64_t at = static_cast<uint64_t>(FindBraceQuoteOr(text + *pos, text + have, ';') - text);
        if (at >= have) {
            scan.lineStart = OpensLine(text, *pos, have);
            *pos = have;
            return false;
        }
        if (text[at] != ';') {
            *pos = at;
            return true;
        }
        if (OpensLine(text, *pos, at)) {
            while (text[at - 1] != '\n')
                --at;
            *pos = at;
            scan.lineStart = true;
            return true;
        }
        *pos = at + 1;
    }
}

// Scans text[scan.pos, have) (have: the end of the text when atEnd);
// *cut moves to the start of each line begun outside any block.
CutStep ScanForCuts(const char* text, CutScan& scan, uint64_t have, bool atEnd, uint64_t* cut)
{
    uint64_t pos = scan.pos;
    for (;;) {
        if (scan.lineStart) {
            // A comment line is passed whole: its end must have been read.
            pos = SkipBlanks(text, pos, have);
            if (pos < have && text[pos] == ';') {
                const void* nl = std::memchr(text + pos, '\n', static_cast<size_t>(have - pos));
                if (nl) {
                    pos = static_cast<uint64_t>(static_cast<const char*>(nl) - text) + 1;
                    continue;
                }
                pos = atEnd ? have : pos;
            }
            if (pos >= have || text[pos] == ';') {
                scan.pos = pos;
                return atEnd ? CutStep::kEnd : CutStep::kMore;
            }
            scan.lineStart = false;
        }
        if (scan.depth != 0) {
            if (!PassNestedLines(text, scan, have, &pos)) {
                scan.pos = have;
                return atEnd ? CutStep::kEnd : CutStep::kMore;
            }
            if (scan.lineStart)
                continue;
        } else {
            pos = static_cast<uint64_t>(FindStructural(text + pos, text + have) - text);
        }
        if (pos >= have) {
            scan.pos = have;
            return atEnd ? CutStep::kEnd : CutStep::kMore;
        }
        const char c = text[pos];
        if (c == '\n') {
            ++pos;
            scan.lineStart = true;
            if (scan.depth == 0)
                *cut = pos;
        } else if (c == '"') {
            bool pairs = false;
            const uint64_t k = ClosingQuote(text, pos, have, &pairs);
            // Whether a quote closes the text depends on the byte after it.
            if (!atEnd && k + 1 >= have) {
                scan.pos = pos;
                return CutStep::kMore;
            }
            pos = k < have ? k + 1 : have;
        } else if (c == '{') {
            if (scan.depth++ == 0)
                scan.openAt = pos;
            ++pos;
        } else if (scan.depth == 0) {
            *cut = pos + 1;
            scan.pos = pos + 1;
            return CutStep::kClosed;
        } else {
            if (--scan.depth == 0 && scan.stopAtClose) {
                scan.pos = pos + 1;
                return CutStep::kBlockClosed;
            }
            if (scan.depth == 0 && scan.matched) {
                scan.matched->push_back(scan.openAt);
                scan.matched->push_back(pos);
            }
            ++pos;
        }
    }
}

// What AddPiecesBefore did.
enum class PieceStep {
    kGoOn,   // the pieces before the scan are indexed
    kClosed, // a '}' in them closes the level
    kAstray, // the index and the cut scan disagree on a brace
};

// Indexes the text a cut scan has passed that can be indexed now: the piece
// [*held, cut) up to the last line begun outside any block; and, when the
// scan is inside a block of the level, the block's line up to its '{',
// which is then the last token (*passing), left open until its '}' is
// found. *held moves past what was indexed.
PieceStep AddPiecesBefore(YMoxAsciiIndex& index, const char* text, CutScan& scan, uint64_t cut, uint64_t* held,
                          bool* lineStart, int64_t* passing)
{
    if (cut > *held) {
        if (!index.AddPiece(text, *held, cut, false, *lineStart))
            return PieceStep::kClosed;
        *held = cut;
        *lineStart = true;
    }
    if (scan.depth == 0)
        return PieceStep::kGoOn;
    const uint64_t brace = scan.openAt + 1;
    if (!index.AddPiece(text, *held, brace, false, *lineStart))
        return PieceStep::kClosed;
    const uint32_t last = static_cast<uint32_t>(index.tokens.size()) - 1;
    if (index.tokens.empty() || index.Kind(last) != YMoxAsciiIndex::kOpen || index.tokens[last].offset != brace)
        return PieceStep::kAstray;
    *passing = last;
    *held = brace;
    scan.stopAtClose = true;
    return PieceStep::kGoOn;
}

// The '}' of the block opened at text[open], before end (or end when none
// is): as the cut scan of the text matched it, else found now.
inline uint64_t CloseOf(YMoxAsciiIndex& index, const char* text, uint64_t open, uint64_t end)
{
    const std::vector<uint64_t>& matched = index.matched;
    size_t& k = index.matchedNext;
    while (k < matched.size() && matched[k] < open)
        k += 2;
    if (k < matched.size() && matched[k] == open && matched[k + 1] < end) {
        k += 2;
        return matched[k - 1];
    }
    return MatchingBrace(text, open + 1, end);
}

// The tokens of one line from pos (not blank, not a comment): kLineEnd and
// where the next line starts (or end), kGeneral when a '}' closes the level
// being indexed.
Y_ALWAYS_INLINE LineResult IndexLine(YMoxAsciiIndex& index, const char* text, uint64_t pos, uint64_t end,
                                     std::vector<uint32_t>& stack, LookAhead& look)
{
    for (;;) {
        const LineResult plain = TakePlain(index, text, pos, end);
        pos = plain.next;
        if (plain.step == LineStep::kLineEnd)
            break;
        if (plain.step == LineStep::kGoOn)
            continue;
        while (pos < end && IsLineBlank(text[pos]))
            ++pos;
        if (pos >= end)
            break;
        const char c = text[pos];
        if (c == '\n') {
            ++pos;
            break;
        }
        if (c == '{') {
            const uint32_t t = static_cast<uint32_t>(index.tokens.size());
            index.Add(YMoxAsciiIndex::kOpen, static_cast<uint32_t>(pos + 1), 0);
            index.opens.push_back(t);
            if (index.shallow) {
                // The block is passed over to its '}'; one left open runs
                // to the end of the text.
                const uint64_t close = CloseOf(index, text, pos, end);
                if (close >= end) {
                    stack.push_back(t);
                    return {LineStep::kLineEnd, end};
                }
                index.SetAux(t, static_cast<uint32_t>(index.tokens.size()));
                index.Add(YMoxAsciiIndex::kClose, static_cast<uint32_t>(close), 0);
                pos = close + 1;
                continue;
            }
            stack.push_back(t);
            ++pos;
            continue;
        }
        if (c == '}') {
            if (stack.empty())
                return {LineStep::kGeneral, pos}; // the brace that closes the level
            index.SetAux(stack.back(), static_cast<uint32_t>(index.tokens.size()));
            stack.pop_back();
            index.Add(YMoxAsciiIndex::kClose, static_cast<uint32_t>(pos), 0);
            ++pos;
            continue;
        }
        if (c == ':' || c == ',' || c == '@') {
            ++pos; // an empty token
            continue;
        }
        const ScannedToken token = ScanToken(text, pos, end, look);
        AddScanned(index, token);
        pos = token.next;
    }
    return {LineStep::kLineEnd, pos};
}

} // namespace

void YMoxAsciiIndex::Build(const char* text, uint64_t from, uint64_t end, bool onlyThisLevel)
{
    start = from;
    shallow = onlyThisLevel;
    ownNames = false;
    tokens.clear();
    opens.clear();
    longAux.clear();
    matched.clear();
    matchedNext = 0;
    // A nested block's text starts inside the line of its '{'.
    (void)Scan(text, from, end, onlyThisLevel, true);
}

void YMoxAsciiIndex::BeginPieces(uint64_t from)
{
    start = from;
    shallow = true;
    ownNames = true;
    tokens.clear();
    opens.clear();
    longAux.clear();
    names.clear();
    nameAt.clear();
    matched.clear();
    matchedNext = 0;
}

bool YMoxAsciiIndex::AddPiece(const char* text, uint64_t from, uint64_t end, bool last, bool lineStart)
{
    const size_t before = tokens.size();
    const bool goOn = Scan(text, from, end, lineStart, last);
    nameAt.resize(tokens.size());
    for (size_t t = before; t < tokens.size(); t += Kind(static_cast<uint32_t>(t)) == kRun ? 2 : 1) {
        const EKind kind = Kind(static_cast<uint32_t>(t));
        if (kind != kName && kind != kQuotedName)
            continue;
        nameAt[t] = static_cast<uint32_t>(names.size());
        names.append(text + tokens[t].offset, Aux(static_cast<uint32_t>(t)));
    }
    // The blocks matched in this piece are passed.
    size_t passed = 0;
    while (passed < matched.size() && matched[passed] < end)
        passed += 2;
    matched.erase(matched.begin(), matched.begin() + static_cast<ptrdiff_t>(passed));
    matchedNext = 0;
    return goOn;
}

bool YMoxAsciiIndex::Scan(const char* text, uint64_t from, uint64_t end, bool lineStart, bool last)
{
    openStack.clear();
    LookAhead look;
    uint64_t pos = from;
    bool goOn = true;
    while (pos < end) {
        if (lineStart)
            pos = SkipBlankAndCommentLines(text, pos, end);
        lineStart = true;
        if (pos >= end)
            break;
        const LineResult line = IndexLine(*this, text, pos, end, openStack, look);
        if (line.step != LineStep::kLineEnd) {
            goOn = false;
            break;
        }
        pos = line.next;
    }
    // Blocks left open run to the end of the text (a piece other than the
    // last holds only closed blocks).
    if (goOn && last)
        for (uint32_t t : openStack)
            SetAux(t, static_cast<uint32_t>(tokens.size()));
    return goOn;
}

int64_t YMoxAsciiIndex::FindOpen(uint64_t offset) const
{
    const auto it = std::lower_bound(opens.begin(), opens.end(), offset,
                                     [this](uint32_t t, uint64_t o) { return tokens[t].offset < o; });
    if (it == opens.end() || tokens[*it].offset != offset)
        return -1;
    return *it;
}

// --- the text of a source ----------------------------------------------------------

std::shared_ptr<YMoxAsciiIndex> YMoxFieldSource::AsciiIndex(uint64_t start)
{
    if (!mIndex || mIndex->start != start) {
        auto index = std::make_shared<YMoxAsciiIndex>();
        if (mWindowed) {
            uint64_t levelEnd = 0;
            if (start <= mEnd && !IndexInPieces(*index, start, true, &levelEnd))
                return nullptr;
        } else if (start <= mEnd) {
            index->Build(reinterpret_cast<const char*>(mData), start, mEnd, true);
        }
        mIndex = std::move(index);
    }
    return mIndex;
}

bool YMoxFieldSource::IndexInPieces(YMoxAsciiIndex& index, uint64_t start, bool lineStart, uint64_t* levelEnd)
{
    // The scan window holds the text [front, have); a piece [held, cut) is
    // indexed once a line begins outside any block at cut, and the text
    // behind it is kept for the next piece. A nested block that reaches
    // past the text read is passed over: its line is indexed up to its '{',
    // its text is scanned for its '}' and not kept.
    index.BeginPieces(start);
    mScanLength = 0;
    uint64_t front = start, held = start, have = start, cut = start;
    bool pieceLineStart = lineStart;
    int64_t passing = -1; // the '{' token of the block passed over
    CutScan scan;
    scan.pos = start;
    scan.lineStart = lineStart;
    scan.matched = &index.matched;
    for (;;) {
        const char* text = reinterpret_cast<const char*>(mScan.bytes.get()) - front;
        const CutStep step = ScanForCuts(text, scan, have, have == mEnd, &cut);
        if (step == CutStep::kBlockClosed) {
            index.SetAux(static_cast<uint32_t>(passing), static_cast<uint32_t>(index.tokens.size()));
            index.Add(YMoxAsciiIndex::kClose, static_cast<uint32_t>(scan.pos - 1), 0);
            passing = -1;
            scan.stopAtClose = false;
            held = scan.pos; // the rest of the '}' line
            pieceLineStart = false;
            continue;
        }
        if (step != CutStep::kMore) {
            if (passing >= 0) // the block runs to the end of the text
                index.SetAux(static_cast<uint32_t>(passing), static_cast<uint32_t>(index.tokens.size()));
            else
                (void)index.AddPiece(text, held, step == CutStep::kClosed ? cut : mEnd, true, pieceLineStart);
            *levelEnd = step == CutStep::kClosed ? cut : mEnd;
            return true;
        }
        if (passing < 0) {
            const PieceStep added = AddPiecesBefore(index, text, scan, cut, &held, &pieceLineStart, &passing);
            if (added == PieceStep::kClosed) {
                *levelEnd = cut;
                return true;
            }
            if (added == PieceStep::kAstray)
                return false;
        }
        if (passing >= 0)
            held = scan.pos;
        if (!ReadMoreText(&front, held, &have))
            return false;
    }
}

bool YMoxFieldSource::ReadMoreText(uint64_t* front, uint64_t held, uint64_t* have)
{
    const uint64_t kept = *have - held;
    const uint64_t skip = held - *front;
    if (kept + kTextPiece / 2 > mScan.capacity) {
        // Nearly full: more room, the text held moved over.
        const uint64_t capacity = std::max({kTextPiece, 2 * mScan.capacity, kept + kTextPiece});
        if (capacity > SIZE_MAX)
            return false;
        std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[static_cast<size_t>(capacity)]);
        if (!grown)
            return false;
        if (kept != 0)
            std::memcpy(grown.get(), mScan.bytes.get() + skip, static_cast<size_t>(kept));
        mScan.bytes = std::move(grown);
        mScan.capacity = capacity;
    } else if (skip != 0 && kept != 0) {
        std::memmove(mScan.bytes.get(), mScan.bytes.get() + skip, static_cast<size_t>(kept));
    }
    *front = held;
    const uint64_t want = std::min(mScan.capacity - kept, mEnd - *have);
    uint64_t got = 0;
    while (got < want) {
        const size_t r = mStream->ReadAt(static_cast<int64_t>(*have + got), mScan.bytes.get() + kept + got,
                                         static_cast<size_t>(want - got));
        if (r == 0)
            break;
        got += r;
    }
    mStream->ClearError();
    *have += got;
    return got != 0;
}

uint64_t YMoxFieldSource::BlockClose(const YMoxAsciiIndex& scanned, uint32_t open)
{
    const uint32_t close = scanned.Aux(open);
    if (close < scanned.tokens.size() && scanned.Kind(close) == YMoxAsciiIndex::kClose)
        return scanned.tokens[close].offset;
    return kNoClose;
}

const char* YMoxFieldSource::HoldText(uint64_t from, uint64_t to, uint64_t blockStart, uint64_t blockClose,
                                      bool readOn)
{
    if (from > to || !Covers(from, to - from))
        return kCutWhileRead;
    const bool held = mRecordLength != 0 && from >= mRecordStart && to <= mRecordStart + mRecordLength;
    if (!held) {
        if (readOn && mWindowed ? !Hold(from, to - from) : !PinRecord(from, to - from))
            return kCutWhileRead;
        ++mTextReads;
    }
    if (blockStart != 0 &&
        (*At(blockStart - 1) != '{' || (blockClose != kNoClose && *At(blockClose) != '}')))
        return kChangedWhileRead;
    return nullptr;
}

std::shared_ptr<YMoxAsciiIndex> YMoxFieldSource::NestedAsciiIndex(const YMoxAsciiIndex& scanned, uint32_t open,
                                                                  const char** why)
{
    *why = nullptr;
    const uint64_t start = scanned.tokens[open].offset;
    const char* text = reinterpret_cast<const char*>(mData);
    uint64_t end = mEnd;
    if (mWindowed) {
        const uint64_t close = BlockClose(scanned, open);
        if (InPieces(start, close))
            return BlockInPieces(start, close, why);
        *why = HoldText(start - 1, close != kNoClose ? close + 1 : mEnd, start, close);
        if (*why)
            return nullptr;
        text = reinterpret_cast<const char*>(mRecordData);
        end = AtEnd();
    }
    // The index made last serves again while its text is the one held
    // (read again, the text may have changed since).
    if (mNestedIndex && mNestedIndex->start == start && mNestedReads == mTextReads)
        return mNestedIndex;
    mNestedReads = mTextReads;
    // Nobody else holds the last one: its storage (pages already touched)
    // takes the new block's tokens.
    if (!mNestedIndex || mNestedIndex.use_count() > 1)
        mNestedIndex = std::make_shared<YMoxAsciiIndex>();
    if (start <= end)
        mNestedIndex->Build(text, start, end, false);
    else
        mNestedIndex->Build(nullptr, start, start, false);
    return mNestedIndex;
}

std::shared_ptr<YMoxAsciiIndex> YMoxFieldSource::BlockInPieces(uint64_t start, uint64_t close, const char** why)
{
    // The block is where its parent's index found it: its '{' before it,
    // its text ending at the same '}' (or, unclosed, at the end).
    const unsigned char* brace = Get(start - 1, 1);
    if (!brace) {
        *why = kCutWhileRead;
        return nullptr;
    }
    if (*brace != '{') {
        *why = kChangedWhileRead;
        return nullptr;
    }
    auto index = std::make_shared<YMoxAsciiIndex>();
    uint64_t levelEnd = 0;
    if (!IndexInPieces(*index, start, false, &levelEnd)) {
        *why = kCutWhileRead;
        return nullptr;
    }
    if (levelEnd != (close != kNoClose ? close + 1 : mEnd)) {
        *why = kChangedWhileRead;
        return nullptr;
    }
    return index;
}

// --- blocks ---------------------------------------------------------------------------

void YMoxFieldBlock::AddAsciiValues(YMoxFieldOccurrence& occ, uint32_t first, uint32_t end, uint32_t count)
{
    if (occ.count == 0 && occ.length == 0) {
        occ.values = first;
    } else if (occ.length == 0 && occ.recordEnd != first) {
        // Values behind a nested block: the token list moves to mScattered
        // (the occurrence being filled is always the last one, so its list
        // is always the tail of mScattered).
        const uint32_t at = static_cast<uint32_t>(mScattered.size());
        const YMoxAsciiIndex& index = *mIndex;
        for (uint32_t t = occ.values; t < occ.recordEnd; t += index.Kind(t) == YMoxAsciiIndex::kRun ? 2 : 1)
            mScattered.push_back(t);
        occ.values = at;
        occ.length = 1;
    }
    if (occ.length != 0) {
        const YMoxAsciiIndex& index = *mIndex;
        for (uint32_t t = first; t < end; t += index.Kind(t) == YMoxAsciiIndex::kRun ? 2 : 1)
            mScattered.push_back(t);
    }
    occ.recordEnd = end;
    occ.count += count;
}

namespace {

// The end of the values that follow token t (single values and runs taken
// at once, up to the first other token or last); their count into count.
inline uint32_t ValueRunEnd(const YMoxAsciiIndex& index, uint32_t t, uint32_t last, uint32_t& count)
{
    uint32_t run = t;
    count = 0;
    while (run < last) {
        const YMoxAsciiIndex::EKind k = index.Kind(run);
        if (k == YMoxAsciiIndex::kValue || k == YMoxAsciiIndex::kQuoted || k == YMoxAsciiIndex::kQuotedPairs) {
            ++count;
            ++run;
        } else if (k == YMoxAsciiIndex::kRun) {
            count += index.tokens[run + 1].kindAux;
            run += 2;
        } else {
            break;
        }
    }
    return run;
}

} // namespace

bool YMoxFieldBlock::ParseAscii()
{
    uint32_t first = 0, last = 0;
    if (!LocateAsciiTokens(first, last))
        return false;
    ReadAsciiTokens(first, last);
    return true;
}

bool YMoxFieldBlock::LocateAsciiTokens(uint32_t& first, uint32_t& last)
{
    YMoxFieldSource& source = *mImage;
    if (mStart > source.End())
        return Damaged("block starts past the text", mStart);
    // A nested block is a slice of its parent's index: its offset came from
    // a brace of that index. A root block (a section, the header extension)
    // is a slice of the index already made for the text when a brace of it
    // opens the block, else the text is scanned from its start.
    const std::shared_ptr<YMoxAsciiIndex> scanned = mParent ? mParent->mIndex : source.CachedAsciiIndex();
    const int64_t open = scanned ? scanned->FindOpen(mStart) : -1;
    if (open >= 0 && scanned->shallow) {
        // A block of a level indexed alone: indexed now, on its own (its
        // text read first when the file is read through windows; a large
        // one alone too, its fields then read as a top level's are).
        const char* why = nullptr;
        mIndex = source.NestedAsciiIndex(*scanned, static_cast<uint32_t>(open), &why);
        if (!mIndex)
            return Damaged(why, mStart);
        mPinRecords = PinsRecords();
        mBytes = source.At(0);
        first = 0;
        last = static_cast<uint32_t>(mIndex->tokens.size());
    } else if (open >= 0) {
        mIndex = scanned;
        first = static_cast<uint32_t>(open) + 1;
        last = mIndex->Aux(static_cast<uint32_t>(open));
    } else {
        if (mParent)
            return Damaged("block not opened by a brace of its parent's text", mStart);
        mIndex = source.AsciiIndex(mStart);
        if (!mIndex)
            return Damaged(kCutWhileRead, mStart);
        first = 0;
        last = static_cast<uint32_t>(mIndex->tokens.size());
    }
    return true;
}

void YMoxFieldBlock::ReadAsciiTokens(uint32_t first, uint32_t last)
{
    const YMoxAsciiIndex& index = *mIndex;
    const char* text = reinterpret_cast<const char*>(mBytes);

    const char* name = "";
    size_t nameLength = 0;
    std::string unquoted;
    int64_t current = -1; // index of the occurrence being filled in mParsed
    auto startOccurrence = [&]() {
        YMoxFieldOccurrence occ;
        occ.field = FieldFor(name, nameLength);
        ++mFields[occ.field].count;
        mParsed.push_back(occ);
        current = static_cast<int64_t>(mParsed.size()) - 1;
    };
    for (uint32_t t = first; t < last; ++t) {
        const YMoxAsciiIndex::Token& token = index.tokens[t];
        switch (index.Kind(t)) {
        case YMoxAsciiIndex::kName:
        case YMoxAsciiIndex::kQuotedName:
            name = index.NameText(t, text);
            nameLength = index.Aux(t);
            if (index.Kind(t) == YMoxAsciiIndex::kQuotedName && std::memchr(name, '"', nameLength)) {
                unquoted.assign(name, nameLength);
                unquoted.resize(UndoubleQuotes(&unquoted[0], unquoted.size()));
                name = unquoted.data();
                nameLength = unquoted.size();
            }
            startOccurrence();
            break;
        case YMoxAsciiIndex::kValue:
        case YMoxAsciiIndex::kQuoted:
        case YMoxAsciiIndex::kQuotedPairs:
        case YMoxAsciiIndex::kRun: {
            if (current < 0)
                startOccurrence();
            uint32_t count = 0;
            const uint32_t run = ValueRunEnd(index, t, last, count);
            AddAsciiValues(mParsed[static_cast<size_t>(current)], t, run, count);
            t = run - 1;
            break;
        }
        case YMoxAsciiIndex::kOpen:
            if (current < 0)
                startOccurrence();
            mParsed[static_cast<size_t>(current)].nested = token.offset;
            t = index.Aux(t); // past the nested block, onto its '}'
            break;
        default:
            break;
        }
    }
}

namespace {

// Widens [*from, *to) over the text of value token t (a run whole).
inline void TakeValueSpan(const YMoxAsciiIndex& index, uint32_t t, uint64_t* from, uint64_t* to)
{
    const uint64_t at = index.tokens[t].offset;
    const uint64_t n = index.Kind(t) == YMoxAsciiIndex::kRun ? index.tokens[t + 1].offset : index.Aux(t);
    *from = std::min(*from, at);
    *to = std::max(*to, at + n);
}

// Each value token of occurrence occ passed to take (a run once): a slice
// of the index, or (behind a block) listed in scattered.
template <class Take>
void ForEachValueToken(const YMoxAsciiIndex& index, const YMoxFieldOccurrence& occ,
                       const std::vector<uint32_t>& scattered, Take take)
{
    uint32_t values = 0;
    for (uint32_t k = occ.values; values < occ.count; ++k) {
        const uint32_t t = occ.length ? scattered[k] : k;
        take(t);
        const bool run = index.Kind(t) == YMoxAsciiIndex::kRun;
        values += run ? index.tokens[t + 1].kindAux : 1;
        if (!occ.length && run)
            ++k;
    }
}

// Whether value token t, when a run, holds in text the ',' the index
// counted: the text was read again since it was indexed, and a run with
// fewer would be read on past its end.
bool RunAsIndexed(const YMoxAsciiIndex& index, uint32_t t, const char* text)
{
    if (index.Kind(t) != YMoxAsciiIndex::kRun)
        return true;
    const char* p = text + index.tokens[t].offset;
    const auto commas = std::count(p, p + index.tokens[t + 1].offset, ',');
    return static_cast<uint64_t>(commas) + 1 == index.tokens[t + 1].kindAux;
}

} // namespace

bool YMoxFieldBlock::PinSelectedText()
{
    // Only the fields of a level indexed alone are read into the record
    // window; a block below one reads from the window its field filled.
    if (!mIndex || !mIndex->shallow)
        return true;
    const YMoxAsciiIndex& index = *mIndex;
    const YMoxFieldOccurrence& occ = *mSelOcc;
    uint64_t from = UINT64_MAX, to = 0;
    ForEachValueToken(index, occ, mScattered, [&](uint32_t t) { TakeValueSpan(index, t, &from, &to); });
    uint64_t close = YMoxFieldSource::kNoClose;
    if (occ.nested != 0) {
        const int64_t open = index.FindOpen(occ.nested);
        if (open >= 0)
            close = YMoxFieldSource::BlockClose(index, static_cast<uint32_t>(open));
        from = std::min<uint64_t>(from, occ.nested - 1);
        if (mImage->InPieces(occ.nested, close)) {
            // Read in pieces when entered: only its '{' is held now.
            to = std::max<uint64_t>(to, occ.nested);
            close = YMoxFieldSource::kNoClose;
        } else {
            to = std::max(to, close != YMoxFieldSource::kNoClose ? close + 1 : mImage->End());
        }
    }
    if (from > to)
        return true; // a name alone: no text to read
    // Below the top level (a block read in pieces), the fields that follow
    // are read on with this one: each is not read on its own.
    const char* why = mImage->HoldText(from, to, occ.nested, close, mParent != nullptr);
    mBytes = mImage->At(0);
    if (!why) {
        bool same = true;
        const char* text = reinterpret_cast<const char*>(mBytes);
        ForEachValueToken(index, occ, mScattered, [&](uint32_t t) { same = same && RunAsIndexed(index, t, text); });
        if (same)
            return true;
        why = kChangedWhileRead;
    }
    Damaged(why, from, mSelField->name.data(), mSelField->name.size());
    mWindowFault = true;
    Deselect();
    return false;
}

bool YMoxFieldBlock::EnterRun()
{
    if (!mSelOcc || mBinary || mValueIndex >= mSelOcc->count)
        return false;
    if (mRunLeft != 0)
        return true;
    const YMoxAsciiIndex& index = *mIndex;
    const uint32_t t = mSelOcc->length ? mScattered[mSelOcc->values + mTextCursor] : mTextCursor;
    if (index.Kind(t) != YMoxAsciiIndex::kRun)
        return false;
    mTextCursor += mSelOcc->length ? 1 : 2;
    mRunPos = index.tokens[t].offset;
    mRunEnd = mRunPos + index.tokens[t + 1].offset;
    mRunLeft = index.tokens[t + 1].kindAux;
    return true;
}

bool YMoxFieldBlock::NextText(const char** text, uint32_t* length, bool* pairs)
{
    if (!mSelOcc || mBinary || mValueIndex >= mSelOcc->count)
        return false;
    const char* bytes = reinterpret_cast<const char*>(mBytes);
    if (!EnterRun()) {
        // A value of its own.
        const YMoxAsciiIndex& index = *mIndex;
        const uint32_t t = mSelOcc->length ? mScattered[mSelOcc->values + mTextCursor] : mTextCursor;
        mTextCursor += 1;
        *text = bytes + index.tokens[t].offset;
        *length = index.Aux(t);
        if (pairs)
            *pairs = index.Kind(t) == YMoxAsciiIndex::kQuotedPairs;
        ++mValueIndex;
        return true;
    }
    // The next value of the run: up to its ',' or the run's end.
    const char* p = bytes + mRunPos;
    const char* e = bytes + mRunEnd;
    const char* stop = --mRunLeft ? FindComma(p, e) : e;
    *text = p;
    *length = static_cast<uint32_t>(stop - p);
    if (pairs)
        *pairs = false;
    mRunPos += static_cast<uint64_t>(stop - p) + 1;
    ++mValueIndex;
    return true;
}

const char* YMoxFieldBlock::RunComma(const char* p, const char* e)
{
    return FindComma(p, e);
}

uint32_t YMoxFieldBlock::FindCommas(const char* p, const char* e, const char** at, uint32_t max)
{
    uint32_t k = 0;
#if defined(__SSE2__)
    // Sixty-four characters a time while that much text is left, their ','
    // taken from one word.
    while (k < max && e - p >= 64) {
        uint64_t bits = MatchMask64(p, CommaBytes);
        for (; bits != 0 && k < max; bits &= bits - 1)
            at[k++] = p + ybits::CountTrailingZeros64(bits);
        p += 64;
    }
    while (k < max && e - p >= 16) {
        unsigned bits = static_cast<unsigned>(
            _mm_movemask_epi8(CommaBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
        for (; bits != 0 && k < max; bits &= bits - 1)
            at[k++] = p + ybits::CountTrailingZeros32(bits);
        p += 16;
    }
    if (k == max)
        return k;
#endif
    for (; p < e && k < max; ++p)
        if (*p == ',')
            at[k++] = p;
    return k;
}

size_t UndoubleQuotes(char* text, size_t n)
{
    char* q = static_cast<char*>(std::memchr(text, '"', n));
    if (!q)
        return n;
    size_t out = static_cast<size_t>(q - text);
    for (size_t i = out; i < n; ++i) {
        text[out++] = text[i];
        if (text[i] == '"' && i + 1 < n && text[i + 1] == '"')
            ++i;
    }
    return out;
}
