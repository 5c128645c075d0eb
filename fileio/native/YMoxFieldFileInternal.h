// What the field file's own sources share and nobody else sees: the bytes
// of a file being read (YMoxFieldSource) and the token index of an ASCII
// text. Private to fileio/native/.
//
// The bytes of a file are held once, in one piece, by a YMoxFieldSource
// shared by every block of the file: a copy of the file read through the
// open stream, the caller's buffer, or (encrypted files) the deciphered
// bytes. Blocks refer to names and values by file offset, so parsing copies
// no value.
//
// ASCII text is scanned into flat indexes of tokens (names, values,
// braces). The top level of a text is indexed alone: its nested blocks are
// only passed over (their braces matched), each kept as a '{' token and its
// '}'. A block of the top level, when entered, gets an index of its own
// text, in which every deeper level is a slice, each nested block a jump
// over its slice; the storage of that index serves the next such block.
// So only the tokens of one top-level block are held at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/PageBlock.h"

class YMoxStream;

// The flat token index of an ASCII text (see YMoxFieldFileAscii.cpp).
struct YMoxAsciiIndex {
    enum EKind : uint32_t {
        kName = 0,        // a name (the token before ':')
        kValue = 1,       // an unquoted value
        kQuoted = 2,      // a quoted value (its content)
        kQuotedPairs = 3, // a quoted value whose content holds doubled quotes
        kOpen = 4,        // '{': offset just past it; aux the index of its '}'
        kClose = 5,       // '}'
        kQuotedName = 6,  // a quoted name (its content, quotes still doubled)
        kRun = 7,         // plain values separated by ',' on one line; the next
                          // token holds the run's text length and value count
    };
    // Length (or, for kOpen, the matching close) in the low 29 bits, the
    // kind in the high 3; a length that does not fit is kept in mLong.
    static constexpr uint32_t kAuxBits = 29;
    static constexpr uint32_t kAuxMask = (1u << kAuxBits) - 1;
    struct Token {
        uint32_t offset;
        uint32_t kindAux;
    };
    uint64_t start = 0;
    // The level at start alone: its nested blocks are passed over, each a
    // kOpen token right before its kClose (none when the block runs to the
    // end of the text).
    bool shallow = false;
    std::vector<Token> tokens;
    std::unordered_map<uint32_t, uint32_t> longAux; // token index -> aux that did not fit

    EKind Kind(uint32_t t) const { return static_cast<EKind>(tokens[t].kindAux >> kAuxBits); }
    uint32_t Aux(uint32_t t) const
    {
        const uint32_t a = tokens[t].kindAux & kAuxMask;
        return a != kAuxMask ? a : longAux.at(t);
    }
    void Add(EKind kind, uint32_t offset, uint32_t aux)
    {
        if (aux >= kAuxMask) {
            longAux[static_cast<uint32_t>(tokens.size())] = aux;
            aux = kAuxMask;
        }
        Push(offset, (static_cast<uint32_t>(kind) << kAuxBits) | aux);
    }
    // A run of count plain values: the text [offset, offset + length).
    void AddRun(uint32_t offset, uint32_t length, uint32_t count)
    {
        Push(offset, static_cast<uint32_t>(kRun) << kAuxBits);
        Push(length, count);
    }
    // Written in place field by field: a token made on the stack and
    // copied whole is read back before its two halves have left the store
    // buffer, which stalls every push.
    void Push(uint32_t offset, uint32_t kindAux)
    {
        Token& t = tokens.emplace_back();
        t.offset = offset;
        t.kindAux = kindAux;
    }
    void SetAux(uint32_t t, uint32_t aux)
    {
        const uint32_t kind = tokens[t].kindAux & ~kAuxMask;
        if (aux >= kAuxMask) {
            longAux[t] = aux;
            aux = kAuxMask;
        }
        tokens[t].kindAux = kind | aux;
    }
    // Scans text[start, end) (positions relative to the file) up to the
    // brace that closes the level begun at start, or the end; with
    // onlyThisLevel, nested blocks are passed over (shallow).
    void Build(const char* text, uint64_t start, uint64_t end, bool onlyThisLevel);
    // Index of the kOpen token whose block starts at offset; -1 when none.
    int64_t FindOpen(uint64_t offset) const;
    std::vector<uint32_t> opens; // kOpen token indices in text order
};

// Turns each doubled quote of a quoted ASCII text's content into one quote,
// in place. Returns the new length.
size_t UndoubleQuotes(char* text, size_t n);

// The bytes of a file (or of its enciphered part) from a base offset on.
// Bytes are read into memory the source owns, so that nothing done to the
// file by others later (shortened, replaced, renamed) can fault a read.
//
// Whole: the bytes of a caller's buffer, of deciphered files and of ASCII
// text are held in one piece; pointers returned by Get and At stay valid
// until Refresh; those of bytes lent (Lend), until the source dies.
//
// Windowed (a plain file read through its open file): only pieces are
// held, in two windows whose storage serves piece after piece, so that a
// read of any size touches no more fresh memory than its largest top-level
// record. The scan window serves Get and the parse of top levels: a pointer
// from it stays valid until the next Get. The record window holds the
// top-level record being read (PinRecord): At and everything read below
// that record refer to it until the next PinRecord. Bytes read again for a
// record are checked again by its reader, as the file may have changed.
class YMoxFieldSource {
public:
    // Over a caller's buffer (borrowed).
    YMoxFieldSource(const unsigned char* data, uint64_t size);
    // Over a stream (borrowed), from base to the stream's end. direct: the
    // stream reads the file's bytes unchanged, so they are read from its
    // open file at their positions; else in order through the stream
    // (deciphered on the way).
    YMoxFieldSource(YMoxStream* stream, uint64_t base, bool direct);
    YMoxFieldSource(const YMoxFieldSource&) = delete;
    YMoxFieldSource& operator=(const YMoxFieldSource&) = delete;

