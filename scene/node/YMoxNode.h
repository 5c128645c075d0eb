// The node: the element of the scene graph.
//
// YMoxNode is a named scene object (kind 1, prefix "Model::") that owns its
// property set (YMoxNodeProperties) and its limits, may carry one node
// attribute saying what it is (null, marker, skeleton, mesh, camera, ...),
// and sits in a tree of nodes. As a take-node container it owns one take
// node per take, the first "Default"; every take node holds the channels
// "Transform" ("T", "R", "S", each "X", "Y", "Z") and "Visibility", bound to
// the node's animatable properties on the default take.
//
// Parent, children and the look-at and up-vector targets are connections of
// the property sets. The children are the sources of the set that are node
// property sets, in connection order; the parent is the first such
// destination. Connections to other kinds of objects do not disturb the
// tree. Each node also keeps its parent as a pointer, which the set's
// connection hook sets and clears for every link made or cut (by AddChild,
// RemoveChild, a connection made straight on the sets or a destruction
// alike), so that the walk up the tree reads one pointer per level. The hook refuses
// any connection that would close a cycle, put a registry's root under any
// node, or put a node attached on its own under a node of its own registry
// (code 6 on the would-be parent), and
// keeps scene registries in step with the tree: a connected child's
// sub-tree joins its parent's registry, a disconnected one leaves it.
//
// Nodes are made, owned and deleted by the object manager; the node borrows
// its attribute (the manager owns attributes) and its scene registry. Every
// walk over a sub-tree uses an explicit stack, so any depth is safe. One
// thread at a time; not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/YEditEpoch.h"
#include "kernel/YError.h"
#include "kernel/YErrorOnDemand.h"
#include "kernel/YMatrix.h"
#include "kernel/YVector.h"
#include "object/YPlug.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxCharacterSlots;
class YMoxMergeCollector;
class YMoxNodeAttribute;
class YMoxNodeLimits;
class YMoxNodeProperties;
class YMoxSceneRegistry;
struct YMoxNodeTransformCache;
struct YMoxPivotSet;

// Frees the node's matrix caches (YMoxNodeTransform.cpp).
struct YMoxNodeTransformCacheDeleter {
    void operator()(YMoxNodeTransformCache* cache) const;
};

class YMoxNode : public YMoxTakeNodeContainer {
public:
    // Codes of the node's error holder.
    enum EError : int {
        eTakeNodeError = 0,
        eNodeNameClash = 1,
        eMaterialNameClash = 2,
        eTextureNameClash = 3,
        eVideoNameClash = 4,
        eNotAChild = 5,
        eCyclicGraph = 6,
        eIndexOutOfRange = 7,
    };

    // Made by the object manager with the prefixed name: property set,
    // limits, transform reset, default take with its channels, visible,
    // shading 3, a user property for every property.
    YMoxNode(YMoxObjectManager* manager, const char* name);
    // Empties the character slots pointing at the node, deletes the limits,
    // releases the property set (every connection cut).
    ~YMoxNode() override;

    // --- operations of the object base ----------------------------------------------
    // The property set's destroy operation: every connection cut.
    void Destroy() override;
    int GetObjectKind() const override { return eMoxKindNode; }
    YMoxPropertyHandler* GetProperties() override;
    // Every property of the set in list order, then the attribute's.
    void GetAnimatableProperties(std::vector<YProperty*>& properties) override;
    // The attribute's type name, or "Null" without one.
    YString GetTypeName() const override;
    // A copy of the attribute's flags, or the one entry "Null" (user value 0).
    YStringList GetTypeFlags() const override;

    // --- operations of the take-node container ----------------------------------------
    // Invalidate the take matrix caches, then select (even when it fails).
    [[nodiscard]] bool SetCurrentTakeNodeByName(const char* name) override;
    [[nodiscard]] bool SetCurrentTakeNodeByIndex(int index) override;
    // Widens start and stop by the key range of the sub-tree's current
    // takes; false, both unchanged, when no node of it has a key.
    [[nodiscard]] bool GetAnimationInterval(YTime& start, YTime& stop) override;
    // The transform and visibility channels (bound on "Default"), the
    // channels of the other animatable properties, then the attribute's.
    void CreateTakeNodeChannels(YMoxTakeNode* takeNode) override;

