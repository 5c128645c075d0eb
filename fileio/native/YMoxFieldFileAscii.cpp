// ASCII encoding of the field tree: the token index and the level walk.
//
// The text of a section is scanned once, line by line, into a flat index of
// tokens: names (a token followed by ':'), values (followed by a blank, a
// line end or ','), explicit "<position>@" block offsets, and the braces of
// nested blocks, each '{' knowing its '}'. A level is a slice of the index;
// walking it jumps from each '{' to its '}', so every level costs only its
// own tokens. Reading never fails on the text itself: malformed lines give
// odd names or values, a missing closing brace lets the block run to the
// end of the file.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "fileio/native/YMoxFieldBlock.h"
#include "fileio/native/YMoxFileFormat.h"

namespace {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Blanks inside a line (a carriage return counts as one).
inline bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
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

} // namespace

void YMoxAsciiIndex::Build(const char* text, uint64_t from, uint64_t end)
{
    start = from;
    tokens.clear();
    opens.clear();
    longAux.clear();
    std::vector<uint32_t> stack; // open braces not yet closed
    // Look-ahead cache for blanks inside a token: the first look-ahead stop
    // at or after lookFrom is at lookAt.
    uint64_t lookFrom = 0, lookAt = 0;
    bool lookValid = false;
    uint64_t pos = from;
    while (pos < end) {
        // A line: blank and comment lines are skipped.
        while (pos < end && IsBlank(text[pos]))
            ++pos;
        if (pos >= end)
            break;
        if (text[pos] == ';') {
            const void* nl = std::memchr(text + pos, '\n', static_cast<size_t>(end - pos));
            pos = nl ? static_cast<uint64_t>(static_cast<const char*>(nl) - text) + 1 : end;
            continue;
        }
        for (;;) {
            // Most of a file is runs of plain values separated by ',' (the
            // value lists of numbers) and plain names ended by ':': taken
            // here, a run as one token.
            if (pos < end && !kTokenStops.stop[static_cast<unsigned char>(text[pos])]) {
                const uint64_t runStart = pos;
                uint64_t runEnd = pos;
                uint32_t count = 0;
                bool lineDone = false;
                uint64_t j = pos;
                for (;;) {
                    const uint64_t s = j;
                    ++j;
                    while (j < end && !kTokenStops.stop[static_cast<unsigned char>(text[j])])
                        ++j;
                    const char d = j < end ? text[j] : '\n';
                    if (d == ':' && count == 0) {
                        Add(kName, static_cast<uint32_t>(s), static_cast<uint32_t>(j - s));
                        pos = j + 1;
                        break;
                    }
                    if (d == ',' || d == '\n') {
                        ++count;
                        runEnd = j;
                        pos = j + 1;
                        if (d == ',' && pos < end && !kTokenStops.stop[static_cast<unsigned char>(text[pos])]) {
                            j = pos;
                            continue;
                        }
                        lineDone = d == '\n';
                        break;
                    }
                    pos = s; // another delimiter: the general scan takes it
                    break;
                }
                if (count == 1)
                    Add(kValue, static_cast<uint32_t>(runStart), static_cast<uint32_t>(runEnd - runStart));
                else if (count > 1)
                    AddRun(static_cast<uint32_t>(runStart), static_cast<uint32_t>(runEnd - runStart), count);
                if (lineDone)
                    break;
                if (count > 0 || pos != runStart)
                    continue;
            }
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
                const uint32_t t = static_cast<uint32_t>(tokens.size());
                Add(kOpen, static_cast<uint32_t>(pos + 1), 0);
                opens.push_back(t);
                stack.push_back(t);
                ++pos;
                continue;
            }
            if (c == '}') {
                if (stack.empty())
                    return; // the brace that closes the level
                SetAux(stack.back(), static_cast<uint32_t>(tokens.size()));
                stack.pop_back();
                Add(kClose, static_cast<uint32_t>(pos), 0);
                ++pos;
                continue;
            }
            if (c == ':' || c == ',' || c == '@') {
                ++pos; // an empty token
                continue;
            }
            // One token from pos: the quoted content when there is one,
            // else the text up to its delimiter.
            uint64_t j = pos;
            bool quoted = false;
            uint64_t qs = 0, qe = 0;
            bool nonBlank = false;
            char delimiter = ' ';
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
                    // To the closing quote on this line; a backslash escapes
                    // the character after it.
                    uint64_t k = j + 1;
                    while (k < end && text[k] != '"' && text[k] != '\n') {
                        if (text[k] == '\\' && k + 1 < end && text[k + 1] != '\n')
                            ++k;
                        ++k;
                    }
                    if (!quoted) {
                        quoted = true;
                        qs = j + 1;
                        qe = k;
                    }
                    j = k < end && text[k] == '"' ? k + 1 : k;
                    nonBlank = true;
                    continue;
                }
                if (d == '@' || d == ':' || d == ',') {
                    delimiter = d;
                    tokenEnd = j;
                    consume = true;
                    break;
                }
                if (d == ' ' || d == '\t' || d == '\v' || d == '\f') {
                    if (nonBlank) {
                        // An unquoted name may hold blanks: the token runs
                        // on to a ':' that comes before any other stop.
                        if (!lookValid || j + 1 < lookFrom || j + 1 > lookAt) {
                            uint64_t k = j + 1;
                            while (k < end && !kLookStops.stop[static_cast<unsigned char>(text[k])])
                                ++k;
                            lookFrom = j + 1;
                            lookAt = k;
                            lookValid = true;
                        }
                        if (lookAt < end && text[lookAt] == ':') {
                            delimiter = ':';
                            tokenEnd = lookAt;
                            consume = true;
                            break;
                        }
                    }
                }
                // A blank, a line end or a brace: the token ends here.
                tokenEnd = j;
                break;
            }
            if (j >= end && tokenEnd == end)
                delimiter = ' ';
            uint64_t tokenStart = qs;
            uint64_t length = qe - qs;
            if (!quoted) {
                tokenStart = pos;
                length = tokenEnd - pos;
                while (length > 0 && IsBlank(text[tokenStart + length - 1]))
                    --length;
            }
            const uint32_t offset = static_cast<uint32_t>(tokenStart);
            const uint32_t n = static_cast<uint32_t>(length);
            if (delimiter == ':')
                Add(quoted ? kQuotedName : kName, offset, n);
            else if (delimiter == '@')
                Add(kOffset, offset, n);
            else if (length > 0 || quoted)
                Add(quoted ? kQuoted : kValue, offset, n);
            pos = consume ? tokenEnd + 1 : tokenEnd;
            if (pos <= tokenStart && !quoted && length == 0)
                pos = tokenStart + 1; // never stand still
        }
    }
    // Blocks left open run to the end of the text.
    for (uint32_t t : stack)
        SetAux(t, static_cast<uint32_t>(tokens.size()));
}

