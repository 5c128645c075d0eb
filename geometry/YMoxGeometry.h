// The surface attributes' common base: clusters, blend shapes and pivot.
//
// YMoxGeometry is the abstract base of meshes, nurbs and patches. Beyond
// the control points and layers of YMoxGeometryBase it lists the skin
// clusters that deform it (YMoxCluster), its blend shapes (YMoxShape, each
// kept under a unique, non-empty name), a pivot matrix and an error holder.
//
// Each shape is animated by one channel per take node of the owner node: a
// child named after the shape under the take node's channel root, whose
// curve's value is the shape's weight; the node gets an animatable property
// of data type "Shape" of the same name. The geometry keeps the channels in
// step with the take nodes through the node-attribute hooks. For the older
// file layout it renames shapes and channels to the numbered or suffixed
// names and back, and after reading it merges channels that carry those
// names into the current ones (meshes included).
//
// Ownership: clusters and shapes are made and deleted by the object
// manager; the geometry holds them and destroys them through the manager
// when it is destroyed or copies over them. Shape names are compared
// ignoring case, as channels are found: "Smile" and "smile" cannot both be
// used. A cluster is held by at most one geometry (YMoxCluster::GetHolder),
// as is a shape (YMoxShape::GetHolder), and one the manager deletes while held
// leaves this geometry's lists first. Copying a geometry onto itself
// changes nothing.
//
// Failures: operations given an index out of range, a null pointer or a
// refused name set the code of EError in the geometry's holder (the texts
// are fixed) and answer null, -1 or false; the geometry is unchanged.
// Operations on shape channels without an owner node or without the channel
// do nothing and answer 0 or false. The layer container keeps its own
// holder for layer errors (YMoxLayerContainer::GetError).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/YMoxGeometryBase.h"
#include "kernel/YError.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"

class YFCurve;
class YFCurveNode;
class YMoxCluster;
class YMoxShape;
class YMoxTakeNode;

class YMoxGeometry : public YMoxGeometryBase {
public:
    // Codes of the geometry's error holder; 2 to 5 are never set here.
    enum EError : int {
        eParameterOutOfRange = 0,
        eParameterNull = 1,
        eMaterialNotFound = 2,
        eMaterialAlreadyAdded = 3,
        eTextureNotFound = 4,
        eTextureAlreadyAdded = 5,
        eShapeAlreadyAdded = 6,
        eShapeNameInvalid = 7,
        eShapeNameUsed = 8,
        eNoShapeCurve = 9,
        eClusterAlreadyAdded = 10,
    };
    // Display colours of shape channels, by shape index modulo the size.
    static constexpr int kShapePaletteSize = 20;
    static const float kShapeChannelColors[kShapePaletteSize][3];

    // No clusters or shapes, identity pivot.
    explicit YMoxGeometry(YMoxObjectManager* manager);
    // Destroys the clusters and then the shapes through the manager.
    ~YMoxGeometry() override;

    // --- clusters -----------------------------------------------------------------
    int GetClusterCount() const { return static_cast<int>(mClusters.size()); }
    // Null with eParameterOutOfRange out of range.
    YMoxCluster* GetCluster(int index);
    // Appends the cluster and answers its index; -1, nothing changed, with
    // eParameterNull for null, with eClusterAlreadyAdded for one held
    // already, here or by another geometry.
    [[nodiscard]] int AddCluster(YMoxCluster* cluster);
    // Takes the cluster out of the list and hands it back undestroyed, free
    // to join a geometry again; null with eParameterOutOfRange out of range.
    [[nodiscard]] YMoxCluster* RemoveCluster(int index);
    // Empties the list; nothing is destroyed, and the clusters are free to
    // join a geometry again.
    void RemoveAllClusters();

    // --- shapes ---------------------------------------------------------------------
    int GetShapeCount() const { return static_cast<int>(mShapes.size()); }
    // Null with eParameterOutOfRange out of range.
    YMoxShape* GetShape(int index);
    const char* GetShapeName(int index);
    // Appends the shape under the name and answers its index. With an owner
    // node, the node gets the shape's property and every take node its
    // channel; while connected to a scene, the shape's layers are
    // registered. -1, nothing changed, with eParameterNull (null shape),
    // eShapeAlreadyAdded (held already, here or by another geometry),
    // eShapeNameInvalid (null or empty name) or eShapeNameUsed (a shape
    // name equal ignoring case).
    [[nodiscard]] int AddShape(YMoxShape* shape, const char* name);
    // Removes every shape channel from the owner's take nodes, disconnects
    // the shapes' layers from the scene and empties the list; the shapes
    // are not destroyed, are free to join a geometry again, and the node's
    // "Shape" properties stay.
    void RemoveAllShapes();

