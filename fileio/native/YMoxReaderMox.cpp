// The native reader: opening, closing, the layout decision and the read
// order.
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxFileSchema.h"

#include <cstring>
#include <string>

#include "fileio/YIONotifier.h"
#include "fileio/YMoxIO.h"
#include "fileio/YStreamOptionsMox.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YPath.h"
#include "object/YProperty.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxNameClash.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

YMoxReaderMox::YMoxReaderMox(YMoxObjectManager* manager, YMoxIO* importer)
    : YMoxReader(manager), mImporter(importer)
{
}

YMoxReaderMox::~YMoxReaderMox()
{
    if (mOwnFile && mOwnFile->IsOpen())
        static_cast<void>(Close());
}

// --- open and close ----------------------------------------------------------------

bool YMoxReaderMox::Open(const char* fileName)
{
    GetError().ClearLastError();
    ClearMessage();
    if (!mOwnFile)
        mOwnFile = YMoxObjectStore::Create();
    mCameraResolutionPresent = false;
    const YString path = MakeAbsolutePath(GetCurrentPath(), fileName ? fileName : "");
    YMoxFileHeaderInfo header;
    if (!mOwnFile->ProjectOpen(path, false, false, &header)) {
        const int code = mOwnFile->GetError().GetLastErrorID();
        GetError().SetLastError(code >= eFileCorrupted && code <= eFileNotCreated ? code : eUnidentifiedError,
                                mOwnFile->GetError().GetLastErrorString());
        return false;
    }
    if (header.mCameraResolutionPresent && header.mCameraResolutionW != 0.0 && header.mCameraResolutionH != 0.0 &&
        !header.mCameraResolutionMode.IsEmpty()) {
        mCameraName = header.mCameraName;
        mCameraResolutionMode = header.mCameraResolutionMode;
        mCameraResolutionWidth = header.mCameraResolutionW;
        mCameraResolutionHeight = header.mCameraResolutionH;
        mCameraResolutionPresent = true;
    }
    mFile = mOwnFile.get();
    return true;
}

bool YMoxReaderMox::Close()
{
    if (!mOwnFile || !mOwnFile->IsOpen()) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    const bool closed = mOwnFile->ProjectClose();
    if (!closed) {
        const int code = mOwnFile->GetError().GetLastErrorID();
        if (code == eFileNotOpened)
            GetError().SetLastErrorID(eFileNotOpened);
        else
            GetError().SetLastError(eUnidentifiedError, mOwnFile->GetError().GetLastErrorString());
    }
    if (mFile == mOwnFile.get())
        mFile = nullptr;
    mOwnFile.reset();
    return closed;
}

bool YMoxReaderMox::IsOpen() const
{
    return mOwnFile && mOwnFile->IsOpen();
}

int YMoxReaderMox::GetFileKind() const
{
    if (!IsOpen())
        return 0;
    if (mOwnFile->IsEncrypted())
        return 2;
    return mOwnFile->IsBinary() ? 1 : 0;
}

void YMoxReaderMox::GetFileVersion(int& major, int& minor, int& revision) const
{
    major = minor = revision = 0;
    if (IsOpen())
        SplitFileVersion(mOwnFile->GetSectionVersion(0), &major, &minor, &revision);
}

bool YMoxReaderMox::GetCurrentCameraResolution(YString& cameraName, YString& mode, double& width,
                                               double& height) const
{
    if (!mCameraResolutionPresent)
        return false;
    cameraName = mCameraName;
    mode = mCameraResolutionMode;
    width = mCameraResolutionWidth;
    height = mCameraResolutionHeight;
    return true;
}

// --- small steps shared by every part ---------------------------------------------

bool YMoxReaderMox::IsVersion5() const
{
    return mFile && mFile->IsVersion5Layout();
}

bool YMoxReaderMox::Option(int index) const
{
    return mOptions && mOptions->GetBoolOption(index);
}

void YMoxReaderMox::Status(const char* text, float percentage)
{
    if (mImporter)
        mImporter->Status(0, text, nullptr, percentage);
}

