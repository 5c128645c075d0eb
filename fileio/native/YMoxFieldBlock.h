// Parsed blocks of a native file (private to the field file; included by
// its public header only for the inline typed reads).
//
// A block is one level of the field tree as read from a file: its fields by
// name, each with its occurrences in file order, and the read cursors. Only
// one path of blocks, from a section's root to the current block, is parsed
// at a time; a child is parsed when it is entered and put aside (its work
// areas kept for the next child) when it is left.
//
// Blocks read the bytes of their file, held once by a YMoxFieldSource
// (YMoxFieldFileInternal.h), by file offset. Every offset, length and
// count read from the file is checked against the bytes that are really
// there before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YAscii.h"
#include "kernel/YCompiler.h"

// The bytes of a file and the token index of its ASCII text
// (YMoxFieldFileInternal.h).
class YMoxFieldSource;
struct YMoxAsciiIndex;

// One occurrence of a name. Binary: the value list's file offset, length and
// count. ASCII: the index of its first value token and the value count; the
// value tokens follow one another up to "recordEnd" (values split by a
// nested block are listed in the block's mScattered from "values" on, with
// "length" set to 1). Both: the nested block's offset (0: none) and, in
// binary files, the record's end offset, which bounds the nested block.
struct YMoxFieldOccurrence {
    uint32_t values = 0;
    uint32_t length = 0;
    uint32_t count = 0;
    uint32_t nested = 0;
    uint32_t recordEnd = 0;
    int32_t scratch = -1; // index of the last string returned, -1 none
    uint32_t field = 0;   // while parsing: the field it belongs to
    // Binary: the letter of every value when all are of one fixed-size
    // kind, as found when the list was last checked; 0 otherwise.
    unsigned char run = 0;
};

// Where and why a block failed to parse: a fixed reason, the file offset of
// the damaged record or value, and the name of the field it belongs to (the
// damaged record's own name when its header could be read, else the field
// whose block holds it; empty at the top level).
struct YMoxFieldDamage {
    const char* why = nullptr;
    uint64_t offset = 0;
    std::string field;
};

// All occurrences of one name: mOccurrences[first .. first + count) of the
// block, in file order.
struct YMoxFieldEntry {
    std::string name; // spelling of the first occurrence
    uint32_t first = 0;
    uint32_t count = 0;
    int readCursor = 0;
    uint32_t hash = 0;
    int InstanceCount() const { return static_cast<int>(count); }
};

class YMoxFieldBlock {
public:
    YMoxFieldBlock(std::shared_ptr<YMoxFieldSource> image, uint64_t start,
                   uint64_t limit, bool binary, bool swapped, YMoxFieldBlock* parent);
    ~YMoxFieldBlock();
    YMoxFieldBlock(const YMoxFieldBlock&) = delete;
    YMoxFieldBlock& operator=(const YMoxFieldBlock&) = delete;

    // Parses this level. False when the bytes are damaged (error 0 for the
    // caller, GetDamage saying where); what was read stays.
    [[nodiscard]] bool Parse();
    const YMoxFieldDamage& GetDamage() const { return mDamage; }
    // The name of the field whose block this is; empty at the top level.
    const std::string& GetOwnerName() const;

    // The child block at start, made current by the caller: a block put
    // aside earlier is used again.
    YMoxFieldBlock* OpenChild(uint64_t start, uint64_t limit);
    // Puts the child (and its own children) aside.
    void CloseChild();
    YMoxFieldBlock* GetChild() const { return mChild.get(); }
    YMoxFieldBlock* GetParent() const { return mParent; }