    // Takes the file again (after writes). False when it cannot be read:
    // the source then holds no bytes.
    [[nodiscard]] bool Refresh();
    // A windowed source reads the whole file now and holds it from then on
    // (ASCII text is indexed whole). False when it cannot be read.
    [[nodiscard]] bool MakeWhole();
    bool IsWindowed() const { return mWindowed; }
    // The n bytes at p (of this source) for the caller to keep: they stay
    // in place, unchanged, until the source dies (also past Refresh).
    const unsigned char* Lend(const unsigned char* p, size_t n);
    // False when the file's bytes could not be read (the source is empty).
    bool IsLoaded() const { return mLoaded; }
    uint64_t Base() const { return mBase; }
    uint64_t End() const { return mEnd; }
    bool Covers(uint64_t offset, uint64_t n) const
    {
        return offset >= mBase && offset <= mEnd && n <= mEnd - offset;
    }
    // n bytes at the offset; null when they are not all in the source (or,
    // windowed, can no longer be read).
    const unsigned char* Get(uint64_t offset, uint64_t n)
    {
        if (!Covers(offset, n))
            return nullptr;
        return mWindowed ? Scan(offset, n) : mData + offset;
    }
    // The byte at offset, unchecked: callers check Covers (windowed: that
    // the offset lies in the record window).
    const unsigned char* At(uint64_t offset) const { return (mWindowed ? mRecordData : mData) + offset; }
    // Offset past the bytes At reaches: the end of the record window, or of
    // the source.
    uint64_t AtEnd() const { return mWindowed ? mRecordStart + mRecordLength : mEnd; }
    // Windowed: makes the record window hold the n bytes at offset (read
    // again unless it holds exactly those); false when they cannot all be
    // read. Whole: true when they are in the source.
    [[nodiscard]] bool PinRecord(uint64_t offset, uint64_t n);
    // Whether the record window holds exactly [offset, offset + n).
    bool IsPinned(uint64_t offset, uint64_t n) const
    {
        return mWindowed && mRecordLength != 0 && mRecordStart == offset && mRecordLength == n;
    }

    // The shallow token index of the ASCII level that starts at start: made
    // on first use and kept for the blocks that follow.
    std::shared_ptr<YMoxAsciiIndex> AsciiIndex(uint64_t start);
    // The shallow index made last, if any.
    const std::shared_ptr<YMoxAsciiIndex>& CachedAsciiIndex() const { return mIndex; }
    // The full token index of the block whose text starts at start (just
    // past its '{'), every level under it included. The one made last is
    // kept; its storage is used again for the next block once no block
    // holds it any more.
    std::shared_ptr<YMoxAsciiIndex> NestedAsciiIndex(uint64_t start);

private:
    [[nodiscard]] bool Load();
    [[nodiscard]] bool LoadWindowed(uint64_t end);

    // Reads [mBase, end) into mBytes; the count of bytes past mBase read.
    uint64_t ReadDirect(uint64_t end);
    uint64_t ReadInOrder(uint64_t end);
    // Windowed: the scan window holding the n bytes at offset (read with
    // at least kScanPiece bytes when it must be read); null when they
    // cannot all be read.
    const unsigned char* Scan(uint64_t offset, uint64_t n);
    // Reads up to n bytes at offset into a window's storage (grown to hold
    // them); the count read.
    struct Window {
        std::unique_ptr<unsigned char[]> bytes;
        uint64_t capacity = 0;
    };
    uint64_t ReadWindow(Window& window, uint64_t offset, uint64_t n);
    static constexpr uint64_t kScanPiece = 16 << 10;

    YMoxStream* mStream = nullptr; // borrowed; null for a memory source
    bool mDirect = false;
    uint64_t mBase = 0;
    uint64_t mEnd = 0;
    const unsigned char* mData = nullptr; // the byte at offset 0 (those below mBase unused)
    platform::PageBlock mBytes;           // the file's bytes, read from the stream
    std::vector<platform::PageBlock> mRetired; // earlier bytes that were lent
    bool mLent = false;                   // mBytes were lent (MarkLent)
    std::shared_ptr<YMoxAsciiIndex> mIndex;
    std::shared_ptr<YMoxAsciiIndex> mNestedIndex;
    bool mLoaded = true;

    // Windowed reading.
    bool mWindowed = false;
    Window mScan;
    uint64_t mScanStart = 0;
    uint64_t mScanLength = 0; // 0: nothing held
    Window mRecord;
    uint64_t mRecordStart = 0;
    uint64_t mRecordLength = 0;
    const unsigned char* mRecordData = nullptr; // the record window's byte at offset 0
    std::vector<std::unique_ptr<unsigned char[]>> mLentCopies; // bytes lent from windows
};
