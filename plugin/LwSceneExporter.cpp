#include "plugin/LwSceneExporter.h"

#include <cmath>
#include <unordered_set>

#include "plugin/LwAxisConversion.h"
#include "plugin/LwImageBridge.h"
#include "plugin/LwMessages.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwServiceFetch.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxSkeleton.h"

namespace {

const char* const kExporterErrors[] = {"Cannot export the scene"};

constexpr const char kRootName[] = "Mox_Root";

// Content flags of the export (LwExportOptions).
constexpr int kFlagModels = 0x01;
constexpr int kFlagLights = 0x02;
constexpr int kFlagCameras = 0x04;

// Host light types and the library's.
constexpr int kHostLightDistant = 0;
constexpr int kHostLightPoint = 1;
constexpr int kHostLightSpot = 2;

// Texts of the host's message boxes.
constexpr const char kSubpatchQuestion[] =
    "Object contains subdivions which are not supported in MOX.\nWould you like to freeze the mesh?";
constexpr const char kSubpatchChoice[] = "Click Yes to freeze or No to export subpatch cage.";
// "Light <name> type is not supported ..."
constexpr const char kUnsupportedLightBefore[] = "Light ";
constexpr const char kUnsupportedLightAfter[] =
    " type is not supported in MOX.  It will be replaced by a point light instead.";

// Stops the polygon scan at the first subdivision patch.
int LwScanSubpatchCallback(void* exporter, LwPolygonId polygon)
{
    return static_cast<const LwSceneExporter*>(exporter)->IsSubpatch(polygon) ? 1 : 0;
}

int PolygonCount(LwMeshInfo* mesh) { return mesh ? mesh->polygonCount(mesh) : 0; }

} // namespace

// The root node "Mox_Root" turns the host's axes into the library's.
LwSceneExporter::LwSceneExporter() : mManager(LwObjectManager::Create()), mError(kExporterErrors, 1)
{
    if (!mManager)
        return;
    mScene = mManager->CreateScene();
    mRootNode = mManager->CreateNode(kRootName, kLwNoItem);
    if (!mScene || !mRootNode)
        return;
    mRootNode->SetLclRotation(YVector4(kLwRootRotation[0], kLwRootRotation[1], kLwRootRotation[2], 1.0));
    if (!mScene->GetRootNode()->AddChild(mRootNode))
        mRootNode = nullptr;
    // A host item of the root's name is numbered like any repeated name.
    static_cast<void>(mItemNames.Add(kRootName, kLwNoItem, false));
}

// The manager destroys the scene and every node, attribute, material,
// texture and cluster the export made.
// The temporary images the image bridge made for this export go with it.
LwSceneExporter::~LwSceneExporter()
{
    ReleaseMeshInfo();
    LwImageBridgeCleanup();
}

bool LwSceneExporter::Init(LwGlobalFunc global, void* local)
{
    mInitialised = false;
    if (!local) {
        mError.SetLastError(0, "The host gave no server record.");
        return false;
    }
    if (!mManager || !mScene || !mRootNode) {
        mError.SetLastError(0, "Out of memory for the export's scene.");
        return false;
    }
    mGlobal = global;
    mLocal = local;
    LwServiceFetch fetch(global, mError);
    fetch.Get(mItemInfo, kLwItemInfoService)
        .Get(mObjectInfo, kLwObjectInfoService)
        .Get(mSceneObjects, kLwSceneObjectsService)
        .Get(mCameraInfo, kLwCameraInfoService)
        .Get(mBoneInfo, kLwBoneInfoService)
        .Get(mLightInfo, kLwLightInfoService)
        .Get(mSurfaces, kLwSurfaceFuncsService)
        .Get(mTextures, kLwTextureFuncsService)
        .Get(mChannelInfo, kLwChannelInfoService)
        .Get(mEnvelopes, kLwEnvelopesService)
        .Get(mImageList, kLwImageListService)
        .Get(mMessages, kLwMessagesService);
    mInitialised = fetch.Ok();
    if (mInitialised)
        LwImageBridge(mManager.get(), global);
    return mInitialised;
}

int LwSceneExporter::Export(int flags, const char* fileName, const char* takeName)
{
    if (!mInitialised || !fileName || !*fileName)
        return -1;
    mFlags = flags;
    mFileName = fileName;
    mTakeName = takeName ? takeName : "";
    return Run();
}

// --- the item walk ---------------------------------------------------------------

// Bones are reached as children of their objects only. A list that comes
// back to an item it gave already would never end: the walk fails instead.
int LwSceneExporter::ExportItems()
{
    for (int type : {kLwItemObject, kLwItemLight, kLwItemCamera}) {
        std::unordered_set<LwItemId> listed;
        for (LwItemId item = mItemInfo->first(type, kLwNoItem); item != kLwNoItem; item = mItemInfo->next(item)) {
            if (!listed.insert(item).second)
                return FailTwice(item);
            if (mItemInfo->parent(item) == kLwNoItem && !ExportItem(item, mRootNode))
                return 0;
        }
    }
    return 1;
}

