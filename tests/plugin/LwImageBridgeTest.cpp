// The image bridge through the stand-in host's image services: the saver
// table, the two callbacks before embedding and after extraction, and the
// temporary TIFF files of an export.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/native/YMoxMediaEmbedder.h"
#include "kernel/YFileSystem.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "plugin/LwImageBridge.h"
#include "plugin/LwObjectManager.h"
#include "plugin/host/LwImageServices.h"
#include "plugin/standin/LwStandinHost.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

constexpr int kBeforeEmbedding = YImageReaderRegistry::eImageRead;
constexpr int kAfterExtraction = YImageReaderRegistry::eImageWrite;

// The files of a folder whose names begin with the prefix and end with the
// suffix.
std::vector<std::string> FilesLike(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(name);
    }
    return found;
}

class LwImageBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Temporary files of the bridge land in the test's own folder.
        const char* previous = std::getenv("TMPDIR");
        mPreviousTmp = previous ? previous : "";
        mHadTmp = previous != nullptr;
        setenv("TMPDIR", mFolder.Path().c_str(), 1);
        mHost.Items().Scene().saverNames = {"Targa (.tga)", "Plain saver", "JPEG (.jpg)", "PNG (.png)",
                                            "Second JPEG (.jpg)"};
        mManager.reset(LwObjectManager::Create());
        ASSERT_TRUE(mManager);
        LwImageBridge(mManager.get(), mHost.Global());
        LwSetEmbedMedia(false);
    }
    void TearDown() override
    {
        LwImageBridgeCleanup();
        LwSetEmbedMedia(false);
        if (mHadTmp)
            setenv("TMPDIR", mPreviousTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // A host image of 2 x 1 pixels, its samples given as RGBA.
    void AddHostImage(const std::string& fileName, bool color, bool alpha, const std::vector<float>& rgba)
    {
        LwStandinImage image;
        image.fileName = fileName;
        image.width = 2;
        image.height = 1;
        image.color = color;
        image.alpha = alpha;
        image.rgba = rgba;
        mHost.Items().Scene().images.push_back(image);
    }

    std::vector<std::string> TexFiles() const { return FilesLike(mFolder.Path(), "texfile", ".tif"); }

    // An extracted picture carried as TIFF: 1 x 1 grey, named as before.
    static void ExtractedPicture(YImage& image, const char* originalName)
    {
        ASSERT_TRUE(image.Init(1, 1, true, YImage::ePixelRGB, 3));
        image.GetPixels()[0] = image.GetPixels()[1] = image.GetPixels()[2] = 128;
        image.SetName(YString(originalName));
        image.SetFlag(0);
    }

    moxtest::TempDir mFolder;
    std::string mPreviousTmp;
    bool mHadTmp = false;
    LwStandinHost mHost;
    std::unique_ptr<LwObjectManager> mManager;
};

// Each extension keeps the index of the host saver that writes it; names
// without "(." and repeated extensions add nothing.
TEST_F(LwImageBridgeTest, SaverTableKeepsTheHostsSaverIndex)
{
    ASSERT_EQ(LwImageExtensionCount(), 3);
    const struct {
        const char* extension;
        int saver;
    } expected[] = {{"tga", 0}, {"jpg", 2}, {"png", 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(LwImageExtension(i), expected[i].extension);
        EXPECT_EQ(LwImageSaverIndex(i), expected[i].saver);
    }
    EXPECT_EQ(LwImageExtension(3), nullptr);
    EXPECT_EQ(LwImageSaverIndex(-1), -1);
    // The registry knows the fixed names and the table's others.
    ASSERT_EQ(mManager->GetImageFormatRegistryCount(), 1);
    YImageReaderRegistry* registry = mManager->GetImageFormatRegistry(0);
    EXPECT_EQ(registry->Find(YString("tiff")), &LwTiffImageCallback);
    EXPECT_EQ(registry->Find(YString("sgi")), &LwHostImageCallback);
    EXPECT_EQ(registry->Find(YString("png")), &LwHostImageCallback);
    EXPECT_EQ(registry->Find(YString("bmp")), nullptr);
}

TEST_F(LwImageBridgeTest, SaverExtensionIsAtMostThreeCharactersBeforeTheBracket)
{
    mHost.Items().Scene().saverNames = {"Short (.ab)", "Long (.JPEG)", "Open (.abcd", "Bare (.)", "Dot (."};
    LwImageBridge(mManager.get(), mHost.Global());
    ASSERT_EQ(LwImageExtensionCount(), 3);
    EXPECT_STREQ(LwImageExtension(0), "ab");
    EXPECT_STREQ(LwImageExtension(1), "jpe");
    EXPECT_STREQ(LwImageExtension(2), "abc");
    EXPECT_EQ(LwImageSaverIndex(2), 2);
}

TEST_F(LwImageBridgeTest, SaverTableHoldsAtMost256Extensions)
{
    std::vector<std::string>& names = mHost.Items().Scene().saverNames;
    names.clear();
    for (int i = 0; i < 300; ++i)
        names.push_back("Saver (." + std::to_string(100 + i) + ")");
    LwImageBridge(mManager.get(), mHost.Global());
    EXPECT_EQ(LwImageExtensionCount(), kLwMaxImageExtensions);
    EXPECT_EQ(LwImageSaverIndex(kLwMaxImageExtensions - 1), kLwMaxImageExtensions - 1);
}

TEST_F(LwImageBridgeTest, WithoutConversionFilesKeepTheirOwnFormat)
{
    AddHostImage("/pictures/photo.jpg", true, false, {0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f});
    for (auto callback : {&LwHostImageCallback, &LwTiffImageCallback}) {
        YImage image;
        EXPECT_EQ(callback(kBeforeEmbedding, YString("/pictures/photo.jpg"), image), 1);
        EXPECT_EQ(image.GetFlag(), 1);
        EXPECT_STREQ(image.GetName().Buffer(), "/pictures/photo.jpg");
        EXPECT_EQ(image.GetPixels(), nullptr);
    }
    EXPECT_TRUE(TexFiles().empty());
    EXPECT_TRUE(mHost.Items().Scene().unloadedImages.empty()); // the host was never asked
}

// Samples clamp to bytes 0..255; the picture also lands in a texfile TIFF,
// removed when the export ends.
TEST_F(LwImageBridgeTest, ConversionTurnsAHostImageIntoATemporaryTiff)
{
    AddHostImage("/pictures/photo.jpg", true, false, {1.5f, 0.5f, -0.25f, 1.0f, 0.0f, 1.0f, 0.2f, 1.0f});
    LwSetEmbedMedia(true);
    YImage image;
    ASSERT_EQ(LwHostImageCallback(kBeforeEmbedding, YString("/pictures/photo.jpg"), image), 0);
    EXPECT_EQ(image.GetFlag(), 0);
    EXPECT_STREQ(image.GetName().Buffer(), "/pictures/photo.jpg");
    ASSERT_EQ(image.GetWidth(), 2);
    ASSERT_EQ(image.GetBytesPerPixel(), 3);
    const unsigned char expected[] = {255, 127, 0, 0, 255, 51};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.GetPixels()[i], expected[i]) << "byte " << i;
    // The host loaded the image for the purpose and unloaded it again.
    EXPECT_EQ(mHost.Items().Scene().unloadedImages, std::vector<std::string>{"/pictures/photo.jpg"});

    const std::vector<std::string> files = TexFiles();
    ASSERT_EQ(files.size(), 1u);
    YImage back;
    ASSERT_TRUE(ReadTiffImage(YString(mFolder.File(files[0]).c_str()), back, false));
    EXPECT_EQ(back.GetWidth(), 2);
    EXPECT_EQ(back.GetPixels()[1], 127);

    LwImageBridgeCleanup();
    EXPECT_TRUE(TexFiles().empty());
}

TEST_F(LwImageBridgeTest, GreyImageWithAlphaGivesFourEqualishBytes)
{
    AddHostImage("/pictures/mask.sgi", false, true, {1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 2.0f});
    mHost.Items().Scene().images.back().loaded = true; // already in the host's list
    LwSetEmbedMedia(true);
    YImage image;
    ASSERT_EQ(LwHostImageCallback(kBeforeEmbedding, YString("/pictures/mask.sgi"), image), 0);
    ASSERT_EQ(image.GetBytesPerPixel(), 4);
    const unsigned char* p = image.GetPixels();
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_GE(p[0], 254);
    EXPECT_EQ(p[3], 127);
    EXPECT_EQ(p[7], 255);
    // An image the host had loaded stays loaded.
    EXPECT_TRUE(mHost.Items().Scene().unloadedImages.empty());
}

TEST_F(LwImageBridgeTest, ImageTheHostCannotLoadKeepsItsFormat)
{
    LwSetEmbedMedia(true);
    YImage image;
    EXPECT_EQ(LwHostImageCallback(kBeforeEmbedding, YString("/nowhere/photo.jpg"), image), 1);
    EXPECT_EQ(image.GetFlag(), 1);
    // A TIFF file is carried as it is.
    EXPECT_EQ(LwTiffImageCallback(kBeforeEmbedding, YString("/nowhere/scan.TIFF"), image), 1);
    EXPECT_EQ(image.GetFlag(), 1);
    EXPECT_TRUE(TexFiles().empty());
}

// An extracted TIFF whose picture was a JPEG goes back to JPEG through the
// saver whose extension is "jpg", beside the TIFF, and the TIFF is removed.
TEST_F(LwImageBridgeTest, ExtractedTiffIsSavedByTheSaverOfItsOriginalExtension)
{
    const std::string tiff = mFolder.File("photo-1.tif");
    YImage image;
    ExtractedPicture(image, "C:\\textures\\photo.jpeg");
    ASSERT_EQ(LwTiffImageCallback(kAfterExtraction, YString(tiff.c_str()), image), 0);
    const std::vector<LwStandinSave>& saves = mHost.Items().Scene().saves;
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].saver, 2);
    EXPECT_EQ(saves[0].image, tiff);
    EXPECT_EQ(saves[0].fileName, mFolder.File("photo.jpeg"));
    EXPECT_FALSE(FileExists(tiff.c_str()));
    EXPECT_TRUE(FileExists(mFolder.File("photo.jpeg").c_str()));
    EXPECT_EQ(mHost.Items().Scene().unloadedImages, std::vector<std::string>{tiff});
}

