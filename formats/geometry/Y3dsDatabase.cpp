/*
 * Turns the bytes of a 3DS file into flat lists of meshes, lights, cameras, materials and
 * keyframer nodes. Load opens the root chunk and passes the mesh and keyframer sections to readers
 * that descend one chunk level per method, skipping ids they do not know. A reader returns false
 * once the shared context has failed, and Load reports that context's error. Node links are stored
 * as ids while reading; ResolveNodes, which runs last, turns them into indices into the node list,
 * pairs cameras and spots with their targets and breaks parent cycles.
 */
#include "formats/geometry/Y3dsDatabase.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "formats/geometry/Y3dsChunkReader.h"
#include "formats/geometry/Y3dsFormat.h"

namespace {

// Bytes of a 16-bit count's elements.
constexpr size_t kVertexBytes = 12;
// Two floats, u and v.
constexpr size_t kUVBytes = 8;
// Four 16-bit words: three vertex indices and a flag word.
constexpr size_t kFaceBytes = 8;
constexpr size_t kIndexBytes = 2;
// One 32-bit word of group bits per face.
constexpr size_t kSmoothingBytes = 4;
// A key's frame and flag word.
constexpr size_t kKeyHeaderBytes = 6;

} // namespace

// Records are appended and nothing is cleared first, so this expects a database that holds none
// yet. After a failure the records read so far remain, and error holds the text.
bool Y3dsDatabase::Load(const uint8_t* data, size_t size, std::string& error)
{
    Y3dsReadContext context(data, size);
    Y3dsChunk root;
    if (!Y3dsChunk::OpenRoot(context, root)) {
        error = context.GetError();
        return false;
    }
    if (root.GetId() != tds::kMain) {
        context.Fail("The file is not a 3DS mesh file", root.GetId(), root.GetOffset());
        error = context.GetError();
        return false;
    }
    Y3dsChunk chunk;
    // The readers' results can be dropped here: a failure is kept in the context, which makes the
    // next NextChild return false and is tested after the loop.
    while (root.NextChild(chunk)) {
        if (chunk.GetId() == tds::kMeshData)
            static_cast<void>(ReadMeshData(chunk));
        else if (chunk.GetId() == tds::kKeyframer)
            static_cast<void>(ReadKeyframer(chunk));
    }
    if (context.Failed()) {
        error = context.GetError();
        return false;
    }
    // Waits until the whole file is read, because a node may name a parent that comes after it.
    ResolveNodes();
    return true;
}

// --- values --------------------------------------------------------------------------

bool Y3dsDatabase::ReadColor(Y3dsChunk& chunk, Y3dsColor& color)
{
    // The first gamma-corrected colour sub-chunk; a linear one only when
    // there is none.
    Y3dsChunk sub;
    // Set once a linear colour has been stored. The loop then goes on looking for a
    // gamma-corrected one, which overwrites it and ends the search; further linear ones are passed
    // over.
    bool linearFound = false;
    while (chunk.NextChild(sub)) {
        const uint16_t id = sub.GetId();
        const bool linear = id == tds::kLinearColor24 || id == tds::kLinearColorFloat;
        if (linear && linearFound)
            continue;
        if (id == tds::kColorFloat || id == tds::kLinearColorFloat) {
            float rgb[3];
            if (!sub.ReadFloats(rgb, 3))
                return false;
            color = {rgb[0], rgb[1], rgb[2]};
        } else if (id == tds::kColor24 || id == tds::kLinearColor24) {
            uint8_t rgb[3];
            if (!sub.ReadU8(rgb[0]) || !sub.ReadU8(rgb[1]) || !sub.ReadU8(rgb[2]))
                return false;
            // Maps 0 to 255 onto 0 to 1, so a byte of 51 becomes 0.2, on the scale the float form
            // is stored in.
            color = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
        } else {
            continue;
        }
        if (!linear)
            return true;
        linearFound = true;
    }
    // Without a known colour sub-chunk this still succeeds and color keeps the value it came with.
    return !chunk.GetContext().Failed();
}

