// The building part of the OBJ reader: surfaces, normals, welding and the
// nodes of the scene.
#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/geometry/YMoxReaderObj.h"
#include "formats/geometry/YObjFormat.h"
#include "formats/geometry/YObjText.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

using objtext::NextWord;

namespace {

// Vertex keys hashed under the process key: no file can crowd them into
// one bucket.
struct KeyHash {
    YHashKey key = ProcessHashKey();
    size_t operator()(const YMoxReaderObj::VertexKey& k) const
    {
        // Copied into an int array so that exactly the three values operator== compares are
        // hashed.
        const int values[3] = {k.position, k.uv, k.normal};
        return static_cast<size_t>(KeyedHash(key, values, sizeof(values)));
    }
};

// The points welding has made, found again by key. Each position heads a
// short chain of the points made from it, so most keys are found by two
// array reads; a position whose chain reaches kChainLimit (a file pairing
// one position with many normals or UVs) sends its further keys to a
// keyed hash, so no file makes the search quadratic.
class WeldIndex {
public:
    using VertexKey = YMoxReaderObj::VertexKey;
    static constexpr int kChainLimit = 16;

    // Positions are 0 .. positions - 1; room for `points` points.
    WeldIndex(size_t positions, size_t points) : mHead(positions, -1), mLength(positions, 0)
    {
        mNext.reserve(points);
        mKeys.reserve(points);
    }

    // The point made for the key, or -1.
    int Find(const VertexKey& key) const
    {
        // The key must hold a real position: -1 would turn into a huge index here.
        const size_t position = static_cast<size_t>(key.position);
        for (int m = mHead[position]; m >= 0; m = mNext[static_cast<size_t>(m)])
            if (mKeys[static_cast<size_t>(m)] == key)
                return m;
        // While the chain is below the limit, Add has sent nothing of this position to mCrowded,
        // so the miss is final and no hash is computed.
        if (mLength[position] < kChainLimit)
            return -1;
        const auto found = mCrowded.find(key);
        return found == mCrowded.end() ? -1 : found->second;
    }
    // Point m (the next one: 0, 1, ...) was made for the key.
    void Add(const VertexKey& key, int m)
    {
        // m must equal the number of points added so far, because mKeys and mNext are indexed by
        // it. Points 0 and 3 made from position 7 leave mHead[7] = 3, mNext[3] = 0 and mNext[0] =
        // -1, so Find meets the latest point first.
        const size_t position = static_cast<size_t>(key.position);
        mKeys.push_back(key);
        if (mLength[position] < kChainLimit) {
            mNext.push_back(mHead[position]);
            mHead[position] = m;
            ++mLength[position];
        } else {
            // This point is in no chain; the entry keeps mNext in step with mKeys, so that later
            // points land at their own index.
            mNext.push_back(-1);
            mCrowded.emplace(key, m);
        }
    }

private:
    std::vector<int> mHead;      // per position: its latest point, or -1
    std::vector<int> mLength;    // per position: points in its chain
    std::vector<int> mNext;      // per point: the next of its chain, or -1
    std::vector<VertexKey> mKeys; // per point: its key
    std::unordered_map<VertexKey, int, KeyHash> mCrowded;
};

} // namespace

// Gives the unit normal of the plane through three corners, by the order they are listed in:
// (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the last two turns it round. w is cleared
// because the result is a direction, not a point.
YVector4 YMoxReaderObj::FaceNormal(const YVector4& p0, const YVector4& p1, const YVector4& p2)
{
    YVector4 normal = (p1 - p0).CrossProduct(p2 - p0);
    normal.Normalize();
    normal.w = 0.0;
    return normal;
}

// --- surfaces -------------------------------------------------------------------------