TEST_F(LwImageBridgeTest, ExtractedTiffStaysTiffWhenNoSaverFits)
{
    struct Case {
        const char* originalName;
        int result;
    };
    const Case cases[] = {
        {"scan.tif", 0},   // a TIFF before: written, done
        {"photo.bmp", 1},  // no saver writes it
    };
    for (const Case& c : cases) {
        const std::string tiff = mFolder.File("extracted.tif");
        YImage image;
        ExtractedPicture(image, c.originalName);
        EXPECT_EQ(LwTiffImageCallback(kAfterExtraction, YString(tiff.c_str()), image), c.result) << c.originalName;
        EXPECT_TRUE(FileExists(tiff.c_str())) << c.originalName;
    }
    EXPECT_TRUE(mHost.Items().Scene().saves.empty());
    // A picture that kept its own format is not touched.
    YImage own;
    ExtractedPicture(own, "photo.jpg");
    own.SetFlag(1);
    EXPECT_EQ(LwTiffImageCallback(kAfterExtraction, YString(mFolder.File("own.tif").c_str()), own), 1);
    EXPECT_FALSE(FileExists(mFolder.File("own.tif").c_str()));
}

// The original name comes from the file: only its last component is used,
// so the saved file always lands beside the extracted TIFF.
TEST_F(LwImageBridgeTest, OriginalNamesNeverLeadOutOfTheExtractionFolder)
{
    const char* names[] = {"../../outside/photo.jpg", "..\\..\\outside\\photo.jpg", "/etc/photo.jpg"};
    for (const char* name : names) {
        YImage image;
        ExtractedPicture(image, name);
        const std::string tiff = mFolder.File("x.tif");
        ASSERT_EQ(LwTiffImageCallback(kAfterExtraction, YString(tiff.c_str()), image), 0) << name;
        EXPECT_EQ(mHost.Items().Scene().saves.back().fileName, mFolder.File("photo.jpg")) << name;
    }
}

