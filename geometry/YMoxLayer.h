// A layer of a geometry: at most one element of each of the six kinds.
//
// YMoxLayer groups a normal, material, texture, polygon-group, UV and
// vertex-colour element (YMoxLayerElement.h), each slot empty until set. A
// geometry keeps an ordered list of layers in its layer container, which
// creates and destroys them; the layer owns the elements in its slots.
// Copying a layer duplicates its elements' values; the material and texture
// pointers they hold are shared, as those objects belong to the object
// manager. Not copyable by construction: Copy fills an existing layer.
#pragma once

#include <memory>

#include "geometry/YMoxLayerElement.h"

class YMoxLayer {
public:
    // All six slots empty.
    YMoxLayer();
    // Clear.
    virtual ~YMoxLayer();
    YMoxLayer(const YMoxLayer&) = delete;
    YMoxLayer& operator=(const YMoxLayer&) = delete;

    // Destroys the elements in slot order and empties every slot.
    void Clear();
    // Clear, then a new element in each slot the other layer fills, with
    // its modes and arrays (and a texture element's blend mode and alpha).
    // Copying a layer onto itself changes nothing. Returns this layer.
    YMoxLayer& Copy(const YMoxLayer& other);

    // The element of a kind (YMoxLayerElement::EElementKind); null outside
    // 1..6 and for an empty slot.
    YMoxLayerElement* GetLayerElementOfType(int kind);
    const YMoxLayerElement* GetLayerElementOfType(int kind) const;

    // Getters answer the slot's element or null. A setter stores the
    // element (null empties the slot), which the layer owns from then on,
    // destroys the one it replaces, and returns the stored pointer. Take
    // hands a slot's element over to the caller and empties the slot.
    YMoxLayerElementNormal* GetNormals() const { return mNormals.get(); }
    YMoxLayerElementNormal* SetNormals(std::unique_ptr<YMoxLayerElementNormal> element);
    std::unique_ptr<YMoxLayerElementNormal> TakeNormals() { return std::move(mNormals); }

    YMoxLayerElementMaterial* GetMaterials() const { return mMaterials.get(); }
    YMoxLayerElementMaterial* SetMaterials(std::unique_ptr<YMoxLayerElementMaterial> element);
    std::unique_ptr<YMoxLayerElementMaterial> TakeMaterials() { return std::move(mMaterials); }

    YMoxLayerElementTexture* GetTextures() const { return mTextures.get(); }
    YMoxLayerElementTexture* SetTextures(std::unique_ptr<YMoxLayerElementTexture> element);
    std::unique_ptr<YMoxLayerElementTexture> TakeTextures() { return std::move(mTextures); }

    YMoxLayerElementPolygonGroup* GetPolygonGroups() const { return mPolygonGroups.get(); }
    YMoxLayerElementPolygonGroup* SetPolygonGroups(std::unique_ptr<YMoxLayerElementPolygonGroup> element);
    std::unique_ptr<YMoxLayerElementPolygonGroup> TakePolygonGroups() { return std::move(mPolygonGroups); }

    YMoxLayerElementUV* GetUVs() const { return mUVs.get(); }
    YMoxLayerElementUV* SetUVs(std::unique_ptr<YMoxLayerElementUV> element);
    std::unique_ptr<YMoxLayerElementUV> TakeUVs() { return std::move(mUVs); }

    YMoxLayerElementVertexColor* GetVertexColors() const { return mVertexColors.get(); }
    YMoxLayerElementVertexColor* SetVertexColors(std::unique_ptr<YMoxLayerElementVertexColor> element);
    std::unique_ptr<YMoxLayerElementVertexColor> TakeVertexColors() { return std::move(mVertexColors); }

private:
    // In slot order.
    std::unique_ptr<YMoxLayerElementNormal> mNormals;
    std::unique_ptr<YMoxLayerElementMaterial> mMaterials;
    std::unique_ptr<YMoxLayerElementTexture> mTextures;
    std::unique_ptr<YMoxLayerElementPolygonGroup> mPolygonGroups;
    std::unique_ptr<YMoxLayerElementUV> mUVs;
    std::unique_ptr<YMoxLayerElementVertexColor> mVertexColors;
};
