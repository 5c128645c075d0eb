// The export request's driver: fetches the host services the export needs,
// walks the host's items from the top level down and builds a scene of the
// library under a root node "Mox_Root" (one LwNode per exported item, with
// its attribute, transform, pivots, limits, skin and animation), fixes the
// root up and writes the scene as a native file.
//
// The steps live in one source each: the driver and item walk
// (LwSceneExporter.cpp), meshes, surfaces, textures and morphs
// (LwSceneExporterMesh.cpp), transforms, pivots, limits and light values
// (LwSceneExporterTransform.cpp), animation (LwSceneExporterAnimation.cpp),
// skins (LwSceneExporterSkin.cpp) and the root fix-up
// (LwSceneExporterRoot.cpp). The steps are public so that their tests can
// run each on a small host scene; only Export is a request's entry.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "plugin/LwMeshExportState.h"
#include "plugin/LwNameTable.h"
#include "plugin/LwRequestOptions.h"
#include "plugin/host/LwAnimationServices.h"
#include "plugin/host/LwImageServices.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwMessageServices.h"
#include "plugin/host/LwObjectServices.h"
#include "plugin/host/LwSurfaceServices.h"

class LwEnvelopeKeys;
class LwNode;
class LwObjectManager;
class LwTexture;
class YMoxExporter;
class YMoxMaterial;
class YMoxMesh;
class YMoxNode;
class YMoxScene;
class YMoxShape;
class YMoxTakeNode;
struct YMathMatrix;

class LwSceneExporter {
public:
    LwSceneExporter();
    ~LwSceneExporter();
    LwSceneExporter(const LwSceneExporter&) = delete;
    LwSceneExporter& operator=(const LwSceneExporter&) = delete;

    // Keeps both and fetches every service the export uses; false without a
    // local record or when the host withholds a service (the first missing
    // one is named in the error; a null lookup offers none).
    [[nodiscard]] bool Init(LwGlobalFunc global, void* local);
    // A silent run asks no questions (their answer is then "yes").
    void SetInteractive(bool interactive) { mInteractive = interactive; }
    bool IsInteractive() const { return mInteractive; }

    // -1 when not initialised or without a file name; 0 when a step fails
    // or nothing is to be exported; 1 when the file was written.
    [[nodiscard]] int Export(int flags, const char* fileName, const char* takeName);

    const YError& GetError() const { return mError; }

