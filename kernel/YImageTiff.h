// TIFF image files: reading into a YImage, writing one, and telling whether a
// file is compressed.
//
// Read: 8-bit samples, contiguous, in strips, uncompressed or compressed
// with LZW, deflate or PackBits; RGB with three or four samples per pixel,
// or YCbCr with three samples at full resolution or halved horizontally
// (each unit of two luma samples and one Cb and Cr pair gives two pixels).
// YCbCr stays YCbCr: the image is marked ePixelYCbCr and holds Y, Cb, Cr per
// pixel. Every other kind of file (other sample sizes or formats, separate
// planes, tiles, other compressions or colour models, sizes that are zero or
// beyond what the file can hold or YImage::kMaxPixelBytes) is refused before
// any pixel memory is sized from it.
//
// Write: baseline TIFF, 8 bits per sample, one row per strip, 72 dots per
// inch, RGB (four samples get one associated-alpha extra sample) or, for
// images of that format, YCbCr at full resolution; deflate on request. The
// file is written beside its final name and put in place only when complete,
// so a failed write leaves an existing file as it was. The new file gets the
// permissions of the file it replaces (those of any new file when there was
// none); a read-only file is not replaced.
//
// Failures leave their reason, with the TIFF library's own text when it gave
// one, in the image's error holder; nothing is printed. IsCompressedTiffFile
// has no holder and only answers.
#pragma once

#include "kernel/YString.h"

class YImage;

// Fills the image from a TIFF file; true when every row was read. On failure
// the image holds no pixels. With deleteAfterRead the file is removed after
// a successful read.
[[nodiscard]] bool ReadTiffImage(const YString& path, YImage& image, bool deleteAfterRead);
// Writes the image as a TIFF file, deflate-compressed on request; true when
// every row was written and the file is in place.
[[nodiscard]] bool WriteTiffImage(const YString& path, bool deflate, YImage& image);
// True when the path's extension is "tif" or "tiff" (case ignored), the file
// opens as TIFF and its samples are compressed.
bool IsCompressedTiffFile(const YString& path);