int64_t YMoxAsciiIndex::FindOpen(uint64_t offset) const
{
    const auto it = std::lower_bound(opens.begin(), opens.end(), offset,
                                     [this](uint32_t t, uint64_t o) { return tokens[t].offset < o; });
    if (it == opens.end() || tokens[*it].offset != offset)
        return -1;
    return *it;
}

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

bool YMoxFieldBlock::ParseAscii()
{
    YMoxFieldSource& source = *mImage;
    if (mStart > source.End())
        return false;
    // A nested block is a slice of its parent's index; a block at any other
    // offset (a root, or an explicit offset token) is scanned from there.
    uint32_t first = 0, last = 0;
    int64_t open = -1;
    if (mParent && mParent->mIndex) {
        open = mParent->mIndex->FindOpen(mStart);
        if (open >= 0)
            mIndex = mParent->mIndex;
    }
    if (open >= 0) {
        first = static_cast<uint32_t>(open) + 1;
        last = mIndex->Aux(static_cast<uint32_t>(open));
    } else {
        if (mParent) {
            mIndex = std::make_shared<YMoxAsciiIndex>();
            mIndex->Build(reinterpret_cast<const char*>(mBytes), mStart, source.End());
        } else {
            mIndex = source.AsciiIndex(mStart);
        }
        last = static_cast<uint32_t>(mIndex->tokens.size());
    }
    const YMoxAsciiIndex& index = *mIndex;
    const char* text = reinterpret_cast<const char*>(mBytes);

    const char* name = "";
    size_t nameLength = 0;
    std::string unescaped;
    int64_t current = -1; // index of the occurrence being filled in mParsed
    auto startOccurrence = [&]() {
        YMoxFieldOccurrence occ;
        occ.field = FieldFor(name, nameLength);
        ++mFields[occ.field].count;
        mParsed.push_back(occ);
        current = static_cast<int64_t>(mParsed.size()) - 1;
    };
    for (uint32_t t = first; t < last && t < index.tokens.size(); ++t) {
        const YMoxAsciiIndex::Token& token = index.tokens[t];
        switch (index.Kind(t)) {
        case YMoxAsciiIndex::kName:
        case YMoxAsciiIndex::kQuotedName:
            name = text + token.offset;
            nameLength = index.Aux(t);
            if (index.Kind(t) == YMoxAsciiIndex::kQuotedName && std::memchr(name, '\\', nameLength)) {
                unescaped.assign(name, nameLength);
                unescaped.resize(UnescapeAsciiText(&unescaped[0], unescaped.size()));
                name = unescaped.data();
                nameLength = unescaped.size();
            }
            startOccurrence();
            break;
        case YMoxAsciiIndex::kValue:
        case YMoxAsciiIndex::kQuoted:
        case YMoxAsciiIndex::kRun: {
            if (current < 0)
                startOccurrence();
            // The values that follow, taken at once.
            uint32_t run = t;
            uint32_t count = 0;
            while (run < last) {
                const YMoxAsciiIndex::EKind k = index.Kind(run);
                if (k == YMoxAsciiIndex::kValue || k == YMoxAsciiIndex::kQuoted) {
                    ++count;
                    ++run;
                } else if (k == YMoxAsciiIndex::kRun && run + 1 < last) {
                    count += index.tokens[run + 1].kindAux;
                    run += 2;
                } else {
                    break;
                }
            }
            AddAsciiValues(mParsed[static_cast<size_t>(current)], t, run, count);
            t = run - 1;
            break;
        }
        case YMoxAsciiIndex::kOffset: {
            if (current < 0)
                startOccurrence();
            uint64_t offset = 0;
            const char* p = text + token.offset;
            const auto r = std::from_chars(p, p + index.Aux(t), offset);
            if (r.ec == std::errc() && offset > 0 && offset <= 0xFFFFFFFFull)
                mParsed[static_cast<size_t>(current)].nested = static_cast<uint32_t>(offset);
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
    return true;
}

bool YMoxFieldBlock::NextText(const char** text, uint32_t* length, bool* quoted)
{
    if (!mSelOcc || mBinary || mValueIndex >= mSelOcc->count)
        return false;
    const char* bytes = reinterpret_cast<const char*>(mBytes);
    if (mRunLeft == 0) {
        const YMoxAsciiIndex& index = *mIndex;
        const uint32_t t = mSelOcc->length ? mScattered[mSelOcc->values + mTextCursor] : mTextCursor;
        const YMoxAsciiIndex::EKind k = index.Kind(t);
        if (k != YMoxAsciiIndex::kRun) {
            mTextCursor += 1;
            *text = bytes + index.tokens[t].offset;
            *length = index.Aux(t);
            if (quoted)
                *quoted = k == YMoxAsciiIndex::kQuoted;
            ++mValueIndex;
            return true;
        }
        mTextCursor += mSelOcc->length ? 1 : 2;
        mRunPos = index.tokens[t].offset;
        mRunEnd = mRunPos + index.tokens[t + 1].offset;
        mRunLeft = index.tokens[t + 1].kindAux;
    }
    // The next value of the run: up to its ',' or the run's end.
    const char* p = bytes + mRunPos;
    const char* e = bytes + mRunEnd;
    const char* comma = --mRunLeft ? static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(e - p))) : nullptr;
    const char* stop = comma ? comma : e;
    *text = p;
    *length = static_cast<uint32_t>(stop - p);
    if (quoted)
        *quoted = false;
    mRunPos += static_cast<uint64_t>(stop - p) + 1;
    ++mValueIndex;
    return true;
}

size_t UnescapeAsciiText(char* text, size_t n)
{
    char* b = static_cast<char*>(std::memchr(text, '\\', n));
    if (!b)
        return n;
    size_t out = static_cast<size_t>(b - text);
    for (size_t i = out; i < n; ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < n) {
            const char e = text[i + 1];
            if (e == '"' || e == '\\' || e == 'n' || e == 'r') {
                c = e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                ++i;
            }
        }
        text[out++] = c;
    }
    return out;
}
