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
//
// A plain file is read through windows. Binary records, at every depth,
// are parsed and read through the record window, which holds the part of
// the file being read (a record's header and values, the records of the
// block being parsed) and is filled again as the reader moves on; so a
// top-level record as large as the file (one block holding every object)
// never needs more memory than its largest field. The top level of an
// ASCII text is indexed piece by piece (each piece cut where a line ends
// outside any block, a block reaching past the text read passed over to its
// '}'), keeping a copy of its names; a top-level field's text (its values
// and its block) is read into the record window when the field is
// selected, and its block is indexed from there. A block larger than a
// record piece is not read whole: it is indexed piece by piece as the top
// level is, and its fields are read as a top level's are, at any depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/YIOBuffer.h"
#include "platform/PageBlock.h"

class YMoxStream;

// Why a read through windows failed: the file was shortened, or changed,
// since it was opened or parsed.
constexpr char kCutWhileRead[] = "file cut short while read";
constexpr char kChangedWhileRead[] = "file changed while read";

// The offset past the last byte a source may hold. The token index of an
// ASCII text and the occurrences of a block keep offsets, lengths and
// token numbers in 32 bits, so no position of a source may pass this: a
// file is read through a stream whose positions stop at 2^31 - 1 (a larger
// file is refused when loaded), and a longer buffer is refused whole.
constexpr uint64_t kMaxSourceEnd = UINT32_MAX;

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
    // The file offset (32 bits: no source reaches past kMaxSourceEnd);
    // length (or, for kOpen, the matching close) in the low 29 bits, the
    // kind in the high 3; a length that does not fit is kept in longAux.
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
    // Shallow, in pieces: Begin, then Add for each piece of text, in order,
    // each starting where a line starts outside any nested block (lineStart;
    // else inside a line, as the text of a block and the rest of a line
    // behind a '}' do) and holding whole every block it opens, but for a
    // last '{' left open (its '}' found and added by the caller); the last
    // piece runs to the end of the text. False when the piece holds the
    // brace that closes the level (nothing follows). Names are copied as
    // they are indexed, so the text of a piece is not needed once it is
    // added.
    void BeginPieces(uint64_t from);
    [[nodiscard]] bool AddPiece(const char* text, uint64_t from, uint64_t end, bool last, bool lineStart);
    // The text of name token t: from the copies of an index made in pieces,
    // else text[offset].
    const char* NameText(uint32_t t, const char* text) const
    {
        return ownNames ? names.data() + nameAt[t] : text + tokens[t].offset;
    }
    // Index of the kOpen token whose block starts at offset; -1 when none.
    int64_t FindOpen(uint64_t offset) const;
    std::vector<uint32_t> opens; // kOpen token indices in text order
    // Made in pieces: the names' text, name token t at names[nameAt[t]].
    bool ownNames = false;
    std::string names;
    std::vector<uint32_t> nameAt;
    // Made in pieces: the '{' and '}' offsets of the level's blocks whose
    // braces the scan for cuts matched ahead of the piece being added, as
    // pairs in text order, so that a piece passes over them without
    // matching their braces again; the next pair to look at.
    std::vector<uint64_t> matched;
    size_t matchedNext = 0;

private:
    // Indexes text[from, end), after the tokens already held; false when
    // a brace closes the level. Open blocks are closed at last.
    bool Scan(const char* text, uint64_t from, uint64_t end, bool lineStart, bool last);
    std::vector<uint32_t> openStack; // open braces not yet closed
};

// Turns each doubled quote of a quoted ASCII text's content into one quote,
// in place. Returns the new length.
size_t UndoubleQuotes(char* text, size_t n);

