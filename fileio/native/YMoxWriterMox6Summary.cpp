// The version-6000 writer: the Summary section, the "SceneInfo" record
// and thumbnails.
#include <cstring>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

namespace {

// Appends the Summary section: header flags, object counts, the scene info and the selected takes,
// with thumbnails where there are any. WriteSummary drives the rest: it opens the section, lets
// DetectTemplate set the template option from the node names, then writes the blocks in file order
// and finishes the section. The constant below is the node name that marks a scene as a template.
// The begin and end calls nest strictly, so each helper must close whatever it opens.
const char kTemplateName[] = "~moxexport~";

} // namespace

// Returns false only when the section can't be appended, and then the options are untouched and
// nothing is written. The result of finishing the section is ignored.
bool YMoxWriterMox6::WriteSummary(YMoxScene& scene, int mediaCount)
{
    if (!mFile->AppendSection(false))
        return false;
    // Has to run before the header array below, which reads the template option it sets.
    DetectTemplate(scene);
    const int models = scene.GetRootNode()->GetChildCount(true);
    const int characters = scene.GetCharacterCount();

    mFile->FieldWriteBegin("Summary");
    mFile->FieldWriteBlockBegin();
    const std::pair<const char*, int> head[] = {
        {"Version", 101}, {"Template", mOptions->GetTemplate() ? 1 : 0}, {"PasswordProtection", HasPassword() ? 1 : 0}};
    for (const auto& [name, value] : head) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteInt(value);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBegin("ContentCount");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Version");
    // Written as a string, while the other versions in this section are integers.
    mFile->FieldWriteString("100");
    mFile->FieldWriteEnd();
    // The character count is used twice: a scene with 2 characters states Character 2 and
    // Constraint 2. Device and Actor are fixed at 0.
    const std::pair<const char*, int> counts[] = {{"Model", models},          {"Device", 0}, {"Character", characters},
                                                  {"Actor", 0},               {"Constraint", characters},
                                                  {"Media", mediaCount}};
    for (const auto& [name, value] : counts) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteInt(value);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    WriteSceneInfo(scene.GetSceneInfo());
    WriteSummaryTakes(scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    static_cast<void>(mFile->FinishSection());
    return true;
}

void YMoxWriterMox6::DetectTemplate(YMoxScene& scene)
{
    // Cleared first, so a value set earlier in the options doesn't survive when no node matches.
    mOptions->SetTemplate(false);
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetNodeCount(); ++i) {
        const YMoxNode* node = registry->GetNode(i);
        if (!node)
            continue;
        const char* name = node->GetName();
        // Only the part after the last colon is compared, so "a:b:~moxexport~" matches as well as
        // the bare name, while "~moxexport~2" does not.
        const char* colon = std::strrchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, kTemplateName) == 0) {
            mOptions->SetTemplate(true);
            return;
        }
    }
}

void YMoxWriterMox6::WriteSummaryTakes(YMoxScene& scene)
{
    mFile->FieldWriteBegin("Takes");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(101);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("Current");
    // Written whatever the loop below skips, so it can name a take that has no "Take" record here.
    mFile->FieldWriteString(scene.GetCurrentTakeName());
    mFile->FieldWriteEnd();
    std::vector<YString> names;
    scene.FillTakeNameArray(names);
    for (const YString& name : names) {
        // The take named "Default" gets no record, nor does one without info or one that isn't
        // selected.
        if (name.Compare("Default") == 0)
            continue;
        const YTakeInfo* info = scene.GetTakeInfo(name);
        if (!info || !info->mSelected)
            continue;
        mFile->FieldWriteBegin("Take");
        mFile->FieldWriteString(name);
        mFile->FieldWriteBlockBegin();
        // An empty comment leaves the field out, whereas both time spans are written for each
        // listed take.
        if (!info->mComments.IsEmpty()) {
            mFile->FieldWriteBegin("Comments");
            mFile->FieldWriteString(info->mComments);
            mFile->FieldWriteEnd();
        }
        mFile->FieldWriteBegin("LocalTime");
        mFile->FieldWriteTimeSpan(YTimeSpan(info->mLocalTimeStart, info->mLocalTimeStop));
        mFile->FieldWriteEnd();
        mFile->FieldWriteBegin("ReferenceTime");
        mFile->FieldWriteTimeSpan(YTimeSpan(info->mReferenceTimeStart, info->mReferenceTimeStop));
        mFile->FieldWriteEnd();
        WriteThumbnail(info->GetTakeThumbnail());
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteSceneInfo(const YMoxSceneInfo* info)
{
    if (!info)
        return;
    mFile->FieldWriteBegin("SceneInfo");
    mFile->FieldWriteString("SceneInfo::GlobalInfo");
    mFile->FieldWriteString("UserData");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Type");
    mFile->FieldWriteString("UserData");
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(100);
    mFile->FieldWriteEnd();
    WriteThumbnail(info->GetSceneThumbnail());
    mFile->FieldWriteBegin("MetaData");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(100);
    mFile->FieldWriteEnd();
    // Holds pointers to the strings in info, so nothing is copied. All six fields are written,
    // even when their text is empty.
    const std::pair<const char*, const YString*> texts[] = {
        {"Title", &info->mTitle},       {"Subject", &info->mSubject},   {"Author", &info->mAuthor},
        {"Keywords", &info->mKeywords}, {"Revision", &info->mRevision}, {"Comment", &info->mComment}};
    for (const auto& [name, text] : texts) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteString(*text);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteThumbnail(const YMoxThumbnail* thumbnail)
{
    // No thumbnail, or one of size 0, writes nothing, so callers can pass the pointer unchecked.
    if (!thumbnail || thumbnail->GetSize() == 0)
        return;
    mFile->FieldWriteBegin("Thumbnail");
    mFile->FieldWriteBlockBegin();
    const std::pair<const char*, int> head[] = {{"Version", 100},
                                                {"Format", thumbnail->GetDataFormat()},
                                                {"Size", thumbnail->GetSize()},
                                                {"ImageEncoding", 0}};
    for (const auto& [name, value] : head) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteInt(value);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBegin("ImageData");
    const uint8_t* pixels = thumbnail->GetThumbnailImage();
    // Without pixels the count is 0 and "ImageData" is written with no values, which avoids
    // reading through a null pointer.
    const int n = pixels ? thumbnail->GetSizeInBytes() : 0;
    for (int i = 0; i < n; ++i)
        mFile->FieldWriteInt(pixels[i]);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
