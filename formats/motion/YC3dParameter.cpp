/*
 * Turns the parameter records of a C3D file into typed values and back. In reading,
 * YC3dParameter::Read sets a byte budget from the record's offset word, then the data and the
 * description draw on the same cursor in turn, and the rest of the budget is skipped unless the
 * record is the last. In writing, the record puts down a zero offset word, writes data and
 * description, and patches the word once the length is known. The data's bytes may be shared:
 * views and borrowed data point into memory that must outlive them.
 */
#include "formats/motion/YC3dParameter.h"

#include <algorithm>
#include <cstring>

#include "formats/motion/YC3dFormat.h"
#include "formats/motion/YC3dStream.h"

using namespace c3d;

// --- cursor ----------------------------------------------------------------------

bool YC3dRecordCursor::ReadByte(unsigned char& value)
{
    // The budget is tested before the stream is touched, so a refused read leaves both the budget
    // and the stream position as they were.
    if (mBudget < 1 || !mStream.ReadByte(value))
        return false;
    --mBudget;
    return true;
}

bool YC3dRecordCursor::ReadShort(int16_t& value)
{
    // With one byte of budget left nothing is taken, and that byte stays available to a later
    // ReadByte or to the skip at the end of the record.
    if (mBudget < 2 || !mStream.ReadShort(value))
        return false;
    mBudget -= 2;
    return true;
}

bool YC3dRecordCursor::ReadFloat(float& value)
{
    if (mBudget < 4 || !mStream.ReadFloat(value))
        return false;
    mBudget -= 4;
    return true;
}

int64_t YC3dRecordCursor::ReadBytes(unsigned char* out, int64_t n)
{
    int64_t got = 0;
    // Stops at the first byte refused, so a result below n means that the budget or the file ran
    // out; the rest of out is left untouched.
    while (got < n && ReadByte(out[got]))
        ++got;
    return got;
}

// --- data ------------------------------------------------------------------------

YC3dParameterData::YC3dParameterData() = default;

YC3dParameterData::YC3dParameterData(uint32_t type, std::initializer_list<int> fileDimensions, void* data)
    : mType(type)
{
    // File order {3, 10} becomes {10, 3, 1}. The closing 1 keeps the list from ever being empty,
    // so a single value has the list {1} and an element count of 1.
    mDimensions.assign(fileDimensions.begin(), fileDimensions.end());
    std::reverse(mDimensions.begin(), mDimensions.end());
    mDimensions.push_back(1);
    if (data) {
        // No size comes with the caller's bytes, so they must cover element size times element
        // count, and must stay alive as long as this object and its views.
        mData = static_cast<unsigned char*>(data);
        mByteCount = GetElementSize() * GetElementCount();
    } else {
        Allocate();
    }
}

void YC3dParameterData::Allocate()
{
    mByteCount = GetElementSize() * GetElementCount();
    // Reallocating mOwned moves the bytes, so views taken earlier by GetElement no longer point at
    // valid memory after this.
    mOwned.assign(mByteCount, 0);
    mData = mOwned.data();
}

size_t YC3dParameterData::GetElementCount() const
{
    // A dimension of 0 makes the whole count 0, which leaves data with a type but no bytes.
    size_t count = 1;
    for (int d : mDimensions)
        count *= static_cast<size_t>(d);
    return count;
}

int YC3dParameterData::GetDimension(int k) const
{
    // The closing 1 of the list is not counted, so asking for it gives 0 like any other index out
    // of range.
    return k >= 0 && k < GetDimensionCount() ? mDimensions[k] : 0;
}

const char* YC3dParameterData::GetCharData() const
{
    return (mType & kCharacter) ? reinterpret_cast<const char*>(mData) : nullptr;
}

