#include "plugin/LwImageBridge.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "kernel/YPath.h"
#include "plugin/host/LwImageServices.h"
#include "scene/YMoxObjectManager.h"

namespace {

// Saver names carry their extension as "Name (.ext)".
constexpr char kSaverExtensionMark[] = "(.";
constexpr int kSaverExtensionLength = 3;
constexpr char kTemporaryPrefix[] = "texfile";
constexpr char kTemporarySuffix[] = ".tif";

// Image modes of the registry's functions.
constexpr int kBeforeEmbedding = YImageReaderRegistry::eImageRead;
constexpr int kAfterExtraction = YImageReaderRegistry::eImageWrite;
// The image flag: the file keeps its own format, or is carried as TIFF.
constexpr unsigned char kOwnFormat = 1;
constexpr unsigned char kCarriedAsTiff = 0;

const char* const kTiffExtensions[] = {"tif", "tiff"};
const char* const kHostExtensions[] = {"jpg", "jpe", "jpeg", "jfif", "rgb", "rgba", "sgi"};
// Table extensions registered above already, under their first names.
const char* const kRegisteredAbove[] = {"tif", "jpg", "rgb"};
// Other names of an extension, by the name the savers use.
struct ExtensionAlias {
    const char* alias;
    const char* name;
};
const ExtensionAlias kExtensionAliases[] = {
    {"jpe", "jpg"}, {"jpeg", "jpg"}, {"jfif", "jpg"}, {"rgba", "rgb"}, {"sgi", "rgb"},
};

struct SaverExtension {
    std::string extension; // lower case
    int saver;             // the host's saver index
};

// The module-wide state of the bridge.
struct BridgeState {
    std::vector<SaverExtension> extensions;
    LwImageUtilityFuncs* utility = nullptr;
    LwImageListFuncs* images = nullptr;
    bool convertToTiff = false;
    std::vector<std::string> temporaryFiles;
};

BridgeState& State()
{
    static BridgeState state;
    return state;
}

// The extension a saver name names: up to three characters after "(.",
// ending at ")" or the end of the name; empty when it names none.
std::string SaverNameExtension(const char* saverName)
{
    const char* mark = saverName ? std::strstr(saverName, kSaverExtensionMark) : nullptr;
    if (!mark)
        return std::string();
    std::string extension;
    for (const char* at = mark + std::strlen(kSaverExtensionMark);
         *at && *at != ')' && extension.size() < kSaverExtensionLength; ++at)
        extension += *at >= 'A' && *at <= 'Z' ? static_cast<char>(*at - 'A' + 'a') : *at;
    return extension;
}

void ReadSaverExtensions(BridgeState& state)
{
    state.extensions.clear();
    const int count = state.utility->saverCount ? state.utility->saverCount() : 0;
    for (int saver = 0; saver < count && state.extensions.size() < kLwMaxImageExtensions; ++saver) {
        const std::string extension = SaverNameExtension(state.utility->saverName(saver));
        if (extension.empty())
            continue;
        bool known = false;
        for (const SaverExtension& entry : state.extensions)
            known = known || entry.extension == extension;
        if (!known)
            state.extensions.push_back({extension, saver});
    }
}

bool IsOneOf(const std::string& text, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text == names[i])
            return true;
    return false;
}

template <size_t N>
bool IsOneOf(const std::string& text, const char* const (&names)[N])
{
    return IsOneOf(text, names, N);
}

// The saver of an image name's extension (its other names mapped to the
// savers' one), or -1.
int SaverOfName(const YString& imageName)
{
    std::string extension = GetExtension(imageName.Buffer()).Lower().Buffer();
    for (const ExtensionAlias& alias : kExtensionAliases)
        if (extension == alias.alias)
            extension = alias.name;
    for (const SaverExtension& entry : State().extensions)
        if (entry.extension == extension)
            return entry.saver;
    return -1;
}

// Mode 0's set-up of the image: no pixels, named after the file.
void PrepareImage(YImage& image, const YString& path, unsigned char flag)
{
    static_cast<void>(image.Init(0, 0, false, YImage::ePixelRGB, 4));
    image.SetName(path);
    image.SetFlag(flag);
}

int BeforeEmbedding(const YString& path, YImage& image, unsigned char flag)
{
    PrepareImage(image, path, flag);
    if (flag != kCarriedAsTiff)
        return 1;
    YString tiffName;
    return LwSaveHostImageAsTiff(image, path, tiffName);
}

// The host image of that file among the loaded ones, or null. A list that
// comes round again ends the walk.
LwImageId FindLoadedImage(const LwImageListFuncs& images, const char* fileName)
{
    std::unordered_set<LwImageId> seen;
    for (LwImageId image = images.first(); image && seen.insert(image).second; image = images.next(image)) {
        const char* name = images.fileName(image, 0);
        if (name && std::strcmp(name, fileName) == 0)
            return image;
    }
    return nullptr;
}

// A host sample 0..1 as a byte; out-of-range and undefined values clamp.
unsigned char ToByte(float value)
{
    const double scaled = static_cast<double>(value) * 255.0;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : static_cast<unsigned char>(scaled);
}

// Steps 2 and 3: the host image's pixels into the image; false when its
// size is unusable or the pixels cannot be had.
bool CopyHostPixels(const LwImageListFuncs& images, LwImageId source, YImage& image)
{
    int width = 0;
    int height = 0;
    images.size(source, &width, &height);
    const bool color = images.isColor(source) != 0;
    const bool alpha = images.hasAlpha(source) != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    // An empty or oversized picture leaves the image invalid.
    if (!image.Init(width, height, true, YImage::ePixelRGB, bytesPerPixel))
        return false;
    unsigned char* out = image.GetPixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            if (color)
                images.rgb(source, x, y, rgb);
            else
                rgb[0] = rgb[1] = rgb[2] = images.luma(source, x, y);
            *out++ = ToByte(rgb[0]);
            *out++ = ToByte(rgb[1]);
            *out++ = ToByte(rgb[2]);
            if (alpha)
                *out++ = ToByte(images.alpha(source, x, y));
        }
    }
    return true;
}