    // --- tree ---------------------------------------------------------------------------
    // Makes node a child of this node, moving it from its old parent, and
    // attaches its sub-tree to this node's registry (or detaches it). False,
    // nothing changed, for null, when the set's hook refuses it (code 6
    // here), when its sub-tree would bring a name clash into this node's
    // registry (the clash's code here) or when either set refuses it.
    [[nodiscard]] bool AddChild(YMoxNode* node);
    // Disconnects node from this node; returns node in every case.
    YMoxNode* RemoveChild(YMoxNode* node);
    YMoxNode* GetParent() const;
    // Children, or with recursive every descendant.
    int GetChildCount(bool recursive = false) const;
    // The child at index; null outside 0 .. count - 1.
    YMoxNode* GetChild(int index) const;
    // The first child (with recursive: descendant, depth first, pre-order)
    // whose current (or initial) name is BuildPrefixedName("Model::", name).
    YMoxNode* FindChild(const char* name, bool recursive = true, bool byInitialName = false) const;
    // Whether node is this node or one of its ancestors.
    bool IsSelfOrAncestor(const YMoxNode* node) const;
    // Whether making child a child of this node would close a cycle: child
    // is this node or one of its ancestors. Walks up the stored parents,
    // and past the first 64 steps down child's sub-tree in step: at most
    // those steps and twice the smaller of this node's depth and that
    // sub-tree's size. Past a node that more than one node lists as a child
    // (made so only by raw connections), the whole sub-tree, each node
    // once, decides instead.
    bool WouldCloseCycle(const YMoxNode* child) const;
    // Whether the set's hook refuses child as a child of this node (code 6):
    // it would close a cycle, it is a registry's root (under any node), or
    // it is attached to this node's registry without a parent (a sub-tree
    // attached on its own).
    bool RefusesChild(const YMoxNode* child) const;

    // --- targets ---------------------------------------------------------------------------
    // The node becomes the target, replacing an earlier one. False for null,
    // and when the connection is refused (the earlier target then stays).
    [[nodiscard]] bool SetLookAtNode(YMoxNode* node);
    YMoxNode* GetLookAtNode() const;
    [[nodiscard]] bool SetUpVectorNode(YMoxNode* node);
    YMoxNode* GetUpVectorNode() const;
    void SetPostTargetRotation(const YVector4& rotation) { MakeRare().postTargetRotation = rotation; }
    YVector4 GetPostTargetRotation() const { return mRare ? mRare->postTargetRotation : YVector4(); }
    void SetUpTargetRotation(const YVector4& rotation) { MakeRare().upTargetRotation = rotation; }
    YVector4 GetUpTargetRotation() const { return mRare ? mRare->upTargetRotation : YVector4(); }

    // --- attribute -------------------------------------------------------------------------
    // Sets the attribute (taking it from a node that held it) and returns
    // the one it replaced, which the caller destroys through the manager;
    // null, nothing changed, when it is the current one.
    YMoxNodeAttribute* SetNodeAttribute(YMoxNodeAttribute* attribute);
    YMoxNodeAttribute* GetNodeAttribute() const { return mAttribute; }
    // The attribute when its type matches, else null.
    YMoxNodeAttribute* GetNull() const;
    YMoxNodeAttribute* GetMarker() const;
    YMoxNodeAttribute* GetSkeleton() const;
    // Mesh, nurb or patch.
    YMoxNodeAttribute* GetGeometry() const;
    YMoxNodeAttribute* GetMesh() const;
    YMoxNodeAttribute* GetNurb() const;
    YMoxNodeAttribute* GetPatch() const;
    YMoxNodeAttribute* GetCamera() const;
    YMoxNodeAttribute* GetCameraSwitcher() const;
    YMoxNodeAttribute* GetLight() const;
    YMoxNodeAttribute* GetOptical() const;