void YC3dParameterData::Read(YC3dRecordCursor& cursor)
{
    unsigned char code = 0;
    if (!cursor.ReadByte(code) || code == 0)
        return;
    uint32_t type = 0;
    // The code is compared as a signed value because C3D marks character data with -1, which
    // arrives as the byte 255.
    switch (static_cast<signed char>(code)) {
    case c3d::kTypeCharacter: type = YC3dParameterData::kTypeCharacter; break;
    case c3d::kTypeByte: type = YC3dParameterData::kTypeByte; break;
    case c3d::kTypeInteger: type = YC3dParameterData::kTypeInteger; break;
    case c3d::kTypeFloat: type = YC3dParameterData::kTypeFloat; break;
    default: break;
    }
    unsigned char count = 0;
    if (!cursor.ReadByte(count))
        return;
    // One entry more than the file gives, all preset to 1: the loop below leaves the last one
    // alone, and a count of 0 yields the list {1} of a single value.
    std::vector<int> dimensions(size_t(count) + 1, 1);
    // Filled from the back, since the file names the fastest varying dimension first: the bytes 2,
    // 3, 10 give {10, 3, 1}.
    for (int k = count - 1; k >= 0; --k) {
        unsigned char d = 0;
        if (!cursor.ReadByte(d))
            return;
        dimensions[k] = d;
    }
    // The elements must fit in what is left of the record: the dimensions
    // alone never size anything (their product may reach 4 x 255^255).
    const int64_t size = type & kSizeMask;
    int64_t bytes = size;
    // Dividing the budget instead of multiplying first keeps the product from overflowing. With a
    // budget of 100 and 2-byte elements, {10, 5, 1} passes (20 is not above 100 / 5) and is 100
    // bytes, while {10, 6, 1} is refused because 20 exceeds 100 / 6 = 16.
    for (int d : dimensions) {
        if (d != 0 && bytes > cursor.GetBudget() / d)
            return;
        bytes *= d;
    }
    if (type == 0)
        return;
    // Members change only from here on, after every check, so each early return above leaves the
    // object as it was.
    mType = type;
    mDimensions = std::move(dimensions);
    Allocate();
    const size_t elements = GetElementCount();
    for (size_t i = 0; i < elements; ++i) {
        unsigned char* at = mData + i * size;
        bool read = false;
        if (mType == kTypeInteger) {
            int16_t v;
            read = cursor.ReadShort(v);
            if (read)
                std::memcpy(at, &v, sizeof v);
        } else if (mType == kTypeFloat) {
            float v;
            read = cursor.ReadFloat(v);
            if (read)
                std::memcpy(at, &v, sizeof v);
        } else {
            unsigned char v;
            read = cursor.ReadByte(v);
            // Byte data are reduced to 0 or 1, so 200 is stored as 1; character bytes are kept as
            // they are.
            if (read)
                *at = (mType == kTypeByte) ? (v != 0) : v;
        }
        // The budget was checked above, but the file itself may still end early. The elements not
        // reached keep the zeros from Allocate.
        if (!read)
            break;
    }
}

void YC3dParameterData::Write(YC3dStream& stream, int64_t* elementOffset) const
{
    // Types without a file form, such as the 32-bit integers or double, keep code 0: nothing is
    // written and elementOffset is not set. Unsigned 16-bit data share the code of signed
    // integers, so 40000 reads back as -25536.
    int code = 0;
    if (mType == kTypeByte)
        code = c3d::kTypeByte;
    else if (mType == kTypeCharacter)
        code = c3d::kTypeCharacter;
    else if (mType == kTypeInteger || mType == kTypeUInt16)
        code = c3d::kTypeInteger;
    else if (mType == kTypeFloat)
        code = c3d::kTypeFloat;
    if (code == 0)
        return;
    stream.WriteByte(code);
    const int count = GetDimensionCount();
    // One dimension of 1 is written as a plain single value, so it reads back with a dimension
    // count of 0.
    if (count == 0 || (count == 1 && mDimensions[0] == 1)) {
        stream.WriteByte(0);
    } else {
        // The count and each dimension take one byte, so neither may exceed 255. Going from the
        // back restores file order: {10, 3, 1} is written as 2, 3, 10.
        stream.WriteByte(count);
        for (int k = count - 1; k >= 0; --k)
            stream.WriteByte(mDimensions[k]);
    }
    if (elementOffset)
        *elementOffset = stream.Tell();
    const size_t elements = GetElementCount();
    const size_t size = GetElementSize();
    if (size == 1) {
        stream.WriteBytes(mData, elements);
        return;
    }
    for (size_t i = 0; i < elements; ++i) {
        // Only 16-bit and float types get here with more than one byte per element, so whatever is
        // not 2 bytes wide is a float. The copies through memcpy allow for unaligned borrowed
        // bytes.
        if (size == 2) {
            uint16_t v;
            std::memcpy(&v, mData + i * 2, 2);
            stream.WriteShort(v);
        } else {
            float v;
            std::memcpy(&v, mData + i * 4, 4);
            stream.WriteFloat(v);
        }
    }
}

