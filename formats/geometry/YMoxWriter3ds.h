// The 3DS writer: a scene as a 3DS mesh file (".3ds").
//
// Every mesh, nurb and patch becomes a triangle object of the mesh section
// with its materials, every point or spot light an omni or spot light,
// every camera a camera, and each of them a keyframer node with tracks
// sampled at 30 frames per second from frame 0 to the end of the node's
// keys (one key without animation). Nodes of other kinds become dummy
// keyframer nodes, so the node tree survives; a node whose name begins
// with "Mox_Roo" stands for the file's root and sets the master scale.
// Scene points (x, y, z) are written (x, -z, y).
//
// Names: nodes get unique 3DS names of at most 10 characters and materials
// of at most 15 (YMox3dsNameTable.h); keyframer nodes link to their parents
// by these names. Rotation keys hold the turn from the key before, the
// first the turn from no rotation.
//
// What a 3DS file cannot hold is left out or changed and the message text
// says so: infinite lights are left out; a mesh of more than 65,535
// vertices or faces, whose counts the file keeps in 16 bits, is written as
// several objects ("Big", "Big1") with the node's tracks; a texture file name
// longer than 12 characters is written "Tex<n>".
//
// The scene given to Write is never changed: names, triangulated surfaces,
// the per-polygon UV split and the "Default" material of a textured mesh
// without material live in work copies of this write. The file is built in
// memory and put on disk in one step through a temporary file beside it, so
// a failed write (error 3, "Out of disk space") keeps the previous file.
//
// Made by the exporter for one export (Open, Write, Close); borrows the
// manager, the scene and the options. Not copyable.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fileio/YMoxWriter.h"
#include "formats/geometry/Y3dsChunkWriter.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

class YFCurve;
class YMoxCamera;
class YMoxLight;
class YMoxMaterial;
class YMoxMesh;
class YMoxNode;
class YMoxTexture;
class YMox3dsNameTable;

class YMoxWriter3ds : public YMoxWriter {
public:
    explicit YMoxWriter3ds(YMoxObjectManager* manager);
    ~YMoxWriter3ds() override;

    // Keeps the file name; false (error 1, "File not opened") for no name,
    // the name of a folder or a file in a folder that does not exist.
    // Nothing reaches the disk before Write.
    [[nodiscard]] bool Open(const char* fileName) override;
    // True; the file was put in place by Write.
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // YStreamOptions3ds with its defaults.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    // Writes the file. Options that are null or not YStreamOptions3ds set
    // error 4 ("Stream options not set") and the write goes on with the
    // switches held (all content on, "Create Reference Node" and "UV per
    // polygon" off, "Rescale" on). False with error 1 without Open or a
    // scene, error 3 ("Out of disk space") when the file could not be
    // written; the previous file then stays.
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

    // The axes of the file: (x, y, z) becomes (x, -z, y); a scaling
    // (x, y, z) becomes (x, z, y); Euler degrees (X, then Y, then Z) become
    // the same rotation seen in the file's axes.
    static YVector4 ConvertTranslation(const YVector4& t);
    static YVector4 ConvertScaling(const YVector4& s);
    static YVector4 ConvertRotation(const YVector4& r);

    // One value of a track: the curve where it has keys, else the value.
    struct Channel {
        YFCurve* curve = nullptr; // borrowed from the scene
        double value = 0.0;
        double At(YTime time) const;
    };

private:
    struct MeshRecord;
    struct MaterialKey;
    struct FaceWalk;
    struct Transform {
        YVector4 t, r, s;
    };

    // --- driver (YMoxWriter3ds.cpp) ---------------------------------------------
    void ReadOptions(YStreamOptions* options);
    void NameObjects(YMoxScene& scene);
    void ComputeSpan(YMoxScene& scene);
    void WalkNodes(YMoxNode* root);
    // Look-at nodes without children of cameras and spots the file holds:
    // their target nodes carry them, so they write no dummy of their own.
    void FindTargetsOnly(YMoxNode* root);
    void WriteNode(YMoxNode* node);
    void WriteGeometryNode(YMoxNode* node, const Transform& transform);
    void WriteDummyNode(YMoxNode* node);
    Transform NodeTransform(YMoxNode* node) const;
    void AssembleFile(YMoxScene& scene, tds::ChunkWriter& file);
    void WriteMeshSettings(YMoxScene& scene, tds::ChunkWriter& out);
    void WriteKeyframerHeader(tds::ChunkWriter& out);
    // The node's 3DS name ("" for a node the write did not name).
    const std::string& NameOf(const YMoxNode* node) const;
    const std::string& NameOf(const YMoxMaterial* material) const;
    // The parent reference of a keyframer node (20 characters at most);
    // rootRule: the "Mox_Roo" parent stands for the reference node.
    std::string ParentReference(const YMoxNode* parent, bool rootRule) const;
    // Header and id of a keyframer node: its id is the next one, its parent
    // the node the reference names (-1 when none does); the node is then
    // known by its name, or by "name.instance".
    void BeginKeyframerNode(uint16_t chunk, const std::string& name, const std::string& instance,
                            const std::string& parentReference);
    // Links the nodes whose parent was written after them (the target of a
    // look-at node whose parent comes later in the tree).
    void LinkLateParents();
    void AddMessage(const std::string& text);

