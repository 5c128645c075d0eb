/*
 * Checks reading and writing of TIFF files against bytes the test makes or takes apart itself, so
 * that the reader and the writer are not only judged by each other. For reading, a TiffFields
 * value is changed as a test needs, BuildTiff turns it into file bytes, and ReadTiffImage has to
 * give the expected pixels or a refusal with its reason. For writing, WriteTiffImage makes a file
 * that is read back as an image or taken apart tag by tag with ParseDirectory. The remaining tests
 * look at what a write does to the folder around its target: temporaries, permissions and files
 * already there. Tests that expect failures often capture stderr too, since the TIFF library must
 * stay silent.
 */
#include "kernel/YImageTiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "kernel/YImage.h"
#include "support/EndedProcess.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// --- hand-made TIFF files -----------------------------------------------------
//
// Little-endian ("II"), one directory right after the 8-byte header, values
// that do not fit an entry after the directory, then the strips. The
// directory holds exactly the tags of TiffFields, in tag order.

struct TiffFields {
    // The defaults describe an uncompressed 4 x 2 RGB picture of 8-bit samples in a single strip;
    // only the strip's bytes are still to be supplied. A test therefore states just the fields in
    // which its file differs.
    uint32_t width = 4;
    uint32_t height = 2;
    uint16_t bits = 8;
    uint16_t samples = 3;
    uint16_t compression = 1;
    uint16_t photometric = 2;
    uint32_t rowsPerStrip = 2;
    uint16_t planar = 1;
    uint16_t sampleFormat = 0;         // 0: tag absent
    std::vector<uint16_t> subsampling; // empty: tag absent
    std::vector<std::string> strips;
    // Set by a test to make the directory claim other sizes than the strips have; the data itself
    // is still laid out by its true size.
    std::vector<uint32_t> stripByteCounts; // empty: the strips' sizes
    uint32_t tileSize = 0; // nonzero: the strips are square tiles of that size
};

// The type codes of the TIFF format, whose values take 2, 4 and 8 bytes (a rational is two longs).
enum { kShort = 3, kLong = 4, kRational = 5 };

// Values are held as 32 bits whatever the type; the type decides only at output whether two or
// four bytes of each are written.
struct Entry {
    uint16_t tag;
    uint16_t type;
    std::vector<uint32_t> values;
};

// Low byte first, as "II" files demand; bits above the lowest 16 are dropped.
void Put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Works in two passes, because the directory comes first in the file but holds the offsets of data
// behind it. The first pass adds up the sizes and fills in the strip offsets, the second writes
// the bytes in the same order. Nothing is checked for sense, so that a test can build a
// contradictory file on purpose.
std::string BuildTiff(const TiffFields& f)
{
    std::vector<uint32_t> counts = f.stripByteCounts;
    if (counts.empty())
        for (const std::string& s : f.strips)
            counts.push_back(uint32_t(s.size()));
    // The order matters to the tile branch below, which changes entries 5, 7 and 8 by position; an
    // entry added before them would shift those indices. Zero samples still get one
    // bits-per-sample value, so that entry is not left empty.
    std::vector<Entry> entries = {
        {256, kLong, {f.width}},
        {257, kLong, {f.height}},
        {258, kShort, std::vector<uint32_t>(f.samples ? f.samples : 1, f.bits)},
        {259, kShort, {f.compression}},
        {262, kShort, {f.photometric}},
        {273, kLong, std::vector<uint32_t>(f.strips.size(), 0)}, // filled below
        {277, kShort, {f.samples}},
        {278, kLong, {f.rowsPerStrip}},
        {279, kLong, counts},
        {284, kShort, {f.planar}},
    };
    if (f.tileSize) { // tile width, length, offsets and byte counts instead
        // Entry 5 held the strip offsets, 7 the rows per strip and 8 the strip byte counts. All
        // three tags go, as a tiled file has none of them, and the byte counts come back under tag
        // 325.
        entries[5].tag = 324;
        entries[7] = {322, kLong, {f.tileSize}};
        entries[8] = {323, kLong, {f.tileSize}};
        entries.push_back({325, kLong, counts});
    }
    if (f.sampleFormat)
        entries.push_back({339, kShort, std::vector<uint32_t>(f.samples, f.sampleFormat)});
    if (!f.subsampling.empty())
        entries.push_back({530, kShort, {f.subsampling.begin(), f.subsampling.end()}});
    // TIFF wants the tags in ascending order. The strip form already has it, but in the tile form
    // tag 324 stands at position 5, ahead of 277.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    auto size = [](const Entry& e) { return uint32_t(e.values.size()) * (e.type == kShort ? 2 : 4); };
    // Header 8, entry count 2, 12 bytes an entry and 4 for the offset of a next directory. The ten
    // basic entries give 8 + 2 + 120 + 4 = 134.
    const uint32_t directoryEnd = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    uint32_t extraEnd = directoryEnd;
    // Only values of more than 4 bytes need room behind the directory. For the default RGB file
    // that is just the three bits-per-sample shorts, 6 bytes, so its strip starts at 134 + 6 =
    // 140.
    for (const Entry& e : entries)
        if (size(e) > 4)
            extraEnd += size(e);
    uint32_t stripAt = extraEnd;
    // Looked up after the sort, since sorting moves the entries and would leave an earlier pointer
    // on another tag. One of the two tags is present in either form, so the pointer is set before
    // its use.
    Entry* offsets = nullptr;
    for (Entry& e : entries)
        if (e.tag == 273 || e.tag == 324)
            offsets = &e;
    for (size_t i = 0; i < f.strips.size(); ++i) {
        offsets->values[i] = stripAt;
        // Moves on by the strip's real size, not by the claimed byte count, so a false count does
        // not shift the strips that follow.
        stripAt += uint32_t(f.strips[i].size());
    }

    std::string out = "II";
    Put16(out, 42);
    Put32(out, 8);
    Put16(out, uint32_t(entries.size()));
    std::string extra;
    for (const Entry& e : entries) {
        std::string value;
        for (uint32_t v : e.values)
            e.type == kShort ? Put16(value, v) : Put32(value, v);
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, uint32_t(e.values.size()));
        // Up to four bytes sit in the entry itself, at its front and padded with zeros: a single
        // short 8 becomes 08 00 00 00. The limit has to agree with the one in the size pass above,
        // or the strip offsets would be wrong.
        if (value.size() <= 4) {
            value.resize(4, '\0');
            out += value;
        } else {
            // The bytes gathered in extra so far give the place of this value, as extra is written
            // directly behind the directory.
            Put32(out, directoryEnd + uint32_t(extra.size()));
            extra += value;
        }
    }
    Put32(out, 0); // no further directory
    out += extra;
    for (const std::string& s : f.strips)
        out += s;
    return out;
}

