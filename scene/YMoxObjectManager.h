// The factory and owner of the scene objects of one request.
//
// YMoxObjectManager creates every scene object, node attribute, user
// property, thumbnail, scene information, image-format registry, geometry
// converter and import or export front end of a request, keeps each in the
// list of its kind (18 lists) and destroys it on request or when the
// manager itself goes, scenes first (DestroyAllObjects). Callers never
// construct or delete these objects themselves. Characters, control-set
// plugs and character poses are the scene's.
//
// Creation runs in two layers: the virtual factories (New...) only make one
// object, and may be replaced by a subclass; the creation operations
// (Create...) give it its prefixed name where its kind has one, call the
// factory and append the result to the list. Kinds of higher layers are
// made through the records of YMoxObjectFactories.h, which the library's
// initialisation fills (YMoxInitialize.h; every manager runs it). A subclass may instead add creation
// operations of its own for nodes and textures of its own classes, and hand
// what they make to the manager's lists (AdoptNode, AdoptTexture).
//
// Failures: destroying or finding an object the manager does not hold
// records code 0, "Object not found", in the manager's error holder and
// answers false or null, changing nothing (FindUserProperty records
// nothing). Creating a kind of the geometry layer whose record is empty
// records code 1 with a text naming the missing registration, and answers
// null. A factory that makes nothing leaves its creation operation
// answering null, with nothing appended. A kind whose record cannot hand an
// object over as its scene-object base (no conversion) calls no factory at
// all, a subclass's included, so that nothing is made that the manager
// could neither keep nor delete.
//
// Lookups by name go through an index of current names that follows every
// rename, so that finding one of 100,000 nodes costs no scan; removal by
// pointer costs no scan either (YMoxOwnedList.h).
//
// The first manager of the process starts the library's process-wide state
// (YMoxSdkGlobals.h); one thread uses a manager at a time. Not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/YError.h"
#include "scene/YMoxOwnedList.h"

class YImageReaderRegistry;
class YMoxCameraSwitcher;
class YMoxCluster;
class YMoxDeformer;
class YMoxExporter;
class YMoxGenericNode;
class YMoxGeometryConverter;
class YMoxImporter;
class YMoxCamera;
class YMoxLight;
class YMoxMarker;
class YMoxMaterial;
class YMoxNode;
class YMoxNodeAttribute;
class YMoxNull;
class YMoxOptical;
class YMoxPose;
class YMoxScene;
class YMoxSceneInfo;
class YMoxShape;
class YMoxSkeleton;
class YMoxTexture;
class YMoxThumbnail;
class YMoxUserProperty;
class YMoxVideo;
class YProperty;

class YMoxObjectManager {
public:
    // Error codes of the manager's holder.
    enum EError { eObjectNotFound = 0 };

    // A new manager; null when memory runs out.
    static YMoxObjectManager* Create();

    // Empty lists; starts the process-wide state when no manager holds it.
    YMoxObjectManager();
    // DestroyAllObjects, then gives its use of the process-wide state back.
    virtual ~YMoxObjectManager();
    YMoxObjectManager(const YMoxObjectManager&) = delete;
    YMoxObjectManager& operator=(const YMoxObjectManager&) = delete;

    // --- factories: make one object, or null -------------------------------
    virtual YMoxScene* NewScene();
    virtual YMoxNull* NewNull();
    virtual YMoxMarker* NewMarker();
    virtual YMoxLight* NewLight();
    virtual YMoxCamera* NewCamera();
    virtual YMoxSkeleton* NewSkeleton();
    virtual YMoxNodeAttribute* NewMesh();
    virtual YMoxNodeAttribute* NewPatch();
    virtual YMoxNodeAttribute* NewNurb();
    virtual YMoxOptical* NewOptical();
    virtual YMoxCluster* NewCluster();
    virtual YMoxMaterial* NewMaterial(const char* name);
    virtual YMoxShape* NewShape();
    virtual YMoxTexture* NewTexture(const char* name);
    virtual YMoxVideo* NewVideo(const char* name);
    virtual YMoxPose* NewPose(const char* name, int poseType);
    // Null for a null name.
    virtual YMoxGenericNode* NewGenericNode(const char* name);
    // Null for a null property.
    virtual YMoxUserProperty* NewUserProperty(YProperty* property);
    // Null unless the name and the label are given (the type name may be null).
    virtual YMoxUserProperty* NewUserPropertyByName(const char* name, const char* typeName, const char* label);
    // Null unless the name and the type name are given.
    virtual YMoxDeformer* NewDeformer(const char* name, const char* typeName);
    virtual YMoxThumbnail* NewThumbnail();
    virtual YMoxSceneInfo* NewSceneInfo();
    virtual YMoxGeometryConverter* NewGeometryConverter();
    virtual YImageReaderRegistry* NewImageFormatRegistry();
    virtual YMoxExporter* NewExporter();
    virtual YMoxImporter* NewImporter();

