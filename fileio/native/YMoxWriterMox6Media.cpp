// The version-6000 writer: materials, video clips (with the media they
// embed into binary files) and textures.
//
// The media files are embedded as the other native writer embeds them
// (YMoxMediaEmbedder): a file that is not embedded gets no "Content"
// value, the writer's message names it and the write goes on.
#include <string>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"

using namespace moxschema;

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

const char* AlphaSourceText(int source)
{
    return texture::kAlphaSourceTexts[source == 1 || source == 2 ? source : 0];
}

} // namespace

const int64_t YMoxWriterMox6::kDefaultEmbedSizeLimit = YMoxMediaEmbedder::kDefaultSizeLimit;

// --- materials -----------------------------------------------------------------------------

void YMoxWriterMox6::WriteMaterials(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetMaterialCount(); ++i) {
        auto* material = dynamic_cast<YMoxMaterial*>(registry->GetMaterial(i));
        if (!material)
            continue;
        BeginObject(kind::kMaterial, material);
        mFile->WriteField(common::kVersion, version::kMaterial);
        mFile->WriteField(material::kShadingModel, YString(material->GetShadingModel()).Lower().Buffer());
        mFile->WriteField(common::kMultiLayer, material->GetMultiLayer() ? 1 : 0);
        WriteProperties(material);
        EndObject();
    }
}

// --- video clips ---------------------------------------------------------------------------

void YMoxWriterMox6::WriteVideos(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    const bool embed = Option(12) && mFile->IsBinary();
    for (int i = 0; i < registry->GetVideoCount(); ++i) {
        auto* clip = dynamic_cast<YMoxVideo*>(registry->GetVideo(i));
        if (!clip)
            continue;
        BeginObject(kind::kVideo, clip);
        // The clip's name is stored again below, which may replace the
        // text GetFileName points at.
        const std::string fileName = TextOrEmpty(clip->GetFileName());
        WriteVideoBody(clip, fileName.c_str(), embed);
        EndObject();
    }
    mEmbedder.RemoveCopies();
}

void YMoxWriterMox6::WriteVideoBody(YMoxVideo* clip, const char* fileName, bool embed)
{
    mFile->WriteField(common::kType, clip->GetTypeName().Buffer());
    const YMoxMediaEmbedder::Source* source = embed ? &mEmbedder.Find(GetManager(), fileName) : nullptr;
    const std::string relative = TextOrEmpty(mFile->GetRelativeFilePath(fileName));
    static_cast<void>(clip->SetFileName(fileName));
    static_cast<void>(clip->SetRelativeFileName(relative.c_str()));
    WriteProperties(clip);
    mFile->WriteField(video::kUseMipMap, clip->GetUseMipMap() ? 1 : 0);
    if (source) {
        mFile->WriteField(common::kVersion, version::kEmbeddedVideo);
        mFile->WriteField(video::kOriginalFormat, source->originalFormat);
        mFile->WriteField(video::kOriginalFilename, source->originalName.c_str());
    }
    mFile->WriteField(video::kFilename, fileName);
    mFile->WriteField(common::kRelativeFilename, relative.c_str());
    if (source) {
        mFile->FieldWriteBegin(video::kContent);
        static_cast<void>(mEmbedder.WriteContent(*mFile, *source, relative, fileName, Message()));
        mFile->FieldWriteEnd();
    }
}

// --- textures ------------------------------------------------------------------------------

void YMoxWriterMox6::WriteTextures(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetTextureCount(); ++i) {
        auto* texture = dynamic_cast<YMoxTexture*>(registry->GetTexture(i));
        if (texture)
            WriteTexture(texture);
    }
}

void YMoxWriterMox6::WriteTexture(YMoxTexture* texture)
{
    BeginObject(kind::kTexture, texture);
    mFile->WriteField(common::kType, texture->GetTextureTypeName().Buffer());
    mFile->WriteField(common::kVersion, version::kTexture);
    mFile->WriteField(texture::kTextureName, texture->GetName());
    WriteProperties(texture);
    mFile->WriteField(texture::kMedia, texture->GetMediaName().Buffer());
    mFile->WriteField(common::kFileName, TextOrEmpty(texture->GetFileName()));
    mFile->WriteField(common::kRelativeFilename, TextOrEmpty(texture->GetRelativeFileName()));
    const YVector2 translation = texture->GetModelUVTranslation();
    const YVector2 scaling = texture->GetModelUVScaling();
    const double translationUV[] = {translation.x, translation.y};
    const double scalingUV[] = {scaling.x, scaling.y};
    mFile->WriteFieldArray(texture::kModelUVTranslation, translationUV, 2);
    mFile->WriteFieldArray(texture::kModelUVScaling, scalingUV, 2);
    mFile->WriteField(texture::kAlphaSource, AlphaSourceText(texture->GetAlphaSource()));
    const int32_t cropping[] = {texture->GetCropping1(), texture->GetCropping2(), texture->GetCropping3(),
                                texture->GetCropping4()};
    mFile->WriteFieldArray(texture::kCropping, cropping, 4);
    EndObject();
}
