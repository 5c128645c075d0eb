/*
 * Holds one optional element per kind, each in a unique_ptr slot that owns it. The setters replace
 * a slot through Store, Copy empties all slots and refills them through CopySlot, and
 * GetLayerElementOfType finds a slot by its kind code.
 */
#include "geometry/YMoxLayer.h"

#include <utility>

namespace {

// Replaces the slot's element and answers the stored one.
template <class T>
T* Store(std::unique_ptr<T>& slot, std::unique_ptr<T> element)
{
    // The move deletes the element held before; a null element just empties the slot, and null is
    // answered.
    slot = std::move(element);
    return slot.get();
}

// A new element in slot, with the other's values, when the other slot holds one.
template <class T>
void CopySlot(std::unique_ptr<T>& slot, const std::unique_ptr<T>& other)
{
    // An empty source leaves the slot untouched, so Copy has to clear the slots beforehand.
    if (!other)
        return;
    slot = std::make_unique<T>();
    slot->Copy(*other);
}

} // namespace

YMoxLayer::YMoxLayer() = default;

YMoxLayer::~YMoxLayer() { Clear(); }

void YMoxLayer::Clear()
{
    mNormals.reset();
    mMaterials.reset();
    mTextures.reset();
    mPolygonGroups.reset();
    mUVs.reset();
    mVertexColors.reset();
}

YMoxLayer& YMoxLayer::Copy(const YMoxLayer& other)
{
    // Without this test, Clear would delete the very elements about to be copied.
    if (&other == this)
        return *this;
    Clear();
    CopySlot(mNormals, other.mNormals);
    CopySlot(mMaterials, other.mMaterials);
    CopySlot(mTextures, other.mTextures);
    // Clear emptied the slot, so a texture element here means the other layer has one too, and
    // other.mTextures can be dereferenced.
    if (mTextures) {
        mTextures->SetBlendMode(other.mTextures->GetBlendMode());
        mTextures->SetAlpha(other.mTextures->GetAlpha());
    }
    CopySlot(mPolygonGroups, other.mPolygonGroups);
    CopySlot(mUVs, other.mUVs);
    CopySlot(mVertexColors, other.mVertexColors);
    return *this;
}

const YMoxLayerElement* YMoxLayer::GetLayerElementOfType(int kind) const
{
    // Null stands both for an unknown kind and for an empty slot.
    switch (kind) {
    case YMoxLayerElement::eNormal: return mNormals.get();
    case YMoxLayerElement::eMaterial: return mMaterials.get();
    case YMoxLayerElement::eTexture: return mTextures.get();
    case YMoxLayerElement::ePolygonGroup: return mPolygonGroups.get();
    case YMoxLayerElement::eUV: return mUVs.get();
    case YMoxLayerElement::eVertexColor: return mVertexColors.get();
    default: return nullptr;
    }
}

YMoxLayerElement* YMoxLayer::GetLayerElementOfType(int kind)
{
    // as_const selects the const overload; without it this method would call itself without end.
    // Casting const away is allowed because this layer is not const here.
    return const_cast<YMoxLayerElement*>(std::as_const(*this).GetLayerElementOfType(kind));
}

// As with the setters below, the layer takes ownership and the answered pointer is borrowed: it
// dangles once the slot is set again, cleared or copied over.
YMoxLayerElementNormal* YMoxLayer::SetNormals(std::unique_ptr<YMoxLayerElementNormal> element)
{
    return Store(mNormals, std::move(element));
}

YMoxLayerElementMaterial* YMoxLayer::SetMaterials(std::unique_ptr<YMoxLayerElementMaterial> element)
{
    return Store(mMaterials, std::move(element));
}

YMoxLayerElementTexture* YMoxLayer::SetTextures(std::unique_ptr<YMoxLayerElementTexture> element)
{
    return Store(mTextures, std::move(element));
}

YMoxLayerElementPolygonGroup* YMoxLayer::SetPolygonGroups(std::unique_ptr<YMoxLayerElementPolygonGroup> element)
{
    return Store(mPolygonGroups, std::move(element));
}

YMoxLayerElementUV* YMoxLayer::SetUVs(std::unique_ptr<YMoxLayerElementUV> element)
{
    return Store(mUVs, std::move(element));
}

YMoxLayerElementVertexColor* YMoxLayer::SetVertexColors(std::unique_ptr<YMoxLayerElementVertexColor> element)
{
    return Store(mVertexColors, std::move(element));
}
