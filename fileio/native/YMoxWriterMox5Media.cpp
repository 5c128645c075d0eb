// The version-5800 writer: "Media" and "GoboManager".
//
// "Media" holds one clip per distinct file that a texture or a camera
// background uses; its own record then names that clip. The names are the
// file's alone: the scene's textures and cameras keep the media names they
// had, so that writing a file changes nothing in the scene written.
// A texture's clip is named after the file without its
// extension and a camera background's with it; a file used by both is one
// clip, named by whichever came first (textures do). Names that clash take
// a number on the base ("wood", "wood1", "wood2"). The files' bytes are
// embedded into binary files on request, as the other native writer embeds
// them (YMoxMediaEmbedder): a file that cannot be read is left out and
// named in the writer's message.
// Paths are written as the scene holds them, cleaned of "." and "x/..".
//
// "GoboManager" holds one "Gobo" per distinct gobo (file and draw flags)
// and one "LightGobo" per light that has one.
#include <string>
#include <utility>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YPath.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// A gobo as the record lists it.
struct Gobo {
    std::string name;
    std::string file;
    bool draw[3];
};

} // namespace

// --- "Media" -------------------------------------------------------------------------------

int YMoxWriterMox5::WriteMedia(YMoxScene& scene, bool embed)
{
    mClips = ClipList();
    mMediaNames.clear();
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetTextureCount(); ++i) {
        // The registry takes any object as a texture: only textures name media.
        auto* texture = dynamic_cast<YMoxTexture*>(registry->GetTexture(i));
        if (!texture)
            continue;
        const YString path = CleanPath(texture->GetFileName());
        mMediaNames[texture] = FindClipName(path, GetFileName(path.Buffer(), false));
    }
    std::vector<YMoxNode*> cameras;
    registry->FillNodesByAttributeType(cameras, eMoxAttributeCamera, false);
    for (YMoxNode* node : cameras) {
        auto* camera = static_cast<YMoxCamera*>(node->GetCamera());
        if (!camera)
            continue;
        const YString path = CleanPath(camera->GetBackgroundTextureName());
        mMediaNames[camera] = FindClipName(path, GetFileName(path.Buffer(), true));
    }
    embed = embed && mFile->IsBinary();
    mFile->FieldWriteBegin(media5::kMedia);
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin(media5::kVideo);
    mFile->FieldWriteBlockBegin();
    for (size_t i = 0; i < mClips.paths.size(); ++i) {
        mFile->FieldWriteBegin(kind::kVideo);
        mFile->FieldWriteString(mClips.names[i]);
        mFile->FieldWriteBlockBegin();
        static_cast<void>(WriteVideo(mClips.paths[i], embed));
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    mEmbedder.RemoveCopies();
    const int count = static_cast<int>(mClips.paths.size());
    mClips = ClipList();
    return count;
}

YString YMoxWriterMox5::TextureMediaName(const YMoxTexture& texture) const
{
    const auto found = mMediaNames.find(&texture);
    return found != mMediaNames.end() ? found->second : texture.GetMediaName();
}

const char* YMoxWriterMox5::BackgroundMediaName(const YMoxCamera& camera) const
{
    const auto found = mMediaNames.find(&camera);
    if (found == mMediaNames.end())
        return camera.GetBackgroundMediaName();
    return found->second.IsEmpty() ? nullptr : found->second.Buffer();
}

YString YMoxWriterMox5::FindClipName(const YString& path, const YString& base)
{
    if (path.IsEmpty() || base.IsEmpty())
        return base;
    const std::string key(path.Buffer());
    if (const auto found = mClips.byPath.find(key); found != mClips.byPath.end())
        return mClips.names[found->second];
    // The first of base, base1, base2 ... that no clip has. A name once
    // taken stays so: the search for a base goes on where it last stopped,
    // so that many files of one name are not a quadratic search.
    const std::string first(base.Buffer());
    int& suffix = mClips.nextSuffix[first];
    std::string candidate = suffix == 0 ? first : first + std::to_string(suffix);
    while (mClips.taken.count(candidate)) {
        ++suffix;
        candidate = first + std::to_string(suffix);
    }
    mClips.taken.insert(candidate);
    mClips.byPath.emplace(key, mClips.paths.size());
    mClips.paths.push_back(path);
    mClips.names.emplace_back(candidate.c_str());
    return mClips.names.back();
}

