// Layer elements: the values a geometry attaches to its components besides
// their positions (normals, materials, textures, polygon groups, texture
// coordinates, vertex colours).
//
// An element holds a direct array of values and an index array, and says
// how they map onto the geometry (the mapping mode: per control point, per
// polygon vertex, per polygon, or one for all) and how the direct array is
// addressed (the reference mode: directly, or through the index array).
// Both arrays are contiguous; their entries are plain values, and the
// material and texture elements hold weak references to objects that the
// object manager owns (YMoxLayerElementObjects below): an element never
// creates or destroys them, a copy shares them, and an entry whose object
// the manager destroyed answers null where it stood, so that the index
// entries keep naming the same positions.
//
// The elements are records without virtual operations; a layer (YMoxLayer)
// owns them, one of each kind at most. Indices may come from files, so
// every access by position is checked here: reads out of range answer -1
// or false, writes out of range are refused, and the sized setters take a
// count with their values so that no caller fills the arrays through a
// raw buffer. Mapping, reference and blend modes are stored as given;
// their texts fall back to the first text of each table for a value
// outside it.
#pragma once

#include <utility>
#include <vector>

#include "geometry/YGeometryLimits.h"
#include "kernel/YVector.h"
#include "object/YWeakRef.h"

class YMoxMaterial;
class YMoxTexture;

class YMoxLayerElement {
public:
    // Element kinds, in the order of a layer's slots.
    enum EElementKind : int {
        eNormal = 1,
        eMaterial = 2,
        eTexture = 3,
        ePolygonGroup = 4,
        eUV = 5,
        eVertexColor = 6,
    };
    // Which component each value of the element belongs to.
    enum EMapping : int {
        eNoMappingInformation = 0,
        eByVertice = 1,      // one per control point
        eByPolygonVertex = 2, // one per polygon vertex
        eByPolygon = 3,      // one per polygon
        eAllSame = 4,        // one for the whole geometry
    };
    // How the value of mapped item i is found.
    enum EReference : int {
        eDirect = 0,        // direct entry i
        eIndex = 1,         // index entry i; materials and textures count the node's connected ones
        eIndexToDirect = 2, // direct entry numbered by index entry i
    };

    // The file keyword of a kind ("LayerElementNormal" ... "LayerElementColor");
    // null outside 1..6.
    static const char* GetKindKeyword(int kind);
    // The kind of a keyword, or 0 when none has it (exact match).
    static int FindKindOfKeyword(const char* keyword);
    // "NoMappingInformation" for a value outside the table.
    static const char* GetMappingText(int mapping);
    // "Direct" for a value outside the table.
    static const char* GetReferenceText(int reference);
    // The value of a text, or -1 when the table has no such text.
    static int FindMapping(const char* text);
    static int FindReference(const char* text);

    int GetMappingMode() const { return mMapping; }
    void SetMappingMode(int mapping) { mMapping = mapping; }
    int GetReferenceMode() const { return mReference; }
    void SetReferenceMode(int reference) { mReference = reference; }

    // --- index array ---------------------------------------------------------------
    int GetIndexCount() const { return static_cast<int>(mIndices.size()); }
    const std::vector<int>& GetIndexArray() const { return mIndices; }
    // The entry, or -1 when position is out of range.
    int GetIndexAt(int position) const;
    // False (nothing written) when position is out of range.
    [[nodiscard]] bool SetIndexAt(int position, int index);
    // Appends; returns the entry's position.
    int AddIndex(int index);
    // The array becomes the count values; false (nothing changed) for a
    // count outside 0..kMaxGeometryItemCount or a null array with a
    // positive count.
    [[nodiscard]] bool SetIndexArray(const int* indices, int count);
    // Grows with zeros or shrinks; false (nothing changed) for a count
    // outside 0..kMaxGeometryItemCount.
    [[nodiscard]] bool ResizeIndexArray(int count);
    void ClearIndexArray() { mIndices.clear(); }
    // Room for count entries in all, so that growing up to it allocates
    // nothing more; the entries stay. False as ResizeIndexArray.
    [[nodiscard]] bool ReserveIndexArray(int count);
    // The array becomes the indices, taken over without a copy.
    void TakeIndexArray(std::vector<int>&& indices) { mIndices = std::move(indices); }

protected:
    // The sizes the arrays take (geometry/YGeometryLimits.h).
    static bool IsItemCount(int count) { return count >= 0 && count <= kMaxGeometryItemCount; }

