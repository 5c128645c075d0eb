// The stand-in host's image list and image utility. Images are handed out as
// the addresses of their records, and so are pixel accesses; pixels outside
// an image, and images the host never handed out, read 0.
#include <fstream>
#include <string>

#include "plugin/standin/LwStandinHost.h"

namespace {

// The first loaded image at or after position from, or null.
const LwStandinImage* LoadedFrom(const std::deque<LwStandinImage>& images, size_t from)
{
    // A start at or past the end skips the loop and gives null, which is how a walk over the
    // images ends.
    for (size_t i = from; i < images.size(); ++i) {
        if (images[i].loaded)
            return &images[i];
    }
    return nullptr;
}

// The four stored channels of a pixel, or null outside the image.
const float* Pixel(const LwStandinImage* image, int x, int y)
{
    // Negative coordinates must be turned away before the casts to size_t below, which would make
    // them huge.
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return nullptr;
    // Pixels are stored row by row with four floats each. In an image 4 wide, x 1 and y 2 give (2
    // * 4 + 1) * 4 = 36.
    const size_t at = (size_t(y) * size_t(image->width) + size_t(x)) * 4;
    // The size is checked against the stored data too, since an image can have dimensions but
    // fewer pixels than they call for.
    return at + 4 <= image->rgba.size() ? &image->rgba[at] : nullptr;
}

bool FileReadable(const char* fileName)
{
    // Opening the file is the whole test; nothing is read from it.
    std::ifstream file(fileName, std::ios::binary);
    return file.good();
}

} // namespace

// A known image, or a readable file the host does not know yet (it is added
// without pixels), is loaded; anything else answers null.
LwImageId LwStandinHost::LoadImage(const char* fileName)
{
    LwStandinHost* host = Active();
    if (!host || !fileName)
        return nullptr;
    std::deque<LwStandinImage>& images = host->mItems.Scene().images;
    LwStandinImage* found = nullptr;
    // Names must match exactly. The loop runs to the end, so of two images with the same name the
    // later one is used.
    for (LwStandinImage& image : images) {
        if (image.fileName == fileName)
            found = &image;
    }
    // The disk is consulted only for an unknown name, so an image already in the scene loads
    // without a file.
    if (!found && FileReadable(fileName)) {
        // Adding at the end of a deque leaves the existing elements where they are. Image handles
        // are element addresses, so those already handed out stay valid.
        images.emplace_back();
        found = &images.back();
        found->fileName = fileName;
    }
    if (!found)
        return nullptr;
    // Loading an unloaded image again revives the same record, and so gives the same handle.
    found->loaded = true;
    return Hand<LwImageId>(kImage, found);
}

void LwStandinHost::BindImageList(LwImageListFuncs& record)
{
    record.first = []() -> LwImageId {
        LwStandinHost* host = Active();
        // When no image is loaded, LoadedFrom gives null and Hand passes it on as null.
        return host ? Hand<LwImageId>(kImage, LoadedFrom(host->mItems.Scene().images, 0)) : nullptr;
    };
    record.next = [](LwImageId image) -> LwImageId {
        LwStandinHost* host = Active();
        if (!host || !Known<LwStandinImage>(kImage, image))
            return nullptr;
        const std::deque<LwStandinImage>& images = host->mItems.Scene().images;
        for (size_t i = 0; i < images.size(); ++i) {
            // The position is found by address and the search goes on behind it. An image unloaded
            // during a walk still works as the starting point, because its record stays in the
            // deque.
            if (&images[i] == static_cast<const void*>(image))
                return Hand<LwImageId>(kImage, LoadedFrom(images, i + 1));
        }
        return nullptr;
    };
    record.load = &LwStandinHost::LoadImage;
    record.fileName = [](LwImageId image, int) -> const char* {
        const auto* found = Known<LwStandinImage>(kImage, image);
        return found ? found->fileName.c_str() : nullptr;
    };
    record.isColor = [](LwImageId image) {
        const auto* found = Known<LwStandinImage>(kImage, image);
        return found && found->color ? 1 : 0;
    };
    record.size = [](LwImageId image, int* width, int* height) {
        const auto* found = Known<LwStandinImage>(kImage, image);
        // Either pointer may be null when the caller wants only one dimension.
        if (width)
            *width = found ? found->width : 0;
        if (height)
            *height = found ? found->height : 0;
    };
    record.luma = [](LwImageId image, int x, int y) {
        const float* pixel = Pixel(Known<LwStandinImage>(kImage, image), x, y);
        // The weights add up to 1, so a grey pixel of 0.5, 0.5, 0.5 reads about 0.5.
        return pixel ? 0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2] : 0.0f;
    };
    record.rgb = [](LwImageId image, int x, int y, float out[3]) {
        const float* pixel = Pixel(Known<LwStandinImage>(kImage, image), x, y);
        // A null out ends the loop before its first write.
        for (int i = 0; out && i < 3; ++i)
            out[i] = pixel ? pixel[i] : 0.0f;
    };
    record.unload = [](LwImageId image) {
        LwStandinHost* host = Active();
        auto* found = Known<LwStandinImage>(kImage, image);
        if (!host || !found)
            return;
        // Unloading only clears the flag. The record, its pixels and its handle remain, so reads
        // through the handle still work, but first and next skip the image.
        found->loaded = false;
        host->mItems.Scene().unloadedImages.push_back(found->fileName);
    };
    record.hasAlpha = [](LwImageId image) {
        const auto* found = Known<LwStandinImage>(kImage, image);
        return found && found->alpha ? 1 : 0;
    };
    record.alpha = [](LwImageId image, int x, int y) {
        const float* pixel = Pixel(Known<LwStandinImage>(kImage, image), x, y);
        return pixel ? pixel[3] : 0.0f;
    };
    record.pixelAccess = [](LwImageId image, int, int) -> LwPixelAccessId {
        const auto* found = Known<LwStandinImage>(kImage, image);
        // The address equals the image handle, but it is noted under kPixels. save therefore
        // refuses an image until pixelAccess was called for it.
        return found ? Hand<LwPixelAccessId>(kPixels, found) : nullptr;
    };
}

void LwStandinHost::BindImageUtility(LwImageUtilityFuncs& record)
{
    record.saverCount = []() {
        LwStandinHost* host = Active();
        return host ? int(host->mItems.Scene().saverNames.size()) : 0;
    };
    record.saverName = [](int saver) -> const char* {
        LwStandinHost* host = Active();
        // Valid savers run from 0 to the number of names minus 1; others give null.
        if (!host || saver < 0 || size_t(saver) >= host->mItems.Scene().saverNames.size())
            return nullptr;
        return host->mItems.Scene().saverNames[size_t(saver)].c_str();
    };
    // Writes a one-line file naming the saver and the image, and logs it.
    record.save = [](LwPixelAccessId pixels, int saver, const char* fileName) {
        LwStandinHost* host = Active();
        const auto* image = Known<LwStandinImage>(kPixels, pixels);
        // 1 reports failure and 0 success. These checks come before the file is opened, so a
        // refused call leaves an existing file untouched.
        if (!host || !image || !fileName || saver < 0 || size_t(saver) >= host->mItems.Scene().saverNames.size())
            return 1;
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file << "saver " << saver << " of image " << image->fileName << "\n";
        // Closing flushes the buffered text, so the test below also catches a write that fails
        // only at this point.
        file.close();
        if (!file)
            return 1;
        // Only a save that succeeded is noted.
        host->mItems.Scene().saves.push_back({saver, image->fileName, fileName});
        return 0;
    };
}