// Takes the first percentage found, in either form, and returns it as a fraction. With none, value
// keeps its default and the read succeeds.
bool Y3dsDatabase::ReadPercentage(Y3dsChunk& chunk, float& value)
{
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        if (sub.GetId() == tds::kIntPercentage) {
            uint16_t bits = 0;
            if (!sub.ReadU16(bits))
                return false;
            // The word is signed: 50 gives 0.5, and 0xFFFF is -1 and gives -0.01.
            value = static_cast<int16_t>(bits) / 100.0f;
            return true;
        }
        if (sub.GetId() == tds::kFloatPercentage) {
            float percent = 0.0f;
            if (!sub.ReadFloat(percent))
                return false;
            value = percent / 100.0f;
            return true;
        }
    }
    return !chunk.GetContext().Failed();
}

// --- mesh section ----------------------------------------------------------------------

bool Y3dsDatabase::ReadMeshData(Y3dsChunk& chunk)
{
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        switch (sub.GetId()) {
        case tds::kMasterScale:
            if (!sub.ReadFloat(masterScale))
                return false;
            break;
        case tds::kAmbientLight:
            if (!ReadColor(sub, ambient))
                return false;
            break;
        case tds::kSolidBackground:
            // The chunk's presence sets the flag, even if no colour is found inside and the
            // default background stays.
            hasBackground = true;
            if (!ReadColor(sub, background))
                return false;
            break;
        case tds::kMaterialEntry:
            if (!ReadMaterial(sub))
                return false;
            break;
        case tds::kNamedObject:
            if (!ReadNamedObject(sub))
                return false;
            break;
        default:
            // An unknown chunk needs no skipping, since NextChild has already moved the parent's
            // cursor past it.
            break;
        }
    }
    return !chunk.GetContext().Failed();
}

// The name stands before the sub-chunks, so it must be read first to bring the cursor to the first
// sub-chunk header. Each mesh, light or camera found inside becomes a record of its own under that
// name.
bool Y3dsDatabase::ReadNamedObject(Y3dsChunk& chunk)
{
    std::string name;
    if (!chunk.ReadString(name))
        return false;
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        if (sub.GetId() == tds::kTriangleObject) {
            meshes.emplace_back();
            meshes.back().name = name;
            // The reference to the last record stays valid during the call, because
            // ReadTriangleObject adds nothing to meshes. The light and camera branches rely on the
            // same rule.
            if (!ReadTriangleObject(sub, meshes.back()))
                return false;
        } else if (sub.GetId() == tds::kDirectLight) {
            lights.emplace_back();
            lights.back().name = name;
            if (!ReadLight(sub, lights.back()))
                return false;
        } else if (sub.GetId() == tds::kCamera) {
            cameras.emplace_back();
            cameras.back().name = name;
            if (!ReadCamera(sub, cameras.back()))
                return false;
        }
    }
    return !chunk.GetContext().Failed();
}

bool Y3dsDatabase::ReadTriangleObject(Y3dsChunk& chunk, Y3dsMeshRecord& mesh)
{
    Y3dsChunk sub;
    uint16_t count = 0;
    while (chunk.NextChild(sub)) {
        switch (sub.GetId()) {
        case tds::kPointArray:
            // The count is checked against the bytes present before it sizes the vector: 100
            // vertices need 1200 bytes after the count.
            if (!sub.ReadU16(count) || !sub.CheckCount(count, kVertexBytes))
                return false;
            mesh.vertices.resize(count);
            // These reads cannot run out of data after CheckCount, so their results are not
            // tested.
            for (auto& vertex : mesh.vertices)
                static_cast<void>(sub.ReadFloats(vertex.data(), 3));
            break;
        case tds::kTextureVertices:
            if (!sub.ReadU16(count) || !sub.CheckCount(count, kUVBytes))
                return false;
            mesh.uvs.resize(count);
            for (auto& uv : mesh.uvs)
                static_cast<void>(sub.ReadFloats(uv.data(), 2));
            break;
        case tds::kMeshMatrix:
            if (!sub.ReadFloats(mesh.matrix, 12))
                return false;
            break;
        case tds::kFaceArray:
            if (!ReadFaces(sub, mesh))
                return false;
            break;
        default:
            break;
        }
    }
    return !chunk.GetContext().Failed();
}

