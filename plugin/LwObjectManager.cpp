/*
 * Makes the manager's nodes and textures in two steps: construct under a prefixed name, then have
 * the base manager adopt. Until adoption succeeds a local unique_ptr owns the object, so a refused
 * one is destroyed and the caller gets null.
 */
#include "plugin/LwObjectManager.h"

#include <cstring>
#include <new>

#include "scene/YMoxNameClash.h"
#include "scene/YMoxObject.h"

LwNode::LwNode(YMoxObjectManager* manager, const char* name, uint32_t itemId)
    : YMoxNode(manager, name), mItemId(itemId)
{
}

LwNode::~LwNode() = default;

bool LwNode::SetItemKind(int kind)
{
    // A second bone call would free the record that earlier GetKindRecord callers may hold.
    if (mItemKind != kLwKindUnset)
        return false;
    mItemKind = kind;
    if (kind == 3)
        mKindRecord.reset(new (std::nothrow) LwBoneRecord());
    return true;
}

LwTexture::LwTexture(YMoxObjectManager* manager, const char* name) : YMoxTexture(manager, name) {}

LwTexture::~LwTexture() = default;

LwObjectManager* LwObjectManager::Create() { return new (std::nothrow) LwObjectManager(); }

LwObjectManager::~LwObjectManager() = default;

LwNode* LwObjectManager::CreateNode(const char* name, uint32_t itemId)
{
    std::unique_ptr<LwNode> node(new (std::nothrow) LwNode(this, BuildPrefixedName("Model::", name), itemId));
    return node && AdoptNode(node.get()) ? node.release() : nullptr;
}

LwTexture* LwObjectManager::CreateTexture(const char* name)
{
    std::unique_ptr<LwTexture> texture(new (std::nothrow) LwTexture(this, BuildPrefixedName("Texture::", name)));
    return texture && AdoptTexture(texture.get()) ? texture.release() : nullptr;
}

void LwStripClassPrefix(YString& name)
{
    name = StripNamePrefixOf(name);
    const char* text = name.Buffer();
    // For "Model::a::b" the text is now "a::b", and the copy starts at "b"; it is complete before
    // name's buffer is replaced.
    if (const char* second = strstr(text, "::"))
        name = YString(second + 2);
}
