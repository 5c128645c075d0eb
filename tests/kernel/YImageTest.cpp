#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(YImageTest, StartsEmpty)
{
    YImage image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetPixelFormat(), YImage::ePixelRGB);
    EXPECT_EQ(image.GetBytesPerPixel(), 3);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetFlag(), 1);
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.IsAllocated());
    EXPECT_TRUE(image.GetName().IsEmpty());
    EXPECT_FALSE(image.GetError().HasError());
}

TEST(YImageTest, InitAllocatesWidthTimesBytesTimesHeight)
{
    YImage image;
    ASSERT_TRUE(image.Init(5, 3, true, YImage::ePixelYCbCr, 4));
    EXPECT_TRUE(image.IsValid());
    EXPECT_TRUE(image.IsAllocated());
    // 5 pixels of 4 bytes give 20 bytes a row with no padding; three rows make 60 bytes, so 59 is
    // the last index.
    EXPECT_EQ(image.GetRowBytes(), 20);
    ASSERT_NE(image.GetPixels(), nullptr);
    image.GetPixels()[59] = 7; // last byte of the block (the sanitizers watch the bound)
    EXPECT_EQ(image.GetPixelFormat(), YImage::ePixelYCbCr);
}

// Without allocation nothing is checked: the values are only recorded.
TEST(YImageTest, InitWithoutAllocationRecordsAnything)
{
    YImage image;
    // The 9 is no known pixel format, and Init with allocation would refuse the negative width and
    // the zero height as well.
    EXPECT_TRUE(image.Init(-4, 0, false, 9, 0));
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetWidth(), -4);
    EXPECT_EQ(image.GetPixelFormat(), 9);
    EXPECT_EQ(image.GetRowBytes(), 0);
}

struct BadInit {
    const char* what;
    int width, height, format, bytesPerPixel;
};

TEST(YImageTest, InitRefusesSizesItCannotHold)
{
    // The last two cases have factors that are valid one by one: 65536 x 65536 x 4 is 2^34 bytes,
    // and INT_MAX x 2 is already too large for an int that holds the row size.
    const BadInit cases[] = {
        {"zero width", 0, 4, 0, 3},
        {"negative height", 4, -1, 0, 3},
        {"zero bytes per pixel", 4, 4, 0, 0},
        {"unknown format", 4, 4, 2, 3},
        // width x bytes x height overflows 32 and 64 bits alike
        {"overflowing product", INT_MAX, INT_MAX, 0, INT_MAX},
        {"beyond the block limit", 65536, 65536, 0, 4},
        {"row alone beyond the limit", INT_MAX, 1, 0, 2},
    };
    for (const BadInit& c : cases) {
        SCOPED_TRACE(c.what);
        // A new image for each case, so that a missing block or an error code cannot be left over
        // from the case before.
        YImage image;
        EXPECT_FALSE(image.Init(c.width, c.height, true, c.format, c.bytesPerPixel));
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_EQ(image.GetError().GetLastErrorID(), YImage::eBadSize);
    }
}

// A second Init drops the first block (the leak checker of the sanitizer
// build fails the run otherwise).
TEST(YImageTest, InitAgainReleasesThePreviousBlock)
{
    YImage image;
    ASSERT_TRUE(image.Init(64, 64, true, 0, 3));
    ASSERT_TRUE(image.Init(32, 32, true, 0, 4));
    EXPECT_EQ(image.GetRowBytes(), 128);
    // An Init without allocation must drop the old block too, or the image would go on offering
    // pixels of the 32 x 32 picture under an 8 x 8 size.
    ASSERT_TRUE(image.Init(8, 8, false, 0, 3));
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_FALSE(image.IsAllocated());
}

TEST(YImageTest, FreeDropsThePixels)
{
    YImage image;
    ASSERT_TRUE(image.Init(2, 2, true, 0, 3));
    image.Free();
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_FALSE(image.IsValid());
}

TEST(YImageTest, FlagAndName)
{
    YImage image;
    image.SetFlag(0);
    image.SetName("textures/wood.tif");
    EXPECT_EQ(image.GetFlag(), 0);
    EXPECT_EQ(image.GetName(), "textures/wood.tif");
}

// --- registry ---------------------------------------------------------------

struct Call {
    // No test passes mode -1 and no function notes 0, so both values mean that nothing was called.
    int mode = -1;
    std::string path;
    int function = 0;
};
// Shared by the three functions below because the registry takes plain function pointers, which
// cannot carry a test's own state.
Call gLastCall;

