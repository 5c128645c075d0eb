// Deformers: the scene-object form of skinning, for the native file.
//
// A skin deformer (type 1, type name "Skin") stands for all the clusters of
// one skinned geometry; a cluster deformer (type 2, type name "Cluster")
// carries the data of one YMoxCluster: link mode, user data, control-point
// indices and weights, and four bind-time matrices (transform, transform
// link, associate model, parent) with a flag saying whether the parent one
// is present. A cluster keeps its transforms as translation, rotation and
// scaling; a deformer keeps whole matrices, which the native file stores.
//
// Before a write the scene makes one skin per skinned geometry and one
// cluster deformer per linked cluster, ties them with plug connections
// (the skinned node's set has the skin's set as a source, the skin's set
// each cluster deformer's, a cluster deformer's set its link node's, and
// its "SrcModelReference" property its associate model's) and removes them
// after the write; after a read it turns them back into clusters. The
// object manager makes, owns and deletes deformers (deleted without the
// release hook). A deformer's name keeps the prefix the manager gave it,
// "Deformer::" or "SubDeformer::", although its object kind (10) has none.
//
// No deformer operation records an error of its own; the take-node
// operations of the base record theirs (code 0) in the deformer's holder.
#pragma once

#include <vector>

#include "kernel/YError.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YPlug.h"
#include "object/YPropertyObjectList.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxCluster;
class YMoxDeformer;
class YMoxSceneRegistry;

// The property set of a deformer; the skin and cluster sets derive from it
// and answer its class id.
class YMoxDeformerProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxDeformerProperties)

public:
    // The owner is borrowed (may be null).
    explicit YMoxDeformerProperties(YMoxDeformer* owner);
    ~YMoxDeformerProperties() override;
    YMoxDeformerProperties(const YMoxDeformerProperties&) = delete;
    YMoxDeformerProperties& operator=(const YMoxDeformerProperties&) = delete;

    // Passes the value on to the owner's channel defaults.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;
    YMoxDeformer* GetOwner() const { return mOwner; }
    // "Skin" or "Cluster".
    virtual const char* GetTypeName() const = 0;

private:
    YMoxDeformer* mOwner; // borrowed
};

// A skin's set: no property; it carries one double (50.0) that nothing reads.
class YMoxSkinProperties final : public YMoxDeformerProperties {
public:
    explicit YMoxSkinProperties(YMoxDeformer* owner);
    const char* GetTypeName() const override;
    double GetValue() const { return mValue; }

private:
    double mValue = 50.0;
};

// A cluster deformer's set: the object lists "SrcModel" and
// "SrcModelReference", each made of the node property sets connected to it
// as sources. "SrcModelReference" carries the cluster's associate model.
class YMoxClusterProperties final : public YMoxDeformerProperties {
public:
    explicit YMoxClusterProperties(YMoxDeformer* owner);
    ~YMoxClusterProperties() override;
    const char* GetTypeName() const override;

    YPropertyObjectList& SrcModelProperty() { return mSrcModel; }
    YPropertyObjectList& SrcModelReferenceProperty() { return mSrcModelReference; }

private:
    void AddNodeList(YPropertyObjectList& list, const char* name);

    YPropertyObjectList mSrcModel;
    YPropertyObjectList mSrcModelReference;
};

class YMoxDeformer : public YMoxTakeNodeContainer {
public:
    enum EDeformerType : int { eSkin = 1, eCluster = 2 };
    // Codes of the deformer's error holder.
    enum EError : int { eError = 0 };

    // The name unchanged; "cluster" in any letter case makes a cluster
    // deformer, any other text a skin. Then the default take, made current;
    // deform accuracy 50.0, not multi-layer, link mode 0, no user data, no
    // control points, identity matrices, no parent transform.
    YMoxDeformer(YMoxObjectManager* manager, const char* name, const char* typeName);
    // Destroys the property set; a registry still listing the deformer lets
    // it go as its name goes.
    ~YMoxDeformer() override;

    // --- operations of the object base ------------------------------------------------
    // The property set's destroy operation.
    void Destroy() override;
    int GetObjectKind() const override { return eMoxKindGenericNode; }
    YMoxPropertyHandler* GetProperties() override;
    // "Skin" or "Cluster".
    YString GetTypeName() const override;
    // The one entry "Deformer" (user value 0).
    YStringList GetTypeFlags() const override;

    // The class id of the deformer property sets.
    static int GetClassId() { return YMoxDeformerProperties::StaticClassId(); }
    // The deformer owning the plug when it is a deformer property set; null
    // otherwise.
    static YMoxDeformer* FromPlug(YPlug* plug);

    int GetDeformerType() const { return mDeformerType; }
    YMoxDeformerProperties* GetDeformerProperties() const { return mProperties.get(); }
    // The cluster deformer's set; null for a skin.
    YMoxClusterProperties* GetClusterProperties() const;

