#include "kernel/YImage.h"

#include <new>

namespace {

const char* const kImageMessages[YImage::eErrorCount] = {
    "Cannot open the image file",
    "Unsupported image",
    "Invalid image size",
    "Not enough memory for the image",
    "Cannot read the image data",
    "Cannot write the image file",
    "The image holds no pixels",
    "No image format for this file",
};

} // namespace

YImage::YImage()
    : mError(kImageMessages, eErrorCount)
{
}

YImage::~YImage() = default;

bool YImage::Init(int width, int height, bool allocate, int pixelFormat, int bytesPerPixel)
{
    mPixels.reset();
    mWidth = width;
    mHeight = height;
    mPixelFormat = pixelFormat;
    mBytesPerPixel = bytesPerPixel;
    mAllocated = allocate;
    mValid = true;
    if (!allocate)
        return true;

    if (width <= 0 || height <= 0 || bytesPerPixel <= 0
        || (pixelFormat != ePixelRGB && pixelFormat != ePixelYCbCr)) {
        mValid = false;
        mError.SetLastErrorID(eBadSize);
        return false;
    }
    // Each factor is below 2^31, so the product of two fits in 64 bits; the
    // third factor is applied only while the running size is within bounds.
    const int64_t rowBytes = static_cast<int64_t>(width) * bytesPerPixel;
    if (rowBytes > kMaxPixelBytes || rowBytes * height > kMaxPixelBytes) {
        mValid = false;
        mError.SetLastErrorID(eBadSize);
        return false;
    }
    mPixels.reset(new (std::nothrow) unsigned char[static_cast<size_t>(rowBytes * height)]);
    if (!mPixels) {
        mValid = false;
        mError.SetLastErrorID(eNoMemory);
        return false;
    }
    return true;
}

void YImage::Free()
{
    mPixels.reset();
    mValid = false;
}

int YImage::GetRowBytes() const
{
    // Init bounded width x bytes per pixel when it made the block.
    return mPixels ? mWidth * mBytesPerPixel : 0;
}
