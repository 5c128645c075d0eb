// Poses: node transforms taken at one moment.
//
// A YMoxPose is a bind pose (type 'b': the transforms of the bones and
// skinned geometries when a skin was bound) or a rest pose (type 'r'). It
// lists entries in order of addition, each a node name, a 4x4 matrix and a
// flag saying whether the matrix is local (relative to the node's parent)
// or global; entries name their node, they do not point at it. Object kind
// 11, names prefixed "Pose::". Unlike the other take-node containers, a
// pose starts without take nodes.
//
// All bind poses of all scenes of one object manager agree: a node name has
// one bind-pose matrix among them, so adding an entry to a bind pose is
// refused when another bind pose of a scene of the manager holds the name
// with a different matrix. The object manager makes, owns and deletes poses
// (deleted without the release hook); scenes list them.
//
// Reads with an index out of range answer an empty name, a fresh identity
// matrix or false. A refused entry answers -1 and records nothing; the
// take-node operations of the base record theirs (code 0) in the pose's
// holder. Finding a name costs one hash lookup, so that building a pose of
// many nodes stays linear.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/YError.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YPlug.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxPose;

// The property set of a pose: no property of its own.
class YMoxPoseProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxPoseProperties)

public:
    // The owner is borrowed (may be null).
    explicit YMoxPoseProperties(YMoxPose* owner);
    ~YMoxPoseProperties() override;
    YMoxPoseProperties(const YMoxPoseProperties&) = delete;
    YMoxPoseProperties& operator=(const YMoxPoseProperties&) = delete;

    // Passes the value on to the owner's channel defaults.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;
    YMoxPose* GetOwner() const { return mOwner; }

private:
    YMoxPose* mOwner; // borrowed
};

class YMoxPose : public YMoxTakeNodeContainer {
public:
    enum EPoseType : char { eBindPose = 'b', eRestPose = 'r' };
    // Codes of the pose's error holder.
    enum EError : int { eError = 0 };

    // The name unchanged; a bind pose when bind is true, else a rest pose;
    // no entries, no take node.
    YMoxPose(YMoxObjectManager* manager, const char* name, bool bind);
    ~YMoxPose() override;

    // --- operations of the object base ------------------------------------------------
    // The property set's destroy operation.
    void Destroy() override;
    int GetObjectKind() const override { return eMoxKindPose; }
    YMoxPropertyHandler* GetProperties() override;
    // "RestPose" for a rest pose, otherwise "BindPose".
    YString GetTypeName() const override;
    // Empty.
    YStringList GetTypeFlags() const override;

    char GetPoseType() const { return mPoseType; }
    bool IsBindPose() const { return mPoseType == eBindPose; }

    // --- entries -----------------------------------------------------------------------------
    int GetCount() const { return static_cast<int>(mEntries.size()); }
    // Adds an entry and answers its index. A name already in this pose
    // answers that entry's index and changes nothing when the matrices are
    // equal (within 1e-6), -1 otherwise; a bind pose also answers -1 when
    // another bind pose of a scene of the manager holds the name with
    // another matrix. Null answers -1.
    int Add(const char* nodeName, const YXMatrix& matrix, bool local);
    // Takes the entry out (later ones move up); an index out of range is
    // ignored.
    void Remove(int index);
    // The entry's node name; empty out of range.
    YString GetNodeName(int index) const;
    // Renames an entry; an index out of range, null or an empty text
    // changes nothing.
    void SetNodeName(int index, const char* nodeName);
    // The entry's matrix; the identity out of range.
    YXMatrix GetMatrix(int index) const;
    // The entry's local flag; false out of range.
    bool IsLocalMatrix(int index) const;
    // The first entry whose name equals the text byte for byte; -1 for
    // none or null.
    int Find(const char* nodeName) const;

    // The other pose's type and entries replace this one's. False, nothing
    // changed, for null, or when this pose would become a bind pose holding
    // a name that another bind pose of the manager holds with another
    // matrix. Copying a pose onto itself changes nothing and answers true.
    [[nodiscard]] bool Copy(const YMoxPose* other);

    // --- searches over every scene of a manager -------------------------------------------
    // For every pose (scenes in the manager's order, poses in each scene's
    // order) holding the node name, appends the pose and the entry's index;
    // true when anything was appended. Null manager or name finds nothing.
    static bool FindPosesContaining(YMoxObjectManager* manager, const char* nodeName, std::vector<YMoxPose*>& poses,
                                    std::vector<int>& indices);
    // The same, bind poses only.
    static bool FindBindPosesContaining(YMoxObjectManager* manager, const char* nodeName,
                                        std::vector<YMoxPose*>& poses, std::vector<int>& indices);
    // The same, rest poses only.
    static bool FindRestPosesContaining(YMoxObjectManager* manager, const char* nodeName,
                                        std::vector<YMoxPose*>& poses, std::vector<int>& indices);

    // --- errors ----------------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

private:
    struct Entry {
        YString nodeName;
        YXMatrix matrix;
        bool local = false;
    };

    // Whether this pose agrees with (name, matrix): no entry of the name,
    // or the first one has an equal matrix. position receives that entry's
    // index or -1.
    bool AgreesWith(const char* nodeName, const YXMatrix& matrix, int* position) const;
    // Whether every other bind pose of the manager's scenes agrees.
    bool OtherBindPosesAgree(const char* nodeName, const YXMatrix& matrix) const;
    // The index follows one entry's name leaving or joining it; the
    // entry's position is index.
    void UnindexName(const YString& name, int index);
    void IndexName(const YString& name, int index);
    static bool FindContaining(YMoxObjectManager* manager, const char* nodeName, int wantedType,
                               std::vector<YMoxPose*>& poses, std::vector<int>& indices);

    YPlugPtr<YMoxPoseProperties> mProperties;
    YError mError;
    char mPoseType;
    std::vector<Entry> mEntries;
    // Name -> its first entry and how many entries bear it, kept up to date
    // by each change, so that renaming or removing entries one by one never
    // rebuilds it.
    struct NameSlot {
        int first;
        int count;
    };
    std::unordered_map<std::string, NameSlot, YKeyedNameHash> mFirstIndex;
};

// Keywords of a pose's fields in the native file, by EPoseField.
enum EPoseField : int {
    ePoseFieldNodeCount,
    ePoseFieldNode,
    ePoseFieldNodeName,
    ePoseFieldMatrix,
    ePoseFieldLocal, // rest poses only
    ePoseFieldCount
};
// "NbPoseNodes", "PoseNode", "Node", "Matrix", "Local"; null for any other
// value.
const char* GetPoseFieldName(int field);