    // --- visibility and display -------------------------------------------------------------
    // "Show" through its value setter, "Visibility" 1.0 or 0.0.
    void SetVisibility(bool visible);
    // "Visibility" is not 0.0 ("Show" is not read).
    bool GetVisibility() const;
    // The user property "Visibility"; nothing, or 1.0, without it.
    void SetVisibilityValue(double value);
    double GetVisibilityValue() const;
    void SetShadingMode(int mode) { mShadingMode = mode; }
    int GetShadingMode() const { return mShadingMode; }
    void SetMultiLayer(bool flag) { mMultiLayer = flag; }
    bool GetMultiLayer() const { return mMultiLayer; }
    void SetMultiTake(bool flag) { mMultiTake = flag; }
    bool GetMultiTake() const { return mMultiTake; }
    // 0 off, 1 on counter-clockwise, 2 on clockwise.
    void SetCullingMode(int mode) { mCullingMode = mode; }
    int GetCullingMode() const { return mCullingMode; }

    // --- transform properties ----------------------------------------------------------------
    // Through the user properties: the setters also write the default and
    // current take's channel defaults. A removed user property leaves the
    // property set's own member, which they then reach as its user property
    // would; the getters leave the output alone without either.
    void SetLclTranslation(const YVector4& v);
    YVector4& GetLclTranslation(YVector4& v) const;
    void SetLclRotation(const YVector4& v);
    YVector4& GetLclRotation(YVector4& v) const;
    void SetLclScaling(const YVector4& v);
    YVector4& GetLclScaling(YVector4& v) const;
    // Direct writes and reads of the values, without events.
    void SetRotationActiveValue(bool flag);
    void SetInheritType(int type);
    int& GetInheritType(int& type) const;
    // The transform rows and both pivot sets to their defaults.
    void ResetTransformProperties();
    // Made on first use (most nodes never use them); until then the node
    // reads as having limits in their initial state.
    YMoxNodeLimits& GetLimits();
    YMoxNodeProperties* GetNodeProperties() const { return mProperties.get(); }

    // --- takes ---------------------------------------------------------------------------
    // Widens start and stop by the key range of the current take of this
    // node and of every descendant; true when any of them has a key.
    bool GetSubTreeAnimationInterval(YTime& start, YTime& stop);
    // Grows each time the take matrix caches are invalidated; the transform
    // evaluation keeps the stamp its caches were filled at.
    uint32_t GetTakeCacheStamp() const { return mTakeCacheStamp; }
    // Grows each time the evaluation matrices' stamps are reset.
    uint32_t GetEvaluationStamp() const { return mEvaluationStamp; }

    // --- transform evaluation (YMoxNodeTransform.cpp, YMoxNodeTransformRecords.cpp) ---------
    // Matrices act on row vectors; a matrix from T, R (degrees, X then Y
    // then Z) and S applies the scaling, then the rotation, then the
    // translation, and a global matrix is the local one followed by the
    // parent's global one. The results are the node's own cache records,
    // valid until the next call that refills them. A cached matrix is
    // current: every edit of a curve, a channel tree, a take selection or
    // the tree moves the edit epoch (kernel/YEditEpoch.h), after which a
    // matrix is computed again at its next call, each node once per epoch
    // and time, parents first. Walks up and down the tree keep their own
    // stack, so any depth is safe.
    //
    // The "Default" take's values without keys; the identity without a
    // default take.
    const YMoxXMatrix& GetDefaultLocalMatrix();
    const YMoxXMatrix& GetDefaultGlobalMatrix();
    // The current take at the time; the identity without a current take.
    const YMoxXMatrix& GetLocalMatrix(YTime time);
    const YMoxXMatrix& GetGlobalMatrix(YTime time);

