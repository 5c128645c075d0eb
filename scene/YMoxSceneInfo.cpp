/*
 * Keeps a scene's descriptive texts and a thumbnail whose pixel buffer follows its format and
 * size. Both setters work out the byte count through ComputeSizeInBytes, and Reallocate replaces
 * the buffer when it has to change. Format and size therefore come before the pixels, as a later
 * change can discard them.
 */
#include "scene/YMoxSceneInfo.h"

#include <cstring>
#include <initializer_list>
#include <new>

struct YMoxThumbnail::Record {
    int32_t format = 0;
    int32_t size = 0;
    std::unique_ptr<uint8_t[]> pixels; // exactly ComputeSizeInBytes(format, size) bytes
};

YMoxThumbnail::YMoxThumbnail() : mRecord(std::make_unique<Record>()) {}

YMoxThumbnail::~YMoxThumbnail() = default;

int32_t YMoxThumbnail::GetDataFormat() const { return mRecord->format; }

void YMoxThumbnail::SetDataFormat(int32_t format)
{
    // Compared before the new format is stored, because GetSizeInBytes reads the old one. Going
    // from format 0 to 1 at a supported size changes 3 bytes per pixel to 4 and drops the image;
    // going from 1 to 2 keeps it.
    const bool resize = ComputeSizeInBytes(format, mRecord->size) != GetSizeInBytes();
    mRecord->format = format;
    // The buffer must keep matching format and size: a reader fills exactly
    // GetSizeInBytes bytes into it.
    if (resize)
        Reallocate();
}

int32_t YMoxThumbnail::GetSize() const { return mRecord->size; }

void YMoxThumbnail::SetSize(int32_t size)
{
    mRecord->size = size;
    Reallocate();
}

int YMoxThumbnail::GetSizeInBytes() const { return ComputeSizeInBytes(mRecord->format, mRecord->size); }

int YMoxThumbnail::ComputeSizeInBytes(int32_t format, int32_t size)
{
    const int bytesPerPixel = format == 0 ? 3 : 4;
    if (size == kSmallSize || size == kLargeSize)
        return size * size * bytesPerPixel;
    return 0;
}

uint8_t* YMoxThumbnail::GetThumbnailImage() { return mRecord->pixels.get(); }

const uint8_t* YMoxThumbnail::GetThumbnailImage() const { return mRecord->pixels.get(); }

bool YMoxThumbnail::SetThumbnailImage(const uint8_t* source)
{
    // The size is also 0 after a failed allocation, so no copy is tried into a null buffer. The
    // source must hold at least GetSizeInBytes bytes.
    if (mRecord->size == 0 || !source)
        return false;
    if (const int bytes = GetSizeInBytes())
        std::memcpy(mRecord->pixels.get(), source, static_cast<size_t>(bytes));
    return true;
}

void YMoxThumbnail::Reallocate()
{
    mRecord->pixels.reset();
    const int bytes = GetSizeInBytes();
    if (bytes == 0)
        return;
    mRecord->pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
    // Size 0 makes GetSizeInBytes answer 0, which keeps the byte count in step with the absent
    // buffer.
    if (!mRecord->pixels)
        mRecord->size = 0;
}

YMoxSceneInfo::YMoxSceneInfo() = default;

YMoxSceneInfo::~YMoxSceneInfo() = default;

void YMoxSceneInfo::Clear()
{
    // A text field added to the class has to be added both here and in Assign.
    for (YString* text : {&mTitle, &mSubject, &mAuthor, &mKeywords, &mRevision, &mComment})
        text->Clear();
    mThumbnail.Clear();
}

YMoxSceneInfo& YMoxSceneInfo::Assign(const YMoxSceneInfo& other)
{
    if (this == &other)
        return *this;
    mTitle = other.mTitle;
    mSubject = other.mSubject;
    mAuthor = other.mAuthor;
    mKeywords = other.mKeywords;
    mRevision = other.mRevision;
    mComment = other.mComment;
    mThumbnail = other.mThumbnail;
    return *this;
}