bool YMoxReaderObj::ReadSurface(std::string_view rest, objtext::LineReader& lines)
{
    // The surface takes the curve type, degrees and material in force at its "surf" line; later
    // lines that change them do not affect it.
    Surface surface;
    surface.curveType = mCurveType;
    surface.rational = mRational;
    surface.degreeU = mDegreeU;
    surface.degreeV = mDegreeV;
    surface.material = mCurrentSlot;
    // The four parameter-range values, then the control points.
    double range[4];
    // A bad word only clears this flag instead of returning, because the rest of the block still
    // has to be taken off the line reader.
    bool usable = true;
    // The range values are only checked for being numbers; the knots come from the "parm" lines
    // below.
    for (double& value : range)
        usable = usable && objtext::ParseNumber(NextWord(rest), value);
    for (std::string_view word = NextWord(rest); usable && !word.empty(); word = NextWord(rest)) {
        long long position = 0, uv = 0, normal = 0;
        usable = ParseVertexRef(word, position, uv, normal);
        // Resolved against the positions read so far. A reference that gives no valid index is
        // left out, which shortens the list BuildSurface compares with the surface's sizes.
        const int index = ResolveIndex(position, mPositions.size());
        if (index >= 0)
            surface.points.push_back(index);
    }
    std::string_view line;
    // Runs for unusable surfaces too: otherwise Dispatch would get the "parm" and "end" lines as
    // keywords of their own.
    while (lines.Next(line)) {
        std::string_view tail = line;
        const std::string_view keyword = NextWord(tail);
        if (keyword == objformat::kEnd)
            break;
        if (keyword != objformat::kParameter)
            continue;
        const std::string_view direction = NextWord(tail);
        // A direction other than u or v gives null, and the loop below then skips its values.
        // Several "parm" lines for one direction are joined in file order.
        std::vector<double>* values =
            direction == "u" ? &surface.uParameters : (direction == "v" ? &surface.vParameters : nullptr);
        double value = 0.0;
        for (std::string_view word = NextWord(tail); values && !word.empty(); word = NextWord(tail))
            if (objtext::ParseNumber(word, value))
                values->push_back(value);
    }
    if (!usable || surface.curveType != objformat::kCurveTypeBSpline || !surface.rational)
        return true; // not a rational B-spline: left out, as before
    YMoxNurb* nurb = BuildSurface(surface);
    if (!nurb) {
        // A surface that does not fit costs only itself: the method still returns true, and
        // reading goes on.
        Report("Surfaces whose control points or parameters do not fit their degrees were dropped");
        return true;
    }
    // The node goes straight under the root while the file is still being parsed, so it is never a
    // child of the reference node BuildScene makes later. Its name is taken from mNodeNames first,
    // so a mesh of the same group gets a different one.
    YMoxNode* node = GetManager()->CreateNode(mNodeNames.MakeUnique(mGroupName).c_str());
    if (!node || !mScene->GetRootNode()->AddChild(node)) {
        // The nurb is not yet attached to a node here, so it has to be destroyed by itself.
        static_cast<void>(GetManager()->DestroyNodeAttribute(nurb));
        if (node)
            static_cast<void>(GetManager()->DestroyNode(node, true));
        return true;
    }
    node->SetNodeAttribute(nurb);
    return true;
}

YMoxNurb* YMoxReaderObj::BuildSurface(const Surface& surface)
{
    // The OBJ's v direction is the nurb's U direction.
    const long long nU = static_cast<long long>(surface.vParameters.size()) - surface.degreeV - 1;
    // A B-spline has as many knots as control points plus degree plus one, solved here for the
    // points: 8 knots at degree 3 leave 4. The 64-bit type lets a large degree give a negative
    // count, which the next check refuses.
    const long long nV = static_cast<long long>(surface.uParameters.size()) - surface.degreeU - 1;
    // Also keeps the index arithmetic of the copy loop in range: both sizes are at least 1, and
    // their product is exactly the number of points read.
    if (nU < 1 || nV < 1 ||
        nU * nV != static_cast<long long>(surface.points.size()))
        return nullptr;
    auto* nurb = static_cast<YMoxNurb*>(GetManager()->CreateNurb());
    if (!nurb)
        return nullptr;
    // The order is the degree plus one. The knot counts must match those of the file, because the
    // two copies below write as many values as the file had into arrays the nurb has sized.
    if (!nurb->SetOrder(surface.degreeV + 1, surface.degreeU + 1) ||
        !nurb->InitControlPoints(static_cast<int>(nU), YMoxNurb::eOpen, static_cast<int>(nV), YMoxNurb::eOpen) ||
        nurb->GetUKnotCount() != static_cast<int>(surface.vParameters.size()) ||
        nurb->GetVKnotCount() != static_cast<int>(surface.uParameters.size())) {
        static_cast<void>(GetManager()->DestroyNodeAttribute(nurb));
        return nullptr;
    }
    nurb->SetStep(3, 3);
    std::copy(surface.vParameters.begin(), surface.vParameters.end(), nurb->GetUKnotVector());
    std::copy(surface.uParameters.begin(), surface.uParameters.end(), nurb->GetVKnotVector());
    YVector4* points = nurb->GetControlPoints();
    const int count = static_cast<int>(surface.points.size());
    // The file lists points with its u running fastest, while the nurb's array has its U, the
    // file's v, running fastest. With nU = 2 and nV = 3, point 4 is at v = 4 / 3 = 1 and u = 4 % 3
    // = 1, and goes to 1 + 2 * 1 = 3.
    for (int i = 0; i < count; ++i)
        points[i / nV + nU * (i % nV)] = mPositions[surface.points[i]];
    if (surface.material >= 0) {
        const Slot& slot = mSlots[surface.material];
        nurb->AddMaterial(slot.material, 0);
        if (slot.texture) {
            slot.texture->SetSwapUV(true);
            nurb->AddTexture(slot.texture, 0);
        }
    }
    return nurb;
}