    // --- registry ------------------------------------------------------------------------
    // Always true. Nothing happens for the current registry; otherwise one
    // use is counted off the current one, the new one stored and, when not
    // null, one use counted there.
    bool SetSceneRegistry(YMoxSceneRegistry* registry);
    YMoxSceneRegistry* GetSceneRegistry() const { return mSceneRegistry; }

    // --- fields of the native file ---------------------------------------------------------
    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }
    // A skin's "Link_DeformAcuracy".
    void SetDeformAccuracy(double accuracy) { mDeformAccuracy = accuracy; }
    double GetDeformAccuracy() const { return mDeformAccuracy; }
    // Link mode as YMoxCluster::ELinkMode, stored unchecked.
    void SetLinkMode(int mode) { mLinkMode = mode; }
    int GetLinkMode() const { return mLinkMode; }
    void SetUserData(const YString& id, const YString& data);
    const YString& GetUserDataID() const { return mUserDataID; }
    const YString& GetUserData() const { return mUserData; }

    // The pairs become exactly the count given, in order (negative indices
    // kept as stored: they are checked where they are used). False, nothing
    // changed, for a negative count or a null array with a positive count.
    [[nodiscard]] bool SetControlPoints(const int* indices, const double* weights, int count);
    int GetControlPointIndicesCount() const { return static_cast<int>(mIndices.size()); }
    // The first index and the first weight (null when there are none).
    const int* GetControlPointIndices() const { return mIndices.empty() ? nullptr : mIndices.data(); }
    const double* GetControlPointWeights() const { return mWeights.empty() ? nullptr : mWeights.data(); }

    // Whole matrices, stored as given; the parent setter leaves the parent
    // flag alone.
    void SetTransformMatrix(const YMoxXMatrix& matrix) { mTransform = matrix; }
    void SetTransformLinkMatrix(const YMoxXMatrix& matrix) { mTransformLink = matrix; }
    void SetTransformAssociateModelMatrix(const YMoxXMatrix& matrix) { mTransformAssociateModel = matrix; }
    void SetTransformParentMatrix(const YMoxXMatrix& matrix) { mTransformParent = matrix; }
    const YMoxXMatrix& GetTransformMatrix() const { return mTransform; }
    const YMoxXMatrix& GetTransformLinkMatrix() const { return mTransformLink; }
    const YMoxXMatrix& GetTransformAssociateModelMatrix() const { return mTransformAssociateModel; }
    const YMoxXMatrix& GetTransformParentMatrix() const { return mTransformParent; }
    void SetTransformParentSet(bool present) { mParentSet = present; }
    bool IsTransformParentSet() const { return mParentSet; }

    // For a cluster deformer: link mode, user data, indices and weights,
    // parent flag and the four matrices from the cluster (its transforms
    // composed into matrices). The link and associate model are not copied:
    // the scene connects them. A skin, or a null cluster, is left unchanged.
    YMoxDeformer& CopyFromCluster(const YMoxCluster* cluster);

    // --- errors ----------------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

protected:
    // "Deformer::" for a skin, "SubDeformer::" for a cluster, as the
    // manager names them.
    const char* NamePrefixText() const override;

private:
    YMoxSceneRegistry* mSceneRegistry = nullptr; // borrowed
    YPlugPtr<YMoxDeformerProperties> mProperties;
    YError mError;
    bool mMultiLayer = false;
    int mDeformerType = eSkin;
    double mDeformAccuracy = 50.0;
    int mLinkMode = 0;
    YString mUserDataID;
    YString mUserData;
    std::vector<int> mIndices; // same length as mWeights
    std::vector<double> mWeights;
    YMoxXMatrix mTransform;
    YMoxXMatrix mTransformLink;
    YMoxXMatrix mTransformAssociateModel;
    YMoxXMatrix mTransformParent;
    bool mParentSet = false;
};

// Keywords of a deformer's fields in the native file, by EDeformerField.
enum EDeformerField : int {
    eDeformerFieldMultiLayer,
    eDeformerFieldType,
    eDeformerFieldDeformAccuracy, // the skin's
    eDeformerFieldMode,
    eDeformerFieldUserData,
    eDeformerFieldIndexes,
    eDeformerFieldWeights,
    eDeformerFieldTransform,
    eDeformerFieldTransformLink,
    eDeformerFieldAssociateModel,
    eDeformerFieldTransformParent,
    eDeformerFieldCount
};
// "MultiLayer", "Type", "Link_DeformAcuracy" (spelled as the file has it),
// "Mode", "UserData", "Indexes", "Weights", "Transform", "TransformLink",
// "AssociateModel", "TransformParent"; null for any other value.
const char* GetDeformerFieldName(int field);

// The native file's text of a link mode: "Additive" for 1, "Total1" for 2,
// null for any other (the mode is then not written).
const char* GetLinkModeText(int mode);
// The link mode of a text from the native file, compared ignoring case: 1
// for "Additive", 2 for "Total1", 0 for any other text or null.
int GetLinkModeFromText(const char* text);