    // --- what the export built (for the steps' tests) -------------------------
    LwObjectManager* GetManager() const { return mManager.get(); }
    YMoxScene* GetScene() const { return mScene; }
    LwNode* GetRootNode() const { return mRootNode; }
    LwNameTable& GetItemNames() { return mItemNames; }
    int GetFlags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }
    const YString& GetTakeName() const { return mTakeName; }
    void SetTakeName(const char* takeName) { mTakeName = takeName ? takeName : ""; }

    // --- the driver and item walk (LwSceneExporter.cpp) -----------------------
    [[nodiscard]] int ExportItems();
    [[nodiscard]] int ExportItem(LwItemId item, LwNode* parent);
    // The first node of the object-node or bone-node list with that host
    // item id, or null.
    LwNode* FindObjectNode(LwItemId item) const;
    LwNode* FindBoneNode(LwItemId item) const;
    // True when the current mesh-info record's polygon is a subdivision patch.
    bool IsSubpatch(LwPolygonId polygon) const;
    // The exporter front end's switches for the flags.
    void SetExportSwitches(YMoxExporter& exporter) const;

    // --- meshes, surfaces, textures and morphs (LwSceneExporterMesh.cpp) ------
    // Steps 3-12 of the object branch on the object's mesh-info record: the
    // mesh, its surfaces and textures, points, polygons with materials,
    // textures and UVs, morphs and normals; the mesh becomes the node's
    // attribute when some polygon has two or more vertices. 0 when a step
    // fails. The driver takes and releases the record.
    [[nodiscard]] int ExportMesh(LwItemId item, LwNode* node, LwMeshInfo* meshInfo);
    [[nodiscard]] int ExportSurfaces(const char* objectFileName);
    [[nodiscard]] int ExportTextures(const char* objectFileName);
    int ExportPoint(LwPointId point);
    void ExportPolygonSurface(LwPolygonId polygon);
    int ExportPolygon(LwPolygonId polygon);
    [[nodiscard]] int ExportMorphs();
    // The first exported material or texture whose name, or name without
    // its class prefix, equals the name; null when none.
    YMoxMaterial* FindMaterial(const char* name) const;
    LwTexture* FindTexture(const char* name) const;
    // The steps' parts: the mesh and its per-object state; the point scan;
    // the layer-0 elements between the polygon passes; a surface's material
    // and texture (an equal one made for another object is shared, a
    // different one numbered); the polygon's known vertices and surface;
    // UVs; one morph map into a shape.
    [[nodiscard]] bool BeginMesh();
    void ScanMeshPoints();
    [[nodiscard]] bool SetUpMeshElements();
    void FillMaterial(YMoxMaterial* material, LwSurfaceId surface);
    YMoxMaterial* KeepOrShareMaterial(YMoxMaterial* material, const char* surfaceName);
    [[nodiscard]] int ExportSurfaceTexture(const char* surfaceName, LwTextureId texture);
    void WarnAboutProjection(int projection);
    LwTexture* KeepOrShareTexture(LwTexture* texture, const char* surfaceName);
    int GatherPolygonVertices(LwPolygonId polygon);
    LwSurfaceBinding* PolygonSurface(LwPolygonId polygon, const char*& surface);
    void AddSurfaceMaterial(LwSurfaceBinding& binding, const char* surface);
    void NotePolygonUVs(LwPolygonId polygon, LwVertexMapId uvMap);
    int PolygonVertexUV(LwPolygonId polygon, LwPointId point, int controlPoint);
    [[nodiscard]] int ExportMorph(const char* name);
    bool FillShape(YMoxShape* shape);

    // --- transforms, pivots, limits, lights (LwSceneExporterTransform.cpp) ----
    void ExportTransform(LwItemId item, LwNode* node);
    int ExportPivots(LwItemId item, LwNode* node);
    void ExportRotationLimits(LwItemId item, LwNode* node);
    void ExportLightProperties(LwItemId item, LwNode* node);

    // --- animation (LwSceneExporterAnimation.cpp) -----------------------------
    [[nodiscard]] bool ReadEnvelopeKeys(LwEnvelopeKeys& keys, LwChannelId channel, LwChannelGroupId group);
    [[nodiscard]] int ExportAnimation();
    [[nodiscard]] int ExportNodeAnimation(LwNode* node);
    [[nodiscard]] int ExportMorphAnimation(LwNode* node);
    void CopyBankToRoll(YMoxTakeNode* takeNode);
    void ConvertZoomToFieldOfView(YMoxTakeNode* takeNode);
    // ExportNodeAnimation's work on one node, its children left alone (the
    // walk over a sub-tree keeps its own stack, so any depth is safe).
    [[nodiscard]] int ExportNodeChannels(LwNode* node);
    // The node of a camera's host target when that target was exported
    // (and is not the camera itself), else null.
    LwNode* FindExportedTarget(LwNode* camera);

    // --- skins (LwSceneExporterSkin.cpp) --------------------------------------
    [[nodiscard]] int ExportSkin(LwNode* node);
    void AccumulateRestMatrix(LwNode* node, YMathMatrix& matrix) const;
    int GetBoneFalloffType(LwItemId item) const;
    // The walk's bone-node and object-node lists (in walk order), for the
    // skin step's tests that build their nodes by hand.
    std::vector<LwNode*>& BoneNodes() { return mBoneNodes; }
    std::vector<LwNode*>& ObjectNodes() { return mObjectNodes; }

    // --- the root fix-up before writing (LwSceneExporterRoot.cpp) -------------
    void FixRootNode();

