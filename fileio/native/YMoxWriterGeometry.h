// The geometry steps both native writers take alike: points through the
// pivot, the polygon-vertex index, the surface fields of nurbs and patches
// (and the transposed copy a nurb is written from), and blend shapes.
//
// Arrays go out through the field file's value writer, many values per room
// check, since a mesh of many polygons makes this a writer's busiest path.
// A polygon whose entries name no control point is left out of
// "PolygonVertexIndex" (it would misplace every later polygon on reading);
// KeptItems then tells the arrays mapped by polygon or polygon vertex which
// of their entries still have a polygon to belong to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

class YMoxGeometry;
class YMoxGeometryBase;
class YMoxMesh;
class YMoxNurb;
class YMoxObjectManager;
class YMoxPatch;

namespace moxgeometrywriter {

// The affine part of a pivot: x' = x*m[0] + y*m[1] + z*m[2] + m[3].
struct Pivot {
    double m[4][3];

    explicit Pivot(const YMoxXMatrix& matrix)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = matrix.Get(r, c);
    }
    double Linear(const YVector4& p, int c) const { return p.x * m[0][c] + p.y * m[1][c] + p.z * m[2][c]; }
    double Point(const YVector4& p, int c) const { return Linear(p, c) + m[3][c]; }
};

// Records of N doubles each, component c of record i being get(i, c),
// written as the values of the open field: a batch of records per room
// check of the value writer, record by record where the room runs out (or
// in an ASCII file, which has no room to hand out).
template <int N, class Get>
void PutDoubleRecords(YMoxFieldFile& file, int count, Get get)
{
    constexpr int kBatch = 256;
    constexpr size_t kRecordBytes = 9 * N; // type letter and eight bytes per double
    YMoxValueWriter out(file);
    int i = 0;
    while (i < count) {
        const int batch = std::min(count - i, kBatch);
        if (unsigned char* at = out.Room(static_cast<size_t>(batch) * kRecordBytes)) {
            for (const int end = i + batch; i < end; ++i)
                for (int c = 0; c < N; ++c)
                    at = YMoxValueWriter::PutDouble(at, get(i, c));
            out.Commit(at, static_cast<uint32_t>(batch * N));
            continue;
        }
        for (int c = 0; c < N; ++c)
            out.Double(get(i, c));
        ++i;
    }
}

template <int N, class Get>
void WriteDoubleRecords(YMoxFieldFile& file, const char* name, int count, Get get)
{
    file.FieldWriteBegin(name);
    PutDoubleRecords<N>(file, count, get);
    file.FieldWriteEnd();
}

// A field of count ints, value i being get(i).
template <class Get>
void WriteInts(YMoxFieldFile& file, const char* name, int count, Get get)
{
    file.FieldWriteBegin(name);
    {
        YMoxValueWriter out(file);
        for (int i = 0; i < count; ++i)
            out.Int(get(i));
    }
    file.FieldWriteEnd();
}

void WriteIntArray(YMoxFieldFile& file, const char* name, const int* values, int count);
void WriteIntPair(YMoxFieldFile& file, const char* name, int first, int second);

// The geometry's control points through its pivot: x, y, z each, and with
// weights the point's weight (1 for one never set).
void WritePoints(YMoxFieldFile& file, const char* name, const YMoxGeometry& geometry, bool withWeights);

// The positions of the polygons and of their polygon vertices that
// "PolygonVertexIndex" keeps, in order; empty while none is left out.
struct KeptPolygons {
    bool leftOut = false;
    std::vector<int> polygons;
    std::vector<int> polygonVertices;

    void Clear()
    {
        leftOut = false;
        polygons.clear();
        polygonVertices.clear();
    }
};

// Notes in kept whether the mesh has polygons that are empty or name a
// point that is not there and, when it has, which polygons and polygon
// vertices are kept.
void NoteKeptPolygons(const YMoxMesh& mesh, KeptPolygons& kept);

// "PolygonVertexIndex": each kept polygon's entries, its last one stored as
// its bitwise complement, which closes a polygon on reading.
void WritePolygonVertexIndex(YMoxFieldFile& file, const YMoxMesh& mesh);

// The items of an array mapped by polygon (or polygon vertex) that are
// written: all count of them, or, while polygons are left out, those of the
// kept polygons (polygon vertices) below count. Any other mapping keeps all.
class KeptItems {
public:
    KeptItems(int mapping, bool perItem, int count, const KeptPolygons& kept);
    int Count() const { return mCount; }
    int At(int i) const { return mKept ? (*mKept)[static_cast<size_t>(i)] : i; }

private:
    const std::vector<int>* mKept = nullptr;
    int mCount;
};

// A nurb's surface fields from "SurfaceDisplay" to the knot vectors.
void WriteNurbSurface(YMoxFieldFile& file, const YMoxNurb& nurb);
// A patch's surface fields from "SurfaceDisplay" to "Points"; a type
// without a name writes unknownType, or no value when that is null.
void WritePatchSurface(YMoxFieldFile& file, const YMoxPatch& patch, const char* unknownType);

// The surface a nurb is written from: a transposed or remapped copy made
// by a geometry converter when the nurb asks for either, destroyed with
// this; else (or when the converter refuses) the nurb itself.
class NurbToWrite {
public:
    NurbToWrite(YMoxObjectManager* manager, YMoxNurb& nurb);
    ~NurbToWrite();
    NurbToWrite(const NurbToWrite&) = delete;
    NurbToWrite& operator=(const NurbToWrite&) = delete;
    YMoxNurb& Get() const { return mCopy ? *mCopy : mNurb; }

private:
    YMoxObjectManager* mManager; // borrowed
    YMoxNurb& mNurb;
    YMoxNurb* mCopy = nullptr; // the manager's, destroyed through it
};

// A "Shape" record: the changed points as offsets from the base through
// the pivot's linear part and, for a mesh, the normal offsets.
void WriteShape(YMoxFieldFile& file, const YMoxGeometry& base, const YMoxGeometryBase& shape, const char* name,
                bool isMesh);

} // namespace moxgeometrywriter
