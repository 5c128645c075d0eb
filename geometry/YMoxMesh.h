// The polygon mesh: control points, polygons that list them, and layer 0's
// normals, materials, textures and texture coordinates.
//
// YMoxMesh adds to its geometry base the polygon records and one contiguous
// array of polygon-vertex entries (control-point indices, polygon after
// polygon), a builder (BeginPolygon, AddPolygon, EndPolygon) that also
// records per-polygon material and texture indices and per-vertex UV
// indices in layer 0, accessors of those layer-0 elements, vertex normals,
// and the operations that split control points so that each polygon vertex
// has its own (normals by control point) and merge them back.
//
// The object manager makes and owns meshes (CreateMesh). Polygon entries
// are stored as given: a reader may add polygons before it knows the
// points. Every operation that follows an entry to a control point checks
// it: an entry out of range is never read or written through; the polygon
// holding it is skipped, or the call refused, and the error holder says
// which polygon and which entry. The whole-mesh operations are linear in
// the points and polygon vertices (the duplicate search hashes the points'
// cells instead of comparing all pairs) and allocate in bulk.
//
// Sources: YMoxMesh.cpp (building, reading, layer-0 elements, copy),
// YMoxMeshNormals.cpp (vertex normals, normal split), YMoxMeshMerge.cpp
// (duplicate search and merge).
#pragma once

#include <vector>

#include "geometry/YMoxGeometry.h"
#include "kernel/YVector.h"

class YMoxLayer;
class YMoxLayerElementNormal;
class YMoxLayerElementUV;

// One entry of a normal split table: a polygon vertex, the control point it
// uses after the split, and its normal.
struct YMoxNormalSplitRecord {
    int polygonVertex = 0;
    int newIndex = 0;
    YVector4 normal;
};

// The records of BuildNormalSplitTable, grouped by the control point the
// polygon vertex used: the records of point i are records[start[i]] up to
// records[start[i + 1]], in polygon-vertex order. Kept in two flat arrays
// (one group per control point would be a million small allocations).
struct YMoxNormalSplitTable {
    std::vector<int> start;
    std::vector<YMoxNormalSplitRecord> records;

    int GetPointCount() const { return start.empty() ? 0 : static_cast<int>(start.size()) - 1; }
    void Clear()
    {
        start.clear();
        records.clear();
    }
};

class YMoxMesh : public YMoxGeometry {
public:
    // Extent of one polygon in the polygon-vertex array.
    struct Polygon {
        int first = 0; // its first entry
        int size = 0;  // its vertex count
        int group = -1; // the group given to BeginPolygon; -1 for none
    };

    // Layer-0 element modes the convenience setters take (the element
    // mapping codes of YMoxLayerElement).
    enum EMode : int {
        eModeByVertice = 1,
        eModeByPolygonVertex = 2,
        eModeByPolygon = 3,
        eModeAllSame = 4,
    };

    // Empty: no polygons, control points or layers.
    explicit YMoxMesh(YMoxObjectManager* manager);
    ~YMoxMesh() override;

    int GetAttributeType() const override;
    // "Mesh".
    YString GetTypeName() const override;
    // Empty.
    YStringList GetTypeFlags() const override;

    // Empties polygons, polygon vertices and control points and destroys
    // every layer.
    void Reset();
    // Control points, layers, clusters, shapes and pivot (CopyGeometry),
    // then polygons and polygon vertices become copies of the other's.
    // Copying a mesh onto itself changes nothing.
    YMoxMesh& Copy(const YMoxMesh& other);

    // --- building -------------------------------------------------------------------
    // Opens a polygon after the last one. Layer 0 is made when missing. A
    // material element "ByPolygon" with reference "Index" or
    // "IndexToDirect" gets one index per polygon, material the new one's;
    // without a material element, the first polygon of the mesh given a
    // material (not -1) makes an empty one ("NoMappingInformation",
    // "Direct"). Textures likewise (a texture element made here has the
    // texture element's defaults). -1 means none throughout.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1);
    // Appends the control-point index to the open polygon and answers its
    // new size. A uv other than -1 is stored for the new polygon vertex
    // when layer 0's UV element is "ByPolygonVertex" with "IndexToDirect"
    // (an empty UV element is made when missing). Refused with -1 (error
    // holder: "no polygon begun") before the first BeginPolygon: there is
    // no polygon to grow.
    int AddPolygon(int index, int uv = -1);
    // Nothing: a polygon ends where the next begins.
    void EndPolygon() {}
    // Room for polygonCount polygons and vertexCount polygon vertices in
    // all, and for the layer-0 indices the builder records for them, so
    // that building up to those counts allocates nothing more. False, the
    // polygons unchanged (error holder), for a count outside
    // 0..kMaxGeometryItemCount.
    [[nodiscard]] bool ReservePolygons(int polygonCount, int vertexCount);