int FirstFormat(int mode, const YString& path, YImage&)
{
    gLastCall = {mode, path.Buffer(), 1};
    return 0;
}

int SecondFormat(int mode, const YString& path, YImage&)
{
    gLastCall = {mode, path.Buffer(), 2};
    return 0;
}

int FailingFormat(int mode, const YString& path, YImage&)
{
    gLastCall = {mode, path.Buffer(), 3};
    // A nonzero result means failure; Read has to turn it into false.
    return 5;
}

class YImageReaderRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { gLastCall = Call(); }
    int owner = 0;
    YImageReaderRegistry registry{&owner};
    YImage image;
};

TEST_F(YImageReaderRegistryTest, FirstRegistrationOfAnExtensionStays)
{
    EXPECT_EQ(registry.GetOwner(), &owner);
    EXPECT_TRUE(registry.Register("tif", FirstFormat));
    EXPECT_FALSE(registry.Register("tif", SecondFormat));
    // Extensions are compared without regard to case, so "TIF" is already taken by "tif".
    EXPECT_FALSE(registry.Register("TIF", SecondFormat));
    EXPECT_FALSE(registry.Register("png", nullptr));
    EXPECT_EQ(registry.GetCount(), 1);
    EXPECT_EQ(registry.Find("TIF"), FirstFormat);
    EXPECT_EQ(registry.Find("png"), nullptr);
}

TEST_F(YImageReaderRegistryTest, ReadCallsTheFunctionOfTheExtension)
{
    ASSERT_TRUE(registry.Register("tif", FirstFormat));
    ASSERT_TRUE(registry.Register("png", SecondFormat));

    // The extension is what follows the last dot of the file name: "C:\maps.png\wood.tif" must
    // give tif, and "archive.tar.png" must give png. The path itself reaches the function with its
    // case unchanged.
    struct Case {
        const char* path;
        int mode;
        int function;
    } cases[] = {
        {"textures/wood.TIF", 0, 1},
        {"C:\\maps.png\\wood.tif", 1, 1},
        {"a.tif/b.png", 0, 2},
        {"archive.tar.png", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gLastCall = Call();
        EXPECT_TRUE(registry.Read(c.mode, c.path, image));
        EXPECT_EQ(gLastCall.function, c.function);
        EXPECT_EQ(gLastCall.mode, c.mode);
        EXPECT_EQ(gLastCall.path, c.path);
    }
}

TEST_F(YImageReaderRegistryTest, ReadFailsWithoutAFunctionOrOnItsFailure)
{
    ASSERT_TRUE(registry.Register("tif", FirstFormat));
    ASSERT_TRUE(registry.Register("bad", FailingFormat));

    // In "folder.tif/wood" the dot belongs to the folder, so the file has no extension even though
    // tif is registered.
    for (const char* path : {"wood.png", "folder.tif/wood", "wood"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(registry.Read(0, path, image));
        EXPECT_EQ(gLastCall.function, 0);
        EXPECT_EQ(image.GetError().GetLastErrorID(), YImage::eNoFormat);
        EXPECT_NE(std::string(image.GetError().GetLastErrorString()).find(path), std::string::npos);
    }
    EXPECT_FALSE(registry.Read(1, "wood.bad", image));
    // The 3 shows that the function did run and that the false came from its result, not from a
    // failed lookup.
    EXPECT_EQ(gLastCall.function, 3);
}

TEST_F(YImageReaderRegistryTest, UnregisterRemovesOneEntryOfTheFunction)
{
    ASSERT_TRUE(registry.Register("tif", FirstFormat));
    ASSERT_TRUE(registry.Register("tiff", FirstFormat));
    ASSERT_TRUE(registry.Register("png", SecondFormat));

    registry.Unregister(FailingFormat); // not registered: nothing happens
    registry.Unregister(nullptr);
    EXPECT_EQ(registry.GetCount(), 3);

    // With tif and tiff both on the same function, one call takes away tif only; a function
    // registered twice needs two calls.
    registry.Unregister(FirstFormat); // the first in extension order
    EXPECT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(registry.Find("tif"), nullptr);
    EXPECT_EQ(registry.Find("tiff"), FirstFormat);
    EXPECT_EQ(registry.Find("png"), SecondFormat);

    // The extension is free again.
    EXPECT_TRUE(registry.Register("tif", SecondFormat));
    EXPECT_EQ(registry.Find("tif"), SecondFormat);
}

} // namespace
