// Parameter records of a C3D file: groups and parameters with their typed
// values.
//
// YC3dParameterData holds a parameter's elements: a type word (element
// size in the low four bits, kSigned, kCharacter, kReal flags), the
// dimensions (entry 0 the outermost, which is the file's last) and the
// bytes. It owns the bytes it allocates or reads; a view made by
// GetElement, or data made over a caller's bytes, borrows them.
//
// YC3dParameter is one record: a group (negative id) or a parameter of a
// group (positive id), with its name, locked flag, description and data.
// A record read from a file owns its data; one made to be written borrows
// the caller's.
//
// Failures: reading takes every byte from the record's byte budget (its
// offset word, or the rest of the parameter section for the last record)
// and never reads past it; data that the budget cannot hold, or whose
// dimensions multiply beyond it, are left empty (type word 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class YC3dStream;

// A record's remaining byte budget over the stream.
class YC3dRecordCursor {
public:
    YC3dRecordCursor(YC3dStream& stream, int64_t budget) : mStream(stream), mBudget(budget) {}
    bool ReadByte(unsigned char& value);
    bool ReadShort(int16_t& value);
    bool ReadFloat(float& value);
    // Reads up to n bytes into out while the budget lasts: the count read.
    int64_t ReadBytes(unsigned char* out, int64_t n);
    int64_t GetBudget() const { return mBudget; }
    YC3dStream& GetStream() { return mStream; }

private:
    YC3dStream& mStream; // borrowed
    int64_t mBudget;
};

class YC3dParameterData {
public:
    // Flags of the type word.
    static constexpr uint32_t kSigned = 1u << 31;
    static constexpr uint32_t kCharacter = 1u << 30;
    static constexpr uint32_t kReal = 1u << 29;
    static constexpr uint32_t kSizeMask = 0xF;
    // The file's types.
    static constexpr uint32_t kTypeCharacter = 1 | kCharacter;
    static constexpr uint32_t kTypeByte = 1;
    static constexpr uint32_t kTypeInteger = 2 | kSigned;
    static constexpr uint32_t kTypeFloat = 4 | kSigned | kReal;
    // Types only the typed accessors know.
    static constexpr uint32_t kTypeUInt16 = 2;
    static constexpr uint32_t kTypeUInt32 = 4;
    static constexpr uint32_t kTypeUInt64 = 8;
    static constexpr uint32_t kTypeInt8 = 1 | kSigned;
    static constexpr uint32_t kTypeInt32 = 4 | kSigned;
    static constexpr uint32_t kTypeInt64 = 8 | kSigned;
    static constexpr uint32_t kTypeDouble = 8 | kSigned | kReal;

    // Empty data (type word 0), to be read.
    YC3dParameterData();
    // Data of a type with the dimensions in file order (first the fastest
    // varying; none for a single value), over the caller's bytes (borrowed)
    // or, when data is null, over zeroed bytes of its own.
    YC3dParameterData(uint32_t type, std::initializer_list<int> fileDimensions, void* data = nullptr);
    YC3dParameterData(const YC3dParameterData&) = delete;
    YC3dParameterData& operator=(const YC3dParameterData&) = delete;

    // Reads type, dimensions and elements within the cursor's budget.
    void Read(YC3dRecordCursor& cursor);
    // Writes type, dimensions and elements; offset receives the file offset
    // of the first element when not null.
    void Write(YC3dStream& stream, int64_t* elementOffset = nullptr) const;

    // A view (borrowing) of element i of the outermost dimension; empty when
    // i is out of range.
    std::unique_ptr<YC3dParameterData> GetElement(int i) const;

    int GetDimensionCount() const { return static_cast<int>(mDimensions.size()) - 1; }
    // Dimension k, entry 0 the outermost; 0 when k is out of range.
    int GetDimension(int k) const;
    uint32_t GetType() const { return mType; }
    size_t GetElementSize() const { return mType & kSizeMask; }
    // Elements in all (the product of the dimensions).
    size_t GetElementCount() const;
    size_t GetByteCount() const { return mByteCount; }
    const unsigned char* GetData() const { return mData; }
    unsigned char* GetData() { return mData; }
    // The bytes of character data, else null.
    const char* GetCharData() const;

    // Copies text into character data up to its first byte below 2 (signed:
    // the terminator and bytes from 0x80 up), then blanks up to n characters
    // (at most the data's size).
    void SetText(const char* text, size_t n);

    // The first element converted to T (character data count as signed
    // 8-bit; any other type word gives 0).
    template <class T> T GetValue() const;
    // Stores value in the first element converted to the stored type (any
    // other type word leaves the data).
    template <class T> void SetValue(T value);

private:
    void Allocate();

    std::vector<unsigned char> mOwned; // the bytes, when this object owns them
    unsigned char* mData = nullptr;    // the bytes (mOwned's or borrowed)
    size_t mByteCount = 0;
    // Dimension list: count + 1 entries, entry 0 the outermost, the last 1.
    std::vector<int> mDimensions{1};
    uint32_t mType = 0;
};

class YC3dParameter {
public:
    // A record to write; data (for a parameter) is borrowed.
    YC3dParameter(const char* name, int groupId, bool locked, const char* description,
                  const YC3dParameterData* data);
    // A record to read.
    YC3dParameter() = default;
    YC3dParameter(const YC3dParameter&) = delete;
    YC3dParameter& operator=(const YC3dParameter&) = delete;

    // Reads the rest of a record whose name length and group id were read;
    // leaves the stream at the next record. Sets last when the record's
    // offset word marks it as the last one.
    void Read(YC3dStream& stream, int nameLength, int groupId, bool& last);
    // Writes the record; elementOffset as for YC3dParameterData::Write.
    bool Write(YC3dStream& stream, int64_t* elementOffset = nullptr) const;

    const char* GetName() const { return mName.c_str(); }
    bool IsGroup() const { return mGroupId < 0; }
    bool IsParameter() const { return mGroupId > 0; }
    int GetGroupId() const { return mGroupId < 0 ? -mGroupId : mGroupId; }
    bool IsLocked() const { return mLocked; }
    const YC3dParameterData* GetData() const { return mData; }
    const char* GetDescription() const { return mDescription.c_str(); }

private:
    std::string mName; // at most c3d::kMaxNameLength characters
    bool mLocked = false;
    int mGroupId = 0;
    std::unique_ptr<YC3dParameterData> mOwnedData; // the data of a record read
    const YC3dParameterData* mData = nullptr;      // mOwnedData's, or borrowed
    std::string mDescription;
};

// a rounded up to a multiple of b (a power of two).
inline int64_t C3dRoundUp(int64_t a, int64_t b) { return (a + b - 1) & ~(b - 1); }
