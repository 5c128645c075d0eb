// Parsed blocks of a native file (private to the field file).
//
// A block is one level of the field tree as read from a file: its fields by
// name, each with its occurrences in file order, and the read cursors. Only
// one path of blocks, from a section's root to the current block, is parsed
// at a time; a child is parsed when it is entered and freed when it is left.
//
// The bytes of a file are read once into a YMoxFieldImage shared by every
// block of the file; occurrences refer to their values by file offset, so
// parsing copies no value. Every offset, length and count read from the
// file is checked against the bytes that are really there before use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class YMoxStream;

// The bytes of a file (or of its enciphered part) from a base offset on,
// read through a window that is reused as reading moves on, so that a large
// file is never held in memory whole. A source over a caller's buffer hands
// out pointers into that buffer. Pointers returned by Get stay valid until
// the next Get.
class YMoxFieldSource {
public:
    // Over a caller's buffer (borrowed).
    YMoxFieldSource(const unsigned char* data, uint64_t size);
    // Over a stream (borrowed), from base to the stream's end.
    YMoxFieldSource(YMoxStream* stream, uint64_t base);
    YMoxFieldSource(const YMoxFieldSource&) = delete;

    // Size of the reused window: a load that continues it reads this much.
    static constexpr uint64_t kWindowSize = 1u << 20;
    YMoxFieldSource& operator=(const YMoxFieldSource&) = delete;

    // Takes the stream's length again and drops the window (after writes).
    bool Refresh();
    // Where the bytes being read now end (the current block's limit): a
    // window load reads no further than that, unless asked for more.
    void SetHint(uint64_t end) { mHint = end; }
    uint64_t Base() const { return mBase; }
    uint64_t End() const { return mEnd; }
    bool Covers(uint64_t offset, uint64_t n) const
    {
        return offset >= mBase && offset <= mEnd && n <= mEnd - offset;
    }
    // n bytes at the offset; null when they are not all in the source.
    const unsigned char* Get(uint64_t offset, uint64_t n)
    {
        if (const unsigned char* p = Peek(offset, n))
            return p;
        return Load(offset, n);
    }
    // The same when they are in the window now; null otherwise (no read).
    const unsigned char* Peek(uint64_t offset, uint64_t n) const
    {
        if (offset >= mWinStart && offset <= mWinEnd && n <= mWinEnd - offset)
            return mWin + (offset - mWinStart);
        return nullptr;
    }

    // Work areas of the ASCII blocks, handed from a block that is freed to
    // the next one parsed, so that reading a file does not allocate anew
    // for every block.
    void TakeText(std::string* text, std::vector<uint32_t>* a, std::vector<uint32_t>* b)
    {
        text->swap(mSpareText);
        a->swap(mSpareA);
        b->swap(mSpareB);
        text->clear();
        a->clear();
        b->clear();
    }
    void GiveText(std::string* text, std::vector<uint32_t>* a, std::vector<uint32_t>* b)
    {
        if (text->capacity() > mSpareText.capacity()) {
            text->swap(mSpareText);
            a->swap(mSpareA);
            b->swap(mSpareB);
        }
    }

private:
    const unsigned char* Load(uint64_t offset, uint64_t n);

    uint64_t mHint = UINT64_MAX;
    std::string mSpareText;
    std::vector<uint32_t> mSpareA, mSpareB;
    YMoxStream* mStream = nullptr; // borrowed; null for a memory source
    uint64_t mBase = 0;
    uint64_t mEnd = 0;
    const unsigned char* mWin = nullptr;
    uint64_t mWinStart = 0;
    uint64_t mWinEnd = 0;
    std::unique_ptr<unsigned char[]> mWindow; // reused window
    uint64_t mWindowSize = 0;
    std::unique_ptr<unsigned char[]> mLarge;  // one value larger than the window
};

// One occurrence of a name. Binary: the value list's file offset, length and
// count. ASCII: the index of its first value text in the block's token table
// and the count. Both: the nested block's offset (0: none) and, in binary
// files, the record's end offset, which bounds the nested block.
struct YMoxFieldOccurrence {
    uint32_t values = 0;
    uint32_t length = 0;
    uint32_t count = 0;
    uint32_t nested = 0;
    uint32_t recordEnd = 0;
    int32_t scratch = -1; // index of the last string returned, -1 none
};

struct YMoxFieldEntry {
    std::string name; // spelling of the first occurrence
    std::vector<YMoxFieldOccurrence> occurrences;
    int readCursor = 0;
};

class YMoxFieldBlock {
public:
    YMoxFieldBlock(std::shared_ptr<YMoxFieldSource> image, uint64_t start,
                   uint64_t limit, bool binary, bool swapped, YMoxFieldBlock* parent);
    ~YMoxFieldBlock();
    YMoxFieldBlock(const YMoxFieldBlock&) = delete;
    YMoxFieldBlock& operator=(const YMoxFieldBlock&) = delete;

    // Parses this level. False when the bytes are damaged (error 0 for the
    // caller); what was read stays.
    bool Parse();

    int GetNameCount() const { return static_cast<int>(mFields.size()); }
    // Field by name (ASCII case ignored); null when absent.
    YMoxFieldEntry* Find(const char* name);
    // Field by its index in case-insensitive name order; null out of range.
    YMoxFieldEntry* GetSorted(int index);
    void Rewind();