    // --- shape channels (take nodes of the owner node) ------------------------------
    // The child of the take node's channel root named after shape index
    // (ignoring case), or null: with eParameterOutOfRange for a negative
    // index, eParameterNull for a null take node.
    YFCurveNode* GetShapeChannelNode(YMoxTakeNode* takeNode, int index);
    // That child's curve; null with eNoShapeCurve when there is none.
    YFCurve* GetShapeChannel(YMoxTakeNode* takeNode, int index);
    // The key-less value of the shape's curve in the owner's default take;
    // 0 without owner node or curve.
    double GetDefaultShapeChannelValue(int index);
    // Sets that value (as a float); nothing without owner node or curve.
    void SetDefaultShapeChannelValue(int index, double value);
    // Finds or makes the shape's channel with a curve coloured from the
    // palette; false for an index out of range or a null take node.
    [[nodiscard]] bool CreateShapeChannel(YMoxTakeNode* takeNode, int index);
    // Deletes the shape's channel; false when there is none.
    [[nodiscard]] bool RemoveShapeChannel(YMoxTakeNode* takeNode, int index);
    // The owner node's animatable "Shape" property of the name, value 0,
    // unless the node has a property of that name (case-sensitive).
    void AddShapeProperty(const char* name);

    // --- older file layout ------------------------------------------------------------
    // "Shape %02d (Shape)" with index + 1; empty for a negative index.
    static YString GetShapeChannelOldName(int index);
    // The name without trailing white space, with " (Shape)" appended
    // unless it ends with it already.
    static YString GetShapeChannelSuffixedName(const char* name);
    // For every shape, with an owner node: renames the shape and its
    // channel in the take node to the older names, keeping the current
    // names aside; the reverse puts them back. Meant to run over each take
    // node in turn, between two ClearShapeChannelNameBackup calls: the first
    // take's renaming is remembered, so later take nodes rename the same
    // channels.
    void ConvertShapeChannelsToVersion5(YMoxTakeNode* takeNode);
    void ConvertShapeChannelsFromVersion5(YMoxTakeNode* takeNode);
    void ConvertShapeChannelToVersion5(YMoxTakeNode* takeNode, int index);
    void ConvertShapeChannelFromVersion5(YMoxTakeNode* takeNode, int index);
    void ClearShapeChannelNameBackup() { mNameBackups.clear(); }
    // With an owner node, merges every shape's channel that carries an
    // older name (suffixed, else numbered) into its current channel.
    void UpdateShapeChannels(YMoxTakeNode* takeNode);
    void UpdateShapeChannel(YMoxTakeNode* takeNode, int index);

    // --- node and take hooks -----------------------------------------------------------
    // The base connection (shape channels in every take), then each
    // shape's layers joined to the node's scene and its property added,
    // then this geometry's layers joined.
    void ConnectToNode(YMoxNode* node) override;
    // The layers, then each shape's, leave the scene; then the base
    // disconnection (shape channels removed from every take).
    void DisconnectFromNode() override;
    void TakeNodeAdded(YMoxTakeNode* takeNode) override;
    void TakeNodeRemoved(YMoxTakeNode* takeNode) override;
    // Forgets the registry for this geometry and its shapes.
    void ForgetSceneRegistry() override;
    // Keeps the node's registry for this geometry's layers, which the node
    // counted; the shapes, whose layers the node does not gather, move
    // their own uses to it (out of every registry for null).
    void FollowSceneRegistry(YMoxSceneRegistry* registry) override;

