// Conversion of a node's geometry into forms that simpler consumers accept.
//
// YMoxGeometryConverter triangulates meshes, tessellates patches and nurbs
// into triangle meshes (UVs per triangle corner, unit normals per point,
// blend shapes and skin clusters carried over), replaces a node's geometry
// by its triangulated form keeping the blend-shape animation of every take,
// makes a transposed copy of a nurb and converts patches to nurbs.
//
// Triangulation: every polygon of n >= 3 vertices becomes the n - 2
// triangles of TriangulatePolygonIndices (YGeometryMath.h), each with the
// polygon's layer-0 material and texture index ("ByPolygon" elements with
// indices; 0 otherwise, and for a polygon past the index array).
// Polygons of fewer than 3 vertices are left out; groups are not carried.
// Every copied element mapped per polygon or per polygon vertex (of every
// layer, and of every shape; the corners' UV indices among them) has its
// values, or its indices when they are referenced through them, taken
// from the source's for the triangles, so that every array matches the
// new polygons; an index the source lacks becomes -1.
//
// Tessellation: the surface evaluators (YSurfaceEvaluator.h,
// YNurbsSurfaceEvaluator.h) give a grid of nu x nv points, U fastest. A
// direction is closed when the patch's closed flag is set, or the nurb's
// form is periodic or closed. Every pair of neighbouring columns and rows
// is a cell (a closed direction adds the cell that wraps from the last
// column or row to the first), produced row by row, the wrapping ones last;
// cell A = (c, r), B = (c + 1, r), C = (c, r + 1), D = (c + 1, r + 1)
// gives the triangles A, C, B and B, C, D, and appends four UVs, one for
// each corner at its own parameters (TessellationParameter; the far side
// of a wrapping cell has parameter 1). Blend shapes are evaluated on the
// same grid. Skin clusters go through the evaluator's basis weights: the
// links of every new point are scaled to sum 1, a normalize-mode skin's
// weights to sum 1 per control point, and each new cluster (mode total one
// for a normalize-mode skin, the first cluster's mode otherwise) weighs a
// new point by the sum of |cluster weight x basis weight| over its control
// points.
//
// Every object made comes from the object manager and belongs to it; the
// sources are never changed. The work is linear in what is produced: the
// output arrays are sized once from the counts.
//
// Failures: a null source, a node without mesh, patch or nurb, a patch
// basis type outside 0..4, an order outside 2..4, control points that do
// not fill the U x V counts, fewer control points in a direction than its
// order, shapes whose points do not match their surface's, a patch type
// without a NURBS form (anything but Bezier, B-spline and linear), and
// whatever the evaluator refuses (steps, knots, grid size) answer null or
// false with the reason in the converter's error holder; nothing is made
// and nothing changed.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/YCompiler.h"
#include "kernel/YError.h"

class YMoxCluster;
class YMoxGeometry;
class YMoxMesh;
class YMoxNode;
class YMoxNodeAttribute;
class YMoxNurb;
class YMoxObjectManager;
class YMoxPatch;
class YSurfaceEvaluator;
class YWeightMap;

class YMoxGeometryConverter {
public:
    enum EError : int {
        eErrorNull = 0,
        eErrorNotGeometry,
        eErrorPatchType,
        eErrorOrder,
        eErrorCounts,
        eErrorCountBelowOrder,
        eErrorShapeSize,
        eErrorNoNurbsForm,
        eErrorEvaluator,
        eErrorCreate,
        eErrorNormalCount,
        eErrorPolygonVertex,
        eErrorCount
    };

    // Borrows the manager, which makes and owns every object converted.
    explicit YMoxGeometryConverter(YMoxObjectManager* manager);
    ~YMoxGeometryConverter();
    YMoxGeometryConverter(const YMoxGeometryConverter&) = delete;
    YMoxGeometryConverter& operator=(const YMoxGeometryConverter&) = delete;

    // A new mesh: the source's control points, layers, clusters, shapes and
    // pivot with its polygons triangulated.
    [[nodiscard]] YMoxMesh* TriangulateMesh(YMoxMesh* mesh);
    // New meshes tessellated from the surface (class comment).
    [[nodiscard]] YMoxMesh* TriangulatePatch(YMoxPatch* patch);
    [[nodiscard]] YMoxMesh* TriangulateNurb(YMoxNurb* nurb);
    // The node's mesh, patch or nurb is replaced by its triangulated form,
    // the shape curves of every take but the default one copied, keys
    // included, into the new geometry's channels; the old geometry is
    // destroyed. False, nothing changed, when there is nothing to convert.
    [[nodiscard]] bool TriangulateInPlace(YMoxNode* node);

