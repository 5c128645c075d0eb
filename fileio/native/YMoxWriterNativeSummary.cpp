// The native writers' Summary section, their "SceneInfo" record and
// thumbnails.
#include <cstring>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterNative.h"
#include "kernel/YTime.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

// Returns false, before any field is written, when the section cannot be appended. The takes block
// inside reads the take information as it stands, so it picks up the records and time spans that
// WriteTakeList and WriteTakeSpans fill in when the take section is written first.
bool YMoxWriterNative::WriteSummary(YMoxScene& scene, int mediaCount)
{
    if (!mFile->AppendSection(false))
        return false;
    // Has to run before the template field below, which reads the option that this call sets.
    DetectTemplate(scene);
    const int models = scene.GetRootNode()->GetChildCount(true);
    const int characters = scene.GetCharacterCount();

    mFile->FieldWriteBegin(section::kSummary);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, version::kSummary);
    mFile->WriteField(summary::kTemplate, mOptions->GetTemplate() ? 1 : 0);
    mFile->WriteField(summary::kPasswordProtection, HasPassword() ? 1 : 0);
    mFile->FieldWriteBegin(summary::kContentCount);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, version::kContentCount);
    mFile->WriteField(summary::kModelCount, models);
    mFile->WriteField(summary::kDeviceCount, 0);
    mFile->WriteField(summary::kCharacterCount, characters);
    mFile->WriteField(summary::kActorCount, 0);
    // One constraint is counted per character, so this field and the character count carry the
    // same number.
    mFile->WriteField(summary::kConstraintCount, characters);
    mFile->WriteField(summary::kMediaCount, mediaCount);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    WriteSceneInfo(scene.GetSceneInfo());
    WriteSummaryTakes(scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    static_cast<void>(mFile->FinishSection());
    return true;
}

// Searches the registry's nodes and sets the template option at the first whose name, without the
// prefix up to its last colon, equals the template node's name.
void YMoxWriterNative::DetectTemplate(YMoxScene& scene)
{
    // Cleared first, since the option may still be true from before this call and the loop below
    // only ever sets it.
    mOptions->SetTemplate(false);
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetNodeCount(); ++i) {
        const YMoxNode* node = registry->GetNode(i);
        if (!node)
            continue;
        const char* name = node->GetName();
        // Only the part after the last colon counts: "a:b:c" is compared as "c", and a name
        // without a colon is compared whole.
        const char* colon = std::strrchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, summary::kTemplateNodeName) == 0) {
            mOptions->SetTemplate(true);
            return;
        }
    }
}

// Writes the current take's name and then a record for each selected take. The default take and
// takes without information get no record; unlike WriteTakeList, this adds no information to the
// scene.
void YMoxWriterNative::WriteSummaryTakes(YMoxScene& scene)
{
    mFile->FieldWriteBegin(section::kTakes);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, version::kSummaryTakes);
    mFile->WriteField(common::kCurrent, scene.GetCurrentTakeName());
    std::vector<YString> names;
    scene.FillTakeNameArray(names);
    for (const YString& name : names) {
        if (name.Compare(take::kDefaultTake) == 0)
            continue;
        const YTakeInfo* info = scene.GetTakeInfo(name);
        if (info && info->mSelected)
            WriteSummaryTake(name, *info);
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterNative::WriteSummaryTake(const YString& name, const YTakeInfo& info)
{
    mFile->FieldWriteBegin(common::kTake);
    mFile->FieldWriteString(name);
    mFile->FieldWriteBlockBegin();
    // An empty comment leaves the field out instead of writing an empty one.
    if (!info.mComments.IsEmpty())
        mFile->WriteField(common::kComments, info.mComments.Buffer());
    WriteTakeTimes(info);
    WriteThumbnail(info.GetTakeThumbnail());
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// A scene without scene information gets no record at all. BeginSceneInfo and EndObject must stay
// paired around the fields.
void YMoxWriterNative::WriteSceneInfo(const YMoxSceneInfo* info)
{
    if (!info)
        return;
    BeginSceneInfo();
    mFile->WriteField(common::kType, sceneinfo::kObjectType);
    mFile->WriteField(common::kVersion, version::kSceneInfo);
    WriteThumbnail(info->GetSceneThumbnail());
    mFile->FieldWriteBegin(sceneinfo::kMetaData);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, version::kMetaData);
    // The table points at the strings inside info, so no text is copied, and its order is the
    // order of the fields in the file. Empty texts are written too.
    const std::pair<const char*, const YString*> texts[] = {
        {sceneinfo::kTitle, &info->mTitle},       {sceneinfo::kSubject, &info->mSubject},
        {sceneinfo::kAuthor, &info->mAuthor},     {sceneinfo::kKeywords, &info->mKeywords},
        {sceneinfo::kRevision, &info->mRevision}, {sceneinfo::kComment, &info->mComment}};
    for (const auto& [name, text] : texts)
        mFile->WriteField(name, text->Buffer());
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    EndObject();
}

void YMoxWriterNative::BeginSceneInfo()
{
    // Scene information is no scene object: its record's name and type are
    // fixed.
    BeginObject(kind::kSceneInfo, sceneinfo::kObjectName, sceneinfo::kObjectType);
}

// Writes nothing for a null thumbnail or one of size 0, so callers pass on what they have without
// testing it.
void YMoxWriterNative::WriteThumbnail(const YMoxThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == 0)
        return;
    mFile->FieldWriteBegin(common::kThumbnail);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, version::kThumbnail);
    mFile->WriteField(thumbnail::kFormat, thumbnail->GetDataFormat());
    mFile->WriteField(thumbnail::kSize, thumbnail->GetSize());
    mFile->WriteField(thumbnail::kImageEncoding, 0);
    mFile->FieldWriteBegin(thumbnail::kImageData);
    const uint8_t* pixels = thumbnail->GetThumbnailImage();
    // Without pixels the count is 0, and the image data field is still written, with no values in
    // it.
    const int n = pixels ? thumbnail->GetSizeInBytes() : 0;
    for (int i = 0; i < n; ++i)
        mFile->FieldWriteInt(pixels[i]);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// Shared by the Summary and the take section. WriteTakeSpans replaces spans that are zero at both
// ends before it calls this; the Summary writes info as it finds it.
void YMoxWriterNative::WriteTakeTimes(const YTakeInfo& info)
{
    mFile->WriteField(common::kLocalTime, YTimeSpan(info.mLocalTimeStart, info.mLocalTimeStop));
    mFile->WriteField(common::kReferenceTime, YTimeSpan(info.mReferenceTimeStart, info.mReferenceTimeStop));
}
