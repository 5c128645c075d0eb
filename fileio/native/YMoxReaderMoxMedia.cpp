// The native reader: textures, materials and videos.
//
// A clip may carry its picture inside the file. Extracting it writes a file
// into the scene's media folder (only the last component of the recorded
// name is used, so nothing lands outside it). A picture the writer turned
// into TIFF bytes is given back under a ".tif" name: the image services of
// the manager are offered it first, and when none writes it (or there is
// none) it is written as TIFF. Only a file this reader extracted is ever
// converted or deleted, the extracted file goes only once its replacement
// stands, and an existing file is never written over: the picture is never
// lost.
#include <iterator>
#include <string>

#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"

#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "kernel/YPath.h"
#include "object/YMediaFileList.h"
#include "scene/YMoxObjectManager.h"

using namespace moxschema;

namespace {

// Mapping types 0 to 7 ("None" to "Environment").
constexpr int kMappingTypeCount = static_cast<int>(std::size(texture5::kMappingTypeTexts));

// The code of a text in a table of texts by code; 0 for any other text.
template <size_t N>
int CodeOf(const char* text, const char* const (&texts)[N])
{
    const YString value(text ? text : "");
    for (size_t i = 0; i < N; ++i) {
        if (value == texts[i])
            return static_cast<int>(i);
    }
    return 0;
}

// The first count values of the named field as doubles (0 past its last
// value); false, out untouched, when the field is absent.
bool ReadNamedDoubles(YMoxFieldFile& file, const char* name, double* out, int count)
{
    if (!file.FieldReadBegin(name))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = file.FieldReadDouble();
    file.FieldReadEnd();
    return true;
}

// Two doubles of the named field, the current value when absent.
YVector2 ReadNamedVector2(YMoxFieldFile& file, const char* name, const YVector2& current)
{
    double uv[2] = {current.x, current.y};
    (void)ReadNamedDoubles(file, name, uv, 2);
    return YVector2(uv[0], uv[1]);
}

double ClampUnit(double value)
{
    // NaN reads as 0.
    if (!(value >= 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

// The name a TIFF copy of the extracted file takes beside it: its name with
// the extension ".tif", numbered when a file stands under it already.
YString UnusedTiffName(const char* extracted)
{
    const YString base = ChangeExtension(extracted, "");
    YString candidate = ChangeExtension(extracted, ".tif");
    for (int n = 1; n <= 99 && FileExists(candidate.Buffer()); ++n) {
        candidate = base + "-";
        candidate += n;
        candidate += ".tif";
    }
    return FileExists(candidate.Buffer()) ? YString() : candidate;
}

} // namespace

// --- textures ------------------------------------------------------------------------------

bool YMoxReaderMox::ReadTexture(YMoxTexture& texture)
{
    if (IsVersion5())
        ReadTextureInline(texture);
    else
        ReadTextureObject(texture);
    return true;
}

void YMoxReaderMox::ReadTextureInline(YMoxTexture& texture)
{
    YMoxObjectStore& file = *mFile;
    texture.SetName(file.FieldReadString());
    if (!file.FieldReadIsBlock() || !file.FieldReadBlockBegin())
        return;
    texture.SetMediaName(file.FieldReadNamedString(texture::kMedia, ""));
    double translation[2] = {0.0, 0.0};
    if (ReadNamedDoubles(file, texture5::kTranslation, translation, 2))
        texture.SetDefaultT(YVector4(translation[0], translation[1], 0.0, 1.0));
    double rotation[3] = {0.0, 0.0, 0.0};
    if (ReadNamedDoubles(file, texture5::kRotation, rotation, 3))
        texture.SetDefaultR(YVector4(rotation[0], rotation[1], rotation[2], 1.0));
    double scaling[2] = {1.0, 1.0};
    if (ReadNamedDoubles(file, texture5::kScaling, scaling, 2))
        texture.SetDefaultS(YVector4(scaling[0], scaling[1], 1.0, 1.0));
    double alpha = 1.0;
    if (ReadNamedDoubles(file, texture5::kTextureAlpha, &alpha, 1))
        texture.SetDefaultAlpha(ClampUnit(alpha));
    ReadTexturePlacement(texture);
    texture.SetMappingType(CodeOf(file.FieldReadNamedString(texture5::kMappingType, ""), texture5::kMappingTypeTexts));
    texture.SetPlanarMappingNormal(
        CodeOf(file.FieldReadNamedString(texture5::kPlanarMappingNormal, ""), texture5::kPlanarNormalTexts));
    texture.SetSwapUV(file.FieldReadNamedInt(texture5::kSwapUV, 0) != 0);
    texture.SetMaterialMode(file.FieldReadNamedInt(texture5::kMaterialMode, 0));
    texture.SetTextureUse(CodeOf(file.FieldReadNamedString(texture5::kTextureUse, ""), texture5::kTextureUseTexts));
    const int wrapU = file.FieldReadNamedInt(texture5::kWrapU, 0);
    texture.SetWrapMode(wrapU, file.FieldReadNamedInt(texture5::kWrapV, 0));
    texture.SetBlendMode(file.FieldReadNamedInt(texture5::kBlendMode, 0));
    file.FieldReadBlockEnd();
}

void YMoxReaderMox::ReadTextureObject(YMoxTexture& texture)
{
    YMoxObjectStore& file = *mFile;
    // Each text is copied before the next read replaces it; the setters
    // refuse empty names, and an empty name would lose the prefix.
    const YString name(file.FieldReadNamedString(texture::kTextureName, ""));
    if (!name.IsEmpty())
        texture.SetName(name.Buffer());
    (void)texture.SetFileName(YString(file.FieldReadNamedString(common::kFileName, "")).Buffer());
    (void)texture.SetRelativeFileName(YString(file.FieldReadNamedString(common::kRelativeFilename, "")).Buffer());
    const YString media(file.FieldReadNamedString(texture::kMedia, ""));
    if (!media.IsEmpty())
        texture.SetMediaName(media.Buffer());
    ReadMediaObjectProperties(texture);
    RestoreMappingType(texture);
    ReadTexturePlacement(texture);
}

void YMoxReaderMox::RestoreMappingType(YMoxTexture& texture)
{
    // The file keeps the mapping as "CurrentMappingType" only; each shown
    // value but one comes from exactly one mapping type (and planar normal),
    // which is taken back. A value no type shows leaves the type as it is.
    const int shown = texture.GetTextureProperties()->GetMappingType();
    for (int normal = 0; normal < 3; ++normal) {
        if (GetShownPlanarMappingType(normal) == shown) {
            texture.SetMappingType(eMoxMappingPlanar);
            texture.SetPlanarMappingNormal(normal);
            return;
        }
    }
    for (int type = 0; type < kMappingTypeCount; ++type) {
        if (type != eMoxMappingPlanar && GetShownMappingType(type) == shown) {
            texture.SetMappingType(type);
            return;
        }
    }
}

void YMoxReaderMox::ReadTexturePlacement(YMoxTexture& texture)
{
    YMoxObjectStore& file = *mFile;
    texture.SetModelUVTranslation(
        ReadNamedVector2(file, texture::kModelUVTranslation, texture.GetModelUVTranslation()));
    texture.SetModelUVScaling(ReadNamedVector2(file, texture::kModelUVScaling, texture.GetModelUVScaling()));
    texture.SetAlphaSource(CodeOf(file.FieldReadNamedString(texture::kAlphaSource, ""), texture::kAlphaSourceTexts));
    const int32_t current[4] = {texture.GetCropping1(), texture.GetCropping2(), texture.GetCropping3(),
                                texture.GetCropping4()};
    int32_t cropping[4];
    file.FieldReadNamedIntArray(texture::kCropping, cropping, current, 4);
    texture.SetStoredCropping(cropping[0], cropping[1], cropping[2], cropping[3]);
}

void YMoxReaderMox::ReadMediaObjectProperties(YMoxTakeNodeContainer& object)
{
    std::vector<YProperty*> properties;
    object.GetAnimatableProperties(properties);
    // A texture makes its own animatable properties as a reader makes a
    // file's: only those the file added are wrapped (a wrapped "Texture
    // alpha" grew a channel beside the texture's "Alpha").
    YMoxPropertyHandler* set = object.GetProperties();
    const int declared = set ? set->GetPropertyCount() : 0;
    (void)mFile->ReadProperties(properties, set);
    object.UpdateDefaultTakeFromProperties();
    RegisterDynamicUserProperties(object, declared);
}

// --- materials -----------------------------------------------------------------------------

bool YMoxReaderMox::ReadMaterial(YMoxMaterial& material)
{
    YMoxObjectStore& file = *mFile;
    if (IsVersion5()) {
        ReadMaterialInline(material);
        return true;
    }
    (void)file.FieldReadNamedInt(common::kVersion, 100);
    material.SetShadingModel(
        YString(file.FieldReadNamedString(material::kShadingModel, material5::kDefaultShadingModel)).Lower().Buffer());
    material.SetMultiLayer(file.FieldReadNamedInt(common::kMultiLayer, 0) != 0);
    ReadMediaObjectProperties(material);
    return true;
}

void YMoxReaderMox::ReadMaterialInline(YMoxMaterial& material)
{
    YMoxObjectStore& file = *mFile;
    material.SetName(file.FieldReadString());
    if (!file.FieldReadIsBlock() || !file.FieldReadBlockBegin())
        return;
    material.SetShadingModel(
        YString(file.FieldReadNamedString(material::kShadingModel, material5::kDefaultShadingModel)).Lower().Buffer());
    // One colour serves the four fields: each overwrites what it holds, and
    // an absent field takes the colour as the one before it left it.
    double color[3] = {1.0, 1.0, 1.0};
    (void)ReadNamedDoubles(file, material5::kAmbient, color, 3);
    material.SetDefaultAmbient(color[0], color[1], color[2]);
    (void)ReadNamedDoubles(file, material5::kDiffuse, color, 3);
    material.SetDefaultDiffuse(color[0], color[1], color[2]);
    (void)ReadNamedDoubles(file, material5::kSpecular, color, 3);
    material.SetDefaultSpecular(color[0], color[1], color[2]);
    (void)ReadNamedDoubles(file, material5::kEmissive, color, 3);
    material.SetDefaultEmissive(color[0], color[1], color[2]);
    double value = 0.0;
    if (ReadNamedDoubles(file, material5::kShininess, &value, 1)) {
        // Sections from version 3000 on store 0 to 100, older ones 0 to 128.
        const bool percent = file.GetCurrentSectionVersion() >= 3000;
        material.SetDefaultShininess(value * (percent ? 0.01 : 0.0078125));
    }
    if (ReadNamedDoubles(file, material5::kReflectivity, &value, 1))
        material.SetDefaultReflectivity(value);
    if (ReadNamedDoubles(file, material5::kAlpha, &value, 1))
        material.SetDefaultOpacity(value);
    file.FieldReadBlockEnd();
}

// --- videos --------------------------------------------------------------------------------

bool YMoxReaderMox::ReadVideo(YMoxVideo& video)
{
    if (IsVersion5())
        return true;
    YMoxObjectStore& file = *mFile;
    ReadMediaObjectProperties(video);
    video.SetUseMipMap(file.FieldReadNamedInt(video::kUseMipMap, 0) != 0);
    if (file.FieldReadNamedInt(common::kVersion, 0) > 100) {
        video.SetOriginalFormat(file.FieldReadNamedInt(video::kOriginalFormat, 0) != 0);
        video.SetOriginalFilename(YString(file.FieldReadNamedString(video::kOriginalFilename, "")).Buffer());
    }
    // The properties give the name; a file whose properties hold none
    // still names its file in "Filename".
    YString fileName(video.GetFileName() ? video.GetFileName() : "");
    if (fileName.IsEmpty())
        fileName = file.FieldReadNamedString(video::kFilename, "");
    YString relativeName(file.FieldReadNamedString(common::kRelativeFilename, ""));
    if (file.FieldReadBegin(video::kContent)) {
        ExtractVideoContent(video, fileName, relativeName);
        file.FieldReadEnd();
    }
    (void)video.SetFileName(fileName.Buffer());
    (void)video.SetRelativeFileName(relativeName.Buffer());
    return !fileName.IsEmpty();
}

void YMoxReaderMox::ExtractVideoContent(YMoxVideo& video, YString& fileName, YString& relativeName)
{
    YString path = fileName;
    YString relative = relativeName;
    bool written = false;
    if (!mFile->ExtractEmbeddedMedia(path, relative, "", &written))
        return;
    if (!written) {
        // Extracted before in this file (a second clip of one picture), or
        // a file that stood there already: never converted here. A picture
        // an earlier clip converted is named as that clip named it.
        const auto converted = mConvertedMedia.find(path.Buffer());
        if (converted != mConvertedMedia.end() && !FileExists(path.Buffer()) &&
            FileExists(converted->second.c_str())) {
            path = converted->second.c_str();
            relative = "";
        }
    } else if (!video.GetOriginalFormat()) {
        ConvertExtractedPicture(video, path, relative);
    }
    fileName = path;
    relativeName = relative;
}

void YMoxReaderMox::ConvertExtractedPicture(YMoxVideo& video, YString& path, YString& relative)
{
    YImage image;
    image.SetName(YString(video.GetOriginalFilename()));
    image.SetFlag(video.GetOriginalFormat() ? 1 : 0);
    // Bytes that are no TIFF stay as they were extracted.
    if (!ReadTiffImage(path, image, false))
        return;
    const bool tiffNamed = IsTiffFileName(path.Buffer());
    const YString target = tiffNamed ? path : UnusedTiffName(path.Buffer());
    if (target.IsEmpty()) {
        Note((YString("Extracted picture kept under its own name, every TIFF name beside it is taken: ") + path)
                 .Buffer());
        return;
    }
    if (!OfferToImageServices(image, target) && !tiffNamed && !WriteTiffImage(target, true, image)) {
        // The extracted file holds the picture still.
        Note((YString("Extracted picture kept under its own name, its TIFF copy could not be written: ") + path)
                 .Buffer());
        return;
    }
    if (tiffNamed || !FileExists(target.Buffer()))
        return;
    GetMediaFileList().AddFile(target.Buffer(), true);
    (void)RemoveFile(path);
    mConvertedMedia[path.Buffer()] = target.Buffer();
    path = target;
    relative = "";
}

bool YMoxReaderMox::OfferToImageServices(YImage& image, const YString& path)
{
    YMoxObjectManager* manager = GetManager();
    const int services = manager ? manager->GetImageFormatRegistryCount() : 0;
    for (int i = 0; i < services; ++i) {
        YImageReaderRegistry* registry = manager->GetImageFormatRegistry(i);
        if (registry && registry->Read(YImageReaderRegistry::eImageWrite, path, image))
            return true;
    }
    return false;
}

// --- media file names ----------------------------------------------------------------------

YString YMoxReaderMox::ChooseMediaFileName(const char* fileName, const char* relativeFileName)
{
    const bool hasFile = fileName && *fileName;
    const bool hasRelative = relativeFileName && *relativeFileName;
    // Each name is resolved against the native file's folder; the query's
    // text is copied before the next one replaces it.
    const auto resolve = [this](const char* name) {
        return mFile ? YString(mFile->GetAbsoluteFilePath(name)) : YString(name);
    };
    const YString file = hasFile ? resolve(fileName) : YString();
    const YString relative = hasRelative ? resolve(relativeFileName) : YString();
    if (hasFile && FileExists(file.Buffer()))
        return file;
    if (hasRelative && FileExists(relative.Buffer()))
        return relative;
    if (hasFile)
        return file;
    return hasRelative ? relative : YString();
}