    // --- meshes and materials (YMoxWriter3dsMesh.cpp) ---------------------------
    // False when the mesh holds nothing to write.
    [[nodiscard]] bool BuildMesh(YMoxNode* node, YMoxMesh& mesh, const Transform& transform, MeshRecord& record);
    // Points of a split mesh, UVs, triangles, smoothing groups and each
    // face's material and textures, polygon by polygon.
    void CollectFaces(YMoxMesh& mesh, const YMoxXMatrix& matrix, MeshRecord& record);
    static void PolygonPoints(FaceWalk& walk, int polygon);
    static void PolygonIndices(FaceWalk& walk, int polygon);
    static void AddTriangles(FaceWalk& walk, int polygon, int base);
    // One group per combination of material and textures, its material
    // written on the way.
    using MaterialNames = std::map<std::tuple<int, int, int>, std::string>;
    void MakeMaterialGroups(YMoxMesh& mesh, MeshRecord& record, MaterialNames& names);
    // The faces of a mesh too large for the file's 16-bit counts, as parts
    // that fit.
    static std::vector<MeshRecord> SplitRecord(const MeshRecord& whole);
    void WriteMeshObject(const MeshRecord& record, const std::string& name, const Transform& transform);
    // Writes the material of the combination unless the file holds it;
    // answers its name.
    std::string WriteMaterial(YMoxMesh& mesh, const MeshRecord& record, const MaterialKey& key);
    void PutMaterialColors(const YMoxMaterial* material);
    void WriteTextureMap(uint16_t chunk, YMoxTexture& texture, int index, double percent,
                         const std::string& materialName);
    std::string MapFileName(const YMoxTexture& texture, int index, const std::string& materialName);
    [[nodiscard]] bool CopyTextureFile(const char* source);

    // --- lights, cameras and tracks (YMoxWriter3dsMotion.cpp) -------------------
    // name: the object of a split mesh's further part (the node's name
    // without).
    void WriteObjectMotion(YMoxNode* node, bool dummy, const std::string* name = nullptr);
    void WriteOmniLight(YMoxNode* node, YMoxLight& light, const Transform& transform);
    void WriteSpotLight(YMoxNode* node, YMoxLight& light, const Transform& transform);
    void WriteCamera(YMoxNode* node, YMoxCamera& camera, const Transform& transform);
    // Keys of the node's own take: its last key's frame at 30 per second
    // plus 1 when animating, else 1.
    int KeyCount(YMoxNode* node) const;
    void PutPositionTrack(const Channel* xyz, int count);
    void PutRotationTrack(const Channel* xyz, int count);
    void PutScaleTrack(const Channel* xyz, int count);
    void PutColorTrack(const Channel* rgb, int count);
    void PutValueTrack(uint16_t chunk, const Channel& value, int count);
    void PutPositions(uint16_t chunk, const std::vector<YVector4>& positions);
    void PutValues(uint16_t chunk, const std::vector<double>& values);
    std::vector<double> CameraFieldOfView(YMoxNode* node, YMoxCamera& camera, int count) const;
    // The roll curve's values, with tilt the camera's bank added.
    std::vector<double> CameraRoll(YMoxNode* node, YMoxCamera& camera, int count, bool tilt) const;
    void PutTrackHeader(uint16_t chunk, int count);
    void PutKeyHeader(int frame);
    // The target of a spot light or camera without a look-at node at each
    // frame: the point 10 units along the given local axis.
    std::vector<YVector4> TargetKeys(YMoxNode* node, const YVector4& axis, int count) const;
    // The look-at node's own translation at each of its frames.
    std::vector<YVector4> LookAtKeys(YMoxNode* lookAt) const;

    // --- options ---------------------------------------------------------------------
    bool mTextureMapping = true;
    bool mMaterials = true;
    bool mAnim = true;
    bool mGeometries = true;
    bool mLights = true;
    bool mCamera = true;
    bool mAmbientLight = true;
    bool mUVPerPolygon = false;
    bool mCreateReferenceNode = false;
    bool mRescale = true;

    // --- state of one write --------------------------------------------------------
    YString mFileName;
    bool mOpen = false;
    int mMeshCount = 0; // meshes written by this writer; part of material names
    double mMasterScale = 1.0;
    YTime mStop;
    bool mAnimate = true;
    YMoxColor mBackground;
    bool mHasBackground = false;
    std::unordered_map<const void*, std::string> mNames; // node or material -> 3DS name
    std::unique_ptr<YMox3dsNameTable> mNodeNames;        // taken node names, split meshes' parts too
    std::unique_ptr<YMox3dsNameTable> mMaterialNames;    // taken material names, textured ones too
    std::string mDefaultMaterialName; // of the material a textured mesh without one gets
    std::string mRootName;            // the scene root's 3DS name
    std::unordered_set<std::string> mMaterialsWritten;      // material names already in the file
    std::unordered_map<std::string, int> mNodeIds;          // keyframer reference -> node id
    std::unordered_set<const YMoxNode*> mTargetsOnly;       // see FindTargetsOnly
    // Parent ids left unlinked: their offset in mKeyframer and the reference.
    std::vector<std::pair<size_t, std::string>> mLateParents;
    int mNextNodeId = 0;
    tds::ChunkWriter mObjects;   // named objects of the mesh section
    tds::ChunkWriter mMaterialChunks;
    tds::ChunkWriter mKeyframer; // keyframer nodes
};