// The bytes of a file (or of its enciphered part) from a base offset on.
// Bytes are read into memory the source owns, so that nothing done to the
// file by others later (shortened, replaced, renamed) can fault a read.
//
// Whole: the bytes of a caller's buffer and of deciphered files are held
// in one piece; pointers returned by Get and At stay valid
// until Refresh; those of bytes lent (Lend), until the source dies.
//
// Windowed (a plain file read through its open file): only pieces are
// held, in two windows whose storage serves piece after piece. The scan
// window serves Get and the index of an ASCII top level (piece by piece): a
// pointer from it stays valid until the next Get. The record window serves
// binary blocks (Hold: the records of the block being parsed, the value
// list being read), so that a binary read touches no more fresh memory than
// a piece or its largest field; and, of ASCII text, the values and block
// of a field of a level indexed alone (HoldText; a block read in pieces
// only by its '{'), which everything read below that field refers to. At
// refers to the record window until it is filled again or grown.
// Bytes read again are checked again by their reader, as the file may
// have changed: RecordReads tells whether they were. Bytes kept in the
// record window when it grows for a record of the block being parsed
// (HoldParsed) are not read again, and the grow is no new fill.
class YMoxFieldSource {
public:
    // Over a caller's buffer (borrowed); not loaded (no bytes) when it is
    // longer than kMaxSourceEnd.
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
    // Windowed: the n bytes at offset in the record window, which is filled
    // from offset on when it does not hold them all (with a large piece when
    // the reader moves on through the file, a small one when it jumps back
    // or far ahead, a header piece when skipping: the caller passes over
    // large stretches between its reads; grown to n when n is larger). Null
    // when they cannot all be read. The pointer, and At, stay valid until
    // the window is filled again or grown (HoldParsed).
    const unsigned char* Hold(uint64_t offset, uint64_t n, bool skipping = false)
    {
        if (IsHeld(offset, n))
            return mRecordData + offset;
        return Refill(offset, n, skipping, kKeepNone);
    }
    // Hold for the parse of a binary block whose first record starts at
    // block: for a record too large for a piece, when the window holds the
    // block's bytes up to the record (or into it), they are kept, at most a
    // header piece before the record,
    // moved to the front of the window's storage, and only the bytes past
    // them are read. Kept bytes are not read again, so the grow is no new
    // fill (RecordReads unchanged): checks of them stay good. Under one
    // count no byte is ever read twice, as a grow reads only past the
    // bytes held. Every pointer into the window moves. A record larger
    // than a piece is read with a scan piece past it: the small records
    // after it are held with it.
    [[nodiscard]] const unsigned char* HoldParsed(uint64_t offset, uint64_t n, bool skipping, uint64_t block)
    {
        if (IsHeld(offset, n))
            return mRecordData + offset;
        return Refill(offset, n, skipping, block);
    }
    // A reader that passes over a nested block at least this long before
    // its next record skips: it reads only that record's header piece.
    static constexpr uint64_t kHeaderPiece = 4 << 10;
    // The piece read for a record's header when the reader skips: its
    // header, the longest name and a short value list (an object's name and
    // class) in one read, little more copied than the record needs.
    static constexpr uint64_t kSkipPiece = 1 << 10;
    // The top-level record being read, [start, end): when it is no larger
    // than a piece (HeldWhole), Hold fills the window with all of it, so
    // that it is read once and then held as a whole.
    static bool HeldWhole(uint64_t n) { return n <= kRecordPiece; }
    void SetTopRecord(uint64_t start, uint64_t end)
    {
        mTopStart = start;
        mTopEnd = end;
    }
    // Counts the fills of the record window (never 0): each byte found in
    // it under one count was read once and not read again since (a grow
    // keeps the bytes held and reads only past them).
    uint64_t RecordReads() const { return mRecordReads; }
    // Whether the record window holds exactly [offset, offset + n).
    bool IsPinned(uint64_t offset, uint64_t n) const
    {
        return mWindowed && mRecordLength != 0 && mRecordStart == offset && mRecordLength == n;
    }