    // Evaluation records: a local and a global matrix with a stamp each,
    // which writers fill for whole trees pass by pass. With recursive, an
    // operation also runs on every descendant (children in order, depth
    // first). Stamps are -1 and matrices the identity at construction and
    // after CopyNode.
    void CacheDefaultLocalMatrix(bool recursive);
    // The default local matrix on the "Default" take, else the local matrix
    // at the time.
    void CacheLocalMatrix(YTime time, bool recursive);
    void SetCachedLocalMatrix(const YMoxXMatrix& matrix);
    const YMoxXMatrix& GetCachedLocalMatrix();
    void SetCachedGlobalMatrix(const YMoxXMatrix& matrix);
    const YMoxXMatrix& GetCachedGlobalMatrix();
    void SetCacheStamp(int stamp, bool recursive);
    int GetCacheStamp();
    void SetLocalCacheStamp(int stamp, bool recursive);
    int GetLocalCacheStamp();
    // Unless the global stamp is already `stamp`: the parent first (not
    // recursive), then global = local followed by the parent's global (the
    // local alone without a parent). A node already at `stamp` stops the
    // recursive walk there: its descendants are left as they are.
    void UpdateCachedGlobalMatrix(int stamp, bool recursive);
    // Unless the local stamp is already `stamp`: local = global followed by
    // the inverse of the parent's global (the parent is not updated first).
    // A node already at `stamp` stops the recursive walk there as well.
    void UpdateCachedLocalMatrix(int stamp, bool recursive);
    // The local evaluation matrix split into "Lcl Translation", "Lcl
    // Rotation" and "Lcl Scaling".
    void SetLclFromCachedLocalMatrix(bool recursive);
    // The local evaluation matrix split and written into the nine transform
    // curves of the current take: keys at the time, or on the "Default"
    // take the values without keys.
    void KeyCachedLocalMatrix(YTime time, bool recursive);
    // out = local followed by parentGlobal.
    static YMoxXMatrix& LocalToGlobal(YMoxXMatrix& out, const YMoxXMatrix& parentGlobal, const YMoxXMatrix& local);
    // out = global followed by the inverse of parentGlobal (orthogonal rows).
    static YMoxXMatrix& GlobalToLocal(YMoxXMatrix& out, const YMoxXMatrix& parentGlobal, const YMoxXMatrix& global);

    // --- pivot sets and pivot-aware transforms (YMoxNodePivots.cpp) -----------------------------
    // Set index 0 ("Package") or 1 ("File") first; any other index changes
    // nothing and reads as the reset values. A vector setter copies all four
    // components; every setter moves the edit epoch.
    void SetPivotSetState(int set, int state);
    void GetPivotSetState(int set, int& state) const;
    void SetRotationOrder(int set, int order);
    void GetRotationOrder(int set, int& order) const;
    void SetRotationSpaceForLimitOnly(int set, bool flag);
    bool GetRotationSpaceForLimitOnly(int set) const;
    void SetRotationOffset(int set, const YVector4& v);
    YVector4 GetRotationOffset(int set) const;
    void SetRotationPivot(int set, const YVector4& v);
    YVector4 GetRotationPivot(int set) const;
    void SetRotationPivotUpdateOffset(int set, const YVector4& v);
    YVector4 GetRotationPivotUpdateOffset(int set) const;
    void SetPreRotation(int set, const YVector4& v);
    YVector4 GetPreRotation(int set) const;
    void SetPostRotation(int set, const YVector4& v);
    YVector4 GetPostRotation(int set) const;
    void SetScalingOffset(int set, const YVector4& v);
    YVector4 GetScalingOffset(int set) const;
    void SetScalingPivot(int set, const YVector4& v);
    YVector4 GetScalingPivot(int set) const;
    void SetScalingPivotUpdateOffset(int set, const YVector4& v);
    YVector4 GetScalingPivotUpdateOffset(int set) const;
    void SetGeometricTranslation(int set, const YVector4& v);
    YVector4 GetGeometricTranslation(int set) const;
    void SetGeometricRotation(int set, const YVector4& v);
    YVector4 GetGeometricRotation(int set) const;
    void SetGeometricScaling(int set, const YVector4& v);
    YVector4 GetGeometricScaling(int set) const;
    // The set's pivot-aware global matrix: scaling, post-rotation, rotation,
    // pre-rotation, then the translation moved by the rotation pivot and
    // offset (less the parent's pivot), followed by the parent's matrix for
    // the set; a set that is off adds nothing of its own. With force, or
    // when the matrix is not current, the whole tree from the topmost
    // ancestor is computed again first. The identity for a bad set index.
    const YMoxXMatrix& GetPivotGlobalMatrix(int set, bool force);
    // Translation row, Euler angles (degrees) and signed row lengths of that
    // matrix; w 0.
    YVector4 GetPivotGlobalTranslation(int set, bool force);
    YVector4 GetPivotGlobalRotation(int set, bool force);
    YVector4 GetPivotGlobalScaling(int set, bool force);
    // Computes the set's matrix of this node and every descendant.
    void UpdatePivotGlobalMatrices(int set);
    // For this node and every descendant: the set's order, offsets, pivots,
    // rotations and geometric transform cleared (GeometricScaling 1); the
    // update offsets, the state and the matrix stay.
    void ClearPivotSet(int set);
    // The property set's copies between the pivot properties, pivot set 0
    // and the limits (YMoxNodeProperties.h).
    void CopyPivotPropertiesToPivotSet();
    void CopyPivotSetToProperties();
    // "RotationActive" through the limits; the others through the property
    // set.
    void SetRotationActive(bool active);
    bool GetRotationActive() const;
    void SetQuaternionInterpolate(bool on);
    bool GetQuaternionInterpolate() const;
    void SetRotationStiffness(const YVector4& stiffness);
    YVector4 GetRotationStiffness() const;