    YMoxLayerElement() = default;
    explicit YMoxLayerElement(int reference) : mReference(reference) {}
    ~YMoxLayerElement() = default;
    YMoxLayerElement(const YMoxLayerElement&) = default;
    YMoxLayerElement& operator=(const YMoxLayerElement&) = default;

    int mMapping = eNoMappingInformation;
    int mReference = eDirect;
    std::vector<int> mIndices;
};

// The part common to the six kinds: the direct array of values of type T.
template <class T>
class YMoxLayerElementArray : public YMoxLayerElement {
public:
    using Value = T;

    int GetDirectCount() const { return static_cast<int>(mDirect.size()); }
    const std::vector<T>& GetDirectArray() const { return mDirect; }
    bool IsValidDirectIndex(int index) const { return index >= 0 && index < GetDirectCount(); }
    // The entry; T() out of range.
    T GetDirectAt(int index) const { return IsValidDirectIndex(index) ? mDirect[index] : T(); }
    // False (nothing written) when index is out of range.
    [[nodiscard]] bool SetDirectAt(int index, const T& value)
    {
        if (!IsValidDirectIndex(index))
            return false;
        mDirect[index] = value;
        return true;
    }
    // Appends; returns the entry's index.
    int AddDirect(const T& value)
    {
        mDirect.push_back(value);
        return GetDirectCount() - 1;
    }
    // The array becomes the count values; false (nothing changed) for a
    // count outside 0..kMaxGeometryItemCount or a null array with a
    // positive count.
    [[nodiscard]] bool SetDirectArray(const T* values, int count)
    {
        if (!IsItemCount(count) || (count > 0 && !values))
            return false;
        mDirect.assign(values, values + count);
        return true;
    }
    // The array becomes the values, taken over without a copy.
    void TakeDirectArray(std::vector<T>&& values) { mDirect = std::move(values); }
    // Grows with T() entries or shrinks; false (nothing changed) for a
    // count outside 0..kMaxGeometryItemCount.
    [[nodiscard]] bool ResizeDirectArray(int count)
    {
        if (!IsItemCount(count))
            return false;
        mDirect.resize(static_cast<size_t>(count));
        return true;
    }
    void ClearDirectArray() { mDirect.clear(); }
    // The first entry for bulk writes within GetDirectCount(); null when empty.
    T* GetDirectData() { return mDirect.empty() ? nullptr : mDirect.data(); }
    const T* GetDirectData() const { return mDirect.empty() ? nullptr : mDirect.data(); }

    // The direct index that mapped item holds under the reference mode:
    // item itself for "Direct", the item's index entry otherwise; -1 when
    // the item or the entry it names lies outside the arrays. (Material and
    // texture elements with reference "Index" count the node's connected
    // objects instead; their owner resolves those.)
    int GetDirectIndexOfItem(int item) const
    {
        const int index = mReference == eDirect ? item : GetIndexAt(item);
        return IsValidDirectIndex(index) ? index : -1;
    }
    // The value of mapped item; false (out untouched) when it has none.
    [[nodiscard]] bool GetItemValue(int item, T& out) const
    {
        const int index = GetDirectIndexOfItem(item);
        if (index < 0)
            return false;
        out = mDirect[index];
        return true;
    }

    // Modes, then the values, then the indices. References are copied as
    // references. Copying an element onto itself changes nothing.
    void Copy(const YMoxLayerElementArray& other)
    {
        mMapping = other.mMapping;
        mReference = other.mReference;
        mDirect = other.mDirect;
        mIndices = other.mIndices;
    }

protected:
    YMoxLayerElementArray() = default;
    explicit YMoxLayerElementArray(int reference) : YMoxLayerElement(reference) {}
    ~YMoxLayerElementArray() = default;

    std::vector<T> mDirect;
};

// Normals (x, y, z, w).
class YMoxLayerElementNormal final : public YMoxLayerElementArray<YVector4> {
public:
    static constexpr int kKind = eNormal;
    YMoxLayerElementNormal() = default;
};

// The part common to the material and texture elements: the direct array
// holds weak references to objects the manager owns, and the accessors by
// position take and answer the objects themselves, null for an entry
// whose object is gone.
template <class T>
class YMoxLayerElementObjects : public YMoxLayerElementArray<YWeakRef<T>> {
public:
    using Ref = YWeakRef<T>;
    using Base = YMoxLayerElementArray<Ref>;

    // The reference an entry holds for the object (empty for null).
    static Ref MakeRef(T* object);