void YMoxReaderMox::Note(const char* text)
{
    YString& message = Message();
    if (message.IsEmpty()) {
        mNoteLines = 0;
        mNotesLeftOut = 0;
    }
    if (mNoteLines < kMaxNoteLines) {
        if (!message.IsEmpty())
            message += "\n    ";
        message += text;
        ++mNoteLines;
        mNoteKeptLength = message.GetLen();
        return;
    }
    // A hostile file can hold millions of refusals: the message keeps its
    // first lines and one closing count, whose digits are rewritten in place
    // until the count needs one more.
    static constexpr char kLead[] = "\n    ... and ";
    static constexpr char kTail[] = " more such lines";
    const std::string count = std::to_string(++mNotesLeftOut);
    const int digitsAt = mNoteKeptLength + static_cast<int>(sizeof(kLead) - 1);
    if (message.GetLen() == digitsAt + static_cast<int>(count.size() + sizeof(kTail) - 1)) {
        std::memcpy(message.Buffer() + digitsAt, count.data(), count.size());
        return;
    }
    YString closed = message.Left(mNoteKeptLength);
    closed += kLead;
    closed += count.c_str();
    closed += kTail;
    message = std::move(closed);
}

YMoxNode* YMoxReaderMox::FindModel(const char* fullName)
{
    return static_cast<YMoxNode*>(mModels.Find(fullName));
}

// --- layout decision and read order ----------------------------------------------

void YMoxReaderMox::DetectLayout(bool selectSectionFirst)
{
    if (!mFile)
        return;
    int major = 0, minor = 0, revision = 0;
    SplitFileVersion(mFile->GetSectionVersion(0), &major, &minor, &revision);
    if (major != 5) {
        mFile->SetVersion5Layout(major < 5);
        return;
    }
    if (minor != 8 || revision != 0) {
        mFile->SetVersion5Layout(minor < 8);
        return;
    }
    // Exactly 5800: both writers' layouts carry it; only the content tells.
    if (selectSectionFirst && !mFile->SelectSection(0))
        return;
    mFile->SetVersion5Layout(mFile->FieldReadGetInstanceCount(section::kDefinitions) == 0);
    if (selectSectionFirst)
        static_cast<void>(mFile->FinishSection());
}

bool YMoxReaderMox::Read(YMoxScene* scene, YStreamOptions* options)
{
    return Read(scene, options, nullptr);
}

bool YMoxReaderMox::Read(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    GetError().ClearLastError();
    if (!file)
        ClearMessage();
    mOptions = nullptr;
    YIONotifier* notifier = GetDefaultIONotifier();
    notifier->BeginOperation();
    YMoxObjectStore* const previousFile = mFile;
    bool ready = BeginRead(options, file);
    if (ready && !scene) {
        GetError().SetLastError(eUnidentifiedError, "No scene to read into");
        ready = false;
    }
    int steps = 1;
    if (ready)
        for (const auto& info : mOptions->GetTakeInfos())
            steps += info->mSelected ? 1 : 0;
    notifier->SetStepCount(steps);
    if (ready)
        ready = PrepareSection(file != nullptr);
    if (ready && !file && !CheckPassword(mOptions->GetPassword())) {
        GetError().SetLastErrorID(eWrongPassword);
        ready = false;
    }
    // Nothing of the file was read yet: a refused read leaves the caller's
    // scene as it was.
    ClearReadMaps();
    if (ready) {
        ready = YRunGuarded([&] { return ReadScene(*scene); },
                            [&](const char* text) { GetError().SetLastError(eUnidentifiedError, text); });
    }
    mFile = previousFile;
    // The reader's own file is left as a fresh open leaves it, so that read
    // options and the Summary's rewrite work after a read as before one.
    if (!file && mOwnFile && mOwnFile->GetSelectedSection() >= 0)
        static_cast<void>(mOwnFile->FinishSection());
    EndRead(file);
    notifier->EndSteps();
    notifier->EndOperation();
    return ready;
}

