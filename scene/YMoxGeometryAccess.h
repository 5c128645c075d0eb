// How the scene reads the materials, textures and video clips that a
// geometry's layers refer to, and the geometry's control points and pivot,
// without including the geometry layer.
//
// The merge collector (YMoxMergeCollector.h) lists, for every node whose
// attribute is a geometry (mesh, nurb or patch), the objects its layers'
// material and texture elements hold, and the clip that feeds each texture.
// Layers, elements, textures and clips are classes of the geometry layer,
// whose registration (RegisterGeometryLayer, run by YMoxInitialize) fills
// this record; until it does, no geometry shows a layer and the native
// writer refuses to write. The record is process-wide.
#pragma once

class YMoxNodeAttribute;
class YMoxObject;
class YMoxXMatrix;
class YVector4;

// Layer elements that hold scene objects, by their element type codes.
enum EMoxLayerObjectElement : int {
    eMoxLayerMaterials = 2,
    eMoxLayerTextures = 3,
};

// The reference mode in which a material or texture element counts the
// objects connected to the node instead of holding its own.
constexpr int kMoxLayerReferenceIndex = 1;

struct YMoxGeometryAccess {
    // The number of layers of a geometry attribute.
    int (*layerCount)(const YMoxNodeAttribute* geometry) = nullptr;
    // Whether the layer has an element of the kind (EMoxLayerObjectElement);
    // when it has, its reference mode and the length of its direct array.
    bool (*element)(const YMoxNodeAttribute* geometry, int layer, int kind, int* referenceMode,
                    int* count) = nullptr;
    // An entry of that direct array, which may be null.
    YMoxObject* (*elementObject)(const YMoxNodeAttribute* geometry, int layer, int kind, int index) = nullptr;
    // The video clip whose property set is the first source of the
    // texture's, while that connection exists; null otherwise.
    YMoxObject* (*textureVideo)(YMoxObject* texture) = nullptr;

    // The control points of a geometry attribute and their count (null and
    // 0 for none), read by the node limits accessor; null until the
    // geometry layer fills it.
    const YVector4* (*controlPoints)(const YMoxNodeAttribute* geometry, int* count) = nullptr;

    // A geometry's pivot matrix: read (false, the matrix untouched, for an
    // attribute that has none), replaced, and applied to the geometry's
    // points and normals (ApplyPivot). Used by the pivot conversion; null
    // until the geometry layer fills them, and then no geometry is moved.
    bool (*getPivot)(const YMoxNodeAttribute* geometry, YMoxXMatrix* pivot) = nullptr;
    void (*setPivot)(YMoxNodeAttribute* geometry, const YMoxXMatrix& pivot) = nullptr;
    void (*applyPivot)(YMoxNodeAttribute* geometry) = nullptr;

    // Copies a geometry attribute's contents into another of the same class
    // (mesh, nurb or patch) through that class's own copy: control points,
    // layers, clusters, shapes, pivot and what the class adds (polygons,
    // knots, counts). False, nothing copied, when either is not one of
    // those three or their classes differ. Used when a node is copied; null
    // until the geometry layer fills it, and then no geometry is copied.
    bool (*copyGeometry)(YMoxNodeAttribute* to, const YMoxNodeAttribute* from) = nullptr;

    // Whether the layer access above is filled.
    bool IsSet() const { return layerCount && element && elementObject && textureVideo; }
};

// The process-wide record; the geometry layer fills it.
YMoxGeometryAccess& GetGeometryAccess();