    // A copy of the nurb; with flipUV, U and V exchanged (orders, counts,
    // steps, forms, knots, multiplicities) and the control points of the
    // surface and of its shapes transposed: new point c * v + r is old
    // point r * u + c (u, v the source's counts), and so are the values or
    // indices of every layer element mapped per control point (normals,
    // UVs, colours of the surface and of its shapes); with flipLinks, every
    // cluster index k below u * v becomes (k / u) + v * (k mod u), other
    // indices staying as they are.
    [[nodiscard]] YMoxNurb* FlipNurb(YMoxNurb* nurb, bool flipUV, bool flipLinks);

    // A nurb of the same surface: Bezier order 4 with clamped knots 0, 0, 0,
    // 0, 1, 1, 1, 2, ..., B-spline order 4 periodic with knots 0, 1, 2, ...,
    // linear order 2 with knots 0, 0, 1, ..., the last twice; a direction
    // that is not closed is open. Control points (w 1), layers, clusters,
    // shapes (w at or below 0 set to 1) and pivot are copied.
    [[nodiscard]] YMoxNurb* PatchToNurb(YMoxPatch* patch);
    // As TriangulateInPlace, with PatchToNurb, for a node holding a patch.
    [[nodiscard]] bool ConvertPatchToNurbInPlace(YMoxNode* node);

    // Gives every polygon vertex a control point of its own, when the
    // mesh has one normal per polygon vertex in its first normal layer:
    // point k becomes the point polygon vertex k named, polygon vertex k
    // names point k, and those normals become one per control point
    // ("ByVertice"); the other values mapped per control point (UVs,
    // colours, further normals) become those of the points the polygon
    // vertices named. Shapes are expanded alike (each needs the mesh's point
    // count and as many normals as polygon vertices); clusters are
    // replaced by clusters over the new points (a point takes its old
    // point's weight; a normalize-mode skin becomes total one). False,
    // nothing changed, for a mesh that does not qualify or a polygon
    // vertex naming no control point.
    [[nodiscard]] bool SplitMeshPerPolygonVertex(YMoxMesh* mesh);

    // Parameter of grid line index of count lines: index / count along a
    // closed direction, index / (count - 1) along an open one, 0 for an open
    // direction of a single line.
    static double TessellationParameter(int32_t index, int32_t count, bool closed);

    const YError& GetError() const { return mError; }

private:
    // A failure answered as false or as a null pointer.
    struct Failure {
        operator bool() const { return false; }
        template <class T>
        operator T*() const
        {
            return nullptr;
        }
    };

    // --- checks (YMoxGeometryConverter.cpp) ----------------------------------------
    // Records the code with the formatted text.
    Failure Fail(int code, const char* format, ...) Y_PRINTF_FORMAT(3, 4);
    // The grid counts against the control points, the orders of the
    // directions and the shapes; false with the reason.
    bool CheckGrid(YMoxGeometry& source, const char* kind, int32_t countU, int32_t countV, int32_t orderU,
                   int32_t orderV);

    // --- triangulation and node replacement (YMoxGeometryConverter.cpp) --------------
    YMoxMesh* NewMesh();
    void DestroyAttribute(YMoxNodeAttribute* attribute);
    // Replaces the node's attribute by the new one keeping the shape curves
    // of the takes after the default one; destroys the old attribute.
    void ReplaceAttribute(YMoxNode& node, YMoxGeometry& old, YMoxGeometry& fresh);

    // --- tessellation (YMoxGeometryConverterTessellate.cpp) ---------------------------
    // Evaluates the prepared evaluator into a new mesh (class comment).
    YMoxMesh* Tessellate(YMoxGeometry& source, YSurfaceEvaluator& evaluator, int32_t countU, int32_t countV);
    // The evaluator's reason recorded.
    Failure EvaluatorFailed(const YSurfaceEvaluator& evaluator);
    // Each source shape evaluated on the grid into a new shape of the mesh.
    bool TessellateShapes(YMoxGeometry& source, YMoxMesh& result, YSurfaceEvaluator& evaluator, int32_t countU,
                          int32_t countV);
    // The clusters (over the map's side 0) carried to the result's points
    // (side 1) as new clusters appended to the result.
    void ConvertClusters(const std::vector<YMoxCluster*>& clusters, YMoxGeometry& result, YWeightMap& map);
    YMoxCluster* NewClusterLike(YMoxCluster& source, int linkMode);
    static void BuildTessellatedMesh(YMoxMesh& mesh, int32_t nu, int32_t nv, bool closedU, bool closedV);

    YMoxObjectManager* mManager;    // borrowed
    YError mError;
    // Per-cluster accumulation of the cluster transfer, kept between
    // clusters (entries are reset after each).
    std::vector<double> mSums;
    std::vector<int32_t> mTouched;
};
