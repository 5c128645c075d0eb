// The generic node: a named holder of user properties and their animation
// outside the node tree.
//
// YMoxGenericNode is a take-node container (one channel tree per take, the
// first "Default") of object kind 10, whose name carries no prefix. Its
// property set, YMoxGenericNodeProperties, declares nothing of its own:
// everything the node carries arrives as user properties, and each
// animatable one gets a channel in every take. A scene lists generic nodes
// in its registry (YMoxScene::AddGenericNode); the writers write the listed
// ones with their takes and the reader finds them again by name.
//
// The object manager makes, owns and destroys generic nodes
// (CreateGenericNode, DestroyGenericNode); the node borrows its registry,
// which its scene takes it out of before the registry goes, and owns its
// property set.
#pragma once

#include "kernel/YError.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YPlug.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxGenericNode;
class YMoxSceneRegistry;

// The property set of a generic node: no property of its own.
class YMoxGenericNodeProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxGenericNodeProperties)

public:
    // The owner is borrowed (may be null).
    explicit YMoxGenericNodeProperties(YMoxGenericNode* owner);
    ~YMoxGenericNodeProperties() override;
    YMoxGenericNodeProperties(const YMoxGenericNodeProperties&) = delete;
    YMoxGenericNodeProperties& operator=(const YMoxGenericNodeProperties&) = delete;

    // Passes the value on to the owner's channel defaults.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;
    YMoxGenericNode* GetOwner() const { return mOwner; }

private:
    YMoxGenericNode* mOwner; // borrowed
};

class YMoxGenericNode : public YMoxTakeNodeContainer {
public:
    // Codes of the node's error holder; the container records its own
    // failures with code 0.
    enum EError : int { eError = 0 };

    // The name unchanged, no registry, a new property set, then the default
    // take, made current.
    YMoxGenericNode(YMoxObjectManager* manager, const char* name);
    // Destroys the property set; a registry still listing the node lets it
    // go as its name goes.
    ~YMoxGenericNode() override;

    // --- operations of the object base ------------------------------------------------
    // The property set's destroy operation: notifications, every connection
    // cut, every property removed.
    void Destroy() override;
    int GetObjectKind() const override { return eMoxKindGenericNode; }
    YMoxPropertyHandler* GetProperties() override;
    // "GenericNode".
    YString GetTypeName() const override;
    // The one entry "GenericNode" (user value 0).
    YStringList GetTypeFlags() const override;

    // --- registry ------------------------------------------------------------------------
    // Moves the node to the registry (null: out of any); always true.
    // Nothing happens when it is the current one. Leaving a registry takes
    // the node's record out of it whatever its use count, so that no
    // registry lists a node it no longer holds; joining counts one use.
    bool SetSceneRegistry(YMoxSceneRegistry* registry);
    YMoxSceneRegistry* GetSceneRegistry() const { return mSceneRegistry; }

    YMoxGenericNodeProperties* GetGenericNodeProperties() const { return mProperties.get(); }

    // --- errors ----------------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

private:
    YMoxSceneRegistry* mSceneRegistry = nullptr; // borrowed
    YPlugPtr<YMoxGenericNodeProperties> mProperties;
    YError mError;
};