// The face array comes first and its sub-chunks follow directly, so the faces must be read in full
// before NextChild can find a header. Smoothing also needs the number of faces by then.
bool Y3dsDatabase::ReadFaces(Y3dsChunk& chunk, Y3dsMeshRecord& mesh)
{
    uint16_t count = 0;
    if (!chunk.ReadU16(count) || !chunk.CheckCount(count, kFaceBytes))
        return false;
    // A second face array replaces the first, with what belongs to it.
    mesh.smoothing.clear();
    mesh.groups.clear();
    mesh.faces.resize(count);
    for (Y3dsFace& face : mesh.faces)
        static_cast<void>(chunk.ReadU16(face.vertices[0]) && chunk.ReadU16(face.vertices[1]) &&
                          chunk.ReadU16(face.vertices[2]) && chunk.ReadU16(face.flags));
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        if (sub.GetId() == tds::kMeshMaterialGroup) {
            Y3dsMaterialGroup group;
            uint16_t faces = 0;
            if (!sub.ReadString(group.material) || !sub.ReadU16(faces) || !sub.CheckCount(faces, kIndexBytes))
                return false;
            group.faces.resize(faces);
            for (uint16_t& face : group.faces)
                static_cast<void>(sub.ReadU16(face));
            // The group is declared inside the branch, so the next material chunk starts with a
            // new one and moving from this one is harmless.
            mesh.groups.push_back(std::move(group));
        } else if (sub.GetId() == tds::kSmoothGroup) {
            // One word per face; a shorter chunk leaves the rest without
            // groups, a longer one is read no further than the faces.
            const size_t words = std::min<size_t>(sub.GetRemaining() / kSmoothingBytes, mesh.faces.size());
            // Sized by the faces and not by the chunk, so that smoothing[i] goes with faces[i].
            // With 10 faces and 24 bytes of data, six words are read and the last four stay 0.
            mesh.smoothing.assign(mesh.faces.size(), 0);
            for (size_t i = 0; i < words; ++i)
                static_cast<void>(sub.ReadU32(mesh.smoothing[i]));
        }
    }
    return !chunk.GetContext().Failed();
}

// The position comes before the sub-chunks. A light counts as a spot only if a spotlight sub-chunk
// turns up; otherwise the spot fields keep their defaults.
bool Y3dsDatabase::ReadLight(Y3dsChunk& chunk, Y3dsLightRecord& light)
{
    if (!chunk.ReadFloats(light.position, 3))
        return false;
    Y3dsChunk sub;
    bool colored = false;
    while (chunk.NextChild(sub)) {
        const uint16_t id = sub.GetId();
        // The first colour wins and later ones are skipped. Unlike ReadColor, this looks at the
        // light's own sub-chunks, and linear colours are not considered.
        if (!colored && (id == tds::kColorFloat || id == tds::kColor24)) {
            // The light's own colour chunk sits among its sub-chunks.
            float rgb[3] = {0, 0, 0};
            if (id == tds::kColorFloat) {
                if (!sub.ReadFloats(rgb, 3))
                    return false;
            } else {
                uint8_t bytes[3];
                if (!sub.ReadU8(bytes[0]) || !sub.ReadU8(bytes[1]) || !sub.ReadU8(bytes[2]))
                    return false;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = bytes[c] / 255.0f;
            }
            light.color = {rgb[0], rgb[1], rgb[2]};
            colored = true;
        } else if (id == tds::kLightMultiplier) {
            if (!sub.ReadFloat(light.multiplier))
                return false;
        } else if (id == tds::kSpotlight) {
            light.spot = true;
            // Target, hotspot and falloff take up five floats ahead of the spotlight's own
            // sub-chunks, so they must be read before the loop below.
            if (!sub.ReadFloats(light.target, 3) || !sub.ReadFloat(light.hotspot) || !sub.ReadFloat(light.falloff))
                return false;
            Y3dsChunk spot;
            while (sub.NextChild(spot))
                if (spot.GetId() == tds::kSpotProjector) {
                    light.projector = true;
                    if (!spot.ReadString(light.projectorFile))
                        return false;
                }
        }
    }
    return !chunk.GetContext().Failed();
}

// Eight floats lead the chunk: three for the position, three for the target, then roll and lens.
// Optional sub-chunks follow.
bool Y3dsDatabase::ReadCamera(Y3dsChunk& chunk, Y3dsCameraRecord& camera)
{
    float lens = 0.0f;
    if (!chunk.ReadFloats(camera.position, 3) || !chunk.ReadFloats(camera.target, 3) || !chunk.ReadFloat(camera.roll) ||
        !chunk.ReadFloat(lens))
        return false;
    // The file holds the lens in millimetres; a lens of 0 or less (or not a
    // number) keeps the default view.
    const float fieldOfView = lens > 0.0f ? static_cast<float>(tds::kLensTimesFieldOfView) / lens : 0.0f;
    // A very small lens can push the quotient to infinity, and an infinite lens makes it 0; both
    // keep the default, like a lens of 0.
    if (fieldOfView > 0.0f && std::isfinite(fieldOfView))
        camera.fieldOfView = fieldOfView;
    Y3dsChunk sub;
    while (chunk.NextChild(sub))
        if (sub.GetId() == tds::kCameraRanges && (!sub.ReadFloat(camera.nearRange) || !sub.ReadFloat(camera.farRange)))
            return false;
    return !chunk.GetContext().Failed();
}