    // Makes a node named "Model::" + name. The plug-in's manager makes its
    // own node class here.
    virtual YMoxNode* NewNode(const char* name);

    // --- destroyers: true when the object was held and is gone --------------
    // The scene goes (YMoxScene.h); with recursive its root node, noted
    // first, is then destroyed with its whole tree, and the result is that
    // of DestroyNode (true for a scene without root).
    [[nodiscard]] virtual bool DestroyScene(YMoxScene* scene, bool recursive);
    // With recursive, the node's whole sub-tree (deepest first) and each
    // node's attribute go too; without, only the node: its children lose
    // their parent and its attribute stays with the manager, detached.
    // False ("Object not found") when the node is not held; false when any
    // node or attribute of the sub-tree was not held; a node not held is
    // left with its own sub-tree.
    [[nodiscard]] virtual bool DestroyNode(YMoxNode* node, bool recursive);
    // An attribute still held by a node is detached from it first.
    [[nodiscard]] virtual bool DestroyNodeAttribute(YMoxNodeAttribute* attribute);
    [[nodiscard]] virtual bool DestroyCluster(YMoxCluster* cluster);
    [[nodiscard]] virtual bool DestroyMaterial(YMoxMaterial* material);
    [[nodiscard]] virtual bool DestroyShape(YMoxShape* shape);
    [[nodiscard]] virtual bool DestroyTexture(YMoxTexture* texture);
    [[nodiscard]] virtual bool DestroyVideo(YMoxVideo* video);
    [[nodiscard]] virtual bool DestroyPose(YMoxPose* pose);
    [[nodiscard]] virtual bool DestroyUserProperty(YMoxUserProperty* userProperty);
    [[nodiscard]] virtual bool DestroyDeformer(YMoxDeformer* deformer);
    [[nodiscard]] virtual bool DestroyGenericNode(YMoxGenericNode* genericNode);
    [[nodiscard]] virtual bool DestroyThumbnail(YMoxThumbnail* thumbnail);
    [[nodiscard]] virtual bool DestroySceneInfo(YMoxSceneInfo* sceneInfo);
    [[nodiscard]] bool DestroyGeometryConverter(YMoxGeometryConverter* converter);
    [[nodiscard]] bool DestroyImageFormatRegistry(YImageReaderRegistry* registry);
    [[nodiscard]] bool DestroyExporter(YMoxExporter* exporter);
    [[nodiscard]] bool DestroyImporter(YMoxImporter* importer);

    // --- lookups -------------------------------------------------------------
    // The object numbered occurrence (0 first), in list order, among those
    // whose current name equals BuildPrefixedName(kind's prefix, name).
    virtual YMoxNode* FindNode(const char* name, int occurrence);
    virtual YMoxMaterial* FindMaterial(const char* name, int occurrence);
    virtual YMoxTexture* FindTexture(const char* name, int occurrence);
    virtual YMoxVideo* FindVideo(const char* name, int occurrence);
    // The first object whose current name equals the name exactly.
    virtual YMoxPose* FindPose(const char* name);
    virtual YMoxGenericNode* FindGenericNode(const char* name);
    // The first user property of that name (case-sensitive); records nothing.
    virtual YMoxUserProperty* FindUserProperty(const char* name);

    // Destroys every object held, list by list (scenes first), front to
    // back. The manager stays usable.
    virtual void DestroyAllObjects();