    int GetNameCount() const { return static_cast<int>(mFieldCount); }
    // Field by name (ASCII case ignored); null when absent. Readers ask for
    // one name many times in a row ("Property"): the last name found is
    // tried here, in the caller, before the search.
    YMoxFieldEntry* Find(const char* name)
    {
        if (name && mLastField >= 0) {
            YMoxFieldEntry& last = mFields[static_cast<size_t>(mLastField)];
            if (IsName(last.name, name))
                return &last;
        }
        return FindOther(name);
    }
private:
    // Whether the zero-terminated name spells known (ASCII case ignored). The
    // name is read no further than its terminator.
    static bool IsName(const std::string& known, const char* name)
    {
        const size_t n = known.size();
        const char* k = known.data();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = static_cast<unsigned char>(name[i]);
            const unsigned char y = static_cast<unsigned char>(k[i]);
            if (x == 0 || (x != y && LowerAscii(x) != LowerAscii(y)))
                return false;
        }
        return name[n] == 0;
    }

public:
    // Field by its index in case-insensitive name order; null out of range.
    YMoxFieldEntry* GetSorted(int index);
    void Rewind();

    // --- selection and value cursor ---
    bool Select(YMoxFieldEntry* field, int occurrence)
    {
        if (!field || occurrence < 0 || occurrence >= field->InstanceCount()) {
            Deselect();
            return false;
        }
        mSelField = field;
        mSelOcc = &mOccurrences[field->first + static_cast<uint32_t>(occurrence)];
        if (mPinRecords && !PinSelected())
            return false;
        mValueLeft = mBinary ? mSelOcc->count : 0;
        mValueIndex = 0;
        mValueAt = mBinary ? mBytes + mSelOcc->values : nullptr;
        mTextCursor = mSelOcc->length || mBinary ? 0 : mSelOcc->values;
        mRunLeft = 0;
        return true;
    }
    void Deselect()
    {
        mSelField = nullptr;
        mSelOcc = nullptr;
        mValueLeft = 0;
    }
    // Whether a selection failed because the record could no longer be
    // read as parsed (GetDamage says why); the answer is given once.
    [[nodiscard]] bool TakeWindowFault();
    // Called when the child block is left: a block read through windows
    // holds its selected values again (the child may have filled the record
    // window with its own bytes), the cursor where it was. False (damage
    // recorded as for a selection, nothing selected) when they can no
    // longer be read as parsed.
    [[nodiscard]] bool ResumeValues()
    {
        const bool valuesLeft = mBinary ? mValueLeft != 0 : mSelOcc && mValueIndex < mSelOcc->count;
        if (!mPinRecords || !valuesLeft)
            return true; // no value left to read: nothing needs the bytes
        return ResumeValuesSlow();
    }
    YMoxFieldEntry* GetSelectedField() const { return mSelField; }
    YMoxFieldOccurrence* GetSelected() const { return mSelOcc; }
    int GetRemaining() const;

    // Binary: the next value's letter, payload and encoded payload size; the
    // cursor advances. False when nothing is left.
    bool NextBinary(char* letter, const unsigned char** payload, uint32_t* size);
    // Binary: the payload of the next value when it is of the given
    // fixed-size kind (payload size n); the cursor advances. Null otherwise,
    // the cursor unmoved: the caller then takes the general path.
    const unsigned char* NextFixed(unsigned char letter, uint32_t n)
    {
        // The value list was checked when the block was parsed: each of the
        // count values lies whole inside it. mValueLeft is 0 in ASCII files.
        const unsigned char* p = mValueAt;
        if (mValueLeft != 0 && p[0] == letter) {
            mValueAt = p + 1 + n;
            --mValueLeft;
            return p + 1;
        }
        return nullptr;
    }
    // Binary: the bytes and byte count of the next value when it is a
    // string ('S'); the cursor advances. Null otherwise, the cursor unmoved.
    const unsigned char* NextString(uint32_t* n)
    {
        const unsigned char* p = mValueAt;
        if (mValueLeft != 0 && p[0] == static_cast<unsigned char>(moxfmt::kString)) {
            *n = moxcodec::Load32(p + 1, mSwapped);
            mValueAt = p + 5 + *n;
            --mValueLeft;
            return p + 5;
        }
        return nullptr;
    }
    // Binary: up to n values of the given fixed-size letter into out,
    // decoded by load; stops at the first value of another letter. The count
    // taken.
    template <class T, class Load>
    int TakeFixedRun(unsigned char letter, uint32_t size, T* out, int n, Load load)
    {
        int taken = 0;
        const int limit = n < static_cast<int>(mValueLeft) ? n : static_cast<int>(mValueLeft);
        const unsigned char* p = mValueAt;
        if (limit > 0 && mSelOcc->run == letter) {
            // The check of the list found every value of this kind: the
            // payloads are decoded in one loop, no letter looked at again.
            const size_t step = 1 + size;
            const unsigned char* q = p + 1;
            int i = 0;
            for (; limit - i >= 4; i += 4, q += 4 * step) {
                out[i] = load(q);
                out[i + 1] = load(q + step);
                out[i + 2] = load(q + 2 * step);
                out[i + 3] = load(q + 3 * step);
            }
            for (; i < limit; ++i, q += step)
                out[i] = load(q);
            mValueAt = p + static_cast<size_t>(limit) * step;
            mValueLeft -= static_cast<uint32_t>(limit);
            return limit;
        }
        // Four values a time while their letters all match. Each letter is
        // looked at only once the value before it is known to be of this
        // kind: values of a smaller kind may end the list sooner, and the
        // byte where a fourth value of this kind would start may lie past
        // the list (and past the file).
        while (limit - taken >= 4 && p[0] == letter && p[1 + size] == letter && p[2 * (1 + size)] == letter &&
               p[3 * (1 + size)] == letter) {
            out[taken] = load(p + 1);
            out[taken + 1] = load(p + 2 + size);
            out[taken + 2] = load(p + 3 + 2 * size);
            out[taken + 3] = load(p + 4 + 3 * size);
            taken += 4;
            p += 4 * (1 + size);
        }
        while (taken < limit && p[0] == letter) {
            out[taken++] = load(p + 1);
            p += 1 + size;
        }
        mValueAt = p;
        mValueLeft -= static_cast<uint32_t>(taken);
        return taken;
    }
    // Payload size of each fixed-size value letter ('C', 'I', 'F', 'L',
    // 'D'); 0 for every other byte.
    static const unsigned char kFixedPayload[256];
    // Walks the value list of a record (length bytes at p, lengths stored
    // swapped or not): null when it holds count well-formed values, else
    // why not, with *bad the offset in the list of the value at fault. *run
    // gets the letter of every value when all are of one fixed-size kind,
    // else 0.
    [[nodiscard]] static const char* CheckValueList(const unsigned char* p, uint32_t length, uint32_t count,
                                                    bool swapped, uint64_t* bad, unsigned char* run);
    // The letter of the next value; kString when none is left (and always
    // in ASCII files).
    char PeekLetter() const
    {
        if (mValueLeft == 0)
            return moxfmt::kString;
        return static_cast<char>(mValueAt[0]);
    }
    // Binary: where the next value starts (its letter), the cursor left
    // where it is; null when nothing is left (and always in ASCII files).
    const unsigned char* PeekValueBytes() const { return mValueLeft != 0 ? mValueAt : nullptr; }
    // ASCII: the next value text (not terminated), its length and whether
    // it holds doubled quotes (a quoted value's), to be undone.
    bool NextText(const char** text, uint32_t* length, bool* pairs = nullptr);
    // ASCII, inside a run of plain values (number lists): the run's text
    // from the next value on, [*p, *e). The caller reads the value at *p and
    // hands where it stopped to TakeRunValue. False outside a run (NextText
    // then gives the next value).
    bool PeekRun(const char** p, const char** e) const
    {
        if (mRunLeft == 0 || !mSelOcc || mValueIndex >= mSelOcc->count)
            return false;
        *p = reinterpret_cast<const char*>(mBytes) + mRunPos;
        *e = reinterpret_cast<const char*>(mBytes) + mRunEnd;
        return true;
    }
    // ASCII: when the next value opens a run of plain values, the cursor
    // enters it (PeekRun then gives it); true when the cursor is inside a
    // run.
    bool EnterRun();
    void TakeRunValue(const char* stop)
    {
        const char* e = reinterpret_cast<const char*>(mBytes) + mRunEnd;
        if (--mRunLeft != 0) {
            // The value's ',' right behind it, unless it held more text.
            const char* comma = stop < e && *stop == ',' ? stop : RunComma(stop, e);
            mRunPos = static_cast<uint64_t>(comma - reinterpret_cast<const char*>(mBytes)) + 1;
        }
        ++mValueIndex;
    }
    // ASCII, inside a run of plain values: up to n of its values, each read
    // by parse(p, e, &stop) (the value at p, the run ending at e; stop gets
    // where the value ended), into out; the count taken. A number holds no
    // ',', so each value ends at the next ',' of the run: those are found
    // ahead, a batch at a time, and each value is read from its own start,
    // so reading one number does not wait for the one before it.
    template <class T, class Parse>
    int TakeRunValues(T* out, int n, Parse parse)
    {
        if (mRunLeft == 0 || !mSelOcc || mValueIndex >= mSelOcc->count || n <= 0)
            return 0;
        const char* const bytes = reinterpret_cast<const char*>(mBytes);
        const char* p = bytes + mRunPos;
        const char* const e = bytes + mRunEnd;
        uint32_t want = mSelOcc->count - mValueIndex;
        want = want < mRunLeft ? want : mRunLeft;
        want = want < static_cast<uint32_t>(n) ? want : static_cast<uint32_t>(n);
        // Every value but the run's last is followed by a ','.
        const uint32_t followed = want < mRunLeft ? want : mRunLeft - 1;
        uint32_t taken = 0;
        const char* stop;
        while (taken < followed) {
            const char* commas[kCommaBatch];
            const uint32_t left = followed - taken;
            const uint32_t k = FindCommas(p, e, commas, left < kCommaBatch ? left : kCommaBatch);
            if (k == 0)
                break; // cannot be: the index counted the ',' of these very bytes
            for (uint32_t j = 0; j < k; ++j) {
                out[taken++] = parse(p, e, &stop);
                p = commas[j] + 1;
            }
        }
        if (taken == followed && taken < want)
            out[taken++] = parse(p, e, &stop); // the run's last value
        mRunPos = static_cast<uint64_t>(p - bytes);
        mRunLeft -= taken;
        mValueIndex += taken;
        return static_cast<int>(taken);
    }
    // Room for n bytes and a terminating zero, kept for the selected
    // occurrence until its next string read; null when it cannot be had.
    char* ScratchText(size_t n)
    {
        if (mSelOcc && mSelOcc->scratch >= 0) {
            ScratchSlot& slot = mScratch[static_cast<size_t>(mSelOcc->scratch)];
            if (n < slot.capacity)
                return slot.bytes.get();
        }
        return NewScratchText(n);
    }
    // A copy of text[0, n), terminated, kept as ScratchText keeps it; ""
    // when no room can be had.
    const char* KeepString(const char* text, size_t n)
    {
        char* kept = ScratchText(n);
        if (!kept)
            return "";
        CopyBytes(kept, text, n);
        kept[n] = 0;
        return kept;
    }
    // Binary: a copy, terminated and kept as ScratchText keeps it, of the
    // n bytes of a string value's payload at p, when n is 3 to 16 and they
    // hold no zero byte (most names and labels); null otherwise, nothing
    // done. The bytes are moved as two words, looked at for a zero byte on
    // the way: a short value starts at least five bytes (its letter and
    // length) into the checked value list, so the word that ends with it
    // lies inside the list too.
    const char* KeepShortString(const unsigned char* p, uint32_t n)
    {
        if (n - 3 > 13)
            return nullptr;
        char* kept = ScratchText(n); // always room for 32 bytes
        if (!kept)
            return nullptr;
        unsigned char* out = reinterpret_cast<unsigned char*>(kept);
        if (n < 8) {
            // The word ends with the string; its low bytes are the length's.
            const uint64_t w = moxcodec::Load64(p + n - 8, false) >> (64 - 8 * n);
            const uint64_t t = w | (~0ull << (8 * n)); // the bytes past the string never zero
            if (moxcodec::HasZeroByte(t))
                return nullptr;
            moxcodec::Store64(out, w, false); // the string and zeros behind it
            return kept;
        }
        const uint64_t a = moxcodec::Load64(p, false);
        const uint64_t b = moxcodec::Load64(p + n - 8, false);
        if (moxcodec::HasZeroByte(a) || moxcodec::HasZeroByte(b))
            return nullptr;
        moxcodec::Store64(out, a, false);
        moxcodec::Store64(out + n - 8, b, false);
        out[n] = 0;
        return kept;
    }
    const char* KeepBytes(const unsigned char* bytes, size_t n)
    {
        return KeepString(reinterpret_cast<const char*>(bytes), n);
    }

    // The 16 bytes behind the block's closing null record, if present.
    bool GetBytesAfterEnd(unsigned char out[16]);
    bool HasBytesAfterEnd() const;
    uint64_t GetNullRecordOffset() const { return mNullOffset; }

    const std::shared_ptr<YMoxFieldSource>& GetSource() const { return mImage; }
    bool IsBinary() const { return mBinary; }
    bool IsSwapped() const { return mSwapped; }
    uint64_t GetStart() const { return mStart; }
    int GetDepth() const { return mDepth; }