std::unique_ptr<YC3dParameterData> YC3dParameterData::GetElement(int i) const
{
    auto view = std::make_unique<YC3dParameterData>();
    // Out of range gives an empty object rather than null, so calls can be chained without testing
    // the pointer.
    if (GetDimensionCount() < 1 || i < 0 || i >= mDimensions[0])
        return view;
    view->mType = mType;
    // Dropping the outermost entry leaves the shape of one element. For floats of {10, 3, 1} the
    // view is {3, 1} with 12 bytes, and element 2 starts at byte 24.
    view->mDimensions.assign(mDimensions.begin() + 1, mDimensions.end());
    view->mByteCount = GetElementSize() * view->GetElementCount();
    view->mData = mData + size_t(i) * view->mByteCount;
    return view;
}

void YC3dParameterData::SetText(const char* text, size_t n)
{
    char* out = (mType & kCharacter) ? reinterpret_cast<char*>(mData) : nullptr;
    if (!out)
        return;
    n = std::min(n, mByteCount);
    size_t i = 0;
    // A null text writes blanks only. No terminator is added: "LHIP" with n = 6 is stored as the
    // four letters and two blanks.
    for (; text && i < n && static_cast<signed char>(text[i]) >= 2; ++i)
        out[i] = text[i];
    for (; i < n; ++i)
        out[i] = ' ';
}

template <class T> T YC3dParameterData::GetValue() const
{
    // Covers empty data and data with a dimension of 0, where there is no first element to load.
    if (!mData || mByteCount < GetElementSize() || GetElementSize() == 0)
        return T(0);
    // The argument only selects the stored type; its value is overwritten by the copy, which needs
    // no alignment.
    auto load = [this](auto v) {
        std::memcpy(&v, mData, sizeof v);
        return static_cast<T>(v);
    };
    switch (mType) {
    case kTypeCharacter:
    case kTypeInt8: return load(int8_t());
    case kTypeByte: return load(uint8_t());
    case kTypeInteger: return load(int16_t());
    case kTypeUInt16: return load(uint16_t());
    case kTypeInt32: return load(int32_t());
    case kTypeUInt32: return load(uint32_t());
    case kTypeInt64: return load(int64_t());
    case kTypeUInt64: return load(uint64_t());
    case kTypeFloat: return load(float());
    case kTypeDouble: return load(double());
    default: return T(0);
    }
}

template <class T> void YC3dParameterData::SetValue(T value)
{
    if (!mData || mByteCount < GetElementSize() || GetElementSize() == 0)
        return;
    // Writes through mData, so storing into a view or into borrowed data changes the owner's
    // bytes. The casts do not clamp: 300 put into byte data becomes 44.
    auto store = [this](auto v) { std::memcpy(mData, &v, sizeof v); };
    switch (mType) {
    case kTypeCharacter:
    case kTypeInt8: store(static_cast<int8_t>(value)); break;
    case kTypeByte: store(static_cast<uint8_t>(value)); break;
    case kTypeInteger: store(static_cast<int16_t>(value)); break;
    case kTypeUInt16: store(static_cast<uint16_t>(value)); break;
    case kTypeInt32: store(static_cast<int32_t>(value)); break;
    case kTypeUInt32: store(static_cast<uint32_t>(value)); break;
    case kTypeInt64: store(static_cast<int64_t>(value)); break;
    case kTypeUInt64: store(static_cast<uint64_t>(value)); break;
    case kTypeFloat: store(static_cast<float>(value)); break;
    case kTypeDouble: store(static_cast<double>(value)); break;
    default: break;
    }
}

// The template bodies live in this source file, so a value type used elsewhere must be listed here
// or the program will not link.
#define Y_C3D_VALUE_TYPE(T)                                                                                           \
    template T YC3dParameterData::GetValue<T>() const;                                                               \
    template void YC3dParameterData::SetValue<T>(T);