    // --- selection and value cursor ---
    bool Select(YMoxFieldEntry* field, int occurrence);
    void Deselect()
    {
        mSelField = nullptr;
        mSelOcc = nullptr;
        mSelBinaryCount = 0;
    }
    YMoxFieldEntry* GetSelectedField() const { return mSelField; }
    YMoxFieldOccurrence* GetSelected() const { return mSelOcc; }
    int GetRemaining() const;

    // Binary: the next value's letter, payload and encoded payload size; the
    // cursor advances. False when nothing is left. The payload pointer stays
    // valid until the next read from the source.
    bool NextBinary(char* letter, const unsigned char** payload, uint32_t* size)
    {
        // Fast path: a fixed-size value inside the source's window.
        if (mSelOcc && mValueIndex < mSelOcc->count) {
            const unsigned char* p = mSource->Get(mValuePos, 9);
            if (p) {
                const uint32_t n = kFixedPayload[p[0]];
                if (n != 0) {
                    *letter = static_cast<char>(p[0]);
                    *payload = p + 1;
                    *size = n;
                    mValuePos += 1 + n;
                    ++mValueIndex;
                    return true;
                }
            }
        }
        return NextBinarySlow(letter, payload, size);
    }
    // Binary: the payload of the next value when it is of the given
    // fixed-size kind (payload size n) and lies in the source's window; the
    // cursor advances. Null otherwise, the cursor unmoved and nothing read:
    // the caller then takes the general path (NextBinary).
    const unsigned char* NextFixed(unsigned char letter, uint32_t n)
    {
        if (mValueIndex < mSelBinaryCount) {
            const unsigned char* p = mSource->Peek(mValuePos, 1 + n);
            if (p && p[0] == letter) {
                mValuePos += 1 + n;
                ++mValueIndex;
                return p + 1;
            }
        }
        return nullptr;
    }
    // Payload size of each fixed-size value letter ('C', 'I', 'F', 'L',
    // 'D'); 0 for every other byte.
    static const unsigned char kFixedPayload[256];
    char PeekLetter();
    // ASCII: the next value text (terminated) and its length.
    bool NextText(const char** text, uint32_t* length)
    {
        if (!mSelOcc || mBinary || mValueIndex >= mSelOcc->count)
            return false;
        const uint32_t token = mSelOcc->values + mValueIndex;
        *text = mText.data() + mTokens[token];
        *length = mTokenLengths[token];
        ++mValueIndex;
        return true;
    }
    // Keeps a string for the selected occurrence until its next string read.
    const char* KeepString(std::string&& text);
    const char* KeepBytes(const unsigned char* bytes, size_t n);

    // The 16 bytes behind the block's closing null record, if present.
    bool GetBytesAfterEnd(unsigned char out[16]);
    bool HasBytesAfterEnd() const;
    uint64_t GetNullRecordOffset() const { return mNullOffset; }

    const std::shared_ptr<YMoxFieldSource>& GetSource() const { return mImage; }
    bool IsBinary() const { return mBinary; }
    bool IsSwapped() const { return mSwapped; }
    uint64_t GetStart() const { return mStart; }
    int GetDepth() const { return mDepth; }

    std::unique_ptr<YMoxFieldBlock> mChild;
    YMoxFieldBlock* mParent;

private:
    YMoxFieldEntry* FindUncached(const char* name);
    bool NextBinarySlow(char* letter, const unsigned char** payload, uint32_t* size);
    bool ParseBinary();
    bool ParseAscii();
    // Walks the value list of a record; false when it does not hold count
    // well-formed values.
    bool CheckValues(uint64_t offset, uint32_t length, uint32_t count);
    YMoxFieldEntry& FieldFor(const char* name, size_t length);
    // Up to this many names a new name is matched by comparing it with each.
    static constexpr size_t kLinearNames = 8;
    // ASCII: gathers this level's text (nested levels reduced to offset
    // tokens) into mText.
    void GatherAsciiText();
    void AddAsciiToken(size_t offset, size_t length);

    std::shared_ptr<YMoxFieldSource> mImage;
    YMoxFieldSource* mSource; // mImage, for the hot paths
    uint64_t mStart;
    uint64_t mLimit; // the block's bytes lie below this offset
    uint64_t mNullOffset = 0;
    bool mBinary;
    bool mSwapped;
    int mDepth;

    std::vector<YMoxFieldEntry> mFields;
    std::unordered_map<std::string, int> mByName; // lower-case name -> index
    std::vector<int> mSorted;
    bool mSortedValid = false;
    std::string mKey;  // lookup work area
    std::string mFindName; // the last name looked up and its field (-1 none)
    int mFindField = -1;
    int mLastField = -1;

    YMoxFieldEntry* mSelField = nullptr;
    YMoxFieldOccurrence* mSelOcc = nullptr;
    uint32_t mSelBinaryCount = 0; // value count of the selected binary occurrence, else 0
    uint32_t mValueIndex = 0;
    uint64_t mValuePos = 0;
    std::vector<std::string> mScratch;

    // ASCII
    std::string mText;              // this level's gathered text
    std::string mCarry;             // a line that spans window loads
    std::vector<uint32_t> mTokens;  // value texts: offsets into mText
    std::vector<uint32_t> mTokenLengths;
};