    // --- pivot ---------------------------------------------------------------------------
    void InitPivot() { mPivot.SetIdentity(); }
    YMoxXMatrix GetPivot() const { return mPivot; }
    void SetPivot(const YMoxXMatrix& pivot) { mPivot = pivot; }
    void CopyPivot(const YMoxGeometry& other) { mPivot = other.mPivot; }
    // Bakes the pivot into the geometry and each of its shapes: every
    // control point p becomes x*row0 + y*row1 + z*row2 + row3 (w kept);
    // every normal of layer 0 is transformed by the inverse transpose of the
    // 3x3 part and keeps its length (w kept), so that normals stay outward
    // under a mirroring pivot. A singular 3x3 part leaves the normals alone.
    void ApplyPivot();

    // --- copies -----------------------------------------------------------------------------
    // Control points, layers, clusters, shapes and pivot, in that order.
    void CopyGeometry(const YMoxGeometry& other);
    // This geometry's clusters are destroyed; each of the other's is
    // copied into a new cluster of the manager.
    void CopyClusters(const YMoxGeometry& other);
    // This geometry's shapes are removed and destroyed; each of the
    // other's is copied into a new shape added under the same name.
    void CopyShapes(const YMoxGeometry& other);

    // --- errors -----------------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

protected:
    // Sizes refused by the control-point calls go to this geometry's
    // holder, as eParameterOutOfRange.
    void RecordSizeFailure(const char* text) override;

private:
    friend class YMoxShape; // leaves its holder when deleted

    // The names a shape had before the older layout's renaming.
    struct NameBackup {
        YString current;
        YString shapeVersion5;
        YString channelVersion5;
    };

    // Null, with eParameterOutOfRange, for an index outside the shapes.
    bool IsShapeIndex(int index) const { return index >= 0 && index < GetShapeCount(); }
    // The error and a null result, for one-line failures.
    template <class T>
    T* Fail(EError code)
    {
        mError.SetLastErrorID(code);
        return nullptr;
    }
    // The take node's channel root, or null.
    static YFCurveNode* ChannelRoot(YMoxTakeNode* takeNode);
    // The owner node's default take node, or null.
    YMoxTakeNode* DefaultTakeNode() const;
    // Whether a shape of the name (ignoring case) is held: one look-up in
    // the name counts, so that adding many shapes stays linear.
    bool IsShapeNameUsed(const char* name) const;
    // Takes shape index's name out of the counts; renames it in the list
    // and the counts.
    void ForgetShapeName(int index);
    void SetShapeName(int index, const YString& name);
    // Replaces the root's child named from (ignoring case) by a node named
    // to that takes its content over, appended last; false without it.
    static bool RenameChannel(YFCurveNode* root, const char* from, const char* to);
    // Clears the holder of each cluster or shape, which may then join a
    // geometry again.
    template <class T>
    static void LetGoOf(const std::vector<T*>& items);
    // Removes the shapes' channels from every take node of the owner.
    void RemoveShapeChannelsFromTakes();
    // Destroys every held cluster, respectively shape, through the manager
    // and empties the list. They are let go of first, also those the
    // manager does not know and so leaves alive.
    void DestroyClusters();
    void DestroyShapes(std::vector<YMoxShape*>& shapes);
    // Takes a shape being deleted out of the lists: its channels leave the
    // owner's take nodes and its layers the scene, the shapes after it move
    // down one index. The node's "Shape" property stays.
    void ReleaseShape(YMoxShape* shape);
    // The pivot baked into the points and layer-0 normals of this geometry
    // or one of its shapes.
    void ApplyPivotTo(YMoxGeometryBase& target) const;
    // The target's normals of layer 0 times the inverse transpose of the
    // pivot's 3x3 part, each keeping its length.
    void ApplyPivotToNormals(YMoxGeometryBase& target) const;

    friend class YMoxCluster; // leaves its holder when deleted
    // Takes a cluster being deleted out of the list (reached only from the
    // cluster's destructor); the clusters after it move down one index.
    void ReleaseCluster(YMoxCluster* cluster);

    std::vector<YMoxCluster*> mClusters; // owned through the manager
    std::vector<YMoxShape*> mShapes;     // owned through the manager
    std::vector<YString> mShapeNames;    // parallel to mShapes
    // Case-folded shape name -> how many shapes hold it (one, but for the
    // older layout's renaming).
    std::unordered_map<std::string, int> mShapeNameUses;
    std::vector<NameBackup> mNameBackups;
    YMoxXMatrix mPivot;
    YError mError;
};