// Takes ints so that sample values above 127 can be written plainly; each is cut to one byte.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// A 4 x 2 RGB image in one strip: pixel (x, y) holds 10y + x, 100 + .., 200 + ...
TiffFields Rgb4x2()
{
    TiffFields f;
    std::string strip;
    // Every sample of the picture differs from its neighbours, so swapped channels, rows or
    // columns show up. The last pixel, (3, 1), holds 13, 113, 213.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            strip += Bytes({10 * y + x, 100 + 10 * y + x, 200 + 10 * y + x});
    f.strips = {strip};
    return f;
}

// A YCbCr image in one strip, halved across (2) or not (1).
TiffFields YCbCr(uint32_t width, uint32_t height, uint16_t horizontal, const std::string& strip)
{
    TiffFields f;
    f.width = width;
    f.height = height;
    // Photometric 6 is YCbCr. The three samples and two rows per strip of the defaults stay, so
    // one strip covers a picture of at most two rows.
    f.photometric = 6;
    f.subsampling = {horizontal, 1};
    f.strips = {strip};
    return f;
}

// --- reading a directory back, for the files the writer makes ------------------

struct ParsedEntry {
    // The count is the one from the file; for rationals the values vector is twice as long, so
    // 72/1 gives a count of 1 and the values 72, 1.
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint32_t> values; // a rational gives numerator, denominator
};

// The cast to uint8_t keeps a byte such as 0xFA from turning negative where char is signed. With
// at(), an offset outside the file throws and fails the test instead of reading beyond the string.
uint32_t Get16(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b.at(at))) | uint32_t(uint8_t(b.at(at + 1))) << 8;
}

uint32_t Get32(const std::string& b, size_t at)
{
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

// Follows the header's offset to the first directory and returns its entries by tag; later
// directories are not looked at. Like the Get functions it expects a little-endian file and does
// not check the "II" mark.
std::map<uint16_t, ParsedEntry> ParseDirectory(const std::string& b)
{
    std::map<uint16_t, ParsedEntry> result;
    const uint32_t at = Get32(b, 4);
    const uint32_t n = Get16(b, at);
    for (uint32_t i = 0; i < n; ++i) {
        // An entry is tag at 0, type at 2, count at 4, and value or offset at 8, 12 bytes in all.
        const size_t e = at + 2 + 12 * i;
        ParsedEntry p;
        p.type = uint16_t(Get16(b, e + 2));
        p.count = Get32(b, e + 4);
        // Types other than short and rational are read as 4-byte longs, which suits the tags the
        // tests look at.
        const uint32_t unit = p.type == kShort ? 2 : p.type == kRational ? 8 : 4;
        // The same four-byte limit as in BuildTiff: three shorts need 6 bytes, so the entry holds
        // their offset, while one or two shorts are read from the entry itself.
        const size_t data = p.count * unit <= 4 ? e + 8 : Get32(b, e + 8);
        for (uint32_t k = 0; k < p.count; ++k) {
            if (p.type == kShort) {
                p.values.push_back(Get16(b, data + 2 * k));
            } else if (p.type == kRational) {
                p.values.push_back(Get32(b, data + 8 * k));
                p.values.push_back(Get32(b, data + 8 * k + 4));
            } else {
                p.values.push_back(Get32(b, data + 4 * k));
            }
        }
        // A repeated tag would replace the earlier one, so the size of the map counts distinct
        // tags, not entries.
        result[uint16_t(Get16(b, e))] = p;
    }
    return result;
}

class YImageTiffTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const TiffFields& f)
    {
        const std::string path = dir.File(name);
        WriteAll(path, BuildTiff(f));
        return path;
    }
    // Fills the image with a pattern: byte i holds (i * 7 + seed) & 0xFF.
    static void Fill(YImage& image, int seed)
    {
        // Covers the whole block, so the image must have been allocated by Init first.
        const int n = image.GetRowBytes() * image.GetHeight();
        for (int i = 0; i < n; ++i)
            image.GetPixels()[i] = uint8_t(i * 7 + seed);
    }
    static std::string Pixels(const YImage& image)
    {
        // The length is passed along because pixel bytes may be zero, which would otherwise end
        // the string early.
        return std::string(reinterpret_cast<const char*>(image.GetPixels()),
                           size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
    }
    moxtest::TempDir dir;
    YImage image;
};