bool YMoxReaderMox::BeginRead(YStreamOptions* options, YMoxObjectStore* file)
{
    if (!options || !options->IsA(YStreamOptionsMox::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    mOptions = static_cast<YStreamOptionsMox*>(options);
    if (file) {
        mFile = file;
        // The nested scene's names must neither find the caller's objects
        // nor stay behind in the caller's table.
        mSetAsideTable = std::make_unique<YMoxObjectStore::ReferenceTable>();
        file->SwapReferenceTable(*mSetAsideTable);
        return true;
    }
    if (!IsOpen()) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFile = mOwnFile.get();
    return true;
}

bool YMoxReaderMox::PrepareSection(bool nested)
{
    if (mFile->GetSelectedSection() < 0) {
        if (!mFile->SelectSection(0)) {
            GetError().SetLastError(eFileCorrupted, mFile->GetLastErrorString());
            return false;
        }
        DetectLayout(false);
    } else if (!nested) {
        mFile->FieldReadRewind();
    }
    return true;
}

bool YMoxReaderMox::ReadScene(YMoxScene& scene)
{
    scene.Clear();
    std::vector<YString> types;
    ReadDefinitions(types);
    bool ready = ReadSceneObjects(scene, types);
    RegisterRootNode(scene);
    if (!ready)
        return false;
    ready = ResolvePendingReferences(scene.GetRootNode());
    if (!IsVersion5())
        AdoptCamerasAndSwitcher(scene);
    if (!ready || !ResolveCameraBackgroundTextures(scene))
        return false;
    if (!ReadSceneContent(scene))
        return false;
    if (!IsVersion5())
        BakeConnections(scene);
    RemapCameraSwitcherIndices(scene);
    // A scene written with no current take names none; it reads back with
    // the take every scene has.
    if (scene.GetCurrentTakeName().IsEmpty())
        static_cast<void>(scene.SetCurrentTake(take::kDefaultTake));
    return true;
}

bool YMoxReaderMox::ReadSceneObjects(YMoxScene& scene, std::vector<YString>& types)
{
    ReadSwitcher(scene);
    mFile->FieldReadRewind();
    return IsVersion5() ? ReadModels(scene) : ReadObjects(scene, types);
}

void YMoxReaderMox::RegisterRootNode(YMoxScene& scene)
{
    YMoxNode* root = scene.GetRootNode();
    if (!root)
        return;
    // The file's own "Model::Scene" does not take the root's place:
    // connections naming the scene reach the root.
    YString name = BuildPrefixedName(GetNamePrefixTextOfKind(eMoxKindNode), connection::kRootName);
    while (mFile->FindObject(name))
        static_cast<void>(mFile->UnregisterName(name));
    mFile->RegisterObject(name, root->GetProperties());
}

namespace {

// The values of a producer camera that the camera's copy leaves out (it
// serves node copies) but a file holds: the field-of-view and optical
// centre channels' properties and the display and magnifier settings.
constexpr const char* kProducerValuesBesideCopy[] = {
    "FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX", "OpticalCenterY", "Motion Blur Intensity",
    "2D Magnifier Zoom", "2D Magnifier X", "2D Magnifier Y", "DisplayTurnTableIcon", "UseMotionBlur",
    "UseRealTimeMotionBlur", "ShowOpticalCenter", "ViewCameraToLookAt", "LockInterestNavigation",
    "SafeAreaAspectRatio", "Use2DMagnifierZoom"};

// A camera read under a producer camera's name gives that producer camera
// what it holds: its copy, then the values the copy leaves out, property
// to property as the file gave them, so that the scene read writes the
// file it was read from.
void AdoptProducerCamera(YMoxSceneCameraSettings& cameras, const YString& name, YMoxCamera& read)
{
    cameras.CopyProducerCamera(name, &read);
    YMoxCamera* producer = nullptr;
    for (int which = 0; which < YMoxSceneCameraSettings::eProducerCount && !producer; ++which) {
        if (name.Compare(YMoxSceneCameraSettings::GetProducerName(which)) == 0)
            producer = cameras.GetProducerCamera(static_cast<YMoxSceneCameraSettings::EProducer>(which));
    }
    if (!producer || producer == &read)
        return;
    for (const char* property : kProducerValuesBesideCopy) {
        YProperty* to = producer->GetProperties()->FindProperty(property);
        if (to) // a property a user took out of the set has nothing to take
            static_cast<void>(to->CopyValue(read.GetProperties()->FindProperty(property)));
    }
}

} // namespace

void YMoxReaderMox::AdoptCamerasAndSwitcher(YMoxScene& scene)
{
    std::vector<int> switchers;
    for (int i = 0; i < mModels.GetCount(); ++i) {
        const char* name = nullptr;
        auto* node = static_cast<YMoxNode*>(mModels.GetFromIndex(i, &name));
        YMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
        if (!attribute)
            continue;
        if (attribute->GetAttributeType() == eMoxAttributeCamera) {
            AdoptProducerCamera(*scene.GetGlobalCameraSettings(), StripNamePrefix(name),
                                *static_cast<YMoxCamera*>(attribute));
        } else if (attribute->GetAttributeType() == eMoxAttributeCameraSwitcher) {
            scene.SetCameraSwitcherNode(node);
            switchers.push_back(i);
        }
    }
    // Each switcher node replaced destroyed the one before it: only the
    // last one met stays in the map.
    if (!switchers.empty())
        switchers.pop_back();
    for (auto it = switchers.rbegin(); it != switchers.rend(); ++it)
        mModels.RemoveAt(*it);
}

bool YMoxReaderMox::ReadSceneContent(YMoxScene& scene)
{
    MergeIdenticalTextures(scene);
    MergeIdenticalMaterials(scene);
    if (Option(YStreamOptionsMox::eTextures))
        ReadMedia(scene);
    if (Option(YStreamOptionsMox::eGobos))
        ReadGoboManager(scene);
    if (Option(YStreamOptionsMox::eCharacters))
        ReadCharacters(scene);
    ReadGenericPersistence(scene);
    if (Option(YStreamOptionsMox::eGlobalSettings))
        ReadVersion5Block(scene);
    if (!IsVersion5())
        static_cast<void>(ReadConnections(scene));
    ListReadMaterialsAndTextures(scene);
    ListReadClips(scene);
    if (Option(YStreamOptionsMox::eAnimation) && mOptions->GetTakeInfoCount() > 0)
        return ReadTakes(scene);
    return true;
}

void YMoxReaderMox::ReadVersion5Block(YMoxScene& scene)
{
    if (IsVersion5()) {
        ReadGlobalLightSettings(scene);
        ReadVersion5RendererAndSettings(scene);
        return;
    }
    if (!mFile->FieldReadBegin(section::kVersion5))
        return;
    if (mFile->FieldReadBlockBegin()) {
        ReadGlobalLightSettings(scene);
        ReadTimeSettings(scene);
        ReadRendererSetting(scene);
        mFile->FieldReadBlockEnd();
    }
    mFile->FieldReadEnd();
}

void YMoxReaderMox::BakeConnections(YMoxScene& scene)
{
    scene.BakeMaterialConnections();
    scene.BakeTextureConnections();
    scene.BakeDeformerConnections();
    scene.ClearDeformers();
}

void YMoxReaderMox::EndRead(YMoxObjectStore* file)
{
    mOptions = nullptr;
    if (file && mSetAsideTable) {
        // The nested read's own entries go with the table it used.
        file->SwapReferenceTable(*mSetAsideTable);
        mSetAsideTable.reset();
    }
}

void YMoxReaderMox::ClearReadMaps()
{
    mModels.Clear();
    mModelOrder.clear();
    mLookAtTargets.Clear();
    mUpVectorTargets.Clear();
    mCameraBackgrounds.Clear();
    mModelNames.clear();
    mModelRenamer.reset();
    mReadMaterialsAndTextures.clear();
    mReadClips.clear();
    if (mPoseSceneDepth == 0)
        mTargetStepsLeft = kTargetWalkBudget;
}