// What the native writer's embedder makes of a texture with the bridge
// installed: the file itself without conversion, a TIFF of the host's
// picture with it.
TEST_F(LwImageBridgeTest, EmbedderKeepsTheFileOrTakesTheHostsPicture)
{
    AddHostImage("/pictures/photo.jpg", true, false, {0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f});
    {
        YMoxMediaEmbedder embedder;
        const YMoxMediaEmbedder::Source& source = embedder.Find(mManager.get(), "/pictures/photo.jpg");
        EXPECT_TRUE(source.copy.empty());
        EXPECT_EQ(source.originalFormat, 1);
        EXPECT_EQ(source.originalName, "/pictures/photo.jpg");
    }
    LwSetEmbedMedia(true);
    YMoxMediaEmbedder embedder;
    const YMoxMediaEmbedder::Source& source = embedder.Find(mManager.get(), "/pictures/photo.jpg");
    EXPECT_EQ(source.originalFormat, 0);
    EXPECT_EQ(source.originalName, "/pictures/photo.jpg");
    YImage copy;
    ASSERT_TRUE(ReadTiffImage(YString(source.copy.c_str()), copy, false));
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(copy.GetPixels()[0], 127);
}

// A readable file the host knows no picture of (it loads it empty).
TEST_F(LwImageBridgeTest, EmptyHostPictureKeepsItsFormat)
{
    const std::string file = mFolder.File("empty.jpg");
    moxtest::WriteAll(file, "not a picture");
    LwSetEmbedMedia(true);
    YImage image;
    EXPECT_EQ(LwHostImageCallback(kBeforeEmbedding, YString(file.c_str()), image), 1);
    EXPECT_EQ(image.GetFlag(), 1);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_TRUE(TexFiles().empty());
}