    // --- creation: the new object, or null (nothing appended) ---------------
    YMoxScene* CreateScene();
    YMoxNode* CreateNode(const char* name);            // "Model::" + name
    YMoxNull* CreateNull();
    YMoxMarker* CreateMarker();
    YMoxLight* CreateLight();
    YMoxCamera* CreateCamera();
    YMoxSkeleton* CreateSkeleton();
    YMoxNodeAttribute* CreateMesh();
    YMoxNodeAttribute* CreatePatch();
    YMoxNodeAttribute* CreateNurb();
    YMoxOptical* CreateOptical();
    // Made here, not through a factory; kept with the node attributes.
    YMoxCameraSwitcher* CreateCameraSwitcher();
    YMoxCluster* CreateCluster();
    YMoxMaterial* CreateMaterial(const char* name);   // "Material::" + name
    // Made through the shape record itself, not NewShape.
    YMoxShape* CreateShape();
    YMoxTexture* CreateTexture(const char* name);     // "Texture::" + name
    YMoxVideo* CreateVideo(const char* name);         // "Video::" + name
    YMoxPose* CreatePose(const char* name, int poseType); // "Pose::" + name
    YMoxGenericNode* CreateGenericNode(const char* name);  // the name unchanged
    YMoxUserProperty* CreateUserProperty(YProperty* property);
    YMoxUserProperty* CreateUserPropertyByName(const char* name, const char* typeName, const char* label);
    // "Deformer::" or "SubDeformer::" (type name "Cluster") + name.
    YMoxDeformer* CreateDeformer(const char* name, const char* typeName);
    YMoxThumbnail* CreateThumbnail();
    YMoxSceneInfo* CreateSceneInfo();
    YMoxGeometryConverter* CreateGeometryConverter();
    YImageReaderRegistry* CreateImageFormatRegistry();
    YMoxExporter* CreateExporter();
    YMoxImporter* CreateImporter();

    // --- enumeration in creation order; null out of range -------------------
    int GetSceneCount() const { return mScenes.GetCount(); }
    YMoxScene* GetScene(int index) const { return mScenes.GetAt(index); }
    int GetNodeCount() const { return mNodes.GetCount(); }
    YMoxNode* GetNode(int index) const { return mNodes.GetAt(index); }
    int GetMaterialCount() const { return mMaterials.GetCount(); }
    YMoxMaterial* GetMaterial(int index) const { return mMaterials.GetAt(index); }
    int GetTextureCount() const { return mTextures.GetCount(); }
    YMoxTexture* GetTexture(int index) const { return mTextures.GetAt(index); }
    int GetVideoCount() const { return mVideos.GetCount(); }
    YMoxVideo* GetVideo(int index) const { return mVideos.GetAt(index); }
    int GetPoseCount() const { return mPoses.GetCount(); }
    YMoxPose* GetPose(int index) const { return mPoses.GetAt(index); }
    int GetGenericNodeCount() const { return mGenericNodes.GetCount(); }
    YMoxGenericNode* GetGenericNode(int index) const { return mGenericNodes.GetAt(index); }
    int GetDeformerCount() const { return mDeformers.GetCount(); }
    YMoxDeformer* GetDeformer(int index) const { return mDeformers.GetAt(index); }
    int GetClusterCount() const { return mClusters.GetCount(); }
    YMoxCluster* GetCluster(int index) const { return mClusters.GetAt(index); }
    int GetImageFormatRegistryCount() const { return mImageFormatRegistries.GetCount(); }
    YImageReaderRegistry* GetImageFormatRegistry(int index) const { return mImageFormatRegistries.GetAt(index); }

    // --- errors ----------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

    // Managers alive now, with the library's own use (see YMoxSdkGlobals.h).
    static int GetManagerCount();

    // --- user properties made on demand (YMoxObject.h) ------------------------
    // Reserves count order numbers for pending entries of the object, which
    // then stand in the order of creation as count handles made now would;
    // first receives the first. False (nothing reserved) for count <= 0 or
    // when the numbers ran out: the object then makes its handles at once.
    [[nodiscard]] bool ReserveUserPropertyOrders(const YMoxObject* object, int count, uint32_t& first);
    // Makes and keeps the handle of a pending entry, in its place of the
    // order: through NewUserProperty for a live property, detached for a
    // property gone; null when none could be made.
    YMoxUserProperty* KeepPendingUserProperty(YProperty* property, uint32_t order);
    // The object holding the entry of that order number has no pending entry
    // left but those of the orders given (ascending), and either goes
    // (gone) or keeps them. Those of a gone object stay in the order as the
    // detached handles they would have been.
    void EndPendingUserProperties(uint32_t order, const std::vector<uint32_t>& orders);

protected:
    // For subclasses that make nodes of their own class (named as CreateNode
    // names them): appends the node, which the manager owns from then on.
    // False (nothing taken) for null or for a node already held.
    [[nodiscard]] bool AdoptNode(YMoxNode* node);
    // For subclasses that make textures of their own class: appends the
    // texture, which the manager owns from then on. False (nothing taken)
    // for null, for a texture already held or without a texture record.
    [[nodiscard]] bool AdoptTexture(YMoxTexture* texture);

private:
    template <class T, class Base>
    using List = YMoxOwnedList<T, Base>;

