// What the 3DS reader's tests share: a small chunk writer to make files
// byte by byte, builders of the common records, and the trip through the
// importer front end.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/Y3dsFormat.h"
#include "formats/geometry/YMoxReader3ds.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "support/FileBytes.h"

namespace tdsread {

// Chunks with nested Begin and End; End writes the length.
class ChunkBytes {
public:
    ChunkBytes& Begin(uint16_t id)
    {
        // The offset is kept rather than a pointer, because mBytes may reallocate as data is
        // appended. The stack lets a chunk open inside another, so End closes the innermost one.
        mOpen.push_back(mBytes.size());
        U16(id);
        // Four bytes held for the length, which End fills in once the chunk's size is known.
        U32(0);
        return *this;
    }
    ChunkBytes& End()
    {
        // Needs a Begin still open, since back() on an empty vector is undefined.
        const size_t start = mOpen.back();
        mOpen.pop_back();
        // The length counts from the header's first byte, so it includes the six header bytes and
        // all nested chunks: Begin(id).U16(25).End() gives 8.
        const uint32_t length = static_cast<uint32_t>(mBytes.size() - start);
        // Overwrites the length in place, low byte first; start + 2 skips the id.
        for (int b = 0; b < 4; ++b)
            mBytes[start + 2 + b] = static_cast<char>((length >> (8 * b)) & 0xFF);
        return *this;
    }
    ChunkBytes& U8(uint8_t v)
    {
        mBytes.push_back(static_cast<char>(v));
        return *this;
    }
    // Low byte first: 0x1234 is appended as 34 12. U32 builds on this, so its low word comes first
    // too.
    ChunkBytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    ChunkBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    ChunkBytes& Float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    ChunkBytes& Floats(std::initializer_list<float> values)
    {
        for (float f : values)
            Float(f);
        return *this;
    }
    ChunkBytes& String(const std::string& text)
    {
        // The terminating zero is part of the record, so an empty text still takes one byte.
        mBytes.append(text);
        return U8(0);
    }
    ChunkBytes& Raw(const std::string& bytes)
    {
        mBytes.append(bytes);
        return *this;
    }
    // The length of a chunk still open reads as zero here, so call this after the last End.
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
    std::vector<size_t> mOpen;
};

// A chunk of id holding the bytes.
inline std::string Chunk(uint16_t id, const std::string& data)
{
    ChunkBytes c;
    c.Begin(id).Raw(data).End();
    return c.Bytes();
}

// One triangle, its corners being indices into the vertices given to MeshObject; smoothing is
// written only when MeshObject is asked for it.
struct Face {
    uint16_t a, b, c;
    uint32_t smoothing = 0;
};

// The faces are positions in MeshObject's face list. They are written unchecked, so a test can
// name a face that does not exist.
struct Group {
    std::string material;
    std::vector<uint16_t> faces;
};

// A named object holding a triangle mesh.
inline std::string MeshObject(const std::string& name, const std::vector<std::vector<float>>& vertices,
                              const std::vector<Face>& faces, const std::vector<std::vector<float>>& uvs = {},
                              bool smoothing = false, const std::vector<Group>& groups = {},
                              const std::vector<float>& matrix = {})
{
    ChunkBytes c;
    c.Begin(tds::kNamedObject).String(name).Begin(tds::kTriangleObject);
    // The count has 16 bits: 65536 vertices would write 0 while their coordinates still follow.
    // Each vertex must hold at least three floats.
    c.Begin(tds::kPointArray).U16(static_cast<uint16_t>(vertices.size()));
    for (const auto& v : vertices)
        c.Float(v[0]).Float(v[1]).Float(v[2]);
    c.End();
    if (!uvs.empty()) {
        c.Begin(tds::kTextureVertices).U16(static_cast<uint16_t>(uvs.size()));
        for (const auto& uv : uvs)
            c.Float(uv[0]).Float(uv[1]);
        c.End();
    }
    if (!matrix.empty()) {
        c.Begin(tds::kMeshMatrix);
        for (float f : matrix)
            c.Float(f);
        c.End();
    }
    // This chunk stays open past its face records, so the material groups and smoothing values
    // below become its sub-chunks.
    c.Begin(tds::kFaceArray).U16(static_cast<uint16_t>(faces.size()));
    // Four words make each record 8 bytes: two faces take 2 + 2 * 8 = 18 bytes before the first
    // sub-chunk.
    for (const Face& f : faces)
        c.U16(f.a).U16(f.b).U16(f.c).U16(7);
    for (const Group& g : groups) {
        c.Begin(tds::kMeshMaterialGroup).String(g.material).U16(static_cast<uint16_t>(g.faces.size()));
        for (uint16_t face : g.faces)
            c.U16(face);
        c.End();
    }
    // One 32-bit value per face in face order, with no count of its own.
    if (smoothing) {
        c.Begin(tds::kSmoothGroup);
        for (const Face& f : faces)
            c.U32(f.smoothing);
        c.End();
    }
    // Closes the face array, the triangle object and the named object, in that order.
    c.End().End().End();
    return c.Bytes();
}

// The colour sits in a chunk of its own inside id: 6 + 3 = 9 bytes within an outer chunk of 15.
inline std::string Color24(uint16_t id, uint8_t r, uint8_t g, uint8_t b)
{
    ChunkBytes c;
    c.Begin(id).Begin(tds::kColor24).U8(r).U8(g).U8(b).End().End();
    return c.Bytes();
}

inline std::string Percent(uint16_t id, uint16_t percent)
{
    ChunkBytes c;
    c.Begin(id).Begin(tds::kIntPercentage).U16(percent).End().End();
    return c.Bytes();
}

// A material with a diffuse colour and, when named, a first map.
inline std::string Material(const std::string& name, uint8_t r, uint8_t g, uint8_t b, const std::string& map = "",
                            const std::string& secondMap = "")
{
    ChunkBytes c;
    c.Begin(tds::kMaterialEntry).Begin(tds::kMaterialName).String(name).End();
    // Raw can splice in finished chunks because the enclosing End measures bytes, whatever wrote
    // them.
    c.Raw(Color24(tds::kMaterialDiffuse, r, g, b));
    c.Raw(Percent(tds::kMaterialTransparency, 25));
    if (!map.empty())
        c.Begin(tds::kTextureMap1).Begin(tds::kMapName).String(map).End().End();
    if (!secondMap.empty())
        c.Begin(tds::kTextureMap2).Begin(tds::kMapName).String(secondMap).End().End();
    c.End();
    return c.Bytes();
}

// Flags and spline are independent here: a test that fills spline must set the flags that announce
// those floats itself.
struct Key {
    int32_t frame;
    std::vector<float> values;
    uint16_t flags = 0;
    std::vector<float> spline = {};
};

inline std::string Track(uint16_t id, const std::vector<Key>& keys)
{
    ChunkBytes c;
    // These fields take 2 + 4 + 4 + 4 = 14 bytes, with the key count at offset 10 of the data.
    c.Begin(id).U16(0).U32(0).U32(0).U32(static_cast<uint32_t>(keys.size()));
    for (const Key& k : keys) {
        // The cast keeps the bit pattern, so a negative frame is stored in two's complement.
        // Spline floats go before the key's values.
        c.U32(static_cast<uint32_t>(k.frame)).U16(k.flags);
        for (float f : k.spline)
            c.Float(f);
        for (float f : k.values)
            c.Float(f);
    }
    c.End();
    return c.Bytes();
}

// A keyframer node: its id, header (name, parent id) and further chunks.
inline std::string Node(uint16_t kind, uint16_t id, const std::string& name, uint16_t parent,
                        const std::string& more = "")
{
    ChunkBytes c;
    c.Begin(kind).Begin(tds::kNodeId).U16(id).End();
    // The two zero words put the parent id four bytes after the name's terminator. Passing
    // tds::kNoParent marks a node without a parent.
    c.Begin(tds::kNodeHeader).String(name).U16(0).U16(0).U16(parent).End();
    c.Raw(more).End();
    return c.Bytes();
}

// A whole file of the mesh section's and the keyframer's chunks.
inline std::string File(const std::string& meshData, const std::string& keyframer = "")
{
    ChunkBytes c;
    c.Begin(tds::kMain).Begin(tds::kVersion).U32(3).End();
    c.Begin(tds::kMeshData).Begin(tds::kMeshVersion).U32(3).End().Raw(meshData).End();
    // With no keyframer bytes the chunk is left out altogether, rather than written empty.
    if (!keyframer.empty())
        c.Begin(tds::kKeyframer).Raw(keyframer).End();
    c.End();
    return c.Bytes();
}

struct ImportResult {
    bool read = false;
    int error = 0;
    std::string errorText;
    std::string message;
};

// The reader driven as the importer drives it, its own error kept: options
// as reset, then the changes given as (number, value) pairs.
inline ImportResult Import(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path,
                           std::initializer_list<std::pair<int, int>> changes = {})
{
    ImportResult result;
    YMoxReader3ds reader(&manager);
    // When Open fails, Read is skipped and read stays false, so the error below is the one Open
    // left.
    if (reader.Open(path.c_str())) {
        auto options = YStreamOptions3ds::Create();
        for (const auto& change : changes)
            options->SetOptionValue(change.first, change.second);
        result.read = reader.Read(&scene, options.get());
    }
    result.error = result.read ? 0 : reader.GetLastErrorID();
    result.errorText = result.read ? "" : reader.GetLastErrorString();
    YString message;
    // Fetched on success as well, so tests can check messages of a read that worked.
    reader.GetMessage(message);
    result.message = message.Buffer();
    return result;
}

// The same through the importer front end, with its options as reset.
inline ImportResult ImportThroughFrontEnd(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path)
{
    ImportResult result;
    YMoxImporter* importer = manager.CreateImporter();
    importer->SetFileFormat(eReader3ds);
    if (importer->Initialize(path.c_str())) {
        auto options = YStreamOptions3ds::Create();
        result.read = importer->Import(&scene, options.get());
    }
    // errorText is not filled on this path; only the code and the message are.
    result.error = result.read ? 0 : importer->GetLastErrorID();
    YString message;
    importer->GetMessage(message);
    result.message = message.Buffer();
    // Destroyed last, after the error and the message have been copied into result.
    static_cast<void>(manager.DestroyImporter(importer));
    return result;
}

} // namespace tdsread