// The record is added before anything is read, so a material chunk without known sub-chunks still
// yields a material with default values. The reference stays valid because nothing in the loop
// adds to materials.
bool Y3dsDatabase::ReadMaterial(Y3dsChunk& chunk)
{
    materials.emplace_back();
    Y3dsMaterialRecord& material = materials.back();
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        // Starts true so that an unknown id, which reads nothing, does not count as a failure.
        bool read = true;
        switch (sub.GetId()) {
        case tds::kMaterialName: read = sub.ReadString(material.name); break;
        case tds::kMaterialAmbient: read = ReadColor(sub, material.ambient); break;
        case tds::kMaterialDiffuse: read = ReadColor(sub, material.diffuse); break;
        case tds::kMaterialSpecular: read = ReadColor(sub, material.specular); break;
        case tds::kMaterialShininess: read = ReadPercentage(sub, material.shininess); break;
        case tds::kMaterialShininessStrength: read = ReadPercentage(sub, material.shininessStrength); break;
        case tds::kMaterialTransparency: read = ReadPercentage(sub, material.transparency); break;
        case tds::kMaterialSelfIllumination: read = ReadPercentage(sub, material.selfIllumination); break;
        case tds::kTextureMap1: read = ReadMap(sub, material.maps[0]); break;
        case tds::kTextureMap2: read = ReadMap(sub, material.maps[1]); break;
        default: break;
        }
        if (!read)
            return false;
    }
    return !chunk.GetContext().Failed();
}

bool Y3dsDatabase::ReadMap(Y3dsChunk& chunk, Y3dsMapRecord& map)
{
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        bool read = true;
        switch (sub.GetId()) {
        case tds::kIntPercentage: {
            uint16_t bits = 0;
            read = sub.ReadU16(bits);
            // Signed hundredths, as in ReadPercentage. If the read failed, bits is still 0 and the
            // test after the switch ends the method.
            map.strength = static_cast<int16_t>(bits) / 100.0f;
            break;
        }
        case tds::kFloatPercentage:
            read = sub.ReadFloat(map.strength);
            map.strength /= 100.0f;
            break;
        case tds::kMapName: read = sub.ReadString(map.fileName); break;
        case tds::kMapTiling: {
            uint16_t bits = 0;
            read = sub.ReadU16(bits);
            // Either of the two bits is enough to turn tiling off; other bits in the word have no
            // effect.
            map.tiled = (bits & (tds::kMapTilingDecal | tds::kMapTilingNoRepeat)) == 0;
            break;
        }
        case tds::kMapUScale: read = sub.ReadFloat(map.uScale); break;
        case tds::kMapVScale: read = sub.ReadFloat(map.vScale); break;
        case tds::kMapUOffset: read = sub.ReadFloat(map.uOffset); break;
        case tds::kMapVOffset: read = sub.ReadFloat(map.vOffset); break;
        case tds::kMapRotation: read = sub.ReadFloat(map.rotation); break;
        default: break;
        }
        if (!read)
            return false;
    }
    return !chunk.GetContext().Failed();
}

// --- keyframer ---------------------------------------------------------------------------

bool Y3dsDatabase::ReadKeyframer(Y3dsChunk& chunk)
{
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        switch (sub.GetId()) {
        case tds::kKeyframerHeader: {
            uint16_t revision = 0;
            std::string name;
            uint32_t length = 0;
            // Revision and name are read only to bring the cursor to the length behind them.
            if (!sub.ReadU16(revision) || !sub.ReadString(name) || !sub.ReadU32(length))
                return false;
            keyframerLength = length;
            break;
        }
        // The six node kinds share one layout; ReadNode learns which it has from the chunk's id.
        case tds::kObjectNode:
        case tds::kCameraNode:
        case tds::kTargetNode:
        case tds::kLightNode:
        case tds::kLightTargetNode:
        case tds::kSpotlightNode:
            if (!ReadNode(sub))
                return false;
            break;
        default:
            break;
        }
    }
    return !chunk.GetContext().Failed();
}

