// A skin cluster: how one link node (as a rule a bone) moves some control
// points of one geometry.
//
// YMoxCluster holds the link node and its name, an optional associate
// model and its name, the link mode that says how its weights combine with
// the other clusters of the geometry (0 normalize, 1 additive, 2 total
// one; stored unchecked), user data, the translation, rotation (Euler
// degrees) and scaling of four transforms taken when the skin was bound
// (the geometry, the link, the associate model, the parent), and parallel
// arrays of control-point indices and weights.
//
// A cluster is not a scene object: no name, property set or take nodes.
// The object manager makes and deletes it; one geometry at a time lists it
// (YMoxHeldByGeometry), and a cluster deleted while held leaves its
// geometry's list first. It names its nodes weakly, through the handle
// of each node's property set (YPlugRef.h), and never releases them: a
// node destroyed while the cluster lives reads as null from then on. The
// link keeps the name stored when it was set; an associate model gone has
// an empty name, as none has. The native reader knows nodes only by name
// until the whole scene is read: it stores the names with SetLinkName and
// SetAssociateModelName while the nodes are null, and a copy keeps those
// names. Indices are checked against the geometry's control points where
// they are used; the cluster only refuses negative ones. Nothing here
// fails through an error holder.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/YMoxHeldByGeometry.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "kernel/YVector.h"

class YMoxDeformer;
class YMoxNode;
struct YHandleCell;

class YMoxCluster : public YMoxHeldByGeometry {
public:
    // Link modes as the native file names them: no "Mode", "Additive", "Total1".
    enum ELinkMode : int { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };

    // Reset.
    YMoxCluster();
    // Taken out of its holder's list first.
    virtual ~YMoxCluster();
    YMoxCluster(const YMoxCluster&) = delete;
    // Reset, then the other's nodes, names, user data, mode, transforms,
    // parent flag, indices and weights. A name whose node is null is copied
    // as stored, except that of an associate model destroyed since it was
    // set, which is empty. Assigning a cluster to itself changes nothing.
    // The holder is neither copied nor reset.
    YMoxCluster& operator=(const YMoxCluster& other);
    // Reset, then, from a cluster deformer only: link mode, user data,
    // indices and weights (negative indices left out), the four matrices
    // and the parent flag as the deformer has it. The link and associate
    // model stay empty: the caller sets them from the deformer's
    // connections. A skin deformer, or null, leaves the cluster reset.
    void CopyFromDeformer(const YMoxDeformer* deformer);

    // No nodes, empty names and user data, link mode 1, every translation
    // and rotation (0, 0, 0, 1), every scaling (1, 1, 1, 1), no parent
    // transform, no indices. The holder stays.
    void Reset();

    // --- link and associate model ------------------------------------------------
    // The link becomes the node and the link name its current name; null
    // is ignored.
    void SetLink(YMoxNode* node);
    // Null when none was set or the node has been destroyed since.
    YMoxNode* GetLink() const { return NodeAt(mLinkCell, mLinkSerial); }
    // The name stored when the link was set (or by SetLinkName), even if
    // the node has been renamed or destroyed since.
    YString GetLinkName() const { return mLinkName; }
    // Stores a name for a link not known yet; the link node is left alone.
    void SetLinkName(const YString& name) { mLinkName = name; }
    // The associate model becomes the node, null included; its name the
    // node's current name, or empty for null.
    void SetAssociateModel(YMoxNode* node);
    // Null when none was set or the node has been destroyed since.
    YMoxNode* GetAssociateModel() const { return NodeAt(mAssociateCell, mAssociateSerial); }
    // With an associate model, its current name (stored again); with one
    // destroyed since it was set, empty (stored too); otherwise the stored
    // name.
    YString GetAssociateModelName();
    // Stores a name for an associate model not known yet. An associate
    // model destroyed since it was set is dropped first, as null would be,
    // so that the name answers.
    void SetAssociateModelName(const YString& name);

    void SetLinkMode(int mode) { mLinkMode = mode; }
    int GetLinkMode() const { return mLinkMode; }

    // --- user data ----------------------------------------------------------------
    void SetUserData(const YString& id, const YString& data);
    YString GetUserDataID() const { return mUserDataID; }
    YString GetUserData() const { return mUserData; }
    // The data when id equals the stored ID ignoring case; else empty.
    YString GetUserDataByID(const YString& id) const;

    // --- transforms ---------------------------------------------------------------
    void SetTransformTranslation(YVector4 v) { mTransform.translation = v; }
    void SetTransformRotation(YVector4 v) { mTransform.rotation = v; }
    void SetTransformScaling(YVector4 v) { mTransform.scaling = v; }
    YVector4 GetTransformTranslation() const { return mTransform.translation; }
    YVector4 GetTransformRotation() const { return mTransform.rotation; }
    YVector4 GetTransformScaling() const { return mTransform.scaling; }

