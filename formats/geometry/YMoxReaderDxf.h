// The DXF reader: 3D geometry of a DXF text file as meshes.
//
// YMoxReaderDxf reads polyface meshes and 3D polylines (POLYLINE), 3DFACE
// and LINE entities, and block references (INSERT) with their blocks, into
// meshes gathered one per layer, one per entity, or one for the loose
// entities and one per inserted block (option 6). DXF points (x, y, z)
// become scene points (x, z, -y): DXF's z-up axes turned y-up. Colour
// indices become materials "Material0", "Material1", ... in order of first
// use, one per index for the whole file. An inserted block becomes a node
// placed by the INSERT's point, rotation and scales, its geometry moved by
// minus the block's base point, as DXF places the base point on the
// insertion point.
//
// The file is outside input: its text is read whole and nothing in it
// sizes an allocation or a loop by itself (a polyline's stated sizes are
// ignored; counts are those of the records really there). Face numbers are
// checked against the polyline's own points, and a face naming another is
// dropped. A block that inserts itself, directly or through others, is not
// expanded again, nesting stops at kMaxInsertDepth, and all inserts of a
// file together read at most a bounded multiple of the file's groups; the
// message says once what was left out and why. A file that ends before its
// "EOF" or before its entities end fails with error 0 and says so.
//
// Made by the importer for one file (Open, Read, destroyed); borrows the
// manager, the scene and the options. Not copyable.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"
#include "kernel/YUniqueNameSet.h"
#include "kernel/YVector.h"

class YMoxMaterial;
class YMoxMesh;
class YMoxNode;

namespace dxf {
class Geometry;
class GroupReader;
} // namespace dxf

class YMoxReaderDxf : public YMoxReader {
public:
    // Inserts nested deeper than this are not read.
    static constexpr int kMaxInsertDepth = 32;
    // Inserts together read at most this many groups for every group of the
    // file, plus kInsertWorkBase: enough for a drawing that places a block
    // many thousand times, not for one that doubles its work at each level.
    // Every group an insert reads may make a node and a mesh, so the base
    // stays small: a file of a few bytes makes at most some 10,000 nodes.
    static constexpr uint64_t kInsertWorkPerGroup = 16;
    static constexpr uint64_t kInsertWorkBase = 100000;

    explicit YMoxReaderDxf(YMoxObjectManager* manager);
    ~YMoxReaderDxf() override;

    // Reads the file's text (a regular file only). False with error 3
    // ("File not opened") otherwise.
    [[nodiscard]] bool Open(const char* fileName) override;
    bool Close() override;
    bool IsOpen() const override { return mOpen; }
    // YStreamOptionsDxf with its defaults.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    // False with error 3 without an open file, error 6 ("Stream options not
    // set") for options that are null or not YStreamOptionsDxf, error 0 when
    // the file ends too early.
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;
    // Replaces the bound of the inserts' work by a number of groups (0: the
    // default above), for callers that must answer sooner.
    void SetInsertWorkLimit(uint64_t groups) { mInsertWorkLimitSet = groups; }

private:
    // The geometry an entity of a layer goes into.
    using GeometryFor = std::function<dxf::Geometry&(const std::string& layer)>;
    struct Placement {
        YVector4 point;  // DXF coordinates
        YVector4 scale{1.0, 1.0, 1.0, 0.0};
        double rotation = 0.0;
    };

    [[nodiscard]] bool ReadSections(dxf::GroupReader& in, YMoxNode* parent);
    [[nodiscard]] bool ReadTables(dxf::GroupReader& in);
    [[nodiscard]] bool ReadLayerTable(dxf::GroupReader& in);
    [[nodiscard]] bool ReadEntitiesPerLayer(dxf::GroupReader& in, YMoxNode* parent);
    [[nodiscard]] bool ReadEntitiesPerEntity(dxf::GroupReader& in, YMoxNode* parent);
    [[nodiscard]] bool ReadBlock(dxf::GroupReader& in, YMoxNode* parent, const std::string& name,
                                 const Placement* placement, const YVector4& base, int depth);
    [[nodiscard]] bool ReadInsert(dxf::GroupReader& in, YMoxNode* parent, const YVector4& parentBase, int depth);
    [[nodiscard]] bool FindBlock(dxf::GroupReader& in, std::string_view name);
    // Where each block's name group ends, read from the whole text once.
    void IndexBlocks();

    // Entity readers: the entity's groups, then its geometry into the
    // geometry given. False when the file ends inside the entity.
    // LINE, 3DFACE and POLYLINE answer true for "read" (false: the file
    // ended inside it); other types are not geometry (handled false).
    static bool IsGeometryEntity(std::string_view type);
    [[nodiscard]] bool ReadEntity(dxf::GroupReader& in, std::string_view type, const GeometryFor& into,
                                  bool dropFlat);
    [[nodiscard]] bool ReadLine(dxf::GroupReader& in, const GeometryFor& into);
    [[nodiscard]] bool Read3DFace(dxf::GroupReader& in, const GeometryFor& into, bool dropFlat);
    [[nodiscard]] bool ReadPolyline(dxf::GroupReader& in, const GeometryFor& into);
    // One VERTEX of a polyline; false when the file ends inside it.
    struct PolylineState;
    [[nodiscard]] bool ReadVertex(dxf::GroupReader& in, dxf::Geometry& into, PolylineState& state);

    int LayerColor(const std::string& layer) const;
    int ResolveColor(int own, const std::string& layer) const;
    YMoxMaterial* MaterialOf(int color);
    YMoxMesh* BuildMesh(const dxf::Geometry& geometry);
    YMoxNode* MakeNode(const std::string& name, bool unique);
    void DestroyNode(YMoxNode* node);
    void Note(const std::string& text);
    void Fail(const char* text);

    std::string mText;           // the whole file
    YString mFileName;
    bool mOpen = false;
    bool mWeld = true;
    int mDerivation = 0;
    bool mReferenceNode = true;
    // Node names made, and the numbered ones given, so none is made twice.
    YUniqueNameSet mNodeNames;
    // Layer (upper-cased) -> colour from the LAYER table.
    std::unordered_map<std::string, int> mLayerColors;
    std::array<YMoxMaterial*, 256> mMaterials{}; // made through the manager
    int mMaterialCounter = 0;
    // Block name -> position after its name group; built on first use.
    bool mBlocksIndexed = false;
    std::unordered_map<std::string, size_t> mBlocks;
    std::vector<std::string> mActiveBlocks; // blocks being read, outermost first
    uint64_t mInsertWorkLimitSet = 0;
    uint64_t mInsertWorkLimit = 0;
    uint64_t mInsertWork = 0;
    std::unordered_set<std::string> mNotes;
    YMoxScene* mScene = nullptr;
};
