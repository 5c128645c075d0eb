// The stand-in host's object, mesh, scene-object, camera, light and bone
// services over the scene values. Unknown items, items of another type and
// null handles answer 0 or null.
#include <cstddef>

#include "plugin/standin/LwStandinHost.h"

namespace {

// The cast down holds only for records built by MakeMeshInfo, which creates them as
// LwStandinMeshInfo.
const LwStandinMesh* MeshOf(LwMeshInfo* record)
{
    return record ? static_cast<LwStandinMeshInfo*>(record)->mesh : nullptr;
}

// Points and polygons are handed out as their index plus one: stable,
// distinct and never null within one mesh.
template <class Handle>
Handle HandleOf(size_t index)
{
    // The handle carries no trace of its mesh: handle 3 means index 2 in whichever mesh it is used
    // with.
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(index) + 1);
}

// The index of a handle, or -1 when it is outside the range.
template <class Handle>
long IndexOf(Handle handle, size_t count)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // Null reads as 0 and fails the first test. With a count of 8, handles 1 to 8 give 0 to 7, and
    // 9 gives -1.
    return value >= 1 && value <= count ? static_cast<long>(value - 1) : -1;
}

long PointIndex(const LwStandinMesh* mesh, LwPointId point)
{
    return mesh ? IndexOf(point, mesh->points.size()) : -1;
}

const LwStandinPolygon* PolygonOf(const LwStandinMesh* mesh, LwPolygonId polygon)
{
    const long index = mesh ? IndexOf(polygon, mesh->polygons.size()) : -1;
    return index < 0 ? nullptr : &mesh->polygons[size_t(index)];
}

// Writes the map's dimension of floats from a stored value (missing ones
// read 0).
void WriteValue(const LwStandinVertexMap& map, const std::vector<float>& value, float* out)
{
    if (!out)
        return;
    // The map's dimension, not the stored size, sets how many floats are written, so out needs
    // room for that many. With dimension 2 and a single stored 0.5 the caller gets 0.5 and 0;
    // surplus stored values are ignored.
    for (int i = 0; i < map.dimension; ++i)
        out[i] = size_t(i) < value.size() ? value[size_t(i)] : 0.0f;
}

// Reads from the map last chosen with VertexMapSelect. It answers 0 and leaves out untouched when
// no map is selected, the point is out of range or the map has no value for it. With a null out it
// still answers 1 for a stored value, so it can serve as a presence test.
int PointValue(LwMeshInfo* record, LwPointId point, float* out)
{
    const auto* info = static_cast<LwStandinMeshInfo*>(record);
    const long index = info ? PointIndex(info->mesh, point) : -1;
    if (index < 0 || !info->selected)
        return 0;
    const auto found = info->selected->values.find(int(index));
    if (found == info->selected->values.end())
        return 0;
    WriteValue(*info->selected, found->second, out);
    return 1;
}

// Only a value stored for this very polygon counts.
int PointPolygonValue(LwMeshInfo* record, LwPointId point, LwPolygonId polygon, float* out)
{
    const auto* info = static_cast<LwStandinMeshInfo*>(record);
    const long index = info ? PointIndex(info->mesh, point) : -1;
    const long face = info && info->mesh ? IndexOf(polygon, info->mesh->polygons.size()) : -1;
    if (index < 0 || face < 0 || !info->selected)
        return 0;
    // The key order is point, then polygon. There is no fallback to the per-point value; a caller
    // that gets 0 here has to ask PointValue for that.
    const auto found = info->selected->polygonValues.find({int(index), int(face)});
    if (found == info->selected->polygonValues.end())
        return 0;
    WriteValue(*info->selected, found->second, out);
    return 1;
}

// Searches the maps of this mesh, not the scene's list, so a name the scene knows but the mesh
// lacks answers null. The handle is the address of the shared LwStandinMapName, so the same handle
// also selects the map of that identity in another mesh.
LwVertexMapId VertexMapLookup(LwMeshInfo* record, uint32_t typeCode, const char* name)
{
    const LwStandinMesh* mesh = MeshOf(record);
    if (!mesh || !name)
        return nullptr;
    for (const LwStandinVertexMap& map : mesh->maps) {
        if (map.name && map.name->type == typeCode && map.name->name == name)
            return reinterpret_cast<LwVertexMapId>(const_cast<LwStandinMapName*>(map.name));
    }
    return nullptr;
}