int LwSceneExporter::FailTwice(LwItemId item)
{
    const char* name = mItemInfo->name(item);
    YString text("The host gives the item \"");
    text += name ? name : "";
    text += "\" twice in its item lists.";
    return Fail(text.Buffer());
}

bool LwSceneExporter::IsExported(int type) const
{
    switch (type) {
    case kLwItemObject:
    case kLwItemBone:
        return (mFlags & kFlagModels) != 0;
    case kLwItemLight:
        return (mFlags & kFlagLights) != 0;
    case kLwItemCamera:
        return (mFlags & kFlagCameras) != 0;
    default:
        return false;
    }
}

// Only items that become nodes take a name, so that a skipped item never
// numbers the node of an exported one.
int LwSceneExporter::ExportItem(LwItemId item, LwNode* parent)
{
    // A hierarchy that reaches an item again is a loop.
    if (!mWalkedItems.insert(item).second)
        return FailTwice(item);
    LwNode* node = nullptr;
    mCurrentNode = nullptr;
    const int type = mItemInfo->type(item);
    if (IsExported(type)) {
        const YString name = EnterName(item);
        if (!MakeNode(item, type, name.Buffer(), node))
            return 0;
    }
    if (node) {
        node->SetInheritType(1);
        static_cast<void>(ExportPivots(item, node));
        ExportRotationLimits(item, node);
        if (!parent->AddChild(node))
            return Fail("A node could not be added to the export's scene.");
        ExportTransform(item, node);
    }
    // The children of a skipped item move up to its nearest exported
    // ancestor.
    LwNode* childParent = node ? node : parent;
    for (LwItemId child = mItemInfo->firstChild(item); child != kLwNoItem;
         child = mItemInfo->nextChild(item, child)) {
        if (!ExportItem(child, childParent))
            return 0;
    }
    return 1;
}

YString LwSceneExporter::EnterName(LwItemId item)
{
    const char* hostName = mItemInfo->name(item);
    const int index = mItemNames.Add(hostName ? hostName : "", item, true);
    if (mItemNames.WasRenamed()) {
        // The earlier holder of the name is numbered now.
        const char* renamed = mItemNames.GetRenamedName();
        auto earlier = mNodeOfItem.find(mItemNames.GetIdByName(renamed));
        if (earlier != mNodeOfItem.end())
            earlier->second->SetName(renamed);
    }
    return YString(mItemNames.GetNameAt(index));
}

int LwSceneExporter::MakeNode(LwItemId item, int type, const char* name, LwNode*& node)
{
    node = mManager->CreateNode(name, item);
    if (!node)
        return Fail("Out of memory for a node.");
    mNodeOfItem[item] = node;
    mCurrentNode = node;
    static_cast<void>(node->SetItemKind(type));
    switch (type) {
    case kLwItemObject:
        return ExportObject(item, node);
    case kLwItemLight:
        ExportLight(item, node);
        return 1;
    case kLwItemCamera:
        ExportCamera(item, node);
        return 1;
    default:
        return ExportBone(item, node);
    }
}

// The index takes in the nodes the list gained since its last use.
LwNode* LwSceneExporter::NodeIndex::Find(const std::vector<LwNode*>& list, LwItemId item)
{
    if (indexed > list.size()) {
        byItem.clear();
        indexed = 0;
    }
    for (; indexed < list.size(); ++indexed) {
        if (list[indexed])
            byItem.emplace(list[indexed]->GetItemId(), list[indexed]);
    }
    const auto found = byItem.find(item);
    return found == byItem.end() ? nullptr : found->second;
}

LwNode* LwSceneExporter::FindObjectNode(LwItemId item) const { return mObjectIndex.Find(mObjectNodes, item); }

LwNode* LwSceneExporter::FindBoneNode(LwItemId item) const { return mBoneIndex.Find(mBoneNodes, item); }

int LwSceneExporter::Fail(const char* text)
{
    mError.SetLastError(0, text);
    return 0;
}

// --- the object branch -----------------------------------------------------------

bool LwSceneExporter::IsSubpatch(LwPolygonId polygon) const
{
    return mMeshInfo && mMeshInfo->polygonType(mMeshInfo, polygon) == kLwPolygonPatch;
}

void LwSceneExporter::ReleaseMeshInfo()
{
    LwMeshInfo* mesh = mMeshInfo;
    mMeshInfo = nullptr;
    if (mesh && mesh->destroy)
        mesh->destroy(mesh);
}