Y_C3D_VALUE_TYPE(int8_t)
Y_C3D_VALUE_TYPE(uint8_t)
Y_C3D_VALUE_TYPE(int16_t)
Y_C3D_VALUE_TYPE(uint16_t)
Y_C3D_VALUE_TYPE(int32_t)
Y_C3D_VALUE_TYPE(uint32_t)
Y_C3D_VALUE_TYPE(int64_t)
Y_C3D_VALUE_TYPE(uint64_t)
Y_C3D_VALUE_TYPE(float)
Y_C3D_VALUE_TYPE(double)
#undef Y_C3D_VALUE_TYPE

// --- records ---------------------------------------------------------------------

YC3dParameter::YC3dParameter(const char* name, int groupId, bool locked, const char* description,
                             const YC3dParameterData* data)
    : mName(name ? std::string(name).substr(0, kMaxNameLength) : std::string())
    , mLocked(locked)
    , mGroupId(groupId)
    , mData(data)
    , mDescription(description ? description : "")
{
}

void YC3dParameter::Read(YC3dStream& stream, int nameLength, int groupId, bool& last)
{
    // The sign of the length carries the lock: -5 is a locked record with a name of five
    // characters.
    mLocked = nameLength < 0;
    mGroupId = groupId;
    const int length = nameLength < 0 ? -nameLength : nameLength;
    // Names beyond the kept length are read and dropped, so that the
    // offset word is found where the file has it.
    char name[kMaxFileNameLength + 1];
    const int got = stream.ReadString(name, length);
    mName.assign(name, std::min(got, kMaxNameLength));
    uint16_t offset = 0;
    // When the file ends here the record keeps the name read so far, has no data, and last is not
    // changed.
    if (got < length || !stream.ReadWord(offset))
        return;
    // The last record (offset 0 or 1) may use what is left of the section.
    last = offset < 2;
    const int64_t start = stream.GetReadOffset();
    // The offset counts its own two bytes, which are already read, so 50 leaves a budget of 48.
    // The lower bound of 0 covers a last record that starts at or beyond the section's end.
    const int64_t budget = last ? std::max<int64_t>(stream.GetSectionEnd() - start, 0) : offset - 2;
    YC3dRecordCursor cursor(stream, budget);
    // A group record has no data; its description follows the offset word directly.
    if (IsParameter()) {
        mOwnedData = std::make_unique<YC3dParameterData>();
        mOwnedData->Read(cursor);
        mData = mOwnedData.get();
    }
    unsigned char descriptionLength = 0;
    if (cursor.ReadByte(descriptionLength)) {
        unsigned char text[256];
        const int64_t read = cursor.ReadBytes(text, descriptionLength);
        mDescription.assign(reinterpret_cast<const char*>(text), size_t(read));
    }
    // Skipping the unused budget puts the stream on the next record even when the data were
    // refused or the description is short.
    if (!last)
        stream.Skip(cursor.GetBudget());
}

bool YC3dParameter::Write(YC3dStream& stream, int64_t* elementOffset) const
{
    const int length = static_cast<int>(mName.size());
    stream.WriteByte(mLocked ? -length : length);
    stream.WriteByte(mGroupId);
    stream.WriteBytes(mName.data(), mName.size());
    const int64_t offsetAt = stream.Tell();
    // A placeholder, since the length is not known before the data and description are written.
    stream.WriteShort(0);
    if (IsParameter() && mData)
        mData->Write(stream, elementOffset);
    const size_t description = std::min<size_t>(mDescription.size(), 255);
    stream.WriteByte(static_cast<int>(description));
    stream.WriteBytes(mDescription.data(), description);
    const int64_t end = stream.Tell();
    // The offset counts from the offset word's first byte to the next record.
    const int64_t offset = end - offsetAt;
    // A group with a five-character description gives 2 + 1 + 5 = 8. On false the record is
    // already in the stream with 0 in this word, which Read takes for the last record.
    if (offset > kMaxWordValue)
        return false;
    YC3dPatch patch;
    patch.mOffset = offsetAt;
    stream.ApplyPatch(patch, static_cast<int>(offset));
    return true;
}