    void SetTransformLinkTranslation(YVector4 v) { mLinkTransform.translation = v; }
    void SetTransformLinkRotation(YVector4 v) { mLinkTransform.rotation = v; }
    void SetTransformLinkScaling(YVector4 v) { mLinkTransform.scaling = v; }
    YVector4 GetTransformLinkTranslation() const { return mLinkTransform.translation; }
    YVector4 GetTransformLinkRotation() const { return mLinkTransform.rotation; }
    YVector4 GetTransformLinkScaling() const { return mLinkTransform.scaling; }

    void SetTransformAssociateModelTranslation(YVector4 v) { mAssociateTransform.translation = v; }
    void SetTransformAssociateModelRotation(YVector4 v) { mAssociateTransform.rotation = v; }
    void SetTransformAssociateModelScaling(YVector4 v) { mAssociateTransform.scaling = v; }
    YVector4 GetTransformAssociateModelTranslation() const { return mAssociateTransform.translation; }
    YVector4 GetTransformAssociateModelRotation() const { return mAssociateTransform.rotation; }
    YVector4 GetTransformAssociateModelScaling() const { return mAssociateTransform.scaling; }

    // The parent setters also mark the parent transform present.
    void SetTransformParentTranslation(YVector4 v);
    void SetTransformParentRotation(YVector4 v);
    void SetTransformParentScaling(YVector4 v);
    YVector4 GetTransformParentTranslation() const { return mParentTransform.translation; }
    YVector4 GetTransformParentRotation() const { return mParentTransform.rotation; }
    YVector4 GetTransformParentScaling() const { return mParentTransform.scaling; }
    bool IsTransformParentSet() const { return mParentSet; }

    // Matrix forms: a setter splits the affine matrix into rotation,
    // translation and scaling (each with w 0) and stores them; a getter
    // builds the matrix from the three vectors. The parent setter marks the
    // parent present; the parent getter ignores the mark.
    void SetTransformMatrix(const YMoxXMatrix& matrix) { Split(mTransform, matrix); }
    void SetTransformLinkMatrix(const YMoxXMatrix& matrix) { Split(mLinkTransform, matrix); }
    void SetTransformAssociateModelMatrix(const YMoxXMatrix& matrix) { Split(mAssociateTransform, matrix); }
    void SetTransformParentMatrix(const YMoxXMatrix& matrix);
    YMoxXMatrix GetTransformMatrix() const { return Compose(mTransform); }
    YMoxXMatrix GetTransformLinkMatrix() const { return Compose(mLinkTransform); }
    YMoxXMatrix GetTransformAssociateModelMatrix() const { return Compose(mAssociateTransform); }
    YMoxXMatrix GetTransformParentMatrix() const { return Compose(mParentTransform); }

    // --- control points -------------------------------------------------------------
    // Appends the pair; a negative index is ignored. Duplicates are kept.
    void AddControlPointIndex(int index, double weight);
    // The pairs become the count given, in order, those with a negative
    // index left out. False (nothing changed) for a negative count or a
    // null array with a positive count.
    [[nodiscard]] bool SetControlPoints(const int* indices, const double* weights, int count);
    int GetControlPointIndicesCount() const { return static_cast<int>(mIndices.size()); }
    // The first index and the first weight (null when there are none);
    // valid until the arrays change.
    const int* GetControlPointIndices() const { return mIndices.empty() ? nullptr : mIndices.data(); }
    const double* GetControlPointWeights() const { return mWeights.empty() ? nullptr : mWeights.data(); }

private:
    struct Transform {
        YVector4 translation;
        YVector4 rotation;
        YVector4 scaling;
        // Translation and rotation (0, 0, 0, 1), scaling (1, 1, 1, 1).
        void Reset();
    };
    static void Split(Transform& transform, const YMoxXMatrix& matrix);
    static YMoxXMatrix Compose(const Transform& transform);
    // The node whose property set holds the cell with that serial; null for
    // no cell, a stale serial, a set that outlived its node, or a plug of
    // another class that took the cell with the same serial.
    static YMoxNode* NodeAt(const YHandleCell* cell, uint32_t serial);
    // The handle of the node's property set, or none for null.
    static void HandleOf(YMoxNode* node, YHandleCell*& cell, uint32_t& serial);

    // Each node is named by its property set's handle cell and serial (a
    // YPlugRef split, the serials laid in what would be padding); the cells
    // are borrowed from the handle table.
    YHandleCell* mLinkCell = nullptr;
    YString mLinkName;
    int mLinkMode = eAdditive;
    uint32_t mLinkSerial = 0;
    YHandleCell* mAssociateCell = nullptr;
    YString mAssociateModelName;
    YString mUserDataID;
    YString mUserData;
    Transform mTransform;
    Transform mLinkTransform;
    Transform mAssociateTransform;
    bool mParentSet = false;
    uint32_t mAssociateSerial = 0;
    Transform mParentTransform;
    std::vector<int> mIndices;    // same length as mWeights
    std::vector<double> mWeights;
};
