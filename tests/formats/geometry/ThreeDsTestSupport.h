// Helpers of the 3DS tests: a chunk tree of a file's bytes, values at an
// offset, and driving the writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/Y3dsFormat.h"
#include "formats/geometry/YMoxWriter3ds.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"

namespace tdstest {

inline uint16_t U16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

inline uint32_t U32(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(U16(bytes, at)) | (static_cast<uint32_t>(U16(bytes, at + 2)) << 16);
}

inline float F32(const std::string& bytes, size_t at)
{
    const uint32_t bits = U32(bytes, at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

inline std::string CString(const std::string& bytes, size_t at) { return std::string(bytes.c_str() + at); }

// One chunk: where its data begins (after the header and, for the chunks
// that have one, the data before their sub-chunks) and where it ends.
struct Chunk {
    uint16_t id = 0;
    size_t start = 0; // the header
    size_t data = 0;  // after the header
    size_t end = 0;
    std::vector<Chunk> children;

    const Chunk* Find(uint16_t wanted) const
    {
        for (const Chunk& child : children)
            if (child.id == wanted)
                return &child;
        return nullptr;
    }
    std::vector<const Chunk*> FindAll(uint16_t wanted) const
    {
        std::vector<const Chunk*> found;
        for (const Chunk& child : children)
            if (child.id == wanted)
                found.push_back(&child);
        return found;
    }
};

// Bytes of data before the sub-chunks; -1 for a chunk without sub-chunks.
inline long Prefix(const std::string& bytes, const Chunk& chunk)
{
    switch (chunk.id) {
    case tds::kMain: case tds::kMeshData: case tds::kKeyframer: case tds::kTriangleObject:
    case tds::kMaterialEntry: case tds::kTextureMap1: case tds::kTextureMap2: case tds::kMaterialAmbient:
    case tds::kMaterialDiffuse: case tds::kMaterialSpecular: case tds::kMaterialShininess:
    case tds::kMaterialShininessStrength: case tds::kMaterialTransparency: case tds::kMaterialSelfIllumination:
    case tds::kAmbientLight: case tds::kSolidBackground: case tds::kObjectNode: case tds::kCameraNode:
    case tds::kTargetNode: case tds::kLightNode: case tds::kLightTargetNode: case tds::kSpotlightNode:
        return 0;
    case tds::kNamedObject:
        return static_cast<long>(CString(bytes, chunk.data).size() + 1);
    case tds::kFaceArray:
        return 2 + 8L * U16(bytes, chunk.data);
    case tds::kDirectLight:
        return 12;
    case tds::kSpotlight:
        return 20;
    case tds::kCamera:
        return 32;
    default:
        return -1;
    }
}

inline void ParseChildren(const std::string& bytes, Chunk& parent, size_t from)
{
    size_t at = from;
    while (at + tds::kChunkHeaderSize <= parent.end) {
        Chunk chunk;
        chunk.id = U16(bytes, at);
        chunk.start = at;
        chunk.data = at + tds::kChunkHeaderSize;
        chunk.end = at + U32(bytes, at + 2);
        if (chunk.end > parent.end || chunk.end < chunk.data)
            return;
        const long prefix = Prefix(bytes, chunk);
        if (prefix >= 0)
            ParseChildren(bytes, chunk, chunk.data + static_cast<size_t>(prefix));
        parent.children.push_back(std::move(chunk));
        at = parent.children.back().end;
    }
}

// The file as a tree under a chunk standing for the whole file.
inline Chunk Parse(const std::string& bytes)
{
    Chunk file;
    file.end = bytes.size();
    ParseChildren(bytes, file, 0);
    return file;
}

struct WriteResult {
    bool written = false;
    int error = -1;
    std::string message;
};

// Writes the scene with the writer's default options, changed by adjust.
inline WriteResult Write3ds(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path,
                            const std::function<void(YStreamOptions3ds&)>& adjust = nullptr)
{
    WriteResult result;
    YMoxWriter3ds writer(&manager);
    if (!writer.Open(path.c_str())) {
        result.error = writer.GetLastErrorID();
        return result;
    }
    std::unique_ptr<YStreamOptions3ds> options = YStreamOptions3ds::Create();
    if (adjust)
        adjust(*options);
    result.written = writer.Write(scene, options.get());
    result.error = writer.GetLastErrorID();
    static_cast<void>(writer.Close());
    YString text;
    writer.GetMessage(text);
    result.message = text.Buffer();
    return result;
}

// The named objects of the mesh section, by name.
inline const Chunk* FindObject(const std::string& bytes, const Chunk& file, const std::string& name)
{
    const Chunk* main = file.Find(tds::kMain);
    const Chunk* mesh = main ? main->Find(tds::kMeshData) : nullptr;
    if (!mesh)
        return nullptr;
    for (const Chunk* object : mesh->FindAll(tds::kNamedObject))
        if (CString(bytes, object->data) == name)
            return object;
    return nullptr;
}

// The keyframer nodes in file order.
inline std::vector<const Chunk*> KeyframerNodes(const Chunk& file)
{
    const Chunk* main = file.Find(tds::kMain);
    const Chunk* keyframer = main ? main->Find(tds::kKeyframer) : nullptr;
    std::vector<const Chunk*> nodes;
    if (keyframer)
        for (const Chunk& child : keyframer->children)
            if (child.id >= tds::kAmbientNode && child.id <= tds::kSpotlightNode)
                nodes.push_back(&child);
    return nodes;
}

// A keyframer node's name, instance name and parent id.
struct NodeHeader {
    std::string name;
    std::string instance;
    int parent = -1;
    int id = -1;
};

inline NodeHeader ReadNodeHeader(const std::string& bytes, const Chunk& node)
{
    NodeHeader header;
    if (const Chunk* id = node.Find(tds::kNodeId))
        header.id = U16(bytes, id->data);
    if (const Chunk* head = node.Find(tds::kNodeHeader)) {
        header.name = CString(bytes, head->data);
        const uint16_t parent = U16(bytes, head->data + header.name.size() + 1 + 4);
        header.parent = parent == tds::kNoParent ? -1 : parent;
    }
    if (const Chunk* instance = node.Find(tds::kInstanceName))
        header.instance = CString(bytes, instance->data);
    return header;
}

// The values of a track's keys (floats per key), key headers with flag 7.
inline std::vector<std::vector<float>> TrackValues(const std::string& bytes, const Chunk& track, int perKey)
{
    std::vector<std::vector<float>> keys;
    const uint32_t count = U32(bytes, track.data + 10);
    size_t at = track.data + 14;
    for (uint32_t k = 0; k < count && at < track.end; ++k) {
        at += 4 + 2 + 12; // frame, flags 7, tension, continuity, bias
        std::vector<float> values;
        for (int v = 0; v < perKey; ++v, at += 4)
            values.push_back(F32(bytes, at));
        keys.push_back(values);
    }
    return keys;
}

} // namespace tdstest