bool YMoxWriterMox5::WriteVideo(const YString& path, bool embed)
{
    mFile->WriteField(common::kType, media::kClipType);
    const YMoxMediaEmbedder::Source* source = embed ? &mEmbedder.Find(GetManager(), path.Buffer()) : nullptr;
    const std::string relative = TextOrEmpty(mFile->GetRelativeFilePath(path.Buffer()));
    if (source) {
        mFile->WriteField(common::kVersion, version::kEmbeddedVideo);
        mFile->WriteField(video::kOriginalFormat, source->originalFormat);
        mFile->WriteField(video::kOriginalFilename, source->originalName.c_str());
    }
    mFile->WriteField(video::kFilename, path.Buffer());
    mFile->WriteField(common::kRelativeFilename, relative.c_str());
    if (!source)
        return true;
    mFile->FieldWriteBegin(video::kContent);
    const bool embedded = mEmbedder.WriteContent(*mFile, *source, relative, path.Buffer(), Message());
    mFile->FieldWriteEnd();
    return embedded;
}

void YMoxWriterMox5::WriteLiveVideoInput(YMoxFieldFile& file)
{
    file.FieldWriteBegin(kind::kVideo);
    file.FieldWriteString(media5::kLiveVideoName);
    file.FieldWriteBlockBegin();
    file.WriteField(common::kType, media5::kLiveType);
    for (const char* name : {media5::kInput, media5::kFormat, media5::kInterleave, media5::kDelay, media5::kOnline})
        file.WriteField(name, 0);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// --- "GoboManager" ----------------------------------------------------------------------------

void YMoxWriterMox5::WriteGobos(YMoxScene& scene)
{
    std::vector<YMoxNode*> lights;
    scene.GetSceneRegistry()->FillNodesByAttributeType(lights, eMoxAttributeLight, false);
    std::vector<Gobo> gobos;
    // Each light's node and gobo name, in the order visited.
    std::vector<std::pair<const YMoxNode*, std::string>> entries;
    // The first gobo of each file and flags, keyed by the flags and the file.
    std::unordered_map<std::string, size_t, YKeyedNameHash> byKey;
    int counter = 0;
    // From the last light to the first.
    for (auto node = lights.rbegin(); node != lights.rend(); ++node) {
        const auto* light = static_cast<const YMoxLight*>((*node)->GetLight());
        const char* file = light ? light->GetFileName() : nullptr;
        if (!file)
            continue;
        Gobo gobo{gobo5::kNamePrefix + std::to_string(counter++),
                  file,
                  {light->GetDrawGroundProjection(), light->GetDrawVolumetricLight(),
                   light->GetDrawFrontFacingVolumetricLight()}};
        std::string key(3, '0');
        for (int i = 0; i < 3; ++i)
            key[static_cast<size_t>(i)] = gobo.draw[i] ? '1' : '0';
        key += gobo.file;
        const auto [found, added] = byKey.try_emplace(key, gobos.size());
        entries.emplace_back(*node, added ? gobo.name : gobos[found->second].name);
        if (added)
            gobos.push_back(std::move(gobo));
    }
    mFile->FieldWriteBegin(gobo::kGoboManager);
    mFile->FieldWriteBlockBegin();
    for (auto gobo = gobos.rbegin(); gobo != gobos.rend(); ++gobo) {
        mFile->FieldWriteBegin(gobo::kGobo);
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(common::kVersion, gobo5::kGoboVersion);
        mFile->WriteField(gobo::kGoboName, gobo->name.c_str());
        mFile->WriteField(gobo::kGoboPath, gobo->file.c_str());
        mFile->FieldWriteBegin(gobo::kDrawComponent);
        for (bool draw : gobo->draw)
            mFile->FieldWriteInt(draw ? 1 : 0);
        mFile->FieldWriteEnd();
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    for (const auto& [node, name] : entries) {
        mFile->FieldWriteBegin(gobo::kLightGobo);
        mFile->FieldWriteString(node->GetName());
        mFile->FieldWriteString(name.c_str());
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
