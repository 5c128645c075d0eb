// The version-5800 writer: the document order.
#include "fileio/native/YMoxWriterMox5.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxWriterMox6Settings.h"
#include "fileio/native/YMoxWriterMox6Walk.h"

#include "fileio/YIONotifier.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "geometry/YMoxGeometry.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

// Writes a scene as a flat run of version-5 records. WriteScene drives the order: shape channels
// take their version-5 form, group A goes out up to the takes, group B follows only if A
// succeeded, then the channels are converted back. Both groups check the field file after nearly
// every record and stop at the first failure. The media names and animation flags are members
// filled during group A, so media and flags must precede the models that use them.
YMoxWriterMox5::YMoxWriterMox5(YMoxObjectManager* manager, YMoxIO* status)
    : YMoxWriterNative(manager, status)
{
}

YMoxWriterMox5::~YMoxWriterMox5() = default;

void YMoxWriterMox5::PrepareFile(YMoxObjectStore& file, YMoxFileHeaderInfo& info)
{
    // The flag tells the object store and the record writers which layout
    // the file has.
    file.SetVersion5Layout(true);
    info.mFileVersion = moxfmt::kVersion5800;
}

bool YMoxWriterMox5::WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    YIONotifier* notifier = Notifier();
    const bool ready = BeginScene(scene, options, file);
    // One step for the models, taken in WriteGroupA, plus one per selected take: three takes give
    // 4.
    if (notifier)
        notifier->SetStepCount(1 + (ready ? CountSelectedTakes() : 0));
    if (!ready)
        return false;
    YMoxNode* root = scene->GetRootNode();
    // From here to the converting back there must be no early return, or the scene would keep its
    // version-5 shape channels.
    ConvertShapeChannels(root, true);
    int clipCount = 0;
    const bool groupA = WriteGroupA(*scene, clipCount);
    ClearAnimationFlags();
    if (groupA)
        static_cast<void>(WriteGroupB(*scene));
    mMediaNames.clear();
    // A given file is already open and holds this scene nested, so its section and Summary are
    // left alone.
    if (!file) {
        // Written after a failure too, so that what was written reads.
        static_cast<void>(mFile->FinishSection());
        static_cast<void>(WriteSummary(*scene, clipCount));
        if (!mWriteFailed)
            static_cast<void>(CheckFileError());
    }
    ConvertShapeChannels(root, false);
    // True even when a record failed; the failure shows in the error state, not in this result.
    return true;
}

bool YMoxWriterMox5::WriteGroupA(YMoxScene& scene, int& clipCount)
{
    // With textures off, clipCount keeps the caller's 0, which the Summary then receives.
    if (Option(YStreamOptionsMox::eTextures)) {
        clipCount = WriteMedia(scene, Option(YStreamOptionsMox::eEmbedMedia));
        if (!CheckFileError())
            return false;
    }
    WriteCameraSwitcher(scene);
    if (!CheckFileError())
        return false;
    FillAnimationFlags(scene);
    Status("Storing models", 0.0f);
    YMoxNode* root = scene.GetRootNode();
    mProgressCounter = 0;
    mProgressTotal = root->GetChildCount(true);
    WriteModels(root);
    if (YIONotifier* notifier = Notifier())
        notifier->Step(0, 0);
    if (!CheckFileError())
        return false;
    WritePassword();
    if (Option(YStreamOptionsMox::eAnimation)) {
        WriteTakes(scene);
        if (!CheckFileError())
            return false;
    }
    return true;
}

bool YMoxWriterMox5::WriteGroupB(YMoxScene& scene)
{
    if (Option(YStreamOptionsMox::eGobos)) {
        WriteGobos(scene);
        if (!CheckFileError())
            return false;
    }
    if (Option(YStreamOptionsMox::eCharacters)) {
        WriteCharacters(scene);
        if (!CheckFileError())
            return false;
    }
    WriteGenericPersistence(scene);
    if (!CheckFileError())
        return false;
    // Constraints hang on the characters option because each one belongs to a character.
    if (Option(YStreamOptionsMox::eCharacters)) {
        WriteConstraints(scene);
        if (!CheckFileError())
            return false;
    }
    if (Option(YStreamOptionsMox::eGlobalSettings)) {
        moxsettings::WriteGlobalSettings(*mFile, scene);
        WriteSettings(scene);
        return CheckFileError();
    }
    return true;
}

void YMoxWriterMox5::ConvertShapeChannels(YMoxNode* root, bool toVersion5)
{
    auto convert = [toVersion5](YMoxNode* node) {
        auto* geometry = dynamic_cast<YMoxGeometry*>(node->GetGeometry());
        if (!geometry)
            return;
        // The name backup is emptied before the first take is converted and again after the last
        // is restored, so it lives exactly as long as the write.
        if (toVersion5)
            geometry->ClearShapeChannelNameBackup();
        for (int i = 0; i < node->GetTakeNodeCount(); ++i) {
            if (toVersion5)
                geometry->ConvertShapeChannelsToVersion5(node->GetTakeNode(i));
            else
                geometry->ConvertShapeChannelsFromVersion5(node->GetTakeNode(i));
        }
        if (!toVersion5)
            geometry->ClearShapeChannelNameBackup();
    };
    if (!root)
        return;
    convert(root);
    ForEachDescendantPreOrder(root, convert);
}
