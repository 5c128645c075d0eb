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
#include "fileio/native/YMoxWriterMoxSurfaceFields.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"

using namespace moxschema;

namespace {

// Writes the materials, video clips and textures found in the scene's registry, each as one object
// block between BeginObject and EndObject, into the writer's field file. Entries of another type,
// or null, are passed over. Materials and textures only read their objects, through direct fields
// and WriteProperties. A clip is also changed: WriteVideoBody stores the file names in it before
// writing it, and when embedding it takes a source from mEmbedder and streams it as the last
// field.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }


} // namespace

const int64_t YMoxWriterMox6::kDefaultEmbedSizeLimit = YMoxMediaEmbedder::kDefaultSizeLimit;

// --- materials -----------------------------------------------------------------------------

void YMoxWriterMox6::WriteMaterials(YMoxScene& scene)
{
    // The registry may hold materials of other classes; the cast drops them, so fewer objects than
    // GetMaterialCount may be written.
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetMaterialCount(); ++i) {
        auto* material = dynamic_cast<YMoxMaterial*>(registry->GetMaterial(i));
        if (!material)
            continue;
        BeginObject(kind::kMaterial, material);
        mFile->WriteField(common::kVersion, version::kMaterial);
        moxsurfacefields::WriteShadingModel(*mFile, *material);
        mFile->WriteField(common::kMultiLayer, material->GetMultiLayer() ? 1 : 0);
        WriteProperties(material);
        EndObject();
    }
}

// --- video clips ---------------------------------------------------------------------------

void YMoxWriterMox6::WriteVideos(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    // Decided once for all clips: option 12 alone is not enough, as a text file gets the names
    // without content.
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
    // Only after the loop, since WriteVideoBody reads the embedder's sources until a clip's
    // content is written.
    mEmbedder.RemoveCopies();
}

void YMoxWriterMox6::WriteVideoBody(YMoxVideo* clip, const char* fileName, bool embed)
{
    mFile->WriteField(common::kType, clip->GetTypeName().Buffer());
    // Null means no embedding and switches off the version, original name and content fields
    // together. Otherwise it points at what Find returned, which has to stay valid until
    // WriteContent below.
    const YMoxMediaEmbedder::Source* source = embed ? &mEmbedder.Find(GetManager(), fileName) : nullptr;
    const std::string relative = TextOrEmpty(mFile->GetRelativeFilePath(fileName));
    // Both names go into the clip before WriteProperties collects its properties, so the clip
    // stays changed after the write.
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
        // The result is dropped because the field has to be closed either way; returning early
        // here would leave the clip's block unbalanced.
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
    moxsurfacefields::WriteTextureIdentity(*mFile, *texture);
    WriteProperties(texture);
    mFile->WriteField(texture::kMedia, texture->GetMediaName().Buffer());
    // Unlike for clips, the names are written as the texture holds them, with no relative path
    // worked out; a null name becomes an empty string.
    mFile->WriteField(common::kFileName, TextOrEmpty(texture->GetFileName()));
    mFile->WriteField(common::kRelativeFilename, TextOrEmpty(texture->GetRelativeFileName()));
    moxsurfacefields::WriteTextureUVPlacement(*mFile, *texture);
    moxsurfacefields::WriteTextureAlphaSourceAndCropping(*mFile, *texture);
    EndObject();
}