// Selects the mesh's map of that identity; another map selects nothing.
int VertexMapSelect(LwMeshInfo* record, LwVertexMapId map)
{
    auto* info = static_cast<LwStandinMeshInfo*>(record);
    if (!info || !info->mesh)
        return 0;
    // The old selection goes before the search, so after a null or foreign handle the value reads
    // answer 0 instead of reading the previous map.
    info->selected = nullptr;
    for (const LwStandinVertexMap& known : info->mesh->maps) {
        if (map && reinterpret_cast<const void*>(known.name) == reinterpret_cast<const void*>(map))
            info->selected = &known;
    }
    return info->selected ? 1 : 0;
}

// A non-zero result of the callback stops the scan and is passed back to the caller. 0 therefore
// means that all points were visited, or that there was no mesh or no callback.
int ScanPoints(LwMeshInfo* record, LwPointScanFunc callback, void* data)
{
    const LwStandinMesh* mesh = MeshOf(record);
    if (!mesh || !callback)
        return 0;
    for (size_t i = 0; i < mesh->points.size(); ++i) {
        if (const int result = callback(data, HandleOf<LwPointId>(i)))
            return result;
    }
    return 0;
}

// Follows the rules of ScanPoints. Polygons are numbered separately from points, so point 0 and
// polygon 0 both have the handle value 1; only the handle type tells them apart.
int ScanPolygons(LwMeshInfo* record, LwPolygonScanFunc callback, void* data)
{
    const LwStandinMesh* mesh = MeshOf(record);
    if (!mesh || !callback)
        return 0;
    for (size_t i = 0; i < mesh->polygons.size(); ++i) {
        if (const int result = callback(data, HandleOf<LwPolygonId>(i)))
            return result;
    }
    return 0;
}

} // namespace

// The entries are plain function pointers, so the lambdas capture nothing and get their mesh from
// the record passed in on each call.
void LwStandinHost::BindMeshInfo(LwMeshInfo& record)
{
    record.destroy = &LwStandinHost::DestroyMeshInfo;
    record.pointCount = [](LwMeshInfo* mesh) {
        const LwStandinMesh* found = MeshOf(mesh);
        return found ? int(found->points.size()) : 0;
    };
    record.polygonCount = [](LwMeshInfo* mesh) {
        const LwStandinMesh* found = MeshOf(mesh);
        return found ? int(found->polygons.size()) : 0;
    };
    record.scanPoints = &ScanPoints;
    record.scanPolygons = &ScanPolygons;
    record.pointPosition = [](LwMeshInfo* mesh, LwPointId point, float out[3]) {
        const LwStandinMesh* found = MeshOf(mesh);
        const long index = PointIndex(found, point);
        // A null out ends the loop at once, and an unknown point writes zeros. An index of 0 or
        // more implies a mesh, because PointIndex answers -1 without one.
        for (int i = 0; out && i < 3; ++i)
            out[i] = index < 0 ? 0.0f : found->points[size_t(index)][size_t(i)];
    };
    record.vertexMapLookup = &VertexMapLookup;
    record.vertexMapSelect = &VertexMapSelect;
    record.pointValue = &PointValue;
    record.polygonType = [](LwMeshInfo* mesh, LwPolygonId polygon) {
        const LwStandinPolygon* found = PolygonOf(MeshOf(mesh), polygon);
        return found ? found->type : 0u;
    };
    record.polygonSize = [](LwMeshInfo* mesh, LwPolygonId polygon) {
        const LwStandinPolygon* found = PolygonOf(MeshOf(mesh), polygon);
        return found ? int(found->points.size()) : 0;
    };
    // A vertex naming a point the mesh lacks answers null.
    record.polygonVertex = [](LwMeshInfo* mesh, LwPolygonId polygon, int index) -> LwPointId {
        const LwStandinMesh* found = MeshOf(mesh);
        const LwStandinPolygon* face = PolygonOf(found, polygon);
        // A face implies a mesh, so found needs no test of its own below. The index is checked
        // against the polygon here, and the point it names against the mesh further down.
        if (!face || index < 0 || size_t(index) >= face->points.size())
            return nullptr;
        const int point = face->points[size_t(index)];
        if (point < 0 || size_t(point) >= found->points.size())
            return nullptr;
        return HandleOf<LwPointId>(size_t(point));
    };
    record.polygonTag = [](LwMeshInfo* mesh, LwPolygonId polygon, uint32_t tagType) -> const char* {
        const LwStandinPolygon* found = PolygonOf(MeshOf(mesh), polygon);
        // The text belongs to the mesh and is not copied. A polygon with no surface set answers an
        // empty string; null is kept for an unknown polygon or another tag type.
        return found && tagType == kLwTagSurface ? found->surface.c_str() : nullptr;
    };
    record.pointPolygonValue = &PointPolygonValue;
}

