#include "kernel/YImageTiff.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include <tiffio.h>

#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YImage.h"
#include "kernel/YPath.h"
#include "platform/FileSystem.h"

namespace {

// Tag values fixed by the TIFF format.
constexpr uint16_t kCompressionNone = COMPRESSION_NONE;             // 1
constexpr uint16_t kCompressionDeflate = COMPRESSION_ADOBE_DEFLATE; // 8
constexpr uint16_t kPhotometricRGB = PHOTOMETRIC_RGB;               // 2
constexpr uint16_t kPhotometricYCbCr = PHOTOMETRIC_YCBCR;           // 6

// A writer's temporary file beside its target: the prefix, the writer's
// number, then the tail with its six random characters.
const char* const kTemporaryPrefix = ".tiff-";
const char* const kTemporaryTail = "-??????.tmp";
const char* const kTemporarySuffix = ".tmp";

// Largest number of bytes a compressed strip may expand to per byte of file.
// LZW, the most expanding of the codecs read, stays below this; a header
// that claims more pixels than its file could ever decode to is refused
// before anything is allocated for them.
constexpr uint64_t kMaxExpansion = 4096;
// Largest single block the TIFF library may allocate for one file (its
// strip tables and compressed strips): a hostile count never gets further.
constexpr tmsize_t kMaxLibraryBlock = tmsize_t(512) << 20;

// What the TIFF library says while one file is open: kept for the error
// holder instead of printed.
struct TiffMessages {
    std::string error;   // the first error
    std::string warning; // the last warning
};

std::string FormatMessage(const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string message = module && *module ? std::string(module) + ": " + text : text;
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    return message;
}

int KeepError(TIFF*, void* data, const char* module, const char* format, va_list args)
{
    TiffMessages* messages = static_cast<TiffMessages*>(data);
    if (messages && messages->error.empty())
        messages->error = FormatMessage(module, format, args);
    return 1; // handled: the library's process-wide handlers stay silent
}

int KeepWarning(TIFF*, void* data, const char* module, const char* format, va_list args)
{
    TiffMessages* messages = static_cast<TiffMessages*>(data);
    if (messages)
        messages->warning = FormatMessage(module, format, args);
    return 1;
}

// One open TIFF file whose messages are collected, closed on destruction.
class TiffFile {
public:
    TiffFile(const char* path, const char* mode)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options) {
            mMessages.error = "no memory for the open options";
            return;
        }
        TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &mMessages);
        TIFFOpenOptionsSetWarningHandlerExtR(options, KeepWarning, &mMessages);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryBlock);
        mTiff = TIFFOpenExt(path, mode, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffFile() { Close(); }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* Get() const { return mTiff; }
    void Close()
    {
        if (mTiff)
            TIFFClose(mTiff);
        mTiff = nullptr;
    }
    // The library's first error, else (unless only errors are asked for)
    // its last warning; empty when silent.
    const std::string& Detail(bool errorsOnly) const
    {
        return mMessages.error.empty() && !errorsOnly ? mMessages.warning : mMessages.error;
    }

private:
    TiffMessages mMessages; // the handlers write here while mTiff is open
    TIFF* mTiff = nullptr;
};

// Reports a failure of the image code on a file: "<what> "<path>": <why>",
// followed by the library's text when it gave one (its warnings only when
// there is no reason of our own).
bool Fail(YImage& image, int code, const char* what, const YString& path,
          const std::string& why, const TiffFile* file = nullptr)
{
    std::string text = std::string(what) + " \"" + path.Buffer() + "\"";
    if (!why.empty())
        text += ": " + why;
    if (file && !file->Detail(!why.empty()).empty())
        text += " (" + file->Detail(!why.empty()) + ")";
    image.GetError().SetLastError(code, text.c_str());
    return false;
}

bool FailRead(YImage& image, int code, const YString& path, const std::string& why,
              const TiffFile* file = nullptr)
{
    image.Free();
    return Fail(image, code, "Cannot read TIFF image", path, why, file);
}

std::string Number(uint64_t value)
{
    return std::to_string(value);
}

