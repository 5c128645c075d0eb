// A scene's document information and its thumbnail picture.
//
// YMoxSceneInfo holds six free texts (title, subject, author, keywords,
// revision, comment) and a reference to an optional YMoxThumbnail. The
// object manager makes, owns and destroys both; the scene information only
// refers to its thumbnail, weakly, so clearing or assigning one never frees
// a picture, and a thumbnail the manager destroyed reads as none. Both
// carry a weak anchor (object/YWeakAnchor.h) for their holders. The native file stores the texts as the "SceneInfo" section and
// the picture as the "Thumbnail" section; the front ends copy a scene
// information in and out with Assign.
//
// YMoxThumbnail is a square picture of 64 or 128 pixels a side, three bytes
// a pixel (format 0, red green blue) or four (any other format, with alpha).
// It owns its pixel buffer, which always holds exactly GetSizeInBytes bytes
// for the format and size in force: changing either reallocates it (the new
// content is zero until filled). Neither class is copyable.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/YString.h"
#include "object/YWeakAnchor.h"

class YMoxThumbnail {
public:
    // The sizes that carry pixels, in pixels a side.
    static constexpr int32_t kSmallSize = 64;
    static constexpr int32_t kLargeSize = 128;

    // Format 0, size 0, no pixels.
    YMoxThumbnail();
    ~YMoxThumbnail();
    YMoxThumbnail(const YMoxThumbnail&) = delete;
    YMoxThumbnail& operator=(const YMoxThumbnail&) = delete;

    int32_t GetDataFormat() const;
    // Stores the format; a buffer of the old format is replaced by one of
    // the new format's size in bytes.
    void SetDataFormat(int32_t format);
    int32_t GetSize() const;
    // Frees the buffer, stores the size and allocates ComputeSizeInBytes
    // bytes when that is not 0 (a size that cannot be allocated is stored as 0).
    void SetSize(int32_t size);
    // Bytes of the picture for the current format and size: 4096 or 16384
    // pixels (sizes 64 and 128) times 3 or 4 bytes; 0 for other sizes.
    int GetSizeInBytes() const;
    static int ComputeSizeInBytes(int32_t format, int32_t size);
    // The pixel buffer, GetSizeInBytes bytes; null when that is 0.
    uint8_t* GetThumbnailImage();
    const uint8_t* GetThumbnailImage() const;
    // Copies GetSizeInBytes bytes from source into the buffer. False when
    // the size is 0 or the source is null.
    [[nodiscard]] bool SetThumbnailImage(const uint8_t* source);

    // What weak references to the thumbnail name it through.
    YPlug* GetWeakAnchor() const { return mAnchor.Get(); }

private:
    struct Record;
    // Replaces the buffer by one of the current format and size.
    void Reallocate();

    std::unique_ptr<Record> mRecord;
    YWeakAnchor mAnchor;
};

class YMoxSceneInfo {
public:
    // Six empty texts, no thumbnail.
    YMoxSceneInfo();
    ~YMoxSceneInfo();
    YMoxSceneInfo(const YMoxSceneInfo&) = delete;
    YMoxSceneInfo& operator=(const YMoxSceneInfo&) = delete;

    // The thumbnail; null when none was set or the manager destroyed it.
    YMoxThumbnail* GetSceneThumbnail() const { return mThumbnail.Get(); }
    // Replaces the reference (null allowed); the thumbnail is not owned.
    void SetSceneThumbnail(YMoxThumbnail* thumbnail) { mThumbnail = MakeAnchoredRef(thumbnail); }
    // Empties the texts and drops the thumbnail reference.
    void Clear();
    // Copies the texts and the thumbnail reference of other.
    YMoxSceneInfo& Assign(const YMoxSceneInfo& other);

    // The texts, in the order of the file's "MetaData" block.
    YString mTitle;    // "Title"
    YString mSubject;  // "Subject"
    YString mAuthor;   // "Author"
    YString mKeywords; // "Keywords"
    YString mRevision; // "Revision"
    YString mComment;  // "Comment"

    // What weak references to the information name it through.
    YPlug* GetWeakAnchor() const { return mAnchor.Get(); }

private:
    YWeakRef<YMoxThumbnail> mThumbnail; // the manager owns it
    YWeakAnchor mAnchor;
};