// The host owns the record, filed under the record's own address, and the caller gives it back
// through destroy. The mesh is referenced, not copied, so it has to outlive the record.
LwMeshInfo* LwStandinHost::MakeMeshInfo(const LwStandinMesh* mesh)
{
    LwStandinHost* host = Active();
    if (!host || !mesh)
        return nullptr;
    auto record = std::make_unique<LwStandinMeshInfo>();
    BindMeshInfo(*record);
    record->mesh = mesh;
    // Taken before the move, which leaves record empty. The object itself stays in place, so the
    // address remains good.
    LwMeshInfo* handed = record.get();
    host->mMeshInfos.emplace(handed, std::move(record));
    ++host->mItems.Scene().meshInfosMade;
    return handed;
}

// Frees a record of a live host that made it; anything else (a record freed
// already, or never made) is left alone and is not read.
void LwStandinHost::DestroyMeshInfo(LwMeshInfo* record)
{
    // The record may come from a host further down the mPrevious chain than the active one, so
    // each host is tried in turn. The release is counted on the host that held the record, which
    // keeps its made and released counts comparable.
    for (LwStandinHost* live = Active(); live && record; live = live->mPrevious) {
        if (live->mMeshInfos.erase(record)) {
            ++live->mItems.Scene().meshInfosReleased;
            return;
        }
    }
}

// FindItem is given the wanted type as well as the id, so the id of a light, for example, is
// treated here like an unknown object.
void LwStandinHost::BindObjectInfo(LwObjectInfoFuncs& record)
{
    record.fileName = [](LwItemId object) -> const char* {
        const LwStandinItems::Item* found = FindItem(object, kLwItemObject);
        return found ? found->values.fileName.c_str() : nullptr;
    };
    record.meshInfo = [](LwItemId object, int frozen) -> LwMeshInfo* {
        const LwStandinItems::Item* found = FindItem(object, kLwItemObject);
        if (!found)
            return nullptr;
        const LwStandinItemValues& values = found->values;
        // Asking for the frozen mesh falls back to the plain one when the object has none. With
        // neither, MakeMeshInfo gets null and answers null, so no record is counted and there is
        // nothing to release.
        return MakeMeshInfo(frozen && values.frozenMesh ? values.frozenMesh.get() : values.mesh.get());
    };
    record.boneSource = [](LwItemId object) {
        const LwStandinItems::Item* found = FindItem(object, kLwItemObject);
        if (!found)
            return kLwNoItem;
        // An object without a separate source names itself, so kLwNoItem is left to mean an
        // unknown object.
        return found->values.boneSource != kLwNoItem ? found->values.boneSource : found->id;
    };
}

// Both callbacks walk mapNames in the same order and filter by type, so the valid indices for
// vertexMapName run from 0 to the count minus 1.
void LwStandinHost::BindSceneObjects(LwSceneObjectsFuncs& record)
{
    record.vertexMapCount = [](uint32_t typeCode) {
        LwStandinHost* host = Active();
        if (!host)
            return 0;
        int count = 0;
        for (const LwStandinMapName& map : host->mItems.Scene().mapNames)
            count += map.type == typeCode ? 1 : 0;
        return count;
    };
    record.vertexMapName = [](uint32_t typeCode, int index) -> const char* {
        LwStandinHost* host = Active();
        if (!host || index < 0)
            return nullptr;
        for (const LwStandinMapName& map : host->mItems.Scene().mapNames) {
            // The index counts down only on maps of the right type, because && skips the decrement
            // for the others. For types A, B, A and index 1 of A, the first A lowers it to 0, B is
            // passed over and the second A is returned.
            if (map.type == typeCode && index-- == 0)
                return map.name.c_str();
        }
        return nullptr;
    };
}