// A host whose image list comes round again ends the search there.
LwImageListFuncs gLoopingImages{};
LwGlobalFunc gRealGlobal = nullptr;

void* LoopingImagesGlobal(const char* name, int useMode)
{
    void* record = gRealGlobal(name, useMode);
    if (record && std::string(name) == kLwImageListService) {
        gLoopingImages = *static_cast<LwImageListFuncs*>(record);
        gLoopingImages.next = [](LwImageId image) { return image; };
        return &gLoopingImages;
    }
    return record;
}

TEST_F(LwImageBridgeTest, ImageListThatComesRoundAgainEnds)
{
    AddHostImage("/pictures/first.jpg", true, false, {0, 0, 0, 1, 0, 0, 0, 1});
    AddHostImage("/pictures/photo.jpg", true, false, {1, 1, 1, 1, 1, 1, 1, 1});
    mHost.Items().Scene().images.front().loaded = true;
    gRealGlobal = mHost.Global();
    LwImageBridge(mManager.get(), LoopingImagesGlobal);
    LwSetEmbedMedia(true);
    YImage image;
    // Not found among the loaded ones, so loaded for the purpose.
    ASSERT_EQ(LwHostImageCallback(kBeforeEmbedding, YString("/pictures/photo.jpg"), image), 0);
    EXPECT_EQ(image.GetPixels()[0], 255);
}

// A host saver without a name adds nothing.
LwImageUtilityFuncs gNamelessSavers{};

void* NamelessSaversGlobal(const char* name, int useMode)
{
    void* record = gRealGlobal(name, useMode);
    if (record && std::string(name) == kLwImageUtilityService) {
        gNamelessSavers = *static_cast<LwImageUtilityFuncs*>(record);
        gNamelessSavers.saverCount = [] { return 3; };
        gNamelessSavers.saverName = [](int saver) -> const char* { return saver == 1 ? nullptr : "PNG (.png)"; };
        return &gNamelessSavers;
    }
    return record;
}

TEST_F(LwImageBridgeTest, SaverWithoutNameAddsNothing)
{
    gRealGlobal = mHost.Global();
    LwImageBridge(mManager.get(), NamelessSaversGlobal);
    ASSERT_EQ(LwImageExtensionCount(), 1);
    EXPECT_STREQ(LwImageExtension(0), "png");
    EXPECT_EQ(LwImageSaverIndex(0), 0);
}

// A host that cannot load the extracted TIFF is asked for nothing more.
LwImageListFuncs gNoLoadImages{};

void* NoLoadGlobal(const char* name, int useMode)
{
    void* record = gRealGlobal(name, useMode);
    if (record && std::string(name) == kLwImageListService) {
        gNoLoadImages = *static_cast<LwImageListFuncs*>(record);
        gNoLoadImages.load = [](const char*) -> LwImageId { return nullptr; };
        gNoLoadImages.pixelAccess = [](LwImageId, int, int) -> LwPixelAccessId {
            ADD_FAILURE() << "pixels of an image the host did not load";
            return nullptr;
        };
        return &gNoLoadImages;
    }
    return record;
}

TEST_F(LwImageBridgeTest, ExtractedTiffTheHostCannotLoadStaysTiff)
{
    gRealGlobal = mHost.Global();
    LwImageBridge(mManager.get(), NoLoadGlobal);
    const std::string tiff = mFolder.File("photo.tif");
    YImage image;
    ExtractedPicture(image, "photo.jpg");
    EXPECT_EQ(LwTiffImageCallback(kAfterExtraction, YString(tiff.c_str()), image), 1);
    EXPECT_TRUE(FileExists(tiff.c_str()));
    EXPECT_TRUE(mHost.Items().Scene().saves.empty());
}

TEST_F(LwImageBridgeTest, MissingServicesLeaveTheBridgeOut)
{
    LwObjectManager* manager = LwObjectManager::Create();
    std::unique_ptr<LwObjectManager> owned(manager);
    LwImageBridge(nullptr, mHost.Global());
    LwImageBridge(manager, nullptr);
    mHost.Withhold(kLwImageUtilityService);
    LwImageBridge(manager, mHost.Global());
    for (int i = 0; i < manager->GetImageFormatRegistryCount(); ++i)
        EXPECT_EQ(manager->GetImageFormatRegistry(i)->GetCount(), 0);
    // The registry installed earlier no longer reaches the host either.
    AddHostImage("/pictures/photo.jpg", true, false, {0, 0, 0, 1, 0, 0, 0, 1});
    LwSetEmbedMedia(true);
    YImage image;
    EXPECT_EQ(LwHostImageCallback(kBeforeEmbedding, YString("/pictures/photo.jpg"), image), 1);
    EXPECT_TRUE(mHost.Items().Scene().unloadedImages.empty());
}

} // namespace