// --- normals --------------------------------------------------------------------------

void YMoxReaderObj::ComputeNormals(Group& group)
{
    // One normal per polygon, from its first three corners, so every polygon must have at least
    // three keys. They serve as the flat normals and as the terms of the smooth sums.
    std::vector<YVector4> faceNormals(group.polygons.size());
    for (size_t p = 0; p < group.polygons.size(); ++p) {
        const Polygon& polygon = group.polygons[p];
        const VertexKey* keys = &group.keys[polygon.first];
        faceNormals[p] = FaceNormal(mPositions[keys[0].position], mPositions[keys[1].position],
                                    mPositions[keys[2].position]);
    }
    // Smoothing group 0: one flat normal per polygon lacking one.
    // Others: uses of a position, sorted by (smoothing group, position).
    struct Use {
        // One corner of a polygon in a smoothing group: polygon indexes faceNormals, and key
        // indexes group.keys.
        int smoothing;
        int position;
        int polygon;
        int key;
    };
    std::vector<Use> uses;
    for (size_t p = 0; p < group.polygons.size(); ++p) {
        Polygon& polygon = group.polygons[p];
        if (polygon.smoothing == 0) {
            // A polygon that has all its normals keeps them. If even one is missing, the flat
            // normal replaces those of all its corners.
            if (polygon.allNormals)
                continue;
            // Parsing is over when this runs, so growing mNormals cannot shift what a reference in
            // the file resolves to.
            mNormals.push_back(faceNormals[p]);
            const int normal = static_cast<int>(mNormals.size()) - 1;
            for (int k = polygon.first; k < polygon.first + polygon.count; ++k)
                group.keys[k].normal = normal;
            polygon.allNormals = true;
            continue;
        }
        for (int k = polygon.first; k < polygon.first + polygon.count; ++k)
            uses.push_back({polygon.smoothing, group.keys[k].position, static_cast<int>(p), k});
    }
    // Brings all uses of one position within one smoothing group next to each other, so that the
    // loop below can handle them as a run. The same position in groups 1 and 2 makes two runs,
    // which keeps the edge between them sharp.
    std::sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) {
        return a.smoothing != b.smoothing ? a.smoothing < b.smoothing : a.position < b.position;
    });
    // Each run adds up the normals of its corners, with the face normal standing in where a corner
    // has none. Two corners without normals on faces (0,0,1) and (1,0,0) sum to (1,0,1) and share
    // about (0.707, 0, 0.707).
    for (size_t run = 0; run < uses.size();) {
        size_t end = run;
        bool lacking = false;
        YVector4 sum(0.0, 0.0, 0.0, 0.0);
        while (end < uses.size() && uses[end].smoothing == uses[run].smoothing &&
               uses[end].position == uses[run].position) {
            const int normal = group.keys[uses[end].key].normal;
            lacking = lacking || normal < 0;
            sum += normal < 0 ? faceNormals[uses[end].polygon] : mNormals[normal];
            ++end;
        }
        // A run whose corners all have normals adds nothing. Otherwise only the lacking corners
        // take the new normal; those given in the file stay as they are.
        if (lacking) {
            sum.Normalize();
            sum.w = 0.0;
            mNormals.push_back(sum);
            const int normal = static_cast<int>(mNormals.size()) - 1;
            for (size_t u = run; u < end; ++u)
                if (group.keys[uses[u].key].normal < 0)
                    group.keys[uses[u].key].normal = normal;
        }
        run = end;
    }
    for (Polygon& polygon : group.polygons)
        polygon.allNormals = true;
    group.allNormals = true;
}

// --- meshes ---------------------------------------------------------------------------