// A silent run always freezes.
bool LwSceneExporter::ShouldFreeze()
{
    if (!mInteractive)
        return true;
    return mMessages->yesNo(kLwExportTitle, kSubpatchQuestion, kSubpatchChoice) == 1;
}

// An object without mesh or polygons stays a node without attribute and
// is not entered in the object-node list. Every mesh-info record the host
// gives is released again.
int LwSceneExporter::ExportObject(LwItemId item, LwNode* node)
{
    ReleaseMeshInfo();
    mMeshInfo = mObjectInfo->meshInfo(item, 0);
    if (PolygonCount(mMeshInfo) <= 0) {
        ReleaseMeshInfo();
        return 1;
    }
    const bool hasPatches = mMeshInfo->scanPolygons(mMeshInfo, LwScanSubpatchCallback, this) != 0;
    if (hasPatches && ShouldFreeze()) {
        // Without a frozen mesh the cage is exported.
        if (LwMeshInfo* frozen = mObjectInfo->meshInfo(item, 1)) {
            ReleaseMeshInfo();
            mMeshInfo = frozen;
        }
    }
    const int result = ExportMesh(item, node, mMeshInfo);
    ReleaseMeshInfo();
    if (!result)
        return 0;
    mObjectNodes.push_back(node);
    return 1;
}

// --- lights, cameras and bones ---------------------------------------------------

void LwSceneExporter::ExportLight(LwItemId item, LwNode* node)
{
    YMoxLight* light = mManager->CreateLight();
    if (!light)
        return;
    int type = eMoxLightPoint;
    switch (mLightInfo->type(item)) {
    case kHostLightDistant:
        type = eMoxLightInfinite;
        break;
    case kHostLightPoint:
        type = eMoxLightPoint;
        break;
    case kHostLightSpot:
        type = eMoxLightSpot;
        break;
    default: {
        YString text(kUnsupportedLightBefore);
        text += node->GetNameWithoutPrefix();
        text += kUnsupportedLightAfter;
        mMessages->warning(kLwExportTitle, text.Buffer());
        break;
    }
    }
    light->SetLightType(type);
    double ambient[3] = {0.0, 0.0, 0.0};
    mLightInfo->ambient(0.0, ambient);
    mScene->GetGlobalLightSettings()->SetAmbientColor(YMoxColor(ambient[0], ambient[1], ambient[2], 1.0));
    node->SetNodeAttribute(light);
    ExportLightProperties(item, node);
}

// The field of view is 2 atan(1 / zoom).
void LwSceneExporter::ExportCamera(LwItemId item, LwNode* node)
{
    const double pixelAspect = mCameraInfo->pixelAspect(item, 0.0);
    const double zoom = mCameraInfo->zoomFactor(item, 0.0);
    YMoxCamera* camera = mManager->CreateCamera();
    if (!camera)
        return;
    node->SetNodeAttribute(camera);
    camera->SetFieldOfView(std::atan(1.0 / zoom) * kLwTwiceDegreesPerRadian);
    camera->SetFocalLengthFromFieldOfView(camera->GetFieldOfViewChannel());
    camera->SetPixelRatio(pixelAspect);
}

int LwSceneExporter::ExportBone(LwItemId item, LwNode* node)
{
    LwBoneRecord* record = node->GetKindRecord();
    YMoxSkeleton* skeleton = mManager->CreateSkeleton();
    if (!record || !skeleton)
        return Fail("Out of memory for a bone.");
    skeleton->Reset();
    skeleton->SetSkeletonType(1);
    static_cast<void>(skeleton->SetLimbLength(mBoneInfo->restLength(item) * kLwCentimetresPerMetre));
    node->SetNodeAttribute(skeleton);

    double rest[3] = {0.0, 0.0, 0.0};
    mBoneInfo->restParam(item, kLwBoneRestPosition, rest);
    const YVector4 position = LwPositionToLibrary(rest[0], rest[1], rest[2]);
    mBoneInfo->restParam(item, kLwBoneRestRotation, rest);
    const YVector4 rotation = LwObjectRotationToLibrary(rest[0], rest[1], rest[2]);
    for (int i = 0; i < 3; ++i) {
        record->restPosition[i] = position[i];
        record->restRotation[i] = rotation[i];
    }
    record->strength = mBoneInfo->strength(item) / 100.0;
    record->falloffType = mBoneInfo->falloff(item);
    record->restLength = skeleton->GetLimbLength();
    record->boneFlags = mBoneInfo->flags(item);
    if (record->boneFlags & kLwBoneLimitedRange) {
        double inner = 0.0;
        double outer = 0.0;
        mBoneInfo->limits(item, &inner, &outer);
        record->innerLimit = inner * kLwCentimetresPerMetre;
        record->outerLimit = outer * kLwCentimetresPerMetre;
    }
    mBoneNodes.push_back(node);
    return 1;
}