// --- reading -------------------------------------------------------------------------

TEST_F(YImageTiffTest, ReadsRgbInFileOrder)
{
    const TiffFields f = Rgb4x2();
    ASSERT_TRUE(ReadTiffImage(Write("rgb.tif", f).c_str(), image, false))
        << image.GetError().GetLastErrorString();
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetBytesPerPixel(), 3);
    EXPECT_EQ(image.GetPixelFormat(), YImage::ePixelRGB);
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(Pixels(image), f.strips[0]); // 24 bytes
    EXPECT_FALSE(image.GetError().HasError());
}

TEST_F(YImageTiffTest, ReadsOneRowPerStripAndAShortLastStrip)
{
    TiffFields f;
    f.width = 2;
    f.height = 3;
    f.samples = 4; // RGBA
    f.rowsPerStrip = 2;
    // Two rows of 2 pixels x 4 bytes fill the first strip with 16 bytes. The third row alone makes
    // the second strip 8 bytes, shorter than the 2 rows per strip suggest, which is valid for a
    // last strip.
    f.strips = {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                Bytes({17, 18, 19, 20, 21, 22, 23, 24})};
    ASSERT_TRUE(ReadTiffImage(Write("rgba.tif", f).c_str(), image, false))
        << image.GetError().GetLastErrorString();
    EXPECT_EQ(image.GetBytesPerPixel(), 4);
    EXPECT_EQ(Pixels(image), f.strips[0] + f.strips[1]);
}

TEST_F(YImageTiffTest, UnpacksHalvedYCbCrUnitsIntoPixels)
{
    // 3 x 2 pixels at 2 x 1: each row holds two units Y0 Y1 Cb Cr; the second
    // unit's Y1 lies beyond the width and is dropped.
    const TiffFields f = YCbCr(3, 2, 2, Bytes({10, 11, 50, 60, 12, 99, 51, 61,
                                              /* row 1 */ 20, 21, 52, 62, 22, 98, 53, 63}));
    ASSERT_TRUE(ReadTiffImage(Write("ycbcr.tif", f).c_str(), image, false))
        << image.GetError().GetLastErrorString();
    EXPECT_EQ(image.GetPixelFormat(), YImage::ePixelYCbCr);
    EXPECT_EQ(image.GetBytesPerPixel(), 3);
    // Pixels 0 and 1 of the first row share the Cb Cr pair 50, 60 and keep their own Y, 10 and 11;
    // pixel 2 takes 12 with 51, 61. The 99 and 98 must not appear, nor push the second row out of
    // place.
    EXPECT_EQ(Pixels(image), Bytes({10, 50, 60, 11, 50, 60, 12, 51, 61,
                                    20, 52, 62, 21, 52, 62, 22, 53, 63}));
}

TEST_F(YImageTiffTest, ReadsFullResolutionYCbCrUnchanged)
{
    // At 1 x 1 each pixel has its own Y Cb Cr triple, which is the image's own layout, so the six
    // bytes pass through as they are.
    const TiffFields f = YCbCr(2, 1, 1, Bytes({16, 128, 129, 235, 100, 200}));
    ASSERT_TRUE(ReadTiffImage(Write("ycbcr11.tif", f).c_str(), image, false))
        << image.GetError().GetLastErrorString();
    EXPECT_EQ(image.GetPixelFormat(), YImage::ePixelYCbCr);
    EXPECT_EQ(Pixels(image), f.strips[0]);
}

TEST_F(YImageTiffTest, DeletesTheFileOnlyAfterASuccessfulRead)
{
    const std::string good = Write("good.tif", Rgb4x2());
    ASSERT_TRUE(ReadTiffImage(good.c_str(), image, true));
    EXPECT_FALSE(std::filesystem::exists(good));

    TiffFields grey = Rgb4x2();
    // Photometric 1 makes the reader refuse the file although its data is complete. The caller
    // asked for deletion, yet a file that gave no image must stay.
    grey.photometric = 1;
    const std::string bad = Write("grey.tif", grey);
    EXPECT_FALSE(ReadTiffImage(bad.c_str(), image, true));
    EXPECT_FALSE(ReadAll(bad).empty());
}

// Only plain files are opened; a named pipe would keep the open waiting.
TEST_F(YImageTiffTest, OnlyPlainFilesAreOpened)
{
    std::filesystem::create_directory(dir.File("folder.tif"));
    std::vector<std::string> paths = {dir.File("none.tif"), dir.File("folder.tif")};
    const std::string pipe = dir.File("pipe.tif");
    // Held open for reading and writing (which never waits), so that an
    // open of the pipe fails this test instead of hanging.
    std::fstream holder;
    // Where no pipe can be made, the test goes on with the two other paths.
    if (std::system(("mkfifo '" + pipe + "' 2>/dev/null").c_str()) == 0) {
        holder.open(pipe, std::ios::in | std::ios::out);
        paths.push_back(pipe);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadTiffImage(path.c_str(), image, false));
        EXPECT_FALSE(IsCompressedTiffFile(path.c_str()));
        // Both calls ran under the capture, so this covers messages from the reader and from the
        // compression check alike.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(image.GetError().GetLastErrorID(), YImage::eOpenFailed);
        const std::string message = image.GetError().GetLastErrorString();
        EXPECT_NE(message.find(path + "\": no such file, or not a plain readable file"),
                  std::string::npos) << message;
    }
}