YMoxReaderObj::Welded YMoxReaderObj::Weld(const Group& group) const
{
    Welded out;
    // Polygons by ascending smoothing group, in file order within one.
    out.order.resize(group.polygons.size());
    for (size_t p = 0; p < out.order.size(); ++p)
        out.order[p] = static_cast<int>(p);
    // The sort must be stable to keep file order among equals: smoothing groups 2, 0, 2, 1 give
    // the order 1, 3, 0, 2.
    std::stable_sort(out.order.begin(), out.order.end(), [&group](int a, int b) {
        return group.polygons[a].smoothing < group.polygons[b].smoothing;
    });
    // One control point per distinct (position, normal, UV); a key found
    // again keeps its own UV.
    WeldIndex index(mPositions.size(), group.keys.size());
    // Room for a point per key: pages never written are never touched, and
    // no point is copied again as the arrays grow.
    out.points.reserve(group.keys.size());
    out.normals.reserve(group.keys.size());
    // Needed because WeldIndex gives back only a point, while a corner that finds an existing
    // point needs that point's UV as well.
    std::vector<int> madeUV; // per point: its UV, or -1
    madeUV.reserve(group.keys.size());
    // Sized up front and filled by key index, since the polygons are visited in welding order and
    // not in the order of their keys.
    out.vertices.resize(group.keys.size());
    bool someWithoutUV = false;
    for (int p : out.order) {
        const Polygon& polygon = group.polygons[p];
        for (int k = polygon.first; k < polygon.first + polygon.count; ++k) {
            const VertexKey& key = group.keys[k];
            // Corners share a point only if position, UV and normal indices are all equal. Keys A,
            // B, A give points 0, 1, 0, while the same position with another normal becomes a
            // point of its own.
            int m = index.Find(key);
            if (m < 0) {
                m = static_cast<int>(out.points.size());
                out.points.push_back(mPositions[static_cast<size_t>(key.position)]);
                out.normals.push_back(key.normal >= 0 ? mNormals[static_cast<size_t>(key.normal)]
                                                      : YVector4(0.0, 0.0, 0.0, 0.0));
                // Each new point with a UV gets its own entry, so two points that use the same
                // texture coordinate hold two copies of it.
                int uv = -1;
                if (key.uv >= 0) {
                    uv = static_cast<int>(out.uvs.size());
                    out.uvs.push_back(mTextureCoordinates[static_cast<size_t>(key.uv)]);
                }
                madeUV.push_back(uv);
                // Points are numbered by the size of out.points before the push, which is the
                // unbroken sequence Add requires.
                index.Add(key, m);
            }
            out.vertices[k] = Welded::Vertex{m, madeUV[static_cast<size_t>(m)]};
            someWithoutUV = someWithoutUV || madeUV[static_cast<size_t>(m)] < 0;
        }
    }
    // Vertices without a UV in a mesh with UVs share one (0, 0).
    if (!out.uvs.empty() && someWithoutUV) {
        out.zeroUV = static_cast<int>(out.uvs.size());
        out.uvs.emplace_back();
    }
    return out;
}

YMoxMesh* YMoxReaderObj::BuildMesh(Group& group)
{
    // Has to come before Weld: it fills in the normal index of the keys, and that index is part of
    // what Weld compares.
    if (!group.allNormals)
        ComputeNormals(group);
    auto* mesh = static_cast<YMoxMesh*>(GetManager()->CreateMesh());
    if (!mesh)
        return nullptr;
    Welded welded = Weld(group);
    const int polygonCount = static_cast<int>(group.polygons.size());
    if (!mesh->InitControlPoints(static_cast<int>(welded.points.size())) || !mesh->InitNormals(0) ||
        !mesh->ReservePolygons(polygonCount, static_cast<int>(group.keys.size()))) {
        // The mesh has no node yet, so destroying the node in BuildScene would not reach it.
        static_cast<void>(GetManager()->DestroyNodeAttribute(mesh));
        return nullptr;
    }
    // Weld pushes one normal with every point, so both arrays have the length given to
    // InitControlPoints.
    std::copy(welded.points.begin(), welded.points.end(), mesh->GetControlPoints());
    if (YVector4* meshNormals = mesh->GetNormals())
        std::copy(welded.normals.begin(), welded.normals.end(), meshNormals);
    // Without a library one material index serves the whole mesh, and AddPolygons passes 0 for
    // every polygon.
    mesh->InitMaterialIndices(mHasMaterialLibrary ? YMoxMesh::eModeByPolygon : YMoxMesh::eModeAllSame);
    // Taken before the array is moved out below; afterwards welded.uvs can no longer tell.
    // AddPolygons therefore gets this flag and uses only the indices and zeroUV.
    const bool hasUVs = !welded.uvs.empty();
    if (hasUVs) {
        mesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
        if (YMoxLayerElementUV* element = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetUVs() : nullptr)
            element->TakeDirectArray(std::move(welded.uvs));
    }
    if (group.someTexture) {
        mesh->InitTextureIndices(YMoxMesh::eModeByPolygon);
        if (!group.allTexture) {
            // Polygons without a texture take an empty one, texture 0.
            if (YMoxTexture* empty = GetManager()->CreateTexture(objformat::kEmptyTexture)) {
                // This has to be the first texture added to the mesh, because AddPolygons gives
                // index 0 to polygons whose material has none.
                empty->SetDefaultAlpha(0.0);
                mesh->AddTexture(empty, 0);
            }
        }
    }
    AddPolygons(*mesh, group, welded, hasUVs);
    return mesh;
}

