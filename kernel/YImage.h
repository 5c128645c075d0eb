// One picture in memory.
//
// YImage holds width, height, a pixel format, the bytes per pixel, a block of
// 8-bit samples (rows top to bottom, samples of a pixel side by side) and a
// name, usually the file the picture came from. It is what the TIFF reader
// fills, what the TIFF writer stores and what the image-format functions of
// YImageReaderRegistry exchange; it knows nothing of files itself.
//
// The image owns its pixel block. Its size, width x bytes per pixel x height,
// is checked before anything is allocated: it never overflows and never
// exceeds kMaxPixelBytes, so every byte offset into the block fits an int.
// Failures of the image code that reads or writes it land in the image's own
// error holder. Not copyable: a picture can be large, and copies are never
// needed by its users.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/YError.h"
#include "kernel/YString.h"

class YImage {
public:
    // Pixel formats: three samples R, G, B (a fourth one is alpha), or
    // Y, Cb, Cr per pixel, kept as such (no conversion to RGB).
    enum EPixelFormat { ePixelRGB = 0, ePixelYCbCr = 1 };

    // Error codes of the image code (the table texts follow them in order).
    enum EError {
        eOpenFailed = 0,
        eUnsupported = 1,
        eBadSize = 2,
        eNoMemory = 3,
        eReadFailed = 4,
        eWriteFailed = 5,
        eNoPixels = 6,
        eNoFormat = 7,
        eErrorCount = 8,
    };

    // Largest pixel block an image holds: offsets into it fit an int.
    static constexpr int64_t kMaxPixelBytes = INT32_MAX;

    YImage();
    ~YImage();
    YImage(const YImage&) = delete;
    YImage& operator=(const YImage&) = delete;

    // Stores the size, format and bytes per pixel and drops any pixel block
    // held so far. The image is valid unless allocate is set and the width,
    // height or bytes per pixel is not positive or the format is not one of
    // EPixelFormat; with allocate, a block of width x bytes per pixel x
    // height bytes (not cleared) is made as well, and the image is invalid
    // when that size exceeds kMaxPixelBytes or memory cannot be had (the
    // reason is then in the error holder). True when the image is valid.
    [[nodiscard]] bool Init(int width, int height, bool allocate, int pixelFormat,
                            int bytesPerPixel);
    // Drops the pixel block; the image is then invalid.
    void Free();

    // A byte for the image's users; the image code never reads it.
    void SetFlag(unsigned char flag) { mFlag = flag; }
    unsigned char GetFlag() const { return mFlag; }
    void SetName(const YString& name) { mName = name; }
    YString GetName() const { return mName; }

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetPixelFormat() const { return mPixelFormat; }
    int GetBytesPerPixel() const { return mBytesPerPixel; }
    // Bytes of one row; 0 when the image holds no pixels.
    int GetRowBytes() const;
    // The pixel block, or null when none was allocated.
    unsigned char* GetPixels() { return mPixels.get(); }
    const unsigned char* GetPixels() const { return mPixels.get(); }
    bool IsValid() const { return mValid; }
    // Whether the last Init was asked to allocate.
    bool IsAllocated() const { return mAllocated; }

    YError& GetError() { return mError; }
    const YError& GetError() const { return mError; }

private:
    int mWidth = 0;
    int mHeight = 0;
    int mPixelFormat = ePixelRGB;
    int mBytesPerPixel = 3;
    std::unique_ptr<unsigned char[]> mPixels;
    unsigned char mFlag = 1;
    YString mName;
    bool mValid = false;
    bool mAllocated = false;
    YError mError;
};