bool IsReadableCompression(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
        return TIFFIsCODECConfigured(compression) != 0;
    default:
        return false;
    }
}

// The layout of a TIFF file's pixels as the reader takes them.
struct TiffLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 0;
    uint32_t rowsPerStrip = 0;
    uint16_t subsampling = 1; // horizontal YCbCr subsampling, 1 or 2
    int pixelFormat = YImage::ePixelRGB;
    uint64_t scanline = 0;    // bytes of one row in the file
};

// Reads and checks the tags; an empty text when the file can be read,
// otherwise why not. Nothing is allocated from the values before they pass.
std::string ReadLayout(TIFF* tiff, TiffLayout& layout, int& code)
{
    code = YImage::eUnsupported;
    if (TIFFIsTiled(tiff))
        return "tiled images are not read";

    uint16_t bits = 0, sampleFormat = 0, planar = 0, compression = 0, photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout.rowsPerStrip);
    if (bits != 8)
        return Number(bits) + " bits per sample (only 8 are read)";
    if (sampleFormat != SAMPLEFORMAT_UINT)
        return "samples of format " + Number(sampleFormat) + " (only unsigned integers are read)";
    if (planar != PLANARCONFIG_CONTIG)
        return "separate sample planes (only contiguous samples are read)";
    if (!IsReadableCompression(compression))
        return "compression " + Number(compression) + " is not read";

    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return "no photometric interpretation";
    if (photometric == kPhotometricRGB) {
        if (layout.samples != 3 && layout.samples != 4)
            return "RGB with " + Number(layout.samples) + " samples per pixel (3 or 4 are read)";
        layout.pixelFormat = YImage::ePixelRGB;
        layout.subsampling = 1;
    } else if (photometric == kPhotometricYCbCr) {
        if (layout.samples != 3)
            return "YCbCr with " + Number(layout.samples) + " samples per pixel (3 are read)";
        // Absent, the tag means the format's default of 2 x 2, which is how
        // the library lays out the rows.
        uint16_t horizontal = 0, vertical = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &horizontal, &vertical);
        if ((horizontal != 1 && horizontal != 2) || vertical != 1)
            return "YCbCr subsampling " + Number(horizontal) + " x " + Number(vertical)
                + " (1 x 1 and 2 x 1 are read)";
        layout.pixelFormat = YImage::ePixelYCbCr;
        layout.subsampling = horizontal;
    } else {
        return "photometric interpretation " + Number(photometric) + " (RGB and YCbCr are read)";
    }

    code = YImage::eBadSize;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    if (layout.width == 0 || layout.height == 0)
        return "image of " + Number(layout.width) + " x " + Number(layout.height) + " pixels";
    if (layout.rowsPerStrip == 0)
        return "zero rows per strip";
    // The row size is below 2^34 and the height below 2^32: the product is
    // taken only once the row alone is within bounds.
    const uint64_t maxBytes = uint64_t(YImage::kMaxPixelBytes);
    const uint64_t rowBytes = uint64_t(layout.width) * layout.samples;
    if (rowBytes > maxBytes || rowBytes * layout.height > maxBytes)
        return "image of " + Number(layout.width) + " x " + Number(layout.height)
            + " pixels is too large";

    code = YImage::eReadFailed;
    const int64_t scanline = TIFFScanlineSize64(tiff);
    // Each unit of the row holds h luma samples and one Cb and Cr pair.
    const uint64_t units = (layout.width + layout.subsampling - 1) / layout.subsampling;
    const uint64_t needed = units * (layout.subsampling + 2u);
    if (scanline <= 0 || uint64_t(scanline) < needed || uint64_t(scanline) > rowBytes + 4)
        return "inconsistent row size";
    layout.scanline = uint64_t(scanline);

    const uint64_t fileBytes = TIFFGetSizeProc(tiff)(TIFFClientdata(tiff));
    const uint64_t expansion = compression == kCompressionNone ? 1 : kMaxExpansion;
    if (layout.scanline * layout.height / expansion > fileBytes)
        return "the file is too short for an image of " + Number(layout.width) + " x "
            + Number(layout.height) + " pixels";
    return std::string();
}

