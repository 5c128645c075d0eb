/*
 * Ties a node's user properties to its animation channels and moves the node between scene
 * registries. A changed user property reaches the property set, which passes it to its owner to
 * refresh channel defaults. The set exists before the default take is made and goes before the
 * container's takes.
 */
#include "scene/YMoxGenericNode.h"

#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxGenericNodeProperties, YMoxPropertyHandler)

YMoxGenericNodeProperties::YMoxGenericNodeProperties(YMoxGenericNode* owner) : mOwner(owner) {}

YMoxGenericNodeProperties::~YMoxGenericNodeProperties() = default;

void YMoxGenericNodeProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    if (mOwner)
        mOwner->UpdateChannelDefaults(userProperty);
}

namespace {

// The generic node's error table, by code.
const char* const kGenericNodeErrors[] = {"Error"};

constexpr const char* kGenericNodeTypeName = "GenericNode";

} // namespace

YMoxGenericNode::YMoxGenericNode(YMoxObjectManager* manager, const char* name)
    : YMoxTakeNodeContainer(manager, name, &mError), mError(kGenericNodeErrors, 1)
{
    mProperties.reset(new YMoxGenericNodeProperties(this));
    InitDefaultTakeNode();
}

YMoxGenericNode::~YMoxGenericNode()
{
    // Bindings and take nodes go with the container, after the set: a
    // binding holds its property weakly.
    mProperties.reset();
}

void YMoxGenericNode::Destroy()
{
    // Empties the set but keeps it, so GetProperties still returns it until the destructor.
    if (mProperties)
        mProperties->Destroy();
}

YMoxPropertyHandler* YMoxGenericNode::GetProperties() { return mProperties.get(); }

YString YMoxGenericNode::GetTypeName() const { return YString(kGenericNodeTypeName); }

YStringList YMoxGenericNode::GetTypeFlags() const
{
    YStringList flags;
    flags.Add(kGenericNodeTypeName, 0);
    return flags;
}

bool YMoxGenericNode::SetSceneRegistry(YMoxSceneRegistry* registry)
{
    // Dropping and adding again would lose the use count: a record used three times would come
    // back with one.
    if (registry == mSceneRegistry)
        return true;
    if (mSceneRegistry)
        (void)mSceneRegistry->DropGenericNode(this);
    mSceneRegistry = registry;
    if (registry)
        (void)registry->AddGenericNode(this);
    return true;
}