bool Y3dsDatabase::ReadNode(Y3dsChunk& chunk)
{
    nodes.emplace_back();
    Y3dsNodeRecord& node = nodes.back();
    // Kept as the raw chunk id, because ResolveNodes matches owners to targets by it.
    node.kind = chunk.GetId();
    node.isTarget = node.kind == tds::kTargetNode || node.kind == tds::kLightTargetNode;
    Y3dsChunk sub;
    while (chunk.NextChild(sub)) {
        bool read = true;
        switch (sub.GetId()) {
        case tds::kNodeId: {
            uint16_t id = 0;
            read = sub.ReadU16(id);
            // The file's id is 0 or more, so a negative id can mean that no id chunk was read;
            // ResolveNodes relies on that.
            node.id = id;
            break;
        }
        case tds::kNodeHeader: {
            uint16_t flags1 = 0, flags2 = 0, parent = 0;
            read = sub.ReadString(node.name) && sub.ReadU16(flags1) && sub.ReadU16(flags2) && sub.ReadU16(parent);
            // This is the parent's id, not an index, and -1 stands for none. The two flag words
            // are read only to reach it.
            node.parentId = parent == tds::kNoParent ? -1 : parent;
            break;
        }
        case tds::kInstanceName: read = sub.ReadString(node.instanceName); break;
        case tds::kPivot: read = sub.ReadFloats(node.pivot, 3); break;
        // The same reader serves tracks of different sizes, since track.width tells it how many
        // floats a key carries.
        case tds::kPositionTrack: read = ReadTrack(sub, node.position); break;
        case tds::kRotationTrack: read = ReadTrack(sub, node.rotation); break;
        case tds::kScaleTrack: read = ReadTrack(sub, node.scale); break;
        case tds::kColorTrack: read = ReadTrack(sub, node.color); break;
        case tds::kFovTrack: read = ReadTrack(sub, node.fieldOfView); break;
        case tds::kRollTrack: read = ReadTrack(sub, node.roll); break;
        case tds::kHotspotTrack: read = ReadTrack(sub, node.hotspot); break;
        default: break;
        }
        if (!read)
            return false;
    }
    return !chunk.GetContext().Failed();
}

// Reads a header, then per key a frame, a flag word, up to five optional spline floats and width
// values. A key's size therefore depends on its flags, and keys can only be read in sequence.
bool Y3dsDatabase::ReadTrack(Y3dsChunk& chunk, Y3dsTrack& track)
{
    // A flag word and two reserved words before the key count.
    uint16_t flags = 0;
    uint32_t reserved[2] = {0, 0};
    uint32_t count = 0;
    if (!chunk.ReadU16(flags) || !chunk.ReadU32(reserved[0]) || !chunk.ReadU32(reserved[1]) ||
        !chunk.ReadU32(count))
        return false;
    // Every key holds at least its header and its values.
    if (!chunk.CheckCount(count, kKeyHeaderBytes + sizeof(float) * static_cast<size_t>(track.width)))
        return false;
    // A repeated track chunk replaces the earlier keys instead of adding to them.
    track.keys.clear();
    track.values.clear();
    // The check above bounds this memory by the chunk's size: at width 3 a key takes at least 18
    // bytes, so 180 bytes allow no more than 10 keys.
    track.keys.reserve(count);
    track.values.reserve(static_cast<size_t>(count) * track.width);
    for (uint32_t k = 0; k < count; ++k) {
        Y3dsKey key;
        if (!chunk.ReadS32(key.frame) || !chunk.ReadU16(key.flags))
            return false;
        float spline[5] = {0, 0, 0, 0, 0};
        // The order here is the order of the optional floats in the file and must match the spline
        // slots used below. With only the tension and bias bits set, two floats follow, which land
        // in spline[0] and spline[2]; the rest stay 0.
        const uint16_t bits[5] = {tds::kKeyTension, tds::kKeyContinuity, tds::kKeyBias, tds::kKeyEaseTo,
                                  tds::kKeyEaseFrom};
        for (int b = 0; b < 5; ++b)
            if ((key.flags & bits[b]) && !chunk.ReadFloat(spline[b]))
                return false;
        key.tension = spline[0];
        key.continuity = spline[1];
        key.bias = spline[2];
        for (int v = 0; v < track.width; ++v) {
            float value = 0.0f;
            if (!chunk.ReadFloat(value))
                return false;
            // Values lie in one flat list, so those of key k start at k * width: at width 3, key 2
            // starts at index 6.
            track.values.push_back(value);
        }
        track.keys.push_back(key);
    }
    // No final test of the context is needed, as each read above has been tested on its own.
    return true;
}

