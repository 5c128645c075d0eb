// The Acclaim skeleton shared by the ASF and AMC readers and writers.
//
// YMoxAsfScene is the in-memory image of an ASF skeleton: a name, the
// file's units and a tree of YAsfBone records rooted at a bone named
// "root". It stands between the two text formats and the scene graph:
// on import it turns the bone tree into skeleton nodes with rest
// transforms and AMC channel values into keys; on export it builds a bone
// tree from a node tree (adding "Dummy" bones where one bone cannot reach
// several children) and links the bones to the nodes' channels so the AMC
// writer can sample them.
//
// It is an object of the object model (class "YMoxAsfScene") but not a
// scene object: the ASF reader or writer makes it with plain construction
// and hands it to the motion options as their owned target object, where
// the AMC reader or writer finds it; the options release it.
//
// Bones are owned by their parent, the root by the scene; curves are owned
// by their bone until ApplyToNode hands them to the node's channels. The
// links to channel nodes only borrow. Every pass over a bone tree runs
// without recursion, so a chain of any depth neither overflows the stack
// nor takes quadratic time; the tree must stay a tree (AddChild of an
// ancestor is refused).
//
// Failures: none of these operations reports an error; reading errors are
// the formats'. One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "animation/YFCurve.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "object/YObject.h"
#include "object/YPlugRef.h"

class YFCurveNode;
class YMoxNode;
class YMoxObjectManager;

// One bone of an Acclaim skeleton: a plain record, owned by its parent.
class YAsfBone {
public:
    // Channel codes, in the file's keyword order (fixed by the format).
    enum EDof : int { eTx = 0, eTy = 1, eTz = 2, eRz = 3, eRy = 4, eRx = 5 };
    // Most channels a bone has.
    static constexpr int kMaxDof = 6;
    // Curves: the translation triple, then the rotation triple.
    enum ECurve : int { eCurveTx = 0, eCurveTy = 1, eCurveTz = 2, eCurveRx = 3, eCurveRy = 4, eCurveRz = 5 };
    static constexpr int kCurveCount = 6;
    // Inches to centimetres, and back.
    static constexpr double kCentimetresPerInch = 2.54;
    static constexpr double kInchesPerCentimetre = 0.39370078740157477;

    YAsfBone();
    explicit YAsfBone(const char* name);
    // Deletes the subtree without recursion and any curves still held.
    ~YAsfBone();
    YAsfBone(const YAsfBone&) = delete;
    YAsfBone& operator=(const YAsfBone&) = delete;

    // This bone first, then each child's subtree in order; exact,
    // case-sensitive comparison. Null when none.
    YAsfBone* FindByName(const char* name);
    // Whether this bone is bone or one of its ancestors.
    bool IsSelfOrAncestorOf(const YAsfBone* bone) const;
    // Appends the bone and sets its parent; the bone is returned (borrowed).
    // Null, the bone deleted, for null or for this bone or one of its
    // ancestors, which would close a cycle. A bone without children costs
    // no walk up the tree, so chains are built in linear time.
    YAsfBone* AddChild(std::unique_ptr<YAsfBone> bone);
    // Clears its parent and takes it out of the list; null when absent.
    std::unique_ptr<YAsfBone> RemoveChild(YAsfBone* bone);
    // Appends a channel code (0 to 5); false, nothing changed, when the
    // list is full or the code is no channel.
    [[nodiscard]] bool AddDof(int code);
    bool HasTranslationDof() const;
    bool HasRotationDof() const;

    // mAxisMatrix from mAxis and mRotationOrder, mAxisInverse its transposed
    // rotation part.
    void ComputeAxisMatrix();

    // --- whole-subtree passes
    // The rest pose of every bone, parents before children.
    void ComputeBindPose();
    // Removes the bones without channels below this one, their children
    // taking over their offsets.
    void RemoveDoflessBones();
    // Removes childless bones of length 0 whose linked channels hold no
    // keys, bottom up.
    void PruneStaticLeaves();

    // --- keys from AMC frames (each over the whole subtree unless said)
    void CreateCurves();
    void BeginCurves();
    // One frame of this bone: values in channel order. False when a curve
    // had no room for its key (the keys of the other curves stay).
    [[nodiscard]] bool AddFrame(const double values[kMaxDof], YTime time, double lengthFactor, double angleFactor);
    void FinishCurves();

