// ASCII encoding of the field tree: the block tokenizer and the text writer.
//
// On reading, a block's own lines are gathered into one text in which each
// nested block is reduced to its name, its values and an offset token
// ("<position>@", the file position just after its '{'), so every level
// reads only its own lines; the text is then cut into names and values.
// Reading never fails on the text itself: malformed lines give odd names or
// values, a missing closing brace lets the block run to the end of the file.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "fileio/native/YMoxFieldBlock.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileFormat.h"

namespace {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Characters that end a plain run inside a token: quotes, delimiters, line
// ends and blanks.
struct TokenStops {
    bool stop[256] = {};
    constexpr TokenStops()
    {
        for (unsigned char c : {'"', '@', ':', ',', '\n', '\r', ' ', '\t', '\v', '\f'})
            stop[c] = true;
    }
};
constexpr TokenStops kTokenStops;

// Position of the quote that closes a string opened before from (n when
// there is none); a backslash escapes the character after it.
size_t ClosingQuote(const char* text, size_t from, size_t n)
{
    for (size_t k = from; k < n; ++k) {
        if (text[k] == '"')
            return k;
        if (text[k] == '\\')
            ++k; // the escaped character
    }
    return n;
}

// Undoes the escapes of a string's text in place: \" \\ \n \r. Any other
// backslash stands for itself. Returns the new length.
size_t UnescapeInPlace(char* text, size_t n)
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

} // namespace

void YMoxFieldBlock::GatherAsciiText()
{
    YMoxFieldSource& source = *mImage;
    const uint64_t end = source.End();
    uint64_t pos = mStart;
    int depth = 0;
    char number[24];
    constexpr uint64_t kLinePiece = 4096;
    while (pos < end) {
        // One line, with its line feed; a line longer than a piece is
        // gathered into the carry buffer.
        const uint64_t available = std::min<uint64_t>(end - pos, kLinePiece);
        const char* line = reinterpret_cast<const char*>(source.Get(pos, available));
        if (!line)
            return;
        const void* nl = std::memchr(line, '\n', static_cast<size_t>(available));
        size_t lineLength;
        if (nl) {
            lineLength = static_cast<size_t>(static_cast<const char*>(nl) - line) + 1;
        } else if (available == end - pos) {
            lineLength = static_cast<size_t>(available);
        } else {
            mCarry.assign(line, static_cast<size_t>(available));
            uint64_t q = pos + available;
            while (q < end) {
                const uint64_t piece = std::min<uint64_t>(end - q, kLinePiece);
                const char* c = reinterpret_cast<const char*>(source.Get(q, piece));
                if (!c)
                    break;
                const void* cnl = std::memchr(c, '\n', static_cast<size_t>(piece));
                const size_t take = cnl ? static_cast<size_t>(static_cast<const char*>(cnl) - c) + 1
                                        : static_cast<size_t>(piece);
                mCarry.append(c, take);
                q += take;
                if (cnl)
                    break;
            }
            line = mCarry.data();
            lineLength = mCarry.size();
        }
        const uint64_t linePos = pos;
        pos += lineLength;

        size_t s = 0;
        while (s < lineLength && IsBlank(line[s]))
            ++s;
        if (s == lineLength || line[s] == ';')
            continue;

        size_t cur = s;
        // Most lines hold no brace at all.
        if (!std::memchr(line + s, '{', lineLength - s) && !std::memchr(line + s, '}', lineLength - s)) {
            if (depth == 0) {
                mText += ' ';
                mText.append(line + s, lineLength - s);
            }
            continue;
        }
        for (;;) {
            // First brace outside a quoted string in the remaining text.
            size_t brace = lineLength;
            bool inString = false;
            for (size_t k = cur; k < lineLength; ++k) {
                const char c = line[k];
                if (c == '"')
                    inString = !inString;
                else if (inString && c == '\\' && k + 1 < lineLength)
                    ++k; // an escaped character of a string
                else if (!inString && (c == '{' || c == '}')) {
                    brace = k;
                    break;
                }
            }
            if (brace == lineLength) {
                if (depth == 0) {
                    mText += ' ';
                    mText.append(line + cur, lineLength - cur);
                }
                break;
            }
            if (line[brace] == '}') {
                // Text before the block's own closing brace on the same line
                // ("Inner: 1 { Deep: 9 }") still belongs to the block.
                if (depth == 0 && brace > cur) {
                    mText += ' ';
                    mText.append(line + cur, brace - cur);
                    mText += '\n';
                }
                --depth;
                if (depth < 0)
                    return; // the block's own closing brace
            } else {
                if (depth == 0) {
                    mText += ' ';
                    mText.append(line + cur, brace - cur);
                    mText += ' ';
                    const auto r = std::to_chars(number, number + sizeof number,
                                                 static_cast<unsigned long long>(linePos + brace + 1));
                    mText.append(number, r.ptr);
                    mText += '@';
                }
                ++depth;
            }
            cur = brace + 1;
        }
    }
}

