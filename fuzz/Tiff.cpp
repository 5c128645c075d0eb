// Fuzz target: a TIFF image file read from a path (the input is written to a
// scratch file first). An image that reads must be whole and of a format the
// image knows; every pixel byte is touched, and the image is written again
// and read back, which must give the same size, format and bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kernel/YImage.h"
#include "kernel/YImageTiff.h"

namespace {

void CheckImage(const YImage& image)
{
    const int bytes = image.GetBytesPerPixel();
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || !image.GetPixels())
        moxfuzz::Fail("an image read as whole has no pixels");
    if (image.GetPixelFormat() != YImage::ePixelRGB && image.GetPixelFormat() != YImage::ePixelYCbCr)
        moxfuzz::Fail("an image read as whole has an unknown format");
    if (bytes != 3 && bytes != 4)
        moxfuzz::Fail("an image read as whole has an unknown pixel size");
    if (image.GetRowBytes() != image.GetWidth() * bytes)
        moxfuzz::Fail("an image's row size is not its width in pixels");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("input.tif", data, size);
    if (path.empty())
        return 0;
    static_cast<void>(IsCompressedTiffFile(YString(path.c_str())));
    YImage image;
    if (!ReadTiffImage(YString(path.c_str()), image, false)) {
        if (image.GetPixels())
            moxfuzz::Fail("a failed read left pixels in the image");
        const int code = image.GetError().GetLastErrorID();
        if (code < 0 || code >= YImage::eErrorCount)
            moxfuzz::Fail("a failed read gave no image error code");
        return 0;
    }
    CheckImage(image);
    // Every byte of the block is read, so that a block smaller than its size
    // is seen.
    const size_t total = static_cast<size_t>(image.GetRowBytes()) * static_cast<size_t>(image.GetHeight());
    unsigned sum = 0;
    for (size_t i = 0; i < total; ++i)
        sum += image.GetPixels()[i];
    static_cast<void>(sum);

    const std::string copy = moxfuzz::ScratchFolder() + "/copy.tif";
    if (!WriteTiffImage(YString(copy.c_str()), size % 2 == 0, image))
        moxfuzz::Fail("an image that was read cannot be written");
    YImage back;
    if (!ReadTiffImage(YString(copy.c_str()), back, true))
        moxfuzz::Fail("a written image does not read back");
    if (back.GetWidth() != image.GetWidth() || back.GetHeight() != image.GetHeight() ||
        back.GetPixelFormat() != image.GetPixelFormat() || back.GetBytesPerPixel() != image.GetBytesPerPixel() ||
        std::memcmp(back.GetPixels(), image.GetPixels(), total) != 0)
        moxfuzz::Fail("an image changed through a file");
    return 0;
}