    // --- reading polygons ----------------------------------------------------------
    int GetPolygonCount() const { return static_cast<int>(mPolygons.size()); }
    // The polygon's vertex count; -1 out of range.
    int GetPolygonSize(int polygon) const;
    // The polygon's group; -1 out of range.
    int GetPolygonGroup(int polygon) const;
    // Sets the polygon's group; false out of range.
    [[nodiscard]] bool SetPolygonGroup(int polygon, int group);
    // The polygon's first entry in the polygon-vertex array; -1 out of range.
    int GetPolygonVertexIndex(int polygon) const;
    // The control-point index of the polygon's vertex; -1 when either is
    // out of range.
    int GetPolygonVertex(int polygon, int vertex) const;
    // Sets the control-point index of the entry at position in the
    // polygon-vertex array; false out of range.
    [[nodiscard]] bool SetPolygonVertexAt(int position, int index);
    int GetPolygonVertexCount() const { return static_cast<int>(mPolygonVertices.size()); }
    // The first polygon-vertex entry; null when there is none.
    const int* GetPolygonVertices() const { return mPolygonVertices.empty() ? nullptr : mPolygonVertices.data(); }
    // The normal of the polygon's vertex in layer 0: its own normal when
    // the normals are "ByPolygonVertex", its control point's when they are
    // "ByVertice" (also the polygon's for "ByPolygon", the one for
    // "AllSame"), through the index array for "IndexToDirect". False (out
    // untouched) when polygon or vertex is out of range, there are no
    // normals, or the entry it names lies outside the arrays.
    [[nodiscard]] bool GetPolygonVertexNormal(int polygon, int vertex, YVector4& out) const;

    // --- texture coordinates of layer 0 ----------------------------------------------
    // Layer 0 and its UV element (made "NoMappingInformation", "Direct"
    // when missing) get count UVs (0, 0); the modes stay. False (nothing
    // changed, error holder) for a count outside 0..kMaxGeometryItemCount.
    [[nodiscard]] bool InitTextureUV(int count);
    // Appends to the UV element and answers the UV's index; -1 (nothing
    // added) without layer 0 or a UV element.
    int AddTextureUV(const YVector2& uv);
    // The first UV; null without element or UVs.
    const YVector2* GetTextureUV() const;
    int GetTextureUVCount() const;
    // Layer 0 and its UV element made when missing, both of its arrays
    // emptied; mode eModeByVertice: "ByVertice", "Direct";
    // eModeByPolygonVertex: "ByPolygonVertex", "IndexToDirect";
    // eModeAllSame: "AllSame", "Direct"; any other: "NoMappingInformation",
    // "Direct".
    void InitTextureUVIndices(int mode);
    // The UV element's mapping when it is eModeByVertice or
    // eModeByPolygonVertex, else 0.
    int GetTextureUVMappingMode() const;
    // The UV index of the polygon's vertex when the UV element is
    // "ByPolygonVertex" with "IndexToDirect" and holds one; else -1.
    int GetTextureUVIndex(int polygon, int vertex) const;
    // Stores the UV index of the polygon's vertex under the same modes,
    // growing the index array (with 0) to the polygon-vertex count; false
    // (nothing changed) otherwise or out of range.
    [[nodiscard]] bool SetTextureUVIndex(int polygon, int vertex, int index);

    // --- materials and textures of layer 0 ---------------------------------------
    // Layer 0 and its material element made when missing; reference
    // "IndexToDirect", index array emptied. eModeByVertice: "ByVertice"
    // with one index (0) per control point, or nothing more without
    // control points; eModeByPolygon: "ByPolygon", filled by BeginPolygon;
    // any other: "AllSame" with one index (0). Answers the index count.
    int InitMaterialIndices(int mode);
    // The index array's first entry when the reference is "Index" or
    // "IndexToDirect" and it has one; else null.
    const int* GetMaterialIndices() const;
    // The material element's mapping; 0 without one.
    int GetMaterialMappingMode() const;
    // As InitMaterialIndices for the texture element: eModeByPolygon
    // "ByPolygon", any other "AllSame" with one index (0). Answers the
    // index count.
    int InitTextureIndices(int mode);
    const int* GetTextureIndices() const;
    // The texture element's mapping when it is eModeByPolygon or
    // eModeAllSame, else 0.
    int GetTextureMappingMode() const;

    // --- normals of layer 0 ---------------------------------------------------------
    // The normal element's mapping when it is eModeByVertice or
    // eModeByPolygonVertex, else eModeByVertice (also without one).
    int GetNormalsMappingMode() const;
    // Sets that mapping when the element exists and mode is one of the two.
    void SetNormalsMappingMode(int mode);
    // One normal per control point ("ByVertice", "Direct"): the average of
    // the cross products of the two edges at each of its polygon vertices,
    // scaled to length 1, w 1; (0, 0, 0, 1) for a point no polygon uses.
    // Counter-clockwise (clockwise false) makes the triangle (0,0,0),
    // (1,0,0), (0,1,0) face +z. A polygon with an entry outside the
    // control points adds nothing; false then (the error holder names the
    // first such polygon), the other normals computed all the same.
    [[nodiscard]] bool ComputeVertexNormals(bool clockwise = false);
    // True when layer 0 has normals and one of them, in order, lies within
    // 0.01 of the counter-clockwise normal computed for its control point.
    bool CheckIfVertexNormalsCCW();