void YMoxReaderObj::AddPolygons(YMoxMesh& mesh, const Group& group, const Welded& welded, bool hasUVs)
{
    // Polygons in the welding order; materials and textures are added on
    // their first use.
    std::unordered_map<const void*, int> materialIndex;
    // Both maps go by the object's address, so two slots that share a texture or material also
    // share its index in the mesh.
    std::unordered_map<const void*, int> textureIndex;
    for (int p : welded.order) {
        const Polygon& polygon = group.polygons[p];
        // -1 stands for no material and stays only if no slot is found while a library is in use.
        int material = mHasMaterialLibrary ? -1 : 0;
        int texture = -1;
        // Polygons read before a later "mtllib" line take the default too.
        const int slotIndex = mHasMaterialLibrary && polygon.material < 0 ? DefaultSlot() : polygon.material;
        if (mHasMaterialLibrary && slotIndex >= 0) {
            // The slot index is settled before this reference is taken, since a reference into
            // mSlots would not survive the vector growing.
            const Slot& slot = mSlots[slotIndex];
            // The 0 is a placeholder, overwritten at once when the entry is new. Polygons with
            // materials A, B, A call AddMaterial twice, and the third reuses the first index.
            auto m = materialIndex.emplace(slot.material, 0);
            if (m.second)
                m.first->second = mesh.AddMaterial(slot.material, 0);
            material = m.first->second;
            if (group.someTexture) {
                // Stays 0, the empty texture, when the slot has no texture of its own.
                texture = 0;
                if (slot.texture) {
                    auto t = textureIndex.emplace(slot.texture, 0);
                    if (t.second)
                        t.first->second = mesh.AddTexture(slot.texture, 0);
                    texture = t.first->second;
                }
            }
        }
        mesh.BeginPolygon(material, texture, -1);
        for (int k = polygon.first; k < polygon.first + polygon.count; ++k) {
            // Welded vertices are indexed by the key's place in the group, the same k that Weld
            // wrote them under.
            const Welded::Vertex& vertex = welded.vertices[k];
            // zeroUV is set whenever a mesh with UVs has a vertex without one, so -1 is passed
            // only for meshes without UVs.
            mesh.AddPolygon(vertex.point, hasUVs ? (vertex.uv >= 0 ? vertex.uv : welded.zeroUV) : -1);
        }
        mesh.EndPolygon();
    }
}

// --- the scene ------------------------------------------------------------------------

bool YMoxReaderObj::BuildScene(YMoxScene& scene)
{
    YMoxNode* parent = scene.GetRootNode();
    // No reference node is made when there are no groups, so a file of surfaces alone does not get
    // an empty one.
    if (mCreateReferenceNode && !mGroups.empty()) {
        const std::string name =
            std::string(GetFileName(mFileName.c_str(), false).Buffer()) + objformat::kReferenceNodeSuffix;
        YMoxNode* reference = GetManager()->CreateNode(mNodeNames.MakeUnique(name).c_str());
        if (!reference || !parent->AddChild(reference)) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        parent = reference;
    }
    // The map decides the order of the nodes: by name without regard to case, not by first
    // appearance in the file.
    for (auto& entry : mGroups) {
        Group& group = *entry.second;
        if (group.polygons.empty())
            continue; // every face of the group was dropped
        // A failure here ends the read with false, but groups attached in earlier rounds stay in
        // the scene.
        YMoxNode* node = GetManager()->CreateNode(mNodeNames.MakeUnique(group.name).c_str());
        YMoxMesh* mesh = node ? BuildMesh(group) : nullptr;
        if (!mesh) {
            if (node)
                static_cast<void>(GetManager()->DestroyNode(node, true));
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        node->SetNodeAttribute(mesh);
        if (mHasTextures)
            node->SetShadingMode(objformat::kTexturedShadingMode);
        if (!parent->AddChild(node)) {
            static_cast<void>(GetManager()->DestroyNode(node, true));
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        // The group's polygons are no longer needed.
        group = Group();
    }
    return true;
}