inline void YMoxFieldBlock::AddAsciiToken(size_t offset, size_t length)
{
    mTokens.push_back(static_cast<uint32_t>(offset));
    mTokenLengths.push_back(static_cast<uint32_t>(length));
}

bool YMoxFieldBlock::ParseAscii()
{
    if (mStart > mImage->End())
        return false;
    // Work areas of a block left earlier are used again.
    mImage->TakeText(&mText, &mTokens, &mTokenLengths);
    GatherAsciiText();
    const std::string& text = mText;
    const size_t n = text.size();

    int field = -1; // field of the current occurrence
    int occurrence = -1;
    std::string currentName;
    // Cached look-ahead for blanks inside a token: the first of ':', line
    // end, '"', ',', '@' or the end of the text at or after lookFrom.
    size_t lookFrom = 0, lookAt = 0;
    bool lookValid = false;

    auto startOccurrence = [&](const char* name, size_t length) {
        YMoxFieldEntry& f = FieldFor(name, length);
        field = static_cast<int>(&f - mFields.data());
        YMoxFieldOccurrence occ;
        occ.values = static_cast<uint32_t>(mTokens.size());
        f.occurrences.push_back(occ);
        occurrence = static_cast<int>(f.occurrences.size()) - 1;
    };
    auto ensureOccurrence = [&]() {
        if (occurrence < 0)
            startOccurrence(currentName.data(), currentName.size());
    };

    size_t i = 0;
    for (;;) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            break;

        size_t j = i;
        bool quoted = false;
        size_t qs = 0, qe = 0;
        bool nonBlank = false;
        char delimiter = ' ';
        size_t tokenEnd = n;
        while (j < n) {
            // A run of plain characters.
            if (!kTokenStops.stop[static_cast<unsigned char>(text[j])]) {
                do
                    ++j;
                while (j < n && !kTokenStops.stop[static_cast<unsigned char>(text[j])]);
                nonBlank = true;
                if (j >= n)
                    break;
            }
            const char c = text[j];
            if (c == '"') {
                const size_t k = ClosingQuote(text.data(), j + 1, n);
                if (!quoted) {
                    quoted = true;
                    qs = j + 1;
                    qe = k;
                }
                j = k < n ? k + 1 : n;
                nonBlank = true;
                continue;
            }
            if (c == '@' || c == ':' || c == ',') {
                delimiter = c;
                tokenEnd = j;
                break;
            }
            if (c == '\n' || c == '\r') {
                tokenEnd = j;
                break;
            }
            if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
                if (nonBlank) {
                    // An unquoted name may hold blanks: the token runs on to
                    // a ':' that comes before any other delimiter.
                    if (!lookValid || j + 1 < lookFrom || j + 1 > lookAt) {
                        size_t k = j + 1;
                        while (k < n) {
                            const char d = text[k];
                            if (d == ':' || d == '\n' || d == '\r' || d == '"' || d == ',' || d == '@')
                                break;
                            ++k;
                        }
                        lookFrom = j + 1;
                        lookAt = k;
                        lookValid = true;
                    }
                    if (lookAt < n && text[lookAt] == ':') {
                        delimiter = ':';
                        tokenEnd = lookAt;
                        break;
                    }
                }
                tokenEnd = j;
                break;
            }
        }
        if (j >= n && tokenEnd == n)
            delimiter = ' ';

        const char* token;
        size_t length;
        if (quoted) {
            token = text.data() + qs;
            length = UnescapeInPlace(&mText[qs], qe - qs);
        } else {
            token = text.data() + i;
            length = tokenEnd - i;
            while (length > 0 && IsBlank(token[length - 1]))
                --length;
            if (length == 0) {
                i = tokenEnd + 1; // a delimiter right at the scan position
                continue;
            }
        }

        if (delimiter == ':') {
            currentName.assign(token, length);
            startOccurrence(token, length);
        } else if (delimiter == '@') {
            ensureOccurrence();
            uint64_t offset = 0;
            const auto r = std::from_chars(token, token + length, offset);
            if (r.ec == std::errc() && offset > 0 && offset <= 0xFFFFFFFFull)
                mFields[field].occurrences[occurrence].nested = static_cast<uint32_t>(offset);
        } else if (length > 0 || quoted) {
            ensureOccurrence();
            AddAsciiToken(static_cast<size_t>(token - text.data()), length);
            ++mFields[field].occurrences[occurrence].count;
        }
        i = tokenEnd + 1;
    }
    // Value texts are read in place: each ends at its delimiter, closing
    // quote or trailing blank, which becomes its terminator.
    char* data = &mText[0];
    for (size_t t = 0; t < mTokens.size(); ++t)
        data[mTokens[t] + mTokenLengths[t]] = '\0';
    return true;
}