    // --- pivot conversion (YMoxNodePivotConversion.cpp) ---------------------------------------
    // Re-expresses this node and every descendant (children in order) so
    // that their motion described with pivot set `destination` (0; any other
    // value 1) and their own channels equals the motion they had with the
    // other set. Per node: a geometry takes the change of the geometric
    // transforms into its pivot and points; the rotation offset difference
    // shifts every translation key and value without keys on every take;
    // the other differences (rotation and scaling pivots, scaling offset,
    // pre- and post-rotations, rotation orders) re-key "T", "R" and "S" of
    // every take through a matrix converter sampling at the frame rate. A
    // rate of 0, below 0, not a number or so high that its period is below
    // one tick changes nothing; a zero geometric scaling leaves the geometry
    // and its pivot as they are. The pivot sets themselves are not changed.
    void RebakeAnimationForPivotSet(int destination, double framesPerSecond, bool reduceConstantKeys);
    // ClearPivotSet(1), then the conversion to set 1 at 30 frames per
    // second without constant-key reduction, then ClearPivotSet(0): the
    // channels hold the whole motion.
    void BakePivotsIntoAnimation();
    // A second form of the conversion: the rotation pivot difference moves
    // the geometry's pivot (not its points) and, with the rotation offset
    // and the parent's pivots, the translation; pre- and post-rotations are
    // converted whatever "RotationActive" says; the geometric transform,
    // scaling pivot and offset and the rotation orders are left alone.
    void RebakeAnimationMovingGeometryPivot(int destination, double framesPerSecond, bool reduceConstantKeys);

private:
    // The conversions' steps on this node alone, with the sampling period.
    void ConvertPivotSets(int destination, YTime period, bool reduceConstantKeys);
    void ConvertMovingGeometryPivot(int destination, YTime period, bool reduceConstantKeys);

    // The matrix caches, made on first use (YMoxNodeTransformCache.h).
    YMoxNodeTransformCache& TransformCache();
    YMoxPivotSet* PivotSet(int set);
    const YMoxPivotSet* PivotSet(int set) const;
    // The set's matrix of this node under parentGlobal, current at epoch.
    void ComputePivotGlobalMatrix(int set, const YMoxXMatrix& parentGlobal, uint64_t epoch);
    std::unique_ptr<YMoxNodeTransformCache, YMoxNodeTransformCacheDeleter> mTransformCache;

public:
    // --- copying, child names, selection -----------------------------------------------------
    // Copies another node's targets, attribute, display, pivots, limits,
    // culling and takes into this one; returns this node.
    YMoxNode* CopyNode(YMoxNode* other);
    void AddChildName(const char* text);
    // Null outside the list.
    const char* GetChildName(int index) const;
    int GetChildNameCount() const { return mRare ? static_cast<int>(mRare->childNames.size()) : 0; }
    void SetSelected(bool selected, bool recursive = false);
    bool IsSelected(bool recursive = false) const;