// A file that is no TIFF at all gives the library's reason.
TEST_F(YImageTiffTest, OtherFilesGiveTheLibrarysReason)
{
    WriteAll(dir.File("text.tif"), "not an image at all");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadTiffImage(dir.File("text.tif").c_str(), image, false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image.GetError().GetLastErrorID(), YImage::eOpenFailed);
    const std::string message = image.GetError().GetLastErrorString();
    // The quoted file name must be followed by a bracket, in which the library's own words are
    // given.
    EXPECT_NE(message.find("text.tif\" ("), std::string::npos) << message;
}

// Each file differs from a readable one in one respect. Every one is refused
// with its reason, the image holds no pixels afterwards, and the TIFF
// library prints nothing.
struct Refusal {
    const char* what;
    // Applied to a fresh copy of the good 4 x 2 RGB file.
    std::function<void(TiffFields&)> change;
    // With -1 any error will do as long as its message names the file; the code and the reason are
    // then not compared.
    int code;
    const char* reason; // part of the message
};

TEST_F(YImageTiffTest, RefusesFilesItDoesNotRead)
{
    // Where a change alters how much data the picture needs, the strip is usually resized with it,
    // so that the refusal is due to the named property and not to missing bytes. CMYK needs 4 x 2
    // x 4 = 32 bytes; YCbCr at 2 x 2 needs two units of 4 Y, Cb and Cr, 12 bytes.
    const Refusal cases[] = {
        {"16 bits per sample",
         [](TiffFields& f) { f.bits = 16; f.strips[0] += f.strips[0]; },
         YImage::eUnsupported, "16 bits per sample"},
        {"separate planes",
         [](TiffFields& f) {
             f.planar = 2;
             // One strip for each plane, 4 x 2 = 8 bytes long.
             f.strips = {std::string(8, 'r'), std::string(8, 'g'), std::string(8, 'b')};
         },
         YImage::eUnsupported, "separate sample planes"},
        {"signed samples", [](TiffFields& f) { f.sampleFormat = 2; }, YImage::eUnsupported,
         "samples of format 2"},
        {"JPEG compression", [](TiffFields& f) { f.compression = 7; }, YImage::eUnsupported,
         "compression 7"},
        {"palette without a colour map",
         [](TiffFields& f) { f.photometric = 3; f.samples = 1; f.strips[0].resize(8); }, -1, ""},
        {"CMYK", [](TiffFields& f) { f.photometric = 5; f.samples = 4; f.strips[0].resize(32); },
         YImage::eUnsupported, "photometric interpretation 5"},
        {"grey",
         [](TiffFields& f) { f.photometric = 1; f.samples = 1; f.strips[0].resize(8); },
         YImage::eUnsupported, "photometric interpretation 1"},
        {"RGB of two samples",
         [](TiffFields& f) { f.samples = 2; f.strips[0].resize(16); },
         YImage::eUnsupported, "RGB with 2 samples"},
        {"YCbCr of four samples",
         [](TiffFields& f) { f.photometric = 6; f.samples = 4; f.subsampling = {1, 1}; f.strips[0].resize(32); },
         -1, ""},
        {"YCbCr halved both ways",
         [](TiffFields& f) { f.photometric = 6; f.subsampling = {2, 2}; f.strips[0].resize(12); },
         YImage::eUnsupported, "YCbCr subsampling 2 x 2"},
        {"YCbCr without subsampling tag (2 x 2 by default)",
         [](TiffFields& f) { f.photometric = 6; f.strips[0].resize(12); },
         YImage::eUnsupported, "YCbCr subsampling 2 x 2"},
        {"YCbCr quartered across",
         [](TiffFields& f) { f.photometric = 6; f.subsampling = {4, 1}; f.strips[0].resize(12); },
         YImage::eUnsupported, "YCbCr subsampling 4 x 1"},
        {"zero width", [](TiffFields& f) { f.width = 0; }, -1, ""},
        {"zero height", [](TiffFields& f) { f.height = 0; }, -1, ""},
        {"tiles", [](TiffFields& f) { f.tileSize = 16; f.strips[0].resize(16 * 16 * 3); },
         YImage::eUnsupported, "tiled images"},
        {"zero rows per strip", [](TiffFields& f) { f.rowsPerStrip = 0; }, -1, ""},
        {"huge width x height",
         [](TiffFields& f) { f.width = 65535; f.height = 65535; f.rowsPerStrip = 65535; },
         YImage::eBadSize, "65535 x 65535 pixels is too large"},
        {"largest width x largest height",
         [](TiffFields& f) { f.width = 0xFFFFFFFF; f.height = 0xFFFFFFFF; f.rowsPerStrip = 0xFFFFFFFF; },
         -1, ""},
        {"size beyond the file",
         [](TiffFields& f) {
             f.width = 20000;
             f.height = 20000;
             f.rowsPerStrip = 20000;
             // The claimed count is what the picture needs, 1,200,000,000 bytes, which still fits
             // an int. The directory is thus consistent in itself, and only a comparison with the
             // real file length exposes it.
             f.stripByteCounts = {20000u * 20000u * 3u};
         },
         YImage::eReadFailed, "the file is too short"},
        {"size beyond what deflate could expand",
         [](TiffFields& f) {
             f.width = 20000;
             f.height = 20000;
             f.rowsPerStrip = 20000;
             // Here the byte count is the true 24 bytes. Deflate expands by about a thousand to
             // one at best, so 24 bytes cannot yield 1.2 billion; the reader has to see that from
             // the sizes.
             f.compression = 8;
         },
         YImage::eReadFailed, "the file is too short"},
        {"truncated strip",
         [](TiffFields& f) { f.stripByteCounts = {24}; f.strips[0].resize(10); },
         YImage::eReadFailed, "truncated or corrupt"},
        {"corrupt deflate strip",
         [](TiffFields& f) { f.compression = 8; },
         YImage::eReadFailed, "truncated or corrupt"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        TiffFields f = Rgb4x2();
        c.change(f);
        const std::string path = Write("hostile.tif", f);
        // Gives the image a block beforehand, so that the null pointer below proves that the
        // failed read dropped it.
        ASSERT_TRUE(image.Init(1, 1, true, 0, 3));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadTiffImage(path.c_str(), image, false));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_FALSE(image.IsValid());
        const std::string message = image.GetError().GetLastErrorString();
        EXPECT_NE(message.find("hostile.tif"), std::string::npos) << message;
        if (c.code >= 0) {
            EXPECT_EQ(image.GetError().GetLastErrorID(), c.code) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        } else {
            EXPECT_TRUE(image.GetError().HasError());
        }
    }
}

