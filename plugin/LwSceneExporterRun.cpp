// The export request's run: the exporter front end and its switches, the
// walk, skins, animation and take, the root fix-up and the native file.
#include "plugin/LwSceneExporter.h"

#include <memory>

#include "fileio/YMoxExporter.h"
#include "plugin/LwImageBridge.h"
#include "plugin/LwObjectManager.h"
#include "scene/YMoxScene.h"

namespace {

// Content flags of the export (LwExportOptions).
constexpr int kFlagContent = 0x01 | 0x02 | 0x04; // models, lights, cameras
constexpr int kFlagAnimations = 0x08;
constexpr int kFlagMaterials = 0x20;
constexpr int kFlagEmbedTextures = 0x40;
constexpr int kFlagConvertToTiff = 0x80;

// The exporter front end's switches.
enum ESwitch : int {
    eSwitchGeometry = 0,
    eSwitchMaterials = 1,
    eSwitchTextures = 2,
    eSwitchEmbedMedia = 3,
    eSwitchDeformers = 4,
    eSwitchFive = 5,
    eSwitchGobos = 6,
    eSwitchTakes = 7,
    eSwitchCharacters = 8,
    eSwitchGlobalSettings = 9,
    eSwitchPivots = 10,
};

// The native binary writer of file version 6000.
constexpr int kNativeBinaryFormat = 0;

// The front end goes back to the manager whatever the outcome.
struct ExporterRelease {
    LwObjectManager* manager;
    void operator()(YMoxExporter* exporter) const { static_cast<void>(manager->DestroyExporter(exporter)); }
};

} // namespace

// Geometry and characters are always written; materials, textures with
// embedded media, and takes follow the content flags; deformers once there
// is something to export.
void LwSceneExporter::SetExportSwitches(YMoxExporter& exporter) const
{
    exporter.ResetExportOptions();
    for (int off : {eSwitchMaterials, eSwitchTextures, eSwitchDeformers, eSwitchFive, eSwitchGobos, eSwitchTakes,
                    eSwitchGlobalSettings, eSwitchPivots})
        exporter.SetExportOption(off, false);
    if (mFlags & kFlagEmbedTextures) {
        exporter.SetExportOption(eSwitchEmbedMedia, true);
        exporter.SetExportOption(eSwitchTextures, true);
        LwSetEmbedMedia((mFlags & kFlagConvertToTiff) != 0);
    }
    if (mFlags & kFlagMaterials)
        exporter.SetExportOption(eSwitchMaterials, true);
}

int LwSceneExporter::Run()
{
    std::unique_ptr<YMoxExporter, ExporterRelease> exporter(mManager->CreateExporter(),
                                                            ExporterRelease{mManager.get()});
    if (!exporter || !exporter->Initialize(mFileName.Buffer()))
        return Fail("The exporter front end could not be made.");
    SetExportSwitches(*exporter);
    if (!(mFlags & kFlagContent))
        return Fail("Nothing is selected for export.");
    exporter->SetExportOption(eSwitchDeformers, true);
    if (!ExportItems())
        return 0;
    for (LwNode* node : mObjectNodes)
        if (!ExportSkin(node))
            return 0;
    if ((mFlags & kFlagAnimations) && !ExportTake(*exporter))
        return 0;
    // Nodes without the take keep their default one.
    static_cast<void>(mScene->SetCurrentTake(mTakeName.Buffer()));
    FixRootNode();
    exporter->SetFileFormat(kNativeBinaryFormat);
    if (!exporter->Export(mScene)) {
        mError.SetLastError(0, exporter->GetLastErrorString());
        return 0;
    }
    return 1;
}

// The take begins on the root node; the animation step gives it to the
// others.
int LwSceneExporter::ExportTake(YMoxExporter& exporter)
{
    static_cast<void>(mRootNode->AddTakeNode(mTakeName.Buffer()));
    if (!mRootNode->SetCurrentTakeNodeByName(mTakeName.Buffer()))
        return Fail("The export's take could not be made.");
    exporter.SetExportOption(eSwitchTakes, true);
    return ExportAnimation();
}
