// The records of a 3DS file, as the reader uses them, and their loading
// from the file's chunks.
//
// Y3dsDatabase::Load walks the chunk tree of a whole file (Y3dsChunk) and
// fills plain records: meshes with their vertices, texture vertices,
// matrix, faces, smoothing groups and material groups; materials with
// their colours, percentages and two maps; omni and spot lights; cameras;
// the mesh settings; and the keyframer's nodes with their tracks. Chunks it
// does not know are passed over. A damaged chunk (cut short, longer than
// its parent, nested too deep, a count beyond its chunk) ends the load with
// the chunk layer's message; nothing of a count is allocated before the
// chunk is known to hold it.
//
// Index values (face vertices, material-group faces, parent ids) are kept
// as the file gives them: the scene builder checks them where they are
// used. Node parents are resolved here to record indices, and a parent
// link that closes a cycle is cut (the node counts as having no parent).
//
// Plain data; one database per read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Y3dsChunk;

// One key of a track: its frame (at 30 frames per second) and spline
// values (0 when its flag bit is not set).
struct Y3dsKey {
    int32_t frame = 0;
    uint16_t flags = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
};

// A keyframer track: keys and, per key, width floats.
struct Y3dsTrack {
    explicit Y3dsTrack(int valueWidth) : width(valueWidth) {}
    int width;
    std::vector<Y3dsKey> keys;
    std::vector<float> values;
    int GetCount() const { return static_cast<int>(keys.size()); }
    const float* GetValue(int key) const { return values.data() + static_cast<size_t>(key) * width; }
};

struct Y3dsColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

struct Y3dsMapRecord {
    std::string fileName;
    float strength = 1.0f;
    bool tiled = true;
    float uScale = 1.0f;
    float vScale = 1.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float rotation = 0.0f; // degrees
};

struct Y3dsMaterialRecord {
    std::string name;
    Y3dsColor ambient;
    Y3dsColor diffuse;
    Y3dsColor specular;
    float shininess = 0.0f; // 0..1
    float shininessStrength = 0.0f;
    float transparency = 0.0f;
    float selfIllumination = 0.0f;
    Y3dsMapRecord maps[2];
};

struct Y3dsFace {
    uint16_t vertices[3] = {0, 0, 0};
    uint16_t flags = 0;
};

struct Y3dsMaterialGroup {
    std::string material;
    std::vector<uint16_t> faces;
};

struct Y3dsMeshRecord {
    std::string name;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 2>> uvs;
    // Three axis rows, then the translation row.
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<Y3dsFace> faces;
    std::vector<uint32_t> smoothing; // one per face when present
    std::vector<Y3dsMaterialGroup> groups;
};

struct Y3dsLightRecord {
    std::string name;
    float position[3] = {0, 0, 0};
    Y3dsColor color{1.0f, 1.0f, 1.0f};
    float multiplier = 1.0f;
    bool spot = false;
    float target[3] = {0, 0, 0};
    float hotspot = 45.0f;
    float falloff = 45.0f;
    bool projector = false;
    std::string projectorFile;
};

struct Y3dsCameraRecord {
    std::string name;
    float position[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    float roll = 0.0f;
    float fieldOfView = 45.0f; // degrees, from the lens
    float nearRange = 10.0f;
    float farRange = 1000.0f;
};

// One keyframer node. Targets of cameras and spots are nodes of their own
// (kind tds::kTargetNode or tds::kLightTargetNode) named after their owner.
struct Y3dsNodeRecord {
    uint16_t kind = 0; // the chunk id
    int id = -1;       // the node id, or the node's place in the file
    int parentId = -1; // as the header gives it; -1 for none
    int parent = -1;   // record index of the parent; -1 for none
    int target = -1;   // cameras and spots: record index of their target
    bool isTarget = false;
    std::string name;
    std::string instanceName;
    float pivot[3] = {0, 0, 0};
    Y3dsTrack position{3};
    Y3dsTrack rotation{4};
    Y3dsTrack scale{3};
    Y3dsTrack color{3};
    Y3dsTrack fieldOfView{1};
    Y3dsTrack roll{1};
    Y3dsTrack hotspot{1};
};

class Y3dsDatabase {
public:
    // Loads a whole file; false with the message in error.
    [[nodiscard]] bool Load(const uint8_t* data, size_t size, std::string& error);

    float masterScale = 1.0f;
    Y3dsColor ambient;
    bool hasBackground = false;
    Y3dsColor background;
    // The keyframer header's length in frames; -1 when absent.
    int64_t keyframerLength = -1;

    std::vector<Y3dsMeshRecord> meshes;
    std::vector<Y3dsMaterialRecord> materials;
    std::vector<Y3dsLightRecord> lights; // omni and spot, in file order
    std::vector<Y3dsCameraRecord> cameras;
    std::vector<Y3dsNodeRecord> nodes; // every keyframer node, in file order
    // Nodes whose parent link was cut because it closed a cycle.
    int cutParents = 0;

private:
    bool ReadMeshData(Y3dsChunk& chunk);
    bool ReadNamedObject(Y3dsChunk& chunk);
    bool ReadTriangleObject(Y3dsChunk& chunk, Y3dsMeshRecord& mesh);
    bool ReadFaces(Y3dsChunk& chunk, Y3dsMeshRecord& mesh);
    bool ReadLight(Y3dsChunk& chunk, Y3dsLightRecord& light);
    bool ReadCamera(Y3dsChunk& chunk, Y3dsCameraRecord& camera);
    bool ReadMaterial(Y3dsChunk& chunk);
    bool ReadMap(Y3dsChunk& chunk, Y3dsMapRecord& map);
    bool ReadKeyframer(Y3dsChunk& chunk);
    bool ReadNode(Y3dsChunk& chunk);
    static bool ReadTrack(Y3dsChunk& chunk, Y3dsTrack& track);
    static bool ReadColor(Y3dsChunk& chunk, Y3dsColor& color);
    static bool ReadPercentage(Y3dsChunk& chunk, float& value);
    void ResolveNodes();
};