// Damaged directories: any byte of the header and directory changed. The
// read succeeds or fails with a reason, never crashes, and prints nothing.
TEST_F(YImageTiffTest, DamagedDirectoriesFailCleanly)
{
    TiffFields f = Rgb4x2();
    // One row per strip makes two strips, so offsets and byte counts take 8 bytes each and move
    // out of their entries. More of the file then consists of values that can be damaged.
    f.rowsPerStrip = 1;
    f.strips = {f.strips[0].substr(0, 12), f.strips[0].substr(12)};
    const std::string good = BuildTiff(f);
    // The last 24 bytes are the pixels, whose damage would go unnoticed. What is left, 156 of 180
    // bytes, is the header, the directory and the values behind it.
    const size_t directoryEnd = good.size() - 24;
    // A fixed start gives the same 1500 files on each run, so a failure can be repeated. The shift
    // in next drops the low bits, which repeat after short periods in a generator of this kind.
    uint32_t state = 12345;
    auto next = [&state] { state = state * 1103515245u + 12345u; return state >> 8; };
    const std::string path = dir.File("damaged.tif");
    ::testing::internal::CaptureStderr();
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = good;
        // One to three bytes are changed. A byte may be hit twice or get its old value back, so a
        // round can leave the file as good as it was.
        for (int k = 1 + int(next() % 3); k > 0; --k)
            bytes[next() % directoryEnd] = char(next());
        WriteAll(path, bytes);
        if (ReadTiffImage(path.c_str(), image, false)) {
            ++accepted;
            ASSERT_TRUE(image.IsValid());
            ASSERT_GT(image.GetRowBytes(), 0);
            // Writes to the last byte the reported size promises, so that a block smaller than
            // that is caught by the sanitizers.
            image.GetPixels()[image.GetRowBytes() * image.GetHeight() - 1] = 0;
        } else {
            ASSERT_TRUE(image.GetError().HasError());
            ASSERT_EQ(image.GetPixels(), nullptr);
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Without this, a reader that refused everything would pass the test.
    EXPECT_GT(accepted, 0);
}

// --- writing -------------------------------------------------------------------------

TEST_F(YImageTiffTest, RgbRoundTripThroughAFile)
{
    for (bool deflate : {false, true}) {
        // Both sample counts go through both compressions under one file name, so each write after
        // the first also replaces an existing file.
        for (int samples : {3, 4}) {
            SCOPED_TRACE(std::string(deflate ? "deflate " : "plain ") + std::to_string(samples));
            YImage written;
            ASSERT_TRUE(written.Init(7, 5, true, YImage::ePixelRGB, samples));
            // The seed differs with the sample count, so pixels left from an earlier file would
            // not match.
            Fill(written, samples);
            const std::string path = dir.File("round.tif");
            ASSERT_TRUE(WriteTiffImage(path.c_str(), deflate, written))
                << written.GetError().GetLastErrorString();
            EXPECT_FALSE(written.GetError().HasError());
            EXPECT_EQ(IsCompressedTiffFile(path.c_str()), deflate);

            YImage read;
            ASSERT_TRUE(ReadTiffImage(path.c_str(), read, false)) << read.GetError().GetLastErrorString();
            EXPECT_EQ(read.GetWidth(), 7);
            EXPECT_EQ(read.GetHeight(), 5);
            EXPECT_EQ(read.GetBytesPerPixel(), samples);
            EXPECT_EQ(read.GetPixelFormat(), YImage::ePixelRGB);
            EXPECT_EQ(Pixels(read), Pixels(written));
        }
    }
}

TEST_F(YImageTiffTest, YCbCrRoundTripKeepsTheSamples)
{
    YImage written;
    ASSERT_TRUE(written.Init(3, 2, true, YImage::ePixelYCbCr, 3));
    Fill(written, 1);
    const std::string path = dir.File("ycbcr.tif");
    ASSERT_TRUE(WriteTiffImage(path.c_str(), true, written)) << written.GetError().GetLastErrorString();
    YImage read;
    ASSERT_TRUE(ReadTiffImage(path.c_str(), read, false)) << read.GetError().GetLastErrorString();
    EXPECT_EQ(read.GetPixelFormat(), YImage::ePixelYCbCr);
    EXPECT_EQ(Pixels(read), Pixels(written));

    const auto tags = ParseDirectory(ReadAll(path));
    EXPECT_EQ(tags.at(262).values, std::vector<uint32_t>({6}));
    // The tag has to be written although 1 x 1 means no subsampling: when it is absent the format
    // assumes 2 x 2, which the reader refuses. Full resolution is also why the samples come back
    // unchanged.
    EXPECT_EQ(tags.at(530).values, std::vector<uint32_t>({1, 1}));
}

// The bytes of a 2 x 1 RGB file, worked out from the format's tables: the
// header, one strip of six bytes at offset 8, then the directory.
TEST_F(YImageTiffTest, WritesBaselineTagsAndBytes)
{
    YImage written;
    ASSERT_TRUE(written.Init(2, 1, true, YImage::ePixelRGB, 3));
    const std::string rgb = Bytes({1, 2, 3, 250, 251, 252});
    std::copy(rgb.begin(), rgb.end(), written.GetPixels());
    const std::string path = dir.File("small.tif");
    ASSERT_TRUE(WriteTiffImage(path.c_str(), false, written));

    const std::string b = ReadAll(path);
    // "II", 42, directory at 14 (8 + six bytes of pixels)
    EXPECT_EQ(b.substr(0, 8), Bytes({0x49, 0x49, 0x2A, 0x00, 0x0E, 0x00, 0x00, 0x00}));
    EXPECT_EQ(b.substr(8, 6), rgb);
    // 15 entries: 2 + 15 x 12 + 4 bytes, then bits per sample (3 shorts)
    // and the two resolutions (one rational each).
    EXPECT_EQ(Get16(b, 14), 15u);

    // The types are compared as well: sizes are written as shorts, strip offsets and byte counts
    // as longs.
    struct Expected {
        uint16_t tag, type;
        std::vector<uint32_t> values;
    } expected[] = {
        {254, kLong, {0}},          // subfile type
        {256, kShort, {2}},         // width
        {257, kShort, {1}},         // length
        {258, kShort, {8, 8, 8}},   // bits per sample
        {259, kShort, {1}},         // no compression
        {262, kShort, {2}},         // RGB
        {273, kLong, {8}},          // strip offset
        {274, kShort, {1}},         // orientation: top left
        {277, kShort, {3}},         // samples per pixel
        {278, kShort, {1}},         // one row per strip
        {279, kLong, {6}},          // strip bytes
        {282, kRational, {72, 1}},  // x resolution
        {283, kRational, {72, 1}},  // y resolution
        {284, kShort, {1}},         // contiguous samples
        {296, kShort, {2}},         // inch
    };
    const auto tags = ParseDirectory(b);
    // Equal sizes, together with each expected tag being found below, mean that the writer adds no
    // tag outside this list. As the file also counts 15 entries, none is repeated.
    ASSERT_EQ(tags.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.tag);
        ASSERT_EQ(tags.count(e.tag), 1u);
        EXPECT_EQ(tags.at(e.tag).type, e.type);
        EXPECT_EQ(tags.at(e.tag).values, e.values);
    }
    EXPECT_EQ(tags.count(338), 0u); // no extra samples for three bytes per pixel
}