    // The entry's object; null out of range and for a gone object.
    T* GetDirectAt(int index) const { return this->IsValidDirectIndex(index) ? this->mDirect[index].Get() : nullptr; }
    // False (nothing written) when index is out of range.
    [[nodiscard]] bool SetDirectAt(int index, T* object) { return Base::SetDirectAt(index, MakeRef(object)); }
    // Appends; returns the entry's index.
    int AddDirect(T* object) { return Base::AddDirect(MakeRef(object)); }
    // The array becomes the count objects; false (nothing changed) for a
    // negative count or a null array with a positive count.
    [[nodiscard]] bool SetDirectArray(T* const* objects, int count)
    {
        if (count < 0 || (count > 0 && !objects))
            return false;
        this->mDirect.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            this->mDirect[static_cast<size_t>(i)] = MakeRef(objects[i]);
        return true;
    }
    // The objects of the direct array in order, null for gone ones.
    std::vector<T*> GetDirectObjects() const
    {
        std::vector<T*> objects;
        objects.reserve(this->mDirect.size());
        for (const Ref& ref : this->mDirect)
            objects.push_back(ref.Get());
        return objects;
    }
    // The first entry naming the object; -1 for null and when none does.
    int FindDirect(const T* object) const
    {
        if (!object)
            return -1;
        for (size_t i = 0; i < this->mDirect.size(); ++i)
            if (this->mDirect[i].Get() == object)
                return static_cast<int>(i);
        return -1;
    }
    // The object of mapped item; false (out untouched) when it has none.
    [[nodiscard]] bool GetItemValue(int item, T*& out) const
    {
        const int index = this->GetDirectIndexOfItem(item);
        if (index < 0)
            return false;
        out = this->mDirect[static_cast<size_t>(index)].Get();
        return true;
    }

protected:
    YMoxLayerElementObjects() = default;
    explicit YMoxLayerElementObjects(int reference) : Base(reference) {}
    ~YMoxLayerElementObjects() = default;
};

// Made from the scene objects' anchors (scene/YMoxObjectRef.h) in the source.
template <>
YWeakRef<YMoxMaterial> YMoxLayerElementObjects<YMoxMaterial>::MakeRef(YMoxMaterial* object);
template <>
YWeakRef<YMoxTexture> YMoxLayerElementObjects<YMoxTexture>::MakeRef(YMoxTexture* object);

// Materials; weak references to objects of the object manager.
class YMoxLayerElementMaterial final : public YMoxLayerElementObjects<YMoxMaterial> {
public:
    static constexpr int kKind = eMaterial;
    YMoxLayerElementMaterial() = default;
};

// Textures; weak references to objects of the object manager. Made with
// reference "IndexToDirect", blend mode "Translucent" and alpha 1.
class YMoxLayerElementTexture final : public YMoxLayerElementObjects<YMoxTexture> {
public:
    static constexpr int kKind = eTexture;
    enum EBlend : int {
        eTranslucent = 0,
        eAdd = 1,
        eModulate = 2,
        eModulate2 = 3,
        eMaxBlend = 4,
    };

    YMoxLayerElementTexture() : YMoxLayerElementObjects(eIndexToDirect) {}

    // "Translucent" for a value outside the table.
    static const char* GetBlendText(int blend);
    // The value of a text, or -1 when the table has no such text.
    static int FindBlend(const char* text);

    int GetBlendMode() const { return mBlend; }
    void SetBlendMode(int blend) { mBlend = blend; }
    double GetAlpha() const { return mAlpha; }
    void SetAlpha(double alpha) { mAlpha = alpha; }

    // Modes, texture references and indices; blend mode and alpha stay (the
    // layer's copy takes them too).
    using YMoxLayerElementObjects::Copy;

private:
    int mBlend = eTranslucent;
    double mAlpha = 1.0;
};

// Polygon group numbers.
class YMoxLayerElementPolygonGroup final : public YMoxLayerElementArray<int> {
public:
    static constexpr int kKind = ePolygonGroup;
    YMoxLayerElementPolygonGroup() = default;
};

// Texture coordinates (u, v).
class YMoxLayerElementUV final : public YMoxLayerElementArray<YVector2> {
public:
    static constexpr int kKind = eUV;
    YMoxLayerElementUV() = default;
};

// Vertex colours (red, green, blue, alpha).
class YMoxLayerElementVertexColor final : public YMoxLayerElementArray<YMoxColor> {
public:
    static constexpr int kKind = eVertexColor;
    YMoxLayerElementVertexColor() = default;
};