private:
    // A string's own copy: the selected occurrence's bytes and their room.
    struct ScratchSlot {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
    };
    // ScratchText when the occurrence has no slot yet or too small a one.
    char* NewScratchText(size_t n);
    // memcpy for the short strings of most fields, without a library call.
    static void CopyBytes(char* out, const char* in, size_t n)
    {
        if (n >= 8 && n <= 16) {
            uint64_t a, b;
            std::memcpy(&a, in, 8);
            std::memcpy(&b, in + n - 8, 8);
            std::memcpy(out, &a, 8);
            std::memcpy(out + n - 8, &b, 8);
        } else if (n < 8) {
            for (size_t i = 0; i < n; ++i)
                out[i] = in[i];
        } else {
            std::memcpy(out, in, n);
        }
    }
    // The first ',' of a run at or after p (e when none).
    static const char* RunComma(const char* p, const char* e);
    // The places of the first up to max ',' in [p, e), into at; their count.
    static constexpr uint32_t kCommaBatch = 32;
    static uint32_t FindCommas(const char* p, const char* e, const char** at, uint32_t max);
    void Reset(uint64_t start, uint64_t limit);
    bool ParseBinary();
    bool ParseAscii();
    // The steps of ParseAscii: the slice [first, last) of the text's token
    // index that holds this block (false, damage recorded, when none does),
    // then its names, values and nested blocks read into occurrences.
    bool LocateAsciiTokens(uint32_t& first, uint32_t& last);
    void ReadAsciiTokens(uint32_t first, uint32_t last);
    // CheckValueList over a list of this block's file.
    [[nodiscard]] const char* CheckValues(const unsigned char* p, uint32_t length, uint32_t count, uint64_t* bad,
                                          unsigned char* run) const;
    // Records the damage (why, at offset, in the named field, or in the
    // owner's field when name is null); always false.
    bool Damaged(const char* why, uint64_t offset, const char* name = nullptr, size_t nameLength = 0);
    // A block read through windows: the selected values (binary) or, of a
    // top level of ASCII text, the selected field's text into the record
    // window, checked again; false (damage recorded, nothing selected) when
    // that fails.
    bool PinSelected();
    bool HoldSelectedValues();
    bool ResumeValuesSlow();
    // Whether the record blocks read through windows: every binary block
    // of a windowed source, the top level of ASCII text.
    bool PinsRecords() const;
    // Whether the value list [values, values + length) was checked in the
    // bytes the record window holds now.
    bool IsChecked(uint64_t values, uint64_t length) const;
    // PinSelected of ASCII text: the selected field's values and block into
    // the record window (when the block is a top level), braces checked.
    [[nodiscard]] bool PinSelectedText();
    // The n bytes of the block at pos: from the record window for a block
    // read through windows (null when they cannot be read; skipping as
    // Hold takes it), else in place.
    const unsigned char* RecordBytes(uint64_t pos, uint64_t n, bool skipping);
    // The field of that name, added when new; its index.
    uint32_t FieldFor(const char* name, size_t length);
    // Find past the last name found.
    YMoxFieldEntry* FindOther(const char* name);
    // Groups the parsed occurrences by field (file order within each).
    void GroupOccurrences();
    // Index of the field of that name, -1 when absent.
    int32_t Lookup(const char* name, size_t length);
    void PlaceInHash(uint32_t field);
    void GrowHash();
    // ASCII: the occurrence gets the value tokens [first, end), count values.
    void AddAsciiValues(YMoxFieldOccurrence& occ, uint32_t first, uint32_t end, uint32_t count);

    std::unique_ptr<YMoxFieldBlock> mChild;
    std::unique_ptr<YMoxFieldBlock> mSpare; // a child put aside, used again
    YMoxFieldBlock* mParent;                // borrowed

    std::shared_ptr<YMoxFieldSource> mImage;
    const unsigned char* mBytes = nullptr; // the file's bytes: mBytes[offset]
    bool mPinRecords = false;              // a block read through windows (PinsRecords)
    bool mWindowFault = false;
    // Read through windows: the value lists of the records in
    // [mCheckedFrom, mCheckedTo) were checked in the record window's fill
    // mCheckedReads (0: none); and the cursor's file offset while a child
    // block is read.
    uint64_t mCheckedReads = 0;
    uint64_t mCheckedFrom = 0;
    uint64_t mCheckedTo = 0;
    uint64_t mValueOffset = 0;
    uint64_t mStart;
    uint64_t mLimit; // the block's bytes lie below this offset
    uint64_t mNullOffset = 0;
    YMoxFieldDamage mDamage;
    bool mBinary;
    bool mSwapped;
    int mDepth;

    // Fields 0 .. mFieldCount - 1 are this block's; entries past it are kept
    // for their storage.
    std::vector<YMoxFieldEntry> mFields;
    uint32_t mFieldCount = 0;
    std::vector<YMoxFieldOccurrence> mOccurrences; // grouped by field after the parse
    std::vector<YMoxFieldOccurrence> mParsed;      // in file order while parsing
    std::vector<int32_t> mHash; // open addressing over field indices (-1 empty); empty for few names
    std::vector<int> mSorted;
    bool mSortedValid = false;
    int mLastField = -1;

    YMoxFieldEntry* mSelField = nullptr;
    YMoxFieldOccurrence* mSelOcc = nullptr;
    // Binary cursor: the next value and the count left (0 in ASCII files).
    const unsigned char* mValueAt = nullptr;
    uint32_t mValueLeft = 0;
    uint32_t mValueIndex = 0; // ASCII: values taken from the selected occurrence
    std::vector<ScratchSlot> mScratch;
    uint32_t mScratchUsed = 0;

    // ASCII
    std::shared_ptr<YMoxAsciiIndex> mIndex;
    uint32_t mTextCursor = 0;  // next token (or mScattered entry) of the selected occurrence
    uint64_t mRunPos = 0;      // next value inside the current run
    uint64_t mRunEnd = 0;
    uint32_t mRunLeft = 0;     // values left in the current run
    std::vector<uint32_t> mScattered; // value tokens of occurrences split by a block
};