TEST_F(YImageTiffTest, FourSamplesCarryOneAssociatedAlpha)
{
    YImage written;
    ASSERT_TRUE(written.Init(2, 2, true, YImage::ePixelRGB, 4));
    Fill(written, 0);
    const std::string path = dir.File("alpha.tif");
    ASSERT_TRUE(WriteTiffImage(path.c_str(), false, written));
    const auto tags = ParseDirectory(ReadAll(path));
    // Tag 338 tells a reader what the sample beyond the three colours is; RGB files of three
    // samples do without it.
    ASSERT_EQ(tags.count(338), 1u);
    EXPECT_EQ(tags.at(338).values, std::vector<uint32_t>({1})); // associated alpha
    EXPECT_EQ(tags.at(277).values, std::vector<uint32_t>({4}));
}

TEST_F(YImageTiffTest, DeflateSetsTheCompressionTag)
{
    YImage written;
    ASSERT_TRUE(written.Init(64, 4, true, YImage::ePixelRGB, 3));
    // One value throughout, 768 bytes, so that the packed rows shrink by clearly more than the
    // compression adds.
    std::fill(written.GetPixels(), written.GetPixels() + 64 * 4 * 3, uint8_t(9));
    const std::string plain = dir.File("plain.tif");
    const std::string packed = dir.File("packed.TIFF");
    ASSERT_TRUE(WriteTiffImage(plain.c_str(), false, written));
    ASSERT_TRUE(WriteTiffImage(packed.c_str(), true, written));
    // 8 is the code for deflate, 1 the one for no compression.
    EXPECT_EQ(ParseDirectory(ReadAll(packed)).at(259).values, std::vector<uint32_t>({8}));
    EXPECT_EQ(ParseDirectory(ReadAll(plain)).at(259).values, std::vector<uint32_t>({1}));
    EXPECT_LT(ReadAll(packed).size(), ReadAll(plain).size());
}

