// Base of the node attributes: what a node is (null, marker, skeleton,
// mesh, nurb, patch, shape, camera, camera switcher, light, optical).
//
// A node carries at most one attribute (YMoxNode::SetNodeAttribute). An
// attribute is not a scene object: it has no name and no take nodes of its
// own, but puts its animation channels into the take nodes of the node it
// is attached to, through the two take-node hooks. ConnectToNode runs
// TakeNodeAdded on every take node of the node, default take first;
// DisconnectFromNode runs TakeNodeRemoved the same way and forgets the node.
//
// The object manager makes, owns and deletes every attribute; the attribute
// borrows its node and its manager and releases nothing when deleted:
// detaching is the node's business. Not copyable.
//
// A node is the take-node container it derives from; the attribute reaches
// the take nodes through the access function that the node class installs
// (SetNodeTakeNodesAccess), so that this base needs no complete node type.
// Without one, attaching and detaching visit no take node.
#pragma once

#include <vector>

#include "kernel/YString.h"
#include "kernel/YStringList.h"

class YMoxNode;
class YMoxObjectManager;
class YMoxSceneRegistry;
class YMoxTakeNode;
class YMoxTakeNodeContainer;
class YProperty;

// Attribute type codes, answered by GetAttributeType.
enum EMoxAttributeType : int {
    eMoxAttributeShape = 0,
    eMoxAttributeNull = 1,
    eMoxAttributeMarker = 2,
    eMoxAttributeSkeleton = 3,
    eMoxAttributeMesh = 4,
    eMoxAttributeNurb = 5,
    eMoxAttributePatch = 6,
    eMoxAttributeCamera = 7,
    eMoxAttributeCameraSwitcher = 8,
    eMoxAttributeLight = 9,
    eMoxAttributeOptical = 10,
};

class YMoxNodeAttribute {
public:
    // Detached; the manager is borrowed.
    explicit YMoxNodeAttribute(YMoxObjectManager* manager);
    // Releases nothing.
    virtual ~YMoxNodeAttribute();
    YMoxNodeAttribute(const YMoxNodeAttribute&) = delete;
    YMoxNodeAttribute& operator=(const YMoxNodeAttribute&) = delete;

    // The attribute type code (EMoxAttributeType).
    virtual int GetAttributeType() const = 0;
    // The marker type of a marker; 0 here, and so for any attribute that is
    // not a YMoxMarker.
    virtual int GetMarkerType() const { return 0; }
    // Remembers the node, then runs TakeNodeAdded on each of its take nodes,
    // first to last.
    virtual void ConnectToNode(YMoxNode* node);
    // When attached, runs TakeNodeRemoved on each take node of the node,
    // first to last, then forgets the node; nothing when detached.
    virtual void DisconnectFromNode();
    // Hooks that make and remove the attribute's channels in one take node
    // of its node; nothing here.
    virtual void TakeNodeAdded(YMoxTakeNode* takeNode);
    virtual void TakeNodeRemoved(YMoxTakeNode* takeNode);
    // Appends the attribute's animatable properties; nothing here.
    virtual void GetAnimatableProperties(std::vector<YProperty*>& properties);
    // Empty here.
    virtual YString GetTypeName() const;
    // Empty here.
    virtual YStringList GetTypeFlags() const;
    // Heard when the scene registry of the attribute's node lets go of all
    // its nodes, materials and textures at once: an attribute that keeps
    // that registry (a geometry, for itself and its shapes) forgets it
    // without unregistering anything. Nothing here.
    virtual void ForgetSceneRegistry();
    // Heard when the attribute's node joins a scene registry, or leaves
    // one (null), with the uses of the attribute's own layers already
    // counted or uncounted there by the node: an attribute that registers
    // its layers' objects (a geometry) keeps that registry without
    // registering anything, so that its layer edits count in the registry
    // the node is in. Nothing here.
    virtual void FollowSceneRegistry(YMoxSceneRegistry* registry);

    // The attached node, or null.
    YMoxNode* GetNode() const { return mNode; }
    YMoxObjectManager* GetManager() const { return mManager; }

    // The node as its take-node container (null for null).
    using NodeTakeNodesAccess = YMoxTakeNodeContainer* (*)(YMoxNode* node);
    // Installs the access (null: none); process-wide, set at start-up.
    static void SetNodeTakeNodesAccess(NodeTakeNodesAccess access);

private:
    // The take nodes of the node, or null without access.
    static YMoxTakeNodeContainer* TakeNodesOf(YMoxNode* node);

    YMoxNode* mNode = nullptr;        // borrowed; null when detached
    YMoxObjectManager* mManager;      // borrowed
};