    // --- scene registry ---------------------------------------------------------------------
    // The registry the node is attached to, or null.
    YMoxSceneRegistry* GetSceneRegistry() const { return mSceneRegistry; }
    // Attaches the node's sub-tree, with the materials, textures and video
    // clips of its geometry, to the registry, leaving the one it was in;
    // null detaches it. With asRoot the node replaces the registry's root
    // and everything listed under it. Joining checks the names the sub-tree
    // brings (against the registry's tree too with asRoot) and refuses a
    // clash before anything changes: false with code 1 (nodes), 3
    // (textures), 4 (video clips) or 2 (materials). Leaving is never
    // refused. Each node of the sub-tree counts one use per reference of
    // its geometry in the registry it is in: a node already in the
    // registry joined brings no uses again, and a node leaving takes its
    // uses out of the registry it was in (one attached elsewhere on its
    // own too); a clip the registry refused for its name counted no use,
    // so leaving takes none. The connection hook runs this for every child
    // connected to or disconnected from a node.
    [[nodiscard]] bool SetSceneRegistry(YMoxSceneRegistry* registry, bool asRoot);
    // Takes the node out of its registry, without its sub-tree, with the
    // uses its geometry counted there, as leaving it would; nothing when
    // unattached. For a node about to go: its destructor, and the manager
    // before it takes the node's attribute away.
    void LeaveSceneRegistryAlone();
    // One use more (join) or less of a clip that a texture of the node's
    // geometry brings, in the registry the node is in, for a layer edited
    // while the node is attached: as joining counts it, a clip bearing the
    // name of another listed clip is refused and kept aside, and a refused
    // one is never uncounted. Nothing when unattached.
    void CountLayerVideo(YMoxObject* video, bool join);

    // --- character references ------------------------------------------------------------------
    // Appends a record; its position.
    int AddCharacterReference(YMoxCharacterSlots* owner, int kind, int index, int subIndex);
    // The first equal record; -1 for none or a null owner.
    int FindCharacterReference(YMoxCharacterSlots* owner, int kind, int index, int subIndex) const;
    // Removes the first equal record; its position or -1.
    int RemoveCharacterReference(YMoxCharacterSlots* owner, int kind, int index, int subIndex);
    int GetCharacterReferenceCount() const
    {
        return mRare ? static_cast<int>(mRare->characterReferences.size()) : 0;
    }
    // False out of range or with a missing output.
    bool GetCharacterReference(int position, YMoxCharacterSlots** owner, int* kind, int* index,
                               int* subIndex) const;

    // --- errors ----------------------------------------------------------------------------------
    // Made by the first failure: most nodes never fail.
    YError& GetError() { return mError.Get(); }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

    // The node owning a node property set, or null for any other plug.
    static YMoxNode* FromPlug(YPlug* plug);

private:
    // The registry sets and clears the node's registry member.
    friend class YMoxSceneRegistry;
    // The set's hook reports every link to a child made or cut.
    friend class YMoxNodeProperties;

    struct CharacterReference {
        YMoxCharacterSlots* owner; // borrowed: the character outlives its references
        int32_t kind;
        int32_t index;
        int32_t subIndex;
        bool operator==(const CharacterReference& other) const
        {
            return owner == other.owner && kind == other.kind && index == other.index && subIndex == other.subIndex;
        }
    };