// The scene holds a single value per camera, so the time argument is ignored. An unknown camera
// answers 0.
void LwStandinHost::BindCameraInfo(LwCameraInfoFuncs& record)
{
    record.zoomFactor = [](LwItemId camera, LwTime) {
        const LwStandinItems::Item* found = FindItem(camera, kLwItemCamera);
        return found ? found->values.zoomFactor : 0.0;
    };
    record.pixelAspect = [](LwItemId camera, LwTime) {
        const LwStandinItems::Item* found = FindItem(camera, kLwItemCamera);
        return found ? found->values.pixelAspect : 0.0;
    };
}

void LwStandinHost::BindLightInfo(LwLightInfoFuncs& record)
{
    record.ambient = [](LwTime, double color[3]) {
        LwStandinHost* host = Active();
        // With no active host the null source makes LwStandinCopy3 write zeros, so the caller's
        // colour is set either way.
        LwStandinCopy3(color, host ? host->mItems.Scene().ambient : nullptr);
    };
    record.type = [](LwItemId light) {
        const LwStandinItems::Item* found = FindItem(light, kLwItemLight);
        return found ? found->values.lightType : 0;
    };
    record.coneAngles = [](LwItemId light, LwTime, double* radius, double* edge) {
        const LwStandinItems::Item* found = FindItem(light, kLwItemLight);
        // Each output is optional by itself; a caller may pass null for the one it does not need.
        // An unknown light writes zeros.
        if (radius)
            *radius = found ? found->values.coneRadius : 0.0;
        if (edge)
            *edge = found ? found->values.coneEdge : 0.0;
    };
    record.color = [](LwItemId light, LwTime, double color[3]) {
        const LwStandinItems::Item* found = FindItem(light, kLwItemLight);
        LwStandinCopy3(color, found ? found->values.lightColor : nullptr);
    };
    record.intensity = [](LwItemId light, LwTime) {
        const LwStandinItems::Item* found = FindItem(light, kLwItemLight);
        return found ? found->values.intensity : 0.0;
    };
}

void LwStandinHost::BindBoneInfo(LwBoneInfoFuncs& record)
{
    record.flags = [](LwItemId bone) {
        const LwStandinItems::Item* found = FindItem(bone, kLwItemBone);
        return found ? found->values.boneFlags : 0;
    };
    record.restParam = [](LwItemId bone, int parameter, double out[3]) {
        const LwStandinItems::Item* found = FindItem(bone, kLwItemBone);
        // Stays null for an unknown bone and for a parameter other than the two below, and
        // LwStandinCopy3 then writes zeros.
        const double* value = nullptr;
        if (found && parameter == kLwBoneRestPosition)
            value = found->values.restPosition;
        if (found && parameter == kLwBoneRestRotation)
            value = found->values.restRotation;
        LwStandinCopy3(out, value);
    };
    record.restLength = [](LwItemId bone) {
        const LwStandinItems::Item* found = FindItem(bone, kLwItemBone);
        return found ? found->values.restLength : 0.0;
    };
    record.limits = [](LwItemId bone, double* inner, double* outer) {
        const LwStandinItems::Item* found = FindItem(bone, kLwItemBone);
        if (inner)
            *inner = found ? found->values.innerLimit : 0.0;
        if (outer)
            *outer = found ? found->values.outerLimit : 0.0;
    };
    record.weightMap = [](LwItemId bone) -> const char* {
        const LwStandinItems::Item* found = FindItem(bone, kLwItemBone);
        // An empty name means no weight map and becomes null here, unlike the object file name,
        // which is handed out even when empty.
        return found && !found->values.weightMap.empty() ? found->values.weightMap.c_str() : nullptr;
    };
    record.strength = [](LwItemId bone) {
        const LwStandinItems::Item* found = FindItem(bone, kLwItemBone);
        return found ? found->values.strength : 0.0;
    };
    // An unknown bone answers 0, which is also the default falloff of a real bone, so the result
    // does not show whether the bone exists.
    record.falloff = [](LwItemId bone) {
        const LwStandinItems::Item* found = FindItem(bone, kLwItemBone);
        return found ? found->values.falloff : 0;
    };
}