private:
    // Walks the host scene and writes the file (LwSceneExporterRun.cpp).
    int Run();

    // The object, light, camera and bone branches of ExportItem.
    [[nodiscard]] int ExportObject(LwItemId item, LwNode* node);
    void ExportLight(LwItemId item, LwNode* node);
    [[nodiscard]] int ExportBone(LwItemId item, LwNode* node);
    // Releases the current mesh-info record, when the host gave one.
    void ReleaseMeshInfo();
    // Whether the item's type is exported under the flags.
    bool IsExported(int type) const;
    // Enters the item's name in the name table (renaming the node of an
    // earlier holder that the table numbered); the name the node gets.
    YString EnterName(LwItemId item);
    // Makes the item's node (kind and attribute by the item's type) into
    // node; 0 when a branch fails.
    [[nodiscard]] int MakeNode(LwItemId item, int type, const char* name, LwNode*& node);
    void ExportCamera(LwItemId item, LwNode* node);
    // The subdivision question of the object branch: whether to export the
    // frozen mesh.
    bool ShouldFreeze();
    // Run's step: the take on the root node, then the animation.
    [[nodiscard]] int ExportTake(YMoxExporter& exporter);
    [[nodiscard]] int Fail(const char* text);
    // Fails naming an item the host gave a second time.
    [[nodiscard]] int FailTwice(LwItemId item);
    // FixRootNode's steps.
    void FixSingleTopNode(YMoxNode* child);
    void UnwrapCancellingNodes(std::vector<YMoxNode*>& moved);

    bool mInitialised = false;
    LwGlobalFunc mGlobal = nullptr;
    void* mLocal = nullptr;
    LwItemInfoFuncs* mItemInfo = nullptr;
    LwObjectInfoFuncs* mObjectInfo = nullptr;
    LwSceneObjectsFuncs* mSceneObjects = nullptr;
    LwCameraInfoFuncs* mCameraInfo = nullptr;
    LwBoneInfoFuncs* mBoneInfo = nullptr;
    LwLightInfoFuncs* mLightInfo = nullptr;
    LwSurfaceFuncs* mSurfaces = nullptr;
    LwTextureFuncs* mTextures = nullptr;
    LwChannelInfoFuncs* mChannelInfo = nullptr;
    LwEnvelopeFuncs* mEnvelopes = nullptr;
    LwImageListFuncs* mImageList = nullptr;
    LwMessageFuncs* mMessages = nullptr;

    // The object being exported.
    LwMeshInfo* mMeshInfo = nullptr;
    LwNode* mCurrentNode = nullptr;
    YMoxMesh* mCurrentMesh = nullptr;
    int mPointCount = 0;
    // Host point id -> control point of the current mesh.
    std::unordered_map<LwPointId, int> mControlPointOfHostPoint;
    // The nodes made so far, and the object and bone lists, by host item.
    std::unordered_map<LwItemId, LwNode*> mNodeOfItem;
    // Every item the walk has reached.
    std::unordered_set<LwItemId> mWalkedItems;

    std::unique_ptr<LwObjectManager> mManager;
    YMoxScene* mScene = nullptr; // the manager's
    LwNode* mRootNode = nullptr; // "Mox_Root", the manager's

    // Not owning: the manager owns them.
    std::vector<YMoxMaterial*> mExportedMaterials;
    std::vector<LwTexture*> mExportedTextures;
    std::vector<LwNode*> mBoneNodes;
    std::vector<LwNode*> mObjectNodes;

    int mFlags = 0;
    YString mFileName;
    YString mTakeName;

    // Per-object state of the mesh export.
    bool mMeshHasPolygons = false;
    YString mFirstMaterialName;
    bool mOneMaterial = true;
    bool mTextured = false;
    bool mUVsPerPoint = true;
    // Surfaces, their materials and textures, and the polygon passes' scratch.
    LwMeshExportState mMeshState;

    LwNameTable mItemNames;
    // Projection kinds already warned about in this export.
    uint32_t mProjectionWarnings = 0;
    // Weight-map warnings already shown in this export, by bone node.
    std::unordered_set<const LwNode*> mWeightMapWarned;
    // Lookups of the bone-node and object-node lists by host item (the
    // first node of each id), brought up to date with the lists before each
    // use, so that nodes a test adds to the lists are found too.
    struct NodeIndex {
        std::unordered_map<LwItemId, LwNode*> byItem;
        size_t indexed = 0;
        LwNode* Find(const std::vector<LwNode*>& list, LwItemId item);
    };
    mutable NodeIndex mBoneIndex;
    mutable NodeIndex mObjectIndex;
    bool mInteractive = true;
    YError mError;
};