// Spreads one row of YCbCr units (h luma samples, Cb, Cr) into Y, Cb, Cr per
// pixel; stops after width pixels.
void UnpackYCbCrRow(const unsigned char* units, int subsampling, int width, unsigned char* pixels)
{
    int x = 0;
    while (x < width) {
        const unsigned char cb = units[subsampling];
        const unsigned char cr = units[subsampling + 1];
        for (int i = 0; i < subsampling && x < width; ++i, ++x) {
            pixels[0] = units[i];
            pixels[1] = cb;
            pixels[2] = cr;
            pixels += 3;
        }
        units += subsampling + 2;
    }
}

} // namespace

bool ReadTiffImage(const YString& path, YImage& image, bool deleteAfterRead)
{
    image.GetError().ClearLastError();
    // Only plain files are opened: a named pipe would keep the open waiting.
    if (!FileExists(path)) {
        image.Free();
        return Fail(image, YImage::eOpenFailed, "Cannot open TIFF image", path,
                    "no such file, or not a plain readable file");
    }
    TiffFile file(path, "r");
    if (!file.Get()) {
        image.Free();
        return Fail(image, YImage::eOpenFailed, "Cannot open TIFF image", path, "", &file);
    }
    TIFF* tiff = file.Get();

    TiffLayout layout;
    int code = 0;
    const std::string refusal = ReadLayout(tiff, layout, code);
    if (!refusal.empty())
        return FailRead(image, code, path, refusal, &file);

    if (!image.Init(int(layout.width), int(layout.height), true, layout.pixelFormat,
                    layout.samples))
        return FailRead(image, image.GetError().GetLastErrorID(), path,
                        image.GetError().GetLastErrorString());

    // Rows whose file layout is the image's own are read in place; halved
    // YCbCr rows go through a strip buffer and are spread out.
    const uint64_t rowBytes = uint64_t(image.GetRowBytes());
    const bool inPlace = layout.scanline == rowBytes;
    const uint32_t stripRows = layout.rowsPerStrip < layout.height ? layout.rowsPerStrip : layout.height;
    std::unique_ptr<unsigned char[]> strip;
    if (!inPlace) {
        strip.reset(new (std::nothrow) unsigned char[size_t(stripRows * layout.scanline)]);
        if (!strip)
            return FailRead(image, YImage::eNoMemory, path, "no memory for a strip");
    }

    unsigned char* pixels = image.GetPixels();
    for (uint32_t row = 0; row < layout.height; row += stripRows) {
        const uint32_t rows = layout.height - row < stripRows ? layout.height - row : stripRows;
        const tmsize_t size = tmsize_t(rows * layout.scanline);
        unsigned char* target = inPlace ? pixels + row * rowBytes : strip.get();
        const tmsize_t got = TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, row, 0), target, size);
        if (got < size)
            return FailRead(image, YImage::eReadFailed, path,
                            "strip at row " + Number(row) + " is truncated or corrupt", &file);
        if (!inPlace) {
            for (uint32_t r = 0; r < rows; ++r)
                UnpackYCbCrRow(strip.get() + r * layout.scanline, layout.subsampling,
                               image.GetWidth(), pixels + (row + r) * rowBytes);
        }
    }
    file.Close();
    if (deleteAfterRead)
        RemoveFile(path);
    return true;
}

namespace {

const char* const kCannotWrite = "Cannot write TIFF image";

// A new temporary file name beside the target (not ok when none can be
// made). It is named ".tiff-<writer>-XXXXXX.tmp", so that a later write
// into the folder can tell the temporaries of writers killed midway, and
// remove them, from those of writers still at work.
YString TemporaryBeside(const YString& path)
{
    const YString folder = GetFolderPath(path);
    const char* const folderName = folder.IsEmpty() ? "." : folder.Buffer();
    platform::FsRemoveEndedWritersTemporaries(folderName, kTemporaryPrefix, kTemporaryTail);
    const std::string prefix = kTemporaryPrefix + std::to_string(platform::FsWriterNumber()) + "-";
    return MakeTemporaryFileName(folderName, prefix.c_str(), kTemporarySuffix);
}

// The tags of an 8-bit contiguous image written one row per strip.
void SetWriteTags(TIFF* tiff, YImage& image, int samples, bool ycbcr, bool deflate)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.GetWidth()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.GetHeight()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, deflate ? kCompressionDeflate : kCompressionNone);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, ycbcr ? kPhotometricYCbCr : kPhotometricRGB);
    if (ycbcr) // the samples are at full resolution, not the format's default 2 x 2
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t(0));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    if (samples == 4) {
        const uint16_t alpha[1] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), alpha);
    }
}