    // The shallow token index of the ASCII level that starts at start: made
    // on first use and kept for the blocks that follow. Windowed, the text
    // is read in pieces; null when it can no longer be read whole.
    std::shared_ptr<YMoxAsciiIndex> AsciiIndex(uint64_t start);
    // The shallow index made last, if any.
    const std::shared_ptr<YMoxAsciiIndex>& CachedAsciiIndex() const { return mIndex; }
    // The token index of the block opened by token open of the shallow
    // index scanned. Full (every level under it included) unless the block
    // is read in pieces (InPieces): then shallow, made as the top level's
    // is, its braces checked against those scanned. Windowed, the text of a
    // full one is read into the record window first (unless it is held
    // there) and its braces checked. Null, *why set, when that fails. The
    // full one made last is kept; its storage is used again for the next
    // block once no block holds it any more.
    std::shared_ptr<YMoxAsciiIndex> NestedAsciiIndex(const YMoxAsciiIndex& scanned, uint32_t open,
                                                     const char** why);
    // Whether the block whose text starts at start and is closed at close
    // (kNoClose: none) is indexed in pieces, its text never held whole:
    // read through windows, larger than a record piece.
    bool InPieces(uint64_t start, uint64_t close) const
    {
        const uint64_t end = close != kNoClose ? close : mEnd;
        return mWindowed && end > start && !HeldWhole(end - start);
    }
    // Windowed: makes the record window hold text[from, to) (read again
    // unless it holds it already) and checks the braces of the block whose
    // text starts at blockStart (0: none; its '}' at blockClose, kNoClose
    // when it runs to the end). With readOn, the text after it is read
    // with it (as Hold reads records): a level below the top read in pieces
    // then finds the fields that follow, selected in turn, held. Null when
    // done, else why not.
    static constexpr uint64_t kNoClose = UINT64_MAX;
    [[nodiscard]] const char* HoldText(uint64_t from, uint64_t to, uint64_t blockStart, uint64_t blockClose,
                                       bool readOn = false);
    // Offset of the '}' that closes the block opened by token open of a
    // shallow index (kNoClose when none does).
    static uint64_t BlockClose(const YMoxAsciiIndex& scanned, uint32_t open);

private:
    [[nodiscard]] bool Load();
    [[nodiscard]] bool LoadWindowed(uint64_t end);
    // Windowed: the shallow index of the level from start (at a line start,
    // or inside the line of a block's '{'), read piece by piece through the
    // scan window, and the offset past its text (past the '}' closing it);
    // false when the text cannot be read.
    [[nodiscard]] bool IndexInPieces(YMoxAsciiIndex& index, uint64_t start, bool lineStart, uint64_t* levelEnd);
    // NestedAsciiIndex of a block read in pieces.
    std::shared_ptr<YMoxAsciiIndex> BlockInPieces(uint64_t start, uint64_t close, const char** why);
    // Reads more of the text into the scan window, which holds the text
    // from *front to *have: [held, *have) is kept (moved to its front, so
    // *front becomes held), its storage grown when nearly full. False when
    // nothing more could be read.
    [[nodiscard]] bool ReadMoreText(uint64_t* front, uint64_t held, uint64_t* have);
    static constexpr uint64_t kTextPiece = 256 << 10;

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
        unsigned char* Data() const { return bytes.get(); }
        // New storage of capacity bytes in place of the old; false (none
        // held) when there is no memory for it.
        bool Replace(uint64_t capacity);
    };
    // The record window: an I/O buffer, which the next file's buffers (an
    // output buffer, say) take again once it is given back.
    struct BufferWindow {
        YIOBuffer bytes;
        uint64_t capacity = 0;
        unsigned char* Data() const { return bytes.Data(); }
        bool Replace(uint64_t capacity);
    };
    template <class W> uint64_t ReadWindow(W& window, uint64_t offset, uint64_t n);
    static constexpr uint64_t kScanPiece = 16 << 10;
    bool IsHeld(uint64_t offset, uint64_t n) const
    {
        return mRecordData && offset >= mRecordStart && offset - mRecordStart <= mRecordLength &&
               n <= mRecordLength - (offset - mRecordStart);
    }
    // Hold when the record window does not hold the bytes; keepFrom: held
    // bytes from there on may be kept (HoldParsed), kKeepNone: none.
    static constexpr uint64_t kKeepNone = UINT64_MAX;
    [[nodiscard]] const unsigned char* Refill(uint64_t offset, uint64_t n, bool skipping, uint64_t keepFrom);
    // Refill that keeps the held bytes [keep, held end) and reads on up to
    // end; null (nothing held) when there is no memory for the grown
    // window or the n bytes at offset cannot all be read.
    [[nodiscard]] const unsigned char* GrowRecord(uint64_t keep, uint64_t offset, uint64_t n, uint64_t end);
    // Reads up to n bytes at offset into out; the count read.
    uint64_t ReadInto(unsigned char* out, uint64_t offset, uint64_t n);
    // The record window's piece while the reader moves on through the file:
    // large enough that the system call is paid rarely, small enough to stay
    // in the processor's caches while its bytes are parsed and read. A
    // top-level record up to this size is held whole.
    static constexpr uint64_t kRecordPiece = 1 << 20;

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
    // Windowed text: the reads of text into the record window (HoldText),
    // and how many there were when mNestedIndex was made.
    uint64_t mTextReads = 0;
    uint64_t mNestedReads = 0;
    bool mLoaded = true;

    // Windowed reading.
    bool mWindowed = false;
    Window mScan;
    uint64_t mScanStart = 0;
    uint64_t mScanLength = 0; // 0: nothing held
    BufferWindow mRecord;
    uint64_t mRecordStart = 0;
    uint64_t mRecordLength = 0;
    const unsigned char* mRecordData = nullptr; // the record window's byte at offset 0
    uint64_t mRecordReads = 1;
    uint64_t mTopStart = 0; // SetTopRecord
    uint64_t mTopEnd = 0;
    std::vector<std::unique_ptr<unsigned char[]>> mLentCopies; // bytes lent from windows
};