    // --- patch grid ------------------------------------------------------------------
    // The grid of the patch a mesh was made from, kept for writers that
    // store it: counts, extended counts and steps per direction (signed,
    // as stored), closing and top capping. All zero and false otherwise.
    struct PatchGrid {
        int uCount = 0;
        int vCount = 0;
        int uExtendedCount = 0;
        int vExtendedCount = 0;
        int uStep = 0;
        int vStep = 0;
        bool uClosed = false;
        bool vClosed = false;
        bool uTopCap = false;
        bool vTopCap = false;
    };
    const PatchGrid& GetPatchGrid() const { return mPatchGrid; }
    void SetPatchGrid(const PatchGrid& grid) { mPatchGrid = grid; }

    // --- splitting and merging control points -----------------------------------------
    // Unless skip, the table is rebuilt: for each polygon vertex, in
    // polygon-vertex order, a record in the group of its control point i
    // with its normal and the point it will use: i for the first vertex
    // using i, the next free index past the control points otherwise.
    // Vertices naming no control point get no record; false then (error
    // holder).
    [[nodiscard]] bool BuildNormalSplitTable(YMoxNormalSplitTable& table, bool skip = false);
    // Gives every record after the first of each group a control point of
    // its own: a copy of the point with the record's normal, used by the
    // record's polygon vertex; normals are one per control point after it.
    // Clusters and shapes follow: a cluster's pair (i, weight) gains a
    // pair (new index, weight) for each new copy of i; a shape's point and
    // normal i are copied to each new index (shapes grow to the new
    // count). Refused (false, nothing changed, error holder) for a table
    // that does not fit this mesh's points and polygon vertices (a record
    // naming a polygon vertex of another point included). Cluster
    // pairs naming no control point are not followed (error holder).
    [[nodiscard]] bool SplitControlPointsByNormal(const YMoxNormalSplitTable& table);
    // Unless skip: map gets one entry per control point, the index of the
    // first earlier point equal to it (x, y, z within 1e-6) or its own
    // index. Without scanAll only the points before the first duplicate
    // are matched against; with it, every earlier point. True when a
    // duplicate was found.
    bool FindDuplicateControlPoints(std::vector<int>& map, bool skip = false, bool scanAll = false) const;
    // Undoes a split whose duplicates are the tail of the control points:
    // every polygon vertex takes the normal of its control point ("ByPolygonVertex"),
    // then uses the point the map names, and the points from the first
    // duplicate on are removed, from clusters (their pairs) and shapes
    // (their points and normals) too. Refused (false, nothing changed, error
    // holder) for a map that is not one entry per control point, or whose
    // entries from the first duplicate on do not name a point before it.
    // A map without duplicates changes nothing.
    [[nodiscard]] bool MergeDuplicateControlPoints(const std::vector<int>& map);

private:
    // Layer 0, made when the mesh has none.
    YMoxLayer* Layer0();
    const YMoxLayer* FindLayer0() const;
    YMoxLayerElementUV* Layer0UVs(bool make);
    const YMoxLayerElementNormal* Layer0Normals() const;
    // The polygon's checked position of its vertex; -1 out of range.
    int PositionOf(int polygon, int vertex) const;
    // The layer-0 normal of the polygon vertex at position (of polygon);
    // false without one.
    bool NormalAtPosition(const YMoxLayerElementNormal* normals, int polygon, int position, YVector4& out) const;
    // Index of the first polygon with an entry outside the control points
    // (polygons from `from` on), or -1.
    int FirstPolygonOutOfRange(int from) const;
    // Records "Polygon p names control point i past the n control points."
    void ReportPolygonOutOfRange(int polygon, const char* what);
    void ReportFailure(const char* text);
    // The per-control-point sums of the edge cross products and the counts
    // of vertices that added to them; false when a polygon was skipped
    // (skipped set to the first one).
    bool SumVertexNormals(bool clockwise, std::vector<YVector4>& sums, std::vector<int>& counts,
                          int& skipped) const;

    // The steps of the split and the merge that carry clusters and shapes
    // along (YMoxMeshNormals.cpp, YMoxMeshMerge.cpp).
    void SplitClusters(const YMoxNormalSplitTable& table);
    void SplitShapes(const YMoxNormalSplitTable& table, int newCount);
    // Every polygon vertex takes its current normal (the normals become
    // "ByPolygonVertex" values) and the point the map names.
    void MergeNormalsAndVertices(const std::vector<int>& map);
    void MergeClusters(int first);
    void MergeShapes(int first);

    std::vector<Polygon> mPolygons;
    std::vector<int> mPolygonVertices;
    PatchGrid mPatchGrid;
};