    // The set's view of its connections to node property sets; null when
    // memory ran out.
    YPlug* TreePlug() const;
    // Asks the processor for what moving child under this node reads.
    void PrefetchMove(const YMoxNode* child) const;
    // The set's hook, after this node's set (set) gained or lost child's
    // set as a source: child's stored parent follows.
    void ChildLinked(YMoxNode* child, YMoxNodeProperties* set, bool oneWay);
    void ChildUnlinked(YMoxNode* child);
    // One link to a parent is gone: cut, or about to vanish with the
    // parent's set going (the set going is then passed, and not read as a
    // parent any more).
    void ParentLinkGone(const YPlug* going);
    // Depth labels, which decide most cycle checks without a walk up the
    // tree (YMoxNodeTree.cpp): the process's depth epoch (0 once labels
    // are retired), the label made known, and a new link's labels kept.
    static uint32_t DepthEpochNow();
    bool LabelDepth(uint32_t epoch) const;
    void KeepDepthLabels(YMoxNode* child);
    // Moves the known labels of root's sub-tree by delta, or forgets them;
    // false when more nodes would change than a label walk takes (a cycle
    // among the links shows as that too).
    static bool RelabelSubTree(const YMoxNode* root, uint32_t epoch, int64_t delta, bool forget);
    // The first parent this node's set lists as a destination (both-way
    // links only), other than the set going; null for none. With set, also
    // that parent's set (null with the parent).
    YMoxNode* ScanParent(const YPlug* going = nullptr, YMoxNodeProperties** set = nullptr) const;
    // The set of the parent GetParent answers, or null.
    YMoxNodeProperties* GetParentSet() const;
    // The first source of a target list property, as a node.
    YMoxNode* GetTarget(const char* propertyName) const;
    // Connects the node as the list property's only source.
    bool SetTarget(const char* propertyName, YMoxNode* node);
    YMoxNodeAttribute* AttributeOfType(int type) const;
    // "MultiLayer" and "MultiTake" from the attribute.
    void UpdateFlagsFromAttribute();
    // A take the scene selected was taken up: the take matrix caches go.
    // The edit epoch moved at the selection already, and whatever was
    // cached since read this node's take after taking it up, so the epoch
    // stays: moving it here would discard every matrix cached since,
    // making a walk over a deep tree after a selection quadratic.
    void SceneTakeTakenUp() override { ++mTakeCacheStamp; }
    // The node's own holder, made now when it was not yet.
    YError* TakeErrorHolder() override;
    void InvalidateTakeMatrixCaches()
    {
        ++mTakeCacheStamp;
        yedit::Advance();
    }
    // CopyNode's steps.
    void CopyAttributeFrom(const YMoxNode* other);
    void CopyPivotsFrom(const YMoxNode* other);
    void CopyLimitsFrom(const YMoxNode* other);
    // SetSceneRegistry's steps: gathering the sub-tree with its clash code
    // (-1: none), leaving the node's registry, joining the new one.
    int GatherForRegistry(YMoxSceneRegistry* registry, YMoxMergeCollector& collector);
    void LeaveSceneRegistry(const YMoxMergeCollector& collector);
    void JoinSceneRegistry(YMoxSceneRegistry* registry, const YMoxMergeCollector& collector);
    // Tells the node's geometry the registry the node is now in.
    void GeometryFollowsRegistry();
    // The registries each node met by the collector leaves and enters
    // (null: none), in the collector's meeting order.
    struct RegistryMove {
        YMoxSceneRegistry* from = nullptr;
        YMoxSceneRegistry* to = nullptr;
    };
    // Counts the materials, textures and clips each met node refers to out
    // of the registry it left and into the one it entered (moves holds one
    // entry per met node); out and in say whether any node left or entered
    // one.
    static void MoveSharedObjects(const YMoxMergeCollector& collector, const RegistryMove* moves, bool out,
                                  bool in);
    // Counts the node's uses of the clips [first, last) into the registry
    // (join) or out of it, remembering those it refuses.
    void CountVideoUses(YMoxSceneRegistry& registry, YMoxObject* const* first, YMoxObject* const* last, bool join);
    // One use more (join) or less of the clip in the registry. Joining, a
    // clip the registry refuses is kept among the node's refusals; leaving,
    // a use found in refused (refusals of the registry left, when given)
    // was never counted and is spent there instead.
    void CountVideoUse(YMoxSceneRegistry& registry, YMoxObject* video, bool join, std::vector<YMoxObject*>* refused);
    // CreateTakeNodeChannels' steps.
    void AddTransformChannels(YMoxTakeNode* takeNode, bool bind);
    void AddVisibilityChannel(YMoxTakeNode* takeNode, bool bind);
    void SetUserVector(const char* name, const YVector4& v);
    YVector4& GetUserVector(const char* name, YVector4& v) const;
    // The user property of the name (its pending entry through standIn),
    // else standIn made over the set's own property of the name; null when
    // neither is there.
    YMoxUserProperty* UserPropertyOrMember(const char* name, std::optional<YMoxUserProperty>& standIn) const;

