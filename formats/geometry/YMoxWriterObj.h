// The OBJ writer: the meshes of a scene as an OBJ text file, with a
// material library (MTL) beside it and copies of the texture images its
// materials use.
//
// Every mesh node is one group ("g"), written in global coordinates; nurbs
// and patches are written as triangles, meshes too with "Force
// Triangulation". With "Evaluate Link/Shape deformations" the points and
// normals are those the shapes and skin clusters pose (YGeometryDeform.h).
// All of it is built in work copies: the scene handed to Write is never
// changed. Cameras, lights, skeletons, animation and the hierarchy are not
// written.
//
// Both files are written safely (YTextFileOut): the .obj takes the place of
// the path on Close, the .mtl at the end of Write, and only after every
// byte landed; a full disk answers false with "Out of disk space" and
// leaves the previous files as they were. Numbers are written in the C
// form whatever the process locale. Material names are unique in the
// file: a repeated name gets the lowest free count ("Red", "Red1"), never
// one a scene material holds.
//
// Made by the exporter for one export (Open, Write, Close). Borrows its
// manager and the scene; owns its files and work meshes. Not copyable.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fileio/YMoxWriter.h"
#include "formats/geometry/YTextFileOut.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YUniqueNameSet.h"

class YMoxMaterial;
class YMoxMesh;
class YMoxNode;
class YMoxTexture;
class YMoxXMatrix;
class YVector2;
class YVector4;

class YMoxWriterObj : public YMoxWriter {
public:
    explicit YMoxWriterObj(YMoxObjectManager* manager);
    ~YMoxWriterObj() override;

    // Makes the missing folders of the path and the file (written safely);
    // false with "File not opened" when it cannot be made.
    [[nodiscard]] bool Open(const char* fileName) override;
    // Puts the written file in place; false with "Out of disk space" when
    // any of it did not land (the previous file then stays).
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    // False with "Stream options not set" for missing or foreign options,
    // with no code for a scene without root, with "Out of disk space" when
    // the material library could not be written whole.
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

    // The material library's path for an OBJ path: the folder kept, a
    // final ".obj" of the file name (any case) replaced by ".mtl", or
    // ".mtl" appended when the name has no such ending.
    static std::string MaterialLibraryPath(const std::string& objPath);

private:
    // One mesh to write: the node, and the mesh read (the node's own, or a
    // triangulated work copy this writer destroys).
    struct Item {
        YMoxNode* node;
        YMoxMesh* mesh;
        bool owned;
    };
    // One MTL material: the scene's material and texture and the name.
    struct MaterialEntry {
        YMoxMaterial* material;
        YMoxTexture* texture;
        std::string name;
    };
    // Numbers of what this mesh wrote, for its face lines.
    struct MeshNumbers;

    void CollectItems(YMoxNode* root);
    // The node's mesh, a triangulated copy, or none (mesh null).
    Item WorkMesh(YMoxNode* node);
    void NoteMaterials(YMoxMesh& mesh);
    void ReserveMaterialNames();
    void FreeWork();
    void WriteHeader(YTextFileOut& out, const char* title);
    void OpenMaterialFile();
    [[nodiscard]] bool CloseMaterialFile();

    void WriteMesh(const Item& item);
    void WritePoints(const std::vector<YVector4>& points, const YMoxXMatrix& matrix);
    void WriteNormals(YMoxMesh& mesh, const std::vector<YVector4>& points, std::vector<YVector4>& normals,
                      const YMoxXMatrix& matrix, MeshNumbers& numbers);
    void WriteUVs(YMoxMesh& mesh, MeshNumbers& numbers);
    void WriteUV(const YVector2& uv, bool swap);
    void WriteUniformMaterial(YMoxMesh& mesh);
    void WritePolygonMaterial(YMoxMesh& mesh, int polygon, const YMoxMaterial*& lastMaterial,
                              const YMoxTexture*& lastTexture, bool& first);
    void WriteFaces(YMoxMesh& mesh, const MeshNumbers& numbers);

    // The node's name as a group name no earlier group of this file reads
    // back as: readers join groups whose names differ only in case or in
    // a first blank written "_".
    std::string UniqueGroupName(const std::string& name);
    void Select(YMoxMaterial* material, YMoxTexture* texture);
    void WriteMaterial(const MaterialEntry& entry);
    [[nodiscard]] bool CopyTextureFile(const std::string& texturePath);
    std::string ObjFolder() const;

    std::string mFileName;
    YTextFileOut mObj;
    YTextFileOut mMtl;
    std::string mMtlPath;
    std::string mMtlFileName;
    bool mForceTriangulation = false;
    bool mEvaluateDeformations = true;
    bool mHasMaterials = false;
    bool mWriteFailed = false;
    long long mVertexCounter = 1;
    long long mUVCounter = 1;
    long long mNormalCounter = 1;
    YMoxMaterial* mDefaultMaterial = nullptr; // made through the manager for one write
    std::vector<Item> mItems;
    std::vector<MaterialEntry> mEntries;
    // (material, texture) -> its entry.
    std::map<std::pair<const YMoxMaterial*, const YMoxTexture*>, size_t> mEntryIndex;
    // Readers look materials up without regard to case: "Red" and "red"
    // must stay apart there too.
    YUniqueNameSet mMaterialNames{true};
    // Group names as a reader compares them -> the last count tried.
    std::unordered_map<std::string, int, YKeyedNameHash> mGroupKeys;
    // Texture copy target -> the source copied there in this write.
    std::unordered_map<std::string, std::string> mCopiedTextures;
};