    // Records "Object not found" and answers false.
    bool NotFound();
    // Records "Object not found" for a null result.
    template <class T>
    T* FoundOrError(T* object);
    // Appends an object made by a factory; null when there was none.
    template <class T, class Base>
    T* Keep(List<T, Base>& list, T* object, Base* base);
    // Appends an attribute made by a factory to the attributes; null when
    // there was none.
    template <class T>
    T* KeepAttribute(T* attribute);
    // Takes the object out of its list and deletes it; "Object not found"
    // when it is not there.
    template <class T, class Base>
    bool DestroyIn(List<T, Base>& list, const T* object);
    // The same for node attributes, detached first from a node holding one.
    template <class T>
    bool DestroyAttributeIn(List<T, YMoxNodeAttribute>& list, const T* attribute);
    // Takes one node out of the list, detaches and destroys its attribute
    // when asked, and deletes it; false when it is not held.
    bool DestroyOneNode(YMoxNode* node, bool withAttribute);
    // Empties a list, front first, the way its destroyer would.
    template <class T, class Base>
    void DestroyEvery(List<T, Base>& list);

    // The next order number of a user property (the last one, shared, once
    // they ran out: the list keeps those in order of creation).
    uint32_t NextUserPropertyOrder();
    // The pending entries of one object, reserved together: while the object
    // lives it answers for them; once it went, the entries it left pending
    // are [next, end) or, when not contiguous, gone.
    struct PendingRange {
        const YMoxObject* object; // borrowed; null once it went
        uint32_t first;           // the order numbers reserved: [first, end)
        uint32_t end;
        uint32_t next;
        std::vector<uint32_t> gone; // ascending
        bool IsFinished() const { return !object && next == end && gone.empty(); }
    };
    // The range whose reserved numbers hold the order, or null.
    PendingRange* FindPendingRange(uint32_t order);
    // The first pending entry of the range answering the name, by order.
    static bool FindInRange(const PendingRange& range, const char* name, uint32_t& order);
    // Makes the handle of a pending entry of the range.
    YMoxUserProperty* MakeFromRange(PendingRange& range, uint32_t order);
    // Counts a finished range and drops finished ones when they are many.
    void RangeFinished();

    // Owned lists, in the order DestroyAllObjects empties them (scenes
    // first).
    List<YMoxScene, YMoxScene> mScenes;
    List<YMoxNodeAttribute, YMoxNodeAttribute> mNodeAttributes;
    List<YMoxNode, YMoxObject> mNodes;
    List<YMoxCluster, YMoxCluster> mClusters;
    List<YMoxMaterial, YMoxObject> mMaterials;
    List<YMoxShape, YMoxNodeAttribute> mShapes;
    List<YMoxTexture, YMoxObject> mTextures;
    List<YMoxVideo, YMoxObject> mVideos;
    List<YMoxPose, YMoxObject> mPoses;
    List<YMoxUserProperty, YMoxUserProperty> mUserProperties;
    List<YMoxGenericNode, YMoxObject> mGenericNodes;
    List<YMoxDeformer, YMoxObject> mDeformers;
    List<YMoxThumbnail, YMoxThumbnail> mThumbnails;
    List<YMoxSceneInfo, YMoxSceneInfo> mSceneInfos;
    List<YMoxGeometryConverter, YMoxGeometryConverter> mGeometryConverters;
    List<YImageReaderRegistry, YImageReaderRegistry> mImageFormatRegistries;
    List<YMoxExporter, YMoxExporter> mExporters;
    List<YMoxImporter, YMoxImporter> mImporters;
    // Ranges of pending user properties by order number (YMoxObject.h).
    std::vector<PendingRange> mPendingRanges;
    size_t mFinishedRanges = 0;
    uint32_t mNextUserPropertyOrder = 1;
    YError mError;
};