    // What few nodes use: child names, target rotations other than zero,
    // character references and refused clips. Made on first use; until
    // then a node has none of them and zero target rotations.
    struct Rare {
        std::vector<YString> childNames;
        YVector4 postTargetRotation{0.0, 0.0, 0.0, 0.0};
        YVector4 upTargetRotation{0.0, 0.0, 0.0, 0.0};
        std::vector<CharacterReference> characterReferences;
        // Clips the node refers to that its registry refused when the node
        // joined it (another listed clip bore the name), once per refused
        // use: they were not counted, so leaving does not uncount them.
        std::vector<YMoxObject*> refusedVideos; // borrowed, compared only
    };
    Rare& MakeRare()
    {
        if (!mRare)
            mRare = std::make_unique<Rare>();
        return *mRare;
    }

    int32_t mShadingMode = 3;
    uint32_t mTakeCacheStamp = 0;
    uint32_t mEvaluationStamp = 0;
    int32_t mCullingMode = 0;
    std::unique_ptr<Rare> mRare;
    YMoxNodeAttribute* mAttribute = nullptr; // borrowed: the manager owns it
    // Null until GetLimits: then the limits as made with the node would be.
    std::unique_ptr<YMoxNodeLimits> mLimits;
    YErrorOnDemand mError;

    // What a move in the tree reads of a node comes last, in one run of
    // 45 bytes: the set, the parent and its set, the registry, the parent
    // links and the depth label. The set is the constructor's first
    // allocation, so that it mostly lies right after the node on the heap:
    // this run then shares cache lines with the set's words that every
    // connection event reads, and in a large scene a move touches fewer
    // lines far apart.
    YPlugPtr<YMoxNodeProperties> mProperties;
    // The parent as the tree's links say: the nodes listing this node as a
    // child (mParentLinks), and, while that is one, which node it is
    // (null while it is unknown: after a second link went, leaving a
    // one-way one) and whether its link is one-way (only the parent lists
    // it; GetParent then answers null, as the child's set names no parent:
    // mParentOneWay, which ends the run after the depth label). Kept by
    // the set's connection hook alone (ChildLinked, ChildUnlinked).
    YMoxNode* mParent = nullptr; // borrowed: a parent cuts its links before it goes
    // The stored parent's set, kept with mParent (null while mParent is):
    // a move reaches the old parent's connections, and the set above this
    // node, from this node alone, without first reading the parent node.
    YMoxNodeProperties* mParentSet = nullptr; // borrowed, as mParent
    YMoxSceneRegistry* mSceneRegistry = nullptr; // borrowed
    uint32_t mParentLinks = 0;
    // The depth label: known while its stamp is the depth epoch; then the
    // node's depth is one more than its stored parent's (any value for a
    // root). A cache, which checks update.
    mutable int32_t mDepth = 0;
    mutable uint32_t mDepthStamp = DepthEpochNow();
    bool mParentOneWay = false;
    // Flags no move reads, in what would otherwise be padding after the
    // run, so that they cost the node no bytes.
    bool mMultiLayer = false;
    bool mSelected = false;
    bool mMultiTake = true;
};