TEST_F(YImageTiffTest, IsCompressedTiffFileLooksAtNameThenTag)
{
    YImage written;
    ASSERT_TRUE(written.Init(4, 4, true, YImage::ePixelRGB, 3));
    Fill(written, 3);
    ASSERT_TRUE(WriteTiffImage(dir.File("a.tif").c_str(), false, written));
    // The upper-case extension has to be recognised as TIFF too; the tag then gives the answer.
    ASSERT_TRUE(WriteTiffImage(dir.File("a.TIFF").c_str(), true, written));
    // A compressed TIFF under another extension is not opened at all.
    ASSERT_TRUE(WriteTiffImage(dir.File("a.png").c_str(), true, written));
    WriteAll(dir.File("text.tif"), "not an image");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(IsCompressedTiffFile(dir.File("a.tif").c_str()));
    EXPECT_TRUE(IsCompressedTiffFile(dir.File("a.TIFF").c_str()));
    EXPECT_FALSE(IsCompressedTiffFile(dir.File("a.png").c_str()));
    EXPECT_FALSE(IsCompressedTiffFile(dir.File("text.tif").c_str()));
    EXPECT_FALSE(IsCompressedTiffFile(dir.File("none.tif").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(YImageTiffTest, RefusesImagesItCannotWrite)
{
    const std::string path = dir.File("keep.tif");
    // Old content under the target name, compared at the end to show that none of the refused
    // writes touched it.
    WriteAll(path, "previous");

    YImage empty;
    EXPECT_FALSE(WriteTiffImage(path.c_str(), false, empty));
    EXPECT_EQ(empty.GetError().GetLastErrorID(), YImage::eNoPixels);

    YImage two;
    // Init accepts two bytes per pixel, so the limit to three or four has to be enforced by the
    // writer. The same goes for YCbCr with a fourth byte below.
    ASSERT_TRUE(two.Init(2, 2, true, YImage::ePixelRGB, 2));
    EXPECT_FALSE(WriteTiffImage(path.c_str(), false, two));
    EXPECT_EQ(two.GetError().GetLastErrorID(), YImage::eUnsupported);

    YImage ycbcrAlpha;
    ASSERT_TRUE(ycbcrAlpha.Init(2, 2, true, YImage::ePixelYCbCr, 4));
    EXPECT_FALSE(WriteTiffImage(path.c_str(), false, ycbcrAlpha));
    EXPECT_EQ(ycbcrAlpha.GetError().GetLastErrorID(), YImage::eUnsupported);

    EXPECT_EQ(ReadAll(path), "previous");
}

// The file is written beside its target and put in place at the end: when
// that fails, nothing is left behind and the target is untouched.
TEST_F(YImageTiffTest, FailedWriteLeavesNoFileBehind)
{
    YImage written;
    ASSERT_TRUE(written.Init(2, 2, true, YImage::ePixelRGB, 3));
    Fill(written, 0);

    const std::string folder = dir.File("target.tif"); // a folder under the target name
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // With a file inside, the folder can be neither replaced by a rename nor removed as an empty
    // one, so putting the finished file in place must fail.
    WriteAll(folder + "/inside", "");
    EXPECT_FALSE(WriteTiffImage(folder.c_str(), false, written));
    EXPECT_EQ(written.GetError().GetLastErrorID(), YImage::eWriteFailed);
    EXPECT_EQ(ReadAll(folder + "/inside"), "");

    EXPECT_FALSE(WriteTiffImage(dir.File("missing/x.tif").c_str(), false, written));
    // Without the parent folder not even the temporary file can be made, hence another code than
    // for the failed replacement above.
    EXPECT_EQ(written.GetError().GetLastErrorID(), YImage::eOpenFailed);

    // Only the folder and its content remain.
    std::string names;
    // The listing includes names that start with a dot, so a forgotten temporary would appear. It
    // does not go into the folder, whose content was checked above.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names += entry.path().filename().string() + ";";
    EXPECT_EQ(names, "target.tif;");
}

// A write removes the temporary files that writers killed midway left in
// its folder, and nothing else.
TEST_F(YImageTiffTest, WriteRemovesTemporariesOfEndedWritersOnly)
{
    YImage written;
    ASSERT_TRUE(written.Init(2, 2, true, YImage::ePixelRGB, 3));
    Fill(written, 0);
    const std::string dead = std::to_string(EndedProcess());
    const std::string victim = dir.File("victim.txt");
    WriteAll(victim, "precious");
    // A removable name is ".tiff-", the number of an ended process without leading zeros, "-", six
    // letters or digits and ".tmp". The rows with removed false break one part of that form, or
    // name a process that still lives.
    struct Row {
        std::string name;
        bool removed;
    } rows[] = {
        {".tiff-" + dead + "-aB3xY9.tmp", true},                        // a writer that ended
        {".tiff-" + std::to_string(getppid()) + "-aB3xY9.tmp", false},  // a live writer
        {".tiff-" + std::to_string(getpid()) + "-aB3xY9.tmp", false},   // this process
        {".tiff-0" + dead + "-aB3xY9.tmp", false},                      // not a number a writer writes
        {".tiff-" + dead + "x-aB3xY9.tmp", false},
        {".tiff-99999999999-aB3xY9.tmp", false},                        // beyond any process number
        {".tiff-" + dead + "-aB3xY.tmp", false},                        // a tail of another form
        {".tiff-" + dead + "-aB3xY9.tmp.bak", false},
        {".tiff-" + dead + "-aB.xY9.tmp", false},
        {"other-" + dead + "-aB3xY9.tmp", false},                       // another writer's prefix
        {"picture.tif", false},
    };
    for (const Row& row : rows)
        WriteAll(dir.File(row.name), "half an image");
    // A link named as a stale temporary is neither followed nor removed.
    const std::string link = dir.File(".tiff-" + std::to_string(EndedProcess()) + "-aB3xY9.tmp");
    std::filesystem::create_symlink(victim, link);
    // Neither is a folder, nor (where this process may give one away)
    // another user's file.
    const std::string folder = dir.File(".tiff-" + std::to_string(EndedProcess()) + "-aB3xY9.tmp");
    std::filesystem::create_directory(folder);
    const std::string foreign = dir.File(".tiff-" + std::to_string(EndedProcess()) + "-aB3xY9.tmp");
    WriteAll(foreign, "someone else's");
    // Giving a file away normally takes special rights, so this often fails. The file then stays
    // this user's own and counts as an ordinary stale temporary, which is why its survival is
    // checked only if the call worked.
    const bool gaveAway = chown(foreign.c_str(), geteuid() + 4242, getegid()) == 0;

    ASSERT_TRUE(WriteTiffImage(dir.File("new.tif").c_str(), false, written));
    for (const Row& row : rows)
        EXPECT_EQ(std::filesystem::exists(dir.File(row.name)), !row.removed) << row.name;
    // Looks at the link itself, where exists would follow it and report on the victim.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    if (gaveAway) {
        EXPECT_TRUE(std::filesystem::exists(foreign));
    }
    // The write's own temporary file is gone: of this process's names only
    // the one made above is left.
    const std::string own = ".tiff-" + std::to_string(getpid()) + "-";
    int owned = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        owned += entry.path().filename().string().compare(0, own.size(), own) == 0 ? 1 : 0;
    EXPECT_EQ(owned, 1);
}

// The written file has the permissions of a file opened for writing in its
// place: those of the file it replaces, else the usual ones of a new file.
// A read-only file is not replaced.
TEST_F(YImageTiffTest, WrittenFileHasThePermissionsOfAnOpenForWriting)
{
    namespace fs = std::filesystem;
    YImage written;
    ASSERT_TRUE(written.Init(2, 2, true, YImage::ePixelRGB, 3));
    Fill(written, 0);

    const std::string plain = dir.File("plain.bin");
    WriteAll(plain, "x"); // a new file with the process's usual permissions
    const std::string fresh = dir.File("fresh.tif");
    ASSERT_TRUE(WriteTiffImage(fresh.c_str(), false, written));
    // Compared with a file made in the ordinary way rather than with a fixed mode, as the result
    // depends on the umask the tests run under.
    EXPECT_EQ(fs::status(fresh).permissions(), fs::status(plain).permissions());

    // Read and write for owner and group, 0660. A common umask of 022 would take group write away
    // and leave others read, so permissions of a new file in place of the kept ones would be
    // noticed.
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write
        | fs::perms::group_read | fs::perms::group_write;
    const std::string replaced = dir.File("replaced.tif");
    WriteAll(replaced, "previous");
    fs::permissions(replaced, shared);
    ASSERT_TRUE(WriteTiffImage(replaced.c_str(), false, written));
    EXPECT_EQ(fs::status(replaced).permissions(), shared);

    const std::string locked = dir.File("locked.tif");
    WriteAll(locked, "previous");
    // A rename needs write permission on the folder only and would replace this file without
    // complaint, so the refusal has to come from a look at the file's own permissions.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(WriteTiffImage(locked.c_str(), false, written));
    EXPECT_EQ(written.GetError().GetLastErrorID(), YImage::eOpenFailed);
    EXPECT_NE(std::string(written.GetError().GetLastErrorString()).find("read-only"),
              std::string::npos);
    EXPECT_EQ(ReadAll(locked), "previous");
}

// An independent reader agrees with what the writer made.
TEST_F(YImageTiffTest, TiffToolsReadTheWrittenFile)
{
    // The shell's exit status tells whether the tool is found; without it the test is skipped, not
    // failed.
    if (std::system("command -v tiffinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tiffinfo is not installed";
    YImage written;
    ASSERT_TRUE(written.Init(5, 3, true, YImage::ePixelRGB, 4));
    Fill(written, 2);
    const std::string path = dir.File("checked.tif");
    ASSERT_TRUE(WriteTiffImage(path.c_str(), true, written));

    // With -D the tool decodes the image data too, so damaged strips would be reported and not
    // just a bad directory. Its error output is joined to the normal one for the checks below.
    FILE* pipe = popen(("tiffinfo -D " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char line[512];
    // A line longer than the buffer arrives in pieces and is whole again once they are appended.
    while (std::fgets(line, sizeof line, pipe))
        out += line;
    EXPECT_EQ(pclose(pipe), 0) << out;
    for (const char* expected : {"Image Width: 5 Image Length: 3", "Bits/Sample: 8",
                                 "Compression Scheme: AdobeDeflate", "Photometric Interpretation: RGB color",
                                 "Extra Samples: 1<assoc-alpha>", "Samples/Pixel: 4",
                                 "Rows/Strip: 1", "Planar Configuration: single image plane",
                                 "Resolution: 72, 72 pixels/inch"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    // Leaves out the first letter to match both "Error" and "error".
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
}

} // namespace