    // --- nodes from bones
    // The bone's node with its subtree (and end nodes); the manager owns them.
    YMoxNode* CreateNodes(YMoxObjectManager* manager, const char* takeName, bool limits);
    void UpdateNodes(YMoxObjectManager* manager, YMoxNode* parent, const char* takeName, bool limits);
    void ApplyToNode(YMoxNode* node, const char* takeName);
    void SetNodeLimits(YMoxNode* node);
    // Links the "T", "R", "S" channel nodes of the node's current take.
    void FindTransformNodes(YMoxNode* node);

    YString mName;
    int mDofCount = 0;
    int mDof[kMaxDof] = {};
    int mRotationOrder = 0;          // YRotationOrder code of mAxis
    YVector4 mAxis;                  // degrees (root: orientation)
    YVector4 mPosition{0, 0, 0, 1};
    YVector4 mDirection{0, 0, 0, 1};
    double mLength = 0.0;
    YAsfBone* mParent = nullptr;     // borrowed
    std::vector<std::unique_ptr<YAsfBone>> mChildren;
    YMathMatrix mAxisMatrix;
    YMathMatrix mAxisInverse;
    YMathMatrix mParentAxis;
    YMathMatrix mParentAxisInverse;
    YVector4 mOffset;
    YVector4 mBindTranslation;
    YVector4 mBindRotation;
    YFCurveNode* mTranslationNode = nullptr;  // borrowed
    YFCurveNode* mRotationNode = nullptr;     // borrowed
    YFCurveNode* mScalingNode = nullptr;      // borrowed
    std::unique_ptr<YFCurve> mCurves[kCurveCount]; // owned until handed to a node
};

class YMoxAsfScene : public YObject {
    Y_CLASS_DECLARE(YMoxAsfScene)

public:
    // Degrees per AMC angle unit.
    static constexpr double kDegreesPerDegree = 1.0;
    static constexpr double kDegreesPerRadian = 57.29577951308232;

    YMoxAsfScene();
    ~YMoxAsfScene() override;

    // The skeleton's name (mName).
    const char* GetName() const override;

    // The nodes of the whole tree; the top node, named "root".
    YMoxNode* BuildNodes(YMoxObjectManager* manager, const char* takeName, bool limits);
    // AMC import: updates the skeleton found below parent, or builds one.
    void ApplyToScene(YMoxObjectManager* manager, YMoxNode* parent, const char* takeName, bool limits);

    // Export: the bone tree of the node tree below top. Always true.
    bool FromScene(YMoxNode* top, bool translation, const YVector4& scale);
    std::unique_ptr<YAsfBone> MakeRootBone(YMoxNode* top);
    void AddNodeBones(YMoxNode* node, YAsfBone* bone, bool translation, const YVector4& scale);
    void SetBoneFromTransform(YAsfBone* bone, const YVector4& translation, const YVector4& rotation,
                              const YVector4& scaling);

    // Links the bones to the nodes of the same names below top. Always true.
    bool MatchNodes(YMoxNode* top);
    bool MatchNodeChildren(YMoxNode* node, YAsfBone* bone, YAsfBone* nearest);

    // The node the export started from, held weakly (null once gone), so
    // the AMC writer can sample the same tree.
    void SetTopNode(YMoxNode* node);
    YMoxNode* GetTopNode() const;

    YString mName;
    double mMassUnit = 1.0;
    double mLengthUnit = 1.0;
    double mAngleFactor = kDegreesPerDegree;
    std::unique_ptr<YAsfBone> mRoot;

private:
    YMoxNode* mTopNode = nullptr; // valid while mTopHandle is
    YPlugRef mTopHandle;          // of the node's property set
};

// The rotation-order code whose last two axes are those of the last two
// rotation channels of the list (missing ones default to Y, then Z).
int RotationOrderFromDof(const int* dof, int count);
// Rows: the unit vectors of the order's first two axes, then their cross
// product.
YMathMatrix AxisPermutationMatrix(int order);
// Angles in application order back to (X, Y, Z) for the order code.
YVector4 EulerToAxes(const YVector4& angles, int order);