// --- node links --------------------------------------------------------------------------

void Y3dsDatabase::ResolveNodes()
{
    // Ids: the node id chunk, else the node's place among the nodes.
    std::unordered_map<int, int> byId;
    byId.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // A node without an id gets its index: the third node gets 2. This changes the record too,
        // so later users of id see a value that is not negative.
        if (nodes[i].id < 0)
            nodes[i].id = static_cast<int>(i);
        // emplace leaves an existing entry alone, so when two nodes share an id, children attach
        // to the first.
        byId.emplace(nodes[i].id, static_cast<int>(i));
    }
    for (Y3dsNodeRecord& node : nodes) {
        // 0 is a valid id, so only negative values mean no parent. A parent id that no node has
        // also makes the node a root.
        auto found = node.parentId >= 0 ? byId.find(node.parentId) : byId.end();
        node.parent = found == byId.end() ? -1 : found->second;
    }
    // Each camera and spot takes the first free target of its name and
    // kind; a target without a parent of its own goes with its owner's
    // parent.
    auto key = [](const std::string& name, uint16_t kind) { return name + '\0' + std::to_string(kind); };
    // The zero between name and kind cannot occur in a name, since ReadString stops at the first
    // one, so two different pairs never form the same key.
    std::unordered_map<std::string, std::vector<int>> targets;
    // Filled from the last node to the first, so that back() is the earliest target: targets at 2
    // and 5 are pushed as 5, 2, and the first owner takes 2.
    for (size_t i = nodes.size(); i-- > 0;)
        if (nodes[i].isTarget)
            targets[key(nodes[i].name, nodes[i].kind)].push_back(static_cast<int>(i));
    for (Y3dsNodeRecord& node : nodes) {
        if (node.kind != tds::kCameraNode && node.kind != tds::kSpotlightNode)
            continue;
        const uint16_t wanted = node.kind == tds::kCameraNode ? tds::kTargetNode : tds::kLightTargetNode;
        auto found = targets.find(key(node.name, wanted));
        if (found == targets.end() || found->second.empty())
            continue;
        node.target = found->second.back();
        // Removed once taken, so two cameras with the same name get different targets, and a third
        // with none left keeps its target unset.
        found->second.pop_back();
        // Tests the id from the file and not the resolved index, so a target that names an unknown
        // parent stays a root.
        if (nodes[node.target].parentId < 0)
            nodes[node.target].parent = node.parent;
    }
    // Cut every link that closes a cycle: walk up from each node, marking
    // the walk; meeting the walk's own mark is a cycle.
    std::vector<int> mark(nodes.size(), -1);
    // Set for nodes whose way up is known to end at a root. The cycle search has to follow the
    // target step, because a target can inherit its owner's parent, and that parent may be the
    // target itself.
    std::vector<uint8_t> done(nodes.size(), 0);
    for (size_t start = 0; start < nodes.size(); ++start) {
        int at = static_cast<int>(start);
        // Ends at a root or at a node finished by an earlier start, since nothing above such a
        // node can lead back into this walk.
        while (at >= 0 && !done[at] && mark[at] != static_cast<int>(start)) {
            mark[at] = static_cast<int>(start);
            const int up = nodes[at].parent;
            // With parents 0 to 1, 1 to 2 and 2 to 0, the walk from 0 marks all three and finds 0
            // marked again at node 2; node 2 becomes the root and the other links stay. A node
            // that is its own parent is caught on its first step.
            if (up >= 0 && mark[up] == static_cast<int>(start) && !done[up]) {
                nodes[at].parent = -1; // this link closes the cycle
                ++cutParents;
                break;
            }
            at = up;
        }
        // A second walk marks the path as finished. It ends because the cycle, if there was one,
        // is already cut, and it keeps the total work proportional to the number of nodes.
        for (at = static_cast<int>(start); at >= 0 && !done[at]; at = nodes[at].parent)
            done[at] = 1;
    }
}