// The rows written before the first that fails (the height when all are).
uint32_t WriteRows(TIFF* tiff, YImage& image)
{
    const uint32_t height = uint32_t(image.GetHeight());
    const int rowBytes = image.GetRowBytes();
    uint32_t row = 0;
    for (; row < height; ++row) {
        if (TIFFWriteScanline(tiff, image.GetPixels() + int64_t(row) * rowBytes, row, 0) != 1) {
            TIFFErrorExtR(tiff, "WriteFile", "failure in WriteScanline\n");
            break;
        }
    }
    return row;
}

// Writes the whole image into the temporary file; removes it and fails
// through the image (naming the target) when any of it is not written.
bool WriteTemporary(const YString& temporary, const YString& path, bool deflate, YImage& image, int samples,
                    bool ycbcr)
{
    TiffFile file(temporary, "w");
    TIFF* tiff = file.Get();
    if (!tiff) {
        RemoveFile(temporary);
        return Fail(image, YImage::eOpenFailed, kCannotWrite, path, "", &file);
    }
    SetWriteTags(tiff, image, samples, ycbcr, deflate);
    const uint32_t height = uint32_t(image.GetHeight());
    const uint32_t row = WriteRows(tiff, image);
    const bool written = row == height && TIFFFlush(tiff) == 1;
    file.Close();
    if (!written) {
        RemoveFile(temporary);
        return Fail(image, YImage::eWriteFailed, kCannotWrite, path,
                    "row " + Number(row) + " of " + Number(height) + " not written", &file);
    }
    return true;
}

} // namespace

bool WriteTiffImage(const YString& path, bool deflate, YImage& image)
{
    image.GetError().ClearLastError();
    if (!image.IsValid() || !image.GetPixels())
        return Fail(image, YImage::eNoPixels, kCannotWrite, path, "the image holds no pixels");
    const int samples = image.GetBytesPerPixel();
    const bool ycbcr = image.GetPixelFormat() == YImage::ePixelYCbCr;
    if (ycbcr ? samples != 3 : (samples != 3 && samples != 4))
        return Fail(image, YImage::eUnsupported, kCannotWrite, path,
                    Number(uint64_t(samples)) + " bytes per pixel");

    // The rows go to a new file beside the target, which replaces the target
    // only once it is complete. A read-only target is left alone, as an open
    // of it for writing would be refused.
    if (IsFileReadOnly(path))
        return Fail(image, YImage::eOpenFailed, kCannotWrite, path, "the file is read-only");
    const YString temporary = TemporaryBeside(path);
    if (!temporary.IsOk())
        return Fail(image, YImage::eOpenFailed, kCannotWrite, path, "no temporary file beside it");
    if (!WriteTemporary(temporary, path, deflate, image, samples, ycbcr))
        return false;
    // The new file gets the permissions the target had, or those of a newly
    // created file, not the private ones of a temporary file.
    if (!platform::FsSetReplacementMode(temporary, path) || RenameFile(temporary, path)) {
        RemoveFile(temporary);
        return Fail(image, YImage::eWriteFailed, kCannotWrite, path, "cannot put the file in place");
    }
    return true;
}

bool IsCompressedTiffFile(const YString& path)
{
    if (!IsTiffFileName(path) || !FileExists(path))
        return false;
    TiffFile file(path, "r");
    if (!file.Get())
        return false;
    uint16_t compression = kCompressionNone;
    TIFFGetFieldDefaulted(file.Get(), TIFFTAG_COMPRESSION, &compression);
    return compression != kCompressionNone;
}