// The file next to the extracted TIFF named after the last component of the
// image's original name: a name from the file never leads elsewhere.
YString TargetBeside(const YString& tiffPath, const YString& imageName)
{
    YString target = GetFolderPath(tiffPath.Buffer());
    if (!target.IsEmpty())
        target += "/";
    target += GetFileName(imageName.Buffer(), true);
    return target;
}

// Mode 1's conversion of the written TIFF by the host saver of the image's
// original extension.
int SaveByHost(const YString& path, const YImage& image)
{
    BridgeState& state = State();
    const int saver = SaverOfName(image.GetName());
    if (saver < 0 || !state.images || !state.utility)
        return 1;
    const YString target = TargetBeside(path, image.GetName());
    const LwImageId loaded = state.images->load(path.Buffer());
    if (!loaded)
        return 1;
    const LwPixelAccessId pixels = state.images->pixelAccess(loaded, 0, 0);
    int result = 1;
    if (state.utility->save(pixels, saver, target.Buffer()) == 0) {
        if (std::strcmp(target.Buffer(), path.Buffer()) != 0)
            static_cast<void>(RemoveFile(path));
        result = 0;
    }
    state.images->unload(loaded);
    return result;
}

int AfterExtraction(const YString& path, YImage& image)
{
    if (image.GetFlag() == kOwnFormat)
        return 1;
    if (!WriteTiffImage(path, false, image))
        return 1;
    const std::string extension = GetExtension(image.GetName().Buffer()).Lower().Buffer();
    if (IsOneOf(extension, kTiffExtensions))
        return 0;
    return SaveByHost(path, image);
}

} // namespace

void LwImageBridge(YMoxObjectManager* manager, LwGlobalFunc global)
{
    if (!manager)
        return;
    // The records of an earlier request's host are never used again.
    BridgeState& state = State();
    state.utility = nullptr;
    state.images = nullptr;
    YImageReaderRegistry* registry = manager->CreateImageFormatRegistry();
    if (!registry || !global)
        return;
    auto* utility = LwFetchService<LwImageUtilityFuncs>(global, kLwImageUtilityService);
    auto* images = LwFetchService<LwImageListFuncs>(global, kLwImageListService);
    if (!utility || !images)
        return;
    state.utility = utility;
    state.images = images;
    ReadSaverExtensions(state);
    for (const char* extension : kTiffExtensions)
        registry->Register(YString(extension), LwTiffImageCallback);
    for (const char* extension : kHostExtensions)
        registry->Register(YString(extension), LwHostImageCallback);
    for (const SaverExtension& entry : state.extensions)
        if (!IsOneOf(entry.extension, kRegisteredAbove))
            registry->Register(YString(entry.extension.c_str()), LwHostImageCallback);
}

void LwSetEmbedMedia(bool convertToTiff) { State().convertToTiff = convertToTiff; }

void LwImageBridgeCleanup()
{
    BridgeState& state = State();
    for (const std::string& file : state.temporaryFiles)
        static_cast<void>(RemoveFile(YString(file.c_str())));
    state.temporaryFiles.clear();
}

int LwImageExtensionCount() { return static_cast<int>(State().extensions.size()); }

const char* LwImageExtension(int index)
{
    const BridgeState& state = State();
    return index >= 0 && index < LwImageExtensionCount() ? state.extensions[size_t(index)].extension.c_str()
                                                         : nullptr;
}

int LwImageSaverIndex(int index)
{
    const BridgeState& state = State();
    return index >= 0 && index < LwImageExtensionCount() ? state.extensions[size_t(index)].saver : -1;
}

int LwHostImageCallback(int mode, const YString& path, YImage& image)
{
    if (mode == kBeforeEmbedding)
        return BeforeEmbedding(path, image, State().convertToTiff ? kCarriedAsTiff : kOwnFormat);
    if (mode == kAfterExtraction)
        return image.GetFlag();
    return 1;
}

int LwTiffImageCallback(int mode, const YString& path, YImage& image)
{
    if (mode == kBeforeEmbedding) {
        const bool own = !State().convertToTiff || IsTiffFileName(path.Buffer());
        return BeforeEmbedding(path, image, own ? kOwnFormat : kCarriedAsTiff);
    }
    if (mode == kAfterExtraction)
        return AfterExtraction(path, image);
    return 1;
}

int LwSaveHostImageAsTiff(YImage& image, const YString& fileName, YString& tiffName)
{
    BridgeState& state = State();
    LwImageListFuncs* images = state.images;
    LwImageId source = images && fileName.Buffer() ? FindLoadedImage(*images, fileName.Buffer()) : nullptr;
    const bool loadedHere = !source && images && fileName.Buffer();
    if (loadedHere)
        source = images->load(fileName.Buffer());
    if (!source) {
        image.SetFlag(kOwnFormat);
        return 1;
    }
    const bool copied = CopyHostPixels(*images, source, image);
    if (loadedHere)
        images->unload(source);
    if (copied) {
        tiffName = MakeTemporaryFileName(nullptr, kTemporaryPrefix, kTemporarySuffix);
        if (tiffName.IsOk() && !tiffName.IsEmpty()) {
            // Removed at the export's end, whether written or not.
            state.temporaryFiles.push_back(tiffName.Buffer());
            if (WriteTiffImage(tiffName, false, image))
                return 0;
        }
    }
    image.Free();
    image.SetFlag(kOwnFormat);
    return 1;
}
