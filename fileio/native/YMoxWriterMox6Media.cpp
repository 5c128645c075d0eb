// The version-6000 writer: materials, video clips (with the media they
// embed into binary files) and textures.
//
// Embedding never writes over or removes the user's files: a picture that
// an image reader turns into pixels of its own is stored as a TIFF in a
// temporary file of the writer's own (a new, exclusively created name in
// the temporary folder), embedded from there and removed once every clip
// is written; any other file is embedded as it is. A file larger than a
// native file can hold is not embedded: its clip gets no "Content" value,
// the writer's message names it and the write goes on.
#include <string>
#include <utility>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxStream.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "fileio/native/YMoxWriterMoxSurfaceFields.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"

using namespace moxschema;

namespace {

// Bytes a raw value adds before its data: the largest file that fits.
constexpr int64_t kRawValueOverhead = 5;

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// Name and extension of the writer's own copy of a picture it embeds.
constexpr char kEmbedCopyPrefix[] = "mox-clip";
constexpr char kEmbedCopyExtension[] = ".tif";

} // namespace

const int64_t YMoxWriterMox6::kDefaultEmbedSizeLimit = YMoxStream::kMaxPosition - kRawValueOverhead;

void YMoxWriterMox6::SetEmbedSizeLimit(int64_t bytes)
{
    mEmbedSizeLimit = bytes >= 0 && bytes <= kDefaultEmbedSizeLimit ? bytes : kDefaultEmbedSizeLimit;
}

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
    RemoveEmbedCopies();
}

void YMoxWriterMox6::WriteVideoBody(YMoxVideo* clip, const char* fileName, bool embed)
{
    mFile->WriteField(common::kType, clip->GetTypeName().Buffer());
    const EmbedSource* source = embed ? FindEmbedSource(fileName) : nullptr;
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
        WriteEmbeddedContent(*source, relative, fileName);
        mFile->FieldWriteEnd();
    }
}

const YMoxWriterMox6::EmbedSource* YMoxWriterMox6::FindEmbedSource(const char* fileName)
{
    auto [entry, added] = mEmbedSources.try_emplace(fileName);
    EmbedSource& source = entry->second;
    if (!added)
        return &source;
    source.originalName = fileName;
    YImage image;
    image.SetName(YString(fileName));
    YMoxObjectManager* manager = GetManager();
    const int registries = manager ? manager->GetImageFormatRegistryCount() : 0;
    bool read = false;
    for (int i = 0; i < registries && !read; ++i) {
        YImageReaderRegistry* registry = manager->GetImageFormatRegistry(i);
        read = registry && registry->Read(YImageReaderRegistry::eImageRead, YString(fileName), image);
    }
    source.originalFormat = image.GetFlag();
    source.originalName = TextOrEmpty(image.GetName().Buffer());
    if (read && image.IsAllocated() && image.GetPixels()) {
        // The pixels go into a file of our own, never over the user's.
        const YString temp = MakeTemporaryFileName(nullptr, kEmbedCopyPrefix, kEmbedCopyExtension);
        if (temp.IsOk() && !temp.IsEmpty()) {
            if (WriteTiffImage(temp, true, image)) {
                source.copy = temp.Buffer();
            } else {
                RemoveFile(temp);
            }
        }
    }
    return &source;
}

void YMoxWriterMox6::WriteEmbeddedContent(const EmbedSource& source, const std::string& relative,
                                          const char* fileName)
{
    // The file that will be opened: the copy, else the relative name in the
    // project folder, else the name as given.
    std::string path = source.copy;
    if (path.empty()) {
        path = TextOrEmpty(mFile->GetAbsoluteFilePath(relative.c_str()));
        if (relative.empty() || !FileExists(path.c_str()))
            path = fileName;
    }
    if (FileExists(path.c_str()) && GetFileSizeBytes(path.c_str()) > mEmbedSizeLimit) {
        // A file the native file cannot hold stays outside it.
        YString& message = Message();
        if (!message.IsEmpty())
            message += "\n";
        message += "Media file too large to embed, not embedded: ";
        message += fileName;
        return;
    }
    // A file that opens under neither name, or was embedded before, gets no
    // value; a failure of the field file stays in its error holder.
    if (!source.copy.empty())
        static_cast<void>(mFile->FieldWriteEmbeddedFile(source.copy.c_str(), nullptr));
    else
        static_cast<void>(mFile->FieldWriteEmbeddedFile(relative.c_str(), fileName));
}

void YMoxWriterMox6::RemoveEmbedCopies()
{
    for (const auto& [name, source] : mEmbedSources) {
        if (!source.copy.empty())
            static_cast<void>(RemoveFile(YString(source.copy.c_str())));
    }
    mEmbedSources.clear();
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
    mFile->WriteField(common::kFileName, TextOrEmpty(texture->GetFileName()));
    mFile->WriteField(common::kRelativeFilename, TextOrEmpty(texture->GetRelativeFileName()));
    moxsurfacefields::WriteTextureUVPlacement(*mFile, *texture);
    moxsurfacefields::WriteTextureAlphaSourceAndCropping(*mFile, *texture);
    EndObject();
}
