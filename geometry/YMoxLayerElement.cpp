/*
 * Translates layer element kinds and modes to and from the texts of the native file, edits an
 * element's index array within bounds, and builds the weak references to materials and textures.
 * The text functions share two table lookups that treat unknown input differently: a number
 * outside the table gets the first text, while an unknown text gets -1, or 0 for a kind.
 */
#include "geometry/YMoxLayerElement.h"

#include <cstring>

#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectRef.h"

namespace {

// The texts the native file stores; each table's first text is the one a
// value outside it answers.
constexpr const char* kKindKeywords[] = {
    "LayerElementNormal",   "LayerElementMaterial", "LayerElementTexture",
    "LayerElementPolygonGroup", "LayerElementUV",   "LayerElementColor",
};
// A text's position is its mode's number, so reordering a table or inserting into it changes what
// stored files mean.
constexpr const char* kMappingTexts[] = {
    "NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon", "AllSame",
};
constexpr const char* kReferenceTexts[] = {"Direct", "Index", "IndexToDirect"};
constexpr const char* kBlendTexts[] = {"Translucent", "Add", "Modulate", "Modulate2", "MaxBlend"};

template <size_t N>
const char* TextOf(const char* const (&table)[N], int value)
{
    return value >= 0 && value < static_cast<int>(N) ? table[value] : table[0];
}

template <size_t N>
int ValueOf(const char* const (&table)[N], const char* text)
{
    // The comparison is exact, case included: "ByPolygon" answers 3 and "bypolygon" -1.
    if (!text)
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(table[i], text) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

const char* YMoxLayerElement::GetKindKeyword(int kind)
{
    // Kinds start at 1 and the table at 0: kind 3 reads entry 2, "LayerElementTexture". Unlike the
    // mode texts there is no fallback, so callers must expect null.
    return kind >= eNormal && kind <= eVertexColor ? kKindKeywords[kind - eNormal] : nullptr;
}

int YMoxLayerElement::FindKindOfKeyword(const char* keyword)
{
    const int position = ValueOf(kKindKeywords, keyword);
    // "LayerElementUV" is found at position 4 and answers kind 5; 0 is no kind and marks an
    // unknown keyword.
    return position < 0 ? 0 : position + eNormal;
}

const char* YMoxLayerElement::GetMappingText(int mapping) { return TextOf(kMappingTexts, mapping); }

const char* YMoxLayerElement::GetReferenceText(int reference) { return TextOf(kReferenceTexts, reference); }

int YMoxLayerElement::FindMapping(const char* text) { return ValueOf(kMappingTexts, text); }

int YMoxLayerElement::FindReference(const char* text) { return ValueOf(kReferenceTexts, text); }

int YMoxLayerElement::GetIndexAt(int position) const
{
    // A stored -1 looks the same as a position out of range.
    return position >= 0 && position < GetIndexCount() ? mIndices[position] : -1;
}

bool YMoxLayerElement::SetIndexAt(int position, int index)
{
    if (position < 0 || position >= GetIndexCount())
        return false;
    mIndices[position] = index;
    return true;
}

int YMoxLayerElement::AddIndex(int index)
{
    // The value is stored unchecked against any direct array.
    mIndices.push_back(index);
    return GetIndexCount() - 1;
}

bool YMoxLayerElement::SetIndexArray(const int* indices, int count)
{
    // Checked before the assignment, so a refused call leaves the old indices in place. A null
    // pointer passes only with count 0.
    if (!IsItemCount(count) || (count > 0 && !indices))
        return false;
    mIndices.assign(indices, indices + count);
    return true;
}

bool YMoxLayerElement::ResizeIndexArray(int count)
{
    if (!IsItemCount(count))
        return false;
    // Positions gained by growing hold 0, which reads as a real index and not as unset.
    mIndices.resize(static_cast<size_t>(count));
    return true;
}

bool YMoxLayerElement::ReserveIndexArray(int count)
{
    if (!IsItemCount(count))
        return false;
    // Only capacity changes; GetIndexCount stays as it was, so SetIndexAt still refuses the
    // reserved positions.
    mIndices.reserve(static_cast<size_t>(count));
    return true;
}

const char* YMoxLayerElementTexture::GetBlendText(int blend) { return TextOf(kBlendTexts, blend); }

int YMoxLayerElementTexture::FindBlend(const char* text) { return ValueOf(kBlendTexts, text); }

namespace {

// The reference to an object whose scene-object base comes through its
// kind's record, as the layer container finds it (the plain base before
// the geometry layer filled the record).
template <class T, class Record>
YWeakRef<T> RefThrough(const Record& record, T* object)
{
    if (!object)
        return YWeakRef<T>();
    // The anchor is taken from the scene-object base, while the reference keeps the typed pointer;
    // the plain cast needs the complete types included above.
    YMoxObject* base = record.asObject ? record.asObject(object) : static_cast<YMoxObject*>(object);
    return YWeakRef<T>(object, GetObjectAnchor(base));
}

} // namespace

template <>
YWeakRef<YMoxMaterial> YMoxLayerElementObjects<YMoxMaterial>::MakeRef(YMoxMaterial* object)
{
    return RefThrough(GetObjectFactories().material, object);
}

template <>
YWeakRef<YMoxTexture> YMoxLayerElementObjects<YMoxTexture>::MakeRef(YMoxTexture* object)
{
    return RefThrough(GetObjectFactories().texture, object);
}
